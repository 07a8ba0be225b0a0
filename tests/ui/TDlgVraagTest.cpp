/*
 * Runs the question dialog modally and acts on it from the callback given to RunModal: OK with no
 * answer, OK with blanks, and Escape followed by Cancel. Messages to the user are checked through
 * shown.
 */
#include "ui/TDlgVraag.h"

#include "SmallDialogsFixture.h"
#include "support/KeyPress.h"
#include "platform/VclTypes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

TEST_F(SmallDialogsTest, VraagRefusesAnEmptyAnswerAndStaysOpen)
{
    TDlgVraag dialog;
    bool stillOpen = false;
    const int result = RunModal(dialog, [&] {
        dialog.butOK->click();
        // Read inside the callback, while the modal run is still going on; 99 below then confirms
        // that the click on OK didn't end it.
        stillOpen = dialog.isVisible();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, 99);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Geen antwoord ingevoerd")});
}

TEST_F(SmallDialogsTest, VraagHandsBlanksBackUntrimmed)
{
    TDlgVraag dialog;
    const int result = RunModal(dialog, [&] {
        // Three spaces count as an answer: the check is for empty text, not for blank text.
        dialog.Antwoord->setText(QStringLiteral("   "));
        dialog.butOK->click();
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(dialog.Antwoord->text(), QStringLiteral("   "));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(SmallDialogsTest, VraagEndsOnlyThroughItsButtons)
{
    TDlgVraag dialog;
    bool openAfterEsc = false;
    const int result = RunModal(dialog, [&] {
        PressKey(dialog.Antwoord, Qt::Key_Escape);
        openAfterEsc = dialog.isVisible();
        dialog.butCancel->click();
    });
    EXPECT_TRUE(openAfterEsc);
    EXPECT_EQ(result, mrCancel);
}

} // namespace

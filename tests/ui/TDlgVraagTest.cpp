#include "ui/TDlgVraag.h"
#include "ui/TDlgTekstEdit.h"

#include "settings/SettingsFixture.h"
#include "platform/VclTypes.h"
#include "ui/TdlgQuestion.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// A key press and release as the keyboard delivers them.
inline void PressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

class SmallDialogsTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // Another test may leave the program read-only; these dialogs are edited here.
        nsStirwen::ReadOnlyMode = false;
        previousHook = SetQuestionDialogHook([this](const QuestionRequest& request) {
            shown << request.text;
            return QuestionAnswer{7, false};
        });
    }
    void TearDown() override
    {
        SetQuestionDialogHook(previousHook);
        SettingsFixture::TearDown();
    }
    QuestionDialogHook previousHook;
    QStringList shown;
};

// Runs the dialog modally and lets act() drive it while it is up.
template <class Dialog, class Act> int RunModal(Dialog& dialog, Act act)
{
    QTimer::singleShot(0, &dialog, [&dialog, act] {
        act();
        if (dialog.isVisible()) QTimer::singleShot(0, &dialog, [&dialog] { dialog.done(99); });
    });
    return dialog.exec();
}

TEST_F(SmallDialogsTest, VraagRefusesAnEmptyAnswerAndStaysOpen)
{
    TDlgVraag dialog;
    bool stillOpen = false;
    const int result = RunModal(dialog, [&] {
        dialog.butOK->click();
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

TEST_F(SmallDialogsTest, TekstEditLaysOutForTheDesignedFontSize)
{
    TDlgTekstEdit dialog;
    dialog.LayOut(10);
    EXPECT_EQ(dialog.size(), QSize(459, 364));
    EXPECT_EQ(dialog.lblTekst->geometry(), QRect(8, 8, 45, 14));
    EXPECT_EQ(dialog.Bevel1->geometry(), QRect(8, 30, 443, 256));
    EXPECT_EQ(dialog.edtTekst->geometry(), QRect(16, 38, 427, 240));
    EXPECT_EQ(dialog.Button2->geometry(), QRect(368, 302, 75, 25));
    EXPECT_EQ(dialog.Button1->geometry(), QRect(285, 302, 75, 25));
}

TEST_F(SmallDialogsTest, TekstEditCutsScaledSizes)
{
    // 12 * 0.1 is a hair above 1.2: 459 * s = 550.8.. is cut to 550, never rounded to 551.
    TDlgTekstEdit dialog;
    dialog.LayOut(12);
    EXPECT_EQ(dialog.size(), QSize(550, 436));
    EXPECT_EQ(dialog.lblTekst->geometry(), QRect(8, 8, 54, 16));
    EXPECT_EQ(dialog.Bevel1->geometry(), QRect(8, 32, 534, 307));
    EXPECT_EQ(dialog.Button2->geometry(), QRect(444, 355, 90, 30));
    EXPECT_EQ(dialog.Button1->geometry(), QRect(346, 355, 90, 30));
}

struct KeyCase
{
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int result; // 0: the dialog stays open
    const char* text;
};

TEST_F(SmallDialogsTest, TekstEditKeys)
{
    const KeyCase cases[] = {
        {"ctrl+enter accepts", Qt::Key_Return, Qt::ControlModifier, mrOk, "regel"},
        {"esc rejects from the memo", Qt::Key_Escape, Qt::NoModifier, mrCancel, "regel"},
        {"enter alone breaks the line", Qt::Key_Return, Qt::NoModifier, 0, "regel\n"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        TDlgTekstEdit dialog;
        dialog.SetText(QStringLiteral("regel"));
        QString textWhileOpen;
        const int result = RunModal(dialog, [&] {
            dialog.edtTekst->setFocus();
            dialog.edtTekst->moveCursor(QTextCursor::End);
            PressKey(dialog.edtTekst, c.key, c.modifiers,
                     c.key == Qt::Key_Return ? QStringLiteral("\r") : QString());
            textWhileOpen = dialog.Text();
        });
        EXPECT_EQ(result, c.result == 0 ? 99 : c.result);
        EXPECT_EQ(textWhileOpen, QString::fromUtf8(c.text));
    }
}

} // namespace

/*
 * Lets a ModalAnswerer press buttons in dialogs that block the test in exec, and checks the modal
 * result, the recorded answers and the failures it reports. The answerer is always made before the
 * dialog or loop runs, because exec does not return until something ends the dialog. The tests of
 * failures wrap the block in EXPECT_NONFATAL_FAILURE, which passes only when the block gives
 * exactly one nonfatal failure containing the given text.
 */
#include "support/ModalAnswerer.h"

#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// A dialog in the program's style: named buttons that end it with their VCL
// modal results.
class ButtonDialog : public QDialog
{
public:
    // In a button text '&' marks the shortcut letter and "&&" stands for a plain '&', so "&Ja" is
    // seen as "Ja" and the last button as "Dit & dat".
    ButtonDialog()
    {
        setObjectName(QStringLiteral("DlgVraag"));
        setWindowTitle(QStringLiteral("Vraag"));
        auto* layout = new QHBoxLayout(this);
        Add(layout, QStringLiteral("ButJa"), QStringLiteral("&Ja"), 6);
        Add(layout, QStringLiteral("ButNee"), QStringLiteral("&Nee"), 7);
        Add(layout, QStringLiteral("ButAnnuleer"), QStringLiteral("Annuleer"), 2);
        Add(layout, QStringLiteral("ButEnOf"), QStringLiteral("Dit && dat"), 4);
    }

private:
    void Add(QHBoxLayout* layout, const QString& name, const QString& text, int result)
    {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        layout->addWidget(button);
        // The result becomes the return value of exec, which is how the tests tell which button
        // was pressed.
        QObject::connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    }
};

struct Press
{
    const char* name;
    int expected;
};

TEST(ModalAnswerer, PressesAButtonNamedByObjectNameOrText)
{
    const Press cases[] = {
        {"ButJa", 6},       {"Ja", 6},       {"&Ja", 6},       {"Nee", 7},
        {"ButAnnuleer", 2}, {"Annuleer", 2}, {"Dit & dat", 4},
    };
    for (const Press& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonDialog dialog;
        ModalAnswerer answer(QString::fromUtf8(c.name));
        EXPECT_EQ(dialog.exec(), c.expected);
        ASSERT_TRUE(answer.AllAnswered());
        EXPECT_EQ(answer.Answers().first().dialogObjectName, QStringLiteral("DlgVraag"));
        EXPECT_EQ(answer.Answers().first().title, QStringLiteral("Vraag"));
    }
}

TEST(ModalAnswerer, AnswersAMessageBoxAndRecordsItsText)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Stirwen"), QStringLiteral("Wijzigingen opslaan?"));
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&Nee"), QMessageBox::NoRole);
    ModalAnswerer answer(QStringLiteral("Ja"));
    box.exec();
    // With buttons added by hand the return value of exec says little, so the test asks the box
    // which button was clicked.
    EXPECT_EQ(box.clickedButton(), yes);
    ASSERT_EQ(answer.Answers().size(), 1);
    EXPECT_EQ(answer.Answers().first().text, QStringLiteral("Wijzigingen opslaan?"));
}

TEST(ModalAnswerer, WaitsForADialogThatComesUpLater)
{
    ButtonDialog dialog;
    ModalAnswerer answer(QStringLiteral("Nee"));
    int result = -1;
    QEventLoop loop;
    // The dialog opens only after 150 ms, from inside the running loop, while the answerer is
    // already waiting.
    QTimer::singleShot(150, [&] {
        result = dialog.exec();
        loop.quit();
    });
    loop.exec();
    EXPECT_EQ(result, 7);
}

TEST(ModalAnswerer, AnswersDialogsInTurnAlsoOneOpenedFromAnother)
{
    // The first dialog's "Ja" opens a second dialog before it closes; then the same
    // dialog object comes up once more, as the shared question dialog does.
    ButtonDialog outer;
    ButtonDialog inner;
    inner.setObjectName(QStringLiteral("DlgBinnen"));
    int innerResult = -1;
    auto* yes = outer.findChild<QPushButton*>(QStringLiteral("ButJa"));
    // Drops the connection made by Add; otherwise "Ja" would also end the outer dialog with 6 by
    // itself.
    QObject::disconnect(yes, nullptr, &outer, nullptr);
    QObject::connect(yes, &QPushButton::clicked, &outer, [&] {
        // Blocks inside the click on "Ja", so the second answer has to be given while the first
        // press is still going on.
        innerResult = inner.exec();
        outer.done(6);
    });

    // Used in order: "Ja" opens the inner dialog, "ButAnnuleer" ends that with 2 and the outer one
    // follows with 6; "Nee" ends the second run of the outer dialog with 7.
    ModalAnswerer answer(
        QStringList{QStringLiteral("Ja"), QStringLiteral("ButAnnuleer"), QStringLiteral("Nee")});
    EXPECT_EQ(outer.exec(), 6);
    EXPECT_EQ(innerResult, 2);
    EXPECT_EQ(outer.exec(), 7);
    ASSERT_TRUE(answer.AllAnswered());
    EXPECT_EQ(answer.Answers()[1].dialogObjectName, QStringLiteral("DlgBinnen"));
}

TEST(ModalAnswerer, FailsClearlyWhenNoDialogComesUp)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ModalAnswerer answer(QStringLiteral("OK"), 100);
            QEventLoop loop;
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
            loop.exec();
        },
        "no modal dialog came up to press \"OK\"");
}

TEST(ModalAnswerer, FailsAndRejectsADialogWithoutTheButton)
{
    // Starts at a value that is not Rejected, so the check at the end also proves that exec
    // returned.
    static int result = -1;
    EXPECT_NONFATAL_FAILURE(
        {
            ButtonDialog dialog;
            ModalAnswerer answer(QStringLiteral("Volgende"), 100);
            result = dialog.exec();
        },
        "has no button \"Volgende\"");
    EXPECT_EQ(result, QDialog::Rejected);
}

// A greyed box cannot be answered by the user, so the test must not answer it:
// a disabled button, and a dialog greyed by its disabled owner, fail the test and
// the dialog is ended (its Escape would press nothing) so that the test goes on.
TEST(ModalAnswerer, FailsAndEndsADialogWhoseButtonCannotBePressed)
{
    // One way to make the dialog unanswerable: knopUit disables the button, eigenaarUit the owner
    // window, and melding is the text the failure must contain.
    struct Geval
    {
        const char* naam;
        bool knopUit;
        bool eigenaarUit;
        const char* melding;
    };
    const Geval gevallen[] = {
        {"the button disabled", true, false, "the button of the dialog \"Vraag\" is disabled"},
        {"the owner disabled", false, true, "the window of the dialog \"Vraag\" is disabled"},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        static int result;
        // A static keeps its value from the previous case, so it is set anew on each pass.
        result = -1;
        QWidget eigenaar;
        eigenaar.show();
        ButtonDialog dialog;
        // The flags are passed along because setParent without them would turn the dialog from a
        // window into an embedded child.
        dialog.setParent(&eigenaar, dialog.windowFlags());
        dialog.findChild<QPushButton*>(QStringLiteral("ButJa"))->setEnabled(!g.knopUit);
        eigenaar.setEnabled(!g.eigenaarUit);
        EXPECT_NONFATAL_FAILURE(
            {
                ModalAnswerer answer(QStringLiteral("Ja"));
                result = dialog.exec();
            },
            g.melding);
        EXPECT_EQ(result, QDialog::Rejected);
        dialog.setParent(nullptr);
    }
}

} // namespace

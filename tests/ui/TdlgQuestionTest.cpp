/*
 * Exercises the question dialog in two layers. The first tests set the fields of a TdlgQuestion,
 * run it modally and inspect its widgets from inside the modal loop, because the layout is undone
 * when the dialog hides. The later ones call the message functions, either pressing buttons on the
 * shared dialog or putting a hook in its place that returns a ready answer. The settings file
 * carries remembered answers from one call to the next, so a test that asks the same question
 * twice depends on what it holds. A hook stays installed after the call that used it, so each test
 * that sets one puts the previous one back.
 */
#include "ui/TdlgQuestion.h"

#include "settings/SettingsFixture.h"
#include "platform/IniFile.h"
#include "platform/StwThread.h"
#include "platform/VclTypes.h"
#include "support/EventWait.h"
#include "support/ModalAnswerer.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <atomic>

namespace {

class TdlgQuestionTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The dialog takes its size from the font size in the settings when it is constructed, so
        // it is made after the base set-up, and a test that changes the font size builds its own.
        dialog = new TdlgQuestion;
    }
    void TearDown() override
    {
        delete dialog;
        SettingsFixture::TearDown();
    }

    // Shows the dialog as a message function would and inspects it while it is up.
    template <typename Inspect> void WhileShown(const Inspect& inspect)
    {
        // exec() blocks, so the inspection is queued first and runs from the dialog's own event
        // loop. done() must follow it, or exec() would not return. A failed ASSERT inside inspect
        // leaves only that lambda, so the dialog still closes. References captured by the caller
        // stay valid, since exec() outlasts the call.
        QTimer::singleShot(0, dialog, [this, inspect] {
            inspect();
            dialog->done(mrCancel);
        });
        dialog->exec();
    }

    TdlgQuestion* dialog = nullptr;
};

struct LayoutCase
{
    const char* name;
    // 0 is a question, 1 information and 2 an error; each has its own image.
    int kind;
    // -1 gives no box. 0 remembers whichever answer is given, 1 is tied to yes, 2 to no, and 6 has
    // the caption about not showing the question again.
    int rememberMode;
    bool showCancel;
    bool yesVisible;
    bool cancelVisible;
    const char* noCaption;
    const char* boxCaption; // null: no box
};

// One dialog serves all rows, so a row also fails if the layout of the row before it lingers. The
// third row asks for cancel and still expects none, because a box and a cancel button do not go
// together.
TEST_F(TdlgQuestionTest, ButtonsImagesAndBoxFollowEachMode)
{
    const LayoutCase cases[] = {
        {"question", 0, -1, false, true, false, "Nee", nullptr},
        {"question with cancel", 0, -1, true, true, true, "Nee", nullptr},
        {"remember box drops cancel", 0, 0, true, true, false, "Nee", "Onthoud het antwoord"},
        {"always yes", 0, 1, false, true, false, "Nee", "Deze vraag altijd met 'Ja' beantwoorden"},
        {"always no", 0, 2, false, true, false, "Nee", "Deze vraag altijd met 'Nee' beantwoorden"},
        {"stored answer", 0, 6, false, true, false, "Nee", "Deze vraag niet weer tonen"},
        {"information", 1, -1, false, false, false, "OK", nullptr},
        {"error", 2, -1, false, false, false, "OK", nullptr},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        dialog->Kind = c.kind;
        dialog->RememberMode = c.rememberMode;
        dialog->ShowCancel = c.showCancel;
        dialog->FocusNo = false;
        WhileShown([&] {
            EXPECT_EQ(dialog->butYes->isVisible(), c.yesVisible);
            EXPECT_TRUE(dialog->butNo->isVisible());
            EXPECT_EQ(dialog->butAnnuleer->isVisible(), c.cancelVisible);
            // Information and errors have no button of their own: butNo stays visible and takes
            // the caption "OK".
            EXPECT_EQ(dialog->butNo->text(), QString::fromUtf8(c.noCaption));
            EXPECT_EQ(dialog->chkRememberAnswer->isVisible(), c.boxCaption != nullptr);
            if (c.boxCaption) {
                EXPECT_EQ(dialog->chkRememberAnswer->text(), QString::fromUtf8(c.boxCaption));
            }
            EXPECT_EQ(dialog->imgQuestion->isVisible(), c.kind == 0);
            EXPECT_EQ(dialog->imgInfo->isVisible(), c.kind == 1);
            EXPECT_EQ(dialog->imgError->isVisible(), c.kind == 2);
            // Without cancel the buttons move right, to the places of "Nee" and "Annuleer".
            const int rightmost = c.cancelVisible ? dialog->butAnnuleer->x() : dialog->butNo->x();
            // 222 is the resting place of butAnnuleer, so the last visible button ends there
            // whether or not cancel is shown.
            EXPECT_EQ(rightmost, 222);
        });
    }
}

// An error hides two buttons and moves butNo to 222, which makes it the layout with the most to
// undo.
TEST_F(TdlgQuestionTest, HidingPutsTheButtonsBack)
{
    dialog->Kind = 2;
    dialog->RememberMode = -1;
    dialog->ShowCancel = false;
    WhileShown([] {});
    // Once the dialog is closed isVisible() is false for every child, so isHidden() is used: it
    // tells whether the button itself was hidden.
    EXPECT_FALSE(dialog->butYes->isHidden());
    EXPECT_FALSE(dialog->butAnnuleer->isHidden());
    EXPECT_EQ(dialog->butYes->x(), 61);
    EXPECT_EQ(dialog->butNo->x(), 141);
    EXPECT_EQ(dialog->butAnnuleer->x(), 222);
}

TEST_F(TdlgQuestionTest, FocusGoesToNoWhenAsked)
{
    for (const bool focusNo : {false, true}) {
        dialog->Kind = 0;
        dialog->RememberMode = -1;
        dialog->FocusNo = focusNo;
        // focusWidget() names the child that holds the focus within the dialog, even when the
        // window is not the active one.
        WhileShown([&] { EXPECT_EQ(dialog->focusWidget(), focusNo ? dialog->butNo : dialog->butYes); });
    }
}

struct BoxCase
{
    int rememberMode;
    bool yesEnabled;
    bool noEnabled;
};

// Modes 1 and 6 leave only yes once the box is ticked, mode 2 leaves only no, and mode 0 leaves
// both. Unticking must enable both again, whatever the mode.
TEST_F(TdlgQuestionTest, TickedBoxLeavesOnlyTheAnswerItStores)
{
    const BoxCase cases[] = {{0, true, true}, {1, true, false}, {2, false, true}, {6, true, false}};
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.rememberMode);
        dialog->Kind = 0;
        dialog->RememberMode = c.rememberMode;
        WhileShown([&] {
            EXPECT_FALSE(dialog->chkRememberAnswer->isChecked());
            dialog->chkRememberAnswer->click();
            EXPECT_EQ(dialog->butYes->isEnabled(), c.yesEnabled);
            EXPECT_EQ(dialog->butNo->isEnabled(), c.noEnabled);
            dialog->chkRememberAnswer->click();
            EXPECT_TRUE(dialog->butYes->isEnabled());
            EXPECT_TRUE(dialog->butNo->isEnabled());
        });
    }
}

TEST_F(TdlgQuestionTest, NextMessageAppearsWhereTheLastWasLeft)
{
    // The initialiser gives the top first and then the left, so {40, 50} becomes the point (50,
    // 40).
    Nsprogrammasettings::ProgramSettings.QuestionDialog = {40, 50};
    dialog->Kind = 1;
    WhileShown([&] {
        EXPECT_EQ(dialog->pos(), QPoint(50, 40));
        dialog->move(120, 90);
    });
    // The new place is read after exec() has returned, so closing the dialog must have written it
    // to the settings.
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.QuestionDialog.ScreenLeft, 120);
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.QuestionDialog.ScreenTop, 90);
}

TEST_F(TdlgQuestionTest, ScaledForTheFontSize)
{
    // Set before the dialog is constructed. Size 12 scales by 1.2, so the unscaled dialog measures
    // 313 by 253.
    nsStirwenSettings::PreferencesMain.FontSize = 12;
    TdlgQuestion scaled;
    // Rounded up, as the controls are: 375.6 and 303.6.
    EXPECT_EQ(scaled.size(), QSize(376, 304));
    EXPECT_EQ(scaled.butYes->x(), 74); // 61 * 1.2 = 73.2, rounded up
}

// ---- the message functions, on the shared dialog and a settings file of the test

class MessageFunctionsTest : public SettingsFixture
{
protected:
    // Opens the file anew on each call, so it sees what was really written to disk and not a value
    // held in memory. Answers are kept under the number of the question.
    int Stored(int question) const
    {
        return IniFile(nsStirwen::UserSettingsPath())
            .ReadInteger(QStringLiteral("DefaultAnswer"), QString::number(question), -1);
    }
};

struct AskCase
{
    const char* name;
    QStringList buttons; // pressed in order on the dialog
    // What the function returns, which differs from what is stored: no returns 0 but is stored as
    // mrNo.
    int result;
    int stored; // -1: nothing stored
};

TEST_F(MessageFunctionsTest, RememberedQuestionStoresTheAnswerGiven)
{
    const AskCase cases[] = {
        {"no, remembered", {"chkRememberAnswer", "butNo"}, 0, mrNo},
        {"yes, remembered", {"chkRememberAnswer", "butYes"}, mrYes, mrYes},
        {"no, not remembered", {"butNo"}, 0, -1},
    };
    for (const AskCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the answer stored by the previous row would settle the question before a
        // dialog appeared.
        QFile::remove(nsStirwen::UserSettingsPath());
        {
            ModalAnswerer answer(c.buttons);
            EXPECT_EQ(AskQuestionRemembered(2, QStringLiteral("Veiligheidskopie maken?")), c.result);
        }
        EXPECT_EQ(Stored(2), c.stored);
        if (c.stored != -1) { // asked again: answered from the file without a dialog
            // An answer from the file comes back as 1 or 0, so a stored yes gives 1 here although
            // pressing the button gave mrYes.
            EXPECT_EQ(AskQuestionRemembered(2, QStringLiteral("Veiligheidskopie maken?")), c.stored == mrYes);
        }
    }
}

TEST_F(MessageFunctionsTest, FixedAnswerIsStoredOnlyWhenItWasGiven)
{
    {
        ModalAnswerer answer(QStringList{"chkRememberAnswer", "butYes"});
        EXPECT_NE(AskQuestionRememberedDefault(1, mrYes, QStringLiteral("Stirwen afsluiten?")), 0);
    }
    EXPECT_EQ(Stored(1), mrYes);
    EXPECT_EQ(AskQuestionRememberedDefault(1, mrYes, QStringLiteral("Stirwen afsluiten?")), 1);

    // Through the seam, a "Nee" with the box ticked, which the dialog itself no
    // longer lets the user give: nothing is stored.
    const QuestionDialogHook previous = ZetQuestionDialogHook([](const QuestionRequest&) {
        return QuestionAnswer{mrNo, true};
    });
    // Uses another question than 1, whose stored yes would be returned without reaching the hook.
    EXPECT_EQ(AskQuestionRememberedDefault(12, mrYes, QStringLiteral("Bestand ontkoppelen?")), 0);
    ZetQuestionDialogHook(previous);
    EXPECT_EQ(Stored(12), -1);
}

// Cancel gives 2, which is as nonzero as the 6 for yes, so a caller that offers cancel cannot
// treat the result as a plain true or false.
TEST_F(MessageFunctionsTest, AskQuestionGivesSixZeroOrTwo)
{
    const AskCase cases[] = {
        {"yes", {"butYes"}, 6, -1}, {"no", {"butNo"}, 0, -1}, {"cancel", {"butAnnuleer"}, 2, -1}};
    for (const AskCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModalAnswerer answer(c.buttons);
        EXPECT_EQ(AskQuestion(QStringLiteral("Feit verwijderen?"), true), c.result);
    }
}

TEST_F(MessageFunctionsTest, CancelIsNeverRemembered)
{
    // Claims a ticked box along with cancel, so only the check on the answer itself can keep
    // question 8 out of the file.
    const QuestionDialogHook previous = ZetQuestionDialogHook([](const QuestionRequest&) {
        return QuestionAnswer{mrCancel, true};
    });
    EXPECT_EQ(ShowQuestionDialog(8, 0, QStringLiteral("Vraag?"), QStringLiteral("Vraag"), true, 0), 2);
    ZetQuestionDialogHook(previous);
    EXPECT_EQ(Stored(8), -1);
}

TEST_F(MessageFunctionsTest, ForcedAnswerSkipsDialogAndSettings)
{
    {
        // Puts a yes for question 2 in the file. Read from there it would give 1, so the 0
        // expected below shows that the forced answer goes before the stored one.
        IniFile file(nsStirwen::UserSettingsPath());
        file.WriteInteger(QStringLiteral("DefaultAnswer"), QStringLiteral("2"), mrYes);
        file.UpdateFile();
    }
    std::atomic<int> shown{0};
    const QuestionDialogHook previous = ZetQuestionDialogHook([&](const QuestionRequest&) {
        ++shown;
        return QuestionAnswer{mrYes, false};
    });
    // The forced argument is one higher than the result in each of these calls: 1 gives 0, 7 gives
    // 6 and 2 gives 1.
    EXPECT_EQ(AskQuestionRemembered(2, QStringLiteral("Veiligheidskopie maken?"), 1), 0);
    EXPECT_EQ(AskQuestion(QStringLiteral("Vraag?"), false, 7), 6);
    EXPECT_EQ(AskYesNo(QStringLiteral("Vraag?"), 2), 1);
    ZetQuestionDialogHook(previous);
    EXPECT_EQ(shown.load(), 0);
}

TEST_F(MessageFunctionsTest, ErrorsAndInformationShowOneOkButton)
{
    // A cancel left over from the previous question does not reach the error.
    {
        ModalAnswerer answer(QStringLiteral("butAnnuleer"));
        AskQuestion(QStringLiteral("Vraag?"), true);
    }
    for (const bool error : {true, false}) {
        ModalAnswerer answer(QStringLiteral("OK"));
        // Queued before the message is shown, since that call returns only after the dialog has
        // closed.
        QTimer::singleShot(0, [] {
            TdlgQuestion& d = QuestionDialog();
            EXPECT_FALSE(d.butYes->isVisible());
            EXPECT_FALSE(d.butAnnuleer->isVisible());
            EXPECT_EQ(d.butNo->x(), 222);
        });
        if (error)
            ShowError(QStringLiteral("Het is mislukt."));
        else
            ShowInformation(QStringLiteral("Het is gelukt."));
        // ASSERT, because the next line indexes the first answer and must not run on an empty
        // list.
        ASSERT_EQ(answer.Answers().size(), 1);
        EXPECT_EQ(answer.Answers()[0].title, error ? QStringLiteral("Fout") : QStringLiteral("Informatie"));
        EXPECT_EQ(QuestionDialog().Message(),
                  error ? QStringLiteral("Het is mislukt.") : QStringLiteral("Het is gelukt."));
    }
}

TEST_F(MessageFunctionsTest, SilentErrorShowsNothing)
{
    std::atomic<int> shown{0};
    const QuestionDialogHook previous = ZetQuestionDialogHook([&](const QuestionRequest&) {
        ++shown;
        return QuestionAnswer{mrNo, false};
    });
    ShowError(QStringLiteral("Stil"), true);
    // The second, audible error proves that the hook was in place, so a count of 1 means that the
    // silent one was skipped and not merely missed.
    ShowError(QStringLiteral("Hard"), false);
    ZetQuestionDialogHook(previous);
    EXPECT_EQ(shown.load(), 1);
}

TEST_F(MessageFunctionsTest, YesNoHasTheFocusOnNoAndCountsOnlyYes)
{
    QuestionRequest seen;
    const QuestionDialogHook previous = ZetQuestionDialogHook([&](const QuestionRequest& r) {
        // Copied, so that the request can be examined after the call that made it has ended.
        seen = r;
        return QuestionAnswer{mrCancel, false};
    });
    // Cancel counts as 0 here, where AskQuestion would give 2.
    EXPECT_EQ(AskYesNo(QStringLiteral("Doorgaan?")), 0);
    ZetQuestionDialogHook(previous);
    EXPECT_TRUE(seen.focusNo);
    EXPECT_EQ(seen.caption, QStringLiteral("Vraag"));
    EXPECT_EQ(seen.text, QStringLiteral("Doorgaan?"));
}

TEST_F(MessageFunctionsTest, WorkerQuestionIsShownByTheMainThread)
{
    std::atomic<bool> shownOnMain{false};
    const QuestionDialogHook previous = ZetQuestionDialogHook([&](const QuestionRequest&) {
        shownOnMain = IsMainThread();
        return QuestionAnswer{mrYes, false};
    });
    struct Worker : StwThread
    {
        // Starts at a value that no answer gives, so a worker that never got its answer is
        // noticed.
        std::atomic<int> result{-1};
        void Execute() override { result = AskQuestion(QStringLiteral("Vanuit een werker?")); }
    } worker;
    worker.Start();
    // The worker waits for its answer while the main thread waits for the worker, so the question
    // has to be handled during this wait; a plain blocking one would leave both stuck.
    worker.WaitFor();
    // Only after the worker has ended, since its question still needs the hook.
    ZetQuestionDialogHook(previous);
    EXPECT_TRUE(shownOnMain.load());
    EXPECT_EQ(worker.result.load(), 6);
}

} // namespace

// The shared dialogs take an owner that takes input when they are shown: a long
// command disables the main window, and a message it shows must still be answered
// with the mouse. The real dialogs are shown (no question hook) and clicked as the
// user clicks them.

#include "ui/DialogOwner.h"

#include "platform/StwThread.h"
#include "platform/VclTypes.h"
#include "settings/SettingsFixture.h"
#include "support/EventWait.h"
#include "support/MouseClick.h"
#include "ui/StirwenForm.h"
#include "ui/TdlgQuestion.h"
#include "ui/TfrmProgressbar.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Each test starts with a shown, enabled main window registered through ZetMainForm, and TearDown
// puts back what was registered before. A test disables that window itself where it plays the part
// of a long command.
class DialogOwnerTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // An empty hook lets ShowError and ShowInformation reach the real box. The call hands back
        // the hook that was installed, which TearDown needs.
        vorigeHook = ZetQuestionDialogHook({});
        vorigeHoofd = MainForm();
        hoofd = std::make_unique<QWidget>();
        hoofd->setGeometry(100, 100, 600, 400);
        // Showing it also creates its native window; until then windowHandle() is null and the
        // transient parent could not be compared with it.
        hoofd->show();
        ZetMainForm(hoofd.get());
    }
    void TearDown() override
    {
        // The former main window is registered again before this one is destroyed, so MainForm()
        // does not keep a pointer to a deleted widget.
        ZetMainForm(vorigeHoofd);
        hoofd.reset();
        ZetQuestionDialogHook(vorigeHook);
        SettingsFixture::TearDown();
    }

    // What the user met when the modal box came up.
    struct Gezien
    {
        bool opgekomen = false;
        bool ingeschakeld = false;
        QWidget* eigenaar = nullptr;
        QString tekst;
    };

    // Once a modal box other than `behalve` is up, notes what it looks like and
    // clicks the button that `knop` picks with the mouse. A box the click does
    // not end is ended after two seconds, so that the test fails instead of hanging.
    std::shared_ptr<Gezien> KlikWanneerOp(std::function<QAbstractButton*(QWidget&)> knop,
                                          QWidget* behalve = nullptr)
    {
        // Shared, because this method returns before any box exists: the polling step fills it
        // later, from inside the event loop of the box, while the test is blocked in the call that
        // shows it.
        auto gezien = std::make_shared<Gezien>();
        // The step reschedules itself, so it holds a shared pointer to the function it is stored
        // in. That is a cycle, and each way out empties *stap to break it.
        auto stap = std::make_shared<std::function<void()>>();
        auto klok = std::make_shared<QElapsedTimer>();
        klok->start();
        *stap = [gezien, stap, klok, knop, behalve] {
            QWidget* box = QApplication::activeModalWidget();
            if (box && box != behalve && box->isVisible()) {
                gezien->opgekomen = true;
                gezien->ingeschakeld = box->isEnabled();
                gezien->eigenaar = box->parentWidget();
                if (auto* vraag = qobject_cast<TdlgQuestion*>(box)) gezien->tekst = vraag->Message();
                if (auto* bericht = qobject_cast<QMessageBox*>(box)) gezien->tekst = bericht->text();
                // Becomes null if the box is destroyed, so the check two seconds later does not
                // touch a deleted widget.
                QPointer<QWidget> open(box);
                MouseClick(knop(*box));
                QTimer::singleShot(2000, [open] {
                    if (open && open->isVisible()) {
                        ADD_FAILURE() << "the click did not end the box";
                        if (auto* d = qobject_cast<QDialog*>(open.data())) d->done(QDialog::Rejected);
                    }
                });
                *stap = nullptr;
                return;
            }
            // Counted from the call of KlikWanneerOp, not from the moment the event loop starts.
            if (klok->elapsed() > 5000) {
                ADD_FAILURE() << "no box came up";
                *stap = nullptr;
                return;
            }
            // A copy is run, not *stap itself: emptying *stap would otherwise destroy the captures
            // of the lambda that is still running.
            const auto volgende = *stap;
            QTimer::singleShot(10, [volgende] { volgende(); });
        };
        const auto eerste = *stap;
        // Nothing happens until an event loop runs. In most tests that is the loop of the modal
        // box, so KlikWanneerOp has to be called before the blocking call that shows it.
        QTimer::singleShot(0, [eerste] { eerste(); });
        return gezien;
    }

    static QAbstractButton* Ok(QWidget& box)
    {
        // The single-button messages of these tests are answered through butNo, whatever the name
        // of this method suggests.
        if (auto* vraag = qobject_cast<TdlgQuestion*>(&box)) return vraag->butNo;
        if (auto* bericht = qobject_cast<QMessageBox*>(&box)) return bericht->button(QMessageBox::Ok);
        return nullptr;
    }

    std::unique_ptr<QWidget> hoofd;
    QWidget* vorigeHoofd = nullptr;
    QuestionDialogHook vorigeHook;
};

TEST_F(DialogOwnerTest, AnErrorOfACommandThatDisabledTheMainWindowIsAnsweredWithTheMouse)
{
    // A Qt child takes over the disabled state of its parent, so a box parented to this window
    // could not be clicked.
    hoofd->setEnabled(false);
    const auto gezien = KlikWanneerOp(&Ok);
    ShowError(QStringLiteral("De veiligheidskopie is niet gemaakt"));
    ASSERT_TRUE(gezien->opgekomen);
    EXPECT_TRUE(gezien->ingeschakeld);
    EXPECT_EQ(gezien->tekst, QStringLiteral("De veiligheidskopie is niet gemaakt"));
    // Not the disabled main window's child: it only stands above it.
    EXPECT_EQ(gezien->eigenaar, nullptr);
    // The next line dereferences this handle, hence an assertion that ends the test.
    ASSERT_NE(QuestionDialog().windowHandle(), nullptr);
    EXPECT_EQ(QuestionDialog().windowHandle()->transientParent(), hoofd->windowHandle());
    // Showing the box must not enable the main window as a side effect, since the command would
    // still be running.
    EXPECT_FALSE(hoofd->isEnabled());
}

TEST_F(DialogOwnerTest, AnEnabledMainWindowOwnsTheBox)
{
    const auto gezien = KlikWanneerOp(&Ok);
    ShowInformation(QStringLiteral("Klaar"));
    ASSERT_TRUE(gezien->opgekomen);
    EXPECT_TRUE(gezien->ingeschakeld);
    EXPECT_EQ(gezien->eigenaar, hoofd.get());
}

TEST_F(DialogOwnerTest, AMessageShownFromAModalDialogIsThatDialogsChild)
{
    hoofd->setEnabled(false);
    QDialog modaal;
    modaal.setWindowTitle(QStringLiteral("Open"));
    std::shared_ptr<Gezien> gezien;
    // Runs inside modaal.exec(). ShowError then opens a second loop within it, and accept() ends
    // the outer one once the message has been answered.
    QTimer::singleShot(0, &modaal, [&] {
        // modaal is itself an active modal widget; without this exception the polling could take
        // it for the box, and Ok would find no button in it.
        gezien = KlikWanneerOp(&Ok, &modaal);
        ShowError(QStringLiteral("Kan bestand niet openen"));
        modaal.accept();
    });
    modaal.exec();
    // gezien stays null if the timer never ran, so it is tested before it is read.
    ASSERT_TRUE(gezien && gezien->opgekomen);
    EXPECT_TRUE(gezien->ingeschakeld);
    EXPECT_EQ(gezien->eigenaar, &modaal);
}

TEST_F(DialogOwnerTest, AWorkersMessageShownByTheMainThreadIsAnsweredWithTheMouse)
{
    hoofd->setEnabled(false);
    const auto gezien = KlikWanneerOp(&Ok);
    std::atomic<bool> klaar{false};
    // klaar is set only after ShowError returns, so it also shows that the worker was held until
    // the answer came.
    std::thread werker([&] {
        ShowError(QStringLiteral("Fout in de werker"));
        klaar = true;
    });
    // Longer than the helper can take: at most about 5 seconds to find a box plus 2 to end it, so
    // its own failure is reported first.
    const bool beantwoord = WaitUntil([&] { return klaar.load(); }, 8000);
    // A box left unanswered would keep the worker; it is ended before joining.
    if (!beantwoord) QuestionDialog().done(mrCancel);
    // Joining at once could block both threads, because the worker may still need the main thread
    // to finish its call.
    while (!klaar)
        StwThread::CheckSynchronize();
    werker.join();
    EXPECT_TRUE(beantwoord);
    ASSERT_TRUE(gezien->opgekomen);
    EXPECT_TRUE(gezien->ingeschakeld);
    EXPECT_EQ(gezien->tekst, QStringLiteral("Fout in de werker"));
}

TEST_F(DialogOwnerTest, TheSystemErrorBoxIsAnsweredWithTheMouse)
{
    hoofd->setEnabled(false);
    const auto gezien = KlikWanneerOp(&Ok);
    // Set directly before the call, so that no other library call changes it in between.
    errno = ENOENT;
    ShowLastWindowsError();
    ASSERT_TRUE(gezien->opgekomen);
    EXPECT_TRUE(gezien->ingeschakeld);
}

TEST_F(DialogOwnerTest, OwnerIsTheEnabledModalWindowElseTheEnabledMainWindowElseNone)
{
    QDialog modaal;
    struct Geval
    {
        const char* naam;
        bool hoofdAan;
        bool modaalOp;
        bool modaalAan;
        QWidget* verwacht;
    };
    // The fourth case shows the fall-through: the modal dialog is up but disabled, so the choice
    // passes to the enabled main window. In the fifth that one is disabled too, which leaves none.
    const Geval gevallen[] = {
        {"main window enabled", true, false, false, hoofd.get()},
        {"main window disabled", false, false, false, nullptr},
        {"an enabled modal dialog", false, true, true, &modaal},
        {"a disabled modal dialog, main enabled", true, true, false, hoofd.get()},
        {"a disabled modal dialog, main disabled", false, true, false, nullptr},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        hoofd->setEnabled(g.hoofdAan);
        modaal.setEnabled(g.modaalAan);
        // An address no widget has: if the timer never ran, the comparison fails even in the cases
        // that expect nullptr.
        QWidget* gevonden = reinterpret_cast<QWidget*>(1);
        if (g.modaalOp) {
            // The dialog counts as the active modal window only while exec() runs, so the question
            // is asked from within its loop.
            QTimer::singleShot(0, &modaal, [&] {
                gevonden = DialogOwner();
                modaal.done(0);
            });
            modaal.exec();
        } else {
            gevonden = DialogOwner();
        }
        EXPECT_EQ(gevonden, g.verwacht);
    }
    // A dialog is never its own owner.
    hoofd->setEnabled(true);
    // The argument is left out of the choice: the enabled main window would be the answer, as in
    // the first case, but here it is the one asking.
    EXPECT_EQ(DialogOwner(hoofd.get()), nullptr);
}

TEST_F(DialogOwnerTest, TheProgressWindowIsNotGreyedWithTheMainWindow)
{
    hoofd->setEnabled(false);
    TfrmProgressbar& venster = ProgressWindow();
    venster.show();
    EXPECT_TRUE(venster.isEnabled());
    EXPECT_EQ(venster.parentWidget(), nullptr);
    venster.hide();
    hoofd->setEnabled(true);
    // The owner is chosen again at each show: the same window had no parent a moment ago.
    venster.show();
    EXPECT_EQ(venster.parentWidget(), hoofd.get());
    // Its window flags stay those of the progress window.
    EXPECT_TRUE(venster.isWindow());
    venster.hide();
}

} // namespace

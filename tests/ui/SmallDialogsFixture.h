#pragma once
// The fixture of the small dialogs' tests: settings as at program start, the
// program not read-only, and the messages the dialogs would show collected in
// place of the question dialog.

#include "settings/SettingsFixture.h"
#include "ui/TdlgQuestion.h"

#include <QStringList>
#include <QTimer>

class SmallDialogsTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // Another test may leave the program read-only; these dialogs are edited here.
        nsStirwen::ReadOnlyMode = false;
        previousHook = ZetQuestionDialogHook([this](const QuestionRequest& request) {
            shown << request.text;
            return QuestionAnswer{7, false};
        });
    }
    void TearDown() override
    {
        ZetQuestionDialogHook(previousHook);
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

#pragma once
// The small progress window that long operations show, not modally, while they
// run: a caption, a label and one bar. The user cannot close it; the operation
// hides it when done.

#include "ui/StirwenForm.h"

class QFrame;
class QLabel;
class QProgressBar;

class TfrmProgressbar : public StirwenForm
{
    Q_OBJECT

public:
    explicit TfrmProgressbar(QWidget* owner = nullptr);

    QFrame* Bevel1 = nullptr;
    QLabel* Label = nullptr;
    QProgressBar* pbTotaal = nullptr;

    void reject() override;
    // Shown, the window takes the owner DialogOwner chooses (ui/DialogOwner.h), so
    // that it is not greyed with a disabled main window.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
};

// The shared progress window, made on first use. Only for the main thread.
TfrmProgressbar& ProgressWindow();

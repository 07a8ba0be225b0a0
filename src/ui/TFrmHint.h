#pragma once
// The one application-wide popup for hint texts of several lines that windows
// show beside the mouse pointer (the conditions of a group, the online results
// of a person). Made at start-up, kept until the end; the windows that show it
// also hide it. The lines are never wrapped: the window grows with the widest.

#include "ui/StirwenForm.h"
#include "ui/Zweven.h"

#include <QSize>

class QPlainTextEdit;

class TFrmHint : public StirwenForm
{
    Q_OBJECT

public:
    explicit TFrmHint(QWidget* owner = nullptr);
    ~TFrmHint() override;

    // The instance of the run; none before start-up made it or after it went.
    static TFrmHint* Instance();

    // The client size for a number of lines whose widest measures breedste
    // pixels at the configured font size: lines × 16 and breedste + 10, each
    // times the font size ÷ 10 (multiplied first, then divided).
    static QSize ClientGrootte(int regels, int breedste, int fontSize);

    // Shows the text (lines separated by CR LF) at the screen position; idle is
    // given back to the application when the hint is activated.
    void ToonHint(int left, int top, const ZweefIdle& idle, const QString& tekst);

    // The window was activated (a click into it): it takes the focus and gives
    // the remembered idle handler back to the application.
    void FormActivate();

    QPlainTextEdit* Memo = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    ZweefIdle m_idle;
};

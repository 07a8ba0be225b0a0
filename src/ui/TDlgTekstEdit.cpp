/*
 * Builds a modal text editor whose size and control positions all follow from the font size.
 * SetText fills the memo before the dialog is shown, and Text reads it back once the dialog has
 * ended with mrOk. Styling goes through ApplyStyle, which sets the font and then has LayOut place
 * every control. The two buttons and the key filter end the dialog through the same done() codes.
 */
#include "ui/TDlgTekstEdit.h"

#include "platform/VclTypes.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TDlgTekstEdit::TDlgTekstEdit(QWidget* owner) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("DlgTekstEdit"));
    BorderStyle = bsSizeable;

    lblTekst = new QLabel(this);
    lblTekst->setObjectName(QStringLiteral("lblTekst"));
    QFont bold = lblTekst->font();
    bold.setBold(true);
    lblTekst->setFont(bold);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::Box);
    ZetVclClassName(Bevel1, QStringLiteral("TBevel"));

    edtTekst = new QPlainTextEdit(this);
    edtTekst->setObjectName(QStringLiteral("edtTekst"));
    edtTekst->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The text is the user's own: translating it would change what was typed.
    ZetTag(edtTekst, 1);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    // With auto-default off on both buttons, OK stays the default button whichever of them has the
    // focus.
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { done(mrOk); });

    Button2 = new QPushButton(QStringLiteral("Annuleer"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    connect(Button2, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // Key preview: the dialog sees Esc and Ctrl+Enter before the memo does.
    edtTekst->installEventFilter(this);
    // The buttons are filtered too, so both keys work wherever the focus is.
    Button1->installEventFilter(this);
    Button2->installEventFilter(this);

    ZetClientSize(459, 364);
    StyleForm();
}

void TDlgTekstEdit::SetText(const QString& text)
{
    edtTekst->setPlainText(text);
}

QString TDlgTekstEdit::Text() const
{
    return edtTekst->toPlainText();
}

// Every position is computed anew from the design sizes, so repeated calls do not accumulate. At
// font size 10 the factor is 1: the client is 459 by 364, w is 443, and Button2 lands at x 368
// (443 - 75), y 302 (32 + 14 + 256).
void TDlgTekstEdit::LayOut(int fontSize)
{
    // Products are cut, not rounded, exactly as the designed layout was computed.
    const double s = fontSize * 0.1;
    // For example, at font size 12 the width 459 gives 550.8 and becomes 550. The margins of 8 and
    // 16 are not scaled.
    const auto cut = [s](int value) { return static_cast<int>(value * s); };
    const int clientWidth = cut(459);
    const int clientHeight = cut(364);
    resize(clientWidth, clientHeight);
    const int w = clientWidth - 16;
    const int h = cut(14);
    const int bigH = cut(256);
    const int b = cut(75);
    const int k = cut(25);
    lblTekst->setGeometry(8, 8, cut(45), h);
    Bevel1->setGeometry(8, 16 + h, w, bigH);
    edtTekst->setGeometry(16, 24 + h, w - 16, bigH - 16);
    Button2->setGeometry(w - b, 32 + h + bigH, b, k);
    Button1->setGeometry(w - 2 * b - 8, 32 + h + bigH, b, k);
}

void TDlgTekstEdit::ApplyStyle()
{
    objStyle::ApplyFont(this);
    LayOut(objStyle::FontSize());
}

// LayOut already gives the window its scaled size, so nothing is left to scale here.
void TDlgTekstEdit::ScaleClientSize() {}

bool TDlgTekstEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            done(mrCancel);
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter without Ctrl falls through to the memo, where it starts a new line. Returning true
        // keeps the memo from handling the key as well.
        if (enter && key->modifiers().testFlag(Qt::ControlModifier)) {
            done(mrOk);
            return true;
        }
    }
    return StirwenForm::eventFilter(watched, event);
}

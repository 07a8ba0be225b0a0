#include "ui/TFrmHint.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPointer<TFrmHint> g_instance;

} // namespace

TFrmHint::TFrmHint(QWidget* owner) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("FrmHint"));
    BorderStyle = bsNone;
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette kleuren = palette();
    kleuren.setColor(QPalette::Window, Qt::black);
    setPalette(kleuren);
    setAutoFillBackground(true);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    auto* laag = new QVBoxLayout(this);
    laag->setContentsMargins(1, 1, 1, 1);
    // The window takes the size the text asks for, however small.
    laag->setSizeConstraint(QLayout::SetNoConstraint);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setFrameShape(QFrame::NoFrame);
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->document()->setDocumentMargin(0);
    Memo->setMinimumSize(1, 1);
    // The hint keeps its text when the window is translated.
    ZetTag(Memo, 1);
    laag->addWidget(Memo);
    StyleForm();
    g_instance = this;
}

TFrmHint::~TFrmHint()
{
    if (g_instance == this) g_instance = nullptr;
}

TFrmHint* TFrmHint::Instance()
{
    return g_instance;
}

QSize TFrmHint::ClientGrootte(int regels, int breedste, int fontSize)
{
    return QSize((breedste + 10) * fontSize / 10, regels * 16 * fontSize / 10);
}

void TFrmHint::ToonHint(int left, int top, const ZweefIdle& idle, const QString& tekst)
{
    m_idle = idle;
    Memo->setPlainText(tekst);
    QStringList regels = tekst.split(QStringLiteral("\r\n"));
    // A text ending in a line break has no empty line after it in the memo.
    if (regels.size() > 1 && regels.last().isEmpty()) regels.removeLast();
    const QFontMetrics maat(Memo->font());
    int breedste = 0;
    for (const QString& regel : regels)
        breedste = std::max(breedste, maat.horizontalAdvance(regel));
    move(left, top);
    resize(ClientGrootte(static_cast<int>(regels.size()), breedste, objStyle::FontSize()));
    show();
}

void TFrmHint::changeEvent(QEvent* event)
{
    StirwenForm::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TFrmHint::FormActivate()
{
    // A click into the hint gives the idle handling back to the window that showed it.
    setFocus();
    m_idle.Installeer();
}

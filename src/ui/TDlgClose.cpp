/*
 * Shows a small progress window that the user cannot dismiss while a tree closes. MaakSluitVenster
 * puts it on screen; the closing code then drives it through ZetMaximum and Stap, and it goes when
 * the returned pointer is released.
 */
#include "ui/TDlgClose.h"

#include "base/Translate.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

TDlgClose::TDlgClose(const QString& naam) : StirwenForm(nullptr), m_naam(naam)
{
    setObjectName(QStringLiteral("DlgClose"));
    BorderStyle = bsToolWindow;
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Sluiten"));
    ZetClientSize(300, 62);

    Label1 = new QLabel(QStringLiteral("Bestand"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 284, 16);

    pbTotaal = new QProgressBar(this);
    pbTotaal->setObjectName(QStringLiteral("pbTotaal"));
    pbTotaal->setTextVisible(false);
    pbTotaal->setGeometry(8, 30, 284, 18);

    StyleForm();
}

void TDlgClose::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    // Five steps of seven: the bar never fills, as users know it.
    pbTotaal->setRange(0, 7);
    pbTotaal->setValue(0);
    setWindowTitle(Vertaal(QStringLiteral("Sluit")) + u' ' + m_naam);
}

void TDlgClose::closeEvent(QCloseEvent* event)
{
    // Refusing the event keeps the window up when the user or the system asks it to close.
    event->ignore();
}

// Escape ends a dialog through reject, so the empty body stops that key too.
void TDlgClose::reject() {}

void TDlgClose::ZetMaximum(int maximum)
{
    // Call this after the window is shown: showEvent puts the range back to 0 to 7.
    pbTotaal->setRange(0, maximum);
}

void TDlgClose::Stap()
{
    pbTotaal->setValue(pbTotaal->value() + 1);
    // The closing work holds the thread, so the bar repaints only when events are processed here.
    QCoreApplication::processEvents();
}

std::unique_ptr<BoomVoortgang> MaakSluitVenster(const QString& naam)
{
    auto venster = std::make_unique<TDlgClose>(naam);
    venster->show();
    QCoreApplication::processEvents();
    return venster;
}

/*
 * Puts the calendar frame in a tool window and carries the window's place to and from the program
 * settings. Showing the window reads the stored place. Hiding it, or losing activation while
 * visible, writes the current place to the same record, so a later show puts it back there.
 */
#include "ui/personenlijst/TFrmkalender.h"

#include "settings/Nsprogrammasettings.h"
#include "ui/TFrmVensters.h"
#include "ui/WindowTools.h"
#include "ui/personenlijst/TcmpKalender.h"

#include <QEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmkalender::TFrmkalender(QWidget* owner, Stamboom* boom) : StirwenForm(nullptr), m_boom(boom)
{
    setObjectName(QStringLiteral("Frmkalender"));
    setWindowTitle(QStringLiteral("Kalender"));
    BorderStyle = bsSizeToolWin;
    WindowType = 4;
    setWindowFlags(Qt::Tool);
    auto* laag = new QVBoxLayout(this);
    laag->setContentsMargins(0, 0, 0, 0);
    m_kader = new TcmpKalender(this, m_boom);
    laag->addWidget(m_kader);
    TFrmVensters::InstalleerListKey(this);
    StyleForm();
    // Owned, not styled with the owner: styling walks a form's parent.
    if (owner) setParent(owner, windowFlags());
}

void TFrmkalender::ApplyEnabled()
{
    if (m_kader) ApplyReadOnly(m_kader);
}

void TFrmkalender::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimizing; the
    // window then stays where the system put it.
    if (event->spontaneous()) return;
    const auto& plaats = Nsprogrammasettings::ProgramSettings.Calendar;
    // The settings' defaults, for settings that were never read.
    move(plaats.ScreenLeft != 0 ? plaats.ScreenLeft : 30, plaats.ScreenTop != 0 ? plaats.ScreenTop : 30);
    // Zero or less counts as not stored: a width of 0 gives 600, a width of 450 is kept.
    resize(plaats.ScreenWidth > 0 ? plaats.ScreenWidth : 600,
           plaats.ScreenHeight > 0 ? plaats.ScreenHeight : 800);
    KeepFormOnScreen(this);
}

void TFrmkalender::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous()) BewaarPlaats();
    StirwenForm::hideEvent(event);
}

void TFrmkalender::changeEvent(QEvent* event)
{
    StirwenForm::changeEvent(event);
    // The event comes on gaining and on losing activation; only the loss, with the window still
    // visible, stores the place.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) BewaarPlaats();
}

void TFrmkalender::BewaarPlaats()
{
    auto& plaats = Nsprogrammasettings::ProgramSettings.Calendar;
    plaats.ScreenTop = y();
    plaats.ScreenLeft = x();
    plaats.ScreenWidth = width();
    plaats.ScreenHeight = height();
}

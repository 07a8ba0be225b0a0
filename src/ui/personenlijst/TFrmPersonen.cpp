/*
 * Fills a window with the person list and ties its life to the settings, the window list and the
 * open tree. A show asked for by the program places the window from the settings and rebuilds the
 * list; a hide writes columns and place back and takes the window off the window list. In between,
 * activation changes switch the tree's active flag on and off. The destructor repeats the saving
 * of a hide, but clears the tree pointers first, so ZetActief then leaves the tree alone.
 */
#include "ui/personenlijst/TFrmPersonen.h"

#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "settings/Nsprogrammasettings.h"
#include "tree/Stamboom.h"
#include "ui/TFrmVensters.h"
#include "ui/TranslateWindow.h"
#include "ui/WindowTools.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/personenlijst/TcmpPersonenlijst.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

auto& Plaats()
{
    return Nsprogrammasettings::ProgramSettings.PersonsList;
}

} // namespace

TFrmPersonen::TFrmPersonen(QWidget* owner, Stamboom* boom) : StirwenForm(nullptr), m_boom(boom)
{
    setObjectName(QStringLiteral("FrmPersonen"));
    setWindowTitle(QStringLiteral("Personenlijst"));
    ZetHelpContext(this, 20000000);
    BorderStyle = bsSizeable;
    WindowType = 2;
    setWindowFlags(Qt::Window);
    setMinimumSize(100, 100);
    ZetClientSize(656, 494);
    auto* laag = new QVBoxLayout(this);
    laag->setContentsMargins(0, 0, 0, 0);
    m_lijst = new TcmpPersonenlijst(this, false, m_boom);
    m_lijst->ZetVolledigMenu(true);
    laag->addWidget(m_lijst);
    TFrmVensters::InstalleerListKey(this);
    StyleForm();
    // Owned by the main window, not styled with it: styling walks a form's parent.
    if (owner) setParent(owner, windowFlags());
}

TFrmPersonen::~TFrmPersonen()
{
    // The tree may be gone already (closing a tree frees the side windows after it).
    m_levend = false;
    m_boom = nullptr;
    if (m_lijst) m_lijst->HuidigeStamboom = nullptr;
    BewaarLayout();
}

bool TFrmPersonen::Sluitend() const
{
    // Only FormActivate asks this; a deactivation during shutdown still stores the place and
    // clears the flag.
    return nsStirwen::ProgramEnding;
}

void TFrmPersonen::Vernieuw(const PERSOON_REC* persoon)
{
    if (m_lijst) m_lijst->Vernieuw(persoon);
}

void TFrmPersonen::BewaarLayout()
{
    if (m_lijst) m_lijst->BewaarKolommen();
    BewaarPlaats();
    if (TFrmVensters* lijst = TFrmVensters::Instance()) lijst->RemoveWindow(this);
    ZetActief(false);
}

void TFrmPersonen::BewaarPlaats()
{
    // Never before the window was first placed: its geometry is not the user's then.
    if (!m_geplaatst) return;
    auto& plaats = Plaats();
    // x() and y() count the window frame, width() and height() do not. showEvent hands them to
    // move() and resize(), which use the same measures, so the window does not creep from one
    // showing to the next.
    plaats.ScreenLeft = x();
    plaats.ScreenTop = y();
    plaats.ScreenWidth = width();
    plaats.ScreenHeight = height();
}

void TFrmPersonen::ZetActief(bool actief)
{
    if (m_boom) m_boom->PersonenlijstActief = actief;
}

void TFrmPersonen::ApplyStyle()
{
    StirwenForm::ApplyStyle();
    // Panels 0 and 2 are written below, so a status bar with fewer than three panels is left
    // alone.
    if (!m_lijst || m_lijst->Panelen.size() < 3) return;
    if (m_boom)
        m_lijst->Panelen[0]->setText(Vertaal(QStringLiteral("Personen")) + QStringLiteral(": ") +
                                     QString::number(m_boom->Personenlijst().Count()));
    m_lijst->Panelen[2]->setText(Vertaal(QStringLiteral("Selectie")) + QStringLiteral(": ") +
                                 QString::number(m_lijst->Grid->SelectedRowCount()));
}

void TFrmPersonen::ApplyReadOnly(QObject* root)
{
    (void)root;
    // The window list walks the form's edits first; the search boxes are no data.
    if (m_lijst)
        for (QLineEdit* box : m_lijst->findChildren<QLineEdit*>())
            box->setReadOnly(false);
    ApplyEnabled();
}

void TFrmPersonen::ApplyEnabled()
{
    if (!m_lijst) return;
    const bool aan = !nsStirwen::ReadOnlyMode.load();
    m_lijst->MitSelecteerPersonen->setEnabled(aan);
    m_lijst->Allepersonenselecteren1->setEnabled(aan);
    m_lijst->MitGroepNieuw->setEnabled(aan);
    m_lijst->MitSelectieUitbreiden->menuAction()->setEnabled(aan);
    m_lijst->ButFilter->setEnabled(aan);
}

void TFrmPersonen::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    // A spontaneous show comes from the window system, for example after minimising; placing the
    // window again would undo a move the user made since.
    if (event->spontaneous()) return;
    const auto& plaats = Plaats();
    move(plaats.ScreenLeft, plaats.ScreenTop);
    // A stored size of zero or less counts as none: width 0 with height 700 gives a window of 600
    // by 700.
    resize(plaats.ScreenWidth > 0 ? plaats.ScreenWidth : 600, plaats.ScreenHeight > 0 ? plaats.ScreenHeight : 800);
    KeepFormOnScreen(this);
    m_geplaatst = true;
    ApplyEnabled();
    if (m_boom && m_lijst) m_lijst->Vernieuw(nullptr);
}

void TFrmPersonen::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous() && m_levend) BewaarLayout();
    StirwenForm::hideEvent(event);
}

void TFrmPersonen::closeEvent(QCloseEvent* event)
{
    // The hide that follows a close stores the geometry, so RestoreForm has to run before it.
    RestoreForm(this);
    StirwenForm::closeEvent(event);
}

void TFrmPersonen::changeEvent(QEvent* event)
{
    StirwenForm::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !m_levend) return;
    if (isActiveWindow())
        FormActivate();
    else
        FormDeactivate();
}

void TFrmPersonen::FormActivate()
{
    if (Sluitend()) return;
    if (m_lijst) m_lijst->Activeer();
    if (TFrmVensters* lijst = TFrmVensters::Instance()) lijst->SelectWindow(this);
    ZetActief(true);
}

void TFrmPersonen::FormDeactivate()
{
    // Once hidden, the place has already been stored by hideEvent.
    if (isVisible()) BewaarPlaats();
    ZetActief(false);
}

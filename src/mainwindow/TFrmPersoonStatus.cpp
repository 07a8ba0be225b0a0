// The status bar of the main window: the seven panels, what they show of the
// shown person, the progress bar of panel 4, and the popup of the reference
// person and the persons shown before.

#include "mainwindow/BladwijzerStrook.h"
#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/MenuOpschrift.h"
#include "mainwindow/Statusbalk.h"
#include "mainwindow/TFrmPersoon.h"

#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"
#include "ui/VclColors.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QSizePolicy>
#include <QSet>
#include <QStatusBar>

namespace {

// The most history entries the popup examines.
constexpr int kMaxGeschiedenis = 25;

} // namespace

void TFrmPersoon::MaakStatusbalk()
{
    auto* status = Binnen->statusBar();
    status->setObjectName(QStringLiteral("StatusBar"));
    for (int i = 0; i < Statusbalk::AantalPanelen; ++i) {
        auto* paneel = new QLabel(status);
        paneel->setObjectName(QStringLiteral("StatusPaneel%1").arg(i));
        // The panels share the bar's width in the ratio of their designed widths,
        // so that they fit every window; a long text never widens its panel. The
        // online panel holds one picture and keeps its width.
        if (i == Statusbalk::Online) {
            paneel->setFixedWidth(Statusbalk::kBreedten[i]);
            status->addWidget(paneel);
        } else {
            paneel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            paneel->setMinimumWidth(0);
            status->addWidget(paneel, Statusbalk::kBreedten[i]);
        }
        m_status.append(paneel);
    }
    m_status[Statusbalk::Info]->setProperty("ImageIndex", 3);
    auto* vak = new QHBoxLayout(m_status[Statusbalk::Voortgang]);
    vak->setContentsMargins(1, 1, 1, 1);
    m_voortgang = new QProgressBar(m_status[Statusbalk::Voortgang]);
    m_voortgang->setObjectName(QStringLiteral("StatusVoortgang"));
    m_voortgang->setTextVisible(false);
    vak->addWidget(m_voortgang);
    m_voortgang->hide();

    pupReferentie = new QMenu(status);
    pupReferentie->setObjectName(QStringLiteral("pupReferentie"));
    m_controls.insert(pupReferentie->objectName(), pupReferentie);
    status->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(status, &QWidget::customContextMenuRequested, this, [this, status](const QPoint& plek) {
        pupReferentiePopup();
        if (!pupReferentie->isEmpty()) pupReferentie->popup(status->mapToGlobal(plek));
    });
}

void TFrmPersoon::VulStatusbalk()
{
    for (QLabel* paneel : std::as_const(m_status))
        paneel->clear();
    m_status[Statusbalk::Online]->setProperty("ImageIndex", -1);
    if (m_boom && m_persoon) {
        const PERSOON_REC persoon = m_boom->GeefPersoon(m_persoon->Nummer());
        const Statusbalk::Teksten t = Statusbalk::PersoonTeksten(persoon.Persoon);
        m_status[Statusbalk::Nieuw]->setText(t.nieuw);
        m_status[Statusbalk::Wijzig]->setText(t.wijzig);
        m_status[Statusbalk::ID]->setText(t.id);
    }
    const bool open = m_boom && m_boom->IsOpen();
    // Whether the queue holds requests: the online matching answers (none: taken as empty).
    const auto& wachtrijVol = Diensten().WachtrijVol;
    const int beeld = Statusbalk::OnlineBeeld(
        nsStirwen::TestMode, open, open && wachtrijVol && wachtrijVol(*m_boom), nsStirwen::OnlineState);
    m_status[Statusbalk::Online]->setProperty("ImageIndex", beeld);
    // With persons to go back or forward to, the bar offers its popup.
    QStatusBar* status = Binnen->statusBar();
    const bool geschiedenis = !m_terug.empty() || !m_vooruit.empty();
    status->setProperty("ShowHint", geschiedenis);
    status->setToolTip(
        geschiedenis
            ? Vertaal(QStringLiteral("Gebruik rechtermuisknop om naar eerder geselecteerde persoon te gaan"))
            : QString());
    const bool rechts = geschiedenis && nsStirwenSettings::PreferencesScreenMain.ShowHint;
    status->setProperty("Cursor", rechts ? 2 : 0);
    if (rechts)
        status->setCursor(Qt::PointingHandCursor);
    else
        status->unsetCursor();
}

void TFrmPersoon::ZetVoortgangKleuren()
{
    if (!m_voortgang) return;
    const auto& kleuren = nsStirwenSettings::PreferencesScreen;
    // One colour whatever the position: the bar's every level takes the selection colour.
    QPalette p = m_voortgang->palette();
    p.setColor(QPalette::Base, TColorToQColor(kleuren.ColorSecondary));
    p.setColor(QPalette::Window, TColorToQColor(kleuren.ColorSecondary));
    p.setColor(QPalette::Highlight, TColorToQColor(kleuren.ColorSelection));
    m_voortgang->setPalette(p);
}

void TFrmPersoon::StatusVoortgangAan()
{
    QLabel* paneel = m_status[Statusbalk::Voortgang];
    paneel->clear();
    paneel->setFrameShape(QFrame::Box);
    m_voortgang->show();
}

void TFrmPersoon::StatusVoortgangUit()
{
    m_voortgang->setMinimum(0);
    m_voortgang->setMaximum(0);
    m_voortgang->setValue(0);
    // While the relatives are being collected the panel is theirs: a refresh or
    // another command's end leaves it on, their end or stop takes it off.
    if (HeeftWerker(Werker::Verwanten)) return;
    m_voortgang->hide();
    m_status[Statusbalk::Voortgang]->setFrameShape(QFrame::NoFrame);
}

// ---- the popup of the reference person and the history

void TFrmPersoon::pupReferentiePopup()
{
    pupReferentie->clear();
    if (!m_boom) return;
    const std::uint32_t huidig = m_persoon ? m_persoon->Nummer() : 0;
    const auto item = [this, huidig](const PERSOON_REC& persoon) {
        const std::uint32_t nummer = persoon.Persoon.Nummer;
        QAction* a = pupReferentie->addAction(MenuOpschrift(m_boom->PersoonLabel(persoon, false)));
        a->setData(nummer);
        a->setCheckable(true);
        a->setChecked(nummer == huidig);
        connect(a, &QAction::triggered, this, [this, nummer] { GaNaarPersoon(nummer, true); });
    };
    const std::uint32_t referentie = nsStamboomSettings::Settings().Reference;
    if (referentie != 0) {
        const PERSOON_REC persoon = m_boom->GeefPersoon(referentie);
        if (persoon.Persoon.Nummer != 0) {
            item(persoon);
            pupReferentie->addSeparator();
        }
    }
    // Forward first, then back, each most recent first; copies of the stacks.
    std::vector<std::uint32_t> nummers;
    for (std::stack<std::uint32_t> stapel : {m_vooruit, m_terug})
        for (; !stapel.empty() && static_cast<int>(nummers.size()) < kMaxGeschiedenis; stapel.pop())
            nummers.push_back(stapel.top());
    QSet<std::uint32_t> gehad;
    for (const std::uint32_t nummer : nummers) {
        if (nummer == referentie || gehad.contains(nummer)) continue;
        gehad.insert(nummer);
        const PERSOON_REC persoon = m_boom->GeefPersoon(nummer);
        if (persoon.Persoon.Nummer == 0) continue;
        item(persoon);
    }
}

QAction* TFrmPersoon::ZoekReferentieItem(std::uint32_t persoon) const
{
    for (QAction* a : pupReferentie->actions())
        if (!a->isSeparator() && a->data().toUInt() == persoon) return a;
    return nullptr;
}

int TFrmPersoon::ZoekBladwijzerTab(std::uint32_t persoon) const
{
    const auto* strook = static_cast<const BladwijzerStrook*>(pagTabPersoon);
    for (int i = 0; i < strook->count(); ++i)
        if (strook->Tag(i) == persoon) return i;
    return -1;
}

// The online, plug-in and test-build commands of the main window, its grid
// links, the About box and the donation item.

#include "mainwindow/TFrmPersoon.h"

#include "base/DeveloperLog.h"
#include "base/Log.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "mainwindow/Donatie.h"
#include "mainwindow/GridAnkers.h"
#include "mainwindow/MenuBalkStijl.h"
#include "mainwindow/OnlineDelen.h"
#include "online/ThreadQuarn.h"
#include "online/Zoekwachtrij.h"
#include "platform/ShellOpen.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"
#include "ui/TFrmLog.h"
#include "ui/TFrmOver.h"
#include "ui/TFrmVensters.h"
#include "ui/TdlgQuestion.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {

using Nsprogrammasettings::ProgramSettings;

QAction* Actie(const TFrmPersoon& venster, const char* naam)
{
    return qobject_cast<QAction*>(venster.Control(QString::fromLatin1(naam)));
}

// The donation page of the maker; the program's own web site.
const char kDonatieAdres[] = "https://www.stirwen.nl/doneer";

} // namespace

void TFrmPersoon::MaakOnline()
{
    NieuweActie("MitDropMatches", "Drop matches", "menuStirwen");
    QAction* pauze = NieuweActie("MitPauzeerMatches", "Pauzeer matches", "menuStirwen");
    SetTag(pauze, 1);
    NieuweActie("DumpnaarCodeSite1", "Dump naar CodeSite", "menuStirwen");
    NieuweActie("MitPluginBeheer", "Versiebeheer Stirwen...", "MenuHelp");
    NieuweActie("MitPluginNieuw", "Versiebeheer invoegtoepassingen...", "MenuHelp");
    NieuweActie("ActInformatie", "Informatie...", "MenuHelp");

    const auto verbind = [this](const char* naam, void (TFrmPersoon::*functie)()) {
        connect(Actie(*this, naam), &QAction::triggered, this, functie);
    };
    verbind("MitDropMatches", &TFrmPersoon::MitDropMatchesClick);
    verbind("MitPauzeerMatches", &TFrmPersoon::MitPauzeerMatchesClick);
    verbind("DumpnaarCodeSite1", &TFrmPersoon::DumpnaarCodeSite1Click);
    verbind("MitPluginBeheer", &TFrmPersoon::MitPluginBeheerClick);
    verbind("MitPluginNieuw", &TFrmPersoon::MitPluginNieuwClick);
    verbind("ActInformatie", &TFrmPersoon::MenuHelpInformatieClick);
    verbind("mitLog", &TFrmPersoon::mitLogClick);
    verbind("MitMyHeritageMonitor", &TFrmPersoon::MitMyHeritageMonitorClick);
    verbind("MitPrivacyFilterMH", &TFrmPersoon::MitPrivacyFilterMHClick);
    verbind("MenuPersoonOnlineZoekresultaat", &TFrmPersoon::MenuPersoonOnlineZoekresultaatClick);
    if (auto* menu = qobject_cast<QMenu*>(Control(QStringLiteral("MenuVenster"))))
        connect(menu, &QMenu::aboutToShow, this, &TFrmPersoon::MenuExtraClick);

    // The donation item stands after the Help menu.
    auto* doneer = new QAction(QStringLiteral("€ Doneer!"), this);
    doneer->setObjectName(QStringLiteral("MenuDoneer"));
    Binnen->menuBar()->addAction(doneer);
    m_controls.insert(doneer->objectName(), doneer);
    // The edition item stands on the menu bar after it; both are drawn by the bar's style.
    if (QAction* versie = Actie(*this, "MenuVersieaanduiding")) Binnen->menuBar()->addAction(versie);
    auto* stijl = new MenuBalkStijl;
    stijl->setParent(Binnen->menuBar());
    Binnen->menuBar()->setStyle(stijl);
    connect(doneer, &QAction::triggered, this, &TFrmPersoon::MitDoneerAanStirwenClick);
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("TimerDoneerknop"));
    timer->setInterval(60000);
    timer->setSingleShot(false);
    connect(timer, &QTimer::timeout, this, &TFrmPersoon::TimerDoneerknopTimer);
    m_controls.insert(timer->objectName(), timer);
}

void TFrmPersoon::QuarnServer()
{
    // A tree is (again) open: the ends of workers count once more.
    m_quarn->SetClosing(false);
    OnlineDelen::Invoer in;
    in.useOnlineServices = nsStirwenSettings::PreferencesOnlineServices.UseOnlineServices;
    in.useMyHeritage = nsStirwenSettings::PreferencesOnlineServices.UseMyHeritage;
    in.testSchakelaar = nsStirwen::TestSwitchGiven;
    in.gepauzeerd = Tag(Actie(*this, "MitPauzeerMatches")) == 0;
    in.callPublic = nsStirwenSettings::PreferencesOnlineServicesMyHeritage.CallMyHeritageFromStirwen;
    in.testBinary = nsStirwen::BuiltAsTestBuild;
    in.publiekAdres = nsStirwen::QuarnPublicUrl();
    in.partnerId = ProgramSettings.OnlineService.PartnerId;
    in.matchingAdres = ProgramSettings.OnlineService.MatchingUrl;
    const OnlineDelen::Keuze keuze = OnlineDelen::Kies(in);

    nsStirwen::OnlineState = keuze.status;
    auto& kolommen = ProgramSettings.PersonsList.Columns;
    kolommen.ColumnWidth[18] = keuze.kolomBreedte;
    kolommen.ColumnVWidth[18] = keuze.kolomBreedte;
    if (m_boom && m_boom->IsOpen()) {
        if (keuze.status == 3) {
            // Cancelled, then waited for: never cut off while the tree stays open.
            m_quarn->Stop(false);
            if (const auto& stoppen = OnlineDelen::Onlinedelen().stoppen) stoppen(*m_boom);
            OnlineZoeken::Leeg(*m_boom);
            m_boom->ZetOnlineZoeken(false);
        } else {
            m_boom->ZetOnlineZoeken(true);
        }
    }
    nsStirwen::SetQuarnServerUrl(keuze.adres);
    if (!keuze.ingesteld && in.useOnlineServices && in.useMyHeritage)
        StwLog::Log(OnlineDelen::NietIngesteldMelding() + QStringLiteral(" (") + keuze.reden +
                    QStringLiteral(")"));
}

void TFrmPersoon::MitPauzeerMatchesClick()
{
    QAction* item = Actie(*this, "MitPauzeerMatches");
    if (nsStirwen::OnlineState == 2) {
        if (nsStirwen::QuarnServerUrl().isEmpty()) {
            ShowInformation(OnlineDelen::NietIngesteldMelding());
            return;
        }
        nsStirwen::OnlineState = 0;
        SetTag(item, 1);
        item->setText(Vertaal(QStringLiteral("Pauzeer matches")));
    } else {
        nsStirwen::OnlineState = 2;
        SetTag(item, 0);
        item->setText(Vertaal(QStringLiteral("Start matches")));
    }
}

void TFrmPersoon::MitDropMatchesClick()
{
    if (!m_boom || !m_boom->IsOpen()) return;
    if (const auto& wissen = OnlineDelen::Onlinedelen().matchesWissen)
        wissen(*m_boom);
    else
        StwLog::Log(QStringLiteral("Drop matches: de online matching is niet beschikbaar"));
}

void TFrmPersoon::MitPrivacyFilterMHClick()
{
    auto& online = nsStirwenSettings::PreferencesOnlineServices;
    online.PrivacyFilter = !online.PrivacyFilter;
    try {
        Nsprogrammasettings::SaveAllSettings();
    } catch (const std::exception& fout) {
        DeveloperLogException(QStringLiteral("TFrmPersoon::MitPrivacyFilterMHClick"), fout);
    }
    ToonPersoon(false, false, false);
}

void TFrmPersoon::MenuExtraClick()
{
    ZetSchakelTeksten();
    const auto plaatje = [this](const char* naam, bool aan, int metAan, int zonder) {
        if (QAction* item = Actie(*this, naam)) item->setProperty("ImageIndex", aan ? metAan : zonder);
    };
    plaatje("MitPrivacyFilter", nsStirwenSettings::PreferencesPrivacy.Active, 94, 95);
    plaatje("MitPrivacyFilterMH", nsStirwenSettings::PreferencesOnlineServices.PrivacyFilter, 94, 95);
    plaatje("mitAutoComplete", ProgramSettings.Main.NotAutoComplete, 90, 89);
}

void TFrmPersoon::MenuPersoonOnlineZoekresultaatClick()
{
    if (!m_boom || !m_boom->IsOpen() || !m_persoon) return;
    if (nsStirwen::QuarnServerUrl().isEmpty()) {
        ShowInformation(OnlineDelen::NietIngesteldMelding());
        return;
    }
    if (const auto& open = OnlineDelen::Onlinedelen().openMatch) open(*m_boom, m_persoon->Nummer());
}

void TFrmPersoon::BtnQuarnResultClick()
{
    if (const auto& vullen = OnlineDelen::Onlinedelen().resultatenVullen) vullen(*this);
}

void TFrmPersoon::VensterlijstVerversen()
{
    if (TFrmVensters* lijst = TFrmVensters::Instance()) lijst->RefreshPersonWindows();
}

void TFrmPersoon::Versiebeheer(int modus)
{
    const OnlineDelen::Versiebeheer& beheer = OnlineDelen::Versiebeheerder();
    if (!beheer.wachten || !beheer.tonen) {
        StwLog::Log(QStringLiteral("Versiebeheer is niet beschikbaar"));
        return;
    }
    const int ander = modus == 1 ? 2 : 1;
    if (beheer.bestaat && beheer.sluiten && beheer.bestaat(ander)) beheer.sluiten(ander);
    // The manager opens whatever the wait dialog's answer: a cancelled scan
    // leaves it working on the part of the list that was read.
    beheer.wachten(*this, modus);
    beheer.tonen(*this, modus);
}

void TFrmPersoon::MitMyHeritageMonitorClick()
{
    if (!nsStirwen::MyHeritageMonitorOn) return;
    if (const auto& tonen = OnlineDelen::Onlinedelen().monitorTonen) tonen(m_boom.get());
}

void TFrmPersoon::mitLogClick()
{
    if (TFrmLog* log = TFrmLog::Instance()) log->ShowLog();
}

void TFrmPersoon::DumpnaarCodeSite1Click()
{
    if (m_boom && m_boom->IsOpen()) m_boom->Aantallen();
}

void TFrmPersoon::MenuHelpInformatieClick()
{
    auto* over = new TFrmAbout(this);
    over->exec();
}

void TFrmPersoon::MitDoneerAanStirwenClick()
{
    ShellOpen(QString::fromLatin1(kDonatieAdres));
}

void TFrmPersoon::DonatieStart()
{
    const std::uint32_t vandaag = objDate::Today();
    const Donatie::Start start = Donatie::BijStart(ProgramSettings.System.Dk, vandaag);
    ProgramSettings.System.Dk = static_cast<std::int32_t>(start.dk);
    nsStirwen::DonationHighlighted = start.markeren;
    if (QAction* item = Actie(*this, "MenuDoneer")) {
        QFont letter = item->font();
        letter.setBold(start.markeren);
        item->setFont(letter);
    }
    if (start.markeren)
        if (auto* timer = qobject_cast<QTimer*>(Control(QStringLiteral("TimerDoneerknop")))) timer->start();
}

void TFrmPersoon::TimerDoneerknopTimer()
{
    if (auto* timer = qobject_cast<QTimer*>(Control(QStringLiteral("TimerDoneerknop")))) timer->stop();
    nsStirwen::DonationHighlighted = false;
    if (QAction* item = Actie(*this, "MenuDoneer")) {
        QFont letter = item->font();
        letter.setBold(false);
        item->setFont(letter);
    }
}

void TFrmPersoon::GridAnchorClick(const QString& anker, bool& standaard)
{
    standaard = false;
    GridAnkers::Mappen mappen;
    if (m_boom) {
        const auto& instellingen = nsStamboomSettings::Settings();
        mappen.materiaal = instellingen.Path;
        for (int i = 0; i < 4; ++i)
            mappen.alias[i] = instellingen.Alias[i];
    }
    const GridAnkers::Besluit besluit = GridAnkers::Beslis(anker, mappen);
    switch (besluit.soort) {
    case GridAnkers::Soort::Persoon:
        if (!m_boom || !m_boom->IsOpen()) return;
        if (const auto& open = OnlineDelen::Onlinedelen().openMatch) open(*m_boom, besluit.persoon);
        return;
    case GridAnkers::Soort::Adres:
    case GridAnkers::Soort::Bestand:
        ShellOpen(besluit.doel);
        return;
    case GridAnkers::Soort::Geweigerd:
        StwLog::Log(Vertaal(QStringLiteral("Koppeling niet geopend")) + QStringLiteral(" (") + besluit.reden +
                    QStringLiteral("): ") + anker);
        return;
    }
}

void TFrmPersoon::GridAnchorEnter(const QString& anker, QPoint plek)
{
    if (QApplication::activeWindow() != this || !m_boom || !m_boom->IsOpen()) return;
    const std::uint32_t nummer = GridAnkers::PersoonNummer(anker);
    if (nummer == 0) return;
    const auto& hint = OnlineDelen::Onlinedelen().resultaatHint;
    if (!hint) return;
    const QString tekst = hint(*m_boom, nummer);
    if (tekst.isEmpty()) return;
    m_gridHints = false;
    if (m_zweef) m_zweef->ToonHint(plek + QPoint(15, 15), tekst);
}

void TFrmPersoon::GridAnchorExit()
{
    if (m_zweef) m_zweef->Verberg();
    m_gridHints = nsStirwenSettings::PreferencesScreenMain.ShowHint;
}

void TFrmPersoon::GridHint(QString& hint) const
{
    if (!m_gridHints) hint.clear();
}

// Closing the tree and ending the program: the save-and-close step that every
// command replacing or closing the open tree runs first, the tree close, the
// main window's close handler and the storing of the window layout.

#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/VerwantenStaat.h"
#include "mainwindow/Werkbalken.h"

#include "base/Log.h"
#include "base/PathTools.h"
#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "dates/objTime.h"
#include "mainwindow/Zijvensters.h"
#include "online/Zoekwachtrij.h"
#include "platform/IdleSlot.h"
#include "platform/StwError.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "tree/BoomLezers.h"
#include "tree/Stamboom.h"
#include "ui/StirwenForm.h"
#include "ui/TFrmVensters.h"
#include "ui/TdlgQuestion.h"
#include "ui/online/TFrmMyHeritageMonitor.h"
#include "ui/personenlijst/TFrmZoekresultaat.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include <algorithm>

namespace {

// The connection monitor lets go of the tree that closes.
void MonitorLos(const Stamboom* boom)
{
    TFrmMyHeritageMonitor* monitor = TFrmMyHeritageMonitor::Instance();
    if (monitor && boom && monitor->Boom() == boom) monitor->SetStamboom(nullptr);
}

using Nsprogrammasettings::ProgramSettings;

// The tool bars' visibility and rows as the settings keys hold them.
void ZetWerkbalkenInInstellingen(const TFrmPersoon& venster, QMainWindow& binnen)
{
    auto& scherm = ProgramSettings.MainScreen;
    for (const Werkbalk& w : kWerkbalken)
        if (auto* balk = qobject_cast<QToolBar*>(venster.Control(QString::fromLatin1(w.naam))))
            scherm.*w.zichtbaar = !balk->isHidden();
    const Werkbalken::Balken balken = Werkbalken::VanVenster(binnen);
    Werkbalken::Bewaar(Werkbalken::Huidig(binnen, balken), balken, scherm);
}
}

bool TFrmPersoon::WijzigingenBewaren()
{
    if (!m_boom || !m_boom->BoomBewaren()) return false;
    StwLog::Log(QStringLiteral("***** Wijzigingen zijn bewaard *****"));
    return true;
}

bool TFrmPersoon::WijzigingenOpslaan(bool annuleren)
{
    // A backup on request still reads the tree: it ends first.
    WachtOpVeiligheidskopie();
    if (m_boom && !m_boom->SchrijfHeader())
        StwLog::Log(QStringLiteral("Wijzigingen opslaan: [FOUT] kop van de stamboom niet geschreven"));
    if (m_boom && m_boom->IsOpen() && m_boom->HeeftWijzigingen()) {
        switch (AskQuestion(QStringLiteral("Wijzigingen opslaan?"), annuleren)) {
        case 2:
            return false;
        case 0:
            StwLog::Log(QStringLiteral("***** Wijzigingen zijn NIET bewaard *****"));
            m_boom->SetAllFilesDirty(false);
            m_boom->WijzigingenVerworpen();
            break;
        default:
            // A save that failed keeps the tree open with its changes: closing
            // now would throw the work away.
            if (!WijzigingenBewaren()) {
                ShowError(QStringLiteral("De wijzigingen zijn niet bewaard. De stamboom blijft open."));
                return false;
            }
            break;
        }
    }
    StopWerker(Werker::Verwanten);
    StopWerker(Werker::PersonenInGroep);
    if (const auto& afbreken = m_diensten->BreekOnlineAf) afbreken();
    // With the worker cut off, the queue goes before the files close: emptied,
    // its journal deleted, no more admissions.
    if (m_boom) OnlineZoeken::Sluit(*m_boom);
    MonitorLos(m_boom.get());
    if (m_boom) {
        while (!m_boom->MatchPaginas.empty())
            m_boom->MatchPaginas.pop();
        if (!m_boom->SchrijfHeader())
            StwLog::Log(QStringLiteral("Wijzigingen opslaan: [FOUT] kop van de stamboom niet geschreven"));
    }
    if (!m_boom || !m_boom->IsOpen()) return true;

    Sluiten = true;
    Vullen = true;
    ZijvenstersOnthouden();
    if (TFrmVensters* lijst = TFrmVensters::Instance()) lijst->CloseAll();
    PnlInvisible->show();
    PnlLinks->hide();
    PnlAlignRechts->hide();
    ClearIdleHandler(this);
    if (nsStirwen::TestMode) StwLog::Log(QStringLiteral("Files dirty: ") + m_boom->GewijzigdeBestanden());
    KopieBijSluiten();
    SluitStamboom();
    return true;
}

void TFrmPersoon::ZijvenstersOnthouden()
{
    auto& s = ProgramSettings;
    const std::pair<bool*, std::uint32_t> sleutels[] = {
        {&s.PersonsList.Visible, 2}, {&s.Calendar.Visible, 4},   {&s.ReportScreen.Visible, 15},
        {&s.Group.Visible, 14},      {&s.MaterialList.Visible, 19}, {&s.Note.Visible, 10},
        {&s.Maintenance.Visible, 5}, {&s.Relationship.Visible, 13}};
    for (const auto& [zichtbaar, soort] : sleutels) {
        const StirwenForm* venster = Zijvensters::Zoek(soort);
        *zichtbaar = venster && venster->isVisible();
    }
}

QString TFrmPersoon::KopieNaamBijSluiten(const QString& naam, std::uint32_t datum, std::uint32_t tijd)
{
    return nsStirwenFolder::BackupFolder() + naam + QLatin1Char('_') + objDate(datum).Text(DateTextType::Compact) +
           objTime(tijd).Text(4) + QStringLiteral(".qix");
}

void TFrmPersoon::KopieBijSluiten()
{
    const auto& backup = nsStirwenSettings::PreferencesBackup;
    if (!m_boom->IsBewaard() || !backup.BackupOnExit) return;
    if (AskQuestionRemembered(2, QStringLiteral("Veiligheidskopie maken?")) == 0) return;
    const QString naam = KopieNaamBijSluiten(m_boom->Naam(), objDate::Today(), objTime::Now());
    if (!IsTreePathShortEnough(naam)) {
        ShowError(QStringLiteral("Kan geen veiligheidskopie maken. De padnaam is te lang: ") + naam);
        StwLog::Log(QStringLiteral("Bestand openen: [FOUT] Kan geen veiligheidskopie maken. De padnaam is te lang: ") +
                    naam);
        return;
    }
    const auto& maker = m_diensten->MaakKopie;
    if (!maker) {
        StwLog::Log(QStringLiteral("Veiligheidskopie niet gemaakt (niet beschikbaar): ") + naam);
        return;
    }
    // The oldest backups go only once the new one exists: a backup that failed
    // leaves every older one in place.
    if (!maker(*this, naam) || !QFileInfo::exists(naam)) return;
    if (const auto& opruimer = m_diensten->RuimKopieenOp)
        opruimer(nsStirwenFolder::BackupFolder(), m_boom->Naam(), std::max(backup.BackupMaximum, 1));
}

void TFrmPersoon::SluitStamboom()
{
    m_tabZetten = true;
    while (pagTabPersoon->count() > 0)
        pagTabPersoon->removeTab(0);
    m_tabZetten = false;
    pagTabPersoon->hide();
    m_vooruit = {};
    m_terug = {};
    StopWerker(Werker::PersonenInGroep);
    // The relatives (and their worker) and the shown person go before the tree they read from.
    VerwantenLijst(PERSOON_REC());
    m_persoon.reset();
    if (m_boom) {
        if (const auto& afbreken = m_diensten->BreekOnlineAf) afbreken();
        OnlineZoeken::Sluit(*m_boom);
    }
    MonitorLos(m_boom.get());
    // Everything that reads the tree stops and lets go of it before the tree
    // object goes: first the workers entered among its readers (the groups
    // window's sort, the reports, ...), then the windows (side windows, search
    // results, summaries), which go with their workers.
    if (m_boom) BoomLezers::StopAlle(*m_boom);
    // The search-results windows read the tree they were made over: they go with it.
    for (TFrmZoekresultaat* resultaten : findChildren<TFrmZoekresultaat*>())
        delete resultaten;
    Zijvensters::Leegmaken();
    // Closing the tree shows its progress window and handles events: the
    // person list and the relatives list may paint meanwhile and read nothing.
    if (auto* kader = Kader()) kader->ZetStamboom(nullptr);
    m_verwanten->lijst.ZetStamboom(nullptr);
    const bool aan = isEnabled();
    setEnabled(false);
    m_boom.reset();
    setEnabled(aan);
    // No person: the online result button and its blinking go.
    FillOnlineResults(0);
    m_boomTitel.clear();
    setWindowTitle(TitelZonderBoom());
    Sluiten = false;
    WisVelden(this);
    VulFamilieMenus();
    VerversScherm();
}

bool TFrmPersoon::SluitenToegestaan()
{
    if (m_starten) return true;
    if (m_paginas) m_paginas->VeldGewijzigd(focusWidget());
    const bool wijzigingen = m_boom && m_boom->IsOpen() && m_boom->HeeftWijzigingen();
    if (!wijzigingen && AskQuestionRememberedDefault(1, 6, QStringLiteral("Stirwen afsluiten?")) == 0) return false;
    if (!WijzigingenOpslaan(true)) return false;
    VensterIndelingBewaren();
    nsStirwen::ProgramEnding = true;
    return true;
}

void TFrmPersoon::closeEvent(QCloseEvent* event)
{
    if (SluitenToegestaan())
        StirwenForm::closeEvent(event);
    else
        event->ignore();
}

void TFrmPersoon::WerkbalkenBewaren()
{
    ZetWerkbalkenInInstellingen(*this, *Binnen);
    if (m_werkbalkWachter) m_werkbalkWachter->Bewaard();
    try {
        Nsprogrammasettings::WriteProgramSettings();
    } catch (const StwError& fout) {
        // Asked while the user drags a bar: logged, not a dialog; closing
        // writes the settings again and shows its failure.
        StwLog::Log(fout.Message());
    }
}

void TFrmPersoon::VensterIndelingBewaren()
{
    auto& scherm = ProgramSettings.MainScreen;
    // Crosswise, as start-up reads them: the left edge into ScreenTop.
    scherm.ScreenTop = x();
    scherm.ScreenLeft = y();
    scherm.ScreenHeight = height();
    scherm.ScreenWidth = width();
    scherm.PanelLeftWidth = PnlLinks->width();
    scherm.PanelLeftHeight = PnlLinks->height();
    scherm.PanelCenterHeight = PnlAlignRechts->height();
    scherm.TabCurrent = PageMain->currentIndex();
    ZetWerkbalkenInInstellingen(*this, *Binnen);
    if (TFrmVensters* lijst = TFrmVensters::Instance()) ProgramSettings.Screens.Visible = lijst->isVisible();
    try {
        Nsprogrammasettings::SaveAllSettings();
    } catch (const StwError& fout) {
        ShowError(fout.Message());
    }
}

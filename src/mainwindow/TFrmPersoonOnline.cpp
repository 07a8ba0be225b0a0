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
#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/OnlineDelen.h"
#include "mainwindow/PersoonPaginasKoppeling.h"
#include "mainwindow/PersoonvensterPlaatjes.h"
#include "online/OnlineStoring.h"
#include "online/ThreadQuarn.h"
#include "online/Zoekwachtrij.h"
#include "personmodel/PersonComplete.h"
#include "platform/ShellOpen.h"
#include "store/TxtFile.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "tree/StamboomDiensten.h"
#include "tree/nsStamboomSettings.h"
#include "ui/TFrmLog.h"
#include "ui/TFrmOver.h"
#include "ui/TFrmVensters.h"
#include "ui/TdlgQuestion.h"
#include "ui/online/OnlineResultaat.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using Nsprogrammasettings::ProgramSettings;

// Gives null when the name is unknown or belongs to a control that is no action, such as a menu.
QAction* Actie(const TFrmPersoon& venster, const char* naam)
{
    return qobject_cast<QAction*>(venster.Control(QString::fromLatin1(naam)));
}

// Gives the full model behind the shown person, or null when nobody is shown or the person object
// is of a class other than PersoonCompleet. Callers have to test for null even when m_persoon is
// set.
PersonComplete* Getoond(const TFrmPersoon& venster)
{
    const auto* persoon = dynamic_cast<const PersoonCompleet*>(venster.Persoon());
    return persoon ? &persoon->Model() : nullptr;
}

// The online part of a person record: the three marks, the match count and the score.
void NeemOnlineOver(PERSOON_REC& doel, const PERSOON_REC& bron)
{
    // Each mark takes the value of the source, so a mark that is off there is also cleared here.
    for (const PersoonVlag vlag : {PersoonVlag::OnlineGezocht, PersoonVlag::OnlineFout, PersoonVlag::OnlineAntwoordFout})
        doel.Persoon.ZetVlag(vlag, bron.Persoon.Vlag(vlag));
    doel.Persoon.AantalMatches = bron.Persoon.AantalMatches;
    doel.Persoon.ValueAdds = bron.Persoon.ValueAdds;
}

// The donation page of the maker; the program's own web site.
const char kDonatieAdres[] = "https://www.stirwen.nl/doneer";

} // namespace

// Makes the online actions, the donation item, the online tab and two timers, and connects them.
// Both timers are left stopped: FillOnlineResults starts the blinking and DonatieStart the
// donation timer.
void TFrmPersoon::MaakOnline()
{
    NieuweActie("MitDropMatches", "Drop matches", "menuStirwen");
    QAction* pauze = NieuweActie("MitPauzeerMatches", "Pauzeer matches", "menuStirwen");
    // Tag 1 means matching runs and tag 0 means it is paused. QuarnServer reads the pause from
    // this tag, so it has to be set before the first tree opens.
    ZetTag(pauze, 1);
    NieuweActie("DumpnaarCodeSite1", "Dump naar CodeSite", "menuStirwen");
    NieuweActie("MitPluginBeheer", "Versiebeheer Stirwen...", "MenuHelp");
    NieuweActie("MitPluginNieuw", "Versiebeheer invoegtoepassingen...", "MenuHelp");
    NieuweActie("ActInformatie", "Informatie...", "MenuHelp");

    // Looks the action up by name, which is why the new actions are made first. Some names
    // connected below belong to actions made elsewhere; those must exist by now too.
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
    // The switch texts and pictures are brought up to date each time the menu opens, so changing a
    // setting need not touch the menu.
    if (auto* menu = qobject_cast<QMenu*>(Control(QStringLiteral("MenuVenster"))))
        connect(menu, &QMenu::aboutToShow, this, &TFrmPersoon::MenuExtraClick);

    // The donation item stands after the Help menu.
    auto* doneer = new QAction(QStringLiteral("€ Doneer!"), this);
    doneer->setObjectName(QStringLiteral("MenuDoneer"));
    Binnen->menuBar()->addAction(doneer);
    m_controls.insert(doneer->objectName(), doneer);
    // The edition item stands on the menu bar after it; both are drawn by the bar's style.
    if (QAction* versie = Actie(*this, "MenuVersieaanduiding")) Binnen->menuBar()->addAction(versie);
    // QWidget::setStyle does not take ownership, so the menu bar is made the parent and deletes
    // the style with itself.
    auto* stijl = new MenuBalkStijl;
    stijl->setParent(Binnen->menuBar());
    Binnen->menuBar()->setStyle(stijl);
    connect(doneer, &QAction::triggered, this, &TFrmPersoon::MitDoneerAanStirwenClick);
    // The online tab's contents and the result button's blink timer.
    auto* knipper = new QTimer(this);
    knipper->setObjectName(QStringLiteral("TimerQuarn"));
    knipper->setInterval(OnlineWeergave::kKnipperMs);
    connect(knipper, &QTimer::timeout, this, &TFrmPersoon::TimerQuarnTimer);
    m_controls.insert(knipper->objectName(), knipper);
    // Without this page m_onlineTab stays as it was, and the display code tests it before use.
    if (auto* pagina = qobject_cast<QWidget*>(Control(QStringLiteral("TabOnlineInformatie")))) {
        m_onlineTab = new OnlineTabblad(pagina);
        connect(m_onlineTab, &OnlineTabblad::ZoekGevraagd, this, &TFrmPersoon::ButQuarnMatchClick);
    }
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("TimerDoneerknop"));
    // One minute. The timer repeats, but its handler stops it at the first tick, so a highlight
    // ends once per start.
    timer->setInterval(60000);
    timer->setSingleShot(false);
    connect(timer, &QTimer::timeout, this, &TFrmPersoon::TimerDoneerknopTimer);
    m_controls.insert(timer->objectName(), timer);
}

// Turns the settings, the pause tag and the build flags into one decision, then applies it to the
// shared online state, the persons list, the open tree and the server address. It can run without
// a tree; only the tree's part is then skipped.
void TFrmPersoon::QuarnServer()
{
    // A tree is (again) open: the ends of workers count once more.
    m_quarn->SetClosing(false);
    OnlineDelen::Invoer in;
    in.useOnlineServices = nsStirwenSettings::PreferencesOnlineServices.UseOnlineServices;
    in.useMyHeritage = nsStirwenSettings::PreferencesOnlineServices.UseMyHeritage;
    in.testSchakelaar = nsStirwen::TestSwitchGiven;
    // The pause is taken from the menu item and not from OnlineState, which is overwritten below.
    // A pause by the user thus survives the opening of another tree.
    in.gepauzeerd = Tag(Actie(*this, "MitPauzeerMatches")) == 0;
    in.callPublic = nsStirwenSettings::PreferencesOnlineServicesMyHeritage.CallMyHeritageFromStirwen;
    in.testBinary = nsStirwen::BuiltAsTestBuild;
    in.publiekAdres = nsStirwen::QuarnPublicUrl();
    in.partnerId = ProgramSettings.OnlineService.PartnerId;
    in.matchingAdres = ProgramSettings.OnlineService.MatchingUrl;
    const OnlineDelen::Keuze keuze = OnlineDelen::Kies(in);

    nsStirwen::OnlineState = keuze.status;
    // The settings decide afresh: an earlier stop and its cause are over.
    OnlineStoring::Wis();
    auto& kolommen = ProgramSettings.PersonsList.Columns;
    // Both width arrays get the same value, so that they agree on this column.
    kolommen.ColumnWidth[18] = keuze.kolomBreedte;
    kolommen.ColumnVWidth[18] = keuze.kolomBreedte;
    if (m_boom && m_boom->IsOpen()) {
        // Status 3 means no online searching. The worker is stopped before the queue is emptied,
        // so no request is still running on an entry that goes. A paused state, 2, takes the other
        // branch: the tree keeps its searching switched on.
        if (keuze.status == 3) {
            // Cancelled, then waited for: never cut off while the tree stays open.
            m_quarn->Stop(false);
            if (const auto& stoppen = Diensten().Online.stoppen) stoppen(*m_boom);
            OnlineZoeken::Leeg(*m_boom);
            m_boom->ZetOnlineZoeken(false);
        } else {
            m_boom->ZetOnlineZoeken(true);
        }
    }
    nsStirwen::ZetQuarnServerUrl(keuze.adres);
    // Logged when the user has switched on both the online services and the matching, yet the
    // decision says it is not set up. With either switch off there is nothing to report.
    if (!keuze.ingesteld && in.useOnlineServices && in.useMyHeritage)
        StwLog::Log(OnlineDelen::NietIngesteldMelding() + QStringLiteral(" (") + keuze.reden +
                    QStringLiteral(")"));
}

// Toggles between paused, OnlineState 2, and running, 0. State, tag and caption change together:
// the tag is what QuarnServer reads later, and the caption names the action that the next click
// will take.
void TFrmPersoon::MitPauzeerMatchesClick()
{
    QAction* item = Actie(*this, "MitPauzeerMatches");
    // The user's own choice: a stop of the worker is no longer lifted by itself.
    OnlineStoring::Wis();
    if (nsStirwen::OnlineState == 2) {
        // Without a server address there is nothing to start, so the state, the tag and the
        // caption stay on paused.
        if (nsStirwen::QuarnServerUrl().isEmpty()) {
            ShowInformation(OnlineDelen::NietIngesteldMelding());
            return;
        }
        nsStirwen::OnlineState = 0;
        ZetTag(item, 1);
        item->setText(Vertaal(QStringLiteral("Pauzeer matches")));
    } else {
        nsStirwen::OnlineState = 2;
        ZetTag(item, 0);
        item->setText(Vertaal(QStringLiteral("Start matches")));
    }
}

// Removes the stored online results of the open tree after a question. The checks are repeated
// here although FillOnlineResults also disables the item, because that runs only with the test
// switch and the worker may have started since.
void TFrmPersoon::MitDropMatchesClick()
{
    if (!m_boom || !m_boom->IsOpen()) return;
    // Never in read-only mode, never under a running request, never unasked:
    // the stored results of the whole tree go and only new searches bring them back.
    if (nsStirwen::ReadOnlyMode || !m_quarn->IsStopped()) return;
    const auto& wissen = Diensten().Online.matchesWissen;
    // Tested before the question, so that the user is not asked to confirm something that cannot
    // be done.
    if (!wissen) {
        StwLog::Log(QStringLiteral("Drop matches: de online matching is niet beschikbaar"));
        return;
    }
    const QString vraag =
        Vertaal(QStringLiteral("Alle online zoekresultaten van deze stamboom worden verwijderd: de matches, de "
                               "aanvullingen en de koppelingen naar de matchpagina's, en bij alle personen het "
                               "aantal matches en de zoekmarkeringen.")) +
        QStringLiteral("\r\n\r\n") + Vertaal(QStringLiteral("Doorgaan?"));
    // An answer other than 6 leaves the results untouched.
    if (AskQuestion(vraag) != 6) return;
    wissen(*m_boom);
    // The shown person still carries the old count and marks in memory and is displayed afresh.
    if (m_persoon) ToonPersoon(false, false, false, 0);
}

// Flips the filter, saves all settings and redraws. If saving fails, the error is logged and the
// new value still holds for this session.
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

// Refreshes the texts and picture numbers just before the menu is seen. The number is stored as a
// property on the action; an item that does not exist is passed over.
void TFrmPersoon::MenuExtraClick()
{
    ZetSchakelTeksten();
    const auto plaatje = [this](const char* naam, bool aan, int metAan, int zonder) {
        if (QAction* item = Actie(*this, naam)) item->setProperty("ImageIndex", aan ? metAan : zonder);
    };
    plaatje("MitPrivacyFilter", nsStirwenSettings::PreferencesPrivacy.Active, 94, 95);
    plaatje("MitPrivacyFilterMH", nsStirwenSettings::PreferencesOnlineServices.PrivacyFilter, 94, 95);
    // The setting is a negation, so picture 90 goes with NotAutoComplete being set and 89 with it
    // being clear.
    plaatje("mitAutoComplete", ProgramSettings.Main.NotAutoComplete, 90, 89);
}

// Opens the match of the shown person from the menu. Unlike the button's click it first checks
// that a server address is known, and it does not look at the match count or the failure mark.
void TFrmPersoon::MenuPersoonOnlineZoekresultaatClick()
{
    if (!m_boom || !m_boom->IsOpen() || !m_persoon) return;
    if (nsStirwen::QuarnServerUrl().isEmpty()) {
        ShowInformation(OnlineDelen::NietIngesteldMelding());
        return;
    }
    if (const auto& open = Diensten().Online.openMatch) open(*m_boom, m_persoon->Nummer());
}

void TFrmPersoon::BtnQuarnResultClick()
{
    if (const auto& vullen = Diensten().Online.resultatenVullen) vullen(*this);
}

// ---- the online result of the shown person

OnlineResultaatKnop* TFrmPersoon::OnlineKnop()
{
    // Made at the first request and kept. While the panel is absent the result is null and nothing
    // is kept, so a later call tries again.
    if (m_onlineKnop) return m_onlineKnop;
    // It stands in the top panel of the person pages, beside the name fields.
    auto* paneel = qobject_cast<QWidget*>(Control(QStringLiteral("PnlBoven")));
    if (!paneel) return nullptr;
    // The panel owns the button; m_onlineKnop and m_controls only refer to it.
    m_onlineKnop = new OnlineResultaatKnop(paneel);
    m_controls.insert(m_onlineKnop->objectName(), m_onlineKnop);
    connect(m_onlineKnop, &OnlineResultaatKnop::Geklikt, this, [this] { ButOnlineResultClick(); });
    // The signal brings no position, so the hint is placed from where the pointer is now.
    connect(m_onlineKnop, &OnlineResultaatKnop::Binnen, this, [this] { ButOnlineResultMouseEnter(QCursor::pos()); });
    connect(m_onlineKnop, &OnlineResultaatKnop::Buiten, this, &TFrmPersoon::ButOnlineResultMouseLeave);
    return m_onlineKnop;
}

// Brings the online display in line with the shown person: test page, button, menu command, blink
// timer and result list. With reden 0 it only displays; another value may also resume a stopped
// matching and offer the person for a search at the end. Whoever calls this because a result came
// in must pass 0, or the display would ask for the next search.
void TFrmPersoon::FillOnlineResults(int reden)
{
    // A stop for a cause that may have passed (no connection, a refused
    // sign-in) is lifted by the first display after its wait.
    if (reden != 0 && nsStirwen::OnlineState == 2 && OnlineStoring::MagOpnieuw()) {
        OnlineStoring::Hervat();
        nsStirwen::OnlineState = 0;
    }
    // Read after the possible resumption, so the rest of the method works with the new state.
    const int status = nsStirwen::OnlineState;
    // A tree that is not open counts as none, which also makes the person null and leads to the
    // clearing below.
    Stamboom* boom = m_boom && m_boom->IsOpen() ? m_boom.get() : nullptr;
    PersonComplete* persoon = boom ? Getoond(*this) : nullptr;
    auto* timer = qobject_cast<QTimer*>(Control(QStringLiteral("TimerQuarn")));
    OnlineResultaatKnop* knop = OnlineKnop();
    // Everything that belongs to a person is hidden, stopped or emptied, so nothing of the
    // previous one remains.
    if (!persoon || !m_persoon) {
        m_onlineZichtbaar = false;
        if (knop) knop->hide();
        if (timer) timer->stop();
        if (m_onlineTab) m_onlineTab->ListResult->clear();
        return;
    }
    const std::uint32_t nummer = m_persoon->Nummer();
    const PERSOON_REC& record = persoon->Werk;
    const MyHeritageMatch& match = persoon->Match;
    const Zoekwachtrij* rij = OnlineZoeken::Van(*boom);

    // The developer page, only with the test switch.
    if (nsStirwen::TestSwitchGiven) {
        auto* pagina = qobject_cast<QWidget*>(Control(QStringLiteral("TabOnlineInformatie")));
        // indexOf gives -1 when the page is not in the tab widget, so the index is tested before
        // it is used.
        if (const int index = PageMain->indexOf(pagina); index >= 0) PageMain->setTabVisible(index, status != 3);
        if (QAction* drop = Actie(*this, "MitDropMatches")) {
            drop->setVisible(status != 3);
            // The same two conditions that MitDropMatchesClick checks again when it runs.
            drop->setEnabled(!nsStirwen::ReadOnlyMode && m_quarn->IsStopped());
        }
        if (m_onlineTab) {
            OnlineTabblad::Velden v;
            QString link;
            // The match holds a number in the text store for the first part of the link; 0 means
            // there is none, and the link is then the request id alone.
            if (match.linkText > 0)
                if (TxtFile<char16_t>* store = boom->Tekstbestand(stwf::MatchUrlPrefix))
                    link = QString(store->Tekst(std::uint32_t(match.linkText)));
            v.requestId = QString::fromLatin1(match.GetRequestId());
            v.link = link + v.requestId;
            v.aanroep = match.callDateTime.Text();
            v.volgende = match.nextDateTime.Text();
            v.matches = record.Persoon.AantalMatches;
            v.gezocht = record.Persoon.Vlag(PersoonVlag::OnlineGezocht);
            v.mislukt = record.Persoon.Vlag(PersoonVlag::OnlineFout);
            v.antwoordFout = record.Persoon.Vlag(PersoonVlag::OnlineAntwoordFout);
            v.storing = OnlineStoring::Tekst(OnlineStoring::Huidig());
            m_onlineTab->ZetVelden(v);
        }
        if (pagina) {
            // A queue with entries goes before the online state. With an empty queue and state 0
            // the online picture shows; in the other cases -1 stands for no picture.
            const int beeld = rij && !rij->IsLeeg() ? OnlineWeergave::kPlaatjeWachtrij
                              : status == 0          ? OnlineWeergave::kPlaatjeOnline
                                                     : -1;
            pagina->setProperty("ImageIndex", beeld);
            if (const int index = PageMain->indexOf(pagina); index >= 0)
                PageMain->setTabIcon(index, PersoonvensterPlaatje(beeld));
        }
    }

    // The button, the menu command and the blink timer.
    const bool wacht = rij && rij->Bevat(std::int32_t(nummer));
    // Blinking ends as soon as this person is no longer in the queue, also when others still wait.
    // Starting it has to wait until the button's new state is known.
    if (timer && !wacht) timer->stop();
    OnlineWeergave::KnopInvoer invoer;
    invoer.serverStatus = status;
    invoer.inWachtrij = wacht;
    // Both parts are needed: a match record with number 0, or one whose call date is 0, does not
    // count as a search that took place.
    invoer.heeftAanroep = match.personNumber != 0 && match.callDateTime.Date().Value() != 0;
    invoer.matchCount = record.Persoon.AantalMatches;
    // The cause of the stop is passed on only for a person whose own search was left undone; for
    // others the text stays empty.
    if (OnlineStoring::IsNietGezocht(std::int32_t(nummer)))
        invoer.storing = OnlineStoring::Tekst(OnlineStoring::Huidig());
    const OnlineWeergave::KnopStand stand = OnlineWeergave::Knop(invoer);
    m_onlineZichtbaar = stand.zichtbaar;
    // The menu command follows the button, so both ways to the result appear and disappear
    // together.
    if (QAction* menu = Actie(*this, "MenuPersoonOnlineZoekresultaat")) menu->setVisible(stand.zichtbaar);
    if (knop) {
        knop->ZetStand(stand);
        // A hidden button is not measured or moved; that is done when it is shown.
        if (stand.zichtbaar) {
            // As wide as its caption in the window's own font, ending where the
            // name-prefix field ends.
            const int breedte = OnlineResultaatKnop::Breedte(stand.tekst, font());
            // The right edges are lined up: with a field at x 200 that is 100 wide and a button of
            // 70, the button starts at 200 + 100 - 70 = 230. Without the field only the width
            // changes.
            if (auto* voorvoegsel = qobject_cast<QWidget*>(Control(QStringLiteral("_NAMEPREF"))))
                knop->setGeometry(voorvoegsel->x() + voorvoegsel->width() - breedte, voorvoegsel->y(), breedte,
                                  voorvoegsel->height());
            else
                knop->resize(breedte, knop->height());
            // The button lies over the field, so it has to be on top to be seen and clicked.
            knop->raise();
        }
    }
    // A running timer is left alone, because start would begin its interval again at each refresh.
    if (timer && stand.knipperen && !timer->isActive()) timer->start();

    // The summary of the stored result; also while matching is paused or off,
    // so that the page never shows the result of the person shown before.
    if (m_onlineTab) OnlineWeergave::VulResultaten(*m_onlineTab->ListResult, match, persoon->ValueAdds1, persoon->ValueAdds2);

    // The offer comes after the button is set up: a person never searched
    // keeps it hidden until the queue starts its request.
    if (status == 2 || status == 3 || reden == 0) return;
    // A person whose search was dropped when matching stopped is asked for
    // again, forced: its match record says it was just asked for.
    const bool herhaal = OnlineStoring::NeemHerhaling(std::int32_t(nummer));
    // A repeat replaces the caller's reden by 6 and sets the force flag; otherwise reden is passed
    // on without force. If the service is not filled in, the person is not offered.
    if (const auto markeer = HuidigeStamboomDiensten().MarkeerVoorZoeken)
        markeer(*boom, nummer, herhaal ? 6 : reden, herhaal);
}

// Takes over a newly stored result for one person without reloading the shown person, so edits
// that are not saved yet stay. The number may be the shown person, a relative or someone who is
// not in view.
void TFrmPersoon::RefreshOnlineFor(std::uint32_t nummer)
{
    if (!m_boom || !m_boom->IsOpen() || !m_persoon || nummer == 0) return;
    PersonComplete* persoon = Getoond(*this);
    // The stored marks, count and score of the one person (never a copy the
    // privacy filter reduced).
    PERSOON_REC opgeslagen;
    {
        // The filter is off for the life of this object, which ends with the block; the redrawing
        // below runs under the user's own setting again.
        const nsStirwen::PrivacyScope filterUit(false);
        opgeslagen = m_boom->GeefPersoon(nummer);
    }
    // A record with another number means the person was not found. The copies in memory then keep
    // their marks instead of getting those of an empty record.
    const bool gevonden = opgeslagen.Persoon.Nummer == nummer;
    const std::uint32_t huidig = m_persoon->Nummer();
    if (nummer == huidig && persoon) {
        persoon->LoadMyHeritage();
        if (gevonden) {
            // Both copies: a later save of the person keeps the new result.
            NeemOnlineOver(persoon->Werk, opgeslagen);
            NeemOnlineOver(persoon->Gesynchroniseerd, opgeslagen);
        }
        // Reden 0, because a result that just arrived must not lead to a new request for the same
        // person.
        FillOnlineResults(0);
    }
    // Tells whether the person is visible somewhere in the shown family, which decides on
    // refilling the grids.
    bool getoond = nummer == huidig;
    if (persoon) {
        // All four lists are searched to the end, since the same person can stand in more than one
        // of them.
        for (PERSOON_RELATIE* lijst : {&persoon->Ouders, &persoon->Partners, &persoon->Kinderen, &persoon->BroersZussen})
            for (PEREL& verwant : *lijst) {
                // The shown person is skipped here: its own records were updated above.
                if (verwant.Persoon.Persoon.Nummer != nummer || nummer == huidig) continue;
                getoond = true;
                if (gevonden) NeemOnlineOver(verwant.Persoon, opgeslagen);
            }
    }
    // For a person who is not in view the grids hold nothing that changed. The two refreshes after
    // this run in both cases, because other lists and windows may show the person.
    if (getoond && m_paginas) m_paginas->VulFamilieGrids();
    VerversScherm();
    VensterlijstVerversen();
}

// One button with two uses. After a failed search a click asks for a new one; otherwise it opens
// the match, provided that there is at least one. The failure mark is tested first, so a person
// with older matches and a failed last search gets the new search.
void TFrmPersoon::ButOnlineResultClick()
{
    if (!m_boom || !m_boom->IsOpen() || !m_persoon) return;
    PersonComplete* persoon = Getoond(*this);
    if (!persoon) return;
    const std::uint32_t nummer = m_persoon->Nummer();
    if (persoon->Werk.Persoon.Vlag(PersoonVlag::OnlineFout)) {
        // The last search failed: the person and its close family again, forced.
        if (const auto markeer = HuidigeStamboomDiensten().MarkeerVoorZoeken) markeer(*m_boom, nummer, 6, true);
        return;
    }
    if (persoon->Werk.Persoon.AantalMatches <= 0) return;
    if (const auto& open = Diensten().Online.openMatch) open(*m_boom, nummer);
}

void TFrmPersoon::ButOnlineResultMouseEnter(QPoint plek)
{
    // No hint appears while another window is active, even if the pointer passes over this one.
    if (QApplication::activeWindow() != this || !m_boom || !m_boom->IsOpen() || !m_persoon || !m_zweef) return;
    const PersonComplete* persoon = Getoond(*this);
    if (!persoon || persoon->Werk.Persoon.AantalMatches <= 0) return;
    const QString tekst = m_boom->OnlineResultaatHint(m_persoon->Nummer(), true);
    // Shifted from the pointer by 10 pixels both ways: at (300, 200) the hint stands at (310,
    // 210). An empty text shows no hint.
    if (!tekst.isEmpty()) m_zweef->ToonHint(plek + QPoint(10, 10), tekst);
}

void TFrmPersoon::ButOnlineResultMouseLeave()
{
    if (m_zweef) m_zweef->Verberg();
}

void TFrmPersoon::ButQuarnMatchClick(bool shift)
{
    if (!m_boom || !m_boom->IsOpen() || !m_persoon) return;
    // With Shift the admission judges whether the person is due; otherwise forced.
    OnlineZoeken::ZoekOpdrachtToevoegen(*m_boom, m_persoon->Nummer(), shift ? 1 : 6, 4, false);
}

// The caption itself holds the blink phase: empty becomes a question mark and other text becomes
// empty. The member is used directly, so a tick never creates the button.
void TFrmPersoon::TimerQuarnTimer()
{
    if (!m_onlineKnop) return;
    m_onlineKnop->setText(m_onlineKnop->text().isEmpty() ? QStringLiteral("?") : QString());
}

void TFrmPersoon::VensterlijstVerversen()
{
    // The window list may not have been made; then there is nothing to refresh.
    if (TFrmVensters* lijst = TFrmVensters::Instance()) lijst->RefreshPersonWindows();
}

// Opens one of the two version managers after its wait dialog. Both the wait and the show function
// are required; the test for the other manager and its closing are optional.
void TFrmPersoon::Versiebeheer(int modus)
{
    const OnlineDelen::Versiebeheer& beheer = Diensten().Versiebeheer;
    if (!beheer.wachten || !beheer.tonen) {
        StwLog::Log(QStringLiteral("Versiebeheer is niet beschikbaar"));
        return;
    }
    // Modes 1 and 2 exclude each other: asking for 1 closes 2 and the other way round. This comes
    // before the wait, so the two are not open together.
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
    // The tree pointer is null when no tree is loaded, so the monitor function has to accept that.
    if (const auto& tonen = Diensten().Online.monitorTonen) tonen(m_boom.get());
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
    // Without a browser the desktop takes nothing: the address is given instead.
    if (!ShellOpen(QString::fromLatin1(kDonatieAdres)))
        ShowInformation(
            Vertaal(QStringLiteral("Er is geen webbrowser gevonden om de pagina te openen. U kunt "
                                   "doneren via")) +
            QLatin1Char(' ') + QString::fromLatin1(kDonatieAdres));
}

// Works out from the stored value and today's date whether the donation item is highlighted at
// this start. The new value goes back into the settings in memory; nothing is saved to disk here.
void TFrmPersoon::DonatieStart()
{
    const std::uint32_t vandaag = objDate::Today();
    const Donatie::Start start = Donatie::BijStart(ProgramSettings.System.Dk, vandaag);
    ProgramSettings.System.Dk = static_cast<std::int32_t>(start.dk);
    nsStirwen::DonationHighlighted = start.markeren;
    if (QAction* item = Actie(*this, "MenuDoneer")) {
        // QAction::font returns a copy, so the change takes effect only through setFont.
        QFont letter = item->font();
        letter.setBold(start.markeren);
        item->setFont(letter);
    }
    if (start.markeren)
        if (auto* timer = qobject_cast<QTimer*>(Control(QStringLiteral("TimerDoneerknop")))) timer->start();
}

// Ends the highlight that DonatieStart began, in both the shared flag and the font.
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

// Handles a click on a link in a grid. GridAnkers::Beslis judges the link text, and this method
// only carries out the outcome: open a match, open an address or file, or refuse.
void TFrmPersoon::GridAnchorClick(const QString& anker, bool& standaard)
{
    // Set before the early returns, so the grid's own handling of the link is off in each case,
    // also for a refused one.
    standaard = false;
    GridAnkers::Mappen mappen;
    // Without a tree the folders stay empty, and the link is judged without them.
    if (m_boom) {
        const auto& instellingen = nsStamboomSettings::Settings();
        mappen.materiaal = instellingen.Path;
        for (int i = 0; i < 4; ++i)
            mappen.alias[i] = instellingen.Alias[i];
    }
    const GridAnkers::Besluit besluit = GridAnkers::Beslis(anker, mappen);
    switch (besluit.soort) {
    // A person link needs the open tree, whereas addresses and files are also opened without one.
    case GridAnkers::Soort::Persoon:
        if (!m_boom || !m_boom->IsOpen()) return;
        if (const auto& open = Diensten().Online.openMatch) open(*m_boom, besluit.persoon);
        return;
    case GridAnkers::Soort::Adres:
    case GridAnkers::Soort::Bestand:
        ShellOpen(besluit.doel);
        return;
    case GridAnkers::Soort::Geweigerd:
        // A refusal goes to the log with its reason and the link text; the user gets no message
        // box.
        StwLog::Log(Vertaal(QStringLiteral("Koppeling niet geopend")) + QStringLiteral(" (") + besluit.reden +
                    QStringLiteral("): ") + anker);
        return;
    }
}

// Shows the match hint for a link that names a person. Number 0 means the link names nobody, and
// the normal cell hints then keep working.
void TFrmPersoon::GridAnchorEnter(const QString& anker, QPoint plek)
{
    if (QApplication::activeWindow() != this || !m_boom || !m_boom->IsOpen()) return;
    const std::uint32_t nummer = GridAnkers::PersoonNummer(anker);
    if (nummer == 0) return;
    const auto& hint = Diensten().Online.resultaatHint;
    if (!hint) return;
    const QString tekst = hint(*m_boom, nummer);
    if (tekst.isEmpty()) return;
    // Turned off only once there is a text to show, so that the cell's own hint does not appear
    // beside this one. GridAnchorExit turns it on again.
    m_gridHints = false;
    if (m_zweef) m_zweef->ToonHint(plek + QPoint(15, 15), tekst);
}

void TFrmPersoon::GridAnchorExit()
{
    if (m_zweef) m_zweef->Verberg();
    // Taken from the setting and not simply set to true, so hints that the user has switched off
    // stay off.
    m_gridHints = nsStirwenSettings::PreferencesScreenMain.ShowHint;
}

void TFrmPersoon::GridHint(QString& hint) const
{
    // An emptied text leaves the grid without a hint to show.
    if (!m_gridHints) hint.clear();
}

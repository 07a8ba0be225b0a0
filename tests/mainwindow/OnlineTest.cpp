/*
 * Tests how online matching is switched on, paused and used from the main window. The choice
 * itself, OnlineDelen::Kies, is run over a table of inputs without a window. The other tests call
 * QuarnServer() or a menu or grid handler and look at the state, the endpoint, the column of the
 * persons' list and the tree's own flag. What a command would do outside the window goes through
 * functions in m_hoofdvensterDiensten, which a test replaces with recorders before it gives the
 * command. State, addresses and preferences are global, so what one test leaves behind can reach
 * the next.
 */
#include "mainwindow/OnlineDelen.h"
#include "mainwindow/TFrmPersoon.h"

#include "MainWindowFixture.h"
#include "base/DeveloperLog.h"
#include "base/nsStirwen.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "support/KeyPress.h"
#include "support/ShellOpenRecorder.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/nsStamboomSettings.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Addresses under the reserved .example domain, so a request sent by mistake finds no real server.
const QString kPubliek = QStringLiteral("https://broker.example/Quarnserver.ashx");
const QString kMatching = QStringLiteral("https://matching.example");

// Each case gives the expected state and endpoint; the column width and the two remaining fields
// follow from those and are worked out in the loop.
TEST(OnlineKeuze, StateEndpointAndColumnFollowThePreferencesAndTheConfiguration)
{
    // The local endpoint, expected only for a test binary with the public service off.
    const QString lokaal = nsStirwen::QuarnTestUrl();
    struct Geval
    {
        const char* wat;
        OnlineDelen::Invoer in;
        int status;
        QString adres;
    };
    // The flags in the order of the table: online services, matching, test switch, paused, public
    // service, test binary. So true, true, true, true, true, false is a paused run with the switch
    // in a release binary, which gives state 2.
    const auto invoer = [](bool online, bool mh, bool schakelaar, bool pauze, bool publiek, bool testBinary,
                           QString adres, QString partner) {
        OnlineDelen::Invoer in;
        in.useOnlineServices = online;
        in.useMyHeritage = mh;
        in.testSchakelaar = schakelaar;
        in.gepauzeerd = pauze;
        in.callPublic = publiek;
        in.testBinary = testBinary;
        in.publiekAdres = std::move(adres);
        in.partnerId = std::move(partner);
        in.matchingAdres = kMatching;
        return in;
    };
    // Takes the input by value, so the change of the matching address stays within the one case.
    const auto metMatching = [](OnlineDelen::Invoer in, QString matching) {
        in.matchingAdres = std::move(matching);
        return in;
    };
    // Everything on and a partner id given, so that only the broker's address decides the outcome.
    const auto metAdres = [&](QString adres) { return invoer(true, true, false, false, true, false, adres, QStringLiteral("p")); };
    const QString p = QStringLiteral("partner-1");
    // The cases fix an order of precedence. Without a usable configuration the state is 3, even
    // when paused with the switch. Next a pause with the switch gives 2, even with the services
    // turned off. Then the preferences choose between 0 and 3. A pause without the switch has no
    // effect and gives 0.
    const Geval gevallen[] = {
        {"both on", invoer(true, true, false, false, true, false, kPubliek, p), 0, kPubliek},
        // Off by the preferences, the endpoint stays chosen for the next run of the queue.
        {"online services off", invoer(false, true, false, false, true, false, kPubliek, p), 3, kPubliek},
        {"matching off", invoer(true, false, false, false, true, false, kPubliek, p), 3, kPubliek},
        {"paused with the switch", invoer(true, true, true, true, true, false, kPubliek, p), 2, kPubliek},
        {"paused with the switch, services off", invoer(false, false, true, true, true, false, kPubliek, p), 2,
         kPubliek},
        {"paused without the switch", invoer(true, true, false, true, true, false, kPubliek, p), 0, kPubliek},
        {"release binary, public service off", invoer(true, true, false, false, false, false, kPubliek, p), 0,
         kPubliek},
        {"release binary with the switch, public service off", invoer(true, true, true, false, false, false, kPubliek, p),
         0, kPubliek},
        {"test binary, public service off", invoer(true, true, false, false, false, true, kPubliek, p), 0, lokaal},
        {"test binary, public service off, nothing configured", invoer(true, true, false, false, false, true, {}, {}),
         0, lokaal},
        {"no endpoint", invoer(true, true, false, false, true, false, {}, p), 3, QString()},
        {"no partner id", invoer(true, true, false, false, true, false, kPubliek, QStringLiteral("  ")), 3, QString()},
        {"not configured, paused with the switch", invoer(true, true, true, true, true, false, {}, {}), 3, QString()},
        // The broker's address carries the requests: https, or http on this computer, never user info.
        {"broker over http", metAdres(QStringLiteral("http://broker.example/Quarnserver.ashx")), 3, QString()},
        {"broker with user info", metAdres(QStringLiteral("https://user@broker.example/Quarnserver.ashx")), 3,
         QString()},
        {"broker of another scheme", metAdres(QStringLiteral("ftp://broker.example/Quarnserver.ashx")), 3, QString()},
        {"broker over http on this computer", metAdres(QStringLiteral("http://127.0.0.1:49874/Quarnserver.ashx")), 0,
         QStringLiteral("http://127.0.0.1:49874/Quarnserver.ashx")},
        // The direct way also reads the match lists from the matching service itself.
        {"direct way without MatchingUrl", metMatching(invoer(true, true, false, false, true, false, kPubliek, p), {}),
         3, QString()},
        {"direct way, MatchingUrl over http",
         metMatching(invoer(true, true, false, false, true, false, kPubliek, p), QStringLiteral("http://matching.example")),
         3, QString()},
        {"direct way, MatchingUrl with user info",
         metMatching(invoer(true, true, false, false, true, false, kPubliek, p),
                     QStringLiteral("https://a:b@matching.example")),
         3, QString()},
        {"broker way needs no MatchingUrl", metMatching(invoer(true, true, false, false, false, false, kPubliek, p), {}),
         0, kPubliek},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.wat);
        const OnlineDelen::Keuze k = OnlineDelen::Kies(g.in);
        EXPECT_EQ(k.status, g.status);
        EXPECT_EQ(k.adres, g.adres);
        // The column is hidden only in state 3; a paused run keeps it, since stored results can
        // still be shown.
        EXPECT_EQ(k.kolomBreedte, g.status == 3 ? 0 : 50);
        // State 3 comes in two kinds. Turned off by the preferences, the service is still
        // configured and keeps its address; not configured, the address is empty.
        EXPECT_EQ(k.ingesteld, !g.adres.isEmpty());
        // A reason is given exactly when the service is not configured, so turning it off in the
        // preferences gives none.
        EXPECT_EQ(k.reden.isEmpty(), k.ingesteld);
        // Holds for every case: a binary that is not a test binary never gets the local endpoint,
        // with or without the switch.
        EXPECT_FALSE(!g.in.testBinary && k.adres == lokaal);
    }
}

// A shown person with nothing but a number. It lets a command find the current person without
// loading any data from the tree.
class EenPersoon : public GetoondePersoon
{
public:
    explicit EenPersoon(std::uint32_t nummer) : m_nummer(nummer) {}
    std::uint32_t Nummer() const override { return m_nummer; }
    void Laad(bool) override {}
    void VulToestand(Scherm::PersoonToestand&) const override {}

private:
    std::uint32_t m_nummer;
};

// A summary popup that records what it is asked to show.
class ProefZweef : public ZweefVensters
{
public:
    explicit ProefZweef(QStringList* log) : m_log(log) {}
    bool SamenvattingAlsVenster() const override { return false; }
    void ToonSamenvatting(QPoint, std::uint32_t) override {}
    void NieuweSamenvatting(QPoint, std::uint32_t) override {}
    void ToonHint(QPoint plek, const QString& tekst) override
    {
        // One line per hint, with the place and the text, so a test compares both at once: "hint
        // 115,215 3 matches".
        m_log->append(QStringLiteral("hint %1,%2 %3").arg(plek.x()).arg(plek.y()).arg(tekst));
    }
    void Verberg() override { m_log->append(QStringLiteral("weg")); }

private:
    QStringList* m_log;
};

// Starts each test with a configured service but without a window. Tests that need a tree call
// OpenBoom; the others let Venster() or Actie() make the window.
class OnlineTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_vorigPubliek = nsStirwen::QuarnPublicUrl();
        m_vorigAdres = nsStirwen::QuarnServerUrl();
        nsStirwen::ZetQuarnPublicUrl(kPubliek);
        Nsprogrammasettings::ProgramSettings.OnlineService.PartnerId = QStringLiteral("partner-1");
        m_vorigMatching = Nsprogrammasettings::ProgramSettings.OnlineService.MatchingUrl;
        Nsprogrammasettings::ProgramSettings.OnlineService.MatchingUrl = kMatching;
        // The settings of the open tree are global as well, and a test here sets its material
        // folder; hence the reset both before and after.
        nsStamboomSettings::Reset();
    }

    void TearDown() override
    {
        // The window goes first, while the addresses it worked with are still set.
        m_venster.reset();
        nsStamboomSettings::Reset();
        nsStirwen::ZetQuarnPublicUrl(m_vorigPubliek);
        nsStirwen::ZetQuarnServerUrl(m_vorigAdres);
        Nsprogrammasettings::ProgramSettings.OnlineService.MatchingUrl = m_vorigMatching;
        MainWindowFixture::TearDown();
    }

    // Makes the window at the first call. A service used while the window is being built, such as
    // MaakZweef, must therefore be set before any call of this, OpenBoom or Actie. The Online
    // entries can still be replaced later, because the window works from the same services object.
    TFrmPersoon& Venster()
    {
        if (!m_venster) m_venster = std::make_unique<TFrmPersoon>(m_hoofdvensterDiensten);
        return *m_venster;
    }

    // A tree of three persons. The window takes ownership; the reference stays good as long as the
    // tree is open in it.
    Stamboom& OpenBoom()
    {
        auto boom = MaakGevuldeBoom(m_dir.FilePath(QStringLiteral("Proef.stwf")), 3);
        EXPECT_NE(boom, nullptr);
        Stamboom& ref = *boom;
        Venster().ZetStamboom(std::move(boom));
        return ref;
    }

    // Makes the window when needed. Gives null when the control of that name is not an action.
    QAction* Actie(const char* naam) { return qobject_cast<QAction*>(Venster().Control(QString::fromLatin1(naam))); }

    std::unique_ptr<TFrmPersoon> m_venster;
    QString m_vorigPubliek, m_vorigAdres, m_vorigMatching;
};

TEST_F(OnlineTest, QuarnServerSetsStateEndpointColumnAndTheTreesFlag)
{
    Stamboom& boom = OpenBoom();
    auto& online = nsStirwenSettings::PreferencesOnlineServices;
    auto& kolommen = Nsprogrammasettings::ProgramSettings.PersonsList.Columns;
    // Counts the calls of stoppen, but only those for the open tree: the comparison adds 1 or 0.
    int gestopt = 0;
    OnlineDelen::Online delen;
    delen.stoppen = [&](Stamboom& b) { gestopt += &b == &boom; };
    m_hoofdvensterDiensten->Online = delen;

    online.UseOnlineServices = true;
    online.UseMyHeritage = true;
    Venster().QuarnServer();
    EXPECT_EQ(nsStirwen::OnlineState.load(), 0);
    EXPECT_EQ(nsStirwen::QuarnServerUrl(), kPubliek);
    // Column 18 is the one with the online results. It has two stored widths, and both must change
    // together.
    EXPECT_EQ(kolommen.ColumnWidth[18], 50);
    EXPECT_EQ(kolommen.ColumnVWidth[18], 50);
    EXPECT_TRUE(boom.OnlineZoekenAan());
    EXPECT_EQ(gestopt, 0);

    online.UseMyHeritage = false;
    Venster().QuarnServer();
    EXPECT_EQ(nsStirwen::OnlineState.load(), 3);
    EXPECT_EQ(kolommen.ColumnWidth[18], 0);
    EXPECT_EQ(kolommen.ColumnVWidth[18], 0);
    EXPECT_FALSE(boom.OnlineZoekenAan());
    // Stopping belongs to turning matching off: the first QuarnServer(), which turned it on, left
    // the count at 0.
    EXPECT_EQ(gestopt, 1);
}

TEST_F(OnlineTest, AReleaseBinaryWithThePublicServiceOffNeverPostsToTheLocalEndpoint)
{
    OpenBoom();
    nsStirwenSettings::PreferencesOnlineServices.UseOnlineServices = true;
    nsStirwenSettings::PreferencesOnlineServices.UseMyHeritage = true;
    // With the public service off a test binary goes to the local endpoint, so this is the setting
    // under which a release binary must still keep the public one.
    nsStirwenSettings::PreferencesOnlineServicesMyHeritage.CallMyHeritageFromStirwen = false;
    for (const bool schakelaar : {false, true}) {
        SetBuild(schakelaar, false, schakelaar); // the switch makes the run a test build, not the binary
        Venster().QuarnServer();
        EXPECT_EQ(nsStirwen::QuarnServerUrl(), kPubliek) << schakelaar;
    }
    // A test build without the switch is the test binary itself, and only here is the local
    // endpoint chosen.
    SetBuild(true, false, false);
    Venster().QuarnServer();
    EXPECT_EQ(nsStirwen::QuarnServerUrl(), nsStirwen::QuarnTestUrl());
}

TEST_F(OnlineTest, WithoutConfigurationMatchingIsOffAndTheCommandsSaySo)
{
    Stamboom& boom = OpenBoom();
    const std::uint32_t getoond = boom.Personenlijst().SortedAt(0);
    // The command under test needs only the number of the shown person, so nothing is loaded from
    // the tree.
    m_hoofdvensterDiensten->MaakPersoon = [](Stamboom&, std::uint32_t nr) { return std::make_unique<EenPersoon>(nr); };
    Venster().ZetPersoon(getoond);
    // Clears what SetUp configured. The preferences below are both on, so the state of 3 comes
    // from the empty address alone.
    nsStirwen::ZetQuarnPublicUrl(QString());
    nsStirwenSettings::PreferencesOnlineServices.UseOnlineServices = true;
    nsStirwenSettings::PreferencesOnlineServices.UseMyHeritage = true;
    std::vector<std::uint32_t> geopend;
    OnlineDelen::Online delen;
    delen.openMatch = [&](Stamboom&, std::uint32_t persoon) {
        geopend.push_back(persoon);
        return true;
    };
    m_hoofdvensterDiensten->Online = delen;
    Venster().QuarnServer();
    EXPECT_EQ(nsStirwen::OnlineState.load(), 3);
    EXPECT_TRUE(nsStirwen::QuarnServerUrl().isEmpty());

    Venster().MenuPersoonOnlineZoekresultaatClick();
    // Set by hand to a value that the pause command would turn into 0 if it went ahead. That it is
    // still 2 shows that the command stopped at the message.
    nsStirwen::OnlineState = 2;
    Venster().MitPauzeerMatchesClick();
    EXPECT_EQ(nsStirwen::OnlineState.load(), 2);
    // One message for each of the two commands, both with the same text.
    EXPECT_EQ(m_meldingen, QStringList(2, OnlineDelen::NietIngesteldMelding()));
    EXPECT_TRUE(geopend.empty());

    // Configured, the same commands reach the service.
    nsStirwen::ZetQuarnPublicUrl(kPubliek);
    Venster().QuarnServer();
    Venster().MenuPersoonOnlineZoekresultaatClick();
    EXPECT_EQ(geopend, std::vector<std::uint32_t>{getoond});
    // Still the two messages from before: the configured command gave no new one.
    EXPECT_EQ(m_meldingen.size(), 2);
}

TEST_F(OnlineTest, PauseTogglesStateTagAndCaption)
{
    // The pause command refuses to work without an endpoint, and QuarnServer() has not run here
    // yet, so the address is set directly.
    nsStirwen::ZetQuarnServerUrl(kPubliek);
    QAction* item = Actie("MitPauzeerMatches");
    ASSERT_NE(item, nullptr);
    // Tag 1 goes with the caption that offers a pause and 0 with the one that offers a start. The
    // tag must change together with the state.
    EXPECT_EQ(Tag(item), 1);
    nsStirwen::OnlineState = 0;
    Venster().MitPauzeerMatchesClick();
    EXPECT_EQ(nsStirwen::OnlineState.load(), 2);
    EXPECT_EQ(Tag(item), 0);
    EXPECT_EQ(item->text(), QStringLiteral("Start matches"));
    // The test switch keeps a paused run paused when the preferences are applied.
    SetBuild(true, false, true);
    // With a pause and the switch the preferences do not decide, so even fresh ones must leave
    // state 2 and the column of 50 in place.
    nsStirwenSettings::PreferencesOnlineServices = {};
    Venster().QuarnServer();
    EXPECT_EQ(nsStirwen::OnlineState.load(), 2);
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.PersonsList.Columns.ColumnWidth[18], 50);
    Venster().MitPauzeerMatchesClick();
    EXPECT_EQ(nsStirwen::OnlineState.load(), 0);
    EXPECT_EQ(Tag(item), 1);
    EXPECT_EQ(item->text(), QStringLiteral("Pauzeer matches"));
}

// A number opens the matches of that person, a web address and a file in the material folder go to
// the shell, and the rest opens nothing.
TEST_F(OnlineTest, AnchorClickOpensMatchPagesAndSafeLinksOnlyAndNeverLeavesItToTheGrid)
{
    Stamboom& boom = OpenBoom();
    const QString materiaal = m_dir.MakeDir(QStringLiteral("materiaal"));
    m_dir.Write(QStringLiteral("materiaal/foto.jpg"), "jpg");
    // Lies next to the material folder and really exists, so the path with ".." is refused for
    // leaving the folder and not because there is no such file.
    m_dir.Write(QStringLiteral("buiten.txt"), "x");
    nsStamboomSettings::Settings().Path = materiaal;
    std::vector<std::uint32_t> matches;
    OnlineDelen::Online delen;
    delen.openMatch = [&](Stamboom& b, std::uint32_t persoon) {
        EXPECT_EQ(&b, &boom);
        matches.push_back(persoon);
        return true;
    };
    m_hoofdvensterDiensten->Online = delen;
    ShellOpenRecorder shell;
    // Of these only the first three open something. The script address, the path out of the folder
    // and person number 0 must leave both lists as they were.
    for (const char* anker : {"17", "https://example.org/p", "$materiaal/foto.jpg", "javascript:alert(1)",
                              "$MATERIAAL/../buiten.txt", "0"}) {
        // Starts as true for each anchor, and the handler has to turn it off even when it refuses
        // the link. Otherwise the grid would go on and handle the click itself.
        bool standaard = true;
        Venster().GridAnchorClick(QString::fromLatin1(anker), standaard);
        EXPECT_FALSE(standaard) << anker;
    }
    EXPECT_EQ(matches, std::vector<std::uint32_t>{17});
    // The expected path is made canonical too, since the test's folder may itself be reached
    // through a symbolic link.
    EXPECT_EQ(shell.Calls(), (QStringList{QStringLiteral("https://example.org/p"),
                                          QFileInfo(materiaal + QStringLiteral("/foto.jpg")).canonicalFilePath()}));
}

TEST_F(OnlineTest, InstalledEntriesServeTheTreesMatchRecords)
{
    Stamboom& boom = OpenBoom();
    const std::uint32_t met = boom.Personenlijst().SortedAt(0), zonder = boom.Personenlijst().SortedAt(1);
    // Copies, not references: the wipe further on works on the live settings, and these put them
    // back at the end.
    const auto dienst = Nsprogrammasettings::ProgramSettings.OnlineService;
    const auto instellingen = nsStirwenSettings::PreferencesOnlineServices;
    const std::int32_t staat = nsStirwen::OnlineState;
    Nsprogrammasettings::ProgramSettings.OnlineService.Address = QStringLiteral("https://www.example.org");
    MyHeritageMatch m(std::int32_t(met), 1);
    // The record keeps the number of the address prefix in the tree's text file; MatchUrl builds
    // the page's address from the record.
    m.ZetLinkText(std::int32_t(boom.Tekstbestand(stwf::MatchUrlPrefix)
                                   ->SetText(QStringLiteral("https://www.example.org/m?id="), true)));
    ASSERT_TRUE(m.ZetRequestId("abc"));
    ASSERT_TRUE(boom.MatchToevoegen(m, true));

    OnlineDelen::Online delen;
    // Fills in the real functions, where the other tests use their own. They are called directly
    // here, without a window command.
    OnlineDelen::InstalleerMatchOpslag(delen);
    ASSERT_TRUE(delen.openMatch && delen.resultaatHint && delen.matchesWissen);
    {
        // The recorder lives only in this block, which covers just the two attempts to open a
        // page.
        ShellOpenRecorder shell;
        EXPECT_TRUE(delen.openMatch(boom, met));
        // A person without a record gives false and opens nothing, so the shell saw only the call
        // for met.
        EXPECT_FALSE(delen.openMatch(boom, zonder));
        EXPECT_EQ(shell.Calls(), QStringList{boom.MatchUrl(m)});
        // An opened page is remembered on a stack by person number, and the refused attempt added
        // nothing to it.
        ASSERT_EQ(boom.MatchPaginas.size(), 1u);
        EXPECT_EQ(boom.MatchPaginas.top(), met);
    }
    EXPECT_EQ(delen.resultaatHint(boom, met), boom.OnlineResultaatHint(met, false));
    // The wipe saves the settings: into a folder of the test.
    nsStirwen::ZetProgramFolder(m_dir.MakeDir(QStringLiteral("programma")));
    delen.matchesWissen(boom);
    nsStirwen::ZetProgramFolder(QString());
    // Looking up a person without a record gives an empty one with person number 0, not an error.
    EXPECT_EQ(boom.MatchVanPersoon(std::int32_t(met), 1).personNumber, 0);
    EXPECT_EQ(boom.Matches.Count(), 0u);

    Nsprogrammasettings::ProgramSettings.OnlineService = dienst;
    nsStirwenSettings::PreferencesOnlineServices = instellingen;
    nsStirwen::OnlineState = staat;
}

TEST_F(OnlineTest, AnchorHoverShowsTheOnlineSummaryOnlyForPersonsWithMatches)
{
    QStringList log;
    // Must be set before OpenBoom, which makes the window.
    m_hoofdvensterDiensten->MaakZweef = [&](TFrmPersoon&) { return std::make_unique<ProefZweef>(&log); };
    OpenBoom();
    OnlineDelen::Online delen;
    // Only person 5 has matches; for the others the empty text means that there is nothing to
    // show.
    delen.resultaatHint = [](Stamboom&, std::uint32_t persoon) {
        return persoon == 5 ? QStringLiteral("3 matches") : QString();
    };
    m_hoofdvensterDiensten->Online = delen;
    nsStirwenSettings::PreferencesScreenMain.ShowHint = true;
    TFrmPersoon& w = Venster();
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    // The hover is tested in an active window. If the platform did not activate it, the test stops
    // here and does not fail on the hints.
    ASSERT_EQ(QApplication::activeWindow(), &w);

    // Neither a person without matches nor an anchor that is not a number may show something or
    // block the grid's own hints.
    w.GridAnchorEnter(QStringLiteral("4"), QPoint(100, 200)); // no matches
    w.GridAnchorEnter(QStringLiteral("foto.jpg"), QPoint(100, 200));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(w.GridHintsToegestaan());

    w.GridAnchorEnter(QStringLiteral("5"), QPoint(100, 200));
    // The summary stands 15 pixels to the right of and below the given point: 100 + 15 and 200 +
    // 15.
    EXPECT_EQ(log, QStringList{QStringLiteral("hint 115,215 3 matches")});
    EXPECT_FALSE(w.GridHintsToegestaan());
    QString hint = QStringLiteral("gewone hint");
    // While the summary is shown the grid's own hint is emptied, so that the two never stand over
    // each other.
    w.GridHint(hint);
    EXPECT_TRUE(hint.isEmpty());

    // Leaving the anchor hides the summary and gives the grid its hints back; the same text now
    // passes unchanged.
    w.GridAnchorExit();
    EXPECT_EQ(log.back(), QStringLiteral("weg"));
    EXPECT_TRUE(w.GridHintsToegestaan());
    hint = QStringLiteral("gewone hint");
    w.GridHint(hint);
    EXPECT_EQ(hint, QStringLiteral("gewone hint"));
}

TEST_F(OnlineTest, VersionManagementClosesTheOtherModeFirst)
{
    QStringList log;
    // Indexed by mode, 1 or 2. Place 0 is never set.
    bool open[3] = {false, false, false};
    OnlineDelen::Versiebeheer beheer;
    beheer.wachten = [&](TFrmPersoon&, int modus) {
        log << QStringLiteral("wacht %1").arg(modus);
        // True for mode 1 only, since open[0] stays false. So waiting fails for mode 2, and the
        // test can see that its window is shown all the same.
        return modus == 1 || open[0];
    };
    beheer.tonen = [&](TFrmPersoon&, int modus) {
        log << QStringLiteral("toon %1").arg(modus);
        open[modus] = true;
    };
    beheer.sluiten = [&](int modus) {
        log << QStringLiteral("sluit %1").arg(modus);
        open[modus] = false;
    };
    beheer.bestaat = [&](int modus) { return open[modus]; };
    m_hoofdvensterDiensten->Versiebeheer = beheer;
    // Mode 2 is open at the start, so the command for mode 1 has something to close. The second
    // command then meets mode 1 open and does the reverse.
    open[2] = true;
    Venster().MitPluginBeheerClick();
    EXPECT_EQ(log, (QStringList{"sluit 2", "wacht 1", "toon 1"}));
    log.clear();
    // The version list could not be built: the manager opens on what was read.
    Venster().MitPluginNieuwClick();
    EXPECT_EQ(log, (QStringList{"sluit 1", "wacht 2", "toon 2"}));
    EXPECT_FALSE(open[1]);
    EXPECT_TRUE(open[2]);
}

TEST_F(OnlineTest, TestBuildCommandsOnTheTreeNeedAnOpenTree)
{
    int gewist = 0;
    OnlineDelen::Online delen;
    delen.matchesWissen = [&](Stamboom&) { ++gewist; };
    m_hoofdvensterDiensten->Online = delen;
    // Without a tree the command does nothing and does not ask either: the single message counted
    // further on comes from the second attempt.
    Actie("MitDropMatches")->trigger();
    EXPECT_EQ(gewist, 0);
    OpenBoom();
    // Asked first: "Nee" (the fixture's answer) drops nothing.
    Actie("MitDropMatches")->trigger();
    EXPECT_EQ(gewist, 0);
    ASSERT_EQ(m_meldingen.size(), 1);
    EXPECT_TRUE(m_meldingen[0].contains(QStringLiteral("online zoekresultaten")));
    // From here each question is answered with 6, which lets the command go on. The hook replaces
    // that of the fixture, so the old one is kept and put back at the end.
    const QuestionDialogHook vorige = ZetQuestionDialogHook([](const QuestionRequest&) { return QuestionAnswer{6, false}; });
    Actie("MitDropMatches")->trigger();
    EXPECT_EQ(gewist, 1);
    // Never in read-only mode.
    nsStirwen::ReadOnlyMode = true;
    // The agreeing hook is still in place, so it is the read-only mode that stops the command and
    // keeps the count at 1.
    Actie("MitDropMatches")->trigger();
    nsStirwen::ReadOnlyMode = false;
    EXPECT_EQ(gewist, 1);
    ZetQuestionDialogHook(vorige);
}

TEST_F(OnlineTest, CtrlDInTestModeWritesTheTreesCountsToTheDeveloperLog)
{
    const bool testModus = nsStirwen::TestMode;
    nsStirwen::TestMode = true;
    QStringList regels;
    // The writer adds to a local list, so the old one goes back before the first ASSERT, which
    // could leave the test early.
    const DeveloperLogWriter vorige =
        ZetDeveloperLogWriter([&regels](const QString& label, const QString& tekst) {
            regels << label + QStringLiteral(" | ") + tekst;
        });
    Stamboom& boom = OpenBoom();
    TFrmPersoon& w = Venster();
    w.VerversScherm();
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    // Drops what opening the tree and drawing the window may have logged, so that the count of 8
    // covers the key press alone.
    regels.clear();
    PressKey(&w, Qt::Key_D, Qt::ControlModifier);
    ZetDeveloperLogWriter(vorige);
    nsStirwen::TestMode = testModus;

    // The lines are put in the failure text, because a wrong number alone would not show which one
    // is lacking or extra.
    ASSERT_EQ(regels.size(), 8) << regels.join(u'\n').toStdString();
    EXPECT_EQ(regels[0], QStringLiteral("Aantallen | Personen: %1").arg(boom.Personenlijst().Count()));
    EXPECT_EQ(regels[7],
              QStringLiteral("Aantallen | Materiaalkoppelingen: %1").arg(boom.MateriaalKoppelingen.Count()));
}

TEST_F(OnlineTest, OnlinePrivacyFilterIsTurnedOverAndSaved)
{
    auto& online = nsStirwenSettings::PreferencesOnlineServices;
    online.PrivacyFilter = false;
    // Opening the menu sets the caption and the image from the present setting. The caption names
    // what the click will do: with the filter off it offers to turn it on.
    Venster().MenuExtraClick();
    EXPECT_EQ(Actie("MitPrivacyFilterMH")->text(), QStringLiteral("Online privacyfilter aanzetten"));
    EXPECT_EQ(Actie("MitPrivacyFilterMH")->property("ImageIndex").toInt(), 95);
    Venster().MitPrivacyFilterMHClick();
    EXPECT_TRUE(online.PrivacyFilter);
    // Turned back in memory only. When the reading below makes it true again, that value can only
    // have come from the saved file.
    online.PrivacyFilter = false;
    nsStirwenSettings::ReadUserSettings(nsStirwen::ProgramFolder() + Nsprogrammasettings::ProgramSettings.Profile.Ini);
    EXPECT_TRUE(online.PrivacyFilter); // saved at once
    Venster().MenuExtraClick();
    EXPECT_EQ(Actie("MitPrivacyFilterMH")->text(), QStringLiteral("Online privacyfilter uitzetten"));
    EXPECT_EQ(Actie("MitPrivacyFilterMH")->property("ImageIndex").toInt(), 94);
}

} // namespace

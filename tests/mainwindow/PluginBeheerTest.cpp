// The main window's plug-in parts: the start-up scan and the update offer of
// the idle pass, and the version management (the start-up scan stopped before
// the wait dialog, one mode open at a time).

#include "MainWindowFixture.h"

#include "mainwindow/OnlineDelen.h"
#include "mainwindow/PluginBeheer.h"
#include "base/nsStirwen.h"
#include "plugins/thrPlugin.h"
#include "dates/objDate.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "ui/StirwenHelp.h"
#include "ui/WhenModal.h"
#include "ui/plugins/PluginOmgeving.h"
#include "ui/plugins/TDlgAutoUpdate.h"
#include "ui/plugins/TDlgPluginNieuw.h"
#include "ui/plugins/TDlgWaitForPlugin.h"

#include "plugins/PakketSupport.h"
#include "support/EventWait.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>

#include <atomic>
#include <mutex>
#include <string>
#include <chrono>
#include <thread>

namespace {

// Runs the real main window against a local HTTPS server, with one installed plug-in: Kwartier at
// 1.0, while the served version file announces 2.0. Members are destroyed in reverse order, so the
// window goes before the environment, the server and the temporary folder that it works with.
class PluginBeheerTest : public MainWindowFixture
{
protected:
    // The options are built by a lambda inside the initialiser list because m_server is
    // constructed before the constructor body runs.
    PluginBeheerTest()
        : m_server([] {
              LoopbackHttpServer::Options o;
              o.https = true;
              return o;
          }())
    {
    }

    // Prepares folders, server and hooks but does not make the window, so that a test can still
    // set preferences before its first call to Venster().
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_omgeving.pluginMap = m_tmp.MakeDir(QStringLiteral("plugins")) + QLatin1Char('/');
        m_omgeving.programmaMap = m_tmp.MakeDir(QStringLiteral("programma")) + QLatin1Char('/');
        m_omgeving.uitvoerbaar = m_omgeving.programmaMap + QStringLiteral("stirwen");
        m_omgeving.web.site = m_server.Url();
        m_omgeving.web.trustedCaPem = QByteArray::fromStdString(LoopbackHttpServer::CaPem());
        m_omgeving.web.publiekeSleutel = TestSleutel::Instance().publiek;
        m_omgeving.web.verbonden = [] { return true; };
        m_omgeving.web.connectTimeoutMs = 2000;
        m_omgeving.web.tekstTimeoutMs = 3000;
        // The hook reads m_omgeving anew at each call and returns a copy. A test can therefore
        // still change a field after SetUp, as the version check test does with its timeout, as
        // long as it does so before starting the work.
        PluginOmgeving::Zet([this] { return m_omgeving; });
        // This description makes the plug-in take part in the scan: it asks for the automatic
        // check and points its version file at the local server.
        m_tmp.Write(QStringLiteral("plugins/Kwartier/kwartier.qplg"),
                    "version=1.0\r\ncheckautoupdate=true\r\nversionfile=" +
                        m_server.Url(QStringLiteral("/v.txt")).toUtf8());
        const QByteArray versie = "currentversion=2.0";
        // Runs on a server thread. The exchange clears m_ophouden as it reads it, so only one
        // request per setting is held up, for at most 300 steps of 10 ms, or 3 seconds; a request
        // after it is answered at once. The text is captured by value because the handler outlives
        // SetUp.
        m_server.Get("/v\\.txt", [this, versie](const httplib::Request&, httplib::Response& antwoord) {
            // The first read can be held up, to stand for a slow site.
            if (m_ophouden.exchange(false))
                for (int i = 0; i < 300 && !m_loslaten; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            antwoord.set_content(versie.toStdString(), "text/plain");
        });
        // The signature has to cover exactly the bytes served as v.txt and be made with the key
        // whose public half was put in the environment above. Changing one text without the other
        // would break the check.
        m_server.Serve("GET", "/v\\.txt\\.sig", 200, TestSleutel::Instance().Onderteken(versie).toStdString());
    }

    // The order matters: a held request is released first, then the window is closed while the
    // server and hooks still exist. Only then are the static flags, settings and hooks put back,
    // since they would otherwise carry over into the next test.
    void TearDown() override
    {
        m_loslaten = true;
        m_venster.reset();
        TFrmPersoon::UpdateKlaar = false;
        nsStirwenSettings::PreferencesMain.CheckForUpdates = false;
        Nsprogrammasettings::ProgramSettings.Main.ShowAutoUpdate = 0;
        PluginOmgeving::Zet({});
        PluginOmgeving::ZetVandaag({});
        PluginOmgeving::ZetTaalmenu({});
        thrPlugin::ZetHelpSluiter({});
        MainWindowFixture::TearDown();
    }

    // Makes the window at the first call and returns the same one after that. After
    // m_venster.reset() another call would build a new window, so the closing tests do not call it
    // again.
    TFrmPersoon& Venster()
    {
        if (!m_venster) m_venster = std::make_unique<TFrmPersoon>(m_hoofdvensterDiensten);
        return *m_venster;
    }

    TempDir m_tmp;
    LoopbackHttpServer m_server;
    thrPlugin::Omgeving m_omgeving;
    std::unique_ptr<TFrmPersoon> m_venster;
    // Both flags are atomic because the test thread sets them while a server thread reads them.
    // This one holds up a single request; m_loslaten ends the waiting of every handler that looks
    // at it.
    std::atomic<bool> m_ophouden{false};
    std::atomic<bool> m_loslaten{false};
};

TEST_F(PluginBeheerTest, WithoutCheckForUpdatesTheStartUpScanMakesNoRequest)
{
    nsStirwenSettings::PreferencesMain.CheckForUpdates = false;
    EXPECT_FALSE(PluginBeheer::StartScan(Venster()));
    // Events already queued are handled first, so that a request started from one of them would be
    // counted as well.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_server.RequestCount(), 0u);
    EXPECT_TRUE(PluginBeheer::Controller(Venster()).Gestopt());
}

TEST_F(PluginBeheerTest, ANewerVersionFoundAtStartUpIsOfferedOnceByTheIdlePass)
{
    nsStirwenSettings::PreferencesMain.CheckForUpdates = true;
    int getoond = 0;
    QString tekst;
    // Registered before the scan starts, because a modal dialog runs its own event loop and the
    // test body cannot reach it while it is open.
    WhenModal<TDlgAutoUpdate>(
        [&](TDlgAutoUpdate& d) {
            ++getoond;
            tekst = d.Memo->toPlainText();
            // Cancelling ends the modal loop; without a click the dialog would stay open and the
            // idle pass would not return.
            d.ButAnnuleer->click();
        },
        10000);
    ASSERT_TRUE(PluginBeheer::StartScan(Venster()));
    // The end of the scan marks the offer; the next idle pass shows it.
    ASSERT_TRUE(WaitUntil([&] { return getoond > 0; }, 10000));
    EXPECT_TRUE(PluginBeheer::Controller(Venster()).Gestopt());
    bool klaar = false;
    // Two more idle passes after the offer was answered: the count has to stay at 1, which shows
    // that the mark is used up by the first showing.
    Venster().AppIdle(klaar);
    Venster().AppIdle(klaar);
    QCoreApplication::processEvents();
    EXPECT_EQ(getoond, 1);
    // The served 2.0 appears in the offer as "2". Only the end of the text is compared, so the
    // introduction may change freely.
    EXPECT_TRUE(tekst.endsWith(QStringLiteral("kwartier: 2"))) << tekst.toStdString();
}

TEST_F(PluginBeheerTest, AfterCancelOnDayDTheOfferComesBackOnDayDPlusOne)
{
    nsStirwenSettings::PreferencesMain.CheckForUpdates = true;
    std::uint32_t vandaag = objDate::Pack(2026, 12, 16, 0, false);
    // Captures the day by reference, so that assigning a new value to vandaag further on moves the
    // program to the next day without a new hook.
    PluginOmgeving::ZetVandaag([&] { return vandaag; });
    // The setting holds the first day on which the offer may return, as a packed date. With 17
    // December stored, a scan on the 16th marks nothing, and one on the 17th itself does offer the
    // update.
    Nsprogrammasettings::ProgramSettings.Main.ShowAutoUpdate = std::int32_t(objDate::Pack(2026, 12, 17, 0, false));
    ASSERT_TRUE(PluginBeheer::StartScan(Venster()));
    // The offer is judged only after the controller has stopped and the queued events have run; an
    // earlier look would find the flag false simply because the scan was still busy.
    ASSERT_TRUE(WaitUntil([&] { return PluginBeheer::Controller(Venster()).Gestopt(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(TFrmPersoon::UpdateKlaar.load());

    vandaag = objDate::Pack(2026, 12, 17, 0, false);
    bool getoond = false;
    // The dialog is ended through done() with Rejected and with its update button enabled, not by
    // a click on cancel. After this ending the stored day is expected to be 0, so no postponement
    // remains.
    WhenModal<TDlgAutoUpdate>([&](TDlgAutoUpdate& d) {
        getoond = true;
        d.ButBijwerken->setEnabled(true);
        d.done(QDialog::Rejected);
    }, 10000);
    ASSERT_TRUE(PluginBeheer::StartScan(Venster()));
    EXPECT_TRUE(WaitUntil([&] { return getoond; }, 10000));
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.Main.ShowAutoUpdate, 0);
}

TEST_F(PluginBeheerTest, VersionManagementStopsTheStartUpScanBeforeItsWaitDialog)
{
    nsStirwenSettings::PreferencesMain.CheckForUpdates = true;
    // Holds the start-up scan in its first request, so that it is certainly still running when
    // version management is opened. The later request of version management itself is not held,
    // because the flag is cleared by then.
    m_ophouden = true;
    ASSERT_TRUE(PluginBeheer::StartScan(Venster()));
    ASSERT_TRUE(m_server.WaitForRequests(1));
    bool wachtGezien = false;
    // The handler only notes that the wait dialog appeared and does not close it; the click below
    // returns once the dialog has gone by itself.
    WhenModal<TDlgWaitForPlugin>([&](TDlgWaitForPlugin&) { wachtGezien = true; });
    Venster().MitPluginNieuwClick();
    EXPECT_TRUE(wachtGezien);
    // The start-up scan ended without its end handler: no offer.
    QCoreApplication::processEvents();
    EXPECT_FALSE(TFrmPersoon::UpdateKlaar.load());
    const PluginLijst& lijst = PluginBeheer::Lijst(Venster());
    ASSERT_EQ(lijst.size(), 1);
    // A known newest version shows that version management completed a reading of its own after
    // the start-up scan had been stopped.
    EXPECT_FALSE(lijst[0].NewestUnknown());
    // Mode 2 belongs to the new plug-ins command and mode 1 to the management command. The dialog
    // is looked up as a child of the window, and its own mode has to agree with the registration.
    ASSERT_TRUE(m_hoofdvensterDiensten->Versiebeheer.bestaat(2));
    auto* dialoog = Venster().findChild<TDlgPluginNieuw*>();
    ASSERT_NE(dialoog, nullptr);
    EXPECT_TRUE(dialoog->isVisible());
    EXPECT_EQ(dialoog->Modus(), 2);

    // The other mode closes this one.
    Venster().MitPluginBeheerClick();
    EXPECT_FALSE(m_hoofdvensterDiensten->Versiebeheer.bestaat(2));
    EXPECT_TRUE(m_hoofdvensterDiensten->Versiebeheer.bestaat(1));
    EXPECT_TRUE(PluginBeheer::Controller(Venster()).Gestopt());
}

TEST_F(PluginBeheerTest, ClosingTheWindowDuringTheStartUpScanLeavesNoWorker)
{
    nsStirwenSettings::PreferencesMain.CheckForUpdates = true;
    m_ophouden = true;
    ASSERT_TRUE(PluginBeheer::StartScan(Venster()));
    ASSERT_TRUE(m_server.WaitForRequests(1));
    // Destroys the window while its worker is still waiting for the held answer. The events
    // handled next would expose anything the worker had queued for the window that is gone.
    m_venster.reset();
    QCoreApplication::processEvents();
    // The flag is static, so it can be read without a window.
    EXPECT_FALSE(TFrmPersoon::UpdateKlaar.load());
}

TEST_F(PluginBeheerTest, TestAndCandidateBuildsAreToldWhenAFinalVersionWasPublished)
{
    // The page text is written by the test thread and read by a server thread, so both sides take
    // this lock.
    std::mutex slot;
    std::string pagina;
    m_server.Get("/site/files/downloads/stirwen\\.html", [&](const httplib::Request&, httplib::Response& antwoord) {
        const std::lock_guard<std::mutex> lock(slot);
        antwoord.set_content(pagina, "text/plain");
    });
    const QString download = QStringLiteral(" Download de nieuwste versie van Stirwen van ") + m_server.Url();
    struct Geval
    {
        const char* naam;
        bool test, rc;
        const char* pagina;
        QString melding; // empty: none
        bool gevraagd;
    };
    // The table covers three things: a final release does not ask the site at all, a test or
    // candidate build asks but reports only a higher version, and a page without a version line
    // counts as no news. So 999.0 gives a message, while 0.1 and the HTML page give none.
    const Geval gevallen[] = {
        {"release", false, false, "currentversion=999.0", QString(), false},
        {"testversie", true, false, "currentversion=999.0",
         QStringLiteral("Van deze testversie is inmiddels een definitieve versie uitgebracht.") + download, true},
        {"RC-versie", false, true, "currentversion=999.0",
         QStringLiteral("Van deze RC-versie is inmiddels een definitieve versie uitgebracht.") + download, true},
        // A test run of a release candidate counts as a test build.
        {"beide", true, true, "currentversion=999.0",
         QStringLiteral("Van deze testversie is inmiddels een definitieve versie uitgebracht.") + download, true},
        {"ouder", true, false, "currentversion=0.1", QString(), true},
        {"geen beschrijving", true, false, "<html>niets</html>", QString(), true},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        {
            // The inner block frees the lock before the check starts. If it were still held, the
            // handler would wait for it while this thread waits for the check.
            const std::lock_guard<std::mutex> lock(slot);
            pagina = g.pagina;
        }
        nsStirwen::IsTestBuild = g.test;
        nsStirwen::IsReleaseCandidate = g.rc;
        m_meldingen.clear();
        // The server keeps counting over all cases, so each case compares with the count at its
        // own start.
        const std::size_t voor = m_server.RequestCount();
        EXPECT_EQ(PluginBeheer::StartVersiecontrole(Venster()), g.gevraagd);
        // Waits until the check is finished; the messages and the request count are settled only
        // after this.
        PluginBeheer::WachtOpVersiecontrole(Venster());
        EXPECT_EQ(m_server.RequestCount() > voor, g.gevraagd);
        if (g.melding.isEmpty())
            EXPECT_TRUE(m_meldingen.isEmpty()) << m_meldingen.join(u'|').toStdString();
        else
            EXPECT_EQ(m_meldingen, QStringList{g.melding});
    }
    // TearDown does not touch these two statics, so the test puts them back itself.
    nsStirwen::IsTestBuild = false;
    nsStirwen::IsReleaseCandidate = false;
}

TEST_F(PluginBeheerTest, ClosingTheWindowCutsTheVersionCheckShort)
{
    nsStirwen::IsTestBuild = true;
    // A timeout of 60 seconds rules out that the request ends early by itself: a quick close can
    // then only come from the window cutting it short.
    m_omgeving.web.tekstTimeoutMs = 60'000;
    std::atomic<bool> beantwoord{false};
    // Holds the answer for at most 500 steps of 10 ms, or 5 seconds, and records when it has been
    // given.
    m_server.Get("/site/files/downloads/stirwen\\.html", [&](const httplib::Request&, httplib::Response& antwoord) {
        for (int i = 0; i < 500 && !m_loslaten; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        antwoord.set_content("currentversion=999.0", "text/plain");
        beantwoord = true;
    });
    ASSERT_TRUE(PluginBeheer::StartVersiecontrole(Venster()));
    ASSERT_TRUE(m_server.WaitForRequests(1));
    m_venster.reset();
    // The window did not wait for the site's answer, and nothing is shown.
    EXPECT_FALSE(beantwoord.load());
    QCoreApplication::processEvents();
    nsStirwen::IsTestBuild = false;
    EXPECT_TRUE(m_meldingen.isEmpty()) << m_meldingen.join(u'|').toStdString();
    // Lets the handler finish and waits for it, because it writes to the local beantwoord, which
    // has to exist until then.
    m_loslaten = true;
    EXPECT_TRUE(WaitUntil([&] { return beantwoord.load(); }, 5000));
}

TEST_F(PluginBeheerTest, TheBonusReportsRebuildTheLanguageMenuThroughTheProgramsHook)
{
    // Reads the menu afresh at each call. A missing menu gives an empty list, which would satisfy
    // the two negative checks, but the positive check between them would then fail.
    const auto talen = [this] {
        QStringList namen;
        if (auto* taal = qobject_cast<QMenu*>(Venster().Control(QStringLiteral("MenuTaal"))))
            for (const QAction* a : taal->actions())
                namen << a->text();
        return namen;
    };
    Venster().MenuTaalClick();
    EXPECT_FALSE(talen().contains(QStringLiteral("english")));
    // The bonus reports bring their tables; the dialog then calls the hook.
    ASSERT_TRUE(QDir().mkpath(nsStirwenFolder::LanguageFolder()));
    // The base name of the table file is the text expected in the language menu: english.qtr gives
    // "english".
    QFile tabel(nsStirwenFolder::LanguageFolder() + QStringLiteral("english.qtr"));
    ASSERT_TRUE(tabel.open(QIODevice::WriteOnly));
    tabel.write("\"Personen\" \"Persons\"\r\n");
    // Closing writes the contents to disk before the menu is rebuilt from the folder.
    tabel.close();
    PluginOmgeving::VernieuwTaalmenu();
    EXPECT_TRUE(talen().contains(QStringLiteral("english"))) << talen().join(u'|').toStdString();
    // Removing the bonus reports is expected to take the language table along, so the second
    // rebuild has to drop the entry again.
    QDir(nsStirwenFolder::BonusReportsFolder()).removeRecursively();
    PluginOmgeving::VernieuwTaalmenu();
    EXPECT_FALSE(talen().contains(QStringLiteral("english")));
}

TEST_F(PluginBeheerTest, TheWorkerOfTheProgramClosesTheHelpViewerBeforeAHelpPackage)
{
    // The file was never written, so no real help is opened, yet the requested topic is still
    // remembered and can be checked.
    StirwenHelp::ZetHelpFile(m_tmp.FilePath(QStringLiteral("ontbreekt.chm")));
    StirwenHelp::Instance().Show(11810000);
    ASSERT_EQ(StirwenHelp::Instance().LastContext(), 11810000);
    // Takes the environment as the program itself supplies it, not m_omgeving, because it is the
    // program's own help closer that is tested.
    const thrPlugin::Omgeving omgeving = thrPlugin::Omgeving::VanProgramma();
    ASSERT_TRUE(bool(omgeving.sluitHelp));
    omgeving.sluitHelp();
    // The help object is gone; a new one knows of no earlier topic.
    EXPECT_EQ(StirwenHelp::Instance().LastContext(), -1);
    // The help file is a static setting that TearDown leaves alone, so it is emptied here.
    StirwenHelp::ZetHelpFile(QString());
}

} // namespace

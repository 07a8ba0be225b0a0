// The version-management dialog: the install checks in their order with their
// messages, installing from a file and from the web site (signed descriptions
// and digests only), "[PLUGIN]" links, what the information pane may load,
// removing, and the list refilled afterwards.

#include "PluginDialoogFixture.h"

#include "ui/plugins/TDlgPluginNieuw.h"

#include "support/QtPrinters.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// The information pane shows https pages; the loopback server's certificate is
// signed by the tests' own authority, which the web engine does not know. In
// this test binary the engine takes any certificate (set before it starts).
[[maybe_unused]] const bool kTestCertificaten = [] {
    // The flags already in the environment are kept and the switch is added only when it is not
    // there yet, so a run that sets its own engine flags loses none of them. The trim removes the
    // leading blank that is left when the variable was empty.
    QByteArray vlaggen = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!vlaggen.contains("--ignore-certificate-errors")) {
        vlaggen += " --ignore-certificate-errors";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", vlaggen.trimmed());
    }
    // Nobody reads the value; the constant exists so that its initialiser runs while the program's
    // globals are set up, ahead of the test bodies that start the engine.
    return true;
}();

using PluginOmgeving::Stap;

TEST(PluginOmgevingTest, PluginLinksAreFoundInAnyCaseWithBlanksForPercent20)
{
    struct Geval
    {
        const char* adres;
        bool gevonden;
        const char* rest;
    };
    // What stands before the marker and the marker itself are dropped. The marker may be
    // percent-encoded, but in the rest only %20 is turned into a blank: "a%20b%2fc.txt" becomes "a
    // b%2fc.txt". Without a complete marker the result is empty, even when the address holds a
    // %20.
    const Geval gevallen[] = {
        {"[PLUGIN]https://x/a.txt", true, "https://x/a.txt"},
        {"https://x/info/[plugin]https://x/Mijn%20Plug%20in.txt", true, "https://x/Mijn Plug in.txt"},
        {"https://x/%5BPlUgIn%5Dhttps://x/a%20b%2fc.txt", true, "https://x/a b%2fc.txt"},
        {"https://x/a%20b.txt", false, ""},
        {"https://x/[PLUGI]N", false, ""},
    };
    for (const Geval& g : gevallen) {
        // The flag starts as the opposite of what is expected, so a call that leaves it untouched
        // fails the row.
        bool gevonden = !g.gevonden;
        EXPECT_EQ(PluginOmgeving::PluginAdres(QString::fromUtf8(g.adres), &gevonden), QString::fromUtf8(g.rest))
            << g.adres;
        EXPECT_EQ(gevonden, g.gevonden) << g.adres;
    }
}

TEST(PluginOmgevingTest, ThePaneLoadsHttpsOnlyAndTakesPluginLinksOnlyFromClicks)
{
    struct Geval
    {
        const char* adres;
        bool geklikt;
        Stap stap;
    };
    // Some addresses occur twice with a different click flag. A click makes no difference for
    // http, which is refused both times, but it decides for a "[PLUGIN]" link: clicked it is
    // Stap::Plugin, reached in any other way it is refused.
    const Geval gevallen[] = {
        {"https://www.stirwen.nl/info.html", false, Stap::Laden},
        {"about:blank", false, Stap::Laden},
        {"http://www.stirwen.nl/info.html", true, Stap::Weigeren},
        {"http://www.stirwen.nl/info.html", false, Stap::Weigeren}, // a redirect to http
        {"file:///etc/passwd", true, Stap::Weigeren},
        {"javascript:alert(1)", true, Stap::Weigeren},
        {"data:text/html,<script>alert(1)</script>", true, Stap::Weigeren},
        {"https://user:pw@www.stirwen.nl/", true, Stap::Weigeren},
        {"https://x/[PLUGIN]https://x/a.txt", true, Stap::Plugin},
        {"https://x/[PLUGIN]https://x/a.txt", false, Stap::Weigeren},
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(PluginOmgeving::BeslisNavigatie(QUrl(QString::fromUtf8(g.adres)), g.geklikt), g.stap) << g.adres;
    // Style sheets, scripts and the like are judged by a rule of their own, apart from the
    // navigations above, and get a yes or no without a click flag.
    EXPECT_TRUE(PluginOmgeving::MagBronLaden(QUrl(QStringLiteral("https://x/a.css"))));
    EXPECT_FALSE(PluginOmgeving::MagBronLaden(QUrl(QStringLiteral("http://x/a.css"))));
    EXPECT_FALSE(PluginOmgeving::MagBronLaden(QUrl(QStringLiteral("file:///tmp/a.js"))));
}

// QIcon has no comparison of its own, so both are drawn at 16 pixels and the images compared. Null
// icons never count as equal; otherwise two missing pictures would pass for the same one.
bool ZelfdePlaatje(const QIcon& a, const QIcon& b)
{
    return !a.isNull() && !b.isNull() && a.pixmap(16).toImage() == b.pixmap(16).toImage();
}

// Holds one plug-in list and at most one dialog working on it. A test about the tree fills m_lijst
// first and then calls Dialoog(); the dialog fills the same list again after installing or
// removing, so afterwards the test reads the outcome from m_lijst.
class TDlgPluginNieuwTest : public PluginDialoogFixture
{
protected:
    // The dialog is made on the first call and returned by the later ones, so modus counts only in
    // that first call. A test that wants another mode must ask for it before anything else,
    // Knopen() included, touches the dialog.
    TDlgPluginNieuw& Dialoog(int modus = 2)
    {
        if (!m_dialoog) {
            m_dialoog = std::make_unique<TDlgPluginNieuw>(nullptr, m_lijst, modus);
            // The dialog has to be shown: a child widget reports isVisible() only when its window
            // is visible too, and the tests on PanelInstall depend on that.
            m_dialoog->show();
        }
        return *m_dialoog;
    }

    // Builds a list entry from description text in memory and writes nothing to disk; a test that
    // needs the folder makes it itself. The text is split on CR LF only, so the lines in a
    // description must be joined with "\r\n".
    Plugin Geinstalleerd(const QString& naam, const QByteArray& tekst)
    {
        Plugin p(naam, m_omgeving.pluginMap + naam + QLatin1Char('/'));
        p.Parse(QString::fromUtf8(tekst).split(QStringLiteral("\r\n")));
        return p;
    }

    // Gives the captions in the order in which the tree shows them, which need not be the order of
    // m_lijst.
    QStringList Knopen()
    {
        QStringList namen;
        for (int i = 0; i < Dialoog().Tree->topLevelItemCount(); ++i)
            namen << Dialoog().Tree->topLevelItem(i)->text(0);
        return namen;
    }

    // Closes the dialog while the list and the fixture's base part still exist, since this body
    // runs before any of them is destroyed. A test that never opened the dialog has nothing to
    // close.
    ~TDlgPluginNieuwTest() override
    {
        if (m_dialoog) m_dialoog->close();
    }

    // Declared before the dialog on purpose: members are destroyed in reverse order, so the list
    // outlives the dialog that works on it.
    PluginLijst m_lijst;
    std::unique_ptr<TDlgPluginNieuw> m_dialoog;
};

TEST_F(TDlgPluginNieuwTest, InstallChecksRunInOrderWithTheirMessages)
{
    struct Geval
    {
        const char* naam;
        QByteArray geinstalleerd; // empty: nothing of that name in the list
        bool map;                 // a folder of the name under the plug-in folder
        QByteArray kandidaat;
        const char* melding;      // empty: allowed
    };
    const QByteArray vf = "versionfile=https://x/v.txt\r\n";
    // Several rows break more than one rule and so fix the order. "automatisch" also has another
    // version file, yet the automatic update is what gets reported; "andere plek" also has the
    // same version 1.0, yet the location is reported. "nieuwer" shows that Jan and JAN count as
    // the same author.
    const Geval gevallen[] = {
        {"te nieuw", "", false, "pluginname=Kwartier\r\nversion=1.0\r\nstirwenversion=99.0", "alleen geschikt vanaf Stirwenversie 99"},
        {"automatisch", "version=1.0\r\ncheckautoupdate=true\r\n" + vf, true,
         "pluginname=Kwartier\r\nversion=2.0\r\nversionfile=https://y/v.txt", "Kwartier is reeds geïnstalleerd en wordt automatisch bijgewerkt."},
        {"andere plek", "version=1.0\r\n" + vf, true, "pluginname=Kwartier\r\nversion=1.0\r\nversionfile=https://y/v.txt",
         "Kwartier komt van een andere locatie dan de geïnstalleerde versie."},
        {"zelfde versie", "version=1.0\r\n" + vf, true, "pluginname=Kwartier\r\nversion=1.0\r\n" + vf,
         "Kwartier 1 is al geïnstalleerd."},
        {"ouder", "version=2.0\r\n" + vf, true, "pluginname=Kwartier\r\nversion=1.5\r\n" + vf,
         "Kwartier 1.5 is ouder dan de geïnstalleerde versie."},
        {"andere maker", "version=1.0\r\nauthor=Jan\r\n" + vf, true,
         "pluginname=Kwartier\r\nversion=2.0\r\nauthor=Piet\r\n" + vf, "door iemand anders is gemaakt."},
        {"map zonder plug-in", "", true, "pluginname=Kwartier\r\nversion=2.0", "is in gebruik, maar bevat geen invoegtoepassing."},
        {"nieuwer", "version=1.0\r\nauthor=Jan\r\n" + vf, true, "pluginname=Kwartier\r\nversion=2.0\r\nauthor=JAN\r\n" + vf, ""},
        {"nieuw", "", false, "pluginname=Kwartier\r\nversion=1.0", ""},
        {"naam met pad", "", false, "pluginname=../buiten\r\nversion=1.0", "bevat geen invoegtoepassing"},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        m_lijst.clear();
        // The rows share one folder name and one dialog. Without emptying the list and removing
        // the folder, a row with map set would leave its folder behind, and the row "nieuw" would
        // meet a folder in use.
        QDir(m_omgeving.pluginMap + QStringLiteral("Kwartier")).removeRecursively();
        if (!g.geinstalleerd.isEmpty()) m_lijst << Geinstalleerd(QStringLiteral("Kwartier"), g.geinstalleerd);
        if (g.map) m_dir.MakeDir(QStringLiteral("plugins/Kwartier"));
        const QString bron = m_dir.Write(QStringLiteral("kandidaat.txt"), g.kandidaat);
        m_meldingen.clear();
        Dialoog().ToonInformatie(bron);
        const QString melding = QString::fromUtf8(g.melding);
        if (melding.isEmpty()) {
            EXPECT_TRUE(m_meldingen.isEmpty()) << m_meldingen.join(u'|').toStdString();
            EXPECT_TRUE(Dialoog().Toegestaan());
            EXPECT_TRUE(Dialoog().ButToevoegen->isEnabled());
        } else {
            // Exactly one message: the first check that fails ends the series, also when later
            // ones would fail as well.
            ASSERT_EQ(m_meldingen.size(), 1) << m_meldingen.join(u'|').toStdString();
            EXPECT_TRUE(m_meldingen.first().contains(melding)) << m_meldingen.first().toStdString();
            EXPECT_FALSE(Dialoog().Toegestaan());
            EXPECT_FALSE(Dialoog().ButToevoegen->isEnabled());
        }
    }
}

TEST_F(TDlgPluginNieuwTest, AFileWithoutDescriptionIsNamedAndInstallsNothing)
{
    const QString bron = m_dir.Write(QStringLiteral("pagina.html"), "<html><body>geen</body></html>");
    Dialoog().ToonInformatie(bron);
    // Comparing the whole list demands this one message and no other.
    EXPECT_EQ(m_meldingen, QStringList{QStringLiteral("Het gekozen bestand bevat geen invoegtoepassing.")});
    EXPECT_FALSE(Dialoog().ButToevoegen->isEnabled());
}

TEST_F(TDlgPluginNieuwTest, APackageFromDiskIsAskedForAsUnsignedAndNamedAfterItsFile)
{
    // The file and the description inside it carry different names on purpose. The question and
    // the folder use the file's name, "Mijn Kwartier"; the list, read back from disk, shows
    // "Ander" from the description.
    const QString bron = m_dir.FilePath(QStringLiteral("Mijn Kwartier.qplg"));
    SchrijfPakket(bron, {{QStringLiteral("kwartier.qplg"), "pluginname=Ander\r\nversion=1.0"},
                         {QStringLiteral("Rapport.qsj"), "inhoud"}});
    // Takes the place of the file dialog, so the click on ButOpenDialoog gets its path without a
    // window waiting for a user.
    PluginOmgeving::ZetBestandKiezer([&](QWidget*) { return bron; });
    Dialoog().ButOpenDialoog->click();
    EXPECT_EQ(Dialoog().URL->text(), bron);
    ASSERT_TRUE(Dialoog().ButToevoegen->isEnabled()) << m_meldingen.join(u'|').toStdString();

    // Nee: nothing is installed.
    m_antwoorden = {7};
    Dialoog().ButToevoegen->click();
    // The messages were not cleared after opening the file, so a count of one also shows that
    // opening it gave no message; the only one is the question about the unsigned file.
    ASSERT_EQ(m_meldingen.size(), 1);
    EXPECT_TRUE(m_meldingen[0].contains(QStringLiteral("Mijn Kwartier komt uit een bestand op schijf en is niet ondertekend.")));
    EXPECT_FALSE(QFileInfo::exists(m_omgeving.pluginMap + QStringLiteral("Mijn Kwartier")));

    // The answers are set anew before each click. Here 6 lets the installation go on where 7
    // stopped it above.
    m_antwoorden = {6, 7};
    Dialoog().ButToevoegen->click();
    EXPECT_EQ(m_dir.Read(QStringLiteral("plugins/Mijn Kwartier/Rapport.qsj")), "inhoud");
    EXPECT_TRUE(m_meldingen.last().contains(QStringLiteral("Mijn Kwartier is geïnstalleerd."))) << m_meldingen.join(u'|').toStdString();
    // The list was read again from disk and the tree shows what it holds.
    ASSERT_EQ(m_lijst.size(), 1);
    EXPECT_EQ(m_lijst[0].Name(), QStringLiteral("Ander"));
    EXPECT_TRUE(Knopen().contains(QStringLiteral("Ander")));
    EXPECT_FALSE(Dialoog().Bezig());
}

TEST_F(TDlgPluginNieuwTest, ASignedWebDescriptionInstallsOnlyAPackageWithItsDigest)
{
    const QByteArray pakket = Pakket({{QStringLiteral("kwartier.qplg"), "pluginname=Kwartier\r\nversion=1.0"},
                                      {QStringLiteral("Rapport.qsj"), "van het web"}});
    m_server.Serve("GET", "/kwartier.zip", 200, pakket.toStdString(), "application/zip");
    // The three descriptions differ only in their digest and in how they are served. /goed.txt and
    // /ongetekend.txt have the very same text with the right digest, so a refusal of the latter
    // cannot come from its contents.
    const auto beschrijving = [&](const QString& digest) {
        return "pluginname=Kwartier\r\nversion=1.0\r\ndownload=" + m_server.Url(QStringLiteral("/kwartier.zip")).toUtf8() +
               "\r\nsha256=" + digest.toUtf8();
    };
    Publiceer("/fout.txt", beschrijving(Sha256Hex("iets anders")));
    Publiceer("/goed.txt", beschrijving(Sha256Hex(pakket)));
    m_server.Serve("GET", "/ongetekend.txt", 200, beschrijving(Sha256Hex(pakket)).toStdString());

    // Unsigned: shown as a page, never installable.
    Dialoog().ToonInformatie(m_server.Url(QStringLiteral("/ongetekend.txt")));
    EXPECT_FALSE(Dialoog().ButToevoegen->isEnabled());
    EXPECT_EQ(Dialoog().BrowserAdres(), m_server.Url(QStringLiteral("/ongetekend.txt")));

    Dialoog().ToonInformatie(m_server.Url(QStringLiteral("/fout.txt")));
    // A wrong digest does not show in the description: it can only be compared with the package
    // once that has been fetched. So the button is enabled here and the refusal comes during the
    // installation.
    ASSERT_TRUE(Dialoog().ButToevoegen->isEnabled());
    m_antwoorden = {6, 7};
    Dialoog().ButToevoegen->click();
    EXPECT_FALSE(QFileInfo::exists(m_omgeving.pluginMap + QStringLiteral("Kwartier")));
    // The wrong digest is told as such, never as files in use, and nothing says "is geïnstalleerd".
    EXPECT_TRUE(m_meldingen.contains(QStringLiteral("De invoegtoepassing is niet geïnstalleerd: controle van het "
                                                    "pakket mislukt.")))
        << m_meldingen.join(u'|').toStdString();
    EXPECT_FALSE(m_meldingen.join(u'|').contains(QStringLiteral("Kwartier is geïnstalleerd.")));

    // Cleared so that first() below is the question of this installation and not a message left by
    // the failed one.
    m_meldingen.clear();
    Dialoog().ToonInformatie(m_server.Url(QStringLiteral("/goed.txt")));
    ASSERT_TRUE(Dialoog().ButToevoegen->isEnabled());
    m_antwoorden = {6, 7};
    Dialoog().ButToevoegen->click();
    EXPECT_TRUE(m_meldingen.first().contains(QStringLiteral("Kwartier 1 installeren?")));
    EXPECT_EQ(m_dir.Read(QStringLiteral("plugins/Kwartier/Rapport.qsj")), "van het web");
}

TEST_F(TDlgPluginNieuwTest, ClickedPluginLinksShowTheirDescriptionOtherNavigationsAreRefused)
{
    Publiceer("/Mijn Plugin.txt", "pluginname=Kwartier\r\nversion=1.0");
    TDlgPluginNieuw& d = Dialoog();
    // The link is two full addresses in one: the marker, encoded and in mixed case, behind the
    // first, then the address of the description. Its %20 must arrive as a blank, which is the
    // path published above.
    const QString link = m_server.Url(QStringLiteral("/info/%5BpLuGiN%5D")) + m_server.Url(QStringLiteral("/Mijn%20Plugin.txt"));
    EXPECT_FALSE(d.Navigeer(QUrl(link), false)); // a redirect or script: nothing
    // Gives anything the refused call might have queued the chance to run; without it the empty
    // address would prove little.
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.HuidigAdres().isEmpty());
    // False here does not mean that the link is ignored: the pane stays on its page while the
    // dialog shows the description itself.
    EXPECT_FALSE(d.Navigeer(QUrl(link), true));
    // The description may be shown from the event loop after Navigeer has returned, so events are
    // handled until the address is there, for at most 50 rounds. If it never comes, the comparison
    // below fails instead of the test hanging.
    for (int i = 0; i < 50 && d.HuidigAdres().isEmpty(); ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(d.HuidigAdres(), m_server.Url(QStringLiteral("/Mijn Plugin.txt")));
    EXPECT_EQ(d.URL->text(), d.HuidigAdres());
    EXPECT_TRUE(d.ButToevoegen->isEnabled());
    // Nothing was installed by the link itself.
    EXPECT_FALSE(QFileInfo::exists(m_omgeving.pluginMap + QStringLiteral("Kwartier")));
    // The same server address with its scheme changed: even a click does not lead to http, while
    // the https address on the next line may be followed.
    EXPECT_FALSE(d.Navigeer(QUrl(m_server.Url(QStringLiteral("/x")).replace(QStringLiteral("https"), QStringLiteral("http"))), true));
    EXPECT_TRUE(d.Navigeer(QUrl(m_server.Url(QStringLiteral("/x"))), true));
}

TEST_F(TDlgPluginNieuwTest, RemovingTakesThePluginFolderButNeverThePluginFolderItself)
{
    m_dir.Write(QStringLiteral("plugins/Kwartier/kwartier.qplg"), "version=1.0");
    m_dir.Write(QStringLiteral("plugins/Kwartier/sub/a.qsj"), "a");
    m_dir.Write(QStringLiteral("plugins/Ander/ander.qplg"), "version=1.0");
    // "Wortel" has the plug-in folder itself as its path. Removing that one recursively would take
    // every other plug-in with it, which is why Ander stands on disk as a witness.
    m_lijst << Plugin(QStringLiteral("Kwartier"), m_omgeving.pluginMap + QStringLiteral("Kwartier/"))
            << Plugin(QStringLiteral("Wortel"), m_omgeving.pluginMap);
    TDlgPluginNieuw& d = Dialoog();
    EXPECT_EQ(Knopen(), QStringList({QStringLiteral("Kwartier"), QStringLiteral("Wortel")}));

    d.Tree->setCurrentItem(d.Tree->topLevelItem(1));
    // The 6 agrees to the removal, so it is the dialog's own check that saves the folder and not
    // the user's answer.
    m_antwoorden = {6, 7};
    d.Verwijder();
    EXPECT_TRUE(m_meldingen.last().contains(QStringLiteral("kan niet verwijderd worden"))) << m_meldingen.join(u'|').toStdString();
    EXPECT_TRUE(m_dir.Exists(QStringLiteral("plugins/Ander/ander.qplg")));

    d.Tree->setCurrentItem(d.Tree->topLevelItem(0));
    m_antwoorden = {7};
    d.Verwijder();
    EXPECT_TRUE(m_dir.Exists(QStringLiteral("plugins/Kwartier/kwartier.qplg")));
    m_antwoorden = {6};
    m_meldingen.clear();
    d.Verwijder();
    EXPECT_EQ(m_meldingen.first(), QStringLiteral("Invoegtoepassing verwijderen?"));
    EXPECT_FALSE(m_dir.Exists(QStringLiteral("plugins/Kwartier")));
    EXPECT_TRUE(m_dir.Exists(QStringLiteral("plugins/Ander/ander.qplg")));
    // The list was read again: what is left on disk.
    ASSERT_EQ(m_lijst.size(), 1);
    // This description has no pluginname, so the name comes from the file ander.qplg and not from
    // the folder Ander; hence the small letter.
    EXPECT_EQ(m_lijst[0].Name(), QStringLiteral("ander"));
}

TEST_F(TDlgPluginNieuwTest, AFolderReachedThroughALinkIsNotRemoved)
{
    // The valuable file lies outside the plug-in folder and is reached only through the link. A
    // recursive removal that followed the link would delete it, though the path itself looks like
    // an ordinary plug-in folder.
    const QString buiten = m_dir.MakeDir(QStringLiteral("buiten"));
    m_dir.Write(QStringLiteral("buiten/waardevol.txt"), "blijft");
    ASSERT_TRUE(QFile::link(buiten, m_omgeving.pluginMap + QStringLiteral("Link")));
    m_lijst << Plugin(QStringLiteral("Link"), m_omgeving.pluginMap + QStringLiteral("Link/"));
    Dialoog().Tree->setCurrentItem(Dialoog().Tree->topLevelItem(0));
    m_antwoorden = {6, 7};
    Dialoog().Verwijder();
    EXPECT_EQ(m_dir.Read(QStringLiteral("buiten/waardevol.txt")), "blijft");
}

TEST_F(TDlgPluginNieuwTest, TheTreeListsEntriesSortedAndSelectsTheFirstEntry)
{
    // Given in the order Zeta, Alfa, so that sorting and selection can be told apart: the tree
    // puts Alfa on top, but the selected node is Zeta, the first entry of the list.
    m_lijst << Geinstalleerd(QStringLiteral("Zeta"), "version=1.0\r\ncheckautoupdate=true\r\ncurrentversion=2.0")
            << Geinstalleerd(QStringLiteral("Alfa"), "version=1.0");
    TDlgPluginNieuw& d = Dialoog();
    EXPECT_EQ(Knopen(), QStringList({QStringLiteral("Alfa"), QStringLiteral("Zeta")}));
    ASSERT_TRUE(d.Tree->currentItem());
    EXPECT_EQ(d.Tree->currentItem()->text(0), QStringLiteral("Zeta"));
    // The node keeps its picture number in UserRole. Zeta has version 1.0 installed, 2.0 as its
    // current version and update checks on, which gives 7; the icon is compared with the same
    // number below.
    EXPECT_EQ(d.Tree->currentItem()->data(0, Qt::UserRole).toInt(), 7);
    EXPECT_EQ(d.LblNaam->text(), QStringLiteral("Zeta"));
    EXPECT_EQ(d.LblGeinstalleerd->text(), QStringLiteral("1"));
    // The newest version was never read: unknown.
    EXPECT_EQ(d.LblNieuwsteVersie->text(), QStringLiteral("Onbekend"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Versiebeheer invoegtoepassingen"));
    EXPECT_TRUE(d.PanelInstall->isVisible());
    // The pictures: a newer version, a plug-in without update checks, the remove item.
    EXPECT_TRUE(ZelfdePlaatje(d.Tree->currentItem()->icon(0), TDlgPluginNieuw::Plaatje(7)));
    EXPECT_TRUE(ZelfdePlaatje(d.Tree->topLevelItem(0)->icon(0), TDlgPluginNieuw::Plaatje(0)));
    EXPECT_TRUE(ZelfdePlaatje(d.MitVerwijderen->icon(), TDlgPluginNieuw::Plaatje(6)));
}

TEST_F(TDlgPluginNieuwTest, EveryPictureNumberHasItsOwnPictureAndOthersNone)
{
    // Every pair is compared, in both orders, so two numbers that share a picture are caught
    // whichever comes first.
    const int nummers[] = {0, 1, 6, 7, 8, 9, 10};
    for (int a : nummers) {
        SCOPED_TRACE(a);
        EXPECT_FALSE(TDlgPluginNieuw::Plaatje(a).isNull());
        for (int b : nummers)
            if (b != a) EXPECT_FALSE(ZelfdePlaatje(TDlgPluginNieuw::Plaatje(a), TDlgPluginNieuw::Plaatje(b))) << b;
    }
    // -1 and 11 lie just outside the numbers in use; 2 and 5 are the two ends of the gap between 1
    // and 6.
    for (int zonder : {-1, 2, 5, 11})
        EXPECT_TRUE(TDlgPluginNieuw::Plaatje(zonder).isNull()) << zonder;
}

TEST_F(TDlgPluginNieuwTest, TheBonusReportsRebuildTheLanguageMenuWhenInstalledOrRemoved)
{
    int taalmenu = 0;
    // Keeps the earlier callback and puts it back on leaving the test, also when an ASSERT returns
    // early. The callback set here refers to the local counter, so it must not stay behind; as
    // terug is declared after the counter, it is destroyed before it.
    struct Terug
    {
        PluginOmgeving::Taalmenu oud;
        ~Terug() { PluginOmgeving::ZetTaalmenu(std::move(oud)); }
    } terug{PluginOmgeving::ZetTaalmenu([&] { ++taalmenu; })};
    // An ASSERT in this lambda leaves only the lambda, not the test. The two packages differ in
    // nothing but their name, while both hold a language file, so the count of 0 and then 1 shows
    // that the name decides.
    const auto installeer = [&](const QString& naam) {
        const QString bron = m_dir.FilePath(naam + QStringLiteral(".qplg"));
        SchrijfPakket(bron, {{QStringLiteral("bonus.qplg"), "pluginname=" + naam.toUtf8() + "\r\nversion=1.0"},
                             {QStringLiteral("Language Stirwen/english.qtr"), "tabel"}});
        Dialoog().ToonInformatie(bron);
        ASSERT_TRUE(Dialoog().ButToevoegen->isEnabled()) << m_meldingen.join(u'|').toStdString();
        m_antwoorden = {6, 7};
        Dialoog().ButToevoegen->click();
        ASSERT_TRUE(m_dir.Exists(QStringLiteral("plugins/") + naam + QStringLiteral("/Language Stirwen/english.qtr")));
    };
    installeer(QStringLiteral("Andere rapporten"));
    EXPECT_EQ(taalmenu, 0);
    installeer(QStringLiteral("Bonus rapporten"));
    EXPECT_EQ(taalmenu, 1);

    TDlgPluginNieuw& d = Dialoog();
    // The node is looked up by its caption, because the tree was filled again after each
    // installation and its positions follow the sorting.
    for (int i = 0; i < d.Tree->topLevelItemCount(); ++i)
        if (d.Tree->topLevelItem(i)->text(0) == QStringLiteral("Bonus rapporten")) d.Tree->setCurrentItem(d.Tree->topLevelItem(i));
    ASSERT_EQ(d.Tree->currentItem()->text(0), QStringLiteral("Bonus rapporten"));
    m_antwoorden = {6};
    d.Verwijder();
    EXPECT_FALSE(m_dir.Exists(QStringLiteral("plugins/Bonus rapporten")));
    // One call for installing and one for removing.
    EXPECT_EQ(taalmenu, 2);
}

TEST_F(TDlgPluginNieuwTest, TheProgramModeHidesTheInstallPanel)
{
    m_lijst << Geinstalleerd(QStringLiteral("Stirwen"), "version=1.0");
    TDlgPluginNieuw& d = Dialoog(1);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Versiebeheer Stirwen"));
    EXPECT_FALSE(d.PanelInstall->isVisible());
    EXPECT_FALSE(d.MitVerwijderen->isEnabled());
    EXPECT_EQ(d.Tree->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 8);
}

TEST_F(TDlgPluginNieuwTest, PastingIntoTheAddressFieldShowsTheDescriptionAtOnce)
{
    const QString bron = m_dir.Write(QStringLiteral("kandidaat.txt"), "pluginname=Kwartier\r\nversion=1.0");
    TDlgPluginNieuw& d = Dialoog();
    // Press and release are sent separately and straight to the field, as the keyboard would do:
    // the press changes the text, and the release is a second event that the dialog may act on.
    const auto toets = [&](QEvent::Type soort, Qt::KeyboardModifiers mods, const QString& tekst) {
        QKeyEvent e(soort, Qt::Key_V, mods, tekst);
        QCoreApplication::sendEvent(d.URL, &e);
    };
    QApplication::clipboard()->setText(bron);
    d.URL->setFocus();
    toets(QEvent::KeyPress, Qt::ControlModifier, QString());
    toets(QEvent::KeyRelease, Qt::ControlModifier, QString());
    EXPECT_EQ(d.URL->text(), bron);
    EXPECT_EQ(d.HuidigAdres(), bron);
    EXPECT_TRUE(d.Toegestaan());
    EXPECT_TRUE(d.ButToevoegen->isEnabled()) << m_meldingen.join(u'|').toStdString();

    // A typed "v" changes the field and shows nothing: the description waits for Enter.
    d.URL->selectAll();
    toets(QEvent::KeyPress, Qt::NoModifier, QStringLiteral("v"));
    toets(QEvent::KeyRelease, Qt::NoModifier, QStringLiteral("v"));
    EXPECT_EQ(d.URL->text(), QStringLiteral("v"));
    // Changing the field withdraws the permission at once, though HuidigAdres still holds the
    // description shown last. Otherwise the button could install something other than what the
    // field names.
    EXPECT_FALSE(d.Toegestaan());
    EXPECT_FALSE(d.ButToevoegen->isEnabled());
    EXPECT_EQ(d.HuidigAdres(), bron);
    EXPECT_TRUE(m_meldingen.isEmpty()) << m_meldingen.join(u'|').toStdString();
}

TEST_F(TDlgPluginNieuwTest, ASelectedNodeKeepsTheActiveSelectionColoursWithoutTheFocus)
{
    // A desktop whose inactive selection is grey.
    const QPalette oud = QApplication::palette();
    // The palette belongs to the whole application, so it is put back on every way out, a failed
    // ASSERT included, before it can colour later tests.
    struct Terug
    {
        QPalette p;
        ~Terug() { QApplication::setPalette(p); }
    } terug{oud};
    // Active and inactive get clearly different colours; with equal ones the test would pass
    // without the tree doing anything.
    QPalette grijs = oud;
    grijs.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 0, 200));
    grijs.setColor(QPalette::Active, QPalette::HighlightedText, QColor(255, 255, 0));
    grijs.setColor(QPalette::Inactive, QPalette::Highlight, QColor(190, 190, 190));
    grijs.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(0, 0, 0));
    QApplication::setPalette(grijs);

    m_lijst << Geinstalleerd(QStringLiteral("Alfa"), "version=1.0");
    TDlgPluginNieuw& d = Dialoog();
    ASSERT_NE(d.Tree->currentItem(), nullptr);
    for (const QPalette::ColorGroup groep : {QPalette::Active, QPalette::Inactive}) {
        EXPECT_EQ(d.Tree->palette().color(groep, QPalette::Highlight), QColor(0, 0, 200)) << groep;
        EXPECT_EQ(d.Tree->palette().color(groep, QPalette::HighlightedText), QColor(255, 255, 0)) << groep;
    }
    // Drawn so, whether or not the window is active: the row beside its text.
    const QRect rij = d.Tree->visualItemRect(d.Tree->currentItem());
    ASSERT_TRUE(rij.isValid());
    const QImage beeld = d.Tree->viewport()->grab().toImage();
    // Four pixels in from the right edge and halfway down the row, clear of the short text, so the
    // point shows the selection's background.
    const QColor punt = beeld.pixelColor(rij.right() - 4, rij.center().y());
    // The differences of the three channels are added up and may reach 24, which leaves room for
    // slight shading. The inactive grey would give 190 + 190 + 10 = 390.
    EXPECT_LE(std::abs(punt.red() - 0) + std::abs(punt.green() - 0) + std::abs(punt.blue() - 200), 24)
        << punt.name().toStdString();

    // Another palette later: the tree follows its active colours.
    QPalette groen = grijs;
    // Only the active colour changes, and the inactive one in this palette is still grey. Green in
    // the tree's inactive group can therefore only come from following the active group again.
    groen.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 150, 0));
    QApplication::setPalette(groen);
    QCoreApplication::processEvents();
    EXPECT_EQ(d.Tree->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(0, 150, 0));
}

// The information pane on the real web engine, against a page of the loopback
// server over https: the page loads, its script does not run, and neither its
// refresh, its script nor a redirect reaches a plain http address; a frame
// pointing at a "[PLUGIN]" link shows no description and installs nothing.
TEST_F(TDlgPluginNieuwTest, ARemotePageRunsNoScriptAndFollowsNothingToHttp)
{
    // A second server that speaks plain http and answers every path. Its request count is the
    // proof: whatever gets out to http, by whichever route, is counted there.
    LoopbackHttpServer http;
    http.Serve("GET", "/.*", 200, "weg");
    const std::string weg = http.Url(QStringLiteral("/")).toStdString();
    const std::string pagina =
        "<html><head><title>Informatie</title><meta http-equiv=\"refresh\" content=\"0; url=" + weg +
        "verversen\"></head><body><script>document.title = 'script'; location.href = '" + weg +
        "script';</script><img src=\"" + weg + "plaatje.png\"><iframe src=\"" +
        m_server.Url(QStringLiteral("/x/[PLUGIN]")).toStdString() + m_server.Url(QStringLiteral("/kwartier.txt")).toStdString() +
        "\"></iframe><p>Kwartier</p></body></html>";
    m_server.Serve("GET", "/info.html", 200, pagina, "text/html");
    // The address is captured by value because the handler stays with the fixture's server, which
    // outlives the locals of this test.
    m_server.Get("/omleiding", [weg](const httplib::Request&, httplib::Response& r) { r.set_redirect(weg + "omleiding"); });
    Publiceer("/kwartier.txt", "pluginname=Kwartier\r\nversion=1.0");
    // The names are already in sorted order, so "Informatie" is both the first entry and the top
    // node: opening the dialog loads its page, and node 1 is the redirect.
    m_lijst << Geinstalleerd(QStringLiteral("Informatie"), "version=1.0\r\ninfo=" + m_server.Url(QStringLiteral("/info.html")).toUtf8())
            << Geinstalleerd(QStringLiteral("Omleiding"), "version=1.0\r\ninfo=" + m_server.Url(QStringLiteral("/omleiding")).toUtf8());

    const auto paden = [&] {
        QStringList uit;
        for (const LoopbackHttpServer::Received& r : m_server.Requests())
            uit << QString::fromStdString(r.path);
        return uit;
    };
    // Handles events until the condition holds or the time is up. The condition is asked once more
    // at the end, so something that came true in the last round still counts.
    const auto wacht = [](const std::function<bool()>& klaar, int ms) {
        QElapsedTimer klok;
        klok.start();
        while (!klaar() && klok.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return klaar();
    };
    TDlgPluginNieuw& d = Dialoog();
    ASSERT_EQ(d.Tree->currentItem()->text(0), QStringLiteral("Informatie"));
    QWidget* paneel = d.BrowserWidget();
    // Read by property name, so the test needs no web engine type.
    const auto titel = [paneel] { return paneel->property("title").toString(); };
    // Either title ends the wait. Should the script run after all, the test then fails on the
    // title below with a clear message instead of running out its 30 seconds.
    ASSERT_TRUE(wacht([&] { return titel() == QStringLiteral("Informatie") || titel() == QStringLiteral("script"); }, 30'000))
        << "the page did not load: " << titel().toStdString() << " " << paden().join(u' ').toStdString();
    // A condition that never holds makes this a plain pause with events handled. The refresh, the
    // script, the image and the frame get time to act; without it the zero counts below could
    // merely mean that nothing had happened yet.
    wacht([] { return false; }, 1500);
    EXPECT_EQ(titel(), QStringLiteral("Informatie")) << "the page's script ran";
    EXPECT_TRUE(paden().contains(QStringLiteral("/info.html")));
    EXPECT_FALSE(paden().contains(QStringLiteral("/kwartier.txt"))) << paden().join(u' ').toStdString();
    EXPECT_EQ(http.RequestCount(), 0u);
    EXPECT_TRUE(d.HuidigAdres().isEmpty());
    EXPECT_FALSE(d.Toegestaan());
    EXPECT_FALSE(d.ButToevoegen->isEnabled());

    // A page that redirects to http.
    d.Tree->setCurrentItem(d.Tree->topLevelItem(1));
    // First the https server must have been asked for the redirect; only then does the absence of
    // http requests after the pause say that it was not followed.
    ASSERT_TRUE(wacht([&] { return paden().contains(QStringLiteral("/omleiding")); }, 30'000));
    wacht([] { return false; }, 1500);
    EXPECT_EQ(http.RequestCount(), 0u);
    EXPECT_TRUE(d.HuidigAdres().isEmpty());
    EXPECT_FALSE(m_dir.Exists(QStringLiteral("plugins/Kwartier")));
    EXPECT_TRUE(m_meldingen.isEmpty()) << m_meldingen.join(u'|').toStdString();
}

} // namespace

// The small commands of the main window: the language menu and the switch of
// the interface language, the support forum, the summary window, the check of
// the shown person and the hidden command that opens an existing overview.
#include "BoomVensterFixture.h"

#include "base/Translate.h"
#include "mainwindow/HoofdvensterDelen.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenFolder.h"
#include "support/LogCapture.h"
#include "support/ShellOpenRecorder.h"
#include "tree/Stamboom.h"
#include "ui/personenlijst/TFrmSamenvatting.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using Nsprogrammasettings::ProgramSettings;

// Gives a test a language folder to fill with Tabel, and reads the resulting menu back through
// Items and Item. The menu follows the folder when MenuTaalClick runs, so write the tables before
// calling that.
class TaalOpdrachtenTest : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        BoomVensterFixture::SetUp();
        // This file is not written by the fixture, so the tests do not depend on stored settings.
        Nsprogrammasettings::ReadProgramSettings(m_dir.FilePath(QStringLiteral("ontbreekt.ini")));
        // A copy of the steps as the base fixture left them, from which the check test builds its
        // own variants.
        m_controle = m_hoofdvensterDiensten->Controles;
        // Opening a QFile for writing does not create missing folders, so Tabel needs this one to
        // exist.
        QDir().mkpath(nsStirwenFolder::LanguageFolder());
    }

    void TearDown() override
    {
        // The window goes before the texts it uses. The translation table is shared by the whole
        // process and would otherwise carry a switched language into later tests.
        m_venster.reset();
        Translate::Instance().Clear();
        BoomVensterFixture::TearDown();
    }

    // The default content translates one word, enough to see which language is active; an empty
    // array makes a table without translations. A failed open leaves just this helper, and the
    // test runs on.
    void Tabel(const QString& naam, const QByteArray& inhoud = "\"Personen\" \"Persons\"\r\n")
    {
        QFile f(nsStirwenFolder::LanguageFolder() + naam);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhoud);
    }

    QMenu* Taal() { return qobject_cast<QMenu*>(Venster().Control(QStringLiteral("MenuTaal"))); }

    // Writes the menu as plain texts in menu order, with " *" behind a checked item, so that
    // order, names and check mark are compared in one go.
    QStringList Items()
    {
        QStringList uit;
        for (const QAction* a : Taal()->actions())
            uit << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
        return uit;
    }

    // Compares the exact text and gives null when nothing matches. The tests trigger the result
    // directly, so the menu must have been filled and the name listed.
    QAction* Item(const QString& tekst)
    {
        for (QAction* a : Taal()->actions())
            if (a->text() == tekst) return a;
        return nullptr;
    }

    HoofdvensterDelen::ControleStappen m_controle;
};

} // namespace

TEST_F(TaalOpdrachtenTest, TheMenuListsTheTablesWithoutRegardToCase)
{
    struct Geval
    {
        // Tables to write, in this order; the listing must not depend on it.
        QStringList bestanden;
        QStringList verwacht;
        // Folders to make beside the tables; empty in the cases about files alone.
        QStringList mappen;
    };
    // The row with "Fries" is the one that shows the case rule: by character code the capital F
    // comes before the small e, yet "engels" must be first. "nederlands" carries the mark because
    // no other language was chosen; where it is not listed, no item is marked.
    const Geval gevallen[] = {
        {{"nederlands.qtr", "engels.qtr", "Duits.qtr"}, {"Duits", "engels", "nederlands *"}, {}},
        {{"Duits.qtr", "nederlands.qtr", "engels.qtr"}, {"Duits", "engels", "nederlands *"}, {}},
        {{"engels.qtr", "Duits.qtr", "nederlands.qtr", "leesmij.txt"}, {"Duits", "engels", "nederlands *"}, {}},
        // A name as plain text: the ampersand is no accelerator.
        {{"a&b.qtr"}, {"a&&b"}, {}},
        // Folders named *.qtr are listed as well; hidden names and other folders are not.
        {{"engels.qtr", ".verborgen.qtr"}, {"engels", "Fries", "nederlands *"}, {"Fries.qtr", "nederlands.qtr", "oud", ".oud.qtr"}},
        {{}, {"Fries"}, {"Fries.qtr"}},
    };
    for (const Geval& g : gevallen) {
        // The folder starts empty for each case while the window stays the same, so filling the
        // menu has to replace the items of the case before and not add to them.
        QDir(nsStirwenFolder::LanguageFolder()).removeRecursively();
        QDir().mkpath(nsStirwenFolder::LanguageFolder());
        for (const QString& b : g.bestanden)
            Tabel(b);
        for (const QString& m : g.mappen)
            ASSERT_TRUE(QDir().mkpath(nsStirwenFolder::LanguageFolder() + m));
        Venster().MenuTaalClick();
        // The file names are printed with a failure, to tell which case it was.
        EXPECT_EQ(Items(), g.verwacht) << g.bestanden.join(u' ').toStdString();
        EXPECT_TRUE(Taal()->menuAction()->isVisible());
        EXPECT_TRUE(qobject_cast<QAction*>(Venster().Control(QStringLiteral("MenuScheidingTaal")))->isVisible());
    }
}

TEST_F(TaalOpdrachtenTest, WithoutTablesTaalAndItsSeparatorAreHidden)
{
    // Starts with one table so that the menu is seen visible first; otherwise a menu that was
    // hidden all along would pass too.
    Tabel(QStringLiteral("engels.qtr"));
    Venster().MenuTaalClick();
    ASSERT_TRUE(Taal()->menuAction()->isVisible());
    QFile::remove(nsStirwenFolder::LanguageFolder() + QStringLiteral("engels.qtr"));
    // Removing the file is not enough for the test: the click handler is what reads the folder
    // again.
    Venster().MenuTaalClick();
    EXPECT_TRUE(Taal()->actions().isEmpty());
    EXPECT_FALSE(Taal()->menuAction()->isVisible());
    EXPECT_FALSE(qobject_cast<QAction*>(Venster().Control(QStringLiteral("MenuScheidingTaal")))->isVisible());
}

TEST_F(TaalOpdrachtenTest, ALanguageItemSwitchesTheTextsAndIsRemembered)
{
    Tabel(QStringLiteral("engels.qtr"));
    // The empty table makes the way back visible: "Personen" has no entry in it, so the text
    // itself is returned and nothing of the English table may remain.
    Tabel(QStringLiteral("nederlands.qtr"), QByteArray());
    // An open tree is needed for a shown person, whose number must be the same after the switch.
    ASSERT_TRUE(Venster().OpenBestand(BewaardeBoom(QStringLiteral("taal.stwf"), 10), false));
    const std::uint32_t getoond = Venster().Persoon()->Nummer();
    Venster().MenuTaalClick();
    // One trigger must change three things together: the active texts, the stored language name
    // and the check mark.
    Item(QStringLiteral("engels"))->trigger();
    EXPECT_EQ(Vertaal(QStringLiteral("Personen")), QStringLiteral("Persons"));
    EXPECT_EQ(ProgramSettings.Main.Language, QStringLiteral("engels"));
    EXPECT_EQ(Items(), (QStringList{"engels *", "nederlands"}));
    // The person is shown again.
    EXPECT_EQ(Venster().Persoon()->Nummer(), getoond);

    Item(QStringLiteral("nederlands"))->trigger();
    EXPECT_EQ(Vertaal(QStringLiteral("Personen")), QStringLiteral("Personen"));
    EXPECT_EQ(ProgramSettings.Main.Language, QStringLiteral("nederlands"));
    EXPECT_EQ(Items(), (QStringList{"engels", "nederlands *"}));
}

// Covers three failures: a file gone since the menu was filled, an encoding that is refused and a
// folder in place of a file. The byte array gets its length, 8, explicitly because it contains
// zero bytes, at which a plain C string would end.
TEST_F(TaalOpdrachtenTest, ATableThatCannotBeReadKeepsTheLanguageAndSaysSo)
{
    Tabel(QStringLiteral("engels.qtr"));
    Tabel(QStringLiteral("weg.qtr"));
    // UTF-32 is refused by the reader.
    Tabel(QStringLiteral("utf32.qtr"), QByteArray("\xFF\xFE\x00\x00\"\x00\x00\x00", 8));
    // A folder of that name is listed but is no table.
    ASSERT_TRUE(QDir().mkpath(nsStirwenFolder::LanguageFolder() + QStringLiteral("map.qtr")));
    Venster().MenuTaalClick();
    // English is loaded first so that a lost language shows: after a failed switch the text must
    // still be "Persons", whereas without a table it would be "Personen".
    Item(QStringLiteral("engels"))->trigger();
    ASSERT_EQ(Vertaal(QStringLiteral("Personen")), QStringLiteral("Persons"));
    const QString titel = Venster().windowTitle();

    // Removed after the menu was filled, so the item is still there but its file is not.
    QFile::remove(nsStirwenFolder::LanguageFolder() + QStringLiteral("weg.qtr"));
    for (const char* naam : {"weg", "utf32", "map"}) {
        // Cleared for each name, so that the size of 1 counts the message of this trigger alone.
        m_meldingen.clear();
        Item(QString::fromLatin1(naam))->trigger();
        ASSERT_EQ(m_meldingen.size(), 1) << naam;
        EXPECT_NE(m_meldingen[0].indexOf(QString::fromLatin1(naam) + QStringLiteral(".qtr")), -1)
            << m_meldingen[0].toStdString();
        EXPECT_EQ(ProgramSettings.Main.Language, QStringLiteral("engels")) << naam;
        // "weg" stays listed, as a failed switch does not read the folder again. The mark must be
        // on "engels", although triggering a checkable action changes its own mark.
        EXPECT_EQ(Items(), (QStringList{"engels *", "map", "utf32", "weg"})) << naam;
        EXPECT_EQ(Vertaal(QStringLiteral("Personen")), QStringLiteral("Persons")) << naam;
        EXPECT_EQ(Venster().windowTitle(), titel) << naam;
    }
}

TEST_F(TaalOpdrachtenTest, OnlineSupportOpensOnlyAWebAddressAndHidesWithoutOne)
{
    QAction* support = qobject_cast<QAction*>(Venster().Control(QStringLiteral("MenuHelpOnlineSupport")));
    ASSERT_NE(support, nullptr);
    EXPECT_FALSE(support->isVisible());
    auto* help = qobject_cast<QMenu*>(Venster().Control(QStringLiteral("MenuHelp")));
    ASSERT_NE(help, nullptr);
    struct Geval
    {
        const char* adres;
        // Null when nothing may be opened.
        const char* geopend;
    };
    // Accepted are http and https with a host. The others fail on another scheme, on no scheme at
    // all or on a missing host.
    const Geval gevallen[] = {
        {"https://forum.example.org/stirwen", "https://forum.example.org/stirwen"},
        {"http://forum.example.org/", "http://forum.example.org/"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"forum.example.org", nullptr},
        {"https://", nullptr},
    };
    for (const Geval& g : gevallen) {
        // A new recorder for each case, so its calls are those of this address.
        ShellOpenRecorder opener;
        ProgramSettings.Main.SupportForum = QString::fromLatin1(g.adres);
        // The item's visibility is worked out when the Help menu is about to show, so the signal
        // is sent by hand after each change of the setting.
        Q_EMIT help->aboutToShow();
        // Any text in the setting shows the item, even a refused one; the address is judged when
        // the item is triggered.
        EXPECT_TRUE(support->isVisible()) << g.adres;
        support->trigger();
        EXPECT_EQ(opener.Calls(), g.geopend ? QStringList{QString::fromLatin1(g.geopend)} : QStringList()) << g.adres;
    }
    ProgramSettings.Main.SupportForum.clear();
    Q_EMIT help->aboutToShow();
    EXPECT_FALSE(support->isVisible());
}

TEST_F(TaalOpdrachtenTest, TheSummaryOpensAtFiveFive)
{
    ASSERT_TRUE(Venster().OpenBestand(BewaardeBoom(QStringLiteral("samenvatting.stwf"), 10), false));
    auto* actie = qobject_cast<QAction*>(Venster().Control(QStringLiteral("ActVensterSamenvatting")));
    ASSERT_NE(actie, nullptr);
    // Enabled by hand because trigger() does nothing on a disabled action.
    actie->setEnabled(true);
    actie->trigger();
    TFrmSamenvatting* samenvatting = nullptr;
    // The command does not hand out the window it opens, so it is looked up among the visible
    // top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<TFrmSamenvatting*>(w); s && s->isVisible()) samenvatting = s;
    ASSERT_NE(samenvatting, nullptr);
    EXPECT_EQ(samenvatting->pos(), QPoint(5, 5));
}

TEST_F(TaalOpdrachtenTest, ThePersonCheckReportsFindingsOrNone)
{
    ASSERT_TRUE(Venster().OpenBestand(BewaardeBoom(QStringLiteral("controle.stwf"), 10), false));
    const std::uint32_t nummer = Venster().Persoon()->Nummer();
    auto* actie = qobject_cast<QAction*>(Venster().Control(QStringLiteral("MenuPersoonControleer")));
    ASSERT_NE(actie, nullptr);
    actie->setEnabled(true);

    // Not installed: it says so.
    HoofdvensterDelen::ControleStappen stappen = m_controle;
    stappen.persoon = {};
    stappen.bevindingen = {};
    m_hoofdvensterDiensten->Controles = stappen;
    actie->trigger();
    EXPECT_EQ(m_meldingen, QStringList{"Controleer gegevens: deze functie is niet beschikbaar."});

    // No findings.
    std::vector<std::uint32_t> gevraagd;
    // An empty text means no findings. The numbers are kept to prove that the shown person was
    // checked, and once.
    stappen.persoon = [&gevraagd](Stamboom&, std::uint32_t p) {
        gevraagd.push_back(p);
        return QString();
    };
    m_hoofdvensterDiensten->Controles = stappen;
    m_meldingen.clear();
    actie->trigger();
    EXPECT_EQ(gevraagd, std::vector<std::uint32_t>{nummer});
    EXPECT_EQ(m_meldingen, QStringList{"Er zijn geen fouten gevonden."});

    // Findings: a log line and a row of the check list.
    std::vector<std::pair<std::uint32_t, QString>> rijen;
    stappen.persoon = [](Stamboom&, std::uint32_t) { return QStringLiteral("Geboren na overlijden"); };
    // Findings go to this callback instead of a message box, so the list of messages must stay
    // empty.
    stappen.bevindingen = [&rijen](TFrmPersoon&, std::uint32_t p, const QString& t) { rijen.emplace_back(p, t); };
    m_hoofdvensterDiensten->Controles = stappen;
    m_meldingen.clear();
    // Made before the trigger, so that the line written by the check is caught.
    LogCapture log;
    actie->trigger();
    EXPECT_TRUE(m_meldingen.isEmpty());
    ASSERT_EQ(rijen.size(), 1u);
    EXPECT_EQ(rijen[0], std::make_pair(nummer, QStringLiteral("Geboren na overlijden")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Controle persoon [%1]: Geboren na overlijden").arg(nummer)));
}

TEST_F(TaalOpdrachtenTest, AnExistingOverviewOpensInThePreviewAndItsItemStaysHidden)
{
    auto* item = qobject_cast<QAction*>(Venster().Control(QStringLiteral("Openbestaandoverzicht1")));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isVisible());
    QStringList getoond;
    m_hoofdvensterDiensten->ToonOverzicht = [&getoond](TFrmPersoon&, const QString& pad) { getoond << pad; };
    // Called directly, since the hidden item gives the user no way to it. The path is passed on
    // unchanged; the empty one on the next line must not reach the preview, which leaves one
    // entry.
    Venster().ToonBestaandOverzicht(QStringLiteral("/tmp/overzicht.html"));
    Venster().ToonBestaandOverzicht(QString());
    EXPECT_EQ(getoond, QStringList{"/tmp/overzicht.html"});
}

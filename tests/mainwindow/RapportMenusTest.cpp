// The report and template menus of the main window built from small template
// folders, the report path of an item, the recent reports, the library folder
// of a plug-in package, and the report start with its modifier keys, run on a
// real window with a real tree and the report run replaced by a recorder.

#include "BoomVensterFixture.h"

#include "base/nsStirwen.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "support/ModalAnswerer.h"
#include "support/ShellOpenRecorder.h"
#include "tree/Stamboom.h"
#include "ui/StirwenForm.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Nsprogrammasettings::ProgramSettings;

// A menu as text: a submenu "caption(...)", an item "caption#tag".
QString Schets(const QMenu* menu)
{
    // Walks the menu in display order and calls itself for submenus, so one string checks order,
    // nesting and tags together. A folder "Eigen" with item "e" of tag 2 becomes "Eigen(e#2)". The
    // tag of a submenu itself is not shown.
    QStringList delen;
    for (const QAction* item : menu->actions()) {
        if (item->isSeparator()) continue;
        if (const QMenu* sub = item->menu())
            delen << item->text() + QLatin1Char('(') + Schets(sub) + QLatin1Char(')');
        else
            delen << item->text() + QLatin1Char('#') + QString::number(Tag(item));
    }
    return delen.join(QLatin1Char(' '));
}

// One row of the folder test: the files to lay out, the two numbers that steer the filling, and
// the expected menu in the notation of Schets.
struct MenuGeval
{
    const char* naam;
    std::vector<const char*> bestanden; // files, a name ending in '/' is an empty folder
    // Passed to VulRapportMenu, where it selects which folders take part. It is separate from the
    // tag: two rows share kind 5 but have tags 0 and 2.
    int soort;
    int tag; // the tag of the menu filled
    const char* verwacht;
};

// Writes template files, opens a window on a tree and swaps the report run for a recorder. Start
// must come before a test looks at m_runs, because it installs the recorder; tests that only build
// menus do without it.
class RapportMenusTest : public BoomVensterFixture
{
protected:
    // Files under a folder of the test, with a line of text each.
    QString Maak(const QString& map, const std::vector<const char*>& bestanden)
    {
        const QString root = m_dir.MakeDir(map);
        for (const char* b : bestanden) {
            const QString naam = QString::fromUtf8(b);
            if (naam.endsWith(QLatin1Char('/')))
                m_dir.MakeDir(map + QLatin1Char('/') + naam);
            else
                m_dir.WriteText(map + QLatin1Char('/') + naam, QStringLiteral("sjabloon"));
        }
        // The closing slash matches the form of the standard folder paths, to which the tests
        // append names directly.
        return root + QLatin1Char('/');
    }

    // Callers append a relative name without adding a separator, so both functions must return a
    // path that ends in a slash.
    QString Sjablonen() const { return nsStirwenFolder::TemplatesFolder(); }
    QString Plugins() const { return nsStirwenFolder::PluginFolder(); }

    // A template file at a full path.
    static QString Schrijf(const QString& pad)
    {
        // QFile does not create missing folders when it opens a file for writing, so the path is
        // made first.
        QDir().mkpath(QFileInfo(pad).absolutePath());
        QFile f(pad);
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("sjabloon");
        return pad;
    }

    // The window with a saved tree of 4 persons open, the report run recorded.
    void Start()
    {
        const QString pad = BewaardeBoom(QStringLiteral("Rapport.stwf"), 4, &m_start);
        ASSERT_FALSE(pad.isEmpty());
        Venster().show();
        ASSERT_TRUE(Venster().Opstarten(pad));
        ASSERT_NE(Venster().Boom(), nullptr);
        // Drops whatever was reported while the tree opened, so that tests can compare the whole
        // message list with what their own report start adds.
        m_meldingen.clear();
        // Copies the order into a Run, since the order is passed by reference and the tests look
        // at it after the call has returned.
        m_hoofdvensterDiensten->StartRapport = [this](TFrmPersoon&, const HoofdvensterDelen::RapportOpdracht& o) {
            // Filled by position, so this list must keep the order of the members of Run. A
            // missing start person is recorded as number 0.
            Run run{o.pad,  o.lib,     o.ctrl,
                    o.alt,  o.privacy, o.startPersoon ? o.startPersoon->Persoon.Nummer : 0u,
                    o.boom, o.waarde};
            m_runs.push_back(run);
        };
    }

    QMenu* Menu(const char* naam)
    {
        // Gives null when the name is unknown or belongs to something other than a menu.
        return qobject_cast<QMenu*>(Venster().Control(QString::fromLatin1(naam)));
    }

    QStringList Recent() const
    {
        // Copies the slots in stored order, the empty ones included, so a test can also see where
        // the list ends.
        QStringList lijst;
        for (const QString& r : ProgramSettings.Path.RecentReports)
            lijst << r;
        return lijst;
    }

    // What one report start handed over, kept for checking afterwards.
    struct Run
    {
        QString pad;
        QString lib;
        bool ctrl;
        bool alt;
        bool privacy;
        std::uint32_t persoon;
        Stamboom* boom;
        int waarde;
    };
    // One entry per started report. Tests that loop over cases clear it first, so that a size of 1
    // refers to the current case.
    std::vector<Run> m_runs;
    // Number of the person a run is expected to start from, filled in by BewaardeBoom.
    std::uint32_t m_start = 0;
};

TEST_F(RapportMenusTest, FoldersGiveMenusWithSubmenusFirstInLowerCaseOrder)
{
    // Sorting ignores case: in the last row E comes after d, while plain character order would put
    // it first. That row also shows the tags: a .qsj item takes the tag of its menu, here 2, a
    // .lnk gets 3 and a .qlnk gets 4, while the .txt file and the name starting with a hyphen are
    // left out.
    const MenuGeval gevallen[] = {
        {"text reports: the two standard folders only",
         {"Stirwen-rapporten/Parenteel.qsj", "CBG-rapporten/Gezinsblad (CBG).qsj", "Eigen/x.qsj", "los.qsj"},
         0,
         0,
         "CBG-rapporten(Gezinsblad (CBG)#0) Stirwen-rapporten(Parenteel#0)"},
        {"graphic reports without the folder level",
         {"Grafische rapporten/zeta.qsj", "Grafische rapporten/Alfa.qsj", "Grafische rapporten/Mu.qsj",
          "Stirwen-rapporten/a.qsj"},
         1,
         1,
         "Alfa#1 Mu#1 zeta#1"},
        {"plug-ins: hidden, library and empty folders left out",
         {"-Alle sjablonen/x.qsj", "lib User/y.qsj", "LIB STIRWEN/z.qsj", "Eigen/e.qsj", "Leeg/",
          "Stirwen-rapporten/s.qsj"},
         2,
         2,
         "Eigen(e#2)"},
        {"a folder before a template whatever the names",
         {"aaa.qsj", "zzz/t.qsj", "Mmm/diep/u.qsj"},
         5,
         0,
         "Mmm(diep(u#0)) zzz(t#0) aaa#0"},
        {"extensions in any case, links get their own kind",
         {"b.QSJ", "a.qlnk", "c.txt", "d.lnk", "-verborgen.qsj", "E.qsj"},
         5,
         2,
         "a#4 b#2 d#3 E#2"},
    };
    int n = 0;
    for (const MenuGeval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // A new numbered folder for each row keeps the files of earlier rows out of the menu.
        const QString map = Maak(QStringLiteral("menu%1").arg(++n), g.bestanden);
        QMenu root;
        // Set before filling, because the template items take their tag from the action of the
        // menu they are put in.
        ZetTag(root.menuAction(), g.tag);
        TFrmPersoon::VulRapportMenu(&root, map, g.soort, {});
        EXPECT_EQ(Schets(&root), QString::fromUtf8(g.verwacht));
    }
}

TEST_F(RapportMenusTest, ReportPopupIsBuiltFromTheFoldersAndRecentList)
{
    Schrijf(Sjablonen() + QStringLiteral("Stirwen-rapporten/Kwartierstaat.qsj"));
    Schrijf(Sjablonen() + QStringLiteral("CBG-rapporten/Stamreeks (CBG).qsj"));
    Schrijf(Sjablonen() + QStringLiteral("Grafische rapporten/Parenteel (Grafisch).qsj"));
    // The folder with the leading hyphen stays out of the user menu, yet a template in it is still
    // accepted in the recent list, as the checks below show.
    const QString bonus = Schrijf(Plugins() + QStringLiteral("-Alle sjablonen/Bonus/Tijdlijn.qsj"));
    const QString eigen = Schrijf(Plugins() + QStringLiteral("Eigen/Lijst.qsj"));
    const QString tekst = Sjablonen() + QStringLiteral("Stirwen-rapporten/Kwartierstaat.qsj");
    const QString buiten = Schrijf(m_dir.FilePath(QStringLiteral("elders/Los.qsj")));
    // Five slots with one repeat and one path outside both folders. Three survive in their old
    // order: bonus, tekst, eigen.
    const QString lijst[] = {bonus, tekst, bonus, buiten, eigen};
    for (int i = 0; i < 5; ++i)
        ProgramSettings.Path.RecentReports[i] = lijst[i];

    Venster().RapportMenuOpbouwen();
    EXPECT_EQ(Schets(Menu("MenuOverzichtenTekst")),
              QStringLiteral("CBG-rapporten(Stamreeks (CBG)#0) Stirwen-rapporten(Kwartierstaat#0)"));
    EXPECT_EQ(Schets(Menu("MenuOverzichtenGrafisch")), QStringLiteral("Parenteel (Grafisch)#1"));
    EXPECT_EQ(Schets(Menu("MenuGebruiker")), QStringLiteral("Eigen(Lijst#2)"));
    // The repeated entry and the one outside both folders are dropped from the list.
    EXPECT_EQ(Recent().mid(0, 4), (QStringList{bonus, tekst, eigen, QString()}));
    // Recent items carry tag 6 and show the name, a tab, and the path within the template or
    // plug-in folder joined with " > ". Qt draws the part after the tab in the shortcut column.
    // The level "-Alle sjablonen" is left out, so Bonus comes first in that path.
    EXPECT_EQ(
        Schets(Menu("MenuRecenteRapporten")),
        QStringLiteral("Tijdlijn\tBonus > Tijdlijn#6 Kwartierstaat\tStirwen-rapporten > Kwartierstaat#6 "
                       "Lijst\tEigen > Lijst#6"));
    const QList<QAction*> recent = Menu("MenuRecenteRapporten")->actions();
    ASSERT_EQ(recent.size(), 3);
    // The help context is the index in the tidied list: eigen stood in slot 4 and is now number 2.
    EXPECT_EQ(HelpContext(recent[2]), 2);
    // The tooltip holds the full path, which the caption shortens.
    EXPECT_EQ(recent[2]->toolTip(), eigen);
    EXPECT_TRUE(Menu("MenuGebruiker")->menuAction()->isEnabled());

    // Built again, the menus hold what the folders hold once, not twice.
    Venster().RapportMenuOpbouwen();
    EXPECT_EQ(Schets(Menu("MenuGebruiker")), QStringLiteral("Eigen(Lijst#2)"));
    EXPECT_EQ(Menu("MenuRecenteRapporten")->actions().size(), 3);
}

TEST_F(RapportMenusTest, EmptyFoldersDisableTheUserAndTextMenus)
{
    // No template has been written here. The graphic menu stays enabled all the same, unlike the
    // other two.
    Venster().RapportMenuOpbouwen();
    EXPECT_FALSE(Menu("MenuGebruiker")->menuAction()->isEnabled());
    EXPECT_FALSE(Menu("MenuOverzichtenTekst")->menuAction()->isEnabled());
    EXPECT_TRUE(Menu("MenuOverzichtenGrafisch")->menuAction()->isEnabled());
}

TEST_F(RapportMenusTest, AnItemLeadsToItsTemplateFile)
{
    Start();
    const QString kwartier = Schrijf(Sjablonen() + QStringLiteral("Stirwen-rapporten/Kwartierstaat.qsj"));
    const QString grafisch =
        Schrijf(nsStirwenFolder::GraphicReportsFolder() + QStringLiteral("Stamreeks (Grafisch).qsj"));
    // The ampersand tests the caption: Qt reads a single one as a mnemonic mark, so the item must
    // be called "Jan && Piet" while the report path keeps one.
    const QString diep = Schrijf(Plugins() + QStringLiteral("Pak/Sub/Jan & Piet.qsj"));
    const QString doel = Schrijf(Plugins() + QStringLiteral("Pak/Doel.qsj"));
    // The link file holds the name of its target, relative to its own folder. WriteText takes a
    // path within the test folder, hence the conversion.
    m_dir.WriteText(QDir(m_dir.Path()).relativeFilePath(Plugins() + QStringLiteral("Pak/Naar.qlnk")),
                    QStringLiteral("Doel.qsj"));
    // Built after the files are written, since the menus reflect what the folders hold at this
    // moment.
    Venster().RapportMenuOpbouwen();

    // Follows the captions in the route: the names before the last must be submenus, and the last
    // one is the item itself. Gives null as soon as a name is not found.
    const auto item = [](const QMenu* menu, const QStringList& route) -> QAction* {
        const QMenu* m = menu;
        for (int i = 0; i + 1 < route.size(); ++i) {
            // Reset on each level, so a missing submenu ends the search instead of leaving it on
            // the wrong menu.
            const QMenu* volgende = nullptr;
            for (QAction* a : m->actions())
                if (a->text() == route[i]) volgende = a->menu();
            if (!volgende) return nullptr;
            m = volgende;
        }
        for (QAction* a : m->actions())
            if (a->text() == route.back()) return a;
        return nullptr;
    };
    // The report path is what the item's place in the menu spells out; the file is what must run.
    // They differ for a link: "Pak/Naar" runs Doel.qsj.
    struct Geval
    {
        const char* menu;
        QStringList route;
        QString rapportPad;
        QString bestand;
    };
    // One text template is reached through two menus and must give the same path and file in both.
    // The graphic report has no folder level in its path, because its menu has none.
    const Geval gevallen[] = {
        {"PupVoorgeslacht",
         {"Stirwen-rapporten", "Kwartierstaat"},
         "Stirwen-rapporten/Kwartierstaat",
         kwartier},
        {"PupGrafischVoorgeslacht", {"Stamreeks (Grafisch)"}, "Stamreeks (Grafisch)", grafisch},
        {"MenuOverzichtenTekst",
         {"Stirwen-rapporten", "Kwartierstaat"},
         "Stirwen-rapporten/Kwartierstaat",
         kwartier},
        {"MenuGebruiker", {"Pak", "Sub", "Jan && Piet"}, "Pak/Sub/Jan & Piet", diep},
        {"MenuGebruiker", {"Pak", "Naar"}, "Pak/Naar", doel},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.rapportPad.toStdString());
        QAction* a = item(Menu(g.menu), g.route);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(TFrmPersoon::RapportPad(a), g.rapportPad);
        m_runs.clear();
        a->trigger();
        ASSERT_EQ(m_runs.size(), 1u);
        // Canonical paths are compared because the same file may be spelled in different ways, for
        // instance through a symbolic link in the temporary folder.
        EXPECT_EQ(QFileInfo(m_runs[0].pad).canonicalFilePath(), QFileInfo(g.bestand).canonicalFilePath());
    }
}

TEST_F(RapportMenusTest, StartWithModifierKeys)
{
    Start();
    const QString grafisch =
        Schrijf(nsStirwenFolder::GraphicReportsFolder() + QStringLiteral("Stamreeks (Grafisch).qsj"));
    // This file is never written, so the path is well formed but leads nowhere.
    const QString ontbreekt = Sjablonen() + QStringLiteral("Stirwen-rapporten/Weg.qsj");

    // Missing file: the error, no run, the recent list as it was.
    Venster().StartRapport(ontbreekt, false, false, false);
    // The three flags of StartRapport are Ctrl, Shift and Alt, in that order. The whole list is
    // compared, so a second message would fail the test too.
    EXPECT_EQ(m_meldingen, QStringList{QStringLiteral("Rapport niet gevonden: ") + ontbreekt});
    EXPECT_TRUE(m_runs.empty());
    EXPECT_TRUE(Recent()[0].isEmpty());

    // No keys: the run gets the tree, the current person, the path and the value 11.
    Venster().StartRapport(grafisch, false, false, false);
    ASSERT_EQ(m_runs.size(), 1u);
    EXPECT_EQ(m_runs[0].pad, grafisch);
    EXPECT_EQ(m_runs[0].boom, Venster().Boom());
    EXPECT_EQ(m_runs[0].persoon, m_start);
    EXPECT_EQ(m_runs[0].waarde, 11);
    EXPECT_FALSE(m_runs[0].ctrl);
    EXPECT_FALSE(m_runs[0].alt);
    EXPECT_TRUE(m_runs[0].lib.isEmpty());
    // A report that was started goes to the top of the recent list.
    EXPECT_EQ(Recent()[0], grafisch);

    // Ctrl and Alt are handed to the run.
    Venster().StartRapport(grafisch, true, false, true);
    ASSERT_EQ(m_runs.size(), 2u);
    EXPECT_TRUE(m_runs[1].ctrl);
    EXPECT_TRUE(m_runs[1].alt);

    // Ctrl+Shift: the template opens in its own program, no run.
    ProgramSettings.Path.RecentReports[0].clear();
    {
        // Lives just for this block, so that it catches the file opening of this one call.
        ShellOpenRecorder shell;
        Venster().StartRapport(grafisch, true, true, false);
        EXPECT_EQ(shell.Calls(), QStringList{grafisch});
    }
    EXPECT_EQ(m_runs.size(), 2u);
    // The slot was cleared before the call, so an entry added by it would show here.
    EXPECT_TRUE(Recent()[0].isEmpty());

    // Shift on a graphic report: the preferences on their graphic page; Cancel runs nothing.
    {
        // Must exist before the call: the dialog is modal and StartRapport does not return until
        // it is closed.
        ModalAnswerer antwoord(QStringLiteral("Annuleer"));
        Venster().StartRapport(grafisch, false, true, false);
        EXPECT_TRUE(antwoord.AllAnswered());
    }
    // Page 3 belongs to graphic reports; the text report in the next test opens page 4.
    EXPECT_EQ(nsStirwenSettings::PreferencesMain.Tab, 3);
    EXPECT_EQ(m_runs.size(), 2u);
}

TEST_F(RapportMenusTest, ShiftOnATextReportOpensTheTextPageAndRunsAfterOk)
{
    Start();
    const QString tekst = Schrijf(Sjablonen() + QStringLiteral("Stirwen-rapporten/Parenteel.qsj"));
    nsStirwenSettings::ReadUserSettings(Program(QStringLiteral("Stirwen.ini")));
    // With the filter active a privacy question would come up as well, and nothing here answers
    // it.
    nsStirwenSettings::PreferencesPrivacy.Active = false;
    // The dialog ends with OK as its button would end it; the settings are then
    // stored and written by the preferences' own protocol.
    QString dialoog;
    // The timer is set before the call and fires inside the event loop of the modal dialog, while
    // StartRapport is still waiting. If no dialog is active then, the name stays empty and the
    // check below fails.
    QTimer::singleShot(50, [&dialoog] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialoog = d->objectName();
            // The value 1 is QDialog::Accepted.
            d->done(1);
        }
    });
    Venster().StartRapport(tekst, false, true, false);
    EXPECT_EQ(dialoog, QStringLiteral("Voorkeuren"));
    EXPECT_EQ(nsStirwenSettings::PreferencesMain.Tab, 4);
    // On failure the collected messages are printed, as they may tell why the run did not start.
    ASSERT_EQ(m_runs.size(), 1u) << m_meldingen.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_runs[0].pad, tekst);
    EXPECT_EQ(Recent()[0], tekst);
}

TEST_F(RapportMenusTest, CancelledPrivacyQuestionRunsNothing)
{
    Start();
    const QString tekst = Schrijf(Sjablonen() + QStringLiteral("Stirwen-rapporten/Parenteel.qsj"));
    // An active filter is what makes the start ask its question.
    nsStirwenSettings::PreferencesPrivacy.Active = true;
    {
        ModalAnswerer antwoord(QStringLiteral("BtnAnnuleer"));
        Venster().StartRapport(tekst, false, false, false);
        EXPECT_TRUE(antwoord.AllAnswered());
    }
    EXPECT_TRUE(m_runs.empty());
    // The report enters the recent list only when it goes ahead, so a cancelled one leaves the
    // slot empty.
    EXPECT_TRUE(Recent()[0].isEmpty());

    // Answered yes: the run respects the filter, and the flag is off afterwards.
    {
        ModalAnswerer antwoord(QStringLiteral("BtnJa"));
        Venster().StartRapport(tekst, false, false, false);
    }
    ASSERT_EQ(m_runs.size(), 1u);
    EXPECT_TRUE(m_runs[0].privacy);
    // The flag belongs to the thread, so if it stayed on it would affect later work on this
    // thread, not just this report.
    EXPECT_FALSE(nsStirwen::PrivacyForCurrentThread());
}

TEST_F(RapportMenusTest, WithoutTheReportDialogTheStartSaysSoAndKeepsTheRecentList)
{
    Start();
    // Must follow Start, which installs the recorder; an empty function stands for a program
    // without the report dialog.
    m_hoofdvensterDiensten->StartRapport = {};
    const QString tekst = Schrijf(Sjablonen() + QStringLiteral("Stirwen-rapporten/Parenteel.qsj"));
    Venster().StartRapport(tekst, false, false, false);
    // The message names the report by its file name without folder and extension.
    EXPECT_EQ(m_meldingen, QStringList{QStringLiteral("Parenteel: deze functie is niet beschikbaar.")});
    EXPECT_TRUE(Recent()[0].isEmpty());
}

TEST_F(RapportMenusTest, ElevenReportsPushTheFirstOffTheRecentList)
{
    Start();
    QStringList paden;
    // Creates and runs R0 to R10, one more than the list can hold.
    for (int i = 0; i < 11; ++i) {
        paden << Schrijf(Sjablonen() + QStringLiteral("Stirwen-rapporten/R%1.qsj").arg(i));
        Venster().StartRapport(paden.back(), false, false, false);
    }
    QStringList verwacht;
    // Newest first: R10 down to R1, with R0 gone. Recent returns the empty slots as well, so
    // equality also proves that there are exactly ten.
    for (int i = 10; i >= 1; --i)
        verwacht << paden[i];
    EXPECT_EQ(Recent(), verwacht);
    // Running one of the list again moves it to the top without dropping another.
    Venster().StartRapport(paden[5], false, false, false);
    // The list becomes 5, 10, 9, 8, 7, 6, 4, 3, 2, 1. The entry is moved and not added a second
    // time, so R1, the oldest, keeps its place at the end.
    EXPECT_EQ(Recent()[0], paden[5]);
    EXPECT_TRUE(Recent().contains(paden[1]));
}

TEST_F(RapportMenusTest, LibraryFolderOfAPluginPackage)
{
    const QString plugin = Plugins();
    // The .qplg file marks the folder of a package; the library folder is Lib next to it.
    Schrijf(plugin + QStringLiteral("Pak/pak.qplg"));
    Schrijf(plugin + QStringLiteral("Pak/Lib/x.dll"));
    // A package outside the plug-in folder, with its extension in capitals and no Lib folder on
    // disk. The expected path is still given, so the lookup does not depend on Lib being there.
    Schrijf(m_dir.FilePath(QStringLiteral("elders/Pak2/beschrijving.QPLG")));
    struct Geval
    {
        QString sjabloon;
        QString lib;
    };
    // The search goes up from the template to the nearest folder with a package mark: from Pak/a/b
    // it climbs two levels to Pak. A template directly in the plug-in folder, or under Zonder,
    // meets no mark and gives an empty path.
    const Geval gevallen[] = {
        {plugin + QStringLiteral("Pak/a/b/x.qsj"), plugin + QStringLiteral("Pak/Lib")},
        {plugin + QStringLiteral("Pak/x.qsj"), plugin + QStringLiteral("Pak/Lib")},
        {plugin + QStringLiteral("x.qsj"), QString()},
        {plugin + QStringLiteral("Zonder/a/x.qsj"), QString()},
        {m_dir.FilePath(QStringLiteral("elders/Pak2/sub/x.qsj")),
         m_dir.FilePath(QStringLiteral("elders/Pak2/Lib"))},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.sjabloon.toStdString());
        Schrijf(g.sjabloon);
        // Both sides are cleaned so that a closing slash makes no difference. The empty result is
        // kept apart, as it means that there is no package.
        EXPECT_EQ(QDir::cleanPath(TFrmPersoon::PluginLibMap(g.sjabloon)),
                  g.lib.isEmpty() ? QString() : QDir::cleanPath(g.lib));
    }
}

TEST_F(RapportMenusTest, StandardOverviewsStartTheirTemplatesWithTheKeysHeld)
{
    Start();
    // A reference, so the assignments below change the settings that the actions read.
    auto& paden = nsStirwenSettings::PreferencesReportPath;
    paden.TextAncestor = Schrijf(Sjablonen() + QStringLiteral("Stirwen-rapporten/Kwartierstaat.qsj"));
    paden.GraphicAncestor = Schrijf(nsStirwenFolder::GraphicReportsFolder() + QStringLiteral("KG.qsj"));
    paden.TextTreeRoot = Schrijf(Sjablonen() + QStringLiteral("Stirwen-rapporten/Persoonskaart.qsj"));
    paden.TextDecendant = Schrijf(Sjablonen() + QStringLiteral("Stirwen-rapporten/Parenteel.qsj"));
    paden.GraphicDecendant = Schrijf(nsStirwenFolder::GraphicReportsFolder() + QStringLiteral("PG.qsj"));
    struct Geval
    {
        const char* actie;
        QString pad;
    };
    const Geval gevallen[] = {{"ActOvzKSTekst", paden.TextAncestor},
                              {"ActOvzKSGrafisch", paden.GraphicAncestor},
                              {"ActOvzPRS", paden.TextTreeRoot},
                              {"ActOvzGENTekst", paden.TextDecendant},
                              {"ActOvzGENGrafisch", paden.GraphicDecendant}};
    // Stands in for the keys held down. The actions get no key arguments, so Alt must reach the
    // run through this value.
    m_toetsen = ssAlt;
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.actie);
        // Leaves just the run of the current action to be counted.
        m_runs.clear();
        qobject_cast<QAction*>(Venster().Control(QString::fromLatin1(g.actie)))->trigger();
        ASSERT_EQ(m_runs.size(), 1u);
        EXPECT_EQ(m_runs[0].pad, g.pad);
        EXPECT_TRUE(m_runs[0].alt);
        EXPECT_FALSE(m_runs[0].ctrl);
    }
    // The shortcut is compared in full, modifier included: Alt together with F1.
    EXPECT_EQ(qobject_cast<QAction*>(Venster().Control(QStringLiteral("ActOvzKSTekst")))->shortcut(),
              QKeySequence(Qt::ALT | Qt::Key_F1));
}

} // namespace

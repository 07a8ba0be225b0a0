// The tree of the reports window, the links and information pages of its
// nodes, and the reports an information page may start, on fixture folders.
#include "RapportenMappen.h"

#include "ui/rapporten/RapportenBoom.h"

#include <QUrl>

namespace {

using namespace RapportenBoom;

// A tree as text: "caption#kind" for a report, "caption#kind(children)" for a
// group or folder.
QString Schets(const std::vector<Knoop>& knopen)
{
    QStringList delen;
    for (const Knoop& k : knopen) {
        QString deel = k.opschrift + u'#' + QString::number(k.soort);
        // The brackets depend on the node's data and not on its children, so a group or folder
        // that wrongly stayed empty shows up as "x#0()".
        if (k.data != kRapport) deel += u'(' + Schets(k.kinderen) + u')';
        delen << deel;
    }
    return delen.join(u' ');
}

class RapportenBoomTest : public RapportenMappen
{
};

// Each row fills the two folders, builds the tree and compares its sketch. The number behind "#"
// is the kind: 0 for text reports, 1 for graphic ones, 2 for other templates, 3 for a .lnk and 4
// for a .qlnk file, whatever the case of the ending. Captions lose the ending, and a group or
// folder gets "..." behind its name.
TEST_F(RapportenBoomTest, TheTreeHoldsTheThreeGroupsOfTheFolders)
{
    const struct
    {
        const char* naam;
        std::initializer_list<const char*> sjablonen;
        std::initializer_list<const char*> plugins;
        const char* verwacht;
    } gevallen[] = {
        {"no standard folders: no text-report group", {"Eigen/a.qsj", "los.qsj"}, {}, ""},
        {"the two text folders; the graphic reports without their own folder level",
         {"Stirwen-rapporten/Kwartierstaat.qsj", "CBG-rapporten/Gezinsblad.qsj", "Eigen/x.qsj",
          "Grafische rapporten/Waaier.qsj", "Grafische rapporten/Sub/Boog.qsj"},
         {},
         "Standaard tekstrapporten...#0(CBG-rapporten...#0(Gezinsblad#0) "
         "Stirwen-rapporten...#0(Kwartierstaat#0)) "
         "Standaard grafische rapporten...#1(Sub...#1(Boog#1) Waaier#1)"},
        {"names with '-', the libraries and empty folders never show",
         {"Stirwen-rapporten/-oud.qsj", "Stirwen-rapporten/-Oud/a.qsj", "Stirwen-rapporten/lib Stirwen/b.qsj",
          "Stirwen-rapporten/LIB USER/c.qsj", "Stirwen-rapporten/Leeg/Dieper/",
          "Stirwen-rapporten/Tekst/lees.txt", "Stirwen-rapporten/Goed.qsj"},
         {"lib User/d.qsj", "Lib Stirwen/e.qsj", "-Alle sjablonen/f.qsj", "Informatie.qlnk",
          "informatie.QLNK"},
         "Standaard tekstrapporten...#0(Stirwen-rapporten...#0(Goed#0))"},
        {"folders before reports; captions lower-cased, abc before ABD",
         {},
         {"ABD.qsj", "abc.qsj", "zzz/t.qsj", "Mmm/u.qsj", "b.lnk", "A.qlnk", "C.QSJ",
          "Stirwen-rapporten x/s.qsj"},
         "Overige rapporten...#2(Mmm...#2(u#2) zzz...#2(t#2) A#4 abc#2 ABD#2 b#3 C#2)"},
        {"the information node only with both of its files",
         {"Informatie.html", "Stirwen-rapporten/a.qsj"},
         {"Eigen/b.qsj"},
         "Standaard tekstrapporten...#0(Stirwen-rapporten...#0(a#0)) Overige "
         "rapporten...#2(Eigen...#2(b#2))"},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // Each row needs empty folders, or files of the row before would show in its tree.
        // removeRecursively takes the folder itself too, so it is made again.
        QDir(Sjablonen()).removeRecursively();
        QDir(Plugins()).removeRecursively();
        QDir().mkpath(Sjablonen());
        QDir().mkpath(Plugins());
        Maak(Sjablonen(), g.sjablonen);
        Maak(Plugins(), g.plugins);
        EXPECT_EQ(Schets(Bouw(Sjablonen(), Plugins())), QString::fromUtf8(g.verwacht));
    }
    // Builds on the files of the last row, which the loop leaves in place: Informatie.html is
    // there already and this adds its partner. The row about the information node must therefore
    // stay last in the table.
    Maak(Sjablonen(), {"Informatie.qlnk"});
    const std::vector<Knoop> wortels = Bouw(Sjablonen(), Plugins());
    ASSERT_FALSE(wortels.empty());
    EXPECT_EQ(Schets(wortels), QStringLiteral("Standaard tekstrapporten...#0(Stirwen-rapporten...#0(a#0)) "
                                              "Overige rapporten...#2(Eigen...#2(b#2)) Informatie#0"));
}

TEST_F(RapportenBoomTest, LinksToFoldersAndLoopsAreNotWalked)
{
    const QString buiten = m_dir.MakeDir(QStringLiteral("buiten"));
    Maak(buiten + u'/', {"Vreemd.qsj"});
    Maak(Plugins(), {"Lus/a.qsj"});
    // "Terug" leads back to the folder it stands in, so a walk that followed it would come past
    // a.qsj again and again.
    ASSERT_TRUE(QFile::link(Plugins() + QStringLiteral("Lus"), Plugins() + QStringLiteral("Lus/Terug")));
    ASSERT_TRUE(QFile::link(buiten, Plugins() + QStringLiteral("Naar buiten")));
    ASSERT_TRUE(
        QFile::link(buiten + QStringLiteral("/Vreemd.qsj"), Plugins() + QStringLiteral("Lus/Vreemd.qsj")));
    // Folders deeper than 16 levels below the group are left out.
    QString diep = QStringLiteral("Diep/");
    // Adds d1 up to d15 below "Diep", which makes sixteen folders with kMaxDiepte at 16. The file
    // bodem.qsj stands in the deepest of them and still shows; diep.qsj stands one folder further,
    // in "te", and does not.
    for (int i = 1; i < kMaxDiepte; ++i)
        diep += QStringLiteral("d%1/").arg(i);
    // The byte arrays behind these pointers live until the end of the statement, so they are valid
    // during the call to Maak and not after it.
    Maak(Plugins(), {(diep + QStringLiteral("bodem.qsj")).toUtf8().constData(),
                     (diep + QStringLiteral("te/diep.qsj")).toUtf8().constData()});

    Knoop groep{QStringLiteral("Overige rapporten..."), 2, kOverigeGroep, {}};
    // Fills the children of a group made by hand, without going through Bouw. Sorteer then puts
    // them in order, so that the sketch does not depend on the order in which the folder was read.
    LeesSjablonen(groep, Plugins(), kOverig);
    std::vector<Knoop> wortels{groep};
    Sorteer(wortels);
    QString verwacht = QStringLiteral("bodem#2");
    // Works from the inside out: "bodem#2" is wrapped in d15 first and in d1 last, which gives
    // "d1...#2(d2...#2(...bodem#2...))".
    for (int i = kMaxDiepte - 1; i >= 1; --i)
        verwacht = QStringLiteral("d%1...#2(").arg(i) + verwacht + u')';
    EXPECT_EQ(Schets(wortels), QStringLiteral("Overige rapporten...#2(Diep...#2(") + verwacht +
                                   QStringLiteral(") Lus...#2(a#2))"));
}

// A result of -1 puts the first node in front. The data decides first, so a folder "zz..." comes
// before a report "aa"; captions count only between nodes with equal data and are compared in
// lower case. The kind plays no part: "Abc" of kind 0 and "aBC" of kind 3 are equal.
TEST_F(RapportenBoomTest, CompareNodesPutsLargerDataFirstThenCaptions)
{
    const struct
    {
        Knoop a;
        Knoop b;
        int verwacht;
    } gevallen[] = {
        {{QStringLiteral("zzz"), 0, kTekstGroep, {}}, {QStringLiteral("aaa"), 0, kGrafischeGroep, {}}, -1},
        {{QStringLiteral("Informatie"), 0, kRapport, {}},
         {QStringLiteral("Overige"), 2, kOverigeGroep, {}},
         1},
        {{QStringLiteral("zz..."), 0, kMap, {}}, {QStringLiteral("aa"), 0, kRapport, {}}, -1},
        {{QStringLiteral("abc"), 0, kRapport, {}}, {QStringLiteral("ABD"), 0, kRapport, {}}, -1},
        {{QStringLiteral("ABD"), 0, kRapport, {}}, {QStringLiteral("abc"), 0, kRapport, {}}, 1},
        {{QStringLiteral("Abc"), 0, kRapport, {}}, {QStringLiteral("aBC"), 3, kRapport, {}}, 0},
        {{QStringLiteral("a b"), 0, kRapport, {}}, {QStringLiteral("a_b"), 0, kRapport, {}}, -1},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.a.opschrift.toStdString() + " / " + g.b.opschrift.toStdString());
        EXPECT_EQ(CompareNodes(g.a, g.b), g.verwacht);
        // Swapping the nodes must turn the sign around; a comparison that broke this would give a
        // sort no dependable order.
        EXPECT_EQ(CompareNodes(g.b, g.a), -g.verwacht);
    }
}

// The ancestors run from the nearest parent up to the group. The link turns that order around,
// drops the "..." and leaves out the group: "Sub...", "Pak..." and the group give "Pak/Sub/". An
// "&" is removed, so "Jan & Piet" keeps two blanks. An empty caption ends the climb, which is why
// "b..." is missing from "a/x". A group without ancestors is its own link.
TEST_F(RapportenBoomTest, LinkIsThePathBelowTheGroup)
{
    const struct
    {
        const char* opschrift;
        QStringList voorouders;
        const char* verwacht;
    } gevallen[] = {
        {"Kwartierstaat",
         {"Stirwen-rapporten...", "Standaard tekstrapporten..."},
         "Stirwen-rapporten/Kwartierstaat"},
        {"Kwartierstaat (Grafisch)", {"Standaard grafische rapporten..."}, "Kwartierstaat (Grafisch)"},
        {"Stirwen-rapporten...", {"Standaard tekstrapporten..."}, "Stirwen-rapporten"},
        {"Standaard tekstrapporten...", {}, "Standaard tekstrapporten"},
        {"Informatie", {}, "Informatie"},
        {"Jan & Piet", {"Sub...", "Pak...", "Overige rapporten..."}, "Pak/Sub/Jan  Piet"},
        {"x", {"a...", "", "b...", "Overige rapporten..."}, "a/x"},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.opschrift);
        EXPECT_EQ(RapportLink(QString::fromUtf8(g.opschrift), g.voorouders), QString::fromUtf8(g.verwacht));
    }
}

// The page with the language number in brackets comes first, then the one without: language 3
// finds "Kwartierstaat(3).html", language 2 falls back on "Kwartierstaat.html". A folder's page
// stands inside it under the folder's own name, as in "Pak/Pak.html". The two standard groups have
// pages with names of their own, and a graphic report is looked up below "Grafische rapporten"
// although its link does not name that folder.
TEST_F(RapportenBoomTest, InformationPagePrefersTheLanguageVariant)
{
    Maak(Sjablonen(), {"Stirwen-rapporten/Kwartierstaat.qsj", "Stirwen-rapporten/Kwartierstaat.html",
                       "Stirwen-rapporten/Kwartierstaat(3).html", "Stirwen-rapporten/Stamreeks.qsj",
                       "Stirwen-rapporten/Stirwen-rapporten.html", "Standaard rapporten.html",
                       "Grafische rapporten.html", "Grafische rapporten/Waaier(2).html"});
    Maak(Plugins(), {"Pak/Doel.qsj", "Pak/Doel.html", "Pak/Pak.html"});
    // The link file names a template beside it. The row of kind 4 must therefore find the page of
    // "Doel", and the line end may not become part of the name.
    WriteFileBytes(Plugins() + QStringLiteral("Pak/Naar.qlnk"), "Doel.qsj\r\n");
    const QString s = Sjablonen();
    const QString p = Plugins();
    const struct
    {
        const char* link;
        int soort;
        bool groep;
        int taal;
        QString verwacht;
    } gevallen[] = {
        {"Stirwen-rapporten/Kwartierstaat", 0, false, 3, s + "Stirwen-rapporten/Kwartierstaat(3).html"},
        {"Stirwen-rapporten/Kwartierstaat", 0, false, 2, s + "Stirwen-rapporten/Kwartierstaat.html"},
        {"Standaard tekstrapporten", 0, true, 3, s + "Standaard rapporten.html"},
        {"Stirwen-rapporten", 0, true, 3, s + "Stirwen-rapporten/Stirwen-rapporten.html"},
        {"Standaard grafische rapporten", 1, true, 3, s + "Grafische rapporten.html"},
        {"Waaier", 1, false, 2, s + "Grafische rapporten/Waaier(2).html"},
        {"Pak", 2, true, 3, p + "Pak/Pak.html"},
        {"Pak/Doel", 2, false, 3, p + "Pak/Doel.html"},
        {"Pak/Naar", 4, false, 3, p + "Pak/Doel.html"},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.link);
        const QUrl url = InformatiePagina(QString::fromUtf8(g.link), g.soort, g.groep, g.taal);
        EXPECT_EQ(QDir::cleanPath(url.toLocalFile()), QDir::cleanPath(g.verwacht));
        // A query belongs to the page shown when there is no information, which the next test
        // covers.
        EXPECT_FALSE(url.hasQuery());
    }
}

// Without an information page the answer is noreportinfo.html, and without that file a blank page.
// The query tells that page whose report it is: "stirwen" for kinds 0 and 1, "eigen" for kinds 2,
// 3 and 4.
TEST_F(RapportenBoomTest, WithoutAPageNoReportInfoOrABlankPage)
{
    Maak(Sjablonen(), {"Stirwen-rapporten/Stamreeks.qsj"});
    EXPECT_EQ(InformatiePagina(QStringLiteral("Stirwen-rapporten/Stamreeks"), 0, false, 3),
              QUrl(QStringLiteral("about:blank")));
    Maak(Sjablonen(), {"noreportinfo.html"});
    const struct
    {
        const char* link;
        int soort;
        bool groep;
        const char* query;
    } gevallen[] = {
        {"Stirwen-rapporten/Stamreeks", 0, false, "info=stirwen"},
        {"Waaier", 1, false, "info=stirwen"},
        {"Overige rapporten", 2, true, "info=eigen"},
        {"Pak/Weg", 3, false, "info=eigen"},
        {"Pak/Weg", 4, false, "info=eigen"},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.link);
        const QUrl url = InformatiePagina(QString::fromUtf8(g.link), g.soort, g.groep, 3);
        // toLocalFile leaves the query out, so path and query are checked apart.
        EXPECT_EQ(QDir::cleanPath(url.toLocalFile()), QDir::cleanPath(Sjablonen() + "noreportinfo.html"));
        EXPECT_EQ(url.query(), QString::fromLatin1(g.query));
    }
}

// The first argument says whether the node has children; if so, even a filled template does not
// start. An empty file, a missing file and an empty path are refused as well.
TEST_F(RapportenBoomTest, OnlyAReportWithContentAndNoChildrenStarts)
{
    Maak(Sjablonen(), {"Stirwen-rapporten/Vol.qsj"});
    WriteFileBytes(Sjablonen() + QStringLiteral("Stirwen-rapporten/Leeg.qsj"), QByteArray());
    EXPECT_TRUE(KanStarten(false, Sjablonen() + QStringLiteral("Stirwen-rapporten/Vol.qsj")));
    EXPECT_FALSE(KanStarten(true, Sjablonen() + QStringLiteral("Stirwen-rapporten/Vol.qsj")));
    EXPECT_FALSE(KanStarten(false, Sjablonen() + QStringLiteral("Stirwen-rapporten/Leeg.qsj")));
    EXPECT_FALSE(KanStarten(false, Sjablonen() + QStringLiteral("Stirwen-rapporten/Weg.qsj")));
    EXPECT_FALSE(KanStarten(false, QString()));
}

// RapportVanLink has three answers: no value for an address that is no report link, an empty
// string for a report link that is refused, and otherwise the full path of the template. A caller
// has to keep the first two apart, since one is an ordinary page and the other must start nothing.
TEST_F(RapportenBoomTest, ReportLinksStartOnlyTemplatesOfTheTwoFolders)
{
    const QString s = Sjablonen();
    const QString p = Plugins();
    Maak(s, {"Stirwen-rapporten/Kwartier staat.qsj", "Stirwen-rapporten/run.sh"});
    Maak(p, {"Pak/Doel.qsj"});
    WriteFileBytes(p + QStringLiteral("Pak/Naar.qlnk"), "Doel.qsj\r\n");
    // Both link files below are read from the folder "Pak". This one leads out of the two folders.
    // The next one climbs out and comes back into the templates folder, so its target is in the
    // right place and has to be refused for not being a template.
    WriteFileBytes(p + QStringLiteral("Pak/Weg.qlnk"), "../../buiten/Vreemd.qsj\r\n");
    WriteFileBytes(p + QStringLiteral("Pak/Script.qlnk"),
                   "../../program/Stirwen-sjablonen/Stirwen-rapporten/run.sh\r\n");
    const QString buiten = m_dir.Write(QStringLiteral("buiten/Vreemd.qsj"), "vreemd");
    // By its name this template stands in the folder; where it really leads shows only after the
    // link is resolved.
    ASSERT_TRUE(QFile::link(buiten, s + QStringLiteral("Stirwen-rapporten/Link.qsj")));
    const QString kwartier = QDir::cleanPath(s + QStringLiteral("Stirwen-rapporten/Kwartier staat.qsj"));
    // Writes the address the way a page delivers it, with the blank as %20, so that decoding is
    // part of the test.
    const auto bestand = [](const QString& pad) {
        return QUrl::fromLocalFile(pad).toString(QUrl::FullyEncoded);
    };

    // The row with "%2520" is encoded twice: the first decoding gives "%20", the second the blank
    // in the file's name. The missing template still yields its path, because this function judges
    // the place and the kind of file and not whether it exists; KanStarten refuses a missing file.
    const struct
    {
        const char* naam;
        QString url;
        std::optional<QString> verwacht;
    } gevallen[] = {
        {"no report link", bestand(s + "Stirwen-rapporten/Kwartier staat.html"), std::nullopt},
        {"upper case", bestand(s + "[REPORT]Stirwen-rapporten/Kwartier staat.qsj"), kwartier},
        {"lower case", bestand(s + "[report]Stirwen-rapporten/Kwartier staat.qsj"), kwartier},
        {"%20 written out",
         QStringLiteral("file://") + s + "[Report]Stirwen-rapporten/Kwartier%2520staat.qsj", kwartier},
        {"a missing template of the folder", bestand(s + "[REPORT]Stirwen-rapporten/Weg.qsj"),
         QDir::cleanPath(s + "Stirwen-rapporten/Weg.qsj")},
        {"a link file followed", bestand(p + "Pak/[REPORT]Naar.qlnk"), QDir::cleanPath(p + "Pak/Doel.qsj")},
        {"a link file leading out", bestand(p + "Pak/[REPORT]Weg.qlnk"), QString()},
        {"a link file to a script", bestand(p + "Pak/[REPORT]Script.qlnk"), QString()},
        {"../ out of the folder", bestand(s + "[REPORT]../../buiten/Vreemd.qsj"), QString()},
        {"an absolute path outside", bestand("/[REPORT]" + buiten), QString()},
        {"a symbolic link out of the folder", bestand(s + "[REPORT]Stirwen-rapporten/Link.qsj"), QString()},
        {"a shell script", bestand(s + "[REPORT]Stirwen-rapporten/run.sh"), QString()},
        {"not a file", QStringLiteral("http://example.org/[REPORT]x.qsj"), QString()},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        const std::optional<QString> rapport = RapportVanLink(QUrl(g.url), s, p);
        // Stops here when one side has a value and the other has none, so that reading both values
        // on the next line is valid.
        ASSERT_EQ(rapport.has_value(), g.verwacht.has_value());
        if (rapport) EXPECT_EQ(*rapport, *g.verwacht);
    }
}

} // namespace

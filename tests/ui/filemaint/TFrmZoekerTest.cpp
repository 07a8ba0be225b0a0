// The tree finder window: drive boxes, sorting, the result file, searches of
// several windows, opening found rows and deleting found files.

#include "ui/filemaint/TFrmZoeker.h"
#include "base/Translate.h"
#include "support/KeyPress.h"
#include "support/ModalAnswerer.h"
#include "support/TempDir.h"
#include "ui/StirwenHelp.h"
#include "ui/TdlgQuestion.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Makes the bytes of a file that the search lists as a tree: 2400 zeros with three little-endian
// 32-bit numbers written in, whatever the byte order of the machine.
QByteArray Boom(std::uint32_t personen)
{
    QByteArray b(2400, '\0');
    qToLittleEndian<std::uint32_t>(0x5C3E1300u, b.data());
    qToLittleEndian<std::uint32_t>(6030000u, b.data() + 916);
    // The width written follows from the argument's type, so personen must stay 32 bits wide; it
    // fills bytes 1180 to 1183.
    qToLittleEndian(personen, b.data() + 1180);
    return b;
}

// Fills a row in the order of the list's columns: 0 name, 1 kind, 2 version, 3 persons, 4 date, 5
// folder. The parameters run differently, because versie has a default and so comes last. The date
// is fixed, so rows never differ by it.
ZoekRegel Regel(const QString& naam, const QString& soort, const QString& personen, const QString& map,
                const QString& versie = QStringLiteral("6.3"))
{
    return {naam, soort, versie, personen, QStringLiteral("2026-01-01 12:00"), map};
}

// Reads one column from top to bottom as shown, so the result also tells the sort order.
QStringList Kolom(const TFrmZoeker& w, int kolom)
{
    QStringList uit;
    for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
        uit << w.ListView1->topLevelItem(i)->text(kolom);
    return uit;
}

// The row number is a place in the list as it stands now. Added rows keep their order of adding
// until a column click sorts them; after a sort or a deletion the same number can mean another
// row.
void Kies(TFrmZoeker& w, int rij)
{
    w.ListView1->setCurrentItem(w.ListView1->topLevelItem(rij));
}

// The switch set here is static and so holds for every window in the process. It is off during
// each test and on again afterwards; gtest calls TearDown also when an ASSERT has ended the test
// early.
class TFrmZoekerTest : public ::testing::Test
{
protected:
    void SetUp() override { TFrmZoeker::GebruikPrullenbak(false); }
    void TearDown() override { TFrmZoeker::GebruikPrullenbak(true); }
    // Stays empty. A window given this list has no drives to search, so a test names its own
    // folders and does not depend on the machine's disks.
    std::vector<Schijf> m_geen;
};

} // namespace

TEST_F(TFrmZoekerTest, DriveBoxesByGroupWithFurtherDrivesInTheLastBox)
{
    // Three groups get one drive each and the fourth gets none, so both the filled and the empty
    // row are seen.
    TFrmZoeker w(
        nullptr,
        {{"/", SchijfSoort::Vast}, {"/mnt/z", SchijfSoort::Netwerk}, {"/media/cd", SchijfSoort::Cdrom}});
    QCheckBox* vast = w.Vakjes(TFrmZoeker::Vast).front();
    EXPECT_EQ(vast->objectName(), QStringLiteral("FixedCheck"));
    EXPECT_EQ(vast->text(), QStringLiteral("/"));
    EXPECT_TRUE(vast->isChecked());
    QCheckBox* netwerk = w.Vakjes(TFrmZoeker::Netwerk).front();
    EXPECT_EQ(netwerk->text(), QStringLiteral("/mnt/z"));
    EXPECT_FALSE(netwerk->isChecked());
    EXPECT_FALSE(w.Vakjes(TFrmZoeker::Cdrom).front()->isChecked());
    // A group without drives still has one box, disabled and without text, so front() is valid
    // here too.
    QCheckBox* verwisselbaar = w.Vakjes(TFrmZoeker::Verwisselbaar).front();
    EXPECT_FALSE(verwisselbaar->isEnabled());
    EXPECT_TRUE(verwisselbaar->text().isEmpty());
    EXPECT_EQ(w.Keuze().mappen, QStringList{"/"});
    // A ticked network box counts only when the row's first box is ticked.
    w.Vakjes(TFrmZoeker::Cdrom).front()->setChecked(true);
    netwerk->setChecked(true);
    // The folders come by group, fixed, CD-ROM, network, and not in the order of the drives given
    // above, where /mnt/z stood before /media/cd.
    EXPECT_EQ(w.Keuze().mappen, (QStringList{"/", "/media/cd", "/mnt/z"}));

    std::vector<Schijf> veel;
    // Thirteen drives, u00 to u12, are more than the ten places. With all ten in use, the first
    // nine boxes take u00 to u08 and the last takes the other four, u09 to u12. The two-digit
    // numbers keep the order by name equal to the order by number.
    for (int i = 0; i < 13; ++i)
        veel.push_back(
            {QStringLiteral("/media/u%1").arg(i, 2, 10, QLatin1Char('0')), SchijfSoort::Verwisselbaar});
    // A full row's last place, captioned "meer", stands for every further
    // drive. Ten places are at most what the row offers; where the screen is too
    // narrow for them the row keeps fewer and "meer" takes the drives of the
    // places given up, so that the window fits.
    TFrmZoeker vol(nullptr, veel);
    const auto& vakjes = vol.Vakjes(TFrmZoeker::Verwisselbaar);
    const auto& paden = vol.Paden(TFrmZoeker::Verwisselbaar);
    // At least one box with its own drive and the last one; both back() and the loop below count
    // on this.
    ASSERT_GE(vakjes.size(), 2u);
    ASSERT_LE(vakjes.size(), 10u);
    // The loop uses one index for both lists, so their sizes must agree before it starts.
    ASSERT_EQ(paden.size(), vakjes.size());
    EXPECT_EQ(vakjes.back()->text(), QStringLiteral("meer"));
    QStringList alle;
    for (std::size_t i = 0; i < vakjes.size(); ++i) {
        if (i + 1 < vakjes.size()) {
            EXPECT_EQ(paden[i].size(), 1);
            // value(0) gives an empty text for an empty list, so a failed size check above does
            // not end in a read out of range.
            EXPECT_EQ(vakjes[i]->text(), paden[i].value(0));
        }
        alle << paden[i];
    }
    EXPECT_EQ(vakjes.back()->toolTip(), paden.back().join(QLatin1Char('\n')));
    QStringList verwacht;
    for (const Schijf& s : veel)
        verwacht << s.pad;
    // All boxes' paths in a row equal the drives given: none is lost, doubled or moved, however
    // many places the screen allows.
    EXPECT_EQ(alle, verwacht);
    EXPECT_LE(vol.minimumSizeHint().width(), vol.screen()->availableGeometry().width());
    for (QCheckBox* c : vakjes)
        EXPECT_EQ(c->parentWidget(), static_cast<QWidget*>(vol.GroupBox1));
    // One tick on the last box chooses all of its drives, not just the first.
    vakjes.back()->setChecked(true);
    EXPECT_EQ(vol.Keuze().mappen, paden.back());
}

TEST_F(TFrmZoekerTest, SortingByColumns)
{
    TFrmZoeker w(nullptr, m_geen);
    w.VoegRegelToe(Regel("b", "Stamboom", "10", "/a"));
    w.VoegRegelToe(Regel("A", "Stamboom", "-", "/c"));
    w.VoegRegelToe(Regel("c", "Stamboom", "9", "/b"));
    w.VoegRegelToe(Regel("d", "Helpbestand", "-", "/d"));
    // The list starts on column 5, ascending. A click on the current column turns the order round
    // and a click on another column starts ascending; the panel shows "v" for ascending and "^"
    // for descending.
    EXPECT_EQ(w.SorteerKolom(), 5);
    w.ListView1ColumnClick(5); // first click on Map: descending
    EXPECT_EQ(Kolom(w, 5), (QStringList{"/d", "/c", "/b", "/a"}));
    EXPECT_EQ(w.Panels[1]->text(), QStringLiteral("Map ^"));
    w.ListView1ColumnClick(0);
    EXPECT_EQ(Kolom(w, 0), (QStringList{"A", "b", "c", "d"}));
    EXPECT_EQ(w.Panels[1]->text(), QStringLiteral("Naam v"));
    w.ListView1ColumnClick(3);
    // Persons sort as numbers with "-" below them all; as plain text "10" would come before "9".
    EXPECT_EQ(Kolom(w, 3), (QStringList{"-", "-", "9", "10"}));
    EXPECT_EQ(Kolom(w, 0).mid(0, 2), (QStringList{"A", "d"})); // equal "-" rows keep their order
    w.ListView1ColumnClick(3);
    EXPECT_EQ(Kolom(w, 3), (QStringList{"10", "9", "-", "-"}));
    const QTreeWidgetItem* streep1 = w.ListView1->topLevelItem(2);
    const QTreeWidgetItem* streep2 = w.ListView1->topLevelItem(3);
    // Two "-" rows must compare equal in both directions. If either call put one first, the order
    // of equal rows would depend on how the sort happens to compare them.
    EXPECT_EQ(w.ListView1Compare(*streep1, *streep2), 0);
    EXPECT_EQ(w.ListView1Compare(*streep2, *streep1), 0);
}

TEST_F(TFrmZoekerTest, ShowingTranslatesCaptionsAndColumnsButNeverTheFoundRows)
{
    TempDir dir;
    // A table with pairs, each line ending with CR LF.
    QByteArray tabel;
    // Only the first pair names its type. The element type of the list is deduced from it, and the
    // bare braces after it then convert to that type.
    for (const auto& [bron, vertaling] : {std::pair{"Stamboomzoeker", "Tree finder"},
                                          {"Zoek", "Search"},
                                          {"Wat zoeken", "What"},
                                          {"Naam", "Name"},
                                          {"Map", "Folder"},
                                          {"Stamboom", "Tree"},
                                          {"Vaste schijven", "Fixed drives"}})
        tabel += QByteArray("\"") + bron + "\" \"" + vertaling + "\"\r\n";
    ASSERT_TRUE(Translate::Instance().LoadTable(dir.Write("english.qtr", tabel), QString()));
    // The translation table is shared by the whole process, so it is cleared on every way out, a
    // failing ASSERT included. Declared before the window, it is destroyed after it: the window
    // never outlives the table it was translated with.
    struct Opruimen
    {
        ~Opruimen() { Translate::Instance().Clear(); }
    } opruimen;

    TFrmZoeker w(nullptr, {{"/", SchijfSoort::Vast}});
    // Rows hold found names and the worker's (translated) kinds: names that look
    // like captions stay as they are, both ways.
    w.VoegRegelToe(Regel("Zoek", "Tree", "3", "Map"));
    w.VoegRegelToe(Regel("Naam", "Stamboom", "4", "/b"));
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tree finder"));
    EXPECT_EQ(w.Button1->text(), QStringLiteral("Search"));
    EXPECT_EQ(w.GroupBox2->title(), QStringLiteral("What"));
    EXPECT_EQ(w.ListView1->headerItem()->text(0), QStringLiteral("Name"));
    EXPECT_EQ(w.ListView1->headerItem()->text(5), QStringLiteral("Folder"));
    // The panel is built from the translated caption and the direction mark, so it needs no entry
    // of its own in the table.
    EXPECT_EQ(w.Panels[1]->text(), QStringLiteral("Folder v"));
    EXPECT_EQ(Kolom(w, 0), (QStringList{"Zoek", "Naam"}));
    EXPECT_EQ(Kolom(w, 1), (QStringList{"Tree", "Stamboom"}));
    EXPECT_EQ(Kolom(w, 5), (QStringList{"Map", "/b"}));
    // The sort panel follows the translated caption; a translated kind opens.
    w.ListView1ColumnClick(0);
    EXPECT_EQ(w.Panels[1]->text(), QStringLiteral("Name v"));
    // Sorted by name, "Naam" is row 0 and "Zoek" row 1. Row 1 has the kind "Tree", the table's
    // word for "Stamboom", and must count as a tree for Button5.
    Kies(w, 1);
    EXPECT_EQ(w.ListView1->currentItem()->text(1), QStringLiteral("Tree"));
    EXPECT_TRUE(w.Button5->isEnabled());

    // Hiding puts the source captions back but leaves the sort alone: the column, the direction
    // and the order of the rows stay as the click made them.
    w.hide();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Stamboomzoeker"));
    EXPECT_EQ(w.Button1->text(), QStringLiteral("Zoek"));
    EXPECT_EQ(w.ListView1->headerItem()->text(0), QStringLiteral("Naam"));
    EXPECT_EQ(w.Panels[1]->text(), QStringLiteral("Naam v"));
    EXPECT_EQ(Kolom(w, 0), (QStringList{"Naam", "Zoek"}));
    EXPECT_EQ(Kolom(w, 1), (QStringList{"Stamboom", "Tree"}));
}

TEST_F(TFrmZoekerTest, F1ShowsTheWindowsHelpFromEveryControl)
{
    TFrmZoeker w(nullptr, {{"/", SchijfSoort::Vast}});
    w.show();
    int meldingen = 0;
    // Counts the messages and answers them at once, where a real dialog would wait for a user. The
    // hook refers to the local counter, so the previous one must be back before this test ends.
    const QuestionDialogHook vorige = ZetQuestionDialogHook([&](const QuestionRequest&) {
        ++meldingen;
        return QuestionAnswer{1, false};
    });
    // The list type is written out because the pointers are of different classes, from which no
    // common type is deduced.
    for (QWidget* c : std::initializer_list<QWidget*>{w.ListView1, w.Button1, w.Stambomen,
                                                      w.Vakjes(TFrmZoeker::Vast).front(), w.Veiligkopie}) {
        SCOPED_TRACE(c->objectName().toStdString() + " " + c->metaObject()->className());
        // Clears the context of the previous round; otherwise the check for 11117000 would pass on
        // an old value.
        StirwenHelp::Instance().Show(0);
        c->setFocus();
        EXPECT_EQ(w.focusWidget(), c);
        // Read after Show(0), so that a message from that call is not taken for one from the key.
        const int voor = meldingen;
        // The key goes to the control first and reaches the window unhandled.
        PressKey(c, Qt::Key_F1);
        EXPECT_EQ(StirwenHelp::Instance().LastContext(), 11117000);
        // The help file is missing here: the press reached the help once.
        EXPECT_EQ(meldingen, voor + 1);
    }
    ZetQuestionDialogHook(vorige);
}

TEST_F(TFrmZoekerTest, ResultFileIsUtf16LeWithoutMarkSixTextsALine)
{
    TempDir dir;
    TFrmZoeker w(nullptr, m_geen);
    w.VoegRegelToe(Regel("Één.stwf", "Stamboom", "3", "/x"));
    w.VoegRegelToe(Regel("b", "Fout", "-", "/y", "-"));
    // An empty version leaves two tabs next to each other, so the line keeps its six texts and
    // five tabs.
    w.VoegRegelToe(Regel("stirwen.chm", "Helpbestand", "-", "/z", ""));
    const QString pad = dir.FilePath("lijst.txt");
    ASSERT_TRUE(w.SchrijfResultaat(pad));
    const QString verwacht = QStringLiteral("Één.stwf\tStamboom\t6.3\t3\t2026-01-01 12:00\t/x\r\n"
                                            "b\tFout\t-\t-\t2026-01-01 12:00\t/y\r\n"
                                            "stirwen.chm\tHelpbestand\t\t-\t2026-01-01 12:00\t/z\r\n");
    // The expected bytes are made by hand, low byte first: "É", U+00C9, becomes C9 00 and a tab 09
    // 00. As they begin with the first letter, a byte order mark in the file would fail the
    // comparison.
    QByteArray bytes;
    for (QChar c : verwacht) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    EXPECT_EQ(dir.Read("lijst.txt"), bytes);
    // The folder does not exist; writing reports false and does not create it.
    EXPECT_FALSE(w.SchrijfResultaat(dir.FilePath("geen/map/lijst.txt")));
}

TEST_F(TFrmZoekerTest, TwoWindowsSearchWithTheirOwnStateAndClosingStopsTheSearch)
{
    TempDir a, b;
    a.Write("A.stwf", Boom(1));
    b.Write("B1.stwf", Boom(2));
    b.Write("sub/B2.stwf", Boom(3));
    TFrmZoeker eerste(nullptr, m_geen), tweede(nullptr, m_geen);
    eerste.ZetMappenVoorTests({a.Path()});
    tweede.ZetMappenVoorTests({b.Path()});
    // Both searches are started before either is waited for, so their runs can overlap; results
    // landing in the wrong window would show in the names and counts below.
    eerste.Button1Click();
    tweede.Button1Click();
    // Until the wait below the window is still in its searching state, in which neither a second
    // search nor a change of what to search for is possible.
    EXPECT_FALSE(eerste.Button1->isEnabled());
    EXPECT_FALSE(eerste.Stambomen->isEnabled());
    eerste.WachtOpEinde();
    tweede.WachtOpEinde();
    EXPECT_EQ(Kolom(eerste, 0), QStringList{"A.stwf"});
    // B1 and the file in the folder below it: the search goes into subfolders.
    EXPECT_EQ(Kolom(tweede, 0).size(), 2);
    EXPECT_EQ(eerste.Panels[0]->text(), QStringLiteral("Klaar"));
    EXPECT_EQ(tweede.Panels[2]->text(), QStringLiteral("2 bestanden gevonden."));
    EXPECT_TRUE(eerste.Button1->isEnabled());
    EXPECT_TRUE(eerste.Button3->isEnabled());
    EXPECT_FALSE(eerste.Button2->isEnabled());

    // Closing during a search stops the worker and frees the window.
    for (int i = 0; i < 200; ++i)
        b.Write(QStringLiteral("veel/%1/T.stwf").arg(i), Boom(1));
    // On the heap, because closing makes the window delete itself; the QPointer turns null when
    // that happens and so can be tested afterwards.
    QPointer<TFrmZoeker> derde = new TFrmZoeker(nullptr, m_geen);
    derde->ZetMappenVoorTests({b.Path()});
    derde->show();
    derde->Button1Click();
    derde->close();
    // No event loop runs here, so the postponed delete is sent by hand. It may need more than one
    // round; the loop ends as soon as the window is gone and gives up after 50.
    for (int i = 0; i < 50 && derde; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(derde.isNull());
}

TEST_F(TFrmZoekerTest, StopEndsTheSearchWithItsClosingReport)
{
    TempDir a;
    for (int i = 0; i < 50; ++i)
        a.Write(QStringLiteral("m%1/T.stwf").arg(i), Boom(1));
    TFrmZoeker w(nullptr, m_geen);
    w.ZetMappenVoorTests({a.Path()});
    w.Button1Click();
    w.Button2Click();
    // The search has ended by the time Button2Click returns; there is no wait in between.
    EXPECT_FALSE(w.Zoekt());
    EXPECT_EQ(w.Panels[0]->text(), QStringLiteral("Onderbroken"));
    // Only the end of the text is compared, since the number depends on how far the worker came
    // before the stop.
    EXPECT_TRUE(w.Panels[2]->text().endsWith(QStringLiteral("bestanden gevonden.")));
    EXPECT_TRUE(w.Button1->isEnabled());
    EXPECT_TRUE(w.Button3->isEnabled());
}

TEST_F(TFrmZoekerTest, OpeningARowByKind)
{
    TFrmZoeker w(nullptr, m_geen);
    QStringList geopend;
    w.ZetOpenBestand([&](const QString& pad) { geopend << pad; });
    w.VoegRegelToe(Regel("stirwen.chm", "Helpbestand", "-", "/p"));
    // A backup row holds the path of the archive itself in its last column, where a tree row holds
    // the folder.
    w.VoegRegelToe(Regel("Familie.stwf", "Veiligh.Kopie", "4", "/k/Familie_2026.qix"));
    w.VoegRegelToe(Regel("Familie.stwf", "TEST-Stamboom", "4", "/t"));
    w.Button5Click(); // nothing selected
    Kies(w, 0);
    EXPECT_FALSE(w.Button5->isEnabled());
    // Called directly, the handler runs although the button is disabled, so it must refuse the
    // help file by itself.
    w.Button5Click();
    Kies(w, 1);
    EXPECT_TRUE(w.Button5->isEnabled());
    w.Button5Click();
    Kies(w, 2);
    w.Button5Click();
    // Just two paths: the calls without a selection and on the help file opened nothing. The
    // backup gives its last column as it is; the tree gives folder, slash and name, "/t" and
    // "Familie.stwf".
    EXPECT_EQ(geopend, (QStringList{"/k/Familie_2026.qix", "/t/Familie.stwf"}));
}

// ---- deleting

TEST_F(TFrmZoekerTest, DeletingATreeAsksForEachSharedFolderAndTakesOnlyItsFiles)
{
    // The two rounds differ only in the last answer, about the folder materiaal.
    for (const bool materiaal : {true, false}) {
        SCOPED_TRACE(materiaal);
        TempDir dir;
        TempDir buiten;
        // Lies outside the tree's folder and is reached only through the link made below.
        const QString doel = buiten.Write("doel.jpg", "x");
        dir.Write("boom/Familie.stwf", Boom(1));
        dir.Write("boom/Familie.stw", Boom(1));
        dir.Write("boom/Familie.log", "log");
        dir.Write("boom/materiaal/a.jpg", "a");
        dir.Write("boom/materiaal/b.jpg", "b");
        ASSERT_TRUE(QFile::link(doel, dir.FilePath("boom/materiaal/link.jpg")));
        dir.Write("boom/archief/oud.txt", "o");
        TFrmZoeker w(nullptr, m_geen);
        w.VoegRegelToe(Regel("Familie.stwf", "Stamboom", "1", dir.FilePath("boom")));
        Kies(w, 0);
        {
            // The tree, the final question, then the folders in name order: archief, materiaal.
            ModalAnswerer a(QStringList{"butYes", "butYes", "butYes", materiaal ? "butYes" : "butNo"});
            w.ListView1KeyDown(Qt::Key_Delete, Qt::ShiftModifier);
            // Fails when fewer than four questions came, for instance when one of the folders was
            // not asked about.
            EXPECT_TRUE(a.AllAnswered());
        }
        EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);
        EXPECT_TRUE(QFile::exists(doel)); // a link is removed, never followed
        EXPECT_FALSE(dir.Exists("boom/Familie.stwf"));
        EXPECT_FALSE(dir.Exists("boom/Familie.log"));
        EXPECT_FALSE(dir.Exists("boom/archief"));
        // With "no" the folder materiaal stays, so boom is not empty and stays as well; with "yes"
        // nothing is left in it and it goes too.
        EXPECT_EQ(dir.Exists("boom"), !materiaal);
        EXPECT_EQ(dir.Exists("boom/materiaal/a.jpg"), !materiaal);
    }
}

// The files an opening keeps beside the container go with the tree, so that its
// folder, left empty, goes too.
TEST_F(TFrmZoekerTest, DeletingATreeTakesTheFilesKeptBesideItsContainer)
{
    TempDir dir;
    dir.Write("boom/Familie.stwf", Boom(1));
    dir.Write("boom/Familie.log", "log");
    dir.Write("boom/Familie.volgorde", "SWVO");
    dir.Write("boom/Ander.volgorde", "SWVO");
    TFrmZoeker w(nullptr, m_geen);
    w.VoegRegelToe(Regel("Familie.stwf", "Stamboom", "1", dir.FilePath("boom")));
    Kies(w, 0);
    {
        // Two answers suffice: there are no shared folders here to ask about.
        ModalAnswerer a(QStringList{"butYes", "butYes"});
        w.ListView1KeyDown(Qt::Key_Delete, Qt::ShiftModifier);
        EXPECT_TRUE(a.AllAnswered());
    }
    EXPECT_FALSE(dir.Exists("boom/Familie.stwf"));
    EXPECT_FALSE(dir.Exists("boom/Familie.volgorde"));
    EXPECT_TRUE(dir.Exists("boom/Ander.volgorde")); // another tree's
    // Gives the remaining file a tree of its own. Deleting that tree must take Ander.volgorde
    // along, or boom would not become empty and the last check would fail.
    dir.Write("boom/Ander.stwf", Boom(1));
    w.VoegRegelToe(Regel("Ander.stwf", "Stamboom", "1", dir.FilePath("boom")));
    // The first row went with its tree, so the new one is row 0 again.
    Kies(w, 0);
    {
        ModalAnswerer a(QStringList{"butYes", "butYes"});
        w.ListView1KeyDown(Qt::Key_Delete, Qt::ShiftModifier);
        EXPECT_TRUE(a.AllAnswered());
    }
    EXPECT_FALSE(dir.Exists("boom"));
}

TEST_F(TFrmZoekerTest, GenealogieFilesByGenerationWithExactSuffixes)
{
    // One generation of trees: the version in its row, the files that must go and the files that
    // must stay.
    struct Geval
    {
        const char* versie;
        QStringList weg;
        QStringList blijft;
    };
    // A suffix must match whole and in case: "Familie.s" stays although ".sp" goes, and
    // "Familie.SP" stays beside "Familie.sp", which needs a file system that tells the two apart.
    // The version decides the set: "Familie.sf" stays for 2.1 and goes for 3.2.
    const Geval gevallen[] = {
        {"2.1",
         {"Familie.sp", "Familie.xpi"},
         {"Familie.sf", "Familie.ft", "Familie.s", "Ander.sp", "Familie.SP"}},
        {"3.2", {"Familie.sf", "Familie.ft", "Familie.sp"}, {"Familie.s", "Familie.x", "Ander.sp"}},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.versie);
        TempDir dir;
        dir.Write("boom/Familie.stw", Boom(1));
        for (const QString& n : g.weg + g.blijft)
            dir.Write("boom/genealogie/" + n, "x");
        TFrmZoeker w(nullptr, m_geen);
        w.VoegRegelToe(Regel("Familie.stw", "Stamboom", "1", dir.FilePath("boom"), g.versie));
        Kies(w, 0);
        {
            // The third answer is for the folder genealogie, the only one beside the tree.
            ModalAnswerer a(QStringList{"butYes", "butYes", "butYes"});
            w.ListView1KeyDown(Qt::Key_Delete, Qt::ShiftModifier);
            EXPECT_TRUE(a.AllAnswered());
        }
        for (const QString& n : g.weg)
            EXPECT_FALSE(dir.Exists("boom/genealogie/" + n)) << n.toStdString();
        for (const QString& n : g.blijft)
            EXPECT_TRUE(dir.Exists("boom/genealogie/" + n)) << n.toStdString();
    }
}

TEST_F(TFrmZoekerTest, BackupAndProgramRowsAskTheirQuestions)
{
    TempDir dir;
    const QString archief = dir.Write("F_2026.qix", "zip");
    dir.Write("stirwen.chm", "help");
    TFrmZoeker w(nullptr, m_geen);
    // The name shown is the tree's, while the file to delete is the archive in the last column,
    // F_2026.qix.
    w.VoegRegelToe(Regel("Familie.stwf", "Veiligh.Kopie", "4", archief));
    w.VoegRegelToe(Regel("stirwen.chm", "Helpbestand", "-", dir.Path()));
    Kies(w, 1);
    {
        // A program file takes a single question; "no" leaves both the file and its row.
        ModalAnswerer a(QStringList{"butNo"});
        w.ListView1KeyDown(Qt::Key_Delete, Qt::ShiftModifier);
    }
    EXPECT_TRUE(dir.Exists("stirwen.chm"));
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 2);
    {
        ModalAnswerer a(QStringList{"butYes"});
        w.ListView1KeyDown(Qt::Key_Delete, Qt::ShiftModifier);
    }
    EXPECT_FALSE(dir.Exists("stirwen.chm"));
    Kies(w, 0);
    {
        // A backup takes two questions, as a tree without shared folders does.
        ModalAnswerer a(QStringList{"butYes", "butYes"});
        w.ListView1KeyDown(Qt::Key_Delete, Qt::ShiftModifier);
        EXPECT_TRUE(a.AllAnswered());
    }
    EXPECT_FALSE(QFile::exists(archief));
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);
}

TEST_F(TFrmZoekerTest, RefusalsAndFailuresKeepTheRow)
{
    TempDir dir;
    dir.Write("Boom/Familie.stwf", Boom(1));
    dir.MakeDir("Map.qix");
    TFrmZoeker w(nullptr, m_geen);
    w.ZetOpenStamboom([&] { return dir.FilePath("Boom/Familie.stwf"); });
    // The folder differs from the open tree's only in case and is refused like the exact one in
    // the next row: the comparison with the open tree ignores case.
    w.VoegRegelToe(Regel("Familie.stwf", "Stamboom", "1", dir.FilePath("BOOM")));
    w.VoegRegelToe(Regel("Familie.stwf", "Stamboom", "1", dir.FilePath("Boom")));
    w.VoegRegelToe(Regel("x", "Veiligh.Kopie", "-", dir.FilePath("Map.qix")));
    w.VoegRegelToe(Regel("x.stwf", "Fout", "-", dir.Path()));
    w.VoegRegelToe(Regel("stirwen", "TEST-Programma", "-", dir.Path()));
    for (int rij : {0, 1}) {
        Kies(w, rij);
        ModalAnswerer a(QStringList{"butNo"}); // the in-use error's one button
        w.ListView1KeyDown(Qt::Key_Delete, Qt::ShiftModifier);
        ASSERT_EQ(a.Answers().size(), 1);
        EXPECT_EQ(a.Answers()[0].title, QStringLiteral("Fout"));
    }
    EXPECT_TRUE(dir.Exists("Boom/Familie.stwf"));
    Kies(w, 2); // the archive is a folder: the delete fails and is reported
    {
        // Two questions as for any backup, then the error message, which takes the third answer.
        ModalAnswerer a(QStringList{"butYes", "butYes", "butNo"});
        w.ListView1KeyDown(Qt::Key_Delete, Qt::ShiftModifier);
        EXPECT_TRUE(a.AllAnswered());
        ASSERT_EQ(a.Answers().size(), 3);
        EXPECT_EQ(a.Answers()[2].title, QStringLiteral("Fout"));
    }
    for (int rij : {3, 4}) {
        Kies(w, rij);
        w.ListView1KeyDown(Qt::Key_Delete, Qt::ShiftModifier); // no dialog comes up
        w.ListView1KeyDown(Qt::Key_Delete, Qt::NoModifier);
    }
    // Nothing was removed from the list, which is also why the row numbers used above held
    // throughout.
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 5);
}

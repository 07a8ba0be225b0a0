/*
 * Exercises a Stamboom from construction to close: the paths it derives, the files it registers by
 * key, its change marks, its lock and its log. Tests that need no disk build a bare tree, at most
 * with ZetPaden; those that need an open one use OpenBoom, which lays out a working folder without
 * unpacking a container. VensterOpname plugs into the tree and counts the progress steps of a
 * close, while LogCapture shows the lines written on the way. A tree also closes in its
 * destructor, so the scopes and the declaration order of locals decide when that happens. The log,
 * the list of open files and the bookmark flag are shared by all trees, so tests put them in a
 * known state.
 */
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include "base/FileOperations.h"
#include "base/Log.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"
#include "tree/BoomVoortgang.h"
#include "tree/TreeTestSupport.h"
#include "tree/nsStamboomSettings.h"

#include <QDir>
#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// Records what the closing window is asked to show.
struct VoortgangLog
{
    // Gains one name per window the tree asks for, so a second close would show as a second entry.
    QStringList namen;
    // Summed over all windows of the same record, not per window.
    int stappen = 0;
};

// Holds only a reference to the record, so the record must outlive the window; the closure that
// creates the window keeps it alive.
class OpnameVenster : public BoomVoortgang
{
public:
    explicit OpnameVenster(VoortgangLog& log) : m_log(log) {}
    void ZetMaximum(int) override {}
    void Stap() override { ++m_log.stappen; }

private:
    VoortgangLog& m_log;
};

// A recording closing window, installed on a tree; the record outlives the
// tree's later closes.
class VensterOpname
{
public:
    // The closure takes its own share of the record. In the tests where OpenBoom is declared
    // before the VensterOpname, the recorder is destroyed first and the tree's destructor may
    // still ask for a window; capturing this or a plain reference would then dangle.
    void Op(Stamboom& boom)
    {
        boom.ZetSluitVenster([gedeeld = m_gedeeld](const QString& naam) -> std::unique_ptr<BoomVoortgang> {
            gedeeld->namen.append(naam);
            return std::make_unique<OpnameVenster>(*gedeeld);
        });
    }

private:
    // Must stay declared above log: members are initialised in declaration order, and log binds to
    // what this pointer holds.
    std::shared_ptr<VoortgangLog> m_gedeeld = std::make_shared<VoortgangLog>();

public:
    VoortgangLog& log = *m_gedeeld;
};

// Keys that currently lead to a file, in ascending order. Probing the full key range shows gaps as
// well as extras when compared with SleutelsTot.
std::vector<stwf> Sleutels(const Stamboom& boom)
{
    std::vector<stwf> keys;
    for (std::int32_t k = 0; k < kAantalSleutels; ++k)
        if (boom.Bestand(static_cast<stwf>(k))) keys.push_back(static_cast<stwf>(k));
    return keys;
}

// The unbroken run of keys from 0 up to but not including end: SleutelsTot(3) gives keys 0, 1 and
// 2.
std::vector<stwf> SleutelsTot(std::int32_t end)
{
    std::vector<stwf> keys;
    for (std::int32_t k = 0; k < end; ++k) keys.push_back(static_cast<stwf>(k));
    return keys;
}

// An open tree in a temporary folder: every member file present (empty, as
// unpacked: read-only without the archive mark), the text stores loaded, the
// lock held.
class OpenBoom
{
public:
    // The order matters: the folder and member names follow from the paths, and the files must
    // exist before the text stores load. EXPECT is used because gtest's ASSERT macros return from
    // the function, which a constructor does not allow.
    OpenBoom() : boom(std::make_unique<Stamboom>(nullptr, true))
    {
        boom->ZetPaden(dir.FilePath(QStringLiteral("Smit.stwf")));
        EXPECT_TRUE(QDir().mkpath(boom->Werkmap()));
        QList<StirwenbestandInformatie> leden;
        ListTreeFiles(boom->Werkmap(), boom->Naam(), leden);
        for (const StirwenbestandInformatie& lid : leden) {
            // Written before the read-only attribute is set, since the reverse order would have to
            // write to a protected file.
            WriteFileBytes(lid.Pad, QByteArray());
            EXPECT_TRUE(WriteFileAttributes(lid.Pad, FILE_ATTRIBUTE_READONLY));
        }
        EXPECT_TRUE(boom->NeemLock());
        EXPECT_TRUE(boom->OpenTekstbestanden());
        boom->MeldGeopend();
    }
    // Lid("_sp.qdt") gives the path ending in _0x5C3E1350_Smit/Smit_sp.qdt; the suffix carries its
    // own underscore or dot.
    QString Lid(const char* suffix) const { return boom->BasisNaam() + QLatin1String(suffix); }

    // Declared before boom so that it is destroyed after it: the tree's destructor still closes
    // files and handles its working folder inside this directory.
    TempDir dir;
    std::unique_ptr<Stamboom> boom;
};

} // namespace

TEST(StamboomTest, AFreshTreeIsEmptyAndClosed)
{
    Stamboom boom(nullptr, true);
    EXPECT_EQ(boom.Map(), QString());
    EXPECT_EQ(boom.Naam(), QString());
    EXPECT_EQ(boom.Extensie(), QString());
    EXPECT_EQ(boom.BasisNaam(), QString());
    EXPECT_FALSE(boom.HeeftWijzigingen());
    EXPECT_FALSE(boom.IsOpen());
    EXPECT_FALSE(boom.IsBewaard());
    EXPECT_FALSE(boom.HeeftLock());
    EXPECT_EQ(boom.ZoekBatch, 1u);
    // The data and index files are registered from construction on; keys from kEersteTekstSleutel
    // upwards stay empty until the text stores are opened.
    EXPECT_EQ(Sleutels(boom), SleutelsTot(kEersteTekstSleutel));
    EXPECT_EQ(boom.Tekstbestand(stwf::Code), nullptr);
}

// The constructor and the destructor of a tree that is never opened work on
// empty paths: nothing anywhere is read, made or removed, not even in the
// current folder, which a walk of an empty path would reach.
TEST(StamboomTest, AnUnopenedTreeTouchesNoDisk)
{
    TempDir dir;
    dir.Write(QStringLiteral("los_sp.qdt"), "a");
    dir.Write(QStringLiteral("oud.id"), "b");
    dir.Write(QStringLiteral("sub/x.qdt"), "c");
    const QStringList before = AllFilesBelow(dir.Path());
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.Path()));
    {
        // Outside the tree's scope, because the steps are made by the destructor. The count is 5,
        // the same as for a tree that was open, so the close runs through its stages even with
        // nothing to do.
        VensterOpname venster;
        LogCapture log;
        {
            Stamboom boom(nullptr, false);
            venster.Op(boom);
        }
        EXPECT_EQ(venster.log.stappen, 5);
        EXPECT_FALSE(log.Contains(QStringLiteral("Verwijder tijdelijke datamap")));
    }
    // Restored before the checks, so that later tests do not run inside a folder that TempDir is
    // about to remove.
    QDir::setCurrent(cwd);
    EXPECT_EQ(AllFilesBelow(dir.Path()), before);
}

TEST(StamboomTest, PathsAndMemberFilesFollowFromTheContainer)
{
    Stamboom boom(nullptr, true);
    // Nothing is created under /Data: the expected values are derived from the text of the path
    // alone.
    boom.ZetPaden(QStringLiteral("/Data/Smit.stwf"));
    EXPECT_EQ(boom.Map(), QStringLiteral("/Data/"));
    EXPECT_EQ(boom.Werkmap(), QStringLiteral("/Data/_0x5C3E1350_Smit"));
    EXPECT_EQ(boom.Naam(), QStringLiteral("Smit"));
    EXPECT_EQ(boom.Extensie(), QStringLiteral(".stwf"));
    EXPECT_EQ(boom.BasisNaam(), QStringLiteral("/Data/_0x5C3E1350_Smit/Smit"));
    EXPECT_EQ(boom.BestandsNaam(stwf::Persoon), QStringLiteral("/Data/_0x5C3E1350_Smit/Smit_sp.qdt"));
    EXPECT_EQ(boom.InstellingenBestand(), QStringLiteral("/Data/_0x5C3E1350_Smit/Smit.ini"));
    EXPECT_EQ(boom.AantekeningBestand().FileName(), QStringLiteral("/Data/_0x5C3E1350_Smit/Smit_at.qdt"));
}

// The 49 members, the settings file and the notes tree are exactly the files a
// container holds, each named once.
TEST(StamboomTest, TheMemberTablesNameEveryFileOfTheContainerOnce)
{
    Stamboom boom(nullptr, true);
    boom.ZetPaden(QStringLiteral("/d/Smit.stwf"));
    // Starts with the two files that have no key. The loop then adds one name per key, and a
    // failed insert exposes two keys sharing a name; with 49 keys the set ends at 51.
    std::set<QString> namen{boom.InstellingenBestand(), boom.AantekeningBestand().FileName()};
    for (std::int32_t k = 0; k < kAantalSleutels; ++k) {
        const QString naam = boom.BestandsNaam(static_cast<stwf>(k));
        EXPECT_FALSE(naam.isEmpty()) << k;
        EXPECT_TRUE(namen.insert(naam).second) << naam.toStdString();
    }
    QList<StirwenbestandInformatie> leden;
    ListTreeFiles(boom.Werkmap(), boom.Naam(), leden);
    std::set<QString> container;
    for (const StirwenbestandInformatie& lid : leden) container.insert(lid.Pad);
    EXPECT_EQ(namen, container);
}

TEST(StamboomTest, TheFileMapReachesEachMemberByItsKey)
{
    Stamboom boom(nullptr, true);
    // The row order is free, as the list is sorted by key below. These 23 files are what a tree
    // has before opening; the text stores bring the total to 49.
    const std::pair<stwf, abcFile*> expected[] = {
        {stwf::Persoon, &boom.Personen},
        {stwf::Geboorte, &boom.Geboortes},
        {stwf::Huwelijk, &boom.Huwelijken},
        {stwf::Overlijden, &boom.Overlijdens},
        {stwf::Bronnen, &boom.BronRecords},
        {stwf::Feit, &boom.Feiten},
        {stwf::Materiaal, &boom.MateriaalRecords},
        {stwf::Groep, &boom.Groepen},
        {stwf::Conditie, &boom.Condities},
        {stwf::Match, &boom.Matches},
        {stwf::MatchValue, &boom.ValueAdds},
        {stwf::MateriaalKoppeling, &boom.MateriaalKoppelingen},
        {stwf::GroepKoppeling, &boom.GroepKoppelingen},
        {stwf::FeitKoppeling, &boom.FeitKoppelingen},
        {stwf::BronKoppeling, &boom.BronKoppelingen},
        {stwf::RelatieIdx, &boom.RelatieIdx},
        {stwf::GeboorteIdx, &boom.GeboorteIdx},
        {stwf::HuwelijkIdx, &boom.HuwelijkIdx},
        {stwf::OverlijdenIdx, &boom.OverlijdenIdx},
        {stwf::GroepIdx, &boom.GroepIdx},
        {stwf::ConditieIdx, &boom.ConditieIdx},
        {stwf::MatchIdx, &boom.MatchIdx},
        {stwf::MatchValueIdx, &boom.ValueAddIdx},
    };
    for (const auto& [key, file] : expected) EXPECT_EQ(boom.Bestand(key), file) << static_cast<int>(key);
    std::vector<abcFile*> inKeyOrder;
    for (const auto& [key, file] : expected) inKeyOrder.push_back(file);
    // Bestanden() promises ascending key order, so the pointers are sorted by the number of the
    // key they were listed under. The -1 is never returned here, since each pointer comes from the
    // same table.
    std::sort(inKeyOrder.begin(), inKeyOrder.end(), [&](abcFile* a, abcFile* b) {
        auto keyOf = [&](abcFile* f) {
            for (const auto& [key, file] : expected)
                if (file == f) return static_cast<int>(key);
            return -1;
        };
        return keyOf(a) < keyOf(b);
    });
    EXPECT_EQ(boom.Bestanden(), inKeyOrder);
}

// In memory mode the sources and conditions still work on disk until the mode
// of the whole tree changes.
TEST(StamboomTest, MemoryModeLeavesSourcesAndConditionsDirect)
{
    Stamboom boom(nullptr, false);
    EXPECT_FALSE(boom.Personen.IsDirect());
    EXPECT_FALSE(boom.ValueAdds.IsDirect());
    EXPECT_TRUE(boom.BronRecords.IsDirect());
    EXPECT_TRUE(boom.Condities.IsDirect());
    // The tree is already out of direct mode, so the call succeeds without visiting the files, and
    // the two exceptions keep working on disk.
    EXPECT_TRUE(boom.ZetStatus(false, false)) << "no change";
    EXPECT_TRUE(boom.BronRecords.IsDirect());
    // Starting from direct mode makes the same call a real change, which does reach the sources
    // and conditions.
    Stamboom direct(nullptr, true);
    EXPECT_TRUE(direct.ZetStatus(false, false));
    EXPECT_FALSE(direct.BronRecords.IsDirect());
    EXPECT_FALSE(direct.Condities.IsDirect());
    EXPECT_FALSE(direct.IsDirect());
}

TEST(StamboomTest, OpeningEntersTheTextStoresUnderTheirKeys)
{
    OpenBoom open;
    Stamboom& boom = *open.boom;
    EXPECT_EQ(Sleutels(boom), SleutelsTot(kAantalSleutels));
    EXPECT_EQ(boom.Tekstbestand(stwf::Tussenvoegsel)->GetAlias(), QStringLiteral("Tussenvoegsel"));
    EXPECT_TRUE(boom.Tekstbestand(stwf::Tussenvoegsel)->IsCaseSensitive());
    EXPECT_FALSE(boom.Tekstbestand(stwf::Achternaam)->IsCaseSensitive());
    EXPECT_EQ(boom.Tekstbestand(stwf::Notitie)->InitKind(), 12);
    EXPECT_EQ(boom.Tekstbestand(stwf::Notitie)->GetFileName(), open.Lid("_nt.qdt"));
    EXPECT_EQ(boom.Tekstbestand(stwf::MatchUrlPrefix)->GetAlias(), QStringLiteral("MyHeritage Match Url Prefix"));
    // OpenBestanden is static and answers for the tree that is open, so this holds only while no
    // other tree has taken that place.
    EXPECT_EQ(Stamboom::OpenBestanden(), boom.Bestanden());
    EXPECT_EQ(Stamboom::OpenBestanden().size(), 49u);
}

TEST(StamboomTest, ChangeMarksCountOnlyWhileOpen)
{
    // The flag is static and may still be set by an earlier test.
    nsStamboomSettings::BladwijzersGewijzigd = false;
    {
        Stamboom gesloten(nullptr, true);
        gesloten.SetAllFilesDirty(true);
        EXPECT_FALSE(nsStamboomSettings::BladwijzersGewijzigd) << "a closed tree changes no mark";
        EXPECT_FALSE(gesloten.Personen.IsDirty());
        EXPECT_EQ(gesloten.Eigenschappen.Gewijzigd, 0u);
    }
    OpenBoom open;
    Stamboom& boom = *open.boom;
    EXPECT_FALSE(boom.IsGewijzigd());
    boom.Tekstbestand(stwf::Aantekening)->SetDirty(true);
    EXPECT_FALSE(boom.IsGewijzigd()) << "the notes-tree texts alone are no change";
    boom.Tekstbestand(stwf::Plaats)->SetDirty(true);
    EXPECT_TRUE(boom.IsGewijzigd());
    boom.SetAllFilesDirty(false);
    EXPECT_FALSE(boom.IsGewijzigd());
    nsStamboomSettings::BladwijzersGewijzigd = true;
    EXPECT_TRUE(boom.IsGewijzigd());
    // Clears the marks first, so that the next check rests on Eigenschappen.Gewijzigd alone.
    boom.SetAllFilesDirty(false);
    boom.Eigenschappen.Gewijzigd = 1;
    EXPECT_TRUE(boom.IsGewijzigd());
    boom.SetAllFilesDirty(true);
    EXPECT_TRUE(boom.GroepIdx.IsDirty());
    EXPECT_TRUE(nsStamboomSettings::BladwijzersGewijzigd);
    // Clears the marks before the fixture's tree closes, as a close with pending changes would
    // keep the working folder.
    boom.SetAllFilesDirty(false);
}

TEST(StamboomTest, ClosingReleasesEverythingAndRemovesTheWorkingFolder)
{
    OpenBoom open;
    Stamboom& boom = *open.boom;
    // One record in the store, so that the count of 0 after the close shows it was emptied.
    boom.Bronnen.Add(new BRON(1));
    VensterOpname venster;
    venster.Op(boom);
    LogCapture log;
    EXPECT_TRUE(boom.BoomSluiten());
    EXPECT_EQ(venster.log.namen, QStringList{QStringLiteral("Smit")});
    EXPECT_EQ(venster.log.stappen, 5);
    EXPECT_FALSE(boom.IsOpen());
    EXPECT_FALSE(boom.HeeftLock());
    EXPECT_EQ(boom.Bronnen.Count(), 0u);
    EXPECT_EQ(boom.Tekstbestand(stwf::Code), nullptr);
    EXPECT_EQ(Sleutels(boom), SleutelsTot(kEersteTekstSleutel)) << "no walk of the map reaches a freed store";
    EXPECT_TRUE(Stamboom::OpenBestanden().empty());
    EXPECT_FALSE(QFileInfo::exists(boom.Werkmap()));
    // Hidden entries count too, so a lock file left behind would fail this; no container was ever
    // written here.
    EXPECT_TRUE(QDir(open.dir.Path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    const QString expected[] = {
        QStringLiteral("Sluit stamboom Smit"),           QStringLiteral("Sluit bestanden"),
        QStringLiteral("Verwijder bestanden uit geheugen"), QStringLiteral("Verwijder indexen uit geheugen"),
        QStringLiteral("Verwijder tijdelijke datamap"),  QStringLiteral("=== STAMBOOM Smit IS GESLOTEN ==="),
    };
    // Each search resumes just after the previous hit: a line found at index 3 makes the next
    // search begin at 4. Other lines may stand in between, and endsWith tolerates text in front of
    // the message.
    qsizetype from = 0;
    const QStringList lines = log.Lines();
    for (const QString& line : expected) {
        qsizetype at = from;
        while (at < lines.size() && !lines[at].endsWith(line)) ++at;
        ASSERT_LT(at, lines.size()) << "missing, or out of order: " << line.toStdString();
        from = at + 1;
    }
}

// The working folder stays while a file in it is in use, and while it holds
// work that was neither saved nor given up: a failed save leaves the changed
// files marked, and so do the changes of a crashed run that a read-only run
// took over. Once the user gave the changes up, the folder goes.
TEST(StamboomTest, ClosingKeepsTheWorkingFolderWhileItHoldsWork)
{
    enum class Geval
    {
        InGebruik,
        GewijzigdBestand,
        GewijzigdInGeheugen,
        Verworpen,
        Opgeslagen,
    };
    struct Case
    {
        Geval geval;
        bool blijft;
        const char* regel;
    };
    const Case cases[] = {
        {Geval::InGebruik, true, "Kan tijdelijke map niet verwijderen: er zijn nog bestanden in gebruik"},
        {Geval::GewijzigdBestand, true, "Tijdelijke map blijft bewaard"},
        {Geval::GewijzigdInGeheugen, true, "Tijdelijke map blijft bewaard"},
        {Geval::Verworpen, false, "Verwijder tijdelijke datamap"},
        {Geval::Opgeslagen, false, "Verwijder tijdelijke datamap"},
    };
    for (const Case& c : cases) {
        OpenBoom open;
        Stamboom& boom = *open.boom;
        // Declared outside the switch so that the stream stays open during the first close.
        std::unique_ptr<StwFileStream> houder;
        switch (c.geval) {
        case Geval::InGebruik:
            houder = std::make_unique<StwFileStream>(open.Lid("_sp.qdt"), StwOpenMode::Read);
            break;
        case Geval::GewijzigdBestand:
            // The archive mark on a single member is enough to count as unsaved work, although
            // nothing in memory is marked.
            ASSERT_TRUE(WriteFileAttributes(open.Lid("_sf.qdt"), FILE_ATTRIBUTE_ARCHIVE));
            break;
        case Geval::GewijzigdInGeheugen:
            boom.Eigenschappen.Gewijzigd = 1;
            break;
        case Geval::Verworpen:
            ASSERT_TRUE(WriteFileAttributes(open.Lid("_sf.qdt"), FILE_ATTRIBUTE_ARCHIVE));
            // Sets both kinds of mark, on disk and in memory, so that giving up the changes has to
            // override the two together.
            boom.Eigenschappen.Gewijzigd = 1;
            boom.WijzigingenVerworpen();
            break;
        // Needs no preparation: OpenBoom leaves its members without the archive mark, which is how
        // a tree without changes looks.
        case Geval::Opgeslagen:
            break;
        }
        LogCapture log;
        boom.BoomSluiten();
        const int n = static_cast<int>(c.geval);
        EXPECT_EQ(QFileInfo::exists(boom.Werkmap()), c.blijft) << n;
        EXPECT_TRUE(log.Contains(QString::fromUtf8(c.regel))) << n;
        EXPECT_FALSE(boom.IsOpen()) << n;
        EXPECT_FALSE(IsTreeLocked(boom.Paden().Container())) << n << ": the lock is released in every case";
        if (c.blijft) {
            EXPECT_TRUE(QFileInfo::exists(open.Lid("_sf.qdt"))) << n;
            EXPECT_TRUE(QFileInfo::exists(open.Lid(".ini"))) << n;
        }
        houder.reset();
        if (c.blijft) {
            // The next close of this tree object changes nothing: the work stays.
            boom.BoomSluiten();
            // With the stream released, the reason for keeping the folder is gone in the InGebruik
            // case, so its fate after a second close is left open.
            if (c.geval != Geval::InGebruik) {
                EXPECT_TRUE(QFileInfo::exists(boom.Werkmap())) << n;
            }
        }
    }
}

// A short-lived tree (a copy, an import) that closes leaves the log of the tree
// that is open alone.
TEST(StamboomTest, ClosingATreeThatDidNotOpenTheLogKeepsItOpen)
{
    TempDir dir;
    Stamboom hoofd(nullptr, true);
    hoofd.ZetPaden(dir.FilePath(QStringLiteral("Hoofd.stwf")));
    hoofd.OpenLog();
    ASSERT_TRUE(StwLog::IsOpen());
    {
        // Destroyed at the end of this scope; its destructor runs a close while the log of hoofd
        // is open.
        Stamboom kopie(nullptr, false);
    }
    EXPECT_TRUE(StwLog::IsOpen());
    hoofd.BoomSluiten();
    EXPECT_FALSE(StwLog::IsOpen());
    EXPECT_TRUE(dir.Read(QStringLiteral("Hoofd.log")).size() > 2);
}

TEST(StamboomTest, LogLinesInBothForms)
{
    LogCapture log;
    Stamboom::LogRegel(QStringLiteral("Persoon ë"));
    // The narrow form is read as Windows-1252: byte E9 becomes é and byte 80 becomes €. The euro
    // sign tells this apart from Latin-1, where 80 is a control character.
    Stamboom::LogRegel("caf\xe9 \x80");
    EXPECT_TRUE(log.Contains(QStringLiteral("Persoon ë")));
    EXPECT_TRUE(log.Contains(QStringLiteral("café €")));
}

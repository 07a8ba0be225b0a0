// Creating a new tree, saving it, rewriting its record and its change marks.

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/PathTools.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "settings/Nsprogrammasettings.h"
#include "store/StoreFileSupport.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"
#include "tree/BoomFixture.h"
#include "tree/BoomVoortgang.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomPaden.h"
#include "tree/TreeTestSupport.h"
#include "tree/nsStamboomSettings.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nsStamboomSettings {

// What a failure shows of a tree's settings.
void PrintTo(const TStamboomSettings& s, std::ostream* os)
{
    *os << "{Path \"" << s.Path.toStdString() << "\", Alias";
    for (const QString& alias : s.Alias) *os << " \"" << alias.toStdString() << '"';
    *os << ", Reference " << s.Reference << ", levels " << s.MaxMainScreen << '/' << s.MaxRelationScreen
        << ", " << s.Bladwijzers.size() << " bookmarks";
    for (const Bladwijzer& b : s.Bladwijzers) *os << " [" << b.Id << " \"" << b.Caption.toStdString() << "\"]";
    *os << '}';
}

} // namespace nsStamboomSettings

namespace {

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Catches what the store would show the user.
class Fouten
{
public:
    Fouten()
    {
        m_vorige = StoreSupport::ZetErrorSink([this](const QString& m) { meldingen.append(m); });
    }
    ~Fouten() { StoreSupport::ZetErrorSink(std::move(m_vorige)); }
    QStringList meldingen;

private:
    StoreSupport::MessageSink m_vorige;
};

// The member entries of a container by suffix ("_sp.qdt", ".ini").
QMap<QString, QByteArray> Leden(const QByteArray& container)
{
    QMap<QString, QByteArray> out;
    for (const ParsedEntry& e : ParseContainer(container)) out[e.name.mid(4)] = e.content;
    return out;
}

struct stat Stat(const QString& path)
{
    struct stat st{};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// A new tree, opened for writing, with a few persons.
class BoomTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        container = dir.FilePath(QStringLiteral("Smit.stwf"));
        boom = MaakGevuldeBoom(container, 20, 7);
        ASSERT_TRUE(boom);
        ASSERT_TRUE(boom->BoomBewaren());
    }
    void TearDown() override { nsStamboomSettings::BladwijzersGewijzigd = false; }

    TempDir dir;
    QString container;
    std::unique_ptr<Stamboom> boom;
};

// A notes window of the tree while it exists.
class NotitieVenster : public Stamboom::AantekeningVenster
{
public:
    explicit NotitieVenster(Stamboom& boom) : m_boom(boom) { m_boom.ZetAantekeningVenster(this); }
    ~NotitieVenster() override { m_boom.ZetAantekeningVenster(nullptr); }
    bool Gewijzigd() const override { return gewijzigd; }
    void ZetGewijzigd(bool value) override { gewijzigd = value; }
    bool gewijzigd = false;

private:
    Stamboom& m_boom;
};

} // namespace

// ---- a new tree

TEST(StamboomNieuwTest, ANewContainerHoldsTheRecordAndFiftyOneEmptyMembers)
{
    TempDir dir;
    const QString container = dir.FilePath(QStringLiteral("Smit.stwf"));
    const std::int32_t sort = Nsprogrammasettings::ProgramSettings.PersonsList.Sort;
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomNieuw(container, QString()));
    EXPECT_FALSE(boom.IsOpen());
    EXPECT_EQ(boom.Werkmap(), dir.FilePath(QStringLiteral("_0x5C3E1350_Smit")));

    const QByteArray bytes = Bytes(container);
    ASSERT_GE(bytes.size(), 1956);
    EXPECT_EQ(GetU32(bytes, 0), StamboomMagic);
    EXPECT_NE(bytes.mid(24, 16), QByteArray(16, '\0')) << "a fresh identifier";
    EXPECT_EQ(bytes.mid(24, 16), QByteArray(reinterpret_cast<const char*>(&boom.Eigenschappen.BoomId), 16));
    EXPECT_EQ(GetU32(bytes, 908), 0u) << "no build marks";
    EXPECT_EQ(GetU32(bytes, 916), nsStirwen::ProgramVersionNumber.load());
    EXPECT_EQ(GetU32(bytes, 920), std::uint32_t(sort + 1));
    EXPECT_EQ(GetU32(bytes, 1180), 0u);
    EXPECT_EQ(GetU32(bytes, 1184), 0u);

    const std::vector<ParsedEntry> entries = ParseContainer(bytes);
    ASSERT_EQ(entries.size(), 51u);
    int dataBestanden = 0;
    for (const ParsedEntry& e : entries) {
        ASSERT_TRUE(e.name.startsWith(QStringLiteral("file"))) << e.name.toStdString();
        const QString suffix = e.name.mid(4);
        if (suffix == QStringLiteral(".ini")) continue;
        if (QStringList{"_sp.qdt", "_sr.qdt", "_sh.qdt", "_so.qdt", "_bn.qdt", "_sf.qdt", "_ma.qdt", "_gr.qdt",
                        "_ci.qdt", "_mm.qdt", "_mv.qdt"}
                .contains(suffix)) {
            EXPECT_EQ(e.content, QByteArray(20, '\0')) << suffix.toStdString();
            ++dataBestanden;
        } else {
            EXPECT_EQ(e.content, QByteArray()) << suffix.toStdString();
        }
    }
    EXPECT_EQ(dataBestanden, 11);
    // Nothing is left beside the container but its log: the building folder is gone.
    QStringList rest = AllFilesBelow(dir.Path());
    rest.removeAll(QStringLiteral("Smit.log"));
    EXPECT_EQ(rest, QStringList{QStringLiteral("Smit.stwf")});
    EXPECT_EQ(ReadFileAttributes(container), std::uint32_t(FILE_ATTRIBUTE_READONLY));
}

// A working folder of the same name, left by a crash, may hold unsaved work. A
// new tree takes nothing from it; a folder with work (archive marks) is set aside
// whole and reported, because opening the new container would otherwise take
// that work over as the new tree's; a folder without work is left for the
// opening, which removes it.
TEST(StamboomNieuwTest, AWorkingFolderLeftBehindIsNeverGivenToTheNewTree)
{
    for (const bool metWerk : {true, false}) {
        SCOPED_TRACE(metWerk ? "with work" : "without work");
        TempDir dir;
        const QString container = dir.FilePath(QStringLiteral("Smit.stwf"));
        const QString werkmap = WerkmapVan(container);
        const QMap<QString, QByteArray> werk = MakeTreeFolder(werkmap, QStringLiteral("Smit"), &SmallContent);
        QList<StirwenbestandInformatie> leden;
        ListTreeFiles(werkmap, QStringLiteral("Smit"), leden);
        for (const StirwenbestandInformatie& lid : leden)
            WriteFileAttributes(lid.Pad, metWerk ? FILE_ATTRIBUTE_ARCHIVE : FILE_ATTRIBUTE_READONLY);
        dir.Write(QStringLiteral("_0x5C3E1350_Smit/eigen.txt"), "van de gebruiker");
        const QStringList voor = AllFilesBelow(werkmap);

        Fouten fouten;
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomNieuw(container, QString()));

        QString bewaard = werkmap;
        if (metWerk) {
            EXPECT_FALSE(QFileInfo::exists(werkmap));
            const QStringList opzij =
                QDir(dir.Path()).entryList({QStringLiteral("Stirwen-onvolledig-Smit-*")}, QDir::Dirs | QDir::Hidden);
            ASSERT_EQ(opzij.size(), 1);
            bewaard = dir.FilePath(opzij[0]);
            EXPECT_EQ(fouten.meldingen,
                      QStringList{QStringLiteral("De niet opgeslagen wijzigingen zijn bewaard in de map ") + bewaard});
        } else {
            EXPECT_TRUE(fouten.meldingen.isEmpty()) << fouten.meldingen.join(u'|').toStdString();
        }
        EXPECT_EQ(AllFilesBelow(bewaard), voor);
        for (auto it = werk.begin(); it != werk.end(); ++it)
            EXPECT_EQ(Bytes(bewaard + QStringLiteral("/Smit") + it.key()), it.value()) << it.key().toStdString();
        const QMap<QString, QByteArray> nieuweLeden = Leden(Bytes(container));
        EXPECT_EQ(nieuweLeden.value(QStringLiteral("_sp.qdt")), QByteArray(20, '\0'));
        EXPECT_EQ(nieuweLeden.value(QStringLiteral("_an.qdt")), QByteArray());

        // The new tree opens empty, whatever the folder held.
        Stamboom geopend(nullptr, true);
        ASSERT_TRUE(geopend.BoomOpenen(container, false));
        EXPECT_EQ(geopend.Personenlijst().Count(), 0u);
        EXPECT_EQ(geopend.Personen.Count(), 0u);
        EXPECT_FALSE(geopend.IsGewijzigd());
    }
}

// The path test counts the path, the container's name and 20: 259 passes, 260
// does not; the material folder is held to the same test.
TEST(StamboomNieuwTest, PathLengthsAtTheEdge)
{
    TempDir dir;
    // path = folder + "/" + name + ".stwf"; total = path + name + 5 + 20.
    const auto padVan = [&dir](int totaal) {
        const int vast = int(dir.Path().size()) + 1 + 5 + 5 + 20;
        if ((totaal - vast) % 2 == 0) return dir.FilePath(QString((totaal - vast) / 2, u'a') + QStringLiteral(".stwf"));
        dir.MakeDir(QStringLiteral("ab"));
        return dir.FilePath(QStringLiteral("ab/") + QString((totaal - vast - 3) / 2, u'a') + QStringLiteral(".stwf"));
    };
    struct Geval
    {
        int totaal;
        bool materiaal;
        bool goed;
    };
    for (const Geval g : {Geval{259, false, true}, Geval{260, false, false}, Geval{261, false, false},
                          Geval{259, true, true}, Geval{260, true, false}}) {
        SCOPED_TRACE(testing::Message() << g.totaal << (g.materiaal ? " material" : " container"));
        QString container = padVan(g.totaal);
        QString materiaal;
        if (g.materiaal) {
            materiaal = container; // any path of that length
            container = dir.FilePath(QStringLiteral("kort.stwf"));
        }
        const QString totaalPad = g.materiaal ? materiaal : container;
        ASSERT_EQ(totaalPad.size() + (FileNamePart(totaalPad).size()) + 20, g.totaal);
        Fouten fouten;
        Stamboom boom(nullptr, true);
        EXPECT_EQ(boom.BoomNieuw(container, materiaal), g.goed);
        EXPECT_EQ(QFileInfo::exists(container), g.goed);
        if (!g.goed) {
            const QString tekst = g.materiaal ? QStringLiteral("Padnaam voor materiaal is te lang: ")
                                              : QStringLiteral("Padnaam is te lang: ");
            EXPECT_EQ(fouten.meldingen, QStringList{tekst + totaalPad});
        }
        for (const QString& map : {dir.Path(), dir.FilePath(QStringLiteral("ab"))})
            for (const QString& f : QDir(map).entryList(QDir::Files | QDir::Hidden)) {
                QFile::setPermissions(map + u'/' + f, QFile::WriteOwner | QFile::ReadOwner);
                QFile::remove(map + u'/' + f);
            }
    }
}

TEST(StamboomNieuwTest, TheMaterialFolderGoesIntoTheTreeSettingsOnlyWhenGiven)
{
    for (const QString& materiaal : {QString(), QStringLiteral("/data/materiaal")}) {
        TempDir dir;
        const QString container = dir.FilePath(QStringLiteral("Smit.stwf"));
        {
            Stamboom boom(nullptr, true);
            ASSERT_TRUE(boom.BoomNieuw(container, materiaal));
        }
        nsStamboomSettings::Settings().Path = QStringLiteral("iets anders");
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(container, false));
        nsStamboomSettings::Read(boom.InstellingenBestand());
        nsStamboomSettings::TStamboomSettings verwacht;
        verwacht.Path = materiaal;
        EXPECT_EQ(nsStamboomSettings::Settings().Path, verwacht.Path) << materiaal.toStdString();
    }
}

// A container that another run has open is never replaced: the new tree is
// refused with the message before anything is written, and the container and
// the other run's working folder stay byte for byte.
TEST(StamboomNieuwTest, AContainerAnotherRunHoldsIsRefusedAndLeftAlone)
{
    TempDir dir;
    const QString container = dir.FilePath(QStringLiteral("Smit.stwf"));
    {
        Stamboom oud(nullptr, true);
        ASSERT_TRUE(oud.BoomNieuw(container, QString()));
    }
    const AndereRun ander(container);
    ASSERT_TRUE(ander.Houdt());
    const QByteArray voor = Bytes(container);
    const QMap<QString, QByteArray> werkmap = MapInhoud(WerkmapVan(container));
    const QStringList map =
        QDir(dir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    Fouten fouten;
    Stamboom boom(nullptr, true);
    EXPECT_FALSE(boom.BoomNieuw(container, QString()));
    EXPECT_EQ(
        fouten.meldingen,
        QStringList{container + QStringLiteral(" is momenteel geopend en kan niet overschreven worden.")});
    EXPECT_EQ(Bytes(container), voor);
    EXPECT_EQ(MapInhoud(WerkmapVan(container)), werkmap);
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), map);
}

// ---- change marks

TEST_F(BoomTest, ChangedFilesAreNamedInTheirFixedOrder)
{
    EXPECT_EQ(boom->GewijzigdeBestanden(), QString());
    EXPECT_FALSE(boom->IsGewijzigd());
    NotitieVenster venster(*boom);
    struct Geval
    {
        const char* naam;
        std::function<void()> zet;
        const char* tekst;
        bool gewijzigd;
    };
    const Geval gevallen[] = {
        {"facts and fact links", [&] { boom->FeitKoppelingen.SetDirty(true); boom->Feiten.SetDirty(true); },
         "Feiten Feitenkoppeling", true},
        {"bookmarks and tree word", [&] { nsStamboomSettings::BladwijzersGewijzigd = true; boom->Eigenschappen.Gewijzigd = 1; },
         "Bladwijzer Stamboom ", true},
        {"prefixes, conditions, relation index",
         [&] {
             boom->RelatieIdx.SetDirty(true);
             boom->Condities.SetDirty(true);
             boom->Tekstbestand(stwf::Tussenvoegsel)->SetDirty(true);
         },
         "Voorvoegsel Conditie RelatieIdx ", true},
        {"link files in their order",
         [&] {
             boom->BronKoppelingen.SetDirty(true);
             boom->MateriaalKoppelingen.SetDirty(true);
             boom->GroepKoppelingen.SetDirty(true);
         },
         "GroepkoppelingMateriaalkoppelingBronnenkoppeling", true},
        {"notes texts alone", [&] { boom->Tekstbestand(stwf::Aantekening)->SetDirty(true); }, "", false},
        {"notes window", [&] { venster.gewijzigd = true; }, "FrmAantekening ", true},
        {"last text store and value-add index",
         [&] {
             boom->Tekstbestand(stwf::MatchUrlPrefix)->SetDirty(true);
             boom->ValueAddIdx.SetDirty(true);
         },
         "MatchUrlPrefix fileMatchValueIdx ", true},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        boom->SetAllFilesDirty(false);
        EXPECT_FALSE(venster.gewijzigd);
        g.zet();
        EXPECT_EQ(boom->GewijzigdeBestanden(), QString::fromUtf8(g.tekst));
        EXPECT_EQ(boom->IsGewijzigd(), g.gewijzigd);
    }
    boom->SetAllFilesDirty(true);
    EXPECT_TRUE(venster.gewijzigd);
    EXPECT_TRUE(nsStamboomSettings::BladwijzersGewijzigd.load());
    EXPECT_EQ(boom->Eigenschappen.Gewijzigd, 1u);
    for (abcFile* f : boom->Bestanden()) EXPECT_TRUE(f->IsDirty()) << f->GetAlias().toStdString();
    boom->SetAllFilesDirty(false);
}

TEST(StamboomMarkeringTest, SetAllFilesDirtyOnAClosedTreeChangesNothing)
{
    Stamboom boom(nullptr, true);
    NotitieVenster venster(boom);
    nsStamboomSettings::BladwijzersGewijzigd = false;
    boom.SetAllFilesDirty(true);
    EXPECT_FALSE(nsStamboomSettings::BladwijzersGewijzigd.load());
    EXPECT_FALSE(venster.gewijzigd);
    EXPECT_EQ(boom.Eigenschappen.Gewijzigd, 0u);
    EXPECT_FALSE(boom.Personen.IsDirty());
    venster.gewijzigd = true;
    EXPECT_FALSE(boom.IsGewijzigd());
}

// ---- saving

TEST_F(BoomTest, ASavedTreeReadsBackEqual)
{
    EXPECT_TRUE(boom->IsBewaard());
    EXPECT_FALSE(boom->IsGewijzigd());
    QMap<QString, QByteArray> werk;
    QList<StirwenbestandInformatie> leden;
    ListTreeFiles(boom->Werkmap(), boom->Naam(), leden);
    for (const StirwenbestandInformatie& lid : leden) werk[lid.Pad.mid(boom->BasisNaam().size())] = Bytes(lid.Pad);
    EXPECT_EQ(werk.value(QStringLiteral("_sp.qdt")).size(), 20 + 20 * 148);
    const QByteArray opgeslagen = Bytes(container);
    EXPECT_EQ(GetU32(opgeslagen, 1180), 20u) << "the person count";
    EXPECT_EQ(Leden(opgeslagen), werk);
    // Saving clears the archive marks the work had set.
    for (const StirwenbestandInformatie& lid : leden)
        EXPECT_FALSE(ReadFileAttributes(lid.Pad) & FILE_ATTRIBUTE_ARCHIVE) << lid.Pad.toStdString();

    boom.reset();
    EXPECT_FALSE(QFileInfo::exists(WerkmapVan(container))) << "closing a saved tree removes the folder";
    Stamboom weer(nullptr, true);
    ASSERT_TRUE(weer.BoomOpenen(container, false));
    for (auto it = werk.begin(); it != werk.end(); ++it)
        EXPECT_EQ(Bytes(weer.BasisNaam() + it.key()), it.value()) << it.key().toStdString();
}

TEST_F(BoomTest, SavingWithoutChangesStillWritesTheContainer)
{
    boom.reset();
    Stamboom weer(nullptr, true);
    ASSERT_TRUE(weer.BoomOpenen(container, false));
    ASSERT_FALSE(weer.IsGewijzigd());
    const QByteArray voor = Bytes(container);
    const ino_t inode = Stat(container).st_ino;
    EXPECT_TRUE(weer.BoomBewaren());
    EXPECT_TRUE(weer.IsBewaard());
    EXPECT_NE(Stat(container).st_ino, inode) << "written anew";
    EXPECT_EQ(Leden(Bytes(container)), Leden(voor));
}

// The New command makes the new tree while the open one stays open until the
// opening replaces it, and closing the open one may save it first. Making the
// new tree leaves the open tree's settings and bookmarks as they are: its save
// writes its own, and the new tree's file holds the new tree's.
TEST_F(BoomTest, MakingANewTreeLeavesTheOpenTreesSettingsForItsSave)
{
    const nsStamboomSettings::TStamboomSettings voorDeTest = nsStamboomSettings::Settings();
    nsStamboomSettings::TStamboomSettings eigen;
    eigen.Path = QStringLiteral("/data/smit-beelden");
    eigen.Alias[1] = QStringLiteral("/data/smit-akten");
    eigen.Reference = 7;
    Bladwijzer bladwijzer;
    bladwijzer.Id = 3;
    bladwijzer.Caption = QStringLiteral("grootvader");
    bladwijzer.IsNaamregel = false;
    eigen.Bladwijzers.push_back(bladwijzer);
    nsStamboomSettings::Settings() = eigen;
    nsStamboomSettings::BladwijzersGewijzigd = true;

    const QString ander = dir.FilePath(QStringLiteral("Jansen.stwf"));
    {
        Stamboom nieuw(nullptr, true);
        ASSERT_TRUE(nieuw.BoomNieuw(ander, QStringLiteral("/data/jansen")));
    }
    EXPECT_EQ(nsStamboomSettings::Settings(), eigen) << "the open tree's settings in memory";
    EXPECT_TRUE(boom->IsGewijzigd()) << "its bookmarks still count as changed";
    ASSERT_TRUE(boom->BoomBewaren());

    // The settings member of a container, as the tree reads it.
    const auto instellingenVan = [&](const QString& pad) {
        const QByteArray bytes = Bytes(pad);
        QByteArray ini;
        for (const ParsedEntry& e : ParseContainer(bytes))
            if (e.name.endsWith(QStringLiteral(".ini"))) ini = e.content;
        const QString bestand = dir.FilePath(QStringLiteral("gelezen.ini"));
        QFile uit(bestand);
        EXPECT_TRUE(uit.open(QIODevice::WriteOnly | QIODevice::Truncate));
        uit.write(ini);
        uit.close();
        nsStamboomSettings::Reset();
        nsStamboomSettings::Read(bestand);
        return nsStamboomSettings::Settings();
    };
    EXPECT_EQ(instellingenVan(container), eigen) << "the open tree's save writes its own settings";
    nsStamboomSettings::TStamboomSettings nieuweStandaard;
    nieuweStandaard.Path = QStringLiteral("/data/jansen");
    EXPECT_EQ(instellingenVan(ander), nieuweStandaard) << "the new tree holds its own";
    nsStamboomSettings::Settings() = voorDeTest;
}

// A tree in memory mode saves what memory holds, not the stale files.
TEST_F(BoomTest, AMemoryModeTreeSavesItsImages)
{
    ASSERT_TRUE(boom->ZetStatus(false, false));
    PERSOON p(21);
    p.Slot = 20;
    ASSERT_TRUE(boom->Personen.Append(p, true));
    PERSOON_REC rec;
    rec.Persoon = p;
    ASSERT_TRUE(boom->Personenlijst().Add(rec));
    const std::vector<std::uint32_t> ids = boom->Tekstbestand(stwf::Achternaam)->ZetTexts({QStringLiteral("Nieuwnaam")}, true);
    ASSERT_NE(ids[0], 0u);
    ASSERT_TRUE(boom->BoomBewaren());
    const QMap<QString, QByteArray> leden = Leden(Bytes(container));
    EXPECT_EQ(leden.value(QStringLiteral("_sp.qdt")).size(), 20 + 21 * 148);
    EXPECT_TRUE(leden.value(QStringLiteral("_an.qdt")).contains(Utf16Le(QStringLiteral("Nieuwnaam"))));
    EXPECT_EQ(GetU32(Bytes(container), 1180), 21u);
    ASSERT_TRUE(boom->ZetStatus(true, true));
}

// Single index changes of direct mode wait in a journal beside the index file;
// the container must still get them.
TEST_F(BoomTest, ASaveTakesTheIndexChangesOfTheJournal)
{
    const std::uint32_t voor = boom->RelatieIdx.Count();
    RELATIE_IDX eerste(5);
    eerste.AnderePersoon = 999001;
    RELATIE_IDX tweede(6);
    tweede.AnderePersoon = 999002;
    ASSERT_GE(boom->RelatieIdx.AddOwn(eerste), 0);
    ASSERT_GE(boom->RelatieIdx.AddOwn(tweede), 0);
    ASSERT_TRUE(boom->RelatieIdx.HasJournal()) << "the changes must wait in the journal for this test";
    ASSERT_TRUE(boom->BoomBewaren());
    EXPECT_FALSE(boom->RelatieIdx.HasJournal());
    const QByteArray kp = Leden(Bytes(container)).value(QStringLiteral("_kp.qdt"));
    ASSERT_EQ(kp.size(), static_cast<qsizetype>(20 + (voor + 2) * sizeof(RELATIE_IDX)));
    for (const RELATIE_IDX& e : {eerste, tweede}) {
        QByteArray eigen(reinterpret_cast<const char*>(&e), sizeof e);
        EXPECT_TRUE(kp.contains(eigen)) << e.Persoon;
    }
}

// The person count of the tree record is the open tree's person list, not the
// slots of its file: a second slot of a number already present is not a person
// (opening reads only the first), and a person of the list counts at once.
TEST_F(BoomTest, TheRecordCountsThePersonsOfTheOpenTreesList)
{
    PERSOON dubbel(5);
    dubbel.Slot = 20;
    ASSERT_TRUE(boom->Personen.Append(dubbel, true));
    ASSERT_TRUE(boom->BoomBewaren());
    EXPECT_EQ(GetU32(Bytes(container), 1180), 20u) << "21 slots in use, 20 persons";

    boom.reset();
    Stamboom weer(nullptr, true);
    ASSERT_TRUE(weer.BoomOpenen(container, false));
    ASSERT_EQ(weer.Personenlijst().Count(), 20u);
    PERSOON_REC nieuw;
    nieuw.Persoon = PERSOON(22);
    nieuw.Persoon.Slot = 21;
    ASSERT_TRUE(weer.Personen.Append(nieuw.Persoon, true));
    ASSERT_TRUE(weer.Personenlijst().Add(nieuw));
    ASSERT_TRUE(weer.BoomBewaren());
    EXPECT_EQ(GetU32(Bytes(container), 1180), 21u);
}

TEST_F(BoomTest, AFailedSaveKeepsTheMarksAndIsNotCountedAsSaved)
{
    boom.reset();
    Stamboom weer(nullptr, true);
    ASSERT_TRUE(weer.BoomOpenen(container, false));
    weer.Feiten.SetDirty(true);
    const QByteArray voor = Bytes(container);
    {
        // Another reader holds the container: it cannot be replaced.
        StwFileStream lezer(container, StwOpenMode::Read);
        Fouten fouten;
        EXPECT_FALSE(weer.BoomBewaren());
        EXPECT_TRUE(fouten.meldingen.contains(QStringLiteral("Er is een fout opgetreden tijdens het bewaren.")))
            << fouten.meldingen.join(u'|').toStdString();
    }
    EXPECT_FALSE(weer.IsBewaard());
    EXPECT_TRUE(weer.IsGewijzigd());
    EXPECT_EQ(weer.GewijzigdeBestanden(), QStringLiteral("Feiten "));
    EXPECT_EQ(Bytes(container), voor);

    // Without its working folder nothing can be saved either.
    Stamboom zonder(nullptr, true);
    zonder.ZetPaden(dir.FilePath(QStringLiteral("Ander.stwf")));
    Fouten fouten;
    EXPECT_FALSE(zonder.BoomBewaren());
    EXPECT_FALSE(zonder.IsBewaard());
    EXPECT_EQ(fouten.meldingen, QStringList{QStringLiteral("Er is een fout opgetreden tijdens het bewaren.")});
}

// Packing under another path writes a whole container there and leaves the
// marks and the tree's own container alone.
TEST_F(BoomTest, PackingUnderAnotherPathTouchesNoMark)
{
    boom->Feiten.SetDirty(true);
    const QByteArray voor = Bytes(container);
    const QString kopie = dir.FilePath(QStringLiteral("Kopie.stwf"));
    EXPECT_TRUE(boom->BoomInpakken(kopie));
    EXPECT_EQ(Leden(Bytes(kopie)), Leden(voor));
    EXPECT_EQ(Bytes(container), voor);
    EXPECT_EQ(boom->GewijzigdeBestanden(), QStringLiteral("Feiten "));
}

// ---- the tree record

TEST_F(BoomTest, TheRecordIsNotWrittenWhenTheContainerHoldsItAlready)
{
    const QByteArray voor = Bytes(container);
    const struct stat st = Stat(container);
    ::usleep(20000);
    EXPECT_TRUE(boom->SchrijfHeader());
    const struct stat na = Stat(container);
    EXPECT_EQ(na.st_ino, st.st_ino);
    EXPECT_EQ(na.st_mtim.tv_sec, st.st_mtim.tv_sec);
    EXPECT_EQ(na.st_mtim.tv_nsec, st.st_mtim.tv_nsec);
    EXPECT_EQ(Bytes(container), voor);

    // A changed record is written, the members behind it stay as they were.
    boom->Eigenschappen.HuidigePersoon = 12;
    EXPECT_TRUE(boom->SchrijfHeader());
    const QByteArray nu = Bytes(container);
    EXPECT_EQ(GetU32(nu, 4), 12u);
    EXPECT_EQ(nu.mid(1956), voor.mid(1956));
    EXPECT_EQ(ReadFileAttributes(container), std::uint32_t(FILE_ATTRIBUTE_READONLY));
    const ino_t inode = Stat(container).st_ino;
    EXPECT_TRUE(boom->SchrijfHeader()) << "the second call of a close";
    EXPECT_EQ(Stat(container).st_ino, inode);
}

TEST_F(BoomTest, BuildMarksOfTheRewrittenRecord)
{
    struct Geval
    {
        bool test;
        bool kandidaat;
        std::uint32_t voor;
        std::uint32_t na;
    };
    const bool test = nsStirwen::IsTestBuild.load();
    const bool kandidaat = nsStirwen::IsReleaseCandidate.load();
    for (const Geval g : {Geval{false, false, 1, 0}, Geval{false, false, 3, 0}, Geval{true, false, 2, 3},
                          Geval{false, true, 1, 3}, Geval{true, false, 0, 1}}) {
        nsStirwen::IsTestBuild = g.test;
        nsStirwen::IsReleaseCandidate = g.kandidaat;
        boom->Eigenschappen.BuildMarks = g.voor;
        EXPECT_TRUE(boom->SchrijfHeader());
        EXPECT_EQ(GetU32(Bytes(container), 908), g.na) << g.voor << " test " << g.test << " rc " << g.kandidaat;
    }
    nsStirwen::IsTestBuild = test;
    nsStirwen::IsReleaseCandidate = kandidaat;
}

// ---- logs

// A tree made beside the open tree (a copy, an import) leaves the open tree's
// log open when it closes.
TEST(StamboomLogTest, ATreeClosesOnlyTheLogItOpened)
{
    TempDir dir;
    StwLog::SluitStamboomLog();
    auto eerste = std::make_unique<Stamboom>(nullptr, true);
    ASSERT_TRUE(eerste->BoomNieuw(dir.FilePath(QStringLiteral("Eerste.stwf")), QString()));
    EXPECT_TRUE(StwLog::IsStamboomLogOpen());
    {
        Stamboom tweede(nullptr, true);
        ASSERT_TRUE(tweede.BoomNieuw(dir.FilePath(QStringLiteral("Tweede.stwf")), QString()));
    }
    EXPECT_TRUE(StwLog::IsStamboomLogOpen());
    EXPECT_EQ(StwLog::StamboomLogPath(), dir.FilePath(QStringLiteral("Eerste.log")));
    StwLog::Log(QStringLiteral("na de tweede"));
    EXPECT_TRUE(Bytes(dir.FilePath(QStringLiteral("Eerste.log"))).contains(Utf16Le(QStringLiteral("na de tweede"))));
    eerste.reset();
    EXPECT_FALSE(StwLog::IsStamboomLogOpen());
}

// ---- a save killed half-way

// The process saving the tree is killed after the record and after each member
// it packed: the container is the old one, whole, and the work in the working
// folder is still there; a save that ran to its end left the new container.
TEST_F(BoomTest, ASaveKilledAtAnyStepLeavesTheOldContainerWhole)
{
    const QByteArray oud = Bytes(container);
    PERSOON p(21);
    p.Slot = 20;
    ASSERT_TRUE(boom->Personen.Append(p, true));
    const QByteArray werk = Bytes(boom->BestandsNaam(stwf::Persoon));
    for (int stap = 1; stap <= 53; ++stap) {
        SCOPED_TRACE(stap);
        const pid_t kind = ::fork();
        ASSERT_GE(kind, 0);
        if (kind == 0) {
            int teller = 0;
            boom->ZetInpakVenster([&teller, stap](const QString&) -> std::unique_ptr<BoomVoortgang> {
                struct Doder : BoomVoortgang
                {
                    int& teller;
                    int stap;
                    Doder(int& t, int s) : teller(t), stap(s) {}
                    void ZetMaximum(int) override {}
                    void Stap() override
                    {
                        if (++teller == stap) ::kill(::getpid(), SIGKILL);
                    }
                };
                return std::make_unique<Doder>(teller, stap);
            });
            const bool ok = boom->BoomBewaren();
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(kind, &status, 0), kind);
        const QByteArray nu = Bytes(container);
        if (stap <= 52) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            EXPECT_EQ(nu, oud);
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            EXPECT_EQ(Leden(nu).value(QStringLiteral("_sp.qdt")), werk);
        }
        EXPECT_EQ(Bytes(boom->BestandsNaam(stwf::Persoon)), werk);
        // What a killed pack left beside the container is a temporary file.
        for (const QString& naam : QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden))
            if (naam.contains(QStringLiteral("_tmp."))) {
                QFile::setPermissions(dir.FilePath(naam), QFile::WriteOwner | QFile::ReadOwner);
                QFile::remove(dir.FilePath(naam));
            }
    }
}

// Back from memory mode with flush, the text stores' changes are written and
// the switch answers that it succeeded.
TEST_F(BoomTest, SwitchingBackToDirectModeWritesTheTextStores)
{
    ASSERT_TRUE(boom->ZetStatus(false, false));
    ASSERT_NE(boom->Tekstbestand(stwf::Achternaam)->ZetTexts({QStringLiteral("Zwaanswijk")}, true)[0], 0u);
    EXPECT_FALSE(Bytes(boom->BestandsNaam(stwf::Achternaam)).contains(Utf16Le(QStringLiteral("Zwaanswijk"))));
    EXPECT_TRUE(boom->ZetStatus(true, true));
    EXPECT_TRUE(Bytes(boom->BestandsNaam(stwf::Achternaam)).contains(Utf16Le(QStringLiteral("Zwaanswijk"))));
}

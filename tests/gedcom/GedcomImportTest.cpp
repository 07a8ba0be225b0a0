// The import run: a GEDCOM file into a new tree or into the open tree, stored
// whole or not at all.

#include "gedcom/GedcomImport.h"

#include "GedcomImportFixture.h"
#include "base/nsStirwen.h"
#include "platform/StwThread.h"
#include "platform/SyncGathering.h"
#include "settings/Nsprogrammasettings.h"
#include "store/StoreFileSupport.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"
#include "tree/BoomFixture.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomDiensten.h"
#include "tree/TreeTestSupport.h"
#include "tree/StamboomOpslag.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>

namespace {

using Fase = GedcomImport::Fase;

QString GedcomTekst(const QString& records)
{
    return QStringLiteral("0 HEAD\n1 CHAR UTF-8\n1 GEDC\n2 VERS 5.5.1\n") + records +
           QStringLiteral("0 TRLR\n");
}

// Families before their members; a child pointer to a record that does not
// exist; a family of one parent.
const QString kKlein = GedcomTekst(QStringLiteral("0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n"
                                                  "0 @F2@ FAM\n1 HUSB @I1@\n1 CHIL @I99@\n"
                                                  "0 @I1@ INDI\n1 NAME Jan /Bakker/\n1 SEX M\n"
                                                  "0 @I2@ INDI\n1 NAME Anna /Visser/\n1 SEX F\n"
                                                  "0 @I3@ INDI\n1 NAME Piet /Bakker/\n1 SEX M\n"));

// The file's bytes of every file below a folder, by relative path.
std::map<QString, QByteArray> Beeld(const QString& map)
{
    std::map<QString, QByteArray> uit;
    for (const QString& naam : AllFilesBelow(map)) {
        QFile f(map + u'/' + naam);
        if (f.open(QIODevice::ReadOnly)) uit[naam] = f.readAll();
    }
    return uit;
}

// The names of the files that differ between two images.
QStringList Verschil(const std::map<QString, QByteArray>& a, const std::map<QString, QByteArray>& b)
{
    QStringList uit;
    for (const auto& [naam, bytes] : a)
        if (!b.count(naam) || b.at(naam) != bytes) uit.append(naam);
    for (const auto& [naam, bytes] : b)
        if (!a.count(naam)) uit.append(naam);
    return uit;
}

// What a run left in a folder besides the files a test put there.
QStringList Rest(const QString& map)
{
    QStringList uit;
    for (const QString& naam : QDir(map).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (naam.startsWith(QStringLiteral(".stirwen-import.")) ||
            naam.startsWith(QString::fromUtf16(WerkmapTag)))
            uit.append(naam);
    return uit;
}

class GedcomImportTest : public ::testing::Test
{
protected:
    void SetUp() override { InstalleerTestHandlers(run, tabel); }

    GedcomImportOpties NieuweOpties(const QString& tekst)
    {
        GedcomImportOpties o;
        o.gedcomPad = dir.WriteText(QStringLiteral("in.ged"), tekst);
        o.boomPad = dir.FilePath(QStringLiteral("doel/Familie.stwf"));
        return o;
    }

    TempDir dir;
    Gedcom reader;
    GedcomImport run{reader};
    TestHandlerTabel tabel;
    ImportTestOmgeving omgeving{run};
    QStringList& log = omgeving.log;
    QStringList& meldingen = omgeving.meldingen;
};

// The entries of every person of an open tree.
std::vector<RELATIE_IDX> AlleRelaties(Stamboom& boom)
{
    std::vector<RELATIE_IDX> uit;
    for (std::uint32_t i = 0; i < boom.Personenlijst().SortedCount(); ++i) {
        const auto eigen = boom.RelatiesVan(boom.Personenlijst().SortedAt(i));
        uit.insert(uit.end(), eigen.begin(), eigen.end());
    }
    return uit;
}

// Every entry has its mirror in the index.
void VerwachtSpiegels(Stamboom& boom, const std::vector<RELATIE_IDX>& alle)
{
    for (const RELATIE_IDX& r : alle)
        EXPECT_TRUE(boom.RelatieIdx.ZoekExact(r.Spiegel()).has_value())
            << r.Persoon << " " << r.AnderePersoon << " " << r.Type;
}

// ---------------------------------------------------------------- a new tree

// A new tree is built in a folder of its own that a kill leaves to be removed
// whole: of all it writes only the packed tree is synced, once, before it takes
// the target's place, and its opening there starts no worker that syncs its
// members. The tree opened at its place afterwards is guarded as always.
TEST_F(GedcomImportTest, NewTreeSyncsOnlyThePackedTree)
{
    std::atomic<int> werkers{0};
    StamboomContainer::ZetDuurzaamHaak([&werkers] { ++werkers; });
    const auto haakWeg = qScopeGuard([] { StamboomContainer::ZetDuurzaamHaak({}); });
    const GedcomImportOpties o = NieuweOpties(kKlein);
    const SyncGathering::Counts voor = SyncGathering::CountsForTests();
    ASSERT_TRUE(run.Run(o)) << log.join(u'\n').toStdString();
    StamboomContainer::WachtOpUitpakken();
    EXPECT_EQ(werkers.load(), 0);
    const SyncGathering::Counts na = SyncGathering::CountsForTests();
    EXPECT_EQ(na.filesSynced - voor.filesSynced, 1u);
    // The members made for the new tree and those its flush wrote went with
    // their folders before the pass.
    EXPECT_GT(na.filesWithoutName - voor.filesWithoutName, 20u);
    EXPECT_TRUE(Rest(dir.FilePath(QStringLiteral("doel"))).isEmpty());

    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(o.boomPad, false));
    EXPECT_EQ(boom.Personenlijst().Count(), 3u);
    StamboomContainer::WachtOpUitpakken();
    EXPECT_EQ(werkers.load(), 1);
}

TEST_F(GedcomImportTest, NewTreeHoldsPersonsNamesAndExactlyTheWrittenRelations)
{
    const GedcomImportOpties o = NieuweOpties(kKlein);
    ASSERT_TRUE(run.Run(o)) << log.join(u'\n').toStdString();
    EXPECT_TRUE(Rest(dir.FilePath(QStringLiteral("doel"))).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(WerkmapVan(o.boomPad)));

    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(o.boomPad, false));
    ASSERT_EQ(boom.Personenlijst().Count(), 3u);
    const auto jan = boom.Personenlijst().Find(1);
    ASSERT_TRUE(jan.has_value());
    EXPECT_EQ(boom.Tekstbestand(stwf::Voornaam)->Tekst(jan->Persoon.Voornamen), QStringLiteral("Jan"));
    EXPECT_EQ(boom.Tekstbestand(stwf::Achternaam)->Tekst(std::uint32_t(jan->Persoon.Achternaam)),
              QStringLiteral("Bakker"));
    EXPECT_EQ(jan->Persoon.Geslacht, GeslachtMan);
    // One surname text for both Bakkers.
    EXPECT_EQ(boom.Personenlijst().Find(3)->Persoon.Achternaam, jan->Persoon.Achternaam);

    // Partners 1-2 and child 3 of both: 2 + 4 entries; F2 wrote none (its child
    // does not exist), though room was reserved for it.
    EXPECT_EQ(boom.RelatieIdx.Count(), 6u);
    const auto alle = AlleRelaties(boom);
    EXPECT_EQ(alle.size(), 6u);
    VerwachtSpiegels(boom, alle);
    std::set<std::uint32_t> codes;
    for (const RELATIE_IDX& r : alle) {
        EXPECT_NE(r.Persoon, 0u);
        codes.insert(r.RelatieCode);
    }
    EXPECT_EQ(codes.size(), 1u);
    EXPECT_EQ(boom.GetVader(3), 1u);
    EXPECT_EQ(boom.GetMoeder(3), 2u);
}

TEST_F(GedcomImportTest, CyclicFamilyLinksImportWithMirroredEntries)
{
    // I1 is the father of I2 and I2 the father of I1; I3 is named as its own child.
    const GedcomImportOpties o = NieuweOpties(GedcomTekst(
        QStringLiteral("0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I2@\n0 @F2@ FAM\n1 HUSB @I2@\n1 CHIL @I1@\n"
                       "0 @F3@ FAM\n1 HUSB @I3@\n1 WIFE @I1@\n1 CHIL @I3@\n"
                       "0 @I1@ INDI\n1 SEX M\n0 @I2@ INDI\n1 SEX M\n0 @I3@ INDI\n1 SEX M\n")));
    ASSERT_TRUE(run.Run(o)) << log.join(u'\n').toStdString();
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(o.boomPad, false));
    EXPECT_EQ(boom.GetVader(2), 1u);
    EXPECT_EQ(boom.GetVader(1), 2u);
    // F1 and F2: one parent link each (2 + 2); F3: partners (2) and I3 as child
    // of I1 only (2).
    const auto alle = AlleRelaties(boom);
    EXPECT_EQ(alle.size(), 8u);
    EXPECT_EQ(boom.RelatieIdx.Count(), 8u);
    VerwachtSpiegels(boom, alle);
}

TEST_F(GedcomImportTest, OnePersonInTenThousandFamilies)
{
    QString records;
    constexpr int kFamilies = 10000;
    for (int i = 1; i <= kFamilies; ++i)
        records += QStringLiteral("0 @F%1@ FAM\n1 HUSB @I1@\n1 WIFE @V%1@\n").arg(i);
    records += QStringLiteral("0 @I1@ INDI\n1 SEX M\n");
    for (int i = 1; i <= kFamilies; ++i)
        records += QStringLiteral("0 @V%1@ INDI\n1 SEX F\n").arg(i);
    const GedcomImportOpties o = NieuweOpties(GedcomTekst(records));
    ASSERT_TRUE(run.Run(o)) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("I: Koppelingen: 10000")));
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(o.boomPad, false));
    EXPECT_EQ(boom.RelatieIdx.Count(), 2u * kFamilies);
    const auto eigen = boom.RelatiesVan(1);
    ASSERT_EQ(eigen.size(), std::size_t(kFamilies));
    std::set<std::uint32_t> partners, codes;
    for (const RELATIE_IDX& r : eigen) {
        EXPECT_EQ(r.Type, RelatiePartner);
        partners.insert(r.AnderePersoon);
        codes.insert(r.RelatieCode);
    }
    EXPECT_EQ(partners.size(), std::size_t(kFamilies));
    EXPECT_EQ(codes.size(), std::size_t(kFamilies));
    EXPECT_EQ(boom.RelatiesVan(kFamilies + 1).size(), 1u);
}

// A failure or stop at each place of a run, for the tests below.
struct Storing
{
    const char* naam;
    Fase stopIn = Fase::Klaar; // stop when this phase starts
    std::int64_t gooiBijRecord = 0;
    bool reservering = false;
    bool flush = false; // the person file cannot be written at the flush
    // Bytes the person file, or the given-names store, takes before its writes
    // come up short (-1: no limit).
    std::int64_t personenBudget = -1;
    std::int64_t voornaamBudget = -1;
};

void PrintTo(const Storing& s, std::ostream* os)
{
    *os << s.naam;
}

const Storing kStoringen[] = {
    {"StopWhileReading", Fase::Lezen},
    {"StopWhileMakingTheTree", Fase::Boom},
    {"StopInStructurePass", Fase::Structuur},
    {"StopInFamilies", Fase::Families},
    {"StopInPersons", Fase::Personen},
    {"StopBeforeStoring", Fase::Bewaren},
    {"HandlerThrowsInFamily", Fase::Klaar, 1},
    {"HandlerThrowsInSecondFamily", Fase::Klaar, 2},
    {"HandlerThrowsInPerson", Fase::Klaar, 4},
    {"ReservationFails", Fase::Klaar, 0, true},
    {"FlushFails", Fase::Klaar, 0, false, true},
    // The second person's slot goes out short.
    {"PersonWritesCutShort", Fase::Klaar, 0, false, false, 148 + 60},
    // The first new given name goes out short ("Piet" is new to the open tree too).
    {"GivenNameWritesCutShort", Fase::Klaar, 0, false, false, -1, 0},
};

class GedcomImportStoring : public GedcomImportTest, public ::testing::WithParamInterface<Storing>
{
protected:
    void Richt()
    {
        const Storing& s = GetParam();
        tabel.gooiBijRecord = s.gooiBijRecord;
        run.testReserveringMislukt = s.reservering;
        run.onFase = [this, s](Fase fase) {
            if (s.stopIn != Fase::Klaar && fase == s.stopIn) run.Stop();
        };
        // The person file replaced by a folder: its image cannot be written,
        // while the other files of the flush are.
        if (s.personenBudget >= 0 || s.voornaamBudget >= 0)
            run.onBoomGereed = [s](Stamboom& boom) {
                if (s.personenBudget >= 0)
                    boom.Personen.ZetTestFaults(MemberFaults::Writes(s.personenBudget));
                if (s.voornaamBudget >= 0)
                    boom.Tekstbestand(stwf::Voornaam)->ZetTestFaults(MemberFaults::Writes(s.voornaamBudget));
            };
        if (s.flush)
            run.onVoorFlush = [](Stamboom& boom) {
                const QString pad = boom.BestandsNaam(stwf::Persoon);
                QFile::remove(pad);
                QDir().mkpath(pad);
            };
    }
};

TEST_P(GedcomImportStoring, NewTargetStaysAbsent)
{
    Richt();
    const GedcomImportOpties o = NieuweOpties(kKlein);
    EXPECT_FALSE(run.Run(o));
    EXPECT_TRUE(log.filter(QStringLiteral("E: ")).size() > 0) << log.join(u'\n').toStdString();
    // A write cut short is shown once by the store and ends the run with its
    // failure message.
    if (GetParam().personenBudget >= 0) {
        EXPECT_TRUE(log.contains(QStringLiteral("E: Kan personen niet opslaan")))
            << log.join(u'\n').toStdString();
        EXPECT_EQ(meldingen.filter(QStringLiteral("Kan record niet toevoegen aan ")).size(), 1)
            << meldingen.join(u'\n').toStdString();
    }
    if (GetParam().voornaamBudget >= 0) {
        EXPECT_FALSE(log.filter(QStringLiteral("E: Kan tekst niet opslaan in ")).isEmpty())
            << log.join(u'\n').toStdString();
        EXPECT_EQ(meldingen.filter(QStringLiteral("Kan recordinformatie niet schrijven naar ")).size(), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(o.boomPad));
    EXPECT_TRUE(Rest(dir.FilePath(QStringLiteral("doel"))).isEmpty())
        << Rest(dir.FilePath(QStringLiteral("doel"))).join(u' ').toStdString();
    EXPECT_EQ(reader.state, 0);
}

TEST_P(GedcomImportStoring, OldTargetStaysByteEqual)
{
    Richt();
    const GedcomImportOpties o = NieuweOpties(kKlein);
    const QByteArray oud = QByteArrayLiteral("oude stamboom");
    dir.Write(QStringLiteral("doel/Familie.stwf"), oud);
    EXPECT_FALSE(run.Run(o));
    EXPECT_EQ(dir.Read(QStringLiteral("doel/Familie.stwf")), oud);
    EXPECT_TRUE(Rest(dir.FilePath(QStringLiteral("doel"))).isEmpty());
}

TEST_P(GedcomImportStoring, OpenTreeFilesAndListsStayAsTheyWere)
{
    Richt();
    const QString pad = dir.MakeDir(QStringLiteral("open")) + QStringLiteral("/Open.stwf");
    auto boom = MaakGevuldeBoom(pad, 60, 5);
    ASSERT_TRUE(boom);
    const auto voor = Beeld(boom->Werkmap());
    const std::uint32_t personen = boom->Personenlijst().Count();
    const std::uint32_t relaties = boom->RelatieIdx.Count();
    GedcomImportOpties o = NieuweOpties(kKlein);
    o.boom = boom.get();
    EXPECT_FALSE(run.Run(o));
    EXPECT_EQ(Verschil(Beeld(boom->Werkmap()), voor), QStringList());
    EXPECT_TRUE(
        Rest(dir.FilePath(QStringLiteral("open"))).filter(QStringLiteral(".stirwen-import.")).isEmpty());
    EXPECT_TRUE(boom->IsDirect());
    EXPECT_EQ(boom->Personenlijst().Count(), personen);
    EXPECT_EQ(boom->Personen.Count(), personen);
    EXPECT_EQ(boom->RelatieIdx.Count(), relaties);
    EXPECT_EQ(boom->Tekstbestand(stwf::Voornaam)->FindText(QStringLiteral("Piet")), 0u);
}

INSTANTIATE_TEST_SUITE_P(Alle, GedcomImportStoring, ::testing::ValuesIn(kStoringen),
                         [](const auto& info) { return std::string(info.param.naam); });

// ---------------------------------------------------------------- the open tree

TEST_F(GedcomImportTest, OpenTreeNumbersOnAndDrawsUnusedRelationCodes)
{
    const QString pad = dir.MakeDir(QStringLiteral("open")) + QStringLiteral("/Open.stwf");
    auto boom = MaakGevuldeBoom(pad, 60, 5);
    ASSERT_TRUE(boom);
    std::set<std::uint32_t> oudeCodes;
    for (const RELATIE_IDX& r : AlleRelaties(*boom))
        oudeCodes.insert(r.RelatieCode);
    const std::uint32_t relaties = boom->RelatieIdx.Count();
    GedcomImportOpties o = NieuweOpties(kKlein);
    o.boom = boom.get();
    ASSERT_TRUE(run.Run(o)) << log.join(u'\n').toStdString();
    EXPECT_TRUE(boom->IsDirect());
    EXPECT_EQ(boom->Personenlijst().Count(), 63u);
    const auto piet = boom->Personenlijst().Find(63);
    ASSERT_TRUE(piet.has_value());
    EXPECT_EQ(boom->Tekstbestand(stwf::Voornaam)->Tekst(piet->Persoon.Voornamen), QStringLiteral("Piet"));
    EXPECT_EQ(boom->GetVader(63), 61u);
    EXPECT_EQ(boom->GetMoeder(63), 62u);
    EXPECT_EQ(boom->RelatieIdx.Count(), relaties + 6);
    const auto nieuw = boom->RelatiesVan(61);
    ASSERT_FALSE(nieuw.empty());
    EXPECT_EQ(oudeCodes.count(nieuw.front().RelatieCode), 0u);
}

TEST_F(GedcomImportTest, MissingFileIsReportedAndMakesNothing)
{
    GedcomImportOpties o = NieuweOpties(kKlein);
    o.gedcomPad = dir.FilePath(QStringLiteral("weg.ged"));
    EXPECT_FALSE(run.Run(o));
    EXPECT_TRUE(
        log.contains(QStringLiteral("E: GEDCOM-bestand ") + o.gedcomPad + QStringLiteral(" bestaat niet.")));
    EXPECT_FALSE(QFileInfo::exists(dir.FilePath(QStringLiteral("doel"))) &&
                 !QDir(dir.FilePath(QStringLiteral("doel"))).isEmpty());
}

} // namespace

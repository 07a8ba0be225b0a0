// A check and repair killed at any moment of its file-system work (the marker,
// the closing flush, the save that follows it) must leave a tree that opens as
// it was saved before the run or as repaired, never a mix of flushed and
// unflushed member files. The test runs this binary again as the repairer and
// kills it at each file-system change in turn (support/FileSystemSteps.h,
// included once in this binary).

#include "filemaint/Bestandreparatie.h"

#include "base/nsStirwen.h"
#include "store/StoreFileSupport.h"
#include "support/ChildRun.h"
#include "support/FileSystemStepsState.h"
#include "support/TempDir.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomContainer.h"
#include "tree/nsStamboomSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const char* const kMapVariabele = "STW_REPARATIE_CRASH_MAP";
const char* const kStapVariabele = "STW_REPARATIE_CRASH_STAP";

// What the repair changes, read from an open tree, in one text.
QString Beeld(Stamboom& boom)
{
    QStringList delen;
    const auto inGebruik = [](auto& data) {
        std::uint32_t n = 0;
        data.ReadAll([&](const auto&, std::uint32_t, bool inUse) { n += inUse ? 1 : 0; });
        return n;
    };
    delen << QStringLiteral("personen %1/%2").arg(boom.Personenlijst().Count()).arg(inGebruik(boom.Personen));
    delen << QStringLiteral("geboortes %1/%2").arg(boom.GeboorteIdx.Count()).arg(inGebruik(boom.Geboortes));
    delen << QStringLiteral("overlijdens %1/%2").arg(boom.OverlijdenIdx.Count()).arg(inGebruik(boom.Overlijdens));
    delen << QStringLiteral("relaties %1/%2/%3")
                 .arg(boom.HuwelijkIdx.Count())
                 .arg(inGebruik(boom.Huwelijken))
                 .arg(boom.RelatieIdx.Count());
    delen << QStringLiteral("groepkoppelingen %1").arg(boom.GroepKoppelingen.Count());
    for (std::uint32_t i = 0; i < boom.Materiaal.Count(); ++i) {
        const ARCHIVE* a = boom.Materiaal[i];
        delen << QStringLiteral("materiaal %1 %2 %3")
                     .arg(a->Nummer)
                     .arg(boom.Tekstbestand(stwf::MateriaalTekst)->Tekst(a->Pad))
                     .arg(a->Mediasoort);
    }
    for (std::uint32_t i = 0; i < boom.MateriaalKoppelingen.Count(); ++i) {
        const ARCHIVE_KOPPELING k = boom.MateriaalKoppelingen[i];
        delen << QStringLiteral("koppeling %1 %2 %3").arg(k.Nummer1).arg(k.Nummer2).arg(k.Volgorde);
    }
    return delen.join(u'\n');
}

// The repairer: opens the tree, repairs it and saves it as the main window
// does after a normal end, killed at the step the parent chose. Without a step
// it writes down how many steps it took.
TEST(BestandreparatieCrashChild, RepairerChild)
{
    const QString map = qEnvironmentVariable(kMapVariabele);
    if (map.isEmpty()) GTEST_SKIP() << "runs only as the child of AKilledRepairOpensSavedOrRepaired";
    filesystem_steps::killAt = qEnvironmentVariable(kStapVariabele).toLongLong();
    StoreSupport::ZetErrorSink([](const QString&) {});
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(map + QStringLiteral("/Smit.stwf"), false));
    // The opening's unpack takes its members to the disk on a worker; its steps
    // are not the run's, so they are over before the count starts.
    StamboomContainer::WachtOpUitpakken();
    filesystem_steps::armed = true;
    nsStirwen::ReadOnlyMode = true;
    OnderhoudAfloop afloop;
    {
        Bestandreparatie werker(boom);
        werker.Start();
        werker.WaitFor();
        afloop = werker.Afloop();
    }
    nsStirwen::StoreThreadId = 0;
    nsStirwen::ReadOnlyMode = false;
    ASSERT_EQ(afloop, OnderhoudAfloop::Gelukt);
    const std::int64_t reparatie = filesystem_steps::taken.load();
    ASSERT_TRUE(boom.BoomBewaren());
    filesystem_steps::armed = false;
    if (filesystem_steps::killAt == 0)
        WriteFileBytes(map + QStringLiteral("/stappen"), QByteArray::number(reparatie) + ' ' +
                                                             QByteArray::number(filesystem_steps::taken.load()));
}

class BestandreparatieCrash : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_vorigeSink = StoreSupport::ZetErrorSink([](const QString&) {});
        m_vorigePad = nsStamboomSettings::Settings().Path;
    }
    void TearDown() override
    {
        nsStamboomSettings::Settings().Path = m_vorigePad;
        StoreSupport::ZetErrorSink(m_vorigeSink);
    }

    // A copy of the saved tree in a folder of its own.
    QString Klaarzetten(const QString& naam)
    {
        const QString map = m_dir.MakeDir(naam);
        EXPECT_TRUE(QFile::copy(m_bron, map + QStringLiteral("/Smit.stwf")));
        return map;
    }

    static bool Repareer(const QString& map, std::int64_t stap, QString& uitvoer)
    {
        const ChildRunResult run = RunTestChild(QStringLiteral("BestandreparatieCrashChild.RepairerChild"),
                                                {{kMapVariabele, map}, {kStapVariabele, QString::number(stap)}});
        uitvoer = run.output;
        return run.normalExit && run.exitCode == 0;
    }

    static QString Geopend(const QString& container)
    {
        Stamboom boom(nullptr, true);
        if (!boom.BoomOpenen(container, false)) return QStringLiteral("niet te openen");
        return Beeld(boom);
    }

    TempDir m_dir;
    QString m_bron;

private:
    StoreSupport::MessageSink m_vorigeSink;
    QString m_vorigePad;
};

TEST_F(BestandreparatieCrash, AKilledRepairOpensSavedOrRepaired)
{
    // A saved tree with faults in several member files.
    const QString materiaal = m_dir.MakeDir(QStringLiteral("Materiaal")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(materiaal + QStringLiteral("nieuw")));
    WriteFileBytes(materiaal + QStringLiteral("nieuw/a.jpg"), QByteArrayLiteral("a"));
    const QString bronMap = m_dir.MakeDir(QStringLiteral("bron"));
    m_bron = bronMap + QStringLiteral("/Smit.stwf");
    {
        std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(m_bron, 30, 5);
        ASSERT_TRUE(boom);
        // Saved with the tree's own settings.
        nsStamboomSettings::Settings().Path = materiaal;
        PERSOON p;
        ASSERT_EQ(boom->Personen.LeesRecordUitDataBestand(p, 3), objDataFile::LeesOk);
        ASSERT_TRUE(boom->Personen.Append(p, true));
        ASSERT_TRUE(boom->GeboorteSchrijven(GEBOORTE(9999)));
        ASSERT_TRUE(boom->OverlijdenSchrijven(OVERLIJDEN(9998)));
        RELATIE_IDX los(2);
        los.AnderePersoon = 9997;
        los.Type = RelatiePartner;
        ASSERT_TRUE(boom->RelatieToevoegen(los, false));
        ARCHIVE a(11);
        a.Pad = boom->Tekstbestand(stwf::MateriaalTekst)->SetText(QStringLiteral("oud\\a.jpg"), true);
        ARCHIVE_KOPPELING k;
        k.Volgorde = 3;
        ASSERT_TRUE(boom->MateriaalToevoegen(1, LinkSoortPersoon, a, k));
        GROEP g;
        ASSERT_TRUE(boom->GroepToevoegen(g));
        GROEP_KOPPELING gk;
        gk.Nummer1 = 4;
        gk.Soort1 = LinkSoortPersoon;
        gk.Nummer2 = g.Nummer();
        gk.Soort2 = LinkSoortGroep;
        ASSERT_TRUE(boom->GroepKoppelingen.AddAll({gk, gk}));
        ASSERT_TRUE(boom->BoomBewaren());
    }
    const QString voor = Geopend(m_bron);

    // The whole run once: the repaired tree and the number of steps.
    const QString heel = Klaarzetten(QStringLiteral("heel"));
    QString uitvoer;
    ASSERT_TRUE(Repareer(heel, 0, uitvoer)) << uitvoer.toStdString();
    const QString na = Geopend(heel + QStringLiteral("/Smit.stwf"));
    ASSERT_NE(na, voor) << "the repair must change the tree";
    ASSERT_TRUE(na.contains(QStringLiteral("materiaal 11 nieuw\\a.jpg"))) << na.toStdString();
    const QList<QByteArray> geteld = ReadFileBytes(heel + QStringLiteral("/stappen")).split(' ');
    ASSERT_EQ(geteld.size(), 2);
    const std::int64_t reparatie = geteld[0].toLongLong();
    const std::int64_t stappen = geteld[1].toLongLong();
    ASSERT_GT(reparatie, 5) << "the repair must reach the disk";
    ASSERT_GT(stappen, reparatie) << "so must the save";

    // The flush writes every member file the same way, a dozen changes each:
    // every change at the edges (the marker, the first and last files, the
    // marker's removal and the start and end of the save) and every 23rd
    // between them, which falls on each kind of change of a file in turn.
    // STW_REPARATIE_CRASH_ALLE=1 tries every one.
    const bool alle = qEnvironmentVariableIsSet("STW_REPARATIE_CRASH_ALLE");
    std::vector<std::int64_t> gekozen;
    for (std::int64_t stap = 1; stap <= stappen; ++stap) {
        const bool rand = stap <= 30 || std::abs(stap - reparatie) <= 15 || stap > stappen - 15;
        if (alle || rand || stap % 23 == 0) gekozen.push_back(stap);
    }
    bool voorGezien = false, naGezien = false;
    for (const std::int64_t stap : gekozen) {
        const QString map = Klaarzetten(QStringLiteral("stap%1").arg(stap));
        ASSERT_FALSE(Repareer(map, stap, uitvoer)) << stap << ": not killed\n" << uitvoer.toStdString();
        const QString gelezen = Geopend(map + QStringLiteral("/Smit.stwf"));
        EXPECT_TRUE(gelezen == voor || gelezen == na) << "a mixed tree after step " << stap << ":\n"
                                                      << gelezen.toStdString();
        voorGezien = voorGezien || gelezen == voor;
        naGezien = naGezien || gelezen == na;
        QDir(map).removeRecursively();
    }
    EXPECT_TRUE(voorGezien);
    EXPECT_TRUE(naGezien);
}

} // namespace

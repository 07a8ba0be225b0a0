// The markings of a check run killed at any file-system change: once the tree
// is opened again (which settles what the killed run left), every proposed
// person is marked deceased or not, and nothing else of any person changed.
// The test runs this binary again as the run that is killed, at each of its
// changes in turn (support/FileSystemSteps.h, included once in this binary).

#include "checks/ControleRun.h"
#include "checks/afControle.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "platform/StwThread.h"
#include "support/ChildRun.h"
#include "support/FileSystemSteps.h"
#include "support/TempDir.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomContainer.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

const char* const kMapVariabele = "STW_MARKEER_CRASH_MAP";
const char* const kStapVariabele = "STW_MARKEER_CRASH_STAP";

void Voorbereid(const QString& map)
{
    nsStirwen::ReadOnlyMode = false;
    nsStirwen::StoreThreadId = CurrentThreadId();
    nsStirwen::ZetProgramFolder(map);
}

std::uint32_t Geboren(int jaar)
{
    return objDate(1, 1, std::uint16_t(jaar)).Value();
}

// Persons 1, 3 and 4 are older than the limit and living: the proposals.
// Person 2 is young, person 5 old but already deceased.
const std::map<std::uint32_t, int> kGeboortejaren = {{1, 1900}, {2, 2000}, {3, 1901}, {4, 1902}, {5, 1890}};
const std::set<std::uint32_t> kVoorgesteld = {1, 3, 4};

ControleOpties Opties()
{
    ControleOpties o;
    o.Check = Nsprogrammasettings::TCheck();
    o.Check.Age = o.Check.Mark = true;
    o.Check.AgeLimit = 90;
    o.Vandaag = objDate(15, 12, 2026).Value();
    return o;
}

QString Container(const QString& map)
{
    return map + QStringLiteral("/Markeer.stwf");
}

// The saved tree the run starts from.
bool MaakBoom(const QString& map)
{
    Voorbereid(map);
    {
        Stamboom nieuw(nullptr, true);
        if (!nieuw.BoomNieuw(Container(map), QString())) return false;
    }
    Stamboom boom(nullptr, true);
    if (!boom.BoomOpenen(Container(map), false)) return false;
    for (const auto& [nummer, jaar] : kGeboortejaren) {
        PERSOON p(nummer);
        p.Geslacht = nummer % 2 ? GeslachtMan : GeslachtVrouw;
        p.GeboorteDatum = Geboren(jaar);
        if (nummer == 5) p.ZetVlag(PersoonVlag::Overleden, true);
        if (!boom.Personen.Append(p, true)) return false;
    }
    return boom.VulPersonenlijst() && boom.BoomBewaren() && boom.BoomSluiten();
}

} // namespace

// The run that is killed: the checks over the saved tree (unarmed), then the
// markings of its proposals.
TEST(MarkeerCrashKind, Markeren)
{
    const QString map = qEnvironmentVariable(kMapVariabele);
    if (map.isEmpty()) GTEST_SKIP() << "runs only as the child of MarkeerCrash";
    killAtStep = qEnvironmentVariable(kStapVariabele).toLongLong();
    Voorbereid(map);
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(Container(map), false));
    ControleRun run(boom, Opties(), false);
    ControleVoortgang v;
    ASSERT_EQ(run.Voer(v), ControleAfloop::Klaar);
    ASSERT_EQ(run.AantalVoorstellen(), kVoorgesteld.size());

    // The opening's unpack takes its members to the disk on a worker; its steps
    // are not the run's, so they are over before the count starts.
    StamboomContainer::WachtOpUitpakken();
    stepsArmed = true;
    const std::size_t gemarkeerd = run.MarkeerVoorstellen(boom);
    stepsArmed = false;
    EXPECT_EQ(gemarkeerd, kVoorgesteld.size());
    if (killAtStep == 0) WriteFileBytes(map + QStringLiteral("/steps"), QByteArray::number(stepsTaken.load()));
}

TEST(MarkeerCrash, ElkeStapLaatIederePersoonGemarkeerdOfNietEnVerderOngewijzigd)
{
    const auto draai = [](const QString& map, std::int64_t stap) {
        if (!MaakBoom(map)) return ChildRunResult{};
        return RunTestChild(QStringLiteral("MarkeerCrashKind.Markeren"),
                            {{QString::fromLatin1(kMapVariabele), map},
                             {QString::fromLatin1(kStapVariabele), QString::number(stap)}});
    };
    // Each person as saved before the run, read back through the tree.
    std::map<std::uint32_t, PERSOON> voor;
    {
        TempDir map;
        ASSERT_TRUE(MaakBoom(map.Path()));
        Voorbereid(map.Path());
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(Container(map.Path()), false));
        for (const auto& [nummer, jaar] : kGeboortejaren) {
            const auto rec = boom.Personenlijst().Find(nummer);
            ASSERT_TRUE(rec.has_value());
            voor[nummer] = rec->Persoon;
        }
    }

    TempDir heel;
    const ChildRunResult volledig = draai(heel.Path(), 0);
    ASSERT_TRUE(volledig.normalExit && volledig.exitCode == 0) << volledig.output.toStdString();
    const std::int64_t stappen = ReadFileBytes(heel.FilePath(QStringLiteral("steps"))).toLongLong();
    ASSERT_GE(stappen, std::int64_t(kVoorgesteld.size())) << "each marking must reach the disk";

    std::set<std::uint32_t> ooitGemarkeerd;
    for (std::int64_t stap = 1; stap <= stappen; ++stap) {
        SCOPED_TRACE(testing::Message() << "killed at step " << stap << " of " << stappen);
        TempDir dir;
        const ChildRunResult run = draai(dir.Path(), stap);
        ASSERT_FALSE(run.normalExit) << run.output.toStdString();

        Voorbereid(dir.Path());
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(Container(dir.Path()), false));
        ASSERT_EQ(boom.Personenlijst().Count(), kGeboortejaren.size());
        for (const auto& [nummer, oud] : voor) {
            SCOPED_TRACE(testing::Message() << "person " << nummer);
            const auto rec = boom.Personenlijst().Find(nummer);
            ASSERT_TRUE(rec.has_value());
            PERSOON nu = rec->Persoon;
            const bool gemarkeerd = nu.Vlag(PersoonVlag::Overleden) && !oud.Vlag(PersoonVlag::Overleden);
            if (!kVoorgesteld.contains(nummer)) {
                EXPECT_FALSE(gemarkeerd);
            } else if (gemarkeerd) {
                ooitGemarkeerd.insert(nummer);
                // A marking is the flag and the change stamp, nothing more.
                nu.ZetVlag(PersoonVlag::Overleden, false);
                nu.WijzigDatum = oud.WijzigDatum;
                nu.WijzigTijd = oud.WijzigTijd;
            }
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&nu), sizeof nu),
                      QByteArray(reinterpret_cast<const char*>(&oud), sizeof oud));
        }
    }
    // The kills fell before and after markings reached the disk.
    EXPECT_FALSE(ooitGemarkeerd.empty());
}

// A run killed at any file-system change of a merge of two places and of the
// removal of unused places must leave a tree that opens with every place number
// naming a live text, and the merge either not begun or complete: opening
// finishes a merge it finds under way. The test runs this binary again as the
// run that is killed, at each of its changes in turn.

#include "base/nsStirwen.h"
#include "platform/StwThread.h"
#include "support/ChildRun.h"
// The killed run's file-system changes, counted.
#include "support/FileSystemSteps.h"
#include "support/TempDir.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const char* const kMapVariabele = "STW_TEKST_CRASH_MAP";
const char* const kStapVariabele = "STW_TEKST_CRASH_STAP";

void Voorbereid(const QString& map)
{
    nsStirwen::ReadOnlyMode = false;
    nsStirwen::StoreThreadId = CurrentThreadId();
    nsStirwen::ZetProgramFolder(map);
}

// The uses of the old place: two person fields, the birth's and the death's
// second place, a church wedding and two facts.
constexpr std::size_t kGebruiken = 7;

} // namespace

// The run that is killed: builds the uses (unarmed), then merges "Oud" into
// "Ander" and removes the unused places.
TEST(TekstCrashKind, Verhuizing)
{
    const QString map = qEnvironmentVariable(kMapVariabele);
    if (map.isEmpty()) GTEST_SKIP() << "runs only as the child of TekstCrash";
    killAtStep = qEnvironmentVariable(kStapVariabele).toLongLong();
    Voorbereid(map);
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(map + QStringLiteral("/Crash.stwf"), false));
    TxtFile<char16_t>& plaatsen = *boom.Tekstbestand(stwf::Plaats);
    const std::uint32_t oud = plaatsen.SetText(u"Oud", true), ander = plaatsen.SetText(u"Ander", true);
    ASSERT_NE(plaatsen.SetText(u"Los", true), 0u);
    ASSERT_NE(plaatsen.SetText(u"Nog een", true), 0u);
    PERSOON p(1);
    p.GeboortePlaats = p.DoopPlaats = oud;
    ASSERT_TRUE(boom.Personen.Append(p, true));
    ASSERT_TRUE(boom.Personen.Append(PERSOON(2), true));
    ASSERT_TRUE(boom.VulPersonenlijst());
    GEBOORTE g(1);
    g.DoopPlaats = oud;
    ASSERT_TRUE(boom.GeboorteWijzigen(g));
    OVERLIJDEN o(1);
    o.BegraafPlaats = oud;
    ASSERT_TRUE(boom.OverlijdenWijzigen(o));
    HUWELIJK h(700);
    h.Persoon1 = 1;
    h.Persoon2 = 2;
    h.KerkPlaats = oud;
    ASSERT_TRUE(boom.HuwelijkSchrijven(h));
    for (std::int32_t soort : {FeitAdres, FeitBeroep}) {
        FEIT f;
        f.Soort = soort;
        f.Plaats = oud;
        ASSERT_NE(boom.FeitToevoegen(1, LinkSoortPersoon, f, false), 0u);
    }
    WriteFileBytes(map + QStringLiteral("/ids"), QByteArray::number(oud) + ' ' + QByteArray::number(ander));

    stepsArmed = true;
    const TekstAanpassing uit = boom.BestandenAanpassen(5, oud, ander);
    const std::vector<std::uint32_t> weg = boom.OverbodigeTekstenVerwijderen(5);
    stepsArmed = false;
    EXPECT_TRUE(uit.volledig);
    EXPECT_EQ(weg.size(), 2u);
    if (killAtStep == 0)
        WriteFileBytes(map + QStringLiteral("/steps"), QByteArray::number(stepsTaken.load()));
}

TEST(TekstCrash, ElkeStapLaatEenBoomMetLevendeTekstenEnEenHeleVerhuizing)
{
    const auto draai = [](const QString& map, std::int64_t stap) {
        {
            Voorbereid(map);
            Stamboom nieuw(nullptr, true);
            if (!nieuw.BoomNieuw(map + QStringLiteral("/Crash.stwf"), QString())) return ChildRunResult{};
        }
        return RunTestChild(QStringLiteral("TekstCrashKind.Verhuizing"),
                            {{QString::fromLatin1(kMapVariabele), map},
                             {QString::fromLatin1(kStapVariabele), QString::number(stap)}});
    };
    TempDir heel;
    const ChildRunResult volledig = draai(heel.Path(), 0);
    ASSERT_TRUE(volledig.normalExit && volledig.exitCode == 0) << volledig.output.toStdString();
    const std::int64_t stappen = ReadFileBytes(heel.FilePath(QStringLiteral("steps"))).toLongLong();
    ASSERT_GT(stappen, 10) << "the merge and the removal must reach the disk";

    for (std::int64_t stap = 1; stap <= stappen; ++stap) {
        SCOPED_TRACE(testing::Message() << "killed at step " << stap << " of " << stappen);
        TempDir dir;
        const ChildRunResult run = draai(dir.Path(), stap);
        ASSERT_FALSE(run.normalExit) << run.output.toStdString();
        const QList<QByteArray> ids = ReadFileBytes(dir.FilePath(QStringLiteral("ids"))).split(' ');
        ASSERT_EQ(ids.size(), 2);
        const std::uint32_t oud = ids[0].toUInt(), ander = ids[1].toUInt();

        Voorbereid(dir.Path());
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(dir.FilePath(QStringLiteral("Crash.stwf")), false));
        EXPECT_FALSE(QFile::exists(boom.TekstVerhuizingBestand()));
        TxtFile<char16_t>& plaatsen = *boom.Tekstbestand(stwf::Plaats);
        bool gelezen = false;
        for (const std::uint32_t n : boom.GebruikteTeksten(5, &gelezen))
            EXPECT_FALSE(plaatsen.Tekst(n).isNull()) << "place " << n << " is named but not in the store";
        EXPECT_TRUE(gelezen);
        std::vector<TekstGebruik> opOud, opAnder;
        ASSERT_TRUE(boom.ZoekGebruik(5, oud, opOud));
        ASSERT_TRUE(boom.ZoekGebruik(5, ander, opAnder));
        if (plaatsen.Tekst(oud).isNull()) {
            EXPECT_TRUE(opOud.empty());
            EXPECT_EQ(opAnder.size(), kGebruiken) << "complete";
        } else {
            EXPECT_EQ(opOud.size(), kGebruiken) << "not begun";
            EXPECT_TRUE(opAnder.empty());
        }
        // The person list is filled after the opening finished the move: its
        // record names the places the person file names.
        const std::optional<PERSOON_REC> inLijst = boom.Personenlijst().Find(1);
        ASSERT_TRUE(inLijst);
        PERSOON inBestand(0);
        ASSERT_EQ(boom.Personen.LeesRecordUitDataBestand(inBestand, static_cast<std::uint32_t>(inLijst->Persoon.Slot)),
                  objDataFile::LeesOk);
        const std::uint32_t plaats = plaatsen.Tekst(oud).isNull() ? ander : oud;
        EXPECT_EQ(inBestand.GeboortePlaats, plaats);
        EXPECT_EQ(inLijst->Persoon.GeboortePlaats, plaats);
        EXPECT_EQ(inLijst->Persoon.DoopPlaats, plaats);
    }
}

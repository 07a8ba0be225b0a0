// A conversion killed at a file-system change of its unpacking, its backup and
// its writing and replacing of the tree leaves a tree at the path: the old one
// (converted again when it is opened) or the converted one, never none and never
// a part; and no folder that the opening would take for the tree's working
// folder. The test runs this binary again as the converter and kills it at
// changes spread over those steps, at every change of the backup, and at the
// changes around the one that puts the converted tree in place (found by
// halving). A second test kills a converter forked from the test at every one
// of the run's 1,600 changes of those steps (a fresh process per kill would
// take an hour).

#include "OudeContainerFixture.h"

#include "filemaint/BoomConversie.h"
#include "support/ChildRun.h"
#include "support/TempDir.h"
#include "tree/Stamboom.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomEigenschappen.h"
#include "tree/StamboomPaden.h"
#include "tree/nsStamboomSettings.h"

// The counters of the calls that another source of this binary counts.
#include "support/FileSystemStepsState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <iostream>
#include <map>
#include <set>
#include <thread>

using namespace OudeBoom;
using namespace oude_fixture;

namespace {

const char* const kMapVariabele = "STW_CONVERSIE_CRASH_MAP";
const char* const kStapVariabele = "STW_CONVERSIE_CRASH_STAP";
constexpr std::uint32_t kPersonen = 6;

// Notes the count of changes at the start of each step of the run.
struct Stappenteller : ConversieVoortgang
{
    void Bestand(const QString&, std::uint64_t) override {}
    void Positie(std::uint64_t) override {}
    void Totaal() override {}
    void Log(const QString&, bool) override {}
    void Stap(int stap, const QString&) override { begin[stap] = filesystem_steps::taken.load(); }
    void ToonFout(const QString&) override {}
    std::map<int, std::int64_t> begin;
};

// The converter: converts "map/Familie.stwf", killed at the change the parent
// chose. Without one it writes down where each step began and how many changes
// the run made.
TEST(BoomConversieCrashKind, Converter)
{
    const QString map = qEnvironmentVariable(kMapVariabele);
    if (map.isEmpty()) GTEST_SKIP() << "runs only as the child of AKilledConversionLeavesATreeAtThePath";
    filesystem_steps::killAt = qEnvironmentVariable(kStapVariabele).toLongLong();
    Stappenteller teller;
    filesystem_steps::armed = true;
    const bool ok = BoomConversie(&teller).Voer(map + QStringLiteral("/Familie.stwf"));
    filesystem_steps::armed = false;
    ASSERT_TRUE(ok);
    if (filesystem_steps::killAt == 0) {
        QFile f(map + QStringLiteral("/../stappen"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray regel;
        for (const int stap : {1, 2, 3, 4, 8, 9, 10})
            regel += QByteArray::number(teller.begin[stap]) + ' ';
        regel += QByteArray::number(filesystem_steps::taken.load());
        f.write(regel);
    }
}

TEST(BoomConversieCrash, AKilledConversionLeavesATreeAtThePath)
{
    TempDir dir;
    std::map<QByteArray, QByteArray> leden;
    ASSERT_TRUE(OudeLeden(kPersonen, 5, leden));
    OudRecord record;
    record.aantalPersonen = kPersonen;
    const QByteArray oud = OudeContainer(record, leden);

    const auto klaarzetten = [&](const QString& naam) {
        const QString map = dir.MakeDir(naam + QStringLiteral("/boom"));
        WriteFileBytes(map + QStringLiteral("/Familie.stwf"), oud);
        return map;
    };
    const auto draai = [](const QString& map, std::int64_t stap, QString& uitvoer) {
        const ChildRunResult run = RunTestChild(QStringLiteral("BoomConversieCrashKind.Converter"),
                                                {{kMapVariabele, map}, {kStapVariabele, QString::number(stap)}});
        uitvoer = run.output;
        return run.normalExit && run.exitCode == 0;
    };

    QString uitvoer;
    const QString heel = klaarzetten(QStringLiteral("heel"));
    ASSERT_TRUE(draai(heel, 0, uitvoer)) << uitvoer.toStdString();
    const QList<QByteArray> grenzen = ReadFileBytes(dir.FilePath(QStringLiteral("heel/stappen"))).split(' ');
    ASSERT_EQ(grenzen.size(), 8);
    std::vector<std::int64_t> b;
    for (const QByteArray& g : grenzen)
        b.push_back(g.toLongLong());
    std::cout << "changes: step 1 " << b[1] - b[0] << ", step 3 " << b[3] - b[2] << ", step 8 " << b[5] - b[4]
              << ", step 9 " << b[6] - b[5] << ", step 10 " << b[7] - b[6] << std::endl;
    if (qEnvironmentVariableIsSet("STW_CONVERSIE_CRASH_TEL")) return;
    ASSERT_GT(b[1] - b[0], 3) << "the unpack must reach the disk";
    ASSERT_GT(b[3] - b[2], 2) << "the backup must reach the disk";
    ASSERT_GT(b[7] - b[6], 10) << "the replacement must reach the disk";

    StamboomDiensten vorige = HuidigeStamboomDiensten();
    StamboomDiensten d = vorige;
    d.Conversie = [](const QString& pad) { return BoomConversie(nullptr).Voer(pad); };
    ZetStamboomDiensten(d);

    // Kills the converter at change k and looks at what it left: the old tree
    // byte for byte, or the converted one. The first of each outcome in each
    // step is opened too (an old one is converted again), with every person.
    enum class Uitkomst { Oud, Nieuw, Fout };
    std::set<std::pair<int, bool>> geopend;
    const auto stapVan = [&b](std::int64_t k) {
        return k <= b[1] ? 1 : k <= b[3] ? 3 : k <= b[5] ? 8 : k <= b[6] ? 9 : 10;
    };
    const auto probeer = [&](std::int64_t k) {
        SCOPED_TRACE(k);
        const QString map = klaarzetten(QStringLiteral("kill%1").arg(k));
        const QString pad = map + QStringLiteral("/Familie.stwf");
        QString uit;
        const auto klaar = [&] { QDir(dir.FilePath(QStringLiteral("kill%1").arg(k))).removeRecursively(); };
        if (draai(map, k, uit)) {
            ADD_FAILURE() << "not killed\n" << uit.toStdString();
            return Uitkomst::Fout;
        }
        if (!QFileInfo::exists(pad)) {
            ADD_FAILURE() << "no tree at the path";
            return Uitkomst::Fout;
        }
        // Never a folder that the opening would take for the tree's own.
        EXPECT_FALSE(QFileInfo::exists(WerkmapVan(pad)));
        StamboomEigenschappen kop{};
        if (LeesStamboomRecord(pad, kop) != std::optional<qint64>(1956)) {
            ADD_FAILURE() << "no tree record";
            return Uitkomst::Fout;
        }
        const bool nieuw = kop.Magic == StamboomMagic;
        if (!nieuw) {
            EXPECT_EQ(ReadFileBytes(pad), oud) << "a part of the old tree";
        }
        if (geopend.insert({stapVan(k), nieuw}).second) {
            nsStamboomSettings::Reset();
            Stamboom boom(nullptr, true);
            EXPECT_TRUE(boom.BoomOpenen(pad, false));
            EXPECT_EQ(boom.Personenlijst().Count(), kPersonen);
            boom.WijzigingenVerworpen();
        }
        klaar();
        return nieuw ? Uitkomst::Nieuw : Uitkomst::Oud;
    };

    // Changes spread evenly over each step, every change of the backup.
    std::set<std::int64_t> punten;
    const auto spreid = [&punten](std::int64_t van, std::int64_t tot, std::int64_t n) {
        for (std::int64_t i = 0; i < n; ++i)
            punten.insert(van + 1 + (tot - van - 1) * i / std::max<std::int64_t>(1, n - 1));
    };
    spreid(b[0], b[1], 10);
    spreid(b[2], b[3], b[3] - b[2]);
    spreid(b[4], b[5], 6);
    spreid(b[5], b[6], 4);
    spreid(b[6], b[7], 12);
    // The change that puts the converted tree in the tree's place, found by
    // halving step 10 (before it the old tree is there, from it on the new
    // one), and the changes around it.
    std::int64_t oudTot = b[6];
    std::int64_t nieuwVanaf = b[7] + 1;
    while (nieuwVanaf - oudTot > 1) {
        const std::int64_t midden = (oudTot + nieuwVanaf) / 2;
        const Uitkomst u = probeer(midden);
        ASSERT_NE(u, Uitkomst::Fout);
        (u == Uitkomst::Nieuw ? nieuwVanaf : oudTot) = midden;
    }
    ASSERT_LE(nieuwVanaf, b[7]) << "the tree never took the place";
    for (std::int64_t k = nieuwVanaf - 4; k <= nieuwVanaf + 4; ++k)
        if (k > b[6] && k <= b[7]) punten.insert(k);

    for (const std::int64_t k : punten) {
        const Uitkomst u = probeer(k);
        ASSERT_NE(u, Uitkomst::Fout) << k;
        // The outcome follows the one change that replaces the tree.
        EXPECT_EQ(u == Uitkomst::Nieuw, k >= nieuwVanaf) << k;
    }
    ZetStamboomDiensten(vorige);
    nsStamboomSettings::Reset();
    EXPECT_TRUE(geopend.count({1, false}) && geopend.count({3, false}) && geopend.count({10, true}));
}

// The converter in a child forked from this process, killed at change k
// (0: never). With k 0 it writes down where each step began, as the
// converter above does. Answers the child's process id (-1: no child).
pid_t StartGevorkt(const QString& map, std::int64_t k)
{
    std::cout.flush();
    const pid_t kind = ::fork();
    if (kind != 0) return kind;
    filesystem_steps::taken = 0;
    filesystem_steps::killAt = k;
    filesystem_steps::skipSync = true;
    Stappenteller teller;
    filesystem_steps::armed = true;
    const bool ok = BoomConversie(&teller).Voer(map + QStringLiteral("/Familie.stwf"));
    filesystem_steps::armed = false;
    if (ok && k == 0) {
        QFile f(map + QStringLiteral("/../stappen"));
        QByteArray regel;
        for (const int stap : {1, 2, 3, 4, 8, 9, 10})
            regel += QByteArray::number(teller.begin[stap]) + ' ';
        regel += QByteArray::number(filesystem_steps::taken.load());
        if (!f.open(QIODevice::WriteOnly) || f.write(regel) != regel.size()) ::_exit(3);
        f.close();
    }
    ::_exit(ok ? 0 : 1);
}

// Whether SIGKILL ended the child.
bool Gedood(pid_t kind)
{
    if (kind < 0) return false;
    int status = 0;
    while (::waitpid(kind, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Every change of the unpacking (step 1), the backup (3) and the writing and
// replacing of the tree (8 to 10): a kill at any of them leaves the old tree
// byte for byte until the one change that puts the converted tree in place,
// and the converted one from there on; never no tree, never a working folder.
// The children are forked, not started anew, and several run at once, each on
// a tree of its own, so that each kill costs little; each step is a test of its
// own.
class ElkeWijziging : public ::testing::TestWithParam<int>
{
};

TEST_P(ElkeWijziging, AKillAtEveryChangeLeavesTheOldTreeOrTheNewOne)
{
    const int gekozen = GetParam();
    TempDir dir;
    std::map<QByteArray, QByteArray> leden;
    ASSERT_TRUE(OudeLeden(kPersonen, 5, leden));
    OudRecord record;
    record.aantalPersonen = kPersonen;
    const QByteArray oud = OudeContainer(record, leden);
    const auto klaarzetten = [&](int plaats) {
        const QString map = dir.FilePath(QStringLiteral("run%1/boom").arg(plaats));
        QDir(map).removeRecursively();
        QDir().mkpath(map);
        WriteFileBytes(map + QStringLiteral("/Familie.stwf"), oud);
        return map;
    };

    ASSERT_FALSE(Gedood(StartGevorkt(klaarzetten(0), 0)));
    const QList<QByteArray> grenzen = ReadFileBytes(dir.FilePath(QStringLiteral("run0/stappen"))).split(' ');
    ASSERT_EQ(grenzen.size(), 8);
    std::vector<std::int64_t> b;
    for (const QByteArray& g : grenzen)
        b.push_back(g.toLongLong());
    ASSERT_GT(b[1] - b[0], 3);
    ASSERT_GT(b[3] - b[2], 2);
    ASSERT_GT(b[7] - b[6], 10);

    StamboomDiensten vorige = HuidigeStamboomDiensten();
    StamboomDiensten d = vorige;
    d.Conversie = [](const QString& p) { return BoomConversie(nullptr).Voer(p); };
    ZetStamboomDiensten(d);

    // The changes of the chosen step: 1 from b[0], 3 from b[2], 8 from b[4],
    // 9 from b[5] and 10 from b[6] on.
    const std::map<int, std::pair<std::int64_t, std::int64_t>> stappen = {
        {1, {b[0], b[1]}}, {3, {b[2], b[3]}}, {8, {b[4], b[5]}}, {9, {b[5], b[6]}}, {10, {b[6], b[7]}}};
    std::vector<std::int64_t> punten;
    for (std::int64_t k = stappen.at(gekozen).first + 1; k <= stappen.at(gekozen).second; ++k) punten.push_back(k);
    ASSERT_FALSE(punten.empty());

    // What a kill left: 'n' the converted tree, 'o' the old one byte for byte,
    // 'x' anything else (reported at once).
    std::map<std::int64_t, char> uitkomst;
    std::set<std::pair<int, bool>> geopend;
    const auto bekijk = [&](std::int64_t k, int plaats, bool gedood) {
        SCOPED_TRACE(k);
        const QString pad = dir.FilePath(QStringLiteral("run%1/boom/Familie.stwf").arg(plaats));
        StamboomEigenschappen kop{};
        const bool heeftBoom = QFileInfo::exists(pad) && LeesStamboomRecord(pad, kop) == std::optional<qint64>(1956);
        const bool werkmap = QFileInfo::exists(WerkmapVan(pad));
        const bool nieuw = heeftBoom && kop.Magic == StamboomMagic;
        const bool heelOud = heeftBoom && !nieuw && ReadFileBytes(pad) == oud;
        const bool goed = gedood && !werkmap && (nieuw || heelOud);
        EXPECT_TRUE(goed) << "killed " << gedood << " tree " << heeftBoom << " working folder " << werkmap
                          << " new " << nieuw << " old intact " << heelOud;
        uitkomst[k] = !goed ? 'x' : nieuw ? 'n' : 'o';
        // The first of each outcome in each step opens, an old one converted again.
        const int stap = k <= b[1] ? 1 : k <= b[3] ? 3 : k <= b[5] ? 8 : k <= b[6] ? 9 : 10;
        if (goed && geopend.insert({stap, nieuw}).second) {
            nsStamboomSettings::Reset();
            Stamboom boom(nullptr, true);
            EXPECT_TRUE(boom.BoomOpenen(pad, false));
            EXPECT_EQ(boom.Personenlijst().Count(), kPersonen);
            boom.WijzigingenVerworpen();
        }
    };

    const int tegelijk = int(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 4u));
    struct Lopend
    {
        pid_t kind;
        std::int64_t k;
        int plaats;
    };
    std::deque<Lopend> lopend;
    std::size_t volgende = 0;
    int fouten = 0;
    while ((volgende < punten.size() || !lopend.empty()) && fouten <= 5) {
        while (volgende < punten.size() && int(lopend.size()) < tegelijk) {
            std::vector<bool> bezet(std::size_t(tegelijk) + 1, false);
            for (const Lopend& l : lopend) bezet[std::size_t(l.plaats)] = true;
            int plaats = 1;
            while (bezet[std::size_t(plaats)]) ++plaats;
            const std::int64_t k = punten[volgende++];
            lopend.push_back({StartGevorkt(klaarzetten(plaats), k), k, plaats});
        }
        const Lopend l = lopend.front();
        lopend.pop_front();
        bekijk(l.k, l.plaats, Gedood(l.kind));
        if (uitkomst[l.k] == 'x') ++fouten;
    }
    for (const Lopend& l : lopend) static_cast<void>(Gedood(l.kind));
    ZetStamboomDiensten(vorige);
    nsStamboomSettings::Reset();

    // Old until the one change in step 10 that puts the converted tree in place,
    // new from it on.
    ASSERT_EQ(uitkomst.size(), punten.size());
    const auto eersteNieuw = std::find_if(uitkomst.begin(), uitkomst.end(), [](const auto& u) { return u.second == 'n'; });
    const std::int64_t grens = eersteNieuw == uitkomst.end() ? b[7] + 1 : eersteNieuw->first;
    if (gekozen == 10) {
        EXPECT_LE(grens, b[7]) << "the converted tree never took the place";
    }
    for (const auto& [k, u] : uitkomst)
        EXPECT_EQ(u, k < grens ? 'o' : 'n') << k;
    std::cout << "step " << gekozen << ": " << punten.size() << " kills";
    if (gekozen == 10) std::cout << ", the converted tree in place from change " << grens << " of " << b[7];
    std::cout << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Stappen, ElkeWijziging, ::testing::Values(1, 3, 8, 9, 10),
                         [](const auto& info) { return "Step" + std::to_string(info.param); });

} // namespace

// The check and repair worker on a generated tree with 1 % duplicate and orphan
// records (persons twice, births, deaths, relation events, relation links,
// matches and group links of missing persons or twice) and 200,000 material
// records whose files lie below the material folder, a tenth of them moved to
// other subfolders since their paths were stored; against copying every member
// file of the tree in the same run. Reported: wall and CPU time of both in
// milliseconds, their ratio, the records repaired and the files of the
// material folder.
//
// Figures measured when the code below was shaped (test VM, fresh processes):
// - member images as private copy-on-write maps instead of fresh copies in
//   large pages, a million persons: steps 1, 3 and 5 together about 250 ms
//   slower, the whole run 1.55-1.59 s against 1.30-1.31 s.

#include "base/nsStirwen.h"
#include "filemaint/Bestandreparatie.h"
#include "platform/FileSystem.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomContainer.h"
#include "tree/nsStamboomSettings.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include <sys/resource.h>

namespace {

double Ms(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// CPU time of the calling thread, in milliseconds.
double DraadCpuMs()
{
    rusage r{};
    ::getrusage(RUSAGE_THREAD, &r);
    return (double(r.ru_utime.tv_sec) + double(r.ru_stime.tv_sec)) * 1000.0 +
           (double(r.ru_utime.tv_usec) + double(r.ru_stime.tv_usec)) / 1000.0;
}

// CPU time of the whole process (every thread), in milliseconds.
double CpuMs()
{
    rusage r{};
    ::getrusage(RUSAGE_SELF, &r);
    return (double(r.ru_utime.tv_sec) + double(r.ru_stime.tv_sec)) * 1000.0 +
           (double(r.ru_utime.tv_usec) + double(r.ru_stime.tv_usec)) / 1000.0;
}

constexpr std::uint32_t kMateriaal = 200'000;

// The faults, planted in memory mode and flushed once. Answers false when a
// step failed.
bool Plant(Stamboom& boom, const QString& materiaalMap, std::uint32_t personen)
{
    if (!boom.ZetStatus(false, false)) return false;
    const std::uint32_t procent = personen / 100;
    // Persons twice: a copy of every hundredth person.
    std::vector<PERSOON> dubbel;
    for (std::uint32_t i = 0; i < procent; ++i) {
        PERSOON p;
        if (boom.Personen.LeesRecordUitDataBestand(p, i * 100) != objDataFile::LeesOk) return false;
        dubbel.push_back(p);
    }
    if (!boom.Personen.AppendAll(dubbel.data(), std::uint32_t(dubbel.size()), true)) return false;
    // Births and deaths of persons that do not exist.
    std::vector<GEBOORTE> geboortes;
    std::vector<OVERLIJDEN> overlijdens;
    for (std::uint32_t i = 0; i < procent; ++i) {
        geboortes.emplace_back(std::int32_t(personen + 1 + i));
        overlijdens.emplace_back(std::int32_t(personen + 1 + i));
    }
    if (!boom.GeboortesToevoegen(geboortes) || !boom.OverlijdensToevoegen(overlijdens)) return false;
    // Relation events twice and of missing persons, with their entries.
    {
        std::vector<HUWELIJK> huwelijken;
        std::vector<HUWELIJK_IDX> ingangen;
        std::uint32_t slot = boom.Huwelijken.Count();
        const std::uint32_t bestaand = slot;
        for (std::uint32_t i = 0; i < procent; ++i, ++slot) {
            HUWELIJK h;
            if (i % 2 == 0) {
                if (boom.Huwelijken.LeesRecordUitDataBestand(h, (i * 37) % bestaand) != objDataFile::LeesOk)
                    return false;
            } else {
                h = HUWELIJK(std::int32_t(900'000'000 + i));
                h.Persoon1 = std::int32_t(1 + i);
                h.Persoon2 = std::int32_t(personen + 1 + i);
            }
            huwelijken.push_back(h);
            HUWELIJK_IDX e(std::uint32_t(h.RelatieCode));
            e.Persoon1 = std::uint32_t(h.Persoon1);
            e.Persoon2 = std::uint32_t(h.Persoon2);
            e.Record = slot;
            ingangen.push_back(e);
        }
        if (!boom.Huwelijken.AppendAll(huwelijken.data(), std::uint32_t(huwelijken.size()), true)) return false;
        if (!boom.HuwelijkIdx.AddAll(ingangen)) return false;
    }
    // Relation links of missing persons (both halves).
    {
        std::vector<RELATIE_IDX> los;
        for (std::uint32_t i = 0; i < procent; ++i) {
            RELATIE_IDX e(1 + i * 50);
            e.AnderePersoon = personen + 1 + i;
            e.Type = RelatiePartner;
            los.push_back(e);
            los.push_back(e.Spiegel());
        }
        if (!boom.RelatieIdx.AddAll(los)) return false;
    }
    // Matches of missing persons.
    {
        std::vector<MyHeritageMatch> matches;
        for (std::uint32_t i = 0; i < procent; ++i) matches.emplace_back(std::int32_t(personen + 1 + i), 1);
        if (!boom.MatchesToevoegen(matches, true)) return false;
    }
    // Memberships: every tenth person in a group, a tenth of them twice.
    {
        GROEP g;
        if (!boom.GroepToevoegen(g)) return false;
        std::vector<GROEP_KOPPELING> links;
        for (std::uint32_t p = 1; p <= personen; p += 10) {
            GROEP_KOPPELING k;
            k.Nummer1 = p;
            k.Soort1 = LinkSoortPersoon;
            k.Nummer2 = g.Nummer();
            k.Soort2 = LinkSoortGroep;
            links.push_back(k);
            if (p % 100 == 1) links.push_back(k);
        }
        if (!boom.GroepKoppelingen.AddAll(links)) return false;
    }
    // Material: 200,000 files in folders of 1,000; a tenth stored under a
    // folder they have since left.
    {
        std::vector<QString> paden;
        std::vector<ARCHIVE> records;
        std::vector<ARCHIVE_KOPPELING> links;
        const std::uint32_t eerste = boom.MateriaalRecords.Count();
        QSet<QString> gemaakt;
        for (std::uint32_t i = 0; i < kMateriaal; ++i) {
            const QString map = QStringLiteral("foto/%1").arg(i / 1000);
            const bool verplaatst = i % 10 == 0;
            const QString echt = verplaatst ? QStringLiteral("verplaatst/%1").arg(i % 50) : map;
            if (!gemaakt.contains(echt)) {
                if (!QDir().mkpath(materiaalMap + echt)) return false;
                gemaakt.insert(echt);
            }
            QFile bestand(materiaalMap + echt + QStringLiteral("/f%1.jpg").arg(i));
            if (!bestand.open(QIODevice::WriteOnly)) return false;
            QString opgeslagen = map + QStringLiteral("/f%1.jpg").arg(i);
            opgeslagen.replace(u'/', u'\\');
            paden.push_back(opgeslagen);
        }
        const std::vector<std::uint32_t> ids = boom.Tekstbestand(stwf::MateriaalTekst)->ZetTexts(paden, true);
        for (std::uint32_t i = 0; i < kMateriaal; ++i) {
            ARCHIVE a(std::int32_t(1 + i));
            a.Pad = ids[i];
            a.Mediasoort = MediaAfbeelding;
            a.Slot = std::int32_t(eerste + i);
            records.push_back(a);
            ARCHIVE_KOPPELING k;
            k.Nummer1 = 1 + (i * 5) % personen;
            k.Soort1 = LinkSoortPersoon;
            k.Nummer2 = std::uint32_t(a.Nummer);
            k.Soort2 = LinkSoortMateriaal;
            // The person's own order, without gaps.
            k.Volgorde = std::int32_t(std::uint64_t{i} * 5 / personen);
            links.push_back(k);
        }
        if (!boom.MateriaalRecords.AppendAll(records.data(), kMateriaal, true)) return false;
        if (!boom.MateriaalKoppelingen.AddAll(links)) return false;
    }
    nsStamboomSettings::Settings().Path = materiaalMap;
    return boom.ZetStatus(true, true) && boom.BoomBewaren();
}

void BM_Reparatie(benchmark::State& state)
{
    const auto personen = static_cast<std::uint32_t>(state.range(0));
    QTemporaryDir dir;
    const QString container = dir.filePath(QStringLiteral("Groot.stwf"));
    const QString materiaalMap = dir.filePath(QStringLiteral("Materiaal/"));
    {
        std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(container, personen);
        if (!boom || !Plant(*boom, materiaalMap, personen)) {
            state.SkipWithError("the tree could not be generated and saved");
            return;
        }
    }
    // Opened as the program opens it, the lists read from the files.
    auto boom = std::make_unique<Stamboom>(nullptr, true);
    if (!boom->BoomOpenen(container, false)) {
        state.SkipWithError("the tree could not be opened");
        return;
    }
    for (auto _ : state) {
        // The copy of every member file, as the yardstick, on a quiet disk: the
        // opening's syncs are done first.
        StamboomContainer::WachtOpUitpakken();
        ::sync();
        const QString kopie = dir.filePath(QStringLiteral("kopie"));
        QDir().mkpath(kopie);
        auto start = std::chrono::steady_clock::now();
        double cpu = CpuMs();
        double megabytes = 0;
        // The member files: the data, link, index and text files and the settings.
        const QStringList leden = {QStringLiteral("*.qdt"), QStringLiteral("*.ini")};
        for (const QFileInfo& lid : QDir(boom->Werkmap()).entryInfoList(leden, QDir::Files | QDir::Hidden)) {
            megabytes += double(lid.size()) / 1048576.0;
            if (!CopyOneFile(lid.filePath(), kopie + QLatin1Char('/') + lid.fileName(), false)) {
                state.SkipWithError("the copy failed");
                return;
            }
        }
        const double kopieMs = Ms(start);
        const double kopieCpu = CpuMs() - cpu;

        // The time of each step, and of what comes before the first and after the last.
        std::vector<double> stapMs(Bestandreparatie::kStappen + 2, 0.0);
        // And the CPU time of the worker's thread in each step, which the load
        // of other processes on the machine hardly moves.
        std::vector<double> stapCpu(Bestandreparatie::kStappen + 2, 0.0);
        double stapCpuStart = 0;
        auto stapStart = std::chrono::steady_clock::now();
        Bestandreparatie::ZetStapHaak([&](int stap, bool gedaan) {
            const double ms = Ms(stapStart);
            stapStart = std::chrono::steady_clock::now();
            const double draad = DraadCpuMs();
            if (gedaan) {
                stapMs[std::size_t(stap)] = ms;
                stapCpu[std::size_t(stap)] = draad - stapCpuStart;
            } else if (stap == 1) {
                stapMs[0] = ms;
            }
            stapCpuStart = draad;
        });
        nsStirwen::ReadOnlyMode = true;
        start = std::chrono::steady_clock::now();
        stapStart = start;
        cpu = CpuMs();
        OnderhoudAfloop afloop;
        {
            Bestandreparatie werker(*boom);
            werker.Start();
            werker.WaitFor();
            afloop = werker.Afloop();
        }
        const double reparatieMs = Ms(start);
        stapMs[Bestandreparatie::kStappen + 1] = Ms(stapStart);
        Bestandreparatie::ZetStapHaak({});
        for (int stap = 1; stap <= Bestandreparatie::kStappen; ++stap)
            state.counters["stap" + std::to_string(stap) + "_cpu_ms"] = stapCpu[std::size_t(stap)];
        for (std::size_t i = 0; i < stapMs.size(); ++i)
            state.counters[i == 0 ? std::string("voor_ms")
                           : i == stapMs.size() - 1 ? std::string("na_ms")
                                                    : "stap" + std::to_string(i) + "_ms"] = stapMs[i];
        const double reparatieCpu = CpuMs() - cpu;
        nsStirwen::StoreThreadId = 0;
        nsStirwen::ReadOnlyMode = false;
        if (afloop != OnderhoudAfloop::Gelukt) {
            state.SkipWithError("the repair failed");
            return;
        }
        state.counters["reparatie_ms"] = reparatieMs;
        state.counters["reparatie_cpu_ms"] = reparatieCpu;
        state.counters["kopie_ms"] = kopieMs;
        state.counters["kopie_cpu_ms"] = kopieCpu;
        state.counters["verhouding"] = kopieMs > 0 ? reparatieMs / kopieMs : 0;
        state.counters["leden_MiB"] = megabytes;
        state.counters["personen"] = boom->Personenlijst().Count();
    }
}

} // namespace

BENCHMARK(BM_Reparatie)->Arg(100'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

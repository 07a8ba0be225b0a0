// The clean-up worker (record steps 1 to 11) on a generated tree in which a
// tenth of every record file's slots are deleted, against copying those member
// files in the same run. Reported: both times in milliseconds, their ratio, the
// peak memory the run adds above the open tree and the largest data file (MiB),
// and the synchronised calls the worker made (SynchronizedCalls, platform/SyncTeller.h,
// over the run: one, the stop of the tree's readers on the main thread before
// the files change mode; its log lines are queued).
//
// The whole clean-up (all twelve steps, with the link files and the text
// stores as the program installs them) on a generated tree with a fact per
// second person, a tenth of the person, birth, death and relation slots
// deleted, a tenth of every text store's texts used by nothing and one link in
// twenty naming a deleted person, against copying every member file of the
// working folder in the same run. Reported besides: the link check alone (ms
// and ms per million entries) and the text stores alone, each also as the
// worker thread's CPU time.

#include "base/nsStirwen.h"
#include "filemaint/Bestandherstel.h"
#include "filemaint/OpschoonStappen.h"
#include "platform/FileSystem.h"
#include "platform/SyncTeller.h"
#include "settings/Nsprogrammasettings.h"
#include "tree/BoomFixture.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomOpslag.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <QDir>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <time.h>
#include <unistd.h>
#include <map>
#include <thread>
#include <vector>

namespace {

double StatusMB(const char* veld)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& regel : f.readAll().split('\n'))
        if (regel.startsWith(veld))
            return regel.mid(int(qstrlen(veld))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The peak resident size starts again from the current one.
void ZetPiekTerug()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

template <class T> bool VerwijderTiende(DataFile<T>& data)
{
    const SchrijfSessie sessie({&data});
    const std::uint32_t n = data.Count();
    for (std::uint32_t i = 0; i < n; i += 10)
        if (!data.Delete(i, true)) return false;
    return true;
}

// The person list as opening the tree would read it after the deletions (the
// program takes a deleted person out of the list as well); with opnieuw false it
// keeps the deleted persons, a list out of step with its file, which the
// clean-up then loads anew.
bool LijstAlsGeopend(Stamboom& boom, bool opnieuw)
{
    return !opnieuw || boom.VulPersonenlijst();
}

double Ms(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The CPU time of the calling thread in ms: what a step costs apart from the
// waits for the disk and for the other work on the machine.
double DraadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The time the worker spends under each caption, read from beside it as the
// window's timer would (every millisecond): answers ms per caption, in the order
// first seen. The run is started and waited for here.
struct StapTijd
{
    QString opschrift;
    double ms = 0;
};
std::vector<StapTijd> DraaiMetStapTijden(Bestandherstel& werker)
{
    std::vector<StapTijd> tijden;
    std::atomic<bool> klaar{false};
    std::thread kijker([&] {
        std::uint32_t teller = werker.Stand().opschriftTeller.load();
        QString opschrift = werker.Opschrift();
        auto sinds = std::chrono::steady_clock::now();
        const auto sluit = [&] {
            if (opschrift.isEmpty()) return;
            auto plek = std::find_if(tijden.begin(), tijden.end(),
                                     [&](const StapTijd& t) { return t.opschrift == opschrift; });
            if (plek == tijden.end()) plek = tijden.insert(tijden.end(), StapTijd{opschrift, 0});
            plek->ms += Ms(sinds);
        };
        while (!klaar.load()) {
            const std::uint32_t nu = werker.Stand().opschriftTeller.load();
            if (nu != teller) {
                sluit();
                teller = nu;
                opschrift = werker.Opschrift();
                sinds = std::chrono::steady_clock::now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sluit();
    });
    werker.Start();
    werker.WaitFor();
    klaar = true;
    kijker.join();
    return tijden;
}

// The captions' times as counters ("ms <caption>") and on stderr; the captions
// of the text stores (every caption that is no record step's or link file's)
// are summed. A step shorter than the look-in interval may go unseen; its time
// counts with the caption before it.
void MeldStapTijden(benchmark::State& state, const std::vector<StapTijd>& tijden)
{
    static const char* const kVast[] = {"Personen",          "Geboorte",        "Overlijden",       "Relatie",
                                        "Groepen",           "Condities",       "Materialenkoppeling",
                                        "Feitenkoppeling",   "Bronnenkoppeling", "Groepenkoppeling", "Feiten",
                                        "Materiaal",         "Matches",         "Match values"};
    double tekstMs = 0;
    bool teksten = false;
    for (const StapTijd& t : tijden) {
        std::fprintf(stderr, "  %-28s %10.1f ms\n", qPrintable(t.opschrift), t.ms);
        const bool vast = std::any_of(std::begin(kVast), std::end(kVast),
                                      [&](const char* v) { return t.opschrift == QLatin1String(v); });
        if (vast) {
            state.counters[("ms " + t.opschrift).toStdString()] = t.ms;
        } else {
            tekstMs += t.ms;
            teksten = true;
        }
    }
    if (teksten) state.counters["ms tekstbestanden"] = tekstMs;
}

void BM_Opschonen(benchmark::State& state)
{
    const auto personen = static_cast<std::uint32_t>(state.range(0));
    QTemporaryDir dir;
    const QString container = dir.filePath(QStringLiteral("Groot.stwf"));
    std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(container, personen);
    if (!boom || !boom->BoomBewaren()) {
        state.SkipWithError("the tree could not be generated and saved");
        return;
    }
    if (!VerwijderTiende(boom->Personen) || !VerwijderTiende(boom->Geboortes) ||
        !VerwijderTiende(boom->Overlijdens) || !VerwijderTiende(boom->Huwelijken) ||
        !LijstAlsGeopend(*boom, state.range(1) != 0)) {
        state.SkipWithError("slots could not be deleted");
        return;
    }
    Nsprogrammasettings::ProgramSettings.Main.PackFactor = 10;
    const stwf leden[] = {stwf::Persoon, stwf::Geboorte, stwf::Overlijden, stwf::Huwelijk};
    for (auto _ : state) {
        // The copy of the same member files, as the yardstick, on a quiet disk:
        // the opening's syncs and the preparation's writes are done first.
        StamboomContainer::WachtOpUitpakken();
        ::sync();
        auto start = std::chrono::steady_clock::now();
        double grootste = 0;
        for (const stwf lid : leden) {
            const QString bron = boom->BestandsNaam(lid);
            grootste = std::max(grootste, double(QFileInfo(bron).size()) / 1048576.0);
            if (!CopyOneFile(bron, dir.filePath(QStringLiteral("kopie_%1").arg(int(lid))), false)) {
                state.SkipWithError("the copy failed");
                return;
            }
        }
        const double kopieMs = Ms(start);

        const double voor = StatusMB("VmRSS:");
        ZetPiekTerug();
        nsStirwen::ReadOnlyMode = true;
        start = std::chrono::steady_clock::now();
        const auto cpuStart = std::clock();
        const std::uint64_t syncVoor = SynchronizedCalls();
        OnderhoudAfloop afloop;
        std::vector<StapTijd> tijden;
        {
            Bestandherstel werker(*boom);
            nsStirwen::ZetPrivacyPerThread(werker.ThreadID(), false);
            tijden = DraaiMetStapTijden(werker);
            afloop = werker.Afloop();
        }
        const double pakMs = Ms(start);
        const double gesynchroniseerd = double(SynchronizedCalls() - syncVoor);
        const double cpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        nsStirwen::StoreThreadId = 0;
        nsStirwen::ReadOnlyMode = false;
        if (afloop != OnderhoudAfloop::Gelukt) {
            state.SkipWithError("the clean-up failed");
            return;
        }
        state.counters["opschonen_ms"] = pakMs;
        state.counters["opschonen_cpu_ms"] = cpuMs;
        state.counters["kopie_ms"] = kopieMs;
        state.counters["verhouding"] = kopieMs > 0 ? pakMs / kopieMs : 0;
        state.counters["piek_boven_boom_MiB"] = StatusMB("VmHWM:") - voor;
        state.counters["grootste_bestand_MiB"] = grootste;
        MeldStapTijden(state, tijden);
        state.counters["gesynchroniseerd"] = gesynchroniseerd;
    }
}


// Every member file (".qdt") of the working folder copied, as the yardstick; answers
// the time in ms, or -1 when a copy failed.
double KopieerWerkmap(const QString& werkmap, const QString& doel)
{
    QDir().mkpath(doel);
    const auto start = std::chrono::steady_clock::now();
    for (const QString& naam : QDir(werkmap).entryList({QStringLiteral("*.qdt")}, QDir::Files))
        if (!CopyOneFile(werkmap + QLatin1Char('/') + naam, doel + QLatin1Char('/') + naam, false)) return -1;
    return Ms(start);
}

// Adds the facts, the unused texts and the links that name deleted persons;
// false when a step failed.
bool MaakOpschoonbaar(Stamboom& boom)
{
    // A fact per odd person slot, all of one category text.
    const std::uint32_t categorie = boom.Tekstbestand(stwf::Categorie)->SetText(u"Beroep", true);
    std::vector<FEIT> feiten;
    std::vector<std::uint32_t> eigenaars;
    const std::uint32_t slots = boom.Personen.Count();
    std::vector<std::uint32_t> nummers(slots, 0);
    if (boom.Personen.ReadAll([&](const PERSOON& p, std::uint32_t n, bool inUse) {
            if (inUse) nummers[n] = static_cast<std::uint32_t>(p.Nummer);
        }) != objDataFile::LeesOk)
        return false;
    for (std::uint32_t n = 1; n < slots; n += 2) {
        FEIT f;
        f.Soort = FeitEigen;
        f.Tekst = categorie;
        feiten.push_back(f);
        eigenaars.push_back(nummers[n]);
    }
    if (!boom.FeitenToevoegen(feiten, eigenaars)) return false;
    // One link in twenty names a person whose slot goes (slots 0, 10, 20, ...).
    const std::uint32_t links = boom.FeitKoppelingen.Count();
    std::vector<FEIT_KOPPELING> extra;
    for (std::uint32_t n = 0, k = 0; n < slots && extra.size() * 2 * 19 < links; n += 10, ++k) {
        FEIT_KOPPELING l;
        l.Nummer1 = nummers[n];
        l.Soort1 = LinkSoortPersoon;
        l.Nummer2 = static_cast<std::uint32_t>(feiten[k % feiten.size()].Nummer);
        l.Soort2 = LinkSoortFeit;
        extra.push_back(l);
    }
    if (!boom.FeitKoppelingen.AddAll(extra)) return false;
    // A tenth of each store's texts used by nothing.
    for (const StamboomTekstbestand& t : kStamboomTekstbestanden) {
        TxtFile<char16_t>& store = *boom.Tekstbestand(t.sleutel);
        const std::uint32_t dood = store.Count() / 9;
        std::vector<QString> teksten;
        for (std::uint32_t i = 0; i < dood; ++i)
            teksten.push_back(QStringLiteral("Ongebruikt %1 %2").arg(QString::fromLatin1(t.suffix)).arg(i));
        if (!teksten.empty() && store.ZetTexts(teksten, true).back() == 0) return false;
    }
    return true;
}

void BM_OpschonenGeheel(benchmark::State& state)
{
    const auto personen = static_cast<std::uint32_t>(state.range(0));
    QTemporaryDir dir;
    const QString container = dir.filePath(QStringLiteral("Groot.stwf"));
    std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(container, personen);
    if (!boom || !MaakOpschoonbaar(*boom) || !boom->BoomBewaren()) {
        state.SkipWithError("the tree could not be generated and saved");
        return;
    }
    if (!VerwijderTiende(boom->Personen) || !VerwijderTiende(boom->Geboortes) ||
        !VerwijderTiende(boom->Overlijdens) || !VerwijderTiende(boom->Huwelijken) ||
        !LijstAlsGeopend(*boom, state.range(1) != 0)) {
        state.SkipWithError("slots could not be deleted");
        return;
    }
    Nsprogrammasettings::ProgramSettings.Main.PackFactor = 10;
    double koppelMs = 0, tekstMs = 0, koppelCpuMs = 0, tekstCpuMs = 0;
    std::uint32_t koppelingen = 0;
    Bestandherstel::ZetKoppelingenStap([&](Bestandherstel& w) {
        koppelingen = w.Boom().MateriaalKoppelingen.Count() + w.Boom().FeitKoppelingen.Count() +
                      w.Boom().BronKoppelingen.Count() + w.Boom().GroepKoppelingen.Count();
        const auto start = std::chrono::steady_clock::now();
        const double cpu = DraadCpuMs();
        OpschoonStappen::ControleerKoppelingen(w);
        koppelMs = Ms(start);
        koppelCpuMs = DraadCpuMs() - cpu;
    });
    Bestandherstel::ZetTekstenStap([&](Bestandherstel& w) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = DraadCpuMs();
        OpschoonStappen::PackTeksten(w);
        tekstMs = Ms(start);
        tekstCpuMs = DraadCpuMs() - cpu;
    });
    const std::uint32_t linksVoor = boom->FeitKoppelingen.Count();
    for (auto _ : state) {
        StamboomContainer::WachtOpUitpakken();
        ::sync();
        const double kopieMs = KopieerWerkmap(boom->Werkmap(), dir.filePath(QStringLiteral("kopie")));
        if (kopieMs < 0) {
            state.SkipWithError("the copy failed");
            return;
        }
        const double voor = StatusMB("VmRSS:");
        ZetPiekTerug();
        nsStirwen::ReadOnlyMode = true;
        const auto start = std::chrono::steady_clock::now();
        const auto cpuStart = std::clock();
        const std::uint64_t syncVoor = SynchronizedCalls();
        OnderhoudAfloop afloop;
        std::vector<StapTijd> tijden;
        {
            Bestandherstel werker(*boom);
            nsStirwen::ZetPrivacyPerThread(werker.ThreadID(), false);
            tijden = DraaiMetStapTijden(werker);
            afloop = werker.Afloop();
        }
        const double pakMs = Ms(start);
        const double gesynchroniseerd = double(SynchronizedCalls() - syncVoor);
        const double cpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        nsStirwen::StoreThreadId = 0;
        nsStirwen::ReadOnlyMode = false;
        if (afloop != OnderhoudAfloop::Gelukt) {
            state.SkipWithError("the clean-up failed");
            return;
        }
        state.counters["opschonen_ms"] = pakMs;
        state.counters["opschonen_cpu_ms"] = cpuMs;
        state.counters["kopie_ms"] = kopieMs;
        state.counters["verhouding"] = kopieMs > 0 ? pakMs / kopieMs : 0;
        state.counters["koppelingen_ms"] = koppelMs;
        state.counters["koppelingen_ms_per_miljoen"] = koppelingen ? koppelMs * 1e6 / koppelingen : 0;
        state.counters["koppelingen"] = koppelingen;
        state.counters["koppelingen_weg"] = double(linksVoor) - boom->FeitKoppelingen.Count();
        state.counters["teksten_ms"] = tekstMs;
        state.counters["koppelingen_cpu_ms"] = koppelCpuMs;
        state.counters["teksten_cpu_ms"] = tekstCpuMs;
        state.counters["piek_boven_boom_MiB"] = StatusMB("VmHWM:") - voor;
        state.counters["gesynchroniseerd"] = gesynchroniseerd;
        MeldStapTijden(state, tijden);
    }
    Bestandherstel::ZetKoppelingenStap({});
    Bestandherstel::ZetTekstenStap({});
}

} // namespace

// The second argument: 1 the person list read anew after the deletions, 0 the
// list still holding the deleted persons.
BENCHMARK(BM_Opschonen)
    ->Args({100'000, 1})
    ->Args({1'000'000, 1})
    ->Args({1'000'000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpschonenGeheel)
    ->Args({100'000, 1})
    ->Args({1'000'000, 1})
    ->Args({1'000'000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Single edits one by one on a generated tree of a million persons in direct
// mode, as the user makes them, and how long each one took: not the mean but the
// tail, since one slow edit is a frozen window. A run is 1,000 edits of nine
// kinds in turn (a relation added, a relation removed, a person added, written,
// and deleted with twenty relations and two facts, a fact added, changed and
// removed, a picture linked); each kind reports p50, p95, p99 and max in
// milliseconds, its time column the mean. Each repetition takes fresh persons
// and facts. The edit that makes the person to delete (its relations and facts,
// untimed) goes before its turn.
// Large indexes fold their journals seldom; STW_FOLD_RECORDS makes them fold
// often, to measure the edits that meet a fold.

#include "FeitenBoom.h"
#include "TwintigRelaties.h"
#include "tree/StamboomOpslag.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <vector>

namespace {

enum Soort
{
    RelatieErbij,
    RelatieEraf,
    PersoonErbij,
    PersoonSchrijven,
    PersoonEraf,
    FeitErbij,
    FeitWijzigen,
    FeitEraf,
    MateriaalErbij,
    kSoorten
};

constexpr int kBewerkingen = 1000;

using Tijden = std::array<std::vector<double>, kSoorten>; // milliseconds, per kind

// Persons of the middle of the tree, each taken once over all runs.
struct Teller
{
    std::uint32_t volgende = 0;
    std::uint32_t Neem(std::uint32_t n)
    {
        const std::uint32_t v = volgende++;
        return 1 + (v % 20) * (n / 20) + v / 20;
    }
};

// One run of kBewerkingen edits; false with the kind that failed.
bool Run(Stamboom& boom, std::uint32_t n, Tijden& tijden, const char*& fout)
{
    static Teller relaties, schrijven, anderen, feiten, materiaal;
    static std::uint32_t feitWijziging = 0;
    static const ARCHIVE foto = [] {
        ARCHIVE a(900'000'002);
        a.Mediasoort = MediaAfbeelding;
        a.ZetPubliceren(true);
        return a;
    }();
    std::deque<RELATIE_IDX> toegevoegd;
    for (int i = 0; i < kBewerkingen; ++i) {
        const auto soort = static_cast<Soort>(i % kSoorten);
        // What the edit needs is found or made before the clock starts.
        RELATIE_IDX relatie;
        PERSOON_REC oud, nieuw;
        FEIT feit;
        std::uint32_t persoon = 0;
        switch (soort) {
        case RelatieErbij:
            relatie = RELATIE_IDX(relaties.Neem(n));
            relatie.AnderePersoon = n + 1 - relatie.Persoon;
            relatie.Type = RelatiePartner;
            relatie.RelatieCode = 3'700'000'000u + static_cast<std::uint32_t>(i);
            break;
        case RelatieEraf:
            relatie = toegevoegd.front();
            toegevoegd.pop_front();
            break;
        case PersoonSchrijven: {
            const std::optional<PERSOON_REC> gevonden = boom.ZoekPersoonRec(schrijven.Neem(n));
            if (!gevonden) return fout = "no person to write", false;
            oud = nieuw = *gevonden;
            nieuw.Persoon.Notitie ^= 1u;
            nieuw.Persoon.Voornamen = oud.Persoon.Voornamen + 1; // moves in the person order
            break;
        }
        case PersoonEraf: {
            const std::uint32_t p = PersoonMetTwintigRelaties(
                boom, [&] { return anderen.Neem(n); }, 3'800'000'000u);
            if (p == 0) return fout = "the person to delete could not be made", false;
            // Two facts of the person's own, as a person of the tree has.
            for (const int soort : {1, 4}) {
                FEIT eigen;
                eigen.Soort = soort;
                eigen.BeginDatum = feiten_boom::Datum(1, 1, 1900);
                if (boom.FeitToevoegen(p, LinkSoortPersoon, eigen, true) == 0)
                    return fout = "the facts of the person to delete could not be made", false;
            }
            oud = *boom.ZoekPersoonRec(p);
            break;
        }
        case FeitErbij:
            persoon = feiten.Neem(n);
            feit.Soort = 4;
            feit.BeginDatum = feiten_boom::Datum(1, 1, 1850 + int(persoon % 100));
            break;
        case FeitWijzigen: {
            const std::uint32_t aantal = boom.FeitenLijst.Count();
            const std::uint32_t v = feitWijziging++;
            feit =
                boom.FeitenLijst.Get(static_cast<std::uint32_t>((29 + std::uint64_t{v} * 104729) % aantal));
            feit.BeginDatum = feiten_boom::Datum(3, 3, 1700 + int(v % 100)); // before every generated year
            break;
        }
        case FeitEraf:
            persoon = feiten.Neem(n);
            break;
        case MateriaalErbij:
            persoon = materiaal.Neem(n);
            break;
        default:
            break;
        }

        const auto start = std::chrono::steady_clock::now();
        bool ok = true;
        switch (soort) {
        case RelatieErbij:
            ok = boom.RelatieToevoegen(relatie, true);
            toegevoegd.push_back(relatie);
            break;
        case RelatieEraf:
            ok = boom.RelatieVerwijderen(relatie, true);
            break;
        case PersoonErbij: {
            PERSOON_REC r(0);
            r.Persoon.Geslacht = 2;
            r.Persoon.Achternaam = 1;
            ok = boom.PersoonToevoegen(r, true) != 0;
            break;
        }
        case PersoonSchrijven:
            ok = boom.PersoonSchrijven(oud, nieuw, true);
            break;
        case PersoonEraf:
            ok = boom.PersoonVerwijderen(oud);
            break;
        case FeitErbij:
            ok = boom.FeitToevoegen(persoon, LinkSoortPersoon, feit, true) != 0;
            break;
        case FeitWijzigen:
            ok = boom.FeitWijzigen(feit);
            break;
        case FeitEraf: // the person's occupation
            ok = boom.FeitVerwijderen(persoon, LinkSoortPersoon, 3 * (persoon - 1) + 1);
            break;
        case MateriaalErbij: {
            ARCHIVE_KOPPELING link;
            link.Volgorde = 1;
            link.Vlaggen = 1;
            ok = boom.MateriaalToevoegen(persoon, LinkSoortPersoon, foto, link);
            break;
        }
        default:
            break;
        }
        const std::chrono::duration<double, std::milli> duur = std::chrono::steady_clock::now() - start;
        if (!ok) {
            static const char* const namen[kSoorten] = {"relation add", "relation remove", "person add",
                                                        "person write", "person delete",   "fact add",
                                                        "fact change",  "fact remove",     "material link"};
            return fout = namen[soort], false;
        }
        tijden[soort].push_back(duur.count());
    }
    return true;
}

// The value below which the share q of the sorted times lies (nearest rank).
double Percentiel(const std::vector<double>& gesorteerd, double q)
{
    if (gesorteerd.empty()) return 0;
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(gesorteerd.size())));
    return gesorteerd[std::min(gesorteerd.size(), std::max<std::size_t>(rank, 1)) - 1];
}

// The runs so far: the benchmark of the first kind makes one per call, those of
// the other kinds report the run of their own repetition.
std::vector<Tijden>& Runs()
{
    static std::vector<Tijden> runs;
    return runs;
}

void BM_Bewerking(benchmark::State& state, Soort soort)
{
    static std::array<std::size_t, kSoorten> gemeld{};
    const auto n = static_cast<std::uint32_t>(state.range(0));
    Stamboom* boom = feiten_boom::Boom(n);
    if (!boom) return state.SkipWithError("the tree could not be generated in direct mode");
    // STW_FOLD_RECORDS=k folds the journals of the relation index and the fact
    // and material link files after k records, as a small index folds, so that
    // a run meets many folds: the tail of the edits that come during one.
    static const bool vouwen = [boom] {
        const char* waarde = std::getenv("STW_FOLD_RECORDS");
        if (!waarde || std::atoi(waarde) <= 0) return false;
        objIndexFile::TestFaults vaak;
        vaak.foldRecords = static_cast<std::uint32_t>(std::atoi(waarde));
        boom->RelatieIdx.ZetTestFaults({}, vaak);
        boom->FeitKoppelingen.ZetTestFaults({}, vaak);
        boom->MateriaalKoppelingen.ZetTestFaults({}, vaak);
        return true;
    }();
    state.counters["vouw_records"] = vouwen ? std::atoi(std::getenv("STW_FOLD_RECORDS")) : 0;
    for (auto _ : state) {
        if (gemeld[soort] >= Runs().size()) {
            Tijden tijden;
            const char* fout = nullptr;
            if (!Run(*boom, n, tijden, fout)) return state.SkipWithError(fout);
            Runs().push_back(std::move(tijden));
        }
        std::vector<double> t = Runs()[gemeld[soort]++][soort];
        std::sort(t.begin(), t.end());
        double som = 0;
        for (const double d : t)
            som += d;
        state.SetIterationTime(t.empty() ? 0 : som / static_cast<double>(t.size()) / 1000.0);
        state.counters["n"] = static_cast<double>(t.size());
        state.counters["p50_ms"] = Percentiel(t, 0.50);
        state.counters["p95_ms"] = Percentiel(t, 0.95);
        state.counters["p99_ms"] = Percentiel(t, 0.99);
        state.counters["max_ms"] = t.empty() ? 0 : t.back();
    }
}

} // namespace

#define STW_BEWERKING(naam, soort)                                                                           \
    BENCHMARK_CAPTURE(BM_Bewerking, naam, soort)                                                             \
        ->Arg(1'000'000)                                                                                     \
        ->Iterations(1)                                                                                      \
        ->UseManualTime()                                                                                    \
        ->Unit(benchmark::kMillisecond)
STW_BEWERKING(RelatieToevoegen, RelatieErbij);
STW_BEWERKING(RelatieVerwijderen, RelatieEraf);
STW_BEWERKING(PersoonToevoegen, PersoonErbij);
STW_BEWERKING(PersoonSchrijven, PersoonSchrijven);
STW_BEWERKING(PersoonVerwijderenTwintigRelaties, PersoonEraf);
STW_BEWERKING(FeitToevoegen, FeitErbij);
STW_BEWERKING(FeitWijzigen, FeitWijzigen);
STW_BEWERKING(FeitVerwijderen, FeitEraf);
STW_BEWERKING(MateriaalKoppelen, MateriaalErbij);

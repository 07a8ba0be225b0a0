// The matching-request document in a generated tree of a million persons: a
// woman with 2 parents, 10 partners (each with a relation-event record), 30
// children and 20 siblings, every one named, built as the request queue builds
// it. And her names alone (FillMatchNames: her record, her father's and her
// partners').

#include "dates/objDate.h"
#include "base/nsStirwen.h"
#include "online/MatchingRequestJson.h"
#include "online/Zoekwachtrij.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "personmodel/PersonComplete.h"
#include "tree/BoomFixture.h"
#include "tree/StamboomOpslag.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times the building of a matching request, the collecting of match names and the offering of a
// family to the search queue, all for the same woman. Boom generates the tree on the first call,
// adds her family through Nieuw and Link, and keeps both for the whole process. The benchmarks ask
// for it before their loops, so generating is not timed. Her number in persoon is set as the last
// step and doubles as the sign that the tree is complete.
struct GegenereerdeBoom
{
    QTemporaryDir map;
    std::unique_ptr<Stamboom> boom;
    std::uint32_t persoon = 0;
};

// Stores the name texts first, as the record holds just their numbers. The surname repeats after
// seven persons, and the birth date follows from i: 30 gives 3 July 1830. Days stop at 28, so the
// date exists in any month. Callers treat a result of 0 as failure.
std::uint32_t Nieuw(Stamboom& boom, std::uint8_t geslacht, std::uint32_t i)
{
    PERSOON_REC r(0);
    r.Persoon.Geslacht = geslacht;
    r.Persoon.Voornamen =
        boom.Tekstbestand(stwf::Voornaam)->SetText(QStringLiteral("Voornaam %1").arg(i), true);
    r.Persoon.Achternaam = std::int32_t(
        boom.Tekstbestand(stwf::Achternaam)->SetText(QStringLiteral("Achternaam %1").arg(i % 7), true));
    r.Persoon.GeboorteDatum = objDate::Pack(1800 + i % 100, 1 + i % 12, 1 + i % 28, 0, false);
    return boom.PersoonToevoegen(r, true);
}

// The relation is entered on kind and points to ouder. The same function links partners, with the
// woman as kind and the partner as ouder; there the code must be that of their marriage record.
bool Link(Stamboom& boom, std::uint32_t kind, std::uint32_t ouder, std::int16_t type, std::uint32_t code = 0)
{
    RELATIE_IDX e(kind);
    e.AnderePersoon = ouder;
    e.Type = type;
    e.RelatieCode = code;
    return boom.RelatieToevoegen(e, false);
}

// The size counts on the first call alone; later calls get that same tree, so all registrations in
// this group must use one size.
GegenereerdeBoom* Boom(std::uint32_t personen)
{
    static std::unique_ptr<GegenereerdeBoom> b;
    // A failed attempt leaves persoon at 0 and is remembered: later calls give nullptr at once
    // instead of generating a million persons again.
    if (b) return b->persoon != 0 ? b.get() : nullptr;
    b = std::make_unique<GegenereerdeBoom>();
    b->boom = MaakGevuldeBoom(b->map.filePath(QStringLiteral("Groot.stwf")), personen);
    Stamboom* boom = b->boom.get();
    if (!boom || !boom->IsDirect()) return nullptr;
    // Runs on through the whole family, so that all first names differ: 1 to 3 for the woman and
    // her parents, 4 to 23 for the siblings, then four numbers per partner with his children, up
    // to 63.
    std::uint32_t i = 0;
    const std::uint32_t p = Nieuw(*boom, GeslachtVrouw, ++i);
    const std::uint32_t vader = Nieuw(*boom, GeslachtMan, ++i);
    const std::uint32_t moeder = Nieuw(*boom, GeslachtVrouw, ++i);
    if (!p || !vader || !moeder || !Link(*boom, p, vader, RelatieOuder) ||
        !Link(*boom, p, moeder, RelatieOuder))
        return nullptr;
    for (std::uint32_t s = 0; s < 20; ++s) {
        // The lowest bit alternates the sex, giving ten siblings of each.
        const std::uint32_t zus = Nieuw(*boom, std::uint8_t(s & 1), ++i);
        if (!zus || !Link(*boom, zus, vader, RelatieOuder) || !Link(*boom, zus, moeder, RelatieOuder))
            return nullptr;
    }
    for (std::uint32_t k = 0; k < 10; ++k) {
        const std::uint32_t partner = Nieuw(*boom, GeslachtMan, ++i);
        // This one code goes on the marriage record, on the partner link and on both parent links
        // of the three children, which is how the children belong to this partner.
        const std::uint32_t code = boom->NieuweRelatiecode();
        HUWELIJK h{std::int32_t(code)};
        h.Persoon1 = std::int32_t(partner);
        h.Persoon2 = std::int32_t(p);
        h.RelatieDatum = objDate::Pack(1850 + k, 5, 1, 0, false);
        if (!partner || !boom->HuwelijkSchrijven(h) || !Link(*boom, p, partner, RelatiePartner, code))
            return nullptr;
        for (std::uint32_t c = 0; c < 3; ++c) {
            const std::uint32_t kind = Nieuw(*boom, std::uint8_t(c & 1), ++i);
            if (!kind || !Link(*boom, kind, p, RelatieOuder, code) ||
                !Link(*boom, kind, partner, RelatieOuder, code))
                return nullptr;
        }
    }
    // Must stay the last step: set earlier, a half-built family would pass for a complete one on
    // the next call.
    b->persoon = p;
    return b.get();
}

MatchingRequestOpties Opties()
{
    MatchingRequestOpties o;
    o.PartnerId = QStringLiteral("bench");
    o.PrivacyFilter = false;
    return o;
}

void BM_MatchingRequestDocument(benchmark::State& state)
{
    GegenereerdeBoom* b = Boom(static_cast<std::uint32_t>(state.range(0)));
    if (!b) return state.SkipWithError("the tree could not be generated in direct mode");
    // Collected once outside the loop, so the timing covers the building of the document and not
    // the reading of the family.
    const PersonComplete pc(b->boom.get(), b->persoon, true);
    // Guards against measuring a smaller document than intended: the 30 children are 10 partners
    // times 3.
    if (pc.Ouders.size() != 2 || pc.Partners.size() != 10 || pc.Kinderen.size() != 30 ||
        pc.BroersZussen.size() < 20)
        return state.SkipWithError("the person does not have its relatives");
    const MatchingRequestOpties opties = Opties();
    std::optional<QByteArray> doc;
    for (auto _ : state) {
        doc = BuildMatchingRequestJson(*b->boom, pc, opties);
        benchmark::DoNotOptimize(doc->data());
    }
    state.counters["personen"] = b->boom->Personenlijst().Count();
    state.counters["bytes"] = double(doc ? doc->size() : 0);
    // Counts how often the key occurs in the text of the last document, as a check on how many
    // relatives it contains.
    state.counters["relatives"] = double(doc ? doc->count("\"relationship_type\"") : 0);
}

void BM_FillMatchNames(benchmark::State& state)
{
    GegenereerdeBoom* b = Boom(static_cast<std::uint32_t>(state.range(0)));
    if (!b) return state.SkipWithError("the tree could not be generated in direct mode");
    MMAPINames namen;
    for (auto _ : state) {
        FillMatchNames(*b->boom, b->persoon, namen);
        benchmark::DoNotOptimize(namen.HusbandLastNames.data());
    }
    // The names are separated by commas, so nine commas mean ten husbands.
    state.counters["husbands"] = double(namen.HusbandLastNames.count(QLatin1Char(',')) + 1);
}

// An edit's offer of the person with its family to the online-search queue
// (MarkeerVoorZoeken, reason 3): 63 admission decisions, each with its request
// document and MD5, and one journal write with sync.
void BM_MarkeerVoorZoeken(benchmark::State& state)
{
    GegenereerdeBoom* b = Boom(static_cast<std::uint32_t>(state.range(0)));
    if (!b) return state.SkipWithError("the tree could not be generated in direct mode");
    Stamboom& boom = *b->boom;
    // These settings are shared by the whole process and must be in place before the queue is made
    // and offered persons. They are not put back afterwards.
    nsStirwen::ReadOnlyMode = false;
    nsStirwen::OnlineState = 0;
    nsStirwenSettings::PreferencesOnlineServices.UseOnlineServices = true;
    nsStirwenSettings::PreferencesOnlineServices.UseMyHeritage = true;
    nsStirwenSettings::PreferencesOnlineServices.PrivacyFilter = true;
    Nsprogrammasettings::ProgramSettings.OnlineService.PartnerId = QStringLiteral("bench");
    boom.ZetOnlineZoeken(true);
    OnlineZoeken::Maak(boom);
    std::size_t toegelaten = 0;
    for (auto _ : state) {
        OnlineZoeken::MarkeerVoorZoeken(boom, b->persoon, 3, false);
        state.PauseTiming();
        // Read before the queue is emptied. Emptying it, outside the timing, lets the next pass
        // offer the same 63 persons to an empty queue again.
        toegelaten = OnlineZoeken::Van(boom)->Aantal();
        OnlineZoeken::Leeg(boom);
        state.ResumeTiming();
    }
    state.counters["admitted"] = double(toegelaten);
    // The tree outlives this function and the library may call it several times while it looks for
    // an iteration count, so the queue made above is closed again here.
    OnlineZoeken::Sluit(boom);
}

} // namespace

BENCHMARK(BM_MarkeerVoorZoeken)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchingRequestDocument)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillMatchNames)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

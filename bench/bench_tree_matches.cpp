// The online match records of a generated tree of a million persons in direct
// mode: 999,000 persons with a match record and five value-adds each (about 1M
// match records and 5M value-adds) and the online marks set on every person.
// Measured: 10,000 new match records added in one batch, a person's 20
// value-adds replaced, a person's value-add list read, and the wipe of all match
// data (once, last). Each edit also reports what it wrote to the index it
// changed: the bytes its journal grew by and whether the index file was
// rewritten whole (a new file put in place).

#include "base/nsStirwen.h"
#include "settings/Nsprogrammasettings.h"
#include "tree/BoomFixture.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kPersonen = 1'000'000;
constexpr std::uint32_t kMetMatch = 999'000;
constexpr std::int32_t kValueAddsPerPersoon = 5;

struct GegenereerdeBoom
{
    QTemporaryDir map;
    std::unique_ptr<Stamboom> boom;
};

MyHeritageValueAdd ValueAdd(std::int32_t persoon, std::int32_t type, std::int32_t categorie)
{
    MyHeritageValueAdd v;
    v.personNumber = persoon;
    v.kind = 1;
    v.matchType = type;
    v.category = categorie;
    v.isAddition = categorie % 2;
    return v;
}

// Match records and value-adds through the bulk paths, then the marks written
// person by person as the processing of replies leaves them.
bool Vullen(Stamboom& boom)
{
    std::vector<MyHeritageMatch> matches;
    matches.reserve(kMetMatch);
    for (std::uint32_t p = 1; p <= kMetMatch; ++p) {
        MyHeritageMatch m(std::int32_t(p), 1);
        m.SetMatchCount(3);
        matches.push_back(m);
    }
    // Through the bulk paths: a batch of a million would place each entry
    // against all others of the batch.
    if (!boom.MatchIdx.Reserve(kMetMatch)) return false;
    for (std::uint32_t p = 1; p <= kMetMatch; ++p)
        if (!boom.MatchIdx.Append({p, 1, p - 1})) return false;
    if (!boom.Matches.AppendAll(matches.data(), std::uint32_t(matches.size()), true) ||
        !boom.MatchIdx.SortAndWrite())
        return false;

    std::vector<MyHeritageValueAdd> adds;
    adds.reserve(std::size_t{kMetMatch} * kValueAddsPerPersoon);
    if (!boom.ValueAddIdx.Reserve(kMetMatch * kValueAddsPerPersoon)) return false;
    for (std::uint32_t p = 1; p <= kMetMatch; ++p)
        for (std::int32_t i = 0; i < kValueAddsPerPersoon; ++i) {
            const MyHeritageValueAdd v = ValueAdd(std::int32_t(p), 1 + i % 2, 1 + i);
            if (!boom.ValueAddIdx.Append({p, 1, v.matchType, std::uint32_t(adds.size())})) return false;
            adds.push_back(v);
        }
    if (!boom.ValueAdds.AppendAll(adds.data(), std::uint32_t(adds.size()), true) ||
        !boom.ValueAddIdx.SortAndWrite())
        return false;

    SchrijfSessie sessie{&boom.Personen};
    for (std::uint32_t p = 1; p <= kPersonen; ++p) {
        const std::optional<PERSOON_REC> r = boom.ZoekPersoonRec(p);
        if (!r) return false;
        PERSOON persoon = r->Persoon;
        persoon.ZetVlag(PersoonVlag::OnlineGezocht, true);
        persoon.AantalMatches = 3;
        persoon.ValueAdds = 7;
        if (!boom.Personen.Write(persoon, std::uint32_t(persoon.Slot), true)) return false;
    }
    return true;
}

Stamboom* Boom()
{
    static std::unique_ptr<GegenereerdeBoom> b;
    if (!b) {
        b = std::make_unique<GegenereerdeBoom>();
        b->boom = MaakGevuldeBoom(b->map.filePath(QStringLiteral("Matches.stwf")), kPersonen);
        if (b->boom && !(b->boom->IsDirect() && Vullen(*b->boom))) b->boom.reset();
    }
    return b->boom.get();
}

// What one edit wrote to an index file: journal growth and whole rewrites.
class IndexSchrijven
{
public:
    explicit IndexSchrijven(const QString& pad) : m_pad(pad) { Neem(m_inode, m_journaal); }
    void Tel(double& journaalBytes, double& herschreven)
    {
        ino_t inode = 0;
        qint64 journaal = 0;
        Neem(inode, journaal);
        if (inode != m_inode)
            ++herschreven;
        else
            journaalBytes += double(journaal - m_journaal);
        m_inode = inode;
        m_journaal = journaal;
    }

private:
    void Neem(ino_t& inode, qint64& journaal) const
    {
        struct stat st
        {
        };
        inode = ::stat(m_pad.toLocal8Bit().constData(), &st) == 0 ? st.st_ino : 0;
        journaal = QFileInfo(objIndexFile::JournalPath(m_pad)).size();
    }
    QString m_pad;
    ino_t m_inode = 0;
    qint64 m_journaal = 0;
};

void Tellers(benchmark::State& state, Stamboom& boom, double journaal, double herschreven)
{
    const double n = double(state.iterations());
    state.counters["match_records"] = boom.MatchIdx.Count();
    state.counters["value_adds"] = boom.ValueAddIdx.Count();
    state.counters["journal_bytes_per_op"] = n > 0 ? journaal / n : 0;
    state.counters["whole_rewrites"] = herschreven;
}

void BM_MatchesToevoegen10000(benchmark::State& state)
{
    Stamboom* boom = Boom();
    if (!boom) return state.SkipWithError("the tree could not be generated");
    static std::int32_t volgende = 2'000'000; // numbers no record has yet
    IndexSchrijven index(boom->BestandsNaam(stwf::MatchIdx));
    double journaal = 0, herschreven = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<MyHeritageMatch> nieuw;
        nieuw.reserve(10'000);
        for (int i = 0; i < 10'000; ++i)
            nieuw.emplace_back(volgende++, 1);
        index = IndexSchrijven(boom->BestandsNaam(stwf::MatchIdx));
        state.ResumeTiming();
        if (!boom->MatchesToevoegen(nieuw, true)) return state.SkipWithError("the batch was not added");
        state.PauseTiming();
        index.Tel(journaal, herschreven);
        state.ResumeTiming();
    }
    Tellers(state, *boom, journaal, herschreven);
}
BENCHMARK(BM_MatchesToevoegen10000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ValueAddsVervangen20(benchmark::State& state)
{
    Stamboom* boom = Boom();
    if (!boom) return state.SkipWithError("the tree could not be generated");
    IndexSchrijven index(boom->BestandsNaam(stwf::MatchValueIdx));
    double journaal = 0, herschreven = 0;
    std::uint32_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::int32_t p = std::int32_t(kMetMatch / 2 + (i++ * 7919u) % (kMetMatch / 4));
        const MyHeritageMatch m(p, 1);
        std::vector<MyHeritageValueAdd> lijst;
        for (std::int32_t k = 0; k < 20; ++k)
            lijst.push_back(ValueAdd(p, 1 + k % 2, 1 + k % 17));
        // The person has 20 value-adds before the timed replacement.
        if (!boom->ValueAddsVervangen(m, lijst, true))
            return state.SkipWithError("the value-adds were not set");
        index = IndexSchrijven(boom->BestandsNaam(stwf::MatchValueIdx));
        state.ResumeTiming();
        if (!boom->ValueAddsVervangen(m, lijst, true))
            return state.SkipWithError("the value-adds were not replaced");
        state.PauseTiming();
        index.Tel(journaal, herschreven);
        state.ResumeTiming();
    }
    Tellers(state, *boom, journaal, herschreven);
}
BENCHMARK(BM_ValueAddsVervangen20)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ValueAddLijst(benchmark::State& state)
{
    Stamboom* boom = Boom();
    if (!boom) return state.SkipWithError("the tree could not be generated");
    std::uint32_t i = 0;
    std::size_t gelezen = 0;
    for (auto _ : state) {
        const MyHeritageMatch m(std::int32_t(1 + (i++ * 104729u) % (kMetMatch / 2)), 1);
        gelezen += boom->ValueAddLijst(m, 0).size();
    }
    state.counters["value_adds_per_list"] = double(gelezen) / double(state.iterations());
}
BENCHMARK(BM_ValueAddLijst)->Unit(benchmark::kMicrosecond);

// Destroys the match data: runs once, after the others.
void BM_MatchesWissen(benchmark::State& state)
{
    Stamboom* boom = Boom();
    if (!boom) return state.SkipWithError("the tree could not be generated");
    QTemporaryDir programma; // the wipe saves the settings
    nsStirwen::SetProgramFolder(programma.path());
    const QString profiel = Nsprogrammasettings::ProgramSettings.Profile.Ini;
    Nsprogrammasettings::ProgramSettings.Profile.Ini = QStringLiteral("Stirwen.ini");
    bool gelukt = true;
    for (auto _ : state)
        gelukt = boom->MatchesWissen();
    Nsprogrammasettings::ProgramSettings.Profile.Ini = profiel;
    nsStirwen::SetProgramFolder(QString());
    if (!gelukt) return state.SkipWithError("the wipe failed");
    state.counters["match_records_after"] = boom->MatchIdx.Count();
    state.counters["value_adds_after"] = boom->ValueAddIdx.Count();
}
BENCHMARK(BM_MatchesWissen)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

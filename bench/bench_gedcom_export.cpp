// The export run over a generated tree of 1,000,000 persons
// (tests/tree/BoomFixture MaakGevuldeBoom), in each character set: the time of
// each phase (frame and HEAD, the person loop, the collections and TRLR, the
// last block with sync and rename) and the peak resident memory.
//
// Three kinds of run: without record writers (the run's own share: the loop
// over the person list, the pump, the collections and the output), with the
// tests' record writers (tests/gedcom/GedcomExportFixture: INDI with name, sex,
// FAMS/FAMC, and the FAM records), and with the program's writers (every block
// of an INDI record, OBJE, SOUR and NOTE records, the defaults of the export
// options, the FAMS/FAMC lines and the FAM records with their events and
// children). For the program's writers every person also has three facts (an
// address, an occupation with a source and a note, a religion) and a media
// item. Besides the generated families (couples with a relation record and up
// to five children) one couple has 10,000 children, spread over the tree.
// STW_EXPORT_PERSONS replaces the size.

#include "gedcom/GedcomExport.h"
#include "gedcom/GedcomExportFixture.h"
#include "gedcom/GedcomSchrijvers.h"
#include "tree/BoomFixture.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "settings/nsStirwenSettings.h"
#include "tree/StamboomOpslag.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

namespace {

double MaxRssMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// User and system time of the process so far.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::uint32_t Persons()
{
    bool ok = false;
    const std::uint32_t n = qEnvironmentVariable("STW_EXPORT_PERSONS").toUInt(&ok);
    return ok && n ? n : 1000000u;
}

// Three facts and a media item for every person, each kind of record in one
// write, in memory mode and flushed once.
bool FeitenEnMateriaal(Stamboom& boom)
{
    if (!boom.ZetStatus(false, false)) return false;
    const std::uint32_t n = boom.Personenlijst().Count();
    const auto teksten = [&boom](stwf store, const QString& patroon, std::uint32_t aantal) {
        std::vector<QString> lijst;
        lijst.reserve(aantal);
        for (std::uint32_t i = 0; i < aantal; ++i)
            lijst.push_back(patroon.arg(i + 1));
        return boom.Tekstbestand(store)->ZetTexts(lijst, true);
    };
    const auto straten = teksten(stwf::Straat, QStringLiteral("Dorpsstraat %1"), 2000);
    const auto beroepen = teksten(stwf::Beroep, QStringLiteral("beroep %1"), 300);
    const auto religies = teksten(stwf::Religie, QStringLiteral("religie %1"), 12);
    const auto bronnen = teksten(stwf::Bron, QStringLiteral("Bevolkingsregister, deel %1"), 5000);
    const auto notities =
        teksten(stwf::Notitie, QStringLiteral("Werkte volgens het register %1 jaar als knecht."), n);
    const auto bestanden = teksten(stwf::MateriaalTekst, QStringLiteral("\\foto's\\persoon %1.jpg"), n);
    std::vector<FEIT> feiten;
    std::vector<std::uint32_t> eigenaars;
    feiten.reserve(std::size_t(n) * 3);
    eigenaars.reserve(std::size_t(n) * 3);
    std::vector<ARCHIVE> materiaal;
    std::vector<ARCHIVE_KOPPELING> links;
    materiaal.reserve(n);
    links.reserve(n);
    for (std::uint32_t p = 1; p <= n; ++p) {
        FEIT adres;
        adres.Soort = FeitAdres;
        adres.Tekst = straten[p % straten.size()];
        std::strcpy(adres.Postcode, "1234 AB");
        adres.BeginDatum = objDate::Pack(1850 + p % 100, 1 + p % 12, 1 + p % 28, 0, false);
        FEIT beroep;
        beroep.Soort = FeitBeroep;
        beroep.Beroep = beroepen[p % beroepen.size()];
        beroep.Bron = bronnen[p % bronnen.size()];
        beroep.Notitie = notities[p - 1];
        FEIT religie;
        religie.Soort = FeitReligie;
        religie.Religie = religies[p % religies.size()];
        for (const FEIT& f : {adres, beroep, religie}) {
            feiten.push_back(f);
            eigenaars.push_back(p);
        }
        ARCHIVE item{std::int32_t(p)};
        item.Pad = bestanden[p - 1];
        item.Mediasoort = MediaAfbeelding;
        item.Slot = std::int32_t(p - 1);
        materiaal.push_back(item);
        ARCHIVE_KOPPELING link;
        link.Nummer1 = p;
        link.Soort1 = LinkSoortPersoon;
        link.Nummer2 = p;
        link.Soort2 = LinkSoortMateriaal;
        link.Vlaggen = 1;
        links.push_back(link);
    }
    return boom.FeitenToevoegen(feiten, eigenaars) &&
           boom.MateriaalRecords.AppendAll(materiaal.data(), std::uint32_t(materiaal.size()), true) &&
           boom.MateriaalKoppelingen.AddAll(links) && boom.VulMateriaallijst() && boom.ZetStatus(true, true);
}

// A couple (the first two persons of the tree) with a relation record and
// 10,000 children taken evenly from the rest of the tree, in one change of the
// relation index.
constexpr std::uint32_t kGrootGezin = 10000;

bool GrootGezin(Stamboom& boom)
{
    const std::uint32_t n = boom.Personenlijst().Count();
    if (n < kGrootGezin + 3) return true;
    const std::uint32_t code = boom.NieuweRelatiecode();
    const std::uint32_t man = 1, vrouw = 2;
    HUWELIJK h{std::int32_t(code)};
    h.Persoon1 = std::int32_t(man);
    h.Persoon2 = std::int32_t(vrouw);
    h.RelatieDatum = objDate::Pack(1800, 5, 1, 0, false);
    std::vector<RELATIE_IDX> erbij;
    RELATIE_IDX paar(man);
    paar.AnderePersoon = vrouw;
    paar.RelatieCode = code;
    paar.Type = RelatiePartner;
    erbij.push_back(paar);
    erbij.push_back(paar.Spiegel());
    const std::uint32_t stap = (n - 2) / kGrootGezin;
    for (std::uint32_t i = 0; i < kGrootGezin; ++i) {
        const std::uint32_t kind = 3 + i * stap;
        for (const std::uint32_t ouder : {man, vrouw}) {
            RELATIE_IDX e(ouder);
            e.AnderePersoon = kind;
            e.RelatieCode = code;
            e.Type = RelatieKind;
            e.Zekerheid = 1 + i % 3;
            e.Volgnummer = i + 1;
            erbij.push_back(e);
            erbij.push_back(e.Spiegel());
        }
    }
    return boom.HuwelijkSchrijven(h) && boom.RelatieIdx.Vervang({}, erbij);
}

Stamboom& Tree()
{
    static std::unique_ptr<Stamboom> boom = [] {
        auto b = MaakGevuldeBoom(Folder().filePath(QStringLiteral("Bench.stwf")), Persons(), 1850);
        if (b && (!FeitenEnMateriaal(*b) || !GrootGezin(*b))) b.reset();
        return b;
    }();
    if (!boom) throw std::runtime_error("tree not made");
    return *boom;
}

void BM_GedcomExport(benchmark::State& state)
{
    const int set = int(state.range(0));
    const int writers = int(state.range(1));
    Stamboom& boom = Tree();
    nsStirwen::PrivacyScope privacy(false);
    using Fase = GedcomExport::Fase;
    double ms[int(Fase::Klaar) + 1] = {};
    double cpuFase[int(Fase::Klaar) + 1] = {};
    double total = 0;
    double cpu = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        GedcomExport run(&boom);
        if (writers == 2) {
            // The defaults of a new settings profile.
            nsStirwenSettings::ReadUserSettings(QString());
            run.voorkeuren = nsStirwenSettings::PreferencesGedcom;
            run.ZetBeschermdeTekstModus();
        }
        run.voorkeuren.CharacterSet = set;
        run.voorkeuren.ExportNonStandardTags = true;
        run.onVraag = [](const QString&, int) { return true; };
        run.onFout = [](const QString& m) { throw std::runtime_error(m.toStdString()); };
        run.onPomp = [] {};
        run.schrijvers = {};
        if (writers == 1) run.schrijvers = TestRecordSchrijvers();
        if (writers == 2) GedcomSchrijven::ZetProgrammaSchrijvers(run.schrijvers);
        QElapsedTimer clock;
        Fase current = Fase::Kop;
        double cpuBegin = 0;
        run.onFase = [&](Fase f) {
            const double nu = CpuSeconds();
            if (f != Fase::Kop) {
                ms[int(current)] += double(clock.nsecsElapsed()) / 1e6;
                cpuFase[int(current)] += nu - cpuBegin;
            }
            current = f;
            cpuBegin = nu;
            clock.restart();
        };
        QElapsedTimer all;
        const double cpuStart = CpuSeconds();
        all.start();
        clock.start();
        const QString path = Folder().filePath(QStringLiteral("uit.ged"));
        if (run.SchrijfBestand(path) != GedcomExport::Uitkomst::Gereed) state.SkipWithError("export failed");
        total += double(all.nsecsElapsed()) / 1e6;
        bytes = QFileInfo(path).size();
        cpu = CpuSeconds() - cpuStart;
    }
    state.counters["head_s"] = ms[int(Fase::Kop)] / 1000;
    state.counters["persons_s"] = ms[int(Fase::Personen)] / 1000;
    state.counters["collections_s"] = ms[int(Fase::Verzamelingen)] / 1000;
    state.counters["store_s"] = ms[int(Fase::Bewaren)] / 1000;
    state.counters["head_cpu_s"] = cpuFase[int(Fase::Kop)];
    state.counters["persons_cpu_s"] = cpuFase[int(Fase::Personen)];
    state.counters["collections_cpu_s"] = cpuFase[int(Fase::Verzamelingen)];
    state.counters["store_cpu_s"] = cpuFase[int(Fase::Bewaren)];
    state.counters["total_s"] = total / 1000;
    state.counters["cpu_s"] = cpu;
    state.counters["file_MB"] = double(bytes) / (1024 * 1024);
    state.counters["maxrss_MB"] = MaxRssMegabytes();
}

BENCHMARK(BM_GedcomExport)
    ->ArgNames({"set", "writers"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

// The reports shipped with the program (resources/Stirwen-sjablonen) as whole
// jobs through the report worker, headless:
//  - BM_ShippedParenteel: "Parenteel" over the whole descendant tree of
//    NageslachtVan10000 (10,000 descendants), the worker's privacy entry off (0)
//    and on (1), the settings of a new user with notes, facts, witnesses and
//    sources on;
//  - BM_ShippedGraphic: "Kwartierstaat (Grafisch)" over a full pedigree of
//    1,023 persons (10 generations) and "Parenteel (Grafisch)" over 1,000
//    descendants, each person with a photo: a 1600 x 1200 JPEG that is copied,
//    one in ten a 640 x 480 BMP that is converted.
// Phases: the check pass (job start to the first tag the executor runs), the run
// pass (to the end of the page's write block) and the job's end (files synced).
// CPU is the process's (all threads), from getrusage.

#include "media/Beelden.h"
#include "reports/SjabExecutor.h"
#include "reports/SjabExp.h"
#include "reports/SjabExpSupport.h"
#include "reports/SjabMemoBron.h"
#include "reports/StamboomGeneratorFixture.h"

#include "base/nsStirwen.h"
#include "settings/nsStirwenSettings.h"
#include "store/StoredRecords.h"
#include "tags/TagTokenNumbers.h"
#include "tree/nsStamboomSettings.h"
#include "tree/StamboomOpslag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double CpuMs()
{
    struct rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1000.0 +
           (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1000.0;
}

QString Shipped()
{
    return QStringLiteral(STW_BENCH_SHIPPED "/");
}

// The program's executor, noting when the run pass starts and when the page's
// write block has been written.
class PhaseExecutor : public SjabExecutor
{
public:
    explicit PhaseExecutor(const Stamboom* tree) : SjabExecutor(tree, std::make_unique<SjabMemoBron>(tree)) {}
    int ExecuteTag(Sjab& sjab, const Call& call) override
    {
        if (!started) {
            started = true;
            runStart = Clock::now();
        }
        const int r = SjabExecutor::ExecuteTag(sjab, call);
        if (call.token == TagToken::WRITBEGI) pageDone = Clock::now();
        return r;
    }
    static inline bool started = false;
    static inline Clock::time_point runStart, pageDone;
};

struct Fasen
{
    double check = 0, run = 0, end = 0, total = 0, cpu = 0;
    std::int32_t status = -1;
    qint64 bytes = 0;
    int files = 0;
};

Fasen RunShipped(const QString& relative, const Stamboom* boom, std::uint32_t start, const QString& out,
                 bool privacy)
{
    ExportResultaten job;
    HeadlessRapport venster;
    PhaseExecutor::started = false;
    const double cpu0 = CpuMs();
    const auto t0 = Clock::now();
    job.Prepare(Shipped() + relative, out, boom, boom->GeefPersoon(start), QString(), false, &venster);
    job.templatesFolder = Shipped();
    SjabExp worker(job, &venster, [](const Stamboom* tree) { return std::make_unique<PhaseExecutor>(tree); });
    nsStirwen::ZetPrivacyPerThread(worker.ThreadID(), privacy);
    job.status = ExportResultaten::Gestart;
    worker.Start();
    worker.WaitFor();
    const auto t1 = Clock::now();
    Fasen f;
    f.cpu = CpuMs() - cpu0;
    f.check = Ms(t0, PhaseExecutor::runStart);
    f.run = Ms(PhaseExecutor::runStart, PhaseExecutor::pageDone);
    f.end = Ms(PhaseExecutor::pageDone, t1);
    f.total = Ms(t0, t1);
    f.status = job.status.load();
    f.bytes = QFileInfo(job.outputFolder + job.resultFileName).size();
    f.files = int(QDir(job.outputFolder).entryList(QDir::Files).size());
    return f;
}

void Report(benchmark::State& state, const Fasen& f)
{
    state.counters["status"] = f.status;
    state.counters["check_ms"] = f.check;
    state.counters["run_ms"] = f.run;
    state.counters["end_sync_ms"] = f.end;
    state.counters["total_ms"] = f.total;
    state.counters["cpu_ms"] = f.cpu;
    state.counters["page_kB"] = double(f.bytes) / 1024.0;
    state.counters["files"] = f.files;
}

// A new user's report settings with the texts of a person on.
void RapportInstellingen()
{
    auto& t = nsStirwenSettings::PreferencesReportText;
    t.PublishNotePerson = t.PublishNoteBirth = t.PublishNoteDeath = t.PublishNoteMarriage = true;
    t.PublishSource = t.PublishWitness = t.PublishChildren = true;
    t.PublishOccupation = t.PublishAddress = t.PublishReligion = t.PublishAdditional = true;
    t.CheckDeath = true;
    t.CheckDeathAge = 100;
    t.CheckDeathText = QStringLiteral("Vermoedelijk overleden");
    t.PublishImage = true;
    t.PublishSingleImage = true;
    t.ImageWidth = 200;
    t.ImageHeight = 150;
    nsStirwenSettings::PreferencesReport.NumberingSub = true;
}

// arg 0: privacy entry off, 1: on.
void BM_ShippedParenteel(benchmark::State& state)
{
    GedeeldNageslacht& tree = NageslachtVan10000();
    if (!tree.tree.boom) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    StandaardPrivacy();
    RapportInstellingen();
    QTemporaryDir out;
    nsStirwenSettings::PreferencesReportPath.Report = out.path() + u'/';
    Fasen f;
    for (auto _ : state)
        f = RunShipped(QStringLiteral("Stirwen-rapporten/Parenteel.qsj"), tree.tree.boom.get(), tree.tree.stamvader,
                       out.path() + u'/', state.range(0) == 1);
    Report(state, f);
}
BENCHMARK(BM_ShippedParenteel)->Arg(0)->Arg(1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    (void)f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Every person of the tree gets a photo: a JPEG, one in ten a BMP.
bool Fotos(Stamboom& boom, const QString& materiaal)
{
    QDir().mkpath(materiaal);
    nsStamboomSettings::Settings().Path = materiaal;
    for (QString& alias : nsStamboomSettings::Settings().Alias) alias.clear();
    const QByteArray jpeg = beelden::Jpeg(1600, 1200);
    const QByteArray bmp = beelden::Bmp(640, 480);
    TxtFile<char16_t>* teksten = boom.Tekstbestand(stwf::MateriaalTekst);
    for (std::uint32_t i = 0; i < boom.Personenlijst().Count(); ++i) {
        const std::uint32_t nummer = i + 1;
        const QString naam = QStringLiteral("foto%1.%2").arg(nummer).arg(nummer % 10 == 0 ? u"bmp" : u"jpg");
        WriteFile(materiaal + u'/' + naam, nummer % 10 == 0 ? bmp : jpeg);
        ARCHIVE a(nummer);
        a.Pad = teksten->SetText(naam, true);
        a.Mediasoort = MediaAfbeelding;
        a.ZetPubliceren(true);
        ARCHIVE_KOPPELING k;
        k.Volgorde = 1;
        k.Vlaggen = 1;
        if (!boom.MateriaalToevoegen(boom.Personenlijst().SortedAt(i), LinkSoortPersoon, a, k)) return false;
    }
    return true;
}

// First arg 0: "Kwartierstaat (Grafisch)" over 1,023 ancestors, 1: "Parenteel (Grafisch)" over 1,000
// descendants; second arg 1: the photos shown (exported), 0: photos off in the settings (the same run
// without the export, for its share).
void BM_ShippedGraphic(benchmark::State& state)
{
    QTemporaryDir dir;
    const bool voorouders = state.range(0) == 0;
    std::unique_ptr<Stamboom> boom;
    std::uint32_t start = 1;
    if (voorouders) {
        boom = MaakVoorouderBoom(dir.filePath(QStringLiteral("Voorouders.stwf")), 1023);
    } else {
        NageslachtBoom n = MaakNageslachtBoom(dir.filePath(QStringLiteral("Nageslacht.stwf")), 999);
        boom = std::move(n.boom);
        start = n.stamvader;
    }
    const nsStamboomSettings::TStamboomSettings before = nsStamboomSettings::Settings();
    if (!boom || !Fotos(*boom, dir.filePath(QStringLiteral("materiaal")))) {
        state.SkipWithError("the tree or its photos could not be made");
        return;
    }
    RapportInstellingen();
    nsStirwenSettings::PreferencesReportText.PublishImage = state.range(1) == 1;
    auto& g = nsStirwenSettings::PreferencesReportGraphic;
    g.AncestorsGenerations = 10;
    g.DescendantGenerations = 99;
    g.ImageWidth = 18;
    g.PublishPedigreeNumber = true;
    g.PublishDescendantDateAndPlace = true;
    nsStirwenSettings::PreferencesReportPath.Report = dir.filePath(QStringLiteral("uit/"));
    Fasen f;
    int n = 0;
    for (auto _ : state) {
        const QString out = dir.filePath(QStringLiteral("uit%1/").arg(++n));
        QDir().mkpath(out);
        f = RunShipped(voorouders ? QStringLiteral("Grafische rapporten/Kwartierstaat (Grafisch).qsj")
                                  : QStringLiteral("Grafische rapporten/Parenteel (Grafisch).qsj"),
                       boom.get(), start, out, false);
    }
    nsStamboomSettings::Settings() = before;
    Report(state, f);
}
BENCHMARK(BM_ShippedGraphic)->Args({0, 1})->Args({0, 0})->Args({1, 1})->Args({1, 0})->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

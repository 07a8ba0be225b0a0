// The settings values and the photo export of reports, run through Sjab::Run
// with the real executor and the run's media source:
//  - 1,000,000 settings tags (yes/no, text, colour and composite rows, user
//    data) written to a file;
//  - a report over 1,000 persons each with a photo: 1600 x 1200 JPEGs copied,
//    one in ten a 640 x 480 BMP converted. The same report with "_PHOTNOCY"
//    (names only, no file touched) gives the run without the export, so the
//    difference is the export's share. Arguments 0 and 1 run as a whole report
//    job on its worker (SjabExp: the exported files are synced once, at the
//    job's end); argument 2 exports through Sjab::Run without a worker, which
//    syncs each file as it places it (the way every export went before).

#include "media/Beelden.h"
#include "reports/SjabExecutor.h"
#include "reports/SjabExp.h"
#include "reports/SjabMemoBron.h"

#include "base/nsStirwen.h"
#include "settings/nsStirwenSettings.h"
#include "store/StoredRecords.h"
#include "tree/BoomFixture.h"
#include "tree/nsStamboomSettings.h"
#include "tree/StamboomOpslag.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    (void)f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// The run dialog of a job, reduced to counting what reaches it.
class StilRapport : public SjabExpVenster
{
public:
    std::int64_t texts = 0;
    void LogTekst(const QString&) override { ++texts; }
    void ToonVoortgang(std::int32_t, std::int32_t) override {}
    void ToonFout(const QString&) override {}
    void ToonInformatie(const QString&) override {}
    bool StelVraag(const QString&) override { return false; }
    bool ToonVraagformulier(DSet&) override { return false; }
};

// The files of a folder and their bytes.
void Tel(const QString& map, qint64& files, qint64& bytes)
{
    const QFileInfoList lijst = QDir(map).entryInfoList(QDir::Files);
    files = lijst.size();
    bytes = 0;
    for (const QFileInfo& f : lijst) bytes += f.size();
}

void BM_SettingsTags(benchmark::State& state)
{
    QTemporaryDir dir;
    std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(dir.filePath(QStringLiteral("Instellingen.stwf")), 10);
    if (!boom) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    nsStirwen::PrivacyScope unfiltered(false);
    nsStirwenSettings::PreferencesUser.Name = QStringLiteral("J. de Vries & zn");
    nsStirwenSettings::PreferencesReport.Font = QStringLiteral("Verdana");
    nsStirwenSettings::PreferencesReportGraphic.ColorMale = 0xFF0000;
    nsStirwenSettings::PreferencesReport.GenerationLimit = true;
    nsStirwenSettings::PreferencesReport.GenerationAmount = 12;
    // Ten settings tags per line: 100,000 lines.
    QString text;
    text.reserve(100'000 * 140);
    for (int i = 0; i < 100'000; ++i)
        text += QStringLiteral("_PREFMALE _PREFFONT _PREFCOLOMALE _USERNAME _PREFNUMBGENA _PREFPHOT _PREFDEATTEXT "
                               "_PREFPRIVFILT _PREFGEDCCHAR _PREFKINSDEGR\n");
    QString source = dir.filePath(QStringLiteral("instellingen.qsj"));
    WriteFile(source, text.toUtf8());
    QString target = dir.filePath(QStringLiteral("rapport.html"));
    const std::uint32_t start = boom->Personenlijst().SortedAt(0);
    std::int64_t tokens = 0;
    for (auto _ : state) {
        SjabExecutor executor(boom.get(), nullptr);
        extendedFile in(source, extendedFile::IfNewer);
        in.Open("rb");
        extendedFile out(target, extendedFile::Overwrite);
        out.Open("w");
        Sjab sjab(boom.get(), nullptr, &executor);
        sjab.ZetOutputExtension(QStringLiteral("html"));
        sjab.Run(in, out, boom->GeefPersoon(start));
        sjab.CloseOutput(out);
        tokens = sjab.TokenCount();
    }
    state.counters["run_tokens"] = double(tokens);
    state.counters["out_MB"] = double(QFileInfo(target).size()) / 1e6;
}
BENCHMARK(BM_SettingsTags)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();

// arg 0: "_PHOTNOCY" (no export), 1: "_PHOT" (copy and convert), both as a job;
// 2: "_PHOT" through Sjab::Run without a worker (a sync per file).
void BM_PhotoReport(benchmark::State& state)
{
    QTemporaryDir dir;
    std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(dir.filePath(QStringLiteral("Fotos.stwf")), 1000);
    if (!boom) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    nsStirwen::PrivacyScope unfiltered(false);
    const QString materiaal = dir.filePath(QStringLiteral("materiaal"));
    QDir().mkpath(materiaal);
    const nsStamboomSettings::TStamboomSettings before = nsStamboomSettings::Settings();
    nsStamboomSettings::Settings().Path = materiaal;
    const QByteArray jpeg = beelden::Jpeg(1600, 1200);
    const QByteArray bmp = beelden::Bmp(640, 480);
    TxtFile<char16_t>* teksten = boom->Tekstbestand(stwf::MateriaalTekst);
    std::uint32_t nummer = 0;
    for (std::uint32_t i = 0; i < boom->Personenlijst().Count(); ++i) {
        const std::uint32_t persoon = boom->Personenlijst().SortedAt(i);
        ++nummer;
        const QString naam = QStringLiteral("foto%1.%2").arg(nummer).arg(nummer % 10 == 0 ? u"bmp" : u"jpg");
        WriteFile(materiaal + u'/' + naam, nummer % 10 == 0 ? bmp : jpeg);
        ARCHIVE a(nummer);
        a.Pad = teksten->SetText(naam, true);
        a.Mediasoort = MediaAfbeelding;
        a.ZetPubliceren(true);
        ARCHIVE_KOPPELING k;
        k.Volgorde = 1;
        k.Vlaggen = 1;
        if (!boom->MateriaalToevoegen(persoon, LinkSoortPersoon, a, k)) {
            state.SkipWithError("material could not be linked");
            return;
        }
    }
    const bool exporteer = state.range(0) >= 1;
    const bool alsJob = state.range(0) <= 1;
    QString source = dir.filePath(QStringLiteral("fotos.qsj"));
    WriteFile(source, (QStringLiteral("_SETDEF(\"A\")_SETFILL(\"A\",_FAMIFILE)_SETBEGI(\"A\")\n<img src=\"") +
                       (exporteer ? QStringLiteral("_PHOT") : QStringLiteral("_PHOTNOCY")) +
                       QStringLiteral("\" width=\"_PREFPHOTWIDT\" height=\"_PREFPHOTHEIG\">\n_SETEND\n"))
                          .toUtf8());
    nsStirwenSettings::PreferencesReportText.ImageWidth = 400;
    nsStirwenSettings::PreferencesReportText.ImageHeight = 400;
    const std::uint32_t start = boom->Personenlijst().SortedAt(0);
    qint64 files = 0;
    qint64 bytes = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString site = dir.filePath(QStringLiteral("site%1").arg(round++));
        ExportResultaten job;
        job.outputFolder = site;
        state.ResumeTiming();
        if (alsJob) {
            StilRapport venster;
            job.Prepare(source, site, boom.get(), boom->GeefPersoon(start), QString(), false, &venster);
            SjabExp worker(job, &venster);
            nsStirwen::ZetPrivacyPerThread(worker.ThreadID(), false);
            job.status = ExportResultaten::Gestart;
            worker.Start();
            worker.WaitFor();
            if (job.status.load() != ExportResultaten::Klaar) state.SkipWithError("the job did not end well");
            // The run may have made a fresh folder inside the result folder.
            state.PauseTiming();
            Tel(job.outputFolder, files, bytes);
            state.ResumeTiming();
            continue;
        }
        SjabExecutor executor(boom.get(), std::make_unique<SjabMemoBron>(boom.get()));
        extendedFile in(source, extendedFile::IfNewer);
        in.Open("rb");
        QString written;
        extendedFile out(written, extendedFile::TextMode);
        out.Open("w");
        Sjab sjab(boom.get(), &job, &executor);
        sjab.ZetOutputExtension(QStringLiteral("html"));
        sjab.Run(in, out, boom->GeefPersoon(start));
        state.PauseTiming();
        Tel(site, files, bytes);
        state.ResumeTiming();
    }
    state.counters["files"] = double(files);
    state.counters["MB"] = double(bytes) / 1e6;
    nsStamboomSettings::Settings() = before;
}
BENCHMARK(BM_PhotoReport)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

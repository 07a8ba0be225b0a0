// The settings values and the photo export of reports, run through Sjab::Run
// with the real executor and the run's media source:
//  - 1,000,000 settings tags (yes/no, text, colour and composite rows, user
//    data) written to a file;
//  - a report over 1,000 persons each with a photo: 1600 x 1200 JPEGs copied,
//    one in ten a 640 x 480 BMP converted. The same report with "_PHOTNOCY"
//    (names only, no file touched) gives the run without the export, so the
//    difference is the export's share.

#include "media/Beelden.h"
#include "reports/SjabExecutor.h"
#include "reports/SjabMemoBron.h"

#include "base/nsStirwen.h"
#include "settings/nsStirwenSettings.h"
#include "store/StoredRecords.h"
#include "tree/BoomFixture.h"
#include "tree/nsStamboomSettings.h"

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
        sjab.SetOutputExtension(QStringLiteral("html"));
        sjab.Run(in, out, boom->GeefPersoon(start));
        sjab.CloseOutput(out);
        tokens = sjab.TokenCount();
    }
    state.counters["run_tokens"] = double(tokens);
    state.counters["out_MB"] = double(QFileInfo(target).size()) / 1e6;
}
BENCHMARK(BM_SettingsTags)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();

// arg 0: "_PHOTNOCY" (no export), 1: "_PHOT" (copy and convert).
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
    const bool exporteer = state.range(0) == 1;
    QString source = dir.filePath(QStringLiteral("fotos.qsj"));
    WriteFile(source, (QStringLiteral("_SETDEF(\"A\")_SETFILL(\"A\",_FAMIFILE)_SETBEGI(\"A\")\n<img src=\"") +
                       (exporteer ? QStringLiteral("_PHOT") : QStringLiteral("_PHOTNOCY")) +
                       QStringLiteral("\" width=\"_PREFPHOTWIDT\" height=\"_PREFPHOTHEIG\">\n_SETEND\n"))
                          .toUtf8());
    nsStirwenSettings::PreferencesReportText.ImageWidth = 400;
    nsStirwenSettings::PreferencesReportText.ImageHeight = 400;
    const std::uint32_t start = boom->Personenlijst().SortedAt(0);
    qint64 files = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString site = dir.filePath(QStringLiteral("site%1").arg(round++));
        ExportResultaten job;
        job.outputFolder = site;
        state.ResumeTiming();
        SjabExecutor executor(boom.get(), std::make_unique<SjabMemoBron>(boom.get()));
        extendedFile in(source, extendedFile::IfNewer);
        in.Open("rb");
        QString written;
        extendedFile out(written, extendedFile::TextMode);
        out.Open("w");
        Sjab sjab(boom.get(), &job, &executor);
        sjab.SetOutputExtension(QStringLiteral("html"));
        sjab.Run(in, out, boom->GeefPersoon(start));
        files = QDir(site).entryList(QDir::Files).size();
    }
    state.counters["files"] = double(files);
    nsStamboomSettings::Settings() = before;
}
BENCHMARK(BM_PhotoReport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

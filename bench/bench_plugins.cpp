// Verifying and installing a plug-in package of 200 MiB in 5,000 entries (the
// SHA-256 digest of the package, the entry checks, the unpacking into a staging
// folder, the one sync that makes it durable and the swap into place), against
// a plain unpacking of the same package with libzip into a folder (no checks,
// no staging): once as it stands (the files left in the page cache) and once
// made durable the same way the install makes its files durable (the same one
// sync of the folder), which is what an install must compare with. Real time
// and the process's CPU time of one round each, in milliseconds.

#include "plugins/Ondertekening.h"
#include "plugins/PakketInstallatie.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zip.h>

#include <chrono>
#include <ctime>
#include <random>
#include <vector>

namespace {

constexpr int kEntries = 5000;
constexpr int kEntryBytes = 40 * 1024; // 5,000 x 40 KiB = 200 MiB (195 MiB of data)

// Report-like data: words drawn at random, so deflate packs them about 3:1.
QByteArray Inhoud(std::mt19937& rng)
{
    static const char* const woorden[] = {"<tr>", "</td>", "Jansen ", "geboren ", "1843 ", "Amsterdam ",
                                          "{persoon.naam}", "\r\n", "class=\"rij\" ", "overleden "};
    QByteArray b;
    b.reserve(kEntryBytes + 32);
    while (b.size() < kEntryBytes) {
        b += woorden[rng() % std::size(woorden)];
        if (rng() % 5 == 0) b += char('A' + rng() % 26);
    }
    b.truncate(kEntryBytes);
    return b;
}

const QString& Pakket()
{
    static QTemporaryDir dir;
    static const QString pad = [] {
        const QString p = dir.filePath(QStringLiteral("groot.qplg"));
        std::mt19937 rng(7);
        int fout = 0;
        zip_t* za = zip_open(QFile::encodeName(p).constData(), ZIP_CREATE | ZIP_TRUNCATE, &fout);
        std::vector<QByteArray> houd;
        houd.reserve(kEntries + 1);
        houd.push_back("pluginname=Groot\r\nversion=1.0\r\n");
        zip_file_add(za, "groot.qplg", zip_source_buffer(za, houd.back().constData(), houd.back().size(), 0), 0);
        for (int i = 0; i < kEntries; ++i) {
            houd.push_back(Inhoud(rng));
            const QByteArray naam = "Rapporten/map" + QByteArray::number(i / 100) + "/r" + QByteArray::number(i) + ".qsj";
            zip_file_add(za, naam.constData(), zip_source_buffer(za, houd.back().constData(), houd.back().size(), 0),
                         ZIP_FL_ENC_UTF_8);
        }
        zip_close(za);
        return p;
    }();
    return pad;
}

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

void Meet(benchmark::State& state, const std::function<void(const QString& plugins)>& ronde)
{
    const QString pakket = Pakket();
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString plugins = dir.filePath(QStringLiteral("plugins"));
        QDir().mkpath(plugins + QStringLiteral("/Groot"));
        const double cpu0 = CpuMs();
        const auto start = std::chrono::steady_clock::now();
        ronde(plugins);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000.0);
        state.counters["wall_ms"] = ms;
        state.counters["cpu_ms"] = CpuMs() - cpu0;
    }
    state.counters["package_MiB"] = double(QFile(pakket).size()) / (1 << 20);
}

void BM_VerifyAndInstall(benchmark::State& state)
{
    Meet(state, [](const QString& plugins) {
        const QString digest = Ondertekening::Sha256VanBestand(Pakket());
        if (digest.size() != 64) std::abort();
        PakketInstallatie::InstalleerInvoeg(Pakket(), plugins + QStringLiteral("/Groot"), plugins);
    });
}

void PlainUnzip(const QString& plugins)
{
    {
        int fout = 0;
        zip_t* za = zip_open(QFile::encodeName(Pakket()).constData(), ZIP_RDONLY, &fout);
        const QString doel = plugins + QStringLiteral("/Groot/");
        std::vector<char> blok(1 << 16);
        const zip_int64_t n = zip_get_num_entries(za, 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            const QString naam = QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
            QDir().mkpath(doel + naam.section(QLatin1Char('/'), 0, -2));
            QFile uit(doel + naam);
            uit.open(QIODevice::WriteOnly);
            zip_file_t* zf = zip_fopen_index(za, zip_uint64_t(i), 0);
            for (zip_int64_t r; (r = zip_fread(zf, blok.data(), blok.size())) > 0;)
                uit.write(blok.data(), r);
            zip_fclose(zf);
        }
        zip_close(za);
    }
}

void BM_PlainUnzip(benchmark::State& state)
{
    Meet(state, [](const QString& plugins) { PlainUnzip(plugins); });
}

void BM_PlainUnzipDurable(benchmark::State& state)
{
    Meet(state, [](const QString& plugins) {
        PlainUnzip(plugins);
        if (!SyncFolders({plugins + QStringLiteral("/Groot")})) std::abort();
    });
}

} // namespace

BENCHMARK(BM_PlainUnzip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_PlainUnzipDurable)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_VerifyAndInstall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

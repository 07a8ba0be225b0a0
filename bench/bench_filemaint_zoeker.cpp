// The tree finder's walk over a generated folder tree of 1,000,000 files in
// 10,000 folders (100 top folders of 100 each), among them 1,000 trees and 100
// backup archives, against a plain recursive listing of the same folders
// (openat/readdir, names only). Both run with a warm page cache; each is timed
// once. The search runs on its own thread while this thread takes its rows every
// 40 ms as the window does; the longest of those takes shows whether the window
// could keep repainting. Reported in milliseconds with the ratio and the rows.
//
// Making the files takes a while and needs about 1,000,000 inodes; the folder
// goes when the run ends.

#include "filemaint/ZoekHet.h"
#include "platform/ZipArchief.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kBovenMappen = 100;
constexpr int kOnderMappen = 100; // per top folder: 10,000 folders
constexpr int kPerMap = 100;      // files per folder: 1,000,000 files
constexpr int kStambomen = 1000;  // one in every 10th folder
constexpr int kArchieven = 100;   // one in every 100th folder

using Klok = std::chrono::steady_clock;

double Ms(Klok::time_point start)
{
    return std::chrono::duration<double, std::milli>(Klok::now() - start).count();
}

// The head of a tree of the current layout: first word, version 6.3, persons.
QByteArray Stamboomkop(std::uint32_t personen)
{
    QByteArray b(2400, '\0');
    qToLittleEndian<std::uint32_t>(0x5C3E1300u, b.data());
    qToLittleEndian<std::uint32_t>(6030000u, b.data() + 916);
    qToLittleEndian<std::uint32_t>(personen, b.data() + 1180);
    return b;
}

bool Schrijf(int dirFd, const char* naam, const QByteArray& data)
{
    const int fd = ::openat(dirFd, naam, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = data.isEmpty() || ::write(fd, data.constData(), size_t(data.size())) == data.size();
    ::close(fd);
    return ok;
}

// The generated folder tree, made once for the whole run.
struct Boomdeel
{
    QTemporaryDir dir;
    QString wortel;
    bool ok = false;

    Boomdeel()
    {
        wortel = dir.path() + QStringLiteral("/zoek");
        const QByteArray kop = Stamboomkop(1234);
        // One archive of the program's writer, copied into every archive place.
        const QString bron = dir.path() + QStringLiteral("/Familie.stwf");
        QFile f(bron);
        if (!f.open(QIODevice::WriteOnly) || f.write(kop) != kop.size()) return;
        f.close();
        const QString archiefPad = dir.path() + QStringLiteral("/a.qix");
        {
            ZipSchrijver zip(archiefPad);
            zip.VoegToe(bron, QString());
            zip.Sluit();
        }
        QFile a(archiefPad);
        if (!a.open(QIODevice::ReadOnly)) return;
        const QByteArray archief = a.readAll();

        if (::mkdir(QFile::encodeName(wortel).constData(), 0755) != 0) return;
        const int wortelFd =
            ::open(QFile::encodeName(wortel).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (wortelFd < 0) return;
        int mapNummer = 0;
        char naam[64];
        for (int b = 0; b < kBovenMappen; ++b) {
            std::snprintf(naam, sizeof naam, "boven%03d", b);
            ::mkdirat(wortelFd, naam, 0755);
            const int bovenFd = ::openat(wortelFd, naam, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (bovenFd < 0) return;
            for (int o = 0; o < kOnderMappen; ++o, ++mapNummer) {
                std::snprintf(naam, sizeof naam, "map%03d", o);
                ::mkdirat(bovenFd, naam, 0755);
                const int mapFd = ::openat(bovenFd, naam, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (mapFd < 0) return;
                int bestanden = 0;
                if (mapNummer % (kBovenMappen * kOnderMappen / kStambomen) == 0) {
                    std::snprintf(naam, sizeof naam, "Stamboom%05d.stwf", mapNummer);
                    Schrijf(mapFd, naam, kop);
                    ++bestanden;
                }
                if (mapNummer % (kBovenMappen * kOnderMappen / kArchieven) == 0) {
                    std::snprintf(naam, sizeof naam, "Stamboom%05d_202401011200.qix", mapNummer);
                    Schrijf(mapFd, naam, archief);
                    ++bestanden;
                }
                static const char* const kSoorten[] = {".jpg", ".txt", ".doc", ".png", ".pdf"};
                for (int i = bestanden; i < kPerMap; ++i) {
                    std::snprintf(naam, sizeof naam, "foto_%05d_%03d%s", mapNummer, i, kSoorten[i % 5]);
                    Schrijf(mapFd, naam, QByteArray());
                }
                ::close(mapFd);
            }
            ::close(bovenFd);
        }
        ::close(wortelFd);
        ok = true;
    }
};

Boomdeel& Deel()
{
    static Boomdeel deel;
    return deel;
}

// The plain listing: every folder read once, names only, no link entered.
std::uint64_t Lijst(int dirFd)
{
    std::uint64_t aantal = 0;
    DIR* dir = ::fdopendir(::dup(dirFd));
    if (!dir) return 0;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        ++aantal;
        if (e->d_type != DT_DIR) continue;
        const int sub = ::openat(dirFd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) continue;
        aantal += Lijst(sub);
        ::close(sub);
    }
    ::closedir(dir);
    return aantal;
}

std::uint64_t Lijst(const QString& wortel)
{
    const int fd = ::open(QFile::encodeName(wortel).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    const std::uint64_t n = Lijst(fd);
    ::close(fd);
    return n;
}

void BM_Stamboomzoeker(benchmark::State& state)
{
    const auto maakStart = Klok::now();
    Boomdeel& deel = Deel();
    const double maakMs = Ms(maakStart);
    if (!deel.ok) {
        state.SkipWithError("the folder tree could not be made");
        return;
    }
    // Warm the page cache for both.
    Lijst(deel.wortel);
    for (auto _ : state) {
        auto start = Klok::now();
        const std::uint64_t entries = Lijst(deel.wortel);
        const double lijstMs = Ms(start);

        ZoekKeuze keuze;
        keuze.mappen = {deel.wortel};
        ZoekHet zoeker(keuze);
        std::size_t regels = 0;
        double langsteNeem = 0;
        double langsteTussen = 0;
        start = Klok::now();
        zoeker.Start();
        auto vorige = Klok::now();
        for (bool klaar = false; !klaar;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            langsteTussen = std::max(langsteTussen, Ms(vorige));
            const auto neem = Klok::now();
            klaar = zoeker.Klaar();
            regels += zoeker.NeemRegels().size();
            (void)zoeker.HuidigeMap();
            langsteNeem = std::max(langsteNeem, Ms(neem));
            vorige = Klok::now();
        }
        const double zoekMs = Ms(start);
        zoeker.Wacht();

        state.counters["maken_ms"] = maakMs;
        state.counters["lijst_ms"] = lijstMs;
        state.counters["zoek_ms"] = zoekMs;
        state.counters["verhouding"] = zoekMs / lijstMs;
        state.counters["entries"] = double(entries);
        state.counters["regels"] = double(regels);
        state.counters["langste_neem_ms"] = langsteNeem;
        state.counters["langste_tussen_ms"] = langsteTussen;
        if (regels != std::size_t(kStambomen + kArchieven)) state.SkipWithError("rows missing");
    }
}

} // namespace

BENCHMARK(BM_Stamboomzoeker)->Iterations(1)->Unit(benchmark::kMillisecond);

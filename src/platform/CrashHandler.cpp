/*
 * Turns a fatal signal into a text report and then lets the signal end the program. Ordinary code
 * does the preparation: Install hooks the signals, and ZetReportFolder fills one of two static
 * slots and publishes it through g_actief, so until then a crash leaves no report. On a signal,
 * Handler calls SchrijfRapport, which builds the path and header in Regel buffers on the stack and
 * writes them by descriptor. ReportsSinceLastStart, called on a later run, picks up what was left
 * behind.
 */
#include "platform/CrashHandler.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// SIGABRT also serves the terminate path: Beeindig aborts, and that brings it to Handler.
constexpr int kSignalen[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The name does not match "crash-*.txt", so the marker is never listed as a report.
constexpr const char kMarker[] = ".laatste-start";

// Prepared outside the handler; the handler only reads them. A new folder is
// published by switching the index, so a crash during ZetReportFolder sees
// either the old or the new folder whole.
struct Voorbereid
{
    // Both texts stay NUL-terminated: ZetReportFolder accepts at most 4031 bytes of folder and
    // cuts the program text at 511.
    char map[4096] = {};
    char programma[512] = {};
};
Voorbereid g_voorbereid[2];
// The slot in use, 0 or 1; -1 as long as no folder is set.
std::atomic<int> g_actief{-1};
std::atomic<long> g_tijdzone{0}; // seconds east of UTC
std::atomic<bool> g_bezig{false};
volatile std::sig_atomic_t g_terminate = 0;

// A separate stack lets Handler run when the thread's own stack has overflowed; it must hold two
// Regel buffers and the backtrace.
alignas(16) char g_signaalStapel[64 * 1024];

// ---- async-signal-safe pieces: fixed buffers, no allocation, no locks

struct Regel
{
    // Only the first lengte bytes mean anything; no NUL is added, so a caller that needs a C
    // string puts one in.
    char tekst[4608]; // room for the longest folder ZetReportFolder accepts
    std::size_t lengte = 0;

    void Voeg(const char* s)
    {
        // Text that does not fit is dropped; a full buffer is the only sign of it.
        while (*s && lengte < sizeof tekst)
            tekst[lengte++] = *s++;
    }
    void Getal(unsigned long long n, int breedte = 1)
    {
        // Digits come out last first, are padded with zeros and then copied in reverse: 7 with
        // breedte 2 is stored as '7', '0' and gives "07". Zero still gives one digit.
        char cijfers[24];
        int i = 0;
        do {
            cijfers[i++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n && i < 24);
        while (i < breedte && i < 24)
            cijfers[i++] = '0';
        while (i > 0 && lengte < sizeof tekst)
            tekst[lengte++] = cijfers[--i];
    }
};

// Goes on after a partial write; when a write fails the rest is given up, as the handler has
// nobody to report to.
void Schrijf(int fd, const char* data, std::size_t lengte)
{
    while (lengte > 0) {
        const ssize_t n = ::write(fd, data, lengte);
        if (n <= 0) return;
        data += n;
        lengte -= static_cast<std::size_t>(n);
    }
}

void Schrijf(int fd, const Regel& r)
{
    Schrijf(fd, r.tekst, r.lengte);
}

const char* SignaalNaam(int signaal)
{
    switch (signaal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "?";
    }
}

// The civil date of a day count since 1970-01-01 (proleptic Gregorian).
void Datum(long long dagen, long long& jaar, unsigned& maand, unsigned& dag)
{
    // Counts from 1 March of year 0, so that the leap day is the last day of a year. Day 0 becomes
    // 719468: era 4, doe 135080, yoe 369, doy 306, mp 10, which gives day 1, month 1 and year 369
    // + 1600 + 1 = 1970.
    dagen += 719468;
    // Division truncates towards zero; the subtraction makes it round down for days before the
    // shifted start.
    const long long era = (dagen >= 0 ? dagen : dagen - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(dagen - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    dag = doy - (153 * mp + 2) / 5 + 1;
    maand = mp < 10 ? mp + 3 : mp - 9;
    jaar = static_cast<long long>(yoe) + era * 400 + (maand <= 2 ? 1 : 0);
}

void SchrijfRapport(int signaal)
{
    const int actief = g_actief.load();
    if (actief < 0) return;
    const Voorbereid& v = g_voorbereid[actief];

    const long long nu = static_cast<long long>(::time(nullptr)) + g_tijdzone.load();
    long long dagen = nu / 86400, seconden = nu % 86400;
    // A time before 1970 leaves a negative remainder: -1 becomes second 86399 of day -1.
    if (seconden < 0) {
        seconden += 86400;
        --dagen;
    }
    long long jaar;
    unsigned maand, dag;
    Datum(dagen, jaar, maand, dag);

    Regel pad;
    pad.Voeg(v.map);
    pad.Voeg("/crash-");
    pad.Getal(static_cast<unsigned long long>(jaar), 4);
    pad.Getal(maand, 2);
    pad.Getal(dag, 2);
    pad.Voeg("-");
    pad.Getal(static_cast<unsigned long long>(seconden / 3600), 2);
    pad.Getal(static_cast<unsigned long long>(seconden / 60 % 60), 2);
    pad.Getal(static_cast<unsigned long long>(seconden % 60), 2);
    pad.Voeg("-");
    pad.Getal(static_cast<unsigned long long>(::getpid()));
    pad.Voeg(".txt");
    // A path that filled the buffer may have been cut, and has no room for its NUL.
    if (pad.lengte >= sizeof pad.tekst) return;
    pad.tekst[pad.lengte] = '\0';

    // O_EXCL keeps an existing report from being overwritten; mode 0600 lets only the owner read
    // the new one.
    const int fd = ::open(pad.tekst, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;

    char draad[32] = {};
    if (::prctl(PR_GET_NAME, draad, 0, 0, 0) != 0) draad[0] = '\0';

    Regel kop;
    kop.Voeg("Programma: ");
    kop.Voeg(v.programma);
    kop.Voeg("\nSignaal: ");
    kop.Voeg(SignaalNaam(signaal));
    kop.Voeg(" (");
    kop.Getal(static_cast<unsigned>(signaal));
    kop.Voeg(")\n");
    if (g_terminate) kop.Voeg("Oorzaak: een uitzondering die niemand opving\n");
    kop.Voeg("Thread: ");
    kop.Voeg(draad);
    kop.Voeg("\nProces: ");
    kop.Getal(static_cast<unsigned long long>(::getpid()));
    kop.Voeg("\nBacktrace:\n");
    // Written before the stack is walked, so a fault during the backtrace still leaves the header
    // in the file.
    Schrijf(fd, kop);

    // Deeper stacks are cut at 64 frames. backtrace_symbols_fd writes straight to the descriptor,
    // where backtrace_symbols would allocate.
    void* adressen[64];
    const int aantal = ::backtrace(adressen, 64);
    ::backtrace_symbols_fd(adressen, aantal, fd);
    ::close(fd);
}

void Handler(int signaal)
{
    const int bewaardeFout = errno;
    // One report per run: a second crash, also one in the report itself, ends
    // the program at once.
    if (!g_bezig.exchange(true)) SchrijfRapport(signaal);
    struct sigaction standaard
    {
    };
    // The default action must be back before the raise, or the signal would come to Handler again.
    standaard.sa_handler = SIG_DFL;
    sigemptyset(&standaard.sa_mask);
    ::sigaction(signaal, &standaard, nullptr);
    errno = bewaardeFout;
    // Delivered once the handler returns, with the default action: the program
    // ends by the signal, and a fault that would repeat on return never runs again.
    ::raise(signaal);
}

[[noreturn]] void Beeindig()
{
    // Set before the abort, because the report that reads it is written inside abort's signal.
    g_terminate = 1;
    std::abort();
}

} // namespace

namespace CrashHandler {

void Install()
{
    stack_t stapel{};
    stapel.ss_sp = g_signaalStapel;
    stapel.ss_size = sizeof g_signaalStapel;
    ::sigaltstack(&stapel, nullptr);

    // The first backtrace loads the unwinder, which allocates; never in the handler.
    void* adres[1];
    ::backtrace(adres, 1);

    struct sigaction actie
    {
    };
    actie.sa_handler = Handler;
    sigemptyset(&actie.sa_mask);
    // Without SA_NODEFER a signal stays blocked while its handler runs, which holds Handler's
    // raise back until it returns.
    actie.sa_flags = SA_ONSTACK;
    for (const int signaal : kSignalen)
        ::sigaction(signaal, &actie, nullptr);
    std::set_terminate(Beeindig);
}

bool ZetReportFolder(const QString& folder, const QString& programText)
{
    const QByteArray map = QFile::encodeName(QDir::cleanPath(folder));
    const QByteArray programma = programText.toUtf8();
    if (map.isEmpty()) return false;
    // Makes the last folder of the path only, so its parent must exist. EEXIST also covers a file
    // or a link of that name, which the lstat below turns down.
    if (::mkdir(map.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st
    {
    };
    if (::lstat(map.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // Room for the report's own name after the folder.
    if (map.size() + 64 >= static_cast<qsizetype>(sizeof(Voorbereid::map))) return false;

    // Takes the slot that is not in use: -1 and 1 give 0, 0 gives 1. Two calls at once would fill
    // the same slot, so callers must not overlap.
    const int volgende = g_actief.load() == 0 ? 1 : 0;
    Voorbereid& v = g_voorbereid[volgende];
    v = Voorbereid{};
    std::memcpy(v.map, map.constData(), static_cast<std::size_t>(map.size()));
    std::memcpy(v.programma, programma.constData(),
                std::min(static_cast<std::size_t>(programma.size()), sizeof v.programma - 1));
    // Worked out here because the conversion to local time is not async-signal-safe; reports keep
    // this offset until the next call.
    g_tijdzone.store(QDateTime::currentDateTime().offsetFromUtc());
    // Comes last: from here on a crash reads the new slot, which must be complete.
    g_actief.store(volgende);
    return true;
}

QStringList ReportsSinceLastStart(const QString& folder)
{
    const QDir map(folder);
    const QString marker = map.filePath(QString::fromLatin1(kMarker));
    const QFileInfo markerInfo(marker);
    // A link in the marker's place counts as no marker, and the open below refuses it too, so
    // every report is then listed.
    const bool eerder = markerInfo.exists() && !markerInfo.isSymLink();
    const QDateTime vorige = eerder ? markerInfo.lastModified() : QDateTime();

    QStringList uit;
    // QDir::Time sorts newest first; Reversed turns that round.
    const QFileInfoList rapporten =
        map.entryInfoList({QStringLiteral("crash-*.txt")}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo& r : rapporten)
        if (!r.isSymLink() && (!eerder || r.lastModified() > vorige)) uit << r.filePath();

    const QByteArray pad = QFile::encodeName(marker);
    // Done after the listing, which needs the marker's old time. Opening an existing file does not
    // change its time, hence futimens; if the open fails, the same reports are listed again next
    // time.
    const int fd = ::open(pad.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::futimens(fd, nullptr);
        ::close(fd);
    }
    return uit;
}

} // namespace CrashHandler

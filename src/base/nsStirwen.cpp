#include "base/nsStirwen.h"

#include "base/DeveloperLog.h"
#include "base/StwVersion.h"
#include "platform/StwThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace nsStirwen {

namespace {

// The path and the local test port are fixed by the broker service; the public
// host is configuration (the program settings).
const char kQuarnTestUrl[] = "http://localhost:49874/Quarnserver.ashx";

struct Texts
{
    std::mutex mutex;
    QString versionCaption;
    QString lastBackupPath;
    QString quarnServerUrl;
    QString quarnPublicUrl;
    QString programFolder; // empty: not yet decided
    QString userSettingsFile = QStringLiteral("Stirwen.ini");
};

Texts& TheTexts()
{
    // Never destroyed: workers and the log may still read them during shutdown.
    static auto* texts = new Texts;
    return *texts;
}

QString WithSlash(QString folder)
{
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

QString ExecutableFolder()
{
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString DecideProgramFolder()
{
    const QString executableFolder = ExecutableFolder();
    if (QFileInfo(executableFolder).isWritable()) return WithSlash(executableFolder);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return WithSlash(data);
}

// ---- privacy table

struct PrivacyTable
{
    std::mutex mutex;
    std::unordered_map<std::uint32_t, bool> entries;
    // Threads without an entry already named in the developer log (test build).
    std::unordered_set<std::uint32_t> named;
};

// Counts the changes of the table, each made under its mutex. A thread keeps
// its own entry as last read together with the count: while the count stands,
// that is still its entry, and reading it takes no lock (threads reading many
// records side by side asked the table for every one of them). Setting an
// entry to the value it has changes nothing and counts nothing, so a scope
// that sets what is there already (a batch's documents, one after another)
// leaves every thread's kept entry valid.
std::atomic<std::uint64_t> gPrivacyChanges{0};

struct OwnPrivacyRead
{
    std::uint64_t changes = ~std::uint64_t(0);
    bool has = false;
    bool on = true;
};
thread_local OwnPrivacyRead tOwnPrivacy;

// The calling thread's kept entry while the count stands, else none.
const OwnPrivacyRead* KeptOwnEntry()
{
    const OwnPrivacyRead& kept = tOwnPrivacy;
    return kept.changes == gPrivacyChanges.load(std::memory_order_acquire) ? &kept : nullptr;
}

PrivacyTable& ThePrivacyTable()
{
    // Never destroyed: threads end, and drop their entries, after static teardown began.
    static auto* table = new PrivacyTable;
    static std::once_flag listening;
    // Workers may have their entry set by another thread before they start;
    // their end removes it, before the kernel gives the id to another thread.
    std::call_once(listening, [] { AddThreadEndListener([](std::uint32_t id) { RemovePrivacyEntry(id); }); });
    return *table;
}

// A thread that touched its own entry removes it when it ends, whatever kind
// of thread it is.
struct OwnEntryGuard
{
    std::uint32_t id = 0;
    ~OwnEntryGuard()
    {
        if (id) RemovePrivacyEntry(id);
    }
};

void GuardOwnEntry()
{
    thread_local OwnEntryGuard guard;
    guard.id = CurrentThreadId();
}

} // namespace

bool HasTestSwitch(const QStringList& arguments)
{
    for (qsizetype k = 1; k < arguments.size(); ++k) {
        const QString& a = arguments[k];
        if (a.compare(QLatin1String("/test"), Qt::CaseInsensitive) == 0 ||
            a.compare(QLatin1String("--test"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void ZetBuildKind(bool testSwitchGiven, const StwVersion& running)
{
    TestSwitchGiven = testSwitchGiven;
    BuiltAsTestBuild = running.IsBeta() && running.Release() == 0;
    if (testSwitchGiven) {
        IsReleaseCandidate = false;
        IsTestBuild = true;
        return;
    }
    IsReleaseCandidate = running.Release() != 0;
    IsTestBuild = BuiltAsTestBuild.load();
}

void ApplyTestSettings(bool simulatieProduction, bool myHeritageMonitor, bool simulateXP)
{
    // Every system this program runs on compares texts the way the newer
    // Windows versions did.
    const bool systemCompareIsNatural = true;
    if (!IsTestBuild) {
        TestMode = false;
        MyHeritageMonitorOn = false;
        NaturalTextCompare = systemCompareIsNatural;
        return;
    }
    TestMode = !simulatieProduction;
    MyHeritageMonitorOn = TestMode && myHeritageMonitor;
    NaturalTextCompare = systemCompareIsNatural && !simulateXP;
}

QString VersionCaption()
{
    std::lock_guard lock(TheTexts().mutex);
    return TheTexts().versionCaption;
}

void ZetVersionCaption(const QString& caption)
{
    std::lock_guard lock(TheTexts().mutex);
    TheTexts().versionCaption = caption;
}

QString LastBackupPath()
{
    std::lock_guard lock(TheTexts().mutex);
    return TheTexts().lastBackupPath;
}

void ZetLastBackupPath(const QString& path)
{
    std::lock_guard lock(TheTexts().mutex);
    TheTexts().lastBackupPath = path;
}

QString QuarnServerUrl()
{
    std::lock_guard lock(TheTexts().mutex);
    return TheTexts().quarnServerUrl;
}

void ZetQuarnServerUrl(const QString& url)
{
    std::lock_guard lock(TheTexts().mutex);
    TheTexts().quarnServerUrl = url;
}

QString QuarnPublicUrl()
{
    std::lock_guard lock(TheTexts().mutex);
    return TheTexts().quarnPublicUrl;
}

void ZetQuarnPublicUrl(const QString& url)
{
    std::lock_guard lock(TheTexts().mutex);
    TheTexts().quarnPublicUrl = url;
}

QString QuarnTestUrl()
{
    return QString::fromLatin1(kQuarnTestUrl);
}

QString ChooseQuarnEndpoint(bool builtAsTestBuild, bool callMyHeritageFromStirwen, const QString& publicUrl)
{
    return builtAsTestBuild && !callMyHeritageFromStirwen ? QuarnTestUrl() : publicUrl;
}

void ApplyQuarnEndpoint(bool callMyHeritageFromStirwen)
{
    ZetQuarnServerUrl(ChooseQuarnEndpoint(BuiltAsTestBuild, callMyHeritageFromStirwen, QuarnPublicUrl()));
}

QString ProgramFolder()
{
    Texts& texts = TheTexts();
    std::lock_guard lock(texts.mutex);
    if (texts.programFolder.isEmpty()) texts.programFolder = DecideProgramFolder();
    return texts.programFolder;
}

void ZetProgramFolder(const QString& folder)
{
    std::lock_guard lock(TheTexts().mutex);
    TheTexts().programFolder = folder.isEmpty() ? QString() : WithSlash(folder);
}

QString ProgramSettingsPath()
{
    const QString executable =
        QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QStringLiteral("Stirwen");
    return ProgramFolder() + QFileInfo(executable).completeBaseName() + QStringLiteral(".iniprogram");
}

QString UserSettingsFile()
{
    std::lock_guard lock(TheTexts().mutex);
    return TheTexts().userSettingsFile;
}

void ZetUserSettingsFile(const QString& fileName)
{
    std::lock_guard lock(TheTexts().mutex);
    TheTexts().userSettingsFile = fileName;
}

QString UserSettingsPath()
{
    return ProgramFolder() + UserSettingsFile();
}

bool PrivacyPerThread(std::uint32_t threadId)
{
    const bool own = threadId == CurrentThreadId();
    if (own)
        if (const OwnPrivacyRead* kept = KeptOwnEntry(); kept && kept->has) return kept->on;
    PrivacyTable& table = ThePrivacyTable();
    bool name = false;
    {
        std::lock_guard lock(table.mutex);
        const auto at = table.entries.find(threadId);
        if (at != table.entries.end()) {
            if (own) tOwnPrivacy = {gPrivacyChanges.load(std::memory_order_relaxed), true, at->second};
            return at->second;
        }
        name = IsTestBuild.load() && table.named.insert(threadId).second;
    }
    // Fail closed: a thread nobody entered reads filtered data, and the lookup
    // adds nothing. A test build names the thread once, so a forgotten entry is
    // found.
    if (name) {
        // Its end forgets the name, before the kernel hands the id on.
        if (threadId == CurrentThreadId()) GuardOwnEntry();
        DeveloperLogLine(QStringLiteral("nsStirwen::PrivacyPerThread"),
                         QStringLiteral("thread %1 heeft geen privacy-instelling: gefilterd")
                             .arg(threadId, 8, 16, QLatin1Char('0')));
    }
    return true;
}

void ZetPrivacyPerThread(std::uint32_t threadId, bool on)
{
    const bool own = threadId == CurrentThreadId();
    if (own) {
        GuardOwnEntry();
        if (const OwnPrivacyRead* kept = KeptOwnEntry(); kept && kept->has && kept->on == on) return;
    }
    PrivacyTable& table = ThePrivacyTable();
    std::lock_guard lock(table.mutex);
    const auto [at, added] = table.entries.try_emplace(threadId, on);
    if (added || at->second != on) {
        at->second = on;
        gPrivacyChanges.fetch_add(1, std::memory_order_release);
    }
    if (own) tOwnPrivacy = {gPrivacyChanges.load(std::memory_order_relaxed), true, on};
}

bool PrivacyForCurrentThread()
{
    return PrivacyPerThread(CurrentThreadId());
}

void ZetPrivacyForCurrentThread(bool on)
{
    ZetPrivacyPerThread(CurrentThreadId(), on);
}

void RemovePrivacyEntry(std::uint32_t threadId)
{
    PrivacyTable& table = ThePrivacyTable();
    std::lock_guard lock(table.mutex);
    if (table.entries.erase(threadId) != 0) gPrivacyChanges.fetch_add(1, std::memory_order_release);
    table.named.erase(threadId);
}

bool HasPrivacyEntry(std::uint32_t threadId)
{
    const bool own = threadId == CurrentThreadId();
    if (own)
        if (const OwnPrivacyRead* kept = KeptOwnEntry()) return kept->has;
    PrivacyTable& table = ThePrivacyTable();
    std::lock_guard lock(table.mutex);
    const auto at = table.entries.find(threadId);
    const bool has = at != table.entries.end();
    if (own) tOwnPrivacy = {gPrivacyChanges.load(std::memory_order_relaxed), has, has ? at->second : true};
    return has;
}

PrivacyScope::PrivacyScope(bool on)
    : m_thread(CurrentThreadId()), m_hadEntry(HasPrivacyEntry(m_thread)), m_previous(false)
{
    if (m_hadEntry) m_previous = PrivacyPerThread(m_thread);
    ZetPrivacyPerThread(m_thread, on);
}

PrivacyScope::~PrivacyScope()
{
    if (m_hadEntry)
        ZetPrivacyPerThread(m_thread, m_previous);
    else
        RemovePrivacyEntry(m_thread);
}

} // namespace nsStirwen

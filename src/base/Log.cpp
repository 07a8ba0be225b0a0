#include "base/Log.h"

#include "base/DateSeparator.h"
#include "base/TextFile.h"
#include "base/nsStirwen.h"

#include "platform/FileAttributes.h"
#include "platform/FileLock.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/LogHook.h"
#include "platform/StwError.h"
#include "platform/StwThread.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <mutex>

namespace {

// Past this size the log is moved aside to its ".bak" and begun again, so a tree
// that logs a lot keeps at most twice this on disk.
constexpr qint64 kLogSizeCap = 8 * 1024 * 1024;

struct LogState
{
    std::mutex mutex;
    StwFileStream file;
    qint64 size = 0; // of the open file
    QString treeLogPath;
    // The program's own log, written while no tree log is open; empty: none.
    QString programLogPath;
    // The open file is the tree log (else the program log, or none).
    bool treeLogOpen = false;
    LogClock clock;
    LogThreadIdSource threadId;
    LogWindowSink windowSink;
};

LogState& State()
{
    static LogState state;
    return state;
}

// The window is a test aid; while a recovery or repair worker owns the store,
// its lines go to the file alone.
bool WindowWanted()
{
    return nsStirwen::TestMode.load() && nsStirwen::StoreThreadId.load() == 0;
}

QString TwoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

QByteArray Utf16LeBytes(QStringView text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    char* out = bytes.data();
    for (const QChar c : text) {
        *out++ = static_cast<char>(c.unicode() & 0xFF);
        *out++ = static_cast<char>(c.unicode() >> 8);
    }
    return bytes;
}

bool IsUtf16LeFile(const QString& path)
{
    try {
        return DetectTextEncoding(path) == EncodingUtf16LE;
    } catch (const StwError&) {
        return false; // unreadable: started again like a file in another encoding
    }
}

bool IsSymbolicLink(const QString& path)
{
    return QFileInfo(path).isSymLink();
}

// Keeps the log's previous contents beside it, replacing an older copy.
void MoveAside(const QString& path)
{
    // A log another program writes is left to it; the open after this fails.
    if (IsFileInUse(path)) return;
    const QString aside = StwLog::LogBackupPath(path);
    if (IsSymbolicLink(aside)) RemoveFile(aside);
    if (!ReplaceByRename(path, aside)) RemoveFile(path);
}

// With the state's lock held: opens the file at path (nothing may be open).
// Answers a message for the user when the log cannot be used for a reason
// other than the disk.
QString OpenFileLocked(LogState& state, const QString& path)
{
    if (state.file.IsOpen()) return QString();
    state.size = 0;
    if (path.isEmpty()) return QString();
    // A tree folder copied from elsewhere can hold links: never write, or change
    // the attributes of, a file that the log's name leads to.
    if (IsSymbolicLink(path))
        return QStringLiteral("Het logbestand is een symbolische koppeling en wordt niet gebruikt: ") + path;
    const bool exists = QFileInfo::exists(path);
    if (exists) WriteFileAttributes(path, FILE_ATTRIBUTE_NORMAL);
    if (exists && (!IsUtf16LeFile(path) || QFileInfo(path).size() >= kLogSizeCap)) MoveAside(path);
    if (!QFileInfo::exists(path)) {
        StwFileStream create;
        if (create.TryOpen(path, StwOpenMode::CreateNew)) {
            try {
                create.Write("\xFF\xFE", 2);
            } catch (const StwError&) {
                // Left without its mark, the file is started again at the next open.
            }
        }
    }
    // The link test again, right before the open: the file was made a moment ago.
    if (!IsSymbolicLink(path) && state.file.TryOpen(path, StwOpenMode::Write)) {
        try {
            state.size = state.file.Seek(0, StwSeekOrigin::End);
        } catch (const StwError&) {
            state.file.Close();
        }
    }
    return QString();
}

// The tree log at path; false when it could not be opened.
QString OpenTreeLogLocked(LogState& state, const QString& path)
{
    state.treeLogPath = path;
    const QString refusal = OpenFileLocked(state, path);
    state.treeLogOpen = state.file.IsOpen();
    return refusal;
}

// Without a tree log the program log takes the lines, when there is one.
QString FallBackLocked(LogState& state)
{
    state.treeLogOpen = false;
    if (state.file.IsOpen() || state.programLogPath.isEmpty()) return QString();
    return OpenFileLocked(state, state.programLogPath);
}

QString OpenPathLocked(const LogState& state)
{
    return state.treeLogOpen ? state.treeLogPath : state.programLogPath;
}

void ReportRefusal(const QString& message)
{
    if (!message.isEmpty()) StwLog::Log(message);
}

} // namespace

LogStamp StwLog::SystemStamp()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    const QString sep = CurrentDateSeparator();
    LogStamp stamp;
    stamp.date = TwoDigits(date.day()) + sep + TwoDigits(date.month()) + sep + QString::number(date.year());
    const int hundredths = time.msec() / 10;
    // The packed time 0 means "no time" and has the empty text.
    if (time.hour() || time.minute() || time.second() || hundredths)
        stamp.time = TwoDigits(time.hour()) + u':' + TwoDigits(time.minute()) + u':' +
                     TwoDigits(time.second()) + u':' + TwoDigits(hundredths);
    return stamp;
}

namespace {

// What a line holds before its text: the date, the time, the version caption
// and the writing thread.
QString LogPrefix(LogState& state)
{
    const LogStamp stamp = state.clock ? state.clock() : StwLog::SystemStamp();
    const std::uint32_t threadId = state.threadId ? state.threadId() : CurrentThreadId();
    return stamp.date + u' ' + stamp.time + u' ' + nsStirwen::VersionCaption() + QStringLiteral("[0x") +
           QString::number(threadId, 16).toUpper().rightJustified(8, u'0') + QStringLiteral("]  -> ");
}

// The line as the file holds it (without its line end); empty for an empty text.
QString LogLine(LogState& state, const QString& text)
{
    if (text.isEmpty()) return {};
    return LogPrefix(state) + text;
}

// Writes lines (each with its line end) to the open file and starts a new file
// once the cap is reached. Under the log's lock.
void WriteLocked(LogState& state, const QByteArray& bytes)
{
    if (!state.file.IsOpen()) return;
    try {
        state.file.Write(bytes);
        state.size += bytes.size();
    } catch (const StwError&) {
        // Not reported: the log is no reason for the program to fail.
    }
    if (state.size >= kLogSizeCap) {
        const QString path = OpenPathLocked(state);
        state.file.Close();
        MoveAside(path);
        OpenFileLocked(state, path);
        if (state.treeLogOpen && !state.file.IsOpen()) FallBackLocked(state);
    }
}

// Outside the lock: an observer or the window may log in turn.
void HandOn(LogState& state, const QString& line, const QString& text)
{
    NotifyLogObservers(line);
    if (!text.isEmpty() && WindowWanted()) {
        LogWindowSink sink;
        {
            std::lock_guard lock(state.mutex);
            sink = state.windowSink;
        }
        if (sink) sink(text);
    }
}

} // namespace

void StwLog::Log(const QString& text)
{
    LogState& state = State();
    QString line;
    {
        std::lock_guard lock(state.mutex);
        line = LogLine(state, text);
        if (state.file.IsOpen()) WriteLocked(state, Utf16LeBytes(QString(line + QStringLiteral("\r\n"))));
    }
    HandOn(state, line, text);
}

void StwLog::LogAlle(const std::vector<QString>& teksten)
{
    // A few thousand lines per write: a run that logs a million findings does
    // not pay a file write per line, and no other thread's line waits long.
    constexpr std::size_t kPerBlok = 4096;
    LogState& state = State();
    std::vector<QString> regels;
    for (std::size_t begin = 0; begin < teksten.size(); begin += kPerBlok) {
        const std::size_t eind = std::min(teksten.size(), begin + kPerBlok);
        regels.clear();
        {
            std::lock_guard lock(state.mutex);
            // The lines of one block are written at one moment: one stamp.
            const QString voor = LogPrefix(state);
            qsizetype lengte = 0;
            for (std::size_t i = begin; i < eind; ++i)
                lengte += (teksten[i].isEmpty() ? 0 : voor.size() + teksten[i].size()) + 2;
            QString blok;
            blok.reserve(lengte);
            for (std::size_t i = begin; i < eind; ++i) {
                regels.push_back(teksten[i].isEmpty() ? QString() : voor + teksten[i]);
                blok += regels.back();
                blok += QStringLiteral("\r\n");
            }
            if (state.file.IsOpen()) WriteLocked(state, Utf16LeBytes(blok));
        }
        for (std::size_t i = begin; i < eind; ++i)
            HandOn(state, regels[i - begin], teksten[i]);
    }
}

bool StwLog::OpenStamboomLog(const QString& path)
{
    LogState& state = State();
    QString refusal;
    bool opened = false;
    {
        std::lock_guard lock(state.mutex);
        if (state.treeLogOpen) return false;
        // The program log gives way to the tree log.
        state.file.Close();
        refusal = OpenTreeLogLocked(state, path);
        opened = state.treeLogOpen;
        if (!opened) FallBackLocked(state);
    }
    ReportRefusal(refusal);
    return opened;
}

void StwLog::SluitStamboomLog()
{
    LogState& state = State();
    QString refusal;
    {
        std::lock_guard lock(state.mutex);
        // With the program log open there is no tree log to close.
        if (!state.treeLogOpen && !state.programLogPath.isEmpty()) return;
        state.file.Close();
        refusal = FallBackLocked(state);
    }
    ReportRefusal(refusal);
}

void StwLog::OpenProgrammaLog(const QString& path)
{
    LogState& state = State();
    QString refusal;
    {
        std::lock_guard lock(state.mutex);
        if (!state.treeLogOpen) state.file.Close();
        state.programLogPath = path;
        if (!state.treeLogOpen) refusal = FallBackLocked(state);
    }
    ReportRefusal(refusal);
}

void StwLog::SluitProgrammaLog()
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.treeLogOpen) state.file.Close();
    state.programLogPath.clear();
}

QString StwLog::ProgrammaLogPath()
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    return state.programLogPath;
}

bool StwLog::IsStamboomLogOpen()
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    return state.treeLogOpen;
}

void StwLog::WisStamboomLog()
{
    LogState& state = State();
    QString refusal;
    {
        std::lock_guard lock(state.mutex);
        if (state.treeLogPath.isEmpty()) return;
        state.file.Close();
        if (!IsSymbolicLink(state.treeLogPath)) RemoveFile(state.treeLogPath);
        refusal = OpenTreeLogLocked(state, state.treeLogPath);
        if (!state.treeLogOpen) FallBackLocked(state);
    }
    ReportRefusal(refusal);
}

void StwLog::HeropenLogs()
{
    LogState& state = State();
    QString refusal;
    {
        std::lock_guard lock(state.mutex);
        if (!state.file.IsOpen()) return;
        const QString path = OpenPathLocked(state);
        state.file.Close();
        refusal = OpenFileLocked(state, path);
        if (state.treeLogOpen && !state.file.IsOpen()) FallBackLocked(state);
    }
    ReportRefusal(refusal);
}

bool StwLog::IsOpen()
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    return state.file.IsOpen();
}

QString StwLog::LogBackupPath(const QString& path)
{
    return path + QStringLiteral(".bak");
}

qint64 StwLog::SizeCap()
{
    return kLogSizeCap;
}

QString StwLog::StamboomLogPath()
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    return state.treeLogPath;
}

LogClock StwLog::ZetClock(LogClock clock)
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    std::swap(state.clock, clock);
    return clock;
}

LogThreadIdSource StwLog::ZetThreadIdSource(LogThreadIdSource source)
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    std::swap(state.threadId, source);
    return source;
}

LogWindowSink StwLog::ZetWindowSink(LogWindowSink sink)
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    std::swap(state.windowSink, sink);
    return sink;
}

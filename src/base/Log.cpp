#include "base/Log.h"

#include "base/TextFile.h"
#include "base/nsStirwen.h"

#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/LogHook.h"
#include "platform/StwError.h"
#include "platform/StwThread.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <mutex>

namespace {

struct LogState
{
    std::mutex mutex;
    StwFileStream file;
    QString treeLogPath;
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

// The user's date separator, read once: the locale does not change under a
// running program.
const QString& LocaleDateSeparator()
{
    static const QString separator = [] {
        const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
        QString sep;
        bool inPattern = false;
        for (const QChar c : format) {
            if (c.isLetter() || c == u'\'') {
                if (inPattern && !sep.isEmpty()) break;
                inPattern = true;
            } else if (inPattern) {
                sep += c;
            }
        }
        return sep.isEmpty() ? QStringLiteral("-") : sep.left(5);
    }();
    return separator;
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

// With the state's lock held.
void OpenLocked(LogState& state, const QString& path)
{
    if (state.file.IsOpen()) return;
    state.treeLogPath = path;
    if (path.isEmpty()) return;
    const bool exists = QFileInfo::exists(path);
    if (exists) WriteFileAttributes(path, FILE_ATTRIBUTE_NORMAL);
    if (exists && !IsUtf16LeFile(path)) RemoveFile(path);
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
    if (state.file.TryOpen(path, StwOpenMode::Write)) {
        try {
            state.file.Seek(0, StwSeekOrigin::End);
        } catch (const StwError&) {
            state.file.Close();
        }
    }
}

} // namespace

LogStamp StwLog::SystemStamp()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    const QString& sep = LocaleDateSeparator();
    LogStamp stamp;
    stamp.date = TwoDigits(date.day()) + sep + TwoDigits(date.month()) + sep + QString::number(date.year());
    const int hundredths = time.msec() / 10;
    // The packed time 0 means "no time" and has the empty text.
    if (time.hour() || time.minute() || time.second() || hundredths)
        stamp.time = TwoDigits(time.hour()) + u':' + TwoDigits(time.minute()) + u':' +
                     TwoDigits(time.second()) + u':' + TwoDigits(hundredths);
    return stamp;
}

void StwLog::Log(const QString& text)
{
    LogState& state = State();
    QString line;
    {
        std::lock_guard lock(state.mutex);
        if (!text.isEmpty()) {
            const LogStamp stamp = state.clock ? state.clock() : SystemStamp();
            const std::uint32_t threadId = state.threadId ? state.threadId() : CurrentThreadId();
            line = stamp.date + u' ' + stamp.time + u' ' + nsStirwen::VersionCaption() +
                   QStringLiteral("[0x") + QString::number(threadId, 16).toUpper().rightJustified(8, u'0') +
                   QStringLiteral("]  -> ") + text;
        }
        if (state.file.IsOpen()) {
            try {
                state.file.Write(Utf16LeBytes(QString(line + QStringLiteral("\r\n"))));
            } catch (const StwError&) {
                // Not reported: the log is no reason for the program to fail.
            }
        }
    }
    // Outside the lock: an observer or the window may log in turn.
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

void StwLog::OpenStamboomLog(const QString& path)
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    OpenLocked(state, path);
}

void StwLog::SluitStamboomLog()
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.file.Close();
}

void StwLog::WisStamboomLog()
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.file.Close();
    if (state.treeLogPath.isEmpty()) return;
    RemoveFile(state.treeLogPath);
    OpenLocked(state, state.treeLogPath);
}

void StwLog::HeropenLogs()
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.file.IsOpen()) return;
    state.file.Close();
    OpenLocked(state, state.treeLogPath);
}

bool StwLog::IsOpen()
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    return state.file.IsOpen();
}

QString StwLog::StamboomLogPath()
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    return state.treeLogPath;
}

LogClock StwLog::SetClock(LogClock clock)
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    std::swap(state.clock, clock);
    return clock;
}

LogThreadIdSource StwLog::SetThreadIdSource(LogThreadIdSource source)
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    std::swap(state.threadId, source);
    return source;
}

LogWindowSink StwLog::SetWindowSink(LogWindowSink sink)
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    std::swap(state.windowSink, sink);
    return sink;
}

/*
 * Changes file attributes without losing the archive bit, opens member streams and decides where
 * error messages go. OpenMemberStream adjusts the attributes before it opens, and turns an
 * exception on the way into a log entry, a ShowError call and a null result. ShowError chooses its
 * target per call: the log while a StilleFouten lives on the calling thread, otherwise the
 * installed sink. That sink is shared by all threads under one mutex, while the silence counter
 * belongs to each thread.
 */
#include "store/StoreFileSupport.h"
#include "store/StilleFouten.h"

#include "base/DeveloperLog.h"
#include "base/Log.h"
#include "base/PathTools.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/StwError.h"

#include <QFileInfo>

#include <mutex>

namespace StoreSupport {

namespace {

std::mutex& SinkMutex()
{
    static std::mutex m;
    return m;
}

MessageSink& Sink()
{
    // Never deleted, so the sink can still be used while other statics are destroyed at exit.
    static auto* sink = new MessageSink;
    return *sink;
}

} // namespace

std::uint32_t ArchiveBitOf(const QString& path)
{
    const std::uint32_t attributes = ReadFileAttributes(path);
    // The invalid value has every bit set; without this test a missing file would seem to carry
    // the archive bit.
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
    return attributes & FILE_ATTRIBUTE_ARCHIVE;
}

bool ZetAttributesKeepingArchive(const QString& path, std::uint32_t attributes)
{
    const std::uint32_t now = ReadFileAttributes(path);
    if (now == INVALID_FILE_ATTRIBUTES) return true; // nothing there, as SetFileAttributesLogged
    const std::uint32_t keep = now & FILE_ATTRIBUTE_ARCHIVE;
    // NORMAL is valid only on its own, so it gives way to a kept archive bit: 0x80 on an archived
    // file becomes 0x20.
    if (attributes == FILE_ATTRIBUTE_NORMAL && keep) attributes = 0;
    attributes |= keep;
    // A file without attributes reads as NORMAL, so a request for 0 is compared as that.
    if (now == (attributes ? attributes : FILE_ATTRIBUTE_NORMAL)) return true;
    return SetFileAttributesLogged(path, attributes);
}

std::unique_ptr<StwFileStream> OpenMemberStream(const QString& path, const QString& alias, StwOpenMode mode,
                                                bool changed, bool afterWrite,
                                                const std::function<bool(StwOpenMode mode)>& failOpen,
                                                const QString& logLabel)
{
    try {
        if (mode == StwOpenMode::Write)
            ZetAttributesKeepingArchive(path, FILE_ATTRIBUTE_NORMAL);
        else if (afterWrite)
            ZetAttributesKeepingArchive(path,
                                        FILE_ATTRIBUTE_READONLY | (changed ? FILE_ATTRIBUTE_ARCHIVE : 0));
        if (failOpen && failOpen(mode)) throw StwError(QStringLiteral("Kan bestand niet openen ") + path);
        auto stream = std::make_unique<StwFileStream>();
        stream->Open(path, mode);
        return stream;
    } catch (const std::exception& e) {
        DeveloperLogException(logLabel, e);
        ShowError(ExplainOpenError(path, alias, FolderAboveWorkingFolder(path)));
        return nullptr;
    }
}

bool ConfirmMemberFile(const QString& path, const QString& alias, bool marks)
{
    if (!QFileInfo::exists(path)) {
        ReportMissingFile(path);
        return false;
    }
    MarkInitialized(path, alias, marks);
    return true;
}

void MarkInitialized(const QString& path, const QString& alias, bool marks)
{
    if (marks) ZetAttributesKeepingArchive(path, FILE_ATTRIBUTE_READONLY);
    TestLog(path + QStringLiteral(" alias '") + alias + QStringLiteral("': initialized"));
}

void ReportMissingFile(const QString& path)
{
    DeveloperLogError(QStringLiteral("Bestand ") + path + QStringLiteral(" is niet aanwezig"));
    ShowError(Vertaal(QStringLiteral("Bestand")) + u' ' + path + u' ' + Vertaal(QStringLiteral("is niet aanwezig")));
}

QString FolderAboveWorkingFolder(const QString& memberFile)
{
    return ParentFolder(ParentFolder(memberFile));
}

MessageSink ZetErrorSink(MessageSink sink)
{
    std::lock_guard lock(SinkMutex());
    // After the swap the parameter holds the previous sink, which goes back to the caller.
    std::swap(Sink(), sink);
    return sink;
}

namespace {
// Scopes of StilleFouten on this thread.
thread_local int t_stil = 0;
} // namespace

void ShowError(const QString& message)
{
    if (t_stil > 0) {
        StwLog::Log(message);
        return;
    }
    // Copied under the lock but called outside it, so a sink that itself calls ShowError or
    // ZetErrorSink does not deadlock.
    MessageSink sink;
    {
        std::lock_guard lock(SinkMutex());
        sink = Sink();
    }
    if (sink)
        sink(message);
    else
        StwLog::Log(message);
}

void TestLog(const QString& text)
{
    if (nsStirwen::TestMode.load()) StwLog::Log(text);
}

void Log(const QString& text)
{
    StwLog::Log(text);
}

} // namespace StoreSupport

StilleFouten::StilleFouten()
{
    // A count, not a flag, so an inner scope that ends leaves the outer one silent.
    ++StoreSupport::t_stil;
}

StilleFouten::~StilleFouten()
{
    // Must run on the constructing thread, whose counter was raised.
    --StoreSupport::t_stil;
}

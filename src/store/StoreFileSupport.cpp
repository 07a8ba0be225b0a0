#include "store/StoreFileSupport.h"

#include "base/Log.h"
#include "base/PathTools.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"

#include <mutex>

namespace store_support {

namespace {

std::mutex& SinkMutex()
{
    static std::mutex m;
    return m;
}

MessageSink& Sink()
{
    static auto* sink = new MessageSink;
    return *sink;
}

} // namespace

std::uint32_t ArchiveBitOf(const QString& path)
{
    const std::uint32_t attributes = ReadFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
    return attributes & FILE_ATTRIBUTE_ARCHIVE;
}

QString FolderAboveWorkingFolder(const QString& memberFile)
{
    return ParentFolder(ParentFolder(memberFile));
}

MessageSink SetErrorSink(MessageSink sink)
{
    std::lock_guard lock(SinkMutex());
    std::swap(Sink(), sink);
    return sink;
}

void ShowError(const QString& message)
{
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

} // namespace store_support

#include "platform/SyncGathering.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace {

std::mutex g_mutex;
// Gatherings open at once share what they gather: each SyncAll syncs it all.
int g_open = 0;
// The folders of the open gatherings (one entry per gathering), and those of
// them removed whole after a crash.
std::multiset<QByteArray> g_scopes;
std::multiset<QByteArray> g_removedAfterCrash;
std::vector<int> g_files;
std::set<QByteArray> g_folders;
std::set<std::pair<dev_t, ino_t>> g_inodes;
SyncGathering::Counts g_counts;

bool SyncFd(int fd)
{
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    // A handle that cannot be synced (EINVAL: no data to sync) has nothing pending.
    return rc == 0 || errno == EINVAL || errno == EROFS;
}

// Syncs and releases what is gathered; the caller holds g_mutex.
bool SyncGathered()
{
    bool ok = true;
    for (const int fd : g_files) {
        // A file without a name (replaced or removed since) shows nothing after
        // a crash. Our own handle cannot give it a name again: it was opened
        // read-only through its path, never as a file made without a name.
        struct stat st;
        if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            ++g_counts.filesWithoutName;
        } else {
            ++g_counts.filesSynced;
            ok = SyncFd(fd) && ok;
        }
        ::close(fd);
    }
    g_files.clear();
    g_inodes.clear();
    // The folders after their files: an entry made durable names whole data.
    for (const QByteArray& folder : g_folders) {
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A folder that is gone has no entries left to keep.
        if (fd < 0) continue;
        ++g_counts.foldersSynced;
        ok = SyncFd(fd) && ok;
        ::close(fd);
    }
    g_folders.clear();
    return ok;
}

// True when `folder` is one of the scopes or lies below one; the caller holds
// g_mutex.
bool InScope(const QByteArray& folder, const std::multiset<QByteArray>& scopes = g_scopes)
{
    for (const QByteArray& scope : scopes) {
        if (folder == scope) return true;
        if (folder.size() > scope.size() && folder.startsWith(scope) &&
            (scope.endsWith('/') || folder.at(scope.size()) == '/'))
            return true;
    }
    return false;
}

QByteArray ScopeOf(const QString& folder)
{
    QByteArray scope = QFile::encodeName(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    return scope;
}

} // namespace

StwSyncGathering::StwSyncGathering(const QString& folder, Folder kind)
    : m_folder(ScopeOf(folder)), m_kind(kind)
{
    std::lock_guard lock(g_mutex);
    ++g_open;
    g_scopes.insert(m_folder);
    if (m_kind == Folder::RemovedAfterCrash) g_removedAfterCrash.insert(m_folder);
}

StwSyncGathering::~StwSyncGathering()
{
    End();
}

void StwSyncGathering::End()
{
    if (!m_open) return;
    std::lock_guard lock(g_mutex);
    (void)SyncGathered();
    --g_open;
    if (const auto it = g_scopes.find(m_folder); it != g_scopes.end()) g_scopes.erase(it);
    if (m_kind == Folder::RemovedAfterCrash)
        if (const auto it = g_removedAfterCrash.find(m_folder); it != g_removedAfterCrash.end())
            g_removedAfterCrash.erase(it);
    m_open = false;
}

bool StwSyncGathering::SyncAll()
{
    if (!m_open) return true;
    std::lock_guard lock(g_mutex);
    return SyncGathered();
}

namespace SyncGathering {

bool TakeFile(int fd, const QByteArray& given)
{
    std::lock_guard lock(g_mutex);
    if (g_open == 0 || given.isEmpty()) return false;
    // A relative path, or one with "." or "..", names the same folder.
    const QByteArray folder = ScopeOf(QFile::decodeName(given));
    if (!InScope(folder)) return false;
    // A handle of its own (not a duplicate, which would share the writer's
    // lock and keep the file in use until the sync).
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const int held = ::open(self.constData(), O_RDONLY | O_CLOEXEC);
    if (held < 0) return false;
    ++g_counts.taken;
    // A file synced again and again (a journal) is held once.
    struct stat st;
    if (::fstat(held, &st) == 0 && !g_inodes.insert({st.st_dev, st.st_ino}).second)
        ::close(held);
    else
        g_files.push_back(held);
    g_folders.insert(folder);
    return true;
}

bool TakeFolder(const QByteArray& given)
{
    std::lock_guard lock(g_mutex);
    if (g_open == 0 || given.isEmpty()) return false;
    const QByteArray folder = ScopeOf(QFile::decodeName(given));
    if (!InScope(folder)) return false;
    g_folders.insert(folder);
    return true;
}

bool RemovedAfterCrash(const QByteArray& folder)
{
    std::lock_guard lock(g_mutex);
    return !folder.isEmpty() && InScope(ScopeOf(QFile::decodeName(folder)), g_removedAfterCrash);
}

Counts CountsForTests()
{
    std::lock_guard lock(g_mutex);
    return g_counts;
}

} // namespace SyncGathering

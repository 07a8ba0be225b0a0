/*
 * Answers questions about the running system and its paths, scales sizes, and hands out unique
 * numbers and temporary folders. Most functions depend on their arguments or the system alone; the
 * state kept between calls is the XP switch, the number counter and the private folder. The first
 * two are atomics and the folder has a mutex, so threads may share them. A new temporary folder is
 * built from the other two: it lies inside the private folder and carries a number from the
 * counter in its name.
 */
#include "base/SystemTools.h"

#include "base/PathTools.h"
#include "base/nsStirwen.h"
#include "base/nsStringTool.h"
#include "platform/FileAttributes.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QOperatingSystemVersion>
#include <QSysInfo>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

std::atomic<bool> g_simulateXP{false};
std::atomic<std::uint32_t> g_uniqueId{0};

// Needs a drive letter, a colon and a separator: "C:\x" passes, while "C:x" and a network path do
// not.
bool IsWindowsStylePath(const QString& path)
{
    return path.size() >= 3 && path[1] == u':' && IsPathSeparator(path[2]) &&
           ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

// The mutex guards the creation and reading of dir.
struct PrivateFolder
{
    std::mutex mutex;
    std::unique_ptr<QTemporaryDir> dir;
};

PrivateFolder& ThePrivateFolder()
{
    // Built on the first call and destroyed at normal program exit, when QTemporaryDir deletes the
    // folder with its contents.
    static PrivateFolder folder;
    return folder;
}

} // namespace

bool IsWindows7OrLater()
{
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    if (os.type() != QOperatingSystemVersion::Windows) return true;
    // The minor number counts only for major 6: 6.0 fails, 6.1 and 10.0 pass.
    return os.majorVersion() > 6 || (os.majorVersion() == 6 && os.minorVersion() >= 1);
}

void ZetSimulateXP(bool on)
{
    g_simulateXP = on;
}

bool SimulateXP()
{
    return g_simulateXP;
}

QString WindowsVersionNameOf(int major, int minor)
{
    // Tested before the table because the minor number does not matter here; Windows 11 also
    // reports major 10 and gets this name.
    if (major == 10) return QStringLiteral("Windows 10");
    struct Named
    {
        int major;
        int minor;
        const char* name;
    };
    static constexpr Named kNames[] = {
        {5, 0, "Windows 2000"}, {5, 1, "Windows XP"}, {5, 2, "Windows XP 64-Bit"}, {6, 0, "Windows Vista"},
        {6, 1, "Windows 7"},    {6, 2, "Windows 8"},  {6, 3, "Windows 8.1"},
    };
    for (const Named& n : kNames)
        if (n.major == major && n.minor == minor) return QLatin1String(n.name);
    return QStringLiteral("Onbekend");
}

QString WindowsVersionName()
{
    // The switch wins on every system, not just on Windows.
    if (SimulateXP()) return QStringLiteral("Windows XP");
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    if (os.type() == QOperatingSystemVersion::Windows)
        return WindowsVersionNameOf(os.majorVersion(), os.minorVersion());
    return QSysInfo::prettyProductName();
}

bool IsOutsideProgramFiles(const QString& executablePath, QString& folderAbove)
{
    const qsizetype slash = [&] {
        for (qsizetype i = executablePath.size() - 1; i >= 0; --i)
            if (IsPathSeparator(executablePath[i])) return i;
        return qsizetype(-1);
    }();
    folderAbove = ParentFolder(slash < 0 ? QString() : executablePath.left(slash));
    if (!IsWindowsStylePath(executablePath)) return true;
    // Skips the three characters of "C:\" and compares the next 13, the length of "Program Files".
    // Whatever follows is cut off, so "Program Files (x86)" matches too.
    const QString start = executablePath.mid(3).left(13);
    return nsStringTool::CompareText(start, QStringLiteral("Program Files"),
                                     nsStringTool::CompareIgnoreCase) != 0;
}

void FitInside(std::int32_t width, std::int32_t height, std::int32_t maxWidth, std::int32_t maxHeight,
               std::int32_t& outWidth, std::int32_t& outHeight)
{
    // Comes first, so that even a size without area gives 0 x 0 here, and the divisions below
    // never have a zero box side.
    if (maxWidth <= 0 || maxHeight <= 0) {
        outWidth = 0;
        outHeight = 0;
        return;
    }
    // A width or height of zero or less is passed back unchanged; past this point all four numbers
    // are positive.
    if ((height <= maxHeight && width <= maxWidth) || width <= 0 || height <= 0) {
        outWidth = width;
        outHeight = height;
        return;
    }
    const float w = float(width);
    const float h = float(height);
    const float boxW = float(maxWidth);
    const float boxH = float(maxHeight);
    const float rW = w / boxW;
    const float rH = h / boxH;
    // The width is the tighter limit here. For 400 x 200 in 100 x 100 the ratios are 4 and 2: w1
    // is 400 / 2 = 200, the width at full box height, r is 100 / 200 = 0.5, and the result is 100
    // x 50. Fractions are dropped.
    if (rW >= rH) {
        const auto w1 = std::int32_t(w / rH);
        if (w1 < maxWidth) {
            outWidth = w1;
            outHeight = height;
            return;
        }
        const float r = boxW / float(w1);
        outWidth = maxWidth;
        outHeight = r > 1 ? std::int32_t(boxH / r) : std::int32_t(boxH * r);
    } else {
        // The same with the sides swapped: 200 x 400 in 100 x 100 gives h1 = 200, r = 0.5 and 50 x
        // 100.
        const auto h1 = std::int32_t(h / rW);
        if (h1 < maxHeight) {
            outWidth = width;
            outHeight = h1;
            return;
        }
        const float r = boxH / float(h1);
        outWidth = r > 1 ? std::int32_t(boxW / r) : std::int32_t(boxW * r);
        outHeight = maxHeight;
    }
}

bool PointInRect(const QPoint& point, const QRect& rect)
{
    // QRect's right and bottom are the last points inside, so a rectangle at 0 with width 10 holds
    // x from 0 to 9.
    return point.x() >= rect.left() && point.x() <= rect.right() && point.y() >= rect.top() &&
           point.y() <= rect.bottom();
}

std::int32_t NewUniqueId()
{
    std::uint32_t current = g_uniqueId.load();
    // Zero means not seeded yet. With a seed of 1000 the first caller gets 1001.
    if (current == 0) {
        const auto seconds = static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
        // Only the first caller seeds; the others see its value.
        g_uniqueId.compare_exchange_strong(current, seconds);
    }
    // Unsigned arithmetic: after 2038 the numbers wrap instead of overflowing.
    return static_cast<std::int32_t>(g_uniqueId.fetch_add(1) + 1);
}

QString PrivateTempFolder()
{
    PrivateFolder& folder = ThePrivateFolder();
    // Held while the folder is made, so that simultaneous first callers get the same one.
    std::lock_guard lock(folder.mutex);
    if (!folder.dir) {
        // QTemporaryDir makes the folder with a random name, readable by the user alone.
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/stirwen-XXXXXX"));
        // Nothing is stored on failure, so the next call tries again.
        if (!dir->isValid()) return QString();
        folder.dir = std::move(dir);
    }
    return folder.dir->path();
}

QString NewPrivateTempFolder(const QString& prefix)
{
    const QString base = PrivateTempFolder();
    if (base.isEmpty()) return QString();
    QTemporaryDir dir(base + u'/' + prefix + QString::number(NewUniqueId()) + QStringLiteral("-XXXXXX"));
    if (!dir.isValid()) return QString();
    // Without this the local object would delete the folder on return. If the caller leaves it
    // behind, it goes with the private folder around it.
    dir.setAutoRemove(false);
    return dir.path();
}

int CountSettingsProfiles()
{
    const QDir folder(nsStirwen::ProgramFolder());
    const QFileInfoList entries = folder.entryInfoList({QStringLiteral("*.ini")}, QDir::Files);
    int count = 0;
    for (const QFileInfo& entry : entries) {
        // Lower-casing the last four characters lets "A.INI" count as well.
        if (entry.fileName().size() < 4 || entry.fileName().right(4).toLower() != u".ini") continue;
        const std::uint32_t attributes = ReadFileAttributes(entry.filePath());
        // A file whose attributes cannot be read is left out too.
        if (attributes == INVALID_FILE_ATTRIBUTES ||
            (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
            continue;
        ++count;
    }
    return count;
}

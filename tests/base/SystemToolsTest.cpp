/*
 * Checks a set of free helper functions: naming Windows versions, judging an install path, scaling
 * a size to fit a box, testing a point against a rectangle, drawing ids, making temporary folders
 * and counting settings files. Most need only arguments and a table of cases. The simulated XP
 * switch and the program folder are settings that outlast a call, so the tests that change them
 * set them back at the end.
 */
#include "base/SystemTools.h"

#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(VersionNameTest, WindowsVersionsByNumber)
{
    struct VersionCase
    {
        int major;
        int minor;
        const char* name;
    };
    // For major 10 the minor number is ignored, so 10.7 is still Windows 10. Under major 6 an
    // unlisted minor such as 4 gives the unknown name.
    const VersionCase cases[] = {{5, 0, "Windows 2000"},  {5, 1, "Windows XP"},  {5, 2, "Windows XP 64-Bit"},
                                 {6, 0, "Windows Vista"}, {6, 1, "Windows 7"},   {6, 2, "Windows 8"},
                                 {6, 3, "Windows 8.1"},   {10, 0, "Windows 10"}, {10, 7, "Windows 10"},
                                 {6, 4, "Onbekend"},      {4, 0, "Onbekend"},    {11, 0, "Onbekend"}};
    for (const VersionCase& c : cases)
        EXPECT_EQ(WindowsVersionNameOf(c.major, c.minor), QString::fromUtf8(c.name))
            << c.major << '.' << c.minor;
}

TEST(VersionNameTest, SimulatedXPWinsOverTheRunningSystem)
{
    EXPECT_TRUE(IsWindows7OrLater());
    EXPECT_FALSE(WindowsVersionName().isEmpty());
    EXPECT_NE(WindowsVersionName(), QStringLiteral("Windows XP"));
    // The switch stays on until it is cleared. Left on, later calls in this process would go on
    // reporting XP.
    ZetSimulateXP(true);
    EXPECT_EQ(WindowsVersionName(), QStringLiteral("Windows XP"));
    ZetSimulateXP(false);
    EXPECT_NE(WindowsVersionName(), QStringLiteral("Windows XP"));
}

TEST(InstallFolderTest, ProgramFilesIsRefusedOnlyRightAfterTheDrive)
{
    struct FolderCase
    {
        const char* path;
        bool allowed;
        const char* above;
    };
    // The last column is the path without the file name and the folder holding it, so
    // C:\Programs\x.exe leaves only C:. A path is refused when its first folder after the drive is
    // a Program Files folder, in any case; deeper down, or without a drive, the name does not
    // matter.
    const FolderCase cases[] = {
        {"C:\\Program Files\\X\\x.exe", false, "C:\\Program Files"},
        {"D:\\PROGRAM FILES (x86)\\X\\x.exe", false, "D:\\PROGRAM FILES (x86)"},
        {"C:\\Programs\\x.exe", true, "C:"},
        {"C:\\Data\\Program Files\\x.exe", true, "C:\\Data"},
        {"/opt/stirwen/stirwen", true, "/opt"},
        {"/home/u/Program Files/stirwen", true, "/home/u"},
    };
    for (const FolderCase& c : cases) {
        // Shows that the folder above is filled in for refused paths too.
        QString above = QStringLiteral("unchanged");
        EXPECT_EQ(IsOutsideProgramFiles(QString::fromUtf8(c.path), above), c.allowed) << c.path;
        EXPECT_EQ(above, QString::fromUtf8(c.above)) << c.path;
    }
}

TEST(FitInsideTest, ScalesDownKeepingTheAspectRatio)
{
    struct FitCase
    {
        std::int32_t w, h, maxW, maxH, outW, outH;
    };
    // The side that overflows more decides the scale, and the other is rounded down: 150x100 in
    // 100x200 gives 100 * 100 / 150 = 66, and 101x1 ends with height 0. Sizes that fit are not
    // enlarged. A zero width passes through unchanged, while a box with a zero side gives 0x0.
    const FitCase cases[] = {
        {200, 100, 100, 100, 100, 50},    {150, 100, 100, 200, 100, 66}, {80, 60, 100, 100, 80, 60},
        {100, 100, 100, 100, 100, 100},   {50, 200, 100, 100, 25, 100},  {4000, 3000, 640, 480, 640, 480},
        {3000, 4000, 640, 480, 360, 480}, {101, 1, 100, 100, 100, 0},    {0, 500, 100, 100, 0, 500},
        {50, 50, 0, 100, 0, 0},
    };
    for (const FitCase& c : cases) {
        std::int32_t w = -1;
        std::int32_t h = -1;
        FitInside(c.w, c.h, c.maxW, c.maxH, w, h);
        EXPECT_EQ(w, c.outW) << c.w << 'x' << c.h << " in " << c.maxW << 'x' << c.maxH;
        EXPECT_EQ(h, c.outH) << c.w << 'x' << c.h << " in " << c.maxW << 'x' << c.maxH;
        // The bounds hold only for positive sizes: 0x500 comes back unchanged and is taller than
        // its box.
        if (c.maxW > 0 && c.maxH > 0 && c.w > 0 && c.h > 0) {
            EXPECT_LE(w, std::max(c.maxW, c.w <= c.maxW && c.h <= c.maxH ? c.w : c.maxW));
            EXPECT_LE(h, c.maxH);
        }
    }
}

TEST(PointInRectTest, EdgesAreInside)
{
    // A QRect made from two points includes both corners, so this one is 21 wide, from 10 to 30.
    const QRect rect(QPoint(10, 20), QPoint(30, 40));
    EXPECT_TRUE(PointInRect(QPoint(10, 20), rect));
    EXPECT_TRUE(PointInRect(QPoint(30, 40), rect));
    EXPECT_TRUE(PointInRect(QPoint(20, 30), rect));
    EXPECT_FALSE(PointInRect(QPoint(9, 30), rect));
    EXPECT_FALSE(PointInRect(QPoint(31, 30), rect));
    EXPECT_FALSE(PointInRect(QPoint(20, 41), rect));
}

TEST(UniqueIdTest, SeededFromTheClockAndConsecutive)
{
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const std::int32_t first = NewUniqueId();
    const std::int32_t second = NewUniqueId();
    // Consecutive only because no other thread draws an id between the two calls.
    EXPECT_EQ(second, first + 1);
    // Seeded on first use in this run, which was no later than now.
    EXPECT_LE(first, before + 1 + 1000000);
    EXPECT_GT(first, 1600000000);
}

TEST(UniqueIdTest, UniqueAcrossThreads)
{
    constexpr int kThreads = 8;
    constexpr int kEach = 20000;
    // Sized before the threads start and not resized after, so each thread appends to its own
    // inner vector without a lock.
    std::vector<std::vector<std::int32_t>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&drawn, t] {
            for (int i = 0; i < kEach; ++i)
                drawn[t].push_back(NewUniqueId());
        });
    // The vectors may be read only after all threads have ended.
    for (auto& thread : threads)
        thread.join();
    std::set<std::int32_t> all;
    for (const auto& values : drawn)
        all.insert(values.begin(), values.end());
    // The set drops duplicates, so a single repeated id would make it smaller than 160000.
    EXPECT_EQ(all.size(), size_t(kThreads * kEach));
}

TEST(TempFolderTest, PrivateFolderWithUnpredictableNames)
{
    const QString base = PrivateTempFolder();
    ASSERT_FALSE(base.isEmpty());
    // The base folder is made once and then reused; only the folders inside it get new names.
    EXPECT_EQ(PrivateTempFolder(), base);
    const QFileDevice::Permissions permissions = QFileInfo(base).permissions();
    // Nobody but the owner may list, read or write in the base folder.
    EXPECT_FALSE(permissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
    // The same prefix twice must still give two different folders, which already exist on return.
    const QString a = NewPrivateTempFolder(QStringLiteral("rapport"));
    const QString b = NewPrivateTempFolder(QStringLiteral("rapport"));
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).isDir());
    EXPECT_TRUE(a.startsWith(base + QStringLiteral("/rapport")));
    QDir(a).removeRecursively();
    QDir(b).removeRecursively();
}

TEST(ProfilesTest, CountsIniFilesOfTheProgramFolder)
{
    TempDir dir;
    nsStirwen::ZetProgramFolder(dir.Path());
    EXPECT_EQ(CountSettingsProfiles(), 0);
    dir.Write(QStringLiteral("Stirwen.ini"), "");
    dir.Write(QStringLiteral("Werk.INI"), "");
    dir.Write(QStringLiteral("old.inix"), "");
    dir.Write(QStringLiteral("x.ini.bak"), "");
    dir.Write(QStringLiteral(".dotted.ini"), "");
    dir.MakeDir(QStringLiteral("folder.ini"));
    const QString hidden = dir.Write(QStringLiteral("hidden.ini"), "");
    ASSERT_TRUE(WriteFileAttributes(hidden, FILE_ATTRIBUTE_HIDDEN));
    const QString readOnly = dir.Write(QStringLiteral("locked.ini"), "");
    ASSERT_TRUE(WriteFileAttributes(readOnly, FILE_ATTRIBUTE_READONLY));
    // Stirwen.ini, Werk.INI and the read-only locked.ini count. Left out are names with another
    // ending, the name starting with a dot, the folder and the file with the hidden attribute.
    EXPECT_EQ(CountSettingsProfiles(), 3);
    nsStirwen::ZetProgramFolder(QString());
}

} // namespace

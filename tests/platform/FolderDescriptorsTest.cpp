// The descriptor walks of folders: each kind of entry named as it is, never
// through a link; files opened below a folder only when they are regular files;
// the beneath test refusing a link and a step out of the folder; syncing several
// files side by side; zeroed pages from the system; the pages of a file map
// let go without losing a byte.

#include "platform/FolderDescriptors.h"
#include "platform/MemoryPages.h"
#include "platform/SyncSideBySide.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Schrijf(const QString& pad, const QByteArray& inhoud)
{
    QFile f(pad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(inhoud), inhoud.size());
}

// A folder with one entry of every kind the walk tells apart.
struct Map
{
    TempDir dir;
    QString pad = dir.Path();
    Map()
    {
        Schrijf(pad + QStringLiteral("/bestand"), QByteArray("inhoud van twintig b"));
        QDir(pad).mkdir(QStringLiteral("sub"));
        Schrijf(pad + QStringLiteral("/sub/binnen"), QByteArray("x"));
        QFile::link(pad + QStringLiteral("/bestand"), pad + QStringLiteral("/linkNaarBestand"));
        QFile::link(pad + QStringLiteral("/sub"), pad + QStringLiteral("/linkNaarMap"));
        ::mkfifo(QFile::encodeName(pad + QStringLiteral("/pijp")).constData(), 0600);
    }
};

} // namespace

TEST(FolderDescriptors, EveryEntryIsHandedOverWithItsKindAndNoLinkCountsAsWhatItLeadsTo)
{
    Map m;
    const StwFd fd = OpenFolder(m.pad);
    ASSERT_TRUE(fd.IsOpen());
    std::map<std::string, FolderEntryKind> gezien;
    const FolderRead r = ReadFolderEntries(fd.Get(), [&](const char* naam, FolderEntryKind soort) {
        gezien[naam] = soort;
        return true;
    });
    EXPECT_EQ(r, FolderRead::Whole);
    const std::map<std::string, FolderEntryKind> verwacht{
        {"bestand", FolderEntryKind::Regular},       {"sub", FolderEntryKind::Folder},
        {"linkNaarBestand", FolderEntryKind::Other}, {"linkNaarMap", FolderEntryKind::Other},
        {"pijp", FolderEntryKind::Other},
    };
    EXPECT_EQ(gezien, verwacht);

    // The caller's descriptor stays open and reads the folder again whole.
    int tweede = 0;
    EXPECT_EQ(ReadFolderEntries(fd.Get(), [&](const char*, FolderEntryKind) { return ++tweede, true; }),
              FolderRead::Whole);
    EXPECT_EQ(tweede, 5);
}

TEST(FolderDescriptors, AStopAndAFolderThatCannotBeReadAreToldApart)
{
    Map m;
    const StwFd fd = OpenFolder(m.pad);
    int gegeven = 0;
    EXPECT_EQ(ReadFolderEntries(fd.Get(), [&](const char*, FolderEntryKind) { return ++gegeven < 2; }),
              FolderRead::Stopped);
    EXPECT_EQ(gegeven, 2);
    EXPECT_EQ(ReadFolderEntries(-1, [](const char*, FolderEntryKind) { return true; }), FolderRead::Unreadable);

    // A file is no folder.
    StwFileStatus st;
    const StwFd bestand = OpenRegularAtNoFollow(fd.Get(), "bestand", &st);
    ASSERT_TRUE(bestand.IsOpen());
    EXPECT_EQ(ReadFolderEntries(bestand.Get(), [](const char*, FolderEntryKind) { return true; }),
              FolderRead::Unreadable);
}

TEST(FolderDescriptors, BelowAFolderNothingIsOpenedThroughALink)
{
    Map m;
    const StwFd fd = OpenFolder(m.pad);
    ASSERT_TRUE(fd.IsOpen());

    EXPECT_TRUE(OpenFolderAtNoFollow(fd.Get(), "sub").IsOpen());
    EXPECT_FALSE(OpenFolderAtNoFollow(fd.Get(), "linkNaarMap").IsOpen());
    EXPECT_FALSE(OpenFolderAtNoFollow(fd.Get(), "bestand").IsOpen());

    StwFileStatus st;
    const StwFd bestand = OpenRegularAtNoFollow(fd.Get(), "bestand", &st);
    ASSERT_TRUE(bestand.IsOpen());
    EXPECT_EQ(st.size, 20);
    EXPECT_EQ(ReadAt(bestand.Get(), 7, 3), QByteArray("van"));
    // At the end fewer bytes than asked, never more.
    EXPECT_EQ(ReadAt(bestand.Get(), 17, 100), QByteArray("g b"));
    EXPECT_TRUE(ReadAt(bestand.Get(), 40, 10).isEmpty());

    EXPECT_FALSE(OpenRegularAtNoFollow(fd.Get(), "linkNaarBestand", &st).IsOpen());
    errno = 0;
    EXPECT_FALSE(OpenRegularAtNoFollow(fd.Get(), "sub", &st).IsOpen());
    EXPECT_EQ(errno, EINVAL);
    // A pipe is opened without waiting for a writer, and refused.
    EXPECT_FALSE(OpenRegularAtNoFollow(fd.Get(), "pijp", &st).IsOpen());
    EXPECT_TRUE(HoldAtNoFollow(fd.Get(), "bestand").IsOpen());
    EXPECT_FALSE(HoldAtNoFollow(fd.Get(), "linkNaarBestand").IsOpen());
    EXPECT_TRUE(DuplicateDescriptor(fd.Get()).IsOpen());
    EXPECT_FALSE(DuplicateDescriptor(-1).IsOpen());
}

TEST(FolderDescriptors, BeneathMeansInsideTheFolderWithoutAnyLink)
{
    Map m;
    const StwFd fd = OpenFolder(m.pad + QStringLiteral("/sub"));
    ASSERT_TRUE(fd.IsOpen());
    const StwFd boven = OpenFolder(m.pad);
    struct Geval
    {
        int map;
        const char* pad;
        bool binnen;
    };
    const Geval gevallen[] = {
        {fd.Get(), "binnen", true},
        {boven.Get(), "sub/binnen", true},
        {fd.Get(), "../bestand", false},
        {boven.Get(), "linkNaarMap/binnen", false},
        {boven.Get(), "linkNaarBestand", false},
        {boven.Get(), "ontbreekt", false},
        {-1, "binnen", false},
    };
    for (const Geval& g : gevallen) EXPECT_EQ(OpensBeneath(g.map, g.pad), g.binnen) << g.pad;
}

TEST(SyncSideBySide, EveryFileIsAnsweredForAndABadDescriptorFailsAlone)
{
    TempDir dir;
    std::vector<int> fds;
    for (int i = 0; i < 5; ++i) {
        const QByteArray pad = QFile::encodeName(dir.Path() + QStringLiteral("/j%1").arg(i));
        const int fd = ::open(pad.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "journaal", 8), 8);
        fds.push_back(fd);
    }
    std::vector<char> ok;
    SyncSideBySide(fds, ok);
    EXPECT_EQ(ok, std::vector<char>(5, 1));

    // A closed descriptor among them fails; the others are still synced.
    const int dicht = fds[2];
    ::close(dicht);
    SyncSideBySide(fds, ok);
    EXPECT_EQ(ok, (std::vector<char>{1, 1, 0, 1, 1}));
    for (int fd : fds)
        if (fd != dicht) ::close(fd);

    SyncSideBySide({}, ok);
    EXPECT_TRUE(ok.empty());
    EXPECT_FALSE(SyncData(-1));
}

TEST(MemoryPages, ZeroedBytesAreZeroAndWritableAndAdviceNeverHarms)
{
    const std::size_t n = std::size_t(5) << 20;
    std::uint8_t* p = MapZeroedBytes(n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[n - 1], 0);
    AdviseHugePages(p, n);
    p[n / 2] = 7;
    EXPECT_EQ(p[n / 2], 7);
    UnmapZeroedBytes(p, n);
    UnmapZeroedBytes(nullptr, n);
    AdviseHugePages(nullptr, n);
}

// A folder of the program's own is opened by its path only when its last name
// is no link, and never as a file.
TEST(FolderDescriptors, AFolderByPathOpensOnlyWhereNoLinkStands)
{
    Map map;
    EXPECT_TRUE(OpenFolderNoFollow(map.pad + QStringLiteral("/sub")).IsOpen());
    EXPECT_FALSE(OpenFolderNoFollow(map.pad + QStringLiteral("/linkNaarMap")).IsOpen());
    EXPECT_TRUE(OpenFolder(map.pad + QStringLiteral("/linkNaarMap")).IsOpen()) << "a chosen folder follows it";
    EXPECT_FALSE(OpenFolderNoFollow(map.pad + QStringLiteral("/bestand")).IsOpen());
    EXPECT_FALSE(OpenFolderNoFollow(map.pad + QStringLiteral("/weg")).IsOpen());
}

// A private map of a file shows its bytes; writes to the map copy their page
// and never reach the file, and the map outlives the descriptor.
TEST(MemoryPages, AFileMapShowsTheFileAndKeepsItsWritesToItself)
{
    Map map;
    const QString pad = map.pad + QStringLiteral("/groot");
    QByteArray inhoud(3 * 4096 + 100, '\0');
    for (int i = 0; i < inhoud.size(); ++i)
        inhoud[i] = char(i * 7);
    Schrijf(pad, inhoud);
    char* at = nullptr;
    {
        const int fd = ::open(QFile::encodeName(pad).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        at = static_cast<char*>(MapFileCopyOnWrite(fd, std::size_t(inhoud.size())));
        ::close(fd);
    }
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(QByteArray(at, inhoud.size()), inhoud);
    at[5000] = 'x';
    EXPECT_EQ(at[5000], 'x');
    QFile f(pad);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), inhoud);
    UnmapFileBytes(at, std::size_t(inhoud.size()));
    UnmapFileBytes(nullptr, 10);
    EXPECT_EQ(MapFileCopyOnWrite(-1, 4096), nullptr);
}

// Letting go of a map's pages keeps every byte: those of the file are read again
// from it, a page a write copied keeps the write; memory of the process that
// is no map of a file keeps its bytes too.
TEST(MemoryPages, LettingGoOfFilePagesKeepsTheFileAndEveryWrite)
{
    Map map;
    const QString pad = map.pad + QStringLiteral("/slots");
    QByteArray inhoud(8 * 4096, '\0');
    for (int i = 0; i < inhoud.size(); ++i)
        inhoud[i] = char(i * 13 + i / 4096);
    Schrijf(pad, inhoud);
    char* at = nullptr;
    {
        const int fd = ::open(QFile::encodeName(pad).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        at = static_cast<char*>(MapFileCopyOnWrite(fd, std::size_t(inhoud.size())));
        ::close(fd);
    }
    ASSERT_NE(at, nullptr);
    ASSERT_EQ(QByteArray(at, inhoud.size()), inhoud); // every page read once
    QByteArray verwacht = inhoud;
    for (const int i : {0, 3 * 4096 + 17, 8 * 4096 - 1}) {
        at[i] = char(~at[i]);
        verwacht[i] = at[i];
    }
    EXPECT_TRUE(LetGoOfFilePages(at + 100, std::size_t(inhoud.size()) - 100));
    EXPECT_TRUE(LetGoOfFilePages(at, std::size_t(inhoud.size())));
    EXPECT_EQ(QByteArray(at, inhoud.size()), verwacht);
    UnmapFileBytes(at, std::size_t(inhoud.size()));

    std::vector<char> eigen(64 * 1024);
    for (std::size_t i = 0; i < eigen.size(); ++i)
        eigen[i] = char(i * 5 + 1);
    const std::vector<char> kopie = eigen;
    EXPECT_TRUE(LetGoOfFilePages(eigen.data(), eigen.size()));
    EXPECT_EQ(eigen, kopie);
    EXPECT_FALSE(LetGoOfFilePages(nullptr, 4096));
}

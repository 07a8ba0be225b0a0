// The material folder's one walk and what the file check decides for a
// stored material path: the cases of a moved, absolute or shortened path, the
// name rules of a case-sensitive file system, and a hostile folder (link loop,
// link to the root, a link out of the folder, an unreadable folder, 100,000
// files) from which no path leads out.

#include "filemaint/MateriaalMap.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class MateriaalMapTest : public ::testing::Test
{
protected:
    void SetUp() override { map = dir.MakeDir(QStringLiteral("Materiaal")) + QLatin1Char('/'); }

    void Bestand(const QString& relatief)
    {
        const QString pad = map + relatief;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(pad).path()));
        WriteFileBytes(pad, QByteArrayLiteral("x"));
    }

    TempDir dir;
    QString map;
};

TEST_F(MateriaalMapTest, StoredPathsAreRepairedInsideTheFolderOnly)
{
    for (const char* b : {"foto/a.jpg", "nieuw/sub/c.jpg", "x/Dup.jpg", "y/dup.jpg", "z/only.PNG", "Scan.GIF",
                          "twee/e.jpg", "twee/E.jpg"})
        ASSERT_NO_FATAL_FAILURE(Bestand(QString::fromUtf8(b)));
    MateriaalMap index;
    index.Lees(map);
    ASSERT_EQ(index.Aantal(), 8u);
    QString metBackslash = map;
    metBackslash.replace(u'/', u'\\');

    struct Geval
    {
        const char* wat;
        QString opgeslagen;
        QString verwacht;
        bool geweigerd;
    };
    const Geval gevallen[] = {
        {"an existing path stays", "foto\\a.jpg", "foto\\a.jpg", false},
        {"leading backslashes go", "\\\\foto\\a.jpg", "foto\\a.jpg", false},
        {"an absolute path inside becomes relative", map + "foto/a.jpg", "foto\\a.jpg", false},
        {"the same in the tree's separators", metBackslash + "foto\\a.jpg", "foto\\a.jpg", false},
        {"the folder twice in front", map + map.mid(1) + "foto/a.jpg", "foto\\a.jpg", false},
        {"a moved file is found below the whole folder", "oud\\c.jpg", "nieuw\\sub\\c.jpg", false},
        {"a file moved deeper is found below its own folder", "nieuw\\c.jpg", "nieuw\\sub\\c.jpg", false},
        {"a name differing in case alone is taken when it is the one", "only.png", "z\\only.PNG", false},
        {"the exact name wins over a name differing in case", "q\\dup.jpg", "y\\dup.jpg", false},
        {"two names differing in case: neither", "q\\DUP.JPG", "q\\DUP.JPG", false},
        {"two candidates of one folder differing in case: neither", "twee\\x\\e.JPG", "twee\\x\\e.JPG", false},
        {"a file found nowhere keeps its path", "weg\\d.jpg", "weg\\d.jpg", false},
        {"a parent folder is refused", "..\\foto\\a.jpg", "..\\foto\\a.jpg", true},
        {"a parent folder inside the path is refused", "foto\\..\\..\\a.jpg", "foto\\..\\..\\a.jpg", true},
        {"a drive is refused", "C:\\foto\\a.jpg", "C:\\foto\\a.jpg", true},
        {"an absolute path outside is refused", "/etc/passwd", "/etc/passwd", true},
        {"an empty part is refused", "foto\\\\a.jpg", "foto\\\\a.jpg", true},
        {"an empty text stays", "", "", false},
    };
    for (const Geval& g : gevallen) {
        const MateriaalPadBesluit b = HerstelMateriaalPad(g.opgeslagen, index);
        EXPECT_EQ(b.pad, g.verwacht) << g.wat;
        EXPECT_EQ(b.geweigerd, g.geweigerd) << g.wat;
    }
}

// What counts as inside the folder for a candidate path: reached without a
// link and never above the folder, or with a real path inside the folder's.
TEST_F(MateriaalMapTest, OnlyPathsThatLeadIntoTheFolderAreInside)
{
    ASSERT_NO_FATAL_FAILURE(Bestand(QStringLiteral("foto/a.jpg")));
    const QString buiten = dir.MakeDir(QStringLiteral("Buiten")) + QStringLiteral("/geheim.jpg");
    WriteFileBytes(buiten, QByteArrayLiteral("x"));
    ASSERT_EQ(::symlink(QFile::encodeName(buiten).constData(),
                        QFile::encodeName(map + "naarBuiten.jpg").constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(map + "foto").constData(),
                        QFile::encodeName(map + "fotoLink").constData()),
              0);
    ASSERT_EQ(::symlink("/", QFile::encodeName(map + "wortel").constData()), 0);
    // The folder itself reached through a link: its real path counts.
    const QString viaLink = dir.FilePath(QStringLiteral("MateriaalLink"));
    ASSERT_EQ(::symlink(QFile::encodeName(map).constData(), QFile::encodeName(viaLink).constData()), 0);

    struct Geval
    {
        const char* wat;
        QString relatief;
        bool binnen;
    };
    const Geval gevallen[] = {
        {"a file in a subfolder", "foto/a.jpg", true},
        {"a file not (yet) there, below the folder", "foto/nieuw.jpg", true},
        {"a link to a file outside", "naarBuiten.jpg", false},
        {"through a link to a folder inside", "fotoLink/a.jpg", true},
        {"through a link to the root", "wortel/etc/passwd", false},
        {"a step above the folder", "../Buiten/geheim.jpg", false},
        {"up and back in", "../Materiaal/foto/a.jpg", true},
        {"nothing", "", false},
    };
    for (const QString& gekozen : {map, viaLink}) {
        MateriaalMap index;
        index.Lees(gekozen);
        for (const Geval& g : gevallen)
            EXPECT_EQ(index.BinnenMap(g.relatief), g.binnen) << g.wat << ' ' << gekozen.toStdString();
    }
    MateriaalMap leeg;
    EXPECT_FALSE(leeg.BinnenMap(QStringLiteral("foto/a.jpg"))) << "no folder read: nothing is inside";
}

// Whether a stored path names something: a file of the walk, nothing when the
// walk read the path's folder whole without meeting the name, else what the
// disk says (links of the user's own followed). Bevat takes the '/' form and
// files of the walk only. Asked in several orders, as the folder met last is
// kept.
TEST_F(MateriaalMapTest, ExistenceIsAnsweredAsTheDiskWould)
{
    for (const char* b : {"foto/a.jpg", "foto/sub/b.jpg", "x\\y.jpg"})
        ASSERT_NO_FATAL_FAILURE(Bestand(QString::fromUtf8(b)));
    ASSERT_TRUE(QDir().mkpath(map + QStringLiteral("leeg")));
    ASSERT_TRUE(QFile::link(map + QStringLiteral("foto/a.jpg"), map + QStringLiteral("foto/naarA.jpg")));
    ASSERT_TRUE(QFile::link(map + QStringLiteral("foto"), map + QStringLiteral("fotoLink")));
    ASSERT_TRUE(QFile::link(map + QStringLiteral("nergens.jpg"), map + QStringLiteral("kapot.jpg")));

    struct Geval
    {
        const char* pad;
        bool bevat;
        bool bestaat;
    };
    const Geval gevallen[] = {
        {"foto/a.jpg", true, true},
        {"foto\\a.jpg", false, true},
        {"foto/sub/b.jpg", true, true},
        {"foto\\sub/b.jpg", false, true},
        {"foto/weg.jpg", false, false},
        {"weg/a.jpg", false, false},
        {"foto/naarA.jpg", false, true},
        {"fotoLink/a.jpg", false, true},
        {"fotoLink/weg.jpg", false, false},
        {"foto/sub", false, true},
        {"leeg/x.jpg", false, false},
        {"foto/../foto/a.jpg", false, true},
        {"foto/a.jpg/x", false, false},
        {"kapot.jpg", false, false},
        {"x\\y.jpg", true, false}, // a name holding '\'; as a stored path it means x/y.jpg
        {"", false, false},
    };
    MateriaalMap index;
    index.Lees(map);
    const auto vraag = [&](const Geval& g, const char* ronde) {
        const QString pad = QString::fromUtf8(g.pad);
        EXPECT_EQ(index.Bevat(pad), g.bevat) << g.pad << ' ' << ronde;
        EXPECT_EQ(index.Bestaat(pad), g.bestaat) << g.pad << ' ' << ronde;
    };
    for (const Geval& g : gevallen) vraag(g, "in order");
    for (auto g = std::rbegin(gevallen); g != std::rend(gevallen); ++g) vraag(*g, "backwards");
    for (const Geval& g : gevallen) {
        EXPECT_TRUE(index.Bestaat(QStringLiteral("foto\\sub\\b.jpg")));
        vraag(g, "after another folder");
    }

    // A second walk of another folder answers for that folder alone.
    const QString ander = dir.MakeDir(QStringLiteral("Ander")) + QLatin1Char('/');
    for (const char* b : {"eerst/a.jpg", "foto/c.jpg"}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(ander + QString::fromUtf8(b)).path()));
        WriteFileBytes(ander + QString::fromUtf8(b), QByteArrayLiteral("x"));
    }
    index.Lees(ander);
    EXPECT_FALSE(index.Bestaat(QStringLiteral("foto/a.jpg")));
    EXPECT_TRUE(index.Bevat(QStringLiteral("foto/c.jpg")));
    EXPECT_EQ(index.ZoekBestand(QString(), QStringLiteral("a.jpg")), QStringLiteral("eerst/a.jpg"));
}

// Among files of one name the first in path order is taken, whatever order the
// folders are read in; a name differing in case only when it is the one.
TEST_F(MateriaalMapTest, TheFirstInPathOrderIsTaken)
{
    for (const char* b : {"b/x.jpg", "a/x.jpg", "a/sub/x.jpg", "a.b/x.jpg", "c/Y.jpg"})
        ASSERT_NO_FATAL_FAILURE(Bestand(QString::fromUtf8(b)));
    for (int m = 29; m >= 0; --m)
        ASSERT_NO_FATAL_FAILURE(Bestand(QStringLiteral("d%1/z.jpg").arg(m, 2, 10, QLatin1Char('0'))));
    MateriaalMap index;
    index.Lees(map);

    struct Geval
    {
        const char* onder;
        const char* naam;
        const char* verwacht;
    };
    const Geval gevallen[] = {
        {"", "x.jpg", "a.b/x.jpg"},
        {"a", "x.jpg", "a/sub/x.jpg"},
        {"a/sub", "x.jpg", "a/sub/x.jpg"},
        {"b", "x.jpg", "b/x.jpg"},
        {"a.b", "X.JPG", "a.b/x.jpg"},
        {"a", "X.JPG", ""},
        {"c", "y.JPG", "c/Y.jpg"},
        {"", "y.jpg", "c/Y.jpg"},
        {"", "z.jpg", "d00/z.jpg"},
        {"d17", "Z.jpg", "d17/z.jpg"},
        {"a/x.jpg", "x.jpg", ""},
        {"weg", "x.jpg", ""},
        {"", "weg.jpg", ""},
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(index.ZoekBestand(QString::fromUtf8(g.onder), QString::fromUtf8(g.naam)),
                  QString::fromUtf8(g.verwacht))
            << g.onder << ' ' << g.naam;
}

TEST_F(MateriaalMapTest, WithoutAFolderNothingChanges)
{
    MateriaalMap leeg;
    leeg.Lees(QString());
    EXPECT_EQ(HerstelMateriaalPad(QStringLiteral("\\oud\\c.jpg"), leeg).pad, QStringLiteral("\\oud\\c.jpg"));
    MateriaalMap weg;
    weg.Lees(dir.FilePath(QStringLiteral("bestaat-niet")));
    EXPECT_EQ(weg.Onleesbaar(), QStringList{QString()});
    EXPECT_EQ(HerstelMateriaalPad(QStringLiteral("oud\\c.jpg"), weg).pad, QStringLiteral("oud\\c.jpg"));
}

TEST_F(MateriaalMapTest, GifIsRecognisedInAnyCase)
{
    const std::pair<const char*, bool> gevallen[] = {
        {"Scan.GIF", true}, {"a\\b.gif", true}, {"x.GiF", true}, {"gif", false}, {"x.gifs", false}, {"x.jpg", false}};
    for (const auto& [pad, gif] : gevallen) EXPECT_EQ(IsGifPad(QString::fromUtf8(pad)), gif) << pad;
}

TEST_F(MateriaalMapTest, AHostileFolderIsWalkedToItsEndAndLeadsNowhereOutside)
{
    // 100,000 files in 100 folders.
    for (int m = 0; m < 100; ++m) {
        const QString sub = map + QStringLiteral("veel/%1/").arg(m);
        ASSERT_TRUE(QDir().mkpath(sub));
        for (int f = 0; f < 1000; ++f) {
            QFile bestand(sub + QStringLiteral("f%1.jpg").arg(f));
            ASSERT_TRUE(bestand.open(QIODevice::WriteOnly));
        }
    }
    // A loop, a link to the root, a link out of the folder to a file and to a
    // folder, and a folder no one may read.
    const QString buiten = dir.MakeDir(QStringLiteral("buiten"));
    WriteFileBytes(buiten + QStringLiteral("/geheim.jpg"), QByteArrayLiteral("geheim"));
    ASSERT_TRUE(QDir().mkpath(map + QStringLiteral("lus")));
    ASSERT_TRUE(QFile::link(map, map + QStringLiteral("lus/terug")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/"), map + QStringLiteral("wortel")));
    ASSERT_TRUE(QFile::link(buiten + QStringLiteral("/geheim.jpg"), map + QStringLiteral("geheim.jpg")));
    ASSERT_TRUE(QFile::link(buiten, map + QStringLiteral("naarbuiten")));
    ASSERT_NO_FATAL_FAILURE(Bestand(QStringLiteral("dicht/binnen.jpg")));
    ASSERT_EQ(::chmod(QFile::encodeName(map + QStringLiteral("dicht")).constData(), 0), 0);
    const bool root = ::geteuid() == 0; // root reads every folder

    MateriaalMap index;
    index.Lees(map);
    ::chmod(QFile::encodeName(map + QStringLiteral("dicht")).constData(), 0700);
    EXPECT_EQ(index.Aantal(), 100000u + (root ? 1 : 0)) << "every file once, nothing through a link";
    EXPECT_EQ(index.Onleesbaar(), root ? QStringList() : QStringList{QStringLiteral("dicht")});
    EXPECT_TRUE(index.Bevat(QStringLiteral("veel/99/f999.jpg")));
    EXPECT_FALSE(index.Bevat(QStringLiteral("geheim.jpg"))) << "a link is no file of the folder";
    EXPECT_TRUE(index.ZoekBestand(QString(), QStringLiteral("geheim.jpg")).isEmpty());
    EXPECT_TRUE(index.ZoekBestand(QString(), QStringLiteral("passwd")).isEmpty());

    // No stored path is sent outside: not through the links, not to the root.
    struct Geval
    {
        const char* opgeslagen;
        const char* verwacht;
    };
    const Geval gevallen[] = {
        {"oud\\geheim.jpg", "oud\\geheim.jpg"},
        {"etc\\passwd", "etc\\passwd"},
        {"oud\\f5.jpg", "veel\\0\\f5.jpg"},
        {"veel\\7\\F5.JPG", "veel\\7\\f5.jpg"},
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(HerstelMateriaalPad(QString::fromUtf8(g.opgeslagen), index).pad, QString::fromUtf8(g.verwacht))
            << g.opgeslagen;
    // A path that exists through the user's own link is left as it is.
    EXPECT_EQ(HerstelMateriaalPad(QStringLiteral("naarbuiten\\geheim.jpg"), index).pad,
              QStringLiteral("naarbuiten\\geheim.jpg"));
}

// A name may hold '\' on this file system, where it separates nothing; in the
// tree's stored form it separates folders. A file found below such a name is
// never taken for a moved file: its stored path would name another file, or
// lead out of the folder.
TEST_F(MateriaalMapTest, AWalkedNameHoldingABackslashIsNeverTaken)
{
    for (const char* b : {"..\\..\\buiten/geheim.jpg", "x\\y/los.jpg", "goed/echt.jpg"})
        ASSERT_NO_FATAL_FAILURE(Bestand(QString::fromUtf8(b)));
    MateriaalMap index;
    index.Lees(map);
    ASSERT_EQ(index.Aantal(), 3u);
    ASSERT_EQ(index.ZoekBestand(QString(), QStringLiteral("geheim.jpg")), QStringLiteral("..\\..\\buiten/geheim.jpg"));

    struct Geval
    {
        const char* opgeslagen;
        const char* verwacht;
    };
    const Geval gevallen[] = {
        {"oud\\geheim.jpg", "oud\\geheim.jpg"},
        {"oud\\los.jpg", "oud\\los.jpg"},
        {"x\\los.jpg", "x\\los.jpg"},
        {"oud\\echt.jpg", "goed\\echt.jpg"},
    };
    for (const Geval& g : gevallen) {
        const MateriaalPadBesluit b = HerstelMateriaalPad(QString::fromUtf8(g.opgeslagen), index);
        EXPECT_EQ(b.pad, QString::fromUtf8(g.verwacht)) << g.opgeslagen;
        EXPECT_FALSE(b.geweigerd) << g.opgeslagen;
    }
}

// A folder is entered by the name the file system holds, also when that name
// is no valid UTF-8.
TEST_F(MateriaalMapTest, AFolderWhoseNameIsNoUtf8IsRead)
{
    const QByteArray vreemd = QFile::encodeName(map) + QByteArray("oud\xff");
    ASSERT_EQ(::mkdir(vreemd.constData(), 0700), 0);
    const QByteArray pad = vreemd + "/uniek.jpg";
    const int fd = ::open(pad.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    MateriaalMap index;
    index.Lees(map);
    EXPECT_TRUE(index.Onleesbaar().isEmpty());
    EXPECT_EQ(index.Aantal(), 1u);
    EXPECT_TRUE(index.ZoekBestand(QString(), QStringLiteral("uniek.jpg")).endsWith(QStringLiteral("/uniek.jpg")));
    // Removed by their own names: the temporary folder's clean-up goes by decoded names.
    EXPECT_EQ(::unlink(pad.constData()), 0);
    EXPECT_EQ(::rmdir(vreemd.constData()), 0);
}

TEST_F(MateriaalMapTest, TheWalkEndsAtAStop)
{
    for (int f = 0; f < 50; ++f) ASSERT_NO_FATAL_FAILURE(Bestand(QStringLiteral("a/f%1.jpg").arg(f)));
    int gevraagd = 0;
    MateriaalMap index;
    index.Lees(map, [&] { return ++gevraagd > 10; });
    EXPECT_LT(index.Aantal(), 50u);
}

} // namespace

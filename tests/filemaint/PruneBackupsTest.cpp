// Pruning the backups of a tree: only the tree's own archives count (its name,
// "_", anything, ".qix", case ignored; not another tree whose name begins with
// this one's and "_"; no hidden file, link or folder), and the oldest by
// last-write time go first until the number to keep remains.

#include "filemaint/Backup.h"

#include "support/TempDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class PruneBackupsTest : public ::testing::Test
{
protected:
    // A file with its last-write time dagen days after a fixed moment.
    void Archief(const QString& naam, int dagen)
    {
        const QString pad = dir.Write(naam, naam.toUtf8());
        QFile f(pad);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2023, 5, 1), QTime(8, 0)).addDays(dagen),
                                  QFileDevice::FileModificationTime));
    }

    QStringList Over() const
    {
        return QDir(dir.Path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System |
                                              QDir::NoDotAndDotDot,
                                          QDir::Name);
    }

    TempDir dir;
};

// Oud's archives, oldest first by time (not by name).
const QStringList kVanOud = {
    QStringLiteral("Oud_202301010000.qix"), QStringLiteral("oud_zomaar.QIX"), QStringLiteral("Oud_202305010000.qix"),
    QStringLiteral("Oud_.qix"), QStringLiteral("Oud_202302010000.qix")};

TEST_F(PruneBackupsTest, TheOldestArchivesOfTheTreeGoUntilTheNumberToKeepRemains)
{
    struct Geval
    {
        int houden;
        int weg; // of the oldest of kVanOud
    };
    for (const Geval g : {Geval{2, 3}, Geval{0, 5}, Geval{4, 1}, Geval{5, 0}, Geval{9, 0}, Geval{-1, 0}}) {
        SCOPED_TRACE(g.houden);
        for (const QString& n : Over()) QFile::remove(dir.FilePath(n));
        QDir(dir.Path()).rmdir(QStringLiteral("Oud_map.qix"));
        for (int i = 0; i < kVanOud.size(); ++i) Archief(kVanOud[i], i);
        // Not Oud's: another tree, other names, hidden, a folder, a link.
        const QStringList anderen = {QStringLiteral("Oud_Familie_202201010000.qix"), QStringLiteral("Oud.qix"),
                                     QStringLiteral("Oudje_202201010000.qix"), QStringLiteral("Oud_202201010000.zip"),
                                     QStringLiteral(".Oud_202201010000.qix")};
        for (const QString& n : anderen) Archief(n, -100);
        ASSERT_TRUE(QDir(dir.Path()).mkdir(QStringLiteral("Oud_map.qix")));
        Archief(QStringLiteral("doel"), -100);
        ASSERT_TRUE(QFile::link(dir.FilePath(QStringLiteral("doel")), dir.FilePath(QStringLiteral("Oud_link.qix"))));

        PruneBackups(dir.Path() + QLatin1Char('/'), QStringLiteral("Oud"), g.houden);

        QStringList verwacht = anderen + QStringList{QStringLiteral("Oud_map.qix"), QStringLiteral("doel"),
                                                     QStringLiteral("Oud_link.qix")};
        verwacht += kVanOud.mid(g.weg);
        std::sort(verwacht.begin(), verwacht.end());
        EXPECT_EQ(Over(), verwacht);
    }
}

TEST_F(PruneBackupsTest, AnArchiveOfATreeWhoseNameBeginsWithTheTreesNameIsNeverPruned)
{
    Archief(QStringLiteral("Oud_Familie_202301010000.qix"), 0);
    Archief(QStringLiteral("Oud_Familie_202302010000.qix"), 1);
    PruneBackups(dir.Path(), QStringLiteral("Oud"), 0);
    EXPECT_EQ(Over().size(), 2);
    PruneBackups(dir.Path(), QStringLiteral("Oud_Familie"), 1);
    EXPECT_EQ(Over(), QStringList{QStringLiteral("Oud_Familie_202302010000.qix")});
}

} // namespace

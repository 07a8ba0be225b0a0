// A file on its way to the disk (an unpacked member the worker has not synced)
// takes its change mark only once it arrived; a file whose sync failed refuses
// the mark, so the change fails instead of writing; other files never wait.

#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/SchijfWacht.h"
#include "platform/StwError.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <thread>

namespace {

SchijfWacht::Sleutel SleutelVan(const QString& pad)
{
    struct stat st{};
    EXPECT_EQ(::stat(QFile::encodeName(pad).constData(), &st), 0);
    return {st.st_dev, st.st_ino};
}

// An unmarked file of four bytes, as the unpack leaves a member.
QString MaakLid(const QTemporaryDir& map, const char* naam)
{
    const QString pad = map.filePath(QString::fromLatin1(naam));
    QFile f(pad);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abcd");
    f.close();
    EXPECT_TRUE(WriteFileAttributes(pad, 0));
    return pad;
}

class SchijfWachtTest : public ::testing::Test
{
protected:
    void TearDown() override { SchijfWacht::VergeetMislukt(); }
    QTemporaryDir map;
};

} // namespace

// Both ways of marking (a stream's first write, the attribute set with the
// archive bit) wait for the worker's end.
TEST_F(SchijfWachtTest, DeMarkeringWachtTotHetBestandAangekomenIs)
{
    for (const bool viaStroom : {true, false}) {
        SCOPED_TRACE(viaStroom ? "stream write" : "attribute set");
        const QString pad = MaakLid(map, viaStroom ? "stroom" : "kenmerk");
        const SchijfWacht::Sleutel sleutel = SleutelVan(pad);
        SchijfWacht::Onderweg({sleutel});
        std::atomic<bool> vrijgegeven{false};
        std::atomic<bool> gewachtOpVrijgave{false};
        std::thread wijziging([&] {
            if (viaStroom) {
                StwFileStream s(pad, StwOpenMode::Write);
                s.Write("x", 1);
            } else {
                EXPECT_TRUE(WriteFileAttributes(pad, FILE_ATTRIBUTE_ARCHIVE));
            }
            gewachtOpVrijgave = vrijgegeven.load();
        });
        vrijgegeven = true;
        SchijfWacht::Aangekomen({sleutel}, true);
        wijziging.join();
        EXPECT_TRUE(gewachtOpVrijgave.load());
        EXPECT_NE(ReadFileAttributes(pad) & FILE_ATTRIBUTE_ARCHIVE, 0u);
    }
}

TEST_F(SchijfWachtTest, EenMisluktBestandWeigertDeMarkeringEnDeWijziging)
{
    const QString pad = MaakLid(map, "mislukt");
    const SchijfWacht::Sleutel sleutel = SleutelVan(pad);
    SchijfWacht::Onderweg({sleutel});
    SchijfWacht::Aangekomen({sleutel}, false);

    errno = 0;
    EXPECT_FALSE(WriteFileAttributes(pad, FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(errno, EIO);
    {
        StwFileStream s(pad, StwOpenMode::Write);
        EXPECT_THROW(s.Write("x", 1), StwError);
    }
    // Neither marked nor written.
    EXPECT_EQ(ReadFileAttributes(pad), FILE_ATTRIBUTE_NORMAL);
    QFile f(pad);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("abcd"));
    f.close();
    // Attributes without the mark still go.
    EXPECT_TRUE(WriteFileAttributes(pad, FILE_ATTRIBUTE_READONLY));

    // Forgotten (the tree's close): the mark passes again.
    SchijfWacht::VergeetMislukt();
    EXPECT_TRUE(WriteFileAttributes(pad, FILE_ATTRIBUTE_ARCHIVE));
}

// A file that is not on its way is marked at once while another one is; a wait
// here would never end, since nothing releases the other file before the end.
TEST_F(SchijfWachtTest, AndereBestandenWachtenNiet)
{
    const QString onderweg = MaakLid(map, "onderweg");
    const QString ander = MaakLid(map, "ander");
    const SchijfWacht::Sleutel sleutel = SleutelVan(onderweg);
    SchijfWacht::Onderweg({sleutel});
    {
        StwFileStream s(ander, StwOpenMode::Write);
        s.Write("x", 1);
    }
    EXPECT_TRUE(WriteFileAttributes(ander, FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_NE(ReadFileAttributes(ander) & FILE_ATTRIBUTE_ARCHIVE, 0u);
    EXPECT_EQ(ReadFileAttributes(onderweg), FILE_ATTRIBUTE_NORMAL);
    SchijfWacht::Aangekomen({sleutel}, true);
}

// A memory image written into its file where it stands (FlushInPlaceScope):
// the file ends byte for byte as the image, as a whole replacement leaves it,
// but keeps its identity; a file that is no longer the one the image came from
// is replaced whole instead.

#include "StoreTestSupport.h"

#include "platform/FileAttributes.h"
#include "store/MemberFile.h"

#include <QFile>

#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Bytes 0, 1, ... 250, 0, 1, ...: a shifted or stale byte shows.
QByteArray Numbered(qsizetype length, int seed = 0)
{
    // 251 is a prime, so a block moved by a power of two never lands on equal bytes: 4096 further
    // on, each value has shifted by 80.
    QByteArray bytes(length, '\0');
    for (qsizetype i = 0; i < length; ++i) bytes[i] = static_cast<char>((i + seed) % 251);
    return bytes;
}

std::uint64_t InodeOf(const QString& path)
{
    // lstat reads the entry at the path itself, without following a link. A failed call gives 0.
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_ino);
}

// What a flush must leave: the file as long as the image, every byte the image's.
struct Change
{
    // The run works on a stream already loaded with the before bytes; the after bytes are spelled
    // out separately, so the expected result never comes from the stream itself.
    const char* what;
    QByteArray before;
    std::function<void(MemberStream&)> run;
    QByteArray after;
};

// Models a write on plain bytes. Growing with zeros first gives the gap: 2 bytes put at 5 in a
// 3-byte array make 7 bytes, with zeros at 3 and 4. Replacing as many bytes as the part holds
// leaves the length alone.
QByteArray With(QByteArray bytes, qsizetype at, const QByteArray& part)
{
    if (at + part.size() > bytes.size()) bytes.resize(at + part.size(), '\0');
    bytes.replace(at, part.size(), part);
    return bytes;
}

// Moves the stream's position and writes there. This changes the memory image; the tests look at
// the file only after a Flush.
void PutAt(MemberStream& s, std::int64_t at, const QByteArray& bytes)
{
    s.Seek(at);
    s.Put(bytes.constData(), bytes.size(), QStringLiteral("kort"));
}

const QByteArray kBig = Numbered(300'000);
const QByteArray kNew = QByteArrayLiteral("NIEUW");

std::vector<Change> Changes()
{
    // 100 old bytes and 4900 zeros, 5000 in all. Two cases share it: one grows the cut image to
    // 5000, the other writes at 5000 and ends at 5005.
    QByteArray cutGrown = kBig.left(100) + QByteArray(4900, '\0');
    return {
        {"one byte in the middle", kBig, [](MemberStream& s) { PutAt(s, 150'001, "x"); },
         With(kBig, 150'001, "x")},
        {"the first and the last bytes, far apart", kBig,
         [](MemberStream& s) {
             // Five bytes at size minus five end exactly on the last byte, so the length stays
             // 300,000 and only the two ends differ.
             PutAt(s, 0, kNew);
             PutAt(s, kBig.size() - 5, kNew);
         },
         With(With(kBig, 0, kNew), kBig.size() - 5, kNew)},
        {"two changes in one chunk and one a chunk further", kBig,
         [](MemberStream& s) {
             // The changes are made out of file order, 4090 before 10, so the flush cannot count
             // on rising positions.
             PutAt(s, 4090, kNew);
             PutAt(s, 10, kNew);
             PutAt(s, 8200, kNew);
         },
         With(With(With(kBig, 4090, kNew), 10, kNew), 8200, kNew)},
        {"written past the end: the gap reads as zeros", kBig, [](MemberStream& s) { PutAt(s, 300'010, kNew); },
         kBig + QByteArray(10, '\0') + kNew},
        {"cut shorter", kBig, [](MemberStream& s) { s.CutTo(1000); }, kBig.left(1000)},
        {"cut shorter, then longer: zeros over the old bytes", kBig,
         [](MemberStream& s) {
             // The file on disk still holds its old bytes from 100 on while the image has zeros
             // there. An in-place write must put those zeros down as well as shorten the file, or
             // old bytes show between 100 and 5000.
             s.CutTo(100);
             s.CutTo(5000);
         },
         cutGrown},
        {"cut, then written past the new end: zeros over the old bytes", kBig,
         [](MemberStream& s) {
             // Here no call asks for the zeros: the gap from 100 to 5000 arises only because the
             // write starts past the new end.
             s.CutTo(100);
             PutAt(s, 5000, kNew);
         },
         cutGrown + kNew},
        {"cut, then appended", kBig,
         [](MemberStream& s) {
             // The write starts exactly at the new end, so there is no gap. The five bytes replace
             // old ones, and the file must still shrink from 300,000 to 1005.
             s.CutTo(1000);
             PutAt(s, 1000, kNew);
         },
         kBig.left(1000) + kNew},
        {"an empty file filled", QByteArray(), [](MemberStream& s) { PutAt(s, 0, kBig); }, kBig},
        {"cut to nothing", kBig, [](MemberStream& s) { s.CutTo(0); }, QByteArray()},
    };
}

class MemberFlushInPlace : public StoreFixture
{
protected:
    // The file with its bytes, loaded as a memory image.
    QString Loaded(MemberStream& stream, const QByteArray& bytes)
    {
        // The stream is the caller's, who also needs the returned path for Flush and Close.
        const QString path = PutFile(QStringLiteral("t_sp.qdt"), bytes);
        // EXPECT and not ASSERT, since a fatal check returns without a value and this method has
        // to return the path.
        EXPECT_TRUE(stream.Open(path, QStringLiteral("Persoon"), StwOpenMode::Read, false, false,
                                QStringLiteral("test")));
        return path;
    }
};

TEST_F(MemberFlushInPlace, EveryKindOfChangeEndsAsTheImageByteForByte)
{
    // The same changes run through both ways of writing, so the whole replacement serves as the
    // yardstick for the in-place one.
    for (const bool inPlace : {true, false}) {
        for (const Change& c : Changes()) {
            MemberStream stream;
            const QString path = Loaded(stream, c.before);
            const std::uint64_t inode = InodeOf(path);
            c.run(stream);
            {
                // The scope works by being alive: Flush is not handed it. The optional leaves it
                // out in the second round, and the block ends it before the results are read.
                std::optional<FlushInPlaceScope> scope;
                if (inPlace) scope.emplace();
                ASSERT_TRUE(stream.Flush(path, false)) << c.what;
            }
            const QString label = QString::fromLatin1(c.what) + (inPlace ? " (in place)" : " (whole)");
            EXPECT_EQ(ReadFileBytes(path), c.after) << label.toStdString();
            EXPECT_FALSE(stream.HasUnsavedImage()) << label.toStdString();
            EXPECT_EQ(Attributes(path), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE) << label.toStdString();
            // Only the scope keeps the file itself; a whole write puts a new one in its place.
            EXPECT_EQ(InodeOf(path) == inode, inPlace) << label.toStdString();
            stream.Close(path);
        }
    }
}

// One scope covers three flushes of one stream. The second meets a file that the first has just
// written and must still take it for the image's own; otherwise it would replace it and the inode
// would change.
TEST_F(MemberFlushInPlace, ASecondFlushWritesOnlyWhatChangedSinceTheFirst)
{
    MemberStream stream;
    const QString path = Loaded(stream, kBig);
    const std::uint64_t inode = InodeOf(path);
    const FlushInPlaceScope scope;
    PutAt(stream, 200'000, kNew);
    ASSERT_TRUE(stream.Flush(path, false));
    ASSERT_EQ(ReadFileBytes(path), With(kBig, 200'000, kNew));
    PutAt(stream, 7, kNew);
    // The cut comes after both writes and beyond them, so the changes at 7 and 200,000 must
    // survive it.
    stream.CutTo(250'000);
    ASSERT_TRUE(stream.Flush(path, false));
    EXPECT_EQ(ReadFileBytes(path), With(With(kBig, 200'000, kNew), 7, kNew).left(250'000));
    EXPECT_EQ(InodeOf(path), inode);
    // Unchanged since: the file is left as it is.
    ASSERT_TRUE(stream.Flush(path, false));
    EXPECT_EQ(ReadFileBytes(path), With(With(kBig, 200'000, kNew), 7, kNew).left(250'000));
}

TEST_F(MemberFlushInPlace, AFileChangedBehindTheImageIsReplacedWhole)
{
    struct Case
    {
        const char* what;
        std::function<void(const QString& path)> behind;
    };
    // Same length, but with seed 77 every byte differs from kBig, so any leftover shows.
    const QByteArray other = Numbered(kBig.size(), 77);
    const Case cases[] = {
        {"another file of the same length in its place",
         [&](const QString& path) {
             // The file system may give the new file the inode number just freed, so neither
             // number nor length need tell the two apart.
             QFile::remove(path);
             WriteFileBytes(path, other);
         }},
        {"the same file rewritten at the same length",
         [&](const QString& path) {
             // ReadWrite does not truncate, so inode and length stay the same and only the
             // contents and the times change. The file is closed, and its buffer written, when the
             // lambda ends.
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write(other);
         }},
        {"the same file grown", [&](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write(kNew);
         }},
    };
    for (const Case& c : cases) {
        MemberStream stream;
        const QString path = PutFile(QStringLiteral("t_sp.qdt"), kBig);
        // Dated long ago, so that any later write dates it anew.
        const struct timespec longAgo[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        // Done before Open, so that the image is loaded from a file already bearing the old date
        // and the dating does not itself count as a later change.
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), longAgo, 0), 0);
        ASSERT_TRUE(stream.Open(path, QStringLiteral("Persoon"), StwOpenMode::Read, false, false,
                                QStringLiteral("test")));
        PutAt(stream, 150'000, kNew);
        // Clears the attributes first, so that no read-only mark hinders a case that opens the
        // file for writing.
        WriteFileAttributes(path, 0);
        c.behind(path);
        const FlushInPlaceScope scope;
        // A changed file is no failure: Flush answers true, and the image wins over what was
        // written behind it.
        ASSERT_TRUE(stream.Flush(path, false)) << c.what;
        // Not a byte of the stranger stays.
        EXPECT_EQ(ReadFileBytes(path), With(kBig, 150'000, kNew)) << c.what;
        stream.Close(path);
    }
}

TEST_F(MemberFlushInPlace, ADataFileOfManySlotsKeepsItsBytesThroughTheScope)
{
    // Enough slots to span many chunks, with changes far apart, at the end and
    // in the header, as a check and repair leaves a person file.
    const PERSOON a = Pattern<PERSOON>(10), b = Pattern<PERSOON>(70);
    constexpr int kSlots = 3000;
    QByteArray before = Header();
    for (int i = 0; i < kSlots; ++i) before += Slot(0, i % 2 ? a : b);
    // A deleted slot keeps its record bytes and changes only its mark from 0 to 1. Slot 1200 is
    // even and held b, so writing a there is a real change.
    QByteArray after = Header(2);
    for (int i = 0; i < kSlots; ++i) after += Slot(i == 5 || i == 2500 ? 1 : 0, i == 1200 ? a : i % 2 ? a : b);
    after += Slot(0, b);
    for (const bool inPlace : {true, false}) {
        DataFile<PERSOON> f(false);
        f.ZetRepairsCompanions(true);
        const QString path = PutFile(QStringLiteral("t_sp.qdt"), before);
        ASSERT_TRUE(f.Init(path, QStringLiteral("Persoon")));
        ASSERT_TRUE(f.Delete(5, true));
        ASSERT_TRUE(f.Write(a, 1200, true));
        ASSERT_TRUE(f.Delete(2500, true));
        // Slots count from 0, so the appended record becomes slot 3000, right after the last old
        // one.
        ASSERT_TRUE(f.Append(b, true));
        std::optional<FlushInPlaceScope> scope;
        if (inPlace) scope.emplace();
        ASSERT_TRUE(f.Flush());
        EXPECT_EQ(ReadFileBytes(path).toHex(), after.toHex()) << (inPlace ? "in place" : "whole");
        f.Close();
    }
}

} // namespace

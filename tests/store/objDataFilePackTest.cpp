// The pack of a data file: the bytes of the packed file, its attributes, the
// companions it leaves on the way and what a failure leaves behind.

#include "StoreTestSupport.h"

#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "store/DataFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Three different patterns, so a byte comparison shows which records survived a pack and in which
// order.
const PERSOON kA = Pattern<PERSOON>(10), kB = Pattern<PERSOON>(70), kC = Pattern<PERSOON>(140);

using DataFilePack = PersonFileFixture;
using Stand = objDataFile::PackUitkomst::Stand;

struct PackCase
{
    const char* name;
    QByteArray before;
    QByteArray after;
    std::uint32_t kept;
    std::uint32_t dropped;
    std::uint32_t attributes;
};

// These two values separate a pack that changed nothing from one that did: only the second carries
// the archive mark.
const std::uint32_t kReadOnly = FILE_ATTRIBUTE_READONLY;
const std::uint32_t kChanged = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
// Recognisable bytes at the start of the header. A pack that wrote a fresh header, where it should
// carry over the old one, would fail the comparison.
const QByteArray kFirst16("0123456789abcdef");

// The header stays as it was, even when the deleted slots it goes with are gone: the first row
// keeps Header(3) with no slot left. Kept and dropped count whole slots only, so the four bytes of
// "torn" appear in neither number, yet they are missing from the result.
const PackCase kPackCases[] = {
    {"AllDeletedLeavesTheHeader", Header(3, kFirst16) + Slot(1, kA) + Slot(1, kB) + Slot(1, kC),
     Header(3, kFirst16), 0, 3, kChanged},
    {"CounterSetNothingDeletedSameBytes", Header(2) + Slot(0, kA) + Slot(0, kB),
     Header(2) + Slot(0, kA) + Slot(0, kB), 2, 0, kReadOnly},
    {"MiddleDropped", Header(1) + Slot(0, kA) + Slot(1, kB) + Slot(0, kC),
     Header(1) + Slot(0, kA) + Slot(0, kC), 2, 1, kChanged},
    {"StatusTwoCountsAsDeleted", Header(1) + Slot(2, kA) + Slot(0, kB), Header(1) + Slot(0, kB), 1, 1,
     kChanged},
    {"TornTailNotCarried", Header(1) + Slot(0, kA) + Slot(1, kB) + QByteArray("torn"),
     Header(1) + Slot(0, kA), 1, 1, kChanged},
    {"EmptyFile", Header(0), Header(0), 0, 0, kReadOnly},
};

class Packs : public DataFilePack, public ::testing::WithParamInterface<PackCase>
{
};

TEST_P(Packs, PackedFileByteForByte)
{
    const PackCase& c = GetParam();
    DataFile<PERSOON>& f = Bound(c.before);
    // The callback gets the number a record has after the pack. In MiddleDropped kC moves from
    // slot 2 to slot 1, so the list must read 0, 1.
    std::vector<std::uint32_t> seen;
    const auto uitkomst = f.PackRecords([&](PERSOON&, std::uint32_t n) { seen.push_back(n); }, {});
    ASSERT_EQ(uitkomst.stand, Stand::Gepakt) << uitkomst.fout.toStdString();
    EXPECT_EQ(uitkomst.behouden, c.kept);
    EXPECT_EQ(uitkomst.verwijderd, c.dropped);
    EXPECT_EQ(ReadFileBytes(path), c.after);
    EXPECT_EQ(Attributes(path), c.attributes);
    EXPECT_FALSE(QFileInfo::exists(path + "$$$"));
    EXPECT_FALSE(QFileInfo::exists(path + "bak"));
    for (std::uint32_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], i);
    // The loop above passes on an empty list, so the number of calls needs its own check.
    EXPECT_EQ(seen.size(), c.kept);
    // The file is open again and reads the packed slots.
    EXPECT_EQ(f.Count(), c.kept);
    EXPECT_TRUE(ShownErrors().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, Packs, ::testing::ValuesIn(kPackCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFilePack, ChangedRecordsGoIntoThePackedFileAndMarkIt)
{
    DataFile<PERSOON>& f = Bound(Header(0) + Slot(0, kA) + Slot(0, kB));
    // The record is handed over by reference before it is written, so what the callback changes
    // ends up in the packed file.
    const auto uitkomst =
        f.PackRecords([](PERSOON& p, std::uint32_t n) { p.Slot = static_cast<std::int32_t>(n); }, {});
    ASSERT_EQ(uitkomst.stand, Stand::Gepakt);
    PERSOON a = kA, b = kB;
    a.Slot = 0;
    b.Slot = 1;
    EXPECT_EQ(ReadFileBytes(path), Header(0) + Slot(0, a) + Slot(0, b));
    // No slot was dropped here, so the mark comes from the changed bytes alone. With a callback
    // that changes nothing, the same kind of file stays at kReadOnly.
    EXPECT_EQ(Attributes(path), kChanged);
    EXPECT_TRUE(f.IsDirty());
}

TEST_F(DataFilePack, MemoryModeImageIsWrittenFirstAndReloaded)
{
    DataFile<PERSOON>& f = Bound(Header(0) + Slot(0, kA), false);
    // After these two calls kB exists in memory only and the disk still shows kA as live. A pack
    // that read the old file would keep the wrong record.
    ASSERT_TRUE(f.Append(kB, true));
    ASSERT_TRUE(f.Delete(0, true));
    const auto uitkomst = f.PackRecords([](PERSOON&, std::uint32_t) {}, {});
    ASSERT_EQ(uitkomst.stand, Stand::Gepakt);
    EXPECT_EQ(ReadFileBytes(path), Header(1) + Slot(0, kB));
    PERSOON got;
    EXPECT_EQ(f.LeesRecordUitDataBestand(got, 0), objDataFile::LeesOk);
    EXPECT_EQ(BytesOf(got), BytesOf(kB));
}

TEST_F(DataFilePack, GivenUpBeforeTheExchangeLeavesTheFile)
{
    const QByteArray bytes = Header(1) + Slot(0, kA) + Slot(1, kB);
    DataFile<PERSOON>& f = Bound(bytes);
    const std::uint32_t attributes = Attributes(path);
    // The second callback is asked with the number of kept records, 1 of the 2 slots here, before
    // the file is replaced. Answering false drops the new file.
    const auto uitkomst = f.PackRecords([](PERSOON&, std::uint32_t) {},
                                        [](std::uint32_t kept) {
                                            EXPECT_EQ(kept, 1u);
                                            return false;
                                        });
    EXPECT_EQ(uitkomst.stand, Stand::Ongewijzigd);
    EXPECT_EQ(ReadFileBytes(path), bytes);
    EXPECT_EQ(Attributes(path), attributes);
    EXPECT_FALSE(QFileInfo::exists(path + "$$$"));
    EXPECT_EQ(f.Count(), 2u);
}

TEST_F(DataFilePack, ShortWriteOrReadLeavesTheFile)
{
    const QByteArray bytes = Header(1) + Slot(0, kA) + Slot(1, kB) + Slot(0, kC);
    for (const bool schrijven : {true, false}) {
        SCOPED_TRACE(schrijven ? "write" : "read");
        DataFile<PERSOON>& f = Bound(bytes);
        // Both limits fall inside the work: the packed file needs 20 + 2 * 148 = 316 bytes, more
        // than the 100 that may be written, and the source has 20 + 3 * 148 = 464 bytes, more than
        // the 200 that may be read.
        f.ZetTestFaults(schrijven ? MemberFaults::Writes(100) : MemberFaults::Reads(200));
        const auto uitkomst = f.PackRecords([](PERSOON&, std::uint32_t) {}, {});
        EXPECT_EQ(uitkomst.stand, Stand::Ongewijzigd);
        EXPECT_FALSE(uitkomst.fout.isEmpty());
        EXPECT_EQ(ReadFileBytes(path), bytes);
        EXPECT_FALSE(QFileInfo::exists(path + "$$$"));
        // The limit is lifted first, so the count of 3 says something about the file and not about
        // the fault.
        f.ZetTestFaults({});
        EXPECT_EQ(f.Count(), 3u);
    }
}

TEST_F(DataFilePack, LeftoverCompanionOfAnEarlierPackIsReplaced)
{
    // If the pack added to this leftover or kept it, its three bytes would show up in the
    // comparison below.
    PutFile("t_sp.qdt$$$", QByteArray("old"));
    DataFile<PERSOON>& f = Bound(Header(1) + Slot(1, kA) + Slot(0, kB));
    const auto uitkomst = f.PackRecords([](PERSOON&, std::uint32_t) {}, {});
    ASSERT_EQ(uitkomst.stand, Stand::Gepakt);
    EXPECT_EQ(ReadFileBytes(path), Header(1) + Slot(0, kB));
    EXPECT_FALSE(QFileInfo::exists(path + "$$$"));
}

TEST_F(DataFilePack, RefusedWhileReadOnlyForOtherThreads)
{
    const QByteArray bytes = Header(1) + Slot(1, kA);
    DataFile<PERSOON>& f = Bound(bytes);
    nsStirwen::ReadOnlyMode = true;
    nsStirwen::StoreThreadId = 1;
    // The refusal is an ordinary Ongewijzigd result, reached with ReadOnlyMode on and
    // StoreThreadId set to 1. Both go back before the checks.
    const auto uitkomst = f.PackRecords([](PERSOON&, std::uint32_t) {}, {});
    nsStirwen::ReadOnlyMode = false;
    nsStirwen::StoreThreadId = 0;
    EXPECT_EQ(uitkomst.stand, Stand::Ongewijzigd);
    EXPECT_EQ(ReadFileBytes(path), bytes);
}

} // namespace

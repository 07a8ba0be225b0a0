// Reading a whole data file in blocks (ReadAll), appending many records with
// one opening (AppendAll) and overwriting a run of slots (WriteAll): each must
// give what one call per slot gives.

#include "StoreTestSupport.h"

#include "base/DeveloperLog.h"
#include "base/nsStirwen.h"
#include "platform/StwError.h"
#include "store/DataFile.h"

#include <algorithm>
#include <vector>

namespace {

const PERSOON kA = Pattern<PERSOON>(10);

// One visited slot as the tests compare it. The record is kept as bytes, so a difference in any
// byte of it shows, for deleted slots as well.
struct Seen
{
    std::uint32_t n;
    QByteArray record;
    bool inUse;
    // Compares all three members, so comparing two vectors of Seen checks number, bytes and state
    // of each slot, and the order of the visits too.
    bool operator==(const Seen&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Seen. A failed comparison then names the slot and its state instead of dumping the bytes of
// the struct.
void PrintTo(const Seen& s, std::ostream* os)
{
    *os << "slot " << s.n << (s.inUse ? " in use" : " deleted");
}

using DataFileBulk = PersonFileFixture;

// Collects the callbacks in the order they come and hands the result code back through `code`.
// After a failed read the vector holds the slots visited before the failure.
std::vector<Seen> ReadAllOf(DataFile<PERSOON>& f, int& code)
{
    std::vector<Seen> seen;
    code = f.ReadAll([&](const PERSOON& p, std::uint32_t n, bool inUse) { seen.push_back({n, BytesOf(p), inUse}); });
    return seen;
}

// The reference for ReadAll: one call per slot, from 0 up to the count. Any code other than LeesOk
// becomes "not in use", so a read error looks like a deleted slot here; faults must be cleared
// before this runs.
std::vector<Seen> ReadEachOf(DataFile<PERSOON>& f)
{
    std::vector<Seen> seen;
    const std::uint32_t count = f.Count();
    for (std::uint32_t n = 0; n < count; ++n) {
        PERSOON p;
        const int code = f.LeesRecordUitDataBestand(p, n);
        seen.push_back({n, BytesOf(p), code == objDataFile::LeesOk});
    }
    return seen;
}

// Enough slots for several blocks of a mebibyte, with deleted ones (any nonzero
// status) among them and a torn slot at the end.
QByteArray ManySlots(std::uint32_t count)
{
    QByteArray bytes = Header(3);
    for (std::uint32_t n = 0; n < count; ++n) {
        // Slot 5 gets status 1 and slot 7 gets 0x00010000, whose low 16 bits are zero: a reader
        // that looked at only the low half of the status would take slot 7 for a record in use.
        const std::uint32_t status = n % 97 == 5 ? 1u : (n % 1001 == 7 ? 0x00010000u : 0u);
        // The seed wraps at 256, so slot 20 gets 260 - 256 = 4. Neighbouring slots get different
        // seeds, which makes a shift by one slot visible.
        bytes += Slot(status, Pattern<PERSOON>(static_cast<std::uint8_t>(n * 13)));
    }
    // The tail is four bytes, just as long as a status field, so it looks like the start of
    // another slot but has no record behind it. It must not be counted.
    return bytes + "torn";
}

TEST_F(DataFileBulk, ReadAllGivesEverySlotAsTheSingleReadsDo)
{
    const QByteArray bytes = ManySlots(20000); // about 2.8 MiB: three blocks
    for (bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "memory");
        DataFile<PERSOON>& f = Bound(bytes, direct);
        int code = -1;
        const std::vector<Seen> all = ReadAllOf(f, code);
        EXPECT_EQ(code, objDataFile::LeesOk);
        ASSERT_EQ(all.size(), 20000u);
        EXPECT_EQ(all, ReadEachOf(f));
        // Slot 5 has status 1 and slot 7 has 0x00010000; slot 6 between them has status 0. These
        // fixed checks hold even if both ways of reading made the same mistake.
        EXPECT_FALSE(all[5].inUse);
        EXPECT_FALSE(all[7].inUse);
        EXPECT_TRUE(all[6].inUse);
        // Reading must leave the file alone, the torn tail included.
        EXPECT_EQ(ReadFileBytes(path), bytes);
    }
}

TEST_F(DataFileBulk, ReadAllOfAnEmptyOrMissingFileVisitsNothing)
{
    // No bytes at all, a header without slots, and 30 zero bytes: a 20-byte header plus 10 bytes,
    // too few for a slot of 148. None of them has a whole slot, and that counts as success.
    for (const QByteArray& bytes : {QByteArray(), Header(), QByteArray(30, '\0')}) {
        DataFile<PERSOON>& f = Bound(bytes);
        int code = -1;
        EXPECT_TRUE(ReadAllOf(f, code).empty());
        EXPECT_EQ(code, objDataFile::LeesOk);
    }
    // A data file that was never given a path. Only the absence of visits is required here, not a
    // particular result code.
    DataFile<PERSOON> unbound(true);
    int code = -1;
    EXPECT_TRUE(ReadAllOf(unbound, code).empty());
}

TEST_F(DataFileBulk, ShortReadStopsAtTheLastWholeSlotWithCodeThree)
{
    const QByteArray bytes = ManySlots(10000);
    struct Case
    {
        // The bytes that can be read before the fault strikes. Divided by 148 and rounded down it
        // gives `whole`; the remainder decides the message. A remainder of 0 or 2 ends before the
        // four status bytes are complete, while 40 ends 36 bytes into the record.
        std::int64_t budget;
        std::size_t whole;
        const char* message;
    };
    // The budget counts from the first slot (the header is not read).
    for (const Case& c : {Case{0, 0, "Kan recordinformatie niet lezen uit Persoon"},
                          Case{148 * 8000 + 2, 8000, "Kan recordinformatie niet lezen uit Persoon"},
                          Case{148 * 9000 + 40, 9000, "Kan record niet lezen uit Persoon"}}) {
        for (bool direct : {true, false}) {
            DataFile<PERSOON>& f = Bound(bytes, direct);
            ASSERT_EQ(f.Count(), 10000u);
            QStringList developer;
            // The writer refers to the local `developer`, so the previous writer has to be put
            // back before that list goes out of scope.
            auto previous = ZetDeveloperLogWriter(
                [&](const QString& label, const QString& text) { developer << label + "|" + text; });
            f.ZetTestFaults(objDataFile::TestFaults::Reads(c.budget));
            int code = -1;
            const std::vector<Seen> seen = ReadAllOf(f, code);
            ZetDeveloperLogWriter(previous);
            // The single reads below serve as the reference and need the whole file, so the fault
            // has to go first.
            f.ZetTestFaults({});
            EXPECT_EQ(code, objDataFile::LeesFout);
            // Has to be an ASSERT: std::equal below walks `each` for as many elements as `seen`
            // has, which is only valid while `seen` is not the longer one.
            ASSERT_EQ(seen.size(), c.whole);
            const std::vector<Seen> each = ReadEachOf(f);
            EXPECT_TRUE(std::equal(seen.begin(), seen.end(), each.begin()));
            // Exactly one line is logged, under the label of the single read, although the call
            // was ReadAll.
            EXPECT_EQ(developer, QStringList{QString("objDataFile::LeesRecordUitDataBestand|") + c.message});
        }
    }
}

TEST_F(DataFileBulk, AppendAllLeavesTheBytesOfOneAppendPerRecord)
{
    // Enough records for several written blocks; the torn slot is cut first.
    std::vector<PERSOON> records;
    for (std::uint32_t n = 0; n < 15000; ++n)
        records.push_back(Pattern<PERSOON>(static_cast<std::uint8_t>(n * 31 + 1)));
    // A nonzero counter, 16 recognisable header bytes, a deleted slot and three loose bytes: all
    // but the loose bytes must survive the append unchanged.
    const QByteArray start = Header(2, QByteArray(16, '\x5A')) + Slot(1, kA) + "abc";
    for (bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "memory");
        DataFile<PERSOON>& one = Bound(start, direct);
        for (const PERSOON& p : records)
            ASSERT_TRUE(one.Append(p, false));
        // In memory mode the changes must be flushed before the file on disk can be compared.
        ASSERT_TRUE(one.Flush());
        one.Close();
        const QByteArray expected = ReadFileBytes(path);
        // A header of 20 bytes, the slot that was there and 15000 new ones; the three loose bytes
        // are gone.
        ASSERT_EQ(expected.size(), 20 + 148 * 15001);

        // Starts again from the same bytes, so both results can be compared byte for byte.
        DataFile<PERSOON>& bulk = Bound(start, direct);
        ASSERT_TRUE(bulk.AppendAll(records.data(), static_cast<std::uint32_t>(records.size()), false));
        // IsDirty reports that the file was changed, even though the caller passed false;
        // IsDirtyFlag follows only what the caller asked for.
        EXPECT_TRUE(bulk.IsDirty());
        EXPECT_FALSE(bulk.IsDirtyFlag());
        ASSERT_TRUE(bulk.Flush());
        EXPECT_EQ(bulk.Count(), 15001u);
        bulk.Close();
        EXPECT_EQ(ReadFileBytes(path), expected);
    }
}

TEST_F(DataFileBulk, AppendAllIsRefusedWholeByTheGuardAndOnAnEmptyBatchWritesNothing)
{
    DataFile<PERSOON>& f = Bound(Header() + Slot(0, kA));
    const PERSOON batch[2] = {Pattern<PERSOON>(1), Pattern<PERSOON>(2)};
    // An empty batch succeeds without counting as a change, although it was asked to mark the
    // file.
    EXPECT_TRUE(f.AppendAll(batch, 0, true));
    EXPECT_FALSE(f.IsDirty());
    nsStirwen::ReadOnlyMode = true;
    EXPECT_FALSE(f.AppendAll(batch, 2, true));
    // The mode is global to the program and would otherwise carry over into the checks and tests
    // that follow.
    nsStirwen::ReadOnlyMode = false;
    EXPECT_FALSE(f.IsDirty());
    EXPECT_EQ(ReadFileBytes(path), Header() + Slot(0, kA));
}

TEST_F(DataFileBulk, ShortWriteInAppendAllStoresNoneOfTheRecords)
{
    std::vector<PERSOON> records;
    for (std::uint32_t n = 0; n < 10000; ++n)
        records.push_back(Pattern<PERSOON>(static_cast<std::uint8_t>(n)));
    DataFile<PERSOON>& f = Bound(Header());
    // A mebibyte holds 7084 whole slots of 148 bytes. This budget of 1048630 bytes ends 54 bytes
    // beyond it, so much of the batch has already been written when the fault strikes.
    f.ZetTestFaults(objDataFile::TestFaults::Writes(148 * 7085 + 50)); // inside the second block
    LogCapture log;
    EXPECT_FALSE(f.AppendAll(records.data(), 10000, true));
    f.ZetTestFaults({});
    EXPECT_TRUE(BareLines(log).contains("Kan record niet toevoegen aan Persoon"));
    EXPECT_EQ(ShownErrors(), QStringList{"Kan record niet toevoegen aan Persoon"});
    // The bytes end up as they were, but an append that got past its opening still counts as a
    // change.
    EXPECT_TRUE(f.IsDirty());
    // The 7085 slots that were written whole are cut away as well: a batch goes in completely or
    // not at all.
    EXPECT_EQ(f.Count(), 0u);
    EXPECT_EQ(ReadFileBytes(path), Header());
    // The cut left a usable file: the same batch is taken once the fault is cleared.
    ASSERT_TRUE(f.AppendAll(records.data(), 10000, true));
    QByteArray expected = Header();
    for (std::uint32_t n = 0; n < 10000; ++n)
        expected += Slot(0, records[n]);
    EXPECT_EQ(ReadFileBytes(path), expected);
}

} // namespace
// Records for slots first .. first + count - 1, none equal to what is there.
std::vector<PERSOON> NewRecords(std::uint32_t count)
{
    // The seeds start at 200 and step by 7, wrapping at 256: record 8 gets 256 - 256 = 0.
    std::vector<PERSOON> records;
    for (std::uint32_t n = 0; n < count; ++n)
        records.push_back(Pattern<PERSOON>(static_cast<std::uint8_t>(n * 7 + 200)));
    return records;
}

TEST_F(DataFileBulk, WriteAllLeavesTheBytesOfOneWritePerRecord)
{
    // Deleted slots in the run come back in use, as Write does; the header,
    // the slots around the run and the torn tail keep their bytes.
    const QByteArray start = ManySlots(20000);
    // The run covers slots 100 to 15099 of 20000, so there are slots on both sides of it that must
    // stay the same.
    const std::uint32_t first = 100, count = 15000; // two blocks and a part
    const std::vector<PERSOON> records = NewRecords(count);
    for (bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "memory");
        DataFile<PERSOON>& one = Bound(start, direct);
        for (std::uint32_t i = 0; i < count; ++i)
            ASSERT_TRUE(one.Write(records[i], first + i, false));
        ASSERT_TRUE(one.Flush());
        one.Close();
        const QByteArray expected = ReadFileBytes(path);
        // Without this the comparison below would also pass if neither way of writing had changed
        // anything.
        ASSERT_NE(expected, start);

        DataFile<PERSOON>& bulk = Bound(start, direct);
        EXPECT_EQ(bulk.WriteAll(first, records.data(), count, false), count);
        EXPECT_TRUE(bulk.IsDirty());
        EXPECT_FALSE(bulk.IsDirtyFlag());
        ASSERT_TRUE(bulk.Flush());
        bulk.Close();
        EXPECT_EQ(ReadFileBytes(path), expected);
    }
}

TEST_F(DataFileBulk, WriteAllBeyondTheCountOrRefusedWritesNothing)
{
    const QByteArray start = Header() + Slot(0, kA) + Slot(1, kA) + Slot(0, kA);
    const std::vector<PERSOON> records = NewRecords(3);
    struct Case
    {
        std::uint32_t first, count;
        bool readOnly;
    };
    // The first three runs end past the three slots. In the fourth, first + count wraps to 1 in 32
    // bits, so a bounds check on that sum would let it through. The fifth is empty, and the last
    // one fits but is stopped by the read-only mode.
    for (const Case& c : {Case{0, 4, false}, Case{2, 2, false}, Case{3, 1, false},
                          Case{0xFFFFFFFFu, 2, false}, Case{0, 0, false}, Case{0, 3, true}}) {
        DataFile<PERSOON>& f = Bound(start);
        nsStirwen::ReadOnlyMode = c.readOnly;
        EXPECT_EQ(f.WriteAll(c.first, records.data(), c.count, true), 0u) << c.first << " " << c.count;
        nsStirwen::ReadOnlyMode = false;
        EXPECT_FALSE(f.IsDirty());
        EXPECT_EQ(ReadFileBytes(path), start);
    }
}

TEST_F(DataFileBulk, ShortWriteInWriteAllKeepsTheWholeSlotsBeforeItAndPutsTheTornOneBack)
{
    const QByteArray start = ManySlots(12000);
    const std::uint32_t first = 10;
    const std::vector<PERSOON> records = NewRecords(11000);
    struct Case
    {
        std::int64_t budget;
        std::uint32_t whole;
    };
    // Inside the first block, on a slot boundary, inside the second block.
    for (const Case& c : {Case{0, 0}, Case{148 * 3 + 1, 3}, Case{148 * 4, 4}, Case{148 * 7085 + 50, 7085}}) {
        for (bool direct : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.budget << (direct ? " direct" : " memory"));
            DataFile<PERSOON>& f = Bound(start, direct);
            // The fault passes again after the short write, so the torn slot can go back.
            objDataFile::TestFaults faults = objDataFile::TestFaults::Writes(c.budget);
            faults.transient = true;
            f.ZetTestFaults(faults);
            // The shown errors pile up over the runs, so only those after this point belong to the
            // call under test.
            const qsizetype shown = ShownErrors().size();
            EXPECT_EQ(f.WriteAll(first, records.data(), 11000, true), c.whole);
            f.ZetTestFaults({});
            EXPECT_EQ(ShownErrors().mid(shown), QStringList{"Kan record niet schrijven naar Persoon"});
            EXPECT_TRUE(f.IsDirty());
            ASSERT_TRUE(f.Flush());
            f.Close();
            QByteArray expected = start;
            // Unlike AppendAll, the slots before the failure stay written. Slot first + i starts
            // at 20 + 148 * (10 + i), so record 0 goes to byte 1500, with status 0 even where the
            // slot was deleted.
            for (std::uint32_t i = 0; i < c.whole; ++i)
                expected.replace(20 + 148 * (first + i), 148, Slot(0, records[i]));
            EXPECT_EQ(ReadFileBytes(path), expected);
        }
    }
}

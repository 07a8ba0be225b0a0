// Appending, overwriting and deleting records, the deleted-slot counter, the
// change flags and what a failure half-way leaves, each checked on the bytes of
// the file.

#include "StoreTestSupport.h"

#include "base/DeveloperLog.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/StwError.h"
#include "store/DataFile.h"

#include <functional>
#include <memory>

namespace {

// Four records with different seeds, so the expected bytes show which change wrote which slot.
const PERSOON kA = Pattern<PERSOON>(10), kB = Pattern<PERSOON>(70), kC = Pattern<PERSOON>(140),
              kD = Pattern<PERSOON>(200);
// Header bytes that nothing may change but a pack.
const QByteArray kFirst16 = QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10");

class DataFileChange : public PersonFileFixture
{
protected:
    // Reads the file itself, past the DataFile. In memory mode a change is therefore only sure to
    // show up here after a Flush.
    QByteArray OnDisk() const { return ReadFileBytes(path); }
};

// ---- the happy paths, step by step, in both modes

struct Step
{
    const char* what;
    std::function<bool(DataFile<PERSOON>&)> run;
    // The complete file expected once the step is done, not only the part it touches, so a stray
    // write elsewhere fails too.
    QByteArray after;
};

// The parameter is the mode: true works directly on the file, false in memory.
class ChangeSequence : public DataFileChange, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ChangeSequence, TouchesOnlyTheBytesItMust)
{
    const bool direct = GetParam();
    DataFile<PERSOON>& f = Bound(Header(0, kFirst16) + Slot(0, kA), direct);
    // Each step starts from what the previous one left, so the order matters. The counter counts
    // calls of Delete, not deleted slots: deleting slot 0 twice gives 2, and writing over that
    // slot brings it back in use while the counter stays at 2.
    const std::vector<Step> steps = {
        {"append to the end", [](auto& d) { return d.Append(kB, true); },
         Header(0, kFirst16) + Slot(0, kA) + Slot(0, kB)},
        {"overwrite the last slot", [](auto& d) { return d.Write(kC, 1, true); },
         Header(0, kFirst16) + Slot(0, kA) + Slot(0, kC)},
        {"delete the first slot", [](auto& d) { return d.Delete(0, false); },
         Header(1, kFirst16) + Slot(1, kA) + Slot(0, kC)},
        {"delete it again", [](auto& d) { return d.Delete(0, false); },
         Header(2, kFirst16) + Slot(1, kA) + Slot(0, kC)},
        {"append after a delete", [](auto& d) { return d.Append(kD, true); },
         Header(2, kFirst16) + Slot(1, kA) + Slot(0, kC) + Slot(0, kD)},
        {"write over a deleted slot", [](auto& d) { return d.Write(kB, 0, true); },
         Header(2, kFirst16) + Slot(0, kB) + Slot(0, kC) + Slot(0, kD)},
        {"reset the counter", [](auto& d) { return d.SetDeletedCount(0) && d.GetDeletedCount() == 0; },
         Header(0, kFirst16) + Slot(0, kB) + Slot(0, kC) + Slot(0, kD)},
    };
    for (const Step& step : steps) {
        EXPECT_TRUE(step.run(f)) << step.what;
        // In memory mode the file is not looked at between the steps; the size is checked in both
        // modes, and the bytes after the Flush below.
        if (direct) {
            EXPECT_EQ(OnDisk().toHex(), step.after.toHex()) << step.what;
        }
        EXPECT_EQ(f.Size(), std::uint32_t(step.after.size())) << step.what;
    }
    EXPECT_TRUE(f.Flush());
    EXPECT_EQ(OnDisk().toHex(), steps.back().after.toHex());
    // Slot 0 was deleted twice and then written over, so it has to read as a normal record again.
    PERSOON got;
    EXPECT_EQ(f.LeesRecordUitDataBestand(got, 0), objDataFile::LeesOk);
    EXPECT_EQ(BytesOf(got), BytesOf(kB));
}

INSTANTIATE_TEST_SUITE_P(Modes, ChangeSequence, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Direct" : "Memory"; });

TEST_F(DataFileChange, AppendCutsATornSlotAway)
{
    struct Case
    {
        QByteArray before, after;
    };
    // In the first case three loose bytes after the last slot make way for the new one. In the
    // second the file is shorter than its header: the five bytes stay, 15 zeros fill the header up
    // to 20, and the slot follows.
    for (const Case& c :
         {Case{Header() + Slot(0, kA) + "xyz", Header() + Slot(0, kA) + Slot(0, kB)},
          Case{QByteArray("abcde"), QByteArray("abcde") + QByteArray(15, '\0') + Slot(0, kB)}}) {
        DataFile<PERSOON>& f = Bound(c.before);
        ASSERT_TRUE(f.Append(kB, true));
        EXPECT_EQ(OnDisk().toHex(), c.after.toHex());
    }
}

TEST_F(DataFileChange, RefusedNumbersChangeNothing)
{
    const QByteArray before = Header(0, kFirst16) + Slot(0, kA) + Slot(0, kB);
    struct Case
    {
        const char* what;
        std::function<bool(DataFile<PERSOON>&)> run;
        const char* line; // in test mode; empty for none
    };
    // Valid slots are 0 and 1. A refused write logs the number and the count, with -1 shown as the
    // unsigned 4294967295; a refused delete logs nothing.
    const Case cases[] = {
        {"write at the count", [](auto& d) { return d.Write(kC, 2, true); },
         "Recordnummer te hoog bij schrijven naar Persoon (schrijf record 2, aantal 2)"},
        {"write at -1", [](auto& d) { return d.Write(kC, std::uint32_t(-1), true); },
         "Recordnummer te hoog bij schrijven naar Persoon (schrijf record 4294967295, aantal 2)"},
        {"delete at the count", [](auto& d) { return d.Delete(2, true); }, ""},
        {"delete far beyond", [](auto& d) { return d.Delete(1000, true); }, ""},
    };
    for (const Case& c : cases) {
        DataFile<PERSOON>& f = Bound(before);
        // Asked before the test mode and the capture begin, so the captured lines can only come
        // from the refused call.
        ASSERT_EQ(f.Count(), 2u);
        nsStirwen::TestMode = true;
        LogCapture log;
        EXPECT_FALSE(c.run(f)) << c.what;
        nsStirwen::TestMode = false;
        // An empty `line` means that no log line at all may appear, rather than one empty line.
        EXPECT_EQ(BareLines(log), *c.line ? QStringList{c.line} : QStringList{}) << c.what;
        EXPECT_EQ(OnDisk(), before) << c.what;
        EXPECT_FALSE(f.IsDirty()) << c.what;
        EXPECT_FALSE(f.IsDirtyFlag()) << c.what;
    }
}

TEST_F(DataFileChange, WriteToAMissingFileIsRefused)
{
    // A data file of its own, bound to a path where nothing exists. Init reports the missing file
    // to the user, and the write that follows must not create it.
    DataFile<PERSOON> f(true);
    EXPECT_FALSE(f.Init(WorkPath("t_sp.qdt"), "Persoon"));
    EXPECT_EQ(ShownErrors(), QStringList{"Bestand " + WorkPath("t_sp.qdt") + " is niet aanwezig"});
    EXPECT_FALSE(f.Write(kA, 0, true));
    EXPECT_FALSE(dir.Exists("bomen/werk/t_sp.qdt"));
    EXPECT_FALSE(f.IsDirty());
}

TEST_F(DataFileChange, MarkDirtyOnlyEverRaisesTheCallersFlag)
{
    struct Case
    {
        bool before, mark, after;
    };
    // The four combinations: the flag afterwards is `before` or `mark`. Passing false never lowers
    // a flag that was raised earlier.
    for (const Case& c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true},
                          Case{true, true, true}}) {
        // A fresh file for each operation, since the state left by one would hide what the next
        // one does.
        for (int op = 0; op < 3; ++op) {
            DataFile<PERSOON>& f = Bound(Header() + Slot(0, kA));
            f.SetDirty(c.before);
            // As long as nothing has been changed, IsDirty depends on the caller's flag alone.
            EXPECT_EQ(f.IsDirty(), c.before);
            const bool done = op == 0   ? f.Append(kB, c.mark)
                              : op == 1 ? f.Write(kB, 0, c.mark)
                                        : f.Delete(0, c.mark);
            ASSERT_TRUE(done);
            EXPECT_EQ(f.IsDirtyFlag(), c.after) << op;
            // True even in the row where `before` and `mark` are both false: the change itself is
            // enough.
            EXPECT_TRUE(f.IsDirty()) << op;
        }
    }
    DataFile<PERSOON>& f = Bound(Header() + Slot(0, kA));
    // Setting the counter rewrites the header on disk but raises neither flag, so it does not
    // count as a change to the records.
    EXPECT_TRUE(f.SetDeletedCount(5));
    EXPECT_FALSE(f.IsDirty());
    EXPECT_FALSE(f.IsDirtyFlag());
    EXPECT_EQ(OnDisk(), Header(5) + Slot(0, kA));
}

TEST_F(DataFileChange, ChangedFileStaysMarkedAfterClose)
{
    DataFile<PERSOON>& f = Bound(Header() + Slot(0, kA));
    ASSERT_TRUE(f.Append(kB, true));
    // The archive attribute is the mark of a changed file. It is set as soon as the append is
    // done, together with the return to read-only.
    EXPECT_EQ(Attributes(path), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    f.Close();
    // Only a successful save of the tree takes the mark away.
    EXPECT_EQ(Attributes(path), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    // Switching the mode after the Close must leave the mark in place as well.
    EXPECT_TRUE(f.SetDirect(false));
    EXPECT_EQ(Attributes(path), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(DataFileChange, TestModeLinesOfAWriteComeBetweenTheOpenings)
{
    QByteArray bytes = Header();
    for (int i = 0; i < 6; ++i)
        bytes += Slot(0, kA);
    DataFile<PERSOON>& f = Bound(bytes);
    // Asked before the test mode goes on, to keep the captured lines down to those of the write.
    ASSERT_EQ(f.Count(), 6u);
    nsStirwen::TestMode = true;
    LogCapture log;
    ASSERT_TRUE(f.Write(kB, 5, true));
    // The order is fixed: the file becomes writable, the write and both dirty states are logged,
    // and the file goes back to read-only with the archive mark.
    EXPECT_EQ(BareLines(log),
              QStringList({"Zet attribuut " + path + " op lezen-schrijven ", "Persoon: write #5",
                           "Persoon: dirty true", "Persoon: realdirty true",
                           "Zet attribuut " + path + " op alleen-lezen archief "}));
}

TEST_F(DataFileChange, TestModeLinesOfADelete)
{
    QByteArray bytes = Header();
    for (int i = 0; i < 8; ++i)
        bytes += Slot(0, kA);
    DataFile<PERSOON>& f = Bound(bytes);
    nsStirwen::TestMode = true;
    LogCapture log;
    ASSERT_TRUE(f.Delete(7, false));
    QStringList own;
    // A delete opens the file more than once, so its attribute lines are left out and only the
    // lines of the delete itself are compared.
    for (const QString& line : BareLines(log))
        if (!line.startsWith("Zet attribuut ")) own << line;
    // "dirty" shows what the caller passed, here false; "realdirty" is true because the file did
    // change.
    EXPECT_EQ(own, QStringList({"Persoon: delete #7", "Persoon: dirty false", "Persoon: realdirty true"}));
}

// The attribute changes of the test-mode log that make the file writable (or
// read-only).
int Switches(const LogCapture& log, bool writable)
{
    int n = 0;
    // A line with " op alleen-lezen" makes the file read-only, and other attribute lines make it
    // writable. The comparison with `writable` picks the wanted kind: with true it counts the
    // lines without that text, with false those that have it.
    for (const QString& line : BareLines(log))
        if (line.startsWith(QStringLiteral("Zet attribuut ")) && line.contains(QStringLiteral(" op alleen-lezen")) != writable)
            ++n;
    return n;
}

TEST_F(DataFileChange, AWriteSessionOpensForWritingOnceAndMakesTheFileReadOnlyOnceAtItsEnd)
{
    const QByteArray before = Header() + Slot(0, kA) + Slot(0, kA) + Slot(0, kA);
    // Counter 1 from the one delete, slot 0 overwritten, slot 1 deleted, slot 2 untouched and the
    // appended record last.
    const QByteArray after = Header(1) + Slot(0, kC) + Slot(1, kA) + Slot(0, kA) + Slot(0, kB);
    DataFile<PERSOON>& f = Bound(before);
    nsStirwen::TestMode = true;
    LogCapture log;
    {
        // The session lasts until the end of this block, so the checks on the file after the
        // closing brace see it finished.
        SchrijfSessie buiten{&f};
        {
            SchrijfSessie binnen{&f}; // sessions nest: the inner end changes nothing
            ASSERT_TRUE(f.Append(kB, true));
        }
        // The session does not get in the way of reading: the record appended within it can be
        // read back at once.
        PERSOON got;
        ASSERT_EQ(f.LeesRecordUitDataBestand(got, 3), objDataFile::LeesOk) << "reads through the same handle";
        EXPECT_EQ(BytesOf(got), BytesOf(kB));
        ASSERT_TRUE(f.Write(kC, 0, true));
        ASSERT_TRUE(f.Delete(1, true));
        EXPECT_EQ(f.Count(), 4u);
        EXPECT_EQ(Attributes(path) & FILE_ATTRIBUTE_READONLY, 0u) << "writable while the session lasts";
    }
    EXPECT_EQ(OnDisk().toHex(), after.toHex()) << "the same bytes as single changes";
    EXPECT_EQ(Attributes(path), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(Switches(log, true), 1) << BareLines(log).join('\n').toStdString();
    EXPECT_EQ(Switches(log, false), 1) << BareLines(log).join('\n').toStdString();

    // Without a session every change opens for writing (a delete twice: the
    // slot, then the counter) and goes back to read-only.
    DataFile<PERSOON>& g = Bound(before);
    // The test mode is still on, so emptying the capture lets the counts below start at zero for
    // the changes without a session.
    log.Clear();
    ASSERT_TRUE(g.Append(kB, true));
    ASSERT_TRUE(g.Write(kC, 0, true));
    ASSERT_TRUE(g.Delete(1, true));
    EXPECT_EQ(OnDisk().toHex(), after.toHex());
    // One opening each for the append and the write and two for the delete: 1 + 1 + 2 = 4, against
    // a single one with a session.
    EXPECT_EQ(Switches(log, true), 4) << "a delete opens twice";
    EXPECT_EQ(Switches(log, false), 4);
}

// ---- failures

TEST_F(DataFileChange, FailedOpeningForWritingChangesNothing)
{
    const QByteArray before = Header() + Slot(0, kA);
    for (int op = 0; op < 3; ++op) {
        DataFile<PERSOON>& f = Bound(before);
        ASSERT_EQ(f.Count(), 1u);
        // Only openings for writing fail; reading still works. The fault strikes before any byte
        // is written.
        f.ZetTestFaults(objDataFile::TestFaults::Opens([](StwOpenMode mode) { return mode == StwOpenMode::Write; }));
        const bool done = op == 0 ? f.Append(kB, true) : op == 1 ? f.Write(kB, 0, true) : f.Delete(0, true);
        EXPECT_FALSE(done) << op;
        EXPECT_EQ(OnDisk(), before) << op;
        // The change never got past its opening, so it does not count, even though the caller
        // passed true.
        EXPECT_FALSE(f.IsDirty()) << op;
    }
    // One message for each of the three operations.
    EXPECT_EQ(ShownErrors().size(), 3);
}

TEST_F(DataFileChange, AnotherReaderKeepsWritersOut)
{
    const QByteArray before = Header() + Slot(0, kA);
    DataFile<PERSOON>& f = Bound(before);
    // Stays open until the end of the test, so the append finds the file in use and cannot open it
    // for writing.
    StwFileStream reader(path, StwOpenMode::Read);
    EXPECT_FALSE(f.Append(kB, true));
    EXPECT_EQ(OnDisk(), before);
    // The user gets one message, and its text names the cause: another process is using the file.
    ASSERT_EQ(ShownErrors().size(), 1);
    EXPECT_TRUE(ShownErrors()[0].contains("wordt door een ander proces gebruikt."));
}

// ---- a write that comes up short

enum class Op
{
    Append,
    AppendAll, // three records at once
    Write,     // slot 0
    Delete,    // slot 0
    Counter    // the deleted-slot counter set to 0x01020304
};

// One row of the failure table: the change to try, the fault that interrupts it, and what must be
// logged and shown.
struct FailCase
{
    const char* name;
    Op op;
    // The budgets pick the spot. 2 ends inside the 4-byte status and 14 is 10 bytes into the
    // record; 2 * 148 + 7 stops in the third slot; 4 + 18 lets the status of a delete through and
    // leaves the 20-byte header two bytes short.
    std::function<objDataFile::TestFaults()> faults; // made fresh for each run
    // The label the developer log must carry. AppendAll reports under the label of Append.
    const char* label;
    const char* message;
    // Shown to the user: the message, or only the failed opening's explanation.
    bool messageShown = true;
};

// Makes a fault strike once and then let writes through again, which is what putting back
// overwritten bytes needs.
objDataFile::TestFaults Passing(objDataFile::TestFaults faults)
{
    faults.transient = true;
    return faults;
}

// The n-th opening in the given mode fails (counted from 1).
std::function<bool(StwOpenMode)> FailNthOpen(StwOpenMode mode, int n)
{
    // The counter is shared because a std::function copies its lambda, and all copies have to
    // count together. Openings in the other mode are not counted: for Write and 2, the sequence
    // Write, Read, Write fails at the third opening. Every call of FailNthOpen starts a new
    // counter.
    auto seen = std::make_shared<int>(0);
    return [=](StwOpenMode m) { return m == mode && ++*seen == n; };
}

// The slot is already deleted and the counter is not zero, so restoring has to bring back status 1
// and counter 3; putting zeros there would be noticed.
const QByteArray kFailBefore = Header(3, kFirst16) + Slot(1, kA);

// An append is cut back even under a lasting fault; what a change overwrote in
// place goes back once the fault has passed (the disk took the bytes before).
const FailCase kFailCases[] = {
    {"AppendNothingWritten", Op::Append, [] { return objDataFile::TestFaults::Writes(0); },
     "objDataFile::Append", "Kan recordinformatie niet toevoegen aan Persoon"},
    {"AppendStatusShort", Op::Append, [] { return objDataFile::TestFaults::Writes(2); },
     "objDataFile::Append", "Kan recordinformatie niet toevoegen aan Persoon"},
    {"AppendRecordShort", Op::Append, [] { return objDataFile::TestFaults::Writes(14); },
     "objDataFile::Append", "Kan record niet toevoegen aan Persoon"},
    {"AppendAllFirstSlotShort", Op::AppendAll, [] { return objDataFile::TestFaults::Writes(100); },
     "objDataFile::Append", "Kan record niet toevoegen aan Persoon"},
    {"AppendAllAfterTwoSlots", Op::AppendAll, [] { return objDataFile::TestFaults::Writes(2 * 148 + 7); },
     "objDataFile::Append", "Kan record niet toevoegen aan Persoon"},
    {"WriteStatusShort", Op::Write, [] { return Passing(objDataFile::TestFaults::Writes(3)); },
     "objDataFile::Write", "Kan recordinformatie niet schrijven naar Persoon"},
    {"WriteRecordShort", Op::Write, [] { return Passing(objDataFile::TestFaults::Writes(14)); },
     "objDataFile::Write", "Kan record niet schrijven naar  Persoon"},
    {"DeleteStatusShort", Op::Delete, [] { return Passing(objDataFile::TestFaults::Writes(1)); },
     "objDataFile::Delete", "Kan record niet verwijderen in Persoon"},
    {"DeleteHeaderWriteShort", Op::Delete, [] { return Passing(objDataFile::TestFaults::Writes(4 + 18)); },
     "objDataFile::Delete", "Kan fileheader niet schrijven in Persoon"},
    {"DeleteHeaderReadShort", Op::Delete, [] { return objDataFile::TestFaults::Reads(4 + 10); },
     "objDataFile::Delete", "Kan fileheader niet lezen in Persoon"},
    {"DeleteReopenReadFails", Op::Delete,
     [] { return objDataFile::TestFaults::Opens(FailNthOpen(StwOpenMode::Read, 1)); }, "objDataFile::Delete",
     "Kan bestand niet in lees-modus openen Persoon", false},
    {"DeleteReopenWriteFails", Op::Delete,
     [] { return objDataFile::TestFaults::Opens(FailNthOpen(StwOpenMode::Write, 2)); }, "objDataFile::Delete",
     "Kan bestand niet in schrijf-modus openen Persoon", false},
    {"CounterHeaderShort", Op::Counter, [] { return Passing(objDataFile::TestFaults::Writes(17)); },
     "objDataFile::SetDeletedCount", "Kan fileheader niet schrijven in Persoon"},
    {"CounterHeaderReadShort", Op::Counter, [] { return objDataFile::TestFaults::Reads(10); },
     "objDataFile::SetDeletedCount", "Kan fileheader niet lezen in Persoon"},
};

// Runs the same change twice in the test below, first with the fault and then without it. It
// always passes false for the caller's flag, so IsDirtyFlag has to stay down.
bool RunOp(DataFile<PERSOON>& f, Op op)
{
    const PERSOON three[] = {kB, kC, kD};
    switch (op) {
    case Op::Append:
        return f.Append(kB, false);
    case Op::AppendAll:
        return f.AppendAll(three, 3, false);
    case Op::Write:
        return f.Write(kB, 0, false);
    case Op::Delete:
        return f.Delete(0, false);
    case Op::Counter:
        // Four different bytes, so a byte that is missing or out of order in the stored counter
        // shows.
        return f.SetDeletedCount(0x01020304);
    }
    return false;
}

class FailHalfWay : public DataFileChange, public ::testing::WithParamInterface<FailCase>
{
};

TEST_P(FailHalfWay, IsLoggedRaisedAndLeavesTheFileReadable)
{
    const FailCase& c = GetParam();
    DataFile<PERSOON>& f = Bound(kFailBefore);
    // Asked before the fault is set, so the budget is spent on the change alone.
    ASSERT_EQ(f.Count(), 1u);
    f.ZetTestFaults(c.faults());
    QStringList developer;
    auto previous = ZetDeveloperLogWriter(
        [&](const QString& label, const QString& text) { developer << label + "|" + text; });
    LogCapture log;
    EXPECT_FALSE(RunOp(f, c.op));
    // Has to happen before `developer` goes out of scope, since the writer refers to it.
    ZetDeveloperLogWriter(previous);
    f.ZetTestFaults({});
    EXPECT_TRUE(developer.contains(QString(c.label) + "|" + c.message)) << developer.join('\n').toStdString();
    EXPECT_TRUE(BareLines(log).contains(c.message)); // in every mode
    const QStringList shown = ShownErrors();
    // Exactly one message reaches the user, even where several steps follow the failure.
    ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
    // When an opening fails, the opening itself has told the user why; the message in the table
    // then goes only to the logs.
    if (c.messageShown)
        EXPECT_EQ(shown[0], c.message);
    else
        EXPECT_NE(shown[0], c.message);
    // Whatever the step that failed, the file ends with the bytes it had: an append is cut off
    // again and an overwritten slot or header is put back.
    EXPECT_EQ(OnDisk().toHex(), kFailBefore.toHex());
    // A change that got past its opening counts as one; the counter never does.
    EXPECT_EQ(f.IsDirty(), c.op != Op::Counter);
    EXPECT_FALSE(f.IsDirtyFlag());
    // The return to read-only must happen on the failing path too.
    EXPECT_EQ(Attributes(path) & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);
    // Once the fault is gone the same change is taken.
    const QByteArray after = OnDisk();
    ASSERT_TRUE(RunOp(f, c.op));
    const QByteArray now = OnDisk();
    // The expected bytes show what each change leaves alone: a write brings the deleted slot back
    // in use but keeps counter 3, and deleting a slot that was already deleted still raises the
    // counter to 4.
    switch (c.op) {
    case Op::Append:
        EXPECT_EQ(now, kFailBefore + Slot(0, kB));
        break;
    case Op::AppendAll:
        EXPECT_EQ(now, kFailBefore + Slot(0, kB) + Slot(0, kC) + Slot(0, kD));
        break;
    case Op::Write:
        EXPECT_EQ(now, Header(3, kFirst16) + Slot(0, kB));
        break;
    case Op::Delete:
        EXPECT_EQ(now, Header(4, kFirst16) + Slot(1, kA));
        break;
    case Op::Counter:
        EXPECT_EQ(now, Header(0x01020304, kFirst16) + Slot(1, kA));
        break;
    }
    EXPECT_EQ(after, kFailBefore);
}

INSTANTIATE_TEST_SUITE_P(Table, FailHalfWay, ::testing::ValuesIn(kFailCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The bytes cannot be put back while the disk refuses every write: the slot
// the write tore is never read as a record, the file takes no more changes and
// the program goes read-only, with a message.
TEST_F(DataFileChange, LastingFaultUnderAnInPlaceWriteMakesTheSlotUnusableAndTheTreeReadOnly)
{
    // The write below switches the whole program to read-only, so the mode is kept here to be put
    // back afterwards.
    const bool alleenLezen = nsStirwen::ReadOnlyMode.load();
    DataFile<PERSOON>& f = Bound(Header(0, kFirst16) + Slot(0, kA) + Slot(0, kC));
    // This fault is not transient: after 14 bytes, 4 of status and 10 of record, every further
    // write fails as well, including the one that should restore the slot.
    f.ZetTestFaults(objDataFile::TestFaults::Writes(14));
    LogCapture log;
    EXPECT_FALSE(f.Write(kB, 0, true));
    EXPECT_TRUE(log.Contains("Persoon: wijziging niet teruggedraaid"));
    // First the ordinary message about the failed write, then a second one saying that the program
    // is now read-only.
    ASSERT_EQ(ShownErrors().size(), 2) << ShownErrors().join(u'\n').toStdString();
    EXPECT_EQ(ShownErrors()[0], "Kan record niet schrijven naar  Persoon");
    EXPECT_TRUE(ShownErrors()[1].contains("alleen-lezen")) << ShownErrors()[1].toStdString();
    EXPECT_TRUE(nsStirwen::ReadOnlyMode.load());
    // The file keeps its own refusal whatever the program's mode.
    nsStirwen::ReadOnlyMode = alleenLezen;
    EXPECT_TRUE(f.HeeftDuurzameFout());
    // On disk the slot is torn: 14 bytes of the new record over the old one.
    const QByteArray schijf = OnDisk();
    // Slot 0 starts right after the 20-byte header. It matches neither the old nor the new record,
    // which is why it may not be read.
    EXPECT_NE(schijf.mid(20, 148), Slot(0, kA));
    EXPECT_NE(schijf.mid(20, 148), Slot(0, kB));

    f.ZetTestFaults({});
    PERSOON gelezen;
    // The fault is cleared, so the bytes can be read again; the refusal comes from what the
    // DataFile remembers about the torn slot. Slot 1 was not touched and still reads normally.
    EXPECT_EQ(f.LeesRecordUitDataBestand(gelezen, 0), objDataFile::LeesFout);
    EXPECT_EQ(f.LeesRecordUitDataBestand(gelezen, 1), objDataFile::LeesOk);
    EXPECT_EQ(BytesOf(gelezen), BytesOf(kC));
    std::vector<std::pair<std::uint32_t, bool>> bezocht;
    EXPECT_EQ(f.ReadAll([&](const PERSOON&, std::uint32_t n, bool inUse) { bezocht.emplace_back(n, inUse); }),
              objDataFile::LeesOk);
    // ReadAll does not stop at the torn slot. It visits slot 0 as not in use, goes on to slot 1
    // and reports success.
    EXPECT_EQ(bezocht, (std::vector<std::pair<std::uint32_t, bool>>{{0, false}, {1, true}}));
    // No later change reaches the file, the disk well again or not.
    EXPECT_FALSE(f.Write(kD, 1, true));
    EXPECT_FALSE(f.Append(kD, true));
    EXPECT_EQ(OnDisk(), schijf);
}

TEST_F(DataFileChange, DeletedCounterFailuresReachTheCaller)
{
    {
        // 19 bytes are one short of a header, so the counter cannot be read. GetDeletedCount has
        // no code to return for that and throws.
        DataFile<PERSOON>& f = Bound(QByteArray(19, '\x01'));
        try {
            f.GetDeletedCount();
            FAIL() << "no exception";
        } catch (const StwError& e) {
            EXPECT_EQ(e.Message(), "Kan fileheader niet lezen in Persoon");
        }
    }
    {
        // A failed opening tells the user itself; the counter is refused.
        DataFile<PERSOON>& f = Bound(Header(2) + Slot(0, kA));
        f.ZetTestFaults(objDataFile::TestFaults::Opens([](StwOpenMode) { return true; }));
        // With every opening failing, SetDeletedCount returns false instead of throwing, and the
        // user sees one message.
        EXPECT_FALSE(f.SetDeletedCount(0));
        EXPECT_EQ(ShownErrors().size(), 1);
        f.ZetTestFaults({});
        // Neither the file nor the counter read back from it may have changed once openings work
        // again.
        EXPECT_EQ(OnDisk(), Header(2) + Slot(0, kA));
        EXPECT_EQ(f.GetDeletedCount(), 2);
    }
}

} // namespace

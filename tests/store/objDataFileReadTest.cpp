// Sizes, counting and reading of a data file, its two modes, creating a file and
// the open failure as the user sees it.

#include "StoreTestSupport.h"

#include "base/DeveloperLog.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/StwError.h"
#include "store/DataFile.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

// The length of a whole slot: four status bytes plus the record. The log line calls this sum the
// Recordlengte.
constexpr std::uint32_t S = 148;
const PERSOON kA = Pattern<PERSOON>(10), kB = Pattern<PERSOON>(70), kC = Pattern<PERSOON>(140);

using DataFileRead = PersonFileFixture;

struct SizeCase
{
    const char* name;
    QByteArray bytes;
    std::uint32_t count;
    bool checks;
};

// The file has to be exactly 20 + count * 148 bytes to pass the check. 19 bytes is one short of a
// header and counts as no slots; the last row has 319 bytes where 316 are expected, and its torn
// tail is not counted as a third slot.
const SizeCase kSizeCases[] = {
    {"Empty", {}, 0, false},
    {"ShortHeader", QByteArray(19, '\0'), 0, false},
    {"HeaderOnly", Header(), 0, true},
    {"TwoSlots", Header() + Slot(0, kA) + Slot(0, kB), 2, true},
    {"TwoSlotsAndTorn", Header() + Slot(0, kA) + Slot(0, kB) + "abc", 2, false},
};

class Sizes : public DataFileRead, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P(Sizes, CountWholeSlotsOnly)
{
    const SizeCase& c = GetParam();
    DataFile<PERSOON>& f = Bound(c.bytes);
    // The capture starts after binding, so the list below holds only what Size, Count and
    // CheckSize log.
    LogCapture log;
    EXPECT_EQ(f.Size(), std::uint32_t(c.bytes.size()));
    EXPECT_EQ(f.Count(), c.count);
    EXPECT_EQ(f.CheckSize(), c.checks);
    if (!c.checks) {
        const QString line =
            QStringLiteral("Persoon: bestandsgrootte niet correct: %1 ipv %2. Records: %3. Recordlengte: 148")
                .arg(c.bytes.size())
                .arg(20 + c.count * S)
                .arg(c.count);
        EXPECT_EQ(BareLines(log), QStringList{line});
    }
    // Filled with a known record beforehand, so the comparison can show that a refused read leaves
    // the caller's record alone.
    PERSOON got = kC;
    // Numbers run from 0, so the count itself is the first number outside the file.
    EXPECT_EQ(f.LeesRecordUitDataBestand(got, c.count), objDataFile::LeesBuiten);
    EXPECT_EQ(BytesOf(got), BytesOf(kC));
    EXPECT_EQ(ReadFileBytes(path), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, Sizes, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFileRead, MissingFileHasNothingAndShowsNothing)
{
    // Made by hand with a path at which no file was put, since Init has to fail here.
    DataFile<PERSOON> f(true);
    EXPECT_FALSE(f.Init(WorkPath("t_sp.qdt"), "Persoon"));
    const QStringList atInit{"Bestand " + WorkPath("t_sp.qdt") + " is niet aanwezig"};
    EXPECT_EQ(ShownErrors(), atInit);
    LogCapture log;
    EXPECT_EQ(f.Size(), 0u);
    EXPECT_EQ(f.Count(), 0u);
    PERSOON got = kA;
    EXPECT_EQ(f.LeesRecordUitDataBestand(got, 0), objDataFile::LeesBuiten);
    EXPECT_FALSE(f.CheckSize());
    // A missing file is measured as 0 bytes, which gives the same line as an empty one: a lone
    // header of 20 is expected.
    EXPECT_EQ(BareLines(log),
              QStringList{"Persoon: bestandsgrootte niet correct: 0 ipv 20. Records: 0. Recordlengte: 148"});
    EXPECT_EQ(ShownErrors(), atInit) << "reading shows nothing more";
}

TEST_F(DataFileRead, NumbersAtOrBeyondTheCountAreRefusedWithTheirLogLine)
{
    DataFile<PERSOON>& f = Bound(Header() + Slot(0, kA) + Slot(0, kB));
    ASSERT_EQ(f.Count(), 2u);
    nsStirwen::TestMode = true;
    // 2 is the first number past the end. 4294967295 is the largest 32-bit value: a bounds check
    // that first added 1 would wrap to 0 and let it through.
    for (std::uint32_t n : {2u, 4294967295u}) {
        // A new capture for each number, so the exact comparison sees one line and not those of
        // the round before.
        LogCapture log;
        PERSOON got = kC;
        EXPECT_EQ(f.LeesRecordUitDataBestand(got, n), objDataFile::LeesBuiten);
        EXPECT_EQ(BytesOf(got), BytesOf(kC));
        EXPECT_EQ(BareLines(log),
                  QStringList{QStringLiteral("Recordnummer te hoog bij lezen uit Persoon (schrijf "
                                             "record %1, aantal 2)")
                                  .arg(n)});
    }
    PERSOON last;
    EXPECT_EQ(f.LeesRecordUitDataBestand(last, 1), objDataFile::LeesOk);
    EXPECT_EQ(BytesOf(last), BytesOf(kB));
}

TEST_F(DataFileRead, AnyNonZeroStatusReadsAsDeletedWithItsBytes)
{
    // Neither status is 1, so a reader that tested for 1 and not for "other than zero" would take
    // both slots for live records.
    DataFile<PERSOON>& f = Bound(Header() + Slot(0, kA) + Slot(0xFFFFFFFF, kB) + Slot(7, kC));
    PERSOON got;
    EXPECT_EQ(f.LeesRecordUitDataBestand(got, 1), objDataFile::LeesVerwijderd);
    EXPECT_EQ(BytesOf(got), BytesOf(kB));
    EXPECT_EQ(f.LeesRecordUitDataBestand(got, 2), objDataFile::LeesVerwijderd);
    EXPECT_EQ(BytesOf(got), BytesOf(kC));
}

TEST_F(DataFileRead, ShortReadsGiveCodeThreeToTheDeveloperLogOnly)
{
    struct Case
    {
        std::int64_t budget;
        const char* message;
        int filled; // bytes of the record that arrived
    };
    // A slot is read as four status bytes and then the record. A budget of 3 breaks off inside the
    // status, so nothing reaches the record; 14 covers the status and the first 10 bytes of the
    // record.
    for (const Case& c : {Case{3, "Kan recordinformatie niet lezen uit Persoon", 0},
                          Case{4 + 10, "Kan record niet lezen uit Persoon", 10}}) {
        for (bool direct : {true, false}) {
            DataFile<PERSOON>& f = Bound(Header() + Slot(0, kA), direct);
            // Counting opens or loads the file before the fault is set, so the budget is spent on
            // the record read alone, in both modes.
            ASSERT_EQ(f.Count(), 1u);
            QStringList developer;
            auto previous = ZetDeveloperLogWriter(
                [&](const QString& label, const QString& text) { developer << label + "|" + text; });
            LogCapture log;
            f.ZetTestFaults(objDataFile::TestFaults::Reads(c.budget));
            PERSOON got = kC;
            EXPECT_EQ(f.LeesRecordUitDataBestand(got, 0), objDataFile::LeesFout);
            // Put back before the checks, because the lambda refers to a list that lives for this
            // round only.
            ZetDeveloperLogWriter(previous);
            EXPECT_EQ(developer, QStringList{QString("objDataFile::LeesRecordUitDataBestand|") + c.message});
            EXPECT_TRUE(log.Lines().isEmpty());
            EXPECT_EQ(BytesOf(got).left(c.filled), BytesOf(kA).left(c.filled));
            // A record read that breaks off has already overwritten part of the caller's record:
            // here 10 bytes of kA followed by the rest of kC. After LeesFout the contents must not
            // be used.
            EXPECT_EQ(BytesOf(got).mid(c.filled), BytesOf(kC).mid(c.filled));
            f.ZetTestFaults({});
            EXPECT_EQ(f.LeesRecordUitDataBestand(got, 0), objDataFile::LeesOk); // still open for reading
        }
    }
}

TEST_F(DataFileRead, OpenFailureIsShownWithTheFolderAboveTheWorkingFolder)
{
    DataFile<PERSOON>& f = Bound(Header() + Slot(0, kA));
    // Binding left the file read-only, which would stop the other stream from opening it for
    // writing.
    WriteFileAttributes(path, 0);
    StwFileStream other(path, StwOpenMode::Write); // another writer has the file
    EXPECT_EQ(f.Count(), 0u);
    PERSOON got = kB;
    // A file that cannot be opened counts as having 0 slots, so even number 0 is outside it. The
    // answer is LeesBuiten, not LeesFout.
    EXPECT_EQ(f.LeesRecordUitDataBestand(got, 0), objDataFile::LeesBuiten);
    EXPECT_EQ(BytesOf(got), BytesOf(kB));
    const QString expected = "Het bestand Persoon (" + path +
                             ") wordt door een ander proces gebruikt.\r\n\r\nSchakel automatische backup- en "
                             "synchronisatieprocessen uit voor de map " +
                             dir.FilePath("bomen");
    // Twice the same text: Count and the read each try to open the file, and each failure is
    // shown.
    EXPECT_EQ(ShownErrors(), QStringList({expected, expected}));
    other.Close();
    EXPECT_EQ(f.Count(), 1u); // the next access tries again
}

// Binding made the file read-only; reading keeps one handle and sets no
// attribute.
TEST_F(DataFileRead, ReadingKeepsOneHandleAndSetsNoAttribute)
{
    DataFile<PERSOON>& f = Bound(Header() + Slot(0, kA));
    nsStirwen::TestMode = true;
    LogCapture log;
    EXPECT_TRUE(f.Open(StwOpenMode::Read));
    // The second call finds the file already open in this mode and must succeed as well.
    EXPECT_TRUE(f.Open(StwOpenMode::Read));
    EXPECT_EQ(f.Count(), 1u);
    EXPECT_TRUE(BareLines(log).filter("Zet attribuut").isEmpty()) << BareLines(log).join('|').toStdString();
    EXPECT_EQ(Attributes(path), FILE_ATTRIBUTE_READONLY);
}

TEST_F(DataFileRead, CloseWithNothingOpenLeavesTheAttributes)
{
    DataFile<PERSOON>& f = Bound(Header());
    // This removes the read-only attribute that binding set. If Close set attributes without an
    // open file, it would show up below.
    WriteFileAttributes(path, FILE_ATTRIBUTE_ARCHIVE);
    f.Close();
    EXPECT_EQ(Attributes(path), FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(DataFileRead, SetDirtyDrivesBothFlags)
{
    DataFile<PERSOON>& f = Bound(Header());
    // Called through the base class, to prove that the one call sets both the state the base
    // reports and the flag of the data file.
    abcFile& base = f;
    base.SetDirty(true);
    EXPECT_TRUE(base.IsDirty());
    EXPECT_TRUE(f.IsDirtyFlag());
    base.SetDirty(false);
    EXPECT_FALSE(base.IsDirty());
    EXPECT_FALSE(f.IsDirtyFlag());
}

// ---- memory mode

TEST_F(DataFileRead, MemoryModeChangesReachTheDiskOnlyThroughFlush)
{
    const QByteArray before = Header() + Slot(0, kA);
    DataFile<PERSOON>& f = Bound(before, false);
    ASSERT_TRUE(f.Append(kB, true));
    EXPECT_EQ(f.Count(), 2u);
    // Size follows the image, 20 + 2 * 148 = 316 bytes, while the file on disk still has 168.
    EXPECT_EQ(f.Size(), 20u + 2 * S);
    EXPECT_EQ(ReadFileBytes(path), before);

    abcFile& base = f;
    base.Close(); // the image goes unsaved
    EXPECT_EQ(f.Count(), 1u);

    // The image was reloaded from disk after Close, so kC lands in slot 1, where the lost kB had
    // been.
    ASSERT_TRUE(f.Append(kC, true));
    EXPECT_TRUE(base.Flush());
    EXPECT_EQ(ReadFileBytes(path), before + Slot(0, kC));
    EXPECT_EQ(Attributes(path), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(base.Flush());
    EXPECT_EQ(ReadFileBytes(path), before + Slot(0, kC));

    // Switching mode reloads from the disk.
    EXPECT_TRUE(base.SetDirect(true));
    PERSOON got;
    EXPECT_EQ(f.LeesRecordUitDataBestand(got, 1), objDataFile::LeesOk);
    EXPECT_EQ(BytesOf(got), BytesOf(kC));
}

// A memory-mode flush writes the image only when it holds a change the file
// does not: a file read and left alone stays the same file (no rewrite of the
// same bytes), a change or a file cut behind the store's back is written whole.
TEST_F(DataFileRead, AMemoryFlushWritesOnlyAnImageTheFileDoesNotHold)
{
    struct Geval
    {
        const char* naam;
        // The step between loading the image and flushing it.
        std::function<void(DataFile<PERSOON>&, const QString& pad)> doe;
        // True when the flush must put a new file in place of the old one.
        bool herschreven;
        QByteArray daarna;
    };
    const QByteArray twee = Header() + Slot(0, kA) + Slot(0, kB);
    const Geval gevallen[] = {
        {"read and left alone", [](DataFile<PERSOON>&, const QString&) {}, false, twee},
        {"a record appended", [](DataFile<PERSOON>& f, const QString&) { ASSERT_TRUE(f.Append(kC, true)); },
         true, twee + Slot(0, kC)},
        {"a slot deleted", [](DataFile<PERSOON>& f, const QString&) { ASSERT_TRUE(f.Delete(1, true)); }, true,
         Header(1) + Slot(0, kA) + Slot(1, kB)},
        {"the file cut behind the store's back",
         [](DataFile<PERSOON>&, const QString& pad) {
             QFile bestand(pad);
             // Binding made the file read-only, so the owner's write permission has to come back
             // before it can be cut.
             bestand.setPermissions(bestand.permissions() | QFileDevice::WriteOwner);
             // 30 bytes leaves the header and the first 10 bytes of slot 0. The flush must notice
             // this although the image itself has no change.
             ASSERT_TRUE(bestand.resize(30));
         },
         true, twee},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        DataFile<PERSOON>& f = Bound(twee, false);
        PERSOON gelezen;
        // This read loads the image. Without it the last case would load the file after it was
        // cut, and there would be nothing left to restore.
        ASSERT_EQ(f.LeesRecordUitDataBestand(gelezen, 1), objDataFile::LeesOk);
        // A failed ASSERT inside the lambda only leaves the lambda; this wrapper makes it end the
        // test as well.
        ASSERT_NO_FATAL_FAILURE(g.doe(f, path));
        struct stat voor = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &voor), 0);
        EXPECT_TRUE(f.Flush());
        struct stat na = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &na), 0);
        // The inode number shows whether the file was replaced, since a flush that writes puts a
        // new file under the name. Comparing bytes could not tell a rewrite of the same contents
        // from no write at all.
        EXPECT_EQ(voor.st_ino != na.st_ino, g.herschreven);
        EXPECT_EQ(ReadFileBytes(path), g.daarna);
        // Written once, the image is the file again: a second flush leaves it.
        EXPECT_TRUE(f.Flush());
        struct stat weer = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &weer), 0);
        EXPECT_EQ(weer.st_ino, na.st_ino);
        EXPECT_EQ(ReadFileBytes(path), g.daarna);
    }
}

TEST_F(DataFileRead, MemoryModeFileDestroyedWithoutFlushKeepsTheOldBytes)
{
    const QByteArray before = Header() + Slot(0, kA);
    {
        DataFile<PERSOON>& f = Bound(before, false);
        ASSERT_TRUE(f.Append(kB, true));
        ASSERT_TRUE(f.Delete(0, false));
        // Destroys the bound object, after which f refers to nothing. The block ends here so that
        // it cannot be used further on.
        file.reset();
    }
    EXPECT_EQ(ReadFileBytes(path), before);
}

TEST_F(DataFileRead, FlushInDirectModeChangesNothing)
{
    DataFile<PERSOON>& f = Bound(Header() + Slot(0, kA));
    // Makes sure the file is open before the flush, so the test does not pass merely because there
    // was nothing to flush.
    ASSERT_EQ(f.Count(), 1u);
    const std::uint32_t attributes = Attributes(path);
    nsStirwen::TestMode = true;
    LogCapture log;
    EXPECT_TRUE(f.Flush());
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_EQ(Attributes(path), attributes);
}

TEST_F(DataFileRead, FailedFlushAnswersFalseShowsWhyAndKeepsTheImage)
{
    const QByteArray before = Header() + Slot(0, kA);
    DataFile<PERSOON>& f = Bound(before, false);
    ASSERT_TRUE(f.Append(kB, true));
    // Without the read-only attribute the other stream can open the file for writing, and that is
    // what makes the flush fail.
    WriteFileAttributes(path, 0);
    StwFileStream other(path, StwOpenMode::Write);
    EXPECT_FALSE(f.Flush());
    ASSERT_EQ(ShownErrors().size(), 1);
    EXPECT_TRUE(ShownErrors().front().contains(path)) << ShownErrors().front().toStdString();
    other.Close();
    EXPECT_EQ(ReadFileBytes(path), before); // never torn
    EXPECT_EQ(f.Count(), 2u);
    // Still dirty, so the unsaved record is not forgotten and a later flush can try again.
    EXPECT_TRUE(f.IsDirty());
    // A switch to direct mode would drop the image: it is refused and kept.
    WriteFileAttributes(path, 0);
    other.Open(path, StwOpenMode::Write);
    abcFile& base = f;
    // The switch needs a successful flush first. As that fails, the object stays in memory mode
    // with both records.
    EXPECT_FALSE(base.SetDirect(true));
    other.Close();
    EXPECT_FALSE(f.IsDirect());
    EXPECT_EQ(f.Count(), 2u);
    // With the other stream closed the same image goes to disk, including the record that two
    // attempts could not save.
    EXPECT_TRUE(f.Flush());
    EXPECT_EQ(ReadFileBytes(path), before + Slot(0, kB));
}

TEST_F(DataFileRead, SwitchToDirectModeWritesUnsavedChangesFirst)
{
    const QByteArray before = Header() + Slot(0, kA);
    DataFile<PERSOON>& f = Bound(before, false);
    ASSERT_TRUE(f.Append(kB, true));
    abcFile& base = f;
    // There is no Flush call in this test: the switch itself has to save kB before direct mode
    // starts reading from the file.
    EXPECT_TRUE(base.SetDirect(true));
    EXPECT_TRUE(f.IsDirect());
    EXPECT_EQ(ReadFileBytes(path), before + Slot(0, kB));
    EXPECT_EQ(f.Count(), 2u);
    EXPECT_TRUE(ShownErrors().isEmpty());
}

TEST_F(DataFileRead, MemoryModeLoadOfAFileInUseIsShownAndFindsNothing)
{
    DataFile<PERSOON>& f = Bound(Header() + Slot(0, kA), false);
    WriteFileAttributes(path, 0);
    StwFileStream other(path, StwOpenMode::Write);
    EXPECT_EQ(f.Count(), 0u);
    PERSOON got = kB;
    EXPECT_EQ(f.LeesRecordUitDataBestand(got, 0), objDataFile::LeesBuiten);
    // With no image loaded there is nothing to append to. If this were accepted, a later flush
    // could write a file that lacks kA.
    EXPECT_FALSE(f.Append(kB, true));
    // The number of messages is left open; what matters is that there is one at least and that
    // they all name this file as in use.
    const QStringList shown = ShownErrors();
    ASSERT_FALSE(shown.isEmpty());
    for (const QString& message : shown)
        EXPECT_TRUE(message.startsWith("Het bestand Persoon (" + path + ") wordt door een ander proces gebruikt."))
            << message.toStdString();
    other.Close();
    EXPECT_EQ(f.Count(), 1u);
    EXPECT_EQ(ReadFileBytes(path), Header() + Slot(0, kA));
}

// ---- creating

TEST_F(DataFileRead, CreateMakesAHeaderOnlyFileOnce)
{
    // Create does not make the folder: the next test shows it failing where the folder is missing.
    dir.MakeDir("bomen/werk");
    const QString target = WorkPath("t_sf.qdt");
    DataFile<FEIT> f(true);
    EXPECT_TRUE(f.Create(target));
    EXPECT_EQ(ReadFileBytes(target), Header());
    EXPECT_TRUE(Attributes(target) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(f.GetFileName(), QString()); // not bound

    // Not a valid size for a data file, so Create must neither repair nor replace what it finds,
    // and still answers true.
    const QByteArray other = Header(3) + "xyz";
    const QString existing = PutFile("t_so.qdt", other);
    DataFile<OVERLIJDEN> g(true);
    EXPECT_TRUE(g.Create(existing));
    EXPECT_EQ(ReadFileBytes(existing), other);
    // An existing file is not made read-only either; that happens only to a file Create has made
    // itself.
    EXPECT_EQ(Attributes(existing), 0u);
}

TEST_F(DataFileRead, CreateFailuresLeaveNoFile)
{
    DataFile<FEIT> f(true);
    EXPECT_FALSE(f.Create(dir.FilePath("ontbreekt/t_sf.qdt")));

    dir.MakeDir("bomen/werk");
    const QString target = WorkPath("t_sf.qdt");
    // Lets 7 of the 20 header bytes through, so the file already exists when the write fails and
    // has to be removed again.
    f.ZetTestFaults(objDataFile::TestFaults::Writes(7));
    LogCapture log;
    EXPECT_FALSE(f.Create(target));
    // One message for two failures: the missing folder above only answered false and showed
    // nothing.
    EXPECT_EQ(ShownErrors(), QStringList{"Kan geen header maken voor " + target});
    EXPECT_TRUE(BareLines(log).contains("Kan geen header maken voor " + target));
    EXPECT_FALSE(QFileInfo::exists(target));
}

} // namespace

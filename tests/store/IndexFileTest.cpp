// The index file on disk: its layout, binding, reading, the whole-file rewrite
// beside its "old" companion, the two modes, the flags and the store guard.

#include "StoreTestSupport.h"

#include "base/DeveloperLog.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "store/StoreFileSupport.h"
#include "platform/StwThread.h"
#include "store/IndexFile.h"
#include "store/StoreGuard.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <chrono>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

#pragma pack(push, 1)
// Packed to eight bytes without padding, so an entry in memory takes the same room as its two
// little-endian words in the file. The sizes worked out in the tests (20 for the header, then 8
// for each entry) rest on this.
struct Entry
{
    // The one field the owner's order looks at; two entries with equal keys rank the same whatever
    // their payloads.
    std::uint32_t key = 0;
    // Takes no part in the ordering, which lets the tests see whether an entry travelled whole
    // when a sort or an insertion moved it.
    std::uint32_t payload = 0;
};
#pragma pack(pop)

// The owner of an index: orders entries by key, unsigned.
struct Owner
{
    // Both arguments are read as whole entries, so a search key is passed as an Entry whose
    // payload does not count. The keys are compared, not subtracted: a difference cut to 16 bits
    // would make keys 0 and 0x10000 look equal.
    std::int16_t CompareKey(const void* key, const void* entry)
    {
        const auto a = static_cast<const Entry*>(key)->key;
        const auto b = static_cast<const Entry*>(entry)->key;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    // Takes positions in the raw array and hands the work to CompareKey, so sorting and searching
    // follow one and the same order.
    std::int16_t CompareEntries(std::int32_t i, std::int32_t j, void* entries)
    {
        return CompareKey(&static_cast<Entry*>(entries)[i], &static_cast<Entry*>(entries)[j]);
    }
    // Exchanges whole entries, so a payload stays with its key while the array is sorted.
    void Swap(std::int32_t i, std::int32_t j, void* entries)
    {
        std::swap(static_cast<Entry*>(entries)[i], static_cast<Entry*>(entries)[j]);
    }
};

// Builds the bytes expected of an index file: a header of 20 zero bytes, then key and payload of
// each entry. Two entries give 20 + 2 * 8 = 36 bytes. The entries are laid down in the order
// given, without sorting, so a file with a damaged order can be made too.
QByteArray Image(std::initializer_list<Entry> entries)
{
    QByteArray bytes(20, '\0');
    for (const Entry& e : entries)
        bytes += Le32(e.key) + Le32(e.payload);
    return bytes;
}

// Lends each test an owner, a path and the helpers to make, fill and inspect an index. The index
// is bound to the address of the fixture's owner, so it must not outlive the fixture; the tests
// hold it in a local pointer, which goes first.
class IndexFileTest : public StoreFixture
{
protected:
    // The index comes back unbound: it has no file until Init is called. The flag picks direct
    // mode (true) or memory mode (false).
    std::unique_ptr<IndexFile<Entry>> Make(bool direct = true)
    {
        return std::make_unique<IndexFile<Entry>>(BindKeyCompare<&Owner::CompareKey>(&owner),
                                                  BindEntryCompare<&Owner::CompareEntries>(&owner),
                                                  BindEntrySwap<&Owner::Swap>(&owner), direct);
    }
    // An index bound to a file holding the given bytes and read.
    std::unique_ptr<IndexFile<Entry>> Open(const QByteArray& bytes, bool direct = true)
    {
        // A repeated call puts a fresh file at the same path, so loops over cases can start anew.
        path = PutFile("t_xpi.qdt", bytes);
        auto index = Make(direct);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. A failed bind or read is reported here and the test goes on with the
        // index as it is.
        EXPECT_TRUE(index->Init(path, "Geboorte index"));
        EXPECT_TRUE(index->Read());
        return index;
    }
    // Copies the entries out through Count and the index operator, so what is compared is what a
    // user of the index would see.
    static std::vector<Entry> Entries(IndexFile<Entry>& index)
    {
        std::vector<Entry> out;
        for (std::uint32_t i = 0; i < index.Count(); ++i)
            out.push_back(index[i]);
        return out;
    }
    // The companion's name is the full file name with "old" glued on, without a dot: t_xpi.qdt has
    // t_xpi.qdtold.
    QByteArray Old() const { return ReadFileBytes(path + "old"); }
    bool OldExists() const { return dir.Exists("bomen/werk/t_xpi.qdtold"); }

    Owner owner;
    QString path;
};

// Compares the payload as well, unlike the owner's order, so a test notices an entry with the
// right key and the wrong payload.
bool operator==(const Entry& a, const Entry& b)
{
    return a.key == b.key && a.payload == b.payload;
}

// ---- layout and reading

struct ReadCase
{
    // Becomes the last part of the test's name through the generator below, so it must be unique
    // in the table and hold no spaces.
    const char* name;
    QByteArray bytes;
    std::vector<Entry> entries;
};

class IndexFileRead : public IndexFileTest, public ::testing::WithParamInterface<ReadCase>
{
};

// The entry count is the room behind the header divided by 8, rounded down, while Size counts
// every byte. With two entries and "abc" the file has 39 bytes: (39 - 20) / 8 gives 2 entries, and
// Size answers 39.
TEST_P(IndexFileRead, TakesWholeEntriesAfterTheHeader)
{
    auto index = Open(GetParam().bytes);
    EXPECT_EQ(Entries(*index), GetParam().entries);
    EXPECT_EQ(index->Size(), static_cast<std::uint32_t>(GetParam().bytes.size()));
}

// The edges of the layout: no bytes at all is a valid empty index, 27 bytes is one short of header
// plus entry, and a header filled with 'x' changes nothing about the entries behind it. A file of
// 1 to 19 bytes is another matter, tested further down as a failure.
const ReadCase kReadCases[] = {
    {"Empty", QByteArray(), {}},
    {"HeaderOnly", QByteArray(20, '\0'), {}},
    {"HeaderAndLessThanAnEntry", QByteArray(27, '\0'), {}},
    {"TwoEntries", Image({{1, 10}, {2, 20}}), {{1, 10}, {2, 20}}},
    {"TwoEntriesAndATail", Image({{1, 10}, {2, 20}}) + "abc", {{1, 10}, {2, 20}}},
    {"HeaderIsIgnored", QByteArray(20, 'x') + Le32(7) + Le32(70), {{7, 70}}},
};

INSTANTIATE_TEST_SUITE_P(Table, IndexFileRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A long index is read in stretches side by side (more than 8 MiB of entries):
// every entry lands in its place, in file order, whatever the count (below the
// split, just above it, many blocks with a last one not full) and with bytes
// behind the last whole entry.
TEST_F(IndexFileTest, LongFileIsReadWholeAndInFileOrder)
{
    struct Case
    {
        std::uint32_t count;
        QByteArray tail;
    };
    // 8 MiB holds 1,048,576 entries of 8 bytes. The first count stays one entry below that, the
    // second passes it by 8193, and 2,500,003 entries make 20,000,024 bytes. The last case repeats
    // that count with five bytes too few for another entry.
    const Case cases[] = {
        {(8u << 20) / 8 - 1, {}},
        {(8u << 20) / 8 + 8193, {}},
        {2'500'003u, {}},
        {2'500'003u, QByteArray("abcde")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<Entry> expected(c.count);
        QByteArray bytes(20, '\0');
        // The bytes added by resize are not initialized; the loop below fills each of them, four
        // for the key and four for the payload.
        bytes.resize(20 + qsizetype{c.count} * 8);
        for (std::uint32_t i = 0; i < c.count; ++i) {
            // Ascending keys, so the order check leaves them; a payload that
            // differs at every place, so an entry read into another place shows.
            expected[i] = Entry{3 * i + 1, i * 2654435761u ^ 0xA5A5A5A5u};
            qToLittleEndian<std::uint32_t>(expected[i].key, bytes.data() + 20 + std::size_t{i} * 8);
            qToLittleEndian<std::uint32_t>(expected[i].payload, bytes.data() + 24 + std::size_t{i} * 8);
        }
        bytes += c.tail;
        auto index = Open(bytes);
        // Fatal, so a wrong count is reported by itself before the entries are compared.
        ASSERT_EQ(index->Count(), c.count);
        EXPECT_TRUE(Entries(*index) == expected);
        EXPECT_EQ(index->Size(), static_cast<std::uint32_t>(bytes.size()));
        // The tail is not in memory: the first write leaves the entries alone.
        if (!c.tail.isEmpty()) {
            // The forced write lays down header and entries from memory, so the file ends five
            // bytes shorter and is otherwise the same.
            ASSERT_TRUE(index->Write(true));
            EXPECT_TRUE(ReadFileBytes(path) == bytes.left(bytes.size() - c.tail.size()));
        }
    }
}

TEST_F(IndexFileTest, ShortHeaderFailsWithTheAliasInBothLogs)
{
    // Tries 1, 10 and 19 bytes: the shortest, a middle one and one byte short of a whole header.
    for (int size = 1; size < 20; size += 9) {
        SCOPED_TRACE(size);
        path = PutFile("t_xpi.qdt", QByteArray(size, '\1'));
        auto index = Make();
        // Binding looks at the presence of the file, not at its contents, so Init succeeds and the
        // short header comes to light in Read.
        ASSERT_TRUE(index->Init(path, "Geboorte index"));
        LogCapture log;
        QStringList developer;
        // The writer holds a reference to the local list, so the previous writer must be put back
        // before the list goes out of scope. For that reason no fatal assertion stands between the
        // two calls: it would leave the test with the local writer still in place.
        auto previous = ZetDeveloperLogWriter([&](const QString&, const QString& text) { developer << text; });
        EXPECT_FALSE(index->Read());
        ZetDeveloperLogWriter(previous);
        EXPECT_EQ(BareLines(log), QStringList{"Kan informatie van bestand Geboorte index niet lezen"});
        EXPECT_EQ(developer.size(), 1);
        EXPECT_TRUE(developer.value(0).contains("Kan informatie van bestand Geboorte index niet lezen"));
        EXPECT_EQ(index->Count(), 0u);
        EXPECT_TRUE(ShownErrors().isEmpty()) << "the caller tells the user";
    }
}

TEST_F(IndexFileTest, FileThatCannotBeOpenedFailsTheRead)
{
    path = PutFile("t_xpi.qdt", Image({{1, 10}, {2, 20}}));
    auto index = Make();
    ASSERT_TRUE(index->Init(path, "Geboorte index"));
    // The swap comes after Init, so the refusal belongs to Read. The name still exists, which
    // makes this a file that cannot be opened and not one that is missing.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path)); // a folder in the file's place
    EXPECT_FALSE(index->Read());
    EXPECT_EQ(index->Count(), 0u);
}

// An index is read whole into memory: a file past the bound is refused with
// its name and the bound before anything is allocated.
TEST_F(IndexFileTest, AFilePastTheBoundIsRefusedBeforeItIsRead)
{
    // The first size is 536,870,932 bytes, 20 past 512 MiB, so the header counts towards the
    // bound. The second, 2,147,483,648, is one more than a signed 32-bit number can hold and would
    // turn negative if it were narrowed to one.
    for (const qint64 grootte : {qint64(20) + (qint64(512) << 20), qint64(2) << 30}) {
        SCOPED_TRACE(grootte);
        path = PutFile("t_xpi.qdt", Image({{1, 10}}));
        ASSERT_TRUE(QFile::resize(path, grootte)); // sparse
        auto index = Make();
        ASSERT_TRUE(index->Init(path, "Geboorte index"));
        LogCapture log;
        EXPECT_FALSE(index->Read());
        EXPECT_EQ(index->Count(), 0u);
        EXPECT_EQ(BareLines(log),
                  QStringList{"Bestand Geboorte index is te groot (meer dan 512 MB): " + path});
    }
}

TEST_F(IndexFileTest, TailVanishesAtTheNextWrite)
{
    // The file starts with 36 bytes of index and three loose ones. No entry is changed, so the
    // shorter file afterwards comes from the forced write alone.
    auto index = Open(Image({{1, 10}, {2, 20}}) + "abc");
    ASSERT_TRUE(index->Write(true));
    EXPECT_EQ(ReadFileBytes(path), Image({{1, 10}, {2, 20}}));
}

TEST_F(IndexFileTest, DamagedOrderIsSortedAndLogged)
{
    LogCapture log;
    // The keys stand as 5, 2, 9, 1 and come out as 1, 2, 5, 9, each with its own payload. Key 9 is
    // then found at position 3, counted from zero, so searching works on the repaired array.
    auto index = Open(Image({{5, 1}, {2, 2}, {9, 3}, {1, 4}}));
    EXPECT_EQ(Entries(*index), (std::vector<Entry>{{1, 4}, {2, 2}, {5, 1}, {9, 3}}));
    EXPECT_EQ(index->GetPosition(Entry{9, 0}, BindKeyCompare<&Owner::CompareKey>(&owner)), 3);
    EXPECT_TRUE(log.Contains("Geboorte index: volgorde van de index was onjuist en is hersteld"));
    // Reading writes nothing.
    EXPECT_EQ(ReadFileBytes(path), Image({{5, 1}, {2, 2}, {9, 3}, {1, 4}}));
}

// Equal keys side by side are in order: the check asks for keys that do not descend. The two
// entries with key 1 keep the order of the file (payload 4 before 3), and no repair is logged.
TEST_F(IndexFileTest, OrderedFileIsTrustedSilently)
{
    LogCapture log;
    auto index = Open(Image({{1, 4}, {1, 3}, {2, 2}}));
    EXPECT_EQ(Entries(*index), (std::vector<Entry>{{1, 4}, {1, 3}, {2, 2}}));
    EXPECT_TRUE(log.Lines().isEmpty());
}

// This index was never bound, so it has no file to miss: Size answers 0 and Read succeeds with
// nothing. A bound index whose file has gone is refused instead, as
// ReadOfAMissingFileIsRefusedNeverEmpty shows.
TEST_F(IndexFileTest, SizeOfAMissingFileIsZero)
{
    auto index = Make();
    EXPECT_EQ(index->Size(), 0u);
    EXPECT_TRUE(index->Read());
    EXPECT_EQ(index->Count(), 0u);
}

// Something other than a file in the index's place (a folder, a pipe) holds no
// index: its size is 0, as for a missing file, and the reason is logged.
TEST_F(IndexFileTest, SizeOfSomethingThatCannotBeOpenedIsZeroAndLogged)
{
    const struct
    {
        const char* what;
        // Puts the other thing at the given path and answers whether that worked, so a failed
        // preparation is not taken for a result of Size.
        std::function<bool(const QString&)> make;
    } cases[] = {
        {"a folder", [](const QString& at) { return QDir().mkdir(at); }},
        {"a pipe", [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; }},
    };
    for (const auto& c : cases) {
        auto index = Open(Image({{1, 1}, {2, 2}}));
        // Shows that Size answers 36 while the file is there, so the 0 further down is due to the
        // exchange.
        ASSERT_EQ(index->Size(), static_cast<std::uint32_t>(Image({{1, 1}, {2, 2}}).size())) << c.what;
        ASSERT_TRUE(QFile::remove(path)) << c.what;
        ASSERT_TRUE(c.make(path)) << c.what;
        QStringList logged;
        auto previous = ZetDeveloperLogWriter([&](const QString& label, const QString&) { logged << label; });
        // Starts at 1, so that a call which throws before it assigns anything cannot pass for an
        // answer of 0.
        std::uint32_t size = 1;
        EXPECT_NO_THROW(size = index->Size()) << c.what;
        ZetDeveloperLogWriter(previous);
        EXPECT_EQ(size, 0u) << c.what;
        EXPECT_TRUE(logged.contains(QStringLiteral("objIndexFile::Size"))) << c.what;
        index.reset();
        // One of these two calls does the work: rmdir takes away the folder, remove the pipe. The
        // path must be free before the next case puts a file there.
        QDir().rmdir(path);
        QFile::remove(path);
    }
}

// A bound index whose file is gone never reads as empty: with an "old"
// companion beside it a rewrite is in progress (waited for, then refused), and
// without one the file is missing. Both are logged and shown.
TEST_F(IndexFileTest, ReadOfAMissingFileIsRefusedNeverEmpty)
{
    // Without a companion the file is removed; with one it is renamed to the companion, which is
    // how a rewrite in progress looks from outside.
    for (const bool old : {false, true}) {
        auto index = Open(Image({{1, 1}, {2, 2}}));
        ASSERT_EQ(index->Count(), 2u);
        SetFileAttributesLogged(path, FILE_ATTRIBUTE_NORMAL);
        if (old)
            ASSERT_TRUE(RenameNoReplace(path, path + "old"));
        else
            ASSERT_TRUE(RemoveFile(path));
        QStringList shown;
        // Errors meant for the user go to a local list for the length of one Read; the previous
        // sink is put back before that list disappears.
        auto previous = StoreSupport::ZetErrorSink([&](const QString& text) { shown << text; });
        EXPECT_FALSE(index->Read()) << old;
        StoreSupport::ZetErrorSink(previous);
        // The two entries read earlier are gone as well: a refused read leaves nothing of the
        // previous contents in memory.
        EXPECT_EQ(index->Count(), 0u) << old;
        const QString expected = old ? "Bestand Geboorte index wordt herschreven (alleen " + path +
                                           "old is aanwezig); probeer het later opnieuw"
                                     : "Bestand " + path + " is niet aanwezig";
        EXPECT_EQ(shown, QStringList{expected}) << old;
        // The reader must not repair anything: the file is not made anew and the companion is not
        // moved back.
        EXPECT_FALSE(dir.Exists("bomen/werk/t_xpi.qdt")) << old;
        EXPECT_EQ(OldExists(), old);
        if (old) RemoveFile(path + "old");
    }
}

// An "old" companion that vanishes while the reader waits: the rewrite ended,
// and the file it published is read.
TEST_F(IndexFileTest, ReadWaitsForARewriteInProgress)
{
    auto index = Open(Image({{1, 1}}));
    SetFileAttributesLogged(path, FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(RenameNoReplace(path, path + "old"));
    std::thread publisher([&] {
        // Gives Read time to start while only the companion is there, so that it has something to
        // wait for.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Published whole, as every rewrite publishes.
        WriteFileBytes(path + ".tmp", Image({{1, 1}, {5, 5}}));
        // The new file must stand in its place before the companion goes. The other way round
        // there would be a moment with neither, which a reader takes for a missing file.
        ReplaceByRename(path + ".tmp", path);
        RemoveFile(path + "old");
    });
    const bool read = index->Read();
    // Joined before any assertion can leave the test: destroying a thread that is still joinable
    // ends the whole program.
    publisher.join();
    ASSERT_TRUE(read);
    EXPECT_EQ(Entries(*index), (std::vector<Entry>{{1, 1}, {5, 5}}));
}

TEST_F(IndexFileTest, CloseEmptiesAndLeavesTheFile)
{
    auto index = Open(Image({{1, 10}}));
    // The write gives the file the attributes of a written index first, so the comparison after
    // Close also covers those marks.
    ASSERT_TRUE(index->Write(true));
    const QByteArray bytes = ReadFileBytes(path);
    const auto attributes = Attributes(path);
    index->Close();
    EXPECT_EQ(index->Count(), 0u);
    EXPECT_EQ(ReadFileBytes(path), bytes);
    EXPECT_EQ(Attributes(path), attributes);
    // Close drops the entries but not the binding: the same index can be read again without
    // another Init.
    EXPECT_TRUE(index->Read());
    EXPECT_EQ(Entries(*index), (std::vector<Entry>{{1, 10}}));
}

// ---- binding and creating

TEST_F(IndexFileTest, InitOfAMissingFileShowsThePath)
{
    auto index = Make();
    const QString missing = WorkPath("t_gri.qdt");
    // Init itself tells the user and names the full path, unlike a short header, where Read leaves
    // that to its caller.
    EXPECT_FALSE(index->Init(missing, "Groep index"));
    EXPECT_EQ(ShownErrors(), QStringList{"Bestand " + missing + " is niet aanwezig"});
}

TEST_F(IndexFileTest, TheWritersInitMakesTheFileReadOnlyAndKeepsItsChangeMark)
{
    path = PutFile("t_xpi.qdt", Image({{1, 1}}));
    WriteFileAttributes(path, FILE_ATTRIBUTE_ARCHIVE);
    nsStirwen::TestMode = true;
    LogCapture log;
    auto index = Make();
    // This makes the index the writer of its tree. It must come before Init, since Init acts on
    // it: it marks the file read-only and tidies the companion.
    index->ZetRepairsCompanions(true);
    EXPECT_TRUE(index->Init(path, "Geboorte index"));
    // The read-only mark is added to the archive mark, not put in its place; the archive mark is
    // the one a write leaves behind on a changed file.
    EXPECT_EQ(Attributes(path), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(index->Count(), 0u); // nothing read yet
    EXPECT_TRUE(BareLines(log).contains(path + " alias 'Geboorte index': initialized"));
}

// A reader of another run's tree binds and reads without marking anything.
TEST_F(IndexFileTest, AReadersInitAndReadLeaveTheAttributes)
{
    path = PutFile("t_xpi.qdt", Image({{1, 1}}));
    WriteFileAttributes(path, FILE_ATTRIBUTE_ARCHIVE);
    auto index = Make();
    EXPECT_TRUE(index->Init(path, "Geboorte index"));
    EXPECT_TRUE(index->Read());
    EXPECT_EQ(index->Count(), 1u);
    EXPECT_EQ(Attributes(path), FILE_ATTRIBUTE_ARCHIVE) << "still writable";
}

struct CompanionCase
{
    const char* name;
    bool file, old;
    // Used by the writer's test. The reader's test takes its expectations from the two flags,
    // because there nothing may change on disk.
    QByteArray result; // empty: Init fails
};

// One entry more than kPrevious, so the bytes tell which of the two files survived. Both must be
// defined above the table that copies them, as objects in one source file are initialized from top
// to bottom.
const QByteArray kNew = Image({{1, 1}, {2, 2}});
const QByteArray kPrevious = Image({{1, 1}});

const CompanionCase kCompanionCases[] = {
    {"FileOnly", true, false, kNew},
    {"OldOnlyIsPutBack", false, true, kPrevious},
    {"BothKeepTheFile", true, true, kNew},
    {"Neither", false, false, {}},
};

class IndexFileCompanion : public IndexFileTest, public ::testing::WithParamInterface<CompanionCase>
{
};

// After the writer's Init no companion is left in any of the four cases. Alone it is renamed back
// to the index, and beside a file it is removed, for the file counts as the finished rewrite.
TEST_P(IndexFileCompanion, TheWritersInitLeavesOneWholeIndex)
{
    const CompanionCase& c = GetParam();
    if (c.file) PutFile("t_xpi.qdt", kNew);
    if (c.old) PutFile("t_xpi.qdtold", kPrevious);
    path = WorkPath("t_xpi.qdt");
    auto index = Make();
    index->ZetRepairsCompanions(true);
    // An empty result stands for the case with neither file: there is nothing to put back, so Init
    // fails and names the path.
    if (c.result.isEmpty()) {
        EXPECT_FALSE(index->Init(path, "Geboorte index"));
        EXPECT_EQ(ShownErrors(), QStringList{"Bestand " + path + " is niet aanwezig"});
    } else {
        EXPECT_TRUE(index->Init(path, "Geboorte index"));
        EXPECT_TRUE(ShownErrors().isEmpty());
        EXPECT_EQ(ReadFileBytes(path), c.result);
        EXPECT_TRUE(Attributes(path) & FILE_ATTRIBUTE_READONLY);
    }
    EXPECT_FALSE(OldExists());
}

// A reader may be looking at another process's rewrite in progress: it moves no
// companion, and an "old" alone is a rewrite it waits for, then refuses.
TEST_P(IndexFileCompanion, AReadersInitMovesNothing)
{
    const CompanionCase& c = GetParam();
    if (c.file) PutFile("t_xpi.qdt", kNew);
    if (c.old) PutFile("t_xpi.qdtold", kPrevious);
    path = WorkPath("t_xpi.qdt");
    auto index = Make();
    if (c.file) {
        ASSERT_TRUE(index->Init(path, "Geboorte index"));
        ASSERT_TRUE(index->Read());
        EXPECT_EQ(Entries(*index), (std::vector<Entry>{{1, 1}, {2, 2}}));
    } else if (c.old) {
        EXPECT_FALSE(index->Init(path, "Geboorte index"));
        EXPECT_EQ(ShownErrors(), QStringList{"Bestand Geboorte index wordt herschreven (alleen " + path +
                                             "old is aanwezig); probeer het later opnieuw"});
    } else {
        EXPECT_FALSE(index->Init(path, "Geboorte index"));
    }
    EXPECT_EQ(dir.Exists("bomen/werk/t_xpi.qdt"), c.file);
    EXPECT_EQ(OldExists(), c.old);
    if (c.old) {
        EXPECT_EQ(Old(), kPrevious);
    }
}

TEST_F(IndexFileTest, AnOldCompanionInUseFailsInitAndIsShown)
{
    PutFile("t_xpi.qdt", kNew);
    const QString old = PutFile("t_xpi.qdtold", kPrevious);
    path = WorkPath("t_xpi.qdt");
    // Held open until the end of the test, so the companion cannot be removed. Without this stream
    // the same two files are the BothKeepTheFile case, in which Init succeeds.
    StwFileStream holder(old, StwOpenMode::Write);
    auto index = Make();
    index->ZetRepairsCompanions(true); // the tree's writer
    EXPECT_FALSE(index->Init(path, "Geboorte index"));
    EXPECT_EQ(ShownErrors(), QStringList{"Initialisatie bestand " + path + " is niet gelukt"});
    // The failed Init leaves both files whole, so a later try can still tidy up.
    EXPECT_EQ(ReadFileBytes(path), kNew);
    EXPECT_EQ(ReadFileBytes(old), kPrevious);
}

INSTANTIATE_TEST_SUITE_P(Table, IndexFileCompanion, ::testing::ValuesIn(kCompanionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IndexFileTest, CreateMakesAnEmptyReadOnlyFileOnlyWhereNoneIs)
{
    const QString fresh = WorkPath("t_cii.qdt");
    // No file has been put in the working folder yet, and Create does not make folders, as the
    // last line of this test shows.
    dir.MakeDir("bomen/werk");
    EXPECT_TRUE(objIndexFile::Create(fresh));
    // The new file has no header yet: zero bytes count as an empty index, and the 20 header bytes
    // come with the first write.
    EXPECT_EQ(ReadFileBytes(fresh), QByteArray());
    EXPECT_EQ(Attributes(fresh) & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);

    const QString existing = PutFile("t_gri.qdt", Image({{3, 3}}));
    EXPECT_FALSE(objIndexFile::Create(existing));
    EXPECT_EQ(ReadFileBytes(existing), Image({{3, 3}}));
    // A refused Create must not mark the file it found: it stays without attributes, hence
    // writable.
    EXPECT_EQ(Attributes(existing), 0u);

    EXPECT_FALSE(objIndexFile::Create(dir.FilePath("no/such/folder/t.qdt")));
}

// ---- writing

TEST_F(IndexFileTest, WriteLaysOutHeaderAndEntriesByteForByte)
{
    auto index = Open(QByteArray());
    ASSERT_TRUE(index->Write(true));
    // Writing an index without entries still lays down the header, so the file grows from 0 to 20
    // bytes.
    EXPECT_EQ(ReadFileBytes(path), QByteArray(20, '\0'));

    // The larger key goes in first, and the file must show key 2 before it. Bytes that all differ
    // make a wrong byte order visible: 0x01020304 is stored as 04 03 02 01.
    index->AddOwn(Entry{0x01020304, 0xA1B2C3D4});
    index->AddOwn(Entry{0x00000002, 0x00000005});
    // The additions reach the index file itself with the fold, so its bytes are compared after
    // this call.
    ASSERT_TRUE(index->FoldJournal());
    EXPECT_EQ(ReadFileBytes(path), QByteArray(20, '\0') + HexBytes("02 00 00 00 05 00 00 00"
                                                                   "04 03 02 01 D4 C3 B2 A1"));
    EXPECT_EQ(Attributes(path), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_FALSE(OldExists());
}

TEST_F(IndexFileTest, WriteInTestModeLogsAndMarksBothFlags)
{
    auto index = Open(Image({{1, 1}}));
    EXPECT_FALSE(index->IsDirty());
    EXPECT_FALSE(index->IsDirtyFlag());
    // Switched on after Open, so binding and reading add nothing to the lines compared below.
    nsStirwen::TestMode = true;
    LogCapture log;
    ASSERT_TRUE(index->Write(true));
    EXPECT_TRUE(index->IsDirty());
    EXPECT_TRUE(index->IsDirtyFlag());
    const QStringList lines = BareLines(log).filter("Geboorte index:");
    // The order counts too: the write is reported first, then the two flags, each with a line of
    // its own.
    EXPECT_EQ(lines, (QStringList{"Geboorte index: write", "Geboorte index: dirty true",
                                  "Geboorte index: realdirty true"}));
}

TEST_F(IndexFileTest, MemoryModeWritesOnlyOnFlush)
{
    auto index = Open(Image({{1, 1}}), false);
    const auto attributes = Attributes(path);
    EXPECT_GE(index->AddOwn(Entry{2, 2}), 0);
    // Without force, a write in memory mode succeeds and leaves the file alone: the new entry
    // waits for Flush, yet both flags are already up.
    EXPECT_TRUE(index->Write(false));
    EXPECT_EQ(ReadFileBytes(path), Image({{1, 1}}));
    EXPECT_EQ(Attributes(path), attributes);
    EXPECT_TRUE(index->IsDirty()) << "the change waits for the flush and counts meanwhile";
    EXPECT_TRUE(index->IsDirtyFlag());

    EXPECT_TRUE(index->Flush());
    EXPECT_EQ(ReadFileBytes(path), Image({{1, 1}, {2, 2}}));
    EXPECT_EQ(Attributes(path), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    // The flush does not lower the flags: they say that the file has changed, not that memory is
    // ahead of it. A caller cannot use them to learn whether there is still something to write.
    EXPECT_TRUE(index->IsDirty());
    EXPECT_TRUE(index->IsDirtyFlag());
}

// Every change of the array in memory mode counts as a change of the file
// until the flush, as a journal record does in direct mode; the file itself
// is not touched.
struct MemoryChange
{
    const char* name;
    // Answers whether the operation itself succeeded, apart from the marking that the test then
    // checks.
    std::function<bool(IndexFile<Entry>&)> change;
};

TEST_F(IndexFileTest, EveryMemoryModeChangeMarksTheFileChanged)
{
    const MemoryChange changes[] = {
        {"Add",
         [](IndexFile<Entry>& i) {
             // AddOwn returns the position of the new entry, or -1 when it is refused.
             return i.AddOwn(Entry{5, 5}) >= 0;
         }},
        {"Append",
         [](IndexFile<Entry>& i) {
             return i.Append(Entry{9, 9});
         }},
        {"SortAndWrite",
         [](IndexFile<Entry>& i) {
             // Key 0 is appended behind key 3, so the sort really has something to move.
             return i.Append(Entry{0, 9}) && i.SortAndWrite();
         }},
        {"AddAt",
         [](IndexFile<Entry>& i) {
             i.AddAt(Entry{1, 7}, 0);
             return true;
         }},
        {"SetCount", [](IndexFile<Entry>& i) { return i.SetCount(4); }},
        {"SetCountZero", [](IndexFile<Entry>& i) { return i.SetCount(0); }},
        {"Delete", [](IndexFile<Entry>& i) { return i.Delete(0, true); }},
        {"DeleteWithoutWrite", [](IndexFile<Entry>& i) { return i.Delete(0, false); }},
        {"EditInPlaceThenWrite",
         [](IndexFile<Entry>& i) {
             // The edit goes straight into the array through the index operator; the write after
             // it, without force, is what marks the index as changed.
             i[1].payload = 77;
             return i.Write(false);
         }},
        {"AddAll",
         [](IndexFile<Entry>& i) {
             return i.AddAll({Entry{4, 4}, Entry{0, 0}});
         }},
    };
    for (const MemoryChange& c : changes) {
        // A new index and a new file for each change, so the flags raised by one case cannot hide
        // a miss in the next.
        auto index = Open(Image({{1, 1}, {3, 3}}), false);
        const auto attributes = Attributes(path);
        ASSERT_FALSE(index->IsDirty()) << c.name;
        ASSERT_TRUE(c.change(*index)) << c.name;
        EXPECT_TRUE(index->IsDirty()) << c.name;
        EXPECT_EQ(ReadFileBytes(path), Image({{1, 1}, {3, 3}})) << c.name;
        EXPECT_EQ(Attributes(path), attributes) << c.name;
    }
}

TEST_F(IndexFileTest, FlushAnswersWhetherTheFileWasWritten)
{
    auto index = Open(Image({{1, 1}}), false);
    EXPECT_GE(index->AddOwn(Entry{2, 2}), 0);
    nsStirwen::ReadOnlyMode = true; // no owner thread: the guard refuses
    EXPECT_FALSE(index->Flush());
    EXPECT_EQ(ReadFileBytes(path), Image({{1, 1}}));
    nsStirwen::ReadOnlyMode = false;
    // From here each open for writing fails, so the flush gets past the guard but cannot make its
    // new file.
    index->ZetTestFaults(MemberFaults::Opens([](StwOpenMode m) { return m == StwOpenMode::Write; }));
    EXPECT_FALSE(index->Flush());
    EXPECT_EQ(ReadFileBytes(path), Image({{1, 1}}));
    index->ZetTestFaults({});
    // Neither refusal lost the change: the same index, without another addition, now writes both
    // entries.
    EXPECT_TRUE(index->Flush());
    EXPECT_EQ(ReadFileBytes(path), Image({{1, 1}, {2, 2}}));
}

// In memory mode the flush writes an index only when memory is ahead of its
// file: an index read and left alone keeps its file (the same file, not a
// rewrite of the same bytes), every change and every file that does not hold
// exactly what memory holds is written whole.
TEST_F(IndexFileTest, AMemoryFlushRewritesOnlyAnIndexItsFileDoesNotHold)
{
    struct Geval
    {
        const char* naam;
        QByteArray bestand;
        // Runs between the read and the flush; it gets the path as well, so a case can change the
        // file outside the index.
        std::function<void(IndexFile<Entry>&, const QString& pad)> doe;
        // Whether the first flush must put another file in place, judged by the inode number.
        bool herschreven;
        QByteArray daarna;
    };
    const QByteArray twee = Image({{1, 10}, {3, 30}});
    const Geval gevallen[] = {
        {"left alone", twee, [](IndexFile<Entry>&, const QString&) {}, false, twee},
        {"entry added", twee,
         [](IndexFile<Entry>& i, const QString&) {
             EXPECT_GE(i.AddOwn(Entry{2, 20}), 0);
         },
         true, Image({{1, 10}, {2, 20}, {3, 30}})},
        {"entry deleted", twee, [](IndexFile<Entry>& i, const QString&) { EXPECT_TRUE(i.Delete(0, false)); },
         true, Image({{3, 30}})},
        {"edited in place and marked", twee,
         [](IndexFile<Entry>& i, const QString&) {
             i[1].payload = 31;
             EXPECT_TRUE(i.Write(false));
         },
         true, Image({{1, 10}, {3, 31}})},
        {"file cut behind its back", twee,
         [](IndexFile<Entry>&, const QString& pad) {
             QFile f(pad);
             f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
             // 28 bytes is the header and one whole entry, so the file is well formed but shorter
             // than the 36 bytes memory stands for. No change went through the index here; the
             // flush has to look at the file to notice.
             ASSERT_TRUE(f.resize(28));
         },
         true, twee},
        {"file with a tail", twee + "abc", [](IndexFile<Entry>&, const QString&) {}, true, twee},
        {"file with a header that is not zero", QByteArray(20, 'x') + Le32(7) + Le32(70),
         [](IndexFile<Entry>&, const QString&) {}, true, Image({{7, 70}})},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        auto index = Open(g.bestand, false);
        g.doe(*index, path);
        // Taken after the case has done its work, so the comparison covers the flush and nothing
        // before it.
        struct stat voor = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &voor), 0);
        EXPECT_TRUE(index->Flush());
        struct stat na = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &na), 0);
        // A rewrite puts a new file in place under the old name, so the inode number changes. The
        // bytes alone could not tell a rewrite of the same contents from a file left alone.
        EXPECT_EQ(voor.st_ino != na.st_ino, g.herschreven);
        EXPECT_EQ(ReadFileBytes(path), g.daarna);
        // A second flush has nothing left to write.
        EXPECT_TRUE(index->Flush());
        struct stat weer = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &weer), 0);
        // Holds for the rewritten cases as well: after a flush, file and memory agree and the file
        // stays the same one.
        EXPECT_EQ(weer.st_ino, na.st_ino);
        EXPECT_EQ(ReadFileBytes(path), g.daarna);
    }
}

TEST_F(IndexFileTest, SetDirectAndSetDirtyTouchNoFile)
{
    auto index = Open(Image({{1, 1}}));
    const auto attributes = Attributes(path);
    // Switching to memory mode moves no entry and writes nothing; it settles what later changes
    // do.
    EXPECT_TRUE(index->SetDirect(false));
    EXPECT_FALSE(index->IsDirect());
    // One call moves both flags, up and down, in memory alone: the bytes and the attributes on
    // disk stay as they were.
    index->SetDirty(true);
    EXPECT_TRUE(index->IsDirty());
    EXPECT_TRUE(index->IsDirtyFlag());
    index->SetDirty(false);
    EXPECT_FALSE(index->IsDirty());
    EXPECT_FALSE(index->IsDirtyFlag());
    EXPECT_EQ(ReadFileBytes(path), Image({{1, 1}}));
    EXPECT_EQ(Attributes(path), attributes);
}

struct WriteFault
{
    const char* name;
    MemberFaults faults;  // of the rewrite
    bool flagsAfter;      // both flags after the failure
    bool readOnlyArchive; // attributes after the failure: read-only and archive, else writable
    const char* logged;   // the developer log's text, empty for none checked
};

// The rewrite needs 20 + 2 * 8 = 36 bytes. A limit of 10 stops it inside the header; 24 lets the
// header through and stops it four bytes into the first entry. When the new file cannot even be
// opened, the existing one keeps its writable state.
const WriteFault kWriteFaults[] = {
    // The flags come from the change held in memory mode.
    {"NewFileCannotBeMade", MemberFaults::Opens([](StwOpenMode m) { return m == StwOpenMode::Write; }), true,
     false, ""},
    {"HeaderComesShort", MemberFaults::Writes(10), true, true,
     "Schrijven van recordinformatie niet gelukt voor Geboorte index"},
    {"EntriesComeShort", MemberFaults::Writes(24), true, true,
     "Schrijven van record niet gelukt voor Geboorte index"},
};

class IndexFileWriteFault : public IndexFileTest, public ::testing::WithParamInterface<WriteFault>
{
};

TEST_P(IndexFileWriteFault, PreviousFileStaysAndMemoryKeepsTheChange)
{
    const WriteFault& c = GetParam();
    // Memory mode, so the addition below stays in memory and is still unwritten when the forced
    // write meets the fault.
    auto index = Open(Image({{1, 1}}), false);
    index->AddOwn(Entry{2, 2}); // memory mode: held for the forced write below
    QStringList logged;
    auto previous = ZetDeveloperLogWriter(
        [&](const QString& label, const QString& text) { logged << label + "|" + text; });
    index->ZetTestFaults(c.faults);
    EXPECT_FALSE(index->Write(true));
    // Put back before the checks, because the collecting writer refers to a local list.
    ZetDeveloperLogWriter(previous);

    EXPECT_EQ(ReadFileBytes(path), Image({{1, 1}}));
    EXPECT_FALSE(OldExists());
    EXPECT_EQ(index->IsDirty(), c.flagsAfter);
    EXPECT_EQ(index->IsDirtyFlag(), c.flagsAfter);
    EXPECT_EQ(Attributes(path) & FILE_ATTRIBUTE_READONLY, c.readOnlyArchive ? FILE_ATTRIBUTE_READONLY : 0u);
    if (c.readOnlyArchive) {
        EXPECT_TRUE(Attributes(path) & FILE_ATTRIBUTE_ARCHIVE);
    }
    if (*c.logged) {
        EXPECT_TRUE(logged.contains(QStringLiteral("objIndexFile::Write|") + c.logged))
            << logged.join('\n').toStdString();
    }
    // The failed write takes nothing away from memory, so the caller can simply try again.
    EXPECT_EQ(Entries(*index), (std::vector<Entry>{{1, 1}, {2, 2}}));

    index->ZetTestFaults({});
    // The same index succeeds once the fault is gone, without the entry being added again.
    ASSERT_TRUE(index->Write(true));
    EXPECT_EQ(ReadFileBytes(path), Image({{1, 1}, {2, 2}}));
}

INSTANTIATE_TEST_SUITE_P(Table, IndexFileWriteFault, ::testing::ValuesIn(kWriteFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IndexFileTest, StaleCompanionGoesWithTheNextWriteWhateverItsOutcome)
{
    for (const bool fail : {false, true}) {
        auto index = Open(Image({{1, 1}}));
        // Placed after Open, so it is the write and not Init that meets the companion.
        PutFile("t_xpi.qdtold", Image({{9, 9}}));
        // A limit of -1 sets no fault, so that round succeeds; 4 bytes is too few for the header,
        // so the other round fails. The companion has to be gone after both.
        index->ZetTestFaults(MemberFaults::Writes(fail ? 4 : -1));
        EXPECT_EQ(index->Write(true), !fail);
        EXPECT_FALSE(OldExists());
        // A stale companion is never taken for the index.
        EXPECT_EQ(ReadFileBytes(path), Image({{1, 1}}));
    }
}

// ---- a reader in another process

// A second process reads the index in a loop while this one rewrites it: each
// read answers the whole index (the previous or the new one) or a refusal,
// never an empty index with success, and never a mix.
TEST_F(IndexFileTest, AReaderProcessNeverSeesAnEmptyOrTornIndexDuringRewrites)
{
    constexpr std::uint32_t kEntries = 3000;
    // Each generation has the same keys and one payload for all its entries. A read that mixes two
    // generations therefore shows entries with different payloads.
    const auto generation = [&](std::uint32_t g) {
        QByteArray bytes(20, '\0');
        for (std::uint32_t k = 0; k < kEntries; ++k)
            bytes += Le32(k) + Le32(g);
        return bytes;
    };
    auto writer = Open(generation(1));
    ASSERT_EQ(writer->Count(), kEntries);

    struct Tally
    {
        // Plain numbers, sent through the pipe as raw bytes; that works because both ends are the
        // same program after a fork.
        std::int32_t whole = 0, emptySuccess = 0, torn = 0, refused = 0, thrown = 0;
    };
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    // The writer tells the reader when it has rewritten the file often enough:
    // the reads go on until then, however fast they are against the writes.
    int enough[2];
    // Non-blocking, so the reader can look for the signal between two reads: as long as nothing
    // was sent, its read returns at once without a byte.
    ASSERT_EQ(::pipe2(enough, O_NONBLOCK), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        ::close(enough[1]);
        // The child leaves through _exit on every path, so it does not run the test framework's
        // remaining work or the destructors of the objects it shares by copy.
        Tally tally;
        Owner readerOwner;
        IndexFile<Entry> reader(BindKeyCompare<&Owner::CompareKey>(&readerOwner),
                                BindEntryCompare<&Owner::CompareEntries>(&readerOwner),
                                BindEntrySwap<&Owner::Swap>(&readerOwner), true);
        // Leaves without a report. The writer then finds the pipe empty and closed, and its check
        // on the size of the report fails the test.
        if (!reader.Init(path, "Geboorte index")) ::_exit(3);
        char signal = 0;
        // At least 4000 reads; after that the signal is looked for before each further one. The
        // cap of 4,000,000 ends the child even if the signal does not come.
        for (int i = 0; i < 4000 || (i < 4000000 && ::read(enough[0], &signal, 1) != 1); ++i) {
            try {
                if (!reader.Read()) {
                    ++tally.refused;
                } else if (reader.Count() == 0) {
                    ++tally.emptySuccess;
                } else {
                    bool whole = reader.Count() == kEntries;
                    // Stops at the first mismatch, and a wrong count skips it altogether, so no
                    // entry outside the array is touched. Payloads are compared with the first
                    // entry, since either generation is a good answer.
                    for (std::uint32_t k = 0; whole && k < kEntries; ++k)
                        whole = reader[k].key == k && reader[k].payload == reader[0].payload;
                    ++(whole ? tally.whole : tally.torn);
                }
            } catch (...) {
                ++tally.thrown;
            }
        }
        const bool sent = ::write(report[1], &tally, sizeof tally) == static_cast<ssize_t>(sizeof tally);
        ::_exit(sent ? 0 : 2);
    }
    ::close(report[1]);
    ::close(enough[0]);
    // Rewrites until the reader is done; a write that meets the reader holding
    // the file open is refused (the file is in use) and simply tried again.
    int written = 0;
    // Returns 0 while the child runs; any other answer ends the loop, and with it the child has
    // been collected. The payload swings between 2 and 3, as 5 - 2 = 3 and 5 - 3 = 2, so the loop
    // needs no end value of its own.
    for (std::uint32_t g = 2; ::waitpid(child, nullptr, WNOHANG) == 0; g = 5 - g) {
        for (std::uint32_t k = 0; k < kEntries; ++k)
            (*writer)[k].payload = g;
        // The count goes up after a successful write only, and passes 21 once, so the signal is
        // sent a single time.
        if (writer->Write(true) && ++written == 21) {
            const char signal = 1;
            EXPECT_EQ(::write(enough[1], &signal, 1), 1);
        }
    }
    ::close(enough[1]);
    Tally tally;
    // The child has already ended, but its report stays in the pipe until it is read. A child that
    // stopped early left fewer bytes, or none.
    ASSERT_EQ(::read(report[0], &tally, sizeof tally), static_cast<ssize_t>(sizeof tally));
    ::close(report[0]);
    EXPECT_EQ(tally.emptySuccess, 0);
    EXPECT_EQ(tally.torn, 0);
    EXPECT_EQ(tally.thrown, 0);
    EXPECT_EQ(tally.refused, 0); // the file is never missing
    EXPECT_GT(tally.whole, 0);
    EXPECT_GT(written, 20) << "the rewrites must overlap the reads";
}

// ---- the store guard

TEST_F(IndexFileTest, GuardRefusesChangesOfOtherThreadsOnly)
{
    auto index = Open(Image({{1, 1}, {3, 3}}));
    // Done before the guard goes up, since lowering or raising the flag is itself refused
    // afterwards; the check after the loop needs a known start.
    index->SetDirty(false);
    nsStirwen::ReadOnlyMode = true;
    // Names a thread other than this one as the owner, so the test's own thread plays the
    // stranger.
    nsStirwen::StoreThreadId = CurrentThreadId() + 1;

    // Each operation answers true if its change went through. AddAt and SetDirty return nothing,
    // so those two look at the index afterwards.
    const std::vector<std::pair<const char*, std::function<bool()>>> refused = {
        {"Write", [&] { return index->Write(true); }},
        {"Add",
         [&] {
             return index->AddOwn(Entry{2, 2}) != -1;
         }},
        {"AddAll",
         [&] {
             return index->AddAll({Entry{2, 2}});
         }},
        {"Delete", [&] { return index->Delete(0, true); }},
        {"DeleteRange", [&] { return index->Delete(0, 2, true); }},
        {"DeleteKey",
         [&] {
             return index->DeleteKey(Entry{1, 0}, true);
         }},
        {"AddAt",
         [&] {
             index->AddAt(Entry{1, 7}, 0);
             return (*index)[0].payload == 7;
         }},
        {"SetDirty",
         [&] {
             index->SetDirty(true);
             return index->IsDirty();
         }},
    };
    for (const auto& [name, op] : refused) {
        LogCapture log;
        EXPECT_FALSE(op()) << name;
        EXPECT_EQ(Entries(*index), (std::vector<Entry>{{1, 1}, {3, 3}})) << name;
        EXPECT_EQ(ReadFileBytes(path), Image({{1, 1}, {3, 3}})) << name;
        // A refusal by the guard is silent: the caller learns of it from the answer alone.
        EXPECT_TRUE(log.Lines().isEmpty()) << name;
    }
    EXPECT_FALSE(index->IsDirty());

    // Read-only mode stays on; making this thread the owner is enough to let the change through.
    // Key 2 lands at position 1, between 1 and 3.
    nsStirwen::StoreThreadId = CurrentThreadId();
    EXPECT_EQ(index->AddOwn(Entry{2, 2}), 1);
    ASSERT_TRUE(index->FoldJournal());
    EXPECT_EQ(ReadFileBytes(path), Image({{1, 1}, {2, 2}, {3, 3}}));
}

} // namespace

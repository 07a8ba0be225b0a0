// The journal of single index changes: its bytes, what folding leaves in the
// index file (the same bytes as a whole rewrite), what a later opening makes of
// a journal that fits, one left from an earlier file, and a damaged or cut one,
// the archive mark, and the refusals.

#include "IndexTestItem.h"
#include "StoreTestSupport.h"

#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/FileLock.h"
#include "platform/StwThread.h"
#include "store/IndexFile.h"
#include "store/JournalSyncGroup.h"

#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using indextest::Item;
using indextest::Image;

struct Owner
{
    std::int16_t CompareKey(const void* key, const void* entry)
    {
        const auto a = static_cast<const Item*>(key)->key, b = static_cast<const Item*>(entry)->key;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    std::int16_t CompareEntries(std::int32_t i, std::int32_t j, void* entries)
    {
        return CompareKey(&static_cast<Item*>(entries)[i], &static_cast<Item*>(entries)[j]);
    }
    void Swap(std::int32_t i, std::int32_t j, void* entries)
    {
        std::swap(static_cast<Item*>(entries)[i], static_cast<Item*>(entries)[j]);
    }
};

// A key with tag kWide stands for every entry of its ten (key / 10), as a
// lookup key with a field left 0 stands for every entry of its leading fields.
constexpr std::uint32_t kWide = 0xFFFFFFFF;
struct WideOwner
{
    std::int16_t CompareKey(const void* key, const void* entry)
    {
        const auto* k = static_cast<const Item*>(key);
        std::uint32_t a = k->key, b = static_cast<const Item*>(entry)->key;
        if (k->tag == kWide) {
            a /= 10;
            b /= 10;
        }
        return a < b ? -1 : (a > b ? 1 : 0);
    }
};

std::uint32_t Crc(const QByteArray& bytes, std::uint32_t seed = 0)
{
    return static_cast<std::uint32_t>(
        crc32(seed, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size())));
}

QByteArray Le64(std::uint64_t value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

class IndexJournal : public StoreFixture
{
protected:
    void TearDown() override
    {
        index.reset();
        StoreFixture::TearDown();
    }
    std::unique_ptr<IndexFile<Item>> Make(bool direct = true)
    {
        return std::make_unique<IndexFile<Item>>(BindKeyCompare<&Owner::CompareKey>(&owner),
                                                 BindEntryCompare<&Owner::CompareEntries>(&owner),
                                                 BindEntrySwap<&Owner::Swap>(&owner), direct);
    }
    // The tree's writer over a file holding the items.
    IndexFile<Item>& Load(const std::vector<Item>& items, bool direct = true)
    {
        index.reset();
        path = PutFile("t_kp.qdt", Image(items));
        QFile::remove(Journal());
        return Open(direct);
    }
    // The tree's writer over the file as it is.
    IndexFile<Item>& Open(bool direct = true)
    {
        index.reset();
        index = Make(direct);
        index->ZetRepairsCompanions(true);
        EXPECT_TRUE(index->Init(path, "Relatie index"));
        EXPECT_TRUE(index->Read());
        return *index;
    }
    // What another opener (no repairs) reads from file and journal.
    std::vector<Item> ReadByReader()
    {
        auto reader = Make();
        EXPECT_TRUE(reader->Init(path, "Relatie index"));
        EXPECT_TRUE(reader->Read());
        return Items(*reader);
    }
    static std::vector<Item> Items(IndexFile<Item>& file)
    {
        std::vector<Item> out;
        for (std::uint32_t i = 0; i < file.Count(); ++i)
            out.push_back(file[i]);
        return out;
    }
    QString Journal() const { return path + "jnl"; }
    IndexKeyCompare Key() { return BindKeyCompare<&Owner::CompareKey>(&owner); }
    // Puts bytes in place of a file, also of a read-only one.
    static void Replace(const QString& file, const QByteArray& bytes)
    {
        QFile::remove(file);
        WriteFileBytes(file, bytes);
    }
    // Leaves the journal as it is and drops the index without closing it, as a
    // process that stopped would.
    void Abandon()
    {
        const bool hadJournal = QFileInfo::exists(Journal());
        const QByteArray journal = ReadFileBytes(Journal());
        const QByteArray file = ReadFileBytes(path);
        index.reset(); // folds
        Replace(path, file);
        if (hadJournal) Replace(Journal(), journal);
    }

    Owner owner;
    QString path;
    std::unique_ptr<IndexFile<Item>> index;
};

// ---- the bytes of the journal

TEST_F(IndexJournal, JournalBytesNameTheFileAndHoldOneRecordPerChange)
{
    Load({{1, 1}, {5, 5}});
    ASSERT_EQ(index->AddOwn(Item{3, 0xA1B2C3D4}), 1);
    ASSERT_TRUE(index->Delete(0, 2, true));

    const QByteArray file = Image({{1, 1}, {5, 5}});
    EXPECT_EQ(ReadFileBytes(path), file); // the file itself is untouched
    QByteArray header = QByteArray("STWIXJ01") + Le32(8) + Le32(0) + Le64(36) + Le32(Crc(file));
    header += Le32(Crc(header));
    const std::uint32_t seed = Crc(header.left(28));
    QByteArray insert = Le32(1) + Le32(1) + Le32(1) + Le32(0) + Le32(3) + Le32(0xA1B2C3D4);
    insert += Le32(Crc(insert, seed));
    QByteArray remove = Le32(2) + Le32(0) + Le32(2) + Le32(1);
    remove += Le32(Crc(remove, seed));
    EXPECT_EQ(ReadFileBytes(Journal()), header + insert + remove);
    EXPECT_EQ(index->Size(), 28u); // the size of the folded file

    ASSERT_TRUE(index->FoldJournal());
    EXPECT_EQ(ReadFileBytes(path), Image({{5, 5}}));
    EXPECT_FALSE(dir.Exists("bomen/werk/t_kp.qdtjnl"));
}

// ---- folding equals the whole rewrite

TEST_F(IndexJournal, FoldedFileEqualsTheWholeRewriteOverRandomChanges)
{
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        std::vector<Item> start;
        for (std::uint32_t i = 0; i < 40; ++i)
            start.push_back({static_cast<std::uint32_t>(random() % 30), i});
        std::sort(start.begin(), start.end(), [](const Item& a, const Item& b) { return a.key < b.key; });

        // The reference rewrites the whole file on every change, as memory mode
        // and a flush do.
        const QString refPath = PutFile("ref_kp.qdt", Image(start));
        auto reference = Make(false);
        ASSERT_TRUE(reference->Init(refPath, "Referentie"));
        ASSERT_TRUE(reference->Read());

        Load(start);
        IndexFile<Item>::TestFaults faults;
        faults.foldRecords = 7; // folds now and then along the way
        index->ZetTestFaults({}, faults);
        for (int step = 0; step < 120; ++step) {
            const std::uint32_t count = index->Count();
            const int what = static_cast<int>(random() % 5);
            const Item item{static_cast<std::uint32_t>(random() % 30),
                            1000u + static_cast<std::uint32_t>(step)};
            if (what <= 1 || count == 0) {
                ASSERT_EQ(index->AddOwn(item), reference->AddOwn(item)) << seed << ' ' << step;
            } else if (what == 2) {
                const std::int32_t at = static_cast<std::int32_t>(random() % count);
                ASSERT_EQ(index->Delete(at, true), reference->Delete(at, true));
            } else if (what == 3) {
                ASSERT_EQ(index->DeleteKey(item, true), reference->DeleteKey(item, true));
            } else {
                const std::int32_t first = static_cast<std::int32_t>(random() % count);
                const std::int32_t end =
                    first +
                    static_cast<std::int32_t>(random() % (std::min<std::uint32_t>(count - first, 4) + 1));
                ASSERT_EQ(index->Delete(first, end, true), reference->Delete(first, end, true));
            }
            if (step % 17 == 0) {
                // Another opener sees file and journal together as the index.
                EXPECT_EQ(ReadByReader(), Items(*reference)) << seed << ' ' << step;
            }
        }
        ASSERT_TRUE(reference->Flush());
        ASSERT_TRUE(index->FoldJournal());
        EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(refPath)) << seed;
        EXPECT_EQ(Items(*index), Items(*reference)) << seed;
    }
}

// ---- opening over a journal

TEST_F(IndexJournal, OpeningReplaysAJournalThatFitsAndTheWriterFoldsIt)
{
    Load({{2, 2}, {4, 4}});
    ASSERT_GE(index->AddOwn(Item{3, 3}), 0);
    ASSERT_TRUE(index->DeleteKey(Item{2, 0}, true));
    ASSERT_GE(index->AddOwn(Item{9, 9}), 0);
    Abandon();
    const std::vector<Item> expected = {{3, 3}, {4, 4}, {9, 9}};

    // A reader applies it and leaves it for the writer.
    EXPECT_EQ(ReadByReader(), expected);
    EXPECT_EQ(ReadFileBytes(path), Image({{2, 2}, {4, 4}}));
    EXPECT_TRUE(dir.Exists("bomen/werk/t_kp.qdtjnl"));

    LogCapture log;
    Open();
    EXPECT_EQ(Items(*index), expected);
    EXPECT_EQ(ReadFileBytes(path), Image(expected));
    EXPECT_FALSE(index->HasJournal());
    EXPECT_TRUE(BareLines(log).contains(QStringLiteral("Relatie index: journaal ") + Journal() +
                                        QStringLiteral(" toegepast (3 wijzigingen)")));
}

// An index of many megabytes is checksummed in parts as it is read; the
// journal's header must still name the file by the CRC of all its bytes, or
// the next opening would drop every journaled change as belonging to another
// file. Sizes around the point where the work is split, and one far above it.
TEST_F(IndexJournal, JournalOfALargeIndexNamesTheFileByTheCrcOfAllItsBytes)
{
    for (const std::uint32_t count : {(8u << 20) / 8 - 3, (8u << 20) / 8 + 1, 3'000'001u}) {
        QByteArray file(20, '\0');
        file.resize(20 + qsizetype{count} * 8);
        for (std::uint32_t i = 0; i < count; ++i) {
            qToLittleEndian<std::uint32_t>(2 * i + 2, file.data() + 20 + std::size_t{i} * 8);
            qToLittleEndian<std::uint32_t>(i ^ 0x5A5A5A5Au, file.data() + 24 + std::size_t{i} * 8);
        }
        index.reset();
        path = PutFile("t_kp.qdt", file);
        QFile::remove(Journal());
        Open();
        ASSERT_EQ(index->Count(), count);
        ASSERT_GE(index->AddOwn(Item{5, 0xC0FFEEu}), 0);

        QByteArray header = QByteArray("STWIXJ01") + Le32(8) + Le32(0) + Le64(std::uint64_t(file.size())) +
                            Le32(Crc(file));
        header += Le32(Crc(header));
        EXPECT_EQ(ReadFileBytes(Journal()).left(32), header) << count;

        // Another opener takes the journaled change.
        Abandon();
        const std::vector<Item> read = ReadByReader();
        ASSERT_EQ(read.size(), std::size_t{count} + 1) << count;
        EXPECT_EQ(read[2], (Item{5, 0xC0FFEEu})) << count;
        EXPECT_EQ(read.back(), (Item{2 * count, (count - 1) ^ 0x5A5A5A5Au})) << count;
    }
}

// A journal names the file as a rewrite writes it; a file that differs from
// that (empty, as Create leaves it; a header that is not zero; bytes behind the
// last entry) is rewritten whole by the first change instead, so that no journal
// can name a file it does not fit.
TEST_F(IndexJournal, FileUnlikeARewriteIsRewrittenByTheFirstChange)
{
    const struct
    {
        const char* name;
        QByteArray file;
        std::vector<Item> entries;
    } cases[] = {
        {"Empty", QByteArray(), {}},
        {"Header", QByteArray(19, '\0') + '\x01' + Le32(5) + Le32(5), {{5, 5}}},
        {"Tail", Image({{5, 5}}) + "abc", {{5, 5}}},
    };
    for (const auto& c : cases) {
        index.reset();
        path = PutFile("t_kp.qdt", c.file);
        QFile::remove(Journal());
        Open();
        ASSERT_EQ(Items(*index), c.entries) << c.name;
        ASSERT_GE(index->AddOwn(Item{3, 3}), 0) << c.name;
        std::vector<Item> expected = c.entries;
        expected.insert(expected.begin(), Item{3, 3});
        EXPECT_EQ(ReadFileBytes(path), Image(expected)) << c.name;
        // The next change goes to a journal that fits the rewritten file.
        ASSERT_GE(index->AddOwn(Item{4, 4}), 0) << c.name;
        EXPECT_TRUE(index->HasJournal()) << c.name;
        expected.insert(expected.begin() + 1, Item{4, 4});
        Abandon();
        EXPECT_EQ(ReadByReader(), expected) << c.name;
        Open();
        EXPECT_EQ(Items(*index), expected) << c.name;
    }
}

TEST_F(IndexJournal, DamagedOrStaleJournalIsAppliedUpToItsLastWholeRecordOrDropped)
{
    // The journal after {2,2},{4,4} + add 3 + add 5 + delete position 0.
    Load({{2, 2}, {4, 4}});
    ASSERT_GE(index->AddOwn(Item{3, 3}), 0);
    ASSERT_GE(index->AddOwn(Item{5, 5}), 0);
    ASSERT_TRUE(index->Delete(0, true));
    const QByteArray journal = ReadFileBytes(Journal());
    const QByteArray file = Image({{2, 2}, {4, 4}});
    const qsizetype firstRecord = 32, insertLength = 28;
    const qsizetype lastRecord = firstRecord + 2 * insertLength;
    ASSERT_EQ(journal.size(), lastRecord + 20);

    const auto flipped = [](QByteArray bytes, qsizetype at) {
        bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
        return bytes;
    };
    struct Case
    {
        const char* name;
        QByteArray file;
        QByteArray journal;
        std::vector<Item> expected;
        QString line;
    };
    const QString prefix = QStringLiteral("Relatie index: journaal ") + path + QStringLiteral("jnl ");
    const Case cases[] = {
        {"Whole", file, journal, {{3, 3}, {4, 4}, {5, 5}}, prefix + "toegepast (3 wijzigingen)"},
        {"TornLastRecord",
         file,
         journal.left(journal.size() - 3),
         {{2, 2}, {3, 3}, {4, 4}, {5, 5}},
         prefix + "is afgebroken of beschadigd: 2 wijzigingen toegepast, de rest genegeerd"},
        {"DamagedSecondRecord",
         file,
         flipped(journal, firstRecord + insertLength + 17),
         {{2, 2}, {3, 3}, {4, 4}},
         prefix + "is afgebroken of beschadigd: 1 wijzigingen toegepast, de rest genegeerd"},
        {"RecordOutsideTheIndex",
         file,
         journal.left(lastRecord) +
             [&] {
                 QByteArray r = Le32(2) + Le32(7) + Le32(1) + Le32(2);
                 return r + Le32(Crc(r, Crc(journal.left(28))));
             }(),
         {{2, 2}, {3, 3}, {4, 4}, {5, 5}},
         prefix + "is afgebroken of beschadigd: 2 wijzigingen toegepast, de rest genegeerd"},
        {"DamagedHeader",
         file,
         flipped(journal, 20),
         {{2, 2}, {4, 4}},
         prefix + "is onleesbaar en is genegeerd"},
        {"HeaderOnlyCut", file, journal.left(20), {{2, 2}, {4, 4}}, prefix + "is onleesbaar en is genegeerd"},
        // The file was rewritten after the journal was made (a fold stopped
        // before it removed the journal): the file holds everything.
        {"OtherFile",
         Image({{3, 3}, {4, 4}, {5, 5}}),
         journal,
         {{3, 3}, {4, 4}, {5, 5}},
         prefix + "hoort bij een andere versie van het indexbestand en is genegeerd"},
        {"OtherFileSameSize",
         Image({{2, 2}, {4, 5}}),
         journal,
         {{2, 2}, {4, 5}},
         prefix + "hoort bij een andere versie van het indexbestand en is genegeerd"},
    };
    for (const Case& c : cases) {
        index.reset();
        Replace(path, c.file);
        Replace(Journal(), c.journal);
        LogCapture log;
        Open();
        EXPECT_EQ(Items(*index), c.expected) << c.name;
        EXPECT_TRUE(BareLines(log).contains(c.line))
            << c.name << ' ' << BareLines(log).join('\n').toStdString();
        // What the writer opened is whole in the file alone, and stays so.
        EXPECT_FALSE(index->HasJournal()) << c.name;
        EXPECT_EQ(ReadFileBytes(path), Image(c.expected)) << c.name;
        Open();
        EXPECT_EQ(Items(*index), c.expected) << c.name;
        // Further changes start a journal of their own.
        ASSERT_GE(index->AddOwn(Item{1, 1}), 0) << c.name;
        std::vector<Item> more = c.expected;
        more.insert(more.begin(), Item{1, 1});
        EXPECT_EQ(ReadByReader(), more) << c.name;
    }
}

// ---- the archive mark and the modes

TEST_F(IndexJournal, JournaledChangeMarksTheIndexFileChanged)
{
    Load({{1, 1}});
    // As a successful save leaves it: read-only, archive cleared.
    ASSERT_TRUE(WriteFileAttributes(path, FILE_ATTRIBUTE_READONLY));
    ASSERT_GE(index->AddOwn(Item{2, 2}), 0);
    EXPECT_EQ(Attributes(path), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(index->IsDirty());
    ASSERT_TRUE(index->FoldJournal());
    // A later change after the next save marks it again.
    ASSERT_TRUE(WriteFileAttributes(path, FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(index->Delete(0, true));
    EXPECT_TRUE(index->HasJournal());
    EXPECT_EQ(Attributes(path), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
}

// A journal's header names the file on disk by the size and CRC the index took
// when it read or wrote it; no journal start reads the whole array again. A
// change in place counts from the Write(false) its caller says after it: the
// journal before that goes over the file as written.
TEST_F(IndexJournal, AChangeInPlaceCountsFromItsWrite)
{
    Load({{1, 1}, {4, 4}});
    (*index)[0].tag = 9; // in place, not written yet
    ASSERT_GE(index->AddOwn(Item{6, 6}), 0);
    EXPECT_TRUE(index->HasJournal());
    EXPECT_EQ(ReadByReader(), (std::vector<Item>{{1, 1}, {4, 4}, {6, 6}}));
    ASSERT_TRUE(index->Write(false));
    EXPECT_FALSE(index->HasJournal());
    EXPECT_EQ(ReadFileBytes(path), Image({{1, 9}, {4, 4}, {6, 6}}));
    // Later single changes go to a journal over the rewritten file.
    ASSERT_GE(index->AddOwn(Item{8, 8}), 0);
    EXPECT_TRUE(index->HasJournal());
    Abandon();
    EXPECT_EQ(ReadByReader(), (std::vector<Item>{{1, 9}, {4, 4}, {6, 6}, {8, 8}}));
}

TEST_F(IndexJournal, FlushCloseAndTheSwitchToMemoryModeLeaveTheFileWhole)
{
    const std::vector<std::pair<const char*, std::function<bool(IndexFile<Item>&)>>> settles = {
        {"Flush", [](IndexFile<Item>& i) { return i.Flush(); }},
        {"FoldJournal", [](IndexFile<Item>& i) { return i.FoldJournal(); }},
        {"Close",
         [](IndexFile<Item>& i) {
             i.Close();
             return true;
         }},
        {"SetDirect", [](IndexFile<Item>& i) { return i.SetDirect(false); }},
    };
    for (const auto& [name, settle] : settles) {
        Load({{1, 1}, {3, 3}});
        ASSERT_GE(index->AddOwn(Item{2, 2}), 0);
        ASSERT_TRUE(index->HasJournal()) << name;
        ASSERT_TRUE(settle(*index)) << name;
        EXPECT_EQ(ReadFileBytes(path), Image({{1, 1}, {2, 2}, {3, 3}})) << name;
        EXPECT_FALSE(dir.Exists("bomen/werk/t_kp.qdtjnl")) << name;
    }
    // In memory mode, changes stay in memory until the flush.
    ASSERT_GE(index->AddOwn(Item{4, 4}), 0);
    EXPECT_FALSE(index->HasJournal());
    EXPECT_EQ(ReadFileBytes(path), Image({{1, 1}, {2, 2}, {3, 3}}));
    // Back in direct mode, the next change writes memory whole, the change of
    // memory mode with it.
    ASSERT_TRUE(index->SetDirect(true));
    ASSERT_GE(index->AddOwn(Item{5, 5}), 0);
    EXPECT_EQ(ReadFileBytes(path), Image({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}));
    EXPECT_FALSE(index->HasJournal());
}

// ---- the fold on its worker

TEST_F(IndexJournal, LongJournalIsFoldedOnAWorkerWhileChangesGoOn)
{
    Load({});
    constexpr std::uint32_t kBound = IndexFile<Item>::kJournalFoldRecords;
    for (std::uint32_t k = 0; k < kBound - 1; ++k)
        ASSERT_GE(index->AddOwn(Item{2 * k, k}), 0);
    EXPECT_TRUE(index->HasJournal());
    EXPECT_FALSE(index->FoldPending());
    EXPECT_EQ(ReadFileBytes(path), QByteArray(20, '\0'));
    ASSERT_GE(index->AddOwn(Item{1, 1}), 0); // the record that starts the fold
    // Changes go on while the worker writes (and publishes its work as soon as
    // it can); each is in a journal at once, and a reader finds them all.
    for (std::uint32_t k = 0; k < 40; ++k) {
        if (k % 3 == 2)
            ASSERT_TRUE(index->Delete(static_cast<std::int32_t>(k * 5), true));
        else
            ASSERT_GE(index->AddOwn(Item{2 * k + 1001, k}), 0);
        if (k % 10 == 0) {
            EXPECT_EQ(ReadByReader(), Items(*index)) << k;
        }
    }
    ASSERT_TRUE(index->SettleFold(true));
    EXPECT_FALSE(index->FoldPending());
    EXPECT_FALSE(QFileInfo::exists(path + "jnx"));
    // The file grew by the fold (and the folds after it), the rest is journaled.
    EXPECT_GE(ReadFileBytes(path).size(), 20 + 8 * qsizetype{kBound});
    const std::vector<Item> expected = Items(*index);
    EXPECT_EQ(ReadByReader(), expected);
    Abandon();
    EXPECT_EQ(ReadByReader(), expected);
    Open(); // the writer replays and folds
    EXPECT_EQ(Items(*index), expected);
    EXPECT_EQ(ReadFileBytes(path), Image(expected));
    EXPECT_FALSE(index->HasJournal());
}

TEST_F(IndexJournal, ALargeIndexTakesMoreRecordsBeforeItFoldsAndThenFoldsThemAll)
{
    // An index of 400 blocks' worth of entries per record of the bound: the
    // records bound of a small index goes by without a fold (each fold would
    // rewrite the whole file), and a fold still comes before twice as many.
    constexpr std::uint32_t kKlein = IndexFile<Item>::kJournalFoldRecords;
    std::vector<Item> items;
    for (std::uint32_t k = 0; k < 400 * 256; ++k)
        items.push_back(Item{4 * k, k});
    Load(items);
    const QByteArray before = ReadFileBytes(path);
    IndexFile<Item>::TestFaults faults;
    faults.awaitFold = true; // the change that starts a fold waits for its worker
    index->ZetTestFaults({}, faults);
    std::uint32_t records = 0;
    while (!index->FoldPending() && records < 2 * kKlein) {
        // Inserts and removals alike count.
        if (records % 4 == 3)
            ASSERT_TRUE(index->Delete(static_cast<std::int32_t>(records * 7), true));
        else
            ASSERT_GE(index->AddOwn(Item{4 * records + 1, records}), 0);
        ++records;
        if (records == kKlein) {
            EXPECT_FALSE(index->FoldPending()) << "folded at the small index's bound";
            EXPECT_EQ(ReadFileBytes(path), before);
        }
    }
    EXPECT_GT(records, kKlein);
    EXPECT_TRUE(index->FoldPending()) << "no fold after " << records << " records";
    ASSERT_TRUE(index->SettleFold(true));
    const std::vector<Item> expected = Items(*index);
    EXPECT_EQ(ReadFileBytes(path), Image(expected)) << "the fold holds every record";
    EXPECT_FALSE(index->HasJournal());
    EXPECT_EQ(ReadByReader(), expected);
}

// The worker publishes its fold itself: no later change is needed for the file
// to hold the folded records; with later changes, file and fresh journal hold
// them all.
TEST_F(IndexJournal, TheWorkerPublishesItsFoldWithoutALaterChange)
{
    for (const std::uint32_t later : {0u, 3u}) {
        Load({{100, 100}});
        IndexFile<Item>::TestFaults faults;
        faults.foldRecords = 4;
        index->ZetTestFaults({}, faults);
        for (std::uint32_t k = 0; k < 4 + later; ++k)
            ASSERT_GE(index->AddOwn(Item{2 * k, k}), 0) << later;
        QElapsedTimer waited;
        waited.start();
        while (index->FoldPending() && waited.elapsed() < 20000)
            QThread::msleep(1);
        ASSERT_FALSE(index->FoldPending()) << later;
        const std::vector<Item> expected = Items(*index);
        ASSERT_EQ(expected.size(), 5 + later);
        if (later == 0) {
            // Published with nothing behind it: the file alone holds the index.
            EXPECT_EQ(ReadFileBytes(path), Image(expected));
            EXPECT_FALSE(index->HasJournal());
        } else {
            EXPECT_GE(ReadFileBytes(path).size(), Image(expected).size() - 3 * 8);
        }
        EXPECT_FALSE(QFileInfo::exists(path + "jnx")) << later;
        EXPECT_EQ(ReadByReader(), expected) << later;
        EXPECT_TRUE(index->SettleFold(true)) << later;
        // Changes go on in a journal over the published file.
        ASSERT_GE(index->AddOwn(Item{1, 1}), 0) << later;
        EXPECT_TRUE(index->HasJournal()) << later;
        Abandon();
        std::vector<Item> all = expected;
        all.insert(all.begin() + 1, Item{1, 1});
        EXPECT_EQ(ReadByReader(), all) << later;
    }
}

// A fold published with no change behind it leaves a journal that names the new
// file and holds no record, made ahead by its worker: the next change appends
// to it and makes no journal of its own; what settles the index (the close,
// the fold at saving, the switch to memory mode) removes it without rewriting
// the file.
TEST_F(IndexJournal, AFoldWithNothingBehindItLeavesAnEmptyJournalForTheNextChange)
{
    const std::vector<std::pair<const char*, std::function<bool(IndexFile<Item>&)>>> settles = {
        {"Close",
         [](IndexFile<Item>& i) {
             i.Close();
             return true;
         }},
        {"FoldJournal", [](IndexFile<Item>& i) { return i.FoldJournal(); }},
        {"SetDirect", [](IndexFile<Item>& i) { return i.SetDirect(false); }},
        {"change", [](IndexFile<Item>& i) { return i.AddOwn(Item{1, 1}) >= 0; }},
    };
    for (const auto& [name, settle] : settles) {
        Load({{100, 100}});
        std::mutex m;
        std::vector<std::string> steps;
        IndexFile<Item>::TestFaults faults;
        faults.foldRecords = 4;
        faults.step = [&](const char* step) {
            std::lock_guard lock(m);
            steps.emplace_back(step);
        };
        index->ZetTestFaults({}, faults);
        for (std::uint32_t k = 0; k < 4; ++k)
            ASSERT_GE(index->AddOwn(Item{2 * k, k}), 0) << name;
        QElapsedTimer waited;
        waited.start();
        while (index->FoldPending() && waited.elapsed() < 20000)
            QThread::msleep(1);
        ASSERT_FALSE(index->FoldPending()) << name;
        ASSERT_TRUE(index->SettleFold(true)) << name;

        const std::vector<Item> folded{{0, 0}, {2, 1}, {4, 2}, {6, 3}, {100, 100}};
        const QByteArray file = Image(folded);
        ASSERT_EQ(ReadFileBytes(path), file) << name;
        QByteArray header =
            QByteArray("STWIXJ01") + Le32(8) + Le32(0) + Le64(std::uint64_t(file.size())) + Le32(Crc(file));
        header += Le32(Crc(header));
        EXPECT_EQ(ReadFileBytes(Journal()), header) << name;
        EXPECT_FALSE(QFileInfo::exists(path + "jnx")) << name;
        EXPECT_FALSE(index->HasJournal()) << name;
        EXPECT_EQ(ReadByReader(), folded) << name;
        struct stat before{};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
        {
            std::lock_guard lock(m);
            steps.clear();
        }

        ASSERT_TRUE(settle(*index)) << name;
        struct stat after{};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << name << ": the file was written again";
        if (std::string_view(name) != "change") {
            EXPECT_FALSE(QFileInfo::exists(Journal())) << name;
            EXPECT_EQ(ReadFileBytes(path), file) << name;
            EXPECT_EQ(ReadByReader(), folded) << name;
            continue;
        }
        {
            std::lock_guard lock(m);
            EXPECT_EQ(std::count(steps.begin(), steps.end(), "journal-create"), 0) << "a journal was made";
            EXPECT_EQ(std::count(steps.begin(), steps.end(), "record-synced"), 1);
        }
        const std::uint32_t seed = Crc(header.left(28));
        QByteArray insert = Le32(1) + Le32(1) + Le32(1) + Le32(0) + Le32(1) + Le32(1);
        insert += Le32(Crc(insert, seed));
        EXPECT_EQ(ReadFileBytes(Journal()), header + insert);
        EXPECT_TRUE(index->HasJournal());
        std::vector<Item> all = folded;
        all.insert(all.begin() + 1, Item{1, 1});
        Abandon();
        EXPECT_EQ(ReadByReader(), all);
        Open(); // the writer replays and folds
        EXPECT_EQ(ReadFileBytes(path), Image(all));
        EXPECT_FALSE(index->HasJournal());
    }
}

// The handles of this process on a file that was replaced under the name
// (Linux: the link of /proc/self/fd reads "<path> (deleted)").
int HandlesOnReplaced(const QString& path)
{
    int n = 0;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString replaced = (canonical.isEmpty() ? path : canonical) + QStringLiteral(" (deleted)");
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        if (fd.symLinkTarget() == replaced || QFile::symLinkTarget(fd.filePath()) == replaced) ++n;
    return n;
}

// The publication keeps the file it replaces open only until it has given up
// the index's lock: a handle left behind would keep the old file's blocks on
// the disk for as long as the program runs, one more file with each fold.
// Published by the worker and by the next change alike.
TEST_F(IndexJournal, APublishedFoldLeavesNoHandleOnTheFileItReplaced)
{
    if (!QFileInfo::exists(QStringLiteral("/proc/self/fd"))) GTEST_SKIP() << "no /proc/self/fd";
    {
        // The count sees a handle on a removed file.
        const QString los = PutFile("los.qdt", QByteArray(8, 'x'));
        const QString losPad = QFileInfo(los).canonicalFilePath();
        QFile open(los);
        ASSERT_TRUE(open.open(QIODevice::ReadOnly));
        ASSERT_TRUE(QFile::remove(los) || (QFile::setPermissions(los, QFile::ReadOwner | QFile::WriteOwner) &&
                                           QFile::remove(los)));
        EXPECT_EQ(HandlesOnReplaced(losPad), 1);
    }
    for (const bool byWorker : {true, false}) {
        Load({{100, 100}});
        IndexFile<Item>::TestFaults faults;
        faults.foldRecords = 3;
        faults.awaitFold = !byWorker;
        index->ZetTestFaults({}, faults);
        for (std::uint32_t k = 0; k < 10; ++k) {
            ASSERT_GE(index->AddOwn(Item{2 * k, k}), 0) << byWorker;
            // The worker's own publication is waited for, not taken over.
            QElapsedTimer waited;
            waited.start();
            while (byWorker && index->FoldPending() && waited.elapsed() < 20000)
                QThread::msleep(1);
            ASSERT_TRUE(index->SettleFold(true)) << byWorker << ' ' << k;
        }
        EXPECT_EQ(HandlesOnReplaced(path), 0) << byWorker;
        EXPECT_EQ(ReadByReader(), Items(*index)) << byWorker;
    }
}

// Within a group of syncs a change writes its record at once (another opener
// replays it) and its journal is synced when the group finishes; without a
// group each change syncs before it answers.
TEST_F(IndexJournal, InAGroupTheRecordIsWrittenAtOnceAndSyncedWhenTheGroupFinishes)
{
    Load({{10, 10}, {20, 20}});
    std::vector<std::string> steps;
    IndexFile<Item>::TestFaults faults;
    faults.step = [&steps](const char* step) {
        const std::string_view name = step;
        if (name == "record-written" || name == "record-synced") steps.emplace_back(name);
    };
    index->ZetTestFaults({}, faults);
    {
        JournalSyncGroup group;
        ASSERT_GE(index->AddOwn(Item{15, 15}), 0);
        ASSERT_TRUE(index->Delete(0, true));
        EXPECT_EQ(steps, (std::vector<std::string>{"record-written", "record-written"}));
        EXPECT_EQ(ReadByReader(), (std::vector<Item>{{15, 15}, {20, 20}}));
        EXPECT_TRUE(group.Finish());
        EXPECT_EQ(steps, (std::vector<std::string>{"record-written", "record-written", "record-synced",
                                                   "record-synced"}));
    }
    steps.clear();
    ASSERT_GE(index->AddOwn(Item{30, 30}), 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"record-written", "record-synced"}));
    Abandon();
    EXPECT_EQ(ReadByReader(), (std::vector<Item>{{15, 15}, {20, 20}, {30, 30}}));
}

// The worker that published its fold gives the blocks of the file it replaced
// back itself, outside the lock, by cutting it; but only a file nothing can
// still read: a reader that opened it just before the rename (a stream's shared
// lock on it) and another name of it keep every byte.
TEST_F(IndexJournal, TheWorkerGivesTheReplacedFileBackOnlyWhenNothingCanStillReadIt)
{
    enum Holder
    {
        Nothing,
        Reader,
        OtherName
    };
    for (const Holder holder : {Nothing, Reader, OtherName}) {
        std::vector<Item> items;
        for (std::uint32_t k = 0; k < 3000; ++k)
            items.push_back({10 * k, k});
        Load(items);
        const QByteArray before = ReadFileBytes(path);
        // Reaches the file that is replaced, without holding it (no lock, no reading).
        const int look = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
        ASSERT_GE(look, 0);
        const QString otherName = path + QStringLiteral(".kopie");
        QFile::remove(otherName);
        if (holder == OtherName) {
            ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(otherName).constData()), 0);
        }

        std::mutex m;
        std::condition_variable signal;
        bool released = false;
        int reader = -1;
        IndexFile<Item>::TestFaults faults;
        faults.foldRecords = 2;
        faults.step = [&](const char* step) {
            const std::string_view name = step;
            if (name == "fold-published" && holder == Reader) {
                // As a stream of another process opened before the rename.
                reader = ::open(("/proc/self/fd/" + std::to_string(look)).c_str(), O_RDONLY | O_CLOEXEC);
                if (reader >= 0 && !StwLock::TryLock(reader, false)) {
                    ::close(reader);
                    reader = -1;
                }
            }
            if (name != "fold-replaced-released") return;
            {
                std::lock_guard lock(m);
                released = true;
            }
            signal.notify_all();
        };
        index->ZetTestFaults({}, faults);
        ASSERT_GE(index->AddOwn(Item{5, 5}), 0);
        ASSERT_TRUE(index->Delete(3, true)); // the second record: the fold starts
        {
            std::unique_lock lock(m);
            ASSERT_TRUE(signal.wait_for(lock, std::chrono::seconds(20), [&] { return released; })) << holder;
        }
        EXPECT_FALSE(index->FoldPending()) << holder;
        std::vector<Item> expected = items;
        expected.insert(expected.begin() + 1, Item{5, 5});
        expected.erase(expected.begin() + 3);
        EXPECT_EQ(ReadFileBytes(path), Image(expected)) << holder;

        struct stat st{};
        ASSERT_EQ(::fstat(look, &st), 0);
        EXPECT_EQ(st.st_nlink, holder == OtherName ? 1u : 0u) << holder;
        EXPECT_EQ(st.st_size, holder == Nothing ? 0 : before.size()) << holder;
        if (holder == Reader) {
            ASSERT_GE(reader, 0);
            QByteArray read(before.size() + 1, '\0');
            EXPECT_EQ(::pread(reader, read.data(), static_cast<std::size_t>(read.size()), 0), before.size());
            read.chop(1);
            EXPECT_EQ(read, before);
            ::close(reader);
        }
        if (holder == OtherName) {
            EXPECT_EQ(ReadFileBytes(otherName), before);
        }
        ::close(look);
        QFile::remove(otherName);
        EXPECT_EQ(ReadByReader(), expected) << holder;
    }
}

// The changes journaled while the worker wrote go to a fresh journal that names
// the new file, record by record as the first journal held them.
TEST_F(IndexJournal, FoldCarriesTheLaterChangesOverToAJournalOfTheNewFile)
{
    Load({{10, 10}, {20, 20}});
    IndexFile<Item>::TestFaults faults;
    faults.foldRecords = 2;
    faults.awaitFold = true; // the next change publishes the fold after its record
    index->ZetTestFaults({}, faults);
    ASSERT_GE(index->AddOwn(Item{15, 15}), 0);
    ASSERT_TRUE(index->Delete(0, true)); // the second record: the fold starts
    EXPECT_TRUE(index->FoldPending());
    EXPECT_EQ(ReadFileBytes(path), Image({{10, 10}, {20, 20}}));
    ASSERT_GE(index->AddOwn(Item{30, 0xC0FFEE}), 0); // published behind this record
    EXPECT_FALSE(index->FoldPending());

    const QByteArray file = Image({{15, 15}, {20, 20}});
    EXPECT_EQ(ReadFileBytes(path), file);
    QByteArray header = QByteArray("STWIXJ01") + Le32(8) + Le32(0) + Le64(36) + Le32(Crc(file));
    header += Le32(Crc(header));
    QByteArray insert = Le32(1) + Le32(2) + Le32(1) + Le32(0) + Le32(30) + Le32(0xC0FFEE);
    insert += Le32(Crc(insert, Crc(header.left(28))));
    EXPECT_EQ(ReadFileBytes(Journal()), header + insert);
    EXPECT_FALSE(QFileInfo::exists(path + "jnx"));
    // Further changes append to it.
    ASSERT_TRUE(index->Delete(1, true));
    Abandon();
    EXPECT_EQ(ReadByReader(), (std::vector<Item>{{15, 15}, {30, 0xC0FFEE}}));
}

// The fresh journal of the new file is written by the worker before it takes
// the index's lock, with the changes made while it wrote the file; the changes
// made after that are appended to it at the publication. The journal beside
// the published file holds them all in order, numbered from 0, byte for byte.
TEST_F(IndexJournal, FreshJournalIsWrittenAheadAndTakesTheLaterChangesAtThePublication)
{
    Load({{10, 10}, {20, 20}});
    const std::thread::id editor = std::this_thread::get_id();
    std::mutex m;
    std::condition_variable changed;
    int edits = 0;          // set by the editor: changes made after the fold started
    bool aheadDone = false; // set by the worker
    const auto waitFor = [&](const std::function<bool()>& ready) {
        std::unique_lock lock(m);
        return changed.wait_for(lock, std::chrono::seconds(20), ready);
    };
    IndexFile<Item>::TestFaults faults;
    faults.foldRecords = 2;
    faults.step = [&](const char* step) {
        if (std::this_thread::get_id() == editor) return;
        const std::string name = step;
        if (name == "fold-synced") {
            waitFor([&] { return edits >= 2; });
        } else if (name == "fold-next-journal-ahead") {
            {
                std::lock_guard lock(m);
                aheadDone = true;
            }
            changed.notify_all();
            waitFor([&] { return edits >= 3; });
        }
    };
    index->ZetTestFaults({}, faults);
    const auto edited = [&] {
        {
            std::lock_guard lock(m);
            ++edits;
        }
        changed.notify_all();
    };
    ASSERT_GE(index->AddOwn(Item{15, 15}), 0);
    ASSERT_GE(index->AddOwn(Item{25, 25}), 0); // the second record: the fold starts
    ASSERT_TRUE(index->FoldPending());
    ASSERT_GE(index->AddOwn(Item{30, 30}), 0);
    edited();
    ASSERT_GE(index->AddOwn(Item{40, 40}), 0);
    edited();
    ASSERT_TRUE(waitFor([&] { return aheadDone; }));

    const QByteArray file = Image({{10, 10}, {15, 15}, {20, 20}, {25, 25}});
    QByteArray header = QByteArray("STWIXJ01") + Le32(8) + Le32(0) + Le64(52) + Le32(Crc(file));
    header += Le32(Crc(header));
    const std::uint32_t seed = Crc(header.left(28));
    const auto sealed = [&](QByteArray record) { return record + Le32(Crc(record, seed)); };
    const QByteArray first = sealed(Le32(1) + Le32(4) + Le32(1) + Le32(0) + Le32(30) + Le32(30));
    const QByteArray second = sealed(Le32(1) + Le32(5) + Le32(1) + Le32(1) + Le32(40) + Le32(40));
    const QByteArray third = sealed(Le32(2) + Le32(0) + Le32(1) + Le32(2));
    // Ahead: the new file is not published yet, the fresh journal names it.
    EXPECT_EQ(ReadFileBytes(path + "jnx"), header + first + second);
    EXPECT_EQ(ReadFileBytes(path), Image({{10, 10}, {20, 20}}));

    ASSERT_TRUE(index->Delete(0, true));
    edited();
    QElapsedTimer waited;
    waited.start();
    while (index->FoldPending() && waited.elapsed() < 20000)
        QThread::msleep(1);
    ASSERT_FALSE(index->FoldPending());
    EXPECT_EQ(ReadFileBytes(path), file);
    EXPECT_EQ(ReadFileBytes(Journal()), header + first + second + third);
    EXPECT_FALSE(QFileInfo::exists(path + "jnx"));
    const std::vector<Item> expected{{15, 15}, {20, 20}, {25, 25}, {30, 30}, {40, 40}};
    EXPECT_EQ(Items(*index), expected);
    EXPECT_EQ(ReadByReader(), expected);
    // Further changes append to it.
    ASSERT_GE(index->AddOwn(Item{35, 35}), 0);
    Abandon();
    EXPECT_EQ(ReadByReader(), (std::vector<Item>{{15, 15}, {20, 20}, {25, 25}, {30, 30}, {35, 35}, {40, 40}}));
}

// A fold given up after its worker wrote the fresh journal ahead leaves no
// fresh journal behind: it would name a file that is never published.
TEST_F(IndexJournal, AFoldGivenUpLeavesNoFreshJournal)
{
    Load({{10, 10}});
    IndexFile<Item>::TestFaults faults;
    faults.foldRecords = 2;
    faults.awaitFold = true; // the worker is done when the change returns
    index->ZetTestFaults({}, faults);
    ASSERT_GE(index->AddOwn(Item{5, 5}), 0);
    ASSERT_GE(index->AddOwn(Item{7, 7}), 0);
    ASSERT_TRUE(index->FoldPending());
    ASSERT_TRUE(QFileInfo::exists(path + "jnx"));
    // A reader's Read gives the fold up and replays the journal.
    index->ZetRepairsCompanions(false);
    ASSERT_TRUE(index->Read());
    EXPECT_FALSE(QFileInfo::exists(path + "jnx"));
    EXPECT_FALSE(index->FoldPending());
    EXPECT_EQ(Items(*index), (std::vector<Item>{{5, 5}, {7, 7}, {10, 10}}));
    EXPECT_EQ(ReadFileBytes(path), Image({{10, 10}}));
}

// A worker that cannot write leaves file and journal as they were: every
// change stays in the journal, and a later fold takes them all.
TEST_F(IndexJournal, FailedFoldLeavesTheJournalAndALaterFoldTakesItAll)
{
    Load({{1, 1}});
    IndexFile<Item>::TestFaults faults;
    faults.foldRecords = 2;
    faults.failFold = true;
    index->ZetTestFaults({}, faults);
    const auto files = [&] {
        return QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    };
    ASSERT_GE(index->AddOwn(Item{2, 2}), 0);
    const QStringList withJournal = files();
    ASSERT_GE(index->AddOwn(Item{3, 3}), 0);
    EXPECT_FALSE(index->SettleFold(true));
    EXPECT_EQ(ReadFileBytes(path), Image({{1, 1}}));
    EXPECT_TRUE(index->HasJournal());
    EXPECT_EQ(ReadByReader(), (std::vector<Item>{{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(files(), withJournal); // no temporary file of the worker is left

    faults.failFold = false;
    index->ZetTestFaults({}, faults);
    ASSERT_GE(index->AddOwn(Item{4, 4}), 0);
    ASSERT_TRUE(index->SettleFold(true));
    EXPECT_EQ(ReadFileBytes(path), Image({{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
    EXPECT_FALSE(index->HasJournal());
}

// ---- refusals

TEST_F(IndexJournal, RefusedChangesAndFoldsAnswerFalseAndWriteNothing)
{
    Load({{1, 1}, {3, 3}});
    ASSERT_GE(index->AddOwn(Item{2, 2}), 0);
    const QByteArray journal = ReadFileBytes(Journal());
    const QByteArray file = ReadFileBytes(path);
    // Read-only mode, and this thread is not the store's.
    nsStirwen::ReadOnlyMode = true;
    nsStirwen::StoreThreadId = CurrentThreadId() + 1;
    EXPECT_EQ(index->AddOwn(Item{4, 4}), -1);
    EXPECT_FALSE(index->Delete(0, true));
    EXPECT_FALSE(index->DeleteKey(Item{1, 0}, true));
    EXPECT_FALSE(index->FoldJournal());
    EXPECT_FALSE(index->Flush());
    EXPECT_FALSE(index->SetDirect(false));
    EXPECT_TRUE(index->IsDirect());
    EXPECT_EQ(ReadFileBytes(Journal()), journal);
    EXPECT_EQ(ReadFileBytes(path), file);
    EXPECT_EQ(Items(*index), (std::vector<Item>{{1, 1}, {2, 2}, {3, 3}}));
    // A close that may not write leaves the journal, which keeps the change.
    index->Close();
    EXPECT_EQ(ReadFileBytes(Journal()), journal);
    nsStirwen::ReadOnlyMode = false;
    nsStirwen::StoreThreadId = CurrentThreadId();
    Open();
    EXPECT_EQ(Items(*index), (std::vector<Item>{{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_FALSE(index->HasJournal());
}

TEST_F(IndexJournal, JournalInPlaceOfALinkIsNeverFollowed)
{
    Load({{1, 1}});
    const QString outside = dir.Write("buiten.bin", "buiten");
    ASSERT_TRUE(QFile::link(outside, Journal()));
    Open();
    EXPECT_EQ(Items(*index), (std::vector<Item>{{1, 1}}));
    EXPECT_FALSE(QFileInfo(Journal()).isSymLink());
    ASSERT_GE(index->AddOwn(Item{2, 2}), 0);
    EXPECT_EQ(ReadFileBytes(outside), QByteArray("buiten"));
    EXPECT_EQ(ReadByReader(), (std::vector<Item>{{1, 1}, {2, 2}}));
}

// ---- changes of several entries: one group of records

TEST_F(IndexJournal, GroupBytesCarryTheRecordsFollowingAndASingleChangeStaysAsItWas)
{
    Load({{1, 1}, {5, 5}});
    ASSERT_TRUE(index->Change({Item{1, 0}}, {Item{3, 0xA1B2C3D4}, Item{7, 7}}, Key()));
    ASSERT_GE(index->AddOwn(Item{6, 6}), 0);

    const QByteArray file = Image({{1, 1}, {5, 5}});
    EXPECT_EQ(ReadFileBytes(path), file);
    QByteArray header = QByteArray("STWIXJ01") + Le32(8) + Le32(0) + Le64(36) + Le32(Crc(file));
    header += Le32(Crc(header));
    const std::uint32_t seed = Crc(header.left(28));
    const auto record = [&](QByteArray r) { return r + Le32(Crc(r, seed)); };
    // kind | records following << 16, position, count, sequence, entry.
    const QByteArray expected =
        header + record(Le32(2 | 2u << 16) + Le32(0) + Le32(1) + Le32(0)) +
        record(Le32(1 | 1u << 16) + Le32(0) + Le32(1) + Le32(1) + Le32(3) + Le32(0xA1B2C3D4)) +
        record(Le32(1) + Le32(2) + Le32(1) + Le32(2) + Le32(7) + Le32(7)) +
        record(Le32(1) + Le32(2) + Le32(1) + Le32(3) + Le32(6) + Le32(6));
    EXPECT_EQ(ReadFileBytes(Journal()), expected);
    const std::vector<Item> after = {{3, 0xA1B2C3D4}, {5, 5}, {6, 6}, {7, 7}};
    EXPECT_EQ(Items(*index), after);
    EXPECT_EQ(ReadByReader(), after);
    ASSERT_TRUE(index->FoldJournal());
    EXPECT_EQ(ReadFileBytes(path), Image(after));
}

TEST_F(IndexJournal, FoldedFileEqualsTheWholeRewriteOverRandomGroupChanges)
{
    for (const std::uint32_t seed : {5u, 6u, 7u, 8u}) {
        std::mt19937 random(seed);
        std::vector<Item> start;
        for (std::uint32_t i = 0; i < 30; ++i)
            start.push_back({static_cast<std::uint32_t>(random() % 20), i});
        std::sort(start.begin(), start.end(), [](const Item& a, const Item& b) { return a.key < b.key; });

        const QString refPath = PutFile("ref_kp.qdt", Image(start));
        auto reference = Make(false);
        ASSERT_TRUE(reference->Init(refPath, "Referentie"));
        ASSERT_TRUE(reference->Read());

        Load(start);
        IndexFile<Item>::TestFaults faults;
        faults.foldRecords = 9; // folds now and then, also right after a group
        index->ZetTestFaults({}, faults);
        const IndexKeyCompare compare = Key();
        std::uint32_t tag = 1000;
        for (int step = 0; step < 150; ++step) {
            if (random() % 4 == 0) {
                const Item item{static_cast<std::uint32_t>(random() % 20), tag++};
                ASSERT_EQ(index->AddOwn(item), reference->AddOwn(item)) << seed << ' ' << step;
            } else {
                // A pair (one out, one in) most of the time; also keys that are
                // not there, several of each, only removals, only inserts.
                std::vector<Item> out, in;
                const int outs = static_cast<int>(random() % 3), ins = static_cast<int>(random() % 3);
                for (int i = 0; i < outs; ++i)
                    out.push_back({static_cast<std::uint32_t>(random() % 24), 0});
                for (int i = 0; i < ins; ++i)
                    in.push_back({static_cast<std::uint32_t>(random() % 20), tag++});
                ASSERT_EQ(index->Change(out, in, compare), reference->Change(out, in, compare))
                    << seed << ' ' << step;
            }
            ASSERT_EQ(Items(*index), Items(*reference)) << seed << ' ' << step;
            if (step % 13 == 0) {
                EXPECT_EQ(ReadByReader(), Items(*reference)) << seed << ' ' << step;
            }
        }
        ASSERT_TRUE(reference->Flush());
        ASSERT_TRUE(index->FoldJournal());
        EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(refPath)) << seed;
    }
}

TEST_F(IndexJournal, ReplayDropsAGroupThatIsNotWholeAndKeepsTheChangesBeforeIt)
{
    // {2,2},{4,4} + add 3 (single) + group: out 2, in 5, in 1.
    Load({{2, 2}, {4, 4}});
    ASSERT_GE(index->AddOwn(Item{3, 3}), 0);
    ASSERT_TRUE(index->Change({Item{2, 0}}, {Item{5, 5}, Item{1, 1}}, Key()));
    const QByteArray journal = ReadFileBytes(Journal());
    const QByteArray file = Image({{2, 2}, {4, 4}});
    const qsizetype single = 32, removal = single + 28, firstInsert = removal + 20,
                    lastInsert = firstInsert + 28;
    ASSERT_EQ(journal.size(), lastInsert + 28);
    const std::uint32_t seed = Crc(journal.left(28));
    const auto record = [&](QByteArray r) { return r + Le32(Crc(r, seed)); };
    const auto flipped = [](QByteArray bytes, qsizetype at) {
        bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
        return bytes;
    };
    const std::vector<Item> before = {{2, 2}, {3, 3}, {4, 4}};
    const QString prefix = QStringLiteral("Relatie index: journaal ") + path + QStringLiteral("jnl ");
    const QString dropped =
        prefix + "is afgebroken of beschadigd: 1 wijzigingen toegepast, de rest genegeerd";
    struct Case
    {
        const char* name;
        QByteArray journal;
        std::vector<Item> expected;
        QString line;
    };
    const Case cases[] = {
        {"Whole", journal, {{1, 1}, {3, 3}, {4, 4}, {5, 5}}, prefix + "toegepast (2 wijzigingen)"},
        {"LastRecordTorn", journal.left(journal.size() - 5), before, dropped},
        {"LastRecordMissing", journal.left(lastInsert), before, dropped},
        {"OnlyTheRemovalThere", journal.left(firstInsert), before, dropped},
        {"MiddleRecordDamaged", flipped(journal, firstInsert + 17), before, dropped},
        // Whole records, but the last one says one more follows.
        {"CountDoesNotEnd",
         journal.left(lastInsert) +
             record(Le32(1 | 1u << 16) + Le32(0) + Le32(1) + Le32(3) + Le32(1) + Le32(1)),
         before, dropped},
        // The group's last record does not fit the index: the records applied
        // before it are taken back.
        {"LastRecordOutsideTheIndex",
         journal.left(lastInsert) + record(Le32(2) + Le32(40) + Le32(1) + Le32(3)), before, dropped},
    };
    for (const Case& c : cases) {
        index.reset();
        Replace(path, file);
        Replace(Journal(), c.journal);
        EXPECT_EQ(ReadByReader(), c.expected) << c.name;
        LogCapture log;
        Open();
        EXPECT_EQ(Items(*index), c.expected) << c.name;
        EXPECT_TRUE(BareLines(log).contains(c.line))
            << c.name << ' ' << BareLines(log).join('\n').toStdString();
        EXPECT_FALSE(index->HasJournal()) << c.name;
        EXPECT_EQ(ReadFileBytes(path), Image(c.expected)) << c.name;
    }
}

TEST_F(IndexJournal, GroupThatCannotBeWrittenLeavesMemoryAndFileAsTheyWere)
{
    const std::vector<Item> start = {{2, 2}, {4, 4}, {6, 6}};
    struct Case
    {
        const char* name;
        std::int64_t writeBudget; // of the rewrite
        IndexFile<Item>::TestFaults journal;
        bool stored;
    };
    const auto journal = [](std::int64_t journalBudget, bool failJournal) {
        IndexFile<Item>::TestFaults f;
        f.journalBudget = journalBudget;
        f.failJournal = failJournal;
        return f;
    };
    const Case cases[] = {
        {"NoJournalNoRewrite", 0, journal(-1, true), false},
        // The journal is made, the group's second record is cut short.
        {"GroupCutNoRewrite", 0, journal(32 + 20 + 10, false), false},
        {"GroupCutRewriteCutInsideAnEntry", 20 + 8 + 3, journal(32 + 20 + 10, false), false},
        {"NoJournalRewriteWhole", -1, journal(-1, true), true},
        {"GroupCutRewriteWhole", -1, journal(32 + 20 + 10, false), true},
    };
    const std::vector<Item> after = {{3, 3}, {4, 4}, {6, 6}, {8, 8}};
    for (const Case& c : cases) {
        Load(start);
        index->ZetTestFaults(MemberFaults::Writes(c.writeBudget), c.journal);
        EXPECT_EQ(index->Change({Item{2, 0}}, {Item{3, 3}, Item{8, 8}}, Key()), c.stored) << c.name;
        index->ZetTestFaults({});
        const std::vector<Item>& expected = c.stored ? after : start;
        EXPECT_EQ(Items(*index), expected) << c.name;
        EXPECT_EQ(ReadByReader(), expected) << c.name;
        // The next change is written whole or journaled on a file that fits.
        ASSERT_GE(index->AddOwn(Item{1, 1}), 0) << c.name;
        std::vector<Item> more = expected;
        more.insert(more.begin(), Item{1, 1});
        EXPECT_EQ(ReadByReader(), more) << c.name;
        Open();
        EXPECT_EQ(Items(*index), more) << c.name;
    }
}

TEST_F(IndexJournal, GroupOfNothingWritesNothingAndMemoryModeWaitsForTheFlush)
{
    Load({{2, 2}});
    EXPECT_TRUE(index->Change({Item{9, 0}}, {}, Key()));
    EXPECT_FALSE(index->HasJournal());
    EXPECT_EQ(ReadFileBytes(path), Image({{2, 2}}));

    Load({{2, 2}}, false);
    EXPECT_TRUE(index->Change({Item{2, 0}}, {Item{5, 5}}, Key()));
    EXPECT_EQ(Items(*index), (std::vector<Item>{{5, 5}}));
    EXPECT_EQ(ReadFileBytes(path), Image({{2, 2}}));
    EXPECT_FALSE(index->HasJournal());
    ASSERT_TRUE(index->Flush());
    EXPECT_EQ(ReadFileBytes(path), Image({{5, 5}}));

    // Refused: nothing changes.
    Load({{2, 2}});
    nsStirwen::ReadOnlyMode = true;
    EXPECT_FALSE(index->Change({Item{2, 0}}, {Item{5, 5}}, Key()));
    nsStirwen::ReadOnlyMode = false;
    EXPECT_EQ(Items(*index), (std::vector<Item>{{2, 2}}));
    EXPECT_FALSE(index->HasJournal());
}

// ---- a change of several entries against the same entries one by one

// The change as single steps: each removal takes the first entry its key finds
// in what is left, each insert goes before the entries of an equal key. The
// journal records of those steps, in that order, and the index after them.
struct OneByOne
{
    std::vector<Item> items;
    std::vector<QByteArray> bodies; // each record without its CRC
};

OneByOne StepByStep(std::vector<Item> items, const std::vector<Item>& out, const std::vector<Item>& in,
                    IndexKeyCompare compare)
{
    const auto cmp = [&](const Item& key, const Item& entry) {
        return compare.function(compare.owner, &key, &entry);
    };
    const auto lowerBound = [&](const Item& key) {
        std::size_t i = 0;
        while (i < items.size() && cmp(key, items[i]) > 0)
            ++i;
        return i;
    };
    OneByOne result;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> steps; // kind (1 insert, 2 remove), position
    std::vector<Item> stepEntries;                              // the entry of an insert
    for (const Item& key : out) {
        const std::size_t i = lowerBound(key);
        if (i == items.size() || cmp(key, items[i]) != 0) continue;
        steps.push_back({2, static_cast<std::uint32_t>(i)});
        stepEntries.push_back({});
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (const Item& entry : in) {
        const std::size_t i = lowerBound(entry);
        steps.push_back({1, static_cast<std::uint32_t>(i)});
        stepEntries.push_back(entry);
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(i), entry);
    }
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const auto following = static_cast<std::uint32_t>(steps.size() - 1 - k);
        QByteArray body = Le32(steps[k].first | following << 16) + Le32(steps[k].second) + Le32(1) +
                          Le32(static_cast<std::uint32_t>(k));
        if (steps[k].first == 1) body += Le32(stepEntries[k].key) + Le32(stepEntries[k].tag);
        result.bodies.push_back(body);
    }
    result.items = std::move(items);
    return result;
}

TEST_F(IndexJournal, ChangeOfSeveralEntriesWritesTheJournalAndIndexOfTheSameStepsOneByOne)
{
    // Keys with duplicates at the start, in the middle and at the end.
    const std::vector<Item> start = {{1, 1},   {1, 2},   {2, 3},   {2, 4},   {2, 5},   {3, 6},
                                     {5, 7},   {5, 8},   {8, 9},   {12, 10}, {14, 11}, {17, 12},
                                     {21, 13}, {29, 14}, {29, 15}, {29, 16}};
    WideOwner wideOwner;
    const IndexKeyCompare wide = BindKeyCompare<&WideOwner::CompareKey>(&wideOwner);
    struct Case
    {
        const char* name;
        std::vector<Item> out, in;
        bool wide = false;
    };
    const auto k = [](std::uint32_t key) { return Item{key, 0}; };
    const auto w = [](std::uint32_t key) { return Item{key, kWide}; };
    const Case cases[] = {
        {"FirstEntry", {k(1)}, {}},
        {"LastEntry", {k(29)}, {}},
        {"Middle", {k(8)}, {}},
        {"StartMiddleEnd", {k(1), k(8), k(29)}, {}},
        {"EndMiddleStartGivenBackwards", {k(29), k(12), k(1)}, {}},
        {"AdjacentEntries", {k(3), k(5), k(5), k(8)}, {}},
        {"AdjacentGivenOutOfOrder", {k(5), k(3), k(8), k(5)}, {}},
        {"EveryDuplicateOfAKey", {k(2), k(2), k(2)}, {}},
        {"MoreRemovalsThanEntriesOfTheKey", {k(29), k(29), k(29), k(29), k(1), k(1), k(1)}, {}},
        {"MissingKeysAmongFound", {k(4), k(2), k(30), k(0), k(2), k(13)}, {}},
        {"EverythingOut",
         {k(29), k(1), k(2), k(2), k(2), k(3), k(5), k(5), k(8), k(12), k(14), k(17), k(21), k(29), k(29),
          k(1)},
         {}},
        {"InsertsOnly", {}, {{0, 100}, {30, 101}, {5, 102}, {9, 103}}},
        {"InsertsOfEqualKeysGoBeforeEachOther",
         {},
         {{2, 100}, {2, 101}, {29, 102}, {2, 103}, {0, 104}, {0, 105}}},
        {"RemovalsAndInsertsOfTheSameKeys", {k(2), k(5), k(2)}, {{2, 100}, {5, 101}, {2, 102}}},
        {"EverythingOutAndNewIn",
         {k(1), k(1), k(2), k(2), k(2), k(3), k(5), k(5), k(8), k(12), k(14), k(17), k(21), k(29), k(29),
          k(29)},
         {{7, 100}, {3, 101}, {7, 102}}},
        // Keys for a whole ten together with keys of single entries inside it.
        {"WideKeysAroundNarrowOnes", {w(1), k(2), w(5), w(5), k(8), k(2)}, {{9, 100}, {9, 101}}, true},
        {"NarrowKeysFirstThenWide", {k(14), k(12), w(15), w(15), w(25), w(29)}, {{27, 100}}, true},
    };
    for (const Case& c : cases) {
        const IndexKeyCompare compare = c.wide ? wide : Key();
        const OneByOne expected = StepByStep(start, c.out, c.in, compare);
        Load(start);
        ASSERT_TRUE(index->Change(c.out, c.in, compare)) << c.name;
        EXPECT_EQ(Items(*index), expected.items) << c.name;

        const QByteArray file = Image(start);
        QByteArray header = QByteArray("STWIXJ01") + Le32(8) + Le32(0) +
                            Le64(static_cast<std::uint64_t>(file.size())) + Le32(Crc(file));
        header += Le32(Crc(header));
        const std::uint32_t seed = Crc(header.left(28));
        QByteArray journal = header;
        for (const QByteArray& body : expected.bodies)
            journal += body + Le32(Crc(body, seed));
        EXPECT_EQ(ReadFileBytes(Journal()), journal) << c.name;
        EXPECT_EQ(ReadByReader(), expected.items) << c.name;
        ASSERT_TRUE(index->FoldJournal()) << c.name;
        EXPECT_EQ(ReadFileBytes(path), Image(expected.items)) << c.name;

        // Written neither way: memory is the index as it was.
        Load(start);
        IndexFile<Item>::TestFaults noJournal;
        noJournal.failJournal = true;
        index->ZetTestFaults(MemberFaults::Writes(0), noJournal);
        EXPECT_FALSE(index->Change(c.out, c.in, compare)) << c.name;
        index->ZetTestFaults({});
        EXPECT_EQ(Items(*index), start) << c.name;
        EXPECT_EQ(ReadByReader(), start) << c.name;
    }
}

TEST_F(IndexJournal, ChangeOfManyEntriesEqualsSingleRemovalsAndInsertsInALargerIndex)
{
    std::mt19937 random(11);
    std::vector<Item> start;
    for (std::uint32_t i = 0; i < 2000; ++i)
        start.push_back({static_cast<std::uint32_t>(random() % 500), i});
    std::stable_sort(start.begin(), start.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
    const QString refPath = PutFile("ref_kp.qdt", Image(start));
    auto reference = Make(false);
    ASSERT_TRUE(reference->Init(refPath, "Referentie"));
    ASSERT_TRUE(reference->Read());
    Load(start, false);
    const IndexKeyCompare compare = Key();
    std::uint32_t tag = 10000;
    for (int step = 0; step < 60; ++step) {
        std::vector<Item> out, in;
        const int outs = static_cast<int>(random() % 60), ins = static_cast<int>(random() % 8);
        for (int i = 0; i < outs; ++i)
            out.push_back({static_cast<std::uint32_t>(random() % 520), 0});
        for (int i = 0; i < ins; ++i)
            in.push_back({static_cast<std::uint32_t>(random() % 500), tag++});
        ASSERT_TRUE(index->Change(out, in, compare)) << step;
        for (const Item& e : out)
            reference->DeleteKey(e, false, compare);
        for (const Item& e : in)
            ASSERT_GE(reference->Add(e, compare), 0);
        ASSERT_EQ(Items(*index), Items(*reference)) << step;
    }
}

} // namespace

#pragma once
// A sorted index file: 20 zero header bytes, then fixed-size entries stored as
// their in-memory image. The whole file lives in memory while the tree is open,
// in order, in blocks of 64 KiB (IndexBlocks), so that one insert or removal
// moves one block, never the whole index; searches run over the blocks.
//
// Writing. A whole rewrite writes the new index into a synced temporary file and
// renames it over the previous one, so a crash leaves the previous index or the
// new one, never a short one, and a reader in another process finds a whole
// index at every moment. In direct mode a single change (Add, AddOwn, Delete,
// DeleteKey with write) does not rewrite the file: it appends one small record to
// the journal beside it (the file's name + "jnl") and syncs it; a change of
// several entries (ChangeEntries) appends one group of records, which Read
// replays whole or not at all. The journal
// names the size and CRC-32 of the index file it applies to, so a journal left
// beside a file that was rewritten since is recognised and dropped; the index
// takes that CRC while it writes the file, never at an edit. Read maps the
// file (a private map: the blocks in memory stand in it until they change, and
// no change reaches the file) and takes its CRC on a thread of its own; the
// first journal waits for it when it is not there yet. Every program writer
// of an index file renames a new file over it, so the map keeps showing the
// file that was read.
//
// Folding. Once the journal holds kJournalFoldRecords records (a large index
// one record per 256 of its entries, so that the rewrites of a large file do
// not follow each other) or kJournalFoldBytes bytes, a worker thread writes
// the next index file into a synced temporary file: the file on disk with the
// journal's records up to that moment applied in one pass (the file does not
// change while it works, and the records are kept in memory). Edits go on
// meanwhile and append to the journal.
// The worker, once it has written its file, publishes its work itself as soon
// as it can take the index's lock (else the next operation does): the records
// that came later are written to a fresh journal beside the first (the file's
// name + "jnx") naming the new file, the new file is renamed over the old one,
// and the fresh journal renamed over the first. A process stopped at any of
// those steps leaves the old file with the first journal, or the new file with
// the fresh one, and Read replays the one that names the file it found. At
// Flush, FoldJournal, Close, a switch to memory mode and the writer's Read the
// journal is folded at once by a whole rewrite (as above; a fold in progress is
// given up first) and both journals are removed. Every other change (bulk
// filling, the link files' compound edits, Write) rewrites the file whole: it
// changes many entries at once, where a journal pays only for a few.
// While a journal exists the index file is marked changed (archive), as every
// write of the store marks it.
//
// An "old" companion comes only from earlier program versions, which moved the
// file aside first: the tree's writer (ZetRepairsCompanions) settles it in Init;
// a reader takes a missing file beside "old" for a rewrite in progress and waits
// briefly, then refuses, never reading it as empty. Every operation holds the
// file's lock, so a worker reading the index never sees the array being moved
// under it.

#include "base/libMemory.h"
#include "store/IndexBlocks.h"
#include "store/MemberFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

class StwFileStream;

// A key comparison bound to its owner: negative when the key sorts before the
// entry. Only the low 16 bits count, as a signed number.
struct IndexKeyCompare
{
    BinarySearchCompare function = nullptr;
    void* owner = nullptr;
};

// An entry comparison bound to its owner, called with two positions and the start
// of the entry array.
struct IndexEntryCompare
{
    QuickSortCompare function = nullptr;
    void* owner = nullptr;
};

// Exchanges two entries, given by their positions and the start of the array.
struct IndexEntrySwap
{
    QuickSortSwap function = nullptr;
    void* owner = nullptr;
};

// Binds a member function of the owner as a callback, e.g.
// BindKeyCompare<&Stamboom::CompareGeboorteKey>(this).
template <auto Method, class Owner> IndexKeyCompare BindKeyCompare(Owner* owner)
{
    return {[](void* o, const void* key, const void* entry) -> std::int16_t {
                return (static_cast<Owner*>(o)->*Method)(key, entry);
            },
            owner};
}

template <auto Method, class Owner> IndexEntryCompare BindEntryCompare(Owner* owner)
{
    return {[](void* o, std::int32_t i, std::int32_t j, void* entries) -> std::int16_t {
                return (static_cast<Owner*>(o)->*Method)(i, j, entries);
            },
            owner};
}

template <auto Method, class Owner> IndexEntrySwap BindEntrySwap(Owner* owner)
{
    return {[](void* o, std::int32_t i, std::int32_t j, void* entries) {
                (static_cast<Owner*>(o)->*Method)(i, j, entries);
            },
            owner};
}

class objIndexFile : public MemberFile
{
public:
    static constexpr std::uint32_t HeaderSize = 20;
    // When a journal is folded into the index file (whichever comes first;
    // the records bound grows with a large index, see the top).
    static constexpr std::uint32_t kJournalFoldRecords = 256;
    static constexpr std::int64_t kJournalFoldBytes = 1 << 20;
    // A journal longer than this cannot be one of ours: it is not replayed.
    static constexpr std::int64_t kJournalMaxBytes = 64 << 20;
    // The journal's name beside the index file.
    static QString JournalPath(const QString& indexPath) { return indexPath + QStringLiteral("jnl"); }
    // The fresh journal of a fold being published, beside the first.
    static QString NextJournalPath(const QString& indexPath) { return indexPath + QStringLiteral("jnx"); }

    ~objIndexFile() override;
    objIndexFile(const objIndexFile&) = delete;
    objIndexFile& operator=(const objIndexFile&) = delete;

    // The file's size; 0 when it is missing or cannot be opened (logged).
    std::uint32_t Size() override;
    void SetDirty(bool value) override; // guarded
    // In memory mode the array holds every change, so switching the mode loses
    // nothing; the next change writes it all.
    [[nodiscard]] bool SetDirect(bool direct) override;
    void Close() override;
    // Write(true): true when the file holds the array (the journal folded in).
    [[nodiscard]] bool Flush() override;
    // Folds a journal of single changes into the index file, so that the file
    // alone holds the whole index (call before the tree is packed); rewrites
    // nothing when there is no journal. False when refused by the store guard or
    // when the rewrite failed: the journal then stays and still holds the changes.
    [[nodiscard]] bool FoldJournal();
    // True while a journal of this index exists beside the file.
    bool HasJournal();
    // True while a fold runs on its worker or waits to be published.
    bool FoldPending();
    // Publishes a fold whose worker is done (waits for it first when wait is
    // set); nothing when none runs or its worker published it. False when a
    // fold's work was given up (the journal then still holds every change).
    bool SettleFold(bool wait);

    // Binds the names. The tree's writer puts back an "old" companion that an
    // interrupted rewrite left in place of the file, or deletes it when the file
    // is there (then the rewrite had published its new file); a reader leaves it
    // and waits briefly for a missing file to appear. The file must exist; it is
    // made read-only. False, with the reason logged and shown naming the path,
    // when the companion cannot be settled or the file is missing.
    [[nodiscard]] bool Init(const QString& path, const QString& alias);

    // An empty, read-only file unless something is at the path; false when a file
    // was there or none could be made.
    static bool Create(const QString& path);

    // Loads the whole file, size and entries from one opening, and replays a
    // journal that names this file up to its last whole record (a journal of
    // another version of the file, or a damaged one, is dropped with a log
    // line); the tree's writer then folds it in at once. False, with the
    // index empty and the reason in the logs, when the array cannot be allocated,
    // the file cannot be read whole (shorter than its header, cut inside the
    // entries) or is missing (beside an "old" companion after a brief wait for a
    // rewrite in progress; logged and shown), never an empty index in its place;
    // true without reading when no file is bound. The caller tells the user which
    // file could not be read. An entry order that the owner's comparison does not
    // accept is sorted (and logged), since every search relies on it.
    [[nodiscard]] bool Read();

    // Rewrites the whole file when force is set or in direct mode; true in memory
    // mode without force. False when refused by the store guard or when the file
    // could not be written; the previous file then stays in place.
    bool Write(bool force);

    std::uint32_t Count();
    std::uint32_t EntrySize() const { return m_entrySize; }

    // Position of the first entry equal to the key, or -1.
    std::int32_t GetPosition(const void* key, IndexKeyCompare compare);
    std::int32_t Find(const void* key) { return GetPosition(key, m_compareKey); }
    bool Contains(const void* key) { return Find(key) != -1; }
    bool Contains(const void* key, IndexKeyCompare compare) { return GetPosition(key, compare) != -1; }
    // Position of the first equal entry, else where the key would go; 0 when empty.
    std::int32_t GetInsertPosition(const void* key, IndexKeyCompare compare);

    // Sizes the array to n entries for a rebuild (new entries are zero); 0 empties
    // the index. False, with nothing changed, when the memory cannot be had.
    //
    // In memory mode every change of the array (Add, Append, AddAt, SetCount,
    // Delete, ChangeEntries, Write without force after an edit in place) marks
    // the file changed (IsDirty), as a journal record does in direct mode.
    bool SetCount(std::uint32_t n);

    // Removes one entry, or the entries first..end-1; with write, in direct mode
    // one journal record (or a whole rewrite, see the top). An empty range
    // changes and writes nothing. False when refused, out of range, or when the
    // write failed (the entries are then back in place, so memory and file
    // still agree).
    bool Delete(std::int32_t position, bool write);
    bool Delete(std::int32_t first, std::int32_t end, bool write);
    // One change of several entries, written as one: the first entry equal (by
    // compare) to each of remove is taken out (one that is not there is passed
    // over), then each of insert is put in front of its equal entries by compare,
    // in that order. In direct mode the change is one group of journal records,
    // which Read replays only when the whole group is there (or one whole
    // rewrite, see the top), so the file never holds only some of it. True when
    // nothing was to change; false when refused, out of memory or when the write
    // failed, with memory as it was (so memory and file still agree).
    bool ChangeEntries(const std::vector<const void*>& remove, const std::vector<const void*>& insert,
                       IndexKeyCompare compare);

    // Takes out every entry whose flag in gone is set (one flag per entry) and
    // writes as Write(false). In memory mode the blocks close up one by one
    // (IndexBlocks::CloseUpMarked) and the change waits for the flush; in
    // direct mode the file is rewritten once. The number taken out; -1 when
    // refused, when gone does not hold one flag per entry, or when the write
    // failed (every entry is then back in its place).
    std::int64_t DeleteMarked(const std::vector<bool>& gone);

    bool DeleteKey(const void* key, bool write) { return Delete(Find(key), write); }
    bool DeleteKey(const void* key, bool write, IndexKeyCompare compare)
    {
        return Delete(GetPosition(key, compare), write);
    }

    // Bulk filling (a GEDCOM import, a rebuild): room for `more` entries beyond
    // Count is made once, entries are appended without sorting or writing, and
    // SortAndWrite sorts once and writes once (not forced). Between the first
    // Append and SortAndWrite the array is not in order, so no search may run on
    // it. Reserve and Append answer false, with nothing changed, when refused by
    // the store guard or when the memory cannot be had; Append grows the room by
    // half again when it runs out. SortAndWrite answers Write's result; when the
    // write failed the index is read back from its file, so memory keeps matching
    // the file (the appended entries are gone).
    bool Reserve(std::uint32_t more);
    bool SortAndWrite();
    // Sorts by the own entry comparison, or by another one with the own swap. Not
    // stable; writes nothing.
    void Sort();
    void Sort(IndexEntryCompare compare);

    // For the tests: faults injected into the file access. The rewrite takes
    // the faults every member file shares: its writes spend shared.writeBudget
    // (transient as there), and shared.failOpen asked with Write makes the
    // creation of the rewrite's file fail; the read fields are not used. What
    // only an index has comes with own: journalBudget limits the bytes written
    // to the journal (-1: no limit); failJournal makes the journal's creation
    // fail; foldRecords replaces kJournalFoldRecords (0: the default). step,
    // when set, is called at each step of a journaled change and of a fold,
    // named, so that a test can stop the process there (a fold's worker calls
    // it on its own thread). awaitFold makes the change that starts a fold wait
    // for its worker, and the next change publish it after its own record, so
    // that the steps come in one order and the fold has a later change to carry
    // over; failFold makes the worker's write fail. blockEntries, when set,
    // holds the entries in memory in blocks of that many (the file is as ever).
    // The thread that takes the CRC of a file Read mapped checks the order of
    // its entries first and calls step with "order-taken" once that verdict is
    // there, then with "crc-taking" before it reads for the CRC and
    // "crc-taken" after; the first use of the entries calls step with
    // "order-wait" when it has to wait for the verdict, a change that has to
    // wait for the CRC with "crc-wait" first.
    struct TestFaults
    {
        std::int64_t journalBudget = -1;
        bool failJournal = false;
        std::uint32_t foldRecords = 0;
        std::function<void(const char* step)> step;
        bool awaitFold = false;
        bool failFold = false;
        std::uint32_t blockEntries = 0;
    };
    void ZetTestFaults(MemberFaults shared, TestFaults own);
    void ZetTestFaults(MemberFaults shared);
    // For the tests: blocks of entries that still stand in the map of the file
    // Read mapped (0 when the file was read into memory).
    std::size_t MappedBlocks();

    // Replaces every entry by the count entries at entries, which stand in
    // index order in memory the caller hands over: keeper holds it for as long
    // as a block may point into it, and its writes reach nobody else. No entry
    // is copied (a rebuild whose entries were gathered in one array in order);
    // then Write(false). False when refused, when the array is too large or
    // the memory for the directory cannot be had (nothing changed), or when the
    // write failed (memory is then ahead of the file).
    bool TakeOrderedAndWrite(std::shared_ptr<void> keeper, char* entries, std::uint32_t count);
    // The same without the write: false when refused, when the array is too
    // large or the memory for the directory cannot be had (nothing changed).
    bool TakeOrdered(std::shared_ptr<void> keeper, char* entries, std::uint32_t count);

protected:
    // Places a copy of source into target; fresh is true when target holds no
    // entry yet (a new slot), so the entry is constructed before it is assigned.
    using EntryCopy = void (*)(void* target, const void* source, bool fresh);
    // Adds what the n entries at entries (their file image, not aligned) add
    // to sum; a sum does not depend on the order of the entries.
    using EntrySum = void (*)(const char* entries, std::uint32_t n, std::uint64_t (&sum)[2]);

    // Said before Read: the thread that takes the CRC of a file Read mapped
    // adds every entry of the file to this sum in the same pass, from the
    // file, so that no page of the map is read for it.
    void ZetEntrySum(EntrySum sum) { m_entrySum = sum; }
    // Under the caller's Mutex(). True when the last Read mapped the file and
    // its entries are being summed on that thread, or were summed whole: the
    // sum is that of the entries as Read left them (order aside). Reads()
    // tells one Read from the next (also one made inside an edit that reads
    // the file back).
    bool FileSumComing() const { return m_sumOfRead && (m_crcTask != nullptr || m_fileSumKnown); }
    std::uint64_t Reads() const { return m_reads; }
    // Under the caller's Mutex(): the sum of the entries as the last Read left
    // them; waits for the thread while it works. False when there is none:
    // the thread was stopped (a rewrite, Close) or could not read the file
    // whole, or FileSumComing() is false.
    bool FileSum(std::uint64_t (&sum)[2]);

    objIndexFile(std::uint32_t entrySize, EntryCopy copy, IndexKeyCompare compareKey,
                 IndexEntryCompare compareEntries, IndexEntrySwap swapEntries, bool direct);

    void* EntryAt(std::uint32_t position); // throws "Onjuiste indexpositie in []:"
    // The entry at position (below Count), without lock or check: for a caller
    // that holds Mutex(). Holds until the next change.
    const void* EntryPtr(std::uint32_t position) const { return m_entries.At(position); }
    // Copies the entries first..end-1 to out, under the caller's Mutex().
    void CopyEntries(std::uint32_t first, std::uint32_t end, void* out) const
    {
        m_entries.CopyOut(first, end, static_cast<char*>(out));
    }
    // Calls visit(const char* entries, count) for each run of entries that
    // stand together in memory, in index order, under the caller's Mutex().
    template <class Visit> void ForEachRun(std::uint32_t first, std::uint32_t end, Visit&& visit) const
    {
        m_entries.ForEachRun(first, end, std::forward<Visit>(visit));
    }
    void AddEntry(const void* entry, std::int32_t& result, IndexKeyCompare compare);
    bool AddAllEntries(const void* entries, std::uint32_t n);
    bool AppendEntry(const void* entry);
    void AddAtEntry(const void* entry, std::int32_t position);

    // Without guard, write or lock of their own: for compound edits of the link
    // files, which hold Mutex() around them and write once.
    std::int32_t InsertEntry(const void* entry, IndexKeyCompare compare);
    bool RemoveEntries(std::int32_t first, std::int32_t end);
    void ReplaceAll(const std::vector<char>& bytes, std::uint32_t count);
    // As ReplaceAll, for a compound edit: memory is then ahead of the file.
    void ReplaceEntries(const std::vector<char>& bytes, std::uint32_t count);
    void RestoreRange(std::int32_t first, const std::vector<char>& bytes);
    // A bulk removal that writes once, under the caller's Mutex(): the entries
    // whose flag in gone is set (one flag per entry) leave in one pass over the
    // blocks that keeps the rest in their order, then Write(false). False when
    // refused, when gone does not hold one flag per entry, without memory, or
    // when the write failed: then every entry is back at its place.
    bool RemoveMarkedAndWrite(const std::vector<bool>& gone);
    std::vector<char> Snapshot() const;
    std::recursive_mutex& Mutex() const { return m_mutex; }
    IndexKeyCompare OwnKeyCompare() const { return m_compareKey; }
    // For a reader that finds the file missing (a link file another run has not
    // made yet): binds the names without making or marking anything and logs
    // it; Read then gives an empty index until the file is there.
    void BindMissing(const QString& path, const QString& alias);

private:
    enum class JournalKind : std::uint32_t
    {
        Insert = 1,
        Remove = 2,
    };
    enum class ChangeWay
    {
        Memory,  // memory mode: nothing is written
        Journal, // one record appended to the journal
        Rewrite, // the whole file rewritten
    };

    // One journaled change's record, kept for the fold's worker.
    struct JournalOp
    {
        JournalKind kind;
        std::uint32_t position;
        std::uint32_t count;
        std::uint32_t following;
        QByteArray entries; // an insert's entries
    };
    struct Fold; // a fold's worker and its result (IndexFileFold.cpp)
    struct CrcTask; // the CRC of a mapped file, taken on a thread (IndexFileMap.cpp)

    void Release();
    // Reads the entries behind the header of the open file through a private
    // map; false, with nothing changed, when it cannot be mapped.
    bool MapEntries(int descriptor, std::uint64_t bytes);
    // Starts taking the CRC of the first size bytes of the open file on a
    // thread; false when no thread could be had.
    bool StartCrc(int descriptor, std::uint64_t size);
    // Waits for the CRC being taken of the mapped file (m_fileCrcKnown is
    // cleared when it failed); nothing when none is being taken.
    void SettleCrc();
    // The CRC of the file as mapped, while nothing has changed the map since
    // Read mapped it (the header included, which the map holds in front).
    std::uint32_t CrcOfMappedFile() const;
    // Stops the CRC being taken, when it is no longer needed.
    void DropCrc();
    bool IsOrdered();
    // The steps of Read. Opens the file for reading, waiting briefly for a
    // rewrite in progress; false (the reason told) when it cannot be had.
    bool OpenForReading(StwFileStream& stream);
    // Takes the entries of the open file (mapped, or read into blocks) with
    // its size and CRC (or the thread that takes it); false (the reason
    // logged, nothing kept) when they cannot be read.
    bool ReadEntriesOf(StwFileStream& stream);
    // Reads count entries behind the header into fresh blocks, taking the
    // file's CRC on the way; false when memory for the blocks is lacking.
    bool ReadIntoBlocks(StwFileStream& stream, std::uint64_t count, const char* header);
    // The CRC of the file just mapped: on a thread, or at once when a journal
    // beside it needs it or no thread can be had.
    void TakeCrcOfMappedFile(int descriptor);
    // Replays the journal found beside the file that names it (the first, or
    // the fresh one of a fold stopped halfway); the records replayed, -1 when
    // neither names the file. hadJournal: one was there as the file was read.
    std::int64_t ReplayJournalsFound(bool hadJournal);
    // Makes sure the entries are in order before anything uses them: at once,
    // or at their first use by the verdict of the CRC's thread.
    void CheckOrderBeforeFirstUse();
    // Sorts an index found out of order, and says so in the logs.
    void SortAgain();
    bool WriteFile();
    // Starts the worker of a fold over the records journaled so far.
    void StartFold();
    // Stops a fold in progress and drops its work.
    void AbandonFold();
    // Puts the finished work of the worker in place (see the top).
    bool PublishFold();
    // Header bytes of a journal naming a file of this size and CRC.
    QByteArray JournalHeader(std::uint64_t fileSize, std::uint32_t fileCrc) const;
    void Step(const char* name);
    // How a single change of direct or memory mode is written; starts a journal
    // when none is open and memory matches the file.
    ChangeWay PrepareChange();
    bool StartJournal();
    // Whether size and CRC of the file on disk are known and the file has the
    // array's size; read from disk once when this object has neither read nor
    // written it.
    bool FileKnown();
    // A change of the array that the file does not hold yet.
    void MarkMemoryChange();
    bool AppendJournal(JournalKind kind, std::uint32_t position, std::uint32_t count, const void* entries);
    // A record's bytes before its CRC; following is the number of records of
    // the same change behind it (0 for the last one, and for a single change).
    QByteArray RecordBody(JournalKind kind, std::uint32_t position, std::uint32_t count, const void* entries,
                          std::uint32_t following) const;
    // Appends the records of one change (bodies from RecordBody, numbered here)
    // and syncs once; on failure what went out is cut away again.
    bool AppendRecords(std::vector<QByteArray>& bodies);
    // After a journaled change: folds when the journal is long enough. A failed
    // fold is logged only: the journal still holds every change.
    void FoldWhenDue();
    // Removes a journal beside the file (stale, replayed or folded); false when
    // it is still there.
    bool RemoveJournal();
    // Applies the journal at path to the array just read; the number of records
    // applied, or -1 when it is absent or names another version of the file.
    std::int64_t ReplayJournal(const QString& path);
    // Raw edits without marking memory as ahead of the file.
    std::int32_t InsertRaw(const void* entry, IndexKeyCompare compare);
    bool RemoveRaw(std::int32_t first, std::int32_t end);
    // Several entries out or in. CloseGaps takes out the entries at the given
    // positions (ascending, each once); OpenGaps puts entries in so that they
    // stand at the given positions of the longer array (ascending, each once),
    // entry i from bytes + i * entry size. Block by block for a few, in one
    // pass over the index for many. OpenGaps answers false, with nothing
    // changed, when the memory cannot be had.
    void CloseGaps(const std::vector<std::uint32_t>& positions);
    bool OpenGaps(const std::vector<std::uint32_t>& positions, const char* bytes);
    QString RewriteRefusal() const;
    // Logs and shows that the file is being rewritten by another program.
    void RefuseDuringRewrite() const;
    std::int64_t Put(StwFileStream& stream, const void* data, std::int64_t count);

    IndexBlocks m_entries;
    const std::uint32_t m_entrySize;
    const EntryCopy m_copy;
    IndexKeyCompare m_compareKey;
    IndexEntryCompare m_compareEntries;
    IndexEntrySwap m_swapEntries;
    TestFaults m_faults;
    MemberFaults m_sharedFaults;

    // The journal this object appends to: it exists, names the index file as it
    // is on disk, and file plus journal hold the array.
    bool m_journalOpen = false;
    std::int64_t m_journalBytes = 0;
    std::uint32_t m_journalRecords = 0;
    // The array differs from file plus journal (bulk filling, compound edits,
    // a repaired order, an undo that could not be written): the next change
    // rewrites the whole file.
    bool m_memoryAhead = false;
    // Bound by BindMissing: no file was there.
    bool m_absent = false;
    // Size and CRC-32 of the file on disk, when known (written by this object,
    // or read again for a journal's header).
    bool m_fileCrcKnown = false;
    std::uint32_t m_fileCrc = 0;
    std::uint64_t m_fileSize = 0;
    // The records of the open journal, in order, and the fold in progress over
    // the first of them.
    std::vector<JournalOp> m_ops;
    std::unique_ptr<Fold> m_fold;
    // While set, m_fileCrc is not there yet: being taken of the mapped file.
    std::unique_ptr<CrcTask> m_crcTask;
    // The sum of the file's entries (ZetEntrySum): taken by the CRC's thread
    // for the entries of the last Read (m_sumOfRead), whole when m_fileSumKnown.
    EntrySum m_entrySum = nullptr;
    bool m_sumOfRead = false;
    bool m_fileSumKnown = false;
    std::uint64_t m_fileSum[2] = {};
    std::uint64_t m_reads = 0;
    // Forgets the sum: the entries are no longer those the file held.
    void ForgetSum();
    // Keeps the sum of a thread that finished (under the lock).
    void KeepSum();

protected:
    // The alignment the entries need (IndexFile sets it): a map places them
    // behind the 20-byte header, so only entries that need no more than that
    // are read through it.
    std::uint32_t m_entryAlignment = 1;
};

template <class T> class JoinFile;

template <class T> class IndexFile : public objIndexFile
{
    static_assert(std::is_trivially_destructible_v<T> && std::is_standard_layout_v<T>,
                  "an index entry is a plain byte image");

public:
    IndexFile(IndexKeyCompare compareKey, IndexEntryCompare compareEntries, IndexEntrySwap swapEntries,
              bool direct)
        : objIndexFile(sizeof(T), &CopyEntry, compareKey, compareEntries, swapEntries, direct)
    {
        m_entryAlignment = alignof(T);
    }

    // The stored entry itself. A caller may change fields that no comparison of
    // the index reads, and then calls Write(false) itself.
    T& operator[](std::uint32_t position) { return *static_cast<T*>(EntryAt(position)); }

    std::int32_t GetPosition(const T& key, IndexKeyCompare compare)
    {
        return objIndexFile::GetPosition(&key, compare);
    }
    std::int32_t Find(const T& key) { return objIndexFile::Find(&key); }
    bool Contains(const T& key) { return objIndexFile::Contains(&key); }
    bool Contains(const T& key, IndexKeyCompare compare) { return objIndexFile::Contains(&key, compare); }
    std::int32_t GetInsertPosition(const T& key, IndexKeyCompare compare)
    {
        return objIndexFile::GetInsertPosition(&key, compare);
    }

    // A copy of the first entry equal to the key, or a default entry.
    T Lookup(const T& key) { return Lookup(key, OwnCompare()); }
    T Lookup(const T& key, IndexKeyCompare compare)
    {
        std::lock_guard lock(Mutex());
        const std::int32_t position = objIndexFile::GetPosition(&key, compare);
        if (position < 0) return T();
        return *static_cast<const T*>(EntryPtr(static_cast<std::uint32_t>(position)));
    }

    // Inserts the entry in front of its equal entries and writes (not forced):
    // in direct mode one journal record (or a whole rewrite, see the top). The
    // position, or -1 when refused, out of memory or when the write failed (the
    // entry is then taken out again).
    std::int32_t Add(const T& entry, IndexKeyCompare compare)
    {
        std::int32_t result = -1;
        AddEntry(&entry, result, compare);
        return result;
    }
    std::int32_t AddOwn(const T& entry) { return Add(entry, OwnCompare()); }

    // Entries out and in as one change (see objIndexFile::ChangeEntries).
    bool Change(const std::vector<T>& remove, const std::vector<T>& insert, IndexKeyCompare compare)
    {
        std::vector<const void*> out, in;
        out.reserve(remove.size());
        in.reserve(insert.size());
        for (const T& e : remove)
            out.push_back(&e);
        for (const T& e : insert)
            in.push_back(&e);
        return ChangeEntries(out, in, compare);
    }

    // Appends every entry, sorts once and writes once. False when refused, out of
    // memory or when the write failed (the index is then as it was).
    bool AddAll(const std::vector<T>& entries)
    {
        return AddAllEntries(entries.data(), static_cast<std::uint32_t>(entries.size()));
    }

    // Bulk filling: appended behind the last entry, unsorted and unwritten, until
    // SortAndWrite (see Reserve).
    bool Append(const T& entry) { return AppendEntry(&entry); }
    // Rebuild: overwrites position (below Count) with the entry; writes nothing.
    void AddAt(const T& entry, std::int32_t position) { AddAtEntry(&entry, position); }

    // One flag per entry, in index order: set where gone(entry) answers true.
    // The entries are read where they stand, under the file's lock, so gone
    // must not call the index. For DeleteMarked.
    template <class Gone> std::vector<bool> Mark(Gone&& gone)
    {
        std::lock_guard lock(Mutex());
        const std::uint32_t n = Count();
        std::vector<bool> flags(n, false);
        std::uint32_t position = 0;
        ForEachRun(0, n, [&](const char* bytes, std::uint32_t count) {
            for (std::uint32_t i = 0; i < count; ++i, ++position) {
                T entry;
                std::memcpy(static_cast<void*>(&entry), bytes + std::size_t{i} * sizeof(T), sizeof(T));
                if (gone(static_cast<const T&>(entry))) flags[position] = true;
            }
        });
        return flags;
    }

    bool DeleteKey(const T& key, bool write) { return objIndexFile::DeleteKey(&key, write); }
    bool DeleteKey(const T& key, bool write, IndexKeyCompare compare)
    {
        return objIndexFile::DeleteKey(&key, write, compare);
    }

    // The entry with this four-part link key (link entries only).
    bool Zoek(std::uint32_t nummer1, std::int32_t soort1, std::uint32_t nummer2, std::int32_t soort2,
              T& link) requires requires(T t)
    {
        t.Nummer1;
        t.Soort1;
        t.Nummer2;
        t.Soort2;
    }
    {
        T key;
        key.Nummer1 = nummer1;
        key.Soort1 = soort1;
        key.Nummer2 = nummer2;
        key.Soort2 = soort2;
        std::lock_guard lock(Mutex());
        const std::int32_t position = objIndexFile::Find(&key);
        if (position < 0) return false;
        link = *static_cast<const T*>(EntryPtr(static_cast<std::uint32_t>(position)));
        return true;
    }

private:
    template <class> friend class JoinFile;

    IndexKeyCompare OwnCompare() const { return OwnKeyCompare(); }

    static void CopyEntry(void* target, const void* source, bool fresh)
    {
        T* entry = fresh ? ::new (target) T() : std::launder(static_cast<T*>(target));
        *entry = *static_cast<const T*>(source);
    }
};

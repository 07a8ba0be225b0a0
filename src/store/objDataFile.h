#pragma once
// A record data file: a 20-byte header (16 bytes carried unchanged, then the
// deleted-slot counter) followed by fixed-size slots, each a 32-bit status (0 in
// use, anything else deleted) and the record's bytes. A record's number is its
// slot number; records never move until the file is packed.
//
// In direct mode the file stays open for reading between operations and is
// reopened for writing for each change; in memory mode the whole file is an image
// in memory that reaches the disk only through Flush. Between writes the file is
// read-only; a changed file also carries the archive mark, which only a
// successful save of the tree clears.
//
// Every operation takes the file's lock, so a reader on another thread never sees
// the stream being swapped between reading and writing. This class does the work
// for every record type; DataFile<T> (DataFile.h) gives it its types.

#include "store/MemberFile.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

class objDataFile : public MemberFile
{
public:
    static constexpr std::uint32_t HeaderSize = 20;
    // The largest slot of any record type.
    static constexpr std::uint32_t kMaxSlotSize = 256;

    // Read codes of LeesRecordUitDataBestand.
    static constexpr int LeesVerwijderd = 0; // slot read, marked deleted
    static constexpr int LeesOk = 1;         // slot read, in use
    static constexpr int LeesBuiten = 2;     // no such slot, or the file cannot be opened
    static constexpr int LeesFout = 3;       // a read came up short or failed

    objDataFile(bool direct, std::uint32_t slotSize);
    ~objDataFile() override;
    objDataFile(const objDataFile&) = delete;
    objDataFile& operator=(const objDataFile&) = delete;

    std::uint32_t Size() override;
    [[nodiscard]] bool SetDirect(bool direct) override;
    void Close() override;
    [[nodiscard]] bool Flush() override;

    // Binds the file, settles what an interrupted pack left behind and makes the
    // file read-only. False, with the reason logged and shown, when a pack
    // companion is stuck or the file is missing; the names stay bound.
    [[nodiscard]] bool Init(const QString& path, const QString& alias);

    // False, after the user was told why, when the file cannot be opened (or, in
    // memory mode, loaded).
    [[nodiscard]] bool Open(StwOpenMode mode);

    // A write session: between Begin and the matching End, in direct mode, the
    // file is opened for writing at the first change and stays open (reads use
    // the same handle) until the session ends, when it is made read-only again
    // once. Sessions nest; SchrijfSessie holds one for a block.
    void BeginSchrijfSessie();
    void EindSchrijfSessie();

    std::uint32_t RecordSize() const { return m_slotSize; }
    // True once a change that came up short could not be taken back either:
    // the slots it tore read as LeesFout (and as deleted in ReadAll), the file
    // takes no more changes and the program's read-only mode is on. Until the
    // file is bound again.
    bool HeeftDuurzameFout() const { return m_duurzameFout; }
    std::uint32_t Count();

    // For the tests of this folder: faults to inject into the file's own reads,
    // writes and openings.
    using TestFaults = MemberFaults;
    void ZetTestFaults(TestFaults faults);

    // What a pack did to the file.
    struct PackUitkomst
    {
        enum class Stand
        {
            Ongewijzigd, // the file is as it was (the reason in fout)
            Gepakt,      // the packed file took the file's place and is open again
            Kapot,       // the packed file is in place (or due to take it) but cannot be used
        };
        Stand stand = Stand::Ongewijzigd;
        std::uint32_t behouden = 0;   // slots kept, now slots 0 .. behouden - 1
        std::uint32_t verwijderd = 0; // slots dropped
        QString fout;
    };
    // Called for each kept slot with its record bytes, which it may change (the
    // changed bytes go into the packed file), and its new slot number.
    using PackBezoek = std::function<void(unsigned char* record, std::uint32_t n)>;
    // Called once the packed copy is whole on disk, before the old file is
    // touched; false gives the pack up with the file as it was.
    using PackVoorWissel = std::function<bool(std::uint32_t behouden)>;

    // Drops the deleted slots. The kept slots are read in blocks and streamed,
    // status 0, into "<file>$$$" (made exclusively, synced), after the header as
    // it is (deleted counter included); then the file goes to "<file>bak", "$$$"
    // takes its name, "bak" is deleted and the file is opened again. Slots past
    // Count (a torn tail) are not carried over. The file ends read-only, and
    // archive too when a slot was dropped or a record changed. Init settles each
    // state a crash can leave on the way. A memory image is written first.
    PackUitkomst Pack(const PackBezoek& bezoek, const PackVoorWissel& voorWissel);

protected:
    // The typed operations of DataFile<T> over the record's bytes.
    [[nodiscard]] bool CreateFile(const QString& path);
    bool CheckFileSize();
    int ReadSlot(void* record, std::uint32_t n);
    // Every slot from first on, in order, read in large blocks under one lock:
    // visit(context, slot, n) gets each slot's bytes (status and record).
    using SlotVisit = void (*)(void* context, const unsigned char* slot, std::uint32_t n);
    int ReadSlots(SlotVisit visit, void* context);
    bool AppendSlots(const void* records, std::size_t recordSize, std::uint32_t count, bool markDirty);
    bool AppendSlot(const void* record, bool markDirty);
    bool WriteSlot(const void* record, std::uint32_t n, bool markDirty);
    // Slots first to first + count - 1 overwritten in use with count records
    // (recordSize apart), a block at a time; answers how many slots from first
    // on went out whole (see DataFile<T>::WriteAll).
    std::uint32_t WriteSlots(const void* records, std::size_t recordSize, std::uint32_t first,
                             std::uint32_t count, bool markDirty);
    bool DeleteSlot(std::uint32_t n, bool markDirty);
    std::int32_t ReadDeletedCount();
    [[nodiscard]] bool WriteDeletedCount(std::int32_t value);

private:
    bool ExistsOnDisk() const;
    std::uint32_t CountLocked();
    // The header through the stream opened for reading; throws when it cannot be read.
    void ReadHeader(unsigned char (&header)[HeaderSize]);
    // True, with the test-mode line, when slot n lies at or beyond the count.
    bool BeyondCount(std::uint32_t n, const char* access);
    void PutLiveSlot(const void* record, const QString& statusFailure, const QString& recordFailure);
    void ClosingStep(bool markDirty);
    // After a change the stream goes back to reading.
    void ReopenForReading();
    // What a change must undo when a write of it comes up short: the length to
    // cut the file back to (-1: none) and the bytes it overwrote, by offset.
    struct Undo
    {
        std::int64_t cutTo = -1;
        std::vector<std::pair<std::int64_t, QByteArray>> restore;
        // The failure was shown already (by a failed opening).
        bool shown = false;
    };
    // The bytes at offset as they are now, kept for the undo.
    void Keep(Undo& undo, std::int64_t offset, std::int64_t count);
    void FailChange(const char* label, const std::exception& error, bool markDirty, const Undo& undo);
    // Runs the steps of a change on the stream opened for writing. A write that
    // comes up short is logged and shown, what reached the file is undone and
    // the change is counted; false then, true otherwise.
    template <class Steps> bool RunChange(const char* label, bool markDirty, Steps&& steps);

    MemberStream m_stream;
    const std::uint32_t m_slotSize;
    int m_sessies = 0;
    std::set<std::uint32_t> m_onbruikbaar;
    std::atomic<bool> m_duurzameFout{false};
};

// A write session over several data files for the length of a block: a compound
// edit opens each file for writing once and makes it read-only once at its end.
class SchrijfSessie
{
public:
    explicit SchrijfSessie(std::initializer_list<objDataFile*> bestanden) : m_bestanden(bestanden)
    {
        for (objDataFile* b : m_bestanden) b->BeginSchrijfSessie();
    }
    ~SchrijfSessie()
    {
        for (objDataFile* b : m_bestanden) b->EindSchrijfSessie();
    }
    SchrijfSessie(const SchrijfSessie&) = delete;
    SchrijfSessie& operator=(const SchrijfSessie&) = delete;

private:
    std::vector<objDataFile*> m_bestanden;
};

#pragma once
// The record data file of one record type: objDataFile with the type's slot size
// and only the operations its file has (see DataFileTraits in StoredRecords.h).

#include "store/StoredRecords.h"
#include "store/objDataFile.h"

#include <cstring>
#include <type_traits>

template <class T> class DataFile : public objDataFile
{
    static constexpr DataFileTraits kTraits = kDataFileTraits<T>;
    static_assert(std::is_trivially_copyable_v<T>, "a stored record is a plain byte image");
    static_assert(sizeof(T) + 4 == kTraits.slotSize, "a slot is a 32-bit status and the record");
    static_assert(kTraits.slotSize <= kMaxSlotSize);

public:
    static constexpr std::uint32_t SlotSize = kTraits.slotSize;

    explicit DataFile(bool direct) : objDataFile(direct, SlotSize) {}

    // Fills record with slot n: LeesOk, LeesVerwijderd, LeesBuiten or LeesFout.
    int LeesRecordUitDataBestand(T& record, std::uint32_t n) { return ReadSlot(&record, n); }

    // Reads the whole file as LeesRecordUitDataBestand would slot by slot (n = 0
    // to Count - 1), in large blocks under one lock: visit(record, n, inUse) for
    // every slot, deleted ones too (inUse false). LeesOk when every slot was
    // visited (also for an empty file); LeesBuiten when the file cannot be opened;
    // LeesFout when a read came up short or failed (logged under
    // "objDataFile::LeesRecordUitDataBestand"; the slots before it were visited).
    template <class Visit> int ReadAll(Visit&& visit)
    {
        auto call = [](void* context, const unsigned char* slot, std::uint32_t n) {
            T record;
            std::memcpy(static_cast<void*>(&record), slot + 4, sizeof(T));
            const bool inUse = slot[0] == 0 && slot[1] == 0 && slot[2] == 0 && slot[3] == 0;
            (*static_cast<std::remove_reference_t<Visit>*>(context))(static_cast<const T&>(record), n, inUse);
        };
        return ReadSlots(call, &visit);
    }

    // Makes an empty file (the header alone) when none exists at path; false when
    // it cannot be made, and when its header cannot be written: then "Kan geen
    // header maken voor <path>" is logged and shown, and no file is left.
    [[nodiscard]] bool Create(const QString& path) requires(kTraits.create) { return CreateFile(path); }

    bool CheckSize() requires(kTraits.checkSize) { return CheckFileSize(); }

    bool IsDirtyFlag() requires(kTraits.dirtyFlag) { return MemberFile::IsDirtyFlag(); }

    // Stores the record in a new slot after the last one. False when refused,
    // when the file cannot be opened for writing, and when a write came short:
    // then the reason is logged and shown and the torn slot is cut away again.
    bool Append(const T& record, bool markDirty) requires(kTraits.append)
    {
        return AppendSlot(&record, markDirty);
    }

    // Stores the records in new slots after the last one, in order, with one
    // opening of the file and writes of large blocks: the same bytes as one
    // Append per record. False when refused or when the file cannot be opened
    // for writing, and, as Append, when a write came short: then none of the
    // records stays.
    bool AppendAll(const T* records, std::uint32_t count, bool markDirty) requires(kTraits.append)
    {
        return AppendSlots(records, sizeof(T), count, markDirty);
    }

    // Overwrites slot n (below Count) and marks it in use. False, as Append, when
    // a write came short: the slot is put back as it was.
    bool Write(const T& record, std::uint32_t n, bool markDirty) requires(kTraits.write)
    {
        return WriteSlot(&record, n, markDirty);
    }

    // Overwrites the slots first to first + count - 1 (all below Count) with
    // the records and marks them in use, as Write would one by one, but in
    // blocks: one seek and one write per block of about a mebibyte. Answers how
    // many slots from first on were written whole: count when all went out;
    // fewer when refused (none) or when a write came short: then the reason is
    // logged and shown, the torn slot is put back as it was, and the slots
    // before it keep their new bytes.
    std::uint32_t WriteAll(std::uint32_t first, const T* records, std::uint32_t count,
                           bool markDirty) requires(kTraits.write)
    {
        return WriteSlots(records, sizeof(T), first, count, markDirty);
    }

    // Marks slot n (below Count) deleted and counts the deletion in the header.
    // False, as Append, when a write came short: slot and counter are put back.
    bool Delete(std::uint32_t n, bool markDirty) requires(kTraits.remove) { return DeleteSlot(n, markDirty); }

    // Pack (objDataFile) with each kept record handed over as T: bezoek(record, n)
    // may change it before it goes into the packed file at slot n.
    template <class Bezoek>
    PackUitkomst PackRecords(Bezoek&& bezoek, const PackVoorWissel& voorWissel) requires(kTraits.remove)
    {
        return Pack(
            [&](unsigned char* bytes, std::uint32_t n) {
                T record;
                std::memcpy(static_cast<void*>(&record), bytes, sizeof(T));
                bezoek(record, n);
                std::memcpy(bytes, static_cast<const void*>(&record), sizeof(T));
            },
            voorWissel);
    }

    std::int32_t GetDeletedCount() requires(kTraits.remove) { return ReadDeletedCount(); }

    // False when the file cannot be opened, or when the header cannot be read
    // or written (logged and shown; the counter is put back).
    [[nodiscard]] bool SetDeletedCount(std::int32_t value) requires(kTraits.remove)
    {
        return WriteDeletedCount(value);
    }
};

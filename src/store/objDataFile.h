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

#include "store/abcFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class StwFileStream;

class objDataFile : public abcFile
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
    bool IsDirty() override;
    void SetDirty(bool value) override;
    void SetDirect(bool direct) override;
    void Close() override;
    void Flush() override;
    QString GetFileName() override;
    QString GetAlias() override;
    void SetAlias(const QString& alias) override;

    // Binds the file, settles what an interrupted pack left behind and makes the
    // file read-only. Throws StwError on every failure; true otherwise.
    bool Init(const QString& path, const QString& alias);

    // 0 reading, 1 writing. False (after the user was told) when the file cannot
    // be opened in direct mode; in memory mode a failed load throws.
    bool Open(std::int16_t mode);

    std::uint32_t RecordSize() const { return m_slotSize; }
    std::uint32_t Count();
    bool IsDirect();

    // For the tests of this folder: faults to inject into the file's own reads,
    // writes and openings. A budget is the number of bytes that may still pass
    // before transfers come up short (-1: no limit).
    struct TestFaults
    {
        std::int64_t writeBudget = -1;
        std::int64_t readBudget = -1;
        // Asked before each opening of the file stream in direct mode (0 reading,
        // 1 writing); true makes that opening fail.
        std::function<bool(std::int16_t mode)> failOpen;

        static TestFaults Writes(std::int64_t budget)
        {
            TestFaults f;
            f.writeBudget = budget;
            return f;
        }
        static TestFaults Reads(std::int64_t budget)
        {
            TestFaults f;
            f.readBudget = budget;
            return f;
        }
        static TestFaults Opens(std::function<bool(std::int16_t mode)> fail)
        {
            TestFaults f;
            f.failOpen = std::move(fail);
            return f;
        }
    };
    void SetTestFaults(TestFaults faults);

protected:
    // The typed operations of DataFile<T> over the record's bytes.
    bool CreateFile(const QString& path);
    bool CheckFileSize();
    bool DirtyFlag();
    int ReadSlot(void* record, std::uint32_t n);
    bool AppendSlot(const void* record, bool markDirty);
    bool WriteSlot(const void* record, std::uint32_t n, bool markDirty);
    bool DeleteSlot(std::uint32_t n, bool markDirty);
    std::int32_t ReadDeletedCount();
    void WriteDeletedCount(std::int32_t value);

private:
    bool HasStream() const;
    void ReleaseStream();
    bool ExistsOnDisk() const;
    std::uint32_t CountLocked();
    std::int64_t Length() const;
    void SeekTo(std::int64_t position);
    std::int64_t Put(const void* data, std::int64_t count);
    std::int64_t Get(void* data, std::int64_t count);
    void CutTo(std::int64_t length);
    void PutLiveSlot(const void* record, const QString& statusFailure, const QString& recordFailure);
    void ClosingStep(bool markDirty);
    [[noreturn]] void FailChange(const char* label, const std::exception& error, bool markDirty);

    QString m_fileName;
    QString m_alias;
    std::unique_ptr<StwFileStream> m_file; // direct mode
    bool m_hasImage = false;               // memory mode
    QByteArray m_image;
    std::int64_t m_imagePos = 0;
    std::int16_t m_openMode = 0;
    bool m_direct;
    bool m_dirty = false;
    bool m_realdirty = false;
    const std::uint32_t m_slotSize;
    TestFaults m_faults;
    mutable std::recursive_mutex m_mutex;
};

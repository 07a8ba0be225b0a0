#pragma once
// The program's file stream. Every stream denies others write access for as long
// as it is open, as the program's streams always did: readers share the file with
// other readers, a writer has it to itself. The sharing is an open file
// description lock (F_OFD_SETLK), so a second stream of this process sees it just
// as another process of ours does (programs that do not take the lock are not
// kept out).
//
// Only regular files are opened, and never through a symbolic link (O_NOFOLLOW):
// a link in the file's place is refused ("is een symbolische koppeling"), a FIFO
// or device too ("geen gewoon bestand"), without waiting on it.
//
// Every write, truncation included, sets the archive attribute of the file before
// the bytes go out, so a crash never leaves a changed file unmarked; opening and
// reading never touch the attributes. A file whose read-only attribute is set
// cannot be opened for writing, also not by a privileged user.
//
// Writes are unbuffered: what Write returns has reached the system; Sync makes it
// durable. Sizes and offsets are 64-bit. Failures throw StwError with a Dutch
// message that ends with the file's path; TryOpen answers false instead. A stream
// is used by one thread at a time.

#include <QByteArray>
#include <QString>

enum class StwOpenMode
{
    Read,         // an existing file, read access
    Write,        // an existing file, read and write access
    Create,       // read and write, made empty; created when missing
    CreateNew,    // read and write, a new file; fails when the path exists
    OpenOrCreate, // read and write, contents kept; created when missing
};

enum class StwSeekOrigin
{
    Begin,
    Current,
    End
};

class StwFileStream
{
public:
    StwFileStream() = default;
    StwFileStream(const QString& path, StwOpenMode mode); // throws StwError
    ~StwFileStream();
    StwFileStream(StwFileStream&& other) noexcept;
    StwFileStream& operator=(StwFileStream&& other) noexcept;
    StwFileStream(const StwFileStream&) = delete;
    StwFileStream& operator=(const StwFileStream&) = delete;

    // Closes what is open first. Throws StwError when the file cannot be opened:
    // missing, in use by another stream or lock, read-only, a folder, no access.
    void Open(const QString& path, StwOpenMode mode);
    // The same, answering false instead of throwing.
    bool TryOpen(const QString& path, StwOpenMode mode) noexcept;
    void Close() noexcept;

    bool IsOpen() const { return m_fd >= 0; }
    const QString& FileName() const { return m_path; }
    StwOpenMode Mode() const { return m_mode; }
    int NativeHandle() const { return m_fd; }

    // Bytes read into data: fewer than count only at the end of the file.
    qint64 Read(void* data, qint64 count);
    // Bytes read from the offset, the position left where it was: fewer than
    // count only at the end of the file.
    qint64 ReadAt(void* data, qint64 count, qint64 offset);
    // From the position to the end.
    QByteArray ReadAll();
    // All of data or an exception.
    void Write(const void* data, qint64 count);
    void Write(const QByteArray& data) { Write(data.constData(), data.size()); }

    // The new position from the start; a position beyond the end is allowed.
    qint64 Seek(qint64 offset, StwSeekOrigin origin = StwSeekOrigin::Begin);
    qint64 Position() const;
    qint64 Size() const;
    // Cuts or extends the file (extension reads as zeros); the position stays.
    void ZetSize(qint64 size);
    // Waits until the written data is on the disk.
    void Sync();
    // Until the next Open, writes leave the file's attributes alone: for a
    // temporary file whose attributes are set whole when it is put in place.
    void SkipChangeMarks() { m_markChanges = false; }

private:
    void OpenOrThrow(const QString& path, StwOpenMode mode, int* err);
    [[noreturn]] void Fail(const char* what, int err) const;
    void RequireOpen(const char* what) const;
    void RequireWritable(const char* what) const;
    void MarkChanged();

    int m_fd = -1;
    StwOpenMode m_mode = StwOpenMode::Read;
    bool m_markChanges = true;
    QString m_path;
    QByteArray m_sysPath;
};

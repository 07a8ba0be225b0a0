#pragma once
// The one character stream of the template engine. As a reader it holds a whole
// template as UTF-16 text, hands out code units one at a time, takes them back,
// counts lines, saves and restores places, and appends library texts to itself
// while remembering which line belongs to which file. As a writer it sends code
// units to a report file (as UTF-8 without byte-order mark), into a text of the
// caller, or to the message window of the report worker.
//
// Report files: every file mode writes a temporary file with a random name beside
// the target and puts it in the target's place only at Close, so a cancelled or
// failed run leaves the previous file. Mode 1 writes nothing while the output
// equals the old content, so an unchanged file keeps its date; mode 2 writes a
// missing file and moves it in only while the name is still free; mode 3 appends
// to a copy of the old file. Close finishes a report file and may throw; the
// destructor never throws and never rewrites: a writer destroyed without Close
// (or after Discard) removes its temporary file.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

class StwAtomicFile;
class StwFileStream;

// Where mode-5 output goes: the message window of the report worker.
class ReportMessageSink
{
public:
    virtual ~ReportMessageSink() = default;
    virtual void ReportMessage(const QString& text) = 0;
};

// A text as a report file holds it: UTF-8 without byte-order mark, a lone
// surrogate as U+FFFD (what extendedFile writes for the same text).
QByteArray ReportFileBytes(QStringView text);

// A saved reading place.
struct StwMark
{
    std::int32_t Position = 0;
    std::int32_t Line = 1;
};

// The texts that follow each other in a reading buffer: entry k (from 1) ends at
// code unit EndPosition and after EndLine line feeds of all texts up to it. Entry
// 0 is the start (all zero). The table grows with each joined text.
class RegelNummers
{
public:
    struct Tekst
    {
        QString Naam;
        std::int64_t EindPositie = 0;
        std::int64_t EindRegel = 0;
    };

    RegelNummers() { m_teksten.push_back({}); }
    void Registreer(const QString& naam, std::int64_t eindPositie, std::int64_t eindRegel)
    {
        m_teksten.push_back({naam, eindPositie, eindRegel});
    }
    // Registered texts plus the start entry.
    int Count() const { return int(m_teksten.size()); }
    Tekst& operator[](int k) { return m_teksten[std::size_t(k)]; }
    const Tekst& operator[](int k) const { return m_teksten[std::size_t(k)]; }
    void Clear()
    {
        m_teksten.clear();
        m_teksten.push_back({});
    }

private:
    std::vector<Tekst> m_teksten;
};

class extendedFile
{
public:
    enum Mode : std::uint32_t
    {
        Overwrite = 0,  // write the file anew
        IfNewer = 1,    // write the file only when its content changes
        IfNotExist = 2, // write the file only when it does not exist
        Append = 3,     // append to the file
        TextMode = 4,   // read from or write into the caller's text
        WorkerMode = 5, // send the output to the report worker
    };
    enum State : std::int32_t
    {
        Writing = 0,
        Comparing = 1,
        Skipping = 2,
        Reading = 3,
    };

    // name: the file path, or in text mode the caller's text itself (source when
    // reading, target when writing); it must outlive this object.
    extendedFile(QString& name, std::uint32_t mode);
    // Output to the report worker's message window (mode 5); worker may be null.
    explicit extendedFile(ReportMessageSink* worker);
    ~extendedFile();
    extendedFile(const extendedFile&) = delete;
    extendedFile& operator=(const extendedFile&) = delete;

    // Where read errors are reported besides the developer log; may be null.
    void ZetWorker(ReportMessageSink* worker) { m_worker = worker; }
    // A report file opened after this is put in place without a sync of its own:
    // its writer syncs the folders once for many files (SyncFolders).
    void DeferSync() { m_deferSync = true; }

    // access beginning with "w": open for writing, else for reading. 1 when a text
    // was loaded, or when the output goes into a text, to the worker, is compared
    // or skipped; 0 when reading failed and when a file was opened for writing.
    // Opening a report file that cannot be made throws StwError.
    int Open(const char* access);
    // Appends a library file's text to a reading buffer (not in text mode); 1 when
    // appended. Its lines count from 1 again for CurrentLine.
    int Join(const QString& path);

    // The next code unit, 0 at the end. A line feed raises the line.
    char16_t GetChar()
    {
        if (m_position >= m_size) return 0;
        const char16_t c = m_text[m_position++];
        if (c == u'\n') ++m_line;
        return c;
    }
    // Steps back one code unit and stores c there; nothing for 0 or at the start.
    void UngetChar(char16_t c);
    // The first code unit that is no white space (consumed), 0 at the end.
    char16_t NextNonBlank();
    // Reads white space and writes it to writer, dropping the spaces and tabs
    // after each line feed and a white-space code unit that ends such a run; the
    // first code unit that is 0 or no white space is returned.
    char16_t CopyWhitespace(extendedFile& writer);
    // Reads over spaces, tabs and carriage returns; when a line feed follows, it and
    // the indentation of the next line are read over too; otherwise nothing is.
    void SkipLineBreak();
    void SetMark(StwMark& mark) const
    {
        mark.Position = std::int32_t(m_position);
        mark.Line = std::int32_t(m_line);
    }
    void GotoMark(const StwMark& mark);

    // The current line counted within its own file, and that file's name (empty
    // for the first text).
    std::int32_t CurrentLine() const;
    QString CurrentFileName() const;
    std::int32_t Line() const { return std::int32_t(m_line); }
    std::int64_t Position() const { return m_position; }
    std::int64_t Size() const { return m_size; }

    // Throws StwError "Fout tijdens het wegschrijven van het rapport" when the
    // report file takes fewer bytes than given.
    void Write(const char16_t* units, std::int64_t count);
    void Write(char16_t unit)
    {
        if (m_state == Writing && m_fileOut && m_pending == 0 && unit < 0x80 && m_outUsed < kOutBlock) {
            m_out[std::size_t(m_outUsed++)] = char(unit);
            return;
        }
        Write(&unit, 1);
    }
    void WriteText(const char16_t* text);
    void WriteText(const QString& text) { Write(reinterpret_cast<const char16_t*>(text.utf16()), text.size()); }

    // Finishes a report file: hands the rest of the output to it and, in modes 0
    // and 1, puts the new file in the target's place (mode 1: only when the output
    // differs from the old content). Throws StwError as Write. Later writes are
    // dropped. Does nothing for the other uses.
    void Close();
    // Drops the output of a report file: the target stays as it was (a failed
    // run). Later writes are dropped.
    void Discard();
    // The template's own file name (empty for a text and the worker's output).
    QString TemplateFileName() const;

    std::uint32_t Mode() const { return m_mode; }
    std::int32_t GetState() const { return m_state; }
    const RegelNummers& LineTable() const { return m_regels; }

    static bool IsBlank(char16_t c);

private:
    static constexpr std::int64_t kOutBlock = 1 << 16;

    void LoadForReading(const char* label);
    void StartNewFile();
    void WriteToFile(const char16_t* units, std::int64_t count);
    void FlushOut();
    void ReportException(const char* label, const std::exception& error);
    int TextIndexOfLine() const;

    RegelNummers m_regels;
    QString* m_name = nullptr;
    QString m_emptyName;
    ReportMessageSink* m_worker = nullptr;
    std::int64_t m_line = 1;
    std::uint32_t m_mode = 0;
    std::int32_t m_state = Writing;
    bool m_closed = false;
    bool m_opened = false;
    bool m_deferSync = false;

    // Reading (and in mode 1 the old content).
    QString m_buffer;
    char16_t* m_text = nullptr;
    std::int64_t m_size = 0;
    std::int64_t m_position = 0;
    std::int32_t m_allocations = 0;

    // File output.
    std::unique_ptr<StwAtomicFile> m_atomic; // modes 0 to 3: a temporary file beside the target
    StwFileStream* m_fileOut = nullptr;
    std::unique_ptr<char[]> m_out;
    std::int64_t m_outUsed = 0;
    char16_t m_pending = 0; // a high surrogate waiting for its partner
    std::int64_t m_compared = 0; // mode 1: code units equal to the old content so far
};

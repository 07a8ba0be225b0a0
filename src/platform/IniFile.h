#pragma once
// The settings files of the program are INI files edited in memory and written
// back whole. Sections and keys are found without regard to case; everything
// the program does not touch (other keys, comments, blank lines, unknown lines,
// their order and spelling) is written back as it was read.
//
// A line is "[section]", "key=value", a comment starting with ';', or anything
// else. Keys and values are trimmed of blanks and control characters; the value
// is everything after the first '=', without quoting or escapes. The first
// section of a name and the first line of a key are the ones that count.
//
// Changes reach the disk only through UpdateFile, which rewrites the file in one
// go through a temporary file in the same folder, so a crash leaves the old or the
// new file. One object is used by one thread at a time; copy it for a snapshot.

#include <QString>
#include <QStringList>

#include <QHash>

#include <cstdint>
#include <vector>

class IniFile
{
public:
    // How the file's text is stored. An existing file keeps its encoding; a new
    // file is UTF-8 without byte-order mark, which holds every text unchanged.
    enum class Encoding
    {
        Utf8,    // without byte-order mark (also plain ASCII)
        Utf8Bom, // EF BB BF
        Utf16Le, // FF FE
        Utf16Be, // FE FF
        Ansi,    // Windows-1252: anything that is not valid UTF-8 and has no mark
    };

    // The largest settings file read: a larger one is refused as "te groot"
    // before anything of it is read.
    static constexpr qint64 MaxFileSize = qint64(8) << 20;

    // Reads the file. A missing file reads as empty. A file that exists but cannot
    // be read also reads as empty, and then refuses UpdateFile, so that a file we
    // could not see is never overwritten by one holding only our own keys. Not
    // read are: a symbolic link (never followed), anything but a regular file, a
    // file larger than MaxFileSize, and a file the memory does not hold; ReadError
    // then tells why, and UpdateFile throws StwError with that message.
    explicit IniFile(const QString& fileName);

    // Why the existing file could not be read, naming it; empty when it was read
    // or is missing.
    const QString& ReadError() const { return m_readError; }

    const QString& FileName() const { return m_fileName; }
    Encoding FileEncoding() const { return m_encoding; }
    void ZetFileEncoding(Encoding encoding) { m_encoding = encoding; }

    // An empty value is a value: only a missing key gives the default.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Decimal, or hexadecimal after "0x" (a 32-bit pattern, so "0xFFFFFFFF" is -1),
    // with an optional sign; anything else, or a number out of range, gives the default.
    int32_t ReadInteger(const QString& section, const QString& key, int32_t defaultValue) const;
    // An integer as above: 0 is false, any other number true.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    // Line breaks in a value would start new lines (and could forge keys), so each
    // is written as a blank. Section and key names the file cannot hold (empty
    // after trimming, a line break, ']' in a section, '=' in a key) throw StwError.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int32_t value);
    void WriteBool(const QString& section, const QString& key, bool value); // "1" or "0"

    QStringList ReadSections() const;                            // file order, each once
    QStringList ReadSection(const QString& section) const;       // key names, file order
    QStringList ReadSectionValues(const QString& section) const; // "key=value" lines
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

    // Adds an empty section at the end unless one of that name exists; names as
    // for WriteString.
    void CreateSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);
    // Removes the section's header and every line up to the next section.
    void EraseSection(const QString& section);

    // Writes the whole file in its encoding with CR LF line ends. A file read as
    // Windows-1252 that now holds a character the code page lacks is written as
    // UTF-8 instead, so no text is lost. Throws StwError naming the file when the
    // file cannot be written (also when it is read-only, a symbolic link, or owned
    // by someone the rewrite cannot give it to); the old file then stays.
    void UpdateFile();

private:
    struct Line
    {
        QString text;  // the line as read, or as composed for a written key
        QString key;   // trimmed key when this is a key line, else empty
        QString value; // trimmed value of a key line
        bool isKey = false;
    };
    struct Section
    {
        QString name;
        QString header;          // the header line as read
        std::vector<Line> lines; // up to the next header
    };

    void Decode(const QByteArray& bytes);
    void Parse(const QString& text);
    const Section* FindSection(const QString& name) const;
    Section* FindSection(const QString& name);
    QString CheckedSectionName(const QString& section) const;
    Section& EnsureSection(const QString& trimmedName);
    const Line* FindKey(const Section& section, const QString& key) const;
    void Reindex();
    QString ComposeText() const;
    QByteArray Encode(const QString& text) const;

    QString m_fileName;
    Encoding m_encoding = Encoding::Utf8;
    bool m_readFailed = false;
    QString m_readError;
    std::vector<QString> m_prelude; // lines before the first section
    std::vector<Section> m_sections;
    // Folded section name -> index of its first section in m_sections.
    QHash<QString, size_t> m_sectionIndex;
};

/*
 * Keeps a settings file in memory as raw lines with the parsed names and values beside them. The
 * constructor runs ReadBounded, Decode and Parse, after which Reindex maps folded section names to
 * positions in m_sections. Lookups go through FindSection and FindKey. An edit changes a line's
 * parsed value and its raw text together, because ComposeText writes only the raw text. Adding or
 * erasing a section has to be followed by Reindex, or the map points at the wrong one. UpdateFile
 * composes, encodes and writes the result, and refuses to when the first read failed.
 */
#include "platform/IniFile.h"

#include "platform/FileSystem.h"

#include "platform/CodePage.h"
#include "platform/StwError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>


namespace {

QString WriteError(const QString& fileName)
{
    return QStringLiteral("Unable to write to %1").arg(fileName);
}

// Windows trims everything up to U+0020, control characters included.
QString TrimBlanks(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && s[end - 1].unicode() <= 0x20)
        --end;
    return s.mid(begin, end - begin).toString();
}

bool HasBreak(const QString& s)
{
    return s.contains(u'\r') || s.contains(u'\n');
}

// Gives the form used as key in m_sectionIndex. Inserting and looking up have to fold alike, or a
// section is stored but not found.
QString Fold(const QString& s)
{
    return s.toCaseFolded();
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, so that
// a Windows-1252 file with a stray accented letter is never taken for UTF-8.
bool IsValidUtf8(QByteArrayView bytes)
{
    // The comparisons below need unsigned bytes: as a signed char, 0xC3 would be negative and pass
    // for ASCII.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        // C0 and C1 could only start overlong two-byte forms, and F5 and up lie past U+10FFFF, so
        // these ranges leave them out.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last byte of the sequence is at i + extra. A C3 as the final byte has i = n - 1 and
        // extra = 1, which gives n and fails.
        if (i + extra >= n) return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = p[i + k];
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // E0 80 80 spells 0 in three bytes and fails the 0x800 test; ED A0 80 gives 0xD800, a
        // surrogate, and fails the last one.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

QString DecodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    // An odd last byte cannot be half of anything and is dropped.
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < units; ++i) {
        // In a big-endian pair the low byte comes second: 00 41 gives lo 0x41 and hi 0, the letter
        // A.
        const unsigned lo = p[2 * i + (bigEndian ? 1 : 0)];
        const unsigned hi = p[2 * i + (bigEndian ? 0 : 1)];
        out[i] = static_cast<char16_t>(lo | (hi << 8));
    }
    return text;
}

QByteArray EncodeUtf16(const QString& text, bool bigEndian)
{
    // Two bytes for each unit and two for the mark, by which Decode recognises the file next time:
    // 3 units take 8 bytes.
    QByteArray bytes(text.size() * 2 + 2, Qt::Uninitialized);
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    const auto put = [&](qsizetype at, char16_t u) {
        p[at + (bigEndian ? 1 : 0)] = static_cast<unsigned char>(u & 0xFF);
        p[at + (bigEndian ? 0 : 1)] = static_cast<unsigned char>(u >> 8);
    };
    put(0, u'\uFEFF');
    for (qsizetype i = 0; i < text.size(); ++i)
        put(2 + 2 * i, text[i].unicode());
    return bytes;
}

// Takes a sign, an optional 0x and then digits to the end of the text. One other character fails
// the whole number, so "12 px" is not 12. result is set only on success.
bool ParseInteger(QStringView s, int32_t& result)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    const bool hex = i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X');
    if (hex) i += 2;
    if (i == s.size()) return false;
    uint64_t value = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        // Stopping here keeps the next step from overflowing: sixteen times 0xFFFFFFFF plus 15
        // still fits in 64 bits.
        if (value > 0xFFFFFFFFull) return false;
    }
    uint32_t bits;
    if (hex) {
        bits = static_cast<uint32_t>(value); // a hexadecimal number is a bit pattern
    } else {
        // The negative side reaches one further: -2147483648 passes with value 0x80000000, while
        // 2147483648 fails.
        if (value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return false;
        bits = static_cast<uint32_t>(value);
    }
    // Negating the unsigned bits is defined for -2147483648 too, where negating an int32_t would
    // overflow. -5 becomes 0xFFFFFFFB.
    if (negative) bits = 0u - bits;
    result = static_cast<int32_t>(bits);
    return true;
}


// The settings file is replaced whole through the shared crash-safe rewrite,
// which refuses a symbolic link: the link is neither followed nor replaced.
bool ReplaceFileContents(const QString& fileName, const QByteArray& data)
{
    if (fileName.isEmpty()) return false;
    try {
        // Only StwError turns into false; std::bad_alloc goes on to UpdateFile, which reports it
        // as a lack of memory.
        WriteFileAtomic(fileName, data);
    } catch (const StwError&) {
        return false;
    }
    return true;
}

QString ReadFailure(const QString& fileName, const QString& reason)
{
    return QStringLiteral("Kan bestand niet lezen (") + reason + QStringLiteral("): ") + fileName;
}

QString ReasonOf(int err)
{
    // ReadBounded also passes in EISDIR and ENODEV itself, after looking at the type of the opened
    // file. ELOOP is what open gives for a link under O_NOFOLLOW.
    switch (err) {
    case ELOOP:
        return QStringLiteral("is een symbolische koppeling");
    case EISDIR:
        return QStringLiteral("is een map");
    case ENODEV:
        return QStringLiteral("geen gewoon bestand");
    case EACCES:
    case EPERM:
        return QStringLiteral("geen toegang");
    default:
        return QStringLiteral("systeemfout ") + QString::number(err);
    }
}

// Reads the whole file, never through a symbolic link and never more than the
// cap: false with the reason in *error. ENOENT leaves *missing set.
bool ReadBounded(const QString& fileName, QByteArray* bytes, bool* missing, QString* error)
{
    const QByteArray sysPath = QFile::encodeName(fileName);
    int fd;
    do {
        // O_NONBLOCK keeps the open from waiting on a named pipe without a writer. The type and
        // size are then asked of the descriptor, so they belong to the very file that is read.
        fd = ::open(sysPath.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *missing = errno == ENOENT || errno == ENOTDIR;
        // A missing file or folder gives no error text, so the constructor starts empty and
        // UpdateFile stays allowed.
        if (!*missing) *error = ReadFailure(fileName, ReasonOf(errno));
        return false;
    }
    struct stat st;
    bool ok = false;
    if (::fstat(fd, &st) != 0) {
        *error = ReadFailure(fileName, ReasonOf(errno));
    } else if (S_ISDIR(st.st_mode) || !S_ISREG(st.st_mode)) {
        *error = ReadFailure(fileName, ReasonOf(S_ISDIR(st.st_mode) ? EISDIR : ENODEV));
    } else if (st.st_size > IniFile::MaxFileSize) {
        *error = ReadFailure(fileName, QStringLiteral("te groot"));
    } else {
        ok = true;
        // The resizes can throw; catching that here lets the descriptor be closed below in that
        // case too.
        try {
            // One byte more than the cap shows a file that grew while it was read.
            bytes->resize(qsizetype(st.st_size) + 1);
            // A file of 100 bytes gets a buffer of 101: once 100 are read, the next read returns 0
            // and the last resize cuts the buffer to 100.
            qsizetype done = 0;
            while (done < bytes->size()) {
                const ssize_t n = ::read(fd, bytes->data() + done, size_t(bytes->size() - done));
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    *error = ReadFailure(fileName, ReasonOf(errno));
                    ok = false;
                    break;
                }
                if (n == 0) break;
                done += n;
                // A full buffer means the file holds more than fstat said. It grows by one byte at
                // a time until the end is found or the cap is passed.
                if (done == bytes->size() && done <= IniFile::MaxFileSize) bytes->resize(done + 1);
            }
            if (ok && done > IniFile::MaxFileSize) {
                *error = ReadFailure(fileName, QStringLiteral("te groot"));
                ok = false;
            }
            if (ok) bytes->resize(done);
        } catch (const std::bad_alloc&) {
            *error = ReadFailure(fileName, QStringLiteral("onvoldoende geheugen"));
            ok = false;
        }
    }
    ::close(fd);
    if (!ok) bytes->clear();
    return ok;
}

} // namespace

IniFile::IniFile(const QString& fileName) : m_fileName(fileName)
{
    // Without a name the object still works in memory, but UpdateFile throws, as
    // ReplaceFileContents refuses an empty name.
    if (fileName.isEmpty()) return;
    QByteArray bytes;
    bool missing = false;
    if (!ReadBounded(fileName, &bytes, &missing, &m_readError)) {
        m_readFailed = !missing;
        return;
    }
    try {
        Decode(bytes);
    } catch (const std::bad_alloc&) {
        // Whatever was parsed is dropped: a partial file is never written back.
        m_prelude.clear();
        m_sections.clear();
        m_sectionIndex.clear();
        m_readFailed = true;
        m_readError = ReadFailure(fileName, QStringLiteral("onvoldoende geheugen"));
    }
}

// Picks the encoding from the bytes and remembers it for Encode. The marks are tested before the
// UTF-8 check: a UTF-8 file with a mark would pass that check too, and lose its mark when written.
void IniFile::Decode(const QByteArray& bytes)
{
    const QByteArrayView view(bytes);
    QString text;
    if (view.startsWith("\xEF\xBB\xBF")) {
        m_encoding = Encoding::Utf8Bom;
        text = QString::fromUtf8(view.sliced(3));
    } else if (view.startsWith("\xFF\xFE")) {
        m_encoding = Encoding::Utf16Le;
        text = DecodeUtf16(view.sliced(2), false);
    } else if (view.startsWith("\xFE\xFF")) {
        m_encoding = Encoding::Utf16Be;
        text = DecodeUtf16(view.sliced(2), true);
    } else if (IsValidUtf8(view)) {
        m_encoding = Encoding::Utf8;
        text = QString::fromUtf8(view);
    } else {
        m_encoding = Encoding::Ansi;
        text = CodePageToUnicode(view, CodePage::Windows1252);
    }
    Parse(text);
}

// Splits the text into lines and puts each under the last header seen, or in m_prelude before the
// first one.
void IniFile::Parse(const QString& text)
{
    Section* current = nullptr;
    const auto addLine = [&](QStringView raw) {
        const QString trimmed = TrimBlanks(raw);
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            // Text after the first ']' stays in the raw header but not in the name: "[Main] x" is
            // section Main. Without a ']' the line is handled as an ordinary one below.
            if (close > 0) {
                m_sections.push_back(
                    Section{TrimBlanks(QStringView(trimmed).mid(1, close - 1)), raw.toString(), {}});
                // push_back may move the sections, so the pointer is taken anew after each header.
                current = &m_sections.back();
                return;
            }
        }
        if (!current) {
            m_prelude.push_back(raw.toString());
            return;
        }
        Line line{raw.toString(), {}, {}, false};
        const qsizetype eq = trimmed.indexOf(u'=');
        // A line that starts with '=' has no key and is kept as plain text. Only the first '='
        // splits: a=b=c has key a and value b=c.
        if (!trimmed.startsWith(u';') && eq > 0) {
            line.key = TrimBlanks(QStringView(trimmed).left(eq));
            // A value ends at a NUL, as a C string would: what follows is no part of it.
            QStringView value = QStringView(trimmed).mid(eq + 1);
            if (const qsizetype nul = value.indexOf(QChar(0)); nul >= 0) value = value.left(nul);
            line.value = TrimBlanks(value);
            line.isKey = !line.key.isEmpty();
        }
        current->lines.push_back(std::move(line));
    };

    const QStringView all(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all[i];
        if (c != u'\r' && c != u'\n') continue;
        addLine(all.mid(start, i - start));
        // CR LF counts as one break. In "A", CR, LF, "B" the CR at 1 ends the line, i moves to 2
        // and start becomes 3.
        if (c == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < all.size()) addLine(all.mid(start));
    Reindex();
}

void IniFile::Reindex()
{
    // QHash::insert replaces; walk backwards so the first section of a name wins.
    m_sectionIndex.clear();
    // With [A], [B], [a] this inserts a at 2, b at 1 and then a at 0, which stays. The test comes
    // before the decrement, so an empty vector runs no step.
    for (size_t i = m_sections.size(); i-- > 0;)
        m_sectionIndex.insert(Fold(m_sections[i].name), i);
}

// The result points into m_sections and goes stale once a section is added or erased.
const IniFile::Section* IniFile::FindSection(const QString& name) const
{
    const auto it = m_sectionIndex.constFind(Fold(TrimBlanks(name)));
    return it == m_sectionIndex.cend() ? nullptr : &m_sections[it.value()];
}

IniFile::Section* IniFile::FindSection(const QString& name)
{
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

// Returns the first match in file order, which is how the first of two equal keys wins.
const IniFile::Line* IniFile::FindKey(const Section& section, const QString& key) const
{
    const QString wanted = TrimBlanks(key);
    for (const Line& line : section.lines)
        if (line.isKey && SameName(line.key, wanted)) return &line;
    return nullptr;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Section* s = FindSection(section);
    const Line* line = s ? FindKey(*s, key) : nullptr;
    return line ? line->value : defaultValue;
}

int32_t IniFile::ReadInteger(const QString& section, const QString& key, int32_t defaultValue) const
{
    const Section* s = FindSection(section);
    const Line* line = s ? FindKey(*s, key) : nullptr;
    int32_t value;
    // value is set only when ParseInteger succeeds, so the test has to come before it is used.
    return line && ParseInteger(line->value, value) ? value : defaultValue;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    // A text that is no number, such as "true", gives the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// Finds the section or appends it. The name must have passed CheckedSectionName, since it goes
// into the header unchanged. The reference holds until a section is added or erased.
IniFile::Section& IniFile::EnsureSection(const QString& trimmedName)
{
    if (Section* s = FindSection(trimmedName)) return *s;

    // A blank line between sections, as the files are usually laid out.
    const QString* last = nullptr;
    // last becomes the final line of the file, be it a key line, a bare header or a prelude line.
    // It stays null in an empty file, which so gets no blank line at its top.
    if (!m_sections.empty())
        last = m_sections.back().lines.empty() ? &m_sections.back().header
                                               : &m_sections.back().lines.back().text;
    else if (!m_prelude.empty())
        last = &m_prelude.back();
    if (last && !TrimBlanks(*last).isEmpty()) {
        if (m_sections.empty())
            m_prelude.push_back(QString());
        else
            m_sections.back().lines.push_back(Line{});
    }
    m_sections.push_back(Section{trimmedName, u'[' + trimmedName + u']', {}});
    Reindex();
    return m_sections.back();
}

// Checks both names before EnsureSection, so a refused key leaves no new section behind. Then it
// changes the first line of that key, or inserts one.
void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString sectionName = CheckedSectionName(section);
    const QString keyName = TrimBlanks(key);
    if (keyName.isEmpty() || HasBreak(keyName) || keyName.contains(u'=') || keyName.startsWith(u'[') ||
        keyName.startsWith(u';'))
        throw StwError(QStringLiteral("Ongeldige sleutelnaam \"%1\" voor %2").arg(key, m_fileName));
    QString flat = value;
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString stored = TrimBlanks(flat);

    Section* s = &EnsureSection(sectionName);
    for (Line& line : s->lines) {
        if (line.isKey && SameName(line.key, keyName)) {
            // An equal value leaves the line alone: "Key = 5" keeps its spacing when 5 is written
            // again. Writing 6 makes it "Key=6", with the key spelled as in the file.
            if (line.value != stored) {
                line.value = stored;
                line.text = line.key + u'=' + flat;
            }
            return;
        }
    }
    // A new key goes after the section's last key, ahead of the blank lines and
    // comments that usually separate it from the next section.
    size_t at = s->lines.size();
    // With the lines a=1, a comment and a blank, at goes from 3 to 1, right after a=1.
    while (at > 0 && !s->lines[at - 1].isKey)
        --at;
    // Without keys in the section, the new one goes after its comments but ahead of the trailing
    // blank lines.
    if (at == 0) {
        at = s->lines.size();
        while (at > 0 && TrimBlanks(s->lines[at - 1].text).isEmpty())
            --at;
    }
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at),
                    Line{keyName + u'=' + flat, keyName, stored, true});
}

// A ']' would end the name early at the next read: the header "[a]b]" would give section a.
QString IniFile::CheckedSectionName(const QString& section) const
{
    const QString name = TrimBlanks(section);
    if (name.isEmpty() || HasBreak(name) || name.contains(u']'))
        throw StwError(QStringLiteral("Ongeldige sectienaam \"%1\" voor %2").arg(section, m_fileName));
    return name;
}

void IniFile::CreateSection(const QString& section)
{
    EnsureSection(CheckedSectionName(section));
}

void IniFile::WriteInteger(const QString& section, const QString& key, int32_t value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Lists a section only if the index points at it: with [A], [B], [a] the entry for a is 0, so
// position 2 is skipped.
QStringList IniFile::ReadSections() const
{
    QStringList names;
    for (size_t i = 0; i < m_sections.size(); ++i)
        if (m_sectionIndex.value(Fold(m_sections[i].name)) == i) names.append(m_sections[i].name);
    return names;
}

// FindKey gives the first line of a key, so a later duplicate does not match itself and is left
// out.
QStringList IniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* s = FindSection(section))
        for (const Line& line : s->lines)
            if (line.isKey && FindKey(*s, line.key) == &line) keys.append(line.key);
    return keys;
}

// Built from the parsed fields, not the raw text: "Key = 5" comes back as "Key=5".
QStringList IniFile::ReadSectionValues(const QString& section) const
{
    QStringList values;
    if (const Section* s = FindSection(section))
        for (const Line& line : s->lines)
            if (line.isKey && FindKey(*s, line.key) == &line) values.append(line.key + u'=' + line.value);
    return values;
}

bool IniFile::SectionExists(const QString& section) const
{
    return FindSection(section) != nullptr;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    const Section* s = FindSection(section);
    return s && FindKey(*s, key);
}

// Removes duplicates of the key as well, or the next one would take its place. The section stays
// even when empty, so the index needs no update.
void IniFile::DeleteKey(const QString& section, const QString& key)
{
    Section* s = FindSection(section);
    if (!s) return;
    const QString wanted = TrimBlanks(key);
    std::erase_if(s->lines, [&](const Line& line) { return line.isKey && SameName(line.key, wanted); });
}

// Duplicates of the section go too, or a later one would become the one found. The sections behind
// them move up, hence the Reindex.
void IniFile::EraseSection(const QString& section)
{
    const QString wanted = TrimBlanks(section);
    std::erase_if(m_sections, [&](const Section& s) { return SameName(s.name, wanted); });
    Reindex();
}

// The last line gets a line end too, so a file read without one gains it.
QString IniFile::ComposeText() const
{
    QString text;
    const auto add = [&text](const QString& line) {
        text += line;
        text += u"\r\n";
    };
    for (const QString& line : m_prelude)
        add(line);
    for (const Section& s : m_sections) {
        add(s.header);
        for (const Line& line : s.lines)
            add(line.text);
    }
    return text;
}

QByteArray IniFile::Encode(const QString& text) const
{
    switch (m_encoding) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf16Le:
        return EncodeUtf16(text, false);
    case Encoding::Utf16Be:
        return EncodeUtf16(text, true);
    case Encoding::Ansi:
        break;
    }
    // UpdateFile has made sure by now that the code page holds the text.
    return UnicodeToCodePage(text, CodePage::Windows1252);
}

void IniFile::UpdateFile()
{
    if (m_readFailed) throw StwError(m_readError.isEmpty() ? WriteError(m_fileName) : m_readError);
    try {
        const QString text = ComposeText();
        // This has to come before Encode, which goes by m_encoding. The change lasts, so later
        // calls write UTF-8 too.
        if (m_encoding == Encoding::Ansi && !CodePageCanHold(text, CodePage::Windows1252))
            m_encoding = Encoding::Utf8;
        if (ReplaceFileContents(m_fileName, Encode(text))) return;
    } catch (const std::bad_alloc&) {
        throw StwError(QStringLiteral("Kan bestand niet schrijven (onvoldoende geheugen): ") + m_fileName);
    }
    throw StwError(WriteError(m_fileName));
}

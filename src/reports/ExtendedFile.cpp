/*
 * Feeds template text to a parser one UTF-16 unit at a time and carries report output to a file, a
 * text or a worker. Open comes first and sets m_state, which decides what later calls do. For
 * reading, the text lies in m_buffer, Join extends it, and m_regels turns the running line number
 * back into a file and its own line. For file output, units pass through WriteToFile into a block
 * of UTF-8 bytes, FlushOut hands the block to the temporary file, and Close commits it. In IfNewer
 * mode the units are first compared with the old text, and the temporary file is made at the first
 * difference.
 */
#include "reports/ExtendedFile.h"

#include "base/DeveloperLog.h"
#include "base/TextFile.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString kSchrijfFout = QStringLiteral("Fout tijdens het wegschrijven van het rapport");

// A NUL ends a template (or a library) wherever it stands: what follows it is
// never read, also not where a word or a parameter would step over it.
void EndAtNul(QString& text)
{
    // GetChar answers 0 at the end of the text, so a NUL left inside would look like an end with
    // text still behind it.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0) text.truncate(nul);
}

[[noreturn]] void ThrowWriteError()
{
    throw StwError(kSchrijfFout);
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// Encodes one code point; lone surrogates arrive here as U+FFFD.
inline char* PutCodePoint(char* p, char32_t cp)
{
    // The ranges give 1 to 4 bytes: U+20AC falls below 0x10000 and becomes E2 82 AC. The caller
    // must have room for 4 bytes at p.
    if (cp < 0x80) {
        *p++ = char(cp);
    } else if (cp < 0x800) {
        *p++ = char(0xC0 | (cp >> 6));
        *p++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *p++ = char(0xE0 | (cp >> 12));
        *p++ = char(0x80 | ((cp >> 6) & 0x3F));
        *p++ = char(0x80 | (cp & 0x3F));
    } else {
        *p++ = char(0xF0 | (cp >> 18));
        *p++ = char(0x80 | ((cp >> 12) & 0x3F));
        *p++ = char(0x80 | ((cp >> 6) & 0x3F));
        *p++ = char(0x80 | (cp & 0x3F));
    }
    return p;
}

bool Exists(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows a link, so a link with a missing target answers false there; isSymLink()
    // makes such a name count as taken.
    return info.exists() || info.isSymLink();
}

} // namespace

// Must encode as WriteToFile does, lone surrogates included, or the bytes differ from those of a
// report file with the same text.
QByteArray ReportFileBytes(QStringView text)
{
    // Three bytes per unit is the upper bound: a unit below 0x10000 needs at most 3, and a
    // surrogate pair needs 4 for its two units.
    QByteArray bytes(text.size() * 3, Qt::Uninitialized);
    char* const start = bytes.data();
    char* p = start;
    const char16_t* units = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = units[i];
        if (c < 0x80) {
            *p++ = char(c);
        } else if (IsHigh(c) && i + 1 < n && IsLow(units[i + 1])) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80.
            p = PutCodePoint(p, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else {
            p = PutCodePoint(p, IsHigh(c) || IsLow(c) ? char32_t(0xFFFD) : char32_t(c));
        }
    }
    bytes.truncate(p - start);
    return bytes;
}

// Below 256, only the space and 0x09 to 0x0D count, so the no-break space 0xA0 is not blank,
// although QChar::isSpace would accept it.
bool extendedFile::IsBlank(char16_t c)
{
    // The C-locale table below 256, the Unicode white-space class above.
    if (c < 0x100) return c == u' ' || (c >= u'\t' && c <= u'\r');
    return QChar::isSpace(char32_t(c));
}

extendedFile::extendedFile(QString& name, std::uint32_t mode) : m_name(&name), m_mode(mode) {}

// m_name points at the empty member, so it can be dereferenced in this mode too.
extendedFile::extendedFile(ReportMessageSink* worker) : m_name(&m_emptyName), m_worker(worker), m_mode(WorkerMode)
{
}

extendedFile::~extendedFile()
{
    // A report file not finished by Close leaves the target as it was: the
    // temporary file (modes 0 to 3) goes with m_atomic.
}

void extendedFile::Discard()
{
    // m_fileOut points into m_atomic and is cleared before that goes. The inline Write tests
    // m_fileOut and not m_closed, so clearing it also makes single units take the path that drops
    // them.
    m_closed = true;
    m_fileOut = nullptr;
    m_outUsed = 0;
    m_pending = 0;
    m_atomic.reset();
}

QString extendedFile::TemplateFileName() const
{
    // In text mode m_name holds the text itself, which must not pass for a file name.
    return m_mode == TextMode || m_mode == WorkerMode ? QString() : *m_name;
}

void extendedFile::ReportException(const char* label, const std::exception& error)
{
    DeveloperLogException(QString::fromLatin1(label), error);
    if (m_worker) {
        const auto* stw = dynamic_cast<const StwError*>(&error);
        const QString message = stw ? stw->Message() : QString::fromLocal8Bit(error.what());
        m_worker->ReportMessage(message + QStringLiteral("\r\n"));
    }
}

void extendedFile::LoadForReading(const char* label)
{
    // Set before the load, so output sent to a reader is dropped even when the load fails.
    m_state = Reading;
    if (m_mode == TextMode) {
        m_buffer = *m_name;
    } else {
        int encoding = 0;
        std::optional<QString> text;
        try {
            text = ReadTextFileInBuffer(*m_name, encoding);
        } catch (const std::exception& error) {
            ReportException(label, error);
            return;
        }
        if (!text) return;
        m_buffer = std::move(*text);
        ++m_allocations;
    }
    EndAtNul(m_buffer);
    // The non-const data() detaches the buffer from the caller's string, so what UngetChar stores
    // does not reach the caller's text.
    m_text = reinterpret_cast<char16_t*>(m_buffer.data());
    m_size = m_buffer.size();
    m_position = 0;
    std::int64_t lines = 0;
    for (std::int64_t i = 0; i < m_size; ++i)
        if (m_text[i] == u'\n') ++lines;
    m_regels.Clear();
    // The first text becomes entry 1, without a name; Join adds the libraries behind it.
    m_regels.Registreer(QString(), m_size, lines);
}

int extendedFile::Open(const char* access)
{
    m_opened = true;
    if (!access || access[0] != 'w') {
        LoadForReading("extendedFile::Open");
        // An empty template file also answers 1, as m_text is then set; it stays null when no text
        // could be loaded.
        return m_text != nullptr || (m_mode == TextMode) ? 1 : 0;
    }
    m_state = Writing;
    switch (m_mode) {
    case TextMode:
    case WorkerMode:
        return 1;
    case IfNewer: {
        int encoding = 0;
        std::optional<QString> old;
        try {
            old = ReadTextFileInBuffer(*m_name, encoding);
        } catch (const std::exception& error) {
            DeveloperLogException(QStringLiteral("extendedFile::Open"), error);
        }
        // Without a readable old text there is nothing to compare with, so the file is written
        // anew from the first unit.
        if (old) {
            m_buffer = std::move(*old);
            ++m_allocations;
            m_text = reinterpret_cast<char16_t*>(m_buffer.data());
            m_size = m_buffer.size();
            m_compared = 0;
            m_state = Comparing;
            return 1;
        }
        StartNewFile();
        return 0;
    }
    case IfNotExist:
        if (Exists(*m_name)) {
            m_state = Skipping;
            return 1;
        }
        StartNewFile();
        return 0;
    case Append: {
        // A copy of the old file beside it takes the output; Close puts it in place.
        StartNewFile();
        // The old bytes go straight to the stream, unconverted. m_out is still empty here, so they
        // come before all new output.
        try {
            StwFileStream old;
            if (old.TryOpen(*m_name, StwOpenMode::Read)) {
                std::vector<char> block(std::size_t(1) << 20);
                for (;;) {
                    const qint64 got = old.Read(block.data(), qint64(block.size()));
                    if (got <= 0) break;
                    m_fileOut->Write(block.data(), got);
                }
            } else if (Exists(*m_name)) {
                // A file that exists but cannot be opened must stop the run; otherwise Close would
                // replace it with the new output alone.
                throw StwError(QStringLiteral("Kan bestand niet lezen: ") + *m_name);
            }
        } catch (const StwError& error) {
            DeveloperLogException(QStringLiteral("extendedFile::Open"), error);
            Discard();
            throw;
        }
        return 0;
    }
    default:
        StartNewFile();
        return 0;
    }
}

void extendedFile::StartNewFile()
{
    // Also called in mid-output by Write and Close, when a comparison fails. m_out is allocated
    // here, so a report that stays unchanged never needs the block.
    m_atomic = std::make_unique<StwAtomicFile>(*m_name);
    if (m_deferSync) m_atomic->DeferSync();
    m_fileOut = &m_atomic->Stream();
    if (!m_out) m_out = std::make_unique<char[]>(std::size_t(kOutBlock));
    m_outUsed = 0;
    m_pending = 0;
    m_state = Writing;
}

int extendedFile::Join(const QString& path)
{
    if (m_state != Reading || m_mode == TextMode) return 0;
    int encoding = 0;
    std::optional<QString> text;
    try {
        text = ReadTextFileInBuffer(path, encoding);
    } catch (const std::exception& error) {
        ReportException("extendedFile::Join", error);
        return 0;
    }
    if (!text) return 0;
    EndAtNul(*text);
    const std::int64_t position = m_position;
    const int last = m_regels.Count() - 1;
    // The library must begin on a line of its own. The added line feed is counted in the previous
    // text's EindRegel, which keeps the line numbers of both texts right.
    if (m_size == 0 || m_text[m_size - 1] != u'\n') {
        m_buffer.append(QStringLiteral("\r\n"));
        m_regels[last].EindRegel += 1;
    }
    m_buffer.append(*text);
    ++m_allocations;
    // Appending can move the buffer, so the pointer is taken again. Positions are offsets and text
    // is added only at the end, so earlier marks keep their place.
    m_text = reinterpret_cast<char16_t*>(m_buffer.data());
    m_size = m_buffer.size();
    m_position = position;
    std::int64_t lines = 0;
    for (const QChar c : *text)
        if (c == u'\n') ++lines;
    // Line counts are cumulative: after a template of 10 line feeds, a library of 5 is registered
    // with 15.
    m_regels.Registreer(path, m_size, m_regels[m_regels.Count() - 1].EindRegel + lines);
    return 1;
}

void extendedFile::UngetChar(char16_t c)
{
    // The caller should hand back the unit it read last: c overwrites the buffer, and the line
    // count drops only when c itself is a line feed.
    if (c == 0 || !m_text || m_position == 0) return;
    if (c == u'\n') --m_line;
    m_text[--m_position] = c;
}

char16_t extendedFile::NextNonBlank()
{
    for (;;) {
        const char16_t c = GetChar();
        if (c == 0 || !IsBlank(c)) return c;
    }
}

// For CR LF, CR LF, two spaces and X, the writer gets CR LF LF: the second CR ends the empty
// indentation and is dropped. X is returned, already consumed.
char16_t extendedFile::CopyWhitespace(extendedFile& writer)
{
    for (;;) {
        char16_t c = GetChar();
        if (c == 0 || !IsBlank(c)) return c;
        writer.Write(c);
        if (c != u'\n') continue;
        do
            c = GetChar();
        while (c == u' ' || c == u'\t');
        if (c == 0 || !IsBlank(c)) return c;
        // A blank that ends the indentation is dropped.
    }
}

void extendedFile::SkipLineBreak()
{
    StwMark mark;
    SetMark(mark);
    char16_t c = GetChar();
    while (c == u'\t' || c == u'\r' || c == u' ')
        c = GetChar();
    if (c != u'\n') {
        GotoMark(mark);
        return;
    }
    do
        c = GetChar();
    while (c == u' ' || c == u'\t');
    // The first unit after the indentation is still to be read; at the end of the text c is 0 and
    // nothing is put back.
    UngetChar(c);
}

void extendedFile::GotoMark(const StwMark& mark)
{
    m_position = std::clamp<std::int64_t>(mark.Position, 0, m_size);
    m_line = mark.Line;
}

int extendedFile::TextIndexOfLine() const
{
    const int count = m_regels.Count();
    // The first text whose cumulative count reaches the line holds it. A last line without a line
    // feed lies beyond every count and falls to the last text.
    for (int k = 1; k < count; ++k)
        if (m_regels[k].EindRegel >= m_line) return k;
    return count - 1;
}

std::int32_t extendedFile::CurrentLine() const
{
    const int k = TextIndexOfLine();
    if (k <= 0) return std::int32_t(m_line);
    return std::int32_t(m_line - m_regels[k - 1].EindRegel);
}

QString extendedFile::CurrentFileName() const
{
    const int k = TextIndexOfLine();
    return k <= 0 ? QString() : m_regels[k].Naam;
}

void extendedFile::WriteText(const char16_t* text)
{
    if (!text) return;
    std::int64_t n = 0;
    while (text[n] != 0)
        ++n;
    Write(text, n);
}

void extendedFile::Write(const char16_t* units, std::int64_t count)
{
    if (count <= 0 || m_closed) return;
    if (m_state == Comparing) {
        std::int64_t i = 0;
        while (i < count && m_compared < m_size && m_text[m_compared] == units[i]) {
            ++m_compared;
            ++i;
        }
        if (i == count) return;
        // The output differs: a new file with everything written so far.
        const std::int64_t same = m_compared;
        // Old text "abcdef", "abc" already written, now "dXY": d still matches, so the new file
        // gets "abcd" from the old text and then "XY". StartNewFile sets m_state to Writing, so
        // later calls skip the comparison.
        StartNewFile();
        WriteToFile(m_text, same);
        WriteToFile(units + i, count - i);
        return;
    }
    if (m_state == Skipping || m_state == Reading) return;
    if (m_mode == TextMode) {
        m_name->append(QStringView(units, count));
        return;
    }
    if (m_mode == WorkerMode) {
        if (!m_worker) return;
        std::int64_t start = 0;
        // The loop runs one step past the end to send the last piece. "ab", CR, LF, "cd" gives the
        // messages "ab", a line feed and "cd"; carriage returns are dropped.
        for (std::int64_t i = 0; i <= count; ++i) {
            if (i < count && units[i] != u'\n' && units[i] != u'\r') continue;
            if (i > start) m_worker->ReportMessage(QStringView(units + start, i - start).toString());
            if (i < count && units[i] == u'\n') m_worker->ReportMessage(QStringLiteral("\n"));
            start = i + 1;
        }
        return;
    }
    if (!m_fileOut) return;
    WriteToFile(units, count);
}

void extendedFile::WriteToFile(const char16_t* units, std::int64_t count)
{
    for (std::int64_t i = 0; i < count; ++i) {
        // One unit adds at most 6 bytes, a U+FFFD for a waiting surrogate and 3 of its own, so 8
        // free bytes are enough.
        if (m_outUsed > kOutBlock - 8) FlushOut();
        const char16_t c = units[i];
        char* p = m_out.get() + m_outUsed;
        // The halves of a pair may come in separate Write calls, so a high one waits here. If no
        // low one follows, U+FFFD takes its place ahead of c.
        if (m_pending != 0) {
            const char16_t high = m_pending;
            m_pending = 0;
            if (IsLow(c)) {
                p = PutCodePoint(p, 0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(c) - 0xDC00));
                m_outUsed = p - m_out.get();
                continue;
            }
            p = PutCodePoint(p, 0xFFFD);
        }
        if (IsHigh(c))
            m_pending = c;
        else
            p = PutCodePoint(p, IsLow(c) ? char32_t(0xFFFD) : char32_t(c));
        m_outUsed = p - m_out.get();
    }
}

void extendedFile::FlushOut()
{
    if (m_outUsed == 0 || !m_fileOut) return;
    const std::int64_t n = m_outUsed;
    // Reset before the write, so a block that fails is not offered again by a later flush.
    m_outUsed = 0;
    try {
        m_fileOut->Write(m_out.get(), n);
    } catch (const StwError& error) {
        DeveloperLogException(QStringLiteral("extendedFile::Write"), error);
        ThrowWriteError();
    }
}

void extendedFile::Close()
{
    if (m_closed) return;
    m_closed = true;
    if (m_state == Comparing) {
        // Output that stops early also counts as a change: 80 matching units against an old text
        // of 100 give a new file of those 80.
        if (m_compared == m_size) return; // unchanged: the old file and its date stay
        const std::int64_t same = m_compared;
        StartNewFile();
        // WriteToFile is called directly, because Write drops everything once m_closed is set.
        WriteToFile(m_text, same);
    }
    if (!m_fileOut) return;
    if (m_pending != 0) {
        m_pending = 0;
        // There is room without a flush: the call that left a surrogate waiting added at most 3
        // bytes after its own check for 8 free ones.
        char* p = PutCodePoint(m_out.get() + m_outUsed, 0xFFFD);
        m_outUsed = p - m_out.get();
    }
    FlushOut();
    if (m_atomic) {
        try {
            if (m_mode == IfNotExist) {
                // Only while the name is still free; a file made meanwhile stays.
                if (!m_atomic->CommitIfAbsent()) m_atomic.reset();
            } else {
                m_atomic->Commit();
            }
        } catch (const StwError& error) {
            DeveloperLogException(QStringLiteral("extendedFile::Close"), error);
            ThrowWriteError();
        }
    }
    m_fileOut = nullptr;
}

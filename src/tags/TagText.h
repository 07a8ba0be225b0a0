#pragma once
// The characters of the template language, and a plain reader and writer of
// template text in memory that the tokenizer (TagTokens.h) can step through.
// The report engine's own text buffer offers the same operations.

#include <QChar>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace TagText {

// A letter or digit (the C locale's classes below 256, Unicode's above), "_", or
// any unit whose value modulo 256 lies in 192..254 ("À" to "þ", "×", "÷").
inline bool IsWordChar(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_')
        return true;
    const unsigned low = c & 0xFFu;
    if (low >= 192 && low <= 254)
        return true;
    if (c < 256)
        return false;
    return QChar(c).isLetterOrNumber();
}

// White space: the C locale's six below 256, Unicode's spaces above.
inline bool IsBlank(char16_t c)
{
    if (c < 256)
        return c == u' ' || (c >= u'\t' && c <= u'\r');
    return QChar(c).isSpace();
}

inline bool IsBracketLead(char16_t c)
{
    return c == u'[' || c == u':' || c == u'&' || c == u'?';
}

// Comparison characters, marked only inside the text of a test.
inline bool IsOperatorChar(char16_t c)
{
    return c == u'<' || c == u'>' || c == u'!' || c == u'=';
}

// Output gathered in memory, in a block that grows by half again when full; a
// few characters at a time are copied without a library call.
class Writer
{
public:
    void Write(const char16_t* chars, qsizetype count)
    {
        if (m_size + count > m_capacity)
            Grow(count);
        char16_t* to = reinterpret_cast<char16_t*>(m_text.data()) + m_size;
        if (count <= 8) {
            for (qsizetype i = 0; i < count; ++i)
                to[i] = chars[i];
        } else {
            std::memcpy(to, chars, std::size_t(count) * sizeof(char16_t));
        }
        m_size += count;
    }
    void Write(char16_t c) { Write(&c, 1); }
    // The text written so far.
    QString Text() const { return m_text.left(m_size); }
    qsizetype Size() const { return m_size; }
    void Clear() { m_size = 0; }

private:
    void Grow(qsizetype count)
    {
        m_capacity = std::max<qsizetype>(m_size + count, m_capacity + m_capacity / 2 + 256);
        m_text.resize(m_capacity);
    }

    QString m_text;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

// Template text read one character at a time, with a line number counted by line
// feeds (the first line is 1). The end of the text and a NUL both read as 0.
class Reader
{
public:
    explicit Reader(QString text) : m_text(std::move(text)) { m_text.detach(); }

    char16_t GetChar()
    {
        if (m_position >= m_text.size())
            return 0;
        const char16_t c = m_text.at(m_position).unicode();
        if (c == 0)
            return 0; // a NUL ends the text where it stands
        ++m_position;
        if (c == u'\n')
            ++m_line;
        return c;
    }

    // Steps back one place (not below 0) and puts c there; nothing for 0. A line
    // feed pushed back is uncounted.
    void UngetChar(char16_t c)
    {
        if (c == 0)
            return;
        if (m_position > 0)
            --m_position;
        if (m_position < m_text.size())
            m_text.data()[m_position] = QChar(c);
        if (c == u'\n')
            --m_line;
    }

    // The first character that is no blank (or 0); the blanks before it are
    // written, except the spaces and tabs after a written line feed and the blank
    // that ends such a run.
    template <class Output> char16_t GetCharCopyingBlanks(Output& out)
    {
        for (;;) {
            char16_t c = GetChar();
            if (!IsBlank(c))
                return c;
            out.Write(&c, 1);
            if (c == u'\n') {
                do
                    c = GetChar();
                while (c == u' ' || c == u'\t');
                if (c == 0)
                    return 0;
                if (!IsBlank(c))
                    return c;
            }
        }
    }

    qsizetype Position() const { return m_position; }
    std::int32_t Line() const { return m_line; }
    void ZetPosition(qsizetype position, std::int32_t line)
    {
        m_position = position;
        m_line = line;
    }

private:
    QString m_text;
    qsizetype m_position = 0;
    std::int32_t m_line = 1;
};

} // namespace TagText

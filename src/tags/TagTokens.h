#pragma once
// The tag table of one report run and the tokenizer of template text. Each run
// builds its own TagTokens from the static table (TagTable.h) and adds the
// functions its template defines; `Next` steps through the template one token at
// a time, copying the text between tags to the output or, in peek mode, looking
// at the next item without consuming anything but a comment.

#include "tags/TagTable.h"
#include "tags/TagText.h"

#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

// A place in the template: read position and line number.
struct TagMark
{
    std::int32_t position = 0;
    std::int32_t line = 0;
    friend bool operator==(const TagMark&, const TagMark&) = default;
};

class TagTokens
{
public:
    // One entry of the run's table. A template function carries kTokenFunction,
    // kind 0, flags NoParameters and its mark's place in `function`; no kind rule
    // applies to it. Every other entry has function -1.
    struct Entry
    {
        const char16_t* name;
        std::int32_t nameLength;
        std::int32_t token;
        std::int32_t kind;
        std::int32_t flags;
        const char16_t* caption; // nullptr: none
        std::int32_t function;
    };

    enum Mode : std::int32_t { CopyMode = 0, PeekMode = 1 };
    // The context of the text of a test: comparison characters are marked.
    static constexpr std::int32_t kTestContext = 128;

    TagTokens();
    TagTokens(const TagTokens&) = delete;
    TagTokens& operator=(const TagTokens&) = delete;

    // Registers a template function under the name, starting at the mark. True
    // for a new name, and for a name defined before at this same mark (the same
    // definition read again); false for a second definition elsewhere and for a
    // built-in tag's name.
    bool DefineFunction(QStringView name, TagMark mark);

    // Table index of the name, 0 when it is no entry.
    std::int32_t Find(QStringView name) const;
    std::int32_t Find(const char16_t* name, std::int32_t length) const;
    const Entry& At(std::int32_t index) const { return m_entries[std::size_t(index)]; }
    std::int32_t Count() const { return std::int32_t(m_entries.size()); }

    // The start mark of a function (Entry::function), and the number defined.
    TagMark FunctionMark(std::int32_t function) const { return m_functionMarks[std::size_t(function)]; }
    std::int32_t FunctionCount() const { return std::int32_t(m_functionMarks.size()); }

    // The return places of function calls.
    void PushReturn(TagMark mark) { m_returns.push_back(mark); }
    bool PopReturn(TagMark& mark);
    std::int32_t ReturnDepth() const { return std::int32_t(m_returns.size()); }

    // The next token of the input: its token number (0 at the end, or in peek
    // mode when the next item is no tag), with its table index in `index`. In
    // copy mode the text passed over is written to the output. The input is
    // any reader with GetChar, UngetChar and either GetCharCopyingBlanks(out) or,
    // as the report engine's template stream, CopyWhitespace(out). A token handed
    // back with PushBack is returned first, without reading.
    template <class Input, class Output>
    std::int32_t Next(Input& in, Output& out, std::int32_t& index, std::int32_t mode, std::int32_t context);

    template <class Input, class Output> std::int32_t Peek(Input& in, Output& out, std::int32_t& index)
    {
        return Next(in, out, index, PeekMode, 0);
    }

    void PushBack(std::int32_t index) { m_pushBack = index; }
    std::int32_t LastIndex() const { return m_lastIndex; }
    std::int32_t LastToken() const { return m_entries[std::size_t(m_lastIndex)].token; }

private:
    std::int32_t Finish(std::int32_t& index, std::int32_t found)
    {
        index = found;
        m_lastIndex = found;
        return m_entries[std::size_t(found)].token;
    }

    void NoteFirstChar(char16_t c) { m_firstChars[(c & 0xFFu) >> 6] |= std::uint64_t(1) << (c & 63u); }
    // False when no entry's name starts with a unit of this low byte: most words
    // of text are passed over without a search.
    bool MayStartName(char16_t c) const { return (m_firstChars[(c & 0xFFu) >> 6] >> (c & 63u)) & 1u; }

    // The names hashed to their table index (0: a free cell), at most half full;
    // made again when a function is defined, as the indices after it move.
    static std::uint32_t HashName(const char16_t* name, std::int32_t length)
    {
        std::uint32_t h = 2166136261u;
        for (std::int32_t i = 0; i < length; ++i)
            h = (h ^ name[i]) * 16777619u;
        return h ^ (h >> 15);
    }
    void RebuildHash();

    std::vector<Entry> m_entries; // ordinal order of the name; entry 0 is the empty one
    std::vector<std::int32_t> m_hash;
    std::uint32_t m_hashMask = 0;
    std::uint64_t m_firstChars[4] = {};
    std::vector<std::unique_ptr<char16_t[]>> m_functionNames;
    std::vector<TagMark> m_functionMarks;
    std::vector<TagMark> m_returns;
    std::int32_t m_pushBack = -1;
    std::int32_t m_lastIndex = 0;
};

template <class Input, class Output>
std::int32_t TagTokens::Next(Input& in, Output& out, std::int32_t& index, std::int32_t mode, std::int32_t context)
{
    using TagText::IsBracketLead;
    using TagText::IsOperatorChar;
    using TagText::IsWordChar;

    if (m_pushBack >= 0) {
        const std::int32_t handed = m_pushBack;
        m_pushBack = -1;
        return Finish(index, handed);
    }
    const bool copy = mode != PeekMode;
    char16_t word[kMaxTagNameLength + 1];
    for (;;) {
        char16_t c;
        if (!copy)
            c = in.GetChar();
        else if constexpr (requires { in.CopyWhitespace(out); })
            c = in.CopyWhitespace(out); // the report engine's template stream
        else
            c = in.GetCharCopyingBlanks(out);
        if (c == 0)
            return Finish(index, 0);

        if (c == u':') {
            const char16_t next = in.GetChar();
            if (next == u'.') {
                // A comment: to the end of its line, with the next line's indentation.
                char16_t skipped;
                do
                    skipped = in.GetChar();
                while (skipped != 0 && skipped != u'\n');
                if (skipped == 0)
                    return Finish(index, 0);
                do
                    skipped = in.GetChar();
                while (skipped == u' ' || skipped == u'\t');
                in.UngetChar(skipped);
                continue; // a comment is no cycle of its own
            }
            in.UngetChar(next);
        }

        if (IsWordChar(c)) {
            std::int32_t length = 0;
            word[length++] = c;
            char16_t d = in.GetChar();
            while (IsWordChar(d) && length < kMaxTagNameLength) {
                word[length++] = d;
                d = in.GetChar();
            }
            if (!IsWordChar(d)) {
                in.UngetChar(d);
                if (MayStartName(word[0])) {
                    if (const std::int32_t found = Find(word, length))
                        return Finish(index, found);
                }
                if (!copy) {
                    while (length > 0)
                        in.UngetChar(word[--length]);
                    return Finish(index, 0);
                }
                out.Write(word, length);
                continue;
            }
            // Longer than any tag: text. Peek stops here and leaves the reader as it was.
            if (!copy) {
                in.UngetChar(d);
                while (length > 0)
                    in.UngetChar(word[--length]);
                return Finish(index, 0);
            }
            out.Write(word, length);
            while (IsWordChar(d)) {
                out.Write(&d, 1);
                d = in.GetChar();
            }
            in.UngetChar(d);
            continue;
        }

        if (IsBracketLead(c)) {
            const char16_t second = in.GetChar();
            const char16_t pair[2] = {c, second};
            if (second != 0) {
                if (const std::int32_t found = Find(pair, 2))
                    return Finish(index, found);
            }
            in.UngetChar(second);
            if (!copy) {
                in.UngetChar(c);
                return Finish(index, 0);
            }
            out.Write(&c, 1);
            continue;
        }

        if (copy && context == kTestContext && IsOperatorChar(c)) {
            char16_t mark[6] = {u'[', u'&', c, 0, 0, 0};
            std::int32_t length = 3;
            const char16_t second = in.GetChar();
            if (second == u'=')
                mark[length++] = second;
            else
                in.UngetChar(second);
            mark[length++] = u'&';
            mark[length++] = u']';
            out.Write(mark, length);
            continue;
        }

        if (!copy) {
            in.UngetChar(c);
            return Finish(index, 0);
        }
        out.Write(&c, 1);
    }
}

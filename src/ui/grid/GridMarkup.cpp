/*
 * Turns the small HTML-like markup of a grid cell into a Document: a flat list of text, break and
 * image runs, each with its style and link, plus the list of link targets. Parse gives the markup
 * to a Reader, which walks it once from left to right; ReadTag and ReadEntity recognise what
 * starts at a '<' or '&', and Apply turns a tag into state or a run. Style and link are state of
 * the Reader, copied into a run when it is made, so a tag affects what follows it. Malformed input
 * raises no error: what cannot be read as a tag or entity stays text. PlainText and lineCount work
 * on the finished runs, and ParseColour also serves the font tag.
 */
#include "ui/grid/GridMarkup.h"

#include <array>
#include <utility>

namespace GridMarkup {

namespace {

// ASCII on purpose: a '<' followed by an accented letter or a digit, as in "a <5", starts no tag
// and stays text.
bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsNameChar(QChar c)
{
    return IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u':';
}

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}

struct NamedEntity
{
    const char16_t* name;
    char16_t value;
};

// Names stand without '&' and ';', as ReadEntity cuts them out before comparing. Case is ignored
// there, so "&NBSP;" is read too.
constexpr std::array<NamedEntity, 7> kEntities{{
    {u"nbsp", u'\u00A0'},
    {u"amp", u'&'},
    {u"lt", u'<'},
    {u"gt", u'>'},
    {u"quot", u'"'},
    {u"apos", u'\''},
    {u"copy", u'\u00A9'},
}};

// The entity at text[pos] (a '&'): its characters and its length, or a length of 0
// when it is no entity the reader knows.
std::pair<QString, qsizetype> ReadEntity(QStringView text, qsizetype pos)
{
    const qsizetype semicolon = text.indexOf(u';', pos + 1);
    // The longest entity read is "&#x10FFFF;"; a farther semicolon ends no entity.
    if (semicolon < 0 || semicolon - pos > 10) return {QString(), 0};
    const QStringView body = text.sliced(pos + 1, semicolon - pos - 1);
    // Counts the '&' and the ';' as well, so the caller can skip the whole entity: "&lt;" at 0 has
    // its semicolon at 3, body "lt" and length 4.
    const qsizetype length = semicolon - pos + 1;
    if (body.startsWith(u'#')) {
        bool ok = false;
        uint code = 0;
        if (body.size() > 1 && (body[1] == u'x' || body[1] == u'X'))
            code = body.sliced(2).toUInt(&ok, 16);
        else
            code = body.sliced(1).toUInt(&ok, 10);
        // Digits only: toUInt would take a sign or blanks too.
        for (qsizetype i = (body.size() > 1 && (body[1] == u'x' || body[1] == u'X')) ? 2 : 1; i < body.size();
             ++i)
            if (!body[i].isLetterOrNumber()) ok = false;
        // Zero, the surrogate range and values past the last Unicode code point are no characters.
        // An empty number such as "&#;" ends here too, because toUInt leaves ok false.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {QString(), 0};
        const char32_t c = code;
        // A code above 0xFFFF takes two UTF-16 units, which is why the function returns a string
        // and not one QChar.
        return {QString::fromUcs4(&c, 1), length};
    }
    for (const NamedEntity& entity : kEntities)
        if (body.compare(QStringView(entity.name), Qt::CaseInsensitive) == 0)
            return {QString(QChar(entity.value)), length};
    return {QString(), 0};
}

// Decodes in a single pass over attribute values; decoded output is not read again, so "&amp;lt;"
// becomes "&lt;" and not "<". An '&' that starts no known entity is copied as it stands.
QString DecodeEntities(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == u'&') {
            auto [value, length] = ReadEntity(text, i);
            if (length > 0) {
                out += value;
                i += length;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

struct Attribute
{
    QString name; // lower case
    QString value;
};

// Filled by ReadTag step by step, also when that ends in false, so the contents count only after
// it returned true. Each attempt needs a fresh Tag.
struct Tag
{
    QString name; // lower case, without the '/'
    bool closing = false;
    QList<Attribute> attributes;
    qsizetype end = 0; // index just past the '>'
};

// Reads the tag starting at text[pos] (a '<'). False when no tag starts there: the
// '<' is then text.
bool ReadTag(QStringView text, qsizetype pos, Tag& tag)
{
    qsizetype i = pos + 1;
    if (i < text.size() && text[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    if (i >= text.size() || !IsAsciiLetter(text[i])) return false;
    const qsizetype nameStart = i;
    while (i < text.size() && IsNameChar(text[i]))
        ++i;
    tag.name = text.sliced(nameStart, i - nameStart).toString().toLower();
    for (;;) {
        // Passing '/' together with the blanks makes "<br/>" and "<br />" read the same as "<br>".
        while (i < text.size() && (IsBlank(text[i]) || text[i] == u'/'))
            ++i;
        // The text ended before a '>': the tag is refused as a whole, and the caller shows its '<'
        // as text.
        if (i >= text.size()) return false;
        if (text[i] == u'>') {
            tag.end = i + 1;
            return true;
        }
        const qsizetype attrStart = i;
        while (i < text.size() && !IsBlank(text[i]) && text[i] != u'=' && text[i] != u'>' && text[i] != u'/')
            ++i;
        Attribute attribute;
        attribute.name = text.sliced(attrStart, i - attrStart).toString().toLower();
        if (i == attrStart) {
            // A character that starts no name ('=' or a quote out of place): pass it.
            ++i;
            continue;
        }
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (i < text.size() && text[i] == u'=') {
            ++i;
            while (i < text.size() && IsBlank(text[i]))
                ++i;
            if (i >= text.size()) return false;
            if (text[i] == u'"' || text[i] == u'\'') {
                const QChar quote = text[i];
                // The search runs to the matching quote, so a '>' or the other kind of quote may
                // stand inside the value. Without a closing quote there is no tag.
                const qsizetype close = text.indexOf(quote, i + 1);
                if (close < 0) return false;
                attribute.value = DecodeEntities(text.sliced(i + 1, close - i - 1));
                i = close + 1;
            } else {
                // An unquoted value ends at a blank or '>', but not at '/', so a path such as
                // href=a/b stays whole.
                const qsizetype valueStart = i;
                while (i < text.size() && !IsBlank(text[i]) && text[i] != u'>')
                    ++i;
                attribute.value = DecodeEntities(text.sliced(valueStart, i - valueStart));
            }
        }
        // An attribute without '=' is kept with an empty value.
        tag.attributes.append(std::move(attribute));
    }
}

// The name must be given in lower case, as ReadTag stores it. With duplicates the first one wins.
// The pointer refers into the tag and is valid no longer than the tag's attributes; null means the
// attribute is absent.
const QString* FindAttribute(const Tag& tag, QStringView name)
{
    for (const Attribute& attribute : tag.attributes)
        if (attribute.name == name) return &attribute.value;
    return nullptr;
}

// The picture number of src="idx:N"; -1 for any other source.
int ImageIndex(const QString* src)
{
    if (!src) return -1;
    const QStringView value = QStringView(*src).trimmed();
    if (!value.startsWith(u"idx:", Qt::CaseInsensitive)) return -1;
    const QStringView digits = value.sliced(4);
    // At most six digits, so the number stays at or below 999999 and toInt cannot overflow.
    if (digits.isEmpty() || digits.size() > 6) return -1;
    for (QChar c : digits)
        if (c < u'0' || c > u'9') return -1;
    return digits.toInt();
}

// Gives the new font size, 1 to 7; a missing or unreadable value keeps the current one. A sign
// makes the value relative, and a current size of 0 then counts as 3: "+2" on 0 gives 5, "-4" on 0
// gives -1 and so 1, while a plain "9" gives 7.
int FontSize(const QString* value, int current)
{
    if (!value) return current;
    const QStringView text = QStringView(*value).trimmed();
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok) return current;
    int size = number;
    if (text.startsWith(u'+') || text.startsWith(u'-')) size = (current == 0 ? 3 : current) + number;
    return size < 1 ? 1 : size > 7 ? 7 : size;
}

// Holds the state of one pass. Read moves the document out at the end, so a Reader serves for one
// markup string; Parse makes a new one each time.
class Reader
{
public:
    Document Read(QStringView markup)
    {
        for (qsizetype i = 0; i < markup.size();) {
            const QChar c = markup[i];
            if (c == u'<') {
                Tag tag;
                if (ReadTag(markup, i, tag)) {
                    Apply(tag);
                    i = tag.end;
                    continue;
                }
            } else if (c == u'&') {
                auto [value, length] = ReadEntity(markup, i);
                if (length > 0) {
                    // Decoded text goes straight into a run and is not scanned for tags, so
                    // "&lt;b&gt;" shows as "<b>".
                    AddText(value);
                    i += length;
                    continue;
                }
            }
            // Line ends in a cell's text are blanks: only <br> breaks a line.
            AddText(c == u'\r' || c == u'\n' || c == u'\t' ? QString(u' ') : QString(c));
            ++i;
        }
        return std::move(m_document);
    }

private:
    // Read adds text one character or entity at a time; joining it to the last run keeps a stretch
    // of equal style and link as one run. A break or image in between starts a new run, and so
    // does a different link, even one with the same target, since links are compared by index.
    void AddText(const QString& text)
    {
        Style style = CurrentStyle();
        if (!m_document.runs.isEmpty()) {
            Run& last = m_document.runs.last();
            if (last.kind == RunKind::Text && last.anchor == m_anchor && last.style == style) {
                last.text += text;
                return;
            }
        }
        Run run;
        run.text = text;
        run.anchor = m_anchor;
        run.style = style;
        m_document.runs.append(std::move(run));
    }

    // Breaks and images are not joined: two <br> give two runs. They carry the current link too,
    // so an image inside an <a> belongs to that link.
    void AddRun(RunKind kind, int image = -1)
    {
        Run run;
        run.kind = kind;
        run.image = image;
        run.anchor = m_anchor;
        run.style = CurrentStyle();
        m_document.runs.append(std::move(run));
    }

    // Bold, italic and underline come from the depth counters; m_font supplies just the colours
    // and the size.
    Style CurrentStyle() const
    {
        Style style = m_font;
        style.bold = m_bold > 0;
        style.italic = m_italic > 0;
        style.underline = m_underline > 0;
        return style;
    }

    // Depth instead of a flag lets nested tags work: after "<b><strong>x</b>" the text is still
    // bold. It stops at zero, so a stray closing tag does not cancel a later opening one.
    static void Count(int& depth, bool closing)
    {
        if (!closing)
            ++depth;
        else if (depth > 0)
            --depth;
    }

    void Apply(const Tag& tag)
    {
        if (tag.name == u"b" || tag.name == u"strong") {
            Count(m_bold, tag.closing);
        } else if (tag.name == u"i" || tag.name == u"em") {
            Count(m_italic, tag.closing);
        } else if (tag.name == u"u") {
            Count(m_underline, tag.closing);
        } else if (tag.name == u"br") {
            if (!tag.closing) AddRun(RunKind::Break);
        } else if (tag.name == u"img") {
            if (tag.closing) return;
            const int index = ImageIndex(FindAttribute(tag, u"src"));
            if (index >= 0) AddRun(RunKind::Image, index);
        } else if (tag.name == u"a") {
            if (tag.closing) {
                // Links do not nest: a closing tag ends the link altogether, and a second <a>
                // inside the first replaces it.
                m_anchor = -1;
                return;
            }
            const QString* href = FindAttribute(tag, u"href");
            if (!href) return; // an anchor without a target is no link
            m_document.anchors.append(*href);
            m_anchor = int(m_document.anchors.size() - 1);
        } else if (tag.name == u"font") {
            if (tag.closing) {
                if (!m_fontStack.isEmpty()) m_font = m_fontStack.takeLast();
                return;
            }
            // Saved before any change and also when the tag has no usable attribute, so that each
            // </font> takes back exactly its own opening tag.
            m_fontStack.append(m_font);
            if (const QString* color = FindAttribute(tag, u"color")) {
                const std::int64_t value = ParseColour(*color);
                // An unreadable colour keeps the one of the enclosing font.
                if (value != NoColour) m_font.color = value;
            }
            if (const QString* bgcolor = FindAttribute(tag, u"bgcolor")) {
                const std::int64_t value = ParseColour(*bgcolor);
                if (value != NoColour) m_font.bgcolor = value;
            }
            m_font.size = FontSize(FindAttribute(tag, u"size"), m_font.size);
        }
        // Every other tag (nobr, p, blink, a stray closing tag ...) changes nothing.
    }

    Document m_document;
    Style m_font;
    QList<Style> m_fontStack;
    int m_bold = 0;
    int m_italic = 0;
    int m_underline = 0;
    // Index into the document's anchors, -1 outside a link.
    int m_anchor = -1;
};

} // namespace

int Document::lineCount() const
{
    // Starts at 1: an empty document is one line, and "a<br>" is two.
    int lines = 1;
    for (const Run& run : runs)
        if (run.kind == RunKind::Break) ++lines;
    return lines;
}

Document Parse(QStringView markup)
{
    return Reader().Read(markup);
}

// Images leave no trace in the text, and link targets are not included.
QString PlainText(const Document& document)
{
    QString text;
    for (const Run& run : document.runs) {
        if (run.kind == RunKind::Text)
            text += run.text;
        else if (run.kind == RunKind::Break)
            text += u'\n';
    }
    return text;
}

QString PlainText(QStringView markup)
{
    return PlainText(Parse(markup));
}

// Gives the colour as 0xRRGGBB, or NoColour for anything but three or six hex digits after '#' or
// a name from the table, in any case.
std::int64_t ParseColour(QStringView value)
{
    value = value.trimmed();
    if (value.startsWith(u'#')) {
        const QStringView digits = value.sliced(1);
        // Checked by hand because toUInt accepts more than bare digits, a sign for example.
        for (QChar c : digits)
            if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
                return NoColour;
        bool ok = false;
        const uint number = digits.toUInt(&ok, 16);
        if (!ok) return NoColour;
        if (digits.size() == 6) return number;
        if (digits.size() == 3) {
            const uint r = (number >> 8) & 0xF, g = (number >> 4) & 0xF, b = number & 0xF;
            // Multiplying by 0x11 doubles a hex digit: "#f80" has r 0xF, g 0x8 and b 0x0, which
            // gives 0xFF8800.
            return (r * 0x11) << 16 | (g * 0x11) << 8 | b * 0x11;
        }
        return NoColour;
    }
    struct Named
    {
        const char16_t* name;
        std::uint32_t rgb;
    };
    static constexpr std::array<Named, 18> kNames{{
        {u"black", 0x000000},
        {u"white", 0xFFFFFF},
        {u"red", 0xFF0000},
        {u"lime", 0x00FF00},
        {u"blue", 0x0000FF},
        {u"yellow", 0xFFFF00},
        {u"aqua", 0x00FFFF},
        {u"fuchsia", 0xFF00FF},
        {u"gray", 0x808080},
        {u"grey", 0x808080},
        {u"silver", 0xC0C0C0},
        {u"maroon", 0x800000},
        {u"green", 0x008000},
        {u"navy", 0x000080},
        {u"purple", 0x800080},
        {u"teal", 0x008080},
        {u"olive", 0x808000},
        {u"orange", 0xFFA500},
    }};
    for (const Named& named : kNames)
        if (value.compare(QStringView(named.name), Qt::CaseInsensitive) == 0) return named.rgb;
    return NoColour;
}

} // namespace GridMarkup

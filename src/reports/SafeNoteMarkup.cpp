// The markup of a raw region of a stored note, made safe for a report page.
//
// libxml2's HTML parser reads the region into a tree; the output is written anew
// from that tree, and only what an allow-list names reaches it: the elements
// notes use for formatting, a few presentational attributes per element, and
// links that lead to http(s), mailto or a relative path inside the report
// folder. Every other element loses its tags and keeps its text; elements that
// run code or hold no readable text go with their content. Text and attribute
// values are always escaped, so nothing of the input passes through as markup.

#include "reports/Sjab.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// The attributes an element may keep, one bit each.
enum Attr : std::uint16_t
{
    Title = 1 << 0,
    Align = 1 << 1,
    Width = 1 << 2,
    Height = 1 << 3,
    Border = 1 << 4,
    Colspan = 1 << 5,
    Rowspan = 1 << 6,
    Color = 1 << 7,
    Face = 1 << 8,
    Size = 1 << 9,
    Bgcolor = 1 << 10,
    Alt = 1 << 11,
    Href = 1 << 12,
    Src = 1 << 13,
};

constexpr std::array<std::pair<std::string_view, std::uint16_t>, 14> kAttrNames = {{
    {"title", Title},
    {"align", Align},
    {"width", Width},
    {"height", Height},
    {"border", Border},
    {"colspan", Colspan},
    {"rowspan", Rowspan},
    {"color", Color},
    {"face", Face},
    {"size", Size},
    {"bgcolor", Bgcolor},
    {"alt", Alt},
    {"href", Href},
    {"src", Src},
}};

struct Allowed
{
    std::string_view name;
    std::uint16_t attrs;
    bool isVoid;
};

constexpr std::uint16_t kCell = Title | Align | Width | Height | Colspan | Rowspan | Bgcolor;
constexpr std::uint16_t kRow = Title | Align | Bgcolor;

// The elements notes use. At most 64, so that a set of them fits in one word.
constexpr std::array<Allowed, 41> kAllowed = {{
    {"a", Title | Href, false},
    {"b", Title, false},
    {"i", Title, false},
    {"u", Title, false},
    {"s", Title, false},
    {"em", Title, false},
    {"strong", Title, false},
    {"small", Title, false},
    {"sub", Title, false},
    {"sup", Title, false},
    {"br", 0, true},
    {"hr", Title | Align | Width | Size, true},
    {"p", Title | Align, false},
    {"div", Title | Align, false},
    {"span", Title, false},
    {"font", Title | Color | Face | Size, false},
    {"center", Title, false},
    {"h1", Title | Align, false},
    {"h2", Title | Align, false},
    {"h3", Title | Align, false},
    {"h4", Title | Align, false},
    {"h5", Title | Align, false},
    {"h6", Title | Align, false},
    {"ul", Title, false},
    {"ol", Title, false},
    {"li", Title, false},
    {"dl", Title, false},
    {"dt", Title, false},
    {"dd", Title, false},
    {"blockquote", Title, false},
    {"pre", Title, false},
    {"code", Title, false},
    {"table", Title | Align | Width | Border | Bgcolor, false},
    {"caption", Title | Align, false},
    {"thead", kRow, false},
    {"tbody", kRow, false},
    {"tfoot", kRow, false},
    {"tr", kRow, false},
    {"th", kCell, false},
    {"td", kCell, false},
    {"img", Title | Align | Width | Height | Border | Alt | Src, true},
}};
static_assert(kAllowed.size() <= 64);

// Elements that run code, load other content, or hold no text meant for the
// reader: they go with everything inside them.
constexpr std::array<std::string_view, 15> kDropped = {
    "script",   "style",    "svg",   "math", "iframe", "object", "embed", "template",
    "noscript", "textarea", "title", "form", "meta",   "link",   "base",
};

constexpr int kDrop = -1;
constexpr int kUnwrap = -2;

const std::unordered_map<std::string_view, int>& ElementKinds()
{
    static const std::unordered_map<std::string_view, int> kinds = [] {
        std::unordered_map<std::string_view, int> m;
        for (std::size_t i = 0; i < kAllowed.size(); ++i)
            m.emplace(kAllowed[i].name, int(i));
        for (std::string_view d : kDropped)
            m.emplace(d, kDrop);
        return m;
    }();
    return kinds;
}

// An element's index in kAllowed, kDrop or kUnwrap. libxml2 gives names in lower case.
int KindOf(const xmlChar* name)
{
    if (name == nullptr) return kUnwrap;
    const auto& kinds = ElementKinds();
    const auto it = kinds.find(std::string_view(reinterpret_cast<const char*>(name)));
    return it == kinds.end() ? kUnwrap : it->second;
}

std::uint16_t AttrBit(const xmlChar* name)
{
    if (name == nullptr) return 0;
    const std::string_view n(reinterpret_cast<const char*>(name));
    for (const auto& [attrName, bit] : kAttrNames)
        if (attrName == n) return bit;
    return 0;
}

constexpr int kParseOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                              HTML_PARSE_NONET | HTML_PARSE_NOIMPLIED | HTML_PARSE_COMPACT;

void InitParser()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

struct DocFree
{
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

struct CtxtFree
{
    void operator()(htmlParserCtxt* c) const { htmlFreeParserCtxt(c); }
};

// The region is parsed inside a body, so that text at its start is not wrapped
// in a paragraph of the parser's own. No tree when the parser stopped before the
// end (nesting deeper than it takes, no memory): what it built would lack the
// rest of the region.
Doc Parse(std::string_view utf8)
{
    std::string text;
    text.reserve(utf8.size() + 12);
    text += "<html><body>";
    text += utf8;
    const std::unique_ptr<htmlParserCtxt, CtxtFree> ctxt(htmlNewParserCtxt());
    if (!ctxt) return nullptr;
    Doc doc(htmlCtxtReadMemory(ctxt.get(), text.data(), int(text.size()), nullptr, "UTF-8", kParseOptions));
    if (ctxt->disableSAX != 0) return nullptr;
    return doc;
}

const xmlNode* FindElement(const xmlNode* node, std::string_view name)
{
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        if (name == reinterpret_cast<const char*>(node->name)) return node;
        if (const xmlNode* found = FindElement(node->children, name)) return found;
    }
    return nullptr;
}

// For each allowed element, the allowed elements whose start tag the parser
// takes as its end (a "p" ends an open "p", an "li" an open "li", …). The writer
// never writes such a pair nested, so that its output reads back as the same
// tree. Asked of the parser itself, once.
const std::array<std::uint64_t, kAllowed.size()>& ClosedBy()
{
    static const std::array<std::uint64_t, kAllowed.size()> table = [] {
        InitParser();
        std::array<std::uint64_t, kAllowed.size()> t{};
        for (std::size_t outer = 0; outer < kAllowed.size(); ++outer) {
            if (kAllowed[outer].isVoid) continue;
            for (std::size_t inner = 0; inner < kAllowed.size(); ++inner) {
                std::string probe;
                probe += '<';
                probe += kAllowed[outer].name;
                probe += "><";
                probe += kAllowed[inner].name;
                probe += '>';
                const Doc doc = Parse(probe);
                const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
                const xmlNode* o = root ? FindElement(root->children, kAllowed[outer].name) : nullptr;
                bool inside = false;
                if (o != nullptr)
                    for (const xmlNode* c = o->children; c != nullptr; c = c->next)
                        if (c->type == XML_ELEMENT_NODE &&
                            kAllowed[inner].name == reinterpret_cast<const char*>(c->name))
                            inside = true;
                if (!inside) t[outer] |= std::uint64_t(1) << inner;
            }
        }
        return t;
    }();
    return table;
}

bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// Text: "&", "<" and ">" escaped; control characters other than tab, line feed
// and carriage return left out.
void AppendText(std::string& out, const char* text)
{
    if (text == nullptr) return;
    const char* run = text;
    for (const char* p = text;; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool plain = (c >= 0x20 && c != '&' && c != '<' && c != '>' && c != 0x7F) || c == '\t' ||
                           c == '\n' || c == '\r';
        if (plain) continue;
        out.append(run, std::size_t(p - run));
        run = p + 1;
        if (c == 0) return;
        if (c == '&') out += "&amp;";
        if (c == '<') out += "&lt;";
        if (c == '>') out += "&gt;";
    }
}

void AppendAttrValue(std::string& out, std::string_view value)
{
    for (const char ch : value) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            if (!IsControl(static_cast<unsigned char>(ch)) || ch == '\t' || ch == '\n' || ch == '\r')
                out += ch;
        }
    }
}

// An attribute's value: the parser keeps it as one text child.
std::string_view AttrValue(const xmlAttr* attr, std::string& joined)
{
    const xmlNode* c = attr->children;
    if (c == nullptr || c->content == nullptr) return {};
    if (c->next == nullptr) return reinterpret_cast<const char*>(c->content);
    joined.clear();
    for (; c != nullptr; c = c->next)
        if (c->content != nullptr) joined += reinterpret_cast<const char*>(c->content);
    return joined;
}

bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// The value of a link attribute as it is written: control characters left out
// and outer blanks trimmed.
std::string LinkValue(std::string_view decoded)
{
    std::string v;
    for (const char ch : decoded)
        if (!IsControl(static_cast<unsigned char>(ch))) v += ch;
    const std::size_t first = v.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const std::size_t last = v.find_last_not_of(' ');
    return v.substr(first, last - first + 1);
}

// A link leads to http(s), mailto, or a relative path that stays inside the
// report folder (no other scheme, no leading "/" or "\", no ".." segment).
bool SafeLinkTarget(std::string_view decoded)
{
    // Blanks and control characters inside a scheme hide it from the eye, not
    // from a browser: they are left out before the scheme is looked at.
    std::string squeezed;
    for (const char ch : decoded) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F) continue;
        squeezed += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : char(c);
    }
    if (StartsWith(squeezed, "http://") || StartsWith(squeezed, "https://") ||
        StartsWith(squeezed, "mailto:"))
        return true;
    const std::size_t colon = squeezed.find(':');
    if (colon != std::string::npos) {
        const std::size_t before = squeezed.find_first_of("/?#");
        if (before == std::string::npos || before > colon) return false; // a scheme we do not allow
    }
    if (StartsWith(squeezed, "/") || StartsWith(squeezed, "\\")) return false; // leaves the report folder
    // A browser takes "%2e" for "." in a path segment, and "\" for "/".
    std::string path;
    for (std::size_t i = 0; i < squeezed.size(); ++i) {
        if (squeezed.compare(i, 3, "%2e") == 0) {
            path += '.';
            i += 2;
        } else {
            path += squeezed[i] == '\\' ? '/' : squeezed[i];
        }
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

class Writer
{
public:
    std::string out;

    void Children(const xmlNode* node, int parent)
    {
        for (; node != nullptr; node = node->next)
            Node(node, parent);
    }

private:
    void Node(const xmlNode* node, int parent)
    {
        switch (node->type) {
        case XML_TEXT_NODE:
            AppendText(out, reinterpret_cast<const char*>(node->content));
            return;
        case XML_ELEMENT_NODE:
            break;
        default:
            return; // comments, CDATA, processing instructions, anything else
        }
        const int kind = KindOf(node->name);
        if (kind == kDrop) return;
        // An element the parser would read as ending the open one is written as
        // its content only, as is every element outside the list.
        if (kind == kUnwrap || (parent >= 0 && (ClosedBy()[std::size_t(parent)] >> kind & 1))) {
            Children(node->children, parent);
            return;
        }
        const Allowed& e = kAllowed[std::size_t(kind)];
        out += '<';
        out += e.name;
        std::uint16_t written = 0;
        for (const xmlAttr* a = node->properties; a != nullptr; a = a->next) {
            const std::uint16_t bit = AttrBit(a->name);
            if ((bit & e.attrs) == 0 || (bit & written) != 0) continue;
            std::string_view value = AttrValue(a, m_joined);
            if (bit == Href || bit == Src) {
                m_link = LinkValue(value);
                if (!SafeLinkTarget(m_link)) continue;
                value = m_link;
            }
            written |= bit;
            out += ' ';
            out += reinterpret_cast<const char*>(a->name);
            out += "=\"";
            AppendAttrValue(out, value);
            out += '"';
        }
        out += '>';
        if (e.isVoid) return;
        Children(node->children, kind);
        out += "</";
        out += e.name;
        out += '>';
    }

    std::string m_joined, m_link;
};

QString EscapedText(const QByteArray& utf8)
{
    std::string out;
    AppendText(out, utf8.constData());
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

} // namespace

QString Sjab::SafeNoteMarkup(const QString& raw)
{
    if (raw.isEmpty()) return {};
    InitParser();
    // A NUL would end the parser's reading; a browser reads it as U+FFFD.
    QString input = raw;
    input.replace(QChar(0), QChar(0xFFFD));
    const QByteArray utf8 = input.toUtf8();
    if (utf8.size() > INT_MAX / 2) return EscapedText(utf8);
    const Doc doc = Parse(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    // A region the parser could not read to its end is written as text.
    if (!doc) return EscapedText(utf8);
    Writer w;
    w.out.reserve(std::size_t(utf8.size()) + 16);
    // html, head and body (and whatever else stands at the top) are containers
    // only: their content is written, their tags are not.
    w.Children(doc->children, -1);
    return QString::fromUtf8(w.out.data(), qsizetype(w.out.size()));
}

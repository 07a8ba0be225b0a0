// The markup of a raw region of a stored note, made safe for a report page.
//
// libxml2's HTML parser reads the region; the output is written anew from the
// elements and text it reports, and only what an allow-list names reaches it: the elements
// notes use for formatting, a few presentational attributes per element, and
// links that lead to http(s), mailto or a relative path inside the report
// folder. Every other element loses its tags and keeps its text; elements that
// run code or hold no readable text go with their content. Text and attribute
// values are always escaped, so nothing of the input passes through as markup.

#include "reports/Sjab.h"

#include <libxml/HTMLparser.h>
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
                              HTML_PARSE_NONET | HTML_PARSE_NOIMPLIED | HTML_PARSE_COMPACT |
                              HTML_PARSE_IGNORE_ENC;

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
void AppendText(std::string& out, const char* text, std::size_t len)
{
    const char* run = text;
    const char* const end = text + len;
    for (const char* p = text; p != end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool plain = (c >= 0x20 && c != '&' && c != '<' && c != '>' && c != 0x7F) || c == '\t' ||
                           c == '\n' || c == '\r';
        if (plain) continue;
        out.append(run, std::size_t(p - run));
        run = p + 1;
        if (c == '&') out += "&amp;";
        if (c == '<') out += "&lt;";
        if (c == '>') out += "&gt;";
    }
    out.append(run, std::size_t(end - run));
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

// Writes the output while the parser reads: the parser's start and end events
// nest exactly as the tree it would build, so the writer keeps only a stack of
// what it did with each open element.
class Writer
{
public:
    static constexpr std::size_t kMaxDepth = 256;

    std::string out;
    htmlParserCtxt* parser = nullptr;
    bool stopped = false;

    static void OnStart(void* self, const xmlChar* name, const xmlChar** atts)
    {
        static_cast<Writer*>(self)->Start(name, atts);
    }
    static void OnEnd(void* self, const xmlChar* /*name*/) { static_cast<Writer*>(self)->End(); }

    // What the parser left open at the end of the region is closed here.
    void Finish()
    {
        while (!m_open.empty())
            End();
    }
    static void OnText(void* self, const xmlChar* text, int len)
    {
        auto* w = static_cast<Writer*>(self);
        if (w->m_dropDepth == 0 && len > 0)
            AppendText(w->out, reinterpret_cast<const char*>(text), std::size_t(len));
    }

private:
    enum class Did : std::uint8_t
    {
        Dropped,   // the element and everything inside it left out
        Unwrapped, // its tags left out, its content written
        Written,
    };
    struct Open
    {
        Did did;
        int kind;
        int parent; // the nearest written element around it when it opened
    };

    void Start(const xmlChar* name, const xmlChar** atts)
    {
        // Nesting deeper than a tree of the parser takes ends the reading: the
        // region is then written as text.
        if (m_open.size() > kMaxDepth) {
            stopped = true;
            if (parser != nullptr) xmlStopParser(parser);
            return;
        }
        if (m_dropDepth > 0) {
            ++m_dropDepth;
            m_open.push_back({Did::Dropped, kDrop, m_parent});
            return;
        }
        const int kind = KindOf(name);
        if (kind == kDrop) {
            m_dropDepth = 1;
            m_open.push_back({Did::Dropped, kDrop, m_parent});
            return;
        }
        // An element the parser would read as ending the open one is written as
        // its content only, as is every element outside the list.
        if (kind == kUnwrap || (m_parent >= 0 && (ClosedBy()[std::size_t(m_parent)] >> kind & 1))) {
            m_open.push_back({Did::Unwrapped, kind, m_parent});
            return;
        }
        const Allowed& e = kAllowed[std::size_t(kind)];
        out += '<';
        out += e.name;
        std::uint16_t written = 0;
        for (const xmlChar** a = atts; a != nullptr && a[0] != nullptr; a += 2) {
            const std::uint16_t bit = AttrBit(a[0]);
            if ((bit & e.attrs) == 0 || (bit & written) != 0) continue;
            std::string_view value = a[1] ? reinterpret_cast<const char*>(a[1]) : "";
            if (bit == Href || bit == Src) {
                m_link = LinkValue(value);
                if (!SafeLinkTarget(m_link)) continue;
                value = m_link;
            }
            written |= bit;
            out += ' ';
            out += reinterpret_cast<const char*>(a[0]);
            out += "=\"";
            AppendAttrValue(out, value);
            out += '"';
        }
        out += '>';
        if (e.isVoid) {
            // Nothing inside a void element is written.
            m_dropDepth = 1;
            m_open.push_back({Did::Dropped, kind, m_parent});
            return;
        }
        m_open.push_back({Did::Written, kind, m_parent});
        m_parent = kind;
    }

    void End()
    {
        if (m_open.empty()) return;
        const Open o = m_open.back();
        m_open.pop_back();
        switch (o.did) {
        case Did::Dropped:
            --m_dropDepth;
            return;
        case Did::Unwrapped:
            return;
        case Did::Written:
            out += "</";
            out += kAllowed[std::size_t(o.kind)].name;
            out += '>';
            m_parent = o.parent;
            return;
        }
    }

    std::vector<Open> m_open;
    int m_dropDepth = 0;
    int m_parent = -1;
    std::string m_link;
};

QString EscapedText(const QByteArray& utf8)
{
    std::string out;
    AppendText(out, utf8.constData(), std::size_t(utf8.size()));
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

// Reads the region inside a body, the writer listening to the parser. False when
// the parser stopped before the end (nesting deeper than it takes, no memory):
// what was written would lack the rest of the region.
bool WriteRegion(std::string_view utf8, Writer& w)
{
    std::string text;
    text.reserve(utf8.size() + 12);
    text += "<html><body>";
    text += utf8;
    const std::unique_ptr<htmlParserCtxt, CtxtFree> ctxt(
        htmlCreateMemoryParserCtxt(text.data(), int(text.size())));
    if (!ctxt || ctxt->sax == nullptr || ctxt->input == nullptr) return false;
    // Only the writer listens: every other callback of the parser (tree building,
    // entities, messages) stays unset.
    htmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = 1;
    sax.startElement = &Writer::OnStart;
    sax.endElement = &Writer::OnEnd;
    sax.characters = &Writer::OnText;
    sax.ignorableWhitespace = &Writer::OnText;
    // The content of script and style comes as a block of its own: never written.
    sax.cdataBlock = [](void*, const xmlChar*, int) {};
    *ctxt->sax = sax;
    ctxt->userData = &w;
    w.parser = ctxt.get();
    htmlCtxtUseOptions(ctxt.get(), kParseOptions);
    // The region is UTF-8 whatever a meta element in it claims.
    if (xmlCharEncodingHandler* handler = xmlFindCharEncodingHandler("UTF-8")) {
        xmlSwitchToEncoding(ctxt.get(), handler);
        if (ctxt->input->encoding != nullptr) xmlFree(const_cast<xmlChar*>(ctxt->input->encoding));
        ctxt->input->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>("UTF-8"));
    }
    htmlParseDocument(ctxt.get());
    if (ctxt->myDoc != nullptr) {
        xmlFreeDoc(ctxt->myDoc);
        ctxt->myDoc = nullptr;
    }
    w.parser = nullptr;
    if (ctxt->disableSAX != 0 || w.stopped) return false;
    w.Finish();
    return true;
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
    ClosedBy(); // built before the writer's parser runs
    Writer w;
    w.out.reserve(std::size_t(utf8.size()) + 16);
    // html, head and body (and whatever else stands at the top) are containers
    // only: their content is written, their tags are not. A region the parser
    // could not read to its end is written as text.
    if (!WriteRegion(std::string_view(utf8.constData(), std::size_t(utf8.size())), w))
        return EscapedText(utf8);
    return QString::fromUtf8(w.out.data(), qsizetype(w.out.size()));
}

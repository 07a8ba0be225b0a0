// Raw regions of notes made of the markup test corpus, spliced and mutated and
// mixed with random tag soup, through the note markup rewrite under the address
// and undefined-behaviour sanitizers. Every output must pass a strict checker of
// the writer's own form (text with "&", "<" and ">" escaped; tags of the
// allow-list, balanced; attributes of the element's list, double-quoted and
// escaped; links that stay with http(s), mailto or inside the folder), and a
// second pass must change nothing.

#include "FuzzTools.h"
#include "reports/NoteMarkupCases.h"
#include "reports/Sjab.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

// Puts note regions together from corpus cases and TagSoup, often mutates them with these pieces,
// and sends them through Sjab::SafeNoteMarkup. CheckCanonical then reads the output from front to
// back with a stack of open elements, using AllowedAttributes for names, Unescape for references
// and LinkStaysHome for decoded link values; it returns the first fault as text, or nothing. The
// first test tries the checker itself on known bad and good texts, because the random test proves
// no more than the checker can see.
const char16_t* const kPieces[] = {
    u"<b>",
    u"</b>",
    u"<p>",
    u"</p>",
    u"<a href=\"",
    u"\">",
    u"</a>",
    u"<img src=",
    u"<table>",
    u"<tr>",
    u"<td>",
    u"</td>",
    u"</table>",
    u"<li>",
    u"<ul>",
    u"</ul>",
    u"<script>",
    u"</script>",
    u"<svg>",
    u"</svg>",
    u"<!--",
    u"-->",
    u"<![CDATA[",
    u"]]>",
    u"&#58;",
    u"&#x3A;",
    u"&colon;",
    u"&amp;",
    u"&",
    u"&#0;",
    u"&#",
    u"javascript:",
    u"JAVA\tSCRIPT:",
    u"data:",
    u"vbscript:",
    u"http://a.nl/",
    u"../",
    u"%2e%2E/",
    u"\\",
    u"/",
    u"\"",
    u"'",
    u"=",
    u" onerror=",
    u" href=",
    u" src=",
    u" title=",
    u"<",
    u">",
    u"</",
    u"/>",
    u"\0",
    u"\x01",
    u"\n",
    u"\t",
    u"\u00E9",
    u"\xD800",
    u"<NT>",
    u"</body>",
    u"</html>",
    u"<html>",
    u"<body>",
    u"<head>",
    u"<title>",
    u"<meta ",
    u"<pre>\n",
    u"<font color=",
    u"<foo>",
    u"</foo>",
    u"<x:y>",
    u"<?php ?>",
    u"<!DOCTYPE html>",
    u"<noscript>",
    u"<textarea>",
};

// Allowed elements are mixed with others that must not come out. Some of these, such as script,
// style, textarea and plaintext, make a browser read what follows as text instead of tags, so a
// rewrite that reads on differently would see other markup than the browser does.
const char* const kTags[] = {
    "a",     "b",     "i",        "p",        "div",       "span",       "font",    "table", "tr",
    "td",    "th",    "li",       "ul",       "ol",        "dl",         "dt",      "dd",    "pre",
    "img",   "br",    "hr",       "h1",       "center",    "blockquote", "caption", "tbody", "script",
    "style", "svg",   "math",     "iframe",   "object",    "embed",      "form",    "meta",  "base",
    "link",  "title", "textarea", "template", "noscript",  "select",     "option",  "foo",   "html",
    "body",  "head",  "frameset", "xmp",      "plaintext", "button",     "input",   "label"};
const char* const kAttrs[] = {"href",   "src",        "title",   "align",     "width",  "colspan",
                              "color",  "style",      "onclick", "onerror",   "srcdoc", "xlink:href",
                              "action", "formaction", "alt",     "background"};
// Some values show their meaning only after decoding: &#106; is the letter j, and &#x09; is a tab,
// which browsers drop from a link. Another holds double quotes, so inside a double-quoted
// attribute it ends the value early and starts a new attribute.
const char* const kValues[] = {"javascript:alert(1)",
                               "http://a.nl/x?a=1&amp;b",
                               "foto/a.jpg",
                               "../x",
                               "/x",
                               "java&#x09;script:alert(1)",
                               "&#106;avascript:alert(1)",
                               "data:text/html,x",
                               "#top",
                               "mailto:a@b.nl",
                               "x\" onload=\"alert(1)",
                               "a'b",
                               "100%",
                               "red",
                               ""};

// Taking the array by reference keeps its length N in the type, so the index always stays below
// the number of entries.
template <std::size_t N> const char* Pick(const char* const (&list)[N], std::mt19937& rng)
{
    return list[rng() % N];
}

// Joins up to 39 items. Three of the six cases fall to default, so about half are start tags; end
// tags are drawn without regard to what is open, which makes most of the nesting wrong.
QString TagSoup(std::mt19937& rng)
{
    QString s;
    const int n = int(rng() % 40);
    for (int i = 0; i < n; ++i) {
        switch (rng() % 6) {
        case 0:
            s += QStringLiteral("</") + QLatin1String(Pick(kTags, rng)) + u'>';
            break;
        case 1:
            s += QStringLiteral("tekst & meer ");
            break;
        case 2:
            s += QString::fromUtf16(kPieces[rng() % std::size(kPieces)]);
            break;
        default: {
            s += u'<';
            s += QLatin1String(Pick(kTags, rng));
            const int attrs = int(rng() % 4);
            for (int a = 0; a < attrs; ++a) {
                s += u' ';
                s += QLatin1String(Pick(kAttrs, rng));
                // The four ways to write an attribute: without a value, unquoted, in single quotes
                // and in double quotes. The value goes in as it is, so a quote inside it can end
                // it early.
                switch (rng() % 4) {
                case 0:
                    break;
                case 1:
                    s += QStringLiteral("=") + QLatin1String(Pick(kValues, rng));
                    break;
                case 2:
                    s += QStringLiteral("='") + QLatin1String(Pick(kValues, rng)) + u'\'';
                    break;
                default:
                    s += QStringLiteral("=\"") + QLatin1String(Pick(kValues, rng)) + u'"';
                    break;
                }
            }
            s += rng() % 5 == 0 ? QStringLiteral("/>") : QStringLiteral(">");
        }
        }
    }
    return s;
}

// The checker's own lists, written out apart from the program's.
const std::set<QString> kVoid = {"br", "hr", "img"};
// Built once, at the first call. It returns a reference because CheckCanonical compares an
// iterator from one call with end() from another, which is only valid on the same map. An element
// that is no key here is refused whatever its attributes.
const std::map<QString, std::set<QString>>& AllowedAttributes()
{
    static const std::map<QString, std::set<QString>> m = [] {
        std::map<QString, std::set<QString>> a;
        for (const char* e :
             {"b",      "i",  "u",  "s",  "em", "strong", "small", "sub",        "sup", "span",
              "center", "ul", "ol", "li", "dl", "dt",     "dd",    "blockquote", "pre", "code"})
            a[QString::fromLatin1(e)] = {"title"};
        for (const char* e : {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "caption"})
            a[QString::fromLatin1(e)] = {"title", "align"};
        for (const char* e : {"thead", "tbody", "tfoot", "tr"})
            a[QString::fromLatin1(e)] = {"title", "align", "bgcolor"};
        for (const char* e : {"th", "td"})
            a[QString::fromLatin1(e)] = {"title",   "align",   "width",  "height",
                                         "colspan", "rowspan", "bgcolor"};
        a["a"] = {"title", "href"};
        // An empty set still allows the element, only without attributes; leaving the key out
        // would refuse br itself.
        a["br"] = {};
        a["hr"] = {"title", "align", "width", "size"};
        a["font"] = {"title", "color", "face", "size"};
        a["table"] = {"title", "align", "width", "border", "bgcolor"};
        a["img"] = {"title", "align", "width", "height", "border", "alt", "src"};
        return a;
    }();
    return m;
}

// A link value as the browser sees it (after the attribute's references).
bool LinkStaysHome(const QString& v)
{
    // This comes before trimmed(), which would take away tabs and line ends at either end and so
    // hide them. Browsers drop those characters from a link, so a scheme broken up by a tab would
    // work again.
    for (QChar c : v)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    const QString t = v.trimmed().toLower();
    if (t.startsWith(u"http://") || t.startsWith(u"https://") || t.startsWith(u"mailto:")) return true;
    // A colon marks a scheme only if it comes before the first slash, question mark or hash. In
    // foto/a:b the slash is at 4 and the colon at 6, so it is a path; in x:y no such character is
    // found, first stays 3, beyond the colon at 1, and the link is refused.
    const qsizetype colon = t.indexOf(u':');
    if (colon >= 0) {
        qsizetype first = t.size();
        for (QChar c : {QChar(u'/'), QChar(u'?'), QChar(u'#')})
            if (t.indexOf(c) >= 0) first = std::min(first, t.indexOf(c));
        if (first > colon) return false;
    }
    // A leading slash or backslash starts at the root or at another host, not in the note's
    // folder.
    if (t.startsWith(u'/') || t.startsWith(u'\\')) return false;
    QString path = t;
    // The text is already in lower case, so this also catches %2E. Thus %2e%2E/x becomes ../x
    // before the parts are looked at, and turning backslashes into slashes does the same for ..\x.
    path.replace(QStringLiteral("%2e"), QStringLiteral("."));
    path.replace(u'\\', u'/');
    // A part must be exactly two dots to be refused, so a..b passes. a/../b is refused too,
    // although it would end inside the folder: no step up is accepted anywhere.
    for (const QString& part : path.split(u'/'))
        if (part.trimmed() == u"..") return false;
    return true;
}

// Reads "&amp;" and its kin; false for any other "&".
bool Unescape(const QString& s, qsizetype& i, QString& out, bool inAttribute)
{
    static const std::pair<const char*, QChar> known[] = {
        {"&amp;", u'&'}, {"&lt;", u'<'}, {"&gt;", u'>'}, {"&quot;", u'"'}, {"&#39;", u'\''}};
    for (const auto& [name, c] : known) {
        const QLatin1String n(name);
        // Quotes need no escape in running text, so there &quot; and &#39; count as a bare
        // ampersand; they are read only inside attribute values.
        if (!inAttribute && (c == u'"' || c == u'\'')) continue;
        // i and out change only on a match, so after false the caller's position still points at
        // the ampersand.
        if (s.mid(i, n.size()) == n) {
            out += c;
            i += n.size();
            return true;
        }
    }
    return false;
}

// The strict checker: the empty text when the output is in the writer's form.
QString CheckCanonical(const QString& s)
{
    // The elements opened and not yet closed, innermost last.
    std::vector<QString> open;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == u'&') {
            QString dummy;
            if (!Unescape(s, i, dummy, false)) return QStringLiteral("bare & at %1").arg(i);
            continue;
        }
        if (c == u'>') return QStringLiteral("bare > at %1").arg(i);
        // Tab, line feed and carriage return are the only control characters allowed in text.
        if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c.unicode() == 0x7F)
            return QStringLiteral("control character at %1").arg(i);
        if (c != u'<') {
            ++i;
            continue;
        }
        ++i;
        const bool closing = i < s.size() && s[i] == u'/';
        if (closing) ++i;
        qsizetype n = i;
        // Digits count only after the first letter, which lets h1 through. An upper-case letter
        // stops the name at once: <B> gives an empty name, which is not in the map and is refused.
        while (n < s.size() && (s[n].isLower() || (s[n].isDigit() && n > i)))
            ++n;
        const QString name = s.mid(i, n - i);
        i = n;
        const auto allowed = AllowedAttributes().find(name);
        if (allowed == AllowedAttributes().end())
            return QStringLiteral("element <%1> at %2").arg(name).arg(i);
        if (closing) {
            if (i >= s.size() || s[i] != u'>') return QStringLiteral("end tag form at %1").arg(i);
            ++i;
            // An end tag must match the innermost open element, so <b><i></b> fails at </b>. </br>
            // fails as well, because void elements are never put on the stack.
            if (open.empty() || open.back() != name)
                return QStringLiteral("unbalanced </%1> at %2").arg(name).arg(i);
            open.pop_back();
            continue;
        }
        std::set<QString> seen;
        // Exactly one space goes before each attribute. A second space gives an empty attribute
        // name, which no list holds.
        while (i < s.size() && s[i] == u' ') {
            ++i;
            qsizetype a = i;
            while (a < s.size() && s[a].isLower())
                ++a;
            const QString attr = s.mid(i, a - i);
            i = a;
            if (!allowed->second.count(attr)) return QStringLiteral("attribute %1 on <%2>").arg(attr, name);
            if (!seen.insert(attr).second) return QStringLiteral("attribute %1 twice").arg(attr);
            if (s.mid(i, 2) != u"=\"") return QStringLiteral("unquoted %1").arg(attr);
            i += 2;
            QString value;
            while (i < s.size() && s[i] != u'"') {
                const QChar v = s[i];
                if (v == u'<' || v == u'>' || v == u'\'') return QStringLiteral("raw %1 in a value").arg(v);
                // Unescape moves i past the reference itself, so the loop goes on without the step
                // at its end.
                if (v == u'&') {
                    if (!Unescape(s, i, value, true)) return QStringLiteral("bare & in a value");
                    continue;
                }
                value += v;
                ++i;
            }
            if (i >= s.size()) return QStringLiteral("value without its quote");
            ++i;
            // The value is judged after decoding, as a browser would use it, and not in its
            // escaped spelling.
            if ((attr == u"href" || attr == u"src") && !LinkStaysHome(value))
                return QStringLiteral("link %1 leaves").arg(value);
        }
        // After the name or the last attribute only > may follow, so the form <br/> is refused.
        if (i >= s.size() || s[i] != u'>') return QStringLiteral("start tag form at %1").arg(i);
        ++i;
        if (!kVoid.count(name)) open.push_back(name);
    }
    // A balanced text ends with an empty stack; <b>x would leave the page after the note in bold.
    if (!open.empty()) return QStringLiteral("<%1> left open").arg(open.back());
    return {};
}

// Takes the inputs of both case tables, so the random regions start from plain formatting as well
// as from hostile markup.
std::vector<QString> Corpus()
{
    std::vector<QString> c;
    for (const NoteMarkupCase& k : kHostileMarkup)
        c.push_back(FromView(k.in));
    for (const NoteMarkupCase& k : kNoteFormatting)
        c.push_back(FromView(k.in));
    return c;
}

} // namespace

// Each bad text breaks a rule of the checker, such as an unknown element, an open tag, a double
// attribute or a link that leaves. The expected outputs of the formatting cases must all pass,
// which keeps the checker from being stricter than the writer.
TEST(SafeNoteMarkupFuzz, TheCheckerRefusesWhatIsNotTheWritersForm)
{
    for (const char* bad :
         {"<script>", "<b>x", "</b>", "<b onclick=\"x\">y</b>", "<a href=\"javascript:x\">y</a>",
          "<a href='x'>y</a>", "a & b", "a > b", "<img src=\"../x\">", "<a href=\"/x\">y</a>",
          "<b title=\"a\" title=\"b\">x</b>", "<a href=\"java&#9;script:x\">y</a>"})
        EXPECT_FALSE(CheckCanonical(QString::fromLatin1(bad)).isEmpty()) << bad;
    for (const NoteMarkupCase& k : kNoteFormatting)
        EXPECT_EQ(CheckCanonical(FromView(k.out)), QString()) << k.name;
}

TEST(SafeNoteMarkupFuzz, RandomRegionsGiveTheWritersFormAndAreStable)
{
    std::mt19937 rng(FuzzSeed());
    const std::vector<QString> corpus = Corpus();
    for (int round = 0; round < 3000; ++round) {
        QString region;
        const int parts = 1 + int(rng() % 4);
        for (int p = 0; p < parts; ++p) {
            // One part in three is tag soup and the others are whole corpus cases; up to four are
            // joined without anything between them, so an element left open in one part runs on
            // into the next.
            if (rng() % 3 == 0)
                region += TagSoup(rng);
            else
                region += corpus[rng() % corpus.size()];
        }
        // Half of the regions stay as they were joined, so the rewrite also meets corpus cases
        // that are still whole.
        if (rng() % 2) region = FuzzMutate(region, rng, kPieces, 8, 12);
        const QString out = Sjab::SafeNoteMarkup(region);
        const QString fault = CheckCanonical(out);
        ASSERT_TRUE(fault.isEmpty()) << fault.toStdString() << "\nin:  " << region.toStdString()
                                     << "\nout: " << out.toStdString();
        // The output is itself a valid input, so a second pass must leave it alone. A rewrite that
        // escaped again would turn &amp; into &amp;amp;, which the form check accepts and only
        // this comparison shows.
        ASSERT_EQ(Sjab::SafeNoteMarkup(out), out) << "in: " << region.toStdString();
    }
}

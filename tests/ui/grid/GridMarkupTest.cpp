/*
 * Parses small pieces of cell markup and compares the runs that come out with the expected ones.
 * The two table tests turn a parsed document into short strings through the Describe overloads, so
 * a failure prints readable text in place of structs, with the name of the case behind it. The
 * other tests read plain text, anchors, line counts and colours straight from the parser. The
 * tests share no changing state, so a case can be added or moved freely.
 */
#include "ui/grid/GridMarkup.h"

#include "base/HtmlEncoding.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace GridMarkup;

namespace {

// One run as a short text: kind, text or picture, and the style bits that are set.
QString Describe(const Document& document, const Run& run)
{
    QString out;
    switch (run.kind) {
    case RunKind::Text:
        out = QStringLiteral("'%1'").arg(run.text);
        break;
    case RunKind::Image:
        out = QStringLiteral("img%1").arg(run.image);
        break;
    case RunKind::Break:
        out = QStringLiteral("br");
        break;
    }
    // A break is described without its style: the "br" inside the blue FONT of the "partners on
    // lines" case reads as plain "br", although a colour is open around it.
    if (run.kind == RunKind::Break) return out;
    if (run.style.bold) out += QStringLiteral(" b");
    if (run.style.italic) out += QStringLiteral(" i");
    if (run.style.underline) out += QStringLiteral(" u");
    // Six hex digits, padded with zeros: blue gives "c0000ff". NoColour prints nothing, which
    // keeps black ("c000000") apart from a run without a colour.
    if (run.style.color != NoColour) out += QStringLiteral(" c%1").arg(run.style.color, 6, 16, QChar(u'0'));
    if (run.style.bgcolor != NoColour)
        out += QStringLiteral(" bg%1").arg(run.style.bgcolor, 6, 16, QChar(u'0'));
    if (run.style.size != 0) out += QStringLiteral(" s%1").arg(run.style.size);
    // The run holds an index into the document's anchors, -1 outside a link; the target is printed
    // because it is what the cases name.
    if (run.anchor >= 0) out += QStringLiteral(" a=") + document.anchors[run.anchor];
    return out;
}

// The document is kept until its runs are described, because a run's anchor means nothing without
// the list it points into.
QStringList Describe(QStringView markup)
{
    const Document document = Parse(markup);
    QStringList out;
    for (const Run& run : document.runs)
        out.append(Describe(document, run));
    return out;
}

// The expected runs are written in the form Describe prints: style letters in the fixed order b,
// i, u, c, bg, s, a, whatever the order of the tags.
struct MarkupCase
{
    const char* name;
    QString markup;
    QStringList runs;
};

// What "&nbsp;" decodes to. It looks like an ordinary blank in a failure message but does not
// compare equal to one, so the expected texts are built with this constant.
const QString nbsp(QChar(0x00A0));

// A new run starts where the style or the anchor changes and at a picture or break; the match link
// therefore gives four runs, the middle two differing only in their anchor. A FONT without
// attributes changes nothing. The relative size "+1" counts from the HTML base size 3 and gives
// s4.
std::vector<MarkupCase> PieceCases()
{
    return {
        // The header of a sort key column.
        {"header with sort rank", "<b>Achternaam (1)</b>", {"'Achternaam (1)' b"}},
        // A person's colour tag with marks, as a list cell is built.
        {"marked person cell",
         "<b><i><u><FONT color=\"#FF0000\">Jansen</FONT></u></i></b>",
         {"'Jansen' b i u cff0000"}},
        // The queue marker with its stray closing tag.
        {"queue marker",
         "&nbsp;<FONT bgcolor=\"#C0DCC0\" color=\"#000000\">&nbsp;?&nbsp;</blink></FONT>",
         {"'" + nbsp + "'", "'" + nbsp + "?" + nbsp + "' c000000 bgc0dcc0"}},
        {"match link",
         "&nbsp;<FONT bgcolor=\"#FFFFFF\" color=\"#000000\">&nbsp;<a href=\"1234\">3</a>&nbsp;</FONT>",
         {"'" + nbsp + "'", "'" + nbsp + "' c000000 bgffffff", "'3' c000000 bgffffff a=1234",
          "'" + nbsp + "' c000000 bgffffff"}},
        {"zero marker",
         "&nbsp;<FONT bgcolor=\"#FFFFFF\" color=\"#999999\">&nbsp;0&nbsp;</FONT>",
         {"'" + nbsp + "'", "'" + nbsp + "0" + nbsp + "' c999999 bgffffff"}},
        {"inquiry letters",
         "<FONT color=\"#000000\">G</FONT><FONT color=\"#808080\">R</FONT><FONT color=\"#000000\">!</FONT>",
         {"'G' c000000", "'R' c808080", "'!' c000000"}},
        {"symbol slots",
         "<IMG src=\"idx:7\"><IMG src=\"idx:4\"><IMG src=\"idx:0\">",
         {"img7", "img4", "img0"}},
        {"sex", "<IMG src=\"idx:5\">", {"img5"}},
        {"partners on lines",
         "<FONT color=\"#0000FF\">Jan Smit 1-2-1900<br><FONT color=\"#FF0000\">Klaas</FONT></FONT>",
         {"'Jan Smit 1-2-1900' c0000ff", "br", "'Klaas' cff0000"}},
        // A row of the overview grids: icons, colour tag, wording, label, the own
        // row's closing "</i></font>" without its opening "<i>".
        {"overview row",
         "<IMG src=\"idx:1\"><IMG src=\"idx:5\"> <FONT color=\"#000000\">[adoptie] Jan &amp; Piet</i></font> "
         "x",
         {"img1", "img5", "' '", "'[adoptie] Jan & Piet' c000000", "' x'"}},
        {"fact heading", "<FONT><b>Beroep</b></FONT>", {"'Beroep' b"}},
        {"fact content lines", "<FONT>regel 1<br />regel 2</FONT>", {"'regel 1'", "br", "'regel 2'"}},
        {"group picture", "<FONT><IMG src=\"idx:18\">Familie (3)</FONT>", {"img18", "'Familie (3)'"}},
        {"font size", "<FONT size=\"5\">a</FONT><FONT size=\"+1\">b</FONT>", {"'a' s5", "'b' s4"}},
    };
}

// Broken or unknown markup is kept as text or dropped, never an error. Bold is counted: in
// "<b><b>x</b>y</b>z" the depth goes 2, 1, 0, so x and y join in one bold run and z is plain. Of
// the numeric entities 65 and x42 decode to "AB", while zero, a lone surrogate and a negative
// number stay as written. "\r\n" becomes two blanks, as blanks are not collapsed.
std::vector<MarkupCase> TextCases()
{
    return {
        {"stray closing tags change nothing", "</blink></b></FONT></a>tekst", {"'tekst'"}},
        {"nested bold counts", "<b><b>x</b>y</b>z", {"'xy' b", "'z'"}},
        {"font stack",
         "<FONT color=\"#FF0000\">a<FONT color=\"#00FF00\">b</FONT>c</FONT>d",
         {"'a' cff0000", "'b' c00ff00", "'c' cff0000", "'d'"}},
        {"escaped tag is text", "&lt;b&gt;Jan&lt;/b&gt;", {"'<b>Jan</b>'"}},
        {"escaped anchor is no link",
         "&lt;a href=&quot;x&quot;&gt;klik&lt;/a&gt;",
         {"'<a href=\"x\">klik</a>'"}},
        {"escaped entity stays one level", "&amp;lt;", {"'&lt;'"}},
        {"lone angle bracket", "a < b > c", {"'a < b > c'"}},
        {"unfinished tag", "naam <b", {"'naam <b'"}},
        {"unfinished quote", "<a href=\"x>y", {"'<a href=\"x>y'"}},
        {"unknown entity", "&foo; &amp", {"'&foo; &amp'"}},
        {"numeric entities", "&#65;&#x42;&#0;&#xD800;&#-1;", {"'AB&#0;&#xD800;&#-1;'"}},
        {"upper-case names", "<B>x</B><A HREF='y'>z</A>", {"'x' b", "'z' a=y"}},
        {"unquoted attribute", "<FONT color=#123456>x</font>", {"'x' c123456"}},
        {"anchor without target", "<a>x</a>", {"'x'"}},
        {"picture from elsewhere",
         "<IMG src=\"file:///etc/passwd\"><IMG src=\"idx:\"><IMG src=\"idx:-1\">x",
         {"'x'"}},
        {"line ends are blanks", "a\r\nb", {"'a  b'"}},
        {"unknown colour", "<FONT color=\"schoen\">x</FONT>", {"'x'"}},
    };
}

} // namespace

TEST(GridMarkupTest, PiecesOfTheListsReadAsTheirRuns)
{
    for (const MarkupCase& c : PieceCases())
        EXPECT_EQ(Describe(c.markup), c.runs) << c.name;
}

TEST(GridMarkupTest, MarkupAndTextEdgesReadAsTheirRuns)
{
    for (const MarkupCase& c : TextCases())
        EXPECT_EQ(Describe(c.markup), c.runs) << c.name;
}

TEST(GridMarkupTest, AnEscapedDataTextShowsExactlyAsWritten)
{
    // The texts that already look escaped catch a second decoding: "&amp;lt;" must come back whole
    // and not as "&lt;".
    const QStringList texts{"<b>Jan</b>",     "&lt;",   "&amp;lt;", "Smit & Zn",          "O'Brien \"Bob\"",
                            "<a href=\"x\">", "&nbsp;", "a<br>b",   "<IMG src=\"idx:1\">"};
    for (const QString& text : texts) {
        const Document document = Parse(HtmlEscape(text));
        EXPECT_EQ(PlainText(document), text);
        EXPECT_TRUE(document.anchors.isEmpty()) << text.toStdString();
        for (const GridMarkup::Run& run : document.runs) {
            EXPECT_EQ(run.kind, RunKind::Text) << text.toStdString();
            EXPECT_EQ(run.style, Style()) << text.toStdString();
        }
    }
}

TEST(GridMarkupTest, DataEscapedOnceUnderTheCellsMarkupShowsAsWritten)
{
    // A name is escaped before the cell's own markup goes around it; escaping the
    // finished cell again would show "&amp;" where the name has "&".
    const QString name = QStringLiteral("A&B <x> &lt;");
    const QString cell = "<b><FONT color=\"#FF0000\">" + EscapeAngleBrackets(name) + "</FONT></b>";
    EXPECT_EQ(Describe(cell), QStringList{"'" + name + "' b cff0000"});
    QString twice = cell;
    // Doubling the ampersands leaves the tags working but turns an "&lt;" into "&amp;lt;", which
    // shows as "&lt;" where the name has "<".
    twice.replace(QStringLiteral("&"), QStringLiteral("&amp;"));
    EXPECT_NE(PlainText(twice), name);
}

TEST(GridMarkupTest, AnchorsAreNumberedInOrder)
{
    // The blank between the links is a run of its own with anchor -1. Entities in a target are
    // decoded too, so "a&amp;b" is stored as "a&b".
    const Document document = Parse(u"<a href=\"1\">a</a> <a href=\"a&amp;b\">b</a>");
    EXPECT_EQ(document.anchors, (QStringList{"1", "a&b"}));
    ASSERT_EQ(document.runs.size(), 3);
    EXPECT_EQ(document.runs[0].anchor, 0);
    EXPECT_EQ(document.runs[1].anchor, -1);
    EXPECT_EQ(document.runs[2].anchor, 1);
}

TEST(GridMarkupTest, LinesCountBreaks)
{
    // Lines are breaks plus one: empty markup still counts as one line, and two breaks make three.
    EXPECT_EQ(Parse(u"").lineCount(), 1);
    EXPECT_EQ(Parse(u"a<br>b<br/>c").lineCount(), 3);
    // A break becomes a newline in the plain text; the unknown tag nobr vanishes without splitting
    // "bc".
    EXPECT_EQ(PlainText(u"a<br>b<nobr>c</nobr>"), "a\nbc");
}

TEST(GridMarkupTest, ColoursReadAsRgb)
{
    // Blanks around the value and letter case do not matter, and each digit of a three-digit
    // colour is doubled: "#F80" is FF8800. "#+12345" has the right length of six after the "#", so
    // a number conversion that takes a sign would let it through; it must be NoColour.
    const std::vector<std::pair<QString, std::int64_t>> cases{
        {"#FF8000", 0xFF8000}, {" #ff8000 ", 0xFF8000}, {"#F80", 0xFF8800},
        {"Navy", 0x000080},    {"#FF80", NoColour},     {"#GG0000", NoColour},
        {"#", NoColour},       {"rood", NoColour},      {"#+12345", NoColour},
    };
    for (const auto& [text, rgb] : cases)
        EXPECT_EQ(ParseColour(text), rgb) << text.toStdString();
}

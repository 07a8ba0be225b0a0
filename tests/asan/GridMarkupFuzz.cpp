// Thousands of random cell texts read by the grid's markup reader under the address
// and undefined-behaviour sanitizers: whatever the text, the reader stays inside it,
// every anchor and picture it reports is one the text holds, it never makes a
// longer text than it was given, and a data text escaped for a cell reads back as
// exactly that text.

#include "FuzzTools.h"
#include "base/HtmlEncoding.h"
#include "ui/grid/GridMarkup.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const char16_t* const kPieces[] = {
    u"<b>",
    u"</b>",
    u"<i>",
    u"</i>",
    u"<u>",
    u"</u>",
    u"<FONT color=\"#FF0000\">",
    u"<FONT bgcolor=",
    u"</FONT>",
    u"<font size=\"+9\">",
    u"<font size=-99>",
    u"<IMG src=\"idx:",
    u"\">",
    u"<IMG src='idx:99999999'>",
    u"<a href=\"",
    u"</a>",
    u"<br>",
    u"<br />",
    u"<nobr>",
    u"</blink>",
    u"&nbsp;",
    u"&amp;",
    u"&lt;",
    u"&gt;",
    u"&#",
    u"&#x",
    u";",
    u"&",
    u"<",
    u">",
    u"\"",
    u"'",
    u"=",
    u"/",
    u" ",
    u"\n",
    u"#",
    u"x",
    u"1",
    u"F",
    u"\xD800",
    u"\xDC00",
    u"\x00A0",
    u"\0",
};

QString RandomMarkup(std::mt19937& rng)
{
    QString text;
    const int pieces = int(rng() % 40);
    for (int i = 0; i < pieces; ++i) {
        if (rng() % 4 == 0)
            text += QChar(char16_t(rng() % 0x3000));
        else
            text += QString::fromUtf16(kPieces[rng() % std::size(kPieces)]);
    }
    return text;
}

QString RandomText(std::mt19937& rng)
{
    QString text;
    const int length = int(rng() % 30);
    static const char16_t kChars[] = u"<>&;\"'#bia/ =xX0123456789\xA0\n";
    for (int i = 0; i < length; ++i)
        text +=
            rng() % 3 == 0 ? QChar(char16_t(rng() % 0xD000)) : QChar(kChars[rng() % (std::size(kChars) - 1)]);
    return text;
}

} // namespace

TEST(GridMarkupFuzz, RandomMarkupReadsInsideItsBounds)
{
    std::mt19937 rng(FuzzSeed());
    for (int round = 0; round < 20000; ++round) {
        const QString markup = RandomMarkup(rng);
        const GridMarkup::Document document = GridMarkup::Parse(markup);
        for (const GridMarkup::Run& run : document.runs) {
            ASSERT_LT(run.anchor, document.anchors.size()) << markup.toStdString();
            ASSERT_GE(run.anchor, -1);
            if (run.kind == GridMarkup::RunKind::Image) {
                ASSERT_GE(run.image, 0);
            }
            if (run.kind == GridMarkup::RunKind::Text) {
                ASSERT_FALSE(run.text.isEmpty());
            }
            ASSERT_GE(run.style.size, 0);
            ASSERT_LE(run.style.size, 7);
        }
        ASSERT_LE(GridMarkup::PlainText(document).size(), markup.size()) << markup.toStdString();
    }
}

TEST(GridMarkupFuzz, EscapedDataTextsReadBackUnchanged)
{
    std::mt19937 rng(FuzzSeed());
    for (int round = 0; round < 20000; ++round) {
        QString text = RandomText(rng);
        // Line ends are blanks in a cell; the rest of a data text is shown as it is.
        const GridMarkup::Document document = GridMarkup::Parse(HtmlEscape(text));
        text.replace(u'\n', u' ').replace(u'\r', u' ').replace(u'\t', u' ');
        ASSERT_EQ(GridMarkup::PlainText(document), text);
        ASSERT_TRUE(document.anchors.isEmpty());
    }
}

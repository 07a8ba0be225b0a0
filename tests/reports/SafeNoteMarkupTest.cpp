// The raw regions of notes in HTML output: hostile markup gives text, never
// script or a link out; the formatting notes use comes through. Both through
// the region's own rewrite and through the escaping of a value.

#include "reports/NoteMarkupCases.h"
#include "reports/Sjab.h"

#include <gtest/gtest.h>

namespace {

void ExpectTable(const NoteMarkupCase* begin, const NoteMarkupCase* end)
{
    for (const NoteMarkupCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        const QString out = Sjab::SafeNoteMarkup(FromView(c->in));
        EXPECT_EQ(out, FromView(c->out));
        EXPECT_EQ(Sjab::SafeNoteMarkup(out), out) << "a second pass changes nothing";
        // The same region inside a value, between escaped text.
        QString value = QStringLiteral("<b>&<NT>") + FromView(c->in) + QStringLiteral("</NT>\"");
        Sjab::EscapeOutput(value, QStringLiteral("html"));
        EXPECT_EQ(value, QStringLiteral("&lt;b&gt;&amp;") + FromView(c->out) + QStringLiteral("&quot;"));
    }
}

} // namespace

TEST(SafeNoteMarkup, HostileMarkupGivesTextNeverScriptOrALinkOut)
{
    ExpectTable(std::begin(kHostileMarkup), std::end(kHostileMarkup));
}

TEST(SafeNoteMarkup, FormattingNotesRelyOnComesThrough)
{
    ExpectTable(std::begin(kNoteFormatting), std::end(kNoteFormatting));
}

// An open element of a region is closed at the region's end, so that nothing of
// it reaches the escaped text after it or the next region.
TEST(SafeNoteMarkup, ARegionNeverLeavesAnElementOpen)
{
    const struct
    {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"<NT><table><tr><td>a</NT><b>x</b>", u"<table><tr><td>a</td></tr></table>&lt;b&gt;x&lt;/b&gt;"},
        {u"<NT><a href=\"http://a.nl/\">a</NT>b<NT><i>c</NT>", u"<a href=\"http://a.nl/\">a</a>b<i>c</i>"},
        {u"<NT><img alt=\"</NT>\"><script>alert(1)</script>",
         u"<img alt=\"\">&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;"},
        {u"<NT></NT>", u""},
    };
    for (const auto& c : cases) {
        QString v = QString::fromUtf16(c.in);
        Sjab::EscapeOutput(v, QStringLiteral("HTML"));
        EXPECT_EQ(v, QString::fromUtf16(c.out)) << QString::fromUtf16(c.in).toStdString();
    }
}

// Odd text (an unpaired surrogate, a NUL, control characters, a long region)
// still gives text; nesting deeper than the parser takes gives the whole region
// as escaped text, so that nothing after the depth is lost.
TEST(SafeNoteMarkup, OddTextStaysText)
{
    QString odd = QStringLiteral("a");
    odd += QChar(0xD800);
    odd += QChar(0);
    odd += QStringLiteral("\x01\x7F<b>b\tc</b>");
    EXPECT_EQ(Sjab::SafeNoteMarkup(odd), QStringLiteral("a?\uFFFD<b>b\tc</b>"));

    const QString longText = QString(200000, u'x') + QStringLiteral("<i>y</i>");
    EXPECT_EQ(Sjab::SafeNoteMarkup(longText), longText);

    QString deep;
    for (int i = 0; i < 400; ++i)
        deep += QStringLiteral("<div>");
    deep += QStringLiteral("x\x01<script>alert(1)</script>");
    QString escaped;
    for (int i = 0; i < 400; ++i)
        escaped += QStringLiteral("&lt;div&gt;");
    escaped += QStringLiteral("x&lt;script&gt;alert(1)&lt;/script&gt;");
    EXPECT_EQ(Sjab::SafeNoteMarkup(deep), escaped);
    EXPECT_EQ(Sjab::SafeNoteMarkup(escaped), escaped);
    // Within the depth the parser takes, the markup stays.
    const QString nested = QString(100 * 5, u'x').replace(QStringLiteral("xxxxx"), QStringLiteral("<div>")) +
                           QStringLiteral("y") +
                           QString(100 * 6, u'x').replace(QStringLiteral("xxxxxx"), QStringLiteral("</div>"));
    EXPECT_EQ(Sjab::SafeNoteMarkup(nested), nested);
}

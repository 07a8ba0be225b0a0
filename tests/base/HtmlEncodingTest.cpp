/*
 * Checks the HTML encoders and the style sheet font name filter against tables of literal input
 * and expected output. One table feeds the same text to four encoders, so their differences stand
 * side by side. A second covers the lookup of a single character, and a thread test covers whose
 * answer the returned pointer keeps. The font name cases also capture the log, because a refused
 * name must give a log line as well as an empty result.
 */
#include "base/HtmlEncoding.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Two functions share the escaped column. The columns part ways at line ends: for a, CR, LF, b the
// escaped form keeps both characters, encodedText has one break tag, and encodedNumeric has a
// break tag whose own brackets are encoded.
struct HtmlCase
{
    const char16_t* text;
    const char16_t* escaped;
    const char16_t* encodedText;
    const char16_t* encodedNumeric;
};

TEST(HtmlEncoding, CharacterMaps)
{
    const HtmlCase cases[] = {
        {u"<b>", u"&lt;b&gt;", u"&lt;b&gt;", u"&#60;b&#62;"},
        {u"Smit & Zn", u"Smit &amp; Zn", u"Smit &amp; Zn", u"Smit &#38; Zn"},
        {u"\"'t Hoen\"", u"&quot;&#39;t Hoen&quot;", u"&quot;&#39;t Hoen&quot;", u"&#34;'t Hoen&#34;"},
        {u"a\r\nb", u"a\r\nb", u"a<br />b", u"a&#60;br/&#62;b"},
        {u"a\nb\rc", u"a\nb\rc", u"a<br />bc", u"a&#60;br/&#62;bc"},
        {u"\u00a9 \u00b1 \u2020 \u20ac", u"\u00a9 \u00b1 \u2020 \u20ac", u"&copy; \u00b1 \u2020 \u20ac",
         u"&#169; &#177; &#8224; &#8364;"},
        {u"&lt;", u"&amp;lt;", u"&amp;lt;", u"&#38;lt;"},
        {u"", u"", u"", u""},
    };
    for (const HtmlCase& c : cases) {
        const QStringView text(c.text);
        EXPECT_EQ(HtmlEscape(text), QStringView(c.escaped)) << text.toString().toStdString();
        EXPECT_EQ(EscapeAngleBrackets(text), QStringView(c.escaped)) << text.toString().toStdString();
        EXPECT_EQ(HtmlEncodeText(text), QStringView(c.encodedText)) << text.toString().toStdString();
        EXPECT_EQ(HtmlEncodeNumeric(text), QStringView(c.encodedNumeric)) << text.toString().toStdString();
    }
}

TEST(HtmlEncoding, EntityOfChar)
{
    // The lookup does not agree with HtmlEncodeText on every character: an apostrophe gives
    // &rsquo; here and &#39; there, plus-minus gives &plusmn; here and stays as it is there, and
    // an ampersand passes unchanged here.
    const struct
    {
        char16_t c;
        const char16_t* entity;
    } cases[] = {
        {u'\n', u"<br />"},     {u'\r', u""},          {u'"', u"&quot;"}, {u'\'', u"&rsquo;"},
        {u'<', u"&lt;"},        {u'>', u"&gt;"},       {u'~', u"&#126;"}, {u'\u00b1', u"&plusmn;"},
        {u'\u00a9', u"&copy;"}, {u'\u00ae', u"&reg;"}, {u'a', u"a"},      {u'&', u"&"},
        {u'\u20ac', u"\u20ac"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(HtmlEntityOfChar(c.c)), std::u16string(c.entity)) << int(c.c);
}

TEST(HtmlEncoding, EntityOfCharKeepsItsAnswerPerThread)
{
    const char16_t* mine = HtmlEntityOfChar(u'x');
    std::u16string other;
    std::thread([&] { other = HtmlEntityOfChar(u'y'); }).join();
    // The first pointer is read after the other thread has made its call and ended. With one
    // buffer for all threads it would now read "y".
    EXPECT_EQ(std::u16string(mine), u"x");
    EXPECT_EQ(other, u"y");
}

} // namespace

// A font name goes into a style sheet only when it holds letters, digits,
// blanks and "-"; anything else gives nothing and one log line naming the
// setting, so a stored value can never end the declaration or the style block.
TEST(StyleSheetFontName, OnlyPlainNamesPassAndOthersAreLogged)
{
    struct Case
    {
        const char* name;
        bool passes;
    };
    const Case cases[] = {
        {"Verdana", true},
        {"DejaVu Sans Mono", true},
        {"Noto Sans-CJK 2", true},
        {"\xC5\xA6\xC3\xA9\xC5\x9F\xC5\xA3", true}, // letters beyond ASCII
        {"", true},
        {"x;}</style><script>alert(1)</script>", false},
        {"Verdana\", Arial", false},
        {"Comic Sans MS'", false},
        {"a}body{color:red", false},
        {"Times\nNew", false},
        {"Arial_Black", false},
        {"Arial\\22", false},
        {"url(x)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture per case keeps the count at 0 or 1; one shared by the loop would add up
        // the refusals.
        LogCapture log;
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(StyleSheetFontName(name, u"PreferencesReport Font"), c.passes ? name : QString());
        // An empty name and a refused name both give empty text, so the log count is what tells
        // them apart.
        EXPECT_EQ(log.Count(QStringLiteral("van PreferencesReport Font bevat tekens")), c.passes ? 0 : 1);
    }
}

// The tokenizer of template text and the run's own tag table: what copy mode
// writes and returns, what peek mode leaves unread, and the rules for a template
// function's name.

#include "tags/TagTokens.h"

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

using TagText::Reader;
using TagText::Writer;

// Runs copy mode to the end. The transcript is the output with each tag written
// where it was found as {NAME}.
QString CopyTranscript(const QString& text, std::int32_t context = 0)
{
    // One table serves the whole text, and Next moves the same reader and writer along from call
    // to call.
    TagTokens tokens;
    Reader in(text);
    Writer out;
    QString transcript;
    qsizetype copied = 0;
    // The bound turns a tokenizer that stops advancing into a test failure instead of a hang.
    for (int guard = 0; guard < 10000; ++guard) {
        // Reset to -1 on each pass, so the comparison with At(index) below also shows that Next
        // filled in an index, at the end of the text as well.
        std::int32_t index = -1;
        const std::int32_t token = tokens.Next(in, out, index, TagTokens::CopyMode, context);
        // The writer keeps growing over the calls, so just the part past the previous size is new.
        // Adding it before the tag puts the tag where it stood in the text.
        transcript += out.Text().mid(copied);
        copied = out.Size();
        EXPECT_EQ(token, tokens.At(index).token);
        // Token 0 is the end of the text. The text after the last tag has already been added
        // above, so nothing is lost by returning here.
        if (token == 0)
            return transcript;
        transcript += u'{' + QString::fromUtf16(tokens.At(index).name) + u'}';
    }
    ADD_FAILURE() << "no end";
    return transcript;
}

// One template text and the transcript that copy mode must give for it, with returned tags in
// braces and everything else as it was written.
struct CopyCase
{
    const char16_t* text;
    const char16_t* transcript;
};

TEST(TagTokensCopy, TextTagsBracketsAndComments)
{
    // A comment runs from ":." through its line feed, and the indent of the next line goes with
    // it, so "a :. c1\n:. c2\n\tb" leaves "a b". Without a comment the line feed stays and the
    // indent goes: "A\n  B" gives "A\nB". With two line feeds in a row one of them goes and the
    // blanks stay: "A\n\n  B" gives "A\n  B".
    const CopyCase cases[] = {
        {u"_SURN_NAME", u"_SURN_NAME"},                    // one word, so text
        {u"_SURN _NAME", u"{_SURN} {_NAME}"},
        {u"Geboren _BIRTDATE.", u"Geboren {_BIRTDATE}."},
        {u"_surn", u"_surn"},
        {u"x_SURN", u"x_SURN"},
        {u"\u00E9_SURN", u"\u00E9_SURN"},                  // é is a word character
        {u"\u00D7_SURN", u"\u00D7_SURN"},                  // so is ×
        {u"_SURN\u00A0", u"{_SURN}\u00A0"},                // a no-break space is neither
        {u"_SURN(1,2)", u"{_SURN}(1,2)"},                  // parameters are the caller's
        {u"tekst :. opmerking\n    _SURN", u"tekst {_SURN}"},
        {u"a :. c1\n:. c2\n\tb", u"a b"},
        {u"laatste :. zonder regeleinde", u"laatste "},
        {u":.", u""},
        {u"[x", u"[x"},
        {u"x:", u"x:"},
        {u"x&", u"x&"},
        {u":_SURN", u":{_SURN}"},
        {u"a:b", u"a:b"},
        {u"[&_SURN&]", u"{[&}{_SURN}{&]}"},
        {u"[:a:]", u"{[:}a{:]}"},
        {u"[?_DEAT?]x", u"{[?}{_DEAT}{?]}x"},
        {u"&&]", u"&{&]}"},
        {u"[[&", u"[{[&}"},
        {u"_DEAT?_BEGI", u"{_DEAT}?{_BEGI}"},
        {u"a = b", u"a = b"},                               // operators only in a test
        {u"A\n\n  B", u"A\n  B"},
        {u"A\n  B", u"A\nB"},
        {u"A\r\n\r\nB", u"A\r\n\nB"},
        {u"A \t B", u"A \t B"},
        {u"a\0_SURN", u"a"},
        {u"\xD800_SURN", u"\xD800{_SURN}"},                // a lone surrogate outside the word range is text
        {u"\xDCC0_SURN", u"\xDCC0_SURN"},                  // 0xDCC0 % 256 = 192: part of the word
    };
    for (const CopyCase& c : cases) {
        // The length is counted up to the first zero unit, so the row with a NUL arrives here as
        // plain "a". The call after the loop passes the length 7 itself, so that there the NUL and
        // the "_SURN" behind it are really part of the text.
        const QString text = QString::fromUtf16(c.text, std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(CopyTranscript(text), QString::fromUtf16(c.transcript)) << text.toStdString();
    }
    // A NUL in the middle ends the template there.
    EXPECT_EQ(CopyTranscript(QString::fromUtf16(u"a\0_SURN", 7)), u"a");
}

TEST(TagTokensCopy, OperatorsAreMarkedInTheTextOfATest)
{
    // The marks appear without braces in the transcript: an operator is written to the output
    // between "[&" and "&]" and is not returned as a token. Two-unit operators such as "!=" and
    // ">=" are marked as one, but "<>" is marked as two.
    const CopyCase cases[] = {
        {u"a = b", u"a [&=&] b"},
        {u"a!=b", u"a[&!=&]b"},
        {u"a<b", u"a[&<&]b"},
        {u"a>=b", u"a[&>=&]b"},
        {u"a==b", u"a[&==&]b"},
        {u"a=", u"a[&=&]"},
        {u"_SURN<>_CODE", u"{_SURN}[&<&][&>&]{_CODE}"},
        {u"?=", u"?[&=&]"},
    };
    for (const CopyCase& c : cases)
        EXPECT_EQ(CopyTranscript(QString::fromUtf16(c.text), TagTokens::kTestContext),
                  QString::fromUtf16(c.transcript))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(TagTokensCopy, WordsLongerThanAnyTagAreCopiedWhole)
{
    // The long word must not upset what follows it: the "_SURN" after the blank is still returned
    // as a tag.
    const QString longWord = QString(250, u'A');
    EXPECT_EQ(CopyTranscript(longWord + u" _SURN"_s), longWord + u" {_SURN}"_s);
    // A word of exactly the longest length is looked up, and is text.
    const QString hundred = u"_SURN"_s + QString(kMaxTagNameLength - 5, u'Z');
    // The five units of "_SURN" and kMaxTagNameLength - 5 times Z make exactly the longest length,
    // and the full stop ends the word.
    EXPECT_EQ(CopyTranscript(hundred + u"."_s), hundred + u"."_s);
    // Here 205 units begin with a tag's name and run to the end of the text. A lookup that stopped
    // after the first five units would wrongly return a tag.
    EXPECT_EQ(CopyTranscript(u"_SURN"_s + QString(200, u'Z')), u"_SURN"_s + QString(200, u'Z'));
    // A word one past the longest, ending in a tag's name, is still one word.
    EXPECT_EQ(CopyTranscript(QString(kMaxTagNameLength - 4, u'Z') + u"_SURN"_s),
              QString(kMaxTagNameLength - 4, u'Z') + u"_SURN"_s);
}

TEST(TagTokensCopy, LineNumbersFollowTheLineFeedsRead)
{
    TagTokens tokens;
    // The four line feeds are one that ends a comment, one after plain text and two in a row.
    // Line() must count them whether or not they reach the output.
    Reader in(u"a :. c\n  b\n_SURN\n\n_CODE"_s);
    Writer out;
    std::int32_t index = 0;
    EXPECT_EQ(tokens.Next(in, out, index, TagTokens::CopyMode, 0), TagToken::SURN);
    EXPECT_EQ(in.Line(), 3);
    EXPECT_EQ(tokens.Next(in, out, index, TagTokens::CopyMode, 0), TagToken::CODE);
    // Two more line feeds lie between the tags, which makes 5, although copy mode may drop one of
    // such a pair.
    EXPECT_EQ(in.Line(), 5);
}

// One text for a single Peek call on a fresh reader, with the tag it must find and how far it may
// have read.
struct PeekCase
{
    const char16_t* text;
    const char16_t* tag;      // nullptr: none
    qsizetype position;       // the reader's position afterwards
};

TEST(TagTokensPeek, LeavesTheReaderWhereItWasUnlessATagOrCommentIsRead)
{
    // Peek does not look past a leading blank or line feed for a tag. A comment is used up even
    // when no tag follows: in ":. c\n  x" the comment with its line feed takes 5 units and the
    // indent 2, so the reader stops at 7, before the x. With "_SURN" in place of the x, five more
    // units make 12.
    const PeekCase cases[] = {
        {u" _SURN", nullptr, 0},
        {u"\n_SURN", nullptr, 0},
        {u"123", nullptr, 0},
        {u"tekst", nullptr, 0},
        {u"_surn", nullptr, 0},
        {u"[x", nullptr, 0},
        {u":", nullptr, 0},
        {u"(", nullptr, 0},
        {u"=", nullptr, 0},
        {u"", nullptr, 0},
        {u"_SURN x", u"_SURN", 5},
        {u"_SURN.", u"_SURN", 5},
        {u"[&x", u"[&", 2},
        {u"?]", u"?]", 2},
        {u":. c\n  _SURN", u"_SURN", 12},
        {u":. c\n  x", nullptr, 7},
        {u":. c", nullptr, 4},
    };
    for (const PeekCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        TagTokens tokens;
        Reader in(text);
        Writer out;
        std::int32_t index = -1;
        const std::int32_t token = tokens.Peek(in, out, index);
        // The expected token is looked up by name in the fixed tag table, so the cases need no
        // token numbers of their own.
        const std::int32_t expected = c.tag ? TagTokenByName(QStringView(c.tag)) : 0;
        EXPECT_EQ(token, expected) << text.toStdString();
        // Index 0 is the entry for "no tag". The start value -1 would fail here if Peek left the
        // index alone.
        EXPECT_EQ(index == 0, c.tag == nullptr) << text.toStdString();
        EXPECT_EQ(in.Position(), c.position) << text.toStdString();
        EXPECT_TRUE(out.Text().isEmpty()) << text.toStdString();
        // A line feed that is handed back must be taken off the line count again. In "\n_SURN" the
        // position returns to 0, so the line must return to 1.
        EXPECT_EQ(in.Line(), 1 + text.left(in.Position()).count(u'\n')) << text.toStdString();
    }
}

TEST(TagTokensPeek, ALongWordIsNoTagAndIsLeftUnread)
{
    TagTokens tokens;
    // Far more than one unit has to be handed back here, as the word is read before it proves to
    // be no tag.
    Reader in(QString(300, u'B'));
    Writer out;
    std::int32_t index = -1;
    EXPECT_EQ(tokens.Peek(in, out, index), 0);
    EXPECT_EQ(in.Position(), 0);
    EXPECT_EQ(in.GetChar(), u'B');
}

TEST(TagTokensPushBack, AHandedBackTokenComesFirstWithoutReading)
{
    TagTokens tokens;
    Reader in(u"_SURN _CODE"_s);
    Writer out;
    std::int32_t index = 0;
    ASSERT_EQ(tokens.Next(in, out, index, TagTokens::CopyMode, 0), TagToken::SURN);
    const std::int32_t surn = index;
    EXPECT_EQ(tokens.LastIndex(), surn);
    EXPECT_EQ(tokens.LastToken(), TagToken::SURN);
    tokens.PushBack(surn);
    // Taken after PushBack and compared after Peek, to show that the handed-back token is
    // delivered without touching the reader.
    const qsizetype position = in.Position();
    std::int32_t again = -1;
    EXPECT_EQ(tokens.Peek(in, out, again), TagToken::SURN);
    EXPECT_EQ(again, surn);
    EXPECT_EQ(in.Position(), position);
    // Peek has used up the handed-back token, so Next goes on in the text and finds _CODE instead
    // of giving _SURN a second time.
    EXPECT_EQ(tokens.Next(in, out, index, TagTokens::CopyMode, 0), TagToken::CODE);
    EXPECT_EQ(tokens.LastToken(), TagToken::CODE);
}

TEST(TagTokensFunctions, ANameIsTakenOnceButMayBeReadAgainAtItsPlace)
{
    TagTokens tokens;
    // The mark of a definition: its place in the template first, then its line. Both must agree
    // before the same name is accepted again.
    const TagMark first{120, 7};
    EXPECT_TRUE(tokens.DefineFunction(u"Kop", first));
    EXPECT_TRUE(tokens.DefineFunction(u"Kop", first));              // the run pass reads it again
    EXPECT_FALSE(tokens.DefineFunction(u"Kop", TagMark{300, 15}));  // a second definition
    EXPECT_FALSE(tokens.DefineFunction(u"Kop", TagMark{120, 8}));   // same place, other line
    EXPECT_FALSE(tokens.DefineFunction(u"_SURN", TagMark{1, 1}));   // a tag's name
    EXPECT_FALSE(tokens.DefineFunction(u"[&", TagMark{1, 1}));
    EXPECT_FALSE(tokens.DefineFunction(u"", TagMark{1, 1}));

    const std::int32_t index = tokens.Find(u"Kop");
    ASSERT_NE(index, 0);
    const TagTokens::Entry& entry = tokens.At(index);
    EXPECT_EQ(entry.token, kTokenFunction);
    EXPECT_EQ(entry.kind, 0); // no kind rule applies to a function
    EXPECT_EQ(entry.flags, TagFlag::NoParameters);
    // This counts functions in order of definition and is the key for FunctionMark. It is not the
    // index in the name table, which Find returns.
    EXPECT_EQ(entry.function, 0);
    EXPECT_EQ(tokens.FunctionMark(entry.function), first);
    EXPECT_EQ(tokens.Find(u"kop"), 0);
}

TEST(TagTokensFunctions, ManyFunctionsKeepTheTableOrderedAndTheirMarks)
{
    TagTokens tokens;
    const std::int32_t before = tokens.Count();
    // F44 is defined first and F0 last, so many names must land before ones already there, as F43
    // before F44.
    for (int i = 0; i < 45; ++i)
        ASSERT_TRUE(tokens.DefineFunction(QStringLiteral("F%1").arg(44 - i), TagMark{i * 10, i + 1})) << i;
    EXPECT_EQ(tokens.Count(), before + 45);
    EXPECT_EQ(tokens.FunctionCount(), 45);
    // Strictly ascending neighbours show both the order and that no name occurs twice. The first
    // step compares entry 0 as well, so that one must sort below the rest.
    for (std::int32_t i = 1; i < tokens.Count(); ++i)
        EXPECT_LT(QStringView(tokens.At(i - 1).name, tokens.At(i - 1).nameLength)
                      .compare(QStringView(tokens.At(i).name, tokens.At(i).nameLength)),
                  0);
    for (int i = 0; i < 45; ++i) {
        // F44 was defined first and keeps function number 0, and F0 has 44, wherever their names
        // ended up in the table.
        const TagTokens::Entry& e = tokens.At(tokens.Find(QStringLiteral("F%1").arg(44 - i)));
        EXPECT_EQ(e.function, i);
        EXPECT_EQ(tokens.FunctionMark(e.function), (TagMark{i * 10, i + 1}));
    }
    // Every tag is still found as before.
    for (const TagRow& row : StaticTagRows().subspan(1))
        EXPECT_EQ(tokens.At(tokens.Find(QStringView(row.name))).token, row.token);
}

TEST(TagTokensFunctions, ADefinedNameIsReadAsATokenAndHandedBackIndicesFollowTheTable)
{
    TagTokens tokens;
    Reader in(u"_SURN Aap x"_s);
    Writer out;
    std::int32_t index = 0;
    ASSERT_EQ(tokens.Next(in, out, index, TagTokens::CopyMode, 0), TagToken::SURN);
    // The index is handed back before the table grows. "Aap" then takes a place before "_SURN", so
    // the kept index has to move along, or the next call would return another entry.
    tokens.PushBack(index);
    ASSERT_TRUE(tokens.DefineFunction(u"Aap", TagMark{0, 1})); // sorts before "_SURN"
    EXPECT_EQ(tokens.Next(in, out, index, TagTokens::CopyMode, 0), TagToken::SURN);
    EXPECT_EQ(tokens.Next(in, out, index, TagTokens::CopyMode, 0), kTokenFunction);
    EXPECT_EQ(QStringView(tokens.At(index).name, tokens.At(index).nameLength), u"Aap");
    EXPECT_EQ(tokens.Next(in, out, index, TagTokens::CopyMode, 0), 0);
    // What remains is the blank on either side of "Aap" and the x. Neither name was written as
    // text.
    EXPECT_EQ(out.Text(), u"  x");
}

TEST(TagTokensFunctions, EachRunHasItsOwnFunctions)
{
    TagTokens first;
    TagTokens second;
    ASSERT_TRUE(first.DefineFunction(u"Eigen", TagMark{5, 1}));
    EXPECT_EQ(second.Find(u"Eigen"), 0);
    // The lookup by name in the fixed table does not see the functions of a run.
    EXPECT_EQ(TagTokenByName(u"Eigen"), 0);
    EXPECT_TRUE(second.DefineFunction(u"Eigen", TagMark{9, 2}));
}

TEST(TagTokensFunctions, ReturnPlacesAreALastInFirstOutStack)
{
    TagTokens tokens;
    TagMark mark;
    EXPECT_FALSE(tokens.PopReturn(mark));
    // Fifty marks with different values, so that the loop below would notice one lost or out of
    // order.
    for (int i = 0; i < 50; ++i)
        tokens.PushReturn(TagMark{i, i});
    EXPECT_EQ(tokens.ReturnDepth(), 50);
    for (int i = 49; i >= 0; --i) {
        ASSERT_TRUE(tokens.PopReturn(mark));
        EXPECT_EQ(mark, (TagMark{i, i}));
    }
    EXPECT_FALSE(tokens.PopReturn(mark));
}

} // namespace

// The lookup by name against the table itself: every entry at its own place,
// also after enough functions to make the table several times larger, and near
// misses (one unit more or less, other case, a prefix of a function) found only
// when they are entries themselves.
TEST(TagTokensFunctions, EveryNameIsFoundAtItsPlaceAndNearMissesOnlyWhenTheyAreNames)
{
    for (int functions : {0, 3, 1200}) {
        SCOPED_TRACE(functions);
        TagTokens tokens;
        // 100003 is a prime larger than the number of functions, so the remainders all differ and
        // no name is refused as a duplicate. They also jump about: 0, 1 and 13 give Fn0x, Fn7919x
        // and Fn2944x.
        for (int i = 0; i < functions; ++i)
            ASSERT_TRUE(tokens.DefineFunction(QStringLiteral("Fn%1x").arg(i * 7919 % 100003), TagMark{i, 1}));
        // An independent index of the table, name to place. Entry 0 is left out because 0 is also
        // the answer for a name that is not found.
        std::map<QString, std::int32_t> places;
        for (std::int32_t i = 1; i < tokens.Count(); ++i)
            places[QStringView(tokens.At(i).name, tokens.At(i).nameLength).toString()] = i;
        // Equal sizes prove that no two entries share a name, since the map would have merged
        // them.
        ASSERT_EQ(places.size(), std::size_t(tokens.Count() - 1));
        auto expected = [&](const QString& name) {
            const auto it = places.find(name);
            return it == places.end() ? 0 : it->second;
        };
        for (const auto& [name, place] : places) {
            ASSERT_EQ(tokens.Find(name), place) << name.toStdString();
            // The same lookup through the overload that takes a pointer and a length.
            ASSERT_EQ(tokens.Find(reinterpret_cast<const char16_t*>(name.utf16()), std::int32_t(name.size())), place);
            // A variant can be a name itself, as the upper-case form of "_SURN" is, so the map
            // decides what Find must return rather than a fixed 0.
            for (const QString& miss : {name + u'X', name.chopped(1), name.toLower(), name.toUpper(), u'_' + name})
                ASSERT_EQ(tokens.Find(miss), expected(miss)) << miss.toStdString();
        }
        EXPECT_EQ(tokens.Find(u""), 0);
        EXPECT_EQ(tokens.Find(QString(kMaxTagNameLength + 1, u'A')), 0);
    }
}

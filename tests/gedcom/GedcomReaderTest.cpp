// The line reader, the structure pass, the record pass and the walk over the
// line table.

#include "GedcomReaderSupport.h"
#include "GedcomTestSupport.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Decodes a UTF-8 literal and stops at its first zero character, so a text that holds zero
// characters has to be built with an explicit length instead.
QString L(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// ---------------------------------------------------------------- line forms

struct LineCase
{
    // Shown in the trace of a failing case. The loop below also matches one case by this name, so
    // changing "zero characters in a value" here needs the same change there.
    const char* name;
    const char* text;
    QStringList lines; // as Dump gives them
    QStringList errors; // log lines of kind error, in order
};

// Each case goes through the structure pass and then a full walk of the line table. Both lists are
// compared whole and in order, so an extra entry or an extra error fails the case just as a
// lacking one does.
TEST(GedcomReaderLines, FormsOfLines)
{
    // 300 units is past the 254 that the reader keeps of a tag or pointer, and 300 digits are far
    // past the largest level.
    const std::string longTag(300, 'X');
    const std::string longPointer = "@" + std::string(300, 'p') + "@";
    const std::string bigLevel(300, '1');
    const QString cut254 = QString(254, QLatin1Char('X'));
    // The cut keeps 254 units in all: the opening at sign and 253 letters, put in upper case. The
    // closing at sign falls in the part that is dropped.
    const QString pointer254 = QStringLiteral("@") + QString(253, QLatin1Char('P'));
    // A number in brackets is the tag value Dump adds for a record; the unknown tag FOO gets none,
    // though its identifier still stands as the tag text. Doubled at signs shrink pair by pair
    // from the left: in "a@@b@@@c" the first pair gives "@", and of the three that follow one pair
    // gives "@" and the odd one stays, so the value is "a@b@@c".
    const LineCase cases[] = {
        {"crlf", "0 HEAD\r\n1 NOTE a\r\n", {"0 HEAD", "1 NOTE=a"}, {}},
        {"lf", "0 HEAD\n1 NOTE a\n", {"0 HEAD", "1 NOTE=a"}, {}},
        {"cr", "0 HEAD\r1 NOTE a\r", {"0 HEAD", "1 NOTE=a"}, {}},
        {"mixed and unended", "0 HEAD\r1 NOTE a\n1 NOTE b\r\n1 NOTE c", {"0 HEAD", "1 NOTE=a", "1 NOTE=b", "1 NOTE=c"}, {}},
        {"empty and blank lines", "0 HEAD\r\n\r\n\n   \r\n\t\n1 NOTE a\n", {"0 HEAD", "1 NOTE=a"}, {}},
        {"tabs", "0\tHEAD\n1\tNOTE\ta\tb \t\n", {"0 HEAD", "1 NOTE=a\tb"}, {}},
        {"lower-case tag", "0 head\n1 Note x\n", {"0 HEAD", "1 NOTE=x"}, {}},
        {"leading zero and jump", "0 HEAD\n01 BIRT\n5 DATE 1850\n", {"0 HEAD", "1 BIRT", "5 DATE=1850"}, {}},
        {"pointer with text after it", "1 FAMC @f1@ en meer\n", {"1 FAMC ->@F1@"},
         {"Verwijzing @F1@ op regel 1 naar een record dat niet bestaat"}},
        {"conc without value", "1 NOTE a\n2 CONC\n", {"1 NOTE=a"}, {}},
        {"doubled at signs", "1 NOTE a@@b@@@c\n", {"1 NOTE=a@b@@c"}, {}},
        {"value starting @@ is text", "1 NOTE @@I1@@ text\n", {"1 NOTE=@I1@ text"}, {}},
        {"escape is no pointer", "1 DATE @#DJULIAN@ 1700\n", {"1 DATE=@#DJULIAN@ 1700"}, {}},
        {"lone at sign is text", "1 NOTE @\n", {"1 NOTE=@"}, {}},
        {"record", "0 @i1@ indi\n", {"0 @I1@ [-1]"}, {}},
        {"record with value", "0 @N1@ NOTE Tekst van de notitie\n", {"0 @N1@ [-3]=Tekst van de notitie"}, {}},
        {"record of a known other tag", "0 HEAD\n0 @H1@ HEAD\n1 NOTE x\n", {"0 HEAD", "1 NOTE=x"},
         {"GEDCOM-structuur onjuist op regel 2"}},
        {"record of an unknown tag", "0 @X1@ FOO bar\n", {"0 @X1@=bar"}, {"Onbekende tag @X1@ op regel 1"}},
        {"unknown tag once", "1 _ZZZ a\n1 _zzz b\n1 _YYY\n", {"1 _ZZZ=a", "1 _ZZZ=b", "1 _YYY"},
         {"Onbekende tag _ZZZ op regel 1", "Onbekende tag _YYY op regel 3"}},
        {"level only", "0 HEAD\n1\n2   \n", {"0 HEAD", "1 ", "2 "}, {"Regel 2 is leeg", "Regel 3 is leeg"}},
        {"line starting with a letter", "0 HEAD\n\nX NOTE a\n1 NOTE b\n", {"0 HEAD", "1 NOTE=b"},
         {"GEDCOM-structuur onjuist op regel 3"}},
        {"largest level", "2147483647 NOTE a\n2147483648 NOTE b\n", {"2147483647 NOTE=a"},
         {"GEDCOM-structuur onjuist op regel 2"}},
        {"zero characters in a value", "1 NOTE a\0b\0\n", {"1 NOTE=ab"}, {"Nultekens weggelaten op regel 1"}},
        {"deep levels", "254 NOTE a\n255 NOTE b\n256 NOTE c\n70000 NOTE d\n69999 NOTE e\n",
         {"254 NOTE=a", "255 NOTE=b", "256 NOTE=c", "70000 NOTE=d", "69999 NOTE=e"}, {}},
        {"shortened value then pointer", "1 NOTE x@@y@@\n1 FAMC @f2@\n", {"1 NOTE=x@y@", "1 FAMC ->@F2@"},
         {"Verwijzing @F2@ op regel 2 naar een record dat niet bestaat"}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = QString::fromUtf8(c.text, qsizetype(std::strlen(c.text)));
        // The strlen above stops at the first zero, after "1 NOTE a", and would lose the rest. The
        // 12 counts those 8 characters, the two zeros, the "b" and the line feed.
        if (std::string(c.name) == "zero characters in a value") text = QString::fromUtf8("1 NOTE a\0b\0\n", 12);
        ReaderRun run(text);
        // This pass fills the line table that NextLine walks, so it has to come before AllLines.
        run.gedcom.CheckStructure();
        EXPECT_EQ(AllLines(run.gedcom), c.lines);
        // Information lines are left out, and the "E: " mark is taken off so that the cases can
        // give the bare message.
        QStringList errors;
        for (const QString& line : run.log)
            if (line.startsWith(QStringLiteral("E: "))) errors.append(line.mid(3));
        EXPECT_EQ(errors, c.errors);
    }

    { // a tag longer than 254 is cut and its rest passed over; so is a pointer
        // The value "waarde" stands behind the full 300 letters, so it is found only if the reader
        // passes over the cut part of the tag instead of taking it as the value.
        ReaderRun run(QString::fromStdString("1 " + longTag + " waarde\n1 FAMC " + longPointer + "\n" + bigLevel +
                                             " NOTE x\n"));
        run.gedcom.CheckStructure();
        // Two entries for three lines: a line whose level cannot be read makes no entry, only the
        // message checked below.
        EXPECT_EQ(AllLines(run.gedcom),
                  (QStringList{QStringLiteral("1 ") + cut254 + QStringLiteral("=waarde"),
                               QStringLiteral("1 FAMC ->") + pointer254}));
        EXPECT_TRUE(run.Has(QStringLiteral("E: Onbekende tag ") + cut254 + QStringLiteral(" op regel 1")));
        EXPECT_TRUE(run.Has(QStringLiteral("E: GEDCOM-structuur onjuist op regel 3")));
    }
}

// Identifiers are written in one case and pointed to in the other, and @f1@ is used before its
// record comes. The test covers lookups by identifier and by table index, and the numbers given to
// persons.
TEST(GedcomReaderLines, RecordLinesAndTheirIdentifiers)
{
    ReaderRun run(L("0 HEAD\n0 @I1@ INDI\n1 FAMS @f1@\n0 @F1@ FAM\n1 HUSB @i1@\n0 @i2@ INDI\n0 TRLR\n"));
    // Persons are numbered from here in the order of their records, so @I1@ gets 40 and @i2@ gets
    // 41; the family between them takes no person number.
    run.gedcom.nextPersonNumber = 40;
    run.gedcom.CheckStructure();
    ASSERT_EQ(run.gedcom.lines.size(), 7u);
    const Xreference* i1 = run.gedcom.FindXref(u"@i1@");
    ASSERT_NE(i1, nullptr);
    EXPECT_EQ(i1->line, 1u);
    EXPECT_EQ(i1->number, 40);
    EXPECT_EQ(i1->kind, TagRecordIndi);
    EXPECT_EQ(run.gedcom.FindXref(u"@I2@")->number, 41);
    EXPECT_EQ(run.gedcom.FindXref(u"@F1@")->kind, TagRecordFam);
    EXPECT_EQ(run.gedcom.FindXref(u"@I3@"), nullptr);
    // The closing at sign is part of the identifier, so a lookup without it finds nothing.
    EXPECT_EQ(run.gedcom.FindXref(u"@I1"), nullptr);
    // These are indexes in the line table counted from 0, not file lines: the two INDI records are
    // entries 1 and 5, the family is entry 3.
    EXPECT_EQ(run.gedcom.indiLines, (std::vector<std::uint32_t>{1, 5}));
    EXPECT_EQ(run.gedcom.famLines, (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(run.gedcom.RecordXref(5)->number, 41);
    // Entry 2 is the FAMS line inside a record. It has no cross reference of its own, and the
    // lookup gives null for it.
    EXPECT_EQ(run.gedcom.RecordXref(2), nullptr);
    // The pointer to @f1@ comes one line before the family record, so an identifier can count as
    // undefined only once the whole text has been read.
    EXPECT_EQ(run.gedcom.undefinedCount, 0);
}

TEST(GedcomReaderLines, MessagesGiveTheFileLineNumbers)
{
    // Empty lines, blank lines and unreadable lines make no entries but count
    // as lines of the file; far beyond the first 256 entries too.
    QString text = QStringLiteral("0 HEAD\r\n\r\n  \r\n");
    // When i is a multiple of 3, 200 times in the 600, an empty line follows the note. The two
    // forms also mix LF with CR LF, and neither may count twice.
    for (int i = 0; i < 600; ++i)
        text += i % 3 ? QStringLiteral("1 NOTE x\n") : QStringLiteral("1 NOTE x\r\n\r\n");
    // The FAMC line ends in a lone CR, which counts as a line end too, so the tag after it is on
    // the next file line, 805.
    text += QStringLiteral("1 FAMC @F9@\r1 _NIEUW\n");
    ReaderRun run(text);
    run.gedcom.CheckStructure();
    // 3 + 600 lines + 200 empty ones: the FAMC line is line 804.
    EXPECT_TRUE(run.Has(QStringLiteral("E: Verwijzing @F9@ op regel 804 naar een record dat niet bestaat")))
        << run.log.join('\n').toStdString();
    EXPECT_TRUE(run.Has(QStringLiteral("E: Onbekende tag _NIEUW op regel 805")));
    // The table has 603 entries here (the HEAD, 600 notes and these two), so the last index is 602
    // while its file line is 805. The difference is the 202 lines that made no entry.
    EXPECT_EQ(run.gedcom.FileLineNumber(std::uint32_t(run.gedcom.lines.size() - 1)), 805);
    EXPECT_EQ(run.gedcom.FileLineNumber(0), 1);
}

// After the structure pass the reader reads its text from bytes of its own:
// units of one, two and three bytes, surrogates (paired and lone) and zero
// characters come back as they were, identifiers with them are found, file
// line numbers still count, and the owner's text is released once.
TEST(GedcomReaderLines, TheTextKeptInBytesReadsAsTheText)
{
    // A lone surrogate has no valid UTF-8 form, so it cannot come from a literal through L and is
    // added as a single unit.
    const QString lone = QString(QChar(0xD800));
    QString text = L("0 HEAD\r\n0 @Éa1@ NOTE Noot van Ærø – €5 😀 ") + lone + L("x\r\n");
    // These lines continue the note record, so they end up in one joined value, and they put the
    // INDI record beyond the first 256 table entries.
    for (int i = 0; i < 300; ++i)
        text += L("1 CONT ŁŁ ") + QString::number(i) + L("\n");
    text += L("0 @I1@ INDI\n1 NAME Zoë /Øster/\n1 NOTE @éA1@\n1 NOTE a@@é@@\n1 _ÜBER ü\n1 FAMC @Ω9@\n0 TRLR\n");
    ReaderRun run(text);
    int released = 0;
    // The callback counts its calls. Together with the null text pointer checked below, it shows
    // that the pass has let go of the owner's buffer and that later reads do not go through it.
    run.gedcom.releaseText = [&released] { ++released; };
    run.gedcom.CheckStructure();
    EXPECT_EQ(released, 1);
    EXPECT_EQ(run.gedcom.text, nullptr);

    const Xreference* note = run.gedcom.FindXref(u"@éa1@");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->line, 1u);
    EXPECT_EQ(run.gedcom.FindXref(L("@ÉA1@")), note);
    // Lookups ignore case, also for letters outside ASCII, but not accents: É matches é and not E.
    EXPECT_EQ(run.gedcom.FindXref(u"@EA1@"), nullptr);
    ASSERT_NE(run.gedcom.FindXref(u"@I1@"), nullptr);

    // Entry 1 is the note record, so reading starts there and skips the HEAD.
    run.gedcom.nextIndex = 1;
    ASSERT_TRUE(run.gedcom.NextLine());
    // Each CONT puts CR LF before its text, although the lines in the file end in a lone LF.
    QString joined = L("Noot van Ærø – €5 😀 ") + lone + L("x");
    for (int i = 0; i < 300; ++i)
        joined += L("\r\nŁŁ ") + QString::number(i);
    EXPECT_EQ(run.gedcom.current.value, joined);
    EXPECT_EQ(run.gedcom.current.tagText, u"@ÉA1@");

    // The record is looked up instead of using a fixed index, and the walk from it to the end of
    // the table covers names, pointers, doubled at signs and an unknown tag.
    const std::uint32_t indi = run.gedcom.FindXref(u"@I1@")->line;
    run.gedcom.nextIndex = indi;
    QStringList seen;
    while (run.gedcom.NextLine())
        seen.append(Dump(run.gedcom.current));
    EXPECT_EQ(seen, (QStringList{L("0 @I1@ [-1]"), L("1 NAME=Zoë /Øster/"), L("1 NOTE ->@ÉA1@"), L("1 NOTE=a@é@"),
                                 L("1 _ÜBER=ü"), L("1 FAMC ->@Ω9@"), L("0 TRLR")}));
    // Line 2 holds the record, then 300 lines, so INDI is line 303.
    EXPECT_EQ(run.gedcom.FileLineNumber(indi), 303);
    EXPECT_EQ(run.gedcom.FileLineNumber(indi + 5), 308);
    // Four entries past the record is the _ÜBER line. The path names the record by its tag INDI,
    // not by its identifier, which is what tagText gives for such a line.
    EXPECT_EQ(run.gedcom.TagPath(indi + 4), L("INDI._ÜBER"));
    EXPECT_TRUE(run.Has(L("E: Verwijzing @Ω9@ op regel 308 naar een record dat niet bestaat")))
        << run.log.join('\n').toStdString();
}

// ---------------------------------------------------------------- joins

TEST(GedcomReaderJoin, ConcAndContValues)
{
    const struct
    {
        const char* text;
        // Written in the form of Dump, so each line break stands here as a backslash with "r" and
        // a backslash with "n".
        const char* value;
    } cases[] = {
        {"1 NOTE de\n2 CONC  akte\n", "de akte"},         // leading blank after the one delimiter stays
        {"1 NOTE de \n2 CONC akte\n", "de akte"},         // trailing blank of a part stays
        {"1 NOTE a\n2 CONT b\n2 CONT\n2 CONT  c\n", "a\\r\\nb\\r\\n\\r\\n c"},
        {"1 NOTE a\n2 CONC b  \n2 CONC \t\n", "ab"},       // trailing blanks of the whole go
        {"1 NOTE\n2 CONT x\n", "\\r\\nx"},
        {"1 NOTE a\n3 CONC b\n2 CONC c\n", "abc"},         // any deeper level joins
        {"1 NOTE a\n1 CONC b\n", "a"},                     // the same level does not
        {"1 NOTE @@a\n2 CONC @@b@@\n2 CONC @I1@\n", "@a@b@@I1@"}, // continuations are text
        {"1 NOTE a@@@@b@@\n2 CONT @@c@@@@d\n2 CONC e\n", "a@@b@\\r\\n@c@@de"}, // shortened parts keep their ends
        {"1 NOTE a\n300 CONC b\n255 CONT c\n2 CONC d\n1 CONC e\n", "ab\\r\\ncd"}, // deep levels join
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ReaderRun run(L(c.text));
        run.gedcom.CheckStructure();
        // One NextLine has to take the note and all its continuations. A CONC that does not belong
        // to it, as in the case with equal levels, simply stays out of the value.
        ASSERT_TRUE(run.gedcom.NextLine());
        EXPECT_EQ(Dump(run.gedcom.current), QStringLiteral("1 NOTE=") + L(c.value));
    }
}

// The expected dates come from ParseDateRange itself, so the test does not depend on how a date is
// packed in its number. It checks that DATE and _DATE are parsed and that a NOTE with the same
// kind of text is not.
TEST(GedcomReaderJoin, DatesAreParsedOnRead)
{
    ReaderRun run(L("2 DATE 12 MAR 1850\n2 _DATE BET 1850 AND 1860\n2 NOTE 1850\n"));
    run.gedcom.CheckStructure();
    std::uint32_t a = 0, b = 0;
    Gedcom::ParseDateRange(u"12 MAR 1850", a, b);
    ASSERT_TRUE(run.gedcom.NextLine());
    EXPECT_EQ(run.gedcom.current.date1, a);
    // Without this check the comparison above would also pass if both sides had failed to parse
    // and stayed 0.
    EXPECT_NE(a, 0u);
    Gedcom::ParseDateRange(u"BET 1850 AND 1860", a, b);
    ASSERT_TRUE(run.gedcom.NextLine());
    EXPECT_EQ(run.gedcom.current.date1, a);
    EXPECT_EQ(run.gedcom.current.date2, b);
    // A range must give two different ends; otherwise the checks on date1 and date2 could not tell
    // a parsed range from a single date.
    EXPECT_NE(a, b);
    ASSERT_TRUE(run.gedcom.NextLine());
    EXPECT_EQ(run.gedcom.current.date1, 0u);
}

// The entries are 0 INDI, 1 BIRT, 2 DATE, 3 NOTE, 4 DEAT and 5 TRLR. After a skip the current
// index is the last line passed over and the next index is the one behind it.
TEST(GedcomReaderJoin, SkipChildrenAndSubLines)
{
    ReaderRun run(L("0 @I1@ INDI\n1 BIRT\n2 DATE 1850\n3 NOTE x\n1 DEAT\n0 TRLR\n"));
    run.gedcom.CheckStructure();
    Gedcom& g = run.gedcom;
    ASSERT_TRUE(g.NextLine());
    ASSERT_TRUE(g.NextLine()); // BIRT
    g.SkipChildren();
    EXPECT_EQ(g.curIndex, 3u); // the last child
    EXPECT_EQ(g.nextIndex, 4u);
    ASSERT_TRUE(g.NextLine()); // DEAT: no children
    // DEAT is followed by a line of a lower level, so the skip has nothing to pass and both
    // indexes stay as NextLine left them.
    g.SkipChildren();
    EXPECT_EQ(g.curIndex, 4u);
    EXPECT_EQ(g.nextIndex, 5u);
    g.nextIndex = 0;
    ASSERT_TRUE(g.NextLine());
    // From the INDI record at level 0 all the deeper lines are passed over, with BIRT and DEAT and
    // what is under them, so reading goes on at TRLR.
    g.SkipSubLines();
    EXPECT_EQ(g.nextIndex, 5u);
    ASSERT_TRUE(g.NextLine());
    EXPECT_EQ(g.current.tagText, u"TRLR");
}

// Levels past what a table entry holds itself are compared by their value.
TEST(GedcomReaderJoin, SkipChildrenOverDeepLevels)
{
    ReaderRun run(L("0 @I1@ INDI\n300 NOTE a\n70000 NOTE b\n301 NOTE c\n300 NOTE d\n299 NOTE e\n0 TRLR\n"));
    run.gedcom.CheckStructure();
    Gedcom& g = run.gedcom;
    ASSERT_TRUE(g.NextLine());
    ASSERT_TRUE(g.NextLine()); // 300 NOTE a
    EXPECT_EQ(g.LevelAt(2), 70000);
    // Passes entries 2 and 3, at levels 70000 and 301, and stops at entry 4, which has the same
    // level 300. A level that had been capped in the comparison could stop it too early or too
    // late.
    g.SkipChildren();
    EXPECT_EQ(g.nextIndex, 4u); // 300 NOTE d
    ASSERT_TRUE(g.NextLine());
    EXPECT_EQ(g.current.level, 300);
    EXPECT_EQ(g.current.value, u"d");
    g.SkipChildren();
    ASSERT_TRUE(g.NextLine());
    EXPECT_EQ(g.current.level, 299);
    // The next line is TRLR at level 0, which is not below 299. The call then returns false
    // without using up the line, as the NextLine after it still gives TRLR.
    EXPECT_FALSE(g.NextSubLine(299));
    ASSERT_TRUE(g.NextLine());
    EXPECT_EQ(g.current.tagText, u"TRLR");
}

// Values split by the writer come back through NextLine; only trailing blanks
// and the form of line breaks may differ.
TEST(GedcomReaderJoin, WriterSplitValuesComeBack)
{
    const std::uint32_t seed = TestSeed();
    // The seed goes into the trace of a failure, so that the same sequence of values can be
    // produced again.
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    // The blank is listed twice to come up more often. The others are chosen for what they do in a
    // GEDCOM line: at signs are doubled, CR and LF call for a CONT, and é takes more than one
    // byte.
    const char16_t pieces[] = {u'a', u'b', u'Z', u' ', u' ', u'\t', u'@', u'\r', u'\n', u'é', u'#', u'0', u'/'};
    for (int round = 0; round < 300; ++round) {
        QString value;
        const int size = int(rng() % 2000);
        for (int i = 0; i < size; ++i) {
            // About one step in fifty adds an emoji, a surrogate pair of two units, so that a
            // split may fall next to one. The value can therefore become longer than size.
            if (rng() % 50 == 0) {
                value += QString::fromUtf16(u"\U0001F600");
                continue;
            }
            value += QChar(pieces[rng() % std::size(pieces)]);
        }
        while (!value.isEmpty() && (value[0] == u' ' || value[0] == u'\t' || value[0] == u'\r' || value[0] == u'\n'))
            value.remove(0, 1); // the reader drops blanks before a value
        WriterOutput out;
        {
            // The writer is flushed and gone at the end of this block, before its bytes are read.
            GedcomWriter writer(GedcomUtf8, out.Sink());
            writer.SchrijfRegel(1, QStringLiteral("1 NOTE ") + value, true);
            // A second line after the note shows where the note ends: if the reader joined too
            // much or too little, the NAME would not come next.
            writer.SchrijfRegel(1, "1 NAME na");
            writer.Flush();
        }
        // Only trailing blanks and line breaks, and the form of the breaks, may differ.
        auto trimEnd = [](QString t) {
            while (!t.isEmpty() && (t.back() == u' ' || t.back() == u'\t' || t.back() == u'\r' || t.back() == u'\n'))
                t.chop(1);
            return t;
        };
        QString expected = value;
        // The order matters. CR LF becomes LF first so that it counts as one break, then a lone CR
        // becomes LF, and only then does each LF become CR LF. With "a\r\nb\rc" this gives
        // "a\nb\nc" and then two breaks; replacing the lone CR first would make three.
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        expected.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        expected = trimEnd(expected);
        ReaderRun run(QString::fromUtf8(out.bytes));
        run.gedcom.CheckStructure();
        ASSERT_TRUE(run.gedcom.NextLine());
        const QString got = trimEnd(run.gedcom.current.value.toString());
        // The untrimmed value is needed here, as trimEnd has already taken from got the very
        // blanks this check looks for.
        const QStringView raw = run.gedcom.current.value;
        ASSERT_FALSE(raw.endsWith(u' ') || raw.endsWith(u'\t')); // the reader trims trailing blanks
        // Finds the first unit where the two differ, so that a failure shows 20 units from that
        // point instead of two values of up to thousands.
        qsizetype differ = 0;
        while (differ < got.size() && differ < expected.size() && got[differ] == expected[differ])
            ++differ;
        ASSERT_EQ(got, expected) << "round " << round << " differs at " << differ << ": "
                                 << QString(got.mid(differ, 20)).replace('\r', "\\r").replace('\n', "\\n").toStdString() << " | "
                                 << QString(expected.mid(differ, 20)).replace('\r', "\\r").replace('\n', "\\n").toStdString();
        ASSERT_TRUE(run.gedcom.NextLine());
        ASSERT_EQ(run.gedcom.current.tagText, u"NAME");
        // A part split at a wrong place could leave a line without a level. That would count as a
        // structure message even if the joined value still looked right.
        EXPECT_EQ(run.gedcom.MessageCount(GedcomMessage::Structure), 0);
    }
}

// ---------------------------------------------------------------- the structure pass

TEST(GedcomReaderStructure, SummaryAndLinkCounts)
{
    // The family has a husband, a wife and three children: 2 links for the couple and 4 for each
    // child make 14. The summary shows half of that, 7. The persons pointed to need no record for
    // this, and only the one INDI record counts as a person.
    ReaderRun run(L("0 HEAD\n0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I4@\n1 CHIL @I5@\n"
                    "0 @I1@ INDI\n1 NOTE x\n1 SOUR @S1@\n1 OBJE\n0 @S1@ SOUR\n0 @N1@ NOTE\n0 @O1@ OBJE\n0 TRLR\n"));
    run.gedcom.CheckStructure();
    EXPECT_EQ(run.gedcom.linkCount, 14);
    // The list is cut from the closing line of the pass, so messages logged before it play no part
    // in the comparison.
    const QStringList tail = run.log.mid(run.log.indexOf(QStringLiteral("I: GEDCOM-bestand controleren gereed")));
    EXPECT_EQ(tail, (QStringList{"I: GEDCOM-bestand controleren gereed", "I: Personen: 1", "I: Families: 1",
                                 "I: Notities: 1", "I: Bronnen: 1", "I: Materiaal: 1", "I: Koppelingen: 7"}));
    EXPECT_EQ(run.log.first(), QStringLiteral("I: GEDCOM-bestand controleren"));
}

TEST(GedcomReaderStructure, FamiliesWithZeroToThreeHusbandsAndWives)
{
    const struct
    {
        int husbands, wives, children;
        // Only one husband and one wife count, however many there are. Both present give 2, and
        // each child adds 2 for each of them that is present: one of each with two children is 2 +
        // 2 * 4 = 10, and three wives with three children and no husband is 3 * 2 = 6.
        std::int64_t links;
    } cases[] = {
        {0, 0, 0, 0}, {0, 0, 2, 0}, {1, 0, 2, 4}, {0, 1, 2, 4}, {1, 1, 0, 2}, {1, 1, 2, 10},
        {2, 0, 1, 2}, {3, 3, 1, 6}, {2, 3, 0, 2}, {0, 3, 3, 6},
    };
    for (const auto& c : cases) {
        QString text = QStringLiteral("0 @F1@ FAM\n");
        for (int i = 0; i < c.husbands; ++i)
            text += QStringLiteral("1 HUSB @I%1@\n").arg(i);
        // The offsets 10 and 20 keep the identifiers of husbands, wives and children apart, so
        // that no person has two roles in the family.
        for (int i = 0; i < c.wives; ++i)
            text += QStringLiteral("1 WIFE @I%1@\n").arg(10 + i);
        for (int i = 0; i < c.children; ++i)
            text += QStringLiteral("1 CHIL @I%1@\n").arg(20 + i);
        text += QStringLiteral("0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n"); // adds 2, settled at the end
        ReaderRun run(text);
        run.gedcom.CheckStructure();
        EXPECT_EQ(run.gedcom.linkCount, c.links + 2) << c.husbands << c.wives << c.children;
    }
}

// The trailer counts although it is indented and has level 1. The reading stops there: it gets an
// entry itself, but the person after it is not counted and the junk line gives no message.
TEST(GedcomReaderStructure, TrailerEndsTheReading)
{
    ReaderRun run(L("0 HEAD\n0 @I1@ INDI\n  1 TRLR\n0 @I2@ INDI\nzz junk\n"));
    run.gedcom.CheckStructure();
    EXPECT_EQ(run.gedcom.lines.size(), 3u);
    EXPECT_EQ(run.gedcom.personCount, 1);
    EXPECT_TRUE(run.gedcom.sawTrailer);
    EXPECT_EQ(run.gedcom.MessageCount(GedcomMessage::Structure), 0);
}

TEST(GedcomReaderStructure, UndefinedAndDuplicateIdentifiers)
{
    ReaderRun run(L("0 HEAD\n0 @I1@ INDI\n1 FAMS @F7@\n1 FAMC @f7@\n0 @I1@ INDI\n1 NAME tweede\n"
                    "0 @I2@ INDI\n1 FAMS @F8@\n0 TRLR\n"));
    run.gedcom.nextPersonNumber = 1;
    run.gedcom.CheckStructure();
    // @F7@ and @f7@ are the same identifier and count once, so with @F8@ there are two.
    EXPECT_EQ(run.gedcom.undefinedCount, 2);
    QStringList errors;
    for (const QString& line : run.log)
        if (line.startsWith(QStringLiteral("E: "))) errors.append(line);
    EXPECT_EQ(errors, (QStringList{
                          "E: Verwijzing @I1@ op regel 5 is al gebruikt op regel 2; dit record wordt apart ingelezen",
                          "E: Verwijzing @F7@ op regel 3 naar een record dat niet bestaat",
                          "E: Verwijzing @F8@ op regel 8 naar een record dat niet bestaat",
                      }));
    // The second record has its own number; pointers find the first.
    EXPECT_EQ(run.gedcom.personCount, 3);
    // Entry 4 is the second @I1@ record. It takes number 2 from the sequence, which is why @I2@
    // gets 3.
    EXPECT_EQ(run.gedcom.RecordXref(4)->number, 2);
    EXPECT_EQ(run.gedcom.FindXref(u"@I1@")->number, 1);
    EXPECT_EQ(run.gedcom.FindXref(u"@I2@")->number, 3);
}

TEST(GedcomReaderStructure, MessagesPastAHundredAreCounted)
{
    QString text = QStringLiteral("0 HEAD\n1 CHAR UTF-8\n");
    for (int i = 0; i < 150; ++i)
        text += QStringLiteral("onzin\n");
    ReaderRun run(text);
    // Unreadable lines and a lacking trailer are reported but do not make the import fail.
    EXPECT_TRUE(run.gedcom.Import(1));
    int shown = 0;
    for (const QString& line : run.log)
        shown += line.startsWith(QStringLiteral("E: GEDCOM-structuur onjuist op regel "));
    EXPECT_EQ(shown, 100);
    EXPECT_TRUE(run.Has(QStringLiteral("E: GEDCOM-structuur onjuist op regel 102")));
    EXPECT_FALSE(run.Has(QStringLiteral("E: GEDCOM-structuur onjuist op regel 103")));
    EXPECT_TRUE(run.Has(QStringLiteral("E: Nog 50 meldingen over onleesbare regels niet getoond")));
    EXPECT_TRUE(run.Has(QStringLiteral("E: Onleesbare regels overgeslagen: 150")));
    EXPECT_TRUE(run.Has(QStringLiteral("E: GEDCOM-bestand eindigt zonder 0 TRLR: het is mogelijk onvolledig")));
}

// ---------------------------------------------------------------- the record pass

TEST(GedcomReaderRecords, HeadThenFamiliesThenIndividuals)
{
    // The records stand out of order on purpose: a person comes before the HEAD and before the
    // family it points to.
    ReaderRun run(L("0 @I1@ INDI\n1 NAME Jan /Jansen/\n1 FAMS @F1@\n0 HEAD\n1 CHAR UTF-8\n0 @F1@ FAM\n"
                    "1 HUSB @i1@\n1 CHIL @I2@\n0 @U1@ SUBM\n1 NAME x\n0 @I2@ INDI\n1 FAMC @F1@\n0 TRLR\n"));
    // The handlers keep a pointer to this object, so it has to stay alive until the import is
    // over.
    Recorder recorder;
    recorder.Install(run.gedcom);
    bool familiesDone = false;
    run.gedcom.familiesDone = [&] {
        familiesDone = true;
        recorder.seen.append(QStringLiteral("(families done)"));
    };
    // The 7 is the first person number. Persons were numbered in the structure pass, so the family
    // handler can already resolve @i1@ to 7 and @I2@ to 8 before any person record is handled.
    // Families have numbers of their own, from 1.
    ASSERT_TRUE(run.gedcom.Import(7));
    EXPECT_TRUE(familiesDone);
    EXPECT_EQ(recorder.seen, (QStringList{"HEAD", "  1 CHAR=UTF-8", "@F1@#1", "  1 HUSB ->@I1@ (#7)",
                                          "  1 CHIL ->@I2@ (#8)", "(families done)", "@I1@#7",
                                          "  1 NAME=Jan /Jansen/", "  1 FAMS ->@F1@ (#1)", "@I2@#8",
                                          "  1 FAMC ->@F1@ (#1)"}));
    EXPECT_TRUE(run.Has(QStringLiteral("I: GEDCOM-bestand verwerken gereed")));
    EXPECT_TRUE(run.Has(QStringLiteral("I: Regels zonder verwerking overgeslagen: 0")));
    EXPECT_FALSE(run.Has(QStringLiteral("E: GEDCOM-bestand eindigt zonder 0 TRLR: het is mogelijk onvolledig")));
    // The reader is reset for the next import.
    EXPECT_TRUE(run.gedcom.lines.empty());
    EXPECT_TRUE(run.gedcom.xrefs.empty());
    EXPECT_EQ(run.gedcom.personCount, 0);
}

TEST(GedcomReaderRecords, EmptyEntriesSkipAndCount)
{
    ReaderRun run(L("0 HEAD\n1 CHAR UTF-8\n1 SOUR x\n2 VERS 1\n0 @F1@ FAM\n1 HUSB @I1@\n0 @I1@ INDI\n1 NAME a\n"
                    "2 GIVN a\n0 @R1@ REPO\n1 NAME r\n0 TRLR\n"));
    // No handlers are set here. Records without one are skipped with the lines under them and
    // counted, and the import still succeeds.
    ASSERT_TRUE(run.gedcom.Import(1));
    // HEAD 4 lines, FAM 2, INDI 3; REPO has its default handler.
    EXPECT_TRUE(run.Has(QStringLiteral("I: Regels zonder verwerking overgeslagen: 9"))) << run.log.join('\n').toStdString();
}

TEST(GedcomReaderRecords, NoHeadAndNoLines)
{
    {
        ReaderRun run(L("0 @I1@ INDI\n0 TRLR\n"));
        Recorder recorder;
        recorder.Install(run.gedcom);
        // The two passes are called directly instead of through Import, so no first person number
        // is given and the person gets 0. The absent HEAD is reported, but the person record is
        // still handled.
        run.gedcom.CheckStructure();
        run.gedcom.ProcessRecords();
        EXPECT_TRUE(run.Has(QStringLiteral("E: GEDCOM-bestand heeft geen HEADER record")));
        EXPECT_EQ(recorder.seen, QStringList{"@I1@#0"});
    }
    {
        // Blank lines make no entries, so the record pass finds an empty table and reports that it
        // cannot process it.
        ReaderRun run(L("\n\n  \n"));
        run.gedcom.CheckStructure();
        run.gedcom.ProcessRecords();
        EXPECT_TRUE(run.Has(QStringLiteral("E: Kan GEDCOM-bestand niet verwerken")));
    }
}

TEST(GedcomReaderRecords, StopInEachPass)
{
    const QString text = L("0 HEAD\n1 CHAR UTF-8\n0 @F1@ FAM\n0 @F2@ FAM\n0 @I1@ INDI\n0 TRLR\n");
    { // the structure pass: nothing is read, no handler called
        ReaderRun run(text);
        Recorder recorder;
        recorder.Install(run.gedcom);
        // Stops at the first progress report, which comes during the structure pass. The absent
        // "verwerken" line below shows that the record pass did not start.
        run.gedcom.onProgress = [&run](std::int64_t, std::int64_t) { run.gedcom.Stop(); };
        EXPECT_FALSE(run.gedcom.Import(1));
        EXPECT_TRUE(recorder.seen.isEmpty());
        EXPECT_TRUE(run.Has(QStringLiteral("E: GEDCOM-import afgebroken")));
        EXPECT_FALSE(run.Has(QStringLiteral("I: GEDCOM-bestand verwerken")));
    }
    { // the record pass: stop in the first family
        ReaderRun run(text);
        Recorder recorder;
        recorder.Install(run.gedcom);
        bool familiesDone = false;
        run.gedcom.familiesDone = [&] { familiesDone = true; };
        // The stop comes at the start of the handler, which still finishes its own record. The
        // pass checks for it afterwards, so @F1@ is recorded, and @F2@, the person and the
        // familiesDone callback are not reached.
        recorder.onRecord = [](Gedcom& g) {
            if (g.current.tag == TagRecordFam) g.Stop();
        };
        EXPECT_FALSE(run.gedcom.Import(1));
        EXPECT_EQ(recorder.seen, (QStringList{"HEAD", "  1 CHAR=UTF-8", "@F1@#1"}));
        EXPECT_FALSE(familiesDone);
        EXPECT_FALSE(run.Has(QStringLiteral("I: GEDCOM-bestand verwerken gereed")));
    }
}

TEST(GedcomReaderRecords, FailuresEndWithTheirMessageAndLine)
{
    const QString text = L("0 HEAD\n1 CHAR UTF-8\n\n0 @I1@ INDI\n1 NAME x\n0 TRLR\n");
    { // a handler that throws
        ReaderRun run(text);
        run.gedcom.ZetHandler(TagRecordIndi, [](Gedcom& g, void*, void*, int) -> bool {
            g.NextLine();
            throw StwError(QStringLiteral("Kapot"));
        });
        EXPECT_FALSE(run.gedcom.Import(1));
        EXPECT_TRUE(run.Has(QStringLiteral("E: Kapot")));
        EXPECT_TRUE(run.Has(QStringLiteral("E: Het importeren van de GEDCOM is gestopt op regel 5")));
        // The HEAD and its CHAR line were skipped for want of a handler before the failure, and
        // that count is still logged after it.
        EXPECT_TRUE(run.Has(QStringLiteral("I: Regels zonder verwerking overgeslagen: 2")));
    }
    { // lack of memory in a handler
        ReaderRun run(text);
        run.gedcom.ZetHandler(TagRecordIndi, [](Gedcom&, void*, void*, int) -> bool { throw std::bad_alloc(); });
        EXPECT_FALSE(run.gedcom.Import(1));
        EXPECT_TRUE(run.Has(QStringLiteral("E: Onvoldoende geheugen")));
        EXPECT_TRUE(run.Has(QStringLiteral("E: Het importeren van de GEDCOM is gestopt op regel 4")));
    }
    { // no room for the relation entries
        ReaderRun run(L("0 HEAD\n1 CHAR UTF-8\n0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n0 TRLR\n"));
        std::int64_t asked = 0;
        // The amount asked for is the link count of the structure pass: one husband and one wife
        // without children give 2. Returning false ends the import with the message for lack of
        // memory, and with 0 as the line.
        run.gedcom.reserveRelations = [&asked](std::int64_t links) {
            asked = links;
            return false;
        };
        EXPECT_FALSE(run.gedcom.Import(1));
        EXPECT_EQ(asked, 2);
        EXPECT_TRUE(run.Has(QStringLiteral("E: Onvoldoende geheugen")));
        EXPECT_TRUE(run.Has(QStringLiteral("E: Het importeren van de GEDCOM is gestopt op regel 0")));
    }
    { // a text longer than the reader takes is refused before it is read
        // The length set below is far more than this array holds, so the refusal must come before
        // any unit is read; a read up to that length would run past the array. ReaderRun does not
        // fit here, as it takes the length from its buffer.
        char16_t one[2] = {u'0', 0};
        Gedcom gedcom;
        QStringList log;
        gedcom.onLog = [&log](const QString& line, int) { log.append(line); };
        gedcom.text = one;
        gedcom.length = Gedcom::kMaxLength + 1;
        gedcom.encoding = 4;
        EXPECT_FALSE(gedcom.Import(1));
        EXPECT_TRUE(log.contains(QStringLiteral("GEDCOM-bestand is te groot: meer dan 2147483647 tekens.")));
    }
}

// A handler given with AssignHandler while the import runs works for the records that follow, and
// is gone when the import ends.
TEST(GedcomReaderRecords, AssignedHandlersLastOneImport)
{
    ReaderRun run(L("0 HEAD\n1 CHAR UTF-8\n0 @F1@ FAM\n1 ORDI x\n0 TRLR\n"));
    int ordi = 0;
    run.gedcom.ZetHandler(TagHEAD, [&ordi](Gedcom& g, void*, void*, int) {
        g.AssignHandler(TagORDI, [&ordi](Gedcom&, void*, void*, int) {
            ++ordi;
            return true;
        });
        g.SkipChildren();
        return true;
    });
    run.gedcom.ZetHandler(TagRecordFam, [](Gedcom& g, void*, void*, int) {
        // The loop ends on the first line of level 0, which belongs to the next record. StepBack
        // returns that line to the pass, which would otherwise go on behind it.
        while (g.NextLine() && g.current.level > 0)
            if (g.HasHandler(g.current.tag)) g.CallHandler(nullptr, nullptr, 0);
        g.StepBack();
        return true;
    });
    ASSERT_TRUE(run.gedcom.Import(1));
    EXPECT_EQ(ordi, 1);
    EXPECT_FALSE(run.gedcom.HasHandler(TagORDI));
}

} // namespace

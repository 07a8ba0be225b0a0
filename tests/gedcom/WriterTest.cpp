// The GEDCOM writer: bytes per character set, the split into CONT and CONC
// lines with the doubling of "@", and the date lines.

#include "GedcomTestSupport.h"

#include "dates/objDate.h"

#include <gtest/gtest.h>

namespace {

// Encodes one text without line handling or byte order mark. The writer lives in an inner block
// because it gathers its output; the bytes are complete only once it is destroyed and has handed
// the rest to the sink.
QByteArray Encoded(int set, const QString& text)
{
    WriterOutput out;
    {
        GedcomWriter writer(set, out.Sink());
        writer.Codeer(text);
    }
    return out.bytes;
}

TEST(GedcomWriterBytes, TextInEachSetGivesExactBytes)
{
    // Codeer writes no mark of its own, not even for GedcomUtf8Bom. U+FEFF given as text stays EF
    // BB BF in UTF-8, but becomes U+2060 in UTF-16, bytes 20 60 or 60 20 by byte order. A
    // character beyond the basic plane is two units in a QString, yet gives a single "?" in the
    // byte sets.
    const struct
    {
        QString text;
        int set;
        QByteArray bytes;
    } cases[] = {
        {"é", GedcomAnsel, HexBytes("E2 65")},
        {"é", GedcomAscii, "e"},
        {"é", GedcomAnsi, HexBytes("E9")},
        {"é", GedcomUtf8Bom, HexBytes("C3 A9")},
        {"é", GedcomUtf16BE, HexBytes("00 E9")},
        {"é", GedcomUtf16LE, HexBytes("E9 00")},
        {"Ø", GedcomAscii, "0"},
        {"ø", GedcomAscii, "0"},
        {"Ø", GedcomAnsel, HexBytes("A2")},
        {"Ø", GedcomAnsi, HexBytes("D8")},
        {"Ł", GedcomAnsel, HexBytes("A1")},
        {"Ł", GedcomAnsi, "?"},
        {"Ł", GedcomAscii, "?"},
        {"Ł", GedcomUtf8, HexBytes("C5 81")},
        {QString(QChar(0xFEFF)), GedcomUtf16BE, HexBytes("20 60")},
        {QString(QChar(0xFEFF)), GedcomUtf16LE, HexBytes("60 20")},
        {QString(QChar(0xFEFF)), GedcomUtf8Bom, HexBytes("EF BB BF")},
        {QString(QChar(0xFEFF)), GedcomUtf8, HexBytes("EF BB BF")},
        {"Þþ", GedcomAscii, "Pp"},
        {"Þþ", GedcomAnsel, HexBytes("A4 B4")},
        {"€ß", GedcomAscii, "esz"},
        {"€ß", GedcomAnsel, HexBytes("C8 C7")},
        {"€ß", GedcomAnsi, HexBytes("80 DF")},
        {"ŒœÆæ", GedcomAscii, "OEoeAEae"},
        {"±¿¡£©®°", GedcomAscii, "  iLcro"},
        {"±¿¡£©®°·", GedcomAnsel, HexBytes("AB C5 C6 B9 C3 AA C0 A8")},
        {"ŸÝýÿ", GedcomAscii, "YYyy"},
        {"ÀÉÎÕÜÅÇ", GedcomAnsel, HexBytes("E1 41 E2 45 E3 49 E4 4F E8 55 EA 41 F0 43")},
        {"ÀÉÎÕÜÅÇ", GedcomAscii, "AEIOUAC"},
        {"ÐðÑñ", GedcomAscii, "DdNn"},
        {"ń š ǘ", GedcomAnsel, HexBytes("E2 6E 20 E9 73 20 E8 E2 75")},
        {"Ǿ", GedcomAnsel, HexBytes("E2 A2")},
        {"ń", GedcomAnsi, "?"},
        {"Š", GedcomAnsi, HexBytes("8A")},
        {"Š", GedcomAscii, "?"},
        // Windows-1252 characters ANSEL would read back as another character.
        {"²µ÷§", GedcomAnsel, "????"},
        {"\U0001F600", GedcomUtf8, HexBytes("F0 9F 98 80")},
        {"\U0001F600", GedcomUtf16BE, HexBytes("D8 3D DE 00")},
        {"\U0001F600", GedcomUtf16LE, HexBytes("3D D8 00 DE")},
        {"\U0001F600", GedcomAnsi, "?"},
        {"\U0001F600", GedcomAnsel, "?"},
        {"\U0001F600", GedcomAscii, "?"},
        {"x", 9, "x"},
        {"é", 9, "e"}, // a set outside 0 to 6 is ASCII
    };
    for (const auto& c : cases) {
        // Hex text on both sides keeps a failure readable, as many of these bytes are not
        // printable.
        EXPECT_EQ(Encoded(c.set, c.text).toHex(' '), c.bytes.toHex(' '))
            << c.text.toStdString() << " in set " << c.set;
    }
}

// A letter with the combining marks after it, precomposed or not: ANSEL writes
// every mark it has a byte for before the letter, ANSI composes first, ASCII
// keeps the plain letter.
TEST(GedcomWriterBytes, CombiningMarksInTheByteSets)
{
    // The number of "?" in the ANSI column follows from composing. "u" with diaeresis and acute
    // composes to one letter that ANSI lacks, so one "?". "é" with a dot below is reordered, the
    // dot composes with "e" and the acute stays over, so two. ASCII drops a mark after a letter,
    // but writes "?" for a mark at the start or after a blank, where it has no letter to belong
    // to.
    const struct
    {
        const char* name;
        QString text;
        QByteArray ansel;
        QByteArray ansi;
        QByteArray ascii;
    } cases[] = {
        {"caron without a precomposed letter", u"q\u030C"_qs, HexBytes("E9 71"), "q?", "q"},
        {"ligature halves", u"t\uFE20s\uFE21"_qs, HexBytes("EB 74 EC 73"), "t?s?", "ts"},
        {"decomposed acute", u"e\u0301"_qs, HexBytes("E2 65"), HexBytes("E9"), "e"},
        {"precomposed acute", u"\u00E9"_qs, HexBytes("E2 65"), HexBytes("E9"), "e"},
        {"two marks", u"u\u0308\u0301"_qs, HexBytes("E8 E2 75"), "?", "u"},
        {"two marks on a precomposed letter", u"\u00FC\u0301"_qs, HexBytes("E8 E2 75"), "?", "u"},
        // Canonical order: the dot below (220) before the acute (230).
        {"marks put in canonical order", u"a\u0301\u0323"_qs, HexBytes("F2 E2 61"), "??", "a"},
        {"a mark added to a precomposed letter", u"\u00E9\u0323"_qs, HexBytes("F2 E2 65"), "??", "e"},
        {"three marks", u"e\u0302\u0301\u0323"_qs, HexBytes("F2 E3 E2 65"), "??", "e"},
        {"ANSEL's own letter as the base", u"\u01A1\u0300"_qs, HexBytes("E1 BC"), "?", "?"},
        {"precomposed on ANSEL's own letter", u"\u1EDD"_qs, HexBytes("E1 BC"), "?", "?"},
        {"decomposed on ANSEL's own letter", u"\u00D8\u0301"_qs, HexBytes("E2 A2"), "?", "0"},
        {"a mark without an ANSEL byte", u"e\u0360"_qs, "e?", "e?", "e"},
        // The horn has no byte, but makes ANSEL's own "ơ" with "o", also when
        // a mark of lower class (the ogonek) came between them.
        {"the horn on o", u"o\u031B\u0301"_qs, HexBytes("E2 BC"), "?", "o"},
        {"the horn after an ogonek", u"\u01EB\u031B"_qs, HexBytes("F1 BC"), "??", "?"},
        {"the horn on another letter", u"a\u031B"_qs, "a?", "a?", "a"},
        {"with and without a byte", u"e\u0360\u0301"_qs, HexBytes("E2 65 3F"), HexBytes("E9 3F"), "e"},
        {"a mark at the start", u"\u0301e"_qs, "?e", "?e", "?e"},
        {"a mark after a blank", u"a \u0301"_qs, "a ?", "a ?", "a ?"},
        {"marks on a letter ANSEL does not hold", u"\u0416\u0301"_qs, "??", "??", "?"},
        {"marks on a surrogate pair", u"\U0001F600\u0301"_qs, "??", "??", "??"},
    };
    // One input goes through the three byte sets, so a change in the shared handling of marks
    // shows which set it affects.
    for (const auto& c : cases) {
        EXPECT_EQ(Encoded(GedcomAnsel, c.text).toHex(' '), c.ansel.toHex(' ')) << c.name << " in ANSEL";
        EXPECT_EQ(Encoded(GedcomAnsi, c.text).toHex(' '), c.ansi.toHex(' ')) << c.name << " in ANSI";
        EXPECT_EQ(Encoded(GedcomAscii, c.text).toHex(' '), c.ascii.toHex(' ')) << c.name << " in ASCII";
    }
}

// A letter and its marks are never parted: not where the writer takes the text
// in chunks, not where a long line is cut for a CONC line.
TEST(GedcomWriterBytes, ALetterKeepsItsMarksAcrossChunksAndCuts)
{
    // The "e" stands at index 16382, 16383 or 16384, so index 16384 falls in turn on the dot
    // below, on the acute and on the "e" itself. Each time the letter must add exactly three
    // bytes, F2 E2 65, after the last "a".
    for (const qsizetype before : {16382, 16383, 16384}) {
        const QByteArray bytes = Encoded(GedcomAnsel, QString(before, u'a') + u"e\u0301\u0323"_qs);
        EXPECT_EQ(bytes.size(), before + 3) << before;
        EXPECT_EQ(bytes.right(4).toHex(' '), QByteArray("61 f2 e2 65")) << before;
    }

    WriterOutput out;
    {
        // The tag part takes 7 characters and the run of "x" 242, so the "e" is character 250 and
        // its acute 251. The letter moves to the CONC line as a whole and leaves a first line of
        // 249.
        GedcomWriter writer(GedcomAnsel, out.Sink());
        // The limit of 250 falls between the "e" and its acute.
        writer.SchrijfRegel(1, QStringLiteral("1 NOTE ") + QString(242, u'x') + u"e\u0301rest"_qs, true);
    }
    // The literal is split after \xE2 because the "e" that follows is a hex digit and would be
    // read as part of the escape.
    EXPECT_EQ(out.bytes, "1 NOTE " + QByteArray(242, 'x') +
                             "\r\n2 CONC \xE2"
                             "erest\r\n");
}

// Runs of plain characters are encoded eight at a time; text given in pieces
// of one plain character at most (cut only before a plain character, so no
// letter is parted from its marks) gives the same bytes in every set.
TEST(GedcomWriterBytes, PlainRunsGiveTheBytesOfOneCharacterAtATime)
{
    // The seed is put in the trace, so that a failing run can be repeated with the same texts.
    const std::uint32_t seed = TestSeed();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    // The pool holds the values around the edge of plain text, 7F and 80, next to a mark, U+FEFF,
    // a surrogate pair and letters that only some sets can hold.
    const QString pool = u"abcXYZ 09@~\u007F\u0080\u00E9\u00FF\u0141\u20AC\u0301\uFEFF\U0001F600"_qs;
    for (int round = 0; round < 400; ++round) {
        QString tekst;
        // Lengths from 0 to 79 give empty texts, runs shorter than eight and runs of several
        // eights with a remainder.
        const int n = int(rng() % 80);
        for (int i = 0; i < n; ++i) {
            if (rng() % 6 == 0) {
                // The draw may hit either half of the pair in the pool: on the low half the pair
                // starts one place earlier, on the high half at the place itself. A lone half
                // would test something else.
                const qsizetype at = qsizetype(rng() % pool.size());
                // A pair is taken whole.
                if (pool[at].isLowSurrogate())
                    tekst += pool.sliced(at - 1, 2);
                else if (pool[at].isHighSurrogate())
                    tekst += pool.sliced(at, 2);
                else
                    tekst += pool[at];
            } else {
                // Adding 0 to 94 to the blank gives the printable ASCII characters, from the blank
                // up to "~".
                tekst += QChar(u' ' + char16_t(rng() % 95));
            }
        }
        for (int set = GedcomAscii; set <= GedcomUtf16LE; ++set) {
            WriterOutput stukken;
            {
                GedcomWriter writer(set, stukken.Sink());
                // van is the start of the piece not yet written, and i the place where it may end.
                // For "a", "b", acute, "c" the pieces are "a", "b" with its acute, and "c": at i =
                // 2 the mark blocks the cut.
                qsizetype van = 0;
                for (qsizetype i = 1; i <= tekst.size(); ++i) {
                    const bool eind = i == tekst.size();
                    // Each piece holds one plain character at most.
                    if (!eind && tekst[i].unicode() >= 0x80) continue;
                    if (!eind && tekst[i - 1].isHighSurrogate()) continue;
                    writer.Codeer(QStringView(tekst).sliced(van, i - van));
                    van = i;
                }
            }
            // The whole text in one call is compared with the pieces. ASSERT stops at the first
            // difference, since later rounds would only repeat it.
            ASSERT_EQ(Encoded(set, tekst).toHex(' '), stukken.bytes.toHex(' '))
                << "round " << round << ", set " << set << ": " << tekst.toStdString();
        }
    }
}

TEST(GedcomWriterBytes, MarksAndLineEnds)
{
    // Only GedcomUtf8Bom and the two UTF-16 sets start with a mark. In UTF-16 the line end is
    // encoded like other text, so CR and LF take two bytes each, in the byte order of the set. The
    // UTF-8 literal is split after \xBF because the "0" of the line is itself a hex digit.
    const struct
    {
        int set;
        QByteArray bytes;
    } cases[] = {
        {GedcomAscii, "0 TRLR\r\n"},
        {GedcomAnsel, "0 TRLR\r\n"},
        {GedcomAnsi, "0 TRLR\r\n"},
        {GedcomUtf8Bom, "\xEF\xBB\xBF" "0 TRLR\r\n"},
        {GedcomUtf8, "0 TRLR\r\n"},
        {GedcomUtf16BE, HexBytes("FE FF 00 30 00 20 00 54 00 52 00 4C 00 52 00 0D 00 0A")},
        {GedcomUtf16LE, HexBytes("FF FE 30 00 20 00 54 00 52 00 4C 00 52 00 0D 00 0A 00")},
    };
    for (const auto& c : cases) {
        WriterOutput out;
        {
            GedcomWriter writer(c.set, out.Sink());
            // The mark has to be asked for, and before the first line: SchrijfRegel does not add
            // it, as the other tests show. For the sets without a mark the call adds no bytes.
            writer.SchrijfBOM(c.set);
            writer.SchrijfRegel(0, "0 TRLR");
        }
        EXPECT_EQ(out.bytes.toHex(' '), c.bytes.toHex(' ')) << "set " << c.set;
    }
    EXPECT_EQ(GedcomWriter::CharacterSetWord(GedcomUtf16LE), QStringLiteral("UNICODE"));
    EXPECT_EQ(GedcomWriter::CharacterSetWord(GedcomUtf8), QStringLiteral("UTF-8"));
    EXPECT_EQ(GedcomWriter::CharacterSetWord(GedcomAnsel), QStringLiteral("ANSEL"));
    // An unknown set has no word, although Codeer still encodes such a set as ASCII.
    EXPECT_EQ(GedcomWriter::CharacterSetWord(7), QString());
}

TEST(GedcomWriterBytes, LargeOutputGoesToTheSinkInLargeBlocksAndFailuresAreKept)
{
    WriterOutput out;
    // The line is 207 characters and CR LF makes it 209, so 20,000 lines give 4,180,000 bytes.
    // With at most five blocks, a block averages at least 836,000 bytes.
    const QString line = QStringLiteral("2 PLAC ") + QString(200, u'x');
    {
        GedcomWriter writer(GedcomUtf8, out.Sink());
        for (int i = 0; i < 20000; ++i)
            writer.SchrijfRegel(1, line, true);
        EXPECT_TRUE(writer.Flush());
    }
    EXPECT_EQ(out.bytes.size(), 20000 * (line.size() + 2));
    EXPECT_LE(out.blocks, 5);

    // The sink refuses its first block only. The counter is declared before the writer that refers
    // to it, so it still exists when the writer is destroyed.
    int calls = 0;
    GedcomWriter failing(GedcomUtf8, [&calls](const char*, qsizetype) { return ++calls > 1; });
    failing.SchrijfRegel(0, "0 HEAD");
    EXPECT_FALSE(failing.Flush());
    // The sink would accept this second line, but Flush must go on answering false: a file with a
    // missing block is not whole.
    failing.SchrijfRegel(0, "0 TRLR");
    EXPECT_FALSE(failing.Flush()); // one failed block fails the file
}

// ---------------------------------------------------------------- split

QStringList Split(const QString& text, bool doubled = false, int level = 1)
{
    // Writes one line in UTF-8 and returns the GEDCOM lines it became. The level must be the
    // number the text itself starts with: the text is written as given, and the level only decides
    // the number of the CONT and CONC lines, one higher.
    WriterOutput out;
    {
        GedcomWriter writer(GedcomUtf8, out.Sink());
        writer.SchrijfRegel(level, text, doubled);
    }
    return OutputLines(out.bytes);
}

// The value as a reader joins it back: CONT adds a line break, CONC nothing.
QString Joined(const QStringList& lines)
{
    // Gives an empty string when there are no lines. It knows continuation lines of level 2 only,
    // so it suits texts written at level 1.
    QString value = lines.value(0);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Both prefixes are 7 characters, which mid(7) takes off; blanks after them belong to the
        // value and stay. A line with another start is joined with "<?>", so that a wrong level or
        // tag fails the comparison and is visible in the message.
        if (lines[i].startsWith(QStringLiteral("2 CONT ")))
            value += QStringLiteral("\r\n") + lines[i].mid(7);
        else if (lines[i].startsWith(QStringLiteral("2 CONC ")))
            value += lines[i].mid(7);
        else
            value += QStringLiteral("<?>") + lines[i];
    }
    return value;
}

TEST(GedcomWriterSplit, LengthsAndLineBreaks)
{
    // The head is 7 characters long, so 243 more make exactly 250.
    const QString head = QStringLiteral("1 NOTE ");
    const QString x243(243, u'x');
    // 250 characters, level and tag included, stay one line.
    EXPECT_EQ(Split(head + x243), QStringList{head + x243});
    // 251 give a CONC line.
    const QStringList cut = Split(head + x243 + QStringLiteral("y"));
    // The place of the cut is left open. What counts is that a CONC line follows and that joining
    // gives the value back.
    ASSERT_EQ(cut.size(), 2);
    EXPECT_TRUE(cut[1].startsWith(QStringLiteral("2 CONC ")));
    EXPECT_EQ(Joined(cut), head + x243 + QStringLiteral("y"));

    // CR LF at position 249: a CONT line at once.
    const QString before248 = head + QString(241, u'x');
    // The text before the break is 7 + 241 = 248 characters, so CR and LF are characters 249 and
    // 250 and the whole break still falls within the limit.
    EXPECT_EQ(Split(before248 + QStringLiteral("\r\nrest")),
              QStringList({before248, QStringLiteral("2 CONT rest")}));
    // CR LF at position 250: cut by CONC first, the break follows as CONT.
    const QString before249 = head + QString(242, u'x');
    // Here 7 + 242 = 249 characters come first, so CR is character 250 and LF 251. The break does
    // not fit as a whole, and the line is first cut as an overlong one.
    const QStringList late = Split(before249 + QStringLiteral("\r\nrest"));
    ASSERT_EQ(late.size(), 3);
    EXPECT_TRUE(late[1].startsWith(QStringLiteral("2 CONC ")));
    EXPECT_EQ(late[2], QStringLiteral("2 CONT rest"));
    EXPECT_EQ(Joined(late), before249 + QStringLiteral("\r\nrest"));

    // A break at the end adds no line; two in a row give one empty CONT line.
    EXPECT_EQ(Split(QStringLiteral("1 NOTE abc\r\n")), QStringList{QStringLiteral("1 NOTE abc")});
    // The second break closes an empty line and so gives the CONT line; its blank after the tag is
    // kept.
    EXPECT_EQ(Split(QStringLiteral("1 NOTE abc\r\n\r\n")),
              QStringList({QStringLiteral("1 NOTE abc"), QStringLiteral("2 CONT ")}));
    EXPECT_EQ(Split(QStringLiteral("1 NOTE a\r\n\r\nb")),
              QStringList({QStringLiteral("1 NOTE a"), QStringLiteral("2 CONT "), QStringLiteral("2 CONT b")}));
    // A lone CR or LF breaks the value too, else it would end the GEDCOM line.
    EXPECT_EQ(Split(QStringLiteral("1 NOTE a\rb\nc")),
              QStringList({QStringLiteral("1 NOTE a"), QStringLiteral("2 CONT b"), QStringLiteral("2 CONT c")}));
    // The continuation level follows the line's level.
    EXPECT_EQ(Split(QStringLiteral("3 PAGE a\r\nb"), false, 3),
              QStringList({QStringLiteral("3 PAGE a"), QStringLiteral("4 CONT b")}));
}

TEST(GedcomWriterSplit, AtSignsAreDoubledAndCounted)
{
    // Signs are doubled one by one, without looking whether two already stand together: "@@"
    // becomes "@@@@". A pointer such as @F1@ must therefore be written with doubling off.
    EXPECT_EQ(Split(QStringLiteral("1 NOTE a@b@@c"), true), QStringList{QStringLiteral("1 NOTE a@@b@@@@c")});
    EXPECT_EQ(Split(QStringLiteral("1 FAMS @F1@"), false), QStringList{QStringLiteral("1 FAMS @F1@")});
    // 250 characters before doubling, 251 after: the doubled sign counts.
    const QString text = QStringLiteral("1 NOTE @") + QString(242, u'x');
    // The text is 7 + 1 + 242 = 250 characters and would fit; with the sign doubled it is 251 and
    // needs a CONC line.
    const QStringList lines = Split(text, true);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(Joined(lines), QStringLiteral("1 NOTE @@") + QString(242, u'x'));
}

// Plain lines take a shorter way than lines with breaks, marks or letters
// beyond ASCII; both give the same lines in every set, at the limit too.
TEST(GedcomWriterSplit, PlainLinesAtTheLimitAreTheSameInEverySet)
{
    // The texts stay within ASCII, so the expected lines are the same whatever the set.
    const QString teksten[] = {
        QStringLiteral("1 NOTE ") + QString(243, u'x'),  // 250: one line
        QStringLiteral("1 NOTE ") + QString(244, u'x'),  // 251: CONC
        QStringLiteral("1 NOTE @") + QString(242, u'x'), // 251 once doubled
        QStringLiteral("1 NOTE @") + QString(241, u'x'), // 250 once doubled
        QStringLiteral("1 NOTE a\r\nb"),                 // a break
    };
    for (const QString& tekst : teksten) {
        // The UTF-8 lines serve as the reference. The byte sets write ASCII with the same bytes
        // and can be compared directly; only UTF-16 has to be decoded first.
        const QStringList utf8 = Split(tekst, true);
        for (const int set :
             {GedcomAscii, GedcomAnsel, GedcomAnsi, GedcomUtf8, GedcomUtf16BE, GedcomUtf16LE}) {
            WriterOutput out;
            {
                GedcomWriter writer(set, out.Sink());
                writer.SchrijfRegel(1, tekst, true);
            }
            QByteArray bytes = out.bytes;
            if (set == GedcomUtf16BE || set == GedcomUtf16LE) {
                QString uit;
                // Two bytes make one unit: 00 31 in big-endian order and 31 00 in little-endian
                // order both give "1". The casts to an unsigned byte keep values from 80 up from
                // turning negative before the shift.
                for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
                    const auto a = std::uint8_t(bytes[i]), b = std::uint8_t(bytes[i + 1]);
                    uit += QChar(set == GedcomUtf16BE ? (a << 8 | b) : (b << 8 | a));
                }
                bytes = uit.toUtf8();
            }
            EXPECT_EQ(OutputLines(bytes), utf8) << "set " << set << ": " << tekst.left(12).toStdString();
        }
    }
}

TEST(GedcomWriterSplit, NoCutInsideAtPairsSurrogatesOrBesideBlanks)
{
    const QString head = QStringLiteral("1 NOTE ");
    // In the first text 7 + 240 = 247 characters come before the signs; doubled, they fill 248 and
    // 249, then 250 and 251, so the limit falls inside the second pair. In the second text the
    // first surrogate pair ends exactly at 250. In the third, character 250 is a blank followed by
    // a sign, and the cut must move back into the run of "x".
    const QString texts[] = {
        head + QString(240, u'x') + QString(20, u'@'),                    // "@@" pairs across the limit
        head + QString(241, u'x') + QStringLiteral("\U0001F600\U0001F600\U0001F600"), // a pair at the limit
        head + QString(242, u'x') + QStringLiteral(" @ yy ") + QString(300, u'z'),
        head + QStringLiteral("word ").repeated(120),
        head + QString(600, u'@'),
    };
    for (const QString& text : texts) {
        const QStringList lines = Split(text, true);
        QString doubled = text;
        doubled.replace(QStringLiteral("@"), QStringLiteral("@@"));
        EXPECT_EQ(Joined(lines), doubled);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // The size counts UTF-16 units, so a character beyond the basic plane counts as two
            // towards the limit.
            EXPECT_LE(lines[i].size(), 250);
            EXPECT_FALSE(lines[i].contains(QChar(0xFFFD))); // no half of a pair
            // Only a CONC line marks a cut chosen by the writer; a CONT line stands where the
            // value itself has a break.
            if (i + 1 < lines.size() && lines[i + 1].startsWith(QStringLiteral("2 CONC "))) {
                const QString next = lines[i + 1].mid(7);
                // In a value of nothing but signs no cut can avoid standing beside one, so for
                // that text only the pairs are checked.
                const bool onlyAt = text == head + QString(600, u'@');
                // Inside "@@" never; beside a blank or an "@" only when nothing else is there.
                qsizetype run = 0;
                // Counts the signs at the end of the line. As each sign is written twice, whole
                // pairs give an even run, and an odd run means that the cut parted a pair.
                while (run < lines[i].size() && lines[i][lines[i].size() - 1 - run] == u'@')
                    ++run;
                EXPECT_EQ(run % 2, 0) << "cut inside @@: " << lines[i].right(20).toStdString() << " | "
                                      << next.left(20).toStdString();
                if (!onlyAt) {
                    // A blank at either side of a cut could be lost by a reader that trims lines
                    // or values, which would join two words.
                    EXPECT_FALSE(next.startsWith(u' ') || next.startsWith(u'@')) << next.left(10).toStdString();
                    EXPECT_FALSE(lines[i].endsWith(u' ') || lines[i].endsWith(u'@'));
                }
            }
        }
    }
}

TEST(GedcomWriterSplit, RandomValuesStayWithinTheLimitAndJoinBack)
{
    const std::uint32_t seed = TestSeed();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    // Blank and "@" stand twice in the pool to come up more often, and CR and LF are drawn apart,
    // so lone ones occur as well as pairs. The division uses the size less one to leave out the
    // closing null of the literal.
    const char16_t pool[] = u"abcdefghij  @@\r\n\r\u00E9\u0141";
    for (int round = 0; round < 300; ++round) {
        QString value;
        const int n = static_cast<int>(rng() % 1500);
        for (int i = 0; i < n; ++i) {
            // Surrogate pairs are added whole, as a draw of single units from the pool could give
            // half a pair.
            if (rng() % 40 == 0)
                value += QStringLiteral("\U0001F600");
            else
                value += QChar(pool[rng() % (std::size(pool) - 1)]);
        }
        const QString text = QStringLiteral("1 NOTE ") + value;
        const QStringList lines = Split(text, true);
        QString expected = text;
        expected.replace(QStringLiteral("@"), QStringLiteral("@@"));
        // The order matters: CR LF becomes LF first, so the CR left after it are lone ones. The
        // other way round, CR LF would count as two breaks.
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        expected.replace(u'\r', u'\n');
        // One break at the end adds no line and so is not joined back. Just one is taken off: with
        // two at the end, the first still gives an empty CONT line.
        if (expected.endsWith(u'\n')) expected.chop(1);
        expected.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        ASSERT_EQ(Joined(lines), expected) << "round " << round;
        for (const QString& line : lines)
            ASSERT_LE(line.size(), 250) << "round " << round;
    }
}

// Every line, whichever way the writer takes, gives the bytes of the general
// split of the doubled text, in every set: short plain lines, lines at and
// around the limit, at signs that push a line over it, breaks, letters beyond
// ASCII and the fixed lines given as Latin-1.
TEST(GedcomWriterSplit, EveryLineGivesTheBytesOfTheGeneralSplit)
{
    const std::uint32_t seed = TestSeed();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const char16_t pool[] = u"abcxyz 019@@@\t\r\n\u00E9\u0301";
    for (int round = 0; round < 2000; ++round) {
        QString tekst = QStringLiteral("2 PLAC ");
        const int soort = int(rng() % 4);
        // One round in four is short, 0 to 29 letters. Another has 236 to 247, which with the 7 of
        // the tag makes 243 to 254, on both sides of the limit. The rest vary from 0 to 299.
        const int n = soort == 0 ? int(rng() % 30) : soort == 1 ? 236 + int(rng() % 12) : int(rng() % 300);
        for (int i = 0; i < n; ++i) {
            // Mostly plain letters; now and then anything from the pool.
            tekst += rng() % 8 == 0 ? QChar(pool[rng() % (std::size(pool) - 1)]) : QChar(u'a' + char16_t(rng() % 26));
        }
        const bool verdubbel = rng() % 2 == 0;
        // SplitsRegel gets text with the signs already doubled, while SchrijfRegel gets the plain
        // text and doubles by itself.
        QString verdubbeld = tekst;
        if (verdubbel) verdubbeld.replace(QStringLiteral("@"), QStringLiteral("@@"));
        // A character outside Latin-1, here the acute, is changed by this conversion. Such rounds
        // are left out of the Latin-1 comparison below.
        const QByteArray latijn = tekst.toLatin1();
        for (int set = GedcomAscii; set <= GedcomUtf16LE; ++set) {
            // One output for each way: kort for SchrijfRegel with a QString, algemeen for
            // SplitsRegel, vast for SchrijfRegel with Latin-1. They stand outside the inner block,
            // so they are read after the writers have emptied themselves.
            WriterOutput kort, algemeen, vast;
            {
                GedcomWriter a(set, kort.Sink());
                a.SchrijfRegel(2, tekst, verdubbel);
                GedcomWriter b(set, algemeen.Sink());
                b.SplitsRegel(2, verdubbeld);
                GedcomWriter c(set, vast.Sink());
                c.SchrijfRegel(2, latijn.constData());
            }
            ASSERT_EQ(kort.bytes, algemeen.bytes) << "round " << round << ", set " << set;
            // The Latin-1 form takes no argument for doubling, so it can match only when doubling
            // is off and the text survived the conversion. "é" does survive, so letters beyond
            // ASCII are covered too.
            if (!verdubbel && QString::fromLatin1(latijn) == tekst) {
                ASSERT_EQ(vast.bytes, algemeen.bytes) << "round " << round << ", set " << set << " (Latin-1)";
            }
        }
    }
}

// ---------------------------------------------------------------- dates

std::uint32_t D(std::uint32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t q = 0, bool bc = false)
{
    // The defaults give a plain date after Christ without a qualifier.
    return objDate::Pack(year, month, day, q, bc);
}

TEST(GedcomWriterDates, TextsInTheThreeModes)
{
    using M = GedcomWriter::DatumModus;
    // A null pointer means that the mode cannot express the date. Standaard refuses a day without
    // a usable month; Genormaliseerd leaves out what does not fit, so day 5 with month 13 becomes
    // "1850"; Eigen writes each of these dates, with UNKNOWN or EMPTY in the place of the month.
    const struct
    {
        std::uint32_t date;
        const char* standard; // nullptr: fails
        const char* own;
        const char* normalised;
    } cases[] = {
        {D(1850, 3, 12), "12 MAR 1850", "12 MAR 1850", "12 MAR 1850"},
        {D(1850, 14, 33, objDate::About), "ABT 1850", "ABT 1850", "ABT 1850"},
        {D(1901, 12, 32, objDate::Before), "BEF DEC 1901", "BEF DEC 1901", "BEF DEC 1901"},
        {D(1901, 1, 1, objDate::After), "AFT 1 JAN 1901", "AFT 1 JAN 1901", "AFT 1 JAN 1901"},
        {D(1850, 13, 32), "1850", "UNKNOWN 1850", "1850"},
        {D(1850, 13, 5), nullptr, "5 UNKNOWN 1850", "1850"},
        {D(1850, 0, 5), nullptr, "5 UNKNOWN 1850", "1850"},
        {D(1850, 14, 5), nullptr, "5 EMPTY 1850", "1850"}, // a day without a month
        {D(1850, 3, 0), "MAR 1850", "0 MAR 1850", "MAR 1850"},
        {D(16381, 3, 12), nullptr, "12 MAR 16381", nullptr},
        {D(16382, 14, 33), nullptr, "16382", nullptr},
        {D(16380, 3, 12), nullptr, "12 MAR 16380", "12 MAR 16380"},
        {D(44, 3, 15, 0, true), "15 MAR 44 BC", "15 MAR 44 BC", "15 MAR 44 BC"},
    };
    for (const auto& c : cases) {
        QString text;
        EXPECT_EQ(GedcomWriter::DatumTekst(c.date, M::Standaard, text), c.standard != nullptr);
        // fromLatin1 turns a null pointer into an empty string, so a refused date must also leave
        // an empty text.
        EXPECT_EQ(text, QString::fromLatin1(c.standard)) << c.own;
        EXPECT_TRUE(GedcomWriter::DatumTekst(c.date, M::Eigen, text));
        EXPECT_EQ(text, QString::fromLatin1(c.own));
        // The text still holds the result of Eigen here. For year 16381 that is "12 MAR 16381", so
        // the refused call has to clear it and not just answer false.
        EXPECT_EQ(GedcomWriter::DatumTekst(c.date, M::Genormaliseerd, text), c.normalised != nullptr);
        EXPECT_EQ(text, QString::fromLatin1(c.normalised)) << c.own;
    }
}

QStringList DateLines(const std::function<void(GedcomWriter&)>& write, bool extensions = true)
{
    WriterOutput out;
    {
        GedcomWriter writer(GedcomUtf8, out.Sink());
        // Set before the callback runs, because it decides whether the _DATE lines are written.
        writer.exportNonStandardTags = extensions;
        write(writer);
    }
    return OutputLines(out.bytes);
}

TEST(GedcomWriterDates, DateAndPeriodLines)
{
    const std::uint32_t y1900 = D(1900, 14, 33), y1910 = D(1910, 14, 33);
    const std::uint32_t unknownYear = D(16381, 3, 12), dayNoMonth = D(1850, 14, 5);
    // These two dates fail in different ways. The year 16381 has no normalised form, so only a
    // _DATE line can carry it, and nothing is written without extensions. The day without a month
    // normalises to 1850, so it gives a DATE line with a _DATE line after it for the full value.
    const struct
    {
        std::function<void(GedcomWriter&)> write;
        bool extensions;
        QStringList lines;
    } cases[] = {
        {[](GedcomWriter& w) { w.SchrijfDatum(2, 0); }, true, {}},
        {[](GedcomWriter& w) { w.SchrijfDatum(2, D(1850, 3, 12)); }, true, {"2 DATE 12 MAR 1850"}},
        {[=](GedcomWriter& w) { w.SchrijfDatum(2, unknownYear); }, true, {"2 _DATE 12 MAR 16381"}},
        {[=](GedcomWriter& w) { w.SchrijfDatum(2, unknownYear); }, false, {}},
        {[=](GedcomWriter& w) { w.SchrijfDatum(1, dayNoMonth); }, true, {"1 DATE 1850", "1 _DATE 5 EMPTY 1850"}},
        {[=](GedcomWriter& w) { w.SchrijfDatum(1, dayNoMonth); }, false, {"1 DATE 1850"}},
        {[=](GedcomWriter& w) { w.SchrijfPeriode(2, 0, 0); }, true, {}},
        {[=](GedcomWriter& w) { w.SchrijfPeriode(2, y1900, y1910); }, true, {"2 DATE FROM 1900 TO 1910"}},
        {[=](GedcomWriter& w) { w.SchrijfPeriode(2, y1900, y1900); }, true, {"2 DATE 1900"}},
        {[=](GedcomWriter& w) { w.SchrijfPeriode(2, y1900, 0); }, true, {"2 DATE FROM 1900"}},
        {[=](GedcomWriter& w) { w.SchrijfPeriode(2, 0, y1910); }, true, {"2 DATE TO 1910"}},
        {[=](GedcomWriter& w) { w.SchrijfPeriode(2, unknownYear, 0); }, true, {"2 _DATE FROM 12 MAR 16381"}},
        {[=](GedcomWriter& w) { w.SchrijfPeriode(2, 0, dayNoMonth); }, true, {"2 DATE TO 1850", "2 _DATE TO 5 EMPTY 1850"}},
        {[=](GedcomWriter& w) { w.SchrijfPeriode(2, dayNoMonth, y1910); }, true, {"2 DATE FROM 1850 TO 1910"}},
        {[=](GedcomWriter& w) { w.SchrijfPeriode(2, unknownYear, y1910); }, true,
         {"2 _DATE FROM 12 MAR 16381 TO 1910"}},
        {[=](GedcomWriter& w) { w.SchrijfPeriode(2, unknownYear, unknownYear); }, true, {"2 _DATE 12 MAR 16381"}},
        {[=](GedcomWriter& w) { w.SchrijfPeriode(2, unknownYear, y1910); }, false, {}},
    };
    // The rows hold functions, which cannot be printed, so a failure is traced by row number.
    int row = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(DateLines(c.write, c.extensions), c.lines) << "row " << row;
        ++row;
    }
}

} // namespace

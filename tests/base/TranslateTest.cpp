/*
 * Loads translation tables from temporary files into Translate and looks texts up in both
 * directions. A program table and a user table are joined into one text, from which an optional
 * language header and quoted pairs are read. The cases go from the file format through encodings,
 * refused files and joining to lookup order, test mode and reloading under concurrent lookups. An
 * exception must leave the table in use alone, whereas a load that returns false empties it. Tests
 * that change program-wide settings, the log writer or the shared instance set them back when they
 * finish.
 */
#include "base/Translate.h"

#include "base/DeveloperLog.h"
#include "base/TextFile.h"
#include "base/nsStirwen.h"

#include "platform/CodePage.h"
#include "platform/StwError.h"
#include "support/TempDir.h"
#include "support/TextBytes.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace {

// A load that fails still has an expected language, because the header is read before the pairs:
// the table with nothing but _LANG(3) does not load and yet gives 3. A lookup that expects its own
// text marks a text without a translation.
struct LoadCase
{
    const char* name;
    const char* table; // UTF-8 file content
    bool loads;
    int pairs;
    int language;
    std::vector<std::pair<const char*, const char*>> lookups; // text, expected
};

class TranslateLoad : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P(TranslateLoad, ReadsPairsAndHeader)
{
    const LoadCase& c = GetParam();
    TempDir dir;
    const QString path = dir.Write("test.qtr", QByteArray(c.table));
    Translate table;
    // The empty second path means that there is no user table.
    EXPECT_EQ(table.LoadTable(path, QString()), c.loads);
    EXPECT_EQ(table.Active(), c.loads);
    EXPECT_EQ(table.PairCount(), c.pairs);
    EXPECT_EQ(table.Language(), c.language);
    // The lookups also run after a failed load, where each text must come back unchanged.
    for (const auto& [text, expected] : c.lookups)
        EXPECT_EQ(table.Lookup(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
}

// The number of CR LF line ends sets how many pairs there is room for. With one line end between
// two pairs only the first is kept; an extra blank line makes room for both; line feeds alone make
// room for none. Text outside the quotes is skipped, quoted text may run over several lines, and a
// quote that is never closed fails the whole load. The header counts only at the very start, in
// any case and with loose punctuation.
const LoadCase kLoadCases[] = {
    {"NoHeader",
     "\"Bestand\" \"File\"\r\n\"Nieuw\" \"New\"\r\n",
     true,
     2,
     0,
     {{"Bestand", "File"}, {"Nieuw", "New"}, {"Open", "Open"}}},
    {"Header", "_LANG(2)\r\n\"Bestand\" \"File\"\r\n", true, 1, 2, {{"Bestand", "File"}}},
    {"HeaderAnyCaseAndBlanks",
     "_lang( 5 ]  \r\n\r\n\"Bestand\" \"Datei\"\r\n",
     true,
     1,
     5,
     {{"Bestand", "Datei"}}},
    {"HeaderAlone", "_LANG(3)\r\n", false, 0, 3, {{"Bestand", "Bestand"}}},
    {"HeaderWithoutLineEnd", "_LANG(4)\"Bestand\" \"Fichier\"\r\n", true, 1, 4, {{"Bestand", "Fichier"}}},
    {"HeaderNotAtStart", " _LANG(4)\r\n\"Bestand\" \"Fichier\"\r\n", true, 1, 0, {{"Bestand", "Fichier"}}},
    {"TextOutsideQuotesIgnored",
     "x \"Bestand\"\t- \"File\" comment\r\nno quotes here\r\n",
     true,
     1,
     0,
     {{"Bestand", "File"}}},
    {"LastLineWithoutCrLfBeyondCapacity", "\"a\" \"b\"\r\n\"c\" \"d\"", true, 1, 0, {{"a", "b"}, {"c", "c"}}},
    {"LastLineWithoutCrLfWithinCapacity",
     "\"a\" \"b\"\r\n\r\n\"c\" \"d\"",
     true,
     2,
     0,
     {{"a", "b"}, {"c", "d"}}},
    {"LineFeedsAloneAreNoLineEnds", "\"a\" \"b\"\n\"c\" \"d\"\n", false, 0, 0, {{"a", "a"}}},
    {"QuotedTextOverLines",
     "\"Regel een\r\nRegel twee\" \"Line one\r\nLine two\"\r\n\"x\" \"y\"\r\n",
     true,
     2,
     0,
     {{"Regel een\r\nRegel twee", "Line one\r\nLine two"}, {"x", "y"}}},
    {"MissingQuoteFailsWholeLoad", "\"a\" \"b\"\r\n\"c\" \"d\r\n", false, 0, 0, {{"a", "a"}}},
    {"OnlyLinesWithoutQuotes", "Bestand File\r\n", false, 0, 0, {}},
    {"EmptyFile", "", false, 0, 0, {}},
    {"CaseCounts", "\"Bestand\" \"File\"\r\n", true, 1, 0, {{"bestand", "bestand"}, {"BESTAND", "BESTAND"}}},
    {"EmptyTranslation", "\"Bestand\" \"\"\r\n", true, 1, 0, {{"Bestand", ""}}},
    {"NonAsciiUtf8",
     "\"Kopiëren\" \"Copy\"\r\n\"€ Doneer!\" \"€ Donate!\"\r\n",
     true,
     2,
     0,
     {{"Kopiëren", "Copy"}, {"€ Doneer!", "€ Donate!"}}},
};

// The case name becomes part of the test name, for which GoogleTest allows only letters and digits
// and requires each to be different.
INSTANTIATE_TEST_SUITE_P(Tables, TranslateLoad, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Translate, NullAndEmptyTextsComeBackAsTheyAre)
{
    TempDir dir;
    Translate table;
    // The table does hold an entry for the empty text, yet its translation must not be given.
    ASSERT_TRUE(table.LoadTable(dir.Write("t.qtr", "\"\" \"leeg\"\r\n\"a\" \"b\"\r\n"), QString()));
    EXPECT_TRUE(table.Lookup(QString()).isNull());
    const QString empty = table.Lookup(QStringLiteral(""));
    EXPECT_TRUE(empty.isEmpty());
    // QString treats null and empty as equal when comparing, so the two are told apart with
    // isNull.
    EXPECT_FALSE(empty.isNull());
}

TEST(Translate, InactiveTableGivesTheTextItself)
{
    Translate table;
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(table.Lookup(QStringLiteral("Bestand")), QStringLiteral("Bestand"));
    EXPECT_EQ(table.Backward(QStringLiteral("File")), QStringLiteral("File"));
    EXPECT_EQ(table.Language(), 0);
}

TEST(Translate, EveryEncodingOfTheReaderLoads)
{
    // The accented letter shows whether the encoding was recognised. In the ANSI file it is the
    // byte E9 followed by a quote, which cannot be UTF-8, so that file falls back to Windows-1252.
    const QString content = QStringLiteral("\"Privé\" \"Private\"\r\n\"Knippen\" \"Cut\"\r\n");
    struct Encoded
    {
        const char* name;
        QByteArray bytes;
    };
    const Encoded files[] = {
        {"utf8-bom", QByteArray("\xEF\xBB\xBF") + content.toUtf8()},
        {"utf8", content.toUtf8()},
        {"utf16le", kUtf16LeBom + Utf16Le(content)},
        {"utf16be", kUtf16BeBom + Utf16Be(content)},
        {"ansi", UnicodeToCodePage(content, CodePage::Windows1252)},
    };
    for (const Encoded& file : files) {
        // Each encoding gets a new directory and a new table, so a lookup cannot succeed on pairs
        // left by the one before.
        TempDir dir;
        Translate table;
        ASSERT_TRUE(table.LoadTable(dir.Write("t.qtr", file.bytes), QString())) << file.name;
        EXPECT_EQ(table.Lookup(QStringLiteral("Privé")), QStringLiteral("Private")) << file.name;
        EXPECT_EQ(table.Lookup(QStringLiteral("Knippen")), QStringLiteral("Cut")) << file.name;
    }
}

// A table the reader refuses (UTF-32, or UTF-16 cut inside a character) throws
// its message, which also goes to the developer log; the table in use stays.
TEST(Translate, UnreadableTableThrowsIsLoggedAndKeepsThePreviousTable)
{
    TempDir dir;
    Translate table;
    QStringList devLog;
    // The test's writer replaces the current one, which is returned here and put back at the end.
    DeveloperLogWriter previous = ZetDeveloperLogWriter(
        [&devLog](const QString& label, const QString& text) { devLog.append(label + u'|' + text); });
    const QString good = dir.Write("good.qtr", "_LANG(2)\r\n\"Bestand\" \"File\"\r\n");
    ASSERT_TRUE(table.LoadTable(good, QString()));
    const QByteArray pair = "\"Bestand\" \"Fichier\"\r\n";
    // The UTF-32 marks contain zero bytes, so their length is given explicitly. The UTF-16 files
    // lose their last byte, which leaves half of the final line feed.
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* message; // nullptr: the cut-short message of the file
    } cases[] = {
        {"utf32le", QByteArray("\xFF\xFE\x00\x00", 4) + QByteArray(16, 'x'),
         "Stirwen kan geen UTF32-bestanden lezen"},
        {"utf32be", QByteArray("\x00\x00\xFE\xFF", 4) + QByteArray(16, 'x'),
         "Stirwen kan geen UTF32-bestanden lezen"},
        {"utf16le-cut", kUtf16LeBom + Utf16Le(QString::fromLatin1(pair)).chopped(1), nullptr},
        {"utf16be-cut", kUtf16BeBom + Utf16Be(QString::fromLatin1(pair)).chopped(1), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString bad = dir.Write(QString::fromLatin1(c.name) + QStringLiteral(".utr"), c.bytes);
        const QString expected = c.message ? QString::fromUtf8(c.message) : Utf16CutShortText(bad);
        devLog.clear();
        try {
            // The program table is readable and only the user table is not, so one good file is
            // not enough for the load to go through.
            table.LoadTable(good, bad);
            ADD_FAILURE() << "no error for an unreadable table";
        } catch (const StwError& error) {
            EXPECT_EQ(error.Message(), expected);
        }
        // Only the end of an entry is compared, so the label it was logged under does not matter.
        EXPECT_TRUE(std::any_of(devLog.begin(), devLog.end(), [&expected](const QString& e) {
            return e.endsWith(u'|' + expected);
        })) << devLog.join(u'\n').toStdString();
        EXPECT_TRUE(table.Active());
        EXPECT_EQ(table.Lookup(QStringLiteral("Bestand")), QStringLiteral("File"));
        EXPECT_EQ(table.Language(), 2);
    }
    // Done before devLog, which the collecting writer refers to, goes out of scope.
    ZetDeveloperLogWriter(std::move(previous));
}

// A table file above the cap (here a sparse one of 2 GiB, and one a byte too
// long) is refused before it is read; the table in use stays.
TEST(Translate, OversizedTableThrowsTooLargeAndKeepsThePreviousTable)
{
    TempDir dir;
    Translate table;
    const QString good = dir.Write("good.qtr", "_LANG(2)\r\n\"Bestand\" \"File\"\r\n");
    ASSERT_TRUE(table.LoadTable(good, QString()));
    const QByteArray line = "\"Bestand\" \"Fichier\"\r\n";
    // The first size is one byte past the cap. The file starts with a valid pair, so its size is
    // the only reason to refuse it.
    for (const qint64 size : {Translate::kMaxTableBytes + 1, qint64{2} << 30}) {
        const QString big = dir.Write("big.utr", line);
        ASSERT_TRUE(QFile::resize(big, size));
        try {
            table.LoadTable(good, big);
            ADD_FAILURE() << "no error for " << size << " bytes";
        } catch (const StwError& error) {
            EXPECT_EQ(error.Message(), "Bestand " + big + " is te groot om in te kunnen lezen.");
        }
        EXPECT_TRUE(table.Active());
        EXPECT_EQ(table.Lookup(QStringLiteral("Bestand")), QStringLiteral("File"));
    }
    // At the cap a table is still read.
    const QString atCap = dir.Write("cap.utr", line + QByteArray(Translate::kMaxTableBytes - line.size(), ' '));
    ASSERT_TRUE(table.LoadTable(QString(), atCap));
    EXPECT_EQ(table.Lookup(QStringLiteral("Bestand")), QStringLiteral("Fichier"));
}

TEST(Translate, UserTableAloneWhenThereIsNoProgramTable)
{
    TempDir dir;
    Translate table;
    const QString user = dir.Write("mijn.utr", "_LANG(8)\r\n\"Bestand\" \"Archivo\"\r\n");
    // A missing program file is no error as long as the user table can be read. The user's header
    // then stands at the start of the text, so its language number counts.
    ASSERT_TRUE(table.LoadTable(dir.FilePath("ontbreekt.qtr"), user));
    EXPECT_EQ(table.Lookup(QStringLiteral("Bestand")), QStringLiteral("Archivo"));
    EXPECT_EQ(table.Language(), 8);
}

TEST(Translate, TablesAreJoinedWithoutSeparator)
{
    TempDir dir;
    Translate table;
    // The program table's last line has no CR LF, so it runs into the user's first
    // line: one line end in all, so one pair.
    const QString program = dir.Write("p.qtr", "\"a\" \"b\"");
    const QString user = dir.Write("u.utr", "\"c\" \"d\"\r\n");
    // The joined text has the four quoted texts on one line. Its only line end gives room for one
    // pair, so c and d are lost.
    ASSERT_TRUE(table.LoadTable(program, user));
    EXPECT_EQ(table.PairCount(), 1);
    EXPECT_EQ(table.Lookup(QStringLiteral("a")), QStringLiteral("b"));
    EXPECT_EQ(table.Lookup(QStringLiteral("c")), QStringLiteral("c"));
}

TEST(Translate, UserTableHeaderCountsOnlyAtTheStartOfTheJoinedText)
{
    TempDir dir;
    Translate table;
    const QString program = dir.Write("p.qtr", "\"a\" \"b\"\r\n");
    const QString user = dir.Write("u.utr", "_LANG(2)\r\n\"c\" \"d\"\r\n");
    // The user's header now follows the program's pairs. There it is ordinary text without quotes:
    // it is skipped, the language stays 0, and the pair after it still loads.
    ASSERT_TRUE(table.LoadTable(program, user));
    EXPECT_EQ(table.Language(), 0);
    EXPECT_EQ(table.Lookup(QStringLiteral("c")), QStringLiteral("d"));
}

TEST(Translate, UserEntryWinsOverProgramEntry)
{
    TempDir dir;
    Translate table;
    // Bestand occurs in both files and Map in the program table alone, so the user table overrides
    // single entries and leaves the others in force.
    const QString program = dir.Write("p.qtr", "\"Bestand\" \"File\"\r\n\"Map\" \"Folder\"\r\n");
    const QString user = dir.Write("u.utr", "\"Bestand\" \"Document\"\r\n");
    ASSERT_TRUE(table.LoadTable(program, user));
    EXPECT_EQ(table.Lookup(QStringLiteral("Bestand")), QStringLiteral("Document"));
    EXPECT_EQ(table.Lookup(QStringLiteral("Map")), QStringLiteral("Folder"));
}

TEST(Translate, BackwardGivesTheSourceOfAnyTranslation)
{
    TempDir dir;
    Translate table;
    ASSERT_TRUE(
        table.LoadTable(dir.Write("t.qtr", "\"Bestand\" \"File\"\r\n\"Opslaan\" \"Save\"\r\n"), QString()));
    // Backward lookup does not know whether the text was ever translated.
    EXPECT_EQ(table.Backward(QStringLiteral("Save")), QStringLiteral("Opslaan"));
    EXPECT_EQ(table.Backward(QStringLiteral("File")), QStringLiteral("Bestand"));
    // A text that is no translation comes back unchanged, even though it occurs as a source. In
    // the same way Lookup does not search the translations.
    EXPECT_EQ(table.Backward(QStringLiteral("Bestand")), QStringLiteral("Bestand"));
    EXPECT_EQ(table.Lookup(QStringLiteral("File")), QStringLiteral("File"));
}

TEST(Translate, TranslatingTwiceFollowsChains)
{
    TempDir dir;
    Translate table;
    ASSERT_TRUE(
        table.LoadTable(dir.Write("t.qtr", "\"Map\" \"Kaart\"\r\n\"Kaart\" \"Card\"\r\n"), QString()));
    // A lookup takes one step and does not go on to translate its own result. Code that passes a
    // translated text through Lookup again can therefore end up with another word, here Card in
    // place of Kaart.
    const QString once = table.Lookup(QStringLiteral("Map"));
    EXPECT_EQ(once, QStringLiteral("Kaart"));
    EXPECT_EQ(table.Lookup(once), QStringLiteral("Card"));
}

TEST(Translate, ManyPairsAreAllFoundBothWays)
{
    // Written in shuffled order, with digit runs of different lengths, so that the
    // sort and the search must agree on the order of every pair.
    std::vector<int> numbers(500);
    // The values run from 1 to 3494, so the runs have one to four digits.
    for (int i = 0; i < 500; ++i)
        numbers[i] = i * 7 + 1;
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(13));
    QString content;
    // A single arg call replaces both places marked %1, so source and translation carry the same
    // number.
    for (int n : numbers)
        content += QStringLiteral("\"Stap %1 van de reeks\" \"Step %1 of the series\"\r\n").arg(n);
    TempDir dir;
    Translate table;
    ASSERT_TRUE(table.LoadTable(dir.Write("t.qtr", content.toUtf8()), QString()));
    EXPECT_EQ(table.PairCount(), 500);
    for (int n : numbers) {
        EXPECT_EQ(table.Lookup(QStringLiteral("Stap %1 van de reeks").arg(n)),
                  QStringLiteral("Step %1 of the series").arg(n));
        EXPECT_EQ(table.Backward(QStringLiteral("Step %1 of the series").arg(n)),
                  QStringLiteral("Stap %1 van de reeks").arg(n));
    }
    // The numbers go 1, 8, 15 and so on. 2 is not among them, and its close neighbours must not be
    // taken for it.
    EXPECT_EQ(table.Lookup(QStringLiteral("Stap 2 van de reeks")), QStringLiteral("Stap 2 van de reeks"));
}

TEST(Translate, TableKeepsTheDigitModeItWasLoadedWith)
{
    TempDir dir;
    const QString path = dir.Write("t.qtr", "\"Stap 10\" \"Step 10\"\r\n\"Stap 9\" \"Step 9\"\r\n"
                                            "\"Stap 100\" \"Step 100\"\r\n");
    // The digit mode belongs to the whole program, so the old value is kept and put back after the
    // loop.
    const bool was = nsStirwen::NaturalTextCompare.load();
    // Comparing digit runs as numbers orders the entries 9, 10, 100; comparing character by
    // character gives 10, 100, 9. A table sorted one way and searched the other could miss
    // entries, so each mode is tried with the opposite one set after loading.
    for (bool natural : {false, true}) {
        nsStirwen::NaturalTextCompare = natural;
        Translate table;
        ASSERT_TRUE(table.LoadTable(path, QString()));
        // The program's digit mode changes after the table was sorted.
        nsStirwen::NaturalTextCompare = !natural;
        for (const char* n : {"9", "10", "100"}) {
            EXPECT_EQ(table.Lookup(QStringLiteral("Stap ") + QString::fromLatin1(n)),
                      QStringLiteral("Step ") + QString::fromLatin1(n))
                << natural;
            EXPECT_EQ(table.Backward(QStringLiteral("Step ") + QString::fromLatin1(n)),
                      QStringLiteral("Stap ") + QString::fromLatin1(n));
        }
    }
    nsStirwen::NaturalTextCompare = was;
}

TEST(Translate, FailedLoadEmptiesTheTableAndClearKeepsTheLanguage)
{
    TempDir dir;
    Translate table;
    ASSERT_TRUE(table.LoadTable(dir.Write("good.qtr", "_LANG(6)\r\n\"Bestand\" \"Fil\"\r\n"), QString()));
    // Clear removes the pairs but leaves the language number from the last header.
    table.Clear();
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(table.Lookup(QStringLiteral("Bestand")), QStringLiteral("Bestand"));
    EXPECT_EQ(table.Language(), 6);

    // Loaded again so that the failing load below has a filled table to empty.
    ASSERT_TRUE(table.LoadTable(dir.FilePath("good.qtr"), QString()));
    // Neither file there: the table is emptied, the language number stays.
    EXPECT_FALSE(table.LoadTable(dir.FilePath("a.qtr"), dir.FilePath("b.utr")));
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(table.Language(), 6);

    ASSERT_TRUE(table.LoadTable(dir.FilePath("good.qtr"), QString()));
    // The quote after File is missing. Unlike a file the reader refuses, this returns false
    // without an exception, and the earlier table is given up.
    EXPECT_FALSE(table.LoadTable(dir.Write("bad.qtr", "\"Bestand\" \"File\r\n"), QString()));
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(table.Lookup(QStringLiteral("Bestand")), QStringLiteral("Bestand"));
    // Outside test mode a faulty table leaves no message behind.
    EXPECT_TRUE(table.LoadError().isEmpty());
}

// Switches test mode on for the length of a scope. The exchange stores true and returns the old
// value in one step, and the destructor puts that value back however the scope is left.
class TestModeOn
{
public:
    TestModeOn() : m_was(nsStirwen::TestMode.exchange(true)) {}
    ~TestModeOn() { nsStirwen::TestMode = m_was; }

private:
    bool m_was;
};

TEST(Translate, TestModeReportsTheLineOfAFaultyPair)
{
    struct Case
    {
        const char* table;
        bool loadsOutsideTestMode;
        const char* message; // empty: loads in test mode too
    };
    const Case cases[] = {
        {"\"a\" \"b\"\r\n\"c\" \"d\"\r\n", true, ""},
        {"\"a\" \"b\" \"\r\n", true, "Fout in vertaaltabel nl.qtr (regel 2)"},
        // Outside test mode the missing quote takes the next line's first quote.
        {"_LANG(2)\r\n\"a\" \"b\"\r\n\"c\" \"d\r\n\"e\" \"f\"\r\n", true,
         "Fout in vertaaltabel nl.qtr (regel 3)"},
        {"\"a\" \"b\"\r\n\"c\" \"d\"\r\n\"e\" \"f\r\n", false, "Fout in vertaaltabel nl.qtr (regel 4)"},
        {"\"a\r\nb\" \"c\"\r\n", true, "Fout in vertaaltabel nl.qtr (regel 2)"},
        {"\"a\" \"b\"\r\n\r\n\"c\" \"d\"", true, "Fout in vertaaltabel nl.qtr (regel 3)"},
        {"\"a\" \"b\"\r\n\"c\" \"d\"", true, ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The messages name the file without its directory, so it has to be nl.qtr in each case.
        const QString path = dir.Write("nl.qtr", QByteArray(c.table));
        Translate table;
        EXPECT_EQ(table.LoadTable(path, QString()), c.loadsOutsideTestMode) << c.table;
        EXPECT_TRUE(table.LoadError().isEmpty()) << c.table;

        // Lasts until the end of this round, so the next case again starts with a load outside
        // test mode.
        TestModeOn testMode;
        const QString message = QString::fromUtf8(c.message);
        EXPECT_EQ(table.LoadTable(path, QString()), message.isEmpty()) << c.table;
        EXPECT_EQ(table.Active(), message.isEmpty()) << c.table;
        EXPECT_EQ(table.LoadError(), message) << c.table;
    }
}

TEST(Translate, LanguageCodes)
{
    // Numbers without a language of their own, here 0, 1, 3, 11 and -2, give NL.
    const std::pair<int, const char*> codes[] = {{0, "NL"},  {1, "NL"},  {2, "EN"}, {3, "NL"}, {4, "FR"},
                                                 {5, "DE"},  {6, "DA"},  {7, "NO"}, {8, "ES"}, {9, "PT"},
                                                 {10, "IT"}, {11, "NL"}, {-2, "NL"}};
    for (const auto& [number, code] : codes)
        EXPECT_EQ(Translate::LanguageCodeOf(number), QString::fromLatin1(code)) << number;
}

TEST(Translate, VertaalAndLanguageCodeUseTheProgramTable)
{
    TempDir dir;
    // Vertaal and LanguageCode work on this one shared instance. It has to be inactive at the
    // start, and it is cleared at the end so that no pairs remain for other tests.
    Translate& table = Translate::Instance();
    EXPECT_EQ(Vertaal(QStringLiteral("versie")), QStringLiteral("versie"));
    ASSERT_TRUE(
        table.LoadTable(dir.Write("english.qtr", "_LANG(2)\r\n\"versie\" \"version\"\r\n"), QString()));
    EXPECT_EQ(Vertaal(QStringLiteral("versie")), QStringLiteral("version"));
    EXPECT_EQ(LanguageCode(), QStringLiteral("EN"));
    table.Clear();
    EXPECT_EQ(Vertaal(QStringLiteral("versie")), QStringLiteral("versie"));
    // A table without header sets the language number back to 0.
    ASSERT_TRUE(table.LoadTable(dir.Write("plain.qtr", "\"a\" \"b\"\r\n"), QString()));
    EXPECT_EQ(LanguageCode(), QStringLiteral("NL"));
    table.Clear();
}

TEST(Translate, ReloadWhileOtherThreadsTranslate)
{
    TempDir dir;
    QString english, german;
    for (int i = 0; i < 200; ++i) {
        english += QStringLiteral("\"Woord %1\" \"Word %1\"\r\n").arg(i);
        german += QStringLiteral("\"Woord %1\" \"Wort %1\"\r\n").arg(i);
    }
    const QString en = dir.Write("en.qtr", english.toUtf8());
    const QString de = dir.Write("de.qtr", german.toUtf8());
    Translate table;
    ASSERT_TRUE(table.LoadTable(en, QString()));

    // Both are atomic because the reader threads and the main thread use them without a lock.
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            // Each reader starts at a different word and goes round all 200 until told to stop.
            for (int n = t; !stop.load(); n = (n + 1) % 200) {
                const QString result = table.Lookup(QStringLiteral("Woord %1").arg(n));
                const QString number = QString::number(n);
                // During a reload a reader may get the English word, the German one or the
                // untranslated text. Anything else, such as the word for another number, would
                // mean that it saw a half-changed table.
                if (result != QStringLiteral("Word ") + number &&
                    result != QStringLiteral("Wort ") + number && result != QStringLiteral("Woord ") + number)
                    ++wrong;
            }
        });
    // English is already loaded, so the even rounds, starting with 0, switch to German and the odd
    // ones switch back.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(table.LoadTable(i % 2 ? en : de, QString()));
    // Must come before the joins, since the readers loop until they see it.
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace

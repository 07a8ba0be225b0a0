// The set and variable tags through Sjab::Run with the real executor on a
// small tree: five persons, groups (two named "Club", one whose name is
// markup, one more), event sets filled by adding, splitting and copying, loops
// that change their own set, and the variable arithmetic at the edges of 32
// bits. Also built into the sanitizer run (fuzz_sjabexecutor), where undefined
// behaviour stops the test.

#include "reports/SjabExecutor.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "settings/nsStirwenSettings.h"
#include "tree/KleineBoom.h"
#include "tree/StamboomOpslag.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// These are the record numbers of the persons in the tree, so they must agree with the numbers the
// templates write out as text: _SETFILL("P","4") has to give Lies and a variable holding 5 has to
// give Piet. Renumbering or reordering the names breaks those expectations, and also those that
// sort on _CODEINTE.
enum : std::uint32_t
{
    Jan = 1,
    Anna,
    Kees,
    Lies,
    Piet
};

struct Case
{
    const char* templ;
    const char* output; // what the run writes, messages included
};

class SjabSetTagsTest : public KleineBoom
{
protected:
    // The order matters. The base class goes first, the report settings are saved before they are
    // changed, the texts and persons are entered before Laad, and the groups follow through boom.
    // The two settings are fixed here so that the expected output does not depend on what the
    // process had set before.
    void SetUp() override
    {
        KleineBoom::SetUp();
        reportText = nsStirwenSettings::PreferencesReportText;
        nsStirwenSettings::PreferencesReportText.DescendentsGeneration = false;
        nsStirwenSettings::PreferencesReportText.DescendentsBranch = false;
        // Three persons share the surname Visser, with birth years 1900, 1926 and 1950, so a sort
        // on surname alone leaves them tied and the second key has to decide. Anna Bakker and Lies
        // Mulder come before them in the alphabet.
        const struct
        {
            std::uint32_t nummer;
            const char* voornaam;
            const char* achternaam;
            int jaar;
        } persons[] = {{Jan, "Jan", "Visser", 1900},
                       {Anna, "Anna", "Bakker", 1901},
                       {Kees, "Kees", "Visser", 1926},
                       {Lies, "Lies", "Mulder", 1942},
                       {Piet, "Piet", "Visser", 1950}};
        for (const auto& p : persons) {
            // The texts are stored first because the person record holds only the number Tekst
            // returns, not the text itself.
            const std::uint32_t first = Tekst(stwf::Voornaam, QString::fromUtf8(p.voornaam));
            const std::uint32_t last = Tekst(stwf::Achternaam, QString::fromUtf8(p.achternaam));
            Persoon(p.nummer, GeslachtOnbekend, [&](PERSOON& r) {
                r.Voornamen = first;
                r.Achternaam = std::int32_t(last);
                // Each birthday is 1 January, which _BIRTDATE writes as "01 01 1900" for Jan.
                r.GeboorteDatum = objDate(1, 1, std::uint16_t(p.jaar)).Value();
            });
        }
        Laad();
        // Lies is in both groups named "Club", so filling a set from that name must give Anna,
        // Kees and Lies with Lies once. The order counts too: the group whose name is markup is
        // the second distinct name, and the escaping test asks for it by index 2.
        Groep(QStringLiteral("Club"), {Anna, Lies});
        Groep(QStringLiteral("<b>&\"x\""), {Jan});
        Groep(QStringLiteral("Club"), {Kees, Lies});
        Groep(QStringLiteral("Kaart"), {Piet});
    }
    // The report settings are static and outlive the fixture. Without putting them back, later
    // tests in the same process would run with the changed values.
    void TearDown() override
    {
        nsStirwenSettings::PreferencesReportText = reportText;
        KleineBoom::TearDown();
    }

    // Adds one group and links each member to it as a person. The link needs the group's number,
    // so g.Nummer() is read only after GroepToevoegen has succeeded. The ASSERT macros need a
    // function returning void, and they leave only this function, not SetUp.
    void Groep(const QString& naam, std::initializer_list<std::uint32_t> leden)
    {
        GROEP g;
        g.SetNaam(Tekst(stwf::GroepTekst, naam));
        ASSERT_TRUE(boom->GroepToevoegen(g));
        for (const std::uint32_t lid : leden)
            ASSERT_TRUE(boom->GroepKoppelingToevoegen(lid, LinkSoortPersoon, g.Nummer()));
    }

    // Runs a template held in memory and returns the text it wrote. Both extendedFile objects work
    // on a QString instead of a path, and the run starts from Jan, so a tag outside a loop, or a
    // _SETADD without a value, is about him. The extension decides the escaping: "html" turns <
    // into &lt;, while the default "txt" writes it as it stands.
    QString Run(const QString& templ, const QString& extension = QStringLiteral("txt"))
    {
        QString source = templ;
        extendedFile in(source, extendedFile::TextMode);
        in.Open("rb");
        QString written;
        extendedFile out(written, extendedFile::TextMode);
        out.Open("w");
        // Each call makes its own executor and Sjab. The cases rely on a run starting empty: many
        // of them define the variable "v" again, and defining a name that exists gives an error
        // message.
        SjabExecutor executor(boom.get(), nullptr, SjabExecutor::Settings{});
        Sjab sjab(boom.get(), &job, &executor);
        sjab.ZetOutputExtension(extension);
        // The privacy entry is off while the template runs, so names and dates come out whatever
        // the privacy settings say. The object has to stay alive until Run returns.
        nsStirwen::PrivacyScope entry(false);
        sjab.Run(in, out, boom->GeefPersoon(Jan));
        // Kept in a member because the return value is the text; a test that wants the count reads
        // it after the call, and the next Run overwrites it.
        errors = sjab.ErrorCount();
        return written;
    }

    // Runs the cases one by one in text mode. A mismatch does not stop the loop, and the trace
    // puts the failing template in the message, since all cases fail on the same line.
    void RunCases(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.templ);
            EXPECT_EQ(Run(QString::fromUtf8(c.templ)), QString::fromUtf8(c.output));
        }
    }

    ExportResultaten job;
    // Starts at -1, a value that cannot be taken for the 0 of a run without errors.
    std::int32_t errors = -1;
    nsStirwenSettings::TPreferencesReportText reportText;
};

// Five events a to e, added in that order.
#define FIVE                                                                                                 \
    "_SETDEF(\"E\")_SETADD(\"E\",\"a\")_SETADD(\"E\",\"b\")_SETADD(\"E\",\"c\")_SETADD(\"E\",\"d\")_SETADD(" \
    "\"E\",\"e\")"
// The argument must be a string literal, because it is joined to its neighbours by the
// preprocessor. Each element is written with a slash after it. The newline after _SETEND does not
// reach the output, so two parts can follow each other: the expected text is "a/b/c/d/e/" with no
// line end.
#define LOOP(set) "_SETBEGI(\"" set "\")_SETSTRI/_SETEND\n"

// Indexes count from 1, and 0 or less counts back from the last element: with five elements 0 is
// e, -1 is 5 - 1 = 4, so d, and -4 is a. Outside that range the two tags differ: _SETBEGI with 9
// or -2147483648 runs the first element, while _SETEXP with 9 or -5 writes nothing. A _SETBEGI
// index that is not a number, "x", runs the whole set without a message.
TEST_F(SjabSetTagsTest, EventSetsAndTheirIndexes)
{
    // _SETORDE gives the place in order of adding and is not renumbered: with b removed, e is the
    // fourth element left but still gives 5. Adding c again changes nothing. _SETORDESORT gives
    // the place in the sorted order, so d is 2 in e, d, c, b, a. A count of 0 writes nothing,
    // which is why the cleared set leaves only "!". In the sorts, x comes before the numbers, 9
    // before 10, and an element without a date before one with a date.
    RunCases({
        {FIVE LOOP("E"), "a/b/c/d/e/"},
        {FIVE "_SETBEGI(\"E\",-1)_SETSTRI/_NUMB/_FIRS/_LAST\n_SETEND", "d/4//\n"},
        {FIVE "_SETBEGI(\"E\",9)_SETSTRI/_SETEND", "a/"},
        {FIVE "_SETBEGI(\"E\",0)_SETSTRI/_LAST\n_SETEND", "e/1\n"},
        {FIVE "_SETBEGI(\"E\",-2147483648)_SETSTRI/_SETEND\n_SETBEGI(\"E\",2147483647)_SETSTRI/_SETEND",
         "a/a/"},
        {FIVE "_SETBEGI(\"E\",\"x\")_SETSTRI/_SETEND", "a/b/c/d/e/"},
        {FIVE
         "_SETEXP(\"E\",0,_SETSTRI)/_SETEXP(\"E\",2,_SETSTRI)/_SETEXP(\"E\",-4,_SETSTRI)/"
         "_SETEXP(\"E\",9,_SETSTRI)/"
         "_SETEXP(\"E\",-5,_SETSTRI)/_SETEXP(\"E\",-2147483648,_SETSTRI)/_SETEXP(\"E\",2147483647,_SETSTRI)/",
         "e/b/a/////"},
        {FIVE "_SETAMOU(\"E\") _SETORDE(\"E\",\"c\") _SETORDESORT(\"E\",\"c\") _SETORDE(\"E\",\"q\")",
         "5 3 3 "},
        {FIVE "_SETSUB(\"E\",\"b\")_SETADD(\"E\",\"c\")" LOOP("E") " _SETORDE(\"E\",\"e\")", "a/c/d/e/5"},
        {FIVE "_SETSORT(\"E\",_SORTCASE)_SETTRUNPREV(\"E\",\"c\")" LOOP("E"), "c/d/e/"},
        {FIVE "_SETSORT(\"E\",_SORTCASE)_SETTRUNNEXT(\"E\",\"c\")" LOOP("E"), "a/b/c/"},
        {FIVE "_SETCLR(\"E\")_SETAMOU(\"E\")" LOOP("E") "!", "!"},
        {FIVE "_SETDEL(\"E\")_SETAMOU(\"E\")", "Set E niet gedefinieerd, op regel 1 van \n"},
        // Sort keys and their descending bits.
        {FIVE "_SETSORT(\"E\",_SORTCASE,1)" LOOP("E"), "e/d/c/b/a/"},
        {FIVE "_SETREVSORT(\"E\",_SORTCASE,0)" LOOP("E"), "a/b/c/d/e/"},
        {FIVE "_SETREVSORT(\"E\",_SORTCASE)" LOOP("E") "_SETORDESORT(\"E\",\"d\")", "e/d/c/b/a/2"},
        {"_SETDEF(\"N\")_SETADD(\"N\",\"10\")_SETADD(\"N\",\"9\")_SETADD(\"N\",\"x\")_SETSORT(\"N\",_"
         "SORTNUM)" LOOP("N"),
         "x/9/10/"},
        {"_SETDEF(\"N\")_SETADD(\"N\",\"b\")_SETADD(\"N\",\"a\",_BIRTDATE)_SETSORT(\"N\",_SORTDATE)"
         "_SETBEGI(\"N\")_SETSTRI=_SETDATE/_SETEND",
         "b=/a=01 01 1900/"},
        {"_SETSORT(\"Q\",_SORTCASE)", "Set Q niet gedefinieerd, op regel 1 van \n"},
    });
}

// A set holds either texts or persons. _SETADD without a value asks for a person set, so on a set
// holding "x" it is refused and the count stays 1; once "x" is removed, the same tag adds Jan. A
// missing set gives a message, its loop body is skipped and the template runs on, as the "!" after
// the loop shows.
TEST_F(SjabSetTagsTest, KindsAndMissingSets)
{
    // Text operands are read as a number first and as a variable name otherwise: "teller" holds 2
    // and gives b, "+3" gives c, together "bc". A copy is independent of its source, so taking a
    // from E afterwards leaves K whole. Filling replaces what was there: person 3 and then "4"
    // leaves only Lies.
    RunCases({
        // An empty set takes the kind a tag asks; a filled one does not.
        {"_SETDEF(\"S\")_SETADD(\"S\",\"x\")_SETADD(\"S\")_SETAMOU(\"S\")",
         "Set S niet gedefinieerd, op regel 1 van \n1"},
        {"_SETDEF(\"S\")_SETADD(\"S\",\"x\")_SETSUB(\"S\",\"x\")_SETADD(\"S\")_SETBEGI(\"S\")_NAMEFIRS\n_"
         "SETEND",
         "Jan\n"},
        {"_SETADD(\"Q\",\"x\")", "Set Q niet gedefinieerd, op regel 1 van \n"},
        {"_SETDEL(\"Q\")", "Set Q niet gedefinieerd, op regel 1 van \n"},
        {"_SETBEGI(\"Q\")x\n_SETEND!", "Set Q niet gedefinieerd, op regel 1 van \n!"},
        {"_PERSBEGI x\n_PERSEND!", "Set Stirwen niet gedefinieerd, op regel 1 van \n!"},
        {"_SETEXP(\"Q\",1,_SETSTRI)", "Dialoog/set Q niet gedefinieerd, op regel 1 van \n"},
        {"_SETEXP(1,1,_SETSTRI)", "Dialoog/setaanroep met onjuiste of geen parameters, op regel 1 van \n"},
        {FIVE "_SETEXP(\"E\",\"7x\",_SETSTRI)", "Operant '7x' is niet numeriek., op regel 1 van \n"},
        {FIVE "_SETEXP(\"E\",\"teller\",_SETSTRI)", "Variabele 'teller' onbekend., op regel 1 van \n"},
        {FIVE "_VARDEF(\"teller\")_VARIN(\"teller\",2)_SETEXP(\"E\",\"teller\",_SETSTRI)_SETEXP(\"E\",\"+3\","
              "_SETSTRI)",
         "bc"},
        // The copy form: an event set, then a person set, is copied; the target keeps its name.
        {FIVE "_SETDEF(\"K\")_SETFILL(\"K\",\"E\")_SETSUB(\"E\",\"a\")" LOOP("K"), "a/b/c/d/e/"},
        {"_SETDEF(\"P\")_SETFILL(\"P\",_PERS)_SETDEF(\"K\")_SETFILL(\"K\",\"P\")_SETBEGI(\"K\")_NAMEFIRS\n_"
         "SETEND",
         "Jan\n"},
        {"_SETDEF(\"K\")_SETFILL(\"K\",\"Q\")", "Set Q niet gedefinieerd, op regel 1 van \n"},
        {"_SETFILL(\"K\",\"E\")", "Set K niet gedefinieerd, op regel 1 van \n"},
        // The person form with a person number, a numeric text or a variable.
        {"_SETDEF(\"P\")_SETFILL(\"P\",3)_SETFILL(\"P\",\"4\")_SETBEGI(\"P\")_NAMEFIRS\n_SETEND", "Lies\n"},
        {"_VARDEF(\"n\")_VARIN(\"n\",5)_SETDEF(\"P\")_SETSPLICE(\"P\",\"n\")_SETBEGI(\"P\")_NAMEFIRS\n_"
         "SETEND",
         "Piet\n"},
        {"_SETDEF(\"P\")_SETFILL(\"P\",\"4x\")_SETAMOU(\"P\")",
         "Operant '4x' is niet numeriek., op regel 1 van \n"},
    });
}

// Sort keys come in pairs of a tag and a bit, where 1 means descending. Surname ascending and
// birth date descending gives Bakker, Mulder and then the three Vissers from 1950 back to 1900:
// Anna, Lies, Piet, Kees, Jan.
TEST_F(SjabSetTagsTest, PersonSetsElementFormsAndGroups)
{
    // A person set takes the same person once unless it was defined with _SETDUPL: adding Jan
    // twice counts 1 in P and 2 in D, written together as "12". _GROUPNAMES lists each distinct
    // name once, so the two groups named "Club" give one element.
    RunCases({
        {"_SETDEF(\"P\")_SETFILL(\"P\",_FAMIFILE)_SETSORT(\"P\",_SURN,0,_BIRTDATE,1)"
         "_SETBEGI(\"P\")_NAMEFIRS _SETORDESORT(\"P\")/_SETEND",
         "Anna 1/Lies 2/Piet 3/Kees 4/Jan 5/"},
        {"_SETDEF(\"P\")_SETFILL(\"P\",_FAMIFILE)_SETSORT(\"P\",_BIRTDATE)_SETEXP(\"P\",-1,_NAMEFIRS) "
         "_SETEXP(\"P\",1,_BIRTDATE) _SETEXP(\"P\",0,_CODEINTE)",
         "Lies 01 01 1900 5"},
        {"_SETDEF(\"P\")_SETFILL(\"P\",4)_SETADD(\"P\")_SETORDE(\"P\") _SETORDESORT(\"P\")", "2 2"},
        {"_SETDEF(\"P\")_SETADD(\"P\")_SETADD(\"P\")_SETAMOU(\"P\")_SETDEF(\"D\",_SETDUPL)_SETADD(\"D\")_"
         "SETADD(\"D\")"
         "_SETAMOU(\"D\")",
         "12"},
        // Members of every group of the name, case-sensitively; an unknown name adds nobody.
        {"_SETDEF(\"G\")_SETFILL(\"G\",_GROUP,\"Club\")_SETSORT(\"G\",_CODEINTE)_SETBEGI(\"G\")_NAMEFIRS/"
         "_SETEND",
         "Anna/Kees/Lies/"},
        {"_SETDEF(\"G\")_SETFILL(\"G\",_GROUP,\"Kaart\")_SETBEGI(\"G\")_NAMEFIRS/_SETEND", "Piet/"},
        {"_SETDEF(\"G\")_SETFILL(\"G\",_GROUP,\"club\")_SETAMOU(\"G\")!", "!"},
        {"_SETDEF(\"G\")_SETFILL(\"G\",_GROUP,\"Geen\")_SETAMOU(\"G\")!", "!"},
        {"_SETDEF(\"G\")_SETFILL(\"G\",_GROUPNAMES)" LOOP("G"), "Club/<b>&\"x\"/Kaart/"},
    });
}

// "_SETSTRI" is escaped like every value, whatever made the element: a group
// name, the template's own words, a tag's value split into pieces; a raw
// region keeps the markup the template means.
TEST_F(SjabSetTagsTest, SetTextsAreEscapedLikeEveryValue)
{
    // The same element is written once through _SETEXP and once through a loop over index 2,
    // because both ways must escape it. The names in order are "Club", the markup name and
    // "Kaart".
    EXPECT_EQ(Run(QStringLiteral("_SETDEF(\"G\")_SETFILL(\"G\",_GROUPNAMES)_SETEXP(\"G\",2,_SETSTRI)"
                                 "_SETBEGI(\"G\",2)/_SETSTRI/_SETEND"),
                  QStringLiteral("html")),
              QStringLiteral("&lt;b&gt;&amp;&quot;x&quot;/&lt;b&gt;&amp;&quot;x&quot;/"));
    // In the [: :] form the tags inside are worked out before the split, so the pieces are
    // "<i>Jan</i>" and "b", and the markup around the name is escaped with it. The <NT> markers
    // themselves are not written: what stands between them passes unchanged, and the "a<b" after
    // them is escaped again.
    const Case cases[] = {
        // Texts the template wrote.
        {"_SETDEF(\"S\")_SETSPLICE(\"S\",\"<script>x()</script>,a&b\",\",\")" LOOP("S"),
         "&lt;script&gt;x()&lt;/script&gt;/a&amp;b/"},
        {"_SETDEF(\"S\")_SETADD(\"S\",\"<b>\")" LOOP("S"), "&lt;b&gt;/"},
        {"_SETDEF(\"S\")_SETSPLICE(\"S\",[:<i>_NAMEFIRS</i>,b:],\",\")" LOOP("S"), "&lt;i&gt;Jan&lt;/i&gt;/b/"},
        // A group name split from a tag's value.
        {"_SETDEF(\"G\")_SETFILL(\"G\",_GROUPNAMES)_SETEXP(\"G\",2,_SETSTRI)", "&lt;b&gt;&amp;&quot;x&quot;"},
        // Raw regions stay as written, only inside the markers.
        {"_SETDEF(\"S\")_SETSPLICE(\"S\",\"<NT><b>vet</b></NT> a<b\",\",\")" LOOP("S"), "<b>vet</b> a&lt;b/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        EXPECT_EQ(Run(QString::fromUtf8(c.templ), QStringLiteral("html")), QString::fromUtf8(c.output));
    }
    // Other output kinds keep their own rule: a text file is written as it stands.
    EXPECT_EQ(Run(QStringLiteral("_SETDEF(\"S\")_SETSPLICE(\"S\",\"<b>,a&b\",\",\")" LOOP("S"))),
              QStringLiteral("<b>/a&b/"));
}

// _SETSPLICE drops the separators and _SETFILL leaves each one at the end of its piece, so "a,,b"
// gives a and b in the first form and "a,", "," and "b" in the second. The optional numbers before
// the separators are the minimum and maximum length of a piece.
TEST_F(SjabSetTagsTest, SplitAndFillForms)
{
    // With minimum 3, "ab " is long enough with its space, but "e " is only 2 long, so that piece
    // runs on to the next space: "e fghij ". With maximum 4 as well it is cut at "e fg" and the
    // rest goes on as "hij". A maximum below the minimum is refused, also when it is written as 0,
    // and the set then stays empty.
    RunCases({
        {"_SETDEF(\"S\")_SETSPLICE(\"S\",\"a,,b\",\",\")" LOOP("S"), "a/b/"},
        {"_SETDEF(\"S\")_SETFILL(\"S\",\"a,,b\",\",\")" LOOP("S"), "a,/,/b/"},
        {"_SETDEF(\"S\")_SETFILL(\"S\",\"abcdefg\",3)" LOOP("S"), "abc/def/g/"},
        {"_SETDEF(\"S\")_SETFILL(\"S\",\"abcdef\",0)" LOOP("S"), "a/b/c/d/e/f/"},
        {"_SETDEF(\"S\")_SETFILL(\"S\",\"ab cd e fghij k\",3,\" \")" LOOP("S"), "ab /cd /e fghij /k/"},
        {"_SETDEF(\"S\")_SETSPLICE(\"S\",\"ab cd e fghij k\",3,4,\" \")" LOOP("S"), "ab/cd/e fg/hij/k/"},
        {"_SETDEF(\"S\")_SETFILL(\"S\",\"abc\",3,2,\" \")_SETAMOU(\"S\")",
         "Foutieve parameter bij _SETFILL, op regel 1 van \n"},
        {"_SETDEF(\"S\")_SETSPLICE(\"S\",\"abc\",2,0)",
         "Foutieve parameter bij _SETSPLICE, op regel 1 van \n"},
        {"_SETDEF(\"S\")_SETFILL(\"S\",\"\",\",\")_SETAMOU(\"S\")!", "!"},
        {"_SETDEF(\"S\")_SETFILL(\"S\",\"abc\",\"q\",\",\")", "Variabele 'q' onbekend., op regel 1 van \n"},
        {"_SETFILL(\"S\",\"a,b\",\",\")", "Set S niet gedefinieerd, op regel 1 van \n"},
    });
}

// Collects what SplitText hands to its callback. The pieces arrive as views that do not own their
// characters, so each is copied to a QString before it is kept.
std::vector<QString> Pieces(const QString& text, int minimum, int maximum, const QString& separators,
                            bool keep)
{
    std::vector<QString> pieces;
    Sjab::SplitText(text, minimum, maximum, separators, keep,
                    [&](QStringView p) { pieces.push_back(p.toString()); });
    return pieces;
}

TEST(SjabSplitText, Pieces)
{
    struct Split
    {
        const char* text;
        int minimum, maximum;
        const char* separators;
        bool keep;
        std::vector<const char*> pieces;
    };
    // A minimum below 1 counts as 1, and a maximum of 0 means no limit. Without separators a piece
    // is cut at the maximum if there is one, otherwise at the minimum: "abcde" with 2 and 3 gives
    // "abc" and "de", with 2 and 0 "ab", "cd" and "e". A piece left empty once its separator is
    // dropped is not handed out, so "," gives nothing when separators are not kept.
    const Split cases[] = {
        {"a,,b", 1, 0, ",", true, {"a,", ",", "b"}},
        {"a,,b", 1, 0, ",", false, {"a", "b"}},
        {"a,,b", 0, 0, ",", true, {"a,", ",", "b"}},
        {",", 1, 0, ",", true, {","}},
        {",", 1, 0, ",", false, {}},
        {"abcde", 2, 0, "", true, {"ab", "cd", "e"}},
        {"abcde", -5, 0, "", true, {"a", "b", "c", "d", "e"}},
        {"abcde", 2, 3, "", true, {"abc", "de"}},
        {"a b c d", 3, 0, " ", true, {"a b ", "c d"}},
        {"aaaaaa", 1, 4, ";", false, {"aaaa", "aa"}},
        {"", 1, 0, ",", true, {}},
    };
    for (const Split& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<QString> expected;
        for (const char* p : c.pieces)
            expected.push_back(QString::fromUtf8(p));
        EXPECT_EQ(
            Pieces(QString::fromUtf8(c.text), c.minimum, c.maximum, QString::fromUtf8(c.separators), c.keep),
            expected);
    }
    // A megabyte: every character is in exactly one piece, in order.
    QString big;
    // A comma follows each multiple of 7 and a space each other number. From 10000 on, the seven
    // numbers between two commas take at least 42 characters, so the limit of 40 cuts pieces as
    // well as the commas do.
    for (int i = 0; big.size() < (1 << 20); ++i)
        big += QString::number(i) + (i % 7 == 0 ? u',' : u' ');
    for (const bool keep : {true, false}) {
        const std::vector<QString> pieces = Pieces(big, 1, 40, QStringLiteral(","), keep);
        QString joined;
        for (const QString& p : pieces) {
            EXPECT_LE(p.size(), 40);
            joined += p;
        }
        // Joining the pieces must give the input back; without keeping, only the commas may be
        // missing. The copy is there because remove changes the string it is called on.
        EXPECT_EQ(joined, keep ? big : QString(big).remove(u','));
    }
}

TEST(SjabNumericOperand, NumbersTextsAndVariables)
{
    // The variables are shared by the whole process. Clearing them first keeps a name left by an
    // earlier test from making Define fail, and clearing them at the end keeps "teller" and
    // "groot" from later tests.
    AllVariables::Destroy();
    ASSERT_TRUE(AllVariables::Instance().Define(QStringLiteral("teller")));
    AllVariables::Instance().Find(QStringLiteral("teller"))->Value = 42;
    ASSERT_TRUE(AllVariables::Instance().Define(QStringLiteral("groot")));
    // Fits the 64 bits of a variable but not the 32 bits of an operand, so NumericOperand has to
    // report it instead of cutting it down.
    AllVariables::Instance().Find(QStringLiteral("groot"))->Value = 5000000000;
    struct Operand
    {
        Parm::Type type;
        const char* given; // the text, or the number as text
        std::int32_t count;
        const char* error;
        bool found;
        std::int32_t value;
    };
    // 4294967297 is 2^32 + 1 and would become 1 if it were simply cut to 32 bits. Variable names
    // are case-sensitive, so "Teller" is unknown. An empty text, a tag and an empty parameter give
    // no number and no error either, so a caller must look at found as well as at the message.
    // With a count of 0 the parameter is not used, even though it holds 5. The lowest value is
    // written as a subtraction because 2147483648 does not fit an int.
    const Operand cases[] = {
        {Parm::Number, "-2147483648", 1, "", true, -2147483647 - 1},
        {Parm::Text, "+7", 1, "", true, 7},
        {Parm::Text, "-1", 1, "", true, -1},
        {Parm::Text, "7x", 1, "Operant '7x' is niet numeriek.", false, 0},
        {Parm::Text, "99999999999", 1, "Getal te groot: 99999999999", false, 0},
        {Parm::Text, "99999999999999999999", 1, "Getal te groot: 99999999999999999999", false, 0},
        {Parm::Number, "4294967297", 1, "Getal te groot: 4294967297", false, 0},
        {Parm::Number, "-2147483649", 1, "Getal te groot: -2147483649", false, 0},
        {Parm::Text, "groot", 1, "Getal te groot: groot (5000000000)", false, 0},
        {Parm::Text, "teller", 1, "", true, 42},
        {Parm::Text, "Teller", 1, "Variabele 'Teller' onbekend.", false, 0},
        {Parm::Text, "", 1, "", false, 0},
        {Parm::Tag, "", 1, "", false, 0},
        {Parm::None, "", 1, "", false, 0},
        {Parm::Number, "5", 0, "Geen numerieke parameter gevonden", false, 0},
    };
    for (const Operand& c : cases) {
        SCOPED_TRACE(c.given);
        Parm parm;
        if (c.type == Parm::Text) parm.SetText(QString::fromUtf8(c.given), 0);
        if (c.type == Parm::Tag) parm.ZetTag(3, 1);
        if (c.type == Parm::Number) {
            // As the parser gives it: a number beyond 32 bits keeps its digits.
            const qint64 whole = QByteArray(c.given).toLongLong();
            parm.type = Parm::Number;
            parm.value = std::int32_t(std::clamp<qint64>(whole, INT32_MIN, INT32_MAX));
            // For 4294967297 the clamp gives 2147483647, which differs from the whole number, so
            // the digits go into text and the error can quote them. For a number that fits, text
            // stays empty.
            if (whole != parm.value) parm.text = QString::fromUtf8(c.given);
        }
        std::int32_t value = 0;
        // Starts as true, so that a false result proves NumericOperand wrote it.
        bool found = true;
        EXPECT_EQ(Sjab::NumericOperand(c.count, parm, value, &found), QString::fromUtf8(c.error));
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(value, c.value);
    }
    AllVariables::Destroy();
}

// The same split through a whole run, with a parameter of more than a million characters inside
// the template.
TEST_F(SjabSetTagsTest, AMegabyteSplitThroughARun)
{
    QString words;
    for (int i = 0; words.size() < (1 << 20); ++i)
        words += QStringLiteral("w%1 ").arg(i);
    // Every word ends in one space, so the spaces count the words. The last word is w(count - 1),
    // and index -1 is the one before it: with w0, w1 and w2 the count is 3 and the answer is w1,
    // which is count - 2.
    const qsizetype count = words.count(u' ');
    EXPECT_EQ(Run(QStringLiteral("_SETDEF(\"S\")_SETSPLICE(\"S\",[:") + words +
                  QStringLiteral(":],\" \")_SETAMOU(\"S\") _SETEXP(\"S\",-1,_SETSTRI)")),
              QStringLiteral("%1 w%2").arg(count).arg(count - 2));
}

// A loop runs the elements the set had when it began, less those removed before their turn and in
// the order the set has by then. At b, d is gone and the descending sort puts e before c, so the
// loop writes a, b, e, c. The added z is not run, but the second loop shows it in the set: z, e,
// c, b, a.
TEST_F(SjabSetTagsTest, ALoopThatChangesItsSetRunsEachRemainingElementOnce)
{
    // In the second case c is removed while a is current, so c is not run and 4 elements remain.
    // Deleting or clearing the set lets the current block finish and then ends the loop. In the
    // last case an inner loop over the same set runs d each time without moving the outer loop's
    // place.
    RunCases({
        // At b: d goes, z comes, and the rest is sorted from high to low.
        {FIVE "_SETBEGI(\"E\")_SETSTRI/[?_SETSTRI=b?]?_BEGI\n_SETSUB(\"E\",\"d\")_SETADD(\"E\",\"z\")"
              "_SETSORT(\"E\",_SORTCASE,1)\n_END\n_SETEND\n" LOOP("E"),
         "a/b/e/c/z/e/c/b/a/"},
        // The current element removed by its own block is still the current one.
        {FIVE "_SETBEGI(\"E\")_SETSUB(\"E\",\"c\")_SETSTRI/_SETEND\n_SETAMOU(\"E\")", "a/b/d/e/4"},
        {"_SETDEF(\"P\")_SETFILL(\"P\",_FAMIFILE)_SETSORT(\"P\",_CODEINTE)_SETBEGI(\"P\")_SETSUB(\"P\")_"
         "NAMEFIRS/_SETDEL(\"P\")_SETEND!",
         "Jan/!"},
        {FIVE "_SETBEGI(\"E\")_SETCLR(\"E\")_SETSTRI/_SETEND!", "a/!"},
        {FIVE "_SETBEGI(\"E\")_SETSTRI/_SETBEGI(\"E\",-1)<_SETSTRI>_SETEND\n_SETEND",
         "a/<d>b/<d>c/<d>d/<d>e/<d>"},
    });
}

TEST_F(SjabSetTagsTest, PersbegiLoopsOverTheSetStirwen)
{
    // _PERSBEGI takes no set name and runs over the set that is called "Stirwen". The descending
    // sort on _CODEINTE makes the result differ from the order of the records, so it shows that
    // the loop follows the set.
    EXPECT_EQ(Run(QStringLiteral(
                  "_SETDEF(\"Stirwen\")_SETFILL(\"Stirwen\",_FAMIFILE)_SETSORT(\"Stirwen\",_CODEINTE,1)"
                  "_PERSBEGI\n_NAMEFIRS/_PERSEND")),
              QStringLiteral("Piet/Lies/Kees/Anna/Jan/"));
    EXPECT_EQ(errors, 0);
}

TEST_F(SjabSetTagsTest, Variables)
{
    // With one operand the variable's own value is the left side: 7 and _VARADD 5 give 12. With
    // two, the own value is not used: _VARSUB with 3 and 10 gives -7. Division rounds towards
    // zero, so -7 by 2 gives -3 with remainder -1. The list in _VAROUT counts from 0, so 2 picks
    // "twee". A failed operand keeps the old value. One message is split into two literals because
    // a hex escape would otherwise take the "e" of "erd" as another digit.
    RunCases({
        {"_VARDEF(\"v\")_VARIN(\"v\",7)_VARADD(\"v\",5)=_VAROUT(\"v\")", "=12"},
        {"_VARDEF(\"v\")_VARSUB(\"v\",3,10)=_VAROUT(\"v\")", "=-7"},
        {"_VARDEF(\"v\")_VARIN(\"v\",6)_VARMUL(\"v\",-7)=_VAROUT(\"v\")", "=-42"},
        {"_VARDEF(\"v\")_VARDIV(\"v\",-7,2)=_VAROUT(\"v\")", "=-3"},
        {"_VARDEF(\"v\")_VARMOD(\"v\",-7,2)=_VAROUT(\"v\")", "=-1"},
        {"_VARDEF(\"v\")_VARIN(\"v\",4)_VARMIN(\"v\",9)=_VAROUT(\"v\") _VARMAX(\"v\",9)_VAROUT(\"v\")",
         "=4 9"},
        {"_VARDEF(\"v\")_VARABS(\"v\",-5)=_VAROUT(\"v\") _VARIN(\"v\",-8)_VARABS(\"v\")_VAROUT(\"v\")",
         "=5 8"},
        {"_VARDEF(\"a\")_VARIN(\"a\",3)_VARDEF(\"v\")_VARADD(\"v\",\"a\",\"+4\")=_VAROUT(\"v\")", "=7"},
        {"_VARDEF(\"v\")_VARIN(\"v\",2)=_VAROUT(\"v\",\"nul;een;twee\")", "=twee"},
        {"_VARDEF(\"v\")_VARDEL(\"v\")_VARDEL(\"v\")_VAROUT(\"v\")",
         "Variabele 'v' onbekend., op regel 1 van \n"},
        {"_VARDEF(\"v\")_VARDEF(\"v\")", "Variabele 'v' kan niet worden gecre\xC3\xAB"
                                         "erd, op regel 1 van \n"},
        {"_VARDEF(\"v\",1)", "Foutieve parameter bij _VARDEF, op regel 1 van \n"},
        {"_VARDEF(\"v\")_VARIN(\"v\")", "Foutieve parameter bij _VARADD, op regel 1 van \n"},
        {"_VARDEF(\"v\")_VARMUL(1,2)", "Foutieve parameter bij _VARADD, op regel 1 van \n"},
        {"_VARDEF(\"v\")_VARABS(\"v\",1,2)", "Foutieve parameter bij _VARABS, op regel 1 van \n"},
        {"_VARADD(\"w\",1)", "Variabele 'w' onbekend., op regel 1 van \n"},
        {"_VARDEF(\"v\")_VARIN(\"v\",3)_VARADD(\"v\",\"1x\")=_VAROUT(\"v\")",
         "Operand '1x' is niet numeriek., op regel 1 van \n=3"},
    });
}

// Variables count in 64 bits: results past 32 bits are kept; at the edges of
// 64 bits each operation reports "Getal te groot" and keeps the old value.
TEST_F(SjabSetTagsTest, VariableExtremes)
{
    struct Extreme
    {
        const char* start;
        const char* tag;
        const char* message; // empty: none
        const char* value;
    };
    // Dividing the lowest 64-bit value by -1 has no 64-bit result and is reported, while its
    // remainder is simply 0. In C++ both expressions are undefined for these operands, so the
    // remainder cannot be left to the plain operator either. In the case with two operands the old
    // value, 9223372036854775807, must survive although it takes no part in the sum.
    const Extreme cases[] = {
        // Past 32 bits: computed, nothing reported.
        {"2147483647", "_VARADD(\"v\",1)", "", "2147483648"},
        {"-2147483648", "_VARSUB(\"v\",1)", "", "-2147483649"},
        {"65536", "_VARMUL(\"v\",65536)", "", "4294967296"},
        {"-2147483648", "_VARABS(\"v\")", "", "2147483648"},
        {"-2147483648", "_VARDIV(\"v\",-1)", "", "2147483648"},
        {"7", "_VARIN(\"v\",\"99999999999\")", "", "99999999999"},
        {"7", "_VARIN(\"v\",99999999999)", "", "99999999999"},
        {"7", "_VARIN(\"v\",-9223372036854775808)", "", "-9223372036854775808"},
        {"99999999999", "_VARADD(\"v\",1)", "", "100000000000"},
        // The edges of 64 bits.
        {"-9223372036854775808", "_VARDIV(\"v\",-1)", "Getal te groot bij _VARDIV", "-9223372036854775808"},
        {"-9223372036854775808", "_VARMOD(\"v\",-1)", "", ""}, // 0, which writes nothing
        {"9223372036854775807", "_VARADD(\"v\",1)", "Getal te groot bij _VARADD", "9223372036854775807"},
        {"-9223372036854775808", "_VARSUB(\"v\",1)", "Getal te groot bij _VARSUB", "-9223372036854775808"},
        {"-9223372036854775808", "_VARMUL(\"v\",-1)", "Getal te groot bij _VARMUL", "-9223372036854775808"},
        {"4294967296", "_VARMUL(\"v\",4294967296)", "Getal te groot bij _VARMUL", "4294967296"},
        {"-9223372036854775808", "_VARABS(\"v\")", "Getal te groot bij _VARABS", "-9223372036854775808"},
        {"9223372036854775807", "_VARSUB(\"v\",-9223372036854775808,1)", "Getal te groot bij _VARSUB",
         "9223372036854775807"},
        {"7", "_VARDIV(\"v\",0)", "Delen door 0", "7"},
        {"7", "_VARMOD(\"v\",0)", "Delen door 0", "7"},
        {"7", "_VARIN(\"v\",\"99999999999999999999\")", "Getal te groot: 99999999999999999999", "7"},
        {"7", "_VARIN(\"v\",9223372036854775808)", "Getal te groot: 9223372036854775808", "7"},
    };
    for (const Extreme& c : cases) {
        const QString templ = QStringLiteral("_VARDEF(\"v\")_VARIN(\"v\",%1)%2=_VAROUT(\"v\")")
                                  .arg(QString::fromUtf8(c.start), QString::fromUtf8(c.tag));
        SCOPED_TRACE(templ.toStdString());
        const QString message =
            *c.message ? QString::fromUtf8(c.message) + QStringLiteral(", op regel 1 van \n") : QString();
        // The message is written where the tag stood, so it comes before the "=", and the value
        // the variable has afterwards comes behind it. This checks in one comparison that the
        // error was reported and that the old value was kept.
        EXPECT_EQ(Run(templ), message + u'=' + QString::fromUtf8(c.value));
    }
    // A 64-bit value where a tag counts in 32 bits: said, never wrapped.
    RunCases({
        {FIVE "_VARDEF(\"v\")_VARIN(\"v\",4294967297)[_SETEXP(\"E\",\"v\",_SETSTRI)]",
         "[Getal te groot: v (4294967297), op regel 1 van \n]"},
        {FIVE "[_SETEXP(\"E\",4294967297,_SETSTRI)]", "[Getal te groot: 4294967297, op regel 1 van \n]"},
        {FIVE "_VARDEF(\"v\")_VARIN(\"v\",2)[_SETEXP(\"E\",\"v\",_SETSTRI)]", "[b]"},
    });
}

} // namespace

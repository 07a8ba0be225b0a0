// The person, life-event and relation tags and the person sets through
// Sjab::Run on a three-generation tree: Jan with two partners (Anna, married,
// then Bep, registered), a son and a daughter by each (half siblings), an
// adopted son, a grandson, and witnesses of every kind. Also the decimal
// ancestor numbers and the Roman numerals.

#include "reports/SjabExecutor.h"
#include "reports/SjabNummering.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "settings/nsStirwenSettings.h"
#include "reports/StamboomGeneratorFixture.h"
#include "tags/TagTokenNumbers.h"
#include "tree/KleineBoom.h"

#include <cmath>
#include <set>

#include <QDate>

#include <gtest/gtest.h>

using namespace SjabNummer;

namespace {

// Arguments go day, month, year, and must fit the narrower types they are cast to: a day of 300
// would silently become 44.
std::uint32_t Datum(int dag, int maand, int jaar)
{
    return objDate(std::uint8_t(dag), std::uint8_t(maand), std::uint16_t(jaar)).Value();
}

// The values are the person numbers in the tree, so "_CODEINTE" writes 1 for Jan. A name added
// before Els would shift the later ones and push Els onto 10, which Family uses as a literal.
enum : std::uint32_t { Jan = 1, Anna, Bep, Kees, Lies, Mark, Piet, Wim, Els };

// A test builds the tree with Family and then renders templates with Run, which leaves its error
// count and final relation depth in errors and depthAfter.
class SjabPersoonTagsTest : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        // These settings are shared by the whole test program, so both are copied before the lines
        // below change them; TearDown puts the copies back.
        report = nsStirwenSettings::PreferencesReport;
        reportText = nsStirwenSettings::PreferencesReportText;
        // The expected numbers, such as "1.1.1" and "II/a", are written for these four options
        // being off, whatever an earlier test left in them.
        nsStirwenSettings::PreferencesReport.NumberingSub = false;
        nsStirwenSettings::PreferencesReport.NumberingConsecutive = false;
        nsStirwenSettings::PreferencesReportText.DescendentsGeneration = false;
        nsStirwenSettings::PreferencesReportText.DescendentsBranch = false;
    }
    void TearDown() override
    {
        nsStirwenSettings::PreferencesReport = report;
        nsStirwenSettings::PreferencesReportText = reportText;
        KleineBoom::TearDown();
    }

    void Named(std::uint32_t n, std::uint8_t sex, const QString& name, std::uint32_t born,
               const std::function<void(PERSOON&)>& more = {})
    {
        // The name is stored as a text first, because the person record holds the text's number
        // and not the name itself.
        const std::uint32_t first = Tekst(stwf::Voornaam, name);
        Persoon(n, sex, [&](PERSOON& p) {
            p.Voornamen = first;
            p.GeboorteDatum = born;
            // The default argument is an empty std::function, and calling that would throw. It
            // runs last, so a caller can override the name and birth date set above.
            if (more) more(p);
        });
    }

    // Builds in a fixed order: the persons, then Laad, then the two relations, and last the links,
    // which refer to the relations by number.
    void Family()
    {
        const std::uint32_t delft = Tekst(stwf::Plaats, QStringLiteral("Delft"));
        // Jan gets the deceased mark but no death date. "_DEAT" therefore writes 1 for him while
        // "_AGE" has nothing to count to and stays empty.
        Named(Jan, GeslachtMan, QStringLiteral("Jan"), Datum(1, 2, 1900), [](PERSOON& p) {
            p.ZetVlag(PersoonVlag::Overleden, true);
        });
        Named(Anna, GeslachtVrouw, QStringLiteral("Anna"), Datum(1, 3, 1901));
        Named(Bep, GeslachtVrouw, QStringLiteral("Bep"), Datum(1, 4, 1910));
        Named(Kees, GeslachtMan, QStringLiteral("Kees"), Datum(1, 5, 1926));
        Named(Lies, GeslachtVrouw, QStringLiteral("Lies"), Datum(1, 6, 1942));
        Named(Mark, GeslachtMan, QStringLiteral("Mark"), Datum(1, 7, 1945));
        Named(Piet, GeslachtMan, QStringLiteral("Piet"), Datum(1, 8, 1950));
        Named(Wim, GeslachtMan, QStringLiteral("Wim"), Datum(1, 9, 1890));
        Named(Els, GeslachtVrouw, QStringLiteral("Els"), Datum(1, 10, 1891));
        // This person has an unknown sex and no birth date, which covers the third choice of
        // "_SEX": "?" as plain value and "c" out of "a;b;c".
        Named(10, GeslachtOnbekend, QStringLiteral("Nn"), 0);
        Laad();
        // Relation 100 has a church date, a church place and a divorce, so the tags for these have
        // something to write in Anna's round of the partner loop.
        HUWELIJK first(100);
        first.Persoon1 = Jan;
        first.Persoon2 = Anna;
        first.Relatievorm = RelatievormHuwelijk;
        first.KerkDatum = Datum(5, 5, 1925);
        first.KerkPlaats = delft;
        first.ZetScheiding(1);
        ASSERT_TRUE(boom->HuwelijkSchrijven(first));
        // Relation 101 has only its own date. In Bep's round the church place and both divorce
        // tags stay empty, which gives the trailing colons in the expected line.
        HUWELIJK second(101);
        second.Persoon1 = Jan;
        second.Persoon2 = Bep;
        second.Relatievorm = RelatievormPartnerschap;
        second.RelatieDatum = Datum(6, 6, 1940);
        ASSERT_TRUE(boom->HuwelijkSchrijven(second));
        // The last argument ties a link to a relation. Partner, child and marriage-witness links
        // must carry the same 100 or 101, or a loop over one relation would miss them.
        Link(Jan, Anna, RelatiePartner, 0, 100);
        Link(Jan, Bep, RelatiePartner, 0, 101);
        Link(Kees, Jan, RelatieOuder, SubsoortBiologisch, 100);
        Link(Kees, Anna, RelatieOuder, SubsoortBiologisch, 100);
        Link(Lies, Jan, RelatieOuder, SubsoortBiologisch, 101);
        Link(Lies, Bep, RelatieOuder, SubsoortBiologisch, 101);
        // An adopted child still counts as a descendant: Mark gets 1.3 after Kees and Lies when
        // the set is filled without a filter.
        Link(Mark, Jan, RelatieOuder, SubsoortAdoptie, 101);
        Link(Mark, Bep, RelatieOuder, SubsoortAdoptie, 101);
        // Piet has one parent link and no mother. His ancestor list therefore skips number 3: Kees
        // is 2, and through him Jan is 2 * 2 = 4 and Anna 2 * 2 + 1 = 5.
        Link(Piet, Kees, RelatieOuder);
        // Witnesses: the civil marriage and the licence of the first relation,
        // the registration of the second, and Jan's four life events.
        Link(Jan, Wim, RelatieGetuigeHuwelijk, SubsoortBurgerlijk, 100);
        Link(Jan, Els, RelatieGetuigeHuwelijk, SubsoortOndertrouw, 100);
        Link(Jan, Els, RelatieGetuigeRegistratie, 0, 101);
        // For life events the fourth argument picks the event within the kind: 0 is the birth or
        // death, 1 the baptism or burial. So "_BIRWBEGI" lists Wim alone and "_BURWBEGI" Els
        // alone.
        Link(Jan, Wim, RelatieGetuigeGeboorte, 0);
        Link(Jan, Els, RelatieGetuigeGeboorte, 1);
        Link(Jan, Wim, RelatieGetuigeOverlijden, 0);
        Link(Jan, Els, RelatieGetuigeOverlijden, 1);
    }

    // Renders a template from one in-memory text into another, with start as the current person.
    // The executor is new for each call, so its count of seen tags begins at 0 again.
    QString Run(const QString& templ, std::uint32_t start = Jan)
    {
        QString source = templ;
        extendedFile in(source, extendedFile::TextMode);
        in.Open("rb");
        QString written;
        extendedFile out(written, extendedFile::TextMode);
        out.Open("w");
        SjabExecutor::Settings s;
        Executor executor(boom.get(), s);
        executor.job = &job;
        executor.cancelAt = cancelAt;
        // A cancelled run leaves this flag at 1, and the same job serves the next run, so it is
        // cleared first.
        job.cancel = 0;
        Sjab sjab(boom.get(), &job, &executor);
        sjab.ZetOutputExtension(QStringLiteral("txt"));
        // The scope has to be open before the next line, so that it covers both fetching the start
        // person and the run itself.
        nsStirwen::PrivacyScope entry(privacy);
        sjab.Run(in, out, boom->GeefPersoon(start));
        errors = sjab.ErrorCount();
        depthAfter = executor.RelationDepth();
        return written;
    }

    // Cancels the run when a tag of the given token is executed the given time.
    struct Executor : SjabExecutor
    {
        Executor(const Stamboom* tree, const Settings& s) : SjabExecutor(tree, nullptr, s) {}
        int ExecuteTag(Sjab& sjab, const Call& call) override
        {
            // The token is compared first, so seen grows only on a matching tag. The flag is set
            // before the tag executes, and the tag itself is still passed on to the base class.
            if (call.token == cancelAt.first && ++seen == cancelAt.second) job->cancel = 1;
            return SjabExecutor::ExecuteTag(sjab, call);
        }
        // Must point at the run's job before a cancel can trigger, since ExecuteTag writes through
        // it.
        ExportResultaten* job = nullptr;
        // The default never triggers: seen is raised before the comparison, so it is at least 1
        // and cannot equal 0.
        std::pair<std::int32_t, int> cancelAt{-1, 0};
        int seen = 0;
    };

    ExportResultaten job;
    std::pair<std::int32_t, int> cancelAt{-1, 0};
    bool privacy = false;

    // Both results start at -1, so a test that expects 0 fails if it reads them before a run.
    std::int32_t errors = -1;
    std::int32_t depthAfter = -1;
    nsStirwenSettings::TPreferencesReport report;
    nsStirwenSettings::TPreferencesReportText reportText;
};

// The expected text is compared as a whole, including newlines and trailing spaces. The pointers
// are not owned, so a text built at run time must outlive the table.
struct Case
{
    const char* templ;
    std::uint32_t start;
    const char* written;
};

} // namespace

TEST(SjabNummering, DecimalAncestorNumbers)
{
    // A parent's number is twice the child's, plus 1 for the mother: 5 gives 11. ChildNumber
    // halves and drops the remainder, so 11 gives 5 again and the start person's 1 gives 0.
    EXPECT_EQ(ParentNumber(QStringLiteral("5"), 1), QStringLiteral("11"));
    EXPECT_EQ(ParentNumber(QStringLiteral("1"), 0), QStringLiteral("2"));
    EXPECT_EQ(ChildNumber(QStringLiteral("11")), QStringLiteral("5"));
    EXPECT_EQ(ChildNumber(QStringLiteral("1")), QStringLiteral("0"));
    // Halving digit by digit gives a leading zero here, 0500, which must not be written.
    EXPECT_EQ(ChildNumber(QStringLiteral("1000")), QStringLiteral("500"));
    // Twenty-five digits do not fit in 64 bits, so this needs the arithmetic on text. Twice 99...9
    // carries through each position and gains a digit: a 1, twenty-four nines and an 8.
    const QString nines(25, u'9');
    EXPECT_EQ(FatherNumber(nines), QStringLiteral("1") + QString(24, u'9') + QStringLiteral("8"));
    EXPECT_EQ(ChildNumber(FatherNumber(nines)), nines);
    EXPECT_EQ(ChildNumber(MotherNumber(nines)), nines);
    // Numbers compare by value and not as text, where "12" would come before "9".
    EXPECT_EQ(CompareNumbers(QStringLiteral("12"), QStringLiteral("9")), 1);
    EXPECT_EQ(CompareNumbers(QStringLiteral("9"), QStringLiteral("12")), -1);
    EXPECT_EQ(CompareNumbers(QStringLiteral("12"), QStringLiteral("12")), 0);
    EXPECT_EQ(CompareNumbers(QStringLiteral("13"), QStringLiteral("12")), 1);
    // The doubling agrees with machine arithmetic where that still fits.
    QString n = QStringLiteral("1");
    std::uint64_t m = 1;
    // Starting at 1, 62 doublings stay below 2^63, so m cannot overflow. Each third step adds 1,
    // which mixes both parents: 1, 3, 6, 12, 25.
    for (int i = 0; i < 62; ++i) {
        const int a = i % 3 == 0;
        n = ParentNumber(n, a);
        m = 2 * m + std::uint64_t(a);
        ASSERT_EQ(n, QString::number(m));
    }
}

TEST(SjabNummering, RomanNumerals)
{
    struct R
    {
        std::int32_t g, m;
        bool plain, single;
        const char* text;
    };
    // The letters run on past z: 26 is z, 27 aa and 28 ab. The plain rows and the single row write
    // no letter, even with a 1 as second value, and 0 gives an empty text.
    const R cases[] = {
        {1999, 0, true, false, "MCMXCIX"}, {4, 27, false, false, "IV-aa"}, {3, 4, false, false, "III-d"},
        {1, 1, false, true, "I"},           {0, 0, false, false, ""},       {2, 26, false, false, "II-z"},
        {2, 28, false, false, "II-ab"},     {40, 1, true, false, "XL"},     {3888, 0, true, false, "MMMDCCCLXXXVIII"},
    };
    for (const R& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RomanNumeral(c.g, c.m, QStringLiteral("-"), c.plain, c.single), QString::fromUtf8(c.text));
    }
}

TEST_F(SjabPersoonTagsTest, PersonTags)
{
    Family();
    const QDate today = QDate::currentDate();
    // Piet was born on 1 August 1950, so a year is taken off until that day: in 2030, 31 July
    // gives 79 and 1 August gives 80.
    const int years = today.year() - 1950 - (today < QDate(today.year(), 8, 1) ? 1 : 0);
    // Kept in a variable of its own because the table below holds its c_str(), which must stay
    // valid until the loop ends. The point is the literal one after "_AGE".
    const std::string living = std::to_string(years) + ".";
    const std::vector<Case> cases = {
        {"_CODEINTE/_NAMEFIRS/_MALE(\"n;j\")/_FEMA(\"n;j\")/_SEXUN(\"n;j\")/_DEAT", Jan, "1/Jan/j/n/n/1"},
        {"_SEX/_SEX(\"a;b;c\")", Lies, "V/b"},
        {"_SEX/_SEX(\"a;b;c\")", 10, "?/c"},
        {"_AGE.", Jan, "."},             // marked deceased without death or burial date
        {"_AGE.", Piet, living.c_str()}, // living: whole years up to today
        {"_ASCENUM(_FEMA)|x.", Piet, "x."},
        {"_BURI(\"n;j\")/_BURITYPE(\"n;j\").", Piet, "n/n."}, // not deceased: no disposal
        {"_BURI/_BURITYPE.", Jan, "1/2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        EXPECT_EQ(Run(QString::fromUtf8(c.templ), c.start), QString::fromUtf8(c.written));
        EXPECT_EQ(errors, 0);
    }
}

TEST_F(SjabPersoonTagsTest, PartnersRelationEventsAndTheirWitnesses)
{
    Family();
    // Inside a partner loop the partner is the current person. A nested loop therefore goes from
    // Anna and from Bep back to Jan, which gives "Jan/2" twice, the 2 being the depth. Counts of
    // zero write nothing, hence "///1" for Bep's witnesses. A witness loop outside a partner loop
    // is skipped without an error.
    const std::vector<Case> cases = {
        {"_RELAAMOU/_RELAAMOU(_REGI)/_RELA(_TOGE)/_RELA(_MARR)", Jan, "2/1//1"},
        {"_RELABEGI\n_NAMEFIRS:_RELATYPE:_INRELA:_MARCPLAC:_DIV:_DIVSPOK\n_RELAEND\n_INRELA", Jan,
         "Anna:huwelijk:1:Delft:1:1\nBep:geregistreerd partnerschap:1:::\n"},
        {"_RELABEGI(_REGI)\n_NAMEFIRS:_REGI(\"n;j\")/_MARR(\"n;j\")\n_RELAEND\n", Jan, "Bep:j/n\n"},
        {"_RELABEGI\n_RELABEGI\n_NAMEFIRS/_INRELA\n_RELAEND\n_RELAEND\n", Jan, "Jan/2\nJan/2\n"},
        {"_RELABEGI\n_MARWAMOU/_MARWAMOU(_CIVI)/_MARWAMOU(_MARL)/_RERWAMOU\n_RELAEND\n", Jan, "2/1/1/\n///1\n"},
        {"_RELABEGI\n_MARWBEGI\n_NAMEFIRS/_CIVI(\"n;j\")/_NUMB/_AMOU\n_MARWEND\n_RELAEND\n", Jan, "Wim/j/1/2\nEls/n/2/2\n"},
        {"a\n_MARWBEGI\nx\n_MARWEND\nb", Jan, "a\nb"},
        {"_RELABEGI\n_RELAINTE\n_RELAEND\n", Jan, "100\n101\n"},
        {"_BIRW/_BIRWAMOU/_BAPWAMOU/_DERWAMOU/_BURWAMOU", Jan, "1/1/1/1/1"},
        {"_BIRWBEGI\n_NAMEFIRS\n_BIRWEND\n_BURWBEGI\n_NAMEFIRS\n_BURWEND\n", Jan, "Wim\nEls\n"},
        {"a\n_BIRWBEGI\n_NAMEFIRS\n_BIRWEND\nb", Kees, "a\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        EXPECT_EQ(Run(QString::fromUtf8(c.templ), c.start), QString::fromUtf8(c.written));
        EXPECT_EQ(errors, 0);
        EXPECT_EQ(depthAfter, 0);
    }
}

TEST_F(SjabPersoonTagsTest, RelationEventTagsOutsideAPartnerLoopReport)
{
    Family();
    // The name in the message is not always that of the tag: "_CONTDATE" reports as "_MARCDATE"
    // and "_RERE" as "_MARL", while others share the general "Relatietag". The texts are therefore
    // written out and not built from the tag.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"_MARCDATE", "_MARCDATE zonder geldige relatie, op regel 1"},
        {"_CONTDATE", "_MARCDATE zonder geldige relatie, op regel 1"},
        {"_RELAINTE", "_RELAINT zonder geldige relatie, op regel 1"},
        {"_RERE", "_MARL zonder geldige relatie, op regel 1"},
        {"_REDIREAS", "Relatietag zonder geldige relatie, op regel 1"},
        {"_DIVDATE", "Relatietag zonder geldige relatie, op regel 1"},
    };
    for (const auto& [templ, message] : cases) {
        SCOPED_TRACE(templ);
        const QString written = Run(QStringLiteral("x\n") + QString::fromUtf8(templ) + QStringLiteral(" y"));
        EXPECT_TRUE(written.contains(QString::fromUtf8(message).replace(QStringLiteral("regel 1"), QStringLiteral("regel 2"))))
            << written.toStdString();
        EXPECT_TRUE(written.startsWith(QStringLiteral("x\n"))); // the report goes on
    }
}

TEST_F(SjabPersoonTagsTest, DescendantAndAncestorSets)
{
    Family();
    // Descendants come depth first, so Piet follows his father Kees before Lies. A filter closes
    // the gaps: without Lies, Mark moves from 1.3 to 1.2. Piet is alone in his generation and gets
    // III without a letter. As start position, -1 gives Lies, the last but one, and 9, beyond the
    // five members, gives Jan. A set filled with "_PERS" has no descendant numbers, which leaves
    // the space after Kees.
    const std::vector<Case> cases = {
        {"_SETDEF(\"D\")_SETFILL(\"D\",_DESC)_SETBEGI(\"D\")\n_NAMEFIRS _DESCNUM(_DESCSUBN) "
         "_DESCNUM(_DESCROMA,\"/\") _GENENUM _DESCNUM(_DESCORDE)\n_SETEND\n",
         Jan,
         "Jan 1 I 1 1\nKees 1.1 II/a 2 2\nPiet 1.1.1 III 3 3\nLies 1.2 II/b 2 4\nMark 1.3 II/c 2 5\n"},
        {"_SETDEF(\"D\")_SETFILL(\"D\",_DESC,_MALE)_SETBEGI(\"D\")\n_NAMEFIRS _DESCNUM(_DESCSUBN)\n_SETEND\n", Jan,
         "Jan 1\nKees 1.1\nPiet 1.1.1\nMark 1.2\n"},
        {"_SETDEF(\"A\")_SETFILL(\"A\",_ASCE)_SETBEGI(\"A\")\n_NAMEFIRS _ASCENUM _GENENUM\n_SETEND\n", Piet,
         "Piet 1 1\nKees 2 2\nJan 4 3\nAnna 5 3\n"},
        {"_SETDEF(\"A\")_SETFILL(\"A\",_ASCE,_MALE)_SETBEGI(\"A\")\n_NAMEFIRS _ASCENUM\n_SETEND\n", Piet,
         "Piet 1\nKees 2\nJan 4\n"},
        {"_SETDEF(\"D\")_SETFILL(\"D\",_DESC)_SETBEGI(\"D\",-1)\n_NAMEFIRS\n_SETEND\n", Jan, "Lies\n"},
        {"_SETDEF(\"D\")_SETFILL(\"D\",_DESC)_SETBEGI(\"D\",9)\n_NAMEFIRS\n_SETEND\n", Jan, "Jan\n"},
        {"_SETDEF(\"D\")_SETFILL(\"D\",_PERS)_SETBEGI(\"D\")\n_NAMEFIRS _DESCNUM\n_SETEND\n", Kees, "Kees \n"},
        // Loops inside the set take the numbering the set gives the same person.
        {"_SETDEF(\"D\")_SETFILL(\"D\",_DESC)_RELABEGI\n_NAMEFIRS_DESCNUM(_DESCSUBN)\n_RELAEND\n", Kees, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        EXPECT_EQ(Run(QString::fromUtf8(c.templ), c.start), QString::fromUtf8(c.written));
        EXPECT_EQ(errors, 0);
    }
    // These two stand outside the table because they must report an error, while each case there
    // requires an error count of 0.
    EXPECT_TRUE(Run(QStringLiteral("_SETDEF(\"D\",_DESC)")).contains(QStringLiteral("Foutieve parameter bij _SETDEF")));
    EXPECT_TRUE(Run(QStringLiteral("_SETBEGI(\"Q\")\nx\n_SETEND\n")).contains(QStringLiteral("Set Q niet gedefinieerd")));
}

TEST_F(SjabPersoonTagsTest, BreakAndCancelInsideAPartnerLoopRestoreItsState)
{
    Family();
    // After an inner loop left by "_BRK" the outer element reads as before:
    // the relation depth, the current relation and the saved start date.
    const QString tags = QStringLiteral("_INRELA:_RELAINTE:_RELASTAR:_NAMEFIRS");
    // The reference output without an inner loop: one line each for Anna and Bep. The inner loops
    // below write nothing themselves, so the result must match it exactly.
    const QString plain = Run(QStringLiteral("_RELABEGI\n") + tags + QStringLiteral("\n_RELAEND\n"));
    ASSERT_FALSE(plain.isEmpty());
    const std::vector<const char*> inner = {
        "_RELABEGI\n_BRK\n_RELAEND\n",
        "_RELABEGI\n_RELABEGI\n_BRK\n_RELAEND\n_RELAEND\n",
        "_MARWBEGI\n_BRK\n_MARWEND\n",
        "_SETDEF(\"D\")_SETFILL(\"D\",_DESC)_SETBEGI(\"D\")\n_RELABEGI\n_BRK\n_RELAEND\n_SETEND\n",
    };
    for (const char* loop : inner) {
        SCOPED_TRACE(loop);
        // The tail runs after the outer loop has ended. Neither the depth nor the start date may
        // remain from the last partner, so just the two points are written.
        const QString written = Run(QStringLiteral("_RELABEGI\n") + QString::fromUtf8(loop) + tags +
                                    QStringLiteral("\n_RELAEND\n_INRELA.[&_RELASTAR&]."));
        EXPECT_EQ(written, plain + QStringLiteral("..")); // depth 0 writes nothing
        EXPECT_EQ(depthAfter, 0);
    }
    // Cancel inside nested partner loops: the run stops and the depth is back.
    for (int at = 1; at <= 3; ++at) {
        // "_INRELA" executes in the order inner for Anna, outer for Anna, inner for Bep, outer for
        // Bep. The values 1 to 3 thus cancel at depth 2, at depth 1 after a finished inner loop,
        // and at depth 2 in the second round.
        cancelAt = {TagToken::INRELA, at};
        const QString written =
            Run(QStringLiteral("_RELABEGI\n_RELABEGI\n_INRELA\n_RELAEND\n_INRELA\n_RELAEND\nna"));
        // The template writes no names on purpose: "Anna" contains "na", so this check would fail
        // on her instead of on the text after the loops.
        EXPECT_FALSE(written.contains(QStringLiteral("na")));
        EXPECT_EQ(depthAfter, 0);
    }
    cancelAt = {-1, 0};
}

TEST_F(SjabPersoonTagsTest, HiddenPersonShowsNoLifeEvents)
{
    Family();
    // The fixture does not save the privacy settings, so this test restores them in its last line.
    // Use EXPECT in between: a failing ASSERT in this body would return before the restore.
    const nsStirwenSettings::TPreferencesPrivacy saved = nsStirwenSettings::PreferencesPrivacy;
    // A reference to the live settings, so the changes further down take effect in the runs that
    // follow them.
    auto& p = nsStirwenSettings::PreferencesPrivacy;
    p.Active = true;
    p.YearsAfterDeath = 0;
    p.YearsAfterRelation = 75;
    p.YearsAfterBirth = 100;
    p.PublishNothing = false;
    p.PublishName = true;
    p.PublishText = false;
    const QString events = QStringLiteral(
        "_NAMEFIRS/_BIRTDATE/_BIRTPLAC/_BAPT/_DEAT/_BURITYPE/_BIRWAMOU/_BAPWAMOU/_DERWAMOU/_BURWAMOU/_AGE/_RELAAMOU");
    Link(Jan, Piet, RelatieGetuigeGeboorte, 0); // a living witness
    // Jan (deceased) is shown whole; Piet (born 1950, living) keeps his name only.
    const QString shown = Run(events, Jan);
    privacy = true;
    // Piet is a birth witness of Jan here. The equal output shows that a witness who keeps his
    // name is still counted.
    EXPECT_EQ(Run(events, Jan), shown);
    // Twelve tags with eleven slashes between them: after the name each tag must be empty, and a
    // count may not show up as 0.
    EXPECT_EQ(Run(events, Piet), QStringLiteral("Piet///////////"));
    // A witness loop does not list a witness who may not be shown at all.
    p.PublishNothing = true;
    p.PublishName = false;
    const QString witnesses = QStringLiteral("_BIRWBEGI\n_NAMEFIRS\n_BIRWEND\n_BIRWAMOU");
    EXPECT_EQ(Run(witnesses, Jan), QStringLiteral("Wim\n1"));
    privacy = false;
    // The same template without the filter lists Piet again and counts 2, so the lower count above
    // comes from the filter and not from a missing link.
    const QString all = Run(witnesses, Jan);
    EXPECT_TRUE(all.contains(QStringLiteral("Piet\n"))) << all.toStdString();
    EXPECT_TRUE(all.endsWith(u'2')) << all.toStdString();
    nsStirwenSettings::PreferencesPrivacy = saved;
}

namespace {

// Run for trees without the fixture: no job, so no cancelling, and no privacy filter. It checks
// the error count itself, with EXPECT, because ASSERT cannot be used in a function that returns a
// value.
QString RunOn(const Stamboom& boom, const QString& templ, std::uint32_t start)
{
    QString source = templ;
    extendedFile in(source, extendedFile::TextMode);
    in.Open("rb");
    QString written;
    extendedFile out(written, extendedFile::TextMode);
    out.Open("w");
    SjabExecutor executor(&boom, nullptr, SjabExecutor::Settings{});
    Sjab sjab(&boom, nullptr, &executor);
    sjab.ZetOutputExtension(QStringLiteral("txt"));
    nsStirwen::PrivacyScope unfiltered(false);
    sjab.Run(in, out, boom.GeefPersoon(start));
    EXPECT_EQ(sjab.ErrorCount(), 0);
    return written;
}

} // namespace

TEST(SjabVoorouders, PedigreeCollapseListsEachAncestorOnceUnderItsLowestNumber)
{
    // Declared before the tree, so it is destroyed after it and the file's directory outlives the
    // tree that was made in it.
    QTemporaryDir dir;
    std::uint32_t ancestors = 0;
    const std::unique_ptr<Stamboom> boom =
        MaakNeefNichtBoom(dir.filePath(QStringLiteral("Neven.stwf")), 30, &ancestors);
    ASSERT_TRUE(boom);
    const QString written = RunOn(
        *boom, QStringLiteral("_SETDEF(\"A\")_SETFILL(\"A\",_ASCE)_SETBEGI(\"A\")\n_CODEINTE _ASCENUM _GENENUM\n_SETEND\n"), 1);
    const QStringList lines = written.split(u'\n', Qt::SkipEmptyParts);
    // The count includes the start person, who is the first member of the set. Following each path
    // separately would need 2^31 entries for generation 32 alone.
    ASSERT_EQ(std::uint32_t(lines.size()), ancestors);
    std::set<QString> persons, numbers;
    std::map<int, int> perGeneration;
    for (const QString& line : lines) {
        const QStringList f = line.split(u' ');
        ASSERT_EQ(f.size(), 3) << line.toStdString();
        persons.insert(f[0]);
        numbers.insert(f[1]);
        const int generation = f[2].toInt();
        ++perGeneration[generation];
        // Every ancestor has the lowest number it can be reached under: with two
        // couples per generation, 2^(g-1) to 2^(g-1) + 3.
        const std::uint64_t lowest = std::uint64_t(1) << (generation - 1);
        // For generation 5 the accepted numbers are 16 to 19. A field that is no number clears ok
        // and fails as well.
        bool ok = false;
        const std::uint64_t n = f[1].toULongLong(&ok);
        EXPECT_TRUE(ok && n >= lowest && n <= lowest + 3) << line.toStdString();
    }
    // Sets drop duplicates, so equal sizes prove that no person and no number occurs twice.
    EXPECT_EQ(persons.size(), lines.size());
    EXPECT_EQ(numbers.size(), lines.size());
    for (const auto& [generation, count] : perGeneration) EXPECT_LE(count, 4) << generation;
    EXPECT_EQ(perGeneration.size(), 32u); // the youngest, her parents and 30 generations above them
}

TEST(SjabVoorouders, TenThousandGenerationChainNeedsNoDeepStack)
{
    QTemporaryDir dir;
    // The top number is then 2^9999. Since 9999 * log10(2) is about 3009.999, it has 3010 digits,
    // far beyond machine arithmetic.
    constexpr std::uint32_t kGeneraties = 10'000;
    const std::unique_ptr<Stamboom> boom = MaakKetenBoom(dir.filePath(QStringLiteral("Keten.stwf")), kGeneraties);
    ASSERT_TRUE(boom);
    // Start position 0 takes the last member, the farthest forefather, so one line is written
    // instead of 10,000. "_AMOU" still gives the size of the whole set.
    const QString written = RunOn(
        *boom, QStringLiteral("_SETDEF(\"A\")_SETFILL(\"A\",_ASCE)_SETBEGI(\"A\",0)\n_AMOU _GENENUM _CODEINTE _ASCENUM\n_SETEND\n"),
        1);
    const QStringList f = written.trimmed().split(u' ');
    ASSERT_EQ(f.size(), 4) << written.left(200).toStdString();
    EXPECT_EQ(f[0], QString::number(kGeneraties));
    EXPECT_EQ(f[1], QString::number(kGeneraties));
    EXPECT_EQ(f[2], QString::number(kGeneraties));
    // The father line's number is 2^(generations - 1): as many digits as that power has.
    EXPECT_EQ(f[3].size(), qsizetype(std::floor((kGeneraties - 1) * std::log10(2.0))) + 1);
    // The last digits of powers of two repeat as 2, 4, 8, 6, so an odd digit or a 0 would show a
    // lost carry or a wrong doubling.
    EXPECT_TRUE(f[3].endsWith(u'8') || f[3].endsWith(u'6') || f[3].endsWith(u'4') || f[3].endsWith(u'2'));
}

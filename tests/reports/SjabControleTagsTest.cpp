// The control tags through Sjab::Run with the program's executor on a small tree:
// date parts and "_DIFFDATE", date formats, the trace lines of brackets, "|" after
// an empty value, a NUL in a template, the letters of parameter words, "_USES" by
// place, "_TRAN" as text, "_PROGRESS" and the per-tag ticks; the question dialogs
// without a worker and through the worker with a headless run dialog.

#include "reports/SjabExecutor.h"

#include "SjabExpSupport.h"

#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "support/TempDir.h"
#include "tags/TagText.h"
#include "tags/TagTokenNumbers.h"
#include "tree/KleineBoom.h"

#include <gtest/gtest.h>

using namespace TagToken;

namespace {

// Packs a calendar date into the 32-bit value that PERSOON stores. The order here is day, month,
// year, while objDate::Pack below takes the year first, so arguments cannot be moved between the
// two unchanged. The casts cut silently: day and month must fit in 8 bits and the year in 16.
std::uint32_t Datum(int dag, int maand, int jaar)
{
    return objDate(std::uint8_t(dag), std::uint8_t(maand), std::uint16_t(jaar)).Value();
}

// What the run asks of a worker, recorded.
class RecordingWorker : public SjabExpServices
{
public:
    // Counts the StepProgress calls, so a test compares it with the number of steps the bar should
    // have made.
    std::int64_t steps = 0;
    // One entry for each SetProgress call. The progress test reads its size as the number of times
    // a counted progress was started.
    QList<std::int32_t> positions;
    QStringList errors, informations;
    // Stands in for the user: it receives the dialog, may fill in the items, and returns true for
    // OK or false for cancel. Left empty, the dialog counts as cancelled.
    std::function<bool(DSet&)> form;
    int forms = 0;

    void Log(const QString&) override {}
    void ShowError(const QString& text) override { errors.append(text); }
    void ShowInformation(const QString& text) override { informations.append(text); }
    bool AskQuestion(const QString&) override { return false; }
    void SetProgressMax(std::int32_t) override {}
    void SetProgress(std::int32_t position) override { positions.append(position); }
    void StepProgress() override { ++steps; }
    // Reports success without writing, so a run with this worker leaves no file behind through
    // this call.
    bool WriteFile(const QString&, const QString&, std::uint32_t) override { return true; }
    // Vlag marks a dialog that has been put to the user. The first call sets it and returns what
    // the form answers; a later call for the same dialog returns true without asking again. The
    // mark is set before the form runs, so it stands after a cancel too.
    bool ToonDialoog(DSet& dialog) override
    {
        if (dialog.Vlag) return true;
        ++forms;
        dialog.Vlag = 1;
        return form && form(dialog);
    }
};

// Gives write access to an item of the dialog, because At hands out a pointer to const and the
// form callbacks must fill in Nummer. The index is zero-based and is not checked here, so callers
// stay below Count.
SjabDialog& Item(DSet& dialog, std::int32_t index)
{
    return *const_cast<SjabDialog*>(static_cast<const SjabDialog*>(dialog.At(index)));
}

// Person 1 is a man with a surname, a first name, a birth date and a death date; person 2 is a
// woman with only a first name and a birth date. Neither has a name prefix, and many templates
// below lean on that: "_NAMEPREF" is their tag with an empty value.
class ControleTagsTest : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        const std::uint32_t surname = Tekst(stwf::Achternaam, QStringLiteral("Jansen"));
        const std::uint32_t first = Tekst(stwf::Voornaam, QStringLiteral("Piet"));
        Persoon(1, GeslachtMan, [&](PERSOON& p) {
            p.Achternaam = std::int32_t(surname);
            p.Voornamen = first;
            p.GeboorteDatum = Datum(5, 3, 1850);
            p.OverlijdensDatum = Datum(4, 3, 1920);
        });
        Persoon(2, GeslachtVrouw, [&](PERSOON& p) {
            p.Voornamen = first;
            p.GeboorteDatum = Datum(1, 1, 2000);
        });
        Laad();
        // The member initialiser could give the executor only a null tree. It is built again here,
        // after Laad, so that its lookups go to the tree with the two persons.
        executor = SjabExecutor(boom.get(), nullptr, settings);
        job.outputFolder = out.Path();
    }
    void TearDown() override
    {
        // The trace switch is static and outlives a single Sjab. A test that stops between "_ON"
        // and "_OFF" would otherwise put trace lines into the output of the tests after it.
        Sjab::ZetTrace(false);
        KleineBoom::TearDown();
    }

    // Runs a template (from a file when path is given) for a person; answers the
    // top-level text with the messages.
    QString Run(const QString& templ, std::uint32_t person = 1, const QString& path = QString(),
                const QString& extension = QStringLiteral("txt"))
    {
        QString source = path.isEmpty() ? templ : path;
        // Without a path the stream reads the template text itself, and messages then end in "van
        // " with no file name. With a path it reads the file, whose name appears in the trace
        // lines.
        extendedFile in(source, path.isEmpty() ? extendedFile::TextMode : extendedFile::IfNewer);
        in.Open("rb");
        QString written;
        extendedFile messages(written, extendedFile::TextMode);
        messages.Open("w");
        Sjab sjab(boom.get(), &job, &executor);
        sjab.ZetOutputExtension(extension);
        // The templates define their functions with "_FUNCBEGI" in the same text that is run, so
        // the function input is the main input stream.
        sjab.ZetFunctionInput(&in);
        // Without a worker the dialog tags take their built-in answers and nothing is asked or
        // ticked; the tests of progress and forms set useWorker before they call Run.
        if (useWorker) sjab.ZetWorker(&worker);
        // Switches the privacy filter off until this method returns, so it covers the run below.
        // Person 2, born in 2000, must come out unfiltered whatever the preferences are.
        nsStirwen::PrivacyScope unfiltered(false);
        result = sjab.Run(in, messages, boom->GeefPersoon(person));
        // Read while sjab still exists. The count belongs to this one run, and the next call of
        // Run overwrites it.
        errors = sjab.ErrorCount();
        return written;
    }

    TempDir dir;
    TempDir out;
    ExportResultaten job;
    SjabExecutor::Settings settings;
    SjabExecutor executor{nullptr, nullptr, settings};
    RecordingWorker worker;
    bool useWorker = false;
    // Starts at -1, as errors does, so that a test which looks at them before a run cannot mistake
    // the start value for a result.
    int result = -1;
    std::int32_t errors = -1;
};

} // namespace

// A date part such as "_D" has a value only while the parameter list of a date tag is being read,
// and then it describes that tag's date. Outside such a list it is empty, which is not an error.
TEST_F(ControleTagsTest, DatePartsReadTheDateWhoseParametersAreRead)
{
    struct Case
    {
        const char* templ;
        std::uint32_t person;
        const char* expected;
    };
    // From 5-3-1850 to 4-3-1920 is one day short of 70 years, so "_Y" gives 69, and the same comes
    // out with the two dates swapped. In the "_E/_S" case both parts are empty, so the any-of
    // level "[: :]" drops the slash as well. "_LEVL" is empty at the top level and 1 inside a
    // function called from there.
    const Case cases[] = {
        {"_BIRTDATE([:_D-_M-_Y:])", 1, "5-3-1850"},
        {"_BIRTDATE([:_E/_S:])", 1, ""},     // exact and after Christ: no part has a value
        {"_BIRTDATE([:_WD,_W:])", 2, "7,7"}, // 1 January 2000 was a Saturday
        {"_BIRTDATE([:_DIFFDATE(_DEATDATE)_Y:])", 1, "69"},
        {"_DEATDATE([:_DIFFDATE(_BIRTDATE)_Y:])", 1, "69"},
        {"_BIRTDATE([:_DIFFDATE(_DEATDATE)_Y:])", 2, ""}, // no death date: no period
        {"[_D _M _Y]", 1, "[  ]"},                        // no date is being read
        {"_LEVL", 1, ""},
        {"_FUNCBEGI(f)\n[_LEVL]_FUNCEND\nf", 1, "[1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        EXPECT_EQ(Run(QString::fromUtf8(c.templ), c.person), QString::fromUtf8(c.expected));
        EXPECT_EQ(errors, 0);
    }
    // The period's parts are those of the date arithmetic.
    objDate period(Datum(5, 3, 1850));
    // Difference changes the object it is called on: afterwards Year, Month and Day of period hold
    // the length between the two dates and no longer a calendar date. Comparing with it keeps the
    // rules for borrowing days and months out of this test.
    period.Difference(objDate(Datum(4, 3, 1920)));
    EXPECT_EQ(Run(QStringLiteral("_BIRTDATE([:_DIFFDATE(_DEATDATE)_Y/_M/_D:])")),
              QStringLiteral("%1/%2/%3").arg(period.Year()).arg(period.Month()).arg(period.Day()));
}

TEST_F(ControleTagsTest, DatePartsOfQualifiedAndUnknownDates)
{
    struct Case
    {
        std::uint32_t date;
        const char* expected; // "_D _M _Y _E _S _WD"
    };
    // "_E" gives 3 for About, 2 for Before, 1 for After and nothing for Exact. "_S" gives 1 when
    // the last argument of Pack is true, the date before Christ, which also has no weekday.
    // Weekdays count from Sunday as 1, so Tuesday 5 March 1850 is 3. Absent day and month leave
    // their places empty while the spaces between them stay.
    const Case cases[] = {
        {objDate::Pack(1850, 3, 5, objDate::About, false), "5 3 1850 3  3"},
        {objDate::Pack(1850, 3, 5, objDate::Before, false), "5 3 1850 2  3"},
        {objDate::Pack(1850, 3, 5, objDate::After, false), "5 3 1850 1  3"},
        {objDate::Pack(1850, objDate::MonthAbsent, objDate::DayAbsent, objDate::Exact, false), "  1850   "},
        {objDate::Pack(44, 3, 15, objDate::Exact, true), "15 3 44  1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Each case stores person 1 anew, so the tree is dropped and started again. The base SetUp
        // is called and not the fixture's own, which would add its two persons and load them
        // first.
        boom.reset();
        KleineBoom::SetUp();
        Persoon(1, GeslachtMan, [&](PERSOON& p) { p.GeboorteDatum = c.date; });
        Laad();
        // The executor from the previous round was built on a tree that is gone by now, so it has
        // to be replaced before the run.
        executor = SjabExecutor(boom.get(), nullptr, settings);
        EXPECT_EQ(Run(QStringLiteral("_BIRTDATE([:_D _M _Y _E _S _WD:])")), QString::fromUtf8(c.expected));
    }
}

TEST(SjabDateFormat, CodesOfTheFormat)
{
    const std::uint32_t march1850 = Datum(5, 3, 1850);
    // Day and month carry the markers for an absent part here, unlike zeroFields below, where they
    // are present with the value 0. The two print differently: absent gives nothing, while 0 gives
    // "0" for D and M and "?" for a month name.
    const std::uint32_t yearOnly =
        objDate::Pack(1850, objDate::MonthAbsent, objDate::DayAbsent, objDate::Exact, false);
    const std::uint32_t zeroFields = objDate::Pack(1850, 0, 0, objDate::Exact, false);
    struct Case
    {
        std::uint32_t date;
        const char* format;
        const char* expected;
    };
    // A run of letters is cut into the longest codes from the left, and what is left over is read
    // again. "DDDD" is DDD and D, giving "zaterdag1"; "YYYYYY" is YYYY and YY, giving "200000";
    // "YYY" is YY with a loose Y that stays text, giving "00Y". A single Y and small letters are
    // plain text, which keeps "Year" and "Yes" whole. Separators remain when their parts are
    // absent, as in "--1850".
    const Case cases[] = {
        {march1850, "DD-MM-YYYY", "05-03-1850"},
        {march1850, "D MMMM YYYY", "5 maart 1850"},
        {march1850, "D MMM YY", "5 maart 50"},
        {Datum(1, 1, 2000), "DDD D MMMM YYYY", "zaterdag 1 januari 2000"},
        {Datum(1, 1, 2000), "DDDD", "zaterdag1"},
        {Datum(9, 8, 2000), "MMM MMMMM", "aug. augustus8"},
        {Datum(9, 8, 2000), "YYY", "00Y"},
        {Datum(9, 8, 2000), "YYYYYY", "200000"},
        {Datum(9, 8, 5), "YYYY", "0005"},
        {yearOnly, "D-M-YYYY", "--1850"},
        {yearOnly, "MMMM YYYY", " 1850"},
        {yearOnly, "DDD YYYY", " 1850"},
        {zeroFields, "MMMM YYYY", "? 1850"},
        {zeroFields, "D-M-YYYY", "0-0-1850"},
        {zeroFields, "DDD.", "."}, // no weekday without day and month
        {march1850, "Year YYYY", "Year 1850"},
        {march1850, "year YYYY", "year 1850"},
        {march1850, "Yes, D", "Yes, 5"},
        {objDate::Pack(44, 3, 15, objDate::Exact, true), "DDD D-M-YYYY", " 15-3-0044"},
        {0, "DD-MM-YYYY", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(SjabExecutor::FormatDateText(c.date, QString::fromUtf8(c.format)),
                  QString::fromUtf8(c.expected));
    }
}

TEST_F(ControleTagsTest, DateTagWithAFormatAndWithAnEmptyOne)
{
    EXPECT_EQ(Run(QStringLiteral("_BIRTDATE(\"DDD D MMMM YYYY\")"), 2),
              QStringLiteral("zaterdag 1 januari 2000"));
    // An empty format: the ordinary text in the report form of the settings.
    for (const bool names : {false, true}) {
        // Both switches move together, so the loop compares the fully numeric form with the form
        // in words. The settings go in through the constructor, hence the new executor in each
        // round.
        settings.monthNames = names;
        settings.dayNames = names;
        executor = SjabExecutor(boom.get(), nullptr, settings);
        // The expected text comes from objDate itself, so the test pins which form the settings
        // select and not how that form looks.
        const QString expected =
            objDate(Datum(1, 1, 2000)).Text(names ? DateTextType::Words : DateTextType::Numeric, names);
        EXPECT_EQ(Run(QStringLiteral("_BIRTDATE(\"\")"), 2), expected);
    }
}

TEST_F(ControleTagsTest, TraceLinesOfBracketsAndTests)
{
    // The template has to be a file here, because each trace line ends with the file name and the
    // line number, and a template from a text has no name to show.
    const QString path = dir.WriteText(QStringLiteral("spoor.qsj"),
                                       QStringLiteral("a _ON[&_NAME&]\n[&_NAMEPREF&][:_NAMEPREF:]\n"
                                                      "[?_NAME=Piet?]_OFF[&_NAME&]"));
    // A bracket's end swallows the line break after it, so its end line is
    // traced with the line behind it.
    const QString expected = QStringLiteral("a >>AND begi\tRegel    1 spoor.qsj\n"
                                            ">>AND end, true\tRegel    2 spoor.qsj\n"
                                            "Piet>>AND begi\tRegel    2 spoor.qsj\n"
                                            ">>AND end, false\tRegel    2 spoor.qsj\n"
                                            ">>OR begi\tRegel    2 spoor.qsj\n"
                                            ">>OR end, false\tRegel    3 spoor.qsj\n"
                                            ">>TEST begi\tRegel    3 spoor.qsj\n"
                                            ">>Test string:>>Piet[&=&]Piet <<\tRegel    3 spoor.qsj\n"
                                            ">>TEST end, true\tRegel    3 spoor.qsj\n"
                                            "Piet");
    EXPECT_EQ(Run(QString(), 1, path), expected);
    // The switch is static, so the state that the "_OFF" in the template left behind can still be
    // read after the run.
    EXPECT_FALSE(Sjab::TraceOn());
}

TEST_F(ControleTagsTest, AlternativesAfterAnEmptyValue)
{
    struct Case
    {
        const char* templ;
        const char* expected;
    };
    // After an empty value the "|" and the blanks before it disappear and what follows is used,
    // including a blank after the bar: "[_NAMEPREF | _NAME]" gives "[ Piet]". After a value, a tag
    // joined directly to the "|" is skipped, but other text stays with its bar, as in "[Piet |
    // onbekend]". One alternative is skipped at a time, so "[_NAME|_SURN|onbekend]" keeps
    // "|onbekend".
    const Case cases[] = {
        {"[_NAMEPREF | _NAME]", "[ Piet]"},
        {"[_NAMEPREF|_NAME]", "[Piet]"},
        {"[_NAMEPREF | onbekend]", "[ onbekend]"},
        {"[_NAMEPREF|onbekend]", "[onbekend]"},
        {"[_NAMEPREF | \"zonder\"]", "[ \"zonder\"]"},
        {"[_NAMEPREF |]", "[]"},
        {"[_NAMEPREF |", "["},
        {"[&_NAMEPREF | onbekend&]", " onbekend"},
        // In an any-of level the text after the "|" stands in as the value.
        {"[:_NAMEPREF | onbekend:]", " onbekend"},
        {"[:_NAMEPREF | \"zonder\":]", " \"zonder\""},
        {"[:_NAMEPREF | _NAME:]", " Piet"},
        {"[:_NAMEPREF | _SURN:]", " Jansen"},
        {"[:_NAMEPREF |:]", ""},
        {"[:_NAMEPREF | :. niets\n:]", ""},
        {"[:_NAMEPREF:]", ""},
        {"[_DEATDATE(\"DD\") | onbekend]", "[04 | onbekend]"},
        {"[_NAMEPREF |\nonbekend]", "[\nonbekend]"},
        {"[_NAME | onbekend]", "[Piet | onbekend]"},
        {"[_NAME|_SURN]", "[Piet]"},
        {"[_NAME|_SURN|onbekend]", "[Piet|onbekend]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        EXPECT_EQ(Run(QString::fromUtf8(c.templ)), QString::fromUtf8(c.expected));
    }
}

TEST_F(ControleTagsTest, NulEndsTheTemplateWhereverItStands)
{
    struct Case
    {
        QString templ;
        const char* expected;
    };
    // Kept as a separate character and joined with "+", so the QString carries its full length and
    // the NUL becomes part of the template instead of ending the literal.
    const QChar nul(u'\0');
    // What was read before the NUL still counts. A tag name cut short is no tag and is written as
    // text, "_NA". A parameter cut short is used as far as it goes, although quote and bracket are
    // never closed: "DD" gives "05" and "_TRAN(ab" gives "ab". A NUL in a comment ends the
    // template too, so the "_NAME" on the next line is not reached.
    const Case cases[] = {
        {QStringLiteral("voor ") + nul + QStringLiteral("_NAME"), "voor "},
        {QStringLiteral("_NAME") + nul + QStringLiteral(" na"), "Piet"},
        {QStringLiteral("_NA") + nul + QStringLiteral("ME na"), "_NA"},
        {QStringLiteral("_BIRTDATE(\"DD") + nul + QStringLiteral("\") na"), "05"},
        {QStringLiteral("_TRAN(ab") + nul + QStringLiteral("c) na"), "ab"},
        {QStringLiteral("x :. opmerking") + nul + QStringLiteral("\n_NAME"), "x "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Run(c.templ), QString::fromUtf8(c.expected)) << "from a text";
        // The same template goes through the file reader as well, with the NUL as a zero byte in
        // the UTF-8 data. Both ways of reading must stop at the same place.
        QByteArray bytes = c.templ.toUtf8();
        const QString path = dir.Write(QStringLiteral("nul.qsj"), bytes);
        EXPECT_EQ(Run(QString(), 1, path), QString::fromUtf8(c.expected)) << "from a file";
    }
}

TEST(SjabParameterWords, LettersOfParametersAndOfTemplateWords)
{
    struct Case
    {
        char16_t c;
        bool templateWord;
        bool parameterWord;
    };
    // The two tests differ in the upper half of Latin-1: U+00C0, U+00D7, U+00E9 and U+00FE belong
    // to a template word but end a parameter word, and U+00FF belongs to neither. It goes by code
    // and not by being a letter, since U+00D7 is the multiplication sign. From U+0100 on the
    // samples mostly agree again, except U+20C0.
    const Case cases[] = {
        {u'a', true, true},        {u'Z', true, true},       {u'7', true, true},
        {u'_', true, true},        {u'\u00C0', true, false}, {u'\u00E9', true, false},
        {u'\u00D7', true, false},  {u'\u00FE', true, false}, {u'\u00FF', false, false},
        {u'\u00B5', false, false}, {u'-', false, false},     {u'\u0100', true, true},
        {u'\u4E2D', true, true},   {u'\u01C0', true, true},  {u'\u20C0', true, false},
        {u'\u2014', false, false},
    };
    for (const Case& c : cases) {
        // Cast to a number because several of these characters would not be readable in a failure
        // message.
        SCOPED_TRACE(int(c.c));
        EXPECT_EQ(TagText::IsWordChar(c.c), c.templateWord);
        EXPECT_EQ(Sjab::ParameterWordChar(c.c), c.parameterWord);
        // In a parameter list the word ends before a letter it does not take.
        QString text = QStringLiteral("(a") + QChar(c.c) + QStringLiteral("b)");
        extendedFile in(text, extendedFile::TextMode);
        in.Open("rb");
        QString sink;
        extendedFile out(sink, extendedFile::TextMode);
        out.Open("w");
        // Reading a parameter list of plain words needs no tree, job or executor, so all three can
        // be null here.
        Sjab sjab(nullptr, nullptr, nullptr);
        ParmArray parms;
        environment env;
        // An assertion and not an expectation, because the next line reads the first parameter.
        // The test asks for at least one and leaves open what becomes of the "b" behind a refused
        // character.
        ASSERT_GE(sjab.ParseParameters(in, out, parms, nullptr, env), 1);
        // For '7' the list "(a7b)" gives the single word "a7b"; for '-' the list "(a-b)" gives "a"
        // as its first parameter.
        EXPECT_EQ(parms[0].text, c.parameterWord ? QStringLiteral("a") + QChar(c.c) + QStringLiteral("b")
                                                 : QStringLiteral("a"));
    }
}

TEST_F(ControleTagsTest, EachUsesTakesTheDigitOfItsOwnLibrary)
{
    // Holds the library in "lib Stirwen", apart from dir, where the template and the other two
    // libraries are. The difference in place is what makes the digits differ.
    TempDir templates;
    templates.WriteText(QStringLiteral("lib Stirwen/tweede.qsjl"), QStringLiteral(":. tweede\n"));
    dir.WriteText(QStringLiteral("eerste.qsjl"), QStringLiteral(":. eerste\n"));
    dir.WriteText(QStringLiteral("derde.qsjl"), QStringLiteral(":. derde\n"));
    job.templatesFolder = templates.Path();
    const QString path = dir.WriteText(QStringLiteral("bieb.qsj"),
                                       QStringLiteral("_FUNCBEGI(f)\n<_USES(tweede)>_FUNCEND\n"
                                                      "_USES(eerste)_NAMEPREF?_BEGI\n_USES(derde)_END\n"
                                                      "f f _USES(ontbreekt).\n"));
    const QString text = Run(QString(), 1, path);
    EXPECT_EQ(errors, 0) << text.toStdString();
    // "_USES(eerste)" finds its library beside the template and writes 1. The one inside f finds
    // its library under the templates folder and writes 4 at both calls. "_USES(derde)" stands in
    // a block whose test is empty, so it writes nothing, and the missing library leaves nothing
    // before the full stop either.
    EXPECT_EQ(text.trimmed(), QStringLiteral("1<4> <4> ."));
}

TEST_F(ControleTagsTest, TranslationIsTextNotTemplate)
{
    const QString table =
        dir.Write(QStringLiteral("t.qtr"), QByteArray("\"open\" \"_WRITBEGI(x.txt)<b>dicht</b>_WRITEND\"\r\n"
                                                      "\"leeg\" \"&\"\r\n"
                                                      "\"zaterdag\" \"Saturday\"\r\n"
                                                      "\"jan.\" \"Jan\"\r\n"
                                                      "\"januari\" \"January\"\r\n"));
    // The table goes into the one shared Translate instance, so it applies to every run until
    // Clear below. Without it the expectations that follow would mean nothing, hence the
    // assertion.
    ASSERT_TRUE(Translate::Instance().LoadTable(table, QString()));
    struct Case
    {
        const char* templ;
        const char* extension;
        const char* expected;
    };
    // The key is looked up without the blanks around it, so " open " finds "open". The translation
    // is then written as text: "_WRITBEGI" in it is not carried out, and with html as the
    // extension its angle brackets and "&" are escaped. A key that is not in the table gives its
    // own text.
    const Case cases[] = {
        {"_TRAN(\" open \")", "txt", "_WRITBEGI(x.txt)<b>dicht</b>_WRITEND"},
        {"_TRAN(open)", "html", "_WRITBEGI(x.txt)&lt;b&gt;dicht&lt;/b&gt;_WRITEND"},
        {"_TRAN(leeg)", "html", "&amp;"},
        {"_TRAN(anders)", "txt", "anders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        EXPECT_EQ(Run(QString::fromUtf8(c.templ), 1, QString(), QString::fromUtf8(c.extension)),
                  QString::fromUtf8(c.expected));
    }
    // Weekday names and short month names of date formats are translated, full month names not.
    EXPECT_EQ(Run(QStringLiteral("_BIRTDATE(\"DDD D MMM, MMMM\")"), 2), QStringLiteral("Saturday 1 Jan, januari"));
    // Other tests expect Dutch day and month names, so the shared table must be emptied again
    // before this one ends.
    Translate::Instance().Clear();
    // Had the "_WRITBEGI" in the translation been run as a tag, x.txt would be in the output
    // folder.
    EXPECT_TRUE(QDir(out.Path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ControleTagsTest, ProgressCountsOnlyWhenStartedAboveTen)
{
    useWorker = true;
    struct Case
    {
        std::int32_t total;
        int ticks;
        std::int64_t steps;
        int starts;
    };
    // A total of 10 or less starts nothing. Above that the whole count is spread over 100 steps
    // and fractions are carried along: 1 tick of 11 is 9 steps and 11 ticks are 100; 1 tick of 200
    // is half a step and gives 0, and the second tick makes it 1.
    const Case cases[] = {
        {5, 5, 0, 0},       {10, 10, 0, 0}, {11, 11, 100, 1}, {11, 1, 9, 1},
        {200, 200, 100, 1}, {200, 1, 0, 1}, {200, 2, 1, 1},   {3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        // A fresh recorder for each case, since steps and positions would otherwise add up over
        // the cases.
        worker = RecordingWorker();
        QString templ = QStringLiteral("_PROGRESS(%1)\n").arg(c.total);
        for (int i = 0; i < c.ticks; ++i)
            templ += QStringLiteral("_PROGRESS\n");
        EXPECT_EQ(Run(templ), QString());
        EXPECT_EQ(worker.steps, c.steps);
        EXPECT_EQ(worker.positions.size(), c.starts);
    }
    // A parameter that is no number is reported; two parameters do nothing.
    worker = RecordingWorker();
    EXPECT_EQ(Run(QStringLiteral("_PROGRESS(x)_PROGRESS(\"1a\")_PROGRESS(20,3)_PROGRESS")),
              QStringLiteral("Variabele 'x' onbekend., op regel 1 van \n"
                             "Operant '1a' is niet numeriek., op regel 1 van \n"));
    // Neither the two faulty totals nor the call with two parameters started a count, so the bare
    // "_PROGRESS" at the end has nothing to advance.
    EXPECT_EQ(worker.steps, 0);
}

TEST_F(ControleTagsTest, TagsTickTheBarUntilProgressCounts)
{
    useWorker = true;
    QString tags;
    for (int i = 0; i < 12000; ++i)
        tags += QStringLiteral("_CODE ");
    Run(tags);
    // A step takes 5000 tags, so 12000 tags give 2 steps and leave 2000 over.
    EXPECT_EQ(worker.steps, 2);
    worker = RecordingWorker();
    // Once a template starts its own count, the ticks per tag stop; otherwise the bar would be
    // moved from two sides. No bare "_PROGRESS" follows, so the result is 0 steps.
    Run(QStringLiteral("_PROGRESS(20)") + tags);
    EXPECT_EQ(worker.steps, 0);
    // Template-function calls tick as well.
    worker = RecordingWorker();
    QString calls = QStringLiteral("_FUNCBEGI(f)\n_FUNCEND\n");
    for (int i = 0; i < 2500; ++i)
        calls += QStringLiteral("f ");
    Run(calls);
    EXPECT_EQ(worker.steps, 1);
}

TEST_F(ControleTagsTest, DialogsWithoutAWorker)
{
    // Three choices with the numbers 10, 20 and 30, put before each case. Every Run makes a new
    // Sjab, so the dialog has to be defined again each time.
    const QString define =
        QStringLiteral("_DIALDEF(k,_DIALRADIO)_DIALADD(k,\"a\",\"\",10)_DIALADD(k,\"b\",\"\",20)"
                       "_DIALADD(k,\"c\",\"\",30)");
    struct Case
    {
        const char* use;
        const char* expected;
    };
    // An index counts from 1. Zero and below count back from the last item: 3 + 0 is the third, 3
    // - 1 the second. Whatever falls outside the list, such as 4 or -3, gives the first item, 10.
    // An index above 32 bits is reported and not cut: 4294967297 would otherwise wrap round to 1.
    // Without an index a radio dialog gives the position of the chosen item. A dialog without
    // items is reported as undefined.
    const Case cases[] = {
        {"[_DIALEXP(k,1)]", "[10]"},
        {"[_DIALEXP(k,3)]", "[30]"},
        {"[_DIALEXP(k,0)]", "[30]"},
        {"[_DIALEXP(k,-1)]", "[20]"},
        {"[_DIALEXP(k,-2)]", "[10]"},
        {"[_DIALEXP(k,-3)]", "[10]"},
        {"[_DIALEXP(k,4)]", "[10]"},
        {"[_DIALEXP(k,\"2\")]", "[20]"},
        {"[_DIALEXP(k)]", "[1]"},
        {"_VARDEF(i)_VARADD(i,2)[_DIALEXP(k,i)]", "[20]"},
        {"[_DIALEXP(k,x)]", "[Variabele 'x' onbekend., op regel 1 van \n]"},
        {"[_DIALEXP(k,99999999999)]", "[Getal te groot: 99999999999, op regel 1 van \n]"},
        {"[_DIALEXP(k,4294967297)]", "[Getal te groot: 4294967297, op regel 1 van \n]"},
        {"[_DIALEXP(k,-2147483648)]", "[10]"},
        {"_DIALDEL(k)[_DIALEXP(k)]", "[Dialoog k niet gedefinieerd, op regel 1 van \n]"},
        {"_DIALCLR(q)", "Dialoog q niet gedefinieerd, op regel 1 van \n"},
        {"_DIALADD(q,\"a\")", "Dialoog q niet gedefinieerd, op regel 1 van \n"},
        {"_DIALADD(5)", "Dialoogaanroep met onjuiste of geen parameters, op regel 1 van \n"},
        {"[_DIALEXP(5)]", "[Dialoog aanroep met onjuiste of geen parameters, op regel 1 van \n]"},
        {"_DIALDEF(q)", "Dialoogaanroep met onjuiste of geen parameters, op regel 1 van \n"},
        {"_DIALDEF(q,\"x\")", "Tweede parameter niet herkend als token, op regel 1 van \n"},
        {"_DIALDEF(5,_DIALRADIO)_DIALADD(5,\"a\")",
         "Dialoogaanroep met onjuiste of geen parameters, op regel 1 van \n"},
        {"_DIALDEF(q,_DIALRADIO)[_DIALEXP(q)]", "[Dialoog q niet gedefinieerd, op regel 1 van \n]"},
        {"_DIALERR(\"fout\")_DIALINFO(\"info\")", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use);
        EXPECT_EQ(Run(define + QString::fromUtf8(c.use)), QString::fromUtf8(c.expected));
    }
    // The first item whose number is not 0; none gives nothing; edit dialogs
    // give the value text of an item and want an index.
    EXPECT_EQ(Run(QStringLiteral("_DIALDEF(v,_DIALCHECK)_DIALADD(v,\"a\",\"\",0)_DIALADD(v,\"b\")"
                                 "_DIALADD(v,\"c\",\"\",7)[_DIALEXP(v)]")),
              QStringLiteral("[3]"));
    // The only item has the number 0, which means not chosen, so there is no position to give and
    // the brackets stay empty without a message.
    EXPECT_EQ(Run(QStringLiteral("_DIALDEF(v,_DIALCHECK)_DIALADD(v,\"a\",\"\",0)[_DIALEXP(v)]")),
              QStringLiteral("[]"));
    // The value text of an edit dialog is data, so it is escaped for html. Without an index there
    // is no telling which field is meant, and a message takes the place of the value.
    EXPECT_EQ(
        Run(QStringLiteral("_DIALDEF(e,_DIALEDIT)_DIALADD(e,\"Naam\",\"<Jan>\")[_DIALEXP(e,1)][_DIALEXP(e)]"),
            1, QString(), QStringLiteral("html")),
        QStringLiteral("[&lt;Jan&gt;][Dialoog e: Geen index opgegeven, op regel 1 van \n]"));
    EXPECT_EQ(
        Run(QStringLiteral("_DIALDEF(n,_DIALNEDI)_DIALADD(n,\"Aantal\",\"\",4)[_DIALEXP(n,1)][_DIALEXP(n)]")),
        QStringLiteral("[4][Dialoog n: Geen index opgegeven, op regel 1 van \n]"));
}

TEST_F(ControleTagsTest, DialogDefinitionsReachTheForm)
{
    useWorker = true;
    struct Case
    {
        const char* define;
        const char* title;
        const char* text;
        std::int32_t width;
        std::int32_t kind;
    };
    // A width is held between 50 and 2000, and 170 is used when none was given. Parameters are
    // taken by place and kind: a number where the title or the text belongs is ignored and does
    // not move up to become the width. 4294967496 is 200 above 2 to the power 32; it gives 170 and
    // not the 200 that cutting to 32 bits would leave.
    const Case cases[] = {
        {"_DIALDEF(d,_DIALRADIO)", "Sjabloon dialoog", "", 170, kDialRadio},
        {"_DIALDEF(d,_DIALCHECK,\"Titel\",\"Tekst\",300)", "Titel", "Tekst", 300, kDialCheck},
        {"_DIALDEF(d,_DIALEDIT,\"Titel\",\"Tekst\",10)", "Titel", "Tekst", 50, kDialEdit},
        {"_DIALDEF(d,_DIALNEDI,\"Titel\",\"Tekst\",5000)", "Titel", "Tekst", 2000, kDialNEdi},
        {"_DIALDEF(d,_DIALRADIO,300)", "Sjabloon dialoog", "", 170, kDialRadio},
        {"_DIALDEF(d,_DIALRADIO,\"T\",400)", "T", "", 170, kDialRadio},
        {"_DIALDEF(d,_DIALRADIO,\"T\",\"U\",4294967496)", "T", "U", 170, kDialRadio},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.define);
        worker = RecordingWorker();
        DSet seen;
        std::vector<SjabDialog> items;
        // The dialog belongs to the run, which is over when the expectations are checked, so the
        // callback copies the fields and the items while they exist.
        worker.form = [&](DSet& d) {
            seen.Titel = d.Titel;
            seen.Tekst = d.Tekst;
            seen.Breedte = d.Breedte;
            seen.ItemSoort = d.ItemSoort;
            for (std::int32_t i = 0; i < std::int32_t(d.Count()); ++i)
                items.push_back(Item(d, i));
            return true;
        };
        // Defining a dialog does not show it; the "_DIALEXP" at the end does, and only then is the
        // form called. The items are added first so that the form sees all four.
        Run(QString::fromUtf8(c.define) +
            QStringLiteral("_DIALADD(d,\"L\",\"W\",5)_DIALADD(d,\"M\")_DIALADD(d,6,7)"
                           "_DIALADD(d,\"N\",\"\",99999999999)_DIALEXP(d,1)"));
        EXPECT_EQ(errors, 0);
        EXPECT_EQ(seen.Titel, QString::fromUtf8(c.title));
        EXPECT_EQ(seen.Tekst, QString::fromUtf8(c.text));
        EXPECT_EQ(seen.Breedte, c.width);
        EXPECT_EQ(seen.ItemSoort, c.kind);
        ASSERT_EQ(items.size(), 4u);
        EXPECT_EQ(items[0].Label, QStringLiteral("L"));
        EXPECT_EQ(items[0].Waarde, QStringLiteral("W"));
        EXPECT_EQ(items[0].Nummer, 5);
        EXPECT_EQ(items[1].Label, QStringLiteral("M"));
        EXPECT_EQ(items[1].Nummer, kGeenNummer);
        EXPECT_TRUE(items[2].Label.isEmpty()); // parameters of another kind are not taken
        EXPECT_EQ(items[2].Nummer, kGeenNummer);
        EXPECT_EQ(items[3].Nummer, kGeenNummer); // does not fit in 32 bits: no number
    }
    worker = RecordingWorker();
    // A parameter that is not a text is reported as faulty input, and for "_DIALINFO" this also
    // goes to ShowError. That is why there are three errors and one information.
    Run(QStringLiteral("_DIALERR(\"fout\")_DIALINFO(\"info\")_DIALERR(_SURN)_DIALINFO(3)"));
    EXPECT_EQ(worker.errors, (QStringList{QStringLiteral("fout"), QStringLiteral("Foutieve invoer"),
                                          QStringLiteral("Foutieve invoer")}));
    EXPECT_EQ(worker.informations, QStringList{QStringLiteral("info")});
}

namespace {

// Runs a template as a whole job: SjabExp in its own thread, with a headless window that takes the
// log lines and answers the forms. Person 1 has just a first name, enough to see whether text
// after a dialog was still written.
class DialogJobTest : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        const std::uint32_t first = Tekst(stwf::Voornaam, QStringLiteral("Piet"));
        Persoon(1, GeslachtMan, [&](PERSOON& p) { p.Voornamen = first; });
        Laad();
    }
    // Runs the template as a job through the worker for the dialog (the
    // fixture's own by default); answers the job's status.
    std::int32_t Run(const QString& templ, HeadlessRapport* dialog = nullptr,
                     std::int64_t gap = SjabExp::kProgressGapMs)
    {
        HeadlessRapport& shown = dialog ? *dialog : venster;
        job.Prepare(dir.WriteText(QStringLiteral("vraag.qsj"), templ), out.Path(), boom.get(),
                    boom->GeefPersoon(1), QString(), false, &shown);
        SjabExp worker(job, &shown);
        worker.ZetProgressGap(gap);
        // The filter setting is kept per thread, so a PrivacyScope in the test's thread would not
        // reach the worker. It is set by the worker's thread id, before Start, so that the first
        // person read is already unfiltered.
        nsStirwen::ZetPrivacyPerThread(worker.ThreadID(), false);
        job.status = ExportResultaten::Gestart;
        worker.Start();
        // The counters, the status and the window's lines are written by the worker thread, so
        // they are read after it has ended.
        worker.WaitFor();
        updates = worker.ProgressUpdates();
        position = worker.ProgressPosition();
        return job.status.load();
    }
    QString Log() const { return venster.lines.join(u'\n'); }

    TempDir dir;
    TempDir out;
    ExportResultaten job;
    HeadlessRapport venster;
    std::int64_t updates = 0;
    std::int32_t position = -1;
};

// A run dialog that counts the bar's updates.
class CountingRapport : public HeadlessRapport
{
public:
    int updates = 0;
    // Counts first and then passes the values on, so maximum and position of the base class remain
    // usable in the test.
    void ToonVoortgang(std::int32_t max, std::int32_t pos) override
    {
        ++updates;
        HeadlessRapport::ToonVoortgang(max, pos);
    }
};

} // namespace

TEST_F(DialogJobTest, AnswersOfTheQuestionForm)
{
    const QString radio = QStringLiteral("_DIALDEF(k,_DIALRADIO,\"Kies\")_DIALADD(k,\"a\")_DIALADD(k,\"b\")"
                                         "_DIALADD(k,\"c\")");
    int asked = 0;
    venster.form = [&](DSet& d) {
        ++asked;
        // Chooses the third item of a radio dialog and sets the others to 0. The condition before
        // the "?" is the whole "&&" expression, so every other item gets 0.
        for (std::int32_t i = 0; i < std::int32_t(d.Count()); ++i)
            Item(d, i).Nummer = d.ItemSoort == kDialRadio && i == 2 ? 1 : 0;
        return true;
    };
    EXPECT_EQ(Run(radio + QStringLiteral("[_DIALEXP(k)][_DIALEXP(k)]")), ExportResultaten::Klaar);
    // The second "_DIALEXP(k)" uses the answer that was already given, so the form appears once
    // although the position 3 is written twice.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Log().contains(QStringLiteral("[3][3]"))) << Log().toStdString();

    // A new window drops both the lines and the form of the first half, so the form has to be set
    // again after it.
    venster = HeadlessRapport();
    venster.form = [&](DSet& d) {
        ++asked;
        for (std::int32_t i = 0; i < std::int32_t(d.Count()); ++i)
            Item(d, i).Nummer = 0;
        return true;
    };
    asked = 0;
    EXPECT_EQ(Run(QStringLiteral("_DIALDEF(v,_DIALCHECK)_DIALADD(v,\"x\")_DIALADD(v,\"y\")[_DIALEXP(v)]"
                                 "_DIALCLR(v)[_DIALEXP(v)]")),
              ExportResultaten::Klaar);
    EXPECT_EQ(asked, 2); // cleared: asked again
    EXPECT_TRUE(Log().contains(QStringLiteral("[][]"))) << Log().toStdString();
}

TEST_F(DialogJobTest, CancelOfTheFormEndsTheJob)
{
    int asked = 0;
    venster.form = [&](DSet&) {
        ++asked;
        return false;
    };
    // The item has the number 1, so without the cancel the brackets would hold a position. The
    // closing bracket and the text after it must stay away, which shows that the run stops inside
    // the tag.
    EXPECT_EQ(
        Run(QStringLiteral("voor _DIALDEF(k,_DIALRADIO)_DIALADD(k,\"a\",\"\",1)[_DIALEXP(k)] na _NAME")),
        ExportResultaten::Afgebroken);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(venster.lines.contains(QStringLiteral("Export afgebroken")));
    EXPECT_FALSE(Log().contains(QStringLiteral("Piet")));
    EXPECT_FALSE(Log().contains(QStringLiteral("]")));
    EXPECT_FALSE(Log().contains(QStringLiteral(" na")));
}

TEST_F(DialogJobTest, ALongRunSendsAtMostAThousandUpdates)
{
    // About 25 tags a pass: 400,000 passes are 10,000,000 tags, 2000 steps of
    // the bar; 250,000 passes without the least time between updates still
    // take 1250 steps, more than the bound on the count lets through.
    const auto templ = [](int passes) {
        // One pass of the loop: a counter that goes up by 1 and twenty cheap tags to load the tick
        // count. The loop ends through "_BRK" when the counter reaches the number of passes.
        QString pass = QStringLiteral("_VARADD(i,1)");
        for (int i = 0; i < 20; ++i)
            pass += QStringLiteral(" _NUMB");
        return QStringLiteral("_VARDEF(i)_LOOPBEGI\n") + pass +
               QStringLiteral("[?_VAROUT(i)=%1?]?_BEGI\n_BRK\n_END\n_LOOPEND\nklaar").arg(passes);
    };
    for (const std::int64_t gap : {SjabExp::kProgressGapMs, std::int64_t(0)}) {
        SCOPED_TRACE(gap);
        CountingRapport counting;
        EXPECT_EQ(Run(templ(gap == 0 ? 250000 : 400000), &counting, gap), ExportResultaten::Klaar);
        EXPECT_LE(counting.updates, SjabExp::kProgressUpdates);
        if (gap == 0) {
            // With no least time between updates, the bound on their number is the only brake, and
            // 1250 steps are enough to reach it exactly. With the normal gap the number depends on
            // the speed of the machine, so there just the upper bound is checked.
            EXPECT_EQ(counting.updates, SjabExp::kProgressUpdates);
        }
        // What the worker says it sent must equal what the window received, so no update is lost
        // or doubled between the threads.
        EXPECT_EQ(counting.updates, updates);
        // The last position the run reached reaches the dialog.
        EXPECT_EQ(counting.maximum, 1000);
        EXPECT_EQ(counting.position, position);
    }
}

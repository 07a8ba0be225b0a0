// The template interpreter: parameters, the loop of one level with its
// alternatives, tests and brackets, the check pass, libraries, modifiers and
// escaping, the bounds of loops and nesting, and what a failed run leaves of its
// report files. Templates run through Sjab::Run with the test double of
// SjabFixture.h behind the tag executor.

#include "reports/Sjab.h"
#include "reports/SjabFixture.h"

#include "dates/objDate.h"
#include "platform/StwError.h"
#include "tags/TagTokenNumbers.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The shared starting data: two filled texts, two empty ones and three numbers. Each caller gets
// its own copy and may alter it freely. Empty texts and the number 0 count as "no value" in the
// templates below. _SEX is 2, and lists count from 0, so its default list M;V;? gives the third
// item, "?".
SjabTestExecutor Person()
{
    SjabTestExecutor e;
    e.texts = {{QStringLiteral("_SURN"), QStringLiteral("Jansen")},
               {QStringLiteral("_NAME"), QStringLiteral("Piet")},
               {QStringLiteral("_NAMEPREF"), QString()},
               {QStringLiteral("_CODE"), QString()}};
    e.numbers = {{QStringLiteral("_SEX"), 2}, {QStringLiteral("_AMOU"), 1}, {QStringLiteral("_NUMB"), 0}};
    e.defaultLists = {{QStringLiteral("_SEX"), QStringLiteral("M;V;?")}};
    return e;
}

// ---- Parameters ----

struct ParmCase
{
    const char16_t* text;
    int count;
    // Must hold exactly count entries, because the comparing loop indexes it up to count. Text and
    // value are fillers where the type does not use them.
    std::vector<std::tuple<int, QString, int>> parms; // type, text, value (number or token)
    // The input still unread after the call, which shows how far the parser moved the position.
    const char16_t* rest;
};

TEST(SjabParameters, ListsAsTheParserReadsThem)
{
    // The edge cases fix where reading stops. Without a bracket the skipped spaces are given back.
    // A number ends at its first non-digit, so (12ab) yields 12 and leaves "ab)". An empty place
    // before a comma is a Tag with token 0, but a trailing comma adds nothing. A seventh value
    // stays unread together with its comma. A missing closing quote takes the text up to the end
    // of the input.
    const std::vector<ParmCase> cases = {
        {u"   (html, 2)X", 2, {{Parm::Text, QStringLiteral("html"), 0}, {Parm::Number, {}, 2}}, u"X"},
        {u"   X", 0, {}, u"   X"},
        {u"(a, \"b c\", 12, -3)", 4,
         {{Parm::Text, QStringLiteral("a"), 0}, {Parm::Text, QStringLiteral("b c"), 0}, {Parm::Number, {}, 12},
          {Parm::Number, {}, -3}},
         u""},
        {u"(12ab)", 1, {{Parm::Number, {}, 12}}, u"ab)"},
        {u"(, x)", 2, {{Parm::Tag, {}, 0}, {Parm::Text, QStringLiteral("x"), 0}}, u""},
        {u"()", 0, {}, u""},
        {u"(x,)", 1, {{Parm::Text, QStringLiteral("x"), 0}}, u""},
        {u"(1,2,3,4,5,6,7)", 6,
         {{Parm::Number, {}, 1}, {Parm::Number, {}, 2}, {Parm::Number, {}, 3}, {Parm::Number, {}, 4},
          {Parm::Number, {}, 5}, {Parm::Number, {}, 6}},
         u",7)"},
        {u"(_SURN)", 1, {{Parm::Tag, {}, TagToken::SURN}}, u""},
        {u"(-x)", 1, {{Parm::Number, {}, 0}}, u"x)"},
        {u"(\"abc", 1, {{Parm::Text, QStringLiteral("abc"), 0}}, u""},
        {u"(\"a\" b", 1, {{Parm::Text, QStringLiteral("a"), 0}}, u"b"},
    };
    for (const ParmCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        QString text = QString::fromUtf16(c.text);
        extendedFile in(text, extendedFile::TextMode);
        in.Open("rb");
        QString written;
        extendedFile out(written, extendedFile::TextMode);
        out.Open("w");
        Sjab sjab(nullptr, nullptr, nullptr);
        ParmArray parms;
        environment env;
        // A wrong count ends the whole test here, since the loop below would otherwise compare
        // places that were never filled.
        ASSERT_EQ(sjab.ParseParameters(in, out, parms, nullptr, env), c.count);
        for (int i = 0; i < c.count; ++i) {
            const auto& [type, t, value] = c.parms[std::size_t(i)];
            EXPECT_EQ(parms[std::size_t(i)].type, type) << i;
            if (type == Parm::Text) EXPECT_EQ(parms[std::size_t(i)].text, t) << i;
            if (type == Parm::Number) EXPECT_EQ(parms[std::size_t(i)].value, value) << i;
            if (type == Parm::Tag) EXPECT_EQ(parms[std::size_t(i)].token, value) << i;
        }
        // Places after the last parameter must stay None, so that code looking at a fixed place
        // can tell "not given" from a value.
        for (int i = c.count; i < kMaxParms; ++i) EXPECT_EQ(parms[std::size_t(i)].type, Parm::None);
        EXPECT_EQ(text.mid(in.Position()), QString::fromUtf16(c.rest));
        // Plain parameters write nothing to the output; a tag name such as _SURN is only turned
        // into its token and not executed.
        EXPECT_TRUE(written.isEmpty());
    }
}

// The limit applies to quoted and bare texts alike. The surplus is read and dropped rather than
// left in the input: after 5000 and 4500 characters the parser still finds the comma and the
// closing bracket, and stops exactly before "rest".
TEST(SjabParameters, LongTextsAreCutAtFourThousand)
{
    QString text = QStringLiteral("(\"") + QString(5000, u'q') + QStringLiteral("\", ") + QString(4500, u'w') +
                   QStringLiteral(")rest");
    extendedFile in(text, extendedFile::TextMode);
    in.Open("rb");
    QString written;
    extendedFile out(written, extendedFile::TextMode);
    Sjab sjab(nullptr, nullptr, nullptr);
    ParmArray parms;
    ASSERT_EQ(sjab.ParseParameters(in, out, parms, nullptr, environment{}), 2);
    EXPECT_EQ(parms[0].text, QString(4000, u'q'));
    EXPECT_EQ(parms[1].text, QString(4000, u'w'));
    EXPECT_EQ(text.mid(in.Position()), QStringLiteral("rest"));
}

TEST(SjabParameters, AnOrBracketInAListIsEvaluated)
{
    SjabTestExecutor e = Person();
    // In the run the fragment gives its text (value 1); the check pass reads over it.
    e.numbers[QStringLiteral("_AMOU")] = 1;
    const SjabRunResult r = RunTemplateText(QStringLiteral("_AMOU([:_NAME:], \"Kees;x\")"), e);
    // The first parameter is the evaluated text "Piet": item 1 of "Piet" is missing,
    // so the number is written.
    EXPECT_EQ(r.messages, QStringLiteral("1"));
    // Now the bracket yields a list of two items, and _AMOU with value 1 picks the second one,
    // "b".
    e.texts[QStringLiteral("_NAME")] = QStringLiteral("a;b");
    EXPECT_EQ(RunTemplateText(QStringLiteral("_AMOU([:_NAME:])"), e).messages, QStringLiteral("b"));
}

// A text is first taken as a signed number, then as the name of a variable. The whole text has to
// be numeric: "12a" is refused, unlike in the parameter parser, which would take 12 and stop. A
// refused value gives 0, one message and one error. A tag or an absent parameter has no text and
// is therefore reported as empty.
TEST(SjabParameters, NumericValues)
{
    struct Case
    {
        Parm parm;
        std::int32_t value;
        const char* message;
    };
    const auto text = [](const char* t) {
        Parm p;
        p.SetText(QString::fromUtf8(t), 0);
        return p;
    };
    Parm number;
    number.type = Parm::Number;
    number.value = -7;
    Parm tag;
    tag.ZetTag(TagToken::SURN, 1);
    // The variables live in one shared instance, so it is dropped first to keep variables of
    // earlier tests from changing the outcome for "teller" and "onbekend".
    AllVariables::Destroy();
    AllVariables::Instance().Define(QStringLiteral("teller"));
    AllVariables::Instance().Find(QStringLiteral("teller"))->Value = 41;
    const std::vector<Case> cases = {
        {text("-1"), -1, ""},
        {text("+5"), 5, ""},
        {number, -7, ""},
        {text("12a"), 0, "Operand '12a' is niet numeriek., op regel 1 van \n"},
        {text("teller"), 41, ""},
        {text("onbekend"), 0, "Variabele 'onbekend' onbekend., op regel 1 van \n"},
        {text(""), 0, "Parameter is leeg, op regel 1 van \n"},
        {tag, 0, "Parameter is leeg, op regel 1 van \n"},
        {Parm{}, 0, "Parameter is leeg, op regel 1 van \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parm.text.toStdString());
        QString src;
        extendedFile in(src, extendedFile::TextMode);
        in.Open("rb");
        QString messages;
        extendedFile out(messages, extendedFile::TextMode);
        out.Open("w");
        Sjab sjab(nullptr, nullptr, nullptr);
        sjab.ZetMessages(&out);
        EXPECT_EQ(sjab.NumericParameter(c.parm, in), c.value);
        // The messages end in "van " without a name because the input is a string and not a file.
        EXPECT_EQ(messages, QString::fromUtf8(c.message));
        EXPECT_EQ(sjab.ErrorCount(), *c.message ? 1 : 0);
    }
}

// The last argument is the length, here 10. Positions 1 to 10 stay as they are and 0 means the
// last one. A negative number is added to the length, so -2 gives 8. What then still falls outside
// the range becomes 1: -10 gives 0 and so 1, and 12 also gives 1 rather than 10.
TEST(SjabParameters, NormalisedPositions)
{
    // The lowest 32-bit number stands for "no position given". It cannot be mistaken for a result,
    // as real results lie between 1 and the length.
    const std::int32_t marker = std::int32_t(0x80000000u);
    for (const auto& [given, expected] : std::vector<std::pair<int, int>>{
             {3, 3}, {0, 10}, {-2, 8}, {-10, 1}, {12, 1}, {10, 10}, {-9, 1}}) {
        ParmArray p;
        p[0].type = Parm::Number;
        p[0].value = given;
        EXPECT_EQ(Sjab::NormalisePosition(1, p, 10), expected) << given;
        // The same number given as text must lead to the same position.
        p[0].SetText(QString::number(given), 0);
        EXPECT_EQ(Sjab::NormalisePosition(1, p, 10), expected) << given;
    }
    ParmArray none;
    EXPECT_EQ(Sjab::NormalisePosition(0, none, 10), marker);
    none[0].SetText(QStringLiteral("x"), 0);
    EXPECT_EQ(Sjab::NormalisePosition(1, none, 10), marker);
}

// ---- One level ----

struct RunCase
{
    const char16_t* templ;
    const char16_t* output;
};

// Runs each template with fresh data, so no case can influence the next. It demands a run without
// errors, which makes it unfit for templates that are expected to fail. The extension selects the
// escaping; an empty one leaves values as they are.
void RunTable(const std::vector<RunCase>& cases, const QString& extension = QString())
{
    for (const RunCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.templ).toStdString());
        SjabTestExecutor e = Person();
        SjabRunOptions options;
        options.outputExtension = extension;
        const SjabRunResult r = RunTemplateText(QString::fromUtf16(c.templ), e, options);
        EXPECT_EQ(r.messages, QString::fromUtf16(c.output));
        EXPECT_EQ(r.errors, 0);
        EXPECT_EQ(r.result, 1);
        EXPECT_FALSE(r.failed);
    }
}

// In a row of alternatives the first one with a value wins. An [& &] bracket gives nothing as soon
// as one tag in it is empty, while a [: :] bracket needs just one filled tag and keeps its literal
// text: "[:a _NUMB _NAME:]c" becomes "a  Pietc" with two spaces. In a list "\;" is a literal
// semicolon, and a number without a matching item is written itself, so _SEX with "a;b" gives 2.
TEST(SjabInterpret, ValuesAlternativesListsAndEmptyTags)
{
    // The line break after a block keyword belongs to the keyword and is not written; the one
    // after a bracket without result also disappears, but the one after a filled tag stays. A
    // stray _END ends the outermost level without an error. After _BRK the rest of the pass is
    // read over, with inner _BEGI and _END still paired, and the break has no effect on text after
    // _LOOPEND.
    RunTable({
        {u"_NAMEPREF|_NAME.", u"Piet."},
        {u"_NAME|_SURN", u"Piet"},
        {u"_NAMEPREF|_CODE|_SURN!", u"Jansen!"},
        {u"[&<_NAMEPREF|_CODE>&]x", u"x"},
        {u"_SEX", u"?"},
        {u"_SEX(\"a;b\")", u"2"},
        {u"_SEX(\"x;y;z\")", u"z"},
        {u"_AMOU(\"p;q\\;r\")", u"q;r"},
        {u"_AMOU(\"\\;;\\\\\")", u"\\"},
        {u"_AMOU", u"1"},
        {u"[&a _NUMB b&]c", u"c"},
        {u"[:a _NUMB b:]c", u"c"},
        {u"[:a _NUMB _NAME:]c", u"a  Pietc"},
        {u"[:_CODE _NAME:]", u" Piet"},
        {u"[:_CODE _NAMEPREF:]", u""},
        {u"[&_SURN, _NAME&]", u"Jansen, Piet"},
        {u"[&a _CODE _NAME b&]\nc", u"c"},
        {u"_NAME?_BEGI\nja\n_ELSE\nnee\n_END\n.", u"ja\n."},
        {u"_CODE?_BEGI\nja\n_ELSE\nnee\n_END\n.", u"nee\n."},
        {u"_CODE?_BEGI\nja\n_END\n.", u"."},
        {u"_NAME?_BEGI\nyes\n_END\n.", u"yes\n."},
        {u"_BEGI\nX\n_END\nY", u"X\nY"},
        {u"_NAME\nY", u"Piet\nY"},
        {u"x _END y", u"x "},
        {u"[?_NAME?]", u"Piet"},
        {u"_LOOPBEGI\na\n_BRK\nb\n_LOOPEND\nc", u"a\nc"},
        {u"_LOOPBEGI\n_BRK\n_BEGI\nz\n_END\n_LOOPEND\nc", u"c"},
        {u"_LOOPBEGI\n_BRK\n_LOOPEND\n_NAME|_SURN", u"Piet"},
    });
}

TEST(SjabInterpret, AnAllOfBracketStopsAtItsFirstEmptyTag)
{
    SjabTestExecutor e = Person();
    QStringList executed;
    // The hook is also called for brackets, under their opening characters, which is why "[&"
    // appears in the list below. It is not called during the check pass.
    e.onTag = [&](Sjab&, const QString& name) { executed << name; };
    const SjabRunResult r = RunTemplateText(QStringLiteral("[&a _CODE _NAME b [:_SURN:]&]\nc"), e);
    EXPECT_EQ(r.messages, QStringLiteral("c"));
    // After the empty _CODE neither _NAME nor the inner bracket is executed, so side effects of
    // later tags do not occur. The literal text that was already collected is dropped too.
    EXPECT_EQ(executed, QStringList({QStringLiteral("[&"), QStringLiteral("_CODE")}));
}

TEST(SjabInterpret, SkippedAlternativesAreNotRun)
{
    SjabTestExecutor e = Person();
    QStringList executed;
    e.onTag = [&](Sjab&, const QString& name) { executed << name; };
    const SjabRunResult r = RunTemplateText(QStringLiteral("_NAME|_LOOPBEGI\nx\n_LOOPEND|_SURN(1)."), e);
    // A skipped loop is passed over up to its _LOOPEND. Of a skipped plain tag just the name is
    // passed over: the "(1)" after _SURN is not read as its parameters and comes out as text.
    EXPECT_EQ(r.messages, QStringLiteral("Piet(1)."));
    EXPECT_EQ(executed, QStringList({QStringLiteral("_NAME")}));
}

// Modifiers work from left to right on the value, and escaping comes after them. An unknown name
// such as ._XYZ, or a dot followed by something else, remains ordinary text.
TEST(SjabInterpret, ModifiersThenEscaping)
{
    // The order of the parameters of _FILL decides the side: number first fills on the right, text
    // first on the left. Without a fill text nothing changes, not even a value that is longer than
    // the width. _SUBS counts from 1 and includes both ends, so 2 to 4 of Jansen is "ans". With -1
    // it starts at 6 - 1 = 5 and gives "en". A parameter that is not a number leaves the value
    // alone.
    RunTable(
        {
            {u"_SURN._LOWE._UPPE", u"JANSEN"},
            {u"_SURN._XYZ", u"Jansen._XYZ"},
            {u"_SURN. Hij", u"Jansen. Hij"},
            {u"_SURN._UPPE.", u"JANSEN."},
            {u"_SURN._FILL(8, \"*\")|", u"Jansen**|"},
            {u"_SURN._FILL(\"0\", 8)", u"00Jansen"},
            {u"_SURN._FILL(5)", u"Jansen"},
            {u"_SURN._SUBS(2, 4)", u"ans"},
            {u"_SURN._SUBS(-1)", u"en"},
            {u"_SURN._SUBS(\"x\")", u"Jansen"},
            {u"_SURN._ABBR", u"J."},
            {u"_SURN._PATH._QUOT", u"jansen"},
            {u"_SEX(\"a;b;<c>\")", u"&#60;c&#62;"},
        },
        QStringLiteral("xml"));
    SjabTestExecutor e = Person();
    e.texts[QStringLiteral("_SURN")] = QStringLiteral("A & B <b>");
    SjabRunOptions html;
    html.outputExtension = QStringLiteral("html");
    // The markup in the template itself passes unchanged; it is the value of the tag that is
    // escaped.
    EXPECT_EQ(RunTemplateText(QStringLiteral("<i>_SURN</i>"), e, html).messages,
              QStringLiteral("<i>A &amp; B &lt;b&gt;</i>"));
    // An empty value is not escaped: a modifier's text stays as it is.
    EXPECT_EQ(RunTemplateText(QStringLiteral("_CODE._FILL(2, \"&\")"), e, html).messages, QStringLiteral("&&"));
}

TEST(SjabInterpret, TraceLines)
{
    Sjab::ZetTrace(true);
    SjabTestExecutor e = Person();
    const SjabRunResult r = RunTemplateText(QStringLiteral("_CODE?_BEGI\nja\n_ELSE\nnee\n_END\n"), e);
    // The switch is static and would otherwise add trace lines to the output of later tests.
    Sjab::ZetTrace(false);
    EXPECT_EQ(r.messages, QStringLiteral(">>?BEGI, false condition\tRegel    2 \n>>ELSE start\tRegel    4 \n"
                                         "nee\n>>ELSE end\tRegel    6 \n"));
}

// The definition gives no output of its own in either run. Without the option the name in the text
// stays a plain word. With it the body replaces the name, including the body's closing line break.
// A "[" without & or : behind it is just a character.
TEST(SjabInterpret, TemplateFunctionsRunOnlyFromTheirInput)
{
    SjabTestExecutor e = Person();
    const QString text = QStringLiteral("_FUNCBEGI(groet)\nDag _NAME\n_FUNCEND\n[groet]");
    EXPECT_EQ(RunTemplateText(text, e).messages, QStringLiteral("[groet]"));
    SjabRunOptions options;
    options.functionsFromTemplate = true;
    const SjabRunResult r = RunTemplateText(text, e, options);
    EXPECT_EQ(r.messages, QStringLiteral("[Dag Piet\n]"));
    EXPECT_EQ(r.functionDepth, 0);
    EXPECT_EQ(r.returns, 0);
}

// ---- Check pass ----

TEST(SjabCheck, StructureErrors)
{
    // Closes the messages when the check found errors, and marks that the run proper did not take
    // place.
    const QString stop = QStringLiteral("Afgebroken wegens fouten in het sjabloon\n");
    // At the end of the input the found keyword is empty, hence the double space in "kwam een
    // op". Open blocks are reported from the inside out: first the _END of the inner _BEGI, then
    // the _CHILEND. The line given is the one where the reader noticed the error, not where the
    // block began.
    const std::vector<std::pair<const char16_t*, QString>> cases = {
        {u"_BEGI\n_ELSE\n_ELSE\n_END\n", QStringLiteral("Verwacht een _END maar er kwam een _ELSE op regel 3 van \n")},
        {u"_CHILBEGI\n_BEGI\n", QStringLiteral("Verwacht een _END maar er kwam een  op regel 3 van \n"
                                               "Verwacht een _CHILEND maar er kwam een  op regel 3 van \n")},
        {u"_SJABFOR\nx\n_END\n", QStringLiteral("Verwacht een _SJABEFOR maar er kwam een _END op regel 3 van \n")},
        {u"_SETFILL\n", QStringLiteral("Verplichte optie tussen () niet gevonden, op regel 1 van \n")},
        {u"a\n_NAME?x", QStringLiteral("Geen _BEGIN achter een test, op regel 2 van \n")},
        {u"_LOOPBEGI\n_USES(x)\n_LOOPEND", QStringLiteral("_USES aangeroepen binnen een loop, op regel 2 van \n")},
    };
    for (const auto& [templ, messages] : cases) {
        SCOPED_TRACE(QString::fromUtf16(templ).toStdString());
        SjabTestExecutor e = Person();
        int executed = 0;
        // Counts executed tags. It has to stay 0: the check only reads the structure, and a
        // template with errors is not run afterwards.
        e.onTag = [&](Sjab&, const QString&) { ++executed; };
        const SjabRunResult r = RunTemplateText(QString::fromUtf16(templ), e);
        EXPECT_EQ(r.messages, messages + stop);
        EXPECT_EQ(r.result, 0);
        EXPECT_GT(r.errors, 0);
        EXPECT_EQ(executed, 0);
    }
}

// Both passes read the same definition. Meeting f a second time in the run must not count as an
// error, and the definition with its line break leaves nothing in the output.
TEST(SjabCheck, AFunctionDefinedByTheCheckIsAcceptedByTheRun)
{
    SjabTestExecutor e = Person();
    const SjabRunResult r =
        RunTemplateText(QStringLiteral("_FUNCBEGI(f)\nbody\n_FUNCEND\nna _NAME"), e);
    EXPECT_EQ(r.messages, QStringLiteral("na Piet"));
    EXPECT_EQ(r.errors, 0);
}

// ---- Libraries ----

class SjabUses : public ::testing::Test
{
protected:
    // Writes the template to a real file and passes an empty text, so that the run reads it from
    // its path. Its folder "sub" then becomes the place where libraries beside the template are
    // looked for.
    SjabRunResult Run(const QByteArray& templ, ExportResultaten* job = nullptr)
    {
        const QString path = dir.Write(QStringLiteral("sub/t.qsj"), templ);
        SjabTestExecutor e = Person();
        SjabRunOptions options;
        options.templatePath = path;
        options.job = job;
        return RunTemplateText(QString(), e, options);
    }
    // The test framework makes a new fixture object for each test, so libraries of one test are
    // not seen by another.
    TempDir dir;
};

// A library beside the template goes before a standard one of the same name: lib gives "L", not
// "S". The names with a slash, backslash, colon or dots are not followed, although up.qsjl and
// a/b.qsjl do exist. A library that is not found is recorded as 0 and is not an error.
TEST_F(SjabUses, WhereALibraryIsFoundAndWhatIsRefused)
{
    dir.Write(QStringLiteral("sub/lib.qsjl"), "L");
    dir.Write(QStringLiteral("sub/conf.cfg"), "C");
    dir.Write(QStringLiteral("prog/lib Stirwen/lib.qsjl"), "S");
    dir.Write(QStringLiteral("prog/lib Stirwen/std.qsjl"), "S");
    dir.Write(QStringLiteral("plug/lib User/user.qsjl"), "U");
    dir.Write(QStringLiteral("pluglib/own.qsjl"), "O");
    dir.Write(QStringLiteral("up.qsjl"), "X");
    dir.Write(QStringLiteral("sub/a/b.qsjl"), "X");
    ExportResultaten job;
    job.templatesFolder = dir.FilePath(QStringLiteral("prog"));
    job.pluginFolder = dir.FilePath(QStringLiteral("plug"));
    job.pluginLibraryFolder = dir.FilePath(QStringLiteral("pluglib"));
    const SjabRunResult r = Run("_USES(lib)_USES(conf)_USES(std)_USES(user)_USES(own)_USES(none)\n"
                                "_USES(\"../up\")_USES(\"a/b\")_USES(\"a\\b\")_USES(\"c:up\")_USES(\"..\")",
                                &job);
    // The check puts each digit in front: 1, 1, 4, 2, 3 and six times 0.
    EXPECT_EQ(r.inclusions, QStringLiteral("00000032411"));
    // The library texts are joined behind the template in order of mention, each after a \r\n. The
    // first line break is the template's own, between its two lines of _USES.
    EXPECT_EQ(r.messages, QStringLiteral("\n\r\nL\r\nC\r\nS\r\nU\r\nO"));
    EXPECT_EQ(r.errors, 0);
    // With this setting the user folder is no longer searched, so the library that gave 2 above
    // now gives 0.
    job.standardLibrariesOnly = true;
    EXPECT_EQ(Run("_USES(user)", &job).inclusions, QStringLiteral("0"));
}

// The joined text of a library is checked in turn, so its own _USES are followed. The second
// mention of a is found and recorded, which makes three digits, but its text is not joined again.
// That is what ends the cycle.
TEST_F(SjabUses, ACycleOfLibrariesJoinsEachOnce)
{
    dir.Write(QStringLiteral("sub/a.qsjl"), "A _USES(b)");
    dir.Write(QStringLiteral("sub/b.qsjl"), "B _USES(a)");
    const SjabRunResult r = Run("_USES(a)");
    EXPECT_EQ(r.inclusions, QStringLiteral("111"));
    EXPECT_EQ(r.messages, QStringLiteral("\r\nA \r\nB "));
    EXPECT_EQ(r.errors, 0);
}

// The check reads both branches of a test, whatever the value of _CODE. Library a is therefore
// recorded and joined even though the run passes over the branch that names it. The template
// already ends in a line break, so A follows directly, while B gets a \r\n in front.
TEST_F(SjabUses, ASkippedBranchNeitherJoinsNorRecords)
{
    dir.Write(QStringLiteral("sub/a.qsjl"), "A");
    dir.Write(QStringLiteral("sub/b.qsjl"), "B");
    const SjabRunResult r = Run("_CODE?_BEGI\n_USES(a)\n_END\n_USES(b)\n");
    EXPECT_EQ(r.inclusions, QStringLiteral("11"));
    EXPECT_EQ(r.messages, QStringLiteral("\nA\r\nB"));
}

TEST_F(SjabUses, MessagesNameTheLibraryAndItsLine)
{
    dir.Write(QStringLiteral("sub/lib.qsjl"), "\n\n_BEGI\n");
    const SjabRunResult r = Run("_USES(lib)\n_CHILBEGI\n_USES(lib)\n_CHILEND\n");
    EXPECT_EQ(r.messages, QStringLiteral("_USES aangeroepen binnen een loop, op regel 3 van t.qsj\n"
                                         "Verwacht een _END maar er kwam een  op regel 4 van lib.qsjl\n"
                                         "Afgebroken wegens fouten in het sjabloon\n"));
}

// ---- Bounds ----

TEST(SjabBounds, ALoopWithoutBreakStopsAtTheDefaultBound)
{
    SjabTestExecutor e = Person();
    const SjabRunResult r = RunTemplateText(QStringLiteral("voor\n_LOOPBEGI\nx\n_LOOPEND\nna"), e);
    EXPECT_EQ(e.loopPasses, 1000000);
    EXPECT_EQ(r.messages.left(5), QStringLiteral("voor\n"));
    // The message lands in the same output as the report, directly after the last pass, and names
    // the line of the _LOOPBEGI.
    EXPECT_TRUE(r.messages.endsWith(
        QStringLiteral("x\n_LOOPBEGI zonder _BRK afgebroken na 1000000 herhalingen, op regel 2 van \n")));
    // Counting the letter works because neither "voor" nor the message contains an x.
    EXPECT_EQ(r.messages.count(u'x'), 1000000);
    // The line break has to be part of the search, since the message itself contains the word
    // "na".
    EXPECT_FALSE(r.messages.contains(QStringLiteral("\nna")));
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.errors, 1);
    EXPECT_TRUE(r.failed);
}

// This is the boundary of the limit: the loop is stopped for starting a pass beyond the last
// allowed one, not for reaching it.
TEST(SjabBounds, ABreakInTheLastAllowedPassEndsTheLoopQuietly)
{
    SjabTestExecutor e = Person();
    std::int64_t passes = 0;
    e.onTag = [&](Sjab&, const QString& name) {
        // The hook runs before the executor looks up the value, so a text set here already counts
        // for the tag that is being executed.
        if (name == u"_CODE") e.texts[name] = ++passes == 1000000 ? QStringLiteral("j") : QString();
    };
    const SjabRunResult r =
        RunTemplateText(QStringLiteral("_LOOPBEGI\n_CODE?_BEGI\n_BRK\n_END\n_LOOPEND\nna"), e);
    EXPECT_EQ(e.loopPasses, 1000000);
    EXPECT_EQ(r.messages, QStringLiteral("na"));
    EXPECT_EQ(r.errors, 0);
    EXPECT_FALSE(r.failed);
}

// Each start of a loop begins with its own count. With a bound of 5 and an inner break at 4, the
// two outer passes make 8 inner passes together, more than the bound, and still nothing is
// stopped. With a break at 6 the inner loop hits the bound in the first outer pass, and that ends
// the outer loop as well.
TEST(SjabBounds, NestedLoopsCountTheirOwnPasses)
{
    const QString text = QStringLiteral("_LOOPBEGI\n_SURN?_BEGI\n_BRK\n_END\n_LOOPBEGI\n_NAME?_BEGI\n_BRK\n_END\n"
                                        "_LOOPEND\n_LOOPEND\nna");
    for (int innerBreak : {4, 6}) {
        SCOPED_TRACE(innerBreak);
        SjabTestExecutor e = Person();
        int outer = 0, inner = 0;
        e.onTag = [&](Sjab&, const QString& name) {
            if (name == u"_SURN") e.texts[name] = ++outer == 3 ? QStringLiteral("j") : QString();
            // The counter runs on across the outer passes, so the modulo makes the inner loop
            // break at 4 and again at 8.
            if (name == u"_NAME") e.texts[name] = ++inner % innerBreak == 0 ? QStringLiteral("j") : QString();
        };
        SjabRunOptions options;
        options.loopBound = 5;
        const SjabRunResult r = RunTemplateText(text, e, options);
        if (innerBreak == 4) {
            EXPECT_EQ(e.loopPasses, 3 + 2 * 4); // the third outer pass breaks before the inner loop
            EXPECT_EQ(r.messages, QStringLiteral("na"));
            EXPECT_FALSE(r.failed);
        } else {
            EXPECT_EQ(e.loopPasses, 1 + 5);
            EXPECT_EQ(r.messages, QStringLiteral("_LOOPBEGI zonder _BRK afgebroken na 5 herhalingen, op regel 5 van \n"));
            EXPECT_TRUE(r.failed);
        }
        EXPECT_EQ(r.loopDepth, 0);
        EXPECT_EQ(r.nesting, 0);
    }
}

// The limit covers three ways to go deeper: brackets, functions that call themselves, and brackets
// inside parameter lists. It must stop the recursion well before the stack runs out.
TEST(SjabBounds, DeepNestingAndSelfCallingFunctionsStop)
{
    struct Case
    {
        QString templ;
        bool functions;
        QString messages;
    };
    const QString tooDeep = QStringLiteral("Sjabloon te diep genest (meer dan 200 niveaus); het rapport is afgebroken");
    // The two bracket cases already fail in the check and get the closing line about the template.
    // The function gets past the check, because its body calls itself only when it is run, so that
    // line is missing there.
    const std::vector<Case> cases = {
        {QString(5000, u'x').replace(u'x', QStringLiteral("[&")), false,
         tooDeep + QStringLiteral(", op regel 1 van \nAfgebroken wegens fouten in het sjabloon\n")},
        {QStringLiteral("_FUNCBEGI(f)\nf\n_FUNCEND\nf"), true, tooDeep + QStringLiteral(", op regel 2 van \n")},
        {QStringLiteral("[:") + QString(3000, u'x').replace(u'x', QStringLiteral("_NAME([:")), false,
         tooDeep + QStringLiteral(", op regel 1 van \nAfgebroken wegens fouten in het sjabloon\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ.left(40).toStdString());
        SjabTestExecutor e = Person();
        SjabRunOptions options;
        options.functionsFromTemplate = c.functions;
        const SjabRunResult r = RunTemplateText(c.templ, e, options);
        EXPECT_EQ(r.messages, c.messages);
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(r.failed);
        // Unwinding hundreds of open levels must not add a message for each unclosed bracket; the
        // one about the depth is enough.
        EXPECT_EQ(r.errors, 1);
        EXPECT_EQ(r.depth, 0);
        EXPECT_EQ(r.nesting, 0);
        EXPECT_EQ(r.functionDepth, 0);
        EXPECT_EQ(r.returns, 0);
    }
}

// ---- Runs ----

TEST(SjabRun, CountersAreBackAtZeroOnEveryWayOut)
{
    // Way 0 ends normally, way 1 by an exception from a tag, way 2 by a cancel that is set while a
    // tag runs.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        SjabTestExecutor e = Person();
        ExportResultaten job;
        e.onTag = [&](Sjab& s, const QString& name) {
            // The hook also sees the brackets around _NAME, where the expected depth has not been
            // reached yet.
            if (name != u"_NAME") return;
            EXPECT_GT(s.Nesting(), 2);
            EXPECT_GT(s.LoopDepth() + s.Depth(), 2);
            if (way == 1) throw std::runtime_error("kapot");
            if (way == 2) job.cancel = 1;
        };
        SjabRunOptions options;
        options.job = &job;
        const SjabRunResult r =
            RunTemplateText(QStringLiteral("a[&b _BEGI\n[:_NAME _SURN:]\n_END&]c"), e, options);
        EXPECT_EQ(r.nesting, 0);
        EXPECT_EQ(r.depth, 0);
        EXPECT_EQ(r.loopDepth, 0);
        EXPECT_EQ(r.functionDepth, 0);
        EXPECT_EQ(r.returns, 0);
        EXPECT_EQ(r.failed, way != 0);
        // The exception is caught by the run helper and handed back as text. A cancel also makes
        // the run fail, but without such a text.
        EXPECT_EQ(r.exception, way == 1 ? QStringLiteral("kapot") : QString());
        // A broken run leaves just "a": the "b " was already read, but a bracket holds its text
        // back until it is complete.
        EXPECT_EQ(r.messages, way == 0 ? QStringLiteral("ab Piet Jansenc") : QStringLiteral("a"));
        EXPECT_EQ(r.result, way == 0 ? 1 : 0);
    }
}

TEST(SjabRun, ASecondRunAtTheSameTimeIsRefused)
{
    SjabTestExecutor e = Person();
    QString refused;
    // Starts a second run from inside the first, so that both are certain to overlap without the
    // use of threads. The inner executor has no hook and cannot start a third.
    e.onTag = [&](Sjab&, const QString&) {
        SjabTestExecutor other = Person();
        refused = RunTemplateText(QStringLiteral("_NAME"), other).exception;
    };
    const SjabRunResult r = RunTemplateText(QStringLiteral("_SURN"), e);
    EXPECT_EQ(refused, QString::fromUtf8(kSecondRunMessage));
    EXPECT_EQ(r.messages, QStringLiteral("Jansen"));
    SjabTestExecutor again = Person();
    // The refusal lasts no longer than the first run; afterwards a new one is accepted.
    EXPECT_EQ(RunTemplateText(QStringLiteral("_NAME"), again).messages, QStringLiteral("Piet"));
}

// Combines the constructs in one report. The ":." line disappears completely. The empty bracket
// and the 0 of _NUMB leave the literal "-" as last alternative. The indent of "met naam" is not
// written. The list item comes before the test on _CODE, so a break in the third pass still gives
// three items.
TEST(SjabRun, GoldenTemplate)
{
    SjabTestExecutor e = Person();
    int turns = 0;
    e.onTag = [&](Sjab&, const QString& name) {
        if (name == u"_CODE") e.texts[name] = ++turns == 3 ? QStringLiteral("stop") : QString();
    };
    const QString templ = QStringLiteral(":. a report of one person\n"
                                         "<h1>_NAMEPREF|_SURN, _NAME</h1>\n"
                                         "_SEX(\"man;vrouw;onbekend\")|_NAME\n"
                                         "[&(_NAMEPREF) &]_NUMB|-\n"
                                         "_NAME?_BEGI\n"
                                         "  met naam\n"
                                         "_ELSE\n"
                                         "  zonder naam\n"
                                         "_END\n"
                                         "_LOOPBEGI\n"
                                         "<li>ronde</li>\n"
                                         "_CODE?_BEGI\n"
                                         "_BRK\n"
                                         "_END\n"
                                         "_LOOPEND\n"
                                         "einde _SURN._UPPE.\n");
    SjabRunOptions options;
    options.outputExtension = QStringLiteral("html");
    const SjabRunResult r = RunTemplateText(templ, e, options);
    EXPECT_EQ(r.messages, QStringLiteral("<h1>Jansen, Piet</h1>\n"
                                         "onbekend\n"
                                         "-\n"
                                         "met naam\n"
                                         "<li>ronde</li>\n<li>ronde</li>\n<li>ronde</li>\n"
                                         "einde JANSEN.\n"));
    EXPECT_EQ(turns, 3);
    EXPECT_EQ(r.result, 1);
}

// ---- Report files of a failed run ----

enum class Ending { Completed, Cancelled, Bound, Exception, Killed };

// Failure must leave the report files as if the run had never started: an existing file keeps its
// old content and a new one does not appear. This holds for each mode and also when the process is
// killed and no cleanup code can run, so the final name may be touched only on completion.
TEST(SjabRun, ReportFilesByModeAndEnding)
{
    const QByteArray old("old\n");
    for (std::uint32_t mode : {0u, 1u, 2u, 3u}) {
        for (Ending ending : {Ending::Completed, Ending::Cancelled, Ending::Bound, Ending::Exception, Ending::Killed}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " ending " << int(ending));
            TempDir dir;
            dir.Write(QStringLiteral("present.txt"), old);
            SjabTestExecutor e = Person();
            e.folder = dir.Path();
            // The entries are used in order: the outer _WRITBEGI writes to present.txt and the
            // inner one to absent.txt.
            e.writes = {{QStringLiteral("present.txt"), mode}, {QStringLiteral("absent.txt"), mode}};
            e.texts[QStringLiteral("_SURN")] = QString(300000, u'j'); // more than one block reaches the disk
            ExportResultaten job;
            int ready[2] = {-1, -1};
            // The pipe tells the parent that the child has reached _NAME, with both reports open.
            // Without it the kill could come before any file was touched and would prove nothing.
            if (ending == Ending::Killed) ASSERT_EQ(::pipe(ready), 0);
            e.onTag = [&](Sjab&, const QString& name) {
                if (name != u"_NAME") return;
                if (ending == Ending::Cancelled) job.cancel = 1;
                if (ending == Ending::Exception) throw std::runtime_error("kapot");
                if (ending == Ending::Killed) {
                    const char c = 'w';
                    if (::write(ready[1], &c, 1) != 1) ::_exit(2);
                    // Waits for the SIGKILL without returning, so the stack is not unwound and no
                    // destructor gets the chance to tidy the files.
                    for (;;) ::pause();
                }
            };
            SjabRunOptions options;
            options.job = &job;
            // Keeps the endless loop of the Bound case short; the other endings have no inner
            // loop.
            options.loopBound = 10;
            const QString inner = ending == Ending::Bound ? QStringLiteral("_LOOPBEGI\n_LOOPEND\n") : QString();
            const QString templ = QStringLiteral("_WRITBEGI\nnew _SURN\n_WRITBEGI\nnew\n_NAME\n") + inner +
                                  QStringLiteral("_WRITEND\n_WRITEND\n");
            if (ending == Ending::Killed) {
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    ::close(ready[0]);
                    // Does not return in practice, as the hook stays waiting. Should it return,
                    // the child leaves through _exit, so that it neither continues the tests nor
                    // removes the parent's temporary folder.
                    RunTemplateText(templ, e, options);
                    ::_exit(3);
                }
                ::close(ready[1]);
                char c = 0;
                // The parent has closed its own writing end, so a child that dies early makes this
                // read return 0 and fail, instead of waiting forever.
                ASSERT_EQ(::read(ready[0], &c, 1), 1);
                ::close(ready[0]);
                ::kill(child, SIGKILL);
                int status = 0;
                // The child has to be gone before the files are inspected.
                ASSERT_EQ(::waitpid(child, &status, 0), child);
            } else {
                const SjabRunResult r = RunTemplateText(templ, e, options);
                EXPECT_EQ(r.failed, ending != Ending::Completed);
            }
            const QByteArray outer = "new " + QByteArray(300000, 'j') + "\n";
            if (ending == Ending::Completed) {
                // On completion mode 2 leaves an existing file alone, mode 3 adds to it, and 0 and
                // 1 replace it. A file that did not exist is written in all four modes.
                EXPECT_EQ(ReadFileBytes(dir.FilePath(QStringLiteral("present.txt"))),
                          mode == 2 ? old : mode == 3 ? old + outer : outer);
                EXPECT_EQ(ReadFileBytes(dir.FilePath(QStringLiteral("absent.txt"))), QByteArray("new\nPiet\n"));
            } else {
                EXPECT_EQ(ReadFileBytes(dir.FilePath(QStringLiteral("present.txt"))), old);
                EXPECT_FALSE(dir.Exists(QStringLiteral("absent.txt")));
            }
            // A killed process may leave working files behind, so this part is limited to endings
            // in which the run could still clean up.
            if (ending != Ending::Killed) {
                // Nothing is left beside the report files.
                QStringList names = QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden);
                // Whether this file may exist was settled above; here it would only get in the way
                // of the comparison.
                names.removeAll(QStringLiteral("absent.txt"));
                names.removeIf([](const QString& n) { return n.startsWith(QStringLiteral(".stirwen-attrib.")); });
                EXPECT_EQ(names, QStringList({QStringLiteral("present.txt")}));
            }
        }
    }
}


// ---- Records ----

TEST(SjabRecords, ANewEnvironmentAndItsCopies)
{
    const environment fresh;
    EXPECT_EQ(fresh.mode, environment::Ordinary);
    EXPECT_EQ(fresh.callType, environment::CallNormal);
    EXPECT_EQ(fresh.media, nullptr);
    EXPECT_EQ(fresh.relation, nullptr);
    EXPECT_EQ(fresh.variables, nullptr);
    EXPECT_EQ(fresh.annotation, nullptr);
    // One sum instead of eight comparisons: a single field left unset at a nonzero value is enough
    // to make it fail.
    EXPECT_EQ(fresh.fact + fresh.flags + fresh.kindToken + fresh.elementNumber + fresh.count + fresh.level +
                  fresh.certainty + fresh.elementValue,
              0);
    EXPECT_EQ(fresh.currentDate | fresh.elementDate, 0u);
    EXPECT_TRUE(fresh.text.isEmpty());

    environment a;
    a.text = QStringLiteral("een");
    a.ZetFirst(true);
    a.ZetLast(true);
    a.kindToken = TagToken::MARR;
    // Nested levels work on copies, so a change in b must not reach a. That goes for the text as
    // well as for the separate bits in flags: clearing "last" in b leaves its own "first" and both
    // bits of a in place.
    environment b = a;
    b.text += QStringLiteral(" twee");
    b.ZetLast(false);
    EXPECT_EQ(a.text, QStringLiteral("een"));
    EXPECT_TRUE(a.IsLast() && a.IsFirst());
    EXPECT_TRUE(b.IsFirst() && !b.IsLast());
    EXPECT_TRUE(b.IsKind(TagToken::MARR));
    EXPECT_FALSE(b.IsKind(TagToken::REGI));
    b.ClearPositionFlags();
    EXPECT_EQ(b.flags, 0);
    // The same lowest 32-bit number that marks a missing position serves here as the initial
    // value.
    EXPECT_EQ(SjabDialog{}.Nummer, std::int32_t(0x80000000u));
}

// With an undecided marker the run chooses a numbered folder below the given one and sets the
// marker to fresh. A tag that reports a written index page makes the run change the result name to
// index.html; otherwise the name stays.
TEST(SjabRun, IndexPageAndOutputFolder)
{
    for (bool index : {false, true}) {
        SjabTestExecutor e = Person();
        ExportResultaten job;
        job.resultFileName = QStringLiteral("rapport.html");
        job.outputFolder = QStringLiteral("/tmp/uit");
        job.folderMarker = ExportResultaten::kFolderUndecided;
        QString folder;
        e.onTag = [&](Sjab& s, const QString&) {
            folder = s.OutputFolder();
            if (index) s.ZetIndexWritten(1);
        };
        SjabRunOptions options;
        options.job = &job;
        RunTemplateText(QStringLiteral("_NAME"), e, options);
        EXPECT_EQ(job.resultFileName, index ? QStringLiteral("index.html") : QStringLiteral("rapport.html"));
        EXPECT_EQ(job.folderMarker, ExportResultaten::kFolderFresh);
        EXPECT_TRUE(folder.startsWith(QStringLiteral("/tmp/uit/"))) << folder.toStdString();
        EXPECT_TRUE(folder.endsWith(u'/'));
        bool number = false;
        // "/tmp/uit/" has 9 characters; what follows, without the closing slash, has to be a whole
        // number.
        folder.mid(9).chopped(1).toLongLong(&number);
        EXPECT_TRUE(number) << folder.toStdString();
    }
    // "_METAPATH" decides in the check: no fresh folder.
    SjabTestExecutor e = Person();
    ExportResultaten job;
    job.outputFolder = QStringLiteral("/tmp/uit");
    job.folderMarker = ExportResultaten::kFolderUndecided;
    // A value that the run would not give, so that the empty folder at the end proves that the
    // hook was really called.
    QString folder = QStringLiteral("unset");
    e.onTag = [&](Sjab& s, const QString&) { folder = s.OutputFolder(); };
    SjabRunOptions options;
    options.job = &job;
    RunTemplateText(QStringLiteral("_METAPATH(\"x\") _NAME"), e, options);
    // The template's own folder: the preview keeps it.
    EXPECT_EQ(job.folderMarker, ExportResultaten::kFolderOwn);
    EXPECT_TRUE(folder.isEmpty());
}

// The date is fetched first and put in the environment, then the parameter is evaluated with it,
// and the resulting text takes the place of the date. A date that is not 0 but has no year reaches
// the inner tag with its two lowest bits set: 0x00450001 becomes 0x00450003. A date of 0 is passed
// on unchanged.
TEST(SjabInterpret, DateParametersAreReadAfterTheValue)
{
    struct Case
    {
        std::uint32_t date;
        const char16_t* templ;
        const char16_t* output;
        // The date that the tag inside the parameter must see; ~0u means there is no such tag to
        // look at.
        std::uint32_t seenDate;
    };
    const std::uint32_t yearless = 0x00450000u; // not 0, year bits 0
    const std::vector<Case> cases = {
        {objDate(5, 3, 1850).Value(), u"_BIRTDATE([:_NAME:])", u"Piet", objDate(5, 3, 1850).Value()},
        {yearless | 1u, u"_BIRTDATE([:_NAME:])", u"Piet", yearless | 3u},
        {yearless, u"_BIRTDATE([:_CODE:]).", u".", yearless | 3u},
        {0, u"_BIRTDATE([:_CODE:])x", u"x", 0},
        {0, u"_BIRTDATE|_NAME", u"Piet", ~0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.templ).toStdString());
        SjabTestExecutor e = Person();
        e.dates[QStringLiteral("_BIRTDATE")] = c.date;
        e.recordEnvironments = true;
        const SjabRunResult r = RunTemplateText(QString::fromUtf16(c.templ), e);
        EXPECT_EQ(r.messages, QString::fromUtf16(c.output));
        if (c.seenDate != ~0u) {
            // Position 13 is the first letter after "_BIRTDATE([:_", so N means _NAME and C means
            // _CODE.
            const QString inner = c.templ[13] == u'N' ? QStringLiteral("_NAME") : QStringLiteral("_CODE");
            ASSERT_TRUE(e.environments.contains(inner));
            EXPECT_EQ(e.environments[inner].currentDate, c.seenDate);
            EXPECT_EQ(e.environments[inner].callType, environment::CallDate);
        }
    }
}

// ---- Modifiers and escaping ----

TEST(SjabModifiers, EachModifier)
{
    struct Case
    {
        // A plain function pointer suffices, as lambdas without a capture convert to it. Functions
        // that need more arguments are wrapped in one, the others are entered directly.
        void (*apply)(QString&);
        const char16_t* in;
        const char16_t* out;
    };
    // Filling also shortens: "abcd" with width 2 becomes "ab" and with 0 nothing, but a negative
    // width changes nothing. Substring trims first and treats 0 as the last position, so " Jansen
    // " from 0 to 0 gives "n". An end before the start gives an empty text. Abbreviate takes the
    // first letter of each word between spaces; a hyphen does not start a new word, and a single
    // letter stays without a dot.
    const std::vector<Case> cases = {
        {[](QString& v) { Sjab::FillRight(5, u'*', v); }, u"ab", u"ab***"},
        {[](QString& v) { Sjab::FillLeft(u'0', 3, v); }, u"7", u"007"},
        {[](QString& v) { Sjab::FillRight(2, u'x', v); }, u"abcd", u"ab"},
        {[](QString& v) { Sjab::FillRight(0, u'x', v); }, u"abcd", u""},
        {[](QString& v) { Sjab::FillRight(-3, u'x', v); }, u"abcd", u"abcd"},
        {[](QString& v) { Sjab::FillLeft(0, 6, v); }, u"ab", u"ab"},
        {[](QString& v) { Sjab::Substring(1, 3, v); }, u"Jansen", u"Jan"},
        {[](QString& v) { Sjab::Substring(2, 0, v); }, u"Jansen", u"ansen"},
        {[](QString& v) { Sjab::Substring(-1, 0, v); }, u"Jansen", u"en"},
        {[](QString& v) { Sjab::Substring(0, 0, v); }, u" Jansen ", u"n"},
        {[](QString& v) { Sjab::Substring(3, 2, v); }, u"Jansen", u""},
        {[](QString& v) { Sjab::Substring(-10, 0, v); }, u"abc", u"abc"},
        {[](QString& v) { Sjab::Substring(9, 12, v); }, u"abc", u""},
        {Sjab::Abbreviate, u"Anna Maria", u"A.M."},
        {Sjab::Abbreviate, u"Jan-Willem", u"J."},
        {Sjab::Abbreviate, u"A.M.", u"A.M."},
        {Sjab::Abbreviate, u"J Pietersen", u"J.P."},
        {Sjab::Abbreviate, u"Jan.", u"J."},
        {Sjab::Abbreviate, u"J", u"J"},
        {Sjab::NormaliseSpaces, u"  a \n b  ", u"a b"},
        {Sjab::NormaliseSpaces, u"Jan  ,   de\tVries ", u"Jan, de Vries"},
        {Sjab::RomanText, u"1999", u"MCMXCIX"},
        {Sjab::RomanText, u"0", u"0"},
        {Sjab::RomanText, u"abc", u"abc"},
        {Sjab::QuoteText, u"a\"b\\c", u"a\\\"b\\\\c"},
        {Sjab::PathText, u"Jan de Vries", u"jan_de_vries"},
        {Sjab::PathText, u"A.B-c/d", u"a.b-c_d"},
        {Sjab::AncestorChildText, u"13", u"6"},
        {Sjab::AncestorFatherText, u"13", u"26"},
        {Sjab::AncestorMotherText, u"13", u"27"},
        {Sjab::AncestorFatherText, u"99999999999999999999", u"199999999999999999998"},
        {Sjab::AncestorChildText, u"1", u"0"},
        {Sjab::AncestorMotherText, u"x1", u"x1"},
    };
    // The ancestor functions follow the numbering in which the father of n is 2n, the mother 2n +
    // 1 and the child n / 2 rounded down: 13 gives 26, 27 and 6. The case of twenty nines goes
    // beyond 64 bits, so the calculation cannot rest on an ordinary integer. Input that is not a
    // number comes back unchanged.
    for (const Case& c : cases) {
        QString v = QString::fromUtf16(c.in);
        c.apply(v);
        EXPECT_EQ(v, QString::fromUtf16(c.out)) << QString::fromUtf16(c.in).toStdString();
    }
}

// The type is compared without regard to case, and an unknown or empty type leaves the value
// alone. Outside a raw <NT> region HTML escapes markup; inside it a limited set of tags and
// attributes passes. XML and RTF have no such exception: they drop the NT marks and escape the
// content as text.
TEST(SjabModifiers, EscapingByOutputType)
{
    // In HTML a refused link or image source loses just the attribute and the tag stays, whereas
    // script, iframe, object and style disappear with their content. White space inside an address
    // is ignored in judging its scheme, so "java\tscript:" counts as javascript. Image paths have
    // to be relative and may not climb with "..". A tag left open at the end of the region is
    // closed, so that it cannot affect the rest of the page.
    const std::vector<std::tuple<const char*, const char16_t*, const char16_t*>> cases = {
        {"html", u"A & B <b>", u"A &amp; B &lt;b&gt;"},
        {"HTM", u"A<NT><b>B</b></NT>C", u"A<b>B</b>C"},
        {"Html", u"A<nt><i>x</i></Nt>", u"A<i>x</i>"},
        {"txt", u"A & <b>\r\n", u"A & <b>\r\n"},
        {"", u"A & <b>", u"A & <b>"},
        {"HTML", u"a\r\nb\nc", u"a<br />b<br />c"},
        {"XML", u"a\r\nb", u"a&#60;br/&#62;b"},
        {"RTF", u"a\r\nb", u"a\\par\nb"},
        {"XML", u"<NT><b>x</b></NT>\"&\u00A9\u00B1\u20AC\u2020", u"&#60;b&#62;x&#60;/b&#62;&#34;&#38;&#169;&#177;&#8364;&#8224;"},
        {"html", u"\"'~\u00A9\u00B1 \u00E9", u"&quot;&rsquo;&#126;&copy;&plusmn; \u00E9"},
        // Nothing to escape: the value as it is, in any case of the type.
        {"HtM", u"Jan de Vries, 1850-1920 (x1875) \u00E9\u2020", u"Jan de Vries, 1850-1920 (x1875) \u00E9\u2020"},
        {"rtf", u"A & \"b\" ~ \u00A9", u"A & \"b\" ~ \u00A9"},
        {"HTML", u"", u""},
        // A raw region in RTF is text: its control words and groups are escaped.
        {"RTF", u"<NT>{\\b}</NT>{x}", u"\\{\\\\b\\}{x}"},
        {"RTF", u"a<NT>{\\field{\\*\\fldinst HYPERLINK x}}\n</NT>\n", u"a\\{\\\\field\\{\\\\*\\\\fldinst HYPERLINK x\\}\\}\n\\par\n"},
        {"html", u"<NT><b>open", u"<b>open</b>"},
        {"html", u"<NT>a</NT><NT>b</NT><c>", u"ab&lt;c&gt;"},
        // The raw regions of stored notes pass the allow-list.
        {"html", u"<NT><script>alert(1)</script><b onclick=\"x()\">y</b></NT>", u"<b>y</b>"},
        {"html", u"<NT><a href=\"javascript:alert(1)\">x</a><a href='http://a.nl/'>y</a></NT>",
         u"<a>x</a><a href=\"http://a.nl/\">y</a>"},
        {"html", u"<NT><a href=\" java\tscript:x\">x</a><a href=\"mailto:a@b.nl\">m</a></NT>",
         u"<a>x</a><a href=\"mailto:a@b.nl\">m</a>"},
        {"html", u"<NT><img src=\"../../etc/passwd\"><img src=\"foto/a.jpg\"><img src=\"/etc/x\"></NT>",
         u"<img><img src=\"foto/a.jpg\"><img>"},
        {"html", u"<NT>t<iframe src=\"x\">in</iframe><object>o</object><style>b{}</style><embed src=a></NT>", u"t"},
        {"html", u"<NT><IMG SRC=x ONERROR=alert(1) style=\"x\"><!-- c --> a < b</NT>", u"<img src=\"x\"> a &lt; b"},
    };
    for (const auto& [type, in, out] : cases) {
        QString v = QString::fromUtf16(in);
        Sjab::EscapeOutput(v, QString::fromUtf8(type));
        EXPECT_EQ(v, QString::fromUtf16(out)) << type << " " << QString::fromUtf16(in).toStdString();
    }
}

} // namespace

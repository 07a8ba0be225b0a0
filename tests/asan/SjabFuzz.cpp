// Random and mutated templates run through both passes of the interpreter with
// the test double behind the tag executor, under the address and
// undefined-behaviour sanitizers: deep nesting, unclosed blocks, quotes over
// 4,000 characters, "_USES" cycles, self-calling functions and loops without
// "_BRK" (with a lowered bound). Whatever the text, the run ends without a fault,
// its counters are back at 0, and a run that failed says why in its messages.

#include "FuzzTools.h"
#include "reports/Sjab.h"
#include "reports/SjabFixture.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <random>

namespace {

const char16_t* const kPieces[] = {
    u"_SURN", u"_NAME", u"_CODE", u"_SEX", u"_AMOU", u"_BEGI", u"_ELSE", u"_END", u"_LOOPBEGI\n", u"_LOOPEND\n",
    u"_BRK", u"_FUNCBEGI(f)\n", u"_FUNCBEGI(g)", u"_FUNCEND\n", u" f ", u" g ", u"[&", u"&]", u"[:", u":]",
    u"[?", u"?]", u"|", u"?", u".", u"._UPPE", u"._FILL(3, \"x\")", u"._SUBS(-2)", u"._ABBR", u"_USES(a)",
    u"_USES(b)", u"_USES(\"../a\")", u"_SETFILL", u"_CHILBEGI", u"_CHILEND", u"_WRITBEGI\n", u"_WRITEND\n",
    u"(", u")", u",", u"\"", u"(\"a;b;c\")", u"([:_NAME:])", u":. comment\n", u"\n", u"\r\n", u"  ", u"x", u"12",
    u"<NT><b onclick=x>", u"</NT>", u"&", u"<", u"\u00E9", u"\xD800",
};

QString RandomTemplate(std::mt19937& rng)
{
    QString text;
    const int pieces = int(rng() % 80);
    for (int i = 0; i < pieces; ++i) {
        switch (rng() % 24) {
        case 0: text += QChar(char16_t(rng() % 0x10000)); break;
        case 1: text += QStringLiteral("(\"") + QString(int(3990 + rng() % 40), u'q') + QStringLiteral("\")"); break;
        case 2: text += QString(int(rng() % 400), u'x').replace(u'x', QStringLiteral("[&")); break; // deep nesting
        case 3: text += QString(int(rng() % 300), u'x').replace(u'x', QStringLiteral("_NAME([:")); break;
        case 4: text += QString(int(rng() % 300), u'x').replace(u'x', QStringLiteral("_BEGI\n")); break;
        default: text += QString::fromUtf16(kPieces[rng() % std::size(kPieces)]); break;
        }
    }
    return text;
}

QString Mutate(const QString& text, std::mt19937& rng)
{
    return FuzzMutate(text, rng, kPieces, 6, 8);
}

struct Seen
{
    int runPasses = 0; // runs whose check passed
    int bounds = 0;    // runs stopped by a bound
};

void RunOne(const TempDir& dir, const QString& text, std::mt19937& rng, Seen& seen)
{
    const QString path = dir.WriteText(QStringLiteral("t.qsj"), text);
    SjabTestExecutor e;
    e.texts = {{QStringLiteral("_SURN"), QStringLiteral("A & <b>")},
               {QStringLiteral("_NAME"), QStringLiteral("Piet")},
               {QStringLiteral("_CODE"), QString()}};
    e.numbers = {{QStringLiteral("_SEX"), int(rng() % 4)}, {QStringLiteral("_AMOU"), 0}};
    e.folder = dir.Path();
    for (int i = 0; i < 40; ++i)
        e.writes.append({QStringLiteral("r%1.txt").arg(rng() % 3), std::uint32_t(rng() % 4)});
    SjabRunOptions options;
    options.templatePath = path;
    options.loopBound = 1 + rng() % 50;
    options.functionsFromTemplate = rng() % 2;
    options.outputExtension = rng() % 2 ? QStringLiteral("html") : QStringLiteral("xml");
    const SjabRunResult r = RunTemplateText(QString(), e, options);
    EXPECT_TRUE(r.exception.isEmpty()) << r.exception.toStdString();
    EXPECT_EQ(r.nesting, 0);
    EXPECT_EQ(r.depth, 0);
    EXPECT_EQ(r.loopDepth, 0);
    EXPECT_EQ(r.functionDepth, 0);
    EXPECT_EQ(r.returns, 0);
    if (!r.messages.contains(QStringLiteral("Afgebroken wegens fouten in het sjabloon"))) ++seen.runPasses;
    if (r.messages.contains(QStringLiteral("zonder _BRK")) || r.messages.contains(QStringLiteral("te diep genest")))
        ++seen.bounds;
    if (r.failed) {
        EXPECT_GT(r.errors, 0);
        EXPECT_TRUE(r.messages.contains(QStringLiteral(", op regel ")) ||
                    r.messages.contains(QStringLiteral(" op regel ")))
            << r.messages.right(300).toStdString();
    }
}

TEST(SjabFuzz, RandomTemplatesThroughBothPasses)
{
    std::mt19937 rng(FuzzSeed());
    TempDir dir;
    // Two libraries that join each other, each with a function that calls the other.
    dir.WriteText(QStringLiteral("a.qsjl"), QStringLiteral("_USES(b)\n_FUNCBEGI(fa)\n fb \n_FUNCEND\n"));
    dir.WriteText(QStringLiteral("b.qsjl"), QStringLiteral("_USES(a)\n_FUNCBEGI(fb)\n fa \n_FUNCEND\n fa "));
    Seen seen;
    for (int round = 0; round < 300; ++round) {
        const QString text = RandomTemplate(rng);
        RunOne(dir, text, rng, seen);
        RunOne(dir, Mutate(text, rng), rng, seen);
        if (HasFailure()) {
            ADD_FAILURE() << "round " << round;
            return;
        }
    }
    std::printf("%d of 600 runs passed the check, %d stopped at a bound\n", seen.runPasses, seen.bounds);
    // The random texts reach the run pass and its bounds, not only the check.
    EXPECT_GT(seen.runPasses, 30);
    EXPECT_GT(seen.bounds, 5);
}

// The deepest templates the depth bound lets through run on a thread with a
// quarter of the usual 8 MiB stack of a worker, under the sanitizers.
TEST(SjabFuzz, TheDepthBoundFitsAWorkersStack)
{
    struct Job
    {
        QString text;
        bool functions;
        SjabRunResult result;
    };
    // The check pass itself takes two steps (its level and its block check); a
    // "[:" in a parameter list takes two more per step in the check.
    const int deep = Sjab::kDefaultDepthBound - 2;
    const int deepParameters = deep / 2;
    std::vector<Job> jobs = {
        {QString(deep, u'x').replace(u'x', QStringLiteral("[&")) + QStringLiteral("_NAME") +
             QString(deep, u'x').replace(u'x', QStringLiteral("&]")),
         false, {}},
        {QString(deepParameters, u'x').replace(u'x', QStringLiteral("_AMOU([:")) + QStringLiteral("_NAME") +
             QString(deepParameters, u'x').replace(u'x', QStringLiteral(":])")),
         false, {}},
        {QStringLiteral("_FUNCBEGI(f)\n f \n_FUNCEND\n f "), true, {}},
        {QString(deep, u'x').replace(u'x', QStringLiteral("_BEGI\n")) + QString(deep, u'x').replace(u'x', QStringLiteral("_END\n")),
         false, {}},
    };
    for (Job& job : jobs) {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        ASSERT_EQ(pthread_attr_setstacksize(&attr, 2 * 1024 * 1024), 0);
        pthread_t thread;
        ASSERT_EQ(pthread_create(
                      &thread, &attr,
                      [](void* arg) -> void* {
                          Job& j = *static_cast<Job*>(arg);
                          SjabTestExecutor e;
                          e.texts = {{QStringLiteral("_NAME"), QStringLiteral("Piet")}};
                          SjabRunOptions options;
                          options.functionsFromTemplate = j.functions;
                          j.result = RunTemplateText(j.text, e, options);
                          return nullptr;
                      },
                      &job),
                  0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attr);
        EXPECT_EQ(job.result.depth, 0);
        EXPECT_TRUE(job.result.exception.isEmpty());
    }
    // Those within the bound ran; the self-calling function met it.
    EXPECT_EQ(jobs[0].result.messages.toStdString(), "Piet");
    EXPECT_EQ(jobs[1].result.errors, 0);
    EXPECT_EQ(jobs[3].result.errors, 0);
    EXPECT_TRUE(jobs[2].result.messages.contains(QStringLiteral("te diep genest")));
}

} // namespace

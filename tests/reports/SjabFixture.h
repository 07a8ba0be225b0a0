#pragma once
// A test double behind Sjab::ExecuteTag, for the tests, the randomized test and
// the benchmark of the interpreter. It is no tag executor: it knows a handful of
// tags, enough to run templates through Sjab::Run.
//  - value tags from two tables (texts, numbers), each by tag name;
//  - "[&" and "[:" run their part into a text (written unescaped, kept by the
//    level's result);
//  - "_LOOPBEGI" repeats its block until "_BRK", asking Sjab::LoopPass first;
//  - "_FUNCBEGI" registers a function and reads over its body;
//  - "_WRITBEGI" writes its block into the next report file of `writes` (a
//    name in `folder` and a file mode), finished by Sjab::CloseOutput;
//  - "_BEGI" and the other block openers run their block as a nested level;
//  - a hook sees every tag first (to cancel, throw or count).

#include "reports/Sjab.h"

#include <QHash>

#include <functional>

class SjabTestExecutor : public SjabTagExecutor
{
public:
    QHash<QString, QString> texts;
    QHash<QString, std::int32_t> numbers;
    QHash<QString, std::uint32_t> dates; // packed dates of date tags
    // When set, the environment each tag was executed in, by tag name (the last one).
    bool recordEnvironments = false;
    QHash<QString, environment> environments;
    // Default parameter lists of number tags used without parameters ("_SEX": "M;V;?").
    QHash<QString, QString> defaultLists;
    QString folder; // where "_WRITBEGI" writes
    struct Write
    {
        QString name;
        std::uint32_t mode;
    };
    QList<Write> writes;
    std::function<void(Sjab&, const QString& name)> onTag;
    std::int64_t loopPasses = 0; // passes of every "_LOOPBEGI" of the run

    int ExecuteTag(Sjab& sjab, const Call& call) override;
};

// Runs a template text through Sjab::Run; the messages and the top-level text
// end up in `messages`.
struct SjabRunOptions
{
    ExportResultaten* job = nullptr;
    std::int64_t loopBound = Sjab::kDefaultLoopBound;
    std::int32_t depthBound = Sjab::kDefaultDepthBound;
    QString outputExtension;
    bool functionsFromTemplate = false; // function names in the template run their functions
    QString templatePath;               // read the template from this file instead of the text
};
struct SjabRunResult
{
    int result = 0;
    QString messages;
    std::int32_t errors = 0;
    bool failed = false;
    QString exception; // what an exception out of the run said
    QString inclusions;
    // The counters after the run.
    std::int32_t nesting = -1, depth = -1, loopDepth = -1, functionDepth = -1, returns = -1;
};
SjabRunResult RunTemplateText(const QString& text, SjabTestExecutor& executor, const SjabRunOptions& options = {});

/*
 * Runs template text through the real interpreter with a table-driven executor behind it.
 * RunTemplateText opens the template and the message text, builds a Sjab on them and calls Run;
 * the interpreter then comes back into ExecuteTag, which for blocks calls Interpret again, so the
 * two recurse to the nesting of the template. The executor keeps its state between runs: writes is
 * used up from the front, while loopPasses and environments go on growing. A test that wants fresh
 * counts therefore needs a fresh executor.
 */
#include "reports/SjabFixture.h"

#include "platform/StwError.h"
#include "tags/TagTokenNumbers.h"

using namespace TagToken;

int SjabTestExecutor::ExecuteTag(Sjab& sjab, const Call& call)
{
    const TagTokens::Entry& entry = sjab.Tags().At(call.index);
    const QString name = QString::fromUtf16(entry.name, entry.nameLength);
    // The hook comes before the recording and the dispatch, so when it throws, the tag leaves no
    // environment and has no effect.
    if (onTag) onTag(sjab, name);
    if (recordEnvironments) environments.insert(name, call.env);

    switch (call.token) {
    case AndOpen:
    case OrOpen: {
        environment copy = call.env;
        if (call.token == OrOpen) copy.mode = environment::AnyOf;
        QString text;
        int r;
        {
            // The inner scope destroys the part before text is read below, so nothing still writes
            // into it by then.
            extendedFile part(text, extendedFile::TextMode);
            part.Open("wb");
            r = sjab.Interpret(call.in, part, call.person, copy, call.token == AndOpen);
        }
        call.value.escape = false;
        call.value.text = r == 1 ? text : QString();
        return r;
    }
    case LOOPBEGI: {
        StwMark start;
        call.in.SetMark(start);
        for (std::int64_t pass = 0;; ++pass) {
            // The input goes back to the block's start before LoopPass is asked, on the first pass
            // too.
            call.in.GotoMark(start);
            if (!sjab.LoopPass(pass, call.in, call.tagLine)) break;
            environment copy = call.env;
            copy.ClearPositionFlags();
            copy.ZetFirst(pass == 0);
            copy.elementNumber = std::int32_t(pass + 1);
            ++loopPasses;
            sjab.Interpret(call.in, call.out, call.person, copy, false);
            if (sjab.Stopped()) break;
            if (sjab.BreakFlag()) {
                // The flag belongs to the interpreter, not to this loop: left set, it would end an
                // enclosing loop as well. After a stop it is not touched.
                sjab.ZetBreakFlag(false);
                break;
            }
        }
        return 0;
    }
    case FUNCBEGI: {
        if (call.parmCount >= 1 && call.parms[0].type == Parm::Text) {
            StwMark at;
            call.in.SetMark(at);
            // The mark was taken before CheckBlock reads over the body, so it points at the body's
            // first character. Without a text parameter nothing is defined, but the body is still
            // skipped.
            sjab.Tags().DefineFunction(QStringView(call.parms[0].text), TagMark{at.Position, at.Line});
        }
        QString skipped;
        extendedFile scratch(skipped, extendedFile::TextMode);
        scratch.Open("w");
        sjab.CheckBlock(call.in, scratch);
        call.in.SkipLineBreak();
        return -1;
    }
    case WRITBEGI: {
        const Write target = writes.isEmpty() ? Write{QStringLiteral("out.txt"), 0} : writes.takeFirst();
        QString path = folder + u'/' + target.name;
        extendedFile file(path, target.mode);
        file.Open("w");
        sjab.Interpret(call.in, file, call.person, call.env, false);
        sjab.CloseOutput(file);
        return -1;
    }
    default: break;
    }
    if (entry.kind == TagKind::BlockOpen || entry.kind == TagKind::LoopOpen) {
        sjab.Interpret(call.in, call.out, call.person, call.env, false);
        return -1;
    }
    // The tables are asked in the order texts, dates, numbers; a name in two of them gets the
    // first answer. A name in none returns 0 with call.value untouched.
    if (auto it = texts.find(name); it != texts.end()) {
        call.value.type = TagValue::TextValue;
        call.value.text = *it;
        return 0;
    }
    if (auto it = dates.find(name); it != dates.end()) {
        call.value.type = TagValue::DateValue;
        call.value.date = *it;
        return 0;
    }
    if (auto it = numbers.find(name); it != numbers.end()) {
        call.value.type = TagValue::NumberValue;
        call.value.number = *it;
        if (call.parmCount == 0) {
            if (auto list = defaultLists.find(name); list != defaultLists.end()) {
                call.parms[0].SetText(*list, 0);
                call.parmCount = 1;
            }
        }
        return 0;
    }
    return 0;
}

SjabRunResult RunTemplateText(const QString& text, SjabTestExecutor& executor, const SjabRunOptions& options)
{
    SjabRunResult out;
    QString source = options.templatePath.isEmpty() ? text : options.templatePath;
    extendedFile templ(source, options.templatePath.isEmpty() ? extendedFile::TextMode : extendedFile::IfNewer);
    templ.Open("rb");
    extendedFile messages(out.messages, extendedFile::TextMode);
    messages.Open("w");
    Sjab sjab(nullptr, options.job, &executor);
    sjab.ZetLoopBound(options.loopBound);
    sjab.ZetDepthBound(options.depthBound);
    sjab.ZetOutputExtension(options.outputExtension);
    if (options.functionsFromTemplate) sjab.ZetFunctionInput(&templ);
    PERSOON_REC start{};
    // An exception leaves result at 0 and its message in exception; the counters below are read
    // all the same, so a test can check them after a throw.
    try {
        out.result = sjab.Run(templ, messages, start);
    } catch (const StwError& error) {
        out.exception = error.Message();
    } catch (const std::exception& error) {
        out.exception = QString::fromUtf8(error.what());
    }
    out.errors = sjab.ErrorCount();
    out.failed = sjab.Failed();
    out.inclusions = sjab.Inclusions();
    out.nesting = sjab.Nesting();
    out.depth = sjab.Depth();
    out.loopDepth = sjab.LoopDepth();
    out.functionDepth = sjab.FunctionDepth();
    out.returns = sjab.Tags().ReturnDepth();
    return out;
}

/*
 * Interprets report templates: text with tags is read from a stream and written with the values of
 * the tags filled in. Run goes over the same stream twice. CheckBlock first walks the whole
 * template, reports errors, joins libraries and records functions; Interpret then starts again at
 * the top if no error was counted. There a value passes through ExecuteTag, FormatValue and
 * ApplyModifiers before it is written, while Conditional and SkipAlternatives deal with "?" and
 * "|". These methods share the stream's position, the tokenizer's pushed-back tag and the flags
 * m_stopped and m_break, so each must leave the stream where its caller goes on reading.
 */
#include "reports/Sjab.h"

#include "reports/SjabExp.h"
#include "reports/SjabInstellingen.h"

#include "person/KinPair.h"
#include "person/PersoonRec.h"

#include "base/SystemTools.h"
#include "dates/objTime.h"
#include "platform/StwError.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace TagToken;

namespace {

std::atomic<bool> g_trace{false};
// Claimed by Run and given back by its RunEnd: one run at a time in the whole process, since the
// template variables live in the single AllVariables instance.
std::atomic<bool> g_running{false};

// The tokenizer's view of a template stream: copy mode reads white space
// through the stream's own copy.
struct Input
{
    extendedFile& f;
    char16_t GetChar() { return f.GetChar(); }
    void UngetChar(char16_t c) { f.UngetChar(c); }
    char16_t GetCharCopyingBlanks(extendedFile& out) { return f.CopyWhitespace(out); }
};

// Raises a counter for a scope and lowers it on every way out.
class ScopedCount
{
public:
    explicit ScopedCount(std::int32_t& c) : m_c(c) { ++m_c; }
    ~ScopedCount() { --m_c; }
    ScopedCount(const ScopedCount&) = delete;
    ScopedCount& operator=(const ScopedCount&) = delete;

private:
    std::int32_t& m_c;
};

// A writer whose output is thrown away (a closed writer drops what it is
// given); made when first needed.
class Scratch
{
public:
    extendedFile& Get()
    {
        if (!m_file) {
            m_file = std::make_unique<extendedFile>(m_text, extendedFile::TextMode);
            m_file->Open("w");
            m_file->Close();
        }
        return *m_file;
    }

private:
    // Declared before m_file, so that it is destroyed after the file that was made on it.
    QString m_text;
    std::unique_ptr<extendedFile> m_file;
};

// A block's opening and closing tag by name. loop marks the blocks whose body counts in
// m_loopDepth, inside which CheckBlock reports a _USES as an error.
struct BlockPair
{
    const char16_t* opener;
    const char16_t* end;
    bool loop;
};

// The plain _BEGIN block is not in this table: it may end at an ELSE as well as at an END, so
// CheckBlock and Conditional treat it on their own.
constexpr BlockPair kBlocks[] = {
    {u"_WITNBEGI", u"_WITNEND", true}, {u"_RECO", u"_RECOEND", true},     {u"_CHILBEGI", u"_CHILEND", true},
    {u"_LIST", u"_LISTEND", true},     {u"_MOTHBEGI", u"_MOTHEND", true}, {u"_PERSBEGI", u"_PERSEND", true},
    {u"_RELABEGI", u"_RELAEND", true}, {u"_FATHBEGI", u"_FATHEND", true}, {u"_BIRWBEGI", u"_BIRWEND", true},
    {u"_BAPWBEGI", u"_BAPWEND", true}, {u"_DERWBEGI", u"_DERWEND", true}, {u"_BURWBEGI", u"_BURWEND", true},
    {u"_RERWBEGI", u"_RERWEND", true}, {u"_MARWBEGI", u"_MARWEND", true}, {u"_FACTBEGI", u"_FACTEND", true},
    {u"_PHOTBEGI", u"_PHOTEND", true}, {u"_MATBEGI", u"_MATEND", true},   {u"_LOOPBEGI", u"_LOOPEND", true},
    {u"_SETBEGI", u"_SETEND", true},   {u"_ANNOBEGI", u"_ANNOEND", true}, {u"_SJABFOR", u"_SJABEFOR", true},
    {u"_FUNCBEGI", u"_FUNCEND", false}, {u"_SWAPBEGI", u"_SWAPEND", false}, {u"_WRITBEGI", u"_WRITEND", false},
    {u"[&", u"&]", false},             {u"[:", u":]", false},             {u"[?", u"?]", false},
};

struct ResolvedPair
{
    std::int32_t opener;
    std::int32_t end;
    bool loop;
};

// Looks the names up in the tag table once, at first use. A pair of which either name is not found
// there is left out, so BlockEndOf then answers 0 for its opener.
const std::vector<ResolvedPair>& Blocks()
{
    static const std::vector<ResolvedPair> blocks = [] {
        std::vector<ResolvedPair> out;
        for (const BlockPair& b : kBlocks) {
            const TagRow* o = FindTagRow(QStringView(b.opener));
            const TagRow* e = FindTagRow(QStringView(b.end));
            if (o && e) out.push_back({o->token, e->token, b.loop});
        }
        return out;
    }();
    return blocks;
}

// Backslashes are turned first, so that QFileInfo splits a Windows path in the same way on each
// platform; messages show just the last part.
QString FileNameOf(const extendedFile& in)
{
    QString name = in.CurrentFileName();
    if (name.isEmpty()) name = in.TemplateFileName();
    name.replace(u'\\', u'/');
    return QFileInfo(name).fileName();
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The whole text as a decimal number (an optional sign); false when it is none.
bool ToInt(const QString& text, std::int64_t& value)
{
    bool ok = false;
    value = text.toLongLong(&ok, 10);
    return ok;
}

// Decimal digit texts of any length.
bool AllDigits(const QString& v)
{
    if (v.isEmpty()) return false;
    for (QChar c : v)
        if (!IsDigit(c.unicode())) return false;
    return true;
}

// The last digit stays even when it is a zero, so "000" gives "0" and not an empty text.
QString StripZeros(QString v)
{
    qsizetype i = 0;
    while (i + 1 < v.size() && v[i] == u'0') ++i;
    return v.mid(i);
}

// Doubles a text of digits by hand, from the right, so that no integer type bounds its length.
// "75" with add 1: 5 gives 11, so digit 1 and carry 1; 7 gives 15, so digit 5 and carry 1; the
// extra place in front takes that carry, which makes "151". The text must hold digits only.
QString TimesTwoPlus(const QString& v, int add)
{
    QString out(v.size() + 1, u'0');
    int carry = add;
    for (qsizetype i = v.size() - 1, o = out.size() - 1; i >= 0; --i, --o) {
        const int d = (v[i].unicode() - u'0') * 2 + carry;
        out[o] = QChar(char16_t(u'0' + d % 10));
        carry = d / 10;
    }
    out[0] = QChar(char16_t(u'0' + carry));
    return StripZeros(out);
}

// Long division from the left, the remainder going to the next digit: "151" gives 0, then 15 gives
// 7, then 11 gives 5, so "075" and after StripZeros "75". The last remainder is dropped: "150"
// gives "75" as well.
QString Half(const QString& v)
{
    QString out(v.size(), u'0');
    int rest = 0;
    for (qsizetype i = 0; i < v.size(); ++i) {
        const int d = rest * 10 + (v[i].unicode() - u'0');
        out[i] = QChar(char16_t(u'0' + d / 2));
        rest = d % 2;
    }
    return StripZeros(out);
}

bool StartsWithNoCase(const QString& v, qsizetype at, QLatin1StringView marker)
{
    return QStringView(v).mid(at, marker.size()).compare(marker, Qt::CaseInsensitive) == 0 &&
           v.size() - at >= marker.size();
}

} // namespace

// The plain form of a date: neither the run nor the format text has a say in it.
QString SjabTagExecutor::FormatDate(Sjab&, std::uint32_t date, const QString&)
{
    return objDate(date).Text();
}

// One step deeper for the run; refused past the bound (the run stops).
class SjabDepthGuard
{
public:
    SjabDepthGuard(Sjab& s, const extendedFile& in) : m_s(s) { m_entered = s.EnterDepth(in); }
    // A refused EnterDepth has not raised m_depth, so lowering it then would let later blocks nest
    // one level deeper than the bound.
    ~SjabDepthGuard()
    {
        if (m_entered) --m_s.m_depth;
    }
    SjabDepthGuard(const SjabDepthGuard&) = delete;
    SjabDepthGuard& operator=(const SjabDepthGuard&) = delete;
    bool Entered() const { return m_entered; }

private:
    Sjab& m_s;
    bool m_entered;
};

// The job and the executor may be null. Without a job there is no cancelling and no output folder
// to choose; without an executor ExecuteTag answers 0 and dates take the form of objDate.
Sjab::Sjab(const PersonenLijstBron* tree, ExportResultaten* job, SjabTagExecutor* executor)
    : m_tree(tree), m_job(job), m_executor(executor), m_tags(std::make_unique<TagTokens>())
{
}

Sjab::~Sjab()
{
    // Only a run's own object ends the run's variables; a refused second run
    // leaves those of the run that is going.
    if (m_ran) AllVariables::Destroy();
}

void Sjab::ZetTrace(bool on) { g_trace = on; }
bool Sjab::TraceOn() { return g_trace; }

// One bound for Interpret, CheckBlock and CallFunction together, as these call each other: a
// function that calls itself ends with a message instead of using up the call stack.
// m_depthReported keeps that to one message a run. On a refusal nothing is counted, and the caller
// must return at once.
bool Sjab::EnterDepth(const extendedFile& in)
{
    if (m_stopped) return false;
    if (m_depth >= m_depthBound) {
        if (!m_depthReported) {
            m_depthReported = true;
            Message(QStringLiteral("Sjabloon te diep genest (meer dan %1 niveaus); het rapport is afgebroken")
                        .arg(m_depthBound),
                    2, in);
        }
        Stop();
        return false;
    }
    ++m_depth;
    return true;
}

ExportResultaten::ExportResultaten() = default;
ExportResultaten::~ExportResultaten() = default;

// Run takes the settings anew at its start; here they are filled in just for a caller that asks
// before any run. The shared pointer keeps the object alive while this Sjab uses it.
const std::shared_ptr<const SjabInstellingen>& Sjab::SettingsShared()
{
    if (!m_settings) m_settings = m_job && m_job->settings ? m_job->settings : SjabInstellingen::Nu();
    return m_settings;
}

const SjabInstellingen& Sjab::Settings()
{
    return *SettingsShared();
}

// Checks the template, then writes the report for the start person. Gives 0 when the check found
// errors or the run was stopped, else the result of Interpret. m_failed tells CloseOutput whether
// files are kept. Throws StwError when another run is going.
int Sjab::Run(extendedFile& templ, extendedFile& messages, const PERSOON_REC& start)
{
    bool idle = false;
    // The claim comes before m_ran and RunEnd: a refused run must neither destroy the variables of
    // the run that is going nor clear its g_running.
    if (!g_running.compare_exchange_strong(idle, true)) throw StwError(QString::fromUtf8(kSecondRunMessage));
    m_ran = true;
    // Runs on a return as well as on an exception. It resets the counters and the check flag and
    // empties the stack of return marks, and it frees g_running last, when nothing of this run is
    // left to reset.
    struct RunEnd
    {
        Sjab& s;
        ~RunEnd()
        {
            s.m_nesting = 0;
            s.m_depth = 0;
            s.m_loopDepth = 0;
            s.m_functionDepth = 0;
            s.m_checkPass = false;
            s.m_tags->PushBack(-1);
            TagMark ignored;
            while (s.m_tags->PopReturn(ignored)) {}
            g_running = false;
        }
    } runEnd{*this};

    try {
        m_indexWritten = 0;
        m_errors = 0;
        m_privacyMode = kPrivacyUnset;
        m_settings = m_job && m_job->settings ? m_job->settings : SjabInstellingen::Nu();
        m_noticed.clear();
        m_tokens = 0;
        m_messages = &messages;
        m_failed = false;
        m_stopped = false;
        m_break = false;
        m_depthReported = false;
        m_inclusions.clear();
        m_inclusionAt.clear();
        m_joined.clear();
        m_progress = TemplateProgress{};

        // In this mode Interpret hands the whole text to CheckBlock, without a person and without
        // output. m_checkPass sets this walk apart from the later ones that merely skip a block:
        // libraries are joined during this one alone.
        environment check;
        check.mode = environment::Check;
        m_checkPass = true;
        Interpret(templ, messages, nullptr, check, false);
        m_checkPass = false;
        if (m_errors != 0 || m_stopped) {
            if (m_errors != 0) messages.WriteText(QStringLiteral("Afgebroken wegens fouten in het sjabloon\n"));
            m_failed = true;
            return 0;
        }

        SetSymbol variables;
        SetSymbol dialogs;
        PersoonData person;
        person.Persoon = start;
        person.Boom = m_tree;
        environment env;
        env.variables = &variables;
        env.dialogs = &dialogs;
        templ.GotoMark(StwMark{0, 1});
        m_break = false;
        const int result = Interpret(templ, messages, &person, env, false);
        if (m_indexWritten == 1 && m_job) m_job->resultFileName = QStringLiteral("index.html");
        // A cancelled run counts as failed, so that files closed through CloseOutput from here on
        // are discarded.
        if (m_job && m_job->cancel.load() == 1) m_failed = true;
        return m_stopped ? 0 : result;
    } catch (...) {
        m_failed = true;
        m_stopped = true;
        throw;
    }
}

// The 0 given without an executor is no value of its own: with an empty text Interpret then looks
// for an alternative or a test behind the tag.
int Sjab::ExecuteTag(const SjabTagExecutor::Call& call)
{
    if (!m_executor) return 0;
    return m_executor->ExecuteTag(*this, call);
}

// Reads and writes until the tag that ends the block, the end of the text or a stop. The end of
// the text gives 1 and a stop gives 0. At the end of a block an any-of level gives 1 when some tag
// had a value, the other writing levels when no tag was empty. Which tag ended the block stays in
// m_tags->LastToken(), where Conditional looks for an ELSE.
int Sjab::Interpret(extendedFile& in, extendedFile& out, PersoonData* person, environment env, bool force)
{
    // All-of holds for one level. The environment is passed down to the blocks inside, and without
    // force an inherited AllOf becomes AnyOf here.
    if (force)
        env.mode = environment::AllOf;
    else if (env.mode == environment::AllOf)
        env.mode = environment::AnyOf;
    SjabDepthGuard depth(*this, in);
    if (!depth.Entered()) return 0;
    ScopedCount nesting(m_nesting);
    Scratch scratch;

    // After a _BRK the block is still walked, so that the stream ends up behind its closing tag
    // and the caller can go on from there.
    if (env.mode == environment::Check || m_break) {
        CheckBlock(in, scratch.Get());
        return 0;
    }
    // Chosen at the first real pass and not sooner, because the check may find a METAPATH, which
    // sets the marker to kFolderOwn and so rules out a fresh folder. An output folder "out" and
    // the id 7 give "out/7/".
    if (m_job && m_job->folderMarker == ExportResultaten::kFolderUndecided) {
        QString folder = m_job->outputFolder;
        if (!folder.endsWith(u'/')) folder += u'/';
        m_outputFolder = folder + QString::number(NewUniqueId()) + u'/';
        m_job->folderMarker = ExportResultaten::kFolderFresh;
    }
    // The test context holds at the one nesting level named in the environment, not in the blocks
    // inside it.
    const bool marking = env.level == m_nesting && env.mode == environment::Test;
    Input input{in};
    bool anyValue = false;
    bool noneEmpty = true;

    for (;;) {
        if (m_stopped) return 0;
        // Past a _BRK the text must still be read to find the end of the block, but what is read
        // goes to the scratch writer.
        extendedFile& w = m_break ? scratch.Get() : out;
        std::int32_t index = 0;
        const std::int32_t token =
            m_tags->Next(input, w, index, TagTokens::CopyMode, marking ? TagTokens::kTestContext : 0);
        if (token == 0) return 1;
        if (m_job && m_job->cancel.load() == 1) {
            m_break = true;
            Stop();
            return 0;
        }
        if (token == BRK) m_break = true;
        ++m_tokens;
        ProgressTick();
        // Taken before the parameters are read, as these may run over several lines and the
        // executor is to get the line of the tag itself.
        const std::int32_t tagLine = in.CurrentLine();
        const TagTokens::Entry entry = m_tags->At(index);

        TagValue value;
        ParmArray parms;
        std::int32_t count = 0;

        // One empty tag settles an all-of level, so the rest is skipped. The tag just read goes
        // back first: it may open a block, and CheckBlock must see that opener to pair it with its
        // end before it looks for the end of this level.
        if (env.mode == environment::AllOf && !noneEmpty && !(entry.flags & TagFlag::EndsBlock)) {
            m_tags->PushBack(index);
            const std::int32_t end = CheckBlock(in, scratch.Get());
            if (end == AndClose) {
                Trace("AND Skip", in);
                in.SkipLineBreak();
                return 0;
            }
            Trace("AND skip ERROR", in);
            return 0;
        }
        if (!(entry.flags & TagFlag::NoParameters) && entry.kind != TagKind::Date)
            count = ParseParameters(in, w, parms, person, env);
        // The line break after a structural tag is not written, so a template can give such a tag
        // a line of its own without blank lines in the report.
        if (TagKind::IsStructural(entry.kind)) in.SkipLineBreak();
        if (entry.flags & TagFlag::EndsBlock) {
            switch (env.mode) {
            case environment::AllOf: return noneEmpty ? 1 : 0;
            case environment::AnyOf: return anyValue ? 1 : 0;
            case environment::Check: return 0;
            default: return noneEmpty ? 1 : 0;
            }
        }
        // A block that opens after a _BRK is passed as a whole; otherwise its closing tag would be
        // taken for the end of this level.
        if (m_break) {
            if (entry.kind == TagKind::BlockOpen || entry.kind == TagKind::LoopOpen) CheckBlock(in, scratch.Get());
            continue;
        }
        // A function is known by its position in m_functionInput. In another stream that position
        // means nothing, so there the name is written as plain text.
        if (token == kTokenFunction) {
            if (&in != m_functionInput) {
                w.Write(entry.name, entry.nameLength);
                continue;
            }
            Trace("FNC begi", in);
            // The function writes into a text first, so that its result can be treated as the
            // value of a tag: blanks alone count as empty, and "|", "?" and the modifiers work on
            // it. The inner scope ends the file before the text is read. It is not escaped again,
            // because the values inside were escaped as the body was written.
            QString result;
            {
                extendedFile fo(result, extendedFile::TextMode);
                fo.Open("wb");
                CallFunction(in, fo, index, person, env);
            }
            Trace("FNC end", in);
            if (result.trimmed().isEmpty()) result.clear();
            value.text = result;
            value.escape = false;
        }
        // An answer of -1 means that the tag is finished and nothing behind it is looked at here.
        // Otherwise a text that stays empty counts as an empty value at 0 or less, and as a value
        // above 0.
        const int r = ExecuteTag({in, w, value, token, index, person, env, count, parms, m_nesting, tagLine});
        if (m_stopped) return 0;
        if (r == -1) continue;
        if (entry.kind == TagKind::Command && token != kTokenFunction) continue;

        // The parameters of a date are read after the tag has run, because the tags inside them
        // work on its date, which reaches them through currentDate.
        if (entry.kind == TagKind::Date || (token == SETEXP && value.type == TagValue::DateValue)) {
            environment copy = env;
            std::uint32_t date = value.date;
            // A date in which bits 1 to 15 are all clear keeps its upper 16 bits and gets 3 as its
            // lower ones: 0x07D00001 becomes 0x07D00003. Just the tags in the parameters see this;
            // value.date stays as it was.
            if (date != 0 && ((date >> 1) & 0x7FFFu) == 0) date = (date & 0xFFFF0000u) | 3u;
            copy.currentDate = date;
            copy.callType = environment::CallDate;
            count = ParseParameters(in, w, parms, person, copy);
        }
        FormatValue(value, count, parms);

        if (value.text.isEmpty() && r <= 0) {
            StwMark before;
            in.SetMark(before);
            if (in.NextNonBlank() == u'|') {
                // The next tag stands in for this one; plain text after the "|"
                // stands in as a value of its own, so an any-of level keeps it.
                StwMark after;
                in.SetMark(after);
                const char16_t next = in.NextNonBlank();
                if (next != 0) {
                    in.UngetChar(next);
                    std::int32_t ahead = 0;
                    if (m_tags->Peek(input, scratch.Get(), ahead) == 0) anyValue = true;
                }
                // The look ahead is undone, so that the loop reads what stands behind the "|" in
                // the ordinary way.
                in.GotoMark(after);
                continue;
            }
            in.GotoMark(before);
            // Modifiers behind an empty value must be read too, or they would be written as text.
            // A fill can even make something of it: to 3 places with "-" gives "---".
            ApplyModifiers(in, w, env, value.text, false);
            const char16_t c1 = in.GetChar();
            if (c1 == u'?') {
                const char16_t c2 = in.GetChar();
                in.UngetChar(c2);
                // "?]" closes an all-of block and is not a test, so the character behind the "?"
                // decides. For "?]" both characters are back in the stream when the next tag is
                // read.
                if (c2 != u']') {
                    Conditional(in, w, false, person, env);
                    continue;
                }
            }
            in.UngetChar(c1);
            // Set this late on purpose: a tag with an alternative behind "|" or a block behind "?"
            // has left the loop body by now and does not make the level count as empty.
            noneEmpty = false;
            w.WriteText(value.text);
            continue;
        }

        anyValue = true;
        // The alternatives go before the modifiers are read, so modifiers written behind the last
        // alternative apply to whichever value was used.
        SkipAlternatives(in, person);
        ApplyModifiers(in, w, env, value.text, value.escape);
        const char16_t c1 = in.GetChar();
        if (c1 == u'?') {
            const char16_t c2 = in.GetChar();
            in.UngetChar(c2);
            if (c2 != u']') {
                Conditional(in, w, true, person, env);
                continue;
            }
        }
        in.UngetChar(c1);
        w.WriteText(value.text);
    }
}

// Passes each "|" that has a tag behind it, because an earlier value was already found. The stream
// ends behind the last tag skipped, or where it was when no "|" follows.
void Sjab::SkipAlternatives(extendedFile& in, PersoonData*)
{
    Input input{in};
    Scratch scratch;
    for (;;) {
        StwMark before;
        in.SetMark(before);
        if (in.NextNonBlank() != u'|') {
            in.GotoMark(before);
            return;
        }
        std::int32_t index = 0;
        const std::int32_t token = m_tags->Peek(input, scratch.Get(), index);
        if (token == 0) {
            in.GotoMark(before);
            return;
        }
        bool loop = false;
        // Peek takes just the opening tag of an alternative that is a block, so its content and
        // closing tag are skipped here; left alone they would be written or end the caller's
        // block.
        if (token == BEGI || BlockEndOf(token, loop) != 0) CheckBlock(in, scratch.Get());
    }
}

// Turns a number, date or time into text; a value that is text already passes unchanged.
// Parameters matter for zero: a number 0 without any is empty, and with one it is written as "0".
void Sjab::FormatValue(TagValue& value, std::int32_t count, const ParmArray& parms)
{
    const auto timeText = [&](std::int32_t precision) { value.text = objTime(value.time).Text(precision); };
    switch (value.type) {
    case TagValue::NumberValue:
        // A text parameter is a list from which the number picks an item, counted from 0: with
        // "geen;een;twee" the number 1 gives "een". A number outside the list, such as 7 or -1, is
        // written as digits.
        if (count > 0 && parms[0].type == Parm::Text) {
            const bool item = value.number >= 0 && value.number <= INT32_MAX &&
                              ListItem(parms[0].text, std::int32_t(value.number), value.text);
            if (!item) value.text = QString::number(value.number);
        } else if (count > 0 || value.number != 0) {
            value.text = QString::number(value.number);
        } else {
            value.text.clear();
        }
        break;
    case TagValue::DateValue:
        if (count > 0) {
            // ParseParameters gives a fragment it has interpreted the value 1 and a literal text
            // 0. The first is the finished text of the date, the second is a format for the
            // executor.
            if (parms[0].value != 0) {
                value.text = parms[0].text;
            } else {
                value.text = m_executor ? m_executor->FormatDate(*this, value.date, parms[0].text)
                                        : objDate(value.date).Text();
                value.escape = false;
            }
        } else if (value.date == 0) {
            value.text.clear();
        } else if (m_executor) {
            // The report form of the run's settings (month and day names).
            value.text = m_executor->FormatDate(*this, value.date, QString());
            // Text from the executor is written as it comes, so it must already suit the output
            // format.
            value.escape = false;
        } else {
            value.text = objDate(value.date).Text(m_dateType, m_dayNames);
        }
        break;
    case TagValue::TimeMinutes: timeText(1); break;
    case TagValue::TimeSeconds: timeText(2); break;
    case TagValue::TimeHundredths: timeText(3); break;
    default: break;
    }
}

// Items are separated by ";" and counted from 0; a backslash takes the next character as it is.
// "a\;b;c" gives "a;b" at 0 and "c" at 1. An empty list has one empty item. When there is no such
// item the answer is false and item keeps its old value.
bool Sjab::ListItem(const QString& list, std::int32_t position, QString& item)
{
    if (position < 0) return false;
    std::int32_t at = 0;
    QString current;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list[i];
        if (c == u'\\' && i + 1 < list.size()) {
            current += list[++i];
        } else if (c == u';') {
            if (at == position) {
                item = current;
                return true;
            }
            ++at;
            current.clear();
        } else {
            current += c;
        }
    }
    if (at == position) {
        item = current;
        return true;
    }
    return false;
}

// The closing tag that belongs to an opener, or 0 for a tag that opens no block of the table. loop
// is left as it was in that case.
std::int32_t Sjab::BlockEndOf(std::int32_t opener, bool& loop) const
{
    for (const ResolvedPair& p : Blocks()) {
        if (p.opener == opener) {
            loop = p.loop;
            return p.end;
        }
    }
    return 0;
}

// Walks to the tag that ends the block it was called in and returns that tag, or 0 at the end of
// the text or after a stop. A block inside is walked by a call of its own, so its closing tag is
// not taken for the outer one. It serves the check as well as the skipping of blocks during the
// report, with nothing written.
std::int32_t Sjab::CheckBlock(extendedFile& in, extendedFile& scratch)
{
    SjabDepthGuard depth(*this, in);
    if (!depth.Entered()) return 0;
    Input input{in};
    for (;;) {
        if (m_stopped) return 0;
        std::int32_t index = 0;
        const std::int32_t token = m_tags->Next(input, scratch, index, TagTokens::CopyMode, 0);
        if (token == 0) return 0;
        const TagTokens::Entry entry = m_tags->At(index);
        ParmArray parms;
        std::int32_t count = 0;
        if (!(entry.flags & TagFlag::NoParameters)) {
            // Parameters are read for their form only: without a person, ParseParameters merely
            // checks the fragments in them.
            environment fresh;
            count = ParseParameters(in, scratch, parms, nullptr, fresh);
        }
        if (entry.flags & TagFlag::EndsBlock) return token;
        if (count == 0 && (entry.flags & TagFlag::NeedsParameters))
            Message(QStringLiteral("Verplichte optie tussen () niet gevonden"), 2, in);

        const char16_t c1 = in.GetChar();
        const char16_t c2 = in.GetChar();
        // Put back in reverse order, so that c1 is again the first to be read.
        in.UngetChar(c2);
        in.UngetChar(c1);
        if (c1 == u'?' && c2 != u']' && !(entry.flags & TagFlag::OwnTest)) {
            std::int32_t next = 0;
            // The tag behind the test is read to see what it is and then pushed back, so that the
            // next round walks its block like any other.
            const std::int32_t tested = m_tags->Next(input, scratch, next, TagTokens::CopyMode, 0);
            m_tags->PushBack(next);
            if (tested != BEGI) Message(QStringLiteral("Geen _BEGIN achter een test"), 2, in);
        }

        if (token == BEGI) {
            std::int32_t r = CheckBlock(in, scratch);
            // An ELSE ends the first part, and the second part must then run to the END. A further
            // ELSE is reported as an error.
            if (r == ELSE) r = CheckBlock(in, scratch);
            if (r != END) {
                // After a stop the 0 does not mean that a closing tag is lacking, so no syntax
                // error is added to the message that explains the stop.
                if (m_stopped) return 0;
                SyntaxError(END, r, 2, in);
                return r;
            }
            continue;
        }
        if (token == USES) {
            if (!m_checkPass) continue; // a skipping check neither joins nor records
            if (m_loopDepth > 0) Message(QStringLiteral("_USES aangeroepen binnen een loop"), 2, in);
            // Taken before the library is joined, since joining changes the stream. InclusionAt
            // finds the digit again under this position.
            const std::int64_t place = in.Position();
            IncludeLibrary(in, count, parms);
            if (!m_inclusions.isEmpty()) m_inclusionAt[place] = m_inclusions.front().unicode();
            continue;
        }
        if (token == METAPATH) {
            // The template names its own folder: no fresh folder, and the preview keeps it.
            if (m_job) m_job->folderMarker = ExportResultaten::kFolderOwn;
            continue;
        }
        bool loop = false;
        const std::int32_t end = BlockEndOf(token, loop);
        if (end == 0) continue;
        if (token == FUNCBEGI && count >= 1 && parms[0].type == Parm::Text) {
            // The mark lies behind the parameters and the line break, so that a call starts at the
            // first character of the body.
            in.SkipLineBreak();
            StwMark at;
            in.SetMark(at);
            m_tags->DefineFunction(QStringView(parms[0].text), TagMark{at.Position, at.Line});
        }
        std::int32_t r;
        if (loop) {
            // The counter is raised for the body of a loop alone, and ScopedCount lowers it again
            // before the closing tag is compared.
            ScopedCount inLoop(m_loopDepth);
            r = CheckBlock(in, scratch);
        } else {
            r = CheckBlock(in, scratch);
        }
        if (r != end) {
            if (m_stopped) return 0;
            SyntaxError(end, r, 2, in);
            return r;
        }
    }
}

// Looks for a library by name in a fixed order of folders and joins the first that can be read.
// Each way out records one digit: 1 for the template's own folder, 3, 2 and 4 for the job's
// folders in the order tried, and 0 when nothing was joined or the name was refused.
void Sjab::IncludeLibrary(extendedFile& in, std::int32_t count, const ParmArray& parms)
{
    if (count == 0 || parms[0].type != Parm::Text) {
        RecordInclusion(u'0');
        return;
    }
    const QString name = parms[0].text;
    // The name must be a bare file name, as it is put behind a folder and before an extension.
    // "../x" or "C:x" would lead to another place, so these record '0' without a look at the disk.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QStringLiteral("..")) ||
        name.contains(u':') || name.contains(u'"')) {
        RecordInclusion(u'0');
        return;
    }
    struct Candidate
    {
        QString path;
        char16_t digit;
    };
    std::vector<Candidate> candidates;
    QString templ = in.TemplateFileName();
    templ.replace(u'\\', u'/');
    if (!templ.isEmpty()) {
        const QString folder = QFileInfo(templ).path();
        candidates.push_back({folder + u'/' + name + QStringLiteral(".qsjl"), u'1'});
        candidates.push_back({folder + u'/' + name + QStringLiteral(".cfg"), u'1'});
    }
    const auto under = [&](QString folder, const QString& sub) {
        folder.replace(u'\\', u'/');
        if (!folder.endsWith(u'/')) folder += u'/';
        return folder + sub + name + QStringLiteral(".qsjl");
    };
    if (m_job) {
        if (!m_job->pluginLibraryFolder.isEmpty())
            candidates.push_back({under(m_job->pluginLibraryFolder, QString()), u'3'});
        if (!m_job->standardLibrariesOnly && !m_job->pluginFolder.isEmpty())
            candidates.push_back({under(m_job->pluginFolder, QStringLiteral("lib User/")), u'2'});
        if (!m_job->templatesFolder.isEmpty())
            candidates.push_back({under(m_job->templatesFolder, QStringLiteral("lib Stirwen/")), u'4'});
    }
    for (const Candidate& c : candidates) {
        // The cleaned path is the key, so that two spellings of one path count as the same
        // library.
        const QString key = QDir::cleanPath(c.path);
        if (m_joined.count(key)) {
            RecordInclusion(c.digit); // joined once per run: a cycle of libraries ends here
            return;
        }
        if (!QFileInfo(key).isFile()) continue;
        // When the join fails the search goes on with the next folder, and the path is not
        // remembered as joined.
        if (in.Join(key)) {
            m_joined.insert(key);
            RecordInclusion(c.digit);
            return;
        }
    }
    RecordInclusion(u'0');
}

// A position at which the check recorded nothing gives '0', the same answer as a library that was
// not found.
char16_t Sjab::InclusionAt(std::int64_t position) const
{
    const auto at = m_inclusionAt.find(position);
    return at == m_inclusionAt.end() ? u'0' : at->second;
}

// Takes one digit off the end, so a digit is given once. When none is left the answer is '0'.
char16_t Sjab::TakeInclusion()
{
    if (m_inclusions.isEmpty()) return u'0';
    const char16_t c = m_inclusions.back().unicode();
    m_inclusions.chop(1);
    return c;
}

// Called when the "?" has been read. A true condition writes the first part and skips one behind
// ELSE; a false one skips the first part and writes the one behind ELSE, if there is one. In both
// cases the stream ends behind the END.
void Sjab::Conditional(extendedFile& in, extendedFile& out, bool condition, PersoonData* person,
                       const environment& env)
{
    Scratch scratch;
    Input input{in};
    // Passes the blanks and puts the first other character back, so that Peek has the tag right in
    // front of it.
    in.UngetChar(in.NextNonBlank());
    std::int32_t index = 0;
    const std::int32_t token = m_tags->Peek(input, scratch.Get(), index);
    if (token != BEGI) {
        // Without a _BEGIN there is nothing to choose: the tag goes back and is carried out
        // whatever the condition was.
        if (token != 0) m_tags->PushBack(index);
        return;
    }
    in.SkipLineBreak();
    if (condition) {
        Trace("?BEGI, true condition", in);
        Interpret(in, out, person, env, false);
        if (m_stopped) return;
        // The result of Interpret does not tell which tag ended the block, so the tokenizer is
        // asked. No other tag may be read between the two.
        if (m_tags->LastToken() == ELSE) {
            Trace("ELSE skip", in);
            CheckBlock(in, scratch.Get());
            Trace("ELSE end", in);
            in.SkipLineBreak();
        } else {
            Trace("?BEGI end", in);
        }
    } else {
        Trace("?BEGI, false condition", in);
        if (CheckBlock(in, scratch.Get()) == ELSE) {
            in.SkipLineBreak();
            Trace("ELSE start", in);
            Interpret(in, out, person, env, false);
            Trace("ELSE end", in);
        } else {
            Trace("?BEGI end", in);
            in.SkipLineBreak();
        }
    }
}

// Jumps to the body of the function, interprets it up to its closing tag and comes back behind the
// call. Nothing is written and the stream does not move when the tag is no function or the depth
// is refused. The return marks form a stack, so a function can call another.
void Sjab::CallFunction(extendedFile& in, extendedFile& out, std::int32_t index, PersoonData* person,
                        const environment& env)
{
    const TagTokens::Entry& entry = m_tags->At(index);
    if (entry.function < 0) return;
    SjabDepthGuard depth(*this, in);
    if (!depth.Entered()) return;
    const TagMark start = m_tags->FunctionMark(entry.function);
    StwMark here;
    in.SetMark(here);
    struct Return
    {
        Sjab& s;
        extendedFile& in;
        ~Return()
        {
            TagMark back;
            if (s.m_tags->PopReturn(back)) in.GotoMark(StwMark{back.position, back.line});
        }
    };
    m_tags->PushReturn(TagMark{here.Position, here.Line});
    // Made after the mark is pushed: if it came earlier, an exception in between would pop the
    // mark of an outer call. As a destructor it brings the stream back when the body throws, too.
    Return comeBack{*this, in};
    in.GotoMark(StwMark{start.position, start.line});
    {
        ScopedCount level(m_functionDepth);
        Interpret(in, out, person, env, false);
    }
    ++m_tokens;
    ProgressTick();
}

void Sjab::ProgressTick()
{
    if (m_progress.started) return; // "_PROGRESS" drives the bar itself
    ++m_ticks;
    // The bar moves once in kTicksPerStep calls rather than at each tag; without a worker there is
    // no bar to move.
    if (m_worker && m_ticks % kTicksPerStep == 0) m_worker->StepProgress();
}

// Reads a list between parentheses and returns how many parameters it held; without a "(" the
// stream is put back and the answer is 0. A parameter is a quoted text, a number, a fragment with
// tags of its own, a tag, or else a bare word, which is kept as text.
std::int32_t Sjab::ParseParameters(extendedFile& in, extendedFile& out, ParmArray& parms, PersoonData* person,
                                   const environment& env)
{
    constexpr qsizetype kMaxText = 4000;
    StwMark start;
    in.SetMark(start);
    char16_t c = in.NextNonBlank();
    if (c != u'(') {
        in.GotoMark(start);
        return 0;
    }
    std::int32_t n = 0;
    for (;;) {
        c = in.NextNonBlank();
        if (c == u')' || c == 0) return n;
        Parm& p = parms[std::size_t(n)];
        if (c == u'"') {
            QString text;
            // Characters past the limit are read but not kept, so that the closing quote is still
            // found and the text behind it is not taken for parameters.
            while ((c = in.GetChar()) != 0 && c != u'"')
                if (text.size() < kMaxText) text += QChar(c);
            p.SetText(text, 0);
        } else if (IsDigit(c) || c == u'-') {
            const bool negative = c == u'-';
            QString digits{QChar(c)};
            std::uint32_t v = negative ? 0 : std::uint32_t(c - u'0');
            std::uint64_t whole = v; // to see whether the number fits in 32 bits
            while (IsDigit(c = in.GetChar())) {
                v = v * 10u + std::uint32_t(c - u'0');
                // Stops growing once it is past 32 bits, so it cannot overflow however many digits
                // follow. v may wrap by then, but is not used for such a number. 3000000000 keeps
                // its digits as text, with INT32_MAX as its value.
                if (whole <= 0xFFFFFFFFull) whole = whole * 10u + std::uint64_t(c - u'0');
                if (digits.size() < kMaxText) digits += QChar(c);
            }
            in.UngetChar(c);
            p.type = Parm::Number;
            p.token = 0;
            p.text.clear();
            // A number that does not fit in 32 bits keeps its digits as its text
            // (the variable tags read them in 64 bits); its value is the bound,
            // never a wrapped number.
            if (whole > (negative ? 0x80000000ull : 0x7FFFFFFFull)) {
                p.text = digits;
                p.value = negative ? INT32_MIN : INT32_MAX;
            } else {
                // The subtraction is done unsigned, so that -2147483648, whose positive form does
                // not fit in 32 bits, is read without overflow.
                p.value = std::int32_t(negative ? 0u - v : v);
            }
        } else {
            QString word;
            // The tags that start with "[" are two characters long and hold no word characters, so
            // they are read as a pair.
            if (c == u'[') {
                word += QChar(c);
                const char16_t d = in.GetChar();
                if (d != 0) word += QChar(d);
            } else {
                while (c != 0 && ParameterWordChar(c)) {
                    if (word.size() < kMaxText) word += QChar(c);
                    c = in.GetChar();
                }
                in.UngetChar(c);
            }
            const std::int32_t index = word.size() <= kMaxTagNameLength ? m_tags->Find(QStringView(word)) : 0;
            if (index == 0 && !word.isEmpty()) {
                p.SetText(word, 0);
            } else if (m_tags->At(index).token == OrOpen) {
                // The fragment is interpreted into a text of its own. Without a person it is just
                // checked. For a date the level is any-of, and a fragment in which no tag had a
                // value is emptied: its fixed text, such as a word before the year, is not to
                // stand alone.
                environment copy = env;
                if (copy.callType == environment::CallNormal) copy.callType = environment::CallParameter;
                if (env.callType == environment::CallDate) copy.mode = environment::AnyOf;
                if (!person) copy.mode = environment::Check;
                QString result;
                int r;
                {
                    extendedFile fragment(result, extendedFile::TextMode);
                    fragment.Open("wb");
                    r = Interpret(in, fragment, person, copy, false);
                }
                if (r == 0 && env.callType == environment::CallDate) result.clear();
                p.SetText(result, 1);
            } else {
                p.ZetTag(m_tags->At(index).token, index);
            }
        }
        ++n;
        c = in.NextNonBlank();
        // The test on n keeps parms[n] inside the array in the next round.
        if (c == u',' && n < kMaxParms) continue;
        break;
    }
    in.UngetChar(c);
    c = in.NextNonBlank();
    if (c != u')') in.UngetChar(c);
    (void)out;
    return n;
}

// Gives 1 when a number was read, 0 when the text is none and -1 when it does not fit in 64 bits;
// value is set for 1 alone. Digits are checked to the end even after an overflow, so a long row of
// digits with a letter behind it is still "no number".
int Sjab::WholeNumber(QStringView text, std::int64_t& value)
{
    text = text.trimmed(); // as the conversion of texts to numbers always took them
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        ++i;
    }
    if (i == text.size()) return 0;
    std::uint64_t v = 0;
    bool tooLarge = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!IsDigit(c)) return 0;
        const std::uint64_t digit = std::uint64_t(c - u'0');
        // Asked before the multiplication, as the product could already have wrapped: v * 10 +
        // digit fits exactly when v is not above this quotient.
        if (v > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) tooLarge = true;
        if (!tooLarge) v = v * 10 + digit;
    }
    // The negative side reaches one further: -9223372036854775808 is accepted, while
    // 9223372036854775808 is too large.
    const std::uint64_t bound = negative ? std::uint64_t(1) << 63 : (std::uint64_t(1) << 63) - 1;
    if (tooLarge || v > bound) return -1;
    value = negative ? std::int64_t(0 - v) : std::int64_t(v);
    return 1;
}

// A parameter read as a number has text only when its value did not fit in 32 bits; that text then
// holds the true digits.
QString Sjab::NumberText(const Parm& parm)
{
    return parm.text.isEmpty() ? QString::number(parm.value) : parm.text;
}

// A text that starts with a digit or a sign must be a whole number, and any other text is the name
// of a variable. Each failure writes an error message and gives 0, so a caller that must tell this
// from a real 0 has to pass ok.
std::int64_t Sjab::NumericParameter64(const Parm& parm, const extendedFile& in, bool* ok)
{
    if (ok) *ok = false;
    const auto give = [&](std::int64_t v) {
        if (ok) *ok = true;
        return v;
    };
    const auto tooLarge = [&](const QString& what) {
        Message(QStringLiteral("Getal te groot: ") + what, 2, in);
        return std::int64_t(0);
    };
    if (parm.type == Parm::Number) {
        if (parm.text.isEmpty()) return give(parm.value);
        std::int64_t v = 0;
        return WholeNumber(parm.text, v) == 1 ? give(v) : tooLarge(parm.text);
    }
    if (parm.type == Parm::Text && !parm.text.isEmpty()) {
        const char16_t first = parm.text[0].unicode();
        if (IsDigit(first) || first == u'-' || first == u'+') {
            std::int64_t v = 0;
            const int read = WholeNumber(parm.text, v);
            if (read == 1) return give(v);
            if (read == -1) return tooLarge(parm.text);
            Message(QStringLiteral("Operand '") + parm.text + QStringLiteral("' is niet numeriek."), 2, in);
            return 0;
        }
        if (AllVariables::Row* row = AllVariables::Instance().Find(parm.text)) return give(row->Value);
        Message(QStringLiteral("Variabele '") + parm.text + QStringLiteral("' onbekend."), 2, in);
        return 0;
    }
    Message(QStringLiteral("Parameter is leeg"), 2, in);
    return 0;
}

// The same reading for tags that count in 32 bits. A value outside them is reported and not cut
// off; for a variable the message names both, as in "totaal (5000000000)".
std::int32_t Sjab::NumericParameter(const Parm& parm, const extendedFile& in, bool* ok)
{
    bool read = false;
    const std::int64_t v = NumericParameter64(parm, in, &read);
    if (ok) *ok = false;
    if (!read) return 0;
    // A text parameter that was read without failure is not empty, so its first character may be
    // looked at below.
    if (v < INT32_MIN || v > INT32_MAX) {
        // A 64-bit variable or number where the tag counts in 32 bits.
        Message(QStringLiteral("Getal te groot: ") +
                    (parm.type == Parm::Text && !parm.text[0].isDigit() && parm.text[0] != u'-' &&
                             parm.text[0] != u'+'
                         ? parm.text + QStringLiteral(" (") + QString::number(v) + u')'
                         : QString::number(v)),
                2, in);
        return 0;
    }
    if (ok) *ok = true;
    return std::int32_t(v);
}

// Reads an operand like NumericParameter but returns the message instead of writing it. An empty
// message is not yet success: a parameter that is neither a number nor a filled text gives one
// with found false, and result is then untouched.
QString Sjab::NumericOperand(std::int32_t count, const Parm& parm, std::int32_t& result, bool* found)
{
    if (found) *found = false;
    if (count <= 0) return QStringLiteral("Geen numerieke parameter gevonden");
    const auto give = [&](std::int32_t v) {
        result = v;
        if (found) *found = true;
        return QString();
    };
    const auto fits = [&](std::int64_t v, const QString& what) {
        if (v < INT32_MIN || v > INT32_MAX) return QStringLiteral("Getal te groot: ") + what;
        return give(std::int32_t(v));
    };
    if (parm.type == Parm::Number)
        return parm.text.isEmpty() ? give(parm.value) : QStringLiteral("Getal te groot: ") + parm.text;
    if (parm.type != Parm::Text || parm.text.isEmpty()) return QString();
    const char16_t first = parm.text[0].unicode();
    if (IsDigit(first) || first == u'-' || first == u'+') {
        std::int64_t v = 0;
        const int read = WholeNumber(parm.text, v);
        if (read == 0) return QStringLiteral("Operant '") + parm.text + QStringLiteral("' is niet numeriek.");
        return read == -1 ? QStringLiteral("Getal te groot: ") + parm.text : fits(v, parm.text);
    }
    if (const AllVariables::Row* row = AllVariables::Instance().Find(parm.text))
        return fits(row->Value, parm.text + QStringLiteral(" (") + QString::number(row->Value) + u')');
    return QStringLiteral("Variabele '") + parm.text + QStringLiteral("' onbekend.");
}

bool Sjab::ParameterWordChar(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || IsDigit(c) || c == u'_') return true;
    return c >= 256 && QChar(c).isLetterOrNumber();
}

// Accepts digits with an optional sign, and below zero nothing but "-0": "-5" is false. Too large
// a number is not refused but held at the bound, so "5000000000" gives 2147483647.
bool Sjab::TestNumber(const QString& text, std::int32_t& value)
{
    if (text.isEmpty() || text[0].isLetter()) return false;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        ++i;
    }
    if (i == text.size()) return false;
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!IsDigit(c)) return false;
        if (v <= INT32_MAX) v = v * 10 + (c - u'0'); // past the bound the value is not kept
        if (negative && v != 0) return false;
    }
    value = std::int32_t(std::min<std::int64_t>(v, INT32_MAX));
    return true;
}

// Cuts a text into pieces that end behind the first separator at or after the minimum length, or
// else at the maximum. "a,b,c" with "," and minimum 1 gives "a", "b" and "c"; with minimum 3 it
// gives "a,b" and "c". The last piece may be shorter. With keep the separator stays in its piece;
// without it the separator is cut off and an empty piece is not passed on.
void Sjab::SplitText(const QString& text, std::int32_t minimum, std::int32_t maximum,
                     const QString& separators, bool keep, const std::function<void(QStringView)>& take)
{
    const qsizetype n = text.size();
    const qsizetype least = std::max<std::int32_t>(minimum, 1);
    // No maximum means up to the end of the text when there are separators; without them the
    // pieces get the minimum length.
    qsizetype most = maximum > 0 ? qsizetype(maximum) : (separators.isEmpty() ? least : n);
    if (most < least) most = least;
    const QStringView all(text);
    for (qsizetype start = 0; start < n;) {
        qsizetype end = std::min(n, start + most);
        bool separated = false;
        if (!separators.isEmpty()) {
            for (qsizetype i = start + least - 1; i < end; ++i) {
                if (separators.contains(text[i])) {
                    end = i + 1;
                    separated = true;
                    break;
                }
            }
        }
        QStringView piece = all.mid(start, end - start);
        if (!keep && separated) piece.chop(1);
        if (keep || !piece.isEmpty()) take(piece);
        start = end;
    }
}

// Turns a position from a template into one from 1 to n; zero and below count back from the last.
// With n 5, 0 gives 5, -1 gives 4 and -4 gives 1. What lies outside, such as 6 or -5, gives 1. The
// marker, which is no position, means that none was given.
std::int32_t Sjab::NormalisePosition(std::int32_t count, const ParmArray& parms, std::int32_t n)
{
    constexpr std::int32_t kMarker = std::int32_t(0x80000000u);
    if (count <= 0) return kMarker;
    std::int64_t v = 0;
    if (parms[0].type == Parm::Text) {
        if (!ToInt(parms[0].text.trimmed(), v)) return kMarker;
    } else if (parms[0].type == Parm::Number) {
        v = parms[0].value; // also 0x80000000: a given index, far before the first
    } else {
        return kMarker;
    }
    if (v > 0 && v <= n) return std::int32_t(v);
    if (v <= 0 && v > -std::int64_t(n)) return std::int32_t(n + v);
    return 1;
}

// Moves the parameters one place forward and clears the place that falls free, so that no
// moved-from parameter stays behind. The bounds on kMaxParms keep both steps inside the array.
void Sjab::DropParameter(std::int32_t& count, ParmArray& parms)
{
    if (count <= 0) return;
    for (std::int32_t i = 1; i < count && i < kMaxParms; ++i) parms[std::size_t(i - 1)] = std::move(parms[std::size_t(i)]);
    parms[std::size_t(std::min(count, kMaxParms) - 1)] = Parm{};
    --count;
}

// To be asked before each pass, with the number of passes done. At the bound it stops the run, and
// the message names the line of the loop itself, as the stream has moved on since.
bool Sjab::LoopPass(std::int64_t done, const extendedFile& in, std::int32_t loopLine)
{
    if (m_stopped) return false;
    if (done < m_loopBound) return true;
    MessageAt(QStringLiteral("_LOOPBEGI zonder _BRK afgebroken na %1 herhalingen").arg(m_loopBound), 2, loopLine, in);
    Stop();
    return false;
}

// A failed or cancelled run does not leave its unfinished file as if it were a report. m_failed
// must therefore be set before the file is closed.
void Sjab::CloseOutput(extendedFile& file)
{
    if (m_failed)
        file.Discard();
    else
        file.Close();
}

void Sjab::Message(const QString& text, std::int32_t severity, const extendedFile& in)
{
    MessageAt(text, severity, in.CurrentLine(), in);
}

void Sjab::MessageAt(const QString& text, std::int32_t severity, std::int32_t line, const extendedFile& in)
{
    // Severity 2 counts as an error even when there is no stream to write the message to. During
    // the check one such error is enough for Run to refuse the report.
    if (severity == 2 && m_errors >= 0) ++m_errors;
    if (!m_messages) return;
    m_messages->WriteText(text + QStringLiteral(", op regel ") + QString::number(line) + QStringLiteral(" van ") +
                          FileNameOf(in) + u'\n');
}

void Sjab::SyntaxError(std::int32_t expected, std::int32_t found, std::int32_t severity, const extendedFile& in)
{
    if (severity == 2 && m_errors >= 0) ++m_errors;
    const auto nameOf = [&](std::int32_t token) {
        if (token == 0) return QString();
        // Index 0 stands for "no tag" and is skipped. The end of the text, token 0, has no name,
        // so the message then shows an empty one.
        for (std::int32_t i = 1; i < m_tags->Count(); ++i) {
            const TagTokens::Entry& e = m_tags->At(i);
            if (e.token == token) return QString::fromUtf16(e.name, e.nameLength);
        }
        return QString();
    };
    if (!m_messages) return;
    m_messages->WriteText(QStringLiteral("Verwacht een ") + nameOf(expected) + QStringLiteral(" maar er kwam een ") +
                          nameOf(found) + QStringLiteral(" op regel ") + QString::number(in.CurrentLine()) +
                          QStringLiteral(" van ") + FileNameOf(in) + u'\n');
}

void Sjab::Trace(const char* label, const extendedFile& in)
{
    // Tested before the label is converted, so that a run without tracing makes no text for each
    // call.
    if (!g_trace || !m_messages) return;
    Trace(QString::fromUtf8(label), in);
}

void Sjab::Trace(const QString& label, const extendedFile& in)
{
    if (!g_trace || !m_messages) return;
    char line[32];
    std::snprintf(line, sizeof line, "%4d", int(in.CurrentLine()));
    m_messages->WriteText(QStringLiteral(">>") + label + QStringLiteral("\tRegel ") +
                          QString::fromLatin1(line) + u' ' + FileNameOf(in) + u'\n');
}

// ---- Modifiers and escaping ----

void Sjab::ApplyModifiers(extendedFile& in, extendedFile& out, const environment& env, QString& value, bool escape)
{
    // Modifiers are applied one by one in the order written, and escaping comes last. They thus
    // work on the plain value: a substring cannot cut an escaped character such as "&amp;" in
    // half, and upper case does not change it.
    Input input{in};
    for (;;) {
        StwMark before;
        in.SetMark(before);
        if (in.GetChar() != u'.') {
            in.GotoMark(before);
            break;
        }
        std::int32_t index = 0;
        const std::int32_t token = m_tags->Peek(input, out, index);
        // A full stop without a modifier behind it is the end of a sentence: it goes back and is
        // written as text.
        if (token == 0 || m_tags->At(index).kind != TagKind::Modifier) {
            in.GotoMark(before);
            break;
        }
        ParmArray p;
        const std::int32_t n = ParseParameters(in, out, p, nullptr, env);
        switch (token) {
        case QUOT: QuoteText(value); break;
        case UPPE: value = value.toUpper(); break;
        case LOWE: value = value.toLower(); break;
        case SPAC: NormaliseSpaces(value); break;
        case PATH: PathText(value); break;
        case ABBR: Abbreviate(value); break;
        case ROMA: RomanText(value); break;
        case ASCECHIL: AncestorChildText(value); break;
        case ASCEFATH: AncestorFatherText(value); break;
        case ASCEMOTH: AncestorMotherText(value); break;
        // The order of the parameters chooses the side: the number first fills on the right, the
        // character first on the left. Any other combination leaves the value as it is.
        case FILL:
            if (n == 2 && p[0].type == Parm::Number && p[1].type == Parm::Text)
                FillRight(p[0].value, p[1].text.isEmpty() ? char16_t(0) : p[1].text[0].unicode(), value);
            else if (n == 2 && p[0].type == Parm::Text && p[1].type == Parm::Number)
                FillLeft(p[0].text.isEmpty() ? char16_t(0) : p[0].text[0].unicode(), p[1].value, value);
            break;
        case SUBS:
            // With one number the substring runs to the end, as Substring takes 0 for the last
            // character.
            if (n == 1 && p[0].type == Parm::Number)
                Substring(p[0].value, 0, value);
            else if (n == 2 && p[0].type == Parm::Number && p[1].type == Parm::Number)
                Substring(p[0].value, p[1].value, value);
            break;
        default: break;
        }
    }
    if (escape) EscapeOutput(value, m_outputExtension);
}

void Sjab::QuoteText(QString& v)
{
    QString out;
    out.reserve(v.size() + 4);
    for (QChar c : v) {
        if (c == u'"' || c == u'\\') out += u'\\';
        out += c;
    }
    v = out;
}

// Replaces character by character, so the length stays the same and runs are not joined: "Jan &
// Co." gives "jan___co.".
void Sjab::PathText(QString& v)
{
    for (QChar& c : v) {
        if (c.isLetterOrNumber() || c == u'.' || c == u'-')
            c = c.toLower();
        else
            c = u'_';
    }
}

void Sjab::NormaliseSpaces(QString& v)
{
    static const QString kMarks = QStringLiteral(".,!?;:");
    qsizetype i = 0;
    while (i < v.size()) {
        if (v[i].isSpace()) {
            if (i + 1 < v.size() && (v[i + 1].isSpace() || kMarks.contains(v[i + 1]))) {
                // i stays where it is after a removal, so that the new neighbour is looked at too:
                // "a  , b" loses both blanks before the comma and gives "a, b".
                v.remove(i, 1);
                continue;
            }
            v[i] = u' ';
        }
        ++i;
    }
    v = v.trimmed();
}

// Keeps the first character of each word: "Jan Piet" gives "J.P.". A mark before the last
// character means that the text is shortened or punctuated already, so "J.P." stays as it is.
void Sjab::Abbreviate(QString& v)
{
    static const QString kMarks = QStringLiteral(".,!?;:");
    if (v.size() <= 1) return;
    for (qsizetype i = 0; i + 1 < v.size(); ++i)
        if (kMarks.contains(v[i])) return;
    const QString t = v.trimmed();
    QString out;
    qsizetype i = 0;
    while (i < t.size()) {
        out += t[i];
        out += u'.';
        while (i < t.size() && !t[i].isSpace()) ++i;
        while (i < t.size() && t[i].isSpace()) ++i;
    }
    v = out.trimmed();
}

// Positions count from 1 and both ends are included; zero and below count back from the end. In
// "Willem", 2 and 4 give "ill", while -1 and 0 give "em". A start past the end, or an end before
// the start, gives an empty text.
void Sjab::Substring(std::int32_t a, std::int32_t b, QString& v)
{
    const QString t = v.trimmed();
    const std::int64_t length = t.size();
    std::int64_t from = a <= 0 ? std::int64_t(a) + length : a;
    const std::int64_t to = b <= 0 ? std::int64_t(b) + length : b;
    const std::int64_t count = to - from + 1;
    if (count <= 0 || from > length) {
        v.clear();
        return;
    }
    if (from < 1) from = 1;
    v = t.mid(qsizetype(from - 1), qsizetype(count));
}

// Makes the text exactly n long: "ab" to 4 with "-" gives "ab--", and to 1 gives "a". Without a
// character it can shorten but not fill; a negative n changes nothing.
void Sjab::FillRight(std::int32_t n, char16_t c, QString& v)
{
    if (n < 0) return;
    if (v.size() < n) {
        if (c != 0) v += QString(n - v.size(), QChar(c));
    } else {
        v.truncate(n);
    }
}

// Fills in front, so "7" to 3 with "0" gives "007". A text that is too long is cut at its right
// end here as well: "123" to 2 gives "12".
void Sjab::FillLeft(char16_t c, std::int32_t n, QString& v)
{
    if (n < 0) return;
    if (v.size() < n) {
        if (c != 0) v.prepend(QString(n - v.size(), QChar(c)));
    } else {
        v.truncate(n);
    }
}

QString Sjab::KinCodeNotation(const KinPair& code, bool form)
{
    return code.Notation(form);
}

QString Sjab::RomanNumeral(std::int32_t n)
{
    // From large to small, with the subtracted pairs among them, so that taking the largest part
    // that fits is enough: 1994 gives M, CM, XC and IV. Zero and negative numbers give an empty
    // text.
    static const std::pair<int, const char*> kParts[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"},
                                                          {100, "C"},  {90, "XC"},  {50, "L"},  {40, "XL"},
                                                          {10, "X"},   {9, "IX"},   {5, "V"},   {4, "IV"},
                                                          {1, "I"}};
    QString out;
    for (const auto& [value, text] : kParts) {
        while (n >= value) {
            out += QLatin1StringView(text);
            n -= value;
        }
    }
    return out;
}

void Sjab::RomanText(QString& v)
{
    bool ok = false;
    const int n = v.toInt(&ok, 10);
    // The upper bound keeps the row of M's within reason (100000 already gives a hundred); other
    // texts stay as they are.
    if (ok && n > 0 && n <= 100000) v = RomanNumeral(n);
}

// In ancestor numbering the father of n is 2n and the mother 2n + 1, so half of either leads back
// to the child: 12 and 13 both give 6. The numbers stay texts, as they double with each
// generation.
void Sjab::AncestorChildText(QString& v)
{
    if (AllDigits(v)) v = Half(v);
}

void Sjab::AncestorFatherText(QString& v)
{
    if (AllDigits(v)) v = TimesTwoPlus(v, 0);
}

// One more than the father's number: 6 gives 13. A text with anything but digits stays unchanged.
void Sjab::AncestorMotherText(QString& v)
{
    if (AllDigits(v)) v = TimesTwoPlus(v, 1);
}

namespace {

// A raw region in RTF is text: a control word or group of a note could embed an
// object or a field (a link) in the word processor that opens the report.
QString RtfLiteral(const QString& raw)
{
    QString out;
    out.reserve(raw.size() + 8);
    for (QChar c : raw) {
        if (c == u'\\' || c == u'{' || c == u'}') out += u'\\';
        out += c;
    }
    return out;
}

} // namespace

// Works in place and goes by the output type without regard to case. For a type other than XML,
// HTML, HTM or RTF the value is left as it is.
void Sjab::EscapeOutput(QString& value, const QString& outputType)
{
    const auto is = [&outputType](QLatin1StringView type) {
        return outputType.compare(type, Qt::CaseInsensitive) == 0;
    };
    if (is(QLatin1StringView("XML"))) {
        QString plain = value;
        for (QLatin1StringView marker : {QLatin1StringView("</NT>"), QLatin1StringView("<NT>")}) {
            // The search starts at the front after each removal, so that a marker formed by the
            // removal itself goes too: "<N<NT>T>" first becomes "<NT>" and then nothing.
            qsizetype at;
            while ((at = plain.indexOf(marker, 0, Qt::CaseInsensitive)) >= 0) plain.remove(at, marker.size());
        }
        QString out;
        out.reserve(plain.size() + 8);
        for (QChar c : plain) {
            switch (c.unicode()) {
            // The tag is written in escaped form: a reader of the XML finds the text "<br/>" in
            // the value and not an element.
            case u'\n': out += QStringLiteral("&#60;br/&#62;"); break;
            case u'\r': break;
            case u'"': out += QStringLiteral("&#34;"); break;
            case u'&': out += QStringLiteral("&#38;"); break;
            case u'<': out += QStringLiteral("&#60;"); break;
            case u'>': out += QStringLiteral("&#62;"); break;
            case 0x00A9: out += QStringLiteral("&#169;"); break;
            case 0x00B1: out += QStringLiteral("&#177;"); break;
            case 0x20AC: out += QStringLiteral("&#8364;"); break;
            case 0x2020: out += QStringLiteral("&#8224;"); break;
            default: out += c;
            }
        }
        value = out;
        return;
    }
    const bool html = is(QLatin1StringView("HTML")) || is(QLatin1StringView("HTM"));
    const bool rtf = !html && is(QLatin1StringView("RTF"));
    if (!html && !rtf) return;
    // Most values (names, dates, places) hold nothing to escape: they stay as
    // they are, without a copy.
    const auto changes = [html](char16_t c) {
        // Must name each character that the loop below rewrites for this output type. One that is
        // lacking here would be written unchanged in a value that holds no other.
        switch (c) {
        case u'\r':
        case u'\n':
        case u'<': // a raw region starts with "<NT>"
            return true;
        case u'&':
        case u'"':
        case u'\'':
        case u'>':
        case u'~':
        case 0x00A9:
        case 0x00B1:
            return html;
        default:
            return false;
        }
    };
    if (std::none_of(value.cbegin(), value.cend(), [&](QChar c) { return changes(c.unicode()); })) return;
    QString out;
    out.reserve(value.size() + 16);
    qsizetype i = 0;
    while (i < value.size()) {
        const QChar c = value[i];
        if (c == u'<' && StartsWithNoCase(value, i, QLatin1StringView("<NT>"))) {
            // A raw region of a stored note: its own markup, through the allow-list.
            const qsizetype from = i + 4;
            qsizetype end = value.indexOf(QLatin1StringView("</NT>"), from, Qt::CaseInsensitive);
            // A region without an end marker runs to the end of the value; otherwise the 5 added
            // below is the length of "</NT>".
            const qsizetype stop = end < 0 ? value.size() : end;
            const QString raw = value.mid(from, stop - from);
            out += html ? SafeNoteMarkup(raw) : RtfLiteral(raw);
            i = end < 0 ? value.size() : end + 5;
            continue;
        }
        switch (c.unicode()) {
        // Dropped, so that a line end of two characters gives one break.
        case u'\r': break;
        case u'\n': out += html ? QStringLiteral("<br />") : QStringLiteral("\\par\n"); break;
        default:
            if (!html) {
                out += c;
                break;
            }
            switch (c.unicode()) {
            case u'&': out += QStringLiteral("&amp;"); break;
            case u'"': out += QStringLiteral("&quot;"); break;
            case u'\'': out += QStringLiteral("&rsquo;"); break;
            case u'<': out += QStringLiteral("&lt;"); break;
            case u'>': out += QStringLiteral("&gt;"); break;
            case u'~': out += QStringLiteral("&#126;"); break;
            case 0x00A9: out += QStringLiteral("&copy;"); break;
            case 0x00B1: out += QStringLiteral("&plusmn;"); break;
            default: out += c;
            }
        }
        ++i;
    }
    value = out;
}

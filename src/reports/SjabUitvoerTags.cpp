// Output files of a report run: the output folder ("_METAPATH", "_METAWINDOW"),
// file-name and link patterns ("_FILENAME", "_METALINK", "_LINK"), extension and
// file mode ("_FILEMODE"), write blocks ("_WRITBEGI"), the per-person pages and the
// list file of "_SJABFOR" with its header words ("_RECO", "_LIST", "_SORT"),
// copied support files ("_FILECOPY", "_FILECOPYBACK") and the folder tags.
//
// Every file a run writes lies inside its output folder: names come through the
// path rule (letters, digits, "." and "-"), and "", ".", ".." and names over 200
// characters are refused. A folder outside the report output folder (compared on
// canonical paths, links followed) is used only after the user agreed, and never
// by a run without a worker. The "_SJABFOR" header pass writes and copies nothing.

#include "reports/SjabExecutor.h"
#include "reports/SjabInstellingen.h"
#include "reports/SjabExp.h"

#include "base/FileOperations.h"
#include "platform/FileSystem.h"
#include "settings/nsStirwenFolder.h"
#include "tags/TagTokenNumbers.h"
#include "tree/nsStamboomSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace TagToken;

namespace {

// Counts UTF-16 units of the name alone, without the folder. 200 still passes and 201 is refused.
// WriteBlock adds the extension before the final check, so a name of 198 with ".html" comes to 203
// and is refused.
constexpr qsizetype kLongestFileName = 200;
// SjabFor and PerPersonFiles put the selection under this name, and the "_PERSBEGI" loop in
// SjabSetTags.cpp looks it up by the same literal. Change both together.
const QString kSetName = QStringLiteral("Stirwen");

// Template paths use "\" as separator; in memory "/".
QString FromTemplatePath(QString path)
{
    path.replace(u'\\', u'/');
    return path;
}

// The length is tested first, so an empty or one-letter path never reaches the index. "C:" and
// "C:map" count as having a drive, "1:map" does not.
bool HasDrive(const QString& path)
{
    return path.size() >= 2 && path[1] == u':' && path[0].isLetter();
}

QString WithSlash(QString folder)
{
    // An empty folder stays empty. With a slash added it would turn into the root "/", and callers
    // could no longer see that no folder was given.
    if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
    return folder;
}

// The canonical form of a path that may not exist yet: its deepest existing part
// resolved (links followed), the rest appended as it stands.
QString CanonicalOf(const QString& path)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    QString at = absolute;
    QStringList rest;
    for (;;) {
        const QString canonical = QFileInfo(at).canonicalFilePath();
        // Qt gives an empty canonical path for something that does not exist, so the loop climbs
        // one part at a time until it finds a part that does. With "/uit" a link to "/data" and
        // nothing below it, "/uit/a/b" becomes "/data/a/b".
        if (!canonical.isEmpty()) {
            QString result = canonical;
            // An existing part that is the root already ends in "/", and a second slash would
            // break the prefix comparison in Inside.
            for (const QString& part : rest)
                result += (result.endsWith(u'/') ? QString() : QStringLiteral("/")) + part;
            return result;
        }
        const qsizetype slash = at.lastIndexOf(u'/');
        // No part is left to take off, so the cleaned absolute path is the best answer there is.
        if (slash <= 0) return absolute;
        // Parts come off from the back, so each goes in front of those already taken to keep the
        // path's order.
        rest.prepend(at.mid(slash + 1));
        at = at.left(slash);
    }
}

// Both arguments must come from CanonicalOf or canonicalFilePath, because this is a plain,
// case-sensitive text comparison that knows nothing of links or "..".
bool Inside(const QString& canonical, const QString& root)
{
    // The root needs its own case: the test below would look for paths starting with "//".
    if (root == u"/") return true;
    // The slash after the root keeps neighbours apart: "/uit2/a" starts with "/uit" but not with
    // "/uit/".
    return canonical == root || canonical.startsWith(root + u'/');
}

// The extension of the name part of a path, without the full stop.
QString ExtensionOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // A full stop in a folder name does not count: in "v1.2/stijl" the dot is at 2 and the slash
    // at 4, so the result is empty. "a.tar.gz" gives "gz", and a name ending in a full stop gives
    // the empty text, the same as no extension. With neither sign both are -1 and the test fails.
    return dot > slash ? path.mid(dot + 1) : QString();
}

// Names a pattern may not give: no file is written under them.
bool RefusedName(const QString& name)
{
    return name.isEmpty() || name == u"." || name == u".." || name.size() > kLongestFileName;
}

// A writer whose output is dropped.
struct Discard
{
    // Must stay declared before the file: members are made in order of declaration, and the file
    // is bound to this text.
    QString text;
    extendedFile file{text, extendedFile::TextMode};
    Discard()
    {
        file.Open("w");
        file.Close();
    }
};

// Runs template text for a person in an environment into a text.
QString RunText(Sjab& sjab, const QString& source, PersoonData* person, const environment& env)
{
    // The reader works on a copy because the caller may pass a pattern held in the output state,
    // and the tags run here ("_METALINK", "_FILENAME") can replace that pattern while it is being
    // read.
    QString input = source;
    extendedFile in(input, extendedFile::TextMode);
    in.Open("rb");
    QString written;
    {
        // The inner block ends the writer's life before the text is returned.
        extendedFile out(written, extendedFile::TextMode);
        out.Open("wb");
        sjab.Interpret(in, out, person, env, false);
    }
    return written;
}

// Copies a file into place through a temporary file beside the target; a link
// in the target's place is replaced, never followed.
bool CopyReplacing(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return false;
    // The source is read in full before the target is touched, so a source that cannot be opened
    // leaves the old target in place. This also holds when the target is a link to the source:
    // removing it takes away the link, not the file.
    const QByteArray bytes = in.readAll();
    if (QFileInfo(target).isSymLink() && !QFile::remove(target)) return false;
    // A failed write arrives as an exception and becomes false here, so that FileCopy can report
    // it as an ordinary message and the run goes on.
    try {
        WriteFileAtomic(target, bytes);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace

// The words are compared exactly, capitals included. An unknown word, such as "Overwrite" or
// "ifnewer", gives IfNewer, so a spelling mistake never selects overwriting.
std::uint32_t Sjab::FileMode(const QString& word)
{
    if (word == u"overwrite") return extendedFile::Overwrite;
    if (word == u"ifNewer") return extendedFile::IfNewer;
    if (word == u"ifNotExist") return extendedFile::IfNotExist;
    if (word == u"append") return extendedFile::Append;
    return extendedFile::IfNewer;
}

// Runs the pattern as template text in a fresh environment, not the caller's, so the element text
// and date of a surrounding loop do not reach the name. No extension is added and the result may
// still be one that RefusedName turns down; writers leave that check to WriteOutputFile.
QString Sjab::OutputFileName(const QString& pattern, PersoonData* person)
{
    environment env;
    env.callType = environment::CallPath;
    QString name = RunText(*this, pattern, person, env);
    PathText(name);
    return name;
}

// Carries out one output tag. The short ones read or set the run's output state directly, and that
// state is how they work together: patterns, extension, file mode and selection set here are used
// later by WriteBlock, SjabFor and PerPersonFiles.
int SjabExecutor::OutputTag(Sjab& sjab, const Call& call)
{
    Sjab::OutputState& o = sjab.Output();
    TagValue& v = call.value;
    // A tag given as a parameter stands for its own name here, not for its value, so a word that
    // happens to be a tag can still serve as an extension or mode. Other kinds of parameter give
    // an empty text.
    const auto text = [&](const Parm& p) {
        if (p.type == Parm::Text) return p.text;
        if (p.type == Parm::Number) return Sjab::NumberText(p);
        if (p.type == Parm::Tag) {
            const TagTokens::Entry e = sjab.Tags().At(p.value);
            return QString::fromUtf16(e.name, e.nameLength);
        }
        return QString();
    };
    const bool header = call.env.mode == environment::SjabForHeader;
    switch (call.token) {
    case FILEMODE: {
        if (call.parmCount == 0) {
            v.text = sjab.OutputExtension();
            return 0;
        }
        // A wrong number of parameters is reported but not refused: with one, the extension is set
        // and the mode stays as it was; with three, the first two are used.
        if (call.parmCount != 2) sjab.Message(QStringLiteral("Fout in parameters"), 2, call.in);
        QString extension = text(call.parms[0]);
        // WriteBlock puts the full stop in itself, so ".html" is kept as "html"; otherwise a page
        // would be called "naam..html".
        while (extension.startsWith(u'.'))
            extension.remove(0, 1);
        sjab.ZetOutputExtension(extension);
        if (call.parmCount >= 2) o.fileMode = Sjab::FileMode(text(call.parms[1]));
        return 0;
    }
    case FILENAME:
        // With "_METALINK" as its parameter the link pattern is copied as it is now; a later
        // "_METALINK" does not change the file name. Parameters of any other shape make the tag
        // give the present pattern instead of setting it.
        if (call.parmCount == 1 && call.parms[0].type == Parm::Tag && call.parms[0].token == METALINK)
            o.fileNamePattern = o.linkPattern;
        else if (call.parmCount == 1 && call.parms[0].type == Parm::Text)
            o.fileNamePattern = call.parms[0].text;
        else
            v.text = o.fileNamePattern;
        return 0;
    case METALINK:
        if (call.parmCount == 1 && call.parms[0].type == Parm::Text) o.linkPattern = call.parms[0].text;
        return 0;
    case METAPATH:
        return MetaPath(sjab, call);
    case METAWINDOW:
        // An empty folder is not an error: EnsureOutputFolder takes the report output folder in
        // its place.
        sjab.ZetOutputFolder(QString());
        return 0;
    case LINK: {
        // Looks one character ahead and puts it back, so the "?" is still in the input for what
        // reads on after this tag.
        const char16_t next = call.in.GetChar();
        call.in.UngetChar(next);
        if (next == u'?') {
            // Without a linked-persons set the question form has nothing to ask, and the tag falls
            // through to giving the link text.
            if (USet* linked = LinkedSet(call.env)) {
                PersoonData probe;
                probe.Persoon.Persoon.Nummer = call.person ? call.person->Persoon.Persoon.Nummer : 0;
                v.type = TagValue::NumberValue;
                // The order of the tests matters: number 0 (no current person) ends it before the
                // set is asked, and the privacy rule is applied only to a person in the set. The
                // answer is 1 only when a link may be made to that person.
                v.number = probe.Persoon.Persoon.Nummer != 0 && linked->Stored(&probe) &&
                                   LinkAllowed(sjab, probe.Persoon.Persoon.Nummer)
                               ? 1
                               : 0;
                return 0;
            }
        }
        v.text = sjab.OutputFileName(o.linkPattern, call.person);
        return 0;
    }
    case METAPRIVATE:
    case PRIV:
        return PrivacyTag(sjab, call);
    case WRITBEGI:
        return WriteBlock(sjab, call);
    case SJABFOR:
        return SjabFor(sjab, call);
    case RECO:
    case LIST: {
        // The block is run again from its start after the header pass, so these words are met a
        // second time. Ignoring them then keeps the selection from being changed while pages are
        // made from it.
        if (!header) return 0;
        o.selectionCount = std::min(call.parmCount, 2);
        for (std::int32_t i = 0; i < o.selectionCount; ++i)
            o.selection[std::size_t(i)] = call.parms[std::size_t(i)];
        o.perPerson = call.token == RECO;
        // Keys from an earlier selection must not carry over, so "_SORT" has effect only when it
        // comes after "_RECO" or "_LIST".
        o.sortKeys = {};
        // The next tag: "_SORT" (or a block end) is handed back; any other is read
        // over without being carried out.
        Discard scratch;
        std::int32_t index = 0;
        const std::int32_t next = sjab.Tags().Next(call.in, scratch.file, index, TagTokens::CopyMode, 0);
        if (next == 0) return 0;
        const TagTokens::Entry entry = sjab.Tags().At(index);
        if (next == SORT || (entry.flags & TagFlag::EndsBlock)) {
            // Handed back so that the header run meets it as its next tag: "_SORT" still has to
            // store its keys, and a block end still has to close its block.
            sjab.Tags().PushBack(index);
        } else if (!(entry.flags & TagFlag::NoParameters)) {
            // The parameters of a tag that is read over are taken from the input with it;
            // otherwise the run would go on in the middle of them and treat them as text.
            ParmArray dropped;
            sjab.ParseParameters(call.in, scratch.file, dropped, call.person, call.env);
        }
        return 0;
    }
    case SORT:
        if (!header) return 0;
        o.sortKeys = {};
        // Parameters that are not tags are passed over without using up a key: (tag A, 1, tag B)
        // gives the keys A, B and 0. SjabFor takes a first key of 0 as "no sorting asked".
        for (std::int32_t i = 0, k = 0; i < call.parmCount && k < 3; ++i)
            if (call.parms[std::size_t(i)].type == Parm::Tag)
                o.sortKeys[std::size_t(k++)] = call.parms[std::size_t(i)].token;
        return 0;
    case FILECOPY:
    case FILECOPYBACK:
        return FileCopy(sjab, call);
    case FILEPATH:
        v.text = nsStirwenFolder::ReportOutputFolder();
        return 0;
    case PLUGPATH:
        v.text = nsStirwenFolder::PluginFolder();
        return 0;
    case MATPATH:
        v.text = FromTemplatePath(RunSettings().boom.Path);
        return 0;
    case STIRWEN1PATH:
    case STIRWEN2PATH:
    case STIRWEN3PATH:
    case STIRWEN4PATH:
        // The index is the distance from the first of the four tokens, so their numbers must stay
        // consecutive and in this order.
        v.text = FromTemplatePath(RunSettings().boom.Alias[call.token - STIRWEN1PATH]);
        return 0;
    default:
        return 0;
    }
}

bool SjabExecutor::OutsideFolderAllowed(Sjab& sjab, const Call& call, const QString& folder)
{
    // Only a yes is remembered, per canonical folder, so a template that returns to the same
    // folder asks once. A no needs no memory, as it stops the run.
    if (m_outsideFolders.count(folder)) return true;
    SjabExpServices* worker = sjab.Worker();
    // With nobody to ask, the folder is refused with a message, but the run itself goes on.
    if (!worker) {
        sjab.Message(QStringLiteral("Doelmap buiten de uitvoermap niet toegestaan: ") + folder, 2, call.in);
        return false;
    }
    if (worker->AskQuestion(folder + QStringLiteral(" ligt buiten de uitvoermap ") +
                            nsStirwenFolder::ReportOutputFolder() +
                            QStringLiteral("; bestanden daarin kunnen worden overschreven. Doorgaan?"))) {
        m_outsideFolders.insert(folder);
        return true;
    }
    if (ExportResultaten* job = sjab.Job()) job->cancel = true;
    sjab.Stop();
    return false;
}

// Works out the folder text, makes it absolute against the report output folder, checks where it
// really lies, and only then makes or accepts it. Nothing is created on disk before the check of
// the place has passed.
int SjabExecutor::MetaPath(Sjab& sjab, const Call& call)
{
    if (call.parmCount < 1) return 0;
    // The old folder is dropped first. Every refusal below therefore leaves the run without a
    // folder of its own, and later files go to the report output folder, not to the folder of an
    // earlier "_METAPATH".
    sjab.ZetOutputFolder(QString());
    environment env = call.env;
    env.callType = environment::CallPath;
    const Parm& first = call.parms[0];
    bool clear = false, create = false, literal = false;
    for (std::int32_t i = 1; i < call.parmCount; ++i) {
        const Parm& p = call.parms[std::size_t(i)];
        if (p.type != Parm::Text || p.text.isEmpty()) continue;
        // Only the first letter counts, in either case: "G" and "gemaakt" both ask to make the
        // folder, while "create" begins with "c" and is read as the clear option.
        const char16_t c = p.text[0].toLower().unicode();
        if (c == u'c') clear = true;
        if (c == u'g') create = true;
        if (c == u'l') literal = true;
    }
    // "l" (letterlijk): the folder is a name as the user typed it, never run
    // as template text, so words like "_NAME" or brackets in it stay as they are.
    QString folder;
    if (first.type == Parm::Text)
        folder = literal ? first.text : RunText(sjab, first.text, call.person, env);
    else if (first.type == Parm::Number)
        folder = Sjab::NumberText(first);
    else if (first.type == Parm::Tag)
        folder = ValueOfTag(sjab, call, first, call.person, env).text;
    folder = FromTemplatePath(folder.trimmed());
    const QString report = nsStirwenFolder::ReportOutputFolder();
    // This test only gives advice: it compares the text as written and the run continues. Whether
    // the folder may be used is decided further down on canonical paths.
    if (HasDrive(folder) || folder.startsWith(u'/')) {
        if (!folder.startsWith(report))
            sjab.Message(
                QStringLiteral("Absoluut pad in _METAPATH, overweeg hier een relatief tov de uitvoermap"), 1,
                call.in);
    } else {
        folder = report + folder;
    }
    // Any two full stops in a row are refused, also inside a name such as "a..b".
    if (folder.contains(QLatin1StringView(".."))) {
        sjab.Message(QStringLiteral("Gebruik .. in het pad niet toegestaan"), 2, call.in);
        return 0;
    }
    // Both sides are made canonical, because the report output folder may itself be reached
    // through a link; comparing one resolved path with one unresolved path would call its own
    // subfolders outside.
    const QString canonical = CanonicalOf(folder);
    if (!Inside(canonical, CanonicalOf(report)) && !OutsideFolderAllowed(sjab, call, canonical)) return 0;
    if (create) {
        if (!QDir().mkpath(folder)) {
            sjab.Message(QStringLiteral("Doelmap kan niet gemaakt worden"), 2, call.in);
            return 0;
        }
    } else if (!QFileInfo(folder).isDir()) {
        sjab.Message(QStringLiteral("Doelmap bestaat niet"), 2, call.in);
        return 0;
    }
    // The folder is in force before the question below is asked. Without a worker there is no
    // question and "c" has no effect.
    sjab.ZetOutputFolder(WithSlash(folder));
    // A folder is never emptied: "c" only asks whether to go on.
    if (clear && sjab.Worker() &&
        !sjab.Worker()->AskQuestion(WithSlash(folder) +
                                    QStringLiteral(" kan niet worden leegmaakt ivm veiligheid. Doorgaan?"))) {
        if (ExportResultaten* job = sjab.Job()) job->cancel = true;
        sjab.Message(QStringLiteral("Parameter c bij _METAPATH wordt niet meer ondersteund"), 1, call.in);
    }
    return 0;
}

// Settles the run's folder and makes sure it exists. The result ends in "/", so callers simply put
// a file name behind it; an empty result means the folder could not be made, and WriteOutputFile
// and FileCopy report that.
QString SjabExecutor::EnsureOutputFolder(Sjab& sjab)
{
    ExportResultaten* job = sjab.Job();
    QString folder = sjab.OutputFolder();
    // Without a folder of its own the run writes into the report output folder.
    if (folder.isEmpty()) folder = nsStirwenFolder::ReportOutputFolder();
    folder = WithSlash(folder);
    sjab.ZetOutputFolder(folder);
    if (job) job->outputFolder = folder;
    // Made once per run: a page per person does not ask for it again.
    if (folder == m_madeFolder) return folder;
    // A failure is not remembered, so the next file tries again. A new folder set by "_METAPATH"
    // differs from the remembered one and is made in its turn.
    if (!QDir().mkpath(folder)) return QString();
    m_madeFolder = folder;
    return folder;
}

// Writes one finished text. False has two meanings: a refused name or missing folder is reported
// and the run goes on, while a cancelled job or failed write also stops the run. A caller that
// must know which asks Stopped() afterwards, as PerPersonFiles does.
bool SjabExecutor::WriteOutputFile(Sjab& sjab, const Call& call, const QString& folder, const QString& name,
                                   const QString& text)
{
    if (RefusedName(name)) {
        sjab.Message(QStringLiteral("Ongeldige bestandsnaam voor uitvoer: '") + name + u'\'', 2, call.in);
        return false;
    }
    // True without writing, so the header pass goes on as if the file were there. The name has
    // been checked by then.
    if (m_headerPass) return true;
    if (folder.isEmpty()) {
        sjab.Message(QStringLiteral("Doelmap kan niet gemaakt worden"), 2, call.in);
        return false;
    }
    ExportResultaten* job = sjab.Job();
    if (job && job->cancel.load()) {
        sjab.Stop();
        return false;
    }
    const QString path = folder + name;
    SjabExpServices* worker = sjab.Worker();
    const bool written = worker ? worker->WriteFile(path, text, sjab.Output().fileMode)
                                : WriteReportFile(path, text, sjab.Output().fileMode, false);
    if (written) return true;
    const QString why = ExplainOpenError(path, QString(), nsStirwenFolder::ReportOutputFolder());
    if (worker)
        worker->ShowError(why);
    else
        sjab.Message(why, 2, call.in);
    // One file that cannot be written ends the whole run, instead of bringing the same error again
    // for each following page.
    if (job) job->cancel = true;
    sjab.Stop();
    return false;
}

// Runs the block into a text and writes that text as one file. Without any name the block simply
// goes to the surrounding output.
int SjabExecutor::WriteBlock(Sjab& sjab, const Call& call)
{
    Sjab::OutputState& o = sjab.Output();
    // A file name holds for one block: it is cleared on every way out, including the early
    // returns.
    struct ClearPattern
    {
        Sjab::OutputState& o;
        ~ClearPattern() { o.fileNamePattern.clear(); }
    } clearPattern{o};
    if (m_headerPass) {
        Discard scratch;
        // The block is still run, with its output dropped, because that is what moves the input
        // past it and lets header words inside it take effect.
        sjab.Interpret(call.in, scratch.file, call.person, call.env, false);
        return -1;
    }
    ExportResultaten* job = sjab.Job();
    const QString folder = EnsureOutputFolder(sjab);
    // A copy, because a write block nested in this one clears the shared pattern before this
    // block's name is worked out.
    QString pattern = o.fileNamePattern;
    if (!pattern.isEmpty()) {
        if (job) job->resultFileName = pattern;
        if (pattern.toLower() == u"index.html") sjab.ZetIndexWritten(1);
    } else if (job) {
        // Without "_FILENAME" the job's last result name serves. An earlier block leaves its
        // finished name there, so a second block without a name can come out under the first
        // one's, for instance "lijst.html" again.
        pattern = job->resultFileName;
    }
    if (job) job->outputExtension = sjab.OutputExtension();
    if (pattern.isEmpty()) {
        sjab.Interpret(call.in, call.out, call.person, call.env, false);
        return -1;
    }
    QString text;
    {
        extendedFile writer(text, extendedFile::TextMode);
        writer.Open("wb");
        sjab.Interpret(call.in, writer, call.person, call.env, false);
    }
    // A stopped run has only part of the text, and no part of a page is written.
    if (sjab.Stopped()) return -1;
    // The name is made after the block has run, so an extension set by "_FILEMODE" inside the
    // block counts for this file. The folder was fixed before it, so a "_METAPATH" inside does not
    // move the file.
    QString name = sjab.OutputFileName(pattern, call.person);
    // Checked before the extension goes on: an empty name would otherwise become ".html" and pass
    // as valid.
    if (RefusedName(name)) return WriteOutputFile(sjab, call, folder, name, text), -1; // reported there
    if (ExtensionOf(name).isEmpty() && !sjab.OutputExtension().isEmpty())
        name += u'.' + sjab.OutputExtension();
    if (job) job->resultFileName = name;
    WriteOutputFile(sjab, call, folder, name, text);
    return -1;
}

// Reads the block twice: first to learn the selection, sort keys and patterns, then from the same
// mark to make either a file per person or one list file. The mark must be set before the first
// pass and returned to before the second.
int SjabExecutor::SjabFor(Sjab& sjab, const Call& call)
{
    Sjab::OutputState& o = sjab.Output();
    o.sortKeys = {};
    o.selection = {};
    o.selectionCount = 0;
    o.perPerson = false;
    StwMark start;
    call.in.SetMark(start);

    // The header pass: the header words are stored, everything else runs with its
    // output dropped; no file is written or copied.
    std::int32_t headerEnd = 0;
    {
        // The old value is put back and not simply set to false, so a "_SJABFOR" met inside
        // another one's header pass does not switch writing on again. It must be back before the
        // pages run, or they would not be written.
        const bool outer = m_headerPass;
        m_headerPass = true;
        struct Back
        {
            bool& flag;
            bool value;
            ~Back() { flag = value; }
        } back{m_headerPass, outer};
        environment header = call.env;
        header.mode = environment::SjabForHeader;
        Discard scratch;
        sjab.Interpret(call.in, scratch.file, call.person, header, false);
        headerEnd = sjab.Tags().LastToken();
    }
    if (sjab.Stopped()) return -1;
    call.in.GotoMark(start);

    USet selected(false);
    if (o.selectionCount > 0) {
        // FillPersonSet gets copies of the parameters and their count, so the stored selection
        // stays as the header gave it. The persons start at parameter 0 here; "_SETFILL" passes 1
        // because its set name comes first.
        ParmArray parms = o.selection;
        std::int32_t count = o.selectionCount;
        FillPersonSet(sjab, selected,
                      {call.in, call.out, call.value, call.token, call.index, call.person, call.env, count,
                       parms, call.nesting, call.tagLine},
                      0);
    }
    if (o.sortKeys[0] != 0) {
        selected.SetKey1(o.sortKeys[0]);
        selected.SetKey2(o.sortKeys[1]);
        selected.SetKey3(o.sortKeys[2]);
    }
    int result = -1;
    if (o.perPerson) {
        // Pages take the link pattern and not "_FILENAME", because "_LINK" builds its text from
        // the same pattern: that is what makes a link and the page it points to agree.
        o.fileNamePattern = o.linkPattern;
        result = PerPersonFiles(sjab, call, selected, start);
    } else if (SetSymbol* table = call.env.variables) {
        // All sets go, also those the header pass made, so the list run starts with the selection
        // as its only set.
        table->ClearAll();
        table->DefinePersonSet(kSetName, false);
        if (BSet* set = table->FindSet(kSetName)) set->Assign(selected);
        // Counted as a set change, so code that compares this counter sees that the table was
        // rebuilt.
        ++m_setChanges;
        m_linkedName = kSetName;
        m_linkedTable = table;
        if (o.fileNamePattern.isEmpty()) o.fileNamePattern = o.linkPattern;
        const QString folder = EnsureOutputFolder(sjab);
        // Unlike in WriteBlock, the name is fixed before the text is made and no extension is
        // added: the pattern itself has to give the full name.
        const QString name = sjab.OutputFileName(o.fileNamePattern, call.person);
        if (ExportResultaten* job = sjab.Job()) {
            job->resultFileName = o.fileNamePattern;
            job->outputExtension = sjab.OutputExtension();
        }
        if (o.fileNamePattern == u"index.html") sjab.ZetIndexWritten(1);
        QString text;
        {
            extendedFile writer(text, extendedFile::TextMode);
            writer.Open("wb");
            sjab.Interpret(call.in, writer, call.person, call.env, false);
        }
        headerEnd = sjab.Tags().LastToken();
        if (!sjab.Stopped()) WriteOutputFile(sjab, call, folder, name, text);
        m_linkedName.clear();
        m_linkedTable = nullptr;
        result = 0;
    }
    // Keeps the page pattern from becoming the name of a later "_WRITBEGI" block.
    o.fileNamePattern.clear();
    if (sjab.Stopped()) return -1;
    // The rest up to and including the end of "_SJABFOR" is read over.
    if (headerEnd != SJABEFOR) {
        Discard scratch;
        while (!sjab.Stopped()) {
            // One call can stop at the end of some other block, so it is repeated until the end of
            // "_SJABFOR" itself, or until 0, when no further end is found.
            const std::int32_t end = sjab.CheckBlock(call.in, scratch.file);
            if (end == SJABEFOR || end == 0) break;
        }
        call.in.SkipLineBreak();
    }
    return result;
}

// Runs the block once for each selected person, from the same mark, and writes each run as its own
// file. The selection is not touched by the pages: they work on a copy in the set "Stirwen", so
// the references taken here stay valid to the end.
int SjabExecutor::PerPersonFiles(Sjab& sjab, const Call& call, USet& selected, const StwMark& start)
{
    const std::vector<BSet::SlotRef> refs = selected.Snapshot();
    const std::int32_t count = std::int32_t(refs.size());
    if (count == 0) return RunLoop(sjab, call, 0, false, [](environment&, std::int32_t) {});
    SetSymbol* table = call.env.variables;
    const QString folder = EnsureOutputFolder(sjab);
    // Copied once, because a "_WRITBEGI" on a page clears the shared pattern, and the next page
    // would have no name.
    const QString pattern = sjab.Output().fileNamePattern;
    std::uint32_t dummyStart = 0;
    std::uint32_t& startDate = call.person ? call.person->RelatieStart : dummyStart;
    struct RestoreStart
    {
        std::uint32_t& date;
        std::uint32_t saved;
        ~RestoreStart() { date = saved; }
    } restoreStart{startDate, startDate};
    // The set does not count as linked after the last page, however the loop is left.
    struct Unlink
    {
        SjabExecutor& e;
        ~Unlink()
        {
            e.m_linkedName.clear();
            e.m_linkedTable = nullptr;
        }
    } unlink{*this};
    std::uint64_t seenChanges = 0;
    std::uint64_t setSerial = 0;
    bool fresh = false;
    for (std::int32_t i = 0; i < count; ++i) {
        if (const ExportResultaten* job = sjab.Job(); job && job->cancel.load()) {
            sjab.Stop();
            break;
        }
        // The set "Stirwen" holds the whole selection for every page; it is made
        // again only when a page changed a set.
        if (table) {
            const BSet* now = table->FindSet(kSetName);
            // Each test catches another change: the counter, a change the executor recorded; the
            // count, a set added by the page; the serial, a set deleted and defined again under
            // the same name. Skipping the rebuild matters for large selections: 1000 pages of 1000
            // persons would otherwise copy a million elements.
            if (!fresh || seenChanges != m_setChanges || table->Count() != 1 || !now ||
                now->Serial() != setSerial) {
                table->ClearAll();
                table->DefinePersonSet(kSetName, false);
                BSet* set = table->FindSet(kSetName);
                set->Assign(selected);
                setSerial = set->Serial();
                seenChanges = m_setChanges;
                fresh = true;
            }
            // Set for every page, because a page can link another set with "_SETFILL" or remove
            // the link with "_SETDEL".
            m_linkedName = kSetName;
            m_linkedTable = table;
        }
        PersoonData element = *static_cast<const PersoonData*>(selected.Live(refs[std::size_t(i)]));
        // The copy gets its place in the selection before the name is made, so the first person is
        // 1 both in the name pattern and on the page.
        element.Volgnummer = i + 1;
        const QString name = sjab.OutputFileName(pattern, &element);
        QString text;
        bool goOn;
        {
            extendedFile writer(text, extendedFile::TextMode);
            writer.Open("wb");
            // The same call with one difference: the output goes to this page's own text.
            const Call page{call.in,  writer,         call.value, call.token,   call.index,  call.person,
                            call.env, call.parmCount, call.parms, call.nesting, call.tagLine};
            goOn = RunPersonElement(sjab, page, element, i + 1, i + 1 == count, count, start);
        }
        if (sjab.Stopped()) break;
        // A refused name costs only this page and the loop goes on with the next person; a failed
        // write has stopped the run and ends it.
        if (!WriteOutputFile(sjab, call, folder, name, text) && sjab.Stopped()) break;
        // Tested after the write, so the page that asked for the end is still saved.
        if (!goOn) break;
    }
    return -1;
}

// Copies one support file: checks both paths, evens out their extensions, looks for the source in
// an ordered list of folders and puts it in place. "_FILECOPYBACK" takes the same pair of names
// and copies the other way.
int SjabExecutor::FileCopy(Sjab& sjab, const Call& call)
{
    const bool back = call.token == FILECOPYBACK;
    if (call.parmCount != 2) {
        sjab.Message(QStringLiteral("_FILECOPY moet twee parameters hebben"), 2, call.in);
        return 0;
    }
    if (call.parms[0].type != Parm::Text || call.parms[1].type != Parm::Text) {
        sjab.Message(QStringLiteral("_FILECOPY moet stringparameters hebben"), 2, call.in);
        return 0;
    }
    // The parameters are checked in the header pass too, but the folder is not made and nothing is
    // copied.
    if (m_headerPass) return 0;
    const QString folder = EnsureOutputFolder(sjab);
    QString source = FromTemplatePath(call.parms[0].text);
    QString target = FromTemplatePath(call.parms[1].text);
    // Each rule runs over both paths before the next rule, so the message depends on the rule
    // broken and not on which parameter comes first.
    for (const QString& p : {source, target}) {
        if (HasDrive(p) || p.contains(u':')) {
            sjab.Message(QStringLiteral("Schijfspecificatie niet toegestaan"), 2, call.in);
            return 0;
        }
    }
    for (const QString& p : {source, target}) {
        if (p.contains(QLatin1StringView(".."))) {
            sjab.Message(QStringLiteral("Gebruik .. in het pad niet toegestaan"), 2, call.in);
            return 0;
        }
    }
    for (const QString& p : {source, target}) {
        // Trimmed for the test, so a space in front does not hide a leading slash.
        if (p.trimmed().startsWith(u'/')) {
            sjab.Message(QStringLiteral("Alleen relatieve paden toegestaan"), 2, call.in);
            return 0;
        }
    }
    const QString sourceExtension = ExtensionOf(source);
    const QString targetExtension = ExtensionOf(target);
    // A missing extension is taken from the other name: ("stijl.css", "huis") writes "huis.css".
    // With none on either side both stay as they are. The comparison minds capitals, so ".CSS" and
    // ".css" are reported as different.
    if (sourceExtension.isEmpty()) {
        if (!targetExtension.isEmpty()) source += u'.' + targetExtension;
    } else if (targetExtension.isEmpty()) {
        target += u'.' + sourceExtension;
    } else if (sourceExtension != targetExtension) {
        sjab.Message(QStringLiteral("Bestandsextenties niet gelijk"), 2, call.in);
        return 0;
    }
    if (folder.isEmpty()) {
        sjab.Message(QStringLiteral("Kan de doelmap niet maken"), 2, call.in);
        return 0;
    }
    const ExportResultaten* job = sjab.Job();
    QString templ = call.in.TemplateFileName();
    if (templ.isEmpty() && job) templ = job->templatePath;
    const QString templateFolder = templ.isEmpty() ? QString() : QFileInfo(FromTemplatePath(templ)).path();

    // Candidates: (folder, name inside it); a found file must lie, links followed,
    // inside the folder it was found in.
    struct Candidate
    {
        QString folder;
        QString name;
    };
    // The order is the priority, as the first file found wins: beside the template, the plug-in
    // library folder, "lib User", then "lib Stirwen". A user's file thus goes before the one
    // delivered in the templates folder.
    std::vector<Candidate> candidates;
    QString to;     // where the copy goes
    QString toRoot; // the folder it must stay in
    if (!back) {
        if (!templateFolder.isEmpty()) candidates.push_back({templateFolder, source});
        if (job && !job->pluginLibraryFolder.isEmpty())
            candidates.push_back({FromTemplatePath(job->pluginLibraryFolder), source});
        const QString plugins = job ? job->pluginFolder : nsStirwenFolder::PluginFolder();
        if (!plugins.isEmpty())
            candidates.push_back({WithSlash(FromTemplatePath(plugins)) + QStringLiteral("lib User"), source});
        const QString templates = job ? job->templatesFolder : nsStirwenFolder::TemplatesFolder();
        if (!templates.isEmpty())
            candidates.push_back(
                {WithSlash(FromTemplatePath(templates)) + QStringLiteral("lib Stirwen"), source});
        to = folder + target;
        toRoot = folder;
    } else {
        // The roles turn round here: the second parameter is read from the output folder and the
        // first is the name written beside the template. ("data.js", "js/data.js") reads
        // "js/data.js" there and writes "data.js".
        candidates.push_back({folder, target});
        // Back beside the template: only directly into its own folder, never into
        // the program's templates, never a template, library, link or settings file.
        static const QStringList kRefused = {QStringLiteral("qsj"), QStringLiteral("qsjl"),
                                             QStringLiteral("cfg"), QStringLiteral("qlnk"),
                                             QStringLiteral("lnk")};
        // Tested on the name that will be written, after a missing extension was filled in, and in
        // lower case so that ".QSJ" is caught too.
        const QString ext = ExtensionOf(source).toLower();
        if (templateFolder.isEmpty() || source.contains(u'/')) {
            sjab.Message(QStringLiteral("_FILECOPYBACK schrijft alleen direct in de map van het sjabloon"), 2,
                         call.in);
            return 0;
        }
        const QString templates = job ? job->templatesFolder : nsStirwenFolder::TemplatesFolder();
        if (!templates.isEmpty() &&
            Inside(CanonicalOf(templateFolder), CanonicalOf(FromTemplatePath(templates)))) {
            sjab.Message(QStringLiteral("_FILECOPYBACK schrijft niet in de sjablonenmap van Stirwen"), 2,
                         call.in);
            return 0;
        }
        if (kRefused.contains(ext)) {
            sjab.Message(QStringLiteral("_FILECOPYBACK mag geen .") + ext +
                             QStringLiteral("-bestand schrijven"),
                         2, call.in);
            return 0;
        }
        to = WithSlash(templateFolder) + source;
        toRoot = WithSlash(templateFolder);
    }
    QString found;
    for (const Candidate& c : candidates) {
        const QString root = QFileInfo(c.folder).canonicalFilePath();
        if (root.isEmpty()) continue;
        // Both paths are resolved, so a link inside the folder that leads out of it does not count
        // as found, and neither does a folder with the right name.
        const QString path = QFileInfo(WithSlash(c.folder) + c.name).canonicalFilePath();
        if (path.isEmpty() || !Inside(path, root) || !QFileInfo(path).isFile()) continue;
        found = path;
        break;
    }
    if (found.isEmpty()) {
        const Candidate& first = candidates.front();
        sjab.Message(QStringLiteral("File ") + WithSlash(first.folder) + first.name +
                         QStringLiteral(" bestaat niet"),
                     2, call.in);
        return 0;
    }
    const QString toFolder = QFileInfo(to).path();
    if (!QDir().mkpath(toFolder)) {
        sjab.Message(QStringLiteral("Kan de doelmap niet maken"), 2, call.in);
        return 0;
    }
    // A folder on the way that is a link leading out is refused.
    if (!Inside(CanonicalOf(toFolder), CanonicalOf(toRoot))) {
        sjab.Message(QStringLiteral("Doelbestand buiten de uitvoermap niet toegestaan: ") + to, 2, call.in);
        return 0;
    }
    // The pages written so far are in place before a copy may meet one of them.
    if (SjabExpServices* worker = sjab.Worker()) worker->SettleFiles();
    const QFileInfo present(to);
    // exists() follows links and is false for one that leads nowhere, so the link is tested
    // separately. Only copying back asks; a copy into the output folder replaces without a
    // question.
    if (back && (present.exists() || present.isSymLink())) {
        SjabExpServices* worker = sjab.Worker();
        if (!worker) {
            sjab.Message(QStringLiteral("Bestand ") + to +
                             QStringLiteral(" bestaat al en wordt niet vervangen"),
                         2, call.in);
            return 0;
        }
        // Negative means not asked yet; after that 1 or 0 holds for later copies as well, so the
        // question names only the first file it concerns. After a no these copies are left out
        // without a message.
        if (m_replaceBack < 0)
            m_replaceBack =
                worker->AskQuestion(
                    QStringLiteral("_FILECOPYBACK vervangt bestanden in de map van het sjabloon (") + to +
                    QStringLiteral("). Doorgaan?"))
                    ? 1
                    : 0;
        if (m_replaceBack == 0) return 0;
    }
    if (!CopyReplacing(found, to))
        sjab.Message(QStringLiteral("Kan ") + to + QStringLiteral(" niet schrijven"), 2, call.in);
    return 0;
}

// ---- the report's own privacy

namespace {

// The values "_METAPRIVATE" sets for "priv": level 1 gives 1, level 2 gives 3, any other level 4.
bool ByExclusion(std::uint8_t mode)
{
    return mode == 1 || mode == 3 || mode == 4;
}

// The values for "levend": level 1 gives 8, level 2 gives 24, any other level 32.
bool ByLife(std::uint8_t mode)
{
    return mode == 8 || mode == 24 || mode == 32;
}

} // namespace

// The person as the run shows it decides. A copy the run empties (a person it
// does not show, or a number it cannot read) counts as excluded and living:
// whatever the report cannot see stays private.
bool SjabExecutor::PassesPublicationRule(const Sjab& sjab, std::uint32_t person)
{
    const std::uint8_t mode = sjab.PrivacyMode();
    // Of the values PrivacyTag sets, only those of level 2 carry these bits: 3 is 2 + 1 and 24 is
    // 16 + 8. Under 1, 4, 8 and 32 everyone passes here.
    if (!(mode & 0x02) && !(mode & 0x10)) return true;
    const PERSOON& p = ReadPerson(person);
    if (p.Nummer == 0) return false;
    if ((mode & 0x02) && p.Vlag(PersoonVlag::NietPubliceren)) return false;
    if ((mode & 0x10) && !p.Vlag(PersoonVlag::Overleden)) return false;
    return true;
}

// Decides whether a person may be linked to. It applies at levels 1 and 2; under 4 and 32 every
// link is allowed, although "_PRIV" still gives 1 for a private person there. A person the run
// does not show gets no link.
bool SjabExecutor::LinkAllowed(const Sjab& sjab, std::uint32_t person)
{
    const std::uint8_t mode = sjab.PrivacyMode();
    const bool byExclusion = mode == 1 || mode == 3;
    const bool byLife = mode == 8 || mode == 24;
    if (!byExclusion && !byLife) return true;
    const PERSOON& p = ReadPerson(person);
    if (p.Nummer == 0) return false;
    if (byExclusion && p.Vlag(PersoonVlag::NietPubliceren)) return false;
    if (byLife && !p.Vlag(PersoonVlag::Overleden)) return false;
    return true;
}

int SjabExecutor::PrivacyTag(Sjab& sjab, const Call& call)
{
    TagValue& v = call.value;
    const std::uint32_t number = call.person ? call.person->Persoon.Persoon.Nummer : 0;
    if (call.token == PRIV) {
        const std::uint8_t mode = sjab.PrivacyMode();
        v.type = TagValue::NumberValue;
        v.number = 0;
        // Unlike the two rules above, all three levels count here: under mode 4 an excluded person
        // gives 1. Without a privacy mode the answer stays 0.
        if (ByExclusion(mode) || ByLife(mode)) {
            const PERSOON& p = ReadPerson(number);
            if (p.Nummer == 0)
                v.number = 1; // not shown: private either way
            else if (ByExclusion(mode))
                v.number = p.Vlag(PersoonVlag::NietPubliceren) ? 1 : 0;
            else
                v.number = p.Vlag(PersoonVlag::Overleden) ? 0 : 1;
        }
        return 0;
    }
    // "_METAPRIVATE" kind, level.
    if (call.parmCount < 1 || call.parmCount > 2) {
        sjab.Message(QStringLiteral("Fout in parameters"), 2, call.in);
        return 0;
    }
    const Parm& kind = call.parms[0];
    // A kind that is not a text gives an empty word, matches none of the cases and ends at the
    // message with the valid words.
    const QString word = kind.type == Parm::Text ? kind.text : QString();
    if (word == u"levend" || word == u"priv") {
        if (call.parmCount != 2) {
            sjab.Message(QStringLiteral("Fout in parameters"), 2, call.in);
            return 0;
        }
        const Parm& level = call.parms[1];
        // The level may be written as a number or as a text; both are compared as text, so 2 and
        // "2" are the same.
        const QString l = level.type == Parm::Number ? Sjab::NumberText(level)
                                                     : (level.type == Parm::Text ? level.text : QString());
        const bool life = word == u"levend";
        // Only 1 and 2 are recognised; everything else, an empty text or "5" included, selects the
        // third level.
        if (l == u"1")
            sjab.ZetPrivacyMode(life ? 8 : 1);
        else if (l == u"2")
            sjab.ZetPrivacyMode(life ? 24 : 3);
        else
            sjab.ZetPrivacyMode(life ? 32 : 4);
        return 0;
    }
    if (word == u"filter") {
        // The run's decision on the current person: not shown at all (or not
        // readable) refuses the whole report.
        if (ReadPerson(number).Nummer == 0) {
            sjab.Message(QStringLiteral("Huidige persoon niet geldig ivm privacy"), 2, call.in);
            // With a job the cancel flag carries the refusal; without one there is nobody to see
            // that flag, so the run is stopped directly.
            if (ExportResultaten* job = sjab.Job())
                job->cancel = 1;
            else
                sjab.Stop();
            sjab.ZetErrorCount(-1);
            v.text = QStringLiteral("\n ");
        }
        return 0;
    }
    sjab.Message(QStringLiteral("Geldige parameters: 'priv', 'levend' of 'filter'"), 2, call.in);
    return 0;
}

// The settings, program, tree and template values of reports. One data table
// drives the settings tags: each row names the tag, the section and key of the
// user settings file, the field of the run's settings copy and the rule that
// turns it into a value. Every value is read from the run's copy
// (`Sjab::Settings`), never from the program's live settings.

#include "reports/SjabExecutor.h"
#include "reports/SjabInstellingen.h"

#include "base/StwVersion.h"
#include "base/SystemTools.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "base/nsStringTool.h"
#include "dates/objDate.h"
#include "dates/objTime.h"
#include "platform/VclTypes.h"
#include "tags/TagTokenNumbers.h"
#include "tree/Stamboom.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

using namespace TagToken;
using Regel = SjabExecutor::SettingsRule;
using Veld = SjabExecutor::SettingsField;
using Gebruiker = nsStirwenSettings::TUserSettings;

namespace {

// The field of a row, read and (by the tests) written through one accessor.
#define STW_VELD(sectie, sleutel) [](Gebruiker& g) { return Veld(g.sectie.sleutel); }
// The token given as sleutel becomes both the key text and the member name, so the row for
// PREFMALE holds u"PreferencesReport", u"LineMale" and an accessor to
// g.PreferencesReport.LineMale. Renaming a settings field therefore also renames the key in its
// row. The null at the end means the row has no condition.
#define STW_RIJ(tag, sectie, sleutel, regel)                                                                        \
    {tag, u"" #sectie, u"" #sleutel, regel, STW_VELD(sectie, sleutel), nullptr}
// The condition comes before the key in the arguments but after the field in the row, so the order
// swaps here. The condition must be a yes/no field, because the rules that use it read its yesNo
// member without checking which kind it is.
#define STW_ALS(tag, sectie, voorwaarde, sleutel, regel)                                                             \
    {tag, u"" #sectie, u"" #sleutel, regel, STW_VELD(sectie, sleutel), STW_VELD(sectie, voorwaarde)}

// The order of the rows has no effect on lookup. Tokens must not be negative, since they serve as
// indexes, and a token listed twice would resolve to its last row. The ReliabilityText rows are
// written out because their keys, such as ReliabilityText0, are array elements and not member
// names. A row with a null accessor must carry a rule that never calls it. PREFKINSDEGR names a
// section and key yet has no accessor, as accessors take only the user settings and its value sits
// in the tree's settings.
const SjabExecutor::SettingsRow kRows[] = {
    // PreferencesReport
    STW_RIJ(PREFMALE, PreferencesReport, LineMale, Regel::Plain),
    STW_RIJ(PREFFEMA, PreferencesReport, LineFemale, Regel::Plain),
    STW_RIJ(PREFDESCSUBN, PreferencesReport, NumberingSub, Regel::Plain),
    STW_RIJ(PREFDESCORDE, PreferencesReport, NumberingConsecutive, Regel::Plain),
    STW_RIJ(PREFDESCROMA, PreferencesReport, NumberingRomain, Regel::Plain),
    STW_RIJ(PREFASCEASCE, PreferencesReport, PresentToPast, Regel::Plain),
    STW_RIJ(PREFASCEDESC, PreferencesReport, PastToPresent, Regel::Plain),
    STW_RIJ(PREFCODE, PreferencesReport, PublishCode, Regel::Plain),
    STW_RIJ(PREFINDX, PreferencesReport, PublishIndex, Regel::Plain),
    STW_ALS(PREFNUMBGENA, PreferencesReport, GenerationLimit, GenerationAmount, Regel::WhenOn),
    STW_RIJ(PREFFONT, PreferencesReport, Font, Regel::Plain),
    STW_RIJ(PREFFONTSIZE, PreferencesReport, FontSize, Regel::Plain),
    STW_RIJ(PREFQUAY, PreferencesReport, PublishReliability, Regel::Plain),
    STW_RIJ(PREFGNDX, PreferencesReport, Gendex, Regel::Plain),
    {PREFCERTAIN, u"PreferencesReport", u"ReliabilityText0", Regel::Plain,
     [](Gebruiker& g) { return Veld(g.PreferencesReport.ReliabilityText[0]); }, nullptr},
    {PREFPROBABLY, u"PreferencesReport", u"ReliabilityText1", Regel::Plain,
     [](Gebruiker& g) { return Veld(g.PreferencesReport.ReliabilityText[1]); }, nullptr},
    {PREFDOUBTFULL, u"PreferencesReport", u"ReliabilityText2", Regel::Plain,
     [](Gebruiker& g) { return Veld(g.PreferencesReport.ReliabilityText[2]); }, nullptr},
    {PREFUNRELIABLE, u"PreferencesReport", u"ReliabilityText3", Regel::Plain,
     [](Gebruiker& g) { return Veld(g.PreferencesReport.ReliabilityText[3]); }, nullptr},
    // PreferencesReportText
    STW_RIJ(PREFDESCGENE, PreferencesReportText, DescendentsGeneration, Regel::Plain),
    STW_RIJ(PREFDESCBRAN, PreferencesReportText, DescendentsBranch, Regel::Plain),
    STW_RIJ(PREFNOTEPERS, PreferencesReportText, PublishNotePerson, Regel::Plain),
    STW_RIJ(PREFNOTEBIRT, PreferencesReportText, PublishNoteBirth, Regel::Plain),
    STW_RIJ(PREFNOTERELA, PreferencesReportText, PublishNoteMarriage, Regel::Plain),
    STW_RIJ(PREFNOTEDEAT, PreferencesReportText, PublishNoteDeath, Regel::Plain),
    STW_RIJ(PREFNOTEPERM, PreferencesReportText, PublishNotePublish, Regel::Plain),
    STW_RIJ(PREFFACTADDR, PreferencesReportText, PublishAddress, Regel::Plain),
    STW_RIJ(PREFFACTRELI, PreferencesReportText, PublishReligion, Regel::Plain),
    STW_RIJ(PREFFACTOCCU, PreferencesReportText, PublishOccupation, Regel::Plain),
    STW_RIJ(PREFFACTMISC, PreferencesReportText, PublishAdditional, Regel::Plain),
    STW_RIJ(PREFFACTSOCF, PreferencesReportText, PublishFunction, Regel::Plain),
    STW_RIJ(PREFFACTTITL, PreferencesReportText, PublishTitle, Regel::Plain),
    STW_RIJ(PREFFACTPROM, PreferencesReportText, PublishDecoration, Regel::Plain),
    STW_RIJ(PREFFACTPRED, PreferencesReportText, PublishPredicate, Regel::Plain),
    STW_RIJ(PREFFACTEDUC, PreferencesReportText, PublishEducation, Regel::Plain),
    STW_RIJ(PREFFACTESTA, PreferencesReportText, PublishLordship, Regel::Plain),
    STW_RIJ(PREFFACTMENT, PreferencesReportText, PublishMention, Regel::Plain),
    STW_RIJ(PREFWITN, PreferencesReportText, PublishWitness, Regel::Plain),
    STW_RIJ(PREFSOUR, PreferencesReportText, PublishSource, Regel::Plain),
    STW_RIJ(PREFCHIL, PreferencesReportText, PublishChildren, Regel::Plain),
    STW_ALS(PREFPHOT, PreferencesReportText, PublishImage, PublishSingleImage, Regel::PhotoChoice),
    STW_RIJ(PREFPHOTPART, PreferencesReportText, PublishImagePartner, Regel::Plain),
    STW_RIJ(PREFDAYNAME, PreferencesReportText, NameOfDay, Regel::Plain),
    STW_RIJ(PREFMONTNAME, PreferencesReportText, NameOfMonth, Regel::Plain),
    STW_RIJ(PREFDEAT, PreferencesReportText, CheckDeath, Regel::Plain),
    STW_ALS(PREFDEATAGE, PreferencesReportText, CheckDeath, CheckDeathAge, Regel::WhenOn),
    STW_ALS(PREFDEATTEXT, PreferencesReportText, CheckDeath, CheckDeathText, Regel::WhenOn),
    STW_RIJ(PREFTEXTREPE, PreferencesReportText, PedigreeRepeat, Regel::Plain),
    STW_RIJ(PREFPROT, PreferencesReportText, PublishSecretText, Regel::Plain),
    STW_RIJ(PREFPHOTHEIG, PreferencesReportText, ImageHeight, Regel::FittedPhoto),
    STW_RIJ(PREFPHOTWIDT, PreferencesReportText, ImageWidth, Regel::FittedPhoto),
    // PreferencesReportGraphic
    STW_RIJ(PREFNGRDESCGENA, PreferencesReportGraphic, DescendantGenerations, Regel::Plain),
    STW_RIJ(PREFNGRASCEGENA, PreferencesReportGraphic, AncestorsGenerations, Regel::Plain),
    STW_RIJ(PREFGRAPWIDT, PreferencesReportGraphic, ImageWidth, Regel::Plain),
    STW_RIJ(PREFCOLOMALE, PreferencesReportGraphic, ColorMale, Regel::Colour),
    STW_RIJ(PREFCOLOFEMA, PreferencesReportGraphic, ColorFemale, Regel::Colour),
    STW_RIJ(PREFCOLOUNKN, PreferencesReportGraphic, ColorUnknown, Regel::Colour),
    STW_RIJ(PREFASCEREGI, PreferencesReportGraphic, PublishRegisteredAncestors, Regel::Plain),
    STW_RIJ(PREFREPE, PreferencesReportGraphic, PublishPedigreeRepeat, Regel::Plain),
    STW_RIJ(PREFNUMB, PreferencesReportGraphic, PublishPedigreeNumber, Regel::Plain),
    STW_RIJ(PREFSEX, PreferencesReportGraphic, PublishGender, Regel::Plain),
    STW_RIJ(PREFDATA, PreferencesReportGraphic, PublishDescendantDateAndPlace, Regel::Plain),
    // PreferencesGedcom
    STW_RIJ(PREFGEDCFACTADDR, PreferencesGedcom, ExportFactAddress, Regel::Plain),
    STW_RIJ(PREFGEDCFACTOCCU, PreferencesGedcom, ExportFactOccupation, Regel::Plain),
    STW_RIJ(PREFGEDCFACTSOCF, PreferencesGedcom, ExportFactFunction, Regel::Plain),
    STW_RIJ(PREFGEDCFACTESTA, PreferencesGedcom, ExportFactLordship, Regel::Plain),
    STW_RIJ(PREFGEDCFACTPROM, PreferencesGedcom, ExportFactDecoration, Regel::Plain),
    STW_RIJ(PREFGEDCFACTEDUC, PreferencesGedcom, ExportFactEducation, Regel::Plain),
    STW_RIJ(PREFGEDCFACTPRED, PreferencesGedcom, ExportFactPredicate, Regel::Plain),
    STW_RIJ(PREFGEDCFACTRELI, PreferencesGedcom, ExportFactReligion, Regel::Plain),
    STW_RIJ(PREFGEDCFACTTITL, PreferencesGedcom, ExportFactTitle, Regel::Plain),
    STW_RIJ(PREFGEDCFACTMENT, PreferencesGedcom, ExportFactMention, Regel::Plain),
    STW_RIJ(PREFGEDCFACTMISC, PreferencesGedcom, ExportFactAdditional, Regel::Plain),
    STW_RIJ(PREFGEDCPROT, PreferencesGedcom, ExportSecretText, Regel::Plain),
    STW_RIJ(PREFGEDCSOUR, PreferencesGedcom, ExportSource, Regel::Plain),
    STW_RIJ(PREFGEDCCODE, PreferencesGedcom, ExportCode, Regel::Plain),
    STW_RIJ(PREFGEDCWITN, PreferencesGedcom, ExportWitness, Regel::Plain),
    STW_RIJ(PREFGEDCCHIL, PreferencesGedcom, ExportChild, Regel::Plain),
    STW_RIJ(PREFGEDCPHOT, PreferencesGedcom, ExportImage, Regel::Plain),
    STW_RIJ(PREFGEDCNOTEPERM, PreferencesGedcom, ExportNotePublish, Regel::Plain),
    STW_RIJ(PREFGEDCNOTEBIRT, PreferencesGedcom, ExportNoteBirth, Regel::Plain),
    STW_RIJ(PREFGEDCNOTEDEAT, PreferencesGedcom, ExportNoteDeath, Regel::Plain),
    STW_RIJ(PREFGEDCNOTEPERS, PreferencesGedcom, ExportNotePerson, Regel::Plain),
    STW_RIJ(PREFGEDCNOTERELA, PreferencesGedcom, ExportNoteRelation, Regel::Plain),
    STW_RIJ(PREFGEDCEXT, PreferencesGedcom, ExportNonStandardTags, Regel::Plain),
    STW_RIJ(PREFGEDCCHAR, PreferencesGedcom, CharacterSet, Regel::Plain),
    // PreferencesPrivacy
    STW_RIJ(PREFPRIVFILT, PreferencesPrivacy, Active, Regel::PrivacyFilter),
    STW_RIJ(PRIVFILT, PreferencesPrivacy, Active, Regel::PrivacyFilter),
    STW_RIJ(PREFPRIVBIRT, PreferencesPrivacy, YearsAfterBirth, Regel::Plain),
    STW_RIJ(PREFPRIVRELA, PreferencesPrivacy, YearsAfterRelation, Regel::Plain),
    STW_RIJ(PREFPRIVDEAT, PreferencesPrivacy, YearsAfterDeath, Regel::Plain),
    STW_RIJ(PREFPRIVEXCL, PreferencesPrivacy, PublishNothing, Regel::Plain),
    STW_RIJ(PREFPRIVNAME, PreferencesPrivacy, PublishName, Regel::Plain),
    STW_RIJ(PREFPRIVINDI, PreferencesPrivacy, PublishText, Regel::Plain),
    STW_ALS(PREFPRIVINDITEXT, PreferencesPrivacy, PublishText, TextToPublish, Regel::WhenOn),
    // PreferencesUser
    STW_RIJ(USERNAME, PreferencesUser, Name, Regel::Plain),
    STW_RIJ(USERSTRE, PreferencesUser, Street, Regel::Plain),
    STW_RIJ(USERZIP, PreferencesUser, Zip, Regel::Plain),
    STW_RIJ(USERCITY, PreferencesUser, Place, Regel::Plain),
    STW_RIJ(USERAREA, PreferencesUser, County, Regel::Plain),
    STW_RIJ(USERCOUN, PreferencesUser, Land, Regel::Plain),
    STW_RIJ(USERTEL, PreferencesUser, Telephone, Regel::Plain),
    STW_RIJ(USERFAX, PreferencesUser, Fax, Regel::Plain),
    STW_RIJ(USERMAIL, PreferencesUser, Email, Regel::Plain),
    STW_RIJ(USERURL, PreferencesUser, WWW, Regel::Plain),
    // The tree's own settings, the program, the run, the tree and the template.
    {PREFKINSDEGR, u"Relations", u"MaxMainScreen", Regel::KinshipDegree, nullptr, nullptr},
    {CURRDATE, nullptr, nullptr, Regel::Today, nullptr, nullptr},
    {CURRTIME, nullptr, nullptr, Regel::Now, nullptr, nullptr},
    {CURRVERS, nullptr, nullptr, Regel::Version, nullptr, nullptr},
    {BETAVERS, nullptr, nullptr, Regel::Build, nullptr, nullptr},
    {WINDVERS, nullptr, nullptr, Regel::SystemName, nullptr, nullptr},
    {LANG, nullptr, nullptr, Regel::Language, nullptr, nullptr},
    {DBASNAME, nullptr, nullptr, Regel::TreeName, nullptr, nullptr},
    {DBASPATH, nullptr, nullptr, Regel::TreeFolder, nullptr, nullptr},
    {DBASAMOU, nullptr, nullptr, Regel::TreeSlots, nullptr, nullptr},
    {SJABNAME, nullptr, nullptr, Regel::TemplateName, nullptr, nullptr},
    {SJABPATH, nullptr, nullptr, Regel::TemplateFolder, nullptr, nullptr},
};

#undef STW_ALS
#undef STW_RIJ
#undef STW_VELD

// The rows by token, made once.
const std::vector<const SjabExecutor::SettingsRow*>& ByToken()
{
    // A local static is built on the first call, and the language guarantees that threads arriving
    // together wait for that one build. The vector is indexed by the token itself, which makes a
    // lookup one step instead of a search through the rows.
    static const std::vector<const SjabExecutor::SettingsRow*> table = [] {
        std::int32_t highest = 0;
        for (const auto& row : kRows) highest = std::max(highest, row.token);
        // One slot more than the highest token, so that this token is itself a valid index: with
        // tokens 3 and 7 there are 8 slots, 0 to 7, and the six without a row stay null.
        std::vector<const SjabExecutor::SettingsRow*> t(std::size_t(highest) + 1, nullptr);
        // The loop must go by reference, because the address kept has to be that of the row in
        // kRows, which lives as long as the program, and not that of a loop copy.
        for (const auto& row : kRows) t[std::size_t(row.token)] = &row;
        return t;
    }();
    return table;
}

// A folder with a trailing separator, written as the other folder tags write
// folders (the system's separators).
QString FolderText(QString folder)
{
    // An empty folder stays empty. Without this test it would get a separator and become "/",
    // which reads as the root folder.
    if (folder.isEmpty()) return folder;
    // Backslashes go first, so that the test for a trailing separator has one form to look for:
    // "C:\Trees\" becomes "C:/Trees/" and gets no second slash, while "C:\Trees" gains one.
    folder.replace(u'\\', u'/');
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
}

const StwVersion& RunningVersion()
{
    // Looked up once and then shared, so the version and build tags of a report draw on the same
    // object.
    static const StwVersion version = StwVersion::RunningProgram();
    return version;
}

} // namespace

// The span looks straight at the static table, so it stays valid for the whole program and costs
// no copy. Callers that walk it must expect null sections, keys, accessors and conditions in some
// rows.
std::span<const SjabExecutor::SettingsRow> SjabExecutor::SettingsRows()
{
    return kRows;
}

// Gives null for a negative token, for one above the highest row and for a gap between rows, so
// callers can pass a token without checking it first.
const SjabExecutor::SettingsRow* SjabExecutor::SettingsRowOf(std::int32_t token)
{
    const auto& t = ByToken();
    return token >= 0 && std::size_t(token) < t.size() ? t[std::size_t(token)] : nullptr;
}

// The result goes into call.value and the return value is 0, except for the photo sizes, where it
// is whatever MediaTag returns. Number, date and time rules set the value's type; text rules fill
// only v.text and leave the type as it came in. When there is nothing to give, such as a name
// without a tree, the value is left as the caller handed it over.
int SjabExecutor::SettingsTag(Sjab& sjab, const Call& call)
{
    // A token without a row ends here with the value untouched.
    const SettingsRow* row = SettingsRowOf(call.token);
    if (!row) return 0;
    TagValue& v = call.value;
    // The 0 returned is the result of SettingsTag and not the number stored, which lets a case set
    // its value and leave in one statement.
    const auto number = [&](std::int32_t n) {
        v.type = TagValue::NumberValue;
        v.number = n;
        return 0;
    };
    // The tests ask which kind of field this is, not whether its value is true, so a yes/no
    // setting that is off still yields the number 0 and not an unset value. Text is the one kind
    // that leaves the type alone.
    const auto plain = [&](const SettingsField& f) {
        if (f.yesNo) return number(*f.yesNo ? 1 : 0);
        if (f.number) return number(*f.number);
        if (f.text) v.text = *f.text;
        return 0;
    };
    // The run's copy is only read here; the accessor is shared with the tests,
    // which write the fields of their own copies.
    Gebruiker& g = const_cast<Gebruiker&>(RunSettings().gebruiker);
    // The first five rules call row->field, so their rows need an accessor. The remaining rules
    // take their value elsewhere and never touch it.
    switch (row->rule) {
    case SettingsRule::Plain: return plain(row->field(g));
    // The field counts only while its condition is on. With GenerationLimit on and
    // GenerationAmount 5 the tag gives 5; with the limit off it gives 0, whatever amount is still
    // stored.
    case SettingsRule::WhenOn: {
        const SettingsField f = row->field(g);
        if (*row->condition(g).yesNo) return plain(f);
        // A text field whose condition is off keeps the value as it arrived. Falling through to
        // the next line would turn a text tag such as PREFDEATTEXT into the number 0.
        if (f.text) return 0;
        return number(0);
    }
    // Two yes/no settings fold into one number: 0 when PublishImage is off, 1 when it is on
    // together with PublishSingleImage, and 2 when it is on without it. The condition is tested
    // first, so PublishSingleImage has no say while images are off.
    case SettingsRule::PhotoChoice:
        if (!*row->condition(g).yesNo) return number(0);
        return number(*row->field(g).yesNo ? 1 : 2);
    // A stored TColor may be a system colour index instead of a real colour, so ColorToRGB
    // resolves it before the HTML text is made. The field must be a number, as its pointer is
    // followed unchecked.
    case SettingsRule::Colour:
        v.text = ColorToHtml(std::uint32_t(ColorToRGB(TColor(*row->field(g).number))));
        return 0;
    // Both the setting in the run's copy and the answer of PrivacyForCurrentThread must be true to
    // give 1. That second half is asked at the moment of the call and is not part of the copy, and
    // it is skipped when the setting is off.
    case SettingsRule::PrivacyFilter:
        return number(*row->field(g).yesNo && nsStirwen::PrivacyForCurrentThread() ? 1 : 0);
    // The stored height or width is not returned from here. The whole call passes to MediaTag,
    // which fills the value and decides the return code.
    case SettingsRule::FittedPhoto: return MediaTag(sjab, call);
    // This reads the tree's part of the run's settings (boom), whereas the accessors work on the
    // user part (gebruiker).
    case SettingsRule::KinshipDegree: return number(RunSettings().boom.MaxMainScreen);
    // The date is asked for again at each tag, as is the time below, so tags in one long run need
    // not agree.
    case SettingsRule::Today:
        v.type = TagValue::DateValue;
        v.date = objDate::Today();
        return 0;
    case SettingsRule::Now:
        v.type = TagValue::TimeSeconds;
        v.time = objTime::Now();
        return 0;
    case SettingsRule::Version: v.text = RunningVersion().Text(QStringLiteral("-")); return 0;
    case SettingsRule::Build: return number(std::int32_t(RunningVersion().Build()));
    case SettingsRule::SystemName: v.text = WindowsVersionName(); return 0;
    // The language comes from the translator as a number, not from the run's settings copy.
    case SettingsRule::Language: return number(Translate::Instance().Language());
    case SettingsRule::TreeName:
        if (m_tree) v.text = m_tree->Naam();
        return 0;
    case SettingsRule::TreeFolder:
        if (m_tree) v.text = FolderText(m_tree->Map());
        return 0;
    // Without a tree this gives the number 0, unlike the name and folder of the tree, which then
    // leave the value as it was.
    case SettingsRule::TreeSlots:
        // The count reads the file's length under the file's lock; nothing changes.
        return number(m_tree ? std::int32_t(m_tree->AantalRecords(stwf::Persoon)) : 0);
    // Name and folder share one case because both start from the same path and differ only in the
    // part they take from it.
    case SettingsRule::TemplateName:
    case SettingsRule::TemplateFolder: {
        QString path = call.in.TemplateFileName();
        // The file name of the input comes first, and the template path of the job is used only
        // when that is empty and there is a job at all.
        if (path.isEmpty() && sjab.Job()) path = sjab.Job()->templatePath;
        if (path.isEmpty()) return 0;
        // The replacement works in place, so it runs on a copy of the path. Qt splits on forward
        // slashes, and outside Windows a backslash would count as part of the file name.
        const QFileInfo info(QString(path).replace(u'\\', u'/'));
        // Only the last extension is dropped: "C:\Reports\list.v2.txt" gives the name "list.v2"
        // and the folder "C:/Reports/". A bare "list.txt" has the folder ".", which FolderText
        // turns into "./".
        v.text = row->rule == SettingsRule::TemplateName ? info.completeBaseName() : FolderText(info.path());
        return 0;
    }
    }
    // Each case above returns by itself, so this is reached only by a rule that has no case, and
    // the value then stays unchanged.
    return 0;
}

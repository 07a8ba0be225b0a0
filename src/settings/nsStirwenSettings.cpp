/*
 * Ties the fields of the global UserSettings to keys of a profile file through one table, which
 * both reading and writing walk, so a key listed here is handled in both directions. The table is
 * built once, at first use; an entry gives the section, key name, field and default, and some
 * carry conditions for reading or writing. Defaults that depend on folders or on the language are
 * functions, run when a default is needed and not while the table is built. A read fills
 * UserSettings and then repairs the privacy choice, a rule spanning three keys that no single
 * entry can express.
 */
#include "settings/nsStirwenSettings.h"

#include "base/Log.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "settings/SettingsTable.h"
#include "settings/UserSettingsTable.h"
#include "settings/nsStirwenFolder.h"

#include "platform/IniFile.h"

#include <QFileInfo>

namespace nsStirwenSettings {

namespace {

using U = TUserSettings;
using Builder = SettingTableBuilder<U>;

// The accessor gets the settings object as an argument instead of naming the global one, so the
// same table can also serve a copy of TUserSettings.
#define STW_REF(type, member) [](U& s) -> type& { return s.member; }
// The member name doubles as the key text through #name, so renaming a field also changes the key
// looked up in existing profiles. STW_RANGE(PreferencesMain, Tab, ...) gives the key Tab and the
// field PreferencesMain.Tab. The sec argument only picks the struct; the section in the file comes
// from the preceding b.Section call, and the two have to be kept equal by hand.
#define STW_RANGE(sec, name, def, lo, hi)                                                                    \
    b.Ranged(QStringLiteral(#name), STW_REF(int32_t, sec.name), def, lo, hi)
#define STW_COLOUR(sec, name, def) b.Colour(QStringLiteral(#name), STW_REF(int32_t, sec.name), def)
#define STW_BOOL(sec, name, def) b.Boolean(QStringLiteral(#name), STW_REF(bool, sec.name), def)
#define STW_TEXT(sec, name, def) b.Text(QStringLiteral(#name), STW_REF(QString, sec.name), def)
// Takes no default: the entries made with it attach a computedText instead, because a folder is
// not known while the table is built.
#define STW_PATH(sec, name) b.Path(QStringLiteral(#name), STW_REF(QString, sec.name))

// The argument is unused; it is there because conditions in the table are called with the
// settings.
bool InTestBuild(const U&)
{
    return nsStirwen::IsTestBuild;
}

// Kept apart from InTestBuild because the broker switches use this one for writing and the other
// for reading.
bool WithTestSwitch(const U&)
{
    return nsStirwen::TestSwitchGiven;
}

// A text default that goes through the translation table when it is read.
std::function<QString(const U&)> Translated(const char* dutch)
{
    // Only the pointer is captured, so the text must live as long as the table, which is the rest
    // of the run; string literals do. The lookup happens at each call, so the default follows the
    // language in force at that moment.
    return [dutch](const U&) { return Vertaal(QString::fromUtf8(dutch)); };
}

// Conditions are attached after the entries exist, in one place by position and in another by
// section name. The position matters for the broker switches: they must be the last three entries
// when their loop runs.
std::vector<SettingKey<U>> BuildKeys()
{
    std::vector<SettingKey<U>> keys;
    Builder b(keys);

    b.Section(QStringLiteral("PreferencesMain"));
    STW_RANGE(PreferencesMain, Tab, 0, 0, 15);
    STW_BOOL(PreferencesMain, CheckForUpdates, true);
    // Every window is scaled by this size over 10: a size far outside what the
    // preferences offer would leave windows too small or too large to use.
    STW_RANGE(PreferencesMain, FontSize, 12, MinimumFontSize, MaximumFontSize);

    b.Section(QStringLiteral("PreferencesReport"));
    STW_BOOL(PreferencesReport, PublishCode, false);
    STW_BOOL(PreferencesReport, PublishIndex, false);
    STW_TEXT(PreferencesReport, Font, QStringLiteral("Verdana"));
    STW_RANGE(PreferencesReport, FontSize, 10, MinimumReportFontSize, MaximumReportFontSize);
    STW_BOOL(PreferencesReport, PublishReliability, true);
    // Level 0 has no text of its own, hence the null pointer, which the loop tests before building
    // a translated default. Levels 2 and 3 share one word.
    static const char* const reliability[4] = {nullptr, "waarschijnlijk", "misschien", "misschien"};
    for (int i = 0; i < 4; ++i) {
        // The macros cannot be used here, since the key name is made at run time: i = 2 gives
        // ReliabilityText2. The accessor captures i by value, so each entry keeps its own array
        // element after the loop has moved on.
        auto& k = b.Text(QStringLiteral("ReliabilityText%1").arg(i),
                         [i](U& s) -> QString& { return s.PreferencesReport.ReliabilityText[i]; });
        // The reference is used before the next key is added; adding to the vector can move its
        // entries and leave the reference dangling.
        if (reliability[i]) k.computedText = Translated(reliability[i]);
    }
    STW_BOOL(PreferencesReport, NumberingConsecutive, false);
    STW_BOOL(PreferencesReport, NumberingSub, true);
    STW_BOOL(PreferencesReport, NumberingRomain, false);
    STW_BOOL(PreferencesReport, PresentToPast, true);
    STW_BOOL(PreferencesReport, PastToPresent, false);
    STW_BOOL(PreferencesReport, LineMale, true);
    STW_BOOL(PreferencesReport, LineFemale, true);
    STW_BOOL(PreferencesReport, GenerationLimit, false);
    // A separate key from GenerationLimit, so the number is kept while the limit is switched off.
    STW_RANGE(PreferencesReport, GenerationAmount, 3, 1, 99);
    STW_BOOL(PreferencesReport, Gendex, false);
    STW_RANGE(PreferencesReport, IECompatibilityMode, 7, 0, 11);

    // The folder functions return a folder that is set in memory, so a profile
    // without these keys keeps the folders of the profile read before it.
    b.Section(QStringLiteral("PreferencesReportPath"));
    STW_PATH(PreferencesReportPath, Report).computedText = [](const U&) -> QString {
        return nsStirwenFolder::ReportOutputFolder();
    };
    STW_PATH(PreferencesReportPath, ReportAndPlugin).computedText = [](const U&) -> QString {
        return nsStirwenFolder::PluginFolder();
    };
    // The file name is appended without a separator because the folder functions return a path
    // ending in '/'. The default is thus a full path to one template, where the two entries above
    // default to a folder.
    STW_PATH(PreferencesReportPath, TextAncestor).computedText = [](const U&) -> QString {
        return nsStirwenFolder::StandardReportsFolder() + QStringLiteral("Kwartierstaat.qsj");
    };
    STW_PATH(PreferencesReportPath, TextTreeRoot).computedText = [](const U&) -> QString {
        return nsStirwenFolder::StandardReportsFolder() + QStringLiteral("Persoonskaart.qsj");
    };
    STW_PATH(PreferencesReportPath, TextDecendant).computedText = [](const U&) -> QString {
        return nsStirwenFolder::StandardReportsFolder() + QStringLiteral("Parenteel.qsj");
    };
    STW_PATH(PreferencesReportPath, GraphicAncestor).computedText = [](const U&) -> QString {
        return nsStirwenFolder::GraphicReportsFolder() + QStringLiteral("Kwartierstaat (Grafisch).qsj");
    };
    STW_PATH(PreferencesReportPath, GraphicDecendant).computedText = [](const U&) -> QString {
        return nsStirwenFolder::GraphicReportsFolder() + QStringLiteral("Parenteel (Grafisch).qsj");
    };

    b.Section(QStringLiteral("PreferencesReportGraphic"));
    STW_COLOUR(PreferencesReportGraphic, ColorMale, 13434879);
    STW_COLOUR(PreferencesReportGraphic, ColorFemale, 16764159);
    STW_COLOUR(PreferencesReportGraphic, ColorUnknown, 16777215);
    STW_RANGE(PreferencesReportGraphic, ImageWidth, 18, 1, 999);
    STW_BOOL(PreferencesReportGraphic, PublishGender, false);
    STW_BOOL(PreferencesReportGraphic, PublishRegisteredAncestors, false);
    // The lower limit is 2 here and for the descendants, unlike GenerationAmount above, which
    // allows 1.
    STW_RANGE(PreferencesReportGraphic, AncestorsGenerations, 5, 2, 99);
    STW_BOOL(PreferencesReportGraphic, PublishDescendantDateAndPlace, false);
    STW_RANGE(PreferencesReportGraphic, DescendantGenerations, 5, 2, 99);
    STW_BOOL(PreferencesReportGraphic, PublishPedigreeRepeat, false);
    STW_BOOL(PreferencesReportGraphic, PublishPedigreeNumber, false);

    b.Section(QStringLiteral("PreferencesReportText"));
    STW_BOOL(PreferencesReportText, PublishSecretText, false);
    STW_BOOL(PreferencesReportText, PublishSource, false);
    STW_BOOL(PreferencesReportText, PublishWitness, false);
    STW_BOOL(PreferencesReportText, PublishChildren, false);
    STW_BOOL(PreferencesReportText, PublishImage, false);
    STW_BOOL(PreferencesReportText, PublishSingleImage, false);
    STW_BOOL(PreferencesReportText, PublishImagePartner, true);
    STW_BOOL(PreferencesReportText, PublishNoteBirth, false);
    STW_BOOL(PreferencesReportText, PublishNoteDeath, false);
    STW_BOOL(PreferencesReportText, PublishNotePerson, false);
    STW_BOOL(PreferencesReportText, PublishNotePublish, false);
    STW_BOOL(PreferencesReportText, PublishNoteMarriage, false);
    STW_BOOL(PreferencesReportText, CheckDeath, false);
    STW_RANGE(PreferencesReportText, CheckDeathAge, 100, 0, 999);
    // The fixed default is left empty and computedText supplies the wording, so that it is
    // translated when read. A fixed text would be frozen in whatever language was active when the
    // table was built.
    STW_TEXT(PreferencesReportText, CheckDeathText, QString()).computedText = Translated("is overleden");
    STW_BOOL(PreferencesReportText, PublishAddress, false);
    STW_BOOL(PreferencesReportText, PublishOccupation, false);
    STW_BOOL(PreferencesReportText, PublishFunction, false);
    STW_BOOL(PreferencesReportText, PublishLordship, false);
    STW_BOOL(PreferencesReportText, PublishDecoration, false);
    STW_BOOL(PreferencesReportText, PublishEducation, false);
    STW_BOOL(PreferencesReportText, PublishPredicate, false);
    STW_BOOL(PreferencesReportText, PublishReligion, false);
    STW_BOOL(PreferencesReportText, PublishTitle, false);
    STW_BOOL(PreferencesReportText, PublishMention, false);
    STW_BOOL(PreferencesReportText, PublishAdditional, false);
    STW_BOOL(PreferencesReportText, DescendentsGeneration, false);
    STW_BOOL(PreferencesReportText, DescendentsBranch, true);
    STW_BOOL(PreferencesReportText, NameOfDay, false);
    STW_BOOL(PreferencesReportText, NameOfMonth, false);
    STW_RANGE(PreferencesReportText, ImageHeight, 10, 0, 999);
    STW_RANGE(PreferencesReportText, ImageWidth, 10, 0, 999);
    STW_BOOL(PreferencesReportText, PedigreeRepeat, false);

    b.Section(QStringLiteral("PreferencesScreen"));
    STW_COLOUR(PreferencesScreen, ColorStandard, 0);
    STW_COLOUR(PreferencesScreen, ColorAncestors, 7798844);
    // Colours are written in decimal with red in the lowest byte: 255 is 0x0000FF, pure red, and
    // not blue as it would be in web notation. In the same way 15793151 is 0xF0FBFF: blue F0,
    // green FB, red FF.
    STW_COLOUR(PreferencesScreen, ColorTreeRoot, 255);
    STW_COLOUR(PreferencesScreen, ColorDescendants, 0);
    STW_COLOUR(PreferencesScreen, ColorSelection, 15263976);
    STW_COLOUR(PreferencesScreen, ColorFrame, 13883868);
    STW_COLOUR(PreferencesScreen, ColorPrimary, 16777215);
    STW_COLOUR(PreferencesScreen, ColorSecondary, 15793151);
    STW_BOOL(PreferencesScreen, ColorIncludeLists, false);
    STW_BOOL(PreferencesScreen, ShowTabNote, true);
    STW_BOOL(PreferencesScreen, ShowTabFile, true);
    STW_BOOL(PreferencesScreen, ShowTabFact, true);
    STW_BOOL(PreferencesScreen, ShowTabTodo, true);
    STW_BOOL(PreferencesScreen, ShowListNote, true);
    STW_BOOL(PreferencesScreen, ShowListFile, true);
    STW_BOOL(PreferencesScreen, ShowListFact, true);
    STW_BOOL(PreferencesScreen, ShowListTodo, true);
    STW_BOOL(PreferencesScreen, ShowPersonNote, true);
    STW_BOOL(PreferencesScreen, ShowPersonFile, true);
    STW_BOOL(PreferencesScreen, ShowPersonFact, true);
    STW_BOOL(PreferencesScreen, ShowPersonTodo, true);

    b.Section(QStringLiteral("PreferencesScreenMain"));
    STW_BOOL(PreferencesScreenMain, ShowHint, true);
    STW_BOOL(PreferencesScreenMain, ShowReliability, true);
    STW_BOOL(PreferencesScreenMain, ShowGender, true);
    STW_BOOL(PreferencesScreenMain, ShowBaptismAndBurialDate, true);
    STW_BOOL(PreferencesScreenMain, ChronologyVisible, true);
    STW_BOOL(PreferencesScreenMain, ShowImages, true);
    STW_BOOL(PreferencesScreenMain, ShowPersons, false);
    STW_BOOL(PreferencesScreenMain, ShowNote, true);
    STW_BOOL(PreferencesScreenMain, AutomaticTab, false);
    STW_BOOL(PreferencesScreenMain, ShowRelationshipWithoutDescription, true);

    b.Section(QStringLiteral("PreferencesScreenSource"));
    STW_BOOL(PreferencesScreenSource, ShowSources, true);

    b.Section(QStringLiteral("PreferencesScreenCalendar"));
    // The upper limit is the largest int32_t, so the range rules out negative values only.
    STW_RANGE(PreferencesScreenCalendar, BornAfter, 0, 0, std::numeric_limits<int32_t>::max());
    STW_RANGE(PreferencesScreenCalendar, DiedAfter, 0, 0, std::numeric_limits<int32_t>::max());

    b.Section(QStringLiteral("PreferencesPrivacy"));
    STW_BOOL(PreferencesPrivacy, Active, true);
    STW_RANGE(PreferencesPrivacy, YearsAfterDeath, 0, 0, 999);
    STW_RANGE(PreferencesPrivacy, YearsAfterRelation, 75, 0, 999);
    STW_RANGE(PreferencesPrivacy, YearsAfterBirth, 100, 0, 999);
    // Exactly one of these three must be true. The defaults keep that rule, so a profile without
    // these keys passes NormalisePublishChoice unchanged; change them together.
    STW_BOOL(PreferencesPrivacy, PublishNothing, true);
    STW_BOOL(PreferencesPrivacy, PublishName, false);
    STW_BOOL(PreferencesPrivacy, PublishText, false);
    STW_TEXT(PreferencesPrivacy, TextToPublish, QString()).computedText = Translated("Niet publiceren");

    b.Section(QStringLiteral("PreferencesGedcom"));
    STW_BOOL(PreferencesGedcom, ExportNonStandardTags, true);
    STW_BOOL(PreferencesGedcom, ExportSecretText, false);
    STW_BOOL(PreferencesGedcom, ExportSecretTextWithoutMarks, false);
    STW_BOOL(PreferencesGedcom, ExportSource, true);
    STW_BOOL(PreferencesGedcom, ExportCode, true);
    STW_BOOL(PreferencesGedcom, ExportWitness, true);
    STW_BOOL(PreferencesGedcom, ExportChild, true);
    STW_BOOL(PreferencesGedcom, ExportImage, true);
    STW_BOOL(PreferencesGedcom, ImagePublic, true);
    STW_BOOL(PreferencesGedcom, ImageOne, false);
    STW_BOOL(PreferencesGedcom, ImageCopy, false);
    STW_BOOL(PreferencesGedcom, ExportNoteBirth, true);
    STW_BOOL(PreferencesGedcom, ExportNoteDeath, true);
    STW_BOOL(PreferencesGedcom, ExportNotePerson, true);
    STW_BOOL(PreferencesGedcom, ExportNotePublish, true);
    STW_BOOL(PreferencesGedcom, ExportNoteRelation, true);
    STW_BOOL(PreferencesGedcom, UseSpfx, true);
    STW_BOOL(PreferencesGedcom, ExportFactAddress, true);
    STW_BOOL(PreferencesGedcom, ExportFactOccupation, true);
    STW_BOOL(PreferencesGedcom, ExportFactFunction, true);
    STW_BOOL(PreferencesGedcom, ExportFactLordship, true);
    STW_BOOL(PreferencesGedcom, ExportFactDecoration, true);
    STW_BOOL(PreferencesGedcom, ExportFactEducation, true);
    STW_BOOL(PreferencesGedcom, ExportFactPredicate, true);
    STW_BOOL(PreferencesGedcom, ExportFactReligion, true);
    STW_BOOL(PreferencesGedcom, ExportFactTitle, true);
    STW_BOOL(PreferencesGedcom, ExportFactMention, true);
    STW_BOOL(PreferencesGedcom, ExportFactAdditional, true);
    STW_RANGE(PreferencesGedcom, CharacterSet, 3, 0, 6);

    b.Section(QStringLiteral("PreferencesBackup"));
    STW_PATH(PreferencesBackup, BackupFolder).computedText = [](const U&) -> QString {
        return nsStirwenFolder::BackupFolder();
    };
    STW_BOOL(PreferencesBackup, Reindex, false);
    STW_BOOL(PreferencesBackup, Files, false);
    STW_BOOL(PreferencesBackup, BackupOnExit, true);
    STW_RANGE(PreferencesBackup, BackupMaximum, 7, 1, 999);

    b.Section(QStringLiteral("PreferencesOnlineServices"));
    STW_BOOL(PreferencesOnlineServices, PrivacyFilter, true);
    STW_BOOL(PreferencesOnlineServices, UseOnlineServices, false);
    STW_BOOL(PreferencesOnlineServices, UseMyHeritage, false);

    b.Section(QStringLiteral("PreferencesOnlineServicesMyHeritage"));
    STW_RANGE(PreferencesOnlineServicesMyHeritage, Type, 0, 0, 2);
    STW_BOOL(PreferencesOnlineServicesMyHeritage, MatchesConfirmed, false);
    STW_BOOL(PreferencesOnlineServicesMyHeritage, MatchesPending, true);
    STW_BOOL(PreferencesOnlineServicesMyHeritage, MatchesRejected, false);
    STW_RANGE(PreferencesOnlineServicesMyHeritage, MinimalConfidence, 10, 0, 100);
    // Switches for testing against the broker service: read only in a test build
    // (any other build uses their defaults), written only with the test switch.
    STW_BOOL(PreferencesOnlineServicesMyHeritage, CallMyHeritageFromStirwen, true);
    STW_BOOL(PreferencesOnlineServicesMyHeritage, MyHeritageOffline, false);
    STW_RANGE(PreferencesOnlineServicesMyHeritage, MyHeritageError, 200, 100, 599);
    // Counts back from the end, so this loop must directly follow the three entries above. At this
    // point end() - 3 is CallMyHeritageFromStirwen; a key added between it and the loop would push
    // that entry out and take the conditions itself.
    for (auto it = keys.end() - 3; it != keys.end(); ++it) {
        it->writeIf = WithTestSwitch;
        it->readIf = InTestBuild;
        // Without this the fields would keep what they hold in memory, which at start-up is false
        // and 0. CallMyHeritageFromStirwen would then be off instead of on, and MyHeritageError
        // would be 0 instead of 200, below its own lower limit of 100.
        it->defaultWhenNotRead = true;
    }

    b.Section(QStringLiteral("PreferencesUser"));
    STW_TEXT(PreferencesUser, Name, QString());
    STW_TEXT(PreferencesUser, Street, QString());
    STW_TEXT(PreferencesUser, Zip, QString());
    STW_TEXT(PreferencesUser, Place, QString());
    STW_TEXT(PreferencesUser, County, QString());
    STW_TEXT(PreferencesUser, Land, QString());
    STW_TEXT(PreferencesUser, Telephone, QString());
    STW_TEXT(PreferencesUser, Fax, QString());
    STW_TEXT(PreferencesUser, Email, QString());
    STW_TEXT(PreferencesUser, WWW, QString());

    // Outside a test build the values stay false and the section is left alone.
    b.Section(QStringLiteral("PreferencesTest"));
    STW_BOOL(PreferencesTest, SimulatieProduction, false);
    STW_BOOL(PreferencesTest, SimulateXP, false);
    STW_BOOL(PreferencesTest, CodeSite, false);
    STW_BOOL(PreferencesTest, MyHeritageMonitor, false);
    // Selects by section name, so a key added to this section gets both conditions without a
    // change here. defaultWhenNotRead is left alone, because the start-up value false already
    // equals the defaults. The name compared must stay the same as in the b.Section call above.
    for (auto& k : keys) {
        if (k.section == QLatin1String("PreferencesTest")) {
            k.readIf = InTestBuild;
            k.writeIf = InTestBuild;
        }
    }
    return keys;
}

#undef STW_REF
#undef STW_RANGE
#undef STW_COLOUR
#undef STW_BOOL
#undef STW_TEXT
#undef STW_PATH

} // namespace

// The static is built at the first call, and C++ guarantees that this happens once even if threads
// arrive together. The reference stays valid for the rest of the run.
const std::vector<SettingKey<TUserSettings>>& UserSettingKeys()
{
    static const std::vector<SettingKey<TUserSettings>> keys = BuildKeys();
    return keys;
}

// Returns true when it had to change something. Active, the year limits and TextToPublish are not
// touched.
bool NormalisePublishChoice(TPreferencesPrivacy& privacy, const QString& origin)
{
    // Counts the choices that are set: none gives 0, name and text together give 2, and both cases
    // are replaced by PublishNothing. A single choice gives 1 and is left as it is.
    if (int(privacy.PublishNothing) + int(privacy.PublishName) + int(privacy.PublishText) == 1) return false;
    // The text is composed before the fields are overwritten, so the log shows the values that
    // were found and not the corrected ones.
    const QString line =
        QStringLiteral(
            "Instelling PreferencesPrivacy in %1: PublishNothing=%2, PublishName=%3, PublishText=%4 is "
            "niet precies één keuze; PublishNothing gebruikt")
            .arg(origin)
            .arg(int(privacy.PublishNothing))
            .arg(int(privacy.PublishName))
            .arg(int(privacy.PublishText));
    privacy.PublishNothing = true;
    privacy.PublishName = false;
    privacy.PublishText = false;
    StwLog::Log(line);
    return true;
}

void LoadUserSettings(const QString& path)
{
    if (path.isEmpty()) return;
    // Asked before anything is written, since WriteUserSettings creates the file and would make
    // the answer true.
    const bool existed = QFileInfo::exists(path);
    ReadUserSettings(path);
    // A failed write throws from here as it does from SaveUserSettings, but UserSettings is
    // already filled by then. An existing file is not rewritten, so keys it lacks appear in it
    // only at the next save.
    if (!existed) WriteUserSettings(path);
}

// Writes the values as they stand in memory. The publish choice is not checked here; a combination
// that breaks the rule is corrected at the next read.
void SaveUserSettings(const QString& path)
{
    if (path.isEmpty()) return;
    WriteUserSettings(path);
}

void ReadUserSettings(const QString& path)
{
    const IniFile ini(path);
    ReadSettingKeys(UserSettingKeys(), ini, UserSettings);
    // Must follow the read, because the three flags come from separate keys and can only be judged
    // together. The correction stays in memory: the file keeps its old values until a save, so
    // each read before that logs the line again.
    NormalisePublishChoice(UserSettings.PreferencesPrivacy, path);
}

void WriteUserSettings(const QString& path)
{
    // Opened on the existing file, so that lines outside the table are carried over into the
    // rewrite.
    IniFile ini(path);
    WriteSettingKeys(UserSettingKeys(), ini, UserSettings);
    // The changes reach the disk in this step, after all keys have been set, so a failure does not
    // leave a half-written profile.
    ini.UpdateFile();
}

} // namespace nsStirwenSettings

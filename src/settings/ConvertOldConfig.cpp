// Older versions kept most settings in one binary file of fixed layout beside the
// program and the interface language in the registry. This file moves them into
// the program and user settings in memory; the start-up writes both files.

#include "settings/Nsprogrammasettings.h"
#include "settings/ProgramSettingsTable.h"
#include "settings/SettingsTable.h"
#include "settings/UserSettingsTable.h"
#include "settings/nsStirwenSettings.h"

#include "base/nsStirwen.h"
#include "platform/CodePage.h"
#include "platform/FileStream.h"
#include "platform/Registry.h"
#include "platform/StwError.h"

#include <cstring>
#include <variant>
#include <vector>

namespace Nsprogrammasettings {

namespace {

using nsStirwenSettings::UserSettings;

// Tells ConvertOldConfigBytes how to decode a field and which pointer its target must hold:
// QString* for Text and Path, int32_t* or bool* for the others. A new value needs its own case in
// the switch there, since a field without a matching case is passed over without a message.
enum class Content : uint8_t
{
    // The zero byte is optional: a text that fills its field is taken at full length.
    Text,       // 8-bit text up to its first zero byte or the end of its field
    Path,       // a text that is a path
    Integer,    // 32-bit little-endian
    Byte,       // a byte: 0 false, anything else true
    Bit,        // one bit of a byte
    // Lets a one-byte field hold a negative number: 0xFF becomes -1, where Byte would only give
    // true or false.
    SignedByte, // a byte widened to an integer with its sign
    HalfInteger // an integer halved, rounded toward zero
};

using Target = std::variant<int32_t*, bool*, QString*>;

// One row of the layout table: where a value lies in the old file, how it is decoded and which
// setting in memory receives it. The row holds a bare pointer, so the setting must stay at the
// same address for as long as the table exists.
struct OldField
{
    // Counted from the start of the file, with its first 24 bytes included; ConvertOldConfig keeps
    // its buffer positions equal to file positions for this reason.
    int32_t offset;
    Content content;
    int32_t size; // of a text; the mask of a bit
    // std::get<QString*> throws when a Text or Path row points at something else, while Store
    // silently ignores a QString*. A wrong pairing of content and target therefore shows up for
    // texts but not for numbers.
    Target target;
};

// The layout of the old file, field by field. Targets are the settings in memory.
std::vector<OldField> BuildLayout()
{
    auto& P = ProgramSettings;
    auto& U = UserSettings;
    std::vector<OldField> f;

    // The size is the full width of the field in the file, the room for a closing zero byte
    // included.
    const auto text = [&f](int32_t offset, int32_t size, QString* target) {
        f.push_back({offset, Content::Text, size, target});
    };
    // Paths share one width of 260 bytes, so consecutive path fields lie 260 apart: 1453, 1713 and
    // 1973 further on.
    const auto path = [&f](int32_t offset, QString* target) {
        f.push_back({offset, Content::Path, 260, target});
    };
    // Reads consecutive 32-bit values, moving 4 bytes on for each target, so the order of the list
    // is the order in the file. With offset 588 the three targets get 588, 592 and 596. A gap in
    // the file needs a separate call.
    const auto integers = [&f](int32_t offset, std::initializer_list<int32_t*> targets) {
        for (int32_t* t : targets) {
            f.push_back({offset, Content::Integer, 0, t});
            offset += 4;
        }
    };
    // Fills an array from consecutive 32-bit values, element i from offset + 4 * i. The row must
    // have room for count elements, because later writes go through these pointers without a
    // bounds check.
    const auto integerRow = [&f](int32_t offset, int32_t* row, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            f.push_back({offset + 4 * i, Content::Integer, 0, &row[i]});
    };
    // As integers, but one byte per target: 9776 with four targets covers 9776 to 9779.
    const auto bytes = [&f](int32_t offset, std::initializer_list<bool*> targets) {
        for (bool* t : targets)
            f.push_back({offset++, Content::Byte, 0, t});
    };
    // These targets share one byte, so the offset stays put and the mask travels in the size
    // member. Bits left out of a list are not taken over by the table; some of them are decoded
    // separately in ConvertOldConfigBytes.
    const auto bits = [&f](int32_t offset, std::initializer_list<std::pair<int32_t, bool*>> targets) {
        for (const auto& [mask, t] : targets)
            f.push_back({offset, Content::Bit, mask, t});
    };
    // A window's four values in the order the old file kept them.
    const auto window = [&integers](int32_t offset, TWindowPos& w, bool heightFirst) {
        // Top and left come first either way; only the last two values trade places. At 7280,
        // height first, the height is at 7288 and the width at 7292; at 7312, width first, the
        // width is at 7320 and the height at 7324.
        if (heightFirst)
            integers(offset, {&w.ScreenTop, &w.ScreenLeft, &w.ScreenHeight, &w.ScreenWidth});
        else
            integers(offset, {&w.ScreenTop, &w.ScreenLeft, &w.ScreenWidth, &w.ScreenHeight});
    };
    // Names for the flag of window, so that each call shows which order that window has in the
    // file. The order differs per window and cannot be derived from the offset.
    constexpr bool HeightFirst = true;
    constexpr bool WidthFirst = false;

    auto& report = U.PreferencesReport;
    auto& reportText = U.PreferencesReportText;
    auto& reportPath = U.PreferencesReportPath;
    auto& graphic = U.PreferencesReportGraphic;
    auto& screen = U.PreferencesScreen;
    auto& screenMain = U.PreferencesScreenMain;
    auto& gedcom = U.PreferencesGedcom;
    auto& backup = U.PreferencesBackup;
    auto& privacy = U.PreferencesPrivacy;
    auto& myHeritage = U.PreferencesOnlineServicesMyHeritage;
    auto& user = U.PreferencesUser;
    auto& ms = P.MainScreen;
    auto& gs = P.GroupSelection;

    // The lowest offset in the table. The field ends at 284, where the sort value follows.
    path(24, &P.Main.Recent);
    integers(284, {&P.PersonsList.Sort});
    bits(288, {{0x20, &report.NumberingConsecutive},
               {0x40, &report.NumberingSub},
               {0x80, &report.NumberingRomain}});
    bits(289, {{0x01, &report.LineMale},
               {0x02, &report.LineFemale},
               {0x04, &reportText.PublishNotePerson},
               {0x08, &reportText.PublishNoteBirth},
               {0x10, &reportText.PublishNoteMarriage},
               {0x20, &reportText.PublishNoteDeath},
               {0x40, &reportText.PublishChildren},
               {0x80, &reportText.PublishSource}});
    bits(290,
         {{0x01, &reportText.PublishImage}, {0x02, &report.GenerationLimit}, {0x04, &screenMain.ShowHint}});
    integers(292, {&report.GenerationAmount});
    bits(296, {{0x01, &screenMain.ShowReliability},
               {0x02, &reportText.PublishReligion},
               {0x04, &reportText.PublishOccupation},
               {0x08, &reportText.PublishAddress},
               {0x10, &reportText.PublishAdditional},
               {0x20, &screenMain.ShowGender},
               {0x40, &reportText.PublishWitness},
               {0x80, &P.Relationship.AutomaticCalculation}});
    bits(297, {{0x02, &report.PublishCode},
               {0x04, &screen.ShowTabNote},
               {0x08, &screen.ShowTabFile},
               {0x10, &screen.ShowTabFact},
               {0x20, &screen.ShowTabTodo},
               {0x40, &screen.ShowListNote},
               {0x80, &screen.ShowListFile}});
    bits(298, {{0x01, &screen.ShowListFact},
               {0x02, &screen.ShowListTodo},
               {0x04, &screen.ShowPersonNote},
               {0x08, &screen.ShowPersonFile},
               {0x10, &screen.ShowPersonFact},
               {0x20, &screen.ShowPersonTodo},
               {0x80, &report.PublishIndex}});
    bits(299, {{0x01, &reportText.NameOfDay}, {0x02, &reportText.NameOfMonth}, {0x08, &backup.BackupOnExit}});
    // BornAfter and DiedAfter need separate calls: the four bytes at 568 lie between them and are
    // not taken over.
    integers(564, {&U.PreferencesScreenCalendar.BornAfter});
    integers(572, {&U.PreferencesScreenCalendar.DiedAfter});
    integers(576, {&screen.ColorStandard});
    integers(588, {&screen.ColorAncestors, &screen.ColorDescendants, &screen.ColorTreeRoot});
    // The persons list keeps its column data in parallel rows. Three stand here and the sort row
    // follows at 7196, so a change to PersonsListColumns shifts which bytes are read for all four.
    integerRow(1132, P.PersonsList.Columns.ColumnVWidth, PersonsListColumns);
    integerRow(1212, P.PersonsList.Columns.ColumnOrder, PersonsListColumns);
    integerRow(1372, P.PersonsList.Columns.ColumnWidth, PersonsListColumns);
    bytes(1452, {&screenMain.ShowBaptismAndBurialDate});
    // This path starts at an odd offset, directly after the single byte at 1452. The old layout
    // has no padding here, so offsets must not be rounded to a multiple of four.
    path(1453, &P.Path.GedcomImport);
    path(1713, &P.Path.GedcomExport);
    path(1973, &reportPath.Report);
    path(2493, &P.Path.FileNew);
    path(2753, &P.Path.FileOpen);
    // Entry i starts at 3533 + 260 * i, so the third one (i = 2) is at 4053.
    for (int32_t i = 0; i < RecentCount; ++i)
        path(3533 + 260 * i, &P.Path.FileHistory[i]);
    text(6672, 64, &report.Font);
    integers(6736, {&report.FontSize});
    // Four texts of 32 bytes: the last starts at 6836 and ends before 6868.
    for (int32_t i = 0; i < 4; ++i)
        text(6740 + 32 * i, 32, &report.ReliabilityText[i]);
    bits(6869, {{0x20, &U.PreferencesMain.CheckForUpdates}, {0x40, &report.Gendex}});
    bits(6870, {{0x04, &myHeritage.MatchesPending},
                {0x08, &myHeritage.MatchesConfirmed},
                {0x10, &myHeritage.MatchesRejected}});
    integers(6880, {&ms.MaterialWidth, &ms.PanelCenterWidth, &ms.ToolBarFileLeft, &ms.ToolBarFileTop,
                    &ms.ToolBarGoToLeft, &ms.ToolBarGoToTop, &ms.ToolBarFamilyLeft, &ms.ToolBarFamilyTop,
                    &ms.ToolBarReportLeft, &ms.ToolBarReportTop});
    path(6920, &backup.BackupFolder);
    integers(7180, {&reportText.ImageWidth, &reportText.ImageHeight, &graphic.ImageWidth});
    integerRow(7196, P.PersonsList.Columns.ColumnSort, PersonsListColumns);
    window(7280, ms, HeightFirst);
    window(7296, P.PersonsList, HeightFirst);
    window(7312, P.ImageViewer, WidthFirst);
    window(7328, P.TextViewer, WidthFirst);
    window(7360, P.Maintenance, WidthFirst);
    window(7376, P.Screens, WidthFirst);
    window(7392, P.Calendar, WidthFirst);
    bits(7408, {{0x01, &ms.ToolBarFileVisible},
                {0x02, &ms.ToolBarExtraVisible},
                {0x04, &ms.ToolBarPersonVisible},
                {0x08, &ms.ToolBarGotoVisible},
                {0x10, &ms.ToolBarScreenVisible},
                {0x20, &ms.ToolBarReportVisible},
                {0x40, &ms.ToolBarFamilyVisible},
                {0x80, &ms.ToolBarHelpVisible}});
    bits(7409, {{0x10, &backup.Files}, {0x20, &backup.Reindex}});
    bits(7410, {{0x01, &reportText.DescendentsGeneration},
                {0x02, &reportText.DescendentsBranch},
                {0x04, &P.Screens.Visible},
                {0x08, &P.Screens.Pin},
                {0x10, &reportText.PublishSingleImage},
                {0x40, &P.ReportDialog.ShowDetails},
                {0x80, &P.Main.BigFont}});
    bits(7411, {{0x04, &P.PersonsList.LockSort}, {0x08, &P.Main.NotAutoComplete}});
    integers(7452, {&backup.BackupMaximum});
    window(7476, P.Check, HeightFirst);
    window(7492, P.Note, HeightFirst);
    {
        QString* fields[] = {&user.Name, &user.Street,    &user.Zip, &user.Place, &user.County,
                             &user.Land, &user.Telephone, &user.Fax, &user.Email, &user.WWW};
        // Ten adjoining texts of 64 bytes fill 7508 up to 8148, where the next path starts. The
        // array order is the file order: Zip, the third, is read from 7636. Inserting a name would
        // shift those behind it.
        int32_t offset = 7508;
        for (QString* t : fields) {
            text(offset, 64, t);
            offset += 64;
        }
    }
    path(8148, &reportPath.TextAncestor);
    path(8408, &reportPath.TextTreeRoot);
    path(8668, &reportPath.TextDecendant);
    // The three tab numbers are single signed bytes that go into integer settings, so they are
    // added directly instead of through bytes, which accepts only bool targets.
    f.push_back({8928, Content::SignedByte, 0, &ms.TabMarriage});
    f.push_back({8929, Content::SignedByte, 0, &ms.TabRegistration});
    f.push_back({8930, Content::SignedByte, 0, &ms.TabLivingTogether});
    path(8932, &reportPath.ReportAndPlugin);
    path(9192, &P.Path.Translation);
    integers(9452, {&P.Check.AgeLimit});
    bytes(9456, {&reportText.CheckDeath});
    integers(9460, {&reportText.CheckDeathAge});
    text(9464, 256, &reportText.CheckDeathText);
    bytes(9720, {&screenMain.ChronologyVisible, &screenMain.AutomaticTab});
    window(9724, P.Connect, WidthFirst);
    integers(9740, {&screen.ColorSelection, &screen.ColorFrame, &screen.ColorSecondary});
    integers(9756, {&screen.ColorPrimary});
    bytes(9760, {&screen.ColorIncludeLists});
    integers(9764, {&privacy.YearsAfterBirth, &privacy.YearsAfterRelation, &privacy.YearsAfterDeath});
    bytes(9776, {&privacy.Active, &privacy.PublishNothing, &privacy.PublishName, &privacy.PublishText});
    // The odd width of 65 puts the end at 9845, exactly where the next flag is read.
    text(9780, 65, &privacy.TextToPublish);
    bytes(9845, {&reportText.PublishSecretText});
    window(9856, P.Relationship, WidthFirst);
    integers(9872, {&P.Relationship.SplitHorizontal, &P.Relationship.SplitVertical});
    window(9888, P.Group, HeightFirst);
    // Thirteen flags in file order, 9904 to 9916. Other flags of the same group selection are
    // elsewhere: a bit at 9952 and bytes at 9990, 9991 and from 10565.
    bytes(9904, {&gs.Person, &gs.Ancestor, &gs.AncestorAndDescendant, &gs.Descendant, &gs.PartnerParent,
                 &gs.Parent, &gs.Sibling, &gs.Partner, &gs.Child, &gs.ChildPartner, &gs.ChildPartnerParent,
                 &gs.SiblingPartner, &gs.SiblingParentPartner});
    window(9924, P.ReportScreen, WidthFirst);
    integers(9940, {&P.ReportScreen.SplitHorizontal});
    integers(9944, {&ms.RelationshipWidth});
    bits(9948, {{0x01, &reportText.PublishLordship},
                {0x02, &reportText.PublishFunction},
                {0x04, &reportText.PublishEducation},
                {0x08, &reportText.PublishDecoration},
                {0x10, &reportText.PublishPredicate},
                {0x20, &reportText.PublishTitle},
                {0x40, &reportText.PublishMention},
                {0x80, &reportText.PublishNotePublish}});
    bits(9949, {{0x01, &gedcom.ExportFactAddress},
                {0x02, &gedcom.ExportFactOccupation},
                {0x04, &gedcom.ExportFactFunction},
                {0x08, &gedcom.ExportFactLordship},
                {0x10, &gedcom.ExportFactDecoration},
                {0x20, &gedcom.ExportFactEducation},
                {0x40, &gedcom.ExportFactPredicate},
                {0x80, &gedcom.ExportFactReligion}});
    bits(9950, {{0x01, &gedcom.ExportFactTitle},
                {0x02, &gedcom.ExportFactMention},
                {0x04, &gedcom.ExportFactAdditional},
                {0x08, &gedcom.ExportSecretText},
                {0x10, &gedcom.ExportSource},
                {0x20, &gedcom.ExportCode},
                {0x40, &gedcom.ExportWitness},
                {0x80, &gedcom.ExportChild}});
    // Bit 0x80 of this byte is left out because it belongs to the character set, which
    // ConvertOldConfigBytes decodes.
    bits(9951, {{0x01, &gedcom.ExportImage},
                {0x02, &gedcom.ExportNotePublish},
                {0x04, &gedcom.ExportNoteBirth},
                {0x08, &gedcom.ExportNoteDeath},
                {0x10, &gedcom.ExportNotePerson},
                {0x20, &gedcom.ExportNoteRelation},
                {0x40, &gedcom.ExportNonStandardTags}});
    // Bits 0x01 and 0x02 are left out here: they are two of the four character set bits.
    bits(9952, {{0x04, &report.PresentToPast},
                {0x08, &report.PastToPresent},
                {0x10, &report.PublishReliability},
                {0x20, &reportText.PublishImagePartner},
                {0x40, &gs.Relationship},
                {0x80, &ms.ToolBarSearchVisible}});
    // Bit 0x40 is the remaining character set bit and is decoded outside the table.
    bits(9953, {{0x01, &screenMain.ShowRelationshipWithoutDescription},
                {0x02, &graphic.PublishPedigreeNumber},
                {0x04, &graphic.PublishPedigreeRepeat},
                {0x08, &graphic.PublishRegisteredAncestors},
                {0x80, &graphic.PublishDescendantDateAndPlace}});
    // The two highest bits of this byte are the lower part of the number for myHeritage.Type,
    // which continues in the lowest bit of 9955.
    bits(9954, {{0x01, &gedcom.ImageOne},
                {0x02, &gedcom.ImagePublic},
                {0x04, &gedcom.ImageCopy},
                {0x08, &gedcom.UseSpfx},
                {0x10, &myHeritage.MyHeritageOffline}});
    bits(9955, {{0x02, &U.PreferencesOnlineServices.PrivacyFilter}});
    integers(9956, {&gs.RelationshipGenerations, &ms.ToolBarSearchLeft, &ms.ToolBarSearchTop,
                    &ms.RelationshipLeftColumnWidth, &ms.RelationshipRightColumnWidth,
                    &ms.ChronologyColumnWidth, &ms.FactColumn0Width, &ms.FactColumn1Width});
    bytes(9988, {&screenMain.ShowImages, &screenMain.ShowNote, &gs.Witness, &gs.Connections});
    window(10008, P.Plugin, HeightFirst);
    path(10024, &reportPath.GraphicAncestor);
    path(10284, &reportPath.GraphicDecendant);
    integers(10544, {&graphic.ColorMale, &graphic.ColorFemale, &graphic.ColorUnknown,
                     &graphic.AncestorsGenerations, &graphic.DescendantGenerations});
    bytes(10564, {&graphic.PublishGender, &gs.Lineage, &gs.Matrilineal, &gs.Genealogy, &gs.DescendantFemale});
    // The old file has one width where the settings have two columns, so both rows read the same
    // offset and take half each. A width of 101 gives 50 and 50; the odd unit is dropped.
    f.push_back({10572, Content::HalfInteger, 0, &ms.FactColumn2Width});
    f.push_back({10572, Content::HalfInteger, 0, &ms.FactColumn3Width});
    integers(10576,
             {&P.Maintenance.ListWidth, &P.Maintenance.ColumnWidthList, &P.Maintenance.ColumnWidthResult});
    bytes(10588, {&reportText.PedigreeRepeat});
    window(10608, P.Help, HeightFirst);
    // The last field ends at 10896, which is also where the reads in ConvertOldConfig stop. A
    // field beyond that point would need a longer read there too.
    integers(10888, {&myHeritage.MinimalConfidence, &myHeritage.MyHeritageError});
    return f;
}

// Decodes values at byte offsets in the old file's contents. It does not check offsets itself:
// ConvertOldConfigBytes checks the total size before making one.
class OldBytes
{
public:
    explicit OldBytes(const QByteArray& bytes) : m_bytes(bytes) {}

    // The cast matters because char may be signed: without it 0x80 would widen to a negative
    // number and spoil the combinations made from it.
    uint8_t Byte(int32_t offset) const { return static_cast<uint8_t>(m_bytes[offset]); }
    int32_t Integer(int32_t offset) const
    {
        // Put together byte by byte, so the result depends neither on the alignment of the offset
        // nor on the byte order of the machine. The bytes 2C 01 00 00 give 300. Unsigned
        // arithmetic lets the top byte reach bit 31; the cast afterwards restores negative
        // numbers, FF FF FF FF being -1.
        const uint32_t value = uint32_t(Byte(offset)) | uint32_t(Byte(offset + 1)) << 8 |
                               uint32_t(Byte(offset + 2)) << 16 | uint32_t(Byte(offset + 3)) << 24;
        return static_cast<int32_t>(value);
    }
    QString Text(int32_t offset, int32_t size) const
    {
        const char* start = m_bytes.constData() + offset;
        // The search is limited to the field, so a text without a zero byte does not run on into
        // the next field. Bytes after the first zero are ignored.
        const void* zero = std::memchr(start, 0, size_t(size));
        const qsizetype length = zero ? static_cast<const char*>(zero) - start : size;
        return CodePageToUnicode(QByteArrayView(start, length), CodePage::Windows1252);
    }

private:
    // A reference, not a copy: the byte array must outlive this object.
    const QByteArray& m_bytes;
};

// Writes a number to an integer setting as it is and to a bool setting as "not zero". A masked bit
// can thus be passed without shifting: 0x90 & 0x80 is 128, which becomes true.
void Store(const Target& target, int32_t number)
{
    if (auto* i = std::get_if<int32_t*>(&target))
        **i = number;
    else if (auto* b = std::get_if<bool*>(&target))
        **b = number != 0;
}

// The registry held the interface language, lower-cased here as the program
// compares it.
QString LowerCasePerUnit(const QString& text)
{
    // Works on a copy and converts one UTF-16 unit at a time, so the length stays the same.
    // QString::toLower may turn one character into several.
    QString lower = text;
    for (QChar& c : lower)
        c = c.toLower();
    return lower;
}

// Gives the language from the registry in lower case, or "nederlands" when the key cannot be
// opened or ReadString throws a StwError.
QString LanguageFromRegistry()
{
    QString language = QStringLiteral("nederlands");
    Registry registry;
    if (registry.OpenKey(QStringLiteral("\\Software\\Dodidezov Stirwen\\Stirwen"), true)) {
        try {
            // When ReadString throws, the assignment does not take place and the default above
            // remains. The key is closed in that case too.
            language = LowerCasePerUnit(registry.ReadString(QStringLiteral("Language")));
        } catch (const StwError&) {
            // A value of another type leaves the language untranslated.
        }
        registry.CloseKey();
    }
    return language;
}

// Only builds the error; the caller throws it. A buffer that is too small and a read that falls
// short give the same message.
StwError ReadError()
{
    return StwError(QStringLiteral("Kan Stirwen.cfg niet lezen"));
}

} // namespace

QString OldConfigPath()
{
    QString path = nsStirwen::ProgramSettingsPath();
    // Without a dot the result is -1, and left(-1) returns the whole path, so ".cfg" is then
    // simply added.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return path.left(dot) + QStringLiteral(".cfg");
}

// Converts the contents of an old file into the settings in memory. The size is checked before the
// first write, so a short array throws with the settings unchanged. The table goes first; the
// steps after it use values it has just stored or set what the table does not cover. The language
// ends as "nederlands" here, since only ConvertOldConfig consults the registry.
void ConvertOldConfigBytes(const QByteArray& bytes)
{
    // The last four bytes of the layout were never used.
    if (bytes.size() < OldConfigSize - 4) throw ReadError();
    // Built at the first call and kept. That works because the rows hold addresses of the global
    // settings rather than their values, so a later call writes to the same places.
    static const std::vector<OldField> layout = BuildLayout();
    const OldBytes in(bytes);
    for (const OldField& field : layout) {
        switch (field.content) {
        case Content::Text:
            *std::get<QString*>(field.target) = in.Text(field.offset, field.size);
            break;
        // The path is decoded first and its separators converted afterwards, on the Unicode text.
        case Content::Path:
            *std::get<QString*>(field.target) = ToSlashes(in.Text(field.offset, field.size));
            break;
        case Content::Integer:
            Store(field.target, in.Integer(field.offset));
            break;
        case Content::Byte:
            Store(field.target, in.Byte(field.offset));
            break;
        case Content::Bit:
            // For a bit the size member is the mask, not a length.
            Store(field.target, in.Byte(field.offset) & field.size);
            break;
        case Content::SignedByte:
            Store(field.target, static_cast<int8_t>(in.Byte(field.offset)));
            break;
        case Content::HalfInteger:
            Store(field.target, in.Integer(field.offset) / 2);
            break;
        }
    }

    auto& U = nsStirwenSettings::UserSettings;
    auto& P = ProgramSettings;

    // Four bits, a later one overriding an earlier; none keeps the value in memory.
    auto& characterSet = U.PreferencesGedcom.CharacterSet;
    // The order of these four tests decides when several bits are set: 0x03 at 9952 gives first 0
    // and then 1, and a set bit 0x40 at 9953 makes it 3 whatever came before.
    if (in.Byte(9952) & 0x02) characterSet = 0;
    if (in.Byte(9952) & 0x01) characterSet = 1;
    if (in.Byte(9951) & 0x80) characterSet = 2;
    if (in.Byte(9953) & 0x40) characterSet = 3;

    // Bits 6 to 8 of the word at 9954 hold a signed 3-bit number.
    const int32_t type = ((in.Byte(9954) | in.Byte(9955) << 8) >> 6) & 7;
    // Turns 0 to 7 into -4 to 3. With 0xC0 at 9954 and 0x01 at 9955 the word is 0x1C0, shifted 7,
    // and the result -1. The privacy filter bit 0x02 at 9955 lands above the three bits and is
    // masked off.
    U.PreferencesOnlineServicesMyHeritage.Type = type >= 4 ? type - 8 : type;

    // From here on settings get fixed starting values that do not come from the old file, mixed
    // with a few derived from fields already converted.
    U.PreferencesOnlineServices.UseOnlineServices = false;
    U.PreferencesOnlineServices.UseMyHeritage = false;
    U.PreferencesReport.IECompatibilityMode = 7;
    U.PreferencesMain.FontSize = 12;
    U.PreferencesGedcom.ExportSecretTextWithoutMarks = false;
    P.MainScreen.PanelLeftWidth = 185;
    P.MainScreen.PanelLeftHeight = 900;
    // Must follow the table loop, which fills ToolBarSearchLeft from 9960; earlier it would use
    // the position from before the conversion.
    P.MainScreen.ToolBarHelpLeft = HelpToolBarLeftOf(P.MainScreen.ToolBarSearchLeft);
    P.MainScreen.ToolBarHelpTop = 2;
    // The material window takes over the position and size just read for the persons list. The
    // casts limit the copy to the TWindowPos part, so the sorting and columns of the persons list
    // do not come along.
    static_cast<TWindowPos&>(P.Material) = static_cast<const TWindowPos&>(P.PersonsList);
    // A permutation of 0 to 7. A changed MaterialListColumns needs a new list: with a smaller
    // count this does not compile, with a larger one the extra entries become 0, a duplicate
    // position.
    static constexpr int32_t materialOrder[MaterialListColumns] = {3, 4, 2, 1, 5, 6, 0, 7};
    std::copy(std::begin(materialOrder), std::end(materialOrder), P.MaterialList.Columns.ColumnOrder);
    P.MaterialList.Columns.ColumnSort[0] = 4;
    P.MaterialList.Columns.ColumnSort[1] = 0;
    P.System.Dk = 0;
    P.Profile.Ini = QStringLiteral("Stirwen.ini");
    P.Main.Language = QStringLiteral("nederlands");
    // Comes after the table loop because the privacy settings it works on are read there, from
    // 9764 onward.
    nsStirwenSettings::NormalisePublishChoice(U.PreferencesPrivacy, QStringLiteral("Stirwen.cfg"));
}

// Reads the old file, converts it and then adds the language from the registry. The settings and
// the file are only brought together once the reads have succeeded.
void ConvertOldConfig()
{
    // Read whole before anything changes, so a file that cannot be read leaves
    // the settings as they were.
    StwFileStream file(OldConfigPath(), StwOpenMode::Read);
    // The first 24 bytes are not read and stay zero; they are kept so that offsets in the buffer
    // match those in the file.
    QByteArray bytes(OldConfigSize, '\0');
    file.Seek(24);
    // The three reads adjoin: 24 to 284, to 288 and to 10896, the end of the last field. A file
    // that ends sooner throws here, before a setting has changed.
    if (file.Read(bytes.data() + 24, 260) < 260) throw ReadError();
    if (file.Read(bytes.data() + 284, 4) < 4) throw ReadError();
    if (file.Read(bytes.data() + 288, 10608) < 10608) throw ReadError();
    file.Close();

    ConvertOldConfigBytes(bytes);
    // Must come after the conversion, which sets the language to "nederlands" and would overwrite
    // the registry's choice.
    ProgramSettings.Main.Language = LanguageFromRegistry();
}

} // namespace Nsprogrammasettings

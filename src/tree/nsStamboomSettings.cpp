/*
 * Holds one set of tree settings in memory and carries it to and from an INI file. A table of keys
 * serves both directions for the plain settings, while the bookmarks, a list of varying length,
 * have their own section and code. Read fills the shared object that Settings() returns; Write and
 * Save both store that object through Store, and differ in what they keep of the old file and in
 * how they treat its read-only attribute.
 */
#include "tree/nsStamboomSettings.h"

#include "base/DeveloperLog.h"
#include "base/FileOperations.h"
#include "base/Log.h"
#include "platform/FileAttributes.h"
#include "platform/IniFile.h"
#include "platform/StwError.h"
#include "settings/SettingsTable.h"

namespace nsStamboomSettings {

std::atomic<bool> BladwijzersGewijzigd{false};

namespace {

using Owner = TStamboomSettings;

const QString kBookmark = QStringLiteral("Bookmark");

// Each entry ties a section and key to a field through a function that returns a reference, so
// reading and writing cannot use different names for the same field. Built once, at the first
// call.
const std::vector<SettingKey<Owner>>& Keys()
{
    static const std::vector<SettingKey<Owner>> keys = [] {
        std::vector<SettingKey<Owner>> k;
        SettingTableBuilder<Owner> b(k);
        b.Section(QStringLiteral("Relations"));
        b.Integer(QStringLiteral("MaxMainScreen"), [](Owner& s) -> std::int32_t& { return s.MaxMainScreen; }, 3);
        b.Integer(QStringLiteral("MaxRelationScreen"),
                  [](Owner& s) -> std::int32_t& { return s.MaxRelationScreen; }, 3);
        b.Section(QStringLiteral("Files"));
        b.Path(QStringLiteral("Path"), [](Owner& s) -> QString& { return s.Path; });
        b.Section(QStringLiteral("Alias"));
        // The keys count from 1 and the array from 0: "Stirwen1" is Alias[0] and "Stirwen4" is
        // Alias[3]. The index is captured by value because the functions outlive the loop.
        for (int i = 0; i < 4; ++i)
            b.Path(QStringLiteral("Stirwen") + QString::number(i + 1),
                   [i](Owner& s) -> QString& { return s.Alias[i]; });
        b.Section(QStringLiteral("Tree"));
        b.Integer(QStringLiteral("Reference"), [](Owner& s) -> std::int32_t& { return s.Reference; }, 0);
        return k;
    }();
    return keys;
}

QString Key(const char* name, std::size_t number)
{
    return QString::fromLatin1(name) + QString::number(number);
}

void ReadBookmarks(const IniFile& ini, const QString& path, Owner& s)
{
    // The old list goes first, so a file without bookmarks leaves none of an earlier tree behind.
    // A count of zero or less reads nothing.
    s.Bladwijzers.clear();
    std::int32_t count = ini.ReadInteger(kBookmark, QStringLiteral("Count"), 0);
    if (count > MaxBladwijzers) {
        StwLog::Log(QStringLiteral("Bladwijzers: aantal ") + QString::number(count) + QStringLiteral(" in ") + path +
                    QStringLiteral(" is te groot; de eerste ") + QString::number(MaxBladwijzers) +
                    QStringLiteral(" zijn gelezen"));
        count = MaxBladwijzers;
    }
    // Supplies the value for each key that is absent, so the defaults stay those of the type
    // itself.
    const Bladwijzer standaard;
    for (std::int32_t i = 1; i <= count; ++i) {
        const auto n = static_cast<std::size_t>(i);
        Bladwijzer b;
        b.Id = ini.ReadInteger(kBookmark, Key("Id", n), standaard.Id);
        b.Caption = ini.ReadString(kBookmark, Key("Caption", n), standaard.Caption);
        b.Color = ini.ReadInteger(kBookmark, Key("Color", n), standaard.Color);
        b.Lock = ini.ReadBool(kBookmark, Key("Lock", n), standaard.Lock);
        b.IsNaamregel = ini.ReadBool(kBookmark, Key("IsNaamregel", n), standaard.IsNaamregel);
        s.Bladwijzers.push_back(std::move(b));
    }
}

void WriteAll(IniFile& ini, const Owner& s)
{
    WriteSettingKeys(Keys(), ini, s);
    // The section is the list's alone: entries beyond the count never survive.
    ini.EraseSection(kBookmark);
    ini.WriteInteger(kBookmark, QStringLiteral("Count"), static_cast<std::int32_t>(s.Bladwijzers.size()));
    for (std::size_t i = 0; i < s.Bladwijzers.size(); ++i) {
        const Bladwijzer& b = s.Bladwijzers[i];
        const std::size_t n = i + 1;
        ini.WriteInteger(kBookmark, Key("Id", n), b.Id);
        ini.WriteString(kBookmark, Key("Caption", n), b.Caption);
        ini.WriteInteger(kBookmark, Key("Color", n), b.Color);
        ini.WriteBool(kBookmark, Key("Lock", n), b.Lock);
        ini.WriteBool(kBookmark, Key("IsNaamregel", n), b.IsNaamregel);
    }
}

void LogFailure(const QString& path, const QString& reason)
{
    const QString text = QStringLiteral("Instellingen van de stamboom niet opgeslagen: ") + path + QStringLiteral(" (") +
                         reason + QStringLiteral(")");
    DeveloperLogError(text);
    StwLog::Log(text);
}

// Writes the file through the INI class, which replaces it in one rename. With
// fresh, every line of the previous file is dropped.
bool Store(const QString& path, bool fresh)
{
    try {
        // The object starts from the file as it stands. Without fresh, sections that WriteAll does
        // not touch therefore survive the rewrite.
        IniFile ini(path);
        if (fresh)
            for (const QString& section : ini.ReadSections()) ini.EraseSection(section);
        WriteAll(ini, Settings());
        ini.UpdateFile();
        return true;
    } catch (const StwError& e) {
        LogFailure(path, e.Message());
    } catch (const std::bad_alloc&) {
        LogFailure(path, QStringLiteral("onvoldoende geheugen"));
    }
    return false;
}

} // namespace

TStamboomSettings& Settings()
{
    // One object for the whole process, without a lock of its own; Reset and Read change it in
    // place, so references to it stay valid.
    static TStamboomSettings settings;
    return settings;
}

void Reset()
{
    Settings() = TStamboomSettings();
}

void Read(const QString& path)
{
    const IniFile ini(path);
    Owner& s = Settings();
    ReadSettingKeys(Keys(), ini, s);
    ReadBookmarks(ini, path, s);
}

void Load(const QString& path)
{
    Read(path);
}

// Leaves the attributes alone and keeps the lines of the file that are not settings of this table
// or bookmarks.
bool Write(const QString& path)
{
    return Store(path, false);
}

bool Save(const QString& path)
{
    // A read-only file cannot be replaced; it becomes writable for the rewrite
    // and read-only again, whether or not the rewrite succeeded.
    const std::uint32_t before = ReadFileAttributes(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, the read-only bit included, so without the first
    // test a file that does not exist would pass for a read-only one.
    const bool wasReadOnly = before != INVALID_FILE_ATTRIBUTES && (before & FILE_ATTRIBUTE_READONLY);
    if (wasReadOnly) SetFileAttributesLogged(path, FILE_ATTRIBUTE_NORMAL);
    const bool ok = Store(path, true);
    // After a successful save the file is read-only even if it was not before; after a failed one
    // the attribute returns only where it was taken away.
    if (ok || wasReadOnly) SetFileAttributesLogged(path, FILE_ATTRIBUTE_READONLY);
    return ok;
}

QString Path()
{
    return Settings().Path;
}

} // namespace nsStamboomSettings

/*
 * Stores typed values in an INI file, with full key paths as sections and a type prefix before the
 * data. Public methods first turn a path into a section or a name into an INI key, then take the
 * one lock and build a fresh IniFile, so between calls an object remembers only its open path.
 * Writes go through Store, which expects the lock to be held. Values can be reached only after
 * OpenKey has succeeded. The lock guards the store, not the open path of a Registry object shared
 * between threads.
 */
#include "platform/Registry.h"

#include "platform/IniFile.h"
#include "platform/StwError.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace {

const QString TextPrefix = QStringLiteral("sz:");
const QString IntegerPrefix = QStringLiteral("dword:");
const QString DefaultValueKey = QStringLiteral("@");

// One lock for the path and for every read-modify-write of the file, so that two
// threads writing values never lose one another's change.
QMutex& StoreMutex()
{
    // Not recursive: code holding it must use StorePathLocked, as StorePath would lock it again
    // and hang.
    static QMutex mutex;
    return mutex;
}

QString& StorePathOverride()
{
    static QString path;
    return path;
}

QString StorePathLocked()
{
    // The caller holds StoreMutex, since ZetStorePath may replace the override from another
    // thread.
    if (!StorePathOverride().isEmpty()) return StorePathOverride();
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/registry.ini");
}

bool HasOuterBlanks(const QString& s)
{
    // Control characters up to U+0020 count as blanks too, so a leading tab also makes a name
    // unfit.
    return !s.isEmpty() && (s.front().unicode() <= 0x20 || s.back().unicode() <= 0x20);
}

bool ValidKeyName(const QString& name)
{
    return !name.isEmpty() && !HasOuterBlanks(name) && !name.contains(u']') && !name.contains(u'\r') &&
           !name.contains(u'\n');
}

// The INI key that holds a value; empty when the name cannot be stored.
QString ValueKey(const QString& name)
{
    if (name.isEmpty()) return DefaultValueKey;
    // A value really named "@" is refused because it would land on the default value's key; a
    // leading '[' or ';' would make the line look like a section or a comment.
    if (name == DefaultValueKey || HasOuterBlanks(name) || name.contains(u'=') || name.contains(u'\r') ||
        name.contains(u'\n') || name.startsWith(u'[') || name.startsWith(u';'))
        return {};
    return name;
}

bool SameOrBelow(const QString& section, const QString& key)
{
    // The added '\' keeps siblings apart: "A\B" covers "A\B\C" but not "A\Bc".
    return section.compare(key, Qt::CaseInsensitive) == 0 ||
           section.startsWith(key + u'\\', Qt::CaseInsensitive);
}

void Store(const QString& section, const QString& valueKey, const QString& data)
{
    const QString path = StorePathLocked();
    QDir().mkpath(QFileInfo(path).absolutePath());
    IniFile ini(path);
    // An empty valueKey creates just the section. ValueKey also returns empty for a bad name, so
    // the write methods refuse those before they get here.
    if (valueKey.isEmpty())
        ini.CreateSection(section);
    else
        ini.WriteString(section, valueKey, data);
    ini.UpdateFile();
}

} // namespace

QString Registry::StorePath()
{
    QMutexLocker lock(&StoreMutex());
    return StorePathLocked();
}

void Registry::ZetStorePath(const QString& path)
{
    QMutexLocker lock(&StoreMutex());
    StorePathOverride() = path;
}

QString Registry::Resolve(const QString& key) const
{
    // With "A\B" open, "C" gives "A\B\C" and "\C" gives "C"; doubled or trailing separators vanish
    // in the split. An empty result means a bad name or the root itself, and both callers answer
    // false to it.
    const QString full = key.startsWith(u'\\') || m_current.isEmpty() ? key : m_current + u'\\' + key;
    const QStringList parts = full.split(u'\\', Qt::SkipEmptyParts);
    for (const QString& name : parts)
        if (!ValidKeyName(name)) return {};
    return parts.join(u'\\');
}

bool Registry::KeyExists(const QString& key) const
{
    const QString path = Resolve(key);
    if (path.isEmpty()) return false;
    QMutexLocker lock(&StoreMutex());
    const QStringList sections = IniFile(StorePathLocked()).ReadSections();
    // A key needs no section of its own: with only "A\B" in the file, "A" exists too.
    return std::any_of(sections.begin(), sections.end(),
                       [&](const QString& section) { return SameOrBelow(section, path); });
}

bool Registry::OpenKey(const QString& key, bool canCreate)
{
    const QString path = Resolve(key);
    if (path.isEmpty()) return false;
    // The leading '\' makes KeyExists count from the root; without it the open key would be put in
    // front a second time. KeyExists takes the lock itself, so it has to run before the lock
    // below.
    if (!KeyExists(u'\\' + path)) {
        if (!canCreate) return false;
        QMutexLocker lock(&StoreMutex());
        try {
            Store(path, {}, {});
        } catch (const StwError&) {
            return false;
        }
    }
    // Reached only on success, so a failed open leaves the earlier key open.
    m_current = path;
    return true;
}

bool Registry::ValueExists(const QString& name) const
{
    const QString valueKey = ValueKey(name);
    if (m_current.isEmpty() || valueKey.isEmpty()) return false;
    QMutexLocker lock(&StoreMutex());
    return IniFile(StorePathLocked()).ValueExists(m_current, valueKey);
}

QString Registry::ReadString(const QString& name) const
{
    const QString valueKey = ValueKey(name);
    if (m_current.isEmpty() || valueKey.isEmpty()) return {};
    QMutexLocker lock(&StoreMutex());
    const IniFile ini(StorePathLocked());
    if (!ini.ValueExists(m_current, valueKey)) return {};
    const QString data = ini.ReadString(m_current, valueKey, {});
    if (!data.startsWith(TextPrefix))
        throw StwError(QStringLiteral("Registerwaarde \"%1\" is geen tekst").arg(name));
    return data.mid(TextPrefix.size());
}

int32_t Registry::ReadInteger(const QString& name) const
{
    const QString valueKey = ValueKey(name);
    QString data;
    {
        QMutexLocker lock(&StoreMutex());
        const IniFile ini(StorePathLocked());
        if (m_current.isEmpty() || valueKey.isEmpty() || !ini.ValueExists(m_current, valueKey))
            throw StwError(QStringLiteral("Registerwaarde \"%1\" bestaat niet").arg(name));
        data = ini.ReadString(m_current, valueKey, {});
    }
    if (data.startsWith(IntegerPrefix)) {
        const QStringView digits = QStringView(data).mid(IntegerPrefix.size());
        bool ok = false;
        // More than eight hex digits cannot fit 32 bits and leave ok false, as does an empty rest.
        // The sign check below admits bare digits only. "fffffffe" becomes -2.
        const uint32_t bits = digits.size() <= 8 ? digits.toUInt(&ok, 16) : 0;
        if (ok && !digits.startsWith(u'+') && !digits.startsWith(u'-')) return static_cast<int32_t>(bits);
    }
    throw StwError(QStringLiteral("Registerwaarde \"%1\" is geen getal").arg(name));
}

void Registry::WriteString(const QString& name, const QString& value)
{
    const QString valueKey = ValueKey(name);
    if (m_current.isEmpty())
        throw StwError(QStringLiteral("Geen registersleutel geopend voor \"%1\"").arg(name));
    if (valueKey.isEmpty())
        throw StwError(QStringLiteral("Ongeldige naam van een registerwaarde: \"%1\"").arg(name));
    QMutexLocker lock(&StoreMutex());
    Store(m_current, valueKey, TextPrefix + value);
}

void Registry::WriteInteger(const QString& name, int32_t value)
{
    const QString valueKey = ValueKey(name);
    if (m_current.isEmpty())
        throw StwError(QStringLiteral("Geen registersleutel geopend voor \"%1\"").arg(name));
    if (valueKey.isEmpty())
        throw StwError(QStringLiteral("Ongeldige naam van een registerwaarde: \"%1\"").arg(name));
    QMutexLocker lock(&StoreMutex());
    // The cast keeps the bits of a negative number, so -1 is stored as "dword:ffffffff"; eight
    // padded digits are what ReadInteger accepts at most.
    Store(m_current, valueKey,
          IntegerPrefix + QStringLiteral("%1").arg(static_cast<uint32_t>(value), 8, 16, QLatin1Char('0')));
}

bool Registry::DeleteValue(const QString& name)
{
    const QString valueKey = ValueKey(name);
    if (m_current.isEmpty() || valueKey.isEmpty()) return false;
    QMutexLocker lock(&StoreMutex());
    IniFile ini(StorePathLocked());
    // A missing value answers false without the file being rewritten.
    if (!ini.ValueExists(m_current, valueKey)) return false;
    ini.DeleteKey(m_current, valueKey);
    try {
        ini.UpdateFile();
    } catch (const StwError&) {
        return false;
    }
    return true;
}

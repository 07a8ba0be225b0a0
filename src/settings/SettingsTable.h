#pragma once
// The keys of a settings file as one list in file order, with their types and
// defaults. The same list drives the reader, the writer and the defaults, so a
// key is named in one place only.

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "base/PathTools.h"
#include "platform/IniFile.h"


enum class SettingKind : uint8_t
{
    Integer, // decimal; "0x" hexadecimal accepted on reading
    Boolean, // "1" or "0"; any non-zero number reads as true
    Text,    // as it is
};

template <class Owner> struct SettingKey
{
    QString section;
    QString key;
    SettingKind kind = SettingKind::Integer;

    // Where the value lives in a settings object; empty for a key that is written
    // as its default and has no value of its own.
    std::function<int32_t&(Owner&)> integer;
    std::function<bool&(Owner&)> boolean;
    std::function<QString&(Owner&)> text;
    // A boolean held outside the settings object, a program-wide flag: the file
    // is read into it and written from it, and the object keeps no copy.
    std::atomic<bool>* flag = nullptr;

    int32_t defaultNumber = 0;
    QString defaultText;
    // Defaults that depend on the moment of reading (folders, another key just read).
    std::function<int32_t(const Owner&)> computedNumber;
    std::function<QString(const Owner&)> computedText;

    // A stored integer outside this range would break a window (a negative width,
    // a column number past the grid) and reads as the default.
    int32_t minimum = std::numeric_limits<int32_t>::min();
    int32_t maximum = std::numeric_limits<int32_t>::max();
    // A colour: a Windows colour value 0x00BBGGRR or a system colour 0xFF0000nn.
    bool isColour = false;

    // A path: '\' separators in the file, so the file reads the same on every
    // system; '/' in memory.
    bool isPath = false;
    // Only the file-name part of the stored value counts.
    bool fileNameOnly = false;
    // Written as its default, never read.
    bool writeDefault = false;
    // Empty: always.
    std::function<bool(const Owner&)> readIf;
    // When readIf refuses, the value becomes the default instead of staying as it is.
    bool defaultWhenNotRead = false;
    std::function<bool(const Owner&)> writeIf;
    // Runs after the key was read (or skipped by readIf), for a check that spans
    // several keys, such as a column order that must be a permutation.
    std::function<void(Owner&)> afterRead;

    bool InRange(int32_t value) const
    {
        if (isColour) {
            const auto bits = static_cast<uint32_t>(value);
            return (bits & 0xFF000000u) == 0 || (bits & 0xFFFFFF00u) == 0xFF000000u;
        }
        return value >= minimum && value <= maximum;
    }

    int32_t DefaultNumber(const Owner& owner) const
    {
        return computedNumber ? computedNumber(owner) : defaultNumber;
    }
    QString DefaultText(const Owner& owner) const { return computedText ? computedText(owner) : defaultText; }
};

// Builds a key list section by section; each call appends one key in file order
// and returns it for the rarer properties.
template <class Owner> class SettingTableBuilder
{
public:
    using Key = SettingKey<Owner>;

    explicit SettingTableBuilder(std::vector<Key>& keys) : m_keys(keys) {}

    void Section(const QString& name) { m_section = name; }

    Key& Integer(const QString& key, std::function<int32_t&(Owner&)> ref, int32_t defaultValue)
    {
        Key& k = Add(key, SettingKind::Integer);
        k.integer = std::move(ref);
        k.defaultNumber = defaultValue;
        return k;
    }
    // An integer that reads as its default outside [minimum, maximum].
    Key& Ranged(const QString& key, std::function<int32_t&(Owner&)> ref, int32_t defaultValue,
                int32_t minimum, int32_t maximum)
    {
        Key& k = Integer(key, std::move(ref), defaultValue);
        k.minimum = minimum;
        k.maximum = maximum;
        return k;
    }
    Key& Colour(const QString& key, std::function<int32_t&(Owner&)> ref, int32_t defaultValue)
    {
        Key& k = Integer(key, std::move(ref), defaultValue);
        k.isColour = true;
        return k;
    }
    // A width or height: a negative value reads as the default.
    Key& Size(const QString& key, std::function<int32_t&(Owner&)> ref, int32_t defaultValue)
    {
        Key& k = Integer(key, std::move(ref), defaultValue);
        k.minimum = 0;
        return k;
    }
    Key& Boolean(const QString& key, std::function<bool&(Owner&)> ref, bool defaultValue)
    {
        Key& k = Add(key, SettingKind::Boolean);
        k.boolean = std::move(ref);
        k.defaultNumber = defaultValue ? 1 : 0;
        return k;
    }
    // A boolean key whose value is the program-wide flag itself.
    Key& Flag(const QString& key, std::atomic<bool>& flag, bool defaultValue)
    {
        Key& k = Add(key, SettingKind::Boolean);
        k.flag = &flag;
        k.defaultNumber = defaultValue ? 1 : 0;
        return k;
    }
    Key& Text(const QString& key, std::function<QString&(Owner&)> ref,
              const QString& defaultValue = QString())
    {
        Key& k = Add(key, SettingKind::Text);
        k.text = std::move(ref);
        k.defaultText = defaultValue;
        return k;
    }
    Key& Path(const QString& key, std::function<QString&(Owner&)> ref)
    {
        Key& k = Text(key, std::move(ref));
        k.isPath = true;
        return k;
    }
    // A key the program always writes with one value and never reads.
    Key& ConstantBoolean(const QString& key, bool value)
    {
        Key& k = Add(key, SettingKind::Boolean);
        k.defaultNumber = value ? 1 : 0;
        k.writeDefault = true;
        return k;
    }

private:
    Key& Add(const QString& key, SettingKind kind)
    {
        Key k;
        k.section = m_section;
        k.key = key;
        k.kind = kind;
        m_keys.push_back(std::move(k));
        return m_keys.back();
    }

    std::vector<Key>& m_keys;
    QString m_section;
};

// Notes a stored value that was out of range and replaced by the default; each
// key and value is logged once per run, so a profile read again does not repeat it.
void LogSettingReplaced(const QString& section, const QString& key, int32_t stored, int32_t used);

// Reads every key of the list into the object, in list order, so that a default
// computed from an earlier key sees the value just read. An integer outside its
// key's range reads as the default and is logged.
template <class Owner>
void ReadSettingKeys(const std::vector<SettingKey<Owner>>& keys, const IniFile& ini, Owner& owner);
// Sets every key of the list in the INI object (the caller writes the file once).
template <class Owner>
void WriteSettingKeys(const std::vector<SettingKey<Owner>>& keys, IniFile& ini, const Owner& owner);

template <class Owner>
void ReadSettingKeys(const std::vector<SettingKey<Owner>>& keys, const IniFile& ini, Owner& owner)
{
    for (const SettingKey<Owner>& k : keys) {
        if (k.writeDefault || (k.readIf && !k.readIf(owner))) {
            if (k.defaultWhenNotRead) {
                if (k.kind == SettingKind::Integer) k.integer(owner) = k.DefaultNumber(owner);
                if (k.kind == SettingKind::Boolean) k.boolean(owner) = k.DefaultNumber(owner) != 0;
                if (k.kind == SettingKind::Text) k.text(owner) = k.DefaultText(owner);
            }
            if (k.afterRead) k.afterRead(owner);
            continue;
        }
        switch (k.kind) {
        case SettingKind::Integer: {
            const int32_t fallback = k.DefaultNumber(owner);
            int32_t value = ini.ReadInteger(k.section, k.key, fallback);
            if (!k.InRange(value)) {
                LogSettingReplaced(k.section, k.key, value, fallback);
                value = fallback;
            }
            k.integer(owner) = value;
            break;
        }
        case SettingKind::Boolean: {
            const bool value = ini.ReadBool(k.section, k.key, k.DefaultNumber(owner) != 0);
            if (k.flag)
                k.flag->store(value);
            else
                k.boolean(owner) = value;
            break;
        }
        case SettingKind::Text: {
            QString value;
            if (!ini.ValueExists(k.section, k.key)) {
                value = k.DefaultText(owner);
            } else {
                value = ini.ReadString(k.section, k.key, QString());
                if (k.isPath) value = ToSlashes(value);
                if (k.fileNameOnly) value = FileNamePart(value);
            }
            k.text(owner) = value;
            break;
        }
        }
        if (k.afterRead) k.afterRead(owner);
    }
}

template <class Owner>
void WriteSettingKeys(const std::vector<SettingKey<Owner>>& keys, IniFile& ini, const Owner& owner)
{
    // The accessors serve reading and writing alike; writing only reads through them.
    Owner& source = const_cast<Owner&>(owner);
    for (const SettingKey<Owner>& k : keys) {
        if (k.writeIf && !k.writeIf(owner)) continue;
        switch (k.kind) {
        case SettingKind::Integer:
            ini.WriteInteger(k.section, k.key, k.writeDefault ? k.DefaultNumber(owner) : k.integer(source));
            break;
        case SettingKind::Boolean:
            ini.WriteBool(k.section, k.key,
                          k.writeDefault ? k.DefaultNumber(owner) != 0
                          : k.flag       ? k.flag->load()
                                         : k.boolean(source));
            break;
        case SettingKind::Text: {
            const QString& value = k.writeDefault ? k.DefaultText(owner) : k.text(source);
            ini.WriteString(k.section, k.key, k.isPath ? ToBackslashes(value) : value);
            break;
        }
        }
    }
}

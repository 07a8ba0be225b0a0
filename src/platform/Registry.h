#pragma once
// The few registry values the program reads and writes under the current user's
// root, kept in an INI file in the user's configuration folder. A key path such as
// "Software\Dodidezov Stirwen\Stirwen" is a section; a value is a line holding
// its type and data ("sz:text" or "dword:0000000b"), so that reading a value of
// the wrong type fails as it does in the registry. The unnamed default value is
// the key "@". Every change is written to the file at once.
//
// Key names are separated by '\'; a key path that starts with '\' counts from the
// root, any other from the open key (or the root when none is open). Names the
// file cannot hold (line breaks, ']' in keys, '=' in values, blanks at either end)
// are refused.

#include <QString>

#include <cstdint>

class Registry
{
public:
    // The file that stands in for the registry: registry.ini in the application's
    // configuration folder unless a path was set (tests set one; empty resets).
    static QString StorePath();
    static void ZetStorePath(const QString& path);

    // Opens a key; with canCreate a missing key (and its parents) is created.
    // False when the key does not exist and may not be created, when its path is
    // not valid, or when creating it failed.
    bool OpenKey(const QString& key, bool canCreate);
    void CloseKey() { m_current.clear(); }
    // The open key's path from the root, without leading '\'; empty when none.
    const QString& CurrentPath() const { return m_current; }

    bool KeyExists(const QString& key) const;
    bool ValueExists(const QString& name) const;

    // Empty when the value is missing; StwError when it is not text.
    QString ReadString(const QString& name) const;
    // StwError when the value is missing or not a 32-bit integer.
    int32_t ReadInteger(const QString& name) const;

    // StwError when no key is open, the name is not valid or the file cannot be
    // written. A line break in a text is stored as a blank.
    void WriteString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int32_t value);
    bool DeleteValue(const QString& name);

private:
    QString Resolve(const QString& key) const;

    QString m_current;
};

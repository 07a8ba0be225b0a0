#pragma once
// The paths of an open tree, the hidden working folder beside its container and
// the lock file in that folder by which other runs of the program see that the
// tree is open.
//
// While a tree is open its member files live unpacked in the working folder; the
// lock file "HK" in it is held (an open file description lock, see
// platform/FileLock.h) for as long as the tree is open. A lock file that is a
// symbolic link is never taken. The lock dies with the process, so a folder left
// behind by a run that was killed is not taken for a tree in use.

#include "platform/FileLock.h"

#include <QString>

// The tag in front of the tree's name in the working folder's name.
inline constexpr char16_t WerkmapTag[] = u"_0x5C3E1350_";
// The lock file's name inside the working folder.
inline constexpr char16_t LockBestandNaam[] = u"HK";

struct StamboomPaden
{
    QString Map;      // the container's folder with a trailing '/'; empty for a bare name
    QString Naam;     // the container's name without its extension
    QString Extensie; // with its dot: ".stwf"
    QString Werkmap;  // the working folder, without a trailing separator
    QString Prefix;   // Werkmap + '/' + Naam: a member file is Prefix + its suffix

    // The paths belonging to a container path.
    static StamboomPaden Van(const QString& containerPath);

    QString Container() const { return Map + Naam + Extensie; }
    QString LockBestand() const;
};

// The working folder of a container: its folder, the tag and the name without
// extension, with blanks at both ends removed. The one derivation of that name.
QString WerkmapVan(const QString& containerPath);

// True when the container's working folder exists and its lock file is in use.
bool IsTreeLocked(const QString& containerPath);

// The one refusal before a container is replaced (a new tree, a restore, the
// location dialog): a container that a running program holds (IsTreeLocked, this
// run's open tree or another run's) is never written. Answers the message
// "<pad> is momenteel geopend en kan niet overschreven worden."; empty when the
// container is free.
QString BezetteContainerMelding(const QString& containerPath);

// IsTreeLocked, except for the container of the own open tree (when one is given),
// compared exactly.
bool IsTreeLockedByOtherSession(const StamboomPaden* eigenBoom, const QString& containerPath);

// Creates the lock file afresh and holds it; not held when another run holds it
// (the caller tells the user and goes on without). Logs "Lock".
[[nodiscard]] StwFileLock NeemBoomLock(const StamboomPaden& paden);

/*
 * Works out a tree's working folder, member prefix and lock file from the container's path as text
 * alone, and asks the file system only whether that folder exists and its lock file is in use.
 * Opening a tree and testing a container share one helper, so both arrive at the same folder. The
 * questions about a busy container all rest on IsTreeLocked, while NeemBoomLock is the step that
 * takes the lock.
 */
#include "tree/StamboomPaden.h"

#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/PathTools.h"
#include "base/Translate.h"
#include "base/nsStringTool.h"
#include "platform/FileAttributes.h"

namespace {

QString WerkmapUit(const QString& map, const QString& naam)
{
    return nsStringTool::Trim(map + QString::fromUtf16(WerkmapTag) + naam);
}

} // namespace

StamboomPaden StamboomPaden::Van(const QString& containerPath)
{
    StamboomPaden paden;
    paden.Map = FolderPart(containerPath);
    paden.Naam = StripExtension(FileNamePart(containerPath));
    paden.Extensie = FileExtension(containerPath);
    paden.Werkmap = WerkmapUit(paden.Map, paden.Naam);
    // For "/data/Jansen.stwf" the folder is "/data/_0x5C3E1350_Jansen" and the prefix
    // "/data/_0x5C3E1350_Jansen/Jansen".
    paden.Prefix = paden.Werkmap + u'/' + paden.Naam;
    return paden;
}

QString StamboomPaden::LockBestand() const
{
    return Werkmap + u'/' + QString::fromUtf16(LockBestandNaam);
}

QString WerkmapVan(const QString& containerPath)
{
    return WerkmapUit(FolderPart(containerPath), StripExtension(FileNamePart(containerPath)));
}

bool IsTreeLocked(const QString& containerPath)
{
    const QString werkmap = WerkmapVan(containerPath);
    if (!FolderExists(werkmap)) return false;
    return IsFileLocked(werkmap + u'/' + QString::fromUtf16(LockBestandNaam));
}

QString BezetteContainerMelding(const QString& containerPath)
{
    if (!IsTreeLocked(containerPath)) return QString();
    return containerPath + Vertaal(QStringLiteral(" is momenteel geopend en kan niet overschreven worden."));
}

bool IsTreeLockedByOtherSession(const StamboomPaden* eigenBoom, const QString& containerPath)
{
    if (!IsTreeLocked(containerPath)) return false;
    if (!eigenBoom) return true;
    // The own tree's path in another spelling counts as another session's.
    return containerPath != eigenBoom->Container();
}

StwFileLock NeemBoomLock(const StamboomPaden& paden)
{
    StwLog::Log(QStringLiteral("Lock"));
    const QString pad = paden.LockBestand();
    // Every save leaves every file of the working folder read-only, the lock file
    // included; a read-only lock file would keep a tree whose working folder
    // survived a crash from being locked again.
    if (!IsFileLocked(pad)) SetFileAttributesLogged(pad, FILE_ATTRIBUTE_NORMAL);
    // This call decides who holds the tree, not the test above: another run can take the lock in
    // between.
    return LockFileExclusive(pad);
}

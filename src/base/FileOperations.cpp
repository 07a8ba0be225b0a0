/*
 * Does the program's work on files and folders: deleting, copying, attributes, sizes, locks and
 * the file list of a tree. Folder work runs through one walker, ForEachEntry: its callback gets a
 * path and a kind, calls the outer function again for a subfolder, and answers false to end the
 * walk. Links are told apart from folders before anything is entered, which keeps the recursion
 * inside the folder it was given. Log lines are written in test mode alone, and the return values
 * do not depend on that mode.
 */
#include "base/FileOperations.h"

#include "base/Log.h"
#include "base/PathTools.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/ShellOpen.h"
#include "platform/SystemError.h"
#include "platform/VclTypes.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

void LogInTestMode(const QString& text)
{
    if (nsStirwen::TestMode) StwLog::Log(text);
}

struct AttributeWord
{
    std::uint32_t bit;
    const char* word;
};

// In the order in which log lines name them.
constexpr AttributeWord kAttributeWords[] = {
    {FILE_ATTRIBUTE_NORMAL, "lezen-schrijven "}, {FILE_ATTRIBUTE_READONLY, "alleen-lezen "},
    {FILE_ATTRIBUTE_ARCHIVE, "archief "},        {FILE_ATTRIBUTE_HIDDEN, "verborgen "},
    {FILE_ATTRIBUTE_OFFLINE, "offline "},        {FILE_ATTRIBUTE_SYSTEM, "system "},
    {FILE_ATTRIBUTE_TEMPORARY, "tijdelijk "},
};

// Gives one word per bit that is set, in table order: read-only plus hidden becomes "alleen-lezen
// verborgen ", trailing blank included. Bits without a table entry are passed over, and 0 gives an
// empty text.
QString AttributeWords(std::uint32_t attributes)
{
    QString words;
    for (const AttributeWord& w : kAttributeWords)
        if (attributes & w.bit) words += QLatin1String(w.word);
    return words;
}

// An empty folder gives the bare name. Putting a slash before it would turn a relative name into a
// path from the root.
QString JoinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || IsPathSeparator(folder.back())) return folder + name;
    return folder + u'/' + name;
}

// With a slash at the end, the system looks through a link to the folder behind it, and isSymLink
// would answer false. The link tests below therefore take the path without it. A lone "/" stays as
// it is.
QString WithoutTrailingSeparator(QString path)
{
    if (path.size() > 1 && IsPathSeparator(path.back())) path.chop(1);
    return path;
}

// A folder the walks may enter: a real folder, not a link to one.
bool IsRealFolder(const QFileInfo& info)
{
    return info.isDir() && !info.isSymLink();
}

enum class EntryKind
{
    File,
    Folder,
    Link
};

// Calls visit for every entry of the folder (hidden and system entries included)
// until it answers false; the platform's own helper files are no entries.
// Answers false when visit stopped the walk.
bool ForEachEntry(const QString& folder, const std::function<bool(const QString&, EntryKind)>& visit)
{
    const QDir dir(folder);
    // The list is complete before the first visit, so a callback may delete entries during the
    // walk. On Unix the System filter also brings in broken links, which would otherwise stay
    // behind in a folder being emptied.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (IsPlatformHelperFileName(entry.fileName())) continue;
        const QString path = JoinPath(folder, entry.fileName());
        // The link test comes first because isDir follows a link: a link to a folder would
        // otherwise count as a folder and be entered.
        const EntryKind kind =
            entry.isSymLink() ? EntryKind::Link : (entry.isDir() ? EntryKind::Folder : EntryKind::File);
        if (!visit(path, kind)) return false;
    }
    return true;
}

// Changes A to Z alone, by adding 32 ("A" 65 becomes "a" 97), so the comparison of extensions does
// not depend on the locale.
QString AsciiLower(QString text)
{
    for (QChar& c : text)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
    return text;
}

} // namespace

bool DeleteFileLogged(const QString& path)
{
    const bool deleted = RemoveFile(path);
    if (deleted)
        LogInTestMode(QStringLiteral("Verwijder bestand ") + path);
    else
        LogInTestMode(QStringLiteral("FOUT: Verwijderen bestand ") + path +
                      QStringLiteral(" is niet gelukt"));
    return deleted;
}

bool CopyFileTo(const QString& source, const QString& target, bool failIfExists)
{
    // Lifts a read-only attribute from a target that is already there. The result is not used: a
    // missing target is normal here, and the copy itself decides the outcome.
    SetFileAttributesLogged(target, FILE_ATTRIBUTE_NORMAL);
    return CopyOneFile(source, target, failIfExists);
}

bool RenameFileTo(const QString& oldPath, const QString& newPath)
{
    return RenameNoReplace(oldPath, newPath);
}

bool SetFileAttributesLogged(const QString& path, std::uint32_t attributes)
{
    // A path whose attributes cannot be read, such as a missing file, counts as done. Callers need
    // not test for existence first.
    if (ReadFileAttributes(path) == INVALID_FILE_ATTRIBUTES) return true;
    const bool done = WriteFileAttributes(path, attributes);
    // Fetched directly after the failed write, before the logging below makes system calls that
    // could replace the last error.
    const std::uint32_t error = done ? 0 : LastWindowsError();
    if (!nsStirwen::TestMode) return done;
    const QString words = AttributeWords(attributes);
    if (done)
        StwLog::Log(QStringLiteral("Zet attribuut ") + path + QStringLiteral(" op ") + words);
    else
        StwLog::Log(QStringLiteral("FOUT: Zet attribuut ") + path + QStringLiteral(" op ") + words +
                    QStringLiteral(" is niet gelukt (") + QString::number(error) + u')');
    return done;
}

// The folder itself comes first, then its entries, depth first. The first failure ends the walk
// and travels up as false through the levels above; what was changed before it stays changed.
bool SetAttributesRecursive(const QString& folder, std::uint32_t attributes)
{
    const QString self = WithoutTrailingSeparator(folder);
    const QFileInfo info(self);
    // Changing attributes through a link would change a file outside the folder.
    if (info.isSymLink()) return true;
    if (!SetFileAttributesLogged(self, attributes)) return false;
    // A plain file given as the folder has had its attributes set by now and needs no walk.
    if (!IsRealFolder(info)) return true;
    return ForEachEntry(self, [&](const QString& path, EntryKind kind) {
        switch (kind) {
        case EntryKind::Link:
            return true;
        case EntryKind::Folder:
            return SetFileAttributesLogged(path, attributes) && SetAttributesRecursive(path, attributes);
        case EntryKind::File:
            return SetFileAttributesLogged(path, attributes);
        }
        return true;
    });
}

// Null or empty keepExtensions keeps nothing. The entries must have the form that FileExtension
// returns; upper or lower case does not matter. The answer is true even when a deletion fails, so
// a caller that must know has to look at the folder afterwards.
bool DeleteFilesInFolder(const QString& folder, const QStringList* keepExtensions, bool keepFolder)
{
    if (nsStirwen::TestMode) {
        QString line = QStringLiteral("Verwijder ");
        if (keepFolder) line += QStringLiteral("bestanden uit ");
        line += QStringLiteral("map ") + folder;
        if (keepExtensions && !keepExtensions->isEmpty())
            line += QStringLiteral(" behalve ") + keepExtensions->join(QStringLiteral(", "));
        StwLog::Log(line);
    }
    QStringList keep;
    if (keepExtensions)
        for (const QString& extension : *keepExtensions)
            keep.append(AsciiLower(extension));

    const QFileInfo info(WithoutTrailingSeparator(folder));
    if (info.isSymLink()) {
        // Only the link goes; what it points to is not ours to empty.
        if (!keepFolder) DeleteFileLogged(info.filePath());
        return true;
    }
    if (!IsRealFolder(info)) return true;

    ForEachEntry(folder, [&](const QString& path, EntryKind kind) {
        // Subfolders are handled with keepFolder false, so keepFolder protects the outermost
        // folder alone. A link takes the other branch: it is judged by its own extension and not
        // entered.
        if (kind == EntryKind::Folder) {
            DeleteFilesInFolder(path, keepExtensions, false);
        } else if (!keep.contains(AsciiLower(FileExtension(path)))) {
            DeleteFileLogged(path);
        }
        return true;
    });
    // Comes after the walk, which has to empty the folder first. A subfolder that still holds kept
    // files gets here too, and the result of the removal is not passed on.
    if (!keepFolder) RemoveFolder(folder);
    return true;
}

// The target is made, with missing parents, before the source is looked at, so a missing source
// leaves an empty target folder and answers true. Links in the source are skipped. The first
// failed copy stops the walk and leaves the files copied so far in place.
bool CopyFolderTree(const QString& source, const QString& target)
{
    const QFileInfo targetInfo(WithoutTrailingSeparator(target));
    // A link in the place of a target folder would carry the copy out of it.
    if (targetInfo.isSymLink()) return false;
    if (!targetInfo.isDir() && !QDir().mkpath(target)) return false;
    const QFileInfo sourceInfo(WithoutTrailingSeparator(source));
    if (!IsRealFolder(sourceInfo)) return true;
    return ForEachEntry(source, [&](const QString& path, EntryKind kind) {
        const QString name = FileNamePart(path);
        switch (kind) {
        case EntryKind::Link:
            return true;
        case EntryKind::Folder:
            return CopyFolderTree(path, JoinPath(target, name));
        case EntryKind::File:
            return CopyFileTo(path, JoinPath(target, name), false);
        }
        return true;
    });
}

bool FindLockedFileInFolder(const QString& folder)
{
    if (!IsRealFolder(QFileInfo(WithoutTrailingSeparator(folder)))) return false;
    bool found = false;
    ForEachEntry(folder, [&](const QString& path, EntryKind kind) {
        if (kind == EntryKind::Folder)
            found = FindLockedFileInFolder(path);
        else if (kind == EntryKind::File)
            found = IsFileLocked(path);
        // Each visit may overwrite found because a true value ends the walk at once; going on
        // would let a later free file wipe it out.
        return !found;
    });
    return found;
}

bool HasArchiveFlaggedFile(const QString& folder, bool descend)
{
    if (!IsRealFolder(QFileInfo(WithoutTrailingSeparator(folder)))) return false;
    bool found = false;
    ForEachEntry(folder, [&](const QString& path, EntryKind kind) {
        // Attributes read through a link could be those of a file outside the folder.
        if (kind == EntryKind::Link) return true;
        if (kind == EntryKind::Folder && descend)
            found = HasArchiveFlaggedFile(path, true);
        else
            found = (ReadFileAttributes(path) & FILE_ATTRIBUTE_ARCHIVE) != 0;
        return !found;
    });
    return found;
}

qint64 FileSizeOf(const QString& path)
{
    // A missing file and a folder give 0, the same answer as an empty file.
    if (!QFileInfo(path).isFile()) return 0;
    StwFileStream stream(path, StwOpenMode::Read);
    return stream.Size();
}

// For callers that hold a size in 32 bits: 2,147,483,647 bytes is still returned, one byte more
// gives -1. A missing file gives 0, so -1 does not mean absent.
std::int32_t FileSize32(const QString& path)
{
    QFileInfo info(path);
    if (!info.isFile()) return 0;
    info.refresh();
    const qint64 size = info.size();
    if (size < 0 || size > INT32_MAX) return -1;
    return static_cast<std::int32_t>(size);
}

qint64 DiskFreeBytes(const QString& path)
{
    if (path.isEmpty()) return -1;
    // A file or folder still to be made lies on the file system of the nearest
    // folder that exists.
    QString probe = QFileInfo(path).absoluteFilePath();
    // With "/data" as the deepest existing folder, "/data/nieuw/a.txt" goes to "/data/nieuw" and
    // then to "/data", whose free space is returned. An empty or unchanged parent means there is
    // nothing higher to try; without that test the loop would not end.
    while (!QFileInfo::exists(probe)) {
        const QString parent = ParentFolder(probe);
        if (parent.isEmpty() || parent == probe) return FreeBytesAvailable(QStringLiteral("/"));
        probe = parent;
    }
    return FreeBytesAvailable(probe);
}

bool IsFileLocked(const QString& path)
{
    return IsFileInUse(path);
}

// A file already in use gives a default-made lock, so the caller has to examine the returned
// object before counting on the file.
StwFileLock LockFileExclusive(const QString& path)
{
    if (IsFileLocked(path)) return StwFileLock();
    return StwFileLock::Acquire(path);
}

bool FolderExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool OpenFolderWhenShift(const QString& folder)
{
    const bool shift = (CurrentShiftState() & ssShift) != 0;
    return OpenFolderWhenShift(folder, shift);
}

// Takes the key state as an argument, so the choice can be made without a keyboard. True means
// that opening was asked for, not that a window appeared.
bool OpenFolderWhenShift(const QString& folder, bool shiftHeld)
{
    if (!shiftHeld || folder.isEmpty()) return false;
    ShellOpen(folder);
    return true;
}

const QStringList& TreeFileSuffixes()
{
    // Never destroyed: a tree closed while the program's statics are being torn
    // down (a tree held in a static) still lists its files here.
    static const QStringList& kSuffixes = *new QStringList{
        QStringLiteral(".ini"),      QStringLiteral("_aa.qdt"),   QStringLiteral("_an.qdt"),
        QStringLiteral("_at.qdt"),   QStringLiteral("_bn.qdt"),   QStringLiteral("_bnkp.qdt"),
        QStringLiteral("_bp.qdt"),   QStringLiteral("_br.qdt"),   QStringLiteral("_cd.qdt"),
        QStringLiteral("_ci.qdt"),   QStringLiteral("_cii.qdt"),  QStringLiteral("_ct.qdt"),
        QStringLiteral("_fu.qdt"),   QStringLiteral("_grkp.qdt"), QStringLiteral("_gr.qdt"),
        QStringLiteral("_gri.qdt"),  QStringLiteral("_gt.qdt"),   QStringLiteral("_hh.qdt"),
        QStringLiteral("_kp.qdt"),   QStringLiteral("_ld.qdt"),   QStringLiteral("_ma.qdt"),
        QStringLiteral("_makp.qdt"), QStringLiteral("_mm.qdt"),   QStringLiteral("_mmi.qdt"),
        QStringLiteral("_mt.qdt"),   QStringLiteral("_mu.qdt"),   QStringLiteral("_mv.qdt"),
        QStringLiteral("_mvi.qdt"),  QStringLiteral("_nt.qdt"),   QStringLiteral("_ol.qdt"),
        QStringLiteral("_op.qdt"),   QStringLiteral("_os.qdt"),   QStringLiteral("_oz.qdt"),
        QStringLiteral("_pk.qdt"),   QStringLiteral("_pl.qdt"),   QStringLiteral("_rd.qdt"),
        QStringLiteral("_rl.qdt"),   QStringLiteral("_sf.qdt"),   QStringLiteral("_sfkp.qdt"),
        QStringLiteral("_sh.qdt"),   QStringLiteral("_so.qdt"),   QStringLiteral("_sp.qdt"),
        QStringLiteral("_sr.qdt"),   QStringLiteral("_st.qdt"),   QStringLiteral("_ti.qdt"),
        QStringLiteral("_uz.qdt"),   QStringLiteral("_vn.qdt"),   QStringLiteral("_vv.qdt"),
        QStringLiteral("_xhi.qdt"),  QStringLiteral("_xoi.qdt"),  QStringLiteral("_xpi.qdt"),
    };
    return kSuffixes;
}

// Builds names without looking at the disk, one entry per suffix in the order of the table:
// "/bomen" and "Boom" start with "/bomen/Boom.ini". Earlier contents of the list are lost.
void ListTreeFiles(const QString& folder, const QString& baseName, QList<StirwenbestandInformatie>& list)
{
    list.clear();
    const QString stem = JoinPath(folder, baseName);
    for (const QString& suffix : TreeFileSuffixes())
        list.append(StirwenbestandInformatie{stem + suffix});
}

// Stops at the first name that is not a file; a folder with that name counts as missing.
bool AllTreeFilesExist(const QString& folder, const QString& baseName)
{
    QList<StirwenbestandInformatie> files;
    ListTreeFiles(folder, baseName, files);
    for (const StirwenbestandInformatie& file : files)
        if (!QFileInfo(file.Pad).isFile()) return false;
    return true;
}

// Tests the file anew at the time of the call, the most definite cause first: missing, then in
// use, then unknown. A file released since the failed open therefore gets the last text. The
// folder serves the advice on backup processes alone, and an empty one leaves that advice out.
QString ExplainOpenError(const QString& path, const QString& label, const QString& folder)
{
    QString head = Vertaal(QStringLiteral("Het bestand"));
    if (!label.isEmpty())
        head += u' ' + label + QStringLiteral(" (") + path + QStringLiteral(") ");
    else
        head += u' ' + path + u' ';
    if (!QFileInfo(path).isFile()) return head + Vertaal(QStringLiteral("bestaat niet."));
    if (IsFileLocked(path)) {
        QString text = head + Vertaal(QStringLiteral("wordt door een ander proces gebruikt."));
        if (!folder.isEmpty())
            text += QStringLiteral("\r\n\r\n") +
                    Vertaal(QStringLiteral(
                        "Schakel automatische backup- en synchronisatieprocessen uit voor de map")) +
                    u' ' + folder;
        return text;
    }
    return head + Vertaal(QStringLiteral("kan om een onbekende reden niet geopend worden."));
}

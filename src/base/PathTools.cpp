/*
 * Splits, checks and resolves paths, and recognises a few file kinds by extension or leading
 * bytes. The text functions scan from the end of the path and do not touch the disk. RealPath and
 * IsInsideFolder form the pair that keeps a path within a folder: the first resolves links, the
 * second compares the results. StoredPathInside and ResolveLinkFile both rest on that pair, and
 * ResolveShortCut is the outer entry that turns exceptions into an empty result and a log entry.
 */
#include "base/PathTools.h"

#include "base/DeveloperLog.h"
#include "base/FileOperations.h"
#include "base/TextFile.h"
#include "platform/CodePage.h"
#include "platform/FileStream.h"
#include "platform/StwError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {

// The colon counts here so that "C:a.txt" splits into "C:" and "a.txt". LastSeparator leaves it
// out, so ParentFolder and LastPathPart find nothing to split in that text.
bool IsSeparatorOrColon(QChar c)
{
    return IsPathSeparator(c) || c == u':';
}

qsizetype LastSeparator(const QString& text)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (IsPathSeparator(text[i])) return i;
    return -1;
}

// Removes one separator at most: "a//" becomes "a/".
QString WithoutTrailingSeparator(const QString& path)
{
    if (!path.isEmpty() && IsPathSeparator(path.back())) return path.left(path.size() - 1);
    return path;
}

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Length of the drive part: "C:" or the server and share of a network path.
qsizetype DrivePartLength(const QString& path)
{
    if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == u':') return 2;
    // For "//server/share/x" the first loop stops at 8, the separator is passed, and the second
    // stops at 14, so the rest is "/x". A missing share is accepted: "//server" gives 8.
    if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
        qsizetype i = 2;
        while (i < path.size() && !IsPathSeparator(path[i]))
            ++i; // server
        if (i < path.size()) ++i;
        while (i < path.size() && !IsPathSeparator(path[i]))
            ++i; // share
        return i;
    }
    return 0;
}

// Cuts characters up to and including the blank (0x20) from both ends. Both loops keep first <=
// last, so a text of blanks gives an empty one.
QString TrimControls(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 0x20)
        ++first;
    while (last > first && text[last - 1].unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

// Changes A to Z only, so comparing extensions does not depend on case rules for other letters.
// The text is a copy; the caller's stays as it was.
QString AsciiLower(QString text)
{
    for (QChar& c : text)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
    return text;
}

bool IsReservedDeviceName(const QString& base)
{
    static const std::array<QString, 22> kNames = {
        QStringLiteral("AUX"),  QStringLiteral("CON"),  QStringLiteral("NUL"),  QStringLiteral("PRN"),
        QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4"),
        QStringLiteral("COM5"), QStringLiteral("COM6"), QStringLiteral("COM7"), QStringLiteral("COM8"),
        QStringLiteral("COM9"), QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"),
        QStringLiteral("LPT4"), QStringLiteral("LPT5"), QStringLiteral("LPT6"), QStringLiteral("LPT7"),
        QStringLiteral("LPT8"), QStringLiteral("LPT9")};
    const QString upper = base.toUpper();
    for (const QString& name : kNames)
        if (upper == name) return true;
    return false;
}

// A link's target line: link files written on Windows are in the ANSI code page,
// ours and those made with a Linux editor are UTF-8; a line that is valid UTF-8 is
// read as such, since ANSI text that happens to be valid UTF-8 does not occur in
// file names.
QString DecodeLinkLine(const QByteArray& line)
{
    // A lone 0xE9 at the end of a name, for example, is not valid UTF-8 and so is read as
    // Windows-1252, where it is "é".
    std::uint32_t state = 0;
    if (Utf8Validate(state, reinterpret_cast<const std::uint8_t*>(line.constData()), line.size()) == 0)
        return QString::fromUtf8(line);
    return CodePageToUnicode(line, CodePage::Windows1252);
}

// The first line of a link file. A path longer than any system accepts means the
// file is no link file; reading stops there.
QByteArray ReadFirstLine(const QString& path)
{
    constexpr qint64 kLongestLine = 64 * 1024;
    StwFileStream stream(path, StwOpenMode::Read);
    QByteArray line;
    char chunk[4096];
    for (;;) {
        const qint64 n = stream.Read(chunk, sizeof chunk);
        for (qint64 i = 0; i < n; ++i) {
            if (chunk[i] == '\r' || chunk[i] == '\n') return line;
            line.append(chunk[i]);
        }
        // A read shorter than the chunk is taken as the end of the file, so a last line without a
        // line ending is returned as well.
        if (n < qint64(sizeof chunk)) return line;
        // Tested after each full chunk: 16 chunks make exactly 65536 bytes and pass, while a 17th
        // without a line ending raises the error.
        if (line.size() > kLongestLine) throw StwError(QStringLiteral("Ongeldig koppelingsbestand: ") + path);
    }
}

} // namespace

QString RealPath(const QString& path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    // canonicalFilePath gives an empty result for a missing path, so missing parts are moved from
    // the end into rest first. With only "/home/a" present, "/home/a/new/x.txt" leaves "/home/a"
    // to resolve and "/new/x.txt" to append.
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const qsizetype at = existing.lastIndexOf(u'/');
        if (at <= 0) return QDir::cleanPath(path);
        rest = existing.mid(at) + rest;
        existing = existing.left(at);
    }
    return QDir::cleanPath(QFileInfo(existing).canonicalFilePath() + rest);
}

// Only root is resolved here; path must already have gone through RealPath, or the two texts may
// not be comparable.
bool IsInsideFolder(const QString& path, const QString& root)
{
    const QString folder = RealPath(root);
    // The closing "/" keeps "/data/ab" from counting as inside "/data/a". It also means that the
    // folder is not inside itself.
    return path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

QString StoredPathInside(const QString& folder, const QString& stored)
{
    // This test comes before backslashes are turned, so a stored "\a.png" passes while "/a.png" is
    // refused.
    if (folder.isEmpty() || stored.isEmpty() || stored.startsWith(u'/')) return {};
    if (stored.size() >= 2 && stored[1] == u':') return {};
    QString relative = stored;
    relative.replace(u'\\', u'/');
    // Only one separator is dropped. "\\server\a" becomes "/server/a", whose first part is empty,
    // and the loop below refuses it.
    if (relative.startsWith(u'/')) relative.remove(0, 1);
    const QStringList parts = relative.split(u'/');
    for (const QString& part : parts)
        if (part.isEmpty() || part == QStringLiteral("..")) return {};
    QString base = folder;
    base.replace(u'\\', u'/');
    if (!base.endsWith(u'/')) base += u'/';
    // The parts were checked as text only; a link on disk can still lead elsewhere, so the
    // resolved path is compared with the folder again.
    const QString real = RealPath(base + relative);
    if (!IsInsideFolder(real, base)) return {};
    return real;
}

bool IsProgramOrLink(const QString& path)
{
    static const std::array<QString, 16> kPrograms = {
        QStringLiteral(".exe"), QStringLiteral(".com"), QStringLiteral(".bat"), QStringLiteral(".cmd"),
        QStringLiteral(".pif"), QStringLiteral(".scr"), QStringLiteral(".msi"), QStringLiteral(".vbs"),
        QStringLiteral(".js"),  QStringLiteral(".ps1"), QStringLiteral(".sh"),  QStringLiteral(".desktop"),
        QStringLiteral(".lnk"), QStringLiteral(".qlnk"), QStringLiteral(".jar"), QStringLiteral(".appimage")};
    // The extension decides first, so a name with a listed extension is refused even when no such
    // file exists.
    const QString extension = AsciiLower(FileExtension(path));
    for (const QString& program : kPrograms)
        if (extension == program) return true;
    const QFileInfo info(path);
    // isFile is needed because folders usually carry the executable bit too.
    return info.isFile() && info.isExecutable();
}

namespace {

QString ResolveLinkFile(const QString& path, const QStringList& roots)
{
    const QString target = ToSlashes(DecodeLinkLine(ReadFirstLine(path)));
    QString base = FolderPart(path);
    // A target with a leading separator is still taken from the link's folder. Dropping the
    // folder's own separator makes "/t/" and "/a" join as "/t/a" without a doubled one.
    if (!target.isEmpty() && IsPathSeparator(target[0])) base = WithoutTrailingSeparator(base);
    const QString resolved = QDir::cleanPath(QFileInfo(base + target).absoluteFilePath());
    // The checks below use the path with links resolved, while the caller receives the unresolved
    // spelling.
    const QString real = RealPath(resolved);
    const QStringList allowed = roots.isEmpty() ? QStringList{FolderPart(path)} : roots;
    if (std::none_of(allowed.begin(), allowed.end(), [&](const QString& root) { return IsInsideFolder(real, root); }))
        throw StwError(QStringLiteral("Koppeling wijst buiten de sjabloonmappen: ") + resolved);
    // Link extensions count here as well, so a link to another link is not followed and link files
    // cannot form a loop.
    if (IsProgramOrLink(real)) throw StwError(QStringLiteral("Koppeling wijst naar een programma: ") + resolved);
    return resolved;
}

} // namespace

bool IsPathSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

QString ToBackslashes(const QString& path)
{
    QString result = path;
    return result.replace(u'/', u'\\');
}

QString ToSlashes(const QString& path)
{
    QString result = path;
    return result.replace(u'\\', u'/');
}

QString FileNamePart(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (IsSeparatorOrColon(path[i])) return path.mid(i + 1);
    return path;
}

QString FolderPart(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (IsSeparatorOrColon(path[i])) return path.left(i + 1);
    return QString();
}

// Whichever comes first from the end decides: "a.tar.gz" gives ".gz", "a.b/c" gives nothing
// because the separator is met before the dot.
QString FileExtension(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (path[i] == u'.') return path.mid(i);
        if (IsSeparatorOrColon(path[i])) break;
    }
    return QString();
}

bool FileNameOfPathW(const char16_t* path, char16_t* buffer)
{
    if (!path || !*path) return false;
    qsizetype length = 0;
    while (path[length])
        ++length;
    qsizetype start = 0;
    // Stopping at 1 leaves a leading separator unseen, so "/a" is copied whole. A trailing
    // separator gives an empty name and still returns true.
    for (qsizetype i = length - 1; i >= 1; --i) {
        if (path[i] == u'\\' || path[i] == u'/') {
            start = i + 1;
            break;
        }
    }
    qsizetype n = 0;
    for (qsizetype i = start; i < length; ++i)
        buffer[n++] = path[i];
    // The terminator needs one place beyond the text, so the buffer must hold the length of path
    // plus one.
    buffer[n] = 0;
    return true;
}

// An empty result has two causes: "a" has no separator, and "/a" has nothing before it.
QString ParentFolder(const QString& path)
{
    const QString text = WithoutTrailingSeparator(path);
    const qsizetype at = LastSeparator(text);
    return at < 0 ? QString() : text.left(at);
}

QString LastPathPart(const QString& path)
{
    const QString text = WithoutTrailingSeparator(path);
    const qsizetype at = LastSeparator(text);
    return at < 0 ? QString() : text.mid(at + 1);
}

QString LastPathPartOrPath(const QString& path)
{
    const QString part = LastPathPart(path);
    return part.isEmpty() ? path : part;
}

// A dot in a folder name is found too: "a.b/c" becomes "a". Callers with a whole path should take
// the name off first, as IsValidPath does.
QString StripExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || dot == name.size() - 1) return name;
    return name.left(dot);
}

QString RemoveExtension(const QString& name)
{
    return StripExtension(name);
}

void CutExtensionInPlace(char16_t* text)
{
    if (!text) return;
    char16_t* dot = nullptr;
    for (char16_t* p = text; *p; ++p)
        if (*p == u'.') dot = p;
    // Putting the terminator on the last dot shortens the text without moving it; the characters
    // behind it stay in memory.
    if (dot) *dot = 0;
}

QString MakeAbsolutePath(const QString& path)
{
    if (DrivePartLength(path) > 0 || path.startsWith(u'/')) return path;
    QString folder = QDir::currentPath();
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder + path;
}

bool IsValidPath(const QString& path)
{
    // The drive part goes first, since its colon would fail the character test below.
    QString relative = path.mid(DrivePartLength(path));
    if (!relative.isEmpty() && IsPathSeparator(relative[0])) relative.remove(0, 1);

    // Also guarantees that relative is not empty, which back() needs further down.
    if (TrimControls(relative).isEmpty()) return false;
    for (const QChar c : relative) {
        if (c.unicode() < 32) return false;
        switch (c.unicode()) {
        case u'"':
        case u'*':
        case u'<':
        case u'>':
        case u'?':
        case u'|':
        case u':':
            return false;
        default:
            break;
        }
    }
    const QChar last = relative.back();
    if (last == u' ' || last == u'.' || IsPathSeparator(last)) return false;

    const QString name = LastPathPartOrPath(relative);
    // ".txt" has 4 characters, no more than its extension, and is refused; "a.txt" has 5 and
    // passes.
    if (TrimControls(name).size() <= FileExtension(path).size()) return false;
    // Device names are reserved with an extension too, so "con.txt" is tested as "con".
    return !IsReservedDeviceName(StripExtension(name));
}

QString BackupBaseName(const QString& path)
{
    const QString text = WithoutTrailingSeparator(path);
    // The last "_" decides: "oak_tree_3" gives "oak_tree".
    const qsizetype at = text.lastIndexOf(u'_');
    if (at < 0) return QString();
    return at == 0 ? text : text.left(at);
}

QString ResolveShortCut(const QString& path, const QStringList& roots)
{
    try {
        if (!QFileInfo(path).isFile()) return QString();
        // The empty-file test comes before the extension tests, so an empty ".qlnk" is returned as
        // itself and not read as a link.
        if (FileSizeOf(path) == 0) return path;
        const QString extension = AsciiLower(FileExtension(path));
        if (extension == u".qlnk") return ResolveLinkFile(path, roots);
        if (extension == u".lnk") {
            // Windows shell links are a binary format of the Windows shell; their
            // targets are Windows paths that mean nothing on this system.
            DeveloperLogException(QStringLiteral("ResolveShortCut (2)"),
                                  StwError(QStringLiteral("Unable to resolve IShellLink")));
            return QString();
        }
        return path;
    } catch (const std::exception& error) {
        DeveloperLogException(QStringLiteral("ResolveShortCut (1)"), error);
        return QString();
    }
}

// Judges by name alone: the file need not exist, and ".tiff" is not on the list.
bool IsImageFile(const QString& path)
{
    static const std::array<QString, 8> kPictures = {
        QStringLiteral(".bmp"),  QStringLiteral(".gif"), QStringLiteral(".ico"), QStringLiteral(".jpg"),
        QStringLiteral(".jpeg"), QStringLiteral(".png"), QStringLiteral(".tif"), QStringLiteral(".wdp")};
    const QString extension = AsciiLower(FileExtension(path));
    for (const QString& picture : kPictures)
        if (extension == picture) return true;
    return false;
}

bool IsAnimatedGif(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    char c;
    // The introducer is matched byte by byte without stepping back, so a 0x21
    // directly before a complete introducer hides it.
    while (file.getChar(&c)) {
        // The cast matters where char is signed: 0xFF would then be -1 and never match. 0x21 0xFF
        // 0x0B opens an application extension whose identifier is 11 bytes long.
        if (static_cast<unsigned char>(c) != 0x21) continue;
        if (!file.getChar(&c)) return false;
        if (static_cast<unsigned char>(c) != 0xFF) continue;
        if (!file.getChar(&c)) return false;
        if (static_cast<unsigned char>(c) != 0x0B) continue;
        QByteArray identifier = file.read(11);
        if (identifier.size() != 11) return false;
        // The first complete introducer decides; later blocks are not looked at.
        return identifier.toUpper() == "NETSCAPE2.0";
    }
    return false;
}

bool IsZipFile(const QString& path)
{
    StwFileStream stream(path, StwOpenMode::Read);
    unsigned char head[4];
    // A file shorter than four bytes is no archive, and head is not examined.
    if (stream.Read(head, 4) != 4) return false;
    return head[0] == 0x50 && head[1] == 0x4B && head[2] == 0x03 && head[3] == 0x04;
}

bool IsTreePathShortEnough(const QString& path)
{
    const QString name = FileNamePart(path);
    const QString containerName =
        name.left(name.size() - FileExtension(name).size()) + QStringLiteral(".stwf");
    // The path and the container name together may be at most 239 characters: 239 + 20 = 259.
    return path.size() + containerName.size() + 20 < 260;
}

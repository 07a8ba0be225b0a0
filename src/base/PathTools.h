#pragma once
// Taking paths apart and putting them together, checking a file name the user
// typed, following the program's link files and recognising pictures and ZIP
// archives.
//
// Paths in memory use '/'; a '\' counts as a separator as well, because paths
// read from trees, templates and settings written on Windows carry it. A drive
// part is a letter with a colon ("C:") or the server and share of a network path
// ("//server/share", "\\server\share"). The text functions keep no state and never
// fail.

#include <QString>
#include <QStringList>

#include <cstdint>

// True for '/' and '\'.
bool IsPathSeparator(QChar c);

// Every '/' replaced by '\', for texts that go back into files in the Windows form.
QString ToBackslashes(const QString& path);
// Every '\' replaced by '/': a stored path as the program uses it in memory.
QString ToSlashes(const QString& path);

// The part after the last separator or drive colon; the whole path when there is none.
QString FileNamePart(const QString& path);
// The part up to and including the last separator or drive colon; empty when there is none.
QString FolderPart(const QString& path);
// The extension with its dot ("a/b.txt" gives ".txt"); empty when the name has
// none. A dot in a folder name does not count.
QString FileExtension(const QString& path);

// Copies the part after the last separator found at the second position or later
// into buffer, zero-terminated (a single leading separator is kept). False for an
// empty or null text. The buffer must hold the whole text.
bool FileNameOfPathW(const char16_t* path, char16_t* buffer);

// After one trailing separator is removed: the text before the last separator
// (empty when there is none), the text after it (empty when there is none), or
// that part and the whole text when it is a bare name.
QString ParentFolder(const QString& path);
QString LastPathPart(const QString& path);
QString LastPathPartOrPath(const QString& path);

// The text before its last dot, unless the dot is the last character. The search
// runs over the whole text, folders included, so ".ini" becomes empty.
QString StripExtension(const QString& name);
QString RemoveExtension(const QString& name);
// The same rule in place on a zero-terminated text.
void CutExtensionInPlace(char16_t* text);

// A path without a drive part and not starting at the root gets the current
// folder in front of it.
QString MakeAbsolutePath(const QString& path);

// Whether the path can name a new file: a relative part that is not empty, holds
// no control character and none of " * < > ? | :, does not end in a blank, a dot
// or a separator, has a name that is more than its extension, and whose name
// without its last extension is no reserved device name (AUX, CON, NUL, PRN,
// COM1-COM9, LPT1-LPT9, in any case). Such names are refused on every system so
// that a tree can always be taken to Windows.
bool IsValidPath(const QString& path);

// The part shared by all backups of one tree: the text before the last '_' (after
// one trailing separator is removed); empty without '_'; the whole text when the
// only '_' stands first.
QString BackupBaseName(const QString& path);

// The target of a link file (".qlnk": its first line is the target, relative to
// the link's own folder), the path itself for an empty file or any other kind of
// file, or empty when the file is missing or the link cannot be followed.
// Windows shell links (".lnk") cannot be followed here and give empty. Failures
// go to the developer log; nothing is raised.
// Link files come with downloaded templates: a target outside every folder of
// `roots` (the link's own folder when none are given), also by a symbolic link,
// and a target that is a program or another link are refused (empty).
QString ResolveShortCut(const QString& path, const QStringList& roots = QStringList());

// The absolute path with every symbolic link resolved as far as the path
// exists, so that a link inside a folder cannot lead out of it unseen.
QString RealPath(const QString& path);
// The real path (RealPath) lies below the folder, whose own links are resolved.
bool IsInsideFolder(const QString& realPath, const QString& root);
// A file name stored in a tree, relative to one of its folders (the material
// folder), as a path inside that folder: a backslash counts as "/", one leading
// separator is the stored form's own and is passed over. Refused (empty): an
// empty folder or name, a name with a drive or starting with "/", an empty
// part ("a//b", a trailing separator), a ".." part, and a name whose real
// path (RealPath, links resolved) does not lie below the folder. Otherwise the
// real path.
QString StoredPathInside(const QString& folder, const QString& stored);
// A program or a link: a program extension (.exe .sh .desktop .js ...), a link
// extension (.lnk .qlnk) or an existing file with an executable bit.
bool IsProgramOrLink(const QString& path);

// The extension, in any case, is one of .bmp .gif .ico .jpg .jpeg .png .tif .wdp.
bool IsImageFile(const QString& path);
// The first GIF application extension of the file is the looping block
// ("NETSCAPE2.0"). False when the file cannot be read.
bool IsAnimatedGif(const QString& path);
// The file starts with a ZIP local-file header (50 4B 03 04). Throws StwError
// when an existing file cannot be opened.
bool IsZipFile(const QString& path);

// Room for the tree's container beside the path on a system with the old Windows
// path limit: the path, its name with ".stwf" for the extension and 20 more
// characters stay below 260.
bool IsTreePathShortEnough(const QString& path);

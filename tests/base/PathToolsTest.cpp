/*
 * Pins the path rules with tables of input and expected output: splitting and joining paths, file
 * names a user may type, recognising files by extension or content, and following link files. The
 * pure text functions need no files; the others work on files written into a TempDir. The link
 * tests also record the developer log, because a refused link has to give an empty path and leave
 * one entry there. Paths with slashes, backslashes and drive letters are mixed throughout, and
 * both separators count on the platform the tests run on.
 */
#include "base/PathTools.h"

#include "base/DeveloperLog.h"
#include "platform/StwError.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Collects what reaches the developer log while it lives.
class DeveloperLogRecorder
{
public:
    // Installs a writer that appends to entries and keeps the writer that was active before.
    DeveloperLogRecorder()
    {
        // The writer holds this object's address, so the recorder has to stay in place for as long
        // as the writer is installed.
        m_previous = ZetDeveloperLogWriter(
            [this](const QString& label, const QString& text) { entries.emplace_back(label, text); });
    }
    // Puts the earlier writer back before the members are destroyed; otherwise a later log call
    // would write into a dead list.
    ~DeveloperLogRecorder() { ZetDeveloperLogWriter(std::move(m_previous)); }
    // Label first, text second, in the order of arrival.
    std::vector<std::pair<QString, QString>> entries;

private:
    DeveloperLogWriter m_previous;
};

struct TextCase
{
    const char* input;
    const char* expected;
};

// Takes a plain function pointer, so one table can run through several functions; name serves only
// the failure message.
void ExpectAll(QString (*function)(const QString&), const std::vector<TextCase>& cases, const char* name)
{
    for (const TextCase& c : cases)
        EXPECT_EQ(function(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << name << "(\"" << c.input << "\")";
}

TEST(PathPartsTest, SlashConversions)
{
    ExpectAll(ToBackslashes, {{"a/b\\c/", "a\\b\\c\\"}, {"", ""}, {"abc", "abc"}}, "ToBackslashes");
    ExpectAll(ToSlashes, {{"C:\\a\\b", "C:/a/b"}, {"a/b", "a/b"}}, "ToSlashes");
}

TEST(PathPartsTest, FileNameAndFolderPartSplitAtSeparatorOrDriveColon)
{
    // The separator or drive colon belongs to the folder part, so both parts joined give the input
    // again: "C:tree.stwf" splits into "C:" and "tree.stwf". A path that ends in a separator has
    // an empty file name.
    ExpectAll(FileNamePart,
              {{"/home/u/tree.stwf", "tree.stwf"},
               {"C:\\data\\tree.stwf", "tree.stwf"},
               {"C:tree.stwf", "tree.stwf"},
               {"https://example.org/files/update.zip", "update.zip"},
               {"tree.stwf", "tree.stwf"},
               {"/home/u/", ""}},
              "FileNamePart");
    ExpectAll(FolderPart,
              {{"/home/u/tree.stwf", "/home/u/"},
               {"C:\\data\\tree.stwf", "C:\\data\\"},
               {"C:tree.stwf", "C:"},
               {"tree.stwf", ""},
               {"a/b\\c", "a/b\\"}},
              "FolderPart");
}

TEST(PathPartsTest, ParentAndLastPart)
{
    // One trailing separator is ignored, so "/a/b/c/" has the same parent as "/a/b/c". The parent
    // of "/a" is empty, not "/".
    ExpectAll(ParentFolder,
              {{"/a/b/c", "/a/b"}, {"/a/b/c/", "/a/b"}, {"C:\\t\\x\\", "C:\\t"}, {"name", ""}, {"/a", ""}},
              "ParentFolder");
    ExpectAll(LastPathPart, {{"/a/b/c", "c"}, {"/a/b/c/", "c"}, {"C:\\t\\x\\", "x"}, {"name", ""}},
              "LastPathPart");
    // Falls back to the whole input when there is no last part to give, and then keeps it as it
    // is: "name/" retains its slash.
    ExpectAll(LastPathPartOrPath, {{"/a/b/c", "c"}, {"name", "name"}, {"name/", "name/"}},
              "LastPathPartOrPath");
}

TEST(PathPartsTest, ExtensionRules)
{
    // The last dot of the whole path counts here, even one in a folder name: "dir.d/file" becomes
    // "dir". A dot at the very end is left alone, so "abc." stays.
    const std::vector<TextCase> strip = {{"a.b.c", "a.b"}, {"abc.", "abc."},      {"abc", "abc"},
                                         {".ini", ""},     {"dir.d/file", "dir"}, {"/x/t.stwf", "/x/t"},
                                         {"", ""}};
    ExpectAll(StripExtension, strip, "StripExtension");
    ExpectAll(RemoveExtension, strip, "RemoveExtension");
    // Unlike the two functions above, this one looks only behind the last separator, so "a.d/b"
    // has no extension. The dot is part of the result, and "abc." gives just ".".
    ExpectAll(FileExtension,
              {{"a/b.txt", ".txt"}, {"a.d/b", ""}, {"x.tar.gz", ".gz"}, {"abc.", "."}, {"abc", ""}},
              "FileExtension");
}

TEST(PathPartsTest, CutExtensionInPlaceEndsTheTextAtItsLastDot)
{
    // A final dot is cut here, so "abc." becomes "abc", where StripExtension keeps it.
    const std::vector<TextCase> cases = {{"a.b.c", "a.b"}, {"abc", "abc"},  {".ini", ""},
                                         {"", ""},         {"abc.", "abc"}, {"x\\y.ged", "x\\y"}};
    for (const TextCase& c : cases) {
        std::u16string text = QString::fromUtf8(c.input).toStdU16String();
        CutExtensionInPlace(text.data());
        // The string object keeps its old size after the cut; reading from c_str() stops at the
        // terminator the function wrote.
        EXPECT_EQ(QString::fromUtf16(text.c_str()), QString::fromUtf8(c.expected)) << c.input;
    }
    CutExtensionInPlace(nullptr); // must not crash
}

TEST(PathPartsTest, FileNameOfPathWKeepsASingleLeadingSeparator)
{
    // A separator counts only from the second character on, so "\x.ged" comes back whole while
    // "/home/u/x.ged" gives "x.ged". A path ending in a separator still succeeds, with an empty
    // name.
    const std::vector<TextCase> cases = {{"C:\\imports\\family.ged", "family.ged"},
                                         {"/home/u/x.ged", "x.ged"},
                                         {"\\x.ged", "\\x.ged"},
                                         {"x.ged", "x.ged"},
                                         {"dir\\", ""}};
    for (const TextCase& c : cases) {
        const std::u16string in = QString::fromUtf8(c.input).toStdU16String();
        // Room for the whole path and its terminator, the longest possible answer. The '#' filling
        // makes a missing terminator visible.
        std::u16string buffer(in.size() + 1, u'#');
        ASSERT_TRUE(FileNameOfPathW(in.c_str(), buffer.data())) << c.input;
        EXPECT_EQ(QString::fromUtf16(buffer.c_str()), QString::fromUtf8(c.expected)) << c.input;
    }
    char16_t buffer[4] = {u'#', 0, 0, 0};
    // Empty and null paths are reported by the return value, unlike "dir\", which returns true.
    EXPECT_FALSE(FileNameOfPathW(u"", buffer));
    EXPECT_FALSE(FileNameOfPathW(nullptr, buffer));
}

TEST(PathPartsTest, BackupBaseName)
{
    // Cuts at the last underscore, so "my_tree_2024.qix" keeps "my_tree". A name without an
    // underscore gives nothing, but an underscore in the first position does not count and "_x"
    // stays whole.
    ExpectAll(BackupBaseName,
              {{"/b/Familie_2024-01-02.qix", "/b/Familie"},
               {"/b/my_tree_2024.qix", "/b/my_tree"},
               {"/b/plain.qix", ""},
               {"_x", "_x"},
               {"/b/a_b/", "/b/a"}},
              "BackupBaseName");
}

TEST(PathPartsTest, MakeAbsolutePathPrefixesTheCurrentFolderOnlyWithoutRootOrDrive)
{
    // Read at run time, because the result depends on the folder the tests are started from.
    const QString current = QDir::currentPath();
    EXPECT_EQ(MakeAbsolutePath(QStringLiteral("t/x.stwf")), current + QStringLiteral("/t/x.stwf"));
    EXPECT_EQ(MakeAbsolutePath(QStringLiteral("/abs/x")), QStringLiteral("/abs/x"));
    EXPECT_EQ(MakeAbsolutePath(QStringLiteral("C:\\x")), QStringLiteral("C:\\x"));
    EXPECT_EQ(MakeAbsolutePath(QStringLiteral("\\\\server\\share\\x")),
              QStringLiteral("\\\\server\\share\\x"));
}

// A path and a yes or no answer; used for typed file names and for image files alike.
struct ValidCase
{
    const char* path;
    bool valid;
};

TEST(IsValidPathTest, RulesOfAFileNameTheUserTyped)
{
    // Device names are compared without regard to case and up to the last dot only: "nul.txt" is
    // refused, while "con.tar.gz" leaves "con.tar" and passes. The match has to be complete, so
    // "com10" and "console" are fine. A colon is accepted as part of a drive, not inside a name,
    // and a share path needs a file name after the share.
    const ValidCase cases[] = {
        {"", false},
        {"C:", false},
        {"C:\\", false},
        {"C:\\dir\\", false},
        {"/home/u/dir/", false},
        {"/home/u/name.", false},
        {"/home/u/name ", false},
        {"/home/u/wh?t.txt", false},
        {"/home/u/a:b.txt", false},
        {"/home/u/a*b", false},
        {"/home/u/a<b", false},
        {"/home/u/a|b", false},
        {"/home/u/a\"b", false},
        {"/home/u/a\tb", false},
        {"/home/u/.txt", false},
        {"   ", false},
        {"/home/u/nul.txt", false},
        {"/home/u/NUL.TXT", false},
        {"/home/u/Nul.Txt", false},
        {"C:\\con.txt", false},
        {"/t/con", false},
        {"/t/lpt9.x", false},
        {"/t/com1", false},
        {"/t/con.tar.gz", true},
        {"/t/com10", true},
        {"/t/console.txt", true},
        {"\\\\server\\share\\tree.stwf", true},
        {"\\\\server\\share", false},
        {"C:\\Stamboom\\Familie.stwf", true},
        {"/home/u/Familie Jansen.stwf", true},
        {"relative/Familie.stwf", true},
        {"Familie", true},
    };
    for (const ValidCase& c : cases)
        EXPECT_EQ(IsValidPath(QString::fromUtf8(c.path)), c.valid) << '"' << c.path << '"';
}

TEST(FileKindTest, ImageExtensionsInAnyCase)
{
    // The list of extensions is exact: "tif" is in it and "tiff" is not. Only the extension of the
    // last part decides, so neither "a.jpg.txt" nor "jpg.d/a" is an image.
    const ValidCase cases[] = {{"a.bmp", true},   {"a.GIF", true},      {"a.ico", true}, {"x/a.Jpg", true},
                               {"a.jpeg", true},  {"a.png", true},      {"a.tif", true}, {"a.wdp", true},
                               {"a.tiff", false}, {"a.jpg.txt", false}, {"png", false},  {"a.pn", false},
                               {"jpg.d/a", false}};
    for (const ValidCase& c : cases)
        EXPECT_EQ(IsImageFile(QString::fromUtf8(c.path)), c.valid) << c.path;
}

// Wraps the body in a minimal GIF: six signature bytes and a seven-byte screen descriptor before
// it, the trailer byte after it. The lengths are given explicitly because the header holds zero
// bytes.
QByteArray Gif(const QByteArray& body)
{
    return QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13) + body + QByteArray("\x3B", 1);
}

TEST(FileKindTest, AnimatedGifLooksAtTheFirstApplicationExtensionOnly)
{
    TempDir dir;
    // An application extension starts with 21 FF, then 0B for the eleven characters of its name.
    // The five bytes after the name are the loop data with its closing zero.
    const QByteArray loop =
        QByteArray("\x21\xFF\x0B", 3) + "NETSCAPE2.0" + QByteArray("\x03\x01\x00\x00\x00", 5);
    const QByteArray xmp = QByteArray("\x21\xFF\x0B", 3) + "XMP DataXMP" + QByteArray("\x00", 1);
    struct GifCase
    {
        const char* name;
        QByteArray bytes;
        bool animated;
    };
    // The first such extension settles the answer, so a loop extension behind another one is not
    // seen. The name is compared without regard to case, and a name cut off by the end of the file
    // is no match.
    const GifCase cases[] = {
        {"loop.gif", Gif(loop), true},
        {"lower.gif", Gif(QByteArray("\x21\xFF\x0B", 3) + "netscape2.0"), true},
        {"xmpfirst.gif", Gif(xmp + loop), false},
        {"still.gif", Gif(QByteArray("\x2C\x00\x00", 3)), false},
        // A 0x21 directly before the introducer consumes it: no match.
        {"double.gif", Gif(QByteArray("\x21", 1) + loop), false},
        {"cut.gif", QByteArray("GIF89a\x21\xFF\x0BNETSCAPE", 17), false},
        {"empty.gif", QByteArray(), false},
    };
    for (const GifCase& c : cases)
        EXPECT_EQ(IsAnimatedGif(dir.Write(QString::fromUtf8(c.name), c.bytes)), c.animated) << c.name;
    // A missing file is simply not animated; IsZipFile throws for one.
    EXPECT_FALSE(IsAnimatedGif(dir.FilePath(QStringLiteral("missing.gif"))));
}

TEST(FileKindTest, ZipFileByItsLocalHeaderSignature)
{
    TempDir dir;
    // The four signature bytes are enough and three are too few. An archive that begins with 50 4B
    // 05 06, as an empty one does, is not accepted.
    EXPECT_TRUE(IsZipFile(dir.Write(QStringLiteral("a.qix"), HexBytes("50 4B 03 04 14 00"))));
    EXPECT_TRUE(IsZipFile(dir.Write(QStringLiteral("b.qplg"), HexBytes("50 4B 03 04"))));
    EXPECT_FALSE(IsZipFile(dir.Write(QStringLiteral("c.qix"), HexBytes("50 4B 03"))));
    EXPECT_FALSE(IsZipFile(dir.Write(QStringLiteral("d.qix"), HexBytes("50 4B 05 06 00 00"))));
    EXPECT_FALSE(IsZipFile(dir.Write(QStringLiteral("e.qix"), QByteArray())));
    // A file that cannot be opened is an error here, to keep it apart from a file that is no
    // archive.
    EXPECT_THROW(IsZipFile(dir.FilePath(QStringLiteral("missing.qix"))), StwError);
}

TEST(FileKindTest, TreePathLengthLimit)
{
    // The path, the container name (the name with ".stwf") and 20 must stay below 260.
    EXPECT_TRUE(IsTreePathShortEnough(QStringLiteral("/t/x.ged")));
    // With n letters before ".ged" the sum is (n + 4) + (n + 5) + 20 = 2n + 29, which is odd. So
    // 260 itself cannot occur here, and 115 and 116 letters give the nearest sums on either side,
    // 259 and 261.
    const QString atLimit = QString(117, u'a') + QStringLiteral(".ged"); // 121 + 122 + 20 = 263
    EXPECT_FALSE(IsTreePathShortEnough(atLimit));
    const QString below = QString(115, u'a') + QStringLiteral(".ged"); // 119 + 120 + 20 = 259
    EXPECT_TRUE(IsTreePathShortEnough(below));
    const QString equal = QString(116, u'a') + QStringLiteral(".ged"); // 120 + 121 + 20 = 261
    EXPECT_FALSE(IsTreePathShortEnough(equal));
}

// The test framework builds a new fixture for each test, so every test starts with its own folder
// and an empty log.
class ResolveShortCutTest : public ::testing::Test
{
protected:
    TempDir dir;
    DeveloperLogRecorder devLog;
};

TEST_F(ResolveShortCutTest, MissingFileGivesEmptyAndEmptyFileGivesItself)
{
    // An empty result means there is nothing to open. A file that is no link, or a link file
    // without content, is returned unchanged.
    EXPECT_EQ(ResolveShortCut(dir.FilePath(QStringLiteral("none.qlnk"))), QString());
    const QString empty = dir.Write(QStringLiteral("empty.qlnk"), QByteArray());
    EXPECT_EQ(ResolveShortCut(empty), empty);
    const QString other = dir.Write(QStringLiteral("tpl.qsj"), "content");
    EXPECT_EQ(ResolveShortCut(other), other);
}

TEST_F(ResolveShortCutTest, LinkFileTargetIsRelativeToTheLinkFolder)
{
    const QString base = dir.Path();
    struct LinkCase
    {
        const char* name;
        QByteArray content;
        QString expected;
    };
    // Only the first line counts, backslashes become slashes, and a leading separator or "./" is
    // dropped before the target is joined to the folder of the link. The targets do not exist
    // here, so existence is not required. A lone E9 byte is not valid UTF-8 and is read by the
    // code page, while C3 A9 is valid and gives the same letter.
    const LinkCase cases[] = {
        {"a.qlnk", "templates\\list.qsj\r\nsecond line", base + QStringLiteral("/links/templates/list.qsj")},
        {"b.qlnk", "\\templates\\list.qsj", base + QStringLiteral("/links/templates/list.qsj")},
        {"d.qlnk", "./y.qsj", base + QStringLiteral("/links/y.qsj")},
        // Written on Windows: the ANSI code page.
        {"e.qlnk", "caf\xE9.qsj", base + QStringLiteral("/links/caf\u00E9.qsj")},
        // Ours: UTF-8.
        {"f.qlnk", "caf\xC3\xA9.qsj", base + QStringLiteral("/links/caf\u00E9.qsj")},
    };
    for (const LinkCase& c : cases) {
        const QString link = dir.Write(QStringLiteral("links/") + QString::fromUtf8(c.name), c.content);
        EXPECT_EQ(ResolveShortCut(link), c.expected) << c.name;
    }
    // Following a link successfully leaves no log entry.
    EXPECT_TRUE(devLog.entries.empty());
}

TEST_F(ResolveShortCutTest, TargetsStayInsideTheTemplateRoots)
{
    const QString base = dir.Path();
    const QString links = dir.MakeDir(QStringLiteral("links"));
    const QString shared = dir.MakeDir(QStringLiteral("shared"));
    dir.Write(QStringLiteral("shared/x.qsj"), "sjabloon");
    dir.Write(QStringLiteral("outside/secret.txt"), "geheim");
    const QString program = dir.Write(QStringLiteral("shared/run.qsj"), "#!/bin/sh\n");
    // The accepted x.qsj has the same folder and extension, so a refusal of this file can come
    // only from its being executable or starting as a script.
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // A symbolic link inside a root that leads out of it.
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/outside"), shared + QStringLiteral("/door")));
    // The folder "outside" is deliberately not among the roots.
    const QStringList roots = {links, shared};
    struct Case
    {
        const char* name;
        QByteArray content;
        // An empty list leaves only the folder of the link itself.
        QStringList roots;
        QString expected; // empty: refused
    };
    // "shared-evil" begins with the text of the root "shared", so roots have to be compared by
    // whole path parts. The "door" row passes such a text comparison and fails only once the
    // symbolic link is resolved. A link to another link is refused instead of being followed
    // further.
    const Case cases[] = {
        {"sibling root", "..\\shared\\x.qsj", roots, base + QStringLiteral("/shared/x.qsj")},
        {"no roots: the link's folder only", "..\\shared\\x.qsj", {}, QString()},
        {"up and out", "..\\outside\\secret.txt", roots, QString()},
        {"far up", "..\\..\\..\\..\\etc\\passwd", roots, QString()},
        {"root by a name prefix", "..\\shared-evil\\x.qsj", roots, QString()},
        {"through a symbolic link", "..\\shared\\door\\secret.txt", roots, QString()},
        {"a program", "..\\shared\\run.qsj", roots, QString()},
        {"a program by its extension", "tool.exe", roots, QString()},
        {"another link", "next.qlnk", roots, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, entries of earlier rows would count in the size check below.
        devLog.entries.clear();
        // Each row overwrites the same link file, so the folder from which targets are resolved
        // stays the same.
        const QString link = dir.Write(QStringLiteral("links/t.qlnk"), c.content);
        EXPECT_EQ(ResolveShortCut(link, c.roots), c.expected);
        // A refusal is reported exactly once and a success not at all.
        EXPECT_EQ(devLog.entries.size(), c.expected.isEmpty() ? 1u : 0u);
    }
}

TEST_F(ResolveShortCutTest, ShellLinkCannotBeFollowedAndIsReported)
{
    // The upper-case extension shows that the kind of link is recognised in any case.
    const QString link = dir.Write(QStringLiteral("x.LNK"), HexBytes("4C 00 00 00 01 14 02 00"));
    EXPECT_EQ(ResolveShortCut(link), QString());
    // Stops the test here when the list is empty, because the next line reads its first entry.
    ASSERT_EQ(devLog.entries.size(), 1u);
    EXPECT_EQ(devLog.entries[0].first, QStringLiteral("ResolveShortCut (2)"));
}

TEST_F(ResolveShortCutTest, OverlongLinkLineIsNoLink)
{
    // One line of 204800 bytes without a line end. The label differs from the one for a shell
    // link, so the log tells the two failures apart.
    const QString link = dir.Write(QStringLiteral("big.qlnk"), QByteArray(200 * 1024, 'a'));
    EXPECT_EQ(ResolveShortCut(link), QString());
    ASSERT_EQ(devLog.entries.size(), 1u);
    EXPECT_EQ(devLog.entries[0].first, QStringLiteral("ResolveShortCut (1)"));
}

} // namespace

// A stored material name against real files: inside the folder it gives the
// real path, whatever its separators; a name that is empty, absolute, climbs
// with "..", has an empty part or leads out through a link gives nothing.
TEST(StoredPathInsideTest, NamesStayInsideTheirFolder)
{
    TempDir dir;
    const QString map = dir.MakeDir(QStringLiteral("materiaal"));
    const QString buiten = dir.MakeDir(QStringLiteral("buiten"));
    dir.Write(QStringLiteral("materiaal/sub/foto.jpg"), "f");
    dir.Write(QStringLiteral("buiten/geheim.txt"), "g");
    // Three links: a folder and a file that lead out of the folder, and "binnen", which leads to a
    // subfolder inside it.
    ASSERT_TRUE(QFile::link(buiten, map + QStringLiteral("/naarbuiten")));
    ASSERT_TRUE(QFile::link(buiten + QStringLiteral("/geheim.txt"), map + QStringLiteral("/geheim.txt")));
    ASSERT_TRUE(QFile::link(map + QStringLiteral("/sub"), map + QStringLiteral("/binnen")));
    // Results are real paths, so the expected ones start from the canonical folder; the temporary
    // folder may itself be reached through a link.
    const QString echt = QFileInfo(map).canonicalFilePath();

    // A null second value means refused. One leading backslash is accepted as part of a stored
    // name, but a leading slash, a drive or a double backslash makes the name absolute. A "." part
    // is dropped, while ".." is refused even where it would stay inside, as in "sub\..".
    const std::pair<const char*, const char*> gevallen[] = {
        {"\\sub\\foto.jpg", "/sub/foto.jpg"},
        {"sub\\foto.jpg", "/sub/foto.jpg"},
        {"sub/foto.jpg", "/sub/foto.jpg"},
        {"\\nieuw\\nog niet.jpg", "/nieuw/nog niet.jpg"}, // a target not yet made
        {"\\binnen\\foto.jpg", "/sub/foto.jpg"},          // a link that stays inside
        {"sub\\.\\foto.jpg", "/sub/foto.jpg"},
        {"", nullptr},
        {"\\", nullptr},
        {"..\\buiten\\geheim.txt", nullptr},
        {"\\sub\\..\\..\\buiten\\geheim.txt", nullptr},
        {"sub\\..", nullptr},
        {"/etc/passwd", nullptr},
        {"C:\\Windows\\win.ini", nullptr},
        {"c:foto.jpg", nullptr},
        {"\\\\server\\share\\foto.jpg", nullptr},
        {"sub\\\\foto.jpg", nullptr},
        {"sub\\", nullptr},
        {"\\naarbuiten\\geheim.txt", nullptr},
        {"geheim.txt", nullptr},
    };
    for (const auto& [naam, verwacht] : gevallen) {
        const QString uit = StoredPathInside(map, QString::fromUtf8(naam));
        EXPECT_EQ(uit, verwacht ? echt + QString::fromUtf8(verwacht) : QString()) << naam;
    }
    // Through a folder given with a trailing separator, or with backslashes.
    EXPECT_EQ(StoredPathInside(map + u'/', QStringLiteral("sub\\foto.jpg")),
              echt + QStringLiteral("/sub/foto.jpg"));
    // Without a folder there is nothing to stay inside, so the result is empty instead of relative
    // to the current folder.
    EXPECT_TRUE(StoredPathInside(QString(), QStringLiteral("sub\\foto.jpg")).isEmpty());
    // The folder itself may be reached through a link.
    ASSERT_TRUE(QFile::link(map, dir.FilePath(QStringLiteral("verwijzing"))));
    // The answer names the real folder, not the link it was asked through.
    EXPECT_EQ(StoredPathInside(dir.FilePath(QStringLiteral("verwijzing")), QStringLiteral("sub\\foto.jpg")),
              echt + QStringLiteral("/sub/foto.jpg"));
}

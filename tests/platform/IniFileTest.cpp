/*
 * Writes small ini files byte for byte into a temporary folder, opens them with IniFile and
 * compares both the values read and the bytes left on disk. Changes are made in memory and reach
 * the disk only through UpdateFile, so a test usually goes from Put through the writes and
 * UpdateFile to Get. The groups cover parsing, byte-preserving edits, encodings, files that cannot
 * be read or written, and size and memory limits. The memory tests start themselves again in a
 * fresh process, and there InMemoryChild must come first because it ends that process before the
 * rest of the test can run.
 */
#include "platform/IniFile.h"
#include "platform/StwError.h"
#include "support/ChildRun.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives each test a temporary folder of its own, removed with the fixture, so that file names can
// be reused between tests and a listing shows only what this test left behind.
class IniFileTest : public ::testing::Test
{
protected:
    QString PathOf(const QString& name) const { return m_dir.filePath(name); }

    // Replaces a file of the same name, which the table-driven tests rely on when they reuse one
    // name per case. The file is closed on return, so the bytes are on hand for the IniFile opened
    // next. The check is an EXPECT because googletest's ASSERT macros cannot be used in a function
    // that returns a value.
    QString Put(const QString& name, const QByteArray& bytes) const
    {
        QFile file(PathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Answers a marker text when the file cannot be opened, so that a missing file is not mistaken
    // for an empty one.
    QByteArray Get(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // Hidden entries are included so that a leftover temporary file with a leading dot would be
    // noticed too. QDir sorts by name, which is why the expected lists are alphabetical and not in
    // order of creation.
    QStringList FolderEntries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
};

// ---- values -------------------------------------------------------------

struct IntegerCase
{
    const char* stored; // nullptr: the key is missing
    int32_t expected;   // with default 7
};

// Decimal values must fit a signed 32-bit integer: 2147483647 is read, 2147483648 gives the
// default. Hex may use all 32 bits and is then taken as signed, so 0xFFFFFFFF becomes -1, while
// 0x100000000 needs a 33rd bit and gives the default. Blanks around the number are dropped, but
// anything else left over, as in 12abc or 1 2, rejects the whole value instead of reading its
// first part.
const IntegerCase IntegerCases[] = {
    {"20", 20},
    {"0x14", 20},
    {"0X1f", 31},
    {"-5", -5},
    {"+5", 5},
    {"007", 7},
    {"  42  ", 42},
    {"2147483647", 2147483647},
    {"-2147483648", INT32_MIN},
    {"0xFFFFFFFF", -1},
    {"0xCCFFFF", 13434879},
    {"-0x10", -16},
    {"abc", 7},
    {"", 7},
    {"12abc", 7},
    {"1.5", 7},
    {"1 2", 7},
    {"0x", 7},
    {"0x1G", 7},
    {"-", 7},
    {"2147483648", 7},
    {"-2147483649", 7},
    {"0x100000000", 7},
    {"99999999999999999999", 7},
    {nullptr, 7},
};

TEST_F(IniFileTest, IntegersAreDecimalOrHexWithTheDefaultForAnythingElse)
{
    for (const IntegerCase& c : IntegerCases) {
        const QByteArray content =
            c.stored ? QByteArray("[S]\r\nN=") + c.stored + "\r\n" : QByteArray("[S]\r\n");
        const IniFile ini(Put(QStringLiteral("int.ini"), content));
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("N"), 7), c.expected)
            << (c.stored ? c.stored : "<missing>");
    }
}

TEST_F(IniFileTest, BooleansAreIntegersWithZeroFalse)
{
    struct Case
    {
        const char* stored;
        bool whenDefaultFalse;
        bool whenDefaultTrue;
    };
    // Each text is read with both defaults. A number gives the same answer twice, whereas a text
    // that is no number follows the default; the word true belongs to the second group, as only
    // integers count.
    const Case cases[] = {
        {"1", true, true},     {"0", false, false},    {"2", true, true},    {"-1", true, true},
        {"0x0", false, false}, {"0x10", true, true},   {"abc", false, true}, {"", false, true},
        {"true", false, true}, {nullptr, false, true},
    };
    for (const Case& c : cases) {
        const QByteArray content =
            c.stored ? QByteArray("[S]\r\nB=") + c.stored + "\r\n" : QByteArray("[S]\r\n");
        const IniFile ini(Put(QStringLiteral("bool.ini"), content));
        EXPECT_EQ(ini.ReadBool(QStringLiteral("S"), QStringLiteral("B"), false), c.whenDefaultFalse)
            << (c.stored ? c.stored : "<missing>");
        EXPECT_EQ(ini.ReadBool(QStringLiteral("S"), QStringLiteral("B"), true), c.whenDefaultTrue)
            << (c.stored ? c.stored : "<missing>");
    }
}

TEST_F(IniFileTest, EmptyValueIsNotAMissingKey)
{
    const IniFile ini(Put(QStringLiteral("e.ini"), "[Main]\r\nLanguage=\r\n"));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Main"), QStringLiteral("Language")));
    // An empty value is returned as it stands, and the default is for a key or section that is
    // absent. ReadInteger below does fall back to its default on the same key, because an empty
    // text is not a number.
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("Main"), QStringLiteral("Language"), QStringLiteral("nederlands")),
        QString());
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Main"), QStringLiteral("Recent")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Recent"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Other"), QStringLiteral("Language"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("Language"), 10), 10);
}

TEST_F(IniFileTest, LinesAreSplitAtTheFirstEqualsSignAndTrimmed)
{
    // The sample mixes LF, CR LF and a bare CR as line ends. Blanks are trimmed around the section
    // name, the key and the value, but quotes stay part of the value. Splitting at the first
    // equals sign gives Formula the value a=b=c. A line without an equals sign, one with nothing
    // before it and one that starts with a semicolon yield no key, so ReadSection lists just
    // three.
    const IniFile ini(Put(QStringLiteral("t.ini"), "  [ GEDCOM import ]  \n"
                                                   "\t Key One \t=  some value \t\r\n"
                                                   "Formula=a=b=c\r"
                                                   "Quoted=\"x\"\r\n"
                                                   "NoEquals line\r\n"
                                                   "=orphan\r\n"
                                                   "; Hidden=1\r\n"));
    const QString s = QStringLiteral("GEDCOM import");
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("Key One"), {}), QStringLiteral("some value"));
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("Formula"), {}), QStringLiteral("a=b=c"));
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("Quoted"), {}), QStringLiteral("\"x\""));
    EXPECT_EQ(ini.ReadSection(s),
              QStringList({QStringLiteral("Key One"), QStringLiteral("Formula"), QStringLiteral("Quoted")}));
    EXPECT_FALSE(ini.ValueExists(s, QStringLiteral("Hidden")));
    EXPECT_FALSE(ini.ValueExists(s, QString()));
}

TEST_F(IniFileTest, SectionsAndKeysMatchWithoutCase)
{
    const QString path = Put(QStringLiteral("c.ini"), "[MainScreen]\r\nToolBarFileLeft=3\r\n");
    IniFile ini(path);
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("MAINSCREEN")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("mainscreen"), QStringLiteral("TOOLBARFILELEFT"), 0), 3);
    // The write uses yet another spelling of both names, and still has to find the existing line.
    ini.WriteInteger(QStringLiteral("MAINSCREEN"), QStringLiteral("toolbarfileleft"), 4);
    ini.UpdateFile();
    // The file's own spelling stays; no second line or section appears.
    EXPECT_EQ(Get(path), QByteArray("[MainScreen]\r\nToolBarFileLeft=4\r\n"));
}

TEST_F(IniFileTest, FirstSectionAndFirstKeyOfANameCount)
{
    // Section A occurs twice, the second time as [a], and its first part holds k twice. The first
    // line wins, so k is 1, and the later section is not merged in: z exists only there and is
    // therefore not found. The lists follow the same rule and name each section and key once.
    const IniFile ini(
        Put(QStringLiteral("d.ini"), "[A]\r\nk=1\r\nK=2\r\n[B]\r\nx=1\r\n[a]\r\nk=3\r\nz=4\r\n"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("k"), 0), 1);
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("A"), QStringLiteral("z")));
    EXPECT_EQ(ini.ReadSections(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("a")), QStringList({QStringLiteral("k")}));
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("A")), QStringList({QStringLiteral("k=1")}));
}

TEST_F(IniFileTest, ListsSectionsKeysAndValuesInFileOrder)
{
    // FileHistory1 stands before FileHistory0 on purpose, so that a sorted list would fail.
    // ReadSectionValues keeps a key with an empty value as a line ending in the equals sign.
    const IniFile ini(Put(QStringLiteral("l.ini"), "; head\r\n[Path]\r\nFileHistory1=b\r\nFileHistory0=a\r\n"
                                                   "Translation=\r\n\r\n[Main]\r\nRecent=c:\\x.stwf\r\n"));
    EXPECT_EQ(ini.ReadSections(), QStringList({QStringLiteral("Path"), QStringLiteral("Main")}));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("Path")),
              QStringList({QStringLiteral("FileHistory1"), QStringLiteral("FileHistory0"),
                           QStringLiteral("Translation")}));
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("Path")),
              QStringList({QStringLiteral("FileHistory1=b"), QStringLiteral("FileHistory0=a"),
                           QStringLiteral("Translation=")}));
    EXPECT_TRUE(ini.ReadSection(QStringLiteral("Nothing")).isEmpty());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Recent"), {}),
              QStringLiteral("c:\\x.stwf"));
}

// ---- writing ------------------------------------------------------------

const QByteArray MixedFile = "; written by hand\r\n"
                             "orphan line before sections\r\n"
                             "\r\n"
                             "[Main]\r\n"
                             "Recent = C:\\Stambomen\\Smit.stwf\r\n"
                             "; a comment = with equals\r\n"
                             "Language=nederlands\r\n"
                             "something without equals\r\n"
                             "\r\n"
                             "[  Path ]\r\n"
                             "FileNew=\r\n"
                             "Unknown.Key=keep me  \r\n"
                             "\r\n"
                             "[DefaultAnswer]\r\n"
                             "12=6\r\n";

TEST_F(IniFileTest, OneChangedKeyLeavesEveryOtherByte)
{
    const QString path = Put(QStringLiteral("m.ini"), MixedFile);
    IniFile ini(path);
    ini.WriteString(QStringLiteral("main"), QStringLiteral("LANGUAGE"), QStringLiteral("english"));
    ini.UpdateFile();
    // The expected bytes are the original with one value replaced, so comments, loose lines, blank
    // lines and odd spacing all have to survive the rewrite.
    QByteArray expected = MixedFile;
    expected.replace("Language=nederlands", "Language=english");
    EXPECT_EQ(Get(path), expected);
}

TEST_F(IniFileTest, RewritingTheSameValuesLeavesTheFileAsItWas)
{
    const QString path = Put(QStringLiteral("m.ini"), MixedFile);
    IniFile ini(path);
    // This line has blanks around its equals sign and the Unknown.Key line has blanks at its end.
    // Both would be lost if the line were built anew, so writing a value equal to the one stored
    // must leave the line alone.
    ini.WriteString(QStringLiteral("Main"), QStringLiteral("Recent"),
                    QStringLiteral("C:\\Stambomen\\Smit.stwf"));
    ini.WriteString(QStringLiteral("Path"), QStringLiteral("Unknown.Key"), QStringLiteral("keep me"));
    ini.WriteInteger(QStringLiteral("DefaultAnswer"), QStringLiteral("12"), 6);
    ini.UpdateFile();
    EXPECT_EQ(Get(path), MixedFile);
}

TEST_F(IniFileTest, NewKeysFollowTheLastKeyAndNewSectionsGoAtTheEnd)
{
    const QString path =
        Put(QStringLiteral("n.ini"), "[A]\r\nx=1\r\n; about B\r\n\r\n[B]\r\n; only a comment\r\n\r\n"
                                     "[C]\r\n\r\n");
    IniFile ini(path);
    ini.WriteString(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("2"));
    ini.WriteString(QStringLiteral("B"), QStringLiteral("z"), QStringLiteral("3"));
    ini.WriteString(QStringLiteral("C"), QStringLiteral("w"), QStringLiteral("4"));
    ini.WriteBool(QStringLiteral("New"), QStringLiteral("On"), true);
    ini.WriteBool(QStringLiteral("New"), QStringLiteral("Off"), false);
    ini.UpdateFile();
    EXPECT_EQ(Get(path),
              QByteArray("[A]\r\nx=1\r\ny=2\r\n; about B\r\n\r\n[B]\r\n; only a comment\r\nz=3\r\n\r\n"
                         "[C]\r\nw=4\r\n\r\n[New]\r\nOn=1\r\nOff=0\r\n"));
}

TEST_F(IniFileTest, NewFileIsUtf8WithoutMarkAndCrLf)
{
    const QString path = PathOf(QStringLiteral("new.ini"));
    IniFile ini(path);
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    ini.WriteString(QStringLiteral("PreferencesBackup"), QStringLiteral("BackupFolder"),
                    QStringLiteral("D:\\Veiligheidskopieën"));
    ini.WriteInteger(QStringLiteral("PreferencesScreen"), QStringLiteral("ColorAncestors"), 7798844);
    ini.WriteInteger(QStringLiteral("PreferencesScreen"), QStringLiteral("Negative"), -16777208);
    ini.UpdateFile();
    // The ë is stored as the two bytes C3 AB and no byte order mark comes first. A blank line
    // separates the two new sections, but none stands before the first or after the last.
    EXPECT_EQ(Get(path),
              QByteArray("[PreferencesBackup]\r\nBackupFolder=D:\\Veiligheidskopie\xC3\xABn\r\n\r\n"
                         "[PreferencesScreen]\r\nColorAncestors=7798844\r\nNegative=-16777208\r\n"));
    const IniFile again(path);
    EXPECT_EQ(again.ReadString(QStringLiteral("PreferencesBackup"), QStringLiteral("BackupFolder"), {}),
              QStringLiteral("D:\\Veiligheidskopieën"));
    EXPECT_EQ(again.ReadInteger(QStringLiteral("PreferencesScreen"), QStringLiteral("Negative"), 0),
              -16777208);
}

TEST_F(IniFileTest, WrittenValuesReadBackAsTheFileWouldGiveThem)
{
    const QString path = PathOf(QStringLiteral("rb.ini"));
    IniFile ini(path);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("Padded"), QStringLiteral("  inner  "));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("Empty"), QString());
    // The value is trimmed as soon as it is written, not just when the file is read again. Code
    // that reads before UpdateFile thus gets the same text as after a reload.
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Padded"), {}), QStringLiteral("inner"));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("Empty")));
    ini.UpdateFile();
    const IniFile again(path);
    EXPECT_EQ(again.ReadString(QStringLiteral("S"), QStringLiteral("Padded"), {}), QStringLiteral("inner"));
    EXPECT_EQ(again.ReadString(QStringLiteral("S"), QStringLiteral("Empty"), QStringLiteral("d")), QString());
}

TEST_F(IniFileTest, LineBreaksInAValueCannotForgeLines)
{
    const QString path = PathOf(QStringLiteral("inj.ini"));
    IniFile ini(path);
    // Written unchanged, this value would add a Profile section with an Ini key to the file. Each
    // CR and each LF becomes one space instead, so CR LF leaves two spaces after Jan and the
    // single LF leaves one before Ini.
    ini.WriteString(QStringLiteral("PreferencesUser"), QStringLiteral("Name"),
                    QStringLiteral("Jan\r\n[Profile]\nIni=..\\..\\evil.ini"));
    ini.UpdateFile();
    const IniFile again(path);
    EXPECT_EQ(again.ReadSections(), QStringList({QStringLiteral("PreferencesUser")}));
    EXPECT_EQ(again.ReadSection(QStringLiteral("PreferencesUser")), QStringList({QStringLiteral("Name")}));
    EXPECT_EQ(again.ReadString(QStringLiteral("PreferencesUser"), QStringLiteral("Name"), {}),
              QStringLiteral("Jan  [Profile] Ini=..\\..\\evil.ini"));
}

TEST_F(IniFileTest, NamesTheFileCannotHoldAreRefused)
{
    IniFile ini(PathOf(QStringLiteral("names.ini")));
    const QString ok = QStringLiteral("Ok");
    // An empty or blank name would leave nothing between the brackets, a closing bracket would end
    // the header early, and a line break would split it in two.
    const QString badSections[] = {QString(), QStringLiteral("  "), QStringLiteral("a]b"),
                                   QStringLiteral("a\nb")};
    for (const QString& section : badSections)
        EXPECT_THROW(ini.WriteString(section, ok, ok), StwError) << section.toStdString();
    // An equals sign would move the split between key and value, a leading bracket would make the
    // line look like a header, and a leading semicolon would turn it into a comment.
    const QString badKeys[] = {QString(), QStringLiteral("a=b"), QStringLiteral("[x"), QStringLiteral(";x"),
                               QStringLiteral("a\rb")};
    for (const QString& key : badKeys)
        EXPECT_THROW(ini.WriteString(ok, key, ok), StwError) << key.toStdString();
    // The names are checked before anything is stored: even the calls with a valid section and a
    // bad key must not leave that section behind.
    EXPECT_TRUE(ini.ReadSections().isEmpty());
}

TEST_F(IniFileTest, EraseSectionRemovesItsLinesUpToTheNextSection)
{
    const QString path =
        Put(QStringLiteral("er.ini"), "[Keep1]\r\na=1\r\n\r\n[DefaultAnswer]\r\n3=6\r\n; note\r\n"
                                      "7=2\r\n\r\n[Keep2]\r\nb=2\r\n[defaultanswer]\r\n9=1\r\n");
    IniFile ini(path);
    // Both sections of this name have to go. If only the first were removed, the later
    // [defaultanswer] would become the first of its name and its key 9 would come to light.
    // Comments and blank lines inside the section go with it, while the blank line above its
    // header belongs to Keep1 and stays.
    ini.EraseSection(QStringLiteral("DEFAULTANSWER"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("DefaultAnswer")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("DefaultAnswer"), QStringLiteral("3"), -1), -1);
    ini.EraseSection(QStringLiteral("NotThere"));
    ini.UpdateFile();
    EXPECT_EQ(Get(path), QByteArray("[Keep1]\r\na=1\r\n\r\n[Keep2]\r\nb=2\r\n"));
}

TEST_F(IniFileTest, DeleteKeyRemovesEveryLineOfTheKey)
{
    const QString path = Put(QStringLiteral("dk.ini"), "[S]\r\na=1\r\nb=2\r\nA=3\r\n[T]\r\na=4\r\n");
    IniFile ini(path);
    // Removing only the first line would uncover A=3, which had been hidden behind a=1. The same
    // key in section T is untouched, and deleting a missing key or from a missing section does
    // nothing.
    ini.DeleteKey(QStringLiteral("s"), QStringLiteral("a"));
    ini.DeleteKey(QStringLiteral("S"), QStringLiteral("missing"));
    ini.DeleteKey(QStringLiteral("Missing"), QStringLiteral("a"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("a")));
    ini.UpdateFile();
    EXPECT_EQ(Get(path), QByteArray("[S]\r\nb=2\r\n[T]\r\na=4\r\n"));
}

// ---- encodings ----------------------------------------------------------

struct EncodingCase
{
    const char* name;
    IniFile::Encoding encoding;
    QByteArray (*encode)(const QString&);
};

// The byte order mark is added only on request, since QStringEncoder writes none by default. That
// is how one helper makes both UTF-8 variants.
QByteArray WithQt(const QString& text, QStringConverter::Encoding e, bool bom)
{
    QStringEncoder encoder(e, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder(text);
}

// Encodes by hand because Qt's built-in encodings do not include Windows-1252. A character outside
// the table fails the test instead of being replaced without notice.
QByteArray Cp1252(const QString& text)
{
    // Only the few characters the tests use, straight from the code page chart.
    QByteArray out;
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            out.append(static_cast<char>(c.unicode()));
        else if (c == u'ë')
            out.append('\xEB');
        else if (c == u'€')
            out.append('\x80');
        else if (c == u'ß')
            out.append('\xDF');
        else
            ADD_FAILURE() << "no test byte for U+" << int(c.unicode());
    }
    return out;
}

// Three of the encodings announce themselves with a byte order mark. The last two have none and
// are told apart by content: bytes that are valid UTF-8 count as UTF-8, others as Windows-1252.
const EncodingCase EncodingCases[] = {
    {"UTF-16LE", IniFile::Encoding::Utf16Le,
     [](const QString& t) { return WithQt(t, QStringConverter::Utf16LE, true); }},
    {"UTF-16BE", IniFile::Encoding::Utf16Be,
     [](const QString& t) { return WithQt(t, QStringConverter::Utf16BE, true); }},
    {"UTF-8 BOM", IniFile::Encoding::Utf8Bom,
     [](const QString& t) { return WithQt(t, QStringConverter::Utf8, true); }},
    {"UTF-8", IniFile::Encoding::Utf8,
     [](const QString& t) { return WithQt(t, QStringConverter::Utf8, false); }},
    {"1252", IniFile::Encoding::Ansi, Cp1252},
};

TEST_F(IniFileTest, EachEncodingIsReadAndWrittenBackInKind)
{
    const QString before = QStringLiteral("[PreferencesBackup]\r\nBackupFolder=C:\\Veiligheidskopieën\r\n"
                                          "[Straße]\r\nSign=€\r\nOld=1\r\n");
    // Differs from the text before in one digit only, so the comparison at the end shows that the
    // mark, the encoding and all other characters survived the update.
    const QString after = QStringLiteral("[PreferencesBackup]\r\nBackupFolder=C:\\Veiligheidskopieën\r\n"
                                         "[Straße]\r\nSign=€\r\nOld=2\r\n");
    for (const EncodingCase& c : EncodingCases) {
        const QString path = Put(QStringLiteral("enc.ini"), c.encode(before));
        IniFile ini(path);
        EXPECT_EQ(ini.FileEncoding(), c.encoding) << c.name;
        EXPECT_EQ(ini.ReadString(QStringLiteral("PreferencesBackup"), QStringLiteral("BackupFolder"), {}),
                  QStringLiteral("C:\\Veiligheidskopieën"))
            << c.name;
        // Section lookup without case has to work outside ASCII as well, here with a name that
        // contains ß.
        EXPECT_EQ(ini.ReadString(QStringLiteral("STRAßE"), QStringLiteral("sign"), {}), QStringLiteral("€"))
            << c.name;
        ini.WriteInteger(QStringLiteral("Straße"), QStringLiteral("Old"), 2);
        ini.UpdateFile();
        EXPECT_EQ(Get(path), c.encode(after)) << c.name;
    }
}

TEST_F(IniFileTest, PlainAsciiAndEmptyFilesReadAsUtf8)
{
    // ASCII bytes are the same in UTF-8 and Windows-1252, so the content cannot decide; UTF-8 is
    // the answer, and also for a file of no bytes at all.
    EXPECT_EQ(IniFile(Put(QStringLiteral("a.ini"), "[A]\r\nk=v\r\n")).FileEncoding(),
              IniFile::Encoding::Utf8);
    EXPECT_EQ(IniFile(Put(QStringLiteral("z.ini"), QByteArray())).FileEncoding(), IniFile::Encoding::Utf8);
}

TEST_F(IniFileTest, InvalidUtf8IsTakenForWindows1252)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString value;
    };
    // These bytes may look like UTF-8 to a lenient decoder but are not valid: C0 AF is a slash in
    // two bytes where one suffices, ED A0 80 encodes a surrogate, and C3 at the end of the file
    // lacks its second byte. Each byte is then read as one Windows-1252 character, so ED A0 80
    // gives í, a no-break space and €.
    const Case cases[] = {
        {"lone accented letter", QByteArray("[S]\r\nk=Ren\xE9\r\n"), QStringLiteral("René")},
        {"overlong slash", QByteArray("[S]\r\nk=\xC0\xAF\r\n"), QStringLiteral("À¯")},
        {"encoded surrogate", QByteArray("[S]\r\nk=\xED\xA0\x80\r\n"), QStringLiteral("í\u00A0€")},
        {"cut-off sequence", QByteArray("[S]\r\nk=\xC3"), QStringLiteral("Ã")},
    };
    for (const Case& c : cases) {
        const IniFile ini(Put(QStringLiteral("bad.ini"), c.bytes));
        EXPECT_EQ(ini.FileEncoding(), IniFile::Encoding::Ansi) << c.name;
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), {}), c.value) << c.name;
    }
}

TEST_F(IniFileTest, AnsiFileTakesUtf8WhenATextNeedsIt)
{
    const QString path = Put(QStringLiteral("up.ini"), "[PreferencesUser]\r\nName=Jos\xE9\r\n");
    IniFile ini(path);
    // Windows-1252 has no Ł or ź. The file can hold only one encoding, so the whole of it changes:
    // the é that was the single byte E9 is written as C3 A9. No byte order mark is added.
    ini.WriteString(QStringLiteral("PreferencesUser"), QStringLiteral("Place"), QStringLiteral("Łódź"));
    ini.UpdateFile();
    EXPECT_EQ(ini.FileEncoding(), IniFile::Encoding::Utf8);
    EXPECT_EQ(Get(path),
              QByteArray("[PreferencesUser]\r\nName=Jos\xC3\xA9\r\nPlace=\xC5\x81\xC3\xB3\x64\xC5\xBA\r\n"));
}

TEST_F(IniFileTest, LfAndCrLineEndsAreReadAndWrittenAsCrLf)
{
    const QString path = Put(QStringLiteral("lf.ini"), "[A]\nx=1\n[B]\ry=2");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("x"), 0), 1);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("B"), QStringLiteral("y"), 0), 2);
    // Nothing was changed, yet the update still writes the file with CR LF throughout and also
    // ends the last line, which had no line end.
    ini.UpdateFile();
    EXPECT_EQ(Get(path), QByteArray("[A]\r\nx=1\r\n[B]\r\ny=2\r\n"));
}

// ---- the file on disk ---------------------------------------------------

TEST_F(IniFileTest, ReadOnlyFileIsRefusedAndKeptIntact)
{
    const QString path = Put(QStringLiteral("ro.ini"), MixedFile);
    // Replacing a file by renaming another over it needs rights on the folder only, so the file's
    // own mode has to be respected separately.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    IniFile ini(path);
    ini.WriteString(QStringLiteral("Main"), QStringLiteral("Language"), QStringLiteral("english"));
    try {
        ini.UpdateFile();
        FAIL() << "a read-only file was written";
    } catch (const StwError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to write to ") + path);
    }
    EXPECT_EQ(Get(path), MixedFile);
    // The listing shows that the refused update left no temporary file behind.
    EXPECT_EQ(FolderEntries(), QStringList({QStringLiteral("ro.ini")}));
}

TEST_F(IniFileTest, UnwritablePlacesThrowNamingTheFile)
{
    Put(QStringLiteral("plain"), "x");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.ini")));
    const QString paths[] = {
        PathOf(QStringLiteral("missing/sub/x.ini")), // no such folder
        PathOf(QStringLiteral("plain/x.ini")),       // a file where a folder should be
        PathOf(QStringLiteral("folder.ini")),        // a folder where the file should be
    };
    for (const QString& path : paths) {
        // Neither opening such a path nor writing values in memory throws; the failure comes out
        // at UpdateFile, with the path in its message.
        IniFile ini(path);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        try {
            ini.UpdateFile();
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const StwError& e) {
            EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
        }
    }
    // The folder that sits where the file should be must not be replaced, and the missing folders
    // must not be created.
    EXPECT_TRUE(QFileInfo(PathOf(QStringLiteral("folder.ini"))).isDir());
    EXPECT_EQ(FolderEntries(), QStringList({QStringLiteral("folder.ini"), QStringLiteral("plain")}));
}

TEST_F(IniFileTest, RewriteKeepsMode)
{
    const QString path = Put(QStringLiteral("real.ini"), "[S]\r\nk=1\r\n");
    // Mode 0640 differs from the 0644 and 0600 that newly made files commonly get, so a
    // replacement that forgot to copy the mode would be noticed.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    IniFile ini(path);
    ini.WriteInteger(QStringLiteral("S"), QStringLiteral("k"), 2);
    ini.UpdateFile();
    EXPECT_EQ(Get(path), QByteArray("[S]\r\nk=2\r\n"));
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits from st_mode and keeps the permission and special bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(FolderEntries(), QStringList({QStringLiteral("real.ini")}));
}

// A settings file that is a symbolic link is neither read nor rewritten through
// it, nor replaced: the caller is told, the link and its target stay.
TEST_F(IniFileTest, ALinkIsNeitherFollowedNorReplaced)
{
    const QString target = Put(QStringLiteral("real.ini"), "[S]\r\nk=1\r\n");
    const QString link = PathOf(QStringLiteral("link.ini"));
    ASSERT_TRUE(QFile::link(target, link));
    IniFile ini(link);
    // A failed read does not throw in the constructor. The object is left empty with ReadError
    // set, so the integer below comes back as the default 0 and not as the 1 in the target.
    EXPECT_EQ(ini.ReadError(), QStringLiteral("Kan bestand niet lezen (is een symbolische koppeling): ") + link);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("k"), 0), 0);
    ini.WriteInteger(QStringLiteral("S"), QStringLiteral("k"), 2);
    try {
        ini.UpdateFile();
        ADD_FAILURE() << "a link was rewritten";
    } catch (const StwError& e) {
        // UpdateFile refuses with the same text that explained the failed read. Going ahead would
        // save an object that never held the file's real contents.
        EXPECT_EQ(e.Message(), ini.ReadError());
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Get(target), QByteArray("[S]\r\nk=1\r\n"));
    EXPECT_EQ(FolderEntries(), QStringList({QStringLiteral("link.ini"), QStringLiteral("real.ini")}));
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndIsCreatedOnUpdate)
{
    const QString path = PathOf(QStringLiteral("Stirwen.ini"));
    IniFile ini(path);
    // A file that does not exist is no error: it reads as empty and gives the defaults. Neither
    // opening nor reading creates it, but UpdateFile does, even with nothing to write, and then
    // leaves a file of zero bytes.
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Profile")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Profile"), QStringLiteral("Ini"), QStringLiteral("Stirwen.ini")),
              QStringLiteral("Stirwen.ini"));
    EXPECT_FALSE(QFile::exists(path));
    ini.UpdateFile();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(Get(path), QByteArray());
}

TEST_F(IniFileTest, ChangesStayInMemoryUntilUpdate)
{
    const QString path = Put(QStringLiteral("mem.ini"), "[S]\r\nk=1\r\n");
    {
        // The inner scope destroys the object with a change still pending, which shows that the
        // destructor does not save. Without UpdateFile the change is lost.
        IniFile ini(path);
        ini.WriteInteger(QStringLiteral("S"), QStringLiteral("k"), 2);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("k"), 0), 2);
    }
    EXPECT_EQ(Get(path), QByteArray("[S]\r\nk=1\r\n"));
}

} // namespace

// ---- bounded reading ----------------------------------------------------

namespace {

// The process's address space now, in bytes.
rlim_t AddressSpaceInUse()
{
    // The first number in statm is the total size of the process in pages, hence the
    // multiplication by the page size. A failure gives 0, which the caller treats as an error.
    FILE* f = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (f) {
        if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE));
}

// The memory tests run their check in a fresh run of this test binary, started
// with the test alone and this variable naming the file: a fork would inherit
// whatever heap the tests before it grew, and that would widen the limit.
constexpr char kMemoryChild[] = "STIRWEN_INI_MEMORY_CHILD";

// In the fresh run: limits the address space to what is in use now plus
// headroom bytes, runs check on the file, removes the run's own folder and ends
// the process with the check's code. In the test's own run it returns at once.
void InMemoryChild(QTemporaryDir& own, rlim_t headroom, const std::function<int(const QString&)>& check)
{
    const char* path = std::getenv(kMemoryChild);
    if (!path) return;
    // Measured right before the limit is set, because RLIMIT_AS counts everything already mapped.
    // The codes 101 and 102 stand for a failed preparation and lie outside the 0 to 4 that the
    // check itself returns.
    const rlim_t used = AddressSpaceInUse();
    if (used == 0) ::_exit(101);
    const rlimit limit{used + headroom, used + headroom};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(102);
    const int code = check(QString::fromLocal8Bit(path));
    // _exit runs no destructors, so the temporary folder of the fresh run has to be removed by
    // hand.
    own.remove();
    ::_exit(code);
}

// Runs the current test again in a fresh run for the file; answers the run's
// exit code (200 for a crash, an abort or a hang).
int InFreshRun(const QString& path)
{
    // Suite and test name joined by a dot select this one test in the new process. There the
    // variable is set, so InMemoryChild ends the process before it gets back here and the test
    // cannot keep starting itself.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromUtf8(test->test_suite_name()) + u'.' + QString::fromUtf8(test->name());
    const ChildRunResult run = RunTestChild(name, {{QString::fromLatin1(kMemoryChild), path}});
    if (!run.normalExit) return 200;
    // The child's output is added to the failure because its own checks are otherwise visible only
    // as a number.
    if (run.exitCode != 0) ADD_FAILURE() << run.output.toStdString();
    return run.exitCode;
}

// 0 when the file reads as nothing, with error as its reason and as UpdateFile's
// refusal; a code for what went wrong otherwise.
int RefusedWith(const QString& path, const QString& error)
{
    // Answers with a code instead of using EXPECT, since in a fresh run the exit code is what
    // reaches the parent. 1 is another read error, 2 means sections were found, 3 that UpdateFile
    // did not throw, and 4 that it threw with another message.
    IniFile ini(path);
    if (ini.ReadError() != error) return 1;
    if (!ini.ReadSections().isEmpty()) return 2;
    try {
        ini.UpdateFile();
        return 3;
    } catch (const StwError& e) {
        return e.Message() == error ? 0 : 4;
    }
}

} // namespace

TEST_F(IniFileTest, AHugeFileIsRefusedBeforeItIsRead)
{
    // 2 GiB without disk space; the reader may not even allocate a part of it.
    InMemoryChild(m_dir, rlim_t(64) << 20, [](const QString& path) {
        return RefusedWith(path, QStringLiteral("Kan bestand niet lezen (te groot): ") + path);
    });
    const QString path = Put(QStringLiteral("huge.ini"), "[S]\r\nk=1\r\n");
    // Extending a file with truncate leaves a hole that takes up no disk blocks but counts fully
    // in its size.
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), off_t(2) << 30), 0);
    EXPECT_EQ(InFreshRun(path), 0);
    EXPECT_EQ(QFileInfo(path).size(), qint64(2) << 30) << "the file is left as it was";
}

TEST_F(IniFileTest, TheSizeCapIsExact)
{
    const QString path = Put(QStringLiteral("edge.ini"), "[S]\r\nk=1\r\n");
    // The first line pair stays at the start and the rest up to the cap is filled with zero bytes.
    // A file of exactly MaxFileSize must still load and give k as 1; one byte more, set further
    // down, is refused.
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), off_t(IniFile::MaxFileSize)), 0);
    {
        IniFile ini(path);
        EXPECT_EQ(ini.ReadError(), QString());
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("k"), 0), 1);
    }
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), off_t(IniFile::MaxFileSize) + 1), 0);
    EXPECT_EQ(RefusedWith(path, QStringLiteral("Kan bestand niet lezen (te groot): ") + path), 0);
}

TEST_F(IniFileTest, RunningOutOfMemoryWhileReadingIsAnErrorNotAnAbort)
{
    // Within the cap, but more than the memory left to the fresh run.
    InMemoryChild(m_dir, rlim_t(2) << 20, [](const QString& path) {
        return RefusedWith(path, QStringLiteral("Kan bestand niet lezen (onvoldoende geheugen): ") + path);
    });
    const QString path = Put(QStringLiteral("big.ini"), QByteArray("[S]\r\nk=") + QByteArray(6 << 20, 'x'));
    EXPECT_EQ(InFreshRun(path), 0);
}

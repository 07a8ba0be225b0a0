/*
 * Checks extendedFile from both sides: reading text from files and strings, and writing it to
 * files, strings or a message sink. Open decides between reading and writing, while the mode given
 * to the constructor decides what becomes of an existing target. A reader holds a position and a
 * line number that marks save and restore, and joined libraries keep their own line counts. A file
 * writer leaves the target alone until Close, so the write tests look at the folder before Close,
 * after it and without it. The last two tests fork a child process, because a file size limit and
 * a kill would otherwise hit the test program itself.
 */
#include "reports/ExtendedFile.h"

#include "platform/StwError.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"
#include "support/TextBytes.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

class Messages : public ReportMessageSink
{
public:
    // Stores each call as its own item, so the tests also see how a text is cut into messages and
    // not just what it says.
    void ReportMessage(const QString& text) override { Lines << text; }
    QStringList Lines;
};

// fromUtf16 without a length stops at the first NUL. Texts with a NUL inside go through Un, which
// takes the length from the array and leaves off only the closing NUL.
QString U(const char16_t* s) { return QString::fromUtf16(s); }
// A text with NUL characters inside.
template <std::size_t N> QString Un(const char16_t (&s)[N]) { return QStringView(s, qsizetype(N - 1)).toString(); }

// Reads the whole text of a reader.
QString ReadAll(extendedFile& in)
{
    QString text;
    // GetChar gives 0 at the end, but also for a NUL inside the text, so this returns only what
    // stands before the first NUL.
    for (char16_t c = in.GetChar(); c != 0; c = in.GetChar())
        text += QChar(c);
    return text;
}

// Copies a template the way the engine copies plain text: white space through
// CopyWhitespace, "_BLOK" taken as a structural tag (followed by SkipLineBreak),
// every other code unit written as it is.
QString CopyTemplate(const QString& source)
{
    QString templ = source;
    QString output;
    extendedFile in(templ, extendedFile::TextMode);
    extendedFile out(output, extendedFile::TextMode);
    EXPECT_EQ(in.Open("rb"), 1);
    EXPECT_EQ(out.Open("w"), 1);
    for (;;) {
        // CopyWhitespace writes the blanks it keeps to out and returns the first unit that is not
        // blank, which has then been read already. That unit must be handled here, or it would be
        // lost.
        const char16_t c = in.CopyWhitespace(out);
        if (c == 0) break;
        if (c == u'_') {
            QString word(QChar(u'_'));
            char16_t w;
            while ((w = in.GetChar()) != 0 && QChar(w).isLetter())
                word += QChar(w);
            // The loop has read one unit too many: for "_BLOK B" it stops on the space. That unit
            // goes back so the next step sees it. At the end of the text w is 0, and giving back 0
            // does nothing.
            in.UngetChar(w);
            if (word == u"_BLOK") {
                // Must come directly after the tag, while the reader stands behind it. It removes
                // the rest of the line if nothing but blanks follow, and otherwise puts the reader
                // back where it was.
                in.SkipLineBreak();
                continue;
            }
            out.WriteText(word);
            continue;
        }
        out.Write(c);
    }
    return output;
}

void WriteOneByOne(extendedFile& out, const QString& text)
{
    // A character outside the BMP goes out in two calls, U+1F600 as D83D and then DE00. The writer
    // has to hold on to the first half until it has seen what comes next.
    for (const QChar c : text)
        out.Write(char16_t(c.unicode()));
}

QStringList FolderNames(const QString& folder)
{
    // Hidden and system entries are included so that a temporary file left by a writer shows up,
    // whatever its name. Sorting by name makes the result fit for a direct comparison.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void SetOldDate(const QString& path)
{
    // A date far in the past. A file that is written again gets the present time, so an unchanged
    // 1000000000 proves that it was left alone, even if the new contents would have been the same.
    struct utimbuf times{1000000000, 1000000000};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

time_t ModifiedSeconds(const QString& path)
{
    struct stat st{};
    // lstat looks at the name itself and does not follow a link. The -1 for a missing file cannot
    // be mistaken for the date set above.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return st.st_mtime;
}

} // namespace

// ---- Reading ----

TEST(ExtendedFileRead, EncodingsReadAsTheSameText)
{
    TempDir dir;
    const QString text = U(u"Régel één\r\nTwee: «x»\n");
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    QByteArray ansi = text.toLatin1(); // all of the text lies in Windows-1252 too
    // The last case has no mark to go by. Its byte E9 for "é" is followed by "g", which is not
    // valid UTF-8, so the reader can tell it from the first case and fall back to ANSI.
    const Case cases[] = {
        {"utf8", text.toUtf8()},
        {"utf8bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"utf16be", kUtf16BeBom + Utf16Be(text)},
        {"utf16le", kUtf16LeBom + Utf16Le(text)},
        {"ansi", ansi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString path = dir.Write(QString::fromLatin1(c.name) + ".qsj", c.bytes);
        extendedFile in(path, extendedFile::Overwrite);
        ASSERT_EQ(in.Open("rb"), 1);
        EXPECT_EQ(in.GetState(), extendedFile::Reading);
        EXPECT_EQ(ReadAll(in), text);
        EXPECT_EQ(in.Line(), 3);
    }
}

TEST(ExtendedFileRead, RefusedFilesGiveZeroAndReachTheWorker)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool message;
    };
    // The mark FF FE 00 00 begins with the UTF-16 mark FF FE, so a reader that tests the shorter
    // mark first would take this file for UTF-16. The length 8 is given because the bytes contain
    // NULs, at which QByteArray would otherwise stop.
    const Case cases[] = {
        {"utf32.qsj", QByteArray("\xFF\xFE\x00\x00" "A\x00\x00\x00", 8), true},
        {"empty.qsj", QByteArray(), false},
        {"missing.qsj", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString path = dir.FilePath(QString::fromLatin1(c.name));
        if (QByteArray(c.name) != "missing.qsj") dir.Write(QString::fromLatin1(c.name), c.bytes);
        Messages worker;
        extendedFile in(path, extendedFile::IfNewer);
        // Set before Open, because the refusal is reported while the file is being opened.
        in.ZetWorker(&worker);
        EXPECT_EQ(in.Open("rb"), 0);
        EXPECT_EQ(in.GetChar(), 0);
        if (c.message)
            EXPECT_EQ(worker.Lines, QStringList{QStringLiteral("Stirwen kan geen UTF32-bestanden lezen\r\n")});
        else
            EXPECT_TRUE(worker.Lines.isEmpty());
    }
}

TEST(ExtendedFileRead, GetUngetCountLinesAndStoreTheGivenUnit)
{
    QString text = Un(u"a\nb\0c");
    extendedFile in(text, extendedFile::TextMode);
    ASSERT_EQ(in.Open("r"), 1);
    in.UngetChar(u'x'); // nothing before the start
    EXPECT_EQ(in.GetChar(), u'a');
    EXPECT_EQ(in.GetChar(), u'\n');
    EXPECT_EQ(in.Line(), 2);
    in.UngetChar(u'\n');
    // Giving back a line feed lowers the line count again; without that, reading it a second time
    // would count the same line twice.
    EXPECT_EQ(in.Line(), 1);
    EXPECT_EQ(in.GetChar(), u'\n');
    EXPECT_EQ(in.GetChar(), u'b');
    // The given unit is stored in the reader's own text, in place of the "b" that was read there.
    // The check on text at the end shows that the caller's string keeps its "b".
    in.UngetChar(u'Q'); // a different unit can be given back
    EXPECT_EQ(in.GetChar(), u'Q');
    EXPECT_EQ(in.GetChar(), 0);  // a NUL inside the text ends it
    in.UngetChar(0);             // giving back 0 does nothing
    EXPECT_EQ(in.GetChar(), 0);  // nothing after the NUL is ever read
    EXPECT_EQ(in.GetChar(), 0);
    EXPECT_EQ(in.Line(), 2);
    EXPECT_EQ(text, Un(u"a\nb\0c")) << "the caller's text is not changed by a reader";
}

TEST(ExtendedFileRead, MarksAndNextNonBlank)
{
    QString text = U(u" \t\r\n  x\n\u3000y");
    extendedFile in(text, extendedFile::TextMode);
    ASSERT_EQ(in.Open("r"), 1);
    StwMark start;
    // A mark holds both the position and the line. Going back by position alone would leave the
    // count where reading had brought it.
    in.SetMark(start);
    EXPECT_EQ(start.Position, 0);
    EXPECT_EQ(start.Line, 1);
    EXPECT_EQ(in.NextNonBlank(), u'x');
    EXPECT_EQ(in.Line(), 2);
    StwMark afterX;
    in.SetMark(afterX);
    EXPECT_EQ(in.NextNonBlank(), u'y'); // U+3000 is white space
    EXPECT_EQ(in.NextNonBlank(), 0);
    in.GotoMark(afterX);
    EXPECT_EQ(in.Line(), 2);
    EXPECT_EQ(in.GetChar(), u'\n');
    in.GotoMark(start);
    EXPECT_EQ(in.Line(), 1);
    EXPECT_EQ(in.GetChar(), u' ');
}

TEST(ExtendedFileRead, BlankClass)
{
    for (char16_t c : {u' ', u'\t', u'\n', u'\v', u'\f', u'\r', u'\u2003', u'\u3000', u'\u2028'})
        EXPECT_TRUE(extendedFile::IsBlank(c)) << int(c);
    // Below 256 only the C-locale blanks count.
    for (char16_t c : {u'a', u'_', u'\0', u'\u00A0', u'\u0085', u'\u00E9', u'\uFEFF'})
        EXPECT_FALSE(extendedFile::IsBlank(c)) << int(c);
}

// ---- Joining libraries ----

TEST(ExtendedFileJoin, LibraryLinesCountFromOneInTheirOwnFile)
{
    TempDir dir;
    QString main = dir.Write("main.qsj", "r1\nr2\nlast");
    const QString lib = dir.Write("lib.qsjl", "l1\r\nl2\r\nERROR\r\nl4");
    extendedFile in(main, extendedFile::IfNewer);
    ASSERT_EQ(in.Open("rb"), 1);
    ASSERT_EQ(in.Join(lib), 1);
    // The main text ends without a line break, and a CR LF stands between it and the library.
    // Without it "last" and "l1" would run together on one line.
    const QString all = ReadAll(in);
    EXPECT_EQ(all, QStringLiteral("r1\nr2\nlast\r\nl1\r\nl2\r\nERROR\r\nl4"));

    struct Case
    {
        const char* find;
        int line;
        QString file;
    };
    const Case cases[] = {
        {"r1", 1, QString()}, {"last", 3, QString()}, {"l1", 1, lib}, {"ERROR", 3, lib}, {"l4", 4, lib},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find);
        // A mark as it is made by default stands for the start of the text. From there the loop
        // below reads up to the unit just before the text looked for.
        in.GotoMark(StwMark{});
        const QString want = QString::fromLatin1(c.find);
        const qsizetype at = all.indexOf(want);
        for (qsizetype i = 0; i < at; ++i)
            in.GetChar();
        EXPECT_EQ(in.CurrentLine(), c.line);
        EXPECT_EQ(in.CurrentFileName(), c.file);
    }
}

TEST(ExtendedFileJoin, TheLineTableGrowsPastNineteenTexts)
{
    TempDir dir;
    QString main = dir.Write("main.qsj", "main\n");
    extendedFile in(main, extendedFile::IfNewer);
    ASSERT_EQ(in.Open("rb"), 1);
    const int libraries = 30;
    for (int i = 0; i < libraries; ++i) {
        const QString lib = dir.Write(QStringLiteral("lib%1.qsjl").arg(i), QStringLiteral("a%1\nb%1\n").arg(i).toUtf8());
        ASSERT_EQ(in.Join(lib), 1) << i;
    }
    EXPECT_EQ(in.LineTable().Count(), libraries + 2);
    // Line 2 of the last library.
    const QString all = ReadAll(in);
    in.GotoMark(StwMark{});
    const qsizetype at = all.indexOf(QStringLiteral("b29"));
    for (qsizetype i = 0; i < at; ++i)
        in.GetChar();
    EXPECT_EQ(in.CurrentLine(), 2);
    EXPECT_EQ(in.CurrentFileName(), dir.FilePath("lib29.qsjl"));
}

TEST(ExtendedFileJoin, OnlyFileReadersJoin)
{
    TempDir dir;
    const QString lib = dir.Write("lib.qsjl", "x");
    QString text = QStringLiteral("t");
    extendedFile textReader(text, extendedFile::TextMode);
    ASSERT_EQ(textReader.Open("r"), 1);
    // A reader over a string and a writer have no file text to which a library can be added. They
    // answer 0, and nothing is thrown.
    EXPECT_EQ(textReader.Join(lib), 0);

    QString output;
    extendedFile writer(output, extendedFile::TextMode);
    ASSERT_EQ(writer.Open("w"), 1);
    EXPECT_EQ(writer.Join(lib), 0);

    QString main = dir.Write("main.qsj", "m");
    extendedFile reader(main, extendedFile::Overwrite);
    ASSERT_EQ(reader.Open("rb"), 1);
    EXPECT_EQ(reader.Join(dir.FilePath("missing.qsjl")), 0);
    // The sink is attached after the try with the missing file, so the single message counted
    // below comes from the UTF-32 library. These bytes start with the big-endian mark, the
    // counterpart of the one in the reading test.
    Messages worker;
    reader.ZetWorker(&worker);
    const QString utf32 = dir.Write("u32.qsjl", QByteArray("\x00\x00\xFE\xFF\x00\x00\x00\x41", 8));
    EXPECT_EQ(reader.Join(utf32), 0);
    EXPECT_EQ(worker.Lines.size(), 1);
    EXPECT_EQ(ReadAll(reader), QStringLiteral("m")) << "a refused library adds nothing";
}

// ---- Copying white space ----

TEST(ExtendedFileCopy, WhitespaceAfterLineFeeds)
{
    struct Case
    {
        const char16_t* in;
        const char16_t* out;
    };
    // After a copied line feed, spaces and tabs are dropped, and so is one other blank that ends
    // that run. In "A\n\n  B" the second line feed is that blank, after which the two spaces are
    // copied. In "A\r\n\r\nB" the second CR ends the run and is dropped, and the line feed behind
    // it is then copied by itself.
    const Case cases[] = {
        {u"A\n\n  B", u"A\n  B"},            // the second line feed ends the dropped run
        {u"A\n  B", u"A\nB"},                // indentation after a copied line feed goes
        {u"A\r\n\r\nB", u"A\r\n\nB"},        // CR LF ends: the empty line leaves a lone LF
        {u"A\n\nB", u"A\nB"},                // LF ends: the empty line disappears
        {u"A \t B", u"A \t B"},              // blanks between items are copied
        {u"A\n\t \n\tB", u"A\n\tB"},         // indentation, a line feed, indentation
        {u"A\n   ", u"A\n"},                 // trailing indentation at the end
        {u"  A", u"  A"},                    // leading blanks without a line feed stay
        {u"A\n \u3000B", u"A\nB"},      // a Unicode blank that ends the indentation is dropped
    };
    for (const Case& c : cases) {
        // Percent-encoding makes the blanks readable in a failure message, where a tab or a line
        // feed would not be visible.
        SCOPED_TRACE(QString::fromUtf16(c.in).toUtf8().toPercentEncoding().constData());
        EXPECT_EQ(CopyTemplate(QString::fromUtf16(c.in)), QString::fromUtf16(c.out));
    }
}

TEST(ExtendedFileCopy, LineOfOnlyABlockTagLeavesNothing)
{
    struct Case
    {
        const char16_t* in;
        const char16_t* out;
    };
    // In the first case the indentation before the tag, its line break and the four spaces before
    // B all go. In the last, the empty line after the tag keeps its line feed, and because that
    // one is copied, the indentation behind it is dropped. In "A _BLOK B" the spaces on both sides
    // stay, which leaves two.
    const Case cases[] = {
        {u"A\n    _BLOK\n    B\n", u"A\nB\n"},
        {u"A\r\n\t_BLOK \t\r\n\tB", u"A\r\nB"},
        {u"A _BLOK B", u"A  B"},      // text follows: the place is restored
        {u"A\n_BLOK", u"A\n"},         // at the end of the template
        {u"A\n  _BLOK\n\n  B", u"A\n\nB"}, // only the tag's own line break goes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.in).toUtf8().toPercentEncoding().constData());
        EXPECT_EQ(CopyTemplate(QString::fromUtf16(c.in)), QString::fromUtf16(c.out));
    }
}

// ---- Writing ----

TEST(ExtendedFileWrite, Utf8WithoutByteOrderMarkByteForByte)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        QString text;
        QByteArray bytes;
    };
    // Half a surrogate pair becomes U+FFFD, the bytes EF BF BD. In "two highs" the first half is
    // alone and is replaced, while the second still joins the low half after it. The literal "b"
    // stands apart because \xD800b would be read as one longer number.
    const Case cases[] = {
        {"ascii", QStringLiteral("abc\r\n"), QByteArray("abc\r\n")},
        {"latin", U(u"é"), QByteArray("\xC3\xA9")},
        {"bmp", U(u"\u20AC\uFEFF"), QByteArray("\xE2\x82\xAC\xEF\xBB\xBF")},
        {"pair", U(u"\U0001F600x"), QByteArray("\xF0\x9F\x98\x80x")},
        {"lone high", U(u"a\xD800" "b"), QByteArray("a\xEF\xBF\xBD" "b")},
        {"lone low", U(u"\xDC00"), QByteArray("\xEF\xBF\xBD")},
        {"high at end", U(u"z\xD83D"), QByteArray("z\xEF\xBF\xBD")},
        {"two highs", U(u"\xD800\xD83D\xDE00"), QByteArray("\xEF\xBF\xBD\xF0\x9F\x98\x80")},
        {"nul", QString(QChar(0)), QByteArray(1, '\0')},
        {"empty", QString(), QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool oneByOne : {false, true}) {
            QString path = dir.FilePath("out.txt");
            extendedFile out(path, extendedFile::Overwrite);
            // The 0 is not a failure: writing goes on. Overwrite gives it in the second round as
            // well, when out.txt already exists.
            EXPECT_EQ(out.Open("wb"), 0);
            if (oneByOne)
                WriteOneByOne(out, c.text);
            else
                out.WriteText(c.text);
            out.Close();
            EXPECT_EQ(ReadFileBytes(path).toHex(' '), c.bytes.toHex(' '));
        }
        // The worker's page writer encodes a whole text the same way.
        EXPECT_EQ(ReportFileBytes(c.text).toHex(' '), c.bytes.toHex(' '));
    }
}

TEST(ExtendedFileWrite, LargeOutputOneUnitAtATime)
{
    TempDir dir;
    QString text;
    // Mixes pieces of 4, 2 and 3 bytes, 148572 bytes in all. The varying sizes keep characters
    // from lining up with round block sizes, so one that is cut where a block ends would spoil the
    // comparison.
    for (int i = 0; i < 50000; ++i)
        text += (i % 7 == 0) ? U(u"\U0001F600") : (i % 5 == 0 ? U(u"é") : QStringLiteral("ab\n"));
    QString path = dir.FilePath("big.txt");
    extendedFile out(path, extendedFile::Overwrite);
    out.Open("w");
    WriteOneByOne(out, text);
    out.Close();
    EXPECT_EQ(ReadFileBytes(path), text.toUtf8());
}

TEST(ExtendedFileWrite, OverwriteReplacesOnlyAtClose)
{
    TempDir dir;
    QString path = dir.Write("r.txt", "old");
    {
        extendedFile out(path, extendedFile::Overwrite);
        out.Open("w");
        out.WriteText(QStringLiteral("new"));
        // The new text has been handed over but the target must still hold the old one. Someone
        // who opens the report during a run sees a whole file.
        EXPECT_EQ(ReadFileBytes(path), QByteArray("old"));
        // destroyed without Close: a cancelled run
    }
    EXPECT_EQ(ReadFileBytes(path), QByteArray("old"));
    EXPECT_EQ(FolderNames(dir.Path()), QStringList{QStringLiteral("r.txt")}) << "the temporary file is gone";
    {
        extendedFile out(path, extendedFile::Overwrite);
        out.Open("w");
        out.WriteText(QStringLiteral("new"));
        out.Close();
        out.WriteText(QStringLiteral("late")); // dropped
    }
    EXPECT_EQ(ReadFileBytes(path), QByteArray("new"));
    EXPECT_EQ(FolderNames(dir.Path()), QStringList{QStringLiteral("r.txt")});
}

TEST(ExtendedFileWrite, IfNewerKeepsAnUnchangedFileAndWritesExactlyAChangedOne)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        QByteArray old;
        QString output;
        bool rewritten;
    };
    // A difference can show at three moments: on a unit that differs, when the output runs past
    // the old text, and at Close when the output is shorter, as with "abc" against "abcdef". The
    // ANSI case compares text and not bytes, so the E9 on disk counts as equal to "é" and stays.
    const Case cases[] = {
        {"same", "line 1\nline 2\n", QStringLiteral("line 1\nline 2\n"), false},
        {"same non-ascii", "h\xC3\xA9llo", U(u"héllo"), false},
        {"longer", "abc", QStringLiteral("abcdef"), true},
        {"shorter", "abcdef", QStringLiteral("abc"), true},
        {"changed in the middle", "abcdef", QStringLiteral("abXdef"), true},
        {"empty output", "abc", QString(), true},
        {"old is ANSI, same text", "caf\xE9s", U(u"cafés"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString path = dir.Write("m1.txt", c.old);
        SetOldDate(path);
        for (bool oneByOne : {false, true}) {
            // The first round may have replaced the file, so contents and date are both put back.
            // The date comes second because writing sets it anew.
            WriteFileBytes(path, c.old);
            SetOldDate(path);
            extendedFile out(path, extendedFile::IfNewer);
            // Here 1 means that an old file was found to compare with. Without one, Open gives 0
            // and the writer starts in the Writing state, as the next test shows.
            EXPECT_EQ(out.Open("w"), 1);
            EXPECT_EQ(out.GetState(), extendedFile::Comparing);
            if (oneByOne)
                WriteOneByOne(out, c.output);
            else
                out.WriteText(c.output);
            out.Close();
            if (c.rewritten) {
                EXPECT_EQ(ReadFileBytes(path), c.output.toUtf8());
                EXPECT_NE(ModifiedSeconds(path), 1000000000);
            } else {
                EXPECT_EQ(ReadFileBytes(path), c.old);
                EXPECT_EQ(ModifiedSeconds(path), 1000000000);
            }
            EXPECT_EQ(FolderNames(dir.Path()), QStringList{QStringLiteral("m1.txt")});
        }
    }
}

TEST(ExtendedFileWrite, IfNewerWithoutCloseLeavesTheOldFile)
{
    TempDir dir;
    QString path = dir.Write("m1.txt", "abcdef");
    {
        extendedFile out(path, extendedFile::IfNewer);
        out.Open("w");
        // The comparison holds for "ab" and fails on the third unit. From there a new file is in
        // the making, which must vanish when the writer is destroyed without Close.
        out.WriteText(QStringLiteral("abX")); // differs: a new file is being written
    }
    EXPECT_EQ(ReadFileBytes(path), QByteArray("abcdef"));
    EXPECT_EQ(FolderNames(dir.Path()), QStringList{QStringLiteral("m1.txt")});

    QString missing = dir.FilePath("new.txt");
    {
        extendedFile out(missing, extendedFile::IfNewer);
        EXPECT_EQ(out.Open("w"), 0);
        EXPECT_EQ(out.GetState(), extendedFile::Writing);
        out.WriteText(QStringLiteral("x"));
        out.Close();
    }
    EXPECT_EQ(ReadFileBytes(missing), QByteArray("x"));
}

TEST(ExtendedFileWrite, IfNotExistAndAppend)
{
    TempDir dir;
    QString existing = dir.Write("e.txt", "keep");
    SetOldDate(existing);
    {
        extendedFile out(existing, extendedFile::IfNotExist);
        EXPECT_EQ(out.Open("w"), 1);
        // The file exists, so the writer takes the text and throws it away. The caller can write
        // and close as usual without asking first whether anything is kept.
        EXPECT_EQ(out.GetState(), extendedFile::Skipping);
        out.WriteText(QStringLiteral("dropped"));
        out.Close();
    }
    EXPECT_EQ(ReadFileBytes(existing), QByteArray("keep"));
    EXPECT_EQ(ModifiedSeconds(existing), 1000000000);

    QString missing = dir.FilePath("m.txt");
    {
        extendedFile out(missing, extendedFile::IfNotExist);
        EXPECT_EQ(out.Open("w"), 0);
        out.WriteText(U(u"n\u00E9"));
        out.Close();
    }
    EXPECT_EQ(ReadFileBytes(missing), QByteArray("n\xC3\xA9"));

    // A file made under the name while the report was written stays.
    QString raced = dir.FilePath("r.txt");
    {
        extendedFile out(raced, extendedFile::IfNotExist);
        EXPECT_EQ(out.Open("w"), 0);
        out.WriteText(QStringLiteral("report"));
        // The target was missing at Open, so the writer is really writing. Its presence must be
        // looked at again when the file is put in place, or Close would replace what another
        // program has just made.
        WriteFileBytes(raced, "other");
        out.Close();
    }
    EXPECT_EQ(ReadFileBytes(raced), QByteArray("other"));
    // Not closed, or dropped: nothing appears.
    QString dropped = dir.FilePath("d.txt");
    {
        extendedFile out(dropped, extendedFile::IfNotExist);
        out.Open("w");
        out.WriteText(QStringLiteral("report"));
    }
    EXPECT_FALSE(QFileInfo::exists(dropped));
    QStringList names = QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // Names with this beginning are left out of the comparison; a temporary file under another
    // name would still show up.
    names.removeIf([](const QString& n) { return n.startsWith(QStringLiteral(".stirwen-attrib.")); });
    EXPECT_EQ(names, QStringList({QStringLiteral("e.txt"), QStringLiteral("m.txt"), QStringLiteral("r.txt")}));

    QString log = dir.Write("a.txt", "one\n");
    for (const char16_t* part : {u"two\n", u"dr\u00E9"}) {
        extendedFile out(log, extendedFile::Append);
        out.Open("w");
        WriteOneByOne(out, QString::fromUtf16(part));
        // the second writer is not closed: its output goes, the file stays whole
        if (part[0] == u't') out.Close();
    }
    EXPECT_EQ(ReadFileBytes(log), QByteArray("one\ntwo\n"));
    {
        extendedFile out(log, extendedFile::Append);
        out.Open("w");
        out.WriteText(QStringLiteral("three"));
        // Discard wins over the Close after it: the text is dropped and the log keeps its two
        // lines.
        out.Discard();
        out.Close();
    }
    EXPECT_EQ(ReadFileBytes(log), QByteArray("one\ntwo\n"));
    QString fresh = dir.FilePath("fresh.txt");
    {
        extendedFile out(fresh, extendedFile::Append);
        out.Open("w");
        out.WriteText(QStringLiteral("x"));
        out.Close();
    }
    EXPECT_EQ(ReadFileBytes(fresh), QByteArray("x"));
}

TEST(ExtendedFileWrite, TextModeAndWorker)
{
    QString target = QStringLiteral("pre:");
    {
        extendedFile out(target, extendedFile::TextMode);
        EXPECT_EQ(out.Open("w"), 1);
        out.WriteText(u"abc");
        out.Write(u'\n');
        // The count decides the length, so the NUL and the "z" behind it are written too. With a
        // count of 0, as in the next call, nothing is written although the pointer holds text.
        out.Write(u"xy\0z", 4);
        out.Write(u"ignored", 0);
    }
    EXPECT_EQ(target, Un(u"pre:abc\nxy\0z"));

    struct Case
    {
        const char16_t* text;
        QStringList messages;
    };
    // The text between line breaks becomes one message and each line feed a message of its own,
    // while carriage returns vanish. So "\r\r\n\n" gives two messages, one per line feed.
    const Case cases[] = {
        {u"tekst\r\n", {QStringLiteral("tekst"), QStringLiteral("\n")}},
        {u"a\nb", {QStringLiteral("a"), QStringLiteral("\n"), QStringLiteral("b")}},
        {u"\r\r\n\n", {QStringLiteral("\n"), QStringLiteral("\n")}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        Messages worker;
        extendedFile out(&worker);
        EXPECT_EQ(out.Mode(), extendedFile::WorkerMode);
        EXPECT_EQ(out.Open("w"), 1);
        out.WriteText(c.text);
        EXPECT_EQ(worker.Lines, c.messages) << QString::fromUtf16(c.text).toStdString();
    }
    extendedFile nobody(nullptr);
    nobody.Open("w");
    nobody.WriteText(u"nowhere"); // no worker: nothing happens
}

TEST(ExtendedFileWrite, ALinkInTheTargetsPlaceIsRefused)
{
    TempDir dir;
    const QString outside = dir.Write("outside/secret.txt", "secret");
    for (std::uint32_t mode : {extendedFile::Overwrite, extendedFile::IfNewer, extendedFile::Append}) {
        SCOPED_TRACE(mode);
        QString link = dir.FilePath("report.txt");
        // Removes only the link of the previous round; the file it points to stays where it is.
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(outside, link));
        bool refused = false;
        // The block covers the writer's whole life, because the modes need not refuse at the same
        // step. Whichever call throws, the file outside must be untouched and the link still a
        // link.
        try {
            extendedFile out(link, mode);
            out.Open("w");
            out.WriteText(QStringLiteral("changed"));
            out.Close();
        } catch (const StwError&) {
            refused = true;
        }
        EXPECT_TRUE(refused);
        EXPECT_EQ(ReadFileBytes(outside), QByteArray("secret"));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

TEST(ExtendedFileWrite, AShortWriteRaisesTheReportError)
{
    TempDir dir;
    const QString path = dir.FilePath("big.txt");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going over the size limit normally ends the process with this signal. Ignored, it turns
        // into a failing write, which is the error the writer has to report.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The exit code tells the parent what happened: 1 if nothing was thrown, 2 for another
        // message and 42 for the right one. The failure may surface in Write or only in Close, so
        // both are inside the try.
        int code = 1;
        try {
            QString name = path;
            extendedFile out(name, extendedFile::Overwrite);
            out.Open("w");
            for (int i = 0; i < 200000; ++i)
                out.Write(u'x');
            out.Close();
        } catch (const StwError& error) {
            code = error.Message() == QStringLiteral("Fout tijdens het wegschrijven van het rapport") ? 42 : 2;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(ExtendedFileWrite, AKilledWriterLeavesTheOldFile)
{
    for (std::uint32_t mode : {extendedFile::Overwrite, extendedFile::IfNewer}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        const QByteArray old("old contents\n");
        const QString path = dir.Write("report.html", old);
        // Through the pipe the child reports that it has written its text. Without it the parent
        // could kill the child before anything had reached the disk, and the test would prove
        // nothing.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            QString name = path;
            extendedFile out(name, mode);
            out.Open("w");
            for (int i = 0; i < 300000; ++i)
                out.Write(char16_t(u'a' + i % 26)); // more than one block reaches the disk
            const char c = 'w';
            if (::write(ready[1], &c, 1) != 1) ::_exit(2);
            // The child keeps the writer open and waits, so neither Close nor the destructor gets
            // to run before the kill. Only what was on disk at that moment counts.
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        // Blocks until the child is ready. The parent has closed its own writing end, so a child
        // that stops early gives an end of file here and a failed check, not a wait without end.
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(ReadFileBytes(path), old);
    }
}

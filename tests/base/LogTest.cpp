/*
 * Checks the log down to its bytes: a UTF-16 little-endian file that starts with a mark, in which
 * each non-empty text becomes one stamped line. The fixture fixes the clock, version caption and
 * thread id, which are global to the process, so that expected files can be built from FixedLine
 * and compared whole. A line goes to the open log file, to the observers that LogCapture stands
 * for, and under some conditions to a window sink, and the tests check these separately. Most file
 * tests close the log before they read it back. The later fixture adds a program log, which takes
 * the lines while no tree log is open.
 */
#include "base/Log.h"

#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TextBytes.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <mutex>
#include <thread>
#include <vector>

namespace {

// The log, its sources and the nsStirwen values outlive a single test, so what SetUp replaces is
// kept in the members and put back in TearDown. The temporary directory is a member too, so it is
// destroyed after TearDown has closed the tree log inside it.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_caption = nsStirwen::VersionCaption();
        nsStirwen::ZetVersionCaption(QStringLiteral("versie 5.2"));
        // The setter hands back the clock it replaces, which TearDown needs to restore it; the
        // thread id source works the same way.
        m_clock = StwLog::ZetClock([] {
            return LogStamp{QStringLiteral("14-12-2024"), QStringLiteral("14:05:09:07")};
        });
        m_threadId = StwLog::ZetThreadIdSource([] { return 0x1a2bu; });
        // Starts each test without a tree log, since OpenStamboomLog keeps a log that is already
        // open and would ignore the test's own path.
        StwLog::SluitStamboomLog();
    }

    void TearDown() override
    {
        StwLog::SluitStamboomLog();
        StwLog::ZetClock(m_clock);
        StwLog::ZetThreadIdSource(m_threadId);
        // A sink set by a test refers to local variables of that test, so it must not stay in
        // place for the lines of the next one.
        StwLog::ZetWindowSink({});
        nsStirwen::ZetVersionCaption(m_caption);
        nsStirwen::TestMode = false;
        nsStirwen::StoreThreadId = 0;
    }

    // The bytes a line with the fixed clock, caption and thread id takes in the file.
    static QByteArray FixedLine(const QString& text)
    {
        // The thread id is printed as eight upper-case hexadecimal digits: 0x1a2b from SetUp
        // becomes 0x00001A2B. The text follows two blanks, an arrow and one blank. Empty text has
        // no such line; it gives a bare line end.
        return Utf16Le(QStringLiteral("14-12-2024 14:05:09:07 versie 5.2[0x00001A2B]  -> ") + text +
                       QStringLiteral("\r\n"));
    }

    TempDir m_dir;
    QString m_caption;
    LogClock m_clock;
    LogThreadIdSource m_threadId;
};

TEST_F(LogTest, GoldenLineByteForByte)
{
    const QString path = m_dir.FilePath("Boom.log");
    StwLog::OpenStamboomLog(path);
    ASSERT_TRUE(StwLog::IsOpen());
    StwLog::Log(QStringLiteral("Boom geopend"));
    StwLog::SluitStamboomLog();

    const QByteArray bytes = ReadFileBytes(path);
    // The mark, then "14" in UTF-16 little-endian.
    EXPECT_EQ(bytes.left(6), HexBytes("FF FE 31 00 34 00"));
    EXPECT_EQ(bytes, kUtf16LeBom + FixedLine(QStringLiteral("Boom geopend")));
    // Ends with CR LF as two UTF-16 units.
    EXPECT_EQ(bytes.right(4), HexBytes("0D 00 0A 00"));
}

TEST_F(LogTest, LineWithEmptyTimeAndUnreadableVersion)
{
    // The blanks around the time stay when the time is empty, which gives two blanks between date
    // and caption. The highest 32-bit thread id fills all eight digits without a sign.
    StwLog::ZetClock([] { return LogStamp{QStringLiteral("01.01.2000"), QString()}; });
    StwLog::ZetThreadIdSource([] { return 0xFFFFFFFFu; });
    nsStirwen::ZetVersionCaption(QStringLiteral("versie -"));
    LogCapture capture;
    StwLog::Log(QStringLiteral("x"));
    EXPECT_EQ(capture.Lines(), QStringList{QStringLiteral("01.01.2000  versie -[0xFFFFFFFF]  -> x")});
}

TEST_F(LogTest, ObserversSeeTheWholeLineWithoutAFile)
{
    // Shows that the observers do not depend on a file: no log may be open here, neither tree nor
    // program.
    ASSERT_FALSE(StwLog::IsOpen());
    LogCapture capture;
    StwLog::Log(QStringLiteral("Zonder boom"));
    EXPECT_EQ(capture.Lines(),
              QStringList{QStringLiteral("14-12-2024 14:05:09:07 versie 5.2[0x00001A2B]  -> Zonder boom")});
}

TEST_F(LogTest, EmptyTextWritesABareLineEnd)
{
    const QString path = m_dir.FilePath("Boom.log");
    StwLog::OpenStamboomLog(path);
    StwLog::Log(QStringLiteral("a"));
    StwLog::Log(QString());
    StwLog::Log(QStringLiteral("b"));
    StwLog::SluitStamboomLog();
    // The empty text in the middle adds only CR LF, without date, caption or thread id.
    EXPECT_EQ(ReadFileBytes(path), kUtf16LeBom + FixedLine("a") + Utf16Le("\r\n") + FixedLine("b"));
}

TEST_F(LogTest, ExistingLogInAnotherEncodingIsStartedAgain)
{
    const QByteArray earlier = kUtf16LeBom + Utf16Le(QStringLiteral("eerdere regel\r\n"));
    struct Case
    {
        const char* name;
        QByteArray content;
        bool kept;
    };
    // Only a file with the UTF-16 little-endian mark and text after it is continued. The utf32le
    // case begins with the same two bytes FF FE, so looking at the mark alone would wrongly keep
    // it. A mark without text and an empty file are started again too.
    const Case cases[] = {
        {"utf16le", earlier, true},
        {"utf8", QByteArray("oude regel\r\n"), false},
        {"utf8-bom", QByteArray("\xEF\xBB\xBFoude regel\r\n"), false},
        {"utf16be", HexBytes("FE FF 00 61 00 0D 00 0A"), false},
        {"utf32le", HexBytes("FF FE 00 00 61 00 00 00"), false},
        {"mark-only", kUtf16LeBom, false},
        {"empty", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_dir.Write(QStringLiteral("%1.log").arg(c.name), c.content);
        // An older copy is replaced.
        const QString aside = m_dir.Write(QStringLiteral("%1.log.bak").arg(c.name), "ouder");
        StwLog::OpenStamboomLog(path);
        StwLog::Log(QStringLiteral("nieuw"));
        StwLog::SluitStamboomLog();
        // A kept log has the new line added after its old contents; otherwise the file holds just
        // a new mark and the new line.
        const QByteArray expected = (c.kept ? c.content : kUtf16LeBom) + FixedLine(QStringLiteral("nieuw"));
        EXPECT_EQ(ReadFileBytes(path), expected);
        // Nothing is lost: the old contents are kept beside the new log.
        EXPECT_EQ(StwLog::LogBackupPath(path), aside);
        // The older backup survives only if the log was kept. In the other cases it is replaced by
        // the former contents, even when those are empty.
        EXPECT_EQ(ReadFileBytes(aside), c.kept ? QByteArray("ouder") : c.content);
    }
}

TEST_F(LogTest, ManyLinesAtOnceAreTheLinesOneByOne)
{
    // More lines than one block holds, an empty one among them.
    std::vector<QString> teksten;
    for (int i = 0; i < 5'000; ++i)
        teksten.push_back(i == 4'100 ? QString() : QStringLiteral("regel %1").arg(i));
    // The expected bytes and observer lines are built one text at a time, so LogAlle must match
    // what separate Log calls would give. Entry 4100 is empty: a bare line end in the file and an
    // empty string for the observers.
    QByteArray verwacht = kUtf16LeBom;
    QStringList gezien;
    for (const QString& t : teksten) {
        verwacht += t.isEmpty() ? Utf16Le("\r\n") : FixedLine(t);
        gezien << (t.isEmpty() ? QString() : QStringLiteral("14-12-2024 14:05:09:07 versie 5.2[0x00001A2B]  -> ") + t);
    }

    const QString path = m_dir.FilePath("Boom.log");
    StwLog::OpenStamboomLog(path);
    LogCapture capture;
    StwLog::LogAlle(teksten);
    StwLog::SluitStamboomLog();
    EXPECT_EQ(ReadFileBytes(path), verwacht);
    // The capture starts after the log is opened, so it holds the lines of LogAlle and nothing
    // from the opening itself.
    EXPECT_EQ(capture.Lines(), gezien) << "observers see every line, in order";
}

TEST_F(LogTest, ALogPastItsCapIsMovedAsideAndBegunAgain)
{
    const qint64 cap = StwLog::SizeCap();
    // Found too large when it is opened.
    const QByteArray big = kUtf16LeBom + QByteArray(cap, 'a');
    const QString full = m_dir.Write(QStringLiteral("full.log"), big);
    StwLog::OpenStamboomLog(full);
    StwLog::Log(QStringLiteral("nieuw"));
    StwLog::SluitStamboomLog();
    EXPECT_EQ(ReadFileBytes(full), kUtf16LeBom + FixedLine(QStringLiteral("nieuw")));
    EXPECT_EQ(ReadFileBytes(StwLog::LogBackupPath(full)), big);

    // Growing past it while open: the line that crosses the cap stays with the old part.
    const QByteArray almost = kUtf16LeBom + QByteArray(cap - 4, 'b');
    const QString growing = m_dir.Write(QStringLiteral("growing.log"), almost);
    StwLog::OpenStamboomLog(growing);
    StwLog::Log(QStringLiteral("over de grens"));
    StwLog::Log(QStringLiteral("daarna"));
    StwLog::SluitStamboomLog();
    EXPECT_EQ(ReadFileBytes(StwLog::LogBackupPath(growing)), almost + FixedLine(QStringLiteral("over de grens")));
    EXPECT_EQ(ReadFileBytes(growing), kUtf16LeBom + FixedLine(QStringLiteral("daarna")));
}

TEST_F(LogTest, ALogThatIsASymbolicLinkIsNeverOpened)
{
    const QByteArray outsideBytes("buiten de boom\r\n");
    const QString outside = m_dir.Write(QStringLiteral("elders/bestand.txt"), outsideBytes);
    // The target is made read-only because opening a log clears that attribute. If the link were
    // followed, the changed permissions would show it even when no byte was written.
    ASSERT_TRUE(QFile::setPermissions(outside, QFile::ReadOwner | QFile::ReadGroup));
    const QFile::Permissions before = QFile::permissions(outside);
    const QString log = m_dir.FilePath(QStringLiteral("Boom.log"));
    ASSERT_TRUE(QFile::link(outside, log));

    // The capture must exist before the open, since the refusal is itself reported as a log line.
    LogCapture capture;
    StwLog::OpenStamboomLog(log);
    EXPECT_FALSE(StwLog::IsOpen());
    StwLog::Log(QStringLiteral("regel"));
    // Wiping and reopening are tried as well, because each could reach the target by its path
    // although the open was refused.
    StwLog::WisStamboomLog();
    StwLog::HeropenLogs();
    EXPECT_FALSE(StwLog::IsOpen());
    EXPECT_TRUE(capture.Contains(QStringLiteral("Het logbestand is een symbolische koppeling en wordt niet gebruikt: ") + log));
    EXPECT_TRUE(QFileInfo(log).isSymLink());
    EXPECT_EQ(ReadFileBytes(outside), outsideBytes);
    EXPECT_EQ(QFile::permissions(outside), before);
    // Gives the owner write access again, but only after the permissions have been compared.
    QFile::setPermissions(outside, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(LogTest, ReadOnlyLogIsMadeWritable)
{
    const QString path = m_dir.Write("Boom.log", kUtf16LeBom);
    // The attribute is set on a file that holds just the mark. Opening has to clear it and
    // succeed, not fail or leave the log closed.
    ASSERT_TRUE(WriteFileAttributes(path, FILE_ATTRIBUTE_READONLY));
    StwLog::OpenStamboomLog(path);
    EXPECT_TRUE(StwLog::IsOpen());
    EXPECT_EQ(ReadFileAttributes(path) & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(LogTest, SecondOpenKeepsTheFirstLog)
{
    const QString first = m_dir.FilePath("Een.log");
    const QString second = m_dir.FilePath("Twee.log");
    StwLog::OpenStamboomLog(first);
    StwLog::OpenStamboomLog(second);
    // The first log wins until it is closed. The second call neither switches the path nor creates
    // a file, as the last check shows.
    EXPECT_EQ(StwLog::StamboomLogPath(), first);
    StwLog::Log(QStringLiteral("regel"));
    StwLog::SluitStamboomLog();
    EXPECT_EQ(ReadFileBytes(first), kUtf16LeBom + FixedLine(QStringLiteral("regel")));
    EXPECT_FALSE(m_dir.Exists("Twee.log"));
}

TEST_F(LogTest, ClosedLogTakesNoLines)
{
    const QString path = m_dir.FilePath("Boom.log");
    StwLog::OpenStamboomLog(path);
    StwLog::Log(QStringLiteral("open"));
    StwLog::SluitStamboomLog();
    EXPECT_FALSE(StwLog::IsOpen());
    // The path is still known after closing; only IsOpen tells whether lines go to the file.
    EXPECT_EQ(StwLog::StamboomLogPath(), path);
    LogCapture capture;
    StwLog::Log(QStringLiteral("dicht"));
    // Closing stops the file, not the observers: they still get the line, while the file keeps its
    // earlier contents.
    EXPECT_EQ(capture.Count(QStringLiteral("dicht")), 1);
    EXPECT_EQ(ReadFileBytes(path), kUtf16LeBom + FixedLine(QStringLiteral("open")));
}

TEST_F(LogTest, WisStamboomLogLeavesTheMarkAlone)
{
    const QString path = m_dir.FilePath("Boom.log");
    StwLog::OpenStamboomLog(path);
    StwLog::Log(QStringLiteral("weg"));
    StwLog::WisStamboomLog();
    EXPECT_TRUE(StwLog::IsOpen());
    // Read while the log is still open, so the wipe must have reached the file by now and not wait
    // for the close.
    EXPECT_EQ(ReadFileBytes(path), kUtf16LeBom);
    StwLog::Log(QStringLiteral("na wissen"));
    StwLog::SluitStamboomLog();
    EXPECT_EQ(ReadFileBytes(path), kUtf16LeBom + FixedLine(QStringLiteral("na wissen")));

    // A mark alone is no UTF-16 file: reopening starts it again, with the same result.
    StwLog::WisStamboomLog();
    // The log was already closed when it was wiped for the second time. The final check holds only
    // if that wipe still reached the file by its remembered path; otherwise the line "na wissen"
    // would be kept on reopening.
    StwLog::SluitStamboomLog();
    StwLog::OpenStamboomLog(path);
    EXPECT_TRUE(StwLog::IsOpen());
    StwLog::SluitStamboomLog();
    EXPECT_EQ(ReadFileBytes(path), kUtf16LeBom);
}

TEST_F(LogTest, HeropenLogsKeepsAppending)
{
    const QString path = m_dir.FilePath("Boom.log");
    StwLog::HeropenLogs(); // nothing open: stays closed
    EXPECT_FALSE(StwLog::IsOpen());
    StwLog::OpenStamboomLog(path);
    StwLog::Log(QStringLiteral("voor"));
    // The file now has text after its mark, so reopening continues it and "voor" stays in front of
    // "na".
    StwLog::HeropenLogs();
    EXPECT_TRUE(StwLog::IsOpen());
    StwLog::Log(QStringLiteral("na"));
    StwLog::SluitStamboomLog();
    EXPECT_EQ(ReadFileBytes(path),
              kUtf16LeBom + FixedLine(QStringLiteral("voor")) + FixedLine(QStringLiteral("na")));
}

TEST_F(LogTest, LogHeldByAnotherWriterIsSkippedQuietly)
{
    const QString path = m_dir.Write("Boom.log", kUtf16LeBom);
    // This stream holds the file for writing, so the log cannot get it. Opening then leaves the
    // log closed, and later lines reach the observers but not the file.
    StwFileStream other(path, StwOpenMode::Write);
    StwLog::OpenStamboomLog(path);
    EXPECT_FALSE(StwLog::IsOpen());
    LogCapture capture;
    StwLog::Log(QStringLiteral("gaat niet naar het bestand"));
    EXPECT_EQ(capture.Lines().size(), 1);
    // The other writer lets go before the file is read back; the mark must be all it holds.
    other.Close();
    EXPECT_EQ(ReadFileBytes(path), kUtf16LeBom);
}

TEST_F(LogTest, WindowGetsTheBareTextOnlyInTestModeWithoutStoreOwner)
{
    std::mutex mutex;
    QStringList shown;
    StwLog::ZetWindowSink([&](const QString& text) {
        std::lock_guard lock(mutex);
        shown.append(text);
    });
    struct Case
    {
        bool testMode;
        std::uint32_t storeThread;
        const char* text;
        bool reachesWindow;
    };
    // Each case after the first changes one thing that keeps the line from the window: test mode
    // off, a store thread set, or empty text. The sink gets the text without the stamp, unlike the
    // observers.
    const Case cases[] = {
        {true, 0, "in test", true},
        {false, 0, "buiten test", false},
        {true, 4242, "herstel loopt", false},
        {true, 0, "", false},
    };
    for (const Case& c : cases) {
        // The same list serves all cases, so it is emptied first; otherwise the line of the first
        // case would show up in the later ones.
        shown.clear();
        nsStirwen::TestMode = c.testMode;
        nsStirwen::StoreThreadId = c.storeThread;
        StwLog::Log(QString::fromUtf8(c.text));
        EXPECT_EQ(shown, c.reachesWindow ? QStringList{QString::fromUtf8(c.text)} : QStringList{}) << c.text;
    }
}

TEST_F(LogTest, WindowMayLogItself)
{
    nsStirwen::TestMode = true;
    int nested = 0;
    StwLog::ZetWindowSink([&](const QString& text) {
        // Logging from inside the sink calls the sink again before the first call ends, so Log
        // must not hold a plain lock around it. The test on the text stops the chain: "buiten"
        // logs "binnen", which logs nothing further, giving two calls.
        if (text == u"buiten") StwLog::Log(QStringLiteral("binnen"));
        ++nested;
    });
    LogCapture capture;
    StwLog::Log(QStringLiteral("buiten"));
    EXPECT_EQ(nested, 2);
    EXPECT_EQ(capture.Count(QStringLiteral("-> binnen")), 1);
    EXPECT_EQ(capture.Count(QStringLiteral("-> buiten")), 1);
}

TEST_F(LogTest, ThreadsWriteOnlyWholeLines)
{
    // An empty source takes away the fixed id, so that the lines carry the ids of the real
    // threads.
    StwLog::ZetThreadIdSource({});
    const QString path = m_dir.FilePath("Boom.log");
    StwLog::OpenStamboomLog(path);
    // One digit is enough for the thread number, as the pattern below expects. A line with a
    // four-digit counter takes 70 UTF-16 units, or 140 bytes, so the 80,000 lines come to about 11
    // MB. More lines could pass the cap twice, and a second backup would replace the first and
    // lose lines.
    constexpr int threads = 8;
    constexpr int lines = 10000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < lines; ++i)
                StwLog::Log(QStringLiteral("draad %1 regel %2").arg(t).arg(i));
        });
    for (std::thread& worker : workers)
        worker.join();
    StwLog::SluitStamboomLog();

    // The lines pass the size cap: the first part is in the log's ".bak".
    QString text;
    // The backup holds the earlier lines, so it comes first; the other way round the counters
    // would not rise in order.
    for (const QString& part : {StwLog::LogBackupPath(path), path}) {
        if (!QFileInfo::exists(part)) continue;
        const QByteArray bytes = ReadFileBytes(part);
        ASSERT_TRUE(bytes.startsWith(kUtf16LeBom));
        ASSERT_EQ(bytes.size() % 2, 0);
        // Skips the two-byte mark of each part and counts in units of two bytes, hence the check
        // for an even size just before.
        text += QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                   (bytes.size() - 2) / 2);
    }
    ASSERT_TRUE(text.endsWith(u"\r\n"));
    // The last line end is cut off first, since splitting would otherwise give an empty entry
    // after the final line.
    const QStringList all = text.chopped(2).split(QStringLiteral("\r\n"));
    ASSERT_EQ(all.size(), threads * lines);
    static const QRegularExpression shape(QStringLiteral(
        "^14-12-2024 14:05:09:07 versie 5\\.2\\[0x([0-9A-F]{8})\\]  -> draad (\\d) regel (\\d+)$"));
    std::vector<int> next(threads, 0);
    std::vector<QString> ids(threads);
    for (const QString& line : all) {
        const QRegularExpressionMatch match = shape.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        const int t = match.captured(2).toInt();
        // Each thread's lines arrive whole, in order, under its own id.
        EXPECT_EQ(match.captured(3).toInt(), next[t]++);
        // The first line seen from a thread sets its id and the later ones must repeat it. Ids of
        // different threads are not compared.
        if (ids[t].isEmpty()) ids[t] = match.captured(1);
        EXPECT_EQ(match.captured(1), ids[t]);
    }
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(next[t], lines);
}

TEST(LogSystemStamp, DateDayFirstAndTimeInHundredths)
{
    // The date is taken before and after the stamp, so the test also holds when midnight passes in
    // between.
    const QDate before = QDate::currentDate();
    const LogStamp stamp = StwLog::SystemStamp();
    const QDate after = QDate::currentDate();
    // The separator may vary, but \2 demands the same one in both places. The year must be written
    // in full: 24 would be read as the year 24 and match neither date.
    static const QRegularExpression dateShape(QStringLiteral("^(\\d\\d)(\\D{1,5})(\\d\\d)\\2(\\d+)$"));
    const QRegularExpressionMatch date = dateShape.match(stamp.date);
    ASSERT_TRUE(date.hasMatch()) << stamp.date.toStdString();
    const QDate shown(date.captured(4).toInt(), date.captured(3).toInt(), date.captured(1).toInt());
    EXPECT_TRUE(shown == before || shown == after);
    // An empty time is accepted too, as a stamp may come without one.
    static const QRegularExpression timeShape(QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d:\\d\\d)?$"));
    EXPECT_TRUE(timeShape.match(stamp.time).hasMatch()) << stamp.time.toStdString();
}

} // namespace

namespace {

// The program log takes the lines while no tree log is open; it is kept by the
// same rules as a tree log.
class ProgrammaLogTest : public LogTest
{
protected:
    // The base class closes only the tree log, so the program log is closed here first; left open,
    // it would take lines of later tests and keep a file in the temporary directory in use.
    void TearDown() override
    {
        StwLog::SluitProgrammaLog();
        LogTest::TearDown();
    }
};

} // namespace

TEST_F(ProgrammaLogTest, TheProgramLogTakesTheLinesWhileNoTreeLogIsOpen)
{
    const QString programma = m_dir.FilePath("Stirwen.log");
    const QString boom = m_dir.FilePath("Boom.log");
    StwLog::OpenProgrammaLog(programma);
    // The program log has its own path, and opening a tree log beside it does not close it; lines
    // merely go elsewhere for a while.
    EXPECT_EQ(StwLog::ProgrammaLogPath(), programma);
    StwLog::Log(QStringLiteral("opstarten"));
    EXPECT_TRUE(StwLog::OpenStamboomLog(boom));
    EXPECT_TRUE(StwLog::IsStamboomLogOpen());
    StwLog::Log(QStringLiteral("in de boom"));
    EXPECT_FALSE(StwLog::OpenStamboomLog(m_dir.FilePath("Tweede.log"))) << "the first tree log stays";
    StwLog::SluitStamboomLog();
    EXPECT_FALSE(StwLog::IsStamboomLogOpen());
    // IsOpen is true for either log, whereas IsStamboomLogOpen looks at the tree log alone. Here
    // the first still holds because the program log has taken over again.
    EXPECT_TRUE(StwLog::IsOpen());
    StwLog::Log(QStringLiteral("na het sluiten"));
    StwLog::SluitStamboomLog(); // no tree log: the program log stays open
    StwLog::Log(QStringLiteral("nog steeds"));
    StwLog::SluitProgrammaLog();
    EXPECT_FALSE(StwLog::IsOpen());
    StwLog::Log(QStringLiteral("nergens"));

    // Of the six lines, the program log gets the three written while no tree log was open. "in de
    // boom" goes only to the tree log, and "nergens" to neither, since both are closed by then.
    EXPECT_EQ(ReadFileBytes(programma), QByteArray("\xFF\xFE", 2) + FixedLine(QStringLiteral("opstarten")) +
                                             FixedLine(QStringLiteral("na het sluiten")) +
                                             FixedLine(QStringLiteral("nog steeds")));
    EXPECT_EQ(ReadFileBytes(boom), QByteArray("\xFF\xFE", 2) + FixedLine(QStringLiteral("in de boom")));
    EXPECT_FALSE(QFileInfo::exists(m_dir.FilePath("Tweede.log")));
}

// A program log in another encoding is started again, as a tree log is; a tree
// log that cannot be opened leaves the lines with the program log.
TEST_F(ProgrammaLogTest, KeptByTheRulesOfTheTreeLog)
{
    const QString programma = m_dir.FilePath("Stirwen.log");
    WriteFileBytes(programma, QByteArray("utf-8 text\r\n"));
    StwLog::OpenProgrammaLog(programma);
    StwLog::Log(QStringLiteral("een"));
    // The folders in this path do not exist, so the open fails and returns false. The program log
    // must go on taking lines as if nothing was tried.
    EXPECT_FALSE(StwLog::OpenStamboomLog(m_dir.FilePath("geen/map/Boom.log")));
    EXPECT_FALSE(StwLog::IsStamboomLogOpen());
    StwLog::Log(QStringLiteral("twee"));
    // With only the program log open, reopening applies to that one, and it must continue the file
    // after "twee".
    StwLog::HeropenLogs();
    StwLog::Log(QStringLiteral("drie"));
    // The program log is still open here, so its lines must be readable in the file without
    // closing it first. The old UTF-8 text is gone from it.
    EXPECT_EQ(ReadFileBytes(programma), QByteArray("\xFF\xFE", 2) + FixedLine(QStringLiteral("een")) +
                                             FixedLine(QStringLiteral("twee")) + FixedLine(QStringLiteral("drie")));
}

/*
 * Tests the file behind the developer log: when it opens, what a line looks like, and what becomes
 * of it on switching off, at a link, at the size cap and under four threads. The tests switch with
 * DeveloperLogFile::Apply and write through DeveloperLogLine, which takes no path, so both work on
 * one writer for the whole process. The fixture takes that writer out before a test and puts it
 * back afterwards.
 */
#include "base/DeveloperLogFile.h"

#include "base/DeveloperLog.h"
#include "base/Log.h"
#include "base/nsStirwen.h"
#include "platform/StwThread.h"

#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

namespace {

class DeveloperLogFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vorige = ZetDeveloperLogWriter({});
        pad = dir.FilePath(QStringLiteral("Stirwen-ontwikkelaar.log"));
    }

    void TearDown() override
    {
        // Switched off while the temporary folder still exists, and before the old writer goes
        // back, since Apply acts on the same process-wide state.
        DeveloperLogFile::Apply(false, false, false, pad);
        ZetDeveloperLogWriter(vorige);
    }

    QByteArray Inhoud() const
    {
        // Opened anew at each call, so it reads what has reached the file while the log is still
        // on. A file that cannot be opened gives the same empty bytes as an empty one.
        QFile f(pad);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TempDir dir;
    QString pad;
    DeveloperLogWriter vorige;
};

TEST_F(DeveloperLogFileTest, OnOnlyInATestBuildInTestModeWithCodeSite)
{
    for (int i = 0; i < 8; ++i) {
        // The bits of i give all eight combinations: 5 (binary 101) is a test build with CodeSite
        // but without test mode, and stays off. Only 7 has all three.
        const bool testBuild = i & 1, testMode = i & 2, codeSite = i & 4;
        SCOPED_TRACE(testing::Message() << "test build " << testBuild << ", test mode " << testMode
                                        << ", CodeSite " << codeSite);
        const bool aan = DeveloperLogFile::Apply(testBuild, testMode, codeSite, pad);
        EXPECT_EQ(aan, i == 7);
        EXPECT_EQ(DeveloperLogActive(), i == 7);
        DeveloperLogLine(QStringLiteral("Proef"), QStringLiteral("regel %1").arg(i));
        EXPECT_EQ(Inhoud().contains(QStringLiteral("regel %1").arg(i).toUtf8()), i == 7);
    }
}

TEST_F(DeveloperLogFileTest, TheProgramsOwnSwitchReadsBuildKindTestModeAndTheProgramFolder)
{
    // Kept to be put back at the end. The checks are EXPECT, which go on after a failure, so the
    // restoring lines are reached.
    const bool testBuild = nsStirwen::IsTestBuild, testMode = nsStirwen::TestMode;
    const QString map = nsStirwen::ProgramFolder();
    nsStirwen::ZetProgramFolder(dir.Path());
    pad = DeveloperLogFile::Path();
    EXPECT_EQ(pad, dir.FilePath(QStringLiteral("Stirwen-ontwikkelaar.log")));
    EXPECT_TRUE(DeveloperLogFile::Available());
    nsStirwen::IsTestBuild = true;
    nsStirwen::TestMode = true;
    EXPECT_TRUE(DeveloperLogFile::Apply(true));
    EXPECT_FALSE(DeveloperLogFile::Apply(false));
    nsStirwen::IsTestBuild = false;
    EXPECT_FALSE(DeveloperLogFile::Apply(true)) << "other builds stay off";
    nsStirwen::IsTestBuild = testBuild;
    nsStirwen::TestMode = testMode;
    nsStirwen::ZetProgramFolder(map);
}

TEST_F(DeveloperLogFileTest, ALineHasDateTimeThreadLabelAndText)
{
    ASSERT_TRUE(DeveloperLogFile::Apply(true, true, true, pad));
    // A thread of its own, so that the test runner's thread keeps its name. The join comes before
    // the file is read.
    std::thread([] {
        StwThread::NameThreadForDebugging(QStringLiteral("Stirwen - proef"));
        DeveloperLogLine(QStringLiteral("Stamboom::Aantallen"), QStringLiteral("Personen: 3"));
        DeveloperLogError(QStringLiteral("zonder label"));
    }).join();
    const QList<QByteArray> regels = Inhoud().split('\n');
    // Two lines that each end in a newline split into three parts, the last one empty.
    ASSERT_EQ(regels.size(), 3);
    EXPECT_EQ(regels[2], QByteArray());
    const QString stempel = QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} ");
    EXPECT_TRUE(QRegularExpression(stempel +
                                   QStringLiteral("\\[Stirwen - proef\\] Stamboom::Aantallen: Personen: 3$"))
                    .match(QString::fromUtf8(regels[0]))
                    .hasMatch())
        << regels[0].toStdString();
    EXPECT_TRUE(QRegularExpression(stempel + QStringLiteral("\\[Stirwen - proef\\] zonder label$"))
                    .match(QString::fromUtf8(regels[1]))
                    .hasMatch())
        << regels[1].toStdString();
}

TEST_F(DeveloperLogFileTest, SwitchingOffEmptiesTheFileAndOnAgainAppends)
{
    ASSERT_TRUE(DeveloperLogFile::Apply(true, true, true, pad));
    DeveloperLogLine(QStringLiteral("a"), QStringLiteral("een"));
    ASSERT_FALSE(Inhoud().isEmpty());
    EXPECT_FALSE(DeveloperLogFile::Apply(true, false, true, pad));
    EXPECT_TRUE(QFileInfo::exists(pad));
    EXPECT_TRUE(Inhoud().isEmpty());
    DeveloperLogLine(QStringLiteral("a"), QStringLiteral("weg"));
    EXPECT_TRUE(Inhoud().isEmpty());

    ASSERT_TRUE(DeveloperLogFile::Apply(true, true, true, pad));
    DeveloperLogLine(QStringLiteral("a"), QStringLiteral("twee"));
    ASSERT_TRUE(DeveloperLogFile::Apply(true, true, true, pad)) << "applying again keeps the file";
    DeveloperLogLine(QStringLiteral("a"), QStringLiteral("drie"));
    // Only twee and drie are left: een went when the log was switched off, weg was never written.
    // Had the last Apply begun the file again, the count would be 1.
    EXPECT_EQ(Inhoud().count('\n'), 2);
}

TEST_F(DeveloperLogFileTest, ALinkInPlaceOfTheFileIsRefusedAndLeftAlone)
{
    const QString doel = dir.Write(QStringLiteral("elders.txt"), "van een ander");
    ASSERT_TRUE(QFile::link(doel, pad));
    // Following the link would put log lines into a file elsewhere.
    EXPECT_FALSE(DeveloperLogFile::Apply(true, true, true, pad));
    EXPECT_FALSE(DeveloperLogActive());
    const QString map = nsStirwen::ProgramFolder();
    nsStirwen::ZetProgramFolder(dir.Path());
    EXPECT_FALSE(DeveloperLogFile::Available()) << "the preferences do not offer it";
    nsStirwen::ZetProgramFolder(map);
    DeveloperLogLine(QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(dir.Read(QStringLiteral("elders.txt")), QByteArray("van een ander"));
    EXPECT_TRUE(QFileInfo(pad).isSymLink());
}

TEST_F(DeveloperLogFileTest, AtTheSizeCapTheFileMovesToItsBak)
{
    const QString bak = StwLog::LogBackupPath(pad);
    dir.Write(QStringLiteral("Stirwen-ontwikkelaar.log.bak"), "ouder");
    ASSERT_TRUE(DeveloperLogFile::Apply(true, true, true, pad));
    const QString blok(64 * 1024, u'x');
    qint64 geschreven = 0;
    // The count leaves out the prefix and label of each line, so more is written than geschreven
    // says and the cap is surely passed when the loop ends.
    while (geschreven <= StwLog::SizeCap()) {
        DeveloperLogLine(QStringLiteral("vol"), blok);
        geschreven += blok.size();
    }
    DeveloperLogLine(QStringLiteral("na"), QStringLiteral("de verhuizing"));
    EXPECT_LE(QFileInfo(bak).size(), StwLog::SizeCap());
    // The move comes before the cap is passed, so the backup falls short by less than one line, a
    // block plus its prefix. The five bytes of the older backup would fail here.
    EXPECT_GT(QFileInfo(bak).size(), StwLog::SizeCap() - 2 * blok.size());
    EXPECT_LT(QFileInfo(pad).size(), 3 * blok.size()) << "begun again with the lines after the move";
    EXPECT_TRUE(Inhoud().endsWith("na: de verhuizing\n"));
}

TEST_F(DeveloperLogFileTest, LinesOfFourThreadsNeverInterleave)
{
    ASSERT_TRUE(DeveloperLogFile::Apply(true, true, true, pad));
    constexpr int kRegels = 500;
    std::vector<std::thread> draden;
    for (int t = 0; t < 4; ++t)
        draden.emplace_back([t] {
            const QString tekst(200, QChar(u'a' + t));
            for (int i = 0; i < kRegels; ++i)
                DeveloperLogLine(QStringLiteral("draad%1").arg(t), tekst);
        });
    for (std::thread& d : draden)
        d.join();

    std::map<char, int> geteld;
    // One letter and 199 repeats of it make the 200 characters of one call; a piece of another
    // thread's line in between breaks the match.
    const QRegularExpression regel(QStringLiteral("^\\S+ \\S+ \\[[^]]*\\] draad(\\d): ([a-d])\\2{199}$"));
    const QList<QByteArray> regels = Inhoud().split('\n');
    ASSERT_EQ(regels.size(), 4 * kRegels + 1);
    for (int i = 0; i < 4 * kRegels; ++i) {
        const QRegularExpressionMatch m = regel.match(QString::fromUtf8(regels[i]));
        ASSERT_TRUE(m.hasMatch()) << regels[i].toStdString();
        // Number and letter must come from the same thread: draad2 goes with c, as 'c' - 'a' is 2.
        EXPECT_EQ(m.captured(1).toInt(), m.captured(2)[0].unicode() - u'a');
        ++geteld[regels[i].back()];
    }
    EXPECT_EQ(geteld, (std::map<char, int>{{'a', kRegels}, {'b', kRegels}, {'c', kRegels}, {'d', kRegels}}));
}

} // namespace

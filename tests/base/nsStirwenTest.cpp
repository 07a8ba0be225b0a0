/*
 * Checks process-wide state held in nsStirwen: the build-kind flags, the choice of broker address,
 * folder and settings paths, and a privacy table keyed by thread id. The tests change that state
 * through the Zet and Apply functions or by assigning a flag, then read it back through the
 * getters. Since the state outlives a test, those that touch the flags hold a BuildKindScope, and
 * some other values are put back by hand. The privacy tests start short-lived threads and join
 * them before checking, so that both the results and the clean-up at thread end can be seen from
 * the test thread.
 */
#include "base/nsStirwen.h"
#include "base/StwVersion.h"
#include "base/DeveloperLog.h"

#include "platform/StwThread.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <atomic>
#include <functional>
#include <string>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Puts the build-kind flags back after a test that changes them.
class BuildKindScope
{
public:
    // Copies the seven flags at construction, so the scope has to be declared before the first
    // statement that changes one of them. The public address, the folders and the privacy table
    // are outside it.
    BuildKindScope()
        : m_switch(nsStirwen::TestSwitchGiven), m_test(nsStirwen::IsTestBuild), m_binary(nsStirwen::BuiltAsTestBuild),
          m_rc(nsStirwen::IsReleaseCandidate), m_mode(nsStirwen::TestMode),
          m_monitor(nsStirwen::MyHeritageMonitorOn), m_natural(nsStirwen::NaturalTextCompare)
    {
    }
    // Runs on an early return from a failed ASSERT too, so a failing test does not pass its flags
    // on to the next one.
    ~BuildKindScope()
    {
        nsStirwen::TestSwitchGiven = m_switch;
        nsStirwen::IsTestBuild = m_test;
        nsStirwen::BuiltAsTestBuild = m_binary;
        nsStirwen::IsReleaseCandidate = m_rc;
        nsStirwen::TestMode = m_mode;
        nsStirwen::MyHeritageMonitorOn = m_monitor;
        nsStirwen::NaturalTextCompare = m_natural;
    }

private:
    // Plain copies of the atomic flags, initialised in this order.
    bool m_switch, m_test, m_binary, m_rc, m_mode, m_monitor, m_natural;
};

TEST(nsStirwen, BuildKind)
{
    BuildKindScope scope;
    struct
    {
        bool testSwitch;
        StwVersion running;
        bool testBuild;
        bool releaseCandidate;
        bool builtAsTestBuild;
    } cases[] = {
        {false, StwVersion(5, 2, 0, 0), false, false, false},  // release
        {false, StwVersion(5, 2, 1, 0), false, true, false},   // release candidate
        {false, StwVersion(5, 2, 1, 4), false, true, false},   // a build number does not make an RC a test build
        {false, StwVersion(5, 2, 0, 17), true, false, true},   // test build
        {false, StwVersion(2, 9, 0, 17), false, false, false}, // too old to be a beta
        // The switch makes the run a test build, never the binary.
        {true, StwVersion(5, 2, 1, 0), true, false, false},
        {true, StwVersion(5, 2, 0, 0), true, false, false},
        {true, StwVersion(5, 2, 0, 17), true, false, true},
    };
    for (const auto& c : cases) {
        nsStirwen::ZetBuildKind(c.testSwitch, c.running);
        EXPECT_EQ(nsStirwen::TestSwitchGiven.load(), c.testSwitch);
        EXPECT_EQ(nsStirwen::IsTestBuild.load(), c.testBuild) << c.running.ShortText().toStdString();
        EXPECT_EQ(nsStirwen::IsReleaseCandidate.load(), c.releaseCandidate)
            << c.running.ShortText().toStdString();
        EXPECT_EQ(nsStirwen::BuiltAsTestBuild.load(), c.builtAsTestBuild) << c.running.ShortText().toStdString();
    }
}

TEST(nsStirwen, TestSwitchOnTheCommandLine)
{
    const QString program = QStringLiteral("stirwen");
    // Upper case and the double-dash form are accepted as well, and the switch may come after a
    // file name.
    EXPECT_TRUE(nsStirwen::HasTestSwitch({program, QStringLiteral("/TEST")}));
    EXPECT_TRUE(nsStirwen::HasTestSwitch({program, QStringLiteral("boom.stwf"), QStringLiteral("--test")}));
    EXPECT_FALSE(nsStirwen::HasTestSwitch({program}));
    EXPECT_FALSE(nsStirwen::HasTestSwitch({QStringLiteral("/test")})); // the program's own name
    // The whole argument has to match. A path that merely starts with the same letters is a file
    // to open.
    EXPECT_FALSE(nsStirwen::HasTestSwitch({program, QStringLiteral("/test/boom.stwf")}));
}

TEST(nsStirwen, TestSettingsCountOnlyInATestBuild)
{
    BuildKindScope scope;
    // The first four members are input, the last three expected. TestMode needs a test build
    // without simulated production, and the monitor needs TestMode as well as its own setting.
    // NaturalTextCompare stays on unless a test build simulates XP, so in the fifth row, no test
    // build, the XP setting has no effect.
    struct
    {
        bool testBuild, simulatieProduction, monitor, simulateXP;
        bool testMode, monitorOn, natural;
    } cases[] = {
        {true, false, true, false, true, true, true},   {true, false, false, false, true, false, true},
        {true, true, true, false, false, false, true},  {true, false, true, true, true, true, false},
        {false, false, true, true, false, false, true}, {false, true, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        // ApplyTestSettings takes the build kind from this flag and not as an argument, so the
        // flag has to be set first.
        nsStirwen::IsTestBuild = c.testBuild;
        nsStirwen::ApplyTestSettings(c.simulatieProduction, c.monitor, c.simulateXP);
        EXPECT_EQ(nsStirwen::TestMode.load(), c.testMode);
        EXPECT_EQ(nsStirwen::MyHeritageMonitorOn.load(), c.monitorOn);
        EXPECT_EQ(nsStirwen::NaturalTextCompare.load(), c.natural);
    }
}

TEST(nsStirwen, QuarnEndpointIsLocalOnlyForATestBinary)
{
    const QString configured = QStringLiteral("https://broker.example/Quarnserver.ashx");
    EXPECT_EQ(nsStirwen::QuarnTestUrl(), QStringLiteral("http://localhost:49874/Quarnserver.ashx"));
    // The local address is expected for just one combination: a test binary that is not told to
    // call the public service. An empty public address is handed back empty, so a missing setting
    // shows up as such.
    const struct
    {
        bool testBinary, callPublic;
        QString publicUrl;
        bool local;
    } cases[] = {
        {false, false, configured, false}, // a release binary with the public service off
        {false, true, configured, false},
        {true, false, configured, true},
        {true, true, configured, false},
        {false, false, QString(), false}, // not configured: empty, never the local one
        {true, true, QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.testBinary << c.callPublic << c.publicUrl.toStdString());
        const QString chosen = nsStirwen::ChooseQuarnEndpoint(c.testBinary, c.callPublic, c.publicUrl);
        EXPECT_EQ(chosen, c.local ? nsStirwen::QuarnTestUrl() : c.publicUrl);
        // Holds apart from the table's own local column: whatever a row expects, a release binary
        // must not end up at localhost.
        EXPECT_FALSE(!c.testBinary && chosen.contains(QStringLiteral("localhost")));
    }
}

TEST(nsStirwen, TheTestSwitchOnAReleaseBinaryKeepsThePublicEndpoint)
{
    BuildKindScope scope;
    // BuildKindScope does not cover this address, so it is kept here and put back after the loop.
    // The checks in between are EXPECTs, which do not leave the test early.
    const QString previousPublic = nsStirwen::QuarnPublicUrl();
    const QString configured = QStringLiteral("https://broker.example/Quarnserver.ashx");
    nsStirwen::ZetQuarnPublicUrl(configured);
    const struct
    {
        bool testSwitch;
        StwVersion running;
        QString expected;
    } cases[] = {
        {true, StwVersion(5, 2, 0, 0), configured},
        {false, StwVersion(5, 2, 0, 0), configured},
        {true, StwVersion(5, 2, 1, 0), configured},
        {false, StwVersion(5, 2, 0, 17), nsStirwen::QuarnTestUrl()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.running.ShortText().toStdString() + (c.testSwitch ? " /test" : ""));
        nsStirwen::ZetBuildKind(c.testSwitch, c.running);
        nsStirwen::ApplyQuarnEndpoint(false);
        EXPECT_EQ(nsStirwen::QuarnServerUrl(), c.expected);
    }
    nsStirwen::ZetQuarnPublicUrl(previousPublic);
}

TEST(nsStirwen, ProgramFolderAndSettingsFiles)
{
    TempDir dir;
    nsStirwen::ZetProgramFolder(dir.Path());
    // The folder was given without a closing slash, and the getter adds it, so callers can append
    // a file name directly.
    EXPECT_EQ(nsStirwen::ProgramFolder(), dir.Path() + QLatin1Char('/'));
    // The settings file is named after the running executable, here the test program, so the name
    // is worked out and not written as a literal. completeBaseName drops just the last suffix:
    // a.b.exe gives a.b.
    const QString executableName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    EXPECT_EQ(nsStirwen::ProgramSettingsPath(),
              dir.Path() + QLatin1Char('/') + executableName + QStringLiteral(".iniprogram"));
    EXPECT_EQ(nsStirwen::UserSettingsFile(), QStringLiteral("Stirwen.ini"));
    EXPECT_EQ(nsStirwen::UserSettingsPath(), dir.Path() + QStringLiteral("/Stirwen.ini"));
    // A bare file name is joined to the program folder at the time of reading. The default name is
    // put back below because later tests share it.
    nsStirwen::ZetUserSettingsFile(QStringLiteral("Werk.ini"));
    EXPECT_EQ(nsStirwen::UserSettingsPath(), dir.Path() + QStringLiteral("/Werk.ini"));
    nsStirwen::ZetUserSettingsFile(QStringLiteral("Stirwen.ini"));

    // Without a folder set, the executable's folder (the build tree is writable).
    nsStirwen::ZetProgramFolder(QString());
    // The empty folder above also ends the use of the temporary directory before dir goes out of
    // scope.
    EXPECT_EQ(nsStirwen::ProgramFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

TEST(nsStirwen, TextsAreKept)
{
    nsStirwen::ZetVersionCaption(QStringLiteral("versie 5.2"));
    EXPECT_EQ(nsStirwen::VersionCaption(), QStringLiteral("versie 5.2"));
    nsStirwen::ZetLastBackupPath(QStringLiteral("/backup/boom_2024.qix"));
    EXPECT_EQ(nsStirwen::LastBackupPath(), QStringLiteral("/backup/boom_2024.qix"));
    // Both texts are process-wide, so they are emptied again for the tests that follow.
    nsStirwen::ZetVersionCaption(QString());
    nsStirwen::ZetLastBackupPath(QString());
}

// --------------------------------------------------------- per-thread privacy

// The table fails closed: a thread nobody entered is filtered, and asking
// does not enter it.
TEST(nsStirwen, LookingUpAnUnknownThreadIsFilteredAndAddsNoEntry)
{
    const std::uint32_t id = 0x7FFF0001;
    // Makes the start independent of what ran before; removing an id that has no entry is allowed.
    nsStirwen::RemovePrivacyEntry(id);
    EXPECT_FALSE(nsStirwen::HasPrivacyEntry(id));
    EXPECT_TRUE(nsStirwen::PrivacyPerThread(id));
    // Asked a second time because the lookup in between must not have inserted its own default.
    EXPECT_FALSE(nsStirwen::HasPrivacyEntry(id));
    // An entry set on purpose decides, whichever way.
    for (bool on : {false, true, false}) {
        // Starts with false, the opposite of the default, so the first pass already shows that the
        // entry and not the default is answering.
        nsStirwen::ZetPrivacyPerThread(id, on);
        EXPECT_EQ(nsStirwen::PrivacyPerThread(id), on);
    }
    nsStirwen::RemovePrivacyEntry(id);
    EXPECT_FALSE(nsStirwen::HasPrivacyEntry(id));
    EXPECT_TRUE(nsStirwen::PrivacyPerThread(id));
}

// A test build names a thread that is read without an entry, once, under the
// table's label; another build, and a thread with an entry, log nothing.
TEST(nsStirwen, ReadWithoutEntryIsLoggedInATestBuild)
{
    BuildKindScope keep;
    // lines is the number of log lines expected from three reads on one new thread.
    struct Case { bool testBuild; bool entry; int lines; };
    const Case cases[] = {{true, false, 1}, {false, false, 0}, {true, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "test build " << c.testBuild << " entry " << c.entry);
        nsStirwen::IsTestBuild = c.testBuild;
        std::mutex mutex;
        QStringList lines;
        // The writer holds references to mutex and lines, which live for one pass of the loop. It
        // therefore has to be replaced before the pass ends.
        const DeveloperLogWriter previous = ZetDeveloperLogWriter([&](const QString& label, const QString& text) {
            std::lock_guard lock(mutex);
            lines << label + QStringLiteral(": ") + text;
        });
        std::uint32_t id = 0;
        bool seen = false;
        std::thread([&] {
            id = CurrentThreadId();
            // Entering false makes the two situations differ in the value read as well: false with
            // an entry, the filtered default true without one.
            if (c.entry) nsStirwen::ZetPrivacyForCurrentThread(false);
            // Three reads against one expected line show that the thread is reported once and not
            // at each read.
            for (int k = 0; k < 3; ++k)
                seen = nsStirwen::PrivacyForCurrentThread();
        }).join();
        // Comes after the join, so the worker can no longer log, and before the ASSERT, which
        // could leave the test with the writer still installed.
        ZetDeveloperLogWriter(previous);
        EXPECT_EQ(seen, !c.entry);
        // An ASSERT, because lines[0] is read next and must exist.
        ASSERT_EQ(lines.size(), c.lines);
        if (c.lines) {
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("nsStirwen::PrivacyPerThread: "))) << lines[0].toStdString();
            // The id appears as eight hexadecimal digits with leading zeros: 26 would be 0000001a.
            EXPECT_TRUE(lines[0].contains(QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0'))));
        }
        // True for both kinds of row: reading did not create an entry, and one that was set went
        // with its thread.
        EXPECT_FALSE(nsStirwen::HasPrivacyEntry(id));
    }
}

TEST(nsStirwen, EntriesAreSeparatePerThreadAndGoWhenTheThreadEnds)
{
    // The opposite of what the worker sets, so a value leaking from one thread to the other would
    // be noticed below.
    nsStirwen::ZetPrivacyForCurrentThread(false);
    std::uint32_t workerId = 0;
    bool seenInside = false;
    std::thread([&] {
        workerId = CurrentThreadId();
        nsStirwen::ZetPrivacyForCurrentThread(true);
        seenInside = nsStirwen::PrivacyForCurrentThread();
    }).join();
    EXPECT_TRUE(seenInside);
    EXPECT_FALSE(nsStirwen::PrivacyForCurrentThread());
    EXPECT_NE(workerId, CurrentThreadId());
    // Asked after the join, when the worker has ended and its entry has to be gone without an
    // explicit removal.
    EXPECT_FALSE(nsStirwen::HasPrivacyEntry(workerId));
}

// A thread reads its own entry again and again (a batch reads it for every
// record) and sees each change of it at its next read, whoever made it: its
// entry set or removed by another thread, or by itself; another thread's
// entry changing changes nothing of its own.
TEST(nsStirwen, OwnEntryReadRepeatedlySeesEveryChangeOfIt)
{
    const std::uint32_t eigen = CurrentThreadId();
    // Runs a step on a new thread and waits for it, so the change is complete before the test
    // thread reads again. No step overlaps a read.
    const auto elders = [](const std::function<void()>& stap) { std::thread(stap).join(); };
    // One change and what the test thread must then find: the value read, and whether it has an
    // entry. The value alone is not enough, since true can come from an entry or from the default.
    struct Stap
    {
        // More than a label: the loop compares it with the text of the scope rows to decide
        // whether to open a PrivacyScope, so renaming such a row drops that part of the test.
        const char* naam;
        std::function<void()> wijzig;
        bool verwacht;
        bool heeftEntry;
    };
    // The order matters, as each row starts from the state the one before it left. The scope rows
    // come once after an entry of false and once after a removal, so that both a value and the
    // absence of an entry have to be restored.
    const Stap stappen[] = {
        {"set by itself", [] { nsStirwen::ZetPrivacyForCurrentThread(false); }, false, true},
        {"set by another thread", [&] { elders([&] { nsStirwen::ZetPrivacyPerThread(eigen, true); }); }, true, true},
        {"another thread's own entry", [&] { elders([] { nsStirwen::ZetPrivacyForCurrentThread(false); }); }, true, true},
        {"set back by another thread", [&] { elders([&] { nsStirwen::ZetPrivacyPerThread(eigen, false); }); }, false, true},
        {"set to what it is by another thread", [&] { elders([&] { nsStirwen::ZetPrivacyPerThread(eigen, false); }); },
         false, true},
        {"set to what it is by itself", [] { nsStirwen::ZetPrivacyForCurrentThread(false); }, false, true},
        {"set by itself again", [] { nsStirwen::ZetPrivacyForCurrentThread(true); }, true, true},
        {"set back by itself", [] { nsStirwen::ZetPrivacyForCurrentThread(false); }, false, true},
        {"removed by another thread", [&] { elders([&] { nsStirwen::RemovePrivacyEntry(eigen); }); }, true, false},
        {"set again by itself", [] { nsStirwen::ZetPrivacyForCurrentThread(false); }, false, true},
        {"a scope of its own", [] {}, false, true},
        {"removed by itself", [&] { nsStirwen::RemovePrivacyEntry(eigen); }, true, false},
        {"a scope of its own", [] {}, true, false},
        {"removed again by another thread", [&] { elders([&] { nsStirwen::RemovePrivacyEntry(eigen); }); }, true,
         false},
        {"set by another thread at last", [&] { elders([&] { nsStirwen::ZetPrivacyPerThread(eigen, false); }); },
         false, true},
    };
    // Earlier tests may have left an entry on this thread, and the first row has to start without
    // one.
    nsStirwen::RemovePrivacyEntry(eigen);
    for (const Stap& stap : stappen) {
        SCOPED_TRACE(stap.naam);
        // Read before the change, so that a kept read is there to go stale.
        (void)nsStirwen::PrivacyForCurrentThread();
        stap.wijzig();
        if (std::string(stap.naam) == "a scope of its own") {
            {
                // Its inner block ends the scope before the reads below, which must see the
                // earlier state again and not the true set here.
                const nsStirwen::PrivacyScope scope(true);
                for (int k = 0; k < 3; ++k)
                    EXPECT_TRUE(nsStirwen::PrivacyForCurrentThread());
            }
        }
        // The first read has to notice the change, and the next two must not fall back to an older
        // answer.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(nsStirwen::PrivacyForCurrentThread(), stap.verwacht) << "read " << k;
        // The lookup by id has to agree with the current-thread read, also where the change came
        // from another thread.
        EXPECT_EQ(nsStirwen::PrivacyPerThread(eigen), stap.verwacht);
        EXPECT_EQ(nsStirwen::HasPrivacyEntry(eigen), stap.heeftEntry);
    }
}

// The scope puts back exactly what was there: a value, or no entry at all,
// also when an exception leaves it.
TEST(nsStirwen, PrivacyScopeRestoresThePreviousStateAlsoOnAnException)
{
    // previous has no effect where hadEntry is false. In the rows that have an entry, inside is
    // its opposite, so a scope that did not restore would be caught.
    struct Case { bool hadEntry; bool previous; bool inside; bool throws; };
    const Case cases[] = {
        {true, false, true, false}, {true, true, false, false}, {false, false, true, false},
        {true, false, true, true},  {false, false, true, true}, {true, true, false, true},
    };
    // Works on a thread of its own, so the entry of the test thread stays out of it.
    std::thread([&] {
        const std::uint32_t id = CurrentThreadId();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "had " << c.hadEntry << " previous " << c.previous
                                            << " inside " << c.inside << " throws " << c.throws);
            nsStirwen::RemovePrivacyEntry(id);
            if (c.hadEntry) nsStirwen::ZetPrivacyPerThread(id, c.previous);
            // Starts as the wrong answer, so the check below fails if the read inside the scope is
            // not reached.
            bool seen = !c.inside;
            try {
                nsStirwen::PrivacyScope scope(c.inside);
                seen = nsStirwen::PrivacyPerThread(id);
                // The scope is a local of the try block, so unwinding destroys it before the
                // handler is entered, and the checks below see the restored state.
                if (c.throws) throw std::runtime_error("stopped");
            } catch (const std::runtime_error&) {
            }
            EXPECT_EQ(seen, c.inside);
            EXPECT_EQ(nsStirwen::HasPrivacyEntry(id), c.hadEntry);
            if (c.hadEntry) {
                EXPECT_EQ(nsStirwen::PrivacyPerThread(id), c.previous);
            }
        }
    }).join();
}

// A report worker gets its entry from the main thread before it starts.
class PrivacyWorker : public StwThread
{
public:
    explicit PrivacyWorker(bool look) : m_look(look) {}
    // Written on the worker's thread and read by the test after WaitFor, so it needs no lock.
    bool seen = false;

protected:
    void Execute() override
    {
        if (m_look) seen = nsStirwen::PrivacyForCurrentThread();
    }

private:
    bool m_look;
};

TEST(nsStirwen, WorkerEntrySetBeforeItStartsIsRemovedAtItsEnd)
{
    // Whether or not the worker ever looked at its own entry.
    for (bool look : {true, false}) {
        PrivacyWorker worker(look);
        // The id is already known before Start, which is what lets another thread prepare the
        // entry.
        const std::uint32_t id = worker.ThreadID();
        // Has to come before Start, otherwise Execute could read before the entry is there.
        nsStirwen::ZetPrivacyPerThread(id, true);
        worker.Start();
        worker.WaitFor();
        EXPECT_EQ(worker.seen, look);
        // In the second pass the worker made no privacy call itself, so the removal must not
        // depend on the thread having used the table.
        EXPECT_FALSE(nsStirwen::HasPrivacyEntry(id)) << look;
    }
}

TEST(nsStirwen, PrivacyTableIsSafeFromSeveralThreads)
{
    std::vector<std::thread> threads;
    std::atomic<int> faults{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &faults] {
            for (int k = 0; k < 2000; ++k) {
                // Neighbouring threads are in opposite phase: at k = 0 thread 0 writes true and
                // thread 1 false. A mix-up between their entries would therefore show.
                const bool on = (k + t) % 2 == 0;
                nsStirwen::ZetPrivacyForCurrentThread(on);
                faults += nsStirwen::PrivacyForCurrentThread() != on;
                // Each thread has its own range of ids, t * 10000 up to t * 10000 + 1999 above the
                // base, so no two threads ask for the same one. Without an entry the answer has to
                // be true, also while other threads change the table.
                faults += !nsStirwen::PrivacyPerThread(static_cast<std::uint32_t>(0x7FFE0000 + t * 10000 + k));
                nsStirwen::RemovePrivacyEntry(static_cast<std::uint32_t>(0x7FFE0000 + t * 10000 + k));
            }
        });
    }
    // Joined before faults is read, and before the vector is destroyed: destroying a std::thread
    // that is still joinable ends the program.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(faults.load(), 0);
}

} // namespace

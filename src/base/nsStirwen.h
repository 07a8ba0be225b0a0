#pragma once
// What the whole program shares outside the settings files: the build kind and
// test switches, state flags of the main window, the version caption and packed
// version of the running program, the settings file paths, the endpoint of the
// broker service and the per-thread privacy table. The flags are read by worker
// threads, so they are atomics; the texts are reached through functions that
// take a lock.

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>

class StwVersion;

namespace nsStirwen {

// ---- build kind and test switches
inline std::atomic<bool> TestSwitchGiven{false};
inline std::atomic<bool> IsTestBuild{false};
inline std::atomic<bool> IsReleaseCandidate{false};
// The running binary itself is a test build: its compiled-in version carries a
// build number and no release-candidate number. The test switch does not set it;
// only such a binary may send person data to the local test endpoint.
inline std::atomic<bool> BuiltAsTestBuild{false};
// Diagnostics on: extra log lines, test menu items and tab, log lines in the log window.
inline std::atomic<bool> TestMode{false};
inline std::atomic<bool> MyHeritageMonitorOn{false};
// The program's text comparison compares runs of digits by their value.
inline std::atomic<bool> NaturalTextCompare{false};

// ---- state of the running program
// StwVersion::Number() of the running program, written into the tree record.
inline std::atomic<std::uint32_t> ProgramVersionNumber{0};
inline std::atomic<bool> Busy{false};
inline std::atomic<bool> TreeClosing{false};
inline std::atomic<bool> ProgramEnding{false};
inline std::atomic<bool> DonationHighlighted{false};
inline std::atomic<bool> RepairCorruptFile{false};
// 0 matching runs, 2 matching paused, 3 online matching off.
inline std::atomic<std::int32_t> OnlineState{0};
// While the program-wide read-only mode is on, the one thread whose writes the
// record store still accepts (the pack or repair worker); 0 for none.
inline std::atomic<std::uint32_t> StoreThreadId{0};
// The program-wide read-only mode in force: the store guard refuses changes from
// every thread but StoreThreadId, and windows lock their edits. It is the user's
// own choice (ReadOnlyChoice), except while the open tree runs without its lock
// (forced on until that tree closes) and during a file repair.
inline std::atomic<bool> ReadOnlyMode{false};
// The user's own choice of the read-only mode: read from and written to the
// program settings (MainScreen/ReadOnly); the start-up read puts it in force.
inline std::atomic<bool> ReadOnlyChoice{false};

// ---- build kind, set once at start-up before the settings are read
// True when the command line holds the test switch ("/test" or "--test", in any case).
bool HasTestSwitch(const QStringList& arguments);
// With the switch a test build; otherwise a release candidate when the running
// version has a release-candidate number, a test build when it is a beta.
void ZetBuildKind(bool testSwitchGiven, const StwVersion& running);

// The flags that depend on the test settings; called at start-up and whenever
// the settings are applied. In a build other than a test build only the text
// comparison follows the system; diagnostics stay off.
void ApplyTestSettings(bool simulatieProduction, bool myHeritageMonitor, bool simulateXP);

// ---- texts
QString VersionCaption();
void ZetVersionCaption(const QString& caption);
QString LastBackupPath();
void ZetLastBackupPath(const QString& path);

// Where the online matching sends its requests.
QString QuarnServerUrl();
void ZetQuarnServerUrl(const QString& url);
// The public endpoint as the program settings configure it; empty until they are read.
QString QuarnPublicUrl();
void ZetQuarnPublicUrl(const QString& url);
// The local test endpoint, port 49874.
QString QuarnTestUrl();
// The endpoint for a binary of that kind: the local test endpoint only for a
// binary built as a test build with matching through the public service off;
// otherwise the configured public one, which may be empty (not configured).
QString ChooseQuarnEndpoint(bool builtAsTestBuild, bool callMyHeritageFromStirwen, const QString& publicUrl);
// Sets QuarnServerUrl to ChooseQuarnEndpoint for the running binary.
void ApplyQuarnEndpoint(bool callMyHeritageFromStirwen);

// ---- folders and settings files
// The program folder, ending with '/': the executable's folder when it is
// writable (a portable install, the build tree), otherwise the per-user data folder.
QString ProgramFolder();
// Sets the program folder for the rest of the run (tests, portable start-up);
// an empty path goes back to the rule above. A missing final '/' is added.
void ZetProgramFolder(const QString& folder);
// The program settings file: the executable's name with ".iniprogram", in the program folder.
QString ProgramSettingsPath();
// File name of the user settings file (the profile) in the program folder.
QString UserSettingsFile();
void ZetUserSettingsFile(const QString& fileName);
QString UserSettingsPath();

// ---- the per-thread privacy table
// Whether the publication privacy filter applies to work done on a thread.
// The table fails closed: a thread without an entry is filtered (true), and the
// lookup adds no entry; in a test build it is logged under
// "nsStirwen::PrivacyPerThread". Unfiltered work needs an entry set on purpose
// (the main thread at start-up, a worker by its owner before Start, a block by
// PrivacyScope). An entry is removed when its thread ends.
bool PrivacyPerThread(std::uint32_t threadId);
void ZetPrivacyPerThread(std::uint32_t threadId, bool on);
bool PrivacyForCurrentThread();
void ZetPrivacyForCurrentThread(bool on);
void RemovePrivacyEntry(std::uint32_t threadId);
bool HasPrivacyEntry(std::uint32_t threadId);

// Sets the current thread's entry for the lifetime of the object and puts the
// previous state back when it goes, also when an exception leaves the scope:
// the earlier value, or no entry at all when the thread had none.
class PrivacyScope
{
public:
    explicit PrivacyScope(bool on);
    ~PrivacyScope();
    PrivacyScope(const PrivacyScope&) = delete;
    PrivacyScope& operator=(const PrivacyScope&) = delete;

private:
    std::uint32_t m_thread;
    bool m_hadEntry;
    bool m_previous;
};

} // namespace nsStirwen

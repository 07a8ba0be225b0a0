#pragma once
// Small system helpers without a window: the system's version name and the test
// that selects the text comparison, the install-folder rule, fitting a picture
// into a box, process-unique numbers, private temporary folders and the count of
// settings profiles.

#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>

// True on Windows 6.1 (Windows 7) and later, and on every other system: they all
// compare texts with digits as numbers.
bool IsWindows7OrLater();

// The test setting that makes the program report "Windows XP"; set by the
// settings when they are applied.
void ZetSimulateXP(bool on);
bool SimulateXP();

// The name of a Windows version: "Windows 2000", "Windows XP", "Windows XP 64-Bit",
// "Windows Vista", "Windows 7", "Windows 8", "Windows 8.1", "Windows 10" (any 10.x),
// "Onbekend" for any other.
QString WindowsVersionNameOf(int major, int minor);
// "Windows XP" while SimulateXP is on; else the running Windows version's name, or
// on another system its own name ("Debian GNU/Linux 12 (bookworm)").
QString WindowsVersionName();

// Whether the program may run from the executable's folder; folderAbove receives
// the folder that holds the executable's folder. A Windows path whose part after
// the drive begins with "Program Files" (any case, "(x86)" included) is refused.
// Any other path is allowed: where the folder is not writable the program keeps
// its files in the per-user data folder instead (nsStirwen::ProgramFolder).
bool IsOutsideProgramFiles(const QString& executablePath, QString& folderAbove);

// The size scaled down, keeping its aspect ratio, to fit maxWidth x maxHeight; a
// size that fits is never enlarged. A box without area gives 0 x 0.
void FitInside(std::int32_t width, std::int32_t height, std::int32_t maxWidth, std::int32_t maxHeight,
               std::int32_t& outWidth, std::int32_t& outHeight);

// Edges included.
bool PointInRect(const QPoint& point, const QRect& rect);

// The next value of a process-wide counter that starts at the time in seconds
// since 1970 on first use; unique within one run, also across threads.
std::int32_t NewUniqueId();

// A folder of this run that only the user can enter (created on first use, with
// an unpredictable name, removed at exit); empty when it cannot be made.
QString PrivateTempFolder();
// A new folder with an unpredictable name inside PrivateTempFolder, made for the
// caller; empty when it cannot be made. The caller removes it.
QString NewPrivateTempFolder(const QString& prefix);

// The settings profiles: files in the program folder whose extension, in any case,
// is ".ini" (hidden and system files do not count).
int CountSettingsProfiles();

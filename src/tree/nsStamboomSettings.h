#pragma once
// The settings of one tree rather than of the program: the kinship limits, the
// material folder, the four alias folders, the reference person and the bookmark
// tabs of the main window. Only one tree is open at a time, so they are one
// program-wide set; they live in the tree's own settings file (the member prefix
// with ".ini"), which the container holds as its first member.
//
// The values are written on the user-interface thread only.

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

// A bookmark tab of the main window.
struct Bladwijzer
{
    std::int32_t Id = 0;  // the person
    QString Caption;      // the description shown when IsNaamregel is off
    std::int32_t Color = -16777208; // clWindowText
    bool Lock = false;    // "Niet verwijderen": kept when the others are removed
    bool IsNaamregel = true; // the tab shows the person's label

    bool operator==(const Bladwijzer&) const = default;
};

namespace nsStamboomSettings {

struct TStamboomSettings
{
    std::int32_t MaxMainScreen = 3;     // "Maximum verwantschapsgraad"
    std::int32_t MaxRelationScreen = 3; // generations of the kinship window
    QString Path;                       // the material folder ("$MATERIAAL")
    QString Alias[4];                   // "$STIRWEN1" to "$STIRWEN4"
    std::int32_t Reference = 0;         // the reference person, 0: none
    std::vector<Bladwijzer> Bladwijzers; // in tab order

    bool operator==(const TStamboomSettings&) const = default;
};

// The one set of the run.
TStamboomSettings& Settings();

// Set by the bookmark-tab operations; an unsaved change of the tree.
extern std::atomic<bool> BladwijzersGewijzigd;

// The most bookmarks read from a file. The count comes from a file that may be
// damaged or made by anyone; far more tabs than this do not fit on any screen.
inline constexpr std::int32_t MaxBladwijzers = 1000;

// The defaults, without bookmarks.
void Reset();
// Reads every key; a missing file or key gives the default. Bookmarks 1 to
// Count are read whatever is missing among their keys, so a missing entry is a
// bookmark with the defaults, never a gap. A Count above MaxBladwijzers reads
// that many and is logged; a negative one reads none.
void Read(const QString& path);
void Load(const QString& path);
// Writes every key into the file, replacing it in one step (temporary file and
// rename), so a failure leaves the previous file whole. The bookmark section
// holds exactly the current list. False, with the reason logged, when the file
// cannot be written.
[[nodiscard]] bool Write(const QString& path);
// Rewrites the file from scratch with every key and leaves it read-only; a
// read-only file is replaced all the same. The previous file stays whole until
// the new one takes its place, and stays, still read-only, when the write
// fails: false, with the reason logged.
[[nodiscard]] bool Save(const QString& path);
// The material folder.
QString Path();

} // namespace nsStamboomSettings

#pragma once
// The key list of the program settings file and the standard column tables,
// shared by the reader, the writer, the column resets and the conversion of the
// old configuration file.

#include "settings/Nsprogrammasettings.h"
#include "settings/SettingsTable.h"

#include <vector>

namespace Nsprogrammasettings {

template <int N> struct ColumnDefaults
{
    int32_t order[N];
    int32_t width[N];
    int32_t visibleWidth[N];
    int32_t sort[N];
};

// Column 18 (online matches) takes its widths from OnlineColumnWidth.
inline constexpr ColumnDefaults<PersonsListColumns> PersonsListDefaults = {
    {13, 18, 15, 12, 11, 0, 17, 1, 2, 3, 4, 5, 16, 6, 7, 8, 9, 10, 14},
    {55, 125, 125, 75, 70, 110, 60, 70, 110, 60, 55, 25, 100, 100, 140, 70, 250, 75, 50},
    {0, 125, 125, 0, 70, 110, 0, 70, 110, 0, 55, 0, 0, 100, 140, 0, 250, 0, 50},
    {2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

inline constexpr ColumnDefaults<MaterialListColumns> MaterialListDefaults = {
    {3, 4, 2, 1, 5, 6, 0, 7},
    {85, 65, 125, 130, 115, 80, 95, 80},
    {0, 65, 125, 130, 115, 80, 95, 80},
    {4, 0, 0, 0, 0, 0, 0, 0},
};

inline constexpr ColumnDefaults<SourceListColumns> SourceListDefaults = {
    {0, 1, 2, 3, 4},
    {60, 100, 150, 75, 640},
    {0, 100, 150, 75, 640},
    {2, 5, 0, 0, 0},
};

// No window uses this list; its last column is never read back, so it stays 0.
inline constexpr ColumnDefaults<FactListColumns> FactListDefaults = {
    {1, 2, 3, 5, 4, 6, 0},
    {55, 75, 75, 125, 100, 100, 0},
    {0, 75, 75, 125, 100, 100, 0},
    {0, 1, 2, 3, 4, 5, 6},
};

const std::vector<SettingKey<TProgramSettings>>& ProgramSettingKeys();

// The help toolbar's standard place: right of the search toolbar.
int32_t HelpToolBarLeftOf(int32_t searchLeft);
// Width of the person list's online-match column: 0 while online matching is off.
int32_t OnlineColumnWidth();

} // namespace Nsprogrammasettings

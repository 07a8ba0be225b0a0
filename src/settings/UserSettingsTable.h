#pragma once
// The key list of the user settings profile, shared by its reader and writer and
// the conversion of the old configuration file.

#include "settings/SettingsTable.h"
#include "settings/nsStirwenSettings.h"

#include <vector>

namespace nsStirwenSettings {

// The program's font size outside this range reads as its default.
inline constexpr int32_t MinimumFontSize = 6;
inline constexpr int32_t MaximumFontSize = 20;
// The report font size: the smallest and largest size the preferences list offers.
inline constexpr int32_t MinimumReportFontSize = 7;
inline constexpr int32_t MaximumReportFontSize = 72;

const std::vector<SettingKey<TUserSettings>>& UserSettingKeys();

// The three hiding choices of the privacy filter (PublishNothing, PublishName,
// PublishText) are one choice of three. Stored otherwise (none or more than one
// on, from a hand-edited profile or an old configuration), they read as
// PublishNothing alone, in one log line naming the origin and what was stored.
// True when the values were changed.
bool NormalisePublishChoice(TPreferencesPrivacy& privacy, const QString& origin);

} // namespace nsStirwenSettings

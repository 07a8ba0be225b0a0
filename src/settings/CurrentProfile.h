#pragma once
// The user settings profile in use.

#include <QString>

namespace Nsprogrammasettings {

// Makes the file name (in the program folder) the profile in use: the program
// setting Profile/Ini and the user settings path of the program globals
// (nsStirwen::UserSettingsPath) together, so that the remembered answers of the
// question dialog and every later save reach the same file. Every change of the
// profile in use goes through here.
void ZetCurrentProfile(const QString& fileName);

} // namespace Nsprogrammasettings

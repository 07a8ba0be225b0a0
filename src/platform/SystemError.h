#pragma once
// The error numbers the program shows and logs are the Windows ones ("is niet
// gelukt (5)"), so that messages read the same on every system and match what
// users and the help pages know. This maps the system's error codes onto them.

#include <cstdint>

// The Windows error number for a system error code (errno value); 0 for 0, and
// ERROR_GEN_FAILURE (31) for a code without a closer Windows counterpart.
std::uint32_t WindowsErrorOf(int systemError);

// WindowsErrorOf the calling thread's last system error.
std::uint32_t LastWindowsError();

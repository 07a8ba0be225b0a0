#pragma once
// The file-system changes of a child process of the file-maintenance tests,
// counted (support/FileSystemSteps.h, included once for this binary in
// KillStappen.cpp), so that a test can kill the child at each change in turn.

#include <cstdint>

namespace killstappen {

// The change at which the child kills itself (0: never).
void ZetKillStap(std::int64_t stap);
// Counting on or off.
void Bewapen(bool aan);
// The changes counted so far.
std::int64_t Genomen();

} // namespace killstappen

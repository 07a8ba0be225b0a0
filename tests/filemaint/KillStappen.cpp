#include "KillStappen.h"

// The replacements of the C library's file-system calls, for the whole binary.
#include "support/FileSystemSteps.h"

namespace killstappen {

void ZetKillStap(std::int64_t stap)
{
    killAtStep = stap;
}

void Bewapen(bool aan)
{
    stepsArmed = aan;
}

std::int64_t Genomen()
{
    return stepsTaken.load();
}

} // namespace killstappen

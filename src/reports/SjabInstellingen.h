#pragma once
// The settings one report run reads: a copy of the user settings and of the
// open tree's settings, taken once on the user-interface thread (the job's
// preparation) or at the start of a run without a job. Every settings value a
// run shows or obeys comes from this copy, so a preference applied while a
// report runs reaches the next run, never half of this one, and the worker
// never reads a text the user-interface thread may be writing.

#include "settings/nsStirwenSettings.h"
#include "tree/nsStamboomSettings.h"

#include <memory>

struct SjabInstellingen
{
    nsStirwenSettings::TUserSettings gebruiker;
    nsStamboomSettings::TStamboomSettings boom;

    // A copy of the program's current values. Call it where those values are
    // written: on the user-interface thread.
    static std::shared_ptr<const SjabInstellingen> Nu();
};

#pragma once
// Switches the calling thread's publication privacy filter for the length of a
// block and puts back what it was when the block ends, also when an exception
// passes: the earlier switch, or no entry for a thread that had none. The one
// guard of the program, nsStirwen::PrivacyScope, under the person model's name.

#include "base/nsStirwen.h"

using PrivacySchakelaar = nsStirwen::PrivacyScope;

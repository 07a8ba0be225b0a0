#pragma once
// The text form of the tree's identity (StamboomGuid, in the tree record): 36
// characters, upper-case hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined
// by hyphens, without braces. The online matching names the tree and its persons
// by it, so the form is part of every request it sends.

#include "tree/StamboomEigenschappen.h"

#include <QString>

QString StamboomGuidTekst(const StamboomGuid& guid);

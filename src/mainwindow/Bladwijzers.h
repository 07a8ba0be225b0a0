#pragma once
// The bookmark list of the open tree (nsStamboomSettings::Settings().Bladwijzers)
// as the bookmark tabs use it: finding a bookmark by its person and keeping the
// follows-person flags with their bookmarks when a tab moves.

#include "tree/nsStamboomSettings.h"

#include <cstdint>
#include <vector>

// The index of the first bookmark of the person, -1 when there is none.
int BladwijzerPositie(const std::vector<Bladwijzer>& lijst, std::uint32_t persoon);
int BladwijzerPositie(std::uint32_t persoon);

// After the bookmark at oud moved to nieuw in a list rebuilt from the tabs,
// which do not carry the follows-person flags: the flags between the two places
// move one step with their bookmarks and the moved one takes volgt, its own.
void DraaiVolgVlaggen(std::vector<Bladwijzer>& lijst, int oud, int nieuw, bool volgt);

/*
 * Looks up bookmarks by person and shifts the follows-person flags after a tab move.
 */
#include "mainwindow/Bladwijzers.h"

int BladwijzerPositie(const std::vector<Bladwijzer>& lijst, std::uint32_t persoon)
{
    for (std::size_t i = 0; i < lijst.size(); ++i)
        if (static_cast<std::uint32_t>(lijst[i].Id) == persoon) return static_cast<int>(i);
    return -1;
}

int BladwijzerPositie(std::uint32_t persoon)
{
    return BladwijzerPositie(nsStamboomSettings::Settings().Bladwijzers, persoon);
}

void DraaiVolgVlaggen(std::vector<Bladwijzer>& lijst, int oud, int nieuw, bool volgt)
{
    const int n = static_cast<int>(lijst.size());
    if (oud < 0 || nieuw < 0 || oud >= n || nieuw >= n) return;
    // Each loop reads a flag before overwriting it: flags a, b, c, d with a move from 0 to 2
    // become b, c, volgt, d.
    if (oud < nieuw)
        for (int k = oud; k < nieuw; ++k)
            lijst[k].IsNaamregel = lijst[k + 1].IsNaamregel;
    else
        for (int k = oud; k > nieuw; --k)
            lijst[k].IsNaamregel = lijst[k - 1].IsNaamregel;
    lijst[nieuw].IsNaamregel = volgt;
}

#pragma once
// The relation page of the person window as data: where its controls stand for
// a font scale and a panel width, their tab order, and what the page shows for
// each relation form (sub-pages, their captions, the active sub-page, the
// divorce kind and the witness panel). The person pages apply the answers.

#include <QString>

#include <optional>
#include <vector>

namespace RelatiePagina {

// A control's place inside its parent, as objStyle::SetBounds takes it.
struct Plek
{
    const char* naam;
    int links;
    int boven;
    int hoogte;
    int breedte;
    bool operator==(const Plek&) const = default;
};

struct Indeling
{
    std::vector<Plek> plekken;
    // The controls in tab order (position 0 first).
    std::vector<const char*> tabvolgorde;
};

// The places for font scale schaal (the font size divided by 10) and the width
// breedte and height hoogte of the panel PnlTabHuwelijk before the layout; every
// product of the scale is cut to whole pixels. A row is 14 designed pixels high,
// or as high as the font's edit box needs (regel) when that is more; the book of
// sub-pages starts below the panel's own rows and is at least boekNodig high
// (what its tabs and the sub-pages' rows take). The witness panel stands 3
// pixels below the sub-pages and takes the rest of the panel's height; the
// panel's own place is its least size, room for the witnesses' caption and two
// rows included.
Indeling RelatieTabIndeling(double schaal, int regel, int breedte, int hoogte, int boekNodig = 0);

// The page for one relation form; none for "Geen relatie" (the page is left as it was).
struct Vorm
{
    bool ondertrouw = false; // TabTHHOndertrouw shown
    QString ondertrouwTitel; // its caption (translated)
    bool kerk = false;       // TabTHHKHuwelijk shown
    QString kerkTitel;
    // 0 TabTHHOndertrouw, 1 TabTHHKHuwelijk, 2 TabTHHOntbintenis: the one
    // remembered for the form, the first shown one when that one is hidden.
    int actief = 2;
    bool beeindiging = false; // pnlBeeindiging (the divorce kinds) shown
    bool getuigen = false;    // the witness panel and grid shown
};
std::optional<Vorm> VormVan(int relatievorm);

// The remembered sub-page of a form (the program settings' TabMarriage,
// TabRegistration, TabLivingTogether); a stored value outside 0 to 2 opens the
// first sub-page. Forms without a memory answer 2 ("Beëindiging").
int OnthoudenSubPagina(int relatievorm);
// Stores the active sub-page (0, 1, else 2) for the form; forms without a memory
// store nothing.
void OnthoudSubPagina(int relatievorm, int subPagina);

} // namespace RelatiePagina

#pragma once
// The small pictures the windows show for a person's symbols and for the
// certainty of a relation, made in one place: the person list, the person
// window's grids and the preferences all take them from here.

#include <QList>
#include <QPixmap>

namespace SymboolPlaatjes {

// The four symbols: a note, linked material (files), facts, and privacy and
// research (to-do).
enum class Symbool
{
    Notitie,
    Bestand,
    Feiten,
    Privacy,
};

// Every picture is 13 by 13 pixels.
constexpr int Maat = 13;

QPixmap Symboolplaatje(Symbool symbool);
// The certainty levels 0 (certain), 1 (probable), 2 (doubtful), 3 (unreliable);
// any other level gives an empty picture.
QPixmap Zekerheidsplaatje(int niveau);

// The person list's picture list, by the number its cells use ("idx:N"): 0 privacy
// and research, 1 note, 2 material, 3 facts, 4 empty, 5 male, 6 female, 7 excluded
// from publication, 8 permission to publish.
QList<QPixmap> Personenlijstplaatjes();
// The picture list of the person grids (the person window's grids, and every grid
// whose cells carry the tree's person pictures, Stamboom::PersoonIconen): 0 to 3
// the certainty levels, 4 female, 5 male, 6 sex unknown (the stored sex byte plus
// 4), 7 note, 8 material, 9 facts, 10 privacy and research, 15 excluded from
// publication, 17 permission to publish; the other numbers have no picture.
QList<QPixmap> Roosterplaatjes();

} // namespace SymboolPlaatjes

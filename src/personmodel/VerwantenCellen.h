#pragma once
// The cell texts of the relatives tab and the life course of the person window,
// as the grids ask for them when a cell is drawn (mini-HTML: "<FONT>", "<b>",
// "<IMG src=\"idx:N\">"). Every data text and every translated or worded text
// is escaped; only the program's own tags are markup. Row 0 is the header row.

#include "person/Levensloop.h"

#include <QString>

#include <cstdint>
#include <vector>

class objVerwantenLijst;
class PERSOON_REC;
class Stamboom;
namespace kinship {
class AscentList;
}

// The kinship wording of a relative as the relatives tab shows it: the stored
// wording of a relative without kin code, else the wording of its primary kin
// code (with the spelled-out path when ShowRelationshipWithoutDescription is
// on), trimmed; plain text.
QString VerwantWoord(const PERSOON_REC& verwant);

// GrdVerwanten: header "Primaire KinCode" and "Persoon"; row r the relative
// r - 1 (no text past the list).
QString VerwantenCel(const Stamboom& boom, const objVerwantenLijst& lijst, int kolom, int rij);
// GrdVerwantenLeft and GrdVerwantenRight: header "Kwartier" and "Persoon"; row
// r the entry Count - r (row 1 the common ancestor, in bold); icon 13 for the
// line's start person.
QString VoorouderlijnCel(const Stamboom& boom, const kinship::AscentList* lijn, int kolom, int rij);
// GrdLevensloop: header "Leeftijd" and "Persoon"; row n the line n - 1.
QString LevensloopCel(const Stamboom& boom, const std::vector<Levensloop>& regels, int kolom, int rij);

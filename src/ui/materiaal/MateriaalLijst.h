#pragma once
// The material list: an overview page of the material rows selected in the
// material window, with the visible columns in their display order. Every
// value is escaped; numbers are written with the thousands separator of the
// locale ("1.234" in Dutch).

#include <QString>

#include <functional>

class RapportIntern;
class Stamboom;
class TFrmMateriaal;

namespace MateriaalLijst {

// Writes the heading, the header row and a row for every material of the list
// whose grid row (list position + 1) is selected. stap gets (position, count)
// for each material of the list, selected or not; false from it stops the
// page (answered false).
bool Schrijf(RapportIntern& pagina, Stamboom& boom, const std::function<bool(int row)>& geselecteerd,
             const std::function<bool(int positie, int aantal)>& stap);

// The window's command: the rows selected now, under a modal progress window;
// the page is shown in the preview when finished.
void Toon(TFrmMateriaal& venster);

} // namespace MateriaalLijst

#pragma once
// What the files of TFrmPersoonPaginas share (its building, its layout rules
// and its field handling); no part of its interface.

class TAdvStringGrid;

namespace PersoonPaginasDelen {

// The property of an unlink item that holds the row its popup was opened for.
inline constexpr const char* kRij = "Rij";

// Column 1 of a family grid fills the grid and is at least as wide as its
// longest cell (drawn bold when it is the current cell), so a long name is
// scrolled to, never cut.
void FamilieKolomBreedte(TAdvStringGrid* grid);

} // namespace PersoonPaginasDelen

#pragma once
// The person model's overview grid (OverzichtRooster) on the program's string
// grid. The model's data row r is the grid's row r + 1; its header texts are the
// grid's row 0. A grid without a header (the person lists) hides it.

#include "personmodel/OverzichtRooster.h"

#include <functional>

class TAdvStringGrid;

class TAdvStringGridRooster : public OverzichtRooster
{
public:
    TAdvStringGridRooster(TAdvStringGrid& grid, bool metKop);

    int RowCount() const override;
    void ZetRowCount(int rijen) override;
    void ZetCells(int kolom, int rij, const QString& tekst) override;
    void ZetInts(int kolom, int rij, int waarde) override;
    void ZetKop(int kolom, const QString& tekst) override;
    void ZetRow(int rij) override;
    void RijNaarInhoud(int rij, int maximum) override;
    // Detaches the grid's OnSelectionChanged; nested calls attach it again only
    // at the outermost end.
    void SelectieMelden(bool aan) override;

    TAdvStringGrid& Grid() const { return m_grid; }

private:
    TAdvStringGrid& m_grid;
    int m_stil = 0;
    std::function<void()> m_melding;
};

/*
 * Passes a list model's writes on to a TAdvStringGrid held by reference, so the grid must outlive
 * this object. Row numbers shift by one on the way, which keeps the header out of reach of data
 * writes. Row heights come from laying out the drawn text of each column and taking the tallest.
 */
#include "ui/grid/TAdvStringGridRooster.h"

#include "ui/grid/GridMarkup.h"
#include "ui/grid/GridRenderer.h"
#include "ui/grid/TAdvStringGrid.h"

#include <QHeaderView>

#include <algorithm>

TAdvStringGridRooster::TAdvStringGridRooster(TAdvStringGrid& grid, bool metKop) : m_grid(grid)
{
    m_grid.horizontalHeader()->setVisible(metKop);
}

int TAdvStringGridRooster::RowCount() const
{
    return m_grid.RowCount() - 1;
}

void TAdvStringGridRooster::ZetRowCount(int rijen)
{
    m_grid.ZetRowCount(std::max(0, rijen) + 1);
}

void TAdvStringGridRooster::ZetCells(int kolom, int rij, const QString& tekst)
{
    // Row -1 would become grid row 0 and overwrite the header text.
    if (rij < 0) return;
    m_grid.ZetCells(kolom, rij + 1, tekst);
}

void TAdvStringGridRooster::ZetInts(int kolom, int rij, int waarde)
{
    if (rij < 0) return;
    m_grid.ZetInts(kolom, rij + 1, waarde);
}

void TAdvStringGridRooster::ZetKop(int kolom, const QString& tekst)
{
    m_grid.ZetCells(kolom, 0, tekst);
}

void TAdvStringGridRooster::ZetRow(int rij)
{
    m_grid.ZetRow(rij + 1);
}

void TAdvStringGridRooster::RijNaarInhoud(int rij, int maximum)
{
    const int gridRij = rij + 1;
    if (gridRij < 1 || gridRij >= m_grid.RowCount()) return;
    int hoogte = 0;
    for (int k = 0; k < m_grid.ColCount(); ++k) {
        const GridMarkup::Document doc = GridMarkup::Parse(m_grid.DisplayText(k, gridRij));
        hoogte = std::max(hoogte, GridRenderer::Lay(doc, m_grid.font(), m_grid.GridImages()).size.height());
    }
    // A little room above and below the text, as the default row has.
    hoogte += 4;
    m_grid.ZetRowHeight(gridRij, std::clamp(hoogte, m_grid.DefaultRowHeight(), std::max(maximum, 1)));
}

void TAdvStringGridRooster::SelectieMelden(bool aan)
{
    if (!aan) {
        // Only the first detach saves the handler; a second exchange would replace m_melding with
        // the empty function. After two detaches, one attach leaves the counter at 1 and the grid
        // still silent.
        if (m_stil++ == 0) m_melding = std::exchange(m_grid.OnSelectionChanged, nullptr);
        return;
    }
    if (m_stil == 0) return;
    if (--m_stil == 0) m_grid.OnSelectionChanged = std::move(m_melding);
}

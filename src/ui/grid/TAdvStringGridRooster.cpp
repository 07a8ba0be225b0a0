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

void TAdvStringGridRooster::SetRowCount(int rijen)
{
    m_grid.SetRowCount(std::max(0, rijen) + 1);
}

void TAdvStringGridRooster::SetCells(int kolom, int rij, const QString& tekst)
{
    if (rij < 0) return;
    m_grid.SetCells(kolom, rij + 1, tekst);
}

void TAdvStringGridRooster::SetInts(int kolom, int rij, int waarde)
{
    if (rij < 0) return;
    m_grid.SetInts(kolom, rij + 1, waarde);
}

void TAdvStringGridRooster::SetKop(int kolom, const QString& tekst)
{
    m_grid.SetCells(kolom, 0, tekst);
}

void TAdvStringGridRooster::SetRow(int rij)
{
    m_grid.SetRow(rij + 1);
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
    m_grid.SetRowHeight(gridRij, std::clamp(hoogte, m_grid.DefaultRowHeight(), std::max(maximum, 1)));
}

void TAdvStringGridRooster::SelectieMelden(bool aan)
{
    if (!aan) {
        if (m_stil++ == 0) m_melding = std::exchange(m_grid.OnSelectionChanged, nullptr);
        return;
    }
    if (m_stil == 0) return;
    if (--m_stil == 0) m_grid.OnSelectionChanged = std::move(m_melding);
}

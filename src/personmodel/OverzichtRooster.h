#pragma once
// What the person model writes into an overview grid of the person window: cell
// texts (the grid's mini-HTML), the hidden person number of a row, the number of
// rows, the current row and the heights of rows. The window layer binds it to
// its string grid; the person model fills it without knowing any widget.
//
// Rows are data rows counted from 0; a grid with a header row gets the header
// through ZetKop, so row 0 is always the first data row.

#include <QString>

class OverzichtRooster
{
public:
    virtual ~OverzichtRooster() = default;

    virtual int RowCount() const = 0;
    virtual void ZetRowCount(int rijen) = 0;
    virtual void ZetCells(int kolom, int rij, const QString& tekst) = 0;
    virtual void ZetInts(int kolom, int rij, int waarde) = 0;
    virtual void ZetKop(int kolom, const QString& tekst) = 0;
    // Makes the row the current (and selected) row.
    virtual void ZetRow(int rij) = 0;
    // The row as high as its cells need, at most maximum pixels.
    virtual void RijNaarInhoud(int rij, int maximum) = 0;
    // Detaches (false) or attaches again (true) the grid's selection handler, so
    // that rows selected while the grid is filled fire nothing.
    virtual void SelectieMelden(bool aan) = 0;
};

// Detaches the selection handler of a grid for the length of a block and attaches
// it again when the block ends, also when an exception passes.
class SelectieStil
{
public:
    explicit SelectieStil(OverzichtRooster& rooster) : m_rooster(rooster) { m_rooster.SelectieMelden(false); }
    ~SelectieStil() { m_rooster.SelectieMelden(true); }
    SelectieStil(const SelectieStil&) = delete;
    SelectieStil& operator=(const SelectieStil&) = delete;

private:
    OverzichtRooster& m_rooster;
};

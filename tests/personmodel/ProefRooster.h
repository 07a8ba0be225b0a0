/*
 * An in-memory grid for tests. The overridden setters store what they receive in public maps keyed
 * by column and row, and Cel and Getal read those back through find, so asking for an absent cell
 * adds no entry. SelectieMelden keeps a counter that decides whether ZetRow is noted as a reported
 * selection.
 */
#pragma once
// An overview grid that keeps what the person model writes, as the string grid
// does: cells and numbers of rows past a smaller row count are gone.

#include "personmodel/OverzichtRooster.h"

#include <map>
#include <utility>
#include <vector>

class ProefRooster : public OverzichtRooster
{
public:
    int RowCount() const override { return rijen; }
    void ZetRowCount(int n) override
    {
        rijen = n;
        // The key is {kolom, rij}, so second is the row: a count of 2 keeps rows 0 and 1.
        std::erase_if(cellen, [n](const auto& c) { return c.first.second >= n; });
        std::erase_if(getallen, [n](const auto& c) { return c.first.second >= n; });
    }
    void ZetCells(int kolom, int rij, const QString& tekst) override { cellen[{kolom, rij}] = tekst; }
    void ZetInts(int kolom, int rij, int waarde) override { getallen[{kolom, rij}] = waarde; }
    void ZetKop(int kolom, const QString& tekst) override { kop[kolom] = tekst; }
    void ZetRow(int rij) override
    {
        huidig = rij;
        if (stil == 0) rijGezetTerwijlGemeld = true;
    }
    void RijNaarInhoud(int rij, int maximum) override { hoogteGevraagd[rij] = maximum; }
    // Calls nest: after two calls with false, two with true bring stil back to 0.
    void SelectieMelden(bool aan) override { stil += aan ? -1 : 1; }

    QString Cel(int kolom, int rij) const
    {
        const auto it = cellen.find({kolom, rij});
        return it == cellen.end() ? QString() : it->second;
    }
    int Getal(int kolom, int rij) const
    {
        const auto it = getallen.find({kolom, rij});
        return it == getallen.end() ? 0 : it->second;
    }

    int rijen = 1;
    int huidig = -1;
    int stil = 0;
    bool rijGezetTerwijlGemeld = false;
    std::map<std::pair<int, int>, QString> cellen;
    std::map<std::pair<int, int>, int> getallen;
    std::map<int, QString> kop;
    std::map<int, int> hoogteGevraagd;
};

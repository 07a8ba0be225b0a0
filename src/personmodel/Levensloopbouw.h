#pragma once
// The life course of the person window ("Leeftijdoverzicht"): what happened in
// the family during the person's life, built from the completed relatives list.
// Births and deaths of relatives (both ends of the life included), relations of
// relatives begun and ended and the person's own relations (strictly inside),
// each with the person's age then. Texts are kept as plain text; the grid
// escapes them.
//
// The building reads the tree on the calling thread, one relative at a time
// (Voeg), so a caller can spread a long list over several calls; Afronden
// orders and merges the lines and reads nothing.

#include "person/Levensloop.h"
#include "person/PersoonRec.h"

#include <QString>

#include <cstdint>
#include <vector>

class objVerwantenLijst;
class Stamboom;

class LevensloopOpbouw
{
public:
    // Reads the person, its window of life and the settings.
    LevensloopOpbouw(const Stamboom& boom, std::uint32_t persoon);

    // False when the person gets no lines (stillborn, without birth and
    // baptism date, deceased without an end date, or an end before the start).
    bool HeeftVenster() const { return m_venster; }
    // The lines of one relative.
    void Voeg(const PERSOON_REC& verwant);
    // The lines in LevensloopVolgorde with the two sides of a relation between
    // two relatives merged into one line.
    std::vector<Levensloop> Afronden();

private:
    bool Binnen(std::uint32_t datum, bool grenzenMee) const;
    void Regel(const PERSOON_REC& verwant, std::uint32_t datum, std::int32_t subsleutel, QString eerste,
               QString tweede, QString derde, std::uint32_t relatie, std::uint32_t nummer);

    const Stamboom& m_boom;
    PERSOON_REC m_persoon;
    std::uint32_t m_begin = 0;
    std::uint32_t m_einde = 0;
    bool m_venster = false;
    bool m_zonderTweeOuders = false;
    bool m_metPad = false;
    QString m_en;
    std::vector<Levensloop> m_regels;
};

// The whole building over the list in its order.
std::vector<Levensloop> BouwLevensloop(const Stamboom& boom, std::uint32_t persoon, const objVerwantenLijst& lijst);

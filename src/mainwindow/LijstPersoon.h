#pragma once
// The shown person as the person list knows it: its number and its record. The
// main window uses it while no person model is installed
// (HoofdvensterDiensten::MaakPersoon), so that an opened tree shows its start
// person in the caption; it gives no relatives.

#include "mainwindow/HoofdvensterDelen.h"

class Stamboom;

class LijstPersoon : public GetoondePersoon
{
public:
    // Reads the person at once; a number the list does not hold gives number 0.
    LijstPersoon(const Stamboom& boom, std::uint32_t nummer);
    std::uint32_t Nummer() const override { return m_nummer; }
    void Laad(bool wisLevensloop) override;
    void VulToestand(Scherm::PersoonToestand& toestand) const override;

private:
    const Stamboom& m_boom;
    std::uint32_t m_gevraagd;
    std::uint32_t m_nummer = 0;
    int m_geslacht = 2;
};

// The person's name as the caption shows it: first names, prefix and surname,
// each only when not empty, from the person list and the tree's text stores;
// empty for a number the list does not hold.
QString PersoonNaam(const Stamboom& boom, std::uint32_t nummer);

/*
 * Fits the TcmpPersonenlijst frame to the RelatieLijst interface, so the relation dialog can
 * position it, ask its current person and hear of a pick without knowing the frame.
 */
#include "ui/relatie/RelatiePersonenlijst.h"

#include "person/PersoonRec.h"

RelatiePersonenlijst::RelatiePersonenlijst(QWidget* eigenaar) : TcmpPersonenlijst(nullptr, true, nullptr)
{
    // The dialog puts the list into its own layout.
    setParent(eigenaar);
    setObjectName(QStringLiteral("Lijst"));
    // BijKiezen is tested at the moment of the pick, because the dialog sets it after the list is
    // made.
    Haak.KiesUitLijst = [this] {
        if (BijKiezen) BijKiezen();
    };
}

QWidget* RelatiePersonenlijst::Maak(QWidget* eigenaar)
{
    return new RelatiePersonenlijst(eigenaar);
}

void RelatiePersonenlijst::ZetStamboom(Stamboom* boom)
{
    TcmpPersonenlijst::ZetStamboom(boom);
}

void RelatiePersonenlijst::Vernieuw(const PERSOON_REC& probe)
{
    TcmpPersonenlijst::Vernieuw(&probe);
}

std::uint32_t RelatiePersonenlijst::HuidigePersoon() const
{
    return TcmpPersonenlijst::HuidigePersoon();
}

void RelatiePersonenlijst::WisSelectie()
{
    DeselecteerAlles();
}

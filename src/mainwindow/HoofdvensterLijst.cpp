#include "mainwindow/HoofdvensterLijst.h"

#include "mainwindow/TFrmPersoon.h"
#include "tree/Stamboom.h"

HoofdvensterLijst::HoofdvensterLijst(QWidget* eigenaar) : TcmpPersonenlijst(eigenaar, false, nullptr)
{
    Haak.Toon = [this](std::uint32_t persoon) {
        TFrmPersoon* venster = Venster();
        if (!venster) return;
        venster->GaNaarPersoon(persoon, true);
        venster->raise();
        venster->activateWindow();
    };
    Haak.NaVerwijderen = [this] { NaVerwijderen(); };
}

QWidget* HoofdvensterLijst::Maak(QWidget* eigenaar)
{
    return new HoofdvensterLijst(eigenaar);
}

TFrmPersoon* HoofdvensterLijst::Venster() const
{
    return dynamic_cast<TFrmPersoon*>(window());
}

void HoofdvensterLijst::ZetStamboom(Stamboom* boom)
{
    TcmpPersonenlijst::ZetStamboom(boom);
}

void HoofdvensterLijst::Vernieuw(std::uint32_t persoon)
{
    if (!HuidigeStamboom) return;
    const std::optional<PERSOON_REC> record =
        persoon != 0 ? HuidigeStamboom->Personenlijst().Find(persoon) : std::nullopt;
    TcmpPersonenlijst::Vernieuw(record ? &*record : nullptr);
}

void HoofdvensterLijst::NaVerwijderen()
{
    TFrmPersoon* venster = Venster();
    if (!venster || !venster->Boom() || !venster->Persoon()) return;
    // The deleted persons' links are gone: the kinship follows the reference.
    venster->ReferentieBijwerken();
    const objPersonenLijst& lijst = venster->Boom()->Personenlijst();
    if (lijst.Find(venster->Persoon()->Nummer())) {
        venster->ToonPersoon(true, true, true);
        return;
    }
    venster->GaNaarPersoon(lijst.SortedCount() > 0 ? lijst.SortedAt(0) : 0, false);
}

/*
 * Connects the material window with the main window in both directions. The constructor fills the
 * window's callbacks, which read the current person and material from the main window or send it
 * to another person. Installeer registers the maker and gives the person model a callback that
 * fills the grid again.
 */
#include "mainwindow/MateriaalZijvenster.h"

#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/Zijvensters.h"
#include "personmodel/PersonComplete.h"

#include <QPointer>

MateriaalZijvenster::MateriaalZijvenster(TFrmPersoon& hoofdvenster, Stamboom* boom)
    : TFrmMateriaal(&hoofdvenster, boom)
{
    // The callbacks capture this guarded pointer by value; it turns null when the main window is
    // destroyed, and they then return 0 or do nothing.
    QPointer<TFrmPersoon> venster(&hoofdvenster);
    Diensten.huidigMateriaal = [venster]() -> std::uint32_t { return venster ? venster->HuidigMateriaalNummer() : 0; };
    Diensten.huidigePersoon = [venster]() -> std::uint32_t {
        return venster && venster->Persoon() ? venster->Persoon()->Nummer() : 0;
    };
    Diensten.toonMateriaalVanPersoon = [venster](std::uint32_t persoon, std::uint32_t materiaal) {
        if (!venster) return;
        venster->ToonPersoonMetMateriaal(persoon, materiaal);
        venster->raise();
        venster->activateWindow();
    };
    Diensten.zetPubliceren = [venster](bool aan) {
        if (venster) venster->ZetPubliceerVinkje(aan);
    };
    Diensten.toonPersoon = [venster] {
        if (venster && venster->Persoon()) venster->ToonPersoon(false, false, false);
    };
}

void MateriaalZijvenster::Installeer(HoofdvensterDiensten& diensten)
{
    diensten.ZijvensterMakers[Zijvensters::kMateriaal] = [](TFrmPersoon& venster, Stamboom* boom) -> StirwenForm* {
        return new MateriaalZijvenster(venster, boom);
    };
    PersonComplete::ZetMateriaalVensterVernieuwen([] {
        // The window is looked up at each call, and the cast gives null when none is found, so no
        // pointer is kept between calls.
        if (auto* venster = dynamic_cast<MateriaalVenster*>(Zijvensters::Zoek(Zijvensters::kMateriaal)))
            venster->VulGrid();
    });
}

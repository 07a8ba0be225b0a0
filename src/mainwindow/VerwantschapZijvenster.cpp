/*
 * Ties the kinship window to the main window: a callback leads a chosen person back there, and a
 * registered maker creates the window.
 */
#include "mainwindow/VerwantschapZijvenster.h"

#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/TFrmPersoon.h"

VerwantschapZijvenster::VerwantschapZijvenster(TFrmPersoon& hoofdvenster, Stamboom* boom)
    : TfrmVerwantschap(&hoofdvenster, boom)
{
    // The QPointer turns null when the main window is destroyed, so a late call of the callback
    // returns without touching it.
    QPointer<TFrmPersoon> venster(&hoofdvenster);
    GaNaarPersoon = [venster](std::uint32_t persoon) {
        if (!venster) return;
        venster->GaNaarPersoon(persoon, true);
        venster->raise();
        venster->activateWindow();
    };
}

void VerwantschapZijvenster::Installeer(HoofdvensterDiensten& diensten)
{
    // Made for the open tree on first use; closing the tree frees it.
    diensten.ZijvensterMakers[Zijvensters::kVerwantschap] = [](TFrmPersoon& venster, Stamboom* boom) -> StirwenForm* {
                              return new VerwantschapZijvenster(venster, boom);
                          };
}

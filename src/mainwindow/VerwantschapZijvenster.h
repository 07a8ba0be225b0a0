#pragma once
// The kinship window (kind 13) as a side window of the main window: the command
// "Verwantschap..." hands it the two persons, and a double click in its grids
// shows the person in the main window. Programma::InstalleerHooks installs the maker.

#include "mainwindow/ZijvensterSoorten.h"
#include "ui/verwantschap/TfrmVerwantschap.h"

struct HoofdvensterDiensten;

class VerwantschapZijvenster : public TfrmVerwantschap, public VerwantschapVenster
{
    Q_OBJECT

public:
    VerwantschapZijvenster(TFrmPersoon& hoofdvenster, Stamboom* boom);
    void ToonEerstePersoon(std::uint32_t persoon) override { TfrmVerwantschap::ToonEerstePersoon(persoon); }
    void ToonTweedePersoon(std::uint32_t persoon) override { TfrmVerwantschap::ToonTweedePersoon(persoon); }

    // Installs the maker of kind 13.
    static void Installeer(HoofdvensterDiensten& diensten);
};

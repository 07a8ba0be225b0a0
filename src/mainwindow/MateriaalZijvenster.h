#pragma once
// The material window (kind 19) as a side window of the main window: the
// command "Materiaal..." attaches it to the open tree and shows it; the person
// pages refresh it when their current material changes, and its linked persons
// lead back to the main window. Programma::InstalleerHooks installs the maker
// and the refresh after a material title changed.

#include "mainwindow/ZijvensterSoorten.h"
#include "ui/materiaal/TFrmMateriaal.h"

struct HoofdvensterDiensten;

class MateriaalZijvenster : public TFrmMateriaal, public MateriaalVenster
{
    Q_OBJECT

public:
    MateriaalZijvenster(TFrmPersoon& hoofdvenster, Stamboom* boom);
    void ZetStamboom(Stamboom* boom) override { TFrmMateriaal::ZetStamboom(boom); }
    void FormShow() override { TFrmMateriaal::FormShow(); }
    void Ververs(std::uint32_t materiaal) override { TFrmMateriaal::Ververs(materiaal); }
    void VulGrid() override { TFrmMateriaal::VulGrid(); }

    // Installs the maker of kind 19 and the person model's refresh.
    static void Installeer(HoofdvensterDiensten& diensten);
};

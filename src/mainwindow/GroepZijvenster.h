#pragma once
// The groups window (kind 14) as a side window of the main window: "Groepen..."
// makes it for the open tree on first use and shows it again after; the person
// pages recompute and re-read its groups through GroepVenster. Its person
// commands (going to a person, showing the current person again, writing a
// split-off tree) reach the main window through the hooks installed here.

#include "mainwindow/ZijvensterSoorten.h"
#include "ui/groepen/TFrmGroep.h"

struct HoofdvensterDiensten;

class GroepZijvenster : public TFrmGroep, public GroepVenster
{
    Q_OBJECT

public:
    GroepZijvenster(TFrmPersoon& hoofdvenster, Stamboom* boom);
    void LeesGroepen(std::int32_t groep) override { TFrmGroep::LeesGroepen(groep); }
    void VoerSelectieUit(std::int32_t groep) override { TFrmGroep::VoerSelectieUit(groep); }
    void PasInstellingenToe() override { TFrmGroep::PasInstellingenToe(); }

    // Installs the maker of kind 14, the window's hooks and the tree's "groups
    // changed" notification.
    static void Installeer(HoofdvensterDiensten& diensten);
};

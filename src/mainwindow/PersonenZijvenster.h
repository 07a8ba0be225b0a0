#pragma once
// The persons-list window as the main window's side window of kind 2: it
// follows the person displays (unless it is the active window), shows the
// chosen person in the main window without rebuilding its own list, and after
// a delete lets the main window show its person again. Programma::InstalleerHooks
// installs it.

#include "mainwindow/HoofdvensterDelen.h"
#include "ui/personenlijst/TFrmPersonen.h"

struct HoofdvensterDiensten;

class PersonenZijvenster : public TFrmPersonen, public ZijvensterVolgt
{
    Q_OBJECT

public:
    PersonenZijvenster(TFrmPersoon& venster, Stamboom* boom);
    void VolgPersoon(std::uint32_t persoon) override;

protected:
    bool Sluitend() const override;

private:
    TFrmPersoon& m_venster;
};

namespace PersonenZijvensters {

// Installs the maker of kind 2.
void Installeer(HoofdvensterDiensten& diensten);

} // namespace PersonenZijvensters

#pragma once
// The calendar window as the main window's side window of kind 4: it follows
// the person displays (filling again only when the tree's data changed) and
// shows persons in the main window. Programma::InstalleerHooks installs it.

#include "mainwindow/HoofdvensterDelen.h"
#include "ui/personenlijst/TFrmkalender.h"

struct HoofdvensterDiensten;

class KalenderZijvenster : public TFrmkalender, public ZijvensterVolgt
{
    Q_OBJECT

public:
    using TFrmkalender::TFrmkalender;
    void VolgPersoon(std::uint32_t persoon) override;
};

namespace KalenderZijvensters {

// Installs the maker of kind 4 and the calendar's way to the main window.
void Installeer(HoofdvensterDiensten& diensten);

} // namespace KalenderZijvensters

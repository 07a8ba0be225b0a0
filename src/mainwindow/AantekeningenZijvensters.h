#pragma once
// The notes window (kind 10) and the facts window (kind 20) as side windows of
// the main window: each joins its window to what the main window's command asks
// of its kind. Programma::InstalleerHooks installs the makers.

#include "mainwindow/ZijvensterSoorten.h"
#include "ui/aantekeningen/TFrmAantekening.h"
#include "ui/aantekeningen/TFrmFeiten.h"

struct HoofdvensterDiensten;

class AantekeningZijvenster : public TFrmAantekening, public ZijvensterBoom
{
    Q_OBJECT

public:
    using TFrmAantekening::TFrmAantekening;
    void ZetStamboom(Stamboom* boom) override { TFrmAantekening::ZetStamboom(boom); }
};

class FeitenZijvenster : public TFrmFeiten, public FeitenVenster
{
    Q_OBJECT

public:
    using TFrmFeiten::TFrmFeiten;
    void Vernieuw() override { TFrmFeiten::Vernieuw(); }
};

namespace AantekeningenZijvensters {

// Installs the makers of kinds 10 and 20.
void Installeer(HoofdvensterDiensten& diensten);

} // namespace AantekeningenZijvensters

#include "mainwindow/AantekeningenZijvensters.h"

#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/TFrmPersoon.h"

namespace AantekeningenZijvensters {

void Installeer(HoofdvensterDiensten& diensten)
{
    // Made once, owned by the main window; the command hands it the tree at every call.
    diensten.ZijvensterMakers[Zijvensters::kAantekeningen] = [](TFrmPersoon& venster, Stamboom*) -> StirwenForm* {
        return new AantekeningZijvenster(&venster);
    };
    diensten.ZijvensterMakers[Zijvensters::kFeiten] = [](TFrmPersoon& venster, Stamboom* boom) -> StirwenForm* {
        return new FeitenZijvenster(&venster, boom);
    };
}

} // namespace AantekeningenZijvensters

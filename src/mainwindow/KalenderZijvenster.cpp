#include "mainwindow/KalenderZijvenster.h"

#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/SamenvattingInstallatie.h"
#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/ZijvensterSoorten.h"
#include "tree/Stamboom.h"
#include "ui/personenlijst/TcmpKalender.h"

void KalenderZijvenster::VolgPersoon(std::uint32_t persoon)
{
    if (TcmpKalender* kader = Kader()) kader->VolgPersoon(persoon);
}

namespace KalenderZijvensters {

void Installeer(HoofdvensterDiensten& diensten)
{
    // Made once per tree, owned by the main window; none without an open tree.
    diensten.ZijvensterMakers[Zijvensters::kKalender] = [](TFrmPersoon& venster, Stamboom* boom) -> StirwenForm* {
        if (!boom || !boom->IsOpen()) return nullptr;
        return new KalenderZijvenster(&venster, boom);
    };
    TcmpKalender::ZetDiensten({&ToonInHoofdvenster});
}

} // namespace KalenderZijvensters

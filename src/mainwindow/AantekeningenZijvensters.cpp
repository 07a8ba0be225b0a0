#include "mainwindow/AantekeningenZijvensters.h"

#include "mainwindow/TFrmPersoon.h"

namespace AantekeningenZijvensters {

void Installeer()
{
    // Made once, owned by the main window; the command hands it the tree at every call.
    Zijvensters::ZetMaker(Zijvensters::kAantekeningen, [](TFrmPersoon& venster, Stamboom*) -> StirwenForm* {
        return new AantekeningZijvenster(&venster);
    });
    Zijvensters::ZetMaker(Zijvensters::kFeiten, [](TFrmPersoon& venster, Stamboom* boom) -> StirwenForm* {
        return new FeitenZijvenster(&venster, boom);
    });
}

} // namespace AantekeningenZijvensters

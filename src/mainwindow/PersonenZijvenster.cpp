#include "mainwindow/PersonenZijvenster.h"

#include "base/nsStirwen.h"
#include "mainwindow/GroepZijvenster.h"
#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/HoofdvensterLijst.h"
#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/ZijvensterSoorten.h"
#include "mainwindow/Zijvensters.h"
#include "tree/Stamboom.h"
#include "ui/personenlijst/TcmpPersonenlijst.h"

PersonenZijvenster::PersonenZijvenster(TFrmPersoon& venster, Stamboom* boom)
    : TFrmPersonen(&venster, boom), m_venster(venster)
{
    if (TcmpPersonenlijst* lijst = Lijst()) {
        // The user works in this window: the main window shows the person and
        // stays behind it.
        lijst->Haak.Toon = [this](std::uint32_t persoon) { HoofdvensterLijst::ToonVanuitLijst(m_venster, persoon); };
        lijst->Haak.NaVerwijderen = [this] { HoofdvensterLijst::NaVerwijderen(m_venster); };
    }
    // An open groups window reads its groups again, keeping the current one.
    if (auto* groepen = dynamic_cast<GroepZijvenster*>(Zijvensters::Zoek(Zijvensters::kGroepen));
        groepen && groepen->isVisible()) {
        groepen->ToonGroep();
        groepen->update();
    }
}

void PersonenZijvenster::VolgPersoon(std::uint32_t persoon)
{
    Stamboom* boom = Boom();
    if (!boom || !boom->IsOpen()) return;
    const std::optional<PERSOON_REC> record = persoon != 0 ? boom->Personenlijst().Find(persoon) : std::nullopt;
    Vernieuw(record ? &*record : nullptr);
}

bool PersonenZijvenster::Sluitend() const
{
    return TFrmPersoon::Sluiten || nsStirwen::ProgramEnding;
}

namespace PersonenZijvensters {

void Installeer(HoofdvensterDiensten& diensten)
{
    // Made once per tree, owned by the main window; none without an open tree.
    diensten.ZijvensterMakers[Zijvensters::kPersonen] = [](TFrmPersoon& venster, Stamboom* boom) -> StirwenForm* {
        if (!boom || !boom->IsOpen()) return nullptr;
        return new PersonenZijvenster(venster, boom);
    };
}

} // namespace PersonenZijvensters

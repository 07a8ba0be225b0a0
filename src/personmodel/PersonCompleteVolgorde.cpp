// The manual order of a person's children and partners: order numbers in the
// person's relation-index entries, and for a child also in the other parent's
// entry, since a child is listed below both parents.

#include "personmodel/PersonComplete.h"

#include "tree/Stamboom.h"

#include <set>

std::uint32_t PersonComplete::AndereOuder(std::int32_t rij) const
{
    if (rij < 0 || std::size_t(rij) >= Kinderen.size()) return 0;
    const PEREL& kind = Kinderen[std::size_t(rij)];
    const std::uint8_t geslacht = Werk.Persoon.Geslacht == GeslachtVrouw ? GeslachtMan : GeslachtVrouw;
    return m_boom->GetOuder(kind.Relatie.AnderePersoon, kind.Relatie.Subsoort, geslacht, 0);
}

bool PersonComplete::AndereOuderVlag(std::uint32_t ouder, bool vlag)
{
    if (ouder == 0) return true;
    const std::optional<PERSOON_REC> oud = m_boom->Personenlijst().Find(ouder);
    if (!oud) return true;
    PERSOON_REC nieuw = *oud;
    nieuw.Persoon.ZetVlag(PersoonVlag::EigenVolgordeKinderen, vlag);
    return m_boom->PersoonSchrijven(*oud, nieuw, true);
}

std::optional<RELATIE_IDX> PersonComplete::GespiegeldeVolgorde(std::int32_t rij) const
{
    const std::uint32_t ouder = AndereOuder(rij);
    if (ouder == 0) return std::nullopt;
    const PEREL& kind = Kinderen[std::size_t(rij)];
    RELATIE_IDX entry = m_boom->ZoekRelatie(ouder, kind.Relatie.AnderePersoon, RelatieKind);
    if (entry.Persoon == 0) return std::nullopt;
    entry.Volgnummer = kind.Relatie.Volgnummer;
    return entry;
}

// Every operation below writes the order numbers first and the manual-order
// flags after. A manual-order flag without its numbers would show the children
// in the order of stale numbers; numbers without a flag do nothing, since the
// automatic order does not read them. So a refused or failed index write sets no
// flag, and an end between the two writes leaves the automatic order.

bool PersonComplete::MirrorChildOrder(std::int32_t rij)
{
    if (rij < 0 || std::size_t(rij) >= Kinderen.size()) return false;
    if (const std::optional<RELATIE_IDX> spiegel = GespiegeldeVolgorde(rij))
        if (!m_boom->RelatieVolgnummersZetten({*spiegel})) return false;
    return AndereOuderVlag(AndereOuder(rij), true);
}

bool PersonComplete::SetChildManualOrder(std::int32_t rij, bool vlag)
{
    if (rij < 0 || std::size_t(rij) >= Kinderen.size()) return false;
    return AndereOuderVlag(AndereOuder(rij), vlag);
}

bool PersonComplete::MoveChild(std::int32_t rij, std::int32_t richting)
{
    if (richting != 1 && richting != -1) return false;
    const auto aantal = std::int32_t(Kinderen.size());
    if (rij < 0 || rij >= aantal) return false;
    const std::int32_t ander = rij + richting;
    if (ander < 0 || ander >= aantal) return false;

    std::swap(Kinderen[std::size_t(ander)].Relatie.Volgnummer, Kinderen[std::size_t(rij)].Relatie.Volgnummer);
    // The person's two entries and the other parents' entries change in one
    // write, so a refused write leaves none of them changed.
    std::vector<RELATIE_IDX> wijzigingen{Kinderen[std::size_t(ander)].Relatie,
                                         Kinderen[std::size_t(rij)].Relatie};
    std::set<std::uint32_t> anderen;
    for (const std::int32_t r : {ander, rij}) {
        if (const std::uint32_t o = AndereOuder(r)) anderen.insert(o);
        if (const std::optional<RELATIE_IDX> spiegel = GespiegeldeVolgorde(r))
            wijzigingen.push_back(*spiegel);
    }
    bool goed = m_boom->RelatieVolgnummersZetten(wijzigingen);
    if (goed)
        for (const std::uint32_t o : anderen)
            goed = AndereOuderVlag(o, true) && goed;
    LoadChildren();
    return goed;
}

bool PersonComplete::SwitchChildrenToManualOrder()
{
    std::vector<RELATIE_IDX> wijzigingen;
    std::set<std::uint32_t> anderen;
    for (std::size_t i = 0; i < Kinderen.size(); ++i) {
        Kinderen[i].Relatie.Volgnummer = Kinderen[i].Relatie.AnderePersoon;
        wijzigingen.push_back(Kinderen[i].Relatie);
        if (const std::uint32_t o = AndereOuder(std::int32_t(i))) anderen.insert(o);
        if (const std::optional<RELATIE_IDX> spiegel = GespiegeldeVolgorde(std::int32_t(i)))
            wijzigingen.push_back(*spiegel);
    }
    bool goed =
        m_boom->RelatieVolgnummersZetten(wijzigingen) && SetFlagProperty(QStringLiteral("_CHILSORT"), true);
    if (goed)
        for (const std::uint32_t o : anderen)
            goed = AndereOuderVlag(o, true) && goed;
    LoadChildren();
    return goed;
}

bool PersonComplete::SwitchPartnersToManualOrder()
{
    std::vector<std::uint32_t> vorige;
    std::vector<RELATIE_IDX> wijzigingen;
    for (std::size_t i = 0; i < Partners.size(); ++i) {
        vorige.push_back(Partners[i].Relatie.Volgnummer);
        Partners[i].Relatie.Volgnummer = std::uint32_t(i + 1);
        wijzigingen.push_back(Partners[i].Relatie);
    }
    if (!m_boom->RelatieVolgnummersZetten(wijzigingen)) {
        for (std::size_t i = 0; i < Partners.size(); ++i)
            Partners[i].Relatie.Volgnummer = vorige[i];
        return false;
    }
    return SetFlagProperty(QStringLiteral("_RELASORT"), true);
}

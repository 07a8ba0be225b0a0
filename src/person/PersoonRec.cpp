/*
 * Keeps a person's kind relative to the reference person in step with kin code A and the numbering
 * value: each setter here stores its value and then derives the kind again. The readers of type,
 * certainty and wording use A of that code to choose between kinship and relation entry. The free
 * functions give one date per person from an ordered list of fallbacks, where 0 means not known.
 */
#include "person/PersoonRec.h"

#include "person/VerwantschapBenaming.h"

#include <initializer_list>

PERSOON_REC::PERSOON_REC(std::uint32_t nummer) : Persoon(nummer) {}

void PERSOON_REC::ZetCodeA(const KinPair& code)
{
    m_codeA = code;
    BepaalSoort();
}

void PERSOON_REC::WisReferentie()
{
    m_codeA = KinPair();
    m_codeB = KinPair();
    m_nummering = 0;
    BepaalSoort();
}

void PERSOON_REC::SetReferentie(std::int64_t waarde)
{
    m_nummering = waarde;
    BepaalSoort();
}

void PERSOON_REC::BepaalSoort()
{
    const std::uint64_t a1 = m_codeA.A, a2 = m_codeA.B;
    const std::int64_t v = m_nummering;
    // Code and numbering can each decide alone, and the order of the tests settles a conflict:
    // code (3, 1) with numbering 5 gives an ancestor. Code (2, 2) with numbering 0 matches no
    // test.
    if ((a1 == 1 && a2 == 1) || v == -1)
        m_soort = PersoonSoortReferentie;
    else if ((a1 > 1 && a2 == 1) || v < -1)
        m_soort = PersoonSoortVoorouder;
    else if ((a1 == 1 && a2 > 1) || v > 0)
        m_soort = PersoonSoortNazaat;
    else
        m_soort = PersoonSoortGeen;
}

std::int32_t PERSOON_REC::RelatieType() const
{
    return m_codeA.A == 0 ? Relatie.Type : 0;
}

std::int32_t PERSOON_REC::Zekerheid() const
{
    return static_cast<std::int32_t>(m_codeA.A != 0 ? m_codeA.Reliability : Relatie.Zekerheid);
}

QString PERSOON_REC::VerwantschapTekst(bool vorm, bool metPad, int modus) const
{
    if (m_codeA.A == 0) return Verwantschap;
    const auto benaming = GeinstalleerdeVerwantschapBenaming();
    if (!benaming) return QString();
    // A filled code B forces the full-line wording, whatever the caller passed in vorm.
    const bool volleLijn = vorm || m_codeB.A != 0;
    return metPad ? benaming->RelationNameWithPath(m_codeA.A, m_codeA.B, Persoon.Geslacht, volleLijn, modus)
                  : benaming->RelationName(m_codeA.A, m_codeA.B, Persoon.Geslacht, volleLijn, modus);
}

namespace {

std::uint32_t EersteNietNul(std::initializer_list<std::uint32_t> datums)
{
    for (const std::uint32_t d : datums)
        if (d != 0) return d;
    return 0;
}

std::uint32_t EersteMetLevenloos(const PERSOON& p, std::uint32_t eerste)
{
    // Death and burial dates stand in only for a stillborn person without any earlier date.
    if (eerste != 0 || !p.Vlag(PersoonVlag::Levenloos)) return eerste;
    return EersteNietNul({p.OverlijdensDatum, p.BegraafDatum});
}

} // namespace

std::uint32_t EersteDatum(const PERSOON& p)
{
    return EersteMetLevenloos(p, EersteNietNul({p.GeboorteDatum, p.DoopDatum, p.VerborgenEersteDatum}));
}

std::uint32_t EersteDatumDoop(const PERSOON& p)
{
    return EersteMetLevenloos(p, EersteNietNul({p.DoopDatum, p.GeboorteDatum, p.VerborgenEersteDatum}));
}

std::uint32_t EindDatum(const PERSOON& p)
{
    return EersteNietNul({p.OverlijdensDatum, p.BegraafDatum, p.VerborgenLaatsteDatum});
}

DatumTijd LaatsteWijziging(const PERSOON& p)
{
    // Date and time come from the same event, so a change time is never paired with the creation
    // date.
    if (p.WijzigDatum != 0) return {p.WijzigDatum, p.WijzigTijd};
    return {p.AanmaakDatum, p.AanmaakTijd};
}

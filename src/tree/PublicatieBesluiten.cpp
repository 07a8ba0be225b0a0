#include "tree/PublicatieBesluiten.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "person/Privacy.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

PublicatieBesluiten::PublicatieBesluiten(const Stamboom& boom, std::int32_t huidigJaar)
    : m_boom(boom), m_vastJaar(huidigJaar)
{
}

PublicatieBesluiten::~PublicatieBesluiten() = default;

void PublicatieBesluiten::Wis()
{
    m_besluiten.clear();
    m_relatieDatums.clear();
    m_nageslacht.reset();
    m_begonnen = false;
}

void PublicatieBesluiten::ZetInstellingen(const PrivacyInstellingen& instellingen)
{
    m_vasteInstellingen = instellingen;
    Wis();
}

// Starts afresh when the tree changed or the thread's entry is another than
// the decisions were taken under; the settings and the year are taken anew.
void PublicatieBesluiten::BijWerken()
{
    const std::uint64_t teller = m_boom.Wijzigingsteller();
    const bool filter = nsStirwen::PrivacyForCurrentThread();
    if (m_begonnen && teller == m_teller && filter == m_filter) return;
    Wis();
    m_begonnen = true;
    m_teller = teller;
    m_filter = filter;
    m_instellingen = m_vasteInstellingen ? *m_vasteInstellingen : m_boom.Privacy();
    m_jaar = m_vastJaar != 0 ? m_vastJaar : objDate(objDate::Today()).SignedYear();
}

PublicatieBesluiten::Besluit_& PublicatieBesluiten::Beslis(std::uint32_t nummer)
{
    BijWerken();
    const auto at = m_besluiten.find(nummer);
    if (at != m_besluiten.end()) return at->second;
    Besluit_ besluit;
    besluit.Kopie = m_boom.Personenlijst().Find(nummer).value_or(PERSOON_REC(0));
    besluit.Uitkomst = MagPubliceren(*this, besluit.Kopie, true, m_jaar);
    return m_besluiten.emplace(nummer, std::move(besluit)).first->second;
}

const PERSOON_REC& PublicatieBesluiten::Persoon(std::uint32_t nummer)
{
    return Beslis(nummer).Kopie;
}

QString PublicatieBesluiten::Reden(std::uint32_t nummer)
{
    Besluit_& b = Beslis(nummer);
    if (!b.Reden) {
        // The same rules without hiding: the copy keeps the reason they give.
        PERSOON_REC kopie = m_boom.Personenlijst().Find(nummer).value_or(PERSOON_REC(0));
        if (kopie.Persoon.Nummer != 0) MagPubliceren(*this, kopie, false, m_jaar);
        b.Reden = kopie.Persoon.Nummer != 0 ? kopie.PrivacyReden : QString();
    }
    return *b.Reden;
}

int PublicatieBesluiten::Besluit(std::uint32_t nummer)
{
    return Beslis(nummer).Uitkomst;
}

bool PublicatieBesluiten::DetailsTonen(std::uint32_t nummer)
{
    // Without hiding a hidden person answers 0; with hiding it answers 1 only
    // when shown whole or reduced, and a reduced copy is marked.
    const Besluit_& b = Beslis(nummer);
    return b.Uitkomst != 0 && !b.Kopie.Verkleind() && b.Kopie.Persoon.Nummer != 0;
}

// ---- the tree's view for the rules

QString PublicatieBesluiten::Tekst(TekstBestand bestand, std::uint32_t nummer) const
{
    return m_boom.Tekst(bestand, nummer);
}

QString PublicatieBesluiten::SorteerTekst(TekstBestand bestand, std::uint32_t nummer) const
{
    return m_boom.SorteerTekst(bestand, nummer);
}

void PublicatieBesluiten::Relaties(std::uint32_t persoon, std::vector<RELATIE_IDX>& entries) const
{
    m_boom.Relaties(persoon, entries);
}

PersoonSorteerTabel PublicatieBesluiten::SorteerTabel() const
{
    return m_boom.SorteerTabel();
}

std::vector<std::uint32_t> PublicatieBesluiten::PrivacyDatums(std::uint32_t persoon, PrivacyDatumSoort soort) const
{
    if (soort != PrivacyDatumSoort::PartnerRelaties) return m_boom.PrivacyDatums(persoon, soort);
    // Both partners of a relation read its date; it is read once.
    std::vector<std::uint32_t> datums;
    m_boom.Relaties(persoon, m_entries);
    for (const RELATIE_IDX& r : m_entries) {
        if (r.Type != RelatiePartner) continue;
        const auto at = m_relatieDatums.find(r.RelatieCode);
        if (at != m_relatieDatums.end() && r.RelatieCode != 0) {
            datums.push_back(at->second);
            continue;
        }
        const std::uint32_t datum = m_boom.PrivacyRelatieDatum(r);
        if (r.RelatieCode != 0) m_relatieDatums.emplace(r.RelatieCode, datum);
        datums.push_back(datum);
    }
    return datums;
}

std::int32_t PublicatieBesluiten::NageslachtGeneraties(std::uint32_t persoon, std::int32_t grens) const
{
    // One walk for the run: each person's child entries are read once, and the
    // depth found for a person serves every ancestor asked later.
    if (!m_nageslacht) m_nageslacht.emplace(m_boom, RelatieKind);
    return m_nageslacht->Van(persoon, grens);
}

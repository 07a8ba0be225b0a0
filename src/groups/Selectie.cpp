// The selection engine: the selection of a group's conditions and the test of
// one field rule against one person, by category and field code.

#include "groups/Selectie.h"
#include "groups/SelectieDetail.h"
#include "groups/SelectieDiensten.h"
#include "groups/SelectieRegel.h"
#include "groups/SelectieRun.h"

#include "base/DeveloperLog.h"
#include "base/nsStirwen.h"
#include "person/Generaties.h"
#include "platform/CodePage.h"
#include "tree/Stamboom.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

using SelectieDetail::Regel;
using SelectieDetail::Regels;

namespace {

constexpr std::int32_t kVeldPrivacy = -999;
constexpr std::int32_t kVoorgeslacht = -985;
constexpr std::int32_t kNageslacht = -984;

// The fact kind of a fact category; -1 for any other category.
std::int32_t FeitSoortVan(std::int32_t rubriek)
{
    // Toets::Regel takes any answer of 0 or more as a fact kind and sends -1 on to the person
    // fields, so the fact kinds must not be negative.
    switch (rubriek) {
    case 168:
        return FeitAdres;
    case 165:
        return FeitBeroep;
    case 166:
        return FeitReligie;
    case 176:
        return FeitEigen;
    case 173:
        return FeitFunctie;
    case 174:
        return FeitHeerlijkheid;
    case 170:
        return FeitOnderscheiding;
    case 172:
        return FeitOpleiding;
    case 171:
        return FeitPredikaat;
    case 169:
        return FeitTitel;
    case 175:
        return FeitVermelding;
    default:
        return -1;
    }
}

// The store of a fact's main text by its kind.
stwf HoofdtekstStore(std::int32_t soort)
{
    // The default also catches kinds that are not listed, so a caller has to limit the kind first;
    // the search through all texts does so with a range test.
    switch (soort) {
    case FeitAdres:
        return stwf::Straat;
    case FeitEigen:
        return stwf::Categorie;
    case FeitFunctie:
        return stwf::Functie;
    case FeitHeerlijkheid:
        return stwf::Heerlijkheid;
    case FeitOnderscheiding:
        return stwf::Onderscheiding;
    case FeitOpleiding:
        return stwf::Opleiding;
    case FeitPredikaat:
        return stwf::Predikaat;
    case FeitTitel:
        return stwf::Titel;
    case FeitVermelding:
        return stwf::Vermeld;
    case FeitBeroep:
        return stwf::Beroep;
    default:
        return stwf::Religie;
    }
}

// The person flag of a yes/no field, or none.
std::optional<PersoonVlag> VlagVan(std::int32_t veld)
{
    // Veld asks this after its own switch and before the match, relation and partner fields. A
    // code added here is therefore taken away from those later steps.
    switch (veld) {
    case 61:
        return PersoonVlag::Kinderloos;
    case 62:
        return PersoonVlag::Ongehuwd;
    case 73:
        return PersoonVlag::Overleden;
    case 84:
        return PersoonVlag::NietPubliceren;
    case 107:
        return PersoonVlag::Levenloos;
    case 252:
        return PersoonVlag::OnderzoekGeboorte;
    case 253:
        return PersoonVlag::OnderzoekRelaties;
    case 254:
        return PersoonVlag::OnderzoekKinderen;
    case 255:
        return PersoonVlag::OnderzoekOverlijden;
    case 262:
        return PersoonVlag::ToestemmingPublicatie;
    case 458:
        return PersoonVlag::UitsluitenControle;
    case 459:
        return PersoonVlag::Vet;
    case 460:
        return PersoonVlag::Cursief;
    case 461:
        return PersoonVlag::Onderstreept;
    case 462:
        return PersoonVlag::KleurGebruiken;
    case 464:
        return PersoonVlag::EigenVolgordeKinderen;
    case 465:
        return PersoonVlag::EigenVolgordePartners;
    default:
        return std::nullopt;
    }
}

QString PostcodeTekst(const FEIT& feit)
{
    if (feit.Postcode[0] == 0) return QString();
    // A postcode that fills the whole array has no closing zero, so the length search is bounded
    // by the array size.
    return CodePageToUnicode(
        QByteArrayView(feit.Postcode, qsizetype(strnlen(feit.Postcode, sizeof feit.Postcode))),
        CodePage::Windows1252);
}

// A relation form bound to a partner-relation field: -1 for any form.
struct PartnerVeld
{
    std::int32_t veld;
    std::int32_t vorm;
    char soort;      // 'd' date, 't' text, 'j' yes/no
    int gebeurtenis; // 0 first event, 1 start, 2 second event, 3 end
    // Read for the text fields only. Bron selects the source of the event and another store its
    // place; in the date rows the value has no effect.
    stwf store;
};

// Row 132 reads as: of the relation records with form RelatievormHuwelijk, test the text of event
// 2 in the place store, which is KerkPlaats. The field codes are distinct, so the order of the
// rows does not matter. A new row also needs its code in SelectieVeldLeestRelaties.
constexpr PartnerVeld kPartnerVelden[] = {
    {89, -1, 'd', 1, stwf::Plaats},
    {93, -1, 't', 1, stwf::Plaats},
    {273, -1, 't', 1, stwf::Bron},
    {274, RelatievormHuwelijk, 'd', 0, stwf::Plaats},
    {275, RelatievormHuwelijk, 't', 0, stwf::Plaats},
    {276, RelatievormHuwelijk, 't', 0, stwf::Bron},
    {291, RelatievormPartnerschap, 'd', 0, stwf::Plaats},
    {290, RelatievormPartnerschap, 't', 0, stwf::Plaats},
    {292, RelatievormPartnerschap, 't', 0, stwf::Bron},
    {131, RelatievormHuwelijk, 'd', 2, stwf::Plaats},
    {132, RelatievormHuwelijk, 't', 2, stwf::Plaats},
    {133, RelatievormHuwelijk, 't', 2, stwf::Bron},
    {299, RelatievormSamenleven, 'd', 2, stwf::Plaats},
    {297, RelatievormSamenleven, 't', 2, stwf::Plaats},
    {298, RelatievormSamenleven, 't', 2, stwf::Bron},
    {283, -1, 'd', 3, stwf::Plaats},
    {284, -1, 't', 3, stwf::Plaats},
    {279, -1, 't', 3, stwf::RedenScheiding},
    {280, -1, 't', 3, stwf::Bron},
};

const PartnerVeld* ZoekPartnerVeld(std::int32_t veld)
{
    // A null answer is not an error: PartnerVeldToets handles a few codes without a row and
    // answers false for the others.
    for (const PartnerVeld& p : kPartnerVelden)
        if (p.veld == veld) return &p;
    return nullptr;
}

// The date, place and source of one event of a relation-event record.
struct Gebeurtenis
{
    std::uint32_t datum, plaats, bron;
};

Gebeurtenis GebeurtenisVan(const HUWELIJK& h, int welke)
{
    // Event 3, the end of the relation, is the default case; the loops from 0 to 3 in AlleGegevens
    // thus visit all four events.
    switch (welke) {
    case 0:
        return {h.OndertrouwDatum, h.OndertrouwPlaats, h.OndertrouwBron};
    case 1:
        return {h.RelatieDatum, h.RelatiePlaats, h.RelatieBron};
    case 2:
        return {h.KerkDatum, h.KerkPlaats, h.KerkBron};
    default:
        return {h.ScheidingDatum, h.ScheidingPlaats, h.ScheidingBron};
    }
}

std::int32_t TelSoorten(const PERSOON_RELATIE& lijst, std::int16_t a, std::int16_t b)
{
    return static_cast<std::int32_t>(std::count_if(lijst.begin(), lijst.end(), [&](const PEREL& p) {
        return p.Relatie.Type == a || p.Relatie.Type == b;
    }));
}

} // namespace

namespace SelectieDetail {

// The test of field rules against one person: reads what a field needs through
// the tree and compares it. With a run, text tests are remembered per text
// number and generations and privacy come from the run.
class Toets
{
public:
    // The tree is held by reference and the run by pointer, so both must outlive this object.
    // Without a run, everything is read straight from the tree.
    Toets(Stamboom& boom, SelectieRun* run) : m_boom(boom), m_run(run) {}

    bool Regel(const PERSOON_REC& p, const SelectieDetail::Regel& r, std::size_t index)
    {
        // The index must be set before any test runs, because T and D use it to find the memo of
        // this condition. SIZE_MAX means the rule has no place in a list and nothing is
        // remembered.
        m_index = index;
        const ConditieRegel& regel = r.regel;
        if (regel.Rubriek() == RubriekAlleGegevens) return AlleGegevens(p, r);
        const std::int32_t feitSoort = FeitSoortVan(regel.Rubriek());
        if (feitSoort >= 0) return Feiten(p, r, feitSoort);
        return Veld(p, r);
    }

private:
    QString Lees(stwf store, std::uint32_t nummer) const
    {
        // Number 0 means no text. The empty string still goes through the test, so whether a
        // missing text matches is up to the rule's operator.
        if (nummer == 0) return QString();
        return m_boom.TekstVan(store, nummer);
    }

    // A text test of a stored text, by text number; vast: case ignored and
    // whole words. Within a run the answer is remembered by text number for
    // the current condition, so each text is read and tested once per run.
    bool T(stwf store, std::uint32_t nummer, const SelectieDetail::Regel& r, bool vast = false)
    {
        const TekstToets& toets = vast ? r.heleWoorden : r.tekst;
        if (!m_run || m_index == SIZE_MAX) return toets(Lees(store, nummer));
        // A cell holds 0 for not yet tested, 1 for no match and 2 for a match, so a negative
        // answer is remembered too. The reference is written after the text has been read, so it
        // has to stay valid during that read.
        std::uint8_t& plek =
            m_run->TekstMemo(m_index).Plek(static_cast<std::uint8_t>(store), vast, nummer);
        if (plek != 0) return plek == 2;
        const bool uitkomst = toets(Lees(store, nummer));
        plek = uitkomst ? 2 : 1;
        return uitkomst;
    }
    // A date test, by date value (dates repeat across persons, and a text
    // operator formats the date each time).
    bool D(std::uint32_t datum, const SelectieDetail::Regel& r)
    {
        if (!m_run || m_index == SIZE_MAX) return VergelijkDatum(datum, r);
        // The same 0, 1, 2 coding as in T, keyed on the date value alone because one condition
        // applies one test to all its dates.
        std::uint8_t& plek = m_run->DatumMemo(m_index).Plek(datum);
        if (plek != 0) return plek == 2;
        const bool uitkomst = VergelijkDatum(datum, r);
        plek = uitkomst ? 2 : 1;
        return uitkomst;
    }
    static bool N(std::int64_t getal, const SelectieDetail::Regel& r)
    {
        // Counts arrive as 64 bits and are clamped rather than cut off: 3,000,000,000 becomes
        // 2,147,483,647 and still compares as large, where a plain cast could turn negative.
        const std::int32_t g =
            static_cast<std::int32_t>(std::clamp<std::int64_t>(getal, INT32_MIN, INT32_MAX));
        return CompareNumber(g, r.regel.Getal(), r.regel.Operator());
    }
    // Tests equality only; the rule's operator plays no part. It suits choices and yes/no fields,
    // whose values must be given as the exact number the rule holds, such as 1 and not just
    // non-zero.
    static bool Is(std::int64_t waarde, const SelectieDetail::Regel& r) { return r.regel.Getal() == waarde; }

    std::optional<GEBOORTE> Geboorte(std::uint32_t nr) const
    {
        GEBOORTE g(0);
        if (m_run)
            m_run->Gebeurtenissen().LeesGeboorte(nr, g);
        else
            m_boom.LeesGeboorte(nr, g);
        // A record whose person number is still 0 after the read counts as absent. GeboorteVeld
        // then answers false, while AlleGegevens skips the record and searches on.
        if (g.Persoon == 0) return std::nullopt;
        return g;
    }
    std::optional<OVERLIJDEN> Overlijden(std::uint32_t nr) const
    {
        OVERLIJDEN o(0);
        if (m_run)
            m_run->Gebeurtenissen().LeesOverlijden(nr, o);
        else
            m_boom.LeesOverlijden(nr, o);
        // The same convention as in Geboorte: person number 0 stands for no record.
        if (o.Persoon == 0) return std::nullopt;
        return o;
    }
    PERSOON_RELATIE Relaties(std::uint32_t nr, std::int16_t soort) const
    {
        PERSOON_RELATIE lijst;
        m_boom.GetRelaties(nr, soort, false, lijst);
        return lijst;
    }
    // The person's relation entries of a kind, as GetRelaties lists them (an
    // entry whose other person the list does not give is left out). Without
    // the filter on this thread the entries are taken from the index and
    // checked against the person list, which spares the joined copies, the
    // relation-event reads and the ordering of the full list.
    std::vector<RELATIE_IDX> Entries(std::uint32_t nr, std::int16_t soort) const
    {
        std::vector<RELATIE_IDX> uit;
        // Both paths have to yield the same set of entries, since several fields test its size.
        // Their order may differ, because the callers only count entries or look for any match.
        if (nsStirwen::PrivacyForCurrentThread()) {
            for (const PEREL& p : Relaties(nr, soort))
                uit.push_back(p.Relatie);
            return uit;
        }
        const objPersonenLijst& lijst = m_boom.Personenlijst();
        // An entry that points to a person outside the list must be dropped here; otherwise the
        // counts would change with the filter setting.
        for (const RELATIE_IDX& e : m_boom.RelatiesVan(nr))
            if (e.Type == soort && lijst.Bestaat(e.AnderePersoon)) uit.push_back(e);
        return uit;
    }
    PERSOON_RELATIE MetCode(std::uint32_t nr, std::int16_t soort, std::uint32_t code) const
    {
        PERSOON_RELATIE lijst;
        m_boom.GetRelatiesMetCode(nr, soort, code, lijst);
        return lijst;
    }
    // The relation-event record of a partner relation; none when the filter
    // withholds it or there is none.
    std::optional<HUWELIJK> Huwelijk(std::uint32_t nr, const RELATIE_IDX& partner) const
    {
        HUWELIJK h;
        if (m_run)
            m_run->Gebeurtenissen().LeesHuwelijk(partner.RelatieCode, h, true);
        else
            m_boom.LeesHuwelijk(partner.RelatieCode, nr, partner.AnderePersoon, h, true);
        // The partner entry's own code is checked as well, so an entry with code 0 has no event
        // record whatever the read filled in.
        if (h.RelatieCode == 0 || partner.RelatieCode == 0) return std::nullopt;
        return h;
    }
    // A person's relation events, facts and material, read once for all the
    // conditions that ask them of this person.
    const std::vector<HUWELIJK>& Huwelijken(std::uint32_t nr)
    {
        // The empty optional, not the number, marks that nothing has been read, since the
        // remembered number starts at 0. The returned reference holds until this is asked for
        // another person.
        if (!m_huwelijken || m_huwelijkenVan != nr) {
            m_huwelijken.emplace();
            // Partner entries without an event record are left out, so this list can be shorter
            // than the number of partners that field 88 counts.
            for (const RELATIE_IDX& e : Entries(nr, RelatiePartner))
                if (const auto h = Huwelijk(nr, e)) m_huwelijken->push_back(*h);
            m_huwelijkenVan = nr;
        }
        return *m_huwelijken;
    }
    // Every fact of the person; any order serves (a count, or whether any
    // fact matches).
    const std::vector<FEIT>& AlleFeiten(std::uint32_t nr)
    {
        // Kept for one person at a time, like the relation events. All fact rules of a selection
        // then share one read, whichever kind of fact they ask for.
        if (!m_feiten || m_feitenVan != nr) {
            m_feiten.emplace();
            if (m_run)
                m_boom.GetFeitenVanaf(nr, KoppelSoortPersoon, *m_feiten, m_run->Feiten());
            else
                m_boom.GetFeiten(nr, KoppelSoortPersoon, *m_feiten, -1, false);
            m_feitenVan = nr;
        }
        return *m_feiten;
    }
    const std::vector<ARCHIVE>& Materiaal(std::uint32_t nr)
    {
        // Read on first demand only, so a selection that fails earlier or asks nothing of the
        // material does not pay for it.
        if (!m_materiaal || m_materiaalVan != nr) {
            m_materiaal.emplace();
            m_boom.GetMateriaal(nr, KoppelSoortPersoon, *m_materiaal);
            m_materiaalVan = nr;
        }
        return *m_materiaal;
    }

    // Gives the length of the longest line through parents or children as far as the rule needs
    // it. With number 3 the limit is 4, and a line of 4 or of 9 compares with 3 in the same way. A
    // negative number gives limit 0, and the largest values are kept from overflowing on the extra
    // level.
    std::int32_t Generaties(std::uint32_t nr, bool omhoog, std::int32_t getal)
    {
        // One level more than the rule's number decides every comparison.
        const std::int32_t grens = getal >= INT32_MAX - 1 ? INT32_MAX : std::max(getal, -1) + 1;
        if (m_run) return m_run->Pad(omhoog).Van(nr, grens);
        // Without a run the path object lives for this call only, so nothing learned about shared
        // ancestors or descendants is carried to the next person.
        LangstePad pad(m_boom, omhoog ? RelatieOuder : RelatieKind);
        return pad.Van(nr, grens);
    }

    int Privacy(const PERSOON_REC& p)
    {
        if (m_run) return m_run->Publiceren(p.Persoon.Nummer);
        // Decided on the list's own record: a copy the filter reduced on this
        // thread has lost what the decision reads.
        // A person the list does not hold is not published.
        std::optional<PERSOON_REC> eigen = m_boom.Personenlijst().Find(p.Persoon.Nummer);
        if (!eigen) return 0;
        // The scope object lasts until the return, so the decision is taken inside it, and it is
        // created after the record has been fetched. The outcome is folded to 1 or 0 because Is
        // compares for equality.
        nsStirwen::PrivacyScope aan(true);
        return m_boom.MagPubliceren(*eigen, false) != 0 ? 1 : 0;
    }

    bool Veld(const PERSOON_REC& persoon, const SelectieDetail::Regel& r);
    bool GeboorteVeld(std::uint32_t nr, const SelectieDetail::Regel& r);
    bool OverlijdenVeld(const PERSOON& p, const SelectieDetail::Regel& r);
    bool RelatieVeld(std::uint32_t nr, const SelectieDetail::Regel& r, bool& bekend);
    bool PartnerVeldToets(std::uint32_t nr, const SelectieDetail::Regel& r);
    bool MatchVeld(std::uint32_t nr, const SelectieDetail::Regel& r);
    bool Feiten(const PERSOON_REC& persoon, const SelectieDetail::Regel& r, std::int32_t soort);
    bool AlleGegevens(const PERSOON_REC& persoon, const SelectieDetail::Regel& r);

    Stamboom& m_boom;
    SelectieRun* m_run;
    // Stays at SIZE_MAX until Regel sets it, which keeps T and D away from the run's memos.
    std::size_t m_index = SIZE_MAX;
    // These three hold the data of one person each, together with the numbers below that say
    // whose. They are filled by Huwelijken, AlleFeiten and Materiaal when first asked.
    std::optional<std::vector<HUWELIJK>> m_huwelijken;
    std::optional<std::vector<FEIT>> m_feiten;
    std::optional<std::vector<ARCHIVE>> m_materiaal;
    std::uint32_t m_huwelijkenVan = 0, m_feitenVan = 0, m_materiaalVan = 0;
};

// Works from cheap to costly: fields in the person record, then the birth and death records,
// material and facts, then flags, match counts, relations and partner events. The first group that
// knows the code gives the answer, so a code must belong to one group. A code that none knows ends
// in PartnerVeldToets, which answers false.
bool Toets::Veld(const PERSOON_REC& persoon, const SelectieDetail::Regel& r)
{
    const PERSOON& p = persoon.Persoon;
    const std::uint32_t nr = p.Nummer;
    const std::int32_t veld = r.regel.Token();
    switch (veld) {
    case 3:
        return T(stwf::Achternaam, static_cast<std::uint32_t>(p.Achternaam), r);
    case 104:
        return T(stwf::Tussenvoegsel, p.Tussenvoegsel, r);
    case 105:
        return T(stwf::Voornaam, p.Voornamen, r);
    case 96:
        // The call name shares the store of the first names, so one memo entry serves a text
        // number whichever of the two fields it comes from.
        return T(stwf::Voornaam, p.Roepnaam, r);
    case 106:
        return T(stwf::Code, p.Code, r);
    case 38:
        return T(stwf::Plaats, p.GeboortePlaats, r);
    case 18:
        return T(stwf::Plaats, p.DoopPlaats, r);
    case 10:
    case 13:
        return T(stwf::Plaats, p.BegraafPlaats, r);
    case 77:
        // The one field in this switch that passes vast: it is tested with heleWoorden, so case is
        // ignored and whole words count, whereas the other places use the rule's own text test.
        return T(stwf::Plaats, p.OverlijdensPlaats, r, true);
    case 69:
        return T(stwf::Notitie, p.Notitie, r);
    case 70:
        return T(stwf::Notitie, p.GeboorteNotitie, r);
    case 72:
        return T(stwf::Notitie, p.OverlijdensNotitie, r);
    case 263:
        return T(stwf::Notitie, p.ToestemmingNotitie, r);
    case 259:
        // One matching text is enough. A slot with number 0 is tested as an empty text, like any
        // other missing text.
        for (const std::uint32_t o : p.Onderzoek)
            if (T(stwf::Uitzoeken, o, r)) return true;
        return false;
    case 35:
        return D(p.GeboorteDatum, r);
    case 17:
        return D(p.DoopDatum, r);
    case 75:
        return D(p.OverlijdensDatum, r);
    case 9:
    case 12:
        return D(p.BegraafDatum, r);
    case -1000:
        return D(p.AanmaakDatum, r);
    case -997:
        return D(p.WijzigDatum, r);
    case 46:
        return Is(p.Geslacht, r);
    case 251:
        // Folded to 1 or 0 for the equality test: a rule with number 1 selects persons with at
        // least one of the four flags, a rule with 0 those with none.
        return Is(p.Vlag(PersoonVlag::OnderzoekGeboorte) || p.Vlag(PersoonVlag::OnderzoekRelaties) ||
                          p.Vlag(PersoonVlag::OnderzoekKinderen) || p.Vlag(PersoonVlag::OnderzoekOverlijden)
                      ? 1
                      : 0,
                  r);
    case 256:
        return Is(p.Vlag(PersoonVlag::Onderzoek1) || p.Vlag(PersoonVlag::Onderzoek2) ||
                          p.Vlag(PersoonVlag::Onderzoek3)
                      ? 1
                      : 0,
                  r);
    case kVeldPrivacy:
        return Is(Privacy(persoon), r);
    case 1:
    case 34:
    case 16:
    case 2:
    case 36:
    case 37:
    case 39:
        return GeboorteVeld(nr, r);
    case 6:
    case 8:
    case 74:
    case 115:
    case 76:
    case 78:
    case 114:
        // The whole record is passed on, not just the number, because one of these fields is read
        // from the person itself.
        return OverlijdenVeld(p, r);
    case -975:
        return N(static_cast<std::int64_t>(Materiaal(nr).size()), r);
    case 21:
    case 383: {
        // The two codes differ only in the member they read: 21 the title and 383 the path, both
        // numbers in the same text store.
        for (const ARCHIVE& a : Materiaal(nr))
            if (T(stwf::MateriaalTekst, veld == 21 ? a.Titel : a.Pad, r)) return true;
        return false;
    }
    case 149:
        return N(static_cast<std::int64_t>(AlleFeiten(nr).size()), r);
    default:
        break;
    }
    if (const auto vlag = VlagVan(veld)) return Is(p.Vlag(*vlag) ? 1 : 0, r);
    // This range is the guard for the array index in MatchVeld; widening it requires as many more
    // entries there.
    if (veld >= 504 && veld <= 515) return MatchVeld(nr, r);
    // A separate flag is needed because false is also a valid answer of a relation field and must
    // not send the rule on to the partner fields.
    bool bekend = false;
    const bool uitkomst = RelatieVeld(nr, r, bekend);
    if (bekend) return uitkomst;
    return PartnerVeldToets(nr, r);
}

bool Toets::GeboorteVeld(std::uint32_t nr, const SelectieDetail::Regel& r)
{
    const std::optional<GEBOORTE> g = Geboorte(nr);
    // A person without a birth record fails every rule on these fields, also one that compares a
    // number with 0.
    if (!g) return false;
    switch (r.regel.Token()) {
    case 1:
        return T(stwf::Bron, g->AangifteBron, r);
    case 34:
        return T(stwf::Bron, g->GeboorteBron, r);
    case 16:
        return T(stwf::Bron, g->DoopBron, r);
    case 2:
        return D(g->AangifteDatum, r);
    case 36:
        return N(g->Gewicht, r);
    case 37:
        return N(g->Lengte, r);
    default:
        // What is left for the default is field 39, the birth time. It is read as a signed number,
        // so a value with the top bit set counts as negative.
        return N(static_cast<std::int32_t>(g->GeboorteTijd), r);
    }
}

bool Toets::OverlijdenVeld(const PERSOON& p, const SelectieDetail::Regel& r)
{
    const std::optional<OVERLIJDEN> o = Overlijden(p.Nummer);
    if (!o) return false;
    switch (r.regel.Token()) {
    case 6:
        // The manner of burial comes from the person record, but the rule gets this far only when
        // a death record exists.
        return Is(p.Begraafwijze, r);
    case 8:
        return T(stwf::Bron, o->BegraafBron, r);
    case 74:
        return T(stwf::Bron, o->OverlijdensBron, r);
    case 115:
        return T(stwf::Bron, o->AangifteBron, r);
    case 76:
        return T(stwf::OorzaakOverlijden, o->Doodsoorzaak, r);
    case 78:
        return N(static_cast<std::int32_t>(o->OverlijdensTijd), r);
    default:
        // The default is field 114, the one remaining code that Veld sends here.
        return D(o->AangifteDatum, r);
    }
}

bool Toets::RelatieVeld(std::uint32_t nr, const SelectieDetail::Regel& r, bool& bekend)
{
    // Set to true up front and taken back in the default case alone, so a new case needs no extra
    // step to count as known.
    bekend = true;
    // True when at least one entry of the kind has the rule's value. A person without such entries
    // gives false, even when the rule's number is 0.
    const auto elk = [&](std::int16_t soort, auto waarde) {
        for (const RELATIE_IDX& e : Entries(nr, soort))
            if (Is(waarde(e), r)) return true;
        return false;
    };
    const auto getuigenBij = [&](std::int16_t soort) {
        return static_cast<std::int64_t>(MetCode(nr, soort, 0).size());
    };
    const auto getuigenRelatie = [&] {
        std::int64_t n = 0;
        for (const HUWELIJK& h : Huwelijken(nr)) {
            // The witnesses are asked under the first person of the relation record, not under the
            // person being tested, so either partner is given the count of the same entries.
            const auto eerste = static_cast<std::uint32_t>(h.Persoon1);
            const auto code = static_cast<std::uint32_t>(h.RelatieCode);
            n += static_cast<std::int64_t>(MetCode(eerste, RelatieGetuigeHuwelijk, code).size());
            n += static_cast<std::int64_t>(MetCode(eerste, RelatieGetuigeRegistratie, code).size());
        }
        return n;
    };
    const auto getuigen = [&] {
        PERSOON_RELATIE lijst;
        m_boom.GetGetuigen(nr, lijst);
        return lijst;
    };
    switch (r.regel.Token()) {
    case 88:
        // Counts are compared even when nothing is found, so unlike the fields that go through
        // elk, a rule can select persons with 0 partners, parents or children.
        return N(static_cast<std::int64_t>(Entries(nr, RelatiePartner).size()), r);
    case 101:
        return N(static_cast<std::int64_t>(Entries(nr, RelatieOuder).size()), r);
    case 50:
        return N(static_cast<std::int64_t>(Entries(nr, RelatieKind).size()), r);
    case 41:
        return N(static_cast<std::int64_t>(getuigen().size()), r);
    case 27:
        // Fields 27, 32 and 29 each count two entry types out of the list that field 41 counts as
        // a whole.
        return N(TelSoorten(getuigen(), 15, 17), r);
    case 32:
        return N(TelSoorten(getuigen(), 16, 18), r);
    case 29:
        return N(TelSoorten(getuigen(), 13, 14), r);
    case 266:
        return N(getuigenBij(RelatieGetuigeGeboorte), r);
    case 270:
        return N(getuigenBij(RelatieGetuigeOverlijden), r);
    case 288:
        return N(getuigenRelatie(), r);
    case 470:
        // The sum of what fields 266, 270 and 288 count separately, added in 64 bits and clamped
        // in N.
        return N(getuigenBij(RelatieGetuigeGeboorte) + getuigenBij(RelatieGetuigeOverlijden) +
                     getuigenRelatie(),
                 r);
    case 54:
        return elk(RelatieOuder, [](const RELATIE_IDX& e) { return std::int64_t(e.Subsoort); });
    case 53:
        return elk(RelatieKind, [](const RELATIE_IDX& e) { return std::int64_t(e.Subsoort); });
    case -969:
        return elk(RelatieOuder, [](const RELATIE_IDX& e) { return std::int64_t(e.Zekerheid); });
    case -968:
        return elk(RelatiePartner, [](const RELATIE_IDX& e) { return std::int64_t(e.Zekerheid); });
    case -967:
        return elk(RelatieKind, [](const RELATIE_IDX& e) { return std::int64_t(e.Zekerheid); });
    case kVoorgeslacht:
        // The rule's number goes along so that the walk can stop as soon as the comparison is
        // decided.
        return N(Generaties(nr, true, r.regel.Getal()), r);
    case kNageslacht:
        return N(Generaties(nr, false, r.regel.Getal()), r);
    default:
        bekend = false;
        return false;
    }
}

bool Toets::PartnerVeldToets(std::uint32_t nr, const SelectieDetail::Regel& r)
{
    const std::int32_t veld = r.regel.Token();
    const PartnerVeld* pv = ZoekPartnerVeld(veld);
    // These three codes have no row in the table because they ask a yes/no question about the end
    // of the relation, not for one date or text.
    const bool eindeVeld = veld == 278 || veld == 281 || veld == 282;
    if (!pv && !eindeVeld && veld != 95 && veld != 71) return false; // a field no table lists
    if (veld == 95 || veld == 71) {
        // The form and the note as the relation list carries them.
        for (const PEREL& partner : Relaties(nr, RelatiePartner))
            if (veld == 95 ? Is(partner.Relatievorm, r) : T(stwf::Notitie, partner.RelatieNotitie, r))
                return true;
        return false;
    }
    for (const RELATIE_IDX& partner : Entries(nr, RelatiePartner)) {
        const std::optional<HUWELIJK> h = Huwelijk(nr, partner);
        // A partner without an event record is passed over: it neither matches nor makes the rule
        // fail.
        if (!h) continue;
        if (eindeVeld) {
            const std::uint16_t soort = h->Scheiding();
            std::int64_t waarde = 0;
            if (veld == 278)
                waarde = soort != 0 || h->ScheidingDatum || h->ScheidingPlaats || h->ScheidingReden ||
                         h->ScheidingBron;
            else
                waarde = soort == (veld == 281 ? 1 : 2);
            // One relation decides. With number 0, field 278 selects a person who has at least one
            // relation without a trace of an end, even if another relation did end.
            if (Is(waarde, r)) return true;
            continue;
        }
        // Form -1 in the table lets any form through; otherwise the event counts only in a
        // relation of that form.
        if (pv->vorm >= 0 && h->Relatievorm != pv->vorm) continue;
        // The event holds date, place and source only, so the reason of field 279 has to be taken
        // from the record itself below.
        const Gebeurtenis g = GebeurtenisVan(*h, pv->gebeurtenis);
        bool uitkomst = false;
        if (pv->soort == 'd')
            uitkomst = D(g.datum, r);
        else if (veld == 279)
            uitkomst = T(stwf::RedenScheiding, h->ScheidingReden, r);
        else
            uitkomst = T(pv->store, pv->store == stwf::Bron ? g.bron : g.plaats, r);
        if (uitkomst) return true;
    }
    return false;
}

bool Toets::MatchVeld(std::uint32_t nr, const SelectieDetail::Regel& r)
{
    const MatchSamenvatting s = OnlineMatchSamenvatting(m_boom, nr);
    // No summary for the person means no match, also for a rule that asks for a count of 0.
    if (s.persoon == 0) return false;
    // The order is tied to the field codes: 504 is the first entry and each next code the next
    // one. Code 510 gives index 6, smartBevestigd.
    const std::int32_t tellingen[] = {s.alle,   s.inBehandeling, s.bevestigd,       s.afgewezen,
                                      s.smart,  s.smartWacht,    s.smartBevestigd,  s.smartAfgewezen,
                                      s.record, s.recordWacht,   s.recordBevestigd, s.recordAfgewezen};
    return N(tellingen[r.regel.Token() - 504], r);
}

bool Toets::Feiten(const PERSOON_REC& persoon, const SelectieDetail::Regel& r, std::int32_t soort)
{
    const std::int32_t veld = r.regel.Token();
    const std::vector<FEIT>& alle = AlleFeiten(persoon.Persoon.Nummer);
    const auto vanSoort = [soort](const FEIT& f) { return f.Soort == soort; };
    // These eleven codes all mean the number of facts of the kind. The category has already fixed
    // the kind, so the code adds nothing, and a person without such facts is compared as 0.
    switch (veld) {
    case -994:
    case -996:
    case -989:
    case -988:
    case -992:
    case -990:
    case -991:
    case -995:
    case -993:
    case -987:
    case -986:
        return N(static_cast<std::int64_t>(std::count_if(alle.begin(), alle.end(), vanSoort)), r);
    default:
        break;
    }
    // One fact that matches is enough, and a person without facts of this kind gives false. The
    // count fields above are the way to ask for none.
    for (const FEIT& f : alle) {
        if (!vanSoort(f)) continue;
        bool uitkomst = false;
        // The field code picks both the member and the store. f.Tekst is a bare number whose store
        // depends on the kind of fact, so the two must go together.
        switch (veld) {
        case 141:
            uitkomst = D(f.BeginDatum, r);
            break;
        case 142:
            uitkomst = D(f.EindDatum, r);
            break;
        case 143:
            uitkomst = T(stwf::Bron, f.Bron, r);
            break;
        case 144:
            uitkomst = T(stwf::Notitie, f.Notitie, r);
            break;
        case 145:
            uitkomst = T(stwf::Straat, f.Tekst, r);
            break;
        case 146:
            // The postcode is kept as characters in the fact, not as a text number, so it has no
            // place in the memo and is tested directly.
            uitkomst = r.heleWoorden(PostcodeTekst(f));
            break;
        case 147:
            uitkomst = T(stwf::Plaats, f.Plaats, r);
            break;
        case 148:
            uitkomst = T(stwf::Land, f.Land, r);
            break;
        case 150:
            uitkomst = T(stwf::Beroep, f.Beroep, r);
            break;
        case 151:
            uitkomst = T(stwf::Religie, f.Religie, r);
            break;
        case 152:
            uitkomst = T(stwf::Titel, f.Tekst, r);
            break;
        case 153:
            uitkomst = T(stwf::Onderscheiding, f.Tekst, r);
            break;
        case 154:
            uitkomst = T(stwf::Predikaat, f.Tekst, r);
            break;
        case 156:
            uitkomst = T(stwf::Opleiding, f.Tekst, r);
            break;
        case 157:
            uitkomst = T(stwf::Functie, f.Tekst, r);
            break;
        case 158:
            uitkomst = T(stwf::Heerlijkheid, f.Tekst, r);
            break;
        case 159:
            uitkomst = T(stwf::Categorie, f.Tekst, r);
            break;
        // Here 175 is a field code; FeitSoortVan uses the same number as a category, and the two
        // do not meet because Regel keeps category and token apart.
        case 175:
            uitkomst = T(stwf::Vermeld, f.Tekst, r);
            break;
        default:
            // Leaves at once instead of trying the next fact, since the field code is the same for
            // all of them.
            return false; // never matches a fact
        }
        if (uitkomst) return true;
    }
    return false;
}

// Runs one test over every field of a group (texts, sources, places, notes or dates) and stops at
// the first hit. Each group has two codes, one for found and one for found nowhere.
bool Toets::AlleGegevens(const PERSOON_REC& persoon, const SelectieDetail::Regel& r)
{
    const std::int32_t veld = r.regel.Token();
    const bool tekstvelden = veld == -983 || veld == -966;
    const bool bronnen = veld == -977 || veld == -963;
    const bool plaatsen = veld == -978 || veld == -964;
    const bool notities = veld == 69 || veld == -965;
    const bool datums = veld == -976 || veld == -962;
    // Codes of other fields are turned away before anything is read.
    if (!tekstvelden && !bronnen && !plaatsen && !notities && !datums) return false;
    // For these codes the same search runs and only its outcome is turned round. The rule thus
    // means that no field matches, not that some field fails to match.
    const bool geen = veld == -966 || veld == -963 || veld == -964 || veld == -965 || veld == -962;

    const PERSOON& p = persoon.Persoon;
    const std::optional<GEBOORTE> g = Geboorte(p.Nummer);
    const std::optional<OVERLIJDEN> o = Overlijden(p.Nummer);
    // The two references stay valid through the searches below, because the lists are asked for
    // this one person only.
    const std::vector<HUWELIJK>& huwelijken = Huwelijken(p.Nummer);
    const std::vector<FEIT>& feiten = AlleFeiten(p.Nummer);

    const auto vindBron = [&] {
        if (g && (T(stwf::Bron, g->AangifteBron, r) || T(stwf::Bron, g->GeboorteBron, r) ||
                  T(stwf::Bron, g->DoopBron, r)))
            return true;
        if (o && (T(stwf::Bron, o->OverlijdensBron, r) || T(stwf::Bron, o->BegraafBron, r) ||
                  T(stwf::Bron, o->AangifteBron, r)))
            return true;
        for (const HUWELIJK& h : huwelijken)
            for (int e = 0; e < 4; ++e)
                if (T(stwf::Bron, GebeurtenisVan(h, e).bron, r)) return true;
        for (const FEIT& f : feiten)
            if (T(stwf::Bron, f.Bron, r)) return true;
        return false;
    };
    const auto vindPlaats = [&] {
        for (const std::uint32_t pl : {p.GeboortePlaats, p.OverlijdensPlaats, p.DoopPlaats, p.BegraafPlaats})
            if (T(stwf::Plaats, pl, r)) return true;
        // The places of baptism and burial also exist in the birth and death records, so both
        // copies are tested.
        if (g && T(stwf::Plaats, g->DoopPlaats, r)) return true;
        if (o && T(stwf::Plaats, o->BegraafPlaats, r)) return true;
        for (const HUWELIJK& h : huwelijken)
            for (int e = 0; e < 4; ++e)
                if (T(stwf::Plaats, GebeurtenisVan(h, e).plaats, r)) return true;
        // Of the facts, only addresses take part with their place; field 147 in Feiten reads the
        // place for any kind of fact.
        for (const FEIT& f : feiten)
            if (f.Soort == FeitAdres && T(stwf::Plaats, f.Plaats, r)) return true;
        return false;
    };
    const auto vindNotitie = [&] {
        for (const std::uint32_t n :
             {p.Notitie, p.GeboorteNotitie, p.OverlijdensNotitie, p.ToestemmingNotitie})
            if (T(stwf::Notitie, n, r)) return true;
        for (const HUWELIJK& h : huwelijken)
            if (T(stwf::Notitie, h.Notitie, r)) return true;
        for (const FEIT& f : feiten)
            if (T(stwf::Notitie, f.Notitie, r)) return true;
        return false;
    };
    const auto vindDatum = [&] {
        // The dates on which the record was made and changed take part as well, so a hit need not
        // be a date from the person's life.
        for (const std::uint32_t d : {p.GeboorteDatum, p.OverlijdensDatum, p.DoopDatum, p.BegraafDatum,
                                      p.AanmaakDatum, p.WijzigDatum})
            if (D(d, r)) return true;
        if (g && D(g->AangifteDatum, r)) return true;
        if (o && D(o->AangifteDatum, r)) return true;
        for (const HUWELIJK& h : huwelijken)
            for (int e = 0; e < 4; ++e)
                if (D(GebeurtenisVan(h, e).datum, r)) return true;
        for (const FEIT& f : feiten)
            if (D(f.BeginDatum, r) || D(f.EindDatum, r)) return true;
        return false;
    };
    const auto vindTekst = [&] {
        // The text search includes the four other searches, dates among them. Because they run
        // first, the remaining stores are read only when those find nothing.
        if (vindBron() || vindPlaats() || vindNotitie() || vindDatum()) return true;
        if (T(stwf::Code, p.Code, r) || T(stwf::Achternaam, static_cast<std::uint32_t>(p.Achternaam), r) ||
            T(stwf::Voornaam, p.Voornamen, r) || T(stwf::Voornaam, p.Roepnaam, r) ||
            T(stwf::Tussenvoegsel, p.Tussenvoegsel, r))
            return true;
        for (const std::uint32_t u : p.Onderzoek)
            if (T(stwf::Uitzoeken, u, r)) return true;
        if (o && T(stwf::OorzaakOverlijden, o->Doodsoorzaak, r)) return true;
        for (const HUWELIJK& h : huwelijken)
            if (T(stwf::RedenScheiding, h.ScheidingReden, r)) return true;
        for (const FEIT& f : feiten) {
            // Each kind of fact is looked up only in the stores its numbers belong to; the same
            // number in another store would be an unrelated text.
            switch (f.Soort) {
            case FeitAdres:
                if (T(stwf::Straat, f.Tekst, r) || T(stwf::Land, f.Land, r) ||
                    r.heleWoorden(PostcodeTekst(f)))
                    return true;
                break;
            case FeitBeroep:
                if (T(stwf::Beroep, f.Beroep, r)) return true;
                break;
            case FeitReligie:
                if (T(stwf::Religie, f.Religie, r)) return true;
                break;
            default:
                // Relies on the numbering of the kinds: those above FeitReligie up to
                // FeitVermelding keep their main text in f.Tekst. Other kinds are skipped, as
                // HoofdtekstStore would read them in its default store.
                if (f.Soort > FeitReligie && f.Soort <= FeitVermelding &&
                    T(HoofdtekstStore(f.Soort), f.Tekst, r))
                    return true;
                break;
            }
        }
        // Material comes last and is read only when all else failed to match. Only the title takes
        // part, not the path.
        for (const ARCHIVE& a : Materiaal(p.Nummer))
            if (T(stwf::MateriaalTekst, a.Titel, r)) return true;
        return false;
    };

    bool gevonden = false;
    if (tekstvelden)
        gevonden = vindTekst();
    else if (bronnen)
        gevonden = vindBron();
    else if (plaatsen)
        gevonden = vindPlaats();
    else if (notities)
        gevonden = vindNotitie();
    else
        gevonden = vindDatum();
    return geen ? !gevonden : gevonden;
}

std::shared_ptr<const Regels> Bereid(std::vector<Conditie<char16_t>> condities)
{
    auto regels = std::make_shared<Regels>();
    regels->regels.reserve(condities.size());
    for (const Conditie<char16_t>& c : condities) {
        // A condition that is not a rule gets an empty entry, so that regels and condities keep
        // the same length and Evalueer can use one index for both.
        regels->regels.push_back(c.Soort() == ConditieSoortRegel ? BereidRegel(c.GetRegel())
                                                                 : SelectieDetail::Regel{});
        if (SelectieVeldLeestRelaties(c.GetRegel().Rubriek(), c.GetRegel().Token())) regels->relaties = true;
    }
    // The move has to wait until the loop is done, since the loop still reads the conditions.
    regels->condities = std::move(condities);
    return regels;
}

// All rules must hold, and the first that fails ends the test. Conditions of another kind are
// skipped, so a selection without rules accepts every person. The place of the condition is also
// its key in the run's memos, so a run must be used with one and the same set of rules.
bool Evalueer(Stamboom& boom, const Regels& regels, const PERSOON_REC& persoon, SelectieRun* run)
{
    // One object serves all conditions of this person, which lets them share the relation events,
    // facts and material it has read.
    Toets toets(boom, run);
    for (std::size_t i = 0; i < regels.condities.size(); ++i) {
        if (regels.condities[i].Soort() != ConditieSoortRegel) continue;
        if (!toets.Regel(persoon, regels.regels[i], i)) return false;
    }
    return true;
}

bool EvalueerRegel(Stamboom& boom, const PERSOON_REC& persoon, const ConditieRegel& regel)
{
    Toets toets(boom, nullptr);
    // The rule is prepared again at each call and gets no index, as it has no place in a list.
    return toets.Regel(persoon, BereidRegel(regel), SIZE_MAX);
}

} // namespace SelectieDetail

// ---- Selectie

bool SelectieVeldLeestRelaties(std::int32_t rubriek, std::int32_t veld)
{
    // A search through all data goes through the partner relations for texts, sources, places,
    // notes and dates alike, so the field code need not be looked at.
    if (rubriek == RubriekAlleGegevens) return true;
    switch (veld) {
    case -985:
    case -984:
    case 71:
    case 89:
    case 93:
    case 95:
    case 273:
    // relation-event records of the form-bound events
    case 131:
    case 132:
    case 133:
    case 274:
    case 275:
    case 276:
    case 290:
    case 291:
    case 292:
    case 297:
    case 298:
    case 299:
    // witness counts: other persons' entries
    case 27:
    case 29:
    case 32:
    case 41:
    case 266:
    case 270:
    case 288:
    case 470:
    // counts of relations
    case 88:
    case 101:
    case 50:
        return true;
    default:
        // Covers the fields about the end of a relation, both those with a row in kPartnerVelden
        // and the yes/no fields 278, 281 and 282.
        return veld >= 278 && veld <= 284;
    }
}

// Without conditions no rule can fail, so this selection matches every person until a rule is
// added.
Selectie::Selectie(Stamboom& boom) : Selectie(boom, SelectieDetail::Bereid({})) {}

Selectie::Selectie(Stamboom& boom, std::uint32_t groep) : m_boom(boom)
{
    // The conditions are taken over once; a later change to the group in the tree does not reach
    // this object.
    std::vector<Conditie<char16_t>> condities;
    boom.GetCondities(groep, condities);
    m_regels = SelectieDetail::Bereid(std::move(condities));
}

Selectie::Selectie(Stamboom& boom, const std::vector<Conditie<char16_t>>& condities)
    : Selectie(boom, SelectieDetail::Bereid(condities))
{
}

Selectie::Selectie(Stamboom& boom, std::shared_ptr<const Regels> regels)
    : m_boom(boom), m_regels(std::move(regels))
{
}

Selectie::~Selectie() = default;
// Copies share the same prepared rules. Those are const, and Add puts a new set in place of the
// old one, so adding to one copy leaves the other as it was.
Selectie::Selectie(const Selectie&) = default;

const std::vector<Conditie<char16_t>>& Selectie::Condities() const
{
    // The reference points into the current set of rules, so it should not be kept across a call
    // of Add, which replaces that set.
    return m_regels->condities;
}

void Selectie::Add(const Conditie<char16_t>& conditie)
{
    // The shared set cannot be changed, so the list is copied and prepared anew, including the
    // rules that were already there. Passing all conditions to the constructor avoids that
    // repeated work.
    std::vector<Conditie<char16_t>> condities = m_regels->condities;
    condities.push_back(conditie);
    m_regels = SelectieDetail::Bereid(std::move(condities));
}

void Selectie::AddCondition(const ConditieRegel& regel)
{
    Conditie<char16_t> c(0, 0);
    c.SetRegel(regel);
    Add(c);
}

bool Selectie::Matches(const PERSOON_REC& persoon) const
{
    // Without a run nothing is remembered from one person to the next, though the conditions still
    // share what was read for this person.
    return SelectieDetail::Evalueer(m_boom, *m_regels, persoon, nullptr);
}

bool Selectie::MatchCondition(const PERSOON_REC& persoon, const ConditieRegel& regel) const
{
    return SelectieDetail::EvalueerRegel(m_boom, persoon, regel);
}

bool Selectie::NeedsRelations() const
{
    return m_regels->relaties;
}

void Selectie::KeepSelection(std::uint32_t persoon)
{
    const std::vector<Conditie<char16_t>>& condities = m_regels->condities;
    // Only the first condition is looked at, and it must be of the relatives kind; for any other
    // selection there is nothing to keep.
    if (condities.empty() || condities.front().Soort() != ConditieSoortVerwanten) return;
    GROEP groep = m_boom.LeesGroep(condities.front().GroepNummer());
    if (groep.Nummer() == 0) return;
    // There are three outcomes: no value means nothing was stored and the group is left alone,
    // true means finished, and false means stored but not finished, which marks the group as
    // outdated.
    const std::optional<bool> afgerond = VerwantenSelectiesOpslaan(*this, groep, persoon);
    if (!afgerond) {
        DeveloperLogLine(
            QStringLiteral("Selectie::KeepSelection"),
            QStringLiteral("groep %1: verwantenselecties niet opgeslagen (geen opslag beschikbaar)")
                .arg(groep.Nummer()));
        return;
    }
    GROEP nieuw = groep;
    nieuw.SetVerouderd(!*afgerond);
    // The comparison comes first, so a group whose mark did not change is not written. A failed
    // write is logged and not reported to the caller.
    if (!(nieuw == groep) && !m_boom.GroepSchrijven(nieuw))
        DeveloperLogLine(QStringLiteral("Selectie::KeepSelection"),
                         QStringLiteral("groep %1 niet geschreven").arg(groep.Nummer()));
}

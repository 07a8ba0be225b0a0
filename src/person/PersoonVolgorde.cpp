#include "person/PersoonVolgorde.h"

#include "person/BewaardeVolgorde.h"

#include "base/nsStringTool.h"
#include "dates/DateOrder.h"
#include "person/Generaties.h"
#include "person/TekstRangen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <optional>

namespace {

// One part of a key: a text of a store (compared by its sorting text) or a
// number of a fixed width (compared as unsigned).
struct Veld
{
    bool IsTekst = false;
    TekstBestand Bestand = TekstBestand::Code;
    std::uint32_t TekstNummer = 0;
    std::uint64_t Getal = 0;
    std::uint8_t Bits = 0;
};

using Velden = std::array<Veld, 3>;

Veld Tekst(TekstBestand bestand, std::uint32_t nummer)
{
    Veld v;
    v.IsTekst = true;
    v.Bestand = bestand;
    v.TekstNummer = nummer;
    return v;
}

Veld Getal(std::uint64_t getal, std::uint8_t bits)
{
    Veld v;
    v.Getal = getal;
    v.Bits = bits;
    return v;
}

// A signed 32-bit value as an unsigned one of the same order.
std::uint64_t Ongetekend(std::uint32_t waarde)
{
    return waarde ^ 0x80000000u;
}

std::uint64_t Overleden(const PERSOON& p)
{
    return p.Vlag(PersoonVlag::Overleden) ? 1 : 0;
}

// The parts of one key of a person; the count of parts, 0 for a key that
// decides nothing. Key 18 reads the person's generation state, computed by the
// caller only when the table holds it.
int VeldenVan(std::int32_t sleutel, std::size_t positie, const PERSOON& p, const GeneratieStand& stand,
              Velden& velden)
{
    switch (sleutel) {
    case SleutelTussenvoegsel: velden[0] = Tekst(TekstBestand::Tussenvoegsel, p.Tussenvoegsel); return 1;
    case SleutelAchternaam:
        velden[0] = Tekst(TekstBestand::Achternaam, static_cast<std::uint32_t>(p.Achternaam));
        return 1;
    case SleutelVoornaam: velden[0] = Tekst(TekstBestand::Voornamen, p.Voornamen); return 1;
    case SleutelRoepnaam: velden[0] = Tekst(TekstBestand::Voornamen, p.Roepnaam); return 1;
    case SleutelGeboren:
        velden[0] = Getal(DateSortKey(EersteDatum(p)), 41);
        velden[1] = Getal(Ongetekend(p.GeboorteTijd), 32);
        return 2;
    case SleutelGeboortePlaats:
        velden[0] = Tekst(TekstBestand::Plaats, p.GeboortePlaats != 0 ? p.GeboortePlaats : p.DoopPlaats);
        return 1;
    case SleutelOverleden:
        velden[0] = Getal(DateSortKey(EindDatum(p)), 41);
        velden[1] = Getal(Overleden(p), 1);
        return 2;
    case SleutelOverlijdensPlaats:
        velden[0] = Tekst(TekstBestand::Plaats, p.OverlijdensPlaats != 0 ? p.OverlijdensPlaats : p.BegraafPlaats);
        velden[1] = Getal(Overleden(p), 1);
        return 2;
    case SleutelUitzoeken: {
        // At the first bit that differs the person with the bit set comes first.
        static constexpr PersoonVlag bits[] = {PersoonVlag::Onderzoek1,        PersoonVlag::Onderzoek2,
                                               PersoonVlag::Onderzoek3,        PersoonVlag::OnderzoekGeboorte,
                                               PersoonVlag::OnderzoekRelaties, PersoonVlag::OnderzoekKinderen,
                                               PersoonVlag::OnderzoekOverlijden};
        std::uint64_t waarde = 0;
        for (PersoonVlag bit : bits)
            waarde = (waarde << 1) | (p.Vlag(bit) ? 0 : 1);
        velden[0] = Getal(waarde, 7);
        return 1;
    }
    case SleutelGeslacht: velden[0] = Getal(p.Geslacht, 8); return 1;
    case SleutelCode: {
        // First in the table: persons with a code first; later: without first.
        const bool heeft = p.Code != 0;
        velden[0] = Getal(positie == 0 ? !heeft : heeft, 1);
        velden[1] = Tekst(TekstBestand::Code, p.Code);
        return 2;
    }
    case SleutelGewijzigd: {
        const DatumTijd wijziging = LaatsteWijziging(p);
        velden[0] = Getal(DateSortKey(wijziging.Datum), 41);
        velden[1] = Getal(Ongetekend(wijziging.Tijd), 32);
        return 2;
    }
    case SleutelNummer: velden[0] = Getal(p.Nummer, 32); return 1;
    case SleutelGeneratie:
        velden[0] = Getal((std::uint64_t(stand.Relatie) << 6) | (std::uint64_t(stand.Omhoog) << 3) | stand.Omlaag, 7);
        return 1;
    case SleutelMatch:
        // Larger first.
        velden[0] = Getal(~Ongetekend(static_cast<std::uint32_t>(p.AantalMatches)) & 0xFFFFFFFFu, 32);
        return 1;
    default: return 0;
    }
}

// The keys that take part: up to the first 0, and none after the number key,
// which always decides.
std::vector<std::int32_t> WerkendeSleutels(const PersoonSorteerTabel& tabel)
{
    std::vector<std::int32_t> sleutels;
    for (std::int32_t s : tabel) {
        if (s == 0) break;
        sleutels.push_back(s);
        if (s == SleutelNummer) break;
    }
    return sleutels;
}

int Teken(int waarde)
{
    return (waarde > 0) - (waarde < 0);
}

// The count of a long ordering: 2 steps per person in all, shared by its
// phases (gathering the text numbers n/2, ranking the texts n/4, packing the
// keys n/2, sorting 3n/4). Inside a phase the share is counted in proportion
// to the items done, told about every 1,024 items; false once the caller stops.
class SorteerTeller
{
public:
    SorteerTeller(const SorteerVoortgang* v, std::size_t personen)
        : m_v(v && *v ? v : nullptr), m_totaal(2 * std::uint64_t(personen))
    {
    }
    // Starts a phase of aandeel steps over verwacht items (the rest of the
    // phase before is counted first).
    bool Fase(std::uint64_t aandeel, std::uint64_t verwacht)
    {
        const bool door = Sluit();
        m_aandeel = std::min(aandeel, m_totaal - m_geteld);
        m_verwacht = verwacht;
        m_items = 0;
        m_inFase = 0;
        m_gemeld = 0;
        return door;
    }
    bool Stap(std::uint64_t items = 1)
    {
        if (!m_v) return true;
        m_items += items;
        if (m_items - m_gemeld < 1024) return true;
        m_gemeld = m_items;
        const std::uint64_t doel =
            m_verwacht == 0 || m_items >= m_verwacht
                ? m_aandeel
                : static_cast<std::uint64_t>(static_cast<double>(m_aandeel) * static_cast<double>(m_items) /
                                             static_cast<double>(m_verwacht));
        const std::uint64_t k = doel > m_inFase ? doel - m_inFase : 0;
        m_inFase += k;
        m_geteld += k;
        return (*m_v)(std::size_t(k));
    }
    // The sort's share: all that the phases before left (Fase caps it).
    std::uint64_t SorteerAandeel() const { return m_totaal; }
    // The rest of the total.
    bool Einde()
    {
        if (!m_v) return true;
        const std::uint64_t rest = m_totaal - m_geteld;
        m_geteld = m_totaal;
        return (*m_v)(std::size_t(rest));
    }

private:
    bool Sluit()
    {
        if (!m_v || m_inFase >= m_aandeel) return true;
        const std::uint64_t k = m_aandeel - m_inFase;
        m_inFase = m_aandeel;
        m_geteld += k;
        return (*m_v)(std::size_t(k));
    }

    const SorteerVoortgang* m_v;
    std::uint64_t m_totaal;
    std::uint64_t m_geteld = 0;
    std::uint64_t m_aandeel = 0;
    std::uint64_t m_verwacht = 0;
    std::uint64_t m_items = 0;
    std::uint64_t m_inFase = 0;
    std::uint64_t m_gemeld = 0;
};

// std::sort in blocks of 32,768, then merges of neighbouring runs, counted
// every 65,536 elements placed: the same order as one std::sort for keys that
// never tie. False (the range in no useful order) once stopped.
template <class It, class Less> bool SorteerGeteld(It begin, It end, Less less, SorteerTeller& teller)
{
    using Waarde = typename std::iterator_traits<It>::value_type;
    constexpr std::ptrdiff_t kBlok = 1 << 15;
    constexpr std::uint64_t kMelden = 1 << 16;
    const std::ptrdiff_t n = end - begin;
    for (std::ptrdiff_t b = 0; b < n; b += kBlok) {
        const std::ptrdiff_t e = std::min(n, b + kBlok);
        std::sort(begin + b, begin + e, less);
        if (!teller.Stap(std::uint64_t(e - b))) return false;
    }
    std::vector<Waarde> links;
    for (std::ptrdiff_t breedte = kBlok; breedte < n; breedte *= 2)
        for (std::ptrdiff_t b = 0; b + breedte < n; b += 2 * breedte) {
            const It van = begin + b, midden = begin + b + breedte, tot = begin + std::min(n, b + 2 * breedte);
            links.assign(std::make_move_iterator(van), std::make_move_iterator(midden));
            auto l = links.begin();
            It r = midden, uit = van;
            std::uint64_t geplaatst = 0;
            while (l != links.end() && r != tot) {
                *uit++ = less(*r, *l) ? std::move(*r++) : std::move(*l++);
                if ((++geplaatst % kMelden) == 0 && !teller.Stap(kMelden)) return false;
            }
            std::move(l, links.end(), uit); // what is left of the right run is in place
            if (!teller.Stap(std::uint64_t(tot - van) - (geplaatst - geplaatst % kMelden))) return false;
        }
    return true;
}

// The items SorteerGeteld counts for n elements.
std::uint64_t SorteerItems(std::size_t n)
{
    std::uint64_t items = n;
    for (std::size_t breedte = std::size_t(1) << 15; breedte < n; breedte *= 2)
        for (std::size_t b = 0; b + breedte < n; b += 2 * breedte)
            items += std::min(n, b + 2 * breedte) - b;
    return items;
}

// A key of one word whose used bits leave the low 32 free: the person number
// goes there, and a least-significant-digit radix sort over the bytes that
// differ gives the order (the numbers are unique, so no two keys are equal).
const PERSOON& PersoonVan(const PERSOON_REC* r)
{
    return r->Persoon;
}

const PERSOON& PersoonVan(const PERSOON* p)
{
    return *p;
}

template <class T>
bool SorteerOpEenWoord(std::vector<T>& records, const std::vector<std::uint64_t>& plat,
                       const std::vector<std::uint32_t>& nummers, SorteerTeller& teller)
{
    struct Item
    {
        std::uint64_t Sleutel;
        T Record;
    };
    const std::size_t n = records.size();
    std::vector<Item> a(n), b(n);
    std::array<std::array<std::uint32_t, 256>, 8> telling{};
    // The count: the filling pass and each of the eight byte passes.
    if (!teller.Fase(teller.SorteerAandeel(), 9 * std::uint64_t(n))) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t k = plat[i] | nummers[i];
        a[i] = {k, records[i]};
        for (int d = 0; d < 8; ++d)
            ++telling[std::size_t(d)][(k >> (8 * d)) & 0xFF];
        if (!teller.Stap()) return false;
    }
    for (int d = 0; d < 8; ++d) {
        auto& t = telling[std::size_t(d)];
        if (std::find(t.begin(), t.end(), std::uint32_t(n)) != t.end()) { // one value: nothing to do
            if (!teller.Stap(n)) return false;
            continue;
        }
        std::uint32_t som = 0;
        for (std::uint32_t& c : t) {
            const std::uint32_t c0 = c;
            c = som;
            som += c0;
        }
        std::size_t gedaan = 0;
        for (const Item& it : a) {
            b[t[(it.Sleutel >> (8 * d)) & 0xFF]++] = it;
            if ((++gedaan & 0xFFFF) == 0 && !teller.Stap(0x10000)) return false;
        }
        if (!teller.Stap(gedaan & 0xFFFF)) return false;
        a.swap(b);
    }
    for (std::size_t i = 0; i < n; ++i)
        records[i] = a[i].Record;
    return true;
}

template <std::size_t W, class T>
bool SorteerOpWoorden(std::vector<T>& records, const std::vector<std::uint64_t>& plat,
                      const std::vector<std::uint32_t>& nummers, SorteerTeller& teller)
{
    struct Item
    {
        std::array<std::uint64_t, W> Sleutel;
        std::uint32_t Nummer;
        T Record;
    };
    std::vector<Item> items(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::memcpy(items[i].Sleutel.data(), plat.data() + i * W, W * sizeof(std::uint64_t));
        items[i].Nummer = nummers[i];
        items[i].Record = records[i];
    }
    if (!teller.Fase(teller.SorteerAandeel(), SorteerItems(items.size()))) return false;
    const auto less = [](const Item& a, const Item& b) {
        if (a.Sleutel != b.Sleutel) return a.Sleutel < b.Sleutel;
        return a.Nummer < b.Nummer;
    };
    if (!SorteerGeteld(items.begin(), items.end(), less, teller)) return false;
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i] = items[i].Record;
    return true;
}

template <class T>
bool SorteerOpRij(std::vector<T>& records, const std::vector<std::uint64_t>& plat,
                  const std::vector<std::uint32_t>& nummers, std::size_t w, SorteerTeller& teller)
{
    std::vector<std::uint32_t> volgorde(records.size());
    for (std::uint32_t i = 0; i < volgorde.size(); ++i)
        volgorde[i] = i;
    if (!teller.Fase(teller.SorteerAandeel(), SorteerItems(volgorde.size()))) return false;
    const auto less = [&](std::uint32_t a, std::uint32_t b) {
        for (std::size_t k = 0; k < w; ++k) {
            const std::uint64_t x = plat[a * w + k], y = plat[b * w + k];
            if (x != y) return x < y;
        }
        return nummers[a] < nummers[b];
    };
    if (!SorteerGeteld(volgorde.begin(), volgorde.end(), less, teller)) return false;
    std::vector<T> uit(records.size());
    for (std::size_t i = 0; i < volgorde.size(); ++i)
        uit[i] = records[volgorde[i]];
    records.swap(uit);
    return true;
}

} // namespace

PersoonSorteerTabel StandaardSorteerTabel()
{
    PersoonSorteerTabel tabel{};
    tabel[0] = SleutelAchternaam;
    tabel[1] = SleutelVoornaam;
    return tabel;
}

bool TabelBevat(const PersoonSorteerTabel& tabel, std::int32_t sleutel)
{
    for (std::int32_t s : tabel) {
        if (s == 0) return false;
        if (s == sleutel) return true;
    }
    return false;
}

int ComparePersons(const PersonenLijstBron& bron, const PersoonSorteerTabel& tabel, const PERSOON& a,
                   const PERSOON& b)
{
    const bool natuurlijk = NatuurlijkVergelijken();
    const std::vector<std::int32_t> sleutels = WerkendeSleutels(tabel);
    for (std::size_t positie = 0; positie < sleutels.size(); ++positie) {
        GeneratieStand sa, sb;
        if (sleutels[positie] == SleutelGeneratie) {
            sa = GeneratieStandVan(bron, a.Nummer);
            sb = GeneratieStandVan(bron, b.Nummer);
        }
        Velden va, vb;
        const int n = VeldenVan(sleutels[positie], positie, a, sa, va);
        VeldenVan(sleutels[positie], positie, b, sb, vb);
        for (int i = 0; i < n; ++i) {
            if (va[i].IsTekst) {
                if (va[i].TekstNummer == vb[i].TekstNummer) continue;
                const auto ka = TekstSorteerSleutel(bron, va[i].Bestand, va[i].TekstNummer, natuurlijk);
                const auto kb = TekstSorteerSleutel(bron, vb[i].Bestand, vb[i].TekstNummer, natuurlijk);
                if (!ka && !kb) continue;
                if (!ka) return -1;
                if (!kb) return 1;
                if (const int c = Teken(std::memcmp(ka->constData(), kb->constData(),
                                                    std::size_t(std::min(ka->size(), kb->size())))))
                    return c;
                if (ka->size() != kb->size()) return ka->size() < kb->size() ? -1 : 1;
            } else if (va[i].Getal != vb[i].Getal) {
                return va[i].Getal < vb[i].Getal ? -1 : 1;
            }
        }
    }
    if (a.Nummer == b.Nummer) return 0;
    return a.Nummer < b.Nummer ? -1 : 1;
}

namespace {

// Asks for the stored record a few places ahead of a walk over scattered
// records, so that reading it does not wait on memory.
void VraagVooruit(const PERSOON& p)
{
#if defined(__GNUC__)
    const char* begin = reinterpret_cast<const char*>(&p);
    for (std::size_t regel = 0; regel < sizeof(PERSOON); regel += 64)
        __builtin_prefetch(begin + regel);
    __builtin_prefetch(begin + sizeof(PERSOON) - 1);
#else
    static_cast<void>(p);
#endif
}

template <class T>
bool SorteerIntern(const PersonenLijstBron& bron, const PersoonSorteerTabel& tabel, std::vector<T>& records,
                   const SorteerVoortgang* voortgang)
{
    const std::size_t n = records.size();
    SorteerTeller teller(voortgang, n);
    if (n < 2) return teller.Einde();
    const bool natuurlijk = NatuurlijkVergelijken();
    const std::vector<std::int32_t> sleutels = WerkendeSleutels(tabel);

    std::vector<GeneratieStand> standen;
    if (std::find(sleutels.begin(), sleutels.end(), SleutelGeneratie) != sleutels.end()) {
        std::vector<std::uint32_t> nummers(n);
        for (std::size_t i = 0; i < n; ++i)
            nummers[i] = PersoonVan(records[i]).Nummer;
        standen = GeneratieStanden(bron, nummers);
    }
    const GeneratieStand geen;
    const auto standVan = [&](std::size_t i) -> const GeneratieStand& { return standen.empty() ? geen : standen[i]; };

    // The fields of the keys in order: a text of a store, or a number of a
    // width. Which they are depends on the keys alone, not on the person.
    struct Soort
    {
        bool IsTekst;
        TekstBestand Bestand;
        std::uint8_t Bits;
    };
    std::vector<Soort> soorten;
    std::array<bool, AantalTekstBestanden> nodig{};
    for (std::size_t positie = 0; positie < sleutels.size(); ++positie) {
        Velden v;
        const int aantal = VeldenVan(sleutels[positie], positie, PersoonVan(records[0]), standVan(0), v);
        for (int k = 0; k < aantal; ++k) {
            soorten.push_back({v[k].IsTekst, v[k].Bestand, v[k].IsTekst ? std::uint8_t(0) : v[k].Bits});
            if (v[k].IsTekst) nodig[std::size_t(v[k].Bestand)] = true;
        }
    }
    const std::size_t f = soorten.size();

    // One walk over the records reads every field the keys need (text
    // numbers and numbers) and the person numbers; the rest of the ordering
    // works on these, so each scattered record is read once.
    std::array<std::optional<GebruikteNummers>, AantalTekstBestanden> gebruikt;
    for (std::size_t b = 0; b < gebruikt.size(); ++b)
        if (nodig[b]) gebruikt[b].emplace(n);
    std::vector<std::uint64_t> ruw(n * f);
    std::vector<std::uint32_t> nummers(n);
    if (!teller.Fase(n / 2, n)) return false;
    constexpr std::size_t kVooruit = 8;
    for (std::size_t i = 0; i < n; ++i) {
        if (!teller.Stap()) return false;
        if (i + kVooruit < n) VraagVooruit(PersoonVan(records[i + kVooruit]));
        const PERSOON& p = PersoonVan(records[i]);
        nummers[i] = p.Nummer;
        std::uint64_t* uit = ruw.data() + i * f;
        for (std::size_t positie = 0; positie < sleutels.size(); ++positie) {
            Velden v;
            const int aantal = VeldenVan(sleutels[positie], positie, p, standVan(i), v);
            for (int k = 0; k < aantal; ++k, ++uit) {
                if (v[k].IsTekst) {
                    *uit = v[k].TekstNummer;
                    if (v[k].TekstNummer != 0) gebruikt[std::size_t(v[k].Bestand)]->Zet(v[k].TekstNummer);
                } else {
                    *uit = v[k].Getal;
                }
            }
        }
    }
    std::array<RangTabel, AantalTekstBestanden> rangen;
    {
        std::array<std::vector<std::uint32_t>, AantalTekstBestanden> gebruikteNummers;
        std::uint64_t teksten = 0;
        for (std::size_t b = 0; b < rangen.size(); ++b)
            if (nodig[b]) {
                gebruikteNummers[b] = gebruikt[b]->Nummers();
                teksten += gebruikteNummers[b].size();
            }
        // No text key: the share goes to the sort.
        if (teksten > 0 && !teller.Fase(n / 4, teksten)) return false;
        for (std::size_t b = 0; b < rangen.size(); ++b) {
            if (!nodig[b]) continue;
            std::size_t gemeld = 0;
            const std::size_t aantal = gebruikteNummers[b].size();
            const bool door = rangen[b].Vul(bron, TekstBestand(b), std::move(gebruikteNummers[b]), natuurlijk,
                                            [&](std::size_t klaar, std::size_t) {
                                                const bool verder = teller.Stap(klaar - gemeld);
                                                gemeld = klaar;
                                                return verder;
                                            });
            if (!door || !teller.Stap(aantal - gemeld)) return false;
        }
    }

    // The width of the packed key, then the keys.
    std::size_t totaal = 0;
    for (const Soort& s : soorten)
        totaal += s.IsTekst ? rangen[std::size_t(s.Bestand)].Bits() : s.Bits;
    const std::size_t w = std::max<std::size_t>(1, (totaal + 63) / 64);
    std::vector<std::uint64_t> plat(n * w, 0);
    if (!teller.Fase(n / 2, n)) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!teller.Stap()) return false;
        Pakker pakker(plat.data() + i * w);
        const std::uint64_t* velden = ruw.data() + i * f;
        for (std::size_t k = 0; k < f; ++k) {
            const Soort& s = soorten[k];
            if (s.IsTekst) {
                const RangTabel& r = rangen[std::size_t(s.Bestand)];
                pakker.Zet(velden[k] == 0 ? 0 : r.Rang(std::uint32_t(velden[k])), r.Bits());
            } else {
                pakker.Zet(velden[k], s.Bits);
            }
        }
    }
    ruw = {};
    // The records change only once the sort is through: a stop leaves them as they were.
    bool door = true;
    if (totaal <= 32) {
        door = SorteerOpEenWoord(records, plat, nummers, teller);
    } else {
        switch (w) {
        case 1: door = SorteerOpWoorden<1>(records, plat, nummers, teller); break;
        case 2: door = SorteerOpWoorden<2>(records, plat, nummers, teller); break;
        case 3: door = SorteerOpWoorden<3>(records, plat, nummers, teller); break;
        case 4: door = SorteerOpWoorden<4>(records, plat, nummers, teller); break;
        default: door = SorteerOpRij(records, plat, nummers, w, teller); break;
        }
    }
    return door && teller.Einde();
}

} // namespace

void SorteerPersonen(const PersonenLijstBron& bron, const PersoonSorteerTabel& tabel,
                     std::vector<PERSOON_REC*>& records)
{
    SorteerIntern(bron, tabel, records, nullptr);
}

namespace {

thread_local PersoonVolgordeAanbod* t_aanbod = nullptr;

// The records of a load lie one after the other in one block, in the order a
// kept order counts them.
bool OpEenRij(const std::vector<PERSOON*>& personen)
{
    for (std::size_t i = 1; i < personen.size(); ++i)
        if (personen[i] != personen[0] + i) return false;
    return true;
}

// Puts the records in the order of the places when it names each of them
// exactly once; else leaves them as they are. The records lie one after the
// other (`OpEenRij`), so the place is all a slot needs: the order is checked
// whole first and then written over the slots in place, no fresh block (on a
// million persons a fresh 8 MB order cost more than the rest of the list).
// True when the places name each of n records exactly once.
bool ElkEenKeer(const std::vector<std::uint32_t>& rij, std::size_t n)
{
    if (rij.size() != n) return false;
    std::vector<bool> genomen(n, false);
    for (const std::uint32_t plaats : rij) {
        if (plaats >= n || genomen[plaats]) return false;
        genomen[plaats] = true;
    }
    return true;
}

bool NeemVolgorde(const std::vector<std::uint32_t>& rij, std::vector<PERSOON*>& personen)
{
    const std::size_t n = personen.size();
    if (!ElkEenKeer(rij, n)) return false;
    PERSOON* const eerste = personen[0];
    for (std::size_t i = 0; i < n; ++i)
        personen[i] = eerste + rij[i];
    return true;
}

// The same for records in the load's order that do not lie one after the
// other: the entry at i becomes the record at place rij[i], as the load tells
// it (a walk along the permutation's cycles over the list itself waited on
// memory at every step).
bool NeemVolgordeInLading(const std::vector<std::uint32_t>& rij, std::vector<PERSOON*>& personen,
                          const std::function<PERSOON*(std::uint32_t)>& recordOp)
{
    const std::size_t n = personen.size();
    if (!ElkEenKeer(rij, n)) return false;
    for (std::size_t i = 0; i < n; ++i)
        personen[i] = recordOp(rij[i]);
    return true;
}

} // namespace

void BiedPersoonVolgordeAan(PersoonVolgordeAanbod* aanbod)
{
    t_aanbod = aanbod;
}

void SorteerPersonen(const PersonenLijstBron& bron, const PersoonSorteerTabel& tabel,
                     std::vector<PERSOON*>& personen)
{
    PersoonVolgordeAanbod* aanbod = t_aanbod;
    t_aanbod = nullptr; // one sort uses it
    const bool opEenRij = aanbod && !personen.empty() && OpEenRij(personen);
    if (opEenRij && aanbod->Rij && NeemVolgorde(*aanbod->Rij, personen)) {
        aanbod->Genomen = true;
        return;
    }
    const PERSOON* const eerste = personen.empty() ? nullptr : personen[0];
    SorteerIntern(bron, tabel, personen, nullptr);
    if (opEenRij) {
        aanbod->Gemaakt.reserve(personen.size());
        for (const PERSOON* p : personen)
            aanbod->Gemaakt.push_back(static_cast<std::uint32_t>(p - eerste));
    }
}

void SorteerPersonen(const PersonenLijstBron& bron, const PersoonSorteerTabel& tabel,
                     std::vector<PERSOON*>& personen, const LadingPlaatsen& lading)
{
    PersoonVolgordeAanbod* aanbod = t_aanbod;
    t_aanbod = nullptr; // one sort uses it
    const bool aangeboden = aanbod && !personen.empty();
    if (aangeboden && aanbod->Rij && NeemVolgordeInLading(*aanbod->Rij, personen, lading.recordOp)) {
        aanbod->Genomen = true;
        return;
    }
    SorteerIntern(bron, tabel, personen, nullptr);
    if (aangeboden) {
        aanbod->Gemaakt.reserve(personen.size());
        for (const PERSOON* p : personen)
            aanbod->Gemaakt.push_back(lading.plaatsVan(p));
    }
}

bool SorteerPersonen(const PersonenLijstBron& bron, const PersoonSorteerTabel& tabel,
                     std::vector<const PERSOON*>& personen, const SorteerVoortgang& voortgang)
{
    return SorteerIntern(bron, tabel, personen, &voortgang);
}

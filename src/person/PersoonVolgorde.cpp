#include "person/PersoonVolgorde.h"

#include "base/nsStringTool.h"
#include "dates/DateOrder.h"
#include "person/Generaties.h"
#include "person/TekstRangen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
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

template <class T> void SorteerOpEenWoord(std::vector<T>& records, const std::vector<std::uint64_t>& plat)
{
    struct Item
    {
        std::uint64_t Sleutel;
        T Record;
    };
    const std::size_t n = records.size();
    std::vector<Item> a(n), b(n);
    std::array<std::array<std::uint32_t, 256>, 8> telling{};
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t k = plat[i] | PersoonVan(records[i]).Nummer;
        a[i] = {k, records[i]};
        for (int d = 0; d < 8; ++d)
            ++telling[std::size_t(d)][(k >> (8 * d)) & 0xFF];
    }
    for (int d = 0; d < 8; ++d) {
        auto& t = telling[std::size_t(d)];
        if (std::find(t.begin(), t.end(), std::uint32_t(n)) != t.end()) continue; // one value: nothing to do
        std::uint32_t som = 0;
        for (std::uint32_t& c : t) {
            const std::uint32_t c0 = c;
            c = som;
            som += c0;
        }
        for (const Item& it : a)
            b[t[(it.Sleutel >> (8 * d)) & 0xFF]++] = it;
        a.swap(b);
    }
    for (std::size_t i = 0; i < n; ++i)
        records[i] = a[i].Record;
}

template <std::size_t W, class T> void SorteerOpWoorden(std::vector<T>& records, const std::vector<std::uint64_t>& plat)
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
        items[i].Nummer = PersoonVan(records[i]).Nummer;
        items[i].Record = records[i];
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.Sleutel != b.Sleutel) return a.Sleutel < b.Sleutel;
        return a.Nummer < b.Nummer;
    });
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i] = items[i].Record;
}

template <class T> void SorteerOpRij(std::vector<T>& records, const std::vector<std::uint64_t>& plat, std::size_t w)
{
    std::vector<std::uint32_t> volgorde(records.size());
    for (std::uint32_t i = 0; i < volgorde.size(); ++i)
        volgorde[i] = i;
    std::sort(volgorde.begin(), volgorde.end(), [&](std::uint32_t a, std::uint32_t b) {
        for (std::size_t k = 0; k < w; ++k) {
            const std::uint64_t x = plat[a * w + k], y = plat[b * w + k];
            if (x != y) return x < y;
        }
        return PersoonVan(records[a]).Nummer < PersoonVan(records[b]).Nummer;
    });
    std::vector<T> uit(records.size());
    for (std::size_t i = 0; i < volgorde.size(); ++i)
        uit[i] = records[volgorde[i]];
    records.swap(uit);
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

// Counts every 1,024 persons of the two key passes; false once the caller stops.
class SorteerTeller
{
public:
    explicit SorteerTeller(const SorteerVoortgang* v) : m_v(v && *v ? v : nullptr) {}
    bool Stap()
    {
        if (!m_v || (++m_stappen & 1023) != 0) return true;
        return (*m_v)(1024);
    }
    bool Einde()
    {
        return !m_v || (*m_v)(m_stappen & 1023);
    }

private:
    const SorteerVoortgang* m_v;
    std::size_t m_stappen = 0;
};

template <class T>
bool SorteerIntern(const PersonenLijstBron& bron, const PersoonSorteerTabel& tabel, std::vector<T>& records,
                   const SorteerVoortgang* voortgang)
{
    const std::size_t n = records.size();
    SorteerTeller teller(voortgang);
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

    // The text numbers of each store used, then one rank table per store.
    std::array<std::optional<GebruikteNummers>, AantalTekstBestanden> gebruikt;
    std::array<bool, AantalTekstBestanden> nodig{};
    std::vector<std::uint8_t> breedtes; // of each number field, in order; 0 for a text field
    for (std::size_t positie = 0; positie < sleutels.size(); ++positie) {
        Velden v;
        const int aantal = VeldenVan(sleutels[positie], positie, PersoonVan(records[0]), standVan(0), v);
        for (int k = 0; k < aantal; ++k) {
            breedtes.push_back(v[k].IsTekst ? 0 : v[k].Bits);
            if (v[k].IsTekst) nodig[std::size_t(v[k].Bestand)] = true;
        }
    }
    for (std::size_t b = 0; b < gebruikt.size(); ++b)
        if (nodig[b]) gebruikt[b].emplace(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!teller.Stap()) return false;
        for (std::size_t positie = 0; positie < sleutels.size(); ++positie) {
            Velden v;
            const int aantal = VeldenVan(sleutels[positie], positie, PersoonVan(records[i]), standVan(i), v);
            for (int k = 0; k < aantal; ++k)
                if (v[k].IsTekst && v[k].TekstNummer != 0)
                    gebruikt[std::size_t(v[k].Bestand)]->Zet(v[k].TekstNummer);
        }
    }
    std::array<RangTabel, AantalTekstBestanden> rangen;
    for (std::size_t b = 0; b < rangen.size(); ++b)
        if (nodig[b]) rangen[b].Vul(bron, TekstBestand(b), gebruikt[b]->Nummers(), natuurlijk);

    // The width of the packed key, then the keys.
    std::size_t totaal = 0;
    {
        std::size_t f = 0;
        for (std::size_t positie = 0; positie < sleutels.size(); ++positie) {
            Velden v;
            const int aantal = VeldenVan(sleutels[positie], positie, PersoonVan(records[0]), standVan(0), v);
            for (int k = 0; k < aantal; ++k, ++f)
                totaal += v[k].IsTekst ? rangen[std::size_t(v[k].Bestand)].Bits() : breedtes[f];
        }
    }
    const std::size_t w = std::max<std::size_t>(1, (totaal + 63) / 64);
    std::vector<std::uint64_t> plat(n * w, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (!teller.Stap()) return false;
        Pakker pakker(plat.data() + i * w);
        for (std::size_t positie = 0; positie < sleutels.size(); ++positie) {
            Velden v;
            const int aantal = VeldenVan(sleutels[positie], positie, PersoonVan(records[i]), standVan(i), v);
            for (int k = 0; k < aantal; ++k) {
                if (v[k].IsTekst) {
                    const RangTabel& r = rangen[std::size_t(v[k].Bestand)];
                    pakker.Zet(v[k].TekstNummer == 0 ? 0 : r.Rang(v[k].TekstNummer), r.Bits());
                } else {
                    pakker.Zet(v[k].Getal, v[k].Bits);
                }
            }
        }
    }
    if (totaal <= 32) {
        SorteerOpEenWoord(records, plat);
        return teller.Einde();
    }
    switch (w) {
    case 1: SorteerOpWoorden<1>(records, plat); break;
    case 2: SorteerOpWoorden<2>(records, plat); break;
    case 3: SorteerOpWoorden<3>(records, plat); break;
    case 4: SorteerOpWoorden<4>(records, plat); break;
    default: SorteerOpRij(records, plat, w); break;
    }
    return teller.Einde();
}

} // namespace

void SorteerPersonen(const PersonenLijstBron& bron, const PersoonSorteerTabel& tabel,
                     std::vector<PERSOON_REC*>& records)
{
    SorteerIntern(bron, tabel, records, nullptr);
}

bool SorteerPersonen(const PersonenLijstBron& bron, const PersoonSorteerTabel& tabel,
                     std::vector<const PERSOON*>& personen, const SorteerVoortgang& voortgang)
{
    return SorteerIntern(bron, tabel, personen, &voortgang);
}

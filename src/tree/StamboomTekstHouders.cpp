// The text holders of a tree and the three operations that read them: the usage
// scan, the used set and the move of a text from one number to another, with the
// removal of unused texts and the case check of a store.

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/AlleGebruikteTeksten.h"
#include "tree/TekstenGebruik.h"

#include "base/DeveloperLog.h"
#include "base/nsStirwen.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "store/AantekeningBoom.h"
#include "tree/BoomVoortgang.h"
#include "tree/StamboomDiensten.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <unordered_map>

namespace {

using R = TekstRecord;

// Turns a member into its byte offset, so one table can describe fields of many record types. A
// row reads: text kind, record type, offset, field code, fact kind. A field code of -1 gives no
// row in the usage scan, though the field still counts as a use and is still moved. A fact kind of
// -1 means whatever the fact is; otherwise FEIT.Tekst belongs to that kind's store only, so the
// same offset stands under kind 4 for FeitAdres and under kind 20 for FeitTitel.
#define STW_VELD(T, veld) static_cast<std::uint32_t>(offsetof(T, veld))

// clang-format off
constexpr TekstHouder kHouders[] = {
    {0,  R::Persoon,    STW_VELD(PERSOON, Code),              106, -1},
    {1,  R::Persoon,    STW_VELD(PERSOON, Achternaam),          3, -1},
    {2,  R::Persoon,    STW_VELD(PERSOON, Tussenvoegsel),     104, -1},
    {3,  R::Persoon,    STW_VELD(PERSOON, Voornamen),         105, -1},
    {3,  R::Persoon,    STW_VELD(PERSOON, Roepnaam),           96, -1},
    {4,  R::Feit,       STW_VELD(FEIT, Tekst),                145, FeitAdres},
    {5,  R::Persoon,    STW_VELD(PERSOON, GeboortePlaats),     38, -1},
    {5,  R::Persoon,    STW_VELD(PERSOON, DoopPlaats),         18, -1},
    {5,  R::Persoon,    STW_VELD(PERSOON, OverlijdensPlaats),  77, -1},
    {5,  R::Persoon,    STW_VELD(PERSOON, BegraafPlaats),      10, -1},
    {5,  R::Geboorte,   STW_VELD(GEBOORTE, DoopPlaats),        18, -1},
    {5,  R::Overlijden, STW_VELD(OVERLIJDEN, BegraafPlaats),   10, -1},
    {5,  R::Huwelijk,   STW_VELD(HUWELIJK, OndertrouwPlaats), 275, -1},
    {5,  R::Huwelijk,   STW_VELD(HUWELIJK, RelatiePlaats),     93, -1},
    {5,  R::Huwelijk,   STW_VELD(HUWELIJK, KerkPlaats),       132, -1},
    {5,  R::Huwelijk,   STW_VELD(HUWELIJK, ScheidingPlaats),  284, -1},
    {5,  R::Feit,       STW_VELD(FEIT, Plaats),               147, -1},
    {6,  R::Feit,       STW_VELD(FEIT, Land),                 148, -1},
    {7,  R::Feit,       STW_VELD(FEIT, Beroep),               150, -1},
    {8,  R::Feit,       STW_VELD(FEIT, Religie),              151, -1},
    {9,  R::Huwelijk,   STW_VELD(HUWELIJK, ScheidingReden),   279, -1},
    {10, R::Overlijden, STW_VELD(OVERLIJDEN, Doodsoorzaak),    76, -1},
    {11, R::Persoon,    STW_VELD(PERSOON, Onderzoek[0]),      259, -1},
    {11, R::Persoon,    STW_VELD(PERSOON, Onderzoek[1]),      260, -1},
    {11, R::Persoon,    STW_VELD(PERSOON, Onderzoek[2]),      261, -1},
    {12, R::Persoon,    STW_VELD(PERSOON, Notitie),            69, -1},
    {12, R::Persoon,    STW_VELD(PERSOON, GeboorteNotitie),    70, -1},
    {12, R::Persoon,    STW_VELD(PERSOON, OverlijdensNotitie), 72, -1},
    {12, R::Persoon,    STW_VELD(PERSOON, ToestemmingNotitie), 263, -1},
    {12, R::Huwelijk,   STW_VELD(HUWELIJK, Notitie),           71, -1},
    {12, R::Feit,       STW_VELD(FEIT, Notitie),              144, -1},
    {12, R::Bron,       STW_VELD(BRON, Archief),               -1, -1},
    {12, R::Bron,       STW_VELD(BRON, Notitie),               -1, -1},
    {13, R::Geboorte,   STW_VELD(GEBOORTE, AangifteBron),       1, -1},
    {13, R::Geboorte,   STW_VELD(GEBOORTE, GeboorteBron),      34, -1},
    {13, R::Geboorte,   STW_VELD(GEBOORTE, DoopBron),          16, -1},
    {13, R::Huwelijk,   STW_VELD(HUWELIJK, OndertrouwBron),   276, -1},
    {13, R::Huwelijk,   STW_VELD(HUWELIJK, RelatieBron),      273, -1},
    {13, R::Huwelijk,   STW_VELD(HUWELIJK, KerkBron),         133, -1},
    {13, R::Huwelijk,   STW_VELD(HUWELIJK, ScheidingBron),    280, -1},
    {13, R::Overlijden, STW_VELD(OVERLIJDEN, OverlijdensBron), 74, -1},
    {13, R::Overlijden, STW_VELD(OVERLIJDEN, BegraafBron),      8, -1},
    {13, R::Overlijden, STW_VELD(OVERLIJDEN, AangifteBron),   115, -1},
    {13, R::Feit,       STW_VELD(FEIT, Bron),                 143, -1},
    {14, R::Materiaal,  STW_VELD(ARCHIVE, Pad),                26, -1},
    {14, R::Materiaal,  STW_VELD(ARCHIVE, Titel),              26, -1},
    {14, R::MateriaalKoppeling, STW_VELD(ARCHIVE_KOPPELING, Omschrijving), 25, -1},
    {15, R::Feit,       STW_VELD(FEIT, Tekst),                157, FeitFunctie},
    {16, R::Feit,       STW_VELD(FEIT, Tekst),                158, FeitHeerlijkheid},
    {17, R::Feit,       STW_VELD(FEIT, Tekst),                153, FeitOnderscheiding},
    {18, R::Feit,       STW_VELD(FEIT, Tekst),                156, FeitOpleiding},
    {19, R::Feit,       STW_VELD(FEIT, Tekst),                154, FeitPredikaat},
    {20, R::Feit,       STW_VELD(FEIT, Tekst),                152, FeitTitel},
    {21, R::Feit,       STW_VELD(FEIT, Tekst),                159, FeitEigen},
    {22, R::Aantekening, 0,                                    -1, -1},
    {23, R::Groep,      STW_VELD(GROEP, naam),                  0, -1},
    {24, R::Feit,       STW_VELD(FEIT, Tekst),                175, FeitVermelding},
    {25, R::Match,      STW_VELD(MyHeritageMatch, linkText),  517, -1},
};
// clang-format on

#undef STW_VELD

// Copies four bytes out of the record, so a field in the table must be four bytes wide. The copy
// avoids reading the member through a pointer of another type, and a signed field comes back as
// its bit pattern.
std::uint32_t Lees32(const void* record, std::uint32_t offset)
{
    std::uint32_t waarde = 0;
    std::memcpy(&waarde, static_cast<const char*>(record) + offset, sizeof waarde);
    return waarde;
}

// Changes the record in memory and nothing else; the caller must write the record or the link file
// afterwards.
void Zet32(void* record, std::uint32_t offset, std::uint32_t waarde)
{
    std::memcpy(static_cast<char*>(record) + offset, &waarde, sizeof waarde);
}

// An empty answer matters to the callers: Bezoek then skips the file without reading it, and
// Verhuizen leaves it out of the bar's maximum.
std::vector<TekstHouder> Velden(std::int32_t soort, TekstRecord record)
{
    std::vector<TekstHouder> velden;
    for (const TekstHouder& h : kHouders)
        if (h.soort == soort && h.record == record) velden.push_back(h);
    return velden;
}

// Decides whether the field of h means a text of h's kind in this particular record. Without it
// the title of one fact would be looked up, counted or moved as if it were an address with the
// same number.
template <class T> bool HoudtVeld(const T& record, const TekstHouder& h)
{
    // Chosen at compile time, because the Soort test is meant for facts and need not compile for
    // the other record types.
    if constexpr (std::is_same_v<T, FEIT>)
        return h.feitSoort < 0 || record.Soort == h.feitSoort;
    else
        return true;
}

// Every in-use slot of the file, in blocks: visit(record, slot, holder, number)
// for each field of velden the record holds. False when the file could not be
// read whole. The bar (when given) moves on by one per slot.
template <class T, class Visit>
bool Bezoek(DataFile<T>& bestand, const std::vector<TekstHouder>& velden, Visit&& visit,
            BoomVoortgang* balk = nullptr)
{
    // A file without fields of the kind cannot make the answer incomplete, so this counts as read
    // whole. The bar stays still as well, which matches the count made in Verhuizen.
    if (velden.empty()) return true;
    return bestand.ReadAll([&](const T& record, std::uint32_t slot, bool inUse) {
        // Steps before the test for a free slot, since the bar's maximum is taken from Count()
        // over the slots and not from the records in use.
        if (balk) balk->Stap();
        if (!inUse) return;
        for (const TekstHouder& h : velden)
            if (HoudtVeld(record, h)) visit(record, slot, h, Lees32(&record, h.offset));
    }) == objDataFile::LeesOk;
}

// The online request queue held for the life of the object.
class OnlineGepauzeerd
{
public:
    // Takes the function by value and accepts an empty one, in which case neither end of the hold
    // does anything.
    explicit OnlineGepauzeerd(Stamboom::OnlinePauze pauze) : m_pauze(std::move(pauze))
    {
        if (m_pauze) m_pauze(true);
    }
    // Ends the hold on each way out of the scope, early returns and exceptions included, so the
    // operations below need no release of their own.
    ~OnlineGepauzeerd()
    {
        if (m_pauze) m_pauze(false);
    }
    // A copy would end the hold in its own destructor while the first object still counts on it.
    OnlineGepauzeerd(const OnlineGepauzeerd&) = delete;
    OnlineGepauzeerd& operator=(const OnlineGepauzeerd&) = delete;

private:
    const Stamboom::OnlinePauze m_pauze;
};

// The largest entry of a move that opening reads.
constexpr qint64 kMaxVerhuizing = 256;

} // namespace

// The span points at the constant table of this file, so it stays valid for the whole run and may
// be kept.
std::span<const TekstHouder> TekstHouders()
{
    return kHouders;
}

// Fields of one kind across the record types, in table order; an unknown kind gives an empty list.
std::vector<TekstHouder> TekstHoudersVan(std::int32_t soort)
{
    std::vector<TekstHouder> velden;
    for (const TekstHouder& h : kHouders)
        if (h.soort == soort) velden.push_back(h);
    return velden;
}

void Stamboom::ZetOnlinePauze(OnlinePauze pauze)
{
    m_onlinePauze = std::move(pauze);
}

// A function set on this tree goes before the one of the shared services. The result may be empty,
// which OnlineGepauzeerd accepts.
Stamboom::OnlinePauze Stamboom::HuidigeOnlinePauze() const
{
    if (m_onlinePauze) return m_onlinePauze;
    return HuidigeStamboomDiensten().OnlinePauze;
}

// Looks the kind up in the table, because the text kind and the file key are different numberings.
// An unknown kind gives nullptr, which the operations below test before they touch anything.
TxtFile<char16_t>* Stamboom::TekstbestandVanSoort(std::int32_t soort) const
{
    for (const StamboomTekstbestand& t : kStamboomTekstbestanden)
        if (t.soort == soort) return Tekstbestand(t.sleutel);
    return nullptr;
}

// ---- the used set

namespace {

// The numbers in rising order, each once. Text numbers lie close together
// from 1 up, so a table by number orders them in two passes; numbers spread
// far beyond their count are sorted.
void OrdenUniek(std::vector<std::uint32_t>& nummers)
{
    // max_element on an empty range gives the end, which may not be read.
    if (nummers.empty()) return;
    const std::uint32_t hoogste = *std::max_element(nummers.begin(), nummers.end());
    // Keeps the table in proportion to the input. With 10 numbers the table is used up to a
    // highest number of 8388695, about 1 MB at one bit each; above that the numbers are sorted
    // instead.
    if (hoogste / 8 > nummers.size() + (1u << 20)) {
        std::sort(nummers.begin(), nummers.end());
        nummers.erase(std::unique(nummers.begin(), nummers.end()), nummers.end());
        return;
    }
    // The table needs a place for the highest number itself, hence one more; widening first keeps
    // that addition from wrapping at the top of 32 bits.
    std::vector<bool> gezien(std::size_t{hoogste} + 1, false);
    for (const std::uint32_t n : nummers) gezien[n] = true;
    nummers.clear();
    for (std::size_t n = 0; n < gezien.size(); ++n)
        if (gezien[n]) nummers.push_back(static_cast<std::uint32_t>(n));
}

} // namespace

// Reads each file that can hold the kind and answers the numbers in rising order without repeats,
// which the binary searches of the removals need. Unlike ZoekGebruik it also counts source records
// and notes, so this is the answer to trust for whether a text is in use. A caller that deletes
// must ask for volledig.
std::vector<std::uint32_t> Stamboom::GebruikteTeksten(std::int32_t soort, bool* volledig)
{
    std::vector<std::uint32_t> nummers;
    bool heel = true;
    // 0 in a field means no text and is no use of anything.
    const auto neem = [&](const auto&, std::uint32_t, const TekstHouder&, std::uint32_t nummer) {
        if (nummer != 0) nummers.push_back(nummer);
    };
    // The call stands left of && so that it runs even after an earlier file failed. With the order
    // turned round, the first failure would skip the remaining files and their numbers would be
    // lacking from the answer.
    heel = Bezoek(Personen, Velden(soort, R::Persoon), neem) && heel;
    heel = Bezoek(Geboortes, Velden(soort, R::Geboorte), neem) && heel;
    heel = Bezoek(Huwelijken, Velden(soort, R::Huwelijk), neem) && heel;
    heel = Bezoek(Overlijdens, Velden(soort, R::Overlijden), neem) && heel;
    heel = Bezoek(Feiten, Velden(soort, R::Feit), neem) && heel;
    heel = Bezoek(BronRecords, Velden(soort, R::Bron), neem) && heel;
    heel = Bezoek(MateriaalRecords, Velden(soort, R::Materiaal), neem) && heel;
    heel = Bezoek(Groepen, Velden(soort, R::Groep), neem) && heel;
    heel = Bezoek(Matches, Velden(soort, R::Match), neem) && heel;
    for (const TekstHouder& h : Velden(soort, R::MateriaalKoppeling)) {
        // Both directions of a link carry the caption.
        for (std::uint32_t i = 0; i < MateriaalKoppelingen.Count(); ++i) {
            const ARCHIVE_KOPPELING link = MateriaalKoppelingen[i];
            if (const std::uint32_t n = Lees32(&link, h.offset)) nummers.push_back(n);
        }
    }
    // The notes are no slot file: their store gives its numbers as a set, which bypasses neem, so
    // 0 has to be taken out separately.
    if (!Velden(soort, R::Aantekening).empty()) {
        std::set<std::uint32_t> set;
        if (!AantekeningBestand().TekstSet(set)) heel = false;
        set.erase(0);
        nummers.insert(nummers.end(), set.begin(), set.end());
    }
    // Many records name the same text, and both directions of a link repeat it, so the raw list is
    // neither ordered nor free of repeats.
    OrdenUniek(nummers);
    if (volledig) *volledig = heel;
    return nummers;
}

// ---- the used sets of every store

namespace {

// The fields of every kind that one record holds.
std::vector<TekstHouder> VeldenVanRecord(TekstRecord record)
{
    std::vector<TekstHouder> velden;
    for (const TekstHouder& h : kHouders)
        if (h.record == record) velden.push_back(h);
    return velden;
}

} // namespace

// Builds the used sets of all kinds in one pass per record file, where GebruikteTeksten would read
// the same file again for each kind. Low numbers become bits in a table per kind, the others go to
// a list aside. A kind without a store keeps limit 0, so its numbers all go aside.
AlleGebruikteTeksten::AlleGebruikteTeksten(Stamboom& boom)
    : m_gezien(kSoorten), m_grens(kSoorten, 0), m_boven(kSoorten), m_volledig(kSoorten, true)
{
    // Ids lie mostly below a few times the count (released ids are not given
    // out again); a number above the table is kept aside all the same.
    for (std::int32_t soort = 0; soort < kSoorten; ++soort)
        if (TxtFile<char16_t>* store = boom.TekstbestandVanSoort(soort)) {
            // With 1000 texts the limit is 4000 + 1048576 = 1052576; however large the store, it
            // stops at 67108864. The sum is made in 64 bits so that four times the count cannot
            // wrap.
            m_grens[soort] = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(std::uint64_t{store->Count()} * 4 + (1u << 20), 1u << 26));
            // Rounded up to whole words: a limit of 1052576 takes 16447 words, so the highest
            // number below the limit still has its bit.
            m_gezien[soort].assign((m_grens[soort] + 63) / 64, 0);
        }
    // The kind comes from the holder and not from the file, because one record gives numbers for
    // several stores.
    const auto neem = [this](const auto&, std::uint32_t, const TekstHouder& h, std::uint32_t nummer) {
        Neem(h.soort, nummer);
    };
    // Each record file once, for all kinds it holds; a file not read whole
    // leaves every kind it holds incomplete.
    const auto lees = [&](auto& bestand, TekstRecord record) {
        const std::vector<TekstHouder> velden = VeldenVanRecord(record);
        // What was read before a failure is kept; only the completeness of the kinds in this file
        // is withdrawn, the other kinds stay usable.
        if (Bezoek(bestand, velden, neem)) return;
        for (const TekstHouder& h : velden)
            m_volledig[h.soort] = false;
    };
    lees(boom.Personen, R::Persoon);
    lees(boom.Geboortes, R::Geboorte);
    lees(boom.Huwelijken, R::Huwelijk);
    lees(boom.Overlijdens, R::Overlijden);
    lees(boom.Feiten, R::Feit);
    lees(boom.BronRecords, R::Bron);
    lees(boom.MateriaalRecords, R::Materiaal);
    lees(boom.Groepen, R::Groep);
    lees(boom.Matches, R::Match);
    const std::vector<TekstHouder> bijschriften = VeldenVanRecord(R::MateriaalKoppeling);
    if (!bijschriften.empty()) {
        // Both directions of a link carry the caption.
        constexpr std::uint32_t kBlok = 4096;
        std::vector<ARCHIVE_KOPPELING> blok;
        // Walks the links in blocks: with 10000 links the reads start at 0, 4096 and 8192.
        for (std::uint32_t i = 0; i < boom.MateriaalKoppelingen.Count(); i += kBlok) {
            boom.MateriaalKoppelingen.LeesBlok(i, kBlok, blok);
            for (const ARCHIVE_KOPPELING& link : blok)
                for (const TekstHouder& h : bijschriften)
                    Neem(h.soort, Lees32(&link, h.offset));
        }
    }
    for (const TekstHouder& h : VeldenVanRecord(R::Aantekening)) {
        std::set<std::uint32_t> set;
        // Numbers gathered before a failure are still taken in, while the kind is marked
        // incomplete. Neem drops a 0 from the set.
        if (!boom.AantekeningBestand().TekstSet(set)) m_volledig[h.soort] = false;
        for (const std::uint32_t n : set)
            Neem(h.soort, n);
    }
    // The bit tables are ordered by their nature; the lists aside hold numbers in the order they
    // were met, with repeats, and Van relies on them being put right here.
    for (std::vector<std::uint32_t>& boven : m_boven)
        OrdenUniek(boven);
}

// Number 130 sets bit 2 of word 2, as 130 = 2 * 64 + 2. Marking twice changes nothing, so repeats
// cost no room below the limit.
void AlleGebruikteTeksten::Neem(std::int32_t soort, std::uint32_t nummer)
{
    if (nummer == 0 || soort < 0 || soort >= kSoorten) return;
    if (nummer < m_grens[soort])
        m_gezien[soort][nummer / 64] |= std::uint64_t{1} << (nummer % 64);
    else
        m_boven[soort].push_back(nummer);
}

// Gives the same form as GebruikteTeksten: rising and each number once. An empty answer also comes
// from an unknown kind or a failed read, so ask Volledig before taking a number's absence as
// unused.
std::vector<std::uint32_t> AlleGebruikteTeksten::Van(std::int32_t soort) const
{
    std::vector<std::uint32_t> nummers;
    if (soort < 0 || soort >= kSoorten) return nummers;
    // Word by word, each set bit once (0 is never marked).
    const std::vector<std::uint64_t>& gezien = m_gezien[soort];
    // Clearing the lowest set bit each turn makes the inner loop run once per used number. A word
    // 2 with bits 2 and 5 set gives 130 and then 133.
    for (std::size_t w = 0; w < gezien.size(); ++w)
        for (std::uint64_t bits = gezien[w]; bits != 0; bits &= bits - 1)
            nummers.push_back(static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
    // Every number aside lies above the table's.
    nummers.insert(nummers.end(), m_boven[soort].begin(), m_boven[soort].end());
    return nummers;
}

// An unknown kind answers false, so it cannot pass for a kind without uses.
bool AlleGebruikteTeksten::Volledig(std::int32_t soort) const
{
    return soort >= 0 && soort < kSoorten && m_volledig[soort];
}

// ---- the usage scan

namespace {

// The usage scan over every holder of the store kind, in one pass: plek(number)
// gives the place of a text number among those looked for (-1: not looked
// for), neem(place, use) takes each use in file order.
template <class Plek, class Neem>
bool ZoekGebruikIn(Stamboom& b, std::int32_t soort, const Plek& plek, const Neem& neem)
{
    // Source records and notes are not visited here: their holders have field code -1 and lead to
    // no person. No rows therefore does not mean that the text is unused. A holder of those
    // records that gets a field code needs its own pass here.
    bool heel = true;
    // The row of a record that names its person itself.
    const auto rij = [&](auto persoonVan) {
        // persoonVan is captured by value because it is a parameter of the outer lambda and is
        // gone by the time the returned one runs; plek and neem outlive the scan and go by
        // reference.
        return [&, persoonVan](const auto& record, std::uint32_t, const TekstHouder& h, std::uint32_t waarde) {
            if (h.veldcode < 0) return;
            const int p = plek(waarde);
            if (p >= 0) neem(p, TekstGebruik{static_cast<std::uint32_t>(persoonVan(record)), h.veldcode});
        };
    };
    heel = Bezoek(b.Personen, Velden(soort, R::Persoon), rij([](const PERSOON& p) { return p.Nummer; })) && heel;
    // A relation gives its row to Persoon1 alone; the other partner gets none from this record.
    heel = Bezoek(b.Huwelijken, Velden(soort, R::Huwelijk), rij([](const HUWELIJK& h) { return h.Persoon1; })) &&
           heel;
    heel = Bezoek(b.Geboortes, Velden(soort, R::Geboorte), rij([](const GEBOORTE& g) { return g.Persoon; })) &&
           heel;
    heel = Bezoek(b.Overlijdens, Velden(soort, R::Overlijden),
                  rij([](const OVERLIJDEN& o) { return o.Persoon; })) &&
           heel;
    heel = Bezoek(b.Matches, Velden(soort, R::Match),
                  rij([](const MyHeritageMatch& m) { return m.personNumber; })) &&
           heel;

    // A fact: one row per person linked to it.
    struct Gevonden
    {
        // Found during the read of the file and turned into persons after it, because these
        // records do not name a person and the link files have to be asked. The same shape serves
        // facts, materials and groups.
        std::uint32_t nummer; // of the fact, material or group
        std::int32_t veldcode;
        int plek;
    };
    std::vector<Gevonden> feiten;
    heel = Bezoek(b.Feiten, Velden(soort, R::Feit),
                  [&](const FEIT& f, std::uint32_t, const TekstHouder& h, std::uint32_t waarde) {
                      if (h.veldcode < 0) return;
                      const int p = plek(waarde);
                      if (p >= 0) feiten.push_back({static_cast<std::uint32_t>(f.Nummer), h.veldcode, p});
                  }) &&
           heel;
    std::vector<FEIT_KOPPELING> links;
    for (const Gevonden& g : feiten) {
        links.clear();
        // A fact linked to persons 3 and 8 gives two rows, one linked to no person gives none.
        // Links from the fact to anything but a person are passed over.
        b.FeitKoppelingen.ZoekAlle(g.nummer, LinkSoortFeit, links);
        for (const FEIT_KOPPELING& link : links)
            if (link.Soort2 == LinkSoortPersoon) neem(g.plek, TekstGebruik{link.Nummer2, g.veldcode});
    }

    // A material: one row per person linked to it; a link's caption: one row
    // for the link's person.
    std::vector<Gevonden> materialen;
    heel = Bezoek(b.MateriaalRecords, Velden(soort, R::Materiaal),
                  [&](const ARCHIVE& a, std::uint32_t, const TekstHouder& h, std::uint32_t waarde) {
                      if (h.veldcode < 0) return;
                      const int p = plek(waarde);
                      if (p >= 0) materialen.push_back({static_cast<std::uint32_t>(a.Nummer), h.veldcode, p});
                  }) &&
           heel;
    std::vector<std::uint32_t> personen;
    for (const Gevonden& g : materialen) {
        personen.clear();
        // Each field that names the text counts by itself: a material with the same number in Pad
        // and Titel gives its persons two rows with the same field code.
        b.MateriaalKoppelingen.GetLinked(g.nummer, LinkSoortMateriaal, personen);
        for (const std::uint32_t p : personen)
            neem(g.plek, TekstGebruik{p, g.veldcode});
    }
    for (const TekstHouder& h : Velden(soort, R::MateriaalKoppeling)) {
        for (std::uint32_t i = 0; i < b.MateriaalKoppelingen.Count(); ++i) {
            const ARCHIVE_KOPPELING link = b.MateriaalKoppelingen[i];
            // A link is stored in both directions with the same caption. Taking only the one that
            // points to the material avoids a double row and makes Nummer1 the person's side.
            if (link.Soort2 != LinkSoortMateriaal) continue;
            const int p = plek(Lees32(&link, h.offset));
            if (p >= 0) neem(p, TekstGebruik{link.Nummer1, h.veldcode});
        }
    }

    // A group: one row per member.
    std::vector<Gevonden> groepen;
    heel = Bezoek(b.Groepen, Velden(soort, R::Groep),
                  [&](const GROEP& g, std::uint32_t, const TekstHouder& h, std::uint32_t waarde) {
                      if (h.veldcode < 0) return;
                      const int p = plek(waarde);
                      if (p >= 0) groepen.push_back({g.Nummer(), h.veldcode, p});
                  }) &&
           heel;
    // The members are asked after the read, as with facts and materials; a group without members
    // gives no row.
    for (const Gevonden& g : groepen) {
        personen.clear();
        b.GroepKoppelingen.GetLinked(g.nummer, KoppelSoortGroep, personen);
        for (const std::uint32_t p : personen)
            neem(g.plek, TekstGebruik{p, g.veldcode});
    }
    // Speaks of the record files only; the link lookups report no failure into it.
    return heel;
}

} // namespace

// The single number gets place 0 and other values -1. Number 0 is answered as no rows before the
// scan, as it would otherwise match the empty fields.
bool Stamboom::ZoekGebruik(std::int32_t soort, std::uint32_t nummer, std::vector<TekstGebruik>& rijen)
{
    rijen.clear();
    if (nummer == 0) return true;
    return ZoekGebruikIn(
        *this, soort, [nummer](std::uint32_t waarde) { return waarde == nummer ? 0 : -1; },
        [&rijen](int, const TekstGebruik& g) { rijen.push_back(g); });
}

// Answers many numbers with one pass over the files: rijen[i] belongs to nummers[i]. The rows of a
// number asked twice stand at its first place and the later places stay empty, so a caller should
// not read those as unused.
bool ZoekGebruikVan(Stamboom& boom, std::int32_t soort, std::span<const std::uint32_t> nummers,
                    std::vector<std::vector<TekstGebruik>>& rijen)
{
    rijen.assign(nummers.size(), {});
    if (nummers.empty()) return true;
    // The places of the numbers: a direct table while the numbers are dense,
    // else a hash table. A number asked twice answers at its first place.
    std::uint32_t hoogste = 0;
    for (const std::uint32_t n : nummers)
        hoogste = std::max(hoogste, n);
    std::vector<int> tabel;
    std::unordered_map<std::uint32_t, int> hash;
    // With 100 numbers the table is used while the highest is at most 4 * 100 + 4096 = 4496.
    const bool direct = hoogste <= 4 * nummers.size() + 4096;
    if (direct) tabel.assign(std::size_t(hoogste) + 1, -1);
    // Runs backwards so that the first place is written last and wins: for 7, 9, 7 the number 7
    // first gets place 2 and then place 0.
    for (std::size_t i = nummers.size(); i-- > 0;) {
        if (nummers[i] == 0) continue;
        if (direct)
            tabel[nummers[i]] = static_cast<int>(i);
        else
            hash[nummers[i]] = static_cast<int>(i);
    }
    const auto plek = [&](std::uint32_t waarde) -> int {
        if (waarde == 0) return -1;
        // A record may hold a number above the highest one asked for, which lies outside the
        // table.
        if (direct) return waarde < tabel.size() ? tabel[waarde] : -1;
        const auto it = hash.find(waarde);
        return it == hash.end() ? -1 : it->second;
    };
    return ZoekGebruikIn(boom, soort, plek,
                         [&rijen](int p, const TekstGebruik& g) { rijen[std::size_t(p)].push_back(g); });
}

// ---- the move of a text

namespace {

// The records of one file that name the old number, changed to the new one.
template <class T> struct Herschrijving
{
    // Whole changed copies, to be written back by slot once the reading is over.
    std::vector<std::pair<std::uint32_t, T>> records; // slot, changed record
    bool gelezen = true;
};

// Only collects and writes nothing, so the file is not changed while ReadAll is walking it.
// Records found before a read failure stay in the answer, with gelezen false beside them.
template <class T>
Herschrijving<T> Verzamel(DataFile<T>& bestand, const std::vector<TekstHouder>& velden, std::uint32_t oud,
                          std::uint32_t nieuw, BoomVoortgang* balk)
{
    Herschrijving<T> h;
    if (velden.empty()) return h;
    // Stands for no slot yet. The test on the previous slot works because Bezoek visits the fields
    // of one record directly after each other: a person with the old place as both GeboortePlaats
    // and DoopPlaats gives one copy with two changes, and so one write.
    std::uint32_t laatste = UINT32_MAX;
    h.gelezen =
        Bezoek(bestand, velden,
               [&](const T& record, std::uint32_t slot, const TekstHouder& veld, std::uint32_t waarde) {
                   if (waarde != oud) return;
                   // Every field of one record that names it is changed in the one copy.
                   if (slot != laatste) {
                       h.records.emplace_back(slot, record);
                       laatste = slot;
                   }
                   Zet32(&h.records.back().second, veld.offset, nieuw);
               },
               balk);
    return h;
}

} // namespace

// Moves the uses first, then the sort-as links, and releases the old text last, so that a stop
// halfway leaves records naming texts that still exist. A failure is noted and the work goes on.
// The numbers are not checked here; both callers do that beforehand. With lijsten the lists in
// memory are refilled from the changed files.
TekstAanpassing Stamboom::Verhuizen(std::int32_t soort, std::uint32_t oud, std::uint32_t nieuw, bool lijsten,
                                    BoomVoortgang* balk)
{
    TekstAanpassing uit;
    TxtFile<char16_t>* store = TekstbestandVanSoort(soort);
    if (!store) return uit;
    // Anything noted here also keeps the old text from being deleted further on.
    const auto mislukt = [&](const QString& wat) {
        uit.mislukt.push_back(wat);
        LogRegel(
            QStringLiteral("Tekst (%1) niet overal vervangen door (%2): %3").arg(oud).arg(nieuw).arg(wat));
    };
    // In memory mode each step reaches the disk before the next one starts, so
    // a crash finds them in the order a move in direct mode leaves them.
    const auto doorschrijven = [&](abcFile& bestand) {
        if (!m_direct && !bestand.Flush()) mislukt(bestand.GetAlias());
    };

    // The bar runs over every slot of the files that hold the kind, and over
    // the material links once per field they hold it in.
    if (balk) {
        std::uint64_t slots = 0;
        // Leaves out the same files as Bezoek does, otherwise the bar would not reach its end. A
        // file counts once however many fields of the kind it has.
        const auto tel = [&](auto& bestand, TekstRecord record) {
            if (!Velden(soort, record).empty()) slots += bestand.Count();
        };
        tel(Personen, R::Persoon);
        tel(Geboortes, R::Geboorte);
        tel(Huwelijken, R::Huwelijk);
        tel(Overlijdens, R::Overlijden);
        tel(Feiten, R::Feit);
        tel(BronRecords, R::Bron);
        tel(MateriaalRecords, R::Materiaal);
        tel(Groepen, R::Groep);
        tel(Matches, R::Match);
        // The loop over the links below runs again for each field, hence the multiplication. For
        // kind 14 with 200 material slots and 500 links the maximum is 200 + 500 = 700.
        slots += std::uint64_t{MateriaalKoppelingen.Count()} * Velden(soort, R::MateriaalKoppeling).size();
        // The bar takes an int; a larger count is held at the highest int.
        balk->ZetMaximum(static_cast<int>(std::min<std::uint64_t>(slots, INT_MAX)));
    }

    const auto herschrijf = [&](auto& bestand, TekstRecord record, const char* naam, auto&& naSchrijven) {
        auto h = Verzamel(bestand, Velden(soort, record), oud, nieuw, balk);
        // Records that were read are still rewritten. Those that could not be read may keep naming
        // the old number, which stays valid because the old text is then kept.
        if (!h.gelezen) mislukt(QString::fromLatin1(naam) + QStringLiteral(" (niet te lezen)"));
        if (h.records.empty()) return;
        {
            // The inner scope ends the write session before the file is flushed below.
            SchrijfSessie sessie{&bestand};
            for (const auto& [slot, r] : h.records) {
                // One failed record does not stop the others. naSchrijven runs after a successful
                // write only, so the lists are refilled only for files that did change.
                if (bestand.Write(r, slot, true)) {
                    ++uit.herschreven;
                    naSchrijven(r);
                } else {
                    mislukt(QStringLiteral("%1 %2").arg(QString::fromLatin1(naam)).arg(slot));
                }
            }
        }
        doorschrijven(bestand);
    };
    const auto niets = [](const auto&) {};
    // Tell which lists in memory have become outdated; for the persons the list of written numbers
    // does that.
    bool feiten = false, materialen = false, bronnen = false;
    herschrijf(Personen, R::Persoon, "Personen",
               [&](const PERSOON& p) { uit.personenGeschreven.push_back(p.Nummer); });
    herschrijf(Geboortes, R::Geboorte, "Geboorten", niets);
    herschrijf(Huwelijken, R::Huwelijk, "Huwelijken", niets);
    herschrijf(Overlijdens, R::Overlijden, "Overlijdens", niets);
    herschrijf(Feiten, R::Feit, "Feiten", [&](const FEIT&) { feiten = true; });
    herschrijf(BronRecords, R::Bron, "Bronnen", [&](const BRON&) { bronnen = true; });
    herschrijf(MateriaalRecords, R::Materiaal, "Materiaal", [&](const ARCHIVE&) { materialen = true; });
    herschrijf(Groepen, R::Groep, "Groepen", niets);
    herschrijf(Matches, R::Match, "Matches", niets);

    for (const TekstHouder& h : Velden(soort, R::MateriaalKoppeling)) {
        // Remembers which links were changed. After a failed write only these go back to the old
        // number; a link that named the new text already must keep it.
        std::vector<std::uint32_t> posities;
        for (std::uint32_t i = 0; i < MateriaalKoppelingen.Count(); ++i) {
            if (balk) balk->Stap();
            // By reference, so the change is made in the list in memory; both directions of a link
            // carry the caption and both are found.
            ARCHIVE_KOPPELING& link = MateriaalKoppelingen[i];
            if (Lees32(&link, h.offset) != oud) continue;
            Zet32(&link, h.offset, nieuw);
            posities.push_back(i);
        }
        if (posities.empty()) continue;
        if (MateriaalKoppelingen.Write()) {
            uit.herschreven += static_cast<std::uint32_t>(posities.size());
            doorschrijven(MateriaalKoppelingen);
        } else {
            // Memory keeps matching the file.
            for (const std::uint32_t i : posities)
                Zet32(&MateriaalKoppelingen[i], h.offset, oud);
            mislukt(QStringLiteral("Materiaalkoppelingen"));
        }
    }

    // The notes are read as a whole tree, changed in a local copy and written back as a whole. The
    // nodes therefore count as rewritten together or not at all, and nothing is written when no
    // node names the old text.
    if (!Velden(soort, R::Aantekening).empty()) {
        AantekeningBoom boom;
        if (!AantekeningBestand().LeesBoom(boom)) {
            mislukt(QStringLiteral("Aantekeningen (niet te lezen)"));
        } else {
            std::uint32_t knopen = 0;
            for (std::int32_t i = 0; i < boom.Aantal(); ++i) {
                if (static_cast<std::uint32_t>(boom[i].TekstNr) != oud) continue;
                boom[i].TekstNr = static_cast<std::int32_t>(nieuw);
                ++knopen;
            }
            if (knopen > 0) {
                if (AantekeningBestand(&boom).WriteTree())
                    uit.herschreven += knopen;
                else
                    mislukt(QStringLiteral("Aantekeningen"));
            }
        }
    }

    // The sort-as links: a text that sorted as the old one sorts as the new one
    // (the new one itself then sorts by itself).
    std::vector<std::uint32_t> verwijzers;
    if (balk) balk->ZetMaximum(static_cast<int>(std::min<std::uint32_t>(store->Count(), INT_MAX)));
    // First gathers the ids and changes them afterwards: a new sort-as link can move a text in the
    // very order this loop walks by position.
    for (std::uint32_t p = 0, n = store->Count(); p < n; ++p) {
        if (balk) balk->Stap();
        std::uint32_t id = 0, alias = 0;
        store->TextAndAliasBySortedPosition(p, id, alias);
        if (alias == oud && id != oud) verwijzers.push_back(id);
    }
    for (const std::uint32_t id : verwijzers) {
        // Moving 5 to 9 while 7 and 9 sort as 5: text 7 then sorts as 9, and 9 gets 0 instead of a
        // link to itself.
        if (store->SetAlias(id, id == nieuw ? 0 : nieuw, true))
            ++uit.herschreven;
        else
            mislukt(QStringLiteral("Sorteren als (%1)").arg(id));
    }

    // The old text goes last, and only when nothing names it any more.
    if (uit.mislukt.empty()) {
        if (store->DeleteText(oud, true) != 0) mislukt(QStringLiteral("Tekst (%1)").arg(oud));
    }
    if (!m_direct && !store->FlushStore()) mislukt(store->GetAlias());
    // Set before the lists are refilled, so it speaks of the files alone. A list that fails to
    // refill is added to mislukt but leaves volledig true.
    uit.volledig = uit.mislukt.empty();

    if (lijsten) {
        if (feiten) {
            {
                // The lock covers just the clearing and is released before the list is filled
                // again.
                std::unique_lock lock(FeitenSlot);
                FeitenLijst.Clear(true);
            }
            if (!VulFeitenlijst()) mislukt(QStringLiteral("Feitenlijst"));
        }
        if (materialen) {
            {
                std::unique_lock lock(MateriaalSlot);
                Materiaal.Clear(true);
            }
            if (!VulMateriaallijst()) mislukt(QStringLiteral("Materiaallijst"));
        }
        if (bronnen) {
            Bronnen.Clear(true);
            if (!VulBronnenlijst()) mislukt(QStringLiteral("Bronnenlijst"));
        }
        // The persons are refilled only when at least one person record was written.
        if (!uit.personenGeschreven.empty() && !VulPersonenlijst()) mislukt(QStringLiteral("Personenlijst"));
    }
    return uit;
}

// Beside the tree's other files by its base name. BestandenAanpassen writes it and
// TekstVerhuizingAfmaken looks for it, so both must get the name here.
QString Stamboom::TekstVerhuizingBestand() const
{
    return BasisNaam() + QStringLiteral("_tv.txt");
}

// The move as asked for in a running program: check, put the new text on the disk, leave the
// entry, move, remove the entry. That order is what makes the entry useful: it exists before the
// first record changes, and by then the text it points to is stored.
TekstAanpassing Stamboom::BestandenAanpassen(std::int32_t soort, std::uint32_t oud, std::uint32_t nieuw,
                                             BoomVoortgang* balk)
{
    TekstAanpassing uit;
    TxtFile<char16_t>* store = TekstbestandVanSoort(soort);
    // The new text must exist, or records would come to name nothing. Equal numbers are refused
    // because the move would end by deleting the text it had just kept.
    if (!store || oud == 0 || nieuw == 0 || oud == nieuw || store->Tekst(nieuw).isNull()) {
        uit.mislukt.push_back(QStringLiteral("Ongeldige tekstwijziging"));
        return uit;
    }
    // Needs its name: an unnamed object would end the hold at the end of this line instead of at
    // the return.
    const OnlineGepauzeerd pauze(HuidigeOnlinePauze());
    // 1. The new text is on the disk (in direct mode it is already).
    if (!m_direct && !store->FlushStore()) {
        uit.mislukt.push_back(store->GetAlias());
        return uit;
    }
    // 2. The entry that lets opening finish the move after a crash.
    const QString entry = TekstVerhuizingBestand();
    // Kind 5 from 12 to 30 is written as "5 12 30". If this fails nothing has been moved yet, so
    // returning leaves the records as they were.
    try {
        WriteFileAtomic(entry, QStringLiteral("%1 %2 %3\n").arg(soort).arg(oud).arg(nieuw).toLatin1());
    } catch (const StwError& e) {
        DeveloperLogException(QStringLiteral("Stamboom::BestandenAanpassen"), e);
        uit.mislukt.push_back(e.Message());
        return uit;
    }
    // 3. to 5. The records, the sort-as links, the old text.
    uit = Verhuizen(soort, oud, nieuw, true, balk);
    // 6. The entry goes also when the move is incomplete: every record names a
    // live text, and a later opening must not move uses made after this.
    if (!QFile::remove(entry))
        DeveloperLogError(QStringLiteral("Stamboom::BestandenAanpassen: ") + entry +
                          QStringLiteral(" kan niet worden verwijderd"));
    return uit;
}

// Finishes a move of which the entry was left behind. True means that nothing is pending any more.
// An incomplete move answers false and keeps its entry, so that it can be tried again, unlike
// BestandenAanpassen, which removes it in that case too.
bool Stamboom::TekstVerhuizingAfmaken()
{
    const QString entry = TekstVerhuizingBestand();
    const QFileInfo info(entry);
    // A symbolic link is not followed or removed; it counts as no entry.
    if (!info.exists() || info.isSymLink()) return true;
    QFile file(entry);
    QByteArray regel;
    // An entry over 256 bytes or one that cannot be opened leaves regel empty, which fails the
    // test on three parts below and is handled as unreadable.
    if (info.size() <= kMaxVerhuizing && file.open(QIODevice::ReadOnly)) regel = file.readAll();
    file.close();
    // Trimming takes off the line end that was written. The split is on single spaces, so a
    // doubled space gives an extra empty part and the entry is refused.
    const QList<QByteArray> delen = regel.trimmed().split(' ');
    bool ok = delen.size() == 3;
    std::int32_t soort = -1;
    std::uint32_t oud = 0, nieuw = 0;
    if (ok) {
        bool a = false, b = false, c = false;
        soort = delen[0].toInt(&a);
        oud = delen[1].toUInt(&b);
        nieuw = delen[2].toUInt(&c);
        // The numbers come from a file and are checked in full before they reach a store: a kind
        // from 0 to 25, two different numbers, neither 0 nor above the highest id.
        ok = a && b && c && soort >= 0 && soort < 26 && oud != 0 && nieuw != 0 && oud != nieuw &&
             oud <= objTxtFile::MaxId && nieuw <= objTxtFile::MaxId;
    }
    TxtFile<char16_t>* store = ok ? TekstbestandVanSoort(soort) : nullptr;
    // An unreadable entry is logged and removed, since a later opening could do no more with it.
    if (!store) {
        LogRegel(QStringLiteral("Onderbroken tekstwijziging onleesbaar, niet afgemaakt: ") + entry);
        return QFile::remove(entry);
    }
    if (store->Tekst(nieuw).isNull()) {
        // The new text never reached the disk: no record was moved to it.
        LogRegel(QStringLiteral("Onderbroken tekstwijziging (%1) -> (%2) was nog niet begonnen")
                     .arg(oud)
                     .arg(nieuw));
        return QFile::remove(entry);
    }
    // Repeating the move is possible because records that were already changed no longer name the
    // old number; only the remaining ones are found. There is no bar, and the lists are left
    // alone.
    const TekstAanpassing uit = Verhuizen(soort, oud, nieuw, false, nullptr);
    if (!uit.volledig) {
        LogRegel(
            QStringLiteral("Onderbroken tekstwijziging (%1) -> (%2) niet afgemaakt").arg(oud).arg(nieuw));
        return false;
    }
    LogRegel(QStringLiteral("Onderbroken tekstwijziging (%1) -> (%2) afgemaakt").arg(oud).arg(nieuw));
    return QFile::remove(entry);
}

// ---- removal

Stamboom::TekstVerwijdering Stamboom::TekstVerwijderen(std::int32_t soort, std::uint32_t nummer)
{
    TxtFile<char16_t>* store = TekstbestandVanSoort(soort);
    // An unknown kind, number 0 and a number without a text all get the same answer, before the
    // queue is paused or a file is read.
    if (!store || nummer == 0 || store->Tekst(nummer).isNull()) return TekstVerwijdering::Onbekend;
    // Held from before the uses are read until after the deletion, so that the used set still
    // applies when the text goes.
    const OnlineGepauzeerd pauze(HuidigeOnlinePauze());
    bool volledig = false;
    const std::vector<std::uint32_t> gebruikt = GebruikteTeksten(soort, &volledig);
    // A set that could not be read whole cannot show the text unused.
    if (!volledig || std::binary_search(gebruikt.begin(), gebruikt.end(), nummer))
        return TekstVerwijdering::InGebruik;
    // The texts that sort as this one sort by themselves again before it goes:
    // none is left naming a released text.
    if (store->IsAliasTarget(nummer)) {
        std::vector<std::uint32_t> verwijzers;
        // Gathers first and changes later, because SetAlias can shift the positions this loop
        // walks.
        for (std::uint32_t p = 0, n = store->Count(); p < n; ++p) {
            std::uint32_t id = 0, alias = 0;
            store->TextAndAliasBySortedPosition(p, id, alias);
            if (alias == nummer && id != nummer) verwijzers.push_back(id);
        }
        // Stops at the first failure with the text still in place. Links that were already reset
        // stay so, and their texts sort by themselves.
        for (const std::uint32_t id : verwijzers)
            if (!store->SetAlias(id, 0, true)) return TekstVerwijdering::Mislukt;
    }
    return store->DeleteText(nummer, true) == 0 ? TekstVerwijdering::Verwijderd : TekstVerwijdering::Mislukt;
}

std::vector<std::uint32_t> Stamboom::OverbodigeTekstenVerwijderen(std::int32_t soort)
{
    TxtFile<char16_t>* store = TekstbestandVanSoort(soort);
    if (!store) return {};
    const OnlineGepauzeerd pauze(HuidigeOnlinePauze());
    bool volledig = false;
    const std::vector<std::uint32_t> gebruikt = GebruikteTeksten(soort, &volledig);
    // The texts of an unread record would look unused, so one unreadable file stops the removal
    // for the whole kind.
    if (!volledig) {
        LogRegel(QStringLiteral("Overbodige teksten niet verwijderd: niet alle bestanden zijn te lezen"));
        return {};
    }
    // Keeps the text with its number, because the log lines are written after the store has
    // released it.
    std::vector<std::pair<std::uint32_t, QString>> overbodig;
    for (std::uint32_t p = 0, n = store->Count(); p < n; ++p) {
        std::uint32_t id = 0, alias = 0;
        QString tekst = store->TextAndAliasBySortedPosition(p, id, alias);
        // A text that others sort as is kept here even when no record uses it, whereas
        // TekstVerwijderen resets those links and removes it. Once the texts pointing to it are
        // gone, a later run can take it.
        if (id == 0 || std::binary_search(gebruikt.begin(), gebruikt.end(), id) || store->IsAliasTarget(id))
            continue;
        overbodig.emplace_back(id, std::move(tekst));
    }
    // The walk above went by sort position; the log loop below needs rising ids.
    std::sort(overbodig.begin(), overbodig.end());
    std::vector<std::uint32_t> ids;
    ids.reserve(overbodig.size());
    for (const auto& o : overbodig)
        ids.push_back(o.first);
    // The store answers the ids it did release, which can be fewer than were asked.
    const std::vector<std::uint32_t> vrij = store->DeleteTexts(ids, true);
    // Only what was released is logged, in ascending order.
    std::size_t k = 0;
    // Both lists rise, so k moves forward only. With 3, 8 and 12 unused and 3 and 12 released, k
    // goes from 0 to 2 and passes over 8.
    for (const std::uint32_t id : vrij) {
        while (k < overbodig.size() && overbodig[k].first < id)
            ++k;
        const QString tekst = k < overbodig.size() ? overbodig[k].second : QString();
        LogRegel(
            QStringLiteral("Tekst (%1) \"%2\" verwijderd (wordt niet meer gebruikt).").arg(id).arg(tekst));
    }
    return vrij;
}

// ---- case

bool Stamboom::MaakHoofdletterongevoelig(TxtFile<char16_t>& store, QString& paar)
{
    // True means the switch was refused and paar names the two texts in the way. False means the
    // store ignores case now, whether it was switched here or did so already; paar is then left
    // untouched.
    if (!store.IsCaseSensitive()) return false;
    QString eerste, tweede;
    // Looked for before anything is written: a refused switch leaves the file as it was.
    if (store.HoofdletterPaar(eerste, tweede)) {
        paar = eerste + QStringLiteral(" en ") + tweede;
        return true;
    }
    store.SetCaseSensitive(false);
    return false;
}

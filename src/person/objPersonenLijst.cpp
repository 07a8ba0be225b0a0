#include "person/objPersonenLijst.h"

#include "base/DeveloperLog.h"
#include "base/libMemory.h"
#include "person/NummerTabel.h"
#include "person/PersoonVolgorde.h"
#include "person/Privacy.h"
#include "platform/StwError.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace {

// A list's room after loading: an eighth more, at least 4,096 entries. A list
// filled to the brim would move as a whole on the next person added (megabytes
// at a million persons, inside one edit); the untouched room costs no memory
// until it is used.
std::size_t MetRuimte(std::size_t aantal)
{
    return aantal + std::max<std::size_t>(4096, aantal / 8);
}

// A block for the shown list of the next load, made and written once by the
// thread that indexes that load (`Indexeer`, a worker of the opening), so the
// copy below writes no fresh memory on the thread that shows the list: on a
// million persons the fresh 8 MB cost more than the copy. At most one block
// waits; the next whole-list copy takes it when it has the room, else drops it.
std::mutex g_klaarSlot;
constexpr std::size_t kGetoondApartVanaf = std::size_t(1) << 16;
std::vector<PERSOON*> g_klaar;

// A block that cannot be had leaves none waiting: the copy then makes its own,
// and reports a lack of memory where it always did.
void LegGetoondBlokKlaar(std::size_t ruimte, std::size_t aantal) noexcept
{
    std::vector<PERSOON*> blok;
    try {
        blok.reserve(ruimte);
        AdviseLargePages(blok.data(), blok.capacity() * sizeof(PERSOON*));
        // The places the copy writes; the room behind them is touched when used.
        blok.resize(std::min(aantal, ruimte));
        blok.clear();
    } catch (const std::bad_alloc&) {
        std::vector<PERSOON*>().swap(blok);
    }
    std::lock_guard lock(g_klaarSlot);
    g_klaar.swap(blok);
}

// The waiting block when it holds `ruimte` entries; none is left waiting.
std::vector<PERSOON*> NeemGetoondBlok(std::size_t ruimte)
{
    std::vector<PERSOON*> blok;
    {
        std::lock_guard lock(g_klaarSlot);
        blok.swap(g_klaar);
    }
    if (blok.capacity() < ruimte) return {};
    return blok;
}

// The shown list as a copy of the whole list, with room (an assignment leaves none).
void KopieerMetRuimte(const std::vector<PERSOON*>& alle, std::vector<PERSOON*>& getoond)
{
    getoond.clear();
    const std::size_t ruimte = std::max(alle.capacity(), MetRuimte(alle.size()));
    if (getoond.capacity() < ruimte) {
        std::vector<PERSOON*> klaar = NeemGetoondBlok(ruimte);
        if (klaar.capacity() >= ruimte) getoond.swap(klaar);
    } else {
        (void)NeemGetoondBlok(0);
    }
    getoond.reserve(ruimte);
    // Without a block made ahead, written for the first time here: a large
    // list goes onto 2 MiB pages, a few page faults instead of one per 4 KiB.
    AdviseLargePages(getoond.data(), getoond.capacity() * sizeof(PERSOON*));
    getoond.insert(getoond.end(), alle.begin(), alle.end());
}

// How far below a removed highest number the next one is looked for by
// number before every number is looked through.
constexpr std::uint32_t kZoekHoogsteDichtbij = 4096;

bool LeegPaar(const KinPair& p)
{
    return p.A == 0 && p.B == 0 && p.Reliability == 0 && p.FullBlood == 0 && p.Width == 0;
}

// True when the record holds no working field: it is then the stored record
// alone, as a fresh PERSOON_REC holds it.
bool ZonderWerk(const PERSOON_REC& r)
{
    static const RELATIE_IDX geenRelatie;
    return r.Nummering() == 0 && !r.Verkleind() && LeegPaar(r.CodeA()) && LeegPaar(r.CodeB()) &&
           r.Verwantschap.isNull() && r.PrivacyReden.isNull() &&
           std::memcmp(&r.Relatie, &geenRelatie, sizeof(RELATIE_IDX)) == 0;
}

} // namespace

// What a person's PERSOON_REC holds beside the stored record. The kind is not
// kept: it follows from kin code A and the numbering value.
struct objPersonenLijst::Werkvelden
{
    std::uint32_t nummer = 0;
    RELATIE_IDX relatie;
    QString verwantschap;
    QString privacyReden;
    KinPair codeA;
    KinPair codeB;
    std::int64_t nummering = 0;
    bool verkleind = false;

    void Lees(std::uint32_t n, const PERSOON_REC& r)
    {
        nummer = n;
        relatie = r.Relatie;
        verwantschap = r.Verwantschap;
        privacyReden = r.PrivacyReden;
        codeA = r.CodeA();
        codeB = r.CodeB();
        nummering = r.Nummering();
        verkleind = r.Verkleind();
    }

    // Gives a record without working fields these ones.
    void ZetIn(PERSOON_REC& r) const
    {
        r.Relatie = relatie;
        r.Verwantschap = verwantschap;
        r.PrivacyReden = privacyReden;
        r.ZetCodeB(codeB);
        r.ZetCodeA(codeA);
        r.SetReferentie(nummering);
        if (verkleind) r.MarkeerVerkleind();
    }
};

// The working fields by number, one after the other in a vector: a person
// that loses them leaves no hole (the last one takes its place).
class objPersonenLijst::WerkTabel
{
public:
    bool empty() const { return m_velden.empty(); }

    const Werkvelden* Zoek(std::uint32_t nummer) const
    {
        const std::uint32_t* at = m_plek.Zoek(nummer);
        return at ? &m_velden[*at] : nullptr;
    }

    void Zet(std::uint32_t nummer, const PERSOON_REC& r)
    {
        const auto [at, nieuw] = m_plek.Zet(nummer, static_cast<std::uint32_t>(m_velden.size()));
        if (nieuw) m_velden.emplace_back();
        m_velden[*at].Lees(nummer, r);
    }

    void Wis(std::uint32_t nummer)
    {
        const std::uint32_t* at = m_plek.Zoek(nummer);
        if (at == nullptr) return;
        const std::uint32_t plek = *at;
        m_plek.Wis(nummer);
        if (plek + 1 != m_velden.size()) {
            m_velden[plek] = std::move(m_velden.back());
            *m_plek.Zoek(m_velden[plek].nummer) = plek;
        }
        m_velden.pop_back();
    }

private:
    NummerTabel<std::uint32_t> m_plek;
    std::vector<Werkvelden> m_velden;
};

objPersonenLijst::objPersonenLijst(const PersonenLijstBron& bron) : m_bron(bron) {}

objPersonenLijst::~objPersonenLijst() = default;

void objPersonenLijst::Vul(const PERSOON& persoon, PERSOON_REC& uit) const
{
    // A record that held working fields starts anew; one without is only
    // given the stored record.
    if (!ZonderWerk(uit)) uit = PERSOON_REC();
    uit.Persoon = persoon;
    if (m_werk)
        if (const Werkvelden* werk = m_werk->Zoek(persoon.Nummer)) werk->ZetIn(uit);
}

void objPersonenLijst::BewaarWerk(std::uint32_t nummer, const PERSOON_REC& record)
{
    if (!ZonderWerk(record)) {
        if (!m_werk) m_werk = std::make_unique<WerkTabel>();
        m_werk->Zet(nummer, record);
    } else if (m_werk) {
        m_werk->Wis(nummer);
        if (m_werk->empty()) m_werk.reset();
    }
}

void objPersonenLijst::Neem(PERSOON& persoon, std::uint32_t nummer, const PERSOON_REC& record)
{
    // A caller that only read leaves the list's memory unwritten.
    if (std::memcmp(&persoon, &record.Persoon, sizeof(PERSOON)) != 0) {
        persoon = record.Persoon;
        persoon.Nummer = nummer;
    }
    BewaarWerk(nummer, record);
}

std::size_t objPersonenLijst::OndergrensIn(const std::vector<PERSOON*>& lijst, const PERSOON& persoon) const
{
    const PersoonSorteerTabel tabel = m_bron.SorteerTabel();
    const auto at = std::lower_bound(lijst.begin(), lijst.end(), &persoon, [&](const PERSOON* e, const PERSOON* k) {
        return ComparePersons(m_bron, tabel, *e, *k) < 0;
    });
    return static_cast<std::size_t>(at - lijst.begin());
}

std::vector<PERSOON*>::iterator objPersonenLijst::Zoek(std::vector<PERSOON*>& lijst, const PERSOON& persoon) const
{
    const std::uint32_t nummer = persoon.Nummer;
    const auto at = lijst.begin() + static_cast<std::ptrdiff_t>(OndergrensIn(lijst, persoon));
    if (at != lijst.end() && (*at)->Nummer == nummer) return at;
    // The list's record no longer sorts where the given one does (its fields
    // changed since it was placed): look through the whole list, so that no
    // entry for the number ever stays behind.
    return std::find_if(lijst.begin(), lijst.end(), [nummer](const PERSOON* e) { return e->Nummer == nummer; });
}

std::uint32_t objPersonenLijst::Count() const
{
    std::shared_lock lock(m_slot);
    return static_cast<std::uint32_t>(m_alle.size());
}

std::uint32_t objPersonenLijst::SortedCount() const
{
    std::shared_lock lock(m_slot);
    return static_cast<std::uint32_t>(m_getoond.size());
}

std::uint32_t objPersonenLijst::SortedAt(std::uint32_t positie) const
{
    std::shared_lock lock(m_slot);
    if (positie < m_getoond.size()) return m_getoond[positie]->Nummer;
    const QString tekst = QStringLiteral("Onjuiste positie in GenericList[]");
    DeveloperLogError(tekst);
    throw StwError(tekst);
}

std::uint32_t objPersonenLijst::NextFreeNumber() const
{
    std::shared_lock lock(m_slot);
    if (m_perNummer.empty()) return 1;
    // No number is left above the highest possible one: 0 says so.
    return m_hoogste == std::numeric_limits<std::uint32_t>::max() ? 0 : m_hoogste + 1;
}

PERSOON* objPersonenLijst::Plaats(const PERSOON_REC& record)
{
    const std::uint32_t nummer = record.Persoon.Nummer;
    m_hoogste = m_perNummer.empty() ? nummer : std::max(m_hoogste, nummer);
    BewaarWerk(nummer, record);
    if (!m_vrij.empty()) {
        PERSOON* plaats = m_vrij.back();
        m_vrij.pop_back();
        *plaats = record.Persoon;
        return plaats;
    }
    if (m_blokken.empty() || m_blokken.back().size() == m_blokken.back().capacity()) {
        // Blocks grow with the list, so a list filled one by one has few of them.
        m_blokken.emplace_back();
        m_blokken.back().reserve(std::max<std::size_t>(1024, m_alle.size() / 4));
    }
    m_blokken.back().push_back(record.Persoon);
    return &m_blokken.back().back();
}

void objPersonenLijst::GeefVrij(PERSOON* persoon)
{
    if (m_werk) {
        m_werk->Wis(persoon->Nummer);
        if (m_werk->empty()) m_werk.reset();
    }
    *persoon = PERSOON(0);
    m_vrij.push_back(persoon);
}

void objPersonenLijst::LeegAlles()
{
    m_getoond.clear();
    m_alle.clear();
    m_perNummer.clear();
    m_vrij.clear();
    m_blokken.clear();
    m_kaart.reset();
    m_werk.reset();
}

void objPersonenLijst::Clear()
{
    std::unique_lock lock(m_slot);
    LeegAlles();
}

std::size_t objPersonenLijst::Laad(std::vector<PERSOON_REC> records)
{
    // The stored records go into a block of their own; the working fields of
    // the records taken are kept beside them.
    std::vector<PERSOON> personen;
    personen.reserve(records.size());
    for (const PERSOON_REC& r : records)
        personen.push_back(r.Persoon);
    std::unique_lock lock(m_slot);
    LeegAlles();
    if (personen.empty()) return 0;
    m_blokken.push_back(std::move(personen));
    const std::size_t genomen = IndexeerGeladen();
    // Taken are the first record of each number, and those are the ones
    // whose working fields go with them.
    NummerTabel<std::uint8_t> genomenNummers;
    for (const PERSOON_REC& r : records)
        if (genomenNummers.Zet(r.Persoon.Nummer, 1).second && !ZonderWerk(r)) BewaarWerk(r.Persoon.Nummer, r);
    SorteerAlles(true);
    return genomen;
}

std::size_t objPersonenLijst::LaadPersonen(std::vector<PERSOON> personen)
{
    return LaadGeindexeerd(Indexeer(std::move(personen)));
}

namespace {

// Indexes a loaded block by number: the first record of each number stays,
// later ones close up behind it. Answers how many stay.
std::size_t IndexeerBlok(std::vector<PERSOON>& blok, NummerIndex<PERSOON*, nullptr>& perNummer,
                         std::vector<PERSOON*>& alle, std::uint32_t& hoogste)
{
    perNummer.reserve(blok.size());
    alle.reserve(MetRuimte(blok.size()));
    AdviseLargePages(alle.data(), alle.capacity() * sizeof(PERSOON*));
    std::size_t genomen = 0;
    for (std::size_t i = 0; i < blok.size(); ++i) {
        PERSOON* plaats = &blok[genomen];
        if (!perNummer.Zet(blok[i].Nummer, plaats).second) continue;
        if (i != genomen) *plaats = blok[i];
        hoogste = genomen == 0 ? plaats->Nummer : std::max(hoogste, plaats->Nummer);
        alle.push_back(plaats);
        ++genomen;
    }
    blok.erase(blok.begin() + static_cast<std::ptrdiff_t>(genomen), blok.end());
    return genomen;
}

} // namespace

namespace {

// The shown list that a load of aantal records copies from the list of all
// gets its block while they are indexed: a large one on a thread of its own.
std::jthread MaakGetoondBlokKlaar(std::size_t aantal)
{
    const std::size_t ruimte = MetRuimte(aantal);
    std::jthread klaar;
    if (ruimte >= kGetoondApartVanaf) {
        try {
            klaar = std::jthread([ruimte, aantal] { LegGetoondBlokKlaar(ruimte, aantal); });
        } catch (const std::system_error&) {
            LegGetoondBlokKlaar(ruimte, aantal); // no thread to be had: made here
        }
    } else {
        LegGetoondBlokKlaar(ruimte, aantal);
    }
    return klaar;
}

} // namespace

objPersonenLijst::Geindexeerd objPersonenLijst::Indexeer(std::vector<PERSOON> personen)
{
    Geindexeerd uit;
    // The vector becomes the block as it is: its records do not move.
    uit.blok = std::move(personen);
    if (uit.blok.empty()) return uit;
    const std::jthread klaar = MaakGetoondBlokKlaar(uit.blok.size());
    IndexeerBlok(uit.blok, uit.perNummer, uit.alle, uit.hoogste);
    return uit;
}

objPersonenLijst::Geindexeerd objPersonenLijst::IndexeerInPlaats(std::shared_ptr<void> houder,
                                                                 unsigned char* basis, std::size_t stap,
                                                                 std::size_t slots,
                                                                 std::vector<PERSOON*> records)
{
    Geindexeerd uit;
    if (records.empty()) return uit;
    uit.houder = std::move(houder);
    uit.basis = basis;
    uit.stap = stap;
    const std::jthread klaar = MaakGetoondBlokKlaar(records.size());
    // As IndexeerBlok, but a repeated number's record stays where it lies.
    uit.perNummer.reserve(records.size());
    uit.alle.reserve(MetRuimte(records.size()));
    AdviseLargePages(uit.alle.data(), uit.alle.capacity() * sizeof(PERSOON*));
    for (PERSOON* p : records) {
        if (!uit.perNummer.Zet(p->Nummer, p).second) continue;
        uit.hoogste = uit.alle.empty() ? p->Nummer : std::max(uit.hoogste, p->Nummer);
        uit.alle.push_back(p);
    }
    if (uit.alle.size() != slots) {
        uit.plaatsVanSlot.assign(slots, std::numeric_limits<std::uint32_t>::max());
        uit.slotVanPlaats.resize(uit.alle.size());
        for (std::size_t i = 0; i < uit.alle.size(); ++i) {
            const std::size_t slot =
                std::size_t(reinterpret_cast<const unsigned char*>(uit.alle[i]) - basis) / stap;
            uit.plaatsVanSlot[slot] = static_cast<std::uint32_t>(i);
            uit.slotVanPlaats[i] = static_cast<std::uint32_t>(slot);
        }
    }
    return uit;
}

std::size_t objPersonenLijst::LaadGeindexeerd(Geindexeerd geladen)
{
    std::unique_lock lock(m_slot);
    LeegAlles();
    if (geladen.alle.empty()) return 0;
    // The block (or the map) moves in whole: the places the index holds stay
    // where they are.
    if (!geladen.blok.empty()) m_blokken.push_back(std::move(geladen.blok));
    m_kaart = std::move(geladen.houder);
    m_perNummer = std::move(geladen.perNummer);
    m_alle = std::move(geladen.alle);
    m_hoogste = geladen.hoogste;
    const std::size_t genomen = m_alle.size();
    if (m_kaart)
        SorteerInPlaats(geladen);
    else
        SorteerAlles(true);
    return genomen;
}

bool objPersonenLijst::InKaart() const
{
    std::shared_lock lock(m_slot);
    return m_kaart != nullptr;
}

std::size_t objPersonenLijst::IndexeerGeladen()
{
    return IndexeerBlok(m_blokken.back(), m_perNummer, m_alle, m_hoogste);
}

bool objPersonenLijst::Add(const PERSOON_REC& record)
{
    std::unique_lock lock(m_slot);
    if (m_perNummer.Zoek(record.Persoon.Nummer) != nullptr) return false;
    PERSOON* eigen = Plaats(record);
    m_perNummer.Zet(record.Persoon.Nummer, eigen);
    m_alle.push_back(eigen);
    return true;
}

bool objPersonenLijst::AddSorted(const PERSOON_REC& record)
{
    std::unique_lock lock(m_slot);
    if (m_perNummer.Zoek(record.Persoon.Nummer) != nullptr) return false;
    PERSOON* eigen = Plaats(record);
    m_perNummer.Zet(record.Persoon.Nummer, eigen);
    m_alle.insert(m_alle.begin() + static_cast<std::ptrdiff_t>(OndergrensIn(m_alle, *eigen)), eigen);
    m_getoond.insert(m_getoond.begin() + static_cast<std::ptrdiff_t>(OndergrensIn(m_getoond, *eigen)), eigen);
    return true;
}

void objPersonenLijst::ToonInLijst(const PERSOON_REC& record)
{
    std::unique_lock lock(m_slot);
    PERSOON* const* eigen = m_perNummer.Zoek(record.Persoon.Nummer);
    if (eigen == nullptr) return; // only persons of the list are shown
    const std::size_t at = OndergrensIn(m_getoond, record.Persoon);
    if (at < m_getoond.size() && m_getoond[at]->Nummer == record.Persoon.Nummer) return;
    if (std::find(m_getoond.begin(), m_getoond.end(), *eigen) != m_getoond.end()) return;
    m_getoond.insert(m_getoond.begin() + static_cast<std::ptrdiff_t>(at), *eigen);
}

void objPersonenLijst::Remove(const PERSOON_REC& record)
{
    std::unique_lock lock(m_slot);
    const auto at = Zoek(m_getoond, record.Persoon);
    if (at != m_getoond.end()) m_getoond.erase(at);
}

void objPersonenLijst::RemoveSorted(const PERSOON_REC& record)
{
    std::unique_lock lock(m_slot);
    const std::uint32_t nummer = record.Persoon.Nummer;
    PERSOON* const* eigen = m_perNummer.Zoek(nummer);
    PERSOON* const weg = eigen ? *eigen : nullptr;
    // The search by order finds the record's own entry unless the caller's
    // copy no longer sorts where the record stands; only then is the whole
    // list looked through, so that no entry for the record stays behind.
    const auto getoond = Zoek(m_getoond, record.Persoon);
    const bool getoondGevonden = getoond != m_getoond.end() && *getoond == weg;
    if (getoond != m_getoond.end()) m_getoond.erase(getoond);
    const auto alle = Zoek(m_alle, record.Persoon);
    const bool alleGevonden = alle != m_alle.end() && *alle == weg;
    if (alle != m_alle.end()) m_alle.erase(alle);
    if (eigen == nullptr) return;
    if (!getoondGevonden) std::erase(m_getoond, weg);
    if (!alleGevonden) std::erase(m_alle, weg);
    m_perNummer.Wis(nummer);
    GeefVrij(weg);
    if (nummer == m_hoogste && !m_perNummer.empty()) {
        // Every number left lies below the one that went: the next highest is
        // looked for just below it (numbers are mostly given one after the
        // other), and only when none is near by among all of them.
        m_hoogste = 0;
        bool gevonden = false;
        for (std::uint32_t n = nummer, stap = 0; n > 0 && stap < kZoekHoogsteDichtbij; ++stap)
            if (m_perNummer.Zoek(--n)) {
                m_hoogste = n;
                gevonden = true;
                break;
            }
        if (!gevonden)
            m_perNummer.VoorAlle(
                [this](std::uint32_t n, PERSOON*) { m_hoogste = std::max(m_hoogste, n); });
    }
}

void objPersonenLijst::HerstelVolledigeLijst()
{
    std::unique_lock lock(m_slot);
    KopieerMetRuimte(m_alle, m_getoond);
}

namespace {

// Asks for the record a few places ahead of a walk over scattered records, so
// that reading one field of each does not wait on memory every time.
inline void Vooruit(const std::vector<PERSOON*>& lijst, std::size_t i)
{
#if defined(__GNUC__)
    constexpr std::size_t kVooruit = 8;
    if (i + kVooruit < lijst.size()) __builtin_prefetch(&lijst[i + kVooruit]->Nummer);
#else
    static_cast<void>(lijst);
    static_cast<void>(i);
#endif
}

} // namespace

std::size_t objPersonenLijst::ToonAlleen(std::vector<std::uint32_t> nummers)
{
    std::unique_lock lock(m_slot);
    m_getoond.clear();
    if (m_alle.empty() || nummers.empty()) return 0;
    // The list of all persons is in person order: keeping its order keeps the
    // display order without comparing records. Whether a person is wanted is
    // read from a mark per number while the numbers stay within a few times the
    // list's size (the usual numbers from 1 up), else by a search in the sorted
    // numbers.
    const std::size_t grens = 4 * m_alle.size() + (1u << 20);
    if (std::size_t(m_hoogste) < grens) {
        std::vector<std::uint8_t> gewenst(std::size_t(m_hoogste) + 1, 0);
        for (const std::uint32_t n : nummers)
            if (n <= m_hoogste) gewenst[n] = 1;
        for (std::size_t i = 0; i < m_alle.size(); ++i) {
            Vooruit(m_alle, i);
            const std::uint32_t n = m_alle[i]->Nummer;
            if (n < gewenst.size() && gewenst[n]) m_getoond.push_back(m_alle[i]);
        }
        return m_getoond.size();
    }
    std::sort(nummers.begin(), nummers.end());
    for (std::size_t i = 0; i < m_alle.size(); ++i) {
        Vooruit(m_alle, i);
        if (std::binary_search(nummers.begin(), nummers.end(), m_alle[i]->Nummer))
            m_getoond.push_back(m_alle[i]);
    }
    return m_getoond.size();
}

objPersonenLijst::Weergave objPersonenLijst::BewaarWeergave() const
{
    std::shared_lock lock(m_slot);
    Weergave uit;
    uit.nummers.resize(m_getoond.size());
    for (std::size_t i = 0; i < m_getoond.size(); ++i) {
        Vooruit(m_getoond, i);
        uit.nummers[i] = m_getoond[i]->Nummer;
    }
    return uit;
}

void objPersonenLijst::HerstelWeergave(const Weergave& weergave)
{
    std::unique_lock lock(m_slot);
    m_getoond.clear();
    m_getoond.reserve(weergave.nummers.size());
    for (const std::uint32_t nummer : weergave.nummers)
        if (PERSOON* const* r = m_perNummer.Zoek(nummer)) m_getoond.push_back(*r);
}

std::int32_t objPersonenLijst::Pos(const PERSOON_REC& record) const
{
    std::shared_lock lock(m_slot);
    if (m_getoond.empty()) return -1;
    const std::size_t at = OndergrensIn(m_getoond, record.Persoon);
    return static_cast<std::int32_t>(std::min(at, m_getoond.size() - 1));
}

std::optional<PERSOON_REC> objPersonenLijst::Find(std::uint32_t nummer) const
{
    std::shared_lock lock(m_slot);
    PERSOON* const* at = m_perNummer.Zoek(nummer);
    if (at == nullptr) return std::nullopt;
    std::optional<PERSOON_REC> uit(std::in_place);
    Vul(**at, *uit);
    return uit;
}

bool objPersonenLijst::Bestaat(std::uint32_t nummer) const
{
    std::shared_lock lock(m_slot);
    return m_perNummer.Zoek(nummer) != nullptr;
}

void objPersonenLijst::HoudBestaande(std::vector<std::uint32_t>& nummers) const
{
    std::shared_lock lock(m_slot);
    std::erase_if(nummers, [this](std::uint32_t nummer) { return m_perNummer.Zoek(nummer) == nullptr; });
}

PERSOON_REC objPersonenLijst::GetPersoon(std::uint32_t nummer, std::int32_t huidigJaar) const
{
    PERSOON_REC kopie = Find(nummer).value_or(PERSOON_REC(0));
    // Outside the lock: the decision reads the tree.
    MagPubliceren(m_bron, kopie, true, huidigJaar);
    return kopie;
}

std::size_t objPersonenLijst::GetoondBlok(std::uint32_t positie, std::uint32_t aantal,
                                          std::vector<PERSOON_REC>& uit, bool besluit) const
{
    {
        std::shared_lock lock(m_slot);
        const std::size_t van = std::min<std::size_t>(positie, m_getoond.size());
        const std::size_t tot = std::min<std::size_t>(van + aantal, m_getoond.size());
        uit.resize(tot - van);
        // The records lie scattered in memory in display order: each one is
        // asked for a few records ahead, so the copies do not wait on memory.
        constexpr std::size_t kVooruit = 8;
        for (std::size_t i = van; i < tot; ++i) {
#if defined(__GNUC__)
            if (i + kVooruit < tot) {
                const char* volgende = reinterpret_cast<const char*>(m_getoond[i + kVooruit]);
                for (std::size_t regel = 0; regel < sizeof(PERSOON); regel += 64)
                    __builtin_prefetch(volgende + regel);
            }
#endif
            Vul(*m_getoond[i], uit[i - van]);
        }
    }
    if (besluit)
        for (PERSOON_REC& kopie : uit)
            MagPubliceren(m_bron, kopie, true, 0);
    return uit.size();
}

void objPersonenLijst::Blok(const std::uint32_t* nummers, std::size_t aantal, std::vector<PERSOON_REC>& uit,
                            bool besluit) const
{
    uit.resize(aantal);
    {
        std::shared_lock lock(m_slot);
        for (std::size_t i = 0; i < aantal; ++i) {
            PERSOON* const* at = m_perNummer.Zoek(nummers[i]);
            if (at != nullptr)
                Vul(**at, uit[i]);
            else
                uit[i] = PERSOON_REC(0);
        }
    }
    if (besluit)
        for (PERSOON_REC& kopie : uit)
            MagPubliceren(m_bron, kopie, true, 0);
}

bool objPersonenLijst::Bevat(std::uint32_t nummer) const
{
    const PERSOON_REC kopie = GetPersoon(nummer);
    std::shared_lock lock(m_slot);
    const std::size_t at = OndergrensIn(m_getoond, kopie.Persoon);
    return at < m_getoond.size() && m_getoond[at]->Nummer == kopie.Persoon.Nummer;
}

void objPersonenLijst::Sort(bool kopie)
{
    std::unique_lock lock(m_slot);
    SorteerAlles(kopie);
}

void objPersonenLijst::SorteerInPlaats(const Geindexeerd& geladen)
{
    const PersoonSorteerTabel tabel = m_bron.SorteerTabel();
    // A record's place in the load's order follows from its slot, and a
    // place's record from the place: the slot itself while every slot holds a
    // listed record.
    LadingPlaatsen lading;
    lading.plaatsVan = [&geladen](const PERSOON* p) {
        const auto slot =
            std::size_t(reinterpret_cast<const unsigned char*>(p) - geladen.basis) / geladen.stap;
        return geladen.plaatsVanSlot.empty() ? static_cast<std::uint32_t>(slot) : geladen.plaatsVanSlot[slot];
    };
    lading.recordOp = [&geladen](std::uint32_t plaats) {
        const std::size_t slot = geladen.slotVanPlaats.empty() ? plaats : geladen.slotVanPlaats[plaats];
        return reinterpret_cast<PERSOON*>(geladen.basis + slot * geladen.stap);
    };
    SorteerPersonen(m_bron, tabel, m_alle, lading);
    KopieerMetRuimte(m_alle, m_getoond);
}

void objPersonenLijst::SorteerAlles(bool kopie)
{
    const PersoonSorteerTabel tabel = m_bron.SorteerTabel();
    SorteerPersonen(m_bron, tabel, m_alle);
    if (!m_getoond.empty() && m_getoond.size() != m_alle.size())
        SorteerPersonen(m_bron, tabel, m_getoond);
    else if (kopie)
        KopieerMetRuimte(m_alle, m_getoond);
}

#include "online/MatchNames.h"

#include "base/nsStirwen.h"
#include "person/Perel.h"
#include "person/Privacy.h"
#include "platform/MemoryPages.h"
#include "tree/Stamboom.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

// Prefix, a blank when there is one, and surname.
QString Achternaam(const Stamboom& boom, const PERSOON& p)
{
    const QString voorvoegsel = boom.Tekst(TekstBestand::Tussenvoegsel, p.Tussenvoegsel);
    const QString naam = boom.Tekst(TekstBestand::Achternaam, std::uint32_t(std::max(p.Achternaam, 0)));
    if (voorvoegsel.isEmpty()) return naam;
    return voorvoegsel + QLatin1Char(' ') + naam;
}

} // namespace

bool MMAPINames::HasSurname() const
{
    return !LastName.isEmpty() || !MarriedLastName.isEmpty() || !FatherLastName.isEmpty() ||
           !HusbandLastNames.isEmpty();
}

bool MMAPINames::HasGivenName() const
{
    return !FirstName.isEmpty() || !NickName.isEmpty();
}

struct OnlineBesluitenOnthouden::Besluiten
{
    // The tree of the first decision; another tree's persons are decided each time.
    const Stamboom* boom = nullptr;
    // The thread's privacy entry and the person number: the decision.
    std::unordered_map<std::uint64_t, bool> besluit;
    // The names last filled, under that key (the admission asks for the
    // person's names, then the document does).
    std::uint64_t namenSleutel = 0;
    MMAPINames namen;
    // Or, for persons numbered below kVlakTot, those shared with other
    // threads' scopes (Gedeeld): one look-up in an array instead of a hash per
    // relative of every document.
    static constexpr std::uint32_t kVlakTot = 1u << 24;
    OnlineBesluitenOnthouden::Gedeeld::Tabel* gedeeld = nullptr;
};

// Two arrays of kVlakTot bytes (by privacy entry and person number: 0 not
// decided, 1 withheld, 2 allowed), zeroed by the system page by page as they are
// first touched: a tree's persons touch a few pages. Each byte is read and
// written as an atomic; two threads that decide one person at once write the
// same decision.
struct OnlineBesluitenOnthouden::Gedeeld::Tabel
{
    std::atomic<const Stamboom*> boom{nullptr};
    std::uint8_t* vlak[2] = {};

    bool Voor(const Stamboom& b)
    {
        // Read first: once the tree is set every reader only loads it, and the
        // threads do not take the line from each other for each relative.
        if (const Stamboom* nu = boom.load(std::memory_order_acquire)) return nu == &b;
        const Stamboom* verwacht = nullptr;
        return boom.compare_exchange_strong(verwacht, &b) || verwacht == &b;
    }
};

OnlineBesluitenOnthouden::Gedeeld::Gedeeld() : m_tabel(std::make_unique<Tabel>())
{
    try {
        for (std::uint8_t*& v : m_tabel->vlak)
            v = MapZeroedBytes(Besluiten::kVlakTot); // touched pages only
    } catch (...) {
        for (std::uint8_t* v : m_tabel->vlak)
            UnmapZeroedBytes(v, Besluiten::kVlakTot);
        throw;
    }
}

OnlineBesluitenOnthouden::Gedeeld::~Gedeeld()
{
    for (std::uint8_t* v : m_tabel->vlak)
        UnmapZeroedBytes(v, Besluiten::kVlakTot);
}

void OnlineBesluitenOnthouden::ZetGedeeld(Gedeeld* gedeeld)
{
    if (m_besluiten) m_besluiten->gedeeld = gedeeld ? gedeeld->m_tabel.get() : nullptr;
}

namespace {

thread_local OnlineBesluitenOnthouden::Besluiten* t_besluiten = nullptr;

bool Beslis(const Stamboom& boom, std::uint32_t persoon)
{
    std::optional<PERSOON_REC> rec = boom.ZoekPersoonRec(persoon);
    if (!rec) return !nsStirwen::PrivacyForCurrentThread();
    return PrivacyRegels(boom, boom.Privacy(), *rec, false) != 0;
}

} // namespace

OnlineBesluitenOnthouden::OnlineBesluitenOnthouden()
{
    if (t_besluiten) return;
    m_besluiten = std::make_unique<Besluiten>();
    t_besluiten = m_besluiten.get();
}

OnlineBesluitenOnthouden::~OnlineBesluitenOnthouden()
{
    if (m_besluiten && t_besluiten == m_besluiten.get()) t_besluiten = nullptr;
}

bool OnlineToegestaan(const Stamboom& boom, std::uint32_t persoon)
{
    OnlineBesluitenOnthouden::Besluiten* besluiten = t_besluiten;
    if (besluiten && !besluiten->boom) besluiten->boom = &boom;
    if (!besluiten || besluiten->boom != &boom) return Beslis(boom, persoon);
    const bool filter = nsStirwen::PrivacyForCurrentThread();
    if (persoon < OnlineBesluitenOnthouden::Besluiten::kVlakTot && besluiten->gedeeld &&
        besluiten->gedeeld->Voor(boom)) {
        const std::atomic_ref<std::uint8_t> plek(besluiten->gedeeld->vlak[filter ? 1 : 0][persoon]);
        if (const std::uint8_t b = plek.load(std::memory_order_relaxed); b != 0) return b == 2;
        const bool ja = Beslis(boom, persoon);
        plek.store(ja ? 2 : 1, std::memory_order_relaxed);
        return ja;
    }
    const std::uint64_t sleutel = (std::uint64_t(filter ? 1 : 0) << 32) | persoon;
    if (const auto it = besluiten->besluit.find(sleutel); it != besluiten->besluit.end()) return it->second;
    const bool ja = Beslis(boom, persoon);
    besluiten->besluit.emplace(sleutel, ja);
    return ja;
}

namespace {

void Vul(const Stamboom& boom, std::uint32_t persoon, MMAPINames& namen);

} // namespace

void FillMatchNames(const Stamboom& boom, std::uint32_t persoon, MMAPINames& namen)
{
    OnlineBesluitenOnthouden::Besluiten* besluiten = t_besluiten;
    if (besluiten && !besluiten->boom) besluiten->boom = &boom;
    if (!besluiten || besluiten->boom != &boom || persoon == 0) {
        Vul(boom, persoon, namen);
        return;
    }
    const std::uint64_t sleutel = (std::uint64_t(nsStirwen::PrivacyForCurrentThread() ? 1 : 0) << 32) | persoon;
    if (besluiten->namenSleutel == sleutel) {
        namen = besluiten->namen;
        return;
    }
    besluiten->namenSleutel = 0;
    Vul(boom, persoon, namen);
    besluiten->namen = namen;
    besluiten->namenSleutel = sleutel;
}

namespace {

void Vul(const Stamboom& boom, std::uint32_t persoon, MMAPINames& namen)
{
    namen = MMAPINames();
    const std::optional<PERSOON_REC> rec = boom.ZoekPersoonRec(persoon);
    if (!rec) return;
    const PERSOON& p = rec->Persoon;
    namen.LastName = Achternaam(boom, p);
    namen.FirstName = boom.Tekst(TekstBestand::Voornamen, p.Voornamen).trimmed();
    namen.NickName = boom.Tekst(TekstBestand::Voornamen, p.Roepnaam).trimmed();

    if (const std::uint32_t vader = boom.GetVader(persoon); vader != 0) {
        const std::optional<PERSOON_REC> v = boom.ZoekPersoonRec(vader);
        if (v && v->Persoon.Achternaam > 0 && v->Persoon.Achternaam != p.Achternaam &&
            OnlineToegestaan(boom, vader))
            namen.FatherLastName = Achternaam(boom, v->Persoon);
    }

    if (p.Geslacht == GeslachtVrouw) {
        // The partners in the order the person window lists them, in a list
        // of this thread that keeps its room.
        thread_local PERSOON_RELATIE partners;
        boom.GetRelaties(persoon, RelatiePartner, p.Vlag(PersoonVlag::EigenVolgordePartners), partners);
        for (const PEREL& partner : partners) {
            const std::uint32_t nummer = partner.Relatie.AnderePersoon;
            const std::optional<PERSOON_REC> m = boom.ZoekPersoonRec(nummer);
            if (!m || m->Persoon.Nummer == 0 || m->Persoon.Achternaam <= 0 || !OnlineToegestaan(boom, nummer))
                continue;
            if (!namen.HusbandLastNames.isEmpty()) namen.HusbandLastNames += QLatin1Char(',');
            namen.HusbandLastNames += Achternaam(boom, m->Persoon);
        }
    }

    MoveNameParticle(namen, QStringLiteral("van"));
    MoveNameParticle(namen, QStringLiteral("van der"));
}

} // namespace

void MoveNameParticle(MMAPINames& namen, const QString& partikel)
{
    const qsizetype n = partikel.size();
    const qsizetype begin = namen.FirstName.size() - n;
    if (n == 0 || begin < 0) return;
    if (QStringView(namen.FirstName).sliced(begin).compare(partikel, Qt::CaseInsensitive) != 0) return;
    if (begin > 0 && !namen.FirstName[begin - 1].isSpace()) return;
    namen.LastName = namen.FirstName.sliced(begin) + QLatin1Char(' ') + namen.LastName;
    namen.FirstName = namen.FirstName.first(begin).trimmed();
}

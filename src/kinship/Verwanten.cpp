/*
 * Lists the blood relatives of a reference person by walking down from each of the ancestors. A
 * kin pair (c, v) holds the common ancestor's number seen from the reference person and seen from
 * the relative. ThreadVerwanten starts a Reference worker; its Execute first collects the
 * ancestors and then calls Daal for each one until the stack of open steps is empty. Worker and
 * owner share the list without a lock, because the walk touches it only inside synchronised calls
 * on the main thread. The walk appends persons as it finds them; the kinship order comes only with
 * Sorteer.
 */
#include "kinship/Verwanten.h"

#include "base/WerkerLog.h"
#include "dates/DateOrder.h"
#include "person/RelatieIdx.h"
#include "tree/Stamboom.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <utility>

namespace {

// Children handled per synchronised call of the descent.
constexpr int kStappenPerAanroep = 256;

// The path with the child's bit put directly after its leading 1.
std::uint64_t VoegBitIn(std::uint64_t pad, bool bit)
{
    // Example: 5 (binary 101) with bit 1 gives l = 2 and laag = 1, so 8 + 4 + 1 = 13 (1101); with
    // bit 0 the result is 9 (1001). pad must not be 0, as it needs a leading 1. The lowest bit
    // stays where it is, and the partner test in Daal relies on that. A path starts two bits wide
    // and gains one bit per generation, so the clamp of the degree to 62 keeps it within 64 bits.
    const int l = std::bit_width(pad) - 1;
    const std::uint64_t laag = pad & ((std::uint64_t{1} << l) - 1);
    return (std::uint64_t{1} << (l + 1)) | (std::uint64_t{bit} << l) | laag;
}

} // namespace

// ---- the list

const PERSOON_REC& objVerwantenLijst::Persoon(int i) const
{
    // A negative index gets the empty record too.
    if (i < 0 || i >= Count()) return m_leeg;
    return Zoek(m_volgorde[static_cast<std::size_t>(i)]);
}

const PERSOON_REC& objVerwantenLijst::Zoek(std::uint32_t nummer) const
{
    const auto it = m_personen.find(nummer);
    return it == m_personen.end() ? m_leeg : it->second;
}

// The pointer goes straight into the map, so changes to the kin pairs take effect in the list but
// do not reorder it. Adding other persons leaves it valid; Wissen or the removal of this person
// ends it. The person's number must not be changed through it, since it is the map's key.
PERSOON_REC* objVerwantenLijst::Vind(std::uint32_t nummer)
{
    const auto it = m_personen.find(nummer);
    return it == m_personen.end() ? nullptr : &it->second;
}

void objVerwantenLijst::Toevoegen(const PERSOON_REC& persoon)
{
    // emplace leaves an existing record untouched, with the kin pairs it already has. The number
    // enters the order only on a real insert, so map and order hold the same numbers, each once.
    if (m_personen.emplace(persoon.Persoon.Nummer, persoon).second)
        m_volgorde.push_back(persoon.Persoon.Nummer);
}

void objVerwantenLijst::Wissen()
{
    m_volgorde.clear();
    m_personen.clear();
}

namespace {

// What CompareVerwantschap compares, read once per person.
struct VerwantSleutel
{
    KinPair a;
    KinPair b;
    std::uint64_t datum;
    std::int32_t tijd;
    std::uint32_t nummer;
};

// Must give the same order as CompareVerwantschap, so a change in one belongs in the other. The
// unique person number at the end leaves no ties, so the result does not depend on the block
// borders or on std::sort being unstable.
bool SleutelVoor(const VerwantSleutel& x, const VerwantSleutel& y)
{
    if (x.a < y.a) return true;
    if (!(x.a == y.a)) return false;
    if (x.b < y.b) return true;
    if (!(x.b == y.b)) return false;
    if (x.datum != y.datum) return x.datum < y.datum;
    if (x.tijd != y.tijd) return x.tijd < y.tijd;
    return x.nummer < y.nummer;
}

// Persons sorted per block, then merged pass by pass; stop is asked between blocks and merges.
constexpr std::size_t kSorteerBlok = 32768;
// The most steps between two questions to the stop test.
constexpr std::size_t kStopStappen = 10'000;

} // namespace

bool objVerwantenLijst::Sorteer(const std::function<bool()>& gestopt)
{
    const auto stop = [&gestopt] { return gestopt && gestopt(); };
    std::vector<VerwantSleutel> sleutels;
    sleutels.reserve(m_volgorde.size());
    for (const std::uint32_t n : m_volgorde) {
        // The stop is asked at least every 10,000 persons.
        if (sleutels.size() % kStopStappen == 0 && stop()) return false;
        const PERSOON_REC& p = Zoek(n);
        sleutels.push_back(VerwantSleutel{p.CodeA(), p.CodeB(), DateSortKey(EersteDatum(p.Persoon)),
                                          static_cast<std::int32_t>(p.Persoon.GeboorteTijd), n});
    }
    const std::size_t n = sleutels.size();
    // Example: 80,000 persons give sorted runs starting at 0, 32,768 and 65,536. The first merge
    // pass leaves two runs, the second one; the width is then 131,072 and the loop ends.
    for (std::size_t begin = 0; begin < n; begin += kSorteerBlok) {
        if (stop()) return false;
        std::sort(sleutels.begin() + std::ptrdiff_t(begin),
                  sleutels.begin() + std::ptrdiff_t(std::min(n, begin + kSorteerBlok)), SleutelVoor);
    }
    std::vector<VerwantSleutel> buffer(n);
    for (std::size_t breedte = kSorteerBlok; breedte < n; breedte *= 2) {
        for (std::size_t begin = 0; begin < n; begin += 2 * breedte) {
            if (stop()) return false;
            const auto b = sleutels.begin() + std::ptrdiff_t(begin);
            const auto m = sleutels.begin() + std::ptrdiff_t(std::min(n, begin + breedte));
            const auto e = sleutels.begin() + std::ptrdiff_t(std::min(n, begin + 2 * breedte));
            // A last run without a partner has m equal to e and is simply copied. The copy is
            // needed, because the swap below makes the buffer the source of the next pass.
            std::merge(b, m, m, e, buffer.begin() + std::ptrdiff_t(begin), SleutelVoor);
        }
        sleutels.swap(buffer);
    }
    // The list's own order is first written here, after the last question to the stop test, which
    // is why a sort that is given up changes nothing.
    for (std::size_t i = 0; i < n; ++i)
        m_volgorde[i] = sleutels[i].nummer;
    return true;
}

// The persons that stay keep their relative order. weg is asked in list order and must not add or
// remove persons itself, because the loop runs over m_volgorde and holds an iterator into the map.
void objVerwantenLijst::Verwijder(const std::function<bool(const PERSOON_REC&)>& weg)
{
    std::vector<std::uint32_t> blijft;
    blijft.reserve(m_volgorde.size());
    for (const std::uint32_t n : m_volgorde) {
        const auto it = m_personen.find(n);
        if (it != m_personen.end() && weg(it->second))
            m_personen.erase(it);
        else
            blijft.push_back(n);
    }
    m_volgorde.swap(blijft);
}

bool CompareVerwantschap::operator()(std::uint32_t a, std::uint32_t b) const
{
    const PERSOON_REC& pa = lijst.Zoek(a);
    const PERSOON_REC& pb = lijst.Zoek(b);
    if (pa.CodeA() < pb.CodeA()) return true;
    if (!(pa.CodeA() == pb.CodeA())) return false;
    if (pa.CodeB() < pb.CodeB()) return true;
    if (!(pa.CodeB() == pb.CodeB())) return false;
    const std::uint64_t da = DateSortKey(EersteDatum(pa.Persoon));
    const std::uint64_t db = DateSortKey(EersteDatum(pb.Persoon));
    if (da != db) return da < db;
    const auto ta = static_cast<std::int32_t>(pa.Persoon.GeboorteTijd);
    const auto tb = static_cast<std::int32_t>(pb.Persoon.GeboorteTijd);
    if (ta != tb) return ta < tb;
    return a < b;
}

// ---- the worker

Reference::Reference(const Stamboom& tree, const PERSOON_REC& referentie, objVerwantenLijst& lijst, int graad,
                     Voortgang voortgang)
    : m_tree(tree), m_referentie(referentie), m_lijst(lijst), m_graad(std::clamp(graad, 0, 62)),
      m_voortgang(std::move(voortgang))
{
}

bool Reference::VraagStop()
{
    const auto nu = std::chrono::steady_clock::now();
    if (m_stopVraag && nu - m_gevraagd >= std::chrono::milliseconds(10)) {
        // Noted before the test runs, so the time the test itself takes counts towards the 10 ms.
        m_gevraagd = nu;
        if (m_stopVraag()) Terminate();
    }
    return Terminated();
}

void Reference::Gemeten(const std::function<void()>& call)
{
    Synchronize([&] {
        const auto begin = std::chrono::steady_clock::now();
        // A skipped call leaves the caller's variables as they were. Callers therefore check
        // Terminated or the result they expected, as Execute does with m_voorouders.
        if (VraagStop()) return;
        call();
        const auto duur =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
        m_langste = std::max<std::int64_t>(m_langste, duur.count());
        m_totaal += duur.count();
    });
}

void Reference::Execute()
{
    NameThreadForDebugging(QStringLiteral("Verwantschap"));
    Gemeten([&] {
        // The owner's stop test is asked during the walk too: a large pedigree
        // is one call.
        m_voorouders = std::make_unique<kinship::AncestorList>(
            &m_tree, m_referentie.Persoon.Nummer, m_graad + 1, false, nullptr, kinship::kDefaultEntryCap,
            std::stop_token{}, [this] { return VraagStop(); });
        // Cleared in the same call as the ancestor walk, so a run stopped before this call leaves
        // the previous contents in place.
        m_lijst.Wissen();
    });
    if (!m_voorouders) return; // stopped before the walk
    const auto& voorouders = m_voorouders->PersonByNumber();
    const int totaal = static_cast<int>(voorouders.size());
    if (m_voortgang && !Terminated()) Synchronize([&] { m_voortgang(totaal, 0); });
    for (const auto& [c, voorouder] : voorouders) {
        if (Terminated()) break;
        ++m_teller;
        std::vector<Stap> stapel;
        Gemeten([&, c = c, voorouder = voorouder] {
            PERSOON_REC x = m_tree.GeefPersoon(voorouder.Person);
            // The ancestor's number as its own children see it: 3 for Geslacht 0, otherwise 2.
            const std::uint64_t pad = 2u + (x.Persoon.Geslacht == 0 ? 1u : 0u);
            if (PERSOON_REC* al = m_lijst.Vind(x.Persoon.Nummer)) {
                if ((c & 1u) && (pad & 1u) && al->CodeA() == KinPair(c - 1, pad - 1))
                    al->ZetCodeB(KinPair(c, pad, voorouder.Reliability));
            } else {
                // Seen from itself an ancestor has number 1, so ancestor 5 gets the pair (5, 1).
                x.ZetCodeA(KinPair(c, 1, voorouder.Reliability));
                x.ZetCodeB(KinPair());
                m_lijst.Toevoegen(x);
            }
            // Pushed for an ancestor that was already listed as well, because its descendants may
            // still need their second pair through this number.
            stapel.push_back(Stap{x.Persoon.Nummer, m_graad - Generatie(c), pad, voorouder.Reliability});
        });
        bool klaar = false;
        // When the stop test ends the run, Gemeten skips Daal and klaar stays false; the
        // Terminated check is what ends the loop then.
        while (!klaar && !Terminated())
            Gemeten([&, c = c] { klaar = Daal(stapel, c); });
        if (m_voortgang && !Terminated()) Synchronize([&] { m_voortgang(totaal, m_teller); });
    }
    // Not tied to Terminated, so the progress also reaches the total after a stop during the
    // descent.
    if (m_voortgang) Synchronize([&] { m_voortgang(totaal, totaal); });
}

// Walks depth first with its own stack instead of recursion, so that the walk can pause after a
// number of children and go on in the next synchronised call. The last step is the one in
// progress, and its volgende remembers where to resume.
bool Reference::Daal(std::vector<Stap>& stapel, std::uint64_t c)
{
    for (int stappen = 0; stappen < kStappenPerAanroep && !stapel.empty() && !Terminated();) {
        Stap& top = stapel.back();
        if (top.rest <= 0) {
            stapel.pop_back();
            continue;
        }
        if (top.volgende == 0 && top.kinderen.empty()) {
            m_tree.Relaties(top.persoon, top.kinderen);
            if (top.kinderen.empty()) {
                stapel.pop_back();
                continue;
            }
        }
        if (top.volgende >= top.kinderen.size()) {
            stapel.pop_back();
            continue;
        }
        const RELATIE_IDX e = top.kinderen[top.volgende++];
        // Entries that are skipped here do not count towards the limit per call.
        if (e.Type != RelatieKind || e.Subsoort != SubsoortBiologisch || e.AnderePersoon == 0) continue;
        ++stappen;
        const std::uint64_t v = top.pad;
        const int rest = top.rest - 1;
        // The highest value met on the path travels down, beginning with the ancestor's own
        // Reliability.
        const std::uint32_t zekerheid = std::max(top.zekerheid, e.Zekerheid);
        bool daalAf = false;
        std::uint8_t sekse = 2;
        if (PERSOON_REC* kind = m_lijst.Vind(e.AnderePersoon)) {
            sekse = kind->Persoon.Geslacht;
            // Partners have numbers c - 1 (even) and c (odd). A full sibling of the reference
            // person gets (2, 2) from ancestor 2; ancestor 3 then arrives with v = 3, finds that
            // pair and adds (3, 3) as the second one. The walk goes on below, so that the
            // sibling's descendants get their second pair too. A person listed with another first
            // pair is not descended into again.
            if ((c & 1u) && (v & 1u) && kind->CodeA() == KinPair(c - 1, v - 1)) {
                kind->ZetCodeB(KinPair(c, v, zekerheid));
                daalAf = true;
            } else if (c == 1 && kind->CodeA().B > v) {
                // A descendant of the reference person reached along several lines keeps the
                // lowest number: 9 becomes 5 when the shorter line is found later. Only B changes,
                // and there is no second descent.
                KinPair lager = kind->CodeA();
                lager.B = v;
                kind->ZetCodeA(lager);
            }
        } else {
            PERSOON_REC kopie = m_tree.GeefPersoon(e.AnderePersoon);
            sekse = kopie.Persoon.Geslacht;
            kopie.ZetCodeA(KinPair(c, v, zekerheid));
            kopie.ZetCodeB(KinPair());
            m_lijst.Toevoegen(kopie);
            daalAf = true;
        }
        // The push can move the stack's storage, so top must not be used after it; the values
        // needed were copied above.
        if (daalAf) stapel.push_back(Stap{e.AnderePersoon, rest, VoegBitIn(v, sekse == 0), zekerheid});
    }
    return stapel.empty();
}

// ---- the controller

ThreadVerwanten::~ThreadVerwanten()
{
    // The worker's end notification and the tree registration both hold this, so neither may
    // outlive the controller.
    Stop(false);
}

void ThreadVerwanten::Start(const Stamboom& tree, const PERSOON_REC& referentie, objVerwantenLijst& lijst,
                            int graad, Reference::Voortgang voortgang, std::function<void()> eind)
{
    if (!m_gestopt || m_thread != nullptr) {
        WerkerLog::Start(QStringLiteral("verwanten"), WerkerLog::Id(m_thread), true);
        return;
    }
    auto* worker = new Reference(tree, referentie, lijst, graad, std::move(voortgang));
    worker->ZetFreeOnTerminate(true);
    // A worker that ends by itself frees itself right after this notification.
    // The controller lets go of it here, before the end callback, so that no
    // later stop, start or end of the controller touches it, also when the
    // callback does not acknowledge the end. A stop clears this notification
    // before it waits, so it never runs for a worker the controller deletes.
    worker->OnTerminate = [this, eind = std::move(eind)] {
        m_thread = nullptr;
        m_gestopt = true;
        m_lezer.Los();
        if (eind) eind();
    };
    // Registered before the worker starts, so the tree can have it aborted from its first read on.
    m_lezer = BoomLezers::Inschrijving(tree, BoomLezers::Soort::Werker, [this] { Stop(false); });
    m_thread = worker;
    // Kept apart from the worker, which may already be gone when Stop(true) logs its end.
    m_threadId = worker->ThreadID();
    m_gestopt = false;
    worker->Start();
    WerkerLog::Start(QStringLiteral("verwanten"), m_threadId, false);
    m_start.start();
}

void ThreadVerwanten::Stop(bool normalEnd)
{
    // The acknowledgement comes after the controller let go of the worker; its
    // line still names the worker that ended.
    WerkerLog::Stop(QStringLiteral("verwanten"), m_start, normalEnd ? m_threadId : WerkerLog::Id(m_thread),
                     normalEnd   ? QStringLiteral("normaal gestopt")
                     : m_gestopt ? QStringLiteral("thread was niet gestart")
                                 : QStringLiteral("afgebroken"));
    // Lets go of m_thread without waiting or deleting, so it is meant for a worker that has ended
    // and must not come after a new Start.
    if (normalEnd) {
        m_gestopt = true;
        m_thread = nullptr;
        m_lezer.Los();
        return;
    }
    if (m_gestopt) return;
    // Set before the wait, so a Stop that arrives meanwhile returns at the check above.
    m_gestopt = true;
    m_lezer.Los();
    StopEnVerwijder(std::exchange(m_thread, nullptr));
}

void ThreadVerwanten::WaitAndStop()
{
    WaitAndStop(nullptr);
}

bool ThreadVerwanten::WaitAndStop(std::function<bool()> gestopt)
{
    // The caller waits here for the end: the worker is its own from now on.
    Reference* worker = std::exchange(m_thread, nullptr);
    m_gestopt = true;
    m_lezer.Los();
    // No worker, or one that has already ended by itself, counts as a normal end; the stop test is
    // not asked and m_langste keeps its value.
    if (worker == nullptr) return true;
    worker->OnTerminate = nullptr;
    // The worker must survive its own end, because its stop state and longest call are read after
    // WaitFor. With the notification cleared, the end callback given to Start does not run.
    worker->ZetFreeOnTerminate(false);
    worker->ZetStopVraag(std::move(gestopt));
    worker->WaitFor();
    const bool klaar = !worker->Terminated();
    m_langste = worker->LangsteAanroep();
    delete worker;
    return klaar;
}

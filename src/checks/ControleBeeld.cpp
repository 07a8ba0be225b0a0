// The check image: built once per run from the tree's files and lists, then
// read without touching the tree.

#include "checks/ControleBeeld.h"

#include "base/nsStirwen.h"
#include "dates/DateOrder.h"
#include "person/Perel.h"
#include "tree/BoomRecordLezer.h"
#include "tree/PersoonLabel.h"
#include "tree/Stamboom.h"

#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <shared_mutex>
#include <tuple>

namespace {

// Three-way comparison built on < alone. Subtracting would wrap for unsigned values: 1u - 2u gives
// 4294967295, while this gives -1.
template <class T> int Drie(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Counts the capacity, not the size, since reserved room takes memory as well.
template <class T> std::size_t Bytes(const std::vector<T>& v)
{
    return v.capacity() * sizeof(T);
}

// The date by which the tree's partner list orders a relation: the one its
// relation list entry takes over from the relation-event record.
std::uint32_t PartnerSorteerDatum(const HUWELIJK& h)
{
    // An otherwise empty partner entry goes through the same NeemRelatieOver that
    // BoomControleBron::Relaties uses, so both sources take the sort date from one rule.
    PEREL perel;
    perel.Relatie.Type = RelatiePartner;
    perel.NeemRelatieOver(h);
    return perel.RelatieDatum;
}

// Runs a phase and adds its time to the slot, when there is one.
template <class Fase> auto Getimed(double* slot, Fase fase)
{
    QElapsedTimer klok;
    klok.start();
    auto uitkomst = fase();
    // Nanoseconds to milliseconds: 2,500,000 becomes 2.5. A phase that throws leaves its slot
    // untouched.
    if (slot) *slot = static_cast<double>(klok.nsecsElapsed()) / 1e6;
    return uitkomst;
}

} // namespace

// Gives the column of a relation type within a person's row of m_relStart, or -1 for a type the
// image does not keep. Callers with a type from outside must test for -1 before indexing.
int ControleBeeld::SoortPlaats(std::int16_t soort)
{
    for (int k = 0; k < kAantalSoorten; ++k)
        if (kSoorten[k] == soort) return k;
    return -1;
}

// Turns a person number into the position shared by all per-person vectors, or -1 when the number
// is 0 or unknown. Nearly every lookup starts here.
std::int64_t ControleBeeld::Plaats(std::uint32_t nummer) const
{
    if (nummer == 0) return -1;
    if (m_dicht) {
        // The table holds the position plus one, so that 0 can mean absent: the person at position
        // 0 is stored as 1.
        if (nummer >= m_tabel.size() || m_tabel[nummer] == 0) return -1;
        return static_cast<std::int64_t>(m_tabel[nummer]) - 1;
    }
    const auto it = m_verspreid.find(nummer);
    return it == m_verspreid.end() ? -1 : static_cast<std::int64_t>(it->second);
}

// Replaces the whole object, so the error text and the interrupted flag go as well. Bouw copies
// them first when it has to report a failure.
void ControleBeeld::Wis()
{
    *this = ControleBeeld();
}

namespace {

// Inside a phase: the phase's share of the bar counted in proportion to the
// items done of those expected (so the count keeps moving to the phase's end,
// whatever the number of items per person), and the stop request tested every
// 1,024 items.
class FaseTeller
{
public:
    // The share is the number of bar steps this counter may add in total, and the expected count
    // only sets how fast they are added. The progress object may be null and must outlive the
    // counter.
    FaseTeller(const ControleBeeldVoortgang* v, std::uint64_t aandeel, std::uint64_t verwacht)
        : m_v(v), m_aandeel(aandeel), m_verwacht(verwacht)
    {
    }
    // A copy would add the rest of the share a second time from its own destructor.
    FaseTeller(const FaseTeller&) = delete;
    FaseTeller& operator=(const FaseTeller&) = delete;
    // An early return thus still pays the full share, and the bar's total stays right.
    ~FaseTeller() { Einde(); }

    // The items expected, once known.
    void Verwacht(std::uint64_t verwacht) { m_verwacht = verwacht; }

    // False once the stop is requested.
    bool Stap()
    {
        // Once seen, a stop is final for this counter, also if the caller goes on calling.
        if (m_gestopt) return false;
        // The low ten bits are zero at 1,024, 2,048 and so on. A loop of fewer items never sees
        // the stop request here, which is why Bouw tests it again itself.
        if (!m_v || (++m_items & 1023u) != 0) return true;
        // With a share of 500 and 4,096 items expected, item 1,024 gives a target of 125 and item
        // 2,048 one of 250, so 125 steps are added each time. An expected count of 0, or one
        // already passed, gives the whole share.
        if (m_v->stappen && m_geteld < m_aandeel) {
            const std::uint64_t doel =
                m_verwacht == 0 || m_items >= m_verwacht
                    ? m_aandeel
                    : static_cast<std::uint64_t>(static_cast<double>(m_aandeel) * static_cast<double>(m_items) /
                                                 static_cast<double>(m_verwacht));
            // Only the difference is added. When Verwacht raises the expected count midway the
            // target can drop below what was added, and then the bar waits instead of going back.
            if (doel > m_geteld) {
                m_v->stappen->fetch_add(doel - m_geteld, std::memory_order_relaxed);
                m_geteld = doel;
            }
        }
        if (m_v->afbreken && m_v->afbreken->load(std::memory_order_relaxed)) m_gestopt = true;
        return !m_gestopt;
    }
    bool Gestopt() const { return m_gestopt; }
    // The rest of the share.
    void Einde()
    {
        if (m_v && m_v->stappen && m_geteld < m_aandeel) m_v->stappen->fetch_add(m_aandeel - m_geteld);
        // Marks the share as paid, so a later call, the destructor's included, adds nothing.
        m_geteld = m_aandeel;
    }

private:
    const ControleBeeldVoortgang* m_v;
    std::uint64_t m_aandeel;
    std::uint64_t m_verwacht;
    // The part of the share already added to the bar; it does not pass m_aandeel.
    std::uint64_t m_geteld = 0;
    std::uint64_t m_items = 0;
    bool m_gestopt = false;
};

} // namespace

// Builds the image in six phases. The persons with their name texts come first and the relation
// index second, because the other four find everything by the positions and relation ranges these
// two lay down. On success the tree pointer is kept, since Label and RecordLabel still turn to the
// tree for some labels, so the tree must outlive the image. On a failure or a stop the image is
// left empty, except for the error text and the interrupted flag.
bool ControleBeeld::Bouw(Stamboom& boom, ControleBeeldTijden* tijden, const ControleBeeldVoortgang* voortgang)
{
    Wis();
    // The files are read as they are; the privacy filter must not blank the
    // labels or the dates the rules compare.
    const nsStirwen::PrivacyScope ongefilterd(false);
    m_boom = &boom;
    // The reading methods take their progress from this member. It is cleared before the return,
    // as the object belongs to the caller.
    m_voortgang = voortgang;
    ControleBeeldTijden t;
    int fase = 0;
    // After each phase: its step of the bar, the test's hook, and the stop request.
    const auto verder = [&](bool goed) {
        // Phases are numbered from 1, so the hook receives 1 after the persons and 2 after the
        // relation index.
        ++fase;
        if (!goed) return false;
        if (voortgang) {
            // This single step comes on top of the shares that the counters inside the phase have
            // added.
            if (voortgang->stappen) voortgang->stappen->fetch_add(1);
            if (voortgang->naFase) voortgang->naFase(fase);
            if (voortgang->afbreken && voortgang->afbreken->load()) {
                m_onderbroken = true;
                return false;
            }
        }
        return true;
    };
    bool goed = verder(Getimed(&t.personen, [&] {
        // The name texts are read second because they are looked up for the persons just stored;
        // && skips them after a failed read.
        return LeesPersonen(boom, voortgang) && LeesNaamteksten(boom);
    }));
    if (goed)
        goed = verder(Getimed(&t.relatieIndex, [&] { return LeesRelatieIndex(boom); }));
    // A hook must be called between finished phases, so its presence forces the sequential branch.
    if (goed && (!voortgang || !voortgang->naFase)) {
        // The last four phases each read files of their own and fill members of
        // their own from what the first two built: with no hook between the
        // phases they run side by side, each on a thread of its own.
        goed = ParalleleFasen(boom, t);
        // The parallel phases do not pass through verder, so their single steps are added
        // together. The first two have already had theirs.
        if (goed && voortgang && voortgang->stappen) voortgang->stappen->fetch_add(kBeeldFasen - 2);
        // Catches a request that came after the phases' last test of it.
        if (goed && voortgang && voortgang->afbreken && voortgang->afbreken->load()) {
            m_onderbroken = true;
            goed = false;
        }
    } else {
        if (goed)
            goed = verder(Getimed(&t.relatieGebeurtenissen, [&] { return LeesRelatieGebeurtenissen(boom); }));
        if (goed) goed = verder(Getimed(&t.geboortes, [&] { return LeesGeboortes(boom); }));
        if (goed) goed = verder(Getimed(&t.overlijdens, [&] { return LeesOverlijdens(boom); }));
        if (goed) goed = verder(Getimed(&t.feiten, [&] { return LeesFeiten(boom); }));
    }
    // Each parallel phase has an error slot of its own, so no two threads write m_fout. The first
    // text in phase order is kept, and an error from the earlier phases goes before all of them.
    for (const QString& fout : m_faseFout)
        if (m_fout.isEmpty() && !fout.isEmpty()) m_fout = fout;
    m_voortgang = nullptr;
    // The times are handed over after a failure too; phases that did not run keep their initial
    // value.
    if (tijden) *tijden = t;
    if (!goed) {
        // Saved first, because Wis would erase it.
        const QString fout = m_fout;
        // Most phases that stop through their counter only return false, without setting
        // m_onderbroken. Testing the request again tells such a stop from a real failure.
        const bool onderbroken = m_onderbroken || (voortgang && voortgang->afbreken && voortgang->afbreken->load());
        Wis();
        m_fout = fout;
        m_onderbroken = onderbroken;
    }
    return goed;
}

// Runs the four remaining phases at once and succeeds only if all do. No lock guards the members:
// the phases share m_personen and the position table for reading, and each writes only its own
// results. A phase that starts using what another fills would break this.
bool ControleBeeld::ParalleleFasen(Stamboom& boom, ControleBeeldTijden& t)
{
    struct Fase
    {
        // Each phase points to a different field of t, so the times are written without a race.
        double* tijd;
        std::function<bool()> lees;
        bool goed = false;
        // An exception that leaves a thread's function ends the program. It is therefore kept here
        // and thrown again on the calling thread.
        std::exception_ptr fout;
    };
    Fase fasen[] = {{&t.relatieGebeurtenissen, [&] { return LeesRelatieGebeurtenissen(boom); }},
                    {&t.geboortes, [&] { return LeesGeboortes(boom); }},
                    {&t.overlijdens, [&] { return LeesOverlijdens(boom); }},
                    {&t.feiten, [&] { return LeesFeiten(boom); }}};
    const auto voer = [](Fase& f) {
        // Unfiltered on every thread, as the build is.
        const nsStirwen::PrivacyScope ongefilterd(false);
        try {
            f.goed = Getimed(f.tijd, f.lees);
        } catch (...) {
            f.fout = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    // Starts at 1: the calling thread does the first phase itself, so three helpers are enough.
    for (std::size_t k = 1; k < std::size(fasen); ++k)
        helpers.emplace_back(voer, std::ref(fasen[k]));
    voer(fasen[0]);
    // All are joined before any result is looked at. The helpers write into fasen on this stack,
    // and destroying a thread that is not yet joined would end the program.
    for (std::thread& h : helpers)
        h.join();
    // If several phases threw, only the first in array order reaches the caller.
    for (const Fase& f : fasen)
        if (f.fout) std::rethrow_exception(f.fout);
    return std::all_of(std::begin(fasen), std::end(fasen), [](const Fase& f) { return f.goed; });
}

// Each number appears once, in the order in which its first record stands in the file.
std::vector<std::uint32_t> ControleBeeld::Nummers() const
{
    std::vector<std::uint32_t> nummers;
    nummers.reserve(m_personen.size());
    for (const ControlePersoon& p : m_personen)
        nummers.push_back(p.Nummer);
    return nummers;
}

// Labels one stored record instead of a number. When a number occurs twice, Label knows only the
// first record; a later copy is found here by its slot and labelled from the record kept for it.
QString ControleBeeld::RecordLabel(const Record& record) const
{
    const auto kopie = m_laterKopieen.find(record.Slot);
    if (kopie == m_laterKopieen.end() || !m_boom) return Label(record.Nummer);
    const nsStirwen::PrivacyScope ongefilterd(false);
    return m_boom->PersoonLabel(kopie->second, false);
}

// Reads the persons file into parallel vectors, gives each distinct number a position, closes the
// gaps left by later copies and finally assigns the name classes. The positions are fixed from
// then on, and all later phases index by them.
bool ControleBeeld::LeesPersonen(Stamboom& boom, const ControleBeeldVoortgang* voortgang)
{
    std::vector<std::uint32_t> nummers;
    BoomRecordLezer lezer(boom);
    const std::uint32_t slots = boom.AantalRecords(stwf::Persoon);
    nummers.reserve(slots);
    m_personen.reserve(slots);
    m_eersteDatum.reserve(slots);
    m_geboorteTijd.reserve(slots);
    m_records.reserve(slots);
    bool gestopt = false;
    std::uint32_t gezien = 0;
    const bool gelezen = lezer.LeesPersonen([&](const PERSOON& p, std::uint32_t slot, bool inGebruik) {
        // Counts every slot, also the unused ones, in blocks of 1,024.
        if (voortgang && (++gezien & 1023u) == 0) {
            if (voortgang->stappen) voortgang->stappen->fetch_add(1024);
            if (voortgang->afbreken && voortgang->afbreken->load()) return false; // the read ends here
        }
        if (!inGebruik || p.Nummer == 0) return true;
        // The vectors grow together, so index i means the same record in all of them until the
        // copies are removed below. m_records is not compacted and keeps every copy.
        m_records.push_back({p.Nummer, slot});
        nummers.push_back(p.Nummer);
        m_personen.push_back(ControlePersoonVan(p));
        m_eersteDatum.push_back(EersteDatum(p));
        m_geboorteTijd.push_back(p.GeboorteTijd);
        return true;
    }, gestopt);
    // The rest after the full blocks: for 2,500 slots, 2,048 were added during the read and 452
    // are added here.
    if (voortgang && voortgang->stappen) voortgang->stappen->fetch_add(gezien & 1023u);
    // Tested before the read result, so that a stop is not reported as an unreadable file.
    if (gestopt) {
        m_onderbroken = true;
        return false;
    }
    if (!gelezen) {
        m_fout = QStringLiteral("Controle: personenbestand niet gelezen");
        return false;
    }

    // Number to position; a number stored twice (a damaged file) keeps its
    // first record.
    const std::uint32_t hoogste = nummers.empty() ? 0 : *std::max_element(nummers.begin(), nummers.end());
    // Chooses a plain table when numbers are dense enough, else a hash map. With 1,000 persons the
    // limit is 5,024: a highest number of 5,000 gives a table, one of 6,000 the map. One wild
    // number thus cannot force a huge allocation.
    m_dicht = hoogste <= 4 * nummers.size() + 1024;
    std::vector<std::uint8_t> houden(nummers.size(), 1);
    std::vector<std::size_t> laterKopieen;
    // One more than the highest number, so that this number itself is a valid index.
    if (m_dicht) m_tabel.assign(std::size_t(hoogste) + 1, 0);
    std::uint32_t plaats = 0;
    for (std::size_t i = 0; i < nummers.size(); ++i) {
        const bool bekend = m_dicht ? m_tabel[nummers[i]] != 0 : m_verspreid.contains(nummers[i]);
        if (bekend) {
            houden[i] = 0;
            laterKopieen.push_back(i);
            continue;
        }
        if (m_dicht)
            m_tabel[nummers[i]] = plaats + 1;
        else
            m_verspreid.emplace(nummers[i], plaats);
        // Advances for kept records only, so it already is the position after compaction.
        ++plaats;
    }
    // A later copy of a number is read once more from its slot, for its label
    // (one read each: counted and stoppable with the names below).
    FaseTeller namen(voortgang, plaats / 2, laterKopieen.size() + plaats);
    for (const std::size_t i : laterKopieen) {
        if (!namen.Stap()) {
            m_onderbroken = true;
            return false;
        }
        PERSOON p;
        // A slot that cannot be read now is left out, and RecordLabel then falls back to the label
        // of the number.
        if (lezer.LeesPersoon(m_records[i].Slot, p)) {
            PERSOON_REC rec;
            rec.Persoon = p;
            m_laterKopieen.emplace(m_records[i].Slot, std::move(rec));
        }
    }
    // Moves the kept records forward in place; j never passes i, so nothing unread is overwritten.
    // Numbers 7, 9, 7, 12 give keep flags 1, 1, 0, 1, and 12 moves from index 3 to 2, the position
    // it got above.
    if (plaats != nummers.size()) {
        std::size_t j = 0;
        for (std::size_t i = 0; i < nummers.size(); ++i) {
            if (!houden[i]) continue;
            m_personen[j] = m_personen[i];
            m_eersteDatum[j] = m_eersteDatum[i];
            m_geboorteTijd[j] = m_geboorteTijd[i];
            ++j;
        }
        m_personen.resize(j);
        m_eersteDatum.resize(j);
        m_geboorteTijd.resize(j);
    }

    // The sibling rule's names: each distinct text once.
    m_namen.assign(1, QString());
    // Two steps: perNummer saves reading a text number twice, and perTekst gives different numbers
    // with the same text one class. Equal class numbers therefore mean equal names.
    std::unordered_map<std::uint32_t, std::uint32_t> perNummer;
    QHash<QString, std::uint32_t> perTekst;
    const auto klasse = [&](std::uint32_t nummer) -> std::uint32_t {
        if (nummer == 0) return 0;
        if (const auto it = perNummer.find(nummer); it != perNummer.end()) return it->second;
        const QString tekst = boom.Tekst(TekstBestand::Voornamen, nummer);
        // Class 0 stands for no name; m_namen holds an empty string at that index.
        std::uint32_t k = 0;
        if (!tekst.isEmpty()) {
            const auto it = perTekst.constFind(tekst);
            if (it != perTekst.constEnd()) {
                k = it.value();
            } else {
                k = static_cast<std::uint32_t>(m_namen.size());
                m_namen.push_back(tekst);
                perTekst.insert(tekst, k);
            }
        }
        // An empty outcome is remembered too, so its text is not read again.
        perNummer.emplace(nummer, k);
        return k;
    };
    m_naamKlasse.resize(m_personen.size());
    for (std::size_t i = 0; i < m_personen.size(); ++i) {
        if (!namen.Stap()) return false;
        std::uint32_t k = klasse(m_personen[i].Voornamen);
        // Same fallback as BoomControleBron::Voornaam: the second field counts only when the first
        // gives no text.
        if (k == 0) k = klasse(m_personen[i].Roepnaam);
        m_naamKlasse[i] = k;
    }

    return true;
}

// Fills the two text tables from which Label composes its name line. Both go through one lambda,
// which receives the person field to read as a member pointer.
bool ControleBeeld::LeesNaamteksten(Stamboom& boom)
{
    // Takes what the name classes left of this share: of 7 persons they had 3 steps, so 4 remain
    // here.
    FaseTeller teller(m_voortgang, m_personen.size() - m_personen.size() / 2, 2 * m_personen.size());
    // The prefix and surname texts of the labels, each text number read once
    // (after the persons' reading has let go of its own tables).
    const auto teksten = [&](TekstBestand bestand, std::uint32_t ControlePersoon::*veld, Teksten& tabel) {
        std::uint32_t hoogste = 0;
        for (const ControlePersoon& c : m_personen)
            hoogste = std::max(hoogste, c.*veld);
        // No person uses this field, so the table stays empty and Van answers with its empty
        // string.
        if (hoogste == 0) return;
        // Which numbers are used: a bit per number while that stays small.
        if (hoogste <= 64 * m_personen.size() + 65536) {
            // One bit per possible number comes to at most about 8 bytes per person plus 8 KB.
            std::vector<bool> gebruikt(std::size_t(hoogste) + 1);
            std::size_t aantal = 0;
            for (const ControlePersoon& c : m_personen)
                if (const std::uint32_t n = c.*veld; n != 0 && !gebruikt[n]) {
                    gebruikt[n] = true;
                    ++aantal;
                }
            // Now the distinct numbers are counted instead of the persons. With 500 in use the
            // limit is 3,024; above it the hash table below takes less room.
            if (hoogste <= 4 * aantal + 1024) {
                tabel.direct.resize(std::size_t(hoogste) + 1);
                // Reads in rising number order. Unused numbers keep an empty string.
                for (std::uint32_t n = 1; n <= hoogste; ++n)
                    if (gebruikt[n]) {
                        if (!teller.Stap()) return;
                        tabel.direct[n] = boom.Tekst(bestand, n);
                    }
                return;
            }
        }
        // The sparse case, with each text read at its first use. In a tree of ordinary size, one
        // surname of -1, held as 4294967295, is enough to bring the surnames here.
        for (const ControlePersoon& c : m_personen) {
            if (!teller.Stap()) return;
            if (const std::uint32_t n = c.*veld; n != 0 && !tabel.verspreid.contains(n))
                tabel.verspreid.emplace(n, boom.Tekst(bestand, n));
        }
    };
    teksten(TekstBestand::Tussenvoegsel, &ControlePersoon::Tussenvoegsel, m_tussenvoegsels);
    // The lambda returns nothing, so a stop during the first table can only be seen in the
    // counter.
    if (!teller.Gestopt()) teksten(TekstBestand::Achternaam, &ControlePersoon::Achternaam, m_achternamen);
    return !teller.Gestopt();
}

// Lays all relations out in one vector, grouped by person and within a person by type, with
// m_relStart holding the start of each group. It takes two passes over the index, one to count and
// one to place, so no group needs a vector of its own.
bool ControleBeeld::LeesRelatieIndex(Stamboom& boom)
{
    const std::size_t n = m_personen.size();
    // The share of the bar: half for counting the entries, half for placing them.
    const std::uint32_t ingangen = boom.AantalRecords(stwf::RelatieIdx);
    FaseTeller tellen(m_voortgang, n / 2, ingangen), plaatsen(m_voortgang, n - n / 2, ingangen);
    m_heeftRelatie.assign(n, 0);
    m_vader.assign(n, 0);
    m_moeder.assign(n, 0);
    // The extra element makes start + 1 valid as the end of the last group as well.
    m_relStart.assign(n * kAantalSoorten + 1, 0);
    BoomRecordLezer(boom).DoorloopRelaties([&](const RELATIE_IDX* e, std::uint32_t aantal) {
        tellen.Verwacht(aantal);
        plaatsen.Verwacht(aantal);
        // Count per person and type, then place each entry in index order.
        for (std::uint32_t i = 0; i < aantal; ++i) {
            if (!tellen.Stap()) return;
            // Kept before the person is looked up, so partner entries of persons without a record
            // are included.
            if (e[i].Type == RelatiePartner)
                m_partnerIngangen.push_back({e[i].RelatieCode, e[i].Persoon, e[i].AnderePersoon});
            const std::int64_t p = Plaats(e[i].Persoon);
            if (p < 0) continue;
            // Set for every type, also those SoortPlaats does not know, as HeeftRelatie asks for
            // any relation at all.
            m_heeftRelatie[std::size_t(p)] = 1;
            const int k = SoortPlaats(e[i].Type);
            if (k >= 0) ++m_relStart[std::size_t(p) * kAantalSoorten + k];
        }
        // Turns counts into starts. Counts 2, 0, 3 and the extra 0 become 0, 2, 2, 5: the second
        // group is empty, and the last value is the total.
        std::uint32_t som = 0;
        for (std::uint32_t& s : m_relStart) {
            const std::uint32_t c = s;
            s = som;
            som += c;
        }
        m_relaties.resize(som);
        // Write positions that move on as groups fill. They are a copy because m_relStart must
        // keep the starts for later lookups.
        std::vector<std::uint32_t> cursor(m_relStart.begin(), m_relStart.end() - 1);
        // This pass must skip exactly the entries the first one skipped; otherwise a cursor would
        // run into the next group.
        for (std::uint32_t i = 0; i < aantal; ++i) {
            if (!plaatsen.Stap()) return;
            const RELATIE_IDX& r = e[i];
            const std::int64_t p = Plaats(r.Persoon);
            if (p < 0) continue;
            // The biological father and mother: the first biological parent of
            // that sex who exists, in index order.
            if (r.Type == RelatieOuder && r.Subsoort == SubsoortBiologisch) {
                const std::int64_t o = Plaats(r.AnderePersoon);
                if (o >= 0) {
                    const std::uint8_t sekse = m_personen[std::size_t(o)].Geslacht;
                    // The test for 0 keeps the first match. A parent of another or unknown sex
                    // fills neither place.
                    if (sekse == GeslachtMan && m_vader[std::size_t(p)] == 0)
                        m_vader[std::size_t(p)] = r.AnderePersoon;
                    if (sekse == GeslachtVrouw && m_moeder[std::size_t(p)] == 0)
                        m_moeder[std::size_t(p)] = r.AnderePersoon;
                }
            }
            const int k = SoortPlaats(r.Type);
            if (k < 0) continue;
            const std::size_t vak = std::size_t(p) * kAantalSoorten + k;
            Relatie& uit = m_relaties[cursor[vak]];
            uit.r = {r.AnderePersoon, r.RelatieCode, r.Subsoort};
            uit.Volgnummer = r.Volgnummer;
            ++cursor[vak];
        }
    });
    // The visitor returns nothing to its caller, so a stop has to be read from the counters.
    return !tellen.Gestopt() && !plaatsen.Gestopt();
}

// Reads the relation events by slot, finds the event of each partner relation through its code,
// and then sorts the relation lists, which need the dates found here.
bool ControleBeeld::LeesRelatieGebeurtenissen(Stamboom& boom)
{
    struct Slot
    {
        ControleHuwelijk h;
        std::uint32_t sorteerDatum = 0;
        bool inGebruik = false;
    };
    std::vector<Slot> slots;
    // A third for reading and a third for looking up; SorteerRelaties takes the rest. For 100
    // persons that is 33, 33 and 34.
    const std::size_t aandeel = m_personen.size() / 3;
    BoomRecordLezer lezer(boom);
    FaseTeller lezen(m_voortgang, aandeel, boom.AantalRecords(stwf::Huwelijk));
    slots.reserve(boom.AantalRecords(stwf::Huwelijk));
    bool gestopt = false;
    const bool gelezen = lezer.LeesHuwelijken([&](const HUWELIJK& h, std::uint32_t n, bool inGebruik) {
        if (!lezen.Stap()) return false;
        // Grows when a slot number lies beyond the announced count. Slots not in use stay marked
        // as such.
        if (slots.size() <= n) slots.resize(std::size_t(n) + 1);
        if (!inGebruik) return true;
        slots[n] = {{h.Relatievorm, h.OndertrouwDatum, h.RelatieDatum, h.KerkDatum, h.ScheidingDatum},
                    PartnerSorteerDatum(h),
                    true};
        return true;
    }, gestopt);
    if (gestopt || lezen.Gestopt()) return false;
    if (!gelezen) {
        m_faseFout[0] = QStringLiteral("Controle: relatiebestand niet gelezen");
        return false;
    }
    // The counter lives until the method returns, so its share is completed now, before the next
    // step begins.
    lezen.Einde();
    // Each partner relation's record, by the relation-event index as the tree
    // reads it.
    std::unordered_map<std::uint32_t, std::uint32_t> sorteerDatum;
    const int partners = SoortPlaats(RelatiePartner);
    FaseTeller zoeken(m_voortgang, aandeel, m_personen.size());
    for (std::size_t p = 0; p < m_personen.size(); ++p) {
        if (!zoeken.Stap()) return false;
        for (std::uint32_t i = m_relStart[p * kAantalSoorten + partners];
             i < m_relStart[p * kAantalSoorten + partners + 1]; ++i) {
            const std::uint32_t code = m_relaties[i].r.RelatieCode;
            // The same code can turn up in more than one person's list; one lookup is enough.
            if (sorteerDatum.contains(code)) continue;
            ControleHuwelijk h;
            std::uint32_t datum = 0;
            const HUWELIJK_IDX entry = lezer.HuwelijkIngang(code);
            // The index entry counts only if it carries the code asked for and points to a slot in
            // use. Otherwise the event stays empty and its date 0.
            if (code != 0 && entry.RelatieCode == code && entry.Record < slots.size() &&
                slots[entry.Record].inGebruik) {
                h = slots[entry.Record].h;
                datum = slots[entry.Record].sorteerDatum;
            }
            // Stored even when no event was found, so the next entry with this code is skipped
            // above.
            sorteerDatum.emplace(code, datum);
            // Only events that differ from an empty one are stored, as Huwelijk answers an unknown
            // code with an empty one anyway.
            if (!(h == ControleHuwelijk())) m_huwelijken.emplace(code, HuwelijkRecord{h, datum});
        }
    }
    zoeken.Einde();
    // Sorting belongs to this phase because the dates are local to it. It is the only parallel
    // phase that touches m_relaties.
    return SorteerRelaties(sorteerDatum);
}

// Puts each person's partners, parents and children in their standard order once, so that Relaties
// can usually copy a range without sorting. Relations of other types stay in index order.
bool ControleBeeld::SorteerRelaties(const std::unordered_map<std::uint32_t, std::uint32_t>& partnerDatum)
{
    FaseTeller teller(m_voortgang, m_personen.size() - 2 * (m_personen.size() / 3), m_personen.size());
    const auto datum = [&](std::uint32_t code) {
        const auto it = partnerDatum.find(code);
        return it == partnerDatum.end() ? 0u : it->second;
    };
    const auto persoonVan = [&](std::uint32_t nummer) -> std::int64_t { return Plaats(nummer); };
    const auto partnerLess = [&](const Relatie& a, const Relatie& b) {
        // Any nonzero result decides; only equal dates fall through to the relation code.
        if (const int r = CompareDateValues(datum(a.r.RelatieCode), datum(b.r.RelatieCode))) return r < 0;
        return a.r.RelatieCode < b.r.RelatieCode;
    };
    const auto sekse = [&](std::uint32_t nummer) {
        const std::int64_t p = persoonVan(nummer);
        return p < 0 ? GeslachtOnbekend : m_personen[std::size_t(p)].Geslacht;
    };
    const auto ouderLess = [&](const Relatie& a, const Relatie& b) {
        if (a.r.Subsoort != b.r.Subsoort) return a.r.Subsoort < b.r.Subsoort;
        // Within a sub-kind the higher sex value comes first. Equal parents keep index order,
        // because the sort is stable.
        return sekse(a.r.AnderePersoon) > sekse(b.r.AnderePersoon);
    };
    // The children order: first date, birth time, number; a missing child has
    // none of them.
    const auto kindSleutel = [&](std::uint32_t nummer) {
        const std::int64_t p = persoonVan(nummer);
        if (p < 0) return std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>{0, 0, 0};
        return std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>{
            m_eersteDatum[std::size_t(p)], m_geboorteTijd[std::size_t(p)], nummer};
    };
    const auto kindLess = [&](const Relatie& a, const Relatie& b) {
        const auto [da, ta, na] = kindSleutel(a.r.AnderePersoon);
        const auto [db, tb, nb] = kindSleutel(b.r.AnderePersoon);
        if (const int r = CompareDateValues(da, db)) return r < 0;
        // Birth times count only when the first dates compare equal, and the person number settles
        // what is left.
        if (const int r = Drie(ta, tb)) return r < 0;
        return na < nb;
    };
    for (std::size_t p = 0; p < m_personen.size(); ++p) {
        if (!teller.Stap()) return false;
        const auto bereik = [&](std::int16_t soort) {
            // The result of SoortPlaats is not tested, so only types the image keeps may be
            // passed.
            const std::size_t vak = p * kAantalSoorten + SoortPlaats(soort);
            return std::pair{m_relaties.begin() + m_relStart[vak], m_relaties.begin() + m_relStart[vak + 1]};
        };
        // Lists of zero or one entry need no sorting.
        if (auto [b, e] = bereik(RelatiePartner); e - b > 1) std::stable_sort(b, e, partnerLess);
        if (auto [b, e] = bereik(RelatieOuder); e - b > 1) std::stable_sort(b, e, ouderLess);
        if (auto [b, e] = bereik(RelatieKind); e - b > 1) std::stable_sort(b, e, kindLess);
    }
    return true;
}

namespace {

// The registration date of each person's birth or death record, found through
// the record's index as the tree reads it; the data file is read in blocks.
// slots: the slots of the data file; leesAlles(visit, gestopt) reads it whole
// (BoomRecordLezer::LeesGeboortes, LeesOverlijdens), ingang(person) finds the
// person's index entry.
template <class Rec, class LeesAlles, class Ingang>
bool LeesAangiftes(std::uint32_t slots, LeesAlles&& leesAlles, Ingang&& ingang,
                   const std::vector<ControlePersoon>& personen, std::vector<std::uint32_t>& uit,
                   const ControleBeeldVoortgang* voortgang, bool& gestopt)
{
    // Both vectors are indexed by slot in the data file, not by person; the person index links the
    // two in the second step.
    std::vector<std::uint32_t> perSlot;
    std::vector<std::uint8_t> inGebruik;
    FaseTeller lezen(voortgang, personen.size() / 2, slots);
    perSlot.reserve(slots);
    inGebruik.reserve(slots);
    const bool gelezen = leesAlles([&](const Rec& r, std::uint32_t n, bool gebruikt) {
        if (!lezen.Stap()) return false;
        if (perSlot.size() <= n) {
            perSlot.resize(std::size_t(n) + 1, 0);
            inGebruik.resize(std::size_t(n) + 1, 0);
        }
        perSlot[n] = r.AangifteDatum;
        inGebruik[n] = gebruikt ? 1 : 0;
        return true;
    }, gestopt);
    // The stop may come from the reader or from this counter, and the caller must see either as a
    // stop, not as a failed read.
    gestopt = gestopt || lezen.Gestopt();
    if (gestopt || !gelezen) return false;
    lezen.Einde();
    FaseTeller zoeken(voortgang, personen.size() - personen.size() / 2, personen.size());
    // Starts at 0, so persons without a usable record answer with date 0.
    uit.assign(personen.size(), 0);
    for (std::size_t i = 0; i < personen.size(); ++i) {
        if (!zoeken.Stap()) {
            gestopt = true;
            return false;
        }
        const std::uint32_t nummer = personen[i].Nummer;
        const auto entry = ingang(nummer);
        // An entry is used only if it names this very person and points to a slot in use.
        if (entry.Persoon != nummer || entry.Record >= perSlot.size() || !inGebruik[entry.Record]) continue;
        uit[i] = perSlot[entry.Record];
    }
    return true;
}

} // namespace

// Fills one registration date per person through LeesAangiftes, which is told the record type
// explicitly because its arguments do not reveal it. A false return with an error text means the
// file could not be read; without one it was stopped.
bool ControleBeeld::LeesGeboortes(Stamboom& boom)
{
    bool gestopt = false;
    BoomRecordLezer lezer(boom);
    if (LeesAangiftes<GEBOORTE>(
            boom.AantalRecords(stwf::Geboorte),
            [&lezer](const BoomRecordLezer::Bezoek<GEBOORTE>& bezoek, bool& g) { return lezer.LeesGeboortes(bezoek, g); },
            [&lezer](std::uint32_t persoon) { return lezer.GeboorteIngang(persoon); }, m_personen,
            m_aangifteGeboorte, m_voortgang, gestopt))
        return true;
    if (gestopt) return false;
    m_faseFout[1] = QStringLiteral("Controle: geboortebestand niet gelezen");
    return false;
}

// Works as LeesGeboortes does, but on the death records and with an error slot of its own, since
// both may run at the same moment.
bool ControleBeeld::LeesOverlijdens(Stamboom& boom)
{
    bool gestopt = false;
    BoomRecordLezer lezer(boom);
    if (LeesAangiftes<OVERLIJDEN>(
            boom.AantalRecords(stwf::Overlijden),
            [&lezer](const BoomRecordLezer::Bezoek<OVERLIJDEN>& bezoek, bool& g) {
                return lezer.LeesOverlijdens(bezoek, g);
            },
            [&lezer](std::uint32_t persoon) { return lezer.OverlijdenIngang(persoon); }, m_personen,
            m_aangifteOverlijden, m_voortgang, gestopt))
        return true;
    if (gestopt) return false;
    m_faseFout[2] = QStringLiteral("Controle: overlijdensbestand niet gelezen");
    return false;
}

// Takes the dates and rank of every listed fact into a lookup by number, then stores each person's
// facts one after another in rank order, with m_feitStart marking where each person begins.
bool ControleBeeld::LeesFeiten(Stamboom& boom)
{
    FaseTeller lijst(m_voortgang, m_personen.size() / 2, 0);
    // The fact list is held in the tree's fact order: a fact's place in it is
    // its rank among the facts of one person. Fact numbers are dense (the
    // highest plus one for a new fact), so a table by number holds them.
    struct Feit
    {
        std::uint32_t rang = 0; // 0: not listed
        ControleFeit datums;
    };
    std::vector<Feit> perNummer;
    std::unordered_map<std::uint32_t, Feit> verspreid; // numbers far beyond the count (a damaged file)
    {
        // The shared lock covers only the copying of the list. It is released at the closing
        // brace, before the longer pass over the persons.
        std::shared_lock lock(boom.FeitenSlot);
        // The whole list, counted and read at once (while the list fills, its
        // count answers before its order is there).
        const GenericList<FEIT>& feiten = boom.FeitenLijst.Lijst();
        const std::uint32_t aantal = feiten.Count();
        const std::uint32_t hoogste = feiten.HighestNumber();
        lijst.Verwacht(aantal);
        // When the highest number is too far beyond the count the table stays empty, and the test
        // below then sends every fact to the hash map.
        if (hoogste <= 4 * std::size_t(aantal) + 1024) perNummer.resize(std::size_t(hoogste) + 1);
        for (std::uint32_t i = 0; i < aantal; ++i) {
            if (!lijst.Stap()) return false;
            const FEIT* f = feiten[i];
            const auto nummer = static_cast<std::uint32_t>(f->Nummer);
            // Ranks start at 1, which leaves 0 free for a number that is not listed.
            const Feit feit{i + 1, {f->BeginDatum, f->EindDatum}};
            // For a number listed twice the first one stays: emplace does not overwrite, and the
            // table is filled only while the rank is 0.
            if (nummer >= perNummer.size())
                verspreid.emplace(nummer, feit);
            else if (perNummer[nummer].rang == 0)
                perNummer[nummer] = feit;
        }
    }
    const auto zoek = [&](std::uint32_t nummer) {
        if (nummer < perNummer.size()) return perNummer[nummer];
        const auto it = verspreid.find(nummer);
        return it == verspreid.end() ? Feit() : it->second;
    };
    lijst.Einde();
    FaseTeller personen(m_voortgang, m_personen.size() - m_personen.size() / 2, m_personen.size());
    m_feitStart.assign(m_personen.size() + 1, 0);
    BoomRecordLezer lezer(boom);
    std::vector<std::uint32_t> feitNummers;
    std::vector<Feit> vanPersoon;
    for (std::size_t p = 0; p < m_personen.size(); ++p) {
        if (!personen.Stap()) return false;
        // Set before the test for an empty list, so a person without facts gets an equal start and
        // end.
        m_feitStart[p] = static_cast<std::uint32_t>(m_feiten.size());
        lezer.FeitenVan(m_personen[p].Nummer, feitNummers);
        if (feitNummers.empty()) continue;
        vanPersoon.clear();
        for (const std::uint32_t nummer : feitNummers)
            vanPersoon.push_back(zoek(nummer));
        // The person's link order is replaced by list order. Numbers not in the list have rank 0
        // and come first.
        if (vanPersoon.size() > 1)
            std::stable_sort(vanPersoon.begin(), vanPersoon.end(),
                             [](const Feit& a, const Feit& b) { return a.rang < b.rang; });
        for (const Feit& f : vanPersoon)
            m_feiten.push_back(f.datums);
    }
    // Closes the last person's range, as Feiten reads the end from the next element.
    m_feitStart[m_personen.size()] = static_cast<std::uint32_t>(m_feiten.size());
    return true;
}

// Looks in the direct table first and then in the sparse one. Since it returns a reference, an
// unknown number needs an empty string that outlives the call, hence the static.
const QString& ControleBeeld::Teksten::Van(std::uint32_t nummer) const
{
    static const QString geen;
    if (nummer < direct.size()) return direct[nummer];
    const auto it = verspreid.find(nummer);
    return it == verspreid.end() ? geen : it->second;
}

// An estimate: the hash nodes are counted as value plus two pointers, and the characters of each
// string are added by capacity.
std::size_t ControleBeeld::Teksten::Geheugen() const
{
    std::size_t bytes = direct.capacity() * sizeof(QString) +
                        verspreid.size() * (sizeof(std::uint32_t) + sizeof(QString) + 2 * sizeof(void*)) +
                        verspreid.bucket_count() * sizeof(void*);
    for (const QString& t : direct)
        bytes += std::size_t(t.capacity()) * sizeof(QChar);
    for (const auto& [nummer, t] : verspreid)
        bytes += std::size_t(t.capacity()) * sizeof(QChar);
    return bytes;
}

// An estimate of the memory held, adding up vector capacities, hash nodes and name texts. A new
// member that grows with the tree has to be added here by hand.
std::size_t ControleBeeld::Geheugen() const
{
    std::size_t namen = 0;
    for (const QString& n : m_namen)
        namen += sizeof(QString) + std::size_t(n.capacity()) * sizeof(QChar);
    // A node of a hash table: the value, the next pointer and the bucket slot.
    const auto knopen = [](const auto& tabel, std::size_t waarde) {
        return tabel.size() * (waarde + 2 * sizeof(void*)) + tabel.bucket_count() * sizeof(void*);
    };
    namen += m_tussenvoegsels.Geheugen() + m_achternamen.Geheugen();
    std::size_t kopieen = knopen(m_laterKopieen, sizeof(std::uint32_t) + sizeof(PERSOON_REC));
    return kopieen + Bytes(m_records) + Bytes(m_partnerIngangen) + Bytes(m_tabel) + knopen(m_verspreid, 8) + Bytes(m_personen) + Bytes(m_eersteDatum) +
           Bytes(m_geboorteTijd) + Bytes(m_naamKlasse) + namen + Bytes(m_relStart) + Bytes(m_relaties) +
           Bytes(m_heeftRelatie) + Bytes(m_vader) + Bytes(m_moeder) +
           knopen(m_huwelijken, sizeof(std::uint32_t) + sizeof(HuwelijkRecord)) + Bytes(m_aangifteGeboorte) +
           Bytes(m_aangifteOverlijden) + Bytes(m_feitStart) + Bytes(m_feiten);
}

// Same contract as the tree's source: an unknown number empties the output and returns false.
bool ControleBeeld::Persoon(std::uint32_t nummer, ControlePersoon& uit) const
{
    const std::int64_t p = Plaats(nummer);
    if (p < 0) {
        uit = ControlePersoon();
        return false;
    }
    uit = m_personen[std::size_t(p)];
    return true;
}

// Copies one group from m_relaties, which the build has already put in standard order. An unknown
// person or a type the image does not keep gives an empty list.
void ControleBeeld::Relaties(std::uint32_t nummer, std::int16_t soort, bool opVolgnummer,
                             std::vector<ControleRelatie>& uit) const
{
    uit.clear();
    const std::int64_t p = Plaats(nummer);
    const int k = SoortPlaats(soort);
    if (p < 0 || k < 0) return;
    const std::size_t vak = std::size_t(p) * kAantalSoorten + k;
    const auto begin = m_relaties.begin() + m_relStart[vak];
    const auto eind = m_relaties.begin() + m_relStart[vak + 1];
    // A type numbered above RelatieKind skips this and keeps its stored order, whatever the caller
    // asks.
    if (opVolgnummer && soort <= RelatieKind && eind - begin > 1) {
        // The user's own order: by order number, equal numbers in index order
        // (the index orders one person's entries of a type by other person,
        // sub-kind and relation code).
        std::vector<Relatie> eigen(begin, eind);
        // A plain sort will do: the key covers every field of the entry, so entries that tie are
        // identical.
        std::sort(eigen.begin(), eigen.end(), [](const Relatie& a, const Relatie& b) {
            return std::tie(a.Volgnummer, a.r.AnderePersoon, a.r.Subsoort, a.r.RelatieCode) <
                   std::tie(b.Volgnummer, b.r.AnderePersoon, b.r.Subsoort, b.r.RelatieCode);
        });
        for (const Relatie& r : eigen)
            uit.push_back(r.r);
        return;
    }
    uit.reserve(std::size_t(eind - begin));
    for (auto it = begin; it != eind; ++it)
        uit.push_back(it->r);
}

bool ControleBeeld::HeeftRelatie(std::uint32_t nummer) const
{
    const std::int64_t p = Plaats(nummer);
    return p >= 0 && m_heeftRelatie[std::size_t(p)] != 0;
}

// A code without a stored event gives an empty one, the same answer as for an event that was
// stored empty.
ControleHuwelijk ControleBeeld::Huwelijk(std::uint32_t relatieCode) const
{
    const auto it = m_huwelijken.find(relatieCode);
    return it == m_huwelijken.end() ? ControleHuwelijk() : it->second.h;
}

// 0 means either an unknown person or a person without a registration date.
std::uint32_t ControleBeeld::AangifteGeboorte(std::uint32_t nummer) const
{
    const std::int64_t p = Plaats(nummer);
    return p < 0 ? 0 : m_aangifteGeboorte[std::size_t(p)];
}

std::uint32_t ControleBeeld::AangifteOverlijden(std::uint32_t nummer) const
{
    const std::int64_t p = Plaats(nummer);
    return p < 0 ? 0 : m_aangifteOverlijden[std::size_t(p)];
}

// The range runs from this person's start to the next one's; equal values give an empty list.
void ControleBeeld::Feiten(std::uint32_t nummer, std::vector<ControleFeit>& uit) const
{
    uit.clear();
    const std::int64_t p = Plaats(nummer);
    if (p < 0) return;
    uit.assign(m_feiten.begin() + m_feitStart[std::size_t(p)],
               m_feiten.begin() + m_feitStart[std::size_t(p) + 1]);
}

// The number was chosen while the index was read, so this is a plain lookup. 0 means no such
// parent, or an unknown person.
std::uint32_t ControleBeeld::Vader(std::uint32_t nummer) const
{
    const std::int64_t p = Plaats(nummer);
    return p < 0 ? 0 : m_vader[std::size_t(p)];
}

std::uint32_t ControleBeeld::Moeder(std::uint32_t nummer) const
{
    const std::int64_t p = Plaats(nummer);
    return p < 0 ? 0 : m_moeder[std::size_t(p)];
}

// Only the number of the argument is used; the text comes from the class stored at the build,
// which already includes the fallback to the second name field.
QString ControleBeeld::Voornaam(const ControlePersoon& persoon) const
{
    const std::int64_t p = Plaats(persoon.Nummer);
    return p < 0 ? QString() : m_namen[m_naamKlasse[std::size_t(p)]];
}

QString ControleBeeld::Label(std::uint32_t nummer) const
{
    // The tree's label, composed from the image: the name line from the name
    // texts held, the age and years from the person's dates, the partner
    // relations and the children counted.
    const std::int64_t p = Plaats(nummer);
    // Without a tree, as in an image that was not built, or for an unknown person, there is no
    // label.
    if (!m_boom || p < 0) return QString();
    const std::size_t i = std::size_t(p);
    const ControlePersoon& c = m_personen[i];
    QString naamRegel;
    // The name texts held cannot supply this name, so the line is fetched from the tree, with the
    // filter lifted.
    if (c.Achternaam == std::uint32_t(-1)) {
        // A surname number the tree reads as the filter's hidden name.
        const nsStirwen::PrivacyScope ongefilterd(false);
        const PERSOON_REC rec = m_boom->GeefPersoon(nummer);
        if (rec.Persoon.Nummer == 0) return QString();
        naamRegel = m_boom->PersoonRegel(rec, false);
    } else {
        naamRegel = PersoonRegelTekst(m_namen[m_naamKlasse[i]], m_tussenvoegsels.Van(c.Tussenvoegsel),
                                      m_achternamen.Van(c.Achternaam), false);
    }
    // What the label reads of the record: the four dates and two flags.
    PERSOON persoon(nummer);
    // Only these fields are filled in. If PersoonLabelTekst comes to read more of the record, it
    // must be added here.
    persoon.GeboorteDatum = c.Geboorte;
    persoon.DoopDatum = c.Doop;
    persoon.OverlijdensDatum = c.Overlijden;
    persoon.BegraafDatum = c.Begrafenis;
    persoon.ZetVlag(PersoonVlag::Overleden, c.Overleden);
    persoon.ZetVlag(PersoonVlag::Levenloos, c.Levenloos);

    // Kept per thread, so repeated calls reuse the memory and calls on different threads do not
    // share it. Old contents remain, so both lists are emptied on each call; Relaties does that
    // for lijst.
    thread_local std::vector<ControleRelatie> lijst;
    thread_local std::vector<LabelPartner> partners;
    Relaties(nummer, RelatiePartner, c.EigenVolgordePartners, lijst);
    partners.clear();
    for (const ControleRelatie& r : lijst) {
        // The tree's list leaves out a partner whose person record is missing.
        if (Plaats(r.AnderePersoon) < 0) continue;
        LabelPartner deel;
        const auto it = m_huwelijken.find(r.RelatieCode);
        // The build stores no empty events, so a code that is not found means an unknown form and
        // no dates.
        if (it == m_huwelijken.end()) {
            deel.Relatievorm = RelatievormOnbekend;
        } else {
            deel.Relatievorm = it->second.h.Relatievorm;
            // For the form RelatievormGeen the dates are left out, even when the event has them.
            if (deel.Relatievorm != RelatievormGeen) {
                deel.RelatieDatum = it->second.lijstDatum;
                deel.EindDatum = it->second.h.Einde;
            }
        }
        partners.push_back(deel);
    }
    // The number of children is the distance between two neighbouring starts: starts of 12 and 15
    // mean three. No list has to be made for it.
    const std::size_t kinderen = std::size_t(p) * kAantalSoorten + SoortPlaats(RelatieKind);
    return PersoonLabelTekst(std::move(naamRegel), persoon, partners,
                             std::int32_t(m_relStart[kinderen + 1] - m_relStart[kinderen]));
}

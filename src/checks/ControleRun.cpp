// A run of the data checks over the whole tree (see ControleRun.h).

#include "checks/ControleRun.h"

#include "base/Log.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "checks/ControleBeeld.h"
#include "person/PersoonVolgorde.h"
#include "person/RelatieIdx.h"
#include "platform/StwError.h"
#include "tree/Stamboom.h"

#include <QElapsedTimer>

#include <algorithm>
#include <exception>
#include <iterator>
#include <thread>
#include <unordered_map>
#include <utility>

namespace {

// Returns milliseconds with their fraction: 2,500,000 ns gives 2.5. An exception from the step
// passes through, and then no time is returned.
template <class Stap> double Getimed(Stap stap)
{
    QElapsedTimer klok;
    klok.start();
    stap();
    return static_cast<double>(klok.nsecsElapsed()) / 1e6;
}

} // namespace

ControleRun::ControleRun(Stamboom& boom, const ControleOpties& opties, bool testModus)
    : m_boom(boom), m_opties(opties), m_testModus(testModus)
{
    // Translated on the thread that makes the run, with the table of that moment.
    for (int soort = 0; soort < 4; ++soort)
        m_tekstOuders[soort] = RelatiecodeTekst(soort);
}

ControleRun::~ControleRun() = default;

// The numbers are the results of ControleerOuderRelatiecodes, so that result can index
// m_tekstOuders directly; 0, nothing wrong, has an empty text.
QString ControleRun::RelatiecodeTekst(int soort)
{
    switch (soort) {
    case 1:
        return Vertaal(QStringLiteral("Relatiecodes met ouders inconsistent"));
    case 2:
        return Vertaal(QStringLiteral("Relatiecode tussen de ouders inconsistent"));
    case 3:
        return Vertaal(QStringLiteral("Te veel biologische ouders"));
    default:
        return QString();
    }
}

// Gives 0 when the parent links of this sub-kind agree, else the number of the message. Two
// parents with codes 10 and 12 give 1. Both with code 10 give 0 if the first parent has a partner
// entry with code 10 to the second, and 2 if not. Three or more parents give 3 without a look at
// their codes.
int ControleRun::ControleerOuderRelatiecodes(const ControleBron& bron, std::uint32_t persoon, std::int32_t subsoort)
{
    std::vector<ControleRelatie> alle;
    bron.Relaties(persoon, RelatieOuder, false, alle);
    std::vector<ControleRelatie> ouders;
    for (const ControleRelatie& r : alle)
        if (r.Subsoort == subsoort) ouders.push_back(r);
    // With no parent or one there is nothing to compare. After the next test exactly two are left,
    // which the indexes 0 and 1 below rely on.
    if (ouders.size() <= 1) return 0;
    if (ouders.size() >= 3) return 3;
    if (ouders[0].RelatieCode != ouders[1].RelatieCode) return 1;
    std::vector<ControleRelatie> partners;
    // Only the first parent's partner list is consulted, and code and other person must match in
    // the same entry.
    bron.Relaties(ouders[0].AnderePersoon, RelatiePartner, false, partners);
    for (const ControleRelatie& p : partners)
        if (p.RelatieCode == ouders[0].RelatieCode && p.AnderePersoon == ouders[1].AnderePersoon) return 0;
    return 2;
}

// Runs the phases in a fixed order: image, ordering, person pass and, with the database option,
// the parent codes, relation codes and numbers. The findings stand in that order too. Later passes
// only append, so the row indexes kept in m_voorstellen by the person pass stay valid.
ControleAfloop ControleRun::Voer(ControleVoortgang& v)
{
    m_meldingen.clear();
    m_voorstellen.clear();
    m_volgorde.clear();
    m_fout.clear();
    m_tijden = ControleFaseTijden();
    const nsStirwen::PrivacyScope ongefilterd(false);
    const Nsprogrammasettings::TCheck& o = m_opties.Check;

    // The bar: the image (records read and its phases), the person pass and the
    // database passes; set again exactly once the image is known.
    const std::uint64_t slots = m_boom.AantalRecords(stwf::Persoon);
    // A first estimate only: the person list may hold fewer persons than the file, and all records
    // of the relation index are counted although only partner entries will be visited.
    const std::uint64_t personen = m_boom.Personenlijst().Count();
    v.positie.store(0);
    v.maximum.store(ControleBeeld::Stappen(slots, personen) + 4 * personen +
                    (o.Database ? 2 * personen + m_boom.AantalRecords(stwf::RelatieIdx) : 0));

    // The image lives as long as this call. The worker threads that read it are joined within
    // PersoonPas, so none outlives it.
    ControleBeeld beeld;
    ControleBeeldVoortgang beeldVoortgang;
    beeldVoortgang.afbreken = &v.afbreken;
    beeldVoortgang.stappen = &v.positie;
    // A test's hook between the image's phases keeps them one after the other.
    if (FaseHaak) beeldVoortgang.naFase = [this](int fase) { Haak(fase); };
    bool gebouwd = false;
    m_tijden.beeld = Getimed([&] { gebouwd = beeld.Bouw(m_boom, nullptr, &beeldVoortgang); });
    if (!gebouwd) {
        // A stop request takes precedence over a read failure, and m_fout then stays empty.
        if (beeld.Onderbroken() || Stop(v)) return ControleAfloop::Onderbroken;
        m_fout = beeld.Fout();
        return ControleAfloop::Mislukt;
    }
    // From here the bar's end is the present position plus the steps still to come. With 1,000
    // persons and no database checks that is 4,000 more: 3,000 for the ordering and 1,000 for the
    // person pass.
    const std::uint64_t n = beeld.AantalPersonen();
    // The ordering counts three steps per person (the copy one, the sort two).
    v.maximum.store(v.positie.load() + 3 * n + n +
                    (o.Database ? n + beeld.PartnerIngangen().size() + beeld.Records().size() : 0));

    bool geordend = false;
    m_tijden.volgorde = Getimed([&] { geordend = MaakVolgorde(v, beeld); });
    if (!geordend) return ControleAfloop::Onderbroken;
    Haak(NaVolgorde);
    if (Stop(v)) return ControleAfloop::Onderbroken;

    bool door = true;
    m_tijden.personen = Getimed([&] { door = PersoonPas(v, beeld); });
    if (o.Database) {
        if (door) m_tijden.ouderCodes = Getimed([&] { door = OuderCodes(v, beeld); });
        if (door) m_tijden.relatieCodes = Getimed([&] { door = RelatieCodes(v, beeld); });
        // Nummers returns nothing when it is stopped early; the stop test after the passes catches
        // that case.
        if (door) m_tijden.nummers = Getimed([&] { Nummers(v, beeld); });
    }
    if (!door || Stop(v)) return ControleAfloop::Onderbroken;
    return ControleAfloop::Klaar;
}

// Fills m_volgorde, the order in which the person and parent-code passes go through the tree and
// report. It is assigned only after a completed sort, so a stop leaves it empty.
bool ControleRun::MaakVolgorde(ControleVoortgang& v, const ControleBeeld& beeld)
{
    // Every person of the tree: the run's own copy of the stored records, read
    // in blocks between which the stop request is tested.
    const std::vector<std::uint32_t> nummers = beeld.Nummers();
    std::vector<PERSOON> personen;
    personen.reserve(nummers.size());
    std::vector<std::uint32_t> buitenLijst; // in the file, not in the person list
    std::vector<PERSOON_REC> blok;
    constexpr std::size_t kBlok = 4096;
    for (std::size_t begin = 0; begin < nummers.size(); begin += kBlok) {
        if (Stop(v)) return false;
        const std::size_t aantal = std::min(kBlok, nummers.size() - begin);
        m_boom.Personenlijst().Blok(nummers.data() + begin, aantal, blok, false);
        for (std::size_t i = 0; i < aantal; ++i) {
            // Number 0 marks a person the list did not deliver. It has no record here to sort on,
            // so its number is kept apart and still gets checked.
            if (blok[i].Persoon.Nummer == 0)
                buitenLijst.push_back(nummers[begin + i]);
            else
                personen.push_back(blok[i].Persoon);
        }
        v.positie.fetch_add(aantal, std::memory_order_relaxed);
    }
    blok.clear();
    blok.shrink_to_fit();
    // The sort moves pointers and not whole records. They point into personen, which must not grow
    // or be reassigned until the numbers have been taken over below.
    std::vector<const PERSOON*> geordend;
    geordend.reserve(personen.size());
    for (const PERSOON& p : personen)
        geordend.push_back(&p);
    PersoonSorteerTabel tabel = m_boom.SorteerTabel();
    // The duplicate test compares each person only with the next in the order. These keys bring
    // persons with like names and birth data together; the fill first clears the keys of the
    // tree's own sort table.
    if (m_opties.Check.Double) {
        tabel.fill(0);
        tabel[0] = SleutelAchternaam;
        tabel[1] = SleutelVoornaam;
        tabel[2] = SleutelGeboren;
        tabel[3] = SleutelGeboortePlaats;
    }
    // The callback both moves the bar and carries the stop request: a false answer ends the sort,
    // and the order is then not used.
    const bool door = SorteerPersonen(m_boom, tabel, geordend, [&](std::size_t stappen) {
        v.positie.fetch_add(stappen, std::memory_order_relaxed);
        return !Stop(v);
    });
    if (!door) return false;
    // Persons outside the list follow at the end by ascending number, which gives them a fixed
    // place.
    std::sort(buitenLijst.begin(), buitenLijst.end());
    m_volgorde.reserve(nummers.size());
    for (const PERSOON* p : geordend)
        m_volgorde.push_back(p->Nummer);
    m_volgorde.insert(m_volgorde.end(), buitenLijst.begin(), buitenLijst.end());
    // The sort counts two steps per person it ordered, the reading one per
    // person read: the rest of the ordering's share of the bar.
    v.positie.fetch_add(2 * (nummers.size() - geordend.size()), std::memory_order_relaxed);
    return true;
}

namespace {

// The findings of one block of the person pass, with the proposals' rows
// counted within the block.
struct PersoonBlok
{
    // Each block is written by the one thread that took it, so these fields need no lock; they are
    // read after the threads have been joined.
    std::vector<ControleMelding> meldingen;
    std::vector<ControleVoorstelRij> voorstellen;
    std::exception_ptr fout;
    // Stays false for a block that was broken off or never taken, so one test per block shows
    // whether the pass is complete.
    bool klaar = false;
};

} // namespace

bool ControleRun::PersoonPas(ControleVoortgang& v, const ControleBeeld& beeld)
{
    // The rules run on several threads, each on blocks of the order taken in
    // turn; the blocks' findings are joined in the order afterwards. A small
    // tree (one block) is checked on this thread alone.
    constexpr std::size_t kBlok = 4096;
    const std::size_t n = m_volgorde.size();
    // Rounded up: 10,000 persons make 3 blocks, the last of 1,808. Without persons there are no
    // blocks, and the pass succeeds at once.
    const std::size_t blokken = (n + kBlok - 1) / kBlok;
    std::vector<PersoonBlok> uitkomst(blokken);
    // Handing out block numbers through this counter gives each block to exactly one thread, while
    // a quick thread simply takes more of them.
    std::atomic<std::size_t> volgende{0};
    std::atomic<bool> mis{false};
    const bool dubbel = m_opties.Check.Double;

    const auto werk = [&] {
        // The privacy entry belongs to a thread, so the scope set in Voer does not reach the
        // helpers and each sets its own.
        const nsStirwen::PrivacyScope ongefilterd(false);
        // Every thread has its own checker; what they share is the image, which is only read.
        afControle controle(m_opties);
        controle.SetDataFile(&beeld);
        for (;;) {
            const std::size_t b = volgende.fetch_add(1);
            if (b >= blokken) return;
            PersoonBlok& blok = uitkomst[b];
            try {
                const std::size_t eind = std::min(n, (b + 1) * kBlok);
                std::size_t geteld = 0;
                for (std::size_t i = b * kBlok; i < eind; ++i) {
                    if (Stop(v) || mis.load(std::memory_order_relaxed)) break;
                    // Steps are added to the shared counter per 64 persons, to keep the threads
                    // from contending for it. The remainder follows after the loop: a block of
                    // 1,808 adds 28 times 64 and then 16.
                    if (++geteld == 64) {
                        v.positie.fetch_add(geteld, std::memory_order_relaxed);
                        geteld = 0;
                    }
                    const auto nummer = static_cast<std::int32_t>(m_volgorde[i]);
                    ControleUitkomst u = controle.Controleer(nummer);
                    if (!u.Leeg()) {
                        blok.meldingen.push_back(ControleRegels::PersoonRegels(nummer, u.Tekst(false)));
                        // The index is that of the finding just appended, counted within the
                        // block. The outcome is moved only here, after its text has been made.
                        if (u.Voorstel) blok.voorstellen.push_back({blok.meldingen.size() - 1, std::move(u)});
                    }
                    // The neighbour comes from the whole order and not from the block, so the pair
                    // at positions 4095 and 4096 is compared too, by the thread of the first
                    // block. The last person has no neighbour.
                    if (dubbel && i + 1 < n) {
                        const auto naast = static_cast<std::int32_t>(m_volgorde[i + 1]);
                        QString tekst = controle.CheckDuplicate(nummer, naast);
                        if (!tekst.isEmpty())
                            blok.meldingen.push_back(ControleRegels::Dubbel(nummer, naast, std::move(tekst)));
                    }
                    Haak(NaPersoon);
                }
                v.positie.fetch_add(geteld, std::memory_order_relaxed);
                // A stop or a failure elsewhere that is seen here marks even a fully checked block
                // as not done; the pass is then given up as a whole.
                blok.klaar = !Stop(v) && !mis.load(std::memory_order_relaxed);
            } catch (...) {
                // An exception that leaves a thread's function ends the program. It is therefore
                // kept with the block and thrown again on the calling thread, while mis makes the
                // other threads stop.
                blok.fout = std::current_exception();
                mis.store(true);
                return;
            }
        }
    };

    // hardware_concurrency may return 0 when the number is unknown.
    const unsigned kernen = std::max(1u, std::thread::hardware_concurrency());
    // No more threads than blocks, and at most 8. With 3 blocks on 16 cores it is 3: two helpers
    // and the calling thread.
    const std::size_t draden = std::min<std::size_t>({blokken, kernen, 8});
    if (draden <= 1) {
        werk();
    } else {
        std::vector<std::thread> helpers;
        helpers.reserve(draden - 1);
        for (std::size_t t = 1; t < draden; ++t)
            helpers.emplace_back(werk);
        werk();
        for (std::thread& t : helpers)
            t.join();
    }
    // Failures go before the completeness test; otherwise a failed pass would return false and
    // pass for a stop by the user. If several blocks failed, the first in the order is reported.
    for (const PersoonBlok& blok : uitkomst)
        if (blok.fout) std::rethrow_exception(blok.fout);
    for (const PersoonBlok& blok : uitkomst)
        if (!blok.klaar) return false;

    std::size_t totaal = 0;
    for (const PersoonBlok& blok : uitkomst)
        totaal += blok.meldingen.size();
    m_meldingen.reserve(totaal);
    for (PersoonBlok& blok : uitkomst) {
        // Taken before the block's findings are appended, to turn its row indexes into positions
        // in the whole list. If the first block has 5 findings, row 2 of the second becomes row 7.
        const std::size_t basis = m_meldingen.size();
        for (ControleVoorstelRij& r : blok.voorstellen)
            m_voorstellen.push_back({basis + r.Rij, std::move(r.Uitkomst)});
        std::move(blok.meldingen.begin(), blok.meldingen.end(), std::back_inserter(m_meldingen));
        // Releases the block's memory at once, so the findings are not held twice until the end.
        blok = PersoonBlok();
    }
    return true;
}

bool ControleRun::OuderCodes(ControleVoortgang& v, const ControleBeeld& beeld)
{
    for (const std::uint32_t nummer : m_volgorde) {
        if (Stop(v)) return false;
        v.positie.fetch_add(1, std::memory_order_relaxed);
        const int soort = ControleerOuderRelatiecodes(beeld, nummer, SubsoortBiologisch);
        if (soort != 0)
            m_meldingen.push_back(ControleRegels::OuderCodes(static_cast<std::int32_t>(nummer), beeld.Label(nummer),
                                                              m_tekstOuders[soort]));
        Haak(NaOuderCode);
    }
    return true;
}

// Checks that a relation code belongs to one couple, by comparing every partner entry with the
// first pair met under its code.
bool ControleRun::RelatieCodes(ControleVoortgang& v, const ControleBeeld& beeld)
{
    // The person is looked up before the label is asked, since an entry may name a person that
    // does not exist; that one gets the line with "Persoon onbekend".
    const auto regel = [&](std::uint32_t nummer) {
        ControlePersoon p;
        const std::optional<QString> label =
            beeld.Persoon(nummer, p) ? std::optional<QString>(beeld.Label(nummer)) : std::nullopt;
        return ControleRegels::PersoonOfOnbekend(label, static_cast<std::int32_t>(nummer));
    };
    const auto melding = [&](std::uint32_t a, std::uint32_t b, std::uint32_t code) {
        m_meldingen.push_back(ControleRegels::RelatiecodeNietUniek(static_cast<std::int32_t>(a),
                                                                   static_cast<std::int32_t>(b), regel(a),
                                                                   regel(b), code, m_testModus));
    };
    // The first pair seen with each code.
    std::unordered_map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> paren;
    const auto& ingangen = beeld.PartnerIngangen();
    // A couple normally has an entry from either side under one code, so about half as many codes
    // as entries are expected.
    paren.reserve(ingangen.size() / 2 + 1);
    for (const ControleBeeld::PartnerIngang& e : ingangen) {
        if (Stop(v)) return false;
        v.positie.fetch_add(1, std::memory_order_relaxed);
        // An existing pair is left as it is, so all later entries are compared with the first and
        // not with each other.
        const auto [plek, nieuw] = paren.try_emplace(e.Code, e.Persoon, e.Ander);
        if (!nieuw) {
            const auto [p, q] = plek->second;
            // The same couple seen from the other side is no clash. With code 7 on 1-2, 2-1 and
            // 3-4, the second entry passes and the third gives two rows, one for 1-2 and one for
            // 3-4.
            if (!((e.Persoon == p && e.Ander == q) || (e.Persoon == q && e.Ander == p))) {
                melding(p, q, e.Code);
                melding(e.Persoon, e.Ander, e.Code);
            }
        }
        Haak(NaRelatieCode);
    }
    return true;
}

// Finds numbers stored more than once by sorting a copy of the record list, so that equal numbers
// become neighbours.
void ControleRun::Nummers(ControleVoortgang& v, const ControleBeeld& beeld)
{
    std::vector<ControleBeeld::Record> records = beeld.Records();
    // The sort must be stable: the records come in slot order, and equal numbers have to keep it
    // for the previous record to be the earlier one. Three copies of a number give two rows, first
    // with second and second with third.
    std::stable_sort(records.begin(), records.end(),
                     [](const ControleBeeld::Record& a, const ControleBeeld::Record& b) { return a.Nummer < b.Nummer; });
    // One step per record: the first has no neighbour before it.
    if (!records.empty()) v.positie.fetch_add(1, std::memory_order_relaxed);
    for (std::size_t k = 1; k < records.size(); ++k) {
        if (Stop(v)) return;
        v.positie.fetch_add(1, std::memory_order_relaxed);
        if (records[k].Nummer == records[k - 1].Nummer) {
            const auto nummer = static_cast<std::int32_t>(records[k].Nummer);
            m_meldingen.push_back(ControleRegels::InternNummerNietUniek(
                nummer, beeld.RecordLabel(records[k]), beeld.RecordLabel(records[k - 1]), records[k - 1].Slot,
                records[k].Slot, m_testModus));
        }
        Haak(NaNummer);
    }
}

// Carries out the proposals in the tree and rewrites their rows to tell whether that succeeded. It
// has to come after Voer and before Afronden, which empties both lists. The result counts the
// persons actually marked.
std::size_t ControleRun::MarkeerVoorstellen(Stamboom& boom)
{
    std::size_t gemarkeerd = 0;
    for (const ControleVoorstelRij& voorstel : m_voorstellen) {
        const bool gelukt = voorstel.Uitkomst.Voorstel && afControle::MarkeerOverleden(boom, *voorstel.Uitkomst.Voorstel);
        if (gelukt) ++gemarkeerd;
        ControleMelding& melding = m_meldingen[voorstel.Rij];
        // The row is rebuilt in place, so its position and person stay the same; only the text
        // follows the outcome.
        melding = ControleRegels::PersoonRegels(melding.Regel.Persoon1, voorstel.Uitkomst.Tekst(gelukt));
    }
    return gemarkeerd;
}

// Writes the log of the run and hands over the rows. Only a completed run yields rows; after a
// failure or a stop the findings gathered so far are dropped. It empties the findings and
// proposals, so a second call has none left to return.
std::vector<CONTROLE_REGEL> ControleRun::Afronden(ControleAfloop afloop)
{
    std::vector<CONTROLE_REGEL> rijen;
    switch (afloop) {
    case ControleAfloop::Klaar:
        if (m_meldingen.empty()) {
            StwLog::Log(ControleRegels::GeenBevindingen());
            break;
        }
        rijen.reserve(m_meldingen.size());
        {
            // The log lines of a large run go out in blocks, in the same order;
            // each line is made only for its block.
            constexpr std::size_t kBlok = 4096;
            std::vector<QString> regels;
            regels.reserve(kBlok);
            for (ControleMelding& melding : m_meldingen) {
                // The log line is made from the row's text and must therefore come before the
                // move.
                regels.push_back(melding.Logregel());
                rijen.push_back(std::move(melding.Regel));
                if (regels.size() == kBlok) {
                    StwLog::LogAlle(regels);
                    regels.clear();
                }
            }
            // Writes what is left after the last full block; with 5,000 findings that is 904
            // lines.
            StwLog::LogAlle(regels);
        }
        StwLog::Log(ControleRegels::Einde());
        break;
    case ControleAfloop::Mislukt:
        StwLog::Log(QStringLiteral("Controle personen: ") + m_fout);
        StwLog::Log(ControleRegels::Einde());
        break;
    case ControleAfloop::Onderbroken:
    // A run without an end result is logged as interrupted.
    case ControleAfloop::Bezig:
        StwLog::Log(ControleRegels::Onderbroken());
        StwLog::Log(ControleRegels::Einde());
        break;
    }
    m_meldingen.clear();
    m_voorstellen.clear();
    return rijen;
}

ControleDraad::ControleDraad(Stamboom& boom, const ControleOpties& opties, bool testModus)
    : m_run(boom, opties, testModus)
{
}

// The thread works on m_run and m_voortgang, which are destroyed after this body, so it must have
// ended by then. The stop request comes first to keep the wait short; a thread still suspended is
// not waited for.
ControleDraad::~ControleDraad()
{
    // The owner stops and waits first; this is the last guard.
    m_voortgang.afbreken.store(true);
    if (!Suspended()) WaitFor();
}

// The text is read only once the outcome says failed. The thread writes m_fout before it stores
// that outcome, so the reader never meets a half-written text.
QString ControleDraad::Fout() const
{
    return m_afloop.load() == ControleAfloop::Mislukt ? m_fout : QString();
}

// Turns every exception into an outcome with a text, so that none leaves the thread.
void ControleDraad::Execute()
{
    // Starts as failed, so the handlers below need to set only the text.
    ControleAfloop afloop = ControleAfloop::Mislukt;
    try {
        afloop = m_run.Voer(m_voortgang);
        if (afloop == ControleAfloop::Mislukt) m_fout = m_run.Fout();
    } catch (const StwError& e) {
        m_fout = e.Message();
    } catch (const std::exception& e) {
        m_fout = QString::fromLocal8Bit(e.what());
    } catch (...) {
        m_fout = QStringLiteral("Onbekende fout");
    }
    // Gives a failure without a message of its own a text all the same.
    if (afloop == ControleAfloop::Mislukt && m_fout.isEmpty()) m_fout = QStringLiteral("Onbekende fout");
    // Must stay the last step: this store announces to other threads that the outcome and the
    // error text are ready.
    m_afloop.store(afloop);
}

#include "filemaint/Bestandherstel.h"

#include "filemaint/FoutTekst.h"
#include "filemaint/OnderhoudMarkering.h"

#include "base/DeveloperLog.h"
#include "base/Log.h"
#include "base/libMemory.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "platform/FileStream.h"
#include "platform/GehoudenMap.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "settings/Nsprogrammasettings.h"
#include "store/PackWissel.h"
#include "store/StilleFouten.h"
#include "store/StoreFileSupport.h"
#include "tree/OpschoonMarkering.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomIndexen.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

namespace {

std::mutex& StappenMutex()
{
    static std::mutex m;
    return m;
}
Bestandherstel::ExtraStap& KoppelingenStap()
{
    static Bestandherstel::ExtraStap stap;
    return stap;
}
Bestandherstel::ExtraStap& TekstenStap()
{
    static Bestandherstel::ExtraStap stap;
    return stap;
}

QString Num(std::int64_t n)
{
    return QString::number(n);
}

// Whether the file is to be packed; otherwise its "geen pack" line. A header
// that cannot be read ends the run (the counter's read throws).
template <class Rec> bool MoetPacken(Bestandherstel& w, DataFile<Rec>& data)
{
    const std::int32_t verwijderd = data.GetDeletedCount();
    const std::uint32_t totaal = data.Count();
    if (Bestandherstel::NeedsPack(static_cast<std::uint32_t>(verwijderd), totaal, w.PackFactor()))
        return true;
    w.Log(QStringLiteral("Bestandsherstel ") + data.GetAlias() + QStringLiteral(": geen pack, want ") +
          Num(verwijderd) + QStringLiteral(" verwijderde records van de ") + Num(totaal));
    return false;
}

// Holds the Stop button disabled for the length of a block.
class StopUit
{
public:
    explicit StopUit(Bestandherstel& w) : m_w(w) { m_w.StopMag(false); }
    ~StopUit() { m_w.StopMag(true); }
    StopUit(const StopUit&) = delete;
    StopUit& operator=(const StopUit&) = delete;

private:
    Bestandherstel& m_w;
};

// The words of an index step's log lines.
struct IndexStapTeksten
{
    const char* opschrift; // the step's caption
    const char* naam;      // "Bestandsherstel <naam>: ..."
    bool geheugenRegel;    // the step has an out-of-memory line
};

// The order of an index's entries and the field that holds the record number.
template <class Idx> struct IndexOrde
{
    std::int16_t (*orde)(const Idx&, const Idx&);
    std::uint32_t Idx::*record;
};

// Whether the entries stand in strictly rising index order: then they are the
// one order a sort would give them.
template <class Idx> bool StrikOplopend(const std::vector<Idx>& ingangen, const IndexOrde<Idx>& o)
{
    for (std::size_t i = 1; i < ingangen.size(); ++i)
        if (o.orde(ingangen[i - 1], ingangen[i]) >= 0) return false;
    return true;
}

// The order of the entries of the packed file (ingangen, by new slot) taken from
// the index of before: the pack keeps the slots' order, so the entry of the
// k-th kept slot takes the place the index gave that slot. Answers the new
// slots in index order, or nothing when that order is not certainly the sorted
// one: the index does not name every kept slot once with the same entry, or
// two entries do not rise strictly (a sort decides between equal ones).
template <class Idx>
std::optional<std::vector<std::uint32_t>> VolgordeVanIndex(IndexFile<Idx>& index, const std::vector<Idx>& ingangen,
                                                           std::uint32_t slotsVoor, const IndexOrde<Idx>& o)
{
    const auto n = static_cast<std::uint32_t>(ingangen.size());
    if (index.Count() != n) return std::nullopt;
    // The slots the index names, numbered in their order: the kept slots, when
    // the index matches the file (checked entry by entry below).
    std::vector<std::uint32_t> nieuw(slotsVoor, 0xFFFFFFFFu);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t slot = index[i].*o.record;
        if (slot >= slotsVoor || nieuw[slot] != 0xFFFFFFFFu) return std::nullopt;
        nieuw[slot] = 0;
    }
    for (std::uint32_t slot = 0, k = 0; slot < slotsVoor; ++slot)
        if (nieuw[slot] == 0) nieuw[slot] = k++;
    std::vector<std::uint32_t> volgorde;
    volgorde.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        Idx e = index[i];
        const std::uint32_t k = nieuw[e.*o.record];
        if (k >= n) return std::nullopt;
        e.*o.record = k;
        // Every kept slot is met once: the index names n distinct slots.
        if (std::memcmp(&e, &ingangen[k], sizeof(Idx)) != 0) return std::nullopt;
        if (!volgorde.empty() && o.orde(ingangen[volgorde.back()], e) >= 0) return std::nullopt;
        volgorde.push_back(k);
    }
    return volgorde;
}

// Puts the entries in the order volgorde names (entry i takes the place of
// entry volgorde[i]) where they stand: each cycle of the order is walked once,
// with one entry held aside.
template <class Idx> void ZetInVolgorde(std::vector<Idx>& ingangen, const std::vector<std::uint32_t>& volgorde)
{
    std::vector<bool> gedaan(ingangen.size(), false);
    for (std::size_t begin = 0; begin < ingangen.size(); ++begin) {
        if (gedaan[begin]) continue;
        const Idx opzij = ingangen[begin];
        std::size_t i = begin;
        for (;;) {
            gedaan[i] = true;
            const std::size_t van = volgorde[i];
            if (van == begin) {
                ingangen[i] = opzij;
                break;
            }
            ingangen[i] = ingangen[van];
            i = van;
        }
    }
}

// The pack of a data file whose records an index maps: the kept records go into
// the packed file (bewerk may rewrite a record's own slot field) while their
// entries are collected; once the packed file is in place the index is filled
// with them at once in index order and written once. That order is the slot
// order when the entries already rise in it, else the one the index of before
// shows (VolgordeVanIndex), else a sort's. A pack that fails before the
// exchange leaves file and index as they were; after it, file and index are
// brought together or the run fails.
template <class Rec, class Idx, class Ingang, class Bewerk>
void PackMetIndex(Bestandherstel& w, const IndexStapTeksten& t, std::int64_t maximum, DataFile<Rec>& data,
                  IndexFile<Idx>& index, const IndexOrde<Idx>& orde, Ingang ingang, Bewerk bewerk)
{
    w.BeginStap(QString::fromLatin1(t.opschrift), maximum);
    if (!MoetPacken(w, data)) return;
    const QString voor =
        QStringLiteral("Bestandsherstel ") + QString::fromLatin1(t.naam) + QStringLiteral(": ");
    w.Log(voor + QStringLiteral("pack bestand."));
    // The entries are sized before the file is touched.
    std::vector<Idx> ingangen;
    try {
        ingangen.reserve(data.Count());
    } catch (const std::bad_alloc&) {
        if (t.geheugenRegel) w.Log(voor + QStringLiteral("onvoldoende geheugen voor index."));
        return;
    }
    // Fresh entries, written once: on large pages, which take far fewer
    // first-touch faults (as the person records of the step before).
    AdviseLargePages(ingangen.data(), ingangen.capacity() * sizeof(Idx));
    const StopUit stop(w);
    const std::uint32_t slotsVoor = data.Count();
    const auto uitkomst = data.PackRecords(
        [&](Rec& record, std::uint32_t n) {
            bewerk(record, n);
            ingangen.push_back(ingang(record, n));
            w.StapVerder();
        },
        [&](std::uint32_t) {
            w.Log(voor + QStringLiteral("maak index."));
            return true;
        });
    if (uitkomst.stand == objDataFile::PackUitkomst::Stand::Ongewijzigd) return;
    if (uitkomst.stand == objDataFile::PackUitkomst::Stand::Kapot) throw StwError(uitkomst.fout);
    if (!data.SetDeletedCount(0))
        throw StwError(QStringLiteral("Kan fileheader niet schrijven in ") + data.GetAlias());
    const bool opSlot = StrikOplopend(ingangen, orde);
    std::optional<std::vector<std::uint32_t>> volgorde;
    if (!opSlot) volgorde = VolgordeVanIndex(index, ingangen, slotsVoor, orde);
    const auto n = static_cast<std::uint32_t>(ingangen.size());
    bool geschreven = false;
    if (opSlot || volgorde) {
        // The entries in index order are the array itself (put in that order
        // where they stand), which the index takes over as it is: no entry is
        // copied into fresh memory.
        if (volgorde) ZetInVolgorde(ingangen, *volgorde);
        auto houder = std::make_shared<std::vector<Idx>>(std::move(ingangen));
        char* const bytes = reinterpret_cast<char*>(houder->data());
        if (!index.TakeOrdered(std::move(houder), bytes, n))
            throw StwError(voor + QStringLiteral("onvoldoende geheugen voor index."));
        w.StapVerder(static_cast<std::int32_t>(n));
        w.Log(voor + QStringLiteral("sorteer index."));
        w.Log(voor + QStringLiteral("schrijf index."));
        // Not written: the index is read back from its file, as SortAndWrite does.
        geschreven = index.Write(false);
        if (!geschreven) static_cast<void>(index.Read());
    } else {
        if (!index.SetCount(0) || !index.Reserve(n))
            throw StwError(voor + QStringLiteral("onvoldoende geheugen voor index."));
        for (const Idx& e : ingangen) {
            if (!index.Append(e)) throw StwError(voor + QStringLiteral("onvoldoende geheugen voor index."));
            w.StapVerder();
        }
        w.Log(voor + QStringLiteral("sorteer index."));
        w.Log(voor + QStringLiteral("schrijf index."));
        geschreven = index.SortAndWrite();
    }
    if (!geschreven) throw StwError(QStringLiteral("Kan index niet schrijven: ") + index.GetAlias());
}

// The slots of items (kind 4 facts, 5 material) that no link names any more are
// deleted; answers how many. The stop flag ends the sweep early.
template <class Rec, class Link>
std::uint32_t Veeg(Bestandherstel& w, DataFile<Rec>& data, JoinFile<Link>& koppelingen, std::int32_t soort)
{
    // The numbers that are the first end of a link of the kind, from one pass
    // over the links read in blocks: a table by number below kTabel, a search
    // for a number above it.
    constexpr std::uint32_t kTabel = 1u << 26;
    constexpr std::uint32_t kBlok = 4096;
    std::vector<bool> genoemd;
    std::vector<Link> blok;
    for (std::uint32_t i = 0; i < koppelingen.Count(); i += kBlok) {
        koppelingen.LeesBlok(i, kBlok, blok);
        for (const Link& link : blok) {
            if (link.Soort1 != soort || link.Nummer1 >= kTabel) continue;
            if (link.Nummer1 >= genoemd.size())
                genoemd.resize(std::max<std::size_t>(link.Nummer1 + 1, genoemd.size() * 2));
            genoemd[link.Nummer1] = true;
        }
    }
    const auto heeftKoppeling = [&](std::uint32_t nummer) {
        if (nummer >= kTabel) return koppelingen.AantalMetSleutel(nummer, soort) > 0;
        return nummer < genoemd.size() && genoemd[nummer];
    };
    std::vector<std::uint32_t> weg;
    const int r = data.ReadAll([&](const Rec& record, std::uint32_t n, bool inUse) {
        if (!inUse || w.Gestopt()) return;
        if (!heeftKoppeling(static_cast<std::uint32_t>(record.Nummer))) weg.push_back(n);
    });
    if (r != objDataFile::LeesOk)
        throw StwError(QStringLiteral("Kan bestand niet lezen: ") + data.GetAlias());
    const SchrijfSessie sessie({&data});
    for (const std::uint32_t n : weg) {
        if (w.Gestopt()) break;
        if (!data.Delete(n, true))
            throw StwError(QStringLiteral("Kan record niet verwijderen in ") + data.GetAlias());
    }
    return static_cast<std::uint32_t>(weg.size());
}

// A person record of the packed file as the list holds it: its slot is the one
// it has in the file, and the colour flag stays only with a colour of its own.
PERSOON AlsInDeLijst(const PERSOON& record, std::uint32_t slot)
{
    PERSOON p = record;
    p.Slot = static_cast<std::int32_t>(slot);
    if (p.Kleur == 0 || static_cast<std::uint32_t>(p.Kleur) == 0xFF000008u)
        p.ZetVlag(PersoonVlag::KleurGebruiken, false);
    return p;
}

// The list brought to the packed person file where its records are, with the
// result Laad would give: every person of the list met once in the file, with
// the same record apart from the slot and the colour flag (AlsInDeLijst of
// both), gets the file's record and nothing else of before (kin codes,
// numbering) and the display order holds all persons. The person order reads
// neither the slot nor the colour flag, so the order stands; no record is
// copied into fresh memory. False, with the list partly brought up to date, when
// the list and the file differ otherwise: the caller then loads it anew. A file
// that cannot be read whole ends the run.
bool PersonenOpHunPlaats(Bestandherstel& w, objPersonenLijst& lijst, DataFile<PERSOON>& data, std::uint32_t inGebruik)
{
    // Numbers far above the count (a table by number would be mostly empty) take
    // the road of Laad.
    const std::uint32_t grens = lijst.NextFreeNumber();
    if (lijst.Count() != inGebruik || grens > std::uint64_t{inGebruik} * 4 + 1024) return false;
    std::vector<bool> gezien(grens, false);
    bool anders = false;
    std::uint32_t bijgewerkt = 0;
    const int r = data.ReadAll([&](const PERSOON& record, std::uint32_t n, bool inUse) {
        if (!inUse || anders) return;
        const std::uint32_t nummer = record.Nummer;
        if (nummer == 0 || nummer >= gezien.size() || gezien[nummer]) {
            anders = true;
            return;
        }
        gezien[nummer] = true;
        const PERSOON nieuw = AlsInDeLijst(record, n);
        const bool gevonden = lijst.Wijzig(nummer, [&](PERSOON_REC& p) {
            const PERSOON oud = AlsInDeLijst(p.Persoon, n);
            if (std::memcmp(&oud, &nieuw, sizeof(PERSOON)) != 0) {
                anders = true;
                return;
            }
            p = PERSOON_REC();
            p.Persoon = nieuw;
        });
        if (!gevonden) anders = true;
        if (!anders) ++bijgewerkt;
    });
    if (r != objDataFile::LeesOk) throw StwError(QStringLiteral("Pack persoon: onverwachte eof."));
    if (anders || bijgewerkt != inGebruik) return false;
    lijst.HerstelVolledigeLijst();
    // The bar moves once the list is whole, so that a load anew counts from the same place.
    w.StapVerder(static_cast<std::int32_t>(bijgewerkt));
    return true;
}

} // namespace

// ---- the worker

Bestandherstel::Bestandherstel(Stamboom& boom)
    : m_boom(boom),
      m_packFactor(static_cast<std::uint32_t>(Nsprogrammasettings::ProgramSettings.Main.PackFactor))
{
    nsStirwen::StoreThreadId = ThreadID();
}

Bestandherstel::~Bestandherstel()
{
    m_stop = true;
    WaitFor();
}

QString Bestandherstel::Fout() const
{
    std::lock_guard lock(m_mutex);
    return m_fout;
}

QString Bestandherstel::Opschrift() const
{
    std::lock_guard lock(m_mutex);
    return m_opschrift;
}

bool Bestandherstel::NeedsPack(std::uint32_t verwijderd, std::uint32_t totaal, std::uint32_t factor)
{
    return verwijderd != 0 && totaal != 0 &&
           std::uint64_t{verwijderd} * 100 >= std::uint64_t{factor} * totaal;
}

void Bestandherstel::ZetKoppelingenStap(ExtraStap stap)
{
    std::lock_guard lock(StappenMutex());
    KoppelingenStap() = std::move(stap);
}

void Bestandherstel::ZetTekstenStap(ExtraStap stap)
{
    std::lock_guard lock(StappenMutex());
    TekstenStap() = std::move(stap);
}

void Bestandherstel::Log(const QString& tekst)
{
    StwThread::Queue([tekst] { StwLog::Log(tekst); });
}

void Bestandherstel::Log(std::vector<QString> regels)
{
    if (regels.empty()) return;
    StwThread::Queue([regels = std::move(regels)] {
        for (const QString& regel : regels) StwLog::Log(regel);
    });
}

void Bestandherstel::BeginStap(const QString& opschrift, std::int64_t maximum)
{
    {
        std::lock_guard lock(m_mutex);
        m_opschrift = Vertaal(opschrift);
    }
    m_voortgang.BeginStap(maximum);
}

// ---- the marker

void Bestandherstel::SchrijfMarkering(const GehoudenMap& map)
{
    OnderhoudMarkering::Schrijf(map, kOpschoonMarkering, QByteArrayLiteral("Bestand opschonen\n"));
    m_markering = true;
}

void Bestandherstel::VerwijderMarkering(const GehoudenMap& map)
{
    if (!m_markering) return;
    // Every member file is on disk first: a tree in memory mode writes its images.
    if (!m_boom.IsDirect())
        for (abcFile* bestand : m_boom.Bestanden())
            if (bestand && !bestand->Flush())
                throw StwError(QStringLiteral("Kan bestand niet schrijven: ") + bestand->GetAlias());
    OnderhoudMarkering::Verwijder(map, kOpschoonMarkering);
    m_markering = false;
}

// ---- the run

void Bestandherstel::Execute()
{
    NameThreadForDebugging(QStringLiteral("Bestandherstel"));
    // The store's own messages of this thread go to the log: a failed run
    // shows one message, its own.
    const StilleFouten stil;
    struct Stap
    {
        std::function<void()> doe;
        std::int32_t verder;
    };
    const std::vector<Stap> stappen = {
        {[this] { PackPersonen(); }, 1},          {[this] { PackGeboorte(); }, 1},
        {[this] { PackOverlijden(); }, 1},        {[this] { PackHuwelijk(); }, 1},
        {[this] { PackGroepen(); }, 1},           {[this] { PackCondities(); }, 1},
        {[this] { ControleerKoppelingen(); }, 0}, {[this] { PackFeiten(); }, 1},
        {[this] { PackMateriaal(); }, 1},         {[this] { PackMatches(); }, 1},
        {[this] { PackValueAdd(); }, 1},          {[this] { PackTeksten(); }, 0},
    };
    // Stopped before it began (an owner that gave up): nothing is touched.
    if (m_stop) {
        m_afloop = OnderhoudAfloop::Gestopt;
        return;
    }
    try {
        // The working folder, held for the whole run: the marker and the
        // packs' companions are made and renamed relative to it.
        const PackMapHouder werkmap(m_boom.Werkmap());
        SchrijfMarkering(werkmap.Map());
        for (const Stap& stap : stappen) {
            stap.doe();
            TotaalVerder(stap.verder);
            if (m_stop) {
                // What was done stays done; the bars stay where they are.
                VerwijderMarkering(werkmap.Map());
                m_afloop = OnderhoudAfloop::Gestopt;
                return;
            }
        }
        VerwijderMarkering(werkmap.Map());
        m_afloop = OnderhoudAfloop::Gelukt;
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("Bestandherstel::Execute("), e);
        const QString reden = FoutTekst(e);
        {
            std::lock_guard lock(m_mutex);
            m_fout = reden;
        }
        StwLog::Log(QStringLiteral("Bestand opschonen: [FOUT] ") + reden);
        const QString melding =
            Vertaal(QStringLiteral("Tijdens het bestand opschonen is de volgende fout opgetreden:")) +
            QStringLiteral("\r\n\r\n") + reden + QStringLiteral("\r\n\r\n") +
            Vertaal(QStringLiteral("Herstart Stirwen om het probleem op te lossen. Zet een recente "
                                   "veiligheidskopie terug als het probleem zich dan nog steeds "
                                   "voordoet."));
        StwThread::Queue([melding] { StoreSupport::ShowError(melding); });
        m_afloop = OnderhoudAfloop::Mislukt;
    }
    // The end of a run that was not stopped: both bars full.
    {
        std::lock_guard lock(m_mutex);
        m_opschrift.clear();
    }
    m_voortgang.Vol();
}

// ---- the record steps

bool Bestandherstel::PackPersonen()
{
    objPersonenLijst& lijst = m_boom.Personenlijst();
    BeginStap(QStringLiteral("Personen"), std::int64_t{lijst.SortedCount()} * 2);
    if (!MoetPacken(*this, m_boom.Personen)) return false;
    Log(QStringLiteral("Bestandsherstel persoon: pack bestand"));
    const StopUit stop(*this);
    // No record changes on its way into the packed file, so the pack visits
    // none (no copy or comparison per record); the bar takes the kept records
    // at once.
    const auto uitkomst = m_boom.Personen.Pack({}, {});
    if (uitkomst.stand == objDataFile::PackUitkomst::Stand::Ongewijzigd) return false;
    if (uitkomst.stand == objDataFile::PackUitkomst::Stand::Kapot) throw StwError(uitkomst.fout);
    StapVerder(static_cast<std::int32_t>(uitkomst.behouden));
    // The list takes the packed file's records, read in blocks: where they are
    // when the list holds exactly the file's persons, else loaded anew.
    if (!PersonenOpHunPlaats(*this, lijst, m_boom.Personen, uitkomst.behouden)) {
        lijst.Clear();
        std::vector<PERSOON> personen;
        personen.reserve(uitkomst.behouden);
        // Fresh records, written once: on large pages as at opening.
        AdviseLargePages(personen.data(), personen.capacity() * sizeof(PERSOON));
        const int r = m_boom.Personen.ReadAll([&](const PERSOON& record, std::uint32_t n, bool inUse) {
            if (!inUse) return;
            personen.push_back(AlsInDeLijst(record, n));
            StapVerder();
        });
        if (r != objDataFile::LeesOk) throw StwError(QStringLiteral("Pack persoon: onverwachte eof."));
        lijst.LaadPersonen(std::move(personen));
    }
    if (!m_boom.Personen.SetDeletedCount(0))
        throw StwError(QStringLiteral("Kan fileheader niet schrijven in ") + m_boom.Personen.GetAlias());
    return true;
}

bool Bestandherstel::PackGeboorte()
{
    PackMetIndex(
        *this, {"Geboorte", "geboorte", true}, std::int64_t{m_boom.Geboortes.Count()} * 2, m_boom.Geboortes,
        m_boom.GeboorteIdx, {&StamboomOrde::Geboorte, &GEBOORTE_IDX::Record},
        [](const GEBOORTE& r, std::uint32_t n) {
            return GEBOORTE_IDX{static_cast<std::uint32_t>(r.Persoon), n};
        },
        [](GEBOORTE&, std::uint32_t) {});
    return true;
}

bool Bestandherstel::PackOverlijden()
{
    PackMetIndex(
        *this, {"Overlijden", "overlijden", true}, std::int64_t{m_boom.Overlijdens.Count()} * 2,
        m_boom.Overlijdens, m_boom.OverlijdenIdx, {&StamboomOrde::Overlijden, &OVERLIJDEN_IDX::Record},
        [](const OVERLIJDEN& r, std::uint32_t n) {
            return OVERLIJDEN_IDX{static_cast<std::uint32_t>(r.Persoon), n};
        },
        [](OVERLIJDEN&, std::uint32_t) {});
    return true;
}

bool Bestandherstel::PackHuwelijk()
{
    PackMetIndex(
        *this, {"Relatie", "huwelijk", true}, std::int64_t{m_boom.HuwelijkIdx.Count()} * 3, m_boom.Huwelijken,
        m_boom.HuwelijkIdx, {&StamboomOrde::Huwelijk, &HUWELIJK_IDX::Record},
        [](const HUWELIJK& r, std::uint32_t n) {
            // The entry as the tree writes it: the word at 16 stays 0.
            HUWELIJK_IDX e(static_cast<std::uint32_t>(r.RelatieCode));
            e.Persoon1 = static_cast<std::uint32_t>(r.Persoon1);
            e.Persoon2 = static_cast<std::uint32_t>(r.Persoon2);
            e.Record = n;
            return e;
        },
        [](HUWELIJK&, std::uint32_t) {});
    return true;
}

bool Bestandherstel::PackGroepen()
{
    PackMetIndex(
        *this, {"Groepen", "groep", true}, std::int64_t{m_boom.Groepen.Count()} * 2, m_boom.Groepen,
        m_boom.GroepIdx, {&StamboomOrde::Groep, &GROEP_IDX::Record},
        [](const GROEP& r, std::uint32_t n) {
            return GROEP_IDX{r.nummer, n};
        },
        // The record-number word follows the record to its new slot.
        [](GROEP& r, std::uint32_t n) { r.reserve = n; });
    return true;
}

bool Bestandherstel::PackCondities()
{
    PackMetIndex(
        *this, {"Condities", "conditie", false}, std::int64_t{m_boom.Condities.Count()} * 2, m_boom.Condities,
        m_boom.ConditieIdx, {&StamboomOrde::Conditie, &CONDITIE_IDX::Record},
        [](const Conditie<char16_t>& r, std::uint32_t n) {
            return CONDITIE_IDX{r.groep, n};
        },
        [](Conditie<char16_t>& r, std::uint32_t n) { r.SetRecordNummer(n); });
    return true;
}

void Bestandherstel::ControleerKoppelingen()
{
    ExtraStap stap;
    {
        std::lock_guard lock(StappenMutex());
        stap = KoppelingenStap();
    }
    if (stap) {
        stap(*this);
        return;
    }
    for (const char* opschrift :
         {"Materialenkoppeling", "Feitenkoppeling", "Bronnenkoppeling", "Groepenkoppeling"}) {
        BeginStap(QString::fromLatin1(opschrift), 0);
        Log(Vertaal(QString::fromLatin1(opschrift)) + QStringLiteral(": niet beschikbaar"));
    }
    TotaalVerder(3);
}

bool Bestandherstel::PackFeiten()
{
    BeginStap(QStringLiteral("Feiten"), std::int64_t{m_boom.Feiten.Count()} * 2);
    const std::uint32_t geveegd = Veeg(*this, m_boom.Feiten, m_boom.FeitKoppelingen, 4);
    const auto herlaad = [&] {
        {
            std::unique_lock lock(m_boom.FeitenSlot);
            m_boom.FeitenLijst.Clear(true);
        }
        if (!m_boom.VulFeitenlijst()) throw StwError(QStringLiteral("Pack feiten: onverwachte eof."));
    };
    if (!MoetPacken(*this, m_boom.Feiten)) {
        // Swept facts leave the list too.
        if (geveegd > 0) herlaad();
        return false;
    }
    Log(QStringLiteral("Bestandsherstel feiten: pack bestand."));
    const StopUit stop(*this);
    const auto uitkomst = m_boom.Feiten.PackRecords([&](FEIT&, std::uint32_t) { StapVerder(); }, {});
    if (uitkomst.stand == objDataFile::PackUitkomst::Stand::Kapot) throw StwError(uitkomst.fout);
    herlaad();
    if (uitkomst.stand == objDataFile::PackUitkomst::Stand::Ongewijzigd) return false;
    StapVerder(static_cast<std::int32_t>(uitkomst.behouden));
    if (!m_boom.Feiten.SetDeletedCount(0))
        throw StwError(QStringLiteral("Kan fileheader niet schrijven in ") + m_boom.Feiten.GetAlias());
    Log(QStringLiteral("Bestandsherstel feiten: sorteer index."));
    return true;
}

bool Bestandherstel::PackMateriaal()
{
    BeginStap(QStringLiteral("Materiaal"), std::int64_t{m_boom.MateriaalRecords.Count()} * 3);
    const std::uint32_t geveegd = Veeg(*this, m_boom.MateriaalRecords, m_boom.MateriaalKoppelingen, 5);
    const auto herlaad = [&] {
        {
            std::unique_lock lock(m_boom.MateriaalSlot);
            m_boom.Materiaal.Clear(true);
        }
        if (!m_boom.VulMateriaallijst()) throw StwError(QStringLiteral("Pack archive: onverwachte eof."));
    };
    if (!MoetPacken(*this, m_boom.MateriaalRecords)) {
        if (geveegd > 0) herlaad();
        return false;
    }
    Log(QStringLiteral("Bestandsherstel materiaal: pack bestand."));
    const StopUit stop(*this);
    // Every item carries its new slot in its record.
    const auto uitkomst = m_boom.MateriaalRecords.PackRecords(
        [&](ARCHIVE& r, std::uint32_t n) {
            r.Slot = static_cast<std::int32_t>(n);
            StapVerder();
        },
        {});
    if (uitkomst.stand == objDataFile::PackUitkomst::Stand::Kapot) throw StwError(uitkomst.fout);
    herlaad();
    if (uitkomst.stand == objDataFile::PackUitkomst::Stand::Ongewijzigd) return false;
    StapVerder(static_cast<std::int32_t>(uitkomst.behouden));
    if (!m_boom.MateriaalRecords.SetDeletedCount(0))
        throw StwError(QStringLiteral("Kan fileheader niet schrijven in ") +
                       m_boom.MateriaalRecords.GetAlias());
    Log(QStringLiteral("Bestandsherstel materiaal: sorteer index."));
    return true;
}

bool Bestandherstel::PackMatches()
{
    PackMetIndex(
        *this, {"Matches", "match", true}, std::int64_t{m_boom.Matches.Count()} * 2, m_boom.Matches,
        m_boom.MatchIdx, {&StamboomOrde::Match, &MyHeritageMatchIndex::Derde},
        [](const MyHeritageMatch& r, std::uint32_t n) {
            return MyHeritageMatchIndex{static_cast<std::uint32_t>(r.personNumber), r.kind, n};
        },
        [](MyHeritageMatch&, std::uint32_t) {});
    return true;
}

bool Bestandherstel::PackValueAdd()
{
    PackMetIndex(
        *this, {"Match values", "value add", true}, std::int64_t{m_boom.ValueAdds.Count()} * 2,
        m_boom.ValueAdds, m_boom.ValueAddIdx, {&StamboomOrde::ValueAdd, &MyHeritageValueAddIndex::Vierde},
        [](const MyHeritageValueAdd& r, std::uint32_t n) {
            return MyHeritageValueAddIndex{static_cast<std::uint32_t>(r.personNumber), r.kind, r.matchType,
                                           n};
        },
        [](MyHeritageValueAdd&, std::uint32_t) {});
    return true;
}

void Bestandherstel::PackTeksten()
{
    ExtraStap stap;
    {
        std::lock_guard lock(StappenMutex());
        stap = TekstenStap();
    }
    if (stap) {
        stap(*this);
        return;
    }
    BeginStap(QStringLiteral("Tekstbestanden"), 0);
    Log(Vertaal(QStringLiteral("Tekstbestanden")) + QStringLiteral(": niet beschikbaar"));
    TotaalVerder(26);
}

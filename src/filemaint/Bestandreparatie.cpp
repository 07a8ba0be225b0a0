#include "filemaint/Bestandreparatie.h"

#include "filemaint/FoutTekst.h"
#include "filemaint/OnderhoudMarkering.h"

#include "base/DeveloperLog.h"
#include "base/Log.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "dates/DateOrder.h"
#include "filemaint/MateriaalMap.h"
#include "platform/FileStream.h"
#include "platform/GehoudenMap.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "store/PackWissel.h"
#include "store/StilleFouten.h"
#include "store/StoreFileSupport.h"
#include "tree/BoomLezers.h"
#include "tree/OpschoonMarkering.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomReparatie.h"
#include "tree/nsStamboomSettings.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <thread>
#include <utility>

namespace {

std::mutex& HaakMutex()
{
    static std::mutex m;
    return m;
}
Bestandreparatie::StapHaak& Haak()
{
    static Bestandreparatie::StapHaak haak;
    return haak;
}

QString Num(std::int64_t n)
{
    return QString::number(n);
}

// A person record's moment: its change date and time, or its creation date and
// time when the creation date is the later one; dates in their sort order,
// times as signed numbers.
struct Moment
{
    std::uint64_t datum;
    std::int32_t tijd;
};
Moment MomentVan(const PERSOON& p)
{
    if (CompareDateValues(p.AanmaakDatum, p.WijzigDatum) > 0)
        return {DateSortKey(p.AanmaakDatum), static_cast<std::int32_t>(p.AanmaakTijd)};
    return {DateSortKey(p.WijzigDatum), static_cast<std::int32_t>(p.WijzigTijd)};
}

// The index without the entries that name a slot in weg (a bit per slot), or,
// with a test of its own, without the entries it picks (asked once per entry,
// in index order). The kept entries keep their order; the index is written
// once. Answers how many went.
template <class Idx, class Weg> std::uint32_t DunIndexUit(IndexFile<Idx>& index, Weg weg)
{
    // The entries that go are marked in one pass over the entries where they
    // stand, and leave in one pass, block by block: a block without one is
    // not touched, and a block in the map of the file that loses one moves
    // into memory of its own (on large pages) instead of writing the map.
    // They are counted as they are marked: a second pass over the flags,
    // one bit at a time, would cost about as much as the marking.
    std::uint32_t weggehaald = 0;
    const std::vector<bool> gaan = index.Mark([&](const Idx& e) {
        const bool gaat = weg(e);
        weggehaald += gaat ? 1u : 0u;
        return gaat;
    });
    if (weggehaald == 0) return 0;
    if (index.DeleteMarked(gaan) != std::int64_t{weggehaald})
        throw StwError(QStringLiteral("Kan index niet bijwerken: ") + index.GetAlias());
    return weggehaald;
}

// A bit per slot.
class SlotSet
{
public:
    explicit SlotSet(std::uint32_t aantal) : m_bits((std::size_t(aantal) + 63) / 64, 0) {}
    void Zet(std::uint32_t n) { m_bits[n / 64] |= std::uint64_t{1} << (n % 64); }
    bool Bevat(std::uint32_t n) const
    {
        return n / 64 < m_bits.size() && (m_bits[n / 64] >> (n % 64)) & 1u;
    }

private:
    std::vector<std::uint64_t> m_bits;
};

} // namespace

// ---- the walk of the material folder

struct Bestandreparatie::MateriaalWandeling
{
    MateriaalMap map;
    std::atomic<bool> opgeven{false};
    std::exception_ptr fout;
    std::thread draad;

    // The walk as it stands once it ended; what it threw is thrown here.
    MateriaalMap& Wacht()
    {
        if (draad.joinable()) draad.join();
        if (fout) std::rethrow_exception(std::exchange(fout, nullptr));
        return map;
    }
    ~MateriaalWandeling()
    {
        opgeven = true;
        if (draad.joinable()) draad.join();
    }
};

void Bestandreparatie::BeginMateriaalWandeling()
{
    // Only when step 5 will walk: a material folder and material slots.
    if (m_materiaalMap.isEmpty()) return;
    const std::uint32_t slots = m_boom.MateriaalRecords.Count();
    if (slots == 0) return;
    auto wandeling = std::make_unique<MateriaalWandeling>();
    MateriaalWandeling* w = wandeling.get();
    w->draad = std::thread([this, w, map = m_materiaalMap, slots] {
        StwThread::NameThreadForDebugging(QStringLiteral("Materiaalmap lezen"));
        try {
            w->map.Lees(map, [this, w] { return w->opgeven.load() || Gestopt(); }, slots);
        } catch (...) {
            w->fout = std::current_exception();
        }
    });
    m_wandeling = std::move(wandeling);
}

// ---- the worker

Bestandreparatie::Bestandreparatie(Stamboom& boom) : m_boom(boom), m_materiaalMap(nsStamboomSettings::Path())
{
    m_voortgang.totaalMaximum = kStappen;
    nsStirwen::StoreThreadId = ThreadID();
    // Existence is never judged through the privacy filter.
    nsStirwen::ZetPrivacyPerThread(ThreadID(), false);
}

Bestandreparatie::~Bestandreparatie()
{
    m_stop = true;
    WaitFor();
}

QString Bestandreparatie::Fout() const
{
    std::lock_guard lock(m_mutex);
    return m_fout;
}

QString Bestandreparatie::Opschrift() const
{
    std::lock_guard lock(m_mutex);
    return m_opschrift;
}

Bestandreparatie::StapHaak Bestandreparatie::ZetStapHaak(StapHaak haak)
{
    std::lock_guard lock(HaakMutex());
    StapHaak vorige = std::move(Haak());
    Haak() = std::move(haak);
    return vorige;
}

void Bestandreparatie::Log(const QString& tekst)
{
    StwLog::Log(tekst);
}

void Bestandreparatie::BeginStap(const QString& opschrift, std::int64_t maximum)
{
    {
        std::lock_guard lock(m_mutex);
        m_opschrift = Vertaal(opschrift);
    }
    m_voortgang.BeginStap(maximum);
}

void Bestandreparatie::ZetStapPositie(std::int64_t positie)
{
    m_voortgang.stapPositie = static_cast<std::int32_t>(std::clamp<std::int64_t>(positie, 0, 0x7FFFFFFF));
}

bool Bestandreparatie::Bestaat(std::uint32_t persoon) const
{
    if (m_alsBits) return persoon / 64 < m_bits.size() && (m_bits[persoon / 64] >> (persoon % 64)) & 1u;
    return std::binary_search(m_nummers.begin(), m_nummers.end(), persoon);
}

void Bestandreparatie::ZetBestaande(std::vector<std::uint32_t> nummers)
{
    // Step 1 hands them over in order already.
    if (!std::is_sorted(nummers.begin(), nummers.end())) std::sort(nummers.begin(), nummers.end());
    m_bits.clear();
    m_nummers.clear();
    const std::uint32_t hoogste = nummers.empty() ? 0 : nummers.back();
    // A bit per number up to the highest while that costs no more than eight
    // bytes per person; else a search in the ordered numbers.
    m_alsBits = std::uint64_t{hoogste} / 64 + 1 <= std::max<std::uint64_t>(nummers.size(), 1024);
    if (m_alsBits) {
        m_bits.assign(std::size_t(hoogste) / 64 + 1, 0);
        for (const std::uint32_t n : nummers) m_bits[n / 64] |= std::uint64_t{1} << (n % 64);
    } else {
        m_nummers = std::move(nummers);
    }
}

// ---- the marker and the closing flush

void Bestandreparatie::SchrijfMarkering(const GehoudenMap& map)
{
    OnderhoudMarkering::Schrijf(map, kReparatieMarkering, QByteArrayLiteral("Bestandscontrole en -reparatie\n"));
    m_markering = true;
}

void Bestandreparatie::VerwijderMarkering(const GehoudenMap& map)
{
    if (!m_markering) return;
    OnderhoudMarkering::Verwijder(map, kReparatieMarkering);
    m_markering = false;
}

void Bestandreparatie::GeefStatusTerug()
{
    {
        // While the marker stands, a kill anywhere in the flush sets the whole
        // working folder aside at the next opening: the data files and text
        // stores then take only their changed stretches, in place, each synced
        // before the marker goes.
        std::optional<FlushInPlaceScope> opZijnPlaats;
        if (m_markering) opZijnPlaats.emplace();
        if (!m_boom.IsDirect() && !m_boom.ZetStatus(true, true))
            throw StwError(QStringLiteral("Kan de bestanden van de stamboom niet wegschrijven"));
    }
    // A tree that ran in memory mode before gets it back, every file written.
    if (!m_vorigDirect && !m_boom.ZetStatus(false, false))
        throw StwError(QStringLiteral("Kan de stamboom niet terugzetten in geheugenmodus"));
}

// ---- the run

void Bestandreparatie::Execute()
{
    NameThreadForDebugging(QStringLiteral("Bestandsreparatie"));
    // The store's own messages of this thread go to the log: a failed run
    // shows one message, its own.
    const StilleFouten stil;
    using Stap = void (Bestandreparatie::*)();
    static constexpr Stap kStapLijst[kStappen] = {
        &Bestandreparatie::RepareerPersonen,         &Bestandreparatie::RepareerGeboorte,
        &Bestandreparatie::RepareerRelaties,         &Bestandreparatie::RepareerOverlijden,
        &Bestandreparatie::RepareerMateriaal,        &Bestandreparatie::RepareerMateriaalVolgorde,
        &Bestandreparatie::RepareerKoppelingen,      &Bestandreparatie::RepareerMatches,
        &Bestandreparatie::RepareerMatchValues,      &Bestandreparatie::RepareerGroepkoppelingen,
    };
    // Stopped before it began (an owner that gave up): nothing is touched.
    if (m_stop) {
        m_afloop = OnderhoudAfloop::Gestopt;
        return;
    }
    StapHaak haak;
    {
        std::lock_guard lock(HaakMutex());
        haak = Haak();
    }
    m_vorigDirect = m_boom.IsDirect();
    // The walk of the material folder ends with the run, however it ends.
    struct WandelingEinde
    {
        std::unique_ptr<MateriaalWandeling>& wandeling;
        ~WandelingEinde() { wandeling.reset(); }
    } wandelingEinde{m_wandeling};
    try {
        // The working folder, held for the whole run: the marker and the
        // packs' companions are made and renamed relative to it.
        const PackMapHouder werkmap(m_boom.Werkmap());
        SchrijfMarkering(werkmap.Map());
        // The workers that read the tree's files stop on the main thread,
        // where they were started, before the files change mode.
        StwThread::Synchronize([this] { BoomLezers::StopWerkers(m_boom); });
        if (!m_boom.ZetStatus(false, false))
            throw StwError(QStringLiteral("Kan de stamboom niet in geheugenmodus zetten"));
        BeginMateriaalWandeling();
        for (int stap = 1; stap <= kStappen; ++stap) {
            if (haak) haak(stap, false);
            (this->*kStapLijst[stap - 1])();
            if (haak) haak(stap, true);
            m_voortgang.totaalPositie.fetch_add(1);
            if (m_stop) {
                // What was done stays done, on disk; the bars stay where they are.
                GeefStatusTerug();
                VerwijderMarkering(werkmap.Map());
                m_afloop = OnderhoudAfloop::Gestopt;
                return;
            }
        }
        GeefStatusTerug();
        VerwijderMarkering(werkmap.Map());
        m_afloop = OnderhoudAfloop::Gelukt;
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("Bestandreparatie::Execute"), e);
        const QString reden = FoutTekst(e);
        {
            std::lock_guard lock(m_mutex);
            m_fout = reden;
        }
        Log(QStringLiteral("Bestandscontrole en -reparatie: [FOUT] ") + reden);
        const QString melding =
            Vertaal(QStringLiteral("Tijdens de bestandscontrole en -reparatie is de volgende fout opgetreden:")) +
            QStringLiteral("\r\n\r\n") + reden + QStringLiteral("\r\n\r\n") +
            Vertaal(QStringLiteral("Herstart Stirwen om het probleem op te lossen. Zet een recente "
                                   "veiligheidskopie terug als het probleem zich dan nog steeds "
                                   "voordoet."));
        StwThread::Queue([melding] { StoreSupport::ShowError(melding); });
        // The files are written all the same, so memory and disk agree; the
        // marker stays, and the tree as saved comes back.
        try {
            if (m_boom.IsDirect() != m_vorigDirect) GeefStatusTerug();
        } catch (const std::exception& nog) {
            DeveloperLogException(QStringLiteral("Bestandreparatie::Execute"), nog);
            Log(QStringLiteral("Bestandscontrole en -reparatie: [FOUT] ") + FoutTekst(nog));
        }
        m_afloop = OnderhoudAfloop::Mislukt;
    }
    // The end of a run that was not stopped: both bars full.
    {
        std::lock_guard lock(m_mutex);
        m_opschrift.clear();
    }
    m_voortgang.Vol();
}

// ---- step 1: persons

void Bestandreparatie::RepareerPersonen()
{
    objPersonenLijst& lijst = m_boom.Personenlijst();
    BeginStap(QStringLiteral("Personen"), lijst.SortedCount());
    Log(QStringLiteral("Bestandsreparatie persoon: controleer op dubbelen en verweesde records"));

    // Every record in use as one key, its number above its slot: the keys
    // order by number, then slot. Among equal numbers the latest moment comes
    // first, and of equal moments the earlier slot: the first of each number stays.
    const auto nummerVan = [](std::uint64_t sleutel) { return static_cast<std::uint32_t>(sleutel >> 32); };
    const auto slotVan = [](std::uint64_t sleutel) { return static_cast<std::uint32_t>(sleutel); };
    const auto sleutelVan = [](std::uint32_t nummer, std::uint32_t slot) {
        return std::uint64_t{nummer} << 32 | slot;
    };
    std::vector<std::uint64_t> sleutels;
    sleutels.reserve(m_boom.Personen.Count());
    int r = m_boom.Personen.ReadAll([&](const PERSOON& p, std::uint32_t n, bool inUse) {
        if (inUse) sleutels.push_back(sleutelVan(p.Nummer, n));
    });
    if (r != objDataFile::LeesOk) throw StwError(QStringLiteral("Kan bestand niet lezen: ") + m_boom.Personen.GetAlias());
    // First by number and slot. A person file is mostly in number order
    // already (new persons are appended with the next number): the records
    // that keep the numbers rising stay where they are, and only the others
    // are ordered and merged in, from the back into the room they left.
    {
        std::vector<std::uint64_t> uitzonderingen;
        std::size_t behouden = 0;
        for (std::size_t i = 0; i < sleutels.size(); ++i) {
            if (behouden == 0 || nummerVan(sleutels[i]) > nummerVan(sleutels[behouden - 1]))
                sleutels[behouden++] = sleutels[i];
            else
                uitzonderingen.push_back(sleutels[i]);
        }
        if (!uitzonderingen.empty()) {
            // Of every number at most one record stays in the rising run, so the
            // run is in order as it is; no two keys are equal (slots differ).
            std::sort(uitzonderingen.begin(), uitzonderingen.end());
            std::size_t a = behouden, b = uitzonderingen.size(), k = sleutels.size();
            while (b > 0) {
                if (a > 0 && sleutels[a - 1] > uitzonderingen[b - 1])
                    sleutels[--k] = sleutels[--a];
                else
                    sleutels[--k] = uitzonderingen[--b];
            }
        }
    }
    // Then the records of a number that comes more than once by their moments:
    // the latest first, of equal moments the earlier slot.
    struct MetMoment
    {
        std::uint32_t slot;
        std::uint64_t datum;
        std::int32_t tijd;
    };
    const auto voor = [](const MetMoment& a, const MetMoment& b) {
        if (a.datum != b.datum) return a.datum > b.datum;
        if (a.tijd != b.tijd) return a.tijd > b.tijd;
        return a.slot < b.slot;
    };
    std::vector<MetMoment> groep;
    for (std::size_t i = 0; i < sleutels.size();) {
        const std::uint32_t nummer = nummerVan(sleutels[i]);
        std::size_t eind = i + 1;
        while (eind < sleutels.size() && nummerVan(sleutels[eind]) == nummer)
            ++eind;
        if (eind - i > 1) {
            groep.clear();
            for (std::size_t j = i; j < eind; ++j) {
                PERSOON p;
                if (m_boom.Personen.LeesRecordUitDataBestand(p, slotVan(sleutels[j])) != objDataFile::LeesOk)
                    throw StwError(QStringLiteral("Kan record niet lezen in ") + m_boom.Personen.GetAlias());
                const Moment m = MomentVan(p);
                groep.push_back({slotVan(sleutels[j]), m.datum, m.tijd});
            }
            std::sort(groep.begin(), groep.end(), voor);
            for (std::size_t j = i; j < eind; ++j)
                sleutels[j] = sleutelVan(nummer, groep[j - i].slot);
        }
        i = eind;
    }

    std::uint32_t dubbelen = 0, verweesd = 0;
    // The list holds one record per number, loaded when the tree was opened
    // and kept by every change the tree makes. While it holds, of every number
    // that came twice, the record that stays as the file holds it, it is left
    // as it is; else it is read anew at the end.
    bool lijstAnders = false;
    std::vector<std::uint32_t> nummers;
    nummers.reserve(sleutels.size());
    for (std::size_t i = 0; i < sleutels.size() && !m_stop;) {
        std::size_t eind = i + 1;
        while (eind < sleutels.size() && nummerVan(sleutels[eind]) == nummerVan(sleutels[i])) ++eind;
        if (eind - i > 1 && !lijstAnders) {
            const std::optional<PERSOON_REC> inLijst = lijst.Find(nummerVan(sleutels[i]));
            PERSOON blijft;
            lijstAnders =
                !inLijst || static_cast<std::uint32_t>(inLijst->Persoon.Slot) != slotVan(sleutels[i]) ||
                m_boom.Personen.LeesRecordUitDataBestand(blijft, slotVan(sleutels[i])) != objDataFile::LeesOk;
            if (!lijstAnders) {
                blijft.Slot = inLijst->Persoon.Slot;
                lijstAnders = std::memcmp(&blijft, &inLijst->Persoon, sizeof blijft) != 0;
            }
        }
        // The others of the number lose their slots; what other files hold under
        // the number stays with the one that stays.
        for (std::size_t j = i + 1; j < eind; ++j) {
            if (!m_boom.Personen.Delete(slotVan(sleutels[j]), true))
                throw StwError(QStringLiteral("Kan record niet verwijderen in ") + m_boom.Personen.GetAlias());
            ++dubbelen;
        }
        if (nummerVan(sleutels[i]) == 0) {
            // The record without a number goes with everything stored under 0.
            PERSOON_REC nul;
            if (m_boom.Personen.LeesRecordUitDataBestand(nul.Persoon, slotVan(sleutels[i])) != objDataFile::LeesOk)
                throw StwError(QStringLiteral("Kan record niet lezen in ") + m_boom.Personen.GetAlias());
            nul.Persoon.Slot = static_cast<std::int32_t>(slotVan(sleutels[i]));
            if (!m_boom.PersoonGegevensVerwijderen(nul))
                throw StwError(QStringLiteral("Bestandsreparatie persoon: persoon 0 kan niet verwijderd worden"));
            ++verweesd;
            lijstAnders = true;
        } else {
            nummers.push_back(nummerVan(sleutels[i]));
        }
        StapVerder(static_cast<std::int32_t>(eind - i));
        i = eind;
    }
    Log(QStringLiteral("Bestandsreparatie persoon: ") + Num(dubbelen) + QStringLiteral(" dubbelen verwijderd en ") +
        Num(verweesd) + QStringLiteral(" verweesde records verwijderd"));

    // A stop leaves numbers unvisited, and a list that does not hold one record
    // of every number the file holds is not the file's: both read it anew.
    lijstAnders = lijstAnders || m_stop || lijst.Count() != nummers.size();
    if (!lijstAnders) {
        // The numbers came in order, each once.
        ZetBestaande(std::move(nummers));
        return;
    }
    // The list is read anew from the file, once, in blocks, and ordered once
    // by the tree's own person order.
    std::vector<PERSOON> personen;
    personen.reserve(sleutels.size());
    nummers.clear();
    r = m_boom.Personen.ReadAll([&](const PERSOON& record, std::uint32_t n, bool inUse) {
        if (!inUse) return;
        PERSOON& p = personen.emplace_back(record);
        p.Slot = static_cast<std::int32_t>(n);
        nummers.push_back(record.Nummer);
    });
    if (r != objDataFile::LeesOk) throw StwError(QStringLiteral("Kan bestand niet lezen: ") + m_boom.Personen.GetAlias());
    lijst.LaadPersonen(std::move(personen));
    ZetBestaande(std::move(nummers));
}

// ---- steps 2, 4, 8 and 9: records of persons that do not exist

namespace {

// Deletes the slots in use whose person does not exist, then the index entries
// of those slots; answers how many. Slots read after a stop are left alone.
template <class Rec, class Idx, class Persoon, class Slot, class Bestaat, class Verder, class Gestopt>
std::uint32_t VerweesdeRecords(DataFile<Rec>& data, IndexFile<Idx>& index, Persoon persoonVan, Slot slotVan,
                               Bestaat bestaat, Verder verder, Gestopt gestopt)
{
    std::vector<std::uint32_t> weg;
    const int r = data.ReadAll([&](const Rec& record, std::uint32_t n, bool inUse) {
        if (!inUse || gestopt()) return;
        if (!bestaat(persoonVan(record))) weg.push_back(n);
        verder();
    });
    if (r != objDataFile::LeesOk) throw StwError(QStringLiteral("Kan bestand niet lezen: ") + data.GetAlias());
    if (weg.empty()) return 0;
    SlotSet slots(data.Count());
    for (const std::uint32_t n : weg) {
        if (!data.Delete(n, true))
            throw StwError(QStringLiteral("Kan record niet verwijderen in ") + data.GetAlias());
        slots.Zet(n);
    }
    DunIndexUit(index, [&](const Idx& e) { return slots.Bevat(slotVan(e)); });
    return static_cast<std::uint32_t>(weg.size());
}

} // namespace

void Bestandreparatie::RepareerGeboorte()
{
    BeginStap(QStringLiteral("Geboorte"), m_boom.Geboortes.Count());
    Log(QStringLiteral("Bestandsreparatie geboorte: controleer op verweesde records"));
    const std::uint32_t n = VerweesdeRecords(
        m_boom.Geboortes, m_boom.GeboorteIdx, [](const GEBOORTE& g) { return static_cast<std::uint32_t>(g.Persoon); },
        [](const GEBOORTE_IDX& e) { return e.Record; }, [this](std::uint32_t p) { return Bestaat(p); },
        [this] { StapVerder(); }, [this] { return Gestopt(); });
    Log(QStringLiteral("Bestandsreparatie geboorte: ") + Num(n) + QStringLiteral(" verweesde records verwijderd"));
}

void Bestandreparatie::RepareerOverlijden()
{
    BeginStap(QStringLiteral("Overlijden"), m_boom.Overlijdens.Count());
    Log(QStringLiteral("Bestandsreparatie overlijden: controleer op verweesde records"));
    const std::uint32_t n = VerweesdeRecords(
        m_boom.Overlijdens, m_boom.OverlijdenIdx,
        [](const OVERLIJDEN& o) { return static_cast<std::uint32_t>(o.Persoon); },
        [](const OVERLIJDEN_IDX& e) { return e.Record; }, [this](std::uint32_t p) { return Bestaat(p); },
        [this] { StapVerder(); }, [this] { return Gestopt(); });
    Log(QStringLiteral("Bestandsreparatie overlijden: ") + Num(n) + QStringLiteral(" verweesde records verwijderd"));
}

void Bestandreparatie::RepareerMatches()
{
    BeginStap(QStringLiteral("Matches"), m_boom.Matches.Count());
    VerweesdeRecords(
        m_boom.Matches, m_boom.MatchIdx,
        [](const MyHeritageMatch& m) { return static_cast<std::uint32_t>(m.GetPersonNumber()); },
        [](const MyHeritageMatchIndex& e) { return e.Derde; }, [this](std::uint32_t p) { return Bestaat(p); },
        [this] { StapVerder(); }, [this] { return Gestopt(); });
}

void Bestandreparatie::RepareerMatchValues()
{
    BeginStap(QStringLiteral("Match values"), m_boom.ValueAdds.Count());
    VerweesdeRecords(
        m_boom.ValueAdds, m_boom.ValueAddIdx,
        [](const MyHeritageValueAdd& v) { return static_cast<std::uint32_t>(v.GetPersonNumber()); },
        [](const MyHeritageValueAddIndex& e) { return e.Vierde; }, [this](std::uint32_t p) { return Bestaat(p); },
        [this] { StapVerder(); }, [this] { return Gestopt(); });
}

// ---- step 3: relation events

void Bestandreparatie::RepareerRelaties()
{
    const std::uint32_t ingangen = m_boom.HuwelijkIdx.Count();
    BeginStap(QStringLiteral("Relatie"), std::int64_t{ingangen} * 2);
    Log(QStringLiteral("Bestandsreparatie relatie: controleer op dubbele identieke records"));
    // The duplicates' records go first; their index entries leave the index
    // together with those of the orphans, in one pass at the end.
    const StamboomReparatie::HuwelijkDubbelPosities dubbel = StamboomReparatie::ZoekHuwelijkDubbelen(
        m_boom, [this] { return Gestopt(); }, [this](std::uint32_t i) { ZetStapPositie(i); });
    Log(QStringLiteral("Bestandsreparatie relatie: ") + Num(dubbel.gevonden) +
        QStringLiteral(" dubbele identieke records gevonden en ") +
        Num(static_cast<std::int64_t>(dubbel.posities.size())) + QStringLiteral(" verwijderd"));

    Log(QStringLiteral("Bestandsreparatie relatie: controleer op verweesde records"));
    std::vector<std::uint32_t> weg;
    const int r = m_boom.Huwelijken.ReadAll([&](const HUWELIJK& h, std::uint32_t n, bool inUse) {
        if (!inUse || Gestopt()) return;
        ZetStapPositie(std::int64_t{ingangen} + n);
        if (h.RelatieCode == 0 || !Bestaat(static_cast<std::uint32_t>(h.Persoon1)) ||
            !Bestaat(static_cast<std::uint32_t>(h.Persoon2)))
            weg.push_back(n);
    });
    // A file that cannot be read loses no orphan; the entries of the
    // duplicates that went leave the index all the same.
    if (r != objDataFile::LeesOk) weg.clear();
    SlotSet slots(weg.empty() ? 0 : m_boom.Huwelijken.Count());
    for (const std::uint32_t n : weg) {
        if (!m_boom.Huwelijken.Delete(n, true))
            throw StwError(QStringLiteral("Kan record niet verwijderen in ") + m_boom.Huwelijken.GetAlias());
        slots.Zet(n);
    }
    if (!dubbel.posities.empty() || !weg.empty()) {
        std::uint32_t positie = 0;
        std::size_t volgendeDubbel = 0;
        DunIndexUit(m_boom.HuwelijkIdx, [&](const HUWELIJK_IDX& e) {
            const std::uint32_t i = positie++;
            if (volgendeDubbel < dubbel.posities.size() && dubbel.posities[volgendeDubbel] == i) {
                ++volgendeDubbel;
                return true;
            }
            return slots.Bevat(e.Record);
        });
    }
    if (r != objDataFile::LeesOk)
        throw StwError(QStringLiteral("Kan bestand niet lezen: ") + m_boom.Huwelijken.GetAlias());
    Log(QStringLiteral("Bestandsreparatie relatie: ") + Num(static_cast<std::int64_t>(weg.size())) +
        QStringLiteral(" verweesde records verwijderd"));
}

// ---- step 5: material paths

void Bestandreparatie::RepareerMateriaal()
{
    const std::uint32_t slots = m_boom.MateriaalRecords.Count();
    BeginStap(QStringLiteral("Materiaal"), slots);
    TxtFile<char16_t>* teksten = m_boom.Tekstbestand(stwf::MateriaalTekst);
    struct Item
    {
        std::uint32_t slot;
        ARCHIVE record;
    };
    std::vector<Item> items;
    items.reserve(slots);
    const int r = m_boom.MateriaalRecords.ReadAll([&](const ARCHIVE& a, std::uint32_t n, bool inUse) {
        if (inUse) items.push_back({n, a});
    });
    if (r != objDataFile::LeesOk)
        throw StwError(QStringLiteral("Kan bestand niet lezen: ") + m_boom.MateriaalRecords.GetAlias());

    // The files below the material folder, in one walk: the one begun with
    // the run, or else one made now.
    MateriaalMap eigen;
    const MateriaalMap* gelezen = &eigen;
    if (!m_materiaalMap.isEmpty() && !items.empty()) {
        if (m_wandeling)
            gelezen = &m_wandeling->Wacht();
        else
            eigen.Lees(m_materiaalMap, [this] { return Gestopt(); }, items.size());
        for (const QString& onleesbaar : gelezen->Onleesbaar())
            Log(QStringLiteral("Bestandsreparatie materiaal: map niet gelezen: ") + gelezen->Map() + onleesbaar);
    }
    const MateriaalMap& map = *gelezen;

    std::vector<StamboomReparatie::MateriaalWijziging> wijzigingen;
    // New path texts, stored with one batch; their records by position.
    std::vector<QString> nieuwePaden;
    std::vector<std::size_t> metNieuwPad;
    for (const Item& item : items) {
        if (Gestopt()) break;
        ARCHIVE record = item.record;
        QString pad = teksten && record.Pad != 0 ? QString(teksten->Tekst(record.Pad)) : QString();
        bool nieuwPad = false;
        if (!pad.isEmpty() && !m_materiaalMap.isEmpty()) {
            const MateriaalPadBesluit besluit = HerstelMateriaalPad(pad, map);
            if (besluit.geweigerd) {
                Log(QStringLiteral("Bestandsreparatie materiaal: pad buiten de materiaalmap niet gewijzigd (materiaal ") +
                    Num(record.Nummer) + QStringLiteral("): ") + pad);
            } else if (besluit.pad != pad && !besluit.pad.isEmpty()) {
                pad = besluit.pad;
                nieuwPad = true;
            }
        }
        // A GIF file is a picture.
        if (IsGifPad(pad) && record.Mediasoort != 0) record.Mediasoort = 0;
        if (nieuwPad) {
            metNieuwPad.push_back(wijzigingen.size());
            nieuwePaden.push_back(pad);
        }
        if (nieuwPad || !(record == item.record)) wijzigingen.push_back({item.slot, record});
        StapVerder();
    }
    if (!nieuwePaden.empty()) {
        if (!teksten) throw StwError(QStringLiteral("Tekstbestand Materiaal ontbreekt"));
        const std::vector<std::uint32_t> ids = teksten->ZetTexts(nieuwePaden, true);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] == 0) throw StwError(QStringLiteral("Kan tekst niet schrijven in ") + teksten->GetAlias());
            wijzigingen[metNieuwPad[i]].record.Pad = ids[i];
        }
    }
    if (wijzigingen.empty()) return;
    const StamboomReparatie::MateriaalUitkomst uit = StamboomReparatie::MaterialenWijzigen(m_boom, wijzigingen);
    if (!uit.gelukt)
        throw StwError(QStringLiteral("Kan record niet schrijven in ") + m_boom.MateriaalRecords.GetAlias());
}

// ---- step 6: material link order

void Bestandreparatie::RepareerMateriaalVolgorde()
{
    BeginStap(QStringLiteral("Materiaalkoppelingen"), m_boom.Personenlijst().SortedCount());
    Log(QStringLiteral("Bestandsreparatie materiaalkoppeling: controleer op volgorde."));
    JoinFile<ARCHIVE_KOPPELING>& koppelingen = m_boom.MateriaalKoppelingen;
    // The links are read once: a person's links stand together, by material.
    const std::uint32_t n = koppelingen.Count();
    std::vector<ARCHIVE_KOPPELING> alle;
    alle.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) alle.push_back(koppelingen[i]);

    std::vector<ARCHIVE_KOPPELING> nieuw;
    std::vector<ARCHIVE_KOPPELING> groep;
    for (std::size_t i = 0; i < alle.size() && !Gestopt();) {
        std::size_t eind = i + 1;
        while (eind < alle.size() && alle[eind].Nummer1 == alle[i].Nummer1 && alle[eind].Soort1 == alle[i].Soort1)
            ++eind;
        const ARCHIVE_KOPPELING& eerste = alle[i];
        if (eerste.Soort1 == LinkSoortPersoon && Bestaat(eerste.Nummer1)) {
            // The person's material in link order (the order number, then the
            // material), as the person's material list gives it.
            groep.assign(alle.begin() + static_cast<std::ptrdiff_t>(i), alle.begin() + static_cast<std::ptrdiff_t>(eind));
            std::stable_sort(groep.begin(), groep.end(), [](const ARCHIVE_KOPPELING& a, const ARCHIVE_KOPPELING& b) {
                return static_cast<std::uint32_t>(a.Volgorde) < static_cast<std::uint32_t>(b.Volgorde);
            });
            for (std::size_t j = 0; j < groep.size(); ++j) {
                if (groep[j].Volgorde == static_cast<std::int32_t>(j)) continue;
                Log(QStringLiteral("Bestandsreparatie Materiaalkoppeling: Persoon: ") + Num(groep[j].Nummer1) +
                    QStringLiteral(" ; Materiaal: ") + Num(groep[j].Nummer2) + QStringLiteral(" ; Volgorde oud: ") +
                    Num(groep[j].Volgorde) + QStringLiteral(" ; Volgorde nieuw: ") + Num(std::int64_t(j)));
                ARCHIVE_KOPPELING link = groep[j];
                link.Volgorde = static_cast<std::int32_t>(j);
                nieuw.push_back(link);
            }
            StapVerder();
        }
        i = eind;
    }
    ZetStapPositie(m_voortgang.stapMaximum.load());
    // Each link and its mirror anew: the further word and the flag bit stay.
    for (const ARCHIVE_KOPPELING& link : nieuw)
        if (!koppelingen.Change(link))
            throw StwError(QStringLiteral("Kan koppeling niet schrijven in ") + koppelingen.GetAlias());
}

// ---- step 7: relation links

void Bestandreparatie::RepareerKoppelingen()
{
    BeginStap(QStringLiteral("Koppelingen"), m_boom.RelatieIdx.Count());
    Log(QStringLiteral("Bestandsreparatie koppeling: controleer op verweesde records."));
    std::uint32_t positie = 0;
    // The index holds several entries per person: the existence test is made
    // here, on the bit set itself, and the stop and the bar are looked at once
    // every 1,024 entries (and before the first).
    bool gestopt = Gestopt();
    const std::uint64_t* bits = m_alsBits ? m_bits.data() : nullptr;
    const std::size_t woorden = m_bits.size();
    const auto bestaat = [&](std::uint32_t p) {
        if (bits) return p / 64 < woorden && ((bits[p / 64] >> (p % 64)) & 1u) != 0;
        return Bestaat(p);
    };
    const std::uint32_t weg = DunIndexUit(m_boom.RelatieIdx, [&](const RELATIE_IDX& e) {
        if ((++positie & 0x3FF) == 0) {
            ZetStapPositie(positie);
            gestopt = gestopt || Gestopt();
        }
        // After a stop the rest stays as it is.
        if (gestopt) return false;
        return !bestaat(e.Persoon) || !bestaat(e.AnderePersoon);
    });
    ZetStapPositie(positie);
    Log(QStringLiteral("Bestandsreparatie koppeling: ") + Num(weg) + QStringLiteral(" koppelingen verweesd"));
}

// ---- step 10: group links

void Bestandreparatie::RepareerGroepkoppelingen()
{
    JoinFile<GROEP_KOPPELING>& koppelingen = m_boom.GroepKoppelingen;
    const std::uint32_t n = koppelingen.Count();
    BeginStap(QStringLiteral("Groepkoppelingen"), n);
    Log(QStringLiteral("Bestandsreparatie groepkoppeling: verwijder dubbele regels."));
    // Equal links stand side by side (the file is ordered by all four words):
    // the repeats are flagged in one pass over the links, read in blocks, and
    // leave in one change. That change counts what the links that leave add to
    // the file's balance of links and mirrors, so the balance stays the file's.
    std::vector<bool> weg(n, false);
    std::uint32_t dubbel = 0;
    bool gestopt = false;
    GROEP_KOPPELING vorige{};
    std::vector<GROEP_KOPPELING> blok;
    constexpr std::uint32_t kBlok = 4096;
    for (std::uint32_t begin = 0; begin < n; begin += kBlok) {
        koppelingen.LeesBlok(begin, kBlok, blok);
        for (std::uint32_t j = 0; j < blok.size(); ++j) {
            const std::uint32_t i = begin + j;
            const GROEP_KOPPELING& link = blok[j];
            gestopt = gestopt || Gestopt();
            if (i > 0 && !gestopt && std::memcmp(&link, &vorige, sizeof link) == 0) {
                weg[i] = true;
                ++dubbel;
                StapVerder();
                continue;
            }
            vorige = link;
        }
    }
    if (dubbel > 0 && !koppelingen.DelPositions(weg))
        throw StwError(QStringLiteral("Kan koppelingen niet verwijderen in ") + koppelingen.GetAlias());
    ZetStapPositie(n);
    Log(QStringLiteral("Bestandsreparatie Groepkoppeling: ") + Num(dubbel) +
        QStringLiteral(" dubbele koppelingen verwijderd"));
}

#include "online/Zoekwachtrij.h"
#include "online/ZoekwachtrijHulp.h"

#include "base/Log.h"
#include "base/Md5.h"
#include "base/nsStirwen.h"
#include "online/MatchNames.h"
#include "online/MatchingRequestJson.h"
#include "online/Rekenploeg.h"
#include "online/ZoekwachtrijJournal.h"
#include "person/PersoonRec.h"
#include "platform/CodePage.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "settings/nsStirwenSettings.h"
#include "tree/HuwelijkenMomentopname.h"
#include "tree/PersoonLabel.h"
#include "tree/RelatiesMomentopname.h"
#include "tree/Stamboom.h"
#include "tree/StamboomDiensten.h"
#include "tree/TekstenOnthouden.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

using namespace ZoekwachtrijHulp;

namespace {

// The local date and time, as objDateTime() gives it. Reading the clock as
// local time asks the system for its time zone each time (a status read of the
// zone file); a batch of many admissions reads it once per hundredth of a
// second, the precision of the time kept, and takes the same value within it.
objDateTime Nu()
{
    thread_local std::int64_t honderdste = -1;
    thread_local objDateTime waarde{objDate(0), objTime(0)};
    const std::int64_t nu = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count() /
                            10;
    if (nu != honderdste) {
        waarde = objDateTime();
        honderdste = nu;
    }
    return waarde;
}

} // namespace

// ---- the queue of the open tree

namespace OnlineZoeken {

namespace {

struct Open
{
    const Stamboom* boom = nullptr;
    std::unique_ptr<Zoekwachtrij> rij;
};

Open& Huidige()
{
    static Open open;
    return open;
}

bool& PauzeVlag()
{
    static bool pauze = false;
    return pauze;
}

StapHaak& StapVlag()
{
    static StapHaak stap;
    return stap;
}

QString JournalVan(const Stamboom& boom)
{
    return boom.BasisNaam() + QStringLiteral("_zw.jnl");
}

struct UitgesteldAanbod
{
    std::uint32_t persoon;
    std::int32_t reden;
    std::int32_t relatie;
};

std::vector<UitgesteldAanbod>& Uitgesteld()
{
    static std::vector<UitgesteldAanbod> lijst;
    return lijst;
}

bool& PartnerGemeld()
{
    static bool gemeld = false;
    return gemeld;
}

} // namespace

Zoekwachtrij* Van(const Stamboom& boom)
{
    Open& open = Huidige();
    return open.boom == &boom ? open.rij.get() : nullptr;
}

void Maak(Stamboom& boom)
{
    Open& open = Huidige();
    Uitgesteld().clear();
    const bool alleenLezen = nsStirwen::ReadOnlyMode.load();
    open.boom = &boom;
    open.rij = std::make_unique<Zoekwachtrij>(alleenLezen ? QString() : JournalVan(boom));
    PartnerGemeld() = false;
    if (alleenLezen) return;
    if (const std::uint32_t teller = open.rij->Herstel(); teller != 0) boom.ZoekBatch = teller;
}

void Leeg(Stamboom& boom)
{
    if (Zoekwachtrij* rij = Van(boom)) rij->Wis();
}

void Sluit(Stamboom& boom)
{
    Leeg(boom);
    boom.ZetOnlineZoeken(false);
    Open& open = Huidige();
    if (open.boom == &boom) {
        open.rij.reset();
        open.boom = nullptr;
    }
}

Bundel::Bundel(Stamboom& boom) : m_boom(boom), m_rij(Van(boom))
{
    if (m_rij) m_rij->BeginBundel();
}

Bundel::~Bundel()
{
    if (!m_rij || Van(m_boom) != m_rij) return;
    // The journal first: after a crash between the two the requests are back,
    // and a missing match record is made again at the next admission.
    m_rij->EindBundel(m_boom.ZoekBatch);
    // Only the outermost batch adds them.
    if (m_rij->InBundel()) return;
    const std::vector<MyHeritageMatch> nieuw = m_rij->NeemNieuweMatches();
    if (nieuw.empty()) return;
    try {
        if (!m_boom.MatchesToevoegen(nieuw, true))
            LogFout(QStringLiteral("de matchgegevens van nieuwe personen zijn niet geschreven"));
    } catch (const StwError& e) {
        LogFout(QStringLiteral("de matchgegevens van nieuwe personen zijn niet geschreven: ") + e.Message());
    }
}

namespace {

// What the admission decision reads of the tree for one person (steps 2 to 5,
// the label and, when asked, the request id): reads alone, the same on any
// thread that has the calling thread's privacy entry, so that a large offer
// reads them for many persons side by side.
struct Voorbereid
{
    bool geschikt = false; // steps 2 to 5 passed: the person has a document
    QByteArray json;       // or, read on another thread, in the bytes of its stretch:
    qsizetype plek = -1;   // where it begins there
    qsizetype lengte = 0;
    QByteArray id;         // empty: made later (Zoekwachtrij::IdsLater) or when step 9 compares it
    QString label;
    DatumTijd gewijzigd{};
    std::exception_ptr fout; // a reader failed on another thread: thrown where the person is decided
};

// The privacy of the decision's reads: the filter of the online matching. A
// thread whose own entry is that already (filterAlGezet) reads as it stands:
// switching it back and forth for each person changes the privacy table twice
// and makes every thread read its entry under the table's lock again.
class FilterPrivacy
{
public:
    FilterPrivacy(bool filter, bool filterAlGezet)
    {
        if (!filterAlGezet) m_scope.emplace(filter);
    }

private:
    std::optional<nsStirwen::PrivacyScope> m_scope;
};

void Voorbereiden(const Stamboom& boom, std::uint32_t persoon, bool geforceerd, bool metId,
                  const MatchingRequestOpties& opties, Voorbereid& uit, bool filterAlGezet = false)
{
    using nsStirwenSettings::PreferencesOnlineServices;
    uit.geschikt = false;
    if (const auto& voor = Fouten().voorPersoon) voor(persoon);
    // 2: the person's record and the privacy filter of the online matching.
    const PERSOON_REC record = boom.GeefPersoon(persoon);
    if (record.Persoon.Nummer == 0) return;
    {
        const FilterPrivacy scope(PreferencesOnlineServices.PrivacyFilter, filterAlGezet);
        if (!OnlineToegestaan(boom, record.Persoon.Nummer)) return;
    }
    // 3
    if (!geforceerd && record.Persoon.Vlag(PersoonVlag::OnlineFout)) return;
    // 4
    MMAPINames namen;
    {
        const FilterPrivacy scope(PreferencesOnlineServices.PrivacyFilter, filterAlGezet);
        FillMatchNames(boom, record.Persoon.Nummer, namen);
    }
    if (!namen.HasSurname()) return;
    // 5: read into lists of this thread that keep their room from one person
    // to the next (a batch of thousands takes and gives back no memory per person).
    thread_local MatchingRequestPersoon gelezen;
    MatchingRequestPersoon::LeesIn(boom, record, gelezen);
    // The names of step 4, filled with the filter the document is built with.
    gelezen.Namen = namen;
    gelezen.NamenMetFilter = PreferencesOnlineServices.PrivacyFilter;
    std::optional<QByteArray> json = BuildMatchingRequestJson(boom, gelezen, opties);
    if (!json) return;
    uit.id = metId ? VerzoekId(*json) : QByteArray();
    // Of its exact size (BuildMatchingRequestJson): the queue keeps it as long as it waits.
    uit.json = std::move(*json);
    // The label as Stamboom::PersoonLabel makes it, from the partners read for
    // the document above (the same list that call would read again).
    thread_local std::vector<LabelPartner> labelPartners;
    labelPartners.clear();
    for (const PEREL& r : gelezen.Partners)
        labelPartners.push_back({r.Relatievorm, r.RelatieDatum, r.EindDatum});
    // Composed in a text of this thread that keeps its room (the label grows
    // past its name line without moving), then kept at its exact size for as
    // long as the entry waits.
    thread_local QString labelKlad;
    labelKlad.resize(0);
    labelKlad += boom.PersoonRegel(record, false);
    labelKlad = PersoonLabelTekst(std::move(labelKlad), record.Persoon, labelPartners,
                                  boom.AantalKinderen(record.Persoon.Nummer));
    uit.label = QString(labelKlad.constData(), labelKlad.size());
    uit.gewijzigd = LaatsteWijziging(record.Persoon);
    uit.geschikt = true;
}

// Steps 6 to 9 for a person that passed steps 2 to 5, on the tree's thread.
bool Afronden(Stamboom& boom, QuarnEntry& entry, std::int32_t reden, Voorbereid&& v)
{
    using nsStirwenSettings::PreferencesOnlineServicesMyHeritage;
    Zoekwachtrij* rij = Van(boom);
    QByteArray id = std::move(v.id);
    // 6
    std::optional<MyHeritageMatch> nieuw = rij ? rij->NieuweMatch(entry.Person) : std::nullopt;
    const MyHeritageMatch opgeslagen = nieuw ? *nieuw : boom.MatchVanPersoon(entry.Person, 1);
    const objDateTime nu = Nu();
    QuarnEntry uit = entry;
    uit.Json = std::move(v.json);
    uit.RequestId = id;
    uit.ExpectedNext = opgeslagen.personNumber != 0 ? opgeslagen.GetNextDateTime() : nu;
    uit.Label = std::move(v.label);
    // 7: a person seen for the first time.
    if (opgeslagen.personNumber == 0) {
        if (rij)
            rij->NieuweMatchToevoegen(entry.Person, nu);
        else if (!boom.MatchToevoegen(Zoekwachtrij::NieuweMatchRecord(entry.Person, nu), true))
            return false;
        uit.Reason = 2;
        entry = std::move(uit);
        return true;
    }
    // 8
    if (reden == 2 || reden == 3 || reden == 6) {
        uit.Reason = reden;
        entry = std::move(uit);
        return true;
    }
    // 9: whenever due.
    const auto& mh = PreferencesOnlineServicesMyHeritage;
    if (objDate::Compare(nu.Date(), opgeslagen.GetNextDateTime().Date()) > 0) {
        uit.Reason = 4;
    } else if (opgeslagen.GetRequestMatchType() != mh.Type || opgeslagen.GetRequestPending() != mh.MatchesPending ||
               opgeslagen.GetRequestConfirmed() != mh.MatchesConfirmed ||
               opgeslagen.GetRequestRejected() != mh.MatchesRejected ||
               opgeslagen.GetMinimalConfidence() != mh.MinimalConfidence) {
        uit.Reason = 5;
    } else if (QByteArray::fromStdString(opgeslagen.GetRequestId()) ==
               (id.isEmpty() ? (uit.RequestId = id = VerzoekId(uit.Json)) : id)) {
        return false;
    } else {
        if (objDateTime::Compare(opgeslagen.GetCallDateTime(),
                                 objDateTime(objDate(v.gewijzigd.Datum), objTime(v.gewijzigd.Tijd))) > 0)
            return false;
        uit.Reason = 3;
    }
    entry = std::move(uit);
    return true;
}

// Step 1 of an offer: the queue of the tree when it admits now; none in
// read-only mode (the decision writes match records), during the text
// maintenance's hold, with the service off or without a partner id.
Zoekwachtrij* Toelatend(Stamboom& boom)
{
    using nsStirwenSettings::PreferencesOnlineServices;
    Zoekwachtrij* rij = Van(boom);
    if (!rij || !boom.IsOpen() || !boom.OnlineZoekenAan() || PauzeVlag() || nsStirwen::ReadOnlyMode.load())
        return nullptr;
    const std::int32_t status = nsStirwen::OnlineState.load();
    if (status == 2 || status == 3 || !PreferencesOnlineServices.UseOnlineServices ||
        !PreferencesOnlineServices.UseMyHeritage)
        return nullptr;
    if (MatchingRequestOpties::UitInstellingen().PartnerId.trimmed().isEmpty()) {
        if (!std::exchange(PartnerGemeld(), true))
            LogFout(QStringLiteral("er is geen partner-id ingesteld; er worden geen personen aan de wachtrij "
                                   "toegevoegd"));
        return nullptr;
    }
    return rij;
}

// Steps 3 to 5 of an offer for an entry the decision admitted.
bool Plaats(Stamboom& boom, Zoekwachtrij& rij, QuarnEntry&& entry, std::int32_t reden, std::int32_t relatie)
{
    // 3
    if (const QuarnEntry* oud = rij.Eerste(entry.Person)) {
        if (reden != 3 || oud->InProgress) return false;
        if (oud->Relationship == relatie) rij.Verwijder(oud->Volgnummer);
    }
    // 4
    entry.Collection = std::int32_t(boom.ZoekBatch);
    if (!boom.MarkeertVerwanten) ++boom.ZoekBatch;
    // 5
    rij.Voegtoe(std::move(entry));
    return true;
}

// A large offer reads from copies of the relation index and the relation-event
// file when each holds at most this many entries for each person offered (a
// person has a few; a copy costs a pass over its file, which the reads of so
// many persons repay).
constexpr std::size_t kRelatiesPerPersoonVoorKopie = 64;

// The reads of a large offer, a stretch of persons at a time, on a few threads
// of their own beside the tree's thread, which decides and queues the persons
// in their order as their stretches are done. Each thread reads with the
// privacy entry of the thread that made the object and shares the objects of
// relatives among its own documents (MatchingRequestHergebruik), as the
// tree's thread does in a batch: the documents' bytes are those built there.
// Threads read at most a few stretches ahead of the one decided, so the
// documents waiting take little memory. The destructor stops and joins them.
class Vooruitlezen
{
public:
    static constexpr std::size_t kStrook = 128;

    Vooruitlezen(const Stamboom& boom, const std::vector<std::uint32_t>& personen, bool geforceerd,
                 std::size_t draden, const RelatiesMomentopname* relaties, const HuwelijkenMomentopname* huwelijken)
        : m_boom(boom), m_personen(personen), m_geforceerd(geforceerd), m_relaties(relaties),
          m_huwelijken(huwelijken),
          m_opties(MatchingRequestOpties::UitInstellingen()), m_privacy(nsStirwen::PrivacyForCurrentThread()),
          m_stroken((personen.size() + kStrook - 1) / kStrook), m_vooruit(4 * draden)
    {
        for (std::size_t i = 0; i < draden; ++i) {
            try {
                m_draden.emplace_back([this] { Werk(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    ~Vooruitlezen()
    {
        {
            const std::lock_guard<std::mutex> slot(m_mutex);
            m_stop = true;
        }
        m_werk.notify_all();
        for (std::thread& d : m_draden)
            d.join();
    }
    Vooruitlezen(const Vooruitlezen&) = delete;
    Vooruitlezen& operator=(const Vooruitlezen&) = delete;

    bool Loopt() const { return !m_draden.empty(); }

    // The reads of a stretch: each person's in the order of the list, their
    // documents side by side in one block.
    struct Strook
    {
        std::vector<Voorbereid> lijst;
        QByteArray documenten;
    };

    // The stretch's reads, once done; the stretch before it must have been
    // let go (Klaar).
    Strook& Wacht(std::size_t k)
    {
        std::unique_lock<std::mutex> slot(m_mutex);
        m_gedaan.wait(slot, [&] { return m_stroken[k].klaar; });
        return m_stroken[k].strook;
    }
    // The stretch has been decided: the threads may read further, its room
    // serves a stretch after it (no fresh memory for each).
    void Klaar(std::size_t k)
    {
        {
            const std::lock_guard<std::mutex> slot(m_mutex);
            Strook& strook = m_stroken[k].strook;
            strook.lijst.clear();
            strook.documenten.resize(0);
            m_vrij.push_back(std::move(strook));
            strook = Strook();
            m_beslist = k + 1;
        }
        m_werk.notify_all();
    }

private:
    struct Stuk
    {
        Strook strook;
        bool klaar = false;
    };

    void Werk()
    {
        const nsStirwen::PrivacyScope privacy(m_privacy);
        // This thread's entry is its own: nothing but this scope sets it.
        const bool filterAlGezet = m_privacy == nsStirwenSettings::PreferencesOnlineServices.PrivacyFilter;
        const RelatiesMomentopname::Lezen relaties(m_relaties);
        const HuwelijkenMomentopname::Lezen huwelijken(m_huwelijken);
        // The texts each thread reads kept for its later documents.
        const TekstenOnthouden teksten;
        // Each document built in this thread's own buffer and handed out
        // sharing it, then copied into the stretch's block.
        MatchingRequestHergebruik hergebruik(false);
        hergebruik.ZetDocumentenDoorgeven(true);
        // The relatives' objects built once for all the reading threads.
        hergebruik.ZetGedeeld(&m_gedeeld);
        std::unique_lock<std::mutex> slot(m_mutex);
        for (;;) {
            m_werk.wait(slot, [this] {
                return m_stop || m_volgende >= m_stroken.size() || m_volgende < m_beslist + m_vooruit;
            });
            if (m_stop || m_volgende >= m_stroken.size()) return;
            const std::size_t k = m_volgende++;
            Strook strook;
            if (!m_vrij.empty()) {
                strook = std::move(m_vrij.back());
                m_vrij.pop_back();
            }
            slot.unlock();
            const std::size_t van = k * kStrook;
            const std::size_t tot = std::min(m_personen.size(), van + kStrook);
            strook.lijst.resize(tot - van);
            if (strook.documenten.capacity() == 0) strook.documenten.reserve(qsizetype(kStrook) * 4096);
            for (std::size_t i = van; i < tot; ++i) {
                Voorbereid& v = strook.lijst[i - van];
                try {
                    Voorbereiden(m_boom, m_personen[i], m_geforceerd, false, m_opties, v, filterAlGezet);
                    if (v.geschikt) {
                        v.plek = strook.documenten.size();
                        v.lengte = v.json.size();
                        strook.documenten.append(v.json);
                        v.json = QByteArray();
                    }
                } catch (...) {
                    v = Voorbereid();
                    v.fout = std::current_exception();
                }
            }
            slot.lock();
            m_stroken[k].strook = std::move(strook);
            m_stroken[k].klaar = true;
            m_gedaan.notify_all();
        }
    }

    const Stamboom& m_boom;
    const std::vector<std::uint32_t>& m_personen;
    const bool m_geforceerd;
    const RelatiesMomentopname* const m_relaties;
    const HuwelijkenMomentopname* const m_huwelijken;
    MatchingRequestGedeeld m_gedeeld;
    const MatchingRequestOpties m_opties;
    const bool m_privacy;
    std::mutex m_mutex;
    std::condition_variable m_werk;
    std::condition_variable m_gedaan;
    std::vector<Stuk> m_stroken;
    const std::size_t m_vooruit;
    std::size_t m_volgende = 0;
    std::size_t m_beslist = 0;
    std::vector<Strook> m_vrij;
    bool m_stop = false;
    std::vector<std::thread> m_draden;
};

} // namespace

bool MaakZoekOpdracht(Stamboom& boom, QuarnEntry& entry, std::int32_t reden, bool geforceerd)
{
    // 1
    if (reden == 0) return false;
    Zoekwachtrij* rij = Van(boom);
    // A batch on its way to the journal makes the ids a block at a time
    // (Zoekwachtrij::IdsLater); made here only when step 9 compares it.
    const bool metId = !(rij && rij->IdsLater());
    Voorbereid v;
    Voorbereiden(boom, std::uint32_t(entry.Person), geforceerd, metId, MatchingRequestOpties::UitInstellingen(), v);
    if (!v.geschikt) return false;
    return Afronden(boom, entry, reden, std::move(v));
}

bool ZoekOpdrachtToevoegen(Stamboom& boom, std::uint32_t persoon, std::int32_t reden, std::int32_t relatie,
                           bool geforceerd)
{
    Zoekwachtrij* rij = Toelatend(boom);
    if (!rij) return false;
    const Bundel bundel(boom);
    // 2
    QuarnEntry entry;
    entry.Person = std::int32_t(persoon);
    entry.Relationship = relatie;
    if (!MaakZoekOpdracht(boom, entry, reden, geforceerd)) return false;
    return Plaats(boom, *rij, std::move(entry), reden, relatie);
}

std::size_t ZoekOpdrachtenToevoegen(Stamboom& boom, const std::vector<std::uint32_t>& personen,
                                    std::int32_t reden, std::int32_t relatie, bool geforceerd, std::size_t draden)
{
    Zoekwachtrij* rij = Toelatend(boom);
    if (!rij || personen.empty()) return 0;
    const Bundel bundel(boom);
    std::size_t toegelaten = 0;
    // Up to three reading threads beside this one by default (one on a machine
    // of two processors, two on one of three): they read from copies of the
    // relation index and events and from texts each keeps, without the stores'
    // locks, and share their relatives' objects. Building the documents costs
    // more than this thread's queue and journal work, so with two readers this
    // thread still waits for them about half the time; a fourth reader gains
    // little once this thread's own work sets the pace.
    const std::size_t helpers =
        draden != kDradenVanzelf
            ? draden
            : std::min<std::size_t>(3, std::max(1u, std::thread::hardware_concurrency()) - 1);
    // The reading threads list the relations of every person and relative of
    // their documents from one copy of the relation index, and read the
    // relation events from one copy of their file, without the files' locks,
    // when the offer is large beside them (for a few persons of a large tree the
    // copies would cost more than reading under the locks). The batch admits only, so the tree
    // stands still while it reads; the copies check that too.
    std::optional<RelatiesMomentopname> relaties;
    std::optional<HuwelijkenMomentopname> huwelijken;
    std::optional<Vooruitlezen> vooruit;
    if (reden != 0 && helpers > 0 && personen.size() >= 2 * Vooruitlezen::kStrook) {
        if (boom.AantalRecords(stwf::RelatieIdx) / kRelatiesPerPersoonVoorKopie <= personen.size())
            relaties.emplace(boom);
        if (boom.AantalRecords(stwf::Huwelijk) / kRelatiesPerPersoonVoorKopie <= personen.size())
            huwelijken.emplace(boom);
        vooruit.emplace(boom, personen, geforceerd, helpers, relaties ? &*relaties : nullptr,
                        huwelijken ? &*huwelijken : nullptr);
    }
    if (!vooruit || !vooruit->Loopt()) {
        vooruit.reset();
        for (const std::uint32_t p : personen)
            if (ZoekOpdrachtToevoegen(boom, p, reden, relatie, geforceerd)) ++toegelaten;
        return toegelaten;
    }
    for (std::size_t k = 0; k * Vooruitlezen::kStrook < personen.size(); ++k) {
        Vooruitlezen::Strook& strook = vooruit->Wacht(k);
        for (std::size_t i = 0; i < strook.lijst.size(); ++i) {
            Voorbereid& v = strook.lijst[i];
            // A reader that failed ends the offer here, as it would on this thread.
            if (v.fout) std::rethrow_exception(v.fout);
            if (!v.geschikt) continue;
            // A batch on its way to the journal lays the document out as it
            // is appended and lets it go (Zoekwachtrij::StroomEntry): it is
            // handed over where it lies. Else the entry keeps a copy.
            const char* document = strook.documenten.constData() + v.plek;
            const bool later = rij->IdsLater();
            v.json = later ? QByteArray::fromRawData(document, v.lengte) : QByteArray(document, v.lengte);
            // The id as a person decided on this thread gets it: made here
            // unless the batch makes it with its block (on its own helpers).
            if (!later) v.id = VerzoekId(v.json);
            QuarnEntry entry;
            entry.Person = std::int32_t(personen[k * Vooruitlezen::kStrook + i]);
            entry.Relationship = relatie;
            if (Afronden(boom, entry, reden, std::move(v)) && Plaats(boom, *rij, std::move(entry), reden, relatie))
                ++toegelaten;
        }
        vooruit->Klaar(k);
    }
    return toegelaten;
}

void MarkeerVoorZoeken(Stamboom& boom, std::uint32_t persoon, std::int32_t reden, bool geforceerd)
{
    if (!Van(boom)) return;
    const Bundel bundel(boom);
    // Cleared also when a reader throws; the admitted ones stay and are written.
    struct Verzamel
    {
        Stamboom& boom;
        bool toegelaten = false;
        ~Verzamel()
        {
            boom.MarkeertVerwanten = false;
            if (toegelaten) ++boom.ZoekBatch;
        }
    } verzamel{boom};
    boom.MarkeertVerwanten = true;
    const auto bied = [&](std::uint32_t p, std::int32_t relatie) {
        if (ZoekOpdrachtToevoegen(boom, p, reden, relatie, geforceerd)) verzamel.toegelaten = true;
    };
    bied(persoon, 0);
    PERSOON_RELATIE ouders, partners, kinderen, broersZussen;
    boom.GetRelaties(persoon, RelatieOuder, false, ouders);
    for (const PEREL& r : ouders)
        bied(r.Persoon.Persoon.Nummer, 2);
    boom.GetRelaties(persoon, RelatiePartner, false, partners);
    for (const PEREL& r : partners)
        bied(r.Persoon.Persoon.Nummer, 1);
    boom.GetRelaties(persoon, RelatieKind, false, kinderen);
    for (const PEREL& r : kinderen)
        bied(r.Persoon.Persoon.Nummer, 3);
    if (!ouders.empty() && boom.KinderenVanRelaties(ouders, broersZussen, false))
        for (const PEREL& r : broersZussen)
            if (r.Persoon.Persoon.Nummer != persoon) bied(r.Persoon.Persoon.Nummer, 6);
}

std::int32_t InZoekwachtrij(const Stamboom& boom, std::uint32_t persoon)
{
    const Zoekwachtrij* rij = Van(boom);
    return rij ? rij->Positie(std::int32_t(persoon)) : 0;
}

void VerwijderPersoon(Stamboom& boom, std::uint32_t persoon)
{
    if (Zoekwachtrij* rij = Van(boom)) rij->VerwijderPersoon(std::int32_t(persoon));
}

void Stap(Stamboom& boom)
{
    if (boom.PersonenlijstActief || PauzeVlag() || !Van(boom)) return;
    // Offers of a delete that stopped before its last step.
    BiedUitgesteld(boom);
    if (const StapHaak& stap = StapVlag()) stap(boom);
}

StapHaak ZetStap(StapHaak stap)
{
    return std::exchange(StapVlag(), std::move(stap));
}

void ZetPauze(bool pauze)
{
    PauzeVlag() = pauze;
}

bool Gepauzeerd()
{
    return PauzeVlag();
}

void BiedUitgesteld(Stamboom& boom)
{
    std::vector<UitgesteldAanbod> lijst;
    std::swap(lijst, Uitgesteld());
    if (lijst.empty() || !Van(boom)) return;
    const Bundel bundel(boom);
    for (const UitgesteldAanbod& a : lijst)
        ZoekOpdrachtToevoegen(boom, a.persoon, a.reden, a.relatie, false);
}

void Installeer()
{
    StamboomDiensten d = HuidigeStamboomDiensten();
    d.OnlineWachtrij = [](Stamboom* boom) {
        if (boom) Maak(*boom);
    };
    // The delete cascade offers the relatives while the person's relations
    // are still there; their requests are built once it is gone (its entries
    // removed, the last step of the delete), so none carries the deleted person.
    d.OnlineZoekOpdracht = [](Stamboom& boom, std::uint32_t persoon, std::int32_t reden, std::int32_t relatie) {
        if (Van(boom)) Uitgesteld().push_back({persoon, reden, relatie});
    };
    d.MatchVerwijderen = [](Stamboom& boom, std::uint32_t persoon) {
        VerwijderPersoon(boom, persoon);
        BiedUitgesteld(boom);
    };
    d.MarkeerVoorZoeken = [](Stamboom& boom, std::uint32_t persoon, std::int32_t reden, bool geforceerd) {
        MarkeerVoorZoeken(boom, persoon, reden, geforceerd);
    };
    d.ZoekwachtrijStap = [](Stamboom& boom) { Stap(boom); };
    d.OnlinePauze = [](bool pauze) { ZetPauze(pauze); };
    ZetStamboomDiensten(std::move(d));
    Stamboom::ZetZoekwachtrijVraag([](const Stamboom& boom, std::uint32_t persoon) {
        const Zoekwachtrij* rij = Van(boom);
        return rij && rij->Bevat(std::int32_t(persoon));
    });
}

} // namespace OnlineZoeken

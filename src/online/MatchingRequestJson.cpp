#include "online/MatchingRequestJson.h"

#include "base/nsStirwen.h"
#include "dates/Calendar.h"
#include "dates/objDate.h"
#include "online/DocumentBlokken.h"
#include "online/JsonTekst.h"
#include "personmodel/PersonComplete.h"
#include "platform/CodePage.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/HuwelijkenOnthouden.h"
#include "tree/Stamboom.h"
#include "tree/StamboomGuidTekst.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>
#include <unordered_map>

// The relatives' objects of several threads' scopes, in parts by key, each
// under its own lock. An entry is never changed or taken out while the store
// lives, so a reader may hold on to it after its part's lock.
struct MatchingRequestGedeeld::Delen
{
    static constexpr std::size_t kDelen = 64;
    struct Deel
    {
        std::mutex mutex;
        std::unordered_map<std::uint64_t, std::optional<QByteArray>> midden;
    };
    std::atomic<const Stamboom*> boom{nullptr};
    Deel delen[kDelen];
    // The online decisions of the threads' scopes, each person's taken once.
    OnlineBesluitenOnthouden::Gedeeld besluiten;

    // Whether the store serves the tree (the first tree asked about).
    bool Voor(const Stamboom& b)
    {
        // Read first: once the tree is set every reader only loads it, and the
        // threads do not take the line from each other for each relative.
        if (const Stamboom* nu = boom.load(std::memory_order_acquire)) return nu == &b;
        const Stamboom* verwacht = nullptr;
        return boom.compare_exchange_strong(verwacht, &b) || verwacht == &b;
    }
    Deel& Van(std::uint64_t sleutel) { return delen[(sleutel ^ (sleutel >> 32)) % kDelen]; }
    const std::optional<QByteArray>* Zoek(std::uint64_t sleutel)
    {
        Deel& d = Van(sleutel);
        const std::lock_guard slot(d.mutex);
        const auto it = d.midden.find(sleutel);
        return it != d.midden.end() ? &it->second : nullptr;
    }
    // Kept unless another thread kept its own meanwhile (the same bytes): the one kept.
    const std::optional<QByteArray>* Zet(std::uint64_t sleutel, std::optional<QByteArray>&& midden)
    {
        Deel& d = Van(sleutel);
        const std::lock_guard slot(d.mutex);
        return &d.midden.try_emplace(sleutel, std::move(midden)).first->second;
    }
};

MatchingRequestGedeeld::MatchingRequestGedeeld() : m_delen(std::make_unique<Delen>()) {}

MatchingRequestGedeeld::~MatchingRequestGedeeld() = default;

// The objects of relatives shared by the documents of one reuse scope.
struct MatchingRequestHergebruik::Stukken
{
    // The tree of the first document built; documents of another tree share nothing.
    const Stamboom* boom = nullptr;
    // Person number and the thread's privacy filter: the relative's object from its
    // identifier to its own events; none for a person without any name.
    std::unordered_map<std::uint64_t, std::optional<QByteArray>> midden;
    // The privacy decisions of the online matching, each person's taken once.
    OnlineBesluitenOnthouden besluiten;
    // The documents handed out, side by side in a few large blocks.
    DocumentBlokken documenten;
    // Or each allocated alone (MatchingRequestHergebruik's documentenInBlokken).
    bool documentenInBlokken = true;
    // Or handed out sharing the build's buffer (ZetDocumentenDoorgeven).
    bool doorgeven = false;
    // The relatives' middles above, in blocks of their own that go with the scope
    // (a document that outlives it holds none of their blocks).
    DocumentBlokken middens;
    // The relation-event records read, by relation code: each is named in the
    // documents of both partners and read from its file once.
    std::unordered_map<std::uint32_t, HUWELIJK> huwelijken;
    // The same for the tree's own reads of them (the partner lists of the
    // documents, the labels and the names read them for each partner).
    HuwelijkenOnthouden huwelijkRecords;
    // The relatives' objects kept with other threads' scopes instead of in midden.
    MatchingRequestGedeeld::Delen* gedeeld = nullptr;
};

namespace {

constexpr const char* kMaanden[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Sent in place of picture data: the picture file is neither read nor sent.
constexpr const char* kAfbeeldingUrl = "data:image/jpg;base64,B3C7E4";
constexpr std::int32_t kAfbeeldingBreedte = 96;
constexpr std::int32_t kAfbeeldingHoogte = 128;

// A day the month has. October 1582 counts 21 days, but they are the 1st to 4th
// and the 15th to 31st: the days between were skipped at the change of calendar.
bool DagBestaat(std::uint32_t dag, std::uint32_t maand, std::uint32_t jaar, bool bc)
{
    if (dag == 0) return false;
    if (jaar == 1582 && maand == 10 && !bc) return dag <= 4 || (dag >= 15 && dag <= 31);
    return std::int32_t(dag) <= DaysInMonth(std::int32_t(maand), std::int32_t(jaar), bc);
}

void IdAppend(QByteArray& uit, const QByteArray& boomId, std::uint32_t persoon)
{
    // The number's digits straight into the document (no text made for it).
    char cijfers[1 + std::numeric_limits<std::uint32_t>::digits10 + 1];
    cijfers[0] = '-';
    const char* eind = std::to_chars(cijfers + 1, cijfers + sizeof cijfers, persoon).ptr;
    uit.append(boomId);
    uit.append(cijfers, qsizetype(eind - cijfers));
}

const char* Begraafsoort(std::uint8_t wijze)
{
    switch (wijze) {
    case BegraafwijzeGecremeerd:
        return "CREM";
    case BegraafwijzeBegraven:
        return "BURI";
    case BegraafwijzeWetenschap:
        return "Science";
    case BegraafwijzeVermist:
        return "Missing";
    default:
        return "Unknown";
    }
}

bool Leeg(const MMAPIEvent& e)
{
    return e.Datum == 0 && e.Datum2 == 0 && e.Plaats == 0 && e.Header.isEmpty();
}

// One document's build: the settings and the tree's identity read once.
struct Bouw
{
    const Stamboom& boom;
    const MatchingRequestOpties& opties;
    QByteArray boomId;
    // The proband's names as the caller filled them with this build's privacy filter; none: filled here.
    const MMAPINames* probandNamen = nullptr;
};

QString FeitTekst(const Stamboom& boom, const MatchingRequestOpties& opties, TekstBestand store,
                  std::uint32_t nummer)
{
    if (nummer == 0) return QString();
    return boom.TekstVoorUitvoer(boom.Tekst(store, nummer), opties.PublishSecretText ? 1 : 0, false);
}

// The fact kinds sent besides the address: event type, text store and field of
// the text that becomes the header; the fact's place is the event's place.
struct FeitSoort
{
    std::int32_t soort;
    const char* type;
    TekstBestand store;
    std::uint32_t FEIT::*tekst;
};
constexpr FeitSoort kFeitSoorten[] = {
    {FeitBeroep, "OCCU", TekstBestand::Beroep, &FEIT::Beroep},
    {FeitReligie, "RELI", TekstBestand::Religie, &FEIT::Religie},
    {FeitHeerlijkheid, "PROP", TekstBestand::Heerlijkheid, &FEIT::Tekst},
    {FeitOpleiding, "EDUC", TekstBestand::Opleiding, &FEIT::Tekst},
};

void FeitEvents(const Stamboom& boom, const MatchingRequestOpties& opties, const std::vector<FEIT>& feiten,
                std::vector<MMAPIEvent>& lijst)
{
    for (const FEIT& f : feiten) {
        MMAPIEvent e;
        e.Datum = f.BeginDatum;
        e.Datum2 = f.EindDatum;
        if (f.Soort == FeitAdres) {
            // Street, postcode (as stored), place and country; no place of its own.
            e.Soort = "RESI";
            const char* eind = static_cast<const char*>(std::memchr(f.Postcode, 0, sizeof f.Postcode));
            const QString postcode = CodePageToUnicode(
                QByteArrayView(f.Postcode, eind ? eind - f.Postcode : qsizetype(sizeof f.Postcode)),
                CodePage::Windows1252);
            for (const QString& deel : {FeitTekst(boom, opties, TekstBestand::Straat, f.Tekst), postcode,
                                        FeitTekst(boom, opties, TekstBestand::Plaats, f.Plaats),
                                        FeitTekst(boom, opties, TekstBestand::Land, f.Land)}) {
                if (deel.isEmpty()) continue;
                if (!e.Header.isEmpty()) e.Header += QStringLiteral(", ");
                e.Header += deel;
            }
        } else {
            const auto* soort = std::find_if(std::begin(kFeitSoorten), std::end(kFeitSoorten),
                                             [&](const FeitSoort& s) { return s.soort == f.Soort; });
            if (soort == std::end(kFeitSoorten)) continue;
            e.Soort = soort->type;
            e.Header = FeitTekst(boom, opties, soort->store, f.*(soort->tekst));
            e.Plaats = f.Plaats;
        }
        lijst.push_back(std::move(e));
    }
}

void RelatieEvents(const HUWELIJK& h, std::vector<MMAPIEvent>& lijst)
{
    const auto voeg = [&](const char* soort, std::uint32_t datum, std::uint32_t plaats) {
        MMAPIEvent e;
        e.Familie = 1;
        e.Soort = soort;
        e.Datum = datum;
        e.Plaats = plaats;
        lijst.push_back(std::move(e));
    };
    const char* begin = nullptr;
    switch (h.Relatievorm) {
    case RelatievormHuwelijk:
        voeg("MARL", h.OndertrouwDatum, h.OndertrouwPlaats);
        begin = "MARR";
        break;
    case RelatievormPartnerschap:
        begin = "Registered partnership";
        break;
    case RelatievormSamenleven:
        begin = "Live together";
        break;
    case RelatievormOverig:
        begin = "Partners";
        break;
    case RelatievormGeen:
        voeg("No partners", h.RelatieDatum, h.RelatiePlaats);
        return;
    default:
        return;
    }
    voeg(begin, h.RelatieDatum, h.RelatiePlaats);
    voeg("DIV", h.ScheidingDatum, h.ScheidingPlaats);
}

using Stukken = MatchingRequestHergebruik::Stukken;
// The objects of the reuse scope of this thread; none outside a scope.
thread_local Stukken* t_stukken = nullptr;

// The part of an individual's object that depends on the person alone: from
// "individual_id" to its own events (the facts for the proband). False, with
// nothing appended, for a person without any name.
bool Midden(QByteArray& uit, const Bouw& bouw, bool proband, const PERSOON_REC& rec,
            const std::vector<FEIT>* feiten, bool eventsKomma)
{
    const Stamboom& boom = bouw.boom;
    const PERSOON& p = rec.Persoon;
    MMAPINames gevuld;
    const bool gegeven = proband && bouw.probandNamen;
    if (!gegeven) FillMatchNames(boom, p.Nummer, gevuld);
    const MMAPINames& namen = gegeven ? *bouw.probandNamen : gevuld;
    if (!namen.HasSurname() && !namen.HasGivenName()) return false;

    // "individual_id" as JsonStringPair writes it, the identifier put in directly.
    uit.append("\"individual_id\" : \"");
    IdAppend(uit, bouw.boomId, p.Nummer);
    uit.append("\",", 2);
    WriteNamesJson(uit, namen);
    JsonStringPair(uit, "is_alive", QByteArray(p.Vlag(PersoonVlag::Overleden) ? "false" : "true"), true);
    JsonStringPair(uit, "gender",
                   QByteArray(p.Geslacht == GeslachtVrouw ? "F" : (p.Geslacht == GeslachtMan ? "M" : "U")),
                   false);

    // Parent references: the biological parent links in the index's order;
    // a parent the privacy rules withhold is not named.
    bool eerste = true;
    for (const RELATIE_IDX& r : boom.RelatiesVan(p.Nummer)) {
        if (r.Type != RelatieOuder || r.Subsoort != 0 || !OnlineToegestaan(boom, r.AnderePersoon)) continue;
        if (eerste) {
            uit.append(',');
            JsonArrayOpen(uit, "parent_ids");
            eerste = false;
        } else {
            uit.append(", ", 2);
        }
        uit.append('"');
        IdAppend(uit, bouw.boomId, r.AnderePersoon);
        uit.append('"');
    }
    if (!eerste) JsonArrayClose(uit, false);

    if (proband) {
        ARCHIVE jpeg;
        const bool metJpeg = boom.EersteJpegMateriaal(p.Nummer, jpeg);
        const int fotos = boom.TelMateriaal(p.Nummer) - (metJpeg ? 1 : 0);
        if (!uit.endsWith(',')) uit.append(',');
        JsonStringPair(uit, "photos_count", QByteArray::number(fotos), false);
        if (metJpeg) {
            uit.append(',');
            JsonArrayOpen(uit, "images");
            JsonObjectOpen(uit);
            JsonStringPair(uit, "url", QByteArray(kAfbeeldingUrl), true);
            JsonIntPair(uit, "width", kAfbeeldingBreedte, true);
            JsonIntPair(uit, "height", kAfbeeldingHoogte, false);
            uit.append("}]", 2);
        }
    }

    std::vector<MMAPIEvent> lijst;
    lijst.reserve(8);
    OVERLIJDEN overlijden(std::int32_t(p.Nummer));
    boom.LeesOverlijden(p.Nummer, overlijden);
    lijst.push_back({0, "BIRT", QString(), p.GeboorteDatum, 0, p.GeboortePlaats});
    lijst.push_back({0, "BAPT", QString(), p.DoopDatum, 0, p.DoopPlaats});
    lijst.push_back({0, "DEAT", QString(), p.OverlijdensDatum, 0, p.OverlijdensPlaats});
    lijst.push_back(
        {0, Begraafsoort(overlijden.Begraafwijze), QString(), p.BegraafDatum, 0, p.BegraafPlaats});
    if (feiten) FeitEvents(boom, bouw.opties, *feiten, lijst);
    WriteEventsJson(uit, boom, lijst, eventsKomma);
    return true;
}

bool Individu(QByteArray& uit, const Bouw& bouw, const char* relatie, const PERSOON_REC& rec,
              const std::vector<FEIT>* feiten, const HUWELIJK* huwelijk, bool eventsKomma)
{
    const PERSOON& p = rec.Persoon;
    if (bouw.opties.VoorIndividu) bouw.opties.VoorIndividu(p.Nummer);
    const bool proband = std::strcmp(relatie, "proband") == 0;

    const auto kop = [&] {
        JsonObjectOpen(uit);
        if (proband) {
            JsonStringPair(uit, "client_key", bouw.opties.PartnerId, true);
            static constexpr const char* kTypes[] = {"all", "record_matches", "smart_matches"};
            if (bouw.opties.Type >= 0 && bouw.opties.Type <= 2)
                JsonStringPair(uit, "match_type", QByteArray(kTypes[bouw.opties.Type]), true);
        } else {
            JsonStringPair(uit, "relationship_type", QByteArray(relatie), true);
        }
    };

    // A relative's middle part is the same in every document of a reuse
    // scope: built once, then copied.
    Stukken* stukken = proband || feiten || eventsKomma ? nullptr : t_stukken;
    if (stukken && !stukken->boom) stukken->boom = &bouw.boom;
    if (stukken && stukken->boom != &bouw.boom) stukken = nullptr;
    if (stukken && stukken->gedeeld && stukken->gedeeld->Voor(bouw.boom)) {
        const std::uint64_t sleutel =
            (std::uint64_t(nsStirwen::PrivacyForCurrentThread() ? 1 : 0) << 32) | p.Nummer;
        MatchingRequestGedeeld::Delen& gedeeld = *stukken->gedeeld;
        const std::optional<QByteArray>* midden = gedeeld.Zoek(sleutel);
        if (!midden) {
            // Built as below, in this thread's blocks; a block stays as long as
            // an object in it is kept.
            thread_local QByteArray klad;
            klad.resize(0);
            const bool genoemd = Midden(klad, bouw, false, rec, nullptr, false);
            midden = gedeeld.Zet(sleutel, genoemd ? std::optional<QByteArray>(stukken->middens.Kopie(
                                                         klad.constData(), klad.size()))
                                                   : std::nullopt);
        }
        if (!*midden) return false;
        kop();
        uit.append(**midden);
    } else if (stukken) {
        const std::uint64_t sleutel =
            (std::uint64_t(nsStirwen::PrivacyForCurrentThread() ? 1 : 0) << 32) | p.Nummer;
        QByteArray midden;
        const auto it = stukken->midden.find(sleutel);
        if (it != stukken->midden.end()) {
            if (!it->second) return false;
            midden = *it->second;
        } else {
            // Built in a buffer of this thread that keeps its room, then kept
            // at its exact size.
            thread_local QByteArray klad;
            klad.resize(0);
            const bool genoemd = Midden(klad, bouw, false, rec, nullptr, false);
            if (genoemd) midden = stukken->middens.Kopie(klad.constData(), klad.size());
            stukken->midden.emplace(sleutel, genoemd ? std::optional<QByteArray>(midden) : std::nullopt);
            if (!genoemd) return false;
        }
        kop();
        uit.append(midden);
    } else {
        // Written in place after the head; taken back, the head with it, for
        // a person without any name or a reader that fails.
        const qsizetype begin = uit.size();
        kop();
        bool genoemd = false;
        try {
            genoemd = Midden(uit, bouw, proband, rec, feiten, eventsKomma);
        } catch (...) {
            uit.truncate(begin);
            throw;
        }
        if (!genoemd) {
            uit.truncate(begin);
            return false;
        }
    }

    if (huwelijk) {
        std::vector<MMAPIEvent> lijst;
        RelatieEvents(*huwelijk, lijst);
        WriteEventsJson(uit, bouw.boom, lijst, eventsKomma);
    }
    return true;
}

// The proband's parts the document reads, from either source.
struct Proband
{
    const PERSOON_REC& Werk;
    const std::vector<FEIT>& Feiten;
    const PERSOON_RELATIE& Ouders;
    const PERSOON_RELATIE& Partners;
    const PERSOON_RELATIE& Kinderen;
    const PERSOON_RELATIE& BroersZussen;
    const MMAPINames* Namen = nullptr;
};

void Familie(QByteArray& uit, const Bouw& bouw, const Proband& persoon)
{
    const Stamboom& boom = bouw.boom;
    const std::uint32_t proband = persoon.Werk.Persoon.Nummer;
    bool geschreven = false;
    const auto neem = [&](const char* relatie, const PEREL& perel, const HUWELIJK* huwelijk) {
        const std::uint32_t nummer = perel.Persoon.Persoon.Nummer;
        if (nummer == 0 || !OnlineToegestaan(boom, nummer)) return;
        const std::optional<PERSOON_REC> rec = boom.ZoekPersoonRec(nummer);
        if (!rec) return;
        if (!relatie) relatie = rec->Persoon.Geslacht == GeslachtVrouw ? "mother" : "father";
        const qsizetype begin = uit.size();
        if (!geschreven) {
            if (!uit.endsWith(',')) uit.append(',');
            JsonArrayOpen(uit, "close_family");
        }
        if (Individu(uit, bouw, relatie, *rec, nullptr, huwelijk, false)) {
            JsonObjectClose(uit, true);
            geschreven = true;
        } else {
            uit.truncate(begin);
        }
    };

    // A parent is "mother" or "father" by the sex of the record.
    for (const PEREL& ouder : persoon.Ouders)
        neem(nullptr, ouder, nullptr);
    // The record of a relation code is the same whichever partner asks (read
    // without the privacy reduction); within a reuse scope it is read once.
    Stukken* stukken = t_stukken;
    if (stukken && !stukken->boom) stukken->boom = &boom;
    if (stukken && stukken->boom != &boom) stukken = nullptr;
    for (const PEREL& partner : persoon.Partners) {
        const std::uint32_t code = partner.Relatie.RelatieCode;
        HUWELIJK gelezen;
        const HUWELIJK* h = nullptr;
        if (stukken)
            if (const auto it = stukken->huwelijken.find(code); it != stukken->huwelijken.end()) h = &it->second;
        if (!h) {
            // Kept only once read whole: a reader that throws leaves nothing behind.
            boom.LeesHuwelijk(code, partner.Relatie.Persoon, partner.Relatie.AnderePersoon, gelezen, false);
            h = stukken ? &stukken->huwelijken.emplace(code, gelezen).first->second : &gelezen;
        }
        neem("spouse", partner, h->Relatievorm == RelatievormOnbekend ? nullptr : h);
    }
    for (const PEREL& kind : persoon.Kinderen)
        neem("child", kind, nullptr);
    for (const PEREL& zus : persoon.BroersZussen)
        if (zus.Persoon.Persoon.Nummer != proband) neem("sibling", zus, nullptr);

    if (geschreven) {
        uit.chop(1);
        JsonArrayClose(uit, false);
        uit.append('}');
    } else if (uit.endsWith(',')) {
        uit.back() = '}';
    } else {
        uit.append('}');
    }
}

} // namespace

MatchingRequestOpties MatchingRequestOpties::UitInstellingen()
{
    MatchingRequestOpties o;
    o.PartnerId = Nsprogrammasettings::ProgramSettings.OnlineService.PartnerId.trimmed();
    o.Type = nsStirwenSettings::PreferencesOnlineServicesMyHeritage.Type;
    o.PrivacyFilter = nsStirwenSettings::PreferencesOnlineServices.PrivacyFilter;
    o.PublishSecretText = nsStirwenSettings::PreferencesReportText.PublishSecretText;
    return o;
}

std::optional<QByteArray> BuildMatchingRequestJson(const Stamboom& boom, const PersonComplete& persoon)
{
    return BuildMatchingRequestJson(boom, persoon, MatchingRequestOpties::UitInstellingen());
}

namespace {

std::optional<QByteArray> Bouwen(const Stamboom& boom, const Proband& persoon, const MatchingRequestOpties& opties)
{
    if (opties.PartnerId.trimmed().isEmpty()) return std::nullopt;
    // The whole build, the proband's own references included, follows the
    // online filter; the thread's previous entry is back afterwards.
    const nsStirwen::PrivacyScope scope(opties.PrivacyFilter);
    const Bouw bouw{boom, opties, StamboomGuidTekst(boom.Eigenschappen.BoomId).toLatin1(), persoon.Namen};
    // Built in a buffer of this thread that keeps its room from one document
    // to the next; the document handed out is a copy of its exact size. A
    // batch of thousands of documents does not take and give back a buffer
    // reserved for a large family for each one (the allocator's free lists
    // fill with pieces of every size), and a document kept for long carries
    // no slack.
    thread_local QByteArray kladblok;
    QByteArray& uit = kladblok;
    uit.resize(0);
    uit.reserve(4096 + 512 * qsizetype(persoon.Ouders.size() + persoon.Partners.size() +
                                       persoon.Kinderen.size() + persoon.BroersZussen.size()));
    if (!Individu(uit, bouw, "proband", persoon.Werk, &persoon.Feiten, nullptr, true)) return std::nullopt;
    Familie(uit, bouw, persoon);
    StripLineBreaks(uit);
    if (t_stukken && t_stukken->doorgeven) return uit;
    if (t_stukken && t_stukken->documentenInBlokken) return t_stukken->documenten.Kopie(uit.constData(), uit.size());
    return QByteArray(uit.constData(), uit.size());
}

} // namespace

std::optional<QByteArray> BuildMatchingRequestJson(const Stamboom& boom, const PersonComplete& persoon,
                                                   const MatchingRequestOpties& opties)
{
    return Bouwen(boom,
                  Proband{persoon.Werk, persoon.Feiten, persoon.Ouders, persoon.Partners, persoon.Kinderen,
                          persoon.BroersZussen},
                  opties);
}

std::optional<QByteArray> BuildMatchingRequestJson(const Stamboom& boom, const MatchingRequestPersoon& persoon,
                                                   const MatchingRequestOpties& opties)
{
    const MMAPINames* namen =
        persoon.Namen && persoon.NamenMetFilter == opties.PrivacyFilter ? &*persoon.Namen : nullptr;
    return Bouwen(boom,
                  Proband{persoon.Werk, persoon.Feiten, persoon.Ouders, persoon.Partners, persoon.Kinderen,
                          persoon.BroersZussen, namen},
                  opties);
}

// The same reads, orders and flags as the assembled person's loading
// (PersonComplete::Load) for these lists.
MatchingRequestPersoon MatchingRequestPersoon::Lees(const Stamboom& boom, const PERSOON_REC& record)
{
    MatchingRequestPersoon p;
    LeesIn(boom, record, p);
    return p;
}

void MatchingRequestPersoon::LeesIn(const Stamboom& boom, const PERSOON_REC& record, MatchingRequestPersoon& p)
{
    p.Werk = record;
    p.Namen.reset();
    const std::uint32_t nummer = record.Persoon.Nummer;
    boom.GetFeiten(nummer, 1, p.Feiten, -1, true);
    boom.GetRelaties(nummer, RelatiePartner, record.Persoon.Vlag(PersoonVlag::EigenVolgordePartners), p.Partners);
    boom.GetRelaties(nummer, RelatieOuder, false, p.Ouders);
    boom.GetRelaties(nummer, RelatieKind, record.Persoon.Vlag(PersoonVlag::EigenVolgordeKinderen), p.Kinderen);
    const bool kinderenOpVolgnummer =
        !p.Ouders.empty() && p.Ouders.front().Persoon.Persoon.Vlag(PersoonVlag::EigenVolgordeKinderen);
    boom.KinderenVanRelaties(p.Ouders, p.BroersZussen, kinderenOpVolgnummer);
}

bool WriteIndividualJson(QByteArray& uit, const Stamboom& boom, const MatchingRequestOpties& opties,
                         const char* relatie, const PERSOON_REC& persoon, const std::vector<FEIT>* feiten,
                         const HUWELIJK* huwelijk, bool eventsKomma)
{
    const Bouw bouw{boom, opties, StamboomGuidTekst(boom.Eigenschappen.BoomId).toLatin1()};
    return Individu(uit, bouw, relatie, persoon, feiten, huwelijk, eventsKomma);
}

void WriteNamesJson(QByteArray& uit, const MMAPINames& namen)
{
    const struct
    {
        const char* sleutel;
        const QString& waarde;
    } paren[] = {{"first_name", namen.FirstName},
                 {"last_name", namen.LastName},
                 {"married_last_name", namen.MarriedLastName},
                 {"father_last_name", namen.FatherLastName},
                 {"husband_last_name", namen.HusbandLastNames},
                 {"nick_name", namen.NickName}};
    for (const auto& paar : paren)
        if (!paar.waarde.isEmpty()) JsonStringPair(uit, paar.sleutel, paar.waarde, true);
}

namespace {
void DatumAppend(QByteArray& uit, std::uint32_t datum);
} // namespace

void WriteEventsJson(QByteArray& uit, const Stamboom& boom, std::vector<MMAPIEvent>& lijst, bool komma)
{
    std::erase_if(lijst, Leeg);
    if (lijst.empty()) return;
    uit.append(',');
    JsonArrayOpen(uit, lijst.front().Familie == 0 ? "events" : "family_events");
    for (std::size_t i = 0; i < lijst.size(); ++i) {
        const MMAPIEvent& e = lijst[i];
        const bool heeftDatum = e.Datum != 0 || e.Datum2 != 0;
        const bool heeftHeader = !e.Header.isEmpty();
        const bool heeftPlaats = e.Plaats != 0;
        JsonObjectOpen(uit);
        JsonStringPair(uit, "event_type", QByteArray(e.Soort), true);
        if (heeftDatum) {
            // As JsonStringPair(uit, "date", WriteDateJson(e.Datum), ...), the date written in place.
            uit.append("\"date\" : \"", 10);
            DatumAppend(uit, e.Datum);
            uit.append(heeftPlaats || heeftHeader ? "\"," : "\"");
        }
        if (heeftPlaats)
            JsonStringPair(uit, "place", boom.Tekst(TekstBestand::Plaats, e.Plaats), heeftHeader);
        if (heeftHeader) JsonStringPair(uit, "header", e.Header, false);
        JsonObjectClose(uit, i + 1 < lijst.size());
    }
    JsonArrayClose(uit, komma);
}

namespace {

void GetalAppend(QByteArray& uit, std::uint32_t getal)
{
    char cijfers[std::numeric_limits<std::uint32_t>::digits10 + 1];
    const char* eind = std::to_chars(cijfers, cijfers + sizeof cijfers, getal).ptr;
    uit.append(cijfers, qsizetype(eind - cijfers));
}

// WriteDateJson's text appended to uit, no text made for it or its parts.
void DatumAppend(QByteArray& uit, std::uint32_t datum)
{
    const objDate d(datum);
    const std::uint32_t jaar = d.Year();
    if (datum == 0 || jaar == 0) return;
    static constexpr const char* kBepalingen[] = {"", "BEF ", "ABT ", "AFT "};
    uit.append(kBepalingen[d.Qualifier()]);
    if (const std::uint32_t maand = d.Month(); maand >= 1 && maand <= 12) {
        if (const std::uint32_t dag = d.Day(); DagBestaat(dag, maand, jaar, d.IsBC())) {
            GetalAppend(uit, dag);
            uit.append(' ');
        }
        uit.append(kMaanden[maand - 1], 3);
        uit.append(' ');
    }
    GetalAppend(uit, jaar);
    if (d.IsBC()) uit.append(" BC", 3);
}

} // namespace

QByteArray WriteDateJson(std::uint32_t datum)
{
    QByteArray tekst;
    DatumAppend(tekst, datum);
    return tekst;
}

QString IndividualId(const Stamboom& boom, std::uint32_t persoon)
{
    return StamboomGuidTekst(boom.Eigenschappen.BoomId) + QLatin1Char('-') + QString::number(persoon);
}

MatchingRequestHergebruik::MatchingRequestHergebruik(bool documentenInBlokken)
{
    if (t_stukken) return;
    m_stukken = std::make_unique<Stukken>();
    m_stukken->documentenInBlokken = documentenInBlokken;
    t_stukken = m_stukken.get();
}

void MatchingRequestHergebruik::ZetDocumentenDoorgeven(bool aan)
{
    if (m_stukken) m_stukken->doorgeven = aan;
}

void MatchingRequestHergebruik::ZetGedeeld(MatchingRequestGedeeld* gedeeld)
{
    if (!m_stukken) return;
    m_stukken->gedeeld = gedeeld ? gedeeld->m_delen.get() : nullptr;
    m_stukken->besluiten.ZetGedeeld(gedeeld ? &gedeeld->m_delen->besluiten : nullptr);
}

MatchingRequestHergebruik::~MatchingRequestHergebruik()
{
    if (m_stukken && t_stukken == m_stukken.get()) t_stukken = nullptr;
}

#pragma once
// The matching-request document: one person of the open tree (the proband) with
// the close family (parents, partners, children, siblings), each with names,
// sex, living status, parent references and dated events, as one line of JSON
// in UTF-8. A stored request is recognised by the exact bytes of its document,
// so spacing, key order and wording below are part of the format.
//
// Privacy: the whole build runs with the calling thread's privacy entry set to
// the online privacy filter (PrivacyScope), and the entry the thread had before,
// or none, is back afterwards, also when a reader throws. With the filter on, a
// relative the privacy rules withhold leaves no trace: no object, no
// father_last_name or husband_last_name, no parent reference.

#include "online/MatchNames.h"
#include "person/Perel.h"
#include "person/PersoonRec.h"
#include "store/StoredRecords.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PersonComplete;
class Stamboom;

// What the document takes from the settings.
struct MatchingRequestOpties
{
    // The installation's partner identifier with the matching service, sent as
    // "client_key"; without one no document is built.
    QString PartnerId;
    std::int32_t Type = 0; // 0 all, 1 record matches, 2 smart matches; other: no match_type
    bool PrivacyFilter = true;
    bool PublishSecretText = false;
    // Called before each individual is read; a test injects a failing reader here.
    std::function<void(std::uint32_t persoon)> VoorIndividu;

    // From the user and program settings ([OnlineService] PartnerId,
    // PreferencesOnlineServicesMyHeritage Type, PreferencesOnlineServices
    // PrivacyFilter, PreferencesReportText PublishSecretText).
    static MatchingRequestOpties UitInstellingen();
};

// One event of an individual.
struct MMAPIEvent
{
    std::int32_t Familie = 0; // 1 for an event of a relation
    const char* Soort = "";   // event type
    QString Header;           // the description of a fact
    std::uint32_t Datum = 0;
    std::uint32_t Datum2 = 0; // a fact's end date
    std::uint32_t Plaats = 0; // number in the place store
};

// What the document reads of the proband: the record, the facts and the close
// family, in the orders the person window shows them. The person window's
// assembled person holds the same lists among much else; Lees reads only these
// (no media, groups, witnesses, ancestors or descendants), as the calling
// thread may see them.
struct MatchingRequestPersoon
{
    PERSOON_REC Werk;
    std::vector<FEIT> Feiten;
    PERSOON_RELATIE Ouders;
    PERSOON_RELATIE Partners;
    PERSOON_RELATIE Kinderen;
    PERSOON_RELATIE BroersZussen;
    // The proband's names when the caller has them already (FillMatchNames
    // with the privacy filter NamenMetFilter); the build then does not fill
    // them again. Cleared by LeesIn.
    std::optional<MMAPINames> Namen;
    bool NamenMetFilter = false;

    // record: the person's record as GeefPersoon gives it on this thread.
    static MatchingRequestPersoon Lees(const Stamboom& boom, const PERSOON_REC& record);
    // The same into p, whose lists keep their room: a batch of many persons
    // reads each into one object of its thread.
    static void LeesIn(const Stamboom& boom, const PERSOON_REC& record, MatchingRequestPersoon& p);
};

// The whole document, or none when the settings have no partner identifier or
// the proband has no name. Failures of the tree's readers pass to the caller.
std::optional<QByteArray> BuildMatchingRequestJson(const Stamboom& boom, const PersonComplete& persoon);
std::optional<QByteArray> BuildMatchingRequestJson(const Stamboom& boom, const PersonComplete& persoon,
                                                   const MatchingRequestOpties& opties);
std::optional<QByteArray> BuildMatchingRequestJson(const Stamboom& boom, const MatchingRequestPersoon& persoon,
                                                   const MatchingRequestOpties& opties);

// While one lives on this thread, the documents built over one tree (the
// first one built in it) share the objects of their relatives: each
// relative's object, apart from its relationship and relation events, is
// built once and copied into every document that names it. For a batch of
// documents over a tree that does not change meanwhile (the online queue's
// batches of admissions); the bytes are those built without it. A scope made
// inside another one adds nothing.
//
// documentenInBlokken: the documents handed out lie side by side in a few
// large blocks (for a batch whose documents are all kept); otherwise each is
// allocated alone, at its exact size (for documents let go soon after, whose
// memory serves the next ones).
// The relatives' objects shared by the reuse scopes of several threads (a
// large offer's reading threads, whose documents name the same relatives): a
// scope given it (MatchingRequestHergebruik::ZetGedeeld) keeps its relatives'
// objects here, each built once for all of them, instead of in its own. Only
// for scopes over one tree; it must outlive them. The objects are kept until
// it goes.
class MatchingRequestGedeeld
{
public:
    MatchingRequestGedeeld();
    ~MatchingRequestGedeeld();
    MatchingRequestGedeeld(const MatchingRequestGedeeld&) = delete;
    MatchingRequestGedeeld& operator=(const MatchingRequestGedeeld&) = delete;

    struct Delen;

private:
    friend class MatchingRequestHergebruik;
    std::unique_ptr<Delen> m_delen;
};

class MatchingRequestHergebruik
{
public:
    explicit MatchingRequestHergebruik(bool documentenInBlokken = true);
    ~MatchingRequestHergebruik();
    MatchingRequestHergebruik(const MatchingRequestHergebruik&) = delete;
    MatchingRequestHergebruik& operator=(const MatchingRequestHergebruik&) = delete;

    // aan: the documents built from now on are handed out sharing the build's
    // own buffer, not copied: for documents let go before the next one is
    // built (one kept longer keeps that buffer, with its room to spare).
    void ZetDocumentenDoorgeven(bool aan);
    // The relatives' objects of this scope, and its online decisions, kept in
    // gedeeld (none: its own).
    void ZetGedeeld(MatchingRequestGedeeld* gedeeld);

    struct Stukken;

private:
    std::unique_ptr<Stukken> m_stukken;
};

// Appends one individual's object without its closing brace; appends nothing and
// answers false for a person without any name. relatie: "proband", "father",
// "mother", "spouse", "child" or "sibling". feiten only for the proband,
// huwelijk only for a partner.
bool WriteIndividualJson(QByteArray& uit, const Stamboom& boom, const MatchingRequestOpties& opties,
                         const char* relatie, const PERSOON_REC& persoon, const std::vector<FEIT>* feiten,
                         const HUWELIJK* huwelijk, bool eventsKomma);
// The name pairs that are not empty, each with a comma.
void WriteNamesJson(QByteArray& uit, const MMAPINames& namen);
// Drops the events without date, second date, place and header, then appends
// ",\"events\" : [...]" (or "family_events" when the first is a relation's),
// nothing when none is left.
void WriteEventsJson(QByteArray& uit, const Stamboom& boom, std::vector<MMAPIEvent>& lijst, bool komma);
// "ABT 5 MAR 1850": the date text of a packed date; empty without a usable year.
// Unknown or not-given month or day codes are never sent as numbers.
QByteArray WriteDateJson(std::uint32_t datum);
// "<tree GUID>-<person number>".
QString IndividualId(const Stamboom& boom, std::uint32_t persoon);

#pragma once
// One relation of a person in memory: the entry seen from the person whose list
// it is, a copy of the other person and the data of the couple's relation-event
// record. The tree reads a person's entries into a PERSOON_RELATIE list and sorts
// it with one of the four orders below.

#include "person/PersoonRec.h"
#include "person/RelatieIdx.h"
#include "store/StoredRecords.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Which event of a relation gave its date.
inline constexpr std::int32_t DatumBronBurgerlijk = 0;
inline constexpr std::int32_t DatumBronKerkelijk = 1;
inline constexpr std::int32_t DatumBronOndertrouw = 2;

struct PEREL
{
    RELATIE_IDX Relatie;
    PERSOON_REC Persoon; // the other person of the entry, privacy decision applied
    // Of a partner link: the date of the first event of the relation-event record
    // that has a date or a place (civil, church, banns), 0 when that event has a
    // place only.
    std::uint32_t RelatieDatum = 0;
    std::uint32_t EindDatum = 0; // the divorce date: the partner is an ex-partner
    std::int32_t Relatievorm = 0;
    std::int32_t DatumBron = DatumBronBurgerlijk;
    std::int32_t RedenScheiding = 0; // 1 when the record holds a divorce reason
    std::int32_t Gereserveerd = 0;
    std::uint32_t RelatieNotitie = 0;
    // In the children list of the assembled person: the partner through whom the
    // child is also linked, and the sub-kind of that partner's child entry.
    std::int32_t AndereOuder = 0;
    std::int32_t AndereOuderSubsoort = 0;
    std::uint32_t Plaats = 0; // the place of the event that gave the date
    std::uint32_t EindPlaats = 0;

    PEREL() = default;

    // Takes over the relation data of the couple's relation-event record: all of
    // it for a partner link, only the relation form when that is "no relation",
    // nothing for any other link.
    void NeemRelatieOver(const HUWELIJK& relatie);
};

using PERSOON_RELATIE = std::vector<PEREL>;

// The date of a relation as read afresh from its relation-event record: the
// relation date, else the church marriage date, else the banns date.
std::uint32_t HuwelijkDatum(const HUWELIJK& relatie);

// What the partner order and the general order need of the open tree. The tree
// answers from its files; without one there is nothing to read.
class PerelBron
{
public:
    virtual ~PerelBron() = default;
    // The relation-event record with this relation code; none when there is none.
    virtual std::optional<HUWELIJK> RelatieGebeurtenis(std::uint32_t relatieCode) const = 0;
    // The surname text of a surname text number as a person list shows it.
    virtual QString Achternaam(std::int32_t tekstNummer) const = 0;
};

// The order of a person's relation list, chosen by the link type: partners by
// relation date, parents by sub-kind and sex, children by first date, other
// links by first date, birth time, last date, surname and number. On a thread
// where privacy decisions apply, partner dates are read afresh from the
// relation-event records, as the copies may have been blanked. Without a source
// the copies are used and surnames are not known (they compare equal).
class PerelLess
{
public:
    explicit PerelLess(const PerelBron* bron = nullptr) : m_bron(bron) {}
    bool operator()(const PEREL& a, const PEREL& b) const;

private:
    std::uint32_t PartnerDatum(const PEREL& perel, bool vers) const;
    const PerelBron* m_bron;
};

// The user's own order: by order number.
bool PerelVolgnummerLess(const PEREL& a, const PEREL& b);
// By first date, birth time and person number.
bool PerelGeboorteLess(const PEREL& a, const PEREL& b);
// By relation code, type, other person and sub-kind.
bool PerelSleutelLess(const PEREL& a, const PEREL& b);

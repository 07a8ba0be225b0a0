#pragma once
// The orders of facts and sources, the names of fact kinds and source event
// types, and the HTML-safe texts of a fact. Texts come from the tree's text
// stores through PersonenLijstBron; without a source a text is empty.

#include "person/PersonenLijstBron.h"
#include "store/StoredRecords.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// The sources window's sort keys: 1 number, 2 event type, 3 archive, 4 deed
// number, 5 note; a 0 ends the list.
using BronSorteerSleutels = std::array<std::int32_t, 5>;

bool BronLess(const PersonenLijstBron* bron, const BronSorteerSleutels& sleutels, const BRON& a, const BRON& b);
// The translated name of a source event type; "Onbekend" outside 0 to 12.
QString BronTypeNaam(std::int32_t code);
// The code whose translated name is exactly the text; -1 when none.
std::int32_t BronTypeCode(const QString& tekst);
// The translated event word a typed text begins with, or the translated "Onbekend".
QString BronTypeWoord(const QString& tekst);
std::int32_t BronTypeUitTekst(const QString& tekst);
// True when the text begins with the prefix, ignoring case.
bool BegintMet(const QString& tekst, const QString& begin);

struct FeitContext
{
    const PersonenLijstBron* Bron = nullptr;
    bool SlotBeslist = false; // the slot number decides when all else is equal
    std::uint32_t Vandaag = 0; // the date that stands in for a missing end date; 0: today
};
bool FeitLess(const FeitContext& context, const FEIT& a, const FEIT& b);
// Thrown by SorteerFeiten when its stop is set; the facts are then in no
// particular order.
struct FeitenSorterenGestopt
{
};
// Orders many facts as FeitLess does, for a bulk path: every text is looked up
// and compared once per distinct text number (its rank), then the facts are
// sorted by numbers alone. With a stop, it is polled every few milliseconds.
void SorteerFeiten(const FeitContext& context, std::vector<FEIT*>& feiten,
                   const std::atomic<bool>* stop = nullptr);
bool FeitDatumLess(const FEIT& a, const FEIT& b);
// The translated kind name; for kind 3 the category text (empty without a source).
QString FeitTypeNaam(const FEIT& feit, const PersonenLijstBron* bron);
QString FeitPeriodeTekst(const FEIT& feit);
// HTML-safe texts of a fact (& < > " ' escaped); empty without a source.
QString FeitTekst(const FEIT& feit, const PersonenLijstBron* bron);
QString FeitBronTekst(const FEIT& feit, const PersonenLijstBron* bron);
QString FeitNotitieTekst(const FEIT& feit, const PersonenLijstBron* bron);
// True for the kinds whose change queues the person for a new online search.
bool IsZoekSoort(const FEIT& feit);

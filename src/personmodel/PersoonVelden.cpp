/*
 * Holds the field table and the flag table as compile-time constants and finds a row in them by
 * its token. A row's record and offset tell where the value lies, its path how a change is
 * written, and the two may name different records. The offsets are plain numbers, so the build
 * stops when the size of one of the four records changes. In each record the last listed field
 * starts four bytes before the end, such as 140 in the 144 bytes of PERSOON. A reordering of
 * members that keeps the size passes that check, so the offsets must then be changed by hand.
 */
#include "personmodel/PersoonVelden.h"

#include "store/DataHistorie.h"
#include "tags/TagTable.h"
#include "tree/Stamboom.h"

#include <algorithm>
#include <array>

namespace {

using R = VeldRecord;
using W = VeldWaarde;
using P = VeldPad;
namespace t = TagToken;

// clang-format off
constexpr std::array kVelden = {
    // person record
    VeldTabelRij{t::CODE,        R::Persoon,    76,  W::Tekst,  stwf::Code,              P::Persoon},
    VeldTabelRij{t::SURN,        R::Persoon,    80,  W::Tekst,  stwf::Achternaam,        P::Persoon},
    VeldTabelRij{t::NAMEPREF,    R::Persoon,    84,  W::Tekst,  stwf::Tussenvoegsel,     P::Persoon},
    VeldTabelRij{t::NAMEFIRS,    R::Persoon,    88,  W::Tekst,  stwf::Voornaam,          P::Persoon},
    VeldTabelRij{t::NAMENICK,    R::Persoon,    92,  W::Tekst,  stwf::Voornaam,          P::Persoon},
    VeldTabelRij{t::BIRTDATE,    R::Persoon,    24,  W::Datum,  std::nullopt,            P::Persoon},
    VeldTabelRij{t::BIRTPLAC,    R::Persoon,    100, W::Tekst,  stwf::Plaats,            P::Persoon},
    VeldTabelRij{t::BAPTDATE,    R::Persoon,    52,  W::Datum,  std::nullopt,            P::Persoon},
    VeldTabelRij{t::BAPTPLAC,    R::Persoon,    104, W::Tekst,  stwf::Plaats,            P::Persoon},
    VeldTabelRij{t::DEATDATE,    R::Persoon,    28,  W::Datum,  std::nullopt,            P::Overleden},
    VeldTabelRij{t::DEATPLAC,    R::Persoon,    108, W::Tekst,  stwf::Plaats,            P::Overleden},
    VeldTabelRij{t::BURIDATE,    R::Persoon,    56,  W::Datum,  std::nullopt,            P::Overleden},
    VeldTabelRij{t::BURIPLAC,    R::Persoon,    112, W::Tekst,  stwf::Plaats,            P::Overleden},
    VeldTabelRij{t::NOTE,        R::Persoon,    128, W::Tekst,  stwf::Notitie,           P::Persoon},
    VeldTabelRij{t::BIRTNOTE,    R::Persoon,    132, W::Tekst,  stwf::Notitie,           P::Persoon},
    VeldTabelRij{t::DEATNOTE,    R::Persoon,    136, W::Tekst,  stwf::Notitie,           P::Overleden},
    VeldTabelRij{t::PERMNOTE,    R::Persoon,    140, W::Tekst,  stwf::Notitie,           P::Persoon},
    VeldTabelRij{t::INQUVAR1CAT, R::Persoon,    116, W::Tekst,  stwf::Uitzoeken,         P::Persoon},
    VeldTabelRij{t::INQUVAR2CAT, R::Persoon,    120, W::Tekst,  stwf::Uitzoeken,         P::Persoon},
    VeldTabelRij{t::INQUVAR3CAT, R::Persoon,    124, W::Tekst,  stwf::Uitzoeken,         P::Persoon},
    VeldTabelRij{t::MHVLAD,      R::Persoon,    68,  W::Byte,   std::nullopt,            P::Persoon},
    // birth record
    VeldTabelRij{t::BIRRDATE,    R::Geboorte,   4,   W::Datum,  std::nullopt,            P::Geboorte},
    VeldTabelRij{t::BIRTWEIG,    R::Geboorte,   12,  W::Geheel, std::nullopt,            P::Geboorte},
    VeldTabelRij{t::BIRTLENG,    R::Geboorte,   16,  W::Geheel, std::nullopt,            P::Geboorte},
    VeldTabelRij{t::BIRTTIME,    R::Geboorte,   20,  W::Tijd,   std::nullopt,            P::GeboorteEnPersoon},
    VeldTabelRij{t::BIRRSOUR,    R::Geboorte,   28,  W::Tekst,  stwf::Bron,              P::Geboorte},
    VeldTabelRij{t::BIRTSOUR,    R::Geboorte,   32,  W::Tekst,  stwf::Bron,              P::Geboorte},
    VeldTabelRij{t::BAPTSOUR,    R::Geboorte,   36,  W::Tekst,  stwf::Bron,              P::Geboorte},
    // death record
    VeldTabelRij{t::DEATTIME,    R::Overlijden, 4,   W::Tijd,   std::nullopt,            P::Overlijden},
    VeldTabelRij{t::DEARDATE,    R::Overlijden, 12,  W::Datum,  std::nullopt,            P::Overlijden},
    VeldTabelRij{t::DEATCAUS,    R::Overlijden, 20,  W::Tekst,  stwf::OorzaakOverlijden, P::Overlijden},
    VeldTabelRij{t::DEATSOUR,    R::Overlijden, 24,  W::Tekst,  stwf::Bron,              P::Overlijden},
    VeldTabelRij{t::BURISOUR,    R::Overlijden, 32,  W::Tekst,  stwf::Bron,              P::Overlijden},
    VeldTabelRij{t::DEARSOUR,    R::Overlijden, 36,  W::Tekst,  stwf::Bron,              P::Overlijden},
    // the selected relation ("_RELADIV" shares the number of "_DIVDATE")
    VeldTabelRij{t::MARLDATE,    R::Relatie,    16,  W::Datum,  std::nullopt,            P::Relatie},
    VeldTabelRij{t::MARLPLAC,    R::Relatie,    20,  W::Tekst,  stwf::Plaats,            P::Relatie},
    VeldTabelRij{t::MARLSOUR,    R::Relatie,    24,  W::Tekst,  stwf::Bron,              P::Relatie},
    VeldTabelRij{t::RELASTAR,    R::Relatie,    28,  W::Datum,  std::nullopt,            P::Relatie},
    VeldTabelRij{t::RELAPLAC,    R::Relatie,    32,  W::Tekst,  stwf::Plaats,            P::Relatie},
    VeldTabelRij{t::RELASOUR,    R::Relatie,    36,  W::Tekst,  stwf::Bron,              P::Relatie},
    VeldTabelRij{t::MARCDATE,    R::Relatie,    40,  W::Datum,  std::nullopt,            P::Relatie},
    VeldTabelRij{t::MARCPLAC,    R::Relatie,    44,  W::Tekst,  stwf::Plaats,            P::Relatie},
    VeldTabelRij{t::MARCSOUR,    R::Relatie,    48,  W::Tekst,  stwf::Bron,              P::Relatie},
    VeldTabelRij{t::DIVDATE,     R::Relatie,    52,  W::Datum,  std::nullopt,            P::Relatie},
    VeldTabelRij{t::DIVPLAC,     R::Relatie,    56,  W::Tekst,  stwf::Plaats,            P::Relatie},
    VeldTabelRij{t::DIVREAS,     R::Relatie,    60,  W::Tekst,  stwf::RedenScheiding,    P::Relatie},
    VeldTabelRij{t::DIVSOUR,     R::Relatie,    64,  W::Tekst,  stwf::Bron,              P::Relatie},
    VeldTabelRij{t::RELANOTE,    R::Relatie,    68,  W::Tekst,  stwf::Notitie,           P::Relatie},
};

// Each row gives a byte of the person record and a bit counted from the lowest, so PRIV, byte 34
// bit 4, is the mask 0x10 in that byte. Bits without a row, such as bit 3 of byte 33, cannot be
// found through VlagRij. A new flag needs a byte and bit pair that no other row has, or setting
// one flag would change the other.
constexpr std::array kVlaggen = {
    VlagTabelRij{t::PERSBOLD,  33, 0},
    VlagTabelRij{t::PERSITAL,  33, 1},
    VlagTabelRij{t::PERSUNDE,  33, 2},
    VlagTabelRij{t::INQUBIRT,  33, 4},
    VlagTabelRij{t::INQURELA,  33, 5},
    VlagTabelRij{t::INQUCHIL,  33, 6},
    VlagTabelRij{t::INQUDEAT,  33, 7},
    VlagTabelRij{t::INQUVAR1,  34, 0},
    VlagTabelRij{t::INQUVAR2,  34, 1},
    VlagTabelRij{t::INQUVAR3,  34, 2},
    VlagTabelRij{t::PRIV,      34, 4},
    VlagTabelRij{t::RELASORT,  35, 1},
    VlagTabelRij{t::CHILSORT,  35, 2},
    VlagTabelRij{t::EXCLVERI,  35, 5},
    VlagTabelRij{t::PERMCHCK,  35, 7},
    VlagTabelRij{t::PERSCOLO,  36, 0},
};
// clang-format on

static_assert(sizeof(PERSOON) == 144 && sizeof(GEBOORTE) == 40 && sizeof(OVERLIJDEN) == 40 &&
              sizeof(HUWELIJK) == 72);

} // namespace

// The span looks at the constant table itself and copies nothing. The table lives as long as the
// program, so a caller may keep the span or a pointer to one of its rows.
std::span<const VeldTabelRij> VeldTabel()
{
    return kVelden;
}

std::span<const VlagTabelRij> VlagTabel()
{
    return kVlaggen;
}

// Searches from the top and takes the first match, so a second row with the same token would never
// be found; tags that share a number share one row. For BIRTTIME the row says birth record, offset
// 20, with the path GeboorteEnPersoon, so a writer must also update the copy at
// kPersoonGeboorteTijd. For DEATPLAC it says person record, offset 108, with the path that sets
// the deceased flag first.
const VeldTabelRij* VeldRij(std::int32_t token)
{
    // Token 0 stands for no field and is refused before the search, so it gives nullptr whatever
    // the rows hold.
    if (token == 0) return nullptr;
    const auto it = std::find_if(kVelden.begin(), kVelden.end(), [&](const VeldTabelRij& r) { return r.token == token; });
    // The pointer goes into the constant table: the caller must not free it, and must test it for
    // nullptr before use.
    return it == kVelden.end() ? nullptr : &*it;
}

// Works as VeldRij does, on the flag table. No tag is listed in both tables, so a nullptr from one
// lookup does not mean that the tag is unknown to the other.
const VlagTabelRij* VlagRij(std::int32_t token)
{
    if (token == 0) return nullptr;
    const auto it = std::find_if(kVlaggen.begin(), kVlaggen.end(), [&](const VlagTabelRij& r) { return r.token == token; });
    return it == kVlaggen.end() ? nullptr : &*it;
}

void InstalleerVeldOpschriften()
{
    // The lambda captures nothing, so it has no lifetime to guard, and it asks the tag table again
    // at each call instead of handing over a fixed set of captions.
    DataHistorie::ZetTagCaptionLookup([](const QString& tag) { return TagCaption(tag); });
}

#pragma once
// The material window's tree work, without widgets: the search record that the
// search boxes build and the row it leads to, the publish switch of a material
// for all its links at once, and its description.

#include "store/JoinFile.h"
#include "store/StoredRecords.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class Stamboom;

namespace Media {

// One search box: the column of its sort key (0..7) and its text.
struct ZoekVeld
{
    std::int32_t kolom = 0;
    QString tekst;
};

struct MateriaalZoekopdracht
{
    // Starts as an empty record (number 0, no texts, publish bit clear).
    ARCHIVE record{0};
    // "Alleen cijfers zijn toegestaan." for a number or links box with other
    // text (that box adds nothing); empty otherwise.
    QString fout;
};

// The search record of the boxes, read in order, each by its column:
// number and links boxes take whole numbers only; type and name boxes take the
// first material in list order whose extension (with its dot, lower-cased) and
// file name begin with the texts typed so far (case counts); path and
// description take the nearest stored text; "v" in the publish box sets the
// bit; "v" or "-" in the existence box takes the first material whose file
// exists or is missing.
MateriaalZoekopdracht MateriaalZoekRecord(Stamboom& boom, const std::vector<ZoekVeld>& velden);

// The list position where the record sorts under the material order: the
// first material that does not come before it, the last position when all do,
// -1 for an empty list.
std::int32_t MateriaalZoekPositie(Stamboom& boom, const ARCHIVE& zoek);

// How many materials, from the list position on and the one there included,
// follow one another with the same value in the column: the same type, path,
// name or description text (case counts), or the same publish bit. 0 for any
// other column and for a position outside the list.
std::uint32_t AantalMetZelfdeWaarde(Stamboom& boom, std::int32_t positie, std::int32_t kolom);

// The publish bit of the material and of every link of it that differs: all
// links in one change (no link changes when one is missing or the write
// fails), then the record. False when the material is unknown or a write
// failed.
bool PubliceerVoorAlleKoppelingen(Stamboom& boom, std::uint32_t materiaal, bool publiceren);

// The description of the material becomes the text (an empty text: text
// number 0; a text that other records share is never released). When the
// record was written and exactly one person is linked, that link gets the same
// text number. The tree's answer: 0 unknown material, 1 nothing written, 2
// written.
int ZetMateriaalOmschrijving(Stamboom& boom, std::uint32_t materiaal, const QString& tekst);

// The links of the material: (person number, link) in link file order.
std::vector<std::pair<std::uint32_t, ARCHIVE_KOPPELING>> MateriaalKoppelingenVan(Stamboom& boom,
                                                                                  std::uint32_t materiaal);

} // namespace Media

#pragma once
// Orders kept with a tree (store/OpgeslagenVolgorde.h): the text order of each
// of the 26 text stores and the order of the person list, in one file beside
// the container ("<name>.volgorde"). An opening reads the file first, offers
// each store its order before it loads and the person list its order when it
// fills, and takes an order only when its label is the one computed from what
// was read (the bytes, the settings the order depends on, the collator's
// version) and the entries are exactly the loaded texts or persons; whatever
// is not taken is made as ever. An opening that had to make any order writes
// the file anew (temporary file and rename), when it holds the tree's lock,
// is not read-only and the tree is large enough for the orders to count.
// A damaged file or order is logged and made anew, never trusted.

#include "person/PersonenLijstBron.h"
#include "person/objPersonenLijst.h"
#include "store/StoredRecords.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class Stamboom;
template <class T> class TxtFile;
struct StamboomPaden;

namespace StamboomVolgordes {

// The file of the orders of a tree: beside its container.
QString Pad(const StamboomPaden& paden);

// Starts reading the file of paden on a worker, for the Begin of the opening
// that follows (while the opening unpacks the tree). A Begin of other paden, or
// a worker that cannot be started, leaves Begin to read the file itself.
void LeesVooraf(const StamboomPaden& paden);
// Drops a read that LeesVooraf started and no Begin took (the unpack failed).
void VergeetVooraf();
// The start of an opening: reads the tree's file, when there is one.
void Begin(const Stamboom& boom);
// Before the store at positie (of kStamboomTekstbestanden) loads.
void BiedAan(const Stamboom& boom, int positie, TxtFile<char16_t>& store);
// After every store has loaded.
void NaTeksten(const Stamboom& boom);
// Fills the list from the records as objPersonenLijst::LaadPersonen does, in
// the kept order when it belongs to them (recordHash: OpgeslagenVolgorde::
// RecordHash of the records as read). Answers how many were taken.
std::size_t LaadPersonen(const Stamboom& boom, objPersonenLijst& lijst, std::vector<PERSOON> personen,
                         std::uint64_t recordHash);
// The same for records indexed beforehand (objPersonenLijst::Indexeer) from
// the aantalGelezen records read.
std::size_t LaadGeindexeerd(const Stamboom& boom, objPersonenLijst& lijst,
                            objPersonenLijst::Geindexeerd geladen, std::size_t aantalGelezen,
                            std::uint64_t recordHash);
// The end of an opening: writes the file when an order was made and may be
// kept (geslaagd false: the opening failed, nothing is written).
void Einde(const Stamboom& boom, bool geslaagd);

// What the last opening of a tree did with its orders.
struct Verslag
{
    int TekstenGenomen = 0;
    int TekstenGemaakt = 0;
    bool PersonenGenomen = false;
    bool Geschreven = false;
};
Verslag LaatsteVerslag();

// The size (persons and texts together) from which an opening writes the
// orders it made; smaller trees order in a moment. Answers the previous value.
std::size_t ZetDrempel(std::size_t drempel);

} // namespace StamboomVolgordes

#pragma once
// A text store's bytes read before the store loads, with what loading makes of
// the bytes alone (the label's hash, the id order, the record starts that run
// past the end, the highest id, the alias counts). An opening reads them from
// the container on workers while it unpacks the tree, and offers each to the
// store made for that member; the store's load (objTxtFile::Init) takes the
// offer of that store object once, whether it loads or fails, and uses it only
// when the file it opened has exactly the offer's length. Everything else of
// the load (opening the file, the case rule, the label, the kept order, every
// message) runs as when it reads its file. An offer is never kept for a later
// load.

#include <cstdint>
#include <functional>
#include <memory>

class objTxtFile;

namespace TekstVooraf {

struct Beeld;
struct BeeldWeg
{
    void operator()(Beeld* beeld) const;
};
using BeeldPtr = std::unique_ptr<Beeld, BeeldWeg>;

// The image of a store of charSize-byte characters whose file is grootte bytes
// long (1 up to 2^31 - 1): lees(into, grootte) fills the bytes and answers
// whether it read them whole. Nothing when the read failed or memory ran out;
// the store then reads its file.
BeeldPtr Maak(std::uint32_t grootte, std::uint32_t charSize, const std::function<bool(char*, std::uint32_t)>& lees);

// The bytes of an image (for the tests).
const char* Bytes(const Beeld& beeld);
std::uint32_t Grootte(const Beeld& beeld);

// Offers the image to the next load of store (an earlier offer goes).
void BiedAan(const objTxtFile& store, BeeldPtr beeld);
// Drops an offer that no load took.
void Vergeet(const objTxtFile& store);
// For the store's load: its offer, taken; nothing for another store.
BeeldPtr Neem(const objTxtFile* store);

} // namespace TekstVooraf

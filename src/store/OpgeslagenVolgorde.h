#pragma once
// Orders kept with a tree: the text order of each text store and the order of
// the person list, so that an opening of the same data under the same collator
// and settings takes them instead of making them again. Each order carries a
// label: a hash of everything it was made from (the data, the collator's
// version, the settings). An order is taken only when its label is the one the
// opening computes from what it has read and its entries pass the reader's own
// check; anything else is made anew. A saved order never overrides the data.
//
// File layout (little-endian): u32 magic 0x4F565753 ("SWVO"), u32 version 1,
// u32 count of orders; then per order: u32 kind, u32 count n, u64 label,
// n u32 entries, and a u32 CRC-32 (zlib) of the order's bytes from its kind up
// to its last entry.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class objTxtFile;

namespace OpgeslagenVolgorde {

inline constexpr std::uint32_t kMagic = 0x4F565753;
inline constexpr std::uint32_t kVersie = 1;

struct Volgorde
{
    std::uint64_t Label = 0;
    std::vector<std::uint32_t> Rij;
};

// By kind.
using Volgordes = std::map<std::uint32_t, Volgorde>;

// A 64-bit hash of bytes (no protection against a chosen collision: it proves
// that data are the same ones, not that nobody crafted them).
std::uint64_t Hash(const void* data, std::size_t bytes, std::uint64_t seed = 0);

// The hash of a large range: blocks of 8 MiB hashed on up to four threads,
// then the block hashes; the value does not depend on the threads used.
std::uint64_t HashInBlokken(const void* data, std::size_t bytes);
// The same value on at most draden threads (1: this thread alone), for a
// caller that already runs beside other workers.
std::uint64_t HashInBlokken(const void* data, std::size_t bytes, unsigned draden);

// The hash of records read one after the other, each with its slot: the same
// records in the same slots, in the same order, give the same value.
class RecordHash
{
public:
    void Voeg(const void* record, std::size_t bytes, std::uint32_t slot);
    // The same with the record's own hash taken apart (RecordHash::Van), so
    // that the records can be hashed on several threads and added in order.
    void VoegHash(std::uint64_t recordHash);
    static std::uint64_t Van(const void* record, std::size_t bytes, std::uint32_t slot);
    std::uint64_t Waarde() const;

private:
    std::uint64_t m_h = 0;
    std::uint64_t m_aantal = 0;
};

// Gathers the parts of a label in order.
class LabelMaker
{
public:
    LabelMaker& Voeg(std::uint64_t waarde);
    LabelMaker& Voeg(const QByteArray& bytes);
    std::uint64_t Label() const;

private:
    QByteArray m_delen;
};

QByteArray Schrijf(const Volgordes& volgordes);

// The orders of a file. An order whose CRC fails, or that runs past the end,
// ends the reading: it and those behind it are left out, and fout tells why.
// A file of another version is no damage: no orders, fout empty.
Volgordes Lees(const QByteArray& bytes, QString& fout);

// ---- a text store's kept order
//
// Registers the store, before it loads, for the label and order of its load,
// with a kept order on offer (label 0: none). The load takes the offer instead
// of sorting when its label is the one of the bytes loaded and the settings in
// force and it holds each loaded text exactly once; else the load sorts as
// ever (a label that matched with entries that did not is logged).
void BiedTekstVolgordeAan(const objTxtFile& store, std::uint64_t label, std::vector<std::uint32_t> rij);

struct TekstUitslag
{
    bool Geladen = false;          // the store loaded texts (an empty file has no order)
    std::uint64_t Label = 0;       // of the bytes and settings loaded
    bool Genomen = false;          // the order offered was taken
    std::vector<std::uint32_t> Rij; // the order of the load (record offsets)
};
// What the load of a registered store did; ends the registration.
TekstUitslag TekstVolgordeUitslag(const objTxtFile& store);

// For the store's load.
struct TekstAanbod
{
    std::uint64_t Label = 0;
    std::vector<std::uint32_t> Rij;
    std::uint64_t GeladenLabel = 0;
};
bool IsAangemeld(const objTxtFile* store);
void ZetGeladenLabel(const objTxtFile* store, std::uint64_t label);
// The offer of a registered store (used up), none for another store.
std::optional<TekstAanbod> NeemAanbod(const objTxtFile* store);
void ZetUitslag(const objTxtFile* store, bool genomen, std::vector<std::uint32_t> rij);

} // namespace OpgeslagenVolgorde

#pragma once
// Where the records of a tree hold the numbers of its texts: one table, read by
// the usage scan (Stamboom::ZoekGebruik), the used set (Stamboom::GebruikteTeksten)
// and the rewrite of a moved text (Stamboom::BestandenAanpassen), so that the
// three cannot disagree about which fields name a text of a store.

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

// The records that hold text numbers.
enum class TekstRecord : std::uint8_t
{
    Persoon,            // person file, PERSOON
    Geboorte,           // birth file, GEBOORTE
    Huwelijk,           // relation-event file, HUWELIJK
    Overlijden,         // death file, OVERLIJDEN
    Feit,               // fact file, FEIT
    Bron,               // source file, BRON
    Materiaal,          // material file, ARCHIVE
    MateriaalKoppeling, // material link file, ARCHIVE_KOPPELING
    Groep,              // group file, GROEP
    Match,              // online match file, MyHeritageMatch
    Aantekening,        // the notes tree file (a node's text number)
};

// One field that holds a text number of a store.
struct TekstHouder
{
    std::int32_t soort;     // the text store's kind, 0 to 25
    TekstRecord record;     // the record that holds it
    std::uint32_t offset;   // of the 32-bit text number in the record (0 for the notes tree)
    std::int32_t veldcode;  // the field code of a found use; -1: the scan lists no use
    std::int32_t feitSoort; // facts: the fact kind that holds it, -1 every kind
};

// A found use of a text: the person and the field code. Person 0: a use
// without a person.
struct TekstGebruik
{
    std::uint32_t persoon = 0;
    std::int32_t veldcode = 0;
    friend bool operator==(const TekstGebruik&, const TekstGebruik&) = default;
};

// What a rewrite of the records from one text number to another did.
struct TekstAanpassing
{
    // Every record was read, every rewrite was written and the old text is
    // released. When false the old text stays, and Mislukt names the records.
    bool volledig = false;
    std::uint32_t herschreven = 0;                 // records and sort-as links written
    std::vector<std::uint32_t> personenGeschreven; // persons whose record was written
    std::vector<QString> mislukt;                  // "<file> <slot>" of records not read or not written
};

// The whole table, store kind by store kind.
std::span<const TekstHouder> TekstHouders();
// The fields of one store kind.
std::vector<TekstHouder> TekstHoudersVan(std::int32_t soort);

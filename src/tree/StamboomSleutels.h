#pragma once
// The file keys of the tree's member files and the tables of its members, for
// whoever names a member file without working with the tree itself.

#include <array>
#include <cstdint>

// The file key of a member file: 0 to 22 the data, link and index files, 23 to
// 48 the text stores.
enum class stwf : std::int32_t
{
    Persoon = 0,
    Geboorte = 1,
    Huwelijk = 2,
    Overlijden = 3,
    Bronnen = 4,
    Feit = 5,
    Materiaal = 6,
    Groep = 7,
    Conditie = 8,
    Match = 9,
    MatchValue = 10,
    MateriaalKoppeling = 11,
    GroepKoppeling = 12,
    FeitKoppeling = 13,
    BronKoppeling = 14,
    RelatieIdx = 15,
    GeboorteIdx = 16,
    HuwelijkIdx = 17,
    OverlijdenIdx = 18,
    GroepIdx = 19,
    ConditieIdx = 20,
    MatchIdx = 21,
    MatchValueIdx = 22,
    Code = 23,
    Achternaam = 24,
    Voornaam = 25,
    Tussenvoegsel = 26,
    Straat = 27,
    Plaats = 28,
    Land = 29,
    Beroep = 30,
    Religie = 31,
    Bron = 32,
    RedenScheiding = 33,
    OorzaakOverlijden = 34,
    MateriaalTekst = 35,
    Uitzoeken = 36,
    Notitie = 37,
    Functie = 38,
    Heerlijkheid = 39,
    Onderscheiding = 40,
    Opleiding = 41,
    Predikaat = 42,
    Titel = 43,
    Aantekening = 44,
    Categorie = 45,
    GroepTekst = 46,
    Vermeld = 47,
    MatchUrlPrefix = 48,
};

inline constexpr std::int32_t kEersteTekstSleutel = 23;
inline constexpr std::int32_t kAantalSleutels = 49;

// One member file of the tree: its key, the suffix of its file name (member
// prefix + suffix + ".qdt") and its alias before translation (for an index the
// translated alias gets " index" appended).
struct StamboomLid
{
    stwf sleutel;
    const char* suffix;
    const char* alias;
};
// The 23 data, link and index files in member order.
extern const std::array<StamboomLid, 23> kStamboomBestanden;

// A text store of the tree: its suffix, its text kind (the index into
// kTxtStores, which gives its caption and its case rule) and its file key.
struct StamboomTekstbestand
{
    const char* suffix;
    std::int32_t soort;
    stwf sleutel;
};
// The 26 text stores in member order (key order).
extern const std::array<StamboomTekstbestand, 26> kStamboomTekstbestanden;
// The order in which opening makes the stores: member order, except that the
// notes store ("_nt") comes after the religions ("_rl"). Positions in
// kStamboomTekstbestanden.
extern const std::array<int, 26> kTekstbestandenOpenVolgorde;

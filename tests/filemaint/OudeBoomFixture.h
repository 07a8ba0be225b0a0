#pragma once
// Member files of older trees, written byte by byte from their layouts (and
// nothing of the program's own record types): the 8-bit text stores, the data
// files with the old persons, births, deaths, relation events, facts,
// material, conditions and value-adds, the group lists, the bookmarks and the
// notes tree with 8-bit titles. Small writers make single files for the tests
// of edge cases; MaakOudeBoom makes a whole old tree of any size for the
// round trip, the randomized tests and the benchmarks. The same seed gives the
// same files.
//
// Usable from every test folder (stw_testsupport_filemaint) and from
// benchmarks; it asserts nothing and reports failures by its answers.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace oude_fixture {

// ---- little-endian pieces

void Put32(QByteArray& bytes, std::uint32_t value);
void Put16(QByteArray& bytes, std::uint16_t value);
void Zet32(QByteArray& record, int offset, std::uint32_t value);

// ---- text stores

inline constexpr std::uint32_t kMagicHoofdletterOngevoelig = 0x0C4E7B10;
inline constexpr std::uint32_t kMagicHoofdletterGevoelig = 0x0C4E7B11;
inline constexpr std::uint32_t kMagicVolgende = 0x0C4E7B12;

struct OudeTekst
{
    std::uint32_t id = 0; // 0: a released record
    std::uint32_t alias = 0;
    QByteArray tekst; // 8-bit, without its terminator
};
// One record: magic, id, alias, length, the text and its zero.
QByteArray TekstRecord(std::uint32_t magic, const OudeTekst& tekst);
// A store: the first record's magic carries the case rule, the others the next magic.
QByteArray Tekstbestand(bool hoofdlettergevoelig, const std::vector<OudeTekst>& teksten);

// ---- data files

// A data file: the 20-byte header (16 bytes, then the deleted-slot count) and
// one slot per record, status 0 for in use, 1 for deleted.
struct OudSlot
{
    QByteArray record;
    bool verwijderd = false;
};
QByteArray DataBestand(std::uint32_t recordGrootte, const std::vector<OudSlot>& slots);

// A date as the old records keep it, packed as the current ones do: bit 0 for
// a year before Christ, the year in bits 1-15, the month in 16-19, the day in
// 20-25 (an exact date: bits 26 and up clear).
constexpr std::uint32_t OudeDatum(std::uint32_t jaar, std::uint32_t maand, std::uint32_t dag)
{
    return ((jaar & 0x7FFFu) << 1) | ((maand & 0xFu) << 16) | ((dag & 0x3Fu) << 20);
}

// The records, at their byte offsets. Times are milliseconds since midnight;
// dates are packed (OudeDatum).
struct OudPersoon
{
    std::uint32_t nummer = 0;
    std::uint32_t aanmaakDatum = 0;
    std::uint32_t aanmaakMs = 0;
    std::uint32_t wijzigDatum = 0;
    std::uint32_t wijzigMs = 0;
    std::uint32_t geboorteDatum = 0;
    std::uint8_t geslacht = 0;
    std::uint32_t achternaam = 0; // text numbers
    std::uint32_t voornamen = 0;
    std::uint32_t geboortePlaats = 0;
};
QByteArray PersoonRecord(const OudPersoon& p); // 144 bytes

struct OudeGeboorte
{
    std::uint32_t persoon = 0;
    std::uint32_t aangifteDatum = 0;
    std::uint32_t tijdMs = 0;
    std::uint32_t doopPlaats = 0;
};
QByteArray GeboorteRecord(const OudeGeboorte& g); // 40 bytes

struct OudOverlijden
{
    std::uint32_t persoon = 0;
    std::uint32_t tijdMs = 0;
    std::uint32_t aangifteDatum = 0;
    std::uint8_t begraafwijze = 0;
    std::uint32_t doodsoorzaak = 0;
};
QByteArray OverlijdenRecord(const OudOverlijden& o); // 40 bytes

struct OudHuwelijk
{
    std::uint32_t persoon1 = 0;
    std::uint32_t persoon2 = 0;
    std::uint32_t code = 0;
    std::uint16_t vorm = 0;
    std::uint32_t relatieDatum = 0;
    std::uint32_t relatiePlaats = 0;
};
QByteArray HuwelijkRecord(const OudHuwelijk& h); // 72 bytes

struct OudFeit
{
    std::uint32_t eigenaar = 0;
    std::uint32_t soort = 0;
    std::uint32_t beginDatum = 0;
    QByteArray postcode;           // at most 16 bytes; written without terminator when 16
    std::uint32_t woorden[9] = {}; // offsets 28 to 60
};
QByteArray FeitRecord(const OudFeit& f); // 64 bytes

struct OudMateriaalRecord
{
    std::uint32_t persoon = 0;
    std::uint32_t bestandsnaam = 0; // text number in "_op"
    std::uint32_t woord8 = 0;
    std::uint8_t vlaggen = 0;
    std::uint32_t soort = 4;
    std::uint32_t volgorde = 0;
    std::uint32_t record = 0;
};
QByteArray MateriaalRecord(const OudMateriaalRecord& m); // 28 bytes

struct OudeConditie
{
    std::uint32_t groep = 0;
    std::uint32_t tweede = 0;
    std::uint32_t derde = 0;
    std::uint8_t soort = 0;
    std::uint32_t rubriek = 0;
    std::uint32_t veld = 0;
    std::uint16_t operator_ = 0xF830; // -2000
    QByteArray waarde;                // at most 66 bytes
    std::uint32_t getal = 0;
    std::uint32_t vlaggen = 0;
    std::uint32_t keuzes = 1;
    std::uint32_t graad = 3;
};
QByteArray ConditieRecord(const OudeConditie& c); // 108 bytes

struct OudeValueAdd
{
    std::uint32_t persoon = 0;
    std::uint8_t soort = 0, matchType = 0xFF, categorie = 0, toevoeging = 0xFF;
    std::uint32_t waarde = 0;
    std::uint32_t vlaggen = 0;
};
QByteArray ValueAddRecord(const OudeValueAdd& v); // 16 bytes

// ---- list files and the notes tree

struct OudGroepBlok
{
    std::uint32_t magic = kMagicVolgende;
    std::uint32_t groep = 0;
    std::vector<std::uint32_t> personen;
};
QByteArray Groeplijst(const std::vector<OudGroepBlok>& blokken);
QByteArray Bladwijzers(const std::vector<std::uint32_t>& personen);

struct OudeKnoop
{
    QByteArray titel; // 8-bit
    std::uint32_t tekst = 0;
    bool uitgeklapt = false;
    std::vector<OudeKnoop> kinderen;
};
QByteArray Aantekeningen(const std::vector<OudeKnoop>& knopen);

// ---- a whole old tree

// What MaakOudeBoom wrote, for the tests that check the conversion.
struct OudeBoomInhoud
{
    std::vector<OudPersoon> personen;
    std::vector<OudeGeboorte> geboortes;
    std::vector<OudOverlijden> overlijdens;
    std::vector<OudHuwelijk> huwelijken;
    std::vector<OudFeit> feiten;
    std::vector<OudMateriaalRecord> materiaal;
    std::vector<OudeConditie> condities;
    std::vector<OudeValueAdd> valueAdds;
    std::vector<OudGroepBlok> groeplijsten;
    std::vector<std::uint32_t> bladwijzers;
    // The texts of each of the 26 stores by code ("an", "vn", ...).
    std::vector<std::pair<QByteArray, std::vector<OudeTekst>>> teksten;
    std::uint32_t verwijderdePersonen = 0;
};

// Writes every member file of an old tree with aantalPersonen persons at
// basis (a folder and a tree name: basis + "_sp.qdt" and so on): every tenth
// person slot before it deleted, births and deaths for most persons, couples
// with relation events, a fact for every second person, material shared by
// file name, a few groups with conditions and lists, value-adds, bookmarks and
// a notes tree. False when a file could not be written.
bool MaakOudeBoom(const QString& basis, std::uint32_t aantalPersonen, std::uint32_t zaad = 1,
                  OudeBoomInhoud* inhoud = nullptr);

// Writes bytes to path (made anew); false when it cannot.
bool SchrijfBestand(const QString& path, const QByteArray& bytes);

} // namespace oude_fixture

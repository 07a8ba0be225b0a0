#pragma once
// The anniversaries of the calendar window: the birth and death days of the
// persons of the display order, in calendar order (month, day, then year, kind
// and person number), and the holidays of a year. No window here.
//
// A date is listed when its year, month and day fields are all set; the
// markers for an unknown or absent part count as set, so a date given as a
// year only (month 14, day 33) is listed after every December entry. The year
// is compared by its field alone (the before-Christ bit is not looked at).
// Each entry's order key is computed once while filling; the order is one sort
// of those keys.

#include <QString>

#include <cstdint>
#include <vector>

class objPersonenLijst;

// The kinds of an entry.
inline constexpr std::int32_t KalenderGeboorte = 0;
inline constexpr std::int32_t KalenderOverlijden = 1;

// One anniversary.
struct KalenderRegel
{
    std::uint32_t Datum = 0;   // the birth or death date as stored (packed)
    std::uint32_t Persoon = 0; // person number
    std::int32_t Soort = KalenderGeboorte;
    bool Vandaag = false; // month and day equal today's at the time of filling
    friend bool operator==(const KalenderRegel&, const KalenderRegel&) = default;
};

class KalenderLijst
{
public:
    // Who is left out: a person whose birth date compares below geborenNa, or
    // whose death date compares below overledenNa (CompareDateValues). 0 leaves
    // nobody out; a set limit leaves out the persons without such a date.
    struct Grenzen
    {
        std::uint32_t geborenNa = 0;
        std::uint32_t overledenNa = 0;
    };

    // The entries of the persons of the display order, ordered; vandaag is the
    // packed date of the day of filling. Replaces what was there. The records
    // are read in place under one lock of the list (nothing is changed).
    void Vul(objPersonenLijst& lijst, std::uint32_t vandaag, Grenzen grenzen);
    // The same from (number, birth date, death date) triples, for callers that
    // hold the persons otherwise.
    struct Persoon
    {
        std::uint32_t nummer = 0;
        std::uint32_t geboorte = 0;
        std::uint32_t overlijden = 0;
    };
    void Vul(const std::vector<Persoon>& personen, std::uint32_t vandaag, Grenzen grenzen);
    void Wis();

    std::size_t Aantal() const { return m_regels.size(); }
    bool Leeg() const { return m_regels.empty(); }
    // The entry at a position (0 is the first); position < Aantal().
    KalenderRegel Regel(std::size_t positie) const;
    std::uint32_t Vandaag() const { return m_vandaag; }

    // The grid row (1 for the first entry) of the first entry whose month and
    // day are not before today's; 1 when every entry lies before today or there
    // are none. A binary search over the ordered entries.
    int EersteRijVanaf(std::uint32_t vandaag) const;

private:
    struct Item
    {
        std::uint64_t sleutel; // month, day, year, kind, number
        std::uint32_t datum;
    };
    void Voeg(std::uint32_t nummer, std::uint32_t datum, std::int32_t soort);
    void Orden();

    std::vector<Item> m_regels;
    std::uint32_t m_vandaag = 0;
};

// The holidays table: row r (1 to kFeestdagRijen - 1) shows the year 4099 - r.
namespace Feestdagen {

inline constexpr int kEersteJaar = 326;
inline constexpr int kLaatsteJaar = 4098;
inline constexpr int kRijen = 4099 - kEersteJaar + 1; // with the header row: 3774
inline constexpr int kKolommen = 8;

inline int JaarVanRij(int rij)
{
    return 4099 - rij;
}
// The row a selected person's year scrolls to: only for a year strictly between
// the first year and 4099 (the first year's own row is not scrolled to); 0 for none.
inline int RijVanJaar(int jaar)
{
    return jaar > kEersteJaar && jaar < 4099 ? 4099 - jaar : 0;
}

// The cell of a year's column: 0 the year; 1 the weekday of 1 January; 2 Good
// Friday, 3 Easter Sunday, 4 Ascension Day, 5 Whit Sunday as day number, blank
// and month name; 6 the weekday of 25 December, 7 of 31 December. Empty for
// another column.
QString Cel(int jaar, int kolom);

} // namespace Feestdagen

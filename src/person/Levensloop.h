#pragma once
// One line of a person's life course in memory, as the life-course builder fills
// it, and the order of the lines.

#include <QString>

#include <cstdint>

class Levensloop
{
public:
    Levensloop() = default;

    std::int32_t Persoon() const { return Nummer; }

    std::int32_t Nummer = 0;            // the person the line is about
    std::uint32_t Datum = 0;            // for a relation event the relation date
    std::int32_t Tijd = 0;              // packed time, 0 when none
    std::uint32_t RelatieCode = 0;      // of a relation event, else 0
    std::int32_t RelatieType = 0;       // PERSOON_REC::RelatieType of the person
    QString Leeftijd;                   // the person's age at the event
    QString Verwantschap;               // PERSOON_REC::VerwantschapTekst
    QString PersoonRegel;               // names the person
    QString Gebeurtenis;                // the event's wording
    std::int32_t Waarde1 = 0;           // for the display
    std::int32_t Waarde2 = 0;
    std::uint8_t Markering = 0;         // the builder's wording flag
    std::uint8_t TweedeMarkering = 0;
    std::uint8_t Zekerheid = 0;         // the certainty of the relative, 0 to 3
};

// Date, then time, relation code and relation type (as a 16-bit value).
bool LevensloopVolgorde(const Levensloop& a, const Levensloop& b);

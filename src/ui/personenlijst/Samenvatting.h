#pragma once
// The lines of a person's summary: name and code, birth, baptism, death and
// burial, the relations with their partners, the children, the parents and the
// family of origin, each line with the person it is about. The summary window
// draws them, copies them and writes them into its overview page.

#include <QString>

#include <cstdint>
#include <vector>

class Stamboom;

struct Regel
{
    enum Soort : std::int32_t
    {
        Persoon = 0, // the name line and the event lines of the summarised person
        Verwant = 1, // one related person
        Kop = 4,     // a section header, drawn bold
        Streep = 6,  // one horizontal rule
        Dubbel = 7,  // two horizontal rules
    };

    QString tekst;
    std::int32_t soort = Persoon;
    // The certainty of the relation entry through which a related person is listed.
    std::int32_t zekerheid = 0;
    // The sex of the person the line is about; 255 on the event lines, 0 on
    // headers and rules.
    std::uint8_t geslacht = 0;
    std::uint32_t persoon = 0;

    friend bool operator==(const Regel&, const Regel&) = default;
};

// The summary of the person as the calling thread may see it; empty when the
// tree gives no such person. naam receives the name line's text.
std::vector<Regel> SamenvattingRegels(const Stamboom& boom, std::uint32_t persoon, QString* naam = nullptr);

// The lines as the clipboard takes them: the text of persons and headers, an
// empty line for a rule; one line each.
QString SamenvattingTekst(const std::vector<Regel>& regels);

// The lines as the overview page's body: texts escaped, headers bold, rules
// as empty lines.
QString SamenvattingHtml(const std::vector<Regel>& regels);

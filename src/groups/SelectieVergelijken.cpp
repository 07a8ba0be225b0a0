// The three comparisons of a field rule: texts, dates and numbers.

#include "groups/Selectie.h"
#include "groups/SelectieDetail.h"
#include "groups/SelectieRegel.h"

#include "base/nsStringTool.h"
#include "dates/DateOrder.h"
#include "dates/objDate.h"

namespace {

// Operator codes of the selection table.
enum : std::int16_t
{
    kGelijk = -1997,
    kOngelijk = -1996,
    kGroter = -1995,
    kGroterGelijk = -1994,
    kKleiner = -1993,
    kKleinerGelijk = -1992,
    kBevat = -1991,
    kBevatGeen = -1990,
    kIsLeeg = -1989,
    kIsNietLeeg = -1988,
    kBegint = -1986,
    kBegintNiet = -1985,
    kEindigt = -1984,
    kEindigtNiet = -1983,
    kBevatOud = -1982,     // "bevat" of older trees
    kBevatGeenOud = -1981, // "bevat geen" of older trees
    kBevatAlle = -1980,
    kBevatReeks = -1979,
};

// The six orders of a comparison result (-1, 0 or 1); none for another operator.
bool Orde(int uitkomst, std::int16_t op, bool& antwoord)
{
    // The return value tells only whether the operator is one of the six; antwoord is left
    // untouched otherwise, so callers look at it only after a true return. With uitkomst -1,
    // kKleinerGelijk sets antwoord to true and kGroter sets it to false.
    switch (op) {
    case kGelijk:
        antwoord = uitkomst == 0;
        return true;
    case kOngelijk:
        antwoord = uitkomst != 0;
        return true;
    case kGroter:
        antwoord = uitkomst > 0;
        return true;
    case kGroterGelijk:
        antwoord = uitkomst >= 0;
        return true;
    case kKleiner:
        antwoord = uitkomst < 0;
        return true;
    case kKleinerGelijk:
        antwoord = uitkomst <= 0;
        return true;
    default:
        return false;
    }
}

// Lowers only the 26 letters A to Z, by adding 32 to the code; "É" stays as it is. The length
// never changes.
QString LaagAZ(const QString& tekst)
{
    QString uit = tekst;
    for (QChar& c : uit)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return uit;
}

// Digits count as part of a word, while a hyphen, apostrophe or blank ends one: "Jan" is a whole
// word in "Jan-Willem" but not in "Jan2".
bool Woordteken(QChar c)
{
    return c.isLetterOrNumber();
}

} // namespace

namespace SelectieDetail {

TekstToets::TekstToets(const QString& waarde, std::int16_t op, bool hoofdletters, bool heleWoorden)
    : m_waarde(waarde), m_laag(LaagAZ(waarde)), m_op(op), m_hoofdletters(hoofdletters),
      m_heleWoorden(heleWoorden)
{
    // An empty word (two blanks in a row, a blank at an end) is no word: it is
    // never found by "bevat" and asks nothing of "bevat alle".
    m_woorden = waarde.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A blank typed at either end is meant literally: Bevat then looks for the value as one piece,
    // blanks included, instead of for its separate words.
    m_heel = !waarde.isEmpty() && (waarde.front() == QLatin1Char(' ') || waarde.back() == QLatin1Char(' '));
}

// Callers pass no empty deel: m_woorden holds no empty parts, and m_waarde is tested before it is
// passed.
bool TekstToets::Gevonden(const QString& tekst, const QString& deel) const
{
    const Qt::CaseSensitivity cs = m_hoofdletters ? Qt::CaseSensitive : Qt::CaseInsensitive;
    qsizetype van = 0;
    while (van <= tekst.size()) {
        const qsizetype i = tekst.indexOf(deel, van, cs);
        if (i < 0) return false;
        if (!m_heleWoorden) return true;
        const qsizetype eind = i + deel.size();
        const bool begin = i == 0 || !Woordteken(tekst.at(i - 1));
        const bool einde = eind >= tekst.size() || !Woordteken(tekst.at(eind));
        if (begin && einde) return true;
        // A hit inside a longer word does not end the search; it resumes one character further, so
        // overlapping hits are seen too. Whole word "Jan" in "Janssen Jan": the hit at 0 is
        // followed by "s" and rejected, the hit at 8 ends the text and counts.
        van = i + 1;
    }
    return false;
}

bool TekstToets::Bevat(const QString& tekst) const
{
    // An empty text or value contains nothing, so "bevat geen", the plain negation, is true for
    // it.
    if (tekst.isEmpty() || m_waarde.isEmpty()) return false;
    if (m_heel) return Gevonden(tekst, m_waarde);
    for (const QString& woord : m_woorden)
        if (Gevonden(tekst, woord)) return true;
    return false;
}

// Tests the start of the text, or its end when eind is true. An empty value fits every text; a
// text shorter than the value fits none. Without case only A to Z are folded, unlike Gevonden,
// which uses Qt's full case folding.
bool TekstToets::Begint(const QString& tekst, bool eind) const
{
    const qsizetype n = m_waarde.size();
    if (tekst.size() < n) return false;
    const QString deel = eind ? tekst.right(n) : tekst.left(n);
    return m_hoofdletters ? deel == m_waarde : LaagAZ(deel) == m_laag;
}

bool TekstToets::operator()(const QString& tekst) const
{
    bool antwoord = false;
    const int vlaggen = m_hoofdletters ? 0 : nsStringTool::CompareIgnoreCase;
    switch (m_op) {
    case kBevat:
    case kBevatOud:
        return Bevat(tekst);
    case kBevatGeen:
    case kBevatGeenOud:
        return !Bevat(tekst);
    case kBevatAlle:
        if (tekst.isEmpty()) return false;
        // Each word is looked for on its own, in any order. With no words in the value, a text
        // that is not empty passes.
        for (const QString& woord : m_woorden)
            if (!Gevonden(tekst, woord)) return false;
        return true;
    case kBevatReeks:
        return !tekst.isEmpty() && !m_waarde.isEmpty() && Gevonden(tekst, m_waarde);
    case kBegint:
        return Begint(tekst, false);
    case kBegintNiet:
        return !Begint(tekst, false);
    case kEindigt:
        return Begint(tekst, true);
    case kEindigtNiet:
        return !Begint(tekst, true);
    case kIsLeeg:
        return tekst.isEmpty();
    case kIsNietLeeg:
        return !tekst.isEmpty();
    default:
        // What remains are the six orders; an operator unknown to Orde matches nothing.
        if (Orde(nsStringTool::CompareText(tekst, m_waarde, vlaggen), m_op, antwoord)) return antwoord;
        return false;
    }
}

// Does the work that depends on the rule alone, splitting the value and parsing its date, so that
// one Regel can serve many persons. The three text tests share value and operator and differ only
// in their case and whole-word flags.
Regel BereidRegel(const ConditieRegel& regel)
{
    Regel r;
    r.regel = regel;
    const QString waarde = regel.Waarde();
    r.tekst = TekstToets(waarde, regel.Operator(), regel.Hoofdlettergevoelig(), regel.HeleWoorden());
    r.heleWoorden = TekstToets(waarde, regel.Operator(), false, true);
    r.datumTekst = TekstToets(waarde, regel.Operator(), false, false);
    // "Alle gegevens" keeps its date as text; a stored rule that has only the
    // packed date in its number (empty text) is read by that number.
    if (regel.Rubriek() == RubriekAlleGegevens && !waarde.isEmpty())
        r.datum = objDate::Parse(waarde);
    else
        r.datum = static_cast<std::uint32_t>(regel.Getal());
    return r;
}

bool VergelijkDatum(std::uint32_t datum, const Regel& regel)
{
    const std::int16_t op = regel.regel.Operator();
    bool antwoord = false;
    switch (op) {
    case kIsLeeg:
        return datum == 0;
    case kIsNietLeeg:
        return datum != 0;
    // The text forms compare the display text; the stored forms of older trees
    // act as "bevat" and "bevat geen", as they do for texts.
    case kBevat:
    case kBevatOud:
    case kBevatGeen:
    case kBevatGeenOud:
    case kBegint:
    case kBegintNiet:
    case kEindigt:
    case kEindigtNiet:
    case kBevatAlle:
    case kBevatReeks:
        return regel.datumTekst(objDate(datum).Text());
    default:
        // An empty date fails all six orders, kOngelijk included; only the emptiness and text
        // operators can accept it.
        if (datum == 0) return false;
        // Packed dates cannot be compared as plain integers: the year sits in the low 16 bits,
        // below month and day.
        if (Orde(CompareDateValues(datum, regel.datum), op, antwoord)) return antwoord;
        return false;
    }
}

} // namespace SelectieDetail

bool CompareText(const QString& tekst, const QString& waarde, std::int16_t op, bool hoofdletters,
                 bool heleWoorden)
{
    return SelectieDetail::TekstToets(waarde, op, hoofdletters, heleWoorden)(tekst);
}

// Prepares the rule anew on each call; for many dates, prepare it once and call VergelijkDatum.
bool CompareDate(std::uint32_t datum, const ConditieRegel& regel)
{
    return SelectieDetail::VergelijkDatum(datum, SelectieDetail::BereidRegel(regel));
}

bool CompareNumber(std::int32_t getal, std::int32_t regelGetal, std::int16_t op)
{
    bool antwoord = false;
    // Compared rather than subtracted, as a difference could overflow. For 5 against 7 the outcome
    // is -1, so kKleiner gives true; operators outside the six, such as kIsLeeg, give false.
    return Orde(getal < regelGetal ? -1 : (getal > regelGetal ? 1 : 0), op, antwoord) && antwoord;
}

#pragma once
// The inside of the selection engine: field rules prepared once (value split
// into words, the rule's date read), shared by every copy of a selection and
// kept by the group upkeep's maker, so a person write prepares nothing again.

#include "store/StoredRecords.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class Stamboom;
class SelectieRun;
struct PERSOON_REC;

namespace SelectieDetail {

// A text comparison with its value prepared: the words of the value, the value
// lowered for "begint met" and "eindigt op".
class TekstToets
{
public:
    TekstToets() = default;
    TekstToets(const QString& waarde, std::int16_t op, bool hoofdletters, bool heleWoorden);
    bool operator()(const QString& tekst) const;

private:
    bool Gevonden(const QString& tekst, const QString& deel) const;
    bool Bevat(const QString& tekst) const;
    bool Begint(const QString& tekst, bool eind) const;

    QString m_waarde;
    QStringList m_woorden; // the value split at every blank, empty words left out
    QString m_laag;        // the value with A to Z lowered
    std::int16_t m_op = 0;
    bool m_hoofdletters = false;
    bool m_heleWoorden = false;
    bool m_heel = false; // "bevat" searches the whole value (it begins or ends with a blank)
};

// One field rule with what its tests need prepared.
struct Regel
{
    ConditieRegel regel;
    TekstToets tekst;        // the rule's flags
    TekstToets heleWoorden;  // case ignored, whole words: the death place, postcodes
    TekstToets datumTekst;   // both flags clear: a date's display text
    std::uint32_t datum = 0; // the rule's date
};

Regel BereidRegel(const ConditieRegel& regel);
bool VergelijkDatum(std::uint32_t datum, const Regel& regel);

// The conditions of a selection and their prepared rules (one per condition,
// in the same order; only field rules are prepared).
struct Regels
{
    std::vector<Conditie<char16_t>> condities;
    std::vector<Regel> regels;
    bool relaties = false; // NeedsRelations
};

std::shared_ptr<const Regels> Bereid(std::vector<Conditie<char16_t>> condities);

// Every field rule of the list holds for the person; with a run its memory is used.
bool Evalueer(Stamboom& boom, const Regels& regels, const PERSOON_REC& persoon, SelectieRun* run);

} // namespace SelectieDetail

#pragma once
// The diagnostic listing of the person window's "DEBUG" tab (test mode): the
// shown person's media items, its record number and privacy status, and every
// relation entry of the person and of each related person with the raw numbers
// of the relation index. A function of the assembled person and its tree, so
// the listing is the same whoever shows it.

#include <QStringList>

#include <cstdint>

class PersonComplete;
class Stamboom;
struct RELATIE_IDX;

namespace PersoonDiagnose {

// The label of a relation type, 20 characters with its blanks; empty for a
// type without one.
QString TypeLabel(std::int16_t type);
// The suffix of an entry by its sub-kind (", BIOLOGISCH" ...); the partner
// forms only with metPartner.
QString Achtervoegsel(const RELATIE_IDX& entry, bool metPartner);
// "PERSOON             " and the number, then one line per relation entry.
QStringList KorteDump(const Stamboom& boom, std::uint32_t persoon);
// The whole listing of the person. Its privacy line is asked with the privacy
// filter on for the calling thread only, inside a scope that puts the
// thread's own setting back.
QStringList Lijst(const PersonComplete& persoon, const Stamboom& boom);

} // namespace PersoonDiagnose

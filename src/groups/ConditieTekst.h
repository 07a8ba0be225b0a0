#pragma once
// The readable texts of a group's stored conditions, as the groups window, the
// group dialogs, the search results and the reports show them. Plain text: a
// cell or page that shows one in HTML escapes it. Every Dutch word goes through
// the translation, except the comparison symbols and "Onbekend" for a condition
// of no known kind. Codes the selection table does not know (a damaged or
// foreign tree) give a text, never an error.

#include "store/StoredRecords.h"

#include <QString>

// The text of a field rule: category caption, ": ", the lower-cased field
// caption, the operator and the value.
QString ConditieRegelTekst(const ConditieRegel& regel);
// The text of a stored condition: its rule, its kinship choice or "Onbekend".
QString ConditieTekst(const Conditie<char16_t>& conditie);
// The text of a kinship choice: the main choice and the relatives it includes.
QString ConditieSelectieTekst(const VerwantenKeuze& keuze);
// The relatives a kinship choice includes, joined by ", " and "en".
QString ConditieVerwantenTekst(const VerwantenKeuze& keuze);

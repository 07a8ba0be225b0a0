#pragma once
// The search in the source list: the typed texts of the search boxes, one per
// sort key, made into a probe source, and the first source of the tree's list
// that does not sort before it. Also the reading of a typed deed number, which
// the source-linking dialog shares.

#include "person/FeitBron.h"
#include "store/StoredRecords.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

class Stamboom;

// The sort keys of the source list in the settings.
BronSorteerSleutels HuidigeBronSleutels();

// A deed number as typed: empty (blanks only) is 0; otherwise the trimmed text
// must be digits only and at most 2147483647. None for any other text.
std::optional<std::int32_t> LeesAkte(const QString& tekst);
// The message for a deed text that is no whole number.
QString AkteFout(const QString& tekst);

// The probe of a search: number 0, and per sort key (in key order, one text
// each) the field of the key's kind: 1 the typed number, 2 the type named by the
// text's leading word, 3 and 5 the text in the store "Notitie" at the sorted
// place where the typed text is or would be, 4 the deed number. None, with the
// message in fout, when a deed text is no whole number.
std::optional<BRON> BronZoekProbe(Stamboom& boom, const BronSorteerSleutels& sleutels,
                                  const QStringList& teksten, QString* fout = nullptr);

// Sorts the tree's source list by the keys: the order of BronLess, with each
// text and type compared once up front instead of at every comparison.
void SorteerBronLijst(Stamboom& boom, const BronSorteerSleutels& sleutels);
// The same order for sources not (yet) listed, as the list's fill on a worker
// makes it: with a stop that is set meanwhile it throws LijstVullingGestopt
// (tree/Achtergrondlijst.h), the sources then in no particular order.
void SorteerBronnen(Stamboom& boom, const BronSorteerSleutels& sleutels, std::vector<BRON*>& bronnen,
                    const std::atomic<bool>* stop = nullptr);

// The position in the tree's source list of the first source that does not
// sort before the probe under the keys; the last when all do, -1 when the list
// is empty.
std::int32_t BronZoekPositie(Stamboom& boom, const BronSorteerSleutels& sleutels, const BRON& probe);

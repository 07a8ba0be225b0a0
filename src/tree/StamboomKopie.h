#pragma once
// The partial copy of the open tree into a new tree file: the persons of the
// person list in its shown order with their births, deaths, facts, material,
// relations and relation events, as far as the publication privacy filter lets
// them through. The group window's split and the save-as command's second mode
// use it.
//
// The copy is built as a tree of its own in memory mode beside the target and
// written with one flush; the persons, births, deaths, relations and relation
// events go in as whole blocks, their texts in one batch per text store. Only
// when the copy is whole does its container take the target's place, so a copy
// that fails or is stopped leaves the target as it was. The open tree is only
// read: its files, its change marks and its per-tree settings stay as they were.

#include <QString>

#include <optional>

class BoomVoortgang;
class Stamboom;

namespace StamboomKopie {

// Writes the copy of the open tree bron into the tree file doel. materiaalMap:
// the copy's material folder, empty for none; when given it is made (with its
// parents) and every material file of a copied link is copied into it from the
// open tree's material folder, an existing file left as it is. balk gets the
// maximum (persons of the shown order, facts, material records and relation
// entries of the open tree) and one step per person, fact link, material record
// and relation entry; it may throw to stop the copy. False, with the reason
// shown or logged, when the copy could not be made; an exception passes on
// after the same clean-up. In both cases nothing is left of the copy, and the
// calling thread's privacy entry and the per-tree settings are those of before.
[[nodiscard]] bool Kopieer(Stamboom& bron, const QString& doel, const QString& materiaalMap, BoomVoortgang* balk);

// The file of a material item: folder + the stored relative path, when that path
// stays inside the folder (no absolute path, drive, "..", empty part or
// separator at either end; '\' counts as a separator); none otherwise.
std::optional<QString> MateriaalPadBinnen(const QString& map, const QString& relatief);

} // namespace StamboomKopie

#pragma once
// Completing the relatives list of the person window: besides the blood
// relatives the relatives worker placed, the persons reached through links of
// another kind and through partners (adoptive, foster, step and legal parents,
// brothers and sisters through a parent, non-biological children and their
// descendants, partners), each with a Dutch kinship wording and the relation
// entry through which it was reached. They serve the life course only; the
// relatives tab keeps the placed relatives.
//
// A person already in the list is never added again or re-worded, so a loop
// in the data (a person his own ancestor) ends, and the descent stops at the
// generation limit.

#include <QString>

#include <cstdint>

class objVerwantenLijst;
class PERSOON_REC;
class Stamboom;

// The generations of the person window's relatives as stored in the tree's
// settings (Relations MaxMainScreen): below 1 read as 3, above 62 as 62.
int GeneratiesHoofdscherm(int opgeslagen);

// Adds the further relatives of the person to the list; generaties is
// GeneratiesHoofdscherm of the tree's setting.
void AanverwantenToevoegen(const Stamboom& boom, const PERSOON_REC& persoon, objVerwantenLijst& lijst,
                           int generaties);
// The children of the parent as brothers and sisters: with biologisch the
// biological children, worded with the marker; else the non-biological ones,
// worded with their own marker when the marker is empty, with the marker when
// theirs is the same and with "[...] " when it differs.
void BroersEnZussenToevoegen(const Stamboom& boom, std::uint32_t ouder, const QString& marker,
                             objVerwantenLijst& lijst, bool biologisch);
// The descendants of a child of the person down to generaties generations
// below it (the top call passes the window's generations - 1). A marker that a
// line of descent acquires holds for that line and its descendants only.
void NakomelingenToevoegen(const Stamboom& boom, std::uint32_t kind, const QString& marker, objVerwantenLijst& lijst,
                           int generaties, int maxGeneraties);

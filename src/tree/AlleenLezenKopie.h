#pragma once
// A tree that another run holds, opened by this run for reading only.
//
// The other run owns the tree's container, its working folder and the lock in
// it; this run writes none of them. The container is unpacked into a private
// folder of this run (TijdelijkeNamen::kAlleenLezen + random characters, made
// in a folder the caller names), which holds the tree's working folder with a
// lock of its own: while the tree is open no other run's clean-up takes the
// folder, and after a kill the clean-up of the next start removes it whole.
// The container is read through one open file: a save of the other run puts a
// whole new container in its place and leaves the one being read as it was, so
// the copy is the tree as last saved, never a mix.
//
// While such a tree is open the program runs read-only (nsStirwen::ReadOnlyMode)
// and the read-only mode cannot be switched off; closing the tree removes the
// private folder and puts the user's own choice back in force.

#include <QString>

class Stamboom;

namespace AlleenLezenKopie {

// Opens the tree of the container at pad, which another run holds, for
// reading only, with its private folder made in ouder (made when missing).
// False, after the user was told why, when it was refused or failed; nothing
// of the private folder is then left. The caller destroys the object then.
[[nodiscard]] bool Open(Stamboom& boom, const QString& pad, const QString& ouder, bool vragen);

// True when boom was opened by Open (until it is destroyed).
bool Is(const Stamboom& boom);

// The private folder of boom; empty when it is none of these.
QString Map(const Stamboom& boom);

// The working folder of the container at containerPath inside the private
// folder of boom.
QString Werkmap(const Stamboom& boom, const QString& containerPath);

// Removes the private folder of boom (its working folder closed first).
void RuimOp(const Stamboom& boom);

// boom is destroyed: it is forgotten.
void Vergeet(const Stamboom* boom);

// The message that tells why a change of such a tree is refused.
QString Melding();

} // namespace AlleenLezenKopie

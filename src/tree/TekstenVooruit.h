#pragma once
// The text stores of an opening that unpacks its tree are read from the
// container on workers while the members are unpacked (tree/StamboomOpenen.cpp).
// The loading of the stores takes what was read through these two calls.

class Stamboom;
class objTxtFile;

namespace TekstenAanbod {

// Offers the store at positie (of kStamboomTekstbestanden) of boom's opening
// the bytes read from the container for its member, when they were read whole,
// the container's path still names the file read, unchanged, and the store's
// file has the member's length; else nothing (the store reads its file).
// Waits for the read of that member.
void BiedAan(const Stamboom& boom, int positie, objTxtFile& store);
// Ends the read ahead of boom's opening: waits for its workers and drops what
// no store took.
void Vergeet(const Stamboom& boom);
// How many stores the last opening that unpacked was offered bytes read from
// the container (for the tests).
int AangebodenBijLaatsteUitpak();

} // namespace TekstenAanbod

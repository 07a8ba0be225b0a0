#pragma once
// The single-instance side windows of the main window, by window kind: 2 persons
// list, 4 calendar, 5 text maintenance, 10 notes, 13 kinship, 14 groups,
// 15 reports, 19 material, 20 facts. The main window looks a kind up before it
// makes that window, so each kind has at most one entry. The registry lives as
// long as the program; closing the tree frees its entries and their windows.

#include "store/GenericList.h"

#include <cstdint>

class StirwenForm;

// One entry: the window kind first (the list's number), then the window.
struct Form
{
    std::uint32_t Soort = 0;
    StirwenForm* Venster = nullptr;
};

template <> struct GenericListAddsInNumberOrder<Form> : std::true_type
{
};

namespace Zijvensters {

// The program's registry, made with the program.
GenericList<Form>& Lijst();

// The window of a kind, none when there is none (or it was destroyed).
StirwenForm* Zoek(std::uint32_t soort);
// Enters a window under its kind; a kind that has one keeps it and the call
// answers false.
bool Voegtoe(std::uint32_t soort, StirwenForm* venster);
// Takes the entry of a window out (the window was destroyed); nothing when absent.
void Verwijder(std::uint32_t soort);
// Frees every entry and its window and empties the registry (closing the tree).
void Leegmaken();

} // namespace Zijvensters

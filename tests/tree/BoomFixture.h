#pragma once
// A generated tree for tests and benchmarks: a new tree made with BoomNieuw,
// opened with BoomOpenen, filled in memory mode and flushed once; its person
// list holds the generated persons. The persons have
// names, births (some with a birth record), deaths for the older ones, notes for
// some, and families: couples with a relation record and their children, linked
// both ways in the relation index. The same seed gives the same tree.
//
// Usable from every test folder (stw_testsupport_tree) and from benchmarks; it
// asserts nothing and reports failures by its answers.

#include "tree/Stamboom.h"

#include <QString>

#include <cstdint>
#include <memory>

struct BoomFixtureTijden
{
    double nieuwMs = 0;   // BoomNieuw and opening
    double vullenMs = 0;  // records and texts into memory
    double flushMs = 0;   // the one flush back to direct mode
};

// What a generated tree holds besides the above. The default is the tree the
// tests are written against; Gebruiker() is a tree as users keep them, for the
// benchmarks that measure what a user's tree costs.
struct BoomFixtureOpties
{
    // When not 0, every birth, marriage and death lies in or before this year:
    // the generations are pressed together (three quarters of their span) and
    // shifted back so that the youngest are born in it.
    std::uint32_t laatsteJaar = 0;
    // One to three facts per person (an occupation, a religion, an address),
    // sources (texts of the source store) on births, deaths, marriages and
    // facts, and a picture linked to every fifth person (material records
    // whose files are not there).
    bool gegevens = false;

    static BoomFixtureOpties Gebruiker() { return BoomFixtureOpties{2026, true}; }
};

// Makes the tree at containerPath with aantalPersonen persons and answers it
// open (direct mode, every generated change marked, the person list loaded and
// sorted); none when a step failed.
std::unique_ptr<Stamboom> MaakGevuldeBoom(const QString& containerPath, std::uint32_t aantalPersonen,
                                          std::uint32_t zaad = 1, BoomFixtureTijden* tijden = nullptr,
                                          const BoomFixtureOpties& opties = {});

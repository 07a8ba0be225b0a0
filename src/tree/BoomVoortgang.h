#pragma once
// How the tree shows the progress of its long steps (opening its member files,
// closing it) without knowing any window: the window layer implements it.

// The phases of opening a tree, in order; Klaar when the lists are loaded and
// sorted.
enum class OpenFase
{
    Uitpakken,      // the container into the working folder
    Binden,         // the data, link and index files
    Tekstbestanden, // the 26 text stores loaded
    Indexen,        // the index files read
    Lijsten,        // the material, fact, source and person lists read
    Sorteren,       // the person list sorted
    Klaar,
};

class BoomVoortgang
{
public:
    virtual ~BoomVoortgang() = default;
    virtual void ZetMaximum(int maximum) = 0;
    // Advances the bar by one and lets the window repaint.
    virtual void Stap() = 0;
    // Opening begins a phase; nothing by default (a window has no use for it,
    // a measurement does).
    virtual void Fase(OpenFase) {}
};

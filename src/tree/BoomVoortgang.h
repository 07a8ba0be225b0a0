#pragma once
// How the tree shows the progress of its long steps (opening its member files,
// closing it) without knowing any window: the window layer implements it.

class BoomVoortgang
{
public:
    virtual ~BoomVoortgang() = default;
    virtual void ZetMaximum(int maximum) = 0;
    // Advances the bar by one and lets the window repaint.
    virtual void Stap() = 0;
};

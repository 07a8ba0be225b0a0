#pragma once
// The shared progress window as the bar of a tree's long steps: shown with its
// caption and label while the object lives, hidden when it goes, on every way
// out of the work that made it.

#include "tree/BoomVoortgang.h"

#include <QString>

class ProgressBalk : public BoomVoortgang
{
public:
    ProgressBalk(const QString& titel, const QString& label);
    ~ProgressBalk() override;
    ProgressBalk(const ProgressBalk&) = delete;
    ProgressBalk& operator=(const ProgressBalk&) = delete;

    // The bar runs from 0 to maximum and stands at 0.
    void ZetMaximum(int maximum) override;
    // The bar moves on by one; the bar shows it, and pending window messages
    // are processed, when it has moved a visible step (1/200 of the bar) or
    // reached its end, so that a step per person does not cost a round of the
    // event loop or a repaint check per person.
    void Stap() override;

private:
    int m_waarde = 0;
    int m_getekend = 0;
};

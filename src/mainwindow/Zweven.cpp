/*
 * Settles one idle pass by testing the keys in a fixed order and returning at the first match,
 * with three kept fields as memory between passes.
 */
#include "mainwindow/Zweven.h"

Zweven::Stap Zweven::Volgende(const Invoer& in)
{
    if (!in.boomMetPersonen) {
        Reset();
        return Stap::Verbergen;
    }
    if (in.samenvattingAlsVenster) return Stap::Niets;
    if (!in.shift && !in.control) {
        Reset();
        return Stap::GridHint;
    }
    if (!in.control) {
        Reset();
        return Stap::Verbergen;
    }
    if (in.control != m_control) m_plek = QPoint(0, 0);
    m_control = in.control;
    // Stays set until Reset, so keys held on make no second window.
    if (m_apart) return Stap::Niets;
    if (in.cursor == m_plek && !in.shift) return Stap::Niets;
    m_apart = in.shift;
    m_plek = in.cursor;
    return Stap::Doel;
}

void Zweven::Reset()
{
    m_control = false;
    m_plek = QPoint(0, 0);
    m_apart = false;
}

/*
 * Decides on each idle pass what the hover popups do. Volgende turns the keys, the cursor and the
 * kept state into one step, and Pas carries that step out on the popups. Only the step Doel looks
 * up what lies under the cursor. The kept state spares repeated look-ups while the mouse stays
 * still.
 */
#include "ui/Zweven.h"

#include "platform/VclTypes.h"

#include <QCursor>

void ZweefIdle::Installeer() const
{
    if (handler && eigenaar)
        ZetIdleHandler(handler, eigenaar.data());
    else
        ZetIdleHandler({});
}

Zweven::Stap Zweven::Volgende(const Invoer& in)
{
    if (!in.boomMetPersonen) {
        Reset();
        return Stap::Verbergen;
    }
    // A shared summary that no longer follows the mouse is left alone: by the
    // main window whatever the keys, by a list window while CONTROL is held.
    if (in.samenvattingAlsVenster && (in.control || m_gridHints)) return Stap::Niets;
    if (!in.control) {
        Reset();
        return m_gridHints && !in.shift ? Stap::GridHint : Stap::Verbergen;
    }
    if (in.control != m_control) m_plek = QPoint(0, 0);
    m_control = in.control;
    // Set by the pass that saw SHIFT; it holds back further passes until a reset, such as the one
    // releasing CONTROL brings, even when SHIFT is let go earlier.
    if (m_apart) return Stap::Niets;
    // SHIFT gets past the still mouse: after CONTROL showed a summary at (300, 200), adding SHIFT
    // there still makes a free-standing one.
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

void Zweven::Verberg(ZweefVensters& vensters)
{
    Reset();
    vensters.Verberg();
}

void Zweven::Pas(ZweefVensters& vensters, bool boomMetPersonen, const DoelOnder& doelOnder,
                 const GridHint& gridHint)
{
    const TShiftState toetsen = CurrentShiftState();
    Invoer in;
    in.boomMetPersonen = boomMetPersonen;
    in.shift = (toetsen & ssShift) != 0;
    in.control = (toetsen & ssCtrl) != 0;
    in.cursor = QCursor::pos();
    Pas(vensters, in, doelOnder, gridHint);
}

void Zweven::Pas(ZweefVensters& vensters, Invoer in, const DoelOnder& doelOnder, const GridHint& gridHint)
{
    in.samenvattingAlsVenster = vensters.SamenvattingAlsVenster();
    switch (Volgende(in)) {
    case Stap::Niets:
        return;
    case Stap::GridHint:
        if (gridHint) gridHint(in.cursor);
        vensters.Verberg();
        return;
    case Stap::Verbergen:
        vensters.Verberg();
        return;
    case Stap::Doel:
        break;
    }
    const std::optional<ZweefDoel> doel = doelOnder ? doelOnder(in.cursor) : std::nullopt;
    const QPoint plek = PopupPlek(in.cursor);
    if (doel && !doel->groepTekst.isEmpty()) {
        vensters.ToonHint(plek, doel->groepTekst);
    } else if (doel && doel->persoon != 0) {
        if (m_apart)
            vensters.NieuweSamenvatting(plek, doel->persoon);
        else
            vensters.ToonSamenvatting(plek, doel->persoon);
    } else {
        // This resets the state too, so with CONTROL held the next pass looks again even if the
        // mouse has not moved.
        Verberg(vensters);
    }
}

#pragma once
// The hover popups of the main window's idle pass: what one pass does, from the
// keys held and the cursor position, and the hover state kept between passes.
// CONTROL over a person row shows the person's summary as a popup (built once
// while the mouse stays still); CONTROL and SHIFT make one free-standing summary
// window per key press; SHIFT alone hides; no key sets the family grids' hints.

#include <QPoint>

class Zweven
{
public:
    enum class Stap
    {
        Niets,     // end the pass, leave the popups as they are
        Verbergen, // hide the popups (the state has been reset)
        GridHint,  // set the hint of the family grid under the cursor, then hide
        Doel,      // look up what lies under the cursor and show it
    };

    struct Invoer
    {
        bool boomMetPersonen = false;
        // The shared summary window is shown as a window of its own, not as a popup.
        bool samenvattingAlsVenster = false;
        bool shift = false;
        bool control = false;
        QPoint cursor;
    };

    Stap Volgende(const Invoer& invoer);
    // A free-standing summary is asked for (SHIFT was held with CONTROL).
    bool Apart() const { return m_apart; }
    // The popups were hidden: the state starts afresh.
    void Reset();

    // Where a popup appears: 10 pixels right of and below the cursor.
    static QPoint PopupPlek(QPoint cursor) { return cursor + QPoint(10, 10); }

private:
    bool m_control = false;
    QPoint m_plek{0, 0};
    bool m_apart = false;
};

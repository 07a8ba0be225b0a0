#pragma once
// The hover popups of a window's idle pass: what one pass does, from the keys
// held and the cursor position, and the hover state the window keeps between
// passes. Every window that offers the person summary runs one of these with
// its own look-up of what lies under the cursor:
//   - CONTROL over a person row shows the person's summary as the shared popup
//     (built once while the mouse stays still);
//   - CONTROL and SHIFT make one free-standing summary window per key press;
//   - without CONTROL, or away from a person row, the popups are hidden.
// The main window adds a mode of its own: with no key held it sets the hint of
// the family grid under the cursor.

#include "platform/IdleSlot.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// What lies under the cursor in a window's grid.
struct ZweefDoel
{
    std::uint32_t persoon = 0; // a person row: its number
    QString groepTekst;        // a group row: the group's conditions text
};

// The idle handler a popup gives back to the application when it is
// activated: the handler of the window that showed it, installed under that
// window's address; none leaves the application without one. A handler whose
// window has gone is never installed again.
struct ZweefIdle
{
    IdleHandler handler;
    QPointer<QObject> eigenaar;
    void Installeer() const;
};

// The popups a hover shows: the shared summary popup, new summary windows and
// the hint window.
class ZweefVensters
{
public:
    virtual ~ZweefVensters() = default;
    // The shared summary is shown but no longer follows the mouse (the user
    // double-clicked a line of it): the hover leaves it alone.
    virtual bool SamenvattingAlsVenster() const = 0;
    virtual void ToonSamenvatting(QPoint plek, std::uint32_t persoon) = 0;
    virtual void NieuweSamenvatting(QPoint plek, std::uint32_t persoon) = 0;
    virtual void ToonHint(QPoint plek, const QString& tekst) = 0;
    virtual void Verberg() = 0;
};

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
        bool samenvattingAlsVenster = false;
        bool shift = false;
        bool control = false;
        QPoint cursor;
    };

    // gridHints: the main window's mode, in which no key held asks for the grid
    // hints instead of only hiding.
    explicit Zweven(bool gridHints = false) : m_gridHints(gridHints) {}

    Stap Volgende(const Invoer& invoer);
    // A free-standing summary is asked for (SHIFT was held with CONTROL).
    bool Apart() const { return m_apart; }
    // The popups were hidden: the state starts afresh.
    void Reset();

    // Where a popup appears: 10 pixels right of and below the cursor.
    static QPoint PopupPlek(QPoint cursor) { return cursor + QPoint(10, 10); }

    // What lies under a screen position; none away from the window's rows.
    using DoelOnder = std::function<std::optional<ZweefDoel>(QPoint cursor)>;
    using GridHint = std::function<void(QPoint cursor)>;

    // One idle pass: reads the keys and the cursor, asks doelOnder what lies
    // under it and shows or hides the popups. gridHint is only asked in the
    // grid-hints mode.
    void Pas(ZweefVensters& vensters, bool boomMetPersonen, const DoelOnder& doelOnder,
             const GridHint& gridHint = {});
    // The same with a given input (the keys and the cursor read by the caller).
    void Pas(ZweefVensters& vensters, Invoer invoer, const DoelOnder& doelOnder,
             const GridHint& gridHint = {});

    // Hides the popups and forgets the state.
    void Verberg(ZweefVensters& vensters);

private:
    bool m_gridHints = false;
    bool m_control = false;
    QPoint m_plek{0, 0};
    bool m_apart = false;
};

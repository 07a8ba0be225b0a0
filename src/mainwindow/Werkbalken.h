#pragma once
// The main window's tool bars and the settings keys of their visibility and
// place: read when the window is built, stored when the user changes them
// (Wachter) and when the window closes.
//
// A tool bar stands in a row of bars, not at a pixel place. The stored places
// are read as rows (each distinct Top value a row, in rising order) and as the
// order within a row (by Left). Three bars have no place of their own: each
// follows the bar before it in the table that has one. Closing stores the rows
// and the order as they are then, hidden bars included, as Top and Left.

#include "settings/Nsprogrammasettings.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class QMainWindow;
class QToolBar;

struct Werkbalk
{
    const char* naam;
    bool Nsprogrammasettings::TMainScreen::*zichtbaar;
    std::int32_t Nsprogrammasettings::TMainScreen::*links = nullptr;
    std::int32_t Nsprogrammasettings::TMainScreen::*boven = nullptr;
};

// In the order of the default layout: one row, left to right.
inline constexpr Werkbalk kWerkbalken[] = {
    {"TBBestand", &Nsprogrammasettings::TMainScreen::ToolBarFileVisible,
     &Nsprogrammasettings::TMainScreen::ToolBarFileLeft, &Nsprogrammasettings::TMainScreen::ToolBarFileTop},
    {"TBExtra", &Nsprogrammasettings::TMainScreen::ToolBarExtraVisible},
    {"TBPersoon", &Nsprogrammasettings::TMainScreen::ToolBarPersonVisible},
    {"TBGoto", &Nsprogrammasettings::TMainScreen::ToolBarGotoVisible,
     &Nsprogrammasettings::TMainScreen::ToolBarGoToLeft, &Nsprogrammasettings::TMainScreen::ToolBarGoToTop},
    {"TBVenster", &Nsprogrammasettings::TMainScreen::ToolBarScreenVisible},
    {"TBOverzicht", &Nsprogrammasettings::TMainScreen::ToolBarReportVisible,
     &Nsprogrammasettings::TMainScreen::ToolBarReportLeft,
     &Nsprogrammasettings::TMainScreen::ToolBarReportTop},
    {"TBFamilie", &Nsprogrammasettings::TMainScreen::ToolBarFamilyVisible,
     &Nsprogrammasettings::TMainScreen::ToolBarFamilyLeft,
     &Nsprogrammasettings::TMainScreen::ToolBarFamilyTop},
    {"TBZoek", &Nsprogrammasettings::TMainScreen::ToolBarSearchVisible,
     &Nsprogrammasettings::TMainScreen::ToolBarSearchLeft,
     &Nsprogrammasettings::TMainScreen::ToolBarSearchTop},
    {"TBHelp", &Nsprogrammasettings::TMainScreen::ToolBarHelpVisible,
     &Nsprogrammasettings::TMainScreen::ToolBarHelpLeft, &Nsprogrammasettings::TMainScreen::ToolBarHelpTop},
};
inline constexpr std::size_t kAantalWerkbalken = std::size(kWerkbalken);

namespace Werkbalken {

// Rows of bars, each a list of indexes into kWerkbalken, top row first.
using Rijen = std::vector<std::vector<std::size_t>>;
using Balken = std::array<QToolBar*, kAantalWerkbalken>;

// The nine bars of the window, by their names; none for a bar not found.
Balken VanVenster(const QMainWindow& binnen);
// The rows the stored places describe.
Rijen UitInstellingen(const Nsprogrammasettings::TMainScreen& scherm);
// All nine in one row, in table order.
Rijen Standaard();
// Puts the bars into the window's top area in these rows and order.
void Plaats(QMainWindow& binnen, const Balken& balken, const Rijen& rijen);
// The rows as they stand in the window now: the shown bars by their place, a
// hidden bar after the bar it followed when the rows were last placed.
Rijen Huidig(QMainWindow& binnen, const Balken& balken);
// Stores the rows as Top and Left: a row's bars share a Top, one row's height
// below the row above; Left runs from 11 on, each bar at the previous one's
// Left + width.
void Bewaar(const Rijen& rijen, const Balken& balken, Nsprogrammasettings::TMainScreen& scherm);

// Watches the bars for a change the settings keys can hold (a bar moved to
// another row or place, shown or hidden, docked or floated) and then calls
// bewaar, once the bars have come to rest: a drag moves a bar many times.
// Moves that leave the rows and the visibility as they were (a resize of the
// window, the window shown or hidden) store nothing.
class Wachter : public QObject
{
public:
    static constexpr int kRustMs = 400;

    Wachter(QMainWindow& binnen, std::function<void()> bewaar);
    // What the bars show now is what the settings hold (after placing them
    // from the settings, or after storing them).
    void Bewaard();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Stand
    {
        Rijen rijen;
        std::array<bool, kAantalWerkbalken> verborgen{};
        bool operator==(const Stand&) const = default;
    };
    Stand Nu() const;
    void Gewijzigd();
    void Rust();

    QMainWindow& m_binnen;
    std::function<void()> m_bewaar;
    QTimer m_timer;
    Stand m_bewaard;
};

} // namespace Werkbalken

#pragma once
// The keyboard of the main window: the command shortcuts, one key for one
// command, and the rules of the window's own key handler for the keys that no
// shortcut took.

#include <QKeySequence>

#include <cstdint>
#include <span>

namespace Toetsen {

// A command's shortcut: the window's action or menu item by name and its key.
struct Sneltoets
{
    const char* actie;
    QKeyCombination toets;
};

// Every command shortcut of the main window. No key stands twice: where two
// commands had one key, one of them keeps it (see src/mainwindow/README.md).
std::span<const Sneltoets> Sneltoetsen();

enum class Doe : std::uint8_t
{
    Niets,
    Historie,       // CONTROL+L with the test switch: the change history into the note
    Geslacht,       // CONTROL+G: the next sex
    VolgendePagina, // CONTROL+Tab
    VorigePagina,   // CONTROL+SHIFT+Tab
    VorigeFoto,     // Left outside text fields
    VolgendeFoto,   // Right outside text fields
    Help,           // F1
    Afdrukken,      // F12
    Vensterlijst,   // F9
    Terug,          // Escape
    Vader,          // F2
    Moeder,         // F3
    Kind,           // SHIFT+F1..F9: child n
    Partner,        // CONTROL+F1..F9: partner n
};

struct Invoer
{
    int vk = 0; // virtual-key code
    bool shift = false;
    bool control = false;
    bool testSchakelaar = false;
    bool tekstVeld = false; // the focused control is an edit or a memo
};

struct Actie
{
    Doe doe = Doe::Niets;
    int n = 0; // the child or partner, counted from 1
};

// The first rule of the key handler that the key matches (ALT is not looked at).
Actie Regel(const Invoer& invoer);

// The page CONTROL+Tab goes to from a page, of aantal pages; the relation page
// (index 2) is passed over when overslaan2 is set. The last page is never reached.
int VolgendePagina(int huidig, int aantal, bool overslaan2);
int VorigePagina(int huidig, int aantal, bool overslaan2);

} // namespace Toetsen

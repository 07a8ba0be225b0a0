/*
 * Holds two callbacks in file-wide variables that the dialogs reach through plain functions;
 * installing one replaces the earlier one, and an empty function makes its step do nothing again.
 */
#include "ui/InstellingenHaken.h"

#include "ui/TVoorkeuren.h"

#include <QCursor>
#include <QMenu>

namespace InstellingenHaken {

namespace {
ProfielMenu g_menu;
Toepassen g_toepassen;
} // namespace

void ZetProfielMenu(ProfielMenu menu) { g_menu = std::move(menu); }

QMenu* Profielmenu() { return g_menu ? g_menu() : nullptr; }

void ZetToepassen(Toepassen toepassen) { g_toepassen = std::move(toepassen); }

void PasVoorkeurenToe(const PreferencesOutcome& uitkomst)
{
    if (g_toepassen) g_toepassen(uitkomst);
}

void ToonProfielMenu()
{
    if (QMenu* menu = Profielmenu()) menu->popup(QCursor::pos() - QPoint(20, 0));
}

} // namespace InstellingenHaken

#pragma once
// The hand-made layouts of the person window as data: the top panel with the
// person's names, dates and places, the page "Overlijden", and the least heights
// of the four family panels. Every size that follows the font size is the
// designed number times the font scale (the font size divided by 10), cut to
// whole pixels; widths that follow the panel never go below 1. A row is as high
// as the designed 14 pixels scaled, or as the font's edit box needs (regel, the
// box's least height for its font) when that is more, so that no letter is cut
// at the bottom; every row below moves down with it. The window applies the
// answers with objStyle::SetBounds.

#include "ui/persoon/RelatiePagina.h"

#include <array>
#include <vector>

namespace PersoonIndeling {

using Plek = RelatiePagina::Plek;

// A designed size times the scale, cut to whole pixels.
int Maal(double schaal, int n);
// The row height of the scale: 14 designed pixels, or the edit box's least
// height for its font (regel) when that is more.
int Rijhoogte(double schaal, int regel);

// The top panel for a panel width breedte; the age label is 21 wide for an age
// text of fewer than 5 characters, else 60, and never narrower than its text
// needs (leeftijdNodig, in pixels); the code box gives up what it takes. Seven
// rows: code, sex and age; surname and prefix; first names and call name;
// birth, baptism, death and burial with their places.
std::vector<Plek> Bovenpaneel(double schaal, int regel, int breedte, int leeftijdLengte, int leeftijdNodig = 0);

// The first row of the top panel as it stands: the online-result button (knop
// its width, 0 when it is not shown) ends where the prefix box ends; the code
// box takes the panel's width minus its left edge, the widths of sex, its
// picture and the age (and the button's with 3), 9 and 3 more, but never more
// than the surname box (nor less than 1); sex, picture and age follow it 3
// pixels apart. Tops and heights are the code box's.
struct EersteRijMaten
{
    int paneelBreedte = 0;
    int codeLinks = 0;
    int boven = 0;
    int hoogte = 0;
    int geslacht = 0;
    int plaatje = 0;
    int leeftijd = 0;
    int knop = 0;
    int achternaam = 0;
    int voorvoegselRechts = 0;
};
std::vector<Plek> EersteRij(const EersteRijMaten& m);

// The page "Overlijden" for a page width breedte (the fields right of a date end
// 3 pixels inside it, as the full lines do): every label and field with its
// place, the fields in tab order, and the top and width of the witness panel
// (its left edge and height stay as they are).
struct Overlijden
{
    std::vector<Plek> plekken;
    std::vector<const char*> tabvolgorde;
    int getuigenBoven = 0;
    int getuigenBreedte = 0;
};
Overlijden OverlijdenIndeling(double schaal, int regel, int breedte);

// The page "Geboorte" for a page width breedte, in the same form: the headings
// "Geboorte", "Aangifte" and "Doop" with their lines, labels 35 designed pixels
// wide, the sources over the rest of their line (at least 242) and the edits
// right of a label pair over the rest of theirs (at least 169), and the witness
// panel below the last line.
using Geboorte = Overlijden;
Geboorte GeboorteIndeling(double schaal, int regel, int breedte);

// The page "Diversen" for a page of breedte x hoogte: framed groups, each with
// its place on the page and its controls placed inside it. Three groups side by
// side at the top ("Uitzoeken", "Presentatie", "Controleer gegevens"), the group
// "Privacy" below them over the page's width, its note taking what is left of
// the page's height (never less than two rows). Rows are a row height plus 5
// apart; each group's heading is its first row.
struct Kader
{
    Plek plek;
    std::vector<Plek> inhoud;
};
struct Diversen
{
    std::vector<Kader> kaders;
    std::vector<const char*> tabvolgorde;
};
Diversen DiversenIndeling(double schaal, int regel, int breedte, int hoogte);

// The least height of each family panel.
inline constexpr int kMinimumFamilie = 32;

// The heights of the family panels (partners, children, parents, family, top to
// bottom) after a resize: a panel below the least height takes what it lacks
// from the panel below it, the family panel at the bottom from the parents panel
// above it (and further up when that one would drop below the least). The sum
// stays; none ends below the least height while the sum allows it. Four panels
// together lower than four least heights keep the heights they have.
std::array<int, 4> FamilieHoogten(std::array<int, 4> hoogten);

// The height of the upper panel of the page "Overlijden" when its note panel
// shows: two thirds of the person list panel's height (PanelLeftHeight); a
// height of 0 or less gives the upper panel its least height.
int OverlijdenBovenHoogte(int panelLeftHeight, int minimum);

} // namespace PersoonIndeling

/*
 * Turns a font scale and panel size into a list of control places, and a relation form number into
 * the sub-pages, captions and panels to show, without touching a widget. Its only state is three
 * integers in the program settings' MainScreen, reached through one lookup that gives null for
 * forms without a memory. VormVan reads that memory and corrects it against the sub-pages the form
 * shows, and OnthoudSubPagina writes it back when the sub-page changes.
 */
#include "ui/persoon/RelatiePagina.h"

#include "base/Translate.h"
#include "settings/Nsprogrammasettings.h"

#include <algorithm>

namespace RelatiePagina {

// With schaal 1.2 and regel 22 the row height r is 22 (the scaled 14 gives only 16), d is 42 and e
// is 99 (99.6 cut). The rows then start at 3, 28 and 53, and the columns at 3, 48, 153 and 198.
Indeling RelatieTabIndeling(double schaal, int regel, int breedte, int hoogte, int boekNodig)
{
    // A scaled size cut to whole pixels; the small margin keeps a product such
    // as 35 x 1.2 from landing just below its whole value.
    const auto maal = [schaal](int n) { return static_cast<int>(n * schaal + 1e-9); };
    const int W = breedte;
    const int r = std::max(maal(14), regel);
    const int d = maal(35);
    const int e = maal(83);
    const int h = maal(48);
    const int m = maal(55);
    // The place and source fields take the width that is left: x4 + f and x2 + g both come to W
    // exactly, until W is so small that the scaled minimum wins and the fields run past the
    // panel's edge.
    const int f = std::max(maal(242), W - 2 * d - e - 15);
    const int g = std::max(maal(369), W - d - 6);
    const int y1 = r + 6;
    const int y2 = r + y1 + 3;
    const int x2 = d + 6;
    const int x3 = e + x2 + 6;
    const int x4 = d + x3 + 3;
    // The divorce kinds above the divorce's lines, each part at least a row and its margins high.
    const int soort = std::max(maal(22), r + 6);
    const int scheiding = std::max(maal(66), y2 + r + 3);
    const int boekBoven = std::max(maal(66), y2 + r + 3);
    // A higher book moves everything below it, because getuigenBoven is derived from this height
    // and the panel's own minimum from getuigenBoven in turn.
    const int boekHoogte = std::max(maal(116), boekNodig);
    const int getuigenBoven = boekBoven + boekHoogte + 3;

    Indeling uit;
    uit.plekken = {
        {"PnlTabHuwelijk", 0, 0, std::max(maal(184), getuigenBoven + 3 * r), maal(410)},
        {"lblHuwelijk", 3, 3, r, h},
        {"imgHuwelijk", h + 6, 3, maal(17), maal(17)},
        {"PageHuwelijk", 2, boekBoven, boekHoogte, W - maal(7)},
        {"pnlBeeindiging", 0, 0, soort, W - maal(25)},
        {"PnlScheiding", 0, soort, scheiding, W - maal(25)},
        {"LblTHHDatum1", 3, y1, r, d},
        {"LblTHHDatum2", 3, y1, r, d},
        {"LblTHHDatum3", 3, y1, r, d},
        {"_RELASTAR", x2, y1, r, e},
        {"_MARLDATE", x2, y1, r, e},
        {"_MARCDATE", x2, y1, r, e},
        {"LblTHHPlaats1", x3, y1, r, d},
        {"LblTHHPlaats2", x3, y1, r, d},
        {"LblTHHPlaats3", x3, y1, r, d},
        {"_RELAPLAC", x4, y1, r, f},
        {"_MARLPLAC", x4, y1, r, f},
        {"_MARCPLAC", x4, y1, r, f},
        {"LblTHHBron1", 3, y2, r, d},
        {"LblTHHBron2", 3, y2, r, d},
        {"LblTHHBron3", 3, y2, r, d},
        {"_RELASOUR", x2, y2, r, g},
        {"_MARLSOUR", x2, y2, r, g},
        {"_MARCSOUR", x2, y2, r, g},
        {"_DIVSPOK", 35, 3, r, maal(89)},
        {"_DIVREG", maal(89) + 41, 3, r, maal(89)},
        {"LblTHHDatum4", 3, 3, r, m},
        {"_DIVDATE", m + 6, 3, r, e},
        {"Label7", e + m + 12, 3, r, m},
        {"_DIVPLAC", e + 2 * m + 15, 3, r, f},
        {"LblTHHBron4", 3, y1, r, m},
        {"_DIVSOUR", m + 6, y1, r, g},
        {"LblTHOReden", 3, y2, r, m},
        {"_DIVREAS", m + 6, y2, r, g},
        // The witnesses fill the panel below the sub-pages.
        {"pnlHuwelijkGetuigen", 0, getuigenBoven, std::max(0, hoogte - getuigenBoven), W},
    };
    // _RELANOTE has a turn in the tab order but no place in the list above, so the two lists can't
    // be matched one to one.
    uit.tabvolgorde = {
        "_RELASTAR", "_RELAPLAC",           "_RELASOUR", "_MARLDATE", "_MARLPLAC", "_MARLSOUR", "_MARCDATE",
        "_MARCPLAC", "_MARCSOUR",           "_DIVSPOK",  "_DIVREG",   "_DIVDATE",  "_DIVPLAC",  "_DIVSOUR",
        "_DIVREAS",  "pnlHuwelijkGetuigen", "_RELANOTE"};
    return uit;
}

std::optional<Vorm> VormVan(int relatievorm)
{
    Vorm v;
    switch (relatievorm) {
    case 0: // Huwelijk
        v.ondertrouw = true;
        v.ondertrouwTitel = Vertaal(QStringLiteral("Ondertrouw"));
        v.kerk = true;
        v.kerkTitel = Vertaal(QStringLiteral("Kerkelijk huwelijk"));
        v.beeindiging = true;
        v.getuigen = true;
        break;
    case 1: // Geregistreerd partnerschap
        v.ondertrouw = true;
        v.ondertrouwTitel = Vertaal(QStringLiteral("Aangifte"));
        v.getuigen = true;
        break;
    case 2: // Samenleven
        v.kerk = true;
        v.kerkTitel = Vertaal(QStringLiteral("Contract"));
        break;
    case 4: // Geen relatie: the page is hidden and left as it was
        return std::nullopt;
    default: // Relatie, Onbekende relatievorm
        break;
    }
    v.actief = OnthoudenSubPagina(relatievorm);
    // A remembered sub-page may be hidden for this form. Samenleven with 0 remembered opens 1, and
    // a registered partnership with 1 remembered opens 0. Value 2 needs no test, since no form
    // hides the third sub-page.
    if ((v.actief == 0 && !v.ondertrouw) || (v.actief == 1 && !v.kerk))
        v.actief = v.ondertrouw ? 0 : v.kerk ? 1 : 2;
    return v;
}

namespace {

// Points into the live settings, so a write through the result changes the setting itself. Null
// means that the form has no memory, and both callers test for it.
std::int32_t* Geheugen(int relatievorm)
{
    auto& scherm = Nsprogrammasettings::ProgramSettings.MainScreen;
    switch (relatievorm) {
    case 0:
        return &scherm.TabMarriage;
    case 1:
        return &scherm.TabRegistration;
    case 2:
        return &scherm.TabLivingTogether;
    default:
        return nullptr;
    }
}

} // namespace

int OnthoudenSubPagina(int relatievorm)
{
    const std::int32_t* geheugen = Geheugen(relatievorm);
    if (!geheugen) return 2;
    // The fallback here is 0, unlike the 2 for forms without a memory; VormVan may still move it
    // to a sub-page that is shown.
    return *geheugen >= 0 && *geheugen <= 2 ? *geheugen : 0;
}

void OnthoudSubPagina(int relatievorm, int subPagina)
{
    if (std::int32_t* geheugen = Geheugen(relatievorm))
        *geheugen = subPagina == 0 || subPagina == 1 ? subPagina : 2;
}

} // namespace RelatiePagina

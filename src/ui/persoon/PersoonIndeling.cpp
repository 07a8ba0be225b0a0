/*
 * Turns the font scale, the least row height and the available space into lists of positions,
 * without touching a control. The layouts scale their designed numbers through Maal, so each term
 * is cut to whole pixels before it is summed, and stack their rows from the height that Rijhoogte
 * gives. Elastic fields get what the fixed widths and gaps leave over, with a lower bound that
 * wins when space is short. In a position the height comes before the width. EersteRij,
 * FamilieHoogten and OverlijdenBovenHoogte work on sizes already in pixels and scale nothing.
 */
#include "ui/persoon/PersoonIndeling.h"

#include <algorithm>

namespace PersoonIndeling {

// The cast drops the fraction instead of rounding: 14 at a scale of 1.25 is 17.5 and becomes 17.
int Maal(double schaal, int n)
{
    // The small margin keeps a product such as 35 x 1.2 from landing just below
    // its whole value.
    return static_cast<int>(n * schaal + 1e-9);
}

int Rijhoogte(double schaal, int regel)
{
    // At a scale of 1.2 the design gives 16 (16.8 cut); a font whose edit box needs 19 makes the
    // row 19.
    return std::max(Maal(schaal, 14), regel);
}

namespace {

// One row of controls from a left edge, 3 pixels apart.
void Rij(std::vector<Plek>& uit, int links, int boven, int hoogte,
         std::initializer_list<std::pair<const char*, int>> controls)
{
    // links is the function's own copy, so the running edge never reaches the caller. From 8,
    // widths of 42 and 260 give left edges of 8 and 53.
    for (const auto& [naam, breedte] : controls) {
        uit.push_back({naam, links, boven, hoogte, breedte});
        links += breedte + 3;
    }
}

} // namespace

std::vector<Plek> Bovenpaneel(double schaal, int regel, int breedte, int leeftijdLengte, int leeftijdNodig)
{
    const auto x = [schaal](int n) { return Maal(schaal, n); };
    const int W = breedte;
    const int b = Rijhoogte(schaal, regel);
    // The designed width is only a start: at scale 1 an age text of 2 characters that needs 30
    // pixels gets 30, not 21.
    const int A = std::max(leeftijdLengte < 5 ? x(21) : x(60), leeftijdNodig);
    const int links = x(8);
    const int label = x(42);
    // The elastic box gets what its row leaves, so that the row ends exactly at W; 12 stands for
    // the four gaps of 3. At scale 1 with W 400 and A 21 this is 400 - 8 - 42 - 40 - 17 - 21 - 12
    // = 260. The next two widths do the same with two and three gaps, so a control added to a row
    // must also be subtracted here.
    const int code = std::max(1, W - x(8) - label - x(40) - x(17) - A - 12);
    const int naam = std::max(1, W - x(8) - label - x(120) - 6);
    const int plaats = std::max(1, W - x(8) - label - x(83) - x(14) - 9);

    const int rij1 = 3;
    // A gap of 6 sets off a group of rows and a gap of 3 keeps rows together. With b at 14 the
    // seven tops are 3, 23, 40, 60, 77, 97 and 114.
    const int rij2 = rij1 + b + 6;
    const int rij3 = rij2 + b + 3;
    const int rij4 = rij3 + b + 6;
    const int rij5 = rij4 + b + 3;
    const int rij6 = rij5 + b + 6;
    const int rij7 = rij6 + b + 3;

    std::vector<Plek> uit;
    Rij(uit, links, rij1, b,
        {{"LblCode", label}, {"_CODE", code}, {"_SEX", x(40)}, {"imgGeslacht", x(17)}, {"_AGE", A}});
    Rij(uit, links, rij2, b, {{"LblNaam", label}, {"_SURN", naam}, {"_NAMEPREF", x(120)}});
    // This row has no label, so its left edge skips the label's column and the first names stand
    // right under the surname, with the same width.
    Rij(uit, links + label + 3, rij3, b, {{"_NAMEFIRS", naam}, {"_NAMENICK", x(120)}});
    Rij(uit, links, rij4, b,
        {{"LblGeb", label}, {"_BIRTDATE", x(83)}, {"LblGebTe", x(14)}, {"_BIRTPLAC", plaats}});
    Rij(uit, links, rij5, b,
        {{"LblGed", label}, {"_BAPTDATE", x(83)}, {"LblGedTe", x(14)}, {"_BAPTPLAC", plaats}});
    Rij(uit, links, rij6, b,
        {{"LblOvl", label}, {"_DEATDATE", x(83)}, {"LblOvlTe", x(14)}, {"_DEATPLAC", plaats}});
    Rij(uit, links, rij7, b,
        {{"LblBgr", label}, {"_BURIDATE", x(83)}, {"LblBgrTe", x(14)}, {"_BURIPLAC", plaats}});
    return uit;
}

std::vector<Plek> EersteRij(const EersteRijMaten& m)
{
    const int knop = m.knop > 0 ? m.knop + 3 : 0;
    // max comes last, so a panel too narrow for the rest gives a width of 1 and not a negative
    // one. A panel of 400 with the code box at 53, widths of 40, 17 and 21 and no button leaves
    // 400 - 53 - 87 - 3 = 257; the age then ends at 397.
    const int code =
        std::max(1, std::min(m.achternaam, m.paneelBreedte - m.codeLinks -
                                               (m.geslacht + m.plaatje + m.leeftijd + knop + 9) - 3));
    std::vector<Plek> uit;
    Rij(uit, m.codeLinks, m.boven, m.hoogte,
        {{"_CODE", code}, {"_SEX", m.geslacht}, {"imgGeslacht", m.plaatje}, {"_AGE", m.leeftijd}});
    // The button is placed back from the prefix box's right edge, not after the age, so when the
    // surname width limits the code box the spare room falls between age and button.
    if (m.knop > 0)
        uit.push_back({"ButOnlineResult", m.voorvoegselRechts - m.knop, m.boven, m.hoogte, m.knop});
    return uit;
}

Overlijden OverlijdenIndeling(double schaal, int regel, int breedte)
{
    const auto x = [schaal](int n) { return Maal(schaal, n); };
    const int U = breedte;
    const int b = Rijhoogte(schaal, regel);
    const int L = std::max(x(237), U - x(37) - x(96) - x(33) - 27);
    // M fills its line up to 3 pixels inside the page: at scale 1 and U 600 the field starts at
    // 38, is 559 wide and ends at 597. On a narrow page the least width wins and the field runs
    // past the edge.
    const int M = std::max(x(364), U - x(32) - 9);
    // The edits right of a date end 3 pixels inside the page, as the others do.
    const int O = std::max(x(242), U - x(64) - x(83) - 18);

    Overlijden uit;
    // A top is a number of row heights plus 3 for each line used so far. The jumps from 2 * b to 4
    // * b and from 5 * b to 7 * b leave an empty row before a heading, so with b at 14 the
    // headings stand at 3, 68 and 116. _DEAT starts 3 pixels above the rest of its line, because
    // it is at least x(19) high.
    uit.plekken = {
        {"LblOverlijdenGroep", 3, 3, b, x(70)},
        {"_DEAT", 3, b + 3, std::max(x(19), b), x(37)},
        {"LblOvlTijd", x(37) + 15, b + 6, b, x(32)},
        {"_DEATTIME", x(32) + x(37) + 18, b + 6, b, x(33)},
        {"LblOvlOorzaak", x(32) + x(33) + x(37) + 24, b + 6, b, x(64)},
        {"_DEATCAUS", x(33) + x(37) + x(96) + 27, b + 6, b, L},
        {"LblOvlBron", 3, 2 * b + 9, b, x(32)},
        {"_DEATSOUR", x(32) + 6, 2 * b + 9, b, M},
        {"LblAangifteGroep", 3, 4 * b + 12, b, x(70)},
        {"LblAangifteDatum", 3, 5 * b + 15, b, x(32)},
        {"_DEARDATE", x(32) + 6, 5 * b + 15, b, x(83)},
        {"LblAangifteBron", x(32) + x(83) + 12, 5 * b + 15, b, x(32)},
        {"_DEARSOUR", x(64) + x(83) + 15, 5 * b + 15, b, O},
        {"LblBegrafenisGroep", 3, 7 * b + 18, b, x(60)},
        {"imgBegrafenis", x(60) + 6, 7 * b + 18, b, x(17)},
        {"LblBgrDatum", 3, 8 * b + 21, b, x(32)},
        {"_BURIDATE2", x(32) + 6, 8 * b + 21, b, x(83)},
        {"LblBgrPlaats", x(32) + x(83) + 12, 8 * b + 21, b, x(32)},
        {"_BURIPLAC2", x(64) + x(83) + 15, 8 * b + 21, b, O},
        {"LblBgrBron", 3, 9 * b + 24, b, x(32)},
        {"_BURISOUR", x(32) + 6, 9 * b + 24, b, M},
    };
    // The witness panel and the note have a tab position but no entry in plekken. The names must
    // be those that the page's description gives its controls.
    uit.tabvolgorde = {"_DEAT",     "_DEATTIME",  "_DEATCAUS",  "_DEATSOUR", "_DEARDATE",
                       "_DEARSOUR", "_BURIDATE2", "_BURIPLAC2", "_BURISOUR", "pnlOverlijdenGetuigen",
                       "_DEATNOTE"};
    // This leaves an empty row below the last line: with b at 14 that line ends at 164 and the
    // panel starts at 181.
    uit.getuigenBoven = 11 * b + 27;
    uit.getuigenBreedte = std::max(1, U);
    return uit;
}

Geboorte GeboorteIndeling(double schaal, int regel, int breedte)
{
    const auto x = [schaal](int n) { return Maal(schaal, n); };
    const int U = breedte;
    const int b = Rijhoogte(schaal, regel);
    const int lbl = x(35);
    // A source over its whole line, and the edit right of a date and its label.
    const int bron = std::max(x(242), U - lbl - 9);
    // The edit starts 3 pixels after the second label, which itself starts at lbl + x(83) + 12. At
    // scale 1 that is 168, so a page of 600 leaves 429 and the edit ends at 597.
    const int rechtsLinks = 2 * lbl + x(83) + 15;
    const int rechts = std::max(x(169), U - rechtsLinks - 3);
    // Each left edge in this line builds on the one before, with 3 pixels between a label and its
    // edit and 6 before the next label or the check box. At scale 1 they are 41, 87, 125, 166, 204
    // and 250. An edit's width occurs both here and in plekken, so change the two together.
    const int tijd = lbl + 6;
    const int lengteLbl = tijd + x(40) + 6;
    const int lengte = lengteLbl + lbl + 3;
    const int gewichtLbl = lengte + x(35) + 6;
    const int gewicht = gewichtLbl + lbl + 3;
    const int levenloos = gewicht + x(40) + 6;

    Geboorte uit;
    // The tops follow the same pattern as in OverlijdenIndeling, empty rows included.
    uit.plekken = {
        {"LblGeboorteGroep", 3, 3, b, x(70)},
        {"LblGebTijd", 3, b + 6, b, lbl},
        {"_BIRTTIME", tijd, b + 6, b, x(40)},
        {"LblGebLengte", lengteLbl, b + 6, b, lbl},
        {"_BIRTLENG", lengte, b + 6, b, x(35)},
        {"LblGebGewicht", gewichtLbl, b + 6, b, lbl},
        {"_BIRTWEIG", gewicht, b + 6, b, x(40)},
        {"_STIL", levenloos, b + 6, b, std::max(x(110), U - levenloos - 3)},
        {"LblGebBron", 3, 2 * b + 9, b, lbl},
        {"_BIRTSOUR", lbl + 6, 2 * b + 9, b, bron},
        {"LblGebAangifteGroep", 3, 4 * b + 12, b, x(70)},
        {"LblGebAangifteDatum", 3, 5 * b + 15, b, lbl},
        {"_BIRRDATE", lbl + 6, 5 * b + 15, b, x(83)},
        {"LblGebAangifteBron", lbl + x(83) + 12, 5 * b + 15, b, lbl},
        {"_BIRRSOUR", rechtsLinks, 5 * b + 15, b, rechts},
        {"LblDoopGroep", 3, 7 * b + 18, b, x(70)},
        {"LblDoopDatum", 3, 8 * b + 21, b, lbl},
        {"_BAPTDATE2", lbl + 6, 8 * b + 21, b, x(83)},
        {"LblDoopPlaats", lbl + x(83) + 12, 8 * b + 21, b, lbl},
        {"_BAPTPLAC2", rechtsLinks, 8 * b + 21, b, rechts},
        {"LblDoopBron", 3, 9 * b + 24, b, lbl},
        {"_BAPTSOUR", lbl + 6, 9 * b + 24, b, bron},
    };
    uit.tabvolgorde = {"_BIRTTIME", "_BIRTLENG",  "_BIRTWEIG",  "_STIL",     "_BIRTSOUR",           "_BIRRDATE",
                       "_BIRRSOUR", "_BAPTDATE2", "_BAPTPLAC2", "_BAPTSOUR", "pnlGeboorteGetuigen", "_BIRTNOTE"};
    uit.getuigenBoven = 11 * b + 27;
    uit.getuigenBreedte = std::max(1, U);
    return uit;
}

Diversen DiversenIndeling(double schaal, int regel, int breedte, int hoogte)
{
    const auto x = [schaal](int n) { return Maal(schaal, n); };
    const int e = Rijhoogte(schaal, regel);
    // The top of row i inside a group; row 0 is the heading.
    const auto rij = [e](int i) { return 3 + i * (e + 5); };
    // The next row would start 5 pixels below the last one, so 3 more leave a margin of 8, as at
    // the sides. With e at 14 six rows give 117 + 3 = 120, while the last row ends at 112.
    const auto hoogteVan = [&rij](int rijen) { return rij(rijen) + 3; };
    const int kort = x(70);
    const int vrij = x(85);
    const int omschrijving = x(110);

    Kader uitzoeken{{"pnlUitzoeken", 3, 3, hoogteVan(6), 8 + vrij + 5 + omschrijving + 8}, {}};
    uitzoeken.inhoud = {
        {"LblUitzoeken", 8, rij(0), e, x(70)},
        {"_INQUBIRT", 8, rij(1), e, kort},
        {"_INQUCHIL", 8 + vrij + 5, rij(1), e, kort},
        {"_INQURELA", 8, rij(2), e, kort},
        {"_INQUDEAT", 8 + vrij + 5, rij(2), e, kort},
        {"_INQUVAR1", 8, rij(3), e, vrij},
        {"_INQUVAR1CAT", 8 + vrij + 5, rij(3), e, omschrijving},
        {"_INQUVAR2", 8, rij(4), e, vrij},
        {"_INQUVAR2CAT", 8 + vrij + 5, rij(4), e, omschrijving},
        {"_INQUVAR3", 8, rij(5), e, vrij},
        {"_INQUVAR3CAT", 8 + vrij + 5, rij(5), e, omschrijving},
    };
    // The frames are worked out from left to right, since each left edge is read from the frame
    // before it. At scale 1 the first is 216 wide, so the second starts at 3 + 216 + 5 = 224 and
    // the third at 370.
    const int presentatieLinks = uitzoeken.plek.links + uitzoeken.plek.breedte + 5;
    Kader presentatie{{"pnlPresentatie", presentatieLinks, 3, uitzoeken.plek.hoogte, 8 + kort + 5 + x(50) + 8}, {}};
    // ButKleur starts 2 pixels above its row and is 4 higher, which keeps it centred on that row.
    presentatie.inhoud = {
        {"LblPresentatie", 8, rij(0), e, x(70)},
        {"_PERSBOLD", 8, rij(1), e, kort},
        {"_PERSITAL", 8, rij(2), e, kort},
        {"_PERSUNDE", 8, rij(3), e, kort},
        {"_PERSCOLO", 8, rij(4), e, kort},
        {"ButKleur", 8 + kort + 5, rij(4) - 2, e + 4, x(50)},
        {"LblVoorbeeld", 8, rij(5), e, kort + 5 + x(50)},
    };
    const int controleLinks = presentatie.plek.links + presentatie.plek.breedte + 5;
    // The frame stretches to 3 pixels inside the page, but never below its widest control with two
    // margins of 8, which is 156 at scale 1.
    Kader controle{{"pnlControle", controleLinks, 3, uitzoeken.plek.hoogte,
                    std::max(8 + x(140) + 8, breedte - controleLinks - 3)},
                   {}};
    controle.inhoud = {
        {"LblControle", 8, rij(0), e, x(120)},
        {"_EXCLVERI", 8, rij(1), e, x(140)},
    };
    const int privacyBoven = uitzoeken.plek.boven + uitzoeken.plek.hoogte + 5;
    // When the top frames need more than the page offers, the first term wins and this frame ends
    // level with controle. At scale 1 and breedte 400 controle ends at 370 + 156 = 526, so the
    // width is 523 from a left edge of 3.
    const int privacyBreedte = std::max(controle.plek.links + controle.plek.breedte - 3, breedte - 6);
    // The note's height makes the frame end 3 pixels above the page's bottom: at scale 1, with e
    // at 14 and hoogte 500, it is 500 - 128 - 3 - 98 - 8 = 263. On a low page the two rows win and
    // the frame runs past the bottom.
    const int notitieHoogte = std::max(2 * e, hoogte - privacyBoven - 3 - rij(5) - 8);
    Kader privacy{{"pnlPrivacy", 3, privacyBoven, rij(5) + notitieHoogte + 8, privacyBreedte}, {}};
    const int binnen = std::max(1, privacyBreedte - 16);
    privacy.inhoud = {
        {"LblPrivacy", 8, rij(0), e, x(70)},
        {"_PRIVREAS", 8, rij(1), e, binnen},
        {"_PRIV", 8, rij(2), e, std::min(binnen, x(200))},
        {"_PERMCHCK", 8, rij(3), e, std::min(binnen, x(250))},
        {"LblPermNotitie", 8, rij(4), e, x(70)},
        {"_PERMNOTE", 8, rij(5), notitieHoogte, binnen},
    };
    Diversen uit;
    uit.kaders = {uitzoeken, presentatie, controle, privacy};
    uit.tabvolgorde = {"_INQUBIRT",    "_INQUCHIL", "_INQURELA",    "_INQUDEAT", "_INQUVAR1", "_INQUVAR1CAT",
                       "_INQUVAR2",    "_INQUVAR2CAT", "_INQUVAR3", "_INQUVAR3CAT", "_PERSBOLD", "_PERSITAL",
                       "_PERSUNDE",    "_PERSCOLO", "_EXCLVERI",    "_PRIV",     "_PERMCHCK", "_PERMNOTE"};
    return uit;
}

std::array<int, 4> FamilieHoogten(std::array<int, 4> h)
{
    constexpr int m = kMinimumFamilie;
    // This test must come first: only a sum of at least 4 * m, which is 128, can be divided so
    // that each panel reaches the minimum.
    if (h[0] + h[1] + h[2] + h[3] < 4 * m) return h;
    // From the top: a panel below the least takes what it lacks from the one below.
    for (std::size_t i = 0; i + 1 < h.size(); ++i) {
        // A shortage can roll on downwards: {20, 40, 100, 50} becomes {32, 28, 100, 50} and then
        // {32, 32, 96, 50}. The last panel may fall below m here, even below zero, and is settled
        // afterwards.
        if (h[i] >= m) continue;
        h[i + 1] -= m - h[i];
        h[i] = m;
    }
    // The family panel at the bottom takes from the parents panel above it, and
    // further up as long as the panels there keep their least height.
    if (h[3] < m) {
        // For example, {32, 100, 0, 40} arrives here as {32, 100, 32, 8}. The 24 lacking cannot
        // come from h[2], which is at its minimum, so h[1] gives it and the result is {32, 76, 32,
        // 32}.
        int tekort = m - h[3];
        h[3] = m;
        for (int i = 2; i >= 0 && tekort > 0; --i) {
            const int over = std::max(0, h[i] - m);
            const int neem = std::min(over, tekort);
            h[i] -= neem;
            tekort -= neem;
        }
        // Too little height for all four: the parents panel gives the rest.
        h[2] -= tekort;
    }
    return h;
}

int OverlijdenBovenHoogte(int panelLeftHeight, int minimum)
{
    if (panelLeftHeight <= 0) return minimum;
    // Multiplying before dividing loses less to the integer division: 500 gives 333, where 500 / 3
    // * 2 would give 332.
    return std::max(minimum, panelLeftHeight * 2 / 3);
}

} // namespace PersoonIndeling

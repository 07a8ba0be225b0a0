/*
 * Holds the main window's keyboard as constant data and pure functions: a table that binds
 * commands to key combinations, and a decision function that turns one key press into an action.
 * Regel tests its conditions from top to bottom and returns at the first match, so the order of
 * its lines is part of its behaviour. The two page functions work out the target index for the
 * page actions Regel can return. Nothing here keeps state or touches a window: the modifiers and
 * the focus come in with Invoer, and the result goes back as a value.
 */
#include "mainwindow/Toetsen.h"

#include "platform/VclTypes.h"

namespace Toetsen {

namespace {

// The modifiers combine with |, and a different set makes a different key: C with Key_A and C | S
// with Key_A are two entries of the table below.
constexpr auto C = Qt::ControlModifier;
constexpr auto S = Qt::ShiftModifier;
constexpr auto A = Qt::AltModifier;

// The key Ctrl+Shift+I belongs to the import (the export has Ctrl+Shift+E) and
// Ctrl+Shift+V to the kinship window (the window list keeps F9).
constexpr Sneltoets kSneltoetsen[] = {
    {"ActHelp", QKeyCombination(Qt::Key_F1)},
    {"MenuVensterGanaarVader", QKeyCombination(Qt::Key_F2)},
    {"MenuVensterGanaarMoeder", QKeyCombination(Qt::Key_F3)},
    {"ActVensterVenster", QKeyCombination(Qt::Key_F9)},
    {"ActVensterStandaardInstelling", QKeyCombination(Qt::Key_F11)},
    {"ActOvzKSTekst", QKeyCombination(A, Qt::Key_F1)},
    {"ActOvzPRS", QKeyCombination(A, Qt::Key_F2)},
    {"ActOvzGENTekst", QKeyCombination(A, Qt::Key_F3)},

    {"ActEditSelectAll", QKeyCombination(C, Qt::Key_A)},
    {"ActBestandVeiligheidskopie", QKeyCombination(C, Qt::Key_B)},
    {"ActEditCopy", QKeyCombination(C, Qt::Key_C)},
    {"DumpnaarCodeSite1", QKeyCombination(C, Qt::Key_D)},
    {"Eigenschappen1", QKeyCombination(C, Qt::Key_E)},
    {"ActStamboomZoeken", QKeyCombination(C, Qt::Key_F)},
    {"ActBestandInstellingen", QKeyCombination(C, Qt::Key_I)},
    {"ActVensterSamenvatting", QKeyCombination(C, Qt::Key_K)},
    {"ActPersoonNieuw", QKeyCombination(C, Qt::Key_N)},
    {"ActBestandOpen", QKeyCombination(C, Qt::Key_O)},
    {"ActBestandAfsluiten", QKeyCombination(C, Qt::Key_Q)},
    {"ActPersoonMateriaalToevoegen", QKeyCombination(C, Qt::Key_M)},
    {"ActPersoonReferentieSet", QKeyCombination(C, Qt::Key_R)},
    {"ActBestandSave", QKeyCombination(C, Qt::Key_S)},
    {"MenuPersoonMaakTab", QKeyCombination(C, Qt::Key_T)},
    {"ActEditPaste", QKeyCombination(C, Qt::Key_V)},
    {"ActEditCut", QKeyCombination(C, Qt::Key_X)},
    {"ActEditUndo", QKeyCombination(C, Qt::Key_Z)},

    {"ActGotoReferentie", QKeyCombination(C, Qt::Key_Home)},
    {"ActGotoVorige", QKeyCombination(C, Qt::Key_Left)},
    {"ActGotoVolgende", QKeyCombination(C, Qt::Key_Right)},
    {"ActGotoVorigePersoon", QKeyCombination(C, Qt::Key_Up)},
    {"ActGotoVolgendePersoon", QKeyCombination(C, Qt::Key_Down)},
    // Not while a text field has the focus: there it deletes the next word.
    {"ActPersoonVerwijder", QKeyCombination(C, Qt::Key_Delete)},

    {"MenuExtraNotities", QKeyCombination(C | S, Qt::Key_A)},
    {"MitBronnen", QKeyCombination(C | S, Qt::Key_B)},
    {"MenuStamboomControleer", QKeyCombination(C | S, Qt::Key_C)},
    {"MenuBestandExportGedcom", QKeyCombination(C | S, Qt::Key_E)},
    {"MitFeiten", QKeyCombination(C | S, Qt::Key_F)},
    {"ActVensterGroep", QKeyCombination(C | S, Qt::Key_G)},
    {"ActBestandSjabloonExport", QKeyCombination(C | S, Qt::Key_H)},
    {"ActBestandGedcomImport", QKeyCombination(C | S, Qt::Key_I)},
    {"ActVensterKalender", QKeyCombination(C | S, Qt::Key_K)},
    {"ActVensterMateriaal", QKeyCombination(C | S, Qt::Key_M)},
    {"MitHuidigVeld", QKeyCombination(C | S, Qt::Key_O)},
    {"ActVensterPersonenlijst", QKeyCombination(C | S, Qt::Key_P)},
    {"ActVensterRapporten", QKeyCombination(C | S, Qt::Key_R)},
    {"MenuStamboomIntegriteit", QKeyCombination(C | S, Qt::Key_S)},
    {"MenuStamboomReparatie", QKeyCombination(C | S, Qt::Key_T)},
    {"ActVensterVerwantschap", QKeyCombination(C | S, Qt::Key_V)},
    {"SjabloonWizard1", QKeyCombination(C | S, Qt::Key_W)},

    {"MenuPersoonBewerkTab", QKeyCombination(C | A, Qt::Key_B)},
    {"MenuPersoonControleer", QKeyCombination(C | A, Qt::Key_C)},
    {"MenuPersoonOnlineZoekresultaat", QKeyCombination(C | A, Qt::Key_F)},
    {"ActReferentieOpheffen", QKeyCombination(C | A, Qt::Key_R)},
    {"MenuPersoonVerwijderTab", QKeyCombination(C | A, Qt::Key_T)},
    {"MenuPersoonVerwijderTabNiet", QKeyCombination(C | A, Qt::Key_V)},

    {"mitAutoComplete", QKeyCombination(S | A, Qt::Key_A)},
    {"MitToonLeeftijdoverzicht", QKeyCombination(S | A, Qt::Key_L)},
    {"MitToonMateriaal", QKeyCombination(S | A, Qt::Key_M)},
    {"MitToonNotitie", QKeyCombination(S | A, Qt::Key_N)},
    {"MitPrivacyFilter", QKeyCombination(S | A, Qt::Key_P)},
    {"mitReadOnly", QKeyCombination(S | A, Qt::Key_R)},

    {"ToonVorigGekoppeldBestand", QKeyCombination(Qt::Key_Left)},
    {"ToonVolgendGekoppeldBestand", QKeyCombination(Qt::Key_Right)},
};

// Alt is no part of Invoer, so it cannot be excluded here: Alt+F2, if it gets this far, counts as
// a plain F2.
bool Geen(const Invoer& i)
{
    return !i.shift && !i.control;
}

} // namespace

std::span<const Sneltoets> Sneltoetsen()
{
    // The span points into the constant table, which lives as long as the program, so a caller may
    // keep it.
    return kSneltoetsen;
}

Actie Regel(const Invoer& i)
{
    // Virtual-key codes of letters equal their capital ASCII codes, so the comparison holds with
    // or without Shift. Without the test switch Control+L matches no rule and ends as Niets.
    if (i.vk == 'L' && i.control && i.testSchakelaar) return {Doe::Historie};
    if (i.vk == 'G' && i.control) return {Doe::Geslacht};
    if (i.vk == VK_TAB && i.control) return {i.shift ? Doe::VorigePagina : Doe::VolgendePagina};
    // In a text field the arrows must keep moving the caret, hence the focus test on this line and
    // the next.
    if (i.vk == VK_LEFT && Geen(i) && !i.tekstVeld) return {Doe::VorigeFoto};
    if (i.vk == VK_RIGHT && Geen(i) && !i.tekstVeld) return {Doe::VolgendeFoto};
    if (i.vk == VK_F1 && Geen(i)) return {Doe::Help};
    if (i.vk == VK_F12 && Geen(i)) return {Doe::Afdrukken};
    if (i.vk == VK_F9 && Geen(i)) return {Doe::Vensterlijst};
    // Escape is taken with whatever modifiers are held, unlike the function keys around it.
    if (i.vk == VK_ESCAPE) return {Doe::Terug};
    if (i.vk == VK_F2 && Geen(i)) return {Doe::Vader};
    if (i.vk == VK_F3 && Geen(i)) return {Doe::Moeder};
    // The codes of F1 to F9 are consecutive, so the distance from VK_F1 gives the number: Shift+F3
    // becomes Kind with n = 3. Shift is tested first and wins when Control is held too. A plain F4
    // to F8 enters this block, matches neither line and falls through to Niets.
    if (i.vk >= VK_F1 && i.vk <= VK_F1 + 8) {
        const int n = i.vk - VK_F1 + 1;
        if (i.shift) return {Doe::Kind, n};
        if (i.control) return {Doe::Partner, n};
    }
    return {};
}

int VolgendePagina(int huidig, int aantal, bool overslaan2)
{
    if (aantal < 2) return huidig;
    // The cycle runs over 0 to aantal - 2. With 5 pages, 3 is followed by 0, and page 4 is left
    // out.
    int pagina = huidig < aantal - 2 ? huidig + 1 : 0;
    // The skip comes after the step, so it acts on the target and not on the page being left: with
    // 5 pages, 1 goes to 3.
    if (pagina == 2 && overslaan2) pagina = 3;
    return pagina;
}

int VorigePagina(int huidig, int aantal, bool overslaan2)
{
    if (aantal < 2) return huidig;
    // Going back from page 0, or from a negative index, wraps to aantal - 2: with 5 pages, 0 goes
    // to 3. Going on from 3 lands on 2, which the next line turns into 1 when that page is passed
    // over.
    int pagina = huidig <= 0 ? aantal - 2 : huidig - 1;
    if (pagina == 2 && overslaan2) pagina = 1;
    return pagina;
}

} // namespace Toetsen

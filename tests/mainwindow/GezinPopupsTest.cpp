// The item states of the family popups as a function of the shown person's
// list, without a window: a table per popup, each row a list and the states
// that must follow from it.

#include "mainwindow/GezinPopups.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace Scherm;

namespace {

// The expected state of one item; an empty field is not looked at.
struct Verwacht
{
    // Looked up by exact name in the computed states; a name that is absent there is a failure,
    // not a skipped check.
    const char* naam;
    // Writing {} in a table row leaves the field empty, which differs from false: false demands
    // that the item is hidden, {} demands nothing.
    std::optional<bool> zichtbaar;
    std::optional<bool> vinkje;
    // Has a default, so a row that says nothing about enabling can stop after two values.
    std::optional<bool> aan = std::nullopt;
};

struct Geval
{
    // Put in front of each failure message, because the cases of one popup share a single test.
    const char* naam;
    GezinPopupToestand toestand;
    std::vector<Verwacht> items;
};

// Takes the rules as a function, so one loop serves the parents, children and partners. The rules
// are worked out once per case, and the listed items are then looked up in the result.
void Controleer(const std::function<Standen(const GezinPopupToestand&)>& regels,
                const std::vector<Geval>& gevallen)
{
    for (const Geval& g : gevallen) {
        const Standen s = regels(g.toestand);
        for (const Verwacht& v : g.items) {
            const auto it = s.find(QString::fromLatin1(v.naam));
            // The iterator is dereferenced below, so a missing item must end the function. The
            // remaining cases of that table are then not looked at.
            ASSERT_NE(it, s.end()) << g.naam << ": " << v.naam;
            // Asks whether an expectation was given, not whether it is true; an expected false
            // gets past this test and is compared.
            if (v.zichtbaar) {
                EXPECT_EQ(it->second.visible, v.zichtbaar) << g.naam << ": visible " << v.naam;
            }
            if (v.vinkje) {
                EXPECT_EQ(it->second.checked, v.vinkje) << g.naam << ": checked " << v.naam;
            }
            if (v.aan) {
                EXPECT_EQ(it->second.enabled, v.aan) << g.naam << ": enabled " << v.naam;
            }
        }
    }
}

// Describes a list by its length and current row. Rows count from 0 here, so Lijst(3, 0) stands on
// the first of three and Lijst(3, 2) on the last. The defaults of -1 stand for no current row and
// no certainty, as fits an empty list.
GezinPopupToestand Lijst(int aantal, int rij = -1, int zekerheid = -1, bool handmatig = false,
                         bool ro = false)
{
    // Filled by position, so the order must stay that of the fields of GezinPopupToestand. The
    // neighbouring ints and bools would be swapped without a word from the compiler.
    return {aantal, rij, zekerheid, handmatig, ro};
}

TEST(GezinPopups, ParentsShowTheirReliabilityWithTheSelectedOneChecked)
{
    // The certainty picks at most one reliability item. In Lijst(2, 1, 2) the value 2 checks
    // OuderTwijfelachtig and leaves the other three unchecked but visible. An empty list has to
    // hide and uncheck them, so that no mark of an earlier person remains.
    Controleer(OuderPopupStanden, {{"no parents: unlink and reliability hidden and unchecked",
                                    Lijst(0),
                                    {{"Ouderverwijderen1", false, {}},
                                     {"MenuGezinVerwijderenOuder", false, {}},
                                     {"OuderZeker", false, false},
                                     {"OuderOnbetrouwbaar", false, false}}},
                                   {"two parents, the second row doubtful",
                                    Lijst(2, 1, 2),
                                    {{"Ouderverwijderen1", true, {}},
                                     {"MenuGezinVerwijderenOuder", true, {}},
                                     {"OuderZeker", true, false},
                                     {"OuderWaarschijnlijk", true, false},
                                     {"OuderTwijfelachtig", true, true},
                                     {"OuderOnbetrouwbaar", true, false}}}});
}

// Three things decide here: whether there are children, whether there are enough to put in order,
// and whether the order is manual. The order items are hidden for one child and shown for three,
// while the moves also need the manual order.
TEST(GezinPopups, ChildrenFollowTheirNumberAndOrder)
{
    // With one child the automatic order is hidden and yet checked, unlike the partners, where one
    // entry checks neither order item. Lijst(3, 2, 3) has certainty 3 and so checks
    // KindOnbetrouwbaar. Lijst(3, 0, 1, true) stands on the first child, and still the moves
    // upward are enabled: for children the row does not limit the moves. Read-only disables the
    // order items and moves but leaves them visible.
    Controleer(KindPopupStanden, {{"no children: only the add items and \"Kinderloos\"",
                                   Lijst(0),
                                   {{"KindScheidingKinderloos", true, {}},
                                    {"_CHILLESS", true, {}},
                                    {"KindVerwijderen", false, {}},
                                    {"MenuGezinVerwijderenKind", false, {}},
                                    {"KindZeker", false, false},
                                    {"MitKindAutomatisch", false, false},
                                    {"MitKindHandmatig", false, false},
                                    {"KindScheidingVolgorde", false, {}},
                                    {"MitKindBovenaan", false, {}},
                                    {"MitKindOnderaan", false, {}}}},
                                  {"one child: no order and no moves, the automatic order still checked",
                                   Lijst(1, 0, 0),
                                   {{"_CHILLESS", false, {}},
                                    {"KindScheidingKinderloos", false, {}},
                                    {"KindVerwijderen", true, {}},
                                    {"MenuGezinVerwijderenKind", true, {}},
                                    {"KindZeker", true, true},
                                    {"MitKindAutomatisch", false, true},
                                    {"MitKindHandmatig", false, false},
                                    {"MitKindNaarboven", false, {}}}},
                                  {"three children in automatic order: order items, no moves",
                                   Lijst(3, 2, 3),
                                   {{"MitKindAutomatisch", true, true},
                                    {"MitKindHandmatig", true, false},
                                    {"KindOnbetrouwbaar", true, true},
                                    {"KindZeker", true, false},
                                    {"KindScheidingVolgorde", false, {}},
                                    {"MitKindBovenaan", false, {}}}},
                                  {"three children in manual order: the moves shown and enabled",
                                   Lijst(3, 0, 1, true),
                                   {{"MitKindAutomatisch", true, false},
                                    {"MitKindHandmatig", true, true, true},
                                    {"KindScheidingVolgorde", true, {}},
                                    {"MitKindBovenaan", true, {}, true},
                                    {"MitKindNaarboven", true, {}, true},
                                    {"MitKindNaaronderen", true, {}, true},
                                    {"MitKindOnderaan", true, {}, true}}},
                                  {"read-only: order and moves disabled",
                                   Lijst(3, 0, 1, true, true),
                                   {{"MitKindAutomatisch", true, {}, false},
                                    {"MitKindHandmatig", true, {}, false},
                                    {"MitKindBovenaan", true, {}, false},
                                    {"MitKindOnderaan", true, {}, false}}}});
}

// Differs from the children in that the current row counts: a move is enabled only when there is a
// place to go to in that direction.
TEST(GezinPopups, PartnersMoveOnlyWhereTheRowCanGo)
{
    // With three partners the rows run from 0 to 2. Row 0 enables the two moves down and disables
    // the two up; row 2 does the reverse. The read-only case uses row 1, from which both
    // directions would be possible, so the disabled moves can only come from read-only. In
    // automatic order the moves are hidden, so their enabled state is not looked at.
    Controleer(PartnerPopupStanden, {{"no partners: only the add item and \"Ongehuwd\"",
                                      Lijst(0),
                                      {{"PartnerScheidingOngehuwd", true, {}},
                                       {"_RELALESS", true, {}},
                                       {"RelatieVerwijderen", false, {}},
                                       {"MenuGezinVerwijderenPartner", false, {}},
                                       {"PartnerZeker", false, false},
                                       {"MitPartnerAutomatisch", false, false},
                                       {"MitPartnerHandmatig", false, false},
                                       {"MitPartnerBovenaan", false, {}}}},
                                     {"one partner: no order item checked",
                                      Lijst(1, 0, 0),
                                      {{"_RELALESS", false, {}},
                                       {"PartnerScheidingOngehuwd", false, {}},
                                       {"RelatieVerwijderen", true, {}},
                                       {"PartnerZeker", true, true},
                                       {"MitPartnerAutomatisch", false, false},
                                       {"MitPartnerHandmatig", false, false}}},
                                     {"three partners in manual order, the first row: only down",
                                      Lijst(3, 0, 0, true),
                                      {{"MitPartnerHandmatig", true, true},
                                       {"MitPartnerAutomatisch", true, false},
                                       {"PartnerScheidingVolgorde", true, {}},
                                       {"MitPartnerBovenaan", true, {}, false},
                                       {"MitPartnerNaarboven", true, {}, false},
                                       {"MitPartnerNaaronderen", true, {}, true},
                                       {"MitPartnerOnderaan", true, {}, true}}},
                                     {"the last row: only up",
                                      Lijst(3, 2, 0, true),
                                      {{"MitPartnerBovenaan", true, {}, true},
                                       {"MitPartnerNaarboven", true, {}, true},
                                       {"MitPartnerNaaronderen", true, {}, false},
                                       {"MitPartnerOnderaan", true, {}, false}}},
                                     {"automatic order: no moves",
                                      Lijst(3, 1, 1),
                                      {{"MitPartnerAutomatisch", true, true},
                                       {"PartnerWaarschijnlijk", true, true},
                                       {"PartnerScheidingVolgorde", false, {}},
                                       {"MitPartnerNaarboven", false, {}}}},
                                     {"read-only: nothing moves",
                                      Lijst(3, 1, 1, true, true),
                                      {{"MitPartnerAutomatisch", true, {}, false},
                                       {"MitPartnerHandmatig", true, {}, false},
                                       {"MitPartnerBovenaan", true, {}, false},
                                       {"MitPartnerNaaronderen", true, {}, false}}}});
}

} // namespace

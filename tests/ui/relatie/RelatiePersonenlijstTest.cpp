// The relation dialog hosting the person-list frame in picking mode: typed
// names position the list, picking takes the row's person.

#include "ui/relatie/RelatiePersonenlijst.h"

#include "base/nsStirwen.h"
#include "settings/Nsprogrammasettings.h"
#include "tree/KleineBoom.h"
#include "ui/TdlgQuestion.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/relatie/TDlgRelatie.h"

#include "support/KeyPress.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Nsprogrammasettings::ProgramSettings;

// Checks that the relation dialog works together with the person-list frame that
// RelatiePersonenlijst::Maak builds for it. Four persons are stored under fixed numbers and loaded
// before the dialog gets the tree. The test then types in the dialog's name edit, reads from the
// list which person it moved to, and picks that person back into the dialog.
enum : std::uint32_t { Jansen = 1, Bakker = 2, Visser = 3, Zwart = 4 };

class RelatieLijstTest : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        // The column settings are global, so they are saved before the reset and put back in
        // TearDown.
        m_lijst = ProgramSettings.PersonsList;
        Nsprogrammasettings::ResetPersonListColumns();
        // Answers any question at once, since a real question box would wait for a user.
        m_vraag = ZetQuestionDialogHook([](const QuestionRequest&) { return QuestionAnswer{7, false}; });
        const std::pair<std::uint32_t, const char*> namen[] = {
            {Jansen, "Jansen"}, {Bakker, "Bakker"}, {Visser, "Visser"}, {Zwart, "Zwart"}};
        for (const auto& [nummer, naam] : namen) {
            const std::uint32_t a = Tekst(stwf::Achternaam, QString::fromUtf8(naam));
            Persoon(nummer, GeslachtMan, [&](PERSOON& p) { p.Achternaam = std::int32_t(a); });
        }
        Laad();
        dlg = std::make_unique<TDlgRelatie>(nullptr, &RelatiePersonenlijst::Maak);
        dlg->Boom = boom.get();
    }
    void TearDown() override
    {
        // The dialog holds a plain pointer to the tree and goes before the base class clears up.
        dlg.reset();
        ZetQuestionDialogHook(m_vraag);
        ProgramSettings.PersonsList = m_lijst;
        nsStirwen::ReadOnlyMode = false;
        KleineBoom::TearDown();
    }

    std::unique_ptr<TDlgRelatie> dlg;

private:
    Nsprogrammasettings::TPersonsList m_lijst;
    QuestionDialogHook m_vraag;
};

TEST_F(RelatieLijstTest, TypedNamesPositionThePickingListAndPickingTakesTheRow)
{
    NieuwPersoon n;
    n.Rol = RolPartner;
    n.Persoon.Persoon.Geslacht = GeslachtVrouw;
    dlg->VulSoorten(n, true);
    dlg->show();
    QApplication::processEvents();
    auto* lijst = dynamic_cast<TcmpPersonenlijst*>(dlg->Lijst());
    ASSERT_NE(lijst, nullptr) << "the dialog hosts the person-list frame";
    EXPECT_TRUE(lijst->KiesModus);
    // Four persons and one row more.
    EXPECT_EQ(lijst->Grid->RowCount(), 5);

    dlg->EdtNaam->setFocus();
    // Sent as key presses and not with setText, so that the list follows as it does for a user.
    // The small letters "vi" must still find "Visser".
    for (const auto& [toets, letter] : {std::pair{Qt::Key_V, "v"}, std::pair{Qt::Key_I, "i"}})
        PressKey(dlg->EdtNaam, toets, Qt::NoModifier, QString::fromLatin1(letter));
    EXPECT_EQ(dlg->Lijst()->HuidigePersoon(), Visser);
    // With the old text selected the "B" replaces "vi"; behind it the list would look for "viB".
    dlg->EdtNaam->selectAll();
    PressKey(dlg->EdtNaam, Qt::Key_B, Qt::NoModifier, QStringLiteral("B"));
    EXPECT_EQ(dlg->Lijst()->HuidigePersoon(), Bakker);

    // Picking (a double click, as the frame's choose hook) takes the person.
    lijst->KiesPersoon();
    EXPECT_FALSE(dlg->NieuwIngevoerd());
    EXPECT_EQ(dlg->EdtNaam->text(), QStringLiteral("Bakker"));
}

} // namespace

/*
 * Tests the commands of the persons list: the column chooser, the row menu and group commands, the
 * sort lock, the search boxes with their counts, the hover popups and the match links. The fixture
 * makes a tree of ten persons and sets the column settings so that display position and column id
 * agree. Those settings are shared by the whole program, so a change made through one list must
 * show up in another, and several tests open two lists for that reason. After a change of the sort
 * keys the persons have to be sorted again before the search boxes and the grid are rebuilt, which
 * Sorteer does in that order. Message dialogs are answered by a hook that keeps their text.
 */
#include "ui/personenlijst/TcmpPersonenlijst.h"

#include "ProefPopups.h"
#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "platform/IdleSlot.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "support/EventWait.h"
#include "support/KeyPress.h"
#include "support/QtPrinters.h"
#include "tree/KleineBoom.h"
#include "ui/StirwenForm.h"
#include "ui/TdlgQuestion.h"
#include "ui/WhenModal.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/groepen/TDlgGroepSelectie.h"
#include "tree/StamboomOpslag.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Nsprogrammasettings::ProgramSettings;

// Person numbers of the fixture tree. By surname: Bakker, the seven Jansens
// (Aad first), Visser, Zwart.
enum : std::uint32_t {
    // The numbers do not follow the surname order. Sorted by surname, Bakker is in grid row 1, the
    // Jansens from Aad to Gijs in rows 2 to 8, Visser in row 9 and Zwart in row 10. The tests
    // below count on these rows.
    Aad = 1, Bas = 2, Cas = 3, Dik = 4, Ed = 5, Fem = 6, Gijs = 7, // the Jansens
    Bakker = 8, Visser = 9, Zwart = 10
};

// Keeps the lists it hands out, records the persons they show in getoond and the texts of the
// questions in meldingen, and puts back the program settings it changed.
class Opdrachten : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        m_lijstInstellingen = ProgramSettings.PersonsList;
        m_online = nsStirwenSettings::PreferencesOnlineServices;
        m_natuurlijk = nsStirwen::NaturalTextCompare.load();
        // Answers at once, so that a question cannot hold the test up waiting for a user.
        m_vraag = ZetQuestionDialogHook([this](const QuestionRequest& request) {
            meldingen << request.text;
            return QuestionAnswer{6, false};
        });
        m_toetsen = ZetShiftStateSource([this] { return toetsen; });
        // Case and accents count as the same text, in the order as in the count.
        nsStirwen::NaturalTextCompare = true;
        // Must come before the birth dates are parsed below, as they are written like 3-3-1900.
        // The tests type dates in the same form.
        objDate::ZetDateSeparator(QStringLiteral("-"));
        // Starts from the default layout and changes it afterwards. In the other order the reset
        // would undo the changes.
        Nsprogrammasettings::ResetPersonListColumns();
        ProgramSettings.PersonsList.NoSortColumns[0] = 13;
        ProgramSettings.PersonsList.NoSortColumns[1] = 16;
        ProgramSettings.PersonsList.NoSortColumns[2] = 0;
        // Every column shown in the order of its id, so that position and id agree.
        auto& k = ProgramSettings.PersonsList.Columns;
        for (int i = 0; i < TcmpPersonenlijst::Kolommen; ++i) {
            k.ColumnOrder[i] = i;
            // A width of 0 means hidden, so each column gets a real width. ColumnVWidth is the
            // width on the screen, and ColumnWidth remembers it while the column is hidden.
            k.ColumnVWidth[i] = 60;
            k.ColumnWidth[i] = 60;
        }

        amsterdam = Tekst(stwf::Plaats, QStringLiteral("Amsterdam"));
        utrecht = Tekst(stwf::Plaats, QStringLiteral("Utrecht"));
        // Fem and Gijs have their surname in another case and with an accent. Under the natural
        // compare set above they still belong to the Jansens, which makes seven.
        const std::vector<std::pair<const char*, const char*>> namen = {
            {"Aad", "Jansen"}, {"Bas", "Jansen"}, {"Cas", "Jansen"}, {"Dik", "Jansen"}, {"Ed", "Jansen"},
            {"Fem", "jansen"}, {"Gijs", "J\u00e4nsen"}, {"Bep", "Bakker"}, {"Ida", "Visser"}, {"Jo", "Zwart"}};
        for (std::uint32_t i = 0; i < namen.size(); ++i) {
            const std::uint32_t v = Tekst(stwf::Voornaam, QString::fromUtf8(namen[i].first));
            const std::uint32_t a = Tekst(stwf::Achternaam, QString::fromUtf8(namen[i].second));
            Persoon(i + 1, i % 2 ? GeslachtVrouw : GeslachtMan, [&](PERSOON& p) {
                p.Voornamen = v;
                p.Achternaam = static_cast<std::int32_t>(a);
                // The day equals the person number, from 1-3-1900 for Aad to 10-3-1900 for Zwart,
                // so sorting by birth date gives the order of the numbers.
                p.GeboorteDatum = objDate::Parse(QStringLiteral("%1-3-1900").arg(i + 1));
            });
        }
        Laad();
        host.resize(1100, 500);
        host.show();
    }

    void TearDown() override
    {
        // The lists work on the tree and read the settings, so they go first, before either is
        // taken away or put back.
        lijsten.clear();
        TcmpPersonenlijst::ZetDiensten({});
        ProgramSettings.PersonsList = m_lijstInstellingen;
        nsStirwenSettings::PreferencesOnlineServices = m_online;
        nsStirwen::NaturalTextCompare = m_natuurlijk;
        // Put back here as well, because a test that stops at a failed ASSERT would leave the
        // program read-only for the next one.
        nsStirwen::ReadOnlyMode = false;
        ZetShiftStateSource(m_toetsen);
        ZetQuestionDialogHook(m_vraag);
        objDate::ZetDateSeparator(QString());
        KleineBoom::TearDown();
    }

    // Makes a list inside the host window and fills it. The fixture owns it through a pointer, so
    // the returned reference stays good when a second list makes the vector grow.
    TcmpPersonenlijst& Lijst(bool volledig = true)
    {
        auto lijst = std::make_unique<TcmpPersonenlijst>(&host, false, boom.get());
        lijst->resize(1100, 500);
        lijst->VolledigMenu = volledig;
        lijst->Haak.Toon = [this](std::uint32_t p) { getoond.push_back(p); };
        lijst->show();
        lijst->Vernieuw(nullptr);
        // Lets the layout and paint events run, so that positions on the screen can be asked for
        // straight away.
        QApplication::processEvents();
        lijsten.push_back(std::move(lijst));
        return *lijsten.back();
    }

    // The sort keys (column id + 1), the list re-sorted and rebuilt as a header
    // click does.
    void Sorteer(TcmpPersonenlijst& lijst, std::vector<int> sleutels)
    {
        auto& s = ProgramSettings.PersonsList.Columns.ColumnSort;
        // A 0 marks an unused key. Without the clearing, a longer series from an earlier call
        // would leave its last keys behind the new ones.
        std::fill(std::begin(s), std::end(s), 0);
        std::copy(sleutels.begin(), sleutels.end(), s);
        // First the order of the persons, then the boxes that belong to the keys, then the rows.
        boom->Personenlijst().Sort(true);
        lijst.MaakZoekvelden(true);
        lijst.Vernieuw(nullptr);
    }

    // A screen point over the header cell or a data cell of a display position.
    QPoint Kop(TcmpPersonenlijst& lijst, int positie)
    {
        QHeaderView* kop = lijst.Grid->horizontalHeader();
        return kop->mapToGlobal(QPoint(kop->sectionViewportPosition(positie) + 5, kop->height() / 2));
    }
    QPoint Cel(TcmpPersonenlijst& lijst, int positie, int rij, int regel = 0)
    {
        const int x = lijst.Grid->columnViewportPosition(positie) + 5;
        const int y = lijst.Grid->rowViewportPosition(rij - 1) + regel * lijst.Grid->DefaultRowHeight() + 3;
        return lijst.Grid->viewport()->mapToGlobal(QPoint(x, y));
    }

    // The menu's items as the user reads them: "-" for a separator, a "(uit)"
    // mark for a disabled item and "[x]" for a check mark.
    static QStringList Items(const QMenu& menu)
    {
        // Reading the menu as plain texts lets a test compare order, check marks and disabled
        // items in one go. Hidden items are left out, as the user does not see them.
        QStringList uit;
        for (const QAction* a : menu.actions()) {
            if (!a->isVisible()) continue;
            if (a->isSeparator()) {
                uit << QStringLiteral("-");
                continue;
            }
            QString t = a->text();
            if (a->isCheckable() && a->isChecked()) t = QStringLiteral("[x]") + t;
            if (!a->isEnabled()) t += QStringLiteral(" (uit)");
            uit << t;
        }
        return uit;
    }
    // Matches the start of the text, so a test need not repeat a long caption. It gives null when
    // there is no such item.
    static QAction* Item(const QMenu& menu, const QString& begin)
    {
        for (QAction* a : menu.actions())
            if (!a->isSeparator() && a->text().startsWith(begin)) return a;
        return nullptr;
    }

    // Types into a box and lets the pause after typing end.
    void Typ(TcmpPersonenlijst& lijst, int box, const QString& tekst)
    {
        ASSERT_LT(box, lijst.Zoekvelden.size());
        lijst.Zoekvelden[box]->setText(tekst);
        // Calls the timer's handler itself instead of waiting, so the search has been done when
        // Typ returns.
        lijst.TimerTimer();
    }
    std::uint32_t Huidig(TcmpPersonenlijst& lijst) { return lijst.HuidigePersoon(); }
    // Changes the person in the list without sorting again. A test that sorts by the changed value
    // must call Sorteer afterwards.
    void Wijzig(std::uint32_t nummer, const std::function<void(PERSOON&)>& f)
    {
        ASSERT_TRUE(boom->Personenlijst().Wijzig(nummer, [&](PERSOON_REC& r) { f(r.Persoon); }));
    }

    std::uint32_t KinshipGroep(const QString& naam)
    {
        GROEP g;
        g.SetSoort(GroepSoortVerwanten);
        g.SetNaam(boom->Tekstbestand(stwf::GroepTekst)->SetText(naam, true));
        // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot stand in a
        // function that returns a number.
        EXPECT_TRUE(boom->GroepToevoegen(g));
        return g.Nummer();
    }
    // Gives the persons in the order of the group's conditions, so a comparison also checks the
    // order in which they were added.
    std::vector<std::uint32_t> ConditiePersonen(std::uint32_t groep)
    {
        std::vector<Conditie<char16_t>> condities;
        boom->GetCondities(groep, condities);
        std::vector<std::uint32_t> uit;
        for (const auto& c : condities)
            uit.push_back(c.Persoon());
        return uit;
    }

    std::uint32_t amsterdam = 0, utrecht = 0;
    QWidget host;
    // Declared after host and therefore destroyed before it, so the host no longer has the lists
    // as children when it goes.
    std::vector<std::unique_ptr<TcmpPersonenlijst>> lijsten;
    std::vector<std::uint32_t> getoond;
    QStringList meldingen;
    TShiftState toetsen = 0;

private:
    Nsprogrammasettings::TPersonsList m_lijstInstellingen;
    nsStirwenSettings::TPreferencesOnlineServices m_online;
    bool m_natuurlijk = false;
    QuestionDialogHook m_vraag;
    ShiftStateSource m_toetsen;
};

// ---- the column chooser

TEST_F(Opdrachten, ColumnChooserOffersTheColumnsByTheOnlineSettings)
{
    struct Geval
    {
        const char* naam;
        bool online, myHeritage, match;
    };
    // The Match column needs both settings, so the last case is the one where it is offered.
    const Geval gevallen[] = {
        {"online off", false, false, false},
        {"online without the service", true, false, false},
        {"the service without online", false, true, false},
        {"both on", true, true, true},
    };
    TcmpPersonenlijst& lijst = Lijst();
    ProgramSettings.PersonsList.Columns.ColumnVWidth[3] = 0; // Roepnaam hidden
    for (const Geval& g : gevallen) {
        nsStirwenSettings::PreferencesOnlineServices.UseOnlineServices = g.online;
        nsStirwenSettings::PreferencesOnlineServices.UseMyHeritage = g.myHeritage;
        lijst.PopupMenuPopup(Kop(lijst, 4));
        // Surname and first name are checked but disabled, so the user cannot hide them. Roepnaam
        // has width 0 and therefore no check mark.
        QStringList verwacht = {"[x]Tussenvoegsel", "[x]Achternaam (uit)", "[x]Voornaam (uit)", "Roepnaam",
                                "[x]Geboren/gedoopt", "[x]Plaats geboren/gedoopt", "[x]Overleden/begraven",
                                "[x]Plaats overleden/begraven", "[x]Uitzoeken", "[x]M/V", "[x]Code",
                                "[x]Symbolen", "[x]Gewijzigd", "[x]Intern nummer", "[x]Relatie", "[x]Generatie"};
        if (g.match) verwacht << "[x]Match";
        verwacht << "-" << "Standaardinstelling";
        EXPECT_EQ(Items(*lijst.PopupMenu), verwacht) << g.naam;
    }
    // The items follow the display order.
    std::swap(ProgramSettings.PersonsList.Columns.ColumnOrder[0], ProgramSettings.PersonsList.Columns.ColumnOrder[2]);
    // Positions 0 and 2 were swapped, so the first name now leads the menu as it leads the grid.
    lijst.PopupMenuPopup(Kop(lijst, 0));
    EXPECT_EQ(Items(*lijst.PopupMenu).first(), QStringLiteral("[x]Voornaam (uit)"));
    QList<QAction*> items = lijst.PopupMenu->actions();
    EXPECT_EQ(items[items.size() - 2]->data().toInt(), TcmpPersonenlijst::TagScheiding);
    EXPECT_EQ(items.last()->data().toInt(), TcmpPersonenlijst::TagStandaard);
}

TEST_F(Opdrachten, HidingAColumnAndShowingItAgainRestoresItsWidthInEveryList)
{
    TcmpPersonenlijst& lijst = Lijst();
    TcmpPersonenlijst& ander = Lijst();
    auto& k = ProgramSettings.PersonsList.Columns;
    // Differs from the fixture's 60, so a column that came back at a standard width would not pass
    // for one that remembered its own.
    k.ColumnVWidth[5] = 137;
    lijst.PopupMenuPopup(Kop(lijst, 1));
    QAction* plaats = Item(*lijst.PopupMenu, QStringLiteral("Plaats geboren"));
    ASSERT_TRUE(plaats);
    plaats->trigger();
    EXPECT_EQ(k.ColumnVWidth[5], 0);
    EXPECT_EQ(k.ColumnWidth[5], 137);
    EXPECT_FALSE(plaats->isChecked());
    EXPECT_EQ(lijst.Grid->ColWidths(5), 0);
    // The second list was not touched or refreshed by the test, yet its column is gone too.
    EXPECT_EQ(ander.Grid->ColWidths(5), 0);

    // The menu is filled anew each time it pops up, so the item has to be looked up again instead
    // of keeping the earlier pointer.
    lijst.PopupMenuPopup(Kop(lijst, 1));
    plaats = Item(*lijst.PopupMenu, QStringLiteral("Plaats geboren"));
    ASSERT_TRUE(plaats);
    EXPECT_FALSE(plaats->isChecked());
    plaats->trigger();
    EXPECT_EQ(k.ColumnVWidth[5], 137);
    EXPECT_EQ(lijst.Grid->ColWidths(5), 137);
    EXPECT_EQ(ander.Grid->ColWidths(5), 137);

    // The separator's tag does nothing.
    const auto voor = k;
    lijst.PopupMenuPopup(Kop(lijst, 1));
    QAction* scheiding = lijst.PopupMenu->actions()[lijst.PopupMenu->actions().size() - 2];
    ASSERT_TRUE(scheiding->isSeparator());
    // Called directly, because a separator cannot be chosen with the mouse. The settings must come
    // out exactly as they went in.
    lijst.KolomMenuClick(scheiding);
    EXPECT_EQ(k, voor);
}

TEST_F(Opdrachten, DefaultLayoutRestoresTheColumnsAndResorts)
{
    TcmpPersonenlijst& lijst = Lijst();
    Sorteer(lijst, {5}); // by birth date: Aad, Bas, ... in number order
    ASSERT_EQ(boom->Personenlijst().SortedAt(0), Aad);
    // Bakker has number 8 and so the eighth birth date, at index 7. By surname Bakker would be
    // first, which makes the later re-sort visible.
    ASSERT_EQ(boom->Personenlijst().SortedAt(7), Bakker);
    lijst.PopupMenuPopup(Kop(lijst, 2));
    QAction* standaard = Item(*lijst.PopupMenu, QStringLiteral("Standaardinstelling"));
    ASSERT_TRUE(standaard);
    standaard->trigger();

    auto verwacht = ProgramSettings.PersonsList.Columns;
    {
        // Runs the reset once to learn the default layout and then puts the real settings back, so
        // that the comparison below tests what the menu command did.
        const auto bewaard = ProgramSettings.PersonsList.Columns;
        Nsprogrammasettings::ResetPersonListColumns();
        verwacht = ProgramSettings.PersonsList.Columns;
        ProgramSettings.PersonsList.Columns = bewaard;
    }
    EXPECT_EQ(ProgramSettings.PersonsList.Columns, verwacht);
    // Surname, then first names again.
    EXPECT_EQ(boom->Personenlijst().SortedAt(0), Bakker);
    EXPECT_EQ(boom->Personenlijst().SortedAt(1), Aad);
    EXPECT_EQ(boom->Personenlijst().SortedAt(9), Zwart);
    // Position p shows the column with id ColumnOrder[p], so the width must be looked up through
    // the order and not with p itself.
    for (int p = 0; p < TcmpPersonenlijst::Kolommen; ++p)
        EXPECT_EQ(lijst.Grid->ColWidths(p), verwacht.ColumnVWidth[verwacht.ColumnOrder[p]]) << p;

    // The main window's command, when installed, does the restoring.
    int standaardKeer = 0;
    TcmpPersonenlijst::Diensten diensten;
    // With this service installed the command is handed over and counted. The part above ran
    // without it, and there the list restored the layout itself.
    diensten.standaardIndeling = [&] { ++standaardKeer; };
    TcmpPersonenlijst::ZetDiensten(diensten);
    lijst.PopupMenuPopup(Kop(lijst, 2));
    Item(*lijst.PopupMenu, QStringLiteral("Standaardinstelling"))->trigger();
    EXPECT_EQ(standaardKeer, 1);
}

// ---- the row commands

TEST_F(Opdrachten, RowMenuOnlyWithTheFullMenuAndDisabledWhereItWouldWrite)
{
    TcmpPersonenlijst& hoofd = Lijst(false);
    hoofd.PopupMenuPopup(Cel(hoofd, 1, 2));
    EXPECT_TRUE(hoofd.PopupMenu->isEmpty()) << "no full menu";

    TcmpPersonenlijst& lijst = Lijst();
    const QStringList zonderGroep = {"Selecteer alle personen",
                                     "-",
                                     "Geselecteerde personen toevoegen aan nieuwe groep...",
                                     "Geselecteerde personen toevoegen aan bestaande groep... (uit)",
                                     "-",
                                     "Overzicht van geselecteerde personen...",
                                     "Geselecteerde personen verwijderen uit stamboom..."};
    lijst.PopupMenuPopup(Cel(lijst, 1, 2));
    EXPECT_EQ(Items(*lijst.PopupMenu), zonderGroep);
    // Outside the cells: nothing.
    lijst.PopupMenuPopup(lijst.Grid->viewport()->mapToGlobal(QPoint(-50, -50)));
    EXPECT_TRUE(lijst.PopupMenu->isEmpty());

    // Added in reverse alphabetical order, so the submenu can only come out right when it is
    // sorted by name.
    KinshipGroep(QStringLiteral("Zeeuwen"));
    KinshipGroep(QStringLiteral("Boer & Co"));
    lijst.PopupMenuPopup(Cel(lijst, 1, 2));
    QAction* bestaand = Item(*lijst.PopupMenu, QStringLiteral("Geselecteerde personen toevoegen aan bestaande"));
    ASSERT_TRUE(bestaand && bestaand->menu());
    EXPECT_TRUE(bestaand->isEnabled());
    // The ampersand is doubled because Qt takes a single one in a menu text as the mark of a
    // shortcut letter and would not show it.
    EXPECT_EQ(Items(*bestaand->menu()), (QStringList{"Boer && Co", "Zeeuwen"}));

    nsStirwen::ReadOnlyMode = true;
    lijst.PopupMenuPopup(Cel(lijst, 1, 2));
    // Selecting and the overview change nothing in the tree and stay available. The three commands
    // that write are disabled.
    EXPECT_EQ(Items(*lijst.PopupMenu),
              (QStringList{"Selecteer alle personen", "-",
                           "Geselecteerde personen toevoegen aan nieuwe groep... (uit)",
                           "Geselecteerde personen toevoegen aan bestaande groep... (uit)", "-",
                           "Overzicht van geselecteerde personen...",
                           "Geselecteerde personen verwijderen uit stamboom... (uit)"}));
}

TEST_F(Opdrachten, GroupDropDownIsEnabledByTheModeAlone)
{
    TcmpPersonenlijst& lijst = Lijst();
    struct Geval
    {
        const char* naam;
        bool alleenLezen;
        bool groep;
    };
    // The group is made in the last case, since it would stay in the tree and spoil the count for
    // a case after it.
    for (const Geval& g : {Geval{"no kinship group", false, false}, Geval{"read-only", true, false},
                           Geval{"with a group", false, true}}) {
        if (g.groep) KinshipGroep(QStringLiteral("Familie"));
        nsStirwen::ReadOnlyMode = g.alleenLezen;
        lijst.PopFilterPopup();
        EXPECT_EQ(lijst.MitGroepNieuw->isEnabled(), !g.alleenLezen) << g.naam;
        // The submenu stays enabled even when it is empty, unlike the row menu, where the item for
        // an existing group is disabled when there is no group.
        EXPECT_EQ(lijst.MitSelectieUitbreiden->menuAction()->isEnabled(), !g.alleenLezen) << g.naam;
        EXPECT_EQ(lijst.MitSelectieUitbreiden->actions().size(), g.groep ? 1 : 0) << g.naam;
        EXPECT_FALSE(lijst.MitSelecteerPersonen->isVisible()) << g.naam;
    }
}

TEST_F(Opdrachten, SelectAllWritesGroupAndSelectionCountsAndEscapeClearsThem)
{
    TcmpPersonenlijst& lijst = Lijst();
    lijst.PopupMenuPopup(Cel(lijst, 1, 3));
    Item(*lijst.PopupMenu, QStringLiteral("Selecteer alle personen"))->trigger();
    EXPECT_EQ(lijst.Grid->SelectedRowCount(), 10);
    EXPECT_EQ(lijst.Panelen[1]->text(), QStringLiteral("Groep: 10"));
    EXPECT_EQ(lijst.Panelen[2]->text(), QStringLiteral("Selectie: 10"));

    // The key press goes to the grid itself, so it must have the focus, and there must be a
    // selection for Escape to clear.
    lijst.Grid->setFocus();
    lijst.Grid->ZetRow(3);
    lijst.Grid->SelectRows(1, 10);
    PressKey(lijst.Grid, Qt::Key_Escape);
    EXPECT_EQ(lijst.Grid->SelectedRowCount(), 0);
    // The group panel becomes blank while the selection panel goes on showing a zero.
    EXPECT_EQ(lijst.Panelen[1]->text(), QString());
    EXPECT_EQ(lijst.Panelen[2]->text(), QStringLiteral("Selectie: 0"));
}

TEST_F(Opdrachten, DeselectKeepsTheOnlyPersonRowSelected)
{
    TcmpPersonenlijst& lijst = Lijst();
    lijst.Grid->SelectRows(2, 3);
    lijst.DeselecteerAlles();
    EXPECT_EQ(lijst.Grid->SelectedRowCount(), 0);
    // The heading and a single person row. With just one row to stand on, the list leaves it
    // selected.
    lijst.Grid->ZetRowCount(2);
    lijst.Grid->SelectRows(1, 1);
    lijst.DeselecteerAlles();
    EXPECT_EQ(lijst.Grid->SelectedRowCount(), 1);
}

TEST_F(Opdrachten, NewGroupProposesTheLabelOfOneRowAndAddsTheSelectedRows)
{
    std::vector<std::int32_t> groepenGetoond;
    int persoonGetoond = 0;
    TcmpPersonenlijst::Diensten diensten;
    diensten.toonGroepen = [&](std::int32_t g) { groepenGetoond.push_back(g); };
    diensten.toonPersoon = [&] { ++persoonGetoond; };
    TcmpPersonenlijst::ZetDiensten(diensten);
    TcmpPersonenlijst& lijst = Lijst();

    struct Geval
    {
        const char* naam;
        std::vector<std::pair<int, int>> rijen; // first row, count
        QString voorstel;
        std::vector<std::uint32_t> personen;
    };
    // Row 9 is Visser, so the label is worked out from the tree beforehand and compared with what
    // the dialog proposes.
    const QString label = boom->PersoonLabel(boom->GeefPersoon(Visser), false);
    ASSERT_FALSE(label.isEmpty());
    // The second case takes the first and the last row with a gap between them, so persons in the
    // gap must not come along.
    const std::vector<Geval> gevallen = {
        {"one row", {{9, 1}}, label, {Visser}},
        {"two ranges", {{1, 1}, {10, 1}}, QStringLiteral("Selectie personenlijst"), {Bakker, Zwart}},
    };
    for (const Geval& g : gevallen) {
        lijst.Grid->ClearRowSelect();
        for (const auto& [rij, aantal] : g.rijen)
            lijst.Grid->SelectRows(rij, aantal);
        QString voorgesteld;
        // Set up before the command starts. The modal dialog keeps the trigger call from
        // returning, so its answer has to be waiting already.
        WhenModal<TDlgGroepSelectie>([&](TDlgGroepSelectie& dlg) {
            voorgesteld = dlg.EdtGroepnaam->text();
            EXPECT_TRUE(dlg.PnlTop->isVisible());
            dlg.ButOK->click();
        });
        lijst.PopupMenuPopup(Cel(lijst, 1, 2));
        Item(*lijst.PopupMenu, QStringLiteral("Geselecteerde personen toevoegen aan nieuwe"))->trigger();
        EXPECT_EQ(voorgesteld, g.voorstel) << g.naam;
        // An ASSERT, because back on an empty vector is undefined.
        ASSERT_FALSE(groepenGetoond.empty()) << g.naam;
        const GROEP groep = boom->LeesGroep(std::uint32_t(groepenGetoond.back()));
        EXPECT_EQ(groep.Soort(), GroepSoortVerwanten) << g.naam;
        EXPECT_EQ(ConditiePersonen(groep.Nummer()), g.personen) << g.naam;
    }
    // Each of the two cases shows the person and the groups once.
    EXPECT_EQ(persoonGetoond, 2);
    EXPECT_EQ(groepenGetoond.size(), 2u);
}

TEST_F(Opdrachten, ExistingGroupTakesTheSelectionAfterTheDialog)
{
    std::vector<std::int32_t> groepenGetoond;
    TcmpPersonenlijst::Diensten diensten;
    diensten.toonGroepen = [&](std::int32_t g) { groepenGetoond.push_back(g); };
    TcmpPersonenlijst::ZetDiensten(diensten);
    TcmpPersonenlijst& lijst = Lijst();
    const std::uint32_t groep = KinshipGroep(QStringLiteral("Familie"));
    lijst.Grid->ClearRowSelect();
    lijst.Grid->SelectRows(2, 3); // Aad, Bas, Cas
    // Cancelled: nothing.
    WhenModal<TDlgGroepSelectie>([](TDlgGroepSelectie& dlg) { dlg.reject(); });
    lijst.BestaandeGroepClick(groep);
    // The dialog comes before the writing, so a cancel leaves the group without a condition and
    // the groups are not shown again.
    EXPECT_TRUE(ConditiePersonen(groep).empty());
    EXPECT_TRUE(groepenGetoond.empty());

    WhenModal<TDlgGroepSelectie>([](TDlgGroepSelectie& dlg) {
        // The top panel, visible for a new group, is hidden here: the group exists and already has
        // its name.
        EXPECT_FALSE(dlg.PnlTop->isVisible());
        dlg.ButOK->click();
    });
    lijst.PopupMenuPopup(Cel(lijst, 1, 2));
    QAction* bestaand = Item(*lijst.PopupMenu, QStringLiteral("Geselecteerde personen toevoegen aan bestaande"));
    ASSERT_TRUE(bestaand && bestaand->menu() && bestaand->menu()->actions().size() == 1);
    bestaand->menu()->actions().first()->trigger();
    // Rows 2 to 4 in display order.
    EXPECT_EQ(ConditiePersonen(groep), (std::vector<std::uint32_t>{Aad, Bas, Cas}));
    EXPECT_EQ(groepenGetoond, std::vector<std::int32_t>{std::int32_t(groep)});
}

TEST_F(Opdrachten, ReadOnlyRefusesGroupsFromTheSelectionWithNothingWritten)
{
    TcmpPersonenlijst& lijst = Lijst();
    const std::uint32_t groep = KinshipGroep(QStringLiteral("Familie"));
    const std::size_t groepen = boom->AlleGroepen().size();
    lijst.Grid->SelectRows(1, 4);
    // Switched on after the group and the selection are made, so that the calls below have
    // something they could write.
    nsStirwen::ReadOnlyMode = true;
    // No dialog may come up: a test that waits for one would fail here.
    lijst.MitSelectieNieuweGroepOptiesClick();
    lijst.BestaandeGroepClick(groep);
    // Skips the menus and dialogs and calls the writing step itself, which must refuse on its own
    // account.
    lijst.VoegSelectieToe(groep, VerwantenKeuze());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    nsStirwen::ReadOnlyMode = false;
    EXPECT_EQ(boom->AlleGroepen().size(), groepen);
    EXPECT_TRUE(ConditiePersonen(groep).empty());
}

// The selection's conditions are written together: when the write fails no
// selected person is added (not the first rows only) and the user is told.
TEST_F(Opdrachten, AFailedWriteAddsNoSelectedPersonAndSaysSo)
{
    TcmpPersonenlijst& lijst = Lijst();
    const std::uint32_t groep = KinshipGroep(QStringLiteral("Familie"));
    lijst.Grid->SelectRows(1, 4);
    // Taken before the fault is set. An equal count afterwards shows that no partly written
    // records stayed behind, which the group's own list might not reveal.
    const std::uint32_t slots = boom->Condities.Count();
    // Room for three records' bytes: one append per person would have written
    // the first persons' conditions before the write came up short.
    boom->Condities.ZetTestFaults(MemberFaults::Writes(3 * std::int64_t(sizeof(Conditie<char16_t>))));
    meldingen.clear();
    lijst.VoegSelectieToe(groep, VerwantenKeuze());
    // The fault has to go before the results are read and the same call is tried again. That
    // second call shows the failure did no lasting harm.
    boom->Condities.ZetTestFaults({});
    EXPECT_TRUE(ConditiePersonen(groep).empty());
    EXPECT_EQ(boom->Condities.Count(), slots);
    EXPECT_EQ(meldingen, QStringList{"Niet alle geselecteerde personen konden aan de groep worden toegevoegd."});

    // Written: all four, in display order.
    lijst.VoegSelectieToe(groep, VerwantenKeuze());
    EXPECT_EQ(ConditiePersonen(groep).size(), 4u);
}

TEST_F(Opdrachten, SortLockIsProgramWideAndNeedsATree)
{
    TcmpPersonenlijst& lijst = Lijst();
    TcmpPersonenlijst& ander = Lijst();
    ASSERT_FALSE(ProgramSettings.PersonsList.LockSort);
    lijst.ButLock->click();
    EXPECT_TRUE(ProgramSettings.PersonsList.LockSort);
    EXPECT_EQ(lijst.ButLock->toolTip(), QStringLiteral("Sortering vrijgeven"));
    // The other list refuses to sort at once, because it reads the shared setting. Its button is
    // checked after a refresh, which brings the picture up to date.
    EXPECT_FALSE(ander.SorterenToegestaan());
    ander.Vernieuw(nullptr);
    EXPECT_TRUE(ander.ButLock->isChecked());
    lijst.ButLock->click();
    EXPECT_FALSE(ProgramSettings.PersonsList.LockSort);
    EXPECT_EQ(lijst.ButLock->toolTip(), QStringLiteral("Sortering vastzetten"));
    lijst.ZetStamboom(nullptr);
    lijst.ButLock->click();
    // Without a tree the click has no effect on the setting, and the button springs back so that
    // it does not show a lock that is not there.
    EXPECT_FALSE(ProgramSettings.PersonsList.LockSort);
    EXPECT_FALSE(lijst.ButLock->isChecked());
}

// ---- the search boxes

TEST_F(Opdrachten, SurnameSearchLandsOnTheFirstAndCountsCaseAndAccentVariants)
{
    TcmpPersonenlijst& lijst = Lijst();
    const std::uint32_t rijen = boom->Personenlijst().SortedCount();
    struct Geval
    {
        const char* getypt;
        std::uint32_t persoon;
        QString paneel;
    };
    // The typed text need only be the start of the name, in any case and with blanks around it.
    // The panel gives the full surname of the person found: jAN lands on Aad and counts the seven
    // Jansens, among them jansen and the one with the accent.
    const Geval gevallen[] = {
        {"Jansen", Aad, "Aantal met naam Jansen: 7"},
        {"jAN", Aad, "Aantal met naam Jansen: 7"},
        {" Jansen\n", Aad, "Aantal met naam Jansen: 7"},
        {"Vis", Visser, "Aantal met naam Visser: 1"},
        {"B", Bakker, "Aantal met naam Bakker: 1"},
    };
    for (const Geval& g : gevallen) {
        Typ(lijst, 0, QString::fromUtf8(g.getypt));
        EXPECT_EQ(Huidig(lijst), g.persoon) << g.getypt;
        EXPECT_EQ(lijst.Panelen[3]->text(), g.paneel) << g.getypt;
    }
    // Nothing filtered: the same rows.
    EXPECT_EQ(boom->Personenlijst().SortedCount(), rijen);
    // The persons and the heading row.
    EXPECT_EQ(lijst.Grid->RowCount(), int(rijen) + 1);
}

TEST_F(Opdrachten, BirthPlaceCountSkipsPersonsWithoutEitherPlace)
{
    // Bakker, Aad and Bas born in Amsterdam, Cas only baptised there, Dik in
    // Utrecht; the others have no place and stand before the run.
    Wijzig(Bakker, [&](PERSOON& p) { p.GeboortePlaats = amsterdam; });
    Wijzig(Aad, [&](PERSOON& p) { p.GeboortePlaats = amsterdam; });
    Wijzig(Bas, [&](PERSOON& p) { p.GeboortePlaats = amsterdam; });
    Wijzig(Cas, [&](PERSOON& p) { p.DoopPlaats = amsterdam; });
    Wijzig(Dik, [&](PERSOON& p) { p.GeboortePlaats = utrecht; });
    TcmpPersonenlijst& lijst = Lijst();
    // Key 6 is column id 5, the birth place, and key 2 is the surname, which puts Bakker first
    // within Amsterdam. The places were changed after the tree was loaded, so this sort is needed
    // to bring equal places together.
    Sorteer(lijst, {6, 2});
    Typ(lijst, 0, QStringLiteral("Amsterdam"));
    EXPECT_EQ(Huidig(lijst), Bakker);
    // Three births and the baptism of Cas, whose birth place is empty, so the place of baptism
    // counts in its stead.
    EXPECT_EQ(lijst.Panelen[3]->text(), QStringLiteral("Aantal geboren in Amsterdam: 4"));
    Typ(lijst, 0, QStringLiteral("Utr"));
    EXPECT_EQ(lijst.Panelen[3]->text(), QStringLiteral("Aantal geboren in Utrecht: 1"));
    // Found a person without a place: the label and a blank, no count.
    Typ(lijst, 0, QString());
    // Five persons have neither place and sort first, so an empty box lands on one of them.
    EXPECT_EQ(lijst.Panelen[3]->text(), QStringLiteral("Aantal geboren in "));
}

TEST_F(Opdrachten, CountByTheKindOfTheFirstKey)
{
    TcmpPersonenlijst& lijst = Lijst();
    struct Geval
    {
        const char* naam;
        std::vector<int> sleutels;
        QString getypt;
        QString paneel;
    };
    // Dates and person numbers give an empty panel. Sex and generation count all ten rows, with
    // nothing before the colon in this tree.
    const std::vector<Geval> gevallen = {
        {"birth date", {5}, "3-3-1900", ""},
        {"person number", {16}, "4", ""},
        {"sex: every row", {12, 2}, "", ": 10"},
        {"generation: every row", {18}, "", ": 10"},
    };
    for (const Geval& g : gevallen) {
        Sorteer(lijst, g.sleutels);
        Typ(lijst, 0, g.getypt);
        EXPECT_EQ(lijst.Panelen[3]->text(), g.paneel) << g.naam;
    }
    Sorteer(lijst, {5});
    Typ(lijst, 0, QStringLiteral("3-3-1900"));
    // Cas is number 3 and was born on day 3, so an exact date leads to one person even though no
    // count is given.
    EXPECT_EQ(Huidig(lijst), Cas);
}

TEST_F(Opdrachten, NumberBoxesTakeWholeNumbersOnly)
{
    TcmpPersonenlijst& lijst = Lijst();
    Sorteer(lijst, {16});
    struct Geval
    {
        const char* getypt;
        bool melding;
        std::uint32_t persoon;
    };
    // The highest number accepted is 4294967295, the largest of 32 bits. No person has it, so the
    // search ends on the last one, Zwart. One more is refused with a message and treated as an
    // empty box, which finds Aad.
    const Geval gevallen[] = {
        {"7", false, Gijs},
        {"12a", true, Aad},          // as if empty: the first person
        {"4294967296", true, Aad},   // beyond 32 bits
        {"-3", true, Aad},
        {"4294967295", false, Zwart}, // after every person: the last
        {"", false, Aad},
    };
    for (const Geval& g : gevallen) {
        meldingen.clear();
        Typ(lijst, 0, QString::fromUtf8(g.getypt));
        EXPECT_EQ(meldingen, g.melding ? QStringList{"Alleen cijfers zijn toegestaan."} : QStringList{}) << g.getypt;
        EXPECT_EQ(Huidig(lijst), g.persoon) << g.getypt;
    }
}

TEST_F(Opdrachten, ABoxSearchesTheKeyOfTheColumnItStandsAbove)
{
    TcmpPersonenlijst& lijst = Lijst();
    // Made narrow so that the columns no longer fit and the grid can scroll sideways.
    lijst.resize(400, 500);
    QApplication::processEvents();
    // Surname then first name; the surname column scrolled off to the left.
    Sorteer(lijst, {2, 3});
    lijst.Grid->ZetLeftCol(2);
    ASSERT_EQ(lijst.Grid->LeftCol(), 2);
    lijst.MaakZoekvelden(true);
    // There are two sort keys but one box, since the surname column is out of view. The box's tag
    // is the index of its key, counted from 0, so the second key has 1.
    ASSERT_EQ(lijst.Zoekvelden.size(), 1);
    EXPECT_EQ(Tag(lijst.Zoekvelden[0]), 1) << "the first-name key's box";
    // The box fills the first name of the probe, never the surname: with no
    // surname the probe stands before everyone, and the count is of first names.
    Typ(lijst, 0, QStringLiteral("Ida"));
    EXPECT_EQ(Huidig(lijst), Bakker);
    EXPECT_EQ(lijst.Panelen[3]->text(), QStringLiteral("Aantal met voornaam Bep: 1"));
}

TEST_F(Opdrachten, ArrowKeysInABoxMoveTheGridAndShowThePerson)
{
    TcmpPersonenlijst& lijst = Lijst();
    Typ(lijst, 0, QStringLiteral("Jansen"));
    ASSERT_EQ(Huidig(lijst), Aad);
    // The search may have shown a person as well. Clearing leaves just what the arrow key adds.
    getoond.clear();
    QLineEdit* box = lijst.Zoekvelden[0];
    box->setFocus();
    PressKey(box, Qt::Key_Down);
    EXPECT_EQ(Huidig(lijst), Bas);
    EXPECT_EQ(getoond, std::vector<std::uint32_t>{Bas});
    EXPECT_EQ(IdleHandlerOwner(), &lijst);
    // Keys in the grid show the person of the new row, Enter only once.
    getoond.clear();
    PressKey(lijst.Grid, Qt::Key_Down);
    PressKey(lijst.Grid, Qt::Key_Return);
    // Down moves from Bas to Cas and shows Cas. Return shows the same person again without moving
    // on.
    EXPECT_EQ(getoond, (std::vector<std::uint32_t>{Cas, Cas}));
}

// ---- hover and match links

TEST_F(Opdrachten, RelationCellHoverSummarisesThePartnerOfTheLine)
{
    // Wide enough for the partners' names, and set before the list is made so that it starts with
    // this width.
    ProgramSettings.PersonsList.Columns.ColumnVWidth[16] = 250;
    std::uint32_t code = 30;
    for (std::uint32_t partner : {Bakker, Visser, Zwart})
        Link(Aad, partner, RelatiePartner, 0, ++code);
    Link(Bas, Visser, RelatiePartner, 0, 40);
    TcmpPersonenlijst& lijst = Lijst();
    // The relation column at the left, so that its cells are on the screen.
    auto& volgorde = ProgramSettings.PersonsList.Columns.ColumnOrder;
    // Puts the relation column, id 16, at position 0, which is why the cases below use position 0
    // for it.
    std::swap(volgorde[0], volgorde[16]);
    lijst.Vernieuw(nullptr);
    std::vector<QString> stappen;
    lijst.ZetZweefVensters(std::make_unique<Popups>(&stappen));
    lijst.Grid->ZetTopRow(1);
    for (int rij = 1; rij <= 10; ++rij)
        lijst.Grid->DisplayText(0, rij); // the cells set their row heights
    QApplication::processEvents();
    PERSOON_RELATIE partners;
    // The order of the lines is taken from the tree itself, not from the order in which the links
    // were added, so the test does not depend on how partners are sorted.
    boom->GetRelaties(Aad, RelatiePartner, false, partners);
    ASSERT_EQ(partners.size(), 3u);
    const int aad = 2, bas = 3, cas = 4;
    // Aad has three partners and so a cell of three lines. The hover finds the line from the mouse
    // position, which needs the full height.
    ASSERT_EQ(lijst.Grid->RowHeights(aad), 3 * lijst.Grid->DefaultRowHeight());
    struct Geval
    {
        const char* naam;
        int positie, rij, regel;
        std::uint32_t persoon;
    };
    // In the relation column the line under the mouse decides whose summary appears. In another
    // column, or where there is no partner, it is the person of the row.
    const Geval gevallen[] = {
        {"first line", 0, aad, 0, partners[0].Persoon.Persoon.Nummer},
        {"second line", 0, aad, 1, partners[1].Persoon.Persoon.Nummer},
        {"third line", 0, aad, 2, partners[2].Persoon.Persoon.Nummer},
        {"another column", 1, aad, 2, Aad},
        {"one partner", 0, bas, 0, Visser},
        {"no partner", 0, cas, 0, Cas},
    };
    bool klaar = true;
    // The current row stays on Aad throughout, so the cases for Bas and Cas show that the hover
    // follows the mouse.
    lijst.Grid->ZetRow(aad);
    for (const Geval& g : gevallen) {
        stappen.clear();
        toetsen = ssCtrl;
        QCursor::setPos(Cel(lijst, g.positie, g.rij, g.regel));
        lijst.IdleHandler(klaar);
        // A second round at the same place must not show the summary again, hence a single step
        // for it below.
        lijst.IdleHandler(klaar);
        toetsen = 0;
        // Releasing the key hides the summary, and the next case starts with none on the screen.
        lijst.IdleHandler(klaar);
        EXPECT_EQ(stappen, (std::vector<QString>{QStringLiteral("toon %1").arg(g.persoon), QStringLiteral("verberg")}))
            << g.naam;
    }
}

TEST_F(Opdrachten, MatchAnchorsOpenThePageOfANumberOnly)
{
    std::vector<std::uint32_t> geopend;
    TcmpPersonenlijst::Diensten diensten;
    diensten.openMatch = [&](Stamboom&, std::uint32_t p) {
        geopend.push_back(p);
        return true;
    };
    int hints = 0;
    diensten.matchHint = [&](Stamboom&, std::uint32_t) {
        ++hints;
        return QStringLiteral("hint");
    };
    TcmpPersonenlijst::ZetDiensten(diensten);
    TcmpPersonenlijst& lijst = Lijst();
    for (const char* anker : {"9", "x9", "", "0", "99999999999"})
        lijst.GridAnchorClick(QString::fromLatin1(anker));
    // Of the five texts just the plain number 9 opens a page. The others are empty, have a letter,
    // are 0 or do not fit in 32 bits.
    EXPECT_EQ(geopend, std::vector<std::uint32_t>{9});
    // A hint only in the active window, for a number whose person has matches.
    Wijzig(Visser, [](PERSOON& p) { p.AantalMatches = 2; });
    host.activateWindow();
    // The list is a child of host, so it is the host that has to become active, and that takes the
    // window system some time.
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == lijst.window(); }, 3000));
    for (const char* anker : {"x9", "0", "", "8", "9"})
        lijst.GridAnchorEnter(QString::fromLatin1(anker), QPoint(10, 10));
    // Number 8 is a person too but has no matches, so the hint is asked for once, for number 9.
    EXPECT_EQ(hints, 1);
}

} // namespace

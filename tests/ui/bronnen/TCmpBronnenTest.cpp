// The source list frame offscreen on a tree of twelve sources: header clicks with
// and without Shift, the headers and cells, the column menu, moving and sizing
// columns, the lock, the search boxes and the frame without a tree.

#include "ui/bronnen/TCmpBronnen.h"

#include "support/QtPrinters.h"
#include "ui/bronnen/BronnenBoom.h"
#include "ui/grid/TAdvStringGrid.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace {

using Nsprogrammasettings::ProgramSettings;

// The tree's source list in the order of the default keys (type, then note).
const std::vector<std::int32_t> kTypeNotitie = {7, 3, 8, 1, 2, 10, 11, 9, 4, 5, 12, 6};

// Puts a real source list frame inside a host widget, hands it the fixture's tree and fills the
// grid, so each test starts with twelve sources in view. The tests call the frame's handlers
// directly, with a cell, a row or a column position, and then compare three places that must
// agree: the settings in ProgramSettings.SourceList, the order of the tree's own source list and
// the texts in the grid. Column kinds run from 0 to 4 and sort keys from 1 to 5, so the key of a
// column is its kind plus one.
class TCmpBronnenTest : public BronnenBoom
{
protected:
    void SetUp() override
    {
        BronnenBoom::SetUp();
        host.resize(1100, 500);
        host.show();
        frame = std::make_unique<TCmpBronnen>(&host, 0);
        frame->resize(1100, 500);
        frame->show();
        frame->ZetStamboom(boom.get());
        frame->VulGrid();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The frame was given a bare pointer to the tree, so it goes while the fixture still
        // stands. It is also a child of host, and resetting it here takes it out of host's
        // children before host itself is destroyed.
        frame.reset();
        BronnenBoom::TearDown();
    }
    auto& Tabel() { return ProgramSettings.SourceList.Columns; }
    std::vector<std::int32_t> Orde()
    {
        return {std::begin(Tabel().ColumnOrder), std::end(Tabel().ColumnOrder)};
    }
    // The grid's rows as source numbers, read from the cells of the "Intern#" column.
    std::vector<std::int32_t> Rijen()
    {
        // The number column can stand anywhere, so its position is looked up as the place of kind
        // 0 in ColumnOrder. After a move to {1, 2, 3, 0, 4}, for instance, kolom is 3.
        const int kolom =
            int(std::find(Tabel().ColumnOrder, Tabel().ColumnOrder + 5, 0) - Tabel().ColumnOrder);
        std::vector<std::int32_t> nummers;
        for (int row = 1; row < frame->Grid->RowCount(); ++row)
            nummers.push_back(frame->Grid->DisplayText(kolom, row).toInt());
        return nummers;
    }
    QLineEdit* Zoekveld(int i) { return frame->Zoekvelden.value(i); }
    // Types into search box i and lets the pause run out.
    void Zoek(int i, const QString& tekst)
    {
        // A failed ASSERT leaves this helper but not the test that called it; the test goes on
        // with its next line.
        ASSERT_NE(Zoekveld(i), nullptr);
        Zoekveld(i)->setText(tekst);
        ASSERT_TRUE(frame->Timer->isActive());
        // Calls the timer's handler at once instead of waiting. The check above has shown that the
        // typing started the timer, so this is the same step that would follow the pause.
        frame->TimerTimer();
    }

    QWidget host;
    std::unique_ptr<TCmpBronnen> frame;
};

TEST_F(TCmpBronnenTest, HeaderClicksSetTheKeysSortTheTreeAndRefill)
{
    const struct
    {
        const char* name;
        // voor holds the keys before the click and sleutels the keys after it, padded with zeros
        // to five places. A plain click makes the column the only key: position 2 holds kind 2, so
        // {2, 5} becomes {3, 0, 0, 0, 0}.
        std::vector<std::int32_t> voor;
        TShiftState shift;
        // With Shift the key is appended if it is absent, so {3} with a click on position 3 gives
        // {3, 4}. If it is present it is taken out and the rest closes up, so {3, 2, 5} becomes
        // {2, 5}. The last remaining key stays, so the list does not become empty.
        int positie;
        std::vector<std::int32_t> sleutels;
        std::vector<std::int32_t> volgorde; // empty: not checked
    } cases[] = {
        {"plain click", {2, 5}, 0, 2, {3, 0, 0, 0, 0}, {9, 1, 2, 10, 8, 3, 4, 5, 6, 12, 11, 7}},
        {"plain click on the deed", {2, 5}, 0, 3, {4, 0, 0, 0, 0}, {3, 8, 7, 1, 2, 10, 6, 11, 4, 5, 9, 12}},
        {"number key", {3}, 0, 0, {1, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"shift adds", {3}, ssShift, 3, {3, 4, 0, 0, 0}, {9, 1, 2, 10, 8, 3, 4, 5, 6, 12, 11, 7}},
        {"shift removes", {3, 2, 5}, ssShift, 2, {2, 5, 0, 0, 0}, kTypeNotitie},
        {"shift on the only key", {3}, ssShift, 2, {3, 0, 0, 0, 0}, {9, 1, 2, 10, 8, 3, 4, 5, 6, 12, 11, 7}},
        // With all five kinds as keys every header is a key: Shift takes it out,
        // there is never a sixth.
        {"shift with five keys", {1, 2, 3, 4, 5}, ssShift, 0, {2, 3, 4, 5, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZetSleutels(c.voor);
        // Gives the tree the order of the starting keys, so that the order compared below is the
        // result of the click and not a leftover of the previous case.
        boom->SorteerBronnen();
        shift = c.shift;
        frame->GrdBronnenClickCell(0, c.positie);
        EXPECT_EQ(Sleutels(), c.sleutels);
        if (!c.volgorde.empty()) {
            EXPECT_EQ(Volgorde(), c.volgorde);
            // The tree's order and the grid's rows are compared with the same list: the click has
            // to sort the tree and also bring the grid in line with it.
            EXPECT_EQ(Rijen(), c.volgorde);
        }
    }
    EXPECT_TRUE(meldingen.isEmpty());
    // A click on a data row sorts nothing.
    ZetSleutels({2, 5});
    // Row 0 is the header and row 3 holds a source. The Shift state of the last case still stands,
    // so a click taken for a header click would append key 3 and show up in the comparison below.
    frame->GrdBronnenClickCell(3, 2);
    EXPECT_EQ(Sleutels(), (std::vector<std::int32_t>{2, 5, 0, 0, 0}));
}

TEST_F(TCmpBronnenTest, TheLockStopsSortingAndIsStored)
{
    boom->SorteerBronnen();
    frame->butLockClick();
    EXPECT_TRUE(ProgramSettings.SourceList.SortLock);
    // The picture and the hint change together with the stored flag: 3 while locked, 2 while free.
    // The hint names what the next click will do, so a locked list offers to release the sorting.
    EXPECT_EQ(frame->butLock->property("ImageIndex").toInt(), 3);
    EXPECT_EQ(frame->butLock->toolTip(), QStringLiteral("Sortering vrijgeven"));
    frame->GrdBronnenClickCell(0, 2);
    EXPECT_EQ(Sleutels(), (std::vector<std::int32_t>{2, 5, 0, 0, 0}));
    EXPECT_EQ(Volgorde(), kTypeNotitie);
    // Locked, a click is refused without a word.
    EXPECT_TRUE(meldingen.isEmpty());
    frame->butLockClick();
    EXPECT_FALSE(ProgramSettings.SourceList.SortLock);
    EXPECT_EQ(frame->butLock->property("ImageIndex").toInt(), 2);
    EXPECT_EQ(frame->butLock->toolTip(), QStringLiteral("Sortering vastzetten"));
    // The same click that was refused under the lock now takes effect, which shows that the lock
    // was what held it back.
    frame->GrdBronnenClickCell(0, 2);
    EXPECT_EQ(Sleutels(), (std::vector<std::int32_t>{3, 0, 0, 0, 0}));
}

TEST_F(TCmpBronnenTest, HeadersShowTheKeysWithTheirRank)
{
    const struct
    {
        const char* name;
        // The number in a heading is the place of its key in the list, not the key itself. With
        // {4, 1, 3}, key 4 is Akte and comes first, key 1 is Intern# and comes second, and key 3
        // is Archief and comes third.
        std::vector<std::int32_t> sleutels;
        QStringList koppen;
    } cases[] = {
        {"defaults", {2, 5}, {"Intern#", "<b>Type (1)</b>", "Archief", "Akte", "<b>Notitie (2)</b>"}},
        {"three keys",
         {4, 1, 3},
         {"<b>Intern# (2)</b>", "Type", "<b>Archief (3)</b>", "<b>Akte (1)</b>", "Notitie"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // There is no VulGrid between this change of keys and the reading of the headings, so the
        // headings have to follow the settings without a refill.
        ZetSleutels(c.sleutels);
        QStringList koppen;
        for (int positie = 0; positie < TCmpBronnen::Kolommen; ++positie)
            koppen << frame->Grid->DisplayText(positie, 0);
        EXPECT_EQ(koppen, c.koppen);
    }
}

TEST_F(TCmpBronnenTest, CellsShowTheSourceFieldsWithDataTextsEscaped)
{
    // Sorted by number, row n shows source n, which lets the checks below name a source by its
    // row.
    ZetSleutels({1});
    boom->SorteerBronnen();
    frame->VulGrid();
    ASSERT_EQ(frame->Grid->RowCount(), 13);
    const auto rij = [&](int row) {
        QStringList cellen;
        for (int col = 0; col < TCmpBronnen::Kolommen; ++col)
            cellen << frame->Grid->DisplayText(col, row);
        return cellen;
    };
    // Headings carry their own bold tags, so a cell must not let markup from the data through. The
    // note <b>vet</b> & meer therefore comes back with its angle brackets and ampersand as
    // entities.
    EXPECT_EQ(rij(3), (QStringList{"3", "Doop", "Gemeentearchief", "", "&lt;b&gt;vet&lt;/b&gt; &amp; meer"}));
    EXPECT_EQ(rij(9), (QStringList{"9", "Overig", "", "300", "Kerkboek"}));
    // The note store holds one text for spellings that differ in case only.
    EXPECT_EQ(rij(2), (QStringList{"2", "Geboorte", "Archief Delft", "11", "Akte geboorte Piet"}));
    EXPECT_EQ(frame->StatusPaneel->text(), QStringLiteral("Bronnen: 12"));
    // "Intern#" is hidden by default, its column kept at width 0.
    EXPECT_EQ(frame->Grid->ColWidths(0), 0);
    EXPECT_EQ(frame->Grid->ColWidths(4), 640);
}

TEST_F(TCmpBronnenTest, ColumnMenuTicksShownColumnsAndDisablesTheKeys)
{
    // The argument is the grid row under the mouse. Row 0 builds the menu: five columns, a
    // separator and the standard layout, seven actions in all.
    frame->PupKolommenPopup(0);
    const QList<QAction*> items = frame->PupKolommen->actions();
    ASSERT_EQ(items.size(), 7);
    QStringList teksten;
    // The tick follows the shown width, so Intern# with width 0 has none. The default keys 2 and 5
    // disable Type and Notitie: a column that sorts the list cannot be hidden from this menu.
    QList<bool> aangevinkt, ingeschakeld;
    for (int i = 0; i < 5; ++i) {
        teksten << items[i]->text();
        aangevinkt << items[i]->isChecked();
        ingeschakeld << items[i]->isEnabled();
    }
    EXPECT_EQ(teksten, (QStringList{"Intern nummer", "Type", "Archief", "Akte", "Notitie"}));
    EXPECT_EQ(aangevinkt, (QList<bool>{false, true, true, true, true}));
    EXPECT_EQ(ingeschakeld, (QList<bool>{true, false, true, true, false}));
    EXPECT_TRUE(items[5]->isSeparator());
    EXPECT_EQ(items[6]->text(), QStringLiteral("Standaardinstelling"));
    // Over a data row the menu is not rebuilt.
    frame->PupKolommen->clear();
    frame->PupKolommenPopup(2);
    EXPECT_TRUE(frame->PupKolommen->actions().isEmpty());
}

TEST_F(TCmpBronnenTest, HidingAndShowingAColumnRestoresItsWidth)
{
    // These cases build on each other, so their order matters. Hiding sets the shown width to 0
    // and keeps the remembered one; showing copies the remembered width back, which is how Archief
    // returns to 150.
    const struct
    {
        const char* name;
        int positie;
        std::int32_t zichtbaar; // shown width afterwards
        std::int32_t onthouden; // remembered width afterwards
    } cases[] = {
        {"hide Archief", 2, 0, 150},
        {"show Archief", 2, 150, 150},
        {"show Intern#", 0, 60, 60},
        {"hide Intern#", 0, 0, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame->PupKolommenPopup(0);
        frame->PupKolommen->actions()[c.positie]->trigger();
        // The menu and the grid count by position and the width tables by column kind, so the kind
        // is looked up through ColumnOrder first.
        const int soort = Tabel().ColumnOrder[c.positie];
        EXPECT_EQ(Tabel().ColumnVWidth[soort], c.zichtbaar);
        EXPECT_EQ(Tabel().ColumnWidth[soort], c.onthouden);
        EXPECT_EQ(frame->Grid->ColWidths(c.positie), c.zichtbaar);
    }
    // A width below 0 in the settings is a column of width 0.
    Tabel().ColumnVWidth[3] = -20;
    frame->VulGrid();
    EXPECT_EQ(frame->Grid->ColWidths(3), 0);
}

TEST_F(TCmpBronnenTest, StandardLayoutIsAPermutationWithNumberTypeAndNoteFirst)
{
    // Order, keys and one width are all moved away from the standard first, so that each value
    // checked below shows what the command restores and what it leaves alone.
    const std::int32_t omgekeerd[] = {4, 3, 2, 1, 0};
    std::copy(std::begin(omgekeerd), std::end(omgekeerd), Tabel().ColumnOrder);
    ZetSleutels({4});
    Tabel().ColumnVWidth[2] = 33;
    boom->SorteerBronnen();
    frame->PupKolommenPopup(0);
    frame->PupKolommen->actions().last()->trigger();
    EXPECT_EQ(Orde(), (std::vector<std::int32_t>{0, 1, 4, 2, 3}));
    EXPECT_EQ(Sleutels(), (std::vector<std::int32_t>{2, 5, 0, 0, 0}));
    EXPECT_EQ(Volgorde(), kTypeNotitie);
    EXPECT_EQ(Rijen(), kTypeNotitie);
    // Archief keeps the user's width.
    const std::vector<int> breedtes = {frame->Grid->ColWidths(0), frame->Grid->ColWidths(1),
                                       frame->Grid->ColWidths(2), frame->Grid->ColWidths(3)};
    // The widths follow their kinds to the new places. Position 2 now holds the note with 640, and
    // position 3 holds Archief, kind 2, with the 33 set above.
    EXPECT_EQ(breedtes, (std::vector<int>{0, 100, 640, 33}));
}

TEST_F(TCmpBronnenTest, MovingAColumnShiftsTheOrderBetween)
{
    const struct
    {
        const char* name;
        // The moved column is taken out and put in at its new place, and the ones between shift by
        // one: 0 to 3 turns {0, 1, 2, 3, 4} into {1, 2, 3, 0, 4}. Positions outside the grid are
        // brought to the nearest end, so 7 to -2 acts as 4 to 0.
        int van, naar;
        std::vector<std::int32_t> orde;
        QString kop3;
    } cases[] = {
        {"right", 0, 3, {1, 2, 3, 0, 4}, "Intern#"},
        {"left", 4, 0, {4, 0, 1, 2, 3}, "Archief"},
        {"clamped", 7, -2, {4, 0, 1, 2, 3}, "Archief"},
        {"in place", 2, 2, {0, 1, 2, 3, 4}, "Akte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from the plain order, so the cases do not depend on one another.
        for (int i = 0; i < 5; ++i)
            Tabel().ColumnOrder[i] = i;
        frame->GridColumnMoved(c.van, c.naar);
        EXPECT_EQ(Orde(), c.orde);
        EXPECT_EQ(frame->Grid->DisplayText(3, 0), c.kop3);
    }
}

TEST_F(TCmpBronnenTest, ResizingAColumnStoresItsShownWidth)
{
    // Sets the width in the grid and then reports the end of the sizing. Just the shown width is
    // stored; the remembered width that a hidden column comes back with stays 150.
    frame->Grid->ZetColWidth(2, 90);
    frame->GridEndColumnSize();
    EXPECT_EQ(Tabel().ColumnVWidth[2], 90);
    EXPECT_EQ(Tabel().ColumnWidth[2], 150);
}

TEST_F(TCmpBronnenTest, SearchMovesToTheFirstSourceAtOrAfterTheTypedValues)
{
    // An inexact value lands on the next source in the order of the keys. "Archief E" comes after
    // "Archief Delft", the archive of source 2, so the search stops at source 10, which follows
    // it. A deed of 999 lies past the others and ends on the last source in deed order, 12.
    const struct
    {
        const char* name;
        std::vector<std::int32_t> sleutels;
        QString tekst;
        std::int32_t bron;
    } cases[] = {
        {"type word", {2, 5}, "Overlijden", 4},
        {"type word and more", {2, 5}, "Geboorteaangifte 1900", 10},
        {"nearest archive, either case", {3}, "noord", 4},
        {"archive between two", {3}, "Archief E", 10},
        {"note", {5}, "Overlijden M", 5},
        {"deed", {4}, "56", 11},
        {"past the end", {4}, "999", 12},
        {"number", {1}, "7", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZetSleutels(c.sleutels);
        // The search relies on the order of the current keys, so the tree is sorted and the grid
        // filled before anything is typed.
        boom->SorteerBronnen();
        frame->VulGrid();
        Zoek(0, c.tekst);
        EXPECT_EQ(frame->GeselecteerdeBron(), c.bron);
    }
    EXPECT_TRUE(meldingen.isEmpty());
}

TEST_F(TCmpBronnenTest, SecondBoxOpensAfterTheFirstAndNarrowsTheSearch)
{
    // The default keys are type and note, and the two boxes follow them in that order. The second
    // one stays closed until the first has a value.
    ASSERT_EQ(frame->Zoekvelden.size(), 2);
    EXPECT_TRUE(Zoekveld(0)->isEnabled());
    EXPECT_FALSE(Zoekveld(1)->isEnabled());
    Zoek(0, QStringLiteral("Geboorte"));
    EXPECT_EQ(frame->GeselecteerdeBron(), 1);
    EXPECT_TRUE(Zoekveld(1)->isEnabled());
    // The second value is searched within the type found by the first, so the row moves from
    // source 1 to source 2, whose note is "Akte geboorte Piet".
    Zoek(1, QStringLiteral("Akte geboorte P"));
    EXPECT_EQ(frame->GeselecteerdeBron(), 2);
}

TEST_F(TCmpBronnenTest, ABadDeedLeavesTheGridWhereItIs)
{
    // Keys 4 and 1 are the deed and the source number, the two that are searched as whole numbers.
    // "12a" is refused as a whole and not read as 12.
    for (const auto sleutel : {4, 1}) {
        SCOPED_TRACE(sleutel);
        meldingen.clear();
        ZetSleutels({sleutel});
        boom->SorteerBronnen();
        frame->VulGrid();
        // Starts away from the first row, so that a jump to the top would be noticed.
        frame->Grid->ZetRow(5);
        const std::int32_t voor = frame->GeselecteerdeBron();
        Zoek(0, QStringLiteral("12a"));
        EXPECT_EQ(frame->Grid->Row(), 5);
        EXPECT_EQ(frame->GeselecteerdeBron(), voor);
        EXPECT_EQ(meldingen, QStringList{"'12a' is geen geldig geheel getal."});
    }
}

TEST_F(TCmpBronnenTest, WithoutATreeOnlyTheHeaderRowAndNothingActs)
{
    frame->ZetStamboom(nullptr);
    EXPECT_EQ(frame->Grid->RowCount(), 1);
    EXPECT_EQ(frame->GeselecteerdeBron(), 0);
    EXPECT_EQ(frame->Grid->DisplayText(4, 0), QStringLiteral("<b>Notitie (2)</b>"));
    frame->GrdBronnenClickCell(0, 2);
    frame->butLockClick();
    // Reverses the columns first, so that a standard layout carried out without a tree would
    // change the order checked below.
    const std::int32_t omgekeerd[] = {4, 3, 2, 1, 0};
    std::copy(std::begin(omgekeerd), std::end(omgekeerd), Tabel().ColumnOrder);
    frame->StandaardinstellingClick();
    EXPECT_EQ(Sleutels(), (std::vector<std::int32_t>{2, 5, 0, 0, 0}));
    EXPECT_FALSE(ProgramSettings.SourceList.SortLock);
    EXPECT_EQ(Orde(), (std::vector<std::int32_t>{4, 3, 2, 1, 0}));
    // Without a tree there is no row to go to, and -1 says so.
    EXPECT_EQ(frame->ZoekPositie(frame->Zoekvelden), -1);
    // A frame made without a tree shows only its header too.
    TCmpBronnen leeg(&host, 1);
    EXPECT_EQ(leeg.Grid->RowCount(), 1);
    EXPECT_FALSE(leeg.PnlTop->isVisibleTo(&host));
    EXPECT_FALSE(leeg.Statusbar->isVisibleTo(&host));
}

} // namespace

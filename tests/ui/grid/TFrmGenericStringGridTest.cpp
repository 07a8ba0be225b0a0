/*
 * Drives the generic list frame through a subclass that records each hook the frame calls, so a
 * test can check both the outcome and the order of the calls. The fixture owns the layout arrays
 * and hands the frame raw pointers to them: a test changes the sort keys or column order by
 * assigning to an array, and reads the frame's changes back from the same place. Searches start
 * from a timer after a pause, so tests must let the event loop run before they look at the
 * recorded search texts. Shift and question dialogs go through replaceable hooks, which the
 * fixture saves, overrides and puts back.
 */
#include "ui/grid/TFrmGenericStringGrid.h"

#include "platform/IdleSlot.h"
#include "platform/VclTypes.h"
#include "settings/nsStirwenSettings.h"
#include "support/EventWait.h"
#include "support/KeyPress.h"
#include "support/QtPrinters.h"
#include "tree/Stamboom.h"
#include "ui/StirwenForm.h"
#include "ui/TdlgQuestion.h"
#include "ui/grid/TAdvStringGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

constexpr int kKolommen = 4;

// A list frame that records what the generic frame asks of it.
class TestLijst : public TFrmGenericStringGrid
{
public:
    using TFrmGenericStringGrid::TFrmGenericStringGrid;

    // Hook calls in the order they came. Building the list and earlier steps may add entries, so
    // tests that compare the whole list clear it right before the step they check.
    QStringList calls;
    bool sorterenToegestaan = true;
    // Counts data rows from 0, without the header: 3 ends up as grid row 4. With -1 the frame
    // selects nothing.
    int gevondenPositie = 3;
    // One entry per search, holding the texts of all boxes at that moment, so its size doubles as
    // the count of searches.
    std::vector<QStringList> zoekteksten;

    void BewaarPositie() override { calls << "BewaarPositie"; }
    void HerstelPositie() override { calls << "HerstelPositie"; }
    bool SorterenToegestaan() override { return sorterenToegestaan; }
    void KolommenGewijzigd() override { calls << "KolommenGewijzigd"; }
    void ZoekToets(int key) override { calls << QStringLiteral("ZoekToets %1").arg(key); }
    int BijInactiviteit() override
    {
        calls << "BijInactiviteit";
        return 0;
    }
    void Sorteer() override { calls << "Sorteer"; }
    void ToonZoekresultaat(int positie, const QList<QLineEdit*>&) override
    {
        calls << QStringLiteral("ToonZoekresultaat %1").arg(positie);
    }
    int ZoekPositie(const QList<QLineEdit*>& zoekvelden) override
    {
        QStringList texts;
        for (QLineEdit* box : zoekvelden)
            texts << box->text();
        zoekteksten.push_back(texts);
        return gevondenPositie;
    }
    // Records the column that the frame derived from the box's key, which is the key minus one: a
    // box for key 2 gives "AutoAanvullen 1".
    void AutoAanvullen(QLineEdit*, int kolom) override
    {
        calls << QStringLiteral("AutoAanvullen %1").arg(kolom);
    }
    bool WerkbalkZichtbaar() override { return false; }
};

class TFrmGenericStringGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda reads the member at each call, so Klik can switch Shift on and off without
        // installing a new source.
        savedShift = ZetShiftStateSource([this] { return shift; });
        // Takes the place of the question dialog: the text is kept for comparison and an answer is
        // returned at once, so no test waits for a user.
        savedHook = ZetQuestionDialogHook([this](const QuestionRequest& request) {
            messages << request.text;
            return QuestionAnswer{1, false};
        });
        // The four columns take 80 + 90 + 70 + 60 = 300 pixels, so at this width they all fit.
        // Tests that scroll sideways narrow the frame first.
        host.resize(600, 400);
        MaakLijst(&tree);
    }
    // The frame goes first, while the hooks that capture this fixture are still installed; then
    // the previous hooks return for whatever test comes next.
    void TearDown() override
    {
        lijst.reset();
        ZetShiftStateSource(savedShift);
        ZetQuestionDialogHook(savedHook);
    }

    // Builds a frame over the fixture's arrays, replacing an earlier one. The arrays keep the
    // values they have at that moment. A test calls this again when it needs another tree or an
    // enter handler, since both go in through the constructor.
    void MaakLijst(Stamboom* stamboom, TFrmGenericStringGrid::EnterHandler bijEnter = {})
    {
        // Ends the old frame before the new one is constructed; a plain assignment would let both
        // live under the same host for a moment.
        lijst.reset();
        // The pointers stay valid when a test assigns a whole array, because std::array keeps its
        // elements inside itself and assignment overwrites them in place.
        lijst = std::make_unique<TestLijst>(&host, std::move(bijEnter), nietSorteerbaar.data(),
                                            sleutels.data(), onthouden.data(), breedte.data(),
                                            volgorde.data(), kolommen, stamboom, false);
        lijst->resize(600, 400);
        lijst->Grid->ZetColCount(kolommen);
        lijst->Grid->ZetRowCount(50);
        // Widths are stored by column id, while the grid wants them by position, so the order
        // array translates. With the order {1, 0, 2, 3}, position 0 would get breedte[1], which is
        // 90.
        for (int pos = 0; pos < kolommen; ++pos)
            lijst->Grid->ZetColWidth(pos, breedte[volgorde[pos]]);
        host.show();
        lijst->show();
        // Comes after the widths are set, because the boxes take their place and size from the
        // columns.
        lijst->MaakZoekvelden(true);
        QApplication::processEvents();
    }

    // A header click with or without Shift held.
    void Klik(int positie, bool metShift = false)
    {
        // Held only for this one click; it is cleared below so that later clicks in the same test
        // start without Shift.
        shift = metShift ? ssShift : 0;
        lijst->GridClickCell(0, positie);
        shift = 0;
    }

    std::vector<int> Sleutels() const { return {sleutels.begin(), sleutels.end()}; }

    // Waits for the search that a change in a box starts after the pause.
    bool WachtOpZoeken(size_t aantal)
    {
        // Returns as soon as the count is reached, so it can't show that no further search
        // follows. Tests that need this run the loop for another 400 ms, longer than the 333 ms
        // pause.
        return WaitUntil([&] { return lijst->zoekteksten.size() >= aantal; }, 3000);
    }

    int kolommen = kKolommen;
    // The column id shown at each position; moving a column reorders this array.
    std::array<std::int32_t, kKolommen> volgorde{0, 1, 2, 3};
    std::array<std::int32_t, kKolommen> breedte{80, 90, 70, 60};
    std::array<std::int32_t, kKolommen> onthouden{80, 90, 70, 60};
    // Sort keys in order of weight, each a column id plus one, with 0 for an unused place. {2, 3,
    // 0, 0} sorts by column 1, then column 2. The table of unsortable columns below holds plain
    // ids instead, so its 3 matches key 4.
    std::array<std::int32_t, kKolommen> sleutels{2, 3, 0, 0};
    // Column 3 cannot be sorted.
    std::array<std::int32_t, kKolommen> nietSorteerbaar{3, 0, 0, 0};
    Stamboom tree{nullptr, false};
    QWidget host;
    // Declared after the arrays and the host, so it is destroyed before them. The frame points
    // into the arrays and has the host as parent, which would delete the frame itself if it went
    // first.
    std::unique_ptr<TestLijst> lijst;
    TShiftState shift = 0;
    ShiftStateSource savedShift;
    QuestionDialogHook savedHook;
    QStringList messages;
};

} // namespace

// A plain click leaves one key. With Shift a click toggles: a new column goes to the end, a
// present one drops out and the rest close up, except that a sole key stays. Traced: {2, 3, 1, 0}
// with Shift on position 1 removes key 2 and gives {3, 1, 0, 0}.
TEST_F(TFrmGenericStringGridTest, HeaderClicksChangeTheSortKeys)
{
    struct Case
    {
        const char* name;
        std::array<std::int32_t, kKolommen> voor;
        int positie;
        bool metShift;
        std::vector<int> na;
    };
    const std::vector<Case> cases{
        {"plain click makes the only key", {2, 3, 0, 0}, 0, false, {1, 0, 0, 0}},
        {"plain click on the only key sorts by it again", {1, 0, 0, 0}, 0, false, {1, 0, 0, 0}},
        {"shift appends a new key", {2, 3, 0, 0}, 0, true, {2, 3, 1, 0}},
        {"shift removes a key of several", {2, 3, 1, 0}, 1, true, {3, 1, 0, 0}},
        {"shift on the last key of several", {2, 3, 1, 0}, 0, true, {2, 3, 0, 0}},
        {"shift on the only key keeps it", {3, 0, 0, 0}, 2, true, {3, 0, 0, 0}},
        {"shift when every column is a key", {1, 2, 3, 0}, 0, true, {2, 3, 0, 0}},
    };
    for (const Case& c : cases) {
        // Writes straight into the storage the frame reads, so the click starts from these keys
        // without rebuilding the frame.
        sleutels = c.voor;
        lijst->calls.clear();
        Klik(c.positie, c.metShift);
        EXPECT_EQ(Sleutels(), c.na) << c.name;
        // The order matters: the position must be saved before the rows are rearranged and can be
        // restored only afterwards. Even a click that leaves the keys as they were goes through
        // all three.
        EXPECT_EQ(lijst->calls, (QStringList{"BewaarPositie", "Sorteer", "HerstelPositie"})) << c.name;
        EXPECT_TRUE(messages.isEmpty()) << c.name;
    }
}

TEST_F(TFrmGenericStringGridTest, HeaderClickFollowsTheColumnOrder)
{
    // Position 0 now shows column 2, so the click must yield key 3. Taking the position for the
    // column would give key 1.
    volgorde = {2, 0, 1, 3};
    Klik(0);
    EXPECT_EQ(Sleutels(), (std::vector<int>{3, 0, 0, 0}));
}

// The lock is tested before the column: a locked list gives the lock message even on column 3,
// which could not be sorted anyway. A refusal leaves the keys alone and doesn't even save the
// position.
TEST_F(TFrmGenericStringGridTest, RefusedHeaderClicksChangeNoKey)
{
    struct Case
    {
        const char* name;
        bool vastgezet;
        int positie;
        bool metShift;
        QString melding;
    };
    const std::vector<Case> cases{
        {"locked", true, 0, false, "De sortering is vastgezet."},
        {"locked with shift", true, 0, true, "De sortering is vastgezet."},
        {"locked on a column that cannot sort", true, 3, false, "De sortering is vastgezet."},
        {"column that cannot sort", false, 3, false, "Deze kolom kan niet gesorteerd worden."},
        {"column that cannot sort, with shift", false, 3, true, "Deze kolom kan niet gesorteerd worden."},
    };
    for (const Case& c : cases) {
        sleutels = {2, 3, 0, 0};
        lijst->sorterenToegestaan = !c.vastgezet;
        lijst->calls.clear();
        messages.clear();
        Klik(c.positie, c.metShift);
        EXPECT_EQ(Sleutels(), (std::vector<int>{2, 3, 0, 0})) << c.name;
        EXPECT_EQ(messages, QStringList{c.melding}) << c.name;
        EXPECT_TRUE(lijst->calls.isEmpty()) << c.name;
    }
}

TEST_F(TFrmGenericStringGridTest, ClicksOnDataRowsDoNothing)
{
    Klik(0);
    lijst->calls.clear();
    lijst->GridClickCell(3, 0);
    // The check that counts here: a sort by column 0 would leave the keys at {1, 0, 0, 0} as well,
    // so the keys alone would not betray it.
    EXPECT_TRUE(lijst->calls.isEmpty());
    EXPECT_EQ(Sleutels(), (std::vector<int>{1, 0, 0, 0}));
}

// A box starts 3 pixels right of its column's left edge and is 3 narrower than the column. For key
// 3 that is 3 + 80 + 90 = 173, with width 70 - 3 = 67. Only the first box is open at the start;
// the next stays hidden and disabled until the one before it has text.
TEST_F(TFrmGenericStringGridTest, SearchBoxesStandAboveTheirKeysColumns)
{
    // Keys 2 and 3 are the columns at positions 1 and 2.
    ASSERT_EQ(lijst->Zoekvelden.size(), 2);
    EXPECT_EQ(lijst->Zoekvelden[0]->geometry().left(), 3 + 80);
    EXPECT_EQ(lijst->Zoekvelden[0]->width(), 90 - 3);
    EXPECT_EQ(lijst->Zoekvelden[1]->geometry().left(), 3 + 80 + 90);
    EXPECT_EQ(lijst->Zoekvelden[1]->width(), 70 - 3);
    EXPECT_TRUE(lijst->Zoekvelden[0]->isVisible());
    EXPECT_FALSE(lijst->Zoekvelden[1]->isVisible());
    EXPECT_FALSE(lijst->Zoekvelden[1]->isEnabled());
    // A key on a column that cannot be sorted gets no box.
    sleutels = {4, 2, 0, 0};
    // Key 4 stands for column 3, which is in the unsortable table, so only key 2 gets a box, and
    // it becomes box 0.
    lijst->MaakZoekvelden(true);
    ASSERT_EQ(lijst->Zoekvelden.size(), 1);
    EXPECT_EQ(lijst->Zoekvelden[0]->geometry().left(), 3 + 80);
}

TEST_F(TFrmGenericStringGridTest, TypingSearchesAfterThePauseAndOpensTheNextBox)
{
    QLineEdit* eerste = lijst->Zoekvelden[0];
    QLineEdit* tweede = lijst->Zoekvelden[1];
    // Both changes fall within one pause, so they must lead to a single search that sees the last
    // text.
    eerste->setText("Jan");
    eerste->setText("Jans");
    EXPECT_TRUE(lijst->Timer->isActive());
    EXPECT_EQ(lijst->Timer->interval(), 333);
    EXPECT_TRUE(lijst->zoekteksten.empty());
    ASSERT_TRUE(WachtOpZoeken(1));
    RunEventLoopFor(400);
    // One search for both changes, with the boxes' texts.
    ASSERT_EQ(lijst->zoekteksten.size(), 1u);
    // The second box was still closed when typing began, yet its empty text is passed along: the
    // search gets one text per box.
    EXPECT_EQ(lijst->zoekteksten[0], (QStringList{"Jans", ""}));
    EXPECT_TRUE(tweede->isVisible());
    EXPECT_TRUE(tweede->isEnabled());
    // Data position 3 lies one row lower in the grid because row 0 is the header. The found row is
    // also scrolled to the top.
    EXPECT_EQ(lijst->Grid->Row(), 4);
    EXPECT_EQ(lijst->Grid->TopRow(), 4);
    EXPECT_TRUE(lijst->calls.contains("ToonZoekresultaat 3"));

    // Emptying box 0 empties, disables and hides the later box; the search still runs.
    tweede->setText("Piet");
    // This search has to finish before box 0 is emptied; otherwise both changes would fall in one
    // pause and the third search would never come.
    ASSERT_TRUE(WachtOpZoeken(2));
    eerste->clear();
    ASSERT_TRUE(WachtOpZoeken(3));
    EXPECT_EQ(lijst->zoekteksten[2], (QStringList{"", ""}));
    EXPECT_EQ(tweede->text(), "");
    EXPECT_FALSE(tweede->isVisible());
    EXPECT_FALSE(tweede->isEnabled());
    RunEventLoopFor(400);
    EXPECT_EQ(lijst->zoekteksten.size(), 3u); // emptying the later box started no search
}

TEST_F(TFrmGenericStringGridTest, EmptyListSelectsNoRow)
{
    lijst->Grid->ZetRow(5);
    lijst->gevondenPositie = -1;
    lijst->Zoekvelden[0]->setText("x");
    ASSERT_TRUE(WachtOpZoeken(1));
    // Position -1 leaves the selection where it was, while the result is still passed on to
    // ToonZoekresultaat.
    EXPECT_EQ(lijst->Grid->Row(), 5);
    EXPECT_TRUE(lijst->calls.contains("ToonZoekresultaat -1"));
}

TEST_F(TFrmGenericStringGridTest, WithoutATreeTypingStartsNoSearch)
{
    // The boxes are made without a tree too; only the timer stays off.
    MaakLijst(nullptr);
    lijst->Zoekvelden[0]->setText("Jan");
    EXPECT_FALSE(lijst->Timer->isActive());
    RunEventLoopFor(400);
    EXPECT_TRUE(lijst->zoekteksten.empty());
}

TEST_F(TFrmGenericStringGridTest, EnterCallsTheEnterHandlerWhenThereIsOne)
{
    lijst->ZoekKeyDown(lijst->Zoekvelden[0], VK_RETURN, 0); // none set: nothing happens
    std::vector<std::pair<TFrmGenericStringGrid*, Stamboom*>> calls;
    MaakLijst(&tree,
              [&](TFrmGenericStringGrid* owner, Stamboom* stamboom) { calls.emplace_back(owner, stamboom); });
    // Another key must not reach the handler, so the single call counted below comes from Enter.
    lijst->ZoekKeyDown(lijst->Zoekvelden[0], 'A', 0);
    EXPECT_TRUE(calls.empty());
    lijst->ZoekKeyDown(lijst->Zoekvelden[0], VK_RETURN, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, lijst.get());
    EXPECT_EQ(calls[0].second, &tree);
}

// Down and Page Up go to ZoekToets with their key code and then offer completion. A letter only
// offers completion. Backspace, Delete and End do neither. Box 0 belongs to key 2, hence column 1
// in the recorded calls.
TEST_F(TFrmGenericStringGridTest, KeyReleasesMoveTheSelectionAndOfferCompletion)
{
    QLineEdit* box = lijst->Zoekvelden[0];
    const std::vector<std::pair<int, QStringList>> cases{
        {VK_DOWN, {"ZoekToets 40", "AutoAanvullen 1"}},
        {VK_PRIOR, {"ZoekToets 33", "AutoAanvullen 1"}},
        {'J', {"AutoAanvullen 1"}},
        {VK_BACK, {}},
        {VK_DELETE, {}},
        {VK_END, {}},
    };
    for (const auto& [key, expected] : cases) {
        lijst->calls.clear();
        lijst->ZoekKeyUp(box, key, 0);
        EXPECT_EQ(lijst->calls, expected) << key;
    }
}

TEST_F(TFrmGenericStringGridTest, ColumnMoveRebuildsEmptyBoxesAndClampsToTheLast)
{
    lijst->Zoekvelden[0]->setText("Jan");
    // Target 99 is clamped to position 3, so {0, 1, 2, 3} becomes {1, 2, 3, 0}. Column 1 then
    // stands first and the box of key 2 starts at 3.
    lijst->GridColumnMoved(0, 99);
    EXPECT_EQ(std::vector<int>(volgorde.begin(), volgorde.end()), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_TRUE(lijst->calls.contains("KolommenGewijzigd"));
    ASSERT_EQ(lijst->Zoekvelden.size(), 2);
    EXPECT_EQ(lijst->Zoekvelden[0]->text(), "");
    EXPECT_EQ(lijst->Zoekvelden[0]->geometry().left(), 3);
    // Takes column 0 back from position 3 to position 1: {1, 2, 3, 0} becomes {1, 0, 2, 3}.
    lijst->GridColumnMoved(3, 1);
    EXPECT_EQ(std::vector<int>(volgorde.begin(), volgorde.end()), (std::vector<int>{1, 0, 2, 3}));
}

TEST_F(TFrmGenericStringGridTest, GridColumnMoveReachesTheLayoutArray)
{
    // Goes through the grid's own callback instead of the frame's method, which proves that the
    // two are connected.
    lijst->Grid->OnColumnMoved(2, 0);
    EXPECT_EQ(std::vector<int>(volgorde.begin(), volgorde.end()), (std::vector<int>{2, 0, 1, 3}));
}

TEST_F(TFrmGenericStringGridTest, ColumnResizeKeepsTextsAndMovesTheBoxes)
{
    lijst->Zoekvelden[0]->setText("Jan");
    ASSERT_TRUE(WachtOpZoeken(1));
    lijst->Grid->ZetColWidth(0, 150);
    // Copies the grid's current widths into the layout array and shifts the boxes, keeping their
    // texts; a column move, by contrast, rebuilds them empty.
    lijst->GridEndColumnSize();
    EXPECT_EQ(breedte[0], 150);
    EXPECT_EQ(breedte[1], 90);
    EXPECT_EQ(lijst->Zoekvelden[0]->text(), "Jan");
    EXPECT_EQ(lijst->Zoekvelden[0]->geometry().left(), 3 + 150);
    EXPECT_EQ(lijst->Zoekvelden[1]->geometry().left(), 3 + 150 + 90);
    // Widths land at the column's id, not its position.
    volgorde = {1, 0, 2, 3};
    lijst->GridEndColumnSize();
    EXPECT_EQ(breedte[1], 150);
    EXPECT_EQ(breedte[0], 90);
}

TEST_F(TFrmGenericStringGridTest, RestoringBoxesKeepsTextsAndStartsNoSearch)
{
    lijst->Zoekvelden[0]->setText("Jan");
    ASSERT_TRUE(WachtOpZoeken(1));
    lijst->Zoekvelden[1]->setText("Piet");
    ASSERT_TRUE(WachtOpZoeken(2));
    lijst->HerstelZoekvelden();
    ASSERT_EQ(lijst->Zoekvelden.size(), 2);
    EXPECT_EQ(lijst->Zoekvelden[0]->text(), "Jan");
    EXPECT_EQ(lijst->Zoekvelden[1]->text(), "Piet");
    EXPECT_TRUE(lijst->Zoekvelden[1]->isVisible());
    // The texts are put back without counting as typing, so no search may be pending afterwards.
    EXPECT_FALSE(lijst->Timer->isActive());
    RunEventLoopFor(400);
    EXPECT_EQ(lijst->zoekteksten.size(), 2u);
    // A key press gives the box its change event back.
    lijst->ZoekKeyDown(lijst->Zoekvelden[0], 'X', 0);
    lijst->Zoekvelden[0]->setText("Jans");
    EXPECT_TRUE(lijst->Timer->isActive());
}

TEST_F(TFrmGenericStringGridTest, ActivatingTakesTheIdleTime)
{
    lijst->Activeer();
    bool done = true;
    // Cleared after activating, so that only the idle call itself is compared.
    lijst->calls.clear();
    lijst->IdleHandler(done);
    EXPECT_EQ(lijst->calls, QStringList{"BijInactiviteit"});
    EXPECT_EQ(IdleHandlerOwner(), lijst.get());
    lijst.reset();
    // A destroyed frame must give up the idle slot, or the next idle moment would call into freed
    // memory.
    EXPECT_FALSE(HasIdleHandler());
}

TEST_F(TFrmGenericStringGridTest, HeaderSortRebuildsTheBoxesEmpty)
{
    lijst->Zoekvelden[0]->setText("Jan");
    ASSERT_TRUE(WachtOpZoeken(1));
    Klik(2, true); // key 3 is there already: removed, key 2 stays
    EXPECT_EQ(Sleutels(), (std::vector<int>{2, 0, 0, 0}));
    ASSERT_EQ(lijst->Zoekvelden.size(), 1);
    EXPECT_EQ(lijst->Zoekvelden[0]->text(), "");
    // The old boxes are gone after the rebuild, so the pointer to the active one may not survive
    // it.
    EXPECT_EQ(lijst->ActiefZoekveld, nullptr);
}

TEST_F(TFrmGenericStringGridTest, HorizontalScrollMovesTheBoxesAndKeepsTheirTexts)
{
    // 300 pixels of columns no longer fit in 200, which gives the grid something to scroll.
    host.resize(200, 400);
    lijst->resize(200, 400);
    QApplication::processEvents();
    lijst->Zoekvelden[0]->setText("Jan");
    ASSERT_TRUE(WachtOpZoeken(1));
    lijst->Grid->ZetLeftCol(1);
    ASSERT_EQ(lijst->Grid->LeftCol(), 1);
    // Column 1 (key 2) is now the first visible column.
    EXPECT_EQ(lijst->Zoekvelden[0]->geometry().left(), 3);
    EXPECT_EQ(lijst->Zoekvelden[1]->geometry().left(), 3 + 90);
    EXPECT_EQ(lijst->Zoekvelden[0]->text(), "Jan");
    lijst->Grid->ZetLeftCol(0);
    EXPECT_EQ(lijst->Zoekvelden[0]->geometry().left(), 3 + 80);
}

TEST_F(TFrmGenericStringGridTest, ColoursComeFromTheSettings)
{
    auto& screen = nsStirwenSettings::PreferencesScreen;
    // The preferences are global, so they are copied here and put back at the end. The checks use
    // EXPECT, which goes on after a failure and so reaches the restoring line.
    const auto saved = screen;
    screen.ColorSelection = 0x00332211; // BGR
    screen.ColorFrame = 0x00665544;
    lijst->VernieuwKleuren();
    // The lowest byte of the setting is red: 0x00332211 gives red 0x11, green 0x22, blue 0x33.
    EXPECT_EQ(lijst->Grid->SelectionColor, QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(lijst->Grid->SelectionTextColor, QColor(Qt::black));
    EXPECT_EQ(lijst->Grid->GridLineColor(), QColor(0x44, 0x55, 0x66));
    EXPECT_FALSE(lijst->Grid->Updating());
    screen = saved;
}

// A box keeps the key of the column it was made above: when the first key's
// column lies left of the screen, the one box there searches and completes the
// second key; scrolling back hides no text.
TEST_F(TFrmGenericStringGridTest, ABoxKeepsItsKeyWhenAnEarlierKeysColumnIsOffTheScreen)
{
    host.resize(200, 400);
    lijst->resize(200, 400);
    QApplication::processEvents();
    lijst->Zoekvelden[0]->setText("Jan");
    ASSERT_TRUE(WachtOpZoeken(1));
    ASSERT_TRUE(lijst->Zoekvelden[1]->isVisible());
    lijst->Grid->ZetLeftCol(2);
    ASSERT_EQ(lijst->Grid->LeftCol(), 2);
    // Key 2's column (position 1) is off the screen: its box is hidden with its text.
    EXPECT_FALSE(lijst->Zoekvelden[0]->isVisible());
    EXPECT_EQ(lijst->Zoekvelden[0]->text(), "Jan");
    // The tag is the key's index in the sort keys, counted from 0, so key 3 in {2, 3, 0, 0} has
    // tag 1.
    EXPECT_EQ(Tag(lijst->Zoekvelden[1]), 1);
    EXPECT_EQ(lijst->Zoekvelden[1]->geometry().left(), 3);
    lijst->Grid->ZetLeftCol(0);
    EXPECT_TRUE(lijst->Zoekvelden[0]->isVisible());
    EXPECT_EQ(lijst->Zoekvelden[0]->geometry().left(), 3 + 80);

    // Made anew while scrolled: the one box is key 3's, and a key release
    // offers the completion of that key's column.
    lijst->Grid->ZetLeftCol(2);
    lijst->MaakZoekvelden(true);
    ASSERT_EQ(lijst->Zoekvelden.size(), 1);
    // The box's index in Zoekvelden is now 0 while its tag is 1, so code that needs the key must
    // go by the tag.
    EXPECT_EQ(Tag(lijst->Zoekvelden[0]), 1);
    lijst->calls.clear();
    PressKey(lijst->Zoekvelden[0], Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_TRUE(lijst->calls.contains(QStringLiteral("AutoAanvullen 2"))) << lijst->calls.join(", ").toStdString();
}

// The table of columns that cannot be sorted is read up to its own length,
// however many columns the layout has.
TEST_F(TFrmGenericStringGridTest, UnsortableColumnsAreReadUpToTheTablesLength)
{
    nietSorteerbaar = {3, 2, 1, 0};
    EXPECT_FALSE(lijst->IsSorteerbaar(2));
    // Now only the first entry, 3, counts. The 2 and 1 behind it are still in the table but must
    // no longer block their columns.
    lijst->NietSorteerbaarAantal = 1;
    EXPECT_FALSE(lijst->IsSorteerbaar(3));
    EXPECT_TRUE(lijst->IsSorteerbaar(2));
    EXPECT_TRUE(lijst->IsSorteerbaar(1));
}

// The person overview grids on the string grid: the fragments of markup the person
// model writes as the grid reads them, data texts that stay text, the own row in
// italics, the selection handler left quiet while a grid is filled, and rows
// sized to their content.

#include "ui/grid/TAdvStringGridRooster.h"

#include "personmodel/PersonModelFixture.h"

#include "base/HtmlEncoding.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "settings/nsStirwenSettings.h"
#include "tags/TagTokenNumbers.h"
#include "ui/grid/GridMarkup.h"
#include "ui/grid/GridRenderer.h"
#include "ui/grid/TAdvStringGrid.h"
#include "tree/StamboomOpslag.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QWheelEvent>

#include <optional>

namespace {

// One expected run. Colour has no field here, so it is not compared, but it still separates runs
// when the pieces are joined. The defaults describe plain text: no picture (-1), not bold, not
// italic.
struct Stuk
{
    GridMarkup::RunKind soort;
    QString tekst;
    int plaatje = -1;
    bool vet = false;
    bool cursief = false;
};

} // namespace

TEST(OverzichtMarkup, TheFragmentsOfTheOverviewRowsReadAsIntended)
{
    using K = GridMarkup::RunKind;
    const struct
    {
        QString markup;
        std::vector<Stuk> stukken;
    } gevallen[] = {
        // Certainty and sex pictures in front of a row.
        {QStringLiteral("<IMG src=\"idx:3\"><IMG src=\"idx:5\"> "),
         {{K::Image, {}, 3}, {K::Image, {}, 5}, {K::Text, QStringLiteral(" ")}}},
        {QStringLiteral("\u26A5 "), {{K::Text, QStringLiteral("\u26A5 ")}}},
        // A fact kind heading and a column heading.
        {QStringLiteral("<FONT><b>Adres</b></FONT>"), {{K::Text, QStringLiteral("Adres"), -1, true}}},
        {QStringLiteral("<FONT>Periode</FONT>"), {{K::Text, QStringLiteral("Periode")}}},
        // A rule group with an escaped name.
        {QStringLiteral("<FONT><IMG src=\"idx:18\">A &amp; &lt;B&gt; (2)</FONT>"),
         {{K::Image, {}, 18}, {K::Text, QStringLiteral("A & <B> (2)")}}},
        // Fact content over two lines.
        {QStringLiteral("<FONT>Dorpsstraat 1<br />Achter &lt;de&gt; kerk &copy;</FONT>"),
         {{K::Text, QStringLiteral("Dorpsstraat 1")}, {K::Break, {}}, {K::Text, QStringLiteral("Achter <de> kerk \u00A9")}}},
        // The person's own row: the wording opens italics, the row closes them.
        {QStringLiteral("<FONT color=\"#000080\"><i>Jan &amp; Co</i></font><IMG src=\"idx:9\">"),
         {{K::Text, QStringLiteral("Jan & Co"), -1, false, true}, {K::Image, {}, 9}}},
        // A wording with its marker, the prefix, then the label.
        {QStringLiteral("<FONT color=\"#000080\">[half]</font>(2) <FONT color=\"#000080\">Els &lt;b&gt;</font>"),
         {{K::Text, QStringLiteral("[half]")}, {K::Text, QStringLiteral("(2) ")}, {K::Text, QStringLiteral("Els <b>")}}},
        // A witness word before the principal.
        {QStringLiteral("[doop] <FONT color=\"#000000\">Piet</FONT>, 3 mei 1900"),
         {{K::Text, QStringLiteral("[doop] ")}, {K::Text, QStringLiteral("Piet")}, {K::Text, QStringLiteral(", 3 mei 1900")}}},
    };
    for (const auto& c : gevallen) {
        SCOPED_TRACE(c.markup.toStdString());
        const GridMarkup::Document doc = GridMarkup::Parse(c.markup);
        EXPECT_TRUE(doc.anchors.isEmpty());
        // Runs of text in one style may come split: join neighbours of one style.
        std::vector<Stuk> gelezen;
        // The first run is always pushed, so back() exists by the time a later run is joined to
        // it. Joining compares the whole style, colour included: navy "[half]", plain "(2) " and
        // navy "Els <b>" stay three pieces.
        for (qsizetype i = 0; i < doc.runs.size(); ++i) {
            const GridMarkup::Run& r = doc.runs[i];
            if (i > 0 && r.kind == K::Text && doc.runs[i - 1].kind == K::Text && doc.runs[i - 1].style == r.style) {
                gelezen.back().tekst += r.text;
                continue;
            }
            gelezen.push_back({r.kind, r.text, r.image, r.style.bold, r.style.italic});
        }
        // A different count stops the test here, before the loop below would index past the
        // shorter list.
        ASSERT_EQ(gelezen.size(), c.stukken.size());
        for (std::size_t i = 0; i < gelezen.size(); ++i) {
            // The kinds are cast to int so that a failure prints a number.
            EXPECT_EQ(int(gelezen[i].soort), int(c.stukken[i].soort)) << i;
            EXPECT_EQ(gelezen[i].tekst, c.stukken[i].tekst) << i;
            EXPECT_EQ(gelezen[i].plaatje, c.stukken[i].plaatje) << i;
            EXPECT_EQ(gelezen[i].vet, c.stukken[i].vet) << i;
            EXPECT_EQ(gelezen[i].cursief, c.stukken[i].cursief) << i;
        }
    }
}

namespace {

// Fills a visible grid from a small family tree. A test adds its people with Benoemd, calls Laad,
// ties them with Ouder or Partner, and lets Laden give the object whose FillOverviewGrid writes
// through a TAdvStringGridRooster into the grid. The screen preferences are global, so they are
// saved and put back around each test.
class OverzichtGrid : public PersonModelBoom
{
protected:
    void SetUp() override
    {
        PersonModelBoom::SetUp();
        privacy.emplace(false);
        // Copied before the first change below; taken later, the copies would hold the test's own
        // values and leak them into other tests.
        scherm = nsStirwenSettings::PreferencesScreen;
        schermHoofd = nsStirwenSettings::PreferencesScreenMain;
        auto& s = nsStirwenSettings::PreferencesScreen;
        // With these four off and certainty and sex on, a row starts with the two pictures that
        // the name test looks for.
        s.ShowPersonTodo = s.ShowPersonNote = s.ShowPersonFact = s.ShowPersonFile = false;
        nsStirwenSettings::PreferencesScreenMain.ShowReliability = true;
        nsStirwenSettings::PreferencesScreenMain.ShowGender = true;
        grid.resize(500, 300);
        grid.ZetColCount(3);
        grid.show();
        // Lets the show and resize take effect before a test asks for rectangles or heights.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Undone in reverse: the preferences and the privacy scope go back before the base fixture
        // takes its own state down.
        nsStirwenSettings::PreferencesScreen = scherm;
        nsStirwenSettings::PreferencesScreenMain = schermHoofd;
        privacy.reset();
        PersonModelBoom::TearDown();
    }
    void Benoemd(std::uint32_t n, std::uint8_t geslacht, const QString& voornaam)
    {
        // The person record holds the number of a stored text and not the text itself, so the name
        // is stored first.
        const std::uint32_t tekst = Tekst(stwf::Voornaam, voornaam);
        Persoon(n, geslacht, [&](PERSOON& p) { p.Voornamen = tekst; });
    }
    // The grid row (from 1) whose hidden number is the person.
    int RijVan(int persoon) const
    {
        // Row 0 is the heading, so the search starts at 1. Column 2 carries the person's number;
        // -1 means the person is not listed, which callers must check before using the row.
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.Ints(2, r) == persoon) return r;
        return -1;
    }

    // An optional, so that the scope starts after the base fixture's SetUp and ends before its
    // TearDown, not with the fixture object.
    std::optional<nsStirwen::PrivacyScope> privacy;
    nsStirwenSettings::TPreferencesScreen scherm;
    nsStirwenSettings::TPreferencesScreenMain schermHoofd;
    TAdvStringGrid grid;
};

} // namespace

TEST_F(OverzichtGrid, ANameHoldingMarkupShowsAsText)
{
    // Holds a tag, a link, a bare ampersand and a text that already looks like an entity; each
    // must reach the screen as typed.
    const QString naam = QStringLiteral("<b>Els</b> & <a href=\"1\">Co</a> &amp;");
    Benoemd(1, GeslachtMan, QStringLiteral("Jan"));
    Benoemd(2, GeslachtVrouw, naam);
    Laad();
    Ouder(1, 2);
    auto pc = Laden();
    // With false the column heading stays hidden; the fact tests pass true and expect it to show.
    TAdvStringGridRooster rooster(grid, false);
    pc->FillOverviewGrid(TagToken::FATH, rooster);
    EXPECT_FALSE(grid.horizontalHeader()->isVisible());
    // The heading row counts even while hidden: one person makes two rows.
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Ints(2, 1), 2);
    const GridMarkup::Document doc = GridMarkup::Parse(grid.DisplayText(1, 1));
    EXPECT_TRUE(GridMarkup::PlainText(doc).contains(naam)) << GridMarkup::PlainText(doc).toStdString();
    EXPECT_TRUE(doc.anchors.isEmpty());
    for (const GridMarkup::Run& r : doc.runs) EXPECT_FALSE(r.style.bold) << r.text.toStdString();
    // The certainty picture, then the woman's picture.
    ASSERT_GE(doc.runs.size(), 2);
    EXPECT_EQ(doc.runs[0].kind, GridMarkup::RunKind::Image);
    EXPECT_EQ(doc.runs[0].image, 0);
    EXPECT_EQ(doc.runs[1].image, 4);
}

TEST_F(OverzichtGrid, ThePersonsOwnRowAmongTheSiblingsIsItalic)
{
    Benoemd(1, GeslachtMan, QStringLiteral("Jan"));
    Benoemd(2, GeslachtVrouw, QStringLiteral("Moeder"));
    Benoemd(3, GeslachtVrouw, QStringLiteral("Zus"));
    Laad();
    // Persons 1 and 3 share person 2, which makes them siblings. The overview is that of person 1,
    // so "Jan" is the own row.
    Ouder(1, 2);
    Ouder(3, 2);
    auto pc = Laden();
    TAdvStringGridRooster rooster(grid, false);
    pc->FillOverviewGrid(TagToken::FAMI, rooster);
    const struct
    {
        int persoon;
        QString naam;
        bool cursief;
    } gevallen[] = {{1, QStringLiteral("Jan"), true}, {3, QStringLiteral("Zus"), false}};
    for (const auto& c : gevallen) {
        const int rij = RijVan(c.persoon);
        ASSERT_GE(rij, 1) << c.persoon;
        const GridMarkup::Document doc = GridMarkup::Parse(grid.DisplayText(1, rij));
        // Without this flag the test would pass when no run held the name at all, since the style
        // check would never run.
        bool gevonden = false;
        for (const GridMarkup::Run& r : doc.runs)
            if (r.text.contains(c.naam)) {
                gevonden = true;
                EXPECT_EQ(r.style.italic, c.cursief) << c.persoon;
            }
        EXPECT_TRUE(gevonden) << c.persoon;
    }
}

TEST_F(OverzichtGrid, FillingLeavesTheSelectionHandlerQuietAndPutsItBack)
{
    Benoemd(1, GeslachtMan, QStringLiteral("Jan"));
    Benoemd(2, GeslachtVrouw, QStringLiteral("Els"));
    Benoemd(3, GeslachtVrouw, QStringLiteral("Mies"));
    Laad();
    Partner(2, 31);
    Partner(3, 32);
    auto pc = Laden();
    // The choice made before the fill must come back as the grid's current row, 2.
    ASSERT_TRUE(pc->SelectRelation(TagToken::RELA, 0, 1));
    int meldingen = 0;
    // Set before the fill, so that it is the handler that has to be kept quiet and returned.
    grid.OnSelectionChanged = [&] { ++meldingen; };
    TAdvStringGridRooster rooster(grid, false);
    pc->FillOverviewGrid(TagToken::RELA, rooster);
    EXPECT_EQ(grid.Row(), 2);
    // The current row did move to 2 during the fill, which would have called the handler had it
    // been in place.
    EXPECT_EQ(meldingen, 0);
    // The rooster still exists here, so the handler is back as soon as the fill ends and does not
    // wait for the rooster to be destroyed.
    ASSERT_TRUE(grid.OnSelectionChanged);
    // A real change, from row 2 to row 1, shows that the returned handler is called again.
    grid.ZetRow(1);
    EXPECT_GT(meldingen, 0);
}

TEST_F(OverzichtGrid, FactRowsGrowWithTheirLinesUpToTheLimit)
{
    Benoemd(1, GeslachtMan, QStringLiteral("Jan"));
    Laad();
    // Facts take more columns than persons: the tests read the period heading in column 1, the
    // content in 3 and the note in 4.
    grid.ZetColCount(5);
    const struct
    {
        int regels;
    } gevallen[] = {{1}, {3}, {40}};
    auto pc = Laden();
    for (const auto& c : gevallen) {
        FEIT f(int(pc->Feiten.size()) + 1);
        QStringList regels;
        for (int i = 0; i < c.regels; ++i) regels << QStringLiteral("regel %1").arg(i);
        // Each newline in the stored text becomes a break in the cell, so the second fact reads as
        // three lines.
        f.Tekst = Tekst(stwf::Straat, regels.join(QLatin1Char('\n')));
        pc->Feiten.push_back(f);
    }
    TAdvStringGridRooster rooster(grid, true);
    pc->FillOverviewGrid(TagToken::FACT, rooster);
    EXPECT_FALSE(grid.horizontalHeader()->isHidden());
    // Compared through Vertaal, so the test holds in whatever language is set.
    EXPECT_EQ(GridMarkup::PlainText(grid.DisplayText(1, 0)), Vertaal(QStringLiteral("Periode")));
    // Three facts and the heading.
    ASSERT_EQ(grid.RowCount(), 4);
    const int een = grid.RowHeights(1), drie = grid.RowHeights(2), veertig = grid.RowHeights(3);
    EXPECT_GE(een, grid.DefaultRowHeight());
    EXPECT_GT(drie, een);
    // Forty lines need far more than 100 pixels; the row stops at that limit.
    EXPECT_EQ(veertig, 100);
    EXPECT_EQ(GridMarkup::Parse(grid.DisplayText(3, 2)).lineCount(), 3);
}

// A note taller than the 100-pixel limit: the cell shows a bar of its own, the
// wheel over it moves its first visible line, and the grid scrolls only once
// the cell is at its end.
TEST_F(OverzichtGrid, ALongNoteScrollsInsideItsCellBeforeTheGridScrolls)
{
    Benoemd(1, GeslachtMan, QStringLiteral("Jan"));
    Laad();
    grid.ZetColCount(5);
    // Kept low so that the twelve rows do not fit; the last wheel step needs a grid that can still
    // move.
    grid.resize(600, 160);
    auto pc = Laden();
    QStringList regels;
    for (int i = 0; i < 30; ++i)
        regels << QStringLiteral("notitieregel %1").arg(i);
    // Enough short facts after it that the grid itself can scroll.
    for (int n = 0; n < 12; ++n) {
        FEIT f(n + 1);
        f.Tekst = Tekst(stwf::Straat, QStringLiteral("straat %1").arg(n));
        if (n == 0) f.Notitie = Tekst(stwf::Notitie, regels.join(QLatin1Char('\n')));
        pc->Feiten.push_back(f);
    }
    TAdvStringGridRooster rooster(grid, true);
    pc->FillOverviewGrid(TagToken::FACT, rooster);
    QApplication::processEvents();
    ASSERT_EQ(GridMarkup::Parse(grid.DisplayText(4, 1)).lineCount(), 30);
    ASSERT_EQ(grid.RowHeights(1), 100);
    // Without room to scroll the loop below would not run once, so this must stop the test.
    ASSERT_GT(grid.CellScrollMax(4, 1), 0);
    EXPECT_EQ(grid.CellScrollMax(3, 1), 0) << "the one-line content fits its row";
    EXPECT_EQ(grid.CellScrollMax(4, 2), 0);

    // The heading is not part of the model, so grid row 1 is model row 0; the column number is the
    // same in both. The rectangle is in viewport coordinates, as is the picture grabbed below.
    const QRect vak = grid.visualRect(grid.model()->index(0, 4));
    // The bar: a darker thumb at the cell's right edge, at the top.
    const QImage voor = grid.viewport()->grab().toImage();
    const int balkX = vak.right() - TAdvStringGrid::CellScrollBarWidth / 2;
    EXPECT_EQ(voor.pixelColor(balkX, vak.top() + 2), QColor(0xA0, 0xA0, 0xA0));
    EXPECT_EQ(voor.pixelColor(balkX, vak.bottom() - 3), QColor(0xF0, 0xF0, 0xF0));

    const auto wiel = [&](int delta) {
        const QPointF plek = vak.center();
        // The pixel delta is left empty, so the movement comes from the angle delta; -120 is one
        // notch downwards.
        QWheelEvent e(plek, grid.viewport()->mapToGlobal(plek), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.viewport(), &e);
    };
    // The height of one line, from the whole note divided by its 30 lines. The division rounds
    // down, which is why a step may be one pixel larger below.
    const int regelHoogte =
        GridRenderer::Lay(GridMarkup::Parse(grid.DisplayText(4, 1)), grid.font(), {}).size.height() / 30;
    const int gridVoor = grid.verticalScrollBar()->value();
    int vorige = 0;
    int stappen = 0;
    // The limit of 100 steps ends the test if the cell stops moving before its end.
    while (grid.CellScroll(4, 1) < grid.CellScrollMax(4, 1) && stappen < 100) {
        wiel(-120);
        ++stappen;
        const int nu = grid.CellScroll(4, 1);
        EXPECT_GT(nu, vorige);
        EXPECT_LE(nu - vorige, regelHoogte + 1) << "a line at a time";
        vorige = nu;
        EXPECT_EQ(grid.verticalScrollBar()->value(), gridVoor) << "the grid stands while the cell scrolls";
    }
    EXPECT_EQ(grid.CellScroll(4, 1), grid.CellScrollMax(4, 1));
    // With a line of 16 pixels, for example, the note is 480 high and about 380 pixels lie below
    // the 100-pixel row: some 24 steps of a line. Far fewer would mean that the wheel skips lines.
    EXPECT_GT(stappen, 20);
    // The thumb is at the bottom now.
    const QImage na = grid.viewport()->grab().toImage();
    EXPECT_EQ(na.pixelColor(balkX, vak.bottom() - 3), QColor(0xA0, 0xA0, 0xA0));
    // At its end the wheel scrolls the grid.
    wiel(-120);
    EXPECT_GT(grid.verticalScrollBar()->value(), gridVoor);
    // Writing the cell again puts it back at its top.
    grid.ZetCells(4, 1, grid.Cells(4, 1));
    EXPECT_EQ(grid.CellScroll(4, 1), 0);
}

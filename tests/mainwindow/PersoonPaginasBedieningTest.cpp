// The controls of the person pages beside the field editing: the family grids'
// hints and the partner grid's page switch, the column sizes, the sex, burial,
// childless and unmarried popups, the divorce kind's Shift-click, the colour
// button, the navigation short-cuts, AutomaticTab, the labels' double clicks,
// the Edit menu and the two switches of the menu "Extra".

#include "PersoonPaginasFixture.h"
#include "support/KeyPress.h"

#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "store/StoredRecords.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "ui/SymboolPlaatjes.h"
#include "ui/VclColors.h"
#include "ui/grid/TAdvStringGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Adds to the fixture a snapshot of three global settings and of the colour chooser, because the
// tests write to these directly. Without it a switch set in one test, such as AutomaticTab, would
// still be on in the next.
class PersoonPaginasBedieningTest : public PersoonPaginasTest
{
protected:
    void SetUp() override
    {
        // The base comes first, so the values saved are the ones it leaves behind. TearDown goes
        // the other way round and restores before the base takes down its own part.
        PersoonPaginasTest::SetUp();
        m_scherm = nsStirwenSettings::PreferencesScreenMain;
        m_privacy = nsStirwenSettings::PreferencesPrivacy;
        m_programma = Nsprogrammasettings::ProgramSettings;
    }
    void TearDown() override
    {
        // Also drops a chooser set by a test. This matters because such a chooser can hold
        // references to that test's local variables, which no longer exist at this point.
        TFrmPersoonPaginas::ZetKleurKiezer(std::move(m_kiezer));
        nsStirwenSettings::PreferencesScreenMain = m_scherm;
        nsStirwenSettings::PreferencesPrivacy = m_privacy;
        Nsprogrammasettings::ProgramSettings = m_programma;
        PersoonPaginasTest::TearDown();
    }

    // Pages are compared by object name, so the tests do not depend on the order or the captions
    // of the tabs.
    QString Pagina() const { return m_venster->PageMain->currentWidget()->objectName(); }
    void KiesPagina(TFrmPersoonPaginas& p, const char* naam)
    {
        // `Control` finds a control by name as a plain object. The cast gives null for a name that
        // is no widget, so `naam` has to be the name of a page.
        m_venster->PageMain->setCurrentWidget(qobject_cast<QWidget*>(p.Control(QString::fromLatin1(naam))));
    }
    // Menu items belong to two owners: this one looks in the person pages, `VensterItem` in the
    // window around them. Asking the wrong one for a name does not yield the item.
    QAction* Item(TFrmPersoonPaginas& p, const char* naam) { return qobject_cast<QAction*>(p.Control(QString::fromLatin1(naam))); }
    QAction* VensterItem(const char* naam) { return qobject_cast<QAction*>(m_venster->Control(QString::fromLatin1(naam))); }

    // A point of the grid's viewport on that row; none when the row is not shown.
    static std::optional<QPoint> PlekVanRij(TAdvStringGrid* grid, int rij)
    {
        // Probes the grid pixel by pixel instead of computing with row heights, so it holds for
        // any header height or scroll position. The result is the topmost visible pixel of the
        // row, at x 5.
        for (int y = 0; y < grid->viewport()->height(); ++y)
            if (grid->CellAt(QPoint(5, y)).second == rij) return QPoint(5, y);
        return std::nullopt;
    }

    // Sends one mouse event straight to `doel`, without looking up which widget lies under the
    // point, and returns after it has been handled. A click therefore takes two calls, a press and
    // a release.
    static void Muis(QWidget* doel, QEvent::Type soort, Qt::MouseButton knop, Qt::KeyboardModifiers toetsen = {})
    {
        const QPointF plek(3, 3);
        // The argument after `knop` is the set of buttons held once the event has happened, so it
        // is empty for a release and contains the button for a press or a double click.
        QMouseEvent e(soort, plek, doel->mapToGlobal(plek), knop, soort == QEvent::MouseButtonRelease ? Qt::NoButton : knop,
                      toetsen);
        QApplication::sendEvent(doel, &e);
    }

    // A text put into a field control as the window fills it: a redisplay of the
    // person writes the stored text back.
    static void Merk(QLineEdit* veld)
    {
        // The flag is static and shared by the whole form, so it has to go back to false right
        // after the text is set. Tests then look at the field: the marker still there means that
        // the person was not shown again, any other text that it was.
        TFrmPersoonPaginas::VensterInOpbouw = true;
        veld->setText(QStringLiteral("niet opnieuw getoond"));
        TFrmPersoonPaginas::VensterInOpbouw = false;
    }

    // Initialised while the fixture is being built, before SetUp runs: an empty chooser is
    // installed and the one it replaces is kept here until TearDown.
    TFrmPersoonPaginas::KleurKiezer m_kiezer = TFrmPersoonPaginas::ZetKleurKiezer({});
    nsStirwenSettings::TPreferencesScreenMain m_scherm;
    nsStirwenSettings::TPreferencesPrivacy m_privacy;
    Nsprogrammasettings::TProgramSettings m_programma;
};

TEST_F(PersoonPaginasBedieningTest, FamilyGridHintNamesThePersonUnderTheMouse)
{
    TFrmPersoonPaginas& p = Open(60);
    // A person with parents, partners and children is needed, because row 1 of all three grids
    // must name somebody. The result is the person's number, with 0 for nobody found.
    const std::uint32_t nummer =
        ToonEerste([](PersonComplete& m) { return !m.Ouders.empty() && !m.Partners.empty() && !m.Kinderen.empty(); });
    ASSERT_NE(nummer, 0u);
    // Handles the events that showing the person has queued, so that the grids are up to date
    // before their rows are looked for.
    QApplication::processEvents();
    Stamboom& boom = *Venster().Boom();
    for (const char* naam : {"GrdOuder", "GrdPartner", "GrdKind"}) {
        TAdvStringGrid* grid = p.Grid(QString::fromLatin1(naam));
        const auto plek = PlekVanRij(grid, 1);
        ASSERT_TRUE(plek) << naam;
        // Column 2 of a row holds the person's number. The expected text is built from it, so the
        // test does not rest on a particular name in the data.
        const auto persoon = static_cast<std::uint32_t>(grid->Ints(2, 1));
        ASSERT_NE(persoon, 0u) << naam;
        p.ZetGridHint(grid, *plek);
        EXPECT_EQ(grid->Hint(), QStringLiteral("Gebruik rechtermuisknop voor het ontkoppelen van ") +
                                    boom.PersoonRegel(boom.GeefPersoon(persoon), true) + QStringLiteral("|3"))
            << naam;
        // Outside the rows: the picture only.
        p.ZetGridHint(grid, QPoint(-5, -5));
        EXPECT_EQ(grid->Hint(), QStringLiteral("|4")) << naam;
    }
    // Marked unmarried or childless: no hint on the partners or children, even on a row.
    for (const auto& [vlag, naam] : {std::pair{"_RELALESS", "GrdPartner"}, std::pair{"_CHILLESS", "GrdKind"}}) {
        ASSERT_TRUE(Model().SetFlagProperty(QString::fromLatin1(vlag), true));
        TAdvStringGrid* grid = p.Grid(QString::fromLatin1(naam));
        // The same row 1 that gave a hint above, so the flag set just before is the one thing that
        // can have emptied it.
        p.ZetGridHint(grid, *PlekVanRij(grid, 1));
        EXPECT_EQ(grid->Hint(), QString()) << vlag;
    }
    // An empty row (a person without children) has no hint.
    ASSERT_NE(ToonEerste([](PersonComplete& m) { return m.Kinderen.empty() && !m.GetFlag(QStringLiteral("_CHILLESS"), false); }), 0u);
    // The grid still has a row 1 when there are no children, with number 0 in column 2. The
    // predicate above leaves out people marked childless, since that mark empties the hint by
    // itself and would hide what is tested here.
    TAdvStringGrid* kind = p.Grid(QStringLiteral("GrdKind"));
    ASSERT_EQ(kind->Ints(2, 1), 0);
    p.ZetGridHint(kind, *PlekVanRij(kind, 1));
    EXPECT_EQ(kind->Hint(), QString());
}

struct PaginaGeval
{
    const char* naam;
    bool automatisch;
    bool geenRelatie; // the current relation has the form "Geen relatie"
    // Object names of the page shown before the press and of the one expected after it; the same
    // name twice means that the page stays.
    const char* voor;
    const char* na;
};

class PartnerDrukTabel : public PersoonPaginasBedieningTest, public ::testing::WithParamInterface<PaginaGeval>
{
};

TEST_P(PartnerDrukTabel, MousePressInThePartnerGridSwitchesThePageOnlyWithAutomaticTab)
{
    const PaginaGeval& g = GetParam();
    TFrmPersoonPaginas& p = Open(60);
    ASSERT_NE(ToonEerste([](PersonComplete& m) { return !m.Partners.empty(); }), 0u);
    if (g.geenRelatie) {
        // The relation's form is changed through its flag, and the assertion below confirms that
        // the current partner carries it. In the other branch the data itself must offer an
        // ordinary relation.
        ASSERT_TRUE(Model().SetFlagProperty(QStringLiteral("_NORE"), true));
        ASSERT_EQ(Model().CurrentPartner().Relatievorm, RelatievormGeen);
    } else {
        ASSERT_NE(Model().CurrentPartner().Relatievorm, RelatievormGeen);
    }
    nsStirwenSettings::PreferencesScreenMain.AutomaticTab = g.automatisch;
    // Chosen after the person is shown and the flag is set, so that the press is the last step
    // that can change the page before it is read.
    KiesPagina(p, g.voor);
    Muis(p.Grid(QStringLiteral("GrdPartner"))->viewport(), QEvent::MouseButtonPress, Qt::LeftButton);
    Muis(p.Grid(QStringLiteral("GrdPartner"))->viewport(), QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(Pagina(), QString::fromLatin1(g.na));
}

// With the setting on, an ordinary relation leads to the relation page. Without a relation that
// page has nothing to show, so it is left for "TabPersoon", but another page that happens to be
// open stays.
INSTANTIATE_TEST_SUITE_P(
    Paginas, PartnerDrukTabel,
    ::testing::Values(PaginaGeval{"OffKeepsThePage", false, false, "TabPersGeboorte", "TabPersGeboorte"},
                      PaginaGeval{"OffKeepsTheRelationPage", false, true, "TabPersHuwelijk", "TabPersHuwelijk"},
                      PaginaGeval{"RelationShowsTheRelationPage", true, false, "TabPersGeboorte", "TabPersHuwelijk"},
                      PaginaGeval{"NoRelationLeavesTheRelationPage", true, true, "TabPersHuwelijk", "TabPersoon"},
                      PaginaGeval{"NoRelationKeepsAnotherPage", true, true, "TabPersGeboorte", "TabPersGeboorte"}),
    [](const auto& info) { return std::string(info.param.naam); });

// Whether the grab holds the picture somewhere: its opaque pixels, unchanged.
bool ToontPlaatje(const QImage& beeld, const QPixmap& plaatje)
{
    // Both images go to the same format, so that equal colours give equal numbers. The comparison
    // is exact: a scaled or recoloured picture is not found.
    const QImage p = plaatje.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage b = beeld.convertToFormat(QImage::Format_ARGB32);
    // Tries each position at which the picture fits completely; a picture larger than the grab has
    // no such position and gives false. The inner loops stop at the first differing pixel, which
    // keeps the search short.
    for (int y0 = 0; y0 + p.height() <= b.height(); ++y0)
        for (int x0 = 0; x0 + p.width() <= b.width(); ++x0) {
            bool gelijk = true;
            for (int y = 0; y < p.height() && gelijk; ++y)
                for (int x = 0; x < p.width() && gelijk; ++x)
                    if (qAlpha(p.pixel(x, y)) == 255) gelijk = b.pixel(x0 + x, y0 + y) == p.pixel(x, y);
            // A picture without a fully opaque pixel would match at the first position, since
            // nothing is compared. The caller therefore needs a picture that really has content.
            if (gelijk) return true;
        }
    return false;
}

// The family grids show a relative's certainty with the shared certainty picture,
// the one the preferences show beside the certainty texts; the symbols come from
// the same place as the person list's.
TEST_F(PersoonPaginasBedieningTest, FamilyGridsShowTheSharedPictures)
{
    // Set before the pages are opened, so that the grids are filled with the certainty column
    // content from the start.
    nsStirwenSettings::PreferencesScreenMain.ShowReliability = true;
    TFrmPersoonPaginas& p = Open(60);
    ASSERT_NE(ToonEerste([](PersonComplete& m) { return !m.Ouders.empty(); }), 0u);
    QApplication::processEvents();
    TAdvStringGrid* grid = p.Grid(QStringLiteral("GrdOuder"));
    const QList<QPixmap>& plaatjes = grid->GridImages();
    // Two missing pictures would be equal to each other; the null test makes that a failure.
    // `value` gives such a null picture for an index outside the list, so a list that is too short
    // fails here without a crash.
    const auto zelfde = [](const QPixmap& a, const QPixmap& b) {
        return !a.isNull() && a.toImage().convertToFormat(QImage::Format_ARGB32) ==
                                  b.toImage().convertToFormat(QImage::Format_ARGB32);
    };
    // Indices 0 to 3 are the certainty levels in order. The text of a cell refers to these
    // indices, so moving a picture in the list would show the wrong level.
    for (int niveau = 0; niveau < 4; ++niveau)
        EXPECT_TRUE(zelfde(plaatjes.value(niveau), SymboolPlaatjes::Zekerheidsplaatje(niveau))) << niveau;
    using SymboolPlaatjes::Symbool;
    const std::pair<int, Symbool> symbolen[] = {
        {7, Symbool::Notitie}, {8, Symbool::Bestand}, {9, Symbool::Feiten}, {10, Symbool::Privacy}};
    for (const auto& [index, symbool] : symbolen)
        EXPECT_TRUE(zelfde(plaatjes.value(index), SymboolPlaatjes::Symboolplaatje(symbool))) << index;

    // The first parent's row names its certainty picture, and the grid draws it.
    int niveau = -1;
    // Stops at the first cell with a picture reference. The digit after "idx:" is the level:
    // "idx:2" gives 2, and -1 remains when no cell has one.
    for (int k = 0; k < grid->ColCount() && niveau < 0; ++k) {
        const QString cel = grid->DisplayText(k, 1);
        const qsizetype at = cel.indexOf(QLatin1String("idx:"));
        if (at >= 0) niveau = cel.mid(at + 4, 1).toInt();
    }
    ASSERT_GE(niveau, 0);
    ASSERT_LE(niveau, 3);
    EXPECT_TRUE(ToontPlaatje(grid->viewport()->grab().toImage(), SymboolPlaatjes::Zekerheidsplaatje(niveau)));
}

TEST_F(PersoonPaginasBedieningTest, ResizedColumnsAreStoredAndTheLastColumnTakesTheRest)
{
    TFrmPersoonPaginas& p = Open();
    TAdvStringGrid* levensloop = p.Grid(QStringLiteral("GrdLevensloop"));
    levensloop->resize(300, 200);
    levensloop->ZetColWidth(0, 77);
    ASSERT_TRUE(levensloop->OnEndColumnSize);
    // Calls the handler directly, in place of dragging the edge of a column; setting a width from
    // code is the part that comes before it.
    levensloop->OnEndColumnSize(0);
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.MainScreen.ChronologyColumnWidth, 77);
    // Compared with the viewport and not with the 300 given to the grid, because the frame takes
    // part of that.
    EXPECT_EQ(levensloop->ColWidths(1), levensloop->viewport()->width() - 77);

    TAdvStringGrid* feit = p.Grid(QStringLiteral("GrdFeit"));
    feit->resize(600, 200);
    const int breedtes[] = {61, 72, 83, 94};
    for (int k = 0; k < 4; ++k) feit->ZetColWidth(k, breedtes[k]);
    ASSERT_TRUE(feit->OnEndColumnSize);
    // The handler gets one column number, 2, yet all four widths must be stored; that is why each
    // column was given a different width.
    feit->OnEndColumnSize(2);
    const auto& scherm = Nsprogrammasettings::ProgramSettings.MainScreen;
    EXPECT_EQ(scherm.FactColumn0Width, 61);
    EXPECT_EQ(scherm.FactColumn1Width, 72);
    EXPECT_EQ(scherm.FactColumn2Width, 83);
    EXPECT_EQ(scherm.FactColumn3Width, 94);
    EXPECT_GT(feit->ColWidths(4), 0);
    // The first four columns take 61 + 72 + 83 + 94 = 310 of the 600. What is left is 290 minus
    // the frame and a possible scroll bar, so anything from 250 up to but not including 290 is
    // accepted.
    EXPECT_LT(feit->ColWidths(4), 600 - (61 + 72 + 83 + 94));
    EXPECT_GE(feit->ColWidths(4), 600 - (61 + 72 + 83 + 94) - 40);
}

// Pictures and group captions react to the left button as well, while the panel heads and the
// plain text labels need the right one. Both kinds occur with both outcomes in the table, because
// a left press on a plain label must remain free for other use.
TEST_F(PersoonPaginasBedieningTest, EachLabelOpensItsOwnPopup)
{
    TFrmPersoonPaginas& p = Open();
    const struct
    {
        const char* control;
        Qt::MouseButton knop;
        const char* menu; // none: no popup
    } gevallen[] = {
        {"_SEX", Qt::LeftButton, nullptr},                {"_SEX", Qt::RightButton, "PupGeslacht"},
        {"imgGeslacht", Qt::LeftButton, "PupGeslacht"},   {"imgGeslacht", Qt::MiddleButton, "PupGeslacht"},
        {"LblBgr", Qt::LeftButton, nullptr},              {"LblBgr", Qt::RightButton, "PupBegrafenis"},
        {"LblBgrTe", Qt::RightButton, "PupBegrafenis"},   {"LblBegrafenisGroep", Qt::LeftButton, "PupBegrafenis"},
        {"imgBegrafenis", Qt::RightButton, "PupBegrafenis"}, {"lblHuwelijk", Qt::LeftButton, "pupHuwelijk"},
        {"imgHuwelijk", Qt::RightButton, "pupHuwelijk"},  {"PnlKinderenKop", Qt::RightButton, "PupKindKop"},
        {"PnlKinderenKop", Qt::LeftButton, nullptr},      {"PnlPartnerKop", Qt::RightButton, "PupPartnerKop"},
        {"PnlOuderKop", Qt::RightButton, "PupOuderKop"},  {"PnlOuderKop", Qt::LeftButton, nullptr},
        {"LblGeb", Qt::RightButton, nullptr},
    };
    for (const auto& g : gevallen) {
        QMenu* menu = p.PopupVan(p.Control(QString::fromLatin1(g.control)), g.knop);
        // A missing menu becomes an empty name, so that one comparison covers both outcomes; Qt
        // treats a null and an empty string as equal.
        EXPECT_EQ(menu ? menu->objectName() : QString(), QString::fromLatin1(g.menu ? g.menu : ""))
            << g.control << " " << g.knop;
    }
    // A real right press on the burial label opens the popup.
    Muis(qobject_cast<QWidget*>(p.Control(QStringLiteral("LblBgr"))), QEvent::MouseButtonPress, Qt::RightButton);
    auto* begrafenis = qobject_cast<QMenu*>(p.Control(QStringLiteral("PupBegrafenis")));
    EXPECT_TRUE(begrafenis->isVisible());
    // Closed by hand, because an open popup holds on to mouse and keyboard and would disturb what
    // follows.
    begrafenis->close();
}

TEST_F(PersoonPaginasBedieningTest, SexItemsStoreTheirSexThroughTheLabel)
{
    TFrmPersoonPaginas& p = Open();
    auto* label = Veld<QLabel>(p, "_SEX");
    const struct
    {
        const char* item;
        const char* woord;
        int geslacht;
    } gevallen[] = {{"_FEMA", "Vrouw", GeslachtVrouw}, {"_SEXUN", "M/V", GeslachtOnbekend},
                    {"_MALE", "Man", GeslachtMan},     {"_FEMA", "Vrouw", GeslachtVrouw}};
    for (const auto& g : gevallen) {
        // The path goes from the item through the label's text to the stored record, and both ends
        // are checked. The record is fetched from the tree again in each round, so a change that
        // stays on the screen does not pass.
        Item(p, g.item)->trigger();
        EXPECT_EQ(label->text(), QString::fromLatin1(g.woord)) << g.item;
        EXPECT_EQ(Venster().Boom()->GeefPersoon(m_start).Persoon.Geslacht, g.geslacht) << g.item;
        // The fill checks the item of the stored sex only.
        for (const char* ander : {"_MALE", "_FEMA", "_SEXUN"})
            EXPECT_EQ(Item(p, ander)->isChecked(), QLatin1String(ander) == QLatin1String(g.item)) << g.item << ander;
    }
    // The table ends with "_FEMA", so the stored sex is known and differs from the "_MALE" tried
    // now; an accepted change would show.
    nsStirwen::ReadOnlyMode = true;
    Item(p, "_MALE")->trigger();
    EXPECT_EQ(Venster().Boom()->GeefPersoon(m_start).Persoon.Geslacht, GeslachtVrouw);
}

// Each kind has its own short word on the burial line, so the label has to follow the item
// together with the stored record.
TEST_F(PersoonPaginasBedieningTest, BurialKindItemsSetTheKindAndTheBurialLine)
{
    TFrmPersoonPaginas& p = Open();
    nsStirwenSettings::PreferencesScreenMain.ShowBaptismAndBurialDate = true;
    const struct
    {
        const char* item;
        int soort;
        const char* label;
    } gevallen[] = {{"_CREM", BegraafwijzeGecremeerd, "Crm"}, {"_SCIE", BegraafwijzeWetenschap, "Wtn"},
                    {"_LOST", BegraafwijzeVermist, "Vrm"},    {"_UNBU", BegraafwijzeOnbekend, "Onb"},
                    {"_BURI", BegraafwijzeBegraven, "Bgr"}};
    for (const auto& g : gevallen) {
        Item(p, g.item)->trigger();
        EXPECT_EQ(Venster().Boom()->GeefPersoon(m_start).Persoon.Begraafwijze, g.soort) << g.item;
        EXPECT_EQ(Veld<QLabel>(p, "LblBgr")->text(), QString::fromLatin1(g.label)) << g.item;
        // Compares kinds, so exactly one of the five items may be checked: the one just chosen. An
        // item that stayed checked from the round before is caught here.
        for (const auto& ander : gevallen)
            EXPECT_EQ(Item(p, ander.item)->isChecked(), ander.soort == g.soort) << g.item << ander.item;
    }
    // Read-only: the item shows the stored kind again.
    nsStirwen::ReadOnlyMode = true;
    Item(p, "_CREM")->trigger();
    EXPECT_EQ(Venster().Boom()->GeefPersoon(m_start).Persoon.Begraafwijze, BegraafwijzeBegraven);
    // Triggering a checkable item flips its own check mark before anything is stored. When the
    // change is refused the mark has to be put back, or the menu would show a kind that the person
    // does not have.
    EXPECT_FALSE(Item(p, "_CREM")->isChecked());
}

TEST_F(PersoonPaginasBedieningTest, ChildlessAndUnmarriedItemsToggleTheirFlag)
{
    TFrmPersoonPaginas& p = Open();
    for (const char* code : {"_CHILLESS", "_RELALESS"}) {
        // The starting value is read and not assumed; the first trigger must give its opposite and
        // the second must bring it back.
        const bool voor = Model().GetFlag(QString::fromLatin1(code), false);
        Item(p, code)->trigger();
        // The second argument is the opposite of what is expected, so a flag that could not be
        // read and fell back on it would fail instead of passing by accident.
        EXPECT_EQ(Model().GetFlag(QString::fromLatin1(code), voor), !voor) << code;
        EXPECT_EQ(Item(p, code)->isChecked(), !voor) << code;
        Item(p, code)->trigger();
        EXPECT_EQ(Model().GetFlag(QString::fromLatin1(code), !voor), voor) << code;
    }
    // The third trigger for this flag. As two of them cancel out, it ends up set only if the
    // person at the start was not marked childless, which the caption below relies on.
    Item(p, "_CHILLESS")->trigger();
    EXPECT_TRUE(Veld<QLabel>(p, "PnlKinderenKop")->text().startsWith(QStringLiteral("Kinderloos")));
}

// A pair of radio buttons cannot be cleared by an ordinary click, since one always takes over from
// the other. Shift on the button that is set is the way back to neither.
TEST_F(PersoonPaginasBedieningTest, ShiftClickOnADivorceKindLeavesNeitherSet)
{
    TFrmPersoonPaginas& p = Open(60);
    ASSERT_NE(ToonEerste([](PersonComplete& m) { return !m.Partners.empty(); }), 0u);
    KiesPagina(p, "TabPersHuwelijk");
    QApplication::processEvents();
    auto* uitgesproken = Veld<QRadioButton>(p, "_DIVSPOK");
    auto* geregistreerd = Veld<QRadioButton>(p, "_DIVREG");
    // Sends real press and release events with the keys included, because the difference between
    // the two clicks is in the modifier, which a direct call of `click` would not carry.
    const auto klik = [&](QRadioButton* knop, Qt::KeyboardModifiers toetsen) {
        Muis(knop, QEvent::MouseButtonPress, Qt::LeftButton, toetsen);
        Muis(knop, QEvent::MouseButtonRelease, Qt::LeftButton, toetsen);
    };
    klik(uitgesproken, Qt::NoModifier);
    EXPECT_TRUE(Model().GetFlag(QStringLiteral("_DIVSPOK"), false));
    EXPECT_TRUE(uitgesproken->isChecked());
    klik(geregistreerd, Qt::NoModifier);
    EXPECT_TRUE(Model().GetFlag(QStringLiteral("_DIVREG"), false));
    EXPECT_FALSE(Model().GetFlag(QStringLiteral("_DIVSPOK"), true));
    klik(geregistreerd, Qt::ShiftModifier);
    // Reads the person again before the flags are checked, so the result comes from what was
    // stored and not from values left in the model.
    Model().Load(false);
    EXPECT_FALSE(Model().GetFlag(QStringLiteral("_DIVSPOK"), true));
    EXPECT_FALSE(Model().GetFlag(QStringLiteral("_DIVREG"), true));
    EXPECT_FALSE(uitgesproken->isChecked());
    EXPECT_FALSE(geregistreerd->isChecked());
}

TEST_F(PersoonPaginasBedieningTest, ColourButtonStoresTheChosenColourAndCancelChangesNothing)
{
    TFrmPersoonPaginas& p = Open();
    auto* voornamen = Veld<QLineEdit>(p, "_NAMEFIRS");
    QColor gevraagd;
    std::optional<QColor> antwoord = QColor(10, 120, 230);
    // Both variables are captured by reference: `gevraagd` tells which colour the dialog would
    // have opened with, and changing `antwoord` later changes the choice without installing a new
    // chooser. An empty answer stands for Cancel.
    TFrmPersoonPaginas::ZetKleurKiezer([&](QColor huidig) {
        gevraagd = huidig;
        return antwoord;
    });
    p.ButKleurClick(false);
    PERSOON_REC rec = Venster().Boom()->GeefPersoon(m_start);
    // The stored colour is a number in the layout of TColor and not of QColor, hence the
    // conversion before comparing. Choosing a colour also sets the flag and with it the check box.
    EXPECT_EQ(rec.Persoon.Kleur, static_cast<std::int32_t>(QColorToTColor(QColor(10, 120, 230))));
    EXPECT_TRUE(Model().GetFlag(QStringLiteral("_PERSCOLO"), false));
    EXPECT_TRUE(Veld<QCheckBox>(p, "_PERSCOLO")->isChecked());

    // Cancelled: nothing stored and the person is not shown again.
    antwoord = std::nullopt;
    // Marks the first names so that a redisplay can be seen. The mark must survive the cancelled
    // dialog, and the Shift click further down must remove it.
    Merk(voornamen);
    p.ButKleurClick(false);
    // The dialog was asked, and it started from the colour chosen in the first step.
    EXPECT_EQ(gevraagd, QColor(10, 120, 230));
    EXPECT_EQ(voornamen->text(), QStringLiteral("niet opnieuw getoond"));
    EXPECT_EQ(Venster().Boom()->GeefPersoon(m_start).Persoon.Kleur, rec.Persoon.Kleur);
    EXPECT_TRUE(Model().GetFlag(QStringLiteral("_PERSCOLO"), false));

    // Shift: the standard colour, and the person is shown again.
    p.ButKleurClick(true);
    EXPECT_FALSE(Model().GetFlag(QStringLiteral("_PERSCOLO"), true));
    EXPECT_NE(voornamen->text(), QStringLiteral("niet opnieuw getoond"));

    // Read-only: the dialog is not asked.
    nsStirwen::ReadOnlyMode = true;
    // Back to an invalid colour, so that a call of the chooser would leave a trace; the colour
    // from the earlier call would otherwise still be there.
    gevraagd = QColor();
    p.ButKleurClick(false);
    EXPECT_FALSE(gevraagd.isValid());
}

// The arrow keys and Ctrl with them belong to the text while it is being edited. A window
// short-cut would take the key first, so the short-cuts are emptied on entering a text field and
// put back on entering something else.
TEST_F(PersoonPaginasBedieningTest, NavigationShortCutsAreOffWhileATextFieldIsEntered)
{
    TFrmPersoonPaginas& p = Open();
    const std::pair<const char*, QKeySequence> toetsen[] = {
        {"ActGotoVorige", QKeySequence(Qt::CTRL | Qt::Key_Left)},
        {"ActGotoReferentie", QKeySequence(Qt::CTRL | Qt::Key_Home)},
        {"ActGotoVolgende", QKeySequence(Qt::CTRL | Qt::Key_Right)},
        {"ToonVorigGekoppeldBestand", QKeySequence(Qt::Key_Left)},
        {"ToonVolgendGekoppeldBestand", QKeySequence(Qt::Key_Right)},
    };
    const struct
    {
        const char* control; // none: a call without a control
        bool aan;
    } gevallen[] = {{"_SURN", false}, {"_PERSBOLD", true}, {"_NOTE", false}, {nullptr, true}, {"_SEX", true}};
    for (const auto& g : gevallen) {
        // The first four cases alternate between off and on, so each call has to change all five
        // short-cuts and cannot pass on what the previous one left. A null control counts as no
        // text field.
        p.VeldEnter(g.control ? p.Control(QString::fromLatin1(g.control)) : nullptr);
        for (const auto& [naam, toets] : toetsen)
            EXPECT_EQ(VensterItem(naam)->shortcut(), g.aan ? toets : QKeySequence())
                << (g.control ? g.control : "none") << " " << naam;
    }
    // With the focus in a text field Left moves the caret.
    auto* achternaam = Veld<QLineEdit>(p, "_SURN");
    // Keyboard focus belongs to the active window, so without this the focus widget asserted below
    // would not be the field.
    QApplication::setActiveWindow(m_venster.get());
    achternaam->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), achternaam);
    EXPECT_TRUE(VensterItem("ToonVorigGekoppeldBestand")->shortcut().isEmpty());
    achternaam->setText(QStringLiteral("Bakker"));
    // Before the third letter's right side, so one step to the left ends at 2. Had the short-cut
    // still been on, the window would have taken the key and the caret would have stayed at 3.
    achternaam->setCursorPosition(3);
    PressKey(achternaam, Qt::Key_Left);
    EXPECT_EQ(achternaam->cursorPosition(), 2);
}

struct TabGeval
{
    const char* naam;
    bool automatisch;
    const char* veld;
    // Object name of the page expected after entering the field; null stands for the page on which
    // the test starts.
    const char* na; // none: the page shown stays
};

class AutomatischTabTabel : public PersoonPaginasBedieningTest, public ::testing::WithParamInterface<TabGeval>
{
};

TEST_P(AutomatischTabTabel, EnteringATopPanelFieldSelectsItsPage)
{
    const TabGeval& g = GetParam();
    TFrmPersoonPaginas& p = Open();
    nsStirwenSettings::PreferencesScreenMain.AutomaticTab = g.automatisch;
    // A neutral start: no row of the table leads to "TabDiversen", so a switch can always be told
    // from a page that stayed.
    KiesPagina(p, "TabDiversen");
    p.VeldEnter(p.Control(QString::fromLatin1(g.veld)));
    EXPECT_EQ(Pagina(), QString::fromLatin1(g.na ? g.na : "TabDiversen"));
}

// The fields of the top panel choose the page with their details: names and sex, birth and
// baptism, or death and burial. The last two rows are fields that stand on a page themselves;
// entering them must not move the user elsewhere, even though "_BAPTDATE2" resembles a name from
// the top panel.
INSTANTIATE_TEST_SUITE_P(Velden, AutomatischTabTabel,
                         ::testing::Values(TabGeval{"OffKeepsThePage", false, "_BIRTDATE", nullptr},
                                           TabGeval{"BirthDate", true, "_BIRTDATE", "TabPersGeboorte"},
                                           TabGeval{"BaptismPlace", true, "_BAPTPLAC", "TabPersGeboorte"},
                                           TabGeval{"Surname", true, "_SURN", "TabPersoon"},
                                           TabGeval{"Sex", true, "_SEX", "TabPersoon"},
                                           TabGeval{"BurialPlace", true, "_BURIPLAC", "TabPersOverlijden"},
                                           TabGeval{"DeathDate", true, "_DEATDATE", "TabPersOverlijden"},
                                           TabGeval{"PageFieldKeepsThePage", true, "_BIRTSOUR", nullptr},
                                           TabGeval{"TwinKeepsThePage", true, "_BAPTDATE2", nullptr}),
                         [](const auto& info) { return std::string(info.param.naam); });

TEST_F(PersoonPaginasBedieningTest, DoubleClickOnATopPanelLabelSelectsItsPage)
{
    TFrmPersoonPaginas& p = Open();
    const std::pair<const char*, const char*> gevallen[] = {
        {"LblCode", "TabPersoon"},        {"LblNaam", "TabPersoon"},        {"LblGeb", "TabPersGeboorte"},
        {"LblGed", "TabPersGeboorte"},    {"LblOvl", "TabPersOverlijden"},  {"LblBgr", "TabPersOverlijden"},
        {"LblGebTe", nullptr},            {"LblBgrTe", nullptr},
    };
    for (const auto& [label, pagina] : gevallen) {
        // Goes back to the neutral page in each round, because neighbouring labels in the list
        // lead to the same page and the second would otherwise pass without doing anything. The
        // two labels ending in "Te" have no page of their own.
        KiesPagina(p, "TabDiversen");
        Muis(qobject_cast<QWidget*>(p.Control(QString::fromLatin1(label))), QEvent::MouseButtonDblClick,
             Qt::LeftButton);
        EXPECT_EQ(Pagina(), QString::fromLatin1(pagina ? pagina : "TabDiversen")) << label;
    }
}

TEST_F(PersoonPaginasBedieningTest, EditMenuFollowsTheFocusedTextFieldAndLeavingDisablesIt)
{
    TFrmPersoonPaginas& p = Open();
    const char* items[] = {"ActEditUndo", "ActEditCut", "ActEditCopy", "ActEditPaste", "ActEditDelete",
                           "ActEditSelectAll"};
    // Reads the six items in the order of `items`: undo, cut, copy, paste, delete, select all. The
    // expected arrays below follow that order, so index 3 is paste.
    const auto stand = [&] {
        std::array<bool, 6> aan{};
        for (std::size_t i = 0; i < 6; ++i) aan[i] = VensterItem(items[i])->isEnabled();
        return aan;
    };
    auto* achternaam = Veld<QLineEdit>(p, "_SURN");
    QApplication::setActiveWindow(m_venster.get());
    achternaam->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), achternaam);
    QApplication::clipboard()->setText(QStringLiteral("plak"));
    // QLineEdit forgets its undo history when a text is set from code, which is why undo is
    // expected to be off at first. Paste is on because of the clipboard text put there just
    // before.
    achternaam->setText(QStringLiteral("Bakker"));
    achternaam->deselect();
    p.EditChange();
    EXPECT_EQ(stand(), (std::array<bool, 6>{false, false, false, true, false, true}));
    // Shift+Home selects and the key release updates the menu.
    achternaam->end(false);
    PressKey(achternaam, Qt::Key_Home, Qt::ShiftModifier);
    ASSERT_TRUE(achternaam->hasSelectedText());
    // No call of `EditChange` comes before this check, so the update must have come from the key
    // itself. With a selection, cut, copy and delete join paste and select all.
    EXPECT_EQ(stand(), (std::array<bool, 6>{false, true, true, true, true, true}));
    PressKey(achternaam, Qt::Key_Delete);
    p.EditChange();
    // Deleting the selection leaves an empty field: there is something to undo, but nothing left
    // to select, so the last item goes off too.
    EXPECT_EQ(stand(), (std::array<bool, 6>{true, false, false, true, false, false}));
    QApplication::clipboard()->clear();
    // Clearing the clipboard does not touch the field, so the menu is asked to look again before
    // paste is read.
    p.EditChange();
    EXPECT_FALSE(stand()[3]);
    // Leaving the field disables all six.
    const std::array<bool, 6> uit{};
    p.VeldExit(achternaam);
    EXPECT_EQ(stand(), uit);
    // A check box with the focus leaves the menu as it is.
    Veld<QCheckBox>(p, "_PERSBOLD")->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // The focus is on a control without text now. `EditChange` has to leave the items off,
    // although the surname field still has something to undo.
    p.EditChange();
    EXPECT_EQ(stand(), uit);
}

TEST_F(PersoonPaginasBedieningTest, ExtraMenuSwitchesFlipTheirSettings)
{
    Open();
    TFrmPersoon& w = Venster();
    // The surname list is one of the text files that complete while typing. It is checked beside
    // the setting, because the switch has to reach lists that are already open.
    TxtFile<char16_t>* achternamen = w.Boom()->Tekstbestand(stwf::Achternaam);
    ASSERT_NE(achternamen, nullptr);
    // The setting is stored as a negative, so it is true when completion is off and is the
    // opposite of `IsAutoComplete`.
    const bool uit = Nsprogrammasettings::ProgramSettings.Main.NotAutoComplete;
    ASSERT_EQ(achternamen->IsAutoComplete(), !uit);
    // Two rounds: the first flips the setting, the second restores it, so both captions and both
    // pictures are seen whatever the start was. The caption names what the next click will do:
    // with completion off it offers to switch it on.
    for (int keer = 1; keer <= 2; ++keer) {
        VensterItem("mitAutoComplete")->trigger();
        const bool nu = Nsprogrammasettings::ProgramSettings.Main.NotAutoComplete;
        EXPECT_EQ(nu, keer == 1 ? !uit : uit);
        EXPECT_EQ(achternamen->IsAutoComplete(), !nu);
        EXPECT_EQ(VensterItem("mitAutoComplete")->text(),
                  nu ? QStringLiteral("Automatisch aanvullen aanzetten") : QStringLiteral("Automatisch aanvullen uitzetten"));
        EXPECT_EQ(VensterItem("mitAutoComplete")->property("ImageIndex").toInt(), nu ? 90 : 89);
    }
    EXPECT_EQ(VensterItem("mitAutoComplete")->shortcut(), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_A));

    const bool actief = nsStirwenSettings::PreferencesPrivacy.Active;
    auto* voornamen = qobject_cast<QLineEdit*>(w.findChild<TFrmPersoonPaginas*>()->Control(QStringLiteral("_NAMEFIRS")));
    // The filter changes what may be shown of a person, so switching it has to fill the fields
    // again; the marker makes that visible even if the first names themselves stay the same.
    Merk(voornamen);
    VensterItem("MitPrivacyFilter")->trigger();
    EXPECT_EQ(nsStirwenSettings::PreferencesPrivacy.Active, !actief);
    EXPECT_NE(voornamen->text(), QStringLiteral("niet opnieuw getoond")) << "the person is shown again";
    VensterItem("MitPrivacyFilter")->trigger();
    EXPECT_EQ(nsStirwenSettings::PreferencesPrivacy.Active, actief);
    EXPECT_EQ(VensterItem("MitPrivacyFilter")->shortcut(), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_P));
}

} // namespace

namespace {

struct RegelGeval
{
    const char* naam;
    bool altijd; // ShowBaptismAndBurialDate
    // The four dates as they are entered; an empty text clears the field. Together with `altijd`
    // they decide on the two optional lines whose expected state follows.
    const char* geboorte;
    const char* doop;
    const char* overlijden;
    const char* begrafenis;
    bool doopRegel;
    bool begrafenisRegel;
};

class BovenpaneelTabel : public PersoonPaginasBedieningTest, public ::testing::WithParamInterface<RegelGeval>
{
};

TEST_P(BovenpaneelTabel, LinesShownAndPlacedBelowEachOther)
{
    const RegelGeval& g = GetParam();
    // A window of ordinary size: at its minimum height (the pages scroll) a line
    // shown later would have no room to grow the panel.
    Nsprogrammasettings::ProgramSettings.MainScreen.ScreenWidth = 800;
    Nsprogrammasettings::ProgramSettings.MainScreen.ScreenHeight = 700;
    TFrmPersoonPaginas& p = Open();
    // Set after the pages are open, and followed by the dates. The call of `ToonPersoon` below is
    // what makes the panel take the setting and the new values into account.
    nsStirwenSettings::PreferencesScreenMain.ShowBaptismAndBurialDate = g.altijd;
    for (const auto& [code, tekst] : {std::pair{"_BIRTDATE", g.geboorte}, std::pair{"_BAPTDATE", g.doop},
                                      std::pair{"_DEATDATE", g.overlijden}, std::pair{"_BURIDATE", g.begrafenis}})
        Model().SetTextProperty(QString::fromLatin1(code), QString::fromLatin1(tekst));
    // Both places are emptied, so that the dates alone decide whether a line is shown.
    Model().SetTextProperty(QStringLiteral("_BAPTPLAC"), QString());
    Model().SetTextProperty(QStringLiteral("_BURIPLAC"), QString());
    Venster().ToonPersoon(false, false, false);
    auto* paneel = qobject_cast<QWidget*>(p.Control(QStringLiteral("PnlBoven")));
    // The positions are read from the widgets, so the events still waiting after the panel has
    // changed are handled first.
    QApplication::processEvents();

    const auto w = [&](const char* naam) { return qobject_cast<QWidget*>(p.Control(QString::fromLatin1(naam))); };
    EXPECT_EQ(w("_BAPTDATE")->isVisible(), g.doopRegel);
    EXPECT_EQ(w("_BURIDATE")->isVisible(), g.begrafenisRegel);
    // First pixel below a control. It is computed as y plus height, since QRect::bottom gives one
    // less and the gaps would all be off by one.
    const auto onder = [&](const char* naam) { return w(naam)->geometry().y() + w(naam)->geometry().height(); };
    // The four controls of a line share its top.
    const std::array<std::array<const char*, 4>, 4> regels = {{{"LblGeb", "_BIRTDATE", "LblGebTe", "_BIRTPLAC"},
                                                                {"LblGed", "_BAPTDATE", "LblGedTe", "_BAPTPLAC"},
                                                                {"LblOvl", "_DEATDATE", "LblOvlTe", "_DEATPLAC"},
                                                                {"LblBgr", "_BURIDATE", "LblBgrTe", "_BURIPLAC"}}};
    for (const auto& r : regels) {
        // A hidden line keeps whatever position it had, so its controls are not compared.
        if (!w(r[1])->isVisible()) continue;
        for (const char* naam : r) EXPECT_EQ(w(naam)->y(), w(r[1])->y()) << naam;
    }
    EXPECT_EQ(w("_BIRTDATE")->y(), onder("_NAMEFIRS") + 6);
    if (g.doopRegel) {
        EXPECT_EQ(w("_BAPTDATE")->y(), onder("_BIRTDATE") + 3);
    }
    // The line of death moves up when the baptism line is hidden: it hangs below the last visible
    // line before it. A gap of 6 separates the groups names, birth and death, and one of 3 the
    // lines within a group.
    EXPECT_EQ(w("_DEATDATE")->y(), onder(g.doopRegel ? "_BAPTDATE" : "_BIRTDATE") + 6);
    if (g.begrafenisRegel) {
        EXPECT_EQ(w("_BURIDATE")->y(), onder("_DEATDATE") + 3);
    }
    // The panel shrinks and grows with its lines, ending 10 pixels below the last one shown. The
    // pages underneath get the space that a hidden line frees.
    EXPECT_EQ(paneel->height(), onder(g.begrafenisRegel ? "_BURIDATE" : "_DEATDATE") + 10);
}

// With the setting off, a baptism date brings its line up only when there is no birth date, and
// burial stands to death in the same way. "BaptismBesideBirth" has both dates and therefore no
// extra line; with the setting on both lines appear even when their dates are empty.
INSTANTIATE_TEST_SUITE_P(
    Regels, BovenpaneelTabel,
    ::testing::Values(
        RegelGeval{"SettingOnShowsBoth", true, "1-2-1850", "", "3-4-1900", "", true, true},
        RegelGeval{"BaptismWithoutBirth", false, "", "5-2-1850", "3-4-1900", "", true, false},
        RegelGeval{"BaptismBesideBirth", false, "1-2-1850", "5-2-1850", "3-4-1900", "", false, false},
        RegelGeval{"BurialWithoutDeath", false, "1-2-1850", "", "", "8-4-1900", false, true},
        RegelGeval{"BurialBesideDeath", false, "1-2-1850", "", "3-4-1900", "8-4-1900", false, false},
        RegelGeval{"NeitherLine", false, "", "", "", "", false, false}),
    [](const auto& info) { return std::string(info.param.naam); });

} // namespace

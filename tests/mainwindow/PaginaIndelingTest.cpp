/*
 * Compares where the controls of the person window stand with the places that PersoonIndeling
 * computes for them. The layout tests open a person, size or style the window, call a layout
 * function with the font scale, row height and panel size read back from the live widgets, and
 * then compare control by control. Reading those inputs must come after styling and event
 * handling, because the expected numbers are derived from them. Vertical places are checked
 * exactly, while horizontal ones are often lower bounds, since a wide caption pushes its
 * neighbours to the right. Further tests cover the splitters, the note settings, the remembered
 * page and the emptying of fields. Program settings are global, so tests set the values they
 * depend on themselves.
 */
#include "PersoonPaginasFixture.h"

#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "ui/StirwenForm.h"
#include "ui/persoon/PersoonIndeling.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

// Keeps the two note settings that tests here switch, so that a test which stops halfway on an
// ASSERT still leaves them as it found them.
class PaginaIndelingTest : public PersoonPaginasTest
{
protected:
    // The settings go back first and the base class tears down last, the reverse of the order of
    // construction.
    void TearDown() override
    {
        nsStirwenSettings::PreferencesScreenMain.ShowNote = m_notitie;
        nsStirwenSettings::PreferencesScreen.ShowTabNote = m_tabNotitie;
        PersoonPaginasTest::TearDown();
    }
    // Finds a control by its name in the window. The result is null when the name is unknown or
    // belongs to something that is not a widget, so a caller checks it before use where a missing
    // control should give a readable failure.
    QWidget* W(const char* naam)
    {
        return qobject_cast<QWidget*>(Venster().Control(QString::fromLatin1(naam)));
    }

    // These initialisers run while the fixture object is constructed, before the test body, so
    // they hold the values from before a test changed them.
    bool m_notitie = nsStirwenSettings::PreferencesScreenMain.ShowNote;
    bool m_tabNotitie = nsStirwenSettings::PreferencesScreen.ShowTabNote;
};

// The least height of a row in a panel: what its edit boxes need for their font.
int Regel(const QWidget* paneel)
{
    // Stays 0 for a panel without edit boxes. Rijhoogte then falls back on the scaled design
    // height of a row.
    int regel = 0;
    // findChildren searches at every depth, so edit boxes inside a nested group count too, as in
    // pnlDiversen, where they stand in the groups and not directly in the page.
    for (const QLineEdit* e : paneel->findChildren<QLineEdit*>()) regel = std::max(regel, e->minimumSizeHint().height());
    return regel;
}

// Returns a copy of the first place with this name, or nothing when the layout has none. Names are
// compared as text and not as pointers. Callers that dereference the result at once rely on the
// name being in the layout.
std::optional<PersoonIndeling::Plek> PlekVan(const PersoonIndeling::Overlijden& indeling, const char* naam)
{
    for (const PersoonIndeling::Plek& plek : indeling.plekken)
        if (QLatin1String(plek.naam) == QLatin1String(naam)) return plek;
    return std::nullopt;
}

} // namespace

// The pages laid out by hand from their lines: death and birth.
struct Gebeurtenispagina
{
    // The names in a row are looked up through W, so they must match the names of the controls in
    // the window exactly.
    const char* pagina;
    const char* boven;
    const char* getuigen;
    const char* grid;
    const char* bronLabel;
    const char* bron;
    // Takes the font scale, the least height of a row and the width of the panel, in that order.
    // Both layout functions return the same type, which lets one test body handle both pages.
    PersoonIndeling::Overlijden (*indeling)(double, int, int);
};
// A further page with the same build needs just a row here; the test below walks the table and
// names the page in each failure through SCOPED_TRACE.
constexpr Gebeurtenispagina kGebeurtenispaginas[] = {
    {"TabPersOverlijden", "pnlOverlijdenTop", "pnlOverlijdenGetuigen", "GrdOvlGetuigen", "LblOvlBron", "_DEATSOUR",
     &PersoonIndeling::OverlijdenIndeling},
    {"TabPersGeboorte", "pnlGeboorteTop", "pnlGeboorteGetuigen", "GrdGetuigen", "LblGebBron", "_BIRTSOUR",
     &PersoonIndeling::GeboorteIndeling},
};

// Walks each page of the table and lays its computed places beside the real controls: top and
// height exactly, left edge as a lower bound, then overlap, the witness panel and the tab order.
TEST_F(PaginaIndelingTest, EventPagesStandWhereTheirLayoutsPutThem)
{
    Nsprogrammasettings::ProgramSettings.MainScreen.ScreenWidth = 1000;
    Nsprogrammasettings::ProgramSettings.MainScreen.ScreenHeight = 700;
    TFrmPersoonPaginas& p = Open();
    for (const Gebeurtenispagina& g : kGebeurtenispaginas) {
        SCOPED_TRACE(g.pagina);
        // The page is brought to the front before styling, because a tab page that is not shown
        // need not have received its final size yet, and the width of its panel is an input of the
        // layout below.
        Venster().PageMain->setCurrentWidget(W(g.pagina));
        Venster().ApplyStyle();
        QWidget* boven = W(g.boven);
        ASSERT_NE(boven, nullptr);
        // Computed after ApplyStyle from what the panel has become. Taken earlier, the font scale,
        // the edit boxes' height or the width could still be the old ones and each expectation
        // would shift.
        const PersoonIndeling::Overlijden indeling = g.indeling(objStyle::FontScale(), Regel(boven), boven->width());
        // The rows are as high as the font's edit boxes need.
        EXPECT_GE(W(g.bron)->height(), W(g.bron)->minimumSizeHint().height());
        // The panel is never narrower than its lines.
        EXPECT_GE(boven->minimumWidth(), W(g.bron)->x() + PersoonIndeling::Maal(objStyle::FontScale(), 242));
        // Each control on its line's top and height, not left of its place, never
        // over the next one of its line, and a caption never cut.
        for (const PersoonIndeling::Plek& plek : indeling.plekken) {
            QWidget* w = W(plek.naam);
            ASSERT_NE(w, nullptr) << plek.naam;
            // Positions are relative to the parent widget, so the comparisons of x and y below
            // mean something only when the control stands directly in this panel.
            EXPECT_EQ(w->parentWidget(), boven) << plek.naam;
            EXPECT_EQ(w->y(), plek.boven) << plek.naam;
            EXPECT_EQ(w->height(), plek.hoogte) << plek.naam;
            // Not an equality: a caption wider than its planned width moves the controls after it
            // to the right, but nothing moves to the left.
            EXPECT_GE(w->x(), plek.links) << plek.naam;
            // imgBegrafenis is left out of the caption check, and below it is left out as a
            // right-hand neighbour as well.
            if (qobject_cast<QLabel*>(w) && QLatin1String(plek.naam) != QLatin1String("imgBegrafenis")) {
                EXPECT_GE(w->width(), w->sizeHint().width()) << plek.naam;
            }
            // An equal top means the same line. Each control is held against all those starting
            // further right, not just the nearest; the strict comparison of left edges also keeps
            // a control from being compared with itself.
            for (const PersoonIndeling::Plek& ander : indeling.plekken)
                if (ander.boven == plek.boven && ander.links > plek.links &&
                    QLatin1String(ander.naam) != QLatin1String("imgBegrafenis"))
                    EXPECT_LE(w->x() + w->width(), W(ander.naam)->x()) << plek.naam << " and " << ander.naam;
        }
        // Where the captions fit, the fields stand exactly in their places.
        const std::optional<PersoonIndeling::Plek> bron = PlekVan(indeling, g.bron);
        // A source caption that needs more than its planned width pushes the source box aside, and
        // then just the bounds above hold. The exact rectangle is therefore asked for only when
        // the caption fits.
        if (W(g.bronLabel)->sizeHint().width() <= PlekVan(indeling, g.bronLabel)->breedte) {
            EXPECT_EQ(W(g.bron)->geometry(), QRect(bron->links, bron->boven, bron->breedte, bron->hoogte));
        }
        // The witness panel is not one of the places in the list; its top comes separately from
        // getuigenBoven, and it spans the full width of the upper panel.
        EXPECT_EQ(W(g.getuigen)->y(), indeling.getuigenBoven);
        EXPECT_EQ(W(g.getuigen)->width(), boven->width());
        // The fields are those of the person: the page fills them as before.
        EXPECT_NE(p.Control(QString::fromLatin1(g.grid)), nullptr);
        EXPECT_EQ(W(g.grid)->parentWidget(), W(g.getuigen));
        // The fields follow each other in the layout's tab order.
        for (std::size_t i = 1; i < indeling.tabvolgorde.size(); ++i) {
            // Compares neighbouring pairs, so the loop starts at 1 and a tab order with fewer than
            // two names is not checked.
            QWidget* vorige = W(indeling.tabvolgorde[i - 1]);
            ASSERT_NE(vorige, nullptr) << indeling.tabvolgorde[i - 1];
            QWidget* volgende = vorige->nextInFocusChain();
            // Qt's focus chain also holds widgets that take no focus, such as captions. These are
            // skipped, unless the expected control itself is reached, which ends the walk whatever
            // its focus policy.
            while (volgende && volgende != W(indeling.tabvolgorde[i]) && volgende->focusPolicy() == Qt::NoFocus)
                volgende = volgende->nextInFocusChain();
            // The successor is checked only after a line edit or a button. Composite controls can
            // have child widgets of their own in the chain, which would come before the next
            // field.
            if (qobject_cast<QLineEdit*>(vorige) || qobject_cast<QAbstractButton*>(vorige)) {
                EXPECT_EQ(volgende, W(indeling.tabvolgorde[i])) << indeling.tabvolgorde[i - 1];
            }
        }
    }
}

// Needs no window: it feeds the birth layout fixed numbers and checks the formulas for rows and
// widths.
TEST_F(PaginaIndelingTest, BirthLinesFollowTheFontScaleAndGiveEditsTheRestOfTheWidth)
{
    const struct
    {
        // The first case has no edit boxes to respect, so the design height decides and b is 14.
        // In the other three the edit boxes win, giving 23, 27 and 40. Width 200 is too narrow for
        // the sources, so there their least width applies.
        double schaal;
        int regel; // the edit boxes' least height
        int breedte;
    } gevallen[] = {{1.0, 0, 600}, {1.0, 23, 200}, {1.2, 27, 600}, {0.8, 40, 1000}};
    for (const auto& g : gevallen) {
        const PersoonIndeling::Geboorte indeling = PersoonIndeling::GeboorteIndeling(g.schaal, g.regel, g.breedte);
        const int b = PersoonIndeling::Rijhoogte(g.schaal, g.regel);
        // A row is the designed 14 scaled, or what the edit boxes need when that is more.
        EXPECT_EQ(b, std::max(PersoonIndeling::Maal(g.schaal, 14), g.regel));
        // Dereferences without a check, so it may be asked only for names the birth layout
        // contains.
        const auto plek = [&indeling](const char* naam) { return *PlekVan(indeling, naam); };
        SCOPED_TRACE(testing::Message() << g.schaal << " x " << g.breedte << ", rows of " << g.regel);
        // Headings and lines: rows of height b, the witnesses below the baptism source.
        EXPECT_EQ(plek("LblGeboorteGroep").boven, 3);
        // Rows on end lie b + 3 apart, and one extra b comes before each following heading and
        // before the witnesses. With b = 14 the tops run 3, 20, 37, then 68, 85, then 116, 133,
        // 150, and the witnesses start at 181.
        EXPECT_EQ(plek("_BIRTTIME").boven, b + 6);
        EXPECT_EQ(plek("_BIRTSOUR").boven, 2 * b + 9);
        EXPECT_EQ(plek("LblGebAangifteGroep").boven, 4 * b + 12);
        EXPECT_EQ(plek("_BIRRDATE").boven, 5 * b + 15);
        EXPECT_EQ(plek("LblDoopGroep").boven, 7 * b + 18);
        EXPECT_EQ(plek("_BAPTPLAC2").boven, 8 * b + 21);
        EXPECT_EQ(plek("_BAPTSOUR").boven, 9 * b + 24);
        EXPECT_EQ(indeling.getuigenBoven, 11 * b + 27);
        for (const PersoonIndeling::Plek& p : indeling.plekken) EXPECT_EQ(p.hoogte, b) << p.naam;
        // Labels trunc(35 s) wide; sources and right-hand edits over the rest, with their least widths.
        for (const char* label : {"LblGebTijd", "LblGebBron", "LblGebAangifteDatum", "LblDoopPlaats", "LblDoopBron"})
            EXPECT_EQ(plek(label).breedte, PersoonIndeling::Maal(g.schaal, 35)) << label;
        for (const char* bron : {"_BIRTSOUR", "_BAPTSOUR"}) {
            // The rest is the panel's width less the left edge of the box and a margin of 3. At
            // scale 1.0 and width 200 that is at most 197, so the least width of 242 is what comes
            // out and the box runs past the given width.
            EXPECT_EQ(plek(bron).breedte,
                      std::max(PersoonIndeling::Maal(g.schaal, 242), g.breedte - plek(bron).links - 3));
        }
        for (const char* rechts : {"_BIRRSOUR", "_BAPTPLAC2"}) {
            // These boxes share their line with controls to the left of them, and their least
            // width is 169 before scaling instead of 242.
            EXPECT_EQ(plek(rechts).breedte,
                      std::max(PersoonIndeling::Maal(g.schaal, 169), g.breedte - plek(rechts).links - 3));
        }
        // The string_view makes this a comparison of text; two plain character pointers would be
        // compared by address.
        EXPECT_EQ(indeling.tabvolgorde.front(), std::string_view("_BIRTTIME"));
        EXPECT_EQ(indeling.tabvolgorde.back(), std::string_view("_BIRTNOTE"));
    }
}

// Checks the groups of the miscellaneous page in two levels: each group against its place in the
// page, then each control against its place within that group.
TEST_F(PaginaIndelingTest, MiscellaneousGroupsStandSideBySideAndTheNoteTakesTheRest)
{
    Nsprogrammasettings::ProgramSettings.MainScreen.ScreenWidth = 1000;
    Nsprogrammasettings::ProgramSettings.MainScreen.ScreenHeight = 700;
    Open();
    Venster().resize(1100, 760);
    Venster().PageMain->setCurrentWidget(W("TabDiversen"));
    // Lets the pending resize and layout events run, so that styling and the sizes read below work
    // with the new window size.
    QApplication::processEvents();
    Venster().ApplyStyle();
    // The groups stand in the page's scrolled panel.
    QWidget* pagina = W("pnlDiversen");
    ASSERT_NE(pagina, nullptr);
    EXPECT_TRUE(W("TabDiversen")->isAncestorOf(pagina));
    const double schaal = objStyle::FontScale();
    // This layout takes the height of the panel as well as its width, because the note fills what
    // remains below the groups.
    const PersoonIndeling::Diversen indeling =
        PersoonIndeling::DiversenIndeling(schaal, Regel(pagina), pagina->width(), pagina->height());
    ASSERT_EQ(indeling.kaders.size(), 4u);
    // The same row height as inside the layout: the design height scaled, or the edit boxes' need
    // when that is more.
    const int e = PersoonIndeling::Rijhoogte(schaal, Regel(pagina));
    EXPECT_GE(W("_INQUVAR1CAT")->height(), W("_INQUVAR1CAT")->minimumSizeHint().height());
    for (const PersoonIndeling::Kader& k : indeling.kaders) {
        QWidget* kader = W(k.plek.naam);
        ASSERT_NE(kader, nullptr) << k.plek.naam;
        EXPECT_EQ(kader->parentWidget(), pagina);
        EXPECT_EQ(kader->y(), k.plek.boven) << k.plek.naam;
        EXPECT_EQ(kader->height(), k.plek.hoogte) << k.plek.naam;
        // Inside the page; the group that fills the top row to the page's edge
        // gives up what the groups before it grew, the others keep their width.
        EXPECT_LE(kader->x() + kader->width(), pagina->width() - 3) << k.plek.naam;
        // pnlControle is the group that may end up narrower than planned, as it gives up width to
        // the groups before it. The others may only grow.
        if (QLatin1String(k.plek.naam) != QLatin1String("pnlControle")) {
            EXPECT_GE(kader->width(), k.plek.breedte) << k.plek.naam;
        }
        // The places in inhoud count from the corner of their own group and not from the page,
        // which is why the parent is checked before the coordinates.
        for (const PersoonIndeling::Plek& plek : k.inhoud) {
            QWidget* w = W(plek.naam);
            ASSERT_NE(w, nullptr) << plek.naam;
            EXPECT_EQ(w->parentWidget(), kader) << plek.naam;
            EXPECT_EQ(w->y(), plek.boven) << plek.naam;
            EXPECT_EQ(w->height(), plek.hoogte) << plek.naam;
            EXPECT_GE(w->x(), plek.links) << plek.naam;
            EXPECT_LE(w->x() + w->width(), kader->width()) << plek.naam << " inside its group";
            // A button must show its full caption. This is one reason why a control may be wider
            // than planned and why left edges here are lower bounds.
            if (qobject_cast<QAbstractButton*>(w)) {
                EXPECT_GE(w->width(), w->sizeHint().width()) << plek.naam;
            }
        }
    }
    // Rows e + 5 apart; the three groups side by side, Privacy below them.
    EXPECT_EQ(W("_INQURELA")->y() - W("_INQUBIRT")->y(), e + 5);
    EXPECT_LE(W("pnlUitzoeken")->geometry().right(), W("pnlPresentatie")->x());
    EXPECT_LE(W("pnlPresentatie")->geometry().right(), W("pnlControle")->x());
    // QRect's bottom is the last row of pixels inside, so a top greater than it means the panels
    // do not overlap at all.
    EXPECT_GT(W("pnlPrivacy")->y(), W("pnlUitzoeken")->geometry().bottom());
    // The note takes the page's remaining height.
    const QRect notitie(W("_PERMNOTE")->mapTo(pagina, QPoint()), W("_PERMNOTE")->size());
    // The rectangle was mapped to the page because the note's own position counts from its parent.
    // A margin of up to 20 is allowed for borders: in a page 600 high the bottom must lie from 580
    // to 600.
    EXPECT_GE(notitie.bottom(), pagina->height() - 20);
    EXPECT_LE(notitie.bottom(), pagina->height());
    EXPECT_EQ(indeling.tabvolgorde.front(), std::string_view("_INQUBIRT"));
    EXPECT_EQ(indeling.tabvolgorde.back(), std::string_view("_PERMNOTE"));
}

// Builds the expected places in two steps, as the first row gets a second calculation: Bovenpaneel
// gives the whole panel, then EersteRij replaces the places on the first row.
TEST_F(PaginaIndelingTest, TopPanelStandsWhereItsLayoutPutsItForItsWidth)
{
    Open();
    for (const int breedte : {700, 300}) {
        // The 250 is only an allowance for what stands beside the panel. The width that counts is
        // read back from the panel after the resize.
        Venster().resize(breedte + 250, 700);
        QApplication::processEvents();
        QWidget* paneel = W("PnlBoven");
        Venster().StijlBovenpaneel();
        // The length of the age text and the width it needs are inputs of the layout, so they are
        // read after the panel has been styled.
        auto* leeftijd = qobject_cast<QLabel*>(W("_AGE"));
        const std::vector<PersoonIndeling::Plek> plekken = PersoonIndeling::Bovenpaneel(
            objStyle::FontScale(), Regel(paneel), paneel->width(), static_cast<int>(leeftijd->text().size()),
            leeftijd->sizeHint().width());
        // The first row is then fitted to the surname box (no online-result button here).
        const auto plek = [&plekken](const char* naam) {
            // An unknown name is reported as a failure and gives an empty place, so that the test
            // goes on and shows its other differences too.
            for (const PersoonIndeling::Plek& p : plekken)
                if (QLatin1String(p.naam) == QLatin1String(naam)) return p;
            ADD_FAILURE() << naam;
            return PersoonIndeling::Plek{};
        };
        // Everything the second calculation needs comes from the first one, apart from the panel's
        // width, so the two steps cannot work from different measures.
        PersoonIndeling::EersteRijMaten m;
        m.paneelBreedte = paneel->width();
        m.codeLinks = plek("_CODE").links;
        m.boven = plek("_CODE").boven;
        m.hoogte = plek("_CODE").hoogte;
        m.geslacht = plek("_SEX").breedte;
        m.plaatje = plek("imgGeslacht").breedte;
        m.leeftijd = plek("_AGE").breedte;
        m.achternaam = plek("_SURN").breedte;
        // The right edge is the left edge plus the width, so it is the first column after the box.
        m.voorvoegselRechts = plek("_NAMEPREF").links + plek("_NAMEPREF").breedte;
        std::vector<PersoonIndeling::Plek> verwacht = PersoonIndeling::EersteRij(m);
        for (const PersoonIndeling::Plek& p : plekken) {
            // Stops at the first caption of the death lines, so the test depends on the order of
            // the list: whatever follows that caption is left out.
            if (QLatin1String(p.naam).startsWith(QLatin1String("LblOvl")))
                break; // the lines below may move up
            // Places on the first row are skipped because EersteRij has already supplied them.
            // LblCode shares that top but is still taken from the list.
            if (p.boven != m.boven || QLatin1String(p.naam) == QLatin1String("LblCode"))
                verwacht.push_back(p);
        }
        // Every control on its line's top and height, not left of its place; a
        // caption never cut, the controls after it moved along. Where the
        // captions fit, each control stands exactly in its place.
        for (const PersoonIndeling::Plek& p : verwacht) {
            QWidget* w = W(p.naam);
            ASSERT_NE(w, nullptr) << p.naam;
            EXPECT_EQ(w->y(), p.boven) << p.naam;
            EXPECT_EQ(w->height(), p.hoogte) << p.naam;
            EXPECT_GE(w->x(), p.links) << p.naam;
            EXPECT_GE(w->height(), w->minimumSizeHint().height()) << p.naam;
            if (qobject_cast<QLabel*>(w) && !qobject_cast<QLabel*>(w)->text().isEmpty())
                EXPECT_GE(w->width(), w->sizeHint().width()) << p.naam;
            // Stays true when no caption on this line, from the left up to and including the
            // control itself, needs more than its planned width. One that is too wide further left
            // would have moved this control, and then the exact rectangle does not hold.
            bool gepast = true;
            for (const PersoonIndeling::Plek& q : verwacht)
                if (q.boven == p.boven && q.links <= p.links && qobject_cast<QLabel*>(W(q.naam)) &&
                    W(q.naam)->sizeHint().width() > q.breedte)
                    gepast = false;
            if (gepast)
                EXPECT_EQ(w->geometry(), QRect(p.links, p.boven, p.breedte, p.hoogte))
                    << p.naam << " at width " << paneel->width();
        }
        EXPECT_LE(W("_CODE")->geometry().right(), W("_SURN")->geometry().right());
    }
}

// Checks the order of the four family panels and how the splitter shares out height when one of
// them would fall below its minimum.
TEST_F(PaginaIndelingTest, FamilyPanelsStandStackedBesideThePagesAndKeepTheirLeastHeight)
{
    Open();
    Venster().resize(1200, 760);
    QApplication::processEvents();
    auto* stapel = qobject_cast<QSplitter*>(W("splitGezin"));
    ASSERT_NE(stapel, nullptr);
    // Partners, children, parents and family from the top, right of the pages.
    const char* const volgorde[] = {"PnlPartner", "PnlKinderen", "PnlOuder", "PnlGezin"};
    ASSERT_EQ(stapel->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stapel->widget(i), W(volgorde[i])) << volgorde[i];
    // Mapped to the window, so that the comparison does not depend on which parent a panel has.
    for (int i = 1; i < 4; ++i)
        EXPECT_GT(W(volgorde[i])->mapTo(&Venster(), QPoint()).y(),
                  W(volgorde[i - 1])->mapTo(&Venster(), QPoint()).y());
    QWidget* familie = W("PnlFamilie");
    EXPECT_GE(familie->mapTo(&Venster(), QPoint()).x(),
              Venster().PageMain->mapTo(&Venster(), QPoint()).x() + Venster().PageMain->width());
    EXPECT_TRUE(familie->isVisible());
    // Guarantees room for the sizes set below; with less height the splitter would have to shrink
    // panels for another reason than the one under test.
    ASSERT_GE(stapel->height(), 4 * 100);

    // The partners panel dragged to 20: 32, the children panel gives the 12.
    stapel->setSizes({100, 100, 100, stapel->height() - 300 - 3 * stapel->handleWidth()});
    QApplication::processEvents();
    // Read back instead of assumed, since a splitter may adjust the sizes it is given. The
    // expectations below are relative to these.
    const QList<int> start = stapel->sizes();
    stapel->setSizes({20, start[1] + start[0] - 20, start[2], start[3]});
    QApplication::processEvents();
    // Only the pair at the dragged edge changes and its sum stays the same. Starting from 100 and
    // 100, the request for 20 and 180 becomes 32 and 168.
    EXPECT_EQ(stapel->sizes(), (QList<int>{32, start[1] + start[0] - 32, start[2], start[3]}));

    // The family panel below 32 takes from the parents panel above it.
    stapel->setSizes({start[0], start[1], start[2] + start[3] - 10, 10});
    QApplication::processEvents();
    // The same rule from the other side: the last panel has no neighbour below it, so the missing
    // 22 comes from the panel above.
    EXPECT_EQ(stapel->sizes(), (QList<int>{start[0], start[1], start[2] + start[3] - 32, 32}));

    // A lower window shrinks them, never one below 32 while there is room.
    Venster().resize(1200, 560);
    QApplication::processEvents();
    for (int h : stapel->sizes())
        EXPECT_GE(h, PersoonIndeling::kMinimumFamilie);
}

// Switches the note panel off and on again for both pages, and checks that the upper panel then
// gets its computed height back instead of what the splitter had while the note was hidden.
TEST_F(PaginaIndelingTest, NotePanelsFollowTheSettingAndComeBackAtTwoThirds)
{
    Nsprogrammasettings::ProgramSettings.MainScreen.ScreenHeight = 700;
    Nsprogrammasettings::ProgramSettings.MainScreen.PanelLeftHeight = 450;
    TFrmPersoonPaginas& p = Open();
    const struct
    {
        const char* pagina;
        const char* splitter;
        // Also yields the name of the panel's caption, by adding "Kop": pnlOverlijdenNotitie gives
        // pnlOverlijdenNotitieKop.
        const char* notitie;
        const char* boven;
        const char* getuigenKop;
        // Refreshes the page after the setting has changed; setting the flag alone does not touch
        // the panels in this test.
        void (TFrmPersoonPaginas::*ververs)();
    } paginas[] = {
        {"TabPersOverlijden", "splitOverlijden", "pnlOverlijdenNotitie", "pnlOverlijdenTop",
         "pnlOverlijdenGetuigenKop", &TFrmPersoonPaginas::VerversOverlijden},
        {"TabPersGeboorte", "splitGeboorteBottom", "pnlGeboorteNotitie", "pnlGeboorteTop", "pnlGeboorteGetuigenKop",
         &TFrmPersoonPaginas::VerversGeboorte},
    };
    for (const auto& g : paginas) {
        SCOPED_TRACE(g.pagina);
        Venster().PageMain->setCurrentWidget(W(g.pagina));
        // Room for both panels, whatever the screen.
        Venster().resize(1000, 1100);
        QApplication::processEvents();
        auto* splitter = qobject_cast<QSplitter*>(W(g.splitter));
        QWidget* notitie = W(g.notitie);
        ASSERT_TRUE(splitter && notitie);

        nsStirwenSettings::PreferencesScreenMain.ShowNote = false;
        (p.*g.ververs)();
        EXPECT_TRUE(notitie->isHidden());
        // QSplitter reports size 0 for a hidden widget, so the upper panel has the whole height
        // here.
        EXPECT_EQ(splitter->sizes().at(1), 0);

        nsStirwenSettings::PreferencesScreenMain.ShowNote = true;
        (p.*g.ververs)();
        // Showing the panel again leaves layout events waiting, and the sizes are right only after
        // these have run.
        QApplication::processEvents();
        EXPECT_FALSE(notitie->isHidden());
        const int verwacht = PersoonIndeling::OverlijdenBovenHoogte(450, W(g.boven)->minimumHeight());
        // Without room for both panels the splitter could not give the upper one its exact height,
        // and the comparison after this would fail for the wrong reason.
        ASSERT_GT(splitter->height(), verwacht + notitie->minimumSizeHint().height());
        EXPECT_EQ(splitter->sizes().at(0), verwacht);
        // Bold captions of the witness and note panels.
        EXPECT_TRUE(qobject_cast<QLabel*>(W((std::string(g.notitie) + "Kop").c_str()))->font().bold());
        EXPECT_TRUE(qobject_cast<QLabel*>(W(g.getuigenKop))->font().bold());
    }
}

// Runs the four combinations of note and setting; just the one with both present gives an image.
TEST_F(PaginaIndelingTest, DeathTabShowsItsImageOnlyForANoteWithTheSettingOn)
{
    TFrmPersoonPaginas& p = Open();
    QWidget* pagina = W("TabPersOverlijden");
    auto* memo = qobject_cast<QPlainTextEdit*>(W("_DEATNOTE"));
    ASSERT_TRUE(pagina && memo);
    struct Geval
    {
        const char* notitie;
        bool instelling;
        // Below 0 means no image, otherwise it is the index of the image.
        int beeld;
    } gevallen[] = {{"", true, -1}, {"ziekte", true, 1}, {"ziekte", false, -1}, {"", false, -1}};
    for (const Geval& g : gevallen) {
        memo->setPlainText(QString::fromUtf8(g.notitie));
        nsStirwenSettings::PreferencesScreen.ShowTabNote = g.instelling;
        p.VerversOverlijden();
        // A property that was never set reads as 0 here, which matches neither expected value, so
        // a page that was not refreshed is noticed.
        EXPECT_EQ(pagina->property("ImageIndex").toInt(), g.beeld) << g.notitie << " " << g.instelling;
        EXPECT_EQ(Venster().PageMain->tabIcon(Venster().PageMain->indexOf(pagina)).isNull(), g.beeld < 0);
    }
}

TEST_F(PaginaIndelingTest, PagesStandInTheirOrderAndAChosenPageIsRemembered)
{
    Open();
    QTabWidget* pages = Venster().PageMain;
    // The position matters beyond its looks: the remembered page is stored as an index, so moving
    // a page would make a stored number point to another one.
    EXPECT_EQ(pages->indexOf(W("TabPersOverlijden")), 3);
    EXPECT_EQ(pages->indexOf(W("TabDiversen")), 7);
    EXPECT_EQ(pages->indexOf(W("TabDebug")), 8);
    EXPECT_EQ(pages->indexOf(W("TabOnlineInformatie")), 9);
    // Given to the page before it is chosen, since the tab widget takes over the help context of
    // the page at the moment it becomes current.
    ZetHelpContext(W("TabPersOverlijden"), 4711);
    pages->setCurrentIndex(3);
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.MainScreen.TabCurrent, 3);
    EXPECT_EQ(HelpContext(pages), 4711);
    pages->setCurrentIndex(0);
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.MainScreen.TabCurrent, 0);
}

// Deliberately does not call Open, so that the page change is handled while the window has no tree
// and no person.
TEST_F(PaginaIndelingTest, PageChosenWithoutATreeIsRemembered)
{
    TFrmPersoon& w = Venster();
    ASSERT_EQ(w.Boom(), nullptr);
    const int index = w.PageMain->indexOf(W("TabPersOverlijden"));
    ASSERT_GE(index, 0);
    w.PageMain->setCurrentIndex(index);
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.MainScreen.TabCurrent, index);
    EXPECT_EQ(w.Boom(), nullptr);
}

// Builds a small window by hand with fields at three places: directly in it, in a plain panel, and
// in a panel marked as a frame.
TEST(WisVelden, EmptiesTheFieldsOfTheOwnerButNotThoseOfAFrameInIt)
{
    QWidget venster;
    auto* direct = new QLineEdit(QStringLiteral("a"), &venster);
    auto* paneel = new QWidget(&venster);
    auto* genest = new QLineEdit(QStringLiteral("b"), paneel);
    auto* memo = new QPlainTextEdit(QStringLiteral("c"), paneel);
    auto* kader = new QWidget(&venster);
    // The class name set here is the sole difference between this panel and the plain one above,
    // so it is what keeps the field inside from being emptied.
    ZetVclClassName(kader, QStringLiteral("TFrame"));
    auto* inKader = new QLineEdit(QStringLiteral("d"), kader);
    auto* label = new QLabel(QStringLiteral("e"), &venster);
    TFrmPersoon::WisVelden(&venster);
    EXPECT_TRUE(direct->text().isEmpty());
    EXPECT_TRUE(genest->text().isEmpty());
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_EQ(inKader->text(), QStringLiteral("d"));
    EXPECT_EQ(label->text(), QStringLiteral("e"));
}

TEST_F(PaginaIndelingTest, ClosingTheTreeEmptiesTheFields)
{
    TFrmPersoonPaginas& p = Open();
    auto* naam = Veld<QLineEdit>(p, "_SURN");
    // Without text in the field beforehand, the check after closing would pass without proving
    // anything.
    ASSERT_FALSE(naam->text().isEmpty());
    Venster().SluitStamboom();
    EXPECT_TRUE(naam->text().isEmpty());
}

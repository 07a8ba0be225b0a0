// The main window with a tree open fits a 1366 x 768 screen on every page,
// labels every field with a caption (never a field code) and cuts no text.

#include "PersoonPaginasFixture.h"

#include "settings/nsStirwenSettings.h"
#include "support/Passen.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/relatie/TDlgRelatie.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>

#include <algorithm>

namespace {

// Adds one thing to the person pages fixture: a walk that makes each visible page current before
// it is measured. Tests call Open first when they need a tree.
class VensterPassenTest : public PersoonPaginasTest
{
protected:
    // Calls check on every page of the person pages that has a tab shown.
    template <class Check> void OpElkePagina(const Check& check)
    {
        // A failed assertion leaves only this helper. The test is marked as failed, but the caller
        // goes on with its next statement.
        auto* paginas = Venster().findChild<QTabWidget*>(QStringLiteral("PageMain"));
        ASSERT_NE(paginas, nullptr);
        for (int i = 0; i < paginas->count(); ++i) {
            if (!paginas->isTabVisible(i)) continue;
            paginas->setCurrentIndex(i);
            // A page change leaves layout work in the event queue; without handling it the check
            // could measure sizes from before the change.
            QApplication::processEvents();
            check(paginas->widget(i)->objectName());
        }
    }
};

TEST_F(VensterPassenTest, FitsTheScreenOnEveryPageAlsoWithThePersonList)
{
    Open();
    TFrmPersoon& w = Venster();
    const QSize scherm(1366, 768);
    OpElkePagina([&](const QString& pagina) {
        // The minimum the layouts ask for decides whether the window can fit, not the size it
        // happens to have now.
        const QSize nodig = w.minimumSizeHint();
        EXPECT_LE(nodig.width(), scherm.width()) << pagina.toStdString();
        EXPECT_LE(nodig.height(), scherm.height()) << pagina.toStdString();
    });
    // The panel is shown after the walk, so its width is measured on top of what the last visible
    // page needs.
    auto* lijst = w.findChild<QWidget*>(QStringLiteral("PnlLinks"));
    ASSERT_NE(lijst, nullptr);
    lijst->show();
    QApplication::processEvents();
    EXPECT_LE(w.minimumSizeHint().width(), scherm.width());
    EXPECT_LE(w.minimumSizeHint().height(), scherm.height());
    // Kept on the screen it opens on: never larger than its available area
    // unless its minimum is.
    const QRect vrij = w.screen()->availableGeometry();
    // Either the window fits the free area or it is exactly at its minimum. With 800 pixels free
    // and a minimum of 1200, a width of 1200 passes and 1201 does not.
    EXPECT_TRUE(w.width() <= vrij.width() || w.width() == w.minimumSizeHint().width());
    EXPECT_TRUE(w.height() <= vrij.height() || w.height() == w.minimumSizeHint().height());
}

TEST_F(VensterPassenTest, FitsTheScreenWithoutATree)
{
    TFrmPersoon& w = Venster();
    w.show();
    QApplication::processEvents();
    const QSize nodig = w.minimumSizeHint();
    EXPECT_LE(nodig.width(), passen::kScherm.width());
    EXPECT_LE(nodig.height(), passen::kScherm.height());
}

TEST_F(VensterPassenTest, NoFieldCodeIsALabelAndNoMenuItemReadsItsName)
{
    // A reference, so the paths land in the shared settings themselves. They are set before Open
    // because the captions checked at the end, such as Kwartierstaat for Kwartierstaat.qsj, have
    // to be there without a further step.
    auto& sjablonen = nsStirwenSettings::PreferencesReportPath;
    sjablonen.TextAncestor = m_dir.FilePath(QStringLiteral("Kwartierstaat.qsj"));
    sjablonen.TextTreeRoot = m_dir.FilePath(QStringLiteral("Persoonskaart.qsj"));
    sjablonen.TextDecendant = m_dir.FilePath(QStringLiteral("Genealogie.qsj"));
    sjablonen.GraphicAncestor = m_dir.FilePath(QStringLiteral("Waaier.qsj"));
    sjablonen.GraphicDecendant = m_dir.FilePath(QStringLiteral("Boom.qsj"));
    Open();
    TFrmPersoon& w = Venster();
    OpElkePagina(
        [&](const QString& pagina) { EXPECT_EQ(passen::Codes(w), QStringList()) << pagina.toStdString(); });
    QStringList namen;
    // Actions without an object name are skipped, as an empty text would equal an empty name. The
    // names are gathered first, so that a failure lists all of them at once.
    for (const QAction* a : w.findChildren<QAction*>())
        if (!a->objectName().isEmpty() && a->text() == a->objectName()) namen.append(a->objectName());
    EXPECT_EQ(namen, QStringList());
    // The standard reports are captioned after their templates from the start.
    for (const auto& [naam, tekst] :
         {std::pair{"Voorgeslacht1", "Kwartierstaat"}, std::pair{"Persoonskaart1", "Persoonskaart"},
          std::pair{"Nageslacht1", "Genealogie"}, std::pair{"Voorgeslacht2", "Waaier"},
          std::pair{"Nageslachtgrafisch1", "Boom"}}) {
        auto* item = w.findChild<QAction*>(QString::fromLatin1(naam));
        ASSERT_NE(item, nullptr) << naam;
        EXPECT_EQ(item->text(), QString::fromLatin1(tekst)) << naam;
    }
}

TEST_F(VensterPassenTest, NoTextIsCutAndEveryToolButtonShowsSomething)
{
    Open();
    TFrmPersoon& w = Venster();
    // Comparing with an empty list makes the failure message show the texts that were found,
    // together with the page they were found on.
    OpElkePagina([&](const QString& pagina) {
        EXPECT_EQ(passen::Afgesneden(w), QStringList()) << pagina.toStdString();
    });
    EXPECT_EQ(passen::KaleKnoppen(w), QStringList());
    // The family and settings buttons read their commands.
    for (const auto& [naam, tekst] :
         {std::pair{"ButGotoVader", "Vader"}, std::pair{"ButInstellingen", "Instellingen"}}) {
        auto* knop = w.findChild<QToolButton*>(QString::fromLatin1(naam));
        ASSERT_NE(knop, nullptr) << naam;
        EXPECT_EQ(knop->text(), QString::fromLatin1(tekst));
        // A button narrower than its size hint would have too little room for its caption.
        EXPECT_GE(knop->width(), knop->sizeHint().width()) << naam;
    }
}

// The four name boxes by line, then from left to right, with their placeholders.
QStringList NaamVolgorde(std::initializer_list<QLineEdit*> vakken)
{
    // The elements of an initializer list are const and cannot be sorted, so the pointers are
    // copied.
    std::vector<QLineEdit*> op(vakken);
    // Positions are taken relative to the window, because boxes with different parents have
    // coordinates that do not compare. The ordering relies on lines lying more than half a box
    // height apart: at a height of 24, tops at 100 and 104 make one line, tops at 100 and 130 make
    // two.
    std::sort(op.begin(), op.end(), [](QLineEdit* a, QLineEdit* b) {
        const QPoint pa = a->mapTo(a->window(), QPoint(0, 0));
        const QPoint pb = b->mapTo(b->window(), QPoint(0, 0));
        // Boxes of one line share their top within a few pixels.
        if (std::abs(pa.y() - pb.y()) > a->height() / 2) return pa.y() < pb.y();
        return pa.x() < pb.x();
    });
    QStringList uit;
    for (QLineEdit* e : op)
        uit.append(e->placeholderText());
    return uit;
}

TEST_F(VensterPassenTest, NameBoxesStandInTheSameOrderWithTheSamePlaceholdersOnPageAndDialog)
{
    TFrmPersoonPaginas& p = Open();
    QApplication::processEvents();
    const QStringList verwacht = {QStringLiteral("Achternaam"), QStringLiteral("Tussenvoegsel(s)"),
                                  QStringLiteral("Voornamen"), QStringLiteral("Roepnaam")};
    // The boxes are handed over in the reverse of the expected order, so the right result can come
    // only from where they stand in the window. The dialog's boxes below are passed in the same
    // way.
    EXPECT_EQ(NaamVolgorde({Veld<QLineEdit>(p, "_NAMENICK"), Veld<QLineEdit>(p, "_NAMEFIRS"),
                            Veld<QLineEdit>(p, "_NAMEPREF"), Veld<QLineEdit>(p, "_SURN")}),
              verwacht);
    // The surname and first names are the wider boxes, under each other.
    EXPECT_EQ(Veld<QLineEdit>(p, "_SURN")->x(), Veld<QLineEdit>(p, "_NAMEFIRS")->x());
    EXPECT_GT(Veld<QLineEdit>(p, "_SURN")->width(), Veld<QLineEdit>(p, "_NAMEPREF")->width());

    TDlgRelatie dialoog;
    dialoog.Boom = Venster().Boom();
    dialoog.show();
    QApplication::processEvents();
    const auto vak = [&](const char* naam) {
        return dialoog.findChild<QLineEdit*>(QString::fromLatin1(naam));
    };
    EXPECT_EQ(NaamVolgorde({vak("EdtRoepnaam"), vak("EdtVoornaam"), vak("EdtTussenvoegsel"), vak("EdtNaam")}),
              verwacht);
    dialoog.hide();
}

TEST_F(VensterPassenTest, ALongParentNameGetsAColumnAsWideAsItsText)
{
    TFrmPersoonPaginas& p = Open(40);
    // Any person with parents will do; 0 means that the tree has none. The parents grid is read
    // right after this, so it has to be showing this child by then.
    const std::uint32_t kind = ToonEerste([](PersonComplete& m) { return !m.Ouders.empty(); });
    ASSERT_NE(kind, 0u);
    TAdvStringGrid* ouders = p.Grid(QStringLiteral("GrdOuder"));
    // Cells are addressed by column and then row: column 2 of the first row below the heading
    // holds the person number of a parent.
    const auto ouder = static_cast<std::uint32_t>(ouders->Ints(2, 1));
    ASSERT_NE(ouder, 0u);
    TFrmPersoon& w = Venster();
    w.GaNaarPersoon(ouder, false);
    // Sixty times a wide letter, to get a name that a column of ordinary width would not hold.
    const QString lang = QString(60, QLatin1Char('W'));
    auto* achternaam = Veld<QLineEdit>(p, "_SURN");
    // Setting the text moves no focus, so the enter and exit steps of the field are called by hand
    // around the edit.
    p.VeldEnter(achternaam);
    achternaam->setText(lang);
    p.VeldExit(achternaam);
    // Going back to the child fills the parents grid again, now with the long name.
    w.GaNaarPersoon(kind, false);
    QApplication::processEvents();
    // The name may stand in either of the first two parent rows. It is asserted first, as the
    // width would prove nothing about a grid that does not show it.
    ASSERT_TRUE(ouders->DisplayText(1, 1).contains(lang) || ouders->DisplayText(1, 2).contains(lang));
    // Measured in the bold form of the grid's font, so the column must have room for the name when
    // it is drawn in bold.
    QFont vet = ouders->font();
    vet.setBold(true);
    EXPECT_GE(ouders->ColWidths(1), QFontMetrics(vet).horizontalAdvance(lang));
    // A short list still fills the grid.
    EXPECT_GE(ouders->ColWidths(1) + ouders->ColWidths(0), ouders->viewport()->width());
}

} // namespace

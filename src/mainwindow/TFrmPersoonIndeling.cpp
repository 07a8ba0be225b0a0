// The person window's geometry and colours: the style for the font size, the
// widths that follow the panels, the colours of the settings, the emptying of
// the fields and the page switching.

#include "mainwindow/PersoonPaginasKoppeling.h"
#include "mainwindow/TFrmPersoon.h"

#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "ui/VclColors.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/persoon/PersoonIndeling.h"
#include "ui/persoon/TFrmPersoonPaginas.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

#include <utility>

using Nsprogrammasettings::ProgramSettings;

namespace {

TFrmPersoonPaginas* PaginasVan(const TFrmPersoon& venster)
{
    return venster.findChild<TFrmPersoonPaginas*>();
}

void ZetBasis(QWidget* w, const QColor& kleur)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, kleur);
    w->setPalette(p);
}

} // namespace

// ---- style

void TFrmPersoon::ApplyStyle()
{
    StirwenForm::ApplyStyle();
    // The right-hand panel is hidden while its pages are laid out and then gets
    // its visibility back.
    const bool zichtbaar = PnlAlignRechts && !PnlAlignRechts->isHidden();
    if (PnlAlignRechts) PnlAlignRechts->hide();
    StijlBovenpaneel();
    if (TFrmPersoonPaginas* paginas = PaginasVan(*this)) paginas->GeboorteIndeling();
    if (TFrmPersoonPaginas* paginas = PaginasVan(*this)) paginas->RelatieTabIndeling();
    StijlOverlijden();
    if (TFrmPersoonPaginas* paginas = PaginasVan(*this)) paginas->DiversenIndeling();
    if (PnlAlignRechts) {
        PnlAlignRechts->show();
        PnlAlignRechts->setVisible(zichtbaar);
    }
}

void TFrmPersoon::StijlBovenpaneel()
{
    if (TFrmPersoonPaginas* paginas = PaginasVan(*this)) paginas->BovenpaneelIndeling();
}

void TFrmPersoon::StijlOverlijden()
{
    if (TFrmPersoonPaginas* paginas = PaginasVan(*this)) paginas->OverlijdenIndeling();
}

void TFrmPersoon::VerversOverlijden()
{
    if (TFrmPersoonPaginas* paginas = PaginasVan(*this)) paginas->VerversOverlijden();
}

void TFrmPersoon::dpGezinResize()
{
    if (TFrmPersoonPaginas* paginas = PaginasVan(*this)) paginas->GezinResize();
}

// ---- widths that follow the panels

void TFrmPersoon::SchikIndeling()
{
    const auto grid = [this](const char* naam) {
        return qobject_cast<TAdvStringGrid*>(Control(QString::fromLatin1(naam)));
    };
    TFrmPersoonPaginas* paginas = PaginasVan(*this);
    // The parents, partners, children and family grids: the name column fills the grid.
    if (paginas) paginas->FamilieKolommenIndelen();
    // The witness and group grids: one column over the whole width.
    for (const char* naam :
         {"GrdGetuigen", "GrdHuwGetuigen", "GrdOvlGetuigen", "GrdWasGetuige", "GrdGroep", "GrdGroepPersonen"})
        if (TAdvStringGrid* g = grid(naam)) g->ZetColWidth(0, std::max(1, g->viewport()->width()));
    // The relatives and the life course: the first column as the user left it.
    const auto& scherm = ProgramSettings.MainScreen;
    const std::pair<const char*, int> eerste[] = {{"GrdVerwanten", scherm.RelationshipWidth},
                                                  {"GrdVerwantenLeft", scherm.RelationshipLeftColumnWidth},
                                                  {"GrdVerwantenRight", scherm.RelationshipRightColumnWidth},
                                                  {"GrdLevensloop", scherm.ChronologyColumnWidth}};
    for (const auto& [naam, breedte] : eerste) {
        TAdvStringGrid* g = grid(naam);
        if (!g || g->ColCount() < 2) continue;
        g->ZetColWidth(0, std::max(1, breedte));
        g->ZetColWidth(1, std::max(1, g->viewport()->width() - g->ColWidths(0)));
    }
    if (paginas) paginas->FeitKolommenIndelen();
    // The geometry of the window, taken only from a window that is shown and
    // has finished starting (a hidden window has no place of its own yet).
    if (!m_starten && isVisible()) {
        auto& s = ProgramSettings.MainScreen;
        s.ScreenTop = x();
        s.ScreenLeft = y();
        s.ScreenHeight = height();
        s.ScreenWidth = width();
        s.PanelLeftWidth = PnlLinks->width();
        s.PanelLeftHeight = PnlLinks->height();
        s.PanelCenterWidth = PnlMidden->width();
        s.PanelCenterHeight = PnlMidden->height();
        const auto paneel = [this](const char* naam) {
            return qobject_cast<QWidget*>(Control(QString::fromLatin1(naam)));
        };
        if (QWidget* w = paneel("pnlChronologie")) {
            s.MaterialWidth = w->width();
            s.PersonPanelTop = w->height();
        }
        const std::pair<const char*, std::int32_t Nsprogrammasettings::TMainScreen::*> hoogten[] = {
            {"PnlTabHuwelijk", &Nsprogrammasettings::TMainScreen::MarriagePanelTop},
            {"pnlOverlijdenTop", &Nsprogrammasettings::TMainScreen::DeathPanelTop},
            {"pnlFeitFeit", &Nsprogrammasettings::TMainScreen::FactPanelTop},
            {"Panel3", &Nsprogrammasettings::TMainScreen::RelationshipPanelTop},
            {"pnlGroep", &Nsprogrammasettings::TMainScreen::GroupPanelTop}};
        for (const auto& [naam, sleutel] : hoogten)
            if (QWidget* w = paneel(naam)) s.*sleutel = w->height();
    }
    // The first line of the top panel: code, sex, age and the online-result button.
    if (paginas) paginas->EersteRijIndeling();
    // The death place as wide as the burial place.
    auto* dood = qobject_cast<QWidget*>(Control(QStringLiteral("_DEATPLAC")));
    auto* graf = qobject_cast<QWidget*>(Control(QStringLiteral("_BURIPLAC")));
    if (dood && graf && dood->parentWidget() && !dood->parentWidget()->layout())
        dood->resize(graf->width(), dood->height());
}

// ---- colours

void TFrmPersoon::ZetVeldKleuren()
{
    const auto& kleuren = nsStirwenSettings::PreferencesScreen;
    const QColor selectie = TColorToQColor(kleuren.ColorSelection);
    const QColor achtergrond =
        kleuren.ColorIncludeLists ? TColorToQColor(kleuren.ColorSecondary) : TColorToQColor(clBtnFace);
    for (const char* naam : {"GrdOuder", "GrdPartner", "GrdKind", "GrdGezin", "GrdGetuigen", "GrdHuwGetuigen",
                             "GrdOvlGetuigen", "GrdFeit", "GrdVerwanten", "GrdGroep", "GrdGroepPersonen"}) {
        auto* g = qobject_cast<QWidget*>(Control(QString::fromLatin1(naam)));
        if (!g) continue;
        QPalette p = g->palette();
        p.setColor(QPalette::Highlight, selectie);
        p.setColor(QPalette::Base, achtergrond);
        g->setPalette(p);
    }
    const QColor primair = TColorToQColor(kleuren.ColorPrimary);
    for (QLineEdit* e : findChildren<QLineEdit*>())
        ZetBasis(e, primair);
    for (QPlainTextEdit* m : findChildren<QPlainTextEdit*>())
        ZetBasis(m, primair);
    const QColor secundair = TColorToQColor(kleuren.ColorSecondary);
    for (const char* naam : {"_CODE", "_NOTE", "_BIRTNOTE", "_RELANOTE", "_DEATNOTE", "_PERMNOTE"})
        if (auto* w = qobject_cast<QWidget*>(Control(QString::fromLatin1(naam)))) ZetBasis(w, secundair);
    if (auto* w = qobject_cast<QWidget*>(Control(QStringLiteral("MemoDebug")))) ZetBasis(w, Qt::black);
    const QColor kader = TColorToQColor(kleuren.ColorFrame);
    for (const char* naam :
         {"splitLevensloop", "pnlFeitFeit", "pnlFeitGetuige", "pnlGroep", "pnlGroepPersonen"})
        if (auto* w = qobject_cast<QWidget*>(Control(QString::fromLatin1(naam)))) {
            QPalette p = w->palette();
            p.setColor(QPalette::Window, kader);
            w->setPalette(p);
        }
    ZetVoortgangKleuren();
}

void TFrmPersoon::WisVelden(QObject* eigenaar)
{
    if (!eigenaar) return;
    for (QObject* kind : eigenaar->children()) {
        if (auto* e = qobject_cast<QLineEdit*>(kind)) {
            e->clear();
            continue;
        }
        if (auto* m = qobject_cast<QPlainTextEdit*>(kind)) {
            m->clear();
            continue;
        }
        // A frame or window of its own owns its fields: they are not visited.
        if (qobject_cast<StirwenForm*>(kind) || VclClassName(kind) == QLatin1String("TFrame") ||
            dynamic_cast<PersonenlijstKader*>(kind))
            continue;
        WisVelden(kind);
    }
}

// ---- page switching

void TFrmPersoon::PageMainChange(int index)
{
    QWidget* pagina = PageMain->widget(index);
    if (!pagina) return;
    ZetHelpContext(PageMain, HelpContext(pagina));
    // Only a page the user clicked takes the focus: a page chosen on entering a
    // field (AutomaticTab) leaves it in that field.
    if (PageMain->tabBar()->property("Geklikt").toBool()) {
        PageMain->tabBar()->setProperty("Geklikt", false);
        pagina->setFocus();
    }
    ProgramSettings.MainScreen.TabCurrent = index;
    // A change the pages made themselves (leaving the hidden relation page)
    // keeps their memory of that page.
    if (TFrmPersoonPaginas* paginas = PaginasVan(*this); paginas && !paginas->PaginaZelf())
        paginas->VergeetRelatiePagina();
    // During a rebuild the rebuild itself refreshes the screen at its end.
    if (m_boom && !Vullen) VerversScherm();
    SplitLeftRightMoved();
}

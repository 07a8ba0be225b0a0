// The layout rules of the person pages: where the controls of the top panel,
// the field pages and the relation page stand for the font size and the
// panels' sizes, the heights of the family panels and the grids' columns.

#include "ui/persoon/TFrmPersoonPaginas.h"

#include "personmodel/PersonComplete.h"
#include "settings/Nsprogrammasettings.h"
#include "tags/TagTable.h"
#include "ui/StirwenForm.h"
#include "ui/grid/GridMarkup.h"
#include "ui/grid/GridRenderer.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/grid/TAdvStringGridRooster.h"
#include "ui/persoon/PersoonIndeling.h"
#include "ui/persoon/PersoonPaginaBeschrijving.h"
#include "ui/persoon/PersoonPaginasDelen.h"
#include "ui/persoon/RelatiePagina.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTabWidget>
#include <QLabel>
#include <QScrollBar>
#include <QSplitter>

#include <algorithm>
#include <map>

namespace {

// The designed width of the column of family panels.
constexpr int kGezinBreedte = 260;

} // namespace

namespace PersoonPaginasDelen {

// Column 1 of a family grid fills the grid and is at least as wide as its
// longest cell (drawn bold when it is the current cell), so a long name is
// scrolled to, never cut.
void FamilieKolomBreedte(TAdvStringGrid* grid)
{
    QFont vet = grid->font();
    vet.setBold(true);
    GridRenderer::FontCache letters(vet);
    int langste = 0;
    for (int rij = 0; rij < grid->RowCount(); ++rij) {
        const GridMarkup::Document cel = GridMarkup::Parse(grid->DisplayText(1, rij));
        // The grid draws a cell's text 2 pixels in from its left edge.
        langste = std::max(langste, GridRenderer::Lay(cel, letters, grid->GridImages()).size.width() + 4);
    }
    const int ruimte = grid->viewport()->width() - grid->ColWidths(0) - grid->ColWidths(2);
    grid->ZetColWidth(1, std::max(langste, ruimte));
}

} // namespace PersoonPaginasDelen

// ---- the top panel

void TFrmPersoonPaginas::BovenpaneelIndeling()
{
    auto* paneel = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("PnlBoven")));
    if (!paneel || Later(&TFrmPersoonPaginas::BovenpaneelIndeling)) return;
    m_indelen = true;
    const double schaal = objStyle::FontScale();
    const int regel = Regel(paneel);
    const auto* leeftijd = qobject_cast<QLabel*>(m_controls.value(QStringLiteral("_AGE")));
    // The age label is never narrower than its text.
    std::vector<PersoonIndeling::Plek> plekken = PersoonIndeling::Bovenpaneel(
        schaal, regel, paneel->width(), leeftijd ? static_cast<int>(leeftijd->text().size()) : 0,
        leeftijd ? leeftijd->sizeHint().width() : 0);
    // A hidden baptism line moves the death and burial lines up by its height
    // and the 3 pixels above it.
    const auto* doop = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("_BAPTDATE")));
    const int omhoog = doop && doop->isHidden() ? PersoonIndeling::Rijhoogte(schaal, regel) + 3 : 0;
    int overlijden = 0;
    for (const PersoonIndeling::Plek& plek : plekken)
        if (QLatin1String(plek.naam) == QLatin1String("_DEATDATE")) overlijden = plek.boven;
    // The lines shown are placed with their captions grown to their text; a
    // hidden line keeps its places.
    std::vector<PersoonIndeling::Plek> getoond;
    std::vector<PersoonIndeling::Plek> verborgen;
    int onderste = 0;
    for (PersoonIndeling::Plek& plek : plekken) {
        auto* w = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(plek.naam)));
        if (!w) continue;
        if (plek.boven >= overlijden) plek.boven -= omhoog;
        if (w->isHidden()) {
            verborgen.push_back(plek);
            continue;
        }
        getoond.push_back(plek);
        onderste = std::max(onderste, plek.boven + plek.hoogte);
    }
    PlaatsRegels(getoond);
    PlaatsRegels(verborgen);
    // The panel ends 10 pixels below the last line shown.
    paneel->setFixedHeight(onderste + 10);
    // The column of family panels follows the same font scale.
    if (auto* familie = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("PnlFamilie"))))
        familie->setFixedWidth(PersoonIndeling::Maal(schaal, kGezinBreedte));
    m_indelen = false;
    EersteRijIndeling();
}

void TFrmPersoonPaginas::EersteRijIndeling()
{
    auto* paneel = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("PnlBoven")));
    const auto veld = [this](const char* naam) {
        return qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(naam)));
    };
    QWidget* code = veld("_CODE");
    QWidget* geslacht = veld("_SEX");
    QWidget* plaatje = veld("imgGeslacht");
    QWidget* leeftijd = veld("_AGE");
    QWidget* achternaam = veld("_SURN");
    QWidget* voorvoegsel = veld("_NAMEPREF");
    if (!paneel || !code || !geslacht || !plaatje || !leeftijd || !achternaam || !voorvoegsel) return;
    // The online-result button, when the window has put one in the panel.
    auto* knop = paneel->findChild<QWidget*>(QStringLiteral("ButOnlineResult"), Qt::FindDirectChildrenOnly);
    const bool metKnop = knop && !knop->isHidden();
    PersoonIndeling::EersteRijMaten m;
    m.paneelBreedte = paneel->width();
    m.codeLinks = code->x();
    m.boven = code->y();
    m.hoogte = code->height();
    m.geslacht = geslacht->width();
    m.plaatje = plaatje->width();
    m.leeftijd = leeftijd->width();
    m.achternaam = achternaam->width();
    m.voorvoegselRechts = voorvoegsel->x() + voorvoegsel->width();
    if (metKnop)
        m.knop = QFontMetrics(knop->font()).horizontalAdvance(knop->property("text").toString()) + 10;
    for (const PersoonIndeling::Plek& plek : PersoonIndeling::EersteRij(m)) {
        QWidget* w = QLatin1String(plek.naam) == QLatin1String("ButOnlineResult") ? knop : veld(plek.naam);
        if (w) objStyle::SetBounds(w, plek.links, plek.boven, plek.hoogte, plek.breedte);
    }
}

void TFrmPersoonPaginas::FamilieKolommenIndelen()
{
    // Column 0 is a pixel, column 2 hidden, column 1 takes the rest of the grid.
    for (const char* naam : {"GrdOuder", "GrdPartner", "GrdKind", "GrdGezin"}) {
        TAdvStringGrid* grid = Grid(QString::fromLatin1(naam));
        if (!grid) continue;
        grid->ZetColWidth(0, 1);
        grid->ZetColWidth(2, 0);
        PersoonPaginasDelen::FamilieKolomBreedte(grid);
    }
}
// ---- the family panels

void TFrmPersoonPaginas::GezinResizeLater()
{
    if (m_gezinBezig || m_gezinLater) return;
    m_gezinLater = true;
    QMetaObject::invokeMethod(
        this, [this] { GezinResize(); }, Qt::QueuedConnection);
}

void TFrmPersoonPaginas::GezinResize()
{
    m_gezinLater = false;
    auto* stapel = qobject_cast<QSplitter*>(m_controls.value(QStringLiteral("splitGezin")));
    if (!stapel || m_gezinBezig) return;
    const QList<int> nu = stapel->sizes();
    if (nu.size() != 4) return;
    const std::array<int, 4> voor = {nu[0], nu[1], nu[2], nu[3]};
    const std::array<int, 4> na = PersoonIndeling::FamilieHoogten(voor);
    if (na == voor) return;
    // The panels' own resizes during the correction are not looked at again.
    m_gezinBezig = true;
    stapel->setSizes({na[0], na[1], na[2], na[3]});
    m_gezinBezig = false;
}
// ---- the pages of fields over a note

void TFrmPersoonPaginas::PlaatsVeldenPagina(const PersoonPaginaBeschrijving::VeldenPagina& p)
{
    auto* boven = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(p.boven)));
    if (!boven || Later(p.pagina == PersoonPaginaBeschrijving::Geboorte().pagina ? &TFrmPersoonPaginas::GeboorteIndeling
                                                                          : &TFrmPersoonPaginas::OverlijdenIndeling))
        return;
    m_indelen = true;
    const double schaal = objStyle::FontScale();
    const int regel = Regel(boven);
    // The panel is never narrower than its lines at their least widths, the
    // captions grown to their text.
    boven->setMinimumWidth(Rechts(Gegroeid(p.indeling(schaal, regel, 0).plekken)) + 3);
    PlaatsPagina(boven, p.indeling(schaal, regel, boven->width()), p.getuigen);
    m_indelen = false;
}

void TFrmPersoonPaginas::GeboorteIndeling()
{
    PlaatsVeldenPagina(PersoonPaginaBeschrijving::Geboorte());
}

void TFrmPersoonPaginas::OverlijdenIndeling()
{
    PlaatsVeldenPagina(PersoonPaginaBeschrijving::Overlijden());
}

void TFrmPersoonPaginas::PlaatsPagina(QWidget* boven, const PersoonIndeling::Overlijden& indeling,
                                      const char* getuigenPaneel)
{
    const double schaal = objStyle::FontScale();
    PlaatsRegels(indeling.plekken);
    // The fields stand in the upper panel's designed size at least; the
    // witnesses take the rest of the panel below them.
    const int b = PersoonIndeling::Rijhoogte(schaal, Regel(boven));
    boven->setMinimumHeight(std::max(boven->minimumHeight(), indeling.getuigenBoven + 3 * b));
    if (auto* getuigen = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(getuigenPaneel))))
        objStyle::SetBounds(getuigen, getuigen->x(), indeling.getuigenBoven,
                            std::max(1, boven->height() - indeling.getuigenBoven), indeling.getuigenBreedte);
    ZetTabvolgorde(indeling.tabvolgorde);
}

int TFrmPersoonPaginas::PlaatsRegels(std::vector<PersoonIndeling::Plek> plekken)
{
    plekken = Gegroeid(std::move(plekken));
    for (const PersoonIndeling::Plek& plek : plekken)
        if (auto* w = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(plek.naam))))
            objStyle::SetBounds(w, plek.links, plek.boven, plek.hoogte, plek.breedte);
    return Rechts(plekken);
}

std::vector<PersoonIndeling::Plek> TFrmPersoonPaginas::Gegroeid(std::vector<PersoonIndeling::Plek> plekken) const
{
    // A caption wider than its place grows to its text; the controls after it on
    // its line move along, and the last one gives the room back at the panel's edge.
    std::stable_sort(plekken.begin(), plekken.end(), [](const auto& a, const auto& b) {
        return a.boven != b.boven ? a.boven < b.boven : a.links < b.links;
    });
    std::vector<PersoonIndeling::Plek> uit;
    int verschuiving = 0;
    for (std::size_t i = 0; i < plekken.size(); ++i) {
        PersoonIndeling::Plek plek = plekken[i];
        if (i == 0 || plekken[i - 1].boven != plek.boven) verschuiving = 0;
        auto* w = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(plek.naam)));
        if (!w) continue;
        plek.links += verschuiving;
        const int voor = verschuiving;
        const bool opschrift = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w);
        const int nodig = opschrift ? w->sizeHint().width() : 1;
        if (nodig > plek.breedte) {
            verschuiving += nodig - plek.breedte;
            plek.breedte = nodig;
        }
        const bool laatste = i + 1 == plekken.size() || plekken[i + 1].boven != plek.boven;
        if (laatste && voor > 0) plek.breedte = std::max(std::max(1, nodig), plek.breedte - voor);
        uit.push_back(plek);
    }
    return uit;
}

int TFrmPersoonPaginas::Rechts(const std::vector<PersoonIndeling::Plek>& plekken)
{
    int rechts = 0;
    for (const PersoonIndeling::Plek& plek : plekken) rechts = std::max(rechts, plek.links + plek.breedte);
    return rechts;
}

bool TFrmPersoonPaginas::Later(void (TFrmPersoonPaginas::*indelen)())
{
    if (!m_indelen) return false;
    // A size change while another layout runs (a least size set there moves
    // the panels) is laid out once that one is done.
    QMetaObject::invokeMethod(
        this, [this, indelen] { (this->*indelen)(); }, Qt::QueuedConnection);
    return true;
}

int TFrmPersoonPaginas::Regel(const QWidget* ouder)
{
    int regel = 0;
    if (ouder)
        for (const QLineEdit* e : ouder->findChildren<QLineEdit*>())
            regel = std::max(regel, e->minimumSizeHint().height());
    return regel;
}

void TFrmPersoonPaginas::ZetTabvolgorde(const std::vector<const char*>& volgorde)
{
    QWidget* vorige = nullptr;
    for (const char* naam : volgorde) {
        auto* w = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(naam)));
        if (!w) continue;
        if (vorige) QWidget::setTabOrder(vorige, w);
        vorige = w;
    }
}
// ---- the relation page

namespace {

// The parents of the relation page's lines below the panel itself, outer ones
// first: the sub-pages, then the divorce's two panels on the last sub-page.
constexpr const char* kRelatieOuders[] = {"TabTHHOndertrouw", "TabTHHKHuwelijk", "TabTHHOntbintenis",
                                          "pnlBeeindiging", "PnlScheiding"};

} // namespace

void TFrmPersoonPaginas::RelatieTabIndeling()
{
    auto* boven = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("PnlTabHuwelijk")));
    if (!boven || Later(&TFrmPersoonPaginas::RelatieTabIndeling)) return;
    m_indelen = true;
    const double schaal = objStyle::FontScale();
    const int regel = Regel(boven);
    const auto widget = [this](const char* naam) {
        return qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(naam)));
    };
    // The places of the controls in one parent.
    const auto in = [&widget](const std::vector<RelatiePagina::Plek>& plekken, const QWidget* ouder) {
        std::vector<RelatiePagina::Plek> uit;
        for (const RelatiePagina::Plek& plek : plekken)
            if (QWidget* w = widget(plek.naam); w && w != ouder && w->parentWidget() == ouder) uit.push_back(plek);
        return uit;
    };
    // The lines of a parent below the panel, captions grown to their text, for
    // a width of the layout at which they end 3 pixels inside the parent (or
    // at their least widths when the parent is narrower).
    const auto passend = [&](QWidget* ouder, int doel, int boekNodig) {
        const auto regels = [&](int breedte) {
            return Gegroeid(in(RelatiePagina::RelatieTabIndeling(schaal, regel, breedte, boven->height(), boekNodig)
                                   .plekken,
                               ouder));
        };
        // A line's right edge follows the layout's width one for one above its
        // least widths, each line with its own offset: every line is laid out
        // for the width at which it ends where it should.
        const std::vector<RelatiePagina::Plek> eerst = regels(doel);
        std::map<int, int> rechts;
        for (const RelatiePagina::Plek& plek : eerst)
            rechts[plek.boven] = std::max(rechts[plek.boven], plek.links + plek.breedte);
        std::vector<RelatiePagina::Plek> uit;
        for (const auto& [boven, rand] : rechts)
            for (const RelatiePagina::Plek& plek : rand == doel ? eerst : regels(std::max(0, 2 * doel - rand)))
                if (plek.boven == boven) uit.push_back(plek);
        return uit;
    };
    // The least sizes: every parent holds its lines at their least widths; the
    // book holds its sub-pages below its tabs.
    for (const char* naam : {"PnlScheiding", "pnlBeeindiging", "TabTHHOntbintenis", "TabTHHOndertrouw",
                             "TabTHHKHuwelijk"}) {
        QWidget* ouder = widget(naam);
        if (!ouder) continue;
        std::vector<RelatiePagina::Plek> regels = passend(ouder, 0, 0);
        QSize nodig;
        for (const RelatiePagina::Plek& plek : regels) {
            QWidget* w = widget(plek.naam);
            nodig = nodig.expandedTo(QSize(plek.links + std::max(plek.breedte, w->minimumWidth()) + 3,
                                           plek.boven + std::max(plek.hoogte, w->minimumHeight()) + 3));
        }
        ouder->setMinimumSize(nodig);
    }
    const int boekNodig = m_pageHuwelijk ? m_pageHuwelijk->minimumSizeHint().height() : 0;
    const RelatiePagina::Indeling indeling =
        RelatiePagina::RelatieTabIndeling(schaal, regel, boven->width(), boven->height(), boekNodig);
    for (const RelatiePagina::Plek& plek : indeling.plekken) {
        if (QLatin1String(plek.naam) != QLatin1String("PnlTabHuwelijk")) continue;
        // The splitter gives the panel its place; the designed size is its
        // least, or what its own lines and the book need when that is more.
        const int eigen = Rechts(Gegroeid(in(RelatiePagina::RelatieTabIndeling(schaal, regel, 0, 0).plekken, boven)));
        const int boek =
            m_pageHuwelijk ? m_pageHuwelijk->minimumSizeHint().width() + PersoonIndeling::Maal(schaal, 7) : 0;
        boven->setMinimumSize(std::max({plek.breedte, eigen + 3, boek}), plek.hoogte);
    }
    // The panel's own controls (the book and the witnesses among them), then
    // the lines of each parent inside it for the width that parent has now.
    PlaatsRegels(in(indeling.plekken, boven));
    for (const char* naam : kRelatieOuders)
        if (QWidget* ouder = widget(naam)) PlaatsRegels(passend(ouder, ouder->width() - 3, boekNodig));
    TitelBreedte();
    QWidget* vorige = nullptr;
    for (const char* naam : indeling.tabvolgorde) {
        auto* w = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(naam)));
        if (!w) continue;
        if (vorige) QWidget::setTabOrder(vorige, w);
        vorige = w;
    }
    m_indelen = false;
}

void TFrmPersoonPaginas::TitelBreedte()
{
    // The title grows with the form's name, the picture stands right of it.
    auto* titel = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("lblHuwelijk")));
    auto* beeld = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("imgHuwelijk")));
    if (!titel || !beeld) return;
    titel->resize(std::max(titel->width(), titel->sizeHint().width()), titel->height());
    beeld->move(titel->x() + titel->width(), beeld->y());
}
// ---- the page "Diversen"

void TFrmPersoonPaginas::DiversenIndeling()
{
    auto* pagina = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("pnlDiversen")));
    if (!pagina || Later(&TFrmPersoonPaginas::DiversenIndeling)) return;
    m_indelen = true;
    const double schaal = objStyle::FontScale();
    const int regel = Regel(pagina);
    // The groups' places: a group whose captions need more room than designed
    // grows; the groups right of it on the top row move along. Placed when
    // plaatsen is set; gives the right and bottom edge of the groups.
    const auto groepen = [this](const PersoonIndeling::Diversen& indeling, bool plaatsen) {
        int verschuiving = 0;
        int bovenRechts = 0;
        QSize rand;
        const auto& kaders = indeling.kaders;
        for (std::size_t i = 0; i < kaders.size(); ++i) {
            const PersoonIndeling::Kader& k = kaders[i];
            auto* w = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(k.plek.naam)));
            if (!w) continue;
            const bool bovenaan = k.plek.boven == kaders.front().plek.boven;
            const int rechts = plaatsen ? PlaatsRegels(k.inhoud) : Rechts(Gegroeid(k.inhoud));
            int breedte = std::max(k.plek.breedte, rechts + 8);
            int links = k.plek.links;
            // The last group of the top row fills the page to its edge: moved
            // along, it gives up what it moved (never its captions' room).
            if (bovenaan && (i + 1 == kaders.size() || kaders[i + 1].plek.boven != k.plek.boven))
                breedte = std::max(k.plek.breedte - verschuiving, rechts + 8);
            if (bovenaan) {
                links += verschuiving;
                verschuiving += breedte - k.plek.breedte;
                bovenRechts = links + breedte;
            } else {
                breedte = std::max(breedte, bovenRechts - links);
            }
            if (plaatsen) objStyle::SetBounds(w, links, k.plek.boven, k.plek.hoogte, breedte);
            rand = rand.expandedTo(QSize(links + breedte, k.plek.boven + k.plek.hoogte));
        }
        return rand;
    };
    // The page is never smaller than its groups at their least sizes.
    pagina->setMinimumSize(groepen(PersoonIndeling::DiversenIndeling(schaal, regel, 0, 0), false) + QSize(3, 3));
    const PersoonIndeling::Diversen indeling =
        PersoonIndeling::DiversenIndeling(schaal, regel, pagina->width(), pagina->height());
    groepen(indeling, true);
    ZetTabvolgorde(indeling.tabvolgorde);
    m_indelen = false;
}

// ---- the relatives page and the columns of the grids

void TFrmPersoonPaginas::SplitVerwantschapMoved()
{
    const std::pair<const char*, const char*> paren[] = {{"GrdVerwantenLeft", "PnlVerwantschapLeft"},
                                                         {"GrdVerwantenRight", "PnlVerwantschapRight"}};
    for (const auto& [naam, paneel] : paren) {
        TAdvStringGrid* grid = Grid(QString::fromLatin1(naam));
        auto* p = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(paneel)));
        if (!grid || !p) continue;
        grid->resize(p->width(), grid->height());
        grid->ZetColWidth(1, std::max(0, p->width() - grid->ColWidths(0)));
    }
}

void TFrmPersoonPaginas::VerwantenKolomGewijzigd(const QString& naam)
{
    TAdvStringGrid* grid = Grid(naam);
    if (!grid) return;
    auto& scherm = Nsprogrammasettings::ProgramSettings.MainScreen;
    const int eerste = grid->ColWidths(0);
    if (naam == QLatin1String("GrdVerwanten"))
        scherm.RelationshipWidth = eerste;
    else if (naam == QLatin1String("GrdVerwantenLeft"))
        scherm.RelationshipLeftColumnWidth = eerste;
    else if (naam == QLatin1String("GrdVerwantenRight"))
        scherm.RelationshipRightColumnWidth = eerste;
    else
        return;
    grid->ZetColWidth(1, std::max(0, grid->width() - eerste));
}
void TFrmPersoonPaginas::GrdLevensloopEndColumnSize()
{
    TAdvStringGrid* grid = Grid(QStringLiteral("GrdLevensloop"));
    const int eerste = grid->ColWidths(0);
    Nsprogrammasettings::ProgramSettings.MainScreen.ChronologyColumnWidth = eerste;
    grid->ZetColWidth(1, std::max(0, grid->viewport()->width() - eerste));
}

void TFrmPersoonPaginas::FeitKolommenIndelen()
{
    TAdvStringGrid* grid = Grid(QStringLiteral("GrdFeit"));
    auto& scherm = Nsprogrammasettings::ProgramSettings.MainScreen;
    std::int32_t* breedtes[] = {&scherm.FactColumn0Width, &scherm.FactColumn1Width, &scherm.FactColumn2Width,
                                &scherm.FactColumn3Width};
    int som = 0;
    for (int kolom = 0; kolom < 4; ++kolom) {
        *breedtes[kolom] = grid->ColWidths(kolom);
        som += grid->ColWidths(kolom);
    }
    const int balk = grid->verticalScrollBar() ? grid->verticalScrollBar()->sizeHint().width() : 0;
    grid->ZetColWidth(4, std::max(0, grid->width() - som - balk));
    if (PersonComplete* persoon = Persoon()) {
        TAdvStringGridRooster rooster(*grid, true);
        persoon->FillOverviewGrid(TagTokenByName(u"_FACT"), rooster);
    }
}

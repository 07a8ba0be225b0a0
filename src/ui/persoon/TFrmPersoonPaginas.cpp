/*
 * Shows the current person's stored values in named controls, writes edits back and keeps tabs,
 * popups and family grids in step. Controls are looked up by name in m_controls; names starting
 * with an underscore double as property codes for PersonComplete. An edit runs from eventFilter to
 * VeldEnter, which remembers the old value, and then to VeldExit and VeldGewijzigd, which store a
 * difference and have the window show the person again through the m_omgeving callbacks. While
 * code fills the controls itself, VensterInOpbouw makes the change handlers return early.
 */
#include "ui/persoon/TFrmPersoonPaginas.h"

#include "base/SystemTools.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "person/Woorden.h"
#include "personmodel/PersonComplete.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tags/TagTable.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"
#include "ui/StirwenForm.h"
#include "ui/SymboolPlaatjes.h"
#include "ui/TFrmVensters.h"
#include "ui/TdlgQuestion.h"
#include "ui/TxtFileAutoComplete.h"
#include "ui/VclColors.h"
#include "ui/WindowTools.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/grid/TAdvStringGridRooster.h"
#include "ui/persoon/MateriaalPaneel.h"
#include "ui/persoon/PersoonIndeling.h"
#include "ui/persoon/PersoonPaginaBeschrijving.h"
#include "ui/persoon/PersoonPaginasDelen.h"
#include "ui/persoon/PersoonPaginaTeksten.h"
#include "ui/persoon/RelatiePagina.h"
#include "ui/persoon/VeldOpschriften.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <string_view>
#include <utility>

// One flag for the whole class, not one per window. While it is true, PageHuwelijkChange,
// Tweelingwijziging, CheckClick, MenuClick and EditChange do nothing, so that filling a control
// isn't taken for an edit by the user.
bool TFrmPersoonPaginas::VensterInOpbouw = false;

namespace {

// Returned by reference so that ZetKleurKiezer can replace the function in place. The default
// opens the standard colour dialog; cancelling gives an invalid colour, which becomes an empty
// result.
TFrmPersoonPaginas::KleurKiezer& Kiezer()
{
    static TFrmPersoonPaginas::KleurKiezer kiezer = [](QColor huidig) -> std::optional<QColor> {
        const QColor kleur = QColorDialog::getColor(huidig, QApplication::activeWindow());
        if (!kleur.isValid()) return std::nullopt;
        return kleur;
    };
    return kiezer;
}

// The top-panel fields whose details stand on another page (AutomaticTab).
const char* PaginaVanVeld(const QString& code)
{
    static const std::array<std::pair<const char*, const char*>, 14> kPaginas = {{
        {"_CODE", "TabPersoon"},
        {"_SEX", "TabPersoon"},
        {"_SURN", "TabPersoon"},
        {"_NAMEPREF", "TabPersoon"},
        {"_NAMEFIRS", "TabPersoon"},
        {"_NAMENICK", "TabPersoon"},
        {"_BIRTDATE", "TabPersGeboorte"},
        {"_BIRTPLAC", "TabPersGeboorte"},
        {"_BAPTDATE", "TabPersGeboorte"},
        {"_BAPTPLAC", "TabPersGeboorte"},
        {"_DEATDATE", "TabPersOverlijden"},
        {"_DEATPLAC", "TabPersOverlijden"},
        {"_BURIDATE", "TabPersOverlijden"},
        {"_BURIPLAC", "TabPersOverlijden"},
    }};
    // A field that isn't in the table gives null, and VeldEnter then leaves the current page
    // alone.
    for (const auto& [veld, pagina] : kPaginas)
        if (code == QLatin1String(veld)) return pagina;
    return nullptr;
}

// The labels of the top panel and the page a double click on them selects
// (none for the "te" labels).
const char* PaginaVanLabel(const QString& naam)
{
    static const std::array<std::pair<const char*, const char*>, 6> kLabels = {{
        {"LblCode", "TabPersoon"},
        {"LblNaam", "TabPersoon"},
        {"LblGeb", "TabPersGeboorte"},
        {"LblGed", "TabPersGeboorte"},
        {"LblOvl", "TabPersOverlijden"},
        {"LblBgr", "TabPersOverlijden"},
    }};
    for (const auto& [label, pagina] : kLabels)
        if (naam == QLatin1String(label)) return pagina;
    return nullptr;
}

// Sets VensterInOpbouw for a block and restores it afterwards.
class Opbouw
{
public:
    // The old value is kept instead of assuming false, because blocks nest: RefreshInterface holds
    // one while RelatieTabVerversen makes its own, and the end of the inner block must not switch
    // the handlers on again.
    Opbouw() : m_was(TFrmPersoonPaginas::VensterInOpbouw) { TFrmPersoonPaginas::VensterInOpbouw = true; }
    ~Opbouw() { TFrmPersoonPaginas::VensterInOpbouw = m_was; }

private:
    bool m_was;
};

// A null pointer passes through the casts and answers false.
bool IsTekstVeld(const QObject* o)
{
    return qobject_cast<const QLineEdit*>(o) || qobject_cast<const QPlainTextEdit*>(o);
}

QString TekstVan(const QObject* o)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(o)) return e->text();
    if (const auto* m = qobject_cast<const QPlainTextEdit*>(o)) return m->toPlainText();
    if (const auto* l = qobject_cast<const QLabel*>(o)) return l->text();
    return {};
}

// An edit box is only written when its text differs, because setting even the same text would drop
// the user's caret position, selection and undo history.
void ZetTekst(QObject* o, const QString& tekst)
{
    if (auto* e = qobject_cast<QLineEdit*>(o)) {
        if (e->text() != tekst) e->setText(tekst);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(o)) {
        if (m->toPlainText() != tekst) m->setPlainText(tekst);
    } else if (auto* l = qobject_cast<QLabel*>(o)) {
        l->setText(tekst);
    }
}

// The text store of an edit box's completion list (its Tag).
std::optional<stwf> LijstVanTag(int tag)
{
    // A control without the property has Tag 0 and so gets no completion, as does any other number
    // without a case here, such as 9.
    switch (tag) {
    case 1:
        return stwf::Achternaam;
    case 2:
        return stwf::Tussenvoegsel;
    case 3:
        return stwf::Voornaam;
    case 4:
        return stwf::Plaats;
    case 5:
        return stwf::RedenScheiding;
    case 6:
        return stwf::OorzaakOverlijden;
    case 7:
        return stwf::Uitzoeken;
    case 8:
        return stwf::Bron;
    case 10:
        return stwf::Code;
    default:
        return std::nullopt;
    }
}

// Shows or hides a page's note panel; shown again, the fields above it get
// boven pixels and the note the rest.
void NotitieTonen(QSplitter* splitter, QWidget* notitie, bool aan, int boven)
{
    // Does nothing when the panel already has the wanted state, so a refresh leaves a splitter the
    // user has dragged where it is. isHidden looks at the panel's own state; a panel on a page
    // that isn't selected doesn't count as hidden.
    if (notitie->isHidden() != aan) return;
    notitie->setVisible(aan);
    // The handle that shows again takes its own height from the rest.
    if (aan) splitter->setSizes({boven, std::max(1, splitter->height() - splitter->handleWidth() - boven)});
}

// The note mark (image 1) on a page's tab.
void NotitieMerk(QTabWidget* tabs, QWidget* pagina, bool merk)
{
    tabs->setTabIcon(tabs->indexOf(pagina),
                     merk ? QIcon(SymboolPlaatjes::Symboolplaatje(SymboolPlaatjes::Symbool::Notitie))
                          : QIcon());
    // The page carries the image number as a property as well, with -1 for no mark; the icon on
    // the tab can't be asked for its number.
    pagina->setProperty("ImageIndex", merk ? 1 : -1);
}

} // namespace

// This widget stays hidden itself; it is a child of the top panel, so it is destroyed along with
// that panel. The page change signal is connected last, so that changes during the building don't
// reach the handler.
TFrmPersoonPaginas::TFrmPersoonPaginas(QWidget* boven, QTabWidget* tabs, Omgeving omgeving)
    : QWidget(boven), m_omgeving(std::move(omgeving)), m_boven(boven), m_tabs(tabs)
{
    setObjectName(QStringLiteral("PersoonPaginas"));
    hide();
    MaakBovenpaneel(boven);
    MaakPaginas(tabs);
    MaakGrids();
    MaakPopups();
    // A page change by the user forgets that the relation page had to be left.
    connect(tabs, &QTabWidget::currentChanged, this, [this] {
        // m_paginaZelf is true while ZetPaginaZelf switches the page; such a switch must keep
        // m_relatieVerlaten, or the way back to the relation page would be lost.
        if (!m_paginaZelf) m_relatieVerlaten = false;
    });
}

// Hands back the previous picker so that the caller can restore it. An empty function is allowed:
// ButKleurClick then acts as if the choice was cancelled.
TFrmPersoonPaginas::KleurKiezer TFrmPersoonPaginas::ZetKleurKiezer(KleurKiezer kiezer)
{
    KleurKiezer vorig = std::move(Kiezer());
    Kiezer() = std::move(kiezer);
    return vorig;
}

TFrmPersoonPaginas::~TFrmPersoonPaginas() = default;

// ---- the pages of fields over a note: "Geboorte", "Huwelijk", "Overlijden"

bool TFrmPersoonPaginas::VerversVeldenPagina(const PersoonPaginaBeschrijving::VeldenPagina& p)
{
    const auto widget = [this](const char* naam) {
        return qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(naam)));
    };
    QWidget* pagina = widget(p.pagina);
    QWidget* boven = widget(p.boven);
    QWidget* notitie = widget(p.notitie);
    auto* splitter = qobject_cast<QSplitter*>(widget(p.splitter));
    auto* memo = qobject_cast<QPlainTextEdit*>(widget(p.notitieCode));
    // Everything is looked up and tested before the first change, so a page that lacks a part is
    // left wholly untouched and the caller learns of it through false.
    if (!pagina || !boven || !notitie || !splitter || !memo) return false;
    // 1. The note panel by the setting; without it the upper panel fills the page,
    // shown again the upper panel gets two thirds of the person list's height.
    NotitieTonen(
        splitter, notitie, nsStirwenSettings::PreferencesScreenMain.ShowNote,
        PersoonIndeling::OverlijdenBovenHoogte(
            Nsprogrammasettings::ProgramSettings.MainScreen.PanelLeftHeight, boven->minimumHeight()));
    // 2. Bold captions of the witness and note panels.
    for (const char* paneel : {p.getuigen, p.notitie})
        if (auto* l = qobject_cast<QLabel*>(m_controls.value(QString::fromLatin1(paneel) + QStringLiteral("Kop")))) {
            QFont vet = l->font();
            vet.setBold(true);
            l->setFont(vet);
        }
    // 3. The note's colour.
    QPalette kleuren = memo->palette();
    // Only the Base colour of the memo's own palette is replaced; its other colours stay as they
    // were.
    kleuren.setColor(QPalette::Base, TColorToQColor(nsStirwenSettings::PreferencesScreen.ColorSecondary));
    memo->setPalette(kleuren);
    // 4. The note mark on the tab.
    if (m_tabs)
        NotitieMerk(m_tabs, pagina,
                    nsStirwenSettings::PreferencesScreen.ShowTabNote && !memo->toPlainText().isEmpty());
    return true;
}

void TFrmPersoonPaginas::VerversGeboorte()
{
    VerversVeldenPagina(PersoonPaginaBeschrijving::Geboorte());
}

void TFrmPersoonPaginas::VerversOverlijden()
{
    // With parts of the page missing, the picture below is not placed either.
    if (!VerversVeldenPagina(PersoonPaginaBeschrijving::Overlijden())) return;
    // The burial picture 5 pixels right of its heading, which grows with its text.
    auto* kop = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("LblBegrafenisGroep")));
    auto* beeld = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("imgBegrafenis")));
    if (kop && beeld) {
        // The heading only grows here: the larger of its present width and the width its text asks
        // for. A heading at x 10, 80 wide, whose text asks for 95 puts the picture at 10 + 95 + 5
        // = 110.
        kop->resize(std::max(kop->width(), kop->sizeHint().width()), kop->height());
        beeld->move(kop->x() + kop->width() + 5, beeld->y());
    }
}

namespace {

// The form of the selected relation; -1 while none is selected.
int HuidigeVorm(const PersonComplete& persoon)
{
    // Both bounds are tested, as the index may be negative or lie past the end of the relations.
    // The -1 that follows is distinct from form 0, a marriage, and has no remembered sub-page.
    const std::int32_t index = persoon.HuidigeRelatieIndex();
    if (index < 0 || std::size_t(index) >= persoon.Relaties.size()) return -1;
    return persoon.CurrentRelation().Relatievorm;
}

} // namespace

// Remembers the sub-page for the selected relation's form. Without the VensterInOpbouw test, the
// tab changes RelatieTabVerversen makes would overwrite the user's own choice. With no relation
// selected the form is -1 and nothing is stored.
void TFrmPersoonPaginas::PageHuwelijkChange(int index)
{
    if (VensterInOpbouw) return;
    PersonComplete* persoon = Persoon();
    if (!persoon) return;
    RelatiePagina::OnthoudSubPagina(HuidigeVorm(*persoon), index);
}

// Switches the page on behalf of the program, as opposed to KiesPagina, whose switch counts as one
// by the user. The flag gets its former value back, so a call inside another one doesn't end the
// outer one's protection. False means the page isn't among the tabs.
bool TFrmPersoonPaginas::ZetPaginaZelf(QWidget* pagina)
{
    if (!m_tabs || !pagina) return false;
    const int index = m_tabs->indexOf(pagina);
    if (index < 0) return false;
    const bool was = m_paginaZelf;
    m_paginaZelf = true;
    m_tabs->setCurrentIndex(index);
    m_paginaZelf = was;
    return true;
}

// Brings the relation page in line with the selected relation: note panel, tab title, visibility,
// sub-pages and note mark. It works on the relation already selected in the person, so a caller
// that changes the selection has to do that first.
void TFrmPersoonPaginas::RelatieTabVerversen()
{
    PersonComplete* persoon = Persoon();
    auto* pagina = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("TabPersHuwelijk")));
    if (!persoon || !pagina || !m_tabs) return;
    // Hiding tabs and choosing a sub-page below raise change signals; under this block they leave
    // the remembered sub-page as it is.
    Opbouw opbouw;
    // 1. The note panel by the setting; the relation fields fill the page without it.
    auto* notitie = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("pnlHuwelijkNotitie")));
    auto* splitter = qobject_cast<QSplitter*>(m_controls.value(QStringLiteral("splitHuwelijkBottom")));
    if (notitie && splitter) {
        // The height may still be 0; 900 then stands in for it and the fields get 600 pixels. A
        // height of 1000 gives 666, as the division is on whole numbers.
        const int hoogte = Nsprogrammasettings::ProgramSettings.MainScreen.PanelLeftHeight;
        NotitieTonen(splitter, notitie, nsStirwenSettings::PreferencesScreenMain.ShowNote,
                     (hoogte > 0 ? hoogte : 900) * 2 / 3);
    }
    // 2. The form's name on the tab and the title.
    const int tab = m_tabs->indexOf(pagina);
    const QString naam = RelatieVormNaam(persoon->CurrentPartner(), false, true);
    m_tabs->setTabText(tab, naam);
    if (auto* titel = qobject_cast<QLabel*>(m_controls.value(QStringLiteral("lblHuwelijk")))) {
        titel->setText(naam);
        TitelBreedte();
    }
    // 3. The page only for a person with partners whose selected relation is one.
    const int vorm = HuidigeVorm(*persoon);
    // An empty partner list and the form "Geen relatie" each hide the page on their own.
    const bool zichtbaar = !persoon->Partners.empty() && vorm != RelatievormGeen;
    if (!zichtbaar) {
        // The page is left before its tab is hidden, because the tab widget would otherwise pick a
        // neighbouring page itself. m_relatieVerlaten is only set when the user was really on this
        // page, so going back later doesn't pull him away from another one.
        if (m_tabs->currentWidget() == pagina) {
            m_relatieVerlaten = true;
            ZetPaginaZelf(qobject_cast<QWidget*>(m_controls.value(QStringLiteral("TabPersoon"))));
        }
        // A hidden tab keeps its index, so tab stays valid and the tab can be shown again in the
        // same place.
        m_tabs->setTabVisible(tab, false);
    } else {
        m_tabs->setTabVisible(tab, true);
        // Moving on from a person without a relation to one with a relation brings the user back
        // to the page he had to leave. The mark is cleared first, so this happens once.
        if (m_relatieVerlaten) {
            m_relatieVerlaten = false;
            ZetPaginaZelf(pagina);
        }
    }
    // 5. The sub-pages of the form; "Geen relatie" leaves them as they are.
    if (const std::optional<RelatiePagina::Vorm> v = RelatiePagina::VormVan(vorm < 0 ? 0 : vorm);
        v && m_pageHuwelijk) {
        // While no relation is selected (-1) the sub-pages are laid out as for a marriage, form 0.
        const auto sub = [this](const char* n) {
            return qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(n)));
        };
        const int ondertrouw = m_pageHuwelijk->indexOf(sub("TabTHHOndertrouw"));
        const int kerk = m_pageHuwelijk->indexOf(sub("TabTHHKHuwelijk"));
        m_pageHuwelijk->setTabVisible(ondertrouw, v->ondertrouw);
        if (v->ondertrouw) m_pageHuwelijk->setTabText(ondertrouw, v->ondertrouwTitel);
        m_pageHuwelijk->setTabVisible(kerk, v->kerk);
        if (v->kerk) m_pageHuwelijk->setTabText(kerk, v->kerkTitel);
        // Comes after the tabs have been shown and hidden, because hiding the current tab makes
        // the tab widget select another. The numbers 0 to 2 keep fitting, as hidden sub-pages
        // still count in the index.
        m_pageHuwelijk->setCurrentIndex(v->actief);
        if (QWidget* w = sub("pnlBeeindiging")) w->setVisible(v->beeindiging);
        if (QWidget* w = sub("pnlHuwelijkGetuigen")) w->setVisible(v->getuigen);
        if (QWidget* w = sub("GrdHuwGetuigen")) w->setVisible(v->getuigen);
    }
    // 6. The note mark on the tab.
    NotitieMerk(m_tabs, pagina,
                nsStirwenSettings::PreferencesScreen.ShowTabNote &&
                    !TekstVan(m_controls.value(QStringLiteral("_RELANOTE"))).isEmpty());
}

// ---- access

QObject* TFrmPersoonPaginas::Control(const QString& naam) const
{
    // An unknown name gives null, so callers can ask for a control that may not have been made.
    return m_controls.value(naam);
}

TAdvStringGrid* TFrmPersoonPaginas::Grid(const QString& naam) const
{
    return qobject_cast<TAdvStringGrid*>(m_controls.value(naam));
}

// Asked for again at each use and not kept, as the window may have moved to another person in the
// meantime. Null when there is no callback or no person.
PersonComplete* TFrmPersoonPaginas::Persoon() const
{
    return m_omgeving.persoon ? m_omgeving.persoon() : nullptr;
}

// The one condition for storing: not read-only, an open tree and a person with a number. Number 0
// is refused, so nothing is written to a person without a record.
bool TFrmPersoonPaginas::MagBewaren() const
{
    if (nsStirwen::ReadOnlyMode) return false;
    Stamboom* boom = m_omgeving.boom ? m_omgeving.boom() : nullptr;
    return boom && boom->IsOpen() && Persoon() && Persoon()->Nummer() != 0;
}

// ---- field editing

bool TFrmPersoonPaginas::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the event here. The other cases fall through to the base class, so the
    // control still handles its own focus, keys and mouse.
    switch (event->type()) {
    case QEvent::FocusIn:
        VeldEnter(watched);
        break;
    case QEvent::FocusOut: {
        // Focus taken by a menu or another window commits nothing.
        const Qt::FocusReason reden = static_cast<QFocusEvent*>(event)->reason();
        if (reden != Qt::PopupFocusReason && reden != Qt::ActiveWindowFocusReason &&
            reden != Qt::MenuBarFocusReason)
            VeldExit(watched);
        break;
    }
    case QEvent::KeyRelease: {
        const auto* toets = static_cast<QKeyEvent*>(event);
        const int k = toets->key();
        const bool navigatie = toets->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
        if (navigatie) {
            // Caret moves and selections change what the Edit menu offers.
            const bool ctrl = toets->modifiers() & Qt::ControlModifier;
            const bool shift = toets->modifiers() & Qt::ShiftModifier;
            if ((ctrl && (k == Qt::Key_Left || k == Qt::Key_Right)) ||
                (shift && (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Home || k == Qt::Key_End)))
                EditChange();
        } else if (k != Qt::Key_Backspace && k != Qt::Key_Clear && k != Qt::Key_Delete && k != Qt::Key_End) {
            // Completion runs when the key is released, with the typed character already in the
            // field. After Backspace or Delete it would put back the text that was just removed.
            if (auto* w = qobject_cast<QWidget*>(watched)) Autoaanvullen(w);
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* muis = static_cast<QMouseEvent*>(event);
        // A double click delivers a press and then a double-click event, and both are taken here,
        // so two fast clicks move the sex two steps on.
        if (watched->objectName() == QLatin1String("_SEX") && muis->button() == Qt::LeftButton) {
            SexClick();
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick && PaginaVanLabel(watched->objectName())) {
            ControlClick(watched);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            // Mouse events of a scrolling widget arrive at its viewport, so that is what the
            // comparison is with, not the grid. The event isn't ended here and still reaches the
            // grid, which selects the row.
            if (watched == Grid(QStringLiteral("GrdPartner"))->viewport()) GrdPartnerMouseDown();
            if (QMenu* menu = PopupVan(watched, muis->button())) {
                menu->popup(muis->globalPosition().toPoint());
                return true;
            }
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (auto* knop = qobject_cast<QAbstractButton*>(watched)) {
            // The filter sees the release before the button does, so the button and the Shift
            // state are already known when its click signal follows.
            m_losgelaten = knop;
            m_losShift = static_cast<QMouseEvent*>(event)->modifiers() & Qt::ShiftModifier;
        } else if (IsTekstVeld(watched)) {
            EditChange();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Takes the snapshot that VeldGewijzigd compares with later, so each edit has to start here, also
// one made by code as in SexClick and MALEClick. Without a control nothing is remembered and only
// the shortcuts are switched on again.
void TFrmPersoonPaginas::VeldEnter(QObject* control)
{
    const bool tekstveld = control && IsTekstVeld(control);
    if (control) {
        if (tekstveld || qobject_cast<QLabel*>(control)) {
            // A field whose date was refused still shows the refused text. Taking that as the old
            // text would make the next exit find no difference, and the wrong date would stay in
            // view unreported; so the stored text from before the refusal is used once more.
            m_oudeTekst = control == m_geweigerd ? m_geweigerdOud : TekstVan(control);
            m_huidigVeld = control->objectName();
            if (tekstveld) EditChange();
        } else if (auto* knop = qobject_cast<QAbstractButton*>(control)) {
            m_oudeWaarde = knop->isChecked() ? 1 : 0;
            m_huidigVeld = control->objectName();
        } else if (qobject_cast<QAction*>(control)) {
            m_oudeWaarde = 0;
        }
        // Opens the field for one new commit; until this is reset, VeldGewijzigd returns at once.
        m_veldVerwerkt = false;
        // The saved old text has been taken over above, so the refusal has served its purpose. A
        // new refusal sets it again.
        if (control == m_geweigerd) m_geweigerd = nullptr;
        if (nsStirwenSettings::PreferencesScreenMain.AutomaticTab)
            if (const char* pagina = PaginaVanVeld(control->objectName())) KiesPagina(pagina);
    }
    // In a text field the navigation keys move the caret.
    if (m_omgeving.sneltoetsen) m_omgeving.sneltoetsen(!tekstveld);
}

// Commits the field that is left. The window only shows the person again when something was
// stored, so tabbing through unchanged fields costs no refresh.
void TFrmPersoonPaginas::VeldExit(QObject* control)
{
    BewerkenMenuUitschakelen();
    bool herbouw = false;
    bool zoek = false;
    if (VeldGewijzigd(control, &herbouw, &zoek) && m_omgeving.toonPersoon)
        m_omgeving.toonPersoon(herbouw, true, zoek ? 3 : 0);
}

// Stores the control's value if it differs from the snapshot VeldEnter took, and tells whether it
// did. The two outputs are only written on a change, so callers set them to false beforehand.
bool TFrmPersoonPaginas::VeldGewijzigd(QObject* control, bool* herbouw, bool* zoek)
{
    // m_veldVerwerkt keeps one edit from being stored twice: SexClick and MALEClick commit the
    // focused field themselves, and when that field loses the focus afterwards there is nothing
    // left to do.
    if (!control || m_veldVerwerkt || !MagBewaren()) return false;
    PersonComplete* persoon = Persoon();
    const QString code = control->objectName();
    bool gewijzigd = false;
    bool datum = false;
    bool zoeken = false;
    if (IsTekstVeld(control)) {
        // The trimmed text is compared, so \"Jan\" with a space typed behind it counts as
        // unchanged and isn't stored.
        const QString tekst = VeldTrim(TekstVan(control));
        if (tekst != m_oudeTekst) {
            // A refused date leaves here without going past the line that marks the field as done;
            // DatumGeweigerd has set that mark itself.
            if (DatumVeld(code) && DatumGeweigerd(control, tekst)) return false;
            persoon->SetTextProperty(code, tekst);
            gewijzigd = true;
            // A change to certain fields needs more than a plain refresh. The field's code decides
            // that, not the text typed.
            datum = HerbouwVeld(code);
            zoeken = ZoekVeld(code);
            if (TFrmVensters* vensters = TFrmVensters::Instance()) vensters->RefreshTextMaintenance(0);
        }
    } else if (qobject_cast<QLabel*>(control)) {
        // Labels such as _SEX hold a value too, but get no focus of their own; their enter and
        // exit are called from the click handlers.
        const QString tekst = TekstVan(control);
        if (tekst != m_oudeTekst) {
            persoon->SetTextProperty(code, tekst);
            gewijzigd = true;
            zoeken = code == QLatin1String("_SEX");
        }
    } else if (auto* knop = qobject_cast<QAbstractButton*>(control)) {
        if ((knop->isChecked() ? 1 : 0) != m_oudeWaarde) {
            persoon->SetFlagProperty(code, knop->isChecked());
            gewijzigd = true;
        }
    }
    // Also set when nothing changed, so a second call for the same visit to the field is skipped
    // as well.
    m_veldVerwerkt = true;
    if (gewijzigd) {
        if (herbouw) *herbouw = datum;
        if (zoek) *zoek = zoeken;
        if (m_omgeving.lijstVernieuwen) m_omgeving.lijstVernieuwen();
    }
    return gewijzigd;
}

// An empty message from DatumWeigering means that the date is accepted. Otherwise the user is
// told, and true makes the caller store nothing.
bool TFrmPersoonPaginas::DatumGeweigerd(QObject* control, const QString& tekst)
{
    const QString melding = DatumWeigering(tekst);
    if (melding.isEmpty()) return false;
    // Nothing is stored; the typed text stays in the field for correction and
    // the stored text remains the one to compare with.
    m_veldVerwerkt = true;
    // Set before the message is shown, because a message window moves the focus and can bring
    // focus events back into this class while it is open.
    m_geweigerd = control;
    m_geweigerdOud = m_oudeTekst;
    ShowError(melding);
    if (auto* veld = qobject_cast<QWidget*>(control)) {
        // The focus is put back from the event loop, after the focus change now under way has
        // ended; setting it here directly would be undone by that change. The field is the timer's
        // context, so nothing runs if it is destroyed first.
        QTimer::singleShot(0, veld, [veld] {
            if (veld->isVisible() && veld->isEnabled()) veld->setFocus(Qt::OtherFocusReason);
        });
    }
    return true;
}

// Copies what is typed in one field to the field on another page that shows the same value. A code
// without a twin finds no control and ends here.
void TFrmPersoonPaginas::Tweelingwijziging(const QString& code, const QString& tekst)
{
    if (VensterInOpbouw) return;
    QObject* tweeling = m_controls.value(Tweeling(code));
    if (!tweeling) return;
    // Writing the twin raises its own change signal, which would copy the text back to the field
    // being typed in. The flag stops that at the first line of the second call.
    Opbouw opbouw;
    // A date twin shows the date as parsed and written out again, while the field being typed in
    // keeps the user's own characters.
    ZetTekst(tweeling, IsDatumTweeling(code) ? objDate(objDate::Parse(tekst)).Text() : tekst);
}

// The Tag of the control chooses the text store to complete from. No list, no tree, read-only mode
// or a store that isn't there each mean that the text stays as typed.
void TFrmPersoonPaginas::Autoaanvullen(QWidget* control)
{
    const std::optional<stwf> lijst = LijstVanTag(control->property("Tag").toInt());
    Stamboom* boom = m_omgeving.boom ? m_omgeving.boom() : nullptr;
    if (!lijst || !boom || nsStirwen::ReadOnlyMode) return;
    if (TxtFile<char16_t>* store = boom->Tekstbestand(*lijst)) AutoComplete(*store, control);
}

// Copies the stored values of the current person into the controls. Text that was typed but not
// committed is overwritten, so an edit has to be stored before this runs.
void TFrmPersoonPaginas::VeldenKoppelen()
{
    PersonComplete* persoon = Persoon();
    if (!persoon) return;
    Opbouw opbouw;
    // Every field shows its stored text again, a refused date's field too.
    m_geweigerd = nullptr;
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        const QString& code = it.key();
        // m_controls also holds panels, menus and headings; only names with a leading underscore
        // are property codes.
        if (!code.startsWith(QLatin1Char('_'))) continue;
        QObject* o = it.value();
        if (IsTekstVeld(o) || qobject_cast<QLabel*>(o)) {
            ZetTekst(o, persoon->TextProperty(false, code, TekstVan(o)));
        } else if (auto* knop = qobject_cast<QAbstractButton*>(o)) {
            // Stops the button's own signals, so that setting it from the stored value isn't
            // handled as a click.
            const QSignalBlocker stil(knop);
            const bool stand = persoon->FlagProperty(false, code, knop->isChecked());
            // Radio buttons: neither kind may be set.
            const bool exclusief = knop->autoExclusive();
            // Qt refuses to uncheck the checked button of an exclusive group. With _DIVREG checked
            // and both divorce kinds stored as false, it would stay checked unless the
            // exclusiveness is lifted for a moment.
            knop->setAutoExclusive(false);
            knop->setChecked(stand);
            knop->setAutoExclusive(exclusief);
        } else if (auto* item = qobject_cast<QAction*>(o)) {
            const QSignalBlocker stil(item);
            item->setChecked(persoon->FlagProperty(false, code, item->isChecked()));
        }
    }
}

// Stores a check box at the click itself, without waiting for the focus to leave. The box has
// already changed when this runs, so isChecked is the wanted new state.
void TFrmPersoonPaginas::CheckClick(QCheckBox* box)
{
    if (VensterInOpbouw) return;
    if (box->objectName() == QLatin1String("_PHOTPRIV") && PubliceerKlik) {
        // The material's publish flag belongs to the link, not to the person.
        PubliceerKlik(box->isChecked(), QApplication::keyboardModifiers() & Qt::ShiftModifier);
        return;
    }
    if (!MagBewaren()) {
        // Read-only mode: the box shows the stored state again.
        if (PersonComplete* persoon = Persoon()) {
            const QSignalBlocker stil(box);
            // The click has already turned the box, so its opposite, the state before the click,
            // is what is passed along with the question for the stored value.
            box->setChecked(persoon->FlagProperty(false, box->objectName(), !box->isChecked()));
        }
        return;
    }
    // The box follows the answer of SetFlagProperty and not the click, so it shows what the person
    // really holds if the two differ.
    const bool stand = Persoon()->SetFlagProperty(box->objectName(), box->isChecked());
    {
        const QSignalBlocker stil(box);
        box->setChecked(stand);
    }
    // Stored: leaving the box later finds nothing pending.
    if (m_huidigVeld == box->objectName()) m_oudeWaarde = stand ? 1 : 0;
    // A person just made private is offered for no online search, nor are
    // his relatives.
    const bool prive = stand && box->objectName() == QLatin1String("_PRIV");
    if (m_omgeving.toonPersoon) m_omgeving.toonPersoon(false, false, prive ? 0 : 1);
}

// Goes round from Man to Vrouw to M/V and back to Man; an empty or other text becomes Man. The
// texts are compared in translation, as the label shows them.
void TFrmPersoonPaginas::SexClick()
{
    if (!MagBewaren()) return;
    auto* label = qobject_cast<QLabel*>(m_controls.value(QStringLiteral("_SEX")));
    // The field with the focus is committed first, because VeldEnter for the label overwrites the
    // one remembered old value, and a pending edit could no longer be recognised.
    VeldGewijzigd(focusWidget() ? static_cast<QObject*>(QApplication::focusWidget()) : nullptr);
    VeldEnter(label);
    const QString man = Vertaal(QStringLiteral("Man"));
    const QString vrouw = Vertaal(QStringLiteral("Vrouw"));
    const QString tekst = label->text();
    label->setText(tekst == man ? vrouw : tekst == vrouw ? Vertaal(QStringLiteral("M/V")) : man);
    // A label gets no focus events, so the enter above and this exit are called by hand to send
    // the change along the same road as a typed field.
    VeldExit(label);
}

// ---- grids

void TFrmPersoonPaginas::VulOverzichten()
{
    PersonComplete* persoon = Persoon();
    if (!persoon) return;
    // Ties each grid to the tag whose rows fill it. The names in this table are used without a
    // test for null, so every grid in it has to exist.
    static const std::array<std::pair<const char*, const char*>, 10> kVullen = {{
        {"GrdOuder", "_FATH"},
        {"GrdPartner", "_RELA"},
        {"GrdKind", "_CHIL"},
        {"GrdGezin", "_FAMI"},
        {"GrdGetuigen", "_BIRW"},
        {"GrdHuwGetuigen", "_MARW"},
        {"GrdOvlGetuigen", "_DERW"},
        {"GrdWasGetuige", "_WITN"},
        {"GrdFeit", "_FACT"},
        {"GrdGroep", "_GROU"},
    }};
    for (const auto& [naam, token] : kVullen) {
        TAdvStringGrid* grid = Grid(QString::fromLatin1(naam));
        // The comparison goes through string_view so that the characters are compared; two const
        // char pointers would compare addresses.
        TAdvStringGridRooster rooster(*grid, naam == std::string_view("GrdFeit"));
        persoon->FillOverviewGrid(TagTokenByName(QString::fromLatin1(token)), rooster);
    }
    // Done after the filling, as the width depends on the longest cell. Only the four family grids
    // have this rule.
    for (const char* naam : {"GrdOuder", "GrdPartner", "GrdKind", "GrdGezin"})
        PersoonPaginasDelen::FamilieKolomBreedte(Grid(QString::fromLatin1(naam)));
}

// Refills just the four family grids, for when the other overviews haven't changed.
void TFrmPersoonPaginas::VulFamilieGrids()
{
    PersonComplete* persoon = Persoon();
    if (!persoon) return;
    static const std::array<std::pair<const char*, const char*>, 4> kFamilie = {{
        {"GrdOuder", "_FATH"},
        {"GrdPartner", "_RELA"},
        {"GrdKind", "_CHIL"},
        {"GrdGezin", "_FAMI"},
    }};
    for (const auto& [naam, token] : kFamilie) {
        TAdvStringGrid* grid = Grid(QString::fromLatin1(naam));
        if (!grid) continue;
        // Painting is held back until the rows and the column width are both in place, so the
        // half-filled grid isn't seen.
        grid->setUpdatesEnabled(false);
        {
            TAdvStringGridRooster rooster(*grid, false);
            persoon->FillOverviewGrid(TagTokenByName(QString::fromLatin1(token)), rooster);
        }
        PersoonPaginasDelen::FamilieKolomBreedte(grid);
        grid->setUpdatesEnabled(true);
    }
}

// Column 2 of a family row holds the person's number, and 0 means that there is no person to go
// to. The row is checked first, as an empty grid can have a current row outside its range.
void TFrmPersoonPaginas::GrdPersonenDblClick(TAdvStringGrid* grid)
{
    const int rij = grid->Row();
    if (rij < 0 || rij >= grid->RowCount()) return;
    const int nummer = grid->Ints(2, rij);
    if (nummer != 0 && m_omgeving.gaNaar) m_omgeving.gaNaar(static_cast<std::uint32_t>(nummer));
}

// Makes the relation of a grid row the current one and brings everything that depends on it up to
// date. Row 0 is the heading, so row 1 is relation 0.
void TFrmPersoonPaginas::GrdPartnerSelectCell(int rij)
{
    PersonComplete* persoon = Persoon();
    if (!persoon || rij < 1) return;
    // Has to come first: the witnesses, the heading, the relation fields and the page's visibility
    // below are all read from the current relation.
    persoon->SelectRelation(TagTokenByName(u"_RELA"), 0, rij - 1);
    TAdvStringGrid* getuigen = Grid(QStringLiteral("GrdHuwGetuigen"));
    TAdvStringGridRooster rooster(*getuigen, false);
    persoon->FillOverviewGrid(TagTokenByName(u"_MARW"), rooster);
    if (auto* kop = qobject_cast<QLabel*>(m_controls.value(QStringLiteral("PnlPartnerKop"))))
        kop->setText(PaneelTekst(persoon->CurrentRelationText()));
    // The person is loaded before VeldenKoppelen, which copies his values to the fields; the other
    // way round they would show the previous relation.
    persoon->Load(false);
    VeldenKoppelen();
    RelatieTabVerversen();
    TAdvStringGrid* grid = Grid(QStringLiteral("GrdPartner"));
    FamilieRechtsKlik(grid, rij, 1);
}

// Selecting a child also selects the relation it was born from, so the partner grid may have to
// follow.
void TFrmPersoonPaginas::GrdKindSelectCell(int rij)
{
    PersonComplete* persoon = Persoon();
    if (!persoon || rij < 1) return;
    persoon->SelectRelation(TagTokenByName(u"_CHIL"), 0, rij - 1);
    const int relatie = persoon->HuidigeRelatieIndex();
    TAdvStringGrid* partner = Grid(QStringLiteral("GrdPartner"));
    // A child of relation 1 puts the partner grid on row 2. If it stands there already, the whole
    // reload of fields and relation page is skipped; without a relation the partner row stays
    // where it is.
    if (relatie >= 0 && partner->Row() != relatie + 1) {
        partner->ZetRow(relatie + 1);
        GrdPartnerSelectCell(relatie + 1);
    }
    FamilieRechtsKlik(Grid(QStringLiteral("GrdKind")), rij, 1);
}

// Prepares the popup for one row: the unlink text with the person's name, and the row it will act
// on.
void TFrmPersoonPaginas::FamilieRechtsKlik(TAdvStringGrid* grid, int rij, int kolom)
{
    if (nsStirwen::ReadOnlyMode) return;
    // Removed before the tests, so a row without a person, or a grid that became empty, doesn't
    // keep the popup of the row before.
    m_popups.remove(grid);
    if (rij < 1 || kolom < 0 || rij >= grid->RowCount()) return;
    const auto nummer = static_cast<std::uint32_t>(grid->Ints(2, rij));
    Stamboom* boom = m_omgeving.boom ? m_omgeving.boom() : nullptr;
    if (nummer == 0 || !boom) return;
    const PERSOON_REC record = boom->GeefPersoon(nummer);
    // The role picks the wording: 0 for a parent, 1 for a partner, and 2 for the remaining grid,
    // that of the children.
    const int rol = grid->objectName() == QLatin1String("GrdOuder")     ? 0
                    : grid->objectName() == QLatin1String("GrdPartner") ? 1
                                                                        : 2;
    QMenu* menu = m_menus.value(grid);
    if (!menu) return;
    // The unlink item has to be the first action of the menu; its text and row are replaced each
    // time.
    QAction* ontkoppel = menu->actions().value(0);
    ontkoppel->setText(OntkoppelTekst(rol, record.Persoon.Geslacht, boom->PersoonRegel(record, false)));
    // The unlink item acts on the row it was opened for.
    ontkoppel->setProperty(PersoonPaginasDelen::kRij, rij - 1);
    // The stored row counts from 0 without the heading, so grid row 3 is stored as 2, the same
    // count SelectRelation is given.
    menu->setProperty(PersoonPaginasDelen::kRij, rij - 1);
    m_popups.insert(grid, menu);
}

// Null while the last selected row has nothing to unlink.
QMenu* TFrmPersoonPaginas::Popup(TAdvStringGrid* grid) const
{
    return m_popups.value(grid);
}

// Only the parent, partner and child grids have a heading menu; any other grid gives null.
QMenu* TFrmPersoonPaginas::KopPopup(TAdvStringGrid* grid) const
{
    if (!grid) return nullptr;
    const QString naam = grid->objectName();
    const char* menu = naam == QLatin1String("GrdOuder")     ? "PupOuderKop"
                       : naam == QLatin1String("GrdPartner") ? "PupPartnerKop"
                       : naam == QLatin1String("GrdKind")    ? "PupKindKop"
                                                             : nullptr;
    return menu ? qobject_cast<QMenu*>(m_controls.value(QString::fromLatin1(menu))) : nullptr;
}

// Shift with Up or Down moves the selected child one place. In read-only mode, without children or
// with another key, the key is left for the grid.
void TFrmPersoonPaginas::GrdKindKeyDown(int& toets, bool shift)
{
    PersonComplete* persoon = Persoon();
    if (nsStirwen::ReadOnlyMode || !persoon || persoon->Kinderen.empty() || !shift) return;
    if (toets != Qt::Key_Up && toets != Qt::Key_Down) return;
    // Manual order has to be on before the move, because with sorted children the new place
    // wouldn't be the one that counts.
    if (!persoon->GetFlag(QStringLiteral("_CHILSORT"), false)) persoon->SwitchChildrenToManualOrder();
    TAdvStringGrid* grid = Grid(QStringLiteral("GrdKind"));
    // Row 3 with Up moves child 2 by -1, to the second place. Moving past either end is left to
    // MoveChild.
    persoon->MoveChild(grid->Row() - 1, toets == Qt::Key_Up ? -1 : 1);
    // Setting the key to 0 tells the caller that it has been used, so the grid doesn't also move
    // its selection.
    toets = 0;
    grid->viewport()->update();
    if (m_omgeving.toonPersoon) m_omgeving.toonPersoon(false, false, 0);
}

// ---- refresh

void TFrmPersoonPaginas::RefreshInterface(bool /*herbouw*/, bool materiaal)
{
    PersonComplete* persoon = Persoon();
    if (!persoon) return;
    // Covers the whole refresh, including the calls below that make such a block of their own.
    Opbouw opbouw;
    RegelsBovenpaneel();
    RelatieTabVerversen();
    VerversOverlijden();
    if (auto* kop = qobject_cast<QLabel*>(m_controls.value(QStringLiteral("PnlPartnerKop"))))
        kop->setText(PaneelTekst(persoon->CurrentRelationText()));
    TAdvStringGrid* partner = Grid(QStringLiteral("GrdPartner"));
    {
        TAdvStringGridRooster rooster(*partner, false);
        SelectieStil stil(rooster);
        // Relation 0 stands on row 1. A person without a relation has a negative index, which is
        // raised to 0, so the grid then stands on row 1 as well and not on its heading.
        partner->ZetRow(std::max(0, persoon->HuidigeRelatieIndex()) + 1);
    }
    if (auto* kop = qobject_cast<QLabel*>(m_controls.value(QStringLiteral("PnlKinderenKop"))))
        kop->setText(KinderenTitel(persoon->GetFlag(QStringLiteral("_CHILLESS"), false),
                                   static_cast<int>(persoon->Kinderen.size())));
    if (auto* kop = qobject_cast<QLabel*>(m_controls.value(QStringLiteral("PnlOuderKop"))))
        kop->setText(Vertaal(QStringLiteral("Ouders")));
    if (auto* kop = qobject_cast<QLabel*>(m_controls.value(QStringLiteral("PnlGezinKop"))))
        kop->setText(Vertaal(QStringLiteral("Gezin")));
    // The person page is refreshed through a hook, which may be empty; materiaal is only passed
    // on.
    if (TabPersoonVerversen) TabPersoonVerversen(materiaal);
}

// Decides whether the top panel shows the baptism and burial rows and sets the burial texts. It
// needs a current person; RefreshInterface has tested for one before the call.
void TFrmPersoonPaginas::RegelsBovenpaneel()
{
    PersonComplete* persoon = Persoon();
    const bool altijd = nsStirwenSettings::PreferencesScreenMain.ShowBaptismAndBurialDate;
    const PERSOON& p = persoon->Werk.Persoon;
    // Baptism stands in for an unknown birth: with no birth date and only a baptism place the row
    // is shown, and once a birth date is known it goes, unless the setting keeps both rows. Burial
    // and death follow the same rule.
    const bool doop = altijd || (p.GeboorteDatum == 0 && (p.DoopDatum != 0 || p.DoopPlaats != 0));
    const bool begrafenis =
        altijd || (p.OverlijdensDatum == 0 && (p.BegraafDatum != 0 || p.BegraafPlaats != 0));
    for (const char* naam : {"LblGed", "_BAPTDATE", "LblGedTe", "_BAPTPLAC"})
        if (auto* w = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(naam))))
            w->setVisible(doop);
    for (const char* naam : {"LblBgr", "_BURIDATE", "LblBgrTe", "_BURIPLAC"})
        if (auto* w = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(naam))))
            w->setVisible(begrafenis);
    // Placed after the rows have been shown or hidden, since the layout depends on which of them
    // are visible.
    BovenpaneelIndeling();
    if (!begrafenis) return;
    // The kind of burial chooses the texts. A kind without texts leaves the labels as they are.
    const std::optional<BegrafenisTekst> t = BegrafenisTeksten(p.Begraafwijze);
    if (!t) return;
    const auto zet = [this](const char* naam, const QString& tekst, bool hint) {
        auto* w = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(naam)));
        if (!w) return;
        if (hint)
            w->setToolTip(tekst);
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(tekst);
    };
    zet("LblBgr",
        t->labelHint + QLatin1Char(' ') +
            Vertaal(QStringLiteral("(Dubbelklik om tabblad Overlijden te openen)")),
        true);
    zet("_BURIDATE", t->datumHint, true);
    zet("LblBgr", t->label, false);
    zet("_BURIPLAC", t->plaatsHint, true);
    zet("LblBegrafenisGroep", t->groep, false);
}

// Collects the parts of the window title. The names come from the edit boxes and not from the
// record, so the title follows what is in the fields. Without a person or a tree it is empty.
QString TFrmPersoonPaginas::VensterTitel() const
{
    PersonComplete* persoon = Persoon();
    Stamboom* boom = m_omgeving.boom ? m_omgeving.boom() : nullptr;
    if (!persoon || !boom) return {};
    TitelDelen d;
    d.profielen = CountSettingsProfiles();
    d.profiel = Nsprogrammasettings::ProfileName();
    d.map = boom->Map();
    d.naam = boom->Naam();
    d.aantal = boom->Personenlijst().Count();
    d.voornamen = TekstVan(m_controls.value(QStringLiteral("_NAMEFIRS")));
    d.tussenvoegsel = TekstVan(m_controls.value(QStringLiteral("_NAMEPREF")));
    d.achternaam = TekstVan(m_controls.value(QStringLiteral("_SURN")));
    d.nummering = persoon->Werk.Nummering();
    // The number is widened to 64 bits before the comparison, so that no value changes sign on the
    // way.
    d.referentie = static_cast<std::int64_t>(persoon->Nummer()) == nsStamboomSettings::Settings().Reference;
    return PersoonVensterTitel(d);
}

// ---- popups and their items

int TFrmPersoonPaginas::GetuigeRij(const TAdvStringGrid* grid)
{
    // Row 0 is the grid's (hidden) heading; a grid without a current row stands on its first row.
    return grid ? std::max(grid->Row(), 1) - 1 : -1;
}

// Three grids point straight into the person's own lists. The marriage witnesses are first put in
// kladblok, which the caller supplies, so that the returned pointer stays valid as long as his
// variable does.
const PERSOON_RELATIE* TFrmPersoonPaginas::GetuigenLijst(const TAdvStringGrid* grid,
                                                         PERSOON_RELATIE& kladblok) const
{
    PersonComplete* persoon = Persoon();
    if (!persoon || !grid) return nullptr;
    const QString naam = grid->objectName();
    if (naam == QLatin1String("GrdGetuigen")) return &persoon->GeboorteGetuigen;
    if (naam == QLatin1String("GrdOvlGetuigen")) return &persoon->OverlijdenGetuigen;
    if (naam == QLatin1String("GrdWasGetuige")) return &persoon->Getuigenissen;
    if (naam == QLatin1String("GrdHuwGetuigen")) {
        kladblok = persoon->CurrentRelationWitnesses();
        return &kladblok;
    }
    return nullptr;
}

// Sets the check marks and availability of a witness menu for the current row just before it is
// shown. The items are known by their position in the menu and by their Tag, so a new item has to
// fit both.
void TFrmPersoonPaginas::GetuigenPopup(QMenu* menu)
{
    if (!menu) return;
    // Looks up the grid by its menu, the reverse of how the pairs are kept. A menu that isn't in
    // the list gives no grid, hence no witnesses.
    TAdvStringGrid* grid = m_getuigenMenus.key(menu, nullptr);
    PERSOON_RELATIE kladblok;
    const PERSOON_RELATIE* lijst = GetuigenLijst(grid, kladblok);
    const QList<QAction*> items = menu->actions();
    // 0 link, 1 unlink, 2 separator, 3-6 certainty, 7 separator, 8... event kinds.
    const bool leeg = !lijst || lijst->empty();
    // Starts at 1, so the link item stays available when there are no witnesses yet. The marks are
    // cleared here because the same menu serves each row.
    for (int i = 1; i < items.size(); ++i) {
        QAction* a = items[i];
        if (a->isSeparator()) continue;
        a->setEnabled(!leeg);
        a->setChecked(false);
    }
    if (leeg) return;
    const int rij = GetuigeRij(grid);
    if (rij < 0 || std::size_t(rij) >= lijst->size()) return;
    const RELATIE_IDX& entry = (*lijst)[std::size_t(rij)].Relatie;
    const bool relatie = grid->objectName() == QLatin1String("GrdHuwGetuigen");
    for (QAction* a : items) {
        if (a->isSeparator()) continue;
        const int tag = Tag(a);
        // The first two items are excluded by position, as their Tag may also lie between 0 and 3
        // and they would then be checked as a certainty.
        const bool zekerheidItem = a != items[0] && a != items[1] && tag >= 0 && tag <= 3;
        if (zekerheidItem) {
            // A certainty outside 0 to 3 checks none.
            a->setChecked(entry.Zekerheid == std::uint32_t(tag));
        } else if (tag >= 4) {
            if (relatie) {
                // The event kinds apply only to a witness of the marriage type; for other types
                // they are greyed and stay unchecked.
                a->setEnabled(entry.Type == RelatieGetuigeHuwelijk);
                // Subsoort 0 checks tag 4, 1 checks tag 5 and any other value tag 6, so exactly
                // one kind is marked. The birth and death lists below have two kinds, where
                // anything but 0 is tag 5.
                if (a->isEnabled())
                    a->setChecked(entry.Subsoort == 0 ? tag == 4 : entry.Subsoort == 1 ? tag == 5 : tag == 6);
            } else {
                a->setChecked(entry.Subsoort == 0 ? tag == 4 : tag == 5);
            }
        }
    }
}

// Finds the menu for a press on a label or picture. Pictures and group headings open it with any
// button; the labels of the top panel only with the right one, because the left button steps the
// sex or opens a page by double click. Null lets the press go on to the control.
QMenu* TFrmPersoonPaginas::PopupVan(QObject* control, Qt::MouseButton knop) const
{
    if (!control) return nullptr;
    const QString naam = control->objectName();
    const bool rechts = knop == Qt::RightButton;
    const char* menu = nullptr;
    if (naam == QLatin1String("imgGeslacht") || (rechts && naam == QLatin1String("_SEX")))
        menu = "PupGeslacht";
    else if (naam == QLatin1String("LblBegrafenisGroep") || naam == QLatin1String("imgBegrafenis") ||
             (rechts && (naam == QLatin1String("LblBgr") || naam == QLatin1String("LblBgrTe"))))
        menu = "PupBegrafenis";
    else if (naam == QLatin1String("lblHuwelijk") || naam == QLatin1String("imgHuwelijk"))
        menu = "pupHuwelijk";
    else if (rechts && naam == QLatin1String("PnlOuderKop"))
        menu = "PupOuderKop";
    else if (rechts && naam == QLatin1String("PnlKinderenKop"))
        menu = "PupKindKop";
    else if (rechts && naam == QLatin1String("PnlPartnerKop"))
        menu = "PupPartnerKop";
    return menu ? qobject_cast<QMenu*>(m_controls.value(QString::fromLatin1(menu))) : nullptr;
}

// Sets the sex chosen from the menu. Like SexClick it commits the focused field first and then
// plays the label's enter and exit, so a choice equal to the present sex stores nothing.
void TFrmPersoonPaginas::MALEClick(QAction* item)
{
    if (!MagBewaren()) return;
    auto* label = qobject_cast<QLabel*>(m_controls.value(QStringLiteral("_SEX")));
    VeldGewijzigd(QApplication::focusWidget());
    VeldEnter(label);
    const int tag = item->property("Tag").toInt();
    label->setText(Vertaal(tag == 0   ? QStringLiteral("Vrouw")
                           : tag == 1 ? QStringLiteral("Man")
                                      : QStringLiteral("M/V")));
    VeldExit(label);
}

// Stores a checkable menu item at once. The item has already changed when this runs, so isChecked
// is the wanted state.
void TFrmPersoonPaginas::MenuClick(QAction* item)
{
    if (VensterInOpbouw) return;
    PersonComplete* persoon = Persoon();
    if (!MagBewaren()) {
        // Read-only mode: the item shows the stored state again.
        if (persoon) {
            const QSignalBlocker stil(item);
            // As with the check boxes, the opposite of the item's state is the one from before the
            // click.
            item->setChecked(persoon->FlagProperty(false, item->objectName(), !item->isChecked()));
        }
        return;
    }
    const bool stand = persoon->SetFlagProperty(item->objectName(), item->isChecked());
    {
        const QSignalBlocker stil(item);
        // The item takes over the state that was actually set, with its signals off so that this
        // isn't handled as another click.
        item->setChecked(stand);
    }
    if (m_omgeving.toonPersoon) m_omgeving.toonPersoon(false, false, 1);
}

void TFrmPersoonPaginas::DivMouseUp(QAbstractButton* knop, bool shift)
{
    VeldEnter(knop);
    // Shift takes away both kinds of divorce, whichever button was clicked, something the radio
    // buttons can't do by themselves.
    if (shift && MagBewaren()) {
        PersonComplete* persoon = Persoon();
        for (const char* code : {"_DIVSPOK", "_DIVREG"}) {
            auto* k = qobject_cast<QAbstractButton*>(m_controls.value(QString::fromLatin1(code)));
            const bool stand = persoon->SetFlagProperty(QString::fromLatin1(code), false);
            if (!k) continue;
            const QSignalBlocker stil(k);
            // Lifted because Qt won't uncheck the last checked button of an exclusive group, and
            // put back so that an ordinary click still chooses one of the two.
            k->setAutoExclusive(false);
            k->setChecked(stand);
            k->setAutoExclusive(true);
        }
    }
    VeldExit(knop);
}

// Shift switches the person's colour off; otherwise a colour is asked for, starting from the
// present one.
void TFrmPersoonPaginas::ButKleurClick(bool shift)
{
    if (!MagBewaren()) return;
    PersonComplete* persoon = Persoon();
    if (shift) {
        persoon->SetFlagProperty(QStringLiteral("_PERSCOLO"), false);
    } else {
        const KleurKiezer& kiezer = Kiezer();
        const std::optional<QColor> kleur =
            kiezer ? kiezer(TColorToQColor(static_cast<TColor>(persoon->Werk.Persoon.Kleur))) : std::nullopt;
        // Cancelling leaves before anything is written, so both the colour and its flag stay as
        // they were.
        if (!kleur) return;
        // The colour is stored before the flag that puts it in use, so the flag isn't raised with
        // the old colour still in place.
        persoon->SetNumberProperty(QStringLiteral("_PERSCOLO"),
                                   static_cast<std::int32_t>(QColorToTColor(*kleur)));
        persoon->SetFlagProperty(QStringLiteral("_PERSCOLO"), true);
    }
    if (m_omgeving.toonPersoon) m_omgeving.toonPersoon(false, false, 1);
}

// ---- pages, labels and the Edit menu

void TFrmPersoonPaginas::KiesPagina(const char* pagina)
{
    if (!m_tabs) return;
    if (auto* w = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(pagina)))) {
        const int index = m_tabs->indexOf(w);
        if (index >= 0) m_tabs->setCurrentIndex(index);
    }
}

void TFrmPersoonPaginas::ControlClick(QObject* label)
{
    if (label)
        if (const char* pagina = PaginaVanLabel(label->objectName())) KiesPagina(pagina);
    // Runs for labels without a page too, so the Edit menu is brought up to date after each click.
    EditChange();
}

// Works out from the field with the focus what the Edit menu can offer, so it has to be called
// after a caret move, selection or change of focus.
void TFrmPersoonPaginas::EditChange()
{
    if (VensterInOpbouw || !m_omgeving.bewerkMenu) return;
    QWidget* focus = QApplication::focusWidget();
    // Six values in a fixed order, which the receiver of bewerkMenu relies on: undo available,
    // three that need a selection at places 1, 2 and 4, text on the clipboard at place 3, and a
    // field that isn't empty at place 5.
    std::array<bool, 6> aan{};
    const QClipboard* klembord = QApplication::clipboard();
    const bool plakken = klembord && !klembord->text().isEmpty();
    if (auto* e = qobject_cast<QLineEdit*>(focus)) {
        aan = {e->isUndoAvailable(), e->hasSelectedText(), e->hasSelectedText(), plakken,
               e->hasSelectedText(), !e->text().isEmpty()};
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(focus)) {
        const bool selectie = m->textCursor().hasSelection();
        aan = {m->document()->isUndoAvailable(), selectie, selectie, plakken, selectie,
               !m->document()->isEmpty()};
    } else {
        // With the focus outside a text field the menu keeps its last state; VeldExit has switched
        // it off when the field was left.
        return;
    }
    m_omgeving.bewerkMenu(aan);
}

void TFrmPersoonPaginas::BewerkenMenuUitschakelen()
{
    // The empty braces give an array of six times false.
    if (m_omgeving.bewerkMenu) m_omgeving.bewerkMenu({});
}

// ---- grid hints and the partner grid's mouse press

void TFrmPersoonPaginas::GrdPartnerMouseDown()
{
    // Follows the partner grid only when the user has asked for automatic pages.
    if (!nsStirwenSettings::PreferencesScreenMain.AutomaticTab || !m_tabs) return;
    PersonComplete* persoon = Persoon();
    if (!persoon) return;
    auto* relatie = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("TabPersHuwelijk")));
    // Without a relation the relation page is exchanged for the person page, but only if it is the
    // one open; a user on another page stays there.
    if (persoon->CurrentPartner().Relatievorm == RelatievormGeen) {
        if (m_tabs->currentWidget() == relatie) KiesPagina("TabPersoon");
    } else {
        KiesPagina("TabPersHuwelijk");
    }
}

void TFrmPersoonPaginas::ZetGridHint(TAdvStringGrid* grid, QPoint plek)
{
    PersonComplete* persoon = Persoon();
    Stamboom* boom = m_omgeving.boom ? m_omgeving.boom() : nullptr;
    if (!grid || !persoon || !boom) return;
    const QString naam = grid->objectName();
    // A person recorded as having no relations or no children has nobody to unlink in that grid,
    // so the hint is cleared before the row is looked at.
    if ((naam == QLatin1String("GrdPartner") && persoon->GetFlag(QStringLiteral("_RELALESS"), false)) ||
        (naam == QLatin1String("GrdKind") && persoon->GetFlag(QStringLiteral("_CHILLESS"), false))) {
        grid->ZetHint(QString());
        return;
    }
    // The position is in viewport coordinates. Row 0 is the heading, and a place below the last
    // row is treated the same way.
    const int rij = grid->CellAt(plek).second;
    if (rij < 1 || rij >= grid->RowCount()) {
        grid->ZetHint(QStringLiteral("|4"));
        return;
    }
    const auto nummer = static_cast<std::uint32_t>(grid->Ints(2, rij));
    if (nummer == 0) {
        grid->ZetHint(QString());
        return;
    }
    // The number is looked up in the tree at each call, so the name in the hint is that of the
    // person now on the row.
    grid->ZetHint(Vertaal(QStringLiteral("Gebruik rechtermuisknop voor het ontkoppelen van ")) +
                  boom->PersoonRegel(boom->GeefPersoon(nummer), true) + QStringLiteral("|3"));
}

// Climbs from the widget under the cursor to the first grid around it, as the cursor is usually
// over the grid's viewport. If that grid isn't one of the three family grids with a hint, the
// search ends there.
void TFrmPersoonPaginas::ZetGridHint(QPoint cursor)
{
    for (QWidget* w = QApplication::widgetAt(cursor); w; w = w->parentWidget()) {
        auto* grid = qobject_cast<TAdvStringGrid*>(w);
        if (!grid) continue;
        const QString naam = grid->objectName();
        if (naam != QLatin1String("GrdOuder") && naam != QLatin1String("GrdPartner") &&
            naam != QLatin1String("GrdKind"))
            return;
        const QPoint plek = grid->viewport()->mapFromGlobal(cursor);
        // The scroll bars belong to the grid but not to its viewport; over them the hint is left
        // as it is.
        if (grid->viewport()->rect().contains(plek)) ZetGridHint(grid, plek);
        return;
    }
}

// The row without the heading: grid row 1 is 0, and a grid standing on its heading gives -1.
int TFrmPersoonPaginas::LevensloopRij() const
{
    return Grid(QStringLiteral("GrdLevensloop"))->Row() - 1;
}

// ---- the person page

void TFrmPersoonPaginas::VerversTabPersoon()
{
    auto* pagina = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("TabPersoon")));
    auto* splitter = qobject_cast<QSplitter*>(m_controls.value(QStringLiteral("spliPersoonBottom")));
    auto* boven = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("pnlChronologieEnMateriaal")));
    auto* naast = qobject_cast<QSplitter*>(m_controls.value(QStringLiteral("SplitterChronologieEnMateriaal")));
    auto* chronologie = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("pnlChronologie")));
    auto* notitie = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("pnlPersoonBottom")));
    auto* memo = qobject_cast<QPlainTextEdit*>(m_controls.value(QStringLiteral("_NOTE")));
    // Stops before the settings are remembered, so a page that isn't complete yet counts as a
    // first time on the next call.
    if (!pagina || !splitter || !boven || !naast || !chronologie || !notitie || !memo || !m_materiaal) return;
    const auto& s = nsStirwenSettings::PreferencesScreenMain;
    const std::array<bool, 3> nu{s.ChronologyVisible, s.ShowImages, s.ShowNote};
    // On the first call there is nothing to compare with, and both panels count as changed so that
    // they get their starting widths.
    const bool eerst = !m_persoonPanelenBekend;
    const bool leeftijdAnders = eerst || nu[0] != m_persoonPanelen[0];
    const bool materiaalAnders = eerst || nu[1] != m_persoonPanelen[1];
    m_persoonPanelen = nu;
    m_persoonPanelenBekend = true;
    // The panels by their settings; the captions bold.
    chronologie->setVisible(nu[0]);
    m_materiaal->setVisible(nu[1]);
    for (const char* naam : {"pnlPersoonBottomKop", "PnlPartnerKop", "PnlKinderenKop", "PnlOuderKop", "PnlGezinKop"})
        if (auto* l = qobject_cast<QLabel*>(m_controls.value(QString::fromLatin1(naam)))) {
            QFont vet = l->font();
            vet.setBold(true);
            l->setFont(vet);
        }
    // The note's colour and the note mark on the tab.
    QPalette kleuren = memo->palette();
    kleuren.setColor(QPalette::Base, TColorToQColor(nsStirwenSettings::PreferencesScreen.ColorSecondary));
    memo->setPalette(kleuren);
    if (m_tabs)
        NotitieMerk(m_tabs, pagina, nsStirwenSettings::PreferencesScreen.ShowTabNote && !memo->toPlainText().isEmpty());
    // The note panel: the upper area two thirds of the left panel's height.
    const int hoogte = Nsprogrammasettings::ProgramSettings.MainScreen.PanelLeftHeight;
    if (nu[0] || nu[1]) {
        boven->show();
        // A height of 900 gives the upper area 600 pixels. The lower bound of 1 keeps an unknown
        // height of 0 from folding the upper area away.
        NotitieTonen(splitter, notitie, nu[2], std::max(1, hoogte * 2 / 3));
    } else {
        // Neither upper panel: the note fills the page (or nothing shows).
        boven->hide();
        notitie->setVisible(nu[2]);
    }
    // Both upper panels: the age overview half the area's width when either changed.
    if (nu[0] && nu[1] && (leeftijdAnders || materiaalAnders)) {
        // Each panel gets half of what the handle leaves: of 801 pixels the age overview gets 400
        // and the material 401. The minimum of 2 leaves each at least one pixel before the page
        // has been given a size.
        const int breed = std::max(2, naast->width() - naast->handleWidth());
        naast->setSizes({breed / 2, breed - breed / 2});
    }
}

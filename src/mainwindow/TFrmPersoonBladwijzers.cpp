// The bookmark tabs of the main window: the strip along the bottom of the
// person pages, the bookmark commands of the Persoon menu and the tab popup, and
// the hints and pointers of the window.
#include "mainwindow/BladwijzerStrook.h"
#include "mainwindow/Bladwijzers.h"
#include "mainwindow/MenuOpschrift.h"
#include "mainwindow/TFrmPersoon.h"

#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"
#include "ui/TDlgBladwijzer.h"
#include "ui/VclColors.h"

#include <QAction>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QTabBar>

#include <memory>

namespace {

// The image a kept bookmark shows on its tab (image 26 of the window's 13 by 13 images).
constexpr int kBeeldBewaren = 26;

// The list is edited in place in the tree's settings, so every change through this reference is at
// once in the settings in memory. Erasing or adding an entry can make references and pointers to
// single entries invalid; don't hold one across such a call.
auto& Bladwijzerlijst()
{
    return nsStamboomSettings::Settings().Bladwijzers;
}

// The cast is unchecked: the tab bar passed in must have been created as a BladwijzerStrook, or
// every call through the result is undefined.
BladwijzerStrook* Strook(QTabBar* tabs)
{
    return static_cast<BladwijzerStrook*>(tabs);
}

const QPixmap& BewaarBeeld()
{
    // Drawn at the first call and then reused. A QPixmap needs a running QGuiApplication, so this
    // can't become a constant at namespace scope.
    static const QPixmap beeld = [] {
        QPixmap p(13, 13);
        p.fill(Qt::transparent);
        QPainter s(&p);
        s.setRenderHint(QPainter::Antialiasing);
        s.setPen(QPen(QColor(0x80, 0x00, 0x00), 1.5));
        s.setBrush(QColor(0xC0, 0x20, 0x20));
        s.drawEllipse(QRectF(3, 1, 7, 7));
        s.drawLine(QPointF(6.5, 8), QPointF(6.5, 12.5));
        return p;
    }();
    return beeld;
}

// The control names of the window's pointer numbers (the person pages add
// their grids under their own names).
struct Wijzer
{
    // Stored in the control's "Cursor" property by HintsToepassen; the pointer shape set there is
    // the same hand for each number.
    int nummer;
    // Unfilled places are null, and the first null ends the row when it is read. The longest row
    // has 27 names, so there is room for five more before the array must grow.
    const char* namen[32];
};

constexpr Wijzer kWijzers[] = {
    {1, {"_DIVSPOK", "_DIVREG", "ButKleur"}},
    {2, {"pnlGroep", "ControlBar1", "pnlGeboorteGetuigen", "pnlHuwelijkGetuigen", "lblHuwelijk",
         "pnlOverlijdenGetuigen", "ButInstellingen", "ButNieuwPersoon", "ButVerwijderPersoon", "ButHelp",
         "ButGotoVader", "ButRapporten", "ButGotoMoeder", "ButGotoPartner", "ButGotoKind", "ButGotoGezin", "ButNew",
         "ButOpen", "ButPrev", "ButHome", "ButNext", "ButIndex", "ButGroep", "ButZoek", "ButVerwantschap",
         "Butkalender", "pagTabPersoon"}},
    {3, {"LblNaam", "LblGeboorte", "LblOverlijden", "LblGedoopt", "LblBegraven"}},
    {4, {"Foto", "ButVeiligheidskopie", "ButPrnKwartier", "ButPrnPersoon", "ButPreview", "ButPrnGKwartier",
         "ButPrnGGenealogie"}},
    {6, {"_SEX"}},
    {7, {"PnlOuder", "PnlPartner", "PnlKinderen"}},
};

} // namespace

// Connects the strip, its popup and the menu actions to the handlers below. The strip starts
// hidden, because it is shown only while it has tabs.
void TFrmPersoon::VerbindBladwijzers()
{
    BladwijzerStrook* strook = Strook(pagTabPersoon);
    strook->hide();
    strook->OpBeweging = [this](QPoint plek) { pagTabPersoonMouseMove(plek); };
    strook->OpDruk = [this](Qt::MouseButton knop) { pagTabPersoonMouseDown(knop); };
    // The drop handler runs only after the target test has accepted the widget.
    strook->OpLaten = [this](QWidget* doel, QPoint plek) {
        if (pagTabPersoonDragOver(doel)) pagTabPersoonDragDrop(doel, plek);
    };
    strook->OpTekenTab = [this](QPainter& s, int index, const QRect& vak, bool actief) {
        pagTabPersoonDrawTab(s, index, vak, actief);
    };
    // Qt emits currentChanged for changes made in code too, such as the first addTab on an empty
    // bar or the removal of the active tab. Code that changes tabs sets m_tabZetten around it;
    // without that, such a change would take the window to another person.
    connect(strook, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_tabZetten) pagTabPersoonChange(index);
    });
    pupTabPerson = new QMenu(strook);
    pupTabPerson->setObjectName(QStringLiteral("pupTabPerson"));
    m_controls.insert(pupTabPerson->objectName(), pupTabPerson);
    strook->setContextMenuPolicy(Qt::CustomContextMenu);
    // This only shows the menu. Its items are made by pupTabPersonPopup, which
    // pagTabPersoonMouseDown calls for the right button.
    connect(strook, &QWidget::customContextMenuRequested, this,
            [this, strook](const QPoint& plek) { pupTabPerson->popup(strook->mapToGlobal(plek)); });

    // A name without an action is skipped silently, and an empty key sequence leaves the shortcut
    // the action already has.
    const auto verbind = [this](const char* naam, QKeySequence toets, auto functie) {
        auto* action = qobject_cast<QAction*>(Control(QString::fromLatin1(naam)));
        if (!action) return;
        connect(action, &QAction::triggered, this, functie);
        if (!toets.isEmpty()) action->setShortcut(toets);
    };
    verbind("MenuPersoonMaakTab", QKeySequence(Qt::CTRL | Qt::Key_T), [this] { MenuPersoonMaakTabClick(); });
    verbind("MenuPersoonVerwijderTab", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T),
            [this] { MenuPersoonVerwijderTabClick(); });
    verbind("MenuPersoonVerwijderTabNiet", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V),
            [this] { MenuPersoonVerwijderTabNietClick(); });
    verbind("MenuPersoonBewerkTab", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B),
            [this] { MenuPersoonBewerkTabClick(); });
    verbind("Alletabsverwijderen1", QKeySequence(), [this] { Alletabsverwijderen1Click(); });
}

// ---- the strip and the list

void TFrmPersoon::BladwijzersOpbouwen()
{
    // Rebuilds the strip from the list and at the same time drops entries whose person is no
    // longer in the tree. Afterwards tab i and entry i are the same bookmark, which
    // pagTabPersoonDrawTab, the drop handler and BladwijzerToestand count on.
    BladwijzerStrook* strook = Strook(pagTabPersoon);
    m_tabZetten = true;
    // Hidden while it is built: the tabs are laid out once, when it is shown.
    strook->hide();
    while (strook->count() > 0)
        strook->removeTab(0);
    auto& lijst = Bladwijzerlijst();
    // Without a tree the loop doesn't run: the strip stays empty and the list keeps its entries.
    // The index moves on only after a tab is added, because an erase brings the next entry to the
    // same place. With persons 4, 9 and 12, of which 9 is gone, 4 gets tab 0, 9 is erased at i =
    // 1, and 12, now at i = 1, gets tab 1.
    for (std::size_t i = 0; m_boom && i < lijst.size();) {
        Bladwijzer& b = lijst[i];
        const PERSOON_REC persoon = m_boom->GeefPersoon(static_cast<std::uint32_t>(b.Id));
        // A record with number 0 stands for a person that was not found.
        if (persoon.Persoon.Nummer == 0) {
            lijst.erase(lijst.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A bookmark with IsNaamregel set shows the person's label and so picks up a changed name;
        // other captions are the user's own text and stay.
        if (b.IsNaamregel) b.Caption = m_boom->PersoonLabel(persoon, false);
        const int tab = strook->addTab(b.Caption);
        // The tab carries the person number, so that later code can find the bookmark by person
        // and not by a position that shifts.
        strook->ZetTab(tab, static_cast<std::uint32_t>(b.Id), b.Color, b.Lock ? kBeeldBewaren : -1);
        strook->setTabTextColor(tab, TColorToQColor(b.Color));
        ++i;
    }
    m_tabZetten = false;
    // Zero means that no tab is remembered; the number from before the rebuild must not steer the
    // next press or popup.
    m_tabOnderMuis = 0;
    // Tabs of persons that vanished are gone: an empty strip is not shown.
    strook->setVisible(strook->count() > 0);
}

// Refreshes the captions that follow the person's name, in the list and on the tabs, without
// rebuilding the strip, so the active tab stays active. Entries of persons not found are passed
// over here; BladwijzersOpbouwen is what removes them.
void TFrmPersoon::BladwijzerNamenVernieuwen()
{
    if (!m_boom || !m_boom->IsOpen()) return;
    BladwijzerStrook* strook = Strook(pagTabPersoon);
    for (Bladwijzer& b : Bladwijzerlijst()) {
        if (!b.IsNaamregel) continue;
        const PERSOON_REC persoon = m_boom->GeefPersoon(static_cast<std::uint32_t>(b.Id));
        if (persoon.Persoon.Nummer == 0) continue;
        b.Caption = m_boom->PersoonLabel(persoon, false);
        for (int i = 0; i < strook->count(); ++i)
            if (strook->Tag(i) == static_cast<std::uint32_t>(b.Id)) strook->setTabText(i, b.Caption);
    }
}

// Takes the bookmark out of the list and writes the settings, but leaves the strip alone. The
// caller must remove the tab itself, or tabs and entries no longer match by position. An unknown
// person changes nothing and writes nothing.
void TFrmPersoon::BladwijzerVerwijderen(std::uint32_t persoon)
{
    const int i = BladwijzerPositie(persoon);
    if (i < 0) return;
    Bladwijzerlijst().erase(Bladwijzerlijst().begin() + i);
    if (m_boom) (void)nsStamboomSettings::Save(m_boom->InstellingenBestand());
    nsStamboomSettings::BladwijzersGewijzigd = true;
}

// Edits the bookmark of one tab; an index outside the strip, including the -1 of "no tab", is
// ignored. The entry is looked up by person number, and cancelling the dialog leaves both list and
// tab as they were.
void TFrmPersoon::BladwijzerBewerken(int tab)
{
    BladwijzerStrook* strook = Strook(pagTabPersoon);
    if (!m_boom || tab < 0 || tab >= strook->count()) return;
    const std::uint32_t persoon = strook->Tag(tab);
    const int i = BladwijzerPositie(persoon);
    if (i < 0) return;
    auto dialoog = std::make_unique<TDlgBladwijzer>(this, m_boom.get());
    dialoog->Toon(Bladwijzerlijst()[static_cast<std::size_t>(i)]);
    if (dialoog->exec() != mrOk) return;

    Bladwijzer n = dialoog->MaakBladwijzer();
    // The caption decides whether the bookmark follows the name: text equal to the current label
    // makes it follow, any other text fixes it.
    n.IsNaamregel = n.Caption == m_boom->PersoonLabel(m_boom->GeefPersoon(persoon), false);
    Bladwijzer& b = Bladwijzerlijst()[static_cast<std::size_t>(i)];
    // Fields are compared one by one so that OK without a change doesn't mark the bookmarks as
    // changed.
    bool gewijzigd = false;
    if (n.Caption != b.Caption) {
        b.Caption = n.Caption;
        gewijzigd = true;
    }
    if (n.Color != b.Color) {
        b.Color = n.Color;
        // An empty caption first, so that the tab is drawn anew.
        strook->setTabText(tab, QString());
        gewijzigd = true;
    }
    if (n.Lock != b.Lock) {
        b.Lock = n.Lock;
        gewijzigd = true;
    }
    if (n.IsNaamregel != b.IsNaamregel) {
        b.IsNaamregel = n.IsNaamregel;
        gewijzigd = true;
    }
    strook->setTabText(tab, n.Caption);
    strook->setTabTextColor(tab, TColorToQColor(n.Color));
    // Person number, colour and image are set together, so the unchanged number has to be passed
    // along again.
    strook->ZetTab(tab, persoon, n.Color, n.Lock ? kBeeldBewaren : -1);
    if (gewijzigd) nsStamboomSettings::BladwijzersGewijzigd = true;
    VerversScherm();
}

// ---- the commands of the Persoon menu

void TFrmPersoon::MenuPersoonMaakTabClick()
{
    if (!m_boom || !m_persoon) return;
    BladwijzerStrook* strook = Strook(pagTabPersoon);
    const std::uint32_t huidig = m_persoon->Nummer();
    // A person gets one tab at most: if there is one already it becomes active and no dialog
    // opens. The guard is enough here, since the window already shows this person.
    for (int i = 0; i < strook->count(); ++i) {
        if (strook->Tag(i) != huidig) continue;
        m_tabZetten = true;
        strook->setCurrentIndex(i);
        m_tabZetten = false;
        return;
    }
    const QString label = m_boom->PersoonLabel(m_boom->GeefPersoon(huidig), false);
    Bladwijzer nieuw{static_cast<std::int32_t>(huidig), label, clBlack, false, true};
    TDlgBladwijzer dialoog(this, m_boom.get());
    dialoog.Toon(nieuw);
    if (dialoog.exec() != mrOk) return;
    Bladwijzer b = dialoog.MaakBladwijzer();
    // The number is set here from the current person, whatever the dialog returned, because tab
    // and entry are matched by it.
    b.Id = static_cast<std::int32_t>(huidig);
    b.IsNaamregel = b.Caption == label;
    strook->show();
    // Both addTab on an empty strip and setCurrentIndex below emit currentChanged; the guard spans
    // them, as the person is already on screen.
    m_tabZetten = true;
    const int tab = strook->addTab(b.Caption);
    strook->ZetTab(tab, huidig, b.Color, b.Lock ? kBeeldBewaren : -1);
    strook->setTabTextColor(tab, TColorToQColor(b.Color));
    // Added at the end, just as addTab put the tab at the end, so that both keep the same
    // position.
    Bladwijzerlijst().push_back(b);
    (void)nsStamboomSettings::Save(m_boom->InstellingenBestand());
    nsStamboomSettings::BladwijzersGewijzigd = true;
    strook->setCurrentIndex(tab);
    m_tabZetten = false;
    VerversScherm();
}

// Works on the active tab, unlike the popup's command, which takes the tab under the pointer.
void TFrmPersoon::MenuPersoonVerwijderTabClick()
{
    BladwijzerStrook* strook = Strook(pagTabPersoon);
    const int tab = strook->currentIndex();
    if (tab < 0) return;
    // The list goes first: the person number is read from the tab, and after removeTab this index
    // belongs to another tab or to none.
    BladwijzerVerwijderen(strook->Tag(tab));
    // Removing the active tab makes Qt choose another one, which must not count as a choice by the
    // user.
    m_tabZetten = true;
    strook->removeTab(tab);
    strook->setCurrentIndex(-1);
    m_tabZetten = false;
    strook->setVisible(strook->count() > 0);
    VerversScherm();
}

// Switches the keep mark of the active tab's bookmark and changes its image to match.
void TFrmPersoon::MenuPersoonVerwijderTabNietClick()
{
    BladwijzerStrook* strook = Strook(pagTabPersoon);
    const int tab = strook->currentIndex();
    if (tab < 0) return;
    const int i = BladwijzerPositie(strook->Tag(tab));
    if (i < 0) return;
    Bladwijzer& b = Bladwijzerlijst()[static_cast<std::size_t>(i)];
    b.Lock = !b.Lock;
    // ZetTab takes all three values, so number and colour are read back from the tab and only the
    // image differs; -1 means no image.
    strook->ZetTab(tab, strook->Tag(tab), strook->Kleur(tab), b.Lock ? kBeeldBewaren : -1);
    nsStamboomSettings::BladwijzersGewijzigd = true;
    VerversScherm();
}

void TFrmPersoon::MenuPersoonBewerkTabClick()
{
    // The menu's command edits the active tab; the popup's the tab under the pointer.
    BladwijzerBewerken(pagTabPersoon->currentIndex());
}

void TFrmPersoon::Alletabsverwijderen1Click()
{
    BladwijzerStrook* strook = Strook(pagTabPersoon);
    auto& lijst = Bladwijzerlijst();
    bool gewijzigd = false;
    m_tabZetten = true;
    // A hidden strip lays its tabs out once when it is shown again, not after
    // every removal.
    strook->hide();
    // From the last tab to the first, so that a removal doesn't shift the tabs still to come. With
    // three tabs of which the middle one is kept, 2 goes, 1 stays, 0 goes, and the kept tab ends
    // at position 0.
    for (int tab = strook->count() - 1; tab >= 0; --tab) {
        const int i = BladwijzerPositie(strook->Tag(tab));
        // Kept bookmarks stay, and so does a tab that has no entry in the list.
        if (i < 0 || lijst[static_cast<std::size_t>(i)].Lock) continue;
        lijst.erase(lijst.begin() + i);
        strook->removeTab(tab);
        gewijzigd = true;
    }
    m_tabZetten = false;
    // The settings file is written once, after all are gone.
    if (gewijzigd) {
        if (m_boom) (void)nsStamboomSettings::Save(m_boom->InstellingenBestand());
        nsStamboomSettings::BladwijzersGewijzigd = true;
    }
    strook->setVisible(strook->count() > 0);
    VerversScherm();
}

// Removes a person's bookmark from list and strip, also when it is marked to be kept. It doesn't
// refresh the window; that is left to the caller.
void TFrmPersoon::BladwijzerVanPersoonWeg(std::uint32_t persoon)
{
    BladwijzerStrook* strook = Strook(pagTabPersoon);
    BladwijzerVerwijderen(persoon);
    m_tabZetten = true;
    for (int tab = strook->count() - 1; tab >= 0; --tab)
        if (strook->Tag(tab) == persoon) strook->removeTab(tab);
    m_tabZetten = false;
    strook->setVisible(strook->count() > 0);
}

// ---- the strip's events

int TFrmPersoon::TabOnderMuis() const
{
    // The person number is remembered instead of an index, so the answer stays right after tabs
    // were moved or removed. The result is -1 when nothing is remembered or the tab is gone.
    if (m_tabOnderMuis == 0) return -1;
    const BladwijzerStrook* strook = Strook(pagTabPersoon);
    for (int i = 0; i < strook->count(); ++i)
        if (strook->Tag(i) == m_tabOnderMuis) return i;
    return -1;
}

// Handles changes of the active tab made outside the m_tabZetten guard. Qt reports -1 when no tab
// is left, and then there is nobody to go to.
void TFrmPersoon::pagTabPersoonChange(int index)
{
    BladwijzerStrook* strook = Strook(pagTabPersoon);
    if (index < 0 || index >= strook->count()) return;
    GaNaarPersoon(strook->Tag(index), true);
}

// Remembers the tab for the press and the popup commands that follow. A position outside the tabs
// leaves the last number in place.
void TFrmPersoon::pagTabPersoonMouseMove(QPoint plek)
{
    const BladwijzerStrook* strook = Strook(pagTabPersoon);
    for (int i = 0; i < strook->count(); ++i) {
        if (!strook->tabRect(i).contains(plek)) continue;
        m_tabOnderMuis = strook->Tag(i);
        return;
    }
}

void TFrmPersoon::pagTabPersoonMouseDown(Qt::MouseButton knop)
{
    BladwijzerStrook* strook = Strook(pagTabPersoon);
    // A remembered tab that was deleted since is not found: the press activates nothing.
    const int tab = TabOnderMuis();
    // A press on the active tab does nothing. For another tab the index is set under the guard and
    // the person opened explicitly, so that the window goes there once and not a second time
    // through currentChanged.
    if (knop == Qt::LeftButton && tab >= 0 && tab != strook->currentIndex()) {
        m_tabZetten = true;
        strook->setCurrentIndex(tab);
        m_tabZetten = false;
        GaNaarPersoon(strook->Tag(tab), true);
    }
    if (knop == Qt::RightButton) pupTabPersonPopup();
}

// Only the strip itself accepts a drop; a null target is refused.
bool TFrmPersoon::pagTabPersoonDragOver(const QWidget* doel) const
{
    return doel && doel == pagTabPersoon;
}

void TFrmPersoon::pagTabPersoonDragDrop(const QWidget* doel, QPoint plek)
{
    if (!pagTabPersoonDragOver(doel)) return;
    BladwijzerStrook* strook = Strook(pagTabPersoon);
    auto& lijst = Bladwijzerlijst();
    // The tab being dragged is taken to be the active one, so without an active tab there is
    // nothing to move.
    const int oud = strook->currentIndex();
    if (oud < 0 || oud >= static_cast<int>(lijst.size())) return;
    // Read before the move, because the strip carries number, caption, colour and image but not
    // this flag.
    const bool volgt = lijst[static_cast<std::size_t>(oud)].IsNaamregel;
    bool verplaatst = false;
    for (int i = 0; i < strook->count(); ++i) {
        // A drop on the tab itself or beside the tabs moves nothing, and then nothing is saved
        // either.
        if (!strook->tabRect(i).contains(plek) || i == oud) continue;
        m_tabZetten = true;
        strook->moveTab(oud, i);
        m_tabZetten = false;
        verplaatst = true;
        break;
    }
    if (!verplaatst) return;
    // The entries are overwritten position by position from the new tab order. When the first of
    // A, B, C is dropped on the third, the strip reads B, C, A and entries 0 to 2 take over those
    // values.
    for (int j = 0; j < strook->count() && j < static_cast<int>(lijst.size()); ++j) {
        Bladwijzer& b = lijst[static_cast<std::size_t>(j)];
        b.Id = static_cast<std::int32_t>(strook->Tag(j));
        b.Caption = strook->tabText(j);
        b.Color = strook->Kleur(j);
        // The strip has no keep mark of its own; having an image is what stands for it.
        b.Lock = strook->Beeld(j) != -1;
    }
    // The loop above leaves IsNaamregel in the old order. This call gets the old place, the new
    // place (moveTab keeps the dragged tab active) and the flag read before the move, to bring the
    // flags in line with their bookmarks.
    DraaiVolgVlaggen(lijst, oud, strook->currentIndex(), volgt);
    if (m_boom) (void)nsStamboomSettings::Save(m_boom->InstellingenBestand());
    nsStamboomSettings::BladwijzersGewijzigd = true;
}

// Paints from the list by tab index and not from the tab's own text, so a change to one of the two
// must be made to the other as well. An index without an entry gets the background alone.
void TFrmPersoon::pagTabPersoonDrawTab(QPainter& schilder, int index, const QRect& vak, bool actief)
{
    const auto& lijst = Bladwijzerlijst();
    schilder.fillRect(vak, actief ? QColor(0xFF, 0xFF, 0xFF) : TColorToQColor(clBtnFace));
    if (index < 0 || index >= static_cast<int>(lijst.size())) return;
    const Bladwijzer& b = lijst[static_cast<std::size_t>(index)];
    // The active tab's contents are set further in, 7 right and 5 down against 2 and 0. The image
    // adds its 13 pixels and a gap of 2, so the text of a kept bookmark starts at 22 on the active
    // tab and at 17 on others.
    int x = actief ? 7 : 2;
    const int y = actief ? 5 : 0;
    if (b.Lock) {
        schilder.drawPixmap(vak.left() + x, vak.top() + y + 1, BewaarBeeld());
        x += BewaarBeeld().width() + 2;
    }
    const QColor kleur = TColorToQColor(b.Color);
    schilder.setPen(kleur.isValid() ? kleur : TColorToQColor(clWindowText));
    // On a tab narrower than the indent the width becomes 0: 20 wide with an indent of 22 would
    // otherwise give -2.
    const QRect tekst(vak.left() + x, vak.top() + y, std::max(0, vak.width() - x), vak.height() - y);
    schilder.drawText(tekst, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, b.Caption);
}

// Builds the popup anew for each right press: first an item per bookmark, then the commands for
// the remembered tab, then the one for all.
void TFrmPersoon::pupTabPersonPopup()
{
    BladwijzerStrook* strook = Strook(pagTabPersoon);
    pupTabPerson->clear();
    const std::uint32_t huidig = m_persoon ? m_persoon->Nummer() : 0;
    // The data of an item is a person number for a bookmark and a negative number for a command,
    // which keeps the two apart.
    const auto item = [this](const QString& tekst, int tag) {
        QAction* a = pupTabPerson->addAction(tekst);
        a->setData(tag);
        return a;
    };
    for (int i = 0; i < strook->count(); ++i) {
        const std::uint32_t persoon = strook->Tag(i);
        QAction* a = item(MenuOpschrift(strook->tabText(i)), static_cast<int>(persoon));
        a->setCheckable(true);
        a->setChecked(persoon == huidig);
        // The person number is captured by value, as the command runs long after this loop has
        // ended.
        connect(a, &QAction::triggered, this, [this, persoon] { GaNaarPersoon(persoon, true); });
    }
    const int onder = TabOnderMuis();
    const int positie = onder >= 0 ? BladwijzerPositie(strook->Tag(onder)) : -1;
    // Points into the list and serves only to set up the items below. The commands look the
    // bookmark up again when they are chosen, since the list may have changed by then.
    const Bladwijzer* b = positie >= 0 ? &Bladwijzerlijst()[static_cast<std::size_t>(positie)] : nullptr;
    pupTabPerson->addSeparator();
    QAction* niet = item(Vertaal(QStringLiteral("Bladwijzer niet verwijderen")), -4);
    niet->setEnabled(onder >= 0);
    niet->setCheckable(true);
    niet->setChecked(b && b->Lock);
    connect(niet, &QAction::triggered, this, [this] {
        BladwijzerStrook* s = Strook(pagTabPersoon);
        const int tab = TabOnderMuis();
        const int i = tab >= 0 ? BladwijzerPositie(s->Tag(tab)) : -1;
        if (i < 0) return;
        Bladwijzer& bw = Bladwijzerlijst()[static_cast<std::size_t>(i)];
        bw.Lock = !bw.Lock;
        s->ZetTab(tab, s->Tag(tab), s->Kleur(tab), bw.Lock ? kBeeldBewaren : -1);
        nsStamboomSettings::BladwijzersGewijzigd = true;
        VerversScherm();
    });
    pupTabPerson->addSeparator();
    QAction* bewerk = item(Vertaal(QStringLiteral("Bladwijzer bewerken")), -3);
    bewerk->setEnabled(onder >= 0);
    connect(bewerk, &QAction::triggered, this, [this] { BladwijzerBewerken(TabOnderMuis()); });
    QAction* weg = item(Vertaal(QStringLiteral("Bladwijzer verwijderen")), -1);
    // A kept bookmark can't be removed from here; its mark must be taken off first.
    weg->setEnabled(b && !b->Lock);
    connect(weg, &QAction::triggered, this, [this] {
        BladwijzerStrook* s = Strook(pagTabPersoon);
        const int tab = TabOnderMuis();
        if (tab < 0) return;
        // Determined before the removal, which changes the current index.
        const bool actief = tab == s->currentIndex();
        BladwijzerVerwijderen(s->Tag(tab));
        m_tabZetten = true;
        s->removeTab(tab);
        if (actief) s->setCurrentIndex(-1);
        m_tabZetten = false;
        // The remembered tab no longer exists, so the popup commands have no target until the
        // pointer is over a tab again.
        m_tabOnderMuis = 0;
        s->setVisible(s->count() > 0);
        VerversScherm();
    });
    QAction* alle = item(Vertaal(QStringLiteral("Alle bladwijzers verwijderen")), -2);
    // Enabled as soon as one bookmark isn't kept; an empty list or one with only kept bookmarks
    // leaves the command greyed.
    bool nietBewaard = false;
    for (const Bladwijzer& bw : Bladwijzerlijst())
        nietBewaard = nietBewaard || !bw.Lock;
    alle->setEnabled(nietBewaard);
    connect(alle, &QAction::triggered, this, [this] { Alletabsverwijderen1Click(); });
}

// ---- hints and pointers

void TFrmPersoon::HintsToepassen()
{
    // Can be called again after the preference changes: switching hints off puts 0 in the property
    // and gives the control back its inherited cursor. Names without a control are skipped.
    const bool aan = nsStirwenSettings::PreferencesScreenMain.ShowHint;
    for (const Wijzer& w : kWijzers) {
        for (const char* naam : w.namen) {
            if (!naam) break;
            auto* control = qobject_cast<QWidget*>(Control(QString::fromLatin1(naam)));
            if (!control) continue;
            control->setProperty("Cursor", aan ? w.nummer : 0);
            if (aan)
                control->setCursor(Qt::PointingHandCursor);
            else
                control->unsetCursor();
        }
    }
    const auto& paden = nsStirwenSettings::PreferencesReportPath;
    const std::pair<const char*, const QString*> knoppen[] = {
        {"ButPrnKwartier", &paden.TextAncestor},     {"ButPrnPersoon", &paden.TextTreeRoot},
        {"ButPreview", &paden.TextDecendant},        {"ButPrnGKwartier", &paden.GraphicAncestor},
        {"ButPrnGGenealogie", &paden.GraphicDecendant}};
    for (const auto& [naam, pad] : knoppen) {
        auto* knop = qobject_cast<QWidget*>(Control(QString::fromLatin1(naam)));
        if (!knop) continue;
        QString bestand = *pad;
        // QFileInfo splits on backslashes only on Windows, so they are turned into slashes first.
        // A path "Map\Lijst.v2.txt" gives "Lijst.v2": the folder and the last extension fall away.
        bestand.replace(QLatin1Char('\\'), QLatin1Char('/'));
        knop->setToolTip(Vertaal(QFileInfo(bestand).completeBaseName()));
        knop->setStatusTip(QStringLiteral("3"));
    }
    pagTabPersoon->setToolTip(Vertaal(QStringLiteral("Gebruik rechtermuisknop voor bladwijzermenu")));
    Binnen->statusBar()->setToolTip(
        Vertaal(QStringLiteral("Gebruik rechtermuisknop om naar eerder geselecteerde persoon te gaan")));
}

// Fills in the bookmark flags of the screen state for the current person and for the active tab,
// which can belong to different persons.
void TFrmPersoon::BladwijzerToestand(Scherm::PersoonToestand& p) const
{
    const BladwijzerStrook* strook = Strook(pagTabPersoon);
    const std::uint32_t nummer = m_persoon ? m_persoon->Nummer() : 0;
    int tab = -1;
    for (int i = 0; i < strook->count() && tab < 0; ++i)
        if (strook->Tag(i) == nummer) tab = i;
    p.heeftBladwijzer = tab >= 0;
    const int i = tab >= 0 ? BladwijzerPositie(nummer) : -1;
    // The strip tells whether there is a bookmark, the list whether it is kept; a tab without an
    // entry counts as not kept.
    p.bladwijzerBehouden = i >= 0 && Bladwijzerlijst()[static_cast<std::size_t>(i)].Lock;
    const int actief = strook->currentIndex();
    // Here the tab index is used directly as list index, which holds as long as strip and list
    // have the same order. The size check covers a tab beyond the end of the list.
    p.actieveBladwijzerBehouden =
        actief >= 0 && actief < static_cast<int>(Bladwijzerlijst().size()) && Bladwijzerlijst()[static_cast<std::size_t>(actief)].Lock;
}

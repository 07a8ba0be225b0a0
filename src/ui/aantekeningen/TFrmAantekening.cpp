/*
 * Shows the notes of one family tree as a tree of titles beside a memo with the text of the
 * selected note, and saves both. A node holds a title and a text number; the texts live in the
 * tree's text store, the arrangement of the nodes in a file of its own. Choosing another node
 * first moves the memo's text into the old node and then loads the new one. m_memoGewijzigd marks
 * memo text that is not yet in its node, m_gewijzigd changes that are not yet in the file, and
 * m_geladen guards the file against being written from a window that has not loaded it.
 */
#include "ui/aantekeningen/TFrmAantekening.h"

#include "base/DeveloperLog.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "base/nsStringTool.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "store/AantekeningBoom.h"
#include "store/AantekeningFile.h"
#include "ui/TdlgQuestion.h"
#include "ui/TranslateWindow.h"
#include "ui/VclColors.h"
#include "ui/WindowTools.h"
#include "ui/aantekeningen/MemoRegels.h"
#include "ui/aantekeningen/Rubrieken.h"
#include "ui/aantekeningen/TdlgDateTime.h"
#include "ui/rapporten/RapportIntern.h"

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSet>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

const QString kBeschadigd = QStringLiteral("Fout in aantekeningenbestand");

// Picture 0 of every node, and picture 1 while it is selected.
QIcon KnoopIcoon()
{
    // Made on first use and then shared by the nodes. A pixmap needs a running application, so
    // this may not become a global object.
    static const QIcon icoon = [] {
        const QList<QPixmap> plaatjes = TFrmAantekening::KnoopPlaatjes();
        QIcon uit;
        uit.addPixmap(plaatjes.at(0), QIcon::Normal);
        uit.addPixmap(plaatjes.at(1), QIcon::Selected);
        return uit;
    }();
    return icoon;
}

// A node of the notes tree; every level is kept in the order of its titles:
// the program's text order, ignoring case, by a sort key made once per title.
class Knoop : public QTreeWidgetItem
{
public:
    // Every node is marked editable here; whether a title may really be changed is decided in
    // TitelDelegate::createEditor.
    Knoop(const QString& titel, std::int32_t tekstNr)
    {
        setIcon(0, KnoopIcoon());
        ZetTitel(titel);
        setData(0, TFrmAantekening::kTekstRol, tekstNr);
        setFlags(flags() | Qt::ItemIsEditable);
    }
    // The key and the text have to change together; a plain setText would leave the node sorted by
    // its old title. The key comes first, because a sorted view can compare the node as soon as
    // its text changes.
    void ZetTitel(const QString& titel)
    {
        m_sleutel = nsStringTool::CompareSortKey(titel, nsStringTool::CompareIgnoreCase);
        setText(0, titel);
    }
    // The cast holds as long as the tree contains nothing but Knoop items. Titles with equal keys,
    // such as "Jan" and "jan", are ordered by their plain text, so that their order is fixed.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const auto& ander = static_cast<const Knoop&>(other);
        return m_sleutel != ander.m_sleutel ? m_sleutel < ander.m_sleutel : text(0) < other.text(0);
    }

private:
    QByteArray m_sleutel;
};

// Puts a level back in order at once (the view would only sort later).
void SorteerNiveau(QTreeWidget* lijst, QTreeWidgetItem* ouder)
{
    (ouder ? ouder : lijst->invisibleRootItem())->sortChildren(0, Qt::AscendingOrder);
}

} // namespace

// The tree control: renames through the window's rules, and a rename in progress
// can be finished with the typed title.
class AantekeningLijst : public QTreeWidget
{
public:
    explicit AantekeningLijst(TFrmAantekening* venster);

    // Commits an open editor and handles the new title at once. Callers use it before they read
    // the current node, so that they see the typed title and not the old one. The call that Wacht
    // queued comes later and finds nothing left to do.
    void BeeindigBewerking()
    {
        if (state() != QAbstractItemView::EditingState) return;
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
        VerwerkHernoemen();
    }
    void VerwerkHernoemen()
    {
        if (!m_wacht) return;
        // Cleared before the title is handled: tlListEdited can show a message, and the queued
        // call may arrive while that is open.
        m_wacht = false;
        // If the node has been deleted in the meantime the index is invalid and this gives null,
        // which tlListEdited accepts.
        QTreeWidgetItem* node = itemFromIndex(m_index);
        m_venster->tlListEdited(node, m_titel);
    }
    // Remembers the typed title and handles it when control is back in the event loop. Sorting,
    // saving or showing a message thus does not happen inside the delegate's call, while the
    // editor is still open.
    void Wacht(const QModelIndex& index, const QString& titel)
    {
        m_index = index;
        m_titel = titel;
        m_wacht = true;
        QMetaObject::invokeMethod(
            this, [this] { VerwerkHernoemen(); }, Qt::QueuedConnection);
    }

private:
    TFrmAantekening* m_venster;
    // A persistent index follows its node when the level is sorted or nodes are added in between.
    QPersistentModelIndex m_index;
    QString m_titel;
    bool m_wacht = false;
};

namespace {

// Stands between the view and the titles: it decides whether an editor opens and passes the typed
// title on to the window.
class TitelDelegate : public QStyledItemDelegate
{
public:
    TitelDelegate(TFrmAantekening* venster, AantekeningLijst* lijst)
        : QStyledItemDelegate(lijst), m_venster(venster), m_lijst(lijst)
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        const QString titel = index.data().toString();
        // A category keeps its title; nothing is renamed while the program is read-only.
        if (nsStirwen::ReadOnlyMode || m_venster->IsGereserveerd(titel)) return nullptr;
        m_venster->BeginHernoemen(titel);
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    // Does not write to the model, as the base class would. The title goes to tlListEdited, which
    // can still refuse it and which renews the sort key.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (auto* regel = qobject_cast<QLineEdit*>(editor)) m_lijst->Wacht(index, regel->text());
    }

private:
    TFrmAantekening* m_venster;
    AantekeningLijst* m_lijst;
};

} // namespace

namespace {

// The notes windows that exist, in the order they were made: the tree's change
// marks include the latest made. A window leaves the list when it goes, in
// whatever order the windows go.
std::mutex& HuidigSlot()
{
    // Static objects inside functions are made on first use, so the order in which source files
    // are initialised does not matter.
    static std::mutex slot;
    return slot;
}

std::vector<TFrmAantekening*>& Bestaande()
{
    static std::vector<TFrmAantekening*> vensters;
    return vensters;
}

// Under HuidigSlot.
TFrmAantekening* HuidigVenster()
{
    return Bestaande().empty() ? nullptr : Bestaande().back();
}

} // namespace

// Defined here and not in the class, because it needs the complete TitelDelegate, which in turn
// needs the complete list class.
AantekeningLijst::AantekeningLijst(TFrmAantekening* venster) : QTreeWidget(venster), m_venster(venster)
{
    setItemDelegate(new TitelDelegate(venster, this));
}

// Reads no notes yet; that happens when the window is shown, so a tree can be set before or after.
TFrmAantekening::TFrmAantekening(QWidget* owner) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("FrmAantekening"));
    setWindowTitle(QStringLiteral("Aantekeningen"));
    setWindowFlags(Qt::Window);
    BorderStyle = bsSizeable;
    WindowType = 10;
    ZetHelpContext(this, 70000000);
    MaakControls();
    // Creation: the categories, read once.
    m_categorieen = Rubrieken::Lees();
    ZetClientSize(600, 400);
    StyleForm();
    // Last: a window whose making failed never enters the list.
    const std::lock_guard lock(HuidigSlot());
    Bestaande().push_back(this);
}

TFrmAantekening::~TFrmAantekening()
{
    // The list holds plain pointers, so the window has to take itself out. Saving is not done here
    // but in FormHide.
    const std::lock_guard lock(HuidigSlot());
    std::vector<TFrmAantekening*>& vensters = Bestaande();
    vensters.erase(std::remove(vensters.begin(), vensters.end(), this), vensters.end());
}

// The lock covers the lookup and not the use of the result: the pointer is good as long as that
// window exists.
AantekeningVenster* TFrmAantekening::Huidig()
{
    const std::lock_guard lock(HuidigSlot());
    return HuidigVenster();
}

AantekeningVenster* TFrmAantekening::HuidigVan(const Stamboom& boom)
{
    const std::lock_guard lock(HuidigSlot());
    // Only the window that shows this tree: closing or saving another tree (an
    // import's, a copy's) must not clear the flag of an edit not yet stored.
    TFrmAantekening* venster = HuidigVenster();
    return venster && venster->m_boom == &boom ? venster : nullptr;
}

void TFrmAantekening::MaakControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* balk = new QToolBar(this);
    balk->setObjectName(QStringLiteral("ToolBar1"));
    const auto knop = [&](QToolButton*& uit, const char* naam, const char* hint, const char* tekst) {
        uit = new QToolButton(balk);
        uit->setObjectName(QString::fromLatin1(naam));
        uit->setText(QString::fromUtf8(tekst));
        uit->setToolTip(QString::fromUtf8(hint));
        ZetVclClassName(uit, QStringLiteral("TToolButton"));
        balk->addWidget(uit);
    };
    knop(ButPrint, "ButPrint", "Overzicht...", "Overzicht");
    knop(ButTekstToevoegen, "ButTekstToevoegen", "Aantekening toevoegen", "Toevoegen");
    knop(ButTekstVerwijderen, "ButTekstVerwijderen", "Aantekening verwijderen", "Verwijderen");
    knop(butDatum, "butDatum", "Datum invoegen...", "Datum");
    layout->addWidget(balk);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    // m_lijst and tlList are the same object; the first gives access to the functions for a rename
    // in progress.
    m_lijst = new AantekeningLijst(this);
    tlList = m_lijst;
    tlList->setObjectName(QStringLiteral("tlList"));
    tlList->header()->hide();
    tlList->setColumnCount(1);
    tlList->setMinimumWidth(100);
    tlList->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on the selected node or the edit key starts a rename; both pass through the
    // delegate.
    tlList->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // Notes are not moved by dragging.
    tlList->setDragEnabled(false);
    tlList->setSortingEnabled(true);
    tlList->sortByColumn(0, Qt::AscendingOrder);
    tlList->setContextMenuPolicy(Qt::ActionsContextMenu);
    ZetHelpContext(tlList, 70000000);
    // A selected node in the caption colours, also while the tree has no focus.
    QPalette palet = tlList->palette();
    for (const QPalette::ColorGroup groep : {QPalette::Active, QPalette::Inactive}) {
        palet.setColor(groep, QPalette::Highlight, TColorToQColor(clActiveCaption));
        palet.setColor(groep, QPalette::HighlightedText, TColorToQColor(clCaptionText));
    }
    tlList->setPalette(palet);
    Memo1 = new QPlainTextEdit(Splitter1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // The memo keeps its text when the window is translated.
    ZetTag(Memo1, 1);
    Splitter1->addWidget(tlList);
    Splitter1->addWidget(Memo1);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({289, 311});
    layout->addWidget(Splitter1, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    layout->addWidget(StatusBar1);

    // Adding the action to the window makes the shortcut work there; adding it to the tree puts it
    // in the context menu, which consists of the tree's own actions.
    const auto actie = [this](QAction*& uit, const char* naam, const char* tekst, const QKeySequence& toets) {
        uit = new QAction(QString::fromUtf8(tekst), this);
        uit->setObjectName(QString::fromLatin1(naam));
        uit->setShortcut(toets);
        uit->setShortcutContext(Qt::WindowShortcut);
        addAction(uit);
        tlList->addAction(uit);
    };
    actie(MnuToevoegen, "MnuToevoegen", "Aantekening toevoegen", QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    actie(MnuVerwijderen, "MnuVerwijderen", "Aantekening verwijderen",
          QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    actie(Naamwijzigen1, "Naamwijzigen1", "Naam wijzigen...", QKeySequence(Qt::CTRL | Qt::Key_W));
    actie(MnuAfdrukken, "MnuAfdrukken", "Aantekening afdrukken...", QKeySequence(Qt::CTRL | Qt::Key_P));

    connect(ButTekstToevoegen, &QToolButton::clicked, this, [this] { ButTekstToevoegenClick(); });
    connect(MnuToevoegen, &QAction::triggered, this, [this] { ButTekstToevoegenClick(); });
    connect(ButTekstVerwijderen, &QToolButton::clicked, this, [this] { ButTekstVerwijderenClick(); });
    connect(MnuVerwijderen, &QAction::triggered, this, [this] { ButTekstVerwijderenClick(); });
    connect(Naamwijzigen1, &QAction::triggered, this, [this] { Naamwijzigen1Click(); });
    connect(butDatum, &QToolButton::clicked, this, [this] { butDatumClick(); });
    connect(ButPrint, &QToolButton::clicked, this, [this] { ButPrintClick(); });
    connect(MnuAfdrukken, &QAction::triggered, this, [this] { ButPrintClick(); });
    connect(tlList, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* nieuw, QTreeWidgetItem* vorige) {
                // Set while the code itself changes the current node and takes care of the memo on
                // its own.
                if (m_stil) return;
                // The old node comes first: its text is still in the memo and would be lost once
                // the new one is loaded.
                tlListChanging(vorige);
                tlListChange(nieuw);
            });
    // The text menu of the memo.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QPlainTextEdit::customContextMenuRequested, this, [this](const QPoint& punt) {
        // Built anew for each request, so the captions follow the current language and the enabled
        // entries the current selection.
        QMenu menu(Memo1);
        const bool schrijven = !Memo1->isReadOnly();
        const bool selectie = Memo1->textCursor().hasSelection();
        menu.addAction(Vertaal(QStringLiteral("Knippen")), QKeySequence(Qt::CTRL | Qt::Key_X), Memo1,
                       &QPlainTextEdit::cut)
            ->setEnabled(schrijven && selectie);
        menu.addAction(Vertaal(QStringLiteral("Kopiëren")), QKeySequence(Qt::CTRL | Qt::Key_C), Memo1,
                       &QPlainTextEdit::copy)
            ->setEnabled(selectie);
        menu.addAction(Vertaal(QStringLiteral("Plakken")), QKeySequence(Qt::CTRL | Qt::Key_V), Memo1,
                       &QPlainTextEdit::paste)
            ->setEnabled(schrijven);
        // textCursor returns a copy, but an edit made through that copy does change the document.
        menu.addAction(Vertaal(QStringLiteral("Verwijderen")), this,
                       [this] { Memo1->textCursor().removeSelectedText(); })
            ->setEnabled(schrijven && selectie);
        menu.addAction(Vertaal(QStringLiteral("Alles selecteren")), QKeySequence(Qt::CTRL | Qt::Key_A), Memo1,
                       &QPlainTextEdit::selectAll);
        menu.exec(Memo1->mapToGlobal(punt));
    });
    // Reached by typing and by inserting a date; ZetMemo blocks the signal, so loading a text does
    // not count as a change.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        m_gewijzigd = true;
        m_memoGewijzigd = true;
    });
}

void TFrmAantekening::ZetStamboom(Stamboom* boom)
{
    if (boom == m_boom) return;
    if (isVisible()) {
        // Saves while m_boom is still the old tree; after the assignment the notes would go into
        // the wrong one. A hidden window needs no reload, since FormShow does that.
        BewaarTekst();
        m_boom = boom;
        Herlaad();
        return;
    }
    m_boom = boom;
}

// KnoopIcoon relies on the order: the normal picture first, the selected one second.
QList<QPixmap> TFrmAantekening::KnoopPlaatjes()
{
    // A sheet of paper with lines: white, and yellow with a dark edge when selected.
    const auto blad = [](const QColor& papier, const QColor& rand) {
        QPixmap pixmap(13, 13);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setPen(rand);
        painter.setBrush(papier);
        // The outline covers columns 2 to 11 and rows 0 to 12, which just fits the 13 pixels. The
        // text lines follow at rows 3, 6 and 9.
        painter.drawRect(2, 0, 9, 12);
        painter.setPen(rand.lighter(150));
        for (int y = 3; y <= 9; y += 3) painter.drawLine(4, y, 9, y);
        return pixmap;
    };
    return {blad(Qt::white, QColor(0x60, 0x60, 0x60)), blad(QColor(0xFF, 0xE8, 0x80), QColor(0x30, 0x30, 0x30))};
}

// The result is 0 for no node and for a note without text.
std::int32_t TFrmAantekening::TekstNr(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kTekstRol).toInt() : 0;
}

// Lists the nodes from top to bottom, a parent directly before its children, each with its level.
// The nodes still to visit lie on a stack, pushed in reverse. For A with children B and C,
// followed by D, the result is A 0, B 1, C 1, D 0, the order from which Laad can rebuild the tree.
AantekeningBoom TFrmAantekening::Arrangement() const
{
    AantekeningBoom boom;
    std::vector<std::pair<const QTreeWidgetItem*, std::int32_t>> open;
    for (int i = tlList->topLevelItemCount() - 1; i >= 0; --i)
        open.emplace_back(tlList->topLevelItem(i), 0);
    while (!open.empty()) {
        const auto [node, niveau] = open.back();
        open.pop_back();
        boom.VoegToeAanEinde({node->text(0), TekstNr(node), node->isExpanded(), niveau});
        for (int i = node->childCount() - 1; i >= 0; --i)
            open.emplace_back(node->child(i), niveau + 1);
    }
    return boom;
}

void TFrmAantekening::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    // Not for events of the window system: restoring a minimised window would otherwise reload the
    // notes and move the window.
    if (!event->spontaneous()) FormShow();
}

void TFrmAantekening::hideEvent(QHideEvent* event)
{
    // Minimising also hides the window, but then the notes stay loaded. The notes are saved before
    // the base class handles the event.
    if (!event->spontaneous()) FormHide();
    StirwenForm::hideEvent(event);
}

void TFrmAantekening::changeEvent(QEvent* event)
{
    StirwenForm::changeEvent(event);
    // This event also comes when the window becomes active, hence the test. Leaving the window
    // saves the notes, so that what is used next finds them stored.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) BewaarTekst();
}

void TFrmAantekening::closeEvent(QCloseEvent* event)
{
    RestoreForm(this);
    StirwenForm::closeEvent(event);
}

void TFrmAantekening::FormShow()
{
    TranslateControls(this);
    const auto& plaats = Nsprogrammasettings::ProgramSettings.Note;
    // A stored 0 counts as "not set" and gives the default, for the position as well as for the
    // size.
    const int boven = plaats.ScreenTop != 0 ? plaats.ScreenTop : 100;
    const int links = plaats.ScreenLeft != 0 ? plaats.ScreenLeft : 100;
    const int breedte = plaats.ScreenWidth != 0 ? plaats.ScreenWidth : 400;
    const int hoogte = plaats.ScreenHeight != 0 ? plaats.ScreenHeight : 400;
    move(links, boven);
    resize(breedte, hoogte);
    // Comes after move and resize, so that it judges the final place.
    KeepFormOnScreen(this);
    Herlaad();
}

// Replaces what is shown by the notes of m_boom. The caller has to save first, because the old
// nodes and the memo text are dropped here.
void TFrmAantekening::Herlaad()
{
    {
        const QSignalBlocker stil(tlList);
        m_stil = true;
        tlList->clear();
        m_stil = false;
        QFont font = Memo1->font();
        const QString familie = nsStirwenSettings::PreferencesReport.Font;
        if (!familie.isEmpty()) font.setFamily(familie);
        // Nine tenths in whole numbers: 12 becomes 108 / 10 = 10. A result of 0 leaves the font
        // size as it is.
        const int grootte = nsStirwenSettings::PreferencesMain.FontSize * 9 / 10;
        if (grootte > 0) font.setPointSize(grootte);
        Memo1->setFont(font);
    }
    ZetMemo(QString());
    m_memoGewijzigd = false;
    // After a failed load m_geladen is false, so BewaarTekst cannot overwrite the damaged file on
    // the way out. Closing is queued, because this can run inside the show event.
    if (!Laad()) {
        DeveloperLogLine(QStringLiteral("TFrmAantekening::FormShow"), kBeschadigd);
        m_gewijzigd = false;
        m_memoGewijzigd = false;
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
        return;
    }
    VoegCategorieenToe();
    // Null if there are neither notes nor categories; tlListChange accepts that.
    QTreeWidgetItem* eerste = tlList->topLevelItem(0);
    // The old nodes are gone, so there is no memo text to store; the new node is loaded by the
    // direct call below.
    m_stil = true;
    tlList->setCurrentItem(eerste);
    m_stil = false;
    tlListChange(eerste);
}

// True means that the window may stay open, not that there is something to save: without an open
// tree it returns true while m_geladen stays false.
bool TFrmAantekening::Laad()
{
    m_geladen = false;
    if (!m_boom || !m_boom->IsOpen()) return true;
    AantekeningFile bestand = m_boom->AantekeningBestand();
    AantekeningBoom boom;
    const QFileInfo info(bestand.FileName());
    // A tree without a notes-tree file has no notes yet.
    if (info.exists() || info.isSymLink()) {
        if (!bestand.LeesBoom(boom)) return false;
    }
    // The levels are checked before the first node is made, so a refusal leaves nothing half
    // built.
    for (std::int32_t i = 0; i < boom.Aantal(); ++i) {
        if (boom[i].Niveau > kMaxNiveau) {
            DeveloperLogLine(QStringLiteral("TFrmAantekening::Laad"),
                             QStringLiteral("dieper dan %1 niveaus").arg(kMaxNiveau));
            ShowError(kBeschadigd);
            return false;
        }
    }
    // Built apart from the view and handed to it at once.
    const QSignalBlocker stil(tlList);
    // Otherwise the view would sort while nodes are being added; one sort at the end does.
    tlList->setSortingEnabled(false);
    QList<QTreeWidgetItem*> boven;
    // The path from the top to the latest node. Cutting it to the new node's level leaves its
    // ancestors: after levels 0, 1, 2 a node of level 1 cuts it to one entry, and that is its
    // parent. A level may be one deeper than the previous one at most, or the resize would add
    // null pointers.
    std::vector<QTreeWidgetItem*> pad;
    // A node can be expanded only once it belongs to a view, so this waits until the nodes have
    // been handed over.
    std::vector<QTreeWidgetItem*> uitgeklapt;
    for (std::int32_t i = 0; i < boom.Aantal(); ++i) {
        const AantekeningBoom::Knoop& k = boom[i];
        auto* node = new Knoop(k.Titel, k.TekstNr);
        const auto niveau = static_cast<size_t>(k.Niveau);
        pad.resize(niveau);
        if (niveau == 0)
            boven << node;
        else
            pad.back()->addChild(node);
        pad.push_back(node);
        if (k.Uitgeklapt) uitgeklapt.push_back(node);
    }
    tlList->addTopLevelItems(boven);
    for (QTreeWidgetItem* node : uitgeklapt)
        node->setExpanded(true);
    tlList->setSortingEnabled(true);
    tlList->sortByColumn(0, Qt::AscendingOrder);
    m_geladen = true;
    return true;
}

// Adds the missing categories as empty notes at the top. It does not mark the tree as changed, so
// opening the window writes nothing; the categories go into the file with the next real change.
void TFrmAantekening::VoegCategorieenToe()
{
    QSet<QString> titels;
    std::vector<const QTreeWidgetItem*> open;
    for (int i = 0; i < tlList->topLevelItemCount(); ++i)
        open.push_back(tlList->topLevelItem(i));
    // Visits the nodes at every level, so a category that lies below another note is not added a
    // second time.
    while (!open.empty()) {
        const QTreeWidgetItem* node = open.back();
        open.pop_back();
        titels.insert(node->text(0));
        for (int i = 0; i < node->childCount(); ++i)
            open.push_back(node->child(i));
    }
    const QSignalBlocker stil(tlList);
    for (const QString& categorie : std::as_const(m_categorieen)) {
        if (titels.contains(categorie)) continue;
        tlList->addTopLevelItem(new Knoop(categorie, 0));
        titels.insert(categorie);
    }
    SorteerNiveau(tlList, nullptr);
}

// The reverse of ZetMemo: turns the lines of the memo into the form that is stored.
QString TFrmAantekening::MemoTekst() const
{
    return MemoRegels::NaarOpslag(Memo1->toPlainText());
}

// Loads a text without marking it as typed. It does not clear m_memoGewijzigd either; the callers
// do that.
void TFrmAantekening::ZetMemo(const QString& tekst)
{
    const QSignalBlocker stil(Memo1);
    Memo1->setPlainText(MemoRegels::NaarMemo(tekst));
}

std::uint32_t TFrmAantekening::TekstNummer(const QString& tekst) const
{
    // An empty memo gives 0, the number that TekstNr reports for a note without text.
    if (!m_boom || tekst.isEmpty()) return 0;
    // Never the releasing form: another note may share the text.
    return m_boom->TekstToevoegen(stwf::Aantekening, tekst);
}

void TFrmAantekening::BeginHernoemen(const QString& titel)
{
    m_hernoemen = true;
    m_oudeTitel = titel;
}

// Puts the memo's text in the store and its number in the node the user is leaving. The file is
// not written here; m_gewijzigd stays set, and BewaarTekst does that later.
void TFrmAantekening::tlListChanging(QTreeWidgetItem* vorige)
{
    if (vorige && m_memoGewijzigd && m_geladen && !nsStirwen::ReadOnlyMode)
        vorige->setData(0, kTekstRol, static_cast<std::int32_t>(TekstNummer(MemoTekst().trimmed())));
    ZetMemo(QString());
    m_memoGewijzigd = false;
}

// Loads the memo for the node and sets what may be done with it. Without a node the memo is empty
// and deleting and renaming are off; the same goes for these commands on a reserved title, since
// the categories have to keep existing.
void TFrmAantekening::tlListChange(QTreeWidgetItem* node)
{
    QString tekst;
    if (const std::int32_t nr = TekstNr(node); nr > 0 && m_boom)
        tekst = m_boom->TekstVan(stwf::Aantekening, static_cast<std::uint32_t>(nr));
    ZetMemo(tekst);
    m_memoGewijzigd = false;
    const bool mag = node && !IsGereserveerd(node->text(0)) && !nsStirwen::ReadOnlyMode;
    ButTekstVerwijderen->setEnabled(mag);
    MnuVerwijderen->setEnabled(mag);
    Naamwijzigen1->setEnabled(mag);
}

void TFrmAantekening::BewaarTekst()
{
    // Read-only: the tree's files stay as they are.
    if (!m_gewijzigd || !m_geladen || !m_boom || nsStirwen::ReadOnlyMode) return;
    QTreeWidgetItem* node = tlList->currentItem();
    // The memo first goes into its node, because Arrangement reads the nodes and knows nothing of
    // the memo.
    if (node && m_memoGewijzigd) {
        node->setData(0, kTekstRol, static_cast<std::int32_t>(TekstNummer(MemoTekst())));
        m_memoGewijzigd = false;
    }
    const AantekeningBoom boom = Arrangement();
    // A failed write was shown; the flag stays, so the tree still counts as changed.
    if (m_boom->AantekeningBestand(&boom).WriteTree()) m_gewijzigd = false;
}

// The new note comes below the current one, or at the top if there is none.
void TFrmAantekening::ButTekstToevoegenClick()
{
    if (nsStirwen::ReadOnlyMode) return;
    // Ends a rename in progress first, so that its title is handled before a new node becomes the
    // current one.
    m_lijst->BeeindigBewerking();
    QTreeWidgetItem* ouder = tlList->currentItem();
    auto* node = new Knoop(Vertaal(QStringLiteral("<Nieuwe aantekening>")), 0);
    if (ouder) {
        ouder->addChild(node);
        ouder->setExpanded(true);
    } else {
        tlList->addTopLevelItem(node);
    }
    // Sorts before the node is selected and edited, so that it does not move away under the
    // editor.
    SorteerNiveau(tlList, ouder);
    // This runs the handlers for a change of node: the text of the previous note is stored and the
    // memo becomes empty.
    tlList->setCurrentItem(node);
    m_gewijzigd = true;
    // Saved before the title is edited, so the note is kept under its provisional title if the
    // user cancels the editor.
    BewaarTekst();
    tlList->editItem(node);
}

void TFrmAantekening::ButTekstVerwijderenClick()
{
    // Finishes a rename first, so that the question shows the title just typed.
    m_lijst->BeeindigBewerking();
    QTreeWidgetItem* node = tlList->currentItem();
    if (!node || IsGereserveerd(node->text(0)) || nsStirwen::ReadOnlyMode) return;
    // Deleting a node also deletes the nodes below it, so the question says so.
    const QString staart = node->childCount() > 0
                               ? QStringLiteral("met onderliggende aantekeningen verwijderen")
                               : QStringLiteral("verwijderen");
    const QString vraag = Vertaal(QStringLiteral("De aantekening")) + QLatin1Char(' ') + node->text(0) +
                          QLatin1Char(' ') + Vertaal(staart) + QLatin1Char('?');
    if (AskQuestion(vraag) == 0) return;
    // The text of the note being deleted is dropped together with its flag, so that it is not
    // stored for whichever node becomes current next.
    ZetMemo(QString());
    m_memoGewijzigd = false;
    // Deleting the current node makes the view choose another one. The handler must not run then,
    // because it would get the node that is being destroyed; the new node is loaded by hand below.
    m_stil = true;
    delete node;
    m_stil = false;
    // The texts of deleted notes stay in the store.
    tlListChange(tlList->currentItem());
    m_gewijzigd = true;
    BewaarTekst();
}

void TFrmAantekening::Naamwijzigen1Click()
{
    QTreeWidgetItem* node = tlList->currentItem();
    if (!node || IsGereserveerd(node->text(0)) || nsStirwen::ReadOnlyMode) return;
    tlList->editItem(node);
}

// The last step of a rename. The node still has its old title, because the delegate wrote nothing,
// so refusing a reserved name needs no undoing.
void TFrmAantekening::tlListEdited(QTreeWidgetItem* node, const QString& titel)
{
    m_hernoemen = false;
    if (!node) return;
    if (IsGereserveerd(titel)) {
        ShowError(titel + Vertaal(QStringLiteral(" is een gereserveerde naam.")));
        return;
    }
    // An unchanged title causes no sorting and no write.
    if (titel == node->text(0)) return;
    static_cast<Knoop*>(node)->ZetTitel(titel);
    // A node at the top has no parent; the null then means the top level.
    SorteerNiveau(tlList, node->parent());
    m_gewijzigd = true;
    BewaarTekst();
}

QString TFrmAantekening::DatumRegel(const QDate& datum)
{
    static const char* const kDagen[] = {"zondag",    "maandag", "dinsdag", "woensdag",
                                         "donderdag", "vrijdag", "zaterdag"};
    // Qt counts Monday as 1 up to Sunday as 7. The remainder by 7 turns Sunday into 0 and leaves
    // the others, so 3 gives "woensdag".
    const QString dag = Vertaal(QString::fromLatin1(kDagen[datum.dayOfWeek() % 7]));
    return QLatin1Char('[') + dag + QLatin1Char(' ') +
           QLocale::system().toString(datum, QLocale::ShortFormat) + QLatin1Char(']');
}

void TFrmAantekening::butDatumClick()
{
    if (nsStirwen::ReadOnlyMode) return;
    QDate datum = QDate::currentDate();
    // With Shift held down today's date is used without asking.
    if (!(CurrentShiftState() & ssShift)) {
        TdlgDateTime dialoog(this, &datum);
        if (dialoog.exec() != 1) return;
    }
    // The date goes to the end of the memo, not to the cursor, followed by an empty line to type
    // on. The change arrives through textChanged, so it is saved like typed text.
    Memo1->appendPlainText(DatumRegel(datum));
    Memo1->appendPlainText(QString());
}

// Prints the memo as it stands, including text that has not been saved yet. Titles and lines go
// through AppendText and the fixed tags through AppendHtml; typed text should not take the second
// way.
void TFrmAantekening::SchrijfAfdruk(RapportIntern& pagina) const
{
    const QTreeWidgetItem* node = tlList->currentItem();
    if (!node) return;
    pagina.AppendHtml(u"<p><b>");
    pagina.AppendText(Vertaal(QStringLiteral("Aantekeningen behorende bij")) + QLatin1Char(' ') +
                      (m_boom ? m_boom->Naam() : QString()));
    pagina.AppendHtml(u"</b></p><p><i>");
    pagina.AppendText(node->text(0));
    pagina.AppendHtml(u"</i></p>");
    for (const QString& regel : Memo1->toPlainText().split(QLatin1Char('\n'))) {
        pagina.AppendText(regel);
        pagina.AppendHtml(u"<br />");
    }
}

void TFrmAantekening::ButPrintClick()
{
    if (!tlList->currentItem()) return;
    RapportIntern pagina(Vertaal(QStringLiteral("Aantekening")), RapportIntern::kVensterSoort);
    SchrijfAfdruk(pagina);
    pagina.Finish(this);
}

// The counterpart of FormShow. Position and size are read in the same measure in which move and
// resize set them: the position with the window frame, the size without it.
void TFrmAantekening::BewaarPlaats()
{
    auto& plaats = Nsprogrammasettings::ProgramSettings.Note;
    plaats.ScreenTop = y();
    plaats.ScreenLeft = x();
    plaats.ScreenWidth = width();
    plaats.ScreenHeight = height();
}

// The order matters: a rename in progress can still change the tree, saving needs m_geladen, and
// only then may the memo and the flags be cleared. With m_geladen off, a later call of BewaarTekst
// does nothing until the notes are loaded again.
void TFrmAantekening::FormHide()
{
    m_lijst->BeeindigBewerking();
    BewaarTekst();
    ZetMemo(QString());
    m_memoGewijzigd = false;
    m_gewijzigd = false;
    BewaarPlaats();
    m_geladen = false;
}

// Sets the buttons anew from the read-only mode and the current node. The test for deleting and
// renaming is the same as in tlListChange, so the two have to be changed together.
void TFrmAantekening::ApplyEnabled()
{
    const bool aan = !nsStirwen::ReadOnlyMode;
    for (QWidget* knop : {static_cast<QWidget*>(ButTekstToevoegen), static_cast<QWidget*>(butDatum)})
        knop->setEnabled(aan);
    MnuToevoegen->setEnabled(aan);
    const QTreeWidgetItem* node = tlList->currentItem();
    const bool mag = aan && node && !IsGereserveerd(node->text(0));
    ButTekstVerwijderen->setEnabled(mag);
    MnuVerwijderen->setEnabled(mag);
    Naamwijzigen1->setEnabled(mag);
}

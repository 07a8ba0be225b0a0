/*
 * Shows a sortable list in a string grid, with a row of search boxes above it that stand over the
 * columns being sorted on. The caller's arrays hold the state: KolomVolgorde gives the column id
 * at each display position, SorteerSleutels holds ids plus one up to the first 0, and KolomBreedte
 * is indexed by id. Header clicks rewrite the keys and column moves the order, and both then
 * rebuild the boxes. Typing in a box starts a timer, and its tick asks ZoekPositie for the row to
 * make current.
 */
#include "ui/grid/TFrmGenericStringGrid.h"

#include "platform/IdleSlot.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "ui/StirwenForm.h"
#include "ui/TdlgQuestion.h"
#include "ui/VclColors.h"
#include "ui/grid/TAdvStringGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kZoekPauze = 333; // ms after the last change in a search box
constexpr int VK_CLEAR = 0x0C;
constexpr char kChangeAttached[] = "stwZoekChangeAttached";

// The first visible column at the last horizontal scroll, one for the whole program.
int s_vorigeLinkerKolom = 0;

} // namespace

// The column arrays are kept as pointers and written to later, so they must outlive the frame and
// have room for aantalKolommen entries. Init comes last because it scales the controls made here.
TFrmGenericStringGrid::TFrmGenericStringGrid(QWidget* host, EnterHandler bijEnter,
                                             std::int32_t* nietSorteerbaar, std::int32_t* sorteerSleutels,
                                             std::int32_t* onthoudenBreedte, std::int32_t* kolomBreedte,
                                             std::int32_t* kolomVolgorde, int aantalKolommen,
                                             Stamboom* stamboom, bool enkeleKeuze)
    : QWidget(host), HuidigeStamboom(stamboom), AantalKolommen(aantalKolommen), KolomVolgorde(kolomVolgorde),
      KolomBreedte(kolomBreedte), OnthoudenBreedte(onthoudenBreedte), SorteerSleutels(sorteerSleutels),
      NietSorteerbaar(nietSorteerbaar), NietSorteerbaarAantal(aantalKolommen), EnkeleKeuze(enkeleKeuze), BijEnter(std::move(bijEnter))
{
    ZetVclClassName(this, QStringLiteral("TFrame"));
    resize(605, 488);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PnlTop = new QWidget(this);
    PnlTop->setObjectName(QStringLiteral("PnlTop"));
    PnlTop->setFixedHeight(60);
    layout->addWidget(PnlTop);

    Zoek = new QLineEdit(PnlTop);
    Zoek->setObjectName(QStringLiteral("Zoek"));
    Zoek->setVisible(false);
    Zoek->installEventFilter(this);

    PnlCenter = new QWidget(this);
    PnlCenter->setObjectName(QStringLiteral("PnlCenter"));
    auto* centerLayout = new QVBoxLayout(PnlCenter);
    centerLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PnlCenter, 1);

    Grid = new TAdvStringGrid(PnlCenter);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->ZetDefaultRowHeight(18);
    Grid->ActiveRowColor = TColorToQColor(clMoneyGreen);
    centerLayout->addWidget(Grid);
    Grid->OnColumnMoved = [this](int from, int to) { GridColumnMoved(from, to); };
    Grid->OnEndColumnSize = [this](int) { GridEndColumnSize(); };
    Grid->OnTopLeftChanged = [this] { GridTopLeftChanged(); };
    Grid->OnClickCell = [this](int row, int col) { GridClickCell(row, col); };

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(kZoekPauze);
    connect(Timer, &QTimer::timeout, this, &TFrmGenericStringGrid::TimerTimer);

    if (host && host->layout()) host->layout()->addWidget(this);
    Init();
}

TFrmGenericStringGrid::~TFrmGenericStringGrid()
{
    // The handler set by Activeer captures this, so it has to be gone before the frame is.
    ClearIdleHandler(this);
}

void TFrmGenericStringGrid::Init()
{
    objStyle::ApplyFont(parentWidget() ? static_cast<QObject*>(parentWidget()) : this);
    objStyle::ScaleControls(this, ToegepastFormaat);
    PnlTop->setFixedHeight(int(std::ceil(60.0 * objStyle::FontSize() / ToegepastFormaat)));
    // Updated only now, because ScaleControls above needs the size the controls were last scaled
    // to.
    ToegepastFormaat = objStyle::FontSize();
    Grid->ZetRangeSelect(!EnkeleKeuze);
}

bool TFrmGenericStringGrid::IsSorteerbaar(int kolom) const
{
    // The list holds plain column ids and stops at the first 0, so column 0 cannot be listed and
    // always counts as sortable.
    const int lengte = std::min(AantalKolommen, NietSorteerbaarAantal);
    for (int i = 0; i < lengte && NietSorteerbaar[i] != 0; ++i)
        if (NietSorteerbaar[i] == kolom) return false;
    return true;
}

int TFrmGenericStringGrid::SleutelAantal() const
{
    // Keys stand without gaps from the start of the array, so the first 0 ends them; a full array
    // has no 0 and is bounded by AantalKolommen.
    int count = 0;
    while (count < AantalKolommen && SorteerSleutels[count] != 0)
        ++count;
    return count;
}

void TFrmGenericStringGrid::DeleteZoekvelden(qsizetype vanaf)
{
    // A rebuild may come from a box's own key event (Return shows the person, and
    // showing refreshes the list): a box goes only once its events are over.
    for (qsizetype i = std::max<qsizetype>(vanaf, 0); i < Zoekvelden.size(); ++i) {
        QLineEdit* box = Zoekvelden[i];
        // TimerTimer reads the text of the active box, so the pointer must not survive the box.
        if (box == ActiefZoekveld) ActiefZoekveld = nullptr;
        box->removeEventFilter(this);
        DetachChange(box);
        box->hide();
        box->deleteLater();
    }
    // The list is cut at once although the boxes are deleted later, so no other method can still
    // reach them through it.
    if (vanaf < Zoekvelden.size()) Zoekvelden.resize(std::max<qsizetype>(vanaf, 0));
}

void TFrmGenericStringGrid::AttachChange(QLineEdit* box)
{
    // The textChanged connection stays in place for the life of the box; this property decides
    // whether its lambda passes the change on. That lets code alter a text without starting a
    // search.
    box->setProperty(kChangeAttached, true);
}

void TFrmGenericStringGrid::DetachChange(QLineEdit* box)
{
    box->setProperty(kChangeAttached, false);
}

// With herbouwen false the existing boxes only move and keep their text. With true they are laid
// out afresh from the sort keys and emptied, which is needed whenever the keys or the column order
// change, since a box's tag is an index into SorteerSleutels.
void TFrmGenericStringGrid::MaakZoekvelden(bool herbouwen)
{
    const double s = objStyle::FontScale();
    const int top = int((WerkbalkZichtbaar() ? 35 : 5) * s);
    const int height = int(15 * s);
    const int columns = std::min(AantalKolommen, Grid->ColCount());
    // Where the box of sort key k stands; an empty place when its column is not
    // on the screen (scrolled off to the left) or cannot be sorted.
    const auto plaats = [&](int k) -> QRect {
        // Walks the columns from the first visible one, adding up widths. With LeftCol 1, widths
        // 50, 80 and 60, and the key's column at position 2, x becomes 3 + 80 = 83 and the box is
        // 60 - 3 = 57 wide.
        int x = 3;
        for (int pos = Grid->LeftCol(); pos < columns; ++pos) {
            if (KolomVolgorde[pos] + 1 == SorteerSleutels[k]) {
                if (!IsSorteerbaar(KolomVolgorde[pos])) return {};
                return QRect(x, top, std::max(0, Grid->ColWidths(pos) - 3), height);
            }
            x += Grid->ColWidths(pos);
        }
        return {};
    };
    if (!herbouwen) {
        // Each box follows the column of its own key; while that column is off
        // the screen the box is hidden and keeps its text.
        for (QLineEdit* box : std::as_const(Zoekvelden)) {
            const int k = Tag(box);
            const QRect plek = k >= 0 && k < AantalKolommen && SorteerSleutels[k] != 0 ? plaats(k) : QRect();
            if (plek.isNull()) {
                box->setVisible(false);
                continue;
            }
            box->setGeometry(plek);
            // A disabled box is one whose turn has not come, so scrolling must not make it appear.
            box->setVisible(box->isEnabled());
        }
        Grid->RepaintHeader();
        return;
    }
    int next = 0;
    for (int k = 0; k < AantalKolommen && SorteerSleutels[k] != 0; ++k) {
        const QRect place = plaats(k);
        // A skipped key takes no box number, so a box's place in Zoekvelden can differ from its
        // tag. With three keys of which the second is off the screen, boxes 0 and 1 carry tags 0
        // and 2.
        if (place.isNull()) continue;
        // The boxes there are reused, emptied as a new one would be.
        const int number = next++;
        QLineEdit* box = number < Zoekvelden.size() ? Zoekvelden[number] : nullptr;
        if (box) {
            if (box == ActiefZoekveld) ActiefZoekveld = nullptr;
            // Detached before clear, or emptying a reused box would start a search.
            DetachChange(box);
            box->clear();
        } else {
            box = new QLineEdit(PnlTop);
            box->setFrame(false);
            box->setFocusPolicy(Qt::StrongFocus);
            connect(box, &QLineEdit::textChanged, this, [this, box] {
                if (box->property(kChangeAttached).toBool()) ZoekveldChange(box);
            });
            box->installEventFilter(this);
            Zoekvelden.append(box);
        }
        box->setGeometry(place);
        ZetTag(box, k);
        // Only the first box is open after a rebuild; TimerTimer opens the next one once the box
        // before it has text.
        box->setEnabled(number == 0);
        box->setVisible(number == 0);
        AttachChange(box);
    }
    DeleteZoekvelden(next);
    Grid->RepaintHeader();
}

// Rebuilds the boxes without losing what was typed. Texts are gathered up to the first empty box,
// because the rebuild empties them all, and are then put back in the same order.
void TFrmGenericStringGrid::HerstelZoekvelden()
{
    QStringList texts;
    for (QLineEdit* box : Zoekvelden) {
        if (box->text().isEmpty()) break;
        texts.append(box->text());
    }
    MaakZoekvelden(true);
    for (qsizetype i = 0; i < texts.size() && i < Zoekvelden.size(); ++i) {
        QLineEdit* box = Zoekvelden[i];
        // Putting the text back is no change of the user's: it starts no search.
        DetachChange(box);
        box->setEnabled(true);
        box->setVisible(true);
        box->setText(texts[i]);
    }
    // Without boxes the current row is scrolled into view instead. With row 30, top row 5 and 20
    // visible rows, the new top row is 30 - 20 + 1 = 11, so row 30 comes last on the screen.
    if (!Zoekvelden.isEmpty()) return;
    const int row = Grid->Row();
    const int topRow = Grid->TopRow();
    const int visible = std::max(1, Grid->VisibleRowCount());
    if (row < topRow)
        Grid->ZetTopRow(row);
    else if (row >= topRow + visible)
        Grid->ZetTopRow(row - visible + 1);
}

void TFrmGenericStringGrid::WriteWidths()
{
    const int columns = std::min(AantalKolommen, Grid->ColCount());
    for (int i = 0; i < columns; ++i) {
        const int id = KolomVolgorde[i];
        // Stored by column id and not by position, so a width stays with its column when the order
        // changes.
        if (id >= 0 && id < AantalKolommen) KolomBreedte[id] = Grid->ColWidths(i);
    }
}

void TFrmGenericStringGrid::BewaarKolommen()
{
    DeleteZoekvelden();
    WriteWidths();
}

void TFrmGenericStringGrid::Activeer()
{
    ZetIdleHandler([this](bool& done) { IdleHandler(done); }, this);
    MaakZoekvelden(false);
    if (!Zoekvelden.isEmpty()) Zoekvelden.first()->setFocus();
}

void TFrmGenericStringGrid::IdleHandler(bool&)
{
    // The online queue's step first, so that no list keeps it waiting.
    if (HuidigeStamboom) HuidigeStamboom->VerwerkZoekwachtrij();
    BijInactiviteit();
}

void TFrmGenericStringGrid::ZetKleuren()
{
    Grid->SelectionColor = TColorToQColor(nsStirwenSettings::PreferencesScreen.ColorSelection);
    Grid->SelectionTextColor = Qt::black;
    Grid->ZetGridLineColor(TColorToQColor(nsStirwenSettings::PreferencesScreen.ColorFrame));
    Grid->viewport()->update();
    Grid->RepaintHeader();
}

void TFrmGenericStringGrid::VernieuwKleuren()
{
    Grid->BeginUpdate();
    ZetKleuren();
    Grid->EndUpdate();
}

void TFrmGenericStringGrid::GridClickCell(int row, int col)
{
    if (row != 0 || col < 0 || col >= AantalKolommen) return;
    if (!SorterenToegestaan()) {
        ShowInformation(QStringLiteral("De sortering is vastgezet."));
        return;
    }
    const int id = KolomVolgorde[col];
    if (!IsSorteerbaar(id)) {
        ShowInformation(QStringLiteral("Deze kolom kan niet gesorteerd worden."));
        return;
    }
    // The processEvents call below can deliver another header click while this one is still under
    // way.
    if (m_sorteert) return; // a click that came in while the hourglass was shown
    const QScopedValueRollback<bool> bezig(m_sorteert, true);
    BewaarPositie();
    // The hourglass goes whatever the sort does.
    struct Zandloper
    {
        bool aan = true;
        Zandloper() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~Zandloper() { Uit(); }
        void Uit()
        {
            if (aan) QApplication::restoreOverrideCursor();
            // Makes a second call harmless: override cursors are stacked, and the destructor would
            // otherwise take off one that belongs to someone else.
            aan = false;
        }
    } zandloper;
    QCoreApplication::processEvents();
    const std::int32_t key = id + 1;
    // Shift adds or removes one key and leaves the order of the others. With keys 3, 5, 2, a Shift
    // click on column id 4 (key 5) gives 3, 2, 0. The last remaining key is not removed, so the
    // list keeps a sort.
    if (CurrentShiftState() & ssShift) {
        const int count = SleutelAantal();
        const int found = int(std::find(SorteerSleutels, SorteerSleutels + count, key) - SorteerSleutels);
        if (found < count) {
            if (count > 1) {
                std::move(SorteerSleutels + found + 1, SorteerSleutels + count, SorteerSleutels + found);
                SorteerSleutels[count - 1] = 0;
            }
        } else if (count < AantalKolommen) {
            SorteerSleutels[count] = key;
        }
    } else {
        // The whole array is cleared, not just the second place: a later Shift click writes its
        // key over the first 0 and counts on a 0 behind it.
        std::fill(SorteerSleutels, SorteerSleutels + AantalKolommen, 0);
        SorteerSleutels[0] = key;
    }
    Grid->BeginUpdate();
    Sorteer();
    Grid->viewport()->update();
    Grid->EndUpdate();
    MaakZoekvelden(true);
    // Taken off before the position is restored; the destructor covers an earlier exit by an
    // exception.
    zandloper.Uit();
    HerstelPositie();
}

// The grid has already put the dragged column back, so the move exists only as a change in
// KolomVolgorde. With order 4, 7, 2, 9, a move from 0 to 2 gives 7, 2, 4, 9, and one from 2 to 0
// gives 2, 4, 7, 9. The two directions need different copies because the ranges overlap.
void TFrmGenericStringGrid::GridColumnMoved(int fromIndex, int toIndex)
{
    if (AantalKolommen <= 0) return;
    fromIndex = std::clamp(fromIndex, 0, AantalKolommen - 1);
    toIndex = std::clamp(toIndex, 0, AantalKolommen - 1);
    const std::int32_t id = KolomVolgorde[fromIndex];
    if (fromIndex < toIndex)
        std::move(KolomVolgorde + fromIndex + 1, KolomVolgorde + toIndex + 1, KolomVolgorde + fromIndex);
    else if (fromIndex > toIndex)
        std::move_backward(KolomVolgorde + toIndex, KolomVolgorde + fromIndex, KolomVolgorde + fromIndex + 1);
    KolomVolgorde[toIndex] = id;
    Grid->RepaintHeader();
    MaakZoekvelden(true);
    KolommenGewijzigd();
}

void TFrmGenericStringGrid::GridEndColumnSize()
{
    WriteWidths();
    // The order and keys are unchanged, so the boxes only shift and keep their text.
    MaakZoekvelden(false);
}

void TFrmGenericStringGrid::GridTopLeftChanged()
{
    if (Grid->LeftCol() == s_vorigeLinkerKolom) return;
    MaakZoekvelden(false);
    s_vorigeLinkerKolom = Grid->LeftCol();
    Grid->viewport()->update();
    Grid->RepaintHeader();
}

void TFrmGenericStringGrid::GridSetEditText()
{
    Zoek->selectAll();
    Zoek->insert(QString());
}

void TFrmGenericStringGrid::TimerTimer()
{
    // The timer repeats by itself; stopping it gives one search for each pause in typing.
    Timer->stop();
    // Gives -1 when the active box was removed or reused since the timer started; the other boxes
    // are then left alone and the search still runs.
    const qsizetype actief = Zoekvelden.indexOf(ActiefZoekveld);
    if (actief >= 0) {
        const bool heeftTekst = !ActiefZoekveld->text().isEmpty();
        for (qsizetype i = actief + 1; i < Zoekvelden.size(); ++i) {
            QLineEdit* box = Zoekvelden[i];
            {
                // Emptying a later box belongs to this search; it starts no new one.
                const QSignalBlocker blocker(box);
                box->clear();
            }
            // With four boxes and text typed in box 1, boxes 2 and 3 are emptied, box 2 opens and
            // box 3 is hidden. If box 1 was emptied, both are hidden.
            const bool volgende = i == actief + 1 && heeftTekst;
            box->setEnabled(volgende);
            box->setVisible(volgende);
        }
    }
    const int positie = ZoekPositie(Zoekvelden);
    Grid->BeginUpdate();
    // ZoekPositie counts data rows from 0 and the grid from 1. A negative result leaves the
    // current row where it is.
    if (positie >= 0) {
        Grid->ZetRow(positie + 1);
        Grid->ZetTopRow(positie + 1);
    }
    Grid->EndUpdate();
    ToonZoekresultaat(positie, Zoekvelden);
}

void TFrmGenericStringGrid::ZoekKeyDown(QLineEdit* sender, int key, TShiftState)
{
    // The event filter runs before the box handles the key, so the change this key makes is
    // already noticed.
    if (sender) AttachChange(sender);
    if (key == VK_RETURN && BijEnter) BijEnter(this, HuidigeStamboom);
}

void TFrmGenericStringGrid::ZoekKeyUp(QObject* sender, int key, TShiftState shift)
{
    if (!HuidigeStamboom || EnkeleKeuze) return;
    auto* box = qobject_cast<QLineEdit*>(sender);
    if (!box) return;
    // Ctrl+V, X, C and Z are done by the box itself when the key goes down; doing
    // them again here would paste twice.
    const bool bewerking = (shift & ssCtrl) && (key == 'V' || key == 'X' || key == 'C' || key == 'Z');
    if (!bewerking && (key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT || key == VK_UP)) ZoekToets(key);
    // After these keys no completion is tried. The arrow and page keys are not among them and go
    // on to AutoAanvullen after ZoekToets.
    if (key == VK_BACK || key == VK_CLEAR || key == VK_DELETE || key == VK_END) return;
    const int nummer = Tag(box);
    if (nummer < 0 || nummer >= AantalKolommen || SorteerSleutels[nummer] == 0) return;
    // The tag picks the sort key, and a key is the column id plus one: tag 1 with keys 5, 3 gives
    // column 2.
    AutoAanvullen(box, SorteerSleutels[nummer] - 1);
}

void TFrmGenericStringGrid::ZoekveldChange(QLineEdit* sender)
{
    if (!HuidigeStamboom) return;
    ActiefZoekveld = sender;
    // Each change starts the wait again. Changes at 0, 200 and 400 ms lead to one search, at about
    // 733 ms.
    Timer->stop();
    Timer->setInterval(kZoekPauze);
    Timer->start();
}

// Only watches the search boxes' keys: the result comes from the base class, so the box still
// handles the key itself. Zoek is left out. Releases from a held key's auto-repeat are dropped, so
// ZoekKeyUp runs once, when the key is really let go.
bool TFrmGenericStringGrid::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && box != Zoek && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = VkFromQtKey(keyEvent->key(), keyEvent->modifiers());
        const TShiftState shift = ShiftStateFromQt(keyEvent->modifiers());
        if (event->type() == QEvent::KeyPress)
            ZoekKeyDown(box, key, shift);
        else if (!keyEvent->isAutoRepeat())
            ZoekKeyUp(box, key, shift);
    }
    return QWidget::eventFilter(watched, event);
}

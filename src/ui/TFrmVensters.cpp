/*
 * Keeps the ordered list of open windows and derives both the grid and the menu "Venster" from it,
 * rebuilding them whenever the list, the language or the icons change. Grid row, menu position and
 * list index are the same number, and index 0 is shown as the main window, so that window has to
 * be registered first. Loops that call into the windows work on a copy, because a closing window
 * or a handled message can change the list meanwhile. Position, pin and visibility of the list
 * live in the program settings, which the window events keep up to date.
 */
#include "ui/TFrmVensters.h"

#include "base/Log.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "platform/StwError.h"
#include "settings/Nsprogrammasettings.h"
#include "ui/TdlgQuestion.h"
#include "ui/TranslateWindow.h"
#include "ui/WindowTools.h"
#include "store/abcFile.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QShortcut>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The first object made takes this place and gives it up in its destructor; a further object
// neither replaces nor clears it.
TFrmVensters* g_instance = nullptr;

// Held in a local static, so the source can be set before a list window exists and does not depend
// on one.
TFrmVensters::OpenTreeFiles& TreeFiles()
{
    static TFrmVensters::OpenTreeFiles source;
    return source;
}

bool IsOneOf(int type, std::initializer_list<int> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Accepts null, as callers pass pointers that empty themselves when the window is destroyed. A
// minimised window is restored first, since raising alone would leave it minimised.
void BringToFront(QWidget* window)
{
    if (!window) return;
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

// Keeps the screen alive during long loops. Any pending handler may run here and open, close or
// destroy windows, so a caller may not hold on to a live position in m_entries.
void PumpMessages()
{
    QCoreApplication::processEvents();
}

} // namespace

TFrmVensters::TFrmVensters(QWidget* owner) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("FrmVensters"));
    setWindowTitle(QStringLiteral("Vensters"));
    ZetHelpContext(this, 80000000);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("PanelTop"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(2, 2, 2, 2);
    ButPuspin = new QToolButton(top);
    ButPuspin->setObjectName(QStringLiteral("ButPuspin"));
    ButPuspin->setCheckable(true);
    // Set before the toggled signal is connected, so ZetPinned does not run during construction;
    // it agrees with the stay-on-top flag given above.
    ButPuspin->setChecked(true);
    ButPuspin->setText(QStringLiteral("Vastpinnen"));
    topLayout->addWidget(ButPuspin);
    topLayout->addStretch();
    layout->addWidget(top);

    GrdVenster = new QTableWidget(1, 1, this);
    GrdVenster->setObjectName(QStringLiteral("GrdVenster"));
    GrdVenster->horizontalHeader()->hide();
    GrdVenster->verticalHeader()->hide();
    GrdVenster->horizontalHeader()->setStretchLastSection(true);
    GrdVenster->verticalHeader()->setDefaultSectionSize(20);
    GrdVenster->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdVenster->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdVenster->setSelectionMode(QAbstractItemView::SingleSelection);
    GrdVenster->setShowGrid(false);
    GrdVenster->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(GrdVenster);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [this](const char* name, const char* caption) {
        QAction* action = PopupMenu1->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    Vensteropvoorgrond1 = item("Vensteropvoorgrond1", "Venster op voorgrond");
    Vensteropvoorgrond1->setVisible(false);
    Venstermaximaliseren1 = item("Venstermaximaliseren1", "Venster maximaliseren");
    Vnesterminimaliseren1 = item("Vnesterminimaliseren1", "Venster minimaliseren");
    Venstersluiten1 = item("Venstersluiten1", "Venster sluiten");

    connect(ButPuspin, &QToolButton::toggled, this, [this](bool on) { ZetPinned(on); });
    connect(GrdVenster, &QTableWidget::cellClicked, this, [this](int row, int) { ActivateRow(row); });
    connect(GrdVenster, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { ActivateRow(row); });
    // The position arrives in coordinates of the viewport, not of the table, and is therefore
    // mapped through the viewport.
    connect(GrdVenster, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(GrdVenster->viewport()->mapToGlobal(at)); });
    connect(Vensteropvoorgrond1, &QAction::triggered, this,
            [this] { BringToFront(SelectedWindow(nullptr)); });
    connect(Venstermaximaliseren1, &QAction::triggered, this, [this] {
        if (QWidget* w = SelectedWindow(nullptr)) w->showMaximized();
    });
    connect(Vnesterminimaliseren1, &QAction::triggered, this, [this] {
        if (QWidget* w = SelectedWindow(nullptr)) w->showMinimized();
    });
    connect(Venstersluiten1, &QAction::triggered, this, [this] { CloseSelected(); });

    StyleForm();
    setGeometry(0, 0, 200, 200);
    if (!g_instance) {
        g_instance = this;
        WindowRegistry::ZetObserver(this);
    }
}

TFrmVensters::~TFrmVensters()
{
    if (g_instance == this) {
        g_instance = nullptr;
        // Without this the registry would go on reporting to a destroyed object.
        WindowRegistry::ZetObserver(nullptr);
    }
}

TFrmVensters* TFrmVensters::Instance()
{
    return g_instance;
}

void TFrmVensters::ZetOpenTreeFiles(OpenTreeFiles source)
{
    TreeFiles() = std::move(source);
}

// Compares pointers and gives -1 when nothing matches. Null would match an entry whose window has
// been destroyed, which is why AddWindow rejects null before asking.
int TFrmVensters::IndexOf(const QWidget* form) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].form == form) return i;
    return -1;
}

// A window has at most one entry: registering it again changes nothing, not even its type.
void TFrmVensters::AddWindow(QWidget* form, int type)
{
    if (!form || IndexOf(form) >= 0) return;
    m_entries.append({form, type});
    RepaintGrid();
    // Visible holds whether the list is wanted on screen: ShowList sets it, closing the list
    // clears it.
    if (Nsprogrammasettings::ProgramSettings.Screens.Visible) show();
    BuildMenu();
}

void TFrmVensters::RemoveWindow(QWidget* form)
{
    const int index = IndexOf(form);
    if (index < 0) return;
    m_entries.removeAt(index);
    // During shutdown the entry still goes, but the grid and menu are no longer rebuilt.
    if (nsStirwen::ProgramEnding) return;
    RepaintGrid();
    BuildMenu();
}

// Selecting the row also makes it the current row, which SelectedWindow reads for the context
// menu. An unregistered window leaves the selection alone.
void TFrmVensters::SelectWindow(QWidget* form)
{
    const int index = IndexOf(form);
    if (index >= 0) GrdVenster->selectRow(index);
}

// The shortcut belongs to the window and goes with it. The list is looked up when F9 is pressed,
// so this may be called before the list is made.
void TFrmVensters::InstalleerListKey(QWidget* window)
{
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), window);
    f9->setContext(Qt::WindowShortcut);
    QObject::connect(f9, &QShortcut::activated, window, [] {
        if (TFrmVensters* list = Instance()) list->ShowList();
    });
}

void TFrmVensters::ShowList()
{
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    Nsprogrammasettings::ProgramSettings.Screens.Visible = true;
}

void TFrmVensters::CloseAll()
{
    // Closing windows unregister themselves, so the list to close is taken first.
    QList<QPointer<QWidget>> toClose;
    for (const Entry& entry : m_entries)
        if (entry.type != 1 && entry.type != 12) toClose.append(entry.form);
    for (const QPointer<QWidget>& window : toClose) {
        // Closing an earlier window may have destroyed this one; its pointer is then null.
        if (!window) continue;
        // An exception from one window is logged and the remaining windows are still closed.
        try {
            window->close();
        } catch (const std::exception& error) {
            StwLog::Log(QStringLiteral("TFrmVensters::CloseAll: ") + QString::fromUtf8(error.what()));
        }
    }
}

// Does nothing while no source is set. The source is asked once for each run, and the loop then
// works on the vector it returned.
void TFrmVensters::ForEachTreeFile(const std::function<void(abcFile*)>& change)
{
    if (!TreeFiles()) return;
    for (abcFile* file : TreeFiles()()) {
        if (!file) continue;
        change(file);
        PumpMessages();
    }
}

// Works in two halves around the loading of the table. Windows and aliases are turned back while
// the old table is still there, since Backward needs it, and are turned over again with whichever
// table is loaded afterwards.
void TFrmVensters::TranslateAll(const QString& programTablePath, const QString& userTablePath)
{
    Translate& table = Translate::Instance();
    const QList<Entry> entries = m_entries;
    for (const Entry& entry : entries) {
        if (!entry.form) continue;
        // Stays off until the second loop, so that the window does not show the state in between.
        entry.form->setUpdatesEnabled(false);
        RestoreForm(entry.form);
        PumpMessages();
    }
    RestoreForm(this);
    ForEachTreeFile([&table](abcFile* file) { file->SetAlias(table.Backward(file->GetAlias())); });

    // A table the reader refuses leaves the previous one loaded: the windows then
    // take its texts again before the error goes on to the caller.
    std::exception_ptr failure;
    try {
        table.LoadTable(programTablePath, userTablePath);
    } catch (...) {
        // Held rather than passed on at once: leaving here would keep the windows from updating
        // and the aliases turned back.
        failure = std::current_exception();
    }

    if (isVisible()) TranslateControls(this);
    for (const Entry& entry : entries) {
        if (!entry.form) continue;
        TranslateControls(entry.form);
        entry.form->update();
        entry.form->setUpdatesEnabled(true);
        PumpMessages();
    }
    // Follows the windows' own translation, because grid and menu take their texts from the window
    // titles.
    RepaintGrid();
    BuildMenu();
    ForEachTreeFile([&table](abcFile* file) { file->SetAlias(table.Lookup(file->GetAlias())); });
    // Thrown only when windows, menu and aliases are whole again; the message below is then
    // skipped.
    if (failure) std::rethrow_exception(failure);
    // In test mode the reader names the faulty line of a table it refused.
    if (!table.LoadError().isEmpty()) ShowError(table.LoadError());
}

void TFrmVensters::RestoreAll()
{
    for (const Entry& entry : QList<Entry>(m_entries)) {
        if (!entry.form) continue;
        entry.form->setUpdatesEnabled(false);
        RestoreForm(entry.form);
        entry.form->setUpdatesEnabled(true);
        PumpMessages();
    }
}

// Asks for a repaint only; RefreshPersonWindows and RefreshTextMaintenance are the ones that call
// RefreshData.
void TFrmVensters::RefreshAll()
{
    for (const Entry& entry : QList<Entry>(m_entries)) {
        if (!entry.form) continue;
        entry.form->update();
        PumpMessages();
    }
    RepaintGrid();
    BuildMenu();
}

void TFrmVensters::RefreshPersonWindows()
{
    // The cast gives null both for a destroyed window and for one that is no StirwenForm, so
    // either is passed over.
    for (const Entry& entry : QList<Entry>(m_entries))
        if (IsOneOf(entry.type, {2, 13, 16}))
            if (auto* form = qobject_cast<StirwenForm*>(entry.form.data())) form->RefreshData();
}

// Callers can pass the type of any window; types other than 5 have no effect.
void TFrmVensters::RefreshTextMaintenance(int type)
{
    if (type != 5) return;
    for (const Entry& entry : QList<Entry>(m_entries))
        if (entry.type == 5)
            if (auto* form = qobject_cast<StirwenForm*>(entry.form.data())) form->RefreshData();
}

void TFrmVensters::ApplyStyleAll()
{
    for (const Entry& entry : QList<Entry>(m_entries)) {
        if (!entry.form) continue;
        // Every living window gets the font, also one that is no StirwenForm; the steps after the
        // cast need that class.
        objStyle::ApplyFont(entry.form);
        auto* form = qobject_cast<StirwenForm*>(entry.form.data());
        if (!form) continue;
        if (IsOneOf(entry.type, {1, 2, 14, 19})) {
            // The qualified call runs StirwenForm's own version whatever the class of the window.
            form->StirwenForm::ApplyReadOnly(form);
            form->ApplyReadOnly(form);
        }
        form->ApplyEnabled();
    }
}

// Type 1 takes icon 0. A type without an icon, such as -1 (index -2) or one past the end of the
// list, gets an empty icon.
QIcon TFrmVensters::IconOf(int type) const
{
    const int index = type - 1;
    return index >= 0 && index < m_icons.size() ? m_icons[index] : QIcon();
}

// Index 0 gives a fixed text without touching the list; other indexes must be valid. A destroyed
// window gives an empty title.
QString TFrmVensters::TitleOf(int index) const
{
    if (index == 0) return Vertaal(QStringLiteral("Hoofdvenster"));
    const QWidget* form = m_entries[index].form;
    return form ? Vertaal(form->windowTitle().left(255)) : QString();
}

void TFrmVensters::RepaintGrid()
{
    // At least one row remains: no entries give one row that cannot be selected, three entries
    // give three.
    GrdVenster->setRowCount(std::max<int>(1, m_entries.size()));
    for (int row = 0; row < GrdVenster->rowCount(); ++row) {
        auto* cell = new QTableWidgetItem;
        if (row < m_entries.size()) {
            cell->setText(TitleOf(row));
            cell->setIcon(IconOf(row == 0 ? 1 : m_entries[row].type));
        } else {
            // The empty row of an empty list cannot be selected.
            cell->setFlags(Qt::NoItemFlags);
        }
        // The table owns the cell and deletes the one it replaces.
        GrdVenster->setItem(row, 0, cell);
    }
    GrdVenster->viewport()->update();
}

QMenu* TFrmVensters::VensterMenu() const
{
    return static_cast<QMenu*>(m_menu.data());
}

// Does nothing until a menu has been set, so windows may register earlier; ZetVensterMenu catches
// up by calling this.
void TFrmVensters::BuildMenu()
{
    QMenu* menu = VensterMenu();
    if (!menu) return;
    menu->setUpdatesEnabled(false);
    menu->clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        const QString caption = i == 0 ? Vertaal(QStringLiteral("Hoofdvenster"))
                                       : (m_entries[i].form ? m_entries[i].form->windowTitle() : QString());
        QAction* action = menu->addAction(IconOf(i == 0 ? 1 : m_entries[i].type), caption);
        // The action keeps a guarded pointer, so choosing an entry whose window is gone does
        // nothing.
        QPointer<QWidget> window = m_entries[i].form;
        connect(action, &QAction::triggered, this, [window] { BringToFront(window); });
    }
    // Offered only when something stands beside the main window: not with one entry, but with two.
    if (m_entries.size() > 1) {
        menu->addSeparator();
        QAction* closeAll = menu->addAction(Vertaal(QStringLiteral("Sluit alle vensters")));
        closeAll->setObjectName(QStringLiteral("SluitAlleVensters"));
        closeAll->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Q));
        connect(closeAll, &QAction::triggered, this, [this] { CloseAllFromMenu(); });
    }
    menu->setUpdatesEnabled(true);
}

void TFrmVensters::CloseAllFromMenu()
{
    QList<Entry> entries = m_entries;
    // Runs from the last entry down to 1, so entry 0 is left out. The copied entries hold guarded
    // pointers, which turn null if an earlier step destroyed the window.
    for (qsizetype i = entries.size() - 1; i >= 1; --i) {
        QWidget* window = entries[i].form;
        if (!window || entries[i].type == 1) continue;
        if (IsOneOf(entries[i].type, {2, 4, 5, 10, 13, 14, 15, 19}))
            window->hide();
        else
            window->close();
    }
}

// The menu is not owned and empties the pointer when it is destroyed. Null is allowed and stops
// the filling.
void TFrmVensters::ZetVensterMenu(QMenu* menu)
{
    m_menu = menu;
    BuildMenu();
}

void TFrmVensters::ZetImageList(const QList<QIcon>& icons)
{
    m_icons = icons;
    RepaintGrid();
    BuildMenu();
}

// The type is written only for a row that has an entry, so callers preset it. The result can still
// be null when that entry's window was destroyed.
QWidget* TFrmVensters::SelectedWindow(int* type) const
{
    const int row = GrdVenster->currentRow();
    if (row < 0 || row >= m_entries.size()) return nullptr;
    if (type) *type = m_entries[row].type;
    return m_entries[row].form;
}

void TFrmVensters::ActivateRow(int row)
{
    // The upper bound also catches a click on the single row of an empty list.
    if (row >= 0 && row < m_entries.size()) BringToFront(m_entries[row].form);
}

void TFrmVensters::CloseSelected()
{
    int type = 0;
    QWidget* window = SelectedWindow(&type);
    // The main window cannot be closed from here; without a selection there is nothing to do
    // either.
    if (!window || type == 1) return;
    if (IsOneOf(type, {2, 4, 5, 13, 14, 15, 19}))
        window->hide();
    else
        window->close();
}

void TFrmVensters::ZetPinned(bool pinned)
{
    // Asked before the flag changes, as isVisible() is false afterwards. Showing again passes
    // through showEvent, which puts back the stored position.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, pinned);
    if (wasVisible) show(); // changing the flags hides a window
    Nsprogrammasettings::ProgramSettings.Screens.Pin = pinned;
}

// x() and y() count the window frame and width() and height() do not, just as move() and resize()
// expect in showEvent, so storing and restoring does not shift the window.
void TFrmVensters::StorePosition()
{
    auto& screens = Nsprogrammasettings::ProgramSettings.Screens;
    screens.ScreenLeft = x();
    screens.ScreenTop = y();
    screens.ScreenWidth = width();
    screens.ScreenHeight = height();
}

void TFrmVensters::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    const auto& screens = Nsprogrammasettings::ProgramSettings.Screens;
    move(screens.ScreenLeft, screens.ScreenTop);
    resize(screens.ScreenWidth, screens.ScreenHeight);
    // Comes after the move and resize, since it has to judge the restored geometry.
    KeepFormOnScreen(this);
    Nsprogrammasettings::ProgramSettings.Screens.Pin = ButPuspin->isChecked();
}

// Hiding can happen without a close event, so the position is stored here as well.
void TFrmVensters::hideEvent(QHideEvent* event)
{
    StorePosition();
    StirwenForm::hideEvent(event);
}

void TFrmVensters::closeEvent(QCloseEvent* event)
{
    StorePosition();
    // When the program ends with the list open, the setting stays true, so that closing at exit
    // does not count as the user putting the list away.
    if (!nsStirwen::ProgramEnding) Nsprogrammasettings::ProgramSettings.Screens.Visible = false;
    StirwenForm::closeEvent(event);
}

void TFrmVensters::changeEvent(QEvent* event)
{
    StirwenForm::changeEvent(event);
    // Also stores the position when the list loses activation but stays on screen, so the settings
    // do not have to wait for it to be hidden or closed.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) StorePosition();
}

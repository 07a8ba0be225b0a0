#pragma once
// The registry of the program's open windows and the small always-on-top window
// list "Vensters" that shows it. Windows register when shown and unregister when
// hidden or closed; the registry drives the list, the main window's menu
// "Venster", closing the windows of a tree, the language change, re-applying the
// style and read-only mode, and refreshing windows of one type after data changes.
//
// Window types: 1 main window, 2 persons list, 3 person summary, 4 calendar,
// 5 text maintenance, 6 picture viewer, 7 log, 8 check list, 9 check wizard,
// 10 notes, 12 tree finder, 13 kinship, 14 groups, 15 reports, 16 search results,
// 17 plug-in manager, 18 online monitor, 19 material; a report preview takes the
// type of the window whose report it shows, -1 when it shows a file.

#include "ui/StirwenForm.h"
#include "ui/WindowRegistry.h"

#include <QIcon>
#include <QList>
#include <QPointer>

#include <functional>
#include <vector>

class abcFile;
class QAction;
class QMenu;
class QTableWidget;
class QToolButton;

class TFrmVensters : public StirwenForm, public WindowObserver
{
    Q_OBJECT

public:
    explicit TFrmVensters(QWidget* owner = nullptr);
    ~TFrmVensters() override;

    // The one list of the run (FrmVensters), none before it is made.
    static TFrmVensters* Instance();
    // The list observes the window registry (ui/WindowRegistry.h) while it exists.
    void WindowShown(QWidget* form, int type) override { AddWindow(form, type); }
    void WindowHidden(QWidget* form) override { RemoveWindow(form); }
    void WindowActivated(QWidget* form) override { SelectWindow(form); }

    // The member files of the open tree in key order, empty without an open tree;
    // the tree object provides it. Used to turn the files' aliases over at a
    // language change.
    using OpenTreeFiles = std::function<std::vector<abcFile*>()>;
    static void ZetOpenTreeFiles(OpenTreeFiles source);

    struct Entry
    {
        QPointer<QWidget> form;
        int type = 0;
    };
    const QList<Entry>& Entries() const { return m_entries; }
    int IndexOf(const QWidget* form) const;

    void AddWindow(QWidget* form, int type);
    void RemoveWindow(QWidget* form);
    void SelectWindow(QWidget* form);
    void ShowList();
    // F9 in the window brings the list to the front (once the list exists).
    static void InstalleerListKey(QWidget* window);
    // Closes the windows of a tree: all but the main window and the tree finder.
    void CloseAll();
    void TranslateAll(const QString& programTablePath, const QString& userTablePath);
    void RestoreAll();
    void RefreshAll();
    void RefreshPersonWindows();
    void RefreshTextMaintenance(int type);
    void ApplyStyleAll();
    void BuildMenu();

    // The main window's menu "Venster", which BuildMenu fills.
    void ZetVensterMenu(QMenu* menu);
    QMenu* VensterMenu() const;
    // Icons of the window types, at index type - 1.
    void ZetImageList(const QList<QIcon>& icons);

    // The row's window to the front, restored when minimised.
    void ActivateRow(int row);
    // "Venster sluiten" on the selected row.
    void CloseSelected();

    QToolButton* ButPuspin = nullptr;
    QTableWidget* GrdVenster = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Vensteropvoorgrond1 = nullptr;
    QAction* Venstermaximaliseren1 = nullptr;
    QAction* Vnesterminimaliseren1 = nullptr;
    QAction* Venstersluiten1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void RepaintGrid();
    void StorePosition();
    void ZetPinned(bool pinned);
    void CloseAllFromMenu();
    QIcon IconOf(int type) const;
    QString TitleOf(int index) const;
    void ForEachTreeFile(const std::function<void(abcFile*)>& change);
    QWidget* SelectedWindow(int* type) const;

    QList<Entry> m_entries;
    QList<QIcon> m_icons;
    QPointer<QWidget> m_menu; // the menu "Venster"
};

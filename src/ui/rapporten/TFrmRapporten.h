#pragma once
// The reports window "Overzicht rapporten": on the left the tree of the report
// templates of the templates folder and the plug-in folder (ui/rapporten/
// RapportenBoom.h), on the right the information page of the selected report or
// folder in the program's safe web view. A report starts from the tree (double-
// click, "Toon rapport") or from a "[REPORT]" link of an information page; the
// window only works out the template's path and hands it to the report start
// its maker gave it. The tree is built anew every time the window is shown.

#include "ui/StirwenForm.h"

#include <QString>

#include <functional>
#include <memory>

class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;
class VeiligeWeergave;

class TFrmRapporten : public StirwenForm
{
    Q_OBJECT

public:
    // The main window's report start: the template, CONTROL, SHIFT, ALT.
    using RapportStart = std::function<void(const QString& pad, bool ctrl, bool shift, bool alt)>;

    explicit TFrmRapporten(QWidget* owner = nullptr, RapportStart start = {});
    ~TFrmRapporten() override;

    // Ends the caption of every group and folder node.
    QString FolderSuffix;

    // The node's path relative to its group's folder, untranslated, without extension.
    QString RapportLink(const QTreeWidgetItem* node) const;
    // The template of a report node (the report path rule for its link and kind).
    QString RapportPad(const QTreeWidgetItem* node) const;
    void StartRapport(const QTreeWidgetItem* node);

    // Builds the tree; run by showing the window.
    void FormShow();
    void TreeViewRapportenChange();
    void TreeViewRapportenDblClick(QTreeWidgetItem* node);
    void ButRapportClick();
    // Every navigation of the information pane: whether it may go on.
    bool BrowserBeforeNavigate2(const QUrl& url, bool clicked);

    // The report kind and data value a node carries.
    static int Soort(const QTreeWidgetItem* node);
    static int Data(const QTreeWidgetItem* node);

    // The information pane, for the tests: the view, the page shown, its title
    // and the loads finished.
    QWidget* Browser() const;
    QUrl PageUrl() const;
    QString PageTitle() const;
    int LoadsFinished() const { return m_loadsFinished; }

    QWidget* PnlLeft = nullptr;
    QTreeWidget* TreeViewRapporten = nullptr;
    QWidget* PnlLeftBottom = nullptr;
    QPushButton* ButRapport = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* PnlRight = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void StorePlace();
    void ToonPagina(const QUrl& url);

    RapportStart m_start;
    std::unique_ptr<VeiligeWeergave> m_weergave;
    int m_loadsFinished = 0;
};

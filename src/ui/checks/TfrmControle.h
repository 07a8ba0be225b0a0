#pragma once
// The check list: the findings of a data check, one grid row per finding in the
// order they were found (finding i on row i + 1, the header row hidden). The
// label lines of a finding are bold. A double click or an arrow key shows the
// finding's person in the main window, CONTROL shows a summary of the person
// under the mouse, the pop-up menu excludes that person from later checks and
// "Overzicht..." writes the selected findings as a page. Window kind 8: it
// closes with the windows of its tree.

#include "checks/ControleRegel.h"
#include "ui/StirwenForm.h"
#include "ui/Zweven.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
class RapportIntern;
class Stamboom;
class TAdvStringGrid;

class TfrmControle : public StirwenForm
{
    Q_OBJECT

public:
    // What the window asks of the main window, which lies above it.
    struct Diensten
    {
        // Shows the person in the main window; voorgrond brings the main window up.
        std::function<void(std::uint32_t persoon, bool voorgrond)> gaNaar;
        // The person's record changed: the main window shows it again when it is
        // the person it shows.
        std::function<void(std::uint32_t persoon)> herlaad;
    };

    TfrmControle(QWidget* owner, Stamboom& boom, std::vector<CONTROLE_REGEL> rijen, Diensten diensten);
    ~TfrmControle() override;

    Stamboom* Boom() const { return m_boom; }
    const std::vector<CONTROLE_REGEL>& Rijen() const { return m_rijen; }

    // The cell text of a grid row: the label lines bold, every line escaped.
    // Sets the row's height to (lines + 1) default row heights.
    QString ListGetDisplText(int row);

    // The person of the finding under a point of the grid's viewport, 0 for
    // none; the row's Keuze becomes 1 for its second person, else 0.
    std::int32_t PersoonOp(QPoint viewportPos);
    // The same for the mouse's position.
    std::int32_t PersoonOnderMuis();

    void ListDblClick();
    void ListKeyUp(int key);
    void popActiePopup();
    void mitUitsluitenClick();
    void ButInstellingClick();

    // The overview of the findings first to last (data rows, inclusive): the
    // heading, then each finding with links to its persons. stap gets
    // (done, count); false from it stops the page (answered false).
    bool SchrijfOverzicht(RapportIntern& pagina, int eerste, int laatste,
                          const std::function<bool(int, int)>& stap) const;
    // The findings the overview takes: the selected block, every finding when
    // the block is one row. {first, last} as data rows.
    std::pair<int, int> OverzichtRijen() const;

    // ---- the hover
    void IdleHint(bool& done);
    std::optional<ZweefDoel> DoelOnder(QPoint cursor) const;
    void ZetZweefVensters(std::unique_ptr<ZweefVensters> vensters);

    TAdvStringGrid* List = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ButInstelling = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* Paneel1 = nullptr;
    QLabel* Paneel2 = nullptr;
    QMenu* popActie = nullptr;
    QAction* mitUitsluiten = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The person of finding row r (data row) under a height dy below the cell's top.
    std::int32_t PersoonOpHoogte(int row, int dy) const;
    void ToonAantal();
    void InstalleerIdle();

    Stamboom* m_boom = nullptr;
    std::vector<CONTROLE_REGEL> m_rijen;
    Diensten m_diensten;
    std::unique_ptr<ZweefVensters> m_zweef;
    // The person the pop-up menu was opened on.
    std::int32_t m_menuPersoon = 0;
};

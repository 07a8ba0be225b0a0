#pragma once
// The calendar frame: on the tab "Personen" the birth and death days of the
// persons of the display order in calendar order, starting at today on the
// first fill, today's anniversaries in bold; on the tab "Feestdagen" the
// holidays of the years 4098 down to 326. Selecting an anniversary scrolls the
// holidays to the person's year. A double click or a navigation key shows the
// person in the main window; CONTROL over a row shows the person's summary.
// "Overzicht..." writes either tab as an overview page.
//
// The entries are filled when the frame is made and again when the tree's data
// changed since (its change count moved: a person written, any other file
// written, the lists loaded; or the display order's length changed), checked
// when the main window shows a person; a person display alone keeps the entries
// and the selection. The frame's own navigation never refills it.

#include "calendar/KalenderLijst.h"
#include "ui/Zweven.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class RapportIntern;
class Stamboom;
class TAdvStringGrid;

class TcmpKalender : public QWidget
{
    Q_OBJECT

public:
    // What the frame asks of the main window; installed by the program.
    struct Diensten
    {
        // Shows the person; voorgrond brings the main window to the front.
        std::function<void(std::uint32_t persoon, bool voorgrond)> gaNaar;
    };
    static void ZetDiensten(Diensten diensten);

    TcmpKalender(QWidget* owner, Stamboom* boom);
    ~TcmpKalender() override;

    // Fills the entries and the grids and selects a row (see the header).
    void Vul();
    // Remembers the selected row and fills again.
    void Vernieuw();
    // After the main window showed a person: fills again only when the tree's
    // data changed since the last fill, never during the frame's own navigation.
    void VolgPersoon(std::uint32_t persoon);

    // The idle pass: the online queue's step, then the hover over "Personen".
    void IdleHint(bool& done);
    // The hover's look-up: the person of the row under a screen position.
    std::optional<ZweefDoel> DoelOnder(QPoint cursor) const;
    // The popups the hover shows (tests replace them).
    void ZetZweefVensters(std::unique_ptr<ZweefVensters> vensters);

    const KalenderLijst& Lijst() const { return m_lijst; }
    // How often the entries were filled.
    int Vullingen() const { return m_vullingen; }

    // Cell texts of both grids (row 0 is the header row).
    QString KalenderCel(int col, int row) const;
    QString FeestdagCel(int col, int row) const;

    void GrdKalenderClick();
    void GrdKalenderDblClick();
    void GrdKalenderKeyUp(int key);
    void butUitvoerClick();

    // The rows an overview covers: the active tab's selection, or every row
    // when a single row is selected. Empty on "Personen" without entries.
    std::vector<std::pair<int, int>> RapportRijen() const;
    // Writes the overview of those rows of the active tab into the page (title,
    // table, rows); stap(done, total) is told after each row and stops the
    // writing when it answers false. False when it was stopped.
    bool SchrijfRapport(RapportIntern& pagina, const std::vector<std::pair<int, int>>& rijen,
                        const std::function<bool(int, int)>& stap) const;

    QToolBar* ToolBar1 = nullptr;
    QToolButton* butUitvoer = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabPersonen = nullptr;
    QWidget* TabFeestdagen = nullptr;
    TAdvStringGrid* GrdKalender = nullptr;
    TAdvStringGrid* GrdFeestdagen = nullptr;
    QStatusBar* StatusBar1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The person of a row of GrdKalender; 0 outside the entries.
    std::uint32_t PersoonOpRij(int row) const;
    void ToonRij(bool voorgrond);
    void VulDerdeKolom();
    bool DataGewijzigd() const;
    bool PersonenActief() const;

    Stamboom* m_boom = nullptr;
    KalenderLijst m_lijst;
    int m_gekozenRij = -1;
    int m_lettergrootte = 10;
    int m_vullingen = 0;
    // What the last fill saw of the tree: its change count and display order.
    std::uint64_t m_wijzigingen = 0;
    std::uint32_t m_volgorde = 0;
    bool m_eigenNavigatie = false;
    std::unique_ptr<ZweefVensters> m_zweef;
    Zweven m_zweven;
};

#pragma once
// The persons one search of the tree found, in a window of their own (window
// kind 16; each search opens one, several can be open). A row shows the
// person's label with its symbols and online-match marker; a double click or
// Enter shows the person in the main window, the navigation keys show the
// person of the new row. CONTROL over a row shows the person's summary. The
// result can be written to an overview page and stored as a new group.
//
// The window holds the persons' numbers: a person deleted since shows no label
// and is left out of a group made from the result.

#include "store/StoredRecords.h"
#include "ui/StirwenForm.h"
#include "ui/Zweven.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QStatusBar;
class QToolBar;
class QToolButton;
class Stamboom;
class TAdvStringGrid;

class TFrmZoekresultaat : public StirwenForm
{
    Q_OBJECT

public:
    // What the window asks of the main window; installed by the program.
    struct Diensten
    {
        // Shows the person; voorgrond brings the main window to the front.
        std::function<void(std::uint32_t persoon, bool voorgrond)> gaNaar;
        // Shows the current person again (after the groups changed).
        std::function<void()> toonPersoon;
        // Shows the groups window on the group.
        std::function<void(std::uint32_t groep)> toonGroepen;
        // The person's online match page; the hint text of its online results.
        std::function<bool(Stamboom& boom, std::uint32_t persoon)> openMatch;
        std::function<QString(Stamboom& boom, std::uint32_t persoon)> matchHint;
    };
    static void ZetDiensten(Diensten diensten);

    TFrmZoekresultaat(QWidget* owner, const QString& caption, Stamboom* boom);
    ~TFrmZoekresultaat() override;

    void ZetZoekRegel(const ConditieRegel& regel);
    void ZetPersonen(std::vector<std::uint32_t> personen);
    const std::vector<std::uint32_t>& Gevonden() const { return m_gevonden; }
    const ConditieRegel& ZoekRegel() const { return m_zoekRegel; }

    // The idle pass while the window is active: the online queue's step, then the hover.
    void IdleHandler(bool& done);
    // The hover's look-up: the person of the row under a screen position.
    std::optional<ZweefDoel> DoelOnder(QPoint cursor) const;
    // The popups the hover shows (tests replace them).
    void ZetZweefVensters(std::unique_ptr<ZweefVensters> vensters);

    // The cell text of a row (row 1 shows the first person).
    QString CelTekst(int row) const;
    // The overview page's body.
    QString RapportBody() const;

    void ButLijstClick();
    void ButGroepClick();
    void GrdPersonenDblClick();
    void GrdPersonenAnchorClick(const QString& anker);
    void GrdPersonenAnchorEnter(const QString& anker, QPoint cursor);
    void GrdPersonenAnchorExit();

    QToolBar* ToolBar1 = nullptr;
    QToolButton* ButLijst = nullptr;
    QToolButton* ButGroep = nullptr;
    TAdvStringGrid* GrdPersonen = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPaneel = nullptr;

    void ApplyEnabled() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The person of a data row; 0 outside the result.
    std::uint32_t PersoonOpRij(int row) const;
    void ToonRij(bool voorgrond);

    Stamboom* m_boom = nullptr;
    ConditieRegel m_zoekRegel;
    std::vector<std::uint32_t> m_gevonden;
    std::unique_ptr<ZweefVensters> m_zweef;
    Zweven m_zweven;
};

#pragma once
// The material window ("Materiaal", kind 19): every material record of the open
// tree in a grid of eight columns (the material list settings: order, widths,
// up to eight sort keys, the sort lock), a search box above each sort key's
// column, and beside it the selected item: its name, a preview (the picture,
// decoded small, or the file type's icon), its description, the "Publiceren"
// switch for all its links and the persons linked to it.
//
// The grid's rows are the tree's material list in its order: row r is list
// position r - 1. The window reaches the main window only through Diensten,
// which the main window fills when it makes the window.

#include "store/JoinFile.h"
#include "store/StoredRecords.h"
#include "ui/StirwenForm.h"

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FotoVlak;
class MateriaalRooster;
class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QToolButton;
class Stamboom;
class TAdvStringGrid;
class Zweven;
class ZweefVensters;
struct ZweefDoel;

class TFrmMateriaal : public StirwenForm
{
    Q_OBJECT

public:
    // What the window asks of the main window.
    struct Hoofdvenster
    {
        // The material selected on the shown person (0: none).
        std::function<std::uint32_t()> huidigMateriaal;
        // The shown person (0: none).
        std::function<std::uint32_t()> huidigePersoon;
        // Go to the person, show its first page with that material selected.
        std::function<void(std::uint32_t persoon, std::uint32_t materiaal)> toonMateriaalVanPersoon;
        // The main window's own publish box, without its click handling.
        std::function<void(bool aan)> zetPubliceren;
        // Show the current person again after a change.
        std::function<void()> toonPersoon;
    };

    // One row of the linked-persons grid.
    struct GridPersonenInhoud
    {
        std::uint32_t persoon = 0;
        ARCHIVE_KOPPELING koppeling;
    };

    TFrmMateriaal(QWidget* owner, Stamboom* boom);
    ~TFrmMateriaal() override;

    Hoofdvenster Diensten;

    // ---- controls
    MateriaalRooster* Rooster = nullptr; // the left pane: tool bar, search boxes, grid
    TAdvStringGrid* GridMateriaal = nullptr;
    QToolButton* ButLijst = nullptr;
    QToolButton* ButLock = nullptr;
    std::array<QLabel*, 4> StatusPanelen{};
    QMenu* GridMateriaalPopupMenu = nullptr;
    QSplitter* SplitLinksRechts = nullptr;
    QSplitter* SplitRechts_BovenOnder = nullptr;
    QSplitter* SplitRechtsBoven_BovenOnder = nullptr;
    QWidget* StatusBar = nullptr;
    QWidget* PnlFoto = nullptr; // the picture part: name, picture, publish switch
    QLabel* LblFotonaam = nullptr;
    FotoVlak* Foto = nullptr;
    QCheckBox* MatPriv = nullptr; // "_MATPRIV"
    QPlainTextEdit* Omschrijving = nullptr;
    QMenu* OmschrijvingMenu = nullptr;
    TAdvStringGrid* GridPersonen = nullptr;

    // ---- operations of other windows
    void ZetStamboom(Stamboom* boom);
    Stamboom* Boom() const { return m_boom; }
    void FormShow();
    void VulGrid();
    void Ververs(std::uint32_t materiaal);
    void UpdateArchive(std::uint32_t materiaal);
    // Empties the item pane (a row outside the material rows).
    void WisPaneel();

    const ARCHIVE& HuidigMateriaal() const { return m_huidig; }
    const std::vector<GridPersonenInhoud>& PersonenRijen() const { return m_personen; }
    // The full name of the current material's file (empty when refused).
    QString VolledigPad() const;

    // ---- handlers
    void ButLockClick();
    // The material list of the selected rows (report page).
    void ButLijstClick();
    void GridMateriaalSelectCell(int row);
    void GridMateriaalKeyDown(int key);
    void GridMateriaalPopupMenuPopup(int row);
    void GridMateriaalPopupMenuSelectAll();
    void KolomMenuClick(int positie);
    void StandaardinstellingClick();
    void MitFilterGeenClick();
    void MatPrivClick();
    void OmschrijvingExit();
    void OmschrijvingMenuPopup();
    void FotoClick(Qt::KeyboardModifiers toetsen);
    void FotoDblClick(Qt::KeyboardModifiers toetsen);
    void GridPersonenGetDisplText(int col, int row, QString& text) const;
    void GridPersonenSelectCell(int row);
    void GridPersonenDblClick();
    void IdleHandler(bool& done);
    // The splitters moved by the user: the rules of the panes, then the layout.
    void SplitLinksRechtsMoved();
    void SplitRechts_BovenOnderMoved();
    void SplitRechtsBoven_BovenOnderMoved();
    // Lays the window out from its font scale and the panes' sizes.
    void Herschik();
    std::optional<ZweefDoel> DoelOnder(QPoint cursor) const;
    void ZetZweefVensters(std::unique_ptr<ZweefVensters> vensters);

    // The header text of a display position: bold with the rank of its sort key.
    QString KolomTitel(int positie) const;
    // The row of a material (its list position + 1); 0 when it is not listed.
    int RijVan(std::uint32_t materiaal) const;
    // Selects the row and scrolls it to the fifth visible row.
    void KiesRij(int row);

    void ApplyStyle() override;
    void ApplyReadOnly(QObject*) override {}

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class MateriaalRooster;
    void VulPersonen();
    // The item pane and the linked persons for the material; the grid's
    // selection stays as it is.
    void ToonMateriaal(std::uint32_t materiaal);
    void ToonPubliekstatus(int status);
    void BewaarPlaats();
    void ZetKolomBreedtes();
    void LegBeeldUit();
    int NaamHoogte() const;
    int SchakelaarHoogte() const;
    void PasPersonenAan();
    void ZetKleuren();

    Stamboom* m_boom = nullptr;
    ARCHIVE m_huidig{0};
    QString m_getoondeOmschrijving;
    int m_publiekstatus = 0;
    std::vector<GridPersonenInhoud> m_personen;
    bool m_bezig = false;
    bool m_getoond = false;
    std::unique_ptr<ZweefVensters> m_zweef;
    std::unique_ptr<Zweven> m_zweven;
    QWidget* m_personenVlak = nullptr; // the persons grid's viewport, whose resizes fit its columns
};

#pragma once
// The source list frame: the sources of the open tree in the tree's source list
// order, five columns (number, type, archive, deed, note) whose order, widths and
// sort keys are the program-wide settings of the source list. A header click sorts
// the tree's list (Shift adds or removes a key, the lock refuses), the column menu
// hides and shows columns and puts back the standard layout.
//
// Standalone (mode 0) the frame shows its tool bar with the lock, a search box
// above each sort key's column and a status bar with the count; in choose mode
// (any other mode) both bars are hidden and a double click on a row calls
// BijKiezen. Without a tree the grid holds only its header row.

#include "ui/grid/TFrmGenericStringGrid.h"

#include <QString>

#include <cstdint>
#include <functional>

class QLabel;
class QMenu;
class QToolButton;

class TCmpBronnen : public TFrmGenericStringGrid
{
    Q_OBJECT

public:
    static constexpr int Kolommen = 5;
    enum Kolom : int
    {
        KolIntern = 0,
        KolType = 1,
        KolArchief = 2,
        KolAkte = 3,
        KolNotitie = 4
    };

    TCmpBronnen(QWidget* owner, int modus);

    QWidget* ToolBar = nullptr;
    QToolButton* butLock = nullptr;
    QWidget* Statusbar = nullptr;
    QLabel* StatusPaneel = nullptr; // panel 0: the count
    QMenu* PupKolommen = nullptr;

    const int Modus;
    bool KiesModus() const { return Modus != 0; }
    // Choose mode: a double click on a row.
    std::function<void()> BijKiezen;

    // The tree whose sources are shown; none empties the grid to its header row.
    void ZetStamboom(Stamboom* stamboom);
    void VulGrid();
    // The number of the source on the current row; 0 on the header or past the list.
    std::int32_t GeselecteerdeBron() const;

    // The untranslated header and column menu texts of a column kind.
    static QString Kop(int soort);
    static QString MenuTekst(int soort);
    // The header of a grid position: bold with its rank when its kind is a sort key.
    QString KolomTitel(int positie) const;
    void GrdBronnenGetDisplText(int col, int row, QString& text) const;
    void GrdBronnenClickCell(int row, int col);
    void GrdBronnenDblClick();
    // Rebuilds the column menu for a right click over the given row (header only).
    void PupKolommenPopup(int row);
    // A column item of the menu (by grid position) and "Standaardinstelling".
    void KolomMenuClick(int positie);
    void StandaardinstellingClick();
    void butLockClick();

    void BewaarPositie() override {}
    void HerstelPositie() override {}
    bool SorterenToegestaan() override;
    void KolommenGewijzigd() override;
    void ZoekToets(int) override {}
    int BijInactiviteit() override { return 0; }
    void Sorteer() override;
    void ToonZoekresultaat(int, const QList<QLineEdit*>&) override {}
    int ZoekPositie(const QList<QLineEdit*>& zoekvelden) override;
    void AutoAanvullen(QLineEdit* zoekveld, int kolom) override;
    bool WerkbalkZichtbaar() override { return !KiesModus(); }

private:
    QString CelTekst(int soort, int row) const;
    void ZetKolomBreedtes();
};

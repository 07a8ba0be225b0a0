#pragma once
// The frame that every person list is built on: one grid with a header row, a search
// box above the column of each sort key, sorting by header clicks (Shift adds and
// removes keys, a lock refuses), column order and widths in arrays the creator owns,
// the grid colours from the settings and the application's idle time passed on.
//
// The frame holds no rows: the derived frame gives the cell texts (the grid's
// display-text event), sorts, searches and keeps the selection through the eleven
// operations below. The five layout arrays are read and written in place, so every
// frame built on the same arrays sees a change at once.

#include "platform/VclTypes.h"

#include <QList>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLineEdit;
class QTimer;
class Stamboom;
class TAdvStringGrid;

class TFrmGenericStringGrid : public QWidget
{
    Q_OBJECT

public:
    // Called when Enter is pressed in a search box, with this frame and its tree.
    using EnterHandler = std::function<void(TFrmGenericStringGrid* owner, Stamboom* tree)>;

    TFrmGenericStringGrid(QWidget* host, EnterHandler bijEnter, std::int32_t* nietSorteerbaar,
                          std::int32_t* sorteerSleutels, std::int32_t* onthoudenBreedte,
                          std::int32_t* kolomBreedte, std::int32_t* kolomVolgorde, int aantalKolommen,
                          Stamboom* stamboom, bool enkeleKeuze);
    ~TFrmGenericStringGrid() override;

    QWidget* PnlTop = nullptr;
    QLineEdit* Zoek = nullptr;
    QWidget* PnlCenter = nullptr;
    TAdvStringGrid* Grid = nullptr;
    QTimer* Timer = nullptr;

    Stamboom* HuidigeStamboom = nullptr;
    int ToegepastFormaat = 10;
    int AantalKolommen = 0;
    std::int32_t* KolomVolgorde = nullptr;
    std::int32_t* KolomBreedte = nullptr;
    std::int32_t* OnthoudenBreedte = nullptr;
    std::int32_t* SorteerSleutels = nullptr;
    std::int32_t* NietSorteerbaar = nullptr;
    // The length of the NietSorteerbaar table (ended earlier by a 0); the
    // number of columns unless the derived frame's table is shorter.
    int NietSorteerbaarAantal = 0;
    bool EnkeleKeuze = false;
    EnterHandler BijEnter;
    // The search boxes in creation order; a box's Tag is the rank of the sort
    // key whose column it stands above, and it searches that key only.
    QList<QLineEdit*> Zoekvelden;
    QLineEdit* ActiefZoekveld = nullptr;

    void Init();
    Stamboom* GeefStamboom() const { return HuidigeStamboom; }
    bool IsSorteerbaar(int kolom) const;
    void MaakZoekvelden(bool herbouwen);
    void HerstelZoekvelden();
    void BewaarKolommen();
    void Activeer();
    void IdleHandler(bool& done);
    void ZetKleuren();
    void VernieuwKleuren();

    // ---- the eleven operations of the derived frame
    virtual void BewaarPositie() = 0;
    virtual void HerstelPositie() = 0;
    virtual bool SorterenToegestaan() = 0;
    virtual void KolommenGewijzigd() = 0;
    virtual void ZoekToets(int key) = 0;
    virtual int BijInactiviteit() = 0;
    virtual void Sorteer() = 0;
    virtual void ToonZoekresultaat(int positie, const QList<QLineEdit*>& zoekvelden) = 0;
    virtual int ZoekPositie(const QList<QLineEdit*>& zoekvelden) = 0;
    virtual void AutoAanvullen(QLineEdit* zoekveld, int kolom) = 0;
    virtual bool WerkbalkZichtbaar() = 0;

    // ---- event handlers
    void GridClickCell(int row, int col);
    void GridColumnMoved(int fromIndex, int toIndex);
    void GridEndColumnSize();
    void GridTopLeftChanged();
    void GridSetEditText();
    void TimerTimer();
    void ZoekKeyDown(QLineEdit* sender, int key, TShiftState shift);
    void ZoekKeyUp(QObject* sender, int key, TShiftState shift);
    void ZoekveldChange(QLineEdit* sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the search boxes from vanaf on away (hidden at once, deleted once
    // their events are over).
    void DeleteZoekvelden(qsizetype vanaf = 0);
    void AttachChange(QLineEdit* box);
    void DetachChange(QLineEdit* box);
    void WriteWidths();
    int SleutelAantal() const;
    bool m_sorteert = false;
};

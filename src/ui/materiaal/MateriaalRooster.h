#pragma once
// The material window's left pane: the tool bar with the overview and lock
// buttons, a search box above each sort key's column and the material grid, on
// the list frame's rules (header clicks sort, SHIFT adds and removes keys, the
// lock refuses) with the material list settings as its arrays.

#include "ui/grid/TFrmGenericStringGrid.h"

class TFrmMateriaal;
class QToolButton;

class MateriaalRooster : public TFrmGenericStringGrid
{
    Q_OBJECT

public:
    MateriaalRooster(QWidget* host, TFrmMateriaal& venster);

    QWidget* ToolBar = nullptr;
    QToolButton* ButLijst = nullptr;
    QToolButton* ButLock = nullptr;

    void BewaarPositie() override;
    void HerstelPositie() override;
    bool SorterenToegestaan() override;
    void KolommenGewijzigd() override;
    void ZoekToets(int key) override;
    int BijInactiviteit() override { return 0; }
    void Sorteer() override;
    void ToonZoekresultaat(int positie, const QList<QLineEdit*>& zoekvelden) override;
    int ZoekPositie(const QList<QLineEdit*>& zoekvelden) override;
    void AutoAanvullen(QLineEdit* zoekveld, int kolom) override;
    bool WerkbalkZichtbaar() override { return true; }

    void GetDisplText(int col, int row, QString& text) const;

private:
    TFrmMateriaal& m_venster;
    std::uint32_t m_onthouden = 0;
};

#pragma once
// The kinship window "Verwantschap": two person lists side by side, and under
// them every kin code between the chosen persons with its share of the
// coefficient of relationship and its common ancestor ("Totaal"), or the two
// ascent lines of one code ("Detail"). The report button writes the kinship as
// an overview page (with SHIFT: the whole kinship vocabulary).
//
// The relation is computed on a worker with every line kept, which takes
// seconds at 40 generations and more. A new choice or closing the window stops
// it; a result is shown only while its persons and generations are still the
// chosen ones. A label says that the window is busy meanwhile.

#include "tree/BoomLezers.h"
#include "ui/StirwenForm.h"
#include "ui/Zweven.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStringListModel;
class QToolButton;
class Stamboom;
class TAdvStringGrid;
class TcmpPersonenlijst;

namespace kinship {
class AscentList;
class Relation;
} // namespace kinship

class TfrmVerwantschap : public StirwenForm
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 60000000;
    static constexpr int kMinGeneraties = 1;
    static constexpr int kMaxGeneraties = 63;

    // Makes the relation on the worker; replaceable so that tests and benchmarks
    // can hold a computation open. The default builds kinship::Relation with
    // every line kept.
    using Rekenaar = std::function<std::unique_ptr<kinship::Relation>(
        const Stamboom* boom, std::uint32_t links, std::uint32_t rechts, int generaties,
        std::stop_token stop)>;
    static void ZetRekenaar(Rekenaar rekenaar);

    TfrmVerwantschap(QWidget* owner, Stamboom* tree);
    ~TfrmVerwantschap() override;

    // Shows the main window on a person (installed by the program).
    std::function<void(std::uint32_t persoon)> GaNaarPersoon;

    // Makes the left or right list show the person as its current row.
    void ToonEerstePersoon(std::uint32_t persoon);
    void ToonTweedePersoon(std::uint32_t persoon);

    // Starts the computation for the persons of the two lists' current rows.
    void Bereken();
    void ToonLijnen();
    void ZetModus(bool totaal);

    // A computation is running.
    bool Bezig() const { return m_bezig; }
    const kinship::Relation* HuidigeRelatie() const { return m_relatie.get(); }
    const kinship::AscentList* LijnLinks() const { return m_lijnLinks.get(); }
    const kinship::AscentList* LijnRechts() const { return m_lijnRechts.get(); }
    bool ModusTotaal() const { return m_totaal; }
    int Gekozen() const { return m_gekozen; }
    std::uint32_t PersoonLinks() const { return m_persoonLinks; }
    std::uint32_t PersoonRechts() const { return m_persoonRechts; }
    // The generations the edit holds (1 to 63).
    int Generaties() const;

    // The coefficient as a percentage: × 100, rounded to 4 decimals, at most
    // 15 significant digits ("50", "0.7813").
    static QString Procent(double coefficient);

    // The cell texts of the two grids.
    QString CelLinks(int col, int row) const;
    QString CelRechts(int col, int row) const;
    // A row of an ascent line in a grid: the person, its ancestor number and
    // reliability; the ancestor's row and the row of the line's end (proband or
    // relative).
    struct LijnRij
    {
        std::uint32_t persoon = 0;
        std::uint64_t nummer = 0;
        std::uint32_t zekerheid = 0;
        bool voorouder = false;
        bool eind = false;
    };
    // The person of a grid row; 0 for none.
    std::uint32_t PersoonLinksOpRij(int row) const;
    std::uint32_t PersoonRechtsOpRij(int row) const;

    // ---- the overview pages
    // Asks the privacy question and writes the page of the view mode; with
    // SHIFT the vocabulary page.
    void butUitvoerClick();
    void RapportKop(QString& pagina, bool totaal, int index) const;
    void RapportTotaal(QString& pagina) const;
    void RapportDetail(QString& pagina, int index) const;
    static void RapportVoet(QString& pagina);
    static void RapportOmschrijvingen(QString& pagina);

    // ---- event handlers
    void butBerekenClick();
    void chkAutomatischClick();
    void butTotaalClick();
    void butDetailClick();
    void cmbVerwantschapChange(int index);
    void GrdLinksSelectCell(int row);
    void GrdLinksDblClick();
    void GrdRechtsDblClick();
    void edtGeneratiesChange();
    void lstLeftGrdPersonenSelectionChanged();
    void GridEndColumnSize();
    void splTopMoved();
    void splTopLeftMoved();
    void splBottomLeftMoved();
    // The idle pass while the window is active: the online queue's step, then the hover.
    void IdleHandler(bool& done);
    std::optional<ZweefDoel> DoelOnder(QPoint cursor) const;
    void ZetZweefVensters(std::unique_ptr<ZweefVensters> vensters);

    TcmpPersonenlijst* LstLinks = nullptr;
    TcmpPersonenlijst* LstRechts = nullptr;
    QLabel* lblNaamLinks = nullptr;
    QLabel* lblNaamRechts = nullptr;
    QPushButton* butBereken = nullptr;
    QCheckBox* chkAutomatisch = nullptr;
    QSplitter* splTop = nullptr;
    QSplitter* splTopLeft = nullptr;
    QSplitter* splBottomLeft = nullptr;
    QToolButton* butUitvoer = nullptr;
    QComboBox* cmbVerwantschap = nullptr;
    QToolButton* butTotaal = nullptr;
    QToolButton* butDetail = nullptr;
    QLineEdit* edtGeneraties = nullptr;
    QToolButton* udGeneratiesOp = nullptr;
    QToolButton* udGeneratiesNeer = nullptr;
    QLabel* lblGeneraties = nullptr;
    TAdvStringGrid* GrdLinks = nullptr;
    TAdvStringGrid* GrdRechts = nullptr;
    QLabel* lblVerwantschap = nullptr;
    QLabel* lblOmschrijving = nullptr;
    QLabel* lblBezig = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormShow();
    void FormHide();
    void Schik();
    // The column border and the top part's height from their percentages.
    void PasVerhoudingenToe();
    void Leegmaken();
    void StopWerker();
    // What a worker hands over: the relation and the combo's items.
    struct Uitkomst
    {
        std::shared_ptr<kinship::Relation> relatie;
        QStringList keuzes;
    };
    void Resultaat(std::uint64_t id, std::shared_ptr<Uitkomst> uitkomst);
    void ZetGeneraties(int generaties);
    std::uint32_t Voorouder(std::size_t code) const;
    QString Label(std::uint32_t persoon) const;
    QString PersoonCel(std::uint32_t persoon) const;
    std::optional<LijnRij> RijLinks(int row) const;
    std::optional<LijnRij> RijRechts(int row) const;

    Stamboom* m_boom = nullptr;
    std::uint32_t m_persoonLinks = 0;
    std::uint32_t m_persoonRechts = 0;
    std::shared_ptr<kinship::Relation> m_relatie;
    // The relation shown before the running computation, freed by its worker.
    std::shared_ptr<kinship::Relation> m_vorige;
    QStringListModel* m_keuzes = nullptr;
    QStringList m_vorigeKeuzes;
    std::unique_ptr<kinship::AscentList> m_lijnLinks;
    std::unique_ptr<kinship::AscentList> m_lijnRechts;
    bool m_totaal = true;
    int m_gekozen = 0;
    int m_procentLinks = 50;
    int m_procentBoven = 40;
    bool m_getoond = false;
    bool m_generatiesVerbonden = false;
    std::uint32_t m_laatsteLinks = 0;
    std::uint32_t m_laatsteRechts = 0;

    // The running computation: its id, persons and generations; a result of
    // another id is dropped.
    std::jthread m_werker;
    // The worker among the tree's readers, while it runs.
    BoomLezers::Inschrijving m_werkerLezer;
    std::uint64_t m_rekenId = 0;
    bool m_bezig = false;

    std::unique_ptr<ZweefVensters> m_zweef;
    Zweven m_zweven;
};

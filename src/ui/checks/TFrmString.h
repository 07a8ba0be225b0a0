#pragma once
// The text-maintenance window: the texts of one text store of the open tree in
// the store's order with their sort-as texts. It finds a text, lists the persons
// and fields that use one, changes a text (moving every use when the new
// spelling is another text) or its sort-as text, removes texts nothing uses and
// switches the case rule of the name stores. Window kind 5: the main window's
// "Onderhoud" menu keeps one; "Huidige veld..." opens one more each time.
//
// The text list's row r shows the text at position r - 1 of the store's order;
// the tables without a sort-as column hide the header row.

#include "personmodel/PersoonRegels.h"
#include "ui/StirwenForm.h"
#include "ui/Zweven.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class Stamboom;
class TAdvStringGrid;
template <class T> class TxtFile;

// One list choice of the window.
struct TekstTabel
{
    const char* lijst;   // the entry of the list choice
    const char* naam;    // the table name in the caption
    std::int32_t soort;  // the tree's store kind
    bool sorteerAls;     // two columns with "Sorteren als"
    bool wijzigen;       // "Tekst wijzigen" allowed
    bool hoofdletters;   // the case switch offered
};
inline constexpr int kTekstTabellen = 25;
const TekstTabel& TekstTabelVan(int index);

class TFrmString : public StirwenForm
{
    Q_OBJECT

public:
    // What the window asks of the main window; installed by the program.
    struct Diensten
    {
        // Shows the person on the page that holds the field (veldcode, the field
        // code of a found use); voorgrond brings the main window forward.
        std::function<void(std::uint32_t persoon, std::int32_t veldcode, bool voorgrond)> gaNaar;
        // After a text changed: the person list re-sorted, the persons-list and
        // groups windows updated, every window repainted, the person shown
        // again (herladen: person records were rewritten, read it anew).
        std::function<void(bool herladen)> naTekstwijziging;
        // After a sort-as text changed: the person list re-sorted, the windows
        // repainted and the main window's panels rebuilt.
        std::function<void()> naSorteerAls;
    };
    static void ZetDiensten(Diensten diensten);

    // The text dialog's run: the new text after "OK", none after "Annuleer".
    using TekstVraag = std::function<std::optional<QString>(QWidget* eigenaar, const QString& titel,
                                                            const QString& label, const QString& tekst)>;
    // Replaces the dialog (tests); an empty one shows the dialog again.
    static TekstVraag ZetTekstVraag(TekstVraag vraag);
    // Replaces the beep (tests); an empty one beeps again.
    static std::function<void()> ZetPiep(std::function<void()> piep);

    TFrmString(QWidget* owner, Stamboom* boom);
    ~TFrmString() override;

    // ---- what the openers set before showing
    void ZetTabel(int index);
    int Tabel() const;
    QString TabelNaam() const { return m_tabelNaam; }
    void ZetZoektekst(const QString& tekst);
    TxtFile<char16_t>* Store() const { return m_store; }

    // Switches to the table of the list choice.
    void KiesBestand();
    void RefreshData() override { KiesBestand(); }

    // ---- the list
    // The text position of a list row (-1 for none) and the text number there.
    int Positie(int row) const;
    std::uint32_t NummerOpRij(int row) const;
    // Selects the row of a position and scrolls it to the top when the list is
    // taller than its visible area.
    void KiesRij(int row);
    void EdtZoekChange();
    void actZoekenExecute();
    void GrdLijstDblClickCell(int row, int col);
    void GrdLijstKeyDown(int& key, bool shift);

    // ---- found uses
    // Every use of the text number by the records of the current store, sorted by label.
    bool ZoekGebruik(PersoonRegels& rijen, std::uint32_t nummer);
    void butZoekClick();
    const PersoonRegels& Gevonden() const { return m_gevonden; }
    std::uint32_t GezochteTekst() const { return m_gezocht; }
    QString permissie(int col, int row) const;
    void ToonPersoon(bool voorgrond);
    static QString VeldNaam(std::int32_t veldcode);
    // The main window's page for a field code: "TabPersoon" ..., "TabPersHuwelijk/TabTHHKHuwelijk"; none.
    static const char* VeldPagina(std::int32_t veldcode);

    // ---- changes
    void EditTekst();
    void SorteerAls();
    void ButOnderhoudClick();
    void chkCaseClick();

    // ---- the hover over the found uses
    void IdleHandler(bool& done);
    std::optional<ZweefDoel> DoelOnder(QPoint cursor) const;
    void ZetZweefVensters(std::unique_ptr<ZweefVensters> vensters);

    // ---- layout
    void PnlClientResize();

    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QToolButton* ButModify = nullptr;
    QToolButton* butSort = nullptr;
    QToolButton* ButOnderhoud = nullptr;
    QToolButton* butZoeken = nullptr;
    QAction* actZoeken = nullptr;
    QAction* actZoek = nullptr;
    QComboBox* cmbBestand = nullptr;
    QCheckBox* chkCase = nullptr;
    QLineEdit* EdtZoek = nullptr;
    QMenu* EditMenu = nullptr;
    QToolButton* butRapport = nullptr;
    QToolButton* butZoek = nullptr;
    TAdvStringGrid* GrdLijst = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* mitWijzigen = nullptr;
    QAction* mitSorteren = nullptr;
    QAction* mitOnderhoud = nullptr;
    QAction* mitZoek = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* pnlTree = nullptr;
    TAdvStringGrid* grdResultaat = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* Paneel1 = nullptr;
    QLabel* Paneel2 = nullptr;
    QProgressBar* pbStatus = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Steps of the constructor.
    void MaakMenus();
    void VerbindGebeurtenissen();

    QString LijstCel(int col, int row);
    void ZetRijen();
    void ToonAantal();
    void Rapport(int soort);
    bool Weigeren() const;
    void Piep() const;
    std::optional<QString> VraagTekst(const QString& titel, const QString& label, const QString& tekst);
    void WijzigTekst();

    Stamboom* m_boom = nullptr;
    TxtFile<char16_t>* m_store = nullptr;
    QString m_tabelNaam;
    PersoonRegels m_gevonden;
    std::uint32_t m_gezocht = 0;
    std::unique_ptr<ZweefVensters> m_zweef;
    Zweven m_zweven;
};

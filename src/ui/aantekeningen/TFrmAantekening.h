#pragma once
// The notes window "Aantekeningen": free notes of the open tree as a whole, a
// tree of titled notes on the left (sorted by title at every level) and the text
// of the selected note on the right. The top level holds the categories of
// "rubriek.dat"; a title that is a category name is reserved at any depth: such
// a node keeps its title and cannot be deleted, and no node can take that title.
//
// The arrangement is the tree's notes-tree file (read with AantekeningFile::
// LeesBoom, written with WriteTree); the texts are texts of the store
// "Aantekening", shared by every note of the same text. The window never releases
// a text: a note emptied gets 0 and the clean-up removes texts no note names.
// While the program is read-only the memo is locked and no text number changes.
// The window stores after adding, deleting and renaming, when it loses
// activation and when it is hidden; its changed flag counts as a change of the
// tree.

#include "tree/Stamboom.h"
#include "tree/StamboomDiensten.h"
#include "ui/StirwenForm.h"

#include <QDate>
#include <QList>
#include <QPixmap>
#include <QStringList>

#include <cstdint>

class AantekeningBoom;
class QAction;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class RapportIntern;
class AantekeningLijst;

class TFrmAantekening : public StirwenForm, public AantekeningVenster
{
    Q_OBJECT

public:
    explicit TFrmAantekening(QWidget* owner = nullptr);
    ~TFrmAantekening() override;

    // The deepest nesting the window shows; a deeper notes tree is refused as a
    // damaged file and the file is left as it is.
    static constexpr std::int32_t kMaxNiveau = 1000;
    // The role under which a node keeps its text number.
    static constexpr int kTekstRol = Qt::UserRole;

    void ZetStamboom(Stamboom* boom);
    Stamboom* Boom() const { return m_boom; }

    const QStringList& Categorieen() const { return m_categorieen; }
    bool IsGereserveerd(const QString& titel) const { return m_categorieen.contains(titel); }

    // AantekeningVenster
    bool Gewijzigd() const override { return m_gewijzigd; }
    void ZetGewijzigd(bool value) override { m_gewijzigd = value; }
    // The notes window that exists (the latest made); none while none does.
    static AantekeningVenster* Huidig();
    // The one that exists when it shows this tree, else none.
    static AantekeningVenster* HuidigVan(const Stamboom& boom);

    // The arrangement the tree control shows, in the file's order.
    AantekeningBoom Arrangement() const;
    // The text number of a node.
    static std::int32_t TekstNr(const QTreeWidgetItem* node);
    // The node pictures: 0 for every node, 1 for the selected one.
    static QList<QPixmap> KnoopPlaatjes();

    void FormShow();
    void FormHide();
    void BewaarTekst();
    void ButTekstToevoegenClick();
    void ButTekstVerwijderenClick();
    void Naamwijzigen1Click();
    void butDatumClick();
    void ButPrintClick();
    // The body of the print page of the selected note.
    void SchrijfAfdruk(RapportIntern& pagina) const;
    // A rename that starts on a node of this title, and one that ended with
    // this title.
    void BeginHernoemen(const QString& titel);
    void tlListEdited(QTreeWidgetItem* node, const QString& titel);
    bool Hernoemen() const { return m_hernoemen; }

    // The date line "[weekday date]" for a date.
    static QString DatumRegel(const QDate& datum);

    void ApplyEnabled() override;

    QToolButton* ButPrint = nullptr;
    QToolButton* ButTekstToevoegen = nullptr;
    QToolButton* ButTekstVerwijderen = nullptr;
    QToolButton* butDatum = nullptr;
    QTreeWidget* tlList = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QAction* MnuToevoegen = nullptr;
    QAction* MnuVerwijderen = nullptr;
    QAction* Naamwijzigen1 = nullptr;
    QAction* MnuAfdrukken = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void MaakControls();
    bool Laad();
    void Herlaad();
    void VoegCategorieenToe();
    void tlListChanging(QTreeWidgetItem* vorige);
    void tlListChange(QTreeWidgetItem* node);
    void ZetMemo(const QString& tekst);
    QString MemoTekst() const;
    std::uint32_t TekstNummer(const QString& tekst) const;
    void BewaarPlaats();
    void Geselecteerd(QTreeWidgetItem* node);

    Stamboom* m_boom = nullptr;
    QStringList m_categorieen;
    AantekeningLijst* m_lijst = nullptr;
    bool m_gewijzigd = false;
    bool m_memoGewijzigd = false; // the memo's text differs from the note's
    bool m_geladen = false;
    bool m_stil = false; // the selection moves without keeping the text
    bool m_hernoemen = false;
    QString m_oudeTitel;
};

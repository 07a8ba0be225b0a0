#pragma once
// The GEDCOM import dialog "GEDCOM-import": the user picks the GEDCOM file and
// either a new tree file or the open tree, sets the three options and starts
// the import, which the run of gedcom/GedcomImport.h does whole or not at all.
// During the import the choices give way to the log and the bar; "Annuleer"
// (and closing the window) asks whether to stop. The dialog allows one import:
// afterwards it can only be closed with "OK".
//
// A new tree is never made beside an open tree: making one resets the
// program-wide tree settings, so the main window's tree is closed first (its
// save question; cancelled, nothing starts). The main window opens the new
// tree itself once the dialog has ended with OK (NieuweBoom).

#include "gedcom/Gedcom.h"
#include "gedcom/GedcomImport.h"
#include "ui/StirwenForm.h"

#include <QString>

#include <cstdint>
#include <functional>

class QCheckBox;
class QFileDialog;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QToolButton;
class QWidget;
class Stamboom;

class TDlgGedcom : public StirwenForm
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 11115000;

    // The outcome of the dialog's import.
    enum class Uitkomst
    {
        Geen,      // no import started
        Gereed,    // imported and stored
        Mislukt,   // the run failed; its log says why
        Afgebroken // stopped by the user
    };

    explicit TDlgGedcom(QWidget* owner = nullptr);
    ~TDlgGedcom() override;

    // The main window's open tree (none), set before the dialog is shown, and
    // how to close it before a new tree is made (false: it stays open, the
    // import does not start). Without a way to close it, an open tree refuses
    // an import into a new tree.
    void ZetBoom(Stamboom* boom, std::function<bool()> sluitBoom = {});
    Stamboom* Boom() const { return m_boom; }

    Gedcom& Reader() { return m_reader; }
    GedcomImport& Run() { return m_run; }
    bool Bezig() const { return m_bezig; }
    Uitkomst LaatsteUitkomst() const { return m_uitkomst; }
    // The tree file made by a successful import into a new tree; empty otherwise.
    const QString& NieuweBoom() const { return m_nieuweBoom; }
    // The tree file path and GEDCOM path as the last check of the input took them.
    const QString& StamboomPad() const { return m_stamboomPad; }
    const QString& GedcomPad() const { return m_gedcomPad; }

    // ---- event handlers
    void FormShow();
    // Stores the four check boxes in the program settings.
    void FormClose();
    // Empties the log.
    void FormHide();
    void FormKeyDown(QKeyEvent* event);
    void ImportChange();
    void ChkHuidigClick();
    void ImportClick();
    void OutputClick();
    void ButImportClick();
    void butOKClick();
    void MemoLogChange();

    // True when the choices allow an import (the paths copied from the edits).
    bool ControleerInvoer();
    // True when the tree file, placed as the import would place it, lies
    // outside the GEDCOM data folder (canonical paths, by containment).
    bool BuitenGedcomMap();
    // The import itself (ButImportClick).
    void Importeer();

    // ---- the callbacks of the run
    void ZetVoortgang(std::int64_t maximum, std::int64_t positie);
    void ZetStatus(const QString& tekst);
    // Kind 0 information, 1 error (red), 2 program log only.
    void LogRegel(const QString& tekst, int soort);

    // The number of tree files chosen with DlgSave in this program run.
    static int GekozenStamboomBestanden();

    QWidget* PnlDialog = nullptr;
    QLabel* LblBestanden = nullptr;
    QLabel* LblGEDCOM = nullptr;
    QLineEdit* Import = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* LblStamboom = nullptr;
    QLineEdit* Output = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QCheckBox* ChkHuidig = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* ChkNotitie = nullptr;
    QLabel* LblOverig = nullptr;
    QCheckBox* ChkTussenvoegsel = nullptr;
    QCheckBox* ChkNaamconversie = nullptr;
    QWidget* PnlLog = nullptr;
    QLabel* LblLog = nullptr;
    QTextEdit* MemoLog = nullptr;
    QLabel* LblBar = nullptr;
    QProgressBar* Bar = nullptr;
    QPushButton* butOK = nullptr;
    QPushButton* ButImport = nullptr;
    QFileDialog* DlgOpen = nullptr;
    QFileDialog* DlgSave = nullptr;

    // While an import runs, the window's close asks whether to stop it and
    // closes once the run has ended.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The tree file as the import takes it: ".stwf" appended unless the
    // extension is exactly that, a name without folder beside the GEDCOM file.
    QString DoelPad() const;
    bool ZelfdePad(const QString& a, const QString& b) const;
    // "GEDCOM-import afbreken?" and, on yes, the stop.
    bool VraagStop();

    bool m_huidig = false;
    Gedcom m_reader;
    GedcomImport m_run;
    QString m_gedcomPad;
    QString m_stamboomPad;
    Stamboom* m_boom = nullptr;
    std::function<bool()> m_sluitBoom;
    bool m_gedcomGekozen = false;
    bool m_bezig = false;
    bool m_stopGevraagd = false;
    bool m_sluitenNaRun = false;
    Uitkomst m_uitkomst = Uitkomst::Geen;
    QString m_nieuweBoom;
    int m_barMaximum = 0;
};

#pragma once
// The GEDCOM export dialog: the user picks the target file, may open the
// preferences at their export page, and starts the export, which the run of
// gedcom/GedcomExport.h writes whole or not at all. While the run is busy (the
// window messages are pumped during the person loop) a second start, the
// settings and closing the dialog are refused. After a finished export the
// dialog can only be closed; a "no" to the overwrite question or a failure
// returns to the choices.

#include "gedcom/GedcomExport.h"
#include "ui/StirwenForm.h"

#include <memory>
#include <optional>

class QFileDialog;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class Stamboom;

class TDlgExport : public StirwenForm
{
    Q_OBJECT

public:
    static constexpr int kHelpContext = 11116000;

    explicit TDlgExport(QWidget* owner = nullptr);
    ~TDlgExport() override;

    // The open tree; set before the dialog is shown.
    void ZetBoom(Stamboom* boom);
    Stamboom* Boom() const { return m_boom; }
    // The export run (its collections, choices and hooks).
    GedcomExport& Run() { return *m_run; }
    // The file name last chosen in the file dialog.
    const QString& GekozenNaam() const { return m_gekozenNaam; }
    // The outcome of the last export, none before one.
    std::optional<GedcomExport::Uitkomst> LaatsteUitkomst() const { return m_uitkomst; }

    void FormShow();
    void EditChange();
    void ButPathClick();
    // The preferences at their export page; a switch of the privacy filter sets
    // the current thread's entry to follow it. Refused while a run is busy.
    void ButInstellingenClick();
    void imgIniFilesClick();
    void FormKeyDown(QKeyEvent* event);
    // Empties the run's collections.
    void FormClose();
    void ButExportClick();

    QLabel* Label1 = nullptr;
    QLineEdit* Edit = nullptr;
    QToolButton* ButPath = nullptr;
    QLabel* LblSchrijf = nullptr;
    QProgressBar* Bar = nullptr;
    QLabel* imgIniFiles = nullptr;
    QPushButton* ButInstellingen = nullptr;
    QPushButton* ButExport = nullptr;
    QPushButton* butAnnuleer = nullptr;
    QFileDialog* DlgSave = nullptr;

    // Refused while a run is busy; empties the collections (FormClose) otherwise.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Voortgang(std::int64_t maximum, std::int64_t positie);

    Stamboom* m_boom = nullptr;
    std::unique_ptr<GedcomExport> m_run;
    QString m_gekozenNaam;
    std::optional<GedcomExport::Uitkomst> m_uitkomst;
};

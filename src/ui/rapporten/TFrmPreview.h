#pragma once
// The page preview: one HTML page (a report result, a list window's overview
// page, or a page the user opens) in a window of its own, on the web engine.
//
// The page runs no script and reaches nothing outside the computer: it is shown
// in the program's safe web view (ui/rapporten/VeiligeWeergave.h), whose page
// class hands every navigation to the window (ui/rapporten/PreviewRegels.h):
// "[JUMP]" links show a person in the main window, clicked web links open in the
// user's browser, other addresses open nothing. The web engine's headers stay in
// the .cpp files.

#include "ui/StirwenForm.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QCloseEvent;
class QKeyEvent;
class QPrinter;
class QShowEvent;
class QStatusBar;
class QToolButton;
class QUrl;
class VeiligeWeergave;

class TFrmPreview : public StirwenForm
{
    Q_OBJECT

public:
    explicit TFrmPreview(QWidget* owner = nullptr);
    ~TFrmPreview() override;

    // Shows the file at path (extension: the file's, a leading dot ignored) and
    // takes the three flags; the page, its folder and the flags replace those
    // of a page shown before. A folder that an earlier page was to remove at
    // closing is still removed.
    void OpenBestand(const QString& path, const QString& extensie, bool deleteFolderOnClose,
                     bool copyFolderOnSave, bool saveAsFolder);

    QString PageFolder; // without a trailing '/'
    QString PageFile;
    bool SaveAsFolder = false;
    bool DeleteFolderOnClose = false;
    bool CopyFolderOnSave = false;
    // The window list's kind of the window (-1: the caller has none).
    int WindowKind() const { return WindowType; }
    void ZetWindowKind(int kind) { WindowType = kind; }

    // The save dialog's filter, as OpenBestand set it.
    const QString& SaveFilter() const { return m_saveFilter; }

    // The commands.
    void ButSaveClick();
    void ButPrintClick();
    void ButPrintSetupClick();
    void ButBackClick();
    void ButForwardClick();
    void ButBrowserClick();
    void tbOpenClick();

    // The shown page, for the tests and the status line.
    QWidget* BrowserWidget() const;
    QString PageTitle() const;
    QUrl PageUrl() const;
    // Pages the view finished loading (successfully or not) since the window was made.
    int LoadsFinished() const { return m_loadsFinished; }

    // Prints the shown page on the printer, without a dialog; the printing ends
    // later (PrintsFinished counts the ends, LastPrintOk tells how the last went).
    void PrintTo(QPrinter* printer);
    // The same into a PDF file, on a printer of the window's own.
    void PrintToPdf(const QString& path);
    int PrintsFinished() const { return m_printsFinished; }
    bool LastPrintOk() const { return m_lastPrintOk; }

    QToolButton* ButSave = nullptr;
    QToolButton* tbOpen = nullptr;
    QToolButton* ButBrowser = nullptr;
    QToolButton* ButPrint = nullptr;
    QToolButton* ButPrintSetup = nullptr;
    QToolButton* ButBack = nullptr;
    QToolButton* ButForward = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // What the windows ask the user; each empty member takes the program's own
    // dialog. Tests put answers in their place.
    struct FileDialog
    {
        QString title;
        QString folder;
        QString filter; // "name|patterns|..."
        QString defaultSuffix;
    };
    struct Choosers
    {
        // The folder dialog (starting at folder): true with the chosen folder.
        std::function<bool(QWidget* owner, QString& folder)> folder;
        // The save and open dialogs: the chosen file, empty when cancelled.
        std::function<QString(QWidget* owner, const FileDialog& dialog)> saveFile;
        std::function<QString(QWidget* owner, const FileDialog& dialog)> openFile;
    };
    static void ZetChoosers(Choosers choosers);

    // How the main window shows a person with a step in its history; installed
    // by the program. Without it a "[JUMP]" link does nothing.
    using ShowPerson = std::function<void(std::uint32_t person)>;
    static void ZetShowPerson(ShowPerson show);

    // Called by the page for every navigation: whether it may go on.
    bool AcceptNavigation(const QUrl& url, bool clicked);

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void StorePlace();
    void Finish();
    QString ShownFolder() const;

    std::unique_ptr<VeiligeWeergave> m_weergave;
    QWidget* m_view = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPrinter> m_pdfPrinter;
    QString m_saveFilter;
    QStringList m_foldersToRemove;
    bool m_savedIntoPageFolder = false;
    bool m_finished = false;
    bool m_closing = false;
    int m_loadsFinished = 0;
    int m_printsFinished = 0;
    bool m_lastPrintOk = false;
};

namespace Preview {

// Whether a report result of this extension (".HTML", ".HTM" or ".", any case)
// is shown in the preview; other results go to the desktop.
bool IsHtmlResult(const QString& extensie);

// The one entry of every caller: makes, fills and shows a preview window that
// frees itself when closed.
//  - a report result (extensie with its dot, as the job names it): the run's
//    folder is removed at closing unless the template named its own output
//    folder; saving copies the folder, and asks for a folder unless the result
//    is the temporary page "STIRWENTMP" + extensie;
TFrmPreview* ShowReportResult(QWidget* owner, int kind, const QString& path, const QString& extensie,
                              bool ownOutputFolder);
//  - the overview page of a list window (its folder goes at closing);
TFrmPreview* ShowListPage(QWidget* owner, int kind, const QString& path);
//  - a page the user opens (the open command, the command line): kind -1.
TFrmPreview* ShowExistingPage(QWidget* owner, const QString& path);

} // namespace Preview

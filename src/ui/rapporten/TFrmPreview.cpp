/*
 * Shows an HTML page from disk in a window with buttons to save, open, print and browse, and
 * clears away the page's folder at the end when asked to. The functions of Preview make the
 * window, set its kind, hand it the page through OpenBestand and then show it. OpenBestand records
 * the page, its folder and the flags on which saving and closing depend. The VeiligeWeergave
 * object does the loading, asks AcceptNavigation about addresses and reports back through
 * callbacks. Folders to remove gather in m_foldersToRemove until Finish, which closing and the
 * destructor both call and which does its work once.
 */
#include "ui/rapporten/TFrmPreview.h"

#include "base/FileOperations.h"
#include "base/Translate.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/ShellOpen.h"
#include "platform/StwError.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenFolder.h"
#include "ui/TFrmVensters.h"
#include "ui/TdlgQuestion.h"
#include "ui/WindowTools.h"
#include "ui/rapporten/PreviewRegels.h"
#include "ui/rapporten/VeiligeWeergave.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared by all preview windows. A member left empty means that the window's own dialog is used.
TFrmPreview::Choosers g_choosers;
QToolButton* ToolButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    ZetVclClassName(button, QStringLiteral("TToolButton"));
    button->setToolTip(hint);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setAutoRaise(true);
    return button;
}

// Answers an empty text when the user cancels. AnyFile lets the user type a new name when saving,
// while opening asks for a file that exists.
QString ChooseFile(QWidget* owner, const TFrmPreview::FileDialog& d, bool save, const char* name)
{
    QFileDialog dialog(owner, d.title, d.folder, PreviewRegels::QtFilter(d.filter));
    dialog.setObjectName(QLatin1String(name));
    // Qt wants this option set before the other properties of the dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!d.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(d.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

void TFrmPreview::ZetChoosers(Choosers choosers)
{
    g_choosers = std::move(choosers);
}

void TFrmPreview::ZetShowPerson(ShowPerson show)
{
    VeiligeWeergave::ZetShowPerson(std::move(show));
}

TFrmPreview::TFrmPreview(QWidget* owner) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("FrmPreview"));
    setWindowTitle(QStringLiteral("Preview"));
    setWindowFlags(Qt::Window);
    // The window frees itself on closing, so a pointer answered by the functions of Preview is
    // good only until then.
    setAttribute(Qt::WA_DeleteOnClose);
    BorderStyle = bsSizeable;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(2, 2, 2, 2);
    ButSave = ToolButton(this, "ButSave", QStringLiteral("Opslaan..."), QStyle::SP_DialogSaveButton);
    tbOpen = ToolButton(this, "tbOpen", QStringLiteral("Openen..."), QStyle::SP_DialogOpenButton);
    ButBrowser = ToolButton(this, "ButBrowser", QStringLiteral("Openen in browser..."), QStyle::SP_DriveNetIcon);
    ButPrint = ToolButton(this, "ButPrint", QStringLiteral("Afdrukken..."), QStyle::SP_FileDialogDetailedView);
    ButPrintSetup =
        ToolButton(this, "ButPrintSetup", QStringLiteral("Printer-instellingen..."), QStyle::SP_FileDialogInfoView);
    ButBack = ToolButton(this, "ButBack", QStringLiteral("Vorige"), QStyle::SP_ArrowBack);
    ButForward = ToolButton(this, "ButForward", QStringLiteral("Volgende"), QStyle::SP_ArrowForward);
    for (QToolButton* button : {ButSave, tbOpen, ButBrowser, ButPrint, ButPrintSetup, ButBack, ButForward})
        bar->addWidget(button);
    bar->addStretch();
    layout->addLayout(bar);

    // The callbacks hold a bare pointer to the window and use its buttons and StatusBar1.
    // StatusBar1 is made further down, so no page may be loaded before that point.
    VeiligeWeergave::Meldingen meldingen;
    // The hovered link as plain text.
    meldingen.linkAangewezen = [this](const QString& url) {
        if (url.isEmpty())
            StatusBar1->clearMessage();
        else
            StatusBar1->showMessage(url);
    };
    // The flag is ignored, so a load is counted whatever its outcome.
    meldingen.geladen = [this](bool) { ++m_loadsFinished; };
    meldingen.afgedrukt = [this](bool gelukt) {
        ++m_printsFinished;
        m_lastPrintOk = gelukt;
    };
    meldingen.geschiedenis = [this](bool terug, bool vooruit) {
        ButBack->setEnabled(terug);
        ButForward->setEnabled(vooruit);
    };
    m_weergave = std::make_unique<VeiligeWeergave>(
        this, [this](const QUrl& url, bool geklikt) { return AcceptNavigation(url, geklikt); }, VeiligeWeergave::BronFilter(),
        std::move(meldingen));
    // Borrowed from m_weergave, which is why the destructor clears it together with that object.
    m_view = m_weergave->View();
    layout->addWidget(m_view, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    layout->addWidget(StatusBar1);

    ButBack->setEnabled(false);
    ButForward->setEnabled(false);

    connect(ButSave, &QToolButton::clicked, this, &TFrmPreview::ButSaveClick);
    connect(tbOpen, &QToolButton::clicked, this, &TFrmPreview::tbOpenClick);
    connect(ButBrowser, &QToolButton::clicked, this, &TFrmPreview::ButBrowserClick);
    connect(ButPrint, &QToolButton::clicked, this, &TFrmPreview::ButPrintClick);
    connect(ButPrintSetup, &QToolButton::clicked, this, &TFrmPreview::ButPrintSetupClick);
    connect(ButBack, &QToolButton::clicked, this, &TFrmPreview::ButBackClick);
    connect(ButForward, &QToolButton::clicked, this, &TFrmPreview::ButForwardClick);
    TFrmVensters::InstalleerListKey(this);

    // This size lasts until showEvent puts the stored place over it.
    ZetClientSize(862, 557);
    StyleForm();
}

TFrmPreview::~TFrmPreview()
{
    // Covers a window that is destroyed without being closed, for instance along with its owner.
    // Finish still stops the view, so it comes before the reset.
    Finish();
    // The view, its page and its profile go before the window's other children.
    m_weergave.reset();
    m_view = nullptr;
}

void TFrmPreview::OpenBestand(const QString& path, const QString& extensie, bool deleteFolderOnClose,
                              bool copyFolderOnSave, bool saveAsFolder)
{
    // The page about to be replaced is noted before its members are overwritten. After
    // ShowListPage a file opened with tbOpen sets all three flags to false, yet the list page's
    // folder is still on the list when the window closes.
    if (DeleteFolderOnClose && !m_savedIntoPageFolder && !PageFolder.isEmpty())
        m_foldersToRemove << PageFolder;
    const QFileInfo info(path);
    PageFolder = info.absolutePath();
    PageFile = info.fileName();
    DeleteFolderOnClose = deleteFolderOnClose;
    CopyFolderOnSave = copyFolderOnSave;
    SaveAsFolder = saveAsFolder;
    // The mark belonged to the previous page; left standing, it would keep the new page's folder
    // from being removed.
    m_savedIntoPageFolder = false;
    setWindowTitle(path);
    m_saveFilter = PreviewRegels::OpslaanFilter(extensie);
    m_weergave->Laad(QUrl::fromLocalFile(info.absoluteFilePath()));
}

QWidget* TFrmPreview::BrowserWidget() const
{
    return m_view;
}

QString TFrmPreview::PageTitle() const
{
    return m_weergave->Titel();
}

QUrl TFrmPreview::PageUrl() const
{
    return m_weergave->Adres();
}

// After a followed link the page shown may lie in another folder than the one given to
// OpenBestand. PageFolder serves when the address is no local file.
QString TFrmPreview::ShownFolder() const
{
    const QUrl shown = m_weergave->Adres();
    if (shown.isLocalFile()) return FolderOf(shown.toLocalFile());
    return PageFolder;
}

// The view calls this through the function it got in the constructor, and the answer decides
// whether the address is followed.
bool TFrmPreview::AcceptNavigation(const QUrl& url, bool clicked)
{
    return VeiligeWeergave::VolgPaginaRegels(this, url, clicked, ShownFolder());
}

void TFrmPreview::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    const auto& place = Nsprogrammasettings::ProgramSettings.TextViewer;
    // The place is shared by all preview windows, so a new one appears where the last one was
    // closed. The size is set before KeepFormOnScreen, which needs both to judge whether the
    // window fits.
    move(place.ScreenLeft, place.ScreenTop);
    resize(place.ScreenWidth, place.ScreenHeight);
    KeepFormOnScreen(this);
    ButBack->setEnabled(m_weergave->KanTerug());
    ButForward->setEnabled(m_weergave->KanVooruit());
    m_view->setFocus();
}

// Qt's x and y include the window frame and width and height do not, just as move and resize take
// them in showEvent, so the window does not creep with each opening.
void TFrmPreview::StorePlace()
{
    auto& place = Nsprogrammasettings::ProgramSettings.TextViewer;
    place.ScreenTop = y();
    place.ScreenLeft = x();
    place.ScreenWidth = width();
    place.ScreenHeight = height();
}

void TFrmPreview::closeEvent(QCloseEvent* event)
{
    StorePlace();
    // Tells reject that the call comes from closing.
    m_closing = true;
    StirwenForm::closeEvent(event); // hides the dialog through reject
    m_closing = false;
    // A close can be refused; the window then stays in use and its folder has to stay too.
    if (event->isAccepted()) Finish();
}

// Escape comes here first with m_closing false and calls close, whose closeEvent sets the mark and
// leads here again; only then does the base class hide the window. Without the mark the two would
// keep calling each other.
void TFrmPreview::reject()
{
    // Escape closes the window, so that it is freed and its folder handled.
    if (m_closing)
        StirwenForm::reject();
    else
        close();
}

void TFrmPreview::Finish()
{
    if (m_finished) return;
    // Set before the work starts, so the destructor's call after a normal close finds nothing to
    // do.
    m_finished = true;
    // The list holds only the folders of replaced pages so far; the current page's folder joins it
    // here, unless the user saved into it.
    if (DeleteFolderOnClose && !m_savedIntoPageFolder && !PageFolder.isEmpty()) m_foldersToRemove << PageFolder;
    if (m_foldersToRemove.isEmpty()) return;
    // The page's files are let go before they are removed.
    if (m_weergave) m_weergave->Stop();
    const QString outputFolder = nsStirwenFolder::ReportOutputFolder();
    for (const QString& folder : std::as_const(m_foldersToRemove))
        PreviewRegels::RuimRunMapOp(folder, outputFolder);
    m_foldersToRemove.clear();
}

// Works in two ways. With SaveAsFolder the user picks a folder and nothing is written before the
// copying below; otherwise the page is written under a chosen name. Both ways then share the test
// for the page's own folder and, with CopyFolderOnSave, the copying of the files that go with it.
// Cancelling a dialog leaves everything as it was.
void TFrmPreview::ButSaveClick()
{
    const QString outputFolder = nsStirwenFolder::ReportOutputFolder();
    QString target;
    if (SaveAsFolder) {
        QString folder = outputFolder;
        const auto& choose = g_choosers.folder ? g_choosers.folder : SelectFolderDialog;
        if (!choose(parentWidget() ? parentWidget() : this, folder)) return;
        target = folder;
    } else {
        // The page is read before the dialog opens, so an unreadable page gives its message before
        // the user has chosen a name.
        const QString page = PageFolder + QLatin1Char('/') + PageFile;
        QByteArray bytes;
        try {
            StwFileStream stream(page, StwOpenMode::Read);
            bytes = stream.ReadAll();
        } catch (const StwError& error) {
            ShowError(error.Message());
            return;
        }
        const FileDialog dialog{Vertaal(QStringLiteral("Bewaren")), outputFolder, m_saveFilter,
                                QStringLiteral("html")};
        const QString file = g_choosers.saveFile ? g_choosers.saveFile(this, dialog)
                                                 : ChooseFile(this, dialog, true, "DlgSave");
        if (file.isEmpty()) return;
        const QFileInfo chosen(file);
        // A file that does not exist yet has an empty canonical path, so it differs from the
        // page's and is written. Choosing the page itself gives equal paths, and the write is
        // skipped.
        if (chosen.canonicalFilePath() != QFileInfo(page).canonicalFilePath()) {
            try {
                // Setting the normal attribute takes away a read-only mark that could stop the
                // file from being replaced.
                if (chosen.exists()) SetFileAttributesLogged(file, FILE_ATTRIBUTE_NORMAL);
                WriteFileAtomic(file, bytes);
            } catch (const StwError& error) {
                // After a failed write the accompanying files are not copied either.
                ShowError(error.Message());
                return;
            }
        }
        target = chosen.absolutePath();
    }
    if (PreviewRegels::ZelfdeMap(target, PageFolder)) {
        // The user keeps the result where it is: closing leaves the folder.
        m_savedIntoPageFolder = true;
        return;
    }
    // A list page ends here: ShowListPage passes false for copying, so only the page itself is
    // saved.
    if (!CopyFolderOnSave) return;
    // The function passed along asks once for all the names it is given; any answer other than 0
    // means replace. What could not be copied comes back by name and is shown in one message.
    const QStringList failed = PreviewRegels::KopieerPaginaMap(
        PageFolder, target, PageFile, SaveAsFolder, [&target](const QStringList& names) {
            return AskQuestion(QStringLiteral("In de map ") + target +
                               QStringLiteral(" staan al bestanden met dezelfde naam:\n") + names.join(QLatin1Char('\n')) +
                               QStringLiteral("\n\nWilt u ze vervangen?")) != 0;
        });
    if (!failed.isEmpty())
        ShowError(QStringLiteral("Niet gekopieerd naar ") + target + QStringLiteral(":\n") +
                  failed.join(QLatin1Char('\n')));
}

void TFrmPreview::ButPrintClick()
{
    // Made at first use and shared with ButPrintSetupClick, so choices made in one dialog are
    // still there in the other.
    if (!m_printer) m_printer = std::make_unique<QPrinter>();
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (dialog.exec() != QDialog::Accepted) return;
    PrintTo(m_printer.get());
}

// The printer is only borrowed and must live until afgedrukt reports the end, which raises
// m_printsFinished and sets m_lastPrintOk.
void TFrmPreview::PrintTo(QPrinter* printer)
{
    m_view->setFocus();
    m_weergave->Afdrukken(printer);
}

// Uses a printer of its own, so the settings of m_printer stay as the user left them. A second
// call frees the previous printer, so the earlier printing must have ended by then.
void TFrmPreview::PrintToPdf(const QString& path)
{
    // The printer must outlive the printing, which ends later.
    m_pdfPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_pdfPrinter->setOutputFormat(QPrinter::PdfFormat);
    m_pdfPrinter->setOutputFileName(path);
    PrintTo(m_pdfPrinter.get());
}

void TFrmPreview::ButPrintSetupClick()
{
    if (!m_printer) m_printer = std::make_unique<QPrinter>();
    QPageSetupDialog dialog(m_printer.get(), this);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    // The result is not needed: on acceptance the dialog has already put the choices into
    // m_printer.
    dialog.exec();
}

void TFrmPreview::ButBackClick()
{
    m_weergave->Terug();
}

void TFrmPreview::ButForwardClick()
{
    m_weergave->Vooruit();
}

// Opens the page given to OpenBestand, also when the user has since followed a link to another
// one.
void TFrmPreview::ButBrowserClick()
{
    ShellOpen(PageFolder + QLatin1Char('/') + PageFile);
}

void TFrmPreview::tbOpenClick()
{
    const FileDialog dialog{Vertaal(QStringLiteral("Openen")), PageFolder,
                            QStringLiteral("HTML (*.htm;*.html;*.shtml)|*.htm;*.html;*.shtm;*.shtml"), QString()};
    const QString file =
        g_choosers.openFile ? g_choosers.openFile(this, dialog) : ChooseFile(this, dialog, false, "dlgOpen");
    if (file.isEmpty()) return;
    // The file is the user's own, so its folder is not removed on closing, and saving writes just
    // the one file.
    OpenBestand(file, QFileInfo(file).suffix(), false, false, false);
}

namespace Preview {

// The extension must carry its dot: ".htm" in any case counts, and a lone "." as well, but "html"
// and an empty text do not.
bool IsHtmlResult(const QString& extensie)
{
    const QString e = extensie.toUpper();
    return e == QLatin1String(".HTML") || e == QLatin1String(".HTM") || e == QLatin1String(".");
}

namespace {

// The page is set before the window is shown, so the flags and the title are in place when it
// appears.
TFrmPreview* Show(QWidget* owner, int kind, const QString& path, const QString& extensie, bool remove, bool copy,
                  bool asFolder)
{
    auto* window = new TFrmPreview(owner);
    window->ZetWindowKind(kind);
    window->OpenBestand(path, extensie, remove, copy, asFolder);
    window->show();
    return window;
}

} // namespace

// With extension ".html" a file named "stirwentmp.html", in any case, is temporary and is saved
// under a name the user picks; another name is saved by choosing a folder. Both ways copy the
// accompanying files. The folder is removed on closing unless ownOutputFolder is true.
TFrmPreview* ShowReportResult(QWidget* owner, int kind, const QString& path, const QString& extensie,
                              bool ownOutputFolder)
{
    const bool temporary =
        QFileInfo(path).fileName().toUpper() == (QStringLiteral("STIRWENTMP") + extensie).toUpper();
    return Show(owner, kind, path, extensie, !ownOutputFolder, true, !temporary);
}

// The page's folder goes when the window closes, so path must lie in a folder made for this page
// alone.
TFrmPreview* ShowListPage(QWidget* owner, int kind, const QString& path)
{
    return Show(owner, kind, path, QStringLiteral("html"), true, false, false);
}

// Nothing is removed or copied along, since the page was there before the window.
TFrmPreview* ShowExistingPage(QWidget* owner, const QString& path)
{
    return Show(owner, -1, path, QFileInfo(path).suffix(), false, false, false);
}

} // namespace Preview

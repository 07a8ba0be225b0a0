/*
 * Lets the user pick a report template from a tree, with an information page beside it, and hands
 * the template's path to the start callback given at construction. Showing the window restores its
 * stored place and rebuilds the tree. Selecting a node derives a link from the captions of the
 * node and its ancestors, loads the page for it and sets the button's state. A start comes from
 * the button, a double-click or a clicked link in the page, and takes Ctrl and Shift as held at
 * that moment. Hiding or deactivating the window writes its place back to the shared program
 * settings.
 */
#include "ui/rapporten/TFrmRapporten.h"

#include "base/DeveloperLog.h"
#include "base/Translate.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/ReportFilePath.h"
#include "settings/nsStirwenFolder.h"
#include "ui/TFrmVensters.h"
#include "ui/TdlgQuestion.h"
#include "ui/VclColors.h"
#include "ui/WindowTools.h"
#include "ui/rapporten/RapportenBoom.h"
#include "ui/rapporten/VeiligeWeergave.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Item data roles written by VoegToe and read back by Soort and Data; Qt::UserRole is the first
// role Qt leaves to applications.
constexpr int kSoortRol = Qt::UserRole;
constexpr int kDataRol = Qt::UserRole + 1;
// Width of the left pane when the stored split is 0, which FormShow takes as nothing stored.
constexpr int kSplitStandaard = 200;

// Adds a node and, by recursion, its whole subtree. A null ouder makes a top-level item of boom;
// deeper calls pass the new item as parent, so boom is then merely handed on. The tree owns the
// items.
void VoegToe(QTreeWidgetItem* ouder, QTreeWidget* boom, const RapportenBoom::Knoop& knoop)
{
    auto* item = ouder ? new QTreeWidgetItem(ouder) : new QTreeWidgetItem(boom);
    item->setText(0, knoop.opschrift);
    item->setData(0, kSoortRol, knoop.soort);
    item->setData(0, kDataRol, knoop.data);
    for (const RapportenBoom::Knoop& kind : knoop.kinderen)
        VoegToe(item, boom, kind);
}

// The order counts: BrowserBeforeNavigate2 passes entry 0 as the templates folder and entry 1 as
// the plug-in folder.
QStringList Mappen()
{
    return {nsStirwenFolder::TemplatesFolder(), nsStirwenFolder::PluginFolder()};
}

} // namespace

TFrmRapporten::TFrmRapporten(QWidget* owner, RapportStart start)
    : StirwenForm(owner), FolderSuffix(RapportenBoom::kFolderSuffix), m_start(std::move(start))
{
    setObjectName(QStringLiteral("FrmRapporten"));
    setWindowTitle(QStringLiteral("Overzicht rapporten"));
    setWindowFlags(Qt::Window);
    BorderStyle = bsSizeable;
    WindowType = 15;
    ZetHelpContext(this, 30000000);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Together with the minimum width below, this keeps the left pane from being dragged shut.
    Splitter1->setChildrenCollapsible(false);
    layout->addWidget(Splitter1);

    PnlLeft = new QWidget(Splitter1);
    PnlLeft->setObjectName(QStringLiteral("PnlLeft"));
    ZetVclClassName(PnlLeft, QStringLiteral("TPanel"));
    PnlLeft->setMinimumWidth(100);
    auto* links = new QVBoxLayout(PnlLeft);
    links->setContentsMargins(0, 0, 0, 0);
    TreeViewRapporten = new QTreeWidget(PnlLeft);
    TreeViewRapporten->setObjectName(QStringLiteral("TreeViewRapporten"));
    TreeViewRapporten->header()->hide();
    TreeViewRapporten->setIndentation(19);
    TreeViewRapporten->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeViewRapporten->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double-click starts a report, so it must not fold the node as well; selecting a node
    // already expands it.
    TreeViewRapporten->setExpandsOnDoubleClick(false);
    ZetHelpContext(TreeViewRapporten, 30000000);
    // A selected node in the caption colours, also while the tree has no focus.
    QPalette palet = TreeViewRapporten->palette();
    for (const QPalette::ColorGroup groep : {QPalette::Active, QPalette::Inactive}) {
        palet.setColor(groep, QPalette::Highlight, TColorToQColor(clActiveCaption));
        palet.setColor(groep, QPalette::HighlightedText, TColorToQColor(clCaptionText));
    }
    TreeViewRapporten->setPalette(palet);
    links->addWidget(TreeViewRapporten, 1);
    PnlLeftBottom = new QWidget(PnlLeft);
    PnlLeftBottom->setObjectName(QStringLiteral("PnlLeftBottom"));
    ZetVclClassName(PnlLeftBottom, QStringLiteral("TPanel"));
    PnlLeftBottom->setFixedHeight(63);
    auto* onder = new QVBoxLayout(PnlLeftBottom);
    ButRapport = new QPushButton(QStringLiteral("Toon rapport"), PnlLeftBottom);
    ButRapport->setObjectName(QStringLiteral("ButRapport"));
    ButRapport->setEnabled(false);
    ButRapport->setAutoDefault(false);
    onder->addWidget(ButRapport, 0, Qt::AlignCenter);
    links->addWidget(PnlLeftBottom);

    PnlRight = new QWidget(Splitter1);
    PnlRight->setObjectName(QStringLiteral("PnlRight"));
    ZetVclClassName(PnlRight, QStringLiteral("TPanel"));
    ZetHelpContext(PnlRight, 30014000);
    auto* rechts = new QVBoxLayout(PnlRight);
    rechts->setContentsMargins(0, 0, 0, 0);
    // The callbacks hold this, which is sound because the window owns the view. The first judges
    // navigations, the second accepts local files inside the two folders, and the load counter
    // goes up whether or not the load succeeded.
    m_weergave = std::make_unique<VeiligeWeergave>(
        PnlRight, [this](const QUrl& url, bool clicked) { return BrowserBeforeNavigate2(url, clicked); },
        [](const QUrl& url) { return url.isLocalFile() && RapportenBoom::BinnenMappen(url.toLocalFile(), Mappen()); },
        VeiligeWeergave::Meldingen{[this](bool) { ++m_loadsFinished; }, {}, {}, {}});
    ZetHelpContext(m_weergave->View(), 30014000);
    rechts->addWidget(m_weergave->View());
    // Extra width goes to the right pane when the window grows; the left one keeps its size.
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({250, 487});

    // A selected node opens (auto-expand).
    connect(TreeViewRapporten, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (node) node->setExpanded(true);
        TreeViewRapportenChange();
    });
    connect(TreeViewRapporten, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* node) { TreeViewRapportenDblClick(node); });
    connect(ButRapport, &QPushButton::clicked, this, &TFrmRapporten::ButRapportClick);
    TFrmVensters::InstalleerListKey(this);

    ZetClientSize(737, 463);
    StyleForm();
}

// Defined here because the unique_ptr needs the complete VeiligeWeergave, which the header just
// forward-declares.
TFrmRapporten::~TFrmRapporten() = default;

// A null node gives 0, the same as an item without this data.
int TFrmRapporten::Soort(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kSoortRol).toInt() : 0;
}

int TFrmRapporten::Data(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kDataRol).toInt() : 0;
}

QWidget* TFrmRapporten::Browser() const
{
    return m_weergave->View();
}

QString TFrmRapporten::PageTitle() const
{
    return m_weergave->Titel();
}

QUrl TFrmRapporten::PageUrl() const
{
    return m_weergave->Adres();
}

void TFrmRapporten::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. Running FormShow then would rebuild the tree and drop the user's selection.
    if (!event->spontaneous()) FormShow();
}

void TFrmRapporten::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous()) StorePlace();
    StirwenForm::hideEvent(event);
}

void TFrmRapporten::changeEvent(QEvent* event)
{
    StirwenForm::changeEvent(event);
    // The visibility test skips the deactivation that comes with hiding; hideEvent stores the
    // place for that case.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) StorePlace();
}

void TFrmRapporten::StorePlace()
{
    // The left edge is kept as ScreenTop and the top edge as ScreenLeft: stored
    // settings rely on it.
    auto& place = Nsprogrammasettings::ProgramSettings.ReportScreen;
    place.ScreenTop = x();
    place.ScreenLeft = y();
    place.ScreenWidth = width();
    place.ScreenHeight = height();
    place.SplitHorizontal = PnlLeft->width();
}

void TFrmRapporten::FormShow()
{
    const auto& place = Nsprogrammasettings::ProgramSettings.ReportScreen;
    // Reads back the same exchange that StorePlace makes: x from ScreenTop, y from ScreenLeft.
    move(place.ScreenTop, place.ScreenLeft);
    // Without a stored size the window keeps the one it has, at first the constructor's 737 by
    // 463.
    if (place.ScreenWidth > 0 && place.ScreenHeight > 0) resize(place.ScreenWidth, place.ScreenHeight);
    KeepFormOnScreen(this);
    const int split = place.SplitHorizontal != 0 ? place.SplitHorizontal : kSplitStandaard;
    // A width of 737 with a split of 250 leaves 487 for the right pane. When the split exceeds the
    // window width, the right pane still asks for 1 instead of a negative size.
    Splitter1->setSizes({split, std::max(1, width() - split)});

    // The change handler stays out while the tree is rebuilt: no node is
    // selected and no page shown until the user selects one.
    const QSignalBlocker stil(TreeViewRapporten);
    TreeViewRapporten->clear();
    for (const RapportenBoom::Knoop& knoop :
         RapportenBoom::Bouw(nsStirwenFolder::TemplatesFolder(), nsStirwenFolder::PluginFolder()))
        VoegToe(nullptr, TreeViewRapporten, knoop);
    TreeViewRapporten->setCurrentItem(nullptr);
    TreeViewRapporten->clearSelection();
    // Set by hand, since the blocked signals keep TreeViewRapportenChange from running.
    ButRapport->setEnabled(false);
}

QString TFrmRapporten::RapportLink(const QTreeWidgetItem* node) const
{
    if (!node) return {};
    QStringList voorouders;
    // Collects captions from the nearest ancestor up to the root: for A > B > C, the node C gives
    // the list B, A.
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        voorouders << p->text(0);
    return RapportenBoom::RapportLink(node->text(0), voorouders);
}

QString TFrmRapporten::RapportPad(const QTreeWidgetItem* node) const
{
    return ReportFilePath(RapportLink(node), Soort(node), -1);
}

void TFrmRapporten::ToonPagina(const QUrl& url)
{
    m_weergave->Laad(url);
}

void TFrmRapporten::TreeViewRapportenChange()
{
    QTreeWidgetItem* node = TreeViewRapporten->currentItem();
    if (!node) return;
    const QString link = RapportLink(node);
    const int soort = Soort(node);
    ZetHelpContext(TreeViewRapporten, RapportenBoom::HelpContext(soort));
    // Loaded before the path is worked out below, so an exception there does not cost the user the
    // information page.
    ToonPagina(RapportenBoom::InformatiePagina(link, soort, Data(node) != RapportenBoom::kRapport,
                                               Translate::Instance().Language()));
    try {
        ButRapport->setEnabled(RapportenBoom::KanStarten(node->childCount() > 0, RapportPad(node)));
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("TFrmRapporten::TreeViewRapportenChange"), e);
    }
}

// Starts the node's template without testing it; the callers decide first whether the node may
// start. The ALT argument is passed as false, and without a start callback nothing happens.
void TFrmRapporten::StartRapport(const QTreeWidgetItem* node)
{
    const QString pad = RapportPad(node);
    const TShiftState toetsen = CurrentShiftState();
    if (m_start) m_start(pad, (toetsen & ssCtrl) != 0, (toetsen & ssShift) != 0, false);
}

void TFrmRapporten::TreeViewRapportenDblClick(QTreeWidgetItem* node)
{
    try {
        // A double-click can hit a folder or a node whose button is disabled, so the test that
        // enables the button is repeated here.
        if (node && RapportenBoom::KanStarten(node->childCount() > 0, RapportPad(node))) StartRapport(node);
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("TFrmRapporten::TreeViewRapportenDblClick"), e);
    }
}

void TFrmRapporten::ButRapportClick()
{
    try {
        const QTreeWidgetItem* node = TreeViewRapporten->currentItem();
        if (node && node->childCount() == 0) StartRapport(node);
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("TFrmRapporten::ButRapportClick"), e);
    }
}

bool TFrmRapporten::BrowserBeforeNavigate2(const QUrl& url, bool clicked)
{
    // Read now, because the queued call below runs later, when the keys may have been released.
    const TShiftState toetsen = CurrentShiftState();
    const QStringList mappen = Mappen();
    // Three outcomes: no value means the address is not a report link and the rules below decide;
    // an empty value means a report link without a template found; otherwise it holds the
    // template's path.
    if (const std::optional<QString> rapport = RapportenBoom::RapportVanLink(url, mappen[0], mappen[1])) {
        // Only a click of the user starts a report; after the web engine's call
        // has returned, since the report start shows windows.
        if (!clicked) return false;
        const QString pad = *rapport;
        const QString gevraagd = url.toDisplayString(QUrl::PreferLocalFile);
        const bool ctrl = (toetsen & ssCtrl) != 0;
        const bool shift = (toetsen & ssShift) != 0;
        // With this as context, Qt drops the queued call if the window is destroyed before it
        // runs. The lambda takes copies, as the url reference does not outlive this call.
        QMetaObject::invokeMethod(
            this,
            [this, pad, gevraagd, ctrl, shift] {
                if (pad.isEmpty()) {
                    ShowError(Vertaal(QStringLiteral("Rapport niet gevonden")) + QStringLiteral(": ") +
                              gevraagd);
                    return;
                }
                if (m_start) m_start(pad, ctrl, shift, false);
            },
            Qt::QueuedConnection);
        // The link is a command and not a page, so the view stays where it is.
        return false;
    }
    // The blank page may be loaded by the program but not reached by a click.
    if (url == QUrl(QStringLiteral("about:blank"))) return !clicked;
    // Must come before the shared rules: a local file outside both folders is refused here,
    // whatever those rules would say.
    if (url.isLocalFile() && !RapportenBoom::BinnenMappen(url.toLocalFile(), mappen)) return false;
    const QUrl shown = m_weergave->Adres();
    // Folder of the page now shown, for the shared rules; empty when that page is not a local
    // file.
    const QString map = shown.isLocalFile() ? QFileInfo(shown.toLocalFile()).absolutePath() : QString();
    return VeiligeWeergave::VolgPaginaRegels(this, url, clicked, map);
}

/*
 * Runs the plug-in manager window: a tree of the entries in m_lijst with details and an
 * information pane beside it and, when the mode is 2, an address row for installing a plug-in from
 * the web or from disk. An address, a file or a clicked plug-in link goes through ToonInformatie,
 * which reads and parses the description, shows its page and sets m_toegestaan when the checks
 * pass; Installeer does nothing without that flag. Installing, updating and removing then have the
 * version list rebuilt in a waiting dialog and bring the tree into line with it. Slow work runs
 * while this window keeps handling events, so m_bezig guards against a second action starting in
 * between. Selecting a node ends in KnoopGekozen, except while m_vullen says that the tree is
 * being filled.
 */
#include "ui/plugins/TDlgPluginNieuw.h"

#include "base/DescriptionLine.h"
#include "base/Log.h"
#include "base/PathTools.h"
#include "base/Translate.h"
#include "platform/CodePage.h"
#include "platform/StwError.h"
#include "platform/ZipArchief.h"
#include "plugins/PakketInstallatie.h"
#include "plugins/UpdateRun.h"
#include "plugins/objWWW.h"
#include "plugins/thrPlugin.h"
#include "settings/Nsprogrammasettings.h"
#include "ui/TdlgQuestion.h"
#include "ui/TranslateWindow.h"
#include "ui/WindowTools.h"
#include "ui/plugins/PluginBalk.h"
#include "ui/plugins/PluginOmgeving.h"
#include "ui/plugins/TDlgWaitForPlugin.h"
#include "ui/rapporten/VeiligeWeergave.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <future>

namespace {

// Upper bound in bytes (1 << 20 = 1,048,576) for a description read from disk or from an archive.
// Longer text is cut off there rather than refused, so a huge file cannot fill the memory.
constexpr qint64 kMaxBeschrijving = 1 << 20;

// The encoding is recognised by the byte order mark only. Text without one is read as
// Windows-1252, even when it was written as UTF-8, so accented letters in such a file come out
// differently.
QString Decodeer(const QByteArray& bytes)
{
    if (auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(bytes);
    }
    return CodePageToUnicode(bytes, CodePage::Windows1252);
}

// Waits for a result computed off the main thread while the window keeps
// being drawn; user input waits until it is there.
template <typename T>
T Wacht(std::future<T>& f)
{
    // Each round waits at most 20 ms for the result and then handles pending events. Painting and
    // timers therefore go on, and code called from here must expect other slots of the window to
    // run before it returns.
    while (f.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A future gives its value once; an exception thrown in the worker comes out here, on the
    // calling thread.
    return f.get();
}

// Closes a folder path with one slash, so that a prefix test matches whole folder names. With
// "/p/plug" as prefix, "/p/plugin2/a" would match as well; with "/p/plug/" it does not.
QString MetSlash(QString pad)
{
    if (!pad.endsWith(QLatin1Char('/'))) pad += QLatin1Char('/');
    return pad;
}

} // namespace

// Translates the picture numbers used for the tree and the menu into standard icons of the current
// style. A number outside the list gives an empty icon, which shows as no picture.
QIcon TDlgPluginNieuw::Plaatje(int index)
{
    QStyle::StandardPixmap soort;
    switch (index) {
    case 0: soort = QStyle::SP_FileIcon; break;
    case 1: soort = QStyle::SP_BrowserReload; break;
    case 6: soort = QStyle::SP_TrashIcon; break;
    case 7: soort = QStyle::SP_ArrowUp; break;
    case 8: soort = QStyle::SP_ComputerIcon; break;
    case 9: soort = QStyle::SP_DialogHelpButton; break;
    case 10: soort = QStyle::SP_FileDialogDetailedView; break;
    default: return QIcon();
    }
    return QApplication::style()->standardIcon(soort);
}

TDlgPluginNieuw::TDlgPluginNieuw(QWidget* owner, PluginLijst& lijst, int modus)
    : StirwenForm(owner), m_lijst(lijst), m_modus(modus)
{
    setObjectName(QStringLiteral("DlgPluginNieuw"));
    setWindowTitle(QStringLiteral("Plug-in-manager"));
    WindowType = 17;
    ZetHelpContext(this, modus == 1 ? 11810000 : 11820000);

    auto* hoofd = new QVBoxLayout(this);
    auto* splitter = new QSplitter(this);
    hoofd->addWidget(splitter, 1);

    // A widget created with the splitter as its parent becomes a pane at once, in order of
    // creation: this one is on the left, the next on the right.
    auto* links = new QWidget(splitter);
    links->setMinimumWidth(100);
    auto* l = new QVBoxLayout(links);
    auto* kop = new QHBoxLayout;
    LblLocatie = new QLabel(QStringLiteral("Mappen"), links);
    LblLocatie->setObjectName(QStringLiteral("LblLocatie"));
    ButPluginDelete = new QToolButton(links);
    ButPluginDelete->setObjectName(QStringLiteral("ButPluginDelete"));
    ButPluginDelete->setToolTip(QStringLiteral("Verwijder invoegtoepassing..."));
    ButPluginDelete->setText(QStringLiteral("X"));
    kop->addWidget(LblLocatie, 1);
    kop->addWidget(ButPluginDelete);
    l->addLayout(kop);
    Tree = new QTreeWidget(links);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setHeaderHidden(true);
    Tree->setRootIsDecorated(false);
    Tree->setItemsExpandable(false);
    Tree->setDragDropMode(QAbstractItemView::NoDragDrop);
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree->setContextMenuPolicy(Qt::CustomContextMenu);
    ZetSelectieKleuren();
    Tree->installEventFilter(this);
    l->addWidget(Tree, 1);
    // Adds a bold caption with an empty value label below it and stores the value label in the
    // member passed by reference. Both go into m_labels, through which showEvent hides the whole
    // block and KnoopGekozen shows it again.
    const auto paar = [&](const char* kopTekst, QLabel*& waarde, const char* naam) {
        auto* k = new QLabel(QString::fromUtf8(kopTekst), links);
        QFont f = k->font();
        f.setBold(true);
        k->setFont(f);
        waarde = new QLabel(links);
        waarde->setObjectName(QString::fromLatin1(naam));
        l->addWidget(k);
        l->addWidget(waarde);
        m_labels.push_back(k);
        m_labels.push_back(waarde);
        return k;
    };
    paar("Naam", LblNaam, "LblNaam");
    paar("Geïnstalleerd", LblGeinstalleerd, "LblGeinstalleerd");
    // This caption is kept because KnoopGekozen colours it together with its value.
    LblNieuwsteKop = paar("Nieuwste versie", LblNieuwsteVersie, "LblNieuwsteVersie");
    ButBijwerken = new QPushButton(QStringLiteral("Bijwerken"), links);
    ButBijwerken->setObjectName(QStringLiteral("ButBijwerken"));
    l->addWidget(ButBijwerken);

    auto* rechts = new QWidget(splitter);
    auto* r = new QVBoxLayout(rechts);
    r->addWidget(new QLabel(QStringLiteral("Informatie"), rechts));
    // The pane asks back through two callbacks: Navigeer decides on a navigation, MagBronLaden on
    // the resources that a page wants to load. The first captures this, so the view may not
    // outlive the dialog; m_weergave owns it.
    m_weergave = std::make_unique<VeiligeWeergave>(
        rechts, [this](const QUrl& url, bool geklikt) { return Navigeer(url, geklikt); },
        [](const QUrl& url) { return PluginOmgeving::MagBronLaden(url); });
    m_weergave->View()->setObjectName(QStringLiteral("Browser"));
    r->addWidget(m_weergave->View(), 1);
    PanelInstall = new QWidget(rechts);
    PanelInstall->setObjectName(QStringLiteral("PanelInstall"));
    auto* p = new QVBoxLayout(PanelInstall);
    p->setContentsMargins(0, 0, 0, 0);
    p->addWidget(new QLabel(QStringLiteral("Invoegtoepassing"), PanelInstall));
    auto* rij = new QHBoxLayout;
    URL = new QLineEdit(PanelInstall);
    URL->setObjectName(QStringLiteral("URL"));
    ButInformatie = new QToolButton(PanelInstall);
    ButInformatie->setObjectName(QStringLiteral("ButInformatie"));
    ButInformatie->setText(QStringLiteral("?"));
    ButOpenDialoog = new QToolButton(PanelInstall);
    ButOpenDialoog->setObjectName(QStringLiteral("ButOpenDialoog"));
    ButOpenDialoog->setToolTip(QStringLiteral("Open plugin van schijf..."));
    ButOpenDialoog->setText(QStringLiteral("..."));
    ButToevoegen = new QPushButton(QStringLiteral("Installeer"), PanelInstall);
    ButToevoegen->setObjectName(QStringLiteral("ButToevoegen"));
    // Stays off until ToonInformatie has accepted a description.
    ButToevoegen->setEnabled(false);
    rij->addWidget(URL, 1);
    rij->addWidget(ButInformatie);
    rij->addWidget(ButOpenDialoog);
    rij->addWidget(ButToevoegen);
    p->addLayout(rij);
    r->addWidget(PanelInstall);

    auto* status = new QStatusBar(this);
    ProgressDownload = new QProgressBar(status);
    ProgressDownload->setObjectName(QStringLiteral("ProgressDownload"));
    ProgressUnzip = new QProgressBar(status);
    ProgressUnzip->setObjectName(QStringLiteral("ProgressUnzip"));
    status->addWidget(ProgressDownload, 1);
    status->addWidget(ProgressUnzip, 1);
    ProgressDownload->hide();
    ProgressUnzip->hide();
    hoofd->addWidget(status);

    PopupMenu1 = new QMenu(this);
    MitBijwerken = PopupMenu1->addAction(QStringLiteral("Plug-in bijwerken"));
    MitBijwerken->setObjectName(QStringLiteral("MitBijwerken"));
    QAction* scheiding = PopupMenu1->addSeparator();
    MitVerwijderen = PopupMenu1->addAction(QStringLiteral("Map verwijderen"));
    MitVerwijderen->setObjectName(QStringLiteral("MitVerwijderen"));
    // Removing exists in mode 2 only. Verwijder tests the mode itself too, because the action and
    // the button share that slot.
    scheiding->setVisible(modus == 2);
    MitVerwijderen->setVisible(modus == 2);

    connect(Tree, &QTreeWidget::currentItemChanged, this, [this] {
        // Clearing and refilling the tree also changes the current item. Without this test
        // KnoopGekozen would run for nodes of a half-filled tree.
        if (!m_vullen) KnoopGekozen();
    });
    connect(Tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(Tree->viewport()->mapToGlobal(pos)); });
    connect(ButBijwerken, &QPushButton::clicked, this, [this] { Bijwerken(); });
    connect(MitBijwerken, &QAction::triggered, this, [this] { Bijwerken(); });
    connect(ButPluginDelete, &QToolButton::clicked, this, [this] { Verwijder(); });
    connect(MitVerwijderen, &QAction::triggered, this, [this] { Verwijder(); });
    connect(URL, &QLineEdit::textChanged, this, [this] { UrlGewijzigd(); });
    connect(URL, &QLineEdit::returnPressed, this, [this] { ToonInformatie(URL->text()); });
    // CONTROL+V pastes and shows the description of the new text at once.
    URL->installEventFilter(this);
    connect(ButInformatie, &QToolButton::clicked, this, [this] { ToonInformatie(URL->text()); });
    connect(ButOpenDialoog, &QToolButton::clicked, this, [this] {
        const QString pad = PluginOmgeving::KiesBestand(this);
        if (pad.isEmpty()) return;
        // Setting the text runs UrlGewijzigd, which withdraws the permission to install.
        // ToonInformatie has to come after it, or its result would be wiped out.
        URL->setText(pad);
        ToonInformatie(pad);
    });
    // Installs the source that was last checked, not whatever the field holds at this moment.
    connect(ButToevoegen, &QPushButton::clicked, this, [this] { Installeer(m_huidigAdres); });

    StyleForm();
}

// Defined here because the deleter behind m_weergave needs the complete VeiligeWeergave type,
// which this file includes.
TDlgPluginNieuw::~TDlgPluginNieuw() = default;

QWidget* TDlgPluginNieuw::BrowserWidget() const
{
    return m_weergave->View();
}

void TDlgPluginNieuw::Browser(const QString& adres)
{
    // Keeps the address that was asked for, even when the rules below put a blank page in its
    // place.
    m_browserAdres = adres;
    const QUrl url(adres);
    // Only what the pane's rules load is ever handed to the engine.
    if (adres == QLatin1String("about:blank") || PluginOmgeving::BeslisNavigatie(url, false) != PluginOmgeving::Stap::Laden)
        m_weergave->Laad(QUrl(QStringLiteral("about:blank")));
    else
        m_weergave->Laad(url);
}

// Answers whether the pane itself may follow a navigation. A plug-in link is refused as a page and
// handled by ToonInformatie instead; any other refusal has no further effect.
bool TDlgPluginNieuw::Navigeer(const QUrl& url, bool geklikt)
{
    switch (PluginOmgeving::BeslisNavigatie(url, geklikt)) {
    case PluginOmgeving::Stap::Laden:
        return true;
    case PluginOmgeving::Stap::Plugin: {
        const QString adres = PluginOmgeving::PluginAdres(url.toString(QUrl::FullyEncoded));
        // After the web engine's call has returned.
        QTimer::singleShot(0, this, [this, adres] {
            // Tested when the timer fires, not at the click, since a run may have started in
            // between. With this as the timer's context, the call lapses if the dialog is
            // destroyed first.
            if (m_bezig) return;
            // The text goes in before ToonInformatie, because the change signal resets the
            // permission that ToonInformatie is about to set.
            if (PanelInstall->isVisible() || m_modus == 2) URL->setText(adres);
            ToonInformatie(adres);
        });
        return false;
    }
    case PluginOmgeving::Stap::Weigeren:
        break;
    }
    return false;
}

// Puts the dialog back to its starting state each time it is shown: stored size and place, texts
// for the mode, an empty address, no permission to install and a freshly filled tree.
void TDlgPluginNieuw::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    TranslateControls(this);
    const auto& pos = Nsprogrammasettings::ProgramSettings.Plugin;
    // A size of zero or less counts as not stored and gives 700 by 550. In the same way the
    // position 0,0 means that none was stored, so the window stays where the system put it.
    const int breed = pos.ScreenWidth > 0 ? pos.ScreenWidth : 700;
    const int hoog = pos.ScreenHeight > 0 ? pos.ScreenHeight : 550;
    resize(breed, hoog);
    if (pos.ScreenLeft != 0 || pos.ScreenTop != 0) move(pos.ScreenLeft, pos.ScreenTop);
    // Comes after resize and move, as it has to judge the final rectangle; the stored place may
    // lie on a screen that is no longer connected.
    KeepFormOnScreen(this);

    PanelInstall->setVisible(m_modus == 2);
    ButPluginDelete->hide();
    const QString onderdeel =
        Vertaal(m_modus == 2 ? QStringLiteral("Invoegtoepassing bijwerken") : QStringLiteral("Onderdeel bijwerken"));
    setWindowTitle(Vertaal(m_modus == 2 ? QStringLiteral("Versiebeheer invoegtoepassingen")
                                        : QStringLiteral("Versiebeheer Stirwen")));
    LblLocatie->setText(Vertaal(m_modus == 2 ? QStringLiteral("Invoegtoepassingen") : QStringLiteral("Onderdelen")));
    ButBijwerken->setToolTip(onderdeel);
    MitBijwerken->setText(onderdeel);
    MitBijwerken->setToolTip(onderdeel);

    // With the signals blocked, UrlGewijzigd does not run for this reset. The lines below set the
    // buttons and m_toegestaan themselves.
    URL->blockSignals(true);
    URL->clear();
    URL->blockSignals(false);
    ButInformatie->setEnabled(false);
    ButToevoegen->setEnabled(false);
    m_toegestaan = false;
    // The labels stay hidden until a node is selected, so an empty list shows captions without
    // values nowhere.
    for (QLabel* label : m_labels)
        label->hide();
    Browser(QStringLiteral("about:blank"));
    // Comes last, because filling the tree selects a node and so shows the labels and loads that
    // entry's page over the blank one.
    VulBoom();
}

// Rebuilds the tree from m_lijst and selects the node of the list's first entry. Nodes carry no
// pointer to their entry; PluginVanKnoop finds it again by name, so the text of column 0 must stay
// equal to the plug-in's name.
void TDlgPluginNieuw::VulBoom()
{
    m_vullen = true;
    Tree->clear();
    QTreeWidgetItem* eerste = nullptr;
    for (qsizetype i = 0; i < m_lijst.size(); ++i) {
        const Plugin& p = m_lijst[i];
        auto* knoop = new QTreeWidgetItem(Tree, QStringList{p.Name()});
        // A newer published version wins and gives picture 7 with a bold name. Otherwise mode 2
        // tells automatically updated entries (1) from the others (0), and the other mode counts
        // from 8 by list position: the third entry, i = 2, gets 10, and a fourth would get 11, for
        // which Plaatje has no icon.
        int plaatje = 0;
        if (p.HuidigeVersie().IsNewerThan(p.Versie()))
            plaatje = 7;
        else if (m_modus == 2)
            plaatje = p.CheckAutoUpdate() ? 1 : 0;
        else
            plaatje = 8 + int(i);
        knoop->setData(0, Qt::UserRole, plaatje);
        knoop->setIcon(0, Plaatje(plaatje));
        if (plaatje == 7) {
            QFont f = knoop->font(0);
            f.setBold(true);
            knoop->setFont(0, f);
        }
        // Remembers the first entry of the list, which need not be the top node once the tree is
        // sorted.
        if (i == 0) eerste = knoop;
    }
    // Sorted by text in character-code order.
    QList<QTreeWidgetItem*> knopen = Tree->invisibleRootItem()->takeChildren();
    // Capitals come before small letters in this order, so "Zeta" precedes "alfa". Equal names
    // keep their order from the list. The nodes belong to no tree while they are being sorted,
    // until addChildren hands them back.
    std::stable_sort(knopen.begin(), knopen.end(),
                     [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) { return a->text(0) < b->text(0); });
    Tree->invisibleRootItem()->addChildren(knopen);
    // Must be cleared before the selection below, or KnoopGekozen would skip the first node and
    // the details would stay empty.
    m_vullen = false;
    if (eerste) Tree->setCurrentItem(eerste);
}

// Returns a copy of the first entry whose name equals the node's text exactly. For a null node or
// an unknown name it returns a plug-in with an empty name, which is what callers test for.
Plugin TDlgPluginNieuw::PluginVanKnoop(const QTreeWidgetItem* knoop) const
{
    if (knoop)
        for (const Plugin& p : m_lijst)
            if (p.Name() == knoop->text(0)) return p;
    return Plugin(QString(), QString());
}

// Brings the buttons, the labels and the pane into line with the current node. It also copes with
// no node at all: the empty plug-in from PluginVanKnoop switches updating off and clears the name
// and the installed version.
void TDlgPluginNieuw::KnoopGekozen()
{
    ButPluginDelete->hide();
    Browser(QStringLiteral("about:blank"));
    // The information pane now changes to the selected entry, so a description checked earlier can
    // no longer be installed with the button.
    ButToevoegen->setEnabled(false);
    if (m_modus == 2) {
        ButPluginDelete->show();
        MitVerwijderen->setText(Vertaal(QStringLiteral("Invoegtoepassing verwijderen")));
        MitVerwijderen->setIcon(Plaatje(6));
        MitVerwijderen->setEnabled(true);
    } else {
        MitVerwijderen->setEnabled(false);
    }
    const Plugin p = PluginVanKnoop(Tree->currentItem());
    const StwVersion programma = StwVersion::RunningProgram();
    // Updating needs a newer version that the running program can also use. When the program is
    // too old, the label still shows the new version in red with the program version it requires,
    // but the button stays off.
    const bool bijwerken = !p.Name().isEmpty() && p.UpdateBeschikbaar() && p.GeschiktVoor(programma);
    ButBijwerken->setEnabled(bijwerken);
    MitBijwerken->setEnabled(bijwerken);
    LblNaam->setText(p.Name());
    LblGeinstalleerd->setText(p.Name().isEmpty() ? QString() : p.Versie().ShortText());
    const QString normaal = QString();
    const QString rood = QStringLiteral("color: red");
    // Text and colours are reset first, because an entry that is not updated automatically skips
    // the block below and would otherwise show the values of the previous node.
    LblNieuwsteVersie->clear();
    LblNieuwsteVersie->setStyleSheet(normaal);
    LblNieuwsteKop->setStyleSheet(normaal);
    if (p.CheckAutoUpdate()) {
        if (p.NewestUnknown()) {
            LblNieuwsteVersie->setText(Vertaal(QStringLiteral("Onbekend")));
            LblNieuwsteVersie->setStyleSheet(rood);
        } else {
            QString tekst = p.HuidigeVersie().ShortText();
            if (p.UpdateBeschikbaar())
                tekst += QStringLiteral(" (") + Vertaal(QStringLiteral("vanaf")) + QLatin1Char(' ') +
                         p.ProgrammaVersie().ShortText() + QLatin1Char(')');
            LblNieuwsteVersie->setText(tekst);
            LblNieuwsteVersie->setStyleSheet(p.UpdateBeschikbaar() ? rood : normaal);
            LblNieuwsteKop->setStyleSheet(p.UpdateBeschikbaar() ? rood : normaal);
        }
    }
    for (QLabel* label : m_labels)
        label->show();
    Browser(p.Info().isEmpty() ? QStringLiteral("about:blank") : p.Info());
}

// Reads an address on a worker thread and returns its text, or an empty string without a
// connection. The options and the address are copied into the worker, and the web object is made
// there, so the threads share nothing while Wacht keeps this window drawn.
QString TDlgPluginNieuw::LeesWeb(const QString& adres)
{
    const objWWW::Opties opties = PluginOmgeving::Huidige().web;
    auto lezen = std::async(std::launch::async, [opties, adres] {
        objWWW web(opties);
        if (!web.IsConnected()) return QString();
        return web.LeesOndertekend(adres);
    });
    return Wacht(lezen);
}

// Gets the lines of a description from one of three sources: a web address, a loose text file or a
// .qplg entry in a zip archive. No value means that there was nothing to read; whether the lines
// form a valid description is left to Parse.
std::optional<QStringList> TDlgPluginNieuw::LeesBeschrijving(const QString& bron)
{
    const QFileInfo info(bron);
    if (bron.isEmpty()) return std::nullopt;
    // Anything that does not exist on disk is taken for an address. Without "://" it gets the
    // https scheme in front.
    if (!info.exists()) {
        QString adres = bron.trimmed();
        if (!adres.contains(QLatin1String("://"))) adres.prepend(QStringLiteral("https://"));
        // A link's "%20" became a blank: the address goes out encoded again.
        adres = QUrl(adres, QUrl::TolerantMode).toString(QUrl::FullyEncoded);
        const QString tekst = LeesWeb(adres);
        if (tekst.isEmpty()) return std::nullopt;
        return SplitDescriptionText(tekst);
    }
    // An existing folder is neither a description nor an address.
    if (!info.isFile()) return std::nullopt;
    // A file that is not an archive is read as the description text itself.
    if (!IsZipFile(bron)) {
        QFile f(bron);
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        return SplitDescriptionText(Decodeer(f.read(kMaxBeschrijving)));
    }
    try {
        ZipLezer zip(bron);
        for (int i = 0; i < zip.Aantal(); ++i) {
            // The first entry ending in .qplg, in upper or lower case, is used; later ones in the
            // same archive are not looked at.
            if (!zip.Naam(i).toLower().endsWith(QLatin1String(".qplg"))) continue;
            return SplitDescriptionText(Decodeer(zip.LeesBegin(i, kMaxBeschrijving)));
        }
    } catch (const StwError& e) {
        // A damaged archive is only logged here; the caller gets the same empty answer as for an
        // archive without a description.
        StwLog::Log(QStringLiteral("TDlgPluginNieuw::LeesBeschrijving: ") + e.Message());
    }
    return std::nullopt;
}

// Shows what a source offers and decides whether it may be installed. The permission is withdrawn
// before anything is read, so each early return leaves the button off, also while LeesBeschrijving
// is waiting for the web.
void TDlgPluginNieuw::ToonInformatie(const QString& bron)
{
    m_huidigAdres = bron;
    m_toegestaan = false;
    ButToevoegen->setEnabled(false);
    const bool bestand = !bron.isEmpty() && QFileInfo::exists(bron);
    const std::optional<QStringList> regels = LeesBeschrijving(bron);
    Plugin kandidaat{QString(), QString()};
    bool beschrijving = false;
    try {
        // Lines that Parse refuses and lines on which it throws are treated alike: there is no
        // description.
        beschrijving = regels && kandidaat.Parse(*regels);
    } catch (const StwError&) {
        beschrijving = false;
    }
    if (!beschrijving) {
        if (bestand) {
            ShowInformation(QStringLiteral("Het gekozen bestand bevat geen invoegtoepassing."));
        } else {
            // Not a (signed) description: the page itself, when the pane may show it.
            QString adres = bron.trimmed();
            if (!adres.contains(QLatin1String("://"))) adres.prepend(QStringLiteral("https://"));
            Browser(adres);
        }
        return;
    }
    // The plug-in's page is shown before the checks, so the user can read it even when one of them
    // refuses the installation.
    Browser(kandidaat.Info().isEmpty() ? QStringLiteral("about:blank") : kandidaat.Info());
    m_toegestaan = ControleerPlugin(*regels);
    ButToevoegen->setEnabled(m_toegestaan);
}

// Compares a candidate with the installed entry of the same name and explains a refusal to the
// user. An unknown name passes, and so does a newer version with the same version file, provided
// the entry is not updated automatically.
bool TDlgPluginNieuw::VergelijkVersie(const Plugin& kandidaat)
{
    for (const Plugin& p : m_lijst) {
        if (p.Name() != kandidaat.Name()) continue;
        if (p.CheckAutoUpdate()) {
            ShowInformation(kandidaat.Name() + Vertaal(QStringLiteral(" is reeds geïnstalleerd en wordt automatisch bijgewerkt.")));
            return false;
        }
        // The version file stands for the origin. A plug-in that merely has the same name may not
        // replace the installed one.
        if (p.VersionFile() != kandidaat.VersionFile()) {
            ShowError(kandidaat.Name() + QLatin1Char(' ') +
                      Vertaal(QStringLiteral("komt van een andere locatie dan de geïnstalleerde versie.")) +
                      QStringLiteral("\r\n") +
                      Vertaal(QStringLiteral("Uit veiligheidsoverweging wordt de geïnstalleerde invoegtoepassing niet overschreven.")));
            return false;
        }
        // Two versions are equal when neither is newer than the other. For 2.1 against 2.1 both
        // tests are false, so this branch reports the version as already installed, and the test
        // below is left with older ones only.
        if (!p.Versie().IsNewerThan(kandidaat.Versie()) && !kandidaat.Versie().IsNewerThan(p.Versie())) {
            ShowError(kandidaat.Name() + QLatin1Char(' ') + kandidaat.Versie().ShortText() + QLatin1Char(' ') +
                      Vertaal(QStringLiteral("is al geïnstalleerd.")));
            return false;
        }
        if (p.Versie().IsNewerThan(kandidaat.Versie())) {
            ShowError(kandidaat.Name() + QLatin1Char(' ') + kandidaat.Versie().ShortText() + QLatin1Char(' ') +
                      Vertaal(QStringLiteral("is ouder dan de geïnstalleerde versie.")));
            return false;
        }
        return true;
    }
    return true;
}

// Runs the checks before an installation in a fixed order: description, program version, installed
// version, target folder. The first that fails ends it, so the user sees one message at most.
bool TDlgPluginNieuw::ControleerPlugin(const QStringList& regels)
{
    Plugin kandidaat{QString(), QString()};
    try {
        if (!kandidaat.Parse(regels)) return false;
    } catch (const StwError& e) {
        ShowError(e.Message());
        return false;
    }
    if (!kandidaat.GeschiktVoor(StwVersion::RunningProgram())) {
        ShowError(Vertaal(QStringLiteral("Deze invoegtoepassing is alleen geschikt vanaf Stirwenversie")) +
                  QLatin1Char(' ') + kandidaat.ProgrammaVersie().ShortText());
        return false;
    }
    if (!VergelijkVersie(kandidaat)) return false;
    const thrPlugin::Omgeving omgeving = PluginOmgeving::Huidige();
    // The name becomes a folder of its own directly in the plug-in folder.
    const QString map = PakketInstallatie::NieuweInvoegMap(omgeving.pluginMap, kandidaat.Name());
    if (map.isEmpty()) {
        ShowError(Vertaal(QStringLiteral("Het gekozen bestand bevat geen invoegtoepassing.")));
        return false;
    }
    QString mapPad = map;
    mapPad.chop(1);
    // The link test is needed next to exists(), which follows a link and is false when its target
    // is gone. Such a link still occupies the name.
    if (QFileInfo(mapPad).exists() || QFileInfo(mapPad).isSymLink()) {
        // An occupied folder is acceptable only if the list has a plug-in of that name by the same
        // author, both compared without regard to case. If no entry claims the folder, the message
        // after the loop says that it is in use by something else.
        for (const Plugin& p : m_lijst) {
            if (p.Name().compare(kandidaat.Name(), Qt::CaseInsensitive) != 0) continue;
            if (p.Author().compare(kandidaat.Author(), Qt::CaseInsensitive) == 0) return true;
            ShowError(Vertaal(QStringLiteral("De map")) + QLatin1Char(' ') + mapPad + QLatin1Char(' ') +
                      Vertaal(QStringLiteral("bevat een invoegtoepassing die door iemand anders is gemaakt.")) +
                      QStringLiteral("\r\n\r\n") +
                      Vertaal(QStringLiteral("Hernoem of verwijder deze map om de invoegtoepassing te kunnen installeren.")));
            return false;
        }
        ShowError(Vertaal(QStringLiteral("De map")) + QLatin1Char(' ') + mapPad + QLatin1Char(' ') +
                  Vertaal(QStringLiteral("is in gebruik, maar bevat geen invoegtoepassing.")) +
                  QStringLiteral("\r\n\r\n") +
                  Vertaal(QStringLiteral("Hernoem of verwijder deze map om de invoegtoepassing te kunnen installeren.")));
        return false;
    }
    return true;
}

// Switches the window between idle and running. Override cursors are stacked, so each call with
// true needs exactly one with false, or the wait cursor stays.
void TDlgPluginNieuw::ZetBezig(bool bezig)
{
    m_bezig = bezig;
    for (QWidget* w : {static_cast<QWidget*>(URL), static_cast<QWidget*>(ButOpenDialoog),
                       static_cast<QWidget*>(ButInformatie), static_cast<QWidget*>(Tree)})
        w->setEnabled(!bezig);
    // Only switched off here and not on again afterwards; that takes a new check by
    // ToonInformatie.
    if (bezig) ButToevoegen->setEnabled(false);
    ProgressDownload->setVisible(bezig);
    ProgressUnzip->setVisible(bezig);
    if (bezig)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Installs one plug-in after asking the user, and returns when the worker has finished. The
// description is read again from the source, because ToonInformatie keeps only the address and the
// permission.
void TDlgPluginNieuw::Installeer(const QString& bron)
{
    if (m_bezig || !m_toegestaan) return;
    const std::optional<QStringList> regels = LeesBeschrijving(bron);
    if (!regels) return;
    Plugin entry{QString(), QString()};
    try {
        if (!entry.Parse(*regels)) return;
    } catch (const StwError&) {
        return;
    }
    const thrPlugin::Omgeving omgeving = PluginOmgeving::Huidige();
    const bool bestand = QFileInfo(bron).isFile();
    // A file on disk serves as its own download and is named after the file without its last
    // extension: "a.b.zip" gives "a.b". The question below tells the user that it is unsigned.
    if (bestand) {
        entry.SetName(QFileInfo(bron).completeBaseName());
        entry.SetDownload(QFileInfo(bron).absoluteFilePath());
        entry.ZetSha256(QString());
    }
    entry.SetKind(Plugin::Invoeg);
    // Worked out again rather than taken over from ControleerPlugin, since the name may just have
    // changed to that of the file.
    const QString map = PakketInstallatie::NieuweInvoegMap(omgeving.pluginMap, entry.Name());
    if (map.isEmpty()) {
        ShowError(Vertaal(QStringLiteral("Het gekozen bestand bevat geen invoegtoepassing.")));
        return;
    }
    entry.SetFolder(map);
    const QString vraag =
        bestand ? entry.Name() + QLatin1Char(' ') + Vertaal(QStringLiteral("komt uit een bestand op schijf en is niet ondertekend.")) +
                      QStringLiteral("\r\n") + Vertaal(QStringLiteral("Toch installeren?"))
                : entry.Name() + QLatin1Char(' ') + entry.Versie().ShortText() + QLatin1Char(' ') +
                      Vertaal(QStringLiteral("installeren?"));
    // An answer other than 6 leaves everything as it was; Bijwerken takes the same value for a
    // yes.
    if (AskQuestion(vraag) != 6) return;

    ZetBezig(true);
    // Lets the progress bars and the disabled controls be drawn before the work starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    PluginLijst een{entry};
    {
        // The inner block ends the controller and the bars before the result is used. The list of
        // one entry is declared outside it, because the worker leaves its outcome there.
        ThreadPlugin controller;
        PluginBalk download(ProgressDownload), uitpakken(ProgressUnzip);
        QEventLoop lus;
        // Guards against an end that comes before the loop runs: quitting a loop that has not
        // started has no effect, and exec would then wait for ever. When Start fails, the loop is
        // skipped as well.
        bool klaar = false;
        if (controller.Start(een, thrPlugin::Installeer, [&] { klaar = true; lus.quit(); }, &download, &uitpakken,
                             nullptr, omgeving) &&
            !klaar)
            lus.exec(QEventLoop::ExcludeUserInputEvents);
        // Must come before the entry is read below, so that the worker no longer writes to it.
        controller.WaitAndStop();
    }
    ZetBezig(false);
    const Plugin& na = een.first();
    // Installed only when the worker says so and the folder is there.
    if (!na.Failed() && QFileInfo(na.Folder()).isDir())
        ShowInformation(na.Name() + QLatin1Char(' ') + Vertaal(QStringLiteral("is geïnstalleerd.")));
    else
        ShowError(Vertaal(QStringLiteral("De invoegtoepassing is niet geïnstalleerd:")) + QLatin1Char(' ') +
                  (na.Reden().isEmpty() ? Vertaal(QStringLiteral("de map van de invoegtoepassing ontbreekt")) : na.Reden()) +
                  QLatin1Char('.'));
    // The language tables live in the bonus reports' folder.
    if (na.Name() == QLatin1String("Bonus rapporten")) PluginOmgeving::VernieuwTaalmenu();
    BouwVersielijst();
    VulBoom();
    // VulBoom has selected the list's first entry; this moves the selection to the plug-in just
    // handled, if the new list contains it.
    for (int i = 0; i < Tree->topLevelItemCount(); ++i)
        if (Tree->topLevelItem(i)->text(0) == na.Name()) Tree->setCurrentItem(Tree->topLevelItem(i));
    // A permission serves for one installation. The next one needs a new check, against the list
    // as it is now.
    m_toegestaan = false;
}

// Removes the folder of the selected plug-in after a question, then rebuilds the list and takes
// the node out of the tree.
void TDlgPluginNieuw::Verwijder()
{
    if (m_modus != 2 || m_bezig) return;
    QTreeWidgetItem* knoop = Tree->currentItem();
    const Plugin p = PluginVanKnoop(knoop);
    if (p.Name().isEmpty() || p.Folder().isEmpty()) return;
    if (AskQuestion(MitVerwijderen->text() + QLatin1Char('?')) != 6) return;
    // Only a real folder below the plug-in folder goes, never the plug-in
    // folder itself or what a link points at.
    const QString pluginMap = QFileInfo(PluginOmgeving::Huidige().pluginMap).canonicalFilePath();
    QString doel = p.Folder();
    // Without its closing slashes the path names a link itself; with one, the system would look at
    // the folder behind it and the link test below would miss it.
    while (doel.endsWith(QLatin1Char('/')))
        doel.chop(1);
    const QFileInfo info(doel);
    const QString echt = info.canonicalFilePath();
    // A canonical path is empty for something that does not exist, so both are tested before they
    // are compared. The comparison uses resolved paths, which means that ".." or a link higher up
    // cannot lead outside the plug-in folder.
    if (pluginMap.isEmpty() || echt.isEmpty() || info.isSymLink() || !info.isDir() ||
        !echt.startsWith(MetSlash(pluginMap)) || echt == pluginMap) {
        ShowError(Vertaal(QStringLiteral("Deze map kan niet verwijderd worden:")) + QLatin1Char(' ') + p.Folder());
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QDir(echt).removeRecursively();
    QApplication::restoreOverrideCursor();
    if (p.Name() == QLatin1String("Bonus rapporten")) {
        PluginOmgeving::VernieuwTaalmenu();
        for (QWidget* w : QApplication::topLevelWidgets())
            RestoreForm(w);
    }
    BouwVersielijst();
    // Comes after the list is rebuilt: deleting the current node can select another one, and
    // KnoopGekozen then looks that one up in m_lijst. A deleted item takes itself out of the tree.
    delete knoop;
    if (Tree->topLevelItemCount() > 0)
        Tree->setCurrentItem(Tree->topLevelItem(0));
    else
        Browser(QStringLiteral("about:blank"));
}

// Updates the selected plug-in through the shared update run, on a list holding a copy of that one
// entry. The result reaches the window by way of Ververs, which rebuilds the version list, not
// from the copy.
void TDlgPluginNieuw::Bijwerken()
{
    if (m_bezig) return;
    const Plugin p = PluginVanKnoop(Tree->currentItem());
    if (p.Name().isEmpty()) return;
    ZetBezig(true);
    PluginLijst een{p};
    UpdateRunHaken haken;
    // The hooks let the run show errors, ask questions and end the program through this dialog's
    // own means.
    haken.toonFout = [](const QString& t) { ShowError(t); };
    haken.vraag = [](const QString& v) { return AskQuestion(v) == 6; };
    haken.einde = [] { QCoreApplication::exit(0); };
    // Closing the window stops the run (closeEvent).
    haken.afbreker = &m_afbreker;
    PluginBalk download(ProgressDownload), uitpakken(ProgressUnzip);
    VoerUpdateUit(een, UpdateDialoog::Versiebeheer, haken, &download, &uitpakken, nullptr, PluginOmgeving::Huidige());
    ZetBezig(false);
    Ververs();
    // Ververs ends with a blank pane, so the page of the node that is now current is loaded once
    // more.
    Browser(PluginVanKnoop(Tree->currentItem()).Info().isEmpty() ? QStringLiteral("about:blank")
                                                                 : PluginVanKnoop(Tree->currentItem()).Info());
}

// Has the waiting dialog bring m_lijst up to date and returns when that dialog closes. The
// controller is declared first so that it outlives the dialog that refers to it.
void TDlgPluginNieuw::BouwVersielijst()
{
    ThreadPlugin controller;
    TDlgWaitForPlugin wacht(this, m_lijst, m_modus, controller);
    wacht.exec();
}

// Rebuilds both the list and the tree, which puts the selection back on the list's first entry.
void TDlgPluginNieuw::Ververs()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BouwVersielijst();
    VulBoom();
    Browser(QStringLiteral("about:blank"));
    QApplication::restoreOverrideCursor();
}

// Any edit of the address ends the permission given for the previous one, so checking one plug-in
// and then typing another address cannot lead to an installation.
void TDlgPluginNieuw::UrlGewijzigd()
{
    Browser(QStringLiteral("about:blank"));
    m_toegestaan = false;
    ButToevoegen->setEnabled(false);
    ButInformatie->setEnabled(!URL->text().isEmpty());
}

// Writes the place and size into the settings that showEvent reads. x and y include the window
// frame while width and height do not, which is what move and resize expect.
void TDlgPluginNieuw::BewaarPositie()
{
    auto& pos = Nsprogrammasettings::ProgramSettings.Plugin;
    pos.ScreenLeft = x();
    pos.ScreenTop = y();
    pos.ScreenWidth = width();
    pos.ScreenHeight = height();
}

bool TDlgPluginNieuw::eventFilter(QObject* watched, QEvent* event)
{
    // The tree's palette changed (a new application palette): its selection
    // takes the new active colours.
    if (watched == Tree && event->type() == QEvent::PaletteChange && !m_kleurenZetten) ZetSelectieKleuren();
    // Waits for the release of V because the paste itself happens on the press; by then the field
    // holds the new text and UrlGewijzigd has run. Control must still be down, and repeats from a
    // held key are skipped.
    if (watched == URL && event->type() == QEvent::KeyRelease) {
        const auto* toets = static_cast<QKeyEvent*>(event);
        if (toets->key() == Qt::Key_V && (toets->modifiers() & Qt::ControlModifier) && !toets->isAutoRepeat() &&
            !m_bezig)
            ToonInformatie(URL->text());
    }
    // The filter only watches: the events go on to the base class and are not swallowed here.
    return StirwenForm::eventFilter(watched, event);
}

void TDlgPluginNieuw::ZetSelectieKleuren()
{
    // A selected node shows in the colours of an active window's caption,
    // whether or not the tree has the focus. Qt knows no caption colours: the
    // active selection colours of the palette stand in for them, and the tree
    // keeps them when it or its window is not active.
    m_kleurenZetten = true;
    QPalette kleuren = Tree->palette();
    const QColor achter = kleuren.color(QPalette::Active, QPalette::Highlight);
    const QColor tekst = kleuren.color(QPalette::Active, QPalette::HighlightedText);
    kleuren.setColor(QPalette::Inactive, QPalette::Highlight, achter);
    kleuren.setColor(QPalette::Inactive, QPalette::HighlightedText, tekst);
    // Setting the palette sends the tree a palette change, which comes back through eventFilter.
    // The flag around it keeps that from calling this method again without end.
    Tree->setPalette(kleuren);
    m_kleurenZetten = false;
}

void TDlgPluginNieuw::changeEvent(QEvent* event)
{
    StirwenForm::changeEvent(event);
    // Stores the place when a visible window loses the focus as well, so it is not kept only on
    // closing.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) BewaarPositie();
}

// Closes only when nothing is running. During a run the request is turned into a stop signal and
// refused; the window stays open and has to be closed again afterwards.
void TDlgPluginNieuw::closeEvent(QCloseEvent* event)
{
    if (m_bezig) {
        // An update run stops (its download at once); an install from the
        // address field is short and finishes.
        m_afbreker.BreekAf();
        event->ignore();
        return;
    }
    BewaarPositie();
    RestoreForm(this);
    StirwenForm::closeEvent(event);
}

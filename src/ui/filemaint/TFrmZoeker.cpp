/*
 * Searches the ticked drives for trees, backups and programs and lists what is found. Button1Click
 * turns the boxes into a ZoekKeuze and starts a ZoekHet worker; the timer calls HaalRegels, which
 * moves the worker's rows into the list and, once the worker is done, calls ZoekenKlaar to sort,
 * count and free the controls. Stopping waits for the worker and then goes through the same
 * HaalRegels, so both ends share one closing path. m_zoeker and m_klaarGemeld together tell
 * whether a search runs. A row keeps its data only as column texts, from which sorting, opening
 * and saving read.
 */
#include "ui/filemaint/TFrmZoeker.h"

#include "base/Translate.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenFolder.h"
#include "ui/TdlgQuestion.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Rows are taken from the worker at most 25 times a second.
constexpr int kOphaalMs = 40;

// The column numbers are relied on elsewhere: VoegRegelToe fills the six texts in this order,
// ListView1Compare treats column 3 as a number, and opening reads columns 0, 1 and 5. Moving a
// column means changing those places too.
const char* const kKolommen[6] = {"Naam", "Soort", "Versie", "#Personen", "Datum", "Map"};
constexpr int kBreedtes[6] = {90, 80, 50, 64, 100, 300};

QString Vertaald(const char* tekst)
{
    return Translate::Instance().Lookup(QString::fromUtf8(tekst));
}

// The kind in a row is compared with the translated names, so it must have been written in the
// language now set.
bool IsSoort(const QString& soort, std::initializer_list<const char*> namen)
{
    return std::any_of(namen.begin(), namen.end(), [&](const char* n) { return soort == Vertaald(n); });
}

// Compared without regard to case for the letters a to z, other characters by their code.
int VergelijkTekst(const QString& a, const QString& b)
{
    const auto vouw = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
    };
    // The first differing character decides; if one text runs out, the shorter comes first. "Boom"
    // against "boom2" agrees over four characters and gives -1, while "é" (233) sorts after "z"
    // (122).
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = vouw(a[i]), y = vouw(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// "/data" becomes "/data/", and a root "/" is left alone so that no double slash arises.
QString MetScheiding(const QString& map)
{
    return map.endsWith(QLatin1Char('/')) ? map : map + QLatin1Char('/');
}

} // namespace

TFrmZoeker::TFrmZoeker(QWidget* owner, std::vector<Schijf> schijven) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("FrmZoeker"));
    setWindowTitle(QStringLiteral("Stamboomzoeker"));
    // The window frees itself on close, so it must be made with new and not be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    WindowType = 12;
    ZetHelpContext(this, 11117000);

    auto* hoofd = new QVBoxLayout(this);
    auto* boven = new QHBoxLayout;
    GroupBox2 = new QGroupBox(QStringLiteral("Wat zoeken"), this);
    auto* wat = new QVBoxLayout(GroupBox2);
    Stambomen = new QCheckBox(QStringLiteral("Stambomen"), GroupBox2);
    Veiligkopie = new QCheckBox(QStringLiteral("Veiligheidskopieën"), GroupBox2);
    Stirwen = new QCheckBox(QStringLiteral("Stirwen-programma's"), GroupBox2);
    for (QCheckBox* c : {Stambomen, Veiligkopie, Stirwen}) {
        c->setChecked(true);
        wat->addWidget(c);
    }
    Stambomen->setObjectName(QStringLiteral("Stambomen"));
    Veiligkopie->setObjectName(QStringLiteral("Veiligkopie"));
    Stirwen->setObjectName(QStringLiteral("Stirwen"));
    boven->addWidget(GroupBox2);

    GroupBox1 = new QGroupBox(QStringLiteral("Waar zoeken"), this);
    auto* waar = new QGridLayout(GroupBox1);
    const char* labels[AantalGroepen] = {"Vaste schijven", "Netwerk", "Verwisselbaar", "CD-ROM"};
    const char* eersteNamen[AantalGroepen] = {"FixedCheck", "RemoteCheck", "RemovableCheck", "CdromCheck"};
    // These pointers lead into the schijven parameter and are good only within the constructor;
    // what the window keeps are copies of the paths.
    std::array<std::vector<const Schijf*>, AantalGroepen> perGroep;
    for (const Schijf& s : schijven) {
        const Groep g = s.soort == SchijfSoort::Vast            ? Vast
                        : s.soort == SchijfSoort::Netwerk       ? Netwerk
                        : s.soort == SchijfSoort::Verwisselbaar ? Verwisselbaar
                                                                : Cdrom;
        perGroep[g].push_back(&s);
    }
    for (int g = 0; g < AantalGroepen; ++g) {
        waar->addWidget(new QLabel(QString::fromUtf8(labels[g]), GroupBox1), g, 0);
        DrijfGroep& groep = m_groepen[g];
        const auto& lijst = perGroep[g];
        const int n = static_cast<int>(lijst.size());
        // The first box of a row always exists; further drives than places share
        // the row's last box, captioned "meer".
        const int vakjes = std::max(1, std::min(n, kPlaatsen[g]));
        for (int i = 0; i < vakjes; ++i) {
            auto* vak = new QCheckBox(GroupBox1);
            if (i == 0) vak->setObjectName(QString::fromLatin1(eersteNamen[g]));
            QStringList paden;
            if (i < n) {
                // With 23 fixed drives and 20 places, boxes 0 to 18 take one drive each and box 19
                // takes drives 19 to 22. A group without drives keeps one box with no caption and
                // an empty path list, which ZetIdle leaves disabled.
                const bool meer = n > kPlaatsen[g] && i == vakjes - 1;
                for (int j = i; j < (meer ? n : i + 1); ++j)
                    paden << lijst[j]->pad;
                vak->setText(meer ? QStringLiteral("meer") : paden.front());
                if (meer) vak->setToolTip(paden.join(QLatin1Char('\n')));
            }
            vak->setChecked(g == Vast && !paden.isEmpty());
            // vakjes and paden run in step: index i in one belongs to index i in the other. Keuze,
            // ZetIdle and PlaatsSchijfvakjes rely on it.
            groep.vakjes.push_back(vak);
            groep.paden.push_back(paden);
            waar->addWidget(vak, g, i + 1);
        }
    }
    waar->setColumnStretch(waar->columnCount(), 1);
    boven->addWidget(GroupBox1, 1);
    hoofd->addLayout(boven);

    auto* knoppen = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Zoek"), this);
    Button2 = new QPushButton(QStringLiteral("Stop"), this);
    Button5 = new QPushButton(QStringLiteral("Open stamboom"), this);
    Button3 = new QPushButton(QStringLiteral("Bewaar resultaat"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button5->setObjectName(QStringLiteral("Button5"));
    Button3->setObjectName(QStringLiteral("Button3"));
    for (QPushButton* b : {Button1, Button2, Button5, Button3}) {
        b->setAutoDefault(false);
        knoppen->addWidget(b);
    }
    knoppen->addStretch();
    hoofd->addLayout(knoppen);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // Translating the window turns the column captions, never the found rows.
    ZetVclClassName(ListView1, QStringLiteral("TListView"));
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setUniformRowHeights(true);
    QStringList koppen;
    for (const char* k : kKolommen)
        koppen << QString::fromUtf8(k);
    ListView1->setHeaderLabels(koppen);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSortIndicatorShown(false);
    ListView1->installEventFilter(this);
    hoofd->addWidget(ListView1, 1);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    for (QLabel*& p : Panels) {
        p = new QLabel(status);
        p->setMinimumWidth(75);
        status->addWidget(p);
    }
    hoofd->addWidget(status);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            [this](int kolom) { ListView1ColumnClick(kolom); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { Button5Click(); });
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { SelectieGewijzigd(); });

    m_timer = new QTimer(this);
    m_timer->setInterval(kOphaalMs);
    connect(m_timer, &QTimer::timeout, this, [this] { HaalRegels(); });

    const Nsprogrammasettings::TFileSearch& fs = Nsprogrammasettings::ProgramSettings.FileSearch;
    if (fs.Width > 0 && fs.Height > 0)
        setGeometry(fs.Left, fs.Top, fs.Width, fs.Height);
    else
        resize(667, 416);
    // A saved width of 0 or less falls back to kBreedtes, so the first column then gets 90.
    for (int i = 0; i < 6; ++i)
        ListView1->setColumnWidth(i, fs.ColumnWidth[i] > 0 ? fs.ColumnWidth[i] : kBreedtes[i]);

    // The order counts: the boxes are measured after styling, and surplus ones are gone before
    // ZetIdle sets which can be used. Button3 stays off until a search has ended or been stopped.
    StyleForm();
    PlaatsSchijfvakjes();
    ZetIdle();
    Button3->setEnabled(false);
    ToonSorteerKolom();
}

void TFrmZoeker::PlaatsSchijfvakjes()
{
    const QScreen* scherm = screen();
    if (!scherm) return;
    // A little room is kept for the window's frame, which is not known before it is shown.
    constexpr int kKader = 16;
    // A smallest width of 1400 on a screen of 1366 leaves 1350 for the window, so teBreed is 50;
    // taking away one column of 44 with a space of 6 is then just enough.
    int teBreed = minimumSizeHint().width() - (scherm->availableGeometry().width() - kKader);
    if (teBreed <= 0) return;
    const auto* rooster = static_cast<const QGridLayout*>(GroupBox1->layout());
    const int tussen = std::max(0, rooster->horizontalSpacing());
    std::size_t plaatsen = 0;
    for (const DrijfGroep& groep : m_groepen)
        plaatsen = std::max(plaatsen, groep.vakjes.size());
    // The rows share their columns: a column goes as a whole, its widest box and
    // the space before it. Two places remain, a drive and "meer".
    while (teBreed > 0 && plaatsen > 2) {
        int kolom = 0;
        for (const DrijfGroep& groep : m_groepen)
            if (groep.vakjes.size() >= plaatsen) kolom = std::max(kolom, groep.vakjes[plaatsen - 1]->sizeHint().width());
        teBreed -= kolom + tussen;
        --plaatsen;
    }
    for (DrijfGroep& groep : m_groepen) {
        if (groep.vakjes.size() <= plaatsen) continue;
        QCheckBox* meer = groep.vakjes[plaatsen - 1];
        QStringList paden;
        // The last box kept takes over its own paths and those of the boxes after it, including an
        // earlier "meer". Cut to 5 places, a row of 8 gives box 4 the paths of boxes 4 to 7.
        for (std::size_t i = plaatsen - 1; i < groep.paden.size(); ++i)
            paden << groep.paden[i];
        // Deleting a box also takes it out of the layout. The vectors are cut right after, so that
        // no dangling pointer stays in them.
        for (std::size_t i = plaatsen; i < groep.vakjes.size(); ++i)
            delete groep.vakjes[i];
        groep.vakjes.resize(plaatsen);
        groep.paden.resize(plaatsen);
        groep.paden.back() = paden;
        meer->setText(QStringLiteral("meer"));
        meer->setToolTip(paden.join(QLatin1Char('\n')));
    }
    // The window's minimum follows at once, before it is shown and sized (the
    // layouts would otherwise take the change only from the event loop).
    GroupBox1->layout()->invalidate();
    GroupBox1->updateGeometry();
    layout()->invalidate();
    layout()->activate();
}

TFrmZoeker::~TFrmZoeker()
{
    // The worker is stopped and joined before the window goes.
    m_zoeker.reset();
}

ZoekKeuze TFrmZoeker::Keuze() const
{
    ZoekKeuze k;
    k.stambomen = Stambomen->isChecked();
    k.veiligkopie = Veiligkopie->isChecked();
    k.stirwen = Stirwen->isChecked();
    // Folders set for tests replace the drives altogether, whatever is ticked.
    if (!m_testMappen.isEmpty()) {
        k.mappen = m_testMappen;
        return k;
    }
    // Fixed, removable and CD-ROM drives, then the network drives only when the
    // row's first box is ticked.
    for (Groep g : {Vast, Verwisselbaar, Cdrom, Netwerk}) {
        const DrijfGroep& groep = m_groepen[g];
        if (g == Netwerk && !groep.vakjes.front()->isChecked()) continue;
        for (std::size_t i = 0; i < groep.vakjes.size(); ++i)
            if (groep.vakjes[i]->isChecked()) k.mappen << groep.paden[i];
    }
    return k;
}

// Makes the controls ready for a new search. Button5 and Button3 are left to others, since they
// depend on the selected row and on there being a result.
void TFrmZoeker::ZetIdle()
{
    Button1->setEnabled(true);
    Button2->setEnabled(false);
    for (QCheckBox* c : {Stambomen, Veiligkopie, Stirwen})
        c->setEnabled(true);
    for (const DrijfGroep& groep : m_groepen)
        for (std::size_t i = 0; i < groep.vakjes.size(); ++i)
            groep.vakjes[i]->setEnabled(!groep.paden[i].isEmpty());
}

void TFrmZoeker::Button1Click()
{
    ListView1->clear();
    // The old worker is ended before the new one is made; assignment alone would build the new one
    // first and have two alive for a moment.
    m_zoeker.reset();
    m_zoeker = std::make_unique<ZoekHet>(Keuze());
    m_klaarGemeld = false;
    Button1->setEnabled(false);
    Button3->setEnabled(false);
    Button5->setEnabled(false);
    Button2->setEnabled(true);
    for (QCheckBox* c : {Stambomen, Veiligkopie, Stirwen})
        c->setEnabled(false);
    for (const DrijfGroep& groep : m_groepen)
        for (QCheckBox* c : groep.vakjes)
            c->setEnabled(false);
    Panels[0]->setText(Vertaald("Zoekt"));
    m_zoeker->Start();
    m_timer->start();
}

void TFrmZoeker::HaalRegels()
{
    if (!m_zoeker) return;
    // Read before taking the rows, so the last batch is never left behind.
    const bool klaar = m_zoeker->Klaar();
    const std::vector<ZoekRegel> regels = m_zoeker->NeemRegels();
    if (!regels.empty()) {
        ListView1->setUpdatesEnabled(false);
        for (const ZoekRegel& r : regels)
            VoegRegelToe(r);
        ListView1->setUpdatesEnabled(true);
    }
    if (klaar) {
        // ZoekenKlaar puts the number of rows in the third panel, so the current folder must not
        // be written after it.
        ZoekenKlaar();
        return;
    }
    Panels[2]->setText(m_zoeker->HuidigeMap());
}

void TFrmZoeker::VoegRegelToe(const ZoekRegel& r)
{
    auto* item = new QTreeWidgetItem(QStringList{r.naam, r.soort, r.versie, r.personen, r.datum, r.map});
    ListView1->addTopLevelItem(item);
}

void TFrmZoeker::ZoekenKlaar()
{
    // The timer and StopZoeker can both bring the end of a search here; the flag lets only the
    // first one through.
    if (m_klaarGemeld) return;
    m_klaarGemeld = true;
    m_timer->stop();
    Panels[0]->setText(Vertaald("Klaar"));
    Panels[2]->setText(QString::number(ListView1->topLevelItemCount()) + QLatin1Char(' ') +
                       Vertaald("bestanden gevonden."));
    Sorteer();
    ZetIdle();
    Button3->setEnabled(true);
}

void TFrmZoeker::StopZoeker()
{
    if (!m_zoeker) return;
    // Stop asks, Wacht waits until the worker has ended, and only then does HaalRegels fetch the
    // rows still left and close the search. Taking them earlier could lose what was found in
    // between.
    m_zoeker->Stop();
    m_zoeker->Wacht();
    HaalRegels();
}

void TFrmZoeker::Button2Click()
{
    Button5->setEnabled(false);
    Button2->setEnabled(false);
    Button3->setEnabled(true);
    // ZoekenKlaar, reached through this call, writes "Klaar" in the first panel, so the other text
    // has to come after it. The worker may be freed only when its last rows have been taken.
    StopZoeker();
    // The closing report has come; the first panel tells the search was broken off.
    Panels[0]->setText(Vertaald("Onderbroken"));
    m_zoeker.reset();
}

void TFrmZoeker::WachtOpEinde()
{
    QElapsedTimer tijd;
    tijd.start();
    // Events must run here: the end is noticed by the timer's HaalRegels, and without it Zoekt
    // would stay true. After 60 seconds the method returns even if the search still runs.
    while (Zoekt() && tijd.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
}

// ---- sorting

int TFrmZoeker::ListView1Compare(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const
{
    const QString x = a.text(m_sorteerKolom);
    const QString y = b.text(m_sorteerKolom);
    int uit = 0;
    // The number of persons is compared as a number, so 9 comes before 10, which as text would be
    // the other way round. When ascending, "-" goes before the numbers.
    if (m_sorteerKolom == 3) {
        const bool xs = x == QLatin1String("-"), ys = y == QLatin1String("-");
        if (xs || ys) {
            // Two "-" rows are equal, so that the order stays a strict weak one.
            uit = xs == ys ? 0 : (xs ? -1 : 1);
        } else {
            const qulonglong m = x.toULongLong(), n = y.toULongLong();
            uit = m == n ? 0 : (m < n ? -1 : 1);
        }
    } else {
        uit = VergelijkTekst(x, y);
    }
    return uit * m_richting;
}

void TFrmZoeker::Sorteer()
{
    // takeTopLevelItem hands each row to this method and addTopLevelItem gives it back, so in
    // between only the vector holds the rows. Taking from the top keeps the order on screen, and
    // the stable sort preserves it for equal rows: sorted by name and then by folder, the names
    // stay in order within a folder.
    std::vector<QTreeWidgetItem*> items;
    while (ListView1->topLevelItemCount() > 0)
        items.push_back(ListView1->takeTopLevelItem(0));
    std::stable_sort(items.begin(), items.end(), [this](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return ListView1Compare(*a, *b) < 0;
    });
    for (QTreeWidgetItem* item : items)
        ListView1->addTopLevelItem(item);
}

void TFrmZoeker::ToonSorteerKolom()
{
    // The column's caption as it stands, translated while the window is shown.
    Panels[1]->setText(ListView1->headerItem()->text(m_sorteerKolom) +
                       (m_richting == 1 ? QStringLiteral(" v") : QStringLiteral(" ^")));
}

void TFrmZoeker::ListView1ColumnClick(int kolom)
{
    if (kolom < 0 || kolom > 5) return;
    // A second click on the same column turns the direction, a click on another starts ascending.
    // Both fields are set before the calls below, which read them.
    if (kolom == m_sorteerKolom) {
        m_richting = -m_richting;
    } else {
        m_sorteerKolom = kolom;
        m_richting = 1;
    }
    ToonSorteerKolom();
    Sorteer();
}

// ---- opening and saving

void TFrmZoeker::SelectieGewijzigd()
{
    const QList<QTreeWidgetItem*> gekozen = ListView1->selectedItems();
    Button5->setEnabled(!gekozen.isEmpty() &&
                        IsSoort(gekozen.front()->text(1),
                                {"Stamboom", "TEST-Stamboom", "Veiligh.Kopie", "TEST-Veiligh.Kopie"}));
}

// A tree row has its folder in column 5 and its name in column 0: "/data" and "boom1" give
// "/data/boom1". A backup row already has its full path in column 5. Other kinds give an empty
// text, on which Button5Click does nothing.
QString TFrmZoeker::PadVanRij(const QTreeWidgetItem& item) const
{
    const QString soort = item.text(1);
    if (IsSoort(soort, {"Stamboom", "TEST-Stamboom"})) return MetScheiding(item.text(5)) + item.text(0);
    if (IsSoort(soort, {"Veiligh.Kopie", "TEST-Veiligh.Kopie"})) return item.text(5);
    return QString();
}

// A double click on a row comes here too, whatever the state of the button, so the selection and
// the kind of row are checked again.
void TFrmZoeker::Button5Click()
{
    const QList<QTreeWidgetItem*> gekozen = ListView1->selectedItems();
    if (gekozen.isEmpty()) return;
    const QString pad = PadVanRij(*gekozen.front());
    if (!pad.isEmpty() && m_open) m_open(pad);
}

bool TFrmZoeker::SchrijfResultaat(const QString& pad) const
{
    QFile f(pad);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QString tekst;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ListView1->topLevelItem(i);
        tekst += item->text(0);
        for (int k = 1; k < 6; ++k)
            tekst += QLatin1Char('\t') + item->text(k);
        tekst += QStringLiteral("\r\n");
    }
    // Each UTF-16 unit is written as two bytes, the low one first, whatever the byte order of the
    // machine: "é" (0x00E9) becomes E9 00. A character outside the basic plane is two units and
    // passes through as four bytes.
    QByteArray bytes(tekst.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < tekst.size(); ++i) {
        const char16_t c = tekst[i].unicode();
        bytes[2 * i] = char(c & 0xFF);
        bytes[2 * i + 1] = char(c >> 8);
    }
    // The flush brings out write errors that buffering would otherwise hide until the file is
    // closed.
    return f.write(bytes) == bytes.size() && f.flush();
}

void TFrmZoeker::Button3Click()
{
    const QString pad = QFileDialog::getSaveFileName(
        this, QString(), MetScheiding(nsStirwenFolder::ReportOutputFolder()) + "Stirwen-bestandenlijst.txt",
        QStringLiteral("Tekst of log bestanden (*.TXT *.txt *.LOG *.log);;Alle bestanden (*)"));
    if (pad.isEmpty()) return;
    if (!SchrijfResultaat(pad)) ShowError(QStringLiteral("Bestand kan niet gemaakt worden"));
}

// ---- window events

void TFrmZoeker::BewaarPositie()
{
    Nsprogrammasettings::TFileSearch& fs = Nsprogrammasettings::ProgramSettings.FileSearch;
    fs.Top = geometry().top();
    fs.Left = geometry().left();
    fs.Height = frameGeometry().height();
    fs.Width = frameGeometry().width();
    for (int i = 0; i < 6; ++i)
        fs.ColumnWidth[i] = ListView1->columnWidth(i);
}

void TFrmZoeker::changeEvent(QEvent* event)
{
    // ActivationChange comes both on gaining and on losing activation; the position is stored only
    // on losing it.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) BewaarPositie();
    StirwenForm::changeEvent(event);
}

void TFrmZoeker::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    ToonSorteerKolom();
}

void TFrmZoeker::hideEvent(QHideEvent* event)
{
    StirwenForm::hideEvent(event);
    ToonSorteerKolom();
}

void TFrmZoeker::closeEvent(QCloseEvent* event)
{
    m_timer->stop();
    m_zoeker.reset();
    ListView1->clear();
    StirwenForm::closeEvent(event);
}

void TFrmZoeker::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close the finder; the window closes by its frame.
    if (event->key() == Qt::Key_Escape) return;
    StirwenForm::keyPressEvent(event);
}

bool TFrmZoeker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListView1 && event->type() == QEvent::KeyPress) {
        auto* toets = static_cast<QKeyEvent*>(event);
        if (toets->key() == Qt::Key_Delete && (toets->modifiers() & Qt::ShiftModifier)) {
            ListView1KeyDown(toets->key(), toets->modifiers());
            // True ends the handling, so the tree itself does not see Shift+Delete; a plain Delete
            // passes on.
            return true;
        }
    }
    return StirwenForm::eventFilter(watched, event);
}

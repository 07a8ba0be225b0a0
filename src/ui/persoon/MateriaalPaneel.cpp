/*
 * Builds a panel that shows one linked file at a time and passes the user's commands on through
 * callbacks, which may be unset. Ververs is the way in: it stores the Stand, and the picture, the
 * button states and the hand-made layout are then derived from that copy. Browsing does not change
 * the copy; the buttons and the track bar only ask for an index through Naar, and the view moves
 * when Ververs is called with the new state. The flag m_dubbelklik links the picture, the play
 * button and the notice: a notice clears it, which blocks opening, and ShowFoto sets it again.
 */
#include "ui/persoon/MateriaalPaneel.h"

#include "base/DeveloperLog.h"
#include "base/Log.h"
#include "base/PathTools.h"
#include "base/Translate.h"
#include "ui/FotoVlak.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Side of a square button in pixels, and also the height of both rows in the button panel.
constexpr int kKnop = 24;
constexpr int kRuimte = 5;

// A label that reports a mouse press.
class DrukLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // May stay empty. It receives the global position, so a handler can place a popup with it
    // directly.
    std::function<void(QPoint)> Druk;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (Druk) Druk(event->globalPosition().toPoint());
        QLabel::mousePressEvent(event);
    }
};

} // namespace

// Both field controls are used without a null test, so they must exist. They get a parent inside
// the panel, which means Qt deletes them together with it.
MateriaalPaneel::MateriaalPaneel(QWidget* ouder, QPlainTextEdit* titel, QCheckBox* publiceer)
    : QFrame(ouder), m_titel(titel), m_publiceer(publiceer)
{
    setObjectName(QStringLiteral("pnlMateriaal"));
    setFrameShape(QFrame::StyledPanel);
    auto* rand = new QVBoxLayout(this);
    rand->setContentsMargins(0, 0, 0, 0);
    rand->setSpacing(0);

    // PnlTop: the picture over the description, divided by Splitter1.
    auto* boven = new QSplitter(Qt::Vertical, this);
    boven->setObjectName(QStringLiteral("Splitter1"));
    auto* pnlFoto = new QFrame(boven);
    pnlFoto->setObjectName(QStringLiteral("PnlFoto"));
    auto* stapel = new QGridLayout(pnlFoto);
    stapel->setContentsMargins(0, 0, 0, 0);
    m_foto = new FotoVlak(pnlFoto);
    m_foto->setCursor(Qt::PointingHandCursor);
    m_melding = new QLabel(pnlFoto);
    m_melding->setObjectName(QStringLiteral("StaticTextMelding"));
    m_melding->setWordWrap(true);
    m_melding->setAlignment(Qt::AlignCenter);
    m_melding->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    m_melding->hide();
    // Picture and notice share one grid cell, so the notice lies over the picture without moving
    // it; ToonMelding raises it to the front.
    stapel->addWidget(m_foto, 0, 0);
    stapel->addWidget(m_melding, 0, 0);
    boven->addWidget(pnlFoto);
    m_titel->setParent(boven);
    boven->addWidget(m_titel);
    // Extra height is divided about 4 to 1: of 100 pixels the picture gets some 80 and the memo
    // 20.
    boven->setStretchFactor(0, 4);
    boven->setStretchFactor(1, 1);
    rand->addWidget(boven, 1);

    // The picture popup, also on the panel around the picture.
    m_pupFoto = new QMenu(this);
    m_pupFoto->setObjectName(QStringLiteral("PupFoto"));
    // The object name is more than a label: Ververs and ZetMateriaalKnoppen find the actions by it
    // through Control. A name changed only here would leave that item's enabled state untouched,
    // without an error.
    const auto item = [this](const char* naam, const char* tekst, std::function<void()> doe) {
        auto* a = m_pupFoto->addAction(Vertaal(QString::fromUtf8(tekst)));
        a->setObjectName(QString::fromLatin1(naam));
        connect(a, &QAction::triggered, this, std::move(doe));
        return a;
    };
    // The callback is looked up when the item is chosen, not when it is connected, so the owner
    // can fill it in after construction.
    item("MitMatToevoegen", "Bestand koppelen...", [this] { if (Toevoegen) Toevoegen(); });
    item("MitMatVerwijderen", "Bestand ontkoppelen...", [this] { if (Verwijderen) Verwijderen(); });
    m_pupFoto->addSeparator();
    item("MitMatVooraan", "Vooraan", [this] { if (Verplaats) Verplaats(0); });
    item("MitMatNaarvoren", "Naar voren", [this] { if (Verplaats) Verplaats(1); });
    item("MitMatNaarachteren", "Naar achteren", [this] { if (Verplaats) Verplaats(2); });
    item("MitMatAchteraan", "Achteraan", [this] { if (Verplaats) Verplaats(3); });
    connect(m_pupFoto, &QMenu::aboutToShow, this, [this] { if (PupFotoPopup) PupFotoPopup(); });
    // The requested position is relative to the widget that sends it, so each connection keeps its
    // own w for the conversion to global coordinates.
    for (QWidget* w : {static_cast<QWidget*>(m_foto), static_cast<QWidget*>(pnlFoto)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& plek) { m_pupFoto->popup(w->mapToGlobal(plek)); });
    }
    m_foto->Klik = [this](Qt::KeyboardModifiers toetsen) { if (FotoKlik) FotoKlik(toetsen); };
    m_foto->Dubbelklik = [this](Qt::KeyboardModifiers toetsen) {
        if (m_dubbelklik && FotoDubbelklik) FotoDubbelklik(toetsen);
    };

    // PnlKnoppen, laid out by hand (PnlKnoppenResize).
    m_knoppen = new QFrame(this);
    m_knoppen->setObjectName(QStringLiteral("PnlKnoppen"));
    // Two rows of 24 and three margins of 3 make 57 pixels. PnlKnoppenResize places its rows at 3
    // and 30 to match, so change the two together.
    m_knoppen->setFixedHeight(2 * kKnop + 3 * 3);
    rand->addWidget(m_knoppen);
    m_start = Knop("ButFotoStart", "Naar eerste bestand", QStyle::SP_MediaSkipBackward);
    m_prev = Knop("ButFotoPrev", "Naar vorige bestand", QStyle::SP_MediaSeekBackward);
    m_play = Knop("ButMediaPlay", "Open bestand...", QStyle::SP_MediaPlay);
    m_next = Knop("ButFotoNext", "Naar volgende bestand", QStyle::SP_MediaSeekForward);
    m_end = Knop("ButFotoEnd", "Naar laatste bestand", QStyle::SP_MediaSkipForward);
    // The targets are not checked here: with no items the last button asks for -1, which Stap
    // refuses.
    connect(m_start, &QToolButton::clicked, this, [this] { Stap(0); });
    connect(m_prev, &QToolButton::clicked, this, [this] { Stap(m_stand.index - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { Stap(m_stand.index + 1); });
    connect(m_end, &QToolButton::clicked, this, [this] { Stap(m_stand.aantal - 1); });
    connect(m_play, &QToolButton::clicked, this, [this] {
        if (m_dubbelklik && FotoDubbelklik) FotoDubbelklik(QApplication::keyboardModifiers());
    });
    m_publiceer->setParent(m_knoppen);
    m_track = new QSlider(Qt::Horizontal, m_knoppen);
    m_track->setObjectName(QStringLiteral("TrackBarFoto"));
    // Dragging back to the current item asks for nothing, as the value then equals the stored
    // index.
    connect(m_track, &QSlider::valueChanged, this, [this](int waarde) {
        if (Naar && waarde != m_stand.index) Naar(waarde);
    });
    m_positie = new QLabel(m_knoppen);
    m_positie->setObjectName(QStringLiteral("LblMateriaal"));
    auto* koppelingen = new DrukLabel(m_knoppen);
    koppelingen->setObjectName(QStringLiteral("imgKoppelingen"));
    koppelingen->setToolTip(Vertaal(QStringLiteral("Toon de andere personen waaraan dit bestand gekoppeld is.")));
    const QIcon schakel = style()->standardIcon(QStyle::SP_FileLinkIcon);
    koppelingen->setPixmap(schakel.pixmap(16, 16));
    koppelingen->Druk = [this](QPoint plek) { if (Koppelingen) Koppelingen(plek); };
    m_koppelingen = koppelingen;
    // The twin of the links icon, in its disabled look. Both get the same place, and Ververs shows
    // exactly one of them.
    m_koppelingenUit = new QLabel(m_knoppen);
    m_koppelingenUit->setObjectName(QStringLiteral("imgKoppelingenDisabled"));
    m_koppelingenUit->setToolTip(Vertaal(QStringLiteral("Het bestand is niet aan andere personen gekoppeld.")));
    m_koppelingenUit->setPixmap(schakel.pixmap(16, 16, QIcon::Disabled));
    m_aantal = new QLabel(m_knoppen);
    m_aantal->setObjectName(QStringLiteral("LblAantalKoppelingen"));
    // Must stay last: it touches the widgets made above and puts the panel in its state without
    // material.
    Ververs({});
}

// Needs m_knoppen to exist as the parent. The fixed size is what PnlKnoppenResize counts on when
// it spaces the buttons.
QToolButton* MateriaalPaneel::Knop(const char* naam, const char* hint, int icoon)
{
    auto* knop = new QToolButton(m_knoppen);
    knop->setObjectName(QString::fromLatin1(naam));
    knop->setToolTip(Vertaal(QString::fromUtf8(hint)));
    knop->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icoon)));
    knop->setFixedSize(kKnop, kKnop);
    return knop;
}

// Asks for another item and leaves m_stand as it is. With 3 items and index 2, a step to 3 is
// refused, as is a step to -1 from index 0 and a step to the current item.
void MateriaalPaneel::Stap(int doel)
{
    if (m_stand.aantal == 0 || doel < 0 || doel >= m_stand.aantal || doel == m_stand.index) return;
    if (Naar) Naar(doel);
}

// The search goes through all levels, so the memo and the publish box are found too, having been
// placed inside the panel. An unknown name gives null, which callers must test for.
QObject* MateriaalPaneel::Control(const QString& naam) const
{
    if (naam == objectName()) return const_cast<MateriaalPaneel*>(this);
    if (naam == m_pupFoto->objectName()) return m_pupFoto;
    if (QObject* o = findChild<QObject*>(naam)) return o;
    return m_pupFoto->findChild<QObject*>(naam);
}

void MateriaalPaneel::Ververs(const Stand& stand)
{
    // Stored before anything else, because the methods called further down read m_stand and not
    // the argument.
    m_stand = stand;
    const bool met = stand.aantal > 0;
    m_melding->hide();
    m_dubbelklik = true;
    // The memo and the publish box.
    {
        QPalette kleur = m_titel->palette();
        // The given colour counts only with material and when valid; otherwise the memo takes the
        // button colour and blends in with the panel.
        kleur.setColor(QPalette::Base, met && stand.kleur.isValid() ? stand.kleur
                                                                     : palette().color(QPalette::Button));
        m_titel->setPalette(kleur);
    }
    m_titel->setEnabled(met);
    m_titel->setContextMenuPolicy(met ? Qt::DefaultContextMenu : Qt::CustomContextMenu);
    // Cuts the connections from the memo to this panel, so that repeated refreshes without
    // material do not stack up popup handlers. Another memo signal connected to this panel would
    // be lost here as well.
    m_titel->disconnect(this);
    if (!met)
        connect(m_titel, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& plek) { m_pupFoto->popup(m_titel->mapToGlobal(plek)); });
    m_titel->setToolTip(met ? Vertaal(QStringLiteral("Omschrijving van materiaal"))
                            : Vertaal(QStringLiteral("Gebruik rechter muisknop voor toevoegen en verwijderen van materiaal")));
    if (!met) ZetPubliceerVinkje(false);
    else ZetPubliceerVinkje(stand.publiceren);
    m_publiceer->setEnabled(met);
    // A first, coarse setting; ZetMateriaalKnoppen narrows it below by the item's place in the
    // row.
    for (const char* naam : {"MitMatVerwijderen", "MitMatVooraan", "MitMatNaarvoren", "MitMatNaarachteren",
                             "MitMatAchteraan"})
        if (auto* a = qobject_cast<QAction*>(Control(QString::fromLatin1(naam)))) a->setEnabled(met);
    // The track bar, without its handler meanwhile.
    {
        // Setting the range or the value can emit valueChanged, which would call Naar in the
        // middle of the refresh.
        const QSignalBlocker stil(m_track);
        // 25 items give the range 0 to 24 and a page step of 2; with 5 items 4 / 10 is 0, which is
        // raised to 1. An index of -1 is shown at 0.
        const int maximum = met ? stand.aantal - 1 : 0;
        m_track->setRange(0, maximum);
        m_track->setValue(met ? std::clamp(stand.index, 0, maximum) : 0);
        m_track->setPageStep(std::max(1, maximum / 10));
    }
    ShowFoto();
    ZetMateriaalKnoppen();
    // Counted from 1 for the user: index 0 of 5 reads "1:5".
    m_positie->setText(met ? QString::number(stand.index + 1) + u':' + QString::number(stand.aantal) : QString());
    m_koppelingen->setVisible(met && stand.anderen > 0);
    m_koppelingenUit->setVisible(!(met && stand.anderen > 0));
    m_aantal->setText(QString::number(stand.anderen));
    // Comes after the texts are set, because the layout measures the labels.
    PnlKnoppenResize();
}

void MateriaalPaneel::ShowFoto()
{
    // Opening is allowed again until a notice below forbids it, so this has to precede the checks.
    // An earlier notice is hidden by Ververs, not here.
    m_dubbelklik = true;
    m_foto->Wis();
    const QString& opgeslagen = m_stand.opgeslagen;
    if (m_stand.aantal == 0 || opgeslagen.isEmpty()) return;
    const QString& naam = m_stand.volledig;
    // An empty full name is treated like a missing file, and a folder does not count as a file
    // either.
    if (naam.isEmpty() || !QFileInfo(naam).isFile()) {
        QString map = m_stand.weergave;
        // Leaves the folder by cutting the stored path from the end of the shown name, which must
        // therefore end in it. From C:\Foto\b.jpg both "b.jpg" and "\b.jpg" leave C:\Foto\, since
        // a leading backslash is kept.
        map.chop(opgeslagen.startsWith(u'\\') ? opgeslagen.size() - 1 : opgeslagen.size());
        ToonMelding(QStringLiteral("Het bestand ") + opgeslagen + QStringLiteral(" staat niet in de map ") + map,
                    m_stand.weergave);
        return;
    }
    // The stored name decides the kind of file, while the full name is the one opened. The
    // decoder's reason goes to the developer log only; the user sees the general notice.
    if (IsImageFile(opgeslagen)) {
        QString reden;
        if (!m_foto->ToonBestand(naam, reden)) {
            DeveloperLogLine(QStringLiteral("TFrmPersoon::ShowFoto"), reden);
            ToonMelding(QStringLiteral("De grafische module kan afbeelding ") + opgeslagen +
                            QStringLiteral(" niet tonen."),
                        m_stand.weergave);
        }
        return;
    }
    // One provider serves all panels and is made at first use.
    static QFileIconProvider iconen;
    m_foto->ToonIcoon(iconen.icon(QFileInfo(naam)));
}

void MateriaalPaneel::ToonMelding(const QString& logTekst, const QString& volledigeNaam)
{
    StwLog::Log(logTekst);
    // From here a double click and the play button do nothing, until ShowFoto runs again.
    m_dubbelklik = false;
    m_melding->setText(Vertaal(QStringLiteral("Kan bestand niet tonen:")) + QStringLiteral("\r\n") + volledigeNaam);
    m_melding->show();
    m_melding->raise();
}

bool MateriaalPaneel::MeldingGetoond() const
{
    // Tests the label's own hidden state instead of isVisible, so the answer also holds while the
    // panel itself is not on screen.
    return !m_melding->isHidden();
}

void MateriaalPaneel::ZetMateriaalKnoppen()
{
    const int n = m_stand.aantal;
    const int i = m_stand.index;
    const bool met = n > 0;
    // A single item is both first and last, so all four browse buttons go off. An index of -1
    // counts as first.
    const bool eerste = i <= 0;
    const bool laatste = i >= n - 1;
    if (met) m_titel->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_track->setEnabled(met && n > 1);
    m_play->setEnabled(met);
    m_start->setEnabled(met && !eerste);
    m_prev->setEnabled(met && !eerste);
    m_next->setEnabled(met && !laatste);
    m_end->setEnabled(met && !laatste);
    const auto zet = [this](const char* naam, bool aan) {
        if (auto* a = qobject_cast<QAction*>(Control(QString::fromLatin1(naam)))) a->setEnabled(aan);
    };
    zet("MitMatVerwijderen", met);
    zet("MitMatVooraan", met && !eerste);
    zet("MitMatNaarvoren", met && !eerste);
    zet("MitMatNaarachteren", met && !laatste);
    zet("MitMatAchteraan", met && !laatste);
}

// Centres the upper row and hangs the lower one under it. With a width of 300 and a box of 80 the
// row is 120 + 80 + 25 = 225 wide and starts at 150 - 112 = 38; the box follows at 183 and ends at
// 263.
void MateriaalPaneel::PnlKnoppenResize()
{
    const int breed = m_knoppen->width();
    const int box = m_publiceer->sizeHint().width();
    const int rij = 5 * kKnop + box + 5 * kRuimte;
    int x = breed / 2 - rij / 2;
    const int y = 3;
    for (QToolButton* knop : {m_start, m_prev, m_play, m_next, m_end}) {
        knop->move(x, y);
        x += kKnop + kRuimte;
    }
    m_publiceer->setGeometry(x, y, box, kKnop);
    const int y2 = y + kKnop + 3;
    const int links = m_start->x();
    // The track bar runs from the left side of the first button to the right side of the last, 4 *
    // 29 + 24 = 140 pixels, so the buttons must be placed before it.
    const int trackBreed = std::max(20, m_end->x() + kKnop - links);
    m_track->setGeometry(links, y2, trackBreed, kKnop);
    m_positie->adjustSize();
    m_positie->move(links + trackBreed + 3, y2 + (kKnop - m_positie->height()) / 2);
    const bool anderen = m_stand.aantal > 0 && m_stand.anderen > 0;
    m_aantal->adjustSize();
    m_aantal->setVisible(anderen);
    const int icoon = 16;
    // Worked out from the right edge. At width 300 the icon stands at 281; a count 12 wide moves
    // it to 269, and the count then fills 285 to 297.
    int ix = breed - icoon - 3;
    if (anderen) ix -= m_aantal->width();
    m_koppelingen->setGeometry(ix, y2 + (kKnop - icoon) / 2, icoon, icoon);
    m_koppelingenUit->setGeometry(ix, y2 + (kKnop - icoon) / 2, icoon, icoon);
    m_aantal->move(ix + icoon - 3 + 3, y2 + (kKnop - m_aantal->height()) / 2);
}

void MateriaalPaneel::ZetPubliceerVinkje(bool aan)
{
    // Only a change by the user may be reported; without the blocker a refresh would look like a
    // click to whoever listens to the box.
    const QSignalBlocker stil(m_publiceer);
    m_publiceer->setChecked(aan);
}

void MateriaalPaneel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The button row has no Qt layout, so its contents must be placed again at each new size.
    PnlKnoppenResize();
}

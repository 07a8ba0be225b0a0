/*
 * Decides how the online result of one person looks and puts it on screen. Knop turns the search
 * state into a KnopStand without touching a widget, and OnlineResultaatKnop::ZetStand copies that
 * look onto the button. VulResultaten rebuilds the summary tree from the match record, and
 * OnlineTabblad builds the tab page with the fields that ZetVelden later fills. The widgets run no
 * search themselves: clicks and pointer moves leave as signals.
 */
#include "ui/online/OnlineResultaat.h"

#include "base/Translate.h"
#include "store/OnlineRecords.h"
#include "tree/Stamboom.h"
#include "ui/VclColors.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace OnlineWeergave {

// The cases are tested in a fixed order: hidden, not searched, waiting in the queue, matches
// found, nothing found. With serverStatus 0, heeftAanroep true and matchCount 4 the result is a
// bold, underlined "4" in kKleurMetMatches with a hand cursor. The same person in the queue gets a
// blinking "?" in kKleurZonderMatches, while tag stays 4.
KnopStand Knop(const KnopInvoer& invoer)
{
    KnopStand s;
    s.tag = invoer.matchCount;
    // The queue goes before a failure: a waiting person with a filled storing shows "?" and not
    // "!".
    const bool nietGezocht = !invoer.inWachtrij && !invoer.storing.isEmpty();
    // Status 3 hides the button whatever else is set. Otherwise one reason is enough: waiting in
    // the queue, an earlier call, or a search that could not run.
    s.zichtbaar = invoer.serverStatus != 3 && (invoer.inWachtrij || invoer.heeftAanroep || nietGezocht);
    if (!s.zichtbaar) return s;
    if (nietGezocht) {
        // Not "0": that would read as searched with nothing found.
        s.kleur = kKleurZonderMatches;
        s.tekst = QStringLiteral("!");
        s.letterKleur = kLetterGrijs;
        s.vet = true;
        s.hint = Vertaal(QStringLiteral("Niet gezocht:")) + QLatin1Char(' ') + invoer.storing;
        return s;
    }
    // A count from an earlier search is not shown while the person waits again, so "?" never
    // appears in the colour for matches.
    const bool metMatches = !invoer.inWachtrij && invoer.matchCount > 0;
    s.kleur = metMatches ? kKleurMetMatches : kKleurZonderMatches;
    if (invoer.inWachtrij) {
        s.knipperen = true;
        s.tekst = QStringLiteral("?");
        s.letterKleur = kLetterGrijs;
        s.vet = true;
    } else if (metMatches) {
        s.tekst = QString::number(invoer.matchCount);
        s.letterKleur = kLetterZwart;
        s.vet = true;
        s.onderstreept = true;
        s.handCursor = true;
    } else {
        // Only a person with an earlier call and no place in the queue gets here, so "0" does mean
        // searched with nothing found.
        s.tekst = QStringLiteral("0");
        s.letterKleur = kLetterGrijs;
    }
    return s;
}

namespace {

// The new item belongs to its parent item, so the tree's clear() removes it as well.
QTreeWidgetItem* Regel(QTreeWidgetItem* ouder, const QString& tekst)
{
    auto* item = new QTreeWidgetItem(ouder);
    item->setText(0, tekst);
    return item;
}

// "Confirmed", "Pending" and "Rejected" with their counts, each only when not 0.
void Statussen(QTreeWidgetItem* ouder, int bevestigd, int open, int afgewezen)
{
    // The order of this table is the order of the rows in the tree.
    const std::pair<const char*, int> regels[] = {{"Confirmed", bevestigd}, {"Pending", open}, {"Rejected", afgewezen}};
    for (const auto& [woord, aantal] : regels)
        if (aantal != 0) Regel(ouder, Vertaal(QString::fromLatin1(woord)) + QStringLiteral(": ") + QString::number(aantal));
}

// Adds one kind of match under the root. Score 80 with 1 open and 2 confirmed gives a heading
// ending in "score: 80)" with the rows "Confirmed: 2" and "Pending: 1", the words translated. The
// open count comes before the confirmed one here, but Statussen takes confirmed first; all are
// plain ints, so the compiler does not notice a swap.
void Soort(QTreeWidgetItem* wortel, const char* naam, int score, int open, int bevestigd, int afgewezen,
           const std::vector<MyHeritageValueAdd>& valueAdds)
{
    // Without any counted match the whole kind is left out, its value-adds included.
    if (open + bevestigd + afgewezen == 0) return;
    QTreeWidgetItem* kop = Regel(wortel, Vertaal(QString::fromLatin1(naam)) + QStringLiteral(" (") +
                                             Vertaal(QStringLiteral("score")) + QStringLiteral(": ") +
                                             QString::number(score) + QStringLiteral(")"));
    Statussen(kop, bevestigd, open, afgewezen);
    if (valueAdds.empty()) return;
    QTreeWidgetItem* details = Regel(kop, Vertaal(QStringLiteral("Details")));
    for (const MyHeritageValueAdd& v : valueAdds)
        Regel(details, Stamboom::ValueAddSoortTekst(v.category) + QLatin1Char(' ') +
                           Vertaal(v.isAddition == 1 ? QStringLiteral("aanvulling") : QStringLiteral("nieuw")));
}

} // namespace

// Can be called again for each new record, since it starts from an empty tree. The root is created
// on the tree itself and all other items hang below it, so the tree owns everything.
void VulResultaten(QTreeWidget& boom, const MyHeritageMatch& match,
                   const std::vector<MyHeritageValueAdd>& recordValueAdds,
                   const std::vector<MyHeritageValueAdd>& smartValueAdds)
{
    // Clearing comes before the test on the count, otherwise a person without matches would keep
    // the rows of the previous one.
    boom.clear();
    if (match.matchCount == 0) return;
    auto* wortel = new QTreeWidgetItem(&boom);
    wortel->setText(0, QStringLiteral("Matches") + QStringLiteral(" (minimal confidence: ") +
                           QString::number(match.matchConfidence) + QStringLiteral(")"));
    // The image numbers are only stored as item data; no icon is set here.
    wortel->setData(0, Qt::UserRole, kPlaatjeWortel);
    wortel->setData(0, Qt::UserRole + 1, kPlaatjeWortelGekozen);
    QTreeWidgetItem* alle = Regel(wortel, Vertaal(QStringLiteral("All")) + QStringLiteral(" (") +
                                              Vertaal(QStringLiteral("score")) + QStringLiteral(": ") +
                                              QString::number(match.allScore) + QStringLiteral(")"));
    // The stored total decides whether the row appears, and the figure is the sum of both kinds: 2
    // record and 1 smart confirmation give 3.
    if (match.allConfirmed != 0) Regel(alle, Vertaal(QStringLiteral("Confirmed")) + QStringLiteral(": ") +
                                                 QString::number(match.recordConfirmed + match.smartConfirmed));
    if (match.allPending != 0) Regel(alle, Vertaal(QStringLiteral("Pending")) + QStringLiteral(": ") +
                                               QString::number(match.recordPending + match.smartPending));
    if (match.allRejected != 0) Regel(alle, Vertaal(QStringLiteral("Rejected")) + QStringLiteral(": ") +
                                                QString::number(match.recordRejected + match.smartRejected));
    Soort(wortel, "Record matches", match.recordScore, match.recordPending, match.recordConfirmed,
          match.recordRejected, recordValueAdds);
    Soort(wortel, "Smart matches", match.smartScore, match.smartPending, match.smartConfirmed,
          match.smartRejected, smartValueAdds);
    // Expanding works on the items present at that moment, so it has to follow the last Soort
    // call.
    boom.expandAll();
}

} // namespace OnlineWeergave

// ---- the result button

OnlineResultaatKnop::OnlineResultaatKnop(QWidget* ouder) : QLabel(ouder)
{
    setObjectName(QStringLiteral("ButOnlineResult"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    // Without this the label does not paint its Window colour, and ZetStand could not show the
    // difference between the looks.
    setAutoFillBackground(true);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    QFont letter(QString::fromLatin1(OnlineWeergave::kKnopLettertype));
    letter.setBold(true);
    letter.setUnderline(true);
    setFont(letter);
    setText(QStringLiteral("888"));
    QPalette kleuren = palette();
    kleuren.setColor(QPalette::Window, TColorToQColor(OnlineWeergave::kKleurMetMatches));
    setPalette(kleuren);
    // Hidden until ZetStand receives a visible state, so the initial "888" is not seen.
    hide();
}

// Applies a look made by Knop. A hidden state changes nothing but the visibility, so caption,
// colours and Tag keep their former values. The knipperen flag is not read here, so the blinking
// has to be driven from outside.
void OnlineResultaatKnop::ZetStand(const OnlineWeergave::KnopStand& stand)
{
    setVisible(stand.zichtbaar);
    if (!stand.zichtbaar) return;
    QPalette kleuren = palette();
    kleuren.setColor(QPalette::Window, TColorToQColor(stand.kleur));
    kleuren.setColor(QPalette::WindowText, TColorToQColor(stand.letterKleur));
    setPalette(kleuren);
    QFont letter = font();
    letter.setBold(stand.vet);
    letter.setUnderline(stand.onderstreept);
    setFont(letter);
    setCursor(stand.handCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setText(stand.tekst);
    setToolTip(stand.hint);
    setProperty("Tag", stand.tag);
}

// Needs no button, so a width can be worked out before the caption is set. A caption of 21 pixels
// gives 21 + 10 = 31.
int OnlineResultaatKnop::Breedte(const QString& tekst, const QFont& font)
{
    return QFontMetrics(font).horizontalAdvance(tekst) + OnlineWeergave::kKnopMarge;
}

void OnlineResultaatKnop::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // Qt sends the release to the widget that was pressed, even when the pointer has left it. The
    // test on rect() lets the user cancel a click by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT Geklikt(event->modifiers());
}

void OnlineResultaatKnop::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    Q_EMIT Binnen();
}

void OnlineResultaatKnop::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    Q_EMIT Buiten();
}

// ---- the online tab

OnlineTabblad::OnlineTabblad(QWidget* pagina) : QWidget(pagina)
{
    // Builds the page from top to bottom: the button bar, the form rows, then the tree, which
    // alone has a stretch factor and takes the spare height.
    setObjectName(QStringLiteral("PnlOnlineInformatie"));
    auto* rand = new QVBoxLayout(this);
    rand->setContentsMargins(4, 4, 4, 4);
    auto* balk = new QHBoxLayout;
    ButQuarnMatch = new QToolButton(this);
    ButQuarnMatch->setObjectName(QStringLiteral("ButQuarnMatch"));
    ButQuarnMatch->setText(QStringLiteral("Get matches"));
    ButQuarnMatch->setToolTip(QStringLiteral("Get matches"));
    balk->addWidget(ButQuarnMatch);
    balk->addStretch(1);
    rand->addLayout(balk);
    connect(ButQuarnMatch, &QToolButton::clicked, this, [this] {
        // The clicked signal does not carry the keys held, so they are asked for at the moment of
        // the click.
        Q_EMIT ZoekGevraagd(QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
    });

    auto* velden = new QFormLayout;
    // Read-only rather than disabled, so the text can still be selected and copied.
    const auto veld = [this, velden](const char* naam, const char* opschrift) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(naam));
        edit->setReadOnly(true);
        auto* label = new QLabel(QString::fromLatin1(opschrift), this);
        label->setTextFormat(Qt::PlainText);
        velden->addRow(label, edit);
        return edit;
    };
    EdtQuarnStatus = veld("EdtQuarnStatus", "Link");
    EdtRequestId = veld("EdtRequestId", "Request ID");
    EdtCall = veld("EdtCall", "Called");
    EdtCallNext = veld("EdtCallNext", "Next call");
    const auto waarde = [this, velden](const char* naam, const char* opschrift) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(naam));
        // Plain text keeps a label from reading a value that looks like markup as rich text.
        label->setTextFormat(Qt::PlainText);
        auto* kop = new QLabel(QString::fromLatin1(opschrift), this);
        kop->setTextFormat(Qt::PlainText);
        velden->addRow(kop, label);
        return label;
    };
    LblMatchesValue = waarde("LblMatchesValue", "Matches");
    LblSearchedValue = waarde("LblSearchedValue", "Searched");
    LblErrorValue = waarde("LblErrorValue", "Error");
    LblWaitValue = waarde("LblWaitValue", "Wait");
    LblStoringValue = waarde("LblStoringValue", "Status");
    rand->addLayout(velden);

    ListResult = new QTreeWidget(this);
    ListResult->setObjectName(QStringLiteral("ListResult"));
    ListResult->setHeaderHidden(true);
    ListResult->setColumnCount(1);
    rand->addWidget(ListResult, 1);

    if (pagina) {
        // Adding a second layout to a widget that has one fails in Qt, so an existing layout of
        // the page is reused. Without a page this widget stays a window of its own.
        auto* paginaRand = pagina->layout() ? pagina->layout() : new QVBoxLayout(pagina);
        paginaRand->setContentsMargins(0, 0, 0, 0);
        paginaRand->addWidget(this);
    }
}

// Overwrites every field on each call, so nothing of the previous person stays behind.
void OnlineTabblad::ZetVelden(const Velden& v)
{
    const auto waar = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    EdtQuarnStatus->setText(v.link);
    EdtRequestId->setText(v.requestId);
    EdtCall->setText(v.aanroep);
    EdtCallNext->setText(v.volgende);
    LblMatchesValue->setText(QString::number(v.matches));
    LblSearchedValue->setText(waar(v.gezocht));
    LblErrorValue->setText(waar(v.mislukt));
    LblWaitValue->setText(waar(v.antwoordFout));
    LblStoringValue->setText(v.storing.isEmpty() ? QStringLiteral("online") : v.storing);
}

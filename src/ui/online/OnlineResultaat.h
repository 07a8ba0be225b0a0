#pragma once
// The online result of the shown person in the person window: the result
// button beside the name fields (its three looks: hidden, searching, result),
// and the online tab with its developer fields and the summary tree of the
// person's match record. Texts that come from replies (the link, the request
// id) are shown as plain text everywhere.

#include "platform/VclTypes.h"

#include <QLabel>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

class QLineEdit;
class QToolButton;
class QTreeWidget;
struct MyHeritageMatch;
struct MyHeritageValueAdd;

namespace OnlineWeergave {

// The colours and the font of the result button (Windows colour values).
inline constexpr TColor kKleurMetMatches = 52992;     // bright green
inline constexpr TColor kKleurZonderMatches = clMoneyGreen;
inline constexpr TColor kLetterGrijs = 10066329;      // grey
inline constexpr TColor kLetterZwart = clBlack;
inline constexpr char kKnopLettertype[] = "Tahoma";
// The blink interval of "?" while the person waits in the queue.
inline constexpr int kKnipperMs = 750;
// The button is as wide as its caption plus this margin.
inline constexpr int kKnopMarge = 10;
// Images of the window's image list: the summary root, the tab while the queue
// holds entries, the tab while matching runs.
inline constexpr int kPlaatjeWortel = 0;
inline constexpr int kPlaatjeWortelGekozen = 1;
inline constexpr int kPlaatjeWachtrij = 21;
inline constexpr int kPlaatjeOnline = 22;

struct KnopInvoer
{
    int serverStatus = 3;  // 0-6; 3 switched off
    bool inWachtrij = false;
    bool heeftAanroep = false; // the match record holds a last-call date
    int matchCount = 0;        // the person record's match count
    // Why the person's search could not run ("geen verbinding", ...); empty
    // when it ran or was never due.
    QString storing;
};

struct KnopStand
{
    bool zichtbaar = false;
    QString tekst;
    TColor kleur = kKleurZonderMatches;
    TColor letterKleur = kLetterGrijs;
    bool vet = false;
    bool onderstreept = false;
    bool handCursor = false;
    bool knipperen = false; // the blink timer runs
    int tag = 0;
    QString hint; // the button's tool tip: why a search could not run
};

// The look of the result button (and whether the menu command shows).
KnopStand Knop(const KnopInvoer& invoer);

// Fills the summary tree from the match record and the value-adds of record
// matches and smart matches; empty when the record's match count is 0.
void VulResultaten(QTreeWidget& boom, const MyHeritageMatch& match,
                   const std::vector<MyHeritageValueAdd>& recordValueAdds,
                   const std::vector<MyHeritageValueAdd>& smartValueAdds);

} // namespace OnlineWeergave

// The result button ("ButOnlineResult"): a panel with a caption that reports
// clicks (with the keys held) and the pointer entering and leaving.
class OnlineResultaatKnop : public QLabel
{
    Q_OBJECT

public:
    explicit OnlineResultaatKnop(QWidget* ouder);
    void ZetStand(const OnlineWeergave::KnopStand& stand);
    // The width of the caption measured with the given font, plus the margin.
    static int Breedte(const QString& tekst, const QFont& font);

Q_SIGNALS:
    void Geklikt(Qt::KeyboardModifiers toetsen);
    void Binnen();
    void Buiten();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

// The contents of the tab page "Online informatie".
class OnlineTabblad : public QWidget
{
    Q_OBJECT

public:
    explicit OnlineTabblad(QWidget* pagina);

    struct Velden
    {
        QString link;
        QString requestId;
        QString aanroep;
        QString volgende;
        int matches = 0;
        bool gezocht = false;
        bool mislukt = false;
        bool antwoordFout = false;
        // Why online matching stopped ("geen verbinding", ...); empty: it runs.
        QString storing;
    };
    void ZetVelden(const Velden& velden);

    QToolButton* ButQuarnMatch = nullptr;
    QTreeWidget* ListResult = nullptr;
    QLineEdit* EdtQuarnStatus = nullptr;
    QLineEdit* EdtRequestId = nullptr;
    QLineEdit* EdtCall = nullptr;
    QLineEdit* EdtCallNext = nullptr;
    QLabel* LblMatchesValue = nullptr;
    QLabel* LblSearchedValue = nullptr;
    QLabel* LblErrorValue = nullptr;
    QLabel* LblWaitValue = nullptr;
    QLabel* LblStoringValue = nullptr;

Q_SIGNALS:
    // ButQuarnMatch was clicked; shift: Shift was held.
    void ZoekGevraagd(bool shift);
};

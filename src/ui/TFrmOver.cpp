/*
 * Builds the About box with its fixed coordinates in the constructor and, at every show, fills in
 * what can differ: translated captions, versions, the span of years and a newly drawn order of
 * names. The texts must be in place before the layout pass, because each link is placed by
 * measuring the caption beside it. Clicks on the labels and the two memos come in through one
 * event filter, which finds the address for a link in the same table the constructor uses to hook
 * up the labels.
 */
#include "ui/TFrmOver.h"

#include "base/StwVersion.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "platform/ShellOpen.h"
#include "platform/VclTypes.h"
#include "ui/TranslateWindow.h"
#include "ui/WindowTools.h"

#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace {

// The size of this array also bounds the drawing loop in FormShow. Raising the count without
// adding a name leaves a null entry, which would show as an empty line.
constexpr std::array<const char*, 5> kMakers = {"Dodidezov", "Marijke Hoogeveen", "Jan-Willem Brouwer",
                                                 "Sietske de Vries", "Pieter Zandstra"};

// One text with a line break between names, handed to Memo1 as a whole, so this order stays fixed.
constexpr const char* kContributors = "Anneke van Dijk\nBram Kooistra\nClaudia Meijer\nDirk Jansma\n"
                                      "Els Wiersma\nFrank Bosma\nGreet Postma";

// Start of the span of years and also the lowest value its end can take, see Jaren.
constexpr int kEersteJaar = 2004;

// The link labels and the addresses they open.
struct Koppeling
{
    // Object name of the label. The constructor looks the label up by it and eventFilter compares
    // against it, so it must match the name given to Label() exactly.
    const char* naam;
    // Passed to ShellOpen. The text the label shows is set apart from it in the constructor, so a
    // changed address has to be changed in both places.
    const char* adres;
};
// Each name must belong to a label that exists before the constructor's filter loop runs:
// findChild gives null for an unknown name and the loop uses the result untested.
constexpr Koppeling kKoppelingen[] = {
    {"lblDodidezovStirwen", "https://www.stirwen.nl"},
    {"LblKnotSystemURL", "https://www.knotsystem.nl"},
    {"LblInfoMHURL", "https://www.myheritage.com"},
    {"LblUTF8URL", "https://bjoern.hoehrmann.de/utf-8/decoder/dfa/"},
    {"LblMadExceptURL", "https://www.madshi.net"},
};

// The parent owns the label. It is sized to the text given here, so a label that gets its text
// later needs another adjustSize or a fixed geometry.
QLabel* Label(QWidget* ouder, const char* naam, const QString& tekst, int x, int y)
{
    auto* label = new QLabel(tekst, ouder);
    label->setObjectName(QString::fromLatin1(naam));
    label->move(x, y);
    label->adjustSize();
    return label;
}

// Bold text runs wider, so the size is taken again. This discards a geometry set earlier.
void MaakVet(QLabel* label)
{
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->adjustSize();
}

// Gives the label the look of a link only; it reacts to a click through eventFilter and its row in
// kKoppelingen.
void MaakKoppeling(QLabel* label)
{
    QFont f = label->font();
    f.setUnderline(true);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: blue;"));
    label->setCursor(Qt::PointingHandCursor);
    label->adjustSize();
}

} // namespace

TFrmAbout::TFrmAbout(QWidget* owner) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The box must be made with new, and its pointer may not be used once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    // A fixed box: it grows with the font size as its controls do.
    BorderStyle = bsDialog;
    // A starting width: PlaatsKoppelingen may widen the box but does not narrow it.
    ZetClientSize(470, 420);

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setGeometry(0, 0, 470, 44);
    Panel3->setAutoFillBackground(true);
    Panel3->setStyleSheet(QStringLiteral("background: black;"));
    lblVersieNummer = Label(Panel3, "lblVersieNummer", QString(), 0, 4);
    lblRapportModule = Label(Panel3, "lblRapportModule", QString(), 0, 22);
    for (QLabel* l : {lblVersieNummer, lblRapportModule}) {
        l->setStyleSheet(QStringLiteral("color: white;"));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setGeometry(8, l->y(), 454, 18);
        MaakVet(l);
        // MaakVet has just shrunk the label to its still empty text. The full width is put back so
        // that right alignment has room: 8 + 454 = 462, which leaves a margin of 8 in the 470 wide
        // panel.
        l->setGeometry(8, l->y(), 454, 18);
    }

    Image1 = Label(this, "Image1", QString(), 8, 52);
    Image1->setFixedSize(96, 96);
    lblCopyright = Label(this, "lblCopyright", QString(), 116, 52);
    lblDodidezovStirwen = Label(this, "lblDodidezovStirwen", QStringLiteral("Dodidezov"), 116, 70);
    MaakKoppeling(lblDodidezovStirwen);
    Label5 = Label(this, "Label5", QStringLiteral("Stirwen-team:"), 116, 92);
    MaakVet(Label5);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setFrameShape(QFrame::NoFrame);
    Memo->setGeometry(116, 110, 170, 90);
    ZetVclClassName(Memo, QStringLiteral("TMemo"));

    LblDank = Label(this, "LblDank", QStringLiteral("Met speciale dank aan:"), 296, 92);
    MaakVet(LblDank);
    Memo1 = new QPlainTextEdit(QString::fromUtf8(kContributors), this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setGeometry(296, 110, 166, 90);
    ZetVclClassName(Memo1, QStringLiteral("TMemo"));

    LblAuteursrechten = Label(this, "LblAuteursrechten", QStringLiteral("Auteursrechten van derden:"), 8, 212);
    MaakVet(LblAuteursrechten);
    LblKnotSystem = Label(this, "LblKnotSystem", QStringLiteral("Verwantschapsnotatie: Knot System"), 8, 232);
    // The link labels start at 0, 0 because their place depends on the translated caption;
    // PlaatsKoppelingen moves them.
    LblKnotSystemURL = Label(this, "LblKnotSystemURL", QStringLiteral("www.knotsystem.nl"), 0, 0);
    LblInfoMH = Label(this, "LblInfoMH", QStringLiteral("MyHeritage Matching"), 8, 252);
    LblInfoMHURL = Label(this, "LblInfoMHURL", QStringLiteral("www.myheritage.com"), 0, 0);
    LblUTF8 = Label(this, "LblUTF8", QStringLiteral("UTF-8-decoder: Björn Höhrmann"), 8, 272);
    LblUTF8URL = Label(this, "LblUTF8URL", QStringLiteral("bjoern.hoehrmann.de"), 0, 0);
    LblMadExcept = Label(this, "LblMadExcept", QStringLiteral("Foutrapportage: madExcept"), 8, 292);
    LblMadExceptURL = Label(this, "LblMadExceptURL", QStringLiteral("www.madshi.net"), 0, 0);
    for (QLabel* l : {LblKnotSystemURL, LblInfoMHURL, LblUTF8URL, LblMadExceptURL})
        MaakKoppeling(l);
    Label9 = Label(this, "Label9", QStringLiteral("Zweedse vertaling:"), 8, 320);
    Label12 = Label(this, "Label12", QStringLiteral("Ingrid Lindqvist"), 130, 320);

    ButOK = new QPushButton(QStringLiteral("OK"), this);
    ButOK->setObjectName(QStringLiteral("ButOK"));
    ButOK->setDefault(true);
    ButOK->setGeometry(195, 380, 80, 26);
    connect(ButOK, &QPushButton::clicked, this, [this] { done(mrOk); });

    for (const Koppeling& k : kKoppelingen) {
        auto* label = findChild<QLabel*>(QString::fromLatin1(k.naam));
        label->installEventFilter(this);
    }
    for (QWidget* w : {static_cast<QWidget*>(lblCopyright), static_cast<QWidget*>(lblVersieNummer),
                       static_cast<QWidget*>(lblRapportModule), static_cast<QWidget*>(Memo),
                       static_cast<QWidget*>(Memo1)})
        w->installEventFilter(this);
    // A text edit gets its mouse events on the viewport but its focus events on itself, so both
    // objects need the filter.
    Memo->viewport()->installEventFilter(this);
    Memo1->viewport()->installEventFilter(this);
    StyleForm();
}

// Keeps the length and order of kMakers, which FormShow relies on when it uses one index for this
// list and for its own flags.
QStringList TFrmAbout::Makers()
{
    QStringList namen;
    for (const char* naam : kMakers)
        namen.append(QString::fromUtf8(naam));
    return namen;
}

// A clock that runs behind cannot turn the span around: 2024 gives 2004-2024, while 1999 gives
// 2004-2004.
QString TFrmAbout::Jaren(int huidigJaar)
{
    return QStringLiteral("Copyright © %1-%2").arg(kEersteJaar).arg(std::max(kEersteJaar, huidigJaar));
}

void TFrmAbout::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    FormShow();
}

// Runs at every show, so each step must bear repeating. Captions are translated first, the
// variable texts are set next, and sizes are measured only after that.
void TFrmAbout::FormShow()
{
    TranslateControls(this);
    const StwVersion programma(QCoreApplication::applicationFilePath());
    lblVersieNummer->setText(Vertaal(QStringLiteral("Stirwen-versie")) + u' ' + programma.Text(QStringLiteral("-")));
    const StwVersion rapporten(nsStirwen::ProgramFolder() + QStringLiteral("rapporten.qplg"));
    lblRapportModule->setText(Vertaal(QStringLiteral("Rapportversie")) + u' ' + rapporten.ShortText());
    lblCopyright->setText(Jaren(QDate::currentDate().year()));
    // The label was made with an empty text and would otherwise keep that size and cut off the
    // years.
    lblCopyright->adjustSize();

    // Every name once, drawn at random until all are placed.
    Memo->clear();
    const QStringList namen = Makers();
    // Local to one showing, so every showing starts with no name placed and draws a fresh order.
    std::array<bool, kMakers.size()> geplaatst{};
    // The counter rises only when a new name is placed; a repeated draw just tries again. With
    // five names this takes about 11 draws on average (1 + 1.25 + 1.67 + 2.5 + 5).
    for (std::size_t aantal = 0; aantal < kMakers.size();) {
        const auto keuze = QRandomGenerator::global()->bounded(static_cast<quint32>(kMakers.size()));
        if (geplaatst[keuze]) continue;
        geplaatst[keuze] = true;
        Memo->appendPlainText(namen[static_cast<qsizetype>(keuze)]);
        ++aantal;
    }
    FitTextToGeometry(this);
    // Comes after the fitting, since it measures the captions in the fonts they have at that
    // moment.
    PlaatsKoppelingen();
    ButOK->setFocus();
}

void TFrmAbout::PlaatsKoppelingen()
{
    const std::pair<QLabel*, QLabel*> paren[] = {{LblKnotSystem, LblKnotSystemURL},
                                                 {LblInfoMH, LblInfoMHURL},
                                                 {LblUTF8, LblUTF8URL},
                                                 {LblMadExcept, LblMadExceptURL}};
    // Collects the rightmost edge of all labels, from which the width of the box follows.
    int rechts = 0;
    for (const auto& [tekst, koppeling] : paren) {
        tekst->adjustSize();
        koppeling->adjustSize();
        const int breedte = QFontMetrics(tekst->font()).horizontalAdvance(tekst->text());
        // A caption at x 8 with a text 190 wide puts its link at 8 + 190 + 5 = 203, on the same
        // line.
        koppeling->move(tekst->x() + breedte + 5, tekst->y());
        rechts = std::max(rechts, koppeling->x() + koppeling->width());
    }
    // The translator's name stands after its caption, whatever its length.
    Label9->adjustSize();
    Label12->adjustSize();
    // Starting from its present x, the name can only move to the right. With Label9 at 8, a
    // caption 110 wide asks for 126 and the name stays at 130; one 130 wide moves it to 146.
    Label12->move(std::max(Label12->x(), Label9->x() + Label9->width() + 8), Label12->y());
    // The box is as wide as its widest line.
    for (const QLabel* l : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        rechts = std::max(rechts, l->x() + l->width());
    // The search above takes direct children only, as labels inside Panel3 have coordinates
    // relative to that panel. An edge at 480 gives a width of 485; one at 460 leaves 470 as it is.
    if (width() < rechts + 5) ZetClientSize(rechts + 5, height());
}

bool TFrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == lblCopyright || watched == lblVersieNummer || watched == lblRapportModule) {
            done(mrCancel);
            return true;
        }
        for (const Koppeling& k : kKoppelingen)
            if (watched->objectName() == QLatin1String(k.naam)) {
                ShellOpen(QString::fromLatin1(k.adres));
                return true;
            }
    }
    // The focus event itself still goes on to the base class; only the focus moves, so the memos
    // do not keep it.
    if (event->type() == QEvent::FocusIn && (watched == Memo || watched == Memo1)) ButOK->setFocus();
    if (event->type() == QEvent::MouseButtonPress && (watched == Memo->viewport() || watched == Memo1->viewport())) {
        ButOK->setFocus();
        // Swallowing the press keeps the memo from placing a cursor or starting a selection.
        return true;
    }
    return StirwenForm::eventFilter(watched, event);
}

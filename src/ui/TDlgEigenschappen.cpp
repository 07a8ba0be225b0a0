/*
 * Lets the user view and edit the folders and kinship degree of a tree, and switch the letter-case
 * rule of three of its text stores. Each showing refills the controls from the global tree
 * settings and the stores, so edits left from an earlier showing are dropped. Folder buttons pass
 * a path through one shared chooser and write the result only into an edit. The case boxes work
 * differently: a click changes the store directly, after which the box is set from the store
 * again.
 */
#include "ui/TDlgEigenschappen.h"

#include "base/Translate.h"
#include "platform/VclTypes.h"
#include "store/TxtFile.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"
#include "ui/TdlgQuestion.h"
#include "ui/WindowTools.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// The chooser is one static shared by all dialogs, made on first use and empty until ZetMapKiezer
// fills it. KiesMap takes an empty one as the sign to open the real folder dialog.
TDlgEigenschappen::MapKiezer& Kiezer()
{
    static TDlgEigenschappen::MapKiezer kiezer;
    return kiezer;
}

QPushButton* MapKnop(QWidget* ouder, const QString& naam, int x, int y)
{
    auto* knop = new QPushButton(QStringLiteral("..."), ouder);
    knop->setObjectName(naam);
    // In a dialog a focused auto-default button takes over the Enter key. Switching that off
    // leaves Enter with butOK.
    knop->setAutoDefault(false);
    knop->setGeometry(x, y, 23, 21);
    return knop;
}

QLineEdit* Edit(QWidget* ouder, const QString& naam, int x, int y, int breedte)
{
    auto* edit = new QLineEdit(ouder);
    edit->setObjectName(naam);
    edit->setGeometry(x, y, breedte, 21);
    return edit;
}

QLabel* Label(QWidget* ouder, const QString& naam, const QString& tekst, int x, int y, int breedte)
{
    auto* label = new QLabel(tekst, ouder);
    label->setObjectName(naam);
    label->setGeometry(x, y, breedte, 17);
    return label;
}

} // namespace

// The tree is kept by reference, so it must outlive the dialog.
TDlgEigenschappen::TDlgEigenschappen(QWidget* owner, Stamboom& boom) : StirwenForm(owner), m_boom(boom)
{
    setObjectName(QStringLiteral("DlgEigenschappen"));
    setWindowTitle(QStringLiteral("Eigenschappen"));
    BorderStyle = bsDialog;
    setModal(true);
    ZetHelpContext(this, kHelpContext);

    // "Mappen": the material folder.
    GrpMappen = new QGroupBox(QStringLiteral("Mappen"), this);
    GrpMappen->setObjectName(QStringLiteral("GrpMappen"));
    GrpMappen->setGeometry(8, 8, 433, 57);
    LblMateriaal = Label(GrpMappen, QStringLiteral("LblMateriaal"), QStringLiteral("Materiaal"), 12, 26, 90);
    EdtMapMateriaal = Edit(GrpMappen, QStringLiteral("EdtMapMateriaal"), 104, 24, 289);
    ButMapMateriaal = MapKnop(GrpMappen, QStringLiteral("ButMapMateriaal"), 398, 24);
    connect(ButMapMateriaal, &QPushButton::clicked, this, [this] { ButMapMateriaalClick(); });

    // "Verwantschap": the maximum kinship degree.
    GrpVerwantschap = new QGroupBox(QStringLiteral("Verwantschap"), this);
    GrpVerwantschap->setObjectName(QStringLiteral("GrpVerwantschap"));
    GrpVerwantschap->setGeometry(8, 72, 433, 57);
    LblVerwantschap = Label(GrpVerwantschap, QStringLiteral("LblVerwantschap"),
                            QStringLiteral("Maximum verwantschapsgraad:"), 12, 26, 180);
    edtVerwantschapGeneraties = Edit(GrpVerwantschap, QStringLiteral("edtVerwantschapGeneraties"), 200, 24, 49);

    // "Verwijzingen": the alias folders.
    GrpVerwijzingen = new QGroupBox(QStringLiteral("Verwijzingen"), this);
    GrpVerwijzingen->setObjectName(QStringLiteral("GrpVerwijzingen"));
    GrpVerwijzingen->setGeometry(8, 136, 433, 129);
    // The arrays count from 0 but names and captions from 1: i = 2 gives y = 24 + 2 * 26 = 76, the
    // caption "$STIRWEN3" and the object name "EdtStirwen3".
    for (int i = 0; i < 4; ++i) {
        const int y = 24 + i * 26;
        const QString n = QString::number(i + 1);
        LblStirwen[i] = Label(GrpVerwijzingen, QStringLiteral("LblStirwen") + n, QStringLiteral("$STIRWEN") + n, 12,
                              y + 2, 90);
        EdtStirwen[i] = Edit(GrpVerwijzingen, QStringLiteral("EdtStirwen") + n, 104, y, 289);
        ButMapSTIRWEN[i] = MapKnop(GrpVerwijzingen, QStringLiteral("ButMapSTIRWEN") + n, 398, y);
        // The index is captured by value, because the loop variable is gone by the time the button
        // is clicked.
        connect(ButMapSTIRWEN[i], &QPushButton::clicked, this, [this, i] { ButMapStirwenClick(i); });
    }

    // "Hoofdlettergevoelig": the three stores. Only a click by the user starts
    // a box's action; filling the boxes starts nothing.
    GrpHoofdletters = new QGroupBox(QStringLiteral("Hoofdlettergevoelig"), this);
    GrpHoofdletters->setObjectName(QStringLiteral("GrpHoofdletters"));
    GrpHoofdletters->setGeometry(8, 272, 433, 49);
    const auto box = [this](const char* naam, const char* tekst, int x, void (TDlgEigenschappen::*klik)()) {
        auto* b = new QCheckBox(QString::fromUtf8(tekst), GrpHoofdletters);
        b->setObjectName(QString::fromLatin1(naam));
        b->setGeometry(x, 22, 130, 17);
        // The member pointer is copied into the connection, since the parameter ends with this
        // call while the connection lives on. The signal is clicked, not toggled, because
        // setChecked emits only toggled.
        connect(b, &QCheckBox::clicked, this, [this, klik] { (this->*klik)(); });
        return b;
    };
    chkTussenvoegsel = box("chkTussenvoegsel", "Tussenvoegsel", 12, &TDlgEigenschappen::chkTussenvoegselClick);
    chkAchternaam = box("chkAchternaam", "Achternaam", 152, &TDlgEigenschappen::chkAchternaamClick);
    chkCode = box("chkCode", "Code", 292, &TDlgEigenschappen::chkCodeClick);

    butOK = new QPushButton(QStringLiteral("OK"), this);
    butOK->setObjectName(QStringLiteral("butOK"));
    butOK->setDefault(true);
    butOK->setGeometry(286, 332, 75, 25);
    connect(butOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    Button2 = new QPushButton(QStringLiteral("Annuleer"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    Button2->setGeometry(366, 332, 75, 25);
    connect(Button2, &QPushButton::clicked, this, [this] { done(mrCancel); });

    ZetClientSize(449, 365);
    StyleForm();
}

TDlgEigenschappen::MapKiezer TDlgEigenschappen::ZetMapKiezer(MapKiezer kiezer)
{
    // The old chooser is moved out before the new one is stored, so a caller can put it back later
    // by passing the returned value in again.
    MapKiezer vorige = std::move(Kiezer());
    Kiezer() = std::move(kiezer);
    return vorige;
}

void TDlgEigenschappen::showEvent(QShowEvent* event)
{
    // The base form translates the controls first.
    StirwenForm::showEvent(event);
    // Filling comes after the base's work because the caption is built here from a translated word
    // and the tree's own path.
    FormShow();
    // The degree's box stands after its label, however long the label's text.
    FitTextToGeometry(this);
    // The box only ever moves to the right. With the constructor's unscaled numbers the label ends
    // at 12 + 180 - 1 = 191, so 198 loses to the box's own 200; a label 220 wide ends at 231 and
    // pushes the box to 238.
    edtVerwantschapGeneraties->move(
        std::max(edtVerwantschapGeneraties->x(), LblVerwantschap->geometry().right() + 7),
        edtVerwantschapGeneraties->y());
}

void TDlgEigenschappen::FormShow()
{
    const nsStamboomSettings::TStamboomSettings& s = nsStamboomSettings::Settings();
    setWindowTitle(Vertaal(QStringLiteral("Eigenschappen")) + QLatin1Char(' ') + m_boom.Map() + m_boom.Naam() +
                   m_boom.Extensie());
    EdtMapMateriaal->setText(s.Path);
    edtVerwantschapGeneraties->setText(QString::number(s.MaxMainScreen));
    for (int i = 0; i < 4; ++i)
        EdtStirwen[i]->setText(s.Alias[i]);
    for (QCheckBox* b : {chkTussenvoegsel, chkAchternaam, chkCode}) {
        // Blocks the box's signals for this pass of the loop, so that ticking it from the store
        // tells no listener.
        const QSignalBlocker stil(b);
        TxtFile<char16_t>* store = StoreVan(b);
        // A tree without this store gives a disabled, unticked box; the check below tests the
        // pointer before asking for the rule.
        b->setEnabled(store != nullptr);
        b->setChecked(store && store->IsCaseSensitive());
    }
}

bool TDlgEigenschappen::KiesMap(QString& map)
{
    // The path goes both ways: it carries the starting folder in and the chosen folder out.
    // Callers use it only when the result is true, so a cancelled choice leaves the edit as it
    // was.
    if (const MapKiezer& kiezer = Kiezer()) return kiezer(this, map);
    return SelectFolderDialog(this, map);
}

void TDlgEigenschappen::ButMapMateriaalClick()
{
    QString map = nsStamboomSettings::Settings().Path;
    if (KiesMap(map)) EdtMapMateriaal->setText(map);
}

void TDlgEigenschappen::ButMapStirwenClick(int index)
{
    // The method is public, so an index outside the four edits is turned away before it reaches
    // the arrays.
    if (index < 0 || index >= 4) return;
    QString map = EdtStirwen[index]->text();
    if (KiesMap(map)) EdtStirwen[index]->setText(map);
}

// Ties a box to its store by comparing pointers; FormShow and HoofdletterKlik both rely on it. The
// result is null for an unknown box and may be null for a store the tree does not have.
TxtFile<char16_t>* TDlgEigenschappen::StoreVan(const QCheckBox* box) const
{
    if (box == chkTussenvoegsel) return m_boom.Tekstbestand(stwf::Tussenvoegsel);
    if (box == chkAchternaam) return m_boom.Tekstbestand(stwf::Achternaam);
    if (box == chkCode) return m_boom.Tekstbestand(stwf::Code);
    return nullptr;
}

// The direction comes from the store's present rule, not from the tick that the click has just
// changed. This works because the box mirrors the store before each click, so a click always means
// the opposite of the current rule.
void TDlgEigenschappen::HoofdletterKlik(QCheckBox* box)
{
    TxtFile<char16_t>* store = StoreVan(box);
    if (!store) return;
    if (!store->IsCaseSensitive()) {
        store->SetCaseSensitive(true);
    } else {
        QString paar;
        // A true result means that clashing texts were found, with an example of them in paar. The
        // store then keeps its rule and the user is told why.
        if (m_boom.MaakHoofdletterongevoelig(*store, paar)) {
            const char* gevonden = box == chkTussenvoegsel ? "Er zijn dubbele tussenvoegsels gevonden"
                                   : box == chkAchternaam  ? "Er zijn dubbele achternamen gevonden"
                                                           : "Er zijn dubbele codes gevonden";
            ShowInformation(Vertaal(QString::fromUtf8(gevonden)) + QStringLiteral(" (") + paar +
                            QStringLiteral("). ") +
                            Vertaal(QStringLiteral("Het uitschakelen van de hoofdlettergevoeligheid is nog niet mogelijk")));
        }
    }
    // The box shows the store's rule, whatever the click asked for.
    const QSignalBlocker stil(box);
    // After a refused switch the click has already cleared the box; this ticks it again.
    box->setChecked(store->IsCaseSensitive());
}

/*
 * Leads the user through six steps and writes the choices as a report description into the plug-in
 * folder; the report itself is not generated here. The constructor builds the pages, FormShow
 * fills in the defaults at the first showing, and StepNumber, from 1 to 6, then selects the page.
 * Changes to the controls end in CheckStap, which decides whether the next button is enabled.
 * Colours and font are kept in members and previewed by ToonStijl. On the last step
 * SchrijfBeschrijving takes a snapshot through Keuzes, closes the wizard, has WizardBeschrijving
 * make the text and saves it.
 */
#include "ui/rapporten/TFrmWizzard.h"

#include "base/FileOperations.h"
#include "base/Translate.h"
#include "platform/FileSystem.h"
#include "platform/IdleSlot.h"
#include "platform/StwError.h"
#include "settings/nsStirwenFolder.h"
#include "ui/TdlgQuestion.h"
#include "ui/VclColors.h"
#include "ui/WindowTools.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

namespace {

constexpr int kHelpContext = 11311000;

// The help paragraphs of each step, each one translated text.
const char* const kStapHelp[6][3] = {
    {"Met deze wizard kunt u beschrijvingen maken voor rapporten naar eigen specificatie. De op deze manier "
     "toegevoegde beschrijvingen kunnen later bij de 'Overige rapporten' worden geselecteerd.",
     "Kies hier de soort rapport. Een webpublicatie is een verzameling html-pagina's die u op internet kunt "
     "zetten.",
     nullptr},
    {"Geef hier de map op waarin de website gemaakt moet worden.",
     "Gebruik bij voorkeur voor elk sjabloon een nieuwe map, het liefst binnen de map 'Rapportuitvoer'. "
     "Bestaande bestanden in de map kunnen worden overschreven.",
     nullptr},
    {"Geef hier aan welk deel van uw totale bestand in het rapport moet komen. Standaard staat bij 'Deel van "
     "het bestand' een parenteel ingesteld.",
     "Met 'Voorgeslacht' en 'Nageslacht' kiest u de voorouders en de nakomelingen van de huidige persoon; "
     "met 'Mannen' of 'Vrouwen' alleen de mannelijke of de vrouwelijke lijn.",
     nullptr},
    {"De index met achternamen is een pagina met alle achternamen, elk met een verwijzing naar de personen "
     "met die naam.",
     "Daarnaast kan een index op beginletter(s) worden gemaakt: de namen worden dan verdeeld over de "
     "beginletters. Geef aan op hoeveel letters de index wordt verdeeld.",
     nullptr},
    {"Met de knoppen kiest u de kleuren van de publicatie: de letters, de verwijzingen, de bezochte "
     "verwijzingen, een verwijzing onder de muis, de achtergrond van de tekst en de kleur van het blad.",
     "Met 'Tekst' kiest u het lettertype en de lettergrootte.", nullptr},
    {"Geef de naam op waaronder het rapport bij 'Overige rapporten' komt te staan.",
     "Er wordt alleen een beschrijving gemaakt. Het rapport zelf genereert u daarna onder 'Overige "
     "rapporten', zo vaak als u wilt.",
     nullptr},
};

// One demo line per entry, in the order of the kleuren array in ToonStijl: line i takes colour i.
// Change the order in both places or the sample shows the wrong colours.
const char* const kDemoRegels[4] = {"Tekst", "Link", "Bezocht", "Muis-over"};

// Makes a button at a fixed place, owned by ouder. Auto-default is off so that Enter does not go
// to whichever button has the focus but stays with WizzardVolgend, the default button.
QPushButton* Knop(QWidget* ouder, const char* naam, const char* tekst, int x, int y, int b, int h)
{
    auto* knop = new QPushButton(QString::fromUtf8(tekst), ouder);
    knop->setObjectName(QString::fromLatin1(naam));
    knop->setAutoDefault(false);
    knop->setGeometry(x, y, b, h);
    return knop;
}

// One maker for radio buttons and check boxes: T needs a constructor taking a text and a parent.
// The height is fixed at 17, so captions must fit on one line.
template <class T> T* Keuze(QWidget* ouder, const char* naam, const char* tekst, int x, int y, int b)
{
    auto* keuze = new T(QString::fromUtf8(tekst), ouder);
    keuze->setObjectName(QString::fromLatin1(naam));
    keuze->setGeometry(x, y, b, 17);
    return keuze;
}

QLabel* Label(QWidget* ouder, const char* naam, const char* tekst, int x, int y, int b)
{
    auto* label = new QLabel(QString::fromUtf8(tekst), ouder);
    label->setObjectName(QString::fromLatin1(naam));
    label->setGeometry(x, y, b, 16);
    return label;
}

// A one-line notice under a step's controls; empty while there is nothing to say.
QLabel* Melding(QWidget* ouder, const char* naam, int x, int y, int b)
{
    QLabel* label = Label(ouder, naam, "", x, y, b);
    label->setWordWrap(true);
    // Twice the height that Label gives, so that a wrapped message has room for a second line.
    label->resize(b, 32);
    label->setStyleSheet(QStringLiteral("color: #C00000;"));
    return label;
}

} // namespace

TFrmWizzard::TFrmWizzard(QWidget* owner) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("FrmWizzard"));
    setWindowTitle(QStringLiteral("Rapportage wizard"));
    BorderStyle = bsDialog;
    ZetHelpContext(this, kHelpContext);
    // The left column is wide enough for its longest caption ("Genereer ook index
    // op beginletter(s)") at every font size; the step help stands to its right.
    ZetClientSize(544, 325);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(8, 8, 528, 272);
    // The names are not in step order: step 5 is TabSheet8 and step 6 is TabSheet7. Code must go
    // by the index, which is the step number less one and is shared by TabSheet, StapGroep,
    // StapMemo and kStapHelp.
    const char* const bladen[6] = {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4", "TabSheet8", "TabSheet7"};
    const char* const memos[6] = {"webstep1", "webstep2", "Memo2", "webstep4", "Memo3", "wepstep7"};
    for (int i = 0; i < 6; ++i) {
        // Made without a parent; addTab below hands the page to the tab widget, which owns it from
        // then on.
        TabSheet[i] = new QWidget();
        TabSheet[i]->setObjectName(QString::fromLatin1(bladen[i]));
        ZetVclClassName(TabSheet[i], QStringLiteral("TTabSheet"));
        PageControl1->addTab(TabSheet[i], QString::fromLatin1(bladen[i]));
        StapGroep[i] = new QGroupBox(QStringLiteral("Stap %1").arg(i + 1), TabSheet[i]);
        StapGroep[i]->setObjectName(QStringLiteral("Stap%1").arg(i + 1));
        StapGroep[i]->setGeometry(310, 4, 206, 236);
        StapMemo[i] = new QPlainTextEdit(StapGroep[i]);
        StapMemo[i]->setObjectName(QString::fromLatin1(memos[i]));
        StapMemo[i]->setReadOnly(true);
        StapMemo[i]->setGeometry(8, 20, 190, 206);
        // Filled with its translated help on every paint.
        ZetTag(StapMemo[i], 1);
    }

    // Step 1: the kind of report.
    SoortRapport = new QGroupBox(QStringLiteral("Soort rapport"), TabSheet[0]);
    SoortRapport->setObjectName(QStringLiteral("SoortRapport"));
    SoortRapport->setGeometry(8, 4, 294, 60);
    SoortWeb = Keuze<QRadioButton>(SoortRapport, "SoortWeb", "Webpublicaties", 12, 24, 200);
    SoortWeb->setToolTip(QStringLiteral("Genereer html voor publicatie op internet"));
    connect(SoortWeb, &QRadioButton::clicked, this, [this] { SoortWebClick(); });

    // Step 2: the target folder.
    PlaatsLabel = Label(TabSheet[1], "PlaatsLabel", "Map waar de website moet komen", 8, 8, 294);
    PlaatsMap = new QLineEdit(TabSheet[1]);
    PlaatsMap->setObjectName(QStringLiteral("PlaatsMap"));
    PlaatsMap->setGeometry(8, 28, 266, 21);
    // Connected before PlaatsMelding, NaamMelding and WizzardVolgend exist, while CheckStap uses
    // all three. Give PlaatsMap no text in the constructor: textChanged would reach CheckStap too
    // early. FormShow fills it in once everything is there.
    connect(PlaatsMap, &QLineEdit::textChanged, this, [this] { PlaatsMapChange(); });
    PlaatsMapKnop = Knop(TabSheet[1], "PlaatsMapKnop", "...", 278, 28, 24, 21);
    connect(PlaatsMapKnop, &QPushButton::clicked, this, [this] { PlaatsMapKnopClick(); });
    PlaatsGenereer = Keuze<QCheckBox>(TabSheet[1], "PlaatsGenereer", "Maak de map aan indien nodig", 8, 58, 294);
    PlaatsGenereer->setToolTip(QStringLiteral("Als de map niet bestaat kan hij automatisch gemaakt worden."));
    connect(PlaatsGenereer, &QCheckBox::clicked, this, [this] { PlaatsGenereerClick(); });
    // More than a display: CheckStap reads this label back, and an empty text means the folder is
    // accepted.
    PlaatsMelding = Melding(TabSheet[1], "PlaatsMelding", 8, 84, 294);

    // Step 3: the range.
    BereikGroep = new QGroupBox(QStringLiteral("Bereik en selectie"), TabSheet[2]);
    BereikGroep->setObjectName(QStringLiteral("BereikGroep"));
    BereikGroep->setGeometry(8, 4, 294, 232);
    BereikVolledig = Keuze<QRadioButton>(BereikGroep, "BereikVolledig", "Volledig bestand", 12, 22, 200);
    BereikDeel = Keuze<QRadioButton>(BereikGroep, "BereikDeel", "Deel van het bestand", 12, 44, 200);
    BereikVoor = Keuze<QCheckBox>(BereikGroep, "BereikVoor", "Voorgeslacht", 32, 66, 180);
    BereikNa = Keuze<QCheckBox>(BereikGroep, "BereikNa", "Nageslacht", 32, 88, 180);
    // The three lines form a group of their own, apart from the three ranges.
    BereikLijnen = new QWidget(BereikGroep);
    BereikLijnen->setObjectName(QStringLiteral("BereikLijnen"));
    BereikLijnen->setGeometry(32, 108, 184, 68);
    // Radio buttons exclude one another within one parent widget. Placed directly in BereikGroep,
    // choosing "Mannen" would switch off "Deel van het bestand".
    BereikMan = Keuze<QRadioButton>(BereikLijnen, "BereikMan", "Mannen", 0, 2, 180);
    BereikVrouw = Keuze<QRadioButton>(BereikLijnen, "BereikVrouw", "Vrouwen", 0, 24, 180);
    BereikBeide = Keuze<QRadioButton>(BereikLijnen, "BereikBeide", "Beide lijnen", 0, 46, 180);
    BereikPersoon = Keuze<QRadioButton>(BereikGroep, "BereikPersoon", "Alleen huidige persoon", 12, 184, 200);
    // The clicked signal follows the user's action and not setChecked. FormShow therefore sets the
    // enabled states of the dependent controls itself.
    connect(BereikVolledig, &QRadioButton::clicked, this, [this] { BereikVolledigClick(); });
    connect(BereikDeel, &QRadioButton::clicked, this, [this] { BereikDeelClick(); });
    connect(BereikPersoon, &QRadioButton::clicked, this, [this] { BereikPersoonClick(); });
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{BereikVoor, BereikNa, BereikMan, BereikVrouw,
                                                                      BereikBeide})
        connect(b, &QAbstractButton::clicked, this, [this] { CheckStap(); });

    // Step 4: the indexes.
    ExtraGroep = new QGroupBox(QStringLiteral("Extra componenten"), TabSheet[3]);
    ExtraGroep->setObjectName(QStringLiteral("ExtraGroep"));
    ExtraGroep->setGeometry(8, 4, 294, 110);
    ExtraNaam = Keuze<QCheckBox>(ExtraGroep, "ExtraNaam", "Genereer index met achternamen", 12, 22, 278);
    ExtraHoofd = Keuze<QCheckBox>(ExtraGroep, "ExtraHoofd", "Genereer ook index op beginletter(s)", 12, 46, 278);
    ExtraMet = Label(ExtraGroep, "ExtraMet", "Met", 32, 74, 28);
    ExtraLetters = new QSpinBox(ExtraGroep);
    ExtraLetters->setObjectName(QStringLiteral("ExtraLetters"));
    // Bounds the number of index letters to 1 through 3, also for typed input.
    ExtraLetters->setRange(1, 3);
    ExtraLetters->setGeometry(62, 70, 44, 22);
    ExtraLettersLabel = Label(ExtraGroep, "ExtraLettersLabel", "letters", 112, 74, 60);
    connect(ExtraNaam, &QCheckBox::clicked, this, [this] { ExtraNaamClick(); });
    connect(ExtraHoofd, &QCheckBox::clicked, this, [this] { ExtraHoofdClick(); });

    // Step 5: colours and font.
    StijlGroep = new QGroupBox(QStringLiteral("Kleur en vorm"), TabSheet[4]);
    StijlGroep->setObjectName(QStringLiteral("StijlGroep"));
    StijlGroep->setGeometry(8, 4, 294, 232);
    Demoblad = new QTextEdit(StijlGroep);
    Demoblad->setObjectName(QStringLiteral("Demoblad"));
    Demoblad->setReadOnly(true);
    Demoblad->setGeometry(8, 20, 100, 108);
    // Made after Demoblad under the same parent, so it lies on top of it. It runs from 20 to 96
    // across and from 44 to 120 down, inside the sheet's 8 to 108 and 20 to 128, and so looks like
    // a text block on a page.
    demotekst = new QTextEdit(StijlGroep);
    demotekst->setObjectName(QStringLiteral("demotekst"));
    demotekst->setReadOnly(true);
    demotekst->setGeometry(20, 44, 76, 76);
    for (QTextEdit* demo : {Demoblad, demotekst}) {
        demo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        demo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        demo->setFocusPolicy(Qt::NoFocus);
        ZetTag(demo, 1);
    }
    StijlTekst = Knop(StijlGroep, "StijlTekst", "Tekst", 116, 20, 100, 25);
    StijlLink = Knop(StijlGroep, "StijlLink", "Link", 116, 50, 100, 25);
    StijlVisited = Knop(StijlGroep, "StijlVisited", "Bezocht", 116, 80, 100, 25);
    StijlHover = Knop(StijlGroep, "StijlHover", "Muis-Over", 116, 110, 100, 25);
    StijlAchtergrond = Knop(StijlGroep, "StijlAchtergrond", "Achtergrond", 116, 140, 100, 25);
    StijlAchtergrond2 = Knop(StijlGroep, "StijlAchtergrond2", "Bladkleur", 116, 170, 100, 25);
    connect(StijlTekst, &QPushButton::clicked, this, [this] { StijlTekstClick(); });
    connect(StijlLink, &QPushButton::clicked, this, [this] { StijlLinkClick(); });
    connect(StijlVisited, &QPushButton::clicked, this, [this] { StijlVisitedClick(); });
    connect(StijlHover, &QPushButton::clicked, this, [this] { StijlHoverClick(); });
    connect(StijlAchtergrond, &QPushButton::clicked, this, [this] { StijlAchtergrondClick(); });
    connect(StijlAchtergrond2, &QPushButton::clicked, this, [this] { StijlAchtergrond2Click(); });

    // Step 6: the name.
    NaamLabel = Label(TabSheet[5], "NaamLabel", "Naam onder 'Overige rapporten':", 8, 8, 294);
    NaamMenuNaam = new QLineEdit(TabSheet[5]);
    NaamMenuNaam->setObjectName(QStringLiteral("NaamMenuNaam"));
    NaamMenuNaam->setGeometry(8, 28, 294, 21);
    connect(NaamMenuNaam, &QLineEdit::textChanged, this, [this] { NaamMenuNaamChange(); });
    NaamMelding = Melding(TabSheet[5], "NaamMelding", 8, 56, 294);

    WizzardPrevious = Knop(this, "WizzardPrevious", "Vorige", 296, 292, 75, 25);
    WizzardVolgend = Knop(this, "WizzardVolgend", "Volgende", 376, 292, 75, 25);
    WizzardStop = Knop(this, "WizzardStop", "Annuleer", 456, 292, 75, 25);
    WizzardVolgend->setDefault(true);
    connect(WizzardPrevious, &QPushButton::clicked, this, [this] { WizzardPreviousClick(); });
    connect(WizzardVolgend, &QPushButton::clicked, this, [this] { WizzardVolgendClick(); });
    // Closes the wizard with nothing written; the file is made in SchrijfBeschrijving alone.
    connect(WizzardStop, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // Both dialogs are made once and reused. The handlers load the current colour or font into
    // them before each use, because a dialog still holds what was chosen in it last.
    ColorDialog1 = new QColorDialog(this);
    ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
    FontDialog2 = new QFontDialog(this);
    FontDialog2->setObjectName(QStringLiteral("FontDialog2"));
    // The design font of the dialog, until the wizard is shown.
    QFont ontwerp(QStringLiteral("Microsoft Sans Serif"));
    ontwerp.setPixelSize(13);
    FontDialog2->setCurrentFont(ontwerp);
    m_font = ontwerp;

    // Comes after all controls are made, since it uses the tab bar of PageControl1.
    FormCreate();
    StyleForm();
}

void TFrmWizzard::FormCreate()
{
    PageControl1->tabBar()->hide();
    // TColor keeps blue in the high byte and red in the low one. So 0xFF0000 for links is blue,
    // 0x0000FF under the mouse is red, and 0xCCFFFF is a light yellow with full red and green.
    TextColour = 0x000000;
    HoverColour = 0x0000FF;
    LinkColour = 0xFF0000;
    VisitedColour = 0x990000;
    BackgroundColour = 0xCCFFFF;
    PageColour = 0x99FFFF;
}

void TFrmWizzard::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    // The defaults go in at the first showing only; hiding and showing the wizard again keeps the
    // user's choices and step.
    if (!m_getoond) {
        m_getoond = true;
        FormShow();
    }
}

void TFrmWizzard::paintEvent(QPaintEvent* event)
{
    // Run before the base class paints, so that the help follows a change of language at the next
    // paint. StapHelp changes a memo just when its text differs, otherwise each paint would ask
    // for another.
    StapHelp();
    StirwenForm::paintEvent(event);
}

void TFrmWizzard::FormShow()
{
    // 1. The demo lines, and the font the font dialog holds now (still its design font).
    demotekst->clear();
    QTextCursor cursor(demotekst->document());
    for (int i = 0; i < 4; ++i) {
        // A cleared document still has one empty block, so the first line goes into that and the
        // other three each get a new one. ToonStijl counts on one block per line.
        if (i > 0) cursor.insertBlock();
        cursor.insertText(Vertaal(QString::fromLatin1(kDemoRegels[i])));
    }
    Demoblad->setPlainText(Vertaal(QStringLiteral("Demoblad")));
    // The font dialog's design font as designed (the dialog itself reports the
    // font the system resolves it to).
    QFont ontwerp(QStringLiteral("Microsoft Sans Serif"));
    ontwerp.setPixelSize(13);
    demotekst->setFont(ontwerp);
    Demoblad->setFont(ontwerp);
    // 2. - 5.
    SoortWeb->setChecked(true);
    PlaatsGenereer->setChecked(true);
    // The new text runs CheckStap through textChanged while StepNumber may not be set yet. The
    // CheckStap call at the end of this method settles the button.
    PlaatsMap->setText(nsStirwenFolder::WizardOutputFolder());
    BereikVolledig->setChecked(true);
    BereikVoor->setChecked(false);
    // Ticked although disabled below: when the user picks "Deel van het bestand", descendants
    // along both lines are already chosen.
    BereikNa->setChecked(true);
    BereikBeide->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{BereikVoor, BereikNa, BereikMan, BereikVrouw, BereikBeide})
        w->setEnabled(false);
    ExtraNaam->setChecked(false);
    ExtraNaam->setEnabled(true);
    ExtraHoofd->setChecked(false);
    ExtraHoofd->setEnabled(false);
    ExtraLetters->setValue(1);
    ExtraLetters->setEnabled(false);
    // 6. The publication font.
    m_font = QFont(QStringLiteral("Tahoma"));
    m_font.setPointSize(10);
    FontDialog2->setCurrentFont(m_font);
    // The text colour for the description until StijlTekstClick replaces it by the user's choice.
    FontColour = clWindowText;
    // 7. - 8.
    NaamMenuNaam->setEnabled(true);
    WizzardPrevious->setEnabled(false);
    WizzardVolgend->setText(Vertaal(QStringLiteral("Volgende")));
    // Must precede the calls below: ToonStap takes the page from it and CheckStap the rule to
    // apply.
    StepNumber = 1;
    ToonStap();
    CheckStap();
    ToonStijl();
    StapHelp();
}

void TFrmWizzard::ToonStap()
{
    // Turns the step into a page index: step 3 gives index 2. The clamp keeps an out-of-range step
    // within the arrays, though the title shows StepNumber as it is.
    const int i = std::clamp(StepNumber, 1, 6) - 1;
    StapGroep[i]->setTitle(Vertaal(QStringLiteral("Stap")) + u' ' + QString::number(StepNumber));
    PageControl1->setCurrentIndex(i);
}

void TFrmWizzard::CheckStap()
{
    // Starts from disabled; the case for the current step may then enable the button. This method
    // has to run after each change of step or input, or the button keeps the answer to an earlier
    // state.
    WizzardVolgend->setEnabled(false);
    // Both notices are refreshed on every step, since cases 2 and 6 read their rule from the label
    // text instead of asking again.
    PlaatsMelding->setText(MapBezwaarTekst());
    NaamMelding->setText(WizardBeschrijving::NaamBezwaar(NaamMenuNaam->text()));
    switch (StepNumber) {
    case 1: WizzardVolgend->setEnabled(SoortWeb->isChecked()); break;
    case 2: WizzardVolgend->setEnabled(PlaatsMelding->text().isEmpty()); break;
    case 3:
        WizzardVolgend->setEnabled(BereikVolledig->isChecked() || BereikDeel->isChecked() ||
                                   BereikPersoon->isChecked());
        break;
    case 6:
        // A name of spaces alone counts as empty here, whatever the notice says about it.
        WizzardVolgend->setEnabled(!NaamMenuNaam->text().trimmed().isEmpty() && NaamMelding->text().isEmpty());
        break;
    // Steps 4 and 5, the indexes and the style, have a usable value at all times and never hold
    // the user up.
    default: WizzardVolgend->setEnabled(true); break;
    }
}

QString TFrmWizzard::MapBezwaarTekst() const
{
    return WizardBeschrijving::MapBezwaar(PlaatsMap->text());
}

void TFrmWizzard::WizzardVolgendClick()
{
    // Guards calls made directly to this method; a disabled button sends no click of its own.
    if (!WizzardVolgend->isEnabled()) return;
    if (StepNumber >= 6) {
        const QString naam = NaamMenuNaam->text().trimmed();
        // Tests the name once more in its trimmed form, because that is the form the file name is
        // made from, while CheckStap put the text as typed to NaamBezwaar.
        if (naam.isEmpty() || !WizardBeschrijving::NaamBezwaar(naam).isEmpty()) return;
        // The file name is added without a separator, so the folder must end in one.
        const QString doel = nsStirwenFolder::PluginFolder() + WizardBeschrijving::Bestandsnaam(naam);
        // QFileInfo::exists follows a symbolic link and reports false when its target is gone. The
        // second test makes such a dangling link count as an existing description too.
        if (QFileInfo::exists(doel) || QFileInfo(doel).isSymLink()) {
            const QString vraag = Vertaal(QStringLiteral("Sjabloon")) + u' ' + naam +
                                  Vertaal(QStringLiteral(" bestaat al, overschrijven?"));
            // Any answer but 6 refuses the overwrite: the name is cleared and the wizard stays on
            // step 6 until another name is typed.
            if (AskQuestion(vraag) != 6) {
                WizzardVolgend->setEnabled(false);
                NaamMenuNaam->clear();
                return;
            }
        }
        SchrijfBeschrijving();
        return;
    }
    // The step goes up first, then the page and the captions follow it, and CheckStap comes last
    // to judge the new step.
    ++StepNumber;
    ToonStap();
    WizzardPrevious->setEnabled(true);
    // Going from step 5 to 6 changes the caption to "OK"; the next click then writes the
    // description.
    WizzardVolgend->setText(StepNumber == 6 ? Vertaal(QStringLiteral("OK")) : Vertaal(QStringLiteral("Volgende")));
    CheckStap();
}

void TFrmWizzard::WizzardPreviousClick()
{
    if (StepNumber <= 1) return;
    --StepNumber;
    ToonStap();
    WizzardPrevious->setEnabled(StepNumber > 1);
    // Going back ends at step 5 at most, so the caption can be set without looking at the step.
    WizzardVolgend->setText(Vertaal(QStringLiteral("Volgende")));
    CheckStap();
}

void TFrmWizzard::SoortWebClick() { CheckStap(); }
void TFrmWizzard::PlaatsMapChange() { CheckStap(); }
void TFrmWizzard::PlaatsGenereerClick() { CheckStap(); }
void TFrmWizzard::NaamMenuNaamChange() { CheckStap(); }

void TFrmWizzard::PlaatsMapKnopClick()
{
    // Goes in as the folder to start from and comes out as the chosen one; after a cancel the edit
    // field is left alone.
    QString map = PlaatsMap->text();
    if (SelectFolderDialog(this, map)) PlaatsMap->setText(map);
    CheckStap();
}

// Disables the choices that belong to a part of the file but leaves their ticks. Switching back to
// "Deel van het bestand" shows them as they were, and Keuzes reads them even while disabled.
void TFrmWizzard::BereikVolledigClick()
{
    for (QWidget* w : std::initializer_list<QWidget*>{BereikVoor, BereikNa, BereikMan, BereikVrouw, BereikBeide})
        w->setEnabled(false);
    CheckStap();
}

void TFrmWizzard::BereikDeelClick()
{
    for (QWidget* w : std::initializer_list<QWidget*>{BereikVoor, BereikNa, BereikMan, BereikVrouw, BereikBeide})
        w->setEnabled(true);
    CheckStap();
}

void TFrmWizzard::BereikPersoonClick()
{
    // One person needs no ancestors, descendants or lines either, so the same controls are
    // disabled.
    BereikVolledigClick();
}

void TFrmWizzard::ExtraNaamClick()
{
    if (ExtraNaam->isChecked()) {
        ExtraHoofd->setEnabled(true);
        // The letter count follows the tick of ExtraHoofd, which survives being disabled. With
        // both boxes ticked, clearing and ticking ExtraNaam again brings the letter count back as
        // well.
        ExtraLetters->setEnabled(ExtraHoofd->isChecked());
    } else {
        ExtraHoofd->setEnabled(false);
        ExtraLetters->setEnabled(false);
    }
    CheckStap();
}

void TFrmWizzard::ExtraHoofdClick()
{
    if (ExtraHoofd->isChecked()) {
        ExtraLetters->setEnabled(true);
        // An index by first letters goes together with the surname index. Setting the tick in code
        // sends no clicked signal, so ExtraNaamClick does not run from here.
        ExtraNaam->setChecked(true);
    } else {
        ExtraLetters->setEnabled(false);
    }
    CheckStap();
}

// Lets the user change one colour member, passed by reference. Accepting stores the colour and
// redraws the demo; cancelling returns false with kleur untouched.
bool TFrmWizzard::KiesKleur(TColor& kleur)
{
    ColorDialog1->setCurrentColor(TColorToQColor(kleur));
    if (ColorDialog1->exec() != QDialog::Accepted) return false;
    kleur = QColorToTColor(ColorDialog1->selectedColor());
    ToonStijl();
    return true;
}

void TFrmWizzard::StijlLinkClick() { KiesKleur(LinkColour); }
void TFrmWizzard::StijlVisitedClick() { KiesKleur(VisitedColour); }
void TFrmWizzard::StijlHoverClick() { KiesKleur(HoverColour); }
void TFrmWizzard::StijlAchtergrondClick() { KiesKleur(BackgroundColour); }
void TFrmWizzard::StijlAchtergrond2Click() { KiesKleur(PageColour); }

void TFrmWizzard::StijlTekstClick()
{
    // Puts the current font back into the dialog, which may still hold one picked earlier and then
    // cancelled.
    FontDialog2->setCurrentFont(m_font);
    if (FontDialog2->exec() != QDialog::Accepted) return;
    m_font = FontDialog2->selectedFont();
    // The whole demo text and both boxes take the font.
    QTextCursor alles(demotekst->document());
    alles.select(QTextCursor::Document);
    QTextCharFormat vorm;
    vorm.setFont(m_font);
    // A merge replaces just the properties set in vorm, so the four demo lines keep their own
    // colours while they take the font.
    alles.mergeCharFormat(vorm);
    demotekst->setFont(m_font);
    Demoblad->setFont(m_font);
    // The font dialog has no colour of its own: the publication's text colour is
    // chosen right after it. Cancelling that keeps the font and the old colour.
    ColorDialog1->setCurrentColor(TColorToQColor(FontColour));
    if (ColorDialog1->exec() == QDialog::Accepted) FontColour = QColorToTColor(ColorDialog1->selectedColor());
    // Both boxes show the text in the font's colour; the demo lines then take
    // their own colours again.
    vorm = QTextCharFormat();
    // The format was emptied first, so this merge carries the colour alone and leaves the font of
    // the text as it is.
    vorm.setForeground(TColorToQColor(FontColour));
    alles.mergeCharFormat(vorm);
    QTextCursor blad(Demoblad->document());
    blad.select(QTextCursor::Document);
    blad.mergeCharFormat(vorm);
    // The merge above gave all demo lines the one text colour; this gives each line its own again.
    ToonStijl();
}

void TFrmWizzard::ToonStijl()
{
    const auto achtergrond = [](QTextEdit* vak, TColor kleur) {
        QPalette p = vak->palette();
        // A text edit fills its viewport with the Base colour of its palette, so that is the role
        // to change.
        p.setColor(QPalette::Base, TColorToQColor(kleur));
        vak->setPalette(p);
        vak->viewport()->setAutoFillBackground(true);
    };
    achtergrond(Demoblad, PageColour);
    achtergrond(demotekst, BackgroundColour);
    const TColor kleuren[4] = {TextColour, LinkColour, VisitedColour, HoverColour};
    QTextBlock blok = demotekst->document()->begin();
    // The validity test ends the loop early when the document has fewer than four blocks, as it
    // does before FormShow has filled it.
    for (int i = 0; i < 4 && blok.isValid(); ++i, blok = blok.next()) {
        QTextCursor regel(blok);
        // Stretches the selection from the start of the block to its end, so the colour covers
        // this line and not the next.
        regel.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat vorm;
        vorm.setForeground(TColorToQColor(kleuren[i]));
        regel.mergeCharFormat(vorm);
    }
}

void TFrmWizzard::StapHelp()
{
    // Builds the help of all six steps from kStapHelp, skipping the null entries that fill up the
    // rows, with an empty line between paragraphs.
    for (int i = 0; i < 6; ++i) {
        QStringList alineas;
        for (const char* alinea : kStapHelp[i])
            if (alinea) alineas << Vertaal(QString::fromUtf8(alinea));
        const QString tekst = alineas.join(QStringLiteral("\n\n"));
        // Setting equal text again would put the memo back at its start and call for a new paint,
        // and this runs from paintEvent.
        if (StapMemo[i]->toPlainText() != tekst) StapMemo[i]->setPlainText(tekst);
    }
}

// Copies the state of the controls and style members into one value. SchrijfBeschrijving works
// from such a copy, so the choices stay fixed once the wizard has closed.
WizardKeuzes TFrmWizzard::Keuzes() const
{
    WizardKeuzes k;
    k.map = PlaatsMap->text();
    k.genereer = PlaatsGenereer->isChecked();
    // The three ranges exclude one another, so at most one test holds; Geen covers the state in
    // which none is chosen.
    if (BereikVolledig->isChecked())
        k.bereik = WizardKeuzes::Bereik::Volledig;
    else if (BereikDeel->isChecked())
        k.bereik = WizardKeuzes::Bereik::Deel;
    else if (BereikPersoon->isChecked())
        k.bereik = WizardKeuzes::Bereik::Persoon;
    else
        k.bereik = WizardKeuzes::Bereik::Geen;
    k.voorgeslacht = BereikVoor->isChecked();
    k.nageslacht = BereikNa->isChecked();
    k.lijn = BereikMan->isChecked()     ? WizardKeuzes::Lijn::Mannen
             : BereikVrouw->isChecked() ? WizardKeuzes::Lijn::Vrouwen
                                        : WizardKeuzes::Lijn::Beide;
    // A check of a disabled box still counts, as the user left it.
    k.extraNaam = ExtraNaam->isChecked();
    k.extraHoofd = ExtraHoofd->isChecked();
    // The number as text without prefix, suffix or surrounding spaces, for example "2".
    k.letters = ExtraLetters->cleanText();
    k.linkKleur = LinkColour;
    k.bezochtKleur = VisitedColour;
    k.muisKleur = HoverColour;
    k.achtergrondKleur = BackgroundColour;
    k.bladKleur = PageColour;
    k.letterKleur = FontColour;
    k.lettertype = m_font.family();
    // A QFont whose size was set in pixels reports a point size of -1, as the design font of the
    // constructor does. The description then gets 10.
    k.lettergrootte = m_font.pointSize() > 0 ? m_font.pointSize() : 10;
    return k;
}

// Runs the function of the same name in WizardBeschrijving with the choices as they stand at this
// call. The caller's tekst goes in by reference, and the result says whether the part succeeded.
bool TFrmWizzard::SchrijfDeel(QString& tekst, const QString& extensie, const QString& naam, const QString& modus,
                              const QString& deel)
{
    WizardBeschrijving::Uitkomst uitkomst;
    const bool gelukt = WizardBeschrijving::SchrijfDeel(tekst, extensie, naam, modus, deel, Keuzes(),
                                                        nsStirwenFolder::WizardTemplatesFolder(), uitkomst);
    // Messages are shown whatever the result, so a part that succeeded may still report something.
    for (const QString& fout : uitkomst.fouten)
        ShowError(fout);
    return gelukt;
}

void TFrmWizzard::SchrijfBeschrijving()
{
    // The folder shown with its delimiter, as it goes into the description.
    QString map = PlaatsMap->text();
    // Either slash counts as a delimiter: "D:/site" becomes "D:/site/", while a path ending in a
    // backslash and an empty one stay as they are. It has to come before Keuzes, which reads the
    // folder from this field.
    if (!map.isEmpty() && !map.endsWith(u'/') && !map.endsWith(u'\\')) PlaatsMap->setText(map + u'/');
    const WizardKeuzes keuzes = Keuzes();
    const QString naam = NaamMenuNaam->text().trimmed();
    // No idle work while the description is written: the main window attaches
    // its handler again at its next person display. The wizard closes; its
    // modal loop ends when this returns.
    ClearIdleHandler(IdleHandlerOwner());
    done(mrOk);

    const QString plugins = nsStirwenFolder::PluginFolder();
    // Also succeeds when the folder is already there. From here on the wizard is closed, so each
    // failure shows a message and returns, leaving the steps below undone.
    if (!QDir().mkpath(plugins)) {
        ShowError(Vertaal(QStringLiteral("De map ")) + plugins + Vertaal(QStringLiteral(" kan niet worden gecreeerd")));
        return;
    }
    const QString doel = plugins + WizardBeschrijving::Bestandsnaam(naam);
    // The whole text is made in memory before the target is touched; a failure at this point
    // therefore costs no existing file.
    const WizardBeschrijving::Uitkomst uitkomst =
        WizardBeschrijving::Maak(keuzes, nsStirwenFolder::WizardTemplatesFolder());
    if (!uitkomst.gelukt) {
        // The older description of that name stays as it was.
        for (const QString& fout : uitkomst.fouten)
            ShowError(fout);
        return;
    }
    try {
        // The description is stored as UTF-8. A StwError becomes a message that explains the
        // failure for this file; the success message below is then not reached.
        WriteFileAtomic(doel, uitkomst.tekst.toUtf8());
    } catch (const StwError&) {
        ShowError(ExplainOpenError(doel, QString(), plugins));
        return;
    }
    ShowInformation(Vertaal(
        QStringLiteral("Rapportbeschrijving is klaar. Genereer dit rapport onder 'Overige rapporten'.")));
}

void TFrmWizzard::ApplyReadOnly(QObject*)
{
    // The wizard writes no tree: its choices stay open in read-only mode.
}

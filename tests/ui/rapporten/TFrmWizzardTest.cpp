// The report wizard offscreen: its steps and buttons, the enabling of "Volgende",
// the range and index choices, colours and font through their dialogs, the
// names and folders it refuses, the overwrite question, and the description it
// writes into the plug-in folder from the parts of the program's wizard folder.

#include "ui/rapporten/TFrmWizzard.h"

#include "platform/IdleSlot.h"
#include "settings/SettingsFixture.h"
#include "support/BronMap.h"
#include "support/ModalAnswerer.h"
#include "ui/TdlgQuestion.h"
#include "ui/VclColors.h"
#include "ui/WhenModal.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QDirIterator>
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
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Folder of the wizard parts in the source tree, with the closing slash. SetUp copies its files
// from here, so that a test can remove or change a part without touching the delivered ones.
QString Geleverd()
{
    return BronMap() + QStringLiteral("/resources/Stirwen-sjablonen/Wizard/");
}

// Gives each test a freshly shown wizard, its own copy of the parts and a hook that answers
// questions without opening a window. Tests drive the dialog through its public controls and then
// read Keuzes(), the files in the plug-in folder or m_meldingen.
class TFrmWizzardTest : public SettingsFixture
{
protected:
    // Parts and hook are in place before the wizard is made, so nothing the dialog does can meet
    // an empty wizard folder or open a real question. A part that cannot be copied ends SetUp;
    // gtest then skips the test body but still runs TearDown.
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The program's wizard parts, as installed.
        m_wizardMap = m_dir.MakeDir(QStringLiteral("program/Stirwen-sjablonen/Wizard")) + u'/';
        // Only the files directly in the folder are taken, since the iterator gets no flag for
        // subfolders. The order does not matter, because each file keeps its own name.
        QDirIterator it(Geleverd(), QDir::Files);
        while (it.hasNext()) {
            const QString bron = it.next();
            ASSERT_TRUE(QFile::copy(bron, m_wizardMap + QFileInfo(bron).fileName()));
        }
        // Stores the text of each question or message in the order asked and answers with
        // m_antwoord. The hook keeps a pointer to this fixture, so it must not outlive it. A test
        // that needs the real question window puts an empty hook in its place.
        m_vorigeHook = ZetQuestionDialogHook([this](const QuestionRequest& vraag) {
            m_meldingen << vraag.text;
            return QuestionAnswer{m_antwoord, false};
        });
        w = std::make_unique<TFrmWizzard>();
        w->show();
    }
    // The reverse of SetUp: the dialog goes first, while the hook still works, then the previous
    // hook returns, and only then does the base clean up the settings and folders that both may
    // use.
    void TearDown() override
    {
        w.reset();
        ZetQuestionDialogHook(m_vorigeHook);
        SettingsFixture::TearDown();
    }

    // Through the steps up to the given one with "Volgende".
    void NaarStap(int stap)
    {
        // Goes forward only: a step at or below the current one clicks nothing. The assertion
        // inside the loop is needed because click() does nothing on a disabled button, so without
        // it the loop would never end. It leaves this helper only; the calling test goes on from
        // the step reached.
        while (w->StepNumber < stap) {
            ASSERT_TRUE(w->WizzardVolgend->isEnabled()) << "step " << w->StepNumber;
            w->WizzardVolgend->click();
        }
    }
    // Full path of a description in the plug-in folder. The name is given with its extension, such
    // as "Mijn site.qsj".
    QString Doel(const QString& naam) const { return nsStirwenFolder::PluginFolder() + naam; }

    std::unique_ptr<TFrmWizzard> w;
    QString m_wizardMap;
    // Texts that reached the hook, oldest first. Tests compare the whole list, so an unexpected
    // extra message fails too.
    QStringList m_meldingen;
    // With this answer the overwrite question lets the writer go on, which
    // AMissingPartKeepsTheOlderDescription relies on.
    int m_antwoord = 6;
    QuestionDialogHook m_vorigeHook;
};

TEST_F(TFrmWizzardTest, ShowsStepOneWithTheDefaultChoices)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Rapportage wizard"));
    EXPECT_EQ(w->StepNumber, 1);
    EXPECT_FALSE(w->PageControl1->tabBar()->isVisible());
    EXPECT_EQ(w->PageControl1->currentWidget(), w->TabSheet[0]);
    EXPECT_TRUE(w->SoortWeb->isChecked());
    EXPECT_TRUE(w->PlaatsGenereer->isChecked());
    EXPECT_EQ(w->PlaatsMap->text(), nsStirwenFolder::WizardOutputFolder());
    EXPECT_TRUE(w->BereikVolledig->isChecked());
    EXPECT_TRUE(w->BereikNa->isChecked());
    EXPECT_FALSE(w->BereikVoor->isChecked());
    EXPECT_TRUE(w->BereikBeide->isChecked());
    // The part options are disabled because the whole file is chosen, although two of them,
    // BereikNa and BereikBeide, are already checked. Those checks are the defaults that apply once
    // "Deel van het bestand" is chosen.
    for (QWidget* c : std::initializer_list<QWidget*>{w->BereikVoor, w->BereikNa, w->BereikMan, w->BereikVrouw,
                                                       w->BereikBeide})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(w->ExtraNaam->isEnabled());
    EXPECT_FALSE(w->ExtraHoofd->isEnabled());
    EXPECT_FALSE(w->ExtraLetters->isEnabled());
    EXPECT_EQ(w->ExtraLetters->text(), QStringLiteral("1"));
    // The publication font and the font of the demo boxes start out different: the first is a size
    // in points, the second in pixels. They become equal only after a choice in the font dialog.
    EXPECT_EQ(w->PublicatieFont().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(w->PublicatieFont().pointSize(), 10);
    // The demo boxes carry the design font of the font dialog.
    EXPECT_EQ(w->demotekst->font().family(), QStringLiteral("Microsoft Sans Serif"));
    EXPECT_EQ(w->demotekst->font().pixelSize(), 13);
    EXPECT_EQ(w->demotekst->toPlainText(), QStringLiteral("Tekst\nLink\nBezocht\nMuis-over"));
    EXPECT_EQ(w->Demoblad->toPlainText(), QStringLiteral("Demoblad"));
    EXPECT_EQ(HelpContext(w.get()), 11311000);
    // repaint() paints at once instead of leaving it to the event loop, which this test does not
    // run. The step texts are read after it.
    w->repaint();
    EXPECT_TRUE(w->StapMemo[0]->toPlainText().startsWith(
        QStringLiteral("Met deze wizard kunt u beschrijvingen maken voor rapporten naar eigen specificatie.")));
    // The empty line between two paragraphs has to survive into the memo.
    EXPECT_TRUE(w->StapMemo[2]->toPlainText().contains(QStringLiteral("\n\n")));
}

TEST_F(TFrmWizzardTest, ButtonsFollowTheStep)
{
    // NaarStap clicks nothing in the first pass and once in every later one, so each step is
    // checked right after it is reached. StepNumber counts from 1, the page index and StapGroep
    // from 0: step 6 is page 5.
    for (int stap = 1; stap <= 6; ++stap) {
        SCOPED_TRACE(stap);
        NaarStap(stap);
        EXPECT_EQ(w->StepNumber, stap);
        EXPECT_EQ(w->PageControl1->currentIndex(), stap - 1);
        EXPECT_EQ(w->StapGroep[stap - 1]->title(), QStringLiteral("Stap %1").arg(stap));
        EXPECT_EQ(w->WizzardVolgend->text(), stap == 6 ? QStringLiteral("OK") : QStringLiteral("Volgende"));
        EXPECT_EQ(w->WizzardPrevious->isEnabled(), stap > 1);
    }
    // Starts at 5 because the first click comes from step 6. The first check therefore also shows
    // that "OK" turns back into "Volgende".
    for (int stap = 5; stap >= 1; --stap) {
        w->WizzardPrevious->click();
        EXPECT_EQ(w->StepNumber, stap);
        EXPECT_EQ(w->WizzardVolgend->text(), QStringLiteral("Volgende"));
        EXPECT_EQ(w->WizzardPrevious->isEnabled(), stap > 1);
    }
    // Annuleer closes without writing.
    w->WizzardStop->click();
    EXPECT_EQ(w->result(), mrCancel);
    EXPECT_FALSE(w->isVisible());
    // Not even the folder may be made by a cancelled wizard.
    EXPECT_FALSE(QFileInfo::exists(nsStirwenFolder::PluginFolder()));
}

TEST_F(TFrmWizzardTest, NextNeedsARangeAndAName)
{
    NaarStap(3);
    EXPECT_TRUE(w->WizzardVolgend->isEnabled());
    // Qt does not let a checked radio button of an exclusive group be unchecked, so exclusivity is
    // switched off to reach the state in which no range is chosen. setChecked sends toggled but no
    // clicked, so the test calls CheckStap itself to have the button judged again.
    w->BereikVolledig->setAutoExclusive(false);
    w->BereikVolledig->setChecked(false);
    w->CheckStap();
    EXPECT_FALSE(w->WizzardVolgend->isEnabled());
    EXPECT_EQ(w->Keuzes().bereik, WizardKeuzes::Bereik::Geen);
    w->BereikPersoon->click();
    EXPECT_TRUE(w->WizzardVolgend->isEnabled());
    // The name is still empty here, so arriving at the last step must disable the button without
    // any typing.
    NaarStap(6);
    EXPECT_FALSE(w->WizzardVolgend->isEnabled());
    // A name of spaces only counts as no name.
    w->NaamMenuNaam->setText(QStringLiteral("   "));
    EXPECT_FALSE(w->WizzardVolgend->isEnabled());
    w->NaamMenuNaam->setText(QStringLiteral("Mijn site"));
    EXPECT_TRUE(w->WizzardVolgend->isEnabled());
    w->NaamMenuNaam->clear();
    EXPECT_FALSE(w->WizzardVolgend->isEnabled());
}

TEST_F(TFrmWizzardTest, RangeChoicesEnableThePartOptions)
{
    NaarStap(3);
    w->BereikDeel->click();
    for (QWidget* c : std::initializer_list<QWidget*>{w->BereikVoor, w->BereikNa, w->BereikMan, w->BereikVrouw,
                                                       w->BereikBeide})
        EXPECT_TRUE(c->isEnabled());
    // Period and sex are two separate choices. BereikNa is still checked from the start and gives
    // _DESC; clicking BereikMan replaces BereikBeide and adds _MALE. Choosing BereikVoor next
    // changes only the first half, into _FAMITREE.
    w->BereikMan->click();
    EXPECT_EQ(WizardBeschrijving::BereikExpressie(w->Keuzes()), QStringLiteral("_DESC,_MALE"));
    w->BereikVoor->click();
    EXPECT_EQ(WizardBeschrijving::BereikExpressie(w->Keuzes()), QStringLiteral("_FAMITREE,_MALE"));
    // Leaving "Deel van het bestand" disables the options and keeps their states.
    w->BereikPersoon->click();
    EXPECT_FALSE(w->BereikVoor->isEnabled());
    EXPECT_TRUE(w->BereikVoor->isChecked());
    EXPECT_TRUE(w->BereikMan->isChecked());
    // The checks kept in the disabled options must not leak into the expression: it is _PERS
    // alone, without _MALE.
    EXPECT_EQ(WizardBeschrijving::BereikExpressie(w->Keuzes()), QStringLiteral("_PERS"));
    w->BereikVolledig->click();
    EXPECT_FALSE(w->BereikMan->isEnabled());
    EXPECT_EQ(WizardBeschrijving::BereikExpressie(w->Keuzes()), QStringLiteral("_FAMIFILE"));
}

TEST_F(TFrmWizzardTest, IndexChoicesAndTheirStates)
{
    NaarStap(4);
    // The surname index starts unchecked. The chain is ExtraNaam, then ExtraHoofd, then
    // ExtraLetters: each control is enabled by the one before it, as the following checks walk
    // through.
    w->ExtraNaam->click();
    EXPECT_TRUE(w->ExtraHoofd->isEnabled());
    EXPECT_FALSE(w->ExtraLetters->isEnabled());
    w->ExtraHoofd->click();
    EXPECT_TRUE(w->ExtraLetters->isEnabled());
    w->ExtraLetters->setValue(2);
    // Value 13 is the number of letters while the letter index is checked, here "2". Once that is
    // unchecked it becomes "0", although the spin box itself is not changed.
    EXPECT_EQ(WizardBeschrijving::Waarde(13, w->Keuzes()), QStringLiteral("2"));
    // Unchecking the surname index leaves the letter index checked but disabled;
    // its check still counts.
    w->ExtraNaam->click();
    EXPECT_FALSE(w->ExtraHoofd->isEnabled());
    EXPECT_TRUE(w->ExtraHoofd->isChecked());
    EXPECT_FALSE(w->ExtraLetters->isEnabled());
    EXPECT_TRUE(w->Keuzes().extraHoofd);
    EXPECT_FALSE(w->Keuzes().extraNaam);
    // Checking the letter index checks the surname index.
    w->ExtraNaam->click();
    // ExtraHoofd was still checked, so this click unchecks it.
    w->ExtraHoofd->click();
    EXPECT_FALSE(w->ExtraLetters->isEnabled());
    EXPECT_EQ(WizardBeschrijving::Waarde(13, w->Keuzes()), QStringLiteral("0"));
    // Done with setChecked and not with a click: after the click above ExtraHoofd was disabled,
    // and the next click() would have done nothing on a disabled button.
    w->ExtraNaam->setChecked(false);
    w->ExtraHoofd->click();
    EXPECT_TRUE(w->ExtraNaam->isChecked());
    EXPECT_TRUE(w->ExtraLetters->isEnabled());
}

TEST_F(TFrmWizzardTest, ColoursAreChosenThroughTheColourDialog)
{
    NaarStap(5);
    // Pairs a button with the colour member it has to change. The member is held by pointer, so
    // the check after the click reads the new value.
    struct Geval
    {
        QPushButton* knop;
        TColor* kleur;
    };
    const Geval gevallen[] = {{w->StijlLink, &w->LinkColour},
                              {w->StijlVisited, &w->VisitedColour},
                              {w->StijlHover, &w->HoverColour},
                              {w->StijlAchtergrond, &w->BackgroundColour},
                              {w->StijlAchtergrond2, &w->PageColour}};
    int n = 0;
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.knop->objectName().toStdString());
        // Each button gets its own colour, (16, 32, 48) for the first and (17, 32, 49) for the
        // second, so a button that changes the wrong member is noticed.
        const QColor nieuw(0x10 + n, 0x20, 0x30 + n);
        ++n;
        // Armed before the click, because the click returns only after the modal dialog has
        // closed.
        WhenModal<QColorDialog>([nieuw](QColorDialog& d) {
            d.setCurrentColor(nieuw);
            d.accept();
        });
        g.knop->click();
        // Stored with red in the lowest byte.
        EXPECT_EQ(*g.kleur, static_cast<TColor>((nieuw.blue() << 16) | (0x20 << 8) | nieuw.red()));
    }
    // Cancelled: the colour stays.
    const TColor link = w->LinkColour;
    WhenModal<QColorDialog>([](QColorDialog& d) {
        d.setCurrentColor(Qt::white);
        d.reject();
    });
    w->StijlLink->click();
    EXPECT_EQ(w->LinkColour, link);
    // The demo shows the colours: the lines in order, the two backgrounds.
    const QColor verwacht[4] = {TColorToQColor(w->TextColour), TColorToQColor(w->LinkColour),
                                TColorToQColor(w->VisitedColour), TColorToQColor(w->HoverColour)};
    // Each line of the demo is a text block of its own: text, link, visited, hover. The colour is
    // read from the first fragment of the block, as the format is set on the characters and not on
    // the box.
    QTextBlock blok = w->demotekst->document()->begin();
    for (int i = 0; i < 4; ++i, blok = blok.next())
        EXPECT_EQ(blok.begin().fragment().charFormat().foreground().color(), verwacht[i]) << i;
    EXPECT_EQ(w->demotekst->palette().color(QPalette::Base), TColorToQColor(w->BackgroundColour));
    EXPECT_EQ(w->Demoblad->palette().color(QPalette::Base), TColorToQColor(w->PageColour));
    // The same link colour in web order, red first: stored as 0x302010, written as #102030. White
    // from the cancelled dialog would show here as well.
    EXPECT_EQ(WizardBeschrijving::Waarde(5, w->Keuzes()), QStringLiteral("#102030"));
}

TEST_F(TFrmWizzardTest, TheFontDialogSetsThePublicationFontAndTheDemo)
{
    NaarStap(5);
    QFont gekozen(QStringLiteral("Courier New"));
    gekozen.setPointSize(14);
    // Both dialogs open within the single click on StijlTekst, so both answers have to be armed
    // before it.
    WhenModal<QFontDialog>([gekozen](QFontDialog& d) {
        d.setCurrentFont(gekozen);
        d.accept();
    });
    // The text colour is asked right after the font.
    WhenModal<QColorDialog>([](QColorDialog& d) {
        d.setCurrentColor(QColor(0x12, 0x34, 0x56));
        d.accept();
    });
    w->StijlTekst->click();
    // Red 0x12 is the lowest byte, hence 0x563412 in memory and #123456 in the description below.
    EXPECT_EQ(w->FontColour, static_cast<TColor>(0x563412));
    EXPECT_EQ(WizardBeschrijving::Waarde(4, w->Keuzes()), QStringLiteral("#123456"));
    EXPECT_EQ(w->Demoblad->document()->begin().begin().fragment().charFormat().foreground().color(),
              QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(w->PublicatieFont().pointSize(), 14);
    EXPECT_EQ(w->demotekst->font().pointSize(), 14);
    EXPECT_EQ(w->Demoblad->font().pointSize(), 14);
    EXPECT_EQ(w->demotekst->document()->begin().begin().fragment().charFormat().font().pointSize(), 14);
    EXPECT_EQ(WizardBeschrijving::Waarde(12, w->Keuzes()), QStringLiteral("14pt"));
    // Compared with the family the wizard holds and not with "Courier New", so the check does not
    // depend on that font being installed.
    EXPECT_EQ(WizardBeschrijving::Waarde(11, w->Keuzes()), w->PublicatieFont().family());
    // The line "Tekst" stays black.
    EXPECT_EQ(w->demotekst->document()->begin().begin().fragment().charFormat().foreground().color(),
              QColor(Qt::black));

    // Cancelling the colour keeps the new font and the colour chosen before.
    QFont ander(QStringLiteral("Courier New"));
    ander.setPointSize(9);
    WhenModal<QFontDialog>([ander](QFontDialog& d) {
        d.setCurrentFont(ander);
        d.accept();
    });
    WhenModal<QColorDialog>([](QColorDialog& d) {
        d.setCurrentColor(Qt::white);
        d.reject();
    });
    w->StijlTekst->click();
    // The new size shows that the font is taken over before the colour is asked: cancelling the
    // second dialog does not undo the first.
    EXPECT_EQ(w->PublicatieFont().pointSize(), 9);
    EXPECT_EQ(WizardBeschrijving::Waarde(4, w->Keuzes()), QStringLiteral("#123456"));
}

// A cancelled font dialog asks no colour and changes nothing.
TEST_F(TFrmWizzardTest, ACancelledFontDialogKeepsFontAndColour)
{
    NaarStap(5);
    const QFont voor = w->PublicatieFont();
    const QString kleur = WizardBeschrijving::Waarde(4, w->Keuzes());
    // Only the font dialog gets an answer. Font and colour are noted beforehand and compared as a
    // whole, so a partial change is noticed too.
    WhenModal<QFontDialog>([](QFontDialog& d) {
        QFont f(QStringLiteral("Courier New"));
        f.setPointSize(20);
        d.setCurrentFont(f);
        d.reject();
    });
    w->StijlTekst->click();
    EXPECT_EQ(w->PublicatieFont(), voor);
    EXPECT_EQ(WizardBeschrijving::Waarde(4, w->Keuzes()), kleur);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Names and folders the wizard refuses: "Volgende" stays disabled with a hint.
TEST_F(TFrmWizzardTest, HostileNamesAndFoldersKeepNextDisabled)
{
    // One input and whether it is acceptable. The same struct serves for names at step 6 and for
    // folders at step 2.
    struct Geval
    {
        QString naam;
        bool goed;
    };
    // The longest accepted name has 196 characters, which makes 200 with ".qsj"; one more is
    // refused. Spaces around a name and a single dot in it are allowed, while two dots in a row,
    // slashes, quotes and control characters such as 0x85 are not. ".qsj" fails because nothing is
    // left before the extension.
    const Geval namen[] = {
        {QStringLiteral("Mijn site"), true},
        {QStringLiteral("  Mijn site.oud  "), true},
        {QStringLiteral("_SURN [?x?]"), true},
        {QString(196, u'x'), true},
        {QString(197, u'x'), false},
        {QStringLiteral("../weg"), false},
        {QStringLiteral("a..b"), false},
        {QStringLiteral("map/naam"), false},
        {QStringLiteral("map\\naam"), false},
        {QStringLiteral("a\"b"), false},
        {QStringLiteral("a\tb"), false},
        {QStringLiteral("a") + QChar(0x85) + QStringLiteral("b"), false},
        {QStringLiteral(".qsj"), false},
    };
    NaarStap(6);
    for (const Geval& g : namen) {
        SCOPED_TRACE(g.naam.toStdString());
        w->NaamMenuNaam->setText(g.naam);
        // Button and hint are checked together: the hint is empty exactly when the button is
        // enabled.
        EXPECT_EQ(w->WizzardVolgend->isEnabled(), g.goed);
        EXPECT_EQ(w->NaamMelding->text().isEmpty(), g.goed);
    }
    // A refused name writes nothing even when "Volgende" is clicked from code.
    w->NaamMenuNaam->setText(QStringLiteral("../weg"));
    // Calls the handler directly, because click() would stop at the disabled button. This shows
    // that the handler judges the name itself and does not rely on the button.
    w->WizzardVolgendClick();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(QFileInfo::exists(nsStirwenFolder::PluginFolder()));

    // Four steps back from 6 gives 2, the step with the output folder.
    for (int i = 0; i < 4; ++i)
        w->WizzardPrevious->click();
    ASSERT_EQ(w->StepNumber, 2);
    // The folder ends up between quotes in the _METAPATH line of the description, where a quote or
    // line break would spoil the text. Spaces are harmless there.
    const Geval mappen[] = {
        {m_dir.FilePath(QStringLiteral("site met spatie")), true},
        {m_dir.FilePath(QStringLiteral("site \"x\"")), false},
        {m_dir.FilePath(QStringLiteral("site\nx")), false},
    };
    for (const Geval& g : mappen) {
        SCOPED_TRACE(g.naam.toStdString());
        w->PlaatsMap->setText(g.naam);
        EXPECT_EQ(w->WizzardVolgend->isEnabled(), g.goed);
        EXPECT_EQ(w->PlaatsMelding->text().isEmpty(), g.goed);
    }
}

TEST_F(TFrmWizzardTest, ConfirmingWritesTheDescriptionIntoThePluginFolder)
{
    NaarStap(6);
    // The extension typed by the user is replaced: "Mijn site.oud" becomes the file "Mijn
    // site.qsj" read below.
    w->NaamMenuNaam->setText(QStringLiteral("Mijn site.oud"));
    // The main window's idle handler is detached while the description is
    // written (the main window attaches it again at its next display).
    const int venster = 0;
    // Only the address of venster counts, as the owner of the handler. Clearing it afterwards
    // matters if the check fails: otherwise a handler owned by a vanished local would remain for
    // later tests.
    ZetIdleHandler([](bool&) {}, &venster);
    w->WizzardVolgend->click();
    EXPECT_FALSE(HasIdleHandler());
    ClearIdleHandler(&venster);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // Exactly one message: there is no description of this name yet, so no overwrite question
    // comes before it.
    EXPECT_EQ(m_meldingen, QStringList{QStringLiteral(
                               "Rapportbeschrijving is klaar. Genereer dit rapport onder 'Overige rapporten'.")});
    QFile f(Doel(QStringLiteral("Mijn site.qsj")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString tekst = QString::fromUtf8(f.readAll());
    // Checking the start here and the end below shows that the description was written from its
    // first to its last line. The folder is expected in the form MapInBeschrijving gives it, not
    // as the raw path.
    EXPECT_TRUE(tekst.startsWith(QStringLiteral("[?\n_METAINFO\n_METAPATH( \"") +
                                 WizardBeschrijving::MapInBeschrijving(nsStirwenFolder::WizardOutputFolder()) +
                                 QStringLiteral("\", \"g\", \"letterlijk\" )\n\n?]")));
    EXPECT_TRUE(tekst.endsWith(QStringLiteral("_METAEND\n")));
    // The edit shows the folder with its delimiter.
    EXPECT_TRUE(w->PlaatsMap->text().endsWith(u'/'));
}

// The overwrite question, answered in the real question dialog.
TEST_F(TFrmWizzardTest, AnExistingDescriptionIsReplacedOnlyAfterYes)
{
    // Takes the recording hook away, so the question opens as a real dialog and ModalAnswerer can
    // press its button by caption. TearDown puts back the hook from before SetUp.
    ZetQuestionDialogHook({});
    WriteFileBytes(Doel(QStringLiteral("Mijn site.qsj")), "oud");
    NaarStap(6);
    {
        ModalAnswerer nee(QStringLiteral("Nee"));
        w->NaamMenuNaam->setText(QStringLiteral("Mijn site"));
        w->WizzardVolgend->click();
        ASSERT_TRUE(nee.AllAnswered());
    }
    // After "Nee" the wizard stays open with an empty name. That disables the button again, so
    // another name, or the same one typed anew, is needed to go on.
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->NaamMenuNaam->text().isEmpty());
    EXPECT_FALSE(w->WizzardVolgend->isEnabled());
    EXPECT_EQ(ReadFileBytes(Doel(QStringLiteral("Mijn site.qsj"))), QByteArray("oud"));
    {
        // Two windows follow this click: the overwrite question gets "Ja", the message that the
        // description is ready gets "OK".
        ModalAnswerer ja(QStringList{QStringLiteral("Ja"), QStringLiteral("OK")});
        w->NaamMenuNaam->setText(QStringLiteral("Mijn site"));
        w->WizzardVolgend->click();
        EXPECT_TRUE(ja.AllAnswered());
    }
    EXPECT_TRUE(ReadFileBytes(Doel(QStringLiteral("Mijn site.qsj"))).startsWith("[?\n_METAINFO\n"));
}

// A missing part stops the writer: the error, and the older description stays.
TEST_F(TFrmWizzardTest, AMissingPartKeepsTheOlderDescription)
{
    ASSERT_TRUE(QFile::remove(m_wizardMap + QStringLiteral("sj4.dat")));
    // The old text ends in \r\n and is compared as bytes further down, so a file that was read and
    // written again with other line ends would fail too.
    WriteFileBytes(Doel(QStringLiteral("Mijn site.qsj")), "oude beschrijving\r\n");
    NaarStap(6);
    w->NaamMenuNaam->setText(QStringLiteral("Mijn site"));
    w->WizzardVolgend->click();
    // The order matters: the question comes first and is accepted, then the missing part is named,
    // then the general failure follows. Even after permission to overwrite, the old file must stay
    // until all parts have been found.
    EXPECT_EQ(m_meldingen, (QStringList{QStringLiteral("Sjabloon Mijn site bestaat al, overschrijven?"),
                                        QStringLiteral("Rapportagewizard-bestand sj4.dat ontbreekt"),
                                        QStringLiteral("Fouten tijdens genereren rapportbeschrijving")}));
    EXPECT_EQ(ReadFileBytes(Doel(QStringLiteral("Mijn site.qsj"))), QByteArray("oude beschrijving\r\n"));
}

// A target that cannot be written: the reason, and nothing written.
TEST_F(TFrmWizzardTest, AnUnwritableTargetIsReported)
{
    // A folder with the name of the target file makes it impossible to open that file for writing.
    QDir().mkpath(Doel(QStringLiteral("Mijn site.qsj")));
    NaarStap(6);
    w->NaamMenuNaam->setText(QStringLiteral("Mijn site"));
    w->WizzardVolgend->click();
    // An assertion, because the next line reads the second entry. The wording of the reason is
    // left open; only the message of success is ruled out.
    ASSERT_EQ(m_meldingen.size(), 2);
    EXPECT_NE(m_meldingen[1], QStringLiteral(
                                  "Rapportbeschrijving is klaar. Genereer dit rapport onder 'Overige rapporten'."));
    EXPECT_TRUE(QFileInfo(Doel(QStringLiteral("Mijn site.qsj"))).isDir());
}

} // namespace

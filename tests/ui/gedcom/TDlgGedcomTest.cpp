// The GEDCOM import dialog: the form and its settings, the choice of the tree
// file (extension, folder, the GEDCOM data folder, the open tree, overwrite),
// the run with its log, status and outcomes, stopping and closing while it
// runs, SHIFT, and the same log and skip report as the command-line import.

#include "ui/gedcom/TDlgGedcom.h"

#include "base/nsStirwen.h"
#include "gedcom/GedcomImport.h"
#include "gedcom/GedcomImportFixture.h"
#include "platform/StwThread.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/SettingsFixture.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "store/StoreFileSupport.h"
#include "support/KeyPress.h"
#include "support/LogCapture.h"
#include "support/Passen.h"
#include "support/TempDir.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"
#include "tree/StamboomDiensten.h"
#include "ui/StirwenHelp.h"
#include "ui/TdlgQuestion.h"
#include "ui/WhenModal.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

using Uitkomst = TDlgGedcom::Uitkomst;
using Fase = GedcomImport::Fase;

// The family stands before the three persons it points to, so an import has to resolve pointers to
// records it has not read yet. The tests count on exactly three persons: a new tree ends with 3,
// and the open tree of 2 ends with 5.
const char* const kKlein = "0 HEAD\n1 CHAR UTF-8\n1 GEDC\n2 VERS 5.5.1\n"
                           "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n"
                           "0 @I1@ INDI\n1 NAME Jan /Bakker/\n1 SEX M\n"
                           "0 @I2@ INDI\n1 NAME Anna /Visser/\n1 SEX F\n"
                           "0 @I3@ INDI\n1 NAME Piet /Bakker/\n1 SEX M\n"
                           "0 TRLR\n";

// The texts of the log lines written (without date, time and thread).
QStringList Teksten(const LogCapture& log)
{
    // The marker is six characters long, so at + 6 is where the text starts. A log line with an
    // empty text gives an empty string, which the test of the start and end lines relies on. A
    // line without the marker is kept whole.
    QStringList uit;
    for (const QString& regel : log.Lines()) {
        const qsizetype at = regel.indexOf(QStringLiteral("]  -> "));
        uit << (at < 0 ? regel : regel.mid(at + 6));
    }
    return uit;
}

// Shared ground for the dialog tests. It replaces the program-wide hooks for questions, services,
// store errors and the keyboard state, so that a modal run needs no user: answers come from
// antwoord and toetsen, and what would have been shown is collected in lists. A test can change
// the answers at any moment, since the hooks read the members when they are called.
class ImportDialogTest : public SettingsFixture
{
protected:
    // The base class goes first. Each Zet call returns the hook that was in place, which is kept
    // for TearDown.
    void SetUp() override
    {
        SettingsFixture::SetUp();
        Nsprogrammasettings::ProgramSettings.Profile.Ini = QStringLiteral("Stirwen.ini");
        nsStirwenSettings::ReadUserSettings(Program(QStringLiteral("Stirwen.ini"))); // the defaults
        // The tests make, open and save trees on this same thread, so it is set as the store's
        // thread before any tree exists.
        nsStirwen::StoreThreadId = CurrentThreadId();
        vorigeSink = StoreSupport::ZetErrorSink([this](const QString& m) { meldingen << m; });
        vorigeDiensten = ZetStamboomDiensten({});
        // Kind 0 is a question: its text goes to vragen and the answer is whatever antwoord holds
        // then. Any other kind is a message: its text goes to getoond and it is answered with 7.
        // Because of this split a test can check that a question was asked exactly once, apart
        // from the errors shown.
        vorigeHaak = ZetQuestionDialogHook([this](const QuestionRequest& vraag) {
            (vraag.kind == 0 ? vragen : getoond) << vraag.text;
            return QuestionAnswer{vraag.kind == 0 ? antwoord : 7, false};
        });
        // Reads toetsen at each call, so a test can press and release SHIFT around a single click.
        vorigeToetsen = ZetShiftStateSource([this] { return toetsen; });
        gedMap = dir.MakeDir(QStringLiteral("ged"));
        stambomen = dir.MakeDir(QStringLiteral("stambomen"));
        // The GEDCOM file lies in ged and new trees go to stambomen, so a test can tell whether a
        // path came from the GEDCOM file's folder or from the trees folder.
        gedcom = dir.WriteText(QStringLiteral("ged/Klein.ged"), QString::fromUtf8(kKlein));
        dir.MakeDir(QStringLiteral("open"));
    }
    // The hooks installed in SetUp capture this fixture, so they have to be replaced before it is
    // destroyed; otherwise a later call would reach a dead object.
    void TearDown() override
    {
        ZetShiftStateSource(vorigeToetsen);
        ZetQuestionDialogHook(vorigeHaak);
        ZetStamboomDiensten(vorigeDiensten);
        StoreSupport::ZetErrorSink(std::move(vorigeSink));
        SettingsFixture::TearDown();
    }
    // The dialog shown, act run while it is up, the dialog closed afterwards
    // unless act closed it. Answers what exec answered.
    int Toon(TDlgGedcom& dialoog, const std::function<void(TDlgGedcom&)>& act)
    {
        // Registered before exec, because exec blocks until the dialog closes and act could not be
        // started after it. Checks in act run inside a lambda, so a failing ASSERT there would
        // leave act only, not the test.
        WhenModal<TDlgGedcom>([&](TDlgGedcom& d) {
            act(d);
            // Without this close exec would not return. The visibility check keeps a dialog that
            // act or the run itself already closed from getting a second click, which matters for
            // the Escape and SHIFT tests.
            if (d.isVisible()) d.butOKClick();
        });
        return dialoog.exec();
    }
    // A new-tree import of the fixture file into doel, through the dialog.
    void Kies(TDlgGedcom& d, const QString& doel)
    {
        // Only fills the two fields; the caller still has to start the import. With ChkHuidig
        // checked, doel may be empty, as the first row of kPaden shows.
        d.Import->setText(gedcom);
        d.Output->setText(doel);
    }

    TempDir dir;
    QString gedMap;
    QString stambomen;
    QString gedcom;
    int antwoord = 6; // 6 Ja, 7 Nee
    TShiftState toetsen = 0;
    // Texts of the questions (kind 0), in the order asked.
    QStringList vragen;
    // Texts of the other dialogs, such as errors, in the order shown.
    QStringList getoond;
    QStringList meldingen;

private:
    // What was installed before SetUp, put back by TearDown.
    StoreSupport::MessageSink vorigeSink;
    StamboomDiensten vorigeDiensten;
    QuestionDialogHook vorigeHaak;
    ShiftStateSource vorigeToetsen;
};

// ---------------------------------------------------------------- the form and its settings

TEST_F(ImportDialogTest, ShowingSetsTheBoxesFromTheSettingsAndOffersTheOpenTreeOnlyWhenOpen)
{
    auto boom = MaakGevuldeBoom(dir.FilePath(QStringLiteral("open/Open.stwf")), 2);
    ASSERT_TRUE(boom);
    const struct
    {
        // The four columns are: a tree handed to the dialog, the stored choice for the open tree,
        // and then whether ChkHuidig must be enabled and checked. The second row is the telling
        // one: the stored choice is true, but without an open tree the box stays unchecked and
        // Output stays usable.
        bool metBoom;
        bool inHuidige;
        bool aan;
        bool aangevinkt;
    } gevallen[] = {{false, false, false, false},
                    {false, true, false, false},
                    {true, false, true, false},
                    {true, true, true, true}};
    for (const auto& g : gevallen) {
        SCOPED_TRACE(testing::Message() << g.metBoom << g.inHuidige);
        auto& s = Nsprogrammasettings::ProgramSettings.GedcomImport;
        // The order of the fields is open tree, notes, tussenvoegsel, naamconversie. They are set
        // before the dialog is shown, as showing it fills the boxes from them.
        s = {g.inHuidige, true, false, true};
        TDlgGedcom dialoog;
        dialoog.ZetBoom(g.metBoom ? boom.get() : nullptr);
        Toon(dialoog, [&](TDlgGedcom& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("GEDCOM-import"));
            EXPECT_EQ(HelpContext(&d), 11115000);
            EXPECT_EQ(d.ChkHuidig->isEnabled(), g.aan);
            EXPECT_EQ(d.ChkHuidig->isChecked(), g.aangevinkt);
            // Output and its button are the opposite of the checked box: with the open tree as
            // target there is no file to choose.
            EXPECT_EQ(d.Output->isEnabled(), !g.aangevinkt);
            EXPECT_EQ(d.SpeedButton2->isEnabled(), !g.aangevinkt);
            EXPECT_TRUE(d.ChkNotitie->isChecked());
            EXPECT_FALSE(d.ChkTussenvoegsel->isChecked());
            EXPECT_TRUE(d.ChkNaamconversie->isChecked());
            EXPECT_TRUE(d.PnlDialog->isVisible());
            EXPECT_FALSE(d.PnlLog->isVisible());
            EXPECT_EQ(d.butOK->text(), QStringLiteral("Annuleer"));
            // This holds in the fourth row too, where no tree file is needed: the button also
            // waits for a GEDCOM file.
            EXPECT_FALSE(d.ButImport->isEnabled());
        });
    }
}

// Both faces of the window (the choices, and the log with its progress) at the
// font sizes a user picks: every control inside the dialog and its panel, every
// text whole, no letters cut at the bottom, no labels over each other.
TEST_F(ImportDialogTest, EveryControlLiesInsideTheDialogAndShowsWholeAtEachFontSize)
{
    auto boom = MaakGevuldeBoom(dir.FilePath(QStringLiteral("open/Open.stwf")), 2);
    ASSERT_TRUE(boom);
    for (const int grootte : {10, 12, 16}) {
        SCOPED_TRACE(grootte);
        // Set before the dialog is built, so that it is laid out at this size from the start.
        nsStirwenSettings::PreferencesMain.FontSize = grootte;
        TDlgGedcom dialoog;
        dialoog.ZetBoom(boom.get());
        Toon(dialoog, [&](TDlgGedcom& d) {
            EXPECT_EQ(d.LayoutFontSize, grootte);
            EXPECT_TRUE(d.PnlDialog->isVisible());
            // Comparing with an empty list, instead of testing for emptiness, makes a failure
            // print the defects found.
            EXPECT_EQ(passen::Gebreken(d), QStringList());
            // Each panel fills the room above the buttons, whatever the size.
            EXPECT_LE(d.PnlDialog->geometry().bottom(), d.ButImport->geometry().top());
            EXPECT_GE(d.PnlDialog->width(), d.butOK->geometry().right());
            // These controls lie inside a panel, so their corner is first mapped to the dialog's
            // coordinates; their own geometry is relative to their parent.
            for (QWidget* w : std::initializer_list<QWidget*>{d.SpeedButton1, d.SpeedButton2, d.ChkNaamconversie,
                                                              d.ChkTussenvoegsel, d.Import, d.Output})
                EXPECT_TRUE(w->isVisible() && d.rect().contains(QRect(w->mapTo(&d, QPoint()), w->size())))
                    << w->objectName().toStdString();
            // The panels are swapped by hand to measure the log side without running an import.
            // The pending events are handled first, so that the layout of the newly shown panel is
            // done before it is measured.
            d.PnlDialog->hide();
            d.PnlLog->show();
            QCoreApplication::processEvents();
            EXPECT_EQ(passen::Gebreken(d), QStringList());
            EXPECT_TRUE(d.Bar->isVisible());
            EXPECT_TRUE(d.LblBar->isVisible());
            // The log's scroll bar lies inside the panel.
            QScrollBar* balk = d.MemoLog->verticalScrollBar();
            EXPECT_TRUE(balk->isVisible());
            EXPECT_TRUE(d.PnlLog->rect().contains(QRect(balk->mapTo(d.PnlLog, QPoint()), balk->size())));
        });
    }
}

// Each box is set to the opposite of its stored value, so a setting that was not written back
// would show up. The dialog is left with Escape and answers Rejected, which proves that the boxes
// are stored on cancelling as well.
TEST_F(ImportDialogTest, ClosingStoresTheFourBoxes)
{
    auto boom = MaakGevuldeBoom(dir.FilePath(QStringLiteral("open/Open.stwf")), 2);
    ASSERT_TRUE(boom);
    Nsprogrammasettings::ProgramSettings.GedcomImport = {false, false, true, true};
    TDlgGedcom dialoog;
    dialoog.ZetBoom(boom.get());
    EXPECT_EQ(Toon(dialoog,
                   [&](TDlgGedcom& d) {
                       d.ChkHuidig->setChecked(true);
                       d.ChkNotitie->setChecked(true);
                       d.ChkTussenvoegsel->setChecked(false);
                       d.ChkNaamconversie->setChecked(false);
                       // Escape already hides the dialog, so Toon does not click butOK afterwards.
                       PressKey(&d, Qt::Key_Escape);
                   }),
              QDialog::Rejected);
    // Same field order as in the settings: open tree, notes, tussenvoegsel, naamconversie.
    const Nsprogrammasettings::TGedcomImport verwacht{true, true, false, false};
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.GedcomImport, verwacht);
}

TEST_F(ImportDialogTest, F1ShowsTheHelpOfTheFocusedControlOrOfTheForm)
{
    TDlgGedcom dialoog;
    // Only this box gets a context of its own. Import has none, so F1 on it has to fall back to
    // the form's 11115000.
    ZetHelpContext(dialoog.ChkNotitie, 11115010);
    Toon(dialoog, [&](TDlgGedcom& d) {
        d.ChkNotitie->setFocus();
        PressKey(&d, Qt::Key_F1);
        EXPECT_EQ(StirwenHelp::Instance().LastContext(), 11115010);
        d.Import->setFocus();
        PressKey(&d, Qt::Key_F1);
        EXPECT_EQ(StirwenHelp::Instance().LastContext(), 11115000);
    });
}

// ---------------------------------------------------------------- the tree file

struct PadGeval
{
    const char* naam;
    bool huidig;         // ChkHuidig checked (the open tree as target)
    const char* uitvoer; // typed into Output; {stambomen} {ged} {data} {open} {link} are replaced
    bool bestaatAl;      // a file stands at the target
    int antwoord;        // to the overwrite question
    bool knop;           // Import enabled
    const char* doel;    // the tree made; empty: none
    const char* fout;    // part of the error shown; empty: none
};

// Refusals come at two moments. A target in the GEDCOM folder, also through a link, switches the
// import button off; the open tree as target leaves it on and is refused at the click. The
// extension check is case-sensitive, so Nieuw.STWF becomes Nieuw.STWF.stwf. Gedcom2 must be
// accepted although its path begins with the same letters as Gedcom, which rules out a plain
// comparison of prefixes.
const PadGeval kPaden[] = {
    {"current tree alone", true, "", false, 6, true, "{open}", ""},
    {"no extension", false, "{stambomen}/Nieuw", false, 6, true, "{stambomen}/Nieuw.stwf", ""},
    {"extension in capitals", false, "{stambomen}/Nieuw.STWF", false, 6, true, "{stambomen}/Nieuw.STWF.stwf",
     ""},
    {"no folder", false, "Kaal", false, 6, true, "{ged}/Kaal.stwf", ""},
    {"folder made with its parents", false, "{stambomen}/a/b/Diep.stwf", false, 6, true,
     "{stambomen}/a/b/Diep.stwf", ""},
    {"inside the GEDCOM folder", false, "{data}Gedcom/sub/X.stwf", false, 6, false, "",
     "Stamboombestand mag niet opgeslagen worden in de map "},
    {"a sibling of the GEDCOM folder", false, "{data}Gedcom2/X.stwf", false, 6, true, "{data}Gedcom2/X.stwf",
     ""},
    {"a link into the GEDCOM folder", false, "{link}/X.stwf", false, 6, false, "",
     "Stamboombestand mag niet opgeslagen worden in de map "},
    {"the open tree", false, "{open}", false, 6, true, "",
     " is momenteel geopend en kan niet overschreven worden."},
    {"overwritten", false, "{stambomen}/Oud.stwf", true, 6, true, "{stambomen}/Oud.stwf", ""},
    {"not overwritten", false, "{stambomen}/Oud.stwf", true, 7, true, "", ""},
};

// Runs each row of kPaden through a fresh dialog and a fresh open tree, then checks three things:
// what was asked and shown, what the dialog reports, and what is on disk.
TEST_F(ImportDialogTest, TheTreeFileIsPlacedCheckedAndMadeAsTyped)
{
    // Ends in a separator, so folder names are added to it directly, here and in the rows with
    // {data}.
    const QString data = nsStirwenFolder::DataFolder();
    QDir().mkpath(data + QStringLiteral("Gedcom"));
    const QString link = dir.FilePath(QStringLiteral("link"));
    // The link lies outside the GEDCOM folder but leads into it, so its path as typed looks
    // acceptable. It is refused only if the link is followed.
    ASSERT_TRUE(QFile::link(data + QStringLiteral("Gedcom"), link));
    const QByteArray oud("geen stamboom");
    int geval = 0;
    for (const PadGeval& g : kPaden) {
        SCOPED_TRACE(g.naam);
        // A new folder for each row (open1, open2 and so on), so the open tree of one row cannot
        // meet a file left by an earlier one.
        const QString open =
            dir.MakeDir(QStringLiteral("open%1").arg(++geval)) + QStringLiteral("/Open.stwf");
        // The text is taken by value, so the replacements change a copy. The same replacements
        // serve the typed path and the expected one.
        const auto vul = [&](QString t) {
            return t.replace(QStringLiteral("{stambomen}"), stambomen)
                .replace(QStringLiteral("{ged}"), gedMap)
                .replace(QStringLiteral("{data}"), data)
                .replace(QStringLiteral("{open}"), open)
                .replace(QStringLiteral("{link}"), link);
        };
        auto boom = MaakGevuldeBoom(open, 2);
        ASSERT_TRUE(boom);
        // The tree has to be on disk: the row that types its path needs a real file, and its bytes
        // are compared after a refusal.
        ASSERT_TRUE(boom->BoomBewaren());
        const QByteArray openVoor = ReadFileBytes(open);
        const QString doel = vul(QString::fromUtf8(g.doel));
        const QString getypt = vul(QString::fromUtf8(g.uitvoer));
        const QString bestaand = stambomen + QStringLiteral("/Oud.stwf");
        // Two rows use Oud.stwf, and the first of them leaves an imported tree there. Each row
        // starts without it and puts the old bytes back only when it needs them.
        QFile::remove(bestaand);
        if (g.bestaatAl) WriteFileBytes(bestaand, oud);
        antwoord = g.antwoord;
        vragen.clear();
        getoond.clear();
        int gesloten = 0;

        TDlgGedcom dialoog;
        // The table stays in scope during Toon, in which the import runs with these handlers.
        TestHandlerTabel tabel;
        InstalleerTestHandlers(dialoog.Run(), tabel);
        // The closer stands in for the main window: it counts the call, frees the tree and answers
        // true for closed. An answer of false would keep the import from starting. After it the
        // dialog's tree is gone, so the checks below look at boom only where no closing was
        // expected.
        dialoog.ZetBoom(boom.get(), [&] {
            ++gesloten;
            boom.reset();
            return true;
        });
        Toon(dialoog, [&](TDlgGedcom& d) {
            d.ChkHuidig->setChecked(g.huidig);
            Kies(d, getypt);
            EXPECT_EQ(d.ButImport->isEnabled(), g.knop);
            // Where the button is off nothing is clicked, so the expected error of those rows has
            // to appear without a click.
            if (g.knop) d.ButImport->click();
            if (QString::fromUtf8(g.uitvoer) == QStringLiteral("Kaal")) {
                // A bare name is completed with the folder of the GEDCOM file, and the field shows
                // the full path: Kaal becomes Kaal.stwf inside ged.
                EXPECT_EQ(d.Output->text(), QDir::toNativeSeparators(doel));
            }
            const bool gedaan = !doel.isEmpty();
            EXPECT_EQ(d.LaatsteUitkomst(), gedaan ? Uitkomst::Gereed : Uitkomst::Geen);
            // Refused: the choices stay for another try.
            EXPECT_EQ(d.PnlDialog->isVisible(), !gedaan);
            // Only a newly made tree is reported. An import into the open tree gives an empty
            // path, although it succeeded.
            EXPECT_EQ(d.NieuweBoom(), gedaan && !g.huidig ? doel : QString());
        });
        // The question belongs to the two rows with an existing file. In the others, the open tree
        // included, none may be asked.
        EXPECT_EQ(vragen.size(), g.bestaatAl ? 1 : 0);
        if (g.bestaatAl) {
            EXPECT_EQ(vragen.value(0),
                      QDir::toNativeSeparators(bestaand) + QStringLiteral(" bestaat al. Overschrijven?"));
        }
        const QString fout = QString::fromUtf8(g.fout);
        if (fout.isEmpty()) {
            EXPECT_TRUE(getoond.isEmpty()) << getoond.join(u'\n').toStdString();
        } else {
            // Looks for at least one matching message instead of an exact number, so showing the
            // same refusal again does not fail the test.
            EXPECT_FALSE(getoond.filter(fout).isEmpty()) << getoond.join(u'\n').toStdString();
        }
        if (!doel.isEmpty()) {
            Stamboom gemaakt(nullptr, true);
            if (g.huidig) {
                EXPECT_EQ(gesloten, 0);
                ASSERT_TRUE(boom);
                // The 2 persons already in the tree plus the 3 of the fixture file. The tree was
                // not closed, so the count is read from memory.
                EXPECT_EQ(boom->Personenlijst().Count(), 5u);
            } else {
                EXPECT_EQ(gesloten, 1); // the open tree went first
                // Opened from disk by a second tree object, which proves that the import saved its
                // result. It holds the 3 imported persons and none of the open tree.
                ASSERT_TRUE(gemaakt.BoomOpenen(doel, false)) << doel.toStdString();
                EXPECT_EQ(gemaakt.Personenlijst().Count(), 3u);
            }
        } else {
            EXPECT_EQ(gesloten, 0);
            // A refusal must leave both the open tree's file and the file at the target byte for
            // byte as they were.
            EXPECT_EQ(ReadFileBytes(open), openVoor);
            if (g.bestaatAl) {
                EXPECT_EQ(ReadFileBytes(bestaand), oud);
            }
        }
        boom.reset();
    }
}

// The bare name is typed first and the GEDCOM file second, so the forbidden folder becomes known
// only with the second field. The target has to be judged again when the GEDCOM file changes, not
// just when Output does.
TEST_F(ImportDialogTest, ANameWithoutFolderBesideAGedcomFileInTheGedcomFolderIsRefused)
{
    const QString gedcomMap = nsStirwenFolder::GedcomFolder();
    QDir().mkpath(gedcomMap);
    const QString binnen = gedcomMap + QStringLiteral("Klein.ged");
    WriteFileBytes(binnen, kKlein);
    TDlgGedcom dialoog;
    Toon(dialoog, [&](TDlgGedcom& d) {
        d.Output->setText(QStringLiteral("Kaal"));
        d.Import->setText(binnen);
        EXPECT_FALSE(d.ButImport->isEnabled());
        // Called directly, past the disabled button: the import has to refuse the folder on its
        // own as well.
        d.Importeer();
        EXPECT_EQ(d.LaatsteUitkomst(), Uitkomst::Geen);
    });
    EXPECT_FALSE(QFileInfo::exists(gedcomMap + QStringLiteral("Kaal.stwf")));
    EXPECT_FALSE(getoond.filter(QStringLiteral("Stamboombestand mag niet opgeslagen worden")).isEmpty());
}

TEST_F(ImportDialogTest, AMissingGedcomFileIsNamedAndSelected)
{
    const QString weg = gedMap + QStringLiteral("/Weg.ged");
    TDlgGedcom dialoog;
    Toon(dialoog, [&](TDlgGedcom& d) {
        d.Output->setText(stambomen + QStringLiteral("/X.stwf"));
        d.Import->setText(weg);
        d.ButImport->click();
        EXPECT_EQ(d.LaatsteUitkomst(), Uitkomst::Geen);
        EXPECT_TRUE(d.PnlDialog->isVisible());
        // Focus returns to the field with the whole path selected, so that typing replaces it.
        EXPECT_EQ(d.focusWidget(), d.Import);
        EXPECT_EQ(d.Import->selectedText(), weg);
    });
    // Compared as a whole list: one message and nothing else shown.
    EXPECT_EQ(getoond,
              QStringList{QStringLiteral("GEDCOM-bestand ") + weg + QStringLiteral(" bestaat niet.")});
    EXPECT_FALSE(QFileInfo::exists(stambomen + QStringLiteral("/X.stwf")));
}

// Two ways in which the open tree stays open: the closer answers false, or there is no closer at
// all. Either way the import must not start, the tree stays usable and no new file may appear.
TEST_F(ImportDialogTest, AnOpenTreeTheDialogCannotCloseKeepsANewTreeFromStarting)
{
    auto boom = MaakGevuldeBoom(dir.FilePath(QStringLiteral("open/Open.stwf")), 2);
    ASSERT_TRUE(boom);
    for (const bool metSluiter : {true, false}) {
        SCOPED_TRACE(metSluiter);
        TDlgGedcom dialoog;
        int gevraagd = 0;
        if (metSluiter)
            dialoog.ZetBoom(boom.get(), [&] { return ++gevraagd, false; }); // Annuleer to the save question
        else
            dialoog.ZetBoom(boom.get());
        Toon(dialoog, [&](TDlgGedcom& d) {
            Kies(d, stambomen + QStringLiteral("/Nieuw.stwf"));
            d.ButImport->click();
            EXPECT_EQ(d.LaatsteUitkomst(), Uitkomst::Geen);
            EXPECT_TRUE(d.PnlDialog->isVisible());
        });
        EXPECT_EQ(gevraagd, metSluiter ? 1 : 0);
        EXPECT_TRUE(boom->IsOpen());
        EXPECT_FALSE(QFileInfo::exists(stambomen + QStringLiteral("/Nieuw.stwf")));
    }
}

// ---------------------------------------------------------------- choosing files

TEST_F(ImportDialogTest, ChoosingTheGedcomFileProposesATreeInTheTreesFolder)
{
    // The proposed tree goes to this folder, under the name of the GEDCOM file: Klein.ged gives
    // Klein.stwf.
    Nsprogrammasettings::ProgramSettings.Path.FileNew = stambomen + u'/';
    QDir().mkpath(nsStirwenFolder::DataFolder() + QStringLiteral("Gedcom"));
    TDlgGedcom dialoog;
    Toon(dialoog, [&](TDlgGedcom& d) {
        QString start;
        // Registered before ImportClick, which blocks while the file dialog is up. The start
        // folder is noted first, since setDirectory then changes it.
        WhenModal<QFileDialog>([&](QFileDialog& f) {
            start = f.directory().absolutePath();
            f.setDirectory(gedMap);
            // The name field is found by the object name that Qt gives it in its own file dialog,
            // so this needs Qt's dialog and not that of the platform.
            f.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("Klein.ged"));
            // QFileDialog declares accept as protected; calling it by name through the meta-object
            // gets round that.
            QMetaObject::invokeMethod(&f, "accept");
        });
        d.ImportClick();
        // Cleaned of a closing slash, because absolutePath gives none.
        EXPECT_EQ(start, QDir::cleanPath(nsStirwenFolder::DataFolder() + QStringLiteral("Gedcom")));
        EXPECT_EQ(d.Import->text(), gedcom);
        // The folder of the chosen file is remembered, closing slash included. The second file
        // dialog below relies on it: it types Klein.ged without setting a folder.
        EXPECT_EQ(Nsprogrammasettings::ProgramSettings.Path.GedcomImport, gedMap + u'/');
        EXPECT_EQ(d.Output->text(), stambomen + QStringLiteral("/Klein.stwf"));
        EXPECT_TRUE(d.ButImport->isEnabled());

        // The trees folder inside the GEDCOM import folder: no proposal.
        Nsprogrammasettings::ProgramSettings.Path.FileNew = gedMap + QStringLiteral("/bomen/");
        WhenModal<QFileDialog>([&](QFileDialog& f) {
            f.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("Klein.ged"));
            QMetaObject::invokeMethod(&f, "accept");
        });
        d.ImportClick();
        // The earlier proposal has to be cleared too, not merely left unrenewed; without a target
        // the import button goes off.
        EXPECT_TRUE(d.Output->text().isEmpty());
        EXPECT_FALSE(d.ButImport->isEnabled());
    });
}

TEST_F(ImportDialogTest, ChoosingTheTreeFileCountsTheFilesChosen)
{
    Nsprogrammasettings::ProgramSettings.Path.FileNew = stambomen + u'/';
    const QString andere = dir.MakeDir(QStringLiteral("andere"));
    TDlgGedcom dialoog;
    Toon(dialoog, [&](TDlgGedcom& d) {
        // Cancelled: nothing changes, nothing counted.
        const int eerder = TDlgGedcom::GekozenStamboomBestanden();
        WhenModal<QFileDialog>([](QFileDialog& f) { f.reject(); });
        d.OutputClick();
        EXPECT_EQ(TDlgGedcom::GekozenStamboomBestanden(), eerder);
        EXPECT_TRUE(d.Output->text().isEmpty());

        QString voorstel;
        QString start;
        WhenModal<QFileDialog>([&](QFileDialog& f) {
            start = f.directory().absolutePath();
            voorstel = f.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            f.setDirectory(andere);
            f.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("Mijn.stwf"));
            QMetaObject::invokeMethod(&f, "accept");
        });
        d.OutputClick();
        EXPECT_EQ(start, stambomen);
        // The number in the proposed name is the count so far: with 0 it is Familie, with 1 it is
        // Familie1. Another file than the proposed one is chosen here, and it counts just the
        // same.
        EXPECT_EQ(voorstel,
                  eerder == 0 ? QStringLiteral("Familie") : QStringLiteral("Familie%1").arg(eerder));
        EXPECT_EQ(TDlgGedcom::GekozenStamboomBestanden(), eerder + 1);
        EXPECT_EQ(d.Output->text(), andere + QStringLiteral("/Mijn.stwf"));
        // The folder chosen becomes the trees folder from now on.
        EXPECT_EQ(Nsprogrammasettings::ProgramSettings.Path.FileNew, andere + u'/');

        WhenModal<QFileDialog>([&](QFileDialog& f) {
            voorstel = f.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            f.reject();
        });
        d.OutputClick();
        EXPECT_EQ(voorstel, QStringLiteral("Familie%1").arg(eerder + 1));
    });
}

// ---------------------------------------------------------------- the run

TEST_F(ImportDialogTest, ASuccessfulImportShowsGereedWritesTheSettingsAndLogsStartAndEnd)
{
    const QString doel = stambomen + QStringLiteral("/Nieuw.stwf");
    // Starts before the dialog exists, so the lines from the very beginning of the run are caught.
    LogCapture log;
    TDlgGedcom dialoog;
    TestHandlerTabel tabel;
    InstalleerTestHandlers(dialoog.Run(), tabel);
    EXPECT_EQ(Toon(dialoog,
                   [&](TDlgGedcom& d) {
                       Kies(d, doel);
                       d.ChkNaamconversie->setChecked(false);
                       d.ButImport->click();
                       EXPECT_EQ(d.LaatsteUitkomst(), Uitkomst::Gereed);
                       // After the run the one button that said Annuleer says OK, and closing with
                       // it makes exec answer Accepted.
                       EXPECT_EQ(d.LblBar->text(), QStringLiteral("GEDCOM-import gereed"));
                       EXPECT_EQ(d.butOK->text(), QStringLiteral("OK"));
                       EXPECT_FALSE(d.Bar->isVisible());
                       EXPECT_FALSE(d.PnlDialog->isVisible());
                       EXPECT_TRUE(d.PnlLog->isVisible());
                       EXPECT_FALSE(d.ButImport->isEnabled());
                       // One import per showing: typing enables nothing.
                       d.Output->setText(doel + u'x');
                       EXPECT_FALSE(d.ButImport->isEnabled());
                   }),
              QDialog::Accepted);
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(doel, false));
    EXPECT_EQ(boom.Personenlijst().Count(), 3u);
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.Main.Recent, doel);
    // Both settings files have to be on disk after the run; changed values in memory would not be
    // enough.
    EXPECT_TRUE(QFileInfo::exists(ProgramFile()));
    EXPECT_TRUE(QFileInfo::exists(nsStirwen::UserSettingsPath()));
    const QStringList regels = Teksten(log);
    const qsizetype start = regels.indexOf(QStringLiteral("START GEDCOM-IMPORT"));
    const qsizetype einde = regels.indexOf(QStringLiteral("EINDE GEDCOM-IMPORT"));
    // Greater than 0 covers two things: the start line was found (otherwise -1), and there is a
    // line before it to read in the next check.
    ASSERT_GT(start, 0);
    // The start line has an empty line before it and the end line one after it, which sets the run
    // apart in the log.
    EXPECT_EQ(regels[start - 1], QString());
    ASSERT_GT(einde, start);
    EXPECT_EQ(regels.value(einde + 1), QString());
}

TEST_F(ImportDialogTest, AFailedImportSaysMisluktAndLeavesNoTree)
{
    const QString doel = stambomen + QStringLiteral("/Nieuw.stwf");
    LogCapture log;
    TDlgGedcom dialoog;
    TestHandlerTabel tabel;
    // Makes the handlers fail in the second record, when the run is already under way. The message
    // with the record number must then reach the log.
    tabel.gooiBijRecord = 2;
    InstalleerTestHandlers(dialoog.Run(), tabel);
    Toon(dialoog, [&](TDlgGedcom& d) {
        Kies(d, doel);
        d.ButImport->click();
        EXPECT_EQ(d.LaatsteUitkomst(), Uitkomst::Mislukt);
        EXPECT_EQ(d.LblBar->text(), QStringLiteral("GEDCOM-import mislukt"));
        EXPECT_EQ(d.butOK->text(), QStringLiteral("OK"));
        EXPECT_TRUE(d.NieuweBoom().isEmpty());
    });
    // The half-made tree has to be removed, and NieuweBoom must not name it.
    EXPECT_FALSE(QFileInfo::exists(doel));
    const QStringList regels = Teksten(log);
    EXPECT_FALSE(regels.filter(QStringLiteral("GEDCOM-import: [FOUT] Testfout in record 2")).isEmpty());
    // A failed run has a start line but neither the end line nor the message of success.
    EXPECT_FALSE(regels.contains(QStringLiteral("EINDE GEDCOM-IMPORT")));
    EXPECT_FALSE(regels.contains(QStringLiteral("GEDCOM-import gereed")));
}

TEST_F(ImportDialogTest, AnUnreadableFileEndsInARedLineAndTheDialogStays)
{
    // UTF-16 LE without mark and with an odd byte count.
    QByteArray oneven = QByteArray("0\0 \0H\0E\0A\0D\0\n\0", 16);
    oneven.append('0');
    const QString pad = dir.Write(QStringLiteral("ged/Oneven.ged"), oneven);
    TDlgGedcom dialoog;
    Toon(dialoog, [&](TDlgGedcom& d) {
        d.Import->setText(pad);
        d.Output->setText(stambomen + QStringLiteral("/Nieuw.stwf"));
        d.ButImport->click();
        // Mislukt and not Geen: the paths were accepted and the run began, unlike the refusals
        // above. The dialog stays open so that the reason can be read in the log.
        EXPECT_EQ(d.LaatsteUitkomst(), Uitkomst::Mislukt);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.MemoLog->toPlainText().contains(QStringLiteral("midden in een UTF-16-teken")))
            << d.MemoLog->toPlainText().toStdString();
    });
    EXPECT_FALSE(QFileInfo::exists(stambomen + QStringLiteral("/Nieuw.stwf")));
}

// The second argument chooses where a line goes: 0 is an ordinary line, 1 an error, 2 a line for
// the program's log alone. So three calls give two lines in the window and three in the log.
TEST_F(ImportDialogTest, LogLinesAreTimedPlainAndRedForErrors)
{
    LogCapture log;
    TDlgGedcom dialoog;
    dialoog.LogRegel(QStringLiteral("gewoon"), 0);
    // Text with tags and an entity has to appear literally. A log that took it as HTML would show
    // bold text and a bare ampersand.
    dialoog.LogRegel(QStringLiteral("<b>fout</b> &amp;"), 1);
    dialoog.LogRegel(QStringLiteral("alleen programma"), 2);
    const QStringList memo = dialoog.MemoLog->toPlainText().split(u'\n');
    ASSERT_EQ(memo.size(), 2);
    const QRegularExpression tijd(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d -> "));
    EXPECT_TRUE(tijd.match(memo[0]).hasMatch()) << memo[0].toStdString();
    EXPECT_TRUE(memo[0].endsWith(QStringLiteral(" -> gewoon")));
    EXPECT_TRUE(memo[1].endsWith(QStringLiteral(" -> <b>fout</b> &amp;")));
    const auto kleur = [&](int regel) {
        // At the end of the block the cursor gives the format of the last character, so the colour
        // read is that of the message text and not of the time before it.
        QTextCursor c(dialoog.MemoLog->document()->findBlockByNumber(regel));
        c.movePosition(QTextCursor::EndOfBlock);
        return c.charFormat().foreground().color();
    };
    EXPECT_EQ(kleur(0), QColor(Qt::black));
    EXPECT_EQ(kleur(1), QColor(Qt::red));
    EXPECT_EQ(Teksten(log), (QStringList{QStringLiteral("GEDCOM-import: gewoon"),
                                         QStringLiteral("GEDCOM-import: [FOUT] <b>fout</b> &amp;"),
                                         QStringLiteral("GEDCOM-import: alleen programma")}));
}

// ---------------------------------------------------------------- stop, close, SHIFT

struct StopGeval
{
    const char* naam;
    bool sluiten; // the window's close instead of "Annuleer"
    int antwoord; // to "GEDCOM-import afbreken?"
    Uitkomst uitkomst;
    const char* status;
    bool dichtNaRun; // the dialog closed itself once the run ended
};

// Saying no lets the run finish as if nothing was asked, and a close that was refused is not
// carried out later: the dialog stays. Only close with yes shuts the dialog by itself, and then
// after the run has ended.
const StopGeval kStops[] = {
    {"Annuleer, yes", false, 6, Uitkomst::Afgebroken, "GEDCOM-import afgebroken", false},
    {"Annuleer, no", false, 7, Uitkomst::Gereed, "GEDCOM-import gereed", false},
    {"close, yes", true, 6, Uitkomst::Afgebroken, "GEDCOM-import afgebroken", true},
    {"close, no", true, 7, Uitkomst::Gereed, "GEDCOM-import gereed", false},
};

TEST_F(ImportDialogTest, StoppingAndClosingDuringTheRunAskFirstAndNeverCloseUnderIt)
{
    for (const StopGeval& g : kStops) {
        SCOPED_TRACE(g.naam);
        const QString doel = stambomen + QStringLiteral("/Stop.stwf");
        // The rows answered with no leave a tree here. If it stayed, the next row would get the
        // overwrite question as well and the check on vragen would fail.
        QFile::remove(doel);
        antwoord = g.antwoord;
        vragen.clear();
        TDlgGedcom dialoog;
        int gelezen = 0;
        bool zichtbaarTijdens = false;
        bool knopTijdens = true;
        // Called by the run itself, so the click or close happens while Importeer is still at
        // work. The question is answered at once by the hook.
        dialoog.Run().onFase = [&](Fase fase) {
            // Counts the reading phases. If the second Importeer below started a run, this would
            // become 2.
            if (fase == Fase::Lezen) ++gelezen;
            if (fase != Fase::Structuur) return;
            if (g.sluiten)
                dialoog.close();
            else
                dialoog.butOK->click();
            // Read straight after the close or click, while the run still goes on: the dialog must
            // still be there even after a yes to closing.
            zichtbaarTijdens = dialoog.isVisible();
            knopTijdens = dialoog.ButImport->isEnabled();
            // A second start pumped during the run does nothing.
            dialoog.Importeer();
        };
        // Copied inside act, before Toon closes the dialog, so that visibility and status are
        // those at the end of the run.
        bool zichtbaarNa = false;
        Uitkomst uitkomst = Uitkomst::Geen;
        QString status;
        const int resultaat = Toon(dialoog, [&](TDlgGedcom& d) {
            Kies(d, doel);
            d.ButImport->click();
            zichtbaarNa = d.isVisible();
            uitkomst = d.LaatsteUitkomst();
            status = d.LblBar->text();
        });
        EXPECT_EQ(vragen, QStringList{QStringLiteral("GEDCOM-import afbreken?")});
        EXPECT_TRUE(zichtbaarTijdens);
        EXPECT_FALSE(knopTijdens);
        EXPECT_EQ(gelezen, 1);
        EXPECT_EQ(uitkomst, g.uitkomst);
        EXPECT_EQ(status, QString::fromUtf8(g.status));
        EXPECT_EQ(zichtbaarNa, !g.dichtNaRun);
        // Accepted in all four rows: an import was run, and a stopped one or a dialog that closed
        // itself makes no difference here.
        EXPECT_EQ(resultaat, QDialog::Accepted);
        // A stopped import leaves no file behind, just like a failed one.
        EXPECT_EQ(QFileInfo::exists(doel), g.uitkomst == Uitkomst::Gereed);
    }
}

// SHIFT counts when the import is started. It is held only around the click, and the second pass
// without it shows that the dialog otherwise waits for the user.
TEST_F(ImportDialogTest, ShiftHeldAtImportClosesTheDialogWhenTheRunEnds)
{
    for (const bool shift : {true, false}) {
        SCOPED_TRACE(shift);
        // A separate file for each pass, so the second one does not meet the overwrite question.
        const QString doel =
            stambomen + (shift ? QStringLiteral("/Shift.stwf") : QStringLiteral("/Zonder.stwf"));
        TDlgGedcom dialoog;
        bool zichtbaar = false;
        const int resultaat = Toon(dialoog, [&](TDlgGedcom& d) {
            Kies(d, doel);
            toetsen = shift ? ssShift : 0;
            d.ButImport->click();
            toetsen = 0;
            zichtbaar = d.isVisible();
        });
        EXPECT_EQ(zichtbaar, !shift);
        EXPECT_EQ(resultaat, QDialog::Accepted);
        EXPECT_TRUE(QFileInfo::exists(doel));
    }
}

// ---------------------------------------------------------------- the same as the command-line import

TEST_F(ImportDialogTest, AUtf16FileGivesTheSameLogAndSkipReportAsTheCommandLine)
{
    // The command-line program is expected next to the test program; without it the comparison has
    // nothing to run and the test stops here.
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/stirwen-gedcom");
    ASSERT_TRUE(QFileInfo(tool).isExecutable()) << tool.toStdString();
    // UTF-16 LE without mark, LF line ends, vendor tags and a pointer to no record.
    const QString tekst = QStringLiteral("0 HEAD\n1 SOUR ANDER\n2 _VENDOR ja\n1 CHAR UNICODE\n"
                                         "0 @I1@ INDI\n1 NAME Jan /Bakker/\n1 _UID 1234\n1 FAMC @F9@\n"
                                         "0 @N1@ NOTE ongebruikt\n0 _PLAC Ergens\n0 TRLR\n");
    // Two bytes for each UTF-16 unit, in the byte order of the machine, so this is little-endian
    // on a little-endian machine. No mark is added, which leaves the import to recognise the
    // encoding from the bytes.
    QByteArray bytes(reinterpret_cast<const char*>(tekst.utf16()), tekst.size() * 2);
    const QString ged = dir.Write(QStringLiteral("ged/Utf16.ged"), bytes);
    const QString uiMap = dir.MakeDir(QStringLiteral("venster"));
    const QString cliMap = dir.MakeDir(QStringLiteral("cli"));

    LogCapture log;
    TDlgGedcom dialoog;
    // No test handlers are installed here: the dialog's own import is what is compared with the
    // command line.
    Toon(dialoog, [&](TDlgGedcom& d) {
        d.Import->setText(ged);
        d.Output->setText(uiMap + QStringLiteral("/Familie.stwf"));
        d.ButImport->click();
    });
    QStringList venster;
    for (const QString& regel : Teksten(log)) {
        // Lines without this prefix, such as the start and end lines, belong to the dialog alone.
        // The prefix is 15 characters long and the error mark below it 7, which gives the two
        // positions for mid.
        if (!regel.startsWith(QStringLiteral("GEDCOM-import: "))) continue;
        QString r = regel.mid(15);
        if (r.startsWith(QStringLiteral("[FOUT] "))) r = QStringLiteral("FOUT: ") + r.mid(7);
        // Each side writes to its own folder, so both paths are replaced by the same placeholder
        // before comparing.
        venster << r.replace(uiMap, QStringLiteral("<map>"));
    }

    QProcess cli;
    cli.start(tool, {QStringLiteral("import"), ged, cliMap + QStringLiteral("/Familie.stwf")});
    ASSERT_TRUE(cli.waitForFinished(60000));
    QStringList opdrachtregel;
    for (const QString& regel :
         QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        opdrachtregel << QString(regel).replace(cliMap, QStringLiteral("<map>"));

    // The same lines in the same order, errors included.
    EXPECT_EQ(venster, opdrachtregel);
    EXPECT_FALSE(venster.filter(QStringLiteral("Overgeslagen regels: <map>/")).isEmpty());
    const QByteArray rapport = ReadFileBytes(uiMap + QStringLiteral("/Familie-gedcom-overgeslagen.txt"));
    // Checked before the comparison, because two empty or absent reports would be equal too. The
    // report lies beside the tree and takes its name: Familie.stwf gives
    // Familie-gedcom-overgeslagen.txt.
    EXPECT_FALSE(rapport.isEmpty());
    EXPECT_EQ(rapport, ReadFileBytes(cliMap + QStringLiteral("/Familie-gedcom-overgeslagen.txt")));
}

} // namespace

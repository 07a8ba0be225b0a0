// The GEDCOM export dialog and the "GEDCOM..." command: the form as it is shown,
// the target chooser, the preferences and the privacy entry, the export's
// outcomes on real files ("gereed" only after success), a busy run refusing a
// second start, the settings and closing, and the privacy question before it.

#include "ui/gedcom/TDlgExport.h"
#include "ui/gedcom/GedcomExportOpdracht.h"

#include "ui/WhenModal.h"
#include "base/nsStirwen.h"
#include "platform/StwThread.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/SettingsFixture.h"
#include "settings/nsStirwenSettings.h"
#include "support/LogCapture.h"
#include "support/KeyPress.h"
#include "support/EventWait.h"
#include "support/TempDir.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"
#include "ui/InstellingenHaken.h"
#include "ui/StirwenHelp.h"
#include "ui/TDlgPrivacyfilter.h"
#include "ui/TVoorkeuren.h"
#include "ui/TdlgQuestion.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <sys/stat.h>

namespace {

using Uitkomst = GedcomExport::Uitkomst;

// Shared base for the tests here: exports land in a temporary folder, message dialogs are answered
// by a hook instead of a user, and the current thread's privacy entry is put back afterwards. A
// test sets antwoord before it acts and then reads vragen and getoond to see what was asked and
// what was reported.
class ExportDialogTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        thread = CurrentThreadId();
        // Having no entry is a different state from an entry that holds false, so both the
        // presence and the value are kept. TearDown needs the two to choose between writing the
        // old value back and removing the entry.
        hadEntry = nsStirwen::HasPrivacyEntry(thread);
        previous = nsStirwen::PrivacyPerThread(thread);
        exportMap = dir.MakeDir(QStringLiteral("export"));
        Nsprogrammasettings::ProgramSettings.Profile.Ini = QStringLiteral("Stirwen.ini");
        nsStirwenSettings::ReadUserSettings(Program(QStringLiteral("Stirwen.ini"))); // the defaults
        // Set after the settings are read, so that the read cannot replace it. The value ends in a
        // slash, and the tests compare it in that form.
        Nsprogrammasettings::ProgramSettings.Path.GedcomExport = exportMap + u'/';
        // Kind 0 is a question: its text goes to vragen and it gets antwoord. Another kind goes to
        // getoond and gets a fixed 7, so a test can count questions and reports separately.
        vorigeHaak = ZetQuestionDialogHook([this](const QuestionRequest& vraag) {
            (vraag.kind == 0 ? vragen : getoond) << vraag.text;
            return QuestionAnswer{vraag.kind == 0 ? antwoord : 7, false};
        });
    }
    void TearDown() override
    {
        // The hook captures this, so it has to be gone before the fixture object is.
        ZetQuestionDialogHook(vorigeHaak);
        if (hadEntry)
            nsStirwen::ZetPrivacyForCurrentThread(previous);
        else
            nsStirwen::RemovePrivacyEntry(thread);
        SettingsFixture::TearDown();
    }
    // The dialog shown, act run while it is up, the dialog closed afterwards.
    void Toon(TDlgExport& dialoog, const std::function<void(TDlgExport&)>& act)
    {
        // Registered before exec(), which does not return until the dialog closes. act therefore
        // runs inside the dialog's own event loop, and done() afterwards ends exec() whatever act
        // did.
        WhenModal<TDlgExport>([&](TDlgExport& d) {
            act(d);
            d.done(mrCancel);
        });
        dialoog.exec();
    }
    // Hidden files count too, so a leftover temporary file whose name starts with a dot is
    // noticed. Subfolders are not counted.
    int Bestanden() const { return int(QDir(exportMap).entryList(QDir::Files | QDir::Hidden).size()); }

    TempDir dir;
    QString exportMap;
    QuestionDialogHook vorigeHaak;
    int antwoord = 6; // the answer to a question: 6 Ja, 0 Nee
    QStringList vragen;
    QStringList getoond;
    std::uint32_t thread = 0;
    bool hadEntry = false;
    bool previous = false;
};

// ---------------------------------------------------------------- the form

TEST_F(ExportDialogTest, ShowingPreparesTheFormForTheTree)
{
    auto boom = MaakGevuldeBoom(dir.FilePath(QStringLiteral("Familie.stwf")), 3, 1);
    ASSERT_TRUE(boom);
    TDlgExport dialoog;
    dialoog.ZetBoom(boom.get());
    Toon(dialoog, [&](TDlgExport& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("GEDCOM-export"));
        EXPECT_EQ(HelpContext(&d), 11116000);
        // The proposed target is built from the export folder of the settings, the tree's name and
        // ".ged", shown with the platform's separators.
        EXPECT_EQ(d.Edit->text(), QDir::toNativeSeparators(exportMap + u'/' + boom->Naam() + QStringLiteral(".ged")));
        EXPECT_EQ(d.LblSchrijf->text(), QStringLiteral("GEDCOM-export"));
        EXPECT_EQ(d.butAnnuleer->text(), QStringLiteral("Annuleer"));
        EXPECT_TRUE(d.butAnnuleer->isEnabled());
        EXPECT_TRUE(d.ButInstellingen->isEnabled());
        EXPECT_TRUE(d.ButExport->isEnabled());
        EXPECT_TRUE(d.Bar->isVisible());
        // In Qt a range from 0 to 0 makes the bar a busy indicator without a known length.
        EXPECT_EQ(std::make_tuple(d.Bar->minimum(), d.Bar->maximum(), d.Bar->value()), std::make_tuple(0, 0, 0));
        EXPECT_TRUE(d.GekozenNaam().isEmpty());
    });
}

// The rule is about length, not content: a single space enables the button, so the path is not
// trimmed first, and whether it can be written plays no part yet.
TEST_F(ExportDialogTest, ExportIsEnabledExactlyWhenThePathHoldsText)
{
    const struct
    {
        const char* tekst;
        bool aan;
    } gevallen[] = {{"", false}, {"x", true}, {" ", true}, {"/tmp/boom.ged", true}};
    TDlgExport dialoog;
    Toon(dialoog, [&](TDlgExport& d) {
        for (const auto& g : gevallen) {
            d.Edit->setText(QString::fromUtf8(g.tekst));
            EXPECT_EQ(d.ButExport->isEnabled(), g.aan) << '"' << g.tekst << '"';
        }
        // Typed as the user types.
        d.Edit->clear();
        // setText() above emits textChanged but not textEdited, while a key press emits both.
        // Testing the two ways shows that the button follows the text however it got there.
        PressKey(d.Edit, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        EXPECT_TRUE(d.ButExport->isEnabled());
        PressKey(d.Edit, Qt::Key_Backspace);
        EXPECT_FALSE(d.ButExport->isEnabled());
    });
}

TEST_F(ExportDialogTest, TheProfilePictureShowsWithMoreThanOneProfile)
{
    // The border lies between one profile and two: 1 keeps the picture hidden, 2 shows it.
    const struct
    {
        int profielen;
        bool getoond;
    } gevallen[] = {{0, false}, {1, false}, {2, true}, {4, true}};
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.profielen);
        // Clears the profiles of the fixture and of the previous round. QDir matches name filters
        // without regard to case by default, so "*.ini" finds the p0.INI files made below as well.
        for (const QString& naam : QDir(nsStirwen::ProgramFolder()).entryList({QStringLiteral("*.ini")}))
            QFile::remove(Program(naam));
        for (int i = 0; i < g.profielen; ++i) {
            // The extension is in capitals on purpose: on a file system that distinguishes case
            // the dialog must still count these. With profielen 2 the loop leaves p0.INI and
            // p1.INI, both empty, and the picture shows.
            QFile f(Program(QStringLiteral("p%1.INI").arg(i)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        TDlgExport dialoog;
        Toon(dialoog, [&](TDlgExport& d) { EXPECT_EQ(d.imgIniFiles->isVisible(), g.getoond); });
    }
}

TEST_F(ExportDialogTest, TheProfilePicturePopsUpTheMainWindowsMenuLeftOfTheMouse)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Stirwen"));
    // The hook hands out a pointer to a local menu, so it is cleared at the end of the test,
    // before the menu is destroyed.
    InstellingenHaken::ZetProfielMenu([&menu] { return &menu; });
    TDlgExport dialoog;
    QCursor::setPos(QPoint(300, 200));
    // The handler is called directly on a dialog that was not shown. It returns while the menu is
    // still open, which is why the menu can be inspected and hidden here.
    dialoog.imgIniFilesClick();
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.pos().y(), QCursor::pos().y());
    // Compared with where the cursor really is, not with the requested 300, 200. If the move was
    // honoured, the menu's left edge is at 280 and its top at 200.
    EXPECT_EQ(menu.pos().x(), QCursor::pos().x() - 20);
    menu.hide();
    InstellingenHaken::ZetProfielMenu(nullptr);
}

TEST_F(ExportDialogTest, ChoosingAPathSetsTheEditAndTheExportFolder)
{
    const QString andere = dir.MakeDir(QStringLiteral("elders/diep"));
    const QString gekozen = andere + QStringLiteral("/stam.ged");
    TDlgExport dialoog;
    Toon(dialoog, [&](TDlgExport& d) {
        const QString voor = d.Edit->text();
        // Cancelled: nothing changes.
        WhenModal<QFileDialog>([](QFileDialog& f) { f.reject(); });
        // Blocks until the chooser closes, so what the chooser must do is registered beforehand.
        d.ButPathClick();
        EXPECT_EQ(d.Edit->text(), voor);
        EXPECT_EQ(Nsprogrammasettings::ProgramSettings.Path.GedcomExport, exportMap + u'/');
        // Confirmed: the chooser started in the export folder.
        QString start;
        WhenModal<QFileDialog>([&](QFileDialog& f) {
            start = f.directory().absolutePath();
            // The folder is set before the bare name, which is then resolved against it:
            // "stam.ged" becomes gekozen.
            f.setDirectory(andere);
            // "fileNameEdit" is the object name inside Qt's own file dialog. A native chooser has
            // no such child, so this step depends on the Qt one being used.
            f.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("stam.ged"));
            // accept() is protected in QFileDialog, so it is invoked by name as a slot.
            QMetaObject::invokeMethod(&f, "accept");
        });
        d.ButPathClick();
        EXPECT_EQ(start, exportMap);
        EXPECT_EQ(d.GekozenNaam(), gekozen);
        EXPECT_EQ(d.Edit->text(), QDir::toNativeSeparators(gekozen));
        // The folder is stored with forward slashes and a closing slash, the form SetUp uses,
        // while the edit shows native separators.
        EXPECT_EQ(Nsprogrammasettings::ProgramSettings.Path.GedcomExport, andere + u'/');
    });
}

TEST_F(ExportDialogTest, F1ShowsTheHelpOfTheFocusedControlOrOfTheForm)
{
    TDlgExport dialoog;
    // Just this button gets a context of its own. The edit has none, so for it the help falls back
    // to the form's 11116000, as it does without any focus.
    ZetHelpContext(dialoog.ButInstellingen, 11116010);
    Toon(dialoog, [&](TDlgExport& d) {
        const struct
        {
            QWidget* focus;
            int context;
        } gevallen[] = {{d.ButInstellingen, 11116010}, {d.Edit, 11116000}, {nullptr, 11116000}};
        for (const auto& g : gevallen) {
            if (g.focus)
                g.focus->setFocus();
            else if (QWidget* f = d.focusWidget())
                f->clearFocus();
            // The key goes to the dialog rather than to the control, so the context has to come
            // from the focus and not from the receiver of the event.
            PressKey(&d, Qt::Key_F1);
            EXPECT_EQ(StirwenHelp::Instance().LastContext(), g.context);
        }
    });
}

// ---------------------------------------------------------------- preferences and the privacy entry

struct InstellingenGeval
{
    // State of the filter setting before the preferences open. Together with filterNa and ok it
    // decides whether there was a switch.
    bool filterVoor;
    bool filterNa;    // as ticked in the preferences
    bool ok;          // closed with OK
    // The thread's entry before the preferences open. It may differ from the filter setting, as
    // after a "no" to the privacy question.
    bool entryVoor;
    bool entryNa;
};

// The entry takes the filter's new value only when the preferences close with OK and the filter
// really changed. Row one goes from off to on, so the entry turns true; row three stays on, so an
// entry of false survives although the filter is active.
TEST_F(ExportDialogTest, TheThreadsEntryFollowsASwitchOfTheFilter)
{
    const InstellingenGeval gevallen[] = {
        {false, true, true, false, true},   // switched on
        {true, false, true, true, false},   // switched off
        {true, true, true, false, false},   // no switch: the answer stays
        {true, true, true, true, true},
        {false, false, true, true, true},
        {false, true, false, false, false}, // cancelled
    };
    int toegepast = 0;
    // Counts how often the preferences are applied. The counter runs on over the rows, so each row
    // compares with its value at the start: one more after OK, none after cancelling.
    InstellingenHaken::ZetToepassen([&](const PreferencesOutcome&) { ++toegepast; });
    for (const InstellingenGeval& g : gevallen) {
        SCOPED_TRACE(testing::Message() << g.filterVoor << g.filterNa << g.ok << g.entryVoor);
        nsStirwenSettings::PreferencesPrivacy.Active = g.filterVoor;
        nsStirwen::ZetPrivacyForCurrentThread(g.entryVoor);
        const int eerder = toegepast;
        TDlgExport dialoog;
        int pagina = -1;
        Toon(dialoog, [&](TDlgExport& d) {
            // Registered while the export dialog is already up, since the preferences open on top
            // of it. ButInstellingenClick() returns once they are closed.
            WhenModal<TVoorkeuren>([&](TVoorkeuren& v) {
                pagina = v.ActivePage();
                v.findChild<QCheckBox*>(QStringLiteral("chkPrivacy"))->setChecked(g.filterNa);
                (g.ok ? v.ButOK : v.ButCancel)->click();
            });
            d.ButInstellingenClick();
        });
        // The preferences must open on this page. The starting value -1 would remain if they never
        // came up.
        EXPECT_EQ(pagina, 9);
        EXPECT_EQ(nsStirwenSettings::PreferencesPrivacy.Active, g.ok ? g.filterNa : g.filterVoor);
        EXPECT_EQ(nsStirwen::PrivacyForCurrentThread(), g.entryNa);
        EXPECT_EQ(toegepast - eerder, g.ok ? 1 : 0);
    }
    // The hook refers to the local counter, so it may not outlive this test.
    InstellingenHaken::ZetToepassen(nullptr);
}

// ---------------------------------------------------------------- the export

struct ExportGeval
{
    const char* naam;
    bool bestaat;      // the target exists before
    int antwoord;      // to the overwrite question
    bool mapIsBestand; // the target's folder is a file
    bool alleenLezen;  // the target folder cannot be written
    std::int64_t foutNa; // a block write fails after this many bytes (-1 never)
    Uitkomst uitkomst;
    bool fout;         // an error was shown
};

// Refusing to overwrite is an outcome of its own and shows no error; a failure does. In the
// failing-write rows foutNa is 0, so the first block written already fails, once over an existing
// file and once without one.
const ExportGeval kExports[] = {
    {"new", false, 6, false, false, -1, Uitkomst::Gereed, false},
    {"overwritten", true, 6, false, false, -1, Uitkomst::Gereed, false},
    {"not overwritten", true, 0, false, false, -1, Uitkomst::Geweigerd, false},
    {"folder through a file", false, 6, true, false, -1, Uitkomst::Mislukt, true},
    {"read-only folder", true, 6, false, true, -1, Uitkomst::Mislukt, true},
    {"write fails", true, 6, false, false, 0, Uitkomst::Mislukt, true},
    {"write fails on a new file", false, 6, false, false, 0, Uitkomst::Mislukt, true},
};

class ExportUitkomstTest : public ExportDialogTest, public testing::WithParamInterface<ExportGeval>
{
};

// Runs one export per row through the real button, then checks the form, the messages, the files
// and the log in turn. The central rule: unless the outcome is Gereed, the target is as it was
// before, with its old bytes or still absent.
TEST_P(ExportUitkomstTest, GereedOnlyAfterSuccessAndTheOldFileOtherwiseKept)
{
    const ExportGeval& g = GetParam();
    // Permission bits do not stop root, so the export would succeed where the row expects a
    // failure.
    if (g.alleenLezen && ::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    const QByteArray oud("0 HEAD\r\n1 oud\r\n0 TRLR\r\n");
    QString doel = exportMap + QStringLiteral("/boom.ged");
    if (g.mapIsBestand) {
        // A plain file takes the place of the folder, so nothing can be created below it, whatever
        // the permissions.
        dir.Write(QStringLiteral("export/blok"), "x");
        doel = exportMap + QStringLiteral("/blok/boom.ged");
    }
    if (g.bestaat) WriteFileBytes(doel, oud);
    // Must follow the writing of the old file. Mode 0555 forbids creating, renaming and deleting
    // in the folder but leaves the old file readable for the comparison below.
    if (g.alleenLezen) ::chmod(exportMap.toLocal8Bit().constData(), 0555);
    antwoord = g.antwoord;

    TDlgExport dialoog;
    dialoog.Run().testFoutNaBytes = g.foutNa;
    LogCapture log;
    Toon(dialoog, [&](TDlgExport& d) {
        d.Edit->setText(doel);
        // click() does nothing on a disabled button, so this also relies on the text above having
        // enabled it. The export is complete when it returns, as the next check confirms.
        d.ButExport->click();
        EXPECT_FALSE(d.Run().Bezig());
        const bool gereed = g.uitkomst == Uitkomst::Gereed;
        EXPECT_EQ(d.LblSchrijf->text() == QStringLiteral("GEDCOM-export gereed"), gereed);
        // Finished: only closing is left. Otherwise back to the choices.
        EXPECT_TRUE(d.butAnnuleer->isEnabled());
        EXPECT_EQ(d.butAnnuleer->text(), gereed ? QStringLiteral("OK") : QStringLiteral("Annuleer"));
        EXPECT_EQ(d.ButExport->isEnabled(), !gereed);
        EXPECT_EQ(d.ButInstellingen->isEnabled(), !gereed);
        EXPECT_EQ(d.Bar->isVisible(), !gereed);
        // Typing after a finished export does not make a second one possible.
        d.Edit->setText(doel + u'x');
        EXPECT_EQ(d.ButExport->isEnabled(), !gereed);
    });
    // Restored before the first ASSERT, which could leave the test early and leave a folder that
    // cannot be cleaned up.
    if (g.alleenLezen) ::chmod(exportMap.toLocal8Bit().constData(), 0755);

    ASSERT_TRUE(dialoog.LaatsteUitkomst().has_value());
    EXPECT_EQ(*dialoog.LaatsteUitkomst(), g.uitkomst);
    // With a read-only folder the export fails before it asks, so no question is expected although
    // the target exists.
    EXPECT_EQ(vragen.size(), g.bestaat && !g.alleenLezen ? 1 : 0) << vragen.join(u'|').toStdString();
    if (!vragen.isEmpty()) {
        EXPECT_TRUE(vragen[0].startsWith(doel + QStringLiteral(" bestaat al.")));
    }
    EXPECT_EQ(getoond.size(), g.fout ? 1 : 0) << getoond.join(u'|').toStdString();
    if (g.fout && !g.mapIsBestand && !getoond.isEmpty()) {
        EXPECT_TRUE(getoond[0].contains(doel));
    }
    if (g.uitkomst == Uitkomst::Gereed) {
        const QByteArray nu = ReadFileBytes(doel);
        EXPECT_TRUE(nu.contains("0 HEAD")) << nu.constData();
        EXPECT_TRUE(nu.endsWith("0 TRLR\r\n"));
    } else if (g.bestaat) {
        EXPECT_EQ(ReadFileBytes(doel), oud);
    } else {
        EXPECT_FALSE(QFileInfo::exists(doel));
    }
    // No temporary file left beside the target.
    if (!g.mapIsBestand) {
        // The target is the one file allowed: 1 if it existed or was made, otherwise 0. The row
        // with a file as folder is left out, because blok itself would be counted.
        EXPECT_EQ(Bestanden(), g.bestaat || g.uitkomst == Uitkomst::Gereed ? 1 : 0);
    }
    // The log holds the run between an empty line before and after.
    const QStringList regels = log.Lines();
    // Finds the first log line that ends in "-> " and the text, whatever precedes it, and gives
    // its index or -1.
    const auto regel = [&regels](const char* tekst) {
        for (qsizetype i = 0; i < regels.size(); ++i)
            if (regels[i].endsWith(QStringLiteral("-> ") + QLatin1String(tekst))) return i;
        return qsizetype(-1);
    };
    const qsizetype start = regel("START GEDCOM-EXPORT");
    const qsizetype einde = regel("EINDE GEDCOM-EXPORT");
    // More than 0 rather than 0 or more, because the line before the start is read below. The
    // check on einde + 1 guards the line after the end in the same way.
    ASSERT_GT(start, 0) << regels.join(u'|').toStdString();
    ASSERT_GT(einde, start);
    ASSERT_LT(einde + 1, regels.size());
    EXPECT_TRUE(regels[start - 1].isEmpty());
    EXPECT_TRUE(regels[einde + 1].isEmpty());
    EXPECT_EQ(log.Count(QStringLiteral("START GEDCOM-EXPORT")), 1);
}

INSTANTIATE_TEST_SUITE_P(Uitkomsten, ExportUitkomstTest, testing::ValuesIn(kExports),
                         [](const testing::TestParamInfo<ExportGeval>& info) {
                             std::string naam = info.param.naam;
                             // Test names may not contain spaces or hyphens, so "read-only folder"
                             // becomes "read_only_folder".
                             for (char& c : naam)
                                 if (c == ' ' || c == '-') c = '_';
                             return naam;
                         });

TEST_F(ExportDialogTest, TheProtectedTextModeFollowsTheSettingsAtTheStart)
{
    // Leaving out the marks matters only when secret text is exported at all: with geheim off both
    // rows give 0, with it on the choice is between 1 and 2.
    const struct
    {
        bool geheim, zonderTekens;
        int modus;
    } gevallen[] = {{false, false, 0}, {false, true, 0}, {true, true, 1}, {true, false, 2}};
    for (const auto& g : gevallen) {
        auto& gedcom = nsStirwenSettings::PreferencesGedcom;
        gedcom.ExportSecretText = g.geheim;
        gedcom.ExportSecretTextWithoutMarks = g.zonderTekens;
        TDlgExport dialoog;
        // The run's own copy is taken at the start, not when the dialog is made.
        dialoog.Run().voorkeuren.ExportSecretText = !g.geheim;
        // No row expects 3, so a mode that was not set at the start of the run would show. The
        // setting above is likewise preset to the opposite of what the row needs.
        dialoog.Run().beschermdeTekstModus = 3;
        Toon(dialoog, [&](TDlgExport& d) {
            d.Edit->setText(exportMap + QStringLiteral("/modus.ged"));
            // From the second round on modus.ged exists; the fixture's default answer 6 lets it be
            // overwritten.
            d.ButExportClick();
        });
        EXPECT_EQ(dialoog.Run().beschermdeTekstModus, g.modus) << g.geheim << g.zonderTekens;
    }
}

TEST_F(ExportDialogTest, WhileARunIsBusyASecondStartTheSettingsAndClosingAreRefused)
{
    auto boom = MaakGevuldeBoom(dir.FilePath(QStringLiteral("Familie.stwf")), 4, 2);
    ASSERT_TRUE(boom);
    const QString doel = exportMap + QStringLiteral("/eerste.ged");
    TDlgExport dialoog;
    dialoog.ZetBoom(boom.get());
    int personen = 0;
    bool zichtbaar = true;
    bool annuleerAan = true;
    int voorkeuren = 0;
    LogCapture log;
    // Called for each person during the run, so all attempts below are made while the export is
    // busy. It writes the INDI line itself, which makes the number of those lines in the file
    // equal to the number of calls.
    dialoog.Run().schrijvers.persoon = [&](GedcomExport& run, std::uint32_t) {
        ++personen;
        run.SchrijfRegel(0, "0 @I1@ INDI");
        annuleerAan = annuleerAan && dialoog.butAnnuleer->isEnabled();
        // A preferences dialog that came up would be closed and counted.
        QTimer::singleShot(0, [&] {
            if (auto* v = qobject_cast<TVoorkeuren*>(QApplication::activeModalWidget())) {
                ++voorkeuren;
                v->ButCancel->click();
            }
        });
        // A different target, so a second start that got through would leave tweede.ged behind.
        dialoog.Edit->setText(exportMap + QStringLiteral("/tweede.ged"));
        dialoog.ButExportClick();
        dialoog.ButInstellingenClick();
        dialoog.close();
        dialoog.reject();
        PressKey(&dialoog, Qt::Key_Escape);
        // Stays true only if the dialog is still visible after the attempts for each person.
        // annuleerAan works the other way round: one disabled button turns it false for good.
        zichtbaar = zichtbaar && dialoog.isVisible();
    };
    Toon(dialoog, [&](TDlgExport& d) {
        d.Edit->setText(doel);
        d.ButExportClick();
    });
    // Lets timers that are still queued fire while the local variables they refer to exist.
    QCoreApplication::processEvents();
    EXPECT_EQ(personen, 4);
    EXPECT_TRUE(zichtbaar);
    EXPECT_FALSE(annuleerAan);
    EXPECT_EQ(voorkeuren, 0);
    EXPECT_EQ(dialoog.LaatsteUitkomst(), Uitkomst::Gereed);
    // Four persons, one line each. Together with the single start in the log this shows that there
    // was one undisturbed run.
    EXPECT_EQ(ReadFileBytes(doel).count("INDI"), 4);
    EXPECT_FALSE(QFileInfo::exists(exportMap + QStringLiteral("/tweede.ged")));
    EXPECT_EQ(log.Count(QStringLiteral("START GEDCOM-EXPORT")), 1);
}

TEST_F(ExportDialogTest, ClosingEmptiesTheCollections)
{
    // Closing with the button and closing the window must both empty the collections, which are
    // filled by hand because no export runs here.
    for (const bool metKnop : {true, false}) {
        TDlgExport dialoog;
        Toon(dialoog, [&](TDlgExport& d) {
            d.Run().bronnen.insert(3);
            d.Run().notities.insert(4);
            d.Run().gezinnen[5].relatie = 5;
            if (metKnop)
                d.butAnnuleer->click();
            else
                d.close();
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_TRUE(dialoog.Run().bronnen.empty());
        EXPECT_TRUE(dialoog.Run().notities.empty());
        EXPECT_TRUE(dialoog.Run().gezinnen.empty());
    }
}

// ---------------------------------------------------------------- the command

struct OpdrachtGeval
{
    bool filter;
    const char* knop; // the answer to the privacy question, none with the filter off
    bool entryVoor;
    bool dialoog;     // the export dialog came up
    // Only checked when the dialog comes up; in the cancelled rows the value has no meaning.
    bool entryTijdens;
};

// "Ja" makes the entry true during the dialog and "Nee" makes it false. With the filter off
// nothing is asked and the entry is false meanwhile, even if it was true before. Cancelling stops
// the command before the dialog. In each case the earlier entry is back afterwards.
TEST_F(ExportDialogTest, TheCommandAsksThenShowsTheDialogAndPutsTheEntryBack)
{
    const OpdrachtGeval gevallen[] = {
        {true, "BtnJa", false, true, true},     {true, "BtnJa", true, true, true},
        {true, "BtnNee", true, true, false},    {true, "BtnAnnuleer", true, false, false},
        {true, "BtnAnnuleer", false, false, false},
        {false, nullptr, true, true, false},    {false, nullptr, false, true, false},
    };
    TDlgPrivacyfilter privacy;
    for (const OpdrachtGeval& g : gevallen) {
        SCOPED_TRACE(testing::Message() << g.filter << (g.knop ? g.knop : "-") << g.entryVoor);
        nsStirwenSettings::PreferencesPrivacy.Active = g.filter;
        nsStirwen::ZetPrivacyForCurrentThread(g.entryVoor);
        QString vraag;
        if (g.knop)
            WhenModal<TDlgPrivacyfilter>([&](TDlgPrivacyfilter& d) {
                vraag = d.Memo->toPlainText();
                d.findChild<QPushButton*>(QString::fromLatin1(g.knop))->click();
            });
        bool opgekomen = false;
        // Starts as the opposite of what is expected, so the check fails if the value was never
        // read from the dialog.
        bool tijdens = !g.entryTijdens;
        // With a cancelled question no dialog may come up: look once after the question.
        if (g.dialoog)
            WhenModal<TDlgExport>([&](TDlgExport& d) {
                opgekomen = true;
                tijdens = nsStirwen::PrivacyForCurrentThread();
                d.butAnnuleer->click();
            });
        else
            QTimer::singleShot(200, [&] {
                if (auto* d = qobject_cast<TDlgExport*>(QApplication::activeModalWidget())) {
                    opgekomen = true;
                    d->done(mrCancel);
                }
            });
        ExporteerGedcom(nullptr, nullptr);
        // 250 ms is longer than the timer's 200, so the look takes place within this round, while
        // the variables it refers to still exist.
        RunEventLoopFor(g.dialoog ? 0 : 250);
        if (g.knop) {
            EXPECT_EQ(vraag, QStringLiteral("Het privacyfilter is actief. Daardoor worden mogelijk niet alle gegevens "
                                            "in het GEDCOM-bestand opgenomen. Moet bij het maken van het "
                                            "GEDCOM-bestand rekening gehouden worden met het privacyfilter?"));
        }
        EXPECT_EQ(opgekomen, g.dialoog);
        if (g.dialoog) {
            EXPECT_EQ(tijdens, g.entryTijdens);
        }
        EXPECT_EQ(nsStirwen::PrivacyForCurrentThread(), g.entryVoor);
    }
}

} // namespace

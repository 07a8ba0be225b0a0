/*
 * Drives the preferences dialog through its own widgets: a test puts values in the global
 * settings, opens a TVoorkeuren on them, works its controls, and then looks at the settings, the
 * profile file or the screen. Settings must be set before Open(), because LeesInstellingen() fills
 * the fields from them and BewaarInstellingen() carries the fields back. Questions the dialog asks
 * go through a hook that records their text and answers at once. Where ShowPreferences() blocks, a
 * timer queued beforehand does the clicking from inside its event loop. The later tests walk the
 * pages and check captions, headings, pictures and geometry, with helpers that rely on the page in
 * question being the visible one.
 */
#include "ui/TVoorkeuren.h"
#include "ui/TVoorkeurenControls.h"

#include "base/Translate.h"
#include "dates/objDate.h"
#include "platform/IniFile.h"
#include "platform/StwError.h"
#include "platform/VclTypes.h"
#include "settings/OnlineService.h"
#include "settings/SettingsFixture.h"
#include "support/KeyPress.h"
#include "support/ShellOpenRecorder.h"
#include "ui/SymboolPlaatjes.h"
#include "ui/TDlgVraag.h"
#include "ui/TdlgQuestion.h"
#include "ui/VclColors.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

#include "support/Passen.h"
#include <iostream>
#include <memory>

namespace {

using namespace nsStirwenSettings;

// Holds one dialog at a time together with the texts of the questions asked so far. Tests that
// count messages compare or clear shown themselves, because Open() does not empty it.
class TVoorkeurenTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // Another test may leave the program read-only; these dialogs are edited here.
        nsStirwen::ReadOnlyMode = false;
        // The name has to be in place before the next line, since ProfilePath() is built from it.
        // Tests that save under another name change this global, so it is set again for each test.
        Nsprogrammasettings::ProgramSettings.Profile.Ini = QStringLiteral("Stirwen.ini");
        ReadUserSettings(ProfilePath()); // the defaults
        // The hook captures this and fills members of the fixture, so it may not outlive the test;
        // the one it replaces is kept for TearDown() to put back.
        previousHook = ZetQuestionDialogHook([this](const QuestionRequest& request) {
            shown << request.text;
            return QuestionAnswer{answer, false};
        });
    }
    void TearDown() override
    {
        // The dialog goes first, while the recording hook is still in place, so that a question
        // asked during its destruction would still be caught. The base class comes last, the
        // reverse of SetUp().
        dialog.reset();
        ZetQuestionDialogHook(previousHook);
        SettingsFixture::TearDown();
    }

    // Follows the current profile name, so after a successful save under another name it gives the
    // new file. Tests that need the old one spell out its name.
    QString ProfilePath() const { return Program(Nsprogrammasettings::ProgramSettings.Profile.Ini); }

    // Builds a fresh dialog from the settings as they stand at this moment. The previous dialog is
    // destroyed by the assignment, so widget pointers taken from it are dead after a second call.
    TVoorkeuren& Open()
    {
        dialog = std::make_unique<TVoorkeuren>();
        dialog->LeesInstellingen();
        dialog->show();
        // Handles the events that show() has queued, so that tests start from a dialog that has
        // been laid out and shown.
        QApplication::processEvents();
        return *dialog;
    }
    // Looks a control up by object name and type. With the default T any widget will do, which is
    // enough for isEnabled(); reading a text or a check mark needs the real class.
    template <class T = QWidget> T* Control(const char* name) const
    {
        T* control = dialog->findChild<T*>(QString::fromLatin1(name));
        // EXPECT_NE reports the missing name but does not stop the test, so the result can still
        // be null. A caller that goes on without a check depends on the control being there.
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    int TreeEntries() const
    {
        int count = 0;
        // The iterator walks the whole tree, nested entries included, so the count is that of
        // entries at every level and not just the top one.
        for (QTreeWidgetItemIterator it(dialog->TreeViewMenu); *it; ++it)
            ++count;
        return count;
    }

    std::unique_ptr<TVoorkeuren> dialog;
    // What was installed before SetUp(); TearDown() hands it back so that the next test does not
    // call into a destroyed fixture.
    QuestionDialogHook previousHook;
    // The question texts in the order they were asked. Comparing it with a list of one text proves
    // both the wording and that nothing else was asked.
    QStringList shown;
    // The answer code the hook returns for each question. The tests in this file leave it at its
    // initial value.
    int answer = 6;
};

TEST_F(TVoorkeurenTest, TestPageOnlyInATestBuild)
{
    for (bool testBuild : {false, true}) {
        SCOPED_TRACE(testBuild);
        // The build kind is set before Open(), so that the dialog that gets counted is one
        // constructed under it.
        SetBuild(testBuild, false, false);
        Open();
        EXPECT_EQ(TreeEntries(), testBuild ? 15 : 14);
        bool hasTest = false;
        // The count alone would also fit some other extra entry, so the entry is looked for by its
        // text as well.
        for (QTreeWidgetItemIterator it(dialog->TreeViewMenu); *it; ++it)
            hasTest |= (*it)->text(0) == QStringLiteral("Test");
        EXPECT_EQ(hasTest, testBuild);
    }
}

// One remembered tab number with the page and the tree entry it should lead to. Page and entry are
// separate fields because a page can be shown without an entry being selected.
struct TabCase
{
    int tab;
    int shownPage;         // -1: none
    const char* selection; // null: no entry selected
};

TEST_F(TVoorkeurenTest, OpensOnThePageLastShown)
{
    // Tab 14 gives a page without a selected entry. 16 lies just past the last page, which is 15,
    // and -1 just before the first; both must leave no page shown instead of falling back to one.
    const TabCase cases[] = {
        {9, 9, "GEDCOM-export"}, {13, 13, "MyHeritage"}, {14, 14, nullptr},
        {16, -1, nullptr},       {-1, -1, nullptr},
    };
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.tab);
        PreferencesMain.Tab = c.tab;
        Open();
        EXPECT_EQ(dialog->ActivePage(), c.shownPage);
        const QList<QTreeWidgetItem*> selected = dialog->TreeViewMenu->selectedItems();
        // constFirst() may not be called on an empty list, and an empty selection is a valid
        // outcome for three of the cases.
        QTreeWidgetItem* current = selected.isEmpty() ? nullptr : selected.constFirst();
        if (c.selection)
            EXPECT_EQ(current ? current->text(0) : QString(), QString::fromUtf8(c.selection));
        else
            EXPECT_EQ(current, nullptr);
        // Opening must leave the remembered number alone, even one that leads to no page: 16 is
        // still 16 afterwards.
        EXPECT_EQ(PreferencesMain.Tab, c.tab);
    }
}

TEST_F(TVoorkeurenTest, ChoosingAnEntryShowsItsPageAndRemembersItEvenOnCancel)
{
    PreferencesMain.Tab = 0;
    Open();
    dialog->SelecteerMenuItem(10);
    EXPECT_EQ(dialog->ActivePage(), 10);
    dialog->done(mrCancel);
    EXPECT_EQ(PreferencesMain.Tab, 10);
}

TEST_F(TVoorkeurenTest, NumericFieldsPutTheEntryTextBack)
{
    PreferencesBackup.BackupOnExit = true;
    // This 7 is the text the field holds on entry, and so the text that must come back after each
    // refused edit below.
    PreferencesBackup.BackupMaximum = 7;
    PreferencesMain.Tab = 10;
    Open();
    auto* field = Control<QLineEdit>("EdtCopyMax");
    // The field has to receive the focus while it still holds 7, before any key is sent. The
    // events are handled at once, so that the focus change is complete.
    field->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // End puts the cursor behind the 7, so the letter would make "7x". The refusal must leave "7",
    // with one message about digits.
    PressKey(field, Qt::Key_End);
    PressKey(field, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_EQ(field->text(), QStringLiteral("7"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Dit veld mag alleen cijfers bevatten.")});

    // The message about the letter is dropped, so that the comparison below sees what leaving the
    // empty field gives and nothing more.
    shown.clear();
    // clear() empties the field without a key press, so the check under test here is the one made
    // on leaving it. Tab tries to leave; the old text returns and the focus must still be in the
    // field.
    field->clear();
    PressKey(field, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(field->text(), QStringLiteral("7"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Dit veld mag niet leeg zijn.")});
    EXPECT_TRUE(field->hasFocus());
}

// The digits check also applies while the dialog fills itself. The minus sign of -5 is refused,
// the field stays empty, and the message is already there when Open() returns, without any typing.
TEST_F(TVoorkeurenTest, ANegativeNumberInTheProfileIsRefusedWhileFilling)
{
    PreferencesReportText.CheckDeathAge = -5;
    Open();
    EXPECT_EQ(Control<QLineEdit>("edtOvlLeeftijd")->text(), QString());
    EXPECT_EQ(shown, QStringList{QStringLiteral("Dit veld mag alleen cijfers bevatten.")});
}

// One field, what is typed in it and what the settings should hold after storing. stored is a
// function so that the value is read after the store; the lambdas capture nothing and therefore
// convert to a plain function pointer.
struct StoreCase
{
    const char* field;
    const char* typed;
    int32_t (*stored)();
    int32_t expected;
};

TEST_F(TVoorkeurenTest, NumbersAreStoredWithTheirBounds)
{
    // Too low a number is raised to the lower bound of its field: 0 generations become 1, 1
    // becomes 2 for the ancestors, and a picture width of 0 becomes 10. Values within bounds stay,
    // as 5 and 12 do. An empty age field counts as 0, and "0075" is read as 75.
    const StoreCase cases[] = {
        {"KGeslachten", "0", [] { return PreferencesReport.GenerationAmount; }, 1},
        {"EdtGrafischVoorgeslacht", "1", [] { return PreferencesReportGraphic.AncestorsGenerations; }, 2},
        {"EdtGrafischNageslacht", "5", [] { return PreferencesReportGraphic.DescendantGenerations; }, 5},
        {"EdtFotoBreedte", "0", [] { return PreferencesReportText.ImageWidth; }, 10},
        {"EdtFotoHoogte", "12", [] { return PreferencesReportText.ImageHeight; }, 12},
        {"EdtCopyMax", "0", [] { return PreferencesBackup.BackupMaximum; }, 1},
        {"edtOvlLeeftijd", "", [] { return PreferencesReportText.CheckDeathAge; }, 0},
        {"edtPrivacyRelatie", "0075", [] { return PreferencesPrivacy.YearsAfterRelation; }, 75},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.field);
        // Each case gets a fresh dialog, filled from settings that already hold the results of the
        // earlier cases. Those are valid numbers, so they do not get in the way of the store.
        Open();
        Control<QLineEdit>(c.field)->setText(QString::fromLatin1(c.typed));
        // A failed store would make the comparison below meaningless, so the test stops here
        // instead of reporting a wrong number.
        ASSERT_TRUE(dialog->BewaarInstellingen());
        EXPECT_EQ(c.stored(), c.expected);
    }
}

// Storing is all or nothing: a field that cannot be converted or a folder that cannot be made must
// leave the settings as they were, including the fields that were fine.
TEST_F(TVoorkeurenTest, AFailedStoreChangesNoSettingAndWritesNothing)
{
    // An ordinary file, closed again at once. A folder path that runs through it cannot be
    // created, which makes the second case fail whatever rights the user has.
    QFile blocker(m_dir.FilePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case
    {
        const char* name;
        const char* field;
        QString text;
        const char* message;
    };
    const Case cases[] = {
        {"empty strict field", "EdtGrafischBreed", QString(), "'' is geen geldig geheel getal"},
        {"folder under a file", "EdtMapOverzichten", blocker.fileName() + QStringLiteral("/out/"),
         "Kan de volgende map niet maken: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A full copy, taken in each round before the dialog opens, so that a change in whichever
        // group of settings shows up in the comparison.
        const TUserSettings before = UserSettings;
        Open();
        // A valid change beside the bad field. Without it a store that saved the first fields and
        // then stopped could leave the settings looking untouched.
        Control<QCheckBox>("ChkHint")->setChecked(!PreferencesScreenMain.ShowHint);
        Control<QLineEdit>(c.field)->setText(c.text);
        try {
            dialog->BewaarInstellingen();
            // Reached when no exception came. The thrown StwError is the expected course, and its
            // message is compared by its start because the folder case goes on after the fixed
            // text.
            ADD_FAILURE() << "stored";
        } catch (const StwError& e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.message))) << e.Message().toStdString();
        }
        EXPECT_TRUE(UserSettings == before);
    }

    // Through the whole protocol: "Opslaan" keeps the dialog open on the field and
    // names it; nothing is written.
    shown.clear();
    bool stayedOpen = false;
    bool focused = false;
    int pageShown = -1;
    // ShowPreferences() does not return until the dialog closes, so the clicks are queued before
    // the call and run inside its event loop. If no such dialog is active when the timer fires,
    // the flags keep their failing values.
    QTimer::singleShot(50, [&] {
        auto* open = qobject_cast<TVoorkeuren*>(QApplication::activeModalWidget());
        if (!open) return;
        auto* field = open->findChild<QLineEdit*>(QStringLiteral("EdtGrafischBreed"));
        field->clear();
        open->ButOK->click();
        // The state is read between the two clicks: once Cancel has closed the dialog there is no
        // visible page or focus left to look at.
        stayedOpen = open->isVisible();
        focused = open->focusWidget() == field; // the focus, once the dialog is active
        pageShown = open->ActivePage();
        // Without this click the dialog would stay open and ShowPreferences() would not return.
        open->ButCancel->click();
    });
    const PreferencesOutcome outcome = ShowPreferences(nullptr);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(focused);
    // The dialog has to turn to the page of the faulty field, since the focus would otherwise land
    // on something the user cannot see.
    EXPECT_EQ(pageShown, 3);
    EXPECT_FALSE(outcome.accepted);
    ASSERT_EQ(shown.size(), 1);
    // The message starts with the caption of the field and then gives the refused text, here empty
    // between its quotes.
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Breedte: ''"))) << shown[0].toStdString();
    // Neither file existed before: SetUp() reads the profile but does not create it. So their
    // absence shows that no part of the protocol wrote anything.
    EXPECT_FALSE(QFileInfo::exists(ProfilePath()));
    EXPECT_FALSE(QFileInfo::exists(ProgramFile()));
}

// Sizes from 7 up to and including 72 are accepted. 6 and 73 lie just outside, and an empty text,
// a comma and a word are refused as not being whole numbers.
TEST_F(TVoorkeurenTest, ReportFontSizeOutsideTheListsRangeIsRefused)
{
    const struct
    {
        const char* typed;
        int32_t stored; // 0: refused
    } cases[] = {{"", 0},     {"-3", 0},    {"0", 0}, {"6", 0},   {"73", 0},
                 {"11,5", 0}, {"groot", 0}, {"7", 7}, {"11", 11}, {"72", 72}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Reset in each round, so that a refused size can be told from a stored one: 10 must still
        // be there after a refusal, and it is none of the stored values in the table.
        PreferencesReport.FontSize = 10;
        shown.clear();
        Open();
        // Puts free text in the editable list, as typing would, so that sizes that are not among
        // its items can be tried too.
        dialog->CmbFontSize->setCurrentText(QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog->CheckFields(), c.stored != 0);
        if (c.stored == 0) {
            // The count is asserted before shown[0] is read, because an index into an empty list
            // is not allowed.
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Lettergrootte"))) << shown[0].toStdString();
            EXPECT_EQ(dialog->ActivePage(), 1);
            // Storing checks the size on its own account: calling it without heeding CheckFields()
            // throws and leaves the 10 in place.
            EXPECT_THROW(dialog->BewaarInstellingen(), StwError);
            EXPECT_EQ(PreferencesReport.FontSize, 10);
        } else {
            EXPECT_TRUE(shown.isEmpty());
            ASSERT_TRUE(dialog->BewaarInstellingen());
            EXPECT_EQ(PreferencesReport.FontSize, c.stored);
        }
    }
}

// The button works at once on the profile file and on the program settings, outside the store
// step. Cancel therefore cannot take it back, and the button goes disabled after one use.
TEST_F(TVoorkeurenTest, ShowAllDialogsErasesRememberedAnswersEvenOnCancel)
{
    QFile file(ProfilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written by hand, so that there is a remembered answer to erase and a neighbouring section
    // that must survive.
    file.write(Lines({"[DefaultAnswer]", "12=6", "[PreferencesMain]", "Tab=3"}));
    file.close();
    Nsprogrammasettings::ProgramSettings.Main.ShowAutoUpdate = 5;
    Open();
    dialog->butToonDialogen->click();
    EXPECT_FALSE(dialog->butToonDialogen->isEnabled());
    dialog->done(mrCancel);

    // Read again from disk, since the point is what the button did to the file. Tab still being 3
    // shows that the other section was left as it was.
    IniFile profile(ProfilePath());
    EXPECT_FALSE(profile.SectionExists(QStringLiteral("DefaultAnswer")));
    EXPECT_EQ(profile.ReadString(QStringLiteral("PreferencesMain"), QStringLiteral("Tab"), QString()),
              QStringLiteral("3"));
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.Main.ShowAutoUpdate, 0);
}

// The button fills the dialog's own fields and nothing more; the settings change when
// BewaarInstellingen() runs. The test goes through both endings: cancel, which leaves every
// setting equal, and store.
TEST_F(TVoorkeurenTest, StandardColoursOnlyReachTheSettingsWhenStored)
{
    PreferencesScreen.ColorPrimary = 0x123456;
    PreferencesScreen.ColorIncludeLists = true;
    PreferencesReportGraphic.ColorMale = 0x654321;
    const TUserSettings before = UserSettings;
    Open();
    dialog->ButStandaard->click();
    dialog->done(mrCancel);
    EXPECT_TRUE(UserSettings == before);

    Open();
    dialog->ButStandaard->click();
    ASSERT_TRUE(dialog->BewaarInstellingen());
    // This is 0xFF000005 read as a signed 32-bit number: 4278190085 - 4294967296 = -16777211. The
    // colour settings are int32_t, so such a value has to be compared in its negative form.
    EXPECT_EQ(PreferencesScreen.ColorPrimary, -16777211);
    EXPECT_EQ(PreferencesScreen.ColorTreeRoot, 0x0000FF);
    EXPECT_EQ(PreferencesScreen.ColorAncestors, 0x77003C);
    EXPECT_FALSE(PreferencesScreen.ColorIncludeLists);
    // The button covers the screen colours tested above. The report colour has its own setting and
    // must pass through the store with the value it had.
    EXPECT_EQ(PreferencesReportGraphic.ColorMale, 0x654321);
}

// Answers the single-answer dialog that "Opslaan als..." opens.
void AnswerProfileName(const QString& name)
{
    // Must be called before the click that opens the name question, since that click blocks until
    // the question is closed. The name is captured by value because the timer fires after this
    // function has returned.
    QTimer::singleShot(20, [name] {
        auto* question = qobject_cast<TDlgVraag*>(QApplication::activeModalWidget());
        // When the timer fires and no name question is on top, nothing is answered and the checks
        // in the test itself decide the outcome.
        if (!question) return;
        question->Antwoord->setText(name);
        question->butOK->click();
    });
}

// A name is checked before it becomes a file. A refusal gives one message, keeps the dialog open
// and leaves the current profile name alone.
TEST_F(TVoorkeurenTest, SaveAsRefusesNamesThatAreNoFileName)
{
    // An apostrophe, both slashes, a question mark and letters outside the Latin script. The last
    // one is why the names are converted with fromUtf8.
    const char* const names[] = {"Jan's", "a/b", "a\\b", "x?", "Ελλάδα"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        shown.clear();
        Open();
        AnswerProfileName(QString::fromUtf8(name));
        dialog->butBewaarProfiel->click();
        EXPECT_EQ(shown, QStringList{QStringLiteral("De opgegeven tekst bevat een ongeldig teken")});
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(Nsprogrammasettings::ProgramSettings.Profile.Ini, QStringLiteral("Stirwen.ini"));
    }
}

TEST_F(TVoorkeurenTest, SaveAsWritesTheNewProfileAndKeepsTheOld)
{
    // Creates Stirwen.ini, so that there is an old file to compare with afterwards. It has to come
    // before the name is changed below.
    Nsprogrammasettings::SaveAllSettings();
    // The whole file is kept as bytes, so that the comparison at the end also notices a change in
    // order or line ends.
    const QByteArray oldProfile = [&] {
        QFile f(ProfilePath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Changed in memory after the old file was written. The new profile must contain it and the
    // old one must not.
    PreferencesUser.Name = QStringLiteral("Van Dijk");
    QTimer::singleShot(20, [] {
        auto* open = qobject_cast<TVoorkeuren*>(QApplication::activeModalWidget());
        if (!open) return;
        // The answer is queued first, because the click on the next line runs the name question in
        // a nested event loop. That loop is where the second timer fires.
        AnswerProfileName(QStringLiteral("Familie"));
        open->butBewaarProfiel->click();
    });
    // A successful save under a new name closes the dialog as accepted, without a click on the OK
    // button.
    EXPECT_TRUE(ShowPreferences(nullptr).accepted);
    // The extension is added to the typed name: "Familie" becomes "Familie.ini", while the window
    // title further down shows it without.
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.Profile.Ini, QStringLiteral("Familie.ini"));
    QFile created(Program(QStringLiteral("Familie.ini")));
    ASSERT_TRUE(created.open(QIODevice::ReadOnly));
    EXPECT_EQ(LineValue(created.readAll(), QStringLiteral("PreferencesUser"), QStringLiteral("Name")),
              QStringLiteral("Van Dijk"));
    QFile old(Program(QStringLiteral("Stirwen.ini")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), oldProfile);

    Open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Instellingen [Familie]"));
}

TEST_F(TVoorkeurenTest, SaveAsWithAFieldThatCannotBeStoredKeepsTheDialogAndTheProfile)
{
    Nsprogrammasettings::SaveAllSettings();
    // The dialog opens on page 0 while the field that fails sits on page 10, so giving it the
    // focus takes a change of page.
    PreferencesMain.Tab = 0;
    bool asked = false;
    bool stayedOpen = false;
    bool focused = false;
    QTimer::singleShot(20, [&] {
        auto* open = qobject_cast<TVoorkeuren*>(QApplication::activeModalWidget());
        if (!open) return;
        auto* field = open->findChild<QLineEdit*>(QStringLiteral("EdtCopyMax"));
        // An empty maximum cannot be stored. That has to come out before a name is asked for, so
        // that the user does not type one for nothing.
        field->clear();
        // Were a name asked for, this would answer it.
        QTimer::singleShot(20, [&] {
            if (qobject_cast<TDlgVraag*>(QApplication::activeModalWidget())) {
                asked = true;
                AnswerProfileName(QStringLiteral("Familie"));
            }
        });
        open->butBewaarProfiel->click();
        // Both flags are read after the refused save and before Cancel, which closes the dialog
        // and lets ShowPreferences() return.
        stayedOpen = open->isVisible();
        focused = open->focusWidget() == field; // the focus, once the dialog is active
        open->ButCancel->click();
    });
    EXPECT_FALSE(ShowPreferences(nullptr).accepted);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(focused);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Maximum aantal"))) << shown[0].toStdString();
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.Profile.Ini, QStringLiteral("Stirwen.ini"));
    EXPECT_FALSE(QFileInfo::exists(Program(QStringLiteral("Familie.ini"))));
}

// The switch to the new name must wait for the write to succeed. Otherwise the program would go on
// with a profile that does not exist as a file.
TEST_F(TVoorkeurenTest, SaveAsSwitchesTheProfileOnlyWhenTheNewFileIsWritten)
{
    Nsprogrammasettings::SaveAllSettings();
    // A folder where the new profile would go: it cannot be written as a file.
    ASSERT_TRUE(QDir().mkpath(Program(QStringLiteral("Familie.ini"))));
    QTimer::singleShot(20, [] {
        auto* open = qobject_cast<TVoorkeuren*>(QApplication::activeModalWidget());
        if (!open) return;
        AnswerProfileName(QStringLiteral("Familie"));
        open->butBewaarProfiel->click();
    });
    EXPECT_FALSE(ShowPreferences(nullptr).accepted);
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.Profile.Ini, QStringLiteral("Stirwen.ini"));
    // Saves once more and looks in the program file: a new name left behind in memory would be
    // written there now, and the next start would pick it up.
    Nsprogrammasettings::SaveAllSettings();
    IniFile program(ProgramFile());
    EXPECT_EQ(program.ReadString(QStringLiteral("Profile"), QStringLiteral("Ini"), QString()),
              QStringLiteral("Stirwen.ini"));
}

// The link works when there is an address, it starts with https and there is a partner id. If one
// of these is lacking, the link is disabled, its tooltip tells why, and a click opens nothing.
TEST_F(TVoorkeurenTest, PrivacyInformationOpensOnlyTheConfiguredHttpsPage)
{
    struct Case
    {
        const char* name;
        const char* address;
        const char* partner;
        bool opens;
    };
    const Case cases[] = {
        {"no address", "", "0123456789abcdef", false},
        {"no partner id", "https://dienst.example", "", false},
        {"plain http", "http://dienst.example", "0123456789abcdef", false},
        {"https", "https://dienst.example/", "0123456789abcdef", true},
    };
    auto& service = Nsprogrammasettings::ProgramSettings.OnlineService;
    // The table overwrites the program-wide service settings, so they are copied here and put back
    // after the last case.
    const Nsprogrammasettings::TOnlineService before = service;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.Address = QString::fromLatin1(c.address);
        service.PartnerId = QString::fromLatin1(c.partner);
        // A recorder for each round, made before the dialog is opened and clicked, so that its
        // list starts empty and a page opened in one case is not counted in the next.
        ShellOpenRecorder opened;
        PreferencesMain.Tab = 13;
        Open();
        QLabel* link = dialog->LblLearnAboutMH;
        EXPECT_EQ(link->isEnabled(), c.opens);
        EXPECT_EQ(link->toolTip(), c.opens ? QString() : Nsprogrammasettings::MatchingNotConfiguredText());
        // The event is made by hand and sent straight to the label, also when that is disabled.
        // This tests the refusal itself and not just the look of the link.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(link, &release);
        if (!c.opens) {
            EXPECT_TRUE(opened.Calls().isEmpty());
            continue;
        }
        ASSERT_EQ(opened.Calls().size(), 1);
        // The address in the table ends in a slash and the result has one slash before "FP", so
        // the parts are joined without doubling it. The partner id and the language follow as
        // parameters.
        EXPECT_EQ(opened.Calls()[0],
                  QStringLiteral("https://dienst.example/FP/Company/"
                                 "matches-for-partners-privacy-policy.php?partner=0123456789abcdef"
                                 "&lang=") +
                      LanguageCode());
    }
    service = before;
}

TEST_F(TVoorkeurenTest, ShiftClickSetsItsGroup)
{
    // Both groups are emptied first, so that the boxes that are on at the start are those switched
    // on here and not whatever the defaults hold.
    PreferencesScreenMain = {};
    PreferencesScreenMain.ShowHint = true;
    PreferencesScreenMain.ShowNote = true;
    PreferencesScreenMain.ShowPersons = true;
    PreferencesOnlineServices.UseOnlineServices = true;
    PreferencesOnlineServices.UseMyHeritage = true;
    PreferencesScreenSource.ShowSources = true;
    PreferencesScreen = {};
    Open();
    // A starting point for the check further down: the list is enabled now, so finding it disabled
    // later is the work of the click.
    EXPECT_TRUE(Control("CmbMatchtype")->isEnabled());
    // The second argument stands for the SHIFT key. The clicked box ends up off and the other
    // boxes of its group follow it, those on the page for online services included.
    dialog->ClickControl(Control<QCheckBox>("ChkVisNotitie"), true);
    for (const char* name : {"ChkHint", "ChkDtbVast", "ChkVisPersonenlijst", "ChkZekerheid", "ChkGeslacht",
                             "ChkVisLeeftijd", "ChkVisMateriaal", "ChkVisNotitie", "ChkAutoTab",
                             "ChkVerwantGraad", "ChkTabOnlineInformatie", "ChkQuarn"})
        EXPECT_FALSE(Control<QCheckBox>(name)->isChecked()) << name;
    // Its setting was switched on above as well, yet it stays on: it marks the edge of the group.
    EXPECT_TRUE(Control<QCheckBox>("ChkVisBronnenlijst")->isChecked());
    // Switching the group off also has to pass on to the controls that depend on it, just as a
    // click on each box would do.
    EXPECT_FALSE(Control("ChkQuarn")->isEnabled());
    EXPECT_FALSE(Control("CmbMatchtype")->isEnabled());
    EXPECT_FALSE(Control("ButQuarnDefault")->isEnabled());

    // A column of symbols sets only that column.
    dialog->ClickControl(Control<QCheckBox>("ChkAanduidingFeitenLijst"), true);
    for (const char* name : {"ChkAanduidingNotitieLijst", "ChkAanduidingBestandLijst",
                             "ChkAanduidingFeitenLijst", "ChkAanduidingTodoLijst"})
        EXPECT_TRUE(Control<QCheckBox>(name)->isChecked()) << name;
    EXPECT_FALSE(Control<QCheckBox>("ChkAanduidingFeitenTab")->isChecked());

    // Without SHIFT only the box itself changes.
    dialog->ClickControl(Control<QCheckBox>("ChkAanduidingNotitieTab"), false);
    EXPECT_TRUE(Control<QCheckBox>("ChkAanduidingNotitieTab")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>("ChkAanduidingBestandTab")->isChecked());
}

// Settings can hold two numbering kinds at once while radio buttons show one. The later one wins
// on the screen, and storing then leaves just that one set.
TEST_F(TVoorkeurenTest, RadioButtonsKeepTheLastSettingAndPrivacyDefaultsDisableTheText)
{
    PreferencesReport.NumberingConsecutive = true;
    PreferencesReport.NumberingRomain = true;
    PreferencesPrivacy.PublishText = true;
    Open();
    EXPECT_TRUE(Control<QRadioButton>("ChkGNumRom")->isChecked());
    EXPECT_FALSE(Control<QRadioButton>("ChkGNumOp")->isChecked());
    // Enabled because publishing a text is the chosen option; the button below moves the choice to
    // another option, and the field must then go disabled.
    EXPECT_TRUE(Control("edtAanduiding")->isEnabled());
    dialog->ButPFStandaard->click();
    EXPECT_TRUE(Control<QRadioButton>("chkPrivacyNiets")->isChecked());
    EXPECT_FALSE(Control("edtAanduiding")->isEnabled());
    ASSERT_TRUE(dialog->BewaarInstellingen());
    // Was true before the dialog opened. The store writes what the buttons show, so the
    // contradiction in the settings is gone.
    EXPECT_FALSE(PreferencesReport.NumberingConsecutive);
    EXPECT_TRUE(PreferencesReport.NumberingRomain);
    EXPECT_EQ(PreferencesPrivacy.YearsAfterRelation, 75);
    EXPECT_EQ(PreferencesPrivacy.YearsAfterBirth, 100);
    EXPECT_TRUE(PreferencesPrivacy.PublishNothing);
    EXPECT_FALSE(PreferencesPrivacy.PublishText);
}

// Values go from the settings through the fields, back into the settings, into the file and out
// again. A key that is forgotten in one of these steps, or written under a different name than it
// is read by, makes its group differ.
TEST_F(TVoorkeurenTest, EveryEditedKeyRoundTripsThroughTheProfile)
{
    SetBuild(true, false, true);
    // Values that differ from the defaults wherever the dialog can hold them.
    TUserSettings& s = UserSettings;
    s.PreferencesMain = {3, true, 13};
    s.PreferencesReport.PublishCode = true;
    s.PreferencesReport.FontSize = 14;
    // A font that is installed on the machine running the test, because a fixed name might not be
    // available there.
    s.PreferencesReport.Font = QFontDatabase::families().value(0);
    // The accented letter checks that text outside ASCII survives the way through the file.
    s.PreferencesReport.ReliabilityText[2] = QStringLiteral("twijfel é");
    s.PreferencesReport.NumberingConsecutive = false;
    s.PreferencesReport.NumberingSub = true;
    s.PreferencesReport.NumberingRomain = false;
    s.PreferencesReport.GenerationLimit = true;
    s.PreferencesReport.GenerationAmount = 42;
    s.PreferencesReport.IECompatibilityMode = 11;
    s.PreferencesReportPath.Report = Documents() + QStringLiteral("/uit/");
    s.PreferencesReportPath.ReportAndPlugin = Documents() + QStringLiteral("/plug/");
    s.PreferencesReportPath.TextTreeRoot = QStringLiteral("C:/sjablonen/Kaart.qsj");
    s.PreferencesReportGraphic.ColorFemale = 0x102030;
    s.PreferencesReportGraphic.ImageWidth = 77;
    s.PreferencesReportGraphic.AncestorsGenerations = 6;
    s.PreferencesReportText.CheckDeath = true;
    s.PreferencesReportText.CheckDeathAge = 90;
    s.PreferencesReportText.CheckDeathText = QStringLiteral("Overleden");
    s.PreferencesReportText.ImageHeight = 33;
    s.PreferencesScreen.ColorSecondary = 0x0A0B0C;
    // Flipping the present value gives one that differs from the default without the test having
    // to know that default.
    s.PreferencesScreen.ShowPersonTodo = !s.PreferencesScreen.ShowPersonTodo;
    s.PreferencesScreenMain.ChronologyVisible = !s.PreferencesScreenMain.ChronologyVisible;
    s.PreferencesScreenSource.ShowSources = !s.PreferencesScreenSource.ShowSources;
    s.PreferencesScreenCalendar.BornAfter = static_cast<int32_t>(objDate(1, 1, 1900).Value());
    s.PreferencesPrivacy.YearsAfterBirth = 111;
    s.PreferencesPrivacy.TextToPublish = QStringLiteral("Geheim");
    s.PreferencesGedcom.ExportFactTitle = !s.PreferencesGedcom.ExportFactTitle;
    s.PreferencesGedcom.CharacterSet = 6;
    s.PreferencesBackup.BackupFolder = Documents() + QStringLiteral("/kopie/");
    s.PreferencesBackup.BackupMaximum = 9;
    s.PreferencesOnlineServices = {true, true, true};
    s.PreferencesOnlineServicesMyHeritage = {2, true, false, true, 35, true, true, 404};
    s.PreferencesUser.WWW = QStringLiteral("https://example.org");
    s.PreferencesUser.Zip = QStringLiteral("1234 AB");
    s.PreferencesTest.SimulateXP = true;
    s.PreferencesTest.MyHeritageMonitor = true;
    // Taken before the dialog opens, so the comparison covers the way through its fields as well
    // as the way through the file.
    const TUserSettings expected = UserSettings;

    Open();
    ASSERT_TRUE(dialog->BewaarInstellingen());
    WriteUserSettings(ProfilePath());
    // Wiped so that what is found afterwards must come from the file; a key that is not read back
    // then shows as its empty value.
    UserSettings = {};
    ReadUserSettings(ProfilePath());
    // Compared group by group rather than as a whole, so that a failure names the group in which
    // the key was lost.
    EXPECT_TRUE(UserSettings.PreferencesMain == expected.PreferencesMain);
    EXPECT_TRUE(UserSettings.PreferencesReport == expected.PreferencesReport);
    EXPECT_TRUE(UserSettings.PreferencesReportPath == expected.PreferencesReportPath);
    EXPECT_TRUE(UserSettings.PreferencesReportGraphic == expected.PreferencesReportGraphic);
    EXPECT_TRUE(UserSettings.PreferencesReportText == expected.PreferencesReportText);
    EXPECT_TRUE(UserSettings.PreferencesScreen == expected.PreferencesScreen);
    EXPECT_TRUE(UserSettings.PreferencesScreenMain == expected.PreferencesScreenMain);
    EXPECT_TRUE(UserSettings.PreferencesScreenSource == expected.PreferencesScreenSource);
    EXPECT_TRUE(UserSettings.PreferencesScreenCalendar == expected.PreferencesScreenCalendar);
    EXPECT_TRUE(UserSettings.PreferencesPrivacy == expected.PreferencesPrivacy);
    EXPECT_TRUE(UserSettings.PreferencesGedcom == expected.PreferencesGedcom);
    EXPECT_TRUE(UserSettings.PreferencesBackup == expected.PreferencesBackup);
    EXPECT_TRUE(UserSettings.PreferencesOnlineServices == expected.PreferencesOnlineServices);
    EXPECT_TRUE(UserSettings.PreferencesOnlineServicesMyHeritage ==
                expected.PreferencesOnlineServicesMyHeritage);
    EXPECT_TRUE(UserSettings.PreferencesUser == expected.PreferencesUser);
    EXPECT_TRUE(UserSettings.PreferencesTest == expected.PreferencesTest);
}

// ---- What the pages show ----

constexpr int PageTotal = 16;

QWidget* PageWidget(const TVoorkeuren& d, int page)
{
    return d.PageMain->widget(page);
}

// Turns the pages directly, without the menu tree. Widgets on a page that is not the current one
// count as invisible, so tests that look at visible controls must call this first and let the
// events be handled.
void ShowPageOf(TVoorkeuren& d, int page)
{
    d.PageMain->setCurrentIndex(page);
    QApplication::processEvents();
}

// Part of a composite control (the text of a spin box or an editable list).
bool IsInnerPart(const QWidget* w)
{
    return qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) ||
           qobject_cast<const QComboBox*>(w->parentWidget());
}

// The controls a user can operate. Inner parts are left out first, because the text field inside a
// spin box is itself a QLineEdit and would be counted a second time, without a caption of its own.
bool IsInput(const QWidget* w)
{
    if (IsInnerPart(w)) return false;
    return qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QPushButton*>(w) ||
           qobject_cast<const QSlider*>(w);
}

// What names a control on the screen: a visible label that points at it, its own
// text, or the title of the box it sits in.
QString Caption(QWidget* control, QWidget* page)
{
    // The order decides which name wins: a label bound to the control first, then its own text,
    // then the nearest visible box with a title. Only visible labels count, so the page must be
    // showing; otherwise a control can seem to have no name.
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->buddy() == control && label->isVisible() && !label->text().trimmed().isEmpty())
            return label->text();
    QString own;
    if (auto* button = qobject_cast<QAbstractButton*>(control)) own = button->text();
    if (!own.trimmed().isEmpty()) return own;
    // Stops at the page, so a box around the whole page cannot serve as the name of each control
    // on it.
    for (QWidget* w = control->parentWidget(); w && w != page; w = w->parentWidget())
        if (auto* box = qobject_cast<QGroupBox*>(w); box && box->isVisible() && !box->title().isEmpty())
            return box->title();
    return {};
}

// The title of the nearest box around a control; empty when none.
QString BoxTitle(const QWidget* control)
{
    // Unlike Caption() this ignores visibility and stops at the nearest box even when its title is
    // empty. It can therefore be used without turning to the page.
    for (QWidget* w = control->parentWidget(); w; w = w->parentWidget())
        if (auto* box = qobject_cast<QGroupBox*>(w)) return box->title();
    return {};
}

// Collects no list of expected names; it asks of each visible control that some name can be found,
// so a control added later without a label fails here by itself.
TEST_F(TVoorkeurenTest, EveryInputOnEveryPageHasAVisibleCaption)
{
    SetBuild(true, false, false);
    PreferencesOnlineServices = {true, true, true};
    Open();
    int checked = 0;
    for (int page = 0; page < PageTotal; ++page) {
        SCOPED_TRACE(page);
        ShowPageOf(*dialog, page);
        QWidget* pageWidget = PageWidget(*dialog, page);
        for (QWidget* w : pageWidget->findChildren<QWidget*>()) {
            // Hidden controls are skipped because a user does not see them without a name, and
            // Caption() would not find their hidden label either.
            if (!IsInput(w) || !w->isVisible()) continue;
            ++checked;
            EXPECT_FALSE(Caption(w, pageWidget).isEmpty()) << w->objectName().toStdString();
        }
    }
    EXPECT_GT(checked, 150); // every page was looked at, not an empty dialog
}

// A control and the text expected with it. One test compares that text with the control's own
// caption, another with the title of the box around it, so CmbFontSize appears in both tables with
// different texts.
struct CaptionCase
{
    const char* control;
    const char* caption;
};

TEST_F(TVoorkeurenTest, ListsFieldsAndColourButtonsAreNamedByTheirOwnCaption)
{
    SetBuild(true, false, false);
    PreferencesOnlineServices = {true, true, true};
    const CaptionCase cases[] = {
        {"CmbIECompatibilityMode", "IE Compatibiliteit-modus"},
        {"CmbKarakterset", "Karakterset"},
        {"CmbFont", "Lettertype"},
        {"CmbFontSize", "Lettergrootte"},
        {"CmbMatchtype", "Type"},
        {"UpDownLettergrootte", "Lettergrootte"},
        {"TBMinimalmatchconfidence", "Minimale betrouwbaarheid"},
        {"ButActief", "Standaard"},
        {"ButSelBack", "Selectie"},
        {"ButSelFront", "Kaders"},
        {"ButColEdit", "Invoer primair"},
        {"ButColInput", "Invoer secundair"},
        {"ButGrafischMV", "M/V"},
        {"EdtZeker0", "Zeker"},
        {"EdtZeker3", "Onbetrouwbaar"},
        {"edtOvlLeeftijd", "Tot"},
        {"edtOvlTekst", "de volgende tekst gebruiken"},
        {"edtPrivacyGeboorte", "jaar na geboorte"},
        {"EdtMapSjablonen", "Eigen sjablonen en invoegtoepassingen"},
        {"EdtCopyMax", "Maximum aantal"},
        {"GeboorteNa", "Alleen geboren na:"},
        {"edtWeb", "Web"},
        {"KGeslachten", "Begrenzing"},
        {"edtAanduiding", "Indien niet publiceren:"},
    };
    Open();
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.control);
        QWidget* control = Control(c.control);
        ASSERT_NE(control, nullptr);
        // The table does not say where a control sits, so its page is looked up by ancestry. If
        // none holds it, page ends at PageTotal and the assertion stops the test before a page
        // that does not exist is shown.
        int page = 0;
        while (page < PageTotal && !PageWidget(*dialog, page)->isAncestorOf(control))
            ++page;
        ASSERT_LT(page, PageTotal);
        ShowPageOf(*dialog, page);
        EXPECT_EQ(Caption(control, PageWidget(*dialog, page)), QString::fromUtf8(c.caption));
    }
}

// A page with the titles of all boxes visible on it. Pages that are absent from the table are not
// checked.
struct HeadingCase
{
    int page;
    std::vector<const char*> headings;
};

TEST_F(TVoorkeurenTest, PagesShowTheirHeadings)
{
    const HeadingCase cases[] = {
        {1,
         {"Presentatie", "Algemeen", "Lettertype en -grootte", "Zekerheid", "Nummering (nageslacht)",
          "Volgorde (reeks)", "Lijnen (overige rapporten)", "Begrenzing", "Extra",
          "IE Compatibiliteit-modus"}},
        {2, {"Standaard mappen", "Standaard tekstrapporten", "Standaard grafische rapporten"}},
        {3,
         {"Achtergrondkleur", "Formaat grafisch veld", "Kwartierstaat", "Nageslacht",
          "Kwartierstaat en nageslacht", "Overig"}},
        {4, {"Algemeen", "Feiten", "Uitwerken (nageslacht)", "Datum", "Formaat afbeelding", "Kwartierstaat"}},
        {5, {"Personen", "Overig", "Symbolen"}},
        {8, {"Privacyfilter", "Publiceer een persoon:", "Indien niet publiceren:"}},
        {9, {"Exporteer", "Algemeen", "Feiten"}},
        {10, {"Handmatige veiligheidskopie", "Automatische veiligheidskopie"}},
        {12, {"Privacyfilter", "Online diensten"}},
        {13, {"MyHeritage Matches", "Status"}},
    };
    Open();
    for (const HeadingCase& c : cases) {
        SCOPED_TRACE(c.page);
        ShowPageOf(*dialog, c.page);
        // This list hides the fixture's member of the same name; here it holds box titles and not
        // questions.
        QStringList shown;
        for (QGroupBox* box : PageWidget(*dialog, c.page)->findChildren<QGroupBox*>())
            if (box->isVisible()) shown << box->title();
        QStringList expected;
        for (const char* heading : c.headings)
            expected << QString::fromUtf8(heading);
        // Both lists are sorted, so the order in which the boxes were created does not matter. A
        // missing, extra or doubled heading still makes them differ.
        shown.sort();
        expected.sort();
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(TVoorkeurenTest, ControlsSitUnderTheHeadingThatNamesThem)
{
    const CaptionCase cases[] = {
        {"ChkKCode", "Algemeen"},
        {"CmbFontSize", "Lettertype en -grootte"},
        {"EdtZeker2", "Zekerheid"},
        {"ChkGNumRom", "Nummering (nageslacht)"},
        {"RadVerledenHeden", "Volgorde (reeks)"},
        {"ChkKLijnVrouw", "Lijnen (overige rapporten)"},
        {"CmbIECompatibilityMode", "IE Compatibiliteit-modus"},
        {"EdtMapOverzichten", "Standaard mappen"},
        {"edtSjabloonGrafischNG", "Standaard grafische rapporten"},
        {"EdtGrafischNageslacht", "Nageslacht"},
        {"ChkKwartiernummer", "Kwartierstaat en nageslacht"},
        {"ChkKOverig", "Feiten"},
        {"EdtFotoHoogte", "Formaat afbeelding"},
        {"ButColInput", "Overig"},
        {"ButNageslacht", "Personen"},
        {"chkPrivacy", "Privacyfilter"},
        {"edtPrivacyRelatie", "Publiceer een persoon:"},
        {"chkPrivacyNaam", "Indien niet publiceren:"},
        {"ChkGedcomUitbreidingen", "Exporteer"},
        {"ChkGedcomVoorvoegselApart", "Algemeen"},
        {"ChkGedcomFeitOverig", "Feiten"},
        {"ChkInclusiefMateriaal", "Handmatige veiligheidskopie"},
        {"EdtCopyMax", "Automatische veiligheidskopie"},
        {"ChkQuarn", "Online diensten"},
        {"ChkMatchRejected", "Status"},
        {"TBMinimalmatchconfidence", "MyHeritage Matches"},
    };
    Open();
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.control);
        // Control() already reports a missing name; the test on null keeps the remaining cases
        // running. No page is turned, because BoxTitle() does not look at visibility.
        if (QWidget* control = Control(c.control)) EXPECT_EQ(BoxTitle(control), QString::fromUtf8(c.caption));
    }
}

TEST_F(TVoorkeurenTest, SymbolBoxesStandInARowAndColumnThatNameThem)
{
    const char* const rows[] = {"Notitie", "Bestand", "Feiten", "Todo"};
    const char* const rowLabels[] = {"Notitie", "Bestand", "Feiten", "Privacy en Uitzoeken"};
    const char* const columns[] = {"Tab", "Lijst", "Persoon"};
    // The labels must be visible and laid out for the checks on the screen positions, so the
    // dialog opens on the page of the symbols.
    PreferencesMain.Tab = 5;
    Open();
    for (int r = 0; r < 4; ++r) {
        for (const char* column : columns) {
            const QString name =
                QStringLiteral("ChkAanduiding%1%2").arg(QLatin1String(rows[r]), QLatin1String(column));
            SCOPED_TRACE(name.toStdString());
            auto* box = dialog->findChild<QCheckBox*>(name);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(BoxTitle(box), QStringLiteral("Symbolen"));
            auto* grid = qobject_cast<QGridLayout*>(box->parentWidget()->layout());
            ASSERT_NE(grid, nullptr);
            int row = 0, col = 0, rowSpan = 0, colSpan = 0;
            // Asks the grid in which cell the box lies. The row label is then expected in column 0
            // of that row and the column label in row 0 of that column.
            grid->getItemPosition(grid->indexOf(box), &row, &col, &rowSpan, &colSpan);
            auto* rowLabel = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
            auto* columnLabel = qobject_cast<QLabel*>(grid->itemAtPosition(0, col)->widget());
            ASSERT_NE(rowLabel, nullptr);
            ASSERT_NE(columnLabel, nullptr);
            EXPECT_EQ(rowLabel->text(), QString::fromUtf8(rowLabels[r]));
            EXPECT_EQ(columnLabel->text(), QString::fromLatin1(column));
            EXPECT_TRUE(rowLabel->isVisible());
            EXPECT_TRUE(columnLabel->isVisible());
            // On the screen too: the box lies level with its row label and under its column label.
            const QRect boxRect(box->mapTo(dialog.get(), QPoint()), box->size());
            // All three rectangles are expressed in the coordinates of the dialog, since positions
            // relative to different parents could not be compared.
            const QRect rowRect(rowLabel->mapTo(dialog.get(), QPoint()), rowLabel->size());
            const QRect columnRect(columnLabel->mapTo(dialog.get(), QPoint()), columnLabel->size());
            // The middle of the box has to fall within the height of the row label, and below
            // within the width of the column label. This leaves room for differences in size and
            // alignment.
            EXPECT_TRUE(rowRect.top() <= boxRect.center().y() && boxRect.center().y() <= rowRect.bottom());
            EXPECT_TRUE(columnRect.left() <= boxRect.center().x() &&
                        boxRect.center().x() <= columnRect.right());
            EXPECT_GT(boxRect.top(), columnRect.bottom());
        }
    }
}

// Both are brought to one format first, because images that look alike may be held in different
// ones. Two empty pictures do not count as equal, so a picture that failed to load cannot pass.
bool SamePixels(const QPixmap& a, const QPixmap& b)
{
    return !a.isNull() && a.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
                              b.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The picture in the same row of the field's box, beside it.
QLabel* PictureBeside(QWidget* field)
{
    auto* grid = qobject_cast<QGridLayout*>(field->parentWidget()->layout());
    if (!grid) return nullptr;
    int row = 0, col = 0, rowSpan = 0, colSpan = 0;
    grid->getItemPosition(grid->indexOf(field), &row, &col, &rowSpan, &colSpan);
    // Walks the whole row, since the picture may stand before or after the field. Empty cells give
    // a null item, and the ending of the object name tells the picture from an ordinary text
    // label.
    for (int c = 0; c < grid->columnCount(); ++c) {
        QLayoutItem* item = grid->itemAtPosition(row, c);
        auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        if (label && label->objectName().endsWith(QLatin1String("Picture"))) return label;
    }
    return nullptr;
}

// The field's picture stands beside it, shown, and is the expected one; answers it.
QLabel* ExpectPictureBeside(QWidget* field, const QPixmap& expected)
{
    // EXPECT reports but goes on, so each missing part is followed by a return of null. The caller
    // can then skip the position checks and continue with the next field.
    EXPECT_NE(field, nullptr);
    if (!field) return nullptr;
    QLabel* picture = PictureBeside(field);
    EXPECT_NE(picture, nullptr);
    if (!picture) return nullptr;
    EXPECT_TRUE(picture->isVisible());
    EXPECT_TRUE(SamePixels(picture->pixmap(), expected));
    return picture;
}

TEST_F(TVoorkeurenTest, CertaintyAndSymbolPicturesStandBesideTheirFields)
{
    PreferencesMain.Tab = 1;
    Open();
    for (int level = 0; level < 4; ++level) {
        const QString name = QStringLiteral("EdtZeker%1").arg(level);
        SCOPED_TRACE(name.toStdString());
        auto* field = dialog->findChild<QLineEdit*>(name);
        QLabel* picture = ExpectPictureBeside(field, SymboolPlaatjes::Zekerheidsplaatje(level));
        if (!picture) continue;
        // Level with the field, before it.
        const QRect fieldRect(field->mapTo(dialog.get(), QPoint()), field->size());
        const QRect pictureRect(picture->mapTo(dialog.get(), QPoint()), picture->size());
        // The picture ends before the field begins; its middle must also fall within the height of
        // the field.
        EXPECT_LT(pictureRect.right(), fieldRect.left());
        EXPECT_TRUE(fieldRect.top() <= pictureRect.center().y() &&
                    pictureRect.center().y() <= fieldRect.bottom());
    }

    using SymboolPlaatjes::Symbool;
    const std::pair<const char*, Symbool> rows[] = {{"Notitie", Symbool::Notitie},
                                                    {"Bestand", Symbool::Bestand},
                                                    {"Feiten", Symbool::Feiten},
                                                    {"Todo", Symbool::Privacy}};
    // The dialog was opened on page 1 for the certainty fields. Without this change the symbol
    // pictures would be reported as not visible.
    ShowPageOf(*dialog, 5);
    for (const auto& [row, symbol] : rows) {
        for (const char* column : {"Tab", "Lijst", "Persoon"}) {
            const QString name =
                QStringLiteral("ChkAanduiding%1%2").arg(QLatin1String(row), QLatin1String(column));
            SCOPED_TRACE(name.toStdString());
            ExpectPictureBeside(dialog->findChild<QCheckBox*>(name), SymboolPlaatjes::Symboolplaatje(symbol));
        }
    }
}

// A colour button with its page and the setting behind it. setting returns a reference, so that
// the test can write the colour through it before the dialog opens.
struct SwatchCase
{
    const char* button;
    int page;
    int32_t& (*setting)();
    int32_t colour;
};

// Counts exact matches; rgb() leaves the transparency of the pixel out of the comparison.
int CountPixels(const QImage& image, QColor colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == colour.rgb();
    return count;
}

// A light colour could vanish against the button, so the swatch has to be found by its area and by
// the dark frame around it.
TEST_F(TVoorkeurenTest, ColourButtonsShowALightColourAsAFramedSwatch)
{
    const SwatchCase cases[] = {
        {"ButSelBack", 5, []() -> int32_t& { return PreferencesScreen.ColorSelection; }, 0xFFFFFF},
        {"ButSelFront", 5, []() -> int32_t& { return PreferencesScreen.ColorFrame; }, 0xDCF8FF},
        {"ButColEdit", 5, []() -> int32_t& { return PreferencesScreen.ColorPrimary; },
         static_cast<int32_t>(0xFF000005u)},
        {"ButGrafischMan", 3, []() -> int32_t& { return PreferencesReportGraphic.ColorMale; }, 0xCCFFFF},
    };
    for (const SwatchCase& c : cases) {
        SCOPED_TRACE(c.button);
        // Sets the colour, opens a new dialog on the right page and takes a picture of the button.
        // The dialog is replaced on each call, which is why the picture is returned and not the
        // button.
        const auto grabbed = [&](int32_t colour) {
            c.setting() = colour;
            PreferencesMain.Tab = c.page;
            Open();
            return Control<QPushButton>(c.button)->grab().toImage();
        };
        const QImage light = grabbed(c.colour);
        // The same button with black serves as the zero measurement: pixels of the light colour
        // that belong to its background or edge occur in both pictures and drop out of the
        // difference.
        const QImage dark = grabbed(0x000000);
        const QColor shown = TColorToQColor(c.colour);
        const int lightCount = CountPixels(light, shown);
        const int darkCount = CountPixels(dark, shown);
        // The swatch is twice as wide as a line of text is high, framed by one pixel.
        const int height = Control<QPushButton>(c.button)->fontMetrics().height();
        // With a text height of 16 the swatch is 32 by 16, and within the frame 30 by 14, which is
        // 420 pixels. At least nine tenths of those, 378, must have the colour.
        const int inside = (2 * height - 2) * (height - 2);
        EXPECT_GE(lightCount - darkCount, inside * 9 / 10) << lightCount << " " << darkCount;
        // The outline of that same swatch is 2 * (32 + 16) - 4 = 92 pixels; the 4 comes off
        // because each corner belongs to two sides.
        EXPECT_GE(CountPixels(light, QColor(64, 64, 64)), 2 * (2 * height + height) - 4);
    }
}

// Every caption, field and button that shows on a page.
std::vector<QWidget*> ShownLeaves(QWidget* page)
{
    // Boxes are left out, since they surround the other controls and would overlap them by nature.
    // Labels without text, such as those that hold just a picture, are left out as well.
    std::vector<QWidget*> leaves;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisible() || IsInnerPart(w)) continue;
        if (IsInput(w) || (qobject_cast<QLabel*>(w) && !qobject_cast<QLabel*>(w)->text().isEmpty()))
            leaves.push_back(w);
    }
    return leaves;
}

// Compares the rectangles of what shows on each page with the page and with one another, and saves
// a picture of every page so that a person can judge the rest.
TEST_F(TVoorkeurenTest, NothingOnAPageOverlapsOrFallsOffItAndEachPageIsPictured)
{
    SetBuild(true, false, false);
    PreferencesOnlineServices = {true, true, true};
    Open();
    // The pictures go where STW_PICTURE_DIR names (kept for a look), else into a
    // folder of the test's own that goes with it: never into the working folder.
    QTemporaryDir eigen;
    const QString gekozen = qEnvironmentVariable("STW_PICTURE_DIR");
    const QString folder = gekozen.isEmpty() ? eigen.path() : QDir(gekozen).absoluteFilePath(QStringLiteral("voorkeuren-paginas"));
    // Checked even when the variable names another folder; the temporary one is made in both cases
    // and removes itself at the end of the test.
    ASSERT_TRUE(eigen.isValid());
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int page = 0; page < PageTotal; ++page) {
        SCOPED_TRACE(page);
        ShowPageOf(*dialog, page);
        QWidget* pageWidget = PageWidget(*dialog, page);
        const std::vector<QWidget*> leaves = ShownLeaves(pageWidget);
        // An empty page would pass all comparisons below without anything having been compared.
        EXPECT_FALSE(leaves.empty());
        std::vector<QRect> rects;
        for (QWidget* w : leaves) {
            // Taken relative to the page and not to the direct parent, so that controls from
            // different boxes can be compared with each other and with the edge of the page.
            const QRect rect(w->mapTo(pageWidget, QPoint()), w->size());
            EXPECT_TRUE(pageWidget->rect().contains(rect)) << w->objectName().toStdString();
            rects.push_back(rect);
        }
        // Starting j after i looks at each pair once and keeps a control from being compared with
        // itself. Rectangles that merely touch share no pixel and do not count as overlapping.
        for (size_t i = 0; i < leaves.size(); ++i)
            for (size_t j = i + 1; j < leaves.size(); ++j)
                EXPECT_FALSE(rects[i].intersects(rects[j])) << leaves[i]->objectName().toStdString() << " / "
                                                            << leaves[j]->objectName().toStdString();

        // The number is padded to two digits, so page 7 becomes pagina-07.png and the files sort
        // in page order.
        const QString file = folder + QStringLiteral("/pagina-%1.png").arg(page, 2, 10, QLatin1Char('0'));
        const QImage picture = dialog->grab().toImage();
        EXPECT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(file)) << file.toStdString();
    }
    std::cout << "Pictures of the preferences pages: " << folder.toStdString() << std::endl;
}

// Opens a new dialog for each page through the remembered tab, so the fit is judged as a user
// meets it on opening and not after turning pages in a dialog already laid out.
TEST_F(TVoorkeurenTest, EveryPageFitsTheScreenAndCutsNoText)
{
    for (int page = 0; page < Voorkeuren::PageCount; ++page) {
        PreferencesMain.Tab = page;
        TVoorkeuren& d = Open();
        // The test page is shown in a test build only.
        if (d.ActivePage() != page) continue;
        EXPECT_TRUE(passen::PastOp(d)) << page;
        // Compared with an empty list instead of tested for emptiness, so that a failure prints
        // the entries that were found.
        EXPECT_EQ(passen::Afgesneden(d), QStringList()) << page;
        d.done(mrCancel);
    }
}

} // namespace

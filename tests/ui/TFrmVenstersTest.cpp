/*
 * Checks the list of open windows: registration on show and hide, the window menu, closing, icons
 * and the change of language. The fixture creates the list first, because the windows of a test
 * register with it when they are shown, and adds a main window as entry 0, so a test's own windows
 * start at row 1. Window is a minimal form with a given type and one caption to translate;
 * AliasFile stands for a tree file and counts changes of its alias.
 */
#include "ui/TFrmVensters.h"

#include "settings/SettingsFixture.h"
#include "platform/VclTypes.h"
#include "ui/TdlgQuestion.h"
#include "ui/TranslateWindow.h"
#include "store/abcFile.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QTableWidget>

namespace {

class Window : public StirwenForm
{
public:
    Window(int type, const QString& title)
    {
        // The type is what the list goes by when it registers, closes or gives an icon, so it is
        // set before the form can be shown.
        WindowType = type;
        setWindowTitle(title);
        setModal(false);
        caption = new QLabel(QStringLiteral("Naam"), this);
        StyleForm();
    }
    QLabel* caption;
};

// A member file of an open tree, as far as its alias goes.
class AliasFile : public abcFile
{
public:
    explicit AliasFile(const QString& alias) : m_alias(alias) {}
    std::uint32_t Size() override { return 0; }
    QString GetAlias() override { return m_alias; }
    void SetAlias(const QString& alias) override
    {
        m_alias = alias;
        ++changes;
    }
    // Counts calls of SetAlias, so a test can tell an untouched file from one that was given the
    // same alias again.
    int changes = 0;

private:
    QString m_alias;
};

class TFrmVenstersTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        list = new TFrmVensters;
        menu = new QMenu;
        list->ZetVensterMenu(menu);
        main.setWindowTitle(QStringLiteral("Stirwen"));
        // A plain QWidget doesn't register itself as a StirwenForm does, so it is added by hand,
        // with type 1.
        list->AddWindow(&main, 1);
    }
    void TearDown() override
    {
        delete list;
        delete menu;
        // The function set by a test refers to that test's local variables and must not outlive
        // them. The translation tables are shared as well and are cleared next.
        TFrmVensters::ZetOpenTreeFiles({});
        Translate::Instance().Clear();
        SettingsFixture::TearDown();
    }

    QStringList MenuCaptions() const
    {
        QStringList captions;
        for (QAction* action : menu->actions())
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return captions;
    }

    QWidget main;
    TFrmVensters* list = nullptr;
    QMenu* menu = nullptr;
};

TEST_F(TFrmVenstersTest, ShownWindowsRegisterOnceAndHiddenOnesLeave)
{
    Window persons(2, QStringLiteral("Personen"));
    persons.show();
    persons.show();
    // A second show and a direct call both find the window already listed, so the count stays at
    // two: main and persons.
    list->AddWindow(&persons, 2);
    ASSERT_EQ(list->Entries().size(), 2);
    EXPECT_EQ(list->GrdVenster->rowCount(), 2);
    EXPECT_EQ(list->GrdVenster->item(1, 0)->text(), QStringLiteral("Personen"));
    persons.hide();
    EXPECT_EQ(list->Entries().size(), 1);
    EXPECT_EQ(list->GrdVenster->rowCount(), 1);
}

TEST_F(TFrmVenstersTest, MenuOffersCloseAllOnlyWithASecondWindow)
{
    // The main window appears under a fixed caption, not under its title "Stirwen".
    EXPECT_EQ(MenuCaptions(), QStringList{QStringLiteral("Hoofdvenster")});
    Window notes(10, QStringLiteral("Aantekening"));
    notes.show();
    EXPECT_EQ(MenuCaptions(), (QStringList{QStringLiteral("Hoofdvenster"), QStringLiteral("Aantekening"),
                                           QStringLiteral("-"), QStringLiteral("Sluit alle vensters")}));
    notes.close();
    EXPECT_EQ(MenuCaptions(), QStringList{QStringLiteral("Hoofdvenster")});
}

TEST_F(TFrmVenstersTest, ClosingTheTreeLeavesMainWindowAndTreeFinder)
{
    Window finder(12, QStringLiteral("Zoeker"));
    Window persons(2, QStringLiteral("Personen"));
    Window viewer(6, QStringLiteral("Foto"));
    for (Window* w : {&finder, &persons, &viewer})
        w->show();
    // Types 2 and 6 are closed; types 1 and 12 stay, which leaves the finder as entry 1.
    list->CloseAll();
    EXPECT_TRUE(finder.isVisible());
    EXPECT_FALSE(persons.isVisible());
    EXPECT_FALSE(viewer.isVisible());
    ASSERT_EQ(list->Entries().size(), 2);
    EXPECT_EQ(list->Entries()[1].type, 12);
}

TEST_F(TFrmVenstersTest, ListShowsItselfOnlyWhenSetVisible)
{
    for (const bool visible : {false, true}) {
        Nsprogrammasettings::ProgramSettings.Screens.Visible = visible;
        // Created inside the loop, so each round starts with a new window that has yet to
        // register.
        Window notes(10, QStringLiteral("Aantekening"));
        notes.show();
        EXPECT_EQ(list->isVisible(), visible);
        list->hide();
    }
}

TEST_F(TFrmVenstersTest, IconsByTypeAndNoneForAFile)
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    QList<QIcon> icons;
    for (int i = 0; i < 19; ++i)
        icons << QIcon(red);
    list->ZetImageList(icons);
    // Type -1 is the file window without an icon. It is shown first and takes row 1; persons, with
    // type 2, takes row 2.
    Window preview(-1, QStringLiteral("Voorbeeld"));
    Window persons(2, QStringLiteral("Personen"));
    preview.show();
    persons.show();
    EXPECT_FALSE(list->GrdVenster->item(0, 0)->icon().isNull());
    EXPECT_TRUE(list->GrdVenster->item(1, 0)->icon().isNull());
    EXPECT_FALSE(list->GrdVenster->item(2, 0)->icon().isNull());
}

TEST_F(TFrmVenstersTest, CloseFromTheListHidesOrClosesByType)
{
    Window calendar(4, QStringLiteral("Kalender"));
    // The window lives on the stack, so Qt must not delete it when it is closed.
    calendar.setAttribute(Qt::WA_DeleteOnClose, false);
    calendar.show();
    // Row 1 is the calendar, right after the main window in row 0.
    list->GrdVenster->setCurrentCell(1, 0);
    list->CloseSelected();
    EXPECT_FALSE(calendar.isVisible());
    // Closing row 0 must leave the main window visible.
    list->GrdVenster->setCurrentCell(0, 0);
    main.show();
    list->CloseSelected();
    EXPECT_TRUE(main.isVisible());
    main.hide();
}

TEST_F(TFrmVenstersTest, LanguageChangeTurnsWindowsAndTreeFileAliasesOver)
{
    TempDir tables;
    const QString dutchToEnglish =
        tables.Write(QStringLiteral("english.qtr"), "\"Naam\" \"Name\"\r\n\"Persoon\" \"Person\"\r\n");
    const QString dutchToGerman =
        tables.Write(QStringLiteral("deutsch.qtr"), "\"Naam\" \"Vorname\"\r\n\"Persoon\" \"Person-de\"\r\n");
    AliasFile persons(QStringLiteral("Persoon"));
    // The list asks this function for the open files when the language changes, so the aliases are
    // turned over along with the windows.
    TFrmVensters::ZetOpenTreeFiles([&] { return std::vector<abcFile*>{&persons}; });

    Window notes(10, QStringLiteral("Aantekening"));
    notes.show();
    list->TranslateAll(dutchToEnglish, QString());
    EXPECT_EQ(notes.caption->text(), QStringLiteral("Name"));
    EXPECT_EQ(persons.GetAlias(), QStringLiteral("Person"));

    // The table's keys are Dutch and it has no entry for "Name", so the texts must go back to
    // Dutch before the new table is applied: Name, Naam, Vorname.
    list->TranslateAll(dutchToGerman, QString());
    EXPECT_EQ(notes.caption->text(), QStringLiteral("Vorname"));
    EXPECT_EQ(persons.GetAlias(), QStringLiteral("Person-de"));

    // Hiding puts the Dutch text back, so a window that is shown again starts from the keys of the
    // tables.
    notes.hide();
    EXPECT_EQ(notes.caption->text(), QStringLiteral("Naam"));
}

TEST_F(TFrmVenstersTest, TestModeShowsWhyATableWasRefused)
{
    TempDir tables;
    const QString table = tables.Write(QStringLiteral("nl.qtr"), "\"a\" \"b\" \"\r\n");
    QStringList shown;
    // The hook captures the local list shown, so the previous hook must be restored before the
    // test ends.
    const QuestionDialogHook previous = ZetQuestionDialogHook([&shown](const QuestionRequest& request) {
        shown << request.text;
        return QuestionAnswer{mrOk, false};
    });
    // The same faulty table is loaded twice: outside test mode nothing is shown, in test mode the
    // reason is.
    for (bool testMode : {false, true}) {
        SCOPED_TRACE(testMode);
        shown.clear();
        nsStirwen::TestMode = testMode;
        list->TranslateAll(table, QString());
        EXPECT_EQ(shown, testMode ? QStringList{QStringLiteral("Fout in vertaaltabel nl.qtr (regel 2)")}
                                  : QStringList{});
    }
    nsStirwen::TestMode = false;
    ZetQuestionDialogHook(previous);
}

TEST_F(TFrmVenstersTest, LanguageChangeWithoutTreeTouchesNoFile)
{
    TempDir tables;
    const QString table = tables.Write(QStringLiteral("english.qtr"), "\"Persoon\" \"Person\"\r\n");
    AliasFile persons(QStringLiteral("Persoon"));
    // With no open tree the function gives an empty list. The table does have an entry for the
    // alias, so a count of 0 shows that the file was not reached.
    TFrmVensters::ZetOpenTreeFiles([] { return std::vector<abcFile*>{}; });
    list->TranslateAll(table, QString());
    EXPECT_EQ(persons.changes, 0);
}

} // namespace

/*
 * Translates a small window from Dutch to English and back, using a table written to a temporary
 * directory. The fixture loads the table first and then builds a window whose texts all occur in
 * it, so a text that stays Dutch was left alone on purpose and not for want of a translation. The
 * tests call the translating and restoring functions directly, or reach them by showing and hiding
 * the form. The table lives in the single Translate instance shared by the whole process, so it is
 * cleared after each test.
 */
#include "ui/TranslateWindow.h"

#include "ui/StirwenForm.h"
#include "support/TempDir.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// A table with pairs, each line ending with CR LF.
QString WriteTable(const TempDir& dir, std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    // A pair becomes a line such as "Naam" "Name", both in quotes with a space between. Nothing is
    // escaped, so a quote inside a text would be written as it is.
    QByteArray text;
    for (const auto& [source, translation] : pairs)
        text += QByteArray("\"") + source + "\" \"" + translation + "\"\r\n";
    const QString path = dir.FilePath(QStringLiteral("english.qtr"));
    QFile file(path);
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The data reaches the disk when the QFile is destroyed on return, before the caller loads the
    // path.
    file.write(text);
    return path;
}

class TranslateWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If loading fails, ASSERT leaves before the window is built and the test body is skipped,
        // so the unset control pointers are not used.
        ASSERT_TRUE(Translate::Instance().LoadTable(WriteTable(m_dir, {{"Bestand", "File"},
                                                                       {"Naam", "Name"},
                                                                       {"Opslaan", "Save"},
                                                                       {"Een", "One"},
                                                                       {"Twee", "Two"},
                                                                       {"Hint van naam", "Hint of name"},
                                                                       {"Regel", "Line"},
                                                                       {"Kind", "Child"},
                                                                       {"Vader", "Father"},
                                                                       {"Sluiten", "Close"}}),
                                                    QString()));
        BuildWindow();
    }
    void TearDown() override { Translate::Instance().Clear(); }

    // Every control gets the window as its parent, directly or through the tree or menu, so the
    // window deletes them and the pointers in the fixture own nothing.
    void BuildWindow()
    {
        window.setWindowTitle(QStringLiteral("Bestand"));
        label = new QLabel(QStringLiteral("Naam"), &window);
        label->setToolTip(QStringLiteral("Hint van naam"));
        button = new QPushButton(QStringLiteral("Opslaan"), &window);
        edit = new QLineEdit(QStringLiteral("Naam"), &window);
        combo = new QComboBox(&window);
        combo->addItems({QStringLiteral("Een"), QStringLiteral("Twee")});
        // Not the first item, so a translation that refills the list and falls back to index 0 is
        // noticed.
        combo->setCurrentIndex(1);
        memo = new QPlainTextEdit(QStringLiteral("Regel"), &window);
        logMemo = new QPlainTextEdit(QStringLiteral("Regel"), &window);
        // The tag is the only difference from memo, which holds the same text and does get
        // translated.
        ZetTag(logMemo, 1);
        tree = new QTreeWidget(&window);
        auto* parent = new QTreeWidgetItem(tree, {QStringLiteral("Vader")});
        new QTreeWidgetItem(parent, {QStringLiteral("Kind")});
        menu = new QMenu(&window);
        action = menu->addAction(QStringLiteral("Sluiten"));
    }

    TempDir m_dir;
    StirwenForm window;
    QLabel* label;
    QPushButton* button;
    QLineEdit* edit;
    QComboBox* combo;
    QPlainTextEdit* memo;
    QPlainTextEdit* logMemo;
    QTreeWidget* tree;
    QMenu* menu;
    QAction* action;
};

TEST_F(TranslateWindowTest, TranslatesCaptionsHintsItemsAndNodes)
{
    TranslateControls(&window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("File"));
    EXPECT_EQ(label->text(), QStringLiteral("Name"));
    EXPECT_EQ(label->toolTip(), QStringLiteral("Hint of name"));
    EXPECT_EQ(button->text(), QStringLiteral("Save"));
    EXPECT_EQ(combo->itemText(0), QStringLiteral("One"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Two"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Line"));
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Father"));
    // The child node shows that the tree is followed below its top level.
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Child"));
    EXPECT_EQ(action->text(), QStringLiteral("Close"));
}

TEST_F(TranslateWindowTest, LeavesEditTextAndTaggedMemosAlone)
{
    TranslateControls(&window);
    // "Naam" is in the table and the label with the same text is translated, so it is the kind of
    // control that protects what a user typed.
    EXPECT_EQ(edit->text(), QStringLiteral("Naam"));
    EXPECT_EQ(logMemo->toPlainText(), QStringLiteral("Regel"));
}

TEST_F(TranslateWindowTest, RestoringGivesBackTheDutchTextsAndKeepsTheSelection)
{
    TranslateControls(&window);
    RestoreForm(&window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Bestand"));
    EXPECT_EQ(label->text(), QStringLiteral("Naam"));
    EXPECT_EQ(label->toolTip(), QStringLiteral("Hint van naam"));
    EXPECT_EQ(button->text(), QStringLiteral("Opslaan"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Twee"));
    // The index has to survive two rewrites of the items, one in each direction.
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Regel"));
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Kind"));
    EXPECT_EQ(action->text(), QStringLiteral("Sluiten"));
}

// Neither function is called here: the form itself translates when shown and restores when hidden.
TEST_F(TranslateWindowTest, ShowingTranslatesAndHidingRestores)
{
    window.show();
    EXPECT_EQ(button->text(), QStringLiteral("Save"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Two"));
    window.hide();
    EXPECT_EQ(button->text(), QStringLiteral("Opslaan"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Twee"));
}

TEST_F(TranslateWindowTest, InactiveTableChangesNothing)
{
    // Emptied after the window was built, so the controls are the same as in the other tests and
    // only the table is gone.
    Translate::Instance().Clear();
    TranslateControls(&window);
    EXPECT_EQ(label->text(), QStringLiteral("Naam"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Bestand"));
}

} // namespace

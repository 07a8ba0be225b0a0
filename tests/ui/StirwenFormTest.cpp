#include "ui/StirwenForm.h"

#include "settings/SettingsFixture.h"
#include "ui/grid/TAdvStringGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>

namespace {

// An edit of a class of its own: the walks do not know it.
class DerivedEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
};

// A form with controls at designed positions, as the designer would build it.
class DesignedForm : public StirwenForm
{
public:
    explicit DesignedForm(TBorderStyle style, QWidget* owner = nullptr) : StirwenForm(owner)
    {
        BorderStyle = style;
        ZetClientSize(300, 200);
        edit = new QLineEdit(this);
        edit->setGeometry(25, 7, 100, 21);
        memo = new QPlainTextEdit(this);
        memo->setGeometry(25, 40, 100, 50);
        label = new QLabel(QStringLiteral("Naam"), this);
        label->setGeometry(7, 100, 40, 13);
        check = new QCheckBox(QStringLiteral("Vast"), this);
        check->setGeometry(7, 120, 60, 17);
        radio = new QRadioButton(QStringLiteral("Een"), this);
        radio->setGeometry(7, 140, 60, 17);
        button = new QPushButton(QStringLiteral("OK"), this);
        button->setGeometry(200, 160, 75, 25);
        derived = new DerivedEdit(this);
        derived->setGeometry(25, 170, 50, 21);
        StyleForm();
    }

    QLineEdit* edit;
    QPlainTextEdit* memo;
    QLabel* label;
    QCheckBox* check;
    QRadioButton* radio;
    QPushButton* button;
    DerivedEdit* derived;
};

class StirwenFormTest : public SettingsFixture
{
};

// The designed place of an edit box, at least as high as its font needs.
QRect MetLetterhoogte(const QLineEdit& edit, const QRect& ontwerp)
{
    return QRect(ontwerp.topLeft(),
                 QSize(ontwerp.width(), std::max(ontwerp.height(), edit.minimumSizeHint().height())));
}

TEST_F(StirwenFormTest, EditBoxesPlacedByHandTakeTheHeightTheirFontNeeds)
{
    for (const int grootte : {10, 12, 16}) {
        SCOPED_TRACE(grootte);
        nsStirwenSettings::PreferencesMain.FontSize = grootte;
        DesignedForm form(StirwenForm::bsDialog);
        EXPECT_GE(form.edit->height(), form.edit->minimumSizeHint().height());
        EXPECT_GE(form.edit->height(), form.edit->fontMetrics().height());
        // A class of its own keeps its design.
        EXPECT_EQ(form.derived->height(), 21);
    }
}

// A grid's rows, the fixed row too, are never lower than a line of the font the
// form gives the grid, so no letter loses its foot.
TEST_F(StirwenFormTest, GridRowsHoldALineOfTheirFontAtEachFontSize)
{
    for (const int grootte : {10, 12, 16}) {
        SCOPED_TRACE(grootte);
        nsStirwenSettings::PreferencesMain.FontSize = grootte;
        StirwenForm form;
        auto* grid = new TAdvStringGrid(&form);
        grid->ZetRowCount(3);
        grid->ZetColCount(2);
        grid->setGeometry(5, 5, 200, 100);
        form.StyleForm();
        const int regel = grid->fontMetrics().height();
        EXPECT_GE(grid->DefaultRowHeight() - 1, regel);
        EXPECT_GE(grid->RowHeights(0) - 1, regel);
    }
}

struct ScaleCase
{
    int fontSize;
    QRect edit;   // designed (25, 7, 100 x 21)
    QRect label;  // designed (7, 100, 40 x 13)
    QSize dialog; // designed client 300 x 200
};

TEST_F(StirwenFormTest, ScalesDesignedGeometryToTheFontSizeRoundingUp)
{
    const ScaleCase cases[] = {
        {10, QRect(25, 7, 100, 21), QRect(7, 100, 40, 13), QSize(300, 200)},
        // 7 * 1.2 = 8.4 becomes 9; 21 * 1.2 = 25.2 becomes 26; 13 * 1.2 = 15.6 becomes 16.
        {12, QRect(25 * 12 / 10, 9, 120, 26), QRect(9, 120, 48, 16), QSize(360, 240)},
        {14, QRect(35, 10, 140, 30), QRect(10, 140, 56, 19), QSize(420, 280)},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.fontSize);
        nsStirwenSettings::PreferencesMain.FontSize = c.fontSize;
        DesignedForm form(StirwenForm::bsDialog);
        // An edit box is never lower than its font needs.
        EXPECT_EQ(form.edit->geometry(), MetLetterhoogte(*form.edit, c.edit));
        EXPECT_EQ(form.label->geometry(), c.label);
        EXPECT_EQ(form.size(), c.dialog);
        EXPECT_EQ(form.LayoutFontSize, c.fontSize);
        // A control of a class the walks do not know keeps its design.
        EXPECT_EQ(form.derived->geometry(), QRect(25, 170, 50, 21));
    }
}

TEST_F(StirwenFormTest, SizeableFormKeepsItsClientSizeWhileItsControlsScale)
{
    nsStirwenSettings::PreferencesMain.FontSize = 12;
    DesignedForm form(StirwenForm::bsSizeable);
    EXPECT_EQ(form.size(), QSize(300, 200));
    EXPECT_EQ(form.edit->x(), 30);
}

TEST_F(StirwenFormTest, UnreadFontSizeLeavesTheDesign)
{
    nsStirwenSettings::PreferencesMain.FontSize = 0;
    DesignedForm form(StirwenForm::bsDialog);
    EXPECT_EQ(form.edit->geometry(), MetLetterhoogte(*form.edit, QRect(25, 7, 100, 21)));
    EXPECT_EQ(form.size(), QSize(300, 200));
}

TEST_F(StirwenFormTest, FontsFollowTheFontSizeWithoutMovingControls)
{
    nsStirwenSettings::PreferencesMain.FontSize = 12;
    DesignedForm form(StirwenForm::bsSizeable);
    EXPECT_EQ(form.edit->font().pixelSize(), 12 * form.edit->logicalDpiY() / 72);
    EXPECT_EQ(form.label->font().pixelSize(), 12 * form.label->logicalDpiY() / 72);
    EXPECT_EQ(form.edit->geometry(), MetLetterhoogte(*form.edit, QRect(30, 9, 120, 26)));
}

// The fonts of menus, menu bars, message boxes and tool tips are nine tenths
// of the font size; a form styled after the size changed brings them the new
// size, also after forms styled at the old size left them as they were.
TEST_F(StirwenFormTest, ScreenFontsFollowTheFontSizeFormAfterForm)
{
    for (const int maat : {10, 10, 20, 20, 10}) {
        nsStirwenSettings::PreferencesMain.FontSize = maat;
        DesignedForm form(StirwenForm::bsDialog);
        const int punten = maat * 9 / 10;
        EXPECT_EQ(QApplication::font("QMenu").pointSize(), punten) << maat;
        EXPECT_EQ(QApplication::font("QMenuBar").pointSize(), punten) << maat;
        EXPECT_EQ(QApplication::font("QMessageBox").pointSize(), punten) << maat;
        EXPECT_EQ(QToolTip::font().pointSize(), punten) << maat;
    }
}

TEST_F(StirwenFormTest, ReadOnlyModeLocksEditsAndDisablesChoicesButNotButtons)
{
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly);
        nsStirwen::ReadOnlyMode = readOnly;
        QWidget owner;
        auto* form = new DesignedForm(StirwenForm::bsDialog, &owner);
        EXPECT_EQ(form->edit->isReadOnly(), readOnly);
        EXPECT_EQ(form->memo->isReadOnly(), readOnly);
        EXPECT_EQ(form->label->isEnabled(), !readOnly);
        EXPECT_EQ(form->check->isEnabled(), !readOnly);
        EXPECT_EQ(form->radio->isEnabled(), !readOnly);
        EXPECT_TRUE(form->button->isEnabled());
        EXPECT_FALSE(form->derived->isReadOnly());
    }
}

TEST_F(StirwenFormTest, SwitchingReadOnlyAppliesToAnExistingForm)
{
    DesignedForm form(StirwenForm::bsDialog);
    ASSERT_FALSE(form.edit->isReadOnly());
    nsStirwen::ReadOnlyMode = true;
    form.ApplyReadOnly(&form);
    EXPECT_TRUE(form.edit->isReadOnly());
    EXPECT_FALSE(form.check->isEnabled());
}

TEST_F(StirwenFormTest, DialogIsCentredOnTheMainWindow)
{
    QWidget main;
    main.setGeometry(100, 100, 800, 600);
    main.show();
    ZetMainForm(&main);
    DesignedForm form(StirwenForm::bsDialog);
    form.move(0, 0);
    form.show();
    const QPoint centre = form.frameGeometry().center();
    EXPECT_NEAR(centre.x(), main.frameGeometry().center().x(), 1);
    EXPECT_NEAR(centre.y(), main.frameGeometry().center().y(), 1);
    form.hide();
    ZetMainForm(nullptr);
}

TEST_F(StirwenFormTest, HintSettingReachesTheControls)
{
    nsStirwenSettings::PreferencesScreenMain.ShowHint = false;
    DesignedForm form(StirwenForm::bsDialog);
    form.edit->setToolTip(QStringLiteral("Naam van de persoon"));
    EXPECT_FALSE(form.edit->property("ShowHint").toBool());
    EXPECT_FALSE(form.button->property("ShowHint").isValid());
}

} // namespace

#include "StirwenFormTest.moc"

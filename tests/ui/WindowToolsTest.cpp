#include "ui/WindowTools.h"

#include "settings/SettingsFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

class WindowToolsTest : public SettingsFixture
{
};

TEST_F(WindowToolsTest, KeepFormOnScreenMovesInAndGrowsToTheMinimum)
{
    struct Case
    {
        QRect before;
        QRect after;
    };
    const Case cases[] = {
        {QRect(-20, 10, 100, 400), QRect(0, 10, 150, 400)},
        {QRect(30, -5, 200, 100), QRect(30, 0, 200, 150)},
        {QRect(900, 700, 300, 300), QRect(900, 700, 300, 300)},
    };
    for (const Case& c : cases) {
        QWidget form;
        form.move(c.before.topLeft());
        form.resize(c.before.size());
        KeepFormOnScreen(&form);
        EXPECT_EQ(QRect(form.pos(), form.size()), c.after);
    }
}

TEST_F(WindowToolsTest, BigEditFontOnlyForEditsAndMemosAndOnlyWhenAsked)
{
    QWidget form;
    auto* edit = new QLineEdit(&form);
    edit->setGeometry(0, 0, 100, 21);
    auto* memo = new QPlainTextEdit(&form);
    auto* label = new QLabel(QStringLiteral("Naam"), &form);
    const int labelSize = label->font().pixelSize();
    ApplyBigEditFont(&form, false);
    EXPECT_NE(edit->font().pixelSize(), 14);
    EXPECT_EQ(edit->height(), 21);
    ApplyBigEditFont(&form, true);
    EXPECT_EQ(edit->font().pixelSize(), 14);
    EXPECT_EQ(edit->height(), 16);
    EXPECT_EQ(memo->font().pixelSize(), 14);
    EXPECT_EQ(label->font().pixelSize(), labelSize);
}

TEST_F(WindowToolsTest, CursorOutsideTheWindowIsNotInIt)
{
    QWidget form;
    form.setGeometry(10, 10, 50, 50);
    QCursor::setPos(500, 500);
    QPoint point;
    EXPECT_FALSE(CursorPosInWindow(&form, point));
    EXPECT_FALSE(CursorPosInWindow(nullptr, point));
}

} // namespace

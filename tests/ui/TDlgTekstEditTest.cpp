/*
 * Checks the text dialog's layout at two font sizes and its keys while it runs modally. LayOut is
 * called directly with a font size, so the expected rectangles don't depend on the user's
 * settings. The key test sends one key to the memo from within RunModal and compares both the
 * result and the text.
 */
#include "ui/TDlgTekstEdit.h"

#include "SmallDialogsFixture.h"
#include "support/KeyPress.h"
#include "platform/VclTypes.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace {

TEST_F(SmallDialogsTest, TekstEditLaysOutForTheDesignedFontSize)
{
    TDlgTekstEdit dialog;
    dialog.LayOut(10);
    EXPECT_EQ(dialog.size(), QSize(459, 364));
    EXPECT_EQ(dialog.lblTekst->geometry(), QRect(8, 8, 45, 14));
    EXPECT_EQ(dialog.Bevel1->geometry(), QRect(8, 30, 443, 256));
    EXPECT_EQ(dialog.edtTekst->geometry(), QRect(16, 38, 427, 240));
    EXPECT_EQ(dialog.Button2->geometry(), QRect(368, 302, 75, 25));
    EXPECT_EQ(dialog.Button1->geometry(), QRect(285, 302, 75, 25));
}

TEST_F(SmallDialogsTest, TekstEditCutsScaledSizes)
{
    // 12 * 0.1 is a hair above 1.2: 459 * s = 550.8.. is cut to 550, never rounded to 551.
    TDlgTekstEdit dialog;
    dialog.LayOut(12);
    // Sizes scale but gaps don't: the height is 364 * 1.2 = 436.8, cut to 436, while Button1 still
    // ends 8 pixels before Button2 (346 + 90 + 8 = 444).
    EXPECT_EQ(dialog.size(), QSize(550, 436));
    EXPECT_EQ(dialog.lblTekst->geometry(), QRect(8, 8, 54, 16));
    EXPECT_EQ(dialog.Bevel1->geometry(), QRect(8, 32, 534, 307));
    EXPECT_EQ(dialog.Button2->geometry(), QRect(444, 355, 90, 30));
    EXPECT_EQ(dialog.Button1->geometry(), QRect(346, 355, 90, 30));
}

struct KeyCase
{
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int result; // 0: the dialog stays open
    const char* text;
};

TEST_F(SmallDialogsTest, TekstEditKeys)
{
    const KeyCase cases[] = {
        {"ctrl+enter accepts", Qt::Key_Return, Qt::ControlModifier, mrOk, "regel"},
        {"esc rejects from the memo", Qt::Key_Escape, Qt::NoModifier, mrCancel, "regel"},
        {"enter alone breaks the line", Qt::Key_Return, Qt::NoModifier, 0, "regel\n"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        TDlgTekstEdit dialog;
        dialog.SetText(QStringLiteral("regel"));
        QString textWhileOpen;
        const int result = RunModal(dialog, [&] {
            dialog.edtTekst->setFocus();
            // With the cursor at the end, Enter gives "regel\n"; at the start it would give
            // "\nregel".
            dialog.edtTekst->moveCursor(QTextCursor::End);
            PressKey(dialog.edtTekst, c.key, c.modifiers,
                     c.key == Qt::Key_Return ? QStringLiteral("\r") : QString());
            textWhileOpen = dialog.Text();
        });
        // A 0 in the table stands for the 99 that RunModal is expected to return when the key left
        // the dialog open.
        EXPECT_EQ(result, c.result == 0 ? 99 : c.result);
        EXPECT_EQ(textWhileOpen, QString::fromUtf8(c.text));
    }
}

} // namespace

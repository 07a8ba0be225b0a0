// The source edit frame: what counts as a change for each kind of field it
// watches, the unwatched flag, the notifier on leaving a changed field, and the
// frame without a notifier.

#include "ui/bronnen/TCmpBronEdit.h"

#include "ui/StirwenForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One row of the table: maak builds the field under the given parent, wijzig edits it between
// entering and leaving, and gewijzigd is the answer expected both from VeldGewijzigd and from the
// notifier.
struct Geval
{
    const char* name;
    std::function<QObject*(QWidget* ouder)> maak;
    std::function<void(QObject* veld)> wijzig; // empty: left untouched
    bool gewijzigd;
};

QLineEdit* Edit(QWidget* ouder, const char* tekst)
{
    auto* e = new QLineEdit(QString::fromUtf8(tekst), ouder);
    return e;
}

TEST(TCmpBronEditTest, EachWatchedKindCountsItsOwnChange)
{
    // The inner lambda copies only the pointer, which stays valid because the rows pass string
    // literals.
    const auto tekst = [](const char* t) {
        return [t](QObject* veld) { static_cast<QLineEdit*>(veld)->setText(QString::fromUtf8(t)); };
    };
    // Adding items to an empty combo box selects the first, so the field starts at index 0 and
    // choosing index 1 is a real change.
    const auto combo = [](QWidget* ouder) -> QObject* {
        auto* c = new QComboBox(ouder);
        c->addItems({"a", "b"});
        return c;
    };
    // A QAction is no widget. It gets its class name before the frame sees it, and its rows change
    // the tag instead of the text.
    const auto menuItem = [](QWidget* ouder) -> QObject* {
        auto* item = new QAction(QStringLiteral("Item"), ouder);
        ZetVclClassName(item, QStringLiteral("TMenuItem"));
        return item;
    };
    // Blanks count differently per kind: an edit going from "x" to "  x " is unchanged, while a
    // label going from "a" to "a " is changed.
    const Geval gevallen[] = {
        {"edit changed", [](QWidget* o) { return Edit(o, "Delft"); }, tekst("Leiden"), true},
        {"edit untouched", [](QWidget* o) { return Edit(o, "Delft"); }, {}, false},
        // Trimmed on both sides: blanks around an untouched text are no change.
        {"edit untouched with blanks", [](QWidget* o) { return Edit(o, " x "); }, {}, false},
        {"edit blanks added", [](QWidget* o) { return Edit(o, "x"); }, tekst("  x "), false},
        {"memo changed", [](QWidget* o) { return new QPlainTextEdit(QStringLiteral("regel"), o); },
         [](QObject* v) { static_cast<QPlainTextEdit*>(v)->setPlainText(QStringLiteral("andere regel")); },
         true},
        {"label changed", [](QWidget* o) { return new QLabel(QStringLiteral("a"), o); },
         [](QObject* v) { static_cast<QLabel*>(v)->setText(QStringLiteral("a ")); }, true},
        {"combo changed", combo, [](QObject* v) { static_cast<QComboBox*>(v)->setCurrentIndex(1); }, true},
        {"combo untouched", combo, {}, false},
        {"check box ticked", [](QWidget* o) { return new QCheckBox(o); },
         [](QObject* v) { static_cast<QCheckBox*>(v)->setChecked(true); }, true},
        {"check box untouched", [](QWidget* o) { return new QCheckBox(o); }, {}, false},
        {"radio button ticked", [](QWidget* o) { return new QRadioButton(o); },
         [](QObject* v) { static_cast<QRadioButton*>(v)->setChecked(true); }, true},
        {"menu item tagged", menuItem, [](QObject* v) { ZetTag(v, 4); }, true},
        {"menu item untagged", menuItem, {}, false},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.name);
        // The parent is declared first and so destroyed last: the stack frame detaches from it
        // before the parent deletes the field it owns.
        QWidget ouder;
        int gemeld = 0;
        QObject* gemeldVeld = nullptr;
        TCmpBronEdit frame(&ouder, [&](QObject* veld) {
            ++gemeld;
            gemeldVeld = veld;
        });
        QObject* veld = g.maak(&ouder);
        // Entering comes before the edit, since a change is measured against the field as it was
        // on entry.
        frame.VeldEnter(veld);
        if (g.wijzig) g.wijzig(veld);
        EXPECT_EQ(frame.VeldGewijzigd(veld), g.gewijzigd);
        EXPECT_FALSE(frame.Onbewaakt());
        // VeldGewijzigd has already been asked here, yet leaving must still notify exactly once:
        // asking does not use up the change.
        frame.VeldExit(veld);
        EXPECT_EQ(gemeld, g.gewijzigd ? 1 : 0);
        EXPECT_EQ(gemeldVeld, g.gewijzigd ? veld : nullptr);
    }
}

// The button's text really goes from "a" to "b", but a push button is not a watched kind: no
// change, no notification, and Onbewaakt is true. Entering EdtArchief, a watched edit, clears the
// flag again.
TEST(TCmpBronEditTest, AnUnwatchedKindNeverChangesAndSetsTheFlagUntilTheNextEntry)
{
    QWidget ouder;
    int gemeld = 0;
    TCmpBronEdit frame(&ouder, [&](QObject*) { ++gemeld; });
    QPushButton knop(QStringLiteral("a"), &ouder);
    frame.VeldEnter(&knop);
    knop.setText(QStringLiteral("b"));
    EXPECT_FALSE(frame.VeldGewijzigd(&knop));
    EXPECT_TRUE(frame.Onbewaakt());
    frame.VeldExit(&knop);
    EXPECT_EQ(gemeld, 0);
    frame.VeldEnter(frame.EdtArchief);
    EXPECT_FALSE(frame.Onbewaakt());
}

// Nothing calls VeldEnter or VeldExit here; moving the focus has to do it. The frame is on the
// heap and its parent deletes it.
TEST(TCmpBronEditTest, FocusOnTheFramesOwnFieldsEntersAndLeavesThem)
{
    QWidget ouder;
    ouder.resize(300, 200);
    QList<QObject*> gemeld;
    auto* frame = new TCmpBronEdit(&ouder, [&](QObject* veld) { gemeld << veld; });
    frame->resize(300, 200);
    ouder.show();
    // Focus events reach a field only in an active window, so the window is activated and events
    // are handled before the first setFocus.
    ouder.activateWindow();
    QApplication::processEvents();
    // Set before the focus arrives, so "Delft" is the entry value and only the later "Leiden" is a
    // change.
    frame->EdtArchief->setText(QStringLiteral("Delft"));
    frame->EdtArchief->setFocus();
    QApplication::processEvents();
    frame->EdtArchief->setText(QStringLiteral("Leiden"));
    frame->EdtAkte->setFocus();
    QApplication::processEvents();
    // Leaves EdtAkte untouched, which must add nothing: the list holds EdtArchief once and no
    // more.
    frame->EdtVraagteken->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(gemeld, QList<QObject*>{frame->EdtArchief});
}

// The change is still detected without a notifier. Nothing is checked after VeldExit; the test
// passes when that call simply returns.
TEST(TCmpBronEditTest, WithoutANotifierLeavingAChangedFieldDoesNothing)
{
    QWidget ouder;
    TCmpBronEdit frame(&ouder, {});
    frame.VeldEnter(frame.EdtArchief);
    frame.EdtArchief->setText(QStringLiteral("Leiden"));
    EXPECT_TRUE(frame.VeldGewijzigd(frame.EdtArchief));
    frame.VeldExit(frame.EdtArchief);
}

// QLineEdit::insert validates its result, whereas setText bypasses a validator. "12" is accepted,
// "a" is refused and leaves "12", then "3" makes "123".
TEST(TCmpBronEditTest, TheDeedTakesDigitsOnly)
{
    QWidget ouder;
    TCmpBronEdit frame(&ouder, {});
    frame.EdtAkte->setFocus();
    frame.EdtAkte->insert(QStringLiteral("12"));
    frame.EdtAkte->insert(QStringLiteral("a"));
    frame.EdtAkte->insert(QStringLiteral("3"));
    EXPECT_EQ(frame.EdtAkte->text(), QStringLiteral("123"));
}

} // namespace

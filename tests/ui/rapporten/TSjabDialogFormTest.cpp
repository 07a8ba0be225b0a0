// The question form of report templates, offscreen: through the run dialog with a
// real worker and the program's dialog tags (answers read back by the template,
// the close box and a closed run dialog ending the job), and the form alone
// (sizes by font size, the screen's height, the number edits' start values and
// key filter, plain-text captions).

#include "ui/rapporten/TSjabDialogForm.h"

#include "reports/TemplateSets.h"
#include "settings/nsStirwenSettings.h"
#include "support/KeyPress.h"
#include "ui/WhenModal.h"
#include "ui/WindowTools.h"
#include "ui/rapporten/RapportDialoogBoom.h"
#include "ui/rapporten/TRapport.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <QScreen>

#include <algorithm>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Tests the question form from two sides. The fixture tests run a template through TRapport with a
// hook that counts the calls and passes them to TSjabDialogForm::Toon; a lambda given to WhenModal
// plays the user on the open form, and the log shows which answers the template read back. The
// other tests fill a DSet by hand and build the form without an owner, to check sizes, start
// values and keys. WhenModal has to be set up before the call that opens the form, because that
// call does not return until the form is closed. Sizes depend on a global font setting, so tests
// that check pixels fix it with FontSize first.
int Rond(double v)
{
    return int(std::lround(v));
}

// Reaches the item through the set's own pointer, so a test sees what the form wrote into it after
// Toon. The pointer is dereferenced unchecked: index must name an item that was added.
SjabDialog& ItemVan(DSet& dialog, std::int32_t index)
{
    return *const_cast<SjabDialog*>(static_cast<const SjabDialog*>(dialog.At(index)));
}

// The default kGeenNummer means that no number was given, which differs from 0: a number edit then
// takes its start value from the text in value.
void VoegToe(DSet& dialog, const QString& label, const QString& value = QString(),
             std::int32_t number = kGeenNummer)
{
    dialog.Add(SjabDialog{label, value, number});
}

// Sets the global font size for one scope. The destructor puts the old value back, also when an
// ASSERT leaves the test early, so later tests do not inherit it. Declare it before the form that
// has to use the size.
class FontSize
{
public:
    explicit FontSize(int size) : m_old(nsStirwenSettings::PreferencesMain.FontSize)
    {
        nsStirwenSettings::PreferencesMain.FontSize = size;
    }
    ~FontSize() { nsStirwenSettings::PreferencesMain.FontSize = m_old; }

private:
    int m_old;
};

// Runs templates in the run dialog with the question form installed.
class SjabDialogRunTest : public RapportDialoogBoom
{
protected:
    void SetUp() override
    {
        RapportDialoogBoom::SetUp();
        // Stands between the run dialog and the real form, so that a test can tell how often a
        // template asked. The lambda holds this, which ties it to the life of the fixture.
        TRapport::ZetVraagformulier([this](QWidget* owner, DSet& dialog) {
            ++forms;
            return TSjabDialogForm::Toon(owner, dialog);
        });
    }
    void TearDown() override
    {
        // The installed lambda points to this fixture, so it is replaced by an empty one before
        // the fixture goes away.
        TRapport::ZetVraagformulier({});
        RapportDialoogBoom::TearDown();
    }

    // Runs the template; the run dialog's OK is pressed once the job has ended.
    // Answers the log.
    QString Run(const QString& templ)
    {
        const QString path = dir.WriteText(QStringLiteral("vraag.qsj"), templ);
        // Kept in the fixture and not as a local, because the log is read after Start has returned
        // and some tests look at the dialog itself.
        dialog = std::make_unique<TRapport>(nullptr, false, 11, QString(), boom.get());
        QPointer<TRapport> d = dialog.get();
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        // Start blocks until the run dialog closes, so the closing click has to come from a timer
        // running inside that wait. As a child of the dialog the timer cannot outlive it.
        auto* timer = new QTimer(dialog.get());
        QObject::connect(timer, &QTimer::timeout, [d, clock, timer] {
            // While the question form is open it is the active modal widget, and this poll leaves
            // everything to the WhenModal lambda. The time limit below is therefore looked at only
            // when the run dialog itself is in front.
            if (!d || !d->isVisible() || QApplication::activeModalWidget() != d) return;
            // The button Afbreken carries the text "OK" once the job has ended. Clicking it sooner
            // would break the job off instead of closing a finished run.
            if (d->Afbreken->text() == QLatin1String("OK")) {
                // Stopped before the click, so that a later tick cannot press the button a second
                // time.
                timer->stop();
                d->Afbreken->click();
            } else if (clock->elapsed() > 20000) {
                ADD_FAILURE() << "the job did not end";
                timer->stop();
                // A job that hangs is told to cancel before the dialog is closed, so that Start
                // can return and the test fails with a message instead of standing still.
                RapportJob().cancel = true;
                d->done(QDialog::Rejected);
            }
        });
        timer->start(5);
        EXPECT_TRUE(dialog->Start(boom->GeefPersoon(1), false, true, path));
        timer->stop();
        // Handles what the ended job still has in the event queue before Busy is checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(RapportJob().Busy());
        return dialog->Log->toPlainText();
    }

    int forms = 0;
};

TEST_F(SjabDialogRunTest, TheFourKindsAnswerTheTemplate)
{
    struct Case
    {
        const char* name;
        const char* templ;
        std::function<void(TSjabDialogForm&)> act;
        const char* log;
    };
    // Both helpers give null when the item is a widget of another kind, so they also depend on the
    // form building the right class for its kind.
    const auto knop = [](TSjabDialogForm& f, int i) { return qobject_cast<QAbstractButton*>(f.Items.at(i)); };
    const auto edit = [](TSjabDialogForm& f, int i) { return qobject_cast<QLineEdit*>(f.Items.at(i)); };
    // The tags write a number 0 as nothing.
    const Case cases[] = {
        {"radio buttons",
         "_DIALDEF(k,_DIALRADIO,\"Keuze\",\"Welke?\")_DIALADD(k,\"a\")_DIALADD(k,\"b\",\"\",1)_DIALADD(k,"
         "\"c\")"
         "[_DIALEXP(k)][_DIALEXP(k,1)][_DIALEXP(k,2)][_DIALEXP(k,3)]",
         [&](TSjabDialogForm& f) {
             ASSERT_EQ(f.Items.size(), 3);
             EXPECT_FALSE(knop(f, 0)->isChecked());
             // Item "b" was added with number 1, which makes it the button that starts chosen.
             // Clicking "c" moves the choice, so the template reads position 3 for the whole
             // dialog, nothing for items 1 and 2, and 1 for item 3: "[3][][][1]".
             EXPECT_TRUE(knop(f, 1)->isChecked());
             EXPECT_EQ(f.windowTitle(), QStringLiteral("Keuze"));
             EXPECT_EQ(f.GroupBox->title(), QStringLiteral("Welke?"));
             knop(f, 2)->click();
             f.OkKnop->click();
         },
         "[3][][][1]"},
        {"check boxes",
         "_DIALDEF(v,_DIALCHECK)_DIALADD(v,\"a\",\"\",5)_DIALADD(v,\"b\")_DIALADD(v,\"c\",\"\",0)"
         "[_DIALEXP(v,1)][_DIALEXP(v,2)][_DIALEXP(v,3)]",
         [&](TSjabDialogForm& f) {
             ASSERT_EQ(f.Items.size(), 3);
             // A start number other than 0 ticks the box: 5 does, 0 does not. After the clicks "a"
             // is off and reads as nothing, while "b" is on and reads as 1, giving "[][1][]".
             EXPECT_TRUE(knop(f, 0)->isChecked());
             EXPECT_FALSE(knop(f, 2)->isChecked());
             EXPECT_EQ(f.windowTitle(), QStringLiteral("Sjabloon dialoog"));
             knop(f, 0)->click();
             knop(f, 1)->click();
             f.OkKnop->click();
         },
         "[][1][]"},
        {"text edits",
         "_DIALDEF(e,_DIALEDIT)_DIALADD(e,\"Naam\",\"Jan\")_DIALADD(e,\"Plaats\",\"Delft\")"
         "[_DIALEXP(e,1)][_DIALEXP(e,2)]",
         [&](TSjabDialogForm& f) {
             ASSERT_EQ(f.Items.size(), 2);
             EXPECT_EQ(edit(f, 0)->text(), QStringLiteral("Jan"));
             EXPECT_EQ(f.Labels.at(1)->text(), QStringLiteral("Plaats"));
             // Only the first edit is changed; "Delft" in the second must come back as it was
             // given.
             edit(f, 0)->setText(QStringLiteral("Piet Klaas"));
             f.OkKnop->click();
         },
         "[Piet Klaas][Delft]"},
        {"number edits",
         "_DIALDEF(n,_DIALNEDI)_DIALADD(n,\"Aantal\",\"ab12c\")_DIALADD(n,\"Jaar\",\"x\",1850)"
         "_DIALADD(n,\"Geen\",\"abc\")_DIALADD(n,\"Groot\")"
         "[_DIALEXP(n,1)][_DIALEXP(n,2)][_DIALEXP(n,3)][_DIALEXP(n,4)]",
         [&](TSjabDialogForm& f) {
             ASSERT_EQ(f.Items.size(), 4);
             // Without a number the digits in the text count, so "ab12c" starts as 12 and "abc" as
             // 0. The second item has the number 1850, which goes before its text "x".
             EXPECT_EQ(edit(f, 0)->text(), QStringLiteral("12"));
             EXPECT_EQ(edit(f, 1)->text(), QStringLiteral("1850"));
             EXPECT_EQ(edit(f, 2)->text(), QStringLiteral("0"));
             edit(f, 2)->setText(QStringLiteral("-42"));
             // This is 2^32 + 1, too large for 32 bits. It must come back as 0, which the tag
             // writes as nothing, and not as the 1 that cutting off the high bits would give.
             edit(f, 3)->setText(QStringLiteral("4294967297"));
             f.OkKnop->click();
         },
         "[12][1850][-42][]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forms = 0;
        WhenModal<TSjabDialogForm>(c.act);
        const QString log = Run(QString::fromUtf8(c.templ));
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.log))) << log.toStdString();
        // The template reads several answers from one dialog, yet the form is shown once; the
        // later reads use the answers already given.
        EXPECT_EQ(forms, 1);
        EXPECT_EQ(RapportJob().status.load(), ExportResultaten::Klaar);
    }
}

TEST_F(SjabDialogRunTest, AnUnknownKindShowsNothingAndAnswersFalse)
{
    DSet dialog;
    // No WhenModal is set here: a kind the form does not know must return at once, and a form that
    // did open would have nobody to close it.
    dialog.ItemSoort = 5;
    VoegToe(dialog, QStringLiteral("a"), QStringLiteral("w"), 3);
    EXPECT_FALSE(TSjabDialogForm::Toon(nullptr, dialog));
    EXPECT_EQ(ItemVan(dialog, 0).Nummer, 3);
    EXPECT_EQ(ItemVan(dialog, 0).Waarde, QStringLiteral("w"));
}

TEST_F(SjabDialogRunTest, CloseBoxCancelsTheJobOnce)
{
    // The close box and Escape answer false: the job ends as cancelled, the
    // dialog is not asked again.
    const std::function<void(TSjabDialogForm&)> endings[] = {
        [](TSjabDialogForm& f) { f.close(); },
        [](TSjabDialogForm& f) { PressKey(&f, Qt::Key_Escape); },
    };
    for (const auto& end : endings) {
        forms = 0;
        WhenModal<TSjabDialogForm>(end);
        // The template reads the answer twice. Without a lasting cancel the second _DIALEXP would
        // open the form again and forms would be 2; the text KLAAR behind it must not reach the
        // log either.
        const QString log = Run(QStringLiteral("voor _DIALDEF(k,_DIALCHECK)_DIALADD(k,\"a\")"
                                               "[_DIALEXP(k)][_DIALEXP(k)] KLAAR"));
        EXPECT_EQ(forms, 1);
        EXPECT_TRUE(log.contains(QStringLiteral("Export afgebroken"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("KLAAR")));
        EXPECT_EQ(RapportJob().status.load(), ExportResultaten::Afgebroken);
    }
}

TEST_F(SjabDialogRunTest, ClosingTheRunDialogEndsTheFormAndTheJob)
{
    const QString path = dir.WriteText(QStringLiteral("vraag.qsj"),
                                       QStringLiteral("_DIALDEF(e,_DIALEDIT)_DIALADD(e,\"Naam\",\"Jan\")"
                                                      "[_DIALEXP(e,1)] KLAAR"));
    dialog = std::make_unique<TRapport>(nullptr, false, 11, QString(), boom.get());
    QPointer<TSjabDialogForm> seen;
    WhenModal<TSjabDialogForm>([&](TSjabDialogForm& f) {
        seen = &f;
        // Closes the run dialog from inside the form's own modal wait, so two nested waits have to
        // end: the form's first, then the one in Start.
        f.parentWidget()->close();
    });
    QElapsedTimer clock;
    clock.start();
    // Called directly and not through Run, since the run dialog is already closed by then and no
    // OK is left to press.
    EXPECT_TRUE(dialog->Start(boom->GeefPersoon(1), false, true, path));
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_EQ(forms, 1);
    EXPECT_TRUE(seen.isNull()); // the form is gone with its call
    EXPECT_FALSE(dialog->isVisible());
    QCoreApplication::processEvents();
    EXPECT_FALSE(RapportJob().Busy());
    EXPECT_EQ(RapportJob().status.load(), ExportResultaten::Afgebroken);
    const QString log = dialog->Log->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("Export afgebroken"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("KLAAR")));
}

TEST_F(SjabDialogRunTest, HostileDialogsThroughTheTags)
{
    // At size 10 the scale is 1, so the widths in the table are plain pixels.
    const FontSize size(10);
    struct Case
    {
        const char* width;
        int expected;
    };
    // Widths below the minimum become 50. 2147483648 is one more than a signed 32-bit number can
    // hold and falls back to 170, while 99999 fits the type but is cut to 2000.
    const Case cases[] = {{"0", 50}, {"-5", 50}, {"2147483648", 170}, {"99999", 2000}};
    // The group keeps its margins in the window, and the window stays on the
    // screen: a width wider than the screen leaves the group what fits; a width
    // too narrow for the answer widens to show it whole.
    int marge = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        int groep = -1;
        int ruimte = -1;
        int nodig = -1;
        // Both start false, so a form that never opened fails the checks after Run.
        bool heel = false;
        bool opScherm = false;
        WhenModal<TSjabDialogForm>([&](TSjabDialogForm& f) {
            groep = f.GroupBox->width();
            // Measured in the first case and kept for the others, so that a change in the margins
            // of a later window shows up in ruimte.
            if (marge < 0) marge = f.width() - groep;
            ruimte = f.width() - marge;
            const QWidget* knop = f.Items.at(0);
            // The left edge of the answer, the width its text asks for and 12 pixels on the right:
            // the narrowest group that shows the answer whole.
            nodig = knop->x() + knop->sizeHint().width() + 12;
            // QRect::right() is the last pixel column inside the rectangle, x + width - 1, hence
            // the strict comparison with the width of the group.
            heel = knop->width() >= knop->sizeHint().width() && knop->geometry().right() < groep;
            opScherm = f.screen()->availableGeometry().contains(f.frameGeometry());
            f.OkKnop->click();
        });
        Run(QStringLiteral("_DIALDEF(k,_DIALRADIO,\"T\",\"U\",%1)_DIALADD(k,\"a\")_DIALEXP(k)")
                .arg(QString::fromLatin1(c.width)));
        // The wanted width grows to what the answer needs and then shrinks to what the window
        // leaves. With 99999 in a window that has room for 770 pixels: max(2000, nodig) is at
        // least 2000, and the minimum with 770 gives 770.
        EXPECT_EQ(groep, std::min(std::max(c.expected, nodig), ruimte));
        EXPECT_TRUE(heel);
        EXPECT_TRUE(opScherm);
    }
    // Labels, captions and values are plain text; "&" is no shortcut mark.
    WhenModal<TSjabDialogForm>([&](TSjabDialogForm& f) {
        ASSERT_EQ(f.Items.size(), 1);
        auto* knop = qobject_cast<QAbstractButton*>(f.Items.at(0));
        // Qt reads a single "&" in the text of a button or group box as a shortcut mark and "&&"
        // as the sign itself, so the form doubles it there. A window title has no such marks and
        // keeps the single "&".
        EXPECT_EQ(knop->text(), QStringLiteral("<b>R&&D</b>"));
        EXPECT_TRUE(QKeySequence::mnemonic(knop->text()).isEmpty());
        EXPECT_TRUE(QKeySequence::mnemonic(f.GroupBox->title()).isEmpty());
        EXPECT_EQ(f.GroupBox->title(), QStringLiteral("A&&B"));
        EXPECT_EQ(f.windowTitle(), QStringLiteral("<i>&T"));
        f.OkKnop->click();
    });
    Run(QStringLiteral("_DIALDEF(k,_DIALCHECK,\"<i>&T\",\"A&B\")_DIALADD(k,\"<b>R&D</b>\")_DIALEXP(k)"));
    WhenModal<TSjabDialogForm>([&](TSjabDialogForm& f) {
        ASSERT_EQ(f.Labels.size(), 1);
        EXPECT_EQ(f.Labels.at(0)->textFormat(), Qt::PlainText);
        EXPECT_EQ(f.Labels.at(0)->text(), QStringLiteral("<b>&Naam</b>"));
        EXPECT_EQ(qobject_cast<QLineEdit*>(f.Items.at(0))->text(), QStringLiteral("<u>x&y</u>"));
        f.OkKnop->click();
    });
    Run(QStringLiteral("_DIALDEF(k,_DIALEDIT)_DIALADD(k,\"<b>&Naam</b>\",\"<u>x&y</u>\")_DIALEXP(k,1)"));
}

// The form alone.

TEST(SjabDialogForm, SizesFollowTheFontSize)
{
    // Radio buttons, edits and the window scale with x = font size / 10; check
    // boxes keep the unscaled width.
    for (const int size : {8, 10, 14}) {
        SCOPED_TRACE(size);
        const FontSize font(size);
        // Gives 0.8, 1.0 and 1.4. Each expected size is scaled first and rounded afterwards;
        // rounding earlier would be a pixel off for some sizes.
        const double x = size * 0.1;
        // The height of one row: 16, 20 and 28 pixels for the three sizes.
        const int r = Rond(20 * x);
        for (const std::int32_t kind : {kDialRadio, kDialCheck, kDialEdit, kDialNEdi}) {
            SCOPED_TRACE(kind);
            DSet dialog;
            dialog.ItemSoort = kind;
            dialog.Breedte = 170;
            VoegToe(dialog, QStringLiteral("a"));
            VoegToe(dialog, QStringLiteral("b"));
            TSjabDialogForm form(nullptr, dialog);
            EXPECT_EQ(form.width(), Rond(200 * x));
            EXPECT_EQ(form.GroupBox->width(), Rond(170 * x));
            ASSERT_EQ(form.Items.size(), 2);
            const QWidget* tweede = form.Items.at(1);
            EXPECT_EQ(tweede->x(), 12);
            const bool edits = kind == kDialEdit || kind == kDialNEdi;
            // Two items take one row each, or two rows each as edits with a label above them, plus
            // some extra room. At size 10 that is 17 + 40 = 57 for buttons and 17 + 40 + 40 + 10 =
            // 107 for edits.
            EXPECT_EQ(form.GroupBox->height(), Rond(17 * x) + 2 * r + (edits ? 2 * r + Rond(10 * x) : 0));
            if (edits) {
                // The second edit stands one item, two rows, below the first: 37 + 40 = 77 at size
                // 10.
                EXPECT_EQ(tweede->y(), Rond(37 * x) + 2 * r);
                EXPECT_EQ(tweede->width(), Rond(170 * x) - 20);
                EXPECT_LT(form.Labels.at(1)->geometry().bottom(), tweede->y());
            } else {
                EXPECT_EQ(tweede->y(), Rond(17 * x) + r);
                // A check box stays 150 wide at every font size, while the other kinds follow the
                // group: at size 14 that is 238 - 20 = 218.
                EXPECT_EQ(tweede->width(), kind == kDialCheck ? 150 : Rond(170 * x) - 20);
            }
            // Points to pixels, with whole-number division: size 10 at 96 dpi gives 960 / 72 = 13.
            const int cel = size * tweede->logicalDpiY() / 72;
            EXPECT_EQ(tweede->font().pixelSize(), cel);
            // The group box uses nine tenths of the size, cut to a whole number before the
            // conversion: size 8 becomes 7, and at 96 dpi 672 / 72 = 9 pixels.
            EXPECT_EQ(form.GroupBox->font().pixelSize(), (size * 9 / 10) * form.GroupBox->logicalDpiY() / 72);
        }
    }
}

TEST(SjabDialogForm, FormResizeFitsTheItemsToTheGroupBox)
{
    const FontSize font(10);
    DSet dialog;
    dialog.ItemSoort = kDialCheck;
    dialog.Breedte = 170;
    VoegToe(dialog, QStringLiteral("a"));
    TSjabDialogForm form(nullptr, dialog);
    form.show();
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.Items.at(0)->width(), 150); // as built, until the window is resized
    form.resize(form.width() + 60, form.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(form.GroupBox->width(), 170 + 60);
    // After a resize the item runs from its left edge at 12 to 12 pixels before the right edge of
    // the group: 230 - 24 = 206. Until then it kept the 150 it was built with.
    EXPECT_EQ(form.Items.at(0)->width(), form.GroupBox->width() - 12 - 12);
    form.reject();
}

TEST(SjabDialogForm, ManyItemsStayOnTheScreenAndScrollToTheLast)
{
    const FontSize font(10);
    int breedte = 0;
    int hoogte = 0;
    ScreenSize(breedte, hoogte);
    ASSERT_GT(hoogte, 200);
    for (const std::int32_t kind : {kDialRadio, kDialNEdi}) {
        SCOPED_TRACE(kind);
        DSet dialog;
        dialog.ItemSoort = kind;
        dialog.Breedte = 170;
        for (int i = 0; i < 50; ++i)
            VoegToe(dialog, QStringLiteral("item %1").arg(i));
        TSjabDialogForm form(nullptr, dialog);
        form.show();
        QCoreApplication::processEvents();
        // The height stops at 40 pixels less than the screen, and the rest of the items is reached
        // by scrolling.
        EXPECT_EQ(form.height(), hoogte - 40);
        QScrollBar* balk = form.ScrollBox1->verticalScrollBar();
        ASSERT_GT(balk->maximum(), 0);
        balk->setValue(balk->maximum());
        QCoreApplication::processEvents();
        const QWidget* laatste = form.Items.last();
        // The last item in the coordinates of the visible part of the scroll box. The rectangle
        // must lie wholly inside it, so a last row that is cut off fails.
        const QRect inBeeld(laatste->mapTo(form.ScrollBox1->viewport(), QPoint(0, 0)), laatste->size());
        EXPECT_TRUE(form.ScrollBox1->viewport()->rect().contains(inBeeld))
            << inBeeld.y() << " " << inBeeld.height();
        form.reject();
    }
    // A few items need no scrolling and keep the designed height.
    DSet klein;
    klein.ItemSoort = kDialRadio;
    klein.Breedte = 170;
    VoegToe(klein, QStringLiteral("a"));
    TSjabDialogForm form(nullptr, klein);
    // One radio button adds a single row of 20 to a fixed 69.
    EXPECT_EQ(form.height(), 69 + 20);
}

TEST(SjabDialogForm, TenThousandItems)
{
    const FontSize font(10);
    int breedte = 0;
    int hoogte = 0;
    ScreenSize(breedte, hoogte);
    DSet dialog;
    dialog.ItemSoort = kDialNEdi;
    dialog.Breedte = 170;
    for (int i = 0; i < 10000; ++i)
        VoegToe(dialog, QString(), QStringLiteral("n%1").arg(i));
    TSjabDialogForm form(nullptr, dialog);
    ASSERT_EQ(form.Items.size(), 10000);
    EXPECT_EQ(form.height(), hoogte - 40);
    EXPECT_EQ(qobject_cast<QLineEdit*>(form.Items.last())->text(), QStringLiteral("9999"));
    // No position is cut off or wraps in a long list: 37 + 40 * 9999 = 399997.
    EXPECT_EQ(form.Items.last()->y(), 37 + 2 * 20 * 9999);
}

TEST(SjabDialogForm, StartValueOfNumberEdits)
{
    struct Case
    {
        const char* value;
        std::int32_t number;
        std::int32_t expected;
    };
    // A given number always wins, 0 and negative ones included. Otherwise the first run of digits
    // counts: "3a45" gives 3, and the minus in "x-5y" is passed over, giving 5. No digits, or a
    // run too large for 32 bits, gives 0; 2147483647 still fits.
    const Case cases[] = {
        {"ab12c", kGeenNummer, 12},
        {"abc", kGeenNummer, 0},
        {"ab12c", 7, 7},
        {"", kGeenNummer, 0},
        {"x-5y", kGeenNummer, 5},
        {"3a45", kGeenNummer, 3},
        {"", 0, 0},
        {"12", -8, -8},
        {"a99999999999", kGeenNummer, 0},
        {"a2147483647", kGeenNummer, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(TSjabDialogForm::StartNummer(SjabDialog{QString(), QString::fromUtf8(c.value), c.number}),
                  c.expected);
    }
}

TEST(SjabDialogForm, KeyFilterOfNumberEdits)
{
    struct Case
    {
        const char* text;
        int caret;
        bool selection;
        char typed;
        bool taken;
    };
    // In front of an existing sign nothing is taken, not even a backspace. A sign is taken only at
    // the very start of a text that has none and with nothing selected; digits are taken elsewhere
    // and also over a selection. Letters and spaces are refused.
    const Case cases[] = {
        {"", 0, false, '-', true},     {"", 0, false, '+', true},     {"12", 0, false, '-', true},
        {"-12", 0, false, '5', false}, {"-12", 0, false, '-', false}, {"+1", 0, false, '\b', false},
        {"-12", 1, false, '5', true},  {"12", 1, false, '-', false},  {"12", 2, false, '7', true},
        {"12", 0, true, '-', false},   {"12", 0, true, '3', true},    {"12", 2, false, 'a', false},
        {"", 0, false, 'a', false},    {"12", 2, false, '\b', true},  {"12", 1, false, ' ', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.typed);
        EXPECT_EQ(TSjabDialogForm::NummerToetsToegestaan(QString::fromLatin1(c.text), c.caret, c.selection,
                                                         QChar::fromLatin1(c.typed)),
                  c.taken);
    }
    // Typed into a number edit: refused keys are dropped, the caret's keys work.
    DSet dialog;
    dialog.ItemSoort = kDialNEdi;
    VoegToe(dialog, QStringLiteral("n"), QString(), 0);
    TSjabDialogForm form(nullptr, dialog);
    auto* edit = qobject_cast<QLineEdit*>(form.Items.at(0));
    ASSERT_NE(edit, nullptr);
    // The item has number 0, so the edit starts with "0"; it is emptied to let the sign come
    // first.
    edit->clear();
    // The filter judges the typed character, so the character goes along as the text of the key
    // event. Whatever is not a digit or a minus is sent with the key code of A.
    const auto typ = [edit](const QString& keys) {
        for (const QChar c : keys)
            PressKey(edit,
                     c == u'-'     ? Qt::Key_Minus
                     : c.isDigit() ? Qt::Key_0 + (c.unicode() - u'0')
                                   : Qt::Key_A,
                     Qt::NoModifier, QString(c));
    };
    // The letter is dropped and the last minus is refused because the caret is no longer at the
    // start: "-", "-1", "-1", "-12", "-12".
    typ(QStringLiteral("-1a2-"));
    EXPECT_EQ(edit->text(), QStringLiteral("-12"));
    PressKey(edit, Qt::Key_Home);
    // With the caret before the minus both keys are refused; a 9 there would have given "9-12".
    typ(QStringLiteral("9-"));
    EXPECT_EQ(edit->text(), QStringLiteral("-12"));
    PressKey(edit, Qt::Key_End);
    // Backspace arrives as a key with the text "\b", so the filter has to let that character
    // through for the edit to delete anything.
    PressKey(edit, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_EQ(edit->text(), QStringLiteral("-1"));
    // A text edit takes every key.
    DSet tekst;
    tekst.ItemSoort = kDialEdit;
    VoegToe(tekst, QStringLiteral("t"));
    TSjabDialogForm tekstForm(nullptr, tekst);
    auto* tekstEdit = qobject_cast<QLineEdit*>(tekstForm.Items.at(0));
    PressKey(tekstEdit, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(tekstEdit->text(), QStringLiteral("a"));
}

TEST(SjabDialogForm, AnythingButOkChangesNoItem)
{
    const FontSize font(10);
    DSet dialog;
    dialog.ItemSoort = kDialEdit;
    dialog.Breedte = 170;
    VoegToe(dialog, QStringLiteral("Naam"), QStringLiteral("Jan"), 4);
    WhenModal<TSjabDialogForm>([](TSjabDialogForm& f) {
        qobject_cast<QLineEdit*>(f.Items.at(0))->setText(QStringLiteral("Piet"));
        // The edit already shows "Piet" at this point. Closing must leave the item's text and its
        // number 4 as they were, since the answers go into the set only on OK.
        f.close();
    });
    EXPECT_FALSE(TSjabDialogForm::Toon(nullptr, dialog));
    EXPECT_EQ(ItemVan(dialog, 0).Waarde, QStringLiteral("Jan"));
    EXPECT_EQ(ItemVan(dialog, 0).Nummer, 4);
    WhenModal<TSjabDialogForm>([](TSjabDialogForm& f) {
        qobject_cast<QLineEdit*>(f.Items.at(0))->setText(QStringLiteral("Piet"));
        f.OkKnop->click();
    });
    EXPECT_TRUE(TSjabDialogForm::Toon(nullptr, dialog));
    EXPECT_EQ(ItemVan(dialog, 0).Waarde, QStringLiteral("Piet"));
}

} // namespace

// The privacy question: its answers in the calling thread's privacy entry, the
// filter off asking nothing, the summary of the thresholds, the profile picture
// and the remembered place.

#include "ui/TDlgPrivacyfilter.h"

#include "SmallDialogsFixture.h"
#include "WhenModal.h"
#include "base/nsStirwen.h"
#include "platform/StwThread.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "ui/InstellingenHaken.h"
#include "support/KeyPress.h"
#include "ui/TVoorkeuren.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Asks the privacy question through the real dialog and checks the return value, the calling
// thread's privacy entry and the settings after each answer. A question blocks until it is
// answered, so a test first hands WhenModal a callback that clicks in the open dialog and only
// then calls VraagBijActiefFilter or the free function. The result is 0 when the work may go on
// and 1 when it is cancelled; Yes and No differ only in the thread's entry. The settings and the
// entries are global, so the fixture sets them before each test and puts the entry back
// afterwards.
const QString kVraag = QStringLiteral("Moet bij het maken van het rapport rekening gehouden worden met het privacyfilter?");

class PrivacyfilterTest : public SmallDialogsTest
{
protected:
    void SetUp() override
    {
        SmallDialogsTest::SetUp();
        thread = CurrentThreadId();
        // Kept apart from the value: a bool alone cannot tell a thread without an entry from one
        // whose entry is off, and TearDown must restore either state.
        hadEntry = nsStirwen::HasPrivacyEntry(thread);
        previous = nsStirwen::PrivacyPerThread(thread);
        auto& privacy = nsStirwenSettings::PreferencesPrivacy;
        // With the filter off the question returns 0 without opening, and the WhenModal callbacks
        // would have no dialog to click in.
        privacy.Active = true;
        privacy.YearsAfterBirth = 100;
        privacy.YearsAfterRelation = 80;
        privacy.YearsAfterDeath = 25;
    }
    void TearDown() override
    {
        if (hadEntry)
            nsStirwen::ZetPrivacyForCurrentThread(previous);
        else
            nsStirwen::RemovePrivacyEntry(thread);
        SmallDialogsTest::TearDown();
    }
    // Makes empty files profiel0.ini up to the count, so 2 gives profiel0.ini and profiel1.ini. A
    // failed ASSERT leaves only this helper; the calling test runs on.
    void MaakProfielen(int aantal)
    {
        for (int i = 0; i < aantal; ++i) {
            QFile f(Program(QStringLiteral("profiel%1.ini").arg(i)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    std::uint32_t thread = 0;
    bool hadEntry = false;
    bool previous = false;
};

struct AntwoordGeval
{
    // The object name, looked up with findChild in the open dialog.
    const char* knop;   // the button clicked
    bool entryBefore;   // the thread's entry before the question
    int result;
    bool entryAfter;
};

TEST_F(PrivacyfilterTest, TheAnswerSetsTheCallingThreadsEntry)
{
    // Each button starts from both states of the entry. One start would not be enough: Yes from on
    // ends on even if nothing is written, and Cancel must be seen to keep off as well as on.
    const AntwoordGeval gevallen[] = {
        {"BtnJa", false, 0, true},      {"BtnJa", true, 0, true},
        {"BtnNee", true, 0, false},     {"BtnNee", false, 0, false},
        {"BtnAnnuleer", true, 1, true}, {"BtnAnnuleer", false, 1, false},
    };
    // One dialog serves all six rounds, so the test also covers asking again after an earlier
    // answer has hidden it.
    TDlgPrivacyfilter dialoog;
    for (const AntwoordGeval& g : gevallen) {
        SCOPED_TRACE(std::string(g.knop) + (g.entryBefore ? " from on" : " from off"));
        nsStirwen::ZetPrivacyForCurrentThread(g.entryBefore);
        QString getoond;
        WhenModal<TDlgPrivacyfilter>([&](TDlgPrivacyfilter& d) {
            getoond = d.Memo->toPlainText();
            d.findChild<QPushButton*>(QString::fromLatin1(g.knop))->click();
        });
        EXPECT_EQ(dialoog.VraagBijActiefFilter(kVraag), g.result);
        EXPECT_EQ(getoond, kVraag);
        EXPECT_EQ(nsStirwen::PrivacyForCurrentThread(), g.entryAfter);
        EXPECT_FALSE(dialoog.isVisible());
    }
}

TEST_F(PrivacyfilterTest, ClosingTheQuestionCountsAsCancel)
{
    nsStirwen::ZetPrivacyForCurrentThread(false);
    TDlgPrivacyfilter dialoog;
    WhenModal<TDlgPrivacyfilter>([](TDlgPrivacyfilter& d) { PressKey(&d, Qt::Key_Escape); });
    EXPECT_EQ(dialoog.VraagBijActiefFilter(kVraag), 1);
    EXPECT_FALSE(nsStirwen::PrivacyForCurrentThread());
}

TEST_F(PrivacyfilterTest, WithTheFilterOffNothingIsAskedAndTheTableIsUntouched)
{
    nsStirwenSettings::PreferencesPrivacy.Active = false;
    TDlgPrivacyfilter dialoog;
    // Both values are tried, since a call that wrote a fixed value would go unnoticed in one of
    // the rounds.
    for (const bool before : {false, true}) {
        nsStirwen::ZetPrivacyForCurrentThread(before);
        // A dialog that came up would stay up: the next event round rejects it and tells.
        bool opgekomen = false;
        // If a dialog opens, its own event loop runs this timer and the test does not hang;
        // otherwise processEvents below runs it. It must fire within the round, because it refers
        // to a local of the loop body.
        QTimer::singleShot(0, [&] {
            if (QApplication::activeModalWidget()) {
                opgekomen = true;
                qobject_cast<QDialog*>(QApplication::activeModalWidget())->reject();
            }
        });
        EXPECT_EQ(dialoog.VraagBijActiefFilter(kVraag), 0);
        QCoreApplication::processEvents();
        EXPECT_FALSE(opgekomen);
        EXPECT_EQ(nsStirwen::PrivacyForCurrentThread(), before);
    }
    // A thread without an entry keeps having none.
    nsStirwen::RemovePrivacyEntry(thread);
    EXPECT_EQ(dialoog.VraagBijActiefFilter(kVraag), 0);
    EXPECT_FALSE(nsStirwen::HasPrivacyEntry(thread));
}

TEST_F(PrivacyfilterTest, TheSummaryFollowsTheSettings)
{
    struct Geval
    {
        int geboorte, relatie, overlijden;
    };
    TDlgPrivacyfilter dialoog;
    // The second set differs in all three numbers, so labels that kept old text or swapped two
    // thresholds fail; it also shows that 0 is written out as "0 jaar".
    for (const Geval g : {Geval{100, 80, 25}, Geval{0, 7, 120}}) {
        auto& privacy = nsStirwenSettings::PreferencesPrivacy;
        privacy.YearsAfterBirth = g.geboorte;
        privacy.YearsAfterRelation = g.relatie;
        privacy.YearsAfterDeath = g.overlijden;
        dialoog.ToonInstellingen();
        EXPECT_EQ(dialoog.LblGeboorte->text(), QStringLiteral("%1 jaar na geboorte of").arg(g.geboorte));
        EXPECT_EQ(dialoog.LblRelatie->text(), QStringLiteral("%1 jaar na relatie of").arg(g.relatie));
        EXPECT_EQ(dialoog.LblOverlijden->text(), QStringLiteral("%1 jaar na overlijden").arg(g.overlijden));
    }
}

TEST_F(PrivacyfilterTest, TheProfilePictureShowsWithMoreThanOneProfile)
{
    const struct
    {
        int profielen;
        bool getoond;
    } gevallen[] = {{0, false}, {1, false}, {2, true}, {3, true}};
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.profielen);
        // Any .ini file already in the program folder would count as a profile, so the folder is
        // emptied of them before the wanted number is made.
        for (const QString& naam : QDir(nsStirwen::ProgramFolder()).entryList({QStringLiteral("*.ini")}))
            QFile::remove(Program(naam));
        MaakProfielen(g.profielen);
        TDlgPrivacyfilter dialoog;
        // Both start at the opposite of what is expected, so a callback that never ran fails the
        // round instead of passing by chance.
        bool zichtbaar = !g.getoond;
        bool vlag = !g.getoond;
        WhenModal<TDlgPrivacyfilter>([&](TDlgPrivacyfilter& d) {
            // Read while the question is open: isVisible is false for a child of a hidden window,
            // whatever the number of profiles.
            zichtbaar = d.imgIniFiles->isVisible();
            vlag = d.ProfielenGetoond();
            d.BtnNee->click();
        });
        dialoog.VraagBijActiefFilter(kVraag);
        EXPECT_EQ(zichtbaar, g.getoond);
        EXPECT_EQ(vlag, g.getoond);
    }
}

TEST_F(PrivacyfilterTest, TheProfilePictureOpensTheMainWindowsProfileMenu)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Stirwen"));
    InstellingenHaken::ZetProfielMenu([&menu] { return &menu; });
    TDlgPrivacyfilter dialoog;
    dialoog.imgIniFilesClick();
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
    // The installed function refers to the local menu, so it must be taken out before this test
    // ends.
    InstellingenHaken::ZetProfielMenu(nullptr);
    // Without a menu the click does nothing.
    dialoog.imgIniFilesClick();
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(PrivacyfilterTest, ThePlaceIsRememberedBetweenShowings)
{
    auto& plek = Nsprogrammasettings::ProgramSettings.PrivacyFilterDialog;
    plek.ScreenLeft = 40;
    plek.ScreenTop = 30;
    TDlgPrivacyfilter dialoog;
    QPoint getoond;
    // The dialog opens at the stored 40, 30; the callback moves it to 70, 60 before answering, and
    // that last place must be in the settings once the question returns.
    WhenModal<TDlgPrivacyfilter>([&](TDlgPrivacyfilter& d) {
        getoond = d.pos();
        d.move(70, 60);
        d.BtnJa->click();
    });
    dialoog.VraagBijActiefFilter(kVraag);
    EXPECT_EQ(getoond, QPoint(40, 30));
    EXPECT_EQ(plek.ScreenLeft, dialoog.x());
    EXPECT_EQ(plek.ScreenTop, dialoog.y());
    EXPECT_EQ(QPoint(plek.ScreenLeft, plek.ScreenTop), QPoint(70, 60));
}

TEST_F(PrivacyfilterTest, TheRunsInstanceIsTheFirstMadeAndAsksForTheFreeFunction)
{
    // Holds only while no other dialog of this type is alive in the test process.
    EXPECT_EQ(TDlgPrivacyfilter::Instance(), nullptr);
    {
        TDlgPrivacyfilter eerste;
        TDlgPrivacyfilter tweede;
        EXPECT_EQ(TDlgPrivacyfilter::Instance(), &eerste);
        bool via = false;
        WhenModal<TDlgPrivacyfilter>([&](TDlgPrivacyfilter& d) {
            // Compares addresses: a second instance must not take over the role of the first.
            via = &d == &eerste;
            d.BtnJa->click();
        });
        EXPECT_EQ(VraagPrivacyBijActiefFilter(kVraag), 0);
        EXPECT_TRUE(via);
        EXPECT_TRUE(nsStirwen::PrivacyForCurrentThread());
    }
    EXPECT_EQ(TDlgPrivacyfilter::Instance(), nullptr);
    // Without an instance the question is still asked.
    WhenModal<TDlgPrivacyfilter>([](TDlgPrivacyfilter& d) { d.BtnAnnuleer->click(); });
    EXPECT_EQ(VraagPrivacyBijActiefFilter(kVraag), 1);
}

// The settings button: the preferences open on the privacy page; switching the
// filter off there answers No (the work runs without the filter); any other
// outcome leaves the question up for the user's own answer.
TEST_F(PrivacyfilterTest, SwitchingTheFilterOffThroughTheSettingsAnswersNo)
{
    struct Geval
    {
        const char* naam;
        bool filterNa; // the box in the preferences
        bool ok;       // OK or Cancel there
        int result;
        bool entryAfter;
        bool stillShown; // the question is still up after the preferences closed
    };
    // Only a box switched off and confirmed with OK ends the question by itself. In the other two
    // rounds it stays up, and the click on Yes gives result 0 with the entry on.
    const Geval gevallen[] = {
        {"switched off", false, true, 0, false, false},
        {"left on", true, true, 0, true, true},
        {"switched off, cancelled", false, false, 0, true, true},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // Set again each round, because the first case leaves the filter off and the next question
        // would then not open.
        nsStirwenSettings::PreferencesPrivacy.Active = true;
        nsStirwen::ZetPrivacyForCurrentThread(true);
        TDlgPrivacyfilter dialoog;
        int pagina = -1;
        bool nogGetoond = false;
        WhenModal<TDlgPrivacyfilter>([&](TDlgPrivacyfilter& d) {
            // Registered before the click on the settings button, which returns only when the
            // preferences have closed; the visibility read after it is therefore the state they
            // left behind.
            WhenModal<TVoorkeuren>([&](TVoorkeuren& v) {
                pagina = v.ActivePage();
                v.findChild<QCheckBox*>(QStringLiteral("chkPrivacy"))->setChecked(g.filterNa);
                (g.ok ? v.ButOK : v.ButCancel)->click();
            });
            d.ButInstellingen->click();
            nogGetoond = d.isVisible();
            // The answer the user still gives, when the question stayed up.
            if (nogGetoond) d.BtnJa->click();
        });
        EXPECT_EQ(dialoog.VraagBijActiefFilter(kVraag), g.result);
        EXPECT_EQ(pagina, 8) << "the privacy page of the preferences";
        EXPECT_EQ(nogGetoond, g.stillShown);
        EXPECT_EQ(nsStirwen::PrivacyForCurrentThread(), g.entryAfter);
        // Cancel must drop the change: the box was unchecked, yet the setting stays true.
        EXPECT_EQ(nsStirwenSettings::PreferencesPrivacy.Active, g.ok ? g.filterNa : true);
        EXPECT_FALSE(dialoog.isVisible());
    }
}

} // namespace

/*
 * Tests the window that lists the persons a search found: its cells, keys, match links, saving as
 * a group, report, hover popups and idle handling. The fixture builds a family tree and installs
 * callbacks that record what the window asks of the rest of the program, so a test acts on the
 * window and then compares the recorded calls. These callbacks and the modifier key source are
 * shared by the whole program and hold the fixture's address, so SetUp installs them and TearDown
 * takes them out again. The tests also change the tree behind an open window, to see what it does
 * with persons that were deleted or hidden after the search.
 */
#include "ui/personenlijst/TFrmZoekresultaat.h"

#include "ProefPopups.h"
#include "SamenvattingBoom.h"
#include "base/nsStirwen.h"
#include "groups/BoomZoeken.h"
#include "platform/IdleSlot.h"
#include "platform/VclTypes.h"
#include "settings/nsStirwenSettings.h"
#include "support/EventWait.h"
#include "support/KeyPress.h"
#include "ui/TFrmHint.h"
#include "ui/grid/TAdvStringGrid.h"
#include "../grid/PersoonPlaatjes.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The base class makes the tree in boom. The vectors and counters below are filled by the
// callbacks, and a test sets toetsen to say which modifier keys count as held down.
class Zoekresultaat : public SamenvattingBoom
{
protected:
    void SetUp() override
    {
        SamenvattingBoom::SetUp();
        Familie();
        TFrmZoekresultaat::Diensten d;
        d.gaNaar = [this](std::uint32_t p, bool voorgrond) { getoond.push_back({p, voorgrond}); };
        d.toonPersoon = [this] { ++herladen; };
        d.toonGroepen = [this](std::uint32_t g) { groepen.push_back(g); };
        d.openMatch = [this](Stamboom&, std::uint32_t p) {
            matches.push_back(p);
            return true;
        };
        d.matchHint = [](Stamboom&, std::uint32_t) { return QStringLiteral("resultaten"); };
        // The callbacks are set on the class, not on one window, so a window made later by Venster
        // reaches them without being told.
        TFrmZoekresultaat::ZetDiensten(d);
        // The setter returns the source that was active before, which TearDown needs to put back.
        // The lambda reads toetsen at the moment of the call, so a test can change the keys
        // between two idle rounds.
        m_toetsen = ZetShiftStateSource([this] { return toetsen; });
    }
    void TearDown() override
    {
        // The callbacks go before the base class takes the tree down, because they refer to this
        // fixture and would outlive it.
        ZetShiftStateSource(m_toetsen);
        TFrmZoekresultaat::ZetDiensten({});
        ZetIdleHandler({});
        SamenvattingBoom::TearDown();
    }
    // A results window of the persons, as the search makes it.
    TFrmZoekresultaat* Venster(std::vector<std::uint32_t> personen)
    {
        // The window has no parent, so the caller must see to its end: most tests put it in a
        // unique_ptr, while the group test lets the window delete itself.
        auto* v =
            new TFrmZoekresultaat(nullptr, QStringLiteral("Persoon: achternaam bevat jans"), boom.get());
        v->ZetZoekRegel(ConditieRegel(81, 3, -1991, QStringLiteral("jans"), false, false));
        v->ZetPersonen(std::move(personen));
        return v;
    }

    // Switches the privacy filter off for as long as the fixture lives. A test that wants the
    // filter opens an inner scope with true.
    nsStirwen::PrivacyScope m_privacy{false};
    std::vector<std::pair<std::uint32_t, bool>> getoond;
    std::vector<std::uint32_t> groepen, matches;
    int herladen = 0;
    TShiftState toetsen = 0;
    ShiftStateSource m_toetsen;
};

} // namespace

TEST_F(Zoekresultaat, RowsShowEscapedLabelsInTheirColourWithTheirSymbols)
{
    std::unique_ptr<TFrmZoekresultaat> v(Venster({Vreemd, Alleen}));
    // Two persons and the heading row make three, so the persons are in rows 1 and 2 and row 3 is
    // already past the end.
    EXPECT_EQ(v->GrdPersonen->RowCount(), 3);
    const QString cel = v->GrdPersonen->DisplayText(0, 1);
    const PERSOON_REC vreemd = boom->GeefPersoon(Vreemd);
    EXPECT_TRUE(cel.startsWith(boom->PersoonKleurTag(vreemd))) << cel.toStdString();
    EXPECT_TRUE(cel.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;"))) << cel.toStdString();
    EXPECT_FALSE(cel.contains(QStringLiteral("<b>x")));
    EXPECT_TRUE(cel.contains(QStringLiteral("A &amp; B")));
    EXPECT_TRUE(cel.endsWith(boom->PersoonIconen(Vreemd, true) + QStringLiteral("</FONT>")));
    // No person, no text: past the result and for a person deleted since.
    EXPECT_TRUE(v->GrdPersonen->DisplayText(0, 3).isEmpty());
    // The window is not told of the deletion. Row 2 turning empty shows that the cell looks its
    // person up when the text is asked for.
    ASSERT_TRUE(boom->PersoonVerwijderen(Rec(Alleen)));
    EXPECT_TRUE(v->GrdPersonen->DisplayText(0, 2).isEmpty());
}

TEST_F(Zoekresultaat, ShownItCountsItsPersonsAndJoinsTheWindowList)
{
    std::unique_ptr<TFrmZoekresultaat> v(Venster({Vader, Moeder, Enig}));
    v->show();
    EXPECT_EQ(v->WindowType, 16);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Persoon: achternaam bevat jans"));
    EXPECT_EQ(v->StatusPaneel->text(), QStringLiteral("Aantal personen: 3"));
}

TEST_F(Zoekresultaat, EnterAndDoubleClickBringTheMainWindowNavigationKeysDoNot)
{
    std::unique_ptr<TFrmZoekresultaat> v(Venster({Vader, Moeder, Enig}));
    v->show();
    v->GrdPersonen->setFocus();
    v->GrdPersonen->ZetRow(1);
    PressKey(v->GrdPersonen, Qt::Key_Return);
    PressKey(v->GrdPersonen, Qt::Key_Down);
    PressKey(v->GrdPersonen, Qt::Key_End);
    PressKey(v->GrdPersonen, Qt::Key_A);
    v->GrdPersonenDblClick();
    // Return on row 1 gives Vader with true, Down goes to Moeder and End to Enig, both with false.
    // The letter A adds nothing, and the double click reports the current row, Enig, with true.
    const std::vector<std::pair<std::uint32_t, bool>> verwacht = {
        {Vader, true}, {Moeder, false}, {Enig, false}, {Enig, true}};
    EXPECT_EQ(getoond, verwacht);
}

TEST_F(Zoekresultaat, MatchAnchorsThatAreNoNumberDoNothing)
{
    std::unique_ptr<TFrmZoekresultaat> v(Venster({Vader}));
    // The text must be a whole number without sign or blank. The last one does not fit in 32 bits,
    // and 0 is a number but belongs to no person.
    for (const char* anker : {"abc", "", "-2", " 2", "0", "99999999999"})
        v->GrdPersonenAnchorClick(QString::fromLatin1(anker));
    EXPECT_TRUE(matches.empty());
    v->GrdPersonenAnchorClick(QStringLiteral("2"));
    EXPECT_EQ(matches, std::vector<std::uint32_t>{2});
    // The hint needs the window active and a person with online matches.
    TFrmHint hint;
    v->show();
    v->activateWindow();
    // Activation is up to the window system and comes some time after the request, so the test
    // waits before it counts on a hint.
    ASSERT_TRUE(WaitUntil([&] { return v->isActiveWindow(); }));
    v->GrdPersonenAnchorEnter(QStringLiteral("abc"), {10, 10});
    v->GrdPersonenAnchorEnter(QString::number(Vader), {10, 10});
    EXPECT_FALSE(hint.isVisible());
    ASSERT_TRUE(boom->Personenlijst().Wijzig(Vader, [](PERSOON_REC& r) { r.Persoon.AantalMatches = 3; }));
    v->GrdPersonenAnchorEnter(QString::number(Vader), {10, 10});
    EXPECT_TRUE(hint.isVisible());
    // The hint stands 15 pixels right of and below the point passed in: 10 + 15 = 25 both ways.
    EXPECT_EQ(hint.pos(), QPoint(25, 25));
    v->GrdPersonenAnchorExit();
    EXPECT_FALSE(hint.isVisible());
}

TEST_F(Zoekresultaat, SavingAsAGroupAfterAFoundPersonWasDeleted)
{
    // A QPointer, because the window deletes itself after saving. It turns null at that moment,
    // where a unique_ptr would delete the window a second time.
    QPointer<TFrmZoekresultaat> v(Venster({Vader, Enig, Adoptie}));
    v->show();
    ASSERT_TRUE(boom->PersoonVerwijderen(Rec(Adoptie)));
    v->ButGroep->click();
    ASSERT_EQ(groepen.size(), 1u);
    const std::uint32_t groep = groepen[0];
    EXPECT_EQ(herladen, 1);
    EXPECT_TRUE(boom->IsGroepslid(Vader, groep));
    EXPECT_TRUE(boom->IsGroepslid(Enig, groep));
    EXPECT_FALSE(boom->IsGroepslid(Adoptie, groep));
    std::vector<Conditie<char16_t>> condities;
    boom->GetCondities(groep, condities);
    // Two persons are members but there is one condition, so the members are not stored as a
    // condition each.
    ASSERT_EQ(condities.size(), 1u);
    // The window has closed and gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(v.isNull());
}

TEST_F(Zoekresultaat, TheReportEscapesNamesAndLeavesOutWhomThePrivacyHides)
{
    std::unique_ptr<TFrmZoekresultaat> v(Venster({Vreemd, Alleen}));
    QString body = v->RapportBody();
    EXPECT_TRUE(body.contains(QStringLiteral("<tr><td>A &amp; B, &lt;b&gt;x&lt;/b&gt;")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("Zoekresultaat (2)")));
    EXPECT_FALSE(body.contains(QStringLiteral("<b>x")));
    // A person the filter hides on this thread is missing; the count stays.
    ASSERT_TRUE(boom->Personenlijst().Wijzig(
        Alleen, [](PERSOON_REC& r) { r.Persoon.ZetVlag(PersoonVlag::NietPubliceren, true); }));
    auto& privacy = nsStirwenSettings::PreferencesPrivacy;
    // The settings are copied after the last ASSERT that could leave the test early and put back
    // before the checks, so the changed values do not reach a later test.
    const auto vorig = privacy;
    privacy.Active = true;
    privacy.PublishNothing = true;
    privacy.PublishName = privacy.PublishText = false;
    {
        // The inner scope overrules the fixture's false until the closing brace, so just this one
        // report is written with the filter on.
        nsStirwen::PrivacyScope gefilterd(true);
        body = v->RapportBody();
    }
    privacy = vorig;
    EXPECT_TRUE(body.contains(QStringLiteral("Zoekresultaat (2)")));
    EXPECT_TRUE(body.contains(QStringLiteral("&lt;b&gt;x")));
    EXPECT_FALSE(body.contains(QStringLiteral("Piet"))) << body.toStdString();
    // The window's own list is unchanged.
    EXPECT_EQ(v->Gevonden(), (std::vector<std::uint32_t>{Vreemd, Alleen}));
}

TEST_F(Zoekresultaat, TheHoverFollowsOpensOneWindowWithShiftAndHidesOnRelease)
{
    std::unique_ptr<TFrmZoekresultaat> v(Venster({Vader, Moeder}));
    std::vector<QString> stappen;
    v->ZetZweefVensters(std::make_unique<Popups>(&stappen));
    v->setGeometry(100, 100, 400, 300);
    v->show();
    ASSERT_TRUE(WaitUntil([&] { return v->isVisible(); }));
    QWidget* vlak = v->GrdPersonen->viewport();
    const int h = v->GrdPersonen->RowHeights(1);
    const QPoint rij1 = vlak->mapToGlobal(QPoint(20, h / 2));
    const QPoint rij2 = vlak->mapToGlobal(QPoint(20, h + h / 2));
    // The middle of the sixth row's place, well below the two persons, so the mouse is over the
    // grid but over no one.
    const QPoint onder = vlak->mapToGlobal(QPoint(20, 5 * h + h / 2));
    bool klaar = true;
    const auto pas = [&](TShiftState t, QPoint plek) {
        toetsen = t;
        QCursor::setPos(plek);
        v->IdleHandler(klaar);
    };
    pas(ssCtrl, rij1);
    pas(ssCtrl, rij1);
    pas(ssCtrl, rij2);
    pas(ssCtrl, onder);
    pas(ssCtrl | ssShift, rij1);
    pas(ssCtrl | ssShift, rij2);
    pas(0, rij2);
    // Staying on row 1 adds no second step, and leaving the rows hides the summary. With Shift,
    // row 1 opens a window for Vader and moving on to row 2 opens no other. Releasing the keys
    // hides again, which gives five steps for seven rounds.
    const std::vector<QString> verwacht = {QStringLiteral("toon %1").arg(Vader),
                                           QStringLiteral("toon %1").arg(Moeder), QStringLiteral("verberg"),
                                           QStringLiteral("nieuw %1").arg(Vader), QStringLiteral("verberg")};
    EXPECT_EQ(stappen, verwacht);
}

TEST_F(Zoekresultaat, ActiveItIsTheIdleHandlerAndDestroyedItLeavesNone)
{
    auto* v = Venster({Vader});
    v->show();
    v->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return v->isActiveWindow(); }));
    EXPECT_EQ(IdleHandlerOwner(), v);
    // Deleted while it is still the idle handler: the window must give the handler up itself, or
    // the next idle round would call into a destroyed object.
    delete v;
    EXPECT_FALSE(HasIdleHandler());
}

// The cells carry the tree's person pictures (note 7, material 8 ...): the grid
// draws for each number the picture it stands for.
TEST_F(Zoekresultaat, EachPersonPictureOfACellDrawsWhatItStandsFor)
{
    std::unique_ptr<TFrmZoekresultaat> v(Venster({Vreemd, Alleen}));
    EXPECT_EQ(persoonplaatjes::VerkeerdePlaatjes(*v->GrdPersonen), QStringList());
    for (const int n : persoonplaatjes::Nummers(v->GrdPersonen->DisplayText(0, 1)))
        EXPECT_FALSE(v->GrdPersonen->GridImages().value(n).isNull()) << n;
}

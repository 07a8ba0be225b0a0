/*
 * Shows the about box without a modal loop and checks its list of makers, its year and version
 * lines, its links, its focus rules and its layout. Toon creates and shows a box, and Klik sends a
 * mouse event straight to one of its widgets. A box is ended with done or by a click on a label
 * that closes it, after which it deletes itself, so tests that look at it later hold it in a
 * QPointer.
 */
#include "ui/TFrmOver.h"

#include "SmallDialogsFixture.h"
#include "support/KeyPress.h"
#include "settings/nsStirwenSettings.h"
#include "support/ShellOpenRecorder.h"

#include <QApplication>
#include <QDate>
#include <QSet>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "support/Passen.h"
#include <gtest/gtest.h>

namespace {

class TFrmOverTest : public SmallDialogsTest
{
protected:
    // A box shown as the Help command shows it, without waiting in a loop.
    TFrmAbout* Toon()
    {
        // Must be on the heap, because the box frees itself when it is done.
        auto* box = new TFrmAbout(nullptr);
        box->show();
        return box;
    }

    static void Klik(QWidget* w, QEvent::Type soort)
    {
        // The event is sent directly to the widget and handled before Klik returns. Press and
        // release are separate calls, so a test sends just the one it needs.
        QMouseEvent e(soort, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

TEST_F(TFrmOverTest, EveryShowingListsEachMakerOnce)
{
    const QStringList makers = TFrmAbout::Makers();
    ASSERT_EQ(makers.size(), 5);
    EXPECT_EQ(QSet<QString>(makers.begin(), makers.end()).size(), 5);
    // Collects the different orders seen. Five makers can stand in 5! = 120 orders, so twelve
    // showings should give more than one.
    QSet<QString> volgorden;
    for (int keer = 0; keer < 12; ++keer) {
        QPointer<TFrmAbout> box = Toon();
        QStringList regels = box->Memo->toPlainText().split(u'\n');
        volgorden.insert(regels.join(u'|'));
        // Both lists are sorted, so the comparison checks which makers are listed and how often,
        // not their order.
        regels.sort();
        QStringList verwacht = makers;
        verwacht.sort();
        EXPECT_EQ(regels, verwacht) << keer;
        box->done(1);
        // The deletion is a posted event that waits for an event loop; none runs here, so it is
        // sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(box.isNull()); // the box frees itself
    }
    // Twelve showings in one order happen once in 120^11 runs.
    EXPECT_GT(volgorden.size(), 1);
}

TEST_F(TFrmOverTest, TheLineOfYearsEndsInTheCurrentYear)
{
    for (const int jaar : {2026, 2031, 2100})
        EXPECT_TRUE(TFrmAbout::Jaren(jaar).endsWith(QString::number(jaar))) << jaar;
    QPointer<TFrmAbout> box = Toon();
    EXPECT_TRUE(box->lblCopyright->text().endsWith(QString::number(QDate::currentDate().year())));
    EXPECT_TRUE(box->lblVersieNummer->text().startsWith(QStringLiteral("Stirwen-versie ")));
    EXPECT_TRUE(box->lblRapportModule->text().startsWith(QStringLiteral("Rapportversie ")));
    box->done(1);
}

TEST_F(TFrmOverTest, LinksStandBesideTheirCaptionsAndLongCaptionsWidenTheBox)
{
    auto* box = new TFrmAbout(nullptr);
    const int breedte = box->width();
    // Long, yet short enough for the screen: the box is never wider than that.
    box->LblInfoMH->setText(QString(36, u'M'));
    box->show();
    const std::pair<QLabel*, QLabel*> paren[] = {{box->LblKnotSystem, box->LblKnotSystemURL},
                                                 {box->LblInfoMH, box->LblInfoMHURL},
                                                 {box->LblUTF8, box->LblUTF8URL},
                                                 {box->LblMadExcept, box->LblMadExceptURL}};
    for (const auto& [tekst, koppeling] : paren) {
        EXPECT_EQ(koppeling->y(), tekst->y()) << koppeling->objectName().toStdString();
        // The link must start to the right of where its caption's text ends, measured in the
        // caption's own font.
        EXPECT_GT(koppeling->x(), tekst->x() + QFontMetrics(tekst->font()).horizontalAdvance(tekst->text()))
            << koppeling->objectName().toStdString();
        // At least 5 pixels must remain between the link and the right edge of the box.
        EXPECT_LE(koppeling->x() + koppeling->width() + 5, box->width()) << koppeling->objectName().toStdString();
    }
    EXPECT_GT(box->width(), breedte);
    // Short captions never narrow it.
    box->done(1);
}

TEST_F(TFrmOverTest, MemosGiveTheFocusToOkAndVersionLabelsClose)
{
    for (const char* label : {"lblVersieNummer", "lblRapportModule", "lblCopyright"}) {
        QPointer<TFrmAbout> box = Toon();
        box->activateWindow();
        // A widget reports focus only in the active window, and a test run may not get its window
        // activated by the desktop.
        QApplication::setActiveWindow(box);
        EXPECT_TRUE(box->ButOK->hasFocus());
        // The memo passes the focus on at once, so the button has it again by the next line.
        box->Memo1->setFocus();
        EXPECT_TRUE(box->ButOK->hasFocus());
        // A text edit gets its mouse events through its viewport, so the press goes there and not
        // to the memo itself.
        Klik(box->Memo->viewport(), QEvent::MouseButtonPress);
        EXPECT_TRUE(box->ButOK->hasFocus());
        // The label is looked up by object name, so renaming one in the box makes this lookup
        // return null. Releasing the button is what closes the box, with result 2.
        Klik(box->findChild<QLabel*>(QString::fromLatin1(label)), QEvent::MouseButtonRelease);
        EXPECT_FALSE(box->isVisible()) << label;
        EXPECT_EQ(box->result(), 2) << label;
    }
}

TEST_F(TFrmOverTest, LinkLabelsOpenTheirAddressesInTheBrowser)
{
    // Must exist before the clicks, since it collects the addresses they open.
    ShellOpenRecorder shell;
    QPointer<TFrmAbout> box = Toon();
    for (QLabel* l : {box->lblDodidezovStirwen, box->LblKnotSystemURL, box->LblInfoMHURL, box->LblUTF8URL,
                      box->LblMadExceptURL})
        Klik(l, QEvent::MouseButtonRelease);
    const QStringList geopend = shell.Calls();
    ASSERT_EQ(geopend.size(), 5);
    for (const QString& adres : geopend)
        EXPECT_TRUE(adres.startsWith(QStringLiteral("https://"))) << adres.toStdString();
    // Five different addresses for five labels: no two links lead to the same place.
    EXPECT_EQ(QSet<QString>(geopend.begin(), geopend.end()).size(), 5);
    EXPECT_TRUE(box->isVisible());
    box->done(1);
}

TEST_F(TFrmOverTest, FitsTheScreenAndCutsNoText)
{
    TFrmAbout* box = Toon();
    QApplication::processEvents();
    EXPECT_TRUE(passen::PastOp(*box));
    EXPECT_EQ(passen::Afgesneden(*box), QStringList());
    box->done(1);
}

// At every font size the box grows with its controls: all inside it, the OK
// button in view.
TEST_F(TFrmOverTest, EveryControlAndTheOkButtonLieInsideTheBoxAtEachFontSize)
{
    for (const int grootte : {10, 12, 16}) {
        SCOPED_TRACE(grootte);
        // Set before the box is created, so that it is built and laid out at this size.
        nsStirwenSettings::PreferencesMain.FontSize = grootte;
        TFrmAbout* box = Toon();
        QApplication::processEvents();
        EXPECT_EQ(passen::Gebreken(*box), QStringList());
        EXPECT_TRUE(box->rect().contains(box->ButOK->geometry()));
        EXPECT_TRUE(box->ButOK->isVisible());
        box->done(1);
    }
}

} // namespace

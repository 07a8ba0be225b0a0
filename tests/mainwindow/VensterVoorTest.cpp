// A window a command of the main window opens or shows comes in front of the
// main window and takes the keyboard: raised after the main window was, and the
// active window once the command has run. The offscreen screen keeps no order of
// windows, so the order is read from the raises themselves (every raise sends
// the window a z-order event) and from the active window.

#include "BoomVensterFixture.h"

#include "mainwindow/ZijvensterSoorten.h"
#include "mainwindow/Zijvensters.h"
#include "store/TxtFile.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "ui/filemaint/TFrmZoeker.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Every raise of a window of the program, in order.
class Verhogingen : public QObject
{
public:
    Verhogingen() { qApp->installEventFilter(this); }
    ~Verhogingen() override { qApp->removeEventFilter(this); }

    // The window of the two that was raised last; none when neither was.
    const QWidget* LaatstVan(const QWidget* a, const QWidget* b) const
    {
        for (auto it = m_vensters.rbegin(); it != m_vensters.rend(); ++it)
            if (*it == a || *it == b) return *it;
        return nullptr;
    }
    void Wis() { m_vensters.clear(); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::ZOrderChange && object->isWidgetType() &&
            static_cast<QWidget*>(object)->isWindow())
            m_vensters.push_back(static_cast<QWidget*>(object));
        return false;
    }

private:
    std::vector<const QWidget*> m_vensters;
};

void Verwerk()
{
    QElapsedTimer klok;
    klok.start();
    while (klok.elapsed() < 50)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class VensterVoorTest : public BoomVensterFixture
{
protected:
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* zoeker = qobject_cast<TFrmZoeker*>(w)) delete zoeker;
        BoomVensterFixture::TearDown();
    }

    // The main window shown over a tree with one material item, in front and active.
    void Open()
    {
        const QString pad = BewaardeBoom(QStringLiteral("voor.stwf"), 8);
        ASSERT_FALSE(pad.isEmpty());
        ASSERT_TRUE(Venster().OpenBestand(pad, false));
        Stamboom& boom = *Venster().Boom();
        const std::uint32_t tekst =
            boom.Tekstbestand(stwf::MateriaalTekst)->SetText(QStringLiteral("foto.jpg"), true);
        ARCHIVE materiaal{static_cast<std::int32_t>(tekst)};
        materiaal.Pad = tekst;
        materiaal.Titel = tekst;
        materiaal.Mediasoort = MediaAfbeelding;
        ARCHIVE_KOPPELING koppeling;
        koppeling.Volgorde = 1;
        koppeling.Vlaggen = 1;
        ASSERT_TRUE(
            boom.MateriaalToevoegen(boom.Personenlijst().SortedAt(0), LinkSoortPersoon, materiaal, koppeling));
        Venster().show();
        Verwerk();
    }

    // The user goes back to the main window: it comes in front and is active.
    void HoofdvensterVoor()
    {
        Venster().raise();
        Venster().activateWindow();
        Verwerk();
        ASSERT_EQ(QApplication::activeWindow(), &Venster());
    }

    void Trigger(const char* actie)
    {
        auto* a = qobject_cast<QAction*>(Venster().Control(QString::fromLatin1(actie)));
        ASSERT_NE(a, nullptr) << actie;
        ASSERT_TRUE(a->isEnabled()) << actie;
        a->trigger();
    }
};

TEST_F(VensterVoorTest, AWindowACommandOpensOrShowsAgainComesInFrontOfTheMainWindowAndIsActive)
{
    Open();
    Verhogingen verhogingen;
    // The window of the command, given the windows there were before it ran.
    using Vinder = std::function<QWidget*(const QWidgetList& voor)>;
    const auto zijvenster = [](int soort) -> Vinder {
        return [soort](const QWidgetList&) -> QWidget* { return Zijvensters::Zoek(static_cast<std::uint32_t>(soort)); };
    };
    const struct
    {
        const char* naam;
        const char* actie;
        Vinder venster;
    } gevallen[] = {
        {"Materiaal", "ActVensterMateriaal", zijvenster(Zijvensters::kMateriaal)},
        {"Kalender", "ActVensterKalender", zijvenster(Zijvensters::kKalender)},
        {"Verwantschap", "ActVensterVerwantschap", zijvenster(Zijvensters::kVerwantschap)},
        {"Personenlijst", "ActVensterPersonenlijst", zijvenster(Zijvensters::kPersonen)},
        {"Rapporten", "ActVensterRapporten", zijvenster(Zijvensters::kRapporten)},
        {"Zoek Stirwen-bestanden", "ActBestandZoekStambomen",
         [](const QWidgetList& voor) -> QWidget* {
             // A new finder each time.
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (qobject_cast<TFrmZoeker*>(w) && w->isVisible() && !voor.contains(w)) return w;
             return nullptr;
         }},
    };
    for (const auto& g : gevallen) {
        // Opened, and shown again while it stays open behind the main window.
        for (const char* keer : {"opened", "opened a second time"}) {
            SCOPED_TRACE(std::string(g.naam) + ", " + keer);
            HoofdvensterVoor();
            const QWidgetList voor = QApplication::topLevelWidgets();
            verhogingen.Wis();
            Trigger(g.actie);
            Verwerk();
            QWidget* venster = g.venster(voor);
            ASSERT_NE(venster, nullptr);
            EXPECT_TRUE(venster->isVisible());
            EXPECT_EQ(verhogingen.LaatstVan(venster, &Venster()), venster);
            EXPECT_EQ(QApplication::activeWindow(), venster);
        }
    }
}

// The main window taken up again by the user (activated) does not raise itself:
// that would put it over a window a command had just brought in front.
TEST_F(VensterVoorTest, TheMainWindowDoesNotRaiseItselfWhenActivated)
{
    Open();
    Trigger("ActVensterKalender");
    Verwerk();
    QWidget* kalender = Zijvensters::Zoek(Zijvensters::kKalender);
    ASSERT_NE(kalender, nullptr);
    ASSERT_EQ(QApplication::activeWindow(), kalender);
    Verhogingen verhogingen;
    Venster().activateWindow();
    Verwerk();
    EXPECT_EQ(QApplication::activeWindow(), &Venster());
    EXPECT_EQ(verhogingen.LaatstVan(kalender, &Venster()), nullptr);
}

} // namespace

/*
 * Drives the bookmark strip of the main window with synthetic mouse events, menu calls and
 * scripted modal dialogs, then compares the places where one bookmark list shows up: the tabs, the
 * list in nsStamboomSettings and the settings file on disk. A test first builds and saves a tree
 * through OpenMetBladwijzers, which also lets the window open it, and then acts and checks. The
 * settings list and the flag BladwijzersGewijzigd are global, so the helper fills the one and
 * clears the other for each opening. Dialogs block their caller, so the code that will operate a
 * dialog has to be scheduled before the call that opens it. Dragging, adding and removing are
 * expected to reach the file at once, while edits and the keep toggle only raise the flag.
 */
#include "BoomVensterFixture.h"

#include "mainwindow/BladwijzerStrook.h"
#include "mainwindow/Bladwijzers.h"
#include "platform/IniFile.h"
#include "settings/nsStirwenSettings.h"
#include "tree/nsStamboomSettings.h"
#include "ui/TDlgBladwijzer.h"
#include "ui/VclColors.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// The pointer events of the strip, sent as the system sends them.
void Muis(QWidget* w, QEvent::Type soort, QPoint plek, Qt::MouseButton knop, Qt::MouseButtons knoppen)
{
    // sendEvent delivers synchronously, so the event can live on the stack and its effects are
    // visible as soon as the helper returns.
    QMouseEvent e(soort, QPointF(plek), w->mapToGlobal(QPointF(plek)), knop, knoppen, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
void Beweeg(QWidget* w, QPoint plek, Qt::MouseButtons knoppen = Qt::NoButton)
{
    // A move has no button of its own; a held button shows only in the button set, and that is
    // what tells a drag from hovering.
    Muis(w, QEvent::MouseMove, plek, Qt::NoButton, knoppen);
}
void Druk(QWidget* w, Qt::MouseButton knop, QPoint plek)
{
    Muis(w, QEvent::MouseButtonPress, plek, knop, knop);
}
void Los(QWidget* w, Qt::MouseButton knop, QPoint plek)
{
    // Qt reports the state after the event, so the released button is the cause but is no longer
    // in the held set. At a press it is in both.
    Muis(w, QEvent::MouseButtonRelease, plek, knop, Qt::NoButton);
}

// Drives the next bookmark dialog that comes up modally; a dialog still up
// afterwards is cancelled, so a test never hangs on it.
void BijBladwijzerDialoog(std::function<void(TDlgBladwijzer&)> act)
{
    // Call this before the code that opens the dialog. That code blocks in the dialog's own event
    // loop, and the timer keeps firing inside that loop, looking every 5 ms for a visible
    // TDlgBladwijzer.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* d = qobject_cast<TDlgBladwijzer*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        // Stop before running act: act may open a further modal dialog, whose event loop would
        // otherwise let this timer fire again. The timer is in the middle of its own signal here,
        // hence deleteLater instead of delete.
        timer->stop();
        timer->deleteLater();
        act(*d);
        if (d->isVisible()) d->done(mrCancel);
    });
    timer->start();
}

// A plain copy of the bookmark fields, so that lists from memory and from the file compare with
// one ==. Googletest finds PrintTo through argument lookup and uses it to show the fields when a
// comparison fails.
struct OpgeslagenBladwijzer
{
    std::int32_t id;
    QString caption;
    std::int32_t color;
    bool lock;
    bool naamregel;
    friend bool operator==(const OpgeslagenBladwijzer&, const OpgeslagenBladwijzer&) = default;
    friend void PrintTo(const OpgeslagenBladwijzer& b, std::ostream* os)
    {
        *os << "{" << b.id << ", \"" << b.caption.toStdString() << "\", " << b.color << ", " << b.lock << ", "
            << b.naamregel << "}";
    }
};

// The bookmarks as the tree's settings file holds them, read from the file itself.
std::vector<OpgeslagenBladwijzer> UitBestand(const QString& pad)
{
    // The file is opened anew on each call, so the result reflects what is on disk at that moment
    // and not what the program holds in memory.
    const IniFile ini(pad);
    const QString s = QStringLiteral("Bookmark");
    std::vector<OpgeslagenBladwijzer> uit;
    // A missing Count gives -1 and, like 0, an empty list. Keys count from 1, so Id1 and Caption1
    // belong to list index 0.
    const int aantal = ini.ReadInteger(s, QStringLiteral("Count"), -1);
    for (int n = 1; n <= aantal; ++n) {
        const QString k = QString::number(n);
        // The defaults -1, "?" and 12345 differ from the values these tests store, so a missing
        // key shows up as a mismatch. The two booleans have no such spare value and read as false.
        uit.push_back({ini.ReadInteger(s, QStringLiteral("Id") + k, -1),
                       ini.ReadString(s, QStringLiteral("Caption") + k, QStringLiteral("?")),
                       ini.ReadInteger(s, QStringLiteral("Color") + k, 12345),
                       ini.ReadBool(s, QStringLiteral("Lock") + k, false),
                       ini.ReadBool(s, QStringLiteral("IsNaamregel") + k, false)});
    }
    return uit;
}

// The settings file keeps no blanks at the ends of a value (a label ends in one).
std::vector<OpgeslagenBladwijzer> Getrimd(std::vector<OpgeslagenBladwijzer> lijst)
{
    // The list came in by value, so the caller's own copy keeps its blanks and can still be
    // compared with memory.
    for (auto& b : lijst)
        b.caption = b.caption.trimmed();
    return lijst;
}

std::vector<OpgeslagenBladwijzer> InGeheugen()
{
    // Copies the fields out of the global list, so a snapshot taken before an action stays
    // unchanged while the action alters the list.
    std::vector<OpgeslagenBladwijzer> uit;
    for (const Bladwijzer& b : nsStamboomSettings::Settings().Bladwijzers)
        uit.push_back({b.Id, b.Caption, b.Color, b.Lock, b.IsNaamregel});
    return uit;
}

class BladwijzersTest : public BoomVensterFixture
{
protected:
    // A saved tree of n persons whose settings file holds bookmarks made by
    // maak from the persons of the display order; the window opens it.
    void OpenMetBladwijzers(std::uint32_t n, const std::function<std::vector<Bladwijzer>(
                                                 const std::vector<std::uint32_t>& personen)>& maak)
    {
        // The counter gives each opening a new file name, so a test that opens several trees in a
        // loop never reuses an earlier file or its settings.
        const QString pad = m_dir.FilePath(QStringLiteral("bladwijzers%1.stwf").arg(++m_teller));
        {
            // The inner block ends the life of this tree object before the window opens the same
            // file.
            auto boom = MaakGevuldeBoom(pad, n);
            ASSERT_TRUE(boom);
            for (std::uint32_t i = 0; i < n; ++i)
                m_personen.push_back(boom->Personenlijst().SortedAt(i));
            boom->Eigenschappen.HuidigePersoon = m_personen[0];
            // The list has to be in place before the saves below, because saving the tree is what
            // carries it into the settings file.
            nsStamboomSettings::Settings().Bladwijzers = maak(m_personen);
            ASSERT_TRUE(boom->BoomBewaren());
            ASSERT_TRUE(boom->SchrijfHeader());
        }
        Venster().show();
        // Wide enough for every tab, so that none is scrolled out of the strip.
        Venster().resize(3000, 700);
        ASSERT_TRUE(Venster().OpenBestand(pad, false));
        ASSERT_NE(Venster().Boom(), nullptr);
        // Cleared last, so that a flag raised later comes from the test's own action and not from
        // building or opening the tree.
        nsStamboomSettings::BladwijzersGewijzigd = false;
    }

    BladwijzerStrook& Strook() { return *static_cast<BladwijzerStrook*>(Venster().pagTabPersoon); }
    QString Label(std::uint32_t persoon)
    {
        return Venster().Boom()->PersoonLabel(Venster().Boom()->GeefPersoon(persoon), false);
    }
    QString Bestand() { return Venster().Boom()->InstellingenBestand(); }
    // Reads the person numbers from the tabs themselves, in tab order, so the strip is checked
    // separately from the settings list.
    std::vector<std::uint32_t> Tags()
    {
        std::vector<std::uint32_t> uit;
        for (int i = 0; i < Strook().count(); ++i)
            uit.push_back(Strook().Tag(i));
        return uit;
    }
    // Presses a tab with the real mouse: the pointer moves over it first.
    void DrukOpTab(int tab, Qt::MouseButton knop = Qt::LeftButton)
    {
        // The move makes this tab the one that TabOnderMuis reports; a press on its own would
        // leave the previously remembered tab in place.
        const QPoint plek = Strook().tabRect(tab).center();
        Beweeg(&Strook(), plek);
        Druk(&Strook(), knop, plek);
    }
    // Drags the active tab (pressed with knop at van) onto tab naar and drops it there.
    void Sleep(int van, int naar, Qt::MouseButton knop = Qt::LeftButton)
    {
        DrukOpTab(van, knop);
        // The target is looked up after the press, so it matches the tab layout as it is once the
        // pressed tab has reacted.
        const QPoint doel = Strook().tabRect(naar).center();
        Beweeg(&Strook(), doel, knop);
        Los(&Strook(), knop, doel);
    }

    // Person numbers in display order. OpenMetBladwijzers appends to it, so a test that opens a
    // second tree must clear it first or the indexes point at persons of the earlier tree.
    std::vector<std::uint32_t> m_personen;
    int m_teller = 0;
};

// One bookmark for each of the first five persons, so the tree needs at least five and tab i
// belongs to m_personen[i]. The Lock flags run 0 1 0 1 0. Captions of the followers, 0 and 2, are
// replaced by the person's label on opening.
std::vector<Bladwijzer> Vijf(const std::vector<std::uint32_t>& p)
{
    // Follow flags 1 0 1 0 0; every other field differs per bookmark.
    return {{static_cast<std::int32_t>(p[0]), QStringLiteral("nul"), clRed, false, true},
            {static_cast<std::int32_t>(p[1]), QStringLiteral("een"), clBlue, true, false},
            {static_cast<std::int32_t>(p[2]), QStringLiteral("twee"), clGreen, false, true},
            {static_cast<std::int32_t>(p[3]), QStringLiteral("drie"), clNavy, true, false},
            {static_cast<std::int32_t>(p[4]), QStringLiteral("vier"), clWindowText, false, false}};
}

// Counts the times a file is put in place by a rename (how the settings file
// is written) while it lives.
class Schrijfteller
{
public:
    explicit Schrijfteller(const QString& pad) : m_naam(QFileInfo(pad).fileName().toStdString())
    {
        // Non-blocking, so that Aantal can empty the queue and return instead of waiting for a
        // next event. The watch is on the directory: a rename puts a new file under the name, and
        // a watch on the old file would not report that.
        m_fd = inotify_init1(IN_NONBLOCK);
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFileInfo(pad).absolutePath().toLocal8Bit().constData(), IN_MOVED_TO);
    }
    ~Schrijfteller()
    {
        if (m_fd >= 0) close(m_fd);
    }
    bool Werkt() const { return m_fd >= 0; }
    // Returns the running total since construction, not the number since the previous call. Each
    // call drains the waiting events and adds the matches to m_aantal.
    int Aantal()
    {
        // Events are read in place through a cast, so the buffer needs the alignment of
        // inotify_event. One read can return several events.
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            // An empty queue makes the non-blocking read return -1, which ends the loop.
            if (n <= 0) break;
            for (ssize_t i = 0; i < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + i);
                // Other files in the same directory raise events too, so only those carrying the
                // watched name count.
                if (e->len > 0 && m_naam == e->name) ++m_aantal;
                // Records vary in size: len covers the name and its padding, and the next header
                // starts right after it.
                i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return m_aantal;
    }

private:
    // The bare file name, since events name files relative to the watched directory.
    std::string m_naam;
    int m_fd = -1;
    int m_aantal = 0;
};

} // namespace

// ---- building the strip

TEST_F(BladwijzersTest, OpeningDropsVanishedPersonsAndFollowersTakeTheLabel)
{
    OpenMetBladwijzers(4, [](const std::vector<std::uint32_t>& p) {
        // Three cases in one list: a follower with an outdated caption, a number that no person in
        // the tree has, and a fixed caption. The middle one is dropped, so "Eigen" moves from
        // index 2 to tab 1.
        return std::vector<Bladwijzer>{{static_cast<std::int32_t>(p[1]), QStringLiteral("oud"), clRed, false, true},
                                       {987654, QStringLiteral("weg"), clBlack, true, false},
                                       {static_cast<std::int32_t>(p[2]), QStringLiteral("Eigen"), clBlue, true, false}};
    });
    EXPECT_TRUE(Strook().isVisible());
    EXPECT_EQ(Tags(), (std::vector<std::uint32_t>{m_personen[1], m_personen[2]}));
    EXPECT_EQ(Strook().tabText(0), Label(m_personen[1]));
    EXPECT_EQ(Strook().tabText(1), QStringLiteral("Eigen"));
    // 26 is the image index of a bookmark with Lock set and -1 means no image; only "Eigen" has
    // Lock set.
    EXPECT_EQ(Strook().Beeld(1), 26);
    EXPECT_EQ(Strook().Beeld(0), -1);
    // The next write of the settings file no longer lists the vanished person.
    ASSERT_TRUE(Venster().Boom()->BoomBewaren());
    const auto bestand = UitBestand(Bestand());
    ASSERT_EQ(bestand.size(), 2u);
    // The settings file keeps no blanks at the ends of a value.
    EXPECT_EQ(bestand[0], (OpgeslagenBladwijzer{static_cast<std::int32_t>(m_personen[1]), Label(m_personen[1]).trimmed(),
                                                clRed, false, true}));
    EXPECT_EQ(bestand[1].id, static_cast<std::int32_t>(m_personen[2]));
}

TEST_F(BladwijzersTest, TreeWithoutBookmarksHidesTheStrip)
{
    OpenMetBladwijzers(2, [](const std::vector<std::uint32_t>&) { return std::vector<Bladwijzer>{}; });
    EXPECT_FALSE(Strook().isVisible());
    EXPECT_EQ(Strook().count(), 0);
}

// ---- dragging

TEST_F(BladwijzersTest, DraggingMovesTheTabAndItsFlagsAndWritesTheFileAtOnce)
{
    struct Geval
    {
        int van, naar;
    };
    // Covers both directions, both ends and direct neighbours. For 0 -> 4 the order 0 1 2 3 4
    // becomes 1 2 3 4 0; for 2 -> 0 it becomes 2 0 1 3 4.
    for (const Geval g : {Geval{2, 0}, Geval{0, 4}, Geval{3, 1}, Geval{1, 2}, Geval{4, 3}}) {
        SCOPED_TRACE(testing::Message() << g.van << " -> " << g.naar);
        m_personen.clear();
        OpenMetBladwijzers(5, &Vijf);
        // The expected list: the bookmark moves with every field of its own.
        std::vector<OpgeslagenBladwijzer> verwacht = InGeheugen();
        // Copied out before the erase. The expected list starts from memory and not from Vijf,
        // because opening has already put labels in the followers' captions.
        const OpgeslagenBladwijzer bewogen = verwacht[static_cast<std::size_t>(g.van)];
        verwacht.erase(verwacht.begin() + g.van);
        // naar is the index after removal. For 0 -> 4 the erase leaves four entries, and begin + 4
        // is then the end, so the bookmark lands last.
        verwacht.insert(verwacht.begin() + g.naar, bewogen);

        Sleep(g.van, g.naar);
        EXPECT_EQ(Strook().currentIndex(), g.naar);
        EXPECT_EQ(InGeheugen(), verwacht);
        EXPECT_EQ(UitBestand(Bestand()), Getrimd(verwacht));
        EXPECT_TRUE(nsStamboomSettings::BladwijzersGewijzigd);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Strook().Tag(i), static_cast<std::uint32_t>(verwacht[static_cast<std::size_t>(i)].id));
    }
}

TEST_F(BladwijzersTest, DropOnItselfOrOutsideTheStripChangesAndWritesNothing)
{
    OpenMetBladwijzers(5, &Vijf);
    const QString bestand = Bestand();
    // With the file gone, any write during the test would show as the file coming back, which is a
    // stricter check than comparing its content.
    ASSERT_TRUE(QFile::remove(bestand) || !QFile::exists(bestand));
    const auto voor = InGeheugen();

    Sleep(2, 2);
    Beweeg(&Strook(), Strook().tabRect(0).center());
    Druk(&Strook(), Qt::LeftButton, Strook().tabRect(0).center());
    // Lies 50 pixels past the right and bottom edges, so the release happens over no tab at all.
    const QPoint buiten(Strook().width() + 50, Strook().height() + 50);
    Beweeg(&Strook(), buiten, Qt::LeftButton);
    Los(&Strook(), Qt::LeftButton, buiten);

    EXPECT_EQ(InGeheugen(), voor);
    EXPECT_FALSE(QFile::exists(bestand));
    EXPECT_FALSE(nsStamboomSettings::BladwijzersGewijzigd);
}

TEST_F(BladwijzersTest, ShortMovementIsAClickNotADrag)
{
    OpenMetBladwijzers(5, &Vijf);
    const QPoint plek = Strook().tabRect(1).center();
    Beweeg(&Strook(), plek);
    Druk(&Strook(), Qt::LeftButton, plek);
    // Released at the very point of the press: the tab becomes active and its person is shown, but
    // the order and the flag stay as they were.
    Los(&Strook(), Qt::LeftButton, plek);
    EXPECT_EQ(Strook().currentIndex(), 1);
    EXPECT_FALSE(nsStamboomSettings::BladwijzersGewijzigd);
    ASSERT_NE(Venster().Persoon(), nullptr);
    EXPECT_EQ(Venster().Persoon()->Nummer(), m_personen[1]);
}

// ---- pressing

TEST_F(BladwijzersTest, PressAfterTheRememberedTabWasDeletedTouchesNothing)
{
    OpenMetBladwijzers(5, &Vijf);
    DrukOpTab(0);
    Los(&Strook(), Qt::LeftButton, Strook().tabRect(0).center());
    // Hovering without a press separates the remembered tab, 2, from the active one, 0.
    Beweeg(&Strook(), Strook().tabRect(2).center());
    ASSERT_EQ(Venster().TabOnderMuis(), 2);
    // The remembered tab goes with its person; the pointer then rests outside every tab.
    Venster().BladwijzerVanPersoonWeg(m_personen[2]);
    EXPECT_EQ(Venster().TabOnderMuis(), -1);
    const std::uint32_t getoond = Venster().Persoon()->Nummer();
    const int actief = Strook().currentIndex();
    // The window is far wider than the four tabs left, so the last pixel column lies beyond them.
    // No move is sent first, so the press meets the remembered value -1.
    Druk(&Strook(), Qt::LeftButton, QPoint(Strook().width() - 1, 1));
    Los(&Strook(), Qt::LeftButton, QPoint(Strook().width() - 1, 1));
    EXPECT_EQ(Venster().Persoon()->Nummer(), getoond);
    EXPECT_EQ(Strook().currentIndex(), actief);
}

// ---- editing

TEST_F(BladwijzersTest, ConfirmingWithoutChangesKeepsTheChangedFlag)
{
    // Starting from false shows that the flag is not raised, and starting from true that it is not
    // cleared. It is set after opening, which resets it.
    for (const bool vooraf : {false, true}) {
        SCOPED_TRACE(vooraf);
        m_personen.clear();
        OpenMetBladwijzers(5, &Vijf);
        nsStamboomSettings::BladwijzersGewijzigd = vooraf;
        const auto voor = InGeheugen();
        BijBladwijzerDialoog([](TDlgBladwijzer& d) { d.ButOk->click(); });
        // Tab 1 is not the active one and does not follow its person.
        Venster().BladwijzerBewerken(1);
        EXPECT_EQ(nsStamboomSettings::BladwijzersGewijzigd, vooraf);
        EXPECT_EQ(InGeheugen(), voor);
    }
}

TEST_F(BladwijzersTest, EditingANonActiveFollowerWithoutChangesKeepsItFollowing)
{
    OpenMetBladwijzers(5, &Vijf);
    // Guards the setup: the edited follower must not be the active tab, or the test would not
    // cover editing by index.
    ASSERT_NE(Strook().currentIndex(), 2);
    QString gezien;
    BijBladwijzerDialoog([&gezien](TDlgBladwijzer& d) {
        gezien = d.EdtBeschrijving->text();
        d.ButOk->click();
    });
    Venster().BladwijzerBewerken(2);
    // The dialog offers the current label, not the stored caption "twee". Confirming it unchanged
    // must not turn the follower into a fixed description.
    EXPECT_EQ(gezien, Label(m_personen[2]));
    EXPECT_TRUE(nsStamboomSettings::Settings().Bladwijzers[2].IsNaamregel);
    EXPECT_EQ(Strook().tabText(2), Label(m_personen[2]));
    EXPECT_FALSE(nsStamboomSettings::BladwijzersGewijzigd);
}

TEST_F(BladwijzersTest, DescriptionTypedAsTheLabelFollowsThePersonAfterARename)
{
    OpenMetBladwijzers(5, &Vijf);
    const std::uint32_t persoon = m_personen[1];
    ASSERT_FALSE(nsStamboomSettings::Settings().Bladwijzers[1].IsNaamregel);
    const QString label = Label(persoon);
    BijBladwijzerDialoog([label](TDlgBladwijzer& d) {
        // Typing exactly the label is what turns a fixed description into a follower: IsNaamregel
        // goes from false to true without a separate control.
        d.EdtBeschrijving->setText(label);
        d.ButOk->click();
    });
    Venster().BladwijzerBewerken(1);
    EXPECT_TRUE(nsStamboomSettings::Settings().Bladwijzers[1].IsNaamregel);
    EXPECT_TRUE(nsStamboomSettings::BladwijzersGewijzigd);
    // The edit itself does not write the file: it still has the old description.
    EXPECT_EQ(UitBestand(Bestand())[1].caption, QStringLiteral("een"));

    Stamboom& boom = *Venster().Boom();
    // Copied by value, because PersoonSchrijven needs both the old and the new state of the
    // record.
    const PERSOON_REC oud = *boom.ZoekPersoonRec(persoon);
    PERSOON_REC nieuw = oud;
    // Changes the date that the label depends on: a nonzero GeboorteDatum becomes 0, and a zero
    // one takes the value of person 3. ASSERT_NE below stops the test if the label came out the
    // same after all.
    nieuw.Persoon.GeboorteDatum = oud.Persoon.GeboorteDatum != 0
                                      ? 0
                                      : boom.ZoekPersoonRec(m_personen[3])->Persoon.GeboorteDatum;
    nieuw.Persoon.DoopDatum = 0;
    ASSERT_TRUE(boom.PersoonSchrijven(oud, nieuw, true));
    const QString hernoemd = Label(persoon);
    ASSERT_NE(hernoemd, label);
    // Going to another person brings the strip up to date; the new label is checked in the tab and
    // in the list after that step.
    Venster().GaNaarPersoon(m_personen[0], true);
    EXPECT_EQ(Strook().tabText(1), hernoemd);
    EXPECT_EQ(nsStamboomSettings::Settings().Bladwijzers[1].Caption, hernoemd);
}

TEST_F(BladwijzersTest, EachEffectiveChangeSetsTheFlagWithoutWritingTheFile)
{
    struct Geval
    {
        const char* naam;
        std::function<void(TDlgBladwijzer&)> wijzig;
        std::function<void(const Bladwijzer&)> controleer;
    };
    // All three changes apply to bookmark 3, which starts as "drie", clNavy, Lock set and not
    // following, so each new value really differs from the old one.
    const Geval gevallen[] = {
        {"description", [](TDlgBladwijzer& d) { d.EdtBeschrijving->setText(QStringLiteral("nieuw")); },
         [](const Bladwijzer& b) { EXPECT_EQ(b.Caption, QStringLiteral("nieuw")); }},
        {"keep", [](TDlgBladwijzer& d) { d.ChkNietVerwijderen->setChecked(false); },
         [](const Bladwijzer& b) { EXPECT_FALSE(b.Lock); }},
        {"colour", [](TDlgBladwijzer& d) {
             // ButColorClick blocks until the colour dialog closes, so the answer is scheduled
             // first and runs inside that dialog's event loop.
             QTimer::singleShot(20, [&d] {
                 d.ColorDialog->setCurrentColor(TColorToQColor(clMaroon));
                 d.ColorDialog->accept();
             });
             d.ButColorClick();
         },
         [](const Bladwijzer& b) { EXPECT_EQ(b.Color, clMaroon); }},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        m_personen.clear();
        OpenMetBladwijzers(5, &Vijf);
        // Taken after opening and before the edit, to show below that the file keeps its old
        // content while memory, tab and flag change.
        const auto bestand = UitBestand(Bestand());
        BijBladwijzerDialoog([&g](TDlgBladwijzer& d) {
            g.wijzig(d);
            d.ButOk->click();
        });
        Venster().BladwijzerBewerken(3);
        g.controleer(nsStamboomSettings::Settings().Bladwijzers[3]);
        EXPECT_EQ(Strook().Beeld(3), nsStamboomSettings::Settings().Bladwijzers[3].Lock ? 26 : -1);
        EXPECT_EQ(Strook().Kleur(3), nsStamboomSettings::Settings().Bladwijzers[3].Color);
        EXPECT_TRUE(nsStamboomSettings::BladwijzersGewijzigd);
        EXPECT_EQ(UitBestand(Bestand()), bestand);
    }
}

TEST_F(BladwijzersTest, CancelLeavesTabListAndFlagAsTheyWere)
{
    OpenMetBladwijzers(5, &Vijf);
    const auto voor = InGeheugen();
    BijBladwijzerDialoog([](TDlgBladwijzer& d) {
        d.EdtBeschrijving->setText(QStringLiteral("anders"));
        // Inverts the box, so there is a pending change to discard whatever its state was.
        d.ChkNietVerwijderen->setChecked(!d.ChkNietVerwijderen->isChecked());
        d.ButAnnuleer->click();
    });
    Venster().BladwijzerBewerken(1);
    EXPECT_EQ(InGeheugen(), voor);
    EXPECT_EQ(Strook().tabText(1), QStringLiteral("een"));
    EXPECT_FALSE(nsStamboomSettings::BladwijzersGewijzigd);
}

// ---- adding and removing

TEST_F(BladwijzersTest, AddingWritesTheFileAndASecondAddOnlyActivates)
{
    // Only person 1 has a bookmark, so adding one for person 2 makes a second tab at index 1.
    OpenMetBladwijzers(3, [](const std::vector<std::uint32_t>& p) {
        return std::vector<Bladwijzer>{{static_cast<std::int32_t>(p[1]), QStringLiteral("een"), clBlue, false, false}};
    });
    Venster().GaNaarPersoon(m_personen[2], true);
    // Confirms the dialog untouched, so the new bookmark gets its defaults: the person's label,
    // black, not locked and following.
    BijBladwijzerDialoog([](TDlgBladwijzer& d) { d.ButOk->click(); });
    Venster().MenuPersoonMaakTabClick();
    ASSERT_EQ(Tags(), (std::vector<std::uint32_t>{m_personen[1], m_personen[2]}));
    EXPECT_EQ(Strook().currentIndex(), 1);
    const auto bestand = UitBestand(Bestand());
    ASSERT_EQ(bestand.size(), 2u);
    EXPECT_EQ(bestand[1], (OpgeslagenBladwijzer{static_cast<std::int32_t>(m_personen[2]), Label(m_personen[2]), clBlack,
                                                false, true}));
    EXPECT_TRUE(nsStamboomSettings::BladwijzersGewijzigd);

    // Another tab made active goes to its person.
    Strook().setCurrentIndex(0);
    EXPECT_EQ(Venster().Persoon()->Nummer(), m_personen[1]);
    // Going to the other tab showed person 1, so the test returns to person 2 before asking for
    // the bookmark again.
    Venster().GaNaarPersoon(m_personen[2], true);
    Venster().MenuPersoonMaakTabClick(); // no dialog: the tab exists
    EXPECT_EQ(Strook().count(), 2);
    EXPECT_EQ(Strook().currentIndex(), 1);
}

TEST_F(BladwijzersTest, RemovingTheLastBookmarkHidesTheStrip)
{
    OpenMetBladwijzers(3, [](const std::vector<std::uint32_t>& p) {
        return std::vector<Bladwijzer>{{static_cast<std::int32_t>(p[1]), QStringLiteral("een"), clBlue, false, false}};
    });
    ASSERT_TRUE(Strook().isVisible());
    Strook().setCurrentIndex(0);
    // The single bookmark is not locked, so this empties the list; the strip hides and the file is
    // rewritten within the same call.
    Venster().MenuPersoonVerwijderTabClick();
    EXPECT_EQ(Strook().count(), 0);
    EXPECT_FALSE(Strook().isVisible());
    EXPECT_TRUE(nsStamboomSettings::Settings().Bladwijzers.empty());
    EXPECT_TRUE(UitBestand(Bestand()).empty());
    EXPECT_TRUE(nsStamboomSettings::BladwijzersGewijzigd);
}

TEST_F(BladwijzersTest, KeptBookmarkSurvivesRemoveAllButNotItsPersonsDeletion)
{
    OpenMetBladwijzers(5, &Vijf); // 1 and 3 are kept
    // Removing all skips the locked bookmarks, so 0, 2 and 4 go.
    Venster().Alletabsverwijderen1Click();
    EXPECT_EQ(Tags(), (std::vector<std::uint32_t>{m_personen[1], m_personen[3]}));
    EXPECT_EQ(UitBestand(Bestand()).size(), 2u);
    // Lock protects against removal by the user, not against the loss of the person: a bookmark
    // without a person would have nothing to show.
    Venster().BladwijzerVanPersoonWeg(m_personen[3]);
    EXPECT_EQ(Tags(), (std::vector<std::uint32_t>{m_personen[1]}));
    ASSERT_EQ(UitBestand(Bestand()).size(), 1u);
    EXPECT_EQ(UitBestand(Bestand())[0].id, static_cast<std::int32_t>(m_personen[1]));
}

TEST_F(BladwijzersTest, RemovingAllOfFiveHundredWritesTheFileOnceAndKeepsTheKeptTabs)
{
    OpenMetBladwijzers(500, [](const std::vector<std::uint32_t>& p) {
        std::vector<Bladwijzer> lijst;
        for (std::size_t i = 0; i < p.size(); ++i)
            lijst.push_back(
                {static_cast<std::int32_t>(p[i]), QStringLiteral("b%1").arg(i), clBlack, i % 7 == 3, false});
        return lijst;
    });
    ASSERT_EQ(Strook().count(), 500);
    std::vector<std::uint32_t> bewaard;
    // The same rule as i % 7 == 3 in the list above: 3, 10, 17 up to 493, which makes 71 kept and
    // 429 removed.
    for (std::size_t i = 3; i < 500; i += 7)
        bewaard.push_back(m_personen[i]);
    // Created after the opening, so the writes made while preparing the tree are not counted.
    Schrijfteller teller(Bestand());
    ASSERT_TRUE(teller.Werkt());
    Venster().Alletabsverwijderen1Click();
    // One rename for 429 removals: the file is written after the whole batch and not per tab.
    EXPECT_EQ(teller.Aantal(), 1);
    EXPECT_EQ(Tags(), bewaard);
    ASSERT_EQ(UitBestand(Bestand()).size(), bewaard.size());
    EXPECT_EQ(UitBestand(Bestand()).front().caption, QStringLiteral("b3"));
    EXPECT_TRUE(nsStamboomSettings::BladwijzersGewijzigd);
    // With only kept tabs nothing is written again.
    Venster().Alletabsverwijderen1Click();
    // Aantal gives a running total, so still 1 means that the second call wrote nothing.
    EXPECT_EQ(teller.Aantal(), 1);
    EXPECT_EQ(Tags(), bewaard);
}

TEST_F(BladwijzersTest, MenuEditsTheActiveTabNotTheOneUnderThePointer)
{
    OpenMetBladwijzers(5, &Vijf);
    Beweeg(&Strook(), Strook().tabRect(1).center());
    ASSERT_EQ(Venster().TabOnderMuis(), 1);
    // Pointer and active tab now differ, 1 against 3, so the text in the dialog tells which of
    // them the menu used.
    Strook().setCurrentIndex(3);
    QString gezien;
    BijBladwijzerDialoog([&gezien](TDlgBladwijzer& d) {
        gezien = d.EdtBeschrijving->text();
        d.done(mrCancel);
    });
    // Triggers the real menu action, found by its name, so its connection to the handler is tested
    // as well.
    qobject_cast<QAction*>(Venster().Control(QStringLiteral("MenuPersoonBewerkTab")))->trigger();
    EXPECT_EQ(gezien, QStringLiteral("drie"));
}

TEST_F(BladwijzersTest, TabOfAPersonIsFoundAndAnAmpersandShowsInThePopup)
{
    OpenMetBladwijzers(5, [](const std::vector<std::uint32_t>& p) {
        return std::vector<Bladwijzer>{
            {static_cast<std::int32_t>(p[1]), QStringLiteral("Jan & Piet"), clRed, false, false},
            {static_cast<std::int32_t>(p[3]), QStringLiteral("drie"), clBlue, true, false}};
    });
    // The result is a tab index, not a person number, with -1 for a person without a bookmark.
    EXPECT_EQ(Venster().ZoekBladwijzerTab(m_personen[3]), 1);
    EXPECT_EQ(Venster().ZoekBladwijzerTab(m_personen[1]), 0);
    EXPECT_EQ(Venster().ZoekBladwijzerTab(m_personen[2]), -1);
    Venster().pupTabPersonPopup();
    // Qt reads a single & in an action text as a shortcut mark and would not show it, so the popup
    // has to double it.
    EXPECT_EQ(Venster().pupTabPerson->actions().at(0)->text(), QStringLiteral("Jan && Piet"));
}

TEST_F(BladwijzersTest, TogglingKeepChangesTheImageButNotTheFile)
{
    OpenMetBladwijzers(5, &Vijf);
    const auto bestand = UitBestand(Bestand());
    // Bookmark 4 starts unlocked, so the toggle has to set Lock and bring up image 26.
    Strook().setCurrentIndex(4);
    Venster().MenuPersoonVerwijderTabNietClick();
    EXPECT_TRUE(nsStamboomSettings::Settings().Bladwijzers[4].Lock);
    EXPECT_EQ(Strook().Beeld(4), 26);
    EXPECT_TRUE(nsStamboomSettings::BladwijzersGewijzigd);
    EXPECT_EQ(UitBestand(Bestand()), bestand);
}

TEST_F(BladwijzersTest, PopupListsTabsAndEnablesByTheRememberedTab)
{
    OpenMetBladwijzers(5, &Vijf);
    Beweeg(&Strook(), Strook().tabRect(1).center()); // kept
    Venster().pupTabPersonPopup();
    const auto items = Venster().pupTabPerson->actions();
    // Finds an action by its data: tab entries carry the person number and the commands negative
    // numbers. Separators are skipped because they have no data, which would read as 0.
    const auto metTag = [&items](int tag) {
        for (QAction* a : items)
            if (!a->isSeparator() && a->data().toInt() == tag) return a;
        // The cast gives both returns the same type, which the deduced return type of the lambda
        // requires.
        return static_cast<QAction*>(nullptr);
    };
    for (int i = 0; i < 5; ++i) {
        QAction* a = metTag(static_cast<int>(m_personen[static_cast<std::size_t>(i)]));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), Strook().tabText(i));
        // The check mark follows the person on display, not the tab under the pointer.
        EXPECT_EQ(a->isChecked(), m_personen[static_cast<std::size_t>(i)] == Venster().Persoon()->Nummer());
    }
    // The commands follow the remembered tab 1, which is locked: -4 shows that as checked, and -1
    // is disabled while it lasts.
    EXPECT_TRUE(metTag(-4)->isChecked());
    EXPECT_TRUE(metTag(-3)->isEnabled());
    EXPECT_FALSE(metTag(-1)->isEnabled());
    EXPECT_TRUE(metTag(-2)->isEnabled());
    // Takes Lock off bookmark 1, the tab under the pointer, and its image goes with it.
    metTag(-4)->trigger();
    EXPECT_FALSE(nsStamboomSettings::Settings().Bladwijzers[1].Lock);
    EXPECT_EQ(Strook().Beeld(1), -1);
}

// ---- drawing

TEST_F(BladwijzersTest, ActiveTabIsWhiteAndTheOthersButtonFace)
{
    OpenMetBladwijzers(5, &Vijf);
    Strook().setCurrentIndex(3);
    const QImage beeld = Strook().grab().toImage();
    // The grabbed image is in device pixels while tabRect is in logical ones, so positions are
    // multiplied by the ratio. At ratio 2 and a right edge of 99 the column is (99 - 1) * 2 = 196.
    const qreal schaal = beeld.devicePixelRatio();
    const auto kleurBij = [&](int tab) {
        const QRect r = Strook().tabRect(tab);
        // Samples just inside the bottom right corner, where the background is expected and not
        // the caption.
        return beeld.pixelColor(static_cast<int>((r.right() - 1) * schaal), static_cast<int>((r.bottom() - 1) * schaal));
    };
    EXPECT_EQ(kleurBij(3), QColor(Qt::white));
    EXPECT_EQ(kleurBij(0), TColorToQColor(clBtnFace));
    EXPECT_EQ(kleurBij(4), TColorToQColor(clBtnFace));
}

// ---- hints and pointers

TEST_F(BladwijzersTest, HintsPreferenceSwitchesThePointersAndKeepsTheHints)
{
    // A reference to the global preference, so assigning to it changes what HintsToepassen
    // applies. The old value is put back at the end because the preference outlives this test.
    auto& voorkeur = nsStirwenSettings::PreferencesScreenMain.ShowHint;
    const bool was = voorkeur;
    for (const bool aan : {true, false}) {
        SCOPED_TRACE(aan);
        voorkeur = aan;
        Venster().HintsToepassen();
        for (const char* naam : {"pagTabPersoon", "ButInstellingen", "ButGotoVader"}) {
            auto* control = qobject_cast<QWidget*>(Venster().Control(QString::fromLatin1(naam)));
            ASSERT_NE(control, nullptr) << naam;
            EXPECT_EQ(control->property("Cursor").toInt(), aan ? 2 : 0) << naam;
            // Qt sets WA_SetCursor on a widget with a cursor of its own, so this checks the real
            // cursor next to the "Cursor" property. With the preference off the widget has to drop
            // its cursor, not just get another.
            EXPECT_EQ(control->testAttribute(Qt::WA_SetCursor), aan) << naam;
        }
        // Checked in both rounds: switching the preference off changes the pointers but leaves the
        // hint text in place.
        EXPECT_EQ(Venster().pagTabPersoon->toolTip(), QStringLiteral("Gebruik rechtermuisknop voor bladwijzermenu"));
    }
    voorkeur = was;
}

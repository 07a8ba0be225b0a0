/*
 * Opens tree files from the command line, the Open dialog, the recent list and by direct calls,
 * and checks what the window, the settings, the messages and the disk hold afterwards. The tests
 * save trees in the fixture's folder and get the window from Venster(); hooks in
 * m_hoofdvensterDiensten stand in for the dialogs, m_antwoorden holds replies by question text and
 * m_meldingen collects the texts shown. ProgramSettings and the read-only flags are shared by the
 * whole process, so a test fills the recent slots it depends on and the fixture clears the flags.
 * HerstelTest replaces the restore steps of an archive, and OpenVoortgangTest wraps the maker of
 * the progress bar.
 */
#include "BoomVensterFixture.h"

#include "base/Log.h"
#include "base/SystemTools.h"
#include "mainwindow/LijstPersoon.h"
#include "platform/TijdelijkeNamen.h"
#include "settings/nsStirwenFolder.h"
#include "support/LogCapture.h"
#include "support/ShellOpenRecorder.h"
#include "tree/AlleenLezenKopie.h"
#include "tree/BoomVoortgang.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomPaden.h"
#include "tree/nsStamboomSettings.h"
#include "ui/TfrmProgressbar.h"
#include "tree/StamboomOpslag.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProgressBar>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using Nsprogrammasettings::ProgramSettings;

namespace {

// Empty slots are copied too, so a comparison with the result checks the position of each path and
// not just the order of the filled ones.
QStringList Lijst(const QString (&lijst)[Nsprogrammasettings::RecentCount])
{
    QStringList uit;
    for (const QString& pad : lijst)
        uit.append(pad);
    return uit;
}

} // namespace

// One rule covers all the cases: the paths in front of the added one shift down by one slot, and
// the shift ends at the slot where the path was found, or at the last slot when it is new. The
// last case shows that the comparison is exact: "a" does not match "A", so both stay in the list.
TEST(RecentBestanden, PathMovesToTheHeadAndTheRestKeepsItsOrder)
{
    struct Geval
    {
        const char* naam;
        QStringList voor;
        QString pad;
        // Has to name every slot, the empty ones included, since it is compared with the whole
        // array.
        QStringList na;
    };
    const QStringList vol = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    const Geval gevallen[] = {
        {"in slot 0: nothing moves", {"a", "b", "", "", "", "", "", "", "", ""}, "a",
         {"a", "b", "", "", "", "", "", "", "", ""}},
        {"in slot 2: the two before it move down", {"a", "b", "c", "d", "", "", "", "", "", ""}, "c",
         {"c", "a", "b", "d", "", "", "", "", "", ""}},
        {"new with room: all move down", {"a", "b", "", "", "", "", "", "", "", ""}, "n",
         {"n", "a", "b", "", "", "", "", "", "", ""}},
        {"new in a full list: the last drops out", vol, "n", {"n", "a", "b", "c", "d", "e", "f", "g", "h", "i"}},
        {"the last of a full list", vol, "j", {"j", "a", "b", "c", "d", "e", "f", "g", "h", "i"}},
        {"case counts", {"A", "", "", "", "", "", "", "", "", ""}, "a", {"a", "A", "", "", "", "", "", "", "", ""}},
    };
    for (const Geval& g : gevallen) {
        // A fresh array for each case, so nothing of the case before can shift into this one.
        QString lijst[Nsprogrammasettings::RecentCount];
        for (int i = 0; i < g.voor.size(); ++i)
            lijst[i] = g.voor[i];
        BestandOpenen::RecentBestandToevoegen(lijst, g.pad);
        EXPECT_EQ(Lijst(lijst), g.na) << g.naam;
    }
}

class BestandOpenenTest : public BoomVensterFixture
{
protected:
    void TearDown() override
    {
        // Both flags live outside the window and would survive it. A test that stops halfway
        // through a read-only opening would otherwise leave the next test in read-only mode.
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::ReadOnlyChoice = false;
        BoomVensterFixture::TearDown();
    }
};

// The common end of both questions about a tree that is in use. The replies in m_antwoorden are
// looked up by the full question, so this text must match the program's to the letter, line breaks
// included.
const QString kAlleenLezenAanbod = QStringLiteral("\r\n\r\nWilt u de stamboom alleen-lezen openen?");

TEST_F(BestandOpenenTest, CommandLineTreeShowsItsStartPersonWithItsNameInTheCaption)
{
    std::uint32_t start = 0;
    const QString pad = BewaardeBoom(QStringLiteral("Familie.stwf"), 7, &start);
    ASSERT_FALSE(pad.isEmpty());
    TFrmPersoon& w = Venster();
    w.show();
    ASSERT_TRUE(w.Opstarten(pad));
    ASSERT_NE(w.Boom(), nullptr);
    EXPECT_TRUE(w.Boom()->IsOpen());
    ASSERT_NE(w.Persoon(), nullptr);
    EXPECT_EQ(w.Persoon()->Nummer(), start);
    const QString naam = PersoonNaam(*w.Boom(), start);
    EXPECT_FALSE(naam.isEmpty());
    // The caption: no profile prefix with a single profile, the tree's
    // folder and base name, the person count, the name; this start person has
    // no numbering mark.
    const std::optional<PERSOON_REC> record = w.Boom()->Personenlijst().Find(start);
    // Asserted and not merely expected: if one of these conditions did not hold, the exact caption
    // below would differ for a reason that has nothing to do with the opening.
    ASSERT_TRUE(record);
    ASSERT_EQ(record->Nummering(), 0);
    ASSERT_NE(nsStamboomSettings::Settings().Reference, static_cast<std::int64_t>(start));
    ASSERT_LT(CountSettingsProfiles(), 2);
    const QFileInfo bestand(pad);
    // For a file /x/Familie.stwf the expected caption starts with "/x/Familie (7 personen) - ":
    // completeBaseName drops just the last extension.
    EXPECT_EQ(w.windowTitle(), bestand.absolutePath() + QLatin1Char('/') + bestand.completeBaseName() +
                                   QStringLiteral(" (7 personen) - ") + naam);
    // The opening is recorded: last tree, recent list, empty history.
    EXPECT_EQ(ProgramSettings.Main.Recent, pad);
    EXPECT_EQ(ProgramSettings.Path.FileHistory[0], pad);
    EXPECT_TRUE(w.Terug().empty());
    EXPECT_TRUE(w.isEnabled());
    // Vullen is static, so a value left on here would also hold for the next window.
    EXPECT_FALSE(TFrmPersoon::Vullen);
    EXPECT_TRUE(w.PnlAlignRechts->isVisible());
    EXPECT_TRUE(m_meldingen.isEmpty()) << m_meldingen.join(QLatin1Char('|')).toStdString();
}

// Opens two trees in turn and, after each, throws away the settings in memory and reads them back
// from disk, as a restart would. The second round therefore also builds on a list that came from
// the file.
TEST_F(BestandOpenenTest, OpenedTreeReachesTheSettingsFileAsTheLastTreeAndHeadOfTheRecentList)
{
    const QString eerste = BewaardeBoom(QStringLiteral("Eerste.stwf"), 3);
    const QString tweede = BewaardeBoom(QStringLiteral("Tweede.stwf"), 4);
    ASSERT_FALSE(eerste.isEmpty());
    ASSERT_FALSE(tweede.isEmpty());
    TFrmPersoon& w = Venster();
    w.show();
    for (const QString& pad : {eerste, tweede}) {
        ASSERT_TRUE(BestandOpenen::OpenBestand(w, pad, false));
        ASSERT_NE(w.Persoon(), nullptr);
        // The window's event loop runs; then a restart reads the file anew.
        QCoreApplication::sendPostedEvents();
        // OpenBestand returns before the settings are on disk; the write happens from the event
        // loop. Without this the read below could find the old file.
        QCoreApplication::processEvents();
        // The values in memory are wiped first, so that what is found after the read can only have
        // come from the file.
        ProgramSettings.Main.Recent.clear();
        for (QString& recent : ProgramSettings.Path.FileHistory)
            recent.clear();
        Nsprogrammasettings::ReadProgramSettings();
        EXPECT_EQ(ProgramSettings.Main.Recent, pad);
        EXPECT_EQ(ProgramSettings.Path.FileHistory[0], pad);
    }
    // Opening the second tree pushed the first from slot 0 to slot 1. The list was emptied and
    // read back before that, so the first path can be here only if it was saved.
    EXPECT_EQ(ProgramSettings.Path.FileHistory[1], eerste);
    EXPECT_TRUE(m_meldingen.isEmpty()) << m_meldingen.join(QLatin1Char('|')).toStdString();
}

// Watches a window for the first time it draws and notes whether the settings
// file named the tree by then.
class EersteTekening : public QObject
{
public:
    // The predicate is called once at most, at the first drawing event, so the answer is frozen at
    // that moment however often the window draws later.
    explicit EersteTekening(std::function<bool()> bevatBoom) : m_bevatBoom(std::move(bevatBoom)) {}
    bool getekend = false;
    bool boomAlBewaard = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Either event may be the first sign of drawing, so both count. A filter runs before the
        // window handles the event, which makes the noted state the one just before the draw.
        if (!getekend && (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint)) {
            getekend = true;
            boomAlBewaard = m_bevatBoom();
        }
        // The event must go on to the window: returning true would swallow it and the window would
        // not draw.
        return false;
    }

private:
    std::function<bool()> m_bevatBoom;
};

TEST_F(BestandOpenenTest, SettingsFileIsWrittenOnlyAfterTheWindowHasDrawnTheOpenedTree)
{
    const QString pad = BewaardeBoom(QStringLiteral("Getekend.stwf"), 3);
    ASSERT_FALSE(pad.isEmpty());
    TFrmPersoon& w = Venster();
    w.show();
    // The window is on the screen before the open command, as the user sees it.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Reads the file from disk at each call, so it follows the real write and not the settings in
    // memory. A file that cannot be opened counts as one that does not name the tree.
    const auto bevatBoom = [] {
        QFile bestand(nsStirwen::ProgramSettingsPath());
        return bestand.open(QIODevice::ReadOnly) && bestand.readAll().contains("Getekend.stwf");
    };
    // The starting point has to be false, or the later wait would end at once and prove nothing
    // about the order.
    ASSERT_FALSE(bevatBoom());
    ASSERT_TRUE(BestandOpenen::OpenBestand(w, pad, false));
    ASSERT_NE(w.Persoon(), nullptr);
    // No event has been processed since the opening, so a name found here would mean that
    // OpenBestand had written the file itself.
    EXPECT_FALSE(bevatBoom());
    // From here the event loop draws the opened tree and writes the settings.
    EersteTekening tekening(bevatBoom);
    // Installed only after the opening has returned, so draws from before or during it are not
    // taken for the draw of the opened tree.
    w.installEventFilter(&tekening);
    // The write may wait for its one-second fallback: waited for up to ten.
    QElapsedTimer klok;
    klok.start();
    // Handles events in short turns and ends as soon as the name is in the file; the time limit
    // turns a write that does not come into a failed check instead of an endless loop.
    while (!bevatBoom() && klok.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    w.removeEventFilter(&tekening);
    // Must hold for the next check to mean anything: boomAlBewaard also stays false when the
    // window has not drawn at all.
    EXPECT_TRUE(tekening.getekend);
    EXPECT_FALSE(tekening.boomAlBewaard) << "the settings were written before the window drew the tree";
    EXPECT_TRUE(bevatBoom());
    EXPECT_TRUE(m_meldingen.isEmpty()) << m_meldingen.join(QLatin1Char('|')).toStdString();
}

TEST_F(BestandOpenenTest, StartPersonMissingFromTheTreeFallsBackToTheFirstOfTheDisplayOrder)
{
    const QString pad = m_dir.FilePath(QStringLiteral("Zonder.stwf"));
    {
        // The tree lives in a block of its own because a living Stamboom keeps its file locked; it
        // has to be gone before the window opens the same path.
        auto boom = MaakGevuldeBoom(pad, 4);
        ASSERT_NE(boom, nullptr);
        // A number that none of the four persons is meant to have, so looking up the start person
        // finds nothing.
        boom->Eigenschappen.HuidigePersoon = 999999;
        ASSERT_TRUE(boom->BoomBewaren());
        ASSERT_TRUE(boom->SchrijfHeader());
    }
    TFrmPersoon& w = Venster();
    ASSERT_TRUE(BestandOpenen::OpenBestand(w, pad, true));
    ASSERT_NE(w.Persoon(), nullptr);
    // SortedAt(0) gives the person number at the head of the display order, which need not be the
    // lowest number or the first record.
    EXPECT_EQ(w.Persoon()->Nummer(), w.Boom()->Personenlijst().SortedAt(0));
}

TEST_F(BestandOpenenTest, RecentListOpensAnExistingTreeAndLeavesOutMissingFiles)
{
    const QString pad = BewaardeBoom(QStringLiteral("Recent.stwf"), 3);
    const QString weg = m_dir.FilePath(QStringLiteral("Weg.stwf"));
    // The missing file is put in front of the existing one, so the menu has to skip a slot and go
    // on, not stop at the first path it cannot use.
    ProgramSettings.Path.FileHistory[0] = weg;
    ProgramSettings.Path.FileHistory[1] = pad;
    TFrmPersoon& w = Venster();
    auto* menu = qobject_cast<QMenu*>(w.Control(QStringLiteral("PupBestandenlijst")));
    ASSERT_NE(menu, nullptr);
    BestandOpenen::VulRecentMenu(w, *menu);
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* item = menu->actions().front();
    EXPECT_EQ(item->text(), pad);
    EXPECT_TRUE(item->isEnabled());
    // Opening from the menu reorders the list like the other ways do: the slots go from {missing,
    // opened} to {opened, missing}. The menu leaves the missing file out, but the settings keep
    // it.
    item->trigger();
    ASSERT_NE(w.Boom(), nullptr);
    EXPECT_TRUE(w.Boom()->IsOpen());
    EXPECT_NE(w.Persoon(), nullptr);
    // The missing file keeps its slot; the opened one heads the list.
    EXPECT_EQ(ProgramSettings.Path.FileHistory[0], pad);
    EXPECT_EQ(ProgramSettings.Path.FileHistory[1], weg);

    // The own open tree is listed disabled and without the other-session mark,
    // and the missing file is logged while a tree is open.
    LogCapture log;
    BestandOpenen::VulRecentMenu(w, *menu);
    // The same menu is filled for the second time and still has one item, so filling it replaces
    // the old items instead of adding to them.
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), pad);
    EXPECT_FALSE(menu->actions().front()->isEnabled());
    EXPECT_TRUE(log.Contains(QStringLiteral("Menu bestandenlijst: [FOUT] ") + weg + QStringLiteral(" bestaat niet.")));
}

TEST_F(BestandOpenenTest, RecentListMarksATreeOpenInAnotherSession)
{
    const QString pad = m_dir.FilePath(QStringLiteral("Elders.stwf"));
    // This tree stays open until the test ends and so keeps the file locked, playing the other
    // session within this process.
    auto elders = MaakGevuldeBoom(pad, 2);
    ASSERT_NE(elders, nullptr);
    ProgramSettings.Path.FileHistory[0] = pad;
    TFrmPersoon& w = Venster();
    auto* menu = qobject_cast<QMenu*>(w.Control(QStringLiteral("PupBestandenlijst")));
    BestandOpenen::VulRecentMenu(w, *menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("[Geopend in andere Stirwen-sessie] ") + pad);
    EXPECT_FALSE(menu->actions().front()->isEnabled());
}

TEST_F(BestandOpenenTest, OpenDialogOpensTheChosenTreeAndRemembersItsFolder)
{
    const QString pad = BewaardeBoom(QStringLiteral("Gekozen.stwf"), 3);
    QString beginMap;
    // Stands in for the file dialog and notes the folder it was asked to start in. It captures
    // locals by reference, which works because the trigger below runs it before returning.
    m_hoofdvensterDiensten->KiesOpenBestand = [&](QWidget*, const QString& titel, const QString& map,
                                                  const QString&) {
        EXPECT_EQ(titel, QStringLiteral("Open Stirwen-bestand"));
        beginMap = map;
        return pad;
    };
    TFrmPersoon& w = Venster();
    qobject_cast<QAction*>(w.Control(QStringLiteral("ActBestandOpen")))->trigger();
    // The first choice starts in the trees folder.
    EXPECT_EQ(beginMap, nsStirwenFolder::TreesFolder());
    ASSERT_NE(w.Boom(), nullptr);
    EXPECT_TRUE(w.Boom()->IsOpen());
    // The remembered folder ends in a slash, which absolutePath does not give by itself.
    EXPECT_EQ(ProgramSettings.Path.FileOpen, QFileInfo(pad).absolutePath() + QLatin1Char('/'));
}

TEST_F(BestandOpenenTest, OpenDialogRefusesATreeLockedByAnOpenSession)
{
    const QString pad = m_dir.FilePath(QStringLiteral("Bezet.stwf"));
    auto elders = MaakGevuldeBoom(pad, 2);
    ASSERT_NE(elders, nullptr);
    ASSERT_TRUE(IsTreeLocked(pad));
    // A recognisable old value: a refused choice must leave the remembered folder alone, whereas
    // an accepted one replaces it.
    ProgramSettings.Path.FileOpen = QStringLiteral("/vorige/");
    m_hoofdvensterDiensten->KiesOpenBestand = [&](QWidget*, const QString&, const QString&, const QString&) {
        return pad;
    };
    TFrmPersoon& w = Venster();
    qobject_cast<QAction*>(w.Control(QStringLiteral("ActBestandOpen")))->trigger();
    // Declined, the offer to read it opens nothing.
    EXPECT_EQ(w.Boom(), nullptr);
    // No reply was set for this question, and the fixture's default counts as declining. The
    // dialog names the problem in other words than a direct opening does, as the second half of
    // this test shows, but both end with the same offer.
    EXPECT_EQ(m_meldingen, QStringList{QStringLiteral("Het bestand ") + pad +
                                       QStringLiteral(" is al in een andere Stirwen-sessie geopend") +
                                       kAlleenLezenAanbod});
    EXPECT_EQ(ProgramSettings.Path.FileOpen, QStringLiteral("/vorige/"));
    // The command line or the recent list opens nothing either, but says why.
    m_meldingen.clear();
    EXPECT_FALSE(BestandOpenen::OpenBestand(w, pad, true));
    EXPECT_EQ(w.Boom(), nullptr);
    EXPECT_EQ(m_meldingen, QStringList{QStringLiteral("Deze stamboom is al geopend in een ander venster van Stirwen: ") +
                                       pad + kAlleenLezenAanbod});
}

namespace {

// Every file of the tree that another run holds, with its bytes: the
// container, the tree's log and the working folder with its lock.
QMap<QString, QByteArray> BoomBestanden(const QString& container)
{
    // The holding run's own unpack has reached the disk (its marker is gone).
    StamboomContainer::WachtOpUitpakken();
    QMap<QString, QByteArray> uit;
    const QFileInfo info(container);
    // The log stands beside the container under the same base name: /x/Elders.stwf goes with
    // /x/Elders.log.
    QStringList paden{container, info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + ".log"};
    // Hidden and system files are listed as well, and subfolders are entered, so that a change
    // anywhere in the working folder shows up in the comparison.
    QDirIterator it(WerkmapVan(container), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        paden << it.next();
    for (const QString& pad : paden) {
        QFile f(pad);
        // A file that cannot be opened gets the bytes "weg" instead of being dropped. One that
        // disappears or becomes unreadable between two snapshots therefore shows as a difference.
        uit.insert(pad, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("weg"));
    }
    return uit;
}

// Names the paths that differ, for the text of a failed check. The first loop finds files that
// changed or are gone in b, the second those that only b has. With a = {x:1, y:2} and b = {x:1,
// y:3, z:4} the result is "y nieuw:z ".
QString Verschil(const QMap<QString, QByteArray>& a, const QMap<QString, QByteArray>& b)
{
    QString uit;
    for (auto it = a.begin(); it != a.end(); ++it)
        if (b.value(it.key(), "ontbreekt") != it.value()) uit += it.key() + QLatin1Char(' ');
    for (auto it = b.begin(); it != b.end(); ++it)
        if (!a.contains(it.key())) uit += QStringLiteral("nieuw:") + it.key() + QLatin1Char(' ');
    return uit;
}

// Lists the private copies in the trees folder by the prefix of their names. Hidden and system
// entries count as well, so a copy left behind cannot go unnoticed.
QStringList AlleenLezenMappen()
{
    return QDir(nsStirwenFolder::TreesFolder())
        .entryList({QLatin1String(TijdelijkeNamen::kAlleenLezen) + "*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

} // namespace

// A tree another run holds is offered for reading. Declined, nothing changes.
// Accepted, its persons show, every change is refused (the read-only mode
// cannot be switched off, save and the editing commands are off), and nothing
// of the held tree changes; closing removes the private copy and ends the
// read-only mode.
TEST_F(BestandOpenenTest, ATreeAnotherRunHoldsIsOfferedForReadingOnly)
{
    const QString pad = BewaardeBoom(QStringLiteral("Elders.stwf"), 5);
    ASSERT_FALSE(pad.isEmpty());
    // A second Stamboom in this process takes the part of the other run. It must stay alive to the
    // end: it holds the lock, and its data is compared once more after the window has closed its
    // copy.
    auto elders = std::make_unique<Stamboom>(nullptr, true); // the other run
    ASSERT_TRUE(elders->BoomOpenen(pad, false));
    ASSERT_TRUE(IsTreeLocked(pad));
    // Taken after the other run has opened the tree, so its lock and unpacked files belong to the
    // starting state. The three later comparisons all go back to this one snapshot.
    const QMap<QString, QByteArray> voor = BoomBestanden(pad);
    // Emptied so that the refused opening can be seen to add nothing to the list.
    ProgramSettings.Path.FileHistory[0] = QString();
    const QString vraag =
        QStringLiteral("Deze stamboom is al geopend in een ander venster van Stirwen: ") + pad + kAlleenLezenAanbod;
    TFrmPersoon& w = Venster();
    w.show();

    EXPECT_FALSE(BestandOpenen::OpenBestand(w, pad, true));
    EXPECT_EQ(m_meldingen, QStringList{vraag});
    EXPECT_EQ(w.Boom(), nullptr);
    EXPECT_FALSE(nsStirwen::ReadOnlyMode.load());
    EXPECT_TRUE(AlleenLezenMappen().isEmpty());
    EXPECT_TRUE(ProgramSettings.Path.FileHistory[0].isEmpty());
    EXPECT_EQ(BoomBestanden(pad), voor);

    m_meldingen.clear();
    // The reply that accepts the offer, stored under the full question text. The first opening ran
    // without it and was declined.
    m_antwoorden.insert(vraag, QuestionAnswer{6, false});
    ASSERT_TRUE(BestandOpenen::OpenBestand(w, pad, true));
    EXPECT_EQ(m_meldingen, QStringList{vraag}) << m_meldingen.join(u'|').toStdString();
    ASSERT_NE(w.Boom(), nullptr);
    EXPECT_TRUE(AlleenLezenKopie::Is(*w.Boom()));
    EXPECT_TRUE(nsStirwen::ReadOnlyMode.load());
    EXPECT_EQ(AlleenLezenMappen().size(), 1);
    EXPECT_EQ(w.Boom()->Personenlijst().Count(), 5u);
    ASSERT_NE(w.Persoon(), nullptr);
    EXPECT_FALSE(PersoonNaam(*w.Boom(), w.Persoon()->Nummer()).isEmpty());
    EXPECT_TRUE(w.windowTitle().contains(QFileInfo(pad).completeBaseName()));
    // The list gets the path of the held tree, not that of the private copy, which is gone after
    // closing and could not be opened again.
    EXPECT_EQ(ProgramSettings.Path.FileHistory[0], pad);
    auto* alleenLezen = qobject_cast<QAction*>(w.Control(QStringLiteral("mitReadOnly")));
    ASSERT_NE(alleenLezen, nullptr);
    EXPECT_TRUE(alleenLezen->isChecked());
    for (const char* opdracht : {"ActBestandSave", "ActBestandNieuw", "ActBestandGedcomImport", "ActBestandscontrole",
                                 "ActPersoonNieuw", "ActPersoonVerwijder"}) {
        auto* actie = qobject_cast<QAction*>(w.Control(QString::fromLatin1(opdracht)));
        ASSERT_NE(actie, nullptr) << opdracht;
        EXPECT_FALSE(actie->isEnabled()) << opdracht;
    }

    // Switching the read-only mode off is refused with the reason.
    m_meldingen.clear();
    // Triggering a checked action switches its check mark off before the handler runs. The refusal
    // must therefore put the mark back as well as keep the mode, and both are checked below.
    alleenLezen->trigger();
    EXPECT_EQ(m_meldingen, QStringList{AlleenLezenKopie::Melding()});
    EXPECT_TRUE(nsStirwen::ReadOnlyMode.load());
    EXPECT_TRUE(alleenLezen->isChecked());
    // A record written all the same is refused by the store.
    const std::uint32_t nummer = w.Persoon()->Nummer();
    const QString naam = PersoonNaam(*w.Boom(), nummer);
    PERSOON poging(99);
    // Goes straight to the store, past the disabled commands of the window, to show that the
    // refusal does not depend on the menus. The count and the change flag must stay as they were
    // too.
    EXPECT_FALSE(w.Boom()->Personen.Append(poging, true));
    EXPECT_EQ(w.Boom()->Personenlijst().Count(), 5u);
    EXPECT_FALSE(w.Boom()->HeeftWijzigingen());
    EXPECT_EQ(BoomBestanden(pad), voor);

    // Closing asks nothing, removes the copy and ends the read-only mode.
    m_meldingen.clear();
    // Closes the tree, which makes w.Boom() null. With nothing changed in the copy there is
    // nothing to ask about, so a message here would be wrong.
    ASSERT_TRUE(w.WijzigingenOpslaan(false));
    EXPECT_EQ(w.Boom(), nullptr);
    EXPECT_TRUE(m_meldingen.isEmpty()) << m_meldingen.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(AlleenLezenMappen().isEmpty()) << AlleenLezenMappen().join(u' ').toStdString();
    EXPECT_FALSE(nsStirwen::ReadOnlyMode.load());
    EXPECT_EQ(BoomBestanden(pad), voor);
    // The snapshot covers the disk; this covers the memory of the other run, whose tree still
    // answers with the same name.
    EXPECT_EQ(PersoonNaam(*elders, nummer), naam);
}

// Chosen in the Open dialog and accepted, the tree another run holds opens for
// reading; the folder it was chosen from is remembered.
TEST_F(BestandOpenenTest, TheOpenDialogOffersATreeAnotherRunHoldsForReading)
{
    const QString pad = BewaardeBoom(QStringLiteral("Gekozen.stwf"), 3);
    auto elders = std::make_unique<Stamboom>(nullptr, true);
    ASSERT_TRUE(elders->BoomOpenen(pad, false));
    const QMap<QString, QByteArray> voor = BoomBestanden(pad);
    const QString vraag = QStringLiteral("Het bestand ") + pad +
                          QStringLiteral(" is al in een andere Stirwen-sessie geopend") + kAlleenLezenAanbod;
    // Set before the command runs, since the question comes up while trigger is still busy.
    m_antwoorden.insert(vraag, QuestionAnswer{6, false});
    m_hoofdvensterDiensten->KiesOpenBestand = [&](QWidget*, const QString&, const QString&, const QString&) {
        return pad;
    };
    TFrmPersoon& w = Venster();
    qobject_cast<QAction*>(w.Control(QStringLiteral("ActBestandOpen")))->trigger();
    // The dialog and the opening behind it could each notice the lock. One question in the list
    // shows that the reply to the first is carried on and not asked for again.
    EXPECT_EQ(m_meldingen, QStringList{vraag}) << m_meldingen.join(u'|').toStdString(); // asked once
    ASSERT_NE(w.Boom(), nullptr);
    EXPECT_TRUE(AlleenLezenKopie::Is(*w.Boom()));
    EXPECT_EQ(w.Boom()->Personenlijst().Count(), 3u);
    // Accepting the read-only offer counts as a real choice, so the folder is remembered here,
    // unlike after a refusal.
    EXPECT_EQ(ProgramSettings.Path.FileOpen, QFileInfo(pad).absolutePath() + QLatin1Char('/'));
    ASSERT_TRUE(w.WijzigingenOpslaan(false));
    EXPECT_TRUE(AlleenLezenMappen().isEmpty());
    EXPECT_EQ(BoomBestanden(pad), voor) << Verschil(voor, BoomBestanden(pad)).toStdString();
}

TEST_F(BestandOpenenTest, TheOwnOpenTreeChosenAgainStaysOpenWithoutAWord)
{
    const QString pad = BewaardeBoom(QStringLiteral("Eigen.stwf"), 3);
    TFrmPersoon& w = Venster();
    ASSERT_TRUE(BestandOpenen::OpenBestand(w, pad, true));
    m_meldingen.clear();
    // The file is locked now too, but by the tree of this same window. That must not be taken for
    // another session, so the call succeeds and puts no question.
    EXPECT_TRUE(BestandOpenen::OpenBestand(w, pad, true));
    ASSERT_NE(w.Boom(), nullptr);
    EXPECT_TRUE(w.Boom()->IsOpen());
    EXPECT_TRUE(m_meldingen.isEmpty()) << m_meldingen.join(QLatin1Char('|')).toStdString();
}

namespace {

// Makes a record of zeros that has just its first four bytes filled, lowest byte first. For
// 0x5C3E1800 the shifts by 0, 8, 16 and 24 bits give the bytes 00, 18, 3E, 5C.
QByteArray RecordMet(std::uint32_t magic)
{
    QByteArray record(1956, '\0');
    for (int i = 0; i < 4; ++i)
        record[i] = char((magic >> (8 * i)) & 0xFF);
    return record;
}

} // namespace

// Each file that does not open says why in one message of its own, and none of
// them enters the recent list: the list's head stays the tree that opened.
TEST_F(BestandOpenenTest, AFileThatDoesNotOpenSaysWhyOnceAndStaysOutOfTheRecentList)
{
    const QString goed = BewaardeBoom(QStringLiteral("Goed.stwf"), 3);
    QByteArray ruis(4096, '\0');
    // Noise by formula, so that each run sees the same bytes. The values lie between 3 and 253:
    // the first is 13 + 3 = 16, the second 7932 % 251 + 3 = 154.
    for (int i = 0; i < ruis.size(); ++i)
        ruis[i] = char((i * 7919 + 13) % 251 + 3);
    ruis[3] = char(0xF1); // a first word far above ours
    // This first word must lead to the message about a newer version, while the still higher one
    // of the noise must be called no tree at all. The two cases together guard the border between
    // those answers.
    QByteArray nieuwer = RecordMet(0x5C3E1800);
    // Makes the file longer than its one record: 1956 + 64 = 2020 bytes.
    nieuwer += QByteArray(64, '\0');
    QFile heel(goed);
    ASSERT_TRUE(heel.open(QIODevice::ReadOnly));
    const QByteArray boom = heel.readAll();
    heel.close();
    const struct
    {
        const char* naam;
        QByteArray inhoud;
        QString melding; // the start of the one message
    } gevallen[] = {
        {"Ruis.stwf", ruis, QStringLiteral("Dit is geen Stirwen-stamboom: ")},
        {"Tekst.stwf", QByteArray("hello world, this is only a text file\n").repeated(80),
         QStringLiteral("Dit is geen Stirwen-stamboom: ")},
        {"Nieuwer.stwf", nieuwer,
         QStringLiteral("Dit bestand is gemaakt door een nieuwere versie van Stirwen. Download")},
        {"Afgebroken.stwf", boom.left(boom.size() * 2 / 3),
         QStringLiteral("Dit stamboombestand is beschadigd en kan niet worden geopend.")},
    };
    TFrmPersoon& w = Venster();
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        for (QString& recent : ProgramSettings.Path.FileHistory)
            recent.clear();
        // Set again for each case, so a path that slipped into the list earlier cannot hide or
        // cause a failure here.
        ProgramSettings.Path.FileHistory[0] = goed;
        const QString pad = m_dir.FilePath(QString::fromLatin1(g.naam));
        QFile f(pad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(g.inhoud);
        // Closing writes the buffered bytes out; the opening below would otherwise read a file
        // that is still short or empty.
        f.close();
        m_meldingen.clear();
        BestandOpenen::OpenBestand(w, pad, true);
        EXPECT_TRUE(!w.Boom() || !w.Boom()->IsOpen());
        // Stops the test when the count is wrong, because the next lines read element 0 and an
        // empty list has none.
        ASSERT_EQ(m_meldingen.size(), 1) << m_meldingen.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(m_meldingen[0].startsWith(g.melding)) << m_meldingen[0].toStdString();
        // The message is for the user and must not name an internal file of the tree.
        EXPECT_FALSE(m_meldingen[0].contains(QStringLiteral("_an.qdt"))) << m_meldingen[0].toStdString();
        EXPECT_EQ(ProgramSettings.Path.FileHistory[0], goed);
        EXPECT_FALSE(Lijst(ProgramSettings.Path.FileHistory).contains(pad));
        EXPECT_TRUE(w.isEnabled());
    }
}

TEST_F(BestandOpenenTest, OlderTreeWithANewerTwinIsRefusedAndNothingIsRenamedOrClosed)
{
    const QString open = BewaardeBoom(QStringLiteral("Huidig.stwf"), 2);
    // Both twins hold plain text and no tree. The clash of names has to be found first, since an
    // attempt to read either of them would give a different message.
    const QString oud = m_dir.WriteText(QStringLiteral("Tweeling.stw"), QStringLiteral("oud"));
    const QString tweeling = m_dir.WriteText(QStringLiteral("Tweeling.stwf"), QStringLiteral("nieuw"));
    TFrmPersoon& w = Venster();
    ASSERT_TRUE(BestandOpenen::OpenBestand(w, open, true));
    m_meldingen.clear();
    // Returns true although the chosen file was not opened: a tree is still open in the window,
    // namely the earlier one. The result alone does not tell which tree that is, hence the check
    // of the container below.
    EXPECT_TRUE(BestandOpenen::OpenBestand(w, oud, true));
    const QString melding =
        QStringLiteral("Stirwen kan het bestand Tweeling.stw niet hernoemen in Tweeling.stwf, omdat het "
                       "laatstgenoemde bestand al "
                       "aanwezig is.\r\n\r\nHernoem één van de beide bestanden en probeer het dan opnieuw.");
    EXPECT_EQ(m_meldingen, QStringList{melding});
    // The text can be asked for without opening anything and is the same one the opening shows.
    // For a path that already has the new extension it is empty, as the last line checks.
    EXPECT_EQ(BestandOpenen::TweelingMelding(oud), melding);
    EXPECT_TRUE(QFileInfo::exists(oud));
    EXPECT_EQ(m_dir.Read(QStringLiteral("Tweeling.stwf")), QByteArray("nieuw"));
    // The tree that was open stays open.
    ASSERT_NE(w.Boom(), nullptr);
    EXPECT_EQ(w.Boom()->Paden().Container(), open);
    EXPECT_TRUE(BestandOpenen::TweelingMelding(tweeling).isEmpty());
}

TEST_F(BestandOpenenTest, OlderTreeIsRenamedToTheNewExtensionAndOpened)
{
    const QString nieuw = BewaardeBoom(QStringLiteral("Ouder.stwf"), 3);
    const QString oud = m_dir.FilePath(QStringLiteral("Ouder.stw"));
    // BewaardeBoom leaves a finished file, so giving it the old extension is enough to get an
    // older tree with valid contents and no twin beside it.
    ASSERT_TRUE(QFile::rename(nieuw, oud));
    TFrmPersoon& w = Venster();
    ASSERT_TRUE(BestandOpenen::OpenBestand(w, oud, true));
    EXPECT_FALSE(QFileInfo::exists(oud));
    EXPECT_EQ(w.Boom()->Paden().Container(), nieuw);
    // Both settings must hold the new name. The old one no longer exists after the renaming, so a
    // stored old path would lead nowhere at the next start.
    EXPECT_EQ(ProgramSettings.Path.FileHistory[0], nieuw);
    EXPECT_EQ(ProgramSettings.Main.Recent, nieuw);
}

TEST_F(BestandOpenenTest, MissingFileIsReportedAndChangesNothing)
{
    const QString weg = m_dir.FilePath(QStringLiteral("Nergens.stwf"));
    LogCapture log;
    TFrmPersoon& w = Venster();
    EXPECT_FALSE(BestandOpenen::OpenBestand(w, weg, true));
    EXPECT_EQ(m_meldingen, QStringList{QStringLiteral("Bestand bestaat niet")});
    // The user sees a short message without the path; the log is where the full path can be found.
    EXPECT_TRUE(log.Contains(QStringLiteral("Bestand openen: [FOUT] Bestand ") + weg +
                                    QStringLiteral(" bestaat niet.")));
    EXPECT_TRUE(ProgramSettings.Path.FileHistory[0].isEmpty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("[Proef] Geen stamboom open"));
}

TEST_F(BestandOpenenTest, TreeThatCannotBeReadIsReportedAndLeavesNoTree)
{
    // A folder stands where the tree file should be: the tree cannot read it.
    const QString pad = m_dir.MakeDir(QStringLiteral("Map.stwf"));
    TFrmPersoon& w = Venster();
    EXPECT_FALSE(BestandOpenen::OpenBestand(w, pad, true));
    EXPECT_EQ(w.Boom(), nullptr);
    EXPECT_FALSE(m_meldingen.isEmpty());
    // An opening that fails halfway must undo what it switched while it was busy, or the window
    // would stay disabled or keep behaving as if it were being filled.
    EXPECT_TRUE(w.isEnabled());
    EXPECT_FALSE(TFrmPersoon::Vullen);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("[Proef] Geen stamboom open"));
}

TEST_F(BestandOpenenTest, ArchiveIsNotOpenedWhileNoRestoreIsAvailable)
{
    const QString archief = m_dir.WriteText(QStringLiteral("Kopie.qix"), QStringLiteral("zip"));
    TFrmPersoon& w = Venster();
    // What counts here is that the call fails and leaves a usable window without a tree; the
    // messages are not checked.
    EXPECT_FALSE(BestandOpenen::OpenBestand(w, archief, true));
    EXPECT_EQ(w.Boom(), nullptr);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_FALSE(TFrmPersoon::Vullen);
}

// The restore of a backup archive with its steps as a test gives them: the
// restore makes the chosen tree file and its log by copying a saved tree.
class HerstelTest : public BestandOpenenTest
{
protected:
    void SetUp() override
    {
        BestandOpenenTest::SetUp();
        m_doel = m_dir.MakeDir(QStringLiteral("doel"));
        // A real saved tree, which the restore step copies into place. The archive made below
        // holds just three letters, since the steps given here do not unpack it.
        m_bron = BewaardeBoom(QStringLiteral("Bron.stwf"), 3);
        m_archief = m_dir.WriteText(QStringLiteral("Kopie.qix"), QStringLiteral("zip"));
    }

    // entry: the archive's tree entry; gekozen: the chosen tree file's name.
    void ZetStappen(const QString& entry, const QString& gekozen,
                    HoofdvensterDelen::TerugzetStappen::Uitkomst uitkomst =
                        HoofdvensterDelen::TerugzetStappen::Uitkomst::Gelukt)
    {
        // The steps run long after this function has returned. They therefore hold copies of the
        // names and the outcome, and reach the folders through this, which stays alive for the
        // whole test.
        HoofdvensterDelen::TerugzetStappen s;
        s.dialoog = [this, gekozen](TFrmPersoon&, const HoofdvensterDelen::TerugzetVoorstel& v) {
            // Keeps what the program proposed, so that a test can check it after the opening, and
            // then answers with a choice of its own.
            m_voorstel = v;
            HoofdvensterDelen::TerugzetKeuze k;
            k.stamboom = m_doel + QLatin1Char('/') + gekozen;
            k.materiaalMap = m_dir.FilePath(QStringLiteral("materiaal/"));
            k.stamboomGekozen = true;
            k.materiaalGekozen = true; // the material box ticked: the folder is taken over
            return std::optional(k);
        };
        s.voorbereiden = [](const QString&, const HoofdvensterDelen::TerugzetKeuze&) { return true; };
        s.boomNaamInArchief = [entry](const QString&) { return entry; };
        s.terugzetten = [this, entry, uitkomst](const QString&, const HoofdvensterDelen::TerugzetKeuze& k) {
            // An archive's entry that leads out of the folder is never written.
            if (!entry.isEmpty() && !entry.contains(QLatin1Char('/')) &&
                uitkomst == HoofdvensterDelen::TerugzetStappen::Uitkomst::Gelukt) {
                // QFile::copy does not overwrite an existing file but fails, so the target is
                // removed first.
                QFile::remove(k.stamboom);
                QFile::copy(m_bron, k.stamboom);
                // The log takes the name of the chosen file and not that of the archive's entry:
                // for Nieuw.stwf it becomes Nieuw.log.
                m_dir.WriteText(QStringLiteral("doel/") + QFileInfo(k.stamboom).completeBaseName() +
                                    QStringLiteral(".log"),
                                QStringLiteral("log"));
            }
            // Reports the outcome even when nothing was written. With an entry such as
            // "../Bron.stwf" it says Gelukt while the chosen file does not exist, so the opening
            // has to notice that by itself.
            return uitkomst;
        };
        m_hoofdvensterDiensten->Terugzetten = std::move(s);
    }

    QString m_doel, m_bron, m_archief;
    HoofdvensterDelen::TerugzetVoorstel m_voorstel;
};

// The restored tree opens under the chosen name; the file with the archive's
// tree name in that folder belongs to another tree and is never touched.
TEST_F(HerstelTest, RestoredTreeOpensUnderTheChosenNameAndTheSameNamedFileStays)
{
    ZetStappen(QStringLiteral("Oud.stwf"), QStringLiteral("Nieuw.stwf"));
    const QString inDeWeg = m_dir.WriteText(QStringLiteral("doel/Oud.stwf"), QStringLiteral("in de weg"));
    TFrmPersoon& w = Venster();
    ASSERT_TRUE(BestandOpenen::OpenBestand(w, m_archief, true));
    // The proposal is the trees folder with the archive's own base name: Kopie.qix gives
    // Kopie.stwf.
    EXPECT_EQ(m_voorstel.stamboom, nsStirwenFolder::TreesFolder() + QStringLiteral("Kopie.stwf"));
    const QString nieuw = m_doel + QStringLiteral("/Nieuw.stwf");
    EXPECT_EQ(w.Boom()->Paden().Container(), nieuw);
    EXPECT_EQ(ProgramSettings.Path.FileHistory[0], nieuw);
    EXPECT_TRUE(QFileInfo::exists(m_doel + QStringLiteral("/Nieuw.log")));
    // The old text proves that the file was neither overwritten nor replaced. The two checks after
    // it rule out a log under the archive's name and a file called Oud.stwf0 beside it.
    EXPECT_EQ(m_dir.Read(QStringLiteral("doel/Oud.stwf")), QByteArray("in de weg"));
    EXPECT_FALSE(QFileInfo::exists(m_doel + QStringLiteral("/Oud.log")));
    EXPECT_FALSE(QFileInfo::exists(inDeWeg + QLatin1Char('0')));
    EXPECT_NE(w.Persoon(), nullptr);
    // The folder chosen in the dialog ends up in the settings of the restored tree, because
    // materiaalGekozen was set.
    EXPECT_EQ(nsStamboomSettings::Settings().Path, m_dir.FilePath(QStringLiteral("materiaal/")));
}

TEST_F(HerstelTest, ArchiveWithoutATreeEntryNeverRenamesTheTargetFolder)
{
    // The two cases are an archive without a tree entry and one whose entry leads out of the
    // target folder. In both, the restore step writes nothing and still reports success.
    for (const QString entry : {QString(), QStringLiteral("../Bron.stwf")}) {
        SCOPED_TRACE(entry.toStdString());
        ZetStappen(entry, QStringLiteral("Gekozen.stwf"));
        m_meldingen.clear();
        TFrmPersoon& w = Venster();
        EXPECT_FALSE(BestandOpenen::OpenBestand(w, m_archief, true));
        ASSERT_FALSE(m_meldingen.isEmpty());
        // Only the last message is fixed; others may come before it.
        EXPECT_EQ(m_meldingen.back(), QStringLiteral("Het openen van de veiligheidskopie is niet gelukt."));
        EXPECT_TRUE(QFileInfo(m_doel).isDir());
        // With an empty entry, a path made of the folder and the entry's name is the folder
        // itself, so renaming by adding a 0 would move the whole folder. This checks that no such
        // folder has appeared.
        EXPECT_FALSE(QFileInfo::exists(m_doel + QLatin1Char('0')));
        // Seen from the target folder, "../Bron.stwf" is precisely this file.
        EXPECT_TRUE(QFileInfo::exists(m_bron)) << "nothing outside the target folder is touched";
        EXPECT_TRUE(w.isEnabled());
    }
}

TEST_F(HerstelTest, ArchiveOfAnOlderGenerationIsRefusedAndTheSameNamedFileStays)
{
    // With this outcome the step copies nothing, so the file in the way must survive the refusal
    // with its contents as they were.
    ZetStappen(QStringLiteral("Oud.stwf"), QStringLiteral("Nieuw.stwf"),
               HoofdvensterDelen::TerugzetStappen::Uitkomst::OudeGeneratie);
    m_dir.WriteText(QStringLiteral("doel/Oud.stwf"), QStringLiteral("in de weg"));
    TFrmPersoon& w = Venster();
    EXPECT_FALSE(BestandOpenen::OpenBestand(w, m_archief, true));
    EXPECT_TRUE(m_meldingen.contains(QStringLiteral("Open deze veiligheidskopie in Stirwen 6 of een eerdere versie.")));
    EXPECT_FALSE(QFileInfo::exists(m_doel + QStringLiteral("/Oud.stwf0")));
    EXPECT_EQ(m_dir.Read(QStringLiteral("doel/Oud.stwf")), QByteArray("in de weg"));
    EXPECT_EQ(w.Boom(), nullptr);
}

// ---- the progress window of an opening

namespace {

// What the progress window showed while a tree opened: the program's own bar,
// watched from outside.
struct VoortgangOpname
{
    int gemaakt = 0;
    bool getoond = false;
    QString titel;
    // Starts at -1, like laatsteWaarde, so that "nothing reported" differs from a reported 0.
    int maximum = -1;
    int stappen = 0;
    int laatsteWaarde = -1;
};

// Wraps the real bar: each call is passed on first and the progress window is read after it, so
// the record holds what the user would see and not what was asked for. The watcher owns the real
// bar, which is destroyed together with it.
class Waarnemer : public BoomVoortgang
{
public:
    // The real bar has been made by the time this runs, so the window it shows can be inspected at
    // once in the body.
    Waarnemer(std::unique_ptr<BoomVoortgang> echt, VoortgangOpname& opname)
        : m_echt(std::move(echt)), m_opname(opname)
    {
        ++m_opname.gemaakt;
        m_opname.getoond = ProgressWindow().isVisible();
        m_opname.titel = ProgressWindow().windowTitle();
    }
    void ZetMaximum(int maximum) override
    {
        m_echt->ZetMaximum(maximum);
        m_opname.maximum = ProgressWindow().pbTotaal->maximum();
    }
    void Stap() override
    {
        m_echt->Stap();
        ++m_opname.stappen;
        m_opname.laatsteWaarde = ProgressWindow().pbTotaal->value();
    }

private:
    std::unique_ptr<BoomVoortgang> m_echt;
    // A reference to a record in the fixture, because the bar is already gone when the test looks
    // at the results.
    VoortgangOpname& m_opname;
};

class OpenVoortgangTest : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        // The base set-up must have filled in the hooks before one of them can be taken over.
        BoomVensterFixture::SetUp();
        // The bar the program installed at start-up, watched.
        m_echt = m_hoofdvensterDiensten->MaakVoortgang;
        // Calling an empty std::function throws, so the test stops here if no maker was installed.
        ASSERT_TRUE(m_echt);
        // The earlier maker was copied to m_echt above. Calling the hook itself from this lambda
        // would call the lambda again without end.
        m_hoofdvensterDiensten->MaakVoortgang = [this](const QString& titel) -> std::unique_ptr<BoomVoortgang> {
            return std::make_unique<Waarnemer>(m_echt(titel), m_opname);
        };
    }

    // A member and not a local of SetUp, since the lambda uses it whenever a tree is opened later
    // on.
    BestandOpenen::VoortgangMaker m_echt;
    VoortgangOpname m_opname;
};

} // namespace

TEST_F(OpenVoortgangTest, OpeningShowsTheWindowWithItsCaptionRunsTheBarTo38AndHidesIt)
{
    const QString pad = BewaardeBoom(QStringLiteral("Voortgang.stwf"), 12);
    ASSERT_FALSE(pad.isEmpty());
    TFrmPersoon& w = Venster();
    w.show();
    ASSERT_TRUE(BestandOpenen::OpenBestand(w, pad, true));
    ASSERT_NE(w.Boom(), nullptr);
    EXPECT_EQ(m_opname.gemaakt, 1);
    EXPECT_TRUE(m_opname.getoond);
    EXPECT_EQ(m_opname.titel, QStringLiteral("Open Voortgang.stwf"));
    EXPECT_EQ(m_opname.maximum, 38);
    // Steps, maximum and last value are checked apart. A step too few would leave the bar short of
    // its end, while one too many would show in the count although a full bar cannot move further.
    EXPECT_EQ(m_opname.stappen, 38);
    EXPECT_EQ(m_opname.laatsteWaarde, 38);
    EXPECT_FALSE(ProgressWindow().isVisible());
    // Reading the text stores again later moves no bar of the opening.
    ASSERT_TRUE(w.Boom()->VerwerpGeheugen());
    EXPECT_EQ(m_opname.stappen, 38);
}

TEST_F(OpenVoortgangTest, EveryFailedOrRefusedOpeningHidesTheWindow)
{
    const QString echt = BewaardeBoom(QStringLiteral("Echt.stwf"), 20);
    ASSERT_FALSE(echt.isEmpty());
    QFile::setPermissions(echt, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytes = m_dir.Read(QStringLiteral("Echt.stwf"));
    ASSERT_FALSE(bytes.isEmpty());
    const struct
    {
        const char* wat;
        // Makes the file only when its case is reached and returns its path.
        std::function<QString()> maak;
    } gevallen[] = {
        {"a tree cut in half",
         [&] { return m_dir.Write(QStringLiteral("Half.stwf"), bytes.left(bytes.size() / 2)); }},
        {"not a tree file", [&] { return m_dir.Write(QStringLiteral("Tekst.stwf"), QByteArray(3000, 'x')); }},
        {"a folder in the tree file's place", [&] { return m_dir.MakeDir(QStringLiteral("Map.stwf")); }},
    };
    TFrmPersoon& w = Venster();
    w.show();
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.wat);
        // The record collects over all openings of the test; without this the second case would
        // count two bars. Assigning keeps the object in place, so references to it stay valid.
        m_opname = {};
        const QString pad = g.maak();
        EXPECT_FALSE(BestandOpenen::OpenBestand(w, pad, true));
        EXPECT_EQ(w.Boom(), nullptr);
        // Even a path that turns out to be no tree gets its bar first, so the hiding below is
        // tested on a window that was really shown.
        EXPECT_EQ(m_opname.gemaakt, 1);
        EXPECT_TRUE(m_opname.getoond);
        EXPECT_EQ(m_opname.titel, QStringLiteral("Open ") + QFileInfo(pad).fileName());
        EXPECT_FALSE(ProgressWindow().isVisible());
    }
}

// Without a browser the donation item gives the address in a message instead of
// doing nothing visible.
TEST_F(BestandOpenenTest, DonationWithoutABrowserGivesTheAddress)
{
    TFrmPersoon& w = Venster();
    auto* doneer = qobject_cast<QAction*>(w.Control(QStringLiteral("MenuDoneer")));
    ASSERT_NE(doneer, nullptr);
    // Takes the place of the system's way to open an address and answers that it failed, as on a
    // machine without a browser.
    ShellOpenRecorder shell(false);
    m_meldingen.clear();
    doneer->trigger();
    EXPECT_EQ(shell.Calls(), QStringList{QStringLiteral("https://www.stirwen.nl/doneer")});
    EXPECT_EQ(m_meldingen,
              QStringList{QStringLiteral("Er is geen webbrowser gevonden om de pagina te openen. U kunt "
                                         "doneren via https://www.stirwen.nl/doneer")});
    // The same command with an opening that succeeds must stay silent, so the message depends on
    // the answer and not on the command.
    shell.SetAnswer(true);
    m_meldingen.clear();
    doneer->trigger();
    EXPECT_TRUE(m_meldingen.isEmpty());
}

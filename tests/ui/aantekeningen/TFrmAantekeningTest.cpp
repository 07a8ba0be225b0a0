/*
 * Tests the notes window against real files: a test writes a notes tree, opens the window on it
 * with Toon, works the tree list and the memo, and then reads the file and the text store back.
 * The file holds titles, levels and text numbers, while the texts live in the store of the tree.
 * Edits reach the file when a note is left, renamed, added or deleted, or when the window hides,
 * so the steps of a test follow that order. The window adds the categories of rubriek.dat that the
 * notes lack, and these count in the indices and totals expected here.
 */
#include "AantekeningBoomFixture.h"

#include "base/nsStringTool.h"
#include "support/KeyPress.h"
#include "support/MouseClick.h"
#include "support/QtPrinters.h"
#include "support/TextBytes.h"
#include "tree/BoomVoortgang.h"
#include "ui/aantekeningen/Rubrieken.h"
#include "ui/aantekeningen/TFrmAantekening.h"
#include "ui/WindowLayer.h"
#include "ui/aantekeningen/TdlgDateTime.h"
#include "ui/rapporten/RapportIntern.h"
#include "tree/StamboomOpslag.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Knoop = AantekeningBoom::Knoop;

// The nodes are listed from top to bottom with their level as the last value, so a node of level 1
// belongs to the nearest node of level 0 above it. The order of the list is therefore part of the
// tree.
AantekeningBoom Notities(std::initializer_list<Knoop> knopen)
{
    AantekeningBoom b;
    for (const Knoop& k : knopen)
        b.VoegToeAanEinde(k);
    return b;
}

// Gives the top level only, in the order in which the window shows it. A note below another one
// never appears in it.
QStringList Bovenste(const QTreeWidget* lijst)
{
    QStringList titels;
    for (int i = 0; i < lijst->topLevelItemCount(); ++i)
        titels << lijst->topLevelItem(i)->text(0);
    return titels;
}

// Searches all levels with an exact match on capitals, and gives the first match or null. Titles
// within one test should differ, or the wrong node may be taken.
QTreeWidgetItem* Zoek(const QTreeWidget* lijst, const QString& titel)
{
    const auto gevonden = lijst->findItems(titel, Qt::MatchExactly | Qt::MatchRecursive);
    return gevonden.isEmpty() ? nullptr : gevonden.first();
}

// Several rounds, since a handled event can post another that only a later round delivers, such as
// the end of a rename or a close.
void Verwerk()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

class TFrmAantekeningTest : public AantekeningBoomFixture
{
protected:
    void TearDown() override
    {
        // The window points to the tree and to the question hook's surroundings, so it goes before
        // the base fixture clears them.
        venster.reset();
        AantekeningBoomFixture::TearDown();
    }
    // Makes the window on the first call and shows the same one again on later calls, so a
    // reference to it stays valid after hide(). A test that wants a window reading everything anew
    // resets venster first, which ends the references it had.
    TFrmAantekening& Toon()
    {
        if (!venster) venster = std::make_unique<TFrmAantekening>(nullptr);
        venster->ZetStamboom(boom.get());
        venster->show();
        Verwerk();
        return *venster;
    }
    // A rename through the tree's own editor, ended with Enter.
    void Hernoem(QTreeWidgetItem* node, const QString& titel)
    {
        venster->tlList->setCurrentItem(node);
        venster->tlList->editItem(node);
        // The editor is a line edit that exists inside the list only during a rename. Not finding
        // one therefore also serves other tests as proof that no rename began.
        auto* editor = venster->tlList->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << "no editor for " << node->text(0).toStdString();
        editor->setText(titel);
        PressKey(editor, Qt::Key_Return);
        Verwerk();
    }

    std::unique_ptr<TFrmAantekening> venster;
};

// ---- categories

struct RubriekGeval
{
    const char* naam;
    // False means that there is no rubriek.dat at all, which differs from a file without bytes:
    // the first gives the standard categories, the second none.
    bool bestaat;
    QByteArray bytes;
    QStringList categorieen;
};

TEST_F(TFrmAantekeningTest, WithoutNotesTheWindowShowsExactlyTheCategoriesAndLeavesAnExistingFileAlone)
{
    const QStringList standaard = Rubrieken::Standaard();
    // The encodings are told apart by their marks, and bytes without a mark are read as
    // Windows-1252, where E9 is é. The last file is one byte over the limit and is not used, so
    // the standard list appears. The UTF-8 literal is cut in two because an e right after \xAB
    // would be read as one more hexadecimal digit.
    const RubriekGeval gevallen[] = {
        {"missing", false, {}, standaard},
        {"windows-1252",
         true,
         QByteArray("Caf\xE9\r\nAdressen\r\n"),
         {QStringLiteral("Café"), QStringLiteral("Adressen")}},
        {"utf-16 with mark",
         true,
         kUtf16LeBom + Utf16Le(QStringLiteral("Één\r\nTwee\r\n")),
         {QStringLiteral("Één"), QStringLiteral("Twee")}},
        {"utf-8 with mark",
         true,
         QByteArray("\xEF\xBB\xBFRe\xC3\xAB"
                    "el\r\n"),
         {QStringLiteral("Reëel")}},
        {"empty", true, QByteArray(), {}},
        {"over 1 MiB", true, QByteArray(Rubrieken::kMaxBestand + 1, 'x'), standaard},
    };
    for (const RubriekGeval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        const QString pad = map.FilePath(QStringLiteral("rubriek.dat"));
        // Every case starts without the files of the one before, since the window itself writes a
        // missing rubriek.dat.
        QFile::remove(pad);
        if (g.bestaat) map.Write(QStringLiteral("rubriek.dat"), g.bytes);
        QFile::remove(NotitieBestand());
        venster.reset();
        TFrmAantekening& v = Toon();
        EXPECT_EQ(v.Categorieen(), g.categorieen);
        QStringList verwacht = g.categorieen;
        // Categorieen keeps the order of the file, but the list is sorted by title without regard
        // to capitals. Café and Adressen in the file thus show as Adressen, Café.
        std::sort(verwacht.begin(), verwacht.end(), [](const QString& a, const QString& b) {
            return nsStringTool::CompareText(a, b, nsStringTool::CompareIgnoreCase) < 0;
        });
        EXPECT_EQ(Bovenste(v.tlList), verwacht);
        for (int i = 0; i < v.tlList->topLevelItemCount(); ++i) {
            // Text number 0 means a note without text, so a category that was only added has
            // nothing in the store.
            EXPECT_EQ(TFrmAantekening::TekstNr(v.tlList->topLevelItem(i)), 0);
            EXPECT_EQ(v.tlList->topLevelItem(i)->childCount(), 0);
        }
        // Only a missing file is written, with the standard list. An existing one stays byte for
        // byte as it was, even when it was too large to be used.
        EXPECT_EQ(ReadFileBytes(pad), g.bestaat ? g.bytes : Rubrieken::StandaardBytes());
        v.hide();
    }
    // The loop compares the window with Rubrieken itself and would follow any change there. This
    // literal pins the titles, their order and the line ends.
    EXPECT_EQ(Rubrieken::StandaardBytes(),
              QByteArray("Aantekeningen\r\nBronnen\r\nContacten\r\nLogboek\r\nTe doen\r\nWebpagina's\r\n"));
}

// A category is recognised by its title at any depth. The window then adds no second Logboek at
// the top, and the note below Map is protected like a category: it can be neither renamed nor
// deleted.
TEST_F(TFrmAantekeningTest, ASubNoteTitledLikeACategoryIsThatCategory)
{
    SchrijfNotities(
        Notities({{QStringLiteral("Map"), 0, true, 0}, {QStringLiteral("Logboek"), Tekst("log"), false, 1}}));
    TFrmAantekening& v = Toon();
    EXPECT_EQ(Bovenste(v.tlList).count(QStringLiteral("Logboek")), 0);
    QTreeWidgetItem* log = Zoek(v.tlList, QStringLiteral("Logboek"));
    ASSERT_NE(log, nullptr);
    v.tlList->setCurrentItem(log);
    EXPECT_FALSE(v.ButTekstVerwijderen->isEnabled());
    EXPECT_FALSE(v.Naamwijzigen1->isEnabled());
    // Asks for the rename directly, past the disabled menu entry, to show that the item itself
    // refuses an editor.
    v.tlList->editItem(log);
    EXPECT_EQ(v.tlList->findChild<QLineEdit*>(), nullptr);
    // Called directly because the button is disabled. The handler has to stop by itself, before it
    // even asks the question.
    v.ButTekstVerwijderenClick();
    EXPECT_TRUE(meldingen.isEmpty());
    // The same pointer, so the node was left in place and not removed and made again.
    EXPECT_EQ(Zoek(v.tlList, QStringLiteral("Logboek")), log);
}

// ---- renaming

TEST_F(TFrmAantekeningTest, RenamingFollowsTheReservedNames)
{
    // The reserved names are the categories, compared with their capitals: Logboek is refused and
    // the old title comes back, while logboek is accepted. Te doen is refused too, although the
    // notes file does not contain it.
    struct Geval
    {
        const char* titel;
        const char* blijft;
        QStringList melding;
    } gevallen[] = {
        {"Logboek", "Oud", {QStringLiteral("Logboek is een gereserveerde naam.")}},
        {"Te doen", "Oud", {QStringLiteral("Te doen is een gereserveerde naam.")}},
        {"logboek", "logboek", {}},
        {"Nieuw", "Nieuw", {}},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.titel);
        // Written before a new window is made, so that each case starts from a note titled Oud and
        // not from the result of the case before.
        SchrijfNotities(
            Notities({{QStringLiteral("Aantekeningen"), 0, true, 0}, {QStringLiteral("Oud"), 0, false, 1}}));
        venster.reset();
        TFrmAantekening& v = Toon();
        meldingen.clear();
        Hernoem(Zoek(v.tlList, QStringLiteral("Oud")), QString::fromUtf8(g.titel));
        EXPECT_EQ(meldingen, g.melding);
        EXPECT_NE(Zoek(v.tlList, QString::fromUtf8(g.blijft)), nullptr);
        // The rename must be over after a refusal as well as after an accepted title.
        EXPECT_FALSE(v.Hernoemen());
        // An accepted title is stored at once.
        const AantekeningBoom opgeslagen = LeesNotities();
        // Guards the index below. Position 1 is the note under Aantekeningen, the only child in
        // the file.
        ASSERT_GE(opgeslagen.Aantal(), 2);
        EXPECT_EQ(opgeslagen[1].Titel, QString::fromUtf8(g.blijft));
        v.hide();
    }
}

// ---- storing and the file

TEST_F(TFrmAantekeningTest, AddingAndRenamingWriteTheLevelInTitleOrderAtOnce)
{
    SchrijfNotities(Notities({{QStringLiteral("Aantekeningen"), 0, true, 0},
                              {QStringLiteral("Beta"), 0, false, 1},
                              {QStringLiteral("Delta"), 0, false, 1}}));
    TFrmAantekening& v = Toon();
    // Reads the file anew on each call, so the checks see what was stored and not what the window
    // shows. Level 1 alone is taken, which leaves out the categories at level 0.
    const auto kinderen = [this] {
        const AantekeningBoom b = LeesNotities();
        QStringList titels;
        for (std::int32_t i = 0; i < b.Aantal(); ++i)
            if (b[i].Niveau == 1) titels << b[i].Titel;
        return titels;
    };
    // In an order that ignores capitals alfa comes before Beta, while by character code the
    // capital B would come first. The file must follow the order of the window.
    Hernoem(Zoek(v.tlList, QStringLiteral("Delta")), QStringLiteral("alfa"));
    EXPECT_EQ(kinderen(), (QStringList{QStringLiteral("alfa"), QStringLiteral("Beta")}));
    v.tlList->setCurrentItem(Zoek(v.tlList, QStringLiteral("Aantekeningen")));
    v.ButTekstToevoegenClick();
    // The new note gets its place by its provisional title, and < sorts before the letters. It is
    // in the file before the rename that follows has ended.
    EXPECT_EQ(kinderen(), (QStringList{QStringLiteral("<Nieuwe aantekening>"), QStringLiteral("alfa"),
                                       QStringLiteral("Beta")}));
    EXPECT_TRUE(v.Hernoemen()) << "adding starts a rename";
}

// Goes through renaming, adding, typing, deleting and collapsing in one sitting, then compares the
// file byte for byte with what the store makes of the expected tree. The notes list all six
// categories from the start, so the window adds none and the expected list can be read directly
// from the steps.
TEST_F(TFrmAantekeningTest, ARoundTripWritesWhatTheStoreWritesForTheArrangement)
{
    const std::int32_t a = std::int32_t(Tekst("tekst a"));
    const std::int32_t b = std::int32_t(Tekst("tekst b"));
    SchrijfNotities(Notities({{QStringLiteral("Aantekeningen"), 0, true, 0},
                              {QStringLiteral("Alfa"), a, false, 1},
                              {QStringLiteral("Beta"), b, true, 1},
                              {QStringLiteral("Kind"), a, false, 2},
                              {QStringLiteral("Bronnen"), 0, false, 0},
                              {QStringLiteral("Contacten"), 0, false, 0},
                              {QStringLiteral("Logboek"), 0, false, 0},
                              {QStringLiteral("Te doen"), 0, false, 0},
                              {QStringLiteral("Webpagina's"), 0, false, 0}}));
    TFrmAantekening& v = Toon();
    // Zeta now sorts after Beta, yet ends up as the only child because Beta is deleted further on.
    Hernoem(Zoek(v.tlList, QStringLiteral("Alfa")), QStringLiteral("Zeta"));
    v.tlList->setCurrentItem(Zoek(v.tlList, QStringLiteral("Bronnen")));
    v.ButTekstToevoegenClick();
    Verwerk();
    auto* editor = v.tlList->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "adding starts a rename";
    editor->setText(QStringLiteral("Archief"));
    PressKey(editor, Qt::Key_Return);
    Verwerk();
    // The added note is still the current one after its rename, so this text belongs to Archief.
    // Selecting Beta next is what stores it.
    v.Memo1->setPlainText(QStringLiteral("regel 1\nregel 2"));
    v.tlList->setCurrentItem(Zoek(v.tlList, QStringLiteral("Beta")));
    // The fixture answers the question with its default of 6, which the window takes as consent.
    // Kind goes along with Beta, and the question mentions the notes below for that reason.
    v.ButTekstVerwijderenClick();
    EXPECT_EQ(meldingen, QStringList{QStringLiteral(
                             "De aantekening Beta met onderliggende aantekeningen verwijderen?")});
    v.tlList->setCurrentItem(Zoek(v.tlList, QStringLiteral("Logboek")));
    v.tlList->currentItem()->setExpanded(false);
    // Hiding the window stores what is left, here the collapsed state and the final arrangement.
    v.hide();

    // The store has to give the number the window got for this same text, line ends included. A
    // second number for an equal text would make the byte comparison fail.
    const std::int32_t archief = std::int32_t(Tekst("regel 1\r\nregel 2"));
    const AantekeningBoom verwacht = Notities({{QStringLiteral("Aantekeningen"), 0, true, 0},
                                               {QStringLiteral("Zeta"), a, false, 1},
                                               {QStringLiteral("Bronnen"), 0, true, 0},
                                               {QStringLiteral("Archief"), archief, false, 1},
                                               {QStringLiteral("Contacten"), 0, false, 0},
                                               {QStringLiteral("Logboek"), 0, false, 0},
                                               {QStringLiteral("Te doen"), 0, false, 0},
                                               {QStringLiteral("Webpagina's"), 0, false, 0}});
    // Bronnen was written with its flag false and is expected with true, because it gained a child
    // that was opened for the rename.
    EXPECT_EQ(ReadFileBytes(NotitieBestand()), AantekeningFile::Bytes(verwacht));
    // The deleted notes' texts stay in the store.
    EXPECT_EQ(TekstVan(b), QStringLiteral("tekst b"));

    // Shows the same window again, so v is still valid. Reading the stored file back must give the
    // expected tree and must not count as a change.
    Toon();
    EXPECT_EQ(v.Arrangement(), verwacht);
    EXPECT_FALSE(v.Gewijzigd());
}

// As the window layer installs it, the notes window that exists counts with
// the tree's change marks: an edit marks the tree changed, and clearing the
// tree's marks clears the window's.
TEST_F(TFrmAantekeningTest, TheWindowsChangedFlagCountsWithTheTreesChangeMarks)
{
    // Without this call the tree does not know of the window, and the marks of the two would not
    // be joined.
    InstalleerWindowLayer();
    SchrijfNotities(Notities({{QStringLiteral("Aantekeningen"), 0, true, 0}, {QStringLiteral("Een"), 0, false, 1}}));
    TFrmAantekening& v = Toon();
    v.tlList->setCurrentItem(Zoek(v.tlList, QStringLiteral("Een")));
    // Comes after the preparations, which add texts and files of their own, so that any mark found
    // later stems from the edit.
    boom->SetAllFilesDirty(false);
    ASSERT_FALSE(v.Gewijzigd());
    ASSERT_FALSE(boom->IsGewijzigd());
    v.Memo1->setPlainText(QStringLiteral("nieuw"));
    EXPECT_TRUE(v.Gewijzigd());
    EXPECT_TRUE(boom->IsGewijzigd());
    // The edit still sits in the memo and no store was touched, so the window is the only name in
    // the list. The space at the end belongs to the format, in which each name is followed by one.
    EXPECT_EQ(boom->GewijzigdeBestanden(), QStringLiteral("FrmAantekening "));
    boom->SetAllFilesDirty(false);
    EXPECT_FALSE(v.Gewijzigd());
    EXPECT_FALSE(boom->IsGewijzigd());
    // The link works in this direction too: marking everything changed also marks the window,
    // though nothing was typed.
    boom->SetAllFilesDirty(true);
    EXPECT_TRUE(v.Gewijzigd());
    boom->SetAllFilesDirty(false);
}

// Another tree open beside the one the window shows (an import's, a copy's):
// its marks are its own. Its change marks do not count the window's edit, and
// clearing them (as its save and its close do) leaves the edit counted, so
// that the window still stores it.
TEST_F(TFrmAantekeningTest, AnotherTreesMarksLeaveTheWindowsEditAlone)
{
    InstalleerWindowLayer();
    SchrijfNotities(Notities({{QStringLiteral("Aantekeningen"), 0, true, 0}, {QStringLiteral("Een"), 0, false, 1}}));
    // No closing window: nothing but the other tree's marks may touch the flag.
    const auto geenVenster = [](const QString&) { return std::unique_ptr<BoomVoortgang>(); };
    const QString pad = tmp.path() + QStringLiteral("/Ander.stwf");
    {
        // Made and destroyed within the block, so the container is complete on disk before it is
        // opened as the second tree.
        Stamboom nieuw(nullptr, true);
        nieuw.ZetSluitVenster(geenVenster);
        ASSERT_TRUE(nieuw.BoomNieuw(pad, QString()));
    }
    Stamboom ander(nullptr, true);
    ander.ZetSluitVenster(geenVenster);
    ASSERT_TRUE(ander.BoomOpenen(pad, false));
    TFrmAantekening& v = Toon();
    v.tlList->setCurrentItem(Zoek(v.tlList, QStringLiteral("Een")));
    // Clears the tree shown in the window before the edit, so that its mark afterwards can come
    // only from the memo.
    boom->SetAllFilesDirty(false);
    v.Memo1->setPlainText(QStringLiteral("nieuw"));
    ASSERT_TRUE(v.Gewijzigd());
    EXPECT_TRUE(boom->IsGewijzigd());
    EXPECT_FALSE(ander.IsGewijzigd()) << "the window's edit is not the other tree's";
    // Here is the risk being tested: a clearing that reached every window would drop the flag, and
    // BewaarTekst would then have nothing to store.
    ander.SetAllFilesDirty(false);
    EXPECT_TRUE(v.Gewijzigd());
    EXPECT_TRUE(boom->IsGewijzigd());
    ander.BoomSluiten();
    EXPECT_TRUE(v.Gewijzigd());
    // Stores without leaving the note. The check then goes through the file to the text number and
    // from there to the store, so both have to be written.
    v.BewaarTekst();
    EXPECT_FALSE(v.Gewijzigd());
    const AantekeningBoom opgeslagen = LeesNotities();
    QString tekst;
    for (int i = 0; i < opgeslagen.Aantal(); ++i)
        if (opgeslagen[i].Titel == QStringLiteral("Een")) tekst = TekstVan(opgeslagen[i].TekstNr);
    EXPECT_EQ(tekst, QStringLiteral("nieuw"));
}

// The window the tree's change marks ask is one that exists, the latest made
// of those still there, in whatever order two windows go; none once both went.
TEST_F(TFrmAantekeningTest, TheWindowThatExistsIsNeverOneThatWentWhateverTheOrder)
{
    struct Geval
    {
        const char* naam;
        bool eersteGaatEerst;
    };
    for (const Geval& geval : {Geval{"the first made goes first", true}, Geval{"the last made goes first", false}}) {
        SCOPED_TRACE(geval.naam);
        // Made directly and not through Toon, so that these two are the only windows alive. The
        // check for null at the end of the round depends on that.
        auto eerste = std::make_unique<TFrmAantekening>(nullptr);
        auto tweede = std::make_unique<TFrmAantekening>(nullptr);
        // Taken while both windows live, as pointers to the base type that Huidig hands out. Each
        // is compared only as long as its window exists.
        const AantekeningVenster* const eersteVenster = eerste.get();
        const AantekeningVenster* const tweedeVenster = tweede.get();
        EXPECT_EQ(TFrmAantekening::Huidig(), tweedeVenster);
        if (geval.eersteGaatEerst) {
            eerste.reset();
            EXPECT_EQ(TFrmAantekening::Huidig(), tweedeVenster);
            tweede.reset();
        } else {
            // When the latest window goes, Huidig has to fall back on the earlier one. Remembering
            // just the last window made would give null or a dead pointer here.
            tweede.reset();
            EXPECT_EQ(TFrmAantekening::Huidig(), eersteVenster);
            eerste.reset();
        }
        EXPECT_EQ(TFrmAantekening::Huidig(), nullptr) << "a window that went is still handed out";
    }
}

TEST_F(TFrmAantekeningTest, LeavingANoteStoresItsTextAndEmptyingItNeverReleasesASharedText)
{
    // Both notes carry this one number, so the text has two users and emptying one note may not
    // take it from the other.
    const std::int32_t gedeeld = std::int32_t(Tekst("gedeeld"));
    SchrijfNotities(Notities({{QStringLiteral("Aantekeningen"), 0, true, 0},
                              {QStringLiteral("Een"), gedeeld, false, 1},
                              {QStringLiteral("Twee"), gedeeld, false, 1}}));
    TFrmAantekening& v = Toon();
    v.tlList->setCurrentItem(Zoek(v.tlList, QStringLiteral("Een")));
    EXPECT_EQ(v.Memo1->toPlainText(), QStringLiteral("gedeeld"));
    v.Memo1->clear();
    EXPECT_TRUE(v.Gewijzigd());
    // Selecting another note is what stores the emptied one. Its number becomes 0, which is how a
    // note without text is kept.
    v.tlList->setCurrentItem(Zoek(v.tlList, QStringLiteral("Twee")));
    EXPECT_EQ(TFrmAantekening::TekstNr(Zoek(v.tlList, QStringLiteral("Een"))), 0);
    v.Memo1->setPlainText(QStringLiteral("eerste\ntweede"));
    v.BewaarTekst();
    EXPECT_FALSE(v.Gewijzigd());

    const AantekeningBoom opgeslagen = LeesNotities();
    // Eight nodes: the three written above and the five standard categories that were not among
    // them. Aantekeningen comes first by title, so its children Een and Twee are at 1 and 2.
    ASSERT_EQ(opgeslagen.Aantal(), 8);
    EXPECT_EQ(opgeslagen[1].TekstNr, 0);
    EXPECT_EQ(TekstVan(opgeslagen[2].TekstNr), QStringLiteral("eerste\r\ntweede"));
    // By now neither note uses the text any more, and it still stands in the store under its old
    // number.
    EXPECT_EQ(TekstVan(gedeeld), QStringLiteral("gedeeld"));
}

TEST_F(TFrmAantekeningTest, ReadOnlyLocksTheMemoAndKeepsEveryTextNumber)
{
    const std::int32_t nummer = std::int32_t(Tekst("bewaard"));
    SchrijfNotities(Notities(
        {{QStringLiteral("Aantekeningen"), 0, true, 0}, {QStringLiteral("Notitie"), nummer, false, 1}}));
    // Taken before the mode is switched on and before the window opens, so the comparison at the
    // end covers opening, leaving and hiding alike.
    const QByteArray voor = ReadFileBytes(NotitieBestand());
    nsStirwen::ReadOnlyMode = true;
    TFrmAantekening& v = Toon();
    // Both calls are made by hand: the first locks the memo, the second sets the state of the
    // buttons.
    v.ApplyReadOnly(&v);
    v.ApplyEnabled();
    EXPECT_TRUE(v.Memo1->isReadOnly());
    EXPECT_FALSE(v.ButTekstToevoegen->isEnabled());
    EXPECT_FALSE(v.butDatum->isEnabled());
    // Selecting a plain note would normally enable deleting and renaming, so the buttons are
    // checked again after the selection.
    v.tlList->setCurrentItem(Zoek(v.tlList, QStringLiteral("Notitie")));
    EXPECT_FALSE(v.ButTekstVerwijderen->isEnabled());
    EXPECT_FALSE(v.Naamwijzigen1->isEnabled());
    // Text put in by the program still reaches the memo; nothing of it is stored.
    v.Memo1->setPlainText(QString());
    // Leaving the note and hiding the window are the two moments at which an edit is stored, and
    // both are tried with the emptied memo.
    v.tlList->setCurrentItem(Zoek(v.tlList, QStringLiteral("Aantekeningen")));
    v.hide();
    EXPECT_EQ(TFrmAantekening::TekstNr(Zoek(v.tlList, QStringLiteral("Notitie"))), nummer);
    // Nothing is written while the program is read-only.
    EXPECT_EQ(ReadFileBytes(NotitieBestand()), voor);
}

TEST_F(TFrmAantekeningTest, DamagedNotesFilesCloseTheWindowAndStayAsTheyWere)
{
    // Numbers in the notes file take four bytes with the lowest first: byte i holds the bits from
    // 8 times i on, so 1 becomes 01 00 00 00.
    const auto le32 = [](std::int32_t v) {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = char((std::uint32_t(v) >> (8 * i)) & 0xFF);
        return b;
    };
    // One node as the file holds it: the title length in bytes, the title in UTF-16, the text
    // number, the number of children and one closing byte. A length of 8 therefore stands for four
    // letters, and such a node takes 4 + 8 + 4 + 4 + 1 = 21 bytes.
    const auto knoop = [&](std::int32_t titel, std::int32_t tekst, std::int32_t kinderen) {
        return le32(titel) + Utf16Le(QString(titel / 2, QLatin1Char('a'))) + le32(tekst) + le32(kinderen) +
               QByteArray(1, '\1');
    };
    // A chain in which every node has one child and the last has none. Its numbers all agree, so
    // only the depth can be the reason to refuse it. A reader that called itself for each level
    // would need 100,000 nested calls.
    QByteArray diep = le32(100000);
    for (int i = 0; i < 100000; ++i)
        diep += le32(0) + le32(0) + le32(i + 1 < 100000 ? 1 : 0) + QByteArray(1, '\1');
    // Cutting at 10 bytes leaves the count, the title length and 2 of the 8 title bytes. The next
    // two cases lie about a length and a count, which must be checked before they are used for
    // reading or reserving memory.
    const struct
    {
        const char* naam;
        QByteArray bytes;
    } gevallen[] = {
        {"truncated", (le32(1) + knoop(8, 0, 0)).left(10)},
        {"negative title length", le32(1) + le32(-4) + le32(0) + le32(0) + QByteArray(1, '\0')},
        {"child count 2^31 - 1", le32(1) + knoop(2, 0, 0x7FFFFFFF)},
        {"100,000 levels deep", diep},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // Makes sure that the test can write its damaged bytes, whatever permissions the file was
        // left with.
        QFile::setPermissions(NotitieBestand(), QFile::ReadOwner | QFile::WriteOwner);
        WriteFileBytes(NotitieBestand(), g.bytes);
        venster.reset();
        meldingen.clear();
        TFrmAantekening& v = Toon();
        // The window closes itself after finding the damage, and this gives a close that was
        // posted the time to happen.
        Verwerk();
        EXPECT_FALSE(v.isVisible());
        EXPECT_EQ(meldingen, QStringList{QStringLiteral("Fout in aantekeningenbestand")});
        // A window that counted as changed would store its empty tree over the damaged file, and
        // with it whatever could still be recovered.
        EXPECT_FALSE(v.Gewijzigd());
        EXPECT_EQ(ReadFileBytes(NotitieBestand()), g.bytes);
    }
}

// ---- the date line and the print page

TEST_F(TFrmAantekeningTest, ShiftOnDatumInvoegenInsertsTodayWithoutTheCalendar)
{
    SchrijfNotities(
        Notities({{QStringLiteral("Aantekeningen"), 0, true, 0}, {QStringLiteral("Notitie"), 0, false, 1}}));
    TFrmAantekening& v = Toon();
    v.tlList->setCurrentItem(Zoek(v.tlList, QStringLiteral("Notitie")));
    v.Memo1->setPlainText(QStringLiteral("tekst"));
    // The fixture's source answers for the keyboard from this field, so no real key has to be
    // held.
    shift = ssShift;
    // A calendar that comes up anyway is closed and fails the test.
    bool kalender = false;
    QTimer wacht;
    // A modal calendar would keep the click below from returning. The timer still runs inside the
    // event loop of such a dialog, so it can close it and leave a plain failure instead of a
    // hanging test.
    QObject::connect(&wacht, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<TdlgDateTime*>(QApplication::activeModalWidget())) {
            kalender = true;
            d->reject();
        }
    });
    wacht.start(20);
    MouseClick(v.butDatum);
    EXPECT_FALSE(kalender);
    // The memo did not end in a line break, so one is put in before the date line, and another
    // after it leaves the cursor's next text on a line of its own.
    EXPECT_EQ(v.Memo1->toPlainText(), QStringLiteral("tekst\n") +
                                          TFrmAantekening::DatumRegel(QDate::currentDate()) +
                                          QStringLiteral("\n"));
    EXPECT_TRUE(v.Gewijzigd());
}

// QDate counts Monday as 1 and Sunday as 7. The cases include Sunday and Saturday, the two ends of
// a week that starts on Sunday, where a name taken one place off would show.
TEST(TFrmAantekeningDatum, TheDateLineNamesTheWeekdaySundayFirst)
{
    const struct
    {
        QDate datum;
        const char* dag;
    } gevallen[] = {{QDate(2026, 12, 13), "zondag"},
                    {QDate(2026, 12, 14), "maandag"},
                    {QDate(2026, 12, 16), "woensdag"},
                    {QDate(2026, 12, 19), "zaterdag"}};
    for (const auto& g : gevallen) {
        const QString regel = TFrmAantekening::DatumRegel(g.datum);
        EXPECT_TRUE(regel.startsWith(QLatin1Char('[') + QString::fromLatin1(g.dag) + QLatin1Char(' ')))
            << regel.toStdString();
        // The date follows the settings of the machine, so the expected text is made in the same
        // way and not written out.
        EXPECT_TRUE(
            regel.endsWith(QLocale::system().toString(g.datum, QLocale::ShortFormat) + QLatin1Char(']')));
    }
}

// The title and the memo are plain text that becomes part of an HTML page. Without escaping, a
// title such as <b>vet</b> would turn into markup and lose its brackets in print.
TEST_F(TFrmAantekeningTest, ThePrintPageEscapesTitleAndLines)
{
    SchrijfNotities(Notities(
        {{QStringLiteral("Aantekeningen"), 0, true, 0}, {QStringLiteral("<b>vet</b>"), 0, false, 1}}));
    TFrmAantekening& v = Toon();
    v.tlList->setCurrentItem(Zoek(v.tlList, QStringLiteral("<b>vet</b>")));
    v.Memo1->setPlainText(QStringLiteral("a < b & c\n<script>x</script>"));
    RapportIntern pagina(QStringLiteral("Aantekening"));
    v.SchrijfAfdruk(pagina);
    const QString html = pagina.Pagina();
    EXPECT_TRUE(html.contains(QStringLiteral("<p><i>&lt;b&gt;vet&lt;/b&gt;</i></p>"))) << html.toStdString();
    // Every line ends in a break, the last one too, and the characters <, > and & are replaced
    // before the breaks are added. In the other order the breaks would be escaped as well.
    EXPECT_TRUE(html.contains(QStringLiteral("a &lt; b &amp; c<br />&lt;script&gt;x&lt;/script&gt;<br />")));
    // The checks above find the escaped form once. These two make sure that the raw form does not
    // turn up elsewhere on the page.
    EXPECT_FALSE(html.contains(QStringLiteral("<b>vet")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<p><b>Aantekeningen behorende bij ") + boom->Naam() +
                              QStringLiteral("</b></p>")));
}

} // namespace

// ---- pictures

// Every node, read, added or a category, shows picture 0, and picture 1 while it
// is selected.
TEST_F(TFrmAantekeningTest, EveryNodeShowsPictureZeroAndPictureOneWhenSelected)
{
    // Map is not a category, so all six standard ones are added beside it. Together with the note
    // made below, this gives read, added and category nodes in one list.
    SchrijfNotities(Notities({{QStringLiteral("Map"), 0, true, 0}, {QStringLiteral("Notitie"), Tekst("x"), false, 1}}));
    TFrmAantekening& v = Toon();
    v.tlList->setCurrentItem(Zoek(v.tlList, QStringLiteral("Map")));
    v.ButTekstToevoegenClick();
    Verwerk();
    const QList<QPixmap> plaatjes = TFrmAantekening::KnoopPlaatjes();
    ASSERT_EQ(plaatjes.size(), 2);
    // Pixmaps cannot be compared directly, and images in different formats may differ although
    // they look alike. Both sides are therefore turned into the same format first.
    const auto beeld = [](const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_ARGB32); };
    // If the two pictures were equal, the check on the selected state would pass whatever the node
    // shows.
    EXPECT_NE(beeld(plaatjes[0]), beeld(plaatjes[1]));
    int knopen = 0;
    // The iterator visits the nodes at every depth, so the children of Map are checked too, and
    // the counter shows at the end that none was missed.
    for (QTreeWidgetItemIterator it(v.tlList); *it; ++it, ++knopen) {
        SCOPED_TRACE((*it)->text(0).toStdString());
        const QIcon icoon = (*it)->icon(0);
        ASSERT_FALSE(icoon.isNull());
        EXPECT_EQ(beeld(icoon.pixmap(plaatjes[0].size(), QIcon::Normal)), beeld(plaatjes[0]));
        EXPECT_EQ(beeld(icoon.pixmap(plaatjes[1].size(), QIcon::Selected)), beeld(plaatjes[1]));
    }
    // The categories, the two read and the one added.
    EXPECT_EQ(knopen, Rubrieken::Standaard().size() + 3);
}

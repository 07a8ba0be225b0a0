// The material window offscreen: the grid's headers and keys, SHIFT-clicks,
// the search boxes, the column chooser, Escape, the item pane (publish switch,
// description, linked persons) and the opening rule of its preview.

#include "ui/materiaal/TFrmMateriaal.h"

#include "ui/materiaal/MateriaalVensterBoom.h"
#include "support/ShellOpenRecorder.h"

#include "base/PathTools.h"
#include "media/MateriaalOrde.h"
#include "ui/FotoVlak.h"
#include "ui/StirwenForm.h"
#include "ui/TFrmFotoViewer.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/materiaal/MateriaalRooster.h"
#include "tree/StamboomOpslag.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using Nsprogrammasettings::ProgramSettings;

// Drives a real TFrmMateriaal over seven materials and reads the outcome back from the grid, the
// settings, the tree and the recorded messages. SetUp writes the files, stores and sorts the
// records and only then opens the window on that tree. Tests act through the window's own
// handlers: header clicks, the search timer, menus and key presses. Sorting reorders the tree's
// material list itself, so grid row r shows element r - 1. Because sorting moves rows and dragging
// moves columns, the helpers look up the present row or display position on each call.
class TFrmMateriaalTest : public MateriaalVensterBoom
{
protected:
    void SetUp() override
    {
        MateriaalVensterBoom::SetUp();
        // 1 Kaart.jpg, 2 kader.png, 3 rapport.pdf, 4 start.sh, 5 menu.desktop,
        // 6 uit.txt (a link out of the folder), 7 a.jpg.
        Beeld(QStringLiteral("Kaart.jpg"), "JPEG");
        Beeld(QStringLiteral("kader.png"));
        Bestand(QStringLiteral("rapport.pdf"), "%PDF-1.4");
        const QString programma = Bestand(QStringLiteral("start.sh"), "#!/bin/sh\n");
        // The execute right is added to the permissions the file already has, so that start.sh
        // really is a program that could run.
        QFile::setPermissions(programma, QFile::permissions(programma) | QFileDevice::ExeOwner);
        Bestand(QStringLiteral("menu.desktop"), "[Desktop Entry]\nExec=x\n");
        QFile buitenBestand(buiten.FilePath(QStringLiteral("geheim.txt")));
        ASSERT_TRUE(buitenBestand.open(QIODevice::WriteOnly));
        buitenBestand.write("x");
        buitenBestand.close();
        // The name lies in the material folder but the target lies in another temporary folder, so
        // only resolving the link shows that it leads out.
        ASSERT_TRUE(QFile::link(buitenBestand.fileName(), materiaal.FilePath(QStringLiteral("uit.txt"))));
        Beeld(QStringLiteral("a.jpg"), "JPEG");
        Materiaal(1, "Kaart.jpg", 0, true, "Kaart van Delft", {{1, true}});
        Materiaal(2, "kader.png", 0, true, "Lijst", {{1, true}, {2, false}});
        Materiaal(3, "rapport.pdf", 1, false, "<b>vet</b> & meer", {{2, false}});
        Materiaal(4, "start.sh", 1, false, "", {{3, false}});
        Materiaal(5, "menu.desktop", 1, false, "", {{3, false}});
        Materiaal(6, "uit.txt", 1, false, "", {{3, false}});
        Materiaal(7, "a.jpg", 0, false, "", {{1, false}, {3, false}});
        MateriaalOpnieuwOrdenen(*boom);
        venster = std::make_unique<TFrmMateriaal>(nullptr, boom.get());
        venster->resize(1000, 700);
        venster->FormShow();
        // Lets the pending layout and show events run, so that tests can read sizes and visibility
        // straight away.
        QApplication::processEvents();
    }
    // The window was given a plain pointer to the tree, so it is destroyed before the base fixture
    // takes its own things down.
    void TearDown() override
    {
        // A viewer belongs to the window and goes with it.
        venster.reset();
        MateriaalVensterBoom::TearDown();
    }

    TAdvStringGrid& Grid() { return *venster->GridMateriaal; }
    MateriaalRooster& Rooster() { return *venster->Rooster; }
    // The display position of a column.
    int Positie(std::int32_t kolom)
    {
        for (int p = 0; p < AantalMateriaalKolommen; ++p)
            if (ProgramSettings.MaterialList.Columns.ColumnOrder[p] == kolom) return p;
        // A column missing from the order gives -1, which is no valid grid column.
        return -1;
    }
    // Sort keys in order of rank. A key is the column number plus one, since 0 marks the end of
    // the list: the name column, number 3, appears as 4.
    std::vector<std::int32_t> Sleutels()
    {
        std::vector<std::int32_t> uit;
        for (std::int32_t s : ProgramSettings.MaterialList.Columns.ColumnSort) {
            if (s == 0) break;
            uit.push_back(s);
        }
        return uit;
    }
    QString Kop(std::int32_t kolom) { return Grid().DisplayText(Positie(kolom), 0); }
    QString Cel(std::int32_t kolom, int row) { return Grid().DisplayText(Positie(kolom), row); }
    void Klik(std::int32_t kolom, bool metShift)
    {
        // The base fixture hands this member to the window as the state of the Shift key. It is
        // reset after the click, so that later actions in the test count as made without Shift.
        shift = metShift ? ssShift : 0;
        Rooster().GridClickCell(0, Positie(kolom));
        shift = 0;
    }
    // Types into the k-th search box and lets the search run.
    void Zoek(int k, const QString& tekst)
    {
        // A failed ASSERT leaves only this helper, not the test that called it; it keeps the index
        // below within the list.
        ASSERT_LT(k, Rooster().Zoekvelden.size());
        Rooster().Zoekvelden[k]->setText(tekst);
        // Runs the search at once instead of waiting for the timer to expire.
        Rooster().TimerTimer();
    }
    // The material shown on the current row.
    std::int32_t Huidig()
    {
        const int row = Grid().Row();
        // On the header or without a current row the result is 0, which is none of the test's
        // material numbers.
        return row >= 1 ? boom->Materiaal[std::uint32_t(row - 1)]->Nummer : 0;
    }
    // As a click on the material's row: the current and only selected row.
    void Kies(std::int32_t nummer) { Grid().ZetRow(venster->RijVan(std::uint32_t(nummer))); }

    std::unique_ptr<TFrmMateriaal> venster;
};

TEST_F(TFrmMateriaalTest, TheDefaultsSortByNameWithOneBoxAndTheNumberHidden)
{
    EXPECT_EQ(Sleutels(), (std::vector<std::int32_t>{4}));
    // A sorted column has a bold header with the rank of its key; the other headers stay plain.
    EXPECT_EQ(Kop(KolomNaam), QStringLiteral("<b>Naam (1)</b>"));
    EXPECT_EQ(Kop(KolomOmschrijving), QStringLiteral("Omschrijving"));
    ASSERT_EQ(Rooster().Zoekvelden.size(), 1);
    EXPECT_TRUE(Rooster().Zoekvelden[0]->isVisible());
    // The box stands above the name column, the first display position.
    EXPECT_EQ(Positie(KolomNaam), 0);
    EXPECT_EQ(Rooster().Zoekvelden[0]->x(), 3);
    EXPECT_EQ(Grid().ColWidths(Positie(KolomNummer)), 0);
    // Seven materials and the header row.
    EXPECT_EQ(Grid().RowCount(), 8);
    EXPECT_EQ(venster->StatusPanelen[0]->text(), QStringLiteral("Bestanden: 7"));
    // Names compare without case: a, Kaart, kader, menu, rapport, start, uit.
    EXPECT_EQ(Orde(), (std::vector<std::int32_t>{7, 1, 2, 5, 3, 4, 6}));
    EXPECT_EQ(Cel(KolomNaam, 2), QStringLiteral("Kaart.jpg"));
    EXPECT_EQ(Cel(KolomType, 2), QStringLiteral(".jpg"));
    EXPECT_EQ(Cel(KolomKoppelingen, 1), QStringLiteral("2"));
    // Row 3 is kader.png, published for person 1 and withheld for person 2, so its cell carries
    // both marks.
    EXPECT_EQ(Cel(KolomPubliek, 3), QStringLiteral("- / \u2713"));
    // Markup in a description is shown as typed.
    EXPECT_EQ(Cel(KolomOmschrijving, 5), QStringLiteral("&lt;b&gt;vet&lt;/b&gt; &amp; meer"));
}

TEST_F(TFrmMateriaalTest, TheMarkAndCountColumnsAreCentredWhereverTheyStand)
{
    // Turns each centred display position back into its column number and sorts the result. The
    // outcome can then be compared with one fixed list, wherever the columns stand.
    const auto gecentreerd = [this] {
        std::vector<std::int32_t> uit;
        for (int p = 0; p < AantalMateriaalKolommen; ++p)
            if (Grid().ColAlignment(p) == Qt::Alignment(Qt::AlignHCenter))
                uit.push_back(ProgramSettings.MaterialList.Columns.ColumnOrder[p]);
        std::sort(uit.begin(), uit.end());
        return uit;
    };
    const std::vector<std::int32_t> midden{KolomPubliek, KolomBestaand, KolomKoppelingen};
    EXPECT_EQ(gecentreerd(), midden);
    // Moving "Koppelingen" to the front moves its centring along; the name
    // column it pushed aside stays at the left.
    Grid().horizontalHeader()->moveSection(Positie(KolomKoppelingen), 0);
    // Positie reads the settings, so this also shows that the move was stored there and not just
    // drawn.
    ASSERT_EQ(Positie(KolomKoppelingen), 0);
    EXPECT_EQ(gecentreerd(), midden);
    EXPECT_EQ(Grid().ColAlignment(Positie(KolomNaam)), Qt::Alignment(Qt::AlignLeft));
}

TEST_F(TFrmMateriaalTest, ShiftClicksAddAndRemoveKeysAndAPlainClickStartsAgain)
{
    struct Stap
    {
        const char* naam;
        std::int32_t kolom;
        bool shift;
        std::vector<std::int32_t> sleutels;
        int vakken;
    };
    // The steps build on each other: each starts from the keys the previous one left, the first
    // from the default {4}. There is one search box for each key, so the number of boxes follows
    // the number of keys.
    const Stap stappen[] = {
        {"shift on Omschrijving adds it", KolomOmschrijving, true, {4, 5}, 2},
        {"shift on Naam takes it out", KolomNaam, true, {5}, 1},
        {"shift on the only key changes nothing", KolomOmschrijving, true, {5}, 1},
        {"shift on Koppelingen adds it", KolomKoppelingen, true, {5, 8}, 2},
        {"a plain click on Type starts again", KolomType, false, {2}, 1},
    };
    for (const Stap& s : stappen) {
        SCOPED_TRACE(s.naam);
        Klik(s.kolom, s.shift);
        EXPECT_EQ(Sleutels(), s.sleutels);
        EXPECT_EQ(Rooster().Zoekvelden.size(), s.vakken);
    }
    // Type is now the only key. Kaart.jpg therefore comes before a.jpg below, although by name it
    // would follow.
    EXPECT_EQ(Kop(KolomType), QStringLiteral("<b>Type (1)</b>"));
    // Sorted by type: .desktop, .jpg (1, 7), .pdf, .png, .sh, .txt.
    EXPECT_EQ(Orde(), (std::vector<std::int32_t>{5, 1, 7, 3, 2, 4, 6}));
}

TEST_F(TFrmMateriaalTest, AReSortKeepsTheSelectedMaterialAndTheLockRefuses)
{
    Kies(3);
    Klik(KolomKoppelingen, false);
    // Huidig looks at the grid's row and HuidigMateriaal at the window's own idea of the current
    // material. Both are checked, because a sort that moved the rows without moving the selection
    // would let them differ.
    EXPECT_EQ(Huidig(), 3);
    EXPECT_EQ(venster->HuidigMateriaal().Nummer, 3);
    venster->ButLockClick();
    EXPECT_TRUE(ProgramSettings.MaterialList.SortLock);
    Klik(KolomNaam, false);
    // 8 is the link count column from the click before the lock; the refused click on the name has
    // changed nothing.
    EXPECT_EQ(Sleutels(), (std::vector<std::int32_t>{8}));
    // last() may not be called on an empty list, so this check has to stop the test first.
    ASSERT_FALSE(meldingen.isEmpty());
    EXPECT_EQ(meldingen.last(), QStringLiteral("De sortering is vastgezet."));
}

TEST_F(TFrmMateriaalTest, SearchBoxesJumpToTheFirstRowAtOrAfterThePrefix)
{
    struct Geval
    {
        const char* naam;
        std::int32_t sleutel; // column of the plain header click; -1 keeps the defaults
        const char* tekst;
        std::int32_t materiaal;
        const char* aantal; // status panel 3: the rows from the one found sharing its value
    };
    // The rows are sorted without regard to case while the prefix respects it, so "ka" passes over
    // Kaart.jpg on row 2 and lands on kader.png on row 3. Material 2 is published for one of its
    // two persons only, yet it sorts and counts among the published ones.
    const Geval gevallen[] = {
        // The prefix respects case: "ka" is kader.png, not Kaart.jpg.
        {"name ka", -1, "ka", 2, "Aantal met naam: 1"},
        {"name Ka", -1, "Ka", 1, "Aantal met naam: 1"},
        {"name r", -1, "r", 3, "Aantal met naam: 1"},
        // "jpg" is no extension's beginning: the empty record's place, the first row.
        {"type jpg", KolomType, "jpg", 5, "Aantal met type: 1"},
        {"type .jp", KolomType, ".jp", 1, "Aantal met type: 2"},
        {"type .pn", KolomType, ".pn", 2, "Aantal met type: 1"},
        {"links 2", KolomKoppelingen, "2", 2, ""},
        // Unpublished first (3 to 7), then published (1, 2).
        {"publish v", KolomPubliek, "v", 1, "Aantal met publiceren wel: 2"},
        {"publish x", KolomPubliek, "x", 3, "Aantal met publiceren niet: 5"},
        {"publish empty", KolomPubliek, "", 3, ""},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // The cases share one window and a click's sort order stays in force. Those with -1
        // therefore have to come before the first case that clicks a header.
        if (g.sleutel >= 0) Klik(g.sleutel, false);
        Zoek(0, QString::fromUtf8(g.tekst));
        EXPECT_EQ(Huidig(), g.materiaal);
        EXPECT_EQ(venster->HuidigMateriaal().Nummer, g.materiaal);
        // The empty texts are compared as well. The count left by the previous case must be gone
        // when a search reports none, as with "links 2".
        EXPECT_EQ(venster->StatusPanelen[3]->text(), QString::fromUtf8(g.aantal));
    }
    // No search in the table, not even one without a real match, may bring up a message.
    EXPECT_TRUE(meldingen.isEmpty()) << meldingen.join(u'|').toStdString();
}

TEST_F(TFrmMateriaalTest, TheNextBoxOpensAfterTextAndNumberBoxesTakeDigitsOnly)
{
    Klik(KolomNaam, true); // Naam alone stays
    Klik(KolomType, true); // Naam, Type
    ASSERT_EQ(Rooster().Zoekvelden.size(), 2);
    // The box for the second key already exists, but stays hidden as long as the first one is
    // empty.
    EXPECT_FALSE(Rooster().Zoekvelden[1]->isVisible());
    Zoek(0, QStringLiteral("a"));
    EXPECT_TRUE(Rooster().Zoekvelden[1]->isVisible());
    Zoek(1, QStringLiteral(".jp"));
    // Both boxes count together: the name starts with "a" and the type with ".jp", which fits
    // a.jpg alone.
    EXPECT_EQ(Huidig(), 7);

    // A number box with other text: the message, and the box adds nothing.
    Klik(KolomNummer, false);
    Zoek(0, QStringLiteral("3"));
    EXPECT_EQ(Huidig(), 3);
    // The first three contain a character that is no digit. The last is all digits but larger than
    // 4294967295, the highest 32-bit number, and is refused with the same message.
    for (const char* fout : {"12a", "-1", "1e3", "99999999999"}) {
        SCOPED_TRACE(fout);
        // Emptied for each input, so that the size below counts the messages of this search alone.
        meldingen.clear();
        Zoek(0, QString::fromUtf8(fout));
        ASSERT_EQ(meldingen.size(), 1);
        EXPECT_EQ(meldingen.first(), QStringLiteral("Alleen cijfers zijn toegestaan."));
        // The refused text does not leave the earlier find, material 3, in place: without a usable
        // key the search ends on the first row, material 1.
        EXPECT_EQ(Huidig(), 1);
    }
}

TEST_F(TFrmMateriaalTest, TheColumnChooserHidesAndRestoresWidthsButNoKey)
{
    auto& t = ProgramSettings.MaterialList.Columns;
    venster->GridMateriaalPopupMenuPopup(0);
    const QList<QAction*> items = venster->GridMateriaalPopupMenu->actions();
    // The column entries come first, in display order, which is why Positie serves as their index.
    // The entry that restores the defaults is the last one.
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items[Positie(KolomNaam)]->text(), QStringLiteral("Naam"));
    // The name is the sort key here and a key column cannot be hidden, so its entry is disabled.
    EXPECT_FALSE(items[Positie(KolomNaam)]->isEnabled());
    EXPECT_FALSE(items[Positie(KolomNummer)]->isChecked());
    EXPECT_EQ(items[Positie(KolomNummer)]->text(), QStringLiteral("Materiaalnummer"));
    EXPECT_TRUE(items[Positie(KolomPad)]->isChecked());

    // A width other than the default 125, so that getting 140 back proves that the hidden width
    // was remembered and not replaced by the default.
    t.ColumnVWidth[KolomPad] = 140;
    venster->VulGrid();
    items[Positie(KolomPad)]->trigger();
    EXPECT_EQ(t.ColumnVWidth[KolomPad], 0);
    EXPECT_EQ(Grid().ColWidths(Positie(KolomPad)), 0);
    // The menu is opened again and its actions are read anew; the pointers in items date from the
    // first opening.
    venster->GridMateriaalPopupMenuPopup(0);
    venster->GridMateriaalPopupMenu->actions()[Positie(KolomPad)]->trigger();
    EXPECT_EQ(t.ColumnVWidth[KolomPad], 140);
    EXPECT_EQ(Grid().ColWidths(Positie(KolomPad)), 140);
    // A key is never hidden, also not by a direct call.
    venster->KolomMenuClick(Positie(KolomNaam));
    EXPECT_NE(t.ColumnVWidth[KolomNaam], 0);

    // "Standaardinstelling": the default layout and keys, the material kept.
    Klik(KolomKoppelingen, false);
    Kies(3);
    venster->GridMateriaalPopupMenuPopup(0);
    venster->GridMateriaalPopupMenu->actions().last()->trigger();
    EXPECT_EQ(Sleutels(), (std::vector<std::int32_t>{4}));
    // The default width comes back, not the 140 set above.
    EXPECT_EQ(t.ColumnVWidth[KolomPad], 125);
    EXPECT_EQ(Orde(), (std::vector<std::int32_t>{7, 1, 2, 5, 3, 4, 6}));
    EXPECT_EQ(Huidig(), 3);
}

TEST_F(TFrmMateriaalTest, EscapeClearsTheSelectionAndTheBoxes)
{
    // Row 0, the header, brings up the column chooser; a row with material brings up this menu of
    // three entries, the first of which selects everything.
    venster->GridMateriaalPopupMenuPopup(2);
    ASSERT_EQ(venster->GridMateriaalPopupMenu->actions().size(), 3);
    venster->GridMateriaalPopupMenu->actions().first()->trigger();
    EXPECT_EQ(Grid().SelectedRowCount(), 7);
    Rooster().Zoekvelden[0]->setText(QStringLiteral("ka"));
    venster->GridMateriaalKeyDown(VK_ESCAPE);
    EXPECT_EQ(Grid().SelectedRowCount(), 0);
    EXPECT_TRUE(Rooster().Zoekvelden[0]->text().isEmpty());
    EXPECT_EQ(venster->StatusPanelen[2]->text(), QStringLiteral("Selectie: 0"));
}

TEST_F(TFrmMateriaalTest, OneClickPublishesAHalfPublishedMaterialForBothLinks)
{
    Kies(2);
    // The two links disagree, which the switch shows as its third state.
    EXPECT_EQ(venster->MatPriv->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(Cel(KolomPubliek, venster->RijVan(2)), QStringLiteral("- / \u2713"));
    bool gezet = false;
    // Records what the window reports when the switch is used. The flag starts as false, so
    // finding it true later means that the call was made, with true.
    venster->Diensten.zetPubliceren = [&gezet](bool aan) { gezet = aan; };
    venster->MatPriv->click();
    // The lowest bit of a link's flags says whether the material is published for that person.
    // Link reads the tree again on each call, so these lines see the stored value and not a copy
    // from before the click.
    EXPECT_TRUE(Link(2, 1).Vlaggen & 1u);
    EXPECT_TRUE(Link(2, 2).Vlaggen & 1u);
    EXPECT_TRUE(Record(2).Publiceren());
    // From the half state a click goes to published, not to withheld. The links, the record, the
    // switch and the grid cell all have to follow, or the window would contradict the tree.
    EXPECT_EQ(venster->MatPriv->checkState(), Qt::Checked);
    EXPECT_EQ(Cel(KolomPubliek, venster->RijVan(2)), QStringLiteral("\u2713"));
    EXPECT_TRUE(gezet);
    // And once more: withheld for both.
    venster->MatPriv->click();
    EXPECT_FALSE(Link(2, 1).Vlaggen & 1u);
    EXPECT_FALSE(Link(2, 2).Vlaggen & 1u);
    EXPECT_FALSE(Record(2).Publiceren());
    EXPECT_EQ(venster->MatPriv->checkState(), Qt::Unchecked);
}

TEST_F(TFrmMateriaalTest, ShowingMaterialChangesNoStoredLink)
{
    // This link is withheld while its material is marked as published. Filling the switch for such
    // a material must not be taken for a click by the user, which would write one value to both
    // links.
    const ARCHIVE_KOPPELING voor = Link(2, 2);
    Kies(1);
    Kies(2);
    Kies(3);
    EXPECT_EQ(Link(2, 2).Vlaggen, voor.Vlaggen);
    // Material 3 is the other case, a record that was never published.
    EXPECT_FALSE(Record(3).Publiceren());
}

TEST_F(TFrmMateriaalTest, TheDescriptionOfASingleLinkFollowsAndAnEmptyOneIsZero)
{
    int getoond = 0;
    venster->Diensten.toonPersoon = [&getoond] { ++getoond; };
    // One link: the link's description follows the record's.
    Kies(1);
    venster->Omschrijving->setPlainText(QStringLiteral("Stadskaart"));
    // Stands for the keyboard focus leaving the box, which is when the text is stored.
    venster->OmschrijvingExit();
    EXPECT_EQ(TekstVan(Record(1).Titel), QStringLiteral("Stadskaart"));
    // The link refers to the same text number as the record and does not get a text of its own.
    EXPECT_EQ(Link(1, 1).Omschrijving, Record(1).Titel);
    EXPECT_EQ(getoond, 1);
    // Two links: only the record.
    const std::uint32_t oud = Link(2, 1).Omschrijving;
    Kies(2);
    venster->Omschrijving->setPlainText(QStringLiteral("Andere lijst"));
    venster->OmschrijvingExit();
    EXPECT_EQ(TekstVan(Record(2).Titel), QStringLiteral("Andere lijst"));
    // With more links each may have its own description, so a change to the record leaves the
    // link's text number alone.
    EXPECT_EQ(Link(2, 1).Omschrijving, oud);
    // Emptied: text number 0, and the text the link still uses stays.
    Kies(1);
    venster->Omschrijving->clear();
    venster->OmschrijvingExit();
    EXPECT_EQ(Record(1).Titel, 0u);
    EXPECT_EQ(Link(1, 1).Omschrijving, 0u);
    // Storing the new text for record 2 did not overwrite the old one: the number its link still
    // holds yields the old words.
    EXPECT_EQ(TekstVan(oud), QStringLiteral("Lijst"));
    // Leaving the box without a change writes nothing more.
    venster->OmschrijvingExit();
    // Three changes gave three calls, and this fourth exit none. Exit therefore has to compare the
    // text with what is stored before it writes.
    EXPECT_EQ(getoond, 3);
}

TEST_F(TFrmMateriaalTest, TheLinkedPersonsGridAndAMaterialWithoutLinks)
{
    // Set before the material is chosen, so that the persons grid can start on person 2, who
    // stands on row 2.
    venster->Diensten.huidigePersoon = [] { return 2u; };
    Kies(2);
    ASSERT_EQ(venster->PersonenRijen().size(), 2u);
    EXPECT_EQ(venster->PersonenRijen()[0].persoon, 1u);
    EXPECT_EQ(venster->GridPersonen->Row(), 2);
    EXPECT_EQ(venster->GridPersonen->DisplayText(1, 0), QStringLiteral("<b>Gekoppelde personen</b>"));
    // The mark belongs to the link of the person on that row: material 2 is published for person 1
    // and not for person 2.
    EXPECT_TRUE(venster->GridPersonen->DisplayText(0, 1).contains(u'\u2713'));
    EXPECT_FALSE(venster->GridPersonen->DisplayText(0, 2).contains(u'\u2713'));
    std::pair<std::uint32_t, std::uint32_t> getoond{};
    venster->Diensten.toonMateriaalVanPersoon = [&getoond](std::uint32_t p, std::uint32_t m) { getoond = {p, m}; };
    venster->GridPersonen->ZetRow(1);
    venster->GridPersonenDblClick();
    // The pair is person first, then material: person 1 of row 1, and material 2.
    EXPECT_EQ(getoond, (std::pair<std::uint32_t, std::uint32_t>{1, 2}));

    // Person 2 is the only link of material 3, so removing it leaves the material without persons.
    ASSERT_TRUE(boom->MateriaalKoppelingVerwijderen(2, LinkSoortPersoon, 3));
    Kies(3);
    EXPECT_TRUE(venster->PersonenRijen().empty());
    // Without links the grid keeps one blank row under the header, and the header text is gone
    // too.
    EXPECT_EQ(venster->GridPersonen->RowCount(), 2);
    EXPECT_TRUE(venster->GridPersonen->DisplayText(1, 0).isEmpty());
    EXPECT_TRUE(venster->GridPersonen->DisplayText(1, 1).isEmpty());
}

TEST_F(TFrmMateriaalTest, OpeningAFileRunsNoProgramAndLeavesNoFolder)
{
    struct Geval
    {
        const char* naam;
        std::int32_t materiaal;
        bool geopend;
    };
    const Geval gevallen[] = {
        {"a PDF opens", 3, true},
        {"a program is refused", 4, false},
        {"a desktop file is refused", 5, false},
        {"a link out of the folder is refused", 6, false},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // A fresh recorder for each case, so that its calls belong to this material only.
        ShellOpenRecorder opener;
        meldingen.clear();
        Kies(g.materiaal);
        venster->FotoDblClick(Qt::NoModifier);
        // A double click and a CTRL-click must follow the same rule. Each case therefore expects
        // two openings or two refusals, one for each gesture.
        venster->FotoClick(Qt::ControlModifier);
        if (g.geopend) {
            // The file is opened by its resolved path, so the expected path is resolved in the
            // same way; the two could differ if the temporary folder itself is reached through a
            // link.
            const QString echt = RealPath(materiaal.FilePath(QStringLiteral("rapport.pdf")));
            EXPECT_EQ(opener.Calls(), (QStringList{echt, echt}));
            EXPECT_TRUE(meldingen.isEmpty());
        } else {
            EXPECT_TRUE(opener.Calls().isEmpty());
            EXPECT_EQ(meldingen, (QStringList{"Het bestand kan niet geopend worden.",
                                              "Het bestand kan niet geopend worden."}));
        }
    }
}

TEST_F(TFrmMateriaalTest, APhotoShowsItsPreviewAndOpensInTheViewer)
{
    ShellOpenRecorder opener;
    Kies(2);
    EXPECT_TRUE(venster->Foto->HeeftBeeld());
    EXPECT_EQ(venster->LblFotonaam->text(), QStringLiteral("kader.png"));
    venster->FotoDblClick(Qt::NoModifier);
    // The viewer is created as a child of the window, which is how it can be found here.
    TFrmFotoViewer* viewer = venster->findChild<TFrmFotoViewer*>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->Pad(), RealPath(materiaal.FilePath(QStringLiteral("kader.png"))));
    // Pictures stay inside the program: the double click reached the viewer and not the system's
    // opener.
    EXPECT_TRUE(opener.Calls().isEmpty());
    // A PDF shows its type's icon.
    Kies(3);
    EXPECT_FALSE(venster->Foto->HeeftBeeld());
    EXPECT_TRUE(venster->Foto->HeeftIcoon());
    // SHIFT: the full path as information.
    meldingen.clear();
    venster->FotoClick(Qt::ShiftModifier);
    ASSERT_EQ(meldingen.size(), 1);
    EXPECT_TRUE(meldingen.first().endsWith(QStringLiteral("rapport.pdf")));
}

// Drags the splitter's handle so that its first pane becomes about that size,
// as the user's mouse does (the splitter reports the move).
void SleepGreep(QSplitter* splitter, int maat)
{
    // Handle 1 lies between the first and the second pane; handle 0 is the one Qt keeps hidden at
    // the edge.
    QSplitterHandle* greep = splitter->handle(1);
    ASSERT_NE(greep, nullptr);
    const bool horizontaal = splitter->orientation() == Qt::Horizontal;
    // Pressing at the handle's own origin makes the grip offset zero, so the first pane ends where
    // the pointer goes, unless a minimum size stops it.
    const QPoint binnen(0, 0);
    const QPoint doel = horizontaal ? QPoint(maat, 5) : QPoint(5, maat);
    QMouseEvent druk(QEvent::MouseButtonPress, QPointF(binnen), QPointF(greep->mapToGlobal(binnen)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(greep, &druk);
    QMouseEvent beweeg(QEvent::MouseMove, QPointF(greep->mapFrom(splitter, doel)),
                       QPointF(splitter->mapToGlobal(doel)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(greep, &beweeg);
    // The target is mapped again, since the move has shifted the handle and its local coordinates
    // with it.
    QMouseEvent los(QEvent::MouseButtonRelease, QPointF(greep->mapFrom(splitter, doel)),
                    QPointF(splitter->mapToGlobal(doel)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(greep, &los);
    QApplication::processEvents();
}

TEST_F(TFrmMateriaalTest, TheItemPaneIsLaidOutFromTheFontScaleAndThePaneSizes)
{
    const double s = objStyle::FontScale();
    const auto rond = [](double w) { return int(std::lround(w)); };
    // Works out the expected layout from the present sizes on each call, so the same checks hold
    // after every resize or drag.
    const auto klopt = [&](const char* wanneer) {
        SCOPED_TRACE(wanneer);
        const QWidget* deel = venster->PnlFoto;
        const int breedte = deel->width();
        // The right pane is as wide as its picture part, and starts 2a right of the left pane.
        EXPECT_EQ(breedte, venster->SplitRechts_BovenOnder->width());
        const QWidget* links = venster->SplitLinksRechts->widget(0);
        // Rounded before it is doubled: at a scale of 1.5, 4.5 becomes 5 and the gap 10, whereas
        // rounding 6 times the scale would give 9.
        EXPECT_EQ(venster->SplitRechts_BovenOnder->x() - (links->x() + links->width()), 2 * rond(3 * s));
        // The name on top, the switch at the bottom, the picture between them; the
        // name and the switch never lower than their font needs, the switch never
        // narrower than its text.
        const int naam = std::max(rond(15 * s), venster->LblFotonaam->fontMetrics().height());
        const int schakelaar = std::max(rond(20 * s), venster->MatPriv->sizeHint().height());
        // Three tenths of the pane, raised to what the text needs and then capped at the pane.
        // With a pane of 400 and a text of 150, the 120 becomes 150.
        const int schakelaarBreedte = std::min(breedte, std::max(rond(0.3 * breedte), venster->MatPriv->sizeHint().width()));
        EXPECT_EQ(venster->LblFotonaam->geometry(), QRect(0, 0, rond(0.6 * breedte), naam));
        EXPECT_EQ(venster->MatPriv->geometry(),
                  QRect(0, deel->height() - schakelaar, schakelaarBreedte, schakelaar));
        EXPECT_EQ(venster->Foto->geometry(), QRect(0, naam, breedte, deel->height() - naam - schakelaar));
        EXPECT_GT(venster->Foto->height(), 0);
        // The persons grid: 20 pixels for the mark, the rest for the person.
        EXPECT_EQ(venster->GridPersonen->ColWidths(0), 20);
        // The viewport is the grid without its frame and scroll bar, so the two columns fill
        // exactly the visible part.
        EXPECT_EQ(venster->GridPersonen->ColWidths(1), venster->GridPersonen->viewport()->width() - 20);
        EXPECT_EQ(venster->StatusBar->height(), rond(19 * s));
    };
    klopt("as shown");
    venster->resize(1300, 900);
    QApplication::processEvents();
    klopt("after a resize");
    SleepGreep(venster->SplitLinksRechts, 420);
    klopt("after the left pane was moved");

    // The right upper pane keeps 100 pixels; its picture part becomes 75 % of it.
    SleepGreep(venster->SplitRechts_BovenOnder, 40);
    // The drag asked for 40 and stopped at the minimum. The picture part then follows as 0.75 *
    // 100 = 75, below the 100 that a drag of its own allows.
    EXPECT_EQ(venster->SplitRechts_BovenOnder->sizes().value(0), 100);
    EXPECT_EQ(venster->SplitRechtsBoven_BovenOnder->sizes().value(0), 75);
    SleepGreep(venster->SplitRechts_BovenOnder, 400);
    EXPECT_EQ(venster->SplitRechts_BovenOnder->sizes().value(0), 400);
    // The share is worked out anew from the new height: 0.75 * 400 = 300.
    EXPECT_EQ(venster->SplitRechtsBoven_BovenOnder->sizes().value(0), 300);
    klopt("after the right pane was split anew");
    // The picture part keeps 100 pixels.
    SleepGreep(venster->SplitRechtsBoven_BovenOnder, 30);
    EXPECT_EQ(venster->SplitRechtsBoven_BovenOnder->sizes().value(0), 100);
    klopt("after the picture part was made small");

    // The sizes go into the settings when the window is hidden, and come back.
    const QList<int> boven = venster->SplitRechts_BovenOnder->sizes();
    const QList<int> beeld = venster->SplitRechtsBoven_BovenOnder->sizes();
    // Hiding alone has to store the sizes; nothing else is called before the settings are read.
    venster->hide();
    EXPECT_EQ(ProgramSettings.Material.PanelRT, boven.value(0));
    EXPECT_EQ(ProgramSettings.Material.PanelRTT, beeld.value(0));
    venster->FormShow();
    QApplication::processEvents();
    EXPECT_EQ(venster->SplitRechts_BovenOnder->sizes().value(0), boven.value(0));
    EXPECT_EQ(venster->SplitRechtsBoven_BovenOnder->sizes().value(0), beeld.value(0));
}

TEST_F(TFrmMateriaalTest, AnUndecodablePictureShowsTheIconAndSaysSo)
{
    // The content starts with the PNG signature and goes on as plain text, so the file passes for
    // a picture by name and first bytes but cannot be decoded.
    Bestand(QStringLiteral("kapot.png"), "\x89PNG\r\n\x1a\nkapot");
    Materiaal(8, "kapot.png", 0, false, "", {{1, false}});
    // Material 8 was added after the window had been filled, so the grid needs its row before Kies
    // can select it.
    venster->VulGrid();
    meldingen.clear();
    Kies(8);
    EXPECT_FALSE(venster->Foto->HeeftBeeld());
    EXPECT_TRUE(venster->Foto->HeeftIcoon());
    // One message for one selection: the failed preview is reported once and the icon takes its
    // place.
    ASSERT_EQ(meldingen.size(), 1);
    EXPECT_TRUE(meldingen.first().startsWith(QStringLiteral("Fout bij openen bestand ")));
}

} // namespace

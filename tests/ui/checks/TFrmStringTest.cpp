// The text-maintenance window on a small tree: its tables, the list's cells,
// positioning and finding, the found uses and the jump to a person, the text
// and sort-as changes, the removals, the case switch and the read-only mode.

#include "ui/checks/TFrmString.h"

#include "base/nsStirwen.h"
#include "settings/Nsprogrammasettings.h"
#include "store/MemberFile.h"
#include "store/TxtFile.h"
#include "platform/IdleSlot.h"
#include "platform/VclTypes.h"
#include "support/EventWait.h"
#include "support/LogCapture.h"
#include "tree/KleineBoom.h"
#include "ui/TFrmVensters.h"
#include "ui/TdlgQuestion.h"
#include "ui/TfrmProgressbar.h"
#include "ui/checks/TekstRapporten.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/personenlijst/ProefPopups.h"
#include "tree/StamboomOpslag.h"

#include <QAction>
#include <QCursor>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Table indexes of the list choice.
enum : int
{
    // These are places in the list choice of the window, not the kinds by which the tree finds its
    // stores. Surnames are table 3 but kind 1, places are table 6 but kind 5, and notes are table
    // 20 but kind 12.
    TCode = 0,
    TTussenvoegsel = 2,
    TAchternaam = 3,
    TPlaats = 6,
    TUitzoeken = 18,
    TNotities = 20,
    TMateriaal = 22,
};

// Runs the text-maintenance window on a small tree with its outside contacts replaced. Questions,
// the text prompt, the beep, the jump to a person, the follow-up work and the modifier keys go to
// hooks that record what was asked and answer from the fields below. A test fills a store, opens
// the window with Venster, selects a row and calls a command. It then checks the store, the person
// records, the grid, the messages and the log. The hooks and settings outlive a single test, so
// SetUp keeps the earlier ones and TearDown puts them back.
class TekstOnderhoud : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        // Setting the hook gives back the one that was there, which is kept for TearDown. Messages
        // and questions both pass through here, so meldingen holds them in the order in which they
        // appeared.
        m_vraag = ZetQuestionDialogHook([this](const QuestionRequest& r) {
            meldingen << r.text;
            return QuestionAnswer{antwoord, false};
        });
        // Stands in for the text prompt. It records title, label and the offered text with bars
        // between them, and returns invoer, where an empty optional means that the user cancelled.
        m_tekstVraag = TFrmString::ZetTekstVraag(
            [this](QWidget*, const QString& titel, const QString& label, const QString& tekst) {
                dialogen << titel + u'|' + label + u'|' + tekst;
                return invoer;
            });
        m_piep = TFrmString::ZetPiep([this] { ++piepen; });
        TFrmString::Diensten d;
        d.gaNaar = [this](std::uint32_t p, std::int32_t code, bool voorgrond) {
            getoond.push_back({p, code});
            naarVoren = voorgrond;
        };
        d.naTekstwijziging = [this](bool herladen) {
            ++nawerk;
            herlaad = herladen;
        };
        d.naSorteerAls = [this] { ++sorteerNawerk; };
        TFrmString::ZetDiensten(d);
        // The window writes the last chosen table into these settings, so they are copied here and
        // restored afterwards.
        m_onderhoud = Nsprogrammasettings::ProgramSettings.Maintenance;
        m_toetsen = ZetShiftStateSource([this] { return toetsen; });
    }
    void TearDown() override
    {
        // The window goes first, while the tree, the hooks and the services it may call are still
        // in place.
        venster.reset();
        ZetShiftStateSource(m_toetsen);
        ZetIdleHandler({});
        // Put back here as well, because the read-only test leaves the mode switched on when it
        // ends.
        nsStirwen::ReadOnlyMode = false;
        ZetQuestionDialogHook(m_vraag);
        TFrmString::ZetTekstVraag(m_tekstVraag);
        TFrmString::ZetPiep(m_piep);
        TFrmString::ZetDiensten({});
        ZetTekstRapporten({});
        Nsprogrammasettings::ProgramSettings.Maintenance = m_onderhoud;
        KleineBoom::TearDown();
    }

    TxtFile<char16_t>& Store(std::int32_t soort) { return *boom->TekstbestandVanSoort(soort); }
    // Gives the number of the text in the store. Records refer to texts by this number, which is
    // why the tests keep it.
    std::uint32_t Zet(std::int32_t soort, const QString& tekst) { return Store(soort).SetText(tekst, true); }

    // Persons 1 Jansen (born in Utrecht), 2 Bakker (died in Utrecht, born in
    // Delft), 3 <b>x</b>; the place "Leeg" is used by nobody.
    void Personen()
    {
        // Surnames are kind 1. The cast is needed because the store counts in unsigned numbers and
        // the person record holds a signed one.
        const auto naam = [this](const char* n) { return static_cast<std::int32_t>(Zet(1, QString::fromUtf8(n))); };
        utrecht = Zet(5, QStringLiteral("Utrecht"));
        delft = Zet(5, QStringLiteral("Delft"));
        leeg = Zet(5, QStringLiteral("Leeg"));
        Persoon(1, 1, [&](PERSOON& p) {
            p.Achternaam = naam("Jansen");
            p.GeboortePlaats = utrecht;
        });
        Persoon(2, 2, [&](PERSOON& p) {
            p.Achternaam = naam("Bakker");
            p.GeboortePlaats = delft;
            p.OverlijdensPlaats = utrecht;
        });
        Persoon(3, 1, [&](PERSOON& p) { p.Achternaam = naam("<b>x</b>"); });
        // Loading comes after all three records have been written, so that the tree knows them
        // when a window opens.
        Laad();
    }

    TFrmString& Venster(int tabel, const QString& zoek = QString())
    {
        // The new window is built before the old one is destroyed. A reference from an earlier
        // call is no longer valid after this line.
        venster = std::make_unique<TFrmString>(nullptr, boom.get());
        venster->ZetTabel(tabel);
        // A null string means that no search text was given, which is something else than an empty
        // one. Table and search text are set before show, so the window comes up on the right row.
        if (!zoek.isNull()) venster->ZetZoektekst(zoek);
        venster->show();
        return *venster;
    }
    // The list row that shows a text.
    int RijVan(const QString& tekst)
    {
        TxtFile<char16_t>& s = *venster->Store();
        // The list shows the texts in sorted order below the header, so sorted position p is row p
        // + 1. A change of a text or its sort-as can move rows, so tests look the row up again
        // afterwards. The answer is -1 when the text is not in the store.
        for (std::uint32_t p = 0; p < s.Count(); ++p) {
            std::uint32_t id = 0, alias = 0;
            if (s.TextAndAliasBySortedPosition(p, id, alias) == tekst) return static_cast<int>(p) + 1;
        }
        return -1;
    }
    QByteArray Bestand(abcFile& f)
    {
        // Reads the whole file to compare it before and after a command. A file that cannot be
        // opened gives an empty array, so two failed readings would look equal; tests can guard
        // against that by checking that the first one is not empty.
        QFile file(f.GetFileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<TFrmString> venster;
    QStringList meldingen, dialogen;
    // The answer to the next question: 6 is yes, 7 is no.
    int antwoord = 6;
    // What the user types in the prompt. Empty optional: the prompt was cancelled; an empty string
    // is an answer of its own.
    std::optional<QString> invoer;
    int piepen = 0;
    std::vector<std::pair<std::uint32_t, std::int32_t>> getoond;
    bool naarVoren = false;
    // The calls are counted, so that a test can tell no follow-up work from follow-up work done
    // once.
    int nawerk = 0, sorteerNawerk = 0;
    // The last value the window passed on: true when records were changed and have to be read
    // again.
    bool herlaad = false;
    std::uint32_t utrecht = 0, delft = 0, leeg = 0;
    TShiftState toetsen = 0;

private:
    ShiftStateSource m_toetsen;
    QuestionDialogHook m_vraag;
    TFrmString::TekstVraag m_tekstVraag;
    std::function<void()> m_piep;
    Nsprogrammasettings::TMaintenance m_onderhoud;
};

} // namespace

// ---- tables and the list

TEST_F(TekstOnderhoud, EveryTableShowsTheStoreOfItsKindWithItsColumnsAndCommands)
{
    Zet(14, QStringLiteral("foto.jpg"));
    // The last table is left out of the loop, as it is offered only with the test switch; the
    // count below allows for it.
    for (int tabel = 0; tabel < kTekstTabellen - 1; ++tabel) {
        SCOPED_TRACE(tabel);
        TFrmString& v = Venster(tabel);
        const TekstTabel& t = TekstTabelVan(tabel);
        ASSERT_NE(v.Store(), nullptr);
        EXPECT_EQ(v.Store(), boom->TekstbestandVanSoort(t.soort));
        EXPECT_EQ(v.Store()->InitKind(), t.soort);
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Onderhoud ") + QString::fromUtf8(t.naam));
        // Tables 0 to 17 have a second column for the sort-as text. From 18 on there is one
        // column, no header and no sort-as command.
        const bool tweeKolommen = tabel < 18;
        EXPECT_EQ(v.GrdLijst->ColCount(), tweeKolommen ? 2 : 1);
        EXPECT_EQ(!v.GrdLijst->horizontalHeader()->isHidden(), tweeKolommen);
        // Expected states are worked out from the store of each table, because a command that
        // needs a text is closed when there is none.
        const bool teksten = v.Store()->Count() > 0;
        EXPECT_EQ(v.butSort->isEnabled(), tweeKolommen && teksten);
        EXPECT_EQ(v.ButModify->isEnabled(), tabel != TMateriaal && teksten);
        // Only codes, prefixes and surnames let the user switch between case-sensitive and
        // case-blind.
        EXPECT_EQ(v.chkCase->isEnabled(), tabel == TCode || tabel == TTussenvoegsel || tabel == TAchternaam);
        EXPECT_EQ(Nsprogrammasettings::ProgramSettings.Maintenance.Last, tabel);
    }
    // "Match URL prefix" is offered only with the test switch.
    EXPECT_EQ(venster->cmbBestand->count(), nsStirwen::TestSwitchGiven.load() ? 25 : 24);
}

TEST_F(TekstOnderhoud, AnEmptyStoreShowsOneEmptyRowAndNoTextCommands)
{
    TFrmString& v = Venster(TPlaats);
    ASSERT_EQ(v.Store()->Count(), 0u);
    // Even with no texts the grid keeps one row below the header. That row is blank and stands for
    // no text, so the commands that need one have to be closed.
    EXPECT_EQ(v.GrdLijst->RowCount(), 2);
    EXPECT_EQ(v.GrdLijst->DisplayText(0, 1), QStringLiteral("<FONT></FONT>"));
    EXPECT_EQ(v.Paneel1->text(), QStringLiteral("Teksten: 0"));
    for (QWidget* w : std::initializer_list<QWidget*>{v.butZoek, v.ButModify, v.butSort, v.ToolButton1})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(v.actZoek->isEnabled());
    EXPECT_FALSE(v.mitWijzigen->isEnabled());
}

TEST_F(TekstOnderhoud, CellsAreEscapedAndTheMatchInTheSelectedRowIsBoldAsTyped)
{
    Personen();
    const std::uint32_t sluis = Zet(1, QStringLiteral("Sluis"));
    // A sort-as is the number of another text in the same store, so "A&B" is stored as a text
    // first and then linked to "Sluis".
    ASSERT_TRUE(Store(1).SetAlias(sluis, static_cast<std::uint32_t>(Zet(1, QStringLiteral("A&B"))), true));
    TFrmString& v = Venster(TAchternaam);
    EXPECT_EQ(v.GrdLijst->DisplayText(0, 0), QStringLiteral("<FONT>Tekst</FONT>"));
    EXPECT_EQ(v.GrdLijst->DisplayText(1, 0), QStringLiteral("<FONT>Sorteren als</FONT>"));
    const int x = RijVan(QStringLiteral("<b>x</b>"));
    EXPECT_EQ(v.GrdLijst->DisplayText(0, x), QStringLiteral("<FONT>&lt;b&gt;x&lt;/b&gt;</FONT>"));
    EXPECT_EQ(v.GrdLijst->DisplayText(1, RijVan(QStringLiteral("Sluis"))), QStringLiteral("<FONT>A&amp;B</FONT>"));
    // Typed in small letters: shown in bold in small letters, in the selected row only.
    v.EdtZoek->setText(QStringLiteral("jan"));
    const int jansen = RijVan(QStringLiteral("Jansen"));
    EXPECT_EQ(v.GrdLijst->Row(), jansen);
    // The bold part is the typed "jan" and not the stored "Jan"; the remaining "sen" comes from
    // the text.
    EXPECT_EQ(v.GrdLijst->DisplayText(0, jansen), QStringLiteral("<FONT><b>jan</b>sen</FONT>"));
    v.EdtZoek->setText(QStringLiteral("<b"));
    v.GrdLijst->ZetRow(x);
    // The match is measured on the plain text and escaped afterwards. The two typed characters
    // become the bold part, and the rest of the text follows as entities, without a tag cut in
    // half.
    EXPECT_EQ(v.GrdLijst->DisplayText(0, x), QStringLiteral("<FONT><b>&lt;b</b>&gt;x&lt;/b&gt;</FONT>"));
    EXPECT_EQ(v.GrdLijst->DisplayText(0, jansen), QStringLiteral("<FONT>Jansen</FONT>"));
}

TEST_F(TekstOnderhoud, AMultiLineTextGetsARowHeightPerLineWhenDrawn)
{
    Zet(12, QStringLiteral("een\ntwee\ndrie"));
    TFrmString& v = Venster(TNotities);
    EXPECT_EQ(v.GrdLijst->ColCount(), 1);
    // Line breaks in the text turn into break tags. Three lines give a row of three times the
    // default height.
    EXPECT_EQ(v.GrdLijst->DisplayText(0, 1), QStringLiteral("<FONT>een<br />twee<br />drie</FONT>"));
    EXPECT_EQ(v.GrdLijst->RowHeights(1), 3 * v.GrdLijst->DefaultRowHeight());
}

TEST_F(TekstOnderhoud, TypingPositionsOnTheTextOrTheFirstRowPastTheEnd)
{
    for (const char* t : {"Amsterdam", "Delft", "Utrecht"})
        Zet(5, QString::fromUtf8(t));
    TFrmString& v = Venster(TPlaats);
    struct Geval
    {
        const char* getypt;
        int rij;
    };
    // The rows are 1 Amsterdam, 2 Delft and 3 Utrecht, and the first text at or after the typed
    // one is taken, whatever its case. "E" comes after Delft and so gives row 3, while "Zwolle"
    // comes after all of them and falls back to row 1.
    for (const Geval& g : {Geval{"Delft", 2}, Geval{"d", 2}, Geval{"E", 3}, Geval{"Zwolle", 1}, Geval{"a", 1}}) {
        v.EdtZoek->setText(QString::fromUtf8(g.getypt));
        EXPECT_EQ(v.GrdLijst->Row(), g.rij) << g.getypt;
        // The command to search further needs a typed text, so it opens here and closes again when
        // the box is cleared.
        EXPECT_TRUE(v.actZoeken->isEnabled());
    }
    v.EdtZoek->clear();
    EXPECT_FALSE(v.actZoeken->isEnabled());
}

TEST_F(TekstOnderhoud, TheSearchWrapsWithABeepAndBeepsWhenNothingMatches)
{
    for (const char* t : {"Arnhem", "Bern", "Hoorn", "Zwolle"})
        Zet(5, QString::fromUtf8(t));
    TFrmString& v = Venster(TPlaats);
    v.EdtZoek->setText(QStringLiteral("RN"));
    // Typing has already moved the selection: "RN" sorts after "Hoorn" and so lands on "Zwolle",
    // row 4. The row is therefore set again before the search, which looks for the letters
    // anywhere in a text and ignores case.
    v.GrdLijst->ZetRow(1);
    // The search starts below the selected row, otherwise it would keep finding the text it stands
    // on.
    v.actZoekenExecute();
    EXPECT_EQ(v.GrdLijst->Row(), 2); // Bern, after the selected Arnhem
    v.actZoekenExecute();
    EXPECT_EQ(v.GrdLijst->Row(), 3);
    EXPECT_EQ(piepen, 0);
    // From the last text the search starts at the first, with a beep.
    v.GrdLijst->ZetRow(4);
    v.actZoekenExecute();
    EXPECT_EQ(v.GrdLijst->Row(), 1);
    EXPECT_EQ(piepen, 1);
    v.EdtZoek->setText(QStringLiteral("xyz"));
    // A miss leaves the selection where it is and gives one beep, not a second one for passing the
    // end, so the count goes from 1 to 2.
    v.GrdLijst->ZetRow(2);
    v.actZoekenExecute();
    EXPECT_EQ(v.GrdLijst->Row(), 2);
    EXPECT_EQ(piepen, 2);
}

TEST_F(TekstOnderhoud, OpenedWithASearchTextItComesUpOnThatText)
{
    Personen();
    TFrmString& v = Venster(TPlaats, QStringLiteral("Utrecht"));
    EXPECT_EQ(v.GrdLijst->Row(), RijVan(QStringLiteral("Utrecht")));
    EXPECT_EQ(v.EdtZoek->text(), QStringLiteral("Utrecht"));
}

TEST_F(TekstOnderhoud, TheWindowListRefreshShowsTextsAddedMeanwhile)
{
    // The list of windows is made before the maintenance window, which is then found in it without
    // being added by the test.
    TFrmVensters lijst;
    Zet(5, QStringLiteral("Delft"));
    TFrmString& v = Venster(TPlaats);
    ASSERT_GE(lijst.IndexOf(&v), 0);
    EXPECT_EQ(v.GrdLijst->RowCount(), 2);
    Zet(5, QStringLiteral("Utrecht"));
    Zet(5, QStringLiteral("Amsterdam"));
    // The argument is the kind of the store, 5, and not the table index of places, 6. Three texts
    // and the header make the four rows below.
    lijst.RefreshTextMaintenance(5);
    EXPECT_EQ(v.GrdLijst->RowCount(), 4);
    EXPECT_TRUE(v.Paneel1->text().startsWith(QStringLiteral("Teksten: 3")));
}

TEST_F(TekstOnderhoud, NarrowingKeepsSeventyFivePixelsBesideTheFirstColumn)
{
    Zet(5, QStringLiteral("Delft"));
    TFrmString& v = Venster(TPlaats);
    // Makes the first column far wider than the grid, so that the resize has to cut it down. With
    // a view of 400 pixels it becomes 325 and the second column gets the remaining 75. In a view
    // narrower than 75 the first column goes to 0, not below.
    v.GrdLijst->ZetColWidth(0, 5000);
    v.PnlClientResize();
    const int breedte = v.GrdLijst->viewport()->width();
    EXPECT_EQ(v.GrdLijst->ColWidths(0), std::max(0, breedte - 75));
    EXPECT_EQ(v.GrdLijst->ColWidths(1), breedte - v.GrdLijst->ColWidths(0));
}

// ---- found uses

TEST_F(TekstOnderhoud, FoundUsesAreSortedByLabelAndJumpToThePageOfTheField)
{
    Personen();
    TFrmString& v = Venster(TPlaats);
    v.GrdLijst->ZetRow(RijVan(QStringLiteral("Utrecht")));
    v.butZoekClick();
    // Utrecht is used twice, as the birthplace of person 1 and as the place of death of person 2.
    // One search has to find uses in different fields.
    ASSERT_EQ(v.Gevonden().Count(), 2u);
    EXPECT_EQ(v.GezochteTekst(), utrecht);
    EXPECT_LE(v.Gevonden()[0].Tekst(), v.Gevonden()[1].Tekst());
    EXPECT_EQ(v.grdResultaat->RowCount(), 3);
    EXPECT_TRUE(v.butRapport->isEnabled());
    EXPECT_EQ(v.Paneel2->text(), QStringLiteral("Gevonden: 2"));
    EXPECT_EQ(v.grdResultaat->DisplayText(0, 0), QStringLiteral("Persoon"));
    for (int row = 1; row <= 2; ++row) {
        const PersoonRegel& r = v.Gevonden()[static_cast<std::size_t>(row - 1)];
        // The uses are ordered by label, so the expected field is taken from the person in the row
        // and not from a fixed order.
        const QString veld = r.Persoon() == 1 ? QStringLiteral("Plaats geboorte") : QStringLiteral("Plaats overlijden");
        EXPECT_EQ(v.grdResultaat->DisplayText(1, row), veld);
        EXPECT_TRUE(v.grdResultaat->DisplayText(0, row).endsWith(QStringLiteral("</FONT>")));
    }
    // Result row 2 belongs to the second found use, index 1, because row 0 is the header. The jump
    // passes on that use's person and field code.
    v.grdResultaat->ZetRow(2);
    v.ToonPersoon(true);
    ASSERT_EQ(getoond.size(), 1u);
    EXPECT_EQ(getoond[0].first, static_cast<std::uint32_t>(v.Gevonden()[1].Persoon()));
    EXPECT_EQ(getoond[0].second, v.Gevonden()[1].Veldcode());
    EXPECT_TRUE(naarVoren);
    EXPECT_STREQ(TFrmString::VeldPagina(38), "TabPersGeboorte");
    // A slash separates a page from the page inside it. A field code without a page of its own
    // gives a null pointer, so a caller has to test for that.
    EXPECT_STREQ(TFrmString::VeldPagina(93), "TabPersHuwelijk/TabTHHKHuwelijk");
    EXPECT_EQ(TFrmString::VeldPagina(263), nullptr);
    // Switching the table clears the found uses.
    v.cmbBestand->setCurrentIndex(TAchternaam);
    // The uses belong to a text in the old table, so choosing another table has to drop them and
    // close their report.
    v.KiesBestand();
    EXPECT_TRUE(v.Gevonden().empty());
    EXPECT_FALSE(v.butRapport->isEnabled());
}

TEST_F(TekstOnderhoud, CtrlOverAFoundUseShowsThatPersonsSummary)
{
    Personen();
    TFrmString& v = Venster(TPlaats);
    std::vector<QString> stappen;
    v.ZetZweefVensters(std::make_unique<Popups>(&stappen));
    v.GrdLijst->ZetRow(RijVan(QStringLiteral("Utrecht")));
    v.butZoekClick();
    ASSERT_EQ(v.Gevonden().Count(), 2u);
    ASSERT_TRUE(WaitUntil([&] { return v.isVisible(); }));
    QWidget* vlak = v.grdResultaat->viewport();
    // The points are measured in the viewport, which starts below the header. Half a row height
    // falls in the middle of the first use and one and a half in the second, while five and a half
    // lies below the last row.
    const int h = v.grdResultaat->RowHeights(1);
    const QPoint rij1 = vlak->mapToGlobal(QPoint(20, h / 2));
    const QPoint rij2 = vlak->mapToGlobal(QPoint(20, h + h / 2));
    const QPoint onder = vlak->mapToGlobal(QPoint(20, 5 * h + h / 2));
    bool klaar = true;
    // Does one idle round by hand: sets the modifier keys, moves the mouse and runs the handler.
    // What the window then shows or hides is added to stappen.
    const auto pas = [&](TShiftState t, QPoint plek) {
        toetsen = t;
        QCursor::setPos(plek);
        v.IdleHandler(klaar);
    };
    pas(ssCtrl, rij1);
    pas(ssCtrl, rij2);
    pas(ssCtrl, onder);
    pas(0, rij1);
    // Moving from one use to the next shows the new person without a hide in between. Leaving the
    // rows hides the summary, and so does being over a use without Ctrl.
    const std::vector<QString> verwacht = {QStringLiteral("toon %1").arg(v.Gevonden()[0].Persoon()),
                                           QStringLiteral("toon %1").arg(v.Gevonden()[1].Persoon()),
                                           QStringLiteral("verberg"), QStringLiteral("verberg")};
    EXPECT_EQ(stappen, verwacht);
}

TEST_F(TekstOnderhoud, AFoundLabelIsEscapedInTheGrid)
{
    Personen();
    TFrmString& v = Venster(TAchternaam);
    v.GrdLijst->ZetRow(RijVan(QStringLiteral("<b>x</b>")));
    v.butZoekClick();
    ASSERT_EQ(v.Gevonden().Count(), 1u);
    const QString cel = v.grdResultaat->DisplayText(0, 1);
    // The label is built from the person's name, so the markup in the surname has to arrive as
    // entities here too, inside the font tags that the grid adds itself.
    EXPECT_TRUE(cel.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;"))) << cel.toStdString();
    EXPECT_FALSE(cel.contains(QStringLiteral("<b>x")));
}

// ---- text changes

TEST_F(TekstOnderhoud, RenamingToAnExistingTextMergesThemAndMovesEveryUse)
{
    Personen();
    TFrmString& v = Venster(TPlaats);
    const std::uint32_t aantal = v.Store()->Count();
    const int rij = RijVan(QStringLiteral("Utrecht"));
    v.GrdLijst->ZetRow(rij);
    // The typed text is trimmed, so this is the existing "Delft" and not a new text with spaces
    // and a line break.
    invoer = QStringLiteral("  Delft\n");
    LogCapture log;
    v.EditTekst();
    EXPECT_EQ(dialogen.value(0), QStringLiteral("Tekst wijzigen|Tekst wijzigen|Utrecht"));
    EXPECT_EQ(v.Store()->Count(), aantal - 1);
    // The number of the old text no longer gives a text. That is why both uses, in two records and
    // two different fields, have to point to Delft by now.
    EXPECT_TRUE(v.Store()->Tekst(utrecht).isNull());
    EXPECT_EQ(boom->GeefPersoon(1).Persoon.GeboortePlaats, delft);
    EXPECT_EQ(boom->GeefPersoon(2).Persoon.OverlijdensPlaats, delft);
    EXPECT_TRUE(log.Contains(QStringLiteral("Tekst gewijzigd: Utrecht ->  Delft.")));
    EXPECT_EQ(nawerk, 1);
    // Records were rewritten, so whoever shows them has to load them again.
    EXPECT_TRUE(herlaad);
    // One text fewer plus the header gives the old count again.
    EXPECT_EQ(v.GrdLijst->RowCount(), static_cast<int>(aantal));
    // Utrecht was the last text: the row above its old place is selected.
    EXPECT_EQ(rij, static_cast<int>(aantal));
    // The rows were Delft, Leeg and Utrecht, so rij is 3. Nothing stands there after the merge,
    // and the selection moves to row 2.
    EXPECT_EQ(v.GrdLijst->Row(), rij - 1);
}

TEST_F(TekstOnderhoud, AMoveAdvancesTheProgressBarPerRecordAndHidesItAfterwards)
{
    Personen();
    TFrmString& v = Venster(TPlaats);
    v.GrdLijst->ZetRow(RijVan(QStringLiteral("Utrecht")));
    invoer = QStringLiteral("Delft");
    TfrmProgressbar& voortgang = ProgressWindow();
    struct Stand
    {
        int waarde, maximum;
        bool zichtbaar;
    };
    std::vector<Stand> standen;
    const QMetaObject::Connection verbinding =
        QObject::connect(voortgang.pbTotaal, &QProgressBar::valueChanged, [&](int waarde) {
            // The state is recorded at the moment the value changes, because the window is hidden
            // again by the time EditTekst returns.
            standen.push_back({waarde, voortgang.pbTotaal->maximum(), voortgang.isVisible()});
        });
    v.EditTekst();
    // The progress window is shared and outlives this test, while the connected function writes to
    // local variables. The connection has to be broken before they are gone.
    QObject::disconnect(verbinding);
    EXPECT_EQ(voortgang.windowTitle(), QStringLiteral("Bestanden aanpassen"));
    EXPECT_FALSE(voortgang.isVisible());
    EXPECT_EQ(boom->GeefPersoon(1).Persoon.GeboortePlaats, delft);
    // The bar stood between empty and full on the way: the records are
    // visited against a maximum larger than one, then the texts of the store.
    const bool tussenin = std::any_of(standen.begin(), standen.end(), [](const Stand& s) {
        return s.maximum > 1 && s.waarde > 0 && s.waarde < s.maximum;
    });
    EXPECT_TRUE(tussenin);
    // A value of 0 may be set while the window is still or again hidden; any other value must be
    // seen by the user.
    EXPECT_TRUE(std::all_of(standen.begin(), standen.end(), [](const Stand& s) { return s.waarde == 0 || s.zichtbaar; }))
        << "the window stands while the bar moves";
    ASSERT_FALSE(standen.empty());
    // The last round runs over the texts of the store while the old one is still there. After the
    // merge Count is one lower, hence the + 1: with three places the maximum is 3 and the count
    // now 2.
    EXPECT_EQ(standen.back().maximum, static_cast<int>(v.Store()->Count() + 1)) << "the texts before the release";
    EXPECT_EQ(standen.back().waarde, standen.back().maximum);
}

TEST_F(TekstOnderhoud, AMoveThatCannotCompleteSaysSoAndKeepsTheOldText)
{
    Personen();
    TFrmString& v = Venster(TPlaats);
    v.GrdLijst->ZetRow(RijVan(QStringLiteral("Utrecht")));
    invoer = QStringLiteral("Delft");
    // Lets the writing of person records fail, so the move cannot be finished.
    boom->Personen.ZetTestFaults(MemberFaults::Writes(0));
    LogCapture log;
    v.EditTekst();
    // Taken away before the checks, so that the tree and the TearDown work on ordinary files
    // again.
    boom->Personen.ZetTestFaults({});
    // The old text may be released only when no record uses it any more. Person 1 still points to
    // it and would otherwise show no birthplace.
    EXPECT_EQ(v.Store()->Tekst(utrecht), QStringLiteral("Utrecht"));
    EXPECT_EQ(boom->GeefPersoon(1).Persoon.GeboortePlaats, utrecht);
    ASSERT_EQ(meldingen.size(), 1);
    EXPECT_TRUE(meldingen[0].startsWith(QStringLiteral("De tekst is niet overal gewijzigd"))) << meldingen[0].toStdString();
    EXPECT_TRUE(log.Contains(QStringLiteral("Tekst gewijzigd: Utrecht ->  Delft: niet voltooid")));
    // The line for a finished change ends in a full stop right after the new text, the line for an
    // unfinished one goes on with a colon. The log must not hold both.
    EXPECT_FALSE(log.Contains(QStringLiteral("Tekst gewijzigd: Utrecht ->  Delft.")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Personen "))) << log.Lines().join(u'\n').toStdString();
}

TEST_F(TekstOnderhoud, ACaseChangeInACaseBlindStoreKeepsTheNumberAndWritesNoRecord)
{
    Personen();
    TFrmString& v = Venster(TAchternaam);
    ASSERT_FALSE(v.Store()->IsCaseSensitive());
    const std::uint32_t aantal = v.Store()->Count();
    const std::uint32_t jansen = static_cast<std::uint32_t>(boom->GeefPersoon(1).Persoon.Achternaam);
    const QByteArray personen = Bestand(boom->Personen);
    // Guards the comparison below: two files that could not be read would be equal as well.
    ASSERT_FALSE(personen.isEmpty());
    v.GrdLijst->ZetRow(RijVan(QStringLiteral("Jansen")));
    invoer = QStringLiteral("JANSEN");
    LogCapture log;
    v.EditTekst();
    EXPECT_EQ(v.Store()->Count(), aantal);
    // In a case-blind store "JANSEN" is the same text as "Jansen", so the text is rewritten under
    // its own number. The records keep pointing to it, and none has to be written or loaded again.
    EXPECT_EQ(v.Store()->Tekst(jansen), QStringLiteral("JANSEN"));
    EXPECT_EQ(Bestand(boom->Personen), personen);
    EXPECT_FALSE(herlaad);
    EXPECT_TRUE(log.Contains(QStringLiteral("Tekst gewijzigd: Jansen ->  JANSEN.")));
}

TEST_F(TekstOnderhoud, CancelAndAnEmptyTextChangeNothingAndLogNothing)
{
    Personen();
    TFrmString& v = Venster(TPlaats);
    const QByteArray store = Bestand(*v.Store());
    v.GrdLijst->ZetRow(RijVan(QStringLiteral("Delft")));
    LogCapture log;
    invoer.reset(); // "Annuleer"
    v.EditTekst();
    v.SorteerAls();
    // Spaces, tabs and line breaks alone count as no text. This holds for changing the text; for
    // the sort-as an empty answer has a meaning of its own and clears it.
    invoer = QStringLiteral(" \n\t ");
    v.EditTekst();
    // The prompt did appear all three times, so it was the answer that stopped the command and not
    // something earlier.
    EXPECT_EQ(dialogen.size(), 3);
    EXPECT_TRUE(log.Lines().isEmpty()) << log.Lines().join(u'\n').toStdString();
    EXPECT_EQ(nawerk, 0);
    EXPECT_EQ(sorteerNawerk, 0);
    EXPECT_EQ(Bestand(*v.Store()), store);
}

TEST_F(TekstOnderhoud, ConfirmingTheTextUnchangedKeepsItAndStillLogs)
{
    Personen();
    TFrmString& v = Venster(TPlaats);
    const std::uint32_t aantal = v.Store()->Count();
    v.GrdLijst->ZetRow(RijVan(QStringLiteral("Delft")));
    invoer = QStringLiteral("Delft");
    LogCapture log;
    v.EditTekst();
    // The new text is the old one, so this must not be handled as a merge, which would release the
    // text that is still in use.
    EXPECT_EQ(v.Store()->Count(), aantal);
    EXPECT_EQ(v.Store()->Tekst(delft), QStringLiteral("Delft"));
    EXPECT_TRUE(log.Contains(QStringLiteral("Tekst gewijzigd: Delft ->  Delft.")));
}

TEST_F(TekstOnderhoud, SortAsSetsClearsAndIgnoresTheTextItself)
{
    Personen();
    TFrmString& v = Venster(TPlaats);
    struct Geval
    {
        const char* invoer;
        const char* sorteer; // the sort-as text afterwards, empty for none
        const char* log;
    };
    // The cases follow each other on the same text, "Delft". Giving the text itself as its sort-as
    // is ignored, so "Amsterdam" stays in the second case although the log does name the answer.
    // The empty answer in the last case clears the sort-as.
    const Geval gevallen[] = {
        {"Amsterdam", "Amsterdam", "Tekst sortering gewijzigd:  ->  Amsterdam."},
        {"Delft", "Amsterdam", "Tekst sortering gewijzigd: Amsterdam ->  Delft."},
        {"Leeg", "Leeg", "Tekst sortering gewijzigd: Amsterdam ->  Leeg."},
        {"", "", "Tekst sortering gewijzigd: Leeg ->  ."},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.invoer);
        // The sort-as of the previous case may have moved the text in the list, so its row is
        // looked up again.
        v.GrdLijst->ZetRow(RijVan(QStringLiteral("Delft")));
        invoer = QString::fromUtf8(g.invoer);
        LogCapture log;
        v.SorteerAls();
        EXPECT_EQ(v.Store()->AliasTekst(delft), QString::fromUtf8(g.sorteer));
        EXPECT_TRUE(log.Contains(QString::fromUtf8(g.log))) << log.Lines().join(u'\n').toStdString();
    }
    // The new sort-as text became a text of the store and shows in the list.
    EXPECT_GT(RijVan(QStringLiteral("Amsterdam")), 0);
    // "Amsterdam" was new and was added to the store, "Leeg" was there already. The grid shows the
    // added text without being reopened.
    EXPECT_EQ(v.GrdLijst->RowCount(), static_cast<int>(v.Store()->Count()) + 1);
    // The follow-up ran for all four answers, including the one that changed nothing.
    EXPECT_EQ(sorteerNawerk, 4);
}

TEST_F(TekstOnderhoud, ADoubleClickEditsTheTextOrItsSortAsByColumn)
{
    Personen();
    TFrmString& v = Venster(TPlaats);
    invoer.reset();
    v.GrdLijstDblClickCell(RijVan(QStringLiteral("Delft")), 0);
    v.GrdLijstDblClickCell(RijVan(QStringLiteral("Delft")), 1);
    // A row past the end of the list does nothing, so two prompts remain for the three double
    // clicks.
    v.GrdLijstDblClickCell(v.GrdLijst->RowCount() + 3, 0);
    ASSERT_EQ(dialogen.size(), 2);
    EXPECT_TRUE(dialogen[0].startsWith(QStringLiteral("Tekst wijzigen|")));
    EXPECT_TRUE(dialogen[1].startsWith(QStringLiteral("Sorteren als|")));
}

// ---- removals

TEST_F(TekstOnderhoud, ShiftDeleteRemovesOnlyAnUnusedText)
{
    Personen();
    TFrmString& v = Venster(TPlaats);
    const std::uint32_t aantal = v.Store()->Count();
    int toets = VK_DELETE;
    v.GrdLijst->ZetRow(RijVan(QStringLiteral("Leeg")));
    // Without Shift the key does nothing, even on a text that nobody uses.
    v.GrdLijstKeyDown(toets, false);
    EXPECT_EQ(v.Store()->Count(), aantal);
    v.GrdLijst->ZetRow(RijVan(QStringLiteral("Utrecht")));
    // The use by persons is checked before anything is removed; a text in use is refused with a
    // message and stays.
    v.GrdLijstKeyDown(toets, true);
    EXPECT_EQ(meldingen.value(0), QStringLiteral("De tekst is in gebruik en kan daarom niet verwijderd worden."));
    EXPECT_EQ(v.Store()->Count(), aantal);
    v.GrdLijst->ZetRow(RijVan(QStringLiteral("Leeg")));
    v.GrdLijstKeyDown(toets, true);
    EXPECT_EQ(v.Store()->Count(), aantal - 1);
    EXPECT_TRUE(v.Store()->Tekst(leeg).isNull());
    EXPECT_EQ(v.GrdLijst->RowCount(), static_cast<int>(aantal));
    // Ten characters are "Teksten: " and one digit, which is enough here because two places
    // remain.
    EXPECT_EQ(v.Paneel1->text().left(10), QStringLiteral("Teksten: %1").arg(aantal - 1));
}

TEST_F(TekstOnderhoud, TheBulkRemovalAsksWithTheCountAndLogsWhatItRemoved)
{
    Personen();
    const std::uint32_t sleutel = Zet(5, QStringLiteral("Sleutel"));
    const std::uint32_t ook = Zet(5, QStringLiteral("Ook weg"));
    // No person uses "Sleutel", but it is the sort-as of Delft and counts as used for that reason.
    // Of the five places, just "Leeg" and "Ook weg" are superfluous.
    ASSERT_TRUE(Store(5).SetAlias(delft, sleutel, true));
    TFrmString& v = Venster(TPlaats);
    const std::uint32_t aantal = v.Store()->Count();

    antwoord = 7; // Nee
    // The question already names the number, so the texts are counted before the user answers.
    // After a no they are all still there.
    v.ButOnderhoudClick();
    ASSERT_EQ(meldingen.size(), 1);
    EXPECT_TRUE(meldingen[0].contains(QStringLiteral("2 overbodige teksten"))) << meldingen[0].toStdString();
    EXPECT_EQ(v.Store()->Count(), aantal);

    antwoord = 6;
    meldingen.clear();
    LogCapture log;
    v.ButOnderhoudClick();
    EXPECT_EQ(v.Store()->Count(), aantal - 2);
    const QString eerste = QStringLiteral("Tekst (%1) \"%2\" verwijderd (wordt niet meer gebruikt).");
    // Pairs the lower number with its own text, whichever of the two that is, and the next line
    // does the same for the higher one.
    EXPECT_TRUE(log.Contains(eerste.arg(std::min(leeg, ook)).arg(leeg < ook ? "Leeg" : "Ook weg")));
    EXPECT_TRUE(log.Contains(eerste.arg(std::max(leeg, ook)).arg(leeg < ook ? "Ook weg" : "Leeg")));
    EXPECT_FALSE(v.Store()->Tekst(sleutel).isNull());
    // The first message is the question, the second the report afterwards.
    ASSERT_EQ(meldingen.size(), 2);
    EXPECT_EQ(meldingen[1],
              QStringLiteral("Er zijn 2 overbodige teksten verwijderd. Zie het log-bestand voor meer informatie."));
    EXPECT_EQ(v.GrdLijst->RowCount(), static_cast<int>(aantal - 2) + 1);

    meldingen.clear();
    log.Clear();
    // A second run finds nothing and says so at once, without asking a question first.
    v.ButOnderhoudClick();
    EXPECT_EQ(meldingen, QStringList{QStringLiteral("Er zijn geen overbodige teksten gevonden.")});
    EXPECT_TRUE(log.Lines().filter(QStringLiteral("verwijderd")).isEmpty());
}

TEST_F(TekstOnderhoud, OneRemovedTextIsReportedInTheSingular)
{
    Personen();
    TFrmString& v = Venster(TPlaats);
    v.ButOnderhoudClick();
    // "Leeg" is the only place without a use, so the report has to use the singular form.
    ASSERT_EQ(meldingen.size(), 2);
    EXPECT_EQ(meldingen[1],
              QStringLiteral("Er is 1 overbodige tekst verwijderd. Zie het log-bestand voor meer informatie."));
}

// ---- case

TEST_F(TekstOnderhoud, TheCaseSwitchIsRefusedWithItsPairThenAllowedAfterARename)
{
    Zet(2, QStringLiteral("van"));
    Zet(2, QStringLiteral("Van"));
    Zet(2, QStringLiteral("de"));
    TFrmString& v = Venster(TTussenvoegsel);
    ASSERT_TRUE(v.Store()->IsCaseSensitive());
    EXPECT_TRUE(v.chkCase->isChecked());
    // A case-blind store cannot keep "van" and "Van" apart, so the switch is refused for as long
    // as it holds such a pair. The message names the pair, in either order.
    v.chkCase->click();
    ASSERT_EQ(meldingen.size(), 1);
    EXPECT_TRUE(meldingen[0].startsWith(QStringLiteral("Er zijn dubbele namen gevonden (")));
    EXPECT_TRUE(meldingen[0].contains(QStringLiteral("van en Van")) || meldingen[0].contains(QStringLiteral("Van en van")))
        << meldingen[0].toStdString();
    EXPECT_TRUE(meldingen[0].endsWith(QStringLiteral("). Het uitschakelen van de hoofdlettergevoeligheid is nog niet mogelijk")));
    EXPECT_TRUE(v.Store()->IsCaseSensitive());
    // The click had already taken the tick away, so the window has to put it back to match the
    // store.
    EXPECT_TRUE(v.chkCase->isChecked());
    EXPECT_EQ(v.Store()->Count(), 3u);

    v.GrdLijst->ZetRow(RijVan(QStringLiteral("Van")));
    // After this rename no two prefixes differ in case only, and the same click is accepted
    // without a new message.
    invoer = QStringLiteral("Vande");
    v.EditTekst();
    v.chkCase->click();
    EXPECT_EQ(meldingen.size(), 1);
    EXPECT_FALSE(v.Store()->IsCaseSensitive());
    EXPECT_FALSE(v.chkCase->isChecked());
    // Switched on again, texts that differ only in case can be told apart.
    v.chkCase->click();
    EXPECT_TRUE(v.Store()->IsCaseSensitive());
    // "VAN" gets a number of its own, different from that of "van", so the store really keeps
    // spellings apart again.
    EXPECT_NE(v.Store()->SetText(QStringLiteral("VAN"), true), v.Store()->FindText(QStringLiteral("van")));
}

// ---- read-only mode

TEST_F(TekstOnderhoud, InReadOnlyModeEveryCommandRefusesWithItsReasonAndNoFileChanges)
{
    Personen();
    TFrmString& v = Venster(TPlaats);
    const QByteArray store = Bestand(*v.Store());
    const QByteArray personen = Bestand(boom->Personen);
    ASSERT_FALSE(store.isEmpty());
    // Switched on after the window was opened and the files were read, so the commands have to
    // look at the mode when they are used.
    nsStirwen::ReadOnlyMode = true;
    invoer = QStringLiteral("Anders");
    int toets = VK_DELETE;
    v.GrdLijst->ZetRow(RijVan(QStringLiteral("Leeg")));
    v.EditTekst();
    v.SorteerAls();
    v.GrdLijstKeyDown(toets, true);
    v.ButOnderhoudClick();
    v.cmbBestand->setCurrentIndex(TAchternaam);
    // Changing the table is reading and stays possible. It is done here because places have no
    // case switch and surnames have one.
    v.KiesBestand();
    v.chkCase->click();
    EXPECT_TRUE(dialogen.isEmpty());
    // Five refusals: change, sort-as, Shift+Delete, bulk removal and the case switch. None of them
    // got as far as the text prompt.
    ASSERT_EQ(meldingen.size(), 5);
    for (const QString& m : meldingen)
        EXPECT_EQ(m, QStringLiteral("De stamboom is alleen-lezen geopend: teksten kunnen niet worden gewijzigd of verwijderd."));
    // The store of places is fetched by its kind, because the window shows the surnames by now.
    EXPECT_EQ(Bestand(*boom->TekstbestandVanSoort(5)), store);
    EXPECT_EQ(Bestand(boom->Personen), personen);
    EXPECT_FALSE(v.Store()->IsCaseSensitive());
    EXPECT_FALSE(v.chkCase->isChecked());
}

// ---- reports

TEST_F(TekstOnderhoud, TheReportButtonsAreHiddenWithoutReportsAndHandOverTheSelection)
{
    Personen();
    {
        TFrmString& v = Venster(TPlaats);
        EXPECT_TRUE(v.ToolButton1->isHidden());
        EXPECT_TRUE(v.ToolButton2->isHidden());
        EXPECT_TRUE(v.butRapport->isHidden());
    }
    std::vector<TekstRapportOpdracht> opdrachten;
    // Set before the second window is made, since a window without reports hides these buttons.
    ZetTekstRapporten([&](QWidget&, const TekstRapportOpdracht& o) { opdrachten.push_back(o); });
    TFrmString& v = Venster(TPlaats);
    EXPECT_FALSE(v.ToolButton1->isHidden());
    v.GrdLijst->ZetRow(RijVan(QStringLiteral("Utrecht")));
    v.butZoekClick();
    // The search needed Utrecht as the current row. The selection is now replaced by rows 1 and 2,
    // so that the two reports have different subjects.
    v.GrdLijst->ClearRowSelect();
    v.GrdLijst->SelectRows(1, 2);
    v.ToolButton1->click();
    v.butRapport->click();
    ASSERT_EQ(opdrachten.size(), 2u);
    EXPECT_EQ(opdrachten[0].soort, TekstRapportOpdracht::Soort::Totaaloverzicht);
    EXPECT_EQ(opdrachten[0].titel, QStringLiteral("Onderhoud Plaats"));
    // The report counts texts from 0 and the grid counts rows from 1, so rows 1 to 2 become 0 to
    // 1.
    EXPECT_EQ(opdrachten[0].eerste, 0);
    EXPECT_EQ(opdrachten[0].laatste, 1);
    EXPECT_TRUE(opdrachten[0].tweeKolommen);
    EXPECT_EQ(opdrachten[1].soort, TekstRapportOpdracht::Soort::Gevonden);
    // The report of the uses belongs to the text that was searched, not to the rows selected
    // afterwards.
    EXPECT_EQ(opdrachten[1].gezochteTekst, utrecht);
    ASSERT_NE(opdrachten[1].gevonden, nullptr);
    EXPECT_EQ(opdrachten[1].gevonden->Count(), 2u);
}

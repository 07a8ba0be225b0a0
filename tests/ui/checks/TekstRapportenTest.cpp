// The overview pages of the text-maintenance window on a small tree: the
// selection they take from the window, the texts with their persons and
// fields, the sort-as overview, the found uses, the privacy question and the
// escaping of every value.

#include "ui/checks/TekstRapporten.h"

#include "base/nsStirwen.h"
#include "personmodel/PersoonRegels.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "store/TxtFile.h"
#include "support/EventWait.h"
#include "tree/KleineBoom.h"
#include "ui/TDlgPrivacyfilter.h"
#include "ui/TdlgQuestion.h"
#include "ui/WhenModal.h"
#include "ui/checks/TFrmString.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/rapporten/RapportIntern.h"
#include "ui/rapporten/TFrmPreview.h"
#include "tree/StamboomOpslag.h"

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Indexes of the window's text tables, as ZetTabel and TekstTabelVan take them. They are not the
// store kinds that Zet takes: places are table 6 here but store kind 5.
enum : int
{
    TPlaats = 6,
    TVermeld = 4,
    // Also the boundary for the sort-as column: the tables below this index have one, this table
    // and those after it do not.
    TUitzoeken = 18,
    TNotities = 20,
};

// Fixture that catches the report orders of the window. A button click ends in the hook set in
// SetUp, so a test can look at the order itself, write it as a page in memory, or let the real
// report run by setting maken.
class TekstRapporten : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        // Answers a question dialog at once with OK, so no test waits for a user. The setter
        // returns the hook that was there, which TearDown puts back.
        m_vraag = ZetQuestionDialogHook([this](const QuestionRequest& r) {
            meldingen << r.text;
            return QuestionAnswer{mrOk, false};
        });
        // These settings are global to the process. They are copied before a test touches them and
        // restored in TearDown, or a filter switched on by Verberg would leak into the next test.
        m_onderhoud = Nsprogrammasettings::ProgramSettings.Maintenance;
        m_privacy = nsStirwenSettings::PreferencesPrivacy;
        m_pad = nsStirwenSettings::UserSettings.PreferencesReportPath.Report;
        // Reports go to the temporary folder of this test, so Paginas finds no page of another
        // run.
        nsStirwenSettings::UserSettings.PreferencesReportPath.Report = uitvoer.path() + u'/';
        // The order is kept in any case; the report itself, with its privacy question and its
        // file, follows only when maken is set.
        ZetTekstRapporten([this](QWidget& v, const TekstRapportOpdracht& o) {
            opdracht = o;
            if (maken) TekstRapport::Maak(v, o);
        });
    }
    void TearDown() override
    {
        // The window works on the tree through a plain pointer, so it is destroyed before the base
        // class takes down its part.
        venster.reset();
        // Previews opened by a report are top-level windows that the fixture holds no pointer to.
        // The loop runs over the list returned by the call, so deleting a widget does not disturb
        // it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TFrmPreview*>(w)) delete w;
        ZetTekstRapporten({});
        ZetQuestionDialogHook(m_vraag);
        Nsprogrammasettings::ProgramSettings.Maintenance = m_onderhoud;
        nsStirwenSettings::PreferencesPrivacy = m_privacy;
        nsStirwenSettings::UserSettings.PreferencesReportPath.Report = m_pad;
        KleineBoom::TearDown();
    }

    // Takes a store kind and dereferences the result unchecked, so the kind must be one the tree
    // has.
    TxtFile<char16_t>& Store(std::int32_t soort) { return *boom->TekstbestandVanSoort(soort); }
    // Returns the number of the text in its store. Person fields, aliases and the searched text
    // all refer to a text by that number.
    std::uint32_t Zet(std::int32_t soort, const QString& tekst) { return Store(soort).SetText(tekst, true); }

    // Places Delft (person 2's birth), Leeg (nobody), Utrecht (person 1's
    // birth, person 2's death) and <script>p</script> (person 3's birth, whose
    // surname is <script>n</script>). Utrecht sorts as "Aa".
    void Personen()
    {
        // Surname fields are filled with a signed number, the place fields with the unsigned one
        // that Zet gives, hence the cast here alone.
        const auto naam = [this](const char* n) { return static_cast<std::int32_t>(Zet(1, QString::fromUtf8(n))); };
        utrecht = Zet(5, QStringLiteral("Utrecht"));
        delft = Zet(5, QStringLiteral("Delft"));
        leeg = Zet(5, QStringLiteral("Leeg"));
        script = Zet(5, QStringLiteral("<script>p</script>"));
        // A sort key is itself a text in the same store, so the place table holds five texts: the
        // four places and "Aa".
        const std::uint32_t aa = Zet(5, QStringLiteral("Aa"));
        // An ASSERT macro needs a function returning void, which is why the numbers go into fields
        // instead of being returned.
        ASSERT_TRUE(Store(5).SetAlias(utrecht, aa, true));
        Persoon(1, 1, [&](PERSOON& p) {
            p.Achternaam = naam("Jansen");
            p.GeboortePlaats = utrecht;
        });
        Persoon(2, 2, [&](PERSOON& p) {
            p.Achternaam = naam("Bakker");
            p.GeboortePlaats = delft;
            p.OverlijdensPlaats = utrecht;
        });
        Persoon(3, 1, [&](PERSOON& p) {
            p.Achternaam = naam("<script>n</script>");
            p.GeboortePlaats = script;
        });
        Laad();
    }
    // Expected labels come from the tree itself, so the tests do not depend on how a label is laid
    // out.
    QString L(std::uint32_t n) { return boom->PersoonLabel(Rec(n), true); }

    // Replaces the window of an earlier call. The new one is built first and the old one destroyed
    // after it, so a reference from an earlier call is dead once this returns.
    TFrmString& Venster(int tabel)
    {
        venster = std::make_unique<TFrmString>(nullptr, boom.get());
        venster->ZetTabel(tabel);
        venster->show();
        EXPECT_TRUE(WaitUntil([&] { return venster->isVisible(); }));
        return *venster;
    }
    // Grid row of a text, or -1 when the store lacks it. Row 0 is the header, so sorted position 0
    // is row 1. The position follows the sort key, which is why tests look a row up instead of
    // fixing it.
    int RijVan(const QString& tekst)
    {
        TxtFile<char16_t>& s = *venster->Store();
        for (std::uint32_t p = 0; p < s.Count(); ++p) {
            std::uint32_t id = 0, alias = 0;
            if (s.TextAndAliasBySortedPosition(p, id, alias) == tekst) return static_cast<int>(p) + 1;
        }
        return -1;
    }
    // The order a button hands over, written as a page.
    QString Pagina(QToolButton* knop)
    {
        // Clears the previous order, so a button that hands over nothing cannot pass on the result
        // of an earlier click.
        opdracht.reset();
        knop->click();
        EXPECT_TRUE(opdracht.has_value());
        // The failed expectation above does not stop the function; this return keeps the empty
        // optional from being dereferenced below.
        if (!opdracht) return {};
        RapportIntern pagina(QStringLiteral("Teksten"));
        // Writes straight into a page in memory. With maken left false, no dialog is shown and no
        // file appears.
        EXPECT_TRUE(TekstRapport::Schrijf(pagina, *opdracht, {}));
        return pagina.Pagina();
    }
    // Searches subfolders too, by the fixed file name of a report page. The iterator promises no
    // order, so callers may not rely on the newest page being last.
    QStringList Paginas() const
    {
        QStringList uit;
        QDirIterator it(uitvoer.path(), {QString::fromLatin1(RapportIntern::kBestandsnaam)}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) uit << it.next();
        return uit;
    }
    // A file that cannot be opened gives an empty string, which would satisfy every check for
    // absent text. Callers therefore also check for text that must be present.
    QString Gelezen(const QString& pad)
    {
        QFile f(pad);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Hiding takes two parts: the flag on the person, written through the tree, and the global
    // filter settings that act on it. TearDown restores the settings.
    void Verberg(std::uint32_t n)
    {
        const PERSOON_REC oud = Rec(n);
        PERSOON_REC nieuw = oud;
        nieuw.Persoon.ZetVlag(PersoonVlag::NietPubliceren, true);
        ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, false));
        auto& privacy = nsStirwenSettings::PreferencesPrivacy;
        privacy.Active = true;
        privacy.PublishNothing = true;
        privacy.PublishName = privacy.PublishText = false;
    }

    std::unique_ptr<TFrmString> venster;
    // Empty until a button hands over an order. The order may point at the found uses of the
    // window, so it is usable only while that window and its list exist.
    std::optional<TekstRapportOpdracht> opdracht;
    // False records the order only; true also runs the report as the program does.
    bool maken = false;
    QStringList meldingen;
    // The fixture is built anew for each test, so each starts with an empty folder, which is
    // removed with the fixture.
    QTemporaryDir uitvoer;
    std::uint32_t utrecht = 0, delft = 0, leeg = 0, script = 0;

private:
    QuestionDialogHook m_vraag;
    Nsprogrammasettings::TMaintenance m_onderhoud;
    nsStirwenSettings::TPreferencesPrivacy m_privacy;
    QString m_pad;
};

TEST_F(TekstRapporten, OneRowCoversEveryTextAndABlockExactlyItsTexts)
{
    Personen();
    TFrmString& v = Venster(TPlaats);
    ASSERT_EQ(v.Store()->Count(), 5u);
    // A single selected row stands for the whole table. The row chosen here is not the first, yet
    // the range must be positions 0 to 4.
    v.GrdLijst->ZetRow(RijVan(QStringLiteral("Leeg")));
    QString pagina = Pagina(v.ToolButton1);
    EXPECT_EQ(TekstRapport::Bereik(*opdracht), std::make_pair(0, 4));
    for (const char* t : {"Aa", "Delft", "Leeg", "Utrecht", "&lt;script&gt;p&lt;/script&gt;"})
        EXPECT_TRUE(pagina.contains(QStringLiteral("<td bgcolor=\"#F0F0F0\">") + QString::fromUtf8(t) +
                                    QStringLiteral("</td>")))
            << t;
    // The first three rows: exactly their texts.
    v.GrdLijst->ClearRowSelect();
    // The arguments are the first grid row and a number of rows: rows 1 to 3, which are positions
    // 0 to 2 in the order. Selections add up, hence the clearing before it.
    v.GrdLijst->SelectRows(1, 3);
    pagina = Pagina(v.ToolButton1);
    EXPECT_EQ(TekstRapport::Bereik(*opdracht), std::make_pair(0, 2));
    // Two coloured cells for each of three texts.
    EXPECT_EQ(pagina.count(QStringLiteral("bgcolor")), 6);
    // Expected number of texts without persons. It is counted from the sorted positions, so the
    // test does not need to know where the text starting with "<" sorts.
    int zonder = 0;
    for (std::uint32_t p = 0; p < 5; ++p) {
        std::uint32_t id = 0, alias = 0;
        const QString tekst = v.Store()->TextAndAliasBySortedPosition(p, id, alias);
        const QString cel = QStringLiteral("<td bgcolor=\"#F0F0F0\">") + tekst.toHtmlEscaped() + QStringLiteral("</td>");
        EXPECT_EQ(pagina.contains(cel), p < 3) << tekst.toStdString();
        // "Aa" is recognised by its text because the fixture does not keep its number. Utrecht
        // sorts under the same key but has persons, so it is not counted.
        if (p < 3 && (id == leeg || tekst == QStringLiteral("Aa"))) ++zonder;
    }
    // Leeg and Aa name nobody.
    EXPECT_EQ(pagina.count(QStringLiteral("<tr><td>[Geen personen]</td><td></td></tr>")), zonder);
    v.GrdLijst->ClearRowSelect();
    // Selecting Delft alone would mean the whole table, so the row below it is added as a second
    // block of one row. That row exists, because Leeg sorts after Delft.
    v.GrdLijst->SelectRows(RijVan(QStringLiteral("Delft")), 1);
    v.GrdLijst->SelectRows(RijVan(QStringLiteral("Delft")) + 1, 1);
    pagina = Pagina(v.ToolButton1);
    // Delft: person 2's birth.
    EXPECT_TRUE(pagina.contains(QStringLiteral("<tr><td><a href=\"[JUMP]2\">2</a> ") + L(2) +
                                QStringLiteral("</td><td>Plaats geboorte</td></tr>")));
    // The heading combines the title of the window with the name of the tree.
    EXPECT_TRUE(pagina.contains(QStringLiteral("<p><b>") + v.windowTitle() + u' ' + boom->Naam()));
}

// Several blocks selected with Ctrl: each of them goes into the report, in
// grid order, and the rows between them stay out.
TEST_F(TekstRapporten, EverySelectedBlockGoesIntoTheReportInGridOrder)
{
    Personen();
    TFrmString& v = Venster(TPlaats);
    ASSERT_EQ(v.Store()->Count(), 5u);
    // Escaped texts by sorted position, so the expected cells below can be built from a position
    // alone.
    std::vector<QString> teksten;
    for (std::uint32_t p = 0; p < 5; ++p) {
        std::uint32_t id = 0, alias = 0;
        teksten.push_back(v.Store()->TextAndAliasBySortedPosition(p, id, alias).toHtmlEscaped());
    }
    v.GrdLijst->ClearRowSelect();
    // The later block first, as a Ctrl-click may give them.
    v.GrdLijst->SelectRows(4, 2);
    v.GrdLijst->SelectRows(1, 1);
    for (QToolButton* knop : {v.ToolButton1, v.ToolButton2}) {
        SCOPED_TRACE(knop->objectName().toStdString());
        const QString pagina = Pagina(knop);
        // Rows 4 and 5 are positions 3 and 4, row 1 is position 0. The result is ascending
        // although the later block was selected first.
        EXPECT_EQ(TekstRapport::Posities(*opdracht), (std::vector<int>{0, 3, 4}));
        // The opening tags tie the match to the right cell. On the sort-as page "Aa" also stands
        // in the second column, as the key of Utrecht; with the row tag in front, just the first
        // column counts.
        const QString open = knop == v.ToolButton1 ? QStringLiteral("<td bgcolor=\"#F0F0F0\">")
                                                   : QStringLiteral("<tr><td>");
        // indexOf gives -1 for a missing text, which is not greater than this start value. One
        // comparison thus checks both that the text is there and that it comes after the previous
        // one.
        qsizetype vorige = -1;
        for (int p : {0, 3, 4}) {
            const qsizetype at = pagina.indexOf(open + teksten[std::size_t(p)] + QStringLiteral("</td>"));
            EXPECT_GT(at, vorige) << p;
            vorige = at;
        }
        for (int p : {1, 2})
            EXPECT_FALSE(pagina.contains(open + teksten[std::size_t(p)] + QStringLiteral("</td>"))) << p;
    }

    // The found uses: two blocks of one row each are both listed.
    v.GrdLijst->ClearRowSelect();
    v.GrdLijst->ZetRow(RijVan(QStringLiteral("Utrecht")));
    v.butZoekClick();
    // Person 1's birth and person 2's death.
    ASSERT_EQ(v.Gevonden().Count(), 2u);
    // Copied from the last button order so that the fields not set below stay filled in.
    TekstRapportOpdracht o = *opdracht;
    o.soort = TekstRapportOpdracht::Soort::Gevonden;
    o.gevonden = &v.Gevonden();
    o.gezochteTekst = utrecht;
    // Blocks are pairs of first and last position, both included. Two blocks of one row are a real
    // selection and must not be widened to everything as a single row is.
    o.blokken = {{0, 0}, {1, 1}};
    EXPECT_EQ(TekstRapport::Posities(o), (std::vector<int>{0, 1}));
    // Blocks past the end are cut to what exists.
    o.blokken = {{1, 1}, {5, 9}};
    // With two uses the positions are 0 and 1: the block {1, 1} stays and {5, 9} lies wholly past
    // the end, so it adds nothing.
    EXPECT_EQ(TekstRapport::Posities(o), (std::vector<int>{1}));
}

TEST_F(TekstRapporten, EveryValueIsEscapedAndUsesAreOrderedByLabel)
{
    Personen();
    TFrmString& v = Venster(TPlaats);
    // One row means the whole table, so the page includes the place and the surname that contain
    // markup.
    v.GrdLijst->ZetRow(1);
    const QString pagina = Pagina(v.ToolButton1);
    EXPECT_FALSE(pagina.contains(QStringLiteral("<script>"))) << pagina.toStdString();
    EXPECT_TRUE(pagina.contains(QStringLiteral("&lt;script&gt;n&lt;/script&gt;")));
    // Utrecht: person 2 (Bakker) before person 1 (Jansen).
    const qsizetype bakker = pagina.indexOf(QStringLiteral("[JUMP]2\">2</a> ") + L(2) +
                                            QStringLiteral("</td><td>Plaats overlijden"));
    // Person 1 has a single use among the places, so the first link to that person is the one
    // under Utrecht.
    const qsizetype jansen = pagina.indexOf(QStringLiteral("[JUMP]1\">"));
    // Needed apart from the comparison below, which would also hold if person 2 were missing and
    // the position -1.
    EXPECT_GE(bakker, 0);
    EXPECT_GT(jansen, bakker);
}

TEST_F(TekstRapporten, FieldNamesOfNotesAndMentionsAreThoseOfTheFoundUses)
{
    Personen();
    // Store kind 12 is shown by the notes table, and kind 24 on the next line by the mentions
    // table.
    const std::uint32_t notitie = Zet(12, QStringLiteral("Privé"));
    const std::uint32_t vermeld = Zet(24, QStringLiteral("Krant"));
    const PERSOON_REC oud = Rec(1);
    PERSOON_REC nieuw = oud;
    // This field is what the report must name "Notitie privacy"; the fact added below must come
    // out as "Feit vermelding".
    nieuw.Persoon.ToestemmingNotitie = notitie;
    ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, false));
    FEIT f;
    f.Soort = FeitVermelding;
    f.Tekst = vermeld;
    // A result of 0 would mean the fact was not added.
    ASSERT_NE(boom->FeitToevoegen(1, LinkSoortPersoon, f, false), 0u);
    for (const auto& [tabel, veld] : {std::pair{int(TNotities), "Notitie privacy"}, std::pair{int(TVermeld), "Feit vermelding"}}) {
        // A new window per table; the one of the previous round is destroyed by this call.
        TFrmString& v = Venster(tabel);
        v.GrdLijst->ZetRow(1);
        const QString pagina = Pagina(v.ToolButton1);
        EXPECT_TRUE(pagina.contains(QStringLiteral("[JUMP]1\">1</a> ") + L(1) + QStringLiteral("</td><td>") +
                                    QString::fromUtf8(veld) + QStringLiteral("</td>")))
            << pagina.toStdString();
    }
}

TEST_F(TekstRapporten, TheSortAsOverviewHasOneColumnFromUitzoekenOnAndEmptyCellsForNoKey)
{
    Personen();
    TFrmString& v = Venster(TPlaats);
    v.GrdLijst->ZetRow(1);
    QString pagina = Pagina(v.ToolButton2);
    EXPECT_TRUE(pagina.contains(QStringLiteral("<tr><td><i>Tekst</i></td><td><i>Sorteren als</i></td></tr>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<tr><td>Utrecht</td><td>Aa</td></tr>")));
    // A text without a key leaves the second cell empty; it is not repeated there as its own key.
    EXPECT_TRUE(pagina.contains(QStringLiteral("<tr><td>Delft</td><td></td></tr>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<tr><td>&lt;script&gt;p&lt;/script&gt;</td><td></td></tr>")));

    Zet(11, QStringLiteral("Archief"));
    Zet(11, QStringLiteral("Doopboek"));
    // From here on the places window is gone and v may no longer be used.
    TFrmString& u = Venster(TUitzoeken);
    u.GrdLijst->ZetRow(1);
    pagina = Pagina(u.ToolButton2);
    // Without keys the heading for them must be absent as well, and the rows below close after
    // their first cell.
    EXPECT_FALSE(pagina.contains(QStringLiteral("Sorteren als")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<tr><td>Archief</td></tr>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<tr><td>Doopboek</td></tr>")));
    // Every table from "Uitzoeken" to "Match URL prefix" has one column, the others two.
    for (int t = 0; t < kTekstTabellen; ++t)
        EXPECT_EQ(TekstTabelVan(t).sorteerAls, t < TUitzoeken) << t;
}

TEST_F(TekstRapporten, FoundUsesReportUnknownAndTheirFieldsWithTheSearchedText)
{
    Personen();
    TFrmString& v = Venster(TPlaats);
    v.GrdLijst->ZetRow(RijVan(QStringLiteral("Utrecht")));
    v.butZoekClick();
    ASSERT_EQ(v.Gevonden().Count(), 2u);
    // One selected row, so both uses are expected on the page.
    v.grdResultaat->ZetRow(1);
    const QString pagina = Pagina(v.butRapport);
    // The searched text stands under the title.
    EXPECT_TRUE(pagina.contains(QStringLiteral("<br />Utrecht</b></p>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<tr><td><i>Persoon</i></td><td><i>Veld</i></td></tr>")));
    // Here a row starts directly with the label; the persons page puts a link with the number
    // before it.
    EXPECT_TRUE(pagina.contains(QStringLiteral("<tr><td>") + L(2) + QStringLiteral("</td><td>Plaats overlijden</td></tr>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<tr><td>") + L(1) + QStringLiteral("</td><td>Plaats geboorte</td></tr>")));

    // A use without a person.
    PersoonRegels regels;
    // Person 0 with an empty label must come out as "[onbekend]" with an empty field cell. The
    // second line has a label that is markup, to show that stored labels are escaped too.
    regels.Add(0, 517, QString());
    regels.Add(3, 38, QStringLiteral("<script>"));
    TekstRapportOpdracht o = *opdracht;
    // The order only points at the local list, which has to live until Schrijf is done.
    o.gevonden = &regels;
    // First and last are the same position, which again means everything: both lines must be on
    // the page, not just the first.
    o.eerste = o.laatste = 0;
    RapportIntern p(QStringLiteral("Teksten"));
    ASSERT_TRUE(TekstRapport::Schrijf(p, o, {}));
    EXPECT_TRUE(p.Pagina().contains(QStringLiteral("<tr><td>[onbekend]</td><td></td></tr>")));
    EXPECT_TRUE(p.Pagina().contains(QStringLiteral("<tr><td>&lt;script&gt;</td><td>Plaats geboorte</td></tr>")));
}

TEST_F(TekstRapporten, YesToThePrivacyQuestionLeavesHiddenPersonsOutAndACancelWritesNoPage)
{
    Personen();
    TFrmString& v = Venster(TPlaats);
    v.GrdLijst->ZetRow(RijVan(QStringLiteral("Utrecht")));
    v.butZoekClick();
    ASSERT_EQ(v.Gevonden().Count(), 2u);
    // Taken while the person is still visible, to check later that exactly this label is gone.
    const QString bakker = L(2);
    Verberg(2);
    // From here a click runs the whole report: question, page and file.
    maken = true;
    for (QToolButton* knop : {v.ToolButton1, v.butRapport}) {
        // Set up before the click, because the dialog is open while the click is still being
        // handled and has to be answered from within it.
        WhenModal<TDlgPrivacyfilter>([](TDlgPrivacyfilter& d) { d.BtnAnnuleer->click(); });
        knop->click();
        EXPECT_TRUE(Paginas().isEmpty());
        // The privacy state of the thread must be back as it was, also when the report was
        // cancelled.
        EXPECT_FALSE(nsStirwen::PrivacyForCurrentThread());
    }
    v.GrdLijst->ZetRow(RijVan(QStringLiteral("Utrecht")));
    WhenModal<TDlgPrivacyfilter>([](TDlgPrivacyfilter& d) { d.BtnJa->click(); });
    v.ToolButton1->click();
    QStringList paginas = Paginas();
    ASSERT_EQ(paginas.size(), 1);
    QString pagina = Gelezen(paginas[0]);
    // The closing quote belongs to the search, so person 1 is not confused with a number that
    // merely starts with 1.
    EXPECT_TRUE(pagina.contains(QStringLiteral("[JUMP]1\"")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("[JUMP]2\"")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("Bakker")));
    EXPECT_FALSE(nsStirwen::PrivacyForCurrentThread());

    v.grdResultaat->ZetRow(1);
    WhenModal<TDlgPrivacyfilter>([](TDlgPrivacyfilter& d) { d.BtnJa->click(); });
    v.butRapport->click();
    // The first page stays on disk. Taking the earlier paths out of the new list leaves the page
    // of the second report, whatever order the files are found in.
    const QStringList eerder = paginas;
    paginas = Paginas();
    for (const QString& p : eerder)
        paginas.removeAll(p);
    ASSERT_EQ(paginas.size(), 1);
    pagina = Gelezen(paginas[0]);
    // The listed label of the person still shown stays; the hidden one is gone.
    EXPECT_TRUE(pagina.contains(L(1)));
    EXPECT_FALSE(pagina.contains(bakker));
    // This field occurs only with the hidden person's use, so its absence shows that the whole row
    // was dropped and not just the label.
    EXPECT_FALSE(pagina.contains(QStringLiteral("Plaats overlijden")));
    EXPECT_FALSE(nsStirwen::PrivacyForCurrentThread());
}

} // namespace

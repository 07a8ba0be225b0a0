// The check list on a small tree: its cells, the person under the mouse for the
// double click, the summary and the exclusion, the arrow keys, the exclusion as
// written to the person file, and the overview page.

#include "ui/checks/TfrmControle.h"

#include "base/nsStirwen.h"
#include "platform/IdleSlot.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "store/TxtFile.h"
#include "support/EventWait.h"
#include "support/KeyPress.h"
#include "tree/KleineBoom.h"
#include "ui/TDlgPrivacyfilter.h"
#include "ui/TdlgQuestion.h"
#include "ui/WhenModal.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/personenlijst/ProefPopups.h"
#include "ui/rapporten/RapportIntern.h"
#include "ui/rapporten/TFrmPreview.h"
#include "tree/StamboomOpslag.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDirIterator>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Fixture for the check list. Jumps to a person and reloads are recorded through the window's
// service callbacks, the modifier keys come from a variable, and the mouse is placed by moving the
// real cursor, since the handlers under test take no position.
class Controlelijst : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        const auto naam = [this](const char* n) {
            return static_cast<std::int32_t>(Tekst(stwf::Achternaam, QString::fromUtf8(n)));
        };
        Persoon(1, GeslachtMan, [&](PERSOON& p) { p.Achternaam = naam("Jansen"); });
        Persoon(2, GeslachtVrouw, [&](PERSOON& p) { p.Achternaam = naam("Bakker"); });
        Persoon(3, GeslachtVrouw, [&](PERSOON& p) { p.Achternaam = naam("Vries"); });
        // The same markup returns in this person's finding, so escaping is tested for names and
        // findings at once.
        Persoon(4, GeslachtMan, [&](PERSOON& p) { p.Achternaam = naam("<b>x</b> & y"); });
        Laad();
        m_vraag = ZetQuestionDialogHook([this](const QuestionRequest& r) {
            meldingen << r.text;
            return QuestionAnswer{mrOk, false};
        });
        // Replaces the keyboard state by the variable toetsen, which a test changes between two
        // calls.
        m_toetsen = ZetShiftStateSource([this] { return toetsen; });
        m_check = Nsprogrammasettings::ProgramSettings.Check;
        m_privacy = nsStirwenSettings::PreferencesPrivacy;
        m_pad = nsStirwenSettings::UserSettings.PreferencesReportPath.Report;
        nsStirwenSettings::UserSettings.PreferencesReportPath.Report = uitvoer.path() + u'/';
    }
    void TearDown() override
    {
        // The window refers to the tree and calls back into this fixture, so it goes before
        // everything else.
        venster.reset();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TFrmPreview*>(w)) delete w;
        // The idle handler and read-only mode are set back to their off state here, unlike the
        // settings below, which return to their saved values.
        ZetIdleHandler({});
        nsStirwen::ReadOnlyMode = false;
        ZetShiftStateSource(m_toetsen);
        ZetQuestionDialogHook(m_vraag);
        Nsprogrammasettings::ProgramSettings.Check = m_check;
        nsStirwenSettings::PreferencesPrivacy = m_privacy;
        nsStirwenSettings::UserSettings.PreferencesReportPath.Report = m_pad;
        KleineBoom::TearDown();
    }

    QString L(std::uint32_t n) { return boom->PersoonLabel(Rec(n), true); }

    // 1: person 1 with one finding; 2: persons 2 and 3 maybe the same; 3: person
    // 1 with four lines of findings; 4: person 4, whose name and finding are
    // markup; 5: a person that does not exist.
    std::vector<CONTROLE_REGEL> Rijen()
    {
        const QString crlf = QStringLiteral("\r\n");
        return {
            {1, 0, 0, L(1) + crlf + QStringLiteral("Geen geboortedatum")},
            {2, 3, 0, L(2) + crlf + L(3) + crlf + QStringLiteral("Personen mogelijk gelijk.")},
            {1, 0, 0, L(1) + crlf + QStringLiteral("a") + crlf + QStringLiteral("b") + crlf + QStringLiteral("c") +
                          crlf + QStringLiteral("d")},
            {4, 0, 0, L(4) + crlf + QStringLiteral("<b>x</b> & y")},
            {9, 0, 0, QStringLiteral("Persoon onbekend 9") + crlf + QStringLiteral("Relatiecode niet uniek")},
        };
    }

    TfrmControle& Venster(std::vector<CONTROLE_REGEL> rijen)
    {
        TfrmControle::Diensten d;
        // The flag tells whether the person should come to the foreground: true for a double
        // click, false for an arrow key.
        d.gaNaar = [this](std::uint32_t p, bool voorgrond) { getoond.push_back({p, voorgrond}); };
        d.herlaad = [this](std::uint32_t p) { herladen.push_back(p); };
        // An earlier window is destroyed here, so references to it end with this call.
        venster.reset(new TfrmControle(nullptr, *boom, std::move(rijen), d));
        // The unique_ptr owns the window; deletion on close would free it a second time.
        venster->setAttribute(Qt::WA_DeleteOnClose, false);
        return *venster;
    }
    // Shows the window and asks for the text of each row. Row heights depend on the measured text,
    // and Op needs the final heights to find a line.
    TfrmControle& Getoond()
    {
        TfrmControle& v = Venster(Rijen());
        v.show();
        EXPECT_TRUE(WaitUntil([&] { return v.isVisible(); }));
        // Every row measured, as drawing them does.
        for (int r = 1; r < v.List->RowCount(); ++r)
            v.List->DisplayText(0, r);
        return v;
    }
    // A point of the grid's viewport on line `regel` (0 first) of a data row.
    QPoint Op(int row, int regel)
    {
        return QPoint(20, venster->List->rowViewportPosition(row - 1) + regel * 18 + 9);
    }
    // The raw bytes of the person file, so a test can show that nothing in it changed.
    QByteArray PersoonBestand()
    {
        QFile f(boom->Personen.GetFileName());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    PERSOON Opgeslagen(std::uint32_t n)
    {
        // Reads without the privacy filter even when the calling thread has it on; the scope ends
        // with the function.
        nsStirwen::PrivacyScope ongefilterd(false);
        return boom->GeefPersoon(n).Persoon;
    }
    // The tree opened anew from its files.
    void Heropen()
    {
        // The path is built from the old tree, so this must come before the tree is replaced.
        const QString pad = boom->Map() + boom->Naam() + QStringLiteral(".stwf");
        // The window still refers to the old tree and has to go first.
        venster.reset();
        // The assignment destroys the old tree before BoomOpenen reads the files, so what the test
        // then sees comes from disk and not from the old tree's memory.
        boom = std::make_unique<Stamboom>(nullptr, true);
        ASSERT_TRUE(boom->BoomOpenen(pad, false));
    }
    // The flag is written to the file as well, so a record read before this call differs from one
    // read after it.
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
    QStringList Paginas() const
    {
        QStringList uit;
        QDirIterator it(uitvoer.path(), {QString::fromLatin1(RapportIntern::kBestandsnaam)}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) uit << it.next();
        return uit;
    }
    QString Pagina(const QStringList& paginas)
    {
        EXPECT_EQ(paginas.size(), 1);
        // value(0) yields an empty path for an empty list, so a missing page gives an empty string
        // instead of an index out of range.
        QFile f(paginas.value(0));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll());
    }
    // Takes grid rows, counted from 1 and both included, and writes them to a page in memory
    // without going through the privacy question.
    QString Overzicht(int eerste, int laatste)
    {
        RapportIntern pagina(QStringLiteral("Controlelijst"));
        EXPECT_TRUE(venster->SchrijfOverzicht(pagina, eerste, laatste, {}));
        return pagina.Pagina();
    }

    std::unique_ptr<TfrmControle> venster;
    // Person and foreground flag of each jump, in order of the calls.
    std::vector<std::pair<std::uint32_t, bool>> getoond;
    // Persons for whom the window asked a reload; stays empty when nothing was changed.
    std::vector<std::uint32_t> herladen;
    QStringList meldingen;
    // 0 means no modifier key is down.
    TShiftState toetsen = 0;
    QTemporaryDir uitvoer;

private:
    QuestionDialogHook m_vraag;
    ShiftStateSource m_toetsen;
    Nsprogrammasettings::TCheck m_check;
    nsStirwenSettings::TPreferencesPrivacy m_privacy;
    QString m_pad;
};

TEST_F(Controlelijst, LabelLinesAreBoldEveryLineEscapedAndRowsAsHighAsTheirLinesPlusOne)
{
    TfrmControle& v = Getoond();
    // Five findings and the header row.
    EXPECT_EQ(v.List->RowCount(), 6);
    EXPECT_EQ(v.List->ColCount(), 1);
    EXPECT_FALSE(v.List->horizontalHeader()->isVisible());
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Controle"));
    EXPECT_EQ(v.WindowType, 8);
    // Two persons give two bold label lines; the finding after them is plain.
    EXPECT_EQ(v.List->DisplayText(0, 2), QStringLiteral("<b>") + L(2) + QStringLiteral("</b><br /><b>") + L(3) +
                                             QStringLiteral("</b><br />Personen mogelijk gelijk."));
    EXPECT_EQ(v.List->DisplayText(0, 1), QStringLiteral("<b>") + L(1) + QStringLiteral("</b><br />Geen geboortedatum"));
    // Five lines: six rows of 18 high.
    EXPECT_EQ(v.List->RowHeights(3), 6 * 18);
    EXPECT_EQ(v.List->RowHeights(2), 4 * 18);
    // Markup in a name and in a finding shows as text.
    const QString cel = v.List->DisplayText(0, 4);
    EXPECT_TRUE(L(4).contains(QStringLiteral("<b>x</b> & y")));
    // The cell's own bold tag is allowed, so the search includes the letter after it, which only
    // unescaped markup would give.
    EXPECT_FALSE(cel.contains(QStringLiteral("<b>x")));
    // Once in the label and once in the finding.
    EXPECT_EQ(cel.count(QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; y")), 2) << cel.toStdString();
    EXPECT_EQ(v.Paneel1->text(), QStringLiteral("5"));

    // No findings: one empty row.
    TfrmControle& leeg = Venster({});
    // The header and one blank row remain, and a point in that row gives person 0, meaning nobody.
    // The earlier window v no longer exists here.
    EXPECT_EQ(leeg.List->RowCount(), 2);
    EXPECT_EQ(leeg.List->DisplayText(0, 1), QString());
    EXPECT_EQ(leeg.PersoonOp(QPoint(5, 5)), 0);
}

TEST_F(Controlelijst, TheSecondLabelLineGivesTheSecondPersonToDoubleClickSummaryAndExclusion)
{
    TfrmControle& v = Getoond();
    QWidget* vlak = v.List->viewport();
    // The lines of the two-person finding.
    EXPECT_EQ(v.PersoonOp(Op(2, 1)), 3);
    EXPECT_EQ(v.Rijen()[1].Keuze, 1);
    EXPECT_EQ(v.PersoonOp(Op(2, 0)), 2);
    EXPECT_EQ(v.Rijen()[1].Keuze, 0);
    EXPECT_EQ(v.PersoonOp(Op(2, 2)), 2);
    // A one-person finding gives its person on every line.
    EXPECT_EQ(v.PersoonOp(Op(3, 1)), 1);

    // Double click on the second line.
    QCursor::setPos(vlak->mapToGlobal(Op(2, 1)));
    v.ListDblClick();
    ASSERT_EQ(getoond.size(), 1u);
    EXPECT_EQ(getoond[0], std::make_pair(3u, true));

    // CONTROL over the second line shows person 3's summary; SHIFT too opens a window of its own.
    std::vector<QString> stappen;
    // The replacement pop-ups note their steps in stappen instead of showing windows, which makes
    // the order of showing and hiding testable.
    v.ZetZweefVensters(std::make_unique<Popups>(&stappen));
    bool klaar = true;
    toetsen = ssCtrl;
    // The idle step is called directly, so the test does not have to wait for the event loop to
    // fall idle.
    v.IdleHint(klaar);
    QCursor::setPos(vlak->mapToGlobal(Op(2, 0)));
    v.IdleHint(klaar);
    toetsen = 0;
    // Releasing the keys hides the summary. Moving to the other line with CONTROL still down did
    // not: it went straight from person 3 to person 2.
    v.IdleHint(klaar);
    toetsen = ssCtrl | ssShift;
    QCursor::setPos(vlak->mapToGlobal(Op(2, 1)));
    v.IdleHint(klaar);
    toetsen = 0;
    v.IdleHint(klaar);
    EXPECT_EQ(stappen, (std::vector<QString>{QStringLiteral("toon 3"), QStringLiteral("toon 2"),
                                             QStringLiteral("verberg"), QStringLiteral("nieuw 3"),
                                             QStringLiteral("verberg")}));

    // The pop-up menu on the second line excludes person 3 only.
    v.popActiePopup();
    EXPECT_TRUE(v.mitUitsluiten->isEnabled());
    v.mitUitsluitenClick();
    EXPECT_TRUE(Opgeslagen(3).Vlag(PersoonVlag::UitsluitenControle));
    EXPECT_FALSE(Opgeslagen(2).Vlag(PersoonVlag::UitsluitenControle));
    // One reload, for the changed person alone.
    EXPECT_EQ(herladen, std::vector<std::uint32_t>{3});
    // Offered no more for person 3; still for person 2.
    v.popActiePopup();
    // The person already carries the exclusion flag, so there is nothing left to set.
    EXPECT_FALSE(v.mitUitsluiten->isEnabled());
    QCursor::setPos(vlak->mapToGlobal(Op(2, 0)));
    v.popActiePopup();
    EXPECT_TRUE(v.mitUitsluiten->isEnabled());
}

TEST_F(Controlelijst, AnArrowKeyShowsTheFirstPersonOfTheNewRow)
{
    TfrmControle& v = Getoond();
    QCursor::setPos(v.List->viewport()->mapToGlobal(Op(2, 1)));
    // Puts the choice of row 2 on its second person first, so the test can show that the arrow key
    // sets it back.
    v.PersoonOnderMuis();
    ASSERT_EQ(v.Rijen()[1].Keuze, 1);
    // One row below the target, so the Up key lands on row 2.
    v.List->ZetRow(3);
    v.List->setFocus();
    PressKey(v.List, Qt::Key_Up);
    EXPECT_EQ(v.List->Row(), 2);
    ASSERT_EQ(getoond.size(), 1u);
    // The first person, although the mouse still points at the second, and without coming to the
    // foreground.
    EXPECT_EQ(getoond[0], std::make_pair(2u, false));
    EXPECT_EQ(v.Rijen()[1].Keuze, 0);
    // Other keys go nowhere.
    v.ListKeyUp(VK_RIGHT);
    EXPECT_EQ(getoond.size(), 1u);
}

TEST_F(Controlelijst, ExclusionChangesOnlyItsBitAndStampAlsoForAPersonTheFilterHides)
{
    // Hidden before the records are read, so the flag set here is part of the expected state and
    // not counted as a change by the exclusion.
    Verberg(3);
    const PERSOON voor1 = Opgeslagen(1);
    const PERSOON voor3 = Opgeslagen(3);
    {
        TfrmControle& v = Getoond();
        // This thread respects the filter: person 3 is hidden from it.
        nsStirwen::PrivacyScope gefilterd(true);
        // A hidden person is read as number 0. This proves that the filter is at work, so the
        // exclusion below must get at the full record by itself.
        ASSERT_EQ(boom->GeefPersoon(3).Persoon.Nummer, 0u);
        for (const int regel : {0, 1}) {
            // Round 0 points at row 1, person 1; round 1 at the second line of row 2, person 3.
            QCursor::setPos(v.List->viewport()->mapToGlobal(Op(regel == 0 ? 1 : 2, regel)));
            v.popActiePopup();
            EXPECT_TRUE(v.mitUitsluiten->isEnabled()) << regel;
            v.mitUitsluitenClick();
        }
        // Whatever the window did to read and write the full record, the thread must still respect
        // the filter afterwards.
        EXPECT_TRUE(nsStirwen::PrivacyForCurrentThread());
    }
    // Compares what reached the files. The filter scope has ended with the block above.
    Heropen();
    for (const auto& [nummer, voor] : {std::pair{1u, voor1}, std::pair{3u, voor3}}) {
        SCOPED_TRACE(nummer);
        PERSOON na = Opgeslagen(nummer);
        EXPECT_FALSE(voor.Vlag(PersoonVlag::UitsluitenControle));
        EXPECT_TRUE(na.Vlag(PersoonVlag::UitsluitenControle));
        // Stamped now (the generated persons carry no stamp).
        EXPECT_EQ(voor.WijzigDatum, 0u);
        EXPECT_NE(na.WijzigDatum, 0u);
        // Takes the expected changes back, the flag and the stamp. After that the record must
        // equal the old one byte for byte, so a filtered name or a cleared field written back
        // would show.
        na.ZetVlag(PersoonVlag::UitsluitenControle, false);
        na.WijzigDatum = voor.WijzigDatum;
        na.WijzigTijd = voor.WijzigTijd;
        EXPECT_EQ(std::memcmp(&na, &voor, sizeof na), 0);
    }
}

TEST_F(Controlelijst, ReadOnlyModeAPersonGoneAndAnExcludedPersonChangeNothing)
{
    {
        // Person 1 is excluded beforehand, through the tree and not the window.
        PERSOON_REC oud = Rec(1);
        PERSOON_REC nieuw = oud;
        nieuw.Persoon.ZetVlag(PersoonVlag::UitsluitenControle, true);
        ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, false));
    }
    TfrmControle& v = Getoond();
    // Taken after that write, or the comparison at the end would see it as a change.
    const QByteArray voor = PersoonBestand();
    struct Geval
    {
        int row, regel;
        bool alleenLezen;
    };
    // Row 1 is already excluded and row 5 names a person that does not exist. Rows 4 and 2 have
    // persons that could be excluded, but for read-only mode.
    for (const Geval g : {Geval{1, 0, false}, Geval{5, 0, false}, Geval{4, 0, true}, Geval{2, 1, true}}) {
        SCOPED_TRACE(testing::Message() << "row " << g.row);
        nsStirwen::ReadOnlyMode = g.alleenLezen;
        QCursor::setPos(v.List->viewport()->mapToGlobal(Op(g.row, g.regel)));
        v.popActiePopup();
        EXPECT_FALSE(v.mitUitsluiten->isEnabled());
        // Called although the menu item is disabled: the handler has to refuse by itself and not
        // lean on the menu.
        v.mitUitsluitenClick();
    }
    nsStirwen::ReadOnlyMode = false;
    EXPECT_EQ(PersoonBestand(), voor);
    EXPECT_TRUE(herladen.empty());
    // Refusing happens without a message.
    EXPECT_TRUE(meldingen.isEmpty()) << meldingen.join(u'|').toStdString();
}

TEST_F(Controlelijst, OneSelectedRowReportsAllAndABlockExactlyItsRows)
{
    TfrmControle& v = Getoond();
    v.List->ZetRow(2);
    // Grid rows, so the five findings are 1 to 5. One selected row stands for the whole list,
    // whichever it is.
    EXPECT_EQ(v.OverzichtRijen(), std::make_pair(1, 5));
    v.List->ClearRowSelect();
    // Three rows from row 3 on: rows 3, 4 and 5.
    v.List->SelectRows(3, 3);
    ASSERT_EQ(v.OverzichtRijen(), std::make_pair(3, 5));

    const QString pagina = Overzicht(3, 5);
    EXPECT_TRUE(pagina.contains(QStringLiteral("<p><b>Controlelijst ") + boom->Naam() + QStringLiteral("</b></p>")));
    // Row 3: person 1 and its four lines.
    EXPECT_TRUE(pagina.contains(QStringLiteral("<b><a href=\"[JUMP]1\">")));
    // Each finding ends in a break, and one more break leaves a blank line before the next entry.
    EXPECT_TRUE(pagina.contains(QStringLiteral("a<br />\nb<br />\nc<br />\nd<br />\n<br />\n")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("[JUMP]2")));
    // Row 1 concerns the same person as row 3, so the link to person 1 cannot tell them apart;
    // this text of row 1 can.
    EXPECT_FALSE(pagina.contains(QStringLiteral("Geen geboortedatum")));
    // Row 4: markup in the label and the finding is text.
    EXPECT_TRUE(pagina.contains(QStringLiteral("[JUMP]4")));
    EXPECT_EQ(pagina.count(QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; y")), 2) << pagina.toStdString();
    EXPECT_FALSE(pagina.contains(QStringLiteral("<b>x</b>")));
    // Row 5: a person that does not exist gets no link and no label.
    EXPECT_FALSE(pagina.contains(QStringLiteral("[JUMP]9")));
    // The first line of the entry takes the place of a label and is dropped when the tree has no
    // such person. The finding after it stays.
    EXPECT_FALSE(pagina.contains(QStringLiteral("Persoon onbekend 9")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("Relatiecode niet uniek<br />")));
}

TEST_F(Controlelijst, TheOverviewAsksThePrivacyQuestionAndACancelWritesNoPage)
{
    // The filter is on before the window opens, so the report has reason to ask its question.
    Verberg(3);
    TfrmControle& v = Getoond();
    v.List->ZetRow(1);
    WhenModal<TDlgPrivacyfilter>([](TDlgPrivacyfilter& d) { d.BtnAnnuleer->click(); });
    v.ButInstellingClick();
    EXPECT_TRUE(Paginas().isEmpty());
    // A cancelled question leaves the thread unfiltered, as it was before.
    EXPECT_FALSE(nsStirwen::PrivacyForCurrentThread());

    WhenModal<TDlgPrivacyfilter>([](TDlgPrivacyfilter& d) { d.BtnJa->click(); });
    v.ButInstellingClick();
    // Pagina expects exactly one file, which also confirms that the cancelled attempt left none
    // behind.
    const QString pagina = Pagina(Paginas());
    // All five findings; the hidden person 3 has no link and no label.
    EXPECT_TRUE(pagina.contains(QStringLiteral("[JUMP]2")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("[JUMP]4")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("[JUMP]3")));
    // The list was filled with this person's label while the thread was unfiltered, so the report
    // may not simply copy the stored text.
    EXPECT_FALSE(pagina.contains(L(3)));
    // The finding remains because it is also about person 2, who is not hidden.
    EXPECT_TRUE(pagina.contains(QStringLiteral("Personen mogelijk gelijk.")));
    // The answer held only while the page was made.
    EXPECT_FALSE(nsStirwen::PrivacyForCurrentThread());
}

} // namespace

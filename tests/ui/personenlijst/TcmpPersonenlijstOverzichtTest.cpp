// The overview of a person list: the reported columns, every cell kind
// string for string, the selected rows in display order, the privacy answers
// and the command's way through the privacy question.
#include "ui/personenlijst/TcmpPersonenlijst.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "dates/objTime.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "support/TempDir.h"
#include "tree/KleineBoom.h"
#include "ui/ModaleVoortgang.h"
#include "ui/TDlgPrivacyfilter.h"
#include "ui/TdlgQuestion.h"
#include "ui/WhenModal.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/rapporten/RapportIntern.h"
#include "ui/rapporten/TFrmPreview.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using Nsprogrammasettings::ProgramSettings;
using K = TcmpPersonenlijst::Kolom;

// Counts the progress windows shown while it lives.
class ToonTeller : public QObject
{
public:
    // The filter sits on the application object, so events of every object in the GUI thread pass
    // through it. That lets a test count a window that the command creates itself and never hands
    // out.
    ToonTeller() { qApp->installEventFilter(this); }
    ~ToonTeller() override { qApp->removeEventFilter(this); }
    int getoond = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The event type is tested before the cast, which keeps the cost low for the many other
        // events. Returning false lets the event travel on, so counting changes nothing in the
        // behaviour under test.
        if (e->type() == QEvent::Show && qobject_cast<ModaleVoortgang*>(o)) ++getoond;
        return false;
    }
};

// These are the person numbers in the test tree. They also come back as text in the written rows,
// where SelectedRowsInDisplayOrderWithAsManyCellsAsTheHead looks for them.
enum : std::uint32_t { Dam = 1, Ancona = 2, Doop = 3, Geen = 4, Partner1 = 5, Partner2 = 6, Vet = 7 };

// Builds a small tree whose persons differ in which fields they carry, and puts a list on top of
// it. Tests read single cells through Cel, or select rows with Kies and read the written body
// through Lichaam. Settings, locale and question hook are process-wide, so SetUp keeps the old
// values and TearDown puts them back.
class Overzicht : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        // These copies must be taken before the column reset and the report path below change the
        // globals, or TearDown would restore the test's own values.
        m_lijstInstellingen = ProgramSettings.PersonsList;
        m_gebruiker = nsStirwenSettings::UserSettings;
        m_locale = QLocale();
        objDate::ZetDateSeparator(QStringLiteral("-"));
        Nsprogrammasettings::ResetPersonListColumns();
        auto& k = ProgramSettings.PersonsList.Columns;
        // ColumnOrder maps a position to a column id, while the widths are indexed by the id
        // itself. Every column starts visible and in id order; tests hide one by setting its
        // ColumnVWidth to 0.
        for (int i = 0; i < TcmpPersonenlijst::Kolommen; ++i) {
            k.ColumnOrder[i] = i;
            k.ColumnVWidth[i] = 60;
            k.ColumnWidth[i] = 60;
        }
        // Reports land below the temporary folder, which is where Paginas searches for them.
        nsStirwenSettings::UserSettings.PreferencesReportPath.Report = m_uitvoer;
        // Questions are answered by this hook instead of a user, and their texts are collected so
        // that a test can check that none was asked. The hook that was set before is returned and
        // kept for TearDown.
        m_vraag = ZetQuestionDialogHook([this](const QuestionRequest& r) {
            meldingen << r.text;
            return QuestionAnswer{7, false};
        });

        // The texts are stored first because the persons below hold the numbers that Tekst
        // returns, not the strings.
        const std::uint32_t van = Tekst(stwf::Tussenvoegsel, QStringLiteral("van"));
        const std::uint32_t d = Tekst(stwf::Tussenvoegsel, QStringLiteral("d'"));
        const std::uint32_t dam = Tekst(stwf::Achternaam, QStringLiteral("Dam"));
        const std::uint32_t ancona = Tekst(stwf::Achternaam, QStringLiteral("Ancona"));
        const std::uint32_t vet = Tekst(stwf::Voornaam, QStringLiteral("<b>"));
        amsterdam = Tekst(stwf::Plaats, QStringLiteral("Amsterdam"));
        utrecht = Tekst(stwf::Plaats, QStringLiteral("Utrecht"));
        // Dam has a birth and a death, Ancona only a baptism and a burial. The pair shows which
        // date and place a cell falls back on, and which sign it then puts in front.
        Persoon(Dam, GeslachtMan, [&](PERSOON& p) {
            p.Tussenvoegsel = van;
            p.Achternaam = std::int32_t(dam);
            p.GeboorteDatum = objDate(1, 5, 1875).Value();
            p.GeboortePlaats = amsterdam;
            p.OverlijdensDatum = objDate(2, 6, 1940).Value();
            p.OverlijdensPlaats = utrecht;
            p.AanmaakDatum = objDate(3, 4, 2020).Value();
            p.AanmaakTijd = Tijd(10, 11, 12);
            // Origin 1 appears as [NA] behind the creation time in the expected cells, and origin
            // 2, given to Ancona, as [NG].
            p.Herkomst = 1;
        });
        Persoon(Ancona, GeslachtVrouw, [&](PERSOON& p) {
            p.Tussenvoegsel = d;
            p.Achternaam = std::int32_t(ancona);
            p.DoopDatum = objDate(7, 8, 1880).Value();
            p.DoopPlaats = utrecht;
            p.BegraafDatum = objDate(9, 10, 1950).Value();
            p.BegraafPlaats = amsterdam;
            p.AanmaakDatum = objDate(3, 4, 2020).Value();
            p.AanmaakTijd = Tijd(1, 2, 3);
            p.Herkomst = 2;
        });
        // This person has a change date but no creation date, so the changed cell carries no
        // origin mark. The three inquiry flags give the text GO!, and the searched flag goes with
        // the count of 3 matches.
        Persoon(Doop, GeslachtOnbekend, [&](PERSOON& p) {
            p.WijzigDatum = objDate(5, 6, 2021).Value();
            p.WijzigTijd = Tijd(13, 14, 15);
            p.ZetVlag(PersoonVlag::OnderzoekGeboorte, true);
            p.ZetVlag(PersoonVlag::OnderzoekOverlijden, true);
            p.ZetVlag(PersoonVlag::Onderzoek2, true);
            p.ZetVlag(PersoonVlag::OnlineGezocht, true);
            p.AantalMatches = 3;
        });
        Persoon(Geen, GeslachtMan);
        Persoon(Partner1, GeslachtVrouw, [&](PERSOON& p) { p.Achternaam = std::int32_t(dam); });
        Persoon(Partner2, GeslachtVrouw, [&](PERSOON& p) { p.Achternaam = std::int32_t(ancona); });
        // The first name is itself markup, so a cell that forgot to escape would be noticed. The
        // escaped form also serves as the mark by which the privacy tests recognise this person on
        // a page.
        Persoon(Vet, GeslachtMan, [&](PERSOON& p) { p.Voornamen = vet; });
        // The dated relation is written first and the undated one second, the reverse of the
        // expected display order. A cell that merely followed the order of writing would fail.
        Relatie(Geen, Partner1, 11, objDate(1, 5, 1900).Value());
        Relatie(Geen, Partner2, 12, 0);
        Laad();
        // The list receives a bare pointer to the tree, so it is made after the tree is filled and
        // loaded and must be destroyed before the tree goes.
        lijst = std::make_unique<TcmpPersonenlijst>(nullptr, false, boom.get());
        lijst->VolledigMenu = true;
        lijst->Vernieuw(nullptr);
    }

    void TearDown() override
    {
        // The list goes first because it was given a bare pointer to the tree that the base class
        // cleans up below.
        lijst.reset();
        // Preview windows opened by the command outlive the test body. Left alone they would be
        // counted by Voorbeelden in the next test. The loop runs over a returned list, so deleting
        // a window does not disturb the application's own.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TFrmPreview*>(w)) delete w;
        QLocale::setDefault(m_locale);
        ProgramSettings.PersonsList = m_lijstInstellingen;
        nsStirwenSettings::UserSettings = m_gebruiker;
        nsStirwen::OnlineState = 0;
        ZetQuestionDialogHook(m_vraag);
        objDate::ZetDateSeparator(QString());
        KleineBoom::TearDown();
    }

    static std::uint32_t Tijd(std::uint32_t u, std::uint32_t m, std::uint32_t s)
    {
        // Packs a time into one number: hours from bit 22, minutes from bit 16, seconds from bit
        // 10, with the lowest ten bits zero. For 10:11:12 that is 41943040 + 720896 + 12288 =
        // 42676224. Minutes and seconds must stay below 64 or they run into the next field.
        return (u << 22) | (m << 16) | (s << 10);
    }

    // Writes the relation record and then links both persons to it under the same code. A begin of
    // 0 means no date. A failed ASSERT leaves only this helper, so the link is skipped while SetUp
    // carries on.
    void Relatie(std::uint32_t a, std::uint32_t b, std::uint32_t code, std::uint32_t begin)
    {
        HUWELIJK h(static_cast<std::int32_t>(code));
        h.Persoon1 = static_cast<std::int32_t>(a);
        h.Persoon2 = static_cast<std::int32_t>(b);
        h.RelatieDatum = begin;
        ASSERT_TRUE(boom->HuwelijkSchrijven(h));
        Link(a, b, RelatiePartner, 0, code);
    }

    QString Cel(int id, std::uint32_t persoon) { return lijst->OverzichtCel(id, Rec(persoon)); }

    // Replaces the selection: the old one is cleared, then one row is added per person. The
    // position in the person list plus one gives the grid row, so the order of the arguments has
    // no effect on the order of the rows.
    void Kies(std::initializer_list<std::uint32_t> personen)
    {
        GeenKeuze();
        for (const std::uint32_t p : personen)
            lijst->Grid->SelectRows(boom->Personenlijst().Pos(Rec(p)) + 1, 1);
    }

    // No row selected.
    void GeenKeuze()
    {
        lijst->Grid->ClearRowSelect();
        ASSERT_TRUE(lijst->Grid->SelectedRowRanges().isEmpty());
    }

    // The body the overview writes: from the heading on.
    QString Lichaam()
    {
        RapportIntern pagina(QStringLiteral("Personenlijst"));
        EXPECT_TRUE(lijst->SchrijfOverzicht(pagina, {}));
        const QString alles = pagina.Pagina();
        // Cutting at the heading keeps the comparisons independent of the page head before it.
        // Should the heading be missing, indexOf gives -1 and the whole page is returned, which
        // then shows up in the failing test.
        return alles.mid(alles.indexOf(QStringLiteral("<p><b>")));
    }

    // Counts the preview windows that exist at this moment, so the number adds up over several
    // commands in one test.
    int Voorbeelden() const
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TFrmPreview*>(w)) ++n;
        return n;
    }

    QStringList Paginas() const
    {
        QStringList uit;
        // Subfolders are searched too, so the page is found wherever below the output folder the
        // command puts it.
        QDirIterator it(m_uitvoer, {QString::fromLatin1(RapportIntern::kBestandsnaam)}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) uit << it.next();
        return uit;
    }

    // The text of the one page written since the pages given.
    QString NieuwePagina(const QStringList& voor) const
    {
        // Pages are told apart by path, so a page written over an earlier one would not count as
        // new. With no new page, value(0) gives an empty name, opening fails and the caller gets
        // an empty text after the failed expectation.
        QStringList nieuw = Paginas();
        for (const QString& p : voor)
            nieuw.removeAll(p);
        EXPECT_EQ(nieuw.size(), 1);
        QFile f(nieuw.value(0));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll());
    }

    std::unique_ptr<TcmpPersonenlijst> lijst;
    std::uint32_t amsterdam = 0;
    std::uint32_t utrecht = 0;
    QStringList meldingen;
    // Must stay declared before m_uitvoer, whose initialiser calls it; members are initialised in
    // the order of declaration.
    TempDir m_map;
    QString m_uitvoer = m_map.MakeDir(QStringLiteral("Uitvoer")) + QLatin1Char('/');

private:
    Nsprogrammasettings::TPersonsList m_lijstInstellingen;
    nsStirwenSettings::TUserSettings m_gebruiker;
    QLocale m_locale;
    QuestionDialogHook m_vraag;
};

} // namespace

TEST_F(Overzicht, CellsAsTheyAreWritten)
{
    struct Geval
    {
        const char* wat;
        int id;
        std::uint32_t persoon;
        const char* verwacht;
    };
    // The signs tell the events apart: * birth, tilde baptism, + death, [] burial. A date cell
    // keeps its nobr element even when there is no date, whereas a missing place gives a fully
    // empty cell.
    const Geval gevallen[] = {
        {"prefix column shown: surname alone", K::KolAchternaam, Dam, "Dam"},
        {"prefix", K::KolTussenvoegsel, Dam, "van"},
        {"birth date", K::KolGeboren, Dam, "<nobr>*01-05-1875</nobr>"},
        {"baptism date only", K::KolGeboren, Ancona, "<nobr>&tilde;07-08-1880</nobr>"},
        {"neither", K::KolGeboren, Geen, "<nobr></nobr>"},
        {"birth place", K::KolGeboorteplaats, Dam, "*Amsterdam"},
        {"baptism place", K::KolGeboorteplaats, Ancona, "&tilde;Utrecht"},
        {"no place", K::KolGeboorteplaats, Geen, ""},
        {"death date", K::KolOverleden, Dam, "<nobr>+02-06-1940</nobr>"},
        {"burial date", K::KolOverleden, Ancona, "<nobr>[]09-10-1950</nobr>"},
        {"death place", K::KolOverlijdensplaats, Dam, "+Utrecht"},
        {"burial place", K::KolOverlijdensplaats, Ancona, "[]Amsterdam"},
        {"inquiries", K::KolUitzoeken, Doop, "GO!"},
        {"no inquiries", K::KolUitzoeken, Dam, ""},
        {"man", K::KolGeslacht, Dam, "Man"},
        {"woman", K::KolGeslacht, Ancona, "Vrouw"},
        {"undetermined", K::KolGeslacht, Doop, "?"},
        {"added in the program", K::KolGewijzigd, Dam, "<nobr>03-04-2020 10:11:12[NA]</nobr>"},
        {"read from GEDCOM", K::KolGewijzigd, Ancona, "<nobr>03-04-2020 01:02:03[NG]</nobr>"},
        {"changed", K::KolGewijzigd, Doop, "<nobr>05-06-2021 13:14:15</nobr>"},
        {"matches", K::KolMatch, Doop, "3"},
        {"not searched", K::KolMatch, Dam, ""},
        {"an empty column", K::KolLeeg6, Dam, ""},
        {"a name is text", K::KolVoornaam, Vet, "&lt;b&gt;"},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the description
    // tells which one failed.
    for (const Geval& g : gevallen)
        EXPECT_EQ(Cel(g.id, g.persoon), QString::fromUtf8(g.verwacht)) << g.wat;
}

TEST_F(Overzicht, HiddenPrefixColumnJoinsThePrefixToTheSurname)
{
    // The width is looked up when the cell is made, so hiding the column works without refreshing
    // the list.
    ProgramSettings.PersonsList.Columns.ColumnVWidth[K::KolTussenvoegsel] = 0;
    EXPECT_EQ(Cel(K::KolAchternaam, Dam), QStringLiteral("van Dam"));
    // A prefix that ends in an apostrophe is joined without a blank, unlike "van Dam". The
    // apostrophe comes out as a numeric entity, which toHtmlEscaped would not do.
    EXPECT_EQ(Cel(K::KolAchternaam, Ancona), QStringLiteral("d&#39;Ancona"));
    EXPECT_EQ(Cel(K::KolAchternaam, Partner1), QStringLiteral("Dam"));
}

TEST_F(Overzicht, PersonNumberIsGroupedByTheLocale)
{
    // Only this copy of the record gets the number 1234, which is long enough to need a group
    // separator; the tree itself keeps number 1.
    PERSOON_REC r = Rec(Dam);
    r.Persoon.Nummer = 1234;
    // The default locale changes between two calls on the same list, so the cell has to consult it
    // on each call. TearDown puts the old default back.
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    EXPECT_EQ(lijst->OverzichtCel(K::KolIntern, r), QStringLiteral("1.234"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(lijst->OverzichtCel(K::KolIntern, r), QStringLiteral("1,234"));
}

TEST_F(Overzicht, RelationLinesEndInBreaksAndAMissingDateLeavesTheBlank)
{
    // The labels are taken from the tree, so this test fixes only the dates, blanks, breaks and
    // order around them and does not depend on how a label is built.
    const QString eerste = boom->PersoonLabel(Rec(Partner1), false).toHtmlEscaped();
    const QString tweede = boom->PersoonLabel(Rec(Partner2), false).toHtmlEscaped();
    // In the tree's partner order: by date, the relation without a date first.
    EXPECT_EQ(Cel(K::KolRelatie, Geen),
              QStringLiteral(" ") + tweede + QStringLiteral("<br />01-05-1900 ") + eerste + QStringLiteral("<br />"));
    EXPECT_EQ(Cel(K::KolRelatie, Dam), QString());
}

TEST_F(Overzicht, MatchesHideWhileOnlineMatchingIsOff)
{
    // The same cell gives "3" in CellsAsTheyAreWritten; here only the online state differs.
    nsStirwen::OnlineState = 3;
    EXPECT_EQ(Cel(K::KolMatch, Doop), QString());
}

TEST_F(Overzicht, ColumnsFollowTheListAndNeverShowSymbols)
{
    auto& k = ProgramSettings.PersonsList.Columns;
    // Shown: 2, 13, 1 in that order; every other column hidden.
    std::vector<int> volgorde = {K::KolVoornaam, K::KolSymbolen, K::KolAchternaam};
    // Adds the ids not yet named, so that the order holds every column exactly once.
    for (int id = 0; id < TcmpPersonenlijst::Kolommen; ++id)
        if (std::find(volgorde.begin(), volgorde.end(), id) == volgorde.end()) volgorde.push_back(id);
    for (int i = 0; i < TcmpPersonenlijst::Kolommen; ++i) {
        k.ColumnOrder[i] = volgorde[std::size_t(i)];
        k.ColumnVWidth[i] = 0;
    }
    // These widths come after the loop, which has just set all of them to 0.
    k.ColumnVWidth[K::KolVoornaam] = k.ColumnVWidth[K::KolSymbolen] = k.ColumnVWidth[K::KolAchternaam] = 50;
    // The symbols column has a width of 50 and is still left out, so it is dropped for what it is
    // and not for being hidden.
    EXPECT_EQ(lijst->OverzichtKolommen(), (std::vector<int>{K::KolVoornaam, K::KolAchternaam}));
    Kies({Dam});
    const QString body = Lichaam();
    // The prefix column is hidden: the surname carries it.
    EXPECT_EQ(body, QStringLiteral("<p><b>Personenlijst ") + boom->Naam().toHtmlEscaped() +
                        QStringLiteral("</b></p>\n<table><tr><td><i>Voornaam</i></td><td><i>Achternaam</i></td></tr>\n"
                                       "<tr><td></td><td>van Dam</td></tr>\n</table>"));
}

TEST_F(Overzicht, NoSelectionGivesTheHeadingAndTheTableHeadOnly)
{
    GeenKeuze();
    const QString body = Lichaam();
    EXPECT_TRUE(body.startsWith(QStringLiteral("<p><b>Personenlijst "))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("<td><i>tv</i></td><td><i>Achternaam</i></td>")));
    EXPECT_FALSE(body.contains(QStringLiteral("<i>Symbolen</i>")));
    // The head row follows "<table>"; a person's row begins a line.
    EXPECT_FALSE(body.contains(QStringLiteral("\n<tr><td>")));
    EXPECT_TRUE(body.endsWith(QStringLiteral("</tr>\n</table>")));
}

TEST_F(Overzicht, SelectedRowsInDisplayOrderWithAsManyCellsAsTheHead)
{
    Kies({Geen, Dam, Vet});
    const QString body = Lichaam();
    QStringList rijen;
    for (const QString& regel : body.split(QStringLiteral("\n")))
        if (regel.startsWith(QStringLiteral("<tr><td>"))) rijen << regel;
    ASSERT_EQ(rijen.size(), 3) << body.toStdString();
    const int koppen = int(lijst->OverzichtKolommen().size());
    // SetUp made every column visible, so the symbols column accounts for the one that is missing.
    EXPECT_EQ(koppen, TcmpPersonenlijst::Kolommen - 1);
    for (const QString& rij : rijen)
        EXPECT_EQ(rij.count(QStringLiteral("<td>")), koppen) << rij.toStdString();
    // In the display order, each row at its person's place.
    std::vector<std::pair<std::int32_t, std::uint32_t>> volgorde;
    // Pairs each person's list position with the number, so that sorting puts them in display
    // order. The numbers are small enough to have no group separator, and each must appear as a
    // complete cell in its own row.
    for (const std::uint32_t p : {Geen, Dam, Vet})
        volgorde.emplace_back(boom->Personenlijst().Pos(Rec(p)), p);
    std::sort(volgorde.begin(), volgorde.end());
    for (std::size_t i = 0; i < volgorde.size(); ++i)
        EXPECT_TRUE(rijen[int(i)].contains(QStringLiteral("<td>%1</td>").arg(volgorde[i].second)))
            << rijen[int(i)].toStdString();
}

TEST_F(Overzicht, ThePrivacyAnswerDecidesWhoGetsARow)
{
    // The mark is set on the loaded person, and the settings below switch the filter on. Whether
    // it applies then depends on the answer in force while the page is written.
    ASSERT_TRUE(boom->Personenlijst().Wijzig(
        Vet, [](PERSOON_REC& r) { r.Persoon.ZetVlag(PersoonVlag::NietPubliceren, true); }));
    auto& privacy = nsStirwenSettings::PreferencesPrivacy;
    privacy.Active = true;
    privacy.PublishNothing = true;
    Kies({Dam, Vet});
    QString body;
    {
        // "Ja": the filter applies.
        nsStirwen::PrivacyScope ja(true);
        body = Lichaam();
    }
    // The leading line break leaves out the head row, which follows the table tag on the same
    // line. Dam keeps a row and the marked person loses it.
    EXPECT_EQ(body.count(QStringLiteral("\n<tr><td>")), 1) << body.toStdString();
    EXPECT_FALSE(body.contains(QStringLiteral("&lt;b&gt;")));
    {
        // "Nee": every selected person.
        nsStirwen::PrivacyScope nee(false);
        body = Lichaam();
    }
    EXPECT_EQ(body.count(QStringLiteral("\n<tr><td>")), 2);
    EXPECT_TRUE(body.contains(QStringLiteral("&lt;b&gt;")));
}

TEST_F(Overzicht, TheCommandAsksAndShowsThePageOfTheAnswer)
{
    ASSERT_TRUE(boom->Personenlijst().Wijzig(
        Vet, [](PERSOON_REC& r) { r.Persoon.ZetVlag(PersoonVlag::NietPubliceren, true); }));
    auto& privacy = nsStirwenSettings::PreferencesPrivacy;
    privacy.Active = true;
    privacy.PublishNothing = true;
    Kies({Dam, Vet});
    // Kept to check after each answer that the command leaves the thread's privacy setting as it
    // found it.
    const bool voor = nsStirwen::PrivacyForCurrentThread();

    // Cancel: no progress window, no page.
    ToonTeller voortgang;
    // The click on the button is arranged before the command starts, because the command waits in
    // the modal dialog and the test could not act until it returned.
    WhenModal<TDlgPrivacyfilter>([](TDlgPrivacyfilter& d) { d.BtnAnnuleer->click(); });
    lijst->ButLijstClick();
    EXPECT_EQ(voortgang.getoond, 0);
    EXPECT_EQ(Voorbeelden(), 0);
    EXPECT_TRUE(Paginas().isEmpty());
    EXPECT_EQ(nsStirwen::PrivacyForCurrentThread(), voor);

    // Ja: the person the filter hides is missing from the page.
    QStringList eerder = Paginas();
    WhenModal<TDlgPrivacyfilter>([](TDlgPrivacyfilter& d) { d.BtnJa->click(); });
    lijst->ButLijstClick();
    // The counter runs on from the cancelled command, which left it at 0, so this single window
    // belongs to the Ja answer.
    EXPECT_EQ(voortgang.getoond, 1);
    EXPECT_EQ(Voorbeelden(), 1);
    QString pagina = NieuwePagina(eerder);
    EXPECT_TRUE(pagina.contains(QStringLiteral("<td>van</td>"))) << pagina.toStdString();
    EXPECT_FALSE(pagina.contains(QStringLiteral("&lt;b&gt;")));
    // The thread's entry is back as before the command.
    EXPECT_EQ(nsStirwen::PrivacyForCurrentThread(), voor);

    // Nee: both rows.
    eerder = Paginas();
    WhenModal<TDlgPrivacyfilter>([](TDlgPrivacyfilter& d) { d.BtnNee->click(); });
    lijst->ButLijstClick();
    // The preview of the Ja answer is still open, so the second one brings the count to 2.
    EXPECT_EQ(Voorbeelden(), 2);
    pagina = NieuwePagina(eerder);
    EXPECT_TRUE(pagina.contains(QStringLiteral("&lt;b&gt;"))) << pagina.toStdString();
    EXPECT_EQ(nsStirwen::PrivacyForCurrentThread(), voor);
}

TEST_F(Overzicht, StoppingTheProgressShowsNoPage)
{
    Kies({Dam, Vet, Geen});
    RapportIntern pagina(QStringLiteral("Personenlijst"));
    int stappen = 0;
    // The callback returns true on its first call, as 1 < 2, and false on the second. Three
    // persons are selected, so a count of exactly 2 shows that writing ends at the first false and
    // asks no further.
    EXPECT_FALSE(lijst->SchrijfOverzicht(pagina, [&stappen](int, int) { return ++stappen < 2; }));
    EXPECT_EQ(stappen, 2);
}

TEST_F(Overzicht, PickingListsAndListsWithoutATreeDoNothing)
{
    // No answer to a dialog is arranged here, so both commands have to return before they reach
    // the privacy question. The first list is a picking list with a tree, the second an ordinary
    // list without one.
    TcmpPersonenlijst kiezen(nullptr, true, boom.get());
    kiezen.ButLijstClick();
    TcmpPersonenlijst leeg(nullptr, false, nullptr);
    leeg.ButLijstClick();
    EXPECT_EQ(Voorbeelden(), 0);
    EXPECT_TRUE(meldingen.isEmpty());
}

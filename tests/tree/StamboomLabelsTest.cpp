// The person label, the witnessed event line and its date, and the export test
// of relation entries.

#include "KleineBoom.h"

#include "dates/objDate.h"
#include "settings/nsStirwenSettings.h"

#include <QDate>

namespace {

// Each date made here falls on 15 June, so two exact ones lie whole years apart: 1850 and 1920
// give an age of 70. The check of the living person repeats this month and day, so change them
// together.
std::uint32_t Jaar(std::uint32_t jaar, std::uint32_t kwalificatie = objDate::Exact)
{
    return objDate::Pack(jaar, 6, 15, kwalificatie, false);
}

class StamboomLabels : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        // The screen settings are shared by all tests in the process, so the copy is taken before
        // the colour changes. In the other order TearDown would put the test colour back.
        scherm = nsStirwenSettings::PreferencesScreen;
        // The low byte is red: 0x0000FF appears as #FF0000 in the FONT tags expected below.
        nsStirwenSettings::PreferencesScreen.ColorStandard = 0x0000FF;
        jan = Tekst(stwf::Voornaam, QStringLiteral("Jan"));
        van = Tekst(stwf::Tussenvoegsel, QStringLiteral("van"));
        berg = Tekst(stwf::Achternaam, QStringLiteral("Berg"));
    }
    void TearDown() override
    {
        nsStirwenSettings::PreferencesScreen = scherm;
        KleineBoom::TearDown();
    }
    // A person named Jan van Berg.
    void Jan(std::uint32_t nummer, std::uint8_t geslacht, const std::function<void(PERSOON&)>& vul = {})
    {
        // The callback runs after the names are set, so a test can replace them, as the one with
        // markup in the surname does.
        Persoon(nummer, geslacht, [&](PERSOON& p) {
            p.Voornamen = jan;
            p.Tussenvoegsel = van;
            p.Achternaam = static_cast<std::int32_t>(berg);
            if (vul) vul(p);
        });
    }
    // Writes the relation record first and then the partner link that carries the same code. If
    // the write fails, the assertion leaves only this helper: no link is made and the calling test
    // runs on. A date of 0 means none is given.
    void Relatie(std::uint32_t a, std::uint32_t b, std::uint32_t code, std::uint16_t vorm, std::uint32_t begin,
                 std::uint32_t einde = 0, std::uint32_t kerk = 0)
    {
        HUWELIJK h(static_cast<std::int32_t>(code));
        h.Persoon1 = static_cast<std::int32_t>(a);
        h.Persoon2 = static_cast<std::int32_t>(b);
        h.Relatievorm = vorm;
        h.RelatieDatum = begin;
        h.ScheidingDatum = einde;
        h.KerkDatum = kerk;
        ASSERT_TRUE(boom->HuwelijkSchrijven(h));
        Link(a, b, RelatiePartner, 0, code);
    }

    nsStirwenSettings::TPreferencesScreen scherm;
    std::uint32_t jan = 0, van = 0, berg = 0;
};

TEST_F(StamboomLabels, LabelPiecesByDatesRelationsAndChildren)
{
    // Month and day are known but the year is not. As a birth date it gives "0-1920" without an
    // age (person 8); as a burial date it leaves only the mark "[]" (person 9).
    const std::uint32_t onbekendJaar = objDate::Pack(objDate::YearUnknown, 3, 4, objDate::Exact, false);
    Jan(1, GeslachtMan, [](PERSOON& p) {
        p.GeboorteDatum = Jaar(1850);
        p.OverlijdensDatum = Jaar(1920);
        p.ZetVlag(PersoonVlag::Overleden, true);
    });
    Jan(2, GeslachtVrouw, [](PERSOON& p) {
        p.DoopDatum = Jaar(1850);
        p.BegraafDatum = Jaar(1920);
        p.ZetVlag(PersoonVlag::Overleden, true);
    });
    Jan(3, GeslachtMan, [](PERSOON& p) {
        p.GeboorteDatum = Jaar(1850);
        p.ZetVlag(PersoonVlag::Overleden, true);
    });
    Jan(4, GeslachtMan, [](PERSOON& p) {
        p.OverlijdensDatum = Jaar(1920);
        p.ZetVlag(PersoonVlag::Overleden, true);
    });
    Jan(5, GeslachtMan, [](PERSOON& p) {
        p.ZetVlag(PersoonVlag::Levenloos, true);
        p.OverlijdensDatum = Jaar(1850, objDate::Before);
    });
    Jan(6, GeslachtMan, [](PERSOON& p) { p.ZetVlag(PersoonVlag::Levenloos, true); });
    Jan(7, GeslachtMan, [](PERSOON& p) { p.GeboorteDatum = Jaar(1850, objDate::About); });
    Jan(8, GeslachtMan, [&](PERSOON& p) {
        p.GeboorteDatum = onbekendJaar;
        p.OverlijdensDatum = Jaar(1920);
        p.ZetVlag(PersoonVlag::Overleden, true);
    });
    Jan(9, GeslachtMan, [&](PERSOON& p) {
        p.BegraafDatum = onbekendJaar;
        p.ZetVlag(PersoonVlag::Overleden, true);
    });
    Jan(10, GeslachtMan);
    Jan(11, GeslachtVrouw);
    Jan(12, GeslachtVrouw);
    // Nameless persons who serve as children. Person 20 has a parent link, yet its label stays
    // empty.
    for (std::uint32_t k = 20; k < 25; ++k) Persoon(k, GeslachtOnbekend);
    Laad();
    Relatie(1, 2, 100, RelatievormHuwelijk, Jaar(1875));
    // The children are linked to person 1 only, so "3k" is expected there and not with partner 2,
    // while both show "x1875".
    for (std::uint32_t k : {20u, 21u, 22u}) Ouder(k, 1);
    for (std::uint32_t k : {23u, 24u}) Ouder(k, 10);
    Relatie(11, 3, 101, RelatievormGeen, Jaar(1900), Jaar(1910));
    Relatie(12, 4, 102, RelatievormSamenleven, 0);

    // The space after a closing bracket belongs to the label. Person 7 is checked apart, since
    // that age depends on today.
    struct Geval
    {
        std::uint32_t persoon;
        const char* label;
    } gevallen[] = {
        // The age at death; "~" when it runs from the baptism or to the burial.
        {1, "Jan van Berg, 70, 1850-1920 (x1875, 3k) "},
        {2, "Jan van Berg, ~70, ~1850-[]1920 (x1875) "},
        {3, "Jan van Berg, 1850-? (?) "}, // the relation list gives no dates of "no relation"
        {4, "Jan van Berg, ovl. 1920 (s?) "},
        {5, "Jan van Berg, <1850 levenloos"},
        {6, "Jan van Berg, levenloos"},
        {8, "Jan van Berg, 0-1920"},
        {9, "Jan van Berg, ovl. []"},
        {10, "Jan van Berg (2k) "},
        {11, "Jan van Berg (?) "},
        {20, ""},
    };
    for (const Geval& g : gevallen) EXPECT_EQ(boom->PersoonLabel(Rec(g.persoon), false), QString::fromUtf8(g.label)) << g.persoon;
    // A living person's age runs to today, with the mark of the birth date.
    const QDate vandaag = QDate::currentDate();
    // One year less until 15 June: in 2024 this gives 173 on 14 June and 174 a day later.
    const int jaren = vandaag.year() - 1850 - (vandaag < QDate(vandaag.year(), 6, 15) ? 1 : 0);
    // The literal is split before 1850 because a hex escape takes in all hex digits that follow
    // it.
    EXPECT_EQ(boom->PersoonLabel(Rec(7), false), QString::fromUtf8("Jan van Berg, \xC2\xB1") + QString::number(jaren) +
                                                     QString::fromUtf8(", geb. \xC2\xB1" "1850"));
    EXPECT_EQ(boom->PersoonLabel(PERSOON_REC(), false), "");
    // With true the surname leads and the prefix moves behind the first name.
    EXPECT_EQ(boom->PersoonLabel(Rec(10), true), "Berg, Jan van (2k) ");

}

TEST_F(StamboomLabels, WitnessedEventLineEscapesNamesAndNamesThePartner)
{
    const std::uint32_t raar = Tekst(stwf::Achternaam, QStringLiteral("<b>Berg & Co</b>"));
    Jan(1, GeslachtMan, [&](PERSOON& p) {
        p.Achternaam = static_cast<std::int32_t>(raar);
        p.DoopDatum = Jaar(1850);
    });
    Jan(2, GeslachtVrouw);
    Laad();
    // The two dates differ, so a mix-up shows: 13 with 0 must give 1875, and 14 with 1 the church
    // date in 1876.
    Relatie(1, 2, 300, RelatievormHuwelijk, Jaar(1875), 0, Jaar(1876));
    const QString tag = QStringLiteral("<FONT color=\"#FF0000\">");
    const QString naam1 = tag + "Jan van &lt;b&gt;Berg &amp; Co&lt;/b&gt;</FONT>";
    const QString naam2 = tag + "Jan van Berg</FONT>";
    // The expected date text comes from objDate itself, so these lines check which date is chosen
    // and not how it is written.
    EXPECT_EQ(boom->PersoonHtml(Rec(1), 15, 1, 0), naam1 + ", " + objDate(Jaar(1850)).HtmlText());
    EXPECT_EQ(boom->PersoonHtml(Rec(1), 15, 0, 0), naam1) << "no birth record";
    EXPECT_EQ(boom->PersoonHtml(Rec(1), 13, 0, 300), naam1 + " en " + naam2 + ", " + objDate(Jaar(1875)).HtmlText());
    EXPECT_EQ(boom->PersoonHtml(Rec(1), 14, 1, 300), naam1 + " en " + naam2 + ", " + objDate(Jaar(1876)).HtmlText());
    EXPECT_EQ(boom->PersoonHtml(Rec(1), 13, 0, 999), naam1) << "a relation that no longer exists";
    // Relation 300 exists, but for 12 neither partner nor date is added.
    EXPECT_EQ(boom->PersoonHtml(Rec(1), 12, 0, 300), naam1);
    // An empty record gives the bare word, without the FONT tag.
    EXPECT_EQ(boom->PersoonHtml(PERSOON_REC(), 15, 0, 0), "Onbekend");
    // The same choices as packed dates, with 0 where the relation or the person is not found.
    EXPECT_EQ(boom->GebeurtenisDatum(Rec(1), 14, 1, 300), Jaar(1876));
    EXPECT_EQ(boom->GebeurtenisDatum(Rec(1), 13, 0, 300), Jaar(1875));
    EXPECT_EQ(boom->GebeurtenisDatum(Rec(1), 13, 0, 999), 0u);
    EXPECT_EQ(boom->GebeurtenisDatum(Rec(1), 15, 1, 0), Jaar(1850));
    EXPECT_EQ(boom->GebeurtenisDatum(PERSOON_REC(), 15, 1, 0), 0u);
}

} // namespace

// Files as other programs write them: names with their surname prefix, given
// names and suffix in several lines; divorces stated by "Y" or denied by "N";
// families of one partner or of none; adopted and foster children; relations
// without a marriage. Each case is imported with the program's handlers, and
// the small hand-written files under data/andere-*.ged are also exported and
// read back, and their lines accounted for: every line is either kept in the
// tree (its words come back in the export) or listed in the skip report.

#include "gedcom/GedcomSchrijvers.h"
#include "gedcom/GedcomTelling.h"

#include "GedcomBoomImport.h"
#include "dates/objDate.h"
#include "support/QtPrinters.h"
#include "tree/nsStamboomSettings.h"
#include "tree/StamboomOpslag.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

using Voorkeuren = nsStirwenSettings::TPreferencesGedcom;

Voorkeuren Standaard()
{
    const nsStirwenSettings::TUserSettings bewaard = nsStirwenSettings::UserSettings;
    nsStirwenSettings::ReadUserSettings(QString());
    const Voorkeuren v = nsStirwenSettings::PreferencesGedcom;
    nsStirwenSettings::UserSettings = bewaard;
    return v;
}

class AndereProgrammasTest : public GedcomBoomImportTest
{
protected:
    void TearDown() override { nsStamboomSettings::Settings() = {}; }

    // The open tree exported with the default choices; the file's text.
    QString Exporteer()
    {
        GedcomExport uit(boom.get());
        uit.voorkeuren = Standaard();
        uit.ZetBeschermdeTekstModus();
        uit.klok = [] { return QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)); };
        uit.versie = QStringLiteral("1.0");
        uit.gebruiker = {};
        GedcomSchrijven::ZetProgrammaSchrijvers(uit.schrijvers);
        uit.voorkeuren.ExportNonStandardTags = extensies;
        QStringList fouten;
        uit.onFout = [&fouten](const QString& m) { fouten.append(m); };
        exportLog.clear();
        uit.onLog = [this](const QString& m) { exportLog.append(m); };
        uit.onVraag = [](const QString&, int) { return true; };
        exportPad = dir.FilePath(QStringLiteral("uit/export%1.ged").arg(++m_export));
        EXPECT_EQ(uit.SchrijfBestand(exportPad), GedcomExport::Uitkomst::Gereed)
            << fouten.join(u'\n').toStdString();
        QFile f(exportPad);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).remove(u'\r');
    }

    PERSOON Persoon(std::uint32_t nummer)
    {
        const auto p = boom->Personenlijst().Find(nummer);
        EXPECT_TRUE(p.has_value()) << "person " << nummer;
        return p ? p->Persoon : PERSOON();
    }
    // First names, prefix and surname as stored, joined by "|".
    QString Naam(std::uint32_t nummer)
    {
        const PERSOON p = Persoon(nummer);
        return T(stwf::Voornaam, p.Voornamen) + u'|' + T(stwf::Tussenvoegsel, p.Tussenvoegsel) + u'|' +
               T(stwf::Achternaam, std::uint32_t(std::max(p.Achternaam, 0)));
    }
    // The texts of the person's title facts, in order.
    QStringList Titels(std::uint32_t nummer)
    {
        std::vector<FEIT_KOPPELING> links;
        boom->FeitKoppelingen.ZoekAlle(nummer, LinkSoortPersoon, links);
        QStringList uit;
        for (const FEIT_KOPPELING& link : links)
            if (const FEIT* feit = boom->FeitenLijst.Find(link.Nummer2); feit && feit->Soort == FeitTitel)
                uit.append(T(stwf::Titel, feit->Tekst));
        return uit;
    }
    // The file lines the skip report lists.
    std::set<int> Gelijst()
    {
        std::set<int> uit;
        for (const QString& regel : Overslag())
            uit.insert(regel.section(u'\t', 0, 0).toInt());
        return uit;
    }
    // The relation code of the person's parent entry to the parent; 0: none.
    RELATIE_IDX OuderEntry(std::uint32_t kind, std::uint32_t ouder)
    {
        for (const RELATIE_IDX& e : Relaties(kind, RelatieOuder))
            if (e.AnderePersoon == ouder) return e;
        return RELATIE_IDX();
    }

    QString exportPad;
    bool extensies = true;  // extension tags in the export
    QStringList exportLog;  // the log lines of the last export

private:
    int m_export = 0;
};

// ---------------------------------------------------------------- names

struct NaamGeval
{
    const char* naam;
    const char* regels;   // the lines of I1 after its record line
    const char* verwacht; // first names|prefix|surname
    const char* titels;   // the title facts, joined by ","
    bool gelijst;         // the NAME line (file line 6) is in the skip report
};

void PrintTo(const NaamGeval& g, std::ostream* os)
{
    *os << g.naam;
}

class GedcomNaamTest : public AndereProgrammasTest, public ::testing::WithParamInterface<NaamGeval>
{
};

const NaamGeval kNamen[] = {
    {"SURN repeats the slash part with its prefix",
     "1 NAME Agnes /de Paganel/\n2 GIVN Agnes\n2 SURN de Paganel\n", "Agnes|de|Paganel", "", false},
    {"SURN without the prefix of the slash part", "1 NAME Agnes /de Paganel/\n2 SURN Paganel\n",
     "Agnes|de|Paganel", "", false},
    {"SPFX and SURN beside the slash part", "1 NAME Willem /van Oranje/\n2 SPFX van\n2 SURN Oranje\n",
     "Willem|van|Oranje", "", false},
    {"SURN before SPFX", "1 NAME Willem /van Oranje/\n2 SURN Oranje\n2 SPFX van\n", "Willem|van|Oranje", "",
     false},
    {"SURN alone is split like the slash part", "1 NAME\n2 GIVN Agnes\n2 SURN de Paganel\n",
     "Agnes|de|Paganel", "", false},
    {"SURN replaces a name without slashes", "1 NAME Agnes\n2 SURN de Paganel\n", "|de|Paganel", "", true},
    {"SURN differs: it wins, the slash text is listed", "1 NAME Maria /Smit/\n2 SURN van der Berg\n",
     "Maria|van der|Berg", "", true},
    {"SURN in other letters agrees", "1 NAME Jan /DE VRIES/\n2 SURN de Vries\n", "Jan|DE|VRIES", "", false},
    {"GIVN commas become blanks", "1 NAME Joseph Patrick /Kennedy/\n2 GIVN Joseph, Patrick\n",
     "Joseph Patrick||Kennedy", "", false},
    {"GIVN commas without blanks", "1 NAME X /Kennedy/\n2 GIVN Joseph,Patrick,Jr\n",
     "Joseph Patrick Jr||Kennedy", "", false},
    {"suffix after the second slash", "1 NAME John /Adams/ Jr.\n", "John||Adams", "Jr.", false},
    {"suffix II", "1 NAME Elizabeth /Windsor/ II\n", "Elizabeth||Windsor", "II", false},
    {"suffix and the same NSFX: one title", "1 NAME Elizabeth /Windsor/ II\n2 NSFX II\n",
     "Elizabeth||Windsor", "II", false},
    {"suffix and another NSFX: listed", "1 NAME Elizabeth /Windsor/ II\n2 NSFX III\n", "Elizabeth||Windsor",
     "III", true},
    {"no suffix, no title", "1 NAME Jan /Bakker/\n", "Jan||Bakker", "", false},
};

TEST_P(GedcomNaamTest, ReadsTheNameWhole)
{
    const NaamGeval& g = GetParam();
    ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n") + QString::fromUtf8(g.regels))) << Log();
    EXPECT_EQ(Naam(1), QString::fromUtf8(g.verwacht));
    EXPECT_EQ(Titels(1).join(u','), QString::fromUtf8(g.titels));
    // The header takes lines 1 to 4, the record line is 5.
    EXPECT_EQ(Gelijst().count(6) == 1, g.gelijst) << Overslag().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Namen, GedcomNaamTest, ::testing::ValuesIn(kNamen));

// Without the prefix split the SURN value is the surname as it stands.
TEST_F(AndereProgrammasTest, SurnameWithoutPrefixSplitIsTakenWhole)
{
    opties.convertPrefix = false;
    ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n1 NAME Agnes /de Paganel/\n2 SURN de Paganel\n")))
        << Log();
    EXPECT_EQ(Naam(1), QStringLiteral("Agnes||de Paganel"));
    EXPECT_TRUE(Overslag().isEmpty()) << Overslag().join(u'\n').toStdString();
}

// ---------------------------------------------------------------- families

// The file of families: F1 a couple married with "DIV Y" and three children
// (one adopted by PEDI, one by an ADOP event), F2 a couple with "DIV N", F3 a
// wife alone with a marriage and a note, F4 a father alone with a foster
// child and a note, F5 a child without parents, F6 a couple without any
// marriage line, F7 a couple with "MARR Y", F8 a couple whose child the
// husband adopted (ADOP HUSB), F9 two mothers of whom the one of the second
// WIFE line (the family's first partner) adopted the child (ADOP HUSB,
// after the child's FAMC line). The export writes both children before
// their parents, and the adoptive mother after the other one.
class AndereGezinnenTest : public AndereProgrammasTest
{
protected:
    void SetUp() override
    {
        AndereProgrammasTest::SetUp();
        ASSERT_TRUE(ImporteerBestand(GedcomTestBestand(QStringLiteral("andere-gezinnen.ged")))) << Log();
    }
    // The relation record whose partners are the two persons (0 for none).
    HUWELIJK Record(std::uint32_t een, std::uint32_t ander)
    {
        HUWELIJK gevonden;
        int aantal = 0;
        boom->HuwelijkIdx.Mark([&](const HUWELIJK_IDX& e) {
            if ((e.Persoon1 == een && e.Persoon2 == ander) || (e.Persoon1 == ander && e.Persoon2 == een)) {
                ++aantal;
                gevonden.RelatieCode = std::int32_t(e.RelatieCode);
            }
            return false;
        });
        EXPECT_EQ(aantal, 1) << "records of " << een << " and " << ander;
        HUWELIJK h;
        EXPECT_TRUE(Huwelijk(std::uint32_t(gevonden.RelatieCode), h));
        return h;
    }
};

TEST_F(AndereGezinnenTest, DivorceStatedByYIsKeptAndDeniedByNIsListed)
{
    const HUWELIJK f1 = Record(1, 2);
    EXPECT_EQ(f1.Scheiding(), 1);
    EXPECT_EQ(f1.RelatieDatum, Datum("12 MAY 1890"));
    EXPECT_EQ(T(stwf::Plaats, f1.RelatiePlaats), QStringLiteral("Leiden"));
    EXPECT_EQ(f1.Relatievorm, RelatievormHuwelijk);
    const HUWELIJK f2 = Record(1, 5);
    EXPECT_EQ(f2.Scheiding(), 0);
    EXPECT_EQ(f2.ScheidingDatum, 0u);
    // "1 DIV N" is line 21; with no marriage line the form is not given.
    EXPECT_EQ(Gelijst().count(21), 1u) << Overslag().join(u'\n').toStdString();
    EXPECT_EQ(f2.Relatievorm, RelatievormOnbekend);
}

TEST_F(AndereGezinnenTest, FamiliesOfOnePartnerKeepTheirEventsAndNotes)
{
    // F3: the wife alone, no child: the record names her.
    const HUWELIJK f3 = Record(5, 0);
    EXPECT_EQ(f3.RelatieDatum, Datum("3 JUN 1901"));
    EXPECT_EQ(T(stwf::Plaats, f3.RelatiePlaats), QStringLiteral("Delft"));
    EXPECT_EQ(T(stwf::Notitie, f3.Notitie), QStringLiteral("Echtgenoot onbekend."));
    // F4: the father alone with his foster child, linked by the family's code.
    const HUWELIJK f4 = Record(6, 0);
    EXPECT_EQ(T(stwf::Notitie, f4.Notitie), QStringLiteral("Moeder niet vermeld."));
    const RELATIE_IDX pleeg = OuderEntry(7, 6);
    EXPECT_EQ(pleeg.RelatieCode, std::uint32_t(f4.RelatieCode));
    EXPECT_EQ(pleeg.Subsoort, SubsoortPleeg);
}

TEST_F(AndereGezinnenTest, AFamilyWithoutPartnersIsListedWhole)
{
    // F5 (lines 32 to 34): nothing of it is stored, all of it is listed.
    const std::set<int> gelijst = Gelijst();
    for (const int regel : {32, 33, 34})
        EXPECT_EQ(gelijst.count(regel), 1u) << "line " << regel << "\n"
                                            << Overslag().join(u'\n').toStdString();
    EXPECT_TRUE(Relaties(8, RelatieOuder).empty());
    EXPECT_TRUE(Gelogd(QStringLiteral("Gezin zonder partners; niet opgenomen"))) << Log();
}

TEST_F(AndereGezinnenTest, AdoptedChildrenStayInTheirFamily)
{
    const HUWELIJK f1 = Record(1, 2);
    const auto code = std::uint32_t(f1.RelatieCode);
    // I3 biological, I4 by PEDI, I9 by an ADOP event: all three of F1.
    for (const auto& [kind, soort] : {std::pair{3u, SubsoortBiologisch}, std::pair{4u, SubsoortAdoptie},
                                      std::pair{9u, SubsoortAdoptie}}) {
        for (const std::uint32_t ouder : {1u, 2u}) {
            const RELATIE_IDX e = OuderEntry(kind, ouder);
            EXPECT_EQ(e.RelatieCode, code) << "child " << kind << " parent " << ouder;
            EXPECT_EQ(e.Subsoort, soort) << "child " << kind << " parent " << ouder;
            // The parent's mirror entry carries the same.
            bool gespiegeld = false;
            for (const RELATIE_IDX& m : Relaties(ouder, RelatieKind))
                gespiegeld |= m.AnderePersoon == kind && m.RelatieCode == code && m.Subsoort == soort;
            EXPECT_TRUE(gespiegeld) << "child " << kind << " parent " << ouder;
        }
    }
}

// The kind of each parent link, by the names of child and parent.
TEST_F(AndereGezinnenTest, AdoptionByOneParentKeepsTheOtherLinkAndSurvivesExport)
{
    const auto soorten = [this] {
        std::map<QString, std::int32_t> uit;
        const std::uint32_t n = boom->Personenlijst().SortedCount();
        for (std::uint32_t p = 1; p <= n; ++p)
            for (const RELATIE_IDX& e : Relaties(p, RelatieOuder))
                uit[Naam(p) + QStringLiteral(" <- ") + Naam(e.AnderePersoon)] = e.Subsoort;
        return uit;
    };
    const std::map<QString, std::int32_t> verwacht = {
        {QStringLiteral("Aart||Aalders <- Gerrit||Zwart"), SubsoortAdoptie},
        {QStringLiteral("Aart||Aalders <- Wilhelmina||Zwart"), SubsoortBiologisch},
        {QStringLiteral("Bart||Aalders <- Sanne||Ziel"), SubsoortBiologisch},
        {QStringLiteral("Bart||Aalders <- Roos||Zuur"), SubsoortAdoptie},
    };
    for (int ronde = 0; ronde < 2; ++ronde) {
        const std::map<QString, std::int32_t> nu = soorten();
        for (const auto& [link, soort] : verwacht) {
            const auto it = nu.find(link);
            ASSERT_NE(it, nu.end()) << link.toStdString() << " round " << ronde;
            EXPECT_EQ(it->second, soort) << link.toStdString() << " round " << ronde;
        }
        // Each one-parent adoption is an ADOP event naming that parent's
        // side; the family line says nothing of adoption.
        const QString tekst = Exporteer();
        EXPECT_EQ(tekst.count(QStringLiteral("\n3 ADOP HUSB\n")) + tekst.count(QStringLiteral("\n3 ADOP WIFE\n")), 2)
            << tekst.toStdString();
        ASSERT_TRUE(ImporteerBestand(exportPad)) << Log();
    }
}

TEST_F(AndereGezinnenTest, OnlyCouplesWithAMarriageAreMarried)
{
    EXPECT_EQ(Record(3, 8).Relatievorm, RelatievormOnbekend); // F6: no marriage line
    EXPECT_EQ(Record(7, 4).Relatievorm, RelatievormHuwelijk); // F7: "MARR Y"
    // The export writes MARR for F1, F3 and F7 only.
    const QString tekst = Exporteer();
    EXPECT_EQ(tekst.count(QStringLiteral("\n1 MARR")), 3) << tekst.toStdString();
    EXPECT_EQ(tekst.count(QStringLiteral("\n1 DIV")), 1) << tekst.toStdString();
}

// ADOP naming one parent marks that parent's link only.
TEST_F(AndereProgrammasTest, AdoptionByOneParent)
{
    ASSERT_TRUE(Importeer(QStringLiteral("0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n"
                                         "0 @I1@ INDI\n1 NAME A /B/\n0 @I2@ INDI\n1 NAME C /D/\n"
                                         "0 @I3@ INDI\n1 NAME E /B/\n1 ADOP\n2 FAMC @F1@\n3 ADOP WIFE\n")))
        << Log();
    EXPECT_EQ(OuderEntry(3, 1).Subsoort, SubsoortBiologisch);
    EXPECT_EQ(OuderEntry(3, 2).Subsoort, SubsoortAdoptie);
    EXPECT_EQ(OuderEntry(3, 1).RelatieCode, OuderEntry(3, 2).RelatieCode);
    EXPECT_TRUE(Overslag().isEmpty()) << Overslag().join(u'\n').toStdString();
}

// ---------------------------------------------------------------- dates without a year

// A day and month without a year ("28 OCT") is kept on import. The export's
// own form writes its year as 16381 on a _DATE line, which reads back as the
// same date and is not listed; without extension tags the file has no form
// for it, and the export's log names the date and its record.
TEST_F(AndereProgrammasTest, DayAndMonthWithoutYearComeBackOrAreLogged)
{
    ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n1 NAME Piet /Puk/\n1 BIRT\n2 DATE 28 OCT\n"))) << Log();
    const std::uint32_t gelezen = Persoon(1).GeboorteDatum;
    const objDate d(gelezen);
    ASSERT_EQ(d.DayField(), 28u);
    ASSERT_EQ(d.MonthField(), 10u);
    ASSERT_EQ(d.YearField(), objDate::YearUnknown);

    const QString met = Exporteer();
    EXPECT_TRUE(met.contains(QStringLiteral("\n2 _DATE 28 OCT 16381\n"))) << met.toStdString();
    EXPECT_FALSE(met.contains(QStringLiteral("\n2 DATE "))) << met.toStdString();
    const QString metPad = exportPad;

    extensies = false;
    const QString zonder = Exporteer();
    EXPECT_FALSE(zonder.contains(QStringLiteral("\n2 DATE ")) || zonder.contains(QStringLiteral("_DATE")))
        << zonder.toStdString();
    ASSERT_EQ(exportLog.size(), 1) << exportLog.join(u'\n').toStdString();
    EXPECT_TRUE(exportLog.front().contains(QStringLiteral("niet geschreven (@I1@)")))
        << exportLog.front().toStdString();
    EXPECT_FALSE(objDate(gelezen).Text().isEmpty());
    EXPECT_TRUE(exportLog.front().contains(objDate(gelezen).Text())) << exportLog.front().toStdString();

    ASSERT_TRUE(ImporteerBestand(metPad)) << Log();
    EXPECT_EQ(Persoon(1).GeboorteDatum, gelezen);
    const QStringList overslag = Overslag();
    EXPECT_TRUE(std::all_of(overslag.begin(), overslag.end(), [](const QString& r) {
        return r.contains(QStringLiteral("\tINDI.RIN\t"));
    })) << overslag.join(u'\n').toStdString();
}

// The own form's year markers read back exactly; other years past the
// largest are not a date's year and are listed.
TEST(GedcomJaarMarkering, ReadsBackAsMarked)
{
    const struct
    {
        const char* tekst;
        std::uint32_t jaar;
        bool exact;
    } gevallen[] = {
        {"28 OCT 16381", objDate::YearUnknown, true},
        {"OCT 16381", objDate::YearUnknown, true},
        {"5 MAR 16382", objDate::YearAbsent, true},
        {"28 OCT 16383", objDate::YearUnknown, false},
        {"28 OCT 16380", 16380u, true},
    };
    for (const auto& g : gevallen) {
        std::uint32_t d1 = 0, d2 = 0;
        bool exact = true;
        Gedcom::ParseDateRange(QString::fromLatin1(g.tekst), d1, d2, exact);
        EXPECT_EQ(objDate(d1).YearField(), g.jaar) << g.tekst;
        EXPECT_EQ(exact, g.exact) << g.tekst;
    }
}

// ---------------------------------------------------------------- round trip

// Import, export, import: persons, families, their events and notes, names,
// titles, the dates of birth, baptism, death and burial, and the kind of each
// parent link are the same after the second import.
class RondgangAndereTest : public AndereProgrammasTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(RondgangAndereTest, ExportAndImportKeepEverything)
{
    ASSERT_TRUE(ImporteerBestand(GedcomTestBestand(QString::fromUtf8(GetParam())))) << Log();
    // Persons are numbered anew by each import: names identify them.
    const auto stand = [this] {
        QStringList namen, soorten;
        const std::uint32_t n = boom->Personenlijst().SortedCount();
        for (std::uint32_t p = 1; p <= n; ++p) {
            const PERSOON pers = Persoon(p);
            namen.append(Naam(p) + u'|' + Titels(p).join(u',') + u'|' + QString::number(pers.GeboorteDatum) +
                         u'|' + QString::number(pers.DoopDatum) + u'|' + QString::number(pers.OverlijdensDatum) +
                         u'|' + QString::number(pers.BegraafDatum));
            for (const RELATIE_IDX& e : Relaties(p, RelatieOuder))
                soorten.append(Naam(p) + QStringLiteral(" <- ") + Naam(e.AnderePersoon) +
                               QStringLiteral(": ") + QString::number(e.Subsoort));
        }
        namen.sort();
        soorten.sort();
        return TellingRegels(TelBoom(*boom)).join(u'\n') + u'\n' + namen.join(u'\n') + u'\n' +
               soorten.join(u'\n');
    };
    const QString voor = stand();
    for (int ronde = 0; ronde < 3; ++ronde) {
        Exporteer();
        ASSERT_TRUE(ImporteerBestand(exportPad)) << Log();
        EXPECT_EQ(stand().toStdString(), voor.toStdString()) << "round " << ronde;
        // Only the record numbers the export writes (RIN) are passed over.
        const QStringList overslag = Overslag();
        EXPECT_TRUE(std::all_of(overslag.begin(), overslag.end(), [](const QString& r) {
            return r.contains(QStringLiteral("\tINDI.RIN\t"));
        })) << overslag.join(u'\n').toStdString();
    }
    // Once persons and notes have the numbers the import gives them, export
    // and import give the same file.
    const QString vorige = Exporteer();
    ASSERT_TRUE(ImporteerBestand(exportPad)) << Log();
    EXPECT_EQ(Exporteer().toStdString(), vorige.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Bestanden, RondgangAndereTest,
                         ::testing::Values("andere-namen.ged", "andere-gezinnen.ged", "andere-feiten.ged",
                                           "andere-datums.ged"));

// ---------------------------------------------------------------- every line accounted for

// Lines read = lines kept + lines listed: every line outside the header is in
// the skip report, or what it says comes back in the export of the tree (the
// words of its value; a DATE line read exactly; a pointer line's link, which
// the tests above check); none is lost unlisted.
class RegelBoekhoudingTest : public AndereProgrammasTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(RegelBoekhoudingTest, EveryLineIsKeptOrListed)
{
    const QString pad = GedcomTestBestand(QString::fromUtf8(GetParam()));
    ASSERT_TRUE(ImporteerBestand(pad)) << Log();
    const std::set<int> gelijst = Gelijst();
    const QString uit = Exporteer().toCaseFolded();
    QFile f(pad);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList regels = QString::fromUtf8(f.readAll()).remove(u'\r').split(u'\n');
    static const QRegularExpression kRegel(QStringLiteral("^(\\d+) (@[^@]+@ )?(\\S+) ?(.*)$"));
    int gelezen = 0, bewaard = 0, inOverzicht = 0;
    bool inKop = false;
    for (int i = 0; i < regels.size(); ++i) {
        const QRegularExpressionMatch m = kRegel.match(regels[i]);
        if (!m.hasMatch()) continue;
        const QString tag = m.captured(3), waarde = m.captured(4).trimmed();
        if (m.captured(1) == u"0") inKop = tag == u"HEAD";
        if (inKop || tag == u"TRLR") continue;
        ++gelezen;
        const int regel = i + 1;
        if (gelijst.count(regel)) {
            ++inOverzicht;
            continue;
        }
        bool terug = true;
        if (tag == u"DATE") {
            std::uint32_t d1 = 0, d2 = 0;
            bool exact = false;
            Gedcom::ParseDateRange(waarde, d1, d2, exact);
            terug = exact;
        } else if (!waarde.startsWith(u'@') && waarde != u"Y" && tag != u"ADOP") {
            // (An ADOP line's BOTH, HUSB or WIFE is kept as the links' sub-kind.)
            for (const QString& woord :
                 waarde.split(QRegularExpression(QStringLiteral("[\\s,/]+")), Qt::SkipEmptyParts))
                terug &= uit.contains(woord.toCaseFolded());
        }
        if (terug)
            ++bewaard;
        else
            ADD_FAILURE() << GetParam() << " line " << regel << " \"" << regels[i].toStdString()
                          << "\" is neither kept nor listed";
    }
    EXPECT_EQ(gelezen, bewaard + inOverzicht);
    EXPECT_GT(bewaard, 0);
}

INSTANTIATE_TEST_SUITE_P(Bestanden, RegelBoekhoudingTest,
                         ::testing::Values("andere-namen.ged", "andere-gezinnen.ged", "andere-feiten.ged",
                                           "andere-datums.ged"));

} // namespace

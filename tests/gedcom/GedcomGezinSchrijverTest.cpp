// The families of the GEDCOM export with the program's writers: a person's FAMS
// and FAMC lines, and the FAM records with their events, certainties and
// children. Fixture trees are made by importing GEDCOM text with the program's
// handlers (and changed through the tree where the import cannot make a case);
// the expected lines are written out by hand.

#include "gedcom/GedcomSchrijvers.h"

#include "GedcomBoomImport.h"
#include "base/nsStirwen.h"
#include "settings/nsStirwenSettings.h"
#include "support/QtPrinters.h"
#include "tree/nsStamboomSettings.h"
#include "tree/StamboomOpslag.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>

namespace {

using Voorkeuren = nsStirwenSettings::TPreferencesGedcom;

const QDateTime kKlok(QDate(2024, 3, 5), QTime(7, 8, 9));

QString DataPad(const char* naam)
{
    return GedcomTestBestand(QLatin1String(naam));
}

// The export options as a new settings profile has them.
Voorkeuren Standaard()
{
    const nsStirwenSettings::TUserSettings bewaard = nsStirwenSettings::UserSettings;
    nsStirwenSettings::ReadUserSettings(QString());
    const Voorkeuren v = nsStirwenSettings::PreferencesGedcom;
    nsStirwenSettings::UserSettings = bewaard;
    return v;
}

// The privacy settings of the tests that switch the filter on: a person born or
// partnered less than 100 years ago is shown by the replacement text only.
class PrivacyAan
{
public:
    PrivacyAan() : m_bewaard(nsStirwenSettings::PreferencesPrivacy), m_filter(true)
    {
        auto& privacy = nsStirwenSettings::PreferencesPrivacy;
        privacy = {};
        privacy.Active = true;
        privacy.YearsAfterBirth = 100;
        privacy.YearsAfterRelation = 100;
        privacy.PublishText = true;
        privacy.TextToPublish = QStringLiteral("Niet publiceren");
    }
    ~PrivacyAan() { nsStirwenSettings::PreferencesPrivacy = m_bewaard; }

private:
    nsStirwenSettings::TPreferencesPrivacy m_bewaard;
    nsStirwen::PrivacyScope m_filter;
};

class GezinSchrijverTest : public GedcomBoomImportTest
{
protected:
    void TearDown() override { nsStamboomSettings::Settings() = {}; }

    // Exports the open tree with the defaults changed by aanpassen and the
    // run's writers changed by schrijvers; the file as text, "\n" for CR LF.
    QString Exporteer(const std::function<void(Voorkeuren&)>& aanpassen = {},
                      const std::function<void(GedcomRecordSchrijvers&)>& schrijvers = {})
    {
        GedcomExport uit(boom.get());
        uit.voorkeuren = Standaard();
        if (aanpassen) aanpassen(uit.voorkeuren);
        uit.ZetBeschermdeTekstModus();
        uit.klok = [] { return kKlok; };
        uit.versie = QStringLiteral("1.0");
        uit.gebruiker = {};
        GedcomSchrijven::ZetProgrammaSchrijvers(uit.schrijvers);
        if (schrijvers) schrijvers(uit.schrijvers);
        QStringList fouten;
        uit.onFout = [&fouten](const QString& m) { fouten.append(m); };
        uit.onVraag = [](const QString&, int) { return true; };
        pad = dir.FilePath(QStringLiteral("uit/export%1.ged").arg(++m_export));
        EXPECT_EQ(uit.SchrijfBestand(pad), GedcomExport::Uitkomst::Gereed) << fouten.join(u'\n').toStdString();
        EXPECT_TRUE(uit.gezinnen.empty());
        QFile f(pad);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QString tekst = QString::fromUtf8(f.readAll());
        tekst.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return tekst;
    }

    // The family lines of a file: of each INDI record its head line and its
    // FAMS, FAMC and PEDI lines; every FAM record whole.
    static QString Gezinslijnen(const QString& tekst)
    {
        QString uit;
        bool indi = false, fam = false;
        for (const QString& regel : tekst.split(u'\n', Qt::SkipEmptyParts)) {
            if (regel.startsWith(QStringLiteral("0 "))) {
                indi = regel.endsWith(QStringLiteral(" INDI"));
                fam = regel.endsWith(QStringLiteral(" FAM"));
                if (indi || fam) uit += regel + u'\n';
                continue;
            }
            if (fam || (indi && (regel.startsWith(QStringLiteral("1 FAMS ")) ||
                                 regel.startsWith(QStringLiteral("1 FAMC ")) ||
                                 regel.startsWith(QStringLiteral("2 PEDI ")))))
                uit += regel + u'\n';
        }
        return uit;
    }

    // The code of the person's link of that type to the other person.
    std::uint32_t Code(std::uint32_t persoon, std::int16_t type, std::uint32_t ander)
    {
        for (const RELATIE_IDX& e : Relaties(persoon, type))
            if (e.AnderePersoon == ander) return e.RelatieCode;
        ADD_FAILURE() << "no link " << persoon << " to " << ander;
        return 0;
    }
    void UitLijst(std::uint32_t persoon)
    {
        boom->Personenlijst().Remove(boom->Personenlijst().Find(persoon).value());
    }

    QString pad;

private:
    int m_export = 0;
};

// ---------------------------------------------------------------- golden records

struct GezinGeval
{
    const char* naam;
    const char* records;                     // imported after a header
    std::function<void(Stamboom&)> wijziging; // of the tree, or none
    std::function<void(Voorkeuren&)> opties; // or none: the defaults
    const char* regels;                      // the family lines of the export
};

void PrintTo(const GezinGeval& g, std::ostream* os)
{
    *os << g.naam;
}

// Three persons (Ab, Bea and Cor Bos; the display order is theirs) and lines of
// one family F1 after them.
#define DRIE_PERSONEN                                                                                          \
    "0 @I1@ INDI\n1 NAME Ab/Bos/\n1 SEX M\n0 @I2@ INDI\n1 NAME Bea/Bos/\n1 SEX F\n"                           \
    "0 @I3@ INDI\n1 NAME Cor/Bos/\n1 SEX M\n0 @F1@ FAM\n"

const GezinGeval kGezinnen[] = {
    // A couple the file gives no marriage gets no MARR; a marriage without
    // any event data still gets MARR with its type line.
    {"GeenGebeurtenissen", DRIE_PERSONEN "1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n", {}, {},
     "0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n1 FAMS @F1@\n0 @I3@ INDI\n1 FAMC @F1@\n"
     "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n"},
    {"HuwelijkZonderGegevens", DRIE_PERSONEN "1 HUSB @I1@\n1 WIFE @I2@\n1 MARR Y\n1 CHIL @I3@\n", {}, {},
     "0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n1 FAMS @F1@\n0 @I3@ INDI\n1 FAMC @F1@\n"
     "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 TYPE civil\n1 CHIL @I3@\n"},
    // A family of one partner keeps its events and note, with or without children.
    {"EenPartnerMetGebeurtenissen",
     DRIE_PERSONEN "1 WIFE @I2@\n1 MARR\n2 DATE 1900\n2 PLAC Ede\n1 NOTE Man onbekend\n1 DIV Y\n1 CHIL @I3@\n", {}, {},
     "0 @I1@ INDI\n0 @I2@ INDI\n1 FAMS @F1@\n0 @I3@ INDI\n1 FAMC @F1@\n0 @F1@ FAM\n1 WIFE @I2@\n"
     "1 MARR\n2 TYPE civil\n2 DATE 1900\n2 PLAC Ede\n2 NOTE @N1@\n1 DIV\n2 TYPE uitgesproken\n1 CHIL @I3@\n"},
    {"EenPartnerZonderKinderen", DRIE_PERSONEN "1 HUSB @I1@\n1 MARR\n2 DATE 1900\n", {}, {},
     "0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n0 @I3@ INDI\n0 @F1@ FAM\n1 HUSB @I1@\n"
     "1 MARR\n2 TYPE civil\n2 DATE 1900\n"},
    {"EenPartnerZonderHuwelijk", DRIE_PERSONEN "1 HUSB @I1@\n1 NOTE Alleen\n", {}, {},
     "0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n0 @I3@ INDI\n0 @F1@ FAM\n1 HUSB @I1@\n1 NOTE @N1@\n"},
    // Only one partner exported: the family with that partner and its
    // children, and no events (the couple is not whole).
    {"EenPartnerGeexporteerd",
     DRIE_PERSONEN "1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 DATE 1 MAY 1900\n1 CHIL @I3@\n",
     [](Stamboom& b) { b.Personenlijst().Remove(b.Personenlijst().Find(2).value()); }, {},
     "0 @I1@ INDI\n1 FAMS @F1@\n0 @I3@ INDI\n1 FAMC @F1@\n0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I3@\n"},
    {"AlleenDeMoederBekend", DRIE_PERSONEN "1 WIFE @I2@\n1 CHIL @I3@\n", {}, {},
     "0 @I1@ INDI\n0 @I2@ INDI\n1 FAMS @F1@\n0 @I3@ INDI\n1 FAMC @F1@\n0 @F1@ FAM\n1 WIFE @I2@\n1 CHIL @I3@\n"},
    // Two women: the first written takes the wife's slot, the second the
    // husband's; each child's certainty stays on the side its parent holds.
    {"TweeVrouwen",
     "0 @I1@ INDI\n1 NAME Ans/Bos/\n1 SEX F\n0 @I2@ INDI\n1 NAME Bea/Bos/\n1 SEX F\n"
     "0 @I3@ INDI\n1 NAME Cor/Bos/\n1 SEX M\n"
     "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n2 _QUAY 2\n1 CHIL @I3@\n2 _QUAYHUSB 1\n2 _QUAYWIFE 3\n",
     {}, {},
     "0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n1 FAMS @F1@\n0 @I3@ INDI\n1 FAMC @F1@\n"
     "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n2 _QUAY 2\n1 CHIL @I3@\n"
     "2 _QUAYHUSB 1\n2 _QUAYWIFE 3\n"},
    // A registered partnership writes no banns; with no other event data its
    // MARR holds the type line alone.
    {"PartnerschapMetOndertrouw",
     DRIE_PERSONEN "1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 TYPE registered\n1 MARL\n2 DATE 1 MAR 1990\n2 PLAC Ede\n",
     {}, {},
     "0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n1 FAMS @F1@\n0 @I3@ INDI\n"
     "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 TYPE registered\n"},
    // A divorce known by its cause alone; a marriage with no data of its own
    // then has no MARR.
    {"ScheidingAlleenDoorOorzaak", DRIE_PERSONEN "1 HUSB @I1@\n1 WIFE @I2@\n1 DIV\n2 CAUS overspel @ kantoor\n", {},
     {},
     "0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n1 FAMS @F1@\n0 @I3@ INDI\n"
     "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 DIV\n2 CAUS overspel @@ kantoor\n"},
    // The form of a relation other than a marriage is written beside a
    // divorce, so that reading the file back keeps it.
    {"SamenlevenMetScheiding",
     DRIE_PERSONEN "1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 TYPE partners\n1 DIV\n2 DATE 1990\n2 TYPE geregistreerd\n",
     {}, {},
     "0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n1 FAMS @F1@\n0 @I3@ INDI\n"
     "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 TYPE partners\n1 DIV\n2 DATE 1990\n"
     "2 TYPE geregistreerd\n"},
    // A relation whose form was not given is no marriage: MARR only with data.
    {"VormOnbekendGeenGegeven", DRIE_PERSONEN "1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 TYPE not given\n", {}, {},
     "0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n1 FAMS @F1@\n0 @I3@ INDI\n"
     "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n"},
    {"VormOnbekendMetDatum", DRIE_PERSONEN "1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 TYPE not given\n2 DATE 1900\n",
     {}, {},
     "0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n1 FAMS @F1@\n0 @I3@ INDI\n"
     "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 TYPE not given\n2 DATE 1900\n"},
    // Every event of a marriage, in the record's order.
    {"AlleGebeurtenissen",
     DRIE_PERSONEN "1 HUSB @I1@\n1 WIFE @I2@\n2 _QUAY 3\n"
                   "1 MARL\n2 DATE 1 MAR 1900\n2 PLAC Leiden\n3 _PLACAS Leyden\n"
                   "1 MARR\n2 TYPE civil\n2 DATE 5 APR 1900\n2 PLAC Leiden\n"
                   "1 MARR\n2 TYPE religious\n2 DATE ABT 1900\n2 PLAC Hooglandse Kerk\n"
                   "1 DIV\n2 TYPE uitgesproken\n2 DATE 1920\n2 PLAC Den Haag\n2 CAUS overspel\n3 _CAUSAS ontrouw\n"
                   "1 CHIL @I3@\n2 _QUAYHUSB 2\n",
     {}, {},
     "0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n1 FAMS @F1@\n0 @I3@ INDI\n1 FAMC @F1@\n"
     "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n2 _QUAY 3\n"
     "1 MARL\n2 DATE 1 MAR 1900\n2 PLAC Leiden\n3 _PLACAS Leyden\n"
     "1 MARR\n2 TYPE civil\n2 DATE 5 APR 1900\n2 PLAC Leiden\n3 _PLACAS Leyden\n"
     "1 MARR\n2 TYPE religious\n2 DATE ABT 1900\n2 PLAC Hooglandse Kerk\n"
     "1 DIV\n2 DATE 1920\n2 TYPE uitgesproken\n2 PLAC Den Haag\n2 CAUS overspel\n3 _CAUSAS ontrouw\n"
     "1 CHIL @I3@\n2 _QUAYHUSB 2\n"},
    // Without extension tags: no certainties, no aliases.
    {"ZonderExtensies",
     DRIE_PERSONEN "1 HUSB @I1@\n1 WIFE @I2@\n2 _QUAY 2\n1 MARR\n2 PLAC Ede\n3 _PLACAS Eede\n"
                   "1 CHIL @I3@\n2 _QUAYHUSB 1\n2 _QUAYWIFE 2\n",
     {}, [](Voorkeuren& v) { v.ExportNonStandardTags = false; },
     "0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n1 FAMS @F1@\n0 @I3@ INDI\n1 FAMC @F1@\n"
     "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 TYPE civil\n2 PLAC Ede\n1 CHIL @I3@\n"},
    // The relation note under the MARR of the civil marriage, or under a MARR
    // of its own; without ExportNoteRelation none.
    {"NotitieBijHuwelijk", DRIE_PERSONEN "1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 DATE 1900\n2 NOTE Met feest\n", {}, {},
     "0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n1 FAMS @F1@\n0 @I3@ INDI\n"
     "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 TYPE civil\n2 DATE 1900\n2 NOTE @N1@\n"},
    {"NotitieBijScheiding", DRIE_PERSONEN "1 HUSB @I1@\n1 WIFE @I2@\n1 DIV\n2 DATE 1920\n2 NOTE Met ruzie\n", {}, {},
     "0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n1 FAMS @F1@\n0 @I3@ INDI\n"
     "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 NOTE @N1@\n1 DIV\n2 DATE 1920\n"},
    {"NotitieUit", DRIE_PERSONEN "1 HUSB @I1@\n1 WIFE @I2@\n1 DIV\n2 DATE 1920\n2 NOTE Met ruzie\n", {},
     [](Voorkeuren& v) { v.ExportNoteRelation = false; },
     "0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n1 FAMS @F1@\n0 @I3@ INDI\n"
     "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 DIV\n2 DATE 1920\n"},
    // Sources of the events, and none with ExportSource off.
    {"Bronnen", DRIE_PERSONEN "1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 SOUR Trouwakte\n1 DIV\n2 SOUR Vonnis\n", {}, {},
     "0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n1 FAMS @F1@\n0 @I3@ INDI\n"
     "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 TYPE civil\n2 SOUR @S1@\n1 DIV\n2 SOUR @S2@\n"},
    {"BronnenUit", DRIE_PERSONEN "1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 SOUR Trouwakte\n1 DIV\n2 SOUR Vonnis\n", {},
     [](Voorkeuren& v) { v.ExportSource = false; },
     "0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n1 FAMS @F1@\n0 @I3@ INDI\n"
     "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 TYPE civil\n1 DIV\n"},
    // A child whose two parent entries carry the one relation number: one
    // FAMC line, with the pedigree of the first entry.
    {"TweeOuderregelsVanEenRelatie", DRIE_PERSONEN "1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n",
     [](Stamboom& b) {
         for (const std::uint32_t ouder : {1u, 2u})
             for (RELATIE_IDX e : b.RelatiesVan(3))
                 if (e.Type == RelatieOuder && e.AnderePersoon == ouder) {
                     ASSERT_TRUE(b.RelatieWijzigen(e, ouder == 1 ? SubsoortWettig : SubsoortPleeg));
                 }
     },
     {},
     "0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n1 FAMS @F1@\n0 @I3@ INDI\n1 FAMC @F1@\n2 PEDI legal\n"
     "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n"},
};

class GezinTest : public GezinSchrijverTest, public ::testing::WithParamInterface<GezinGeval>
{
};

TEST_P(GezinTest, FamilyLinesAndRecordAreWrittenByTheirData)
{
    const GezinGeval& g = GetParam();
    ASSERT_TRUE(Importeer(QString::fromUtf8(g.records))) << Log();
    if (g.wijziging) g.wijziging(*boom);
    EXPECT_EQ(Gezinslijnen(Exporteer(g.opties)), QString::fromUtf8(g.regels));
}

INSTANTIATE_TEST_SUITE_P(Alle, GezinTest, ::testing::ValuesIn(kGezinnen),
                         [](const auto& info) { return std::string(info.param.naam); });

// ---------------------------------------------------------------- pedigrees

// Adopted, foster, step and legal children stay children of the family their
// FAMC names: one FAMC line with their pedigree word, one CHIL line in the
// couple's record (no family of one parent is made of them).
TEST_F(GezinSchrijverTest, PedigreeChildrenAreWrittenInTheirFamilyWithTheirWord)
{
    ASSERT_TRUE(Importeer(QStringLiteral(
        "0 @I1@ INDI\n1 NAME Ab/Bos/\n1 SEX M\n0 @I2@ INDI\n1 NAME Bea/Bos/\n1 SEX F\n"
        "0 @I3@ INDI\n1 NAME Cor/Bos/\n1 FAMC @F1@\n2 PEDI adopted\n"
        "0 @I4@ INDI\n1 NAME Dirk/Bos/\n1 FAMC @F1@\n2 PEDI foster\n"
        "0 @I5@ INDI\n1 NAME Els/Bos/\n1 FAMC @F1@\n2 PEDI steph\n"
        "0 @I6@ INDI\n1 NAME Fem/Bos/\n1 FAMC @F1@\n2 PEDI legal\n"
        "0 @I7@ INDI\n1 NAME Gert/Bos/\n"
        "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I4@\n1 CHIL @I5@\n1 CHIL @I6@\n"
        "1 CHIL @I7@\n2 _QUAYWIFE 2\n")))
        << Log();
    const char* const woorden[] = {"adopted", "foster", "steph", "legal"};
    QString kinderen;
    QString chil;
    for (std::uint32_t kind = 3; kind <= 6; ++kind) {
        ASSERT_EQ(Code(kind, RelatieOuder, 1), 1u);
        ASSERT_EQ(Code(kind, RelatieOuder, 2), 1u);
        kinderen += QStringLiteral("0 @I%1@ INDI\n1 FAMC @F1@\n2 PEDI %2\n").arg(kind).arg(QLatin1String(woorden[kind - 3]));
        chil += QStringLiteral("1 CHIL @I%1@\n").arg(kind);
    }
    // The file gave no marriage: the couple gets no MARR line.
    const QString verwacht = QStringLiteral("0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n1 FAMS @F1@\n") + kinderen +
                             QStringLiteral("0 @I7@ INDI\n1 FAMC @F1@\n0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n") +
                             chil + QStringLiteral("1 CHIL @I7@\n2 _QUAYWIFE 2\n");
    EXPECT_EQ(Gezinslijnen(Exporteer()), verwacht);
}

// ---------------------------------------------------------------- order and size

// Children in the order of the parent written first: by birth, or in the
// parent's own order when it says so.
TEST_F(GezinSchrijverTest, ChildrenFollowTheOrderOfTheirFirstWrittenParent)
{
    const QString records = QStringLiteral(
        "0 @I1@ INDI\n1 NAME Ab/Bos/\n1 SEX M\n{eigen}"
        "0 @I2@ INDI\n1 NAME Bea/Bos/\n1 SEX F\n"
        "0 @I3@ INDI\n1 NAME Cor/Bos/\n1 BIRT\n2 DATE 1905\n"
        "0 @I4@ INDI\n1 NAME Dirk/Bos/\n1 BIRT\n2 DATE 1901\n"
        "0 @I5@ INDI\n1 NAME Els/Bos/\n1 BIRT\n2 DATE 1903\n"
        "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I4@\n1 CHIL @I5@\n");
    const auto chil = [this] {
        const QString tekst = Exporteer();
        return tekst.mid(tekst.indexOf(QStringLiteral("1 CHIL")));
    };
    ASSERT_TRUE(Importeer(QString(records).replace(QStringLiteral("{eigen}"), QString()))) << Log();
    EXPECT_EQ(chil().toStdString(), "1 CHIL @I4@\n1 CHIL @I5@\n1 CHIL @I3@\n0 TRLR\n");
    // The import numbers the children in the file's order: their own order.
    ASSERT_TRUE(Importeer(QString(records).replace(QStringLiteral("{eigen}"), QStringLiteral("1 _SORTCHILD\n"))))
        << Log();
    EXPECT_EQ(chil().toStdString(), "1 CHIL @I3@\n1 CHIL @I4@\n1 CHIL @I5@\n0 TRLR\n");
}

// A family of many children (past the number the family searches without its
// index): each child once, in order, with the certainty of both parents.
TEST_F(GezinSchrijverTest, ManyChildrenAreListedOnceWithBothCertainties)
{
    constexpr int kAantal = 60;
    QString records = QStringLiteral("0 @I1@ INDI\n1 NAME Ab/Bos/\n1 SEX M\n0 @I2@ INDI\n1 NAME Bea/Bos/\n1 SEX F\n");
    QString gezin = QStringLiteral("0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n");
    QString verwacht;
    for (int i = 0; i < kAantal; ++i) {
        const int nummer = i + 3;
        records += QStringLiteral("0 @I%1@ INDI\n1 NAME Kind/Zz%2/\n1 BIRT\n2 DATE %3\n")
                       .arg(nummer)
                       .arg(i, 3, 10, QLatin1Char('0'))
                       .arg(1800 + i);
        const QString zeker = QStringLiteral("2 _QUAYHUSB %1\n2 _QUAYWIFE %2\n").arg(i % 3 + 1).arg(i % 4 + 1);
        gezin += QStringLiteral("1 CHIL @I%1@\n").arg(nummer) + zeker;
        verwacht += QStringLiteral("1 CHIL @I%1@\n").arg(nummer) + zeker;
    }
    ASSERT_TRUE(Importeer(records + gezin)) << Log();
    const QString tekst = Exporteer();
    const qsizetype begin = tekst.indexOf(QStringLiteral("1 CHIL"));
    EXPECT_EQ(tekst.mid(begin, tekst.indexOf(QStringLiteral("0 TRLR")) - begin), verwacht);
}

// ---------------------------------------------------------------- privacy and the person list

// With the privacy filter on: a child the decision leaves out has no CHIL line;
// a partner shown by name only keeps its family lines, and the couple's
// events, which the decision withholds, are left out.
TEST_F(GezinSchrijverTest, PrivacyLeavesNoPointerAndNoWithheldEvent)
{
    ASSERT_TRUE(Importeer(QStringLiteral(
        "0 @I1@ INDI\n1 NAME Ab/Bos/\n1 SEX M\n1 BIRT\n2 DATE 1800\n1 DEAT\n"
        "0 @I2@ INDI\n1 NAME Bea/Bos/\n1 SEX F\n1 BIRT\n2 DATE 1802\n1 DEAT\n"
        "0 @I3@ INDI\n1 NAME Cor/Bos/\n1 BIRT\n2 DATE 1830\n1 DEAT\n1 _PRIVACY\n2 _OBJECTION\n"
        "0 @I4@ INDI\n1 NAME Dirk/Bos/\n1 SEX M\n1 BIRT\n2 DATE 1832\n1 DEAT\n"
        "0 @I5@ INDI\n1 NAME Els/Bos/\n1 SEX F\n1 BIRT\n2 DATE 2001\n"
        "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 DATE 1825\n1 CHIL @I3@\n1 CHIL @I4@\n"
        "0 @F2@ FAM\n1 HUSB @I4@\n1 WIFE @I5@\n1 MARR\n2 DATE 2020\n2 PLAC Ede\n")))
        << Log();
    QString tekst;
    {
        PrivacyAan privacy;
        tekst = Exporteer();
    }
    EXPECT_EQ(Gezinslijnen(tekst),
              QStringLiteral("0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n1 FAMS @F1@\n"
                             "0 @I4@ INDI\n1 FAMS @F2@\n1 FAMC @F1@\n0 @I5@ INDI\n1 FAMS @F2@\n"
                             "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 TYPE civil\n2 DATE 1825\n"
                             "1 CHIL @I4@\n"
                             "0 @F2@ FAM\n1 HUSB @I4@\n1 WIFE @I5@\n"));
    EXPECT_FALSE(tekst.contains(QStringLiteral("@I3@"))) << tekst.toStdString();
    EXPECT_FALSE(tekst.contains(QStringLiteral("Ede"))) << tekst.toStdString();
}

// The relation note is written when either partner is in the person list.
TEST_F(GezinSchrijverTest, RelationNoteNeedsOnePartnerInTheList)
{
    ASSERT_TRUE(Importeer(QStringLiteral(DRIE_PERSONEN "1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 NOTE Met feest\n")))
        << Log();
    const auto gezin = [](GedcomRecordSchrijvers& s) {
        s.gezinnen = [](GedcomExport& run) {
            GedcomSchrijven::SchrijfGezin(run, 1, 2, 1, 0);
            run.gezinnen.clear();
        };
    };
    const QString paar = QStringLiteral("0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n");
    const QString notitie = QStringLiteral("1 MARR\n2 TYPE civil\n2 NOTE @N1@\n");
    UitLijst(1);
    QString tekst = Exporteer({}, gezin);
    EXPECT_TRUE(tekst.contains(paar + notitie)) << tekst.toStdString();
    EXPECT_TRUE(tekst.contains(QStringLiteral("0 @N1@ NOTE\n1 CONC Met feest\n"))) << tekst.toStdString();
    UitLijst(2);
    tekst = Exporteer({}, gezin);
    EXPECT_TRUE(tekst.contains(paar + QStringLiteral("1 MARR\n2 TYPE civil\n0 TRLR\n"))) << tekst.toStdString();
}

// SchrijfGezin with neither partner writes nothing and says so.
TEST_F(GezinSchrijverTest, AFamilyWithoutPartnersIsNoRecord)
{
    ASSERT_TRUE(Importeer(QStringLiteral(DRIE_PERSONEN "1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n"))) << Log();
    bool geschreven = true;
    const QString tekst = Exporteer({}, [&geschreven](GedcomRecordSchrijvers& s) {
        s.gezinnen = [&geschreven](GedcomExport& run) {
            geschreven = GedcomSchrijven::SchrijfGezin(run, 0, 0, 1, 3);
            run.gezinnen.clear();
        };
    });
    EXPECT_FALSE(geschreven);
    EXPECT_FALSE(tekst.contains(QStringLiteral(" FAM\n"))) << tekst.toStdString();
}

// ---------------------------------------------------------------- the import's family fixture

// The family fixture of the import exports to the lines it was read from: the
// couple's record with every event, certainty and note, and its children, the
// adopted and the foster child among them with their pedigree.
TEST_F(GezinSchrijverTest, ImportFamilyFixtureExportsToItsOwnLines)
{
    ASSERT_TRUE(ImporteerBestand(DataPad("gezin-volledig.ged"))) << Log();
    const std::uint32_t gezin = Code(1, RelatiePartner, 2);
    for (const std::uint32_t kind : {4u, 5u})
        for (const std::uint32_t ouder : {1u, 2u})
            EXPECT_EQ(Code(kind, RelatieOuder, ouder), gezin) << "child " << kind << " parent " << ouder;
    const QString tekst = Exporteer();
    QString f7 = QStringLiteral(
        "0 @F7@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n2 _QUAY 2\n"
        "1 MARL\n2 DATE 1 MAR 1900\n2 PLAC Leiden\n3 _PLACAS Leyden\n2 SOUR @S1@\n"
        "1 MARR\n2 TYPE civil\n2 DATE 5 APR 1900\n2 PLAC Leiden\n3 _PLACAS Leyden\n2 SOUR @S1@\n2 NOTE @N1@\n"
        "1 MARR\n2 TYPE religious\n2 DATE 6 APR 1900\n2 PLAC Hooglandse Kerk\n2 SOUR @S2@\n"
        "1 DIV\n2 DATE 12 JUN 1920\n2 TYPE uitgesproken\n2 PLAC Den Haag\n2 CAUS overspel\n3 _CAUSAS ontrouw\n"
        "2 SOUR @S2@\n"
        "1 CHIL @I3@\n2 _QUAYHUSB 3\n2 _QUAYWIFE 2\n1 CHIL @I4@\n1 CHIL @I5@\n2 _QUAYWIFE 1\n");
    f7.replace(QStringLiteral("@F7@"), QStringLiteral("@F%1@").arg(gezin));
    EXPECT_TRUE(tekst.contains(f7)) << tekst.toStdString();
    for (const auto& [kind, woord] : {std::pair{4, "adopted"}, std::pair{5, "foster"}})
        EXPECT_TRUE(tekst.contains(QStringLiteral("0 @I%1@ INDI\n").arg(kind)) &&
                    tekst.contains(QStringLiteral("1 FAMC @F%1@\n2 PEDI %2\n").arg(gezin).arg(QLatin1String(woord))))
            << kind << "\n"
            << tekst.toStdString();
    EXPECT_EQ(tekst.count(QStringLiteral("0 @F")), 1) << "one family" << tekst.toStdString();
    EXPECT_TRUE(tekst.contains(QStringLiteral("0 @N1@ NOTE\n1 CONC Getrouwd in het stadhuis,\n1 CONT met twee "
                                              "getuigen.\n")))
        << tekst.toStdString();
    EXPECT_TRUE(tekst.contains(QStringLiteral("0 @S2@ SOUR\n1 TEXT\n2 CONC Kerkboek\n2 CONT tweede regel\n")))
        << tekst.toStdString();
    EXPECT_EQ(tekst.count(QStringLiteral("1 ASSO @F%1@\n").arg(gezin)), 2) << tekst.toStdString();
}

} // namespace

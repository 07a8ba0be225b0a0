// The partial copy of the open tree into a new tree file: what the privacy
// filter and the shown person list let through, the texts carried over, the
// material confined to its folders, and a copy that fails leaving everything as
// it was.

#include "base/SystemTools.h"
#include "platform/StwThread.h"
#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "settings/nsStirwenSettings.h"
#include "store/StoreFileSupport.h"
#include "tree/BoomVoortgang.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomKopie.h"
#include "tree/StamboomPaden.h"
#include "tree/nsStamboomSettings.h"
#include "tree/StamboomContainer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

// Takes day, month and year in that order and gives the packed number that the records store, so
// expected dates can be compared with record fields directly.
std::uint32_t Datum(int dag, int maand, int jaar)
{
    return objDate(std::uint8_t(dag), std::uint8_t(maand), std::uint16_t(jaar)).Value();
}

// A file that can't be opened gives an empty array, the same as an empty file. Comparisons with
// known content therefore fail on a missing file too.
QByteArray Bytes(const QString& pad)
{
    QFile f(pad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folders first, so callers can name paths in folders that don't exist yet. A
// failed ASSERT here ends only this helper; the calling test runs on.
void Schrijf(const QString& pad, const QByteArray& inhoud)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(pad).absolutePath()));
    QFile f(pad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(inhoud);
}

// Every name in the folder, helpers of unfinished writes included.
QStringList Inhoud(const QString& map)
{
    // Taken once the opening's unpack worker has removed its marker.
    StamboomContainer::WachtOpUitpakken();
    QStringList uit;
    QDirIterator it(map, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir basis(map);
    while (it.hasNext()) uit << basis.relativeFilePath(it.next());
    // The iterator promises no order, so the names are sorted to make two listings of the same
    // folder compare equal.
    uit.sort();
    return uit;
}

// A bar that stops the copy at its nth step.
class StopBalk : public BoomVoortgang
{
public:
    // Steps count from 1, so -1 never matches and turns the bar into a plain step counter.
    explicit StopBalk(int stop) : m_stop(stop) {}
    void ZetMaximum(int maximum) override { m_maximum = maximum; }
    void Stap() override
    {
        // The count goes up before the comparison, so a stop of 1 throws on the very first step
        // and m_stappen then equals the stop number.
        if (++m_stappen == m_stop) throw std::runtime_error("gestopt");
    }
    int m_maximum = 0;
    int m_stappen = 0;

private:
    int m_stop;
};

// Persons of the open tree:
//  1 Jan Smit, died 1920, the reference person: address, occupation and a fact
//    shared with 2, a birth and a death record, a picture;
//  2 Marie de Vries, died 1930: Jan's partner (relation 7 with its record);
//  3 Kees Smit, born 2000 (hidden by the filter): child of 1 and 2, with an
//    occupation, a birth record and a picture;
//  4 Piet Smit, died 1870, excluded from publication: child of 1, with a title
//    and a picture;
//  5 Klaas Bos, died 1900, not in the shown list: shares the address of 1, partner of 2.
class StamboomKopieTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The privacy preferences and tree settings are global to the process. They are saved
        // before anything is changed, so that TearDown can give the next test the values it would
        // have had.
        privacy = nsStirwenSettings::PreferencesPrivacy;
        instellingen = nsStamboomSettings::Settings();
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::StoreThreadId = CurrentThreadId();
        auto& p = nsStirwenSettings::PreferencesPrivacy;
        p.Active = true;
        // Kees, born in 2000 with no date of death, falls within these 100 years and is the person
        // the filter hides. The others have a date of death, and 0 years after death lets them
        // through.
        p.YearsAfterBirth = 100;
        p.YearsAfterDeath = 0;
        p.YearsAfterRelation = 0;
        p.PublishNothing = true;
        p.PublishName = false;
        p.PublishText = false;
        p.TextToPublish = QStringLiteral("Afgeschermd");

        bronPad = tmp.filePath(QStringLiteral("Bron.stwf"));
        bronMateriaal = tmp.filePath(QStringLiteral("bronmat/"));
        {
            // The inner block destroys this object, and with it its hold on the new tree, before
            // the same path is opened again below.
            Stamboom nieuw(nullptr, true);
            ASSERT_TRUE(nieuw.BoomNieuw(bronPad, bronMateriaal));
        }
        boom = std::make_unique<Stamboom>(nullptr, true);
        ASSERT_TRUE(boom->BoomOpenen(bronPad, false));
        Vul();
        // Saving puts the filled tree into the container on disk, whose bytes later tests compare
        // before and after a copy.
        ASSERT_TRUE(boom->BoomBewaren());
        ASSERT_EQ(nsStamboomSettings::Path(), bronMateriaal);
    }

    void TearDown() override
    {
        // The tree is destroyed before the global settings are put back, so whatever its closing
        // does to them is overwritten by the saved values.
        boom.reset();
        nsStirwenSettings::PreferencesPrivacy = privacy;
        nsStamboomSettings::Settings() = instellingen;
        nsStirwen::ZetPrivacyForCurrentThread(false);
    }

    // Returns the id of the text within the given store. An id means nothing without its store, so
    // every reader has to name the same one again.
    std::uint32_t Tekst(stwf store, const char* tekst)
    {
        return boom->Tekstbestand(store)->SetText(QString::fromUtf8(tekst), true);
    }

    void Persoon(std::uint32_t nummer, const char* voornaam, const char* achternaam, std::uint8_t geslacht,
                 std::uint32_t geboren, std::uint32_t overleden, bool uitgesloten = false)
    {
        PERSOON p(nummer);
        p.Geslacht = geslacht;
        p.Voornamen = Tekst(stwf::Voornaam, voornaam);
        // The record keeps the surname id as a signed number, unlike the other text ids; hence
        // this cast and the reverse one wherever a surname is read back.
        p.Achternaam = std::int32_t(Tekst(stwf::Achternaam, achternaam));
        p.GeboorteDatum = geboren;
        p.GeboortePlaats = Tekst(stwf::Plaats, "Ede");
        p.OverlijdensDatum = overleden;
        // The flag follows from the date: Kees gets 0 and so counts as living, the others as
        // deceased.
        p.ZetVlag(PersoonVlag::Overleden, overleden != 0);
        p.ZetVlag(PersoonVlag::NietPubliceren, uitgesloten);
        p.Notitie = Tekst(stwf::Notitie, "Notitie bij de persoon");
        ASSERT_TRUE(boom->Personen.Append(p, true));
    }

    std::uint32_t Feit(std::uint32_t persoon, std::int32_t soort, stwf store, const char* tekst)
    {
        FEIT f;
        f.Soort = soort;
        f.BeginDatum = Datum(1, 1, 1880);
        const std::uint32_t t = Tekst(store, tekst);
        // An occupation keeps its text id in a field of its own and the other kinds use Tekst. The
        // checks on the copy have to make the same choice.
        if (soort == FeitBeroep)
            f.Beroep = t;
        else
            f.Tekst = t;
        f.Bron = Tekst(stwf::Bron, "Bevolkingsregister");
        f.Notitie = Tekst(stwf::Notitie, "Notitie bij het feit");
        if (soort == FeitAdres) {
            f.Plaats = Tekst(stwf::Plaats, "Ede");
            f.Land = Tekst(stwf::Land, "Nederland");
        }
        return boom->FeitToevoegen(persoon, LinkSoortPersoon, f, false);
    }

    // Gives an existing fact a second owner by adding one more link from person to fact. The fact
    // record itself isn't duplicated, which is what makes it shared.
    void Deel(std::uint32_t feit, std::uint32_t persoon)
    {
        FEIT_KOPPELING link;
        link.Nummer1 = persoon;
        link.Soort1 = LinkSoortPersoon;
        link.Nummer2 = feit;
        link.Soort2 = LinkSoortFeit;
        ASSERT_TRUE(boom->FeitKoppelingen.Add(link));
    }

    void Materiaal(std::uint32_t persoon, const char* pad, const QByteArray& inhoud)
    {
        const std::uint32_t tekst = Tekst(stwf::MateriaalTekst, pad);
        // The id of the path text doubles as the number of the item, so number and Pad are equal.
        // The copy is checked for the same rule.
        ARCHIVE a{std::int32_t(tekst)};
        a.Pad = tekst;
        a.Titel = Tekst(stwf::MateriaalTekst, "Titel");
        a.Mediasoort = MediaAfbeelding;
        ARCHIVE_KOPPELING k;
        k.Volgorde = 1;
        k.Omschrijving = Tekst(stwf::MateriaalTekst, "Omschrijving");
        k.Vlaggen = 1;
        ASSERT_TRUE(boom->MateriaalToevoegen(persoon, LinkSoortPersoon, a, k));
        // A null array means that only the record is made and no file is written. Tests with paths
        // leading out of the folder need this, or the helper itself would write outside it.
        if (!inhoud.isNull()) {
            QString relatief = QString::fromUtf8(pad);
            // Stored paths use backslashes; the file on disk is written under the same path with
            // forward slashes.
            relatief.replace(u'\\', u'/');
            Schrijf(bronMateriaal + relatief, inhoud);
        }
    }

    // Called once for a pair of persons. The tests later expect both directions of each pair in
    // the index of the copy. Code 0 stands for a link without a relation record.
    void Link(std::uint32_t persoon, std::uint32_t ander, std::int16_t type, std::uint32_t code = 0)
    {
        RELATIE_IDX e(persoon);
        e.AnderePersoon = ander;
        e.Type = type;
        e.RelatieCode = code;
        ASSERT_TRUE(boom->RelatieToevoegen(e, false));
    }

    void Vul()
    {
        Persoon(1, "Jan", "Smit", GeslachtMan, Datum(3, 4, 1850), Datum(5, 6, 1920));
        Persoon(2, "Marie", "de Vries", GeslachtVrouw, Datum(7, 8, 1855), Datum(9, 10, 1930));
        Persoon(3, "Kees", "Smit", GeslachtMan, Datum(1, 2, 2000), 0);
        Persoon(4, "Piet", "Smit", GeslachtMan, Datum(1, 2, 1800), Datum(1, 2, 1870), true);
        Persoon(5, "Klaas", "Bos", GeslachtMan, Datum(1, 2, 1830), Datum(1, 2, 1900));
        // The list is built from the appended person records, so this comes after the last of them
        // and before Klaas is taken out of it at the end.
        ASSERT_TRUE(boom->VulPersonenlijst());

        // Klaas gets his share of this address although he won't be shown, so the copy must keep
        // the fact for Jan and drop the other owner.
        adres = Feit(1, FeitAdres, stwf::Straat, "Dorpsstraat 1");
        Deel(adres, 5);
        ASSERT_NE(Feit(1, FeitBeroep, stwf::Beroep, "Bakker"), 0u);
        // Shared by two persons who are both copied. In the copy it becomes two separate facts,
        // one for each.
        gedeeld = Feit(1, FeitTitel, stwf::Titel, "Jonkheer");
        Deel(gedeeld, 2);
        ASSERT_NE(Feit(3, FeitBeroep, stwf::Beroep, "Student"), 0u);
        ASSERT_NE(Feit(4, FeitTitel, stwf::Titel, "Baron"), 0u);

        Materiaal(1, "foto\\jan.jpg", "JAN");
        Materiaal(3, "foto\\kees.jpg", "KEES");
        Materiaal(4, "foto\\piet.jpg", "PIET");

        GEBOORTE g(1);
        g.DoopPlaats = Tekst(stwf::Plaats, "Wageningen");
        g.GeboorteBron = Tekst(stwf::Bron, "Akte 12");
        ASSERT_TRUE(boom->GeboorteSchrijven(g));
        // Kees has a birth record of his own, so the test can see that it stays behind even when
        // his name goes along.
        GEBOORTE g3(3);
        g3.DoopPlaats = Tekst(stwf::Plaats, "Arnhem");
        ASSERT_TRUE(boom->GeboorteSchrijven(g3));
        OVERLIJDEN o(1);
        o.Doodsoorzaak = Tekst(stwf::OorzaakOverlijden, "Griep");
        ASSERT_TRUE(boom->OverlijdenSchrijven(o));

        Link(1, 2, RelatiePartner, 7);
        Link(2, 5, RelatiePartner, 8);
        // The parent links of Kees carry code 7, the relation of his parents, while Piet's link to
        // Jan below has no code.
        Link(3, 1, RelatieOuder, 7);
        Link(3, 2, RelatieOuder, 7);
        Link(4, 1, RelatieOuder);
        HUWELIJK h(7);
        h.Persoon1 = 1;
        h.Persoon2 = 2;
        h.RelatiePlaats = Tekst(stwf::Plaats, "Ede");
        h.Notitie = Tekst(stwf::Notitie, "Getrouwd in de zomer");
        ASSERT_TRUE(boom->HuwelijkSchrijven(h));
        // Relation 8 has a full record as well. Its absence from the copy therefore comes from
        // Klaas not being shown, and not from missing data.
        HUWELIJK h8(8);
        h8.Persoon1 = 5;
        h8.Persoon2 = 2;
        ASSERT_TRUE(boom->HuwelijkSchrijven(h8));

        // Klaas is not shown in the list.
        boom->Personenlijst().Remove(*boom->Personenlijst().Find(5));
        nsStamboomSettings::Settings().Reference = 1;
    }

    // The copy opened as a tree of its own, read without the filter.
    std::unique_ptr<Stamboom> OpenKopie(const QString& pad)
    {
        auto kopie = std::make_unique<Stamboom>(nullptr, true);
        // Failure gives a null pointer, which callers must assert on before they read anything.
        // After a successful opening the global tree settings are those of the copy.
        if (!kopie->BoomOpenen(pad, false)) return nullptr;
        return kopie;
    }

    // Looks the id up in the stores of the tree passed in. Ids of the source and of the copy
    // aren't interchangeable, so the tests compare the texts themselves.
    static QString Txt(Stamboom& b, stwf store, std::uint32_t id) { return b.Tekstbestand(store)->Tekst(id); }

    // Declared before the tree, so it is destroyed after it: the folder still exists while the
    // tree closes, even when a test ends early.
    QTemporaryDir tmp;
    QString bronPad;
    QString bronMateriaal;
    std::unique_ptr<Stamboom> boom;
    std::uint32_t adres = 0;
    std::uint32_t gedeeld = 0;
    nsStirwenSettings::TPreferencesPrivacy privacy;
    nsStamboomSettings::TStamboomSettings instellingen;
};

// One row per privacy choice: whether the hidden person 3 is refused or blanked.
struct AfschermGeval
{
    // Also becomes the last part of the test's name, through the lambda given at the
    // instantiation.
    const char* naam;
    bool publishName;
    // Persons expected in the copy. Piet (4) is excluded from publication and Klaas (5) isn't
    // shown, so neither appears in either row.
    std::set<std::uint32_t> personen;
};

class StamboomKopieAfscherming : public StamboomKopieTest, public ::testing::WithParamInterface<AfschermGeval>
{
};

TEST_P(StamboomKopieAfscherming, TakesWhatTheFilterAndTheShownListLetThrough)
{
    const AfschermGeval& geval = GetParam();
    // The two choices are set as opposites: either the hidden person is refused altogether, or he
    // goes along with his name only.
    nsStirwenSettings::PreferencesPrivacy.PublishNothing = !geval.publishName;
    nsStirwenSettings::PreferencesPrivacy.PublishName = geval.publishName;
    // Neither folder exists yet, so the copy has to create them itself.
    const QString doel = tmp.filePath(QStringLiteral("uit/Kopie.stwf"));
    const QString materiaal = tmp.filePath(QStringLiteral("kopiemat/"));
    ASSERT_TRUE(StamboomKopie::Kopieer(*boom, doel, materiaal, nullptr));

    // Switches the filter off for this thread until the test ends. With it on, Kees would be
    // filtered again while reading, and the checks couldn't tell what the copy really stores.
    const nsStirwen::PrivacyScope open(false);
    auto kopie = OpenKopie(doel);
    ASSERT_TRUE(kopie);
    std::set<std::uint32_t> personen;
    for (std::uint32_t i = 0; i < kopie->Personenlijst().SortedCount(); ++i)
        personen.insert(kopie->Personenlijst().SortedAt(i));
    EXPECT_EQ(personen, geval.personen);

    // Texts by their content, in the copy's own stores.
    const PERSOON jan = kopie->Personenlijst().Find(1)->Persoon;
    EXPECT_EQ(Txt(*kopie, stwf::Voornaam, jan.Voornamen), QStringLiteral("Jan"));
    EXPECT_EQ(Txt(*kopie, stwf::Achternaam, std::uint32_t(jan.Achternaam)), QStringLiteral("Smit"));
    EXPECT_EQ(Txt(*kopie, stwf::Plaats, jan.GeboortePlaats), QStringLiteral("Ede"));
    EXPECT_EQ(Txt(*kopie, stwf::Notitie, jan.Notitie), QStringLiteral("Notitie bij de persoon"));
    EXPECT_EQ(jan.GeboorteDatum, Datum(3, 4, 1850));
    GEBOORTE g(0);
    kopie->LeesGeboorte(1, g);
    EXPECT_EQ(Txt(*kopie, stwf::Plaats, g.DoopPlaats), QStringLiteral("Wageningen"));
    EXPECT_EQ(Txt(*kopie, stwf::Bron, g.GeboorteBron), QStringLiteral("Akte 12"));
    OVERLIJDEN o(0);
    kopie->LeesOverlijden(1, o);
    EXPECT_EQ(Txt(*kopie, stwf::OorzaakOverlijden, o.Doodsoorzaak), QStringLiteral("Griep"));

    // Facts: the shared one once per copied owner, the one shared with the
    // person not shown only for Jan; each with the source fact's texts.
    std::vector<FEIT> feiten;
    kopie->GetFeiten(1, LinkSoortPersoon, feiten, -1, true);
    // Keyed by kind, so a second fact of the same kind would overwrite the first unnoticed; the
    // total count further down catches that.
    std::map<std::int32_t, QString> perSoort;
    for (const FEIT& f : feiten) {
        // The kind decides which store the text id belongs to. Looking it up in another store
        // would give an unrelated text or none.
        const stwf store = f.Soort == FeitAdres ? stwf::Straat : f.Soort == FeitBeroep ? stwf::Beroep : stwf::Titel;
        perSoort[f.Soort] = Txt(*kopie, store, f.Soort == FeitBeroep ? f.Beroep : f.Tekst);
        EXPECT_EQ(Txt(*kopie, stwf::Bron, f.Bron), QStringLiteral("Bevolkingsregister"));
        EXPECT_EQ(Txt(*kopie, stwf::Notitie, f.Notitie), QStringLiteral("Notitie bij het feit"));
        if (f.Soort == FeitAdres) {
            EXPECT_EQ(Txt(*kopie, stwf::Plaats, f.Plaats), QStringLiteral("Ede"));
            EXPECT_EQ(Txt(*kopie, stwf::Land, f.Land), QStringLiteral("Nederland"));
        }
    }
    const std::map<std::int32_t, QString> verwacht{
        {FeitAdres, QStringLiteral("Dorpsstraat 1")}, {FeitBeroep, QStringLiteral("Bakker")}, {FeitTitel, QStringLiteral("Jonkheer")}};
    EXPECT_EQ(perSoort, verwacht);
    std::vector<FEIT> vanMarie;
    kopie->GetFeiten(2, LinkSoortPersoon, vanMarie, -1, true);
    ASSERT_EQ(vanMarie.size(), 1u);
    EXPECT_EQ(Txt(*kopie, stwf::Titel, vanMarie[0].Tekst), QStringLiteral("Jonkheer"));
    // Jan has three facts and Marie one. The source holds five: her title is shared there, and
    // those of Kees and Piet stay out in both rows.
    EXPECT_EQ(kopie->FeitenLijst.Count(), 4u);

    // Relations only between copied persons, with both halves.
    std::set<std::pair<std::uint32_t, std::uint32_t>> relaties;
    for (std::uint32_t i = 0; i < kopie->RelatieIdx.Count(); ++i)
        relaties.insert({kopie->RelatieIdx[i].Persoon, kopie->RelatieIdx[i].AnderePersoon});
    std::set<std::pair<std::uint32_t, std::uint32_t>> verwachteRelaties{{1, 2}, {2, 1}};
    // Kees adds two parent links, each stored in both directions: four pairs on top of the two of
    // Jan and Marie.
    if (geval.publishName) verwachteRelaties.insert({{3, 1}, {1, 3}, {3, 2}, {2, 3}});
    EXPECT_EQ(relaties, verwachteRelaties);
    // The record goes in with only its relation code filled and comes back completed from the
    // store.
    HUWELIJK h(7);
    kopie->LeesHuwelijkRecord(h);
    EXPECT_EQ(Txt(*kopie, stwf::Plaats, h.RelatiePlaats), QStringLiteral("Ede"));
    EXPECT_EQ(Txt(*kopie, stwf::Notitie, h.Notitie), QStringLiteral("Getrouwd in de zomer"));
    EXPECT_EQ(kopie->HuwelijkIdx.Count(), 1u) << "the relation with the person not shown stays out";

    // Material: Jan's picture only, its file copied.
    std::vector<ARCHIVE> items;
    kopie->GetMateriaal(1, LinkSoortPersoon, items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(Txt(*kopie, stwf::MateriaalTekst, items[0].Pad), QStringLiteral("foto\\jan.jpg"));
    // Number and path id must be equal here too, now with the id from the copy's own text store.
    EXPECT_EQ(std::uint32_t(items[0].Nummer), items[0].Pad);
    // The item was titled "Titel" and its link described as "Omschrijving"; the list gives the
    // link's text as the title.
    EXPECT_EQ(Txt(*kopie, stwf::MateriaalTekst, items[0].Titel), QStringLiteral("Omschrijving"));
    EXPECT_EQ(kopie->Materiaal.Count(), 1u);
    EXPECT_EQ(Bytes(materiaal + QStringLiteral("foto/jan.jpg")), QByteArray("JAN"));
    EXPECT_FALSE(QFileInfo::exists(materiaal + QStringLiteral("foto/kees.jpg")));
    EXPECT_FALSE(QFileInfo::exists(materiaal + QStringLiteral("foto/piet.jpg")));

    // The blanked person: present with its name, without dates, facts,
    // material or birth record.
    if (geval.publishName) {
        const PERSOON kees = kopie->Personenlijst().Find(3)->Persoon;
        EXPECT_EQ(Txt(*kopie, stwf::Voornaam, kees.Voornamen), QStringLiteral("Kees"));
        // The source has 1 February 2000 here, so 0 shows that the filtered person was written and
        // not the original record.
        EXPECT_EQ(kees.GeboorteDatum, 0u);
        // The dates the filter hid are not stored under another name either.
        EXPECT_EQ(kees.VerborgenEersteDatum, 0u);
        EXPECT_EQ(kees.VerborgenLaatsteDatum, 0u);
        EXPECT_EQ(kees.Notitie, 0u);
        std::vector<FEIT> vanKees;
        kopie->GetFeiten(3, LinkSoortPersoon, vanKees, -1, true);
        EXPECT_TRUE(vanKees.empty());
        EXPECT_FALSE(kopie->HeeftMateriaal(3));
        GEBOORTE g3(0);
        kopie->LeesGeboorte(3, g3);
        // The source record has "Arnhem" as its place of baptism.
        EXPECT_EQ(g3.DoopPlaats, 0u);
    }

    // The reference person is the copy's reference and start person.
    EXPECT_EQ(kopie->Eigenschappen.HuidigePersoon, 1u);
    // Read after the copy was opened, so these two lines check the settings stored in the copy and
    // not those of the source.
    EXPECT_EQ(nsStamboomSettings::Settings().Reference, 1);
    EXPECT_EQ(nsStamboomSettings::Path(), materiaal);
}

INSTANTIATE_TEST_SUITE_P(Privacy, StamboomKopieAfscherming,
                         ::testing::Values(AfschermGeval{"Geweigerd", false, {1, 2}},
                                           AfschermGeval{"Afgeschermd", true, {1, 2, 3}}),
                         [](const auto& info) { return std::string(info.param.naam); });

TEST_F(StamboomKopieTest, ASurnameWithheldBecomesTheReplacementText)
{
    // PublishName is still false from SetUp, so with these two lines the replacement text is the
    // only choice in force. Persons 1 and 2 aren't affected by it.
    nsStirwenSettings::PreferencesPrivacy.PublishNothing = false;
    nsStirwenSettings::PreferencesPrivacy.PublishText = true;
    const QString doel = tmp.filePath(QStringLiteral("Kopie.stwf"));
    ASSERT_TRUE(StamboomKopie::Kopieer(*boom, doel, QString(), nullptr));
    const nsStirwen::PrivacyScope open(false);
    auto kopie = OpenKopie(doel);
    ASSERT_TRUE(kopie);
    const PERSOON kees = kopie->Personenlijst().Find(3)->Persoon;
    EXPECT_EQ(Txt(*kopie, stwf::Achternaam, std::uint32_t(kees.Achternaam)), QStringLiteral("Afgeschermd"));
    EXPECT_EQ(kees.Voornamen, 0u);
    // Without a material folder no material goes along.
    EXPECT_EQ(kopie->Materiaal.Count(), 0u);
    EXPECT_EQ(kopie->MateriaalRecords.Count(), 0u);
}

// A relation with a partner copied reduced goes along bare, exactly as the
// filtered read of the open tree gives it: partners, code and form, no place,
// note or sources.
TEST_F(StamboomKopieTest, ARelationWithAReducedPartnerGoesAlongBare)
{
    nsStirwenSettings::PreferencesPrivacy.PublishNothing = false;
    nsStirwenSettings::PreferencesPrivacy.PublishName = true;
    // A relation of any age would otherwise let Kees through whole.
    nsStirwenSettings::PreferencesPrivacy.YearsAfterRelation = 100;
    // Added after the save in SetUp, so the copy can only get relation 9 from the open tree and
    // not from the container on disk.
    Link(1, 3, RelatiePartner, 9);
    HUWELIJK h9(9);
    h9.Persoon1 = 1;
    h9.Persoon2 = 3;
    h9.Relatievorm = RelatievormSamenleven;
    h9.RelatiePlaats = Tekst(stwf::Plaats, "Arnhem");
    h9.RelatieBron = Tekst(stwf::Bron, "Akte 44");
    h9.Notitie = Tekst(stwf::Notitie, "Samen in Arnhem");
    ASSERT_TRUE(boom->HuwelijkSchrijven(h9));
    HUWELIJK gefilterd(0);
    {
        // The filter is on only inside this block, to take the filtered record as the yardstick.
        // The copy afterwards has to apply the filter by itself.
        const nsStirwen::PrivacyScope filter(true);
        boom->LeesHuwelijk(9, 1, 3, gefilterd, true);
    }
    // Without these two checks the comparison below could pass on an empty record, or on one that
    // still has its details.
    ASSERT_EQ(gefilterd.RelatieCode, 9);
    ASSERT_EQ(gefilterd.RelatiePlaats, 0u) << "the filtered read hides the details";

    const QString doel = tmp.filePath(QStringLiteral("Kopie.stwf"));
    ASSERT_TRUE(StamboomKopie::Kopieer(*boom, doel, QString(), nullptr));
    const nsStirwen::PrivacyScope open(false);
    auto kopie = OpenKopie(doel);
    ASSERT_TRUE(kopie);
    HUWELIJK h(9);
    kopie->LeesHuwelijkRecord(h);
    EXPECT_TRUE(Stamboom::HuwelijkGelijk(h, gefilterd));
    EXPECT_EQ(h.Relatievorm, RelatievormSamenleven);
    EXPECT_EQ(h.Persoon1, 1);
    EXPECT_EQ(h.Persoon2, 3);
    // The whole relation of the two persons shown whole keeps its details.
    HUWELIJK h7(7);
    kopie->LeesHuwelijkRecord(h7);
    EXPECT_EQ(Txt(*kopie, stwf::Plaats, h7.RelatiePlaats), QStringLiteral("Ede"));
    // Relations 7 and 9; relation 8, with Klaas, stays out.
    EXPECT_EQ(kopie->HuwelijkIdx.Count(), 2u);
}

TEST_F(StamboomKopieTest, AMaterialFileAlreadyThereIsLeftAsItIs)
{
    const QString materiaal = tmp.filePath(QStringLiteral("kopiemat/"));
    // The content differs from the source's "JAN", so overwriting would show. The copy must still
    // succeed.
    Schrijf(materiaal + QStringLiteral("foto/jan.jpg"), "EERDER");
    ASSERT_TRUE(StamboomKopie::Kopieer(*boom, tmp.filePath(QStringLiteral("Kopie.stwf")), materiaal, nullptr));
    EXPECT_EQ(Bytes(materiaal + QStringLiteral("foto/jan.jpg")), QByteArray("EERDER"));
}

TEST_F(StamboomKopieTest, MaterialPathsThatLeadOutOfTheirFolderAreNotCopied)
{
    // Files beside the material folder that a stored path could reach.
    Schrijf(tmp.filePath(QStringLiteral("geheim.txt")), "GEHEIM");
    // The name itself stays inside the folder and only the link behind it leads out. A check of
    // the path text alone would let this one through.
    ASSERT_TRUE(QFile::link(tmp.filePath(QStringLiteral("geheim.txt")), bronMateriaal + QStringLiteral("link.jpg")));
    // The second path goes from foto up to the material folder and then one level higher, where
    // geheim.txt lies. The null content keeps the helper from writing through any of these paths.
    for (const char* pad : {"..\\geheim.txt", "foto\\..\\..\\geheim.txt", "link.jpg"}) Materiaal(1, pad, QByteArray());
    const QString absoluut = tmp.filePath(QStringLiteral("geheim.txt"));
    Materiaal(1, absoluut.toUtf8().constData(), QByteArray());
    // One folder deeper than needed: a path that climbs one level out of kopiemat would land in
    // diep, where the second listing would show it.
    const QString materiaal = tmp.filePath(QStringLiteral("diep/kopiemat/"));
    ASSERT_TRUE(StamboomKopie::Kopieer(*boom, tmp.filePath(QStringLiteral("Kopie.stwf")), materiaal, nullptr));
    EXPECT_EQ(Inhoud(materiaal), QStringList({QStringLiteral("foto"), QStringLiteral("foto/jan.jpg")}));
    EXPECT_EQ(Inhoud(tmp.filePath(QStringLiteral("diep"))),
              QStringList({QStringLiteral("kopiemat"), QStringLiteral("kopiemat/foto"),
                           QStringLiteral("kopiemat/foto/jan.jpg")}));
    const nsStirwen::PrivacyScope open(false);
    auto kopie = OpenKopie(tmp.filePath(QStringLiteral("Kopie.stwf")));
    ASSERT_TRUE(kopie);
    // Jan has five items in the source. The four refused ones leave no record in the copy either,
    // not just no file.
    EXPECT_EQ(kopie->Materiaal.Count(), 1u);
}

struct PadGeval
{
    const char* relatief;
    const char* verwacht; // nullptr: refused
};

TEST(MateriaalPadBinnen, KeepsPathsInsideTheFolder)
{
    // Both kinds of slash separate folders, and an accepted path comes back with forward slashes.
    // Dot segments, empty segments, a leading slash and a drive letter are refused wherever they
    // lead: "foto\\.." would end at /m itself and is still refused.
    const PadGeval gevallen[] = {
        {"foto\\jan.jpg", "/m/foto/jan.jpg"},
        {"foto/jan.jpg", "/m/foto/jan.jpg"},
        {"jan.jpg", "/m/jan.jpg"},
        {"..\\jan.jpg", nullptr},
        {"foto\\..\\..\\jan.jpg", nullptr},
        {"foto\\..", nullptr},
        {".\\jan.jpg", nullptr},
        {"\\etc\\passwd", nullptr},
        {"/etc/passwd", nullptr},
        {"C:\\jan.jpg", nullptr},
        {"foto\\\\jan.jpg", nullptr},
        {"foto\\", nullptr},
        {"", nullptr},
    };
    for (const PadGeval& g : gevallen) {
        const auto uit = StamboomKopie::MateriaalPadBinnen(QStringLiteral("/m"), QString::fromUtf8(g.relatief));
        if (g.verwacht)
            EXPECT_EQ(uit.value_or(QString()), QString::fromUtf8(g.verwacht)) << g.relatief;
        else
            EXPECT_FALSE(uit.has_value()) << g.relatief;
    }
    // With no folder there is nothing to stay inside, so even a plain file name is refused.
    EXPECT_FALSE(StamboomKopie::MateriaalPadBinnen(QString(), QStringLiteral("jan.jpg")));
}

// A copy stopped at any step leaves the open tree, the target, the settings
// and the thread's privacy entry as they were, and nothing of itself behind.
TEST_F(StamboomKopieTest, AStoppedCopyLeavesEverythingAsItWas)
{
    // The target and its material share the folder uit, so one listing of it covers helper files
    // of both.
    const QString doel = tmp.filePath(QStringLiteral("uit/Kopie.stwf"));
    const QString materiaal = tmp.filePath(QStringLiteral("uit/mat/"));
    Schrijf(doel, "VORIGE KOPIE");
    StopBalk teller(-1);
    {
        // The number of steps of a whole copy.
        const QString proef = tmp.filePath(QStringLiteral("proef/Kopie.stwf"));
        // Counted without material. The copies below do have material and must make at least as
        // many steps, or the stop at the last number wouldn't throw.
        ASSERT_TRUE(StamboomKopie::Kopieer(*boom, proef, QString(), &teller));
    }
    // Keeps the three stops apart: 4 steps give 1, 2 and 4, whereas 3 would give 1, 1 and 3.
    ASSERT_GT(teller.m_stappen, 3);
    // These snapshots are taken after the trial copy, so they describe the state just before the
    // first stopped one.
    const QByteArray container = Bytes(bronPad);
    const QStringList werkmap = Inhoud(boom->Werkmap());
    const bool gewijzigd = boom->IsGewijzigd();
    const auto voor = nsStamboomSettings::Settings();
    for (const int stop : {1, teller.m_stappen / 2, teller.m_stappen}) {
        // Having no privacy entry and having one that says false are different states of the
        // thread, and each must come back as it was.
        for (const bool hadEntry : {false, true}) {
            SCOPED_TRACE(testing::Message() << "stop " << stop << " entry " << hadEntry);
            if (hadEntry)
                nsStirwen::ZetPrivacyForCurrentThread(false);
            else
                nsStirwen::RemovePrivacyEntry(CurrentThreadId());
            StopBalk balk(stop);
            // The bar's exception has to pass through the copy to its caller after the cleaning
            // up; it isn't turned into a false result.
            EXPECT_THROW((void)StamboomKopie::Kopieer(*boom, doel, materiaal, &balk), std::runtime_error);
            EXPECT_EQ(nsStirwen::HasPrivacyEntry(CurrentThreadId()), hadEntry);
            if (hadEntry) {
                EXPECT_FALSE(nsStirwen::PrivacyForCurrentThread());
            }
            EXPECT_EQ(nsStamboomSettings::Settings(), voor);
            EXPECT_EQ(Bytes(doel), QByteArray("VORIGE KOPIE"));
            // Looks only for helper names containing ".stirwen"; the earlier copy, Kopie.stwf, is
            // rightly still there and doesn't match.
            EXPECT_EQ(Inhoud(tmp.filePath(QStringLiteral("uit"))).filter(QStringLiteral(".stirwen")), QStringList());
            EXPECT_FALSE(QFileInfo::exists(WerkmapVan(doel)));
            EXPECT_EQ(Bytes(bronPad), container);
            EXPECT_EQ(Inhoud(boom->Werkmap()), werkmap);
            EXPECT_EQ(boom->IsGewijzigd(), gewijzigd);
        }
    }
    // Five persons less Klaas: the shown list of the open tree is unchanged after all the stopped
    // copies.
    EXPECT_EQ(boom->Personenlijst().SortedCount(), 4u);
}

TEST_F(StamboomKopieTest, RefusesTheOpenTreeAndATreeInUse)
{
    const QByteArray container = Bytes(bronPad);
    EXPECT_FALSE(StamboomKopie::Kopieer(*boom, bronPad, QString(), nullptr));
    EXPECT_EQ(Bytes(bronPad), container);

    // Another tree opened by a run of the program.
    const QString ander = tmp.filePath(QStringLiteral("Ander.stwf"));
    {
        Stamboom nieuw(nullptr, true);
        ASSERT_TRUE(nieuw.BoomNieuw(ander, QString()));
    }
    // Opening the other tree replaces the global settings, so those of the source are kept here
    // and put back before the copy is tried.
    const auto instellingenBron = nsStamboomSettings::Settings();
    {
        // Stays open until the end of the block, so its file is in use during the attempt.
        Stamboom open(nullptr, true);
        ASSERT_TRUE(open.BoomOpenen(ander, false));
        nsStamboomSettings::Settings() = instellingenBron;
        const QByteArray anderBytes = Bytes(ander);
        std::vector<QString> fouten;
        const auto vorige = StoreSupport::ZetErrorSink([&](const QString& t) { fouten.push_back(t); });
        EXPECT_FALSE(StamboomKopie::Kopieer(*boom, ander, QString(), nullptr));
        // The sink holds a reference to the local list, so the previous one goes back before the
        // ASSERT below, which could leave the function early.
        StoreSupport::ZetErrorSink(vorige);
        EXPECT_EQ(Bytes(ander), anderBytes);
        ASSERT_EQ(fouten.size(), 1u);
        // Only the fixed end of the message is compared, as something else comes before it. The
        // size check above makes the index valid.
        EXPECT_TRUE(fouten[0].endsWith(QStringLiteral(" is momenteel geopend en kan niet overschreven worden.")));
    }
}

} // namespace

// The check image against the open tree: on a generated tree with random
// damage both sources give the same texts for every person; the privacy filter
// changes nothing; and no run writes to the tree's files.

#include "checks/ControleBeeld.h"
#include "AlleControleOpties.h"
#include "checks/ControleBron.h"
#include "checks/afControle.h"

#include "base/SystemTools.h"
#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "platform/StwThread.h"
#include "settings/nsStirwenSettings.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <thread>

namespace {

// Of ten draws, on average one gives no date, one an unknown year, one a year alone and seven a
// date whose month and day may each be 0. Days stop at 28, so a day that is given exists in any
// month. Years run to 2100, past the fixed today of 2026, so future dates occur as well.
std::uint32_t WillekeurigeDatum(std::mt19937& rng)
{
    std::uniform_int_distribution<std::uint32_t> jaar(1600, 2100), maand(0, 12), dag(0, 28), q(0, 3),
        soort(0, 9);
    switch (soort(rng)) {
    case 0:
        return 0;
    case 1:
        return objDate::Pack(objDate::YearUnknown, maand(rng), dag(rng), objDate::Exact, false);
    case 2:
        return objDate::Pack(jaar(rng), 0, 0, q(rng), false);
    default:
        return objDate::Pack(jaar(rng), maand(rng), dag(rng), q(rng), false);
    }
}

// Holds a generated tree in a temporary directory. A test calls Maak, then Beschadig, and only
// then builds an image or asks for texts, because Beschadig also sets the range of numbers that
// Teksten runs through. The privacy settings are global, so they are saved before and put back
// after each test.
class ControleBeeldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::StoreThreadId = CurrentThreadId();
        privacy = nsStirwenSettings::PreferencesPrivacy;
    }
    void TearDown() override
    {
        // The tree goes first, while its directory still exists; tmp is removed later, with the
        // fixture itself.
        boom.reset();
        nsStirwenSettings::PreferencesPrivacy = privacy;
    }

    void Maak(std::uint32_t aantal)
    {
        boom = MaakGevuldeBoom(tmp.path() + QStringLiteral("/Gegenereerd.stwf"), aantal, 7);
        ASSERT_TRUE(boom);
    }

    // Damage as an import or a crash leaves it: odd dates and flags, persons
    // whose records are gone while their links stay, doubled and adoptive
    // parents, partners without relation record, witnesses, facts in any
    // order, registrations on either side of the events.
    void Beschadig(std::uint32_t zaad)
    {
        std::mt19937 rng(zaad);
        // Draws 0 to 99, so kans(25) is true for 25 of the 100 values.
        const auto kans = [&](int procent) {
            return std::uniform_int_distribution<int>(0, 99)(rng) < procent;
        };
        // Copies, so that the slots and numbers stay at hand for the later steps, also after
        // records have been changed or deleted.
        std::vector<PERSOON_REC> personen;
        for (std::uint32_t i = 0; i < boom->Personenlijst().SortedCount(); ++i)
            personen.push_back(*boom->Personenlijst().Find(boom->Personenlijst().SortedAt(i)));
        const std::uint32_t n = static_cast<std::uint32_t>(personen.size());
        // Used as a person number, this reaches 20 past the number of persons, so some links can
        // point at nobody. Used as an index it is taken modulo n: with n = 300 a draw of 320
        // becomes index 20.
        std::uniform_int_distribution<std::uint32_t> iemand(1, n + 20);
        for (PERSOON_REC& r : personen) {
            PERSOON& p = r.Persoon;
            // Three in four persons stay as generated. For the others each field has its own
            // chance, so about 25% x 30% = 7.5% of all persons get a new birth date.
            if (!kans(25)) continue;
            if (kans(30)) p.GeboorteDatum = WillekeurigeDatum(rng);
            if (kans(30)) p.DoopDatum = WillekeurigeDatum(rng);
            if (kans(30)) p.OverlijdensDatum = WillekeurigeDatum(rng);
            if (kans(30)) p.BegraafDatum = WillekeurigeDatum(rng);
            if (kans(10)) p.Geslacht = GeslachtOnbekend;
            if (kans(10)) p.ZetVlag(PersoonVlag::Levenloos, true);
            if (kans(10)) p.ZetVlag(PersoonVlag::Overleden, true);
            if (kans(5)) p.ZetVlag(PersoonVlag::UitsluitenControle, true);
            if (kans(20)) p.ZetVlag(PersoonVlag::EigenVolgordeKinderen, true);
            if (kans(20)) p.ZetVlag(PersoonVlag::EigenVolgordePartners, true);
            if (kans(10)) p.Voornamen = personen[iemand(rng) % n].Persoon.Voornamen;
            // Written straight into the record's own slot in the person file; VulPersonenlijst
            // brings the list up to date at the end.
            ASSERT_TRUE(boom->Personen.Write(p, static_cast<std::uint32_t>(p.Slot), true));
        }
        for (int i = 0; i < 300; ++i) {
            RELATIE_IDX e(iemand(rng));
            e.AnderePersoon = iemand(rng);
            const std::int16_t soorten[] = {
                RelatiePartner,           RelatieOuder,          RelatieKind, RelatieGetuigeGeboorte,
                RelatieGetuigeOverlijden, RelatieGetuigeHuwelijk};
            e.Type = soorten[std::uniform_int_distribution<int>(0, 5)(rng)];
            e.Subsoort = kans(70) ? 0 : std::uniform_int_distribution<int>(1, 4)(rng);
            // A random code need not belong to a relation record, and half of the links carry none
            // at all.
            e.RelatieCode = kans(50) ? std::uniform_int_distribution<std::uint32_t>(1, 5000)(rng) : 0;
            e.Volgnummer = std::uniform_int_distribution<std::uint32_t>(0, 3)(rng);
            // A link from a person to himself is skipped. The result is dropped, since a link that
            // is refused only means one link fewer.
            if (e.Persoon != e.AnderePersoon) (void)boom->RelatieToevoegen(e, false);
        }
        for (int i = 0; i < 300; ++i) {
            FEIT f;
            f.Soort = std::uniform_int_distribution<int>(0, 10)(rng);
            // Begin and end are drawn apart, so a fact may end before it begins.
            f.BeginDatum = WillekeurigeDatum(rng);
            f.EindDatum = WillekeurigeDatum(rng);
            ASSERT_NE(
                boom->FeitToevoegen(personen[iemand(rng) % n].Persoon.Nummer, LinkSoortPersoon, f, false),
                0u);
        }
        for (int i = 0; i < 200; ++i) {
            const std::uint32_t wie = personen[iemand(rng) % n].Persoon.Nummer;
            if (kans(50)) {
                GEBOORTE g(static_cast<std::int32_t>(wie));
                // Read before writing, so that in an existing record the registration date is the
                // one field this step changes.
                boom->LeesGeboorte(wie, g);
                g.AangifteDatum = WillekeurigeDatum(rng);
                ASSERT_TRUE(boom->GeboorteSchrijven(g));
            } else {
                OVERLIJDEN o(static_cast<std::int32_t>(wie));
                boom->LeesOverlijden(wie, o);
                o.AangifteDatum = WillekeurigeDatum(rng);
                ASSERT_TRUE(boom->OverlijdenSchrijven(o));
            }
        }
        for (int i = 0; i < 200; ++i) {
            const std::uint32_t wie = personen[iemand(rng) % n].Persoon.Nummer;
            // Changes the first partner link that has a relation code and then stops. Persons
            // without such a link are passed over, so fewer than 200 records may change.
            for (const RELATIE_IDX& r : boom->RelatiesVan(wie)) {
                if (r.Type != RelatiePartner || r.RelatieCode == 0) continue;
                HUWELIJK h(static_cast<std::int32_t>(r.RelatieCode));
                boom->LeesHuwelijk(r.RelatieCode, 0, 0, h, false);
                // Set again after the read, so that the record is written under the code of the
                // link whatever the read left in h.
                h.RelatieCode = static_cast<std::int32_t>(r.RelatieCode);
                h.Relatievorm = static_cast<std::uint16_t>(std::uniform_int_distribution<int>(0, 5)(rng));
                h.OndertrouwDatum = WillekeurigeDatum(rng);
                h.RelatieDatum = WillekeurigeDatum(rng);
                h.KerkDatum = WillekeurigeDatum(rng);
                h.ScheidingDatum = WillekeurigeDatum(rng);
                ASSERT_TRUE(boom->HuwelijkSchrijven(h));
                break;
            }
        }
        // Records gone, links left behind.
        for (int i = 0; i < 40; ++i) {
            // The same person can be drawn twice, and the second delete then finds the record
            // already gone; that is why the result is not tested.
            const PERSOON& p = personen[iemand(rng) % n].Persoon;
            (void)boom->Personen.Delete(static_cast<std::uint32_t>(p.Slot), true);
        }
        // The person writes and deletes above went to the file itself, so the list has to be
        // filled again before the sources are compared.
        ASSERT_TRUE(boom->VulPersonenlijst());
        // Includes the numbers past the last person that links may point at. It stays 0 without
        // Beschadig, and Teksten would then return nothing to compare.
        hoogste = n + 20;
    }

    // Every person's text and the duplicate test of every neighbouring pair,
    // from the given source.
    std::vector<QString> Teksten(const ControleBron& bron)
    {
        afControle controle(AlleControleOpties());
        controle.SetDataFile(&bron);
        std::vector<QString> uit;
        // Texts come in pairs: person i lands at index 2(i - 1) and the pair i, i + 1 at index 2i
        // - 1. VergelijkTeksten counts back from this, so index 7 is reported as duplicate 7 / 2 +
        // 1 = 4, the pair 4 and 5.
        for (std::uint32_t i = 1; i <= hoogste; ++i) {
            uit.push_back(controle.CheckPerson(static_cast<std::int32_t>(i)));
            uit.push_back(
                controle.CheckDuplicate(static_cast<std::int32_t>(i), static_cast<std::int32_t>(i + 1)));
        }
        return uit;
    }

    QTemporaryDir tmp;
    std::unique_ptr<Stamboom> boom;
    std::uint32_t hoogste = 0;
    nsStirwenSettings::TPreferencesPrivacy privacy;
};

void VergelijkTeksten(const std::vector<QString>& a, const std::vector<QString>& b)
{
    // Equal sizes come first because the loop reads both vectors with one index. It stops after
    // five differences to keep the report readable.
    ASSERT_EQ(a.size(), b.size());
    int verschillen = 0;
    for (std::size_t i = 0; i < a.size() && verschillen < 5; ++i)
        if (a[i] != b[i]) {
            ++verschillen;
            ADD_FAILURE() << (i % 2 ? "duplicate " : "person ") << (i / 2 + 1) << ":\n"
                          << a[i].toStdString() << "\n---\n"
                          << b[i].toStdString();
        }
}

} // namespace

TEST_F(ControleBeeldTest, BeeldEnBoomGevenDezelfdeTekstenOpEenBeschadigdeBoom)
{
    Maak(10000);
    Beschadig(11);
    ControleBeeld beeld;
    ASSERT_TRUE(beeld.Bouw(*boom));
    BoomControleBron bron(*boom);
    const std::vector<QString> viaBeeld = Teksten(beeld);
    VergelijkTeksten(viaBeeld, Teksten(bron));
    // The damage gives findings of every kind; a test that compared empty texts
    // would prove nothing.
    int metBevindingen = 0;
    // Steps by two to count the persons' own texts and leave out the duplicate tests in between.
    for (std::size_t i = 0; i < viaBeeld.size(); i += 2)
        metBevindingen += viaBeeld[i].isEmpty() ? 0 : 1;
    EXPECT_GT(metBevindingen, 1000);
}

TEST_F(ControleBeeldTest, PrivacyfilterVeranderdtNietsAanDeBevindingen)
{
    Maak(400);
    Beschadig(5);
    ControleBeeld ongefilterd;
    ASSERT_TRUE(ongefilterd.Bouw(*boom));
    const std::vector<QString> verwacht = Teksten(ongefilterd);

    // Every person hidden from publication, and the check run on a thread
    // whose filter is on.
    auto& p = nsStirwenSettings::PreferencesPrivacy;
    p.Active = true;
    p.PublishNothing = true;
    p.PublishName = p.PublishText = false;
    // No date in the tree lies 100,000 years back, so no term has run out and nobody becomes
    // public through age.
    p.YearsAfterBirth = p.YearsAfterDeath = p.YearsAfterRelation = 100000;
    for (std::uint32_t i = 0; i < boom->Personenlijst().SortedCount(); ++i) {
        const PERSOON_REC oud = *boom->Personenlijst().Find(boom->Personenlijst().SortedAt(i));
        PERSOON_REC nieuw = oud;
        nieuw.Persoon.ZetVlag(PersoonVlag::NietPubliceren, true);
        ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, false));
    }
    std::vector<QString> gefilterd;
    std::vector<QString> gefilterdBoom;
    bool verkleind = false;
    // The filter is switched on for this thread alone, so the reference texts above were made
    // without it. The results are read after join, when the thread no longer writes to them.
    std::thread([&] {
        nsStirwen::ZetPrivacyForCurrentThread(true);
        verkleind = boom->GeefPersoon(boom->Personenlijst().SortedAt(0)).Verkleind();
        ControleBeeld beeld;
        // After a failed build both vectors stay empty, and the size test in VergelijkTeksten
        // reports it.
        if (!beeld.Bouw(*boom)) return;
        gefilterd = Teksten(beeld);
        gefilterdBoom = Teksten(BoomControleBron(*boom));
    }).join();
    ASSERT_TRUE(verkleind) << "the filter must really hide the persons on that thread";
    VergelijkTeksten(gefilterd, verwacht);
    VergelijkTeksten(gefilterdBoom, verwacht);
}

TEST_F(ControleBeeldTest, EenRunMetAlleOptiesLaatDeBestandenOngemoeid)
{
    Maak(300);
    Beschadig(3);
    const auto afdruk = [&] {
        std::map<std::string, std::string> uit;
        // Hidden and system files count too, so a file that a run left behind out of sight would
        // be noticed.
        QDirIterator it(boom->Map(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString pad = it.next();
            // The tree's log is where the checker's lines belong.
            if (pad.endsWith(QStringLiteral(".log"))) continue;
            QFile f(pad);
            if (f.open(QIODevice::ReadOnly))
                uit[pad.toStdString()] =
                    QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
        }
        return uit;
    };
    const auto voor = afdruk();
    // Without this, an empty directory listing would compare equal to itself and the test would
    // pass on nothing.
    ASSERT_FALSE(voor.empty());
    ControleBeeld beeld;
    ASSERT_TRUE(beeld.Bouw(*boom));
    const std::vector<QString> teksten = Teksten(beeld);
    Teksten(BoomControleBron(*boom));
    EXPECT_TRUE(std::any_of(teksten.begin(), teksten.end(), [](const QString& t) {
        return t.contains(QStringLiteral("Leeftijd"));
    })) << "the age rule with marking must have had persons to mark";
    const auto na = afdruk();
    // The loop finds files that changed or vanished, a vanished one showing as an empty hash; the
    // size test after it finds new ones.
    for (const auto& [pad, afdrukVoor] : voor)
        EXPECT_EQ(na.count(pad) ? na.at(pad) : std::string(), afdrukVoor) << pad;
    EXPECT_EQ(na.size(), voor.size());
}

TEST_F(ControleBeeldTest, DeTellingGaatPerFaseEnKomtPreciesOpHetAantalStappen)
{
    // More persons than one count step (1,024) per phase, and damage: numbers
    // stored twice count as records read, once as persons.
    Maak(2500);
    Beschadig(5);
    std::atomic<bool> afbreken{false};
    std::atomic<std::uint64_t> stappen{0};
    std::vector<std::uint64_t> naFase;
    ControleBeeldVoortgang v;
    v.afbreken = &afbreken;
    v.stappen = &stappen;
    // Notes the running count at the end of each phase, so that the differences give the steps per
    // phase.
    v.naFase = [&](int) { naFase.push_back(stappen.load()); };
    ControleBeeld beeld;
    ASSERT_TRUE(beeld.Bouw(*boom, nullptr, &v));
    // Taken from the file and the finished image, not from the 2,500 asked for, because the damage
    // removed records and a number stored twice is one person.
    const std::uint64_t slots = boom->Personen.Count(), personen = beeld.AantalPersonen();
    EXPECT_EQ(stappen.load(), ControleBeeld::Stappen(slots, personen));
    ASSERT_EQ(naFase.size(), std::size_t(ControleBeeld::kBeeldFasen));
    // The first phase: every record read and each person's names; each later
    // phase one step per person, and one step per phase.
    EXPECT_EQ(naFase[0], slots + personen + 1);
    // Added up, the phases come to slots + kBeeldFasen x (personen + 1) steps.
    for (std::size_t k = 1; k < naFase.size(); ++k)
        EXPECT_EQ(naFase[k] - naFase[k - 1], personen + 1) << "phase " << k + 1;
}

TEST_F(ControleBeeldTest, EenStopTijdensHetLezenVanEenBestandLaatHetBestandVrij)
{
    // A stop requested before the build ends the person file's read at its
    // first test (after 1,024 records) instead of at the file's end; the read
    // lets go of the file, so the next build reads it whole and gives the same
    // image as a build that was never stopped.
    Maak(5000);
    Beschadig(3);
    std::atomic<bool> afbreken{true};
    std::atomic<std::uint64_t> stappen{0};
    ControleBeeldVoortgang v;
    v.afbreken = &afbreken;
    v.stappen = &stappen;
    ControleBeeld gestopt;
    EXPECT_FALSE(gestopt.Bouw(*boom, nullptr, &v));
    // A stop is told apart from a failure: Bouw returns false in both cases, but here Onderbroken
    // is set and the error text stays empty.
    EXPECT_TRUE(gestopt.Onderbroken());
    EXPECT_TRUE(gestopt.Fout().isEmpty());
    EXPECT_EQ(stappen.load(), 1024u);
    EXPECT_EQ(gestopt.AantalPersonen(), 0u);

    // Both must be reset before the second build: the flag would stop it again, and the 1,024
    // steps already counted would be added to the new total.
    afbreken = false;
    stappen = 0;
    ASSERT_TRUE(gestopt.Bouw(*boom, nullptr, &v));
    EXPECT_EQ(stappen.load(), ControleBeeld::Stappen(boom->Personen.Count(), gestopt.AantalPersonen()));
    ControleBeeld vers;
    ASSERT_TRUE(vers.Bouw(*boom));
    EXPECT_EQ(gestopt.AantalPersonen(), vers.AantalPersonen());
    VergelijkTeksten(Teksten(gestopt), Teksten(vers));
}

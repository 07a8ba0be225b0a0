// Labels of many persons made from what is gathered once: each is the tree's
// own label of GeefPersoon's copy on the calling thread, for persons with
// several partners (by date and in their own order), a relation without its
// event record, a divorce, a hidden partner, children, missing name texts and
// names the filter hides.

#include "KleineBoom.h"

#include "dates/objDate.h"
#include "settings/nsStirwenSettings.h"
#include "tree/PersoonLabelBron.h"
#include "tree/StamboomOpslag.h"

#include <QDate>

#include <vector>

namespace {

std::uint32_t Jaar(std::uint32_t jaar)
{
    return objDate::Pack(jaar, 6, 15, objDate::Exact, false);
}

class PersoonLabelBronTest : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        privacy = nsStirwenSettings::PreferencesPrivacy;
        auto& p = nsStirwenSettings::PreferencesPrivacy;
        p.Active = true;
        p.YearsAfterBirth = 100;
        p.PublishNothing = false;
        p.PublishName = true;
        p.PublishText = false;
        p.TextToPublish = QStringLiteral("[afgeschermd]");
    }
    void TearDown() override
    {
        nsStirwenSettings::PreferencesPrivacy = privacy;
        KleineBoom::TearDown();
    }
    void Relatie(std::uint32_t a, std::uint32_t b, std::uint32_t code, std::uint32_t datum, std::uint32_t einde = 0,
                 std::uint32_t volgnummer = 0, bool metRecord = true)
    {
        if (metRecord) {
            HUWELIJK h(static_cast<std::int32_t>(code));
            h.Persoon1 = static_cast<std::int32_t>(a);
            h.Persoon2 = static_cast<std::int32_t>(b);
            h.Relatievorm = RelatievormHuwelijk;
            h.RelatieDatum = datum;
            h.ScheidingDatum = einde;
            ASSERT_TRUE(boom->HuwelijkSchrijven(h));
        }
        RELATIE_IDX e(a);
        e.AnderePersoon = b;
        e.Type = RelatiePartner;
        e.RelatieCode = code;
        e.Volgnummer = volgnummer;
        ASSERT_TRUE(boom->RelatieToevoegen(e, false));
    }

    // The tree: 1 with four partners (one without its event record, one
    // divorced, one excluded from publication) and three children; 6 with two
    // partners in its own order; 9 young (shown by name only under the filter);
    // 10 with names of no text; 11 with a call name only.
    void Vul()
    {
        const std::uint32_t jan = Tekst(stwf::Voornaam, QStringLiteral("Jan"));
        const std::uint32_t piet = Tekst(stwf::Voornaam, QStringLiteral("Piet"));
        const std::uint32_t van = Tekst(stwf::Tussenvoegsel, QStringLiteral("van"));
        const std::uint32_t berg = Tekst(stwf::Achternaam, QStringLiteral("Berg"));
        const std::uint32_t dijk = Tekst(stwf::Achternaam, QStringLiteral("Dijk <&>"));
        const int jaarNu = QDate::currentDate().year();
        for (std::uint32_t n = 1; n <= 14; ++n)
            Persoon(n, n % 2 ? GeslachtMan : GeslachtVrouw, [&](PERSOON& p) {
                p.Voornamen = n % 3 ? jan : piet;
                p.Tussenvoegsel = n % 4 ? 0 : van;
                p.Achternaam = static_cast<std::int32_t>(n % 2 ? berg : dijk);
                p.GeboorteDatum = Jaar(1800 + 3 * n);
                if (n % 3 == 0) {
                    p.OverlijdensDatum = Jaar(1870 + n);
                    p.ZetVlag(PersoonVlag::Overleden, true);
                }
                if (n == 5) p.ZetVlag(PersoonVlag::NietPubliceren, true);
                if (n == 6) p.ZetVlag(PersoonVlag::EigenVolgordePartners, true);
                if (n == 9) p.GeboorteDatum = Jaar(std::uint32_t(jaarNu - 20));
                if (n == 10) {
                    p.Voornamen = 4000;
                    p.Achternaam = 4000;
                }
                if (n == 11) {
                    p.Voornamen = 0;
                    p.Roepnaam = piet;
                }
            });
        Laad();
        Relatie(1, 2, 100, Jaar(1840));
        Relatie(1, 4, 101, Jaar(1830), Jaar(1835));
        Relatie(1, 8, 102, 0, 0, 0, false);
        Relatie(1, 5, 103, Jaar(1845));
        Relatie(6, 12, 104, Jaar(1850), 0, 2);
        Relatie(6, 14, 105, Jaar(1860), 0, 1);
        Relatie(9, 13, 106, Jaar(1990));
        for (std::uint32_t k : {3u, 7u, 11u})
            Ouder(k, 1);
    }

    // Every label of the source against the tree's, both name orders.
    void VergelijkMetBoom(const std::vector<std::uint32_t>& nummers)
    {
        const PersoonLabelBron bron(*boom, nummers);
        for (const bool achternaamEerst : {false, true}) {
            std::vector<QString> labels(nummers.size());
            std::vector<std::uint8_t> bestaat(nummers.size(), 9);
            bron.MakeBlock(0, nummers.size(), achternaamEerst, labels.data(), bestaat.data());
            for (std::size_t i = 0; i < nummers.size(); ++i) {
                SCOPED_TRACE(nummers[i]);
                const PERSOON_REC r = boom->GeefPersoon(nummers[i]);
                EXPECT_EQ(bestaat[i], r.Persoon.Nummer != 0 ? 1 : 0);
                if (r.Persoon.Nummer != 0) {
                    EXPECT_EQ(labels[i], boom->PersoonLabel(r, achternaamEerst));
                }
            }
            // A block in the middle changes only its own places.
            std::vector<QString> deel(nummers.size(), QStringLiteral("onaangeroerd"));
            std::vector<std::uint8_t> deelBestaat(nummers.size(), 9);
            bron.MakeBlock(2, 5, achternaamEerst, deel.data() + 2, deelBestaat.data() + 2);
            for (std::size_t i = 0; i < nummers.size(); ++i) {
                if (i >= 2 && i < 5) {
                    EXPECT_EQ(deelBestaat[i], bestaat[i]);
                    if (bestaat[i]) {
                        EXPECT_EQ(deel[i], labels[i]);
                    }
                } else {
                    EXPECT_EQ(deel[i], QStringLiteral("onaangeroerd"));
                    EXPECT_EQ(deelBestaat[i], 9);
                }
            }
        }
    }

    nsStirwenSettings::TPreferencesPrivacy privacy;
};

} // namespace

TEST_F(PersoonLabelBronTest, EachLabelIsTheTreesLabelWithTheFilterOffAndOn)
{
    Vul();
    std::vector<std::uint32_t> nummers;
    for (std::uint32_t n = 1; n <= 14; ++n)
        nummers.push_back(n);
    nummers.push_back(15); // nobody
    for (const bool filter : {false, true}) {
        SCOPED_TRACE(filter ? "filter on" : "filter off");
        const nsStirwen::PrivacyScope antwoord(filter);
        VergelijkMetBoom(nummers);
    }
    // The pieces are there: partners with dates, the divorce, three children;
    // the excluded partner only while the filter is off.
    for (const bool filter : {false, true}) {
        const nsStirwen::PrivacyScope antwoord(filter);
        const PersoonLabelBron bron(*boom, nummers);
        QString label;
        std::uint8_t bestaat = 0;
        bron.MakeBlock(0, 1, false, &label, &bestaat);
        ASSERT_EQ(bestaat, 1);
        EXPECT_TRUE(label.startsWith(QStringLiteral("Jan Berg, "))) << label.toStdString();
        for (const char* stuk : {"x1830-1835", "x1840", "3k) "})
            EXPECT_TRUE(label.contains(QString::fromLatin1(stuk))) << label.toStdString();
        EXPECT_EQ(label.contains(QStringLiteral("x1845")), !filter) << label.toStdString();
    }
}

TEST_F(PersoonLabelBronTest, AListFarSmallerThanItsNameStoresReadsTheTextsOneByOne)
{
    Vul();
    std::vector<QString> veel;
    for (int i = 0; i < 5000; ++i)
        veel.push_back(QStringLiteral("Achternaam %1").arg(i));
    ASSERT_EQ(boom->Tekstbestand(stwf::Achternaam)->ZetTexts(veel, true).size(), veel.size());
    const nsStirwen::PrivacyScope antwoord(true);
    VergelijkMetBoom({1, 2, 6, 9, 10, 11});
}

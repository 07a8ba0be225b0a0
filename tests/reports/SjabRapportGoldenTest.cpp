// The HTML report of a 30-person family through Sjab::Run with the executor and
// the thread's privacy entry on, compared byte for byte with a file read and
// checked once (tests/reports/golden/rapport.html): names, places and notes
// hold < & " ' and script elements; the youngest are hidden under the
// indicator setting. STW_GOLDEN_WRITE=1 writes the file anew (then read it again).

#include "reports/SjabExecutor.h"
#include "support/BronMap.h"
#include "reports/StamboomGeneratorFixture.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "settings/nsStirwenSettings.h"
#include "tree/StamboomOpslag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString GoldenFolder()
{
    return BronMap() + QStringLiteral("/tests/reports/golden/");
}

std::uint32_t Jaar(std::uint32_t jaar, std::uint32_t maand = 5)
{
    return objDate::Pack(jaar, maand, 12, 0, false);
}

// Four generations: a couple, four married children, two children of each, and
// two children of each of the first four grandchildren; the last two are born in 1999 and 2001.
std::unique_ptr<Stamboom> Familie(const QString& path)
{
    std::unique_ptr<Stamboom> boom = NieuweLegeBoom(path);
    if (!boom) return nullptr;
    const auto tekst = [&](stwf store, const char* t) {
        return boom->Tekstbestand(store)->SetText(QString::fromUtf8(t), true);
    };
    const std::uint32_t achternamen[] = {
        tekst(stwf::Achternaam, "Jong & \"Zn\" <b>'t</b>"), tekst(stwf::Achternaam, "Smit"),
        tekst(stwf::Achternaam, "<script>kwaad()</script>Bos"), tekst(stwf::Achternaam, "D'Hont")};
    const std::uint32_t voornamen[] = {tekst(stwf::Voornaam, "Jan"), tekst(stwf::Voornaam, "Maria <i>Anna</i>"),
                                       tekst(stwf::Voornaam, "Piet \"Pim\""), tekst(stwf::Voornaam, "Els & Ans")};
    const std::uint32_t plaatsen[] = {tekst(stwf::Plaats, "'s-Hertogenbosch"),
                                      tekst(stwf::Plaats, "Sint <img src=x onerror=kwaad()> & \"Oud\""),
                                      tekst(stwf::Plaats, "Delft")};
    const std::uint32_t notitie = tekst(
        stwf::Notitie, "Gedoopt <NT><b>vet</b><script>kwaad()</script><a href=\"javascript:kwaad()\">x</a>"
                       "<a href=\"http://voorbeeld.nl/a\">bron</a></NT> & \"klaar\" 'zo' <i>niet</i><script>ook()</script>");
    BoomInhoud inhoud;
    std::uint32_t teller = 0;
    const auto persoon = [&](std::uint8_t geslacht, std::uint32_t jaar) {
        const std::uint32_t n = inhoud.NieuwePersoon(geslacht);
        PERSOON& p = inhoud.personen.back();
        ++teller;
        p.Achternaam = std::int32_t(achternamen[teller % 4]);
        p.Voornamen = voornamen[teller % 4];
        p.GeboorteDatum = Jaar(jaar);
        p.GeboortePlaats = plaatsen[teller % 3];
        if (teller % 5 == 1) p.Notitie = notitie;
        if (jaar < 1920) {
            p.ZetVlag(PersoonVlag::Overleden, true);
            p.OverlijdensDatum = Jaar(jaar + 60, 11);
            p.OverlijdensPlaats = plaatsen[(teller + 1) % 3];
        }
        return n;
    };
    struct Paar
    {
        std::uint32_t man, vrouw, code, jaar;
    };
    const auto trouw = [&](std::uint32_t kind, std::uint32_t jaar) {
        const bool man = inhoud.personen[kind - 1].Geslacht == GeslachtMan;
        const std::uint32_t partner = persoon(man ? GeslachtVrouw : GeslachtMan, jaar);
        const std::uint32_t m = man ? kind : partner, v = man ? partner : kind;
        return Paar{m, v, inhoud.Relatie(m, v, Jaar(jaar + 24, 6), plaatsen[(kind + jaar) % 3]), jaar};
    };
    const auto kinderen = [&](const Paar& ouders, std::uint32_t aantal, std::uint32_t eersteJaar) {
        std::vector<std::uint32_t> uit;
        for (std::uint32_t k = 0; k < aantal; ++k) {
            const std::uint32_t c = persoon(k % 2 ? GeslachtVrouw : GeslachtMan, eersteJaar + 2 * k);
            inhoud.Kind(c, ouders.man, ouders.vrouw, ouders.code, std::int32_t(k + 1));
            uit.push_back(c);
        }
        return uit;
    };
    const std::uint32_t stamvader = persoon(GeslachtMan, 1850);
    const Paar top = trouw(stamvader, 1852);
    std::vector<std::uint32_t> kleinkinderen;
    for (std::uint32_t kind : kinderen(top, 4, 1877)) {
        const Paar p = trouw(kind, 1878);
        for (std::uint32_t k : kinderen(p, 2, 1903)) kleinkinderen.push_back(k);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const Paar p = trouw(kleinkinderen[i], 1905);
        kinderen(p, 2, i == 3 ? 1999 : 1960 + std::uint32_t(i));
    }
    if (inhoud.personen.size() != 30) return nullptr;
    return VulBoom(*boom, inhoud) ? std::move(boom) : nullptr;
}

class SjabRapportGoldenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        privacy = nsStirwenSettings::PreferencesPrivacy;
        auto& p = nsStirwenSettings::PreferencesPrivacy;
        p.Active = true;
        p.YearsAfterDeath = 0;
        p.YearsAfterRelation = 75;
        p.YearsAfterBirth = 100;
        // The indicator setting: a hidden person keeps only the replacement text.
        p.PublishNothing = false;
        p.PublishName = false;
        p.PublishText = true;
        p.TextToPublish = QStringLiteral("Niet publiceren");
        report = nsStirwenSettings::PreferencesReport;
        nsStirwenSettings::PreferencesReport.NumberingSub = true;
        reportText = nsStirwenSettings::PreferencesReportText;
        nsStirwenSettings::PreferencesReportText.DescendentsGeneration = false;
        nsStirwenSettings::PreferencesReportText.DescendentsBranch = false;
    }
    void TearDown() override
    {
        nsStirwenSettings::PreferencesPrivacy = privacy;
        nsStirwenSettings::PreferencesReport = report;
        nsStirwenSettings::PreferencesReportText = reportText;
    }
    nsStirwenSettings::TPreferencesPrivacy privacy;
    nsStirwenSettings::TPreferencesReport report;
    nsStirwenSettings::TPreferencesReportText reportText;
};

} // namespace

namespace {

// The descendant report of the family with the thread's privacy entry on,
// compared byte for byte with the checked file of that name.
void ExpectReportMatches(const QString& goldenName, QByteArray* written = nullptr)
{
    QTemporaryDir dir;
    std::unique_ptr<Stamboom> boom = Familie(dir.filePath(QStringLiteral("Familie.stwf")));
    ASSERT_TRUE(boom);
    nsStirwen::PrivacyScope entry(true);
    QString source = GoldenFolder() + QStringLiteral("rapport.qsj");
    QString target = dir.filePath(QStringLiteral("rapport.html"));
    {
        SjabExecutor executor(boom.get(), nullptr, SjabExecutor::Settings{});
        extendedFile in(source, extendedFile::IfNewer);
        ASSERT_EQ(in.Open("rb"), 1);
        extendedFile out(target, extendedFile::Overwrite);
        out.Open("w");
        Sjab sjab(boom.get(), nullptr, &executor);
        sjab.ZetOutputExtension(QStringLiteral("html"));
        EXPECT_EQ(sjab.Run(in, out, boom->GeefPersoon(1)), 1);
        EXPECT_EQ(sjab.ErrorCount(), 0);
        sjab.CloseOutput(out);
    }
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString golden = GoldenFolder() + goldenName;
    if (qEnvironmentVariableIsSet("STW_GOLDEN_WRITE")) {
        QFile f(golden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QFile expected(golden);
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << golden.toStdString();
    EXPECT_EQ(bytes, expected.readAll());
    if (written) *written = bytes;
}

} // namespace

TEST_F(SjabRapportGoldenTest, DescendantReportMatchesItsCheckedFile)
{
    ExpectReportMatches(QStringLiteral("rapport.html"));
}

// No hiding choice on (a profile that says nothing of them, or says too little):
// a hidden person is emptied as with PublishNothing, so the report writes
// neither the name nor a date of the young persons, nor the replacement text.
TEST_F(SjabRapportGoldenTest, NoHidingChoiceOnWritesNeitherNameNorDate)
{
    auto& p = nsStirwenSettings::PreferencesPrivacy;
    p.PublishNothing = p.PublishName = p.PublishText = false;
    QByteArray bytes;
    ExpectReportMatches(QStringLiteral("rapport-geen-keuze.html"), &bytes);
    // The great-grandchildren (born 1960 to 1963, 1999 and 2001) are the hidden ones.
    const QString text = QString::fromUtf8(bytes);
    for (const QString& line : text.split(u'\n')) {
        if (!line.startsWith(QStringLiteral("<p>1."))) continue;
        const QString number = line.mid(3, line.indexOf(u' ') - 3);
        if (number.count(u'.') != 3) continue;
        SCOPED_TRACE(line.toStdString());
        EXPECT_FALSE(line.contains(QStringLiteral("geboren"))) << "no date";
        EXPECT_FALSE(line.contains(QStringLiteral("Niet publiceren")));
        for (const char* naam : {"Jan", "Maria", "Piet", "Els", "Smit", "Bos", "Hont", "Jong"})
            EXPECT_FALSE(line.contains(QString::fromUtf8(naam))) << naam;
    }
    for (int jaar : {1960, 1961, 1962, 1963, 1999, 2001})
        EXPECT_FALSE(text.contains(QStringLiteral("12 05 %1").arg(jaar))) << jaar;
}

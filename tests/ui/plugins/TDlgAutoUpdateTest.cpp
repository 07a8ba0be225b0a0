// The automatic-update dialog: the offered entries with the singular and plural
// texts, "Annuleer" postponing the offer to tomorrow, and the bonus mode that
// installs the bonus package only with the digest of its signed description.

#include "PluginDialoogFixture.h"

#include "dates/objDate.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenFolder.h"
#include "ui/plugins/TDlgAutoUpdate.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace {

class TDlgAutoUpdateTest : public PluginDialoogFixture
{
protected:
    static Plugin Entry(const QString& naam, const QByteArray& tekst)
    {
        Plugin p(naam, QString());
        p.Parse(QString::fromUtf8(tekst).split(QStringLiteral("\r\n")));
        return p;
    }

    QString Tekst(PluginLijst& lijst)
    {
        TDlgAutoUpdate dialoog(nullptr, false, lijst);
        dialoog.show();
        const QString tekst = dialoog.Memo->toPlainText();
        m_aangeboden = dialoog.Aangeboden().size();
        dialoog.close();
        return tekst;
    }

    qsizetype m_aangeboden = -1;
};

const QByteArray kNieuw = "version=1.0\r\ncurrentversion=2.0";
const QByteArray kGelijk = "version=2.0\r\ncurrentversion=2.0";
const QByteArray kTeNieuw = "version=1.0\r\ncurrentversion=2.0\r\nstirwenversion=999.0";

TEST_F(TDlgAutoUpdateTest, OnePluginGetsTheSingularTextsAndOnlyThePluginHeading)
{
    PluginLijst lijst{Entry(QStringLiteral("Stirwen"), kGelijk), Entry(QStringLiteral("help"), kGelijk),
                      Entry(QStringLiteral("rapporten"), kGelijk), Entry(QStringLiteral("Kwartier"), kNieuw)};
    EXPECT_EQ(Tekst(lijst), QStringLiteral("Nieuwe versie beschikbaar\n\n"
                                           "Van het onderstaande onderdeel is een nieuwe versie beschikbaar. Klik op de "
                                           "knop 'Installeren' om de nieuwe versie te installeren.\n"
                                           "De installatie kan eventueel ook via menu Help - Versiebeheer uitgevoerd "
                                           "worden.\n\n"
                                           "Nieuwe versie invoegtoepassing:\n"
                                           "\u2022 Kwartier: 2"));
    EXPECT_EQ(m_aangeboden, 1);
}

TEST_F(TDlgAutoUpdateTest, SeveralEntriesGetThePluralTextsAndBothHeadings)
{
    // Only help and reports in the program folder: the plug-in at the third
    // position counts among the program's packages.
    PluginLijst lijst{Entry(QStringLiteral("help"), kNieuw), Entry(QStringLiteral("rapporten"), kGelijk),
                      Entry(QStringLiteral("Kwartier"), kNieuw), Entry(QStringLiteral("Stamtafel"), kNieuw)};
    const QString tekst = Tekst(lijst);
    EXPECT_TRUE(tekst.startsWith(QStringLiteral("Nieuwe versies beschikbaar\n\nVan de onderstaande onderdelen is een "
                                                "nieuwe versie beschikbaar. Klik op de knop 'Installeren' om de nieuwe "
                                                "versies te installeren.\n")));
    EXPECT_TRUE(tekst.endsWith(QStringLiteral("Nieuwe versie Stirwen:\n\u2022 help: 2\n\u2022 Kwartier: 2\n\n"
                                              "Nieuwe versie invoegtoepassing:\n\u2022 Stamtafel: 2")))
        << tekst.toStdString();
    EXPECT_EQ(m_aangeboden, 3);
}

TEST_F(TDlgAutoUpdateTest, AProgramTooNewIsNotOfferedButItsWarningIsShown)
{
    PluginLijst lijst{Entry(QStringLiteral("Stirwen"), kTeNieuw), Entry(QStringLiteral("Kwartier"), kNieuw)};
    const QString tekst = Tekst(lijst);
    EXPECT_TRUE(tekst.contains(QStringLiteral("LET OP!\nDe automatische installatie van de nieuwe versie van Stirwen")));
    EXPECT_FALSE(tekst.contains(QStringLiteral("Stirwen: 2")));
    EXPECT_EQ(m_aangeboden, 1);
}

TEST_F(TDlgAutoUpdateTest, NothingOfferedShowsAnEmptyText)
{
    PluginLijst lijst{Entry(QStringLiteral("Kwartier"), kGelijk)};
    EXPECT_EQ(Tekst(lijst), QString());
    EXPECT_EQ(m_aangeboden, 0);
}

TEST_F(TDlgAutoUpdateTest, CancelOnDayDPostponesTheOfferToDayDPlusOne)
{
    struct Geval
    {
        std::uint32_t jaar, maand, dag;
        std::uint32_t jaarNa, maandNa, dagNa;
    };
    const Geval gevallen[] = {{2026, 12, 16, 2026, 12, 17}, {2026, 12, 31, 2027, 1, 1}, {2024, 2, 28, 2024, 2, 29}};
    for (const Geval& g : gevallen) {
        PluginOmgeving::ZetVandaag([g] { return objDate::Pack(g.jaar, g.maand, g.dag, 0, false); });
        PluginLijst lijst{Entry(QStringLiteral("Kwartier"), kNieuw)};
        TDlgAutoUpdate dialoog(nullptr, false, lijst);
        dialoog.show();
        dialoog.ButAnnuleer->click();
        EXPECT_EQ(dialoog.result(), QDialog::Rejected);
        EXPECT_EQ(std::uint32_t(Nsprogrammasettings::ProgramSettings.Main.ShowAutoUpdate),
                  objDate::Pack(g.jaarNa, g.maandNa, g.dagNa, 0, false));
    }
    Nsprogrammasettings::ProgramSettings.Main.ShowAutoUpdate = 0;
}

class TDlgAutoUpdateBonusTest : public TDlgAutoUpdateTest
{
protected:
    TDlgAutoUpdateBonusTest()
    {
        m_oudeSjablonen = nsStirwenFolder::TemplatesFolder();
        m_pakket = Pakket({{QStringLiteral("bonus.qplg"), "pluginname=Bonus rapporten\r\nversion=3.0"},
                           {QStringLiteral("Tijdlijn.qsj"), "nieuw"}});
        m_server.Serve("GET", "/site/files/downloads/bonus.zip", 200, m_pakket.toStdString(), "application/zip");
    }

    PluginLijst Bonus()
    {
        Plugin p(QStringLiteral("Bonus rapporten"), m_omgeving.pluginMap + QStringLiteral("Bonus rapporten/"));
        p.SetKind(Plugin::Invoeg);
        p.SetDownload(m_server.Url(QStringLiteral("/site/files/downloads/bonus.zip")));
        return {p};
    }

    QString m_oudeSjablonen;
    QByteArray m_pakket;
};

TEST_F(TDlgAutoUpdateBonusTest, InstallsThePackageWithTheDigestOfItsSignedDescription)
{
    Publiceer("/site/files/downloads/bonus.txt", "pluginname=Bonus rapporten\r\nsha256=" + Sha256Hex(m_pakket).toUtf8());
    PluginLijst lijst = Bonus();
    TDlgAutoUpdate dialoog(nullptr, true, lijst);
    dialoog.show();
    EXPECT_TRUE(dialoog.Memo->toPlainText().startsWith(QStringLiteral("LET OP!\n\nDe geïnstalleerde bonusrapporten zijn verouderd")));
    dialoog.ButBijwerken->click();
    EXPECT_EQ(dialoog.result(), QDialog::Accepted);
    EXPECT_EQ(m_dir.Read(QStringLiteral("plugins/Bonus rapporten/Tijdlijn.qsj")), "nieuw");
    ASSERT_EQ(dialoog.Aangeboden().size(), 1);
    EXPECT_FALSE(dialoog.Aangeboden()[0].Failed());
}

TEST_F(TDlgAutoUpdateBonusTest, AWrongOrMissingDigestInstallsNothing)
{
    for (const bool ondertekend : {true, false}) {
        SCOPED_TRACE(ondertekend);
        const QByteArray tekst = "pluginname=Bonus rapporten\r\nsha256=" + Sha256Hex("ander pakket").toUtf8();
        if (ondertekend)
            Publiceer("/site/files/downloads/bonus.txt", tekst);
        else
            m_server.Serve("GET", "/site/files/downloads/bonus.txt", 200,
                           ("pluginname=Bonus rapporten\r\nsha256=" + Sha256Hex(m_pakket).toUtf8()).toStdString());
        PluginLijst lijst = Bonus();
        TDlgAutoUpdate dialoog(nullptr, true, lijst);
        dialoog.show();
        dialoog.ButBijwerken->click();
        EXPECT_FALSE(m_dir.Exists(QStringLiteral("plugins/Bonus rapporten")));
    }
}

// A slow download keeps the window painting and answering: a 10 ms timer of the
// main thread keeps firing, "Annuleer" is live during the run and stops it
// within a second, and the installed version stays.
TEST_F(TDlgAutoUpdateTest, ASlowDownloadKeepsTheWindowLiveAndAnnuleerStopsIt)
{
    m_dir.Write(QStringLiteral("plugins/Kwartier/Rapport.qsj"), "oud");
    m_server.Drip("GET", "/traag.zip", 20);
    m_omgeving.web.stilstandTimeoutMs = 30'000;
    m_omgeving.web.downloadTimeoutMs = 60'000;
    Plugin p = Entry(QStringLiteral("Kwartier"), kNieuw);
    p.SetFolder(m_omgeving.pluginMap + QStringLiteral("Kwartier/"));
    p.SetDownload(m_server.Url(QStringLiteral("/traag.zip")));
    p.ZetSha256(QString(64, QLatin1Char('1')));
    PluginLijst lijst{p};
    TDlgAutoUpdate dialoog(nullptr, false, lijst);
    UpdateRunHaken haken;
    QStringList fouten;
    haken.toonFout = [&](const QString& t) { fouten << t; };
    dialoog.ZetHaken(haken);
    dialoog.show();
    ASSERT_EQ(dialoog.Aangeboden().size(), 1);

    QElapsedTimer klok;
    klok.start();
    qint64 vorige = 0, grootsteGat = 0, geklikt = -1;
    int tikken = 0;
    bool annuleerLeefde = false;
    QTimer tik;
    tik.setInterval(10);
    QObject::connect(&tik, &QTimer::timeout, [&] {
        const qint64 nu = klok.elapsed();
        if (tikken > 0) grootsteGat = std::max(grootsteGat, nu - vorige);
        vorige = nu;
        ++tikken;
        if (geklikt < 0 && nu > 600) {
            geklikt = nu;
            annuleerLeefde = dialoog.ButAnnuleer->isEnabled();
            dialoog.ButAnnuleer->click();
        }
    });
    tik.start();
    dialoog.ButBijwerken->click();
    const qint64 klaar = klok.elapsed();
    tik.stop();
    ASSERT_GE(geklikt, 0) << "the run ended before Annuleer could be clicked";
    EXPECT_TRUE(annuleerLeefde);
    EXPECT_LT(klaar - geklikt, 1000);
    EXPECT_GT(tikken, 30);
    EXPECT_LE(grootsteGat, 50);
    EXPECT_EQ(dialoog.result(), QDialog::Rejected);
    ASSERT_EQ(dialoog.Aangeboden().size(), 1);
    EXPECT_EQ(dialoog.Aangeboden()[0].Reden(), QStringLiteral("afgebroken"));
    EXPECT_EQ(m_dir.Read(QStringLiteral("plugins/Kwartier/Rapport.qsj")), "oud");
    for (const QString& f : fouten)
        EXPECT_FALSE(f.contains(QStringLiteral("in gebruik"))) << f.toStdString();
}

} // namespace

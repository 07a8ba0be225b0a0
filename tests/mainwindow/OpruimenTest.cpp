// The clean-up of an older installation in a program folder of the test's own,
// the bonus-reports offer, and the installation of a downloaded package, which
// happens only when its SHA-256 matches.

#include "BoomVensterFixture.h"

#include "base/nsStirwen.h"
#include "platform/ZipArchief.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Fixture for tests that lay out a program folder, run one step of the main window on it and
// compare what is left. Schrijf puts files below "program/" in the test's own folder, and Inhoud
// lists nsStirwen::ProgramFolder(), so both have to mean the same folder for the comparisons to
// hold.
class OpruimenTest : public BoomVensterFixture
{
protected:
    // The content defaults to a single byte, for files of which only the presence counts. Tests
    // that must tell two copies of a file apart pass contents such as "oud" and "nieuw".
    QString Schrijf(const QString& relatief, const QByteArray& inhoud = "x")
    {
        return m_dir.Write(QStringLiteral("program/") + relatief, inhoud);
    }
    bool Bestaat(const QString& relatief) const { return QFileInfo::exists(Program(relatief)); }

    // The whole program folder as relative names, sorted.
    QStringList Inhoud() const
    {
        QStringList namen;
        QDir map(nsStirwen::ProgramFolder());
        // The lambda gets itself as its first argument, since it cannot name itself inside its own
        // body. The written return type is needed for the recursive call, because the type could
        // not be deduced at that point.
        const auto alles = [&](auto&& zelf, const QString& sub) -> void {
            // Entries come sorted by name per folder and each folder directly precedes its own
            // contents. The sort is case sensitive, so "Stirwen bestanden" comes before
            // "rubriek.dat"; the expected lists below are written in that order.
            for (const QFileInfo& e :
                 QDir(map.filePath(sub))
                     .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
                const QString naam = sub.isEmpty() ? e.fileName() : sub + QLatin1Char('/') + e.fileName();
                // Names that begin with ".stirwen" are left out together with anything below them,
                // because the skip comes before the recursion. The expected lists therefore need
                // not mention them.
                if (e.fileName().startsWith(QLatin1String(".stirwen"))) continue;
                namen << naam;
                if (e.isDir()) zelf(zelf, naam);
            }
        };
        alles(alles, QString());
        return namen;
    }
};

// The folder names with a hyphen are those of the current installation, so the clean-up has
// nothing to recognise. Comparing the full listing before and after also catches a file that was
// added.
TEST_F(OpruimenTest, CurrentInstallationIsLeftAlone)
{
    Schrijf(QStringLiteral("Stirwen-sjablonen/Stirwen-rapporten/Kwartierstaat.qsj"));
    const QStringList voor = Inhoud();
    Venster().OpruimenOudeInstallatie();
    EXPECT_EQ(Inhoud(), voor);
    // Rewritten report paths are saved to this file, as the test of the moved templates shows. Its
    // absence means that no path was touched.
    EXPECT_FALSE(QFileInfo::exists(nsStirwen::UserSettingsPath()));
}

// Checks three rules at once: the listed files of the old folder are deleted, rubriek.dat moves up
// to the program folder unless one is there already, and the old folder itself stays only when it
// holds something of the user's.
TEST_F(OpruimenTest, OldSupportFolderGoesAndKeepsTheCategories)
{
    struct Geval
    {
        const char* naam;
        bool eigenBestand;    // a file of the user's own in the old folder
        bool rubriekAanwezig; // the program folder already holds rubriek.dat
    };
    const Geval gevallen[] = {{"only the listed files", false, false},
                              {"a file of the user's own", true, false},
                              {"rubriek.dat already in place", false, true}};
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // Each case starts from an empty program folder. Otherwise the rubriek.dat that the first
        // case moved up would still be in place in the second, which is meant to run without one.
        QDir(Program(QString())).removeRecursively();
        QDir().mkpath(Program(QString()));
        for (const char* naam : {"0.bmp", "19.bmp", "sj1.dat", "sj8.dat", "foutbestand.bmp",
                                 "geenbestand.bmp", "noreportinfo.html", "categorie.dat"})
            Schrijf(QStringLiteral("Stirwen bestanden/") + QString::fromLatin1(naam));
        // The content tells the copies apart: "oud" comes from the old folder, "nieuw" was in the
        // program folder before the run.
        Schrijf(QStringLiteral("Stirwen bestanden/rubriek.dat"), "oud");
        if (g.eigenBestand) Schrijf(QStringLiteral("Stirwen bestanden/mijn.txt"));
        if (g.rubriekAanwezig) Schrijf(QStringLiteral("rubriek.dat"), "nieuw");

        Venster().OpruimenOudeInstallatie();
        // A rubriek.dat already in place wins over the old one; in the other two cases the old one
        // must arrive with its content intact.
        EXPECT_EQ(m_dir.Read(QStringLiteral("program/rubriek.dat")), g.rubriekAanwezig ? "nieuw" : "oud");
        // The listing is compared exactly, so a leftover bitmap or data file fails the test. In
        // the third case the old rubriek.dat must vanish with its folder, although it was not
        // moved.
        if (g.eigenBestand)
            EXPECT_EQ(Inhoud(),
                      (QStringList{"Stirwen bestanden", "Stirwen bestanden/mijn.txt", "rubriek.dat"}));
        else
            EXPECT_EQ(Inhoud(), QStringList{"rubriek.dat"});
    }
}

// Only the user's own template survives the move into the hyphenated folder; the templates in the
// two report folders and the style sheet are dropped. The stored report paths are rewritten in the
// same run.
TEST_F(OpruimenTest, OldTemplatesFolderMovesAndStoredPathsFollow)
{
    Schrijf(QStringLiteral("Stirwen Sjablonen/Eigen/mijn.qsj"), "eigen");
    Schrijf(QStringLiteral("Stirwen Sjablonen/Stirwen rapporten/Kwartierstaat.qsj"));
    Schrijf(QStringLiteral("Stirwen Sjablonen/Standaard CBG rapporten/Parenteel (CBG).qsj"));
    Schrijf(QStringLiteral("Stirwen Sjablonen/stirwen.css"));
    auto& paden = nsStirwenSettings::PreferencesReportPath;
    // These paths do not lie in the test's program folder, so the rewrite has to work on the
    // folder names in the text and not on files that exist. They also spell "sjablonen" in lower
    // case, unlike the folder on disk.
    paden.TextAncestor = QStringLiteral("C:/P/Stirwen sjablonen/Stirwen rapporten/Kwartierstaat.qsj");
    paden.TextTreeRoot = QStringLiteral("C:/P/Stirwen sjablonen/CBG rapporten/Gezinsblad (CBG).qsj");
    paden.TextDecendant = QStringLiteral("/elders/Parenteel.qsj");
    paden.GraphicAncestor = QStringLiteral("C:/P/Stirwen sjablonen/Grafische rapporten/K (Grafisch).qsj");
    paden.GraphicDecendant = QStringLiteral("C:/P/Stirwen sjablonen/Stirwen rapporten/P.qsj");

    Venster().OpruimenOudeInstallatie();
    // The settings file is part of the listing because the clean-up saves the rewritten paths.
    EXPECT_EQ(Inhoud(), (QStringList{nsStirwen::UserSettingsFile(), "Stirwen-sjablonen",
                                     "Stirwen-sjablonen/Eigen", "Stirwen-sjablonen/Eigen/mijn.qsj"}));
    // Both folder names get their hyphen: "Stirwen sjablonen/Stirwen rapporten" becomes
    // "Stirwen-sjablonen/Stirwen-rapporten". The file name stays as it was.
    EXPECT_EQ(paden.TextAncestor,
              QStringLiteral("C:/P/Stirwen-sjablonen/Stirwen-rapporten/Kwartierstaat.qsj"));
    EXPECT_EQ(paden.TextTreeRoot,
              QStringLiteral("C:/P/Stirwen-sjablonen/CBG-rapporten/Gezinsblad (CBG).qsj"));
    // A path outside the old templates folder is left alone.
    EXPECT_EQ(paden.TextDecendant, QStringLiteral("/elders/Parenteel.qsj"));
    // Of the graphic path only the upper folder changes; "Grafische rapporten" keeps its space in
    // the new layout as well.
    EXPECT_EQ(paden.GraphicAncestor,
              QStringLiteral("C:/P/Stirwen-sjablonen/Grafische rapporten/K (Grafisch).qsj"));
    // Only the graphic rewrite applies to the graphic keys.
    EXPECT_EQ(paden.GraphicDecendant, QStringLiteral("C:/P/Stirwen sjablonen/Stirwen rapporten/P.qsj"));
    // The settings file holds the rewritten paths.
    nsStirwenSettings::UserSettings = {};
    // The settings are read back after those in memory were reset, so that the check looks at what
    // was written to disk.
    nsStirwenSettings::ReadUserSettings(nsStirwen::UserSettingsPath());
    EXPECT_EQ(paden.TextAncestor,
              QStringLiteral("C:/P/Stirwen-sjablonen/Stirwen-rapporten/Kwartierstaat.qsj"));
}

// The stored paths into the moved folder are found however their folder names are
// spelled, and point at the installed templates afterwards; a path that only
// resembles them stays as it is.
TEST_F(OpruimenTest, StoredPathsIntoTheMovedFolderFollowItWhateverTheirCase)
{
    using nsStirwenSettings::TPreferencesReportPath;
    // One settings key with the old and the new place of its template. The pointer to member lets
    // the same loop set and check a different key for each entry.
    struct Soort
    {
        QString TPreferencesReportPath::*sleutel;
        const char* oud;   // the old folders below the program folder
        const char* nieuw; // where the current installation keeps the template
        const char* bestand;
    };
    const Soort soorten[] = {
        {&TPreferencesReportPath::TextAncestor, "Stirwen Sjablonen/Stirwen rapporten",
         "Stirwen-sjablonen/Stirwen-rapporten", "Kwartierstaat.qsj"},
        {&TPreferencesReportPath::TextTreeRoot, "Stirwen Sjablonen/CBG rapporten",
         "Stirwen-sjablonen/CBG-rapporten", "Parenteel (CBG).qsj"},
        {&TPreferencesReportPath::GraphicDecendant, "Stirwen Sjablonen/Grafische rapporten",
         "Stirwen-sjablonen/Grafische rapporten", "Parenteel (Grafisch).qsj"},
    };
    // Applied only to the folder part of the stored path, not to the files on disk or the file
    // name. The three spellings with the three keys give nine runs, for example "STIRWEN
    // SJABLONEN/CBG RAPPORTEN" stored while the disk has "Stirwen Sjablonen/CBG rapporten".
    const std::function<QString(const QString&)> spellingen[] = {
        [](const QString& t) { return t; },
        [](const QString& t) { return t.toLower(); },
        [](const QString& t) { return t.toUpper(); },
    };
    auto& paden = nsStirwenSettings::PreferencesReportPath;
    // The paths below are joined to this value without a separator, so it has to end in a slash.
    const QString p = nsStirwen::ProgramFolder();
    for (const Soort& soort : soorten) {
        for (const auto& spelling : spellingen) {
            const QString oud = spelling(QString::fromLatin1(soort.oud));
            SCOPED_TRACE(oud.toStdString());
            QDir(Program(QString())).removeRecursively();
            QDir().mkpath(Program(QString()));
            // The template exists in the old and in the new place before the run, so the clean-up
            // meets a target folder that is already there, and the rewritten path has a file to
            // point at.
            Schrijf(QString::fromLatin1(soort.oud) + QLatin1Char('/') + QString::fromLatin1(soort.bestand),
                    "oud");
            Schrijf(QString::fromLatin1(soort.nieuw) + QLatin1Char('/') + QString::fromLatin1(soort.bestand),
                    "nieuw");
            // All keys are emptied first, so that a path of the previous run cannot influence this
            // one.
            paden = {};
            paden.*soort.sleutel = p + oud + QLatin1Char('/') + QString::fromLatin1(soort.bestand);
            // Paths that only resemble the old folders.
            paden.TextDecendant = p + QStringLiteral("Eigen sjablonen/Stirwen rapporten/Mijn.qsj");
            // The old folder's name is only the end of this one. The match has to start at the
            // beginning of a folder name, or this path would be rewritten.
            paden.GraphicAncestor = p + QStringLiteral("Mijn Stirwen Sjablonen/Grafische rapporten/Mijn.qsj");
            // In the first entry TextAncestor is the key under test and cannot hold a second path.
            // "Stirwen rapporten oud" starts with an old folder name but is another folder, so the
            // match must also end at a separator; the whole path stays, its upper folder included.
            if (soort.sleutel != &TPreferencesReportPath::TextAncestor)
                paden.TextAncestor = p + QStringLiteral("Stirwen Sjablonen/Stirwen rapporten oud/Mijn.qsj");

            Venster().OpruimenOudeInstallatie();
            const QString verwacht =
                p + QString::fromLatin1(soort.nieuw) + QLatin1Char('/') + QString::fromLatin1(soort.bestand);
            // Whatever spelling was stored, the result has the exact spelling of the installed
            // folders, which matters on a file system that distinguishes case.
            EXPECT_EQ(paden.*soort.sleutel, verwacht);
            EXPECT_TRUE(QFileInfo::exists(paden.*soort.sleutel));
            EXPECT_FALSE(QFileInfo::exists(p + QStringLiteral("Stirwen Sjablonen")));
            EXPECT_EQ(paden.TextDecendant, p + QStringLiteral("Eigen sjablonen/Stirwen rapporten/Mijn.qsj"));
            EXPECT_EQ(paden.GraphicAncestor,
                      p + QStringLiteral("Mijn Stirwen Sjablonen/Grafische rapporten/Mijn.qsj"));
            if (soort.sleutel != &TPreferencesReportPath::TextAncestor) {
                EXPECT_EQ(paden.TextAncestor,
                          p + QStringLiteral("Stirwen Sjablonen/Stirwen rapporten oud/Mijn.qsj"));
            }
            // The profile in use holds the rewritten path.
            nsStirwenSettings::UserSettings = {};
            nsStirwenSettings::ReadUserSettings(nsStirwen::UserSettingsPath());
            EXPECT_EQ(paden.*soort.sleutel, verwacht);
        }
    }
}

// The steps build on one another: the same folder is first absent, then a plug-in package, then an
// old bonus folder, and finally only present under its set-aside name.
TEST_F(OpruimenTest, OldBonusFolderLeadsToTheOffer)
{
    // Stays empty as long as no offer is made; the replaced service stores the offered package
    // here instead of asking the user.
    std::optional<HoofdvensterDelen::BonusPakket> aangeboden;
    m_hoofdvensterDiensten->BiedBonusAan = [&aangeboden](QWidget*, const HoofdvensterDelen::BonusPakket& p) { aangeboden = p; };
    const QString t = nsStirwenFolder::TemplatesFolder();

    // No bonus folder at all: no offer.
    Venster().BonusRapportenOvernemen(&Venster());
    EXPECT_FALSE(aangeboden.has_value());

    // Already a plug-in package: no offer, nothing renamed.
    QDir().mkpath(t + QStringLiteral("Bonus rapporten/Lib Bonus"));
    // The fixture's Write takes a path relative to its own folder, so the absolute templates path
    // is converted first. The .qplg file is what marks the folder as a plug-in package.
    m_dir.Write(QDir(m_dir.Path()).relativeFilePath(t + QStringLiteral("Bonus rapporten/bonus.qplg")), "p");
    Venster().BonusRapportenOvernemen(&Venster());
    EXPECT_FALSE(aangeboden.has_value());
    EXPECT_TRUE(QFileInfo(t + QStringLiteral("Bonus rapporten")).isDir());

    // An old folder: set aside under a name the menus skip, and offered.
    QFile::remove(t + QStringLiteral("Bonus rapporten/bonus.qplg"));
    Venster().BonusRapportenOvernemen(&Venster());
    EXPECT_FALSE(QFileInfo::exists(t + QStringLiteral("Bonus rapporten")));
    // The subfolder made earlier has to turn up under the new name, which shows that the folder
    // was renamed with its contents.
    EXPECT_TRUE(QFileInfo(t + QStringLiteral("-Oude bonus rapporten/Lib Bonus")).isDir());
    ASSERT_TRUE(aangeboden.has_value());
    EXPECT_EQ(aangeboden->naam, QStringLiteral("Bonus rapporten"));
    EXPECT_EQ(aangeboden->soort, 3);
    // The package is to be unpacked below the plug-in folder, not in the templates folder where
    // the old one stood.
    EXPECT_EQ(aangeboden->lokaleMap, nsStirwenFolder::PluginFolder() + QStringLiteral("Bonus rapporten/"));
    EXPECT_TRUE(aangeboden->adres.endsWith(QLatin1String("/site/files/downloads/bonus.zip")));

    // While the set-aside folder exists the offer comes at every start.
    aangeboden.reset();
    Venster().BonusRapportenOvernemen(&Venster());
    EXPECT_TRUE(aangeboden.has_value());
}

// Gives 64 lower-case hex digits, or an empty array when the file cannot be opened. An empty hash
// is refused by the installation, so an unreadable file cannot pass as a match.
QByteArray Sha256Hex(const QString& pad)
{
    QFile f(pad);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

TEST_F(OpruimenTest, PackageInstallsOnlyWithAMatchingHash)
{
    const QString bron = m_dir.Write(QStringLiteral("bron/Rapport.qsj"), "sjabloon");
    const QString zip = m_dir.FilePath(QStringLiteral("bonus.zip"));
    {
        ZipSchrijver schrijver(zip);
        schrijver.VoegToe(bron, QStringLiteral("Bonus/Rapport.qsj"));
        // The archive has to be closed before its hash is taken, since the hash must cover the
        // finished file.
        schrijver.Sluit();
    }
    const QByteArray goed = Sha256Hex(zip);
    QByteArray fout = goed;
    // The replacement always differs from the original digit and is still a hex digit: "a3" at the
    // start becomes "03", and "03" becomes "13". The refusal is therefore due to the value and not
    // to the form.
    fout[0] = fout[0] == '0' ? '1' : '0';

    struct Geval
    {
        const char* naam;
        QByteArray hash;
        bool geinstalleerd;
    };
    // An absent hash means refusal, not that there is nothing to check, and the comparison ignores
    // case. The accepted case has to come last, because the target folder is not emptied in
    // between and the refused ones check that no file is there.
    const Geval gevallen[] = {{"no published hash", QByteArray(), false},
                              {"one digit off", fout, false},
                              {"matching, in capitals", goed.toUpper(), true}};
    const QString doel = nsStirwenFolder::PluginFolder() + QStringLiteral("Bonus rapporten/");
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        HoofdvensterDelen::BonusPakket pakket;
        pakket.lokaleMap = doel;
        pakket.sha256 = g.hash;
        EXPECT_EQ(HoofdvensterDelen::InstalleerBonusPakket(zip, pakket), g.geinstalleerd);
        EXPECT_EQ(QFileInfo::exists(doel + QStringLiteral("Bonus/Rapport.qsj")), g.geinstalleerd);
    }
    QFile geinstalleerd(doel + QStringLiteral("Bonus/Rapport.qsj"));
    ASSERT_TRUE(geinstalleerd.open(QIODevice::ReadOnly));
    EXPECT_EQ(geinstalleerd.readAll(), "sjabloon");
}

// The bonus package takes the road of every package: a name that leads out of
// the plug-in's folder refuses the whole package, and the installed one stays.
TEST_F(OpruimenTest, HostileBonusPackageIsRefusedWhole)
{
    const QString doel = nsStirwenFolder::PluginFolder() + QStringLiteral("Bonus rapporten/");
    // Stands for the version that is already installed; its file must survive each refusal.
    ASSERT_TRUE(QDir().mkpath(doel));
    {
        QFile oud(doel + QStringLiteral("oud.qsj"));
        ASSERT_TRUE(oud.open(QIODevice::WriteOnly));
        oud.write("oud");
    }
    const QString bron = m_dir.Write(QStringLiteral("bron/x.qsj"), "kwaad");
    // A step up with a slash, the same with a backslash, and an absolute path.
    for (const char* naam : {"../x.qsj", "..\\x.qsj", "/tmp/x.qsj"}) {
        SCOPED_TRACE(naam);
        const QString zip = m_dir.FilePath(QStringLiteral("kwaad.zip"));
        {
            ZipSchrijver schrijver(zip);
            // The harmless entry comes before the bad one. An unpacking that stopped only at the
            // bad name would leave this file behind, so its absence shows that the package was
            // refused as a whole.
            schrijver.VoegToe(bron, QStringLiteral("goed.qsj"));
            schrijver.VoegToe(bron, QString::fromLatin1(naam));
            schrijver.Sluit();
        }
        HoofdvensterDelen::BonusPakket pakket;
        pakket.lokaleMap = doel;
        // The hash is correct, so the refusal has to come from the entry's name.
        pakket.sha256 = Sha256Hex(zip);
        EXPECT_FALSE(HoofdvensterDelen::InstalleerBonusPakket(zip, pakket));
        EXPECT_TRUE(QFileInfo::exists(doel + QStringLiteral("oud.qsj")));
        EXPECT_FALSE(QFileInfo::exists(doel + QStringLiteral("goed.qsj")));
        // From the target folder "../x.qsj" leads to the plug-in folder itself, so that is where
        // an escaped file would appear.
        EXPECT_FALSE(QFileInfo::exists(nsStirwenFolder::PluginFolder() + QStringLiteral("x.qsj")));
    }
}

} // namespace

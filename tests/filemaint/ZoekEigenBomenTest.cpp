// The tree finder over trees as they really lie on a disk: a tree and a backup
// this program saved, a 6.x tree of the older container layout and a 3.x tree
// with its person file in "Genealogie". The layout of each comes from its first
// word and member table, so the version this program writes into its own
// record (its own, low number) never turns its trees into "Fout".

#include "BackupBoom.h"
#include "OudeContainerFixture.h"

#include "filemaint/Backup.h"
#include "filemaint/ZoekHet.h"
#include "base/StwVersion.h"
#include "tree/StamboomEigenschappen.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class Stil : public BackupVoortgang
{
public:
    void Voortgang(std::uint32_t, std::int32_t) override {}
    void Informatie(const QString&) override {}
};

class ZoekEigenBomen : public BackupBoom
{
protected:
    std::vector<ZoekRegel> Zoek(const QString& map)
    {
        ZoekKeuze keuze;
        keuze.mappen = {map};
        ZoekHet zoeker(keuze);
        zoeker.Voeruit();
        EXPECT_TRUE(zoeker.Klaar());
        return zoeker.NeemRegels();
    }

    static const ZoekRegel* Vind(const std::vector<ZoekRegel>& regels, const QString& naam, const QString& map)
    {
        auto it = std::find_if(regels.begin(), regels.end(),
                               [&](const ZoekRegel& r) { return r.naam == naam && r.map == map; });
        return it == regels.end() ? nullptr : &*it;
    }

    // Five persons appended and the tree saved: its container holds them.
    void BewaarMetPersonen()
    {
        std::vector<PERSOON> personen;
        for (std::uint32_t i = 1; i <= 5; ++i) {
            PERSOON p;
            p.Nummer = i;
            personen.push_back(p);
        }
        Personen(personen);
        ASSERT_TRUE(boom->BoomBewaren());
    }
};

TEST_F(ZoekEigenBomen, OwnTreeOwnBackupAnOlderContainerAndA3xTreeEachListWithTheirPersons)
{
    BewaarMetPersonen();
    ZetMedia(false, QString());
    Stil stil;
    {
        Veiligheidskopie werker(*boom, archief, &stil, false);
        werker.Start();
        werker.WaitFor();
        ASSERT_EQ(werker.Afloop(), BackupAfloop::Gelukt) << werker.FatalException().toStdString();
    }

    // A 6.x tree: the older container layout, 60 persons in its record.
    std::map<QByteArray, QByteArray> leden;
    ASSERT_TRUE(oude_fixture::OudeLeden(60, 3, leden));
    oude_fixture::OudRecord record;
    record.aantalPersonen = 60;
    const QString zesMap = tmp.path() + QStringLiteral("/zes");
    ASSERT_TRUE(QDir().mkpath(zesMap));
    ASSERT_TRUE(oude_fixture::MaakOudeContainer(zesMap + QStringLiteral("/Zes.stwf"), record, leden));

    // A 3.x tree: its first word and version, its four persons of 100 bytes in
    // Genealogie/Drie.sp.
    const QString drieMap = tmp.path() + QStringLiteral("/drie");
    ASSERT_TRUE(QDir().mkpath(drieMap + QStringLiteral("/Genealogie")));
    QByteArray kop(2400, '\0');
    qToLittleEndian<std::uint32_t>(0x5C3E1300u, kop.data());
    qToLittleEndian<std::uint32_t>(3020000u, kop.data() + 916);
    WriteFileBytes(drieMap + QStringLiteral("/Drie.stw"), kop);
    QByteArray personen(20 + 4 * 100, 'x');
    qToLittleEndian<std::uint32_t>(100, personen.data() + 8);
    WriteFileBytes(drieMap + QStringLiteral("/Genealogie/Drie.sp"), personen);

    const std::vector<ZoekRegel> regels = Zoek(tmp.path());

    // The record this program writes keeps its own version: the row shows it.
    StamboomEigenschappen eigen;
    ASSERT_EQ(LeesStamboomRecord(Container(), eigen), qint64(sizeof eigen));
    EXPECT_EQ(eigen.Magic, StamboomMagic);
    StwVersion eigenVersie(0, 0, 0, 0);
    eigenVersie.SetFromNumber(eigen.Versie);

    const ZoekRegel* tree = Vind(regels, QStringLiteral("Klein.stwf"), tmp.path());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->soort, QStringLiteral("Stamboom"));
    EXPECT_EQ(tree->personen, QStringLiteral("5"));
    EXPECT_EQ(tree->versie, eigenVersie.Text(QStringLiteral("-")));

    const ZoekRegel* kopie = Vind(regels, QStringLiteral("Klein.stwf"), archief);
    ASSERT_NE(kopie, nullptr);
    EXPECT_EQ(kopie->soort, QStringLiteral("Veiligh.Kopie"));
    EXPECT_EQ(kopie->personen, QStringLiteral("5"));

    const ZoekRegel* zes = Vind(regels, QStringLiteral("Zes.stwf"), zesMap);
    ASSERT_NE(zes, nullptr);
    EXPECT_EQ(zes->soort, QStringLiteral("Stamboom"));
    EXPECT_EQ(zes->personen, QStringLiteral("60"));

    const ZoekRegel* drie = Vind(regels, QStringLiteral("Drie.stw"), drieMap);
    ASSERT_NE(drie, nullptr);
    EXPECT_EQ(drie->soort, QStringLiteral("Stamboom"));
    EXPECT_EQ(drie->versie, QStringLiteral("3.2"));
    EXPECT_EQ(drie->personen, QStringLiteral("4")); // (420 - 20) / 100
}

TEST_F(ZoekEigenBomen, AContainerWithADamagedMemberTableIsFout)
{
    BewaarMetPersonen();
    const QByteArray heel = ReadFileBytes(Container());
    struct Geval
    {
        const char* naam;
        QByteArray bytes;
    };
    QByteArray nulNaam = heel;
    qToLittleEndian<std::uint32_t>(0, nulNaam.data() + 1956);
    QByteArray teLang = heel;
    qToLittleEndian<std::uint32_t>(0xFFFFFFu, teLang.data() + 1956);
    const Geval gevallen[] = {
        {"Afgekapt.stwf", heel.left(heel.size() - 3)},
        {"Alleenrecord.stwf", heel.left(1956)},
        {"Kortrecord.stwf", heel.left(1900)},
        {"Nulnaam.stwf", nulNaam},
        {"Telang.stwf", teLang},
    };
    TempDir dir;
    dir.Write(QStringLiteral("Heel.stwf"), heel);
    for (const Geval& g : gevallen)
        dir.Write(QString::fromUtf8(g.naam), g.bytes);
    const std::vector<ZoekRegel> regels = Zoek(dir.Path());
    const ZoekRegel* goed = Vind(regels, QStringLiteral("Heel.stwf"), dir.Path());
    ASSERT_NE(goed, nullptr);
    EXPECT_EQ(goed->soort, QStringLiteral("Stamboom"));
    EXPECT_EQ(goed->personen, QStringLiteral("5"));
    for (const Geval& g : gevallen) {
        const ZoekRegel* r = Vind(regels, QString::fromUtf8(g.naam), dir.Path());
        ASSERT_NE(r, nullptr) << g.naam;
        EXPECT_EQ(r->soort, QStringLiteral("Fout")) << g.naam;
        EXPECT_EQ(r->personen, QStringLiteral("-")) << g.naam;
    }
}

} // namespace

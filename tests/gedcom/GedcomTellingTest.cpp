// A generated file of 1,500 persons imported into a new tree: what the tree
// holds, counted by TelBoom, equals what a plain scan of the file's lines
// counts, and the skip report names only what the file has no use for.

#include "GedcomBoomImport.h"
#include "gedcom/GedcomTelling.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>

namespace {

QString Bestand(const char* naam)
{
    return GedcomTestBestand(QLatin1String(naam));
}

// The lines of the file by their first two words ("0 INDI" for a record,
// "1 BIRT", "2 SOUR"), and the level-2 SOUR lines below a BIRT.
struct Scan
{
    std::map<QString, std::int64_t> regels;
    std::int64_t geboorteBronnen = 0;
};

// Counts from the raw text, sharing no code with the import, so that a misreading there cannot
// cancel itself out in the comparison. A file that fails to open is reported, but the scan still
// returns, with no counts.
Scan ScanRegels(const QString& pad)
{
    Scan scan;
    QFile f(pad);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    // The last level-1 tag seen. Deeper lines leave it alone, so a SOUR after a DATE still falls
    // under the same BIRT.
    QString onder;
    for (const QByteArray& ruw : f.readAll().split('\n')) {
        const QString regel = QString::fromUtf8(ruw).trimmed();
        const QStringList w = regel.split(u' ', Qt::SkipEmptyParts);
        // Blank lines, such as the piece after a final newline, have no second word to read below.
        if (w.size() < 2) continue;
        // A record with an id has its tag third: "0 @I1@ INDI" counts as "0 INDI", while "0 HEAD"
        // and "1 HUSB @I1@" keep their first two words.
        const bool record = w[0] == QLatin1String("0") && w[1].startsWith(u'@') && w.size() > 2;
        ++scan.regels[w[0] + u' ' + (record ? w[2] : w[1])];
        if (w[0] == QLatin1String("1")) onder = w[1];
        if (w[0] == QLatin1String("2") && w[1] == QLatin1String("SOUR") && onder == QLatin1String("BIRT"))
            ++scan.geboorteBronnen;
    }
    return scan;
}

using GedcomTellingTest = GedcomBoomImportTest;

TEST_F(GedcomTellingTest, AGeneratedFileOf1500PersonsIsInTheTreeWhole)
{
    const QString pad = Bestand("gegenereerd-1500.ged");
    ASSERT_TRUE(ImporteerBestand(pad)) << Log();
    const Scan scan = ScanRegels(pad);
    // A tag that does not occur in the file counts as 0.
    const auto telt = [&scan](const char* sleutel) {
        const auto at = scan.regels.find(QLatin1String(sleutel));
        return at == scan.regels.end() ? std::int64_t(0) : at->second;
    };
    // Fixes the size first, so the comparisons below cannot pass as zero against zero on an empty
    // scan.
    ASSERT_EQ(telt("0 INDI"), 1500);
    const GedcomTelling t = TelBoom(*boom);
    EXPECT_EQ(t.personen, telt("0 INDI"));
    EXPECT_EQ(t.gezinnen, telt("0 FAM"));
    // A couple is one relation, not two, so the HUSB lines alone give the number as long as each
    // stands beside a WIFE.
    EXPECT_EQ(t.partners, telt("1 HUSB"));
    EXPECT_EQ(t.kinderen, 2 * telt("1 CHIL")) << "each child to both partners";
    EXPECT_EQ(t.geboortes, telt("1 BIRT"));
    EXPECT_EQ(t.dopen, telt("1 BAPM"));
    EXPECT_EQ(t.overlijdens, telt("1 DEAT"));
    EXPECT_EQ(t.begrafenissen, telt("1 BURI"));
    EXPECT_EQ(t.huwelijken, telt("1 MARR"));
    // The map need not hold a kind that has no facts, and at() throws on a missing key.
    EXPECT_EQ(t.feiten.count(FeitBeroep) ? t.feiten.at(FeitBeroep) : 0, telt("1 OCCU"));
    EXPECT_EQ(t.feiten.count(FeitAdres) ? t.feiten.at(FeitAdres) : 0, telt("1 RESI"));
    EXPECT_EQ(t.persoonNotities, telt("1 NOTE"));
    EXPECT_EQ(t.geboorteBronnen, scan.geboorteBronnen);
    EXPECT_EQ(t.getuigen, 0);
    EXPECT_EQ(t.materialen, 0);

    // Only the submitter and sources no one cites are passed over.
    const QRegularExpression verwacht(QStringLiteral("^\\d+\t(SUBM|SUBM\\.NAME|SOUR|SOUR\\.TITL|SOUR\\.AUTH)\t"
                                                     "record nergens gebruikt\t$"));
    const QStringList overslag = Overslag();
    // Without this, an empty report would pass the loop unchecked.
    EXPECT_FALSE(overslag.isEmpty());
    for (const QString& regel : overslag)
        EXPECT_TRUE(verwacht.match(regel).hasMatch()) << regel.toStdString();
    EXPECT_TRUE(overslag.contains(QStringLiteral("11\tSUBM\trecord nergens gebruikt\t")));
}

TEST_F(GedcomTellingTest, TheCountsOfASmallTreeAreEachTheirOwn)
{
    // Both persons name a.jpg, which gives one material with two links. The one religious MARR
    // shows up under both marriage counts, and the BURI without a DEAT leaves the deaths at 0.
    ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n1 BIRT\n2 DATE 1900\n2 SOUR Akte\n1 NOTE n\n"
                                         "1 OBJE\n2 FILE a.jpg\n1 ASSO @I2@\n2 RELA burial\n2 TYPE INDI\n"
                                         "0 @I2@ INDI\n1 BURI\n2 PLAC Dorp\n1 OBJE\n2 FILE a.jpg\n1 OCCU smid\n"
                                         "0 @I3@ INDI\n1 BAPM\n2 DATE 1901\n"
                                         "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 MARB\n2 DATE 1899\n"
                                         "1 MARR\n2 TYPE religious\n2 PLAC Kerk\n1 DIV\n2 CAUS ruzie\n1 NOTE g\n")))
        << Log();
    const GedcomTelling t = TelBoom(*boom);
    // The lists are compared in order, and a count of zero keeps its line.
    EXPECT_EQ(TellingRegels(t),
              QStringList({"Personen: 3", "Gezinnen: 1", "Geboortes: 1", "Dopen: 1", "Overlijdens: 0",
                           "Begrafenissen: 1", "Ondertrouw: 1", "Huwelijken: 1", "Kerkelijke huwelijken: 1",
                           "Scheidingen: 1", "Partnerrelaties: 1", "Ouder-kindrelaties: 2", "Getuigen: 1",
                           "Persoonsnotities: 1", "Gezinsnotities: 1", "Geboortebronnen: 1", "Bronteksten: 1",
                           "Materiaal: 1", "Materiaalkoppelingen: 2", "Feiten soort 1: 1"}));
}

} // namespace

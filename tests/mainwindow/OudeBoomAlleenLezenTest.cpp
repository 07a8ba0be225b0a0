// Opening a tree of an older layout while the program runs read-only: the tree
// file keeps its name and bytes (".stw" is not renamed, nothing is converted),
// the user is told why, and opened for writing the same tree goes on to its
// conversion.

#include "BoomVensterFixture.h"

#include "base/nsStirwen.h"
#include "tree/StamboomDiensten.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A container of the older layout: its record with the older magic and one
// member, its name stored one byte per character.
QByteArray OudeContainer()
{
    QByteArray b(1956, '\0');
    qToLittleEndian<std::uint32_t>(0x5C3E16FFu, b.data());
    qToLittleEndian<std::uint32_t>(6030000u, b.data() + 916);
    qToLittleEndian<std::uint32_t>(1, b.data() + 1180);
    char w[4];
    qToLittleEndian<std::uint32_t>(11, w);
    b.append(w, 4);
    b.append("file_sp.qdt");
    qToLittleEndian<std::uint32_t>(4, w);
    b.append(w, 4);
    b.append("oud!");
    return b;
}

// Every entry below the folder with its mode and, for a file, the hash of its bytes.
QStringList Afdruk(const QString& map)
{
    QStringList uit;
    QDirIterator it(map, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString regel = it.filePath() + QLatin1Char(' ') + QString::number(static_cast<int>(info.permissions()), 16);
        if (info.isFile()) {
            QFile f(it.filePath());
            if (f.open(QIODevice::ReadOnly))
                regel += QLatin1Char(' ') +
                         QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
        }
        uit << regel;
    }
    uit.sort();
    return uit;
}

class OudeBoomAlleenLezen : public BoomVensterFixture
{
protected:
    void TearDown() override
    {
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::ReadOnlyChoice = false;
        ZetStamboomDiensten(m_diensten);
        BoomVensterFixture::TearDown();
    }

    StamboomDiensten m_diensten = HuidigeStamboomDiensten();
};

TEST_F(OudeBoomAlleenLezen, NoFileOfTheFolderChangesAndTheMessageSaysWhy)
{
    for (const char* extensie : {".stw", ".stwf"}) {
        SCOPED_TRACE(extensie);
        const QString map = m_dir.MakeDir(QStringLiteral("oud") + QLatin1String(extensie + 1));
        const QString pad = map + QStringLiteral("/Familie") + QLatin1String(extensie);
        QFile f(pad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(OudeContainer());
        f.close();
        QFile log(map + QStringLiteral("/Familie.log"));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("\xFF\xFE", 2);
        log.close();

        // A conversion installed, as in the program: it must not run.
        bool omgezet = false;
        StamboomDiensten d = HuidigeStamboomDiensten();
        d.Conversie = [&omgezet](const QString&) {
            omgezet = true;
            return false;
        };
        ZetStamboomDiensten(d);

        nsStirwen::ReadOnlyChoice = true;
        nsStirwen::ReadOnlyMode = true;
        const QStringList voor = Afdruk(map);
        m_meldingen.clear();
        EXPECT_FALSE(BestandOpenen::OpenBestand(Venster(), pad, true));
        EXPECT_EQ(Afdruk(map), voor);
        EXPECT_FALSE(omgezet);
        EXPECT_TRUE(m_meldingen.contains(QStringLiteral(
            "Deze stamboom heeft een oud formaat en kan alleen worden omgezet als hij niet alleen-lezen wordt geopend")))
            << m_meldingen.join(u'\n').toStdString();

        // Opened for writing, the tree goes on to its conversion under the new extension.
        nsStirwen::ReadOnlyChoice = false;
        nsStirwen::ReadOnlyMode = false;
        EXPECT_FALSE(BestandOpenen::OpenBestand(Venster(), pad, true));
        EXPECT_TRUE(omgezet);
        EXPECT_TRUE(QFileInfo::exists(map + QStringLiteral("/Familie.stwf")));
    }
}

} // namespace

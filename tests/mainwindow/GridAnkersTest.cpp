/*
 * Checks how the text of a link in a grid becomes a decision: open a web address, open a file, go
 * to a person, or refuse. The file cases run on real folders and symbolic links, because their
 * outcome depends on what exists and where a link ends. A Mappen value goes to Beslis together
 * with the text and names the folders that files may come from. Person numbers and the replacing
 * of placeholders are tested without any folders on disk.
 */
#include "mainwindow/GridAnkers.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using GridAnkers::Soort;

// A tree's material folder and one alias folder, with files inside and a
// folder beside them that no link may reach.
class GridAnkersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_materiaal = m_dir.MakeDir(QStringLiteral("boom/materiaal"));
        m_alias = m_dir.MakeDir(QStringLiteral("boom/archief"));
        m_buiten = m_dir.MakeDir(QStringLiteral("elders"));
        m_dir.Write(QStringLiteral("boom/materiaal/foto.jpg"), "jpg");
        m_dir.Write(QStringLiteral("boom/materiaal/sub/akte.pdf"), "pdf");
        m_dir.Write(QStringLiteral("boom/archief/brief.txt"), "brief");
        m_dir.Write(QStringLiteral("boom/materiaal/start.exe"), "MZ");
        m_dir.Write(QStringLiteral("elders/geheim.txt"), "geheim");
        const QString script = m_dir.Write(QStringLiteral("boom/materiaal/opruimen"), "#!/bin/sh\n");
        // This file has no extension, so the executable bit is the one thing by which it can be
        // recognised as a program.
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        // QFile::link takes the target first and the new name second. A link that could not be
        // made must stop the test: its case would otherwise be refused merely because the file
        // does not exist.
        ASSERT_TRUE(QFile::link(m_dir.FilePath(QStringLiteral("elders/geheim.txt")),
                                m_materiaal + QStringLiteral("/naar-buiten.txt")));
        ASSERT_TRUE(QFile::link(m_buiten, m_materiaal + QStringLiteral("/map-buiten")));
        ASSERT_TRUE(QFile::link(m_materiaal + QStringLiteral("/foto.jpg"), m_alias + QStringLiteral("/kopie.jpg")));
        m_mappen.materiaal = m_materiaal;
        // The index is one less than the number in the placeholder, so this folder answers to
        // $STIRWEN2. The other aliases stay empty.
        m_mappen.alias[1] = m_alias;
    }

    // Follows symbolic links, also those in the path of the temporary folder itself, and gives an
    // empty text for a file that does not exist.
    QString Echt(const QString& pad) const { return QFileInfo(pad).canonicalFilePath(); }

    TempDir m_dir;
    QString m_materiaal, m_alias, m_buiten;
    GridAnkers::Mappen m_mappen;
};

TEST_F(GridAnkersTest, OnlyWebAddressesAndHarmlessFilesInsideTheTreesFoldersOpen)
{
    const struct
    {
        QString anker;
        Soort soort;
        QString doel; // the file's path, or the address
    } gevallen[] = {
        {QStringLiteral("http://example.org/stamboom?id=3"), Soort::Adres, QStringLiteral("http://example.org/stamboom?id=3")},
        {QStringLiteral("HTTPS://example.org/a%20b"), Soort::Adres, QStringLiteral("https://example.org/a%20b")},
        {QStringLiteral("https://"), Soort::Geweigerd, {}},
        {QStringLiteral("javascript:alert(1)"), Soort::Geweigerd, {}},
        {QStringLiteral("JavaScript:alert(1)"), Soort::Geweigerd, {}},
        {QStringLiteral("mailto:iemand@example.org"), Soort::Geweigerd, {}},
        {QStringLiteral("smb://server/share/foto.jpg"), Soort::Geweigerd, {}},
        {QStringLiteral("$MATERIAAL/foto.jpg"), Soort::Bestand, m_materiaal + QStringLiteral("/foto.jpg")},
        {QStringLiteral("$materiaal\\sub\\akte.pdf"), Soort::Bestand, m_materiaal + QStringLiteral("/sub/akte.pdf")},
        {QStringLiteral("foto.jpg"), Soort::Bestand, m_materiaal + QStringLiteral("/foto.jpg")},
        {QStringLiteral("$Stirwen2/brief.txt"), Soort::Bestand, m_alias + QStringLiteral("/brief.txt")},
        {QStringLiteral("file://") + m_materiaal + QStringLiteral("/foto.jpg"), Soort::Bestand,
         m_materiaal + QStringLiteral("/foto.jpg")},
        // Outside the folders, also by climbing or through a link.
        {m_dir.FilePath(QStringLiteral("elders/geheim.txt")), Soort::Geweigerd, {}},
        {QStringLiteral("file://") + m_dir.FilePath(QStringLiteral("elders/geheim.txt")), Soort::Geweigerd, {}},
        {QStringLiteral("$MATERIAAL/../../elders/geheim.txt"), Soort::Geweigerd, {}},
        {QStringLiteral("sub/../../../elders/geheim.txt"), Soort::Geweigerd, {}},
        {QStringLiteral("$MATERIAAL/naar-buiten.txt"), Soort::Geweigerd, {}},
        {QStringLiteral("$MATERIAAL/map-buiten/geheim.txt"), Soort::Geweigerd, {}},
        // A link inside that stays inside opens the file it points at.
        {QStringLiteral("$STIRWEN2/kopie.jpg"), Soort::Bestand, m_materiaal + QStringLiteral("/foto.jpg")},
        // Programs inside the folders: by extension or by the executable bit.
        {QStringLiteral("$MATERIAAL/start.exe"), Soort::Geweigerd, {}},
        {QStringLiteral("$MATERIAAL/opruimen"), Soort::Geweigerd, {}},
        // What is no existing file.
        {QStringLiteral("$MATERIAAL/sub"), Soort::Geweigerd, {}},
        {QStringLiteral("$MATERIAAL/weg.jpg"), Soort::Geweigerd, {}},
        {QStringLiteral("$STIRWEN3/brief.txt"), Soort::Geweigerd, {}}, // an empty alias names no folder
        {QString(), Soort::Geweigerd, {}},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.anker.toStdString());
        const GridAnkers::Besluit b = GridAnkers::Beslis(g.anker, m_mappen);
        EXPECT_EQ(b.soort, g.soort) << b.reden.toStdString();
        // Files are compared by their real path: kopie.jpg in the alias folder must yield foto.jpg
        // in the material folder. Addresses are compared as written in the table, and a refusal
        // must leave the target empty.
        const QString doel = g.soort == Soort::Bestand ? Echt(g.doel) : g.doel;
        EXPECT_EQ(b.doel, doel);
    }
}

TEST_F(GridAnkersTest, WithoutFoldersNoFileOpens)
{
    // Without folders even the full path of an existing file is refused, while a web address does
    // not depend on them.
    const GridAnkers::Mappen geen;
    EXPECT_EQ(GridAnkers::Beslis(m_materiaal + QStringLiteral("/foto.jpg"), geen).soort, Soort::Geweigerd);
    EXPECT_EQ(GridAnkers::Beslis(QStringLiteral("foto.jpg"), geen).soort, Soort::Geweigerd);
    EXPECT_EQ(GridAnkers::Beslis(QStringLiteral("https://example.org/"), geen).soort, Soort::Adres);
}

TEST(GridAnkers, WholeNumbersOtherThanZeroArePersons)
{
    const struct
    {
        const char* anker;
        std::uint32_t persoon;
    } gevallen[] = {
        {"12", 12},         {"0", 0},          {"000", 0},   {"007", 7},   {"4294967295", 4294967295u},
        {"4294967296", 0},  {"-3", 0},         {"+3", 0},    {" 12", 0},   {"12a", 0},
        {"", 0},            {"99999999999", 0},
    };
    // Empty folders keep files out of the outcome, so the texts here are judged as numbers alone.
    const GridAnkers::Mappen geen;
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.anker);
        const QString anker = QString::fromLatin1(g.anker);
        EXPECT_EQ(GridAnkers::PersoonNummer(anker), g.persoon);
        const GridAnkers::Besluit b = GridAnkers::Beslis(anker, geen);
        // Zero means no person. 4294967295 still fits in 32 bits and is accepted; one more must
        // give 0 and not wrap round to a low number. Leading zeros are allowed, so 007 is person
        // 7, but signs and spaces are not.
        EXPECT_EQ(b.soort == Soort::Persoon, g.persoon != 0);
        EXPECT_EQ(b.persoon, g.persoon);
    }
}

TEST(GridAnkers, PlaceholdersAreReplacedWithoutRegardToCase)
{
    GridAnkers::Mappen mappen;
    mappen.materiaal = QStringLiteral("/m");
    for (int i = 0; i < 4; ++i)
        mappen.alias[i] = QStringLiteral("/a%1").arg(i + 1);
    // The replacing is purely textual: $MATERIAAL/$STIRWEN2 becomes /m//a2, double slash included.
    // There are four aliases, so $STIRWEN5 stays as it is.
    const std::pair<const char*, const char*> gevallen[] = {
        {"$MATERIAAL/x", "/m/x"},
        {"$materiaal/x", "/m/x"},
        {"$MATERIAAL/$STIRWEN2", "/m//a2"},
        {"$stirwen1;$Stirwen3;$STIRWEN4", "/a1;/a3;/a4"},
        {"$STIRWEN5/x", "$STIRWEN5/x"},
        {"geen", "geen"},
    };
    for (const auto& [anker, verwacht] : gevallen)
        EXPECT_EQ(GridAnkers::Uitwerken(QString::fromLatin1(anker), mappen), QString::fromLatin1(verwacht)) << anker;
}

} // namespace

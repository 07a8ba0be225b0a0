// The media lists of a person: the filters by kind and publish flag, the class
// of each object, the person's order, stored names that lead out of the
// material folder, and the fallback to the tree's folder.

#include "media/MemoList.h"

#include "Beelden.h"
#include "MateriaalBoom.h"
#include "base/DeveloperLog.h"

#include <QFile>

#include <algorithm>
#include <typeinfo>

namespace {

// Fills media lists of a person from a small tree on disk and compares them with the expected
// objects. The base fixture supplies the tree and its material folder. A test adds records with
// Materiaal, fills a MemoList through one of its three fill methods and turns it into "class:file"
// strings with Inhoud. Meanwhile the developer log is diverted into a string list, so a test can
// also demand silence or exactly one line for a refused name.
class MemoListTest : public MateriaalBoom
{
protected:
    void SetUp() override
    {
        MateriaalBoom::SetUp();
        // The call hands back the writer that was in place, which TearDown needs. The lambda holds
        // this, so it must be taken out again before the fixture is destroyed.
        vorige = ZetDeveloperLogWriter([this](const QString& label, const QString& tekst) {
            log << label + QStringLiteral(": ") + tekst;
        });
    }
    void TearDown() override
    {
        ZetDeveloperLogWriter(vorige);
        MateriaalBoom::TearDown();
    }

    // Each object as "class:file".
    static QStringList Inhoud(const MemoList& lijst)
    {
        QStringList uit;
        for (std::int32_t i = 0; i < lijst.Count(); ++i) {
            const Memo* m = lijst.At(i);
            // typeid on the dereferenced pointer gives the dynamic class, and the comparison is
            // exact: an object of a class derived from MemoPhoto would come out as "memo", not
            // "foto".
            const char* klasse = typeid(*m) == typeid(MemoPhoto)   ? "foto"
                                 : typeid(*m) == typeid(MemoText)  ? "tekst"
                                 : typeid(*m) == typeid(MemoMovie) ? "film"
                                 : typeid(*m) == typeid(MemoSound) ? "geluid"
                                                                   : "memo";
            uit << QString::fromLatin1(klasse) + u':' + m->Bestandsnaam();
        }
        return uit;
    }

    QStringList log;
    DeveloperLogWriter vorige;
};

TEST_F(MemoListTest, TheFillsFilterByKindAndPublishFlag)
{
    Materiaal(1, "a.jpg", MediaAfbeelding, true, "A", {{1, true}});
    // The fourth argument is true here but the link's flag is false, and b.jpg lands among the
    // unpublished: the link's flag decides.
    Materiaal(2, "b.jpg", MediaAfbeelding, true, "B", {{1, false}});
    Materiaal(3, "c.txt", MediaAnder, true, "", {{1, true}});
    Materiaal(4, "d.avi", MediaFilm, true, "", {{1, true}});
    Materiaal(5, "e.wav", MediaGeluid, false, "", {{1, false}});
    // Neither this kind nor the 9 below yields an object in any of the fills, and the empty log at
    // the end shows that they are passed over silently. As a filter, the same MediaNietBepaald
    // means every kind.
    Materiaal(6, "f.xyz", MediaNietBepaald, true, "", {{1, true}});
    Materiaal(7, "g.jpg", 9, true, "", {{1, true}});
    const struct
    {
        const char* naam;
        int vul; // 0 Vul, 1 VulMemo, 2 VulAlles
        std::int32_t soort;
        bool publiceren;
        QStringList inhoud;
    } gevallen[] = {
        {"published photos", 0, MediaAfbeelding, true, {"foto:a.jpg"}},
        {"photos not published", 0, MediaAfbeelding, false, {"foto:b.jpg"}},
        {"published, every kind", 0, MediaNietBepaald, true, {"foto:a.jpg", "tekst:c.txt", "film:d.avi"}},
        {"texts", 0, MediaAnder, true, {"tekst:c.txt"}},
        {"sounds not published", 0, MediaGeluid, false, {"geluid:e.wav"}},
        {"plain, every kind", 1, MediaNietBepaald, true, {"memo:a.jpg", "memo:c.txt", "memo:d.avi"}},
        {"plain, not published", 1, MediaNietBepaald, false, {"memo:b.jpg", "memo:e.wav"}},
        {"all", 2, 0, false, {"memo:a.jpg", "memo:b.jpg", "memo:c.txt", "memo:d.avi", "memo:e.wav"}},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        MemoList lijst(boom.get());
        if (g.vul == 0) lijst.Vul(1, g.soort, g.publiceren);
        if (g.vul == 1) lijst.VulMemo(1, g.soort, g.publiceren);
        if (g.vul == 2) lijst.VulAlles(1);
        EXPECT_EQ(Inhoud(lijst), g.inhoud);
    }
    // The description is the link's; the folder the material folder.
    MemoList fotos(boom.get());
    fotos.Vul(1, MediaAfbeelding, true);
    ASSERT_EQ(fotos.Count(), 1);
    EXPECT_EQ(fotos.Eerste()->Omschrijving(), QStringLiteral("A"));
    EXPECT_EQ(fotos.Eerste()->Map(), materiaal.Path() + u'/');
    // Another person has none; Wis empties, also twice.
    MemoList leeg(boom.get());
    leeg.Vul(2, MediaNietBepaald, true);
    EXPECT_EQ(leeg.Count(), 0);
    fotos.Wis();
    fotos.Wis();
    EXPECT_EQ(fotos.Count(), 0);
    EXPECT_EQ(fotos.Eerste(), nullptr);
    EXPECT_TRUE(log.isEmpty()) << log.join(u'\n').toStdString();
}

TEST_F(MemoListTest, NamesLeadingOutOfTheMaterialFolderGiveNoObject)
{
    TempDir buiten;
    const QString geheim = buiten.Write(QStringLiteral("x.jpg"), beelden::Jpeg(30, 20));
    // The target is a real, readable picture. A file that is merely missing still gets an object,
    // as the next test shows, so absence from the list means the name was refused.
    ASSERT_TRUE(QFile::link(geheim, materiaal.FilePath(QStringLiteral("link.jpg"))));
    ASSERT_TRUE(QFile::link(buiten.Path(), materiaal.FilePath(QStringLiteral("uit"))));
    materiaal.Write(QStringLiteral("goed.jpg"), beelden::Jpeg(8, 8));
    // Besides plain climbing, the names cover a link to a file, a linked folder halfway the path,
    // and a path that enters a, returns, and then climbs one level above the material folder.
    const char* const slecht[] = {"..\\..\\x.jpg", "/etc/passwd", "link.jpg", "uit\\x.jpg", "C:\\x.jpg", "a\\..\\..\\x.jpg"};
    std::int32_t nummer = 1;
    for (const char* naam : slecht) Materiaal(nummer++, naam, MediaAfbeelding, true, "", {{1, true}});
    Materiaal(nummer++, "goed.jpg", MediaAfbeelding, true, "", {{1, true}});
    MemoList lijst(boom.get());
    lijst.Vul(1, MediaAfbeelding, true);
    EXPECT_EQ(Inhoud(lijst), QStringList{QStringLiteral("foto:goed.jpg")});
    // The space before the name matters: "..\..\x.jpg" is also the tail of "a\..\..\x.jpg", so
    // without it the first name would be counted twice.
    for (const char* naam : slecht)
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [&](const QString& regel) { return regel.endsWith(u' ' + QString::fromLatin1(naam)); }),
                  1)
            << naam << "\n"
            << log.join(u'\n').toStdString();
    for (const QString& regel : log) EXPECT_TRUE(regel.startsWith(QStringLiteral("MemoList::Vul: ")));
    EXPECT_EQ(lijst.Eerste()->Breedte(), 8);
}

TEST_F(MemoListTest, AFileNotInItsFolderIsReadFromTheTreesFolderUnderItsBareName)
{
    const QString boommap = boom->Map();
    WriteFileBytes(boommap + QStringLiteral("b.jpg"), beelden::Jpeg(12, 9));
    // A link in the tree's folder is not followed out of it.
    TempDir buiten;
    ASSERT_TRUE(QFile::link(buiten.Write(QStringLiteral("c.jpg"), beelden::Jpeg(50, 50)),
                            boommap + QStringLiteral("c.jpg")));
    Materiaal(1, "sub\\b.jpg", MediaAfbeelding, true, "", {{1, true}});
    Materiaal(2, "sub\\c.jpg", MediaAfbeelding, true, "", {{1, true}});
    MemoList lijst(boom.get());
    lijst.Vul(1, MediaAfbeelding, true);
    ASSERT_EQ(lijst.Count(), 2);
    // Map keeps the folder the stored name points to, while OpenMap tells where the file was
    // really found. Width 12 proves that the copy in the tree's folder was read.
    EXPECT_EQ(lijst.At(0)->Map(), materiaal.Path() + QStringLiteral("/sub/"));
    EXPECT_EQ(lijst.At(0)->OpenMap(), boommap);
    EXPECT_EQ(lijst.At(0)->Breedte(), 12);
    // Following the link would give 50. The 100 is the answer for a picture that could not be
    // loaded; the object itself stays in the list.
    EXPECT_EQ(lijst.At(1)->Breedte(), 100);
    EXPECT_FALSE(lijst.At(1)->Geladen());
}

} // namespace

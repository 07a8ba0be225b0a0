// The media objects without a tree: picture kinds, export names, loading the
// size from the header, both exports and both preparations, distinct names for
// different files, and hostile pictures that are refused and logged.

#include "media/Memo.h"

#include "Beelden.h"
#include "base/DeveloperLog.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Creates media objects directly on files in a temporary source folder and checks what they report
// and what they write to a second temporary folder. Pictures are generated by the beelden helpers
// at known sizes, so a test can recognise a file by its width or its exact bytes. The usual path
// is Bron to write a source, a MemoPhoto or Memo on its path, one export or preparation, and then
// Exportnaam together with the listing from Uitvoer. Log lines are collected as well, because a
// missing file must stay silent while an unreadable one must be reported.
class MemoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda writes into this fixture's log, so the previous writer is kept and put back
        // in TearDown; otherwise later log calls would reach a destroyed object.
        vorige = ZetDeveloperLogWriter([this](const QString& label, const QString& tekst) {
            log << label + QStringLiteral(": ") + tekst;
        });
    }
    void TearDown() override { ZetDeveloperLogWriter(vorige); }

    QString Bron(const QString& naam, const QByteArray& bytes) { return bron.Write(naam, bytes); }
    // Hidden and system entries are included so that a leftover dot file or a dangling link also
    // shows up and fails the comparison. Folders are not listed.
    QStringList Uitvoer() const { return QDir(uit.Path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    bool Gelogd(const QString& label, const QString& deel) const
    {
        // Label and part must occur in the same line; two lines that each hold one of them do not
        // count.
        for (const QString& regel : log)
            if (regel.startsWith(label) && regel.contains(deel)) return true;
        return false;
    }

    TempDir bron;
    TempDir uit;
    QStringList log;
    DeveloperLogWriter vorige;
};

TEST(MaakExportNaam, OnlyLettersDigitsDotsAndHyphensRemainInLowerCase)
{
    // Each refused character becomes one underscore, without merging: in "Page (1920)" the space
    // and the bracket give two, and " & " gives three. Accented letters count as letters and are
    // lowered too. Path separators and the colon are replaced but dots stay, so "..\x/y:z" ends as
    // the single name ".._x_y_z".
    const struct
    {
        const char16_t* in;
        const char16_t* uit;
    } gevallen[] = {
        {u"Album Page (1920).JPG", u"album_page__1920_.jpg"},
        {u"Scan 01.BMP", u"scan_01.bmp"},
        {u"brief.PDF", u"brief.pdf"},
        {u"a-b.c.d", u"a-b.c.d"},
        {u"Één & twee.png", u"één___twee.png"},
        {u"..\\x/y:z", u".._x_y_z"},
        {u"", u""},
    };
    for (const auto& g : gevallen)
        EXPECT_EQ(Memo::MaakExportNaam(QString::fromUtf16(g.in)), QString::fromUtf16(g.uit)) << QString::fromUtf16(g.in).toStdString();
}

TEST(AfbeeldingSoort, TheExtensionDecidesWithoutRegardToCase)
{
    // Just the last extension of the last path part counts: "map.jpg/a" has none, and "a.jpg.txt"
    // is judged as txt.
    const struct
    {
        const char* naam;
        std::int32_t soort;
    } gevallen[] = {
        {"a.bmp", AfbeeldingBitmap}, {"a.BMP", AfbeeldingBitmap}, {"a.jpg", AfbeeldingJpeg},
        {"a.JPEG", AfbeeldingJpeg},  {"a.gif", AfbeeldingGif},    {"a.png", AfbeeldingAnder},
        {"a.Tif", AfbeeldingAnder},  {"a.psp", AfbeeldingAnder},  {"a.pdf", AfbeeldingGeen},
        {"a", AfbeeldingGeen},       {"map.jpg/a", AfbeeldingGeen}, {"a.jpg.txt", AfbeeldingGeen},
    };
    for (const auto& g : gevallen) EXPECT_EQ(AfbeeldingSoortVan(QString::fromLatin1(g.naam)), g.soort) << g.naam;
}

// What each export or preparation gives for a file, as photo and as material.
enum class Bewerking { Exprt, Voorbereiden, Origineel, MatExport, MatVoorbereiden, MatOrigineel };

// One row of the table below. The flag gelijk is looked at only when a written file is expected.
struct ExportGeval
{
    const char* naam;
    Bewerking bewerking;
    const char* exportnaam;  // expected; "" none
    const char* geschreven;  // the file in the output folder; "" none
    bool gelijk;             // it holds the source's bytes (else a converted JPEG)
};

// The names mix upper and lower case so that the three ways of naming can be told apart. For "Scan
// 01.BMP" an export converts and gives scan_01.jpg, Voorbereiden gives scan_01.bmp without
// writing, and VoorbereidenOrigineel keeps the name untouched. A PDF is no picture, so the photo
// methods leave the export name empty, whereas the material methods accept it and copy its bytes.
const ExportGeval kExports[] = {
    {"Scan 01.BMP", Bewerking::Exprt, "scan_01.jpg", "scan_01.jpg", false},
    {"Scan 01.BMP", Bewerking::Voorbereiden, "scan_01.bmp", "", false},
    {"Scan 01.BMP", Bewerking::Origineel, "Scan 01.BMP", "", false},
    {"Scan 01.BMP", Bewerking::MatExport, "scan_01.jpg", "scan_01.jpg", false},
    {"brief.PDF", Bewerking::Exprt, "", "", false},
    {"brief.PDF", Bewerking::Voorbereiden, "", "", false},
    {"brief.PDF", Bewerking::Origineel, "", "", false},
    {"brief.PDF", Bewerking::MatExport, "brief.pdf", "brief.pdf", true},
    {"brief.PDF", Bewerking::MatVoorbereiden, "brief.pdf", "", false},
    {"brief.PDF", Bewerking::MatOrigineel, "brief.PDF", "", false},
    {"Kaart.GIF", Bewerking::Exprt, "kaart.gif", "kaart.gif", true},
    {"Kaart.GIF", Bewerking::MatExport, "kaart.gif", "kaart.gif", true},
    {"Foto 2.jpg", Bewerking::Exprt, "foto_2.jpg", "foto_2.jpg", true},
    {"Foto 2.jpg", Bewerking::Voorbereiden, "foto_2.jpg", "", false},
};

TEST_F(MemoTest, ExportsAndPreparationsFollowTheKind)
{
    const std::map<QString, QByteArray> bestanden = {
        {QStringLiteral("Scan 01.BMP"), beelden::Bmp(12, 7)},
        {QStringLiteral("brief.PDF"), QByteArray("%PDF-1.4 brief")},
        {QStringLiteral("Kaart.GIF"), beelden::Gif(1, 1)},
        {QStringLiteral("Foto 2.jpg"), beelden::Jpeg(20, 10)},
    };
    for (const auto& [naam, bytes] : bestanden) Bron(naam, bytes);
    for (const ExportGeval& g : kExports) {
        SCOPED_TRACE(testing::Message() << g.naam << " " << int(g.bewerking));
        // Several rows produce the same file name, and others expect an empty folder, so what an
        // earlier row wrote has to go first. The object is new for each row as well, because one
        // object exports a single time.
        for (const QString& f : Uitvoer()) QFile::remove(uit.FilePath(f));
        const QString naam = QString::fromLatin1(g.naam);
        MemoPhoto m(nullptr, bron.FilePath(naam), QStringLiteral("titel"));
        switch (g.bewerking) {
        case Bewerking::Exprt: m.exprt(uit.Path()); break;
        case Bewerking::Voorbereiden: m.Voorbereiden(); break;
        case Bewerking::Origineel: m.VoorbereidenOrigineel(); break;
        case Bewerking::MatExport: m.MateriaalExporteren(uit.Path()); break;
        case Bewerking::MatVoorbereiden: m.MateriaalVoorbereiden(); break;
        case Bewerking::MatOrigineel: m.MateriaalVoorbereidenOrigineel(); break;
        }
        EXPECT_EQ(m.Exportnaam(), QString::fromLatin1(g.exportnaam));
        const QString geschreven = QString::fromLatin1(g.geschreven);
        EXPECT_EQ(Uitvoer(), geschreven.isEmpty() ? QStringList() : QStringList{geschreven});
        // Preparations and refused files end here: they have a name at most, and there is no
        // content to compare.
        if (geschreven.isEmpty()) continue;
        const QByteArray inhoud = uit.Read(geschreven);
        if (g.gelijk) {
            EXPECT_EQ(inhoud, bestanden.at(naam));
        } else {
            // A JPEG of the bitmap's size.
            ASSERT_GE(inhoud.size(), 3);
            // These bytes open a JPEG stream. Reading the size back then shows that the picture
            // was really converted; 12 by 7 can be fixed here because the bitmap is the one source
            // that is converted.
            EXPECT_EQ(inhoud.left(3), QByteArray::fromHex("FFD8FF"));
            MemoPhoto terug(nullptr, uit.FilePath(geschreven), QString());
            EXPECT_EQ(terug.Breedte(), 12);
            EXPECT_EQ(terug.Hoogte(), 7);
        }
    }
}

TEST_F(MemoTest, SizesComeFromTheHeaderAndAMissingFileAnswers100)
{
    Bron(QStringLiteral("a.jpg"), beelden::Jpeg(64, 48));
    Bron(QStringLiteral("b.bmp"), beelden::Bmp(30, 20));
    Bron(QStringLiteral("c.gif"), beelden::Gif(9, 5));
    Bron(QStringLiteral("d.png"), beelden::Png(40, 3));
    // JPEG content under another name is read by the JPEG reader all the same.
    Bron(QStringLiteral("e.png"), beelden::Jpeg(8, 6));
    const struct
    {
        const char* naam;
        int breedte, hoogte;
        bool geladen;
    } gevallen[] = {{"a.jpg", 64, 48, true}, {"b.bmp", 30, 20, true}, {"c.gif", 9, 5, true},
                    {"d.png", 40, 3, true},  {"e.png", 8, 6, true},   {"weg.jpg", 100, 100, false}};
    // The size is asked before Geladen, so the flag is checked after the object has had reason to
    // load. The missing weg.jpg answers 100 by 100 and stays unloaded.
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        MemoPhoto m(nullptr, bron.FilePath(QString::fromLatin1(g.naam)), QString());
        EXPECT_EQ(m.Breedte(), g.breedte);
        EXPECT_EQ(m.Hoogte(), g.hoogte);
        EXPECT_EQ(m.Geladen(), g.geladen);
    }
    // A file that is not there is no error: nothing is logged for weg.jpg, unlike the unreadable
    // files in the next test.
    EXPECT_TRUE(log.isEmpty()) << log.join(u'\n').toStdString();
    // Objects that are no photo answer -1.
    MemoText tekst(nullptr, bron.FilePath(QStringLiteral("a.jpg")));
    MemoMovie film(nullptr, bron.FilePath(QStringLiteral("a.jpg")));
    MemoSound geluid(nullptr, bron.FilePath(QStringLiteral("weg.mp3")));
    // The list type is spelled out because the three addresses have different pointer types, from
    // which no common element type could be deduced.
    for (Memo* m : std::initializer_list<Memo*>{&tekst, &film, &geluid}) {
        EXPECT_EQ(m->Hoogte(), -1);
        EXPECT_EQ(m->Breedte(), -1);
        EXPECT_TRUE(m->Omschrijving().isEmpty());
    }
}

TEST_F(MemoTest, HostilePicturesAreRefusedLoggedAndStillCopied)
{
    // Large enough that half of it lies in the picture data, past the header.
    const QByteArray jpeg = beelden::Jpeg(400, 300);
    // The half JPEG still has its whole header, so it answers 400 by 300 without a log line; cut
    // to 20 bytes it has lost the size and falls back to 100. The giant pictures carry a readable
    // size that is refused. The TIFF bytes are given with length 11 because the zero byte inside
    // would otherwise end them after three. The SVG shows that content of another type is not
    // accepted under a picture's name, although a JPEG named png is.
    const struct
    {
        const char* naam;
        QByteArray bytes;
        // The start of the expected log line, or empty when nothing may be logged.
        const char* label;
        int breedte, hoogte; // the answer
    } gevallen[] = {
        {"kop.jpg", jpeg.left(20), "MemoPhoto::load (3)", 100, 100},
        {"afgebroken.jpg", jpeg.left(jpeg.size() / 2), "", 400, 300},
        {"reus.jpg", beelden::JpegMetMaat(60000, 60000), "MemoPhoto::load (3)", 100, 100},
        {"bom.png", beelden::Png(100000, 100000), "MemoPhoto::load (2)", 100, 100},
        {"reus.gif", beelden::Gif(60000, 60000), "MemoPhoto::load (4)", 100, 100},
        {"leeg.bmp", QByteArray(), "MemoPhoto::load (1)", 100, 100},
        {"onzin.tif", QByteArray("II*\0garbage", 11), "MemoPhoto::load (2)", 100, 100},
        {"tekening.png", QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>"),
         "MemoPhoto::load (2)", 100, 100},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // Cleared for each row, since the count below must concern this file alone.
        log.clear();
        const QString naam = QString::fromLatin1(g.naam);
        const QString pad = Bron(naam, g.bytes);
        MemoPhoto m(nullptr, pad, QString());
        EXPECT_EQ(m.Breedte(), g.breedte);
        EXPECT_EQ(m.Hoogte(), g.hoogte);
        const QString label = QString::fromLatin1(g.label);
        if (label.isEmpty()) {
            EXPECT_TRUE(log.isEmpty());
        } else {
            // Logged once, naming the file, however often asked.
            EXPECT_EQ(log.size(), 1) << log.join(u'\n').toStdString();
            EXPECT_TRUE(Gelogd(label, pad)) << log.join(u'\n').toStdString();
        }
        // The export copies it as it is; a BMP that cannot be read, which
        // would have to be converted, exports nothing.
        m.exprt(uit.Path());
        // The output folder is not emptied between rows. That works because the export names
        // differ, so none of them gets a number added.
        if (AfbeeldingSoortVan(naam) == AfbeeldingBitmap) {
            EXPECT_TRUE(m.Exportnaam().isEmpty());
            continue;
        }
        EXPECT_EQ(m.Exportnaam(), Memo::MaakExportNaam(naam));
        EXPECT_EQ(uit.Read(m.Exportnaam()), g.bytes);
    }
    EXPECT_FALSE(uit.Exists(QStringLiteral("leeg.jpg")));
    EXPECT_FALSE(uit.Exists(QStringLiteral("leeg.bmp")));
}

TEST_F(MemoTest, AnObjectExportsOnceAndTheSameFileIsWrittenOnce)
{
    Bron(QStringLiteral("A.jpg"), beelden::Jpeg(10, 10));
    TempDir tweede;
    MemoPhoto m(nullptr, bron.FilePath(QStringLiteral("A.jpg")), QString());
    // The first export settles the object. The two calls after it, to another folder and through
    // the other export method, neither write there nor change the name.
    m.exprt(uit.Path());
    m.exprt(tweede.Path());
    m.MateriaalExporteren(tweede.Path());
    EXPECT_EQ(m.Exportnaam(), QStringLiteral("a.jpg"));
    EXPECT_EQ(Uitvoer(), QStringList{QStringLiteral("a.jpg")});
    EXPECT_TRUE(QDir(tweede.Path()).entryList(QDir::Files).isEmpty());
    // A second object of the same file (another page) finds its export in place.
    MemoPhoto n(nullptr, bron.FilePath(QStringLiteral("A.jpg")), QString());
    // The name a.jpg is taken, but by the same content, so it is reused instead of moving on to
    // a_2.jpg. The plain Memo below reaches the same file through the material export.
    n.exprt(uit.Path());
    EXPECT_EQ(n.Exportnaam(), QStringLiteral("a.jpg"));
    Memo materiaal(nullptr, bron.FilePath(QStringLiteral("A.jpg")), QString());
    materiaal.MateriaalExporteren(uit.Path());
    EXPECT_EQ(materiaal.Exportnaam(), QStringLiteral("a.jpg"));
    EXPECT_EQ(Uitvoer(), QStringList{QStringLiteral("a.jpg")});
}

TEST_F(MemoTest, DifferentFilesWithOneExportNameGetDistinctNames)
{
    // The widths differ by one pixel so that the three files have different bytes; equal bytes
    // would count as the same file and share one name.
    const QByteArray een = beelden::Jpeg(10, 10), twee = beelden::Jpeg(11, 10), drie = beelden::Jpeg(12, 10);
    Bron(QStringLiteral("Album (1).jpg"), een);
    Bron(QStringLiteral("Album [1].jpg"), twee);
    Bron(QStringLiteral("sub/Album {1}.jpg"), drie);
    // A file of the user's already in the output folder is not replaced.
    uit.Write(QStringLiteral("scan.jpg"), QByteArray("van de gebruiker"));
    Bron(QStringLiteral("Scan.bmp"), beelden::Bmp(5, 5));
    // Space, bracket, 1 and bracket turn into "album__1_" whichever brackets are used, so the
    // three albums compete for one name and get _2 and _3 in order of export. The fourth and fifth
    // rows export earlier files again through new objects and must find their own names back.
    // Scan.bmp wants scan.jpg after conversion, finds the user's file there and becomes
    // scan_2.jpg.
    const struct
    {
        const char* pad;
        const char* exportnaam;
    } gevallen[] = {{"Album (1).jpg", "album__1_.jpg"},     {"Album [1].jpg", "album__1__2.jpg"},
                    {"sub/Album {1}.jpg", "album__1__3.jpg"}, {"Album [1].jpg", "album__1__2.jpg"},
                    {"Album (1).jpg", "album__1_.jpg"},     {"Scan.bmp", "scan_2.jpg"}};
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.pad);
        MemoPhoto m(nullptr, bron.FilePath(QString::fromLatin1(g.pad)), QString());
        m.exprt(uit.Path());
        EXPECT_EQ(m.Exportnaam(), QString::fromLatin1(g.exportnaam));
    }
    EXPECT_EQ(uit.Read(QStringLiteral("album__1_.jpg")), een);
    EXPECT_EQ(uit.Read(QStringLiteral("album__1__2.jpg")), twee);
    EXPECT_EQ(uit.Read(QStringLiteral("album__1__3.jpg")), drie);
    EXPECT_EQ(uit.Read(QStringLiteral("scan.jpg")), QByteArray("van de gebruiker"));
    EXPECT_EQ(uit.Read(QStringLiteral("scan_2.jpg")).left(3), QByteArray::fromHex("FFD8FF"));
    // Three albums, the user's scan.jpg and scan_2.jpg: the repeated rows have added nothing.
    EXPECT_EQ(Uitvoer().size(), 5);
}

TEST_F(MemoTest, ALinkOrFolderInTheNamesPlaceIsPassedBy)
{
    TempDir buiten;
    const QString geheim = buiten.Write(QStringLiteral("geheim.jpg"), QByteArray("geheim"));
    // Writing to a.jpg would go through this link and overwrite the file outside. With a folder at
    // a_2.jpg the second choice is blocked too, which leaves a_3.jpg.
    ASSERT_TRUE(QFile::link(geheim, uit.FilePath(QStringLiteral("a.jpg"))));
    uit.MakeDir(QStringLiteral("a_2.jpg"));
    const QByteArray bytes = beelden::Jpeg(10, 10);
    Bron(QStringLiteral("A.jpg"), bytes);
    MemoPhoto m(nullptr, bron.FilePath(QStringLiteral("A.jpg")), QString());
    m.exprt(uit.Path());
    EXPECT_EQ(m.Exportnaam(), QStringLiteral("a_3.jpg"));
    EXPECT_EQ(uit.Read(QStringLiteral("a_3.jpg")), bytes);
    // The target still has its old content, so nothing was written through the link.
    EXPECT_EQ(ReadFileBytes(geheim), QByteArray("geheim"));
}

TEST_F(MemoTest, AMissingFileStillGetsItsNameButNoFile)
{
    MemoPhoto foto(nullptr, bron.FilePath(QStringLiteral("Weg.JPG")), QString());
    // The name follows from the path alone and is given even though there is nothing to copy. A
    // bitmap differs: its name depends on a conversion that must succeed, so below it stays empty.
    foto.exprt(uit.Path());
    EXPECT_EQ(foto.Exportnaam(), QStringLiteral("weg.jpg"));
    Memo materiaal(nullptr, bron.FilePath(QStringLiteral("Weg.doc")), QString());
    materiaal.MateriaalExporteren(uit.Path());
    EXPECT_EQ(materiaal.Exportnaam(), QStringLiteral("weg.doc"));
    // A missing bitmap converts nothing.
    MemoPhoto bmp(nullptr, bron.FilePath(QStringLiteral("Weg.bmp")), QString());
    bmp.exprt(uit.Path());
    EXPECT_TRUE(bmp.Exportnaam().isEmpty());
    EXPECT_TRUE(Uitvoer().isEmpty());
    EXPECT_TRUE(log.isEmpty()) << log.join(u'\n').toStdString();
}

TEST_F(MemoTest, NamesAndFoldersOfThePath)
{
    // No file is created at this path; the names and the folder are derived from the string. Map
    // ends with a slash, so a file name can be appended directly.
    const QString pad = bron.FilePath(QStringLiteral("sub/Foto 1.jpg"));
    Memo m(nullptr, pad, QStringLiteral("Oma"));
    EXPECT_EQ(m.Bestandsnaam(), QStringLiteral("Foto 1.jpg"));
    EXPECT_EQ(m.Map(), bron.FilePath(QStringLiteral("sub")) + u'/');
    EXPECT_EQ(m.Omschrijving(), QStringLiteral("Oma"));
    // Until an export or a preparation has run there is no export name and the object does not
    // count as prepared.
    EXPECT_TRUE(m.Exportnaam().isEmpty());
    EXPECT_FALSE(m.Voorbereid());
}

} // namespace

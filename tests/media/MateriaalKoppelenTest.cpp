// Linking files to a person and unlinking them, the order numbers the link and
// order commands give, the publish flag over several links, and files from
// outside the material folder (copies, moves, links to the folder itself, a
// failed copy, a duplicate link).

#include "media/MateriaalKoppelen.h"

#include "MateriaalBoom.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomOpslag.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

using Media::Verplaatsing;

// Adds to the tree a second folder, buiten, for files from outside the material folder, and a hulp
// that records what the code under test asks and reports. The tests read the outcome back from the
// tree through Lijst, Paden and Volgorden, for person 1 unless told otherwise.
class MateriaalKoppelenTest : public MateriaalBoom
{
protected:
    std::vector<ARCHIVE> Lijst(std::uint32_t persoon = 1)
    {
        std::vector<ARCHIVE> lijst;
        boom->GetMateriaal(persoon, LinkSoortPersoon, lijst);
        return lijst;
    }
    // The stored path of each item, in order.
    QStringList Paden(std::uint32_t persoon = 1)
    {
        QStringList uit;
        for (const ARCHIVE& a : Lijst(persoon)) uit << boom->Tekstbestand(stwf::MateriaalTekst)->Tekst(a.Pad);
        return uit;
    }
    // Runs parallel to Paden: the number at an index belongs to the path at that index.
    std::vector<std::int32_t> Volgorden(std::uint32_t persoon = 1)
    {
        std::vector<std::int32_t> uit;
        for (const ARCHIVE& a : Lijst(persoon)) uit.push_back(a.Volgorde);
        return uit;
    }
    // Ends in a slash, as SetUp stores it.
    QString Map() const { return nsStamboomSettings::Settings().Path; }
    // A file in the material folder.
    QString Binnen(const QString& naam) { return materiaal.Write(naam, naam.toUtf8()); }
    // Links the files of the material folder one by one, each last.
    void KoppelReeks(const QStringList& namen)
    {
        // The list is read again for each file, so size - 1 is the index of the last item, and -1
        // while nothing is linked. Each file holds its own name as content, which lets tests see
        // whether it was overwritten. A failing ASSERT leaves this helper only, not the test that
        // called it.
        for (const QString& naam : namen) {
            const auto lijst = Lijst();
            const auto r = Media::BestandenKoppelen(*boom, 1, Map(), {Binnen(naam)}, Media::kKopie, lijst,
                                                    std::int32_t(lijst.size()) - 1, hulp);
            ASSERT_EQ(r.gekoppeld, 1) << naam.toStdString();
        }
    }

    // The first callback answers the question whether a target may be overwritten, the second
    // takes messages. They use members declared further down, which is fine because they run only
    // when called, after the fixture is complete.
    Media::KoppelHulp hulp{[this](const QString& doel) {
                               vragen << doel;
                               return overschrijven;
                           },
                           [this](const QString& melding) { meldingen << melding; }};
    QStringList vragen;
    QStringList meldingen;
    // The answer to each overwrite question. Since it is yes by default, a question that should
    // not be asked would pass unnoticed; tests that expect none check that vragen is empty.
    bool overschrijven = true;
    TempDir buiten;
};

TEST_F(MateriaalKoppelenTest, ThreeFilesAfterTheSecondOfFiveTakeConsecutiveNumbers)
{
    KoppelReeks({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    ASSERT_EQ(Volgorden(), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    // The current item is index 1, so the new files take 2, 3 and 4, and c, d and e move from 2,
    // 3, 4 to 5, 6, 7. The new index 2 points at the first file added.
    const auto r = Media::BestandenKoppelen(*boom, 1, Map(), {Binnen("x.jpg"), Binnen("y.jpg"), Binnen("z.jpg")},
                                            Media::kKopie, Lijst(), 1, hulp);
    EXPECT_EQ(r.gekoppeld, 3);
    EXPECT_TRUE(r.hernummerd);
    EXPECT_EQ(r.nieuweIndex, 2);
    EXPECT_EQ(Volgorden(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Paden(), (QStringList{"a.jpg", "b.jpg", "x.jpg", "y.jpg", "z.jpg", "c.jpg", "d.jpg", "e.jpg"}));
}

TEST_F(MateriaalKoppelenTest, TheFirstFileGetsZeroAndANewRecordWithKindTitleAndFlag)
{
    // An empty list goes with -1, no current item; numbering then starts at 0.
    const auto r = Media::BestandenKoppelen(*boom, 1, Map(), {Binnen("sub/Oma Jansen.png")}, Media::kKopie, {}, -1, hulp);
    EXPECT_EQ(r.gekoppeld, 1);
    EXPECT_EQ(r.nieuweIndex, 0);
    const auto lijst = Lijst();
    ASSERT_EQ(lijst.size(), 1u);
    EXPECT_EQ(lijst[0].Volgorde, 0);
    EXPECT_TRUE(lijst[0].Publiceren());
    EXPECT_EQ(lijst[0].Mediasoort, MediaAfbeelding);
    // A subfolder is kept in the stored path and nothing is copied.
    EXPECT_EQ(Paden(), QStringList{"sub\\Oma Jansen.png"});
    // The title is the file name without folder and extension.
    EXPECT_EQ(boom->Tekstbestand(stwf::MateriaalTekst)->Tekst(lijst[0].Titel), QStringLiteral("Oma Jansen"));
    EXPECT_FALSE(materiaal.Exists("Oma Jansen.png"));
    EXPECT_TRUE(vragen.isEmpty());
}

TEST_F(MateriaalKoppelenTest, KindFollowsTheExtension)
{
    // Case does not matter, and an extension outside the film, sound and picture kinds, or none,
    // gives 1.
    const std::vector<std::pair<const char*, std::int32_t>> gevallen = {
        {"a.AVI", MediaFilm}, {"a.mpe", MediaFilm}, {"a.wav", MediaGeluid}, {"a.bmp", MediaAfbeelding},
        {"a.GIF", MediaAfbeelding}, {"a.jpeg", MediaAfbeelding}, {"a.tif", MediaAfbeelding}, {"a.pdf", 1},
        {"a.ico", 1}, {"a", 1}};
    for (const auto& [naam, soort] : gevallen) EXPECT_EQ(Media::SoortVanBestand(naam), soort) << naam;
}

TEST_F(MateriaalKoppelenTest, AKnownPathReusesItsRecord)
{
    // Person 2 links the file first, so its record exists before person 1 comes to it.
    ASSERT_EQ(Media::BestandenKoppelen(*boom, 2, Map(), {Binnen("doc.txt")}, Media::kKopie, {}, -1, hulp).gekoppeld, 1);
    const ARCHIVE eerst = Lijst(2).at(0);
    // Published privately by person 2: the record's flag goes off.
    ASSERT_TRUE(Media::PubliceerMateriaal(*boom, 2, std::uint32_t(eerst.Nummer), false));
    const std::uint32_t records = boom->MateriaalRecords.Count();
    // FilePath only names the file that is already there, where Binnen would write it again. The
    // record count taken above must stay the same: person 1 gets a link, not a second record.
    ASSERT_EQ(Media::BestandenKoppelen(*boom, 1, Map(), {materiaal.FilePath("doc.txt")}, Media::kKopie, {}, -1, hulp)
                  .gekoppeld,
              1);
    EXPECT_EQ(boom->MateriaalRecords.Count(), records);
    const ARCHIVE tweede = Lijst(1).at(0);
    EXPECT_EQ(tweede.Nummer, eerst.Nummer);
    EXPECT_EQ(tweede.Mediasoort, 1);
    EXPECT_FALSE(tweede.Publiceren()); // the known record's flag, unchanged
}

TEST_F(MateriaalKoppelenTest, ADuplicateLinkIsRefusedWithAMessageAndChangesNothing)
{
    KoppelReeks({"a.jpg"});
    const auto voor = Lijst();
    const auto r = Media::BestandenKoppelen(*boom, 1, Map(), {materiaal.FilePath("a.jpg")}, Media::kKopie, voor, 0, hulp);
    EXPECT_EQ(r.gekoppeld, 0);
    // With nothing linked the index stays at the current item.
    EXPECT_EQ(r.nieuweIndex, 0);
    ASSERT_EQ(meldingen.size(), 1);
    EXPECT_TRUE(meldingen[0].contains(QStringLiteral("al aan deze persoon gekoppeld")));
    EXPECT_EQ(Lijst().size(), 1u);
    EXPECT_EQ(materiaal.Read("a.jpg"), QByteArray("a.jpg"));
    // From outside under a name the person shows already: nothing is copied or
    // asked, and the file chosen stays where it is.
    const QString bron = buiten.Write("a.jpg", "ander");
    // A move is asked for, because a wrongly handled one would show as a vanished source. The
    // other content, "ander", would show a copy over the linked file.
    EXPECT_EQ(Media::BestandenKoppelen(*boom, 1, Map(), {bron}, Media::kVerplaats, Lijst(), 0, hulp).gekoppeld, 0);
    EXPECT_TRUE(QFileInfo::exists(bron));
    EXPECT_TRUE(vragen.isEmpty());
    EXPECT_EQ(materiaal.Read("a.jpg"), QByteArray("a.jpg"));
    // Counts both refusals, the one above included.
    EXPECT_EQ(meldingen.size(), 2);
}

TEST_F(MateriaalKoppelenTest, AFileFromOutsideIsCopiedOrMovedIntoTheFolder)
{
    const QString kopie = buiten.Write("k.jpg", "kopie");
    const QString weg = buiten.Write("v.jpg", "verplaatst");
    ASSERT_EQ(Media::BestandenKoppelen(*boom, 1, Map(), {kopie}, Media::kKopie, {}, -1, hulp).gekoppeld, 1);
    // Index 0 is k.jpg, the only item so far, so v.jpg lands behind it.
    ASSERT_EQ(Media::BestandenKoppelen(*boom, 1, Map(), {weg}, Media::kVerplaats, Lijst(), 0, hulp).gekoppeld, 1);
    EXPECT_TRUE(QFileInfo::exists(kopie));
    EXPECT_FALSE(QFileInfo::exists(weg));
    EXPECT_EQ(materiaal.Read("k.jpg"), QByteArray("kopie"));
    EXPECT_EQ(materiaal.Read("v.jpg"), QByteArray("verplaatst"));
    EXPECT_EQ(Paden(), (QStringList{"k.jpg", "v.jpg"}));
}

TEST_F(MateriaalKoppelenTest, AnExistingTargetIsOverwrittenOnlyAfterYes)
{
    // The target holds its own name as bytes, the source "nieuw", so the content tells which of
    // the two is in the folder.
    Binnen("f.jpg");
    const QString bron = buiten.Write("f.jpg", "nieuw");
    overschrijven = false;
    // A refused overwrite also stops the move: the target keeps its bytes, the source stays and no
    // link is made. The source is therefore still there for the second attempt below.
    EXPECT_EQ(Media::BestandenKoppelen(*boom, 1, Map(), {bron}, Media::kVerplaats, {}, -1, hulp).gekoppeld, 0);
    EXPECT_EQ(vragen.size(), 1);
    EXPECT_EQ(materiaal.Read("f.jpg"), QByteArray("f.jpg"));
    EXPECT_TRUE(QFileInfo::exists(bron));
    overschrijven = true;
    EXPECT_EQ(Media::BestandenKoppelen(*boom, 1, Map(), {bron}, Media::kKopie, {}, -1, hulp).gekoppeld, 1);
    EXPECT_EQ(materiaal.Read("f.jpg"), QByteArray("nieuw"));
}

TEST_F(MateriaalKoppelenTest, AFileReachedThroughALinkToTheFolderIsLinkedInPlace)
{
    Binnen("zelf.jpg");
    const QString wijzer = buiten.Path() + QStringLiteral("/naarmap");
    ASSERT_TRUE(QFile::link(materiaal.Path(), wijzer));
    const QString via = wijzer + QStringLiteral("/zelf.jpg");
    // Inside by its real path: no question, no copy, the same bytes.
    EXPECT_FALSE(Media::PadInMateriaalmap(Map(), via).isEmpty());
    // Asks for a move on purpose: if the path through the link were taken for one from outside,
    // source and target would be the same file and the only copy would be at stake.
    ASSERT_EQ(Media::BestandenKoppelen(*boom, 1, Map(), {via}, Media::kVerplaats, {}, -1, hulp).gekoppeld, 1);
    EXPECT_TRUE(vragen.isEmpty());
    EXPECT_EQ(materiaal.Read("zelf.jpg"), QByteArray("zelf.jpg"));
    // The stored path is relative to the real folder and shows nothing of the link.
    EXPECT_EQ(Paden(), QStringList{"zelf.jpg"});
}

TEST_F(MateriaalKoppelenTest, AFailedCopyLinksNothingAndKeepsTheSource)
{
    const QString bron = buiten.Write("m.jpg", "bron");
    // A folder in the target's place makes the copy impossible.
    materiaal.MakeDir("m.jpg");
    // The move fails at the copy, so the source must not be deleted; the user gets one message and
    // no link is made.
    EXPECT_EQ(Media::BestandenKoppelen(*boom, 1, Map(), {bron}, Media::kVerplaats, {}, -1, hulp).gekoppeld, 0);
    EXPECT_TRUE(QFileInfo::exists(bron));
    EXPECT_TRUE(Lijst().empty());
    EXPECT_EQ(meldingen.size(), 1);
    // An unreadable source: the copy fails, nothing is linked or deleted.
    const QString leeg = buiten.Path() + QStringLiteral("/bestaat-niet.jpg");
    EXPECT_EQ(Media::BestandenKoppelen(*boom, 1, Map(), {leeg}, Media::kVerplaats, {}, -1, hulp).gekoppeld, 0);
    EXPECT_TRUE(Lijst().empty());
    // Neither attempt may leave a material record behind without a link.
    EXPECT_EQ(boom->MateriaalRecords.Count(), 0u);
}

TEST_F(MateriaalKoppelenTest, ContainmentComparesWholePathParts)
{
    // Foto2 begins with the same letters as Foto, so a plain comparison of the start of the text
    // would wrongly count Foto2/a.jpg as inside Foto.
    const QString map = materiaal.MakeDir("Foto");
    const QString naast = materiaal.Write("Foto2/a.jpg", "x");
    const QString binnen = materiaal.Write("Foto/sub/a.jpg", "x");
    EXPECT_TRUE(Media::PadInMateriaalmap(map, naast).isEmpty());
    // The result is the part below the folder, with backslashes as in stored paths; a slash at the
    // end of the folder makes no difference. An empty folder name contains nothing.
    EXPECT_EQ(Media::PadInMateriaalmap(map, binnen), QStringLiteral("sub\\a.jpg"));
    EXPECT_EQ(Media::PadInMateriaalmap(map + u'/', binnen), QStringLiteral("sub\\a.jpg"));
    EXPECT_TRUE(Media::PadInMateriaalmap(QString(), binnen).isEmpty());
}

TEST_F(MateriaalKoppelenTest, HostileStoredPathsHaveNoFullName)
{
    Binnen("ok.jpg");
    EXPECT_FALSE(Media::VolledigeNaam(Map(), QStringLiteral("ok.jpg")).isEmpty());
    // One leading backslash is accepted and does not make the path absolute.
    EXPECT_FALSE(Media::VolledigeNaam(Map(), QStringLiteral("\\ok.jpg")).isEmpty());
    // Refused are a path that climbs out of the folder, absolute paths with a slash or a drive
    // letter, control characters, a name of 2000 characters and an empty one. The failure message
    // is cut to 40 characters for the long one.
    for (const QString& pad : {QStringLiteral("..\\..\\etc\\passwd"), QStringLiteral("/etc/passwd"),
                               QStringLiteral("C:\\x.jpg"), QStringLiteral("a\nb.jpg"), QStringLiteral("a\x01.jpg"),
                               QString(2000, u'a'), QString()})
        EXPECT_TRUE(Media::VolledigeNaam(Map(), pad).isEmpty()) << pad.left(40).toStdString();
    // Exactly one slash joins folder and name, whether or not the folder ends in one, and a
    // leading backslash is dropped.
    EXPECT_EQ(Media::WeergaveNaam(QStringLiteral("/m"), QStringLiteral("\\a.jpg")), QStringLiteral("/m/a.jpg"));
    EXPECT_EQ(Media::WeergaveNaam(QStringLiteral("/m/"), QStringLiteral("a.jpg")), QStringLiteral("/m/a.jpg"));
}

TEST_F(MateriaalKoppelenTest, UnlinkingRenumbersTheLaterItemsAndMakesTheNewLastCurrent)
{
    KoppelReeks({"a.jpg", "b.jpg", "c.jpg"});
    // Removing b at index 1 moves c from number 2 to 1, so the new index 1 is c. The record goes
    // too, because no other person is linked to it.
    auto uit = Media::Ontkoppelen(*boom, 1, Lijst(), 1);
    EXPECT_TRUE(uit.gelukt);
    EXPECT_TRUE(uit.recordWeg);
    EXPECT_EQ(uit.nieuweIndex, 1);
    EXPECT_EQ(Paden(), (QStringList{"a.jpg", "c.jpg"}));
    EXPECT_EQ(Volgorden(), (std::vector<std::int32_t>{0, 1}));
    // Now index 1 is the last item; with it gone the index falls back to 0.
    uit = Media::Ontkoppelen(*boom, 1, Lijst(), 1);
    EXPECT_EQ(uit.nieuweIndex, 0);
    EXPECT_EQ(Paden(), QStringList{"a.jpg"});
    uit = Media::Ontkoppelen(*boom, 1, Lijst(), 0);
    EXPECT_TRUE(uit.gelukt);
    EXPECT_TRUE(Lijst().empty());
    EXPECT_EQ(boom->Materiaal.Count(), 0u);
}

TEST_F(MateriaalKoppelenTest, UnlinkingOneOfTwoLinksKeepsTheRecordWithTheRemainingFlag)
{
    // The record starts private although both links are public. The publish call below has to
    // derive the flag from the links again, which gives the true this test starts from.
    ARCHIVE foto = Materiaal(boom->Tekstbestand(stwf::MateriaalTekst)->SetText(u"f.jpg", true), "f.jpg",
                             MediaAfbeelding, false, "", {{1, true}, {2, true}});
    ASSERT_TRUE(Media::PubliceerMateriaal(*boom, 2, std::uint32_t(foto.Nummer), true));
    ASSERT_TRUE(boom->Materiaal.Get(std::uint32_t(foto.Nummer)).Publiceren());
    const std::uint32_t records = boom->MateriaalRecords.Count();
    const auto uit = Media::Ontkoppelen(*boom, 2, Lijst(2), 0);
    EXPECT_TRUE(uit.gelukt);
    EXPECT_FALSE(uit.recordWeg);
    EXPECT_EQ(boom->MateriaalRecords.Count(), records);
    // Only person 1's public link is left, so the record stays public.
    EXPECT_TRUE(boom->Materiaal.Get(std::uint32_t(foto.Nummer)).Publiceren());
    EXPECT_EQ(Media::GekoppeldePersonen(*boom, std::uint32_t(foto.Nummer), 2), std::vector<std::uint32_t>{1});
}

TEST_F(MateriaalKoppelenTest, PublishFlagIsTheAndOverTheLinks)
{
    ARCHIVE foto = Materiaal(boom->Tekstbestand(stwf::MateriaalTekst)->SetText(u"p.jpg", true), "p.jpg",
                             MediaAfbeelding, false, "", {{1, false}, {2, false}});
    const auto nummer = std::uint32_t(foto.Nummer);
    // Reads the record from the tree at each call; foto is a copy from before the changes and
    // would keep showing the old flag.
    const auto vlag = [&] { return boom->Materiaal.Get(nummer).Publiceren(); };
    ASSERT_TRUE(Media::PubliceerMateriaal(*boom, 1, nummer, true));
    EXPECT_FALSE(vlag()); // the other link is private
    ASSERT_TRUE(Media::PubliceerMateriaal(*boom, 2, nummer, true));
    EXPECT_TRUE(vlag());
    ASSERT_TRUE(Media::PubliceerMateriaal(*boom, 1, nummer, false));
    EXPECT_FALSE(vlag());
    ARCHIVE_KOPPELING link;
    // Zoek takes number and kind of both ends. The first lookup starts from the person and the
    // second from the material, so a link is found from either side. Bit 0 of Vlaggen is the
    // link's own publish flag: off for person 1, still on for person 2.
    ASSERT_TRUE(boom->MateriaalKoppelingen.Zoek(1, 1, nummer, 5, link));
    EXPECT_EQ(link.Vlaggen & 1u, 0u);
    ASSERT_TRUE(boom->MateriaalKoppelingen.Zoek(nummer, 5, 2, 1, link));
    EXPECT_EQ(link.Vlaggen & 1u, 1u);
    EXPECT_FALSE(Media::PubliceerMateriaal(*boom, 3, nummer, true)); // no link
}

TEST_F(MateriaalKoppelenTest, TheLastPublicPhotoGoingOffersTheSearch)
{
    std::vector<std::pair<std::uint32_t, std::int32_t>> gemarkeerd;
    // Copies the current services and replaces only the marking, so the rest keeps working. The
    // lambda refers to a local of this test, so the old services must be put back before the test
    // ends.
    StamboomDiensten d = HuidigeStamboomDiensten();
    d.MarkeerVoorZoeken = [&](Stamboom&, std::uint32_t persoon, std::int32_t reden, bool) {
        gemarkeerd.emplace_back(persoon, reden);
    };
    const StamboomDiensten oud = ZetStamboomDiensten(d);
    KoppelReeks({"a.jpg", "b.txt"});
    auto uit = Media::Ontkoppelen(*boom, 1, Lijst(), 1); // the text file
    EXPECT_FALSE(uit.zoeken);
    uit = Media::Ontkoppelen(*boom, 1, Lijst(), 0); // the only photo
    EXPECT_TRUE(uit.zoeken);
    ZetStamboomDiensten(oud);
    // Exactly one mark, for person 1 with reason 3: unlinking the text file made none.
    EXPECT_EQ(gemarkeerd, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{1, 3}}));
}

// One row of the order table. voor and na hold the order number of each item, with the items at
// the same index in both; na is not the list in its new order. huidig is the current item's index
// before the command, nieuweIndex its place afterwards, and iets tells whether there was anything
// to change.
struct OrdeGeval
{
    const char* naam;
    std::vector<std::int32_t> voor;
    std::int32_t huidig;
    Verplaatsing zet;
    bool iets;
    std::vector<std::int32_t> na;
    std::int32_t nieuweIndex;
};

TEST(MateriaalHerordenen, OrderCommandsByTheirTables)
{
    // Example: {0, 1, 2} with item 0 sent to the back gives {2, 0, 1}: item 0 takes 2 and the
    // others each go down one. Commands that would push an item past either end leave the numbers
    // alone. Equal numbers are covered as well: both items numbered 1 end at 2.
    const std::vector<OrdeGeval> gevallen = {
        {"naar voren op het tweede", {0, 1, 2}, 1, Verplaatsing::NaarVoren, true, {1, 0, 2}, 0},
        {"achteraan op het eerste", {0, 1, 2}, 0, Verplaatsing::Achteraan, true, {2, 0, 1}, 2},
        {"vooraan op het derde", {0, 1, 2}, 2, Verplaatsing::Vooraan, true, {1, 2, 0}, 0},
        {"naar achteren op het eerste", {0, 1, 2}, 0, Verplaatsing::NaarAchteren, true, {1, 0, 2}, 1},
        {"vooraan op nummer 0", {0, 1, 2}, 0, Verplaatsing::Vooraan, false, {0, 1, 2}, 0},
        {"naar voren op het eerste", {0, 1, 2}, 0, Verplaatsing::NaarVoren, false, {0, 1, 2}, 0},
        {"naar achteren op het laatste", {0, 1, 2}, 2, Verplaatsing::NaarAchteren, false, {0, 1, 2}, 2},
        {"achteraan op het laatste", {0, 1, 2}, 2, Verplaatsing::Achteraan, false, {0, 1, 2}, 2},
        {"gelijke nummers achteraan", {0, 1, 1}, 1, Verplaatsing::Achteraan, true, {0, 2, 2}, 2},
        {"een enkel item", {0}, 0, Verplaatsing::Achteraan, false, {0}, 0},
    };
    // EXPECT lets the loop go on after a failing row, and the row's name in the message tells
    // which one it was.
    for (const OrdeGeval& g : gevallen) {
        const Media::Herordening h = Media::Herorden(g.voor, g.huidig, g.zet);
        EXPECT_EQ(h.iets, g.iets) << g.naam;
        EXPECT_EQ(h.volgorde, g.na) << g.naam;
        EXPECT_EQ(h.nieuweIndex, g.nieuweIndex) << g.naam;
    }
}

TEST_F(MateriaalKoppelenTest, MovingToTheFrontRewritesTheLinksInOneChange)
{
    KoppelReeks({"a.jpg", "b.jpg", "c.jpg"});
    // -1 is no place in the list, so the 0 checked below must have been set by Verplaats.
    std::int32_t index = -1;
    ASSERT_TRUE(Media::Verplaats(*boom, 1, Lijst(), 2, Verplaatsing::Vooraan, index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(Paden(), (QStringList{"c.jpg", "a.jpg", "b.jpg"}));
    // Read again from the files: the change was written.
    ASSERT_TRUE(boom->MateriaalKoppelingen.Read());
    EXPECT_EQ(Paden(), (QStringList{"c.jpg", "a.jpg", "b.jpg"}));
}

TEST_F(MateriaalKoppelenTest, ARefusedRenumberingChangesNoLink)
{
    KoppelReeks({"a.jpg", "b.jpg", "c.jpg"});
    // These are globals, so they are set back straight after the attempt, before anything else
    // uses the store. The check between is an EXPECT, as an ASSERT that failed would leave the
    // test without restoring them.
    nsStirwen::ReadOnlyMode = true;
    nsStirwen::StoreThreadId = CurrentThreadId() + 1; // another thread owns the store
    std::int32_t index = -1;
    EXPECT_FALSE(Media::Verplaats(*boom, 1, Lijst(), 2, Verplaatsing::Vooraan, index));
    nsStirwen::ReadOnlyMode = false;
    nsStirwen::StoreThreadId = CurrentThreadId();
    // A refused move leaves the caller's index untouched.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(Paden(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(Volgorden(), (std::vector<std::int32_t>{0, 1, 2}));
    // A write that fails: memory keeps the old numbers.
    boom->MateriaalKoppelingen.ZetTestFaults(
        MemberFaults::Opens([](StwOpenMode m) { return m == StwOpenMode::Write; }),
        {.journalBudget = 0, .failJournal = true, .foldRecords = 0, .step = {}, .awaitFold = false, .failFold = false});
    EXPECT_FALSE(Media::Verplaats(*boom, 1, Lijst(), 2, Verplaatsing::Vooraan, index));
    // The faults are lifted first, so that the reading below shows what the files hold: the old
    // order, as in memory.
    boom->MateriaalKoppelingen.ZetTestFaults({});
    EXPECT_EQ(Paden(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    ASSERT_TRUE(boom->MateriaalKoppelingen.Read());
    EXPECT_EQ(Paden(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    // A link that is gone refuses the whole batch.
    EXPECT_FALSE(Media::Hernummeren(*boom, 1, {{std::uint32_t(Lijst()[0].Nummer), 5}, {999999u, 1}}));
    // The first pair names an existing link and would have given it number 5; that it still has 0
    // shows the batch is all or nothing.
    EXPECT_EQ(Volgorden(), (std::vector<std::int32_t>{0, 1, 2}));
}

} // namespace

// Installing packages: checked entries, a staging folder beside the target and a
// swap by renames; hostile packages are refused whole and the old plug-in stays.

#include "PakketSupport.h"

#include "platform/StwError.h"
#include "platform/ZipArchief.h"
#include "plugins/PakketInstallatie.h"

#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <thread>

namespace {

// Gives each test its own folder with an installed plug-in, Kwartier, below plugins. The installs
// work on that plug-in, and the tests compare the tree before and after.
class PakketInstallatieTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_plugins = m_dir.MakeDir(QStringLiteral("plugins"));
        // The files differ in what an install does with them. Settings ending in .cfg survive, in
        // subfolders and with a capital extension too; the .qplg survives when the package brings
        // none; Rapport.qsj and sub/weg.txt go unless the package holds them.
        m_oud = {{QStringLiteral("kwartier.qplg"), "version=1.0"},
                 {QStringLiteral("Rapport.qsj"), "oud sjabloon"},
                 {QStringLiteral("instelling.cfg"), "mijn keuzes"},
                 {QStringLiteral("sub/diep.CFG"), "diep"},
                 {QStringLiteral("sub/weg.txt"), "weg"}};
        for (auto it = m_oud.begin(); it != m_oud.end(); ++it)
            m_dir.Write(QStringLiteral("plugins/Kwartier/") + it.key(), it.value());
    }

    QString Doel() const { return m_plugins + QStringLiteral("/Kwartier"); }
    // Writes to the same path on every call, replacing the package before it. A test that compares
    // the tree must take its snapshot after this call, since the package file lies inside the
    // compared folder.
    QString Pakket(const QByteArray& bytes) const { return m_dir.Write(QStringLiteral("pakket.qplg"), bytes); }

    // Nothing changed anywhere below the test folder but the package file itself.
    void ExpectUnchanged(const QMap<QString, QByteArray>& voor)
    {
        // The whole test folder is listed, so a staging folder beside the target or a file that
        // escaped upwards is noticed as well. Folders have a key ending in '/' and an empty value.
        QMap<QString, QByteArray> na = Inhoud(m_dir.Path());
        // The keys come first because value() gives an empty array for a missing key, which would
        // hide a lost file that was empty.
        EXPECT_EQ(na.keys(), voor.keys());
        for (auto it = voor.begin(); it != voor.end(); ++it)
            EXPECT_EQ(na.value(it.key()), it.value()) << it.key().toStdString();
    }

    TempDir m_dir;
    QString m_plugins;
    QMap<QString, QByteArray> m_oud;
};

TEST_F(PakketInstallatieTest, GoodPackageReplacesThePluginAndKeepsSettings)
{
    const QString pakket = m_dir.FilePath(QStringLiteral("pakket.qplg"));
    // Replaces two existing files, adds one in a new folder and one in sub. The package has no
    // .cfg, so both settings must come from the old folder.
    SchrijfPakket(pakket, {{QStringLiteral("kwartier.qplg"), "version=2.0"},
                           {QStringLiteral("Rapport.qsj"), "nieuw sjabloon"},
                           {QStringLiteral("Lib/extra.qsj"), "extra"},
                           {QStringLiteral("sub/x.txt"), "x"}});
    int laatste = 0, aantal = 0;
    // Keeps only the last report; the order of the reports is tested further down with many
    // entries.
    PakketInstallatie::InstalleerInvoeg(pakket, Doel(), m_plugins, [&](int gedaan, int n) {
        laatste = gedaan;
        aantal = n;
    });
    const QMap<QString, QByteArray> verwacht{
        {QStringLiteral("Lib/"), {}},
        {QStringLiteral("Lib/extra.qsj"), "extra"},
        {QStringLiteral("Rapport.qsj"), "nieuw sjabloon"},
        {QStringLiteral("instelling.cfg"), "mijn keuzes"},
        {QStringLiteral("kwartier.qplg"), "version=2.0"}, // the package's description wins
        {QStringLiteral("sub/"), {}},
        {QStringLiteral("sub/diep.CFG"), "diep"},
        {QStringLiteral("sub/x.txt"), "x"},
    };
    // Comparing the complete map also proves that sub/weg.txt is gone, as it is neither in the
    // package nor a setting.
    EXPECT_EQ(Inhoud(Doel()), verwacht);
    EXPECT_EQ(laatste, 4);
    EXPECT_EQ(aantal, 4);
    // No staging or set-aside folder is left.
    EXPECT_EQ(QDir(m_plugins).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Kwartier")});
}

TEST_F(PakketInstallatieTest, NewPluginFolderIsMade)
{
    const QString pakket = m_dir.FilePath(QStringLiteral("pakket.qplg"));
    SchrijfPakket(pakket, {{QStringLiteral("nieuw.qplg"), "version=1"}});
    // The target does not exist yet and is given with a trailing slash; both must be accepted.
    PakketInstallatie::InstalleerInvoeg(pakket, m_plugins + QStringLiteral("/Nieuw/"), m_plugins);
    EXPECT_EQ(m_dir.Read(QStringLiteral("plugins/Nieuw/nieuw.qplg")), "version=1");
}

// One package to refuse, with the label that SCOPED_TRACE shows when its case fails.
struct Vijandig
{
    const char* naam;
    std::vector<RuweEntry> entries;
};

// Builds the packages that must be refused. Where one starts with the harmless entry goed, the
// fault comes second, so a refusal that only skipped the bad entry, or left the good one behind,
// would be noticed.
std::vector<Vijandig> VijandigePakketten()
{
    std::vector<Vijandig> lijst;
    const auto goed = RuweEntry{"goed.txt", "goed"};
    lijst.push_back({"parent", {goed, {"../x", "kwaad"}}});
    lijst.push_back({"parent inside", {goed, {"a/../../x", "kwaad"}}});
    lijst.push_back({"absolute", {goed, {"/etc/x", "kwaad"}}});
    lijst.push_back({"drive", {goed, {"C:\\x", "kwaad"}}});
    lijst.push_back({"backslash parent", {goed, {"..\\x", "kwaad"}}});
    lijst.push_back({"link entry", {goed, {"lnk", "/etc", true}}});
    // Neither name is wrong by itself. Only with lnk created as a link to ".." would "lnk/x" end
    // up one folder higher, so the entries have to be judged together.
    lijst.push_back({"entry through a link entry", {{"lnk", "..", true}, {"lnk/x", "kwaad"}}});
    lijst.push_back({"empty part", {goed, {"a//x", "kwaad"}}});
    lijst.push_back({"dot folder", {goed, {"./x", "kwaad"}}});
    // A zip bomb: 8 MiB of zeros in a few KiB.
    lijst.push_back({"zip bomb", {goed, {"bom.bin", QByteArray(8 << 20, '\0'), false, true}}});
    // Headers that declare more than the caps allow.
    lijst.push_back({"entry above 256 MiB", {goed, {"groot.bin", "x", false, false, (std::int64_t(256) << 20) + 1}}});
    std::vector<RuweEntry> veel;
    // Each entry declares 250 MiB, below 256 MiB. Four would make 1000 MiB and stay under 1 GiB;
    // the fifth brings the total to 1250 MiB.
    for (int i = 0; i < 5; ++i)
        veel.push_back({QByteArray("deel") + QByteArray::number(i), "x", false, false, std::int64_t(250) << 20});
    lijst.push_back({"more than 1 GiB in all", veel});
    // A header that declares fewer bytes than the entry gives.
    lijst.push_back({"lying size", {goed, {"lieg.txt", QByteArray(5000, 'a'), false, true, 10}}});
    return lijst;
}

TEST_F(PakketInstallatieTest, HostilePackagesAreRefusedWhole)
{
    for (const Vijandig& v : VijandigePakketten()) {
        SCOPED_TRACE(v.naam);
        const QString pakket = Pakket(RuwArchief(v.entries));
        // Taken after the package is written, as the package is part of the listing.
        const QMap<QString, QByteArray> voor = Inhoud(m_dir.Path());
        EXPECT_THROW(PakketInstallatie::InstalleerInvoeg(pakket, Doel(), m_plugins), StwError);
        // "../x" seen from plugins/Kwartier is plugins/x, which lies within the snapshot, so an
        // escape by one level is caught here.
        ExpectUnchanged(voor);
        EXPECT_FALSE(QFileInfo::exists(m_dir.Path() + QStringLiteral("/x")));
    }
}

TEST_F(PakketInstallatieTest, TooManyEntriesAreRefused)
{
    std::vector<RuweEntry> entries;
    // Empty files with different names: neither their size nor a repeated name can be the reason
    // for the refusal, only their number.
    for (int i = 0; i < 100'000; ++i)
        entries.push_back({QByteArray::number(i), {}});
    const QString pakket = Pakket(RuwArchief(entries));
    const QMap<QString, QByteArray> voor = Inhoud(m_dir.Path());
    EXPECT_THROW(PakketInstallatie::InstalleerInvoeg(pakket, Doel(), m_plugins), StwError);
    ExpectUnchanged(voor);
    // The cap counts entries as they are, a smaller cap shows the limit itself.
    std::vector<RuweEntry> elf(11, RuweEntry{"a", "a"});
    // Gives the eleven copies different names, so that a count of unique names would come to
    // eleven too.
    for (int i = 0; i < 11; ++i)
        elf[i].naam = "e" + QByteArray::number(i);
    PakketInstallatie::Grenzen grenzen;
    grenzen.maxEntries = 10;
    EXPECT_THROW(PakketInstallatie::InstalleerInvoeg(Pakket(RuwArchief(elf)), Doel(), m_plugins, {}, grenzen),
                 StwError);
    // Ten entries are exactly the limit and must be accepted: the cap is inclusive.
    elf.pop_back();
    EXPECT_NO_THROW(PakketInstallatie::InstalleerInvoeg(Pakket(RuwArchief(elf)), Doel(), m_plugins, {}, grenzen));
}

TEST_F(PakketInstallatieTest, TruncatedOrDamagedArchiveLosesNothing)
{
    const QString pakket = m_dir.FilePath(QStringLiteral("pakket.qplg"));
    SchrijfPakket(pakket, {{QStringLiteral("a.txt"), QByteArray(20000, 'a')}, {QStringLiteral("b.txt"), "b"}});
    const QByteArray heel = m_dir.Read(QStringLiteral("pakket.qplg"));
    // Nothing at all, only the four bytes of a signature, half the archive, and a cut of 10 bytes.
    // The ZIP end record takes at least 22 bytes, so that last cut falls inside it.
    for (const qsizetype lengte : {qsizetype(0), qsizetype(4), heel.size() / 2, heel.size() - 10}) {
        SCOPED_TRACE(lengte);
        // Writes over the path held in pakket, so the install below reads the shortened file.
        Pakket(heel.left(lengte));
        const QMap<QString, QByteArray> voor = Inhoud(m_dir.Path());
        EXPECT_THROW(PakketInstallatie::InstalleerInvoeg(pakket, Doel(), m_plugins), StwError);
        ExpectUnchanged(voor);
    }
    // Damaged data (a bad CRC) inside an entry: the same.
    QByteArray kapot = RuwArchief({{"a.txt", QByteArray(3000, 'q'), false, true}});
    // The local header takes 30 bytes and the name a.txt 5. Without extra fields the data starts
    // at 35, so byte 40 lies within it and the headers stay intact.
    kapot[40] = char(kapot[40] ^ 0x55);
    Pakket(kapot);
    const QMap<QString, QByteArray> voor = Inhoud(m_dir.Path());
    EXPECT_THROW(PakketInstallatie::InstalleerInvoeg(pakket, Doel(), m_plugins), StwError);
    ExpectUnchanged(voor);
}

// A package of many entries, unpacked on several threads: every file whole
// under its own name, sizes from empty to past the unpacking's block, a name
// given twice taking its last entry though the first is still being written,
// and the progress told on the caller's thread once for each entry, in turn.
TEST_F(PakketInstallatieTest, ManyEntriesArriveWholeAndProgressComesInTurn)
{
    // A fixed seed gives the same data on every run, so a failure can be repeated.
    std::mt19937 rng(121);
    // Chosen around likely boundaries: empty, one byte, one past 64 KiB, just past 1 MiB and 3 MB.
    const qsizetype maten[] = {0, 1, 100, 4096, 65537, (qsizetype(1) << 20) + 17, 3 * 1000 * 1000};
    QMap<QString, QByteArray> verwacht;
    std::vector<RuweEntry> entries;
    for (int k = 0; k < 240; ++k) {
        // The first seven entries take the sizes above and the rest grow with k, from 779 bytes at
        // k = 7 to 23283 at k = 239. Odd entries get random bytes, even ones only the letters a to
        // d.
        QByteArray data(k < qsizetype(std::size(maten)) ? maten[k] : 100 + 97 * k, '\0');
        // Half of them random, half plain text that packs well.
        for (char& c : data)
            c = k % 2 ? char(rng()) : char('a' + rng() % 4);
        // Spreads the entries over the seven folders map0 to map6, so that several threads may
        // need the same new folder at the same time.
        const QByteArray naam = "map" + QByteArray::number(k % 7) + "/e" + QByteArray::number(k) + ".qsj";
        verwacht.insert(QString::fromLatin1(naam), data);
        entries.push_back({naam, data, false, k % 3 != 0});
    }
    // At 2.5 MB this entry takes long to write, while its namesake, the last entry, holds only a
    // few bytes. If the order of finishing decided, the long one could win.
    QByteArray eerste(2'500'000, '\0');
    for (char& c : eerste)
        c = char('a' + rng() % 4);
    // The first time with a '\', which the reader takes as a '/'.
    entries.insert(entries.begin(), RuweEntry{"map0\\twee.qsj", eerste, false, true});
    entries.push_back({"map0/twee.qsj", "de tweede", false, true});
    // Last in the package wins, whichever thread is done first.
    verwacht.insert(QStringLiteral("map0/twee.qsj"), "de tweede");
    // The old folder's kept settings come along.
    for (const char* bewaard : {"kwartier.qplg", "instelling.cfg", "sub/diep.CFG"})
        verwacht.insert(QString::fromLatin1(bewaard), m_oud.value(QString::fromLatin1(bewaard)));

    // The callback fills this without a lock. That is allowed only because the reports come on the
    // calling thread, which andereDraad checks.
    std::vector<int> gemeld;
    bool andereDraad = false, andereAantal = false;
    const std::thread::id hier = std::this_thread::get_id();
    PakketInstallatie::InstalleerInvoeg(Pakket(RuwArchief(entries)), Doel(), m_plugins, [&](int gedaan, int n) {
        gemeld.push_back(gedaan);
        andereDraad = andereDraad || std::this_thread::get_id() != hier;
        andereAantal = andereAantal || n != int(entries.size());
    });
    // Leaves out the folder keys, as verwacht names files only.
    QMap<QString, QByteArray> gekregen;
    const QMap<QString, QByteArray> alles = Inhoud(Doel());
    for (auto it = alles.begin(); it != alles.end(); ++it)
        if (!it.key().endsWith(QLatin1Char('/'))) gekregen.insert(it.key(), it.value());
    EXPECT_EQ(gekregen.keys(), verwacht.keys());
    // Compared inside EXPECT_TRUE, so a difference prints the name and not megabytes of data.
    for (auto it = verwacht.begin(); it != verwacht.end(); ++it)
        EXPECT_TRUE(gekregen.value(it.key()) == it.value()) << it.key().toStdString();
    // The reports must read 1, 2, 3 up to 242: 240 entries plus the two with the same name. The
    // first of those is counted too, although its data does not survive.
    std::vector<int> inVolgorde(entries.size());
    std::iota(inVolgorde.begin(), inVolgorde.end(), 1);
    EXPECT_EQ(gemeld, inVolgorde);
    EXPECT_FALSE(andereDraad);
    EXPECT_FALSE(andereAantal);
}

// One damaged entry anywhere among many (data that does not match its CRC,
// data that inflates past its declared size) fails the whole install, whichever
// thread meets it, and the old plug-in stays as it was.
TEST_F(PakketInstallatieTest, ADamagedEntryAnywhereAmongManyLosesNothing)
{
    constexpr int kAantal = 150;
    // kapot: the damaged entry, -1 for none.
    const auto maak = [](int kapot, bool teGroot) {
        // Builds the package with at most one entry damaged, in one of two ways: a declared size
        // one byte too small, or a changed byte in the finished archive.
        std::vector<RuweEntry> entries;
        for (int k = 0; k < kAantal; ++k) {
            // The number makes each entry's text its own. Entry 7 repeats "blok7;" 4000 + 259 =
            // 4259 times, 25554 bytes.
            QByteArray data = QByteArray("blok" + QByteArray::number(k) + ";").repeated(4000 + 37 * k);
            entries.push_back({"Lib/e" + QByteArray::number(k) + ".qsj", data, false, teGroot});
            if (k == kapot && teGroot) entries.back().gemeld = data.size() - 1;
        }
        QByteArray archief = RuwArchief(entries);
        if (kapot >= 0 && !teGroot) {
            // The semicolon keeps "blok7;" from matching "blok75;". The search works because in
            // this case the entries are stored without packing, so their text stands readable in
            // the archive.
            const qsizetype op = archief.indexOf("blok" + QByteArray::number(kapot) + ";");
            // Turns the 'b' into a 'B': the length stays the same and only the CRC can give it
            // away.
            archief[op] = char(archief[op] ^ 0x20);
        }
        return archief;
    };
    for (const bool teGroot : {false, true}) {
        // The first, middle and last entry, so the failure comes with much, some or hardly any
        // work still to be done by the other threads.
        for (const int kapot : {0, kAantal / 2, kAantal - 1}) {
            SCOPED_TRACE(testing::Message() << (teGroot ? "too large " : "bad CRC ") << kapot);
            const QString pakket = Pakket(maak(kapot, teGroot));
            const QMap<QString, QByteArray> voor = Inhoud(m_dir.Path());
            EXPECT_THROW(PakketInstallatie::InstalleerInvoeg(pakket, Doel(), m_plugins), StwError);
            ExpectUnchanged(voor);
        }
    }
    // The same package undamaged installs.
    EXPECT_NO_THROW(PakketInstallatie::InstalleerInvoeg(Pakket(maak(-1, false)), Doel(), m_plugins));
    // One file read back in full shows that the text itself is not what made the earlier installs
    // fail.
    EXPECT_EQ(m_dir.Read(QStringLiteral("plugins/Kwartier/Lib/e7.qsj")), QByteArray("blok7;").repeated(4000 + 37 * 7));
}

TEST_F(PakketInstallatieTest, ANameGivenTwiceTakesItsLastEntryAFileInTheWayOfAFolderIsRefused)
{
    // "Rapporten\\a.qsj" is the same file as "Rapporten/a.qsj" once the backslash is taken as a
    // slash, so names have to be compared after that step.
    Pakket(RuwArchief({{"kwartier.qplg", "version=3.0"},
                       {"Rapporten/a.qsj", "eerste"},
                       {"Rapporten/b.qsj", "b"},
                       {"Rapporten\\a.qsj", "tweede", false, true}}));
    PakketInstallatie::InstalleerInvoeg(m_dir.FilePath(QStringLiteral("pakket.qplg")), Doel(), m_plugins);
    EXPECT_EQ(m_dir.Read(QStringLiteral("plugins/Kwartier/Rapporten/a.qsj")), "tweede");
    EXPECT_EQ(m_dir.Read(QStringLiteral("plugins/Kwartier/Rapporten/b.qsj")), "b");
    EXPECT_EQ(m_dir.Read(QStringLiteral("plugins/Kwartier/kwartier.qplg")), "version=3.0");

    // A folder where the package wants a file, and the other way round.
    for (const auto& entries : {std::vector<RuweEntry>{{"map/b.txt", "b"}, {"map", "bestand"}},
                                std::vector<RuweEntry>{{"map", "bestand"}, {"map/b.txt", "b"}}}) {
        // Both orders are tried, because the clash shows up differently: once the folder map is
        // already needed when the file comes, once the file is already there when the folder is
        // needed.
        Pakket(RuwArchief(entries));
        const QMap<QString, QByteArray> voor = Inhoud(m_dir.Path());
        EXPECT_THROW(PakketInstallatie::InstalleerInvoeg(m_dir.FilePath(QStringLiteral("pakket.qplg")), Doel(),
                                                         m_plugins),
                     StwError);
        ExpectUnchanged(voor);
    }
}

TEST_F(PakketInstallatieTest, TargetMustLieInsideThePluginFolder)
{
    const QString pakket = m_dir.FilePath(QStringLiteral("pakket.qplg"));
    SchrijfPakket(pakket, {{QStringLiteral("a.txt"), "a"}});
    m_dir.Write(QStringLiteral("elders/bewaar.txt"), "bewaar");
    // Through this link a path can lie inside the plug-in folder by its text and outside it in
    // reality, so comparing strings is not enough.
    ASSERT_TRUE(QFile::link(m_dir.FilePath(QStringLiteral("elders")), m_plugins + QStringLiteral("/koppeling")));
    const QMap<QString, QByteArray> voor = Inhoud(m_dir.Path());
    // The plug-in folder itself with and without a slash, its parent, a neighbour by way of "..",
    // the link and a path below it, an unrelated folder, and a place already taken by a file.
    for (const QString& doel : {m_plugins, m_plugins + QStringLiteral("/"), m_plugins + QStringLiteral("/.."),
                                m_plugins + QStringLiteral("/../elders"), m_plugins + QStringLiteral("/koppeling"),
                                m_plugins + QStringLiteral("/koppeling/sub"), QStringLiteral("/tmp"),
                                m_plugins + QStringLiteral("/Kwartier/instelling.cfg")}) {
        SCOPED_TRACE(doel.toStdString());
        EXPECT_THROW(PakketInstallatie::InstalleerInvoeg(pakket, doel, m_plugins), StwError);
        // The snapshot includes elders, so a write or removal through the link would show up as
        // well.
        ExpectUnchanged(voor);
    }
}

TEST(NieuweInvoegMapTest, NameIsOnePathComponent)
{
    // The result always ends in one slash here, whether or not the parent was given with one.
    // Spaces and dots inside a name are allowed.
    EXPECT_EQ(PakketInstallatie::NieuweInvoegMap(QStringLiteral("/p"), QStringLiteral("Kwartier staat")),
              QStringLiteral("/p/Kwartier staat/"));
    EXPECT_EQ(PakketInstallatie::NieuweInvoegMap(QStringLiteral("/p/"), QStringLiteral("a.b")), QStringLiteral("/p/a.b/"));
    // The last two have the form of the set-aside and staging folders that HerstelOnderbroken
    // clears up. A plug-in with such a name could be taken for the remains of an install, so it is
    // refused too.
    for (const char* naam : {"", ".", "..", "a/b", "a\\b", "/etc", "C:", "..\\x", "a\x01", ".a.oud-x", ".a.nieuw-y"}) {
        SCOPED_TRACE(naam);
        // Refusal is an empty string and not an exception, so a caller has to test the result
        // before using it as a target.
        EXPECT_TRUE(PakketInstallatie::NieuweInvoegMap(QStringLiteral("/p"), QString::fromLatin1(naam)).isEmpty());
    }
}

TEST_F(PakketInstallatieTest, InterruptedInstallIsSettled)
{
    // Killed between the two renames: the old folder aside, its place empty.
    ASSERT_TRUE(QDir(m_plugins).rename(QStringLiteral("Kwartier"), QStringLiteral(".Kwartier.oud-abc")));
    // A staging folder may be incomplete, so it is thrown away and never moved into place.
    m_dir.Write(QStringLiteral("plugins/.Kwartier.nieuw-def/half.txt"), "half");
    // Killed after the second rename: the old one aside, the new one in place.
    m_dir.Write(QStringLiteral("plugins/Ander/ander.qplg"), "nieuw");
    m_dir.Write(QStringLiteral("plugins/.Ander.oud-ghi/ander.qplg"), "oud");
    // The presence of the plug-in folder decides. Kwartier is missing, so its set-aside folder is
    // renamed back; Ander is there, so the new one stays and the old one is removed.
    PakketInstallatie::HerstelOnderbroken(m_plugins);
    // Hidden entries are listed because the helper folders start with a dot; all three of them
    // must be gone.
    EXPECT_EQ(QDir(m_plugins).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("Ander"), QStringLiteral("Kwartier")}));
    EXPECT_EQ(m_dir.Read(QStringLiteral("plugins/Ander/ander.qplg")), "nieuw");
    EXPECT_EQ(m_dir.Read(QStringLiteral("plugins/Kwartier/Rapport.qsj")), "oud sjabloon");
}

TEST_F(PakketInstallatieTest, DescriptionIsReadFromThePackage)
{
    const QString pakket = m_dir.FilePath(QStringLiteral("pakket.qplg"));
    // The description in Lib comes first in the package and must be passed over for the one at the
    // top level. The byte \xe9 is é in Latin-1 and no valid UTF-8 on its own, so the text has to
    // be read as Latin-1.
    SchrijfPakket(pakket, {{QStringLiteral("Lib/andere.qplg"), "version=9"},
                           {QStringLiteral("kwartier.qplg"), "pluginname=Kwart\xe9"}});
    EXPECT_EQ(PakketInstallatie::LeesBeschrijving(pakket), QStringLiteral("pluginname=Kwart\u00e9"));
}

// The report package: standard folders swapped whole keeping their settings,
// standard files the package lacks removed, files of the user elsewhere kept.
TEST(PakketProgrammaTest, ReportPackageFollowsItsLists)
{
    TempDir dir;
    const QString programma = dir.MakeDir(QStringLiteral("programma"));
    dir.Write(QStringLiteral("programma/Stirwen-sjablonen/Stirwen-rapporten/oud.qsj"), "oud");
    dir.Write(QStringLiteral("programma/Stirwen-sjablonen/Stirwen-rapporten/eigen.cfg"), "cfg");
    dir.Write(QStringLiteral("programma/Stirwen-sjablonen/Wizard/w.qsj"), "w");
    dir.Write(QStringLiteral("programma/Stirwen-sjablonen/Wizard/w.cfg"), "wcfg");
    dir.Write(QStringLiteral("programma/Stirwen-sjablonen/Hooks.html"), "oude hooks");
    dir.Write(QStringLiteral("programma/Stirwen-sjablonen/Eigen map/mijn.qsj"), "mijn");
    const QString pakket = dir.FilePath(QStringLiteral("rapporten.qplg"));
    // Leaves out the Wizard folder and Hooks.html on purpose. That gives three cases: a standard
    // folder that is replaced, one that the package lacks, and a standard file that it lacks.
    SchrijfPakket(pakket, {{QStringLiteral("rapporten.qplg"), "version=7"},
                           {QStringLiteral("Stirwen-sjablonen/Stirwen-rapporten/nieuw.qsj"), "nieuw"},
                           {QStringLiteral("Stirwen-sjablonen/stirwen.css"), "css"}});
    PakketInstallatie::InstalleerInProgrammaMap(pakket, 2, programma);
    const QMap<QString, QByteArray> na = Inhoud(programma);
    EXPECT_EQ(na.value(QStringLiteral("rapporten.qplg")), "version=7");
    EXPECT_EQ(na.value(QStringLiteral("Stirwen-sjablonen/Stirwen-rapporten/nieuw.qsj")), "nieuw");
    EXPECT_EQ(na.value(QStringLiteral("Stirwen-sjablonen/Stirwen-rapporten/eigen.cfg")), "cfg");
    // Shows that the folder is swapped and not merged: the old template is gone, while the .cfg
    // beside it was carried over.
    EXPECT_FALSE(na.contains(QStringLiteral("Stirwen-sjablonen/Stirwen-rapporten/oud.qsj")));
    // A standard folder missing from the package loses its templates but keeps its settings, so
    // the folder itself remains for w.cfg.
    EXPECT_FALSE(na.contains(QStringLiteral("Stirwen-sjablonen/Wizard/w.qsj")));
    EXPECT_EQ(na.value(QStringLiteral("Stirwen-sjablonen/Wizard/w.cfg")), "wcfg");
    EXPECT_FALSE(na.contains(QStringLiteral("Stirwen-sjablonen/Hooks.html")));
    EXPECT_EQ(na.value(QStringLiteral("Stirwen-sjablonen/stirwen.css")), "css");
    EXPECT_EQ(na.value(QStringLiteral("Stirwen-sjablonen/Eigen map/mijn.qsj")), "mijn");
    // No staging or set-aside name may be left at any depth. The trailing slash of a folder key is
    // cut off first, because fileName() would give an empty string for it.
    for (const QString& naam : na.keys())
        EXPECT_FALSE(PakketInstallatie::IsHulpNaam(QFileInfo(naam.chopped(naam.endsWith('/') ? 1 : 0)).fileName()))
            << naam.toStdString();
}

// A file of the package whose place in the program folder holds a folder, or
// whose folder there is a file: found before anything in the program folder
// changes, not half way through.
TEST(PakketProgrammaTest, AFileThatCannotTakeItsPlaceChangesNothing)
{
    // A trailing slash asks for a folder: stirwen.css becomes one, holding binnen, where the
    // package has a file. Without the slash a file is made: Extra, where the package needs a
    // folder.
    for (const char* hinder : {"Stirwen-sjablonen/stirwen.css/", "Stirwen-sjablonen/Extra"}) {
        SCOPED_TRACE(hinder);
        TempDir dir;
        const QString programma = dir.MakeDir(QStringLiteral("programma"));
        dir.Write(QStringLiteral("programma/rapporten.qplg"), "version=1");
        dir.Write(QStringLiteral("programma/Stirwen-sjablonen/Stirwen-rapporten/oud.qsj"), "oud");
        if (QByteArray(hinder).endsWith('/'))
            dir.MakeDir(QStringLiteral("programma/") + QString::fromLatin1(hinder) + QStringLiteral("binnen"));
        else
            dir.Write(QStringLiteral("programma/") + QString::fromLatin1(hinder), "een bestand");
        const QString pakket = dir.FilePath(QStringLiteral("rapporten.zip"));
        // The first two entries could be installed without trouble. If the clash were found only
        // on the way, version=2 or nieuw.qsj would already be in the program folder.
        SchrijfPakket(pakket, {{QStringLiteral("rapporten.qplg"), "version=2"},
                               {QStringLiteral("Stirwen-sjablonen/Stirwen-rapporten/nieuw.qsj"), "nieuw"},
                               {QStringLiteral("Stirwen-sjablonen/stirwen.css"), "css"},
                               {QStringLiteral("Stirwen-sjablonen/Extra/x.qsj"), "x"}});
        const QMap<QString, QByteArray> voor = Inhoud(programma);
        EXPECT_THROW(PakketInstallatie::InstalleerInProgrammaMap(pakket, 2, programma), StwError);
        // The full comparison also covers the folder or file in the way, which must not be cleared
        // to make room.
        EXPECT_EQ(Inhoud(programma), voor);
    }
}

TEST(PakketProgrammaTest, HostileProgramPackageChangesNothing)
{
    TempDir dir;
    const QString programma = dir.MakeDir(QStringLiteral("programma"));
    dir.Write(QStringLiteral("programma/help.qplg"), "version=1");
    const QString pakket = dir.Write(QStringLiteral("help.zip"),
                                     RuwArchief({{"help.qplg", "version=2"}, {"../buiten.txt", "kwaad"}}));
    // Lists the whole test folder and not just programma, because "../buiten.txt" would land
    // beside the program folder. The good entry before it must not be installed either.
    const QMap<QString, QByteArray> voor = Inhoud(dir.Path());
    EXPECT_THROW(PakketInstallatie::InstalleerInProgrammaMap(pakket, 1, programma), StwError);
    EXPECT_EQ(Inhoud(dir.Path()), voor);
}

} // namespace

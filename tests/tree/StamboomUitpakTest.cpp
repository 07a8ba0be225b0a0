// Unpacking is whole or absent: a run killed before or inside any member's copy
// leaves nothing that the next opening takes for unsaved work; the saved tree
// opens complete and without a word. The working folder cannot be swapped for
// a link under the unpack, and leftovers of killed runs go at opening and
// closing.

#include "BoomFixture.h"
#include "BoomMakerSupport.h"
#include "TreeTestSupport.h"

#include "base/nsStirwen.h"
#include "platform/GehoudenMap.h"
#include "platform/StwThread.h"
#include "support/OutsideFile.h"
#include "support/TempDir.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomEigenschappen.h"
#include "tree/StamboomResten.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList Inhoud(const QString& map)
{
    return QDir(map).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

using Aantallen = std::array<std::uint32_t, 9>;

Aantallen Tel(Stamboom& boom)
{
    return {boom.RelatieIdx.Count(),    boom.GeboorteIdx.Count(), boom.HuwelijkIdx.Count(),
            boom.OverlijdenIdx.Count(), boom.GroepIdx.Count(),    boom.ConditieIdx.Count(),
            boom.MatchIdx.Count(),      boom.ValueAddIdx.Count(), boom.Personenlijst().Count()};
}

class StamboomUitpak : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        map = tmp.path();
        StamboomDiensten d;
        d.Fout = [this](const QString& t) { meldingen << QStringLiteral("fout: ") + t; };
        d.Informatie = [this](const QString& t) { meldingen << QStringLiteral("info: ") + t; };
        d.Vraag = [this](const QString& t) {
            meldingen << QStringLiteral("vraag: ") + t;
            return true;
        };
        vorige = ZetStamboomDiensten(d);
        nsStirwen::StoreThreadId = CurrentThreadId();
        nsStirwen::ReadOnlyMode = false;
    }
    void TearDown() override
    {
        StamboomContainer::ZetUitpakHaak({});
        GehoudenMap::ZetWisselHaak({});
        ZetStamboomDiensten(vorige);
    }
    QString Werkmap(const QString& naam) const { return map + QStringLiteral("/_0x5C3E1350_") + naam; }

    // A saved tree with births, relations and deaths; its counts.
    QString MaakOpgeslagenBoom(Aantallen& aantallen)
    {
        const QString container = map + QStringLiteral("/Fam.stwf");
        std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(container, 12);
        EXPECT_TRUE(boom);
        if (!boom) return container;
        EXPECT_TRUE(boom->BoomBewaren());
        aantallen = Tel(*boom);
        boom.reset();
        EXPECT_FALSE(QFileInfo::exists(Werkmap(QStringLiteral("Fam"))));
        return container;
    }

    // A child opens the tree and is killed at the unpack step (lid, binnen).
    static void DoodBijUitpakken(const QString& container, int lid, bool binnen)
    {
        const pid_t kind = ::fork();
        ASSERT_GE(kind, 0);
        if (kind == 0) {
            ZetStamboomDiensten({});
            StamboomContainer::ZetUitpakHaak([lid, binnen](int l, bool b) {
                if (l == lid && b == binnen) ::kill(::getpid(), SIGKILL);
            });
            Stamboom boom(nullptr, true);
            (void)boom.BoomOpenen(container, false);
            ::_exit(3); // the step was never reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(kind, &status, 0), kind);
        ASSERT_TRUE(WIFSIGNALED(status)) << "member " << lid << (binnen ? " inside" : " before");
    }

    QTemporaryDir tmp;
    QString map;
    QStringList meldingen;
    StamboomDiensten vorige;
};

TEST_F(StamboomUitpak, AKillBeforeOrInsideAnyMemberLeavesTheSavedTreeToOpenWhole)
{
    Aantallen opgeslagen{};
    const QString container = MaakOpgeslagenBoom(opgeslagen);
    ASSERT_GT(opgeslagen[1], 0u); // births in the index
    ASSERT_GT(opgeslagen[0], 0u);
    int leden = 0;
    StamboomContainer::ZetUitpakHaak([&leden](int lid, bool) { leden = std::max(leden, lid + 1); });
    {
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(container, false));
    }
    StamboomContainer::ZetUitpakHaak({});
    ASSERT_GE(leden, 40);
    // What an opening and closing leave: the container and the tree's log.
    const QByteArray containerBytes = ReadFileBytes(container);
    const QStringList schoon = Inhoud(map);

    for (int lid = 0; lid < leden; ++lid) {
        for (const bool binnen : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "member " << lid << (binnen ? " inside its copy" : " before it"));
            DoodBijUitpakken(container, lid, binnen);
            // Nothing half-made stands where the tree's working folder goes.
            EXPECT_FALSE(QFileInfo::exists(Werkmap(QStringLiteral("Fam")) + QStringLiteral("/Fam_sp.qdt")));
            meldingen.clear();
            {
                Stamboom boom(nullptr, true);
                ASSERT_TRUE(boom.BoomOpenen(container, true));
                EXPECT_EQ(Tel(boom), opgeslagen);
                EXPECT_FALSE(boom.IsGewijzigd());
                EXPECT_TRUE(meldingen.isEmpty()) << meldingen.join(u'\n').toStdString();
            }
            // The leftover unpack folder went with the opening and closing.
            EXPECT_EQ(Inhoud(map), schoon) << Inhoud(map).join(u',').toStdString();
            EXPECT_EQ(ReadFileBytes(container), containerBytes);
        }
    }
}

// A working folder left empty (a run killed before its unpack put the members
// in place) holds no work: removed without a word.
TEST_F(StamboomUitpak, AnEmptyWorkingFolderIsNoCrashedSession)
{
    Aantallen opgeslagen{};
    const QString container = MaakOpgeslagenBoom(opgeslagen);
    ASSERT_TRUE(QDir().mkpath(Werkmap(QStringLiteral("Fam"))));
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(container, true));
    EXPECT_EQ(Tel(boom), opgeslagen);
    EXPECT_TRUE(meldingen.isEmpty()) << meldingen.join(u'\n').toStdString();
}

// The fresh folder of the unpack is swapped for a link to an outside folder
// after it was taken: no member is written outside and the unpack fails.
TEST_F(StamboomUitpak, ASwappedUnpackFolderWritesNothingOutside)
{
    Aantallen opgeslagen{};
    const QString container = MaakOpgeslagenBoom(opgeslagen);
    OutsideFile buiten;
    GehoudenMap::ZetWisselHaak([&](const QString& pad) {
        if (!QFileInfo(pad).fileName().startsWith(StamboomResten::UitpakPrefix(QStringLiteral("Fam"))))
            return;
        if (QFileInfo(pad).isSymLink()) return;
        ASSERT_TRUE(QDir().rename(pad, pad + QStringLiteral("-weg")));
        ASSERT_EQ(
            ::symlink(QFile::encodeName(buiten.Folder()).constData(), QFile::encodeName(pad).constData()), 0);
    });
    const QString doel = Werkmap(QStringLiteral("Fam"));
    StamboomEigenschappen record;
    EXPECT_FALSE(StamboomContainer::UnPack(record, container, QStringLiteral("Fam"), doel + u'/'));
    GehoudenMap::ZetWisselHaak({});
    buiten.ExpectUnchanged();
    EXPECT_EQ(Inhoud(buiten.Folder()).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(doel));
}

// Leftovers of each kind of this tree go when it is opened and when it is
// closed; those of another tree and the user's own files stay.
TEST_F(StamboomUitpak, LeftoversOfTheTreeGoAtOpeningAndClosing)
{
    Aantallen opgeslagen{};
    const QString container = MaakOpgeslagenBoom(opgeslagen);
    const QStringList eigenBestanden = {QStringLiteral("Fam.stwf_tmp"), QStringLiteral("Ander.stwf_tmp.1a2b"),
                                        QStringLiteral("Fam.stwf_tmp.xyz"), QStringLiteral("eigen.txt")};
    const QString anderMap = QStringLiteral(".stirwen-tmp.uitpak.Ander.abc");
    const auto plant = [&] {
        for (const QString& naam : {QStringLiteral("Fam.stwf_tmp.3f9a0c"), QStringLiteral("Fam.stwf_tmp.0")})
            WriteFileBytes(map + u'/' + naam, "half");
        for (const QString& naam : {QStringLiteral(".stirwen-tmp.uitpak.Fam.k3x9"),
                                    QStringLiteral(".stirwen-tmp.terug.Fam.zz01")}) {
            ASSERT_TRUE(QDir().mkpath(map + u'/' + naam));
            WriteFileBytes(map + u'/' + naam + QStringLiteral("/Fam_sp.qdt"), "half");
        }
        for (const QString& naam : eigenBestanden)
            WriteFileBytes(map + u'/' + naam, "van de gebruiker");
        ASSERT_TRUE(QDir().mkpath(map + u'/' + anderMap));
    };
    QStringList verwacht = Inhoud(map);
    verwacht << eigenBestanden << anderMap;
    verwacht.sort();
    const auto nu = [&] {
        QStringList lijst = Inhoud(map);
        lijst.removeAll(QStringLiteral("_0x5C3E1350_Fam"));
        lijst.sort();
        return lijst;
    };

    plant();
    {
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(container, true));
        EXPECT_EQ(nu(), verwacht) << "at opening: " << nu().join(u',').toStdString();
        plant();
        ASSERT_TRUE(boom.BoomSluiten());
        EXPECT_EQ(nu(), verwacht) << "at closing: " << nu().join(u',').toStdString();
    }
    for (const QString& naam : eigenBestanden)
        EXPECT_EQ(ReadFileBytes(map + u'/' + naam), QByteArray("van de gebruiker"));

    // A working folder with a killed run's work is reused: the temporaries of
    // rewrites in it go, its members and other files stay.
    const QString werkmap = Werkmap(QStringLiteral("Fam"));
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        ZetStamboomDiensten({});
        Stamboom boom(nullptr, true);
        if (!boom.BoomOpenen(container, false)) ::_exit(2);
        // An edit that reaches the disk, then the kill.
        if (!boom.Personen.Append(PERSOON(999), true)) ::_exit(2);
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(QFileInfo::exists(werkmap + QStringLiteral("/Fam_sp.qdt")));
    const QStringList leden = Inhoud(werkmap);
    for (const QString& naam : {QStringLiteral(".stirwen-tmp.9f0e"), QStringLiteral(".Fam_sp.qdt.tmp77")})
        WriteFileBytes(werkmap + u'/' + naam, "half");
    WriteFileBytes(werkmap + QStringLiteral("/.Fam_sp.qdt.tmpzz"), "niet van ons");
    meldingen.clear();
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(container, true));
    EXPECT_TRUE(boom.IsGewijzigd()); // the work was found
    QStringList over = Inhoud(werkmap);
    over.removeAll(QStringLiteral(".Fam_sp.qdt.tmpzz"));
    for (const QString& lid : leden)
        EXPECT_TRUE(over.contains(lid)) << lid.toStdString();
    EXPECT_FALSE(over.contains(QStringLiteral(".stirwen-tmp.9f0e")));
    EXPECT_FALSE(over.contains(QStringLiteral(".Fam_sp.qdt.tmp77")));
    EXPECT_TRUE(QFileInfo::exists(werkmap + QStringLiteral("/.Fam_sp.qdt.tmpzz")));
}

} // namespace

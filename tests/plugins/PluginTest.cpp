// The package description: its line rule, its parser and the version decisions.

#include "base/DescriptionLine.h"
#include "base/StwVersion.h"
#include "platform/StwError.h"
#include "plugins/Ondertekening.h"
#include "plugins/Plugin.h"

#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

QString V(const StwVersion& v)
{
    return QStringLiteral("%1.%2.%3.%4").arg(v.Major()).arg(v.Minor()).arg(v.Release()).arg(v.Build());
}

TEST(DescriptionLineTest, SplitsAtTheFirstEqualsSignAndTrims)
{
    // Trimming takes control characters as well as blanks, and the key comes back in lower case
    // while the value keeps its case. Only the first '=' splits, so the '=' signs inside an
    // address stay in the value. A line without '=' gives an empty key and the whole line as
    // value. The literal "\x01" stands apart from "Author" because the 'A' would otherwise be read
    // as another hex digit.
    struct Geval
    {
        const char* regel;
        const char* sleutel;
        const char* waarde;
    } gevallen[] = {
        {"version=3.1", "version", "3.1"},
        {"  VERSION  =  3.1 \t", "version", "3.1"},
        {"\x01" "Author\x02=\x03" "Jan\x1f", "author", "Jan"},
        {"info=https://x/?a=b&c=d", "info", "https://x/?a=b&c=d"},
        {"<html>", "", "<html>"},
        {"", "", ""},
        {"=waarde", "", "waarde"},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.regel);
        const DescriptionLine r = SplitDescriptionLine(QString::fromLatin1(g.regel));
        EXPECT_EQ(r.key, QString::fromLatin1(g.sleutel));
        EXPECT_EQ(r.value, QString::fromLatin1(g.waarde));
    }
}

TEST(DescriptionLineTest, EveryLineEndEndsOneLine)
{
    EXPECT_EQ(SplitDescriptionText(QStringLiteral("a\r\nb\nc\rd")),
              QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    // A line end that closes the text adds no empty last line, but one that opens it does give an
    // empty first line. That matters to Plugin::Parse, which refuses a list whose first line is
    // empty.
    EXPECT_EQ(SplitDescriptionText(QStringLiteral("a\r\n")), QStringList({QStringLiteral("a")}));
    EXPECT_EQ(SplitDescriptionText(QStringLiteral("\r\na")), QStringList({QString(), QStringLiteral("a")}));
    // LF followed by CR LF is two line ends, not three, so exactly one empty line stands between
    // "a" and "b".
    EXPECT_EQ(SplitDescriptionText(QStringLiteral("a\n\r\nb")),
              QStringList({QStringLiteral("a"), QString(), QStringLiteral("b")}));
    // Empty text gives an empty list, not a list with one empty line.
    EXPECT_TRUE(SplitDescriptionText(QString()).isEmpty());
}

// The version reader of ".qplg" files reads by the same rule: CR alone ends a
// line there too, and the key is found without case and blanks.
TEST(DescriptionLineTest, PluginVersionReaderSharesTheRule)
{
    TempDir dir;
    const QString pad = dir.Write(QStringLiteral("a.qplg"), "pluginname=x\r  Version = 4.2.1 \rauthor=y");
    // Given only a path, the constructor reads the version out of that file; the tests further
    // down pass version text together with a flag instead.
    const StwVersion v(pad);
    EXPECT_EQ(V(v), QStringLiteral("4.2.1.0"));
}

// A package before any description has been read. Parse changes the object in place, so each test
// starts from a fresh one.
Plugin Leeg()
{
    return Plugin(QStringLiteral("naam"), QStringLiteral("/map/"));
}

TEST(PluginTest, ConstructorDefaults)
{
    const Plugin p = Leeg();
    EXPECT_EQ(p.Name(), QStringLiteral("naam"));
    EXPECT_EQ(p.Folder(), QStringLiteral("/map/"));
    EXPECT_EQ(V(p.Versie()), QStringLiteral("0.0.0.0"));
    // A version that was never read counts as a prerelease build, while one parsed from "2.1" does
    // not. Both have build 0, so comparing the four numbers alone would not show the difference.
    EXPECT_TRUE(p.Versie().BuildIsPrerelease());
    EXPECT_EQ(V(p.HuidigeVersie()), QStringLiteral("0.0.0.0"));
    // Until a description names "stirwenversion", the running program's own version stands here,
    // which makes GeschiktVoor answer true for that program.
    EXPECT_TRUE(p.ProgrammaVersie().Equals(StwVersion::RunningProgram()));
    // The same number that SoortVanBestand gives for an ordinary package such as "kwartier.qplg".
    EXPECT_EQ(p.Kind(), 3);
    EXPECT_FALSE(p.Failed());
    EXPECT_TRUE(p.NewestUnknown());
    EXPECT_FALSE(p.CheckAutoUpdate());
    EXPECT_TRUE(p.Download().isEmpty() && p.Info().isEmpty() && p.VersionFile().isEmpty() && p.Author().isEmpty());
}

TEST(PluginTest, ParseReadsEveryKey)
{
    Plugin p = Leeg();
    ASSERT_TRUE(p.Parse({QStringLiteral("pluginname=Kwartierstaat"), QStringLiteral("version=2.1"),
                         QStringLiteral("currentversion=2.3.1"), QStringLiteral("stirwenversion=5"),
                         QStringLiteral("author=Jan"), QStringLiteral("versionfile=https://s/v.qplg"),
                         QStringLiteral("download=https://s/k.qplg"), QStringLiteral("info=https://s/k.html"),
                         QStringLiteral("checkautoupdate=TRUE"),
                         QStringLiteral("sha256=") + QString(64, QLatin1Char('A'))}));
    EXPECT_EQ(p.Name(), QStringLiteral("Kwartierstaat"));
    EXPECT_EQ(V(p.Versie()), QStringLiteral("2.1.0.0"));
    EXPECT_FALSE(p.Versie().BuildIsPrerelease());
    EXPECT_EQ(V(p.HuidigeVersie()), QStringLiteral("2.3.1.0"));
    EXPECT_EQ(V(p.ProgrammaVersie()), QStringLiteral("5.0.0.0"));
    EXPECT_EQ(p.Author(), QStringLiteral("Jan"));
    EXPECT_EQ(p.VersionFile(), QStringLiteral("https://s/v.qplg"));
    EXPECT_EQ(p.Download(), QStringLiteral("https://s/k.qplg"));
    EXPECT_EQ(p.Info(), QStringLiteral("https://s/k.html"));
    EXPECT_TRUE(p.CheckAutoUpdate());
    // The digest went in as capitals and comes back in lower case, the form in which
    // Sha256VanBestand writes its result, so the two can be compared as plain strings.
    EXPECT_EQ(p.Sha256(), QString(64, QLatin1Char('a')));
    // The folder comes from the constructor, and none of the keys above changes it.
    EXPECT_EQ(p.Folder(), QStringLiteral("/map/"));
}

TEST(PluginTest, ParseEdgeCases)
{
    struct Geval
    {
        const char* naam;
        QStringList regels;
        // What Parse must return: whether the list was taken as a description at all.
        bool description;
        const char* versie;
        const char* auteur;
    };
    // The first line decides. If its key is not a known one, Parse returns false and reads nothing
    // further, so "version=3" after "<html>" leaves 0.0.0.0. After a known first key, unknown keys
    // and lines without '=' are skipped and reading goes on.
    const Geval gevallen[] = {
        {"empty list", {}, false, "0.0.0.0", ""},
        {"capitals and blanks on the first line", {" VERSION = 3.2 "}, true, "3.2.0.0", ""},
        {"html first line", {"<html>", "version=3", "author=x"}, false, "0.0.0.0", ""},
        {"empty first line", {"", "version=3"}, false, "0.0.0.0", ""},
        {"unknown first key", {"naam=x", "version=3"}, false, "0.0.0.0", ""},
        {"unknown later key ignored", {"version=3", "kleur=rood", "author=a"}, true, "3.0.0.0", "a"},
        {"later line without =", {"version=3", "<p>", "author=a"}, true, "3.0.0.0", "a"},
        {"the last of two wins", {"author=a", "author=b", "version=1", "version=2"}, true, "2.0.0.0", "b"},
        {"value with =", {"author=a=b"}, true, "0.0.0.0", "a=b"},
        {"empty version", {"version="}, true, "0.0.0.0", ""},
        {"four parts", {"version=5.2.1.17"}, true, "5.2.1.17", ""},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        Plugin p = Leeg();
        // The fields are checked after a refusal too, because a refused list must leave the
        // defaults standing.
        EXPECT_EQ(p.Parse(g.regels), g.description);
        EXPECT_EQ(V(p.Versie()), QString::fromLatin1(g.versie));
        EXPECT_EQ(p.Author(), QString::fromLatin1(g.auteur));
    }
}

TEST(PluginTest, CheckAutoUpdateOnlyForTrue)
{
    for (const auto& [waarde, verwacht] : {std::pair{"true", true}, {"True", true}, {" tRUe ", true},
                                           {"yes", false}, {"1", false}, {"", false}, {"truee", false}}) {
        SCOPED_TRACE(waarde);
        Plugin p = Leeg();
        // The flag is set to true first, so that a false afterwards proves the second value was
        // really written and is not just the constructor's default.
        ASSERT_TRUE(p.Parse({QStringLiteral("checkautoupdate=true")}));
        ASSERT_TRUE(p.Parse({QStringLiteral("checkautoupdate=") + QString::fromLatin1(waarde)}));
        EXPECT_EQ(p.CheckAutoUpdate(), verwacht);
    }
}

TEST(PluginTest, SecondParseKeepsWhatItDoesNotMention)
{
    Plugin p = Leeg();
    ASSERT_TRUE(p.Parse({QStringLiteral("version=1.0"), QStringLiteral("author=Jan"),
                         QStringLiteral("download=/lokaal/a.qplg")}));
    // Parse merges into what is there: the version and author of the first call stay, the download
    // is replaced and the published version is added. A caller can therefore lay a second
    // description over the first.
    ASSERT_TRUE(p.Parse({QStringLiteral("currentversion=1.2"), QStringLiteral("download=https://s/a.qplg")}));
    EXPECT_EQ(V(p.Versie()), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(V(p.HuidigeVersie()), QStringLiteral("1.2.0.0"));
    EXPECT_EQ(p.Author(), QStringLiteral("Jan"));
    EXPECT_EQ(p.Download(), QStringLiteral("https://s/a.qplg"));
    // Not a description: nothing at all changes.
    EXPECT_FALSE(p.Parse({QStringLiteral("<html>"), QStringLiteral("author=Piet")}));
    EXPECT_EQ(p.Author(), QStringLiteral("Jan"));
}

TEST(PluginTest, BadVersionThrowsAndKeepsEarlierLines)
{
    Plugin p = Leeg();
    // Lines are applied one by one, not gathered first. The author before the bad version is kept,
    // and the info line after it is never reached, so a caller that catches the error holds a
    // partly filled package.
    EXPECT_THROW(p.Parse({QStringLiteral("author=Jan"), QStringLiteral("version=3.x"), QStringLiteral("info=i")}),
                 StwError);
    EXPECT_EQ(p.Author(), QStringLiteral("Jan"));
    EXPECT_TRUE(p.Info().isEmpty());
}

TEST(PluginTest, DigestMustBeSixtyFourHexDigits)
{
    // One digit short, one too many, the right length with a 'g' in it, and nothing at all.
    for (const QString& waarde : {QString(63, QLatin1Char('a')), QString(65, QLatin1Char('a')),
                                  QString(63, QLatin1Char('a')) + QLatin1Char('g'), QString()}) {
        Plugin p = Leeg();
        // A malformed digest does not make Parse fail; the description still counts. What holds is
        // that no text of 64 characters results, so a length of 64 marks a usable digest.
        ASSERT_TRUE(p.Parse({QStringLiteral("sha256=") + waarde}));
        EXPECT_NE(p.Sha256().size(), 64) << waarde.toStdString();
    }
}

TEST(PluginTest, VersionDecisions)
{
    struct Geval
    {
        const char* versie;
        const char* huidig;
        // True only when the published version is strictly newer; equal versions give no update.
        // Parts compare as numbers, so 10.0 is newer than 2.0 although "1" sorts before "2" as
        // text, and the fourth part decides when the first three are equal.
        bool update;
    } gevallen[] = {
        {"1.0", "1.0", false}, {"1.0", "1.0.1", true}, {"1.0.1", "1.0", false},
        {"2.0", "10.0", true}, {"1.2.3.4", "1.2.3.5", true}, {"1.2.3.5", "1.2.3.4", false},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(std::string(g.versie) + " -> " + g.huidig);
        Plugin p = Leeg();
        ASSERT_TRUE(p.Parse({QStringLiteral("version=") + QString::fromLatin1(g.versie),
                             QStringLiteral("currentversion=") + QString::fromLatin1(g.huidig)}));
        EXPECT_EQ(p.UpdateBeschikbaar(), g.update);
    }
    // Without "stirwenversion" the package suits the running program.
    EXPECT_TRUE(Leeg().GeschiktVoor(StwVersion::RunningProgram()));
    Plugin nieuw = Leeg();
    ASSERT_TRUE(nieuw.Parse({QStringLiteral("stirwenversion=99.0")}));
    EXPECT_FALSE(nieuw.GeschiktVoor(StwVersion(5, 0, 0, 0)));
    EXPECT_TRUE(nieuw.GeschiktVoor(StwVersion(99, 0, 0, 0)));
}

// With the build flag of a running test build, build 0 (the final build) counts
// as newer than any other build of the same numbers.
TEST(PluginTest, BuildFlagOrdersTheFinalBuildLast)
{
    const StwVersion test(5, 2, 0, 17); // build flag set
    const StwVersion finaal(QStringLiteral("5.2"), false);
    EXPECT_TRUE(finaal.IsNewerThan(test));
    EXPECT_FALSE(test.IsNewerThan(finaal));
    // With the flag on neither side, the builds compare as plain numbers, so build 0 is not newer
    // than build 17.
    const StwVersion zonder(QStringLiteral("5.2.0.17"), false);
    EXPECT_FALSE(finaal.IsNewerThan(zonder));
}

TEST(PluginTest, KindOfPackageFile)
{
    // The kind follows from the file name alone, without regard to case, and an ordinary name
    // falls to 3.
    EXPECT_EQ(Plugin::SoortVanBestand(QStringLiteral("Stirwen.qplg")), 0);
    EXPECT_EQ(Plugin::SoortVanBestand(QStringLiteral("HELP.qplg")), 1);
    EXPECT_EQ(Plugin::SoortVanBestand(QStringLiteral("rapporten.QPLG")), 2);
    EXPECT_EQ(Plugin::SoortVanBestand(QStringLiteral("kwartier.qplg")), 3);
}

// The digest a package is checked against: the published values of the
// standard's test messages, and a file longer than one read block against an
// independent implementation.
TEST(OndertekeningTest, Sha256OfAFile)
{
    TempDir dir;
    EXPECT_EQ(Ondertekening::Sha256VanBestand(dir.Write(QStringLiteral("leeg"), QByteArray())),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(Ondertekening::Sha256VanBestand(dir.Write(QStringLiteral("abc"), "abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    QByteArray groot;
    // Runs until the data passes 3 MiB and 17 bytes. The unsigned product wraps and gives
    // ever-changing digits, so a block that is skipped, repeated or swapped would change the
    // digest.
    for (int i = 0; groot.size() < (3 << 20) + 17; ++i)
        groot += QByteArray::number(i * 2654435761u);
    EXPECT_EQ(Ondertekening::Sha256VanBestand(dir.Write(QStringLiteral("groot"), groot)),
              QString::fromLatin1(QCryptographicHash::hash(groot, QCryptographicHash::Sha256).toHex()));
    // A missing file gives an empty string, which a caller can tell apart from the digest of an
    // empty file checked above.
    EXPECT_TRUE(Ondertekening::Sha256VanBestand(dir.FilePath(QStringLiteral("ontbreekt"))).isEmpty());
}

} // namespace

// Package descriptions and packages from outside, made at random and read
// under the address and undefined-behaviour sanitizers: a description either
// parses, throws StwError on a bad version text, or is no description and
// leaves the record as it was; a package either installs with every file inside
// the plug-in's folder, or is refused with StwError and the old plug-in stays
// whole. Nothing ever appears outside the plug-in folder.

#include "FuzzTools.h"
#include "plugins/PakketSupport.h"

#include "base/DescriptionLine.h"
#include "platform/StwError.h"
#include "plugins/PakketInstallatie.h"
#include "plugins/Plugin.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Builds description texts from a table of keys and a table of values, and archives from a table
// of entry names, then gives them to Plugin::Parse and to PakketInstallatie. Both tests first put
// known data in place, a filled record or an installed plug-in, because a refusal can only be seen
// to change nothing if there was something to change. StwError is the one exception they catch;
// any other ends the test as a failure.
const char* const kSleutels[] = {"version",  "author",   "versionfile", "checkautoupdate", "pluginname",
                                 "currentversion", "stirwenversion", "download", "info", "sha256", "onbekend", ""};
// 4294967295 is the largest number that 32 bits hold and 4294967296 the first that does not fit.
// The last value has 64 hexadecimal digits, the length of a SHA-256 sum.
const char* const kWaarden[] = {"1",     "3.1",  "5.2.0.17", "4294967295", "4294967296", "1..2", "a.b",
                                "true",  "TRUE", "",         "=",          "x=y=z",      " 7 ",  "\xff\xfe",
                                "../..", "..",   "https://x/?a=b", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"};

// An empty line end glues a line to the next one, and one line in eight lacks its equals sign, so
// keys and values also turn up where a reader does not expect them.
QString WillekeurigeBeschrijving(std::mt19937& rng)
{
    QString tekst;
    const int regels = int(rng() % 12);
    static const char* const einden[] = {"\r\n", "\n", "\r", ""};
    for (int i = 0; i < regels; ++i) {
        QString sleutel = QString::fromLatin1(kSleutels[rng() % std::size(kSleutels)]);
        if (rng() % 3 == 0) sleutel = sleutel.toUpper();
        if (rng() % 4 == 0) sleutel = QStringLiteral(" \t") + sleutel + QLatin1Char(' ');
        QString regel = sleutel;
        if (rng() % 8) regel += QLatin1Char('=');
        regel += QString::fromLatin1(kWaarden[rng() % std::size(kWaarden)]);
        // The place may equal the length, which appends. The character is any 16-bit unit, so zero
        // and half surrogate pairs occur as well.
        if (rng() % 10 == 0) regel.insert(int(rng() % (regel.size() + 1)), QChar(char16_t(rng() % 0x10000)));
        tekst += regel + QString::fromLatin1(einden[rng() % std::size(einden)]);
    }
    return tekst;
}

TEST(PluginFuzz, DescriptionsParseThrowOrChangeNothing)
{
    std::mt19937 rng(FuzzSeed());
    for (int ronde = 0; ronde < 20000; ++ronde) {
        const QString tekst = WillekeurigeBeschrijving(rng);
        Plugin p(QStringLiteral("naam"), QStringLiteral("/map/"));
        // This first Parse must succeed: it sets the author and info that the checks after a
        // refused text look for.
        ASSERT_TRUE(p.Parse({QStringLiteral("author=vooraf"), QStringLiteral("info=i")}));
        try {
            const bool gelezen = p.Parse(SplitDescriptionText(tekst));
            if (!gelezen) {
                EXPECT_EQ(p.Author(), QStringLiteral("vooraf"));
                EXPECT_EQ(p.Name(), QStringLiteral("naam"));
                EXPECT_EQ(p.Info(), QStringLiteral("i"));
            }
            // Holds for a refused text as well: the sum is absent, has its full 64 digits, or is a
            // single dash.
            EXPECT_TRUE(p.Sha256().isEmpty() || p.Sha256().size() == 64 || p.Sha256() == QStringLiteral("-"));
        } catch (const StwError&) {
        }
    }
}

// Plain names stand beside names that climb with either kind of slash, are absolute or are empty.
// With lnk drawn as a link, lnk/door.txt would be written through it. Names are drawn with
// replacement, so one archive can hold the same name twice.
const char* const kNamen[] = {"a.txt", "map/b.qsj", "map\\sub\\c.png", "../x", "..\\x", "/etc/x", "C:\\x",
                              "map/../../x", "./i", "map//j", "", "k.qplg", "map/", "lnk", "lnk/door.txt", ".",
                              "..", "Lib/..", "x.cfg"};

TEST(PluginFuzz, PackagesInstallInsideOrAreRefusedWhole)
{
    std::mt19937 rng(FuzzSeed());
    TempDir dir;
    const QString plugins = dir.MakeDir(QStringLiteral("plugins"));
    const QString doel = plugins + QStringLiteral("/Kwartier");
    for (int ronde = 0; ronde < 300; ++ronde) {
        // Each round starts from the same installed plug-in; what an earlier package left behind
        // would make the checks below meaningless.
        QDir(plugins).removeRecursively();
        QDir().mkpath(doel);
        WriteFileBytes(doel + QStringLiteral("/oud.qsj"), "oud");
        WriteFileBytes(doel + QStringLiteral("/keuze.cfg"), "keuze");
        std::vector<RuweEntry> entries;
        const int aantal = int(rng() % 6);
        for (int i = 0; i < aantal; ++i) {
            RuweEntry e;
            e.naam = kNamen[rng() % std::size(kNamen)];
            e.data = QByteArray(int(rng() % 3000), char('a' + rng() % 3));
            e.koppeling = rng() % 12 == 0;
            e.deflate = rng() % 2;
            // gemeld is drawn apart from the length of the data, so the two seldom agree.
            if (rng() % 10 == 0) e.gemeld = std::int64_t(rng() % 5000);
            entries.push_back(e);
        }
        QByteArray bytes = RuwArchief(entries);
        // Damage of the kinds a bad disk or a foreign file gives.
        for (int s = int(rng() % 3); s > 0 && !bytes.isEmpty(); --s) {
            // truncate(0) can empty the archive; the loop condition then stops, because a
            // remainder by zero is undefined.
            const qsizetype at = qsizetype(rng() % std::uint32_t(bytes.size()));
            if (rng() % 2)
                bytes[at] = char(rng());
            else
                bytes.truncate(at);
        }
        const QString pakket = dir.Write(QStringLiteral("pakket.qplg"), bytes);
        try {
            PakketInstallatie::InstalleerInvoeg(pakket, doel, plugins);
            // No entry name in kNamen is oud.qsj, so if it exists after an install it is the old
            // file. keuze.cfg is not in the table either and must outlive the replacement.
            EXPECT_FALSE(QFileInfo::exists(doel + QStringLiteral("/oud.qsj")));
            EXPECT_EQ(ReadFileBytes(doel + QStringLiteral("/keuze.cfg")).isEmpty(), false);
        } catch (const StwError&) {
            // After a refusal the old file must still hold its own bytes, not merely exist.
            EXPECT_EQ(ReadFileBytes(doel + QStringLiteral("/oud.qsj")), "oud");
        }
        // Only the plug-in's folder below the plug-in folder, and only the package beside it.
        EXPECT_EQ(QDir(plugins).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Kwartier")});
        // The list is compared in name order, so a leftover work folder or a file that climbed one
        // level up fails here.
        EXPECT_EQ(QDir(dir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({QStringLiteral("pakket.qplg"), QStringLiteral("plugins")}));
        // The entries' data consists of the letters a, b and c, so contents that begin with this
        // mark do not come from the generator's data.
        for (const QString& naam : Inhoud(doel).keys())
            EXPECT_FALSE(Inhoud(doel).value(naam).startsWith("->")) << naam.toStdString();
        // The description is read from the same damaged package, apart from the install; a
        // StwError is as good as an answer.
        try {
            (void)PakketInstallatie::LeesBeschrijving(pakket);
        } catch (const StwError&) {
        }
    }
}

} // namespace

// The committed GEDCOM files through the whole import with the program's
// handlers and back out through the program's writers:
// - the generated 1,500-person file in every character set and line end the
//   import reads gives the same tree as its UTF-8 CR LF form;
// - a 5.5.1 file full of what the tree does not hold and a file with a pointer
//   to no record of every kind import without an error box, with every line
//   left out in the skip report;
// - each of them exported in all seven sets reads back with the same counts;
// - hostile and damaged files end with a clear message, a skip report of
//   every line passed over, and the target as it was when the import failed or
//   was stopped; media names from such a file copy nothing from or to outside
//   their folders.

#include "gedcom/GedcomSchrijvers.h"
#include "gedcom/GedcomTelling.h"

#include "GedcomBoomImport.h"
#include "tree/BoomFixture.h"
#include "tree/nsStamboomSettings.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomOpslag.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <set>

namespace {

using Fase = GedcomImport::Fase;
using Voorkeuren = nsStirwenSettings::TPreferencesGedcom;

QString DataPad(const QString& naam)
{
    return GedcomTestBestand(naam);
}

QByteArray Lees(const QString& pad)
{
    QFile f(pad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Voorkeuren Standaard()
{
    const nsStirwenSettings::TUserSettings bewaard = nsStirwenSettings::UserSettings;
    nsStirwenSettings::ReadUserSettings(QString());
    const Voorkeuren v = nsStirwenSettings::PreferencesGedcom;
    nsStirwenSettings::UserSettings = bewaard;
    return v;
}

// The text in the bytes of an export set (with its mark where the set has one).
QByteArray Codeer(const QString& tekst, int set, bool bom)
{
    QByteArray uit;
    {
        GedcomWriter w(set, [&uit](const char* data, qsizetype n) {
            uit.append(data, n);
            return true;
        });
        if (bom) w.SchrijfBOM(set);
        w.Codeer(tekst);
    }
    return uit;
}

// Every file below a folder with its bytes (names relative to the folder).
std::map<QString, QByteArray> Beeld(const QString& map)
{
    // Taken once an opening's unpack worker has removed its marker.
    StamboomContainer::WachtOpUitpakken();
    std::map<QString, QByteArray> uit;
    QDirIterator it(map, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString pad = it.next();
        uit[QDir(map).relativeFilePath(pad)] = Lees(pad);
    }
    return uit;
}

// Records of an export ("0 ..." up to the next level-0 line), HEAD left out,
// in sorted order: the tree's content, whatever order the persons took.
QStringList Records(const QByteArray& utf8)
{
    QStringList records;
    QString huidig;
    for (const QString& regel : QString::fromUtf8(utf8).split(QStringLiteral("\r\n"))) {
        if (regel.startsWith(QStringLiteral("0 "))) {
            if (!huidig.isEmpty() && !huidig.startsWith(QStringLiteral("0 HEAD"))) records << huidig;
            huidig.clear();
        }
        huidig += regel + u'\n';
    }
    if (!huidig.isEmpty()) records << huidig;
    records.removeIf([](const QString& r) { return r.trimmed().isEmpty(); });
    records.sort();
    return records;
}

// The letters Windows-1252 lacks become "?".
QString Als1252(QString tekst)
{
    static const QString extra = QStringLiteral(u"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ");
    for (QChar& c : tekst)
        if (c.unicode() >= 0x80 && !(c.unicode() >= 0xA0 && c.unicode() <= 0xFF) && !extra.contains(c)) c = u'?';
    return tekst;
}

// The counts an export must keep when read back. Relation records are left
// out: a family of one parent and its child is read back as a relation record
// of its own.
QStringList Telling(Stamboom& boom)
{
    GedcomTelling t = TelBoom(boom);
    t.gezinnen = 0;
    // The source store also holds the text of each SOUR record whose every
    // citation added a page (a text of its own); no record refers to it, so
    // the export has none to write. The cited ones are counted with their events.
    t.bronteksten = 0;
    return TellingRegels(t);
}

class GedcomAcceptatieTest : public GedcomBoomImportTest
{
protected:
    void TearDown() override { nsStamboomSettings::Settings() = {}; }

    QByteArray Exporteer(int set, const QString& naam, const std::function<void(GedcomExport&)>& pas = {})
    {
        GedcomExport uit(boom.get());
        uit.voorkeuren = Standaard();
        uit.voorkeuren.CharacterSet = set;
        uit.voorkeuren.ImagePublic = false;
        uit.ZetBeschermdeTekstModus();
        uit.klok = [] { return QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)); };
        uit.versie = QStringLiteral("1.0");
        uit.gebruiker = {};
        GedcomSchrijven::ZetProgrammaSchrijvers(uit.schrijvers);
        QStringList fouten;
        uit.onFout = [&fouten](const QString& m) { fouten.append(m); };
        uit.onLog = [this](const QString& regel) { exportLog.append(regel); };
        uit.onVraag = [](const QString&, int) { return true; };
        if (pas) pas(uit);
        exportPad = dir.FilePath(QStringLiteral("uit/") + naam);
        EXPECT_EQ(uit.SchrijfBestand(exportPad), GedcomExport::Uitkomst::Gereed) << fouten.join(u'\n').toStdString();
        mediaMap = uit.MediaMap();
        return Lees(exportPad);
    }

    // Each set: export, import again, the same counts.
    void ZevenSetsTerug(const QString& naam)
    {
        const QStringList telling = Telling(*boom);
        for (int set = 0; set <= 6; ++set) {
            SCOPED_TRACE(testing::Message() << "set " << set);
            ASSERT_TRUE(ImporteerBestand(DataPad(naam))) << Log();
            Exporteer(set, QStringLiteral("terug%1.ged").arg(set));
            ASSERT_TRUE(ImporteerBestand(exportPad)) << Log();
            EXPECT_EQ(Telling(*boom).join(u'\n').toStdString(), telling.join(u'\n').toStdString());
            EXPECT_TRUE(omgeving.meldingen.isEmpty()) << omgeving.meldingen.join(u'\n').toStdString();
        }
    }

    // The stored person of a number (number 0 when there is none).
    PERSOON Persoon(std::uint32_t nummer)
    {
        PERSOON uit{};
        boom->Personen.ReadAll([&uit, nummer](const PERSOON& p, std::uint32_t, bool inUse) {
            if (inUse && p.Nummer == nummer) uit = p;
        });
        return uit;
    }
    using GedcomBoomImportTest::T;
    QString T(stwf store, std::int32_t id) { return T(store, std::uint32_t(std::max(id, 0))); }

    QStringList exportLog;
    QString exportPad;
    QString mediaMap;
};

// ---------------------------------------------------------------- the generated file in every form

struct Vorm
{
    const char* naam;
    int set;       // the export set that encodes the text
    bool bom;      // with the set's byte-order mark
    const char* eol;
};

void PrintTo(const Vorm& v, std::ostream* os)
{
    *os << v.naam;
}

const Vorm kVormen[] = {
    {"Utf8CrLf", GedcomUtf8, false, "\r\n"},
    {"Utf8Lf", GedcomUtf8, false, "\n"},
    {"Utf8Cr", GedcomUtf8, false, "\r"},
    {"Utf8MetMerkLf", GedcomUtf8Bom, true, "\n"},
    {"AnsiCrLf", GedcomAnsi, false, "\r\n"},
    {"AnsiLf", GedcomAnsi, false, "\n"},
    {"AnselCrLf", GedcomAnsel, false, "\r\n"},
    {"AnselCr", GedcomAnsel, false, "\r"},
    {"Utf16LeMetMerk", GedcomUtf16LE, true, "\r\n"},
    {"Utf16LeZonderMerk", GedcomUtf16LE, false, "\r\n"},
    {"Utf16BeMetMerk", GedcomUtf16BE, true, "\n"},
    {"Utf16BeZonderMerk", GedcomUtf16BE, false, "\r"},
};

class GedcomVormTest : public GedcomAcceptatieTest, public ::testing::WithParamInterface<Vorm>
{
};

// The lines of the file by their first two words ("0 INDI" for a record, "1 BIRT").
std::map<QString, std::int64_t> ScanRegels(const QByteArray& utf8)
{
    std::map<QString, std::int64_t> regels;
    for (const QString& regel : QString::fromUtf8(utf8).split(QStringLiteral("\r\n"))) {
        const QStringList w = regel.split(u' ', Qt::SkipEmptyParts);
        if (w.size() < 2) continue;
        const bool record = w[0] == QLatin1String("0") && w[1].startsWith(u'@') && w.size() > 2;
        ++regels[w[0] + u' ' + (record ? w[2] : w[1])];
    }
    return regels;
}

TEST_P(GedcomVormTest, EveryFormGivesTheTreeOfTheUtf8File)
{
    const Vorm& v = GetParam();
    const QString bron = DataPad(QStringLiteral("gegenereerd-1500.ged"));
    const QByteArray utf8 = Lees(bron);
    ASSERT_FALSE(utf8.isEmpty());

    // The reference: the committed UTF-8 CR LF file, its counts against a plain
    // scan of its lines.
    ASSERT_TRUE(ImporteerBestand(bron)) << Log();
    const QStringList referentieLog = log;
    const QStringList referentieOverslag = Overslag();
    const GedcomTelling t = TelBoom(*boom);
    auto scan = ScanRegels(utf8);
    EXPECT_EQ(t.personen, scan["0 INDI"]);
    EXPECT_EQ(t.gezinnen, scan["0 FAM"]);
    EXPECT_EQ(t.kinderen, 2 * scan["1 CHIL"]);
    EXPECT_EQ(t.geboortes, scan["1 BIRT"]);
    EXPECT_EQ(t.overlijdens, scan["1 DEAT"]);
    EXPECT_EQ(t.huwelijken, scan["1 MARR"]);
    EXPECT_EQ(t.persoonNotities, scan["1 NOTE"]);
    const QStringList referentie = TellingRegels(t);
    QStringList records = Records(Exporteer(GedcomUtf8, QStringLiteral("referentie.ged")));
    if (v.set == GedcomAnsi)
        for (QString& r : records) r = Als1252(r);
    records.sort();

    QString tekst = QString::fromUtf8(utf8);
    tekst.replace(QStringLiteral("1 CHAR UTF-8"), QStringLiteral("1 CHAR ") + GedcomWriter::CharacterSetWord(v.set));
    tekst.replace(QStringLiteral("\r\n"), QLatin1String(v.eol));
    const QString pad = dir.Write(QStringLiteral("vorm.ged"), Codeer(tekst, v.set, v.bom));
    ASSERT_TRUE(ImporteerBestand(pad)) << Log();
    EXPECT_EQ(TellingRegels(TelBoom(*boom)), referentie);
    EXPECT_EQ(Records(Exporteer(GedcomUtf8, QStringLiteral("vorm-uit.ged"))), records);
    EXPECT_EQ(Overslag(), referentieOverslag);
    EXPECT_EQ(log.filter(QStringLiteral("E: ")), referentieLog.filter(QStringLiteral("E: ")));
    EXPECT_TRUE(omgeving.meldingen.isEmpty()) << omgeving.meldingen.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Vormen, GedcomVormTest, ::testing::ValuesIn(kVormen),
                         [](const auto& info) { return std::string(info.param.naam); });

// ---------------------------------------------------------------- what the tree does not hold

// The file lines of the skip report.
std::set<int> OverslagNummers(const QStringList& overslag)
{
    std::set<int> uit;
    for (const QString& regel : overslag) uit.insert(regel.section(u'\t', 0, 0).toInt());
    return uit;
}

TEST_F(GedcomAcceptatieTest, A551FileImportsWithEveryLineLeftOutInTheSkipReport)
{
    const QString pad = DataPad(QStringLiteral("vreemd-551.ged"));
    ASSERT_TRUE(ImporteerBestand(pad)) << Log();
    EXPECT_TRUE(omgeving.meldingen.isEmpty()) << omgeving.meldingen.join(u'\n').toStdString();
    const QStringList overslag = Overslag();
    const QStringList regels = QString::fromUtf8(Lees(pad)).split(QStringLiteral("\r\n"));
    // Every line of a kind the tree holds nothing of is listed by its number.
    const std::set<int> nummers = OverslagNummers(overslag);
    const QRegularExpression vreemd(
        QStringLiteral("^(\\d (EMAIL|FACT|MAP|LATI|LONG|RESN|_\\w+)\\b|0 @\\w+@ _|0 _|1 NAME Johannes|2 TYPE (aka|Beroep|molen))"));
    const int kop = int(regels.indexOf(QStringLiteral("0 @I1@ INDI")));
    ASSERT_GT(kop, 0);
    for (int i = kop; i < regels.size(); ++i) {
        if (!vreemd.match(regels[i]).hasMatch()) continue;
        EXPECT_TRUE(nummers.contains(i + 1)) << (i + 1) << ": " << regels[i].toStdString() << "\n"
                                             << overslag.join(u'\n').toStdString();
    }
    // Nothing the tree holds is listed.
    for (const int n : nummers) {
        ASSERT_GE(n, 1);
        ASSERT_LE(n, regels.size());
        EXPECT_FALSE(regels[n - 1].startsWith(QStringLiteral("1 NAME Jan")) ||
                     regels[n - 1].startsWith(QStringLiteral("2 DATE")) ||
                     regels[n - 1].startsWith(QStringLiteral("1 OCCU")) ||
                     regels[n - 1].startsWith(QStringLiteral("1 NOTE")))
            << n << ": " << regels[n - 1].toStdString();
    }
    // Each tag outside the tag map is logged once, however often it occurs.
    for (const char* tag : {"EMAIL", "MAP", "LATI", "LONG", "_UID", "_STAT", "_FOO"}) {
        const QString deel = QStringLiteral("Onbekende tag ") + QLatin1String(tag) + u' ';
        EXPECT_EQ(log.filter(deel).size(), 1) << tag << "\n" << Log();
    }
    // The names, the note with its "@", its blanks and its long lines.
    const PERSOON p = Persoon(1);
    ASSERT_EQ(p.Nummer, 1u);
    EXPECT_EQ(T(stwf::Voornaam, p.Voornamen), QStringLiteral("Jan"));
    EXPECT_EQ(T(stwf::Achternaam, p.Achternaam), QStringLiteral("Bakker"));
    const QString notitie = T(stwf::Notitie, p.Notitie);
    EXPECT_TRUE(notitie.startsWith(QStringLiteral("Een notitie met een @-teken en een vervolg met een spatie ervoor")))
        << notitie.toStdString();
    EXPECT_TRUE(notitie.contains(QStringLiteral("tweede regel  en drie spaties"))) << notitie.toStdString();
    EXPECT_TRUE(notitie.contains(QStringLiteral("tekens op haar regel: xxx"))) << notitie.toStdString();
    EXPECT_TRUE(notitie.endsWith(QString(248, u'y'))) << notitie.toStdString();
}

TEST_F(GedcomAcceptatieTest, WithTheNoteOptionTheUnsupportedLinesAreInTheNotes)
{
    opties.unknownToNote = true;
    ASSERT_TRUE(ImporteerBestand(DataPad(QStringLiteral("vreemd-551.ged")))) << Log();
    EXPECT_TRUE(omgeving.meldingen.isEmpty()) << omgeving.meldingen.join(u'\n').toStdString();
    // The person's notes together: the general one and those of birth and death.
    const auto notities = [this](const PERSOON& p) {
        return T(stwf::Notitie, p.Notitie) + u'|' + T(stwf::Notitie, p.GeboorteNotitie) + u'|' +
               T(stwf::Notitie, p.OverlijdensNotitie);
    };
    const QString notitie = notities(Persoon(1));
    for (const char* deel : {"jan@voorbeeld.nl", "Molenaar", "0123456789ABCDEF", "privacy", "Johannes"})
        EXPECT_TRUE(notitie.contains(QLatin1String(deel))) << deel << "\n" << notitie.toStdString();
    // The lines below an event the tree does not hold (the place's map) are
    // passed over without a word: listed, not in a note.
    EXPECT_FALSE(notitie.contains(QStringLiteral("N53.2"))) << notitie.toStdString();
    const QStringList overslag = Overslag();
    EXPECT_TRUE(overslag.contains(QStringLiteral("19\tINDI.EMAIL\tonbekende tag\tin notitie")))
        << overslag.join(u'\n').toStdString();
    EXPECT_TRUE(overslag.contains(QStringLiteral("27\tINDI.BIRT.PLAC.MAP.LATI\tonbekende tag\t")))
        << overslag.join(u'\n').toStdString();
    EXPECT_TRUE(notities(Persoon(2)).contains(QStringLiteral("anna@voorbeeld.nl"))) << notities(Persoon(2)).toStdString();
}

TEST_F(GedcomAcceptatieTest, PointersToNoRecordOfEveryKindAreListedAndNothingIsMadeOfThem)
{
    const QString pad = DataPad(QStringLiteral("ontbrekende-verwijzingen.ged"));
    ASSERT_TRUE(ImporteerBestand(pad)) << Log();
    EXPECT_TRUE(omgeving.meldingen.isEmpty()) << omgeving.meldingen.join(u'\n').toStdString();
    const QStringList regels = QString::fromUtf8(Lees(pad)).split(QStringLiteral("\r\n"));
    const std::set<int> nummers = OverslagNummers(Overslag());
    // Every pointer to a record the file lacks (F9 F8 I99 N9 S9 O9 S7 N7 I97 I96
    // N8 S8 O8 I98) is in the report by its line.
    const QRegularExpression los(QStringLiteral("@(F9|F8|I99|N9|S9|O9|S7|N7|I97|I96|N8|S8|O8|I98)@"));
    int gevonden = 0;
    for (int i = 0; i < regels.size(); ++i) {
        if (!los.match(regels[i]).hasMatch()) continue;
        ++gevonden;
        EXPECT_TRUE(nummers.contains(i + 1)) << (i + 1) << ": " << regels[i].toStdString() << "\n"
                                             << Overslag().join(u'\n').toStdString();
    }
    EXPECT_EQ(gevonden, 14);
    EXPECT_TRUE(log.contains(QStringLiteral("E: Verwijzingen naar ontbrekende records: 14"))) << Log();
    // Only the two persons, the one couple with both partners present and no
    // text, source or media item.
    const GedcomTelling t = TelBoom(*boom);
    EXPECT_EQ(t.personen, 2);
    EXPECT_EQ(t.partners, 0);
    EXPECT_EQ(t.kinderen, 0);
    EXPECT_EQ(t.getuigen, 0);
    EXPECT_EQ(t.persoonNotities, 0);
    EXPECT_EQ(t.geboorteBronnen, 0);
    EXPECT_EQ(t.materialen, 0);
    EXPECT_EQ(t.geboortes, 1);
}

// ---------------------------------------------------------------- out and back in all seven sets

TEST_F(GedcomAcceptatieTest, EachFixtureExportedInEverySetReadsBackWithTheSameCounts)
{
    for (const char* naam : {"gegenereerd-1500.ged", "vreemd-551.ged", "ontbrekende-verwijzingen.ged"}) {
        SCOPED_TRACE(naam);
        ASSERT_TRUE(ImporteerBestand(DataPad(QLatin1String(naam)))) << Log();
        ZevenSetsTerug(QLatin1String(naam));
    }
}

// ---------------------------------------------------------------- hostile and damaged files

struct Vijandig
{
    const char* naam;      // below data/vijandig, or generated (starts with "*")
    bool ok;               // the import ends stored
    const char* melding;   // part of an error line of the log
    std::set<int> overslag; // file lines the skip report must name
};

void PrintTo(const Vijandig& v, std::ostream* os)
{
    *os << v.naam;
}

const Vijandig kVijandig[] = {
    {"afgebroken.ged", true, "GEDCOM-bestand eindigt zonder 0 TRLR", {}},
    {"binair.ged", true, "GEDCOM-structuur onjuist op regel 8", {8}},
    {"nul.ged", true, "Nultekens weggelaten op regel 7", {}},
    {"verkeerde-set.ged", false, "komt niet overeen met de encoding in tag HEAD.CHAR (UNICODE)", {}},
    {"kringen.ged", true, "leidt terug naar een record dat al gelezen wordt", {}},
    {"partners.ged", true, "derde partner", {}},
    {"getallen.ged", true, "geen geheel getal", {12, 16, 19, 20, 24, 26}},
    {"bestandsnamen.ged", true, "", {}},
    {"*grote-waarde.ged", true, "", {}},
};

class GedcomVijandigTest : public GedcomAcceptatieTest, public ::testing::WithParamInterface<Vijandig>
{
protected:
    QString Bestand()
    {
        const Vijandig& v = GetParam();
        if (v.naam[0] != '*') return DataPad(QStringLiteral("vijandig/") + QLatin1String(v.naam));
        // A value of a megabyte in a note, and a name of 64 kB.
        QByteArray b = "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME " + QByteArray(1 << 16, 'n') +
                       " /Lang/\r\n1 NOTE " + QByteArray(1 << 20, 'x') + "\r\n2 CONC y\r\n0 TRLR\r\n";
        return dir.Write(QStringLiteral("grote-waarde.ged"), b);
    }
};

TEST_P(GedcomVijandigTest, IntoANewTreeEndsWithAClearMessageAndAFullSkipReport)
{
    const Vijandig& v = GetParam();
    const QString pad = Bestand();
    const bool ok = ImporteerBestand(pad);
    EXPECT_EQ(ok, v.ok) << Log();
    EXPECT_TRUE(omgeving.meldingen.isEmpty()) << omgeving.meldingen.join(u'\n').toStdString();
    if (*v.melding) {
        EXPECT_FALSE(log.filter(QStringLiteral("E: ")).filter(QString::fromUtf8(v.melding)).isEmpty()) << Log();
    }
    if (!ok) {
        EXPECT_FALSE(QFileInfo::exists(opties.boomPad));
        EXPECT_TRUE(QDir(QFileInfo(opties.boomPad).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                        .filter(QStringLiteral(".stirwen-import.")).isEmpty());
        return;
    }
    // The report's lines name lines of the file, and the log's count of
    // skipped lines is the report's.
    const QStringList overslag = Overslag();
    const std::set<int> nummers = OverslagNummers(overslag);
    for (const int n : v.overslag) EXPECT_TRUE(nummers.contains(n)) << n << "\n" << overslag.join(u'\n').toStdString();
    for (const int n : nummers) EXPECT_GE(n, 1) << overslag.join(u'\n').toStdString();
    // Unreadable lines too, each by its number.
    const QStringList onleesbaar = log.filter(QStringLiteral("Onleesbare regels overgeslagen: "));
    ASSERT_EQ(onleesbaar.size(), 1) << Log();
    EXPECT_EQ(overslag.filter(QStringLiteral("\t\tonleesbare regel\t")).size(),
              onleesbaar[0].section(u' ', -1).toInt())
        << overslag.join(u'\n').toStdString();
    IndexIsGaaf();
}

TEST_P(GedcomVijandigTest, AStoppedImportLeavesTheOpenTreeByteEqual)
{
    const QString pad = dir.MakeDir(QStringLiteral("open")) + QStringLiteral("/Open.stwf");
    boom = MaakGevuldeBoom(pad, 20, 3);
    ASSERT_TRUE(boom);
    const auto voor = Beeld(boom->Werkmap());
    const std::uint32_t personen = boom->Personenlijst().Count();
    for (const Fase stop : {Fase::Personen, Fase::Bewaren}) {
        run.onFase = [this, stop](Fase fase) {
            if (fase == stop) run.Stop();
        };
        GedcomImportOpties o = opties;
        o.gedcomPad = Bestand();
        o.boom = boom.get();
        EXPECT_FALSE(run.Run(o));
        EXPECT_TRUE(Beeld(boom->Werkmap()) == voor);
        EXPECT_EQ(boom->Personenlijst().Count(), personen);
    }
    run.onFase = {};
    // A failed import (the wrong set) leaves it byte-equal too; the others add.
    GedcomImportOpties o = opties;
    o.gedcomPad = Bestand();
    o.boom = boom.get();
    const bool ok = run.Run(o);
    EXPECT_EQ(ok, GetParam().ok) << Log();
    if (!ok) {
        EXPECT_TRUE(Beeld(boom->Werkmap()) == voor);
    }
    boom.reset();
}

INSTANTIATE_TEST_SUITE_P(Bestanden, GedcomVijandigTest, ::testing::ValuesIn(kVijandig),
                         [](const auto& info) {
                             std::string naam = info.param.naam;
                             std::string uit;
                             for (char c : naam)
                                 if (std::isalnum(static_cast<unsigned char>(c))) uit += c;
                             return uit;
                         });

TEST_F(GedcomAcceptatieTest, MediaNamesLeadingOutCopyNothingFromOrToOutside)
{
    ASSERT_TRUE(ImporteerBestand(DataPad(QStringLiteral("vijandig/bestandsnamen.ged")))) << Log();
    EXPECT_EQ(TelBoom(*boom).materialen, 6);
    // The tree's material folder with one file of its own and a link leading out.
    const QString materiaal = dir.MakeDir(QStringLiteral("diep/boom/materiaal"));
    const QString buiten = dir.MakeDir(QStringLiteral("diep/buiten"));
    dir.Write(QStringLiteral("diep/boom/materiaal/fotos/binnen.jpg"), "binnen");
    dir.Write(QStringLiteral("diep/buiten/geheim.jpg"), "geheim");
    dir.Write(QStringLiteral("diep/buiten.jpg"), "buiten");
    dir.Write(QStringLiteral("diep/buiten2.jpg"), "buiten2");
    ASSERT_TRUE(QFile::link(buiten, materiaal + QStringLiteral("/koppeling")));
    nsStamboomSettings::Settings().Path = materiaal + u'/';
    const auto diepVoor = Beeld(dir.FilePath(QStringLiteral("diep")));

    const QByteArray uit = Exporteer(GedcomUtf8, QStringLiteral("export.ged"),
                                     [](GedcomExport& e) { e.voorkeuren.ImageCopy = true; });
    // Every OBJE is written as stored; only the file inside its folder is copied.
    for (const char* naam : {"..\\..\\buiten.jpg", "..\\..\\buiten2.jpg", "\\etc\\passwd", "C:\\Windows\\win.ini",
                             "koppeling\\geheim.jpg", "\\fotos\\binnen.jpg"})
        EXPECT_TRUE(uit.contains(QByteArray("2 FILE ") + naam)) << naam;
    const auto media = Beeld(mediaMap);
    ASSERT_EQ(media.size(), 1u) << mediaMap.toStdString();
    EXPECT_EQ(media.begin()->first, QStringLiteral("fotos/binnen.jpg"));
    EXPECT_EQ(media.begin()->second, QByteArray("binnen"));
    // Nothing else was written beside the export and its media folder.
    const auto uitMap = Beeld(dir.FilePath(QStringLiteral("uit")));
    EXPECT_EQ(uitMap.size(), 2u);
    EXPECT_TRUE(Beeld(dir.FilePath(QStringLiteral("diep"))) == diepVoor);
    EXPECT_EQ(exportLog.filter(QStringLiteral("Materiaalbestand niet gekopieerd: ")).size(), 5)
        << exportLog.join(u'\n').toStdString();
}

} // namespace

// Export, import and export again with the program's writers and handlers:
// a tree with every kind of data the writers carry, and generated trees with
// random relation events, certainties and pedigrees, in every character set.
//
// The first exports number persons, relations, sources and notes as the import
// will; from then on an export, an import and an export give the same bytes
// but the HEAD's date and time, and reading the first export back loses none
// of the tree's counted data.

#include "gedcom/GedcomSchrijvers.h"
#include "gedcom/GedcomTelling.h"

#include "GedcomBoomImport.h"
#include "dates/objDate.h"
#include "tree/BoomFixture.h"
#include "tree/nsStamboomSettings.h"
#include "tree/StamboomOpslag.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <gtest/gtest.h>

#include <random>

namespace {

using Voorkeuren = nsStirwenSettings::TPreferencesGedcom;

QString DataPad(const char* naam)
{
    return GedcomTestBestand(QLatin1String(naam));
}

Voorkeuren Standaard()
{
    const nsStirwenSettings::TUserSettings bewaard = nsStirwenSettings::UserSettings;
    nsStirwenSettings::ReadUserSettings(QString());
    const Voorkeuren v = nsStirwenSettings::PreferencesGedcom;
    nsStirwenSettings::UserSettings = bewaard;
    return v;
}

// An ASCII text in the bytes of a character set.
QByteArray InSet(const char* tekst, int set)
{
    const QString s = QString::fromLatin1(tekst);
    if (set == 5 || set == 6) {
        QByteArray uit;
        for (const QChar c : s) {
            const char hoog = char(c.unicode() >> 8), laag = char(c.unicode() & 0xFF);
            uit.append(set == 5 ? hoog : laag);
            uit.append(set == 5 ? laag : hoog);
        }
        return uit;
    }
    return s.toLatin1();
}

// The bytes without the HEAD's date and time lines.
QByteArray ZonderMoment(QByteArray bytes, int set)
{
    for (const char* kop : {"\r\n1 DATE ", "\r\n2 TIME "}) {
        const qsizetype begin = bytes.indexOf(InSet(kop, set));
        const qsizetype eind = bytes.indexOf(InSet("\r\n", set), begin + 2);
        if (begin >= 0 && eind > begin) bytes.remove(begin, eind - begin);
    }
    return bytes;
}

// The counts that reading an export back must keep, relation records
// included (an adopted child's link stays in its family) unless the tree links
// children to one parent under a number no relation record has, as the
// generated trees do: the import reads such a family back as a record.
QStringList Telling(Stamboom& boom, bool gezinnen)
{
    GedcomTelling t = TelBoom(boom);
    if (!gezinnen) t.gezinnen = 0;
    return TellingRegels(t);
}

class RondGangTest : public GedcomBoomImportTest
{
protected:
    void TearDown() override { nsStamboomSettings::Settings() = {}; }

    QByteArray Exporteer(int set, const QDateTime& moment)
    {
        GedcomExport uit(boom.get());
        uit.voorkeuren = Standaard();
        uit.voorkeuren.CharacterSet = set;
        // Every media item, the private ones too.
        uit.voorkeuren.ImagePublic = false;
        uit.ZetBeschermdeTekstModus();
        uit.klok = [moment] { return moment; };
        uit.versie = QStringLiteral("1.0");
        uit.gebruiker = {};
        GedcomSchrijven::ZetProgrammaSchrijvers(uit.schrijvers);
        QStringList fouten;
        uit.onFout = [&fouten](const QString& m) { fouten.append(m); };
        uit.onLog = [](const QString&) {};
        uit.onVraag = [](const QString&, int) { return true; };
        pad = dir.FilePath(QStringLiteral("uit/export%1.ged").arg(++m_export));
        EXPECT_EQ(uit.SchrijfBestand(pad), GedcomExport::Uitkomst::Gereed) << fouten.join(u'\n').toStdString();
        QFile f(pad);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // From the open tree: export and import three times, then export, import
    // and export: those two exports are equal but the moment, and the first
    // import kept every count of the tree. The first import numbers persons in
    // the file's order; in a set that cannot hold every name the second puts
    // the persons whose names it changed in their new display order, and the
    // third numbers the pedigree links of a child (which take the numbers in
    // the order of the child's FAMC lines) in that order too.
    void RondGang(int set)
    {
        const QStringList telling = Telling(*boom, telGezinnen);
        const QDateTime moment(QDate(2024, 3, 5), QTime(7, 8, 9));
        for (int ronde = 0; ronde < 3; ++ronde) {
            Exporteer(set, moment);
            ASSERT_TRUE(ImporteerBestand(pad)) << Log();
            if (ronde == 0) {
                EXPECT_EQ(Telling(*boom, telGezinnen).join(u'\n').toStdString(), telling.join(u'\n').toStdString());
            }
        }
        const QByteArray eerste = Exporteer(set, moment);
        ASSERT_TRUE(ImporteerBestand(pad)) << Log();
        const QByteArray tweede = Exporteer(set, moment.addSecs(3725));
        EXPECT_NE(eerste, tweede); // the moments differ
        EXPECT_EQ(ZonderMoment(eerste, set).toStdString(), ZonderMoment(tweede, set).toStdString());
        laatste = eerste;
    }

    QString pad;
    QByteArray laatste;
    bool telGezinnen = true;

private:
    int m_export = 0;
};

class RijkeBoomTest : public RondGangTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(RijkeBoomTest, ExportImportExportGivesTheSameBytes)
{
    const int set = GetParam();
    ASSERT_TRUE(ImporteerBestand(DataPad("rijke-boom.ged"))) << Log();
    RondGang(set);
    // Every kind of record made it through.
    for (const char* deel : {" FAM\r\n", "1 MARL\r\n", "2 TYPE religious\r\n", "2 TYPE not given\r\n",
                             "2 PEDI steph\r\n", "2 _QUAYHUSB 3\r\n", "2 RELA licence\r\n", "3 _CAUSAS ",
                             "2 _TITLAS ", " NOTE\r\n1 CONC "})
        EXPECT_TRUE(laatste.contains(InSet(deel, set))) << deel;
}

INSTANTIATE_TEST_SUITE_P(Sets, RijkeBoomTest, ::testing::Range(0, 7),
                         [](const auto& info) { return "Set" + std::to_string(info.param); });

// The text is the same in every Unicode set, and the non-Latin names, the
// blanks at the start of a line and the line breaks of notes are kept.
TEST_F(RondGangTest, UnicodeSetsHoldTheSameText)
{
    ASSERT_TRUE(ImporteerBestand(DataPad("rijke-boom.ged"))) << Log();
    const QDateTime moment(QDate(2024, 3, 5), QTime(7, 8, 9));
    QString utf8;
    for (const int set : {3, 4, 5, 6}) {
        const QByteArray bytes = Exporteer(set, moment);
        QStringDecoder decoder(set == 5   ? QStringDecoder::Utf16BE
                               : set == 6 ? QStringDecoder::Utf16LE
                                          : QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless);
        QString tekst = decoder(bytes);
        if (tekst.startsWith(QChar(0xFEFF))) tekst.remove(0, 1);
        tekst.replace(QStringLiteral("1 CHAR UNICODE"), QStringLiteral("1 CHAR UTF-8"));
        if (set == 3) {
            utf8 = tekst;
            for (const char* deel : {"1 NAME Ιωάννης/Παπαδόπουλος/\r\n", "1 NAME 小龙/李/\r\n",
                                     "1 NAME Мария/Иванова/\r\n", "1 CONT    ingesprongen regel\r\n1 CONT \r\n",
                                     "1 CONC Записка @@ дом\r\n", "2 CONT    tweede regel met blanks ervoor\r\n"})
                EXPECT_TRUE(tekst.contains(QString::fromUtf8(deel))) << deel << "\n" << tekst.toStdString();
        } else {
            EXPECT_EQ(tekst, utf8) << set;
        }
    }
}

// ---------------------------------------------------------------- generated trees

// Random relation forms and events, certainties of partners and children, and
// adopted, foster, step and legal parents linked as the program links them
// (each link under a relation number of its own).
void Verrijk(Stamboom& boom, std::uint32_t zaad)
{
    std::mt19937 rnd(zaad);
    const auto kies = [&rnd](std::uint32_t n) { return std::uint32_t(rnd() % n); };
    const std::vector<std::uint32_t> redenen =
        boom.Tekstbestand(stwf::RedenScheiding)->ZetTexts({QStringLiteral("overspel"), QStringLiteral("ruzie @ huis")}, true);
    const std::vector<std::uint32_t> bronnen =
        boom.Tekstbestand(stwf::Bron)->ZetTexts({QStringLiteral("Akte 1"), QStringLiteral("Akte 2\r\nvervolg")}, true);
    const std::uint32_t personen = boom.Personenlijst().Count();
    for (std::uint32_t p = 1; p <= personen; ++p) {
        for (RELATIE_IDX e : boom.RelatiesVan(p)) {
            if (e.Type == RelatiePartner && e.Persoon < e.AnderePersoon) {
                if (kies(3) == 0) {
                    e.Zekerheid = 1 + kies(3);
                    ASSERT_TRUE(boom.RelatieVlaggenWijzigen(e));
                }
                HUWELIJK h;
                boom.LeesHuwelijk(e.RelatieCode, 0, 0, h, false);
                if (std::uint32_t(h.RelatieCode) != e.RelatieCode) continue;
                h.Relatievorm = std::uint16_t(kies(4) == 0 ? 1 + kies(5) : 0);
                if (h.Relatievorm == 0 && kies(3) == 0) {
                    h.OndertrouwDatum = h.RelatieDatum;
                    h.OndertrouwBron = bronnen[kies(2)];
                }
                if (h.Relatievorm == 0 && kies(3) == 0) {
                    h.KerkDatum = h.RelatieDatum;
                    h.KerkPlaats = h.RelatiePlaats;
                }
                if (kies(4) == 0) {
                    h.ZetScheiding(std::uint16_t(kies(3)));
                    h.ScheidingReden = redenen[kies(2)];
                    if (kies(2)) h.ScheidingDatum = objDate::Pack(1950 + kies(50), 0, 0, 0, false);
                }
                if (kies(4) == 0) {
                    h.RelatieDatum = 0;
                    h.RelatiePlaats = 0;
                }
                ASSERT_TRUE(boom.HuwelijkWijzigen(h));
            } else if (e.Type == RelatieKind && kies(4) == 0) {
                e.Zekerheid = 1 + kies(3);
                ASSERT_TRUE(boom.RelatieVlaggenWijzigen(e));
            }
        }
        if (kies(8) == 0) {
            // Another parent, of a kind other than by birth.
            const std::uint32_t ouder = 1 + kies(personen);
            if (ouder == p) continue;
            RELATIE_IDX link(ouder);
            link.AnderePersoon = p;
            link.Type = RelatieKind;
            link.Subsoort = std::int32_t(1 + kies(4));
            link.Zekerheid = kies(3);
            link.RelatieCode = boom.NieuweRelatiecode();
            ASSERT_TRUE(boom.RelatieToevoegen(link, false));
        }
    }
}

class GegenereerdeBoomTest : public RondGangTest, public ::testing::WithParamInterface<std::tuple<std::uint32_t, int>>
{
};

TEST_P(GegenereerdeBoomTest, ExportImportExportGivesTheSameBytes)
{
    const auto [zaad, set] = GetParam();
    boom = MaakGevuldeBoom(dir.FilePath(QStringLiteral("Bron.stwf")), 250, zaad);
    ASSERT_TRUE(boom);
    Verrijk(*boom, zaad);
    if (HasFatalFailure()) return;
    telGezinnen = false;
    RondGang(set);
    for (const char* deel : {" FAM\r\n", "2 PEDI ", "1 DIV\r\n", "2 _QUAY ", "2 _QUAYHUSB ", "1 MARL\r\n"})
        EXPECT_TRUE(laatste.contains(InSet(deel, set))) << deel;
}

INSTANTIATE_TEST_SUITE_P(Zaden, GegenereerdeBoomTest,
                         ::testing::Combine(::testing::Values(1u, 2u, 3u), ::testing::Values(1, 3, 6)),
                         [](const auto& info) {
                             return "Zaad" + std::to_string(std::get<0>(info.param)) + "_Set" +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace

// The journal of the online-search queue is a file format: its bytes are held
// here field by field, against a CRC-32 computed bit by bit, and a damaged
// journal gives back exactly what came before the damage.

#include "online/Zoekwachtrij.h"
#include "online/ZoekwachtrijJournal.h"

#include "base/Md5.h"
#include "platform/CodePage.h"
#include "platform/FileStream.h"
#include "platform/StwError.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <string_view>

namespace {

namespace J = ZoekwachtrijJournal;

// CRC-32 (reflected, polynomial 0xEDB88320), bit by bit, continued from crc.
std::uint32_t Crc32(std::uint32_t crc, const QByteArray& bytes)
{
    crc = ~crc;
    for (const char c : bytes) {
        crc ^= std::uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

QByteArray Le32(std::uint32_t v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
    return b;
}

QByteArray Le64(std::uint64_t v)
{
    return Le32(std::uint32_t(v)) + Le32(std::uint32_t(v >> 32));
}

constexpr std::uint64_t kId = 0x0102030405060708ull;

QuarnEntry Entry(std::uint64_t volgnummer, std::int32_t persoon, const QByteArray& json = "{\"a\" : \"b\"}")
{
    QuarnEntry e;
    e.Volgnummer = volgnummer;
    e.Person = persoon;
    e.Relationship = 2;
    e.Collection = 7;
    e.ExpectedNext = objDateTime(objDate(0x12345678u), objTime(0x0A0B0C0Du));
    e.Reason = 3;
    e.Label = QStringLiteral("Jan \u00e9");
    e.Json = json;
    e.RequestId = "0123456789abcdef0123456789abcdef";
    return e;
}

QByteArray EntryBytes(const QuarnEntry& e)
{
    const QByteArray label = e.Label.toUtf8();
    return Le64(e.Volgnummer) + Le32(std::uint32_t(e.Person)) + Le32(std::uint32_t(e.Relationship)) +
           Le32(std::uint32_t(e.Collection)) + Le32(e.ExpectedNext.Date().Value()) +
           Le32(e.ExpectedNext.Time().Value()) + Le32(std::uint32_t(e.Reason)) + e.RequestId +
           Le32(std::uint32_t(label.size())) + label + Le32(std::uint32_t(e.Json.size())) + e.Json;
}

QByteArray Sealed(std::uint64_t id, std::uint32_t soort, const QByteArray& inhoud)
{
    const QByteArray body = Le32(std::uint32_t(inhoud.size())) + Le32(soort) + inhoud;
    return body + Le32(Crc32(Crc32(0, Le64(id)), body));
}

TEST(ZoekwachtrijJournaalFormaat, HeaderIsMagicSizeIdAndItsCrc)
{
    QByteArray verwacht("STWZWJ01", 8);
    verwacht += Le32(32) + Le32(0) + Le64(kId) + Le32(0);
    verwacht += Le32(Crc32(0, verwacht));
    EXPECT_EQ(J::Header(kId).toHex(), verwacht.toHex());
    EXPECT_EQ(J::Header(kId).left(8), QByteArray("STWZWJ01"));
    EXPECT_EQ(J::Header(kId).mid(16, 8).toHex(), QByteArray("0807060504030201"));
}

TEST(ZoekwachtrijJournaalFormaat, RecordsByteForByte)
{
    const QuarnEntry a = Entry(5, 41), b = Entry(6, 42, QByteArray());
    // A batch: counter, removals, entries.
    EXPECT_EQ(J::BundelRecord(kId, 9, {3, 4}, {&a, &b}).toHex(),
              Sealed(kId, 1, Le32(9) + Le32(2) + Le64(3) + Le64(4) + Le32(2) + EntryBytes(a) + EntryBytes(b)).toHex());
    EXPECT_EQ(J::StartRecord(kId, 5).toHex(), Sealed(kId, 2, Le64(5)).toHex());
    EXPECT_EQ(J::VerwijderRecord(kId, {5, 6}).toHex(), Sealed(kId, 3, Le32(2) + Le64(5) + Le64(6)).toHex());
    // One literal record, so that the layout cannot drift with the helpers above.
    EXPECT_EQ(J::StartRecord(kId, 1).left(16).toHex(), QByteArray("08000000020000000100000000000000"));
    // The same record under another journal's id fails its CRC.
    EXPECT_NE(J::StartRecord(kId, 1), J::StartRecord(kId + 1, 1));
}

TEST(ZoekwachtrijJournaalLezen, ReplaysBatchesStartsAndRemovals)
{
    const QuarnEntry a = Entry(1, 10), b = Entry(2, 11), c = Entry(3, 12);
    const QByteArray bytes = J::Header(kId) + J::BundelRecord(kId, 4, {}, {&a, &b}) + J::StartRecord(kId, 1) +
                             J::BundelRecord(kId, 5, {2}, {&c}) + J::VerwijderRecord(kId, {1});
    const J::Inhoud in = J::Lees(bytes);
    ASSERT_TRUE(in.Geldig);
    EXPECT_FALSE(in.Afgekapt);
    EXPECT_EQ(in.Records, 4);
    EXPECT_EQ(in.Teller, 5u);
    EXPECT_EQ(in.Volgende, 4u);
    ASSERT_EQ(in.Rij.size(), 1u);
    EXPECT_EQ(in.Rij[0], c); // every field, the document's bytes and the id included
    // A started entry comes back waiting.
    const J::Inhoud gestart = J::Lees(J::Header(kId) + J::BundelRecord(kId, 2, {}, {&a}) + J::StartRecord(kId, 1));
    ASSERT_EQ(gestart.Rij.size(), 1u);
    EXPECT_FALSE(gestart.Rij[0].InProgress);
}

// The damaged-journal fixture: three good batches, then the damage; what came
// before the damaged record is kept whole, nothing after it is read.
TEST(ZoekwachtrijJournaalLezen, DamageEndsTheReplayAndKeepsWhatCameBefore)
{
    const QuarnEntry a = Entry(1, 10), b = Entry(2, 11), c = Entry(3, 12), d = Entry(4, 13);
    const QByteArray goed = J::Header(kId) + J::BundelRecord(kId, 2, {}, {&a}) + J::BundelRecord(kId, 3, {}, {&b}) +
                            J::BundelRecord(kId, 4, {}, {&c});
    const QByteArray vierde = J::BundelRecord(kId, 5, {}, {&d});
    const QByteArray vijfde = J::VerwijderRecord(kId, {1});
    QByteArray omgedraaid = vierde;
    omgedraaid[40] = char(omgedraaid[40] ^ 0x01);
    const struct
    {
        const char* naam;
        QByteArray staart;
    } gevallen[] = {
        {"cut in the length", vierde.left(2)},
        {"cut in the payload", vierde.left(vierde.size() - 9)},
        {"cut before the CRC", vierde.left(vierde.size() - 4)},
        {"a bit flipped", omgedraaid + vijfde},
        {"a record of another journal", J::BundelRecord(kId + 1, 5, {}, {&d}) + vijfde},
        {"removing an entry that is not there", J::VerwijderRecord(kId, {9}) + vijfde},
        {"a number not above the last", J::BundelRecord(kId, 5, {}, {&b}) + vijfde},
        {"an unknown kind", J::Record(kId, J::Soort(7), Le64(1)) + vijfde},
        {"a wild length", Le32(0xFFFFFFF0u) + vierde},
        {"a payload with bytes to spare", J::Record(kId, J::Soort::Start, Le64(1) + Le32(0)) + vijfde},
        {"zero bytes", QByteArray(64, '\0')},
    };
    for (const auto& geval : gevallen) {
        const J::Inhoud in = J::Lees(goed + geval.staart);
        ASSERT_TRUE(in.Geldig) << geval.naam;
        EXPECT_TRUE(in.Afgekapt) << geval.naam;
        EXPECT_FALSE(in.Reden.isEmpty()) << geval.naam;
        EXPECT_EQ(in.GoedeBytes, goed.size()) << geval.naam;
        EXPECT_EQ(in.Teller, 4u) << geval.naam;
        ASSERT_EQ(in.Rij.size(), 3u) << geval.naam;
        EXPECT_EQ(in.Rij[0], a) << geval.naam;
        EXPECT_EQ(in.Rij[1], b) << geval.naam;
        EXPECT_EQ(in.Rij[2], c) << geval.naam;
    }
}

TEST(ZoekwachtrijJournaalLezen, FieldsOutOfRangeAreDamage)
{
    const QuarnEntry a = Entry(1, 10);
    const auto met = [&](auto wijzig) {
        QuarnEntry e = Entry(2, 11);
        wijzig(e);
        return J::Lees(J::Header(kId) + J::BundelRecord(kId, 2, {}, {&a}) + J::BundelRecord(kId, 3, {}, {&e}));
    };
    const std::vector<std::pair<const char*, std::function<void(QuarnEntry&)>>> gevallen = {
        {"person 0", [](QuarnEntry& e) { e.Person = 0; }},
        {"negative person", [](QuarnEntry& e) { e.Person = -4; }},
        {"reason 1 (never stored)", [](QuarnEntry& e) { e.Reason = 1; }},
        {"reason 7", [](QuarnEntry& e) { e.Reason = 7; }},
        {"relationship 5", [](QuarnEntry& e) { e.Relationship = 5; }},
        {"relationship 9", [](QuarnEntry& e) { e.Relationship = 9; }},
        {"upper-case id", [](QuarnEntry& e) { e.RequestId = "0123456789ABCDEF0123456789abcdef"; }},
        {"short id", [](QuarnEntry& e) { e.RequestId = "0123"; }},
    };
    for (const auto& [naam, wijzig] : gevallen) {
        const J::Inhoud in = met(wijzig);
        EXPECT_TRUE(in.Afgekapt) << naam;
        ASSERT_EQ(in.Rij.size(), 1u) << naam;
        EXPECT_EQ(in.Rij[0], a) << naam;
    }
}

TEST(ZoekwachtrijJournaalLezen, AnotherLayoutIsDroppedWhole)
{
    const QuarnEntry a = Entry(1, 10);
    const QByteArray goed = J::Header(kId) + J::BundelRecord(kId, 2, {}, {&a});
    QByteArray versie = goed;
    versie[7] = '2';
    QByteArray kop = goed;
    kop[12] = 1;
    for (const QByteArray& bytes : {QByteArray(), goed.left(31), versie, kop, QByteArray("STWIXJ01") + goed.mid(8)}) {
        const J::Inhoud in = J::Lees(bytes);
        EXPECT_FALSE(in.Geldig);
        EXPECT_TRUE(in.Rij.empty());
        EXPECT_FALSE(in.Reden.isEmpty());
    }
}

// ---- blocks: a batch of many documents is written and read in pieces

// Entries whose records cross block boundaries, one document alone larger than a block.
std::vector<QuarnEntry> GroteBundel()
{
    std::vector<QuarnEntry> nieuw;
    for (int i = 0; i < 700; ++i)
        nieuw.push_back(Entry(std::uint64_t(i + 1), 10 + i, QByteArray(3000 + i % 1700, char('a' + i % 26))));
    nieuw[350].Json = QByteArray(int(J::kBlokBytes) + 12345, 'z');
    return nieuw;
}

TEST(ZoekwachtrijJournaalBlokken, WriterHandsOverTheLayoutInBlocks)
{
    const std::vector<QuarnEntry> nieuw = GroteBundel();
    std::vector<const QuarnEntry*> p;
    QByteArray entries;
    for (const QuarnEntry& e : nieuw) {
        p.push_back(&e);
        entries += EntryBytes(e);
    }
    QByteArray geschreven;
    std::vector<std::int64_t> stukken;
    J::Schrijver s([&](const char* data, std::int64_t n) {
        geschreven.append(data, qsizetype(n));
        stukken.push_back(n);
    });
    s.Header(kId);
    s.Bundel(kId, 9, {}, p);
    s.Klaar();
    QByteArray kop("STWZWJ01", 8);
    kop += Le32(32) + Le32(0) + Le64(kId) + Le32(0);
    kop += Le32(Crc32(0, kop));
    const QByteArray verwacht = kop + Sealed(kId, 1, Le32(9) + Le32(0) + Le32(700) + entries);
    ASSERT_EQ(geschreven.size(), verwacht.size());
    EXPECT_TRUE(geschreven == verwacht);
    EXPECT_EQ(s.Geschreven(), verwacht.size());
    // No piece above a block but the one large document, handed over as it is.
    ASSERT_GT(stukken.size(), 3u);
    for (const std::int64_t n : stukken)
        EXPECT_TRUE(n <= J::kBlokBytes || n == nieuw[350].Json.size()) << n;
    EXPECT_EQ(std::count(stukken.begin(), stukken.end(), nieuw[350].Json.size()), 1);
}

TEST(ZoekwachtrijJournaalBlokken, FileReadInBlocksGivesWhatTheBytesGive)
{
    TempDir dir;
    const std::vector<QuarnEntry> nieuw = GroteBundel();
    std::vector<const QuarnEntry*> p;
    for (const QuarnEntry& e : nieuw)
        p.push_back(&e);
    const QuarnEntry laatste = Entry(701, 99);
    const QByteArray eerste = J::Header(kId) + J::BundelRecord(kId, 4, {}, p);
    const QByteArray heel = eerste + J::StartRecord(kId, 3) + J::BundelRecord(kId, 5, {2}, {&laatste});
    QByteArray geraakt = heel;
    geraakt[qsizetype(J::kBlokBytes) + 77] = char(geraakt[qsizetype(J::kBlokBytes) + 77] ^ 0x10);
    const struct
    {
        const char* naam;
        QByteArray bytes;
        std::size_t entries;
    } gevallen[] = {
        {"whole", heel, 700},
        {"cut inside the large document", heel.left(eerste.size() / 2), 0},
        {"cut in the last record", heel.left(heel.size() - 5), 700},
        {"a bit flipped in the second block", geraakt, 0},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(geval.naam);
        const J::Inhoud geheugen = J::Lees(geval.bytes);
        StwFileStream in(dir.Write(QStringLiteral("j_zw.jnl"), geval.bytes), StwOpenMode::Read);
        const J::Inhoud bestand = J::Lees(in);
        EXPECT_EQ(bestand.Geldig, geheugen.Geldig);
        EXPECT_EQ(bestand.GoedeBytes, geheugen.GoedeBytes);
        EXPECT_EQ(bestand.Records, geheugen.Records);
        EXPECT_EQ(bestand.Afgekapt, geheugen.Afgekapt);
        EXPECT_EQ(bestand.Teller, geheugen.Teller);
        EXPECT_EQ(bestand.Volgende, geheugen.Volgende);
        EXPECT_TRUE(bestand.Rij == geheugen.Rij);
        EXPECT_EQ(bestand.Rij.size(), geval.entries);
    }
    // Whole: the first batch less entry 2, then the last; every document back byte for byte.
    StwFileStream in(dir.Write(QStringLiteral("j_zw.jnl"), heel), StwOpenMode::Read);
    const J::Inhoud terug = J::Lees(in);
    ASSERT_EQ(terug.Rij.size(), 700u);
    EXPECT_FALSE(terug.Afgekapt);
    EXPECT_EQ(terug.Rij[0], nieuw[0]);
    EXPECT_EQ(terug.Rij[1], nieuw[2]);
    EXPECT_EQ(terug.Rij[349], nieuw[350]);
    EXPECT_EQ(terug.Rij.back(), laatste);
    // Each document without slack.
    EXPECT_LE(terug.Rij[349].Json.capacity(), terug.Rij[349].Json.size() + 16);
}

// A journal far larger than what the reader holds at once: batches of many
// entries whose records cross its read windows, a document larger than a
// window, starts and removals between them. Read from the file (documents in
// memory, or left in the file) it gives what its bytes give, and damage deep
// inside ends the replay at the record it is in.
TEST(ZoekwachtrijJournaalBlokken, LargeJournalReadFromTheFileGivesWhatTheBytesGive)
{
    TempDir dir;
    std::vector<QuarnEntry> eerste, tweede, derde;
    std::uint64_t nummer = 0;
    for (int i = 0; i < 3000; ++i)
        eerste.push_back(Entry(++nummer, 100 + i, QByteArray(3000 + (i * 37) % 4000, char('a' + i % 26))));
    tweede.push_back(Entry(++nummer, 9000, QByteArray(20 * 1024 * 1024 + 333, 'R')));
    tweede.push_back(Entry(++nummer, 9001, "{}"));
    for (int i = 0; i < 2500; ++i) {
        QuarnEntry e = Entry(++nummer, 20000 + i, QByteArray(2000 + (i * 53) % 3000, char('A' + i % 26)));
        e.Label = i % 3 == 0 ? QStringLiteral("Jansen, Piet %1").arg(i) : e.Label;
        derde.push_back(e);
    }
    const auto wijzers = [](const std::vector<QuarnEntry>& rij) {
        std::vector<const QuarnEntry*> p;
        for (const QuarnEntry& e : rij)
            p.push_back(&e);
        return p;
    };
    const QByteArray kop = J::Header(kId);
    const QByteArray r1 = J::BundelRecord(kId, 2, {}, wijzers(eerste));
    const QByteArray r2 = J::BundelRecord(kId, 3, {}, wijzers(tweede));
    const QByteArray r3 = J::StartRecord(kId, 2) + J::VerwijderRecord(kId, {5, 3001});
    const QByteArray r4 = J::BundelRecord(kId, 4, {7}, wijzers(derde));
    const QByteArray heel = kop + r1 + r2 + r3 + r4;
    ASSERT_GT(heel.size(), 40 * 1024 * 1024);
    const qsizetype totR1 = kop.size() + r1.size(), totR3 = totR1 + r2.size() + r3.size();

    // What the whole journal holds: the first batch less 5 and 7, the second less 3001, then the third.
    std::vector<QuarnEntry> alles;
    for (const std::vector<QuarnEntry>* rij : {&eerste, &tweede, &derde})
        for (const QuarnEntry& e : *rij)
            if (e.Volgnummer != 5 && e.Volgnummer != 7 && e.Volgnummer != 3001) alles.push_back(e);
    const std::vector<QuarnEntry> totEerste = eerste;
    std::vector<QuarnEntry> totDerde;
    for (const std::vector<QuarnEntry>* rij : {&eerste, &tweede})
        for (const QuarnEntry& e : *rij)
            if (e.Volgnummer != 5 && e.Volgnummer != 3001) totDerde.push_back(e);

    // Damage: a document byte of the third batch well past the first windows, a
    // byte of the large document, a field out of range in the third batch
    // (its CRC whole), and a cut inside the third batch.
    const qsizetype diep = totR3 + r4.size() * 3 / 4;
    QByteArray inDocument = heel;
    inDocument[diep] = char(inDocument[diep] ^ 0x04);
    QByteArray inGroot = heel;
    inGroot[totR1 + 20 * 1024 * 1024] = char(inGroot[totR1 + 20 * 1024 * 1024] ^ 0x40);
    QByteArray telling = heel;
    telling[totR3 + 14] = char(0x10); // the last batch's count of removals: 1 becomes 1,048,577
    std::vector<QuarnEntry> fout = derde;
    fout[2000].Reason = 9;
    const QByteArray buitenBereik = kop + r1 + r2 + r3 + J::BundelRecord(kId, 4, {7}, wijzers(fout));

    const QString klopt = QStringLiteral("een record klopt niet met zijn controlegetal");
    const struct
    {
        const char* naam;
        QByteArray bytes;
        const std::vector<QuarnEntry>* rij;
        qsizetype goed;
        int records;
        std::uint32_t teller;
        QString reden;
    } gevallen[] = {
        {"whole", heel, &alles, heel.size(), 5, 4, QString()},
        {"a document byte flipped deep in the last batch", inDocument, &totDerde, totR3, 4, 3, klopt},
        {"a byte of the large document flipped", inGroot, &totEerste, totR1, 1, 2, klopt},
        {"a count of removals far too large", telling, &totDerde, totR3, 4, 3, klopt},
        {"a field out of range deep in the last batch", buitenBereik, &totDerde, totR3, 4, 3,
         QStringLiteral("een record past niet bij de wachtrij")},
        {"cut inside the last batch", heel.left(diep), &totDerde, totR3, 4, 3,
         QStringLiteral("het laatste record is afgebroken")},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(geval.naam);
        const J::Inhoud geheugen = J::Lees(geval.bytes);
        const QString pad = dir.Write(QStringLiteral("groot_zw.jnl"), geval.bytes);
        StwFileStream in(pad, StwOpenMode::Read);
        const J::Inhoud bestand = J::Lees(in);
        const J::Inhoud gelaten = J::Lees(in, true);
        std::map<std::uint64_t, QuarnEntry> opNummer;
        J::Inhoud genummerd = J::LeesOpNummer(in, opNummer);
        EXPECT_TRUE(genummerd.Rij.empty());
        for (auto& [v, e] : opNummer) {
            EXPECT_EQ(v, e.Volgnummer);
            genummerd.Rij.push_back(e);
        }
        EXPECT_TRUE(genummerd.Rij == gelaten.Rij);
        for (const J::Inhoud* uit :
             {&geheugen, &bestand, &gelaten, static_cast<const J::Inhoud*>(&genummerd)}) {
            EXPECT_TRUE(uit->Geldig);
            EXPECT_EQ(uit->GoedeBytes, geval.goed);
            EXPECT_EQ(uit->Afgekapt, geval.goed < geval.bytes.size());
            EXPECT_EQ(uit->Records, geval.records);
            EXPECT_EQ(uit->Teller, geval.teller);
            EXPECT_EQ(uit->Reden, geval.reden);
            EXPECT_EQ(uit->Volgende, geval.rij->back().Volgnummer + 1);
            ASSERT_EQ(uit->Rij.size(), geval.rij->size());
        }
        EXPECT_TRUE(geheugen.Rij == *geval.rij);
        EXPECT_TRUE(bestand.Rij == *geval.rij);
        // Left in the file: each document's place, length and CRC-32 are those of its bytes there.
        for (std::size_t i = 0; i < gelaten.Rij.size(); ++i) {
            const QuarnEntry& e = gelaten.Rij[i];
            const QuarnEntry& verwacht = (*geval.rij)[i];
            ASSERT_TRUE(e.Json.isEmpty()) << i;
            ASSERT_EQ(e.JsonLengte, std::uint32_t(verwacht.Json.size())) << i;
            ASSERT_TRUE(geval.bytes.mid(e.JsonPlek, e.JsonLengte) == verwacht.Json) << i;
            ASSERT_EQ(e.JsonCrc, Crc32(0, verwacht.Json)) << i;
            QuarnEntry zonder = e;
            zonder.Json = verwacht.Json;
            zonder.JsonPlek = -1;
            zonder.JsonLengte = 0;
            zonder.JsonCrc = 0;
            ASSERT_EQ(zonder, verwacht) << i;
        }
    }
}

// The labels and ids of a replay are texts like any other: each keeps its own
// value when another one is changed, whatever its characters.
TEST(ZoekwachtrijJournaalLezen, ReplayedLabelsAndIdsAreTextsOfTheirOwn)
{
    const QString labels[] = {
        QStringLiteral("Jansen, Piet (1850-1920)"),
        QString(),
        QStringLiteral("\u00c6r\u00f8 \u20ac"),
        QString(300, QLatin1Char('x')),
        QStringLiteral("A"),
    };
    std::vector<QuarnEntry> rij;
    for (std::size_t i = 0; i < std::size(labels); ++i) {
        QuarnEntry e = Entry(i + 1, std::int32_t(10 + i));
        e.Label = labels[i];
        e.RequestId = QByteArray(32, "0123456789abcdef"[i]);
        rij.push_back(e);
    }
    std::vector<const QuarnEntry*> p;
    for (const QuarnEntry& e : rij)
        p.push_back(&e);
    J::Inhoud in = J::Lees(J::Header(kId) + J::BundelRecord(kId, 2, {}, p));
    ASSERT_EQ(in.Rij.size(), rij.size());
    for (std::size_t i = 0; i < rij.size(); ++i) {
        EXPECT_EQ(in.Rij[i].Label, labels[i]) << i;
        EXPECT_EQ(in.Rij[i].Label.size(), labels[i].size()) << i;
        EXPECT_EQ(in.Rij[i].RequestId, rij[i].RequestId) << i;
        // Ends where it ends, as any text handed to a C interface.
        EXPECT_EQ(std::u16string_view(reinterpret_cast<const char16_t*>(in.Rij[i].Label.utf16())),
                  std::u16string_view(reinterpret_cast<const char16_t*>(labels[i].utf16())))
            << i;
        EXPECT_EQ(std::strlen(in.Rij[i].RequestId.constData()), 32u) << i;
    }
    in.Rij[0].Label.append(QStringLiteral(" en zoon"));
    in.Rij[0].Label[0] = QLatin1Char('K');
    in.Rij[3].RequestId[0] = 'f';
    in.Rij[3].RequestId.append("ff");
    EXPECT_EQ(in.Rij[0].Label, QStringLiteral("Kansen, Piet (1850-1920) en zoon"));
    EXPECT_EQ(in.Rij[3].RequestId, QByteArray("f") + QByteArray(31, '3') + "ff");
    for (std::size_t i = 1; i < rij.size(); ++i)
        EXPECT_EQ(in.Rij[i].Label, labels[i]) << i;
    for (std::size_t i = 0; i < rij.size(); ++i) {
        if (i != 3) {
            EXPECT_EQ(in.Rij[i].RequestId, rij[i].RequestId) << i;
        }
    }
}

// ---- the queue and its file

class ZoekwachtrijBestand : public ::testing::Test
{
protected:
    QString Pad() const { return dir.FilePath(QStringLiteral("boom_zw.jnl")); }
    TempDir dir;
};

TEST_F(ZoekwachtrijBestand, EachBatchIsOneRecordAndTheEmptyQueueHasNoJournal)
{
    Zoekwachtrij rij(Pad());
    rij.BeginBundel();
    rij.Voegtoe(Entry(0, 10));
    rij.Voegtoe(Entry(0, 11));
    EXPECT_FALSE(QFileInfo::exists(Pad())); // nothing before the batch ends
    rij.EindBundel(3);
    const QByteArray eerste = dir.Read(QStringLiteral("boom_zw.jnl"));
    ASSERT_GE(eerste.size(), 32);
    const std::uint64_t id = qFromLittleEndian<std::uint64_t>(eerste.constData() + 16);
    const QuarnEntry* a = &rij.Rij().at(1);
    const QuarnEntry* b = &rij.Rij().at(2);
    EXPECT_EQ(eerste.toHex(), (J::Header(id) + J::BundelRecord(id, 3, {}, {a, b})).toHex());

    // A start and a removal append their small records to the same file.
    ASSERT_TRUE(rij.Start(1));
    ASSERT_TRUE(rij.Verwijder(1));
    EXPECT_EQ(dir.Read(QStringLiteral("boom_zw.jnl")).toHex(),
              (eerste + J::StartRecord(id, 1) + J::VerwijderRecord(id, {1})).toHex());
    // The last entry gone: the journal goes.
    ASSERT_TRUE(rij.Verwijder(2));
    EXPECT_FALSE(QFileInfo::exists(Pad()));
}

TEST_F(ZoekwachtrijBestand, HerstelPutsBackOrderNumbersAndCounter)
{
    {
        Zoekwachtrij rij(Pad());
        for (int i = 0; i < 5; ++i) {
            rij.BeginBundel();
            QuarnEntry e = Entry(0, 20 + i, QByteArray("{\"n\" : \"") + QByteArray::number(i) + "\"}");
            e.Collection = 100 + i;
            rij.Voegtoe(e);
            rij.EindBundel(std::uint32_t(101 + i));
        }
        rij.Verwijder(2);
        rij.Start(1);
    }
    const QByteArray vooraf = dir.Read(QStringLiteral("boom_zw.jnl"));
    Zoekwachtrij terug(Pad());
    EXPECT_EQ(terug.Herstel(), 105u);
    ASSERT_EQ(terug.Aantal(), 4u);
    std::vector<std::int32_t> personen;
    for (const auto& [v, e] : terug.Rij()) {
        personen.push_back(e.Person);
        EXPECT_FALSE(e.InProgress);
        EXPECT_EQ(e.Collection, 100 + (e.Person - 20));
        EXPECT_EQ(terug.Document(e), QByteArray("{\"n\" : \"") + QByteArray::number(e.Person - 20) + "\"}");
    }
    EXPECT_EQ(personen, (std::vector<std::int32_t>{20, 22, 23, 24}));
    EXPECT_EQ(terug.Positie(23), 3);
    // Read whole, the journal is kept as it is and appended to.
    const QByteArray gelezen = dir.Read(QStringLiteral("boom_zw.jnl"));
    EXPECT_EQ(gelezen, vooraf);
    // New entries get numbers above the ones put back.
    terug.Voegtoe(Entry(0, 30));
    EXPECT_EQ(terug.Rij().rbegin()->first, 6u);
    const QByteArray daarna = dir.Read(QStringLiteral("boom_zw.jnl"));
    EXPECT_TRUE(daarna.startsWith(gelezen));
    const J::Inhoud in = J::Lees(daarna);
    EXPECT_FALSE(in.Afgekapt);
    std::vector<std::int32_t> opnieuw;
    for (const QuarnEntry& e : in.Rij)
        opnieuw.push_back(e.Person);
    EXPECT_EQ(opnieuw, (std::vector<std::int32_t>{20, 22, 23, 24, 30}));
}

TEST_F(ZoekwachtrijBestand, DamagedTailIsDroppedAndTheJournalWrittenAnew)
{
    {
        Zoekwachtrij rij(Pad());
        rij.Voegtoe(Entry(0, 10));
        rij.Voegtoe(Entry(0, 11));
    }
    QByteArray bytes = dir.Read(QStringLiteral("boom_zw.jnl"));
    bytes.chop(3);
    dir.Write(QStringLiteral("boom_zw.jnl"), bytes);
    Zoekwachtrij terug(Pad());
    terug.Herstel();
    ASSERT_EQ(terug.Aantal(), 1u);
    EXPECT_EQ(terug.Kop()->Person, 10);
    // Written anew whole: it reads back without a cut, and appends follow it.
    terug.Voegtoe(Entry(0, 12));
    const J::Inhoud in = J::Lees(dir.Read(QStringLiteral("boom_zw.jnl")));
    EXPECT_FALSE(in.Afgekapt);
    ASSERT_EQ(in.Rij.size(), 2u);
    EXPECT_EQ(in.Rij[1].Person, 12);
}

TEST_F(ZoekwachtrijBestand, JournalPastOneGibibyteIsReplayed)
{
    // A queue of some 300,000 requests writes a journal of more than 1 GiB; after a
    // crash its entries come back like those of a small one. The length past the
    // entries is a hole (no disk used), read as a damaged tail.
    {
        Zoekwachtrij rij(Pad());
        rij.Voegtoe(Entry(0, 10));
        rij.Voegtoe(Entry(0, 11));
    }
    const QByteArray heel = dir.Read(QStringLiteral("boom_zw.jnl"));
    {
        QFile f(Pad());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize((qint64(1) << 30) + (qint64(256) << 20)));
    }
    Zoekwachtrij terug(Pad());
    terug.Herstel();
    ASSERT_EQ(terug.Aantal(), 2u);
    EXPECT_EQ(terug.Kop()->Person, 10);
    EXPECT_EQ(terug.Document(terug.Rij().rbegin()->second), Entry(0, 11).Json);
    // The next change leaves the damaged tail behind: the journal holds the entries
    // as they were written, then the new one.
    terug.Voegtoe(Entry(0, 12));
    ASSERT_LT(QFileInfo(Pad()).size(), qint64(1) << 20);
    const J::Inhoud in = J::Lees(dir.Read(QStringLiteral("boom_zw.jnl")));
    EXPECT_FALSE(in.Afgekapt);
    const J::Inhoud eerst = J::Lees(heel);
    ASSERT_EQ(in.Rij.size(), 3u);
    EXPECT_EQ(in.Rij[0], eerst.Rij[0]);
    EXPECT_EQ(in.Rij[1], eerst.Rij[1]);
    EXPECT_EQ(in.Rij[2].Person, 12);
}

TEST_F(ZoekwachtrijBestand, MostlyRemovedJournalIsWrittenAnewSmall)
{
    Zoekwachtrij rij(Pad());
    rij.Voegtoe(Entry(0, 1)); // stays
    const QByteArray groot(20000, 'x');
    for (int i = 0; i < 60; ++i) {
        const std::uint64_t v = rij.Voegtoe(Entry(0, 100 + i, groot));
        rij.Verwijder(v);
    }
    EXPECT_LT(QFileInfo(Pad()).size(), 600 * 1024);
    const J::Inhoud in = J::Lees(dir.Read(QStringLiteral("boom_zw.jnl")));
    ASSERT_EQ(in.Rij.size(), 1u);
    EXPECT_EQ(in.Rij[0].Person, 1);
}

// A replay leaves the documents in the journal: each entry holds the place of
// its bytes (those of the file, byte for byte) and Document reads them; a
// rewrite of the journal (here after a damaged tail) takes them from the old
// file into the new one, at their new places.
TEST_F(ZoekwachtrijBestand, ReplayLeavesTheDocumentsInTheJournal)
{
    // Small, empty, beyond one write block, and with bytes beyond ASCII.
    const std::map<std::int32_t, QByteArray> documenten = {
        {10, "{\"a\" : \"b\"}"},
        {11, QByteArray()},
        {12, QByteArray(3 * 1024 * 1024 + 17, 'q')},
        {13, QString::fromUtf8("{\"n\" : \"\u00eb\u20ac\"}").toUtf8()},
    };
    {
        Zoekwachtrij rij(Pad());
        rij.BeginBundel();
        rij.Voegtoe(Entry(0, 10, documenten.at(10)));
        rij.Voegtoe(Entry(0, 99));
        rij.Voegtoe(Entry(0, 11, documenten.at(11)));
        rij.EindBundel(4);
        rij.Verwijder(2);
        rij.BeginBundel();
        rij.Voegtoe(Entry(0, 12, documenten.at(12)));
        rij.Voegtoe(Entry(0, 13, documenten.at(13)));
        rij.EindBundel(5);
    }
    const auto controleer = [&](const Zoekwachtrij& terug) {
        const QByteArray bestand = dir.Read(QStringLiteral("boom_zw.jnl"));
        ASSERT_EQ(terug.Aantal(), documenten.size());
        for (const auto& [v, e] : terug.Rij()) {
            SCOPED_TRACE(e.Person);
            const QByteArray& verwacht = documenten.at(e.Person);
            EXPECT_TRUE(e.Json.isEmpty());
            ASSERT_GE(e.JsonPlek, J::kHeaderBytes);
            EXPECT_EQ(e.JsonLengte, std::uint32_t(verwacht.size()));
            EXPECT_TRUE(bestand.mid(e.JsonPlek, e.JsonLengte) == verwacht);
            EXPECT_TRUE(terug.Document(e) == verwacht);
        }
    };
    {
        Zoekwachtrij terug(Pad());
        EXPECT_EQ(terug.Herstel(), 5u);
        controleer(terug);
    }
    // A damaged tail: written anew from the documents of the old file.
    QByteArray bytes = dir.Read(QStringLiteral("boom_zw.jnl"));
    dir.Write(QStringLiteral("boom_zw.jnl"), bytes + QByteArray(7, '\x5a'));
    Zoekwachtrij terug(Pad());
    LogCapture log;
    EXPECT_EQ(terug.Herstel(), 5u);
    EXPECT_TRUE(log.Contains(QStringLiteral("afgebroken")));
    const QByteArray nieuw = dir.Read(QStringLiteral("boom_zw.jnl"));
    EXPECT_NE(nieuw, bytes);
    const J::Inhoud in = J::Lees(nieuw);
    EXPECT_FALSE(in.Afgekapt);
    EXPECT_EQ(in.Records, 1);
    ASSERT_EQ(in.Rij.size(), documenten.size());
    for (const QuarnEntry& e : in.Rij)
        EXPECT_TRUE(e.Json == documenten.at(e.Person)) << e.Person;
    controleer(terug);
    EXPECT_FALSE(log.Contains(QStringLiteral("staat niet meer in het journaal")));
}

// A document left in the journal whose bytes changed there is not sent: Document
// gives nothing and says so; when the journal is next written anew its entry
// goes, the others keep their documents.
TEST_F(ZoekwachtrijBestand, DocumentChangedInTheJournalIsNotUsed)
{
    {
        Zoekwachtrij rij(Pad());
        rij.BeginBundel();
        rij.Voegtoe(Entry(0, 10, "{\"a\" : \"tien\"}"));
        rij.Voegtoe(Entry(0, 11, "{\"a\" : \"elf\"}"));
        rij.EindBundel(4);
    }
    Zoekwachtrij terug(Pad());
    terug.Herstel();
    ASSERT_EQ(terug.Aantal(), 2u);
    const QuarnEntry tien = *terug.Eerste(10);
    QByteArray bytes = dir.Read(QStringLiteral("boom_zw.jnl"));
    bytes[qsizetype(tien.JsonPlek) + 9] = 'X';
    // One byte more: our own next append finds the journal changed and writes it anew.
    dir.Write(QStringLiteral("boom_zw.jnl"), bytes + "!");
    LogCapture log;
    EXPECT_TRUE(terug.Document(tien).isEmpty());
    EXPECT_TRUE(log.Contains(QStringLiteral("Quarn [FOUT]: het verzoek van persoon 10 staat niet meer in het journaal")));
    EXPECT_EQ(terug.Document(*terug.Eerste(11)), QByteArray("{\"a\" : \"elf\"}"));
    terug.Voegtoe(Entry(0, 12));
    EXPECT_FALSE(terug.Bevat(10));
    ASSERT_EQ(terug.Aantal(), 2u);
    EXPECT_EQ(terug.Document(*terug.Eerste(11)), QByteArray("{\"a\" : \"elf\"}"));
    const J::Inhoud in = J::Lees(dir.Read(QStringLiteral("boom_zw.jnl")));
    EXPECT_FALSE(in.Afgekapt);
    ASSERT_EQ(in.Rij.size(), 2u);
    EXPECT_EQ(in.Rij[0].Json, QByteArray("{\"a\" : \"elf\"}"));
    EXPECT_EQ(in.Rij[1].Person, 12);
}

// A batch after which the journal would hold mostly removed entries writes it
// anew at once: one record of the whole queue, written without an append
// before it (an append and then the rewrite would write and sync twice).
TEST_F(ZoekwachtrijBestand, BatchThatWouldLeaveItMostlyRemovedWritesTheJournalAnewAtOnce)
{
    Zoekwachtrij rij(Pad());
    rij.BeginBundel();
    rij.Voegtoe(Entry(0, 1, QByteArray(300 * 1024, 'g')));
    rij.EindBundel(3);
    int aanvullingen = 0;
    Zoekwachtrij::ZetTestFouten({0, [&] { ++aanvullingen; }});
    // The person replaced by a smaller document: the old one becomes dead bytes.
    rij.BeginBundel();
    rij.Verwijder(1);
    rij.Voegtoe(Entry(0, 1, QByteArray(100 * 1024, 'h')));
    rij.EindBundel(4);
    Zoekwachtrij::ZetTestFouten({});
    EXPECT_EQ(aanvullingen, 0);
    const QByteArray bytes = dir.Read(QStringLiteral("boom_zw.jnl"));
    ASSERT_GE(bytes.size(), 32);
    const std::uint64_t id = qFromLittleEndian<std::uint64_t>(bytes.constData() + 16);
    EXPECT_EQ(bytes.toHex(), J::Geheel(id, 4, {&rij.Rij().at(2)}).toHex());
    // A batch that leaves it mostly living is appended as before.
    rij.BeginBundel();
    rij.Voegtoe(Entry(0, 2));
    rij.EindBundel(5);
    EXPECT_EQ(dir.Read(QStringLiteral("boom_zw.jnl")).toHex(),
              (bytes + J::BundelRecord(id, 5, {}, {&rij.Rij().at(3)})).toHex());
}

// The entries of the queue with their documents in memory, as a replay of the
// journal's bytes gives them.
std::vector<QuarnEntry> MetDocumenten(const Zoekwachtrij& rij)
{
    std::vector<QuarnEntry> uit;
    for (const auto& [v, e] : rij.Rij()) {
        uit.push_back(e);
        uit.back().InProgress = false;
        uit.back().Json = rij.Document(e);
        uit.back().JsonPlek = -1;
        uit.back().JsonLengte = 0;
        uit.back().JsonCrc = 0;
    }
    return uit;
}

QByteArray Entries(const std::vector<QuarnEntry>& rij)
{
    QByteArray uit;
    for (const QuarnEntry& e : rij)
        uit += EntryBytes(e);
    return uit;
}

// A document of the large batches below: of varying length, one beyond a write block.
QByteArray GrootDocument(int i)
{
    const int lengte = i == 150 ? 1536 * 1024 : 1000 + (i * 37) % 3000;
    return QByteArray("{\"i\" : \"") + QByteArray::number(i) + "\",\"x\" : \"" +
           QByteArray(lengte, char('a' + i % 26)) + "\"}";
}

// Appends a large batch of n persons from eerste on (its documents pass a
// write block); answers its entries with their documents, as made.
std::vector<QuarnEntry> GroteBundel(Zoekwachtrij& rij, std::int32_t eerste, int n, std::uint32_t teller,
                                    const std::function<void(int)>& tussendoor = {})
{
    std::vector<QuarnEntry> nieuw;
    rij.BeginBundel();
    for (int i = 0; i < n; ++i) {
        QuarnEntry e = Entry(0, eerste + i, GrootDocument(i));
        e.Label = QStringLiteral("Persoon %1 \u00e9\u20ac").arg(i);
        e.Volgnummer = rij.Voegtoe(e);
        nieuw.push_back(e);
        if (tussendoor) tussendoor(i);
    }
    rij.EindBundel(teller);
    return nieuw;
}

std::uint64_t JournaalId(const QByteArray& bytes)
{
    return bytes.size() >= 24 ? qFromLittleEndian<std::uint64_t>(bytes.constData() + 16) : 0;
}

// A batch whose documents pass a write block goes to the journal while it is
// made: the file holds the bytes of the same batch written at its end, into a
// new journal and appended to one; the entries keep only the places of their
// documents, as a replay gives them.
TEST_F(ZoekwachtrijBestand, LargeBatchGoesToTheJournalAsItIsMadeInTheSameBytes)
{
    Zoekwachtrij rij(Pad());
    std::int64_t grootteTijdens = 0;
    QByteArray eerstTijdens, laatstTijdens;
    const std::vector<QuarnEntry> eerste = GroteBundel(rij, 1, 400, 9, [&](int i) {
        if (i != 399) return;
        grootteTijdens = QFileInfo(Pad()).size();
        // Meanwhile each document is there: written, or still in the block.
        eerstTijdens = rij.Document(rij.Rij().begin()->second);
        laatstTijdens = rij.Document(rij.Rij().rbegin()->second);
    });
    // Written while it was made, not yet whole.
    EXPECT_GT(grootteTijdens, 1024 * 1024);
    EXPECT_LT(grootteTijdens, 32 + 20 + 1024 + Entries(eerste).size());
    EXPECT_TRUE(eerstTijdens == GrootDocument(0));
    EXPECT_TRUE(laatstTijdens == GrootDocument(399));
    const QByteArray na1 = dir.Read(QStringLiteral("boom_zw.jnl"));
    const std::uint64_t id = JournaalId(na1);
    QByteArray verwacht = J::Header(id) + Sealed(id, 1, Le32(9) + Le32(0) + Le32(400) + Entries(eerste));
    ASSERT_EQ(na1.size(), verwacht.size());
    EXPECT_TRUE(na1 == verwacht);
    const std::vector<QuarnEntry> tweede = GroteBundel(rij, 1001, 300, 10);
    verwacht += Sealed(id, 1, Le32(10) + Le32(0) + Le32(300) + Entries(tweede));
    const QByteArray na2 = dir.Read(QStringLiteral("boom_zw.jnl"));
    ASSERT_EQ(na2.size(), verwacht.size());
    EXPECT_TRUE(na2 == verwacht);

    std::vector<QuarnEntry> alle = eerste;
    alle.insert(alle.end(), tweede.begin(), tweede.end());
    EXPECT_EQ(MetDocumenten(rij), alle);
    for (const auto& [v, e] : rij.Rij()) {
        EXPECT_TRUE(e.Json.isEmpty()) << v;
        EXPECT_TRUE(na2.mid(e.JsonPlek, e.JsonLengte) == alle[v - 1].Json) << v;
    }
    // A replay puts back the same entries, places of their documents included.
    Zoekwachtrij terug(Pad());
    EXPECT_EQ(terug.Herstel(), 10u);
    EXPECT_EQ(terug.Rij(), rij.Rij());
}

// Entries of a large batch that come without their request id get the id of
// their document (the MD5 of its Windows-1252 bytes) when their block is
// written: in the queue and in the journal's bytes.
TEST_F(ZoekwachtrijBestand, LargeBatchGivesEntriesWithoutAnIdTheIdOfTheirDocument)
{
    Zoekwachtrij rij(Pad());
    std::vector<QuarnEntry> nieuw;
    bool laterTijdens = false;
    rij.BeginBundel();
    for (int i = 0; i < 500; ++i) {
        // Every seventh beyond ASCII; one with an id of its own.
        QByteArray json = GrootDocument(i);
        if (i % 7 == 3) json += QString::fromUtf8("{\"n\" : \"\u00eb\u20ac\"}").toUtf8();
        QuarnEntry e = Entry(0, 1 + i, json);
        if (i != 450) e.RequestId.clear();
        laterTijdens = laterTijdens || rij.IdsLater();
        e.Volgnummer = rij.Voegtoe(e);
        if (i != 450)
            e.RequestId = Md5HexDigest(UnicodeToCodePage(QString::fromUtf8(json), CodePage::Windows1252).constData())
                              .toLatin1();
        nieuw.push_back(e);
    }
    rij.EindBundel(6);
    EXPECT_TRUE(laterTijdens);
    EXPECT_FALSE(rij.IdsLater());
    EXPECT_EQ(nieuw[450].RequestId, QByteArray("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(MetDocumenten(rij), nieuw);
    const QByteArray bytes = dir.Read(QStringLiteral("boom_zw.jnl"));
    const std::uint64_t id = JournaalId(bytes);
    const QByteArray verwacht = J::Header(id) + Sealed(id, 1, Le32(6) + Le32(0) + Le32(500) + Entries(nieuw));
    ASSERT_EQ(bytes.size(), verwacht.size());
    EXPECT_TRUE(bytes == verwacht);
}

// A large batch that removes an entry, loses one of its own or is started
// meanwhile: the journal read back is the queue in memory, byte for byte as
// the batch (or the whole queue, written anew) lays it out.
TEST_F(ZoekwachtrijBestand, LargeBatchWithRemovalsOrStartsIsWrittenWhole)
{
    enum class Soort { WegVooraf, WegNaStromen, EigenWeg, AllesWeg, Start };
    const struct
    {
        const char* naam;
        Soort soort;
        bool metVoorgaande;
    } gevallen[] = {
        // Removed before its documents pass a block: appended with its removal.
        {"removal before it streams", Soort::WegVooraf, true},
        // Removed once it streams (its prefix would grow): written anew whole.
        {"removal after it streams", Soort::WegNaStromen, true},
        {"an own entry removed after it streams", Soort::EigenWeg, true},
        {"an own entry removed, new journal", Soort::EigenWeg, false},
        // Nothing left: no journal.
        {"every entry removed, new journal", Soort::AllesWeg, false},
        // A start meanwhile follows the batch's record.
        {"a start while it streams", Soort::Start, true},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(geval.naam);
        QFile::remove(Pad());
        Zoekwachtrij rij(Pad());
        if (geval.metVoorgaande) {
            rij.BeginBundel();
            rij.Voegtoe(Entry(0, 5000));
            rij.Voegtoe(Entry(0, 5001));
            rij.EindBundel(2);
        }
        const QByteArray voor = geval.metVoorgaande ? dir.Read(QStringLiteral("boom_zw.jnl")) : QByteArray();
        const std::uint64_t eigen = geval.metVoorgaande ? 3 : 1;
        std::vector<QuarnEntry> nieuw = GroteBundel(rij, 1, 300, 7, [&](int i) {
            if (geval.soort == Soort::WegVooraf && i == 0) rij.Verwijder(1);
            if (geval.soort == Soort::WegNaStromen && i == 299) rij.Verwijder(1);
            if (geval.soort == Soort::EigenWeg && i == 299) rij.Verwijder(eigen + 10);
            if (geval.soort == Soort::AllesWeg && i == 299)
                for (std::uint64_t v = eigen; v < eigen + 300; ++v)
                    rij.Verwijder(v);
            if (geval.soort == Soort::Start && i == 299) rij.Start(2);
        });
        const QByteArray bytes = QFileInfo::exists(Pad()) ? dir.Read(QStringLiteral("boom_zw.jnl")) : QByteArray();
        if (geval.soort == Soort::AllesWeg) {
            EXPECT_TRUE(rij.IsLeeg());
            EXPECT_FALSE(QFileInfo::exists(Pad()));
            continue;
        }
        if (geval.soort == Soort::EigenWeg) nieuw.erase(nieuw.begin() + 10);
        const std::uint64_t id = JournaalId(bytes);
        QByteArray verwacht;
        if (geval.soort == Soort::WegVooraf) {
            verwacht = voor + Sealed(id, 1, Le32(7) + Le32(1) + Le64(1) + Le32(300) + Entries(nieuw));
        } else if (geval.soort == Soort::Start) {
            verwacht = voor + Sealed(id, 1, Le32(7) + Le32(0) + Le32(300) + Entries(nieuw)) + Sealed(id, 2, Le64(2));
            EXPECT_EQ(JournaalId(voor), id);
        } else {
            std::vector<QuarnEntry> geheel = MetDocumenten(rij);
            verwacht = J::Header(id) + Sealed(id, 1, Le32(7) + Le32(0) + Le32(std::uint32_t(geheel.size())) +
                                                         Entries(geheel));
            if (geval.metVoorgaande) {
                EXPECT_NE(JournaalId(voor), id);
            }
        }
        ASSERT_EQ(bytes.size(), verwacht.size());
        EXPECT_TRUE(bytes == verwacht);
        // The queue in memory and the one read back agree, documents included.
        Zoekwachtrij terug(Pad());
        EXPECT_EQ(terug.Herstel(), 7u);
        EXPECT_EQ(MetDocumenten(terug), MetDocumenten(rij));
        std::vector<QuarnEntry> gemaakt = MetDocumenten(rij);
        gemaakt.erase(gemaakt.begin(), gemaakt.end() - qsizetype(nieuw.size()));
        EXPECT_EQ(gemaakt, nieuw);
    }
}

// A block of a large batch that cannot be written: its entries get their
// documents back, and the journal is written anew whole at the batch's end.
TEST_F(ZoekwachtrijBestand, LargeBatchWhoseBlockCannotBeWrittenKeepsItsDocuments)
{
    Zoekwachtrij rij(Pad());
    LogCapture log;
    const std::vector<QuarnEntry> nieuw = GroteBundel(rij, 1, 600, 8, [&](int i) {
        // Streaming by now; the next block finds the journal read-only, and
        // it is writable again before the batch ends.
        if (i == 300) QFile::setPermissions(Pad(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        if (i == 599) QFile::setPermissions(Pad(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    });
    EXPECT_TRUE(log.Contains(QStringLiteral("het journaal van de wachtrij kan niet worden aangevuld")));
    EXPECT_EQ(MetDocumenten(rij), nieuw);
    // Some documents were given back to memory, the others stay in the journal.
    const auto inGeheugen = std::count_if(rij.Rij().begin(), rij.Rij().end(),
                                          [](const auto& paar) { return paar.second.JsonPlek < 0; });
    EXPECT_GT(inGeheugen, 0);
    EXPECT_LT(inGeheugen, 600);
    Zoekwachtrij terug(Pad());
    EXPECT_EQ(terug.Herstel(), 8u);
    EXPECT_EQ(MetDocumenten(terug), nieuw);
}

// A block of a large batch whose write fails part way (after the journal
// was opened for it): its entries, and those laid out after it, get their
// documents and ids back in memory, and the journal is written anew whole at
// the batch's end, the queue read back as it is in memory.
TEST_F(ZoekwachtrijBestand, LargeBatchWhoseBlockFailsPartWayKeepsItsDocumentsAndIds)
{
    const struct
    {
        const char* naam;
        std::int64_t knip; // bytes of the batch written before the failure
    } gevallen[] = {
        {"in its first block", 100 * 1024},
        {"in a later block", 2300 * 1024},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(geval.naam);
        QFile::remove(Pad());
        Zoekwachtrij rij(Pad());
        LogCapture log;
        Zoekwachtrij::ZetTestFouten({geval.knip, [] { throw StwError(QStringLiteral("schijf vol")); }});
        std::vector<QuarnEntry> nieuw;
        rij.BeginBundel();
        for (int i = 0; i < 600; ++i) {
            const QByteArray json = GrootDocument(i);
            QuarnEntry e = Entry(0, 1 + i, json);
            e.RequestId.clear();
            e.Volgnummer = rij.Voegtoe(e);
            e.RequestId = Md5HexDigest(json.constData()).toLatin1();
            nieuw.push_back(e);
        }
        rij.EindBundel(4);
        Zoekwachtrij::ZetTestFouten({});
        EXPECT_TRUE(log.Contains(QStringLiteral("het journaal van de wachtrij kan niet worden aangevuld")));
        EXPECT_EQ(MetDocumenten(rij), nieuw);
        const auto inGeheugen = std::count_if(rij.Rij().begin(), rij.Rij().end(),
                                              [](const auto& paar) { return paar.second.JsonPlek < 0; });
        EXPECT_GT(inGeheugen, 0);
        Zoekwachtrij terug(Pad());
        EXPECT_EQ(terug.Herstel(), 4u);
        EXPECT_EQ(MetDocumenten(terug), nieuw);
    }
}

// The new match records of a batch: each person's first, as the record of a
// person seen for the first time (kind 1, called then, next call ten minutes
// on, also across midnight and the year's end), handed over once in the order
// they came.
TEST(ZoekwachtrijNieuweMatches, FirstRecordOfEachPersonHandedOverOnceInOrder)
{
    const auto tijd = [](std::uint32_t uur, std::uint32_t minuut) { return objTime((uur << 22) | (minuut << 16)); };
    const objDateTime oudjaar(objDate(31, 12, 2025), tijd(23, 55));
    const objDateTime nieuwjaar(objDate(1, 1, 2026), tijd(0, 5));
    const objDateTime middag(objDate(3, 4, 2026), tijd(12, 0));
    const objDateTime later(objDate(3, 4, 2026), tijd(12, 10));
    Zoekwachtrij rij;
    rij.NieuweMatchToevoegen(7, oudjaar);
    rij.NieuweMatchToevoegen(3, middag);
    rij.NieuweMatchToevoegen(7, middag);
    const struct
    {
        std::int32_t persoon;
        objDateTime roep, volgende;
    } verwacht[] = {{7, oudjaar, nieuwjaar}, {3, middag, later}};
    for (const auto& v : verwacht) {
        SCOPED_TRACE(v.persoon);
        const std::optional<MyHeritageMatch> m = rij.NieuweMatch(v.persoon);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->personNumber, v.persoon);
        EXPECT_EQ(m->kind, 1);
        EXPECT_EQ(m->GetCallDateTime(), v.roep);
        EXPECT_EQ(m->GetNextDateTime(), v.volgende);
        // Nothing else of the record is set.
        MyHeritageMatch kaal = *m;
        kaal.ZetCallDateTime(objDateTime(objDate(0), objTime(0)));
        kaal.ZetNextDateTime(objDateTime(objDate(0), objTime(0)));
        EXPECT_TRUE(kaal == MyHeritageMatch(v.persoon, 1));
    }
    EXPECT_FALSE(rij.NieuweMatch(5).has_value());
    const std::vector<MyHeritageMatch> genomen = rij.NeemNieuweMatches();
    ASSERT_EQ(genomen.size(), 2u);
    for (std::size_t i = 0; i < genomen.size(); ++i) {
        EXPECT_EQ(genomen[i].personNumber, verwacht[i].persoon);
        EXPECT_EQ(genomen[i].GetCallDateTime(), verwacht[i].roep);
        EXPECT_EQ(genomen[i].GetNextDateTime(), verwacht[i].volgende);
    }
    EXPECT_FALSE(rij.NieuweMatch(7).has_value());
    EXPECT_TRUE(rij.NeemNieuweMatches().empty());
}

TEST_F(ZoekwachtrijBestand, PersonMapFollowsReplacementAndRemoval)
{
    Zoekwachtrij rij(Pad());
    const std::uint64_t a = rij.Voegtoe(Entry(0, 7));
    rij.Voegtoe(Entry(0, 8));
    const std::uint64_t c = rij.Voegtoe(Entry(0, 7));
    EXPECT_EQ(rij.Positie(7), 1);
    EXPECT_EQ(rij.Positie(8), 2);
    rij.Verwijder(a);
    EXPECT_EQ(rij.Eerste(7)->Volgnummer, c);
    EXPECT_EQ(rij.Positie(7), 2);
    EXPECT_EQ(rij.VerwijderPersoon(7), 1u);
    EXPECT_FALSE(rij.Bevat(7));
    EXPECT_EQ(rij.Positie(7), 0);
    EXPECT_EQ(rij.Positie(8), 1);
    rij.Wis();
    EXPECT_TRUE(rij.IsLeeg());
    EXPECT_FALSE(QFileInfo::exists(Pad()));
}

} // namespace

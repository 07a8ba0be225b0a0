// Journals of the online-search queue, damaged as a crash, a disk or a hand
// leaves them, through the reader under the address and undefined-behaviour
// sanitizers: raw damage that the checksums catch, and damaged payloads sealed
// again with a correct checksum, so that the reader's own bounds are what
// stands. The reader never crashes, gives only well-formed entries, and a
// journal cut anywhere gives exactly the queue after its last whole record.

#include "FuzzTools.h"
#include "online/ZoekwachtrijJournal.h"

#include <gtest/gtest.h>

#include <random>

namespace {

namespace J = ZoekwachtrijJournal;

QuarnEntry Willekeurig(std::mt19937& rng, std::uint64_t volgnummer)
{
    QuarnEntry e;
    e.Volgnummer = volgnummer;
    e.Person = std::int32_t(1 + rng() % 50);
    e.Relationship = std::int32_t(rng() % 5);
    e.Collection = std::int32_t(rng() % 1000);
    e.Reason = std::int32_t(2 + rng() % 5);
    e.ExpectedNext = objDateTime(objDate(std::uint32_t(rng())), objTime(std::uint32_t(rng())));
    e.Label = QString(int(rng() % 40), QChar(char16_t(0x41 + rng() % 0x2000)));
    e.Json = QByteArray(int(rng() % 300), char('a' + rng() % 26));
    e.RequestId = QByteArray(32, "0123456789abcdef"[rng() % 16]);
    return e;
}

struct Journaal
{
    QByteArray bytes;
    std::vector<std::int64_t> grenzen; // the end of the header and of each record
};

Journaal Maak(std::mt19937& rng, std::uint64_t id)
{
    Journaal j{J::Header(id), {}};
    j.grenzen.push_back(j.bytes.size());
    std::vector<std::uint64_t> levend;
    std::uint64_t volgende = 1;
    const int records = 1 + int(rng() % 12);
    for (int r = 0; r < records; ++r) {
        const int soort = levend.empty() ? 0 : int(rng() % 3);
        if (soort == 0) {
            std::vector<std::uint64_t> weg;
            if (!levend.empty() && rng() % 2) {
                weg.push_back(levend.front());
                levend.erase(levend.begin());
            }
            std::vector<QuarnEntry> nieuw;
            for (int i = int(rng() % 4); i > 0; --i) {
                nieuw.push_back(Willekeurig(rng, volgende));
                levend.push_back(volgende++);
            }
            std::vector<const QuarnEntry*> p;
            for (const QuarnEntry& e : nieuw)
                p.push_back(&e);
            j.bytes += J::BundelRecord(id, std::uint32_t(1 + r), weg, p);
        } else if (soort == 1) {
            j.bytes += J::StartRecord(id, levend[rng() % levend.size()]);
        } else {
            j.bytes += J::VerwijderRecord(id, {levend.back()});
            levend.pop_back();
        }
        j.grenzen.push_back(j.bytes.size());
    }
    return j;
}

void Controleer(const J::Inhoud& in, qsizetype grootte)
{
    ASSERT_LE(in.GoedeBytes, grootte);
    std::uint64_t vorige = 0;
    for (const QuarnEntry& e : in.Rij) {
        ASSERT_GT(e.Volgnummer, vorige);
        vorige = e.Volgnummer;
        ASSERT_GT(e.Person, 0);
        ASSERT_TRUE(e.Reason >= 2 && e.Reason <= 6);
        ASSERT_TRUE(e.Relationship >= 0 && e.Relationship <= 6 && e.Relationship != 5);
        ASSERT_EQ(e.RequestId.size(), 32);
        ASSERT_FALSE(e.InProgress);
    }
    if (!in.Rij.empty()) ASSERT_GT(in.Volgende, vorige);
}

TEST(ZoekwachtrijJournalFuzz, DamagedBytesNeverCrashTheReader)
{
    std::mt19937 rng(FuzzSeed());
    for (int ronde = 0; ronde < 3000; ++ronde) {
        Journaal j = Maak(rng, rng());
        FuzzDamage(j.bytes, rng);
        const J::Inhoud in = J::Lees(j.bytes);
        Controleer(in, j.bytes.size());
    }
}

TEST(ZoekwachtrijJournalFuzz, SealedDamagedPayloadsAreStoppedByTheReader)
{
    std::mt19937 rng(FuzzSeed());
    for (int ronde = 0; ronde < 3000; ++ronde) {
        const std::uint64_t id = rng();
        const Journaal j = Maak(rng, id);
        // Take one record apart, damage its payload or kind, seal it again.
        const std::size_t r = rng() % (j.grenzen.size() - 1);
        const QByteArray record = j.bytes.mid(j.grenzen[r], j.grenzen[r + 1] - j.grenzen[r]);
        QByteArray inhoud = record.mid(8, record.size() - 12);
        FuzzDamage(inhoud, rng);
        const auto soort = J::Soort(rng() % 8 == 0 ? std::uint32_t(rng() % 5) : qFromLittleEndian<std::uint32_t>(record.constData() + 4));
        const QByteArray bytes = j.bytes.left(j.grenzen[r]) + J::Record(id, soort, inhoud) + j.bytes.mid(j.grenzen[r + 1]);
        const J::Inhoud in = J::Lees(bytes);
        Controleer(in, bytes.size());
        // Nothing before the damaged record is lost.
        EXPECT_GE(in.GoedeBytes, j.grenzen[r]);
    }
}

TEST(ZoekwachtrijJournalFuzz, ACutAnywhereGivesTheQueueAfterTheLastWholeRecord)
{
    std::mt19937 rng(FuzzSeed());
    for (int ronde = 0; ronde < 1000; ++ronde) {
        const Journaal j = Maak(rng, rng());
        const qsizetype knip = qsizetype(rng() % std::uint32_t(j.bytes.size() + 1));
        std::size_t heel = 0;
        while (heel + 1 < j.grenzen.size() && j.grenzen[heel + 1] <= knip)
            ++heel;
        const J::Inhoud in = J::Lees(j.bytes.left(knip));
        if (knip < J::kHeaderBytes) {
            EXPECT_FALSE(in.Geldig);
            continue;
        }
        const J::Inhoud verwacht = J::Lees(j.bytes.left(j.grenzen[heel]));
        EXPECT_EQ(in.GoedeBytes, j.grenzen[heel]);
        EXPECT_EQ(in.Rij, verwacht.Rij);
        EXPECT_EQ(in.Teller, verwacht.Teller);
        EXPECT_EQ(in.Afgekapt, knip != j.grenzen[heel]);
    }
}

} // namespace

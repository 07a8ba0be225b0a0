// Thousands of damaged text-store files, loaded and queried under the address
// and undefined-behaviour sanitizers: whatever the bytes, the loader and every
// lookup stay inside the store's memory and the answers agree with each other.

#include "store/TxtFile.h"

#include "support/TempDir.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr std::uint32_t kMagics[] = {0x0C4E7B10, 0x0C4E7B11, 0x0C4E7B12};

void PutLe32(QByteArray& bytes, std::uint32_t value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

// A store file as the program writes it, with texts that may hold magic numbers
// and released records among them.
QByteArray IntactFile(std::mt19937& rng, std::uint32_t charSize)
{
    QByteArray bytes;
    const int records = std::uniform_int_distribution<int>(0, 30)(rng);
    for (int i = 0; i < records; ++i) {
        PutLe32(bytes, i == 0 ? kMagics[rng() % 3] : kMagics[2]);
        PutLe32(bytes, rng() % 5 == 0 ? 0 : static_cast<std::uint32_t>(i + 1));
        PutLe32(bytes, rng() % 4 == 0 ? static_cast<std::uint32_t>(rng() % 40) : 0);
        QByteArray text;
        const int chars = std::uniform_int_distribution<int>(1, 12)(rng);
        for (int c = 0; c < chars; ++c) {
            if (rng() % 10 == 0) {
                PutLe32(text, kMagics[rng() % 3]);
                continue;
            }
            text.append(static_cast<char>('A' + rng() % 26));
            if (charSize == 2) text.append(static_cast<char>(rng() % 3 == 0 ? rng() % 256 : 0));
        }
        if (text.size() % charSize) text.append('\0');
        text.append(QByteArray(static_cast<qsizetype>(charSize), '\0'));
        PutLe32(bytes, static_cast<std::uint32_t>(text.size()));
        bytes += text;
    }
    return bytes;
}

// Damage of the kinds a crash, a bad disk or a foreign file gives.
void Damage(QByteArray& bytes, std::mt19937& rng)
{
    const int hits = std::uniform_int_distribution<int>(1, 6)(rng);
    for (int h = 0; h < hits; ++h) {
        const qsizetype at = bytes.isEmpty() ? 0 : static_cast<qsizetype>(rng() % bytes.size());
        switch (rng() % 7) {
        case 0: // flipped byte
            if (!bytes.isEmpty()) bytes[at] = static_cast<char>(rng());
            break;
        case 1: // stray bytes
            bytes.insert(at, QByteArray(static_cast<qsizetype>(1 + rng() % 7), static_cast<char>(rng())));
            break;
        case 2: // truncated
            bytes.truncate(at);
            break;
        case 3: { // a magic number somewhere
            QByteArray magic;
            PutLe32(magic, kMagics[rng() % 3]);
            bytes.insert(at, magic);
            break;
        }
        case 4: { // a wild length after a magic number
            QByteArray header;
            PutLe32(header, kMagics[rng() % 3]);
            PutLe32(header, rng());
            PutLe32(header, rng());
            PutLe32(header, rng() % 2 ? rng() : rng() % 64);
            bytes.insert(at, header);
            break;
        }
        case 5: // a cut-out piece
            bytes.remove(at, static_cast<qsizetype>(rng() % 24));
            break;
        default: // a terminator taken away
            if (!bytes.isEmpty()) bytes[at] = 'Z';
            break;
        }
    }
}

// A failing round is repeated with STW_FUZZ_SEED set to the seed it reports.
std::uint32_t Seed()
{
    bool ok = false;
    const std::uint32_t given = qEnvironmentVariable("STW_FUZZ_SEED").toUInt(&ok);
    return ok ? given : std::random_device{}();
}

class TxtFileFuzz : public ::testing::Test
{
protected:
    TempDir dir;
};

template <class T> void Exercise(TxtFile<T>& store, std::mt19937& rng)
{
    const std::uint32_t count = store.Count();
    ASSERT_LE(std::uint64_t{count} * 18, std::uint64_t{store.BufferSize()} + 0);
    std::uint32_t previousId = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t id = 0, aliasId = 0;
        const auto text = store.TextAndAliasBySortedPosition(i, id, aliasId);
        ASSERT_FALSE(text.isNull());
        ASSERT_NE(id, 0u);
        EXPECT_EQ(store.Tekst(id), text);
        store.SorteerTekst(id);
        store.AliasTekst(id);
        if constexpr (std::is_same_v<T, char>) {
            std::uint32_t byId = 0, alias2 = 0;
            store.TextAndAliasByIdPosition(i, byId, alias2);
            EXPECT_GT(byId, previousId); // ascending, one record per id
            previousId = byId;
        }
    }
    for (int q = 0; q < 20; ++q) {
        QString key;
        const int n = static_cast<int>(rng() % 6);
        for (int c = 0; c < n; ++c)
            key.append(QChar(static_cast<char16_t>('A' + rng() % 26)));
        const std::uint32_t found = store.FindText(key);
        if (found) {
            EXPECT_FALSE(store.Tekst(found).isNull());
        }
        store.FindNearest(key);
        EXPECT_LE(store.TextPosition(key), count);
        store.Tekst(static_cast<std::uint32_t>(rng() % 50), rng() % 2);
        store.IsAliasTarget(static_cast<std::uint32_t>(rng() % 50));
    }
}

TEST_F(TxtFileFuzz, DamagedWideStoresLoadSafelyAndTakeNewTexts)
{
    const std::uint32_t seed = Seed();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const QString path = dir.FilePath("t_vn.qdt");
    for (int round = 0; round < 2500; ++round) {
        QByteArray bytes = IntactFile(rng, 2);
        Damage(bytes, rng);
        WriteFileBytes(path, bytes);
        {
            TxtFile<char16_t> store(path, "Voornaam", round % 2 == 0);
            // Damage never fails a load: what is whole is found, the rest skipped.
            EXPECT_TRUE(store.Init(static_cast<std::int32_t>(round % 26), rng() % 2));
            Exercise(store, rng);
            if (round % 5 == 0) {
                // A new text is found again after the file is loaded anew.
                const std::uint32_t id = store.SetText(u"Nieuwe tekst", true);
                EXPECT_TRUE(store.SetDirect(true));
                if (id) {
                    EXPECT_EQ(store.FindText(u"Nieuwe tekst"), id);
                    EXPECT_EQ(store.Tekst(id), "Nieuwe tekst");
                }
            }
        }
        ASSERT_FALSE(HasFailure()) << "round " << round;
        // The file is left read-only between rounds.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
}

TEST_F(TxtFileFuzz, DamagedEightBitStoresLoadSafely)
{
    const std::uint32_t seed = Seed();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const QString path = dir.FilePath("t_oud.qdt");
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes = IntactFile(rng, 1);
        Damage(bytes, rng);
        WriteFileBytes(path, bytes);
        TxtFile<char> store(path, "Voornaam", true);
        EXPECT_TRUE(store.Init(3, false));
        Exercise(store, rng);
        ASSERT_FALSE(HasFailure()) << "round " << round;
        store.CloseStore();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
}

} // namespace

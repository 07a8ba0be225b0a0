#pragma once
// Byte builders for text-store files and a fixture that binds a store to one.

#include "StoreTestSupport.h"

#include "store/TxtFile.h"

#include <memory>

inline constexpr std::uint32_t kIgnoreCase = 0x0C4E7B10;
inline constexpr std::uint32_t kCaseSensitive = 0x0C4E7B11;
inline constexpr std::uint32_t kNext = 0x0C4E7B12;

// The 16-byte record header as written by hand.
inline QByteArray TxtHeader(std::uint32_t magic, std::uint32_t id, std::uint32_t aliasId,
                            std::uint32_t length)
{
    return Le32(magic) + Le32(id) + Le32(aliasId) + Le32(length);
}

// A whole UTF-16 record: header, the text's code units little-endian, a 16-bit zero.
inline QByteArray WideRec(std::uint32_t magic, std::uint32_t id, std::uint32_t aliasId, const QString& text)
{
    QByteArray body;
    for (QChar c : text) {
        body.append(static_cast<char>(c.unicode() & 0xFF));
        body.append(static_cast<char>(c.unicode() >> 8));
    }
    body.append(2, '\0');
    return TxtHeader(magic, id, aliasId, static_cast<std::uint32_t>(body.size())) + body;
}

// A whole 8-bit record: header, the bytes, one zero byte.
inline QByteArray NarrowRec(std::uint32_t magic, std::uint32_t id, std::uint32_t aliasId,
                            const QByteArray& text)
{
    return TxtHeader(magic, id, aliasId, static_cast<std::uint32_t>(text.size() + 1)) + text +
           QByteArray(1, '\0');
}

class TxtFileFixture : public StoreFixture
{
protected:
    // Puts the bytes in the working folder and loads a wide store from them.
    TxtFile<char16_t>& Load(const QByteArray& bytes, bool caseSensitive = false, std::int32_t number = 3,
                            bool direct = true)
    {
        store.reset();
        path = PutFile(QStringLiteral("t_vn.qdt"), bytes);
        store = std::make_unique<TxtFile<char16_t>>(path, QStringLiteral("Voornaam"), direct);
        store->ZetRepairsCompanions(true); // the tree's writer
        initResult = store->Init(number, caseSensitive);
        return *store;
    }
    // A fresh store over what is in the file now.
    TxtFile<char16_t>& Reload(bool caseSensitive = false, std::int32_t number = 3)
    {
        store.reset();
        store = std::make_unique<TxtFile<char16_t>>(path, QStringLiteral("Voornaam"), true);
        store->ZetRepairsCompanions(true);
        initResult = store->Init(number, caseSensitive);
        return *store;
    }
    QByteArray OnDisk() const { return ReadFileBytes(path); }

    QString path;
    bool initResult = false;
    std::unique_ptr<TxtFile<char16_t>> store;
};

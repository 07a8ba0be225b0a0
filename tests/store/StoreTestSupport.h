#pragma once
// Shared helpers of the record store tests: a fixture that resets the program-wide
// switches the store reads, one that binds a person file, byte builders for data
// files, and record patterns.

#include "store/DataFile.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>

// A record of type T whose bytes run seed, seed+1, ... so that any shifted or
// mixed-up byte shows.
template <class T> T Pattern(std::uint8_t seed)
{
    unsigned char bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 7);
    T record;
    std::memcpy(&record, bytes, sizeof(T));
    return record;
}

template <class T> QByteArray BytesOf(const T& record)
{
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof(T));
}

inline QByteArray Le32(std::uint32_t value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A header: the first 16 bytes as given (zeros by default), then the counter.
inline QByteArray Header(std::int32_t deleted = 0, QByteArray first16 = QByteArray(16, '\0'))
{
    return first16 + Le32(static_cast<std::uint32_t>(deleted));
}

template <class T> QByteArray Slot(std::uint32_t status, const T& record)
{
    return Le32(status) + BytesOf(record);
}

// The bare texts of the captured log lines (what follows the line's prefix).
inline QStringList BareLines(const LogCapture& capture)
{
    static const QString marker = QStringLiteral("]  -> ");
    QStringList texts;
    for (const QString& line : capture.Lines()) {
        const qsizetype at = line.indexOf(marker);
        texts << (at < 0 ? line : line.mid(at + marker.size()));
    }
    return texts;
}

// Resets the store's switches around each test and records what would be shown
// to the user.
class StoreFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file in the tree's working folder with no attribute set, as a
    // saved tree leaves it.
    QString PutFile(const QString& name, const QByteArray& bytes);
    QString WorkPath(const QString& name) const;
    static std::uint32_t Attributes(const QString& path);
    QStringList ShownErrors();

    TempDir dir;

private:
    std::mutex m_shownMutex;
    QStringList m_shown;
};

// A person file in the working folder, bound as the program binds it.
class PersonFileFixture : public StoreFixture
{
protected:
    // Writes the bytes as the file and binds a fresh store to it, in direct or
    // memory mode; the store bound before is closed first.
    DataFile<PERSOON>& Bound(const QByteArray& bytes, bool direct = true);

    QString path;
    std::unique_ptr<DataFile<PERSOON>> file;
};

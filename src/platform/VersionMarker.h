#pragma once
// The program's version as a marker block inside the executable, so that the
// version of any program file of ours can be read without running it.
//
// Layout, 32 bytes, little-endian:
//   0  16 bytes  magic "StirwenVersion" 0x1A 0x01
//  16  uint16    major
//  18  uint16    minor
//  20  uint16    release-candidate number (0: none)
//  22  uint16    build number (0: a final build)
//  24  uint16    layout version, 1
//  26  uint16    0
//  28  uint32    FNV-1a hash of bytes 0..27
// The hash lets a reader pass over a stray copy of the magic.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

struct VersionMarkerNumbers
{
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t release = 0;
    std::uint16_t build = 0;

    friend bool operator==(const VersionMarkerNumbers&, const VersionMarkerNumbers&) = default;
};

inline constexpr int VersionMarkerSize = 32;

// The version compiled into this program, read from its own marker block.
VersionMarkerNumbers RunningProgramVersion();
// The marker block of this program as it lies in the executable.
QByteArray RunningVersionMarkerBlock();
// A block for the given numbers.
QByteArray MakeVersionMarkerBlock(const VersionMarkerNumbers& numbers);
// The first valid block in the bytes, if any.
std::optional<VersionMarkerNumbers> FindVersionMarker(QByteArrayView bytes);
// The first valid block in the file; none when the file cannot be read or has none.
std::optional<VersionMarkerNumbers> ReadVersionMarker(const QString& path);

#pragma once
// Reading pictures of material files: one reader per format. JPEG goes through
// libjpeg-turbo (platform/Jpeg), whatever the file's name says; every other
// format through QImageReader, limited to the formats of the picture-kind
// table that it knows. Files are opened without following a symbolic link.
//
// Files come from outside: a picture above kMaxBeeldpunten, or one that cannot
// be decoded, is refused with a reason ("kan niet gedecodeerd worden"), never
// decoded at any size, and nothing here ends the process.

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>

namespace Media {

inline constexpr std::int64_t kMaxBeeldpunten = 200'000'000;

// The width and height from the file's header, without decoding the pixels.
// False with the reason when the file cannot be opened, is no picture this
// program reads, or is larger than kMaxBeeldpunten.
bool LeesMaat(const QString& pad, QSize& maat, QString& reden);

// The decoded picture. With a wanted size (both above 0) the picture is
// decoded at a reduced size where the format allows it (JPEG 1/2, 1/4, 1/8;
// QImageReader's scaled size) and scaled to fit inside the wanted size,
// keeping its proportions; a smaller picture is not enlarged. A null image with
// the reason when it cannot be read.
QImage LeesAfbeelding(const QString& pad, QSize gewenst, QString& reden);

} // namespace Media

#pragma once
// JPEG pictures through libjpeg-turbo: the size from the header, decoding (at
// full size or scaled down by the decoder to near a wanted size) and encoding.
//
// Input comes from outside (material files of a tree), so nothing here may end
// the process or grow without bound: every failure of the library comes back as
// false with its message, a picture above the pixel limit is refused before any
// pixel memory is taken, the library's own working memory is capped, and a
// progressive file with an absurd number of scans is stopped.

#include <QByteArray>
#include <QString>

#include <cstdint>

class QIODevice;

namespace Jpeg {

// Pictures above this many pixels are not decoded (a header can claim 65500 x
// 65500 in a few bytes).
inline constexpr std::int64_t kMaxPixels = 200'000'000;
// More scans than this in a progressive file is taken for a hostile file.
inline constexpr int kMaxScans = 500;
// The encoder's quality unless told otherwise.
inline constexpr int kStandardQuality = 90;

struct Header
{
    int width = 0;
    int height = 0;
    int components = 0; // of the file: 1 grey, 3 colour, 4 CMYK
};

// Decoded pixels: rows of width * 3 bytes (R, G, B), no padding.
struct Picture
{
    int width = 0;
    int height = 0;
    QByteArray rgb;
    // Damaged data the decoder went past (a truncated file is decoded to its
    // end, the rest grey): the number of such warnings and the first text.
    int warnings = 0;
    QString firstWarning;
};

// Reads the header from the device's current position. False with the reason
// in error for anything that is not a JPEG header the decoder accepts, and
// for a size above kMaxPixels.
bool ReadHeader(QIODevice& input, Header& header, QString& error);

// Decodes the picture. With a wanted size (both above 0) the decoder scales
// down by 1/2, 1/4 or 1/8 as far as the result stays at least that large in
// both directions; the caller scales the rest. False with the reason in error.
bool Decode(QIODevice& input, int wantedWidth, int wantedHeight, Picture& picture, QString& error);

// Encodes rows of width * 3 bytes (R, G, B; stride bytes apart) at the quality
// (1 to 100). False with the reason in error.
bool Encode(const unsigned char* rgb, int width, int height, int stride, int quality, QByteArray& out,
            QString& error);

} // namespace Jpeg

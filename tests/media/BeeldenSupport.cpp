/*
 * Builds each picture in memory and returns its bytes; nothing goes to disk. The JPEG comes from
 * the program's encoder and the BMP from Qt, while the GIF and PNG are put together from fixed
 * bytes and the size asked for, low byte first in the GIF and high byte first in the PNG. In those
 * two, and in the JPEG with a patched header, the claimed size is independent of the pixel data,
 * so a huge size makes no larger file.
 */
#include "Beelden.h"

#include "platform/Jpeg.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <vector>

#include <zlib.h>

namespace beelden {
namespace {

void Be32(QByteArray& b, std::uint32_t v)
{
    char r[4];
    qToBigEndian(v, r);
    b.append(r, 4);
}

void Le16(QByteArray& b, int v)
{
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>((v >> 8) & 0xFF));
}

// The length counts the data alone, while the checksum covers type and data but not the length.
// Empty data is allowed and gives length 0, as for IEND.
void Chunk(QByteArray& png, const char* type, const QByteArray& data)
{
    Be32(png, static_cast<std::uint32_t>(data.size()));
    QByteArray body(type, 4);
    body += data;
    png += body;
    Be32(png, static_cast<std::uint32_t>(
                  crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size()))));
}

} // namespace

QByteArray Jpeg(int breedte, int hoogte)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(breedte) * hoogte * 3);
    for (int y = 0; y < hoogte; ++y)
        for (int x = 0; x < breedte; ++x) {
            unsigned char* p = &rgb[(static_cast<std::size_t>(y) * breedte + x) * 3];
            // The cast wraps at 256: x = 40 gives 280, stored as 24.
            p[0] = static_cast<unsigned char>(x * 7);
            p[1] = static_cast<unsigned char>(y * 5);
            p[2] = static_cast<unsigned char>((x + y) * 3);
        }
    QByteArray uit;
    QString fout;
    Jpeg::Encode(rgb.data(), breedte, hoogte, breedte * 3, 90, uit, fout);
    return uit;
}

QByteArray JpegMetMaat(int breedte, int hoogte)
{
    QByteArray b = Jpeg(16, 16);
    // Starts past the two-byte start marker; i + 9 < size keeps b[i + 8] in range. Height comes
    // before width, high byte first: 300 becomes 0x01, 0x2C.
    for (qsizetype i = 2; i + 9 < b.size(); ++i)
        if (static_cast<unsigned char>(b[i]) == 0xFF && static_cast<unsigned char>(b[i + 1]) == 0xC0) {
            b[i + 5] = static_cast<char>(hoogte >> 8);
            b[i + 6] = static_cast<char>(hoogte & 0xFF);
            b[i + 7] = static_cast<char>(breedte >> 8);
            b[i + 8] = static_cast<char>(breedte & 0xFF);
            break;
        }
    return b;
}

QByteArray Bmp(int breedte, int hoogte)
{
    QImage beeld(breedte, hoogte, QImage::Format_RGB32);
    beeld.fill(qRgb(200, 40, 90));
    QByteArray uit;
    QBuffer buffer(&uit);
    buffer.open(QIODevice::WriteOnly);
    beeld.save(&buffer, "BMP");
    return uit;
}

QByteArray Gif(int breedte, int hoogte)
{
    QByteArray g("GIF89a");
    Le16(g, breedte);
    Le16(g, hoogte);
    g += QByteArray::fromHex("800000FFFFFF000000");
    g += QByteArray::fromHex("2C00000000");
    Le16(g, breedte);
    Le16(g, hoogte);
    g += QByteArray::fromHex("0002024401003B");
    return g;
}

QByteArray Png(int breedte, int hoogte)
{
    QByteArray png = QByteArray::fromHex("89504E470D0A1A0A");
    QByteArray ihdr;
    Be32(ihdr, static_cast<std::uint32_t>(breedte));
    Be32(ihdr, static_cast<std::uint32_t>(hoogte));
    ihdr += QByteArray::fromHex("0802000000"); // 8 bits, RGB
    Chunk(png, "IHDR", ihdr);
    const QByteArray nullen(1 << 20, '\0');
    uLongf lengte = compressBound(static_cast<uLong>(nullen.size()));
    QByteArray data(static_cast<qsizetype>(lengte), '\0');
    // lengte goes in as the room available and comes back as the bytes used, hence the truncate.
    compress2(reinterpret_cast<Bytef*>(data.data()), &lengte, reinterpret_cast<const Bytef*>(nullen.constData()),
              static_cast<uLong>(nullen.size()), 9);
    data.truncate(static_cast<qsizetype>(lengte));
    Chunk(png, "IDAT", data);
    Chunk(png, "IEND", QByteArray());
    return png;
}

} // namespace beelden

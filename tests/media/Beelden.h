#pragma once
// Picture files for the media tests, made here byte for byte: JPEG through the
// program's encoder, BMP through Qt, a GIF and PNGs written by hand, and
// hostile forms of them (cut off, claiming sizes far above the pixel limit).

#include <QByteArray>

namespace beelden {

// A JPEG of the size (a gradient), at quality 90.
QByteArray Jpeg(int breedte, int hoogte);
// The JPEG with its frame header claiming another size.
QByteArray JpegMetMaat(int breedte, int hoogte);
QByteArray Bmp(int breedte, int hoogte);
// A GIF of the size (one colour; the LZW data of a 1 x 1 picture).
QByteArray Gif(int breedte, int hoogte);
// A PNG of the size whose image data is a few hundred bytes of compressed
// zeros: a decompression bomb when the size is large.
QByteArray Png(int breedte, int hoogte);

} // namespace beelden

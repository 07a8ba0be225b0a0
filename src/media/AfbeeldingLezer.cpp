/*
 * Reads the size or the pixels of a picture file, choosing the decoder by the file's first bytes.
 * Both public functions open the file through Bestand, send content with the JPEG mark to the Jpeg
 * functions and give the rest to a QImageReader that MaakLezer has prepared. Sizes are checked
 * before decoding wherever the header gives them, and Passend works out the final size of a
 * reduced picture. Failures come back as false or a null image, with reden filled by the step that
 * refused.
 */
#include "media/AfbeeldingLezer.h"

#include "platform/FileStream.h"
#include "platform/Jpeg.h"

#include <QByteArray>
#include <QFile>
#include <QImageReader>

#include <cstring>
#include <mutex>

namespace Media {
namespace {

// The JPEG branches below do no size check of their own, so equal limits make both decoders refuse
// at the same size.
static_assert(kMaxBeeldpunten == Jpeg::kMaxPixels);

// QImageReader's own limit on the memory of one picture, set once for the
// program: a picture of kMaxBeeldpunten at 4 bytes a pixel, rounded up.
constexpr int kToewijzingMB = 800;

// The formats of the picture-kind table that QImageReader reads here; any other
// content (SVG, which can name outside files, among them) is not decoded.
constexpr const char* kFormaten[] = {"bmp", "gif", "png", "pbm", "pgm", "ppm", "tiff", "tga"};

const QString kNietTeDecoderen = QStringLiteral("kan niet gedecodeerd worden");

void ZetLimiet()
{
    static std::once_flag eenmaal;
    std::call_once(eenmaal, [] { QImageReader::setAllocationLimit(kToewijzingMB); });
}

// A file opened without following a link, as a QIODevice.
struct Bestand
{
    // Declared before the QFile so that it is destroyed after it; the QFile only borrows the
    // handle and leaves closing it to the stream.
    StwFileStream stroom;
    QFile apparaat;

    bool Open(const QString& pad, QString& reden)
    {
        if (!stroom.TryOpen(pad, StwOpenMode::Read) ||
            !apparaat.open(stroom.NativeHandle(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
            reden = QStringLiteral("kan niet geopend worden");
            return false;
        }
        return true;
    }
};

bool IsJpeg(QIODevice& apparaat)
{
    // Peeking leaves the read position at the start, where the decoder chosen next has to begin.
    const QByteArray kop = apparaat.peek(3);
    return kop.size() == 3 && static_cast<unsigned char>(kop[0]) == 0xFF &&
           static_cast<unsigned char>(kop[1]) == 0xD8 && static_cast<unsigned char>(kop[2]) == 0xFF;
}

bool Toegestaan(const QByteArray& formaat)
{
    for (const char* f : kFormaten)
        if (formaat == f) return true;
    return false;
}

bool TeGroot(QSize maat)
{
    // Widened before multiplying: 50,000 x 50,000 is 2,500,000,000, which no longer fits a 32-bit
    // int.
    return static_cast<std::int64_t>(maat.width()) * maat.height() > kMaxBeeldpunten;
}

QString TeGrootReden(QSize maat)
{
    return QStringLiteral("te groot om te lezen (%1 x %2 beeldpunten)").arg(maat.width()).arg(maat.height());
}

// A reader for the content, when it is a format read here.
bool MaakLezer(QIODevice& apparaat, QImageReader& lezer, QString& reden)
{
    ZetLimiet();
    const QByteArray formaat = QImageReader::imageFormat(&apparaat);
    if (!Toegestaan(formaat)) {
        reden = kNietTeDecoderen;
        return false;
    }
    lezer.setDevice(&apparaat);
    lezer.setFormat(formaat);
    lezer.setDecideFormatFromContent(false);
    lezer.setAutoTransform(false);
    return true;
}

QSize Passend(QSize maat, QSize gewenst)
{
    if (!gewenst.isValid() || gewenst.isEmpty()) return maat;
    if (maat.width() <= gewenst.width() && maat.height() <= gewenst.height()) return maat;
    // A very long shape can round to nothing: 4000 x 10 within 100 x 100 gives 100 x 0, which is
    // raised to 100 x 1.
    return maat.scaled(gewenst, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

bool LeesMaat(const QString& pad, QSize& maat, QString& reden)
{
    maat = QSize();
    Bestand bestand;
    if (!bestand.Open(pad, reden)) return false;
    if (IsJpeg(bestand.apparaat)) {
        Jpeg::Header kop;
        if (!Jpeg::ReadHeader(bestand.apparaat, kop, reden)) return false;
        maat = QSize(kop.width, kop.height);
        return true;
    }
    QImageReader lezer;
    if (!MaakLezer(bestand.apparaat, lezer, reden)) return false;
    const QSize kop = lezer.size();
    if (!kop.isValid() || kop.isEmpty()) {
        reden = kNietTeDecoderen;
        return false;
    }
    if (TeGroot(kop)) {
        reden = TeGrootReden(kop);
        return false;
    }
    maat = kop;
    return true;
}

QImage LeesAfbeelding(const QString& pad, QSize gewenst, QString& reden)
{
    Bestand bestand;
    if (!bestand.Open(pad, reden)) return QImage();
    const bool verkleind = gewenst.isValid() && !gewenst.isEmpty();
    if (IsJpeg(bestand.apparaat)) {
        Jpeg::Picture beeld;
        if (!Jpeg::Decode(bestand.apparaat, verkleind ? gewenst.width() : 0, verkleind ? gewenst.height() : 0,
                          beeld, reden))
            return QImage();
        QImage uit(beeld.width, beeld.height, QImage::Format_RGB888);
        if (uit.isNull()) {
            reden = QStringLiteral("onvoldoende geheugen");
            return QImage();
        }
        // QImage pads each row to a multiple of 4 bytes while the source rows are packed, so rows
        // are copied singly: a width of 5 has 15 bytes here and 16 in the image.
        const qsizetype rij = static_cast<qsizetype>(beeld.width) * 3;
        for (int y = 0; y < beeld.height; ++y)
            std::memcpy(uit.scanLine(y), beeld.rgb.constData() + rij * y, static_cast<std::size_t>(rij));
        // The decoder's reduction need not land on the wanted size, so the remainder is done here:
        // 1000 x 750 wanted within 800 x 800 becomes 800 x 600.
        const QSize doel = Passend(uit.size(), gewenst);
        return doel == uit.size() ? uit : uit.scaled(doel, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QImageReader lezer;
    if (!MaakLezer(bestand.apparaat, lezer, reden)) return QImage();
    const QSize kop = lezer.size();
    // A format that cannot tell its size before decoding passes this test and is measured after
    // read() instead; LeesMaat refuses such a file.
    if (kop.isValid() && TeGroot(kop)) {
        reden = TeGrootReden(kop);
        return QImage();
    }
    if (kop.isValid() && verkleind) lezer.setScaledSize(Passend(kop, gewenst));
    QImage uit = lezer.read();
    if (uit.isNull()) {
        reden = kNietTeDecoderen + QStringLiteral(" (") + lezer.errorString() + u')';
        return QImage();
    }
    if (TeGroot(uit.size())) {
        reden = TeGrootReden(uit.size());
        return QImage();
    }
    const QSize doel = Passend(uit.size(), gewenst);
    return doel == uit.size() ? uit : uit.scaled(doel, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace Media

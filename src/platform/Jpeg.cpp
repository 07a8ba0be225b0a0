/*
 * Reads JPEG headers, decodes JPEG data from a QIODevice to packed RGB and encodes RGB rows to
 * JPEG bytes, all with libjpeg. Each entry point allocates a Decoder or Encoder, calls InitErrors
 * and then a Run function, which sets the jump target and does the library work. When that returns
 * false, the entry point turns the stored message or the tooLarge flag into the error text. It
 * also destroys the library object, after success and failure alike. ReadHeader and Decode share
 * Start, which connects the device and reads the header.
 */
#include "platform/Jpeg.h"

#include <QIODevice>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

// The library reports a fatal error through error_exit, which must not return.
// Ours jumps back to the setjmp of the call that started the work. Only C frames
// of the library and our callbacks (which hold no objects with destructors when
// they jump) lie in between, and everything the interrupted function still needs
// afterwards lives in a context object reached through a pointer.

namespace Jpeg {
namespace {

constexpr int kBlock = 16384;
// The library's working memory (coefficient buffers of progressive files, its
// pools); above it the library stops with an error instead of growing.
constexpr long kMaxWorkingMemory = 1L << 30;

// pub has to stay the first member: the library only knows a pointer to it, which the callbacks
// cast back to Errors.
struct Errors
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    int warnings;
    char firstWarning[JMSG_LENGTH_MAX];
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    auto* e = reinterpret_cast<Errors*>(cinfo->err);
    // Formatted before the jump, while the library's message code and its parameters are at hand;
    // Message reads the text afterwards.
    e->pub.format_message(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

// Warnings (level -1) are counted, trace messages dropped; nothing is printed.
void EmitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0) return;
    auto* e = reinterpret_cast<Errors*>(cinfo->err);
    if (e->warnings++ == 0) e->pub.format_message(cinfo, e->firstWarning);
}

// Replaces the library's default, which prints to stderr.
void OutputMessage(j_common_ptr) {}

// Has to run before the Run functions, which only store the pointer to pub. jpeg_std_error fills
// in the library's own handlers, so ours are set after it.
void InitErrors(Errors& e)
{
    jpeg_std_error(&e.pub);
    e.pub.error_exit = ErrorExit;
    e.pub.emit_message = EmitMessage;
    e.pub.output_message = OutputMessage;
    e.message[0] = 0;
    e.warnings = 0;
    e.firstWarning[0] = 0;
}

// A source that reads the device in blocks, so that a header is read without
// reading the whole file.
struct Source
{
    // First member for the same reason as in Errors: the callbacks cast cinfo->src to Source.
    jpeg_source_mgr pub;
    QIODevice* device;
    JOCTET buffer[kBlock];
};

// Nothing to do: Start leaves the buffer empty, so the library's first need of a byte calls
// FillInput.
void InitSource(j_decompress_ptr) {}

// Returns TRUE whatever the device gives, so the library never suspends for lack of data and the
// Run functions need not handle that case. A read error ends the data just as its end does.
boolean FillInput(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    qint64 n = src->device->read(reinterpret_cast<char*>(src->buffer), kBlock);
    if (n <= 0) {
        // As the library's own sources do at the end of the data: a warning
        // and an end marker, so a truncated file ends instead of failing.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = static_cast<size_t>(n);
    return TRUE;
}

// Skips across blocks. With 500 bytes left and a count of 20000, 19500 remain; a full block of
// 16384 brings that to 3116, which are skipped in the block after it.
void SkipInput(j_decompress_ptr cinfo, long count)
{
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    if (count <= 0) return;
    while (count > static_cast<long>(src->pub.bytes_in_buffer)) {
        count -= static_cast<long>(src->pub.bytes_in_buffer);
        FillInput(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

// Limits the number of scans, since a progressive file can ask for a pass over the whole image
// with few bytes. This jump does not go through ErrorExit, so the message is written here.
void ProgressMonitor(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxScans) return;
    auto* e = reinterpret_cast<Errors*>(cinfo->err);
    std::snprintf(e->message, sizeof e->message, "more than %d scans", kMaxScans);
    std::longjmp(e->jump, 1);
}

// Lives outside the function that calls setjmp, so its fields can still be read after a jump.
// created tells whether there is a library object to destroy, and tooLarge tells a refused size
// from a library error.
struct Decoder
{
    jpeg_decompress_struct cinfo;
    Errors errors;
    Source source;
    jpeg_progress_mgr progress;
    bool created = false;
    bool tooLarge = false;
};

// Starts the decompressor on the device and reads the header; false through
// the jump on any error of the library.
void Start(Decoder* d, QIODevice* device)
{
    d->cinfo.err = &d->errors.pub;
    // This call clears the struct but keeps err. So err has to be set before it, and the memory
    // limit, src and progress after it.
    jpeg_create_decompress(&d->cinfo);
    d->created = true;
    d->cinfo.mem->max_memory_to_use = kMaxWorkingMemory;
    d->source.device = device;
    d->source.pub.init_source = InitSource;
    d->source.pub.fill_input_buffer = FillInput;
    d->source.pub.skip_input_data = SkipInput;
    d->source.pub.resync_to_restart = jpeg_resync_to_restart;
    d->source.pub.term_source = TermSource;
    d->source.pub.bytes_in_buffer = 0;
    d->source.pub.next_input_byte = nullptr;
    d->cinfo.src = &d->source.pub;
    d->progress.progress_monitor = ProgressMonitor;
    d->cinfo.progress = &d->progress;
    jpeg_read_header(&d->cinfo, TRUE);
    // Multiplied in 64 bits: 65500 x 65500 is 4290250000, more than an int holds.
    const std::int64_t pixels =
        static_cast<std::int64_t>(d->cinfo.image_width) * static_cast<std::int64_t>(d->cinfo.image_height);
    d->tooLarge = pixels > kMaxPixels;
}

bool RunHeader(Decoder* d, QIODevice* device, Header* header)
{
    // setjmp gives 0 at first and 1 after a jump. The target is valid only while this function
    // runs, so Start must be called from here and not before.
    if (setjmp(d->errors.jump)) return false;
    Start(d, device);
    // Filled in before the size counts, so the dimensions of a refused image are still reported.
    header->width = static_cast<int>(d->cinfo.image_width);
    header->height = static_cast<int>(d->cinfo.image_height);
    header->components = d->cinfo.num_components;
    return !d->tooLarge;
}

// Picks the strongest reduction that still covers the wanted size. For 4000 x 3000 and a wanted
// 800 x 600, 8 gives 500 x 375, too small, and 4 gives 1000 x 750, so the result is 4. A wanted
// size of 0 or less means full size.
int ScaleDenominator(unsigned width, unsigned height, int wantedWidth, int wantedHeight)
{
    if (wantedWidth <= 0 || wantedHeight <= 0) return 1;
    for (const unsigned denominator : {8u, 4u, 2u}) {
        const unsigned w = (width + denominator - 1) / denominator;
        const unsigned h = (height + denominator - 1) / denominator;
        if (w >= static_cast<unsigned>(wantedWidth) && h >= static_cast<unsigned>(wantedHeight))
            return static_cast<int>(denominator);
    }
    return 1;
}

// Black darkens each of the other inks. Inverted, 255 with black 255 gives 255, so white; not
// inverted, ink 51 without black gives 204 * 255 / 255 = 204.
inline unsigned char Channel(unsigned ink, unsigned black, bool inverted)
{
    // Adobe writes CMYK inverted: 255 is no ink.
    return inverted ? static_cast<unsigned char>(ink * black / 255u)
                    : static_cast<unsigned char>((255u - ink) * (255u - black) / 255u);
}

bool RunDecode(Decoder* d, QIODevice* device, int wantedWidth, int wantedHeight, Picture* picture)
{
    if (setjmp(d->errors.jump)) return false;
    Start(d, device);
    if (d->tooLarge) return false;
    const bool cmyk = d->cinfo.jpeg_color_space == JCS_CMYK || d->cinfo.jpeg_color_space == JCS_YCCK;
    // The library turns YCCK into CMYK but not CMYK into RGB, so Channel does that last step
    // below. These settings have to be made after the header is read and before
    // jpeg_start_decompress.
    d->cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    d->cinfo.scale_num = 1;
    d->cinfo.scale_denom = static_cast<unsigned>(
        ScaleDenominator(d->cinfo.image_width, d->cinfo.image_height, wantedWidth, wantedHeight));
    jpeg_start_decompress(&d->cinfo);
    const unsigned width = d->cinfo.output_width;
    const unsigned height = d->cinfo.output_height;
    const int components = d->cinfo.output_components;
    // The loop below counts on exactly 3 or 4 bytes per pixel; another layout would not fit its
    // rows.
    if (width == 0 || height == 0 || components != (cmyk ? 4 : 3)) {
        std::snprintf(d->errors.message, sizeof d->errors.message, "unexpected output layout");
        return false;
    }
    picture->width = static_cast<int>(width);
    picture->height = static_cast<int>(height);
    // A std::bad_alloc from here goes straight to Decode, with no library frame in between.
    picture->rgb.resize(static_cast<qsizetype>(width) * height * 3);
    auto* out = reinterpret_cast<unsigned char*>(picture->rgb.data());
    // The row belongs to the library's image pool and is freed along with it, also after a jump.
    JSAMPARRAY row = (*d->cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d->cinfo), JPOOL_IMAGE,
                                                  width * static_cast<unsigned>(components), 1);
    const bool inverted = d->cinfo.saw_Adobe_marker;
    while (d->cinfo.output_scanline < height) {
        // Worked out before the read, which moves output_scanline on. The cast keeps the product
        // from wrapping in 32 bits.
        unsigned char* target = out + static_cast<std::size_t>(d->cinfo.output_scanline) * width * 3;
        if (!cmyk) {
            JSAMPROW direct = target;
            jpeg_read_scanlines(&d->cinfo, &direct, 1);
            continue;
        }
        jpeg_read_scanlines(&d->cinfo, row, 1);
        const unsigned char* s = row[0];
        for (unsigned x = 0; x < width; ++x, s += 4, target += 3) {
            target[0] = Channel(s[0], s[3], inverted);
            target[1] = Channel(s[1], s[3], inverted);
            target[2] = Channel(s[2], s[3], inverted);
        }
    }
    jpeg_finish_decompress(&d->cinfo);
    return true;
}

QString Message(const Errors& e, const char* fallback)
{
    return QString::fromLatin1(e.message[0] ? e.message : fallback);
}

struct Encoder
{
    jpeg_compress_struct cinfo;
    Errors errors;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool created = false;
};

bool RunEncode(Encoder* e, const unsigned char* rgb, int width, int height, int stride, int quality)
{
    if (setjmp(e->errors.jump)) return false;
    e->cinfo.err = &e->errors.pub;
    jpeg_create_compress(&e->cinfo);
    e->created = true;
    e->cinfo.mem->max_memory_to_use = kMaxWorkingMemory;
    jpeg_mem_dest(&e->cinfo, &e->buffer, &e->size);
    e->cinfo.image_width = static_cast<JDIMENSION>(width);
    e->cinfo.image_height = static_cast<JDIMENSION>(height);
    e->cinfo.input_components = 3;
    e->cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&e->cinfo);
    // jpeg_set_defaults needs in_color_space and sets quality tables of its own, so the quality
    // has to come after it.
    jpeg_set_quality(&e->cinfo, quality, TRUE);
    jpeg_start_compress(&e->cinfo, TRUE);
    while (e->cinfo.next_scanline < e->cinfo.image_height) {
        // Rows lie stride bytes apart and may be padded: with width 5 and stride 16, row 2 starts
        // at byte 32. The library takes a non-const pointer but only reads the row.
        JSAMPROW row = const_cast<unsigned char*>(rgb) + static_cast<std::size_t>(e->cinfo.next_scanline) *
                                                            static_cast<std::size_t>(stride);
        jpeg_write_scanlines(&e->cinfo, &row, 1);
    }
    // Writes out the rest and stores the final address and size through the pointers given to
    // jpeg_mem_dest; the size is not known before this.
    jpeg_finish_compress(&e->cinfo);
    return true;
}

QString TooLarge(const Decoder& d)
{
    return QStringLiteral("te groot om te lezen (%1 x %2 beeldpunten)")
        .arg(d.cinfo.image_width)
        .arg(d.cinfo.image_height);
}

} // namespace

bool ReadHeader(QIODevice& input, Header& header, QString& error)
{
    auto d = std::make_unique<Decoder>();
    InitErrors(d->errors);
    const bool ok = RunHeader(d.get(), &input, &header);
    if (!ok) error = d->tooLarge ? TooLarge(*d) : Message(d->errors, "no JPEG header");
    if (d->created) jpeg_destroy_decompress(&d->cinfo);
    return ok;
}

bool Decode(QIODevice& input, int wantedWidth, int wantedHeight, Picture& picture, QString& error)
{
    auto d = std::make_unique<Decoder>();
    InitErrors(d->errors);
    picture = Picture();
    bool ok = false;
    try {
        ok = RunDecode(d.get(), &input, wantedWidth, wantedHeight, &picture);
        if (!ok) error = d->tooLarge ? TooLarge(*d) : Message(d->errors, "cannot decode");
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("onvoldoende geheugen");
    }
    if (ok) {
        picture.warnings = d->errors.warnings;
        if (d->errors.warnings > 0) picture.firstWarning = QString::fromLatin1(d->errors.firstWarning);
    } else {
        // A jump can come after some rows are decoded; the caller gets none of them.
        picture = Picture();
    }
    if (d->created) jpeg_destroy_decompress(&d->cinfo);
    return ok;
}

bool Encode(const unsigned char* rgb, int width, int height, int stride, int quality, QByteArray& out,
            QString& error)
{
    if (!rgb || width <= 0 || height <= 0 || stride < width * 3 || quality < 1 || quality > 100 ||
        width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) {
        error = QStringLiteral("ongeldige afbeelding");
        return false;
    }
    auto e = std::make_unique<Encoder>();
    InitErrors(e->errors);
    const bool ok = RunEncode(e.get(), rgb, width, height, stride, quality);
    if (ok) {
        try {
            // The library's buffer comes from malloc and cannot be handed over to a QByteArray, so
            // the bytes are copied.
            out = QByteArray(reinterpret_cast<const char*>(e->buffer), static_cast<qsizetype>(e->size));
        } catch (const std::bad_alloc&) {
            error = QStringLiteral("onvoldoende geheugen");
        }
    } else {
        error = Message(e->errors, "cannot encode");
    }
    if (e->created) jpeg_destroy_compress(&e->cinfo);
    std::free(e->buffer);
    return ok && error.isEmpty();
}

} // namespace Jpeg

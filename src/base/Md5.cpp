/*
 * Computes MD5 digests in the usual init, update, final order. The MD5_CTX that the caller owns
 * carries the running state, the bit count and a partly filled 64-byte block from one call to the
 * next. MD5Update collects input into blocks and hands each full one to MD5Transform, which mixes
 * it into the four state words. MD5Final pads through the same MD5Update, so the last block takes
 * the ordinary path, then writes the digest and clears the context. Md5HexDigest runs the whole
 * sequence for one text.
 */
#include "base/Md5.h"

#include <cstring>

namespace {

// Selects bit by bit: where x has a 1 the result takes the bit of y, elsewhere that of z.
constexpr std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return (x & y) | (~x & z);
}
// The same kind of selection with z as the selector: x where z has a 1, y where it has a 0.
constexpr std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return (x & z) | (y & ~z);
}
constexpr std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return x ^ y ^ z;
}
constexpr std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return y ^ (x | ~z);
}

// Rotates left. n must lie between 1 and 31, because n = 0 would shift by 32, which is undefined
// for a 32-bit type; MD5Transform passes 4 to 23.
constexpr std::uint32_t Rotate(std::uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// One MD5 operation: only a changes, and the unsigned additions wrap modulo 2^32 as the algorithm
// requires. Fn is a template argument, so each round gets its own instance.
template <std::uint32_t (*Fn)(std::uint32_t, std::uint32_t, std::uint32_t)>
void Step(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x, int s,
          std::uint32_t ac)
{
    a += Fn(b, c, d) + x + ac;
    a = Rotate(a, s) + b;
}

// The first byte is the single 1 bit that starts MD5 padding; the rest are zero by initialisation.
// 64 bytes are enough, since MD5Final asks for at most 64.
const std::uint8_t kPadding[64] = {0x80};

} // namespace

void MD5Init(MD5_CTX& context)
{
    context.count[0] = context.count[1] = 0;
    context.state[0] = 0x67452301;
    context.state[1] = 0xefcdab89;
    context.state[2] = 0x98badcfe;
    context.state[3] = 0x10325476;
    std::memset(context.buffer, 0, sizeof context.buffer);
}

// Low byte first: 0x67452301 is written as 01 23 45 67 whatever the byte order of the machine.
// length must be a multiple of 4, as each pass writes four bytes.
void MD5Encode(std::uint8_t* output, const std::uint32_t* input, std::uint32_t length)
{
    for (std::uint32_t i = 0, j = 0; j < length; ++i, j += 4) {
        output[j] = static_cast<std::uint8_t>(input[i] & 0xff);
        output[j + 1] = static_cast<std::uint8_t>((input[i] >> 8) & 0xff);
        output[j + 2] = static_cast<std::uint8_t>((input[i] >> 16) & 0xff);
        output[j + 3] = static_cast<std::uint8_t>((input[i] >> 24) & 0xff);
    }
}

void MD5Decode(std::uint32_t* output, const std::uint8_t* input, std::uint32_t length)
{
    // Each byte is widened to 32 unsigned bits before the shift; otherwise it would become a
    // signed int, and a byte of 0x80 or more shifted by 24 would reach the sign bit.
    for (std::uint32_t i = 0, j = 0; j < length; ++i, j += 4)
        output[i] = std::uint32_t{input[j]} | (std::uint32_t{input[j + 1]} << 8) |
                    (std::uint32_t{input[j + 2]} << 16) | (std::uint32_t{input[j + 3]} << 24);
}

void MD5Transform(std::uint32_t state[4], const std::uint8_t block[64])
{
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t x[16];
    MD5Decode(x, block, 64);

    // Round 1
    Step<F>(a, b, c, d, x[0], 7, 0xd76aa478);
    // The roles of a, b, c and d move on by one with each call, and each step reads the word that
    // the step before it changed, so the calls cannot be reordered.
    Step<F>(d, a, b, c, x[1], 12, 0xe8c7b756);
    Step<F>(c, d, a, b, x[2], 17, 0x242070db);
    Step<F>(b, c, d, a, x[3], 22, 0xc1bdceee);
    Step<F>(a, b, c, d, x[4], 7, 0xf57c0faf);
    Step<F>(d, a, b, c, x[5], 12, 0x4787c62a);
    Step<F>(c, d, a, b, x[6], 17, 0xa8304613);
    Step<F>(b, c, d, a, x[7], 22, 0xfd469501);
    Step<F>(a, b, c, d, x[8], 7, 0x698098d8);
    Step<F>(d, a, b, c, x[9], 12, 0x8b44f7af);
    Step<F>(c, d, a, b, x[10], 17, 0xffff5bb1);
    Step<F>(b, c, d, a, x[11], 22, 0x895cd7be);
    Step<F>(a, b, c, d, x[12], 7, 0x6b901122);
    Step<F>(d, a, b, c, x[13], 12, 0xfd987193);
    Step<F>(c, d, a, b, x[14], 17, 0xa679438e);
    Step<F>(b, c, d, a, x[15], 22, 0x49b40821);

    // Round 2
    Step<G>(a, b, c, d, x[1], 5, 0xf61e2562);
    // Here the word index rises by 5 modulo 16, starting at 1: 1, 6, 11, 0 and so on.
    Step<G>(d, a, b, c, x[6], 9, 0xc040b340);
    Step<G>(c, d, a, b, x[11], 14, 0x265e5a51);
    Step<G>(b, c, d, a, x[0], 20, 0xe9b6c7aa);
    Step<G>(a, b, c, d, x[5], 5, 0xd62f105d);
    Step<G>(d, a, b, c, x[10], 9, 0x02441453);
    Step<G>(c, d, a, b, x[15], 14, 0xd8a1e681);
    Step<G>(b, c, d, a, x[4], 20, 0xe7d3fbc8);
    Step<G>(a, b, c, d, x[9], 5, 0x21e1cde6);
    Step<G>(d, a, b, c, x[14], 9, 0xc33707d6);
    Step<G>(c, d, a, b, x[3], 14, 0xf4d50d87);
    Step<G>(b, c, d, a, x[8], 20, 0x455a14ed);
    Step<G>(a, b, c, d, x[13], 5, 0xa9e3e905);
    Step<G>(d, a, b, c, x[2], 9, 0xfcefa3f8);
    Step<G>(c, d, a, b, x[7], 14, 0x676f02d9);
    Step<G>(b, c, d, a, x[12], 20, 0x8d2a4c8a);

    // Round 3
    Step<H>(a, b, c, d, x[5], 4, 0xfffa3942);
    // Word index rises by 3 modulo 16, starting at 5: 5, 8, 11, 14, 1.
    Step<H>(d, a, b, c, x[8], 11, 0x8771f681);
    Step<H>(c, d, a, b, x[11], 16, 0x6d9d6122);
    Step<H>(b, c, d, a, x[14], 23, 0xfde5380c);
    Step<H>(a, b, c, d, x[1], 4, 0xa4beea44);
    Step<H>(d, a, b, c, x[4], 11, 0x4bdecfa9);
    Step<H>(c, d, a, b, x[7], 16, 0xf6bb4b60);
    Step<H>(b, c, d, a, x[10], 23, 0xbebfbc70);
    Step<H>(a, b, c, d, x[13], 4, 0x289b7ec6);
    Step<H>(d, a, b, c, x[0], 11, 0xeaa127fa);
    Step<H>(c, d, a, b, x[3], 16, 0xd4ef3085);
    Step<H>(b, c, d, a, x[6], 23, 0x04881d05);
    Step<H>(a, b, c, d, x[9], 4, 0xd9d4d039);
    Step<H>(d, a, b, c, x[12], 11, 0xe6db99e5);
    Step<H>(c, d, a, b, x[15], 16, 0x1fa27cf8);
    Step<H>(b, c, d, a, x[2], 23, 0xc4ac5665);

    // Round 4
    Step<I>(a, b, c, d, x[0], 6, 0xf4292244);
    // Word index rises by 7 modulo 16, starting at 0: 0, 7, 14, 5, 12.
    Step<I>(d, a, b, c, x[7], 10, 0x432aff97);
    Step<I>(c, d, a, b, x[14], 15, 0xab9423a7);
    Step<I>(b, c, d, a, x[5], 21, 0xfc93a039);
    Step<I>(a, b, c, d, x[12], 6, 0x655b59c3);
    Step<I>(d, a, b, c, x[3], 10, 0x8f0ccc92);
    Step<I>(c, d, a, b, x[10], 15, 0xffeff47d);
    Step<I>(b, c, d, a, x[1], 21, 0x85845dd1);
    Step<I>(a, b, c, d, x[8], 6, 0x6fa87e4f);
    Step<I>(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    Step<I>(c, d, a, b, x[6], 15, 0xa3014314);
    Step<I>(b, c, d, a, x[13], 21, 0x4e0811a1);
    Step<I>(a, b, c, d, x[4], 6, 0xf7537e82);
    Step<I>(d, a, b, c, x[11], 10, 0xbd3af235);
    Step<I>(c, d, a, b, x[2], 15, 0x2ad7d2bb);
    Step<I>(b, c, d, a, x[9], 21, 0xeb86d391);

    // The old state is added to the result, not replaced by it; this chains each block to those
    // before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    std::memset(x, 0, sizeof x);
}

void MD5Update(MD5_CTX& context, const void* input, std::uint32_t length)
{
    const auto* bytes = static_cast<const std::uint8_t*>(input);
    // Bytes already waiting in the buffer: the bit count divided by 8, modulo 64. It must be read
    // before the count is raised.
    std::uint32_t index = (context.count[0] >> 3) & 0x3F;
    // A sum smaller than its addend means the low word wrapped, so one is carried. The three bits
    // that length << 3 loses are added to the high word as length >> 29.
    if ((context.count[0] += length << 3) < (length << 3)) ++context.count[1];
    context.count[1] += length >> 29;
    const std::uint32_t partLength = 64 - index;
    std::uint32_t i = 0;
    // With 60 bytes waiting and 10 new ones, partLength is 4: four bytes complete the block, and
    // the other six go to the start of the buffer.
    if (length >= partLength) {
        std::memcpy(&context.buffer[index], bytes, partLength);
        MD5Transform(context.state, context.buffer);
        for (i = partLength; i + 63 < length; i += 64)
            MD5Transform(context.state, &bytes[i]);
        index = 0;
    }
    if (length > i) std::memcpy(&context.buffer[index], &bytes[i], length - i);
}

void MD5Final(std::uint8_t digest[16], MD5_CTX& context)
{
    std::uint8_t bits[8];
    // The length must be saved before padding, because MD5Update counts the padding bytes too.
    MD5Encode(bits, context.count, 8);
    const std::uint32_t index = (context.count[0] >> 3) & 0x3f;
    // Padding brings the data to 56 modulo 64, leaving room for the 8 length bytes. 3 bytes get 53
    // of padding; 60 bytes get 60, making 120 and a second block.
    const std::uint32_t padLength = index < 56 ? 56 - index : 120 - index;
    MD5Update(context, kPadding, padLength);
    MD5Update(context, bits, 8);
    MD5Encode(digest, context.state, 16);
    // A cleared context lacks the four start values, so MD5Init must run before it is used again.
    std::memset(&context, 0, sizeof context);
}

QString MD5DigestToHex(const std::uint8_t digest[16])
{
    static const char kDigits[] = "0123456789abcdef";
    // The characters start out undefined; the loop writes all 32 positions, two for each of the 16
    // bytes, high half first.
    QString text(32, Qt::Uninitialized);
    for (int k = 0; k < 16; ++k) {
        text[2 * k] = QLatin1Char(kDigits[digest[k] >> 4]);
        text[2 * k + 1] = QLatin1Char(kDigits[digest[k] & 0x0f]);
    }
    return text;
}

QString Md5HexDigest(const char* text)
{
    MD5_CTX context;
    MD5Init(context);
    // The terminating zero is not part of the digest. A null pointer gives the same digest as an
    // empty text.
    if (text) MD5Update(context, text, static_cast<std::uint32_t>(std::strlen(text)));
    std::uint8_t digest[16];
    MD5Final(digest, context);
    return MD5DigestToHex(digest);
}

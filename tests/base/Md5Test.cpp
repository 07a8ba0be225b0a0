/*
 * Compares MD5 results with published digests and with Qt's own MD5, then drives the context
 * functions directly. A context goes through MD5Init, one or more MD5Update calls and MD5Final in
 * that order, and MD5DigestToHex turns the 16 bytes into text for comparison. The last tests pin
 * the byte order of words and the form of the hex text.
 */
#include "base/Md5.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <string>

namespace {

struct Vector
{
    const char* text;
    const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const Vector kRfcVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, RfcVectors)
{
    for (const Vector& v : kRfcVectors)
        EXPECT_EQ(Md5HexDigest(v.text), QString::fromLatin1(v.digest)) << v.text;
}

TEST(Md5, PaddingBoundariesAgreeWithQtDigest)
{
    // Padding adds one marker byte and eight length bytes up to a multiple of 64. So 55 still fits
    // one block (55 + 1 + 8 = 64) and 56 needs a second; 119 and 120 repeat this one block later.
    for (int length : {55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129}) {
        std::string text;
        // The characters run from '!' (33) to 'z' (33 + 89 = 122), so no zero byte ends the text
        // early when it is passed as c_str().
        for (int k = 0; k < length; ++k)
            text.push_back(static_cast<char>('!' + (k * 31) % 90));
        const QByteArray expected =
            QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5).toHex();
        EXPECT_EQ(Md5HexDigest(text.c_str()), QString::fromLatin1(expected)) << length;
    }
}

TEST(Md5, ChunkedUpdatesGiveTheSameDigest)
{
    std::string data;
    // These bytes include zeros, for instance at k = 0 and k = 256, so the data can only be passed
    // with its length.
    for (int k = 0; k < 300; ++k)
        data.push_back(static_cast<char>(k * 7));
    std::uint8_t whole[16];
    MD5_CTX context;
    MD5Init(context);
    MD5Update(context, data.data(), static_cast<std::uint32_t>(data.size()));
    MD5Final(whole, context);
    // The split runs 0, 13, ... 299: the first step makes an empty first update, the last leaves
    // one byte for the second.
    for (size_t split = 0; split <= data.size(); split += 13) {
        std::uint8_t parts[16];
        MD5Init(context);
        MD5Update(context, data.data(), static_cast<std::uint32_t>(split));
        MD5Update(context, data.data() + split, static_cast<std::uint32_t>(data.size() - split));
        MD5Final(parts, context);
        EXPECT_EQ(MD5DigestToHex(parts), MD5DigestToHex(whole)) << split;
    }
    const QByteArray expected =
        QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Md5).toHex();
    EXPECT_EQ(MD5DigestToHex(whole), QString::fromLatin1(expected));
}

TEST(Md5, FinalClearsTheContext)
{
    MD5_CTX context;
    MD5Init(context);
    MD5Update(context, "secret", 6);
    std::uint8_t digest[16];
    MD5Final(digest, context);
    // Checks the raw bytes instead of the fields, so text left anywhere in the context shows up.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&context);
    for (size_t k = 0; k < sizeof context; ++k)
        EXPECT_EQ(bytes[k], 0) << k;
}

TEST(Md5, WordsAndBytesAreLittleEndian)
{
    const std::uint32_t words[2] = {0x04030201, 0xA0B0C0D0};
    std::uint8_t bytes[8];
    MD5Encode(bytes, words, 8);
    const std::uint8_t expected[8] = {0x01, 0x02, 0x03, 0x04, 0xD0, 0xC0, 0xB0, 0xA0};
    EXPECT_EQ(std::memcmp(bytes, expected, 8), 0);
    std::uint32_t back[2];
    MD5Decode(back, bytes, 8);
    EXPECT_EQ(back[0], words[0]);
    EXPECT_EQ(back[1], words[1]);
}

TEST(Md5, HexIsLowerCaseTwoDigitsPerByte)
{
    // The twelve bytes not listed are zero, hence the tail of zeros; 0x0a must keep its leading
    // zero.
    std::uint8_t digest[16] = {0x0a, 0xff, 0x00, 0x10};
    EXPECT_EQ(MD5DigestToHex(digest), QStringLiteral("0aff0010000000000000000000000000"));
}

} // namespace

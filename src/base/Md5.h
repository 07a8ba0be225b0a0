#pragma once
// MD5 digests (RFC 1321) and their lower-case hexadecimal text. The online
// match queue keeps the digest of a person's request data beside the request,
// to tell whether the data changed since.

#include <QString>

#include <cstdint>

struct MD5_CTX
{
    std::uint32_t state[4];
    std::uint32_t count[2]; // bits processed, low word first
    std::uint8_t buffer[64];
};

void MD5Init(MD5_CTX& context);
void MD5Update(MD5_CTX& context, const void* input, std::uint32_t length);
// Appends padding and length, writes the digest and clears the context.
void MD5Final(std::uint8_t digest[16], MD5_CTX& context);
void MD5Transform(std::uint32_t state[4], const std::uint8_t block[64]);
// 32-bit words to bytes and back, little-endian; length in bytes.
void MD5Encode(std::uint8_t* output, const std::uint32_t* input, std::uint32_t length);
void MD5Decode(std::uint32_t* output, const std::uint8_t* input, std::uint32_t length);

// 32 lower-case hexadecimal digits, two per byte in byte order.
QString MD5DigestToHex(const std::uint8_t digest[16]);
// The digest of the bytes of a zero-terminated text; the caller chooses its encoding.
QString Md5HexDigest(const char* text);

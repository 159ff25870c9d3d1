/*
 * Computes checksums and non-cryptographic hashes over raw bytes: a table-driven CRC-32, two
 * MurmurHash variants and the 128-bit SpookyHash. The CRC is split into steps so that a running
 * value can pass through several updates, while the other functions take their whole input in one
 * call. SpookyHash sends inputs below 192 bytes through a four-word state and longer ones through
 * a twelve-word state; both write the result over the two seeds. Multi-byte reads use the
 * machine's own byte order, so the Murmur and Spooky values depend on it.
 */
#include "Runtime/Core/Utilities/Hashes.h"

#include <cstdlib>
#include <cstring>

namespace
{
// The lambda runs on the first call only; the language makes other threads that arrive meanwhile
// wait for it.
const uint32_t* GetCRC32Table()
{
    // Built once into a system-heap block and kept for the run.
    static const uint32_t* table = []
    {
        uint32_t* block = static_cast<uint32_t*>(malloc(256 * sizeof(uint32_t)));
        // Callers index the table without a check, so there is no way to go on without it.
        if (block == nullptr)
        {
            abort();
        }
        for (uint32_t i = 0; i < 256; ++i)
        {
            // Runs the eight bit steps for one byte value ahead of time. For i = 128 seven plain
            // shifts bring c to 1, and the eighth gives 0xEDB88320.
            uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit)
            {
                // The constant is 0x04C11DB7 with its bits reversed, which is why the shifts go
                // right and the low bit is tested.
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            block[i] = c;
        }
        return block;
    }();
    return table;
}

uint32_t Read32(const unsigned char* p)
{
    // Copied rather than read through a cast pointer, because p may have any alignment.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint64_t Read64(const unsigned char* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
} // namespace

uint32_t CRC32Begin()
{
    // Starting from all ones makes leading zero bytes count; from zero, they would leave the value
    // at zero.
    return 0xFFFFFFFFu;
}

// Takes and returns the raw running value, so input may be cut into chunks anywhere. A zero length
// returns crc unchanged.
uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length)
{
    const uint32_t* table = GetCRC32Table();
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i)
    {
        // The low byte of the running value combined with the input byte picks the entry that
        // stands for eight bit steps at once.
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc;
}

uint32_t CRC32Finish(uint32_t crc)
{
    // The inverted value is final and must not be fed to another update. Empty input gives 0.
    return ~crc;
}

uint32_t ComputeCRC32(const void* bytes, size_t length)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), bytes, length));
}

uint32_t MurmurHash2A(const void* data, size_t length, uint32_t seed)
{
    const uint32_t m = 0x5bd1e995;
    const int r = 24;
    // Scrambles the word k by itself before joining it to h. Words, tail and length all go through
    // this same step.
    auto mix = [&](uint32_t& h, uint32_t k)
    {
        k *= m;
        k ^= k >> r;
        k *= m;
        h *= m;
        h ^= k;
    };
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t h = seed;
    size_t remaining = length;
    while (remaining >= 4)
    {
        mix(h, Read32(p));
        p += 4;
        remaining -= 4;
    }
    // The one to three bytes left over form a little-endian word. With 7 bytes, one word is mixed
    // in the loop and p[0] to p[2] fill the low 24 bits of t. With none left over, t stays 0 and
    // is still mixed.
    uint32_t t = 0;
    switch (remaining)
    {
        case 3:
            t ^= uint32_t(p[2]) << 16;
            [[fallthrough]];
        case 2:
            t ^= uint32_t(p[1]) << 8;
            [[fallthrough]];
        case 1:
            t ^= p[0];
            break;
        default:
            break;
    }
    mix(h, t);
    // The length tells apart inputs with the same tail word, such as one byte 0x61 and the bytes
    // 0x61 0x00. Only its low 32 bits count.
    mix(h, static_cast<uint32_t>(length));
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

uint64_t MurmurHash64A(const void* data, size_t length, uint64_t seed)
{
    const uint64_t m = 0xc6a4a7935bd1e995ULL;
    const int r = 47;
    // The length enters at the start here, so the total size must be known before the first word.
    uint64_t h = seed ^ (static_cast<uint64_t>(length) * m);
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // Rounds down to whole 8-byte words: for 20 bytes the loop covers 16 and the switch takes the
    // last 4.
    const unsigned char* end = p + (length / 8) * 8;
    for (; p != end; p += 8)
    {
        uint64_t k = Read64(p);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }
    // Each case falls into the next, so all leftover bytes are gathered before the one
    // multiplication in case 1. With no tail that multiplication is skipped.
    switch (length & 7)
    {
        case 7:
            h ^= uint64_t(p[6]) << 48;
            [[fallthrough]];
        case 6:
            h ^= uint64_t(p[5]) << 40;
            [[fallthrough]];
        case 5:
            h ^= uint64_t(p[4]) << 32;
            [[fallthrough]];
        case 4:
            h ^= uint64_t(p[3]) << 24;
            [[fallthrough]];
        case 3:
            h ^= uint64_t(p[2]) << 16;
            [[fallthrough]];
        case 2:
            h ^= uint64_t(p[1]) << 8;
            [[fallthrough]];
        case 1:
            h ^= uint64_t(p[0]);
            h *= m;
            break;
        default:
            break;
    }
    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

namespace
{
constexpr size_t kSpookyVars = 12;
constexpr size_t kSpookyBlock = kSpookyVars * 8;   // 96
constexpr size_t kSpookyBuffer = 2 * kSpookyBlock; // 192
constexpr uint64_t kSpookyConst = 0xdeadbeefdeadbeefULL;

// k must lie between 1 and 63: a k of 0 would shift right by 64, which is undefined. The callers
// here pass constants from 5 to 63.
inline uint64_t Rot64(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

// clang-format off
inline void SpookyMix(const uint64_t* d, uint64_t* s)
{
    // Each row adds one input word and spreads it into neighbouring state words, with indices
    // wrapping at 12. Rows use what earlier rows produced, so reordering statements changes the
    // hash.
    s[0] += d[0];   s[2] ^= s[10];  s[11] ^= s[0];  s[0] = Rot64(s[0], 11);   s[11] += s[1];
    s[1] += d[1];   s[3] ^= s[11];  s[0] ^= s[1];   s[1] = Rot64(s[1], 32);   s[0] += s[2];
    s[2] += d[2];   s[4] ^= s[0];   s[1] ^= s[2];   s[2] = Rot64(s[2], 43);   s[1] += s[3];
    s[3] += d[3];   s[5] ^= s[1];   s[2] ^= s[3];   s[3] = Rot64(s[3], 31);   s[2] += s[4];
    s[4] += d[4];   s[6] ^= s[2];   s[3] ^= s[4];   s[4] = Rot64(s[4], 17);   s[3] += s[5];
    s[5] += d[5];   s[7] ^= s[3];   s[4] ^= s[5];   s[5] = Rot64(s[5], 28);   s[4] += s[6];
    s[6] += d[6];   s[8] ^= s[4];   s[5] ^= s[6];   s[6] = Rot64(s[6], 39);   s[5] += s[7];
    s[7] += d[7];   s[9] ^= s[5];   s[6] ^= s[7];   s[7] = Rot64(s[7], 57);   s[6] += s[8];
    s[8] += d[8];   s[10] ^= s[6];  s[7] ^= s[8];   s[8] = Rot64(s[8], 55);   s[7] += s[9];
    s[9] += d[9];   s[11] ^= s[7];  s[8] ^= s[9];   s[9] = Rot64(s[9], 54);   s[8] += s[10];
    s[10] += d[10]; s[0] ^= s[8];   s[9] ^= s[10];  s[10] = Rot64(s[10], 22); s[9] += s[11];
    s[11] += d[11]; s[1] ^= s[9];   s[10] ^= s[11]; s[11] = Rot64(s[11], 46); s[10] += s[0];
}

// clang-format on

// clang-format off
inline void SpookyEndPartial(uint64_t* h)
{
    // Takes no input; it only spreads the existing state, and SpookyEnd applies it three times.
    h[11] += h[1];  h[2] ^= h[11];  h[1] = Rot64(h[1], 44);
    h[0] += h[2];   h[3] ^= h[0];   h[2] = Rot64(h[2], 15);
    h[1] += h[3];   h[4] ^= h[1];   h[3] = Rot64(h[3], 34);
    h[2] += h[4];   h[5] ^= h[2];   h[4] = Rot64(h[4], 21);
    h[3] += h[5];   h[6] ^= h[3];   h[5] = Rot64(h[5], 38);
    h[4] += h[6];   h[7] ^= h[4];   h[6] = Rot64(h[6], 33);
    h[5] += h[7];   h[8] ^= h[5];   h[7] = Rot64(h[7], 10);
    h[6] += h[8];   h[9] ^= h[6];   h[8] = Rot64(h[8], 13);
    h[7] += h[9];   h[10] ^= h[7];  h[9] = Rot64(h[9], 38);
    h[8] += h[10];  h[11] ^= h[8];  h[10] = Rot64(h[10], 53);
    h[9] += h[11];  h[0] ^= h[9];   h[11] = Rot64(h[11], 42);
    h[10] += h[0];  h[1] ^= h[10];  h[0] = Rot64(h[0], 54);
}

// clang-format on

inline void SpookyEnd(const uint64_t* d, uint64_t* h)
{
    for (size_t i = 0; i < kSpookyVars; ++i)
    {
        h[i] += d[i];
    }
    SpookyEndPartial(h);
    SpookyEndPartial(h);
    SpookyEndPartial(h);
}

// clang-format off
inline void SpookyShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    // Mixes the state alone; SpookyShort adds input words between calls.
    h2 = Rot64(h2, 50); h2 += h3; h0 ^= h2;
    h3 = Rot64(h3, 52); h3 += h0; h1 ^= h3;
    h0 = Rot64(h0, 30); h0 += h1; h2 ^= h0;
    h1 = Rot64(h1, 41); h1 += h2; h3 ^= h1;
    h2 = Rot64(h2, 54); h2 += h3; h0 ^= h2;
    h3 = Rot64(h3, 48); h3 += h0; h1 ^= h3;
    h0 = Rot64(h0, 38); h0 += h1; h2 ^= h0;
    h1 = Rot64(h1, 37); h1 += h2; h3 ^= h1;
    h2 = Rot64(h2, 62); h2 += h3; h0 ^= h2;
    h3 = Rot64(h3, 34); h3 += h0; h1 ^= h3;
    h0 = Rot64(h0, 5);  h0 += h1; h2 ^= h0;
    h1 = Rot64(h1, 36); h1 += h2; h3 ^= h1;
}

// clang-format on

// clang-format off
inline void SpookyShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h3 ^= h2; h2 = Rot64(h2, 15); h3 += h2;
    h0 ^= h3; h3 = Rot64(h3, 52); h0 += h3;
    h1 ^= h0; h0 = Rot64(h0, 26); h1 += h0;
    h2 ^= h1; h1 = Rot64(h1, 51); h2 += h1;
    h3 ^= h2; h2 = Rot64(h2, 28); h3 += h2;
    h0 ^= h3; h3 = Rot64(h3, 9);  h0 += h3;
    h1 ^= h0; h0 = Rot64(h0, 47); h1 += h0;
    h2 ^= h1; h1 = Rot64(h1, 54); h2 += h1;
    h3 ^= h2; h2 = Rot64(h2, 32); h3 += h2;
    h0 ^= h3; h3 = Rot64(h3, 25); h0 += h3;
    h1 ^= h0; h0 = Rot64(h0, 63); h1 += h0;
}

// clang-format on

void SpookyShort(const unsigned char* p, size_t length, uint64_t& seed1, uint64_t& seed2)
{
    // For 50 bytes the remainder is first 18: the loop takes 32 bytes, the half block 16, and the
    // switch the last 2.
    size_t remainder = length % 32;
    uint64_t a = seed1;
    uint64_t b = seed2;
    uint64_t c = kSpookyConst;
    uint64_t d = kSpookyConst;

    if (length > 15)
    {
        const unsigned char* end = p + (length / 32) * 32;
        for (; p < end; p += 32)
        {
            c += Read64(p);
            d += Read64(p + 8);
            SpookyShortMix(a, b, c, d);
            // These two words are stirred by the next mix or, after the last round, by the final
            // step.
            a += Read64(p + 16);
            b += Read64(p + 24);
        }
        if (remainder >= 16)
        {
            c += Read64(p);
            d += Read64(p + 8);
            SpookyShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }

    // The length takes the top byte of d and fits there because this path gets fewer than 192
    // bytes. The tail reaches bit 55 at most, so the two do not overlap.
    d += static_cast<uint64_t>(length) << 56;
    switch (remainder)
    {
        case 15:
            d += uint64_t(p[14]) << 48;
            [[fallthrough]];
        case 14:
            d += uint64_t(p[13]) << 40;
            [[fallthrough]];
        case 13:
            d += uint64_t(p[12]) << 32;
            [[fallthrough]];
        case 12:
            // Reads bytes 8 to 11 and then 0 to 7 whole, so it must break: falling into case 11
            // would add bytes twice.
            d += Read32(p + 8);
            c += Read64(p);
            break;
        case 11:
            d += uint64_t(p[10]) << 16;
            [[fallthrough]];
        case 10:
            d += uint64_t(p[9]) << 8;
            [[fallthrough]];
        case 9:
            d += uint64_t(p[8]);
            [[fallthrough]];
        case 8:
            c += Read64(p);
            break;
        case 7:
            c += uint64_t(p[6]) << 48;
            [[fallthrough]];
        case 6:
            c += uint64_t(p[5]) << 40;
            [[fallthrough]];
        case 5:
            c += uint64_t(p[4]) << 32;
            [[fallthrough]];
        case 4:
            c += Read32(p);
            break;
        case 3:
            c += uint64_t(p[2]) << 16;
            [[fallthrough]];
        case 2:
            c += uint64_t(p[1]) << 8;
            [[fallthrough]];
        case 1:
            c += uint64_t(p[0]);
            break;
        case 0:
            // Input that ends on a 16-byte boundary, empty input included, adds the constant in
            // place of tail bytes.
            c += kSpookyConst;
            d += kSpookyConst;
            break;
        default:
            break;
    }
    SpookyShortEnd(a, b, c, d);
    seed1 = a;
    seed2 = b;
}
} // namespace

void SpookyHash(const void* data, size_t length, uint64_t& seed1, uint64_t& seed2)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    if (length < kSpookyBuffer)
    {
        SpookyShort(p, length, seed1, seed2);
        return;
    }

    uint64_t h[kSpookyVars];
    // The two seeds and the constant repeat four times across the twelve state words.
    h[0] = h[3] = h[6] = h[9] = seed1;
    h[1] = h[4] = h[7] = h[10] = seed2;
    h[2] = h[5] = h[8] = h[11] = kSpookyConst;

    uint64_t block[kSpookyVars];
    const unsigned char* end = p + (length / kSpookyBlock) * kSpookyBlock;
    for (; p < end; p += kSpookyBlock)
    {
        std::memcpy(block, p, kSpookyBlock);
        SpookyMix(block, h);
    }

    size_t remainder = length - (length / kSpookyBlock) * kSpookyBlock;
    // The final block is zero-padded and its last byte holds the remainder. For 200 bytes, two
    // blocks are mixed, 8 bytes are copied and last[95] is 8. The remainder is at most 95, so that
    // byte never covers input, and this step runs even when it is 0.
    unsigned char last[kSpookyBlock] = {};
    std::memcpy(last, end, remainder);
    last[kSpookyBlock - 1] = static_cast<unsigned char>(remainder);
    std::memcpy(block, last, kSpookyBlock);
    SpookyEnd(block, h);
    seed1 = h[0];
    seed2 = h[1];
}

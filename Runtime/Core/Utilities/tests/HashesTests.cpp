/*
 * Checks the hash, hex text, GUID and version helpers. Where a fixed answer exists, as for CRC-32,
 * the short SpookyHash inputs and the packed versions, results are compared with it. Elsewhere the
 * tests check properties: the same bytes hash alike at any address, seeds matter, and generated
 * GUIDs differ and carry the right marker bits.
 */
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Core/Utilities/VersionNumber.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

TEST(CRC32, MatchesTheStandardCheckValueInOneOrManyUpdates)
{
    const char text[] = "123456789";
    EXPECT_EQ(ComputeCRC32(text, 9), 0xCBF43926u);
    uint32_t crc = CRC32Begin();
    // Splitting the text 4 + 5 must give the one-call result, so the running value has to carry
    // all the state between updates.
    crc = CRC32Update(crc, text, 4);
    crc = CRC32Update(crc, text + 4, 5);
    EXPECT_EQ(CRC32Finish(crc), 0xCBF43926u);
    // With no bytes, CRC-32's initial and final inversions cancel, which leaves 0.
    EXPECT_EQ(ComputeCRC32(text, 0), 0u);
}

// The byte-wise tails and the unaligned reads are where hand-written hashes go wrong: every length
// must hash the same from any alignment, and every tail byte must count.
TEST(Hashes, EveryLengthIsAlignmentIndependentAndUsesEveryByte)
{
    std::vector<unsigned char> buffer(600 + 8);
    for (size_t i = 0; i < buffer.size(); ++i)
    {
        // 131 is odd, so any 256 neighbouring bytes all differ and a byte read from the wrong
        // place is likely to change the hash.
        buffer[i] = static_cast<unsigned char>(i * 131 + 7);
    }
    std::set<uint32_t> murmur32;
    std::set<uint64_t> murmur64;
    std::set<std::pair<uint64_t, uint64_t>> spooky;
    // Most lengths sit on or right beside 4, 8, 16, 32, 96 and 192, where block-wise hashes pass
    // from whole blocks to a tail.
    for (size_t length : {0, 1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 31, 32, 33, 95, 96, 97, 191, 192, 193, 288, 577})
    {
        SCOPED_TRACE(length);
        std::vector<unsigned char> aligned(buffer.begin(), buffer.begin() + length);
        std::vector<unsigned char> shifted(length + 3);
        // An offset of 3 puts the same bytes at an address that isn't a multiple of 4 or 8.
        std::copy(aligned.begin(), aligned.end(), shifted.begin() + 3);

        uint32_t m = MurmurHash2A(aligned.data(), length, kMurmurHash2ASeed);
        EXPECT_EQ(m, MurmurHash2A(shifted.data() + 3, length, kMurmurHash2ASeed));
        murmur32.insert(m);

        uint64_t m64 = MurmurHash64A(aligned.data(), length, kMurmurHash64ASeed);
        EXPECT_EQ(m64, MurmurHash64A(shifted.data() + 3, length, kMurmurHash64ASeed));
        murmur64.insert(m64);

        uint64_t a1 = 0, a2 = 0, b1 = 0, b2 = 0;
        SpookyHash(aligned.data(), length, a1, a2);
        SpookyHash(shifted.data() + 3, length, b1, b2);
        EXPECT_EQ(a1, b1);
        EXPECT_EQ(a2, b2);
        spooky.insert({a1, a2});

        if (length > 0)
        {
            // Changing the last byte changes every hash.
            aligned[length - 1] ^= 0x55;
            EXPECT_NE(MurmurHash2A(aligned.data(), length, kMurmurHash2ASeed), m);
            EXPECT_NE(MurmurHash64A(aligned.data(), length, kMurmurHash64ASeed), m64);
            uint64_t c1 = 0, c2 = 0;
            SpookyHash(aligned.data(), length, c1, c2);
            // Either half may stay the same by itself; only the full 128-bit result has to change.
            EXPECT_FALSE(c1 == a1 && c2 == a2);
        }
    }
    // There are 24 lengths, and each input is a prefix of the longer ones, so a hash that ignored
    // some tail or the length would give a smaller set.
    EXPECT_EQ(murmur32.size(), 24u);
    EXPECT_EQ(murmur64.size(), 24u);
    EXPECT_EQ(spooky.size(), 24u);
}

TEST(Hashes, SeedsChangeTheResultAndSpookyChainsThroughItsSeeds)
{
    const char text[] = "material property block";
    EXPECT_NE(MurmurHash2A(text, sizeof(text), 0), MurmurHash2A(text, sizeof(text), kMurmurHash2ASeed));
    EXPECT_NE(MurmurHash64A(text, sizeof(text), 0), MurmurHash64A(text, sizeof(text), kMurmurHash64ASeed));

    Hash128 chained;
    SpookyHashInto(text, 4, chained);
    Hash128 once = chained;
    // The same four bytes go in again, so only the state left by the first call can make the
    // result differ.
    SpookyHashInto(text, 4, chained);
    EXPECT_FALSE(chained == once);

    // Passing the first result's two halves as seeds must reproduce the second call:
    // SpookyHashInto takes its seeds from the hash it then overwrites.
    uint64_t s1 = once.hashData.u64[0], s2 = once.hashData.u64[1];
    SpookyHash(text, 4, s1, s2);
    EXPECT_EQ(s1, chained.hashData.u64[0]);
    EXPECT_EQ(s2, chained.hashData.u64[1]);
}

TEST(HashText, HexFormsOfHashesGuidsAndBytes)
{
    Hash128 hash;
    hash.hashData.bytes[0] = 0x01;
    hash.hashData.bytes[1] = 0xAB;
    // The bytes print in memory order, high digit first; the 14 bytes not set here give the 28
    // zeros.
    EXPECT_EQ(Hash128ToString(hash), EngineString("01ab") + EngineString(28, '0'));
    EXPECT_FALSE(Hash128().IsValid());
    EXPECT_TRUE(hash.IsValid());

    GUID guid;
    guid.data[0] = 0x12345678;
    guid.data[3] = 0x0000000F;
    // Unlike a hash, each 32-bit word of a GUID prints its lowest hex digit first, so 0x12345678
    // reads "87654321" and 0xF reads "f0000000".
    EXPECT_EQ(GUIDToString(guid), EngineString("87654321") + EngineString(16, '0') + "f0000000");

    const unsigned char bytes[] = {0x00, 0x7f, 0xa5, 0xff};
    EXPECT_EQ(BytesToHexString(bytes, 4), "007fa5ff");

    unsigned char out[4] = {1, 1, 1, 1};
    // The count is in output bytes, not characters: one byte takes two digits, in either case.
    EXPECT_EQ(HexStringToBytes("aB", 1, out), 1u);
    EXPECT_EQ(out[0], 0xAB);
    EXPECT_EQ(HexStringToBytes("007fA5Ff", 4, out), 4u);
    EXPECT_EQ(std::memcmp(out, bytes, 4), 0);
    // A text shorter than the count stops at its end instead of reading past it.
    out[1] = 0x11;
    EXPECT_EQ(HexStringToBytes("12", 4, out), 1u);
    EXPECT_EQ(out[0], 0x12);
    // The marker stored above must survive, which shows that nothing was written beyond the one
    // byte reported.
    EXPECT_EQ(out[1], 0x11);
}

TEST(GUID, GeneratedGuidsAreDistinctVersion4)
{
    GUID a, b;
    GenerateGUID(a);
    GenerateGUID(b);
    EXPECT_TRUE(a.IsValid());
    EXPECT_NE(a, b);
    unsigned char bytes[16];
    std::memcpy(bytes, a.data, 16);
    // The version is the high half of byte 6, and the top two bits of byte 8 are the variant,
    // binary 10.
    EXPECT_EQ(bytes[6] >> 4, 4);
    EXPECT_EQ(bytes[8] & 0xC0, 0x80);
}

TEST(VersionStringToNumber, PacksEveryForm)
{
    struct Case
    {
        const char* text;
        uint32_t packed;
    };

    // Besides full versions these cover texts that stop early ("5", "5.", "5.1."), a letter
    // without a build number, and an unknown letter, which packs as type 0.
    const Case cases[] = {
        {"5.0.4f1", 0x05048001},  {"2.6.1f3", 0x02618003},    {"1.6.0", 0x01608000},   {"4.6.2p3", 0x0462A003},
        {"5.0.1b12", 0x05016012}, {"12.3.4f123", 0x12348123}, {"5", 0x05008000},       {"", 0x0},
        {"5.0.4a1", 0x05044001},  {"5.0.4d1", 0x05042001},    {"5.0.4R1", 0x05048001}, {"5.0.4x1", 0x05040001},
        {"5.", 0x05008000},       {"5.1.", 0x05108000},       {"5.1.2f", 0x05128000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VersionStringToNumber(c.text), c.packed);
    }
    // The release type outweighs the build number: b9 ends in 0x6009 and f1 in 0x8001.
    EXPECT_LT(VersionStringToNumber("5.0.4b9"), VersionStringToNumber("5.0.4f1"));
    EXPECT_LT(VersionStringToNumber("5.0.4f1"), VersionStringToNumber("5.0.4p1"));
}

TEST(SpookyHash, MatchesThePublishedShortVectors)
{
    // The reference test buffer (byte i is i + 128), both seeds 0, low 32 bits of the first half.
    unsigned char buffer[8];
    for (int i = 0; i < 8; ++i)
    {
        buffer[i] = static_cast<unsigned char>(i + 128);
    }
    // Indexed by input length, so the first entry is the hash of no bytes at all.
    const uint32_t expected[] = {0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf, 0x8223b279, 0x5bcb315e};
    for (size_t length = 0; length < 6; ++length)
    {
        uint64_t h1 = 0, h2 = 0;
        SpookyHash(buffer, length, h1, h2);
        EXPECT_EQ(static_cast<uint32_t>(h1), expected[length]) << length;
    }
}

/*
 * Writes a gradient and a streamed-resource record to memory and checks that the readers give the
 * same value back. CheckRecord holds the common path: it measures the written bytes, generates a
 * type tree from the same value, then reads once directly and once guided by that tree. The
 * remaining tests cover what a plain round trip would miss: tree node names and version,
 * byte-swapped input, and source paths that must not survive a read.
 */
#include "Runtime/Core/Files/StreamedResource.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using Bytes = std::vector<uint8_t>;

// Each key has its own colour and alpha, so a swapped or lost key shows in the comparison. Times
// span 16 bits: 30000 lies at about 0.46 of the range and 65535 is its end.
Gradient ThreeKeyGradient()
{
    Gradient g;
    g.m_NumColorKeys = 3;
    g.m_Keys[0] = ColorRGBA32(255, 0, 0, 10);
    g.m_Keys[1] = ColorRGBA32(0, 255, 0, 20);
    g.m_Keys[2] = ColorRGBA32(0, 0, 255, 30);
    g.m_ColorTimes[1] = 30000;
    g.m_ColorTimes[2] = 65535;
    return g;
}

bool SameGradient(const Gradient& a, const Gradient& b)
{
    // All eight slots are compared, so the ones beyond the key counts must survive the trip too.
    return std::equal(a.m_Keys, a.m_Keys + 8, b.m_Keys) &&
           std::equal(a.m_ColorTimes, a.m_ColorTimes + 8, b.m_ColorTimes) &&
           std::equal(a.m_AlphaTimes, a.m_AlphaTimes + 8, b.m_AlphaTimes) && a.m_NumColorKeys == b.m_NumColorKeys &&
           a.m_NumAlphaKeys == b.m_NumAlphaKeys;
}

// Write, then check the generated tree walks exactly the written bytes and that every read kind
// gives the value back.
template <class T, class Same>
void CheckRecord(T& value, const char* className, size_t expectedSize, Same same)
{
    Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { value.Transfer(t); });
    EXPECT_EQ(bytes.size(), expectedSize);
    TypeTree tree;
    GenerateTypeTree(value, className, tree, 0);
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());

    T binary;
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { binary.Transfer(t); });
    EXPECT_TRUE(same(binary, value));
    T safe;
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { t.TransferRoot(safe, className); });
    EXPECT_TRUE(same(safe, value));
}
} // namespace

TEST(ValueRecords, GeneratedTreesMatchWrittenBytesAndReadBack)
{
    {
        SCOPED_TRACE("GradientNEW");
        Gradient g = ThreeKeyGradient();
        // 68 bytes: eight 4-byte keys (32), eight colour and eight alpha times of 2 bytes (32),
        // two 1-byte counts and 2 bytes of padding.
        CheckRecord(g, "GradientNEW", 68, SameGradient);
    }
    {
        SCOPED_TRACE("StreamedResource");
        StreamedResource r;
        r.m_Source = "archive:/CAB-1/CAB-1.resS";
        r.m_Offset = 1u << 20;
        r.m_Size = 77;
        // 4 bytes of string length, the 25 characters of the path padded to 28, and 16 for the
        // other fields.
        CheckRecord(r, "StreamedResource", 4 + 28 + 16,
                    [](const StreamedResource& a, const StreamedResource& b) { return a == b; });
    }
}

TEST(ValueRecords, GradientTreeNodesAndSwappedRead)
{
    Gradient g;
    TypeTree tree;
    GenerateTypeTree(g, "GradientNEW", tree, 0);
    std::string dump = TransferTest::DumpTree(tree);
    EXPECT_NE(dump.find(" key0 ColorRGBA 4 0x1\n  rgba unsigned int 4 0x1\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find(" m_NumAlphaKeys UInt8 1 0x4001\n"), std::string::npos) << dump;
    EXPECT_EQ(tree.GetNode(1).version, 2);

    // A big-endian record with one colour key reads as a constant gradient of that key.
    Bytes bytes(68, 0);
    bytes[0] = 0x11;
    bytes[1] = 0x22;
    bytes[2] = 0x33;
    bytes[3] = 0x44;
    // The counts follow 64 bytes of keys and times. One colour key is stored, yet the read must
    // end with two, the second at time 65535.
    bytes[64] = 1;
    bytes[65] = 2;
    Gradient read;
    TransferTest::Read<SwappedReadTransfer>(bytes, 0, [&](auto& t) { read.Transfer(t); });
    EXPECT_EQ(read.m_Keys[0].GetWord(), 0x11223344u);
    EXPECT_EQ(read.m_NumColorKeys, 2);
    EXPECT_EQ(read.m_ColorTimes[1], 65535);
}

TEST(ValueRecords, StreamedResourceSourceStaysInsideTheDataFolder)
{
    struct Case
    {
        const char* path;
        bool kept;
    };

    const Case cases[] = {
        {"archive:/CAB-1/CAB-1.resS", true},
        {"sharedassets0.resS", true},
        {"sub/dir/a.resS", true},
        {"/etc/passwd", false},
        {"../outside.resS", false},
        {"a/../../b", false},
        {"archive:/../x", false},
        {"c:\\x", false},
        {"a\\..\\..\\b", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        StreamedResource r;
        r.m_Source = c.path;
        // Non-zero, so that the size check below can tell a cleared record from an untouched one.
        r.m_Size = 5;
        Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { r.Transfer(t); });
        StreamedResource read;
        TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { read.Transfer(t); });
        EXPECT_EQ(read == r, c.kept);
        if (!c.kept)
        {
            EXPECT_TRUE(read.m_Source.empty());
            EXPECT_EQ(read.m_Size, 0u);
        }
    }
}

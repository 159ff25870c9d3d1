/*
 * Packs meshes into compressed records, decodes them again and checks both the stored codes and
 * the rebuilt channels. Some tests edit a good record between the two steps, to reach layouts and
 * ranges that Compress did not produce or to damage it. Decompress reports success by its return
 * value, and on a corrupt record it must leave the target mesh as it was.
 */
#include "Runtime/Renderers/Mesh/MeshCompression.h"
#include "Runtime/Renderers/Mesh/tests/MeshRecordTestSupport.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
std::vector<uint32_t> UnpackedInts(const PackedIntVector& packed)
{
    std::vector<uint32_t> out(packed.m_NumItems);
    // A non-fatal check, since gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(packed.UnpackInts(out.data()));
    return out;
}
} // namespace

TEST(MeshCompression, WeightCodesAndTheirDecoding)
{
    struct Case
    {
        const char* what;
        BoneInfluence weights;
        std::vector<uint32_t> codes;
        size_t boneIndices;
        float decoded[4];
    };

    // Weights are stored in steps of 1/31 and a vertex's codes add up to 31. Four equal weights
    // store 7, 7, 7 and leave the fourth implied: 31 - 21 = 10. Two halves store 15 and 16, which
    // reach 31, so no further code follows. Bone indices are counted apart from codes: the first
    // case has three codes but four indices.
    const Case cases[] = {
        {"four equal weights",
         {{0.25f, 0.25f, 0.25f, 0.25f}, {0, 1, 2, 3}},
         {7, 7, 7},
         4,
         {7.0f / 31, 7.0f / 31, 7.0f / 31, 10.0f / 31}},
        {"two halves: the remainder goes to the last code",
         {{0.5f, 0.5f, 0, 0}, {4, 5, 0, 0}},
         {15, 16},
         2,
         {15.0f / 31, 16.0f / 31, 0, 0}},
        {"one bone", {{1, 0, 0, 0}, {6, 0, 0, 0}}, {31}, 1, {1, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MeshObjectPtr<Mesh> source = MakeMesh();
        const Vector3f positions[2] = {{0, 0, 0}, {1, 1, 1}};
        source->SetVertices(positions, 2);
        // Two vertices with the same weights, because the code stream has no separators: the
        // second decodes properly only if the first stopped at the right code. That is why the
        // second one is read back below.
        const BoneInfluence weights[2] = {c.weights, c.weights};
        source->SetBoneWeights(weights, 2);
        CompressedMesh compressed;
        compressed.Compress(*source, GetMeshCompressionBits(2));
        std::vector<uint32_t> expected = c.codes;
        expected.insert(expected.end(), c.codes.begin(), c.codes.end());
        EXPECT_EQ(UnpackedInts(compressed.m_Weights), expected);
        EXPECT_EQ(compressed.m_BoneIndices.m_NumItems, 2 * c.boneIndices);

        MeshObjectPtr<Mesh> read = MakeMesh();
        ASSERT_TRUE(compressed.Decompress(*read));
        ASSERT_EQ(read->GetSharedMeshData().m_Skin.size(), 2u);
        const BoneInfluence& back = read->GetSharedMeshData().m_Skin[1];
        for (int j = 0; j < 4; ++j)
        {
            EXPECT_FLOAT_EQ(back.weight[j], c.decoded[j]) << j;
            // A slot with zero weight has no influence, so its bone index is left unchecked.
            if (c.decoded[j] != 0.0f)
            {
                EXPECT_EQ(back.boneIndex[j], c.weights.boneIndex[j]) << j;
            }
        }
    }
}

TEST(MeshCompression, DecodedFormatsFollowTheStoredRanges)
{
    MeshObjectPtr<Mesh> source = MakeMesh();
    FillMeshWithEveryChannel(*source);
    CompressedMesh compressed;
    compressed.Compress(*source, GetMeshCompressionBits(1));
    // Read from the lowest hex digit up, the digits are 5, 6, 5, 7, each the channel's dimension
    // plus 3.
    EXPECT_EQ(compressed.m_UVInfo, 0x7565u) << "dimensions 2, 3, 2 and 4";

    MeshObjectPtr<Mesh> read = MakeMesh();
    ASSERT_TRUE(compressed.Decompress(*read));
    EXPECT_EQ(read->GetVertexData().GetChannel(kShaderChannelColor).format, kChannelFormatColor);
    EXPECT_EQ(read->GetVertexData().GetChannel(kShaderChannelTexCoord1).dimension, 3);
    EXPECT_EQ(read->GetVertexData().GetChannel(kShaderChannelTexCoord3).dimension, 4);

    // A colour outside 0..1 makes the whole channel float.
    compressed.m_FloatColors.m_Range = 1.5f;
    // Only the stored range was edited, not the packed items, so the format must be chosen from
    // the range alone.
    ASSERT_TRUE(compressed.Decompress(*read));
    EXPECT_EQ(read->GetVertexData().GetChannel(kShaderChannelColor).format, kChannelFormatFloat);

    // The older layout: no texture-coordinate info, 2n items give one channel, 4n two.
    const uint32_t n = 4;
    // The first eight floats are four coordinate pairs for one channel; the other eight, all 0.5,
    // fill the second channel when 16 items are packed.
    const float uv[16] = {0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    for (uint32_t items : {2 * n, 4 * n})
    {
        // Zero info makes the decoder infer the channels from the item count: with four vertices,
        // 8 items are one pair each and 16 are two.
        compressed.m_UVInfo = 0;
        compressed.m_UV.PackFloats(uv, int(items), int(items * sizeof(float)), 1, 16, true);
        ASSERT_TRUE(compressed.Decompress(*read));
        EXPECT_TRUE(read->GetVertexData().HasChannel(kShaderChannelTexCoord0));
        EXPECT_EQ(read->GetVertexData().HasChannel(kShaderChannelTexCoord1), items == 4 * n);
        // The target still held the channels of an earlier decode, so this also shows that
        // decoding replaces them.
        EXPECT_FALSE(read->GetVertexData().HasChannel(kShaderChannelTexCoord2));
    }

    // A normal whose stored x and y lie outside the unit circle comes back in the plane, normalised.
    const float outside[8] = {0.9f, 0.9f, 0, 0, 0, 0, 0, 0};
    compressed.m_Normals.PackFloats(outside, 8, 8 * sizeof(float), 1, 8, false);
    // One sign per vertex, where 0 stands for a negative z; only the first vertex gets it.
    const uint32_t negative[4] = {0, 1, 1, 1};
    compressed.m_NormalSigns.PackInts(negative, 4);
    ASSERT_TRUE(compressed.Decompress(*read));
    MeshChannelPointerConst normal = read->GetChannelPointerConst(kShaderChannelNormal, kChannelFormatFloat, 3);
    float first[3];
    std::memcpy(first, normal.pointer, sizeof(first));
    // 0.81 + 0.81 = 1.62 leaves nothing for z squared, so z becomes zero, and 0.9 / sqrt(1.62) is
    // sqrt(0.5).
    EXPECT_NEAR(first[0], std::sqrt(0.5f), 1e-5);
    EXPECT_NEAR(first[1], std::sqrt(0.5f), 1e-5);
    EXPECT_EQ(first[2], 0.0f);
    // Negative zero compares equal to zero, so the sign taken from the stored bit has to be tested
    // separately.
    EXPECT_TRUE(std::signbit(first[2]));
}

TEST(MeshCompression, AMeshWithoutVerticesStoresEmptyInfiniteBounds)
{
    MeshObjectPtr<Mesh> empty = MakeMesh();
    CompressedMesh compressed;
    compressed.Compress(*empty, GetMeshCompressionBits(2));
    EXPECT_EQ(compressed.m_Vertices.m_NumItems, 0u);
    // With no items, a minimum of plus infinity and a maximum of minus infinity differ by minus
    // infinity. The record must still count as valid.
    EXPECT_EQ(compressed.m_Vertices.m_Range, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(compressed.m_Vertices.m_BitSize, 16);
    EXPECT_TRUE(compressed.IsValid());
    MeshObjectPtr<Mesh> read = MakeMesh();
    EXPECT_TRUE(compressed.Decompress(*read));
    EXPECT_EQ(read->GetVertexCount(), 0u);
}

TEST(MeshCompression, CorruptRecordsAreRefusedAndChangeNothing)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas below can capture nothing and work only on the
        // record passed in.
        void (*plant)(CompressedMesh&);
    };

    const Case cases[] = {
        {"positions of 10 items",
         [](CompressedMesh& c)
         {
             // Positions take three items each, and 10 is not a multiple of 3.
             c.m_Vertices.m_NumItems = 10;
         }},
        {"normals of 2n - 2 items",
         [](CompressedMesh& c)
         {
             c.m_Normals.m_NumItems -= 2;
         }},
        {"position data shorter than its items",
         [](CompressedMesh& c)
         {
             c.m_Vertices.m_Data.resize_uninitialized(3);
         }},
        {"a bit size of 40",
         [](CompressedMesh& c)
         {
             c.m_Vertices.m_BitSize = 40;
         }},
        {"texture coordinates fewer than the layout needs",
         [](CompressedMesh& c)
         {
             // The layout has 2 + 3 + 2 + 4 = 11 floats per vertex, so four vertices need 44
             // items.
             c.m_UV.m_NumItems = 4;
         }},
        {"weight codes past the last vertex",
         [](CompressedMesh& c)
         {
             // One slot longer than the stored codes; UnpackInts fills the rest, and the new last
             // slot gets 31, a complete one-bone vertex. One bone index is added too, so that the
             // record is wrong only in describing more vertices than it has.
             std::vector<uint32_t> codes(c.m_Weights.m_NumItems + 1);
             c.m_Weights.UnpackInts(codes.data());
             codes.back() = 31;
             c.m_Weights.PackInts(codes.data(), uint32_t(codes.size()));
             std::vector<uint32_t> indices(c.m_BoneIndices.m_NumItems + 1, 0);
             c.m_BoneIndices.PackInts(indices.data(), uint32_t(indices.size()));
         }},
        {"a data-less index array of a billion items",
         [](CompressedMesh& c)
         {
             // At zero bits per item a billion items need no data, so comparing the data size with
             // the item count finds nothing wrong. The count itself has to be refused.
             c.m_Triangles.m_NumItems = 1u << 30;
             c.m_Triangles.m_BitSize = 0;
             c.m_Triangles.m_Data.clear();
         }},
        {"a data-less weight array of a billion items",
         [](CompressedMesh& c)
         {
             // The same trick for weights, where four vertices of at most three codes each can use
             // no more than 12.
             c.m_Weights.m_NumItems = 1u << 30;
             c.m_Weights.m_BitSize = 0;
             c.m_Weights.m_Data.clear();
         }},
        {"an index equal to the vertex count",
         [](CompressedMesh& c)
         {
             std::vector<uint32_t> indices(c.m_Triangles.m_NumItems);
             c.m_Triangles.UnpackInts(indices.data());
             // Four vertices allow indices 0 to 3, so 4 is the smallest bad one.
             indices[1] = 4;
             c.m_Triangles.PackInts(indices.data(), uint32_t(indices.size()));
         }},
    };
    MeshObjectPtr<Mesh> source = MakeMesh();
    FillMeshWithEveryChannel(*source);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CompressedMesh compressed;
        compressed.Compress(*source, GetMeshCompressionBits(2));
        // Shows that the record was good before the damage, so the refusal below comes from the
        // planted fault.
        ASSERT_TRUE(compressed.CanDecompress());
        c.plant(compressed);
        MeshObjectPtr<Mesh> target = MakeMesh();
        FillMeshWithEveryChannel(*target);
        bool decoded = true;
        std::string reports = CaptureReports([&] { decoded = compressed.Decompress(*target); });
        EXPECT_FALSE(decoded);
        EXPECT_NE(reports.find("Corrupt compressed mesh"), std::string::npos) << reports;
        // The target was filled just like the source, so an exact match with the source means the
        // failed decode wrote nothing into it. Lossy decoded values could slip through a looser
        // tolerance.
        ExpectSameMesh(*target, *source, 0.0f);
    }
}

/*
 * Checks blend shapes, bone skinning and channel look-ups on small hand-made vertex arrays whose
 * results can be worked out on paper. A test creates a record, points it at its own input and
 * output buffers, sets strides, offsets and layout flags, then runs the whole deformation or one
 * kernel and compares the output floats. The record keeps plain pointers to those buffers, so
 * vertices, influences and shapes must outlive the call. The plain kernels serve as the reference
 * for the vectorised ones.
 */
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Renderers/Mesh/MeshSkinData.h"
#include "Runtime/Renderers/Skinning/SkinnedMeshDeformation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// A vertex of the packed layout position, normal, tangent.
struct DeformTestVertex
{
    float position[3];
    float normal[3];
    float tangent[4];
};

// Handed to the kernels as raw bytes through the record's influences pointer, so the four weights
// must come first and the four indices after them, 32 bytes a vertex.
struct DeformTestInfluence4
{
    float weight[4];
    int32_t index[4];
};

// Lets a unique_ptr give the record back through the function that pairs with CreateSkinMeshInfo.
// A plain delete would be wrong because the record shares one aligned block with its arrays.
struct SkinInfoDeleter
{
    void operator()(SkinMeshInfo* info) const { DeleteSkinMeshInfo(info); }
};

using SkinInfoPtr = std::unique_ptr<SkinMeshInfo, SkinInfoDeleter>;

// Rotation about z, uniform scale and translation in one matrix. Get takes row then column, so the
// translation goes into column 3 of the first three rows.
Matrix4x4f DeformTestMatrix(float angle, const Vector3f& move, float scale)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = std::cos(angle) * scale;
    m.Get(0, 1) = -std::sin(angle) * scale;
    m.Get(1, 0) = std::sin(angle) * scale;
    m.Get(1, 1) = std::cos(angle) * scale;
    m.Get(2, 2) = scale;
    m.Get(0, 3) = move.x;
    m.Get(1, 3) = move.y;
    m.Get(2, 3) = move.z;
    return m;
}

// A blend-shape channel whose frames each move vertex 0 by (1, 0, 0) times the frame's number.
BlendShapeData DeformTestShapes(const std::vector<float>& fullWeights)
{
    BlendShapeData shapes;
    MeshBlendShapeChannel channel;
    channel.frameIndex = 0;
    channel.frameCount = int32_t(fullWeights.size());
    shapes.channels.push_back(channel);
    for (size_t f = 0; f < fullWeights.size(); ++f)
    {
        BlendShapeVertex vertex;
        vertex.vertex = Vector3f(float(f + 1), 0, 0);
        vertex.index = 0;
        MeshBlendShape shape;
        // Read before the push below, so it names the slot the vertex is about to take: 0 for the
        // first frame, 1 for the second.
        shape.firstVertex = uint32_t(shapes.vertices.size());
        shape.vertexCount = 1;
        shapes.vertices.push_back(vertex);
        shapes.shapes.push_back(shape);
        shapes.fullWeights.push_back(fullWeights[f]);
    }
    return shapes;
}
} // namespace

TEST(SkinnedMeshDeformation, RecordIsOneAlignedBlockWithItsArrays)
{
    SkinInfoPtr info(CreateSkinMeshInfo(3, 2));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(info.get()) % 64, 0u);
    EXPECT_EQ(info->boneCount, 3);
    EXPECT_EQ(info->blendShapeCount, 2);
    EXPECT_GT(reinterpret_cast<char*>(info->boneMatrices), reinterpret_cast<char*>(info.get()));
    // The weights follow the three matrices without a gap, so boneMatrices + 3 is also the address
    // of the first weight.
    EXPECT_EQ(reinterpret_cast<char*>(info->blendShapeWeights), reinterpret_cast<char*>(info->boneMatrices + 3));
    EXPECT_EQ(info->blendShapeWeights[1], 0.0f);
    SkinInfoPtr empty(CreateSkinMeshInfo(0, 0));
    EXPECT_EQ(empty->boneMatrices, nullptr);
    // Without bones the matrix pointer is null, yet room for one matrix remains behind the record.
    // It starts at the record size rounded up to 16: a size of 100 would give (100 + 15) & ~15 =
    // 112.
    EXPECT_EQ(GetSkinMeshInfoMatrixRoom(*empty), reinterpret_cast<Matrix4x4f*>(reinterpret_cast<char*>(empty.get()) +
                                                                               ((sizeof(SkinMeshInfo) + 15) & ~15u)));
}

TEST(SkinnedMeshDeformation, BlendShapeFramesInterpolate)
{
    struct Case
    {
        const char* name;
        std::vector<float> fullWeights;
        float weight;
        float expectedX; // vertex 0 starts at x = 0; frame k adds k
    };

    // Between two frames the share is (weight - lower) / (upper - lower): 75 between 50 and 100
    // gives 0.5, so x = 0.5 * 1 + 0.5 * 2 = 1.5. Below the first frame it is weight / full weight,
    // 25 / 50 = 0.5. Past the last frame the share stays at 1 instead of extrapolating.
    const Case cases[] = {
        {"two frames 50 and 100 at 75 apply both with 0.5", {50, 100}, 75, 0.5f * 1 + 0.5f * 2},
        {"one frame at twice its full weight applies it with 1", {50}, 100, 1},
        {"one frame at half its full weight", {50}, 25, 0.5f},
        {"50 and 100 at 150 apply only the second with 1", {50, 100}, 150, 2},
        {"below the first frame scales the first", {50, 100}, 25, 0.5f},
        {"two frames of equal full weight take the lower one", {50, 50}, 50, 1},
        {"three frames between the second and third", {10, 20, 40}, 30, 0.5f * 2 + 0.5f * 3},
        {"a weight at the threshold applies nothing", {50}, 0.0001f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const BlendShapeData shapes = DeformTestShapes(c.fullWeights);
        DeformTestVertex vertices[2] = {};
        DeformTestVertex output[2] = {};
        SkinInfoPtr info(CreateSkinMeshInfo(0, 1));
        info->blendShapeWeights[0] = c.weight;
        info->blendShapes = &shapes;
        info->input = vertices;
        info->output = output;
        info->inStride = info->outStride = sizeof(DeformTestVertex);
        info->vertexCount = 2;
        DeformSkinnedMesh(*info);
        // Frames 50 and 50 at weight 50 span nothing, and an unguarded (50 - 50) / (50 - 50) would
        // put a NaN into the position.
        EXPECT_FALSE(std::isnan(output[0].position[0]));
        EXPECT_NEAR(output[0].position[0], c.expectedX, 1e-5f);
        // No frame names vertex 1, so it must come through as it was in the input.
        EXPECT_EQ(output[1].position[0], 0.0f);
    }
}

TEST(SkinnedMeshDeformation, BlendShapesMoveNormalsAndTangentsAndSkipVerticesPastTheCount)
{
    BlendShapeData shapes = DeformTestShapes({100});
    shapes.vertices[0].normal = Vector3f(0, 1, 0);
    shapes.vertices[0].tangent = Vector3f(0, 0, 1);
    shapes.shapes[0].hasNormals = true;
    shapes.shapes[0].hasTangents = true;
    // A vertex of a mesh since shrunk: index 5 of 2 vertices.
    BlendShapeVertex stale;
    stale.vertex = Vector3f(9, 9, 9);
    // Applying this entry would write 5 * 40 = 200 bytes into an output of 80.
    stale.index = 5;
    shapes.vertices.push_back(stale);
    // Widens the shape's range to take in the stale entry; with a count of 1 it would never be
    // looked at.
    shapes.shapes[0].vertexCount = 2;
    DeformTestVertex vertices[2] = {};
    DeformTestVertex output[2] = {};
    SkinInfoPtr info(CreateSkinMeshInfo(0, 1));
    info->blendShapeWeights[0] = 50;
    info->blendShapes = &shapes;
    info->input = vertices;
    info->output = output;
    info->inStride = info->outStride = sizeof(DeformTestVertex);
    info->normalOffset = 12;
    info->tangentOffset = 24;
    info->hasNormals = info->hasTangents = true;
    info->vertexCount = 2;
    DeformSkinnedMesh(*info);
    EXPECT_FLOAT_EQ(output[0].position[0], 0.5f);
    // Half of the full weight adds half of the (0, 1, 0) delta to a zero normal. The result stays
    // 0.5 long, so no normalising takes place.
    EXPECT_FLOAT_EQ(output[0].normal[1], 0.5f);
    EXPECT_FLOAT_EQ(output[0].tangent[2], 0.5f);
    EXPECT_EQ(output[1].position[0], 0.0f);
}

TEST(SkinnedMeshDeformation, PlainAndVectorisedKernelsAgreeForEveryBoneCountAndLayout)
{
    const Matrix4x4f bones[3] = {DeformTestMatrix(0.3f, Vector3f(1, 2, 3), 1.0f),
                                 DeformTestMatrix(-0.7f, Vector3f(-1, 0, 2), 2.0f),
                                 DeformTestMatrix(1.1f, Vector3f(0, 0, -4), 0.5f)};
    constexpr int kCount = 7;
    std::vector<DeformTestVertex> input(kCount);
    std::vector<DeformTestInfluence4> four(kCount);
    // Four 4-byte slots a vertex: two weights, then two bone indices kept as integer bits in float
    // storage. Hence the memcpy below, since assigning would convert the indices to float values.
    std::vector<float> two(kCount * 4);
    std::vector<int32_t> one(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        input[size_t(i)] = {{float(i), 1.0f - i, 0.5f * i}, {0, 0, 1}, {1, 0, 0, -1}};
        // Indices wrap over the three bones: vertex 5 takes bones 2, 0 and 1. The fourth influence
        // has weight 0 but still names a valid bone.
        four[size_t(i)] = {{0.5f, 0.25f, 0.25f, 0}, {i % 3, (i + 1) % 3, (i + 2) % 3, 0}};
        const float w2[2] = {0.75f, 0.25f};
        const int32_t i2[2] = {i % 3, (i + 1) % 3};
        std::memcpy(&two[size_t(i) * 4], w2, 8);
        std::memcpy(&two[size_t(i) * 4 + 2], i2, 8);
        one[size_t(i)] = i % 3;
    }
    const void* influences[3] = {one.data(), two.data(), four.data()};
    const int32_t bonesPerVertex[3] = {1, 2, 4};
    for (int b = 0; b < 3; ++b)
    {
        for (int channels = 0; channels < 3; ++channels)
        {
            SCOPED_TRACE(testing::Message() << "bones " << bonesPerVertex[b] << " channels " << channels);
            // The packed input of this layout.
            const int32_t stride = channels == 2 ? 40 : channels == 1 ? 24 : 12;
            std::vector<uint8_t> packed(size_t(kCount) * size_t(stride));
            for (int i = 0; i < kCount; ++i)
            {
                // Copying the first stride bytes is enough, because position, normal and tangent
                // lie in that order at 0, 12 and 24.
                std::memcpy(&packed[size_t(i) * size_t(stride)], &input[size_t(i)], size_t(stride));
            }
            // Both buffers start from the same odd fill, so a float that just one of the kernels
            // writes shows up as a difference.
            std::vector<uint8_t> plain(packed.size(), 0xCD), vectorised(packed.size(), 0xCD);
            SkinInfoPtr info(CreateSkinMeshInfo(3, 0));
            std::memcpy(info->boneMatrices, bones, sizeof(bones));
            info->bonesPerVertex = bonesPerVertex[b];
            info->influences = influences[b];
            info->input = packed.data();
            info->inStride = info->outStride = stride;
            info->hasNormals = channels >= 1;
            info->hasTangents = channels == 2;
            info->normalOffset = 12;
            info->tangentOffset = 24;
            info->vertexCount = kCount;
            info->output = plain.data();
            SkinVerticesPlain(*info, packed.data());
            // The output pointer is the one field changed between the two runs; both read the same
            // matrices, influences and packed input.
            info->output = vectorised.data();
            // The vectorised entry returns false without writing when the layout is not the packed
            // one, so going on would compare against the fill bytes.
            ASSERT_TRUE(SkinVerticesVectorised(*info, packed.data()));
            for (size_t k = 0; k < packed.size() / 4; ++k)
            {
                float p, v;
                std::memcpy(&p, &plain[k * 4], 4);
                std::memcpy(&v, &vectorised[k * 4], 4);
                // The tolerance grows with the value: 1e-5 near 0, 1e-4 at 9.
                EXPECT_NEAR(p, v, 1e-5f * (1 + std::fabs(p))) << "float " << k;
            }
        }
    }
}

TEST(SkinnedMeshDeformation, WeightsAreUsedAsGivenAndTangentsWithoutNormalsTakeThePlainKernels)
{
    // Position at byte 0, texture coordinate at 12, tangent at 20: no normal.
    struct Vertex
    {
        float position[3];
        float uv[2];
        float tangent[4];
    };

    Vertex input[1] = {{{2, 4, 6}, {7, 8}, {0, 1, 0, -1}}};
    Vertex output[1] = {};
    DeformTestInfluence4 influence[1] = {{{0.5f, 0.25f, 0, 0}, {0, 1, 0, 0}}};
    SkinInfoPtr info(CreateSkinMeshInfo(2, 0));
    info->boneMatrices[0].SetIdentity();
    info->boneMatrices[1].SetIdentity();
    info->bonesPerVertex = 4;
    info->influences = influence;
    info->input = input;
    info->output = output;
    info->inStride = info->outStride = sizeof(Vertex);
    info->hasTangents = true;
    info->tangentOffset = 20;
    info->vertexCount = 1;
    // Tangents without normals are turned down before the strides are looked at, which leaves
    // DeformSkinnedMesh with the plain kernels.
    EXPECT_FALSE(SkinVerticesVectorised(*info, input));
    DeformSkinnedMesh(*info);
    EXPECT_FLOAT_EQ(output[0].position[0], 1.5f) << "weights summing to 0.75 scale the vertex";
    // Both bones are the identity, so each component is the input times 0.5 + 0.25: 6 * 0.75 =
    // 4.5. The tangent's xyz scales likewise, while its fourth component passes through as -1.
    EXPECT_FLOAT_EQ(output[0].position[2], 4.5f);
    EXPECT_FLOAT_EQ(output[0].tangent[1], 0.75f);
    EXPECT_FLOAT_EQ(output[0].tangent[3], -1.0f);
    EXPECT_FLOAT_EQ(output[0].uv[1], 8.0f) << "the other bytes of the vertex come from the input";
}

TEST(SkinnedMeshDeformation, WithoutBonesOrShapesTheInputIsCopiedAndAScaleMatrixAppliesToPositions)
{
    DeformTestVertex input[2] = {{{1, 2, 3}, {0, 0, 1}, {1, 0, 0, 1}}, {{4, 5, 6}, {0, 1, 0}, {0, 1, 0, 1}}};
    DeformTestVertex output[2] = {};
    SkinInfoPtr info(CreateSkinMeshInfo(0, 0));
    info->input = input;
    info->output = output;
    info->inStride = info->outStride = sizeof(DeformTestVertex);
    info->vertexCount = 2;
    DeformSkinnedMesh(*info);
    EXPECT_EQ(std::memcmp(input, output, sizeof(input)), 0);

    // The record was made with no bones and has a null matrix pointer. Pointing it at the spare
    // room while boneCount stays 0 selects one matrix for all vertices instead of skinning.
    info->boneMatrices = GetSkinMeshInfoMatrixRoom(*info);
    info->boneMatrices->SetIdentity();
    info->boneMatrices->Get(0, 0) = 2;
    info->boneMatrices->Get(0, 3) = 100; // a direction transform: no translation
    DeformSkinnedMesh(*info);
    // 4 * 2 = 8; had the translation counted, this would be 108.
    EXPECT_FLOAT_EQ(output[1].position[0], 8.0f);
    EXPECT_FLOAT_EQ(output[1].position[1], 5.0f);
    EXPECT_FLOAT_EQ(output[1].normal[1], 1.0f);
}

TEST(SkinnedMeshDeformation, ChannelLookUps)
{
    BlendShapeData shapes;
    const char* names[] = {"smile", "blink", "smile"};
    // Two channels share the name "smile", so the name look-up must settle on the first. The
    // hashes are 100, 101 and 102 and not derived from the names, which shows that the hash
    // look-up compares the stored field.
    for (uint32_t i = 0; i < 3; ++i)
    {
        MeshBlendShapeChannel channel;
        channel.name = SharedString(names[i]);
        channel.nameHash = 100 + i;
        shapes.channels.push_back(channel);
    }
    EXPECT_EQ(GetBlendShapeChannelName(shapes, 1), "blink");
    // An index equal to the channel count or below zero gives an empty name, while a failed search
    // gives -1.
    EXPECT_EQ(GetBlendShapeChannelName(shapes, 3), "");
    EXPECT_EQ(GetBlendShapeChannelName(shapes, -1), "");
    EXPECT_EQ(FindBlendShapeChannelByName(shapes, "smile"), 0);
    EXPECT_EQ(FindBlendShapeChannelByName(shapes, "Smile"), -1);
    EXPECT_EQ(FindBlendShapeChannelByNameHash(shapes, 101), 1);
    EXPECT_EQ(FindBlendShapeChannelByNameHash(shapes, 7), -1);
}

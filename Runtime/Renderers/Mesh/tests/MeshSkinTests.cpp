/*
 * Checks how a mesh turns bone weights into the data that skinning needs: four-, two- and one-bone
 * forms, bone index validation, a bounding box per bone, and vertex buffers. The skin tests build
 * a mesh with MakeTriangleMesh, set weights and, where needed, bind poses, and then ask for the
 * derived data, which the mesh keeps between requests. Several of them change the weights, blend
 * shapes or vertex count and ask again, because a stale cache shows only on that later request.
 * The last test looks up blend shape channels by name hash and needs no mesh.
 */
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Renderers/Mesh/tests/MeshDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Sets each matrix explicitly instead of relying on what a new Matrix4x4f holds. A count of 0
// gives an empty vector, which the case without bind poses passes on together with that count.
std::vector<Matrix4x4f> SkinTestIdentityPoses(uint32_t count)
{
    std::vector<Matrix4x4f> poses(count);
    for (Matrix4x4f& pose : poses)
    {
        pose.SetIdentity();
    }
    return poses;
}

// Pairs weight k with bone index k and neither normalises nor checks them, so a test can pass
// weights that sum to 0 or an index of -1.
BoneInfluence SkinTestInfluence(float w0, float w1, float w2, float w3, int32_t i0, int32_t i1, int32_t i2, int32_t i3)
{
    BoneInfluence influence;
    const float weights[4] = {w0, w1, w2, w3};
    const int32_t indices[4] = {i0, i1, i2, i3};
    for (int k = 0; k < 4; ++k)
    {
        influence.weight[k] = weights[k];
        influence.boneIndex[k] = indices[k];
    }
    return influence;
}
} // namespace

using MeshSkinData = MeshDeviceTest;

TEST_F(MeshSkinData, SkinDataForFourTwoAndOneBones)
{
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(3);
    EXPECT_EQ(mesh->GetSkinData(4), nullptr) << "no bone weights";
    const BoneInfluence weights[3] = {SkinTestInfluence(0.5f, 0.25f, 0.25f, 0.0f, 3, 1, 2, 0),
                                      SkinTestInfluence(1.0f, 0.0f, 0.0f, 0.0f, 2, 0, 0, 0),
                                      SkinTestInfluence(0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0)};
    mesh->SetBoneWeights(weights, 3);

    // Four bones need no conversion, so the answer points at the stored weights themselves. Counts
    // other than 4, 2 and 1 give null.
    EXPECT_EQ(mesh->GetSkinData(4), mesh->GetSharedMeshData().m_Skin.data());
    EXPECT_EQ(mesh->GetSkinData(3), nullptr);
    EXPECT_EQ(mesh->GetSkinData(0), nullptr);
    const auto* two = static_cast<const BoneInfluence2*>(mesh->GetSkinData(2));
    ASSERT_NE(two, nullptr);
    EXPECT_NEAR(two[0].weight[0], 0.6667f, 1e-4f);
    EXPECT_NEAR(two[0].weight[1], 0.3333f, 1e-4f);
    EXPECT_EQ(two[0].boneIndex[0], 3);
    EXPECT_EQ(two[0].boneIndex[1], 1);
    EXPECT_FLOAT_EQ(two[1].weight[0], 1.0f);
    EXPECT_EQ(two[2].weight[0], 0.0f) << "no weight at all stays zero, not NaN";
    const auto* one = static_cast<const int32_t*>(mesh->GetSkinData(1));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ((std::vector<int32_t>{one[0], one[1], one[2]}), (std::vector<int32_t>{3, 2, 0}));
    // Asked after the one-bone request, so this also shows that building one form leaves the other
    // in place.
    EXPECT_EQ(mesh->GetSkinData(2), two) << "built once and kept";
}

// An index has to lie between 0 and bindPoses - 1 whatever its weight: 3 passes with four bind
// poses and fails with three, and -1 fails although its weight is 0. Bad indices leave the mesh
// without bone boxes.
TEST_F(MeshSkinData, ValidatesBoneIndicesAgainstTheBindPoses)
{
    struct Case
    {
        const char* name;
        BoneInfluence influence;
        uint32_t bindPoses;
        bool valid;
    };

    const Case cases[] = {
        {"indices up to 3 with four bind poses", SkinTestInfluence(0.4f, 0.3f, 0.2f, 0.1f, 0, 1, 2, 3), 4, true},
        {"indices up to 3 with three bind poses", SkinTestInfluence(0.4f, 0.3f, 0.2f, 0.1f, 0, 1, 2, 3), 3, false},
        {"-1 on a zero-weight influence", SkinTestInfluence(1.0f, 0.0f, 0.0f, 0.0f, 0, -1, 0, 0), 4, false},
        {"bone weights without bind poses", SkinTestInfluence(1.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0), 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(3);
        const BoneInfluence weights[3] = {c.influence, c.influence, c.influence};
        mesh->SetBoneWeights(weights, 3);
        const std::vector<Matrix4x4f> poses = SkinTestIdentityPoses(c.bindPoses);
        mesh->SetBindPoses(poses.data(), c.bindPoses);
        EXPECT_EQ(mesh->ValidateBoneIndices(int32_t(c.bindPoses)), c.valid);
        EXPECT_EQ(mesh->ValidateBoneIndices(int32_t(c.bindPoses)), c.valid) << "from the cached answer";
        // Capturing starts after both ValidateBoneIndices calls, so the reports examined below
        // come from GetBoneBounds alone.
        ScopedReportCapture reports;
        const size_t boxes = mesh->GetBoneBounds().size();
        if (c.bindPoses == 0)
        {
            // No bind poses: the empty cache is the answer at once, without validation.
            EXPECT_EQ(boxes, 0u);
            EXPECT_TRUE(reports.GetReports().empty());
            continue;
        }
        EXPECT_EQ(boxes, c.valid ? c.bindPoses : 0u);
        EXPECT_EQ(reports.HasReport("Bone influences index is not within the number of bones."), !c.valid);
        if (!c.valid)
        {
            // Without this, HasReport would find the first request's report again and prove
            // nothing about the second.
            reports.Clear();
            mesh->GetBoneBounds();
            EXPECT_TRUE(reports.HasReport("Bone influences index is not within the number of bones."))
                << "reported on every request";
        }
    }
}

// A vertex widens the box of each bone that has weight on it, after being moved by that bone's
// bind pose. For bone 1, vertices 1 and 2 become (11, 2, -1) and (12, 4, -2). Vertex 0 names bone
// 1 too, but with weight 0, so it adds nothing; otherwise that box would start at x = 10.
TEST_F(MeshSkinData, BoneBoundsInBoneSpaceWidenedByBlendShapes)
{
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(3); // (0, 0, 0), (1, 2, -1), (2, 4, -2)
    const BoneInfluence weights[3] = {SkinTestInfluence(1.0f, 0.0f, 0.0f, 0.0f, 0, 1, 0, 0),
                                      SkinTestInfluence(0.5f, 0.5f, 0.0f, 0.0f, 0, 1, 0, 0),
                                      SkinTestInfluence(0.0f, 1.0f, 0.0f, 0.0f, 0, 1, 0, 0)};
    mesh->SetBoneWeights(weights, 3);
    std::vector<Matrix4x4f> poses = SkinTestIdentityPoses(3);
    poses[1].Get(0, 3) = 10.0f; // bone 1's space is moved by +10 in x
    mesh->SetBindPoses(poses.data(), 3);

    const dynamic_array<MinMaxAABB>& bounds = mesh->GetBoneBounds();
    ASSERT_EQ(bounds.size(), 3u);
    EXPECT_EQ(bounds[0].m_Min, Vector3f(0, 0, -1));
    EXPECT_EQ(bounds[0].m_Max, Vector3f(1, 2, 0));
    EXPECT_EQ(bounds[1].m_Min, Vector3f(11, 2, -2));
    EXPECT_EQ(bounds[1].m_Max, Vector3f(12, 4, -1));
    EXPECT_TRUE(bounds[2].IsEmpty()) << "a bone nothing weights keeps an empty box";

    // Vertex 1 moved by (0, 2, 0); an entry naming a vertex past the end is skipped.
    BlendShapeData& shapes = mesh->GetBlendShapeData();
    BlendShapeVertex moved;
    moved.vertex = Vector3f(0, 2, 0);
    moved.index = 1;
    shapes.vertices.push_back(moved);
    moved.index = 7;
    moved.vertex = Vector3f(100, 100, 100);
    shapes.vertices.push_back(moved);
    // The shapes were edited through a reference, so the boxes cached by the first request are
    // dropped by hand before asking again.
    mesh->ClearDerivedCaches();
    const dynamic_array<MinMaxAABB>& widened = mesh->GetBoneBounds();
    ASSERT_EQ(widened.size(), 3u);
    // Vertex 1 now reaches (1, 4, -1), which raises bone 0's top from 2 to 4. In bone 1's space it
    // reaches (11, 4, -1), already inside that box.
    EXPECT_EQ(widened[0].m_Max, Vector3f(1, 4, 0));
    EXPECT_EQ(widened[1].m_Min, Vector3f(11, 2, -2));
    EXPECT_EQ(widened[1].m_Max, Vector3f(12, 4, -1));
}

// Vertex i lies at (i, 2i, -i), so vertex 199 is at (199, 398, -199). Its shape offset of +500 in
// z gives the maximum of 301, while the unmoved position still supplies the minimum of -199: both
// positions count.
TEST_F(MeshSkinData, ManyVerticesWithBlendShapesUseHeapScratch)
{
    // 200 vertices need 2400 bytes per scratch array, past the stack limit.
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(200);
    std::vector<BoneInfluence> weights(200, SkinTestInfluence(1.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0));
    mesh->SetBoneWeights(weights.data(), 200);
    const std::vector<Matrix4x4f> poses = SkinTestIdentityPoses(1);
    mesh->SetBindPoses(poses.data(), 1);
    BlendShapeVertex moved;
    moved.vertex = Vector3f(0, 0, 500);
    moved.index = 199;
    mesh->GetBlendShapeData().vertices.push_back(moved);
    const dynamic_array<MinMaxAABB>& bounds = mesh->GetBoneBounds();
    ASSERT_EQ(bounds.size(), 1u);
    EXPECT_EQ(bounds[0].m_Min, Vector3f(0, 0, -199));
    EXPECT_EQ(bounds[0].m_Max, Vector3f(199, 398, 301));
}

// The sizes follow from three vertices at 32, 16 and 4 bytes each: four weights with four indices,
// two with two, and a single index.
TEST_F(MeshSkinData, SkinBuffersHoldTheCurrentWeights)
{
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(3);
    std::vector<BoneInfluence> weights(3, SkinTestInfluence(0.75f, 0.25f, 0.0f, 0.0f, 1, 2, 0, 0));
    mesh->SetBoneWeights(weights.data(), 3);

    struct Case
    {
        int32_t bones;
        size_t bytes;
    };

    for (const Case c : {Case{4, 96}, Case{2, 48}, Case{1, 12}})
    {
        SCOPED_TRACE(c.bones);
        VertexBuffer* buffer = mesh->GetSkinBuffer(c.bones);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetBufferSize(), c.bytes);
        EXPECT_EQ(mesh->GetSkinBuffer(c.bones), buffer) << "made once";
    }
    EXPECT_EQ(mesh->GetSkinBuffer(3), nullptr);
    // Matches the 96-byte upload of the four-bone buffer, which took place once although the
    // buffer was requested twice.
    EXPECT_EQ(device->CountCalls("UpdateVertexBuffer 0 0 96 0"), 1);

    // New weights and a vertex upload: the 4-bone buffer is made again from them.
    weights[0] = SkinTestInfluence(0.5f, 0.5f, 0.0f, 0.0f, 4, 5, 0, 0);
    mesh->SetBoneWeights(weights.data(), 3);
    std::vector<Vector3f> positions(3);
    mesh->ExtractPositions(positions.data());
    positions[0] = Vector3f(9, 9, 9);
    mesh->SetVertices(positions.data(), 3);
    // Reads the buffer back through a new request, because a buffer pointer from before the change
    // may no longer be the current one.
    const std::vector<BoneInfluence> uploaded = BufferValues<BoneInfluence>(mesh->GetSkinBuffer(4));
    ASSERT_EQ(uploaded.size(), 3u);
    EXPECT_EQ(uploaded[0].boneIndex[0], 4);
    EXPECT_EQ(uploaded[0].weight[1], 0.5f);

    mesh.reset();
    EXPECT_EQ(device->GetLiveVertexBufferCount(), 0) << "the skin buffers go with the mesh";

    // Without indices there is nothing to draw, so no skin buffer either.
    MeshObjectPtr<Mesh> noIndices = MakeTriangleMesh(2);
    noIndices->SetBoneWeights(weights.data(), 2);
    EXPECT_EQ(noIndices->GetSkinBuffer(4), nullptr);
}

// SetVertices with six vertices enlarges m_Skin, so caches filled for four no longer fit; using
// one as it was would read past its end for vertices 4 and 5.
TEST_F(MeshSkinData, TwoBoneCacheIsRebuiltForANewVertexCount)
{
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(4);
    std::vector<BoneInfluence> weights(4, SkinTestInfluence(0.5f, 0.5f, 0.0f, 0.0f, 0, 1, 0, 0));
    mesh->SetBoneWeights(weights.data(), 4);
    ASSERT_NE(mesh->GetSkinData(2), nullptr);
    ASSERT_EQ(mesh->GetSharedMeshData().m_TwoBoneSkinCache.size(), 4u);

    std::vector<Vector3f> positions(6, Vector3f(1, 1, 1));
    mesh->SetVertices(positions.data(), 6);
    ASSERT_EQ(mesh->GetSharedMeshData().m_Skin.size(), 6u);
    // Both forms are requested before their sizes are read, since it is after a request that a
    // cache has to match the vertex count.
    mesh->GetSkinData(2);
    mesh->GetSkinData(1);
    EXPECT_EQ(mesh->GetSharedMeshData().m_TwoBoneSkinCache.size(), 6u);
    EXPECT_EQ(mesh->GetSharedMeshData().m_OneBoneSkinCache.size(), 6u);
    EXPECT_EQ(mesh->GetSharedMeshData().m_TwoBoneSkinCache[5].weight[0], 0.0f) << "the new vertex has no weights";
    VertexBuffer* buffer = mesh->GetSkinBuffer(2);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetBufferSize(), 6u * 16u);
}

// Hash 9 belongs to channels 1 and 2, and the lower index wins. A hash that no channel has gives
// -1, as does an empty set.
TEST(MeshBlendShapes, FindsTheFirstChannelWithANameHash)
{
    BlendShapeData shapes;
    for (uint32_t hash : {7u, 9u, 9u})
    {
        MeshBlendShapeChannel channel;
        channel.nameHash = hash;
        shapes.channels.push_back(channel);
    }
    EXPECT_EQ(shapes.FindChannelByNameHash(7), 0);
    EXPECT_EQ(shapes.FindChannelByNameHash(9), 1);
    EXPECT_EQ(shapes.FindChannelByNameHash(8), -1);
    EXPECT_EQ(BlendShapeData().FindChannelByNameHash(0), -1);
}

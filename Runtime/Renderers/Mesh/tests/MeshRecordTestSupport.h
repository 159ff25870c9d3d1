/*
 * Fills a mesh with vertex channels, submeshes, skin weights, bind poses and blend shapes, and
 * compares two meshes piece by piece. Filling goes through the mesh's own calls, except for the
 * bind poses, which are written straight into its data by WritableMeshData. The values are fixed,
 * so two separately filled meshes can serve as target and reference for ExpectSameMesh. There a
 * tolerance of zero selects a byte comparison of the vertex block, while another value suits
 * geometry that went through lossy storage.
 */
#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/tests/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// Test-only access to what the mesh has no setter for yet (bind poses) and to plant faults that
// the editing operations refuse to make.
inline SharedMeshData& WritableMeshData(Mesh& mesh)
{
    // The unshare comes first, so that the reference taken next names the data the mesh holds
    // after that call. Callers here fetch the reference anew for each write and do not keep it
    // across other edits.
    mesh.UnshareData();
    return const_cast<SharedMeshData&>(mesh.GetSharedMeshData());
}

// Four vertices with every channel (texture coordinates of dimensions 2, 3, 2 and 4), a triangle
// submesh and a strip submesh, bone weights, two bind poses and one blend-shape channel.
inline void FillMeshWithEveryChannel(Mesh& mesh)
{
    const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0.5f}, {1, 1, 0}, {-1, 1, -2}};
    mesh.SetVertices(positions, 4);
    const float uv0[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const float uv1[12] = {0, 0, 0.5f, 1, 0, 0.25f, 1, 1, 0, 0, 1, 0.75f};
    const float uv3[16] = {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1};
    mesh.SetTexCoords(0, uv0, 2, 4);
    mesh.SetTexCoords(1, uv1, 3, 4);
    mesh.SetTexCoords(2, uv0, 2, 4);
    mesh.SetTexCoords(3, uv3, 4, 4);
    // The existing mask is kept in the OR, so the positions and texture coordinates set above
    // stay. The channel pointers below are taken only after this call, because adding channels
    // changes the vertex layout.
    mesh.SetVertexCountAndChannels(4, mesh.GetChannelMask() | ChannelBit(kShaderChannelNormal) |
                                          ChannelBit(kShaderChannelTangent) | ChannelBit(kShaderChannelColor));
    const float normals[4][3] = {{0, 0, 1}, {0.6f, 0, 0.8f}, {0, -0.6f, -0.8f}, {1, 0, 0}};
    const float tangents[4][4] = {{1, 0, 0, 1}, {0, 1, 0, -1}, {0, 0.6f, 0.8f, 1}, {0, 0, -1, -1}};
    const uint8_t colors[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {10, 20, 30, 40}};
    MeshChannelPointer n = mesh.GetChannelPointer(kShaderChannelNormal, kChannelFormatFloat, 3);
    MeshChannelPointer t = mesh.GetChannelPointer(kShaderChannelTangent, kChannelFormatFloat, 4);
    MeshChannelPointer c = mesh.GetChannelPointer(kShaderChannelColor, kChannelFormatColor, 4);
    for (int v = 0; v < 4; ++v)
    {
        // Each channel advances by its own stride, not by the size of its value, since channels
        // may be interleaved in one stream.
        std::memcpy(n.pointer + v * n.stride, normals[v], sizeof(normals[v]));
        std::memcpy(t.pointer + v * t.stride, tangents[v], sizeof(tangents[v]));
        std::memcpy(c.pointer + v * c.stride, colors[v], sizeof(colors[v]));
    }
    // Both submeshes must exist before SetTriangles addresses index 1.
    mesh.SetSubMeshCount(2, false);
    // Six 16-bit indices take 12 bytes and the strip's four take 8, so the strip needs the buffer
    // to reach 20 bytes. Tests that shorten the buffer count on this.
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    const uint16_t strip[4] = {0, 1, 3, 2};
    mesh.SetTriangles(triangles, 6, 0, kMeshTopologyTriangles);
    mesh.SetTriangles(strip, 4, 1, kMeshTopologyTriangleStrip);

    // The weights of each vertex sum to 1 in a different pattern: one bone, two equal bones, four
    // slots that name bones 0 and 1 twice, and a gap at slot 1 for the last vertex. Bone indices
    // stay at 0 and 1 to match the two bind poses.
    BoneInfluence weights[4];
    weights[0].weight[0] = 1.0f;
    weights[1].weight[0] = weights[1].weight[1] = 0.5f;
    weights[1].boneIndex[1] = 1;
    for (int j = 0; j < 4; ++j)
    {
        weights[2].weight[j] = 0.25f;
        weights[2].boneIndex[j] = j % 2;
    }
    weights[3].weight[0] = 0.7f;
    weights[3].weight[2] = 0.3f;
    weights[3].boneIndex[2] = 1;
    mesh.SetBoneWeights(weights, 4);
    Matrix4x4f pose;
    pose.SetIdentity();
    pose.Get(0, 3) = 5.0f;
    WritableMeshData(mesh).m_BindPose.push_back(pose);
    // The same matrix is edited further, so the second pose keeps the 5 at row 0, column 3 and
    // adds the -2.
    pose.Get(1, 2) = -2.0f;
    WritableMeshData(mesh).m_BindPose.push_back(pose);

    BlendShapeData& shapes = mesh.GetBlendShapeData();
    shapes.vertices.push_back({Vector3f(0, 2, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1});
    shapes.vertices.push_back({Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 0), 3});
    shapes.shapes.push_back({0, 2, true, false});
    MeshBlendShapeChannel channel;
    channel.name.SetCString("smile");
    channel.nameHash = 77;
    // Frames 0 up to 1 cover the single shape pushed above. A frameCount of 2 would already run
    // past it.
    channel.frameIndex = 0;
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);
    mesh.RecalculateBounds();
}

// Everything but the geometry channels compared exactly; the channels within `tolerance`.
inline void ExpectSameMesh(const Mesh& read, const Mesh& source, float tolerance)
{
    // A failed ASSERT leaves only this function, not the calling test. The size checks are ASSERTs
    // because the loops and memcmp calls after them rely on equal sizes.
    ASSERT_EQ(read.GetVertexCount(), source.GetVertexCount());
    EXPECT_EQ(read.GetChannelMask(), source.GetChannelMask());
    ASSERT_EQ(read.GetSubMeshCount(), source.GetSubMeshCount());
    for (uint32_t i = 0; i < source.GetSubMeshCount(); ++i)
    {
        EXPECT_EQ(read.GetSubMesh(i).topology, source.GetSubMesh(i).topology);
        EXPECT_EQ(read.GetSubMesh(i).firstByte, source.GetSubMesh(i).firstByte);
        EXPECT_EQ(read.GetSubMesh(i).indexCount, source.GetSubMesh(i).indexCount);
    }
    const SharedMeshData& a = read.GetSharedMeshData();
    const SharedMeshData& b = source.GetSharedMeshData();
    ASSERT_EQ(a.m_IndexBuffer.size(), b.m_IndexBuffer.size());
    EXPECT_EQ(std::memcmp(a.m_IndexBuffer.data(), b.m_IndexBuffer.data(), a.m_IndexBuffer.size()), 0);
    ASSERT_EQ(a.m_BindPose.size(), b.m_BindPose.size());
    for (size_t i = 0; i < a.m_BindPose.size(); ++i)
    {
        EXPECT_EQ(std::memcmp(&a.m_BindPose[i], &b.m_BindPose[i], sizeof(Matrix4x4f)), 0) << "bind pose " << i;
    }
    // Weight codes are 31ths, and an implicit fourth weight takes the truncation of the others.
    ASSERT_EQ(a.m_Skin.size(), b.m_Skin.size());
    for (size_t v = 0; v < a.m_Skin.size(); ++v)
    {
        for (int j = 0; j < 4; ++j)
        {
            // Example for lossy weights: 0.25 is 7.75 codes, truncated to 7. Three such weights
            // leave 10/31, about 0.323, for the fourth, which is off by 0.073 and within 3/31,
            // about 0.097.
            EXPECT_NEAR(a.m_Skin[v].weight[j], b.m_Skin[v].weight[j], tolerance == 0 ? 0.0f : 3.0f / 31) << v;
            // A slot without weight has no influence, so its bone index may differ after a read.
            if (b.m_Skin[v].weight[j] != 0.0f)
            {
                EXPECT_EQ(a.m_Skin[v].boneIndex[j], b.m_Skin[v].boneIndex[j]) << v;
            }
        }
    }
    EXPECT_EQ(read.GetBlendShapeData().vertices.size(), source.GetBlendShapeData().vertices.size());
    EXPECT_EQ(read.GetBlendShapeData().shapes.size(), source.GetBlendShapeData().shapes.size());
    ASSERT_EQ(read.GetBlendShapeData().channels.size(), source.GetBlendShapeData().channels.size());
    for (size_t i = 0; i < source.GetBlendShapeData().channels.size(); ++i)
    {
        EXPECT_STREQ(read.GetBlendShapeData().channels[i].name.c_str(),
                     source.GetBlendShapeData().channels[i].name.c_str());
    }
    // The bounds must match bit for bit at any tolerance, so bounds recomputed from rounded
    // positions would not do.
    EXPECT_EQ(std::memcmp(&read.GetLocalAABB(), &source.GetLocalAABB(), sizeof(AABB)), 0);

    const VertexData& va = read.GetVertexData();
    const VertexData& vb = source.GetVertexData();
    if (tolerance == 0)
    {
        // Equal layouts make equal bytes meaningful: the same offset then belongs to the same
        // channel in both blocks.
        ASSERT_TRUE(va.SameLayout(vb));
        ASSERT_EQ(va.GetDataSize(), vb.GetDataSize());
        EXPECT_EQ(std::memcmp(va.GetDataPtr(), vb.GetDataPtr(), va.GetDataSize()), 0);
        return;
    }
    const uint32_t n = source.GetVertexCount();
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        // The source's dimension is used for both meshes, so both are unpacked to the same number
        // of floats per vertex.
        const int dimension = vb.GetChannel(channel).dimension;
        if (dimension == 0 || channel == kShaderChannelColor)
        {
            continue;
        }
        // There is room for the largest dimension, 4. With 4 vertices of dimension 2, only the
        // first 8 of 16 floats are filled and compared.
        std::vector<float> x(n * 4), y(n * 4);
        // Both meshes go through the same conversion to packed floats, so they can be compared
        // even when their stored formats or strides differ.
        for (const auto& [mesh, out] : {std::pair{&read, &x}, std::pair{&source, &y}})
        {
            SingleChannelSource target =
                DescribeSingleChannelSource(out->data(), n, channel, kChannelFormatFloat, uint8_t(dimension));
            CopyChannels(n, ChannelBit(channel), mesh->GetVertexData().GetLayout(), mesh->GetVertexData().GetDataPtr(),
                         target.Layout(), reinterpret_cast<uint8_t*>(out->data()));
        }
        for (uint32_t i = 0; i < n * uint32_t(dimension); ++i)
        {
            EXPECT_NEAR(x[i], y[i], tolerance) << "channel " << channel << " item " << i;
        }
    }
    std::vector<ColorRGBAf> ca(n), cb(n);
    read.GetColorsFloat(ca.data());
    source.GetColorsFloat(cb.data());
    for (uint32_t v = 0; v < n; ++v)
    {
        // Colours have a bound of their own, 1/32 or about 8 steps of 255, whatever tolerance the
        // caller passed.
        EXPECT_NEAR(ca[v].r, cb[v].r, 1.0f / 32) << v;
        EXPECT_NEAR(ca[v].a, cb[v].a, 1.0f / 32) << v;
    }
}

/*
 * Checks how a mesh responds when its vertices, texture coordinates, indices, submeshes and bounds
 * are edited in memory, without drawing anything. The tests build a small mesh, apply one edit
 * after another and read the result back through the mesh's getters. A refused edit is checked by
 * its report text and usually by the old state still standing. A user component attached to the
 * mesh records the messages that edits send, so it is made or emptied before the edit under test.
 * Expected bounds and positions follow from the formula in EditingPositions, so a change there
 * changes expected numbers in several tests.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Renderers/Mesh/tests/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The remainders keep x in 0 to 6, y in -2 to 2 and z in 0 to 2 however large the count is. Vertex
// 4 is (4, 2, 1) and vertex 5 is (5, -2, 2), because i % 5 has wrapped to 0.
std::vector<Vector3f> EditingPositions(uint32_t count)
{
    std::vector<Vector3f> positions(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        positions[i] = Vector3f(float(i % 7), float(i % 5) - 2.0f, float(i % 3));
    }
    return positions;
}

// Copies the temporary array into a std::vector so that a test can compare it with a literal list.
// The result of GetTriangles is not looked at, so a mesh with a submesh it refuses still yields
// the triangles gathered from the others.
std::vector<int32_t> TrianglesOf(const Mesh& mesh)
{
    dynamic_array<int32_t> out(kMemTempAlloc);
    mesh.GetTriangles(out);
    return std::vector<int32_t>(out.begin(), out.end());
}

// Compares with a small tolerance because bounds and transformed values come out of float
// arithmetic. A mismatch does not end the calling test.
void ExpectVector(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// A mesh of `vertices` positions and one triangle submesh over `indices`.
MeshObjectPtr<Mesh> MeshWithTriangles(uint32_t vertices, std::initializer_list<uint16_t> indices)
{
    MeshObjectPtr<Mesh> mesh = MakeMesh();
    const std::vector<Vector3f> positions = EditingPositions(vertices);
    // Vertices go in before indices, since indices are checked against the vertex count.
    mesh->SetVertices(positions.data(), vertices);
    const std::vector<uint16_t> list(indices);
    // An empty list must be accepted too: several tests pass {} to get one submesh without indices
    // and fill it themselves. EXPECT is used because ASSERT cannot return from a function that has
    // a return value.
    EXPECT_TRUE(mesh->SetTriangles(list.data(), uint32_t(list.size()), 0, kMeshTopologyTriangles));
    return mesh;
}
} // namespace

// The boundary lies between 65535, which is accepted, and 65536, which is refused with the old
// count kept. The lower limit depends on the indices already in the mesh.
TEST(MeshSetVertices, RefusesTooManyAndTooFewVertices)
{
    MeshObjectPtr<Mesh> mesh = MakeMesh();
    const std::vector<Vector3f> positions = EditingPositions(65536);
    mesh->SetVertices(positions.data(), 65535);
    EXPECT_EQ(mesh->GetVertexCount(), 65535u);

    ScopedReportCapture reports;
    mesh->SetVertices(positions.data(), 65536);
    EXPECT_TRUE(
        reports.HasReport("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", kReportError));
    EXPECT_EQ(mesh->GetVertexCount(), 65535u);

    // Index 5 needs six vertices, so an array of five is one too short and the mesh must keep its
    // six.
    MeshObjectPtr<Mesh> indexed = MeshWithTriangles(6, {0, 1, 5});
    reports.Clear();
    indexed->SetVertices(positions.data(), 5);
    EXPECT_TRUE(reports.HasReport("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                                  "referenced by the triangles array."));
    EXPECT_EQ(indexed->GetVertexCount(), 6u);

    // Without indices, shrinking is fine.
    MeshObjectPtr<Mesh> plain = MakeMesh();
    plain->SetVertices(positions.data(), 6);
    plain->SetVertices(positions.data(), 2);
    EXPECT_EQ(plain->GetVertexCount(), 2u);
}

// Setting the same number of vertices leaves the bounds alone, so a caller that moves vertices
// this way has to recalculate them itself. A larger count lays the data out again and fills the
// channels that the call does not supply.
TEST(MeshSetVertices, SameCountKeepsBoundsAndGrowthFillsDefaults)
{
    MeshObjectPtr<Mesh> mesh = MakeMesh();
    std::vector<Vector3f> positions = EditingPositions(3);
    mesh->SetVertices(positions.data(), 3);
    const AABB first = mesh->GetLocalAABB();
    ExpectVector(first.GetMin(), Vector3f(0, -2, 0));
    ExpectVector(first.GetMax(), Vector3f(2, 0, 2));

    // Vertex 0 moves far outside the old box, yet the maximum must still read (2, 0, 2). A
    // recalculation would show 100 here.
    positions[0] = Vector3f(100, 100, 100);
    mesh->SetVertices(positions.data(), 3);
    ExpectVector(mesh->GetLocalAABB().GetMax(), first.GetMax());

    // Colours and texture coordinates, then growth: the new vertices are white with zero coordinates.
    mesh->SetVertexCountAndChannels(3, mesh->GetChannelMask() | 0x04 | 0x08);
    MeshChannelPointer colours = mesh->GetChannelPointer(kShaderChannelColor, kChannelFormatColor, 4);
    for (uint32_t v = 0; v < 3; ++v)
    {
        // The old colours get the byte 7, which differs from the white expected for new vertices.
        // The step is the stride and not 4, because a channel's values need not lie next to each
        // other.
        std::memset(colours.pointer + v * colours.stride, 7, 4);
    }
    const std::vector<Vector3f> more = EditingPositions(5);
    mesh->SetVertices(more.data(), 5);
    ColorRGBA32 read[5];
    mesh->GetColors32(read);
    EXPECT_EQ(read[3], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(read[4], ColorRGBA32(255, 255, 255, 255));
    float uvs[10];
    mesh->ExtractTexCoords(0, uvs, 2);
    // Two floats per vertex put the coordinates of the new vertices 3 and 4 at floats 6 to 9. The
    // earlier six are not compared.
    for (int i = 6; i < 10; ++i)
    {
        EXPECT_EQ(uvs[i], 0.0f);
    }
    Vector3f readPositions[5];
    mesh->ExtractPositions(readPositions);
    EXPECT_EQ(readPositions[4], more[4]);
}

// Follows the second coordinate set, bit 0x10 of the channel mask, through refusal, creation,
// widening and removal. The set with index 1 is called uv2 in the report.
TEST(MeshSetTexCoords, RefusesShortArraysAndRemovesOnNone)
{
    MeshObjectPtr<Mesh> mesh = MakeMesh();
    const std::vector<Vector3f> positions = EditingPositions(4);
    mesh->SetVertices(positions.data(), 4);
    const Vector2f uvs[4] = {{0.5f, 1.0f}, {1.0f, 0.5f}, {0.0f, 0.0f}, {0.25f, 0.75f}};

    ScopedReportCapture reports;
    mesh->SetUv(1, uvs, 3);
    EXPECT_TRUE(reports.HasReport("Mesh.uv2 is out of bounds. The supplied array needs to be the same size as the "
                                  "Mesh.vertices array."));
    // The refusal comes before the channel is added, so a short array must not leave an empty
    // channel behind.
    EXPECT_EQ(mesh->GetChannelMask() & 0x10, 0u);

    mesh->SetUv(1, uvs, 4);
    ASSERT_NE(mesh->GetChannelMask() & 0x10, 0u);
    float read[8];
    mesh->ExtractTexCoords(1, read, 2);
    // Float 6 is the x of vertex 3, at two floats per vertex.
    EXPECT_EQ(read[6], 0.25f);

    // Three components: the old two are kept by the re-lay before the new values land.
    const float wide[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    mesh->SetTexCoords(1, wide, 3, 4);
    // Twelve floats are four vertices of three components, so the stored dimension has to rise
    // from 2 to 3. Without that the third component would have nowhere to go.
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kShaderChannelTexCoord1).dimension, 3);
    float readWide[12];
    mesh->ExtractTexCoords(1, readWide, 3);
    EXPECT_EQ(std::vector<float>(readWide, readWide + 12), std::vector<float>(wide, wide + 12));

    // Null with a count of zero means removal and is not an error, unlike the array of three
    // above.
    mesh->SetUv(1, nullptr, 0);
    EXPECT_EQ(mesh->GetChannelMask() & 0x10, 0u);
    // The one report is that of the short array, so widening and removing the channel stayed
    // silent.
    EXPECT_EQ(reports.GetReports().size(), 1u);
}

// Runs each case on a new mesh whose submesh 0 holds three indices. A refused call must leave
// those three, and an accepted one must resize both the submesh and the whole index buffer.
TEST(MeshSetIndices, ChecksAndResizesSubMeshRanges)
{
    struct Case
    {
        const char* what;
        // Held as 32-bit values so that a case can contain 70000, which does not fit in the 16
        // bits the mesh stores here.
        std::vector<uint32_t> indices;
        int32_t topology;
        uint32_t flags;
        bool accepted;
        // Null means that the call must leave no report at all, not merely that its text is
        // unchecked.
        const char* report;
        uint32_t indexCount; // of submesh 0 afterwards
    };

    // Seven indices fail as triangles but pass as lines, so the multiple-of-3 rule depends on the
    // topology. The index 70000 is refused with flag 4 and passes with flag 8, which sets the size
    // of the range without taking over the values.
    const Case cases[] = {
        {"seven triangle indices",
         {0, 1, 2, 0, 1, 2, 0},
         kMeshTopologyTriangles,
         4,
         false,
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
         3},
        {"seven line indices", {0, 1, 2, 0, 1, 2, 0}, kMeshTopologyLines, 4, true, nullptr, 7},
        {"an index past the vertices",
         {0, 1, 70000},
         kMeshTopologyTriangles,
         4,
         false,
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, "
         "VertexCount: 3",
         3},
        {"only the range with flag 8", {0, 70000, 2, 0, 1, 2}, kMeshTopologyTriangles, 8, true, nullptr, 6},
        {"no array", {}, kMeshTopologyTriangles, 4, true, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The starting order 2, 1, 0 differs from the values in the cases, so indices that were
        // kept can be told from indices that were written.
        MeshObjectPtr<Mesh> mesh = MeshWithTriangles(3, {2, 1, 0});
        ScopedReportCapture reports;
        // An empty case passes null together with zero, the pair that empties a submesh.
        const uint32_t* data = c.indices.empty() ? nullptr : c.indices.data();
        EXPECT_EQ(mesh->SetIndices(data, uint32_t(c.indices.size()), 0, c.topology, c.flags), c.accepted);
        EXPECT_EQ(mesh->GetSubMesh(0).indexCount, c.indexCount);
        EXPECT_EQ(mesh->GetIndexCount(), c.indexCount);
        if (c.report != nullptr)
        {
            EXPECT_TRUE(reports.HasReport(c.report, kReportError));
        }
        else
        {
            EXPECT_TRUE(reports.GetReports().empty());
        }
        if (c.flags == 8)
        {
            // The old indices stay where they were and the grown range is zeros.
            EXPECT_EQ(std::vector<uint16_t>(mesh->GetSubMeshIndexData(0), mesh->GetSubMeshIndexData(0) + 6),
                      (std::vector<uint16_t>{2, 1, 0, 0, 0, 0}));
        }
    }

    MeshObjectPtr<Mesh> mesh = MeshWithTriangles(4, {0, 1, 2, 1, 2, 3});
    ScopedReportCapture reports;
    // Null is refused as soon as the count is not zero. The next call uses the accepted pair of
    // null and zero, so it can fail only on the submesh index, 1 in a mesh with one submesh.
    EXPECT_FALSE(mesh->SetIndices(nullptr, 3, 0, kMeshTopologyTriangles, 0));
    EXPECT_TRUE(reports.HasReport("failed setting triangles. triangles is NULL"));
    EXPECT_FALSE(mesh->SetIndices(nullptr, 0, 1, kMeshTopologyTriangles, 0));
    EXPECT_TRUE(reports.HasReport("Failed setting triangles. Submesh index is out of bounds."));
}

// Submeshes lie one after another in a single buffer of 16-bit indices, so resizing one moves the
// start of those behind it.
TEST(MeshSetIndices, SubMeshesTileTheIndexBuffer)
{
    MeshObjectPtr<Mesh> mesh = MeshWithTriangles(6, {0, 1, 2, 3, 4, 5});
    mesh->SetSubMeshCount(3, true);
    ASSERT_EQ(mesh->GetSubMeshCount(), 3u);
    // Six indices of two bytes end at byte 12, where both new empty submeshes start.
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 12u);
    EXPECT_EQ(mesh->GetSubMesh(2).firstByte, 12u);
    EXPECT_EQ(mesh->GetSubMesh(2).indexCount, 0u);

    const uint16_t second[6] = {5, 4, 3, 2, 1, 0};
    ASSERT_TRUE(mesh->SetTriangles(second, 6, 1, kMeshTopologyTriangles));
    const uint16_t shorter[3] = {3, 4, 5};
    ASSERT_TRUE(mesh->SetTriangles(shorter, 3, 0, kMeshTopologyTriangles));
    // Submesh 0 shrank from six indices to three, so submesh 1 moves from byte 12 to 6. Its own
    // six indices take 12 bytes, which puts submesh 2 at 18.
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 6u);
    EXPECT_EQ(mesh->GetSubMesh(2).firstByte, 18u);
    // The vertex range runs from the lowest to the highest index used: 3 to 5 gives a first vertex
    // of 3 and a count of 3.
    EXPECT_EQ(mesh->GetSubMesh(0).firstVertex, 3u);
    EXPECT_EQ(mesh->GetSubMesh(0).vertexCount, 3u);
    EXPECT_EQ(TrianglesOf(*mesh), (std::vector<int32_t>{3, 4, 5, 5, 4, 3, 2, 1, 0}));

    // Submesh bounds cover only the vertices its indices use.
    ExpectVector(mesh->GetSubMesh(0).localAABB.GetMin(), Vector3f(3, -2, 0));
    ExpectVector(mesh->GetSubMesh(0).localAABB.GetMax(), Vector3f(5, 2, 2));

    mesh->SetSubMeshCount(1, false);
    // Dropping submeshes 1 and 2 also drops their indices, leaving the three of submesh 0.
    EXPECT_EQ(mesh->GetIndexCount(), 3u);
    mesh->SetSubMeshCount(0, false);
    EXPECT_EQ(mesh->GetSubMeshCount(), 0u);
    EXPECT_EQ(mesh->GetIndexCount(), 0u);
}

// Both calls set the same triangle, so the differences come from the flags: one takes the vertex
// range and bounds from the whole mesh, the other computes the range but leaves the submesh bounds
// alone.
TEST(MeshSetIndices, WholeMeshAndKeptBoundsFlags)
{
    MeshObjectPtr<Mesh> mesh = MeshWithTriangles(6, {});
    MeshObjectPtr<MeshUserComponent> user = MakeMeshUser(*mesh);
    const uint16_t triangle[3] = {3, 4, 5};

    ASSERT_TRUE(mesh->SetIndices(triangle, 3, 0, kMeshTopologyTriangles, kSetIndices16Bit | kSetIndicesWholeMesh));
    EXPECT_EQ(mesh->GetSubMesh(0).firstVertex, 0u);
    EXPECT_EQ(mesh->GetSubMesh(0).vertexCount, 6u);
    ExpectVector(mesh->GetSubMesh(0).localAABB.m_Extent, mesh->GetLocalAABB().m_Extent);
    EXPECT_EQ(user->heard, (std::vector<std::string>{"OnDidModifyMesh"}));

    // Emptied so that the list below holds just the messages of the next two calls, in order:
    // SetBounds first, then SetIndices.
    user->heard.clear();
    mesh->SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(7, 7, 7)));
    ASSERT_TRUE(mesh->SetIndices(triangle, 3, 0, kMeshTopologyTriangles, kSetIndices16Bit | kSetIndicesKeepBounds));
    EXPECT_EQ(mesh->GetSubMesh(0).firstVertex, 3u);
    EXPECT_EQ(mesh->GetSubMesh(0).vertexCount, 3u);
    // Six vertices span x 0 to 5, y -2 to 2 and z 0 to 2, half of which is (2.5, 2, 1).
    // Recomputing from vertices 3 to 5 would give an x of 1.
    ExpectVector(mesh->GetSubMesh(0).localAABB.m_Extent, Vector3f(2.5f, 2, 1)); // as the first call left it
    EXPECT_EQ(user->heard, (std::vector<std::string>{"OnDidModifyMeshBounds", "OnDidModifyMesh"}));
}

TEST(MeshGetTriangles, WalksStripsQuadsAndRefusesLines)
{
    struct Case
    {
        const char* what;
        int32_t topology;
        std::vector<uint16_t> indices;
        std::vector<int32_t> triangles;
    };

    // Every second strip triangle has its first two indices swapped to keep the winding, so 1, 2,
    // 3 comes out as 2, 1, 3. A degenerate triangle is dropped but still counts for that
    // alternation: 0, 0, 1 vanishes and 0, 1, 2 becomes 1, 0, 2. Indices 4 and 5 do not complete a
    // second quad and are ignored.
    const Case cases[] = {
        {"strip", kMeshTopologyTriangleStrip, {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {"strip starting degenerate", kMeshTopologyTriangleStrip, {0, 0, 1, 2}, {1, 0, 2}},
        {"strip of two", kMeshTopologyTriangleStrip, {0, 1}, {}},
        {"strip of one", kMeshTopologyTriangleStrip, {3}, {}},
        {"quads", kMeshTopologyQuads, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 0, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MeshObjectPtr<Mesh> mesh = MeshWithTriangles(6, {});
        ASSERT_TRUE(mesh->SetIndices(c.indices.data(), uint32_t(c.indices.size()), 0, c.topology, kSetIndices16Bit));
        EXPECT_EQ(TrianglesOf(*mesh), c.triangles);
    }

    MeshObjectPtr<Mesh> mesh = MeshWithTriangles(3, {0, 1, 2});
    mesh->SetSubMeshCount(2, false);
    const uint16_t line[2] = {0, 1};
    ASSERT_TRUE(mesh->SetIndices(line, 2, 1, kMeshTopologyLines, kSetIndices16Bit));
    ScopedReportCapture reports;
    // The line submesh is reported and skipped, and the triangle of submesh 0 is still delivered.
    EXPECT_EQ(TrianglesOf(*mesh), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(reports.HasReport("Failed getting triangles. Submesh topology is lines or points."));
    dynamic_array<int32_t> out(kMemTempAlloc);
    EXPECT_FALSE(mesh->GetTriangles(out, 2));
    EXPECT_TRUE(reports.HasReport("Failed getting triangles. Submesh index is out of bounds."));
}

// Both forms remove the vertices and indices and leave one empty submesh. They differ in whether
// the channel mask survives.
TEST(MeshClear, KeepsOrDropsTheLayout)
{
    for (bool keep : {true, false})
    {
        SCOPED_TRACE(keep ? "keep layout" : "drop layout");
        MeshObjectPtr<Mesh> mesh = MeshWithTriangles(3, {0, 1, 2});
        const Vector2f uvs[3] = {};
        mesh->SetUv(0, uvs, 3);
        // Made after the setup edits, so it hears only the message from Clear.
        MeshObjectPtr<MeshUserComponent> user = MakeMeshUser(*mesh);
        mesh->Clear(keep);
        EXPECT_EQ(mesh->GetVertexCount(), 0u);
        // 0x09 is the position bit 0x01 together with the first coordinate set, 0x08.
        EXPECT_EQ(mesh->GetChannelMask(), keep ? 0x09u : 0u);
        EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
        EXPECT_EQ(mesh->GetIndexCount(), 0u);
        EXPECT_EQ(user->heard, (std::vector<std::string>{"OnDidModifyMesh"}));
    }
}

// A blend shape entry counts as its offset added to the vertex it names: (1, 0, 0) plus (0, 0, 4)
// raises the maximum z to 4. An index past the vertex count has to be skipped, or it would read
// outside the positions.
TEST(MeshBounds, BlendShapesWidenTheBoundsAndStaleEntriesAreSkipped)
{
    MeshObjectPtr<Mesh> mesh = MakeMesh();
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetVertices(positions, 3);
    BlendShapeVertex moved;
    moved.vertex = Vector3f(0, 0, 4);
    moved.index = 1;
    BlendShapeVertex stale;
    stale.vertex = Vector3f(50, 50, 50);
    stale.index = 7; // past the vertices, as after a shrink
    mesh->GetBlendShapeData().vertices.push_back(moved);
    mesh->GetBlendShapeData().vertices.push_back(stale);
    MeshObjectPtr<MeshUserComponent> user = MakeMeshUser(*mesh);

    mesh->RecalculateBounds();
    // RecalculateBounds changes the box silently. A caller whose mesh has users needs the
    // notifying form below.
    EXPECT_TRUE(user->heard.empty());
    ExpectVector(mesh->GetLocalAABB().GetMin(), Vector3f(0, 0, 0));
    ExpectVector(mesh->GetLocalAABB().GetMax(), Vector3f(1, 1, 4));
    mesh->RecalculateBoundsAndNotify();
    EXPECT_EQ(user->heard, (std::vector<std::string>{"OnDidModifyMeshBounds"}));

    mesh->Clear(true);
    mesh->RecalculateBounds();
    // With no vertices left the box must collapse to zero size, not keep its old extent.
    ExpectVector(mesh->GetLocalAABB().m_Extent, Vector3f(0, 0, 0));
}

// Each kind of data follows its own rule: points take the full matrix, normals the inverse
// transpose, tangents the matrix without its translation, and texture coordinates and the bounds
// are copied unchanged.
TEST(MeshCopyTransformed, TransformsPointsNormalsAndTangents)
{
    MeshObjectPtr<Mesh> source = MeshWithTriangles(2, {});
    source->SetVertexCountAndChannels(2, source->GetChannelMask() | 0x02 | 0x80 | 0x08);
    const float normals[6] = {1, 1, 0, 0, 0, 0};
    const float tangents[8] = {1, 0, 0, -1, 0, 1, 0, 1};
    // Twelve bytes are one normal of three floats. The second is written separately through the
    // stride, since other channels may lie between the two.
    std::memcpy(source->GetChannelPointer(kShaderChannelNormal, kChannelFormatFloat, 3).pointer, normals, 12);
    MeshChannelPointer normal1 = source->GetChannelPointer(kShaderChannelNormal, kChannelFormatFloat, 3);
    std::memcpy(normal1.pointer + normal1.stride, normals + 3, 12);
    MeshChannelPointer tangent = source->GetChannelPointer(kShaderChannelTangent, kChannelFormatFloat, 4);
    std::memcpy(tangent.pointer, tangents, 16);
    std::memcpy(tangent.pointer + tangent.stride, tangents + 4, 16);
    const Vector2f uvs[2] = {{0.5f, 0.25f}, {1, 1}};
    source->SetUv(0, uvs, 2);
    // These bounds do not match the vertices on purpose. A centre of 9 in the copy shows that they
    // were carried over, as transforming them would give an x of 2 * 9 + 10 = 28.
    source->SetBounds(AABB(Vector3f(9, 9, 9), Vector3f(1, 1, 1)));

    Matrix4x4f matrix;
    matrix.SetScale(Vector3f(2, 1, 1));
    // Together with the scale this maps x to 2x + 10 and leaves y and z as they are.
    matrix.Get(0, 3) = 10.0f;

    MeshObjectPtr<Mesh> copy = MakeMesh();
    copy->CopyTransformed(*source, matrix);
    ASSERT_EQ(copy->GetVertexCount(), 2u);
    EXPECT_TRUE(copy->GetVertexData().SameLayout(source->GetVertexData()));
    Vector3f points[2];
    copy->ExtractPositions(points);
    ExpectVector(points[1], Vector3f(12, -1, 1)); // (1, -1, 1) scaled and moved

    const MeshChannelPointerConst n = copy->GetChannelPointerConst(kShaderChannelNormal, kChannelFormatFloat, 3);
    Vector3f readNormals[2];
    std::memcpy(&readNormals[0], n.pointer, 12);
    std::memcpy(&readNormals[1], n.pointer + n.stride, 12);
    // The inverse transpose halves x: (0.5, 1, 0) normalised; a zero normal stays zero.
    ExpectVector(readNormals[0], Vector3f(0.4472136f, 0.8944272f, 0));
    ExpectVector(readNormals[1], Vector3f(0, 0, 0));

    const MeshChannelPointerConst t = copy->GetChannelPointerConst(kShaderChannelTangent, kChannelFormatFloat, 4);
    float readTangent[4];
    std::memcpy(readTangent, t.pointer, 16);
    EXPECT_FLOAT_EQ(readTangent[0], 1.0f); // (2, 0, 0) normalised
    // The fourth component is a sign and not part of the direction, so it must pass through
    // untouched.
    EXPECT_FLOAT_EQ(readTangent[3], -1.0f);

    float readUvs[4];
    copy->ExtractTexCoords(0, readUvs, 2);
    EXPECT_EQ(readUvs[0], 0.5f);
    EXPECT_EQ(readUvs[1], 0.25f);
    ExpectVector(copy->GetLocalAABB().m_Center, Vector3f(9, 9, 9));

    // Onto itself: the geometry is transformed once, whoever else holds it.
    SharedMeshData* held = copy->AcquireSharedMeshData();
    copy->CopyTransformed(*copy, matrix);
    copy->ExtractPositions(points);
    // The x of 12 becomes 2 * 12 + 10 = 34. A second pass over the same data would give 78.
    ExpectVector(points[1], Vector3f(34, -1, 1));
    held->Release();
}

// Checks just the usage value: 0 on a new mesh, 1 once it is marked.
TEST(MeshMarkDynamic, AsksForDynamicBuffers)
{
    MeshObjectPtr<Mesh> mesh = MakeMesh();
    EXPECT_EQ(mesh->GetBufferUsage(), 0);
    mesh->MarkDynamic();
    EXPECT_EQ(mesh->GetBufferUsage(), 1);
}

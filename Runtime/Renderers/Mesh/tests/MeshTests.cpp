/*
 * Tests the mesh object itself: its defaults and runtime handle, the messages its users receive,
 * the layout and conversion of its vertex data, primitive counts, and geometry shared with a
 * reader on another thread. The vertex data tests write through setters or channel pointers and
 * read back through the extract calls, so a layout change that loses or reorders data shows up as
 * a wrong value. The message test relies on the user component's class being registered before the
 * tests run.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Pools/HandleAllocator.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Renderers/Mesh/tests/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// Gives vertex i the position (i, 2i, -i) times scale; with scale 3, vertex 2 is at (6, 12, -6).
// Apart from vertex 0, each position changes with the scale, so old and new geometry can be told
// apart.
std::vector<Vector3f> MeshTestPositions(uint32_t count, float scale = 1.0f)
{
    std::vector<Vector3f> positions;
    for (uint32_t i = 0; i < count; ++i)
    {
        positions.emplace_back(float(i) * scale, float(i) * 2.0f * scale, -float(i) * scale);
    }
    return positions;
}

// Steps of 0.25 and 0.125 are exact in binary floating point, so the values can be compared with
// EXPECT_EQ after a round trip.
std::vector<Vector2f> MeshTestUvs(uint32_t count)
{
    std::vector<Vector2f> uvs(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uvs[i].x = 0.25f * float(i);
        uvs[i].y = 1.0f - 0.125f * float(i);
    }
    return uvs;
}
} // namespace

// A new mesh counts as dirty although it has no vertices or indices yet. Its one submesh exists
// but is empty, and asking for that submesh's index data gives null.
TEST(MeshLifecycle, ConstructsWithTheDefaults)
{
    MeshObjectPtr<Mesh> mesh = MakeMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetClassID(), Mesh::kClassID);
    EXPECT_STREQ(mesh->GetClassName(), "Mesh");
    EXPECT_TRUE(mesh->IsDerivedFrom(NamedObject::kClassID));
    EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
    EXPECT_TRUE(mesh->IsReadable());
    EXPECT_TRUE(mesh->AreVerticesDirty());
    EXPECT_TRUE(mesh->AreIndicesDirty());
    EXPECT_EQ(mesh->GetHighestBoneIndexCache(), -1);
    EXPECT_EQ(mesh->GetSharedMeshData().GetRefCount(), 1);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_EQ(mesh->GetSubMeshIndexData(0), nullptr);
}

// Loading a second time has to keep the handle already taken. The mesh is held by a plain pointer
// because it is deleted in the middle of the test, and the handle is copied beforehand since a
// deleted mesh can't be asked for it.
TEST(MeshLifecycle, LoadedMeshTakesAHandleAndGivesItBack)
{
    HandleAllocator* handles = GetMeshHandleAllocator();
    ASSERT_NE(handles, nullptr);
    Mesh* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    mesh->AfterLoad(0);
    const uint32_t handle = mesh->GetRuntimeHandle();
    EXPECT_NE(handle, 0u);
    EXPECT_TRUE(handles->IsValid(handle));
    mesh->AfterLoad(0);
    EXPECT_EQ(mesh->GetRuntimeHandle(), handle);
    DeleteObjectNow(mesh);
    EXPECT_FALSE(handles->IsValid(handle));
}

// The expected lists fix the order as well as the set of messages: SetVertices announces the mesh
// before its bounds, SetTriangles the bounds before the mesh, and SetBounds the bounds alone.
// Messages accumulate in heard, so it is cleared between steps.
TEST(MeshLifecycle, UsersHearChangesAndTheDeletion)
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    MeshObjectPtr<MeshUserComponent> first = MakeMeshUser(*mesh);
    MeshObjectPtr<MeshUserComponent> second = MakeMeshUser(*mesh);
    const std::vector<Vector3f> positions = MeshTestPositions(3);

    mesh->SetVertices(positions.data(), 3);
    EXPECT_EQ(first->heard, (std::vector<std::string>{"OnDidModifyMesh", "OnDidModifyMeshBounds"}));
    EXPECT_EQ(first->lastSender, mesh);
    first->heard.clear();

    const uint16_t triangle[3] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetTriangles(triangle, 3, 0, kMeshTopologyTriangles));
    EXPECT_EQ(first->heard, (std::vector<std::string>{"OnDidModifyMeshBounds", "OnDidModifyMesh"}));
    first->heard.clear();

    mesh->SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1)));
    EXPECT_EQ(first->heard, (std::vector<std::string>{"OnDidModifyMeshBounds"}));
    first->heard.clear();
    // The second user was not cleared along the way, so this drops everything it heard from the
    // earlier edits and leaves just the deletion to check.
    second->heard.clear();

    DeleteObjectNow(mesh);
    EXPECT_EQ(first->heard, (std::vector<std::string>{"OnDidModifyMeshDelete"}));
    EXPECT_EQ(second->heard, (std::vector<std::string>{"OnDidModifyMeshDelete"}));
    // The users outlive the mesh here, so their nodes must be unlinked by the deletion and not go
    // on pointing into a list that is gone.
    EXPECT_FALSE(first->node.IsConnected());
    EXPECT_FALSE(second->node.IsConnected());
}

// Setting bone weights changes the wanted stream layout at once, but the data moves only when the
// channels change next. The masks then divide the channels: 0x0B plus colour (0x04) and tangent
// (0x80) is 0x8F, of which 0x83 picks position, normal and tangent for stream 0, and 0x7C picks
// colour and the first UV set, 0x0C, for stream 1.
TEST(MeshVertexData, BoneWeightsSplitTheStreamsAtTheNextChange)
{
    MeshObjectPtr<Mesh> mesh = MakeMesh();
    const std::vector<Vector3f> positions = MeshTestPositions(5);
    const std::vector<Vector2f> uvs = MeshTestUvs(5);
    mesh->SetVertices(positions.data(), 5);
    mesh->SetUv(0, uvs.data(), 5);
    // Adding a channel to the single stream keeps every value.
    mesh->SetVertexCountAndChannels(5, mesh->GetChannelMask() | ChannelBit(kShaderChannelNormal));
    EXPECT_EQ(mesh->GetVertexData().GetStream(0).channelMask, 0x0Bu);

    const BoneInfluence weights[5] = {};
    mesh->SetBoneWeights(weights, 5);
    EXPECT_EQ(mesh->GetStreamLayout().masks[0], 0x83u);
    EXPECT_EQ(mesh->GetStreamLayout().masks[1], 0x7Cu);
    EXPECT_EQ(mesh->GetVertexData().GetStream(1).channelMask, 0u); // not before the next change
    mesh->SetVertexCountAndChannels(5, mesh->GetChannelMask() | ChannelBit(kShaderChannelColor) |
                                           ChannelBit(kShaderChannelTangent));

    const VertexData& data = mesh->GetVertexData();
    EXPECT_EQ(data.GetStream(0).channelMask, 0x83u);
    EXPECT_EQ(data.GetStream(1).channelMask, 0x0Cu);
    EXPECT_EQ(data.GetStream(1).offset % 16, 0u);
    // Stream 0 takes 12 + 12 + 16 = 40 bytes per vertex, so five vertices end at byte 200. With
    // the alignment to 16, stream 1 can start at 208 at the earliest.
    EXPECT_GE(data.GetStream(1).offset, 5u * 40u);

    std::vector<Vector3f> readPositions(5);
    std::vector<float> readUvs(10);
    mesh->ExtractPositions(readPositions.data());
    mesh->ExtractTexCoords(0, readUvs.data(), 2);
    for (uint32_t v = 0; v < 5; ++v)
    {
        EXPECT_EQ(readPositions[v], positions[v]);
        EXPECT_EQ(readUvs[v * 2], uvs[v].x);
        EXPECT_EQ(readUvs[v * 2 + 1], uvs[v].y);
    }
}

// A request may ask for fewer components than are stored, but not for more, nor for another
// format. Two floats out of the stored three are found, still with the full 12-byte stride, and
// end lies 4 * 12 = 48 bytes on.
TEST(MeshVertexData, ChannelPointersAnswerOnlyForTheStoredFormat)
{
    MeshObjectPtr<Mesh> mesh = MakeMesh();
    const std::vector<Vector3f> positions = MeshTestPositions(4);
    mesh->SetVertices(positions.data(), 4);

    const MeshChannelPointerConst found = mesh->GetChannelPointerConst(kShaderChannelVertex, kChannelFormatFloat, 2);
    ASSERT_NE(found.pointer, nullptr);
    EXPECT_EQ(found.stride, 12u);
    EXPECT_EQ(found.end, found.pointer + 48);

    const MeshChannelPointerConst wrongFormat =
        mesh->GetChannelPointerConst(kShaderChannelVertex, kChannelFormatFloat16, 3);
    EXPECT_EQ(wrongFormat.pointer, nullptr);
    EXPECT_EQ(wrongFormat.stride, 0u);
    const MeshChannelPointerConst tooNarrow =
        mesh->GetChannelPointerConst(kShaderChannelVertex, kChannelFormatFloat, 4);
    EXPECT_EQ(tooNarrow.stride, 0u);
    const MeshChannelPointerConst absent = mesh->GetChannelPointerConst(kShaderChannelNormal, kChannelFormatFloat, 3);
    EXPECT_EQ(absent.pointer, nullptr);
    // An absent channel has stride 1, while a stored channel that doesn't match the request has
    // stride 0, so the stride tells the two apart when the pointer is null.
    EXPECT_EQ(absent.stride, 1u);
}

// Without half-float support the normal becomes three full floats, dropping the fourth component.
// For a BGRA device the bytes 10, 20, 30, 40 are stored as 30, 20, 10, 40, and the mesh remembers
// that order so read-outs can undo it.
TEST(MeshVertexData, DeviceFormatsAndColourOrder)
{
    MeshObjectPtr<Mesh> mesh = MakeMesh();
    const std::vector<Vector3f> positions = MeshTestPositions(2);
    mesh->SetVertices(positions.data(), 2);
    VertexChannelFormats formats = DefaultChannelFormats;
    formats[kShaderChannelNormal] = ChannelFormat{kChannelFormatFloat16, 4};
    const uint32_t withNormalAndColour = mesh->GetChannelMask() | 0x02 | 0x04;
    mesh->SetVertexCountAndChannelsWithFormats(2, withNormalAndColour, 0x02, formats);
    const MeshChannelPointer halves = mesh->GetChannelPointer(kShaderChannelNormal, kChannelFormatFloat16, 4);
    ASSERT_NE(halves.pointer, nullptr);
    const uint16_t oneHalf[4] = {0x3C00, 0xBC00, 0x0000, 0x3C00}; // 1, -1, 0, 1
    // Fills vertex 0 only; the colour copy below does the same. The checks on the converted normal
    // and on the colour bytes therefore look at the first vertex.
    std::memcpy(halves.pointer, oneHalf, sizeof(oneHalf));
    MeshChannelPointer colours = mesh->GetChannelPointer(kShaderChannelColor, kChannelFormatColor, 4);
    const uint8_t rgba[4] = {10, 20, 30, 40};
    std::memcpy(colours.pointer, rgba, 4);

    ScopedGfxDeviceCaps caps;
    caps.Get().hasVertexHalfFloat = 0;
    caps.Get().vertexColorByteOrder = 1; // BGRA
    mesh->ConvertVertexFormatsForDevice();
    const ChannelInfo& normal = mesh->GetVertexData().GetChannel(kShaderChannelNormal);
    EXPECT_EQ(normal.format, kChannelFormatFloat);
    EXPECT_EQ(normal.dimension, 3);
    const MeshChannelPointerConst floats = mesh->GetChannelPointerConst(kShaderChannelNormal, kChannelFormatFloat, 3);
    float normalValues[3];
    std::memcpy(normalValues, floats.pointer, sizeof(normalValues));
    EXPECT_EQ(normalValues[0], 1.0f);
    EXPECT_EQ(normalValues[1], -1.0f);
    EXPECT_EQ(normalValues[2], 0.0f);

    EXPECT_TRUE(mesh->AreColorsInDeviceOrder());
    // Fetched again because the conversion widens the normal from 8 to 12 bytes, which moves the
    // vertex data and leaves the earlier pointer out of date.
    colours = mesh->GetChannelPointer(kShaderChannelColor, kChannelFormatColor, 4);
    EXPECT_EQ(colours.pointer[0], 30);
    EXPECT_EQ(colours.pointer[2], 10);
    // Read-outs give the stored order whatever the device's.
    ColorRGBA32 read[2];
    mesh->GetColors32(read);
    EXPECT_EQ(read[0], ColorRGBA32(10, 20, 30, 40));
    ColorRGBAf readFloat[2];
    mesh->GetColorsFloat(readFloat);
    EXPECT_FLOAT_EQ(readFloat[0].r, 10.0f / 255.0f);
    // Vertex 1 was given no colour, so this also shows that a newly added channel starts out as
    // zero.
    EXPECT_FLOAT_EQ(readFloat[1].a, 0.0f);

    mesh->RestoreColorOrder(true);
    EXPECT_FALSE(mesh->AreColorsInDeviceOrder());
    EXPECT_EQ(mesh->GetChannelPointerConst(kShaderChannelColor, kChannelFormatColor, 4).pointer[0], 10);
}

// Surplus indices are dropped: 7 indices make 2 triangles or 3 lines. Each quad counts as two
// triangles, so 10 indices give 2 quads and 4 primitives. Strips too short for one primitive give
// 0 instead of wrapping below zero, and so does the unknown topology 9.
TEST(MeshSubMeshes, PrimitiveCountsByTopology)
{
    struct Case
    {
        int32_t topology;
        uint32_t indexCount;
        uint32_t primitives;
    };

    const Case cases[] = {
        {kMeshTopologyTriangles, 7, 2}, {kMeshTopologyTriangleStrip, 5, 3}, {kMeshTopologyTriangleStrip, 1, 0},
        {kMeshTopologyQuads, 10, 4},    {kMeshTopologyLines, 7, 3},         {kMeshTopologyLineStrip, 4, 3},
        {kMeshTopologyLineStrip, 0, 0}, {kMeshTopologyPoints, 4, 4},        {9, 12, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "topology " << c.topology << ", " << c.indexCount << " indices");
        EXPECT_EQ(GetPrimitiveCount(c.topology, c.indexCount), c.primitives);
    }
}

// A reader on another thread holds the geometry while the main thread edits the mesh.
TEST(MeshSharing, ReaderKeepsItsBytesWhileTheMeshIsEdited)
{
    MeshObjectPtr<Mesh> mesh = MakeMesh();
    const std::vector<Vector3f> positions = MeshTestPositions(64);
    mesh->SetVertices(positions.data(), 64);

    // Takes a reference before the first edit, so the mesh has to move to other data when it
    // changes and can't write into the block the reader is looking at.
    SharedMeshData* held = mesh->AcquireSharedMeshData();
    std::atomic<bool> stop{false};
    std::atomic<bool> intact{true};
    std::atomic<int> passes{0};
    // No ASSERT may be placed between here and the join: it would return early and destroy a
    // joinable std::thread, which ends the whole process.
    std::thread reader(
        [&]
        {
            while (!stop.load())
            {
                const uint8_t* bytes = held->m_VertexData.GetDataPtr();
                // A plain memcmp over 64 * 12 bytes is enough because position is the only
                // channel, so the vertex data is the positions packed one after another.
                if (held->m_VertexData.GetVertexCount() != 64 ||
                    std::memcmp(bytes, positions.data(), 64 * sizeof(Vector3f)) != 0)
                {
                    intact = false;
                }
                passes.fetch_add(1);
            }
        });
    const std::vector<Vector3f> moved = MeshTestPositions(64, 3.0f);
    // Runs at least 50 rounds and goes on until the reader has made 10 passes, so a reader thread
    // that starts late still overlaps with the edits. The rounds vary the values, the vertex
    // count, the indices and finally clear everything.
    for (int round = 0; round < 50 || passes.load() < 10; ++round)
    {
        mesh->SetVertices(moved.data(), 64);
        mesh->SetVertices(moved.data(), 32);
        const uint16_t triangle[3] = {0, 1, 2};
        mesh->SetTriangles(triangle, 3, 0, kMeshTopologyTriangles);
        mesh->Clear(false);
    }
    stop = true;
    reader.join();
    EXPECT_TRUE(intact.load());
    EXPECT_NE(&mesh->GetSharedMeshData(), held);
    // The mesh has dropped its share, so the test's reference is the last one and the Release
    // below gives up the old geometry. It comes after the join, as the reader uses held until it
    // stops.
    EXPECT_EQ(held->GetRefCount(), 1);
    held->Release();
}

/*
 * Checks the way of a mesh from its CPU data to a draw record: index and vertex uploads, the list
 * of streams, declarations and shared vertex formats. The fixture supplies a test device, and the
 * tests read its call log, buffer contents and counters, so expectations are often exact call
 * strings, byte offsets or counts. The two fixture names are aliases of one class and only group
 * the tests. Formats stay in the global manager after a test ends, which is why some tests pick
 * unusual layouts and clear the declarations they caused.
 */
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Renderers/Mesh/tests/MeshDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// Reads back the bytes the test device received as 16-bit indices, so 66 bytes give 33 values. The
// cast holds only for a buffer the test device made.
std::vector<uint16_t> UploadedIndices(const Mesh& mesh)
{
    const std::vector<uint8_t>& bytes = static_cast<const TestIndexBuffer*>(mesh.GetGpuIndexBuffer())->bytes;
    std::vector<uint16_t> indices(bytes.size() / 2);
    std::memcpy(indices.data(), bytes.data(), indices.size() * 2);
    return indices;
}

// Gives the mesh a first texture coordinate of two floats. The tests here depend on the channel
// being there, not on its values.
void SetMeshUvs(Mesh& mesh)
{
    std::vector<Vector2f> uvs(mesh.GetVertexCount());
    for (size_t i = 0; i < uvs.size(); ++i)
    {
        uvs[i].x = float(i);
        uvs[i].y = 0.5f;
    }
    mesh.SetUv(0, uvs.data(), uint32_t(uvs.size()));
}

// Marks the mesh dynamic and sets its positions again, which makes its vertices dirty.
void MarkMeshDynamicAndTouch(Mesh& mesh)
{
    // The same values are written back, so a later upload is due to the dirty state and not to
    // different contents.
    std::vector<Vector3f> positions(mesh.GetVertexCount());
    mesh.ExtractPositions(positions.data());
    mesh.MarkDynamic();
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
}

// A mesh in the skinned two-stream layout: positions in stream 0, texture coordinates in stream 1.
MeshObjectPtr<Mesh> MakeTwoStreamMesh()
{
    MeshObjectPtr<Mesh> mesh = MeshDeviceTest::MakeTriangleMesh(3);
    // All-zero weights will do, since the tests need only the stream split that comes with having
    // them.
    const BoneInfluence weights[3] = {};
    mesh->SetBoneWeights(weights, 3);
    SetMeshUvs(*mesh);
    return mesh;
}
} // namespace

using MeshUpload = MeshDeviceTest;

TEST_F(MeshUpload, StripAndQuadSubmeshesUploadTheirTriangleListCopiesBehindTheOwnIndices)
{
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(12);
    mesh->SetName("strips");
    mesh->SetSubMeshCount(3, false);
    const uint16_t strip[] = {0, 1, 2, 3};
    const uint16_t quads[] = {4, 5, 6, 7, 8, 9, 10, 11};
    // Three indices do not complete a quad, so this submesh covers the case without a triangle
    // copy.
    const uint16_t shortQuads[] = {1, 2, 3};
    ASSERT_TRUE(mesh->SetIndices(strip, 4, 0, kMeshTopologyTriangleStrip, kSetIndices16Bit));
    ASSERT_TRUE(mesh->SetIndices(quads, 8, 1, kMeshTopologyQuads, kSetIndices16Bit));
    ASSERT_TRUE(mesh->SetIndices(shortQuads, 3, 2, kMeshTopologyQuads, kSetIndices16Bit));
    // Drops the calls made during set-up, so the counts below belong to the upload alone.
    device->ClearCallLog();

    mesh->UploadBuffers();

    // The strip 0 1 2 3 becomes (0, 1, 2) and (2, 1, 3); the second triangle swaps its first two
    // corners to keep the winding. A quad a b c d becomes (a, b, c) and (a, c, d).
    const std::vector<uint16_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8,  9, 10, 11, 1, 2, 3, // own
                                            0, 1, 2, 2, 1, 3,                               // strip copy
                                            4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11};         // quads copy
    EXPECT_EQ(UploadedIndices(*mesh), expected);
    EXPECT_EQ(mesh->GetIndexCount(), 15u) << "the CPU index buffer keeps only the own indices";
    // The temporary array is copied by the device at once: data-stays-valid is off.
    EXPECT_EQ(device->CountCalls("UpdateIndexBuffer 0 0 66 0"), 1);
    // The own indices number 4 + 8 + 3 = 15 and take 30 bytes, so the strip copy starts at byte
    // 30. Its 6 indices take 12 bytes, which puts the quads copy at 42, and 12 more indices end
    // the buffer at byte 66.
    EXPECT_EQ(mesh->GetSubMesh(0).triangleListFirstByte, 30u);
    EXPECT_EQ(mesh->GetSubMesh(0).triangleListIndexCount, 6u);
    EXPECT_EQ(mesh->GetSubMesh(1).triangleListFirstByte, 42u);
    EXPECT_EQ(mesh->GetSubMesh(1).triangleListIndexCount, 12u);
    EXPECT_EQ(mesh->GetSubMesh(2).triangleListIndexCount, 0u) << "a quads submesh of 3 indices gets no copy";

    const DrawBuffersRange asTriangles = mesh->GetSubMeshForDrawing(0, true);
    EXPECT_EQ(asTriangles.topology, kMeshTopologyTriangles);
    EXPECT_EQ(asTriangles.firstIndexByte, 30);
    EXPECT_EQ(asTriangles.indexCount, 6);
    const DrawBuffersRange asStrip = mesh->GetSubMeshForDrawing(0, false);
    EXPECT_EQ(asStrip.topology, kMeshTopologyTriangleStrip);
    EXPECT_EQ(asStrip.firstIndexByte, 0);
    EXPECT_EQ(asStrip.indexCount, 4);
    // The flag works the other way round for quads: false selects the triangle copy and true the
    // quads themselves, while for a strip true selects the copy.
    EXPECT_EQ(mesh->GetSubMeshForDrawing(1, false).topology, kMeshTopologyTriangles);
    EXPECT_EQ(mesh->GetSubMeshForDrawing(1, false).firstIndexByte, 42);
    EXPECT_EQ(mesh->GetSubMeshForDrawing(1, true).topology, kMeshTopologyQuads);
    // The last submesh starts behind 4 + 8 indices of two bytes each, at byte 24.
    EXPECT_EQ(mesh->GetSubMeshForDrawing(9, true).firstIndexByte, 24) << "past the end: the last submesh";
}

TEST_F(MeshUpload, StripAloneCopiesFromByteEight)
{
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(4);
    const uint16_t strip[] = {0, 1, 2, 3};
    ASSERT_TRUE(mesh->SetIndices(strip, 4, 0, kMeshTopologyTriangleStrip, kSetIndices16Bit));
    mesh->UploadBuffers();
    EXPECT_EQ(UploadedIndices(*mesh), (std::vector<uint16_t>{0, 1, 2, 3, 0, 1, 2, 2, 1, 3}));
    // Four own indices of two bytes come first, so the copy starts at byte 8.
    EXPECT_EQ(mesh->GetSubMesh(0).triangleListFirstByte, 8u);
    EXPECT_EQ(mesh->GetSubMesh(0).triangleListIndexCount, 6u);
}

// Goes through three uploads: a first one, one with nothing changed, and one after the vertices
// alone were touched.
TEST_F(MeshUpload, UploadsEachStreamOnceUntilSomethingChanges)
{
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(3);
    device->ClearCallLog();
    mesh->UploadBuffers();
    // The mesh's own bytes stay valid: the device may keep the pointer.
    EXPECT_EQ(device->CountCalls("UpdateVertexBuffer 0 0 36 1"), 1);
    // Three indices of two bytes make 6 bytes, just as three vertices of three floats make the 36
    // bytes of the vertex upload.
    EXPECT_EQ(device->CountCalls("UpdateIndexBuffer 0 0 6 1"), 1);
    EXPECT_EQ(mesh->GetGpuVertexStream(0).stride, 12u);
    EXPECT_EQ(mesh->GetGpuVertexStream(1).buffer, nullptr);
    EXPECT_FALSE(mesh->AreVerticesDirty());
    EXPECT_FALSE(mesh->AreIndicesDirty());
    EXPECT_EQ(mesh->GetSharedMeshData().GetRefCount(), 1) << "the upload's reference is handed back";
    // Vertex i of the triangle mesh lies at (i, 2i, -i), which other tests here rely on too.
    EXPECT_EQ(BufferValues<float>(mesh->GetGpuVertexStream(0).buffer),
              (std::vector<float>{0, 0, 0, 1, 2, -1, 2, 4, -2}));

    device->ClearCallLog();
    mesh->UploadBuffers();
    // An upload with nothing dirty must not reach the device at all, so the whole log is compared
    // and not one call.
    EXPECT_TRUE(device->GetCallLog().empty());

    MarkMeshDynamicAndTouch(*mesh);
    mesh->UploadBuffers();
    // The first number was 0 in the first upload and is 1 now that the mesh has been marked
    // dynamic.
    EXPECT_EQ(device->CountCalls("UpdateVertexBuffer 1 0 36 1"), 1);
    EXPECT_EQ(device->CountCalls("CreateVertexBuffer"), 0) << "the buffer is kept across edits";
    EXPECT_EQ(device->CountCalls("UpdateIndexBuffer"), 0);

    // Destroying the mesh has to release both of its buffers, so the device's live counts return
    // to zero.
    mesh.reset();
    EXPECT_EQ(device->GetLiveVertexBufferCount(), 0);
    EXPECT_EQ(device->GetLiveIndexBufferCount(), 0);
}

using MeshDrawPreparation = MeshDeviceTest;

TEST_F(MeshDrawPreparation, StreamsOfTheMeshTheAdditionalMeshAndTheDefaults)
{
    MeshObjectPtr<Mesh> twoStreams = MakeTwoStreamMesh();
    // The cases below count on two streams, so the split is confirmed before they run.
    ASSERT_EQ(twoStreams->GetVertexData().GetStream(1).channelMask, ChannelBit(kShaderChannelTexCoord0));
    MeshObjectPtr<Mesh> oneStream = MakeTriangleMesh(3);
    MeshObjectPtr<Mesh> twoStreamsExtra = MakeTwoStreamMesh();
    const uint32_t positionsAndUv = ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelTexCoord0);
    const uint32_t withNormal = positionsAndUv | ChannelBit(kShaderChannelNormal);

    struct Case
    {
        const char* name;
        Mesh* additional;
        uint32_t wanted;
        bool accepted;
        int32_t streams;
    };

    // The streams add up as 2, then 2 + 1 = 3, then 3 + 1 for the default group of the normal. The
    // last case would need 2 + 2 + 1 = 5, one more than a record holds.
    const Case cases[] = {
        {"two-stream mesh", nullptr, positionsAndUv, true, 2},
        {"with an additional mesh of one stream", oneStream.get(), positionsAndUv, true, 3},
        {"and a default stream for the normal", oneStream.get(), withNormal, true, 4},
        {"a fifth stream is refused", twoStreamsExtra.get(), withNormal, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew in each round, so a report from one case cannot satisfy the next.
        ScopedReportCapture reports;
        MeshDrawBuffers record;
        EXPECT_EQ(twoStreams->FillDrawBuffers(record, c.wanted, c.additional, 0), c.accepted);
        // A refused record must come back with no streams at all, not with the four that would
        // have fitted.
        EXPECT_EQ(record.streamCount, c.streams);
        EXPECT_EQ(reports.HasReport("more than four vertex streams"), !c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ(record.indexBuffer, twoStreams->GetGpuIndexBuffer());
            EXPECT_EQ(record.streams[0].buffer, twoStreams->GetGpuVertexStream(0).buffer);
            // Stream 1 holds only the texture coordinate, two floats or 8 bytes.
            EXPECT_EQ(record.streams[1].stride, 8u);
            EXPECT_NE(record.declaration, nullptr);
        }
        else
        {
            EXPECT_EQ(record.indexBuffer, nullptr);
            EXPECT_EQ(record.declaration, nullptr);
        }
    }
}

TEST_F(MeshDrawPreparation, AppendingFlagAddsStreamsWithoutDefaultsOrDeclaration)
{
    MeshObjectPtr<Mesh> first = MakeTriangleMesh(3);
    MeshObjectPtr<Mesh> second = MakeTriangleMesh(3);
    MeshDrawBuffers record;
    ASSERT_TRUE(first->FillDrawBuffers(record, ChannelBit(kShaderChannelVertex), nullptr, 0));
    const VertexDeclaration* declaration = record.declaration;
    // The mask asks for all eight channels although the second mesh has positions only. A default
    // stream would push the count above 2, so the count shows that none was added.
    ASSERT_TRUE(second->FillDrawBuffers(record, 0xFF, nullptr, kFillDrawBuffersAppendStreams));
    EXPECT_EQ(record.streamCount, 2);
    EXPECT_EQ(record.streams[1].buffer, second->GetGpuVertexStream(0).buffer);
    // Index buffer and declaration must still be those of the first mesh; appending adds streams
    // only.
    EXPECT_EQ(record.indexBuffer, first->GetGpuIndexBuffer());
    EXPECT_EQ(record.declaration, declaration);
}

TEST_F(MeshDrawPreparation, MeshWithoutChannelsReleasesItsStreamBuffers)
{
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(3);
    // The buffer has to exist first, or its release could not be seen.
    mesh->UploadBuffers();
    ASSERT_NE(mesh->GetGpuVertexStream(0).buffer, nullptr);
    mesh->SetVertexCountAndChannels(3, 0);
    // Cleared after the channels are gone, so the one delete counted below comes from
    // FillDrawBuffers.
    device->ClearCallLog();
    MeshDrawBuffers record;
    mesh->FillDrawBuffers(record, 0, nullptr, 0);
    EXPECT_EQ(device->CountCalls("DeleteVertexBuffer"), 1);
    EXPECT_EQ(mesh->GetGpuVertexStream(0).buffer, nullptr);
    EXPECT_EQ(mesh->GetGpuVertexStream(0).stride, 0u);
    EXPECT_EQ(record.streamCount, 0);
}

TEST_F(MeshDrawPreparation, EmptyMeshGivesAnEmptyRecord)
{
    MeshObjectPtr<Mesh> mesh = MakeMesh();
    MeshDrawBuffers record;
    // A left-over count shows that a failed fill also resets the record.
    record.streamCount = 3;
    EXPECT_FALSE(mesh->FillDrawBuffers(record, 1, nullptr, 0));
    EXPECT_EQ(record.streamCount, 0);
    EXPECT_EQ(record.indexBuffer, nullptr);
}

TEST_F(MeshDrawPreparation, DeclarationsFillMissingChannels)
{
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(3);
    SetMeshUvs(*mesh);
    const uint32_t wanted = ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelNormal) |
                            ChannelBit(kShaderChannelTexCoord0) | ChannelBit(kShaderChannelTexCoord1);
    MeshDrawBuffers record;
    ASSERT_TRUE(mesh->FillDrawBuffers(record, wanted, nullptr, 0));
    // Stream 0 is the mesh's own and stream 1 the default for the normal. TEXCOORD1 reads
    // TEXCOORD0 and adds none.
    ASSERT_EQ(record.streamCount, 2);
    EXPECT_EQ(record.streams[1].buffer, device->GetDefaultVertexStream(1, 3).buffer);
    // The normal starts at byte 4 of the default vertex, so it is the second 32-bit word.
    EXPECT_EQ(BufferValues<uint32_t>(record.streams[1].buffer)[1], 0x00FF0000u) << "normal (0, 0, 1)";

    // The device declaration is cached by layout: asking it for the expected one gives the same.
    VertexChannelLayout expected = {};
    expected.channels[kShaderChannelVertex] = mesh->GetVertexData().GetChannel(kShaderChannelVertex);
    expected.channels[kShaderChannelTexCoord0] = mesh->GetVertexData().GetChannel(kShaderChannelTexCoord0);
    expected.channels[kShaderChannelTexCoord1] = expected.channels[kShaderChannelTexCoord0];
    // Stream 1, offset 4, format 2, dimension 4: the same values GetVertexDeclaration fills in for
    // a default normal.
    expected.channels[kShaderChannelNormal] = ChannelInfo{1, 4, 2, 4};
    EXPECT_EQ(record.declaration, device->GetVertexDeclaration(expected));

    // A TEXCOORD fed from a lower one takes no default stream, so a missing TANGENT's default
    // stream is the one the declaration numbers next.
    const uint32_t withTangent = ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelTexCoord0) |
                                 ChannelBit(kShaderChannelTexCoord1) | ChannelBit(kShaderChannelTangent);
    MeshDrawBuffers tangentRecord;
    ASSERT_TRUE(mesh->FillDrawBuffers(tangentRecord, withTangent, nullptr, 0));
    EXPECT_EQ(tangentRecord.streamCount, 2);
    VertexChannelLayout tangentLayout = expected;
    // The tangent belongs to the same default group as the normal, so it takes over stream 1 but
    // reads from byte 0.
    tangentLayout.channels[kShaderChannelNormal] = ChannelInfo{};
    tangentLayout.channels[kShaderChannelTangent] = ChannelInfo{1, 0, 2, 4};
    EXPECT_EQ(tangentRecord.declaration, device->GetVertexDeclaration(tangentLayout));

    // A second request is answered from the format's cache.
    const int32_t created = device->GetCreatedVertexDeclarationCount();
    MeshDrawBuffers again;
    mesh->FillDrawBuffers(again, wanted, nullptr, 0);
    EXPECT_EQ(again.declaration, record.declaration);
    // An unchanged counter shows that the repeated request made no new declaration.
    EXPECT_EQ(device->GetCreatedVertexDeclarationCount(), created);
}

TEST_F(MeshDrawPreparation, MeshesOfOneChannelDescriptionShareAVertexFormat)
{
    MeshObjectPtr<Mesh> a = MakeTriangleMesh(3);
    // Differs from `a` only in its vertex count, which is not part of a format.
    MeshObjectPtr<Mesh> b = MakeTriangleMesh(6);
    MeshObjectPtr<Mesh> c = MakeTriangleMesh(3);
    SetMeshUvs(*c);
    a->UploadBuffers();
    b->UploadBuffers();
    c->UploadBuffers();
    ASSERT_NE(a->GetVertexFormat(), nullptr);
    EXPECT_EQ(a->GetVertexFormat(), b->GetVertexFormat());
    EXPECT_NE(a->GetVertexFormat(), c->GetVertexFormat());
    EXPECT_EQ(a->GetVertexFormat()->GetAvailableChannels(), ChannelBit(kShaderChannelVertex));
    EXPECT_LT(a->GetVertexFormat()->GetID(), c->GetVertexFormat()->GetID());
    // Positions alone at the start of stream 0 are also the default layout of that mask, so the
    // lookup by mask must find the meshes' format.
    EXPECT_EQ(GetVertexFormatManager()->GetVertexFormatForChannelMask(ChannelBit(kShaderChannelVertex)),
              a->GetVertexFormat());
}

TEST_F(MeshDrawPreparation, RenderThreadFormatsTakeDeclarationsFromTheRealDevice)
{
    // `device` is the real one; a second device becomes current, as a recording proxy would.
    TestGfxDevice proxy;
    GfxDevice* previous = GetUncheckedGfxDevice();
    // The real and the current device are now two objects, so their counters tell which one made
    // the declaration.
    SetRealGfxDevice(&device.Get());
    SetGfxDevice(&proxy);
    ChannelInfo channels[kShaderChannelCount] = {};
    channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 2}; // a layout no mesh of these tests has
    // The manager looks formats up by channels alone. Had a mesh already used this layout, the
    // existing format would come back without the render-thread flag.
    VertexFormat* own = GetVertexFormatManager()->GetVertexFormat(channels, true);
    ASSERT_TRUE(own->IsRenderThreadFormat());
    const int32_t realBefore = device->GetCreatedVertexDeclarationCount();
    EXPECT_NE(own->GetVertexDeclaration(ChannelBit(kShaderChannelVertex), nullptr), nullptr);
    EXPECT_EQ(device->GetCreatedVertexDeclarationCount(), realBefore + 1);
    EXPECT_EQ(proxy.GetCreatedVertexDeclarationCount(), 0);
    // Both devices are put back before `proxy` goes out of scope.
    SetGfxDevice(previous);
    SetRealGfxDevice(nullptr);
    // The format stays in the manager after the test, so its cache is emptied here.
    own->ClearDeclarations();
}

TEST_F(MeshDrawPreparation, DeclarationsOfADestroyedDeviceAreMadeAgainByTheNextOne)
{
    GfxDevice* previous = GetUncheckedGfxDevice();
    ChannelInfo channels[kShaderChannelCount] = {};
    channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 1}; // a layout no mesh of these tests has
    VertexFormat* format = GetVertexFormatManager()->GetVertexFormat(channels);
    const uint32_t mask = ChannelBit(kShaderChannelVertex);
    {
        // The inner scope destroys this device while the format still caches the declaration it
        // made.
        TestGfxDevice first;
        SetGfxDevice(&first);
        ASSERT_NE(format->GetVertexDeclaration(mask, nullptr), nullptr);
        EXPECT_EQ(first.GetCreatedVertexDeclarationCount(), 1);
    }
    // The second device may sit where the first one was; the first one's declarations went with it.
    TestGfxDevice second;
    SetGfxDevice(&second);
    VertexDeclaration* declaration = format->GetVertexDeclaration(mask, nullptr);
    // A count of 1 shows that the request reached the second device and was not answered from the
    // old cache.
    EXPECT_EQ(second.GetCreatedVertexDeclarationCount(), 1);
    VertexChannelLayout layout{};
    layout.channels[kShaderChannelVertex] = channels[kShaderChannelVertex];
    // The device gives the same declaration for the same layout, so asking it directly tells
    // whether the format returned the right one.
    EXPECT_EQ(declaration, second.GetVertexDeclaration(layout));
    // With no device destroyed in between, the repeat comes from the format's cache.
    EXPECT_EQ(format->GetVertexDeclaration(mask, nullptr), declaration);
    SetGfxDevice(previous);
    format->ClearDeclarations();
}

TEST(StaticVertexFormat, TakesOneSharedFormatOnFirstUse)
{
    // The manager keeps its formats for the process: only the first run makes this one.
    static bool ran = false;
    // std::exchange returns the old value: false in the first run, true when the test is repeated
    // in the same process.
    if (std::exchange(ran, true))
    {
        GTEST_SKIP() << "the format was made by the first run";
    }
    // A mask no other test lays out, so that the manager's count shows when the format is made.
    StaticVertexFormat rare(0xC5);
    // Read after `rare` is constructed, so the rise by one below comes from Get().
    const size_t before = GetVertexFormatManager()->GetFormatCount();
    VertexFormat* format = rare.Get();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(GetVertexFormatManager()->GetFormatCount(), before + 1);
    EXPECT_EQ(rare.Get(), format);
    EXPECT_EQ(GetVertexFormatManager()->GetFormatCount(), before + 1);
    // 0xC5 has bits 0, 2, 6 and 7: position, colour, TEXCOORD3 and tangent.
    EXPECT_EQ(format->GetAvailableChannels(), 0xC5u);

    // Position, colour and first texture coordinate: 3 floats, 4 bytes and 2 floats.
    StaticVertexFormat gui(13);
    StaticVertexFormat flares(13);
    // Two separate holders of the same mask must end up with one shared format.
    ASSERT_EQ(gui.Get(), flares.Get());
    EXPECT_EQ(gui.Get(), GetVertexFormatManager()->GetVertexFormatForChannelMask(13));
    // The position takes 12 bytes, so the colour starts at 12; its 4 bytes put the texture
    // coordinate at 16.
    EXPECT_EQ(gui.Get()->GetChannel(kShaderChannelColor).offset, 12);
    EXPECT_EQ(gui.Get()->GetChannel(kShaderChannelTexCoord0).offset, 16);
}

TEST_F(MeshDrawPreparation, NonReadableMeshGivesUpItsCpuDataAndStillDraws)
{
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(6);
    mesh->SetIsReadable(false);
    // With a device present this uploads the geometry and then frees the CPU copy, so the draw
    // further down can only read device buffers.
    mesh->AfterLoad(0);
    EXPECT_EQ(mesh->GetVertexData().GetDataPtr(), nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 6u) << "the layout and count stay";
    EXPECT_EQ(mesh->GetIndexCount(), 0u);
    EXPECT_FALSE(mesh->IsReadable());

    MeshDrawBuffers record;
    ASSERT_TRUE(mesh->FillDrawBuffers(record, ChannelBit(kShaderChannelVertex), nullptr, 0));
    const DrawBuffersRange range = mesh->GetSubMeshForDrawing(0, false);
    device->DrawBuffers(record.indexBuffer, record.streams, record.streamCount, &range, 1, record.declaration,
                        ShaderChannelBindings());
    ASSERT_EQ(device->GetDrawnBuffers().size(), 1u);
    const TestDrawnBuffers& drawn = device->GetDrawnBuffers()[0];
    // The mesh itself reports no indices by now, so these values prove that the upload came before
    // the release.
    EXPECT_EQ(drawn.indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
    std::vector<float> positions(drawn.vertices.size() / 4);
    std::memcpy(positions.data(), drawn.vertices.data(), positions.size() * 4);
    // Six vertices at (i, 2i, -i), 18 floats in all.
    EXPECT_EQ(positions, (std::vector<float>{0, 0, 0, 1, 2, -1, 2, 4, -2, 3, 6, -3, 4, 8, -4, 5, 10, -5}));

    // Without a device nothing is uploaded, so the geometry stays.
    {
        MeshObjectPtr<Mesh> offline = MakeTriangleMesh(3);
        offline->SetIsReadable(false);
        GfxDevice* current = GetUncheckedGfxDevice();
        // The device is missing only during AfterLoad and is put back right after it, as the rest
        // of the test needs it.
        SetGfxDevice(nullptr);
        offline->AfterLoad(0);
        SetGfxDevice(current);
        EXPECT_NE(offline->GetVertexData().GetDataPtr(), nullptr);
        EXPECT_EQ(offline->GetIndexCount(), 3u);
        // The vertices stay marked, so a later upload can still send them.
        EXPECT_TRUE(offline->AreVerticesDirty());
    }

    // A readable mesh keeps its geometry.
    MeshObjectPtr<Mesh> readable = MakeTriangleMesh(3);
    readable->AfterLoad(0);
    EXPECT_NE(readable->GetVertexData().GetDataPtr(), nullptr);
    EXPECT_EQ(readable->GetIndexCount(), 3u);
}

TEST_F(MeshDrawPreparation, LayoutSnapshotDescribesTheCpuData)
{
    MeshObjectPtr<Mesh> mesh = MakeTwoStreamMesh();
    MeshVertexLayoutSnapshot snapshot;
    mesh->GetVertexLayoutSnapshot(snapshot);
    const VertexData& data = mesh->GetVertexData();
    // The snapshot points at the mesh's own block and does not copy it, so it is good only as long
    // as that block is.
    EXPECT_EQ(snapshot.data, data.GetDataPtr());
    EXPECT_EQ(snapshot.dataSize, data.GetDataSize());
    EXPECT_EQ(snapshot.vertexCount, 3u);
    EXPECT_EQ(snapshot.streams[1].offset, data.GetStream(1).offset);
    // Two-stream meshes keep the texture coordinate in stream 1, so a snapshot that took every
    // channel for stream 0 would fail here.
    EXPECT_EQ(snapshot.channels[kShaderChannelTexCoord0].stream, 1);
}

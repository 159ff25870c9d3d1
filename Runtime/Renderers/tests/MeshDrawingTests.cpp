/*
 * Checks the mesh drawing helpers against a test device that records its calls, buffer draws and
 * dynamic chunks. The tests cover the choice of submesh and index copy, matrices around immediate
 * draws, dynamic vertex chunks, render target actions, the full-screen quad, indirect draws,
 * clears and batches of render objects. They mostly note how many draws the device has seen, make
 * a call and examine what was added. Capabilities, the camera query and the clear shader source
 * are global state, which the fixture puts back after each test.
 */
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/Renderers/Mesh/tests/MeshDeviceTestSupport.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Renderers/MeshRenderObjectBatching.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Submesh 0 a triangle list, 1 a strip, 2 quads, over eight positions.
MeshObjectPtr<Mesh> MakeMeshDrawingThreeSubmeshes()
{
    MeshObjectPtr<Mesh> mesh = MeshDeviceTest::MakeTriangleMesh(8);
    // The submeshes have to exist before indices can be set on numbers 1 and 2.
    mesh->SetSubMeshCount(3, false);
    const uint16_t triangles[] = {0, 1, 2};
    const uint16_t strip[] = {1, 2, 3, 4};
    const uint16_t quads[] = {4, 5, 6, 7};
    // The own indices are 16-bit and follow one another: three of them place the strip at byte 6,
    // and its four place the quads at byte 14.
    EXPECT_TRUE(mesh->SetIndices(triangles, 3, 0, kMeshTopologyTriangles, kSetIndices16Bit));
    EXPECT_TRUE(mesh->SetIndices(strip, 4, 1, kMeshTopologyTriangleStrip, kSetIndices16Bit));
    EXPECT_TRUE(mesh->SetIndices(quads, 4, 2, kMeshTopologyQuads, kSetIndices16Bit));
    return mesh;
}

ShaderChannelBindings MeshDrawingBindings(uint32_t channels)
{
    ShaderChannelBindings bindings;
    int slot = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channels & (1u << c)) != 0)
        {
            // Slots are handed out without gaps in channel order, so two channels get slots 0 and
            // 1 wherever their bits lie.
            bindings.Bind(c, slot++);
        }
    }
    return bindings;
}

// (topology, first index byte) of each range drawn from the `from`th on.
std::vector<std::pair<int32_t, int32_t>> MeshDrawingRanges(const TestGfxDevice& device, size_t from)
{
    std::vector<std::pair<int32_t, int32_t>> ranges;
    const std::vector<TestDrawnBuffers>& drawn = device.GetDrawnBuffers();
    // Starting at a count taken earlier leaves out draws made before the call under test.
    for (size_t i = from; i < drawn.size(); ++i)
    {
        ranges.emplace_back(drawn[i].range.topology, drawn[i].range.firstIndexByte);
    }
    return ranges;
}

// A global, because the camera query is a plain function pointer and has nowhere else to keep its
// answer.
Matrix4x4f g_MeshDrawingCameraView;

bool MeshDrawingCameraQuery(Matrix4x4f& view)
{
    view = g_MeshDrawingCameraView;
    return true;
}

// The clear shader as the clear path sees it: a pass count and the passes applied.
class MeshDrawingClearShader : public ClearShaderPasses
{
public:
    int32_t GetPassCount() const override { return passCount; }

    const ShaderChannelBindings* ApplyPass(int32_t pass, const Prismark::PropertySheet* sheet) override
    {
        // Notes which pass was asked for and returns bindings for position and colour, so the
        // caller can go on to draw its quad.
        applied.push_back(pass);
        appliedSheet = sheet;
        return &bindings;
    }

    // Eight passes match the eight values of the three clear flag bits.
    int32_t passCount = 8;
    std::vector<int32_t> applied;
    const Prismark::PropertySheet* appliedSheet = nullptr;
    ShaderChannelBindings bindings =
        MeshDrawingBindings(ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor));
};

// Every render object shows the one mesh; the renderers are opaque tokens here.
class MeshDrawingObjects : public MeshRenderObjectBatching
{
public:
    RenderObjectMesh GetRenderObjectMesh(Renderer&) override
    {
        RenderObjectMesh info;
        // The renderer argument is ignored, which is what allows the tests to pass pointers that
        // lead to no renderer.
        info.mesh = mesh;
        return info;
    }

    const ShaderPropertyValues* GetCustomProperties(Renderer&) override { return nullptr; }

    Mesh* mesh = nullptr;
};

MeshDrawingClearShader* g_MeshDrawingClearShader = nullptr;
// Counts how often the source is asked, so a test can show that its answer is kept.
int g_MeshDrawingClearShaderRequests = 0;

ClearShaderPasses* MeshDrawingClearShaderSource()
{
    ++g_MeshDrawingClearShaderRequests;
    return g_MeshDrawingClearShader;
}

std::vector<ImmediateVertex> MeshDrawingImmediateVertices(const TestDrawnBuffers& drawn)
{
    // The recorded vertices are raw bytes; copying them into typed storage avoids reading them
    // through a misaligned pointer.
    std::vector<ImmediateVertex> vertices(drawn.vertices.size() / sizeof(ImmediateVertex));
    std::memcpy(vertices.data(), drawn.vertices.data(), vertices.size() * sizeof(ImmediateVertex));
    return vertices;
}
} // namespace

class MeshDrawing : public MeshDeviceTest
{
public:
    void SetUp() override
    {
        // The base comes first because the device is used on the next line.
        MeshDeviceTest::SetUp();
        device->SetCallLogging(true);
    }

    void TearDown() override
    {
        // These hooks and capabilities are process-wide. Without this, a test that stops at a
        // failed assertion would leave them changed for the next one.
        SetCurrentCameraViewQuery(nullptr);
        SetClearShaderSource(nullptr);
        GetGraphicsCaps() = saved;
        MeshDeviceTest::TearDown();
    }

    void BindHullProgram(bool bound)
    {
        // Only the hull stage is filled in. A program there is what makes the drawing helpers
        // treat tessellation as on; null turns it off again.
        ShaderStageBinding stages[kShaderTypeCount];
        stages[kShaderHull].program = bound ? &hull : nullptr;
        device->SetShadersMainThread(stages);
    }

    // Copied when the fixture is built, before SetUp and the test body, so tests may change single
    // capabilities freely.
    GfxDeviceCaps saved = GetGraphicsCaps();
    TestGpuProgram hull{"hull"};
    ShaderChannelBindings positions = MeshDrawingBindings(ChannelBit(kShaderChannelVertex));
};

// Strips and quads are kept twice, as stored and as a triangle list. Which copy is drawn depends
// on the topology and on whether a hull program is bound, and the first index byte tells the two
// apart.
TEST_F(MeshDrawing, SubmeshIndicesTopologiesAndEmptyDraws)
{
    MeshObjectPtr<Mesh> mesh = MakeMeshDrawingThreeSubmeshes();
    MeshDrawBuffers buffers;
    // Filling the draw buffers uploads the mesh, so the offsets of the copies are read only after
    // it.
    ASSERT_TRUE(mesh->FillDrawBuffers(buffers, positions.sourceMask, nullptr, 0));
    // The triangle-list copies lie behind the own indices once uploaded.
    const int32_t stripCopy = int32_t(mesh->GetSubMesh(1).triangleListFirstByte);
    const int32_t quadsCopy = int32_t(mesh->GetSubMesh(2).triangleListFirstByte);
    const int32_t quadsOwn = int32_t(mesh->GetSubMesh(2).firstByte);
    // The copies must start beyond the last submesh's own indices, or the offsets below would not
    // show which copy was drawn.
    ASSERT_GT(stripCopy, quadsOwn);

    struct Case
    {
        const char* what;
        bool tessellation;
        int32_t submesh;
        bool now; // through DrawMeshNow instead of DrawMeshWithChannelBindings
        std::vector<std::pair<int32_t, int32_t>> expected;
    };

    // Pairs are topology and first byte, with 0 for triangles, 1 for a strip and 2 for quads.
    // Without tessellation a strip is drawn as it is and quads as their triangle list; with it the
    // strip becomes a list and the quads stay. Submesh 7 of three falls back to submesh 2.
    const Case cases[] = {
        {"index past the end draws the last", false, 7, false, {{0, quadsCopy}}},
        {"strip as stored", false, 1, false, {{1, int32_t(mesh->GetSubMesh(1).firstByte)}}},
        {"strip as its triangle list for tessellation", true, 1, false, {{0, stripCopy}}},
        {"quads as stored for tessellation", true, 2, false, {{2, quadsOwn}}},
        {"DrawMeshNow with -1 draws all in order", false, -1, true, {{0, 0}, {1, 6}, {0, quadsCopy}}},
    };
    for (const Case& c : cases)
    {
        // Set for each case, so the hull program of one case does not carry over to the next.
        BindHullProgram(c.tessellation);
        const size_t from = device->GetDrawnBuffers().size();
        if (c.now)
        {
            Matrix4x4f identity;
            identity.SetIdentity();
            DrawMeshNow(positions, *mesh, identity, c.submesh, 0);
        }
        else
        {
            DrawMeshWithChannelBindings(positions, *mesh, c.submesh, nullptr);
        }
        EXPECT_EQ(MeshDrawingRanges(device.Get(), from), c.expected) << c.what;
    }
    BindHullProgram(false);

    const size_t from = device->GetDrawnBuffers().size();
    // The same -1 that draws the whole mesh in DrawMeshNow selects a single submesh here.
    DrawMeshFromBuffers(buffers, *mesh, positions, -1);
    EXPECT_EQ(MeshDrawingRanges(device.Get(), from), (std::vector<std::pair<int32_t, int32_t>>{{0, quadsCopy}}))
        << "-1 to DrawMeshFromBuffers is the last submesh";

    // Nothing to draw: a mesh without vertices, and a submesh without indices.
    MeshObjectPtr<Mesh> empty = MakeMesh();
    MeshObjectPtr<Mesh> noIndices = MakeTriangleMesh(3);
    ASSERT_TRUE(noIndices->SetIndices(nullptr, 0, 0, kMeshTopologyTriangles, kSetIndices16Bit));
    device->ClearCallLog();
    const std::string reports = CaptureReports(
        [&]
        {
            DrawMeshWithChannelBindings(positions, *empty, 0, nullptr);
            DrawMeshWithChannelBindings(positions, *noIndices, 0, nullptr);
        });
    EXPECT_EQ(device->CountCalls("DrawBuffers"), 0);
    // The one draw since the count was taken is the DrawMeshFromBuffers call above, so the two
    // empty draws added nothing, and they did so without a report.
    EXPECT_EQ(device->GetDrawnBuffers().size(), from + 1);
    EXPECT_EQ(reports, "");
}

// DrawMeshNow changes the device's view and world matrices for its draw, so both are given
// recognisable values first and must come back unchanged.
TEST_F(MeshDrawing, DrawMeshNowRestoresMatricesAndUsesTheCurrentCamera)
{
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(3);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.0f, 0.0f, -5.0f));
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    device->SetViewMatrix(view);
    device->SetWorldMatrix(world);
    Matrix4x4f object;
    // Scaling x by -1 mirrors the mesh. The matching transform type is passed along with the
    // matrix, and the device's odd-negative-scale state is checked against it.
    object.SetScale(Vector3f(-1.0f, 1.0f, 1.0f));

    DrawMeshNow(positions, *mesh, object, 0, kOddNegativeScaleTransform);
    EXPECT_TRUE(device->GetOddNegativeScale());
    EXPECT_EQ(device->GetDrawnBuffers().size(), 1u);
    // Compared byte for byte: the saved matrices must be put back as they were, not computed again
    // with rounding.
    EXPECT_EQ(std::memcmp(&device->GetViewMatrix(), &view, sizeof(view)), 0);
    EXPECT_EQ(std::memcmp(&device->GetWorldMatrix(), &world, sizeof(world)), 0);

    // With a current camera its view is the one drawn with: the world-view matrix at the draw.
    g_MeshDrawingCameraView.SetTranslate(Vector3f(0.0f, 0.0f, -9.0f));
    SetCurrentCameraViewQuery(&MeshDrawingCameraQuery);
    device->ClearCallLog();
    DrawMeshNow(positions, *mesh, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf(), 0);
    const std::vector<std::string> log = device->GetCallLog();
    // Just the first two calls matter, the view before the world; the restoring calls come later
    // in the log.
    const std::vector<std::string> matrixCalls(log.begin(), log.begin() + 2);
    EXPECT_EQ(matrixCalls, (std::vector<std::string>{"SetViewMatrix", "SetWorldMatrix"}));
    EXPECT_FALSE(device->GetOddNegativeScale()) << "transform type 0";
    // The view put back is the device's earlier one at z -5, not the camera's at -9.
    EXPECT_EQ(std::memcmp(&device->GetViewMatrix(), &view, sizeof(view)), 0);
}

// The dynamic path copies vertices straight from the mesh's block, which the cases show for a mesh
// with the default layout. Otherwise the draw goes to the mesh's own buffers.
TEST_F(MeshDrawing, ThroughDynamicVBOOnlyForTheDefaultLayout)
{
    const uint32_t mask = ChannelBit(kShaderChannelVertex);
    const uint32_t withUv = mask | ChannelBit(kShaderChannelTexCoord0);
    MeshObjectPtr<Mesh> plain = MakeTriangleMesh(6);
    // The skinned layout: positions in stream 0, texture coordinates in stream 1.
    MeshObjectPtr<Mesh> skinned = MakeTriangleMesh(3);
    // The weights are all zero, as only their presence is needed to split the layout into streams.
    const BoneInfluence weights[3] = {};
    skinned->SetBoneWeights(weights, 3);
    const std::vector<Vector2f> uvs(3, Vector2f(0.5f, 0.5f));
    skinned->SetUv(0, uvs.data(), 3);
    // The two-stream case would prove nothing if the texture coordinates lay in stream 0, so the
    // split is checked first.
    ASSERT_NE(skinned->GetVertexData().GetChannel(kShaderChannelTexCoord0).stream, 0);

    struct Case
    {
        const char* what;
        Mesh* mesh;
        uint32_t mask;
        bool ownBuffers;
        bool chunksFail;
        size_t chunks;
        size_t buffers;
    };

    // Each case expects a chunk, a buffer draw or neither. A failed chunk gives neither: the draw
    // is dropped instead of falling back to the mesh's buffers.
    const Case cases[] = {
        {"default layout: one chunk", plain.get(), mask, false, false, 1, 0},
        {"device draws meshes from their own buffers", plain.get(), mask, true, false, 0, 1},
        {"two streams: drawn from the mesh's buffers", skinned.get(), withUv, false, false, 0, 1},
        {"a failed chunk draws nothing", plain.get(), mask, false, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        // A new current device for each case starts its counts at zero, so the totals can be
        // compared directly.
        ScopedCurrentTestDevice fresh;
        fresh->SetCallLogging(true);
        fresh->SetDynamicChunksFail(c.chunksFail);
        // Emptied on both sides of the case, so declarations made for one device are not used with
        // another.
        GetVertexFormatManager()->ClearDeclarationCaches();
        GetGraphicsCaps().drawMeshesFromOwnBuffers = c.ownBuffers ? 1 : 0;
        DrawMeshThroughDynamicVBO(MeshDrawingBindings(c.mask), *c.mesh, c.mask);
        // An assertion that stops the test, since the block below reads the first chunk.
        ASSERT_EQ(fresh->GetDrawnChunks().size(), c.chunks) << c.what;
        EXPECT_EQ(fresh->GetDrawnBuffers().size(), c.buffers) << c.what;
        if (c.chunks == 1)
        {
            const TestDynamicChunk& chunk = fresh->GetDrawnChunks()[0];
            EXPECT_EQ(chunk.stride, 12u);
            EXPECT_EQ(chunk.vertexCount, 6u);
            EXPECT_EQ(chunk.topology, kPrimitiveTriangles);
            EXPECT_EQ(chunk.vertices.size(), 6u * 12u);
            // Six vertices of three floats make 6 * 12 = 72 bytes, which must equal the mesh's own
            // data.
            EXPECT_EQ(std::memcmp(chunk.vertices.data(), c.mesh->GetVertexData().GetDataPtr(), 72), 0);
            EXPECT_EQ(chunk.indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
        }
        GetVertexFormatManager()->ClearDeclarationCaches();
    }
}

TEST_F(MeshDrawing, RenderTargetsFullScreenQuadAndIndirectDraws)
{
    RenderSurfaceRef color = device->CreateRenderColorSurface(0, 64, 32, 1, 0, 2, 0, 0);
    RenderSurfaceRef other = device->CreateRenderColorSurface(0, 64, 32, 1, 0, 2, 0, 0);
    // The surface carries its actions until it is bound: store action 1 arrives as a discard, load
    // action 2 is passed on, and both are 0 again on the surface afterwards.
    color->storeAction = 1;
    color->loadAction = 2;
    SetRenderTargets(device.Get(), 1, &color, nullptr, 0, -1, 0);
    EXPECT_EQ(device->GetRenderTargets().colorDiscard[0], 1);
    EXPECT_EQ(device->GetRenderTargets().colorLoadAction[0], 2);
    EXPECT_EQ(color->storeAction, 0);
    EXPECT_EQ(color->loadAction, 0);
    // Another target in between makes the next call a new binding of the first one, now without
    // its actions.
    SetRenderTargets(device.Get(), 1, &other, nullptr, 0, -1, 0);
    SetRenderTargets(device.Get(), 1, &color, nullptr, 0, -1, 0);
    EXPECT_EQ(device->GetRenderTargets().color[0], color);
    EXPECT_EQ(device->GetRenderTargets().colorDiscard[0], 0) << "the action held for one binding";

    device->ClearCallLog();
    DrawFullScreenQuad(device.Get(), positions, true, 0.75f, 0.5f);
    ASSERT_EQ(device->GetDrawnBuffers().size(), 1u);
    const std::vector<ImmediateVertex> quad = MeshDrawingImmediateVertices(device->GetDrawnBuffers()[0]);
    ASSERT_EQ(quad.size(), 4u);
    // Each row is x, y, u, v. The texture is cut to 0.75 across and 0.5 up and is upside down: v
    // is 0.5 along the bottom edge and 0 along the top.
    const float corners[4][4] = {{0, 0, 0, 0.5f}, {0, 1, 0, 0}, {1, 1, 0.75f, 0}, {1, 0, 0.75f, 0.5f}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(quad[i].position, Vector3f(corners[i][0], corners[i][1], 0.1f)) << i;
        EXPECT_EQ(quad[i].texCoords[0].x, corners[i][2]) << i;
        EXPECT_EQ(quad[i].texCoords[0].y, corners[i][3]) << i;
        EXPECT_EQ(quad[i].color, Vector4f(1, 1, 1, 1));
    }

    ComputeBuffer arguments(4, 4, 256);
    ComputeBuffer released(4, 4, 256);
    // A released buffer is still an object but holds nothing on the device; it must be refused
    // with the same report as a null one.
    released.Release();
    // Indirect draw support alone is not enough: with compute shaders missing the call is refused
    // before it looks at the buffer.
    GetGraphicsCaps().hasComputeShaders = 0;
    GetGraphicsCaps().hasIndirectDraw = 1;
    EXPECT_NE(CaptureReports([&] { DrawProceduralIndirect(0, &arguments, 0); })
                  .find("Can't do indirect Graphics.DrawProcedural"),
              std::string::npos);
    GetGraphicsCaps().hasComputeShaders = 1;
    EXPECT_NE(CaptureReports([&] { DrawProceduralIndirect(0, &released, 0); })
                  .find("Graphics.DrawProcedural with invalid buffer"),
              std::string::npos);
    EXPECT_NE(CaptureReports([&] { DrawProceduralIndirect(0, nullptr, 0); })
                  .find("Graphics.DrawProcedural with invalid buffer"),
              std::string::npos);
    // None of the three refused calls may have reached the device.
    EXPECT_EQ(device->CountCalls("DrawNullGeometryIndirect"), 0);
    // Taken as a copy, because the statistics read after the draw are a reference to the live
    // ones.
    const GfxDeviceStats::DrawStats before = device->GetFrameStats().m_Draw;
    EXPECT_EQ(CaptureReports([&] { DrawProceduralIndirect(3, &arguments, 16); }), "");
    EXPECT_EQ(device->CountCalls("DrawNullGeometryIndirect"), 1);
    const GfxDeviceStats::DrawStats& after = device->GetFrameStats().m_Draw;
    EXPECT_EQ(after.drawCalls, before.drawCalls + 1);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(after.drawCounters[i], before.drawCounters[i] + 1) << i;
    }
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(other);
}

// A viewport covering the whole target is cleared by the device itself; a partial one needs a quad
// drawn with a clear shader pass, unless the device can clear any viewport.
TEST_F(MeshDrawing, ClearsByTheDeviceOrByAQuadOverTheViewport)
{
    MeshDrawingClearShader shader;
    g_MeshDrawingClearShader = &shader;
    g_MeshDrawingClearShaderRequests = 0;
    SetClearShaderSource(&MeshDrawingClearShaderSource);
    RenderSurfaceRef target = device->CreateRenderColorSurface(0, 64, 32, 1, 0, 2, 0, 0);
    SetRenderTargets(device.Get(), 1, &target, nullptr, 0, -1, 0);
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};

    const int32_t whole[4] = {0, 0, 64, 32};
    device->SetViewport(whole);
    device->ClearCallLog();
    ClearRenderTarget(7, color, 1.0f, 3, nullptr);
    // The logged text holds the flags, the four colour values, the depth and the stencil value, so
    // one match checks all of them.
    EXPECT_EQ(device->CountCalls("Clear 7 0.25 0.5 0.75 1 1 3"), 1);
    EXPECT_TRUE(shader.applied.empty());

    // Half of the 64 wide target, which is enough to send the clear down the quad path.
    const int32_t left[4] = {0, 0, 32, 32};
    device->SetViewport(left);
    // Wireframe and both matrices are given values of their own, so the test can see that the quad
    // path puts them back.
    device->SetWireframe(true);
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 2.0f, 0.1f, 10.0f);
    device->SetProjectionMatrix(projection);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.0f, 0.0f, -5.0f));
    device->SetViewMatrix(view);
    device->ClearCallLog();
    ClearRenderTarget(13, color, 1.0f, 0, nullptr);
    EXPECT_EQ(device->CountCalls("Clear"), 0);
    // 13 is binary 1101; its low three bits are 101, so pass 5 is applied.
    EXPECT_EQ(shader.applied, std::vector<int32_t>{5}) << "pass (flags AND 7)";
    ASSERT_EQ(device->GetDrawnBuffers().size(), 1u);
    const std::vector<ImmediateVertex> quad = MeshDrawingImmediateVertices(device->GetDrawnBuffers()[0]);
    ASSERT_EQ(quad.size(), 4u);
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        // A clear depth of 1 places the quad at z -100, the far end of the -1 to 100 range that
        // the full-screen projection spans.
        EXPECT_EQ(quad[i].position, Vector3f(corners[i][0], corners[i][1], -100.0f)) << i;
        EXPECT_EQ(quad[i].color, Vector4f(0.25f, 0.5f, 0.75f, 1.0f));
    }
    // Wireframe off around the draw and back on; the unit-square projection loaded, then restored.
    const std::vector<std::string>& log = device->GetCallLog();
    std::vector<std::string> wireframe;
    for (const std::string& entry : log)
    {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        if (entry.rfind("SetWireframe", 0) == 0)
        {
            wireframe.push_back(entry);
        }
    }
    EXPECT_EQ(wireframe, (std::vector<std::string>{"SetWireframe 0", "SetWireframe 1"}));
    EXPECT_TRUE(device->GetWireframe());
    EXPECT_EQ(std::memcmp(&device->GetProjectionMatrix(), &projection, sizeof(projection)), 0);
    EXPECT_EQ(std::memcmp(&device->GetViewMatrix(), &view, sizeof(view)), 0);
    {
        DeviceMatrixScope scope(device.Get());
        LoadFullScreenOrthoMatrix(0, device.Get(), -1.0f, 100.0f);
        Matrix4x4f ortho;
        // The unit square with the same depth range must give the same projection byte for byte,
        // together with an identity view.
        ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        EXPECT_EQ(std::memcmp(&device->GetProjectionMatrix(), &ortho, sizeof(ortho)), 0);
        EXPECT_TRUE(device->GetViewMatrix().IsIdentity());
    }

    // With the any-viewport capability the device clears; a subshader of 7 passes draws nothing.
    GetGraphicsCaps().hasClearAnyViewport = 1;
    device->ClearCallLog();
    ClearRenderTarget(1, color, 1.0f, 0, nullptr);
    EXPECT_EQ(device->CountCalls("Clear"), 1);
    GetGraphicsCaps().hasClearAnyViewport = 0;
    // Flags 1 would need only pass 1, which seven passes include. Nothing is drawn all the same,
    // because the number of passes is checked as a whole.
    shader.passCount = 7;
    const size_t drawn = device->GetDrawnBuffers().size();
    ClearRenderTarget(1, color, 1.0f, 0, nullptr);
    EXPECT_EQ(device->GetDrawnBuffers().size(), drawn);
    EXPECT_EQ(shader.applied.size(), 1u);
    // The pointer from the first request is kept for later clears, so the changed pass count is
    // seen because it was set on that same shader object.
    EXPECT_EQ(g_MeshDrawingClearShaderRequests, 1) << "the clear shader is taken once";
    device->SetWireframe(false);
    device->DestroyRenderSurface(target);
    // The shader is a local of this test, so the global must not point to it any longer.
    g_MeshDrawingClearShader = nullptr;
}

// Both ways of drawing a run of render objects end in the mesh drawing helpers: one buffer draw
// for each object, or a single chunk that merges them.
TEST_F(MeshDrawing, RenderObjectsReachTheMeshDrawingHelpers)
{
    MeshObjectPtr<Mesh> mesh = MakeMeshDrawingThreeSubmeshes();
    MeshDrawingObjects objects;
    objects.mesh = mesh.get();
    // Kept so the process-wide batching interface can be put back at the end.
    RenderObjectBatching* previous = GetRenderObjectBatching();
    SetRenderObjectBatching(&objects);
    int token = 0;
    BatchRenderObject drawn[2];
    for (BatchRenderObject& object : drawn)
    {
        object.worldMatrix.SetIdentity();
        // Only the address of the token is used. It is not a renderer and must not be read through
        // this pointer.
        object.renderer = reinterpret_cast<Renderer*>(&token);
        object.submeshIndex = 1;
    }
    BatchRenderRun run;
    run.objects = drawn;
    run.count = 2;

    // One by one: the strip submesh as its triangle-list copy while a tessellation stage is bound.
    BindHullProgram(true);
    size_t from = device->GetDrawnBuffers().size();
    RenderObjectsDynamicBatched(run, positions);
    const int32_t stripCopy = int32_t(mesh->GetSubMesh(1).triangleListFirstByte);
    // Two objects give two draws, both from the strip's triangle-list copy and not from the strip
    // itself.
    EXPECT_EQ(MeshDrawingRanges(device.Get(), from),
              (std::vector<std::pair<int32_t, int32_t>>{{0, stripCopy}, {0, stripCopy}}));
    BindHullProgram(false);

    // Merged: the mesh's vertices come from its own block.
    run.dynamicBatching = true;
    // Switched to the submesh stored as a triangle list before the objects are merged.
    drawn[0].submeshIndex = 0;
    drawn[1].submeshIndex = 0;
    from = device->GetDrawnChunks().size();
    RenderObjectsDynamicBatched(run, positions);
    // One chunk for both objects: three vertices from each make six.
    ASSERT_EQ(device->GetDrawnChunks().size(), from + 1);
    const TestDynamicChunk& chunk = device->GetDrawnChunks().back();
    EXPECT_EQ(chunk.vertexCount, 6u);
    std::vector<float> values(18);
    std::memcpy(values.data(), chunk.vertices.data(), values.size() * sizeof(float));
    // Vertex i of the test mesh lies at (i, 2i, -i). With identity world matrices the three
    // positions appear unchanged, once for each object: 6 * 3 = 18 floats.
    EXPECT_EQ(values, (std::vector<float>{0, 0, 0, 1, 2, -1, 2, 4, -2, 0, 0, 0, 1, 2, -1, 2, 4, -2}));
    SetRenderObjectBatching(previous);
}

// Meshes drawn by the OpenGL ES device on the headless Mesa context, pixels read back.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/OpenGLES/BufferPoolGLES.h"
#include "Runtime/GfxDevice/OpenGLES/DrawBufferGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Renderers/Billboard/BillboardAsset.h"
#include "Runtime/Renderers/Billboard/BillboardBatchManager.h"
#include "Runtime/Renderers/Intermediate/IntermediateRenderer.h"
#include "Runtime/Renderers/Mesh/VertexFormat.h"
#include "Runtime/Renderers/Mesh/tests/MeshTestSupport.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Renderers/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/tests/RendererTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Positions straight to clip space; the colour is the first texture coordinate, or plain red.
const char* const kMeshMesaProgram =
    "!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\nin highp vec2 _glesMultiTexCoord0;\n"
    "out highp vec2 uv;\n"
    "void main() { uv = _glesMultiTexCoord0; gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in highp vec2 uv;\nout lowp vec4 o;\n"
    "void main() { o = vec4(1.0, uv, 1.0); }\n"
    "#endif\n";

// The device on the suite's 16 x 16 context, drawing into its back buffer.
class MeshMesaTest : public GlesTest
{
protected:
    // The context from the base class has to exist before the device is made, and the device has
    // to be installed before a program can be created on it. A failed ASSERT here skips the test
    // body, but TearDown still runs.
    void SetUp() override
    {
        GlesTest::SetUp();
        CaptureReports([&] { m_Device = std::make_unique<GfxDeviceGLES30>(); });
        // Kept so that TearDown can put back whatever device was installed before.
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(m_Device.get());
        SetRealGfxDevice(m_Device.get());
        // The manager outlives a single test, so vertex declarations cached while another device
        // was installed must not be used with this one.
        GetVertexFormatManager()->ClearDeclarationCaches();
        m_Device->InvalidateState();
        const int32_t viewport[4] = {0, 0, kSize, kSize};
        m_Device->SetViewport(viewport);
        // Without culling the winding of a triangle does not matter, so the tests can check
        // coverage alone.
        RasterStateDesc noCull;
        noCull.cullMode = kCullOff;
        m_Device->SetRasterState(m_Device->CreateRasterState(noCull));
        RegisterGlslProgramCreatorGLES();
        // Reports made while the program is built go into the log, which the checks below print if
        // there is no usable program.
        const std::string log =
            CaptureReports([&] { m_Program.reset(m_Device->CreateGpuProgram(kMeshMesaProgram, m_Output)); });
        ASSERT_NE(m_Program, nullptr) << log;
        ASSERT_TRUE(m_Program->IsSupported()) << log;
        ShaderStageBinding stages[kShaderTypeCount];
        // One program object holds both the vertex and the fragment part, so it is bound at the
        // vertex stage alone. The binding points into m_Program and m_Output, which therefore have
        // to stay alive until TearDown unbinds them.
        stages[kShaderVertex].program = m_Program.get();
        stages[kShaderVertex].parameters = m_Output.parameters.get();
        m_Device->SetShadersThreadable(stages);
    }

    // Undoes SetUp from the inside out: unbind the program, destroy it, drop the cached
    // declarations, uninstall the device and only then destroy it. Destroying the device earlier
    // would leave the global pointers dangling.
    void TearDown() override
    {
        ShaderStageBinding none[kShaderTypeCount];
        m_Device->SetShadersThreadable(none);
        m_Program.reset();
        GetVertexFormatManager()->ClearDeclarationCaches();
        SetGfxDevice(m_Previous);
        SetRealGfxDevice(nullptr);
        m_Device.reset();
    }

    // Valid once SetUp has built the program. The reference points into m_Output, so it must not
    // be kept beyond the test.
    const ShaderChannelBindings& Bindings() const { return *m_Output.channelBindings; }

    void Clear()
    {
        // Alpha is zero as well, so a pixel that no draw touched reads 0 in all four channels.
        const float black[4] = {0, 0, 0, 0};
        m_Device->Clear(kClearColor, black, 1.0f, 0);
    }

    // Fills the record for what the program reads and draws the submesh.
    void DrawMesh(Mesh& mesh, uint32_t submesh, bool stripsAsTriangles)
    {
        // The source mask tells the mesh which channels the program reads. A failed ASSERT leaves
        // this helper but not the test that called it, which then sees the cleared target.
        MeshDrawBuffers record;
        ASSERT_TRUE(mesh.FillDrawBuffers(record, Bindings().sourceMask, nullptr, 0));
        // With stripsAsTriangles set, a strip is drawn from its triangle list copy. Otherwise its
        // own indices are used.
        const DrawBuffersRange range = mesh.GetSubMeshForDrawing(submesh, stripsAsTriangles);
        m_Device->DrawBuffers(record.indexBuffer, record.streams, record.streamCount, &range, 1, record.declaration,
                              Bindings());
    }

    // Returns 16 * 16 * 4 = 1024 bytes without padding between rows, so pixel (x, y) starts at (y
    // * 16 + x) * 4. Row 0 is the bottom of the target. The image only borrows the vector's
    // memory.
    std::vector<uint8_t> ReadTarget()
    {
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        GfxReadbackImage image;
        image.pixels = pixels.data();
        image.width = kSize;
        image.height = kSize;
        image.rowBytes = kSize * 4;
        EXPECT_TRUE(m_Device->ReadbackImage(0, 0, kSize, kSize, image));
        return pixels;
    }

    GfxDevice* m_Previous = nullptr;
    std::unique_ptr<GfxDeviceGLES> m_Device;
    std::unique_ptr<GpuProgram> m_Program;
    ProgramBuildResult m_Output;
};

// A strip over the left half of the target (x from -1 to 0): its diagonal passes through no pixel
// centre, so the two triangles cover exactly the eight left columns.
MeshObjectPtr<Mesh> MakeLeftHalfStrip()
{
    MeshObjectPtr<Mesh> mesh = MakeMesh();
    // The shared edge runs from (0, -1) to (-1, 1), in pixels from (8, 0) to (0, 16), so it
    // crosses row y at x = 8 - (y + 0.5) / 2. That gives 7.75, 7.25, 6.75 and so on, while pixel
    // centres lie at .5.
    const Vector3f positions[4] = {{-1, -1, 0}, {0, -1, 0}, {-1, 1, 0}, {0, 1, 0}};
    mesh->SetVertices(positions, 4);
    const uint16_t strip[4] = {0, 1, 2, 3};
    EXPECT_TRUE(mesh->SetIndices(strip, 4, 0, kMeshTopologyTriangleStrip, kSetIndices16Bit));
    return mesh;
}

// The array reference fixes the colour at exactly four bytes and lets a caller write it as a
// braced list. Pixels in columns 8 to 15 must be zero in all channels, which catches a triangle
// that reaches too far.
void ExpectLeftHalfOnly(const std::vector<uint8_t>& pixels, const uint8_t (&inside)[4])
{
    const int size = GlesTestContext::kSize;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            const uint8_t* pixel = &pixels[size_t(y * size + x) * 4];
            const bool covered = x < size / 2;
            for (int channel = 0; channel < 4; ++channel)
            {
                // ASSERT stops at the first wrong channel; otherwise one bad draw could print up
                // to 1024 failures.
                ASSERT_EQ(pixel[channel], covered ? inside[channel] : 0);
            }
        }
    }
}
} // namespace

// Draws the same four vertices in three ways, as a triangle list, as a strip and through an
// intermediate renderer, and expects identical coverage.
TEST_F(MeshMesaTest, StripDrawnThroughItsTriangleListCopyCoversBothTrianglesOnly)
{
    MeshObjectPtr<Mesh> mesh = MakeLeftHalfStrip();
    mesh->UploadBuffers();
    const DrawBuffersRange range = mesh->GetSubMeshForDrawing(0, true);
    EXPECT_EQ(range.topology, kMeshTopologyTriangles);
    // The list copy follows the strip in the index buffer. Four 16-bit indices take 8 bytes, and
    // the strip's two triangles need six list indices.
    EXPECT_EQ(range.firstIndexByte, 8);
    EXPECT_EQ(range.indexCount, 6);

    // Without texture coordinates the program reads the default stream's zeros.
    Clear();
    DrawMesh(*mesh, 0, true);
    ExpectLeftHalfOnly(ReadTarget(), {255, 0, 0, 255});

    // The same strip drawn as a strip, and through a one-frame renderer, gives the same pixels.
    Clear();
    DrawMesh(*mesh, 0, false);
    ExpectLeftHalfOnly(ReadTarget(), {255, 0, 0, 255});

    Matrix4x4f identity;
    identity.SetIdentity();
    IntermediateRendererList list;
    MeshIntermediateRenderer* renderer =
        MeshIntermediateRenderer::Create(identity, mesh.get(), 0, 0, 0, false, 0, &list);
    ASSERT_NE(renderer, nullptr);
    Clear();
    renderer->Render(0, Bindings());
    ExpectLeftHalfOnly(ReadTarget(), {255, 0, 0, 255});
    // The list is cleared while the mesh and the device used by its renderer still exist.
    list.Clear(0);
}

// Draws one mesh that keeps its data in memory and one that gives it up on load, then compares the
// two images. The first image serves as the reference, so no colours have to be worked out by
// hand.
TEST_F(MeshMesaTest, NonReadableMeshDrawsTheSamePixelsFromItsDeviceBuffersAfterLoad)
{
    // Two triangle-list triangles with texture coordinates, so the colours vary over the target.
    const Vector3f positions[6] = {{-1, -1, 0},       {1, -1, 0}, {-1, 0.75f, 0},
                                   {0.25f, 0.25f, 0}, {1, 1, 0},  {-0.5f, 1, 0}};
    const Vector2f uvs[6] = {{0, 0}, {1, 0}, {0, 1}, {0.5f, 0.25f}, {1, 1}, {0.25f, 0.75f}};
    const uint16_t triangles[6] = {0, 1, 2, 3, 4, 5};
    // Both meshes come from the same arrays, so the readable flag is the only difference between
    // them.
    auto makeMesh = [&]
    {
        MeshObjectPtr<Mesh> mesh = MakeMesh();
        mesh->SetVertices(positions, 6);
        mesh->SetUv(0, uvs, 6);
        mesh->SetTriangles(triangles, 6, 0, kMeshTopologyTriangles);
        return mesh;
    };

    MeshObjectPtr<Mesh> readable = makeMesh();
    readable->AfterLoad(0);
    ASSERT_NE(readable->GetVertexData().GetDataPtr(), nullptr);
    Clear();
    DrawMesh(*readable, 0, false);
    const std::vector<uint8_t> expected = ReadTarget();
    // Guards the final comparison: two empty images would also be equal. The triangles cover 1.75
    // and 0.5625 of the target's clip area of 4, about 148 of 256 pixels, so both limits leave
    // plenty of room.
    size_t lit = 0;
    for (size_t pixel = 0; pixel < expected.size(); pixel += 4)
    {
        // The program writes full red wherever it draws, so the red byte alone tells whether a
        // pixel was covered.
        lit += expected[pixel] == 255 ? 1 : 0;
    }
    EXPECT_GT(lit, 40u) << "the two triangles cover a good part of the target";
    EXPECT_LT(lit, size_t(GlesTestContext::kSize * GlesTestContext::kSize));

    MeshObjectPtr<Mesh> gpuOnly = makeMesh();
    // The flag has to be set before AfterLoad, which is the step that drops the memory copy.
    gpuOnly->SetIsReadable(false);
    gpuOnly->AfterLoad(0);
    // Neither vertices nor indices are left in memory, so the draw below can succeed only from the
    // device's buffers.
    EXPECT_EQ(gpuOnly->GetVertexData().GetDataPtr(), nullptr);
    EXPECT_EQ(gpuOnly->GetIndexCount(), 0u);
    Clear();
    DrawMesh(*gpuOnly, 0, false);
    EXPECT_EQ(ReadTarget(), expected);
}

namespace
{
// Draws in the vertex colour with the unit square mapped onto the viewport, as the clear shader's
// passes do under their orthographic projection.
const char* const kMeshMesaClearProgram =
    "!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\nin lowp vec4 _glesColor;\nout lowp vec4 c;\n"
    "void main() { c = _glesColor; gl_Position = vec4(_glesVertex.xy * 2.0 - 1.0, 0.0, 1.0); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in lowp vec4 c;\nout lowp vec4 o;\nvoid main() { o = c; }\n"
    "#endif\n";

// Each channel a program reads, shown as the colour.
const char* const kMeshMesaNormalProgram =
    "!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\nin lowp vec3 _glesNormal;\nout lowp vec3 n;\n"
    "void main() { n = _glesNormal; gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in lowp vec3 n;\nout lowp vec4 o;\nvoid main() { o = vec4(n, 1.0); }\n"
    "#endif\n";

// Reads the second coordinate set and not the first, so drawing a mesh that has only the first
// shows what is supplied in its place.
const char* const kMeshMesaTexCoord1Program =
    "!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\nin highp vec2 _glesMultiTexCoord1;\nout highp vec2 uv;\n"
    "void main() { uv = _glesMultiTexCoord1; gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in highp vec2 uv;\nout lowp vec4 o;\nvoid main() { o = vec4(1.0, uv, 1.0); }\n"
    "#endif\n";

// Eight passes that all bind the program, as the clear path sees the clear shader.
class MeshMesaClearPasses : public ClearShaderPasses
{
public:
    int32_t GetPassCount() const override { return 8; }

    // Binds the same program whatever the pass is and records the number, which lets a test see
    // which pass was chosen. The property sheet is not used.
    const ShaderChannelBindings* ApplyPass(int32_t pass, const Prismark::PropertySheet*) override
    {
        lastPass = pass;
        ShaderStageBinding stages[kShaderTypeCount];
        stages[kShaderVertex].program = program;
        stages[kShaderVertex].parameters = output->parameters.get();
        device->SetShadersThreadable(stages);
        return output->channelBindings.get();
    }

    // The pointers are borrowed. The test sets all three before installing the source and keeps
    // their targets alive until it is removed.
    GfxDeviceGLES* device = nullptr;
    GpuProgram* program = nullptr;
    const ProgramBuildResult* output = nullptr;
    // -1 means that no pass has been applied, since real passes start at 0.
    int32_t lastPass = -1;
};

// The clear code takes a plain function, which cannot carry an object with it, so the current
// passes are handed over through this pointer.
MeshMesaClearPasses* g_MeshMesaClearPasses = nullptr;

ClearShaderPasses* MeshMesaClearPassesSource()
{
    return g_MeshMesaClearPasses;
}
} // namespace

// A clear covers the viewport. When that is only part of the target, the clear is drawn with a
// pass of the clear shader; when it is the whole target, the device does it without a pass.
TEST_F(MeshMesaTest, ClearOfTheLeftHalfLeavesTheRightHalfUntouched)
{
    ProgramBuildResult output;
    std::unique_ptr<GpuProgram> program;
    const std::string log =
        CaptureReports([&] { program.reset(m_Device->CreateGpuProgram(kMeshMesaClearProgram, output)); });
    ASSERT_NE(program, nullptr) << log;
    MeshMesaClearPasses passes;
    passes.device = m_Device.get();
    passes.program = program.get();
    passes.output = &output;
    g_MeshMesaClearPasses = &passes;
    SetClearShaderSource(&MeshMesaClearPassesSource);

    // Blackens the whole target while the viewport is still full size, so green on the right could
    // come only from the clear under test.
    Clear();
    const int32_t left[4] = {0, 0, kSize / 2, kSize};
    m_Device->SetViewport(left);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ClearRenderTarget(kClearColor, green, 1.0f, 0, nullptr);
    // A clear of colour alone uses pass 1 of the eight.
    EXPECT_EQ(passes.lastPass, 1);
    const int32_t whole[4] = {0, 0, kSize, kSize};
    m_Device->SetViewport(whole);
    ExpectLeftHalfOnly(ReadTarget(), {0, 255, 0, 255});

    // Over the whole target the device clears by itself.
    passes.lastPass = -1;
    ClearRenderTarget(kClearColor, green, 1.0f, 0, nullptr);
    EXPECT_EQ(passes.lastPass, -1);
    // The last pixel starts at byte 1020 with red, so 1024 - 3 = 1021 is its green byte.
    EXPECT_EQ(ReadTarget()[size_t(kSize * kSize * 4 - 3)], 255) << "the last pixel is green";

    // The passes and the program are locals of this test. The source and the shader binding must
    // be removed before they go out of scope, and TearDown would come too late for that.
    SetClearShaderSource(nullptr);
    g_MeshMesaClearPasses = nullptr;
    ShaderStageBinding none[kShaderTypeCount];
    m_Device->SetShadersThreadable(none);
}

// The mesh has positions and one coordinate set. Each program asks for a channel that is absent,
// and the colour shows which data was fed to it.
TEST_F(MeshMesaTest, MissingChannelsReadTheDefaultStreamOrTheLowerTexCoord)
{
    MeshObjectPtr<Mesh> mesh = MakeLeftHalfStrip();
    // All four vertices carry the same pair, so interpolation gives one flat colour that can be
    // compared exactly.
    const Vector2f uvs[4] = {{0, 1}, {0, 1}, {0, 1}, {0, 1}};
    mesh->SetUv(0, uvs, 4);

    const struct
    {
        const char* program;
        uint8_t expected[4];
    } cases[] = {
        {kMeshMesaNormalProgram, {0, 0, 255, 255}},      // normal (0, 0, 1) from the default stream
        {kMeshMesaTexCoord1Program, {255, 0, 255, 255}}, // TEXCOORD1 reads TEXCOORD's (0, 1)
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.program);
        ProgramBuildResult output;
        std::unique_ptr<GpuProgram> program;
        const std::string log = CaptureReports([&] { program.reset(m_Device->CreateGpuProgram(c.program, output)); });
        ASSERT_NE(program, nullptr) << log;
        ShaderStageBinding stages[kShaderTypeCount];
        stages[kShaderVertex].program = program.get();
        stages[kShaderVertex].parameters = output.parameters.get();
        m_Device->SetShadersThreadable(stages);
        Clear();
        // Goes through the shared drawing function with the bindings of this case's own program.
        // The fixture's DrawMesh would use those of the program made in SetUp.
        DrawMeshWithChannelBindings(*output.channelBindings, *mesh, 0, nullptr);
        ExpectLeftHalfOnly(ReadTarget(), c.expected);
        // The program is destroyed at the end of each round, so it is unbound first.
        ShaderStageBinding none[kShaderTypeCount];
        m_Device->SetShadersThreadable(none);
    }
}

// The bind pose fills the left half and the skinned pose the right half. A draw that used the
// mesh's own vertices would therefore light exactly the wrong half.
TEST_F(MeshMesaTest, SkinnedQuadDrawsAtItsSkinnedPositionNotItsBindPose)
{
    // The left-half quad, every vertex fully on bone 1, which moves right by one clip unit.
    MeshObjectPtr<Mesh> mesh = MakeMesh();
    const Vector3f positions[4] = {{-1, -1, 0}, {0, -1, 0}, {-1, 1, 0}, {0, 1, 0}};
    mesh->SetVertices(positions, 4);
    const uint16_t triangles[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(mesh->SetTriangles(triangles, 6, 0, kMeshTopologyTriangles));
    Matrix4x4f poses[2];
    // With identity bind poses a bone's own transform is all that moves a vertex.
    poses[0].SetIdentity();
    poses[1].SetIdentity();
    mesh->SetBindPoses(poses, 2);
    BoneInfluence weights[4];
    for (BoneInfluence& weight : weights)
    {
        weight.weight[0] = 1.0f;
        weight.boneIndex[0] = 1;
    }
    mesh->SetBoneWeights(weights, 4);
    {
        // The inner scope ends the test objects, the renderer among them, before the mesh is
        // released.
        RendererTestObjects objects;
        Vorla::GameObject& still = objects.Make(true);
        Vorla::GameObject& moved = objects.Make(true);
        RendererTestObjects::TransformOf(*moved.GetTransform()).SetLocalPosition(Vector3f(1, 0, 0));
        auto& renderer =
            static_cast<SkinnedMeshRenderer&>(objects.Add(objects.Make(true), SkinnedMeshRenderer::kClassID));
        dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
        // The order of this array gives the bone indices: 0 is the object that stays, 1 the one
        // that moved.
        bones.push_back(PPtr<Transform>(still.GetTransform()->GetInstanceID()));
        bones.push_back(PPtr<Transform>(moved.GetTransform()->GetInstanceID()));
        renderer.SetBones(bones);
        renderer.SetQuality(1);
        renderer.SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        renderer.BecameVisible();
        // Skinning has to run before Render, which draws the vertices it produced.
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
        Clear();
        renderer.Render(0, Bindings());
        const std::vector<uint8_t> pixels = ReadTarget();
        int skinnedCovered = 0;
        int bindPoseCovered = 0;
        for (int y = 0; y < kSize; ++y)
        {
            for (int x = 0; x < kSize; ++x)
            {
                const bool lit = pixels[size_t(y * kSize + x) * 4] != 0;
                (x < kSize / 2 ? bindPoseCovered : skinnedCovered) += lit ? 1 : 0;
            }
        }
        // The x range -1 to 0 moves to 0 to 1, so all 128 pixels of the right half are lit and
        // none on the left. The program ignores object matrices, so the shift can come only from
        // skinning.
        EXPECT_EQ(skinnedCovered, kSize * kSize / 2);
        EXPECT_EQ(bindPoseCovered, 0);
    }
}

// Skins the same renderer twice, first on the graphics device and then on the processor, and
// compares the twelve position floats. Nothing is drawn; the device's result is read straight from
// its vertex buffer.
TEST_F(MeshMesaTest, SkinningOnTheGraphicsProcessorFillsTheVertexBufferLikeTheProcessor)
{
    if (GetGraphicsCaps().hasGPUSkinning == 0)
    {
        GTEST_SKIP() << "the device cannot skin";
    }
    // The choice of skinning path depends on the player settings, so a settings object with the
    // option on takes the manager slot for this test.
    auto* settings = static_cast<PlayerSettings*>(CreateObjectByClassID(PlayerSettings::kClassID, 0, kMemBaseObject));
    settings->gpuSkinning = true;
    GameManager* previous = GetManagerBySlot(kPlayerSettingsSlot);
    SetManagerBySlot(kPlayerSettingsSlot, settings);
    MeshObjectPtr<Mesh> mesh = MakeMesh();
    const Vector3f positions[4] = {{-1, -1, 0}, {0, -1, 0}, {-1, 1, 0}, {0, 1, 0}};
    mesh->SetVertices(positions, 4);
    const uint16_t triangles[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(mesh->SetTriangles(triangles, 6, 0, kMeshTopologyTriangles));
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetIdentity();
    // Bone 1 gets a bind pose that is not the identity, so a path that ignored bind poses would
    // differ. Together with the bone's own position it moves a point by (0.5, 0.25 - 0.5) = (0.5,
    // -0.25).
    poses[1].Get(1, 3) = -0.5f;
    mesh->SetBindPoses(poses, 2);
    BoneInfluence weights[4];
    for (int i = 0; i < 4; ++i)
    {
        // The two weights add up to 1 and differ per vertex. Vertex 0 follows bone 1 fully and
        // goes from (-1, -1) to (-0.5, -1.25); vertex 3 follows it by a quarter and goes from (0,
        // 1) to (0.125, 0.9375).
        weights[i].weight[0] = 0.25f * float(i);
        weights[i].weight[1] = 1.0f - 0.25f * float(i);
        weights[i].boneIndex[0] = 0;
        weights[i].boneIndex[1] = 1;
    }
    mesh->SetBoneWeights(weights, 4);
    std::vector<float> expected;
    std::vector<float> got;
    {
        RendererTestObjects objects;
        Vorla::GameObject& still = objects.Make(true);
        Vorla::GameObject& moved = objects.Make(true);
        RendererTestObjects::TransformOf(*moved.GetTransform()).SetLocalPosition(Vector3f(0.5f, 0.25f, 0));
        auto& renderer =
            static_cast<SkinnedMeshRenderer&>(objects.Add(objects.Make(true), SkinnedMeshRenderer::kClassID));
        dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
        bones.push_back(PPtr<Transform>(still.GetTransform()->GetInstanceID()));
        bones.push_back(PPtr<Transform>(moved.GetTransform()->GetInstanceID()));
        renderer.SetBones(bones);
        renderer.SetQuality(2);
        renderer.AfterLoad(0);
        renderer.SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        renderer.BecameVisible();
        // The counter may already be above zero, so the check is on its increase. Without it, a
        // fall back to the processor would compare that path with itself and pass.
        const int skinnedBefore = m_Device->GetFrameStats().m_SkinnedMeshes;
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
        EXPECT_EQ(m_Device->GetFrameStats().m_SkinnedMeshes, skinnedBefore + 1) << "skinned on the GPU";
        ASSERT_NE(renderer.GetVertexBuffer(), nullptr);
        // The casts hold because the fixture's device is the OpenGL ES one, which makes its vertex
        // buffers of this type.
        const DataBufferGLES* storage = static_cast<VertexBufferGLES*>(renderer.GetVertexBuffer())->GetDataBuffer();
        ASSERT_NE(storage, nullptr);
        // Four vertices of three floats are 12 floats or 48 bytes. The value -99 lies far from any
        // expected position, so a mapping that fails shows up as a mismatch.
        got.assign(12, -99.0f);
        // The copy-read target is separate from the vertex and index buffer targets, so reading
        // here does not disturb the bindings used for drawing.
        gGles.glBindBuffer(GL_COPY_READ_BUFFER, storage->GetName());
        if (const void* mapped = gGles.glMapBufferRange(GL_COPY_READ_BUFFER, 0, 48, GL_MAP_READ_BIT))
        {
            std::memcpy(got.data(), mapped, 48);
            gGles.glUnmapBuffer(GL_COPY_READ_BUFFER);
        }
        gGles.glBindBuffer(GL_COPY_READ_BUFFER, 0);
        // The flags send the result to memory and leave the renderer's vertex buffer in place. The
        // bones have not moved since, so both paths work from the same pose.
        SkinningJob* job = PrepareSkin(renderer, kSkinKeepVertexBuffer | kSkinToProcessorOutput, nullptr);
        ASSERT_NE(job, nullptr);
        DeformSkinnedMesh(*job);
        // The job belongs to the caller and is released once the deformation has run. The output
        // is read from the renderer afterwards, not from the job.
        DeleteSkinMeshInfo(job);
        expected.assign(12, 0.0f);
        std::memcpy(expected.data(), renderer.GetProcessorOutput().data(), 48);
    }
    // The earlier manager goes back into the slot before the settings are deleted, so the slot
    // does not point at a destroyed object.
    SetManagerBySlot(kPlayerSettingsSlot, previous);
    DeleteObjectNow(settings);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // A tolerance is needed because the two processors may round the blended sums differently.
        EXPECT_NEAR(got[i], expected[i], 1e-5f) << "float " << i;
    }
}

namespace
{
// The batched billboard vertex placed in clip space: the instance position plus the outline scaled
// by the instance's scales; red for slot 0, green for slot 1 (the colour's alpha byte).
const char* const kBillboardMesaProgram =
    "!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\nin lowp vec4 _glesColor;\nin highp vec2 _glesMultiTexCoord0;\n"
    "in highp vec4 _glesMultiTexCoord1;\nout lowp vec4 colour;\n"
    "void main() {\n"
    "  highp float slot = floor(_glesColor.a * 255.0 + 0.5);\n"
    "  colour = vec4(1.0 - slot, slot, 0.0, 1.0);\n"
    "  gl_Position = vec4(_glesVertex.xy + _glesMultiTexCoord0 * _glesMultiTexCoord1.xy, 0.0, 1.0);\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in lowp vec4 colour;\nout lowp vec4 o;\n"
    "void main() { o = colour; }\n"
    "#endif\n";

// The pass is empty because the test binds its own program by hand. The shader is there so that a
// material can be made for the assets.
const char kBillboardMesaShader[] = "Shader \"Test/BillboardMesa\" { SubShader { Pass { } } }\n";
} // namespace

// Two billboard assets with the same material share one batch, and each instance must still appear
// at its own place and with its own slot. The slot reaches the program in the colour's alpha byte
// and comes out as red or green.
TEST_F(MeshMesaTest, BillboardsOfOneBatchDrawAtTheirPositions)
{
    ProgramBuildResult output;
    std::unique_ptr<GpuProgram> program;
    const std::string log =
        CaptureReports([&] { program.reset(m_Device->CreateGpuProgram(kBillboardMesaProgram, output)); });
    ASSERT_NE(program, nullptr) << log;
    ShaderStageBinding stages[kShaderTypeCount];
    stages[kShaderVertex].program = program.get();
    stages[kShaderVertex].parameters = output.parameters.get();
    m_Device->SetShadersThreadable(stages);
    // The writer that turns instances into vertices is global state, so the old one is saved here
    // and restored at the end.
    const BatchInstanceWriter previousWriter = GetBatchInstanceWriter();
    SetBatchInstanceWriter(&ExpandBillboardInstances);

    auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemBaseObject));
    shader->Parse(kBillboardMesaShader, std::strlen(kBillboardMesaShader));
    Material* material = Material::CreateWithShader(shader, 0);
    // Two assets of one key, each a unit square outline of one image.
    BillboardAsset* assets[2];
    // The loop variable is a reference to the array element, so the assignment fills the array
    // itself.
    for (BillboardAsset*& asset : assets)
    {
        asset = static_cast<BillboardAsset*>(CreateObjectByClassID(BillboardAsset::kClassID, 0, kMemDefault));
        const Vector4f rect(0, 0, 1, 1);
        const uint8_t rotated = 0;
        asset->SetImageTexCoords(&rect, 1);
        asset->SetRotated(&rotated, 1);
        const Vector2f square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        asset->SetOutline(square, 4, indices, 6);
        asset->SetMaterial(PPtr<Material>(material->GetInstanceID()));
    }
    {
        BillboardBatchManager manager;
        manager.AddBillboard(assets[0]->GetInstanceID());
        manager.AddBillboard(assets[1]->GetInstanceID());
        // One batch for two assets is the precondition for the rest: with two batches, BeginBatch
        // for the first asset's material would not cover the second.
        ASSERT_EQ(manager.GetBatchCount(), 1u);

        // Half a clip unit square is a quarter of the target: pixels 0-3 and 8-11 on both axes.
        Clear();
        ASSERT_NE(output.channelBindings, nullptr);
        ASSERT_TRUE(
            manager.BeginBatch(manager.GetRendererMaterial(assets[0]->GetInstanceID()), *output.channelBindings));
        const float lowerLeft[3] = {-1, -1, 0};
        const float centre[3] = {0, 0, 0};
        // The first asset added has slot 0 and draws red from (-1, -1) to (-0.5, -0.5). The second
        // has slot 1 and draws green from (0, 0) to (0.5, 0.5).
        manager.AddInstance(assets[0]->GetInstanceID(), lowerLeft, 0.5f, 0.5f, 0, 0);
        manager.AddInstance(assets[1]->GetInstanceID(), centre, 0.5f, 0.5f, 0, 0);
        manager.EndBatch();
        // Read after EndBatch, which completes the draw of the instances collected since
        // BeginBatch.
        const std::vector<uint8_t> pixels = ReadTarget();
        const auto pixel = [&](int x, int y)
        {
            return &pixels[size_t(y * kSize + x) * 4];
        };

        struct Probe
        {
            int x;
            int y;
            uint8_t r;
            uint8_t g;
        };

        // The first four probes lie inside the squares, with column 3 and column 11 at their right
        // edges. The others must stay black: (5, 5) between the squares, (9, 1) and (1, 9) where
        // one axis of each square would meet, and (13, 13) beyond both.
        const Probe probes[] = {{1, 1, 255, 0}, {3, 2, 255, 0}, {9, 9, 0, 255}, {11, 8, 0, 255},
                                {5, 5, 0, 0},   {9, 1, 0, 0},   {1, 9, 0, 0},   {13, 13, 0, 0}};
        for (const Probe& probe : probes)
        {
            SCOPED_TRACE(testing::Message() << "pixel " << probe.x << ", " << probe.y);
            EXPECT_EQ(pixel(probe.x, probe.y)[0], probe.r);
            EXPECT_EQ(pixel(probe.x, probe.y)[1], probe.g);
        }
    }
    // Objects go in the order of their references: the assets name the material, and the material
    // was made from the shader. The batch manager has already gone with its scope.
    for (BillboardAsset* asset : assets)
    {
        DeleteObjectNow(asset);
    }
    DeleteObjectNow(material);
    DeleteObjectNow(shader);
    SetBatchInstanceWriter(previousWriter);
    // The program is a local of this test, so it is unbound before it is destroyed.
    ShaderStageBinding none[kShaderTypeCount];
    m_Device->SetShadersThreadable(none);
}

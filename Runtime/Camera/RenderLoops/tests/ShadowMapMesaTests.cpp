// The shadow system on the OpenGL ES 3 device over Mesa's headless context: the screen-space
// collection shader compiles with both its subshaders, and a cube's shadow map darkens the plane
// under it.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Culling/ShadowCulling.h"
#include "Runtime/Camera/RenderLoops/ScreenSpaceShadows.h"
#include "Runtime/Camera/RenderLoops/ShadowMapRendering.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/TagNames.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The pixel coordinates checked at the end of the cube test are written for this size, so changing
// it means working them out again.
constexpr int kShadowMesaSize = 64;

// The headless context is made once for the suite and shared by both tests. Each test builds its
// own device on top of it and takes that device down again.
class ShadowsOnMesa : public GlesTest
{
protected:
    static void SetUpTestSuite()
    {
        s_Setup = std::make_unique<GlesTestContext>(kShadowMesaSize, kShadowMesaSize);
        s_Context = s_Setup->Get();
    }
};

// Draws triangles from object-space positions through the device's matrices.
class ShadowMesaMesh final : public BaseRenderer
{
public:
    // Each vertex is four floats, so 24 floats make 6 vertices. The device current at this moment
    // owns the buffer.
    explicit ShadowMesaMesh(const std::vector<float>& positions)
        : BaseRenderer(kRendererMesh)
        , m_VertexCount(int32_t(positions.size() / 4))
    {
        GfxDevice& device = GetGfxDevice();
        m_Buffer = device.CreateVertexBuffer();
        device.UpdateVertexBuffer(m_Buffer, 0, 0, positions.size() * sizeof(float), positions.data(), 0);
    }

    // Deletes through the current device, so a mesh has to die while the device that made its
    // buffer is still installed. The cube test keeps its meshes in an inner block for that reason.
    ~ShadowMesaMesh() override { GetGfxDevice().DeleteVertexBuffer(m_Buffer); }

    void Render(int32_t, const ShaderChannelBindings& bindings) override
    {
        GfxDevice& device = GetGfxDevice();
        VertexChannelLayout layout{};
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 4};
        VertexStreamSource stream;
        stream.buffer = m_Buffer;
        // 16 bytes is four 4-byte floats, the x, y, z, 1 that BoxTriangles writes per vertex.
        stream.stride = 16;
        DrawBuffersRange range;
        range.vertexCount = uint32_t(m_VertexCount);
        device.DrawBuffers(nullptr, &stream, 1, &range, 1, device.GetVertexDeclaration(layout), bindings);
    }

    // Drawing is implemented in Render alone, so batching is declined.
    bool CanBatch() const override { return false; }

    int32_t GetLayer() const override { return 0; }

    int32_t GetMaterialCount() const override { return 1; }

    int32_t GetMaterial(int32_t) const override { return 0; }

    // Nothing to update: the vertices are already in world space, and the test supplies the world
    // matrix itself.
    void UpdateTransformInfo() override {}

private:
    VertexBuffer* m_Buffer = nullptr;
    int32_t m_VertexCount = 0;
};

// Two triangles per face of the box from `min` to `max`, or only the top face when `topOnly`.
std::vector<float> BoxTriangles(const Vector3f& min, const Vector3f& max, bool topOnly)
{
    // Corners 0 to 3 lie at min.z and 4 to 7 at max.z, in the same turning order, so corner i + 4
    // is corner i moved along z.
    const Vector3f c[8] = {{min.x, min.y, min.z}, {max.x, min.y, min.z}, {max.x, max.y, min.z}, {min.x, max.y, min.z},
                           {min.x, min.y, max.z}, {max.x, min.y, max.z}, {max.x, max.y, max.z}, {min.x, max.y, max.z}};
    // The faces do not share an outward winding: the first two turn the same way seen from +z
    // although they are opposite sides. `Cull Off` in both test shaders keeps that from dropping
    // triangles.
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
    std::vector<float> out;
    for (int f = 0; f < 6; ++f)
    {
        // Face 3 joins corners 3, 2, 6 and 7, the four at max.y.
        if (topOnly && f != 3)
        {
            continue;
        }
        // The quad is split along its 0-2 diagonal, repeating the shared corners. A whole box
        // gives 6 * 6 = 36 vertices, the top face alone 6.
        for (int corner : {0, 1, 2, 0, 2, 3})
        {
            const Vector3f& p = c[faces[f][corner]];
            out.insert(out.end(), {p.x, p.y, p.z, 1.0f});
        }
    }
    return out;
}

// Both GLSL stages sit in the "vp" program, separated by VERTEX and FRAGMENT, while "fp" holds
// only the header. The colour written is irrelevant because the receiver reads depth. The
// LightMode tag is what marks the pass as the caster pass.
const char* const kMesaCasterShader = "Shader \"Test/MesaShadowCaster\" {\n"
                                      "SubShader { Pass { Tags { \"LightMode\"=\"ShadowCaster\" } Cull Off\n"
                                      "  Program \"vp\" { SubProgram \"gles3\" { Bind \"vertex\" Vertex\n"
                                      "    Matrix 0 [glstate_matrix_mvp]\n"
                                      "\"!!GLES3#version 300 es\n"
                                      "#ifdef VERTEX\n"
                                      "in highp vec4 _glesVertex;\n"
                                      "uniform highp mat4 glstate_matrix_mvp;\n"
                                      "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                                      "#endif\n"
                                      "#ifdef FRAGMENT\n"
                                      "out lowp vec4 o;\n"
                                      "void main() { o = vec4(0.0); }\n"
                                      "#endif\n"
                                      "\" } }\n"
                                      "  Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } }\n"
                                      "} } }";

// White where the map says lit, black where shadowed.
const char* const kMesaReceiverShader =
    "Shader \"Test/MesaShadowReceiver\" {\n"
    "SubShader { Pass { Cull Off\n"
    "  Program \"vp\" { SubProgram \"gles3\" { Bind \"vertex\" Vertex\n"
    "    Matrix 0 [glstate_matrix_mvp]\n"
    "    Matrix 4 [_Object2World]\n"
    "    Matrix 8 [vorla_World2Shadow0]\n"
    "\"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "uniform highp mat4 _Object2World;\n"
    "uniform highp mat4 vorla_World2Shadow0;\n"
    "out highp vec4 xlv_TEXCOORD0;\n"
    "void main() {\n"
    "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
    "    xlv_TEXCOORD0 = vorla_World2Shadow0 * (_Object2World * _glesVertex);\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform highp sampler2DShadow _ShadowMapTexture;\n"
    "in highp vec4 xlv_TEXCOORD0;\n"
    "out lowp vec4 o;\n"
    "void main() {\n"
    "    o = vec4(texture(_ShadowMapTexture, xlv_TEXCOORD0.xyz / xlv_TEXCOORD0.w));\n"
    "}\n"
    "#endif\n"
    "\" } }\n"
    "  Program \"fp\" { SubProgram \"gles3\" {\n"
    "    SetTexture 0 [_ShadowMapTexture] 2D 0 \"!!GLES3\" } }\n"
    "} } }";

// A file that cannot be opened gives an empty string rather than an error, so the caller has to
// check for that.
std::string ReadShaderData(const char* file)
{
    std::ifstream in(std::string(VORLA_SHADER_DATA_DIR) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

// Parses the real shader file on a live GL device, then sets the pass of each subshader and looks
// for errors in what was reported. The shader objects go first at the end, then the device.
TEST_F(ShadowsOnMesa, CollectionShaderCompilesBothSubShaders)
{
    std::unique_ptr<GfxDeviceGLES> gles;
    CaptureReports([&] { gles = std::make_unique<GfxDeviceGLES30>(); });
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(gles.get());
    SetRealGfxDevice(gles.get());
    // The GL context outlives the devices made on it, so this new device must not assume any state
    // another one left there.
    gles->InvalidateState();
    RegisterGlslProgramCreatorGLES();
    // Comes before the shader is created and the tags are looked up. CleanupPrismark at the end is
    // its counterpart.
    Prismark::InitializeGlobals();

    const std::string text = ReadShaderData("Internal-PrePassCollectShadows.shader");
    ASSERT_FALSE(text.empty());
    Shader* shader = nullptr;
    Material* material = nullptr;
    const std::string log = CaptureReports(
        [&]
        {
            shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
            shader->SetScript(EngineString(text.c_str()));
            material = Material::CreateWithShader(shader, 0);
        });
    ASSERT_TRUE(shader->IsSupported()) << log;
    EXPECT_EQ(shader->GetName(), std::string("Hidden/Internal-PrePassCollectShadows"));
    // The subshader tagged for the PCF_5x5 filter has to be the second one, index 1. The loop
    // below covers it together with index 0.
    EXPECT_EQ(
        shader->FindSubShaderWithTag(Prismark::GetShaderTagID("ShadowmapFilter"), Prismark::GetShaderTagID("PCF_5x5")),
        1);
    for (int32_t subShader : {0, 1})
    {
        SCOPED_TRACE(subShader);
        ShaderKeywordState state = GetGlobalKeywordState();
        std::string passLog;
        const ShaderChannelBindings* bindings = nullptr;
        // SetPass runs inside the capture so that compile and link messages raised on first use
        // land in `passLog`.
        passLog = CaptureReports([&] { bindings = material->SetPass(0, state, subShader); });
        EXPECT_NE(bindings, nullptr) << passLog;
        // Leaving out the first letter matches both "Error" and "error".
        EXPECT_EQ(passLog.find("rror"), std::string::npos) << passLog;
    }

    // The material refers to the shader, so it is deleted first.
    DeleteObjectNow(material);
    DeleteObjectNow(shader);
    Shader::CleanupPrismark();
    // Empty bindings for the stages detach whatever program was last set, before the device itself
    // is destroyed.
    ShaderStageBinding none[kShaderTypeCount];
    gles->SetShadersThreadable(none);
    // The global pointers are moved off this device before reset() destroys it, so neither is left
    // dangling.
    SetGfxDevice(previous);
    SetRealGfxDevice(nullptr);
    gles.reset();
}

// Renders a depth map from a hand-built caster list, draws only the plane through the resulting
// matrix and reads the pixels back. The cube itself is never drawn into the camera's view, so dark
// pixels on the plane can come only from the map.
TEST_F(ShadowsOnMesa, CubeDarkensThePlaneUnderIt)
{
    std::unique_ptr<GfxDeviceGLES> gles;
    CaptureReports([&] { gles = std::make_unique<GfxDeviceGLES30>(); });
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(gles.get());
    SetRealGfxDevice(gles.get());
    gles->InvalidateState();
    RegisterGlslProgramCreatorGLES();
    Prismark::InitializeGlobals();
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    // The receiver samples through a sampler2DShadow, which compares in hardware, and the native
    // keyword is expected further down.
    ASSERT_NE(caps.hasNativeShadowMaps, 0);

    Shader* casterShader = nullptr;
    Shader* receiverShader = nullptr;
    Material* casterMaterial = nullptr;
    Material* receiverMaterial = nullptr;
    const std::string log = CaptureReports(
        [&]
        {
            casterShader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
            casterShader->SetScript(EngineString(kMesaCasterShader));
            receiverShader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
            receiverShader->SetScript(EngineString(kMesaReceiverShader));
            casterMaterial = Material::CreateWithShader(casterShader, 0);
            receiverMaterial = Material::CreateWithShader(receiverShader, 0);
        });
    ASSERT_TRUE(casterShader->IsSupported()) << log;
    ASSERT_TRUE(receiverShader->IsSupported()) << log;
    {
        // A 2 x 2 x 2 cube floating over a 10 x 10 plane at y = 0, the sun straight above.
        ShadowMesaMesh cube(BoxTriangles(Vector3f(-1.0f, 0.5f, -1.0f), Vector3f(1.0f, 2.5f, 1.0f), false));
        // The box is 0.01 thick, but `topOnly` keeps just the face at y = 0.
        ShadowMesaMesh plane(BoxTriangles(Vector3f(-5.0f, -0.01f, -5.0f), Vector3f(5.0f, 0.0f, 5.0f), true));
        cube.SetCastShadows(1);

        // The camera 10 units above the origin, looking down.
        ShadowCameraView view;
        // The camera looks along its negative z axis. With that axis set to world +y the view goes
        // straight down, and the top of the image points to world -z.
        view.cameraToWorld.SetPositionAndBasis(Vector3f(0, 10, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1),
                                               Vector3f(0, 1, 0));
        InvertMatrix4x4Full(view.cameraToWorld, view.worldToCamera);
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        view.worldToClip = projection;
        // The order gives projection * view, so a point is first moved into camera space and then
        // projected.
        view.worldToClip *= view.worldToCamera;
        view.position = Vector3f(0, 10, 0);
        view.fieldOfView = 60.0f;
        view.nearClip = view.projectionNear = 0.3f;
        view.farClip = view.projectionFar = 100.0f;
        view.pixelWidth = view.pixelHeight = float(kShadowMesaSize);
        QualitySetting quality;
        quality.shadows = 1;
        // The farthest plane corner is sqrt(10 * 10 + 5 * 5 + 5 * 5), about 12.2 units from the
        // camera, so the whole plane lies within the shadow distance.
        quality.shadowDistance = 30.0f;
        quality.shadowResolution = 3;
        ShadowCullingSetup setup;
        PrepareShadowCullingSetup(view, quality, nullptr, nullptr, -1, setup);

        ActiveLight sun;
        sun.type = kLightDirectional;
        sun.shadowType = 1;
        // The plane is not in the caster list and the cube is not a receiver, so nothing can
        // shadow itself and no bias is needed.
        sun.shadowBias = 0.0f;
        sun.shadowNormalBias = 0.0f;
        Matrix4x4f rotation;
        // The light shines along its local z axis, here world -y. worldToLocal is the inverse of
        // this rotation.
        rotation.SetBasis(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
        InvertMatrix4x4Full(rotation, sun.worldToLocal);

        ShadowCasterList casters;
        ShadowCasterPart& part = casters.parts.push_back_uninitialized();
        // The slot comes back uninitialized, so it is given default values before single fields
        // are set. The record below is treated the same way.
        part = ShadowCasterPart();
        casterShader->GetShadowCasterPass(0, part.passIndex);
        part.shader = casterShader;
        part.material = casterMaterial;
        ShadowCasterRecord& record = casters.records.push_back_uninitialized();
        record = ShadowCasterRecord();
        record.node.renderer = &cube;
        // Centre and half-size: 1.5 plus or minus 1 gives y from 0.5 to 2.5, the same box the mesh
        // was built from.
        record.node.worldAABB = AABB(Vector3f(0.0f, 1.5f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
        record.node.worldMatrix.SetIdentity();
        // The parts form a half-open range, so 0 to 1 is the single part added above.
        record.firstPart = 0;
        record.endPart = 1;
        // Spans the plane and the cube together, from just below y = 0 to the cube's top at 2.5.
        casters.receiverBounds = MinMaxAABB(Vector3f(-5.0f, -0.01f, -5.0f), Vector3f(5.0f, 2.5f, 5.0f));

        ShaderKeywordState state = GetGlobalKeywordState();
        Matrix4x4f matrices[kMaxShadowCascades];
        int32_t cascadeCount = 0;
        RenderTexture* map = RenderShadowMapWithCasters(setup, sun, MinMaxAABB(record.node.worldAABB), casters, state,
                                                        quality, matrices, cascadeCount);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(cascadeCount, 1);

        // The plane seen by the camera, reading the map through the first cascade's matrix.
        RenderTexture::SetActive(nullptr);
        const int32_t viewport[4] = {0, 0, kShadowMesaSize, kShadowMesaSize};
        gles->SetViewport(viewport);
        const float black[4] = {0, 0, 0, 0};
        // Starts from black, so a bright pixel proves that the plane was drawn there and found
        // lit.
        gles->Clear(kClearAll, black, 1.0f, 0);
        gles->SetProjectionMatrix(projection);
        gles->SetViewMatrix(view.worldToCamera);
        gles->SetWorldMatrix(Matrix4x4f().SetIdentity());
        int index = -1;
        ASSERT_TRUE(GetBuiltinMatrixIndex("vorla_World2Shadow0", &index));
        // The receiver's vertex shader reads its world-to-shadow matrix from this built-in slot.
        // It has to be filled before SetPass and the draw.
        gles->GetBuiltinValues().matrices[index] = matrices[0];
        map->SetGlobalShaderProperty(FastPropertyName("_ShadowMapTexture"));
        // Replaces the shadow mode in `state`, which SetPass then uses to pick the variant.
        SetShadowKeywords(state, kLightDirectional, 1, false, false, quality);
        EXPECT_TRUE(state.mask.IsEnabled(kKeywordShadowsDepth));
        EXPECT_TRUE(state.mask.IsEnabled(kKeywordShadowsNative));
        const ShaderChannelBindings* bindings = receiverMaterial->SetPass(0, state);
        ASSERT_NE(bindings, nullptr);
        plane.Render(0, *bindings);

        std::vector<uint8_t> pixels(size_t(kShadowMesaSize) * kShadowMesaSize * 4);
        GfxReadbackImage image;
        image.pixels = pixels.data();
        image.width = kShadowMesaSize;
        image.height = kShadowMesaSize;
        image.rowBytes = kShadowMesaSize * 4;
        ASSERT_TRUE(gles->ReadbackImage(0, 0, kShadowMesaSize, kShadowMesaSize, image));
        const auto at = [&](int x, int y)
        {
            // One channel is enough, as the receiver writes the same value to all four.
            return pixels[(size_t(y) * kShadowMesaSize + size_t(x)) * 4];
        };
        // At 10 units and 60 degrees the view is 2 * 10 * tan(30), about 11.55 units wide, or 5.5
        // pixels per unit. The shadow of the cube, 1 unit to each side, covers about pixels 26.5
        // to 37.5, and the plane about 4.3 to 59.7. Pixels 12 and 52 are therefore on the plane
        // but well clear of the shadow.
        EXPECT_LT(at(32, 32), 64) << "under the cube";
        EXPECT_LT(at(30, 34), 64) << "under the cube";
        EXPECT_GT(at(12, 32), 192) << "beside the cube";
        EXPECT_GT(at(52, 32), 192) << "beside the cube";
        EXPECT_GT(at(32, 12), 192) << "beside the cube";
        // The map goes back to the pool and the pool is emptied while the device that owns its
        // surfaces still exists.
        GetRenderBufferManager().ReleaseTempBuffer(map);
        GetRenderBufferManager().Cleanup();
    }
    // Same order as in the test above: materials, shaders, bindings, global pointers and last the
    // device.
    DeleteObjectNow(casterMaterial);
    DeleteObjectNow(receiverMaterial);
    DeleteObjectNow(casterShader);
    DeleteObjectNow(receiverShader);
    Shader::CleanupPrismark();
    ShaderStageBinding none[kShaderTypeCount];
    gles->SetShadersThreadable(none);
    SetGfxDevice(previous);
    SetRealGfxDevice(nullptr);
    gles.reset();
}

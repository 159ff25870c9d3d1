// The deferred paths on the OpenGL ES 3 device over Mesa's headless context: the depth-normals
// combine and deferred shading shaders compile and apply, and a light pre-pass scene lights a plane inside a point
// light's range only.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoops.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Managers/tests/ManagersTestSupport.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Runs deferred shaders and the light pre-pass loop on a real OpenGL ES 3 context and judges them
// by reports and pixels. Each test makes its own device, installs it in the global device slots,
// and puts the slots back before destroying it. The first test only compiles shaders and applies
// their passes. The second builds by hand what culling would normally supply, one visible plane
// and one point light, runs the loop into a render texture and reads the result back. Teardown
// order matters throughout, because globals, pools and materials refer to the device and to
// objects local to a test.
class DeferredShadersOnMesa : public GlesTest
{
protected:
    // Runs once before the suite's first test, so the tests share one context while each makes a
    // device of its own on it.
    static void SetUpTestSuite()
    {
        s_Setup = std::make_unique<GlesTestContext>(32, 32);
        s_Context = s_Setup->Get();
    }
};

// A file that cannot be opened yields an empty string and no error, so callers have to check the
// text themselves.
std::string ReadDeferredShaderData(const char* file)
{
    std::ifstream in(std::string(VORLA_SHADER_DATA_DIR) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Shared by the camera target, the pool's camera source and the readback, which must agree for the
// pixel positions to hold.
constexpr int kPrePassMesaSize = 64;

// A 10 x 10 plane at y = 0 facing up, drawn from its own vertex buffer.
class PrePassMesaPlane final : public BaseRenderer
{
public:
    // Creates the buffer on the current device, so the test's device must be installed before a
    // plane is made.
    explicit PrePassMesaPlane(int32_t material)
        : BaseRenderer(kRendererMesh)
        , m_Material(material)
    {
        // Seven floats a vertex: a position with w = 1, then the normal (0, 1, 0). Six vertices
        // form two triangles that share the diagonal from (-5, -5) to (5, 5), so no index buffer
        // is needed.
        const float v[] = {-5, 0, -5, 1, 0, 1, 0, 5, 0, -5, 1, 0, 1, 0, 5,  0, 5, 1, 0, 1, 0,
                           -5, 0, -5, 1, 0, 1, 0, 5, 0, 5,  1, 0, 1, 0, -5, 0, 5, 1, 0, 1, 0};
        GfxDevice& device = GetGfxDevice();
        m_Buffer = device.CreateVertexBuffer();
        device.UpdateVertexBuffer(m_Buffer, 0, 0, sizeof(v), v, 0);
    }

    // Asks for the current device again, so the plane must be gone before the test swaps the
    // device back.
    ~PrePassMesaPlane() override { GetGfxDevice().DeleteVertexBuffer(m_Buffer); }

    void Render(int32_t, const ShaderChannelBindings& bindings) override
    {
        GfxDevice& device = GetGfxDevice();
        VertexChannelLayout layout{};
        // The layout mirrors the vertex array: the position's four floats start at byte 0, the
        // normal's three at byte 16, which makes the stride 7 * 4 = 28 bytes. A change to the
        // array has to be repeated here.
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 4};
        layout.channels[kShaderChannelNormal] = ChannelInfo{0, 16, 0, 3};
        VertexStreamSource stream;
        stream.buffer = m_Buffer;
        stream.stride = 28;
        DrawBuffersRange range;
        range.vertexCount = 6;
        device.DrawBuffers(nullptr, &stream, 1, &range, 1, device.GetVertexDeclaration(layout), bindings);
    }

    bool CanBatch() const override { return false; }

    int32_t GetLayer() const override { return 0; }

    int32_t GetMaterialCount() const override { return 1; }

    int32_t GetMaterial(int32_t) const override { return m_Material; }

    // Nothing to update, because the test writes the world matrix and bounds straight into the
    // visible node.
    void UpdateTransformInfo() override {}

private:
    VertexBuffer* m_Buffer = nullptr;
    int32_t m_Material = 0;
};

// The plane's surface: world normals into the base pass, the light buffer's light in the final pass.
const char* const kPrePassSurfaceShader =
    "Shader \"Test/PrePassSurface\" {\n"
    "SubShader { Tags { \"RenderType\"=\"Opaque\" }\n"
    "  Pass { Tags { \"LightMode\"=\"PrePassBase\" } Cull Off\n"
    "  Program \"vp\" { SubProgram \"gles3\" { Bind \"vertex\" Vertex Bind \"normal\" Normal\n"
    "    Matrix 0 [glstate_matrix_mvp]\n"
    "\"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\n"
    "in highp vec3 _glesNormal;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "out highp vec3 n;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; n = _glesNormal; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in highp vec3 n;\n"
    "out lowp vec4 o;\n"
    "void main() { o = vec4(normalize(n) * 0.5 + 0.5, 0.0); }\n"
    "#endif\n"
    "\" } }\n"
    "  Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } }\n"
    "  }\n"
    "  Pass { Tags { \"LightMode\"=\"PrePassFinal\" } Cull Off\n"
    "  Program \"vp\" { SubProgram \"gles3\" { Bind \"vertex\" Vertex\n"
    "    Matrix 0 [glstate_matrix_mvp]\n"
    "    Vector 4 [_ScreenParams]\n"
    "\"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform highp sampler2D _LightBuffer;\n"
    "uniform highp vec4 _ScreenParams;\n"
    "out lowp vec4 o;\n"
    "void main() { o = vec4(-log2(texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb), 1.0); }\n"
    "#endif\n"
    "\" } }\n"
    "  Program \"fp\" { SubProgram \"gles3\" { SetTexture 0 [_LightBuffer] 2D 0 \"!!GLES3\" } }\n"
    "  }\n"
    "} }";

// The pool's camera-sized requests are the scene's size.
InstanceID g_PrePassMesaErrorShader = 0;

// Knows only local ID 17, the number the test registers the error shader under; any other ID
// resolves to 0. The global is read at lookup time, so it must be set before the first lookup.
InstanceID ResolvePrePassMesaResource(const char*, int64_t localID)
{
    return localID == 17 ? g_PrePassMesaErrorShader : 0;
}

class PrePassPoolCamera final : public RenderTargetCameraSource
{
public:
    // Reports a current camera whose pixel rectangle starts at 0, 0 and covers the full 64 x 64
    // target.
    bool GetCurrentCamera(int32_t& width, int32_t& height, int32_t pixelRect[4]) const override
    {
        width = height = kPrePassMesaSize;
        pixelRect[0] = pixelRect[1] = 0;
        pixelRect[2] = pixelRect[3] = kPrePassMesaSize;
        return true;
    }
};
} // namespace

// Each shader is built from its data file, checked for name and pass count, and then has every
// pass applied, so that a program failing only when it is set also shows up.
TEST_F(DeferredShadersOnMesa, CombineAndDeferredShadingShadersCompileAndApply)
{
    std::unique_ptr<GfxDeviceGLES> gles;
    CaptureReports([&] { gles = std::make_unique<GfxDeviceGLES30>(); });
    // Kept so that the test can put it back at the end.
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(gles.get());
    SetRealGfxDevice(gles.get());
    // The context is shared across the suite and may carry GL state set through an earlier device,
    // which this device's cached state knows nothing about.
    gles->InvalidateState();
    RegisterGlslProgramCreatorGLES();
    Prismark::InitializeGlobals();

    struct Case
    {
        const char* file;
        const char* name;
        int32_t passCount;
    };

    const Case cases[] = {
        {"Internal-CombineDepthNormals.shader", "Hidden/Internal-CombineDepthNormals", 1},
        {"Internal-DeferredShading.shader", "Hidden/Internal-DeferredShading", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string text = ReadDeferredShaderData(c.file);
        // Tells a missing or empty data file apart from a shader that fails to compile.
        ASSERT_FALSE(text.empty());
        Shader* shader = nullptr;
        Material* material = nullptr;
        // Reports made while parsing and compiling are collected here, so a failed check below can
        // print them.
        const std::string log = CaptureReports(
            [&]
            {
                shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
                shader->SetScript(EngineString(text.c_str()));
                material = Material::CreateWithShader(shader, 0);
            });
        EXPECT_TRUE(shader->IsSupported()) << log;
        EXPECT_EQ(shader->GetName(), std::string(c.name));
        EXPECT_EQ(material->GetPassCount(), c.passCount);
        for (int32_t pass = 0; pass < c.passCount; ++pass)
        {
            SCOPED_TRACE(pass);
            // This is a copy, so the point light keyword enabled for this pass does not leak into
            // the global keyword state.
            ShaderKeywordState state = GetGlobalKeywordState();
            state.mask.Enable(kKeywordPoint);
            const ShaderChannelBindings* bindings = nullptr;
            const std::string passLog = CaptureReports([&] { bindings = material->SetPass(pass, state); });
            EXPECT_NE(bindings, nullptr) << passLog;
            // Leaving off the first letter matches both "Error" and "error".
            EXPECT_EQ(passLog.find("rror"), std::string::npos) << passLog;
        }
        // The material goes first because it was made from the shader.
        DeleteObjectNow(material);
        DeleteObjectNow(shader);
    }

    Shader::CleanupPrismark();
    // Default bindings for every stage make the device let go of the last applied programs before
    // it is destroyed.
    ShaderStageBinding none[kShaderTypeCount];
    gles->SetShadersThreadable(none);
    // Both slots are changed before the reset, so neither is left pointing at a destroyed device.
    SetGfxDevice(previous);
    SetRealGfxDevice(nullptr);
    gles.reset();
}

// The light sits 0.5 above the plane and reaches 2.5, so it touches the plane in a circle of
// radius sqrt(2.5 * 2.5 - 0.5 * 0.5), about 2.45 units. The centre of the picture must therefore
// be bright, while a corner, which looks well past that circle, stays dark.
TEST_F(DeferredShadersOnMesa, PointLightBrightensThePlaneInsideItsRangeOnly)
{
    std::unique_ptr<GfxDeviceGLES> gles;
    CaptureReports([&] { gles = std::make_unique<GfxDeviceGLES30>(); });
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(gles.get());
    SetRealGfxDevice(gles.get());
    gles->InvalidateState();
    RegisterGlslProgramCreatorGLES();
    Prismark::InitializeGlobals();
    InitBuiltinTextures();
    InitDeferredCommonStatics();
    InitPrePassLightProperties();
    InitDeferredLightProperties();
    ASSERT_NE(GetGraphicsCaps().hasDepthTexture, 0);
    PrePassPoolCamera poolCamera;
    // The source is a local object, so the teardown has to unset it before the test returns.
    SetRenderTargetCameraSource(&poolCamera);
    ObjectPtr<GraphicsSettings> settings = MakeObject<GraphicsSettings>();
    SetManagerBySlot(kGraphicsSettingsSlot, settings.get());

    Shader* lighting = nullptr;
    Shader* surface = nullptr;
    Shader* error = nullptr;
    Material* plane = nullptr;
    const std::string log = CaptureReports(
        [&]
        {
            // The error shader, which materials made from code look for.
            error = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
            error->SetScript(EngineString(ReadDeferredShaderData("Internal-ErrorShader.shader").c_str()));
            // Stored before the resolver is installed, since the resolver hands out this ID.
            g_PrePassMesaErrorShader = error->GetInstanceID();
            BuiltinResourceManager& resources = GetBuiltinResourceManager();
            resources.Clear();
            resources.SetResolver(&ResolvePrePassMesaResource);
            resources.RegisterResource(17, "Internal-ErrorShader.shader", "Shader");
            resources.SortEntries();
            resources.MarkInitialized(true);
            lighting = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
            lighting->SetScript(EngineString(ReadDeferredShaderData("Internal-PrePassLighting.shader").c_str()));
            surface = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
            // The surface's final pass shows -log2 of the light buffer, so a texel of 1 comes out
            // black and one of 0.5 comes out at full brightness. Light lowers the stored value,
            // and the picture grows brighter as it does.
            surface->SetScript(EngineString(kPrePassSurfaceShader));
            plane = Material::CreateWithShader(surface, 0);
        });
    ASSERT_TRUE(lighting->IsSupported()) << log;
    ASSERT_TRUE(surface->IsSupported()) << log;
    // The loop takes no lighting shader as an argument, so the shader has to be in the settings
    // before the loop runs.
    settings->GetLegacyDeferredShaderSettingsForEditing().shader = PPtr<Shader>(lighting->GetInstanceID());

    // The camera 6 units above the origin, looking straight down at the plane.
    Vorla::GameObject& object = CreateGameObjectWithComponents("PrePassCamera", "Transform", "Camera", nullptr);
    auto* camera = dynamic_cast<Camera*>(object.FindComponentOfExactClass(Camera::kClassID));
    auto* transform = static_cast<Transform*>(object.GetTransform());
    transform->SetPosition(Vector3f(0.0f, 6.0f, 0.0f));
    transform->SetLocalEulerAngles(Vector3f(90.0f, 0.0f, 0.0f));
    RenderTexture* target = GetRenderBufferManager().GetTempBuffer(kPrePassMesaSize, kPrePassMesaSize, 2, 0, 0, 1, 1);
    ASSERT_NE(target, nullptr);
    camera->SetTargetTexture(target);
    camera->SetClearFlags(2);
    camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    // Taken by reference, unlike the copy in the shader test, so the camera's set-up works on the
    // global keywords that the drawing uses.
    ShaderKeywordState& keywords = GetGlobalKeywordState();
    // Comes after the target texture is set, because the flag asks for the camera's target to be
    // made current and the clear below must land there.
    camera->SetupRender(keywords, kRenderFlagSetRenderTarget);
    const float clearColor[4] = {0, 0, 0, 1};
    // Only the loop is called, not the camera's whole render, so the test clears colour and depth
    // itself.
    gles->Clear(kClearAll, clearColor, 1.0f, 0);

    {
        // The enclosing block ends the plane's life while the test's device is still installed,
        // which its destructor needs.
        PrePassMesaPlane renderer(plane->GetInstanceID());
        dynamic_array<VisibleNode> visible;
        VisibleNode& node = visible.emplace_back();
        node.renderer = &renderer;
        node.worldMatrix.SetIdentity();
        // Centre and half size: 5 matches the plane's corners at -5 and 5, and 0.01 gives the flat
        // plane a little thickness.
        node.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(5, 0.01f, 5));

        // A point light just above the plane's centre reaching 2.5 units, drawn as a screen quad.
        ActiveLights lights;
        ActiveLight& light = lights.lights.emplace_back();
        light.type = kLightPoint;
        light.range = 2.5f;
        light.keywordIndex = kKeywordPoint;
        light.finalColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        // The two matrices must stay inverses of each other: up by 0.5 to place the light, down by
        // 0.5 to bring world points into its space.
        light.localToWorldNoScale.SetTranslate(Vector3f(0.0f, 0.5f, 0.0f));
        light.worldToLocal.SetTranslate(Vector3f(0.0f, -0.5f, 0.0f));
        // These flags are set by hand, not derived from the geometry. The light's centre is 5.5
        // units below the camera, so its range spans depths of 3 to 8.
        light.intersectsNearPlane = true;
        light.intersectsFarPlane = true;

        RenderLoop& loop = camera->GetRenderLoop();
        loop.PrepareForCamera(false, false);
        BuildRenderNodes(loop, visible, ShaderReplaceData());
        // The surface names no queue in its tags, so its single node must land in the opaque list,
        // the only one passed to the loop.
        ASSERT_EQ(loop.opaqueNodes.size(), 1u);
        RenderNodeList leftovers;
        RenderTexture* depth = nullptr;
        RenderTexture* depthNormals = nullptr;
        bool alone = false;
        const std::string drawLog = CaptureReports(
            [&] { DoPrePassRenderLoop(loop, loop.opaqueNodes, leftovers, depth, depthNormals, lights, false, alone); });
        // Leftovers are nodes the loop did not take. The surface has both a PrePassBase and a
        // PrePassFinal pass, so nothing should remain.
        EXPECT_TRUE(leftovers.empty());
        EXPECT_EQ(drawLog.find("rror"), std::string::npos) << drawLog;

        // The loop draws into targets of its own, so the camera's target is made active again
        // before the readback.
        RenderTexture::SetActive(target);
        // Four bytes a texel without row padding: 256 bytes a row and 16384 in all. The image only
        // points into this vector, which has to outlive the readback.
        std::vector<uint8_t> pixels(size_t(kPrePassMesaSize) * kPrePassMesaSize * 4);
        GfxReadbackImage image;
        image.width = kPrePassMesaSize;
        image.height = kPrePassMesaSize;
        image.pixels = pixels.data();
        image.rowBytes = kPrePassMesaSize * 4;
        ASSERT_TRUE(gles->ReadbackTexture(image, 0, 0, kPrePassMesaSize, kPrePassMesaSize, 0, 0));
        // Red alone is enough, because the light is white and its three channels are equal. The
        // texel at (32, 32) starts at byte (32 * 64 + 32) * 4 = 8320.
        auto red = [&](int x, int y)
        {
            return int(pixels[(size_t(y) * kPrePassMesaSize + size_t(x)) * 4]);
        };
        const int centre = red(kPrePassMesaSize / 2, kPrePassMesaSize / 2);
        const int corner = red(2, 2);
        // Comparing two texels, not one against a fixed value, means that light spread evenly over
        // the picture cannot pass the test. The margin of 40 out of 255 rules out rounding noise.
        EXPECT_GT(centre, corner + 40) << "centre " << centre << ", corner " << corner;
        // Hands the loop's targets back before the pool is cleaned up below.
        loop.ReleaseBuiltinTargets();
    }

    // The target is detached from the camera and from the active slot first, so neither still
    // refers to it when the pool is emptied.
    camera->SetTargetTexture(nullptr);
    RenderTexture::SetActive(nullptr);
    DestroyGameObject(object);
    // Materials are destroyed ahead of the shaders they use, first the loop's own and then the
    // plane's.
    DestroyDeferredRenderLoopMaterials();
    DeleteObjectNow(plane);
    DeleteObjectNow(surface);
    DeleteObjectNow(lighting);
    DeleteObjectNow(error);
    GetBuiltinResourceManager().Clear();
    GetBuiltinResourceManager().SetResolver(nullptr);
    // The slot was given a raw pointer, so it is cleared while the settings object is still held
    // by this test.
    SetManagerBySlot(kGraphicsSettingsSlot, nullptr);
    GetRenderBufferManager().Cleanup();
    SetRenderTargetCameraSource(nullptr);
    DestroyBuiltinTexturesForTests();
    Shader::CleanupPrismark();
    ShaderStageBinding none[kShaderTypeCount];
    gles->SetShadersThreadable(none);
    SetGfxDevice(previous);
    SetRealGfxDevice(nullptr);
    gles.reset();
}

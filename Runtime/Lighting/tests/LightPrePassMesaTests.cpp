// Light components through the light manager's culling into the light pre-pass loop on the OpenGL
// ES 3 device over Mesa's headless context: a grey "Standard" plane with a box above it, seen from a
// camera looking down at 45 degrees, lit by one light at a time, against a reference that evaluates
// the shaders' formulas on the rays through the read-back texels.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoops.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Lighting/GI/GIMetaPass.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/tests/MesaMeshRenderer.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Managers/tests/ManagersTestSupport.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/Mesh/BuiltinMeshes.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Side of the square that the context, the camera's target, the pool camera's answer and the
// read-back buffer share. Trace turns texel indices into clip coordinates with the same number, so
// the reference rays and the pixels line up only while these sizes agree.
constexpr int kSceneSize = 64;
// Goes into the grey material's _Color and into FinalValue, so the drawn frame and the reference
// change together when it is edited.
constexpr float kAlbedo = 0.5f;
// The box above the plane, as centre and half size.
const Vector3f kBoxCentre(-1.5f, 1.0f, 1.5f);
constexpr float kBoxHalf = 0.75f;

// A file that cannot be opened gives an empty string and no report here, so the callers check
// IsSupported on the shader they make from the text.
std::string ReadShaderData(const char* file)
{
    std::ifstream in(std::string(VORLA_SHADER_DATA_DIR) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<MeshVertex> PlaneVertices()
{
    std::vector<MeshVertex> vertices;
    // Centre and two half edges: the plane spans -5 to 5 in x and z, the limits Trace tests
    // against. The z edge comes before the x edge because z cross x is +y, the side that faces the
    // camera and the lights.
    AddQuad(vertices, Vector3f(0, 0, 0), Vector3f(0, 0, 5), Vector3f(5, 0, 0));
    return vertices;
}

std::vector<MeshVertex> BoxVertices()
{
    std::vector<MeshVertex> vertices;
    const float h = kBoxHalf;
    const Vector3f axes[3] = {Vector3f(h, 0, 0), Vector3f(0, h, 0), Vector3f(0, 0, h)};
    // Axes are taken in cyclic order, so u cross v points along n. For a = 0 that is y cross z =
    // +x. The face at -n gets its two edges swapped, which turns its normal to -n as well; with
    // the same order on both, opposite faces would face the same way.
    for (int a = 0; a < 3; ++a)
    {
        const Vector3f& n = axes[a];
        const Vector3f& u = axes[(a + 1) % 3];
        const Vector3f& v = axes[(a + 2) % 3];
        AddQuad(vertices, kBoxCentre + n, u, v);
        AddQuad(vertices, kBoxCentre - n, v, u);
    }
    return vertices;
}

// The built-in resources the loop asks for: the error shader and the light volumes.
constexpr int64_t kErrorShaderID = 17;
constexpr int64_t kVolumeMeshIDs[3] = {10212, 10211, 10213};
std::map<int64_t, InstanceID> g_Resources;

InstanceID ResolveResource(const char*, int64_t localID)
{
    // The built-in resource manager's way to an object: MesaScene puts the instance ID in the map
    // under the same local ID it registers. An ID that is not in the map resolves to 0.
    const auto found = g_Resources.find(localID);
    return found != g_Resources.end() ? found->second : 0;
}

// Stands in as the current camera for code that asks for one to size its render targets. It
// reports the full scene square whichever camera is drawing, so sizes taken from it match the 64 x
// 64 target.
class ScenePoolCamera final : public RenderTargetCameraSource
{
public:
    bool GetCurrentCamera(int32_t& width, int32_t& height, int32_t pixelRect[4]) const override
    {
        width = height = kSceneSize;
        pixelRect[0] = pixelRect[1] = 0;
        pixelRect[2] = pixelRect[3] = kSceneSize;
        return true;
    }
};

// What a camera ray meets first: the box, the plane, or nothing.
struct RayHit
{
    enum Surface
    {
        kNothing,
        kPlane,
        kBox,
    };

    // Check this before using the point. Trace fills the point for the plane, and leaves it at its
    // default when the ray meets the box or runs parallel to the plane.
    Surface surface = kNothing;
    Vector3f point;
};

// Slab test: the ray's stretch inside each pair of faces is intersected, and the box is hit if
// something remains. From (-1.5, 0, 1.5) straight up, x and z already lie inside their slabs and y
// gives 0.25 to 1.75, a hit. With maxDistance 0.2 the exit lies before the entry and it is a miss.
// The direction must have unit length for maxDistance to be a distance.
bool RayHitsBox(const Vector3f& origin, const Vector3f& direction, float maxDistance)
{
    // Starting at 0 drops whatever lies behind the origin, and starting the exit at maxDistance
    // drops whatever lies past the light or the plane.
    float enter = 0.0f;
    float exit = maxDistance;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float o = (&origin.x)[axis];
        const float d = (&direction.x)[axis];
        const float low = (&kBoxCentre.x)[axis] - kBoxHalf;
        const float high = (&kBoxCentre.x)[axis] + kBoxHalf;
        // A ray parallel to this pair of faces never crosses them, and dividing by its component
        // would blow up. It misses if it starts outside the slab; otherwise the slab puts no limit
        // on it.
        if (std::fabs(d) < 1e-9f)
        {
            if (o < low || o > high)
            {
                return false;
            }
            continue;
        }
        float t0 = (low - o) / d;
        float t1 = (high - o) / d;
        // With a negative direction component the high face is met first, so the two distances are
        // put in order before they narrow the stretch.
        if (t0 > t1)
        {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
        if (enter > exit)
        {
            return false;
        }
    }
    return true;
}

Shader* MakeShader(const std::string& text)
{
    // The new object belongs to the caller, who deletes it with DeleteObjectNow. Callers run this
    // inside CaptureReports so that what the shader build reports can be printed when IsSupported
    // fails.
    auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
    shader->SetScript(EngineString(text.c_str()));
    return shader;
}

// What every draw of the suite shares, made once: the device, the built-in resources the loop asks
// for, the two shaders and the plane's grey material. A second device in one process would find
// state the first left behind.
struct MesaScene
{
    // Needs the GL context to exist already. The device is made and installed first, because the
    // textures, statics and shaders set up after it are created on the current device.
    MesaScene()
    {
        CaptureReports([&] { device = std::make_unique<GfxDeviceGLES30>(); });
        // Kept so that the destructor can put the earlier device back; neither device slot may go
        // on pointing at this one once it is destroyed.
        previous = GetUncheckedGfxDevice();
        SetGfxDevice(device.get());
        SetRealGfxDevice(device.get());
        device->InvalidateState();
        RegisterGlslProgramCreatorGLES();
        Prismark::InitializeGlobals();
        InitBuiltinTextures();
        InitDeferredCommonStatics();
        InitPrePassLightProperties();
        InitDeferredLightProperties();
        // The camera source and the settings manager are registered as raw pointers to members of
        // this object, so the destructor has to unregister them before the members go away.
        SetRenderTargetCameraSource(&poolCamera);
        settings = MakeObject<GraphicsSettings>();
        SetManagerBySlot(kGraphicsSettingsSlot, settings.get());
        // What the shader and mesh set-up reports is kept for SetUp, which prints it when one of
        // the two shaders turns out unsupported.
        log = CaptureReports(
            [&]
            {
                error = MakeShader(ReadShaderData("Internal-ErrorShader.shader"));
                g_Resources[kErrorShaderID] = error->GetInstanceID();
                // Three lists run in step: builder i, name i and kVolumeMeshIDs[i] describe the
                // same mesh, so index 0 is the icosahedron under 10212 and index 1 the icosphere
                // under 10211. Reordering one list alone would hand the loop the wrong volume.
                void (*const builders[3])(Mesh&) = {&BuildBuiltinIcosahedronMesh, &BuildBuiltinIcosphereMesh,
                                                    &BuildBuiltinPyramidMesh};
                const char* const names[3] = {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"};
                BuiltinResourceManager& resources = GetBuiltinResourceManager();
                // Drops entries registered earlier in the process, so lookups find the ones made
                // here.
                resources.Clear();
                resources.SetResolver(&ResolveResource);
                resources.RegisterResource(kErrorShaderID, "Internal-ErrorShader.shader", "Shader");
                for (int i = 0; i < 3; ++i)
                {
                    auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
                    builders[i](*mesh);
                    meshes.push_back(mesh);
                    g_Resources[kVolumeMeshIDs[i]] = mesh->GetInstanceID();
                    resources.RegisterResource(kVolumeMeshIDs[i], names[i], "Mesh");
                }
                // The entries are all registered before the sort, and the manager is marked
                // initialized before LoadLightVolumeMeshes, which asks it for the three meshes.
                resources.SortEntries();
                resources.MarkInitialized(true);
                LoadLightVolumeMeshes();
                lighting = MakeShader(ReadShaderData("Internal-PrePassLighting.shader"));
                standard = MakeShader(ReadShaderData("Standard.shader"));
                grey = Material::CreateWithShader(standard, 0);
            });
        // Set after the capture block because the material and the lighting shader exist only from
        // there on. The next line makes that shader the one the light pre-pass loop takes from the
        // graphics settings.
        grey->SetColor(FastPropertyName("_Color"), ColorRGBAf(kAlbedo, kAlbedo, kAlbedo, 1.0f));
        settings->GetLegacyDeferredShaderSettingsForEditing().shader = PPtr<Shader>(lighting->GetInstanceID());
    }

    // Takes things down roughly in reverse: users go before what they use, and the device goes
    // last because the steps before it still release objects that live on it.
    ~MesaScene()
    {
        RenderTexture::SetActive(nullptr);
        DestroyDeferredRenderLoopMaterials();
        // The material comes first in the list, ahead of the shader it was created with. The
        // loop's own materials, built on the lighting shader, were already destroyed by the call
        // above.
        for (Object* object : std::initializer_list<Object*>{grey, standard, lighting, error})
        {
            DeleteObjectNow(object);
        }
        for (Mesh* mesh : meshes)
        {
            DeleteObjectNow(mesh);
        }
        g_Resources.clear();
        GetBuiltinResourceManager().Clear();
        GetBuiltinResourceManager().SetResolver(nullptr);
        // The slot is emptied before the settings object is freed, so nothing can reach it through
        // the manager table in between.
        SetManagerBySlot(kGraphicsSettingsSlot, nullptr);
        settings.reset();
        GetRenderBufferManager().Cleanup();
        SetRenderTargetCameraSource(nullptr);
        DestroyBuiltinTexturesForTests();
        Shader::CleanupPrismark();
        // A default binding for each stage replaces whatever the last draw left on the device,
        // since the shaders it used were deleted above.
        ShaderStageBinding none[kShaderTypeCount];
        device->SetShadersThreadable(none);
        // The global pointers are moved off this device before reset destroys it.
        SetGfxDevice(previous);
        SetRealGfxDevice(nullptr);
        device.reset();
    }

    std::unique_ptr<GfxDeviceGLES> device;
    GfxDevice* previous = nullptr;
    ScenePoolCamera poolCamera;
    ObjectPtr<GraphicsSettings> settings;
    std::string log;
    Shader* error = nullptr;
    Shader* lighting = nullptr;
    Shader* standard = nullptr;
    Material* grey = nullptr;
    std::vector<Mesh*> meshes;
};

// The scene's camera and light components per test; frames read back bottom row first.
class LightPrePassOnMesa : public GlesTest
{
protected:
    // Runs once for the suite. The context comes first because the scene's constructor creates a
    // GL device and compiles shaders on it.
    static void SetUpTestSuite()
    {
        s_Setup = std::make_unique<GlesTestContext>(kSceneSize, kSceneSize);
        s_Context = s_Setup->Get();
        s_Scene = std::make_unique<MesaScene>();
    }

    static void TearDownTestSuite()
    {
        // The scene's destructor makes GL calls, so it must run before the base class takes the
        // context down.
        s_Scene.reset();
        GlesTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        GlesTest::SetUp();
        // A failed assertion here skips the test body, but gtest still calls TearDown. That is why
        // TearDown tests the camera, target and cookie pointers for null.
        ASSERT_TRUE(s_Scene->lighting->IsSupported()) << s_Scene->log;
        ASSERT_TRUE(s_Scene->standard->IsSupported()) << s_Scene->log;
        EXPECT_EQ(s_Scene->standard->GetName(), std::string("Standard"));
        m_Device = s_Scene->device.get();
        m_Grey = s_Scene->grey;

        // 6 up and 6 back from the origin, looking down at 45 degrees.
        m_CameraObject = &CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        m_Camera = dynamic_cast<Camera*>(m_CameraObject->FindComponentOfExactClass(Camera::kClassID));
        auto* transform = static_cast<Transform*>(m_CameraObject->GetTransform());
        transform->SetPosition(Vector3f(0.0f, 6.0f, -6.0f));
        transform->SetLocalEulerAngles(Vector3f(45.0f, 0.0f, 0.0f));
        // A fresh target from the pool per test, returned in TearDown. The camera renders into it
        // and ReadTarget reads it back.
        m_Target = GetRenderBufferManager().GetTempBuffer(kSceneSize, kSceneSize, 2, 0, 0, 1, 1);
        ASSERT_NE(m_Target, nullptr);
        m_Camera->SetTargetTexture(m_Target);
        m_Camera->SetClearFlags(2);
        // Black, so that a texel without light reads exactly 0, which the tests compare without
        // tolerance.
        m_Camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    }

    // Lights go first, the cookie they may refer to last. The camera lets go of the target and the
    // active target is cleared before the buffer returns to the pool, where another user could
    // pick it up.
    void TearDown() override
    {
        for (Vorla::GameObject* object : m_Lights)
        {
            DestroyGameObject(*object);
        }
        if (m_Camera != nullptr)
        {
            m_Camera->SetTargetTexture(nullptr);
        }
        RenderTexture::SetActive(nullptr);
        if (m_CameraObject != nullptr)
        {
            DestroyGameObject(*m_CameraObject);
        }
        if (m_Target != nullptr)
        {
            GetRenderBufferManager().ReleaseTempBuffer(m_Target);
        }
        if (m_Cookie != nullptr)
        {
            DeleteObjectNow(m_Cookie);
        }
    }

    // The light's object is remembered in m_Lights, so TearDown destroys it and the returned
    // reference holds until then. Angles are in degrees; a light at zero rotation shines along +z,
    // so 90 about x points it straight down.
    Light& MakeLight(int32_t type, const Vector3f& position, const Vector3f& euler)
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents("Light", "Transform", "Light", nullptr);
        m_Lights.push_back(&object);
        auto* transform = static_cast<Transform*>(object.GetTransform());
        transform->SetPosition(position);
        transform->SetLocalEulerAngles(euler);
        Light& light = *static_cast<Light*>(object.FindComponentOfExactClass(Light::kClassID));
        light.SetType(type);
        return light;
    }

    // A square cookie whose alpha is 1 inside the disc of radius 0.4 around its centre and 0
    // outside, clamped at its edges.
    int32_t MakeDiscCookie()
    {
        // Kept in m_Cookie for TearDown to delete. There is one such member, so a test makes at
        // most one cookie.
        m_Cookie = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
        constexpr int kSide = 64;
        EXPECT_TRUE(m_Cookie->InitTexture(kSide, kSide, int32_t(TextureFormat::RGBA32), 0, 1, 0));
        for (int y = 0; y < kSide; ++y)
        {
            for (int x = 0; x < kSide; ++x)
            {
                // Offset of the texel's centre from the texture's centre; 0.16 is the radius 0.4
                // squared. In row 31, x = 57 gives u = 0.398 and a sum of 0.159, inside the disc,
                // while x = 58 gives u = 0.414 and 0.171, outside.
                const float u = (float(x) + 0.5f) / kSide - 0.5f;
                const float v = (float(y) + 0.5f) / kSide - 0.5f;
                m_Cookie->SetPixel(0, x, y, ColorRGBAf(1, 1, 1, u * u + v * v < 0.16f ? 1.0f : 0.0f));
            }
        }
        m_Cookie->SetWrapMode(1);
        m_Cookie->Apply(true, false);
        return m_Cookie->GetInstanceID();
    }

    // Culls the listed lights for the camera and draws the scene through the light pre-pass loop.
    std::vector<uint8_t> Draw(ActiveLights* culled = nullptr)
    {
        ShaderKeywordState& keywords = GetGlobalKeywordState();
        // Binds the camera's target and matrices. The loop is called directly here instead of
        // through the camera's own render, so the clear that would come with that is done by hand
        // below.
        m_Camera->SetupRender(keywords, kRenderFlagSetRenderTarget);
        const float clearColor[4] = {0, 0, 0, 1};
        m_Device->Clear(kClearAll, clearColor, 1.0f, 0);

        CullResults results;
        // Fills results.sceneCullParameters, which FindActiveLights reads on the next line, so the
        // two cannot change places.
        m_Camera->PrepareCullingParameters(CameraCullingParameters(), 2, results);
        GetLightManager()->FindActiveLights(results, results.sceneCullParameters);
        if (culled != nullptr)
        {
            *culled = results.activeLights;
        }

        // The visible nodes hold plain pointers to these two locals, so they must stay alive until
        // the loop has drawn.
        MesaMeshRenderer plane(PlaneVertices(), m_Grey->GetInstanceID());
        MesaMeshRenderer box(BoxVertices(), m_Grey->GetInstanceID());
        dynamic_array<VisibleNode> visible;
        for (MesaMeshRenderer* renderer : {&plane, &box})
        {
            VisibleNode& node = visible.emplace_back();
            node.renderer = renderer;
            // The vertices are already in world space, hence the identity matrix.
            node.worldMatrix.SetIdentity();
        }
        // Bounds are given by hand as centre and half size and must enclose the vertices. The flat
        // plane gets a half height of 0.01.
        visible[0].worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(5, 0.01f, 5));
        visible[1].worldAABB = AABB(kBoxCentre, Vector3f(kBoxHalf, kBoxHalf, kBoxHalf));

        RenderLoop& loop = m_Camera->GetRenderLoop();
        loop.PrepareForCamera(false, false);
        BuildRenderNodes(loop, visible, ShaderReplaceData());
        RenderNodeList leftovers;
        RenderTexture* depth = nullptr;
        RenderTexture* depthNormals = nullptr;
        bool alone = false;
        const std::string log = CaptureReports(
            [&] {
                DoPrePassRenderLoop(loop, loop.opaqueNodes, leftovers, depth, depthNormals, results.activeLights, false,
                                    alone);
            });
        // Searching for "rror" catches both "Error" and "error".
        EXPECT_EQ(log.find("rror"), std::string::npos) << log;

        // ReadTarget makes the camera's target active itself, so it does not matter which target
        // the loop left bound. The loop's own targets are released afterwards, so the next Draw
        // starts without them.
        std::vector<uint8_t> pixels = ReadTarget();
        loop.ReleaseBuiltinTargets();
        return pixels;
    }

    // The target's texels as RGBA bytes, bottom row first.
    std::vector<uint8_t> ReadTarget()
    {
        // The read-back takes its texels from the active target, so that has to be set first.
        RenderTexture::SetActive(m_Target);
        std::vector<uint8_t> pixels(size_t(kSceneSize) * kSceneSize * 4);
        GfxReadbackImage image;
        image.width = kSceneSize;
        image.height = kSceneSize;
        image.pixels = pixels.data();
        image.rowBytes = kSceneSize * 4;
        EXPECT_TRUE(m_Device->ReadbackTexture(image, 0, 0, kSceneSize, kSceneSize, 0, 0));
        return pixels;
    }

    // The surface the ray through the centre of texel (x, y) meets first, by the camera's matrices.
    RayHit Trace(int x, int y) const
    {
        Matrix4x4f clipToWorld;
        // Going back from clip space uses the matrix the frame was drawn with, so the reference
        // follows the camera without repeating its position or field of view.
        InvertMatrix4x4Full(m_Camera->GetWorldToClipMatrix(), clipToWorld);
        // Centre of the texel in clip coordinates: x = 0 gives -0.984 and x = 63 gives 0.984. The
        // y axis grows upwards, which matches the bottom-first rows of the read-back. Indices just
        // outside the target work too, and the shadow test relies on that for its border.
        const float cx = (float(x) + 0.5f) / kSceneSize * 2.0f - 1.0f;
        const float cy = (float(y) + 0.5f) / kSceneSize * 2.0f - 1.0f;
        const auto unproject = [&](float z)
        {
            const float p[4] = {cx, cy, z, 1.0f};
            float r[4] = {};
            for (int row = 0; row < 4; ++row)
            {
                for (int column = 0; column < 4; ++column)
                {
                    r[row] += clipToWorld.Get(row, column) * p[column];
                }
            }
            // The inverse projection leaves a w other than 1, so the division is needed to get a
            // world position.
            return Vector3f(r[0] / r[3], r[1] / r[3], r[2] / r[3]);
        };
        // In OpenGL's clip space -1 is the near plane and 1 the far plane, so the ray starts on
        // the near plane and not at the camera itself.
        const Vector3f origin = unproject(-1.0f);
        const Vector3f direction = Normalize(unproject(1.0f) - origin);
        RayHit hit;
        // Guards the division below: a ray this close to horizontal has no usable crossing with y
        // = 0.
        if (std::fabs(direction.y) < 1e-6f)
        {
            return hit;
        }
        // Distance at which the ray crosses y = 0. The box is searched only up to there, so a box
        // behind the plane would not count. When the crossing lies behind the origin the search is
        // practically unlimited.
        const float t = -origin.y / direction.y;
        if (RayHitsBox(origin, direction, t > 0.0f ? t : 1e9f))
        {
            hit.surface = RayHit::kBox;
            return hit;
        }
        hit.point = origin + direction * t;
        if (t > 0.0f && std::fabs(hit.point.x) <= 5.0f && std::fabs(hit.point.z) <= 5.0f)
        {
            hit.surface = RayHit::kPlane;
        }
        return hit;
    }

    // The final pass's value of one channel for a light term: the albedo times the light the 8-bit
    // buffer kept of it.
    static float FinalValue(float light)
    {
        // The light buffer holds 2^-light in 8 bits, so the reference repeats that rounding. For
        // light 1: 127.5 rounds to 128, which decodes to 0.994, and half of that is 126.8 instead
        // of the 127.5 a lossless buffer would give. The floor of 1/255 keeps the logarithm finite
        // when the stored value rounds to 0.
        const float stored = std::round(std::exp2(-light) * 255.0f) / 255.0f;
        return std::min(1.0f, kAlbedo * -std::log2(std::max(stored, 1.0f / 255.0f))) * 255.0f;
    }

    // Takes the same x and y as Trace. The plane is grey and the tests leave the lights' colour
    // alone, so one channel stands for the three.
    static int Red(const std::vector<uint8_t>& pixels, int x, int y)
    {
        return int(pixels[(size_t(y) * kSceneSize + size_t(x)) * 4]);
    }

    static int BrightestRed(const std::vector<uint8_t>& pixels)
    {
        int brightest = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            brightest = std::max(brightest, int(pixels[i]));
        }
        return brightest;
    }

    // Shared by the whole suite. The device and material pointers below are borrowed from it, so
    // TearDown leaves them alone.
    static std::unique_ptr<MesaScene> s_Scene;
    GfxDeviceGLES* m_Device = nullptr;
    Material* m_Grey = nullptr;
    Texture2D* m_Cookie = nullptr;
    Vorla::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    RenderTexture* m_Target = nullptr;
    std::vector<Vorla::GameObject*> m_Lights;
};

std::unique_ptr<MesaScene> LightPrePassOnMesa::s_Scene;
} // namespace

// Samples every seventh texel from 2 to 58, a grid of 9 x 9, and compares those whose ray meets
// the plane. The box is skipped, and without shadows it does not change the light on the plane
// either.
TEST_F(LightPrePassOnMesa, PointLightMatchesTheReferenceAndLeavesTexelsBeyondItsRangeUnlit)
{
    const Vector3f position(1.5f, 1.0f, -0.5f);
    constexpr float kRange = 4.0f;
    constexpr float kIntensity = 2.0f;
    Light& light = MakeLight(Light::kTypePoint, position, Vector3f(0, 0, 0));
    light.SetRange(kRange);
    light.SetIntensity(kIntensity);
    ActiveLights culled;
    const std::vector<uint8_t> pixels = Draw(&culled);
    ASSERT_EQ(culled.lights.size(), 1u);
    EXPECT_EQ(culled.lights[0].light, &light);

    int compared = 0;
    int beyond = 0;
    int lit = 0;
    for (int y = 2; y < kSceneSize; y += 7)
    {
        for (int x = 2; x < kSceneSize; x += 7)
        {
            const RayHit hit = Trace(x, y);
            if (hit.surface != RayHit::kPlane)
            {
                continue;
            }
            const Vector3f offset = position - hit.point;
            // Squared distance over squared range, the form BuiltinAttenuationForDistance takes.
            // At distance 2 with range 4 it is 4 / 16 = 0.25, and from 1 upwards the light must
            // add nothing at all.
            const float range01 = SqrMagnitude(offset) / (kRange * kRange);
            if (range01 >= 1.0f)
            {
                EXPECT_EQ(Red(pixels, x, y), 0) << x << ", " << y;
                ++beyond;
                continue;
            }
            // The plane's normal is +y, so the cosine between the normal and the direction to the
            // light is just the y of the normalized offset.
            const float diffuse = std::max(0.0f, Normalize(offset).y);
            const float term = kIntensity * diffuse * BuiltinAttenuationForDistance(range01);
            EXPECT_NEAR(Red(pixels, x, y), FinalValue(term), 3.0f) << x << ", " << y;
            ++compared;
            lit += term > 0.1f ? 1 : 0;
        }
    }
    // Without these floors the test would also pass if no sampled ray met the plane or the light's
    // range covered none of the texels.
    EXPECT_GE(compared, 9);
    EXPECT_GE(lit, 4);
    EXPECT_GE(beyond, 9);
}

TEST_F(LightPrePassOnMesa, SpotLightIsCutToItsCookieAndTurningItOffLeavesTheSceneDark)
{
    // Straight down from 3 above the plane's centre: a 60 degree cone whose disc cookie of radius
    // 0.4 lights a circle of radius 0.8 x 3 x tan 30 on the plane.
    const Vector3f position(0.5f, 3.0f, 0.0f);
    constexpr float kRange = 6.0f;
    Light& light = MakeLight(Light::kTypeSpot, position, Vector3f(90, 0, 0));
    light.SetRange(kRange);
    light.SetSpotAngle(60.0f);
    light.SetCookie(MakeDiscCookie());
    ActiveLights culled;
    const std::vector<uint8_t> pixels = Draw(&culled);
    ASSERT_EQ(culled.lights.size(), 1u);
    EXPECT_EQ(culled.lights[0].type, kLightSpot);
    EXPECT_TRUE(culled.lights[0].visible);

    // The disc's radius 0.4 out of the cookie's half width 0.5 gives the factor 0.8. That makes
    // 0.8 x 3 x 0.577 = 1.39 on the plane, so texels within 1.18 are compared as lit and those
    // past 1.59 as dark.
    const float litRadius = 0.8f * 3.0f * std::tan(30.0f * 3.1415927f / 180.0f);
    int inside = 0;
    int outside = 0;
    for (int y = 1; y < kSceneSize; y += 3)
    {
        for (int x = 1; x < kSceneSize; x += 3)
        {
            const RayHit hit = Trace(x, y);
            if (hit.surface != RayHit::kPlane)
            {
                continue;
            }
            const float radial = std::hypot(hit.point.x - position.x, hit.point.z - position.z);
            const Vector3f offset = position - hit.point;
            const float range01 = SqrMagnitude(offset) / (kRange * kRange);
            // Away from the cookie's soft edge texels are wholly in or out.
            if (radial < litRadius * 0.85f)
            {
                // No intensity factor here: the light keeps its default, which the reference takes
                // as 1.
                const float term = Normalize(offset).y * BuiltinAttenuationForDistance(range01);
                EXPECT_NEAR(Red(pixels, x, y), FinalValue(term), 3.0f) << x << ", " << y;
                ++inside;
            }
            else if (radial > litRadius * 1.15f)
            {
                EXPECT_EQ(Red(pixels, x, y), 0) << x << ", " << y;
                ++outside;
            }
        }
    }
    EXPECT_GE(inside, 9);
    EXPECT_GE(outside, 9);

    // The disabled light has to drop out of culling. The whole frame is then checked, box
    // included, so this also shows that no ambient or leftover light reaches the target.
    light.SetEnabled(false);
    const std::vector<uint8_t> dark = Draw();
    EXPECT_EQ(BrightestRed(dark), 0);
    // Enabled again, it lights the same texels as the first time.
    light.SetEnabled(true);
    // Compares the frames byte for byte, without tolerance: the same state has to give the same
    // picture after the light was off.
    EXPECT_EQ(Draw(), pixels);
}

// Walks sub-shader, pass, stage and variant, building each one as a draw would. Failures show up
// in three ways: an unsupported program, a report containing "failed", or a count that differs
// from the expected one.
TEST_F(LightPrePassOnMesa, EveryVariantOfTheLightingAndStandardShadersBuildsOnTheDevice)
{
    // Only some variants run in the scenes above (the shadowed spot's never does); each one the
    // loop may pick has to compile and link all the same.
    for (Shader* shader : {s_Scene->lighting, s_Scene->standard})
    {
        Prismark::RuntimeShader* runtime = shader->GetRuntimeShader();
        ASSERT_NE(runtime, nullptr);
        size_t built = 0;
        const std::string log = CaptureReports(
            [&]
            {
                for (int32_t sub = 0; sub < runtime->GetSubShaderCount(); ++sub)
                {
                    for (Prismark::Pass* pass : runtime->GetSubShader(sub).passes)
                    {
                        // Starts at 1, so stage 0 is passed over. A pass may have no program for a
                        // stage; the null check in the loop condition skips it.
                        for (int32_t stage = 1; stage < Prismark::kProgramStageCount; ++stage)
                        {
                            Prismark::Program* program = pass->passState->GetProgram(stage);
                            for (size_t i = 0; program != nullptr && i < program->GetSubProgramCount(); ++i)
                            {
                                Prismark::SubProgram* variant = program->GetSubProgram(i);
                                variant->CompileIfNeeded();
                                // Inside the lambda a failed ASSERT leaves just the lambda. The
                                // checks after it still run, and the count then falls short.
                                ASSERT_NE(variant->GetGpuProgram(), nullptr);
                                EXPECT_TRUE(variant->GetGpuProgram()->IsSupported())
                                    << shader->GetName() << " pass " << pass->name << " stage " << stage << " variant "
                                    << i;
                                ++built;
                            }
                        }
                    }
                }
            });
        EXPECT_EQ(log.find("failed"), std::string::npos) << log;
        // Lighting: both passes for the point, spot, shadowed spot and directional light, two stages each;
        // Standard: its seven passes, the final one with and without the HDR buffer and the real-time
        // lightmap, the forward base one with and without the lightmap and the vertex lights, the
        // additive one for each kind of light and the shadowed spot.
        EXPECT_EQ(built, shader == s_Scene->lighting ? 16u : 36u) << shader->GetName();
    }
}

// Draws nothing but the flare and compares the centre of its bright texels with the projected
// direction to the light. Disabling the light must then drop its flare handle and leave the frame
// black.
TEST_F(LightPrePassOnMesa, DirectionalLightsFlareSitsOnItsDirectionUntilTheLightIsDisabled)
{
    // The flare shader found by name, a white flare texture, one element of a fifth of the view.
    GameManager* previousMapper = GetManagerBySlot(kScriptMapperSlot);
    auto* mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
    // Replaces the global mapper for this test; the old one goes back into the slot at the end,
    // before this one is deleted.
    SetManagerBySlot(kScriptMapperSlot, mapper);
    Shader* flareShader = nullptr;
    const std::string made = CaptureReports([&] { flareShader = MakeShader(ReadShaderData("Internal-Flare.shader")); });
    ASSERT_TRUE(flareShader->IsSupported()) << made;
    mapper->AddShader(flareShader->GetInstanceID(), EngineString("Hidden/Internal-Flare"));
    auto* white = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    ASSERT_TRUE(white->InitTexture(4, 4, int32_t(TextureFormat::RGBA32), 0, 1, 0));
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            white->SetPixel(0, x, y, ColorRGBAf(1, 1, 1, 1));
        }
    }
    white->SetWrapMode(1);
    white->Apply(true, false);
    auto* flare = static_cast<Flare*>(CreateObjectByClassID(Flare::kClassID, 0, kMemBaseObject));
    // Comes before element 0 is resized below, which needs the flare to have at least one element.
    flare->Reset();
    flare->SetTexture(white->GetInstanceID());
    flare->SetUseFog(false);
    flare->GetElements()[0].m_Size = 20.0f;

    // A camera with a flare layer in the scene camera's place, and a light whose source lies a little
    // right of and above the view's centre.
    Vorla::GameObject& viewerObject =
        CreateGameObjectWithComponents("Flare camera", "Transform", "Camera", "FlareLayer", nullptr);
    auto* viewer = static_cast<Camera*>(viewerObject.FindComponentOfExactClass(Camera::kClassID));
    auto* viewerTransform = static_cast<Transform*>(viewerObject.GetTransform());
    viewerTransform->SetPosition(Vector3f(0.0f, 6.0f, -6.0f));
    viewerTransform->SetLocalEulerAngles(Vector3f(45.0f, 0.0f, 0.0f));
    viewer->SetTargetTexture(m_Target);
    // The light shines along about (-0.14, 0.62, -0.78), so its source is seen along (0.14, -0.62,
    // 0.78). That is close to the camera's view direction (0, -0.71, 0.71), a little to the right
    // and up.
    Light& light = MakeLight(Light::kTypeDirectional, Vector3f(0, 0, 0), Vector3f(-38.0f, 190.0f, 0.0f));
    light.SetFlare(flare->GetInstanceID());
    // A handle other than -1 means the light has registered its flare with the flare manager; the
    // check after disabling expects -1 again.
    ASSERT_NE(light.GetFlareHandle(), -1);

    const auto drawFlares = [&]
    {
        // RenderFlares takes no camera argument, so the viewer is made the current one first. Its
        // ID is set back to 0 before the viewer is destroyed.
        GetRenderManager().SetCurrentCameraID(viewer->GetInstanceID());
        viewer->SetupRender(GetGlobalKeywordState(), kRenderFlagSetRenderTarget);
        const float clearColor[4] = {0, 0, 0, 1};
        m_Device->Clear(kClearAll, clearColor, 1.0f, 0);
        const std::string log = CaptureReports([] { FlareManager::Get().RenderFlares(); });
        EXPECT_EQ(log.find("rror"), std::string::npos) << log;
        return ReadTarget();
    };

    const std::vector<uint8_t> lit = drawFlares();
    const auto* lightTransform = static_cast<Transform*>(m_Lights.back()->GetTransform());
    const Vector3f towardsSource = -lightTransform->TransformDirection(Vector3f(0, 0, 1));
    // A directional light has no position, so a point one unit from the camera towards the source
    // stands in for it. Other distances along that direction project to the same place.
    const Vector3f expected = viewer->WorldToViewportPoint(viewer->GetPosition() + towardsSource);
    // Past 0.55 the flare is clearly off centre, so one drawn in the middle of the view could not
    // pass. Below 0.85 a flare a fifth of the view wide, 0.1 to each side, is not cut off by the
    // edge, which would shift its centre.
    ASSERT_GT(expected.x, 0.55f);
    ASSERT_LT(expected.x, 0.85f);
    ASSERT_GT(expected.y, 0.55f);
    ASSERT_LT(expected.y, 0.85f);
    int count = 0;
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (int y = 0; y < kSceneSize; ++y)
    {
        for (int x = 0; x < kSceneSize; ++x)
        {
            if (Red(lit, x, y) > 128)
            {
                ++count;
                // Averages texel centres, hence the half. The averages then compare directly with
                // the viewport position times 64, and y needs no flip because both run upwards.
                sumX += float(x) + 0.5f;
                sumY += float(y) + 0.5f;
            }
        }
    }
    ASSERT_GE(count, 16);
    EXPECT_NEAR(sumX / float(count), expected.x * kSceneSize, 1.5f);
    EXPECT_NEAR(sumY / float(count), expected.y * kSceneSize, 1.5f);

    light.SetEnabled(false);
    EXPECT_EQ(light.GetFlareHandle(), -1);
    const std::vector<uint8_t> dark = drawFlares();
    EXPECT_EQ(BrightestRed(dark), 0);

    // The viewer borrowed the fixture's target, so it lets go here, before it is destroyed and
    // before TearDown returns the target to the pool.
    viewer->SetTargetTexture(nullptr);
    RenderTexture::SetActive(nullptr);
    GetRenderManager().SetCurrentCameraID(0);
    DestroyGameObject(viewerObject);
    // The flare manager's material was made with the flare shader, so it goes before the shader is
    // deleted below.
    DeleteObjectNow(FlareManager::Get().GetMaterial());
    SetManagerBySlot(kScriptMapperSlot, previousMapper);
    DeleteObjectNow(mapper);
    DeleteObjectNow(flareShader);
    DeleteObjectNow(flare);
    DeleteObjectNow(white);
}

TEST_F(LightPrePassOnMesa, ShadowedSpotLightLeavesWhatTheBoxHidesFromItUnlitWithOneMapARender)
{
    // The plane and box as scene renderers, so the camera's culling finds the box as the spot's caster;
    // shadows on in the quality settings.
    GameManager* previousQuality = GetManagerBySlot(kQualitySettingsSlot);
    auto* quality = static_cast<QualitySettings*>(CreateObjectByClassID(QualitySettings::kClassID, 0, kMemBaseObject));
    quality->GetCurrentForEditing().shadows = 2;
    // Must reach past what the camera sees of the plane. Its farthest corner is about 13.5 away
    // from the camera, well within 40.
    quality->GetCurrentForEditing().shadowDistance = 40.0f;
    SetManagerBySlot(kQualitySettingsSlot, quality);
    // Set up for the full camera render below and paired with DestroyJobQueue at the end of the
    // test.
    CreateJobQueue(0);
    // The render copies through the blit shader, which it finds by name.
    GameManager* previousMapper = GetManagerBySlot(kScriptMapperSlot);
    auto* mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kScriptMapperSlot, mapper);
    Shader* blit = nullptr;
    const std::string made = CaptureReports([&] { blit = MakeShader(ReadShaderData("Internal-BlitCopy.shader")); });
    ASSERT_TRUE(blit->IsSupported()) << made;
    mapper->AddShader(blit->GetInstanceID(), EngineString(blit->GetName()));
    std::vector<Mesh*> meshes;
    std::vector<Vorla::GameObject*> objects;
    // Makes a mesh with a scene object that shows it in the grey material. Both are recorded,
    // since the fixture does not know them and the test has to destroy them itself.
    const auto addMesh =
        [&](void (*build)(Mesh&), const Vector3f& position, const Vector3f& euler, const Vector3f& scale)
    {
        auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
        build(*mesh);
        meshes.push_back(mesh);
        Vorla::GameObject& object =
            CreateGameObjectWithComponents("Mesh", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        objects.push_back(&object);
        auto* transform = static_cast<Transform*>(object.GetTransform());
        transform->SetPosition(position);
        transform->SetLocalEulerAngles(euler);
        transform->SetLocalScale(scale);
        static_cast<MeshFilter*>(object.FindComponentOfExactClass(MeshFilter::kClassID))
            ->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        auto* renderer = static_cast<MeshRenderer*>(object.FindComponentOfExactClass(MeshRenderer::kClassID));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, PPtr<Material>(m_Grey->GetInstanceID()));
    };
    // The quad faces -z; turned about x it faces up.
    addMesh(&BuildBuiltinQuadMesh, Vector3f(0, 0, 0), Vector3f(90, 0, 0), Vector3f(10, 10, 1));
    const float side = 2.0f * kBoxHalf;
    addMesh(&BuildBuiltinCubeMesh, kBoxCentre, Vector3f(0, 0, 0), Vector3f(side, side, side));

    // Behind the box and above it, looking along (0, -1, -1) / sqrt 2: the box's shadow falls towards
    // the camera. The disc cookie keeps the lit texels away from the cone's soft edge.
    const Vector3f position(-1.5f, 4.5f, 4.5f);
    // The light's direction written out for the reference. It must stay in step with the rotation
    // (45, 180, 0) given to MakeLight.
    const Vector3f axis = Normalize(Vector3f(0.0f, -1.0f, -1.0f));
    constexpr float kRange = 16.0f;
    constexpr float kIntensity = 3.0f;
    constexpr float kAngle = 70.0f;
    Light& light = MakeLight(Light::kTypeSpot, position, Vector3f(45, 180, 0));
    light.SetRange(kRange);
    light.SetIntensity(kIntensity);
    light.SetSpotAngle(kAngle);
    light.SetCookie(MakeDiscCookie());
    ShadowSettings shadows;
    // Hard shadows make a texel either lit or hidden, so the hidden ones can be compared with
    // exactly 0.
    shadows.m_Type = ShadowSettings::kShadowHard;
    light.SetShadows(shadows);
    m_Camera->SetRenderingPath(2);
    // The device's answer to the pre-pass, as device creation would have given it.
    GfxDeviceCaps& caps = GetGraphicsCaps();
    // The caps are global, so the old value is kept and written back at the end for the tests that
    // follow.
    const int32_t hadDeferredLighting = caps.hasDeferredLighting;
    UpdateDeferredCaps(caps);
    // Confirms that the camera takes the path just set; on another path the comparison with the
    // light buffer's rounding would not apply.
    ASSERT_EQ(m_Camera->GetRenderingPath(), 2);

    // Counts loaded render textures by name, including those resting in the pool. The test
    // compares with the count before the first render, so maps left over from elsewhere do not
    // matter.
    const auto countShadowMaps = []
    {
        dynamic_array<InstanceID> ids;
        FindObjectIDsOfClass(RenderTexture::kClassID, &ids, false);
        int maps = 0;
        for (const InstanceID id : ids)
        {
            const auto* texture = dynamic_cast<RenderTexture*>(FindLoadedObject(id));
            maps += texture != nullptr && std::string(texture->GetName()) == "Shadowmap" ? 1 : 0;
        }
        return maps;
    };
    const int mapsBefore = countShadowMaps();
    const auto render = [&]
    {
        // Unlike Draw, this goes through the camera's whole render, so culling finds the casters
        // among the scene's renderers and the shadow map is drawn on the way.
        const std::string log = CaptureReports([&] { m_Camera->StandaloneRender(0, nullptr, ""); });
        EXPECT_EQ(log.find("rror"), std::string::npos) << log;
        return ReadTarget();
    };
    const std::vector<uint8_t> pixels = render();
    EXPECT_EQ(countShadowMaps(), mapsBefore + 1);

    // What each texel's ray meets: the box, the plane lit by the spot, the plane in the box's shadow
    // (its segment to the light meets the box) or nothing. The shadow map's texels and the frame's
    // differ in size, so a texel next to one of another kind may go either way and is not compared.
    enum Kind
    {
        kOther,
        kBoxSurface,
        kLit,
        kHidden,
    };

    const auto kindAt = [&](int x, int y)
    {
        const RayHit hit = Trace(x, y);
        if (hit.surface != RayHit::kPlane)
        {
            return hit.surface == RayHit::kBox ? kBoxSurface : kOther;
        }
        const Vector3f offset = position - hit.point;
        // From the plane towards the light, no further than the light. From (-1.5, 0, 0) the ray
        // climbs at 45 degrees through the box, so the point is hidden. From (-1.5, 0, -2) it is
        // already above the box's top before it gets to the box's near face, so the point is lit.
        return RayHitsBox(hit.point, Normalize(offset), Magnitude(offset)) ? kHidden : kLit;
    };
    // One texel of border on each side, 66 x 66 in all, so looking at the neighbours of an edge
    // texel needs no bounds check. Texel (-1, -1) is at index 0 and (0, 0) at 67.
    std::vector<Kind> kinds(size_t(kSceneSize + 2) * (kSceneSize + 2));
    for (int y = -1; y <= kSceneSize; ++y)
    {
        for (int x = -1; x <= kSceneSize; ++x)
        {
            kinds[size_t(y + 1) * (kSceneSize + 2) + size_t(x + 1)] = kindAt(x, y);
        }
    }
    const auto kind = [&](int x, int y)
    {
        return kinds[size_t(y + 1) * (kSceneSize + 2) + size_t(x + 1)];
    };
    // Tangent of the angle at which the cookie's disc ends: 0.8 x tan 35 degrees = 0.56. Texels up
    // to 0.85 of that, about 0.48, are compared.
    const float lit = 0.8f * std::tan(0.5f * kAngle * 3.1415927f / 180.0f);
    int shadowed = 0;
    int litTexels = 0;
    for (int y = 0; y < kSceneSize; ++y)
    {
        for (int x = 0; x < kSceneSize; ++x)
        {
            const Kind here = kind(x, y);
            bool uniform = here == kLit || here == kHidden;
            for (int n = 0; n < 9 && uniform; ++n)
            {
                // Visits the 3 x 3 block around the texel: n = 0 is the lower left neighbour, 4
                // the texel itself, 8 the upper right one. The loop stops at the first neighbour
                // of another kind.
                uniform = kind(x + n % 3 - 1, y + n / 3 - 1) == here;
            }
            const RayHit hit = Trace(x, y);
            const Vector3f offset = position - hit.point;
            // Cosine of the angle between the light's axis and the ray from the light to this
            // point; the next line turns it into a tangent. A cosine of 0.8 gives 0.6 / 0.8 =
            // 0.75, outside the disc.
            const float along = Dot(-Normalize(offset), axis);
            const float offAxis = std::sqrt(std::max(0.0f, 1.0f - along * along)) / along;
            // Away from the cookie's soft edge the texels are wholly in the cone.
            if (!uniform || offAxis > lit * 0.85f)
            {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "texel " << x << ", " << y << (here == kHidden ? " in shadow" : " lit"));
            if (here == kHidden)
            {
                EXPECT_EQ(Red(pixels, x, y), 0);
                ++shadowed;
                continue;
            }
            const float range01 = SqrMagnitude(offset) / (kRange * kRange);
            const float term = kIntensity * Normalize(offset).y * BuiltinAttenuationForDistance(range01);
            EXPECT_NEAR(Red(pixels, x, y), FinalValue(term), 3.0f);
            ++litTexels;
        }
    }
    EXPECT_GE(shadowed, 20);
    EXPECT_GE(litTexels, 100);

    // The next render takes the same map from the pool again and draws the same frame.
    EXPECT_EQ(render(), pixels);
    // Still one more than before the first render: the second one must not have allocated another
    // map.
    EXPECT_EQ(countShadowMaps(), mapsBefore + 1);

    light.SetShadows(ShadowSettings());
    // Scene objects go before their meshes, and below each manager slot gets its earlier manager
    // back before the temporary one is deleted, so no slot points at a freed object.
    for (Vorla::GameObject* object : objects)
    {
        DestroyGameObject(*object);
    }
    for (Mesh* mesh : meshes)
    {
        DeleteObjectNow(mesh);
    }
    DestroyJobQueue();
    SetManagerBySlot(kQualitySettingsSlot, previousQuality);
    DeleteObjectNow(quality);
    SetManagerBySlot(kScriptMapperSlot, previousMapper);
    DeleteObjectNow(mapper);
    DeleteObjectNow(blit);
    caps.hasDeferredLighting = hadDeferredLighting;
}

namespace
{
// A quad over the whole lightmap square (channel 1 from 0 to 1) with one material.
struct MetaQuad
{
    // Refers to the material by instance ID without owning it, so the material has to outlive the
    // quad. The tests put the quad in an inner scope and delete the material after it.
    explicit MetaQuad(Material& material)
    {
        mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
        const Vector3f corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        const Vector2f uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        mesh->SetVertices(corners, 4);
        mesh->SetUv(0, uv, 4);
        mesh->SetUv(1, uv, 4);
        const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetTriangles(triangles, 6, 0, kMeshTopologyTriangles);
        mesh->RecalculateBounds();
        object = &CreateGameObjectWithComponents("Meta", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        static_cast<MeshFilter*>(object->FindComponentOfExactClass(MeshFilter::kClassID))
            ->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        renderer = static_cast<MeshRenderer*>(object->FindComponentOfExactClass(MeshRenderer::kClassID));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, PPtr<Material>(material.GetInstanceID()));
    }

    // The object goes first because its filter still refers to the mesh.
    ~MetaQuad()
    {
        DestroyGameObject(*object);
        DeleteObjectNow(mesh);
    }

    // The left half of the image.
    GIRenderEntries Entries() const
    {
        GIRenderEntries entries;
        GIRenderEntry entry;
        entry.instanceID = renderer->GetInstanceID();
        // Scale 0.5 in u, 1 in v, no offset: u from 0 to 1 lands on 0 to 0.5, which is columns 0
        // to 7 of an image 16 wide.
        entry.lightmapST = Vector4f(0.5f, 1.0f, 0.0f, 0.0f);
        entries.push_back(entry);
        return entries;
    }

    Mesh* mesh = nullptr;
    Vorla::GameObject* object = nullptr;
    MeshRenderer* renderer = nullptr;
};

uint32_t Channel(uint32_t texel, int channel)
{
    // Channel 0, red, is the lowest byte: 0xFF3333CC gives 204 for channel 0, 51 for 1 and 2, and
    // 255 for 3.
    return (texel >> (8 * channel)) & 0xFFu;
}
} // namespace

TEST_F(LightPrePassOnMesa, TheMetaPassDrawsAlbedoIntoTheRenderersChartInSRGB)
{
    Material* red = Material::CreateWithShader(s_Scene->standard, 0);
    red->SetColor(FastPropertyName("_Color"), ColorRGBAf(0.8f, 0.2f, 0.2f, 1.0f));
    {
        MetaQuad quad(*red);
        constexpr int32_t kSide = 16;
        std::vector<uint32_t> raw(kSide * kSide, 0);
        // A global setting, so the test clears it again once its last colour-space check is done.
        SetActiveColorSpaceSettings(kGammaColorSpace, true);
        ASSERT_TRUE(RenderGIAlbedo(kSide, kSide, quad.Entries(), raw.data(), 0, 0, kGIMetaAlbedo, false, nullptr));
        for (int32_t y = 0; y < kSide; ++y)
        {
            for (int32_t x = 0; x < kSide; ++x)
            {
                const uint32_t texel = raw[size_t(y * kSide + x)];
                if (x < kSide / 2)
                {
                    // In gamma space the colour goes through unchanged: 0.8 x 255 = 204 and 0.2 x
                    // 255 = 51.
                    ASSERT_NEAR(int(Channel(texel, 0)), 204, 2) << x << "," << y;
                    ASSERT_NEAR(int(Channel(texel, 1)), 51, 2);
                    ASSERT_NEAR(int(Channel(texel, 2)), 51, 2);
                    ASSERT_EQ(Channel(texel, 3), 255u);
                }
                else
                {
                    ASSERT_EQ(texel, 0u) << "outside the chart " << x << "," << y;
                }
            }
        }
        // Dilated once, then downsampled: the chart, and the one dilated column averaged with an empty one.
        std::vector<uint32_t> half(kSide * kSide / 4, 0);
        ASSERT_TRUE(RenderGIAlbedo(kSide, kSide, quad.Entries(), half.data(), 1, 1, kGIMetaAlbedo, true, nullptr));
        EXPECT_NEAR(int(Channel(half[0], 0)), 204, 2);
        // The half-size image is 8 wide, so texel 4 averages columns 8 and 9. Column 8 was filled
        // with 204 by the dilation and column 9 is empty, giving 102, and an alpha of 255 / 2.
        // Texel 5 covers columns 10 and 11, which one step of dilation does not reach.
        EXPECT_NEAR(int(Channel(half[4], 0)), 102, 2);
        EXPECT_NEAR(int(Channel(half[4], 3)), 127, 1);
        EXPECT_EQ(half[5], 0u);

        // An entry naming neither a mesh renderer nor a terrain draws nothing.
        auto* light = static_cast<Light*>(CreateObjectByClassID(Light::kClassID, 0, kMemBaseObject));
        GIRenderEntries lightEntry = quad.Entries();
        lightEntry[0].instanceID = light->GetInstanceID();
        // Filled with 7 so that the zeros expected below must have been written by the call, and
        // are not just what the buffer started with.
        std::vector<uint32_t> none(kSide * kSide, 7);
        ASSERT_TRUE(RenderGIAlbedo(kSide, kSide, lightEntry, none.data(), 0, 0, kGIMetaAlbedo, false, nullptr));
        EXPECT_EQ(none, std::vector<uint32_t>(kSide * kSide, 0u));
        DeleteObjectNow(light);

        // In linear space the colour is linear and the target still encodes into sRGB.
        SetActiveColorSpaceSettings(kLinearColorSpace, true);
        ASSERT_TRUE(RenderGIAlbedo(kSide, kSide, quad.Entries(), raw.data(), 0, 0, kGIMetaAlbedo, false, nullptr));
        const float* linear = Prismark::PropertySheet::LookupFloat(
            nullptr, Prismark::GetGlobalPropertySheet(), FastPropertyName("vorla_UseLinearSpace").index, nullptr);
        ASSERT_NE(linear, nullptr);
        EXPECT_EQ(*linear, 1.0f);
        // Encoded into sRGB, 0.8 becomes about 0.906, so about 231 is expected where the
        // gamma-space run gave 204.
        EXPECT_NEAR(int(Channel(raw[0], 0)), int(LinearToGammaSpace(0.8f) * 255.0f + 0.5f), 2);
        ClearActiveColorSpaceSettings();

        // Emission: a realtime-emissive material draws with pass flags 2, a baked-only one with 6.
        red->SetColor(FastPropertyName("_EmissionColor"), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));

        struct Case
        {
            uint32_t giFlags;
            int32_t passFlags;
            bool drawn;
        };

        const Case cases[] = {{1, 2, true}, {2, 2, false}, {2, 6, true}, {5, 6, false}};
        for (const Case& c : cases)
        {
            red->SetLightmapFlags(c.giFlags);
            // Starts with every bit set, so an alpha of 0 in a case that must not draw shows that
            // the image was cleared. Alpha in the chart's first texel tells whether the quad was
            // drawn.
            std::vector<uint32_t> emission(kSide * kSide, 0xFFFFFFFFu);
            ASSERT_TRUE(
                RenderGIEmission(kSide, kSide, quad.Entries(), emission.data(), 0, 0, c.passFlags, false, nullptr));
            EXPECT_EQ(Channel(emission[0], 3) != 0, c.drawn) << c.giFlags << " " << c.passFlags;
            // Last column of the first row, outside the chart, which stays empty whether the quad
            // is drawn or not.
            EXPECT_EQ(emission[kSide - 1], 0u);
        }
    }
    DeleteObjectNow(red);
}

TEST_F(LightPrePassOnMesa, AMaterialWithoutAMetaPassDrawsWithStandardsOrLogsWhenThereIsNone)
{
    Shader* noMeta = nullptr;
    const std::string made =
        CaptureReports([&] { noMeta = MakeShader(ReadShaderData("Tests/Ambient-SphericalHarmonics.shader")); });
    ASSERT_TRUE(noMeta->IsSupported()) << made;
    Material* material = Material::CreateWithShader(noMeta, 0);
    // Starts at 0 so that the -1 checked below has to come from FindMetaPass.
    int32_t index = 0;
    ASSERT_EQ(FindMetaPass(*material, index), nullptr);
    EXPECT_EQ(index, -1);
    constexpr int32_t kSide = 8;
    {
        MetaQuad quad(*material);
        GameManager* previousMapper = GetManagerBySlot(kScriptMapperSlot);
        // With no mapper, the Standard shader cannot be found by its name, which forces the path
        // that logs.
        SetManagerBySlot(kScriptMapperSlot, nullptr);
        {
            SCOPED_TRACE("no Standard: the error shader's material has no meta pass either");
            ScopedReportCapture reports;
            std::vector<uint32_t> texels(kSide * kSide, 0);
            // The call still returns true when the material cannot be drawn; the empty image and
            // the console line are what tell the case apart.
            ASSERT_TRUE(
                RenderGIAlbedo(kSide, kSide, quad.Entries(), texels.data(), 0, 0, kGIMetaAlbedo, false, nullptr));
            EXPECT_EQ(texels, std::vector<uint32_t>(kSide * kSide, 0u));
            const std::vector<std::string>& lines = reports.GetConsoleLines();
            EXPECT_NE(std::find(lines.begin(), lines.end(),
                                "GI: material does not have Meta pass, and could not find default material. Object "
                                "will not be affecting GI.\n"),
                      lines.end());
        }
        // The default material made without a mapper is deleted so that the next request builds a
        // new one, this time from the Standard shader registered below.
        DeleteObjectNow(Material::GetDefaultStandardMaterial());
        auto* mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        mapper->AddShader(s_Scene->standard->GetInstanceID(), EngineString("Standard"));
        SetManagerBySlot(kScriptMapperSlot, mapper);
        {
            SCOPED_TRACE("Standard's meta pass, white clamped to the largest output");
            std::vector<uint32_t> texels(kSide * kSide, 0);
            ASSERT_TRUE(
                RenderGIAlbedo(kSide, kSide, quad.Entries(), texels.data(), 0, 0, kGIMetaAlbedo, false, nullptr));
            // 247 / 255 is about 0.97: even a white material stays short of full output.
            EXPECT_NEAR(int(Channel(texels[0], 0)), 247, 2);
            EXPECT_EQ(Channel(texels[0], 3), 255u);
        }
        // This default material was built through the temporary mapper, so it is deleted along
        // with it and later tests do not inherit it.
        DeleteObjectNow(Material::GetDefaultStandardMaterial());
        SetManagerBySlot(kScriptMapperSlot, previousMapper);
        DeleteObjectNow(mapper);
    }
    DeleteObjectNow(material);
    DeleteObjectNow(noMeta);
}

// The scene's render settings on the OpenGL ES 3 device over Mesa's headless context: the ambient the
// forward and vertex-lit loops give objects, and the skybox a camera that clears to it draws behind
// everything, each read back from the camera's 64 x 64 target.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopServices.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Lighting/GI/GIInputConversion.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SkyboxDrawing.h"
#include "Runtime/Lighting/tests/MesaMeshRenderer.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kFrameSize = 64;
constexpr int64_t kErrorShaderLocalID = 17;
// Filled in while the scene is built, before the resolver is installed. The resolver is handed
// over as a plain function pointer and can't capture the scene, so the id has to live at namespace
// scope.
InstanceID g_ErrorShader = 0;

// The name passed in is ignored and the local id alone decides: 17 gives the loaded error shader's
// instance id, and another id gives 0.
InstanceID ResolveErrorShader(const char*, int64_t localID)
{
    return localID == kErrorShaderLocalID ? g_ErrorShader : 0;
}

// A file that can't be opened raises nothing here: the stream copies no characters and the result
// is an empty string, which Load then hands to the shader as its script.
std::string ReadShaderText(const char* file)
{
    std::ifstream in(std::string(VORLA_SHADER_DATA_DIR) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Tells the temporary render target code that the current camera is 64 x 64 and covers its whole
// frame, with the pixel rectangle given as x, y, width, height. The pool is a member of the scene,
// so the scene's destructor takes the source away again before the member goes.
class FramePoolCamera final : public RenderTargetCameraSource
{
public:
    bool GetCurrentCamera(int32_t& width, int32_t& height, int32_t pixelRect[4]) const override
    {
        width = height = kFrameSize;
        pixelRect[0] = pixelRect[1] = 0;
        pixelRect[2] = pixelRect[3] = kFrameSize;
        return true;
    }
};

// The loops' camera: the real camera has set up and cleared the target already.
class LoopCamera final : public RenderLoopCamera
{
public:
    void Clear() override {}

    void SetupRender(ShaderKeywordState&, uint32_t) override {}

    void ExecuteCommandBuffers(int32_t) override {}

    bool TargetTakesSRGBWrites() const override { return false; }

    Matrix4x4f GetProjectionMatrix() const override { return Matrix4x4f().SetIdentity(); }

    // Reports no stored shadow map for any light, and the store below drops what it is given, so
    // nothing is carried from one loop run to the next.
    bool FindShadowMap(const ActiveLight&, ShadowMapResult&) const override { return false; }

    void StoreShadowMap(const ActiveLight&, const ShadowMapResult&) override {}
};

// The channels are widened from bytes to int so that they can be compared and printed as numbers.
// Alpha is dropped because the tests that use this check colour alone.
struct Texel
{
    int r, g, b;
};

// The device, the error shader as a built-in resource, the blit shader by name and the test shaders,
// made once for the suite.
struct RenderSettingsScene
{
    // The order matters: the device is made and set as the current one before the shader globals,
    // built-in textures and shaders are created, since those are made against it. The device and
    // script mapper that were there before are remembered so that the destructor can put them
    // back.
    RenderSettingsScene()
    {
        CaptureReports([&] { device = std::make_unique<GfxDeviceGLES30>(); });
        previous = GetUncheckedGfxDevice();
        SetGfxDevice(device.get());
        SetRealGfxDevice(device.get());
        device->InvalidateState();
        RegisterGlslProgramCreatorGLES();
        Prismark::InitializeGlobals();
        InitBuiltinTextures();
        SetRenderTargetCameraSource(&pool);
        previousMapper = GetManagerBySlot(kScriptMapperSlot);
        mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kScriptMapperSlot, mapper);
        // Reports raised while the shaders load are kept, not printed. SetUp appends them to its
        // failure message when a shader turns out to be unsupported, which is where a compile
        // error becomes visible.
        log = CaptureReports(
            [&]
            {
                // The error shader is loaded and its id stored before the resolver is set, so a
                // lookup of local id 17 can't come back as 0 because of timing.
                g_ErrorShader = Load("Internal-ErrorShader.shader")->GetInstanceID();
                BuiltinResourceManager& resources = GetBuiltinResourceManager();
                resources.Clear();
                resources.SetResolver(&ResolveErrorShader);
                resources.RegisterResource(kErrorShaderLocalID, "Internal-ErrorShader.shader", "Shader");
                resources.SortEntries();
                resources.MarkInitialized(true);
                Shader* blit = Load("Internal-BlitCopy.shader");
                // Load doesn't register a shader with the mapper, so the blit shader is added here
                // by hand under the name its own script gives it. The test shaders are used
                // through their pointers and need no entry.
                mapper->AddShader(blit->GetInstanceID(), EngineString(blit->GetName()));
                sixColours = Load("Tests/Skybox-SixColours.shader");
                sixColoursLit = Load("Tests/Skybox-SixColoursLit.shader");
                sixColoursGrab = Load("Tests/Skybox-SixColoursGrab.shader");
                harmonics = Load("Tests/Ambient-SphericalHarmonics.shader");
                vertexLit = Load("Tests/VertexLit-Ambient.shader");
            });
    }

    // Undoes the constructor while the device is still current, because releasing buffers,
    // shaders, textures and render targets goes through it. The device itself is destroyed last.
    ~RenderSettingsScene()
    {
        RenderTexture::SetActive(nullptr);
        // Has to run before the current device changes: with another device current the two vertex
        // buffers would merely be forgotten, not deleted.
        ReleaseSkyboxBuffers();
        // Deletes in the reverse of the loading order, so the error shader, loaded first, goes
        // last and outlives the others.
        for (auto it = shaders.rbegin(); it != shaders.rend(); ++it)
        {
            DeleteObjectNow(*it);
        }
        SetManagerBySlot(kScriptMapperSlot, previousMapper);
        DeleteObjectNow(mapper);
        GetBuiltinResourceManager().Clear();
        GetBuiltinResourceManager().SetResolver(nullptr);
        GetRenderBufferManager().Cleanup();
        SetRenderTargetCameraSource(nullptr);
        DestroyBuiltinTexturesForTests();
        Shader::CleanupPrismark();
        // One default binding for each shader stage replaces what the last draw left bound, so the
        // device isn't left holding programs of shaders that were deleted above.
        ShaderStageBinding none[kShaderTypeCount];
        device->SetShadersThreadable(none);
        // The current device is switched back first and this one destroyed afterwards, so the
        // global pointer doesn't refer to a dead device in between.
        SetGfxDevice(previous);
        SetRealGfxDevice(nullptr);
        device.reset();
    }

    // Creates a shader from a file of the test data directory. The scene keeps ownership through
    // `shaders` and its destructor deletes it, so callers must not delete the pointer they get.
    Shader* Load(const char* file)
    {
        auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        shader->SetScript(EngineString(ReadShaderText(file).c_str()));
        shaders.push_back(shader);
        return shader;
    }

    std::unique_ptr<GfxDeviceGLES> device;
    GfxDevice* previous = nullptr;
    FramePoolCamera pool;
    GameManager* previousMapper = nullptr;
    ScriptMapper* mapper = nullptr;
    std::vector<Shader*> shaders;
    std::string log;
    Shader* sixColours = nullptr;
    Shader* sixColoursLit = nullptr;
    Shader* sixColoursGrab = nullptr;
    Shader* harmonics = nullptr;
    Shader* vertexLit = nullptr;
};

// A camera at the origin rendering into its own 64 x 64 target, the scene's render settings in their
// slot, and the materials and objects a test makes; all gone with the test.
class RenderSettingsOnMesa : public GlesTest
{
protected:
    static void SetUpTestSuite()
    {
        s_Setup = std::make_unique<GlesTestContext>(kFrameSize, kFrameSize);
        s_Context = s_Setup->Get();
        // Without a context no scene is made, since its constructor creates a device at once.
        // SetUp then stops at its check for a null scene.
        if (s_Context != nullptr)
        {
            s_Scene = std::make_unique<RenderSettingsScene>();
        }
    }

    static void TearDownTestSuite()
    {
        // The scene's destructor still makes device calls, so it has to run before the base class
        // tears the context down.
        s_Scene.reset();
        GlesTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        GlesTest::SetUp();
        ASSERT_NE(s_Scene, nullptr);
        // Checked before each test because a shader that failed to compile would otherwise show up
        // merely as wrong pixels, with nothing to point at the cause.
        for (Shader* shader : {s_Scene->sixColours, s_Scene->sixColoursLit, s_Scene->sixColoursGrab, s_Scene->harmonics,
                               s_Scene->vertexLit})
        {
            ASSERT_TRUE(shader->IsSupported()) << shader->GetName() << "\n" << s_Scene->log;
        }
        m_CameraObject = &CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        m_Camera = static_cast<Camera*>(m_CameraObject->FindComponentOfExactClass(Camera::kClassID));
        m_Target = GetRenderBufferManager().GetTempBuffer(kFrameSize, kFrameSize, 2, 0, 0, 1, 1);
        ASSERT_NE(m_Target, nullptr);
        m_Camera->SetTargetTexture(m_Target);
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        m_Camera->SetBackgroundColor(m_Background);
        m_Settings = static_cast<RenderSettings*>(CreateObjectByClassID(RenderSettings::kClassID, 0, kMemBaseObject));
        m_Settings->Reset();
        SetManagerBySlot(kRenderSettingsSlot, m_Settings);
    }

    // Googletest runs this even when SetUp stopped at a failed assertion, hence the null checks.
    // Users go before what they use: the quads before their materials, and the target is taken
    // from the camera and from the active slot before it returns to the pool.
    void TearDown() override
    {
        m_Quads.clear();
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
        for (Object* asset : m_Assets)
        {
            DeleteObjectNow(asset);
        }
        if (m_Settings != nullptr)
        {
            // The slot is emptied before the object is deleted so that it doesn't hold a dangling
            // pointer until the next test fills it.
            SetManagerBySlot(kRenderSettingsSlot, nullptr);
            DeleteObjectNow(m_Settings);
        }
    }

    // The material belongs to `m_Assets` and is deleted in TearDown. The order of creation is
    // kept, and the skybox test relies on it when it takes the first one again.
    Material* MakeMaterial(Shader* shader)
    {
        Material* material = nullptr;
        CaptureReports([&] { material = Material::CreateWithShader(shader, 0); });
        m_Assets.push_back(material);
        return material;
    }

    // A quad of 4 x 4 at `position` facing up or down, drawn with `material`.
    void AddQuad(Material* material, const Vector3f& position, bool up)
    {
        // The two vectors are half edges, so a length of 2 gives a side of 4. Their order decides
        // the facing: z cross x points to +y and x cross z to -y. A quad at (0, -1, 4) thus covers
        // x from -2 to 2 and z from 2 to 6 at height -1.
        std::vector<MeshVertex> vertices;
        const Vector3f x(2.0f, 0.0f, 0.0f);
        const Vector3f z(0.0f, 0.0f, 2.0f);
        ::AddQuad(vertices, position, up ? z : x, up ? x : z);
        m_Quads.push_back(std::make_unique<MesaMeshRenderer>(vertices, material->GetInstanceID()));
        // Runs parallel to `m_Quads`: Render pairs renderer i with material i, so the two lists
        // must grow together.
        m_QuadMaterials.push_back(material);
    }

    // Turns the camera about the vertical axis, in degrees: 0 looks along +z and -90 along -x.
    void Look(float yaw)
    {
        static_cast<Transform*>(m_CameraObject->GetTransform())->SetLocalEulerAngles(Vector3f(0.0f, yaw, 0.0f));
    }

    // The camera's target set up and cleared by the camera (to its skybox with clear flags 1), then the
    // quads drawn by the forward loop, or the vertex-lit loop; read back bottom row first.
    std::vector<uint8_t> Render(bool vertexLit = false)
    {
        const std::string log = CaptureReports(
            [&]
            {
                // The target and the camera's matrices must be in place before the clear, and the
                // clear before the loops, because LoopCamera does neither: its own SetupRender and
                // Clear are empty.
                m_Camera->SetupRender(GetGlobalKeywordState(), kRenderFlagSetRenderTarget);
                m_Camera->Clear(false);
                CullResults results;
                // Sized once before the loop because each render node keeps a pointer to its
                // element; growing the array while filling it could move the elements and leave
                // earlier nodes pointing at freed memory.
                results.nodes.resize_initialized(m_Quads.size());
                dynamic_array<RenderNode> nodes;
                for (size_t i = 0; i < m_Quads.size(); ++i)
                {
                    VisibleNode& visible = results.nodes[i];
                    visible.renderer = m_Quads[i].get();
                    // The quads' vertices are already given in world space, so the object's matrix
                    // adds nothing.
                    visible.worldMatrix.SetIdentity();
                    RenderNode& node = nodes.emplace_back();
                    node.material = m_QuadMaterials[i];
                    node.shader = m_QuadMaterials[i]->GetShader();
                    node.queue = 2000;
                    node.visibleNode = &visible;
                    node.lightmapIndices = 0xFFFFFFFFu;
                }
                LoopCamera camera;
                // The loop gets its own copy of the global keyword state, so keywords it changes
                // through the pass context don't carry over into the next render.
                ShaderKeywordState context = GetGlobalKeywordState();
                RenderLoopRun run;
                run.camera = &camera;
                run.results = &results;
                run.passContext = &context;
                run.viewMatrix = m_Camera->GetWorldToCameraMatrix();
                // Left empty on purpose: with no light in the list, the ambient is what gives a
                // quad its colour.
                ActiveLights lights;
                if (vertexLit)
                {
                    VertexLitRenderLoop(run, nodes, true, lights, false, true);
                }
                else
                {
                    ForwardRenderLoop(run, nodes, true, false, lights, false, true);
                }
                // After the opaque objects, as the camera's render draws it.
                m_Camera->RenderSkybox();
            });
        // Searching for "rror" matches both "Error" and "error" in the captured reports. The whole
        // log is printed when one is found.
        EXPECT_EQ(log.find("rror"), std::string::npos) << log;
        // The readback takes its pixels from the active render texture, and the drawing may have
        // left another one active.
        RenderTexture::SetActive(m_Target);
        std::vector<uint8_t> pixels(size_t(kFrameSize) * kFrameSize * 4);
        GfxReadbackImage image;
        image.width = kFrameSize;
        image.height = kFrameSize;
        image.pixels = pixels.data();
        image.rowBytes = kFrameSize * 4;
        EXPECT_TRUE(s_Scene->device->ReadbackTexture(image, 0, 0, kFrameSize, kFrameSize, 0, 0));
        return pixels;
    }

    // The row counts from the bottom and a texel takes four bytes. For x = 32, y = 12 the offset
    // is (12 * 64 + 32) * 4 = 3200.
    static Texel At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const uint8_t* p = &pixels[(size_t(y) * kFrameSize + size_t(x)) * 4];
        return Texel{p[0], p[1], p[2]};
    }

    // The expected colour is clamped first because an evaluated probe can leave the range 0 to 1
    // while a byte in the target can't. It is then scaled and rounded: 0.2 becomes 51 and 0.5
    // becomes 128. The tolerance is in steps of 1/255.
    static void ExpectTexel(const Texel& texel, const Vector3f& expected, int tolerance)
    {
        EXPECT_NEAR(texel.r, std::lround(std::clamp(expected.x, 0.0f, 1.0f) * 255.0f), tolerance);
        EXPECT_NEAR(texel.g, std::lround(std::clamp(expected.y, 0.0f, 1.0f) * 255.0f), tolerance);
        EXPECT_NEAR(texel.b, std::lround(std::clamp(expected.z, 0.0f, 1.0f) * 255.0f), tolerance);
    }

    static std::unique_ptr<RenderSettingsScene> s_Scene;
    const ColorRGBAf m_Background{0.2f, 0.2f, 0.2f, 1.0f};
    Vorla::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    RenderTexture* m_Target = nullptr;
    RenderSettings* m_Settings = nullptr;
    std::vector<std::unique_ptr<MesaMeshRenderer>> m_Quads;
    std::vector<Material*> m_QuadMaterials;
    std::vector<Object*> m_Assets;
};

std::unique_ptr<RenderSettingsScene> RenderSettingsOnMesa::s_Scene;

// The camera looks along +z: the quad facing up lies below its centre, the one facing down above.
constexpr int kUpQuadRow = 12;
// Rows count from the bottom, so 12 and 52 lie 20 rows below and above the middle row, 32.
constexpr int kDownQuadRow = 52;
} // namespace

TEST_F(RenderSettingsOnMesa, TheForwardLoopLightsObjectsWithTheAmbientProbeForTheirNormals)
{
    Material* material = MakeMaterial(s_Scene->harmonics);
    AddQuad(material, Vector3f(0.0f, -1.0f, 4.0f), true);
    AddQuad(material, Vector3f(0.0f, 1.0f, 4.0f), false);
    const Vector3f up(0.0f, 1.0f, 0.0f);
    const Vector3f down(0.0f, -1.0f, 0.0f);

    // Sky red, equator green, ground blue: red from above, blue from below.
    m_Settings->m_AmbientMode = RenderSettings::kAmbientTrilight;
    // The fields are written directly, which doesn't refresh the probe the loops read;
    // UpdateFinalAmbientProbe has to follow each group of changes and come before Render.
    m_Settings->m_AmbientSkyColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    m_Settings->m_AmbientEquatorColor = ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f);
    m_Settings->m_AmbientGroundColor = ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f);
    m_Settings->m_AmbientIntensity = 1.0f;
    m_Settings->UpdateFinalAmbientProbe();
    std::vector<uint8_t> pixels = Render();
    const Texel fromAbove = At(pixels, kFrameSize / 2, kUpQuadRow);
    const Texel fromBelow = At(pixels, kFrameSize / 2, kDownQuadRow);
    {
        SCOPED_TRACE("facing up");
        // The pixel is held against the same probe evaluated on the CPU, which covers how the
        // coefficients reach the shader. The two comparisons after it don't depend on that
        // evaluation and would catch a probe that is upside down in both places.
        ExpectTexel(fromAbove, m_Settings->GetFinalAmbientProbe().Evaluate(up), 2);
        EXPECT_GT(fromAbove.r, fromAbove.g);
        EXPECT_GT(fromAbove.r, fromAbove.b);
    }
    {
        SCOPED_TRACE("facing down");
        ExpectTexel(fromBelow, m_Settings->GetFinalAmbientProbe().Evaluate(down), 2);
        EXPECT_GT(fromBelow.b, fromBelow.r);
        EXPECT_GT(fromBelow.b, fromBelow.g);
    }

    // A flat ambient is the same from every side.
    m_Settings->m_AmbientMode = RenderSettings::kAmbientFlat;
    // Equator and ground still hold the green and blue set above, so a flat mode that mixed them
    // in would fail the checks for 128 and for equal sides.
    m_Settings->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_Settings->UpdateFinalAmbientProbe();
    pixels = Render();
    const Texel flatAbove = At(pixels, kFrameSize / 2, kUpQuadRow);
    const Texel flatBelow = At(pixels, kFrameSize / 2, kDownQuadRow);
    ExpectTexel(flatAbove, m_Settings->GetFinalAmbientProbe().Evaluate(up), 2);
    EXPECT_NEAR(flatAbove.r, 128, 2);
    EXPECT_EQ(flatAbove.r, flatBelow.r);
    EXPECT_EQ(flatAbove.g, flatBelow.g);
    EXPECT_EQ(flatAbove.b, flatBelow.b);
}

TEST_F(RenderSettingsOnMesa, AVertexLitObjectTakesHalfTheSkyColourAsItsFixedFunctionAmbient)
{
    AddQuad(MakeMaterial(s_Scene->vertexLit), Vector3f(0.0f, -1.0f, 4.0f), true);
    m_Settings->m_AmbientMode = RenderSettings::kAmbientFlat;
    // Three different channels make a swap visible. Halved, 0.8, 0.4 and 0.2 are expected as 0.4,
    // 0.2 and 0.1, so red reads about 102 and green about 51.
    m_Settings->m_AmbientSkyColor = ColorRGBAf(0.8f, 0.4f, 0.2f, 1.0f);
    m_Settings->m_AmbientIntensity = 1.0f;
    m_Settings->UpdateFinalAmbientProbe();
    const std::vector<uint8_t> pixels = Render(true);
    ExpectTexel(At(pixels, kFrameSize / 2, kUpQuadRow), Vector3f(0.4f, 0.2f, 0.1f), 2);
    // Above the quad only the background.
    ExpectTexel(At(pixels, kFrameSize / 2, kDownQuadRow), Vector3f(0.2f, 0.2f, 0.2f), 1);
}

TEST_F(RenderSettingsOnMesa, TheSkyboxShowsTheFaceTheCameraLooksAtAndLeavesTheDeviceMatricesAsTheyWere)
{
    const Vector3f red(1, 0, 0);
    const Vector3f yellow(1, 1, 0);
    const Vector3f cyan(0, 1, 1);
    const Vector3f background(0.2f, 0.2f, 0.2f);

    struct Case
    {
        const char* what;
        Shader* shader;
        // Looking along +z, then along -x.
        Vector3f alongZ;
        Vector3f alongMinusX;
    };

    // A shader with a lit pass isn't six-sided, so each of its passes covers the whole sphere and
    // the last colour shows in both directions. With a grab pass as pass 3, the face towards -x
    // isn't drawn and the clear colour stays there, while the +z face is unaffected.
    const Case cases[] = {
        {"six faces", s_Scene->sixColours, red, yellow},
        {"pass 3 a grab pass", s_Scene->sixColoursGrab, red, background},
        {"lit passes over the sphere, the last one on top", s_Scene->sixColoursLit, cyan, cyan},
    };
    m_Camera->SetClearFlags(Camera::kClearSkybox);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Material* material = MakeMaterial(c.shader);
        // The camera object has a transform and a camera but no skybox component, so the choice of
        // material falls through to the render settings.
        m_Settings->SetSkyboxMaterial(material->GetInstanceID());
        Look(0.0f);
        std::vector<uint8_t> pixels = Render();
        ExpectTexel(At(pixels, kFrameSize / 2, kFrameSize / 2), c.alongZ, 1);
        Look(-90.0f);
        pixels = Render();
        ExpectTexel(At(pixels, kFrameSize / 2, kFrameSize / 2), c.alongMinusX, 1);
    }

    // The drawing itself keeps the device's matrices.
    GfxDevice& device = *s_Scene->device;
    // Sets the camera's matrices again without switching the render target. The camera still looks
    // along -x from the last case, so its view matrix isn't the identity, and a draw that merely
    // reset the matrix would be noticed.
    m_Camera->SetupRender(GetGlobalKeywordState(), 0);
    // These are copies by value. References into the device would be compared with themselves
    // after the draw and could not fail.
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    CaptureReports([&] { RenderSkybox(*static_cast<Material*>(m_Assets.front()), *m_Camera); });
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(device.GetViewMatrix()[i], view[i]) << i;
        EXPECT_EQ(device.GetProjectionMatrix()[i], projection[i]) << i;
        EXPECT_EQ(device.GetWorldMatrix()[i], world[i]) << i;
    }
}

TEST_F(RenderSettingsOnMesa, TheGIEnvironmentCaptureTakesEachFaceOfASixSidedSkyboxFromItsOwnPass)
{
    m_Settings->m_AmbientMode = RenderSettings::kAmbientSkybox;
    m_Settings->m_AmbientIntensity = 1.0f;
    // The capture is passed just a resolution and a buffer, so the material reaches it through the
    // render settings that SetUp put in their slot.
    m_Settings->SetSkyboxMaterial(MakeMaterial(s_Scene->sixColours)->GetInstanceID());
    constexpr int32_t kResolution = 8;
    // Six faces of 8 x 8 texels with four floats each, 1536 in all. The start value of -1 lies
    // outside the expected colours, so a texel the capture skipped fails the comparison.
    std::vector<float> cube(size_t(6) * kResolution * kResolution * 4, -1.0f);
    ASSERT_TRUE(CaptureGIEnvironment(kResolution, cube.data()));
    // +X, -X, +Y, -Y, +Z, -Z: blue, yellow, magenta, cyan, red, green.
    const Vector3f expected[6] = {{0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 0, 0}, {0, 1, 0}};
    for (int32_t face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        // Texels 0, 36 and 63 are the first corner, one at the middle (row 4, column 4) and the
        // last corner. The corners would show a neighbouring face reaching over the edge. Face 4,
        // texel 36 starts at float (4 * 64 + 36) * 4 = 1168.
        for (const int32_t texel : {0, kResolution * kResolution / 2 + kResolution / 2, kResolution * kResolution - 1})
        {
            const float* rgba = &cube[(size_t(face) * kResolution * kResolution + size_t(texel)) * 4];
            EXPECT_NEAR(rgba[0], expected[face].x, 0.01f);
            EXPECT_NEAR(rgba[1], expected[face].y, 0.01f);
            EXPECT_NEAR(rgba[2], expected[face].z, 0.01f);
            EXPECT_EQ(rgba[3], 1.0f);
        }
    }
    EXPECT_EQ(RenderTexture::GetActive(), nullptr) << "the back buffer is the target again";
}

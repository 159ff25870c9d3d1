// Reflection probe capture, convolution and blend on the OpenGL ES 3 device over Mesa's headless
// context, with the built-in cube shaders: what the job's textures hold afterwards, read back face by
// face and level by level.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeCapture.h"
#include "Runtime/Lighting/ReflectionProbesManager.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// At 32 texels a cube has six levels, 32, 16, 8, 4, 2 and 1, so the loops that run while
// kProbeSize >> level is above zero visit levels 0 to 5.
constexpr int kProbeSize = 32;

// The directory comes from a macro the build defines. A file that cannot be opened gives an empty
// string here rather than an error.
std::string ReadShaderData(const char* file)
{
    std::ifstream in(std::string(VORLA_SHADER_DATA_DIR) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The resolver is a plain function that can capture nothing, so the error shader's ID reaches it
// through this global. It is 0 until CaptureScene has loaded that shader.
InstanceID g_CaptureErrorShader = 0;

// Only 17 is answered, the ID under which CaptureScene registers the error shader; any other
// resource resolves to 0.
InstanceID ResolveCaptureResource(const char*, int64_t localID)
{
    return localID == 17 ? g_CaptureErrorShader : 0;
}

class CaptureTargetSource final : public RenderTargetCameraSource
{
public:
    bool GetCurrentCamera(int32_t& width, int32_t& height, int32_t pixelRect[4]) const override
    {
        width = height = kProbeSize;
        pixelRect[0] = pixelRect[1] = 0;
        pixelRect[2] = pixelRect[3] = kProbeSize;
        return true;
    }
};

// The device, the shaders the capture and the cube render's face copy find by name, quality
// settings and a fresh probes manager, made once for the suite.
struct CaptureScene
{
    // The order matters: the device becomes current before any shader or texture is made, and the
    // script mapper and quality settings sit in their slots before the shaders are loaded and the
    // probes manager is started.
    CaptureScene()
    {
        CaptureReports([&] { device = std::make_unique<GfxDeviceGLES30>(); });
        previous = GetUncheckedGfxDevice();
        SetGfxDevice(device.get());
        SetRealGfxDevice(device.get());
        device->InvalidateState();
        RegisterGlslProgramCreatorGLES();
        Prismark::InitializeGlobals();
        InitBuiltinTextures();
        SetRenderTargetCameraSource(&targets);
        previousMapper = GetManagerBySlot(kScriptMapperSlot);
        mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kScriptMapperSlot, mapper);
        quality = static_cast<QualitySettings*>(CreateObjectByClassID(QualitySettings::kClassID, 0, kMemBaseObject));
        quality->GetCurrentForEditing().realtimeReflectionProbes = true;
        SetManagerBySlot(kQualitySettingsSlot, quality);
        // What the shader loads report is kept, so that SetUp can print it beside the name of a
        // shader that turns out unsupported.
        log = CaptureReports(
            [&]
            {
                // Loaded first, which makes it shaders[0], the entry SetUp skips, and gives the
                // resolver its ID before the resolver is installed.
                g_CaptureErrorShader = Load("Internal-ErrorShader.shader")->GetInstanceID();
                BuiltinResourceManager& resources = GetBuiltinResourceManager();
                resources.Clear();
                resources.SetResolver(&ResolveCaptureResource);
                resources.RegisterResource(17, "Internal-ErrorShader.shader", "Shader");
                resources.SortEntries();
                resources.MarkInitialized(true);
                for (const char* file : {"Internal-BlitCopy.shader", "Internal-CubeCopy.shader",
                                         "Internal-CubeBlur.shader", "Internal-CubeBlend.shader"})
                {
                    Shader* shader = Load(file);
                    // The table entry uses the name the shader took from its own text, not the
                    // file name, because the capture looks shaders up by that name. The error
                    // shader is not entered here; it is reached through the builtin resources.
                    mapper->AddShader(shader->GetInstanceID(), EngineString(shader->GetName()));
                }
            });
        // Cube materials are kept outside this scene, so any made earlier are dropped before the
        // new shaders are used.
        ReleaseCubeMaterials();
        ReflectionProbesManager::CleanupClass();
        ReflectionProbesManager::InitializeClass();
    }

    // Takes everything down while the device is still current, and the device itself last, since
    // textures, shaders and render buffers were all made through it.
    ~CaptureScene()
    {
        RenderTexture::SetActive(nullptr);
        ReleaseCubeMaterials();
        if (ReflectionProbesManager* manager = GetReflectionProbesManager())
        {
            // The render jobs do not delete their textures, so both are deleted here while the
            // manager can still list them.
            for (size_t i = 0; i < manager->GetRenderJobCount(); ++i)
            {
                DeleteObjectNow(manager->GetRenderJobAt(i).faceTexture);
                DeleteObjectNow(manager->GetRenderJobAt(i).workTexture);
            }
            if (Camera* camera = manager->GetExistingProbeCamera())
            {
                DestroyGameObject(*camera->GetGameObjectPtr());
            }
        }
        ReflectionProbesManager::CleanupClass();
        // The class is started again so that code running after this suite finds a manager, now
        // without jobs or a camera.
        ReflectionProbesManager::InitializeClass();
        for (auto it = shaders.rbegin(); it != shaders.rend(); ++it)
        {
            DeleteObjectNow(*it);
        }
        // The slot gets its earlier mapper back before this one is destroyed, so it never points
        // at a dead object.
        SetManagerBySlot(kScriptMapperSlot, previousMapper);
        DestroyObjectChecked(mapper, true);
        SetManagerBySlot(kQualitySettingsSlot, nullptr);
        DeleteObjectNow(quality);
        GetBuiltinResourceManager().Clear();
        GetBuiltinResourceManager().SetResolver(nullptr);
        GetRenderBufferManager().Cleanup();
        SetRenderTargetCameraSource(nullptr);
        DestroyBuiltinTexturesForTests();
        Shader::CleanupPrismark();
        // Default bindings for every shader type replace whatever the last draw left set on the
        // device.
        ShaderStageBinding none[kShaderTypeCount];
        device->SetShadersThreadable(none);
        // Both global pointers let go of this device before the reset below frees it. The earlier
        // device may be null, as it was read without a check.
        SetGfxDevice(previous);
        SetRealGfxDevice(nullptr);
        device.reset();
    }

    // The scene owns the shader through the list and deletes it in its destructor, so the returned
    // pointer holds for the whole suite. Entering it in the name table is left to the caller.
    Shader* Load(const char* file)
    {
        auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        shader->SetScript(EngineString(ReadShaderData(file).c_str()));
        shaders.push_back(shader);
        return shader;
    }

    std::unique_ptr<GfxDeviceGLES> device;
    GfxDevice* previous = nullptr;
    // The camera source is registered by address, so this object has to live until the destructor
    // clears the registration.
    CaptureTargetSource targets;
    GameManager* previousMapper = nullptr;
    ScriptMapper* mapper = nullptr;
    QualitySettings* quality = nullptr;
    std::vector<Shader*> shaders;
    std::string log;
};

// Channels are ints rather than bytes so that a failure message prints them as numbers; a stream
// would print uint8_t as a character.
struct Texel
{
    int r, g, b, a;
};

// The device and shaders are built once and shared by all tests of the suite, while the probe
// object and the textures belong to a single test and go in its TearDown.
class ReflectionProbeCaptureOnMesa : public GlesTest
{
protected:
    static void SetUpTestSuite()
    {
        s_Setup = std::make_unique<GlesTestContext>(kProbeSize, kProbeSize);
        s_Context = s_Setup->Get();
        // Without a context the scene stays null, the case the assertion in SetUp looks for.
        if (s_Context != nullptr)
        {
            s_Scene = std::make_unique<CaptureScene>();
        }
    }

    static void TearDownTestSuite()
    {
        // The scene's destructor still deletes device objects, so it has to run before the base
        // class that holds the context tears down.
        s_Scene.reset();
        GlesTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        GlesTest::SetUp();
        ASSERT_NE(s_Scene, nullptr);
        // The error shader first; the capture's own after it.
        for (size_t i = 1; i < s_Scene->shaders.size(); ++i)
        {
            const Shader* shader = s_Scene->shaders[i];
            // A fatal failure in SetUp keeps the test body from running, so a shader that did not
            // build shows up with its load log instead of as a wrong colour later.
            ASSERT_TRUE(shader->IsSupported()) << shader->GetName() << "\n" << s_Scene->log;
        }
    }

    void TearDown() override
    {
        // No render target may stay active while the textures behind it are deleted.
        RenderTexture::SetActive(nullptr);
        for (auto it = m_Textures.rbegin(); it != m_Textures.rend(); ++it)
        {
            DeleteObjectNow(*it);
        }
        // Null in a test that never called MakeProbe, such as the blend test.
        if (m_ProbeObject != nullptr)
        {
            DestroyGameObject(*m_ProbeObject);
        }
    }

    // A realtime cube probe of kProbeSize texels, LDR, seeing nothing but its background.
    ReflectionProbe& MakeProbe(const ColorRGBAf& background)
    {
        m_ProbeObject = &CreateGameObjectWithComponents("Probe", "Transform", "ReflectionProbe", nullptr);
        auto& probe =
            *static_cast<ReflectionProbe*>(m_ProbeObject->FindComponentOfExactClass(ReflectionProbe::kClassID));
        probe.SetMode(ReflectionProbe::kModeRealtime);
        probe.SetRefreshMode(ReflectionProbe::kRefreshViaScripting);
        probe.SetResolution(kProbeSize);
        probe.SetHDR(false);
        probe.SetClearFlags(2);
        // A mask of 0 selects no layer, so the expected bytes follow from the background colour
        // alone.
        probe.SetCullingMask(0);
        probe.SetBackgroundColor(background);
        return probe;
    }

    // An 8-bit cube render texture with its mip chain, every face and level cleared to `color`.
    RenderTexture* MakeFilledCube(const ColorRGBAf& color, bool mips = true)
    {
        auto* texture = static_cast<RenderTexture*>(CreateObjectByClassID(RenderTexture::kClassID, 0, kMemTexture));
        texture->Reset();
        texture->SetDepthFormat(0);
        texture->SetWidth(kProbeSize);
        texture->SetHeight(kProbeSize);
        texture->SetDimension(4);
        texture->SetMipMap(mips);
        // Each level is cleared on its own below. Generated levels could cover up one that the
        // code under test failed to draw.
        texture->SetGenerateMips(false);
        EXPECT_TRUE(texture->Create());
        // Registered even when Create failed, since the expectation above does not end the
        // function; TearDown then still deletes it.
        m_Textures.push_back(texture);
        const float clear[4] = {color.r, color.g, color.b, color.a};
        // With mipmaps this runs for levels 0 to 5, without them for level 0 only.
        for (int level = 0; (kProbeSize >> level) > 0 && (mips || level == 0); ++level)
        {
            for (int face = 0; face < 6; ++face)
            {
                RenderTexture::SetActive(texture, level, face, 0);
                s_Scene->device->Clear(kClearColor, clear, 1.0f, 0);
            }
        }
        RenderTexture::SetActive(nullptr);
        return texture;
    }

    // Every texel of one face at one level, as bytes.
    std::vector<Texel> ReadFace(RenderTexture* texture, int level, int face)
    {
        const int size = std::max(kProbeSize >> level, 1);
        RenderTexture::SetActive(texture, level, face, 0);
        // Rows are tightly packed at four bytes a texel: level 3 is 4 by 4 texels, so 64 bytes
        // with 16 to a row.
        std::vector<uint8_t> bytes(size_t(size) * size * 4);
        GfxReadbackImage image;
        image.width = size;
        image.height = size;
        image.pixels = bytes.data();
        image.rowBytes = size * 4;
        EXPECT_TRUE(s_Scene->device->ReadbackTexture(image, 0, 0, size, size, 0, 0));
        RenderTexture::SetActive(nullptr);
        std::vector<Texel> texels;
        for (size_t i = 0; i < bytes.size(); i += 4)
        {
            texels.push_back(Texel{bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
        }
        return texels;
    }

    // Reports the first wrong texel with its value and then the number of wrong ones, so a bad
    // level 0 face gives two failures rather than up to 1024.
    static void ExpectEveryTexel(const std::vector<Texel>& texels, const Texel& expected, int tolerance,
                                 const std::string& where)
    {
        int wrong = 0;
        for (const Texel& t : texels)
        {
            if (std::abs(t.r - expected.r) > tolerance || std::abs(t.g - expected.g) > tolerance ||
                std::abs(t.b - expected.b) > tolerance || std::abs(t.a - expected.a) > tolerance)
            {
                if (wrong++ == 0)
                {
                    ADD_FAILURE() << where << ": (" << t.r << ", " << t.g << ", " << t.b << ", " << t.a << ")";
                }
            }
        }
        EXPECT_EQ(wrong, 0) << where;
    }

    static std::unique_ptr<CaptureScene> s_Scene;
    Vorla::GameObject* m_ProbeObject = nullptr;
    std::vector<RenderTexture*> m_Textures;
};

std::unique_ptr<CaptureScene> ReflectionProbeCaptureOnMesa::s_Scene;

TEST_F(ReflectionProbeCaptureOnMesa, CaptureFillsEveryFaceAndTheConvolutionKeepsAUniformColourAtEveryLevel)
{
    ReflectionProbe& probe = MakeProbe(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.0f));
    ProbeRenderJob* job = GetReflectionProbesManager()->GetRenderJob(probe);
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(job->faceTexture->HasMipMap());

    // 63 has bits 0 to 5 set, one for each cube face.
    std::string log = CaptureReports([&] { CaptureProbeFaces(probe, *job, 63, false); });
    // Leaving out the first letter lets the search match both "Error" and "error".
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    // 0.5 * 255 = 127.5 is stored as 128 and 0.25 * 255 = 63.75 as 64. The alpha of 0 given to the
    // probe comes out as 255.
    const Texel background{128, 64, 255, 255};
    for (int face = 0; face < 6; ++face)
    {
        ExpectEveryTexel(ReadFace(job->faceTexture, 0, face), background, 0, "face " + std::to_string(face));
    }

    log = CaptureReports(
        [&]
        {
            // The first call fills level 1 and the second goes on from level 2, so they must run
            // in this order.
            ConvolveFirstLevel(*job);
            ConvolveAndFinish(*job);
        });
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    for (int level = 0; (kProbeSize >> level) > 0; ++level)
    {
        for (int face = 0; face < 6; ++face)
        {
            // Averaging a uniform colour gives that colour back, so a larger difference means a
            // face or level was missed or sampled wrongly. The tolerance of 2 leaves room for
            // rounding over repeated passes.
            ExpectEveryTexel(ReadFace(job->faceTexture, level, face), background, 2,
                             "level " + std::to_string(level) + " face " + std::to_string(face));
        }
    }
    EXPECT_EQ(job->faceTexture->GetSettings().m_FilterMode, 2);
    // The manager lives on for the whole suite, so the job it handed out is marked available once
    // its textures have been read.
    job->available = true;
}

TEST_F(ReflectionProbeCaptureOnMesa, BlendMixesTwoCubesByTheClampedValue)
{
    RenderTexture* red = MakeFilledCube(ColorRGBAf(1, 0, 0, 1));
    RenderTexture* green = MakeFilledCube(ColorRGBAf(0, 1, 0, 1));

    struct Case
    {
        float value;
        Texel expected;
        int tolerance;
    };

    // The value weighs the second cube: 1.5 clamps to 1 and gives pure green, -0.5 clamps to 0 and
    // gives pure red. At 0.5 each channel is 127.5, which may round either way, hence the
    // tolerance.
    const Case cases[] = {{1.5f, {0, 255, 0, 255}, 0}, {-0.5f, {255, 0, 0, 255}, 0}, {0.5f, {128, 128, 0, 255}, 2}};
    for (const Case& c : cases)
    {
        // The destination starts blue, a colour no case expects, so a face or level the blend
        // skipped fails the comparison.
        RenderTexture* destination = MakeFilledCube(ColorRGBAf(0, 0, 1, 1));
        EXPECT_TRUE(BlendCubes(red, green, destination, c.value));
        for (int level = 0; (kProbeSize >> level) > 0; ++level)
        {
            for (int face = 0; face < 6; ++face)
            {
                ExpectEveryTexel(ReadFace(destination, level, face), c.expected, c.tolerance,
                                 "value " + std::to_string(c.value) + " level " + std::to_string(level) + " face " +
                                     std::to_string(face));
            }
        }
    }

    // Into a cube without mipmaps: level 0 only, and it is blended.
    RenderTexture* flat = MakeFilledCube(ColorRGBAf(0, 0, 1, 1), false);
    EXPECT_TRUE(BlendCubes(red, green, flat, 1.0f));
    for (int face = 0; face < 6; ++face)
    {
        ExpectEveryTexel(ReadFace(flat, 0, face), Texel{0, 255, 0, 255}, 0, "flat face " + std::to_string(face));
    }
}
} // namespace

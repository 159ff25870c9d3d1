// Reflection probe capture and cube convolution on the recording device: which faces and levels the
// convolution and blend draw into, from which texture and at which level, at which depth; what a
// missing shader or an unfit texture stops; and what the capture sets on the hidden camera, the
// quality level and the skybox's sun while it renders.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeCapture.h"
#include "Runtime/Lighting/ReflectionProbesManager.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SkyboxDrawing.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// One quad as the device saw it: where it went, what "_MainTex" and "_Level" held, its depth.
struct FaceDraw
{
    // The defaults for face and level are values no expected draw has, so one that was never set
    // cannot pass for a real one.
    RenderSurfaceRef target = nullptr;
    int32_t mipLevel = 0;
    int32_t face = -1;
    int64_t mainTexture = 0;
    float level = -1.0f;
    float depth = 0.0f;
};

// Records every immediate-mode quad with the per-draw values applied before it.
class FaceRecordingDevice final : public TestGfxDevice
{
public:
    // Looks through the values of the coming draw for the two properties of interest and keeps
    // them in m_Pending until the quad ends. Other properties are passed on but not recorded, so a
    // draw that never sets "_MainTex" is recorded with 0.
    void ApplyShaderProperties(const ShaderPropertyValues& values) override
    {
        const int32_t mainTex = FastPropertyName("_MainTex").index;
        const int32_t level = FastPropertyName("_Level").index;
        for (int32_t i = 0; i < values.recordCount; ++i)
        {
            const ShaderPropertyRecord& record = values.records[i];
            if (record.nameID == mainTex && record.textureDimension != 0)
            {
                // The texture ID takes eight bytes in an array otherwise read one float at a time,
                // so its bytes are copied out instead of being converted as a number.
                std::memcpy(&m_Pending.mainTexture, values.values + record.offset, sizeof(int64_t));
            }
            else if (record.nameID == level)
            {
                m_Pending.level = values.values[record.offset];
            }
        }
        TestGfxDevice::ApplyShaderProperties(values);
    }

    void ImmediateVertex(float x, float y, float z) override
    {
        // Each vertex overwrites the last, so the recorded depth is that of the quad's final
        // vertex. That is enough when all its corners share one depth.
        m_Pending.depth = z;
        TestGfxDevice::ImmediateVertex(x, y, z);
    }

    // The target, level and face are read when the quad is finished, so they are the ones it was
    // drawn into. m_Pending is not cleared afterwards: a property set for one draw carries over to
    // the next unless it is set again.
    void ImmediateEnd() override
    {
        FaceDraw draw = m_Pending;
        draw.target = GetRenderTargets().color[0];
        draw.mipLevel = GetRenderTargets().mipLevel;
        draw.face = GetRenderTargets().cubeFace;
        draws.push_back(draw);
        TestGfxDevice::ImmediateEnd();
    }

    std::vector<FaceDraw> draws;

private:
    FaceDraw m_Pending;
};

InstanceID g_ErrorShaderID = 0;

InstanceID ResolveErrorShader(const char*, int64_t localID)
{
    return localID == 17 ? g_ErrorShaderID : 0;
}

// A name and an empty pass are enough here: the code under test finds shaders by name, and the
// recording device draws no pixels.
const char* const kCopyShader = "Shader \"Hidden/CubeCopy\" { SubShader { Pass { } } }";
const char* const kBlurShader = "Shader \"Hidden/CubeBlur\" { SubShader { Pass { } } }";
const char* const kBlendShader = "Shader \"Hidden/CubeBlend\" { SubShader { Pass { } } }";

// The recording device with the three cube shaders in a name table, and render textures to draw into.
class CubeConvolutionTest : public testing::Test
{
protected:
    // Sets the capabilities and the current device first, then the name table, then the shaders,
    // because AddShader registers through the mapper. Cube materials are released last so that
    // each test starts without any.
    CubeConvolutionTest()
    {
        GfxDeviceCaps& profile = caps.Get();
        // Render textures, cube targets, mip levels and all formats are declared as supported, so
        // that creating a texture does not fail for lack of a capability.
        profile.hasRenderToTexture = 1;
        profile.hasRenderToCubemap = 1;
        profile.hasRenderTextureMips = 1;
        profile.maxRenderBufferSize = 4096;
        profile.npotRenderTextureLevel = 2;
        for (uint8_t& supported : profile.supportsRenderTextureFormat)
        {
            supported = 1;
        }
        m_PreviousCurrent = GetUncheckedGfxDevice();
        SetGfxDevice(&device);
        Prismark::InitializeGlobals();
        m_PreviousMapper = GetManagerBySlot(kScriptMapperSlot);
        mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kScriptMapperSlot, mapper);
        // Shaders without programs for the device stand in for the error shader.
        g_ErrorShaderID = AddShader("Shader \"Hidden/CubeTestError\" { SubShader { Pass { } } }")->GetInstanceID();
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        resources.Clear();
        resources.SetResolver(&ResolveErrorShader);
        resources.RegisterResource(17, "Internal-ErrorShader.shader", "Shader");
        resources.SortEntries();
        resources.MarkInitialized(true);
        for (const char* text : {kCopyShader, kBlurShader, kBlendShader})
        {
            AddShader(text);
        }
        ReleaseCubeMaterials();
    }

    // The tracked objects go in reverse order of creation, while the device, mapper and builtin
    // resources they were made with are still in place.
    ~CubeConvolutionTest() override
    {
        RenderTexture::SetActive(nullptr);
        ReleaseCubeMaterials();
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        {
            DeleteObjectNow(*it);
        }
        // The slot is given back before the mapper is destroyed, so nothing can look a shader up
        // in a dead table.
        SetManagerBySlot(kScriptMapperSlot, m_PreviousMapper);
        DestroyObjectChecked(mapper, true);
        Shader::CleanupPrismark();
        GetBuiltinResourceManager().Clear();
        GetBuiltinResourceManager().SetResolver(nullptr);
        DestroyRenderBufferManager();
        // The device is a member and is destroyed right after this body, so the global pointer has
        // to leave it by now.
        SetGfxDevice(m_PreviousCurrent);
    }

    // The fixture owns the shader and deletes it at the end. Registration uses the name parsed
    // from the text, which is why SetScript comes first.
    Shader* AddShader(const char* text)
    {
        auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        shader->SetScript(EngineString(text));
        mapper->AddShader(shader->GetInstanceID(), EngineString(shader->GetName()));
        m_Objects.push_back(shader);
        return shader;
    }

    // A fresh name table holding only the shaders named, and no cube materials yet.
    void KeepOnlyShaders(std::initializer_list<const char*> texts)
    {
        // A material made earlier could keep a shader in use that the new table no longer lists,
        // and the missing shader would go unnoticed.
        ReleaseCubeMaterials();
        SetManagerBySlot(kScriptMapperSlot, nullptr);
        DestroyObjectChecked(mapper, true);
        mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kScriptMapperSlot, mapper);
        for (const char* text : texts)
        {
            // This makes new shader objects from the texts. The earlier ones stay alive until the
            // fixture ends but can no longer be found by name.
            AddShader(text);
        }
    }

    // The fixture deletes the texture. Mip generation is off, so levels are filled only by draws,
    // which the device records.
    RenderTexture* MakeTexture(int32_t size, int32_t dimension, bool mips)
    {
        auto* texture = static_cast<RenderTexture*>(CreateObjectByClassID(RenderTexture::kClassID, 0, kMemTexture));
        texture->Reset();
        texture->SetDepthFormat(0);
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->SetDimension(dimension);
        texture->SetMipMap(mips);
        texture->SetGenerateMips(false);
        EXPECT_TRUE(texture->Create());
        m_Objects.push_back(texture);
        return texture;
    }

    RenderTexture* MakeCube(int32_t size, bool mips = true) { return MakeTexture(size, 4, mips); }

    // This is the ID that the recorder reads from "_MainTex", so a draw's source can be compared
    // with it directly.
    static int64_t TextureOf(const RenderTexture* texture) { return texture->GetTextureID(); }

    // Declared before the device, so the capabilities are in place before it is constructed and
    // remain until after it is destroyed.
    ScopedGfxDeviceCaps caps;
    FaceRecordingDevice device;
    ScriptMapper* mapper = nullptr;

private:
    GfxDevice* m_PreviousCurrent = nullptr;
    GameManager* m_PreviousMapper = nullptr;
    std::vector<Object*> m_Objects;
};

// The draws of `draws` from `first` on, `count` of them, each into `target` at the level `level`
// gives, for faces 0..5 in turn, from `source` at the "_Level" `sampled` gives.
template <class LevelOf, class SampledOf>
void ExpectFaceRun(const std::vector<FaceDraw>& draws, size_t first, size_t count, RenderSurfaceRef target,
                   int64_t source, LevelOf level, SampledOf sampled)
{
    // Guards the indexing below. It returns from this helper only, so the calling test goes on
    // with its next check.
    ASSERT_LE(first + count, draws.size());
    for (size_t i = 0; i < count; ++i)
    {
        const FaceDraw& draw = draws[first + i];
        SCOPED_TRACE("draw " + std::to_string(first + i));
        EXPECT_EQ(draw.target, target);
        // Draws come in runs of six, one run for each level: draw 8 of a range is face 2 of run 1.
        EXPECT_EQ(draw.face, int32_t(i % 6));
        EXPECT_EQ(draw.mipLevel, level(i / 6));
        EXPECT_EQ(draw.mainTexture, source);
        // The tolerance is wide enough for expected levels that are written with two decimals.
        EXPECT_NEAR(draw.level, sampled(i / 6), 0.005f);
    }
}

// The blur cannot read and write the same texture, so level 1 is made in the work texture and then
// copied back. Six faces for each step make 12 draws.
TEST_F(CubeConvolutionTest, FirstLevelBlursIntoTheWorkTextureAndCopiesBack)
{
    RenderTexture* face = MakeCube(128);
    RenderTexture* work = MakeCube(128);
    ProbeRenderJob job;
    job.faceTexture = face;
    job.workTexture = work;

    ConvolveFirstLevel(job);
    ASSERT_EQ(device.draws.size(), 12u);
    ExpectFaceRun(
        device.draws, 0, 6, work->GetColorSurface(), TextureOf(face), [](size_t) { return 1; },
        [](size_t) { return 0.0f; });
    ExpectFaceRun(
        device.draws, 6, 6, face->GetColorSurface(), TextureOf(work), [](size_t) { return 1; },
        [](size_t) { return 1.0f; });
    // The face texture must not stay the render target once the step is done.
    EXPECT_EQ(device.GetRenderTargets().color[0], device.GetBackBufferColorSurface());
}

TEST_F(CubeConvolutionTest, FinishBlursTheChainGathersItAndRemapsItAlongTheRoughnessCurve)
{
    RenderTexture* face = MakeCube(128);
    RenderTexture* work = MakeCube(128);
    ProbeRenderJob job;
    job.faceTexture = face;
    job.workTexture = work;

    // The first level is not convolved beforehand, which is fine here because only draws are
    // recorded, not pixels. The 36 are six faces for levels 2 to 7, the 30 are five gathered
    // levels and the 42 are levels 1 to 7 remapped.
    ConvolveAndFinish(job);
    ASSERT_EQ(device.draws.size(), 36u + 30u + 42u);
    // Levels 2..7, odd ones from the face texture into the work texture, even ones back.
    for (int32_t level = 2; level <= 7; ++level)
    {
        // Each level reads the one before it from the other texture: level 2 goes into the face
        // texture from level 1 of the work texture, and level 3 into the work texture from level 2
        // of the face texture.
        const bool odd = level % 2 == 1;
        ExpectFaceRun(
            device.draws, size_t(level - 2) * 6, 6, (odd ? work : face)->GetColorSurface(),
            TextureOf(odd ? face : work), [&](size_t) { return level; }, [&](size_t) { return float(level - 1); });
    }
    // The work texture gets the levels the blur left in the face texture: 0 and 1, then the even ones.
    const int32_t gathered[] = {0, 1, 2, 4, 6};
    // Levels 3, 5 and 7 are already in the work texture from the blur, so these five copies
    // complete its chain of eight, which the remap then samples.
    ExpectFaceRun(
        device.draws, 36, 30, work->GetColorSurface(), TextureOf(face), [&](size_t run) { return gathered[run]; },
        [&](size_t run) { return float(gathered[run]); });
    // Level L samples the blurred chain at (L / 7)^1.5 along it; the 1x1 level at 7.
    const float remapped[] = {2.73f, 4.22f, 5.12f, 5.73f, 6.21f, 6.59f, 7.0f};
    // Starts at draw 66, after 36 blur and 30 gather draws. Level 0 is not redrawn, so the face
    // texture keeps the sharp capture there.
    ExpectFaceRun(
        device.draws, 66, 42, face->GetColorSurface(), TextureOf(work), [](size_t run) { return int32_t(run) + 1; },
        [&](size_t run) { return remapped[run]; });

    // Each face one depth step nearer than the one before.
    EXPECT_FLOAT_EQ(device.draws[0].depth, 0.99998474f);
    // The depth goes on falling across all three stages instead of starting over at each: the
    // first draw is at 1 - 1/65536 and the last of the 108 at 1 - 108/65536, about 0.99835.
    for (size_t i = 1; i < device.draws.size(); ++i)
    {
        EXPECT_FLOAT_EQ(device.draws[i].depth, device.draws[i - 1].depth - 1.0f / 65536.0f) << i;
    }
    EXPECT_EQ(face->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(work->GetSettings().m_FilterMode, 2);
}

// For width 16 and level 2 of 4, (2 / 4)^1.5 = 0.3536, and 16 times that is 5.657. It lies between
// 4, which is 2^2, and 8, which is 2^3, so the level is 2 + 1.657 / 4 = 2.414. Width 256 at level
// 4 of 8 gives 90.5 in the same way, and so 6.414.
TEST_F(CubeConvolutionTest, RemapLevelsFollowTheRoughnessCurve)
{
    struct Case
    {
        int32_t width;
        int32_t level;
        float sampled;
    };

    const Case cases[] = {
        {128, 1, 2.7274f}, {128, 6, 6.5871f}, {128, 7, 7.0f}, {256, 8, 7.0f}, {256, 4, 6.4142f}, {16, 2, 2.4142f},
    };
    for (const Case& c : cases)
    {
        int32_t last = 0;
        // Finds the index of the 1x1 level: 4 for width 16, 7 for 128 and 8 for 256.
        while ((c.width >> (last + 1)) > 0)
        {
            ++last;
        }
        EXPECT_NEAR(RemapSampleLevel(c.width, c.level, last), c.sampled, 0.001f) << c.width << " " << c.level;
    }
}

TEST_F(CubeConvolutionTest, BlendDrawsEveryLevelTheDestinationHasAtOneDepth)
{
    RenderTexture* a = MakeCube(128);
    RenderTexture* b = MakeCube(128);

    struct Case
    {
        RenderTexture* destination;
        size_t draws;
    };

    // Six faces a level: 128 has eight levels and 48 draws, a cube without mipmaps has one level
    // and 6 draws, and 16 has five levels and 30 draws. The sources stay at 128, so the count
    // follows the destination alone.
    const Case cases[] = {{MakeCube(128), 48}, {MakeCube(128, false), 6}, {MakeCube(16), 30}};
    for (const Case& c : cases)
    {
        // The recorder only ever appends, so the draws of the case before have to go first.
        device.draws.clear();
        EXPECT_TRUE(BlendCubes(a, b, c.destination, 0.5f));
        ASSERT_EQ(device.draws.size(), c.draws);
        // The source is 0 because the blend sets no "_MainTex"; the level it samples equals the
        // level it draws.
        ExpectFaceRun(
            device.draws, 0, c.draws, c.destination->GetColorSurface(), 0, [](size_t run) { return int32_t(run); },
            [](size_t run) { return float(run); });
        for (const FaceDraw& draw : device.draws)
        {
            EXPECT_FLOAT_EQ(draw.depth, 0.99998474f);
        }
    }
}

TEST_F(CubeConvolutionTest, MissingShadersAndUnfitTexturesDrawNothing)
{
    RenderTexture* face = MakeCube(32);
    RenderTexture* work = MakeCube(32);

    // A destination that is not a cube render texture keeps what it holds.
    auto* asset = static_cast<Cubemap*>(CreateObjectByClassID(Cubemap::kClassID, 0, kMemTexture));
    ASSERT_TRUE(asset->InitTexture(4, 4, int32_t(TextureFormat::RGBA32), 0, 6, 0));
    RenderTexture* flat = MakeTexture(32, 2, true);
    // The list type is written out because two different texture types and a null pointer give the
    // compiler no common type to deduce.
    for (Texture* destination : std::initializer_list<Texture*>{asset, flat, nullptr})
    {
        // Starts as true, so the false expected below can only come from the call.
        bool blended = true;
        CaptureReports([&] { blended = BlendCubes(face, face, destination, 1.0f); });
        EXPECT_FALSE(blended);
    }
    // The fixture does not track this object, as it was made without one of its helpers.
    DeleteObjectNow(asset);
    EXPECT_TRUE(device.draws.empty());

    // A face texture without mipmaps is not convolved.
    ProbeRenderJob flatJob;
    flatJob.faceTexture = MakeCube(32, false);
    flatJob.workTexture = MakeCube(32, false);
    ConvolveAndFinish(flatJob);
    EXPECT_TRUE(device.draws.empty());

    // A null source gives -1, the result this test also expects when a shader is missing.
    EXPECT_EQ(ConvolveCube(nullptr, work, 63, 1, 1, false), -1);
    EXPECT_TRUE(device.draws.empty());

    // Each pass keeps one of the two shaders the convolution needs and leaves out the other, so
    // neither may be missing. The blend shader stays in both times and does not help.
    for (const char* kept : {kCopyShader, kBlurShader})
    {
        KeepOnlyShaders({kept, kBlendShader});
        int32_t result = 0;
        CaptureReports([&] { result = ConvolveCube(face, work, 63, 2, -1, true); });
        EXPECT_EQ(result, -1) << kept;
        EXPECT_TRUE(device.draws.empty());
    }
    // Now only the blend shader is missing, and a blend between otherwise suitable cubes has to
    // refuse.
    KeepOnlyShaders({kCopyShader, kBlurShader});
    bool blended = true;
    CaptureReports([&] { blended = BlendCubes(face, face, work, 1.0f); });
    EXPECT_FALSE(blended);
    EXPECT_TRUE(device.draws.empty());
}

// The capture through the manager's hidden camera: a probe on its own game object, quality
// settings, and the cube render's face copy replaced by a probe of what holds during the render.
class ProbeCaptureTest : public CubeConvolutionTest
{
protected:
    // The base constructor has already set up the device, name table and shaders. This adds a new
    // probes manager, quality settings and a probe whose values differ from one another, so a
    // mixed-up setting shows.
    ProbeCaptureTest()
    {
        ReflectionProbesManager::CleanupClass();
        ReflectionProbesManager::InitializeClass();
        quality = static_cast<QualitySettings*>(CreateObjectByClassID(QualitySettings::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kQualitySettingsSlot, quality);
        // Differs from the probe's own 12, so a test can tell whether the capture's distance is in
        // force or the scene's has come back.
        SetShadowDistance(40.0f);
        probeObject = &CreateGameObjectWithComponents("Probe", "Transform", "ReflectionProbe", nullptr);
        GetTransformOf(*probeObject)->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
        probe = static_cast<ReflectionProbe*>(probeObject->FindComponentOfExactClass(ReflectionProbe::kClassID));
        probe->SetNearClip(0.5f);
        probe->SetFarClip(50.0f);
        probe->SetShadowDistance(12.0f);
        probe->SetClearFlags(2);
        probe->SetBackgroundColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.0f));
        probe->SetCullingMask(0);
        // The services are saved whole and only the blit is replaced, so the rest of the camera's
        // rendering runs as it otherwise would.
        m_SavedServices = GetCameraRenderServices();
        CameraRenderServices services = m_SavedServices;
        services.blit = &DuringRender;
        SetCameraRenderServices(services);
        // These are static and would otherwise carry over from the test before.
        s_Seen.clear();
        s_Throw = false;
    }

    // Runs before the base destructor, so the device and shaders still exist while the probe,
    // camera and job textures are deleted. The manager is cleaned up last because the loop and the
    // camera lookup still need it.
    ~ProbeCaptureTest() override
    {
        // Only one test installs a capture, but clearing it here leaves none behind for any of
        // them.
        SetReflectionProbeCapture(nullptr);
        SetCameraRenderServices(m_SavedServices);
        DestroyGameObject(*probeObject);
        // The manager leaves its jobs' textures to the object system.
        ReflectionProbesManager& manager = *GetReflectionProbesManager();
        for (size_t i = 0; i < manager.GetRenderJobCount(); ++i)
        {
            DeleteObjectNow(manager.GetRenderJobAt(i).faceTexture);
            DeleteObjectNow(manager.GetRenderJobAt(i).workTexture);
        }
        if (Camera* camera = GetReflectionProbesManager()->GetExistingProbeCamera())
        {
            DestroyGameObject(*camera->GetGameObjectPtr());
        }
        SetManagerBySlot(kQualitySettingsSlot, nullptr);
        DeleteObjectNow(quality);
        ReflectionProbesManager::CleanupClass();
        ReflectionProbesManager::InitializeClass();
    }

    // What held at the moment a face was copied: the capture count, the shadow distance, the sun
    // colour the skybox would get, and the face.
    struct Seen
    {
        int32_t captures;
        float shadowDistance;
        Vector4f sunColor;
        int32_t face;
    };

    // Stands in for the copy of a rendered face into the cube, so it runs in the middle of a
    // capture. It has the skybox's sun set up at that moment and reads the colour back from the
    // device. The throw comes after the recording, so a cut-short render still leaves its entry.
    static void DuringRender(RenderTexture*, RenderTexture*, int32_t face)
    {
        SetupSkyboxSun(GetGfxDevice());
        int index = 0;
        EXPECT_TRUE(GetBuiltinVectorIndex("_LightColor0", &index));
        s_Seen.push_back(
            Seen{GetProbeCaptureCount(), GetShadowDistance(), GetGfxDevice().GetBuiltinValues().vectors[index], face});
        if (s_Throw)
        {
            throw std::runtime_error("render cut short");
        }
    }

    // The replacement blit is a static function, so what it records and whether it throws have to
    // be static as well.
    static std::vector<Seen> s_Seen;
    static bool s_Throw;
    QualitySettings* quality = nullptr;
    Vorla::GameObject* probeObject = nullptr;
    ReflectionProbe* probe = nullptr;

private:
    CameraRenderServices m_SavedServices;
};

std::vector<ProbeCaptureTest::Seen> ProbeCaptureTest::s_Seen;
bool ProbeCaptureTest::s_Throw = false;

TEST_F(ProbeCaptureTest, CubeCaptureSetsTheCameraAndHoldsTheCountAndShadowDistanceForTheRender)
{
    // The scene's sun is the main light of its render settings.
    auto* settings = static_cast<RenderSettings*>(CreateObjectByClassID(RenderSettings::kClassID, 0, kMemBaseObject));
    settings->Reset();
    SetManagerBySlot(kRenderSettingsSlot, settings);
    Vorla::GameObject& sunObject = CreateGameObjectWithComponents("Sun", "Transform", "Light", nullptr);
    auto& sun = *static_cast<Light*>(sunObject.FindComponentOfExactClass(Light::kClassID));
    sun.SetType(Light::kTypeDirectional);
    // A colour other than black, so that a zero sun colour during the capture can only mean the
    // sun was held back.
    sun.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));

    RenderTexture* texture = MakeCube(16);
    // MakeCube returns a created texture with mipmaps and no depth, so it is released, changed and
    // created again. The depth is needed for the discard counts further down.
    texture->Release();
    texture->SetMipMap(false);
    texture->SetDepthFormat(1);
    ASSERT_TRUE(texture->Create());
    device.ClearCallLog();
    // 5 is binary 101, so only faces 0 and 2 are rendered.
    CaptureCubeFaces(*probe, texture, 5, false);

    ASSERT_EQ(s_Seen.size(), 2u);
    EXPECT_EQ(s_Seen[0].face, 0);
    EXPECT_EQ(s_Seen[1].face, 2);
    for (const Seen& seen : s_Seen)
    {
        // The count is 1 for both faces: it is raised once for a capture, not once for each face.
        EXPECT_EQ(seen.captures, 1);
        EXPECT_FLOAT_EQ(seen.shadowDistance, 12.0f);
        EXPECT_EQ(seen.sunColor, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    }
    EXPECT_EQ(GetProbeCaptureCount(), 0);
    EXPECT_FLOAT_EQ(GetShadowDistance(), 40.0f);
    // The same call as during the render now gives a colour, which shows that the zero came from
    // the capture and not from a light that was never found.
    SetupSkyboxSun(device);
    int index = 0;
    ASSERT_TRUE(GetBuiltinVectorIndex("_LightColor0", &index));
    EXPECT_NE(device.GetBuiltinValues().vectors[index], Vector4f(0.0f, 0.0f, 0.0f, 0.0f));

    Camera* camera = GetReflectionProbesManager()->GetExistingProbeCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->GetNear(), 0.5f);
    EXPECT_FLOAT_EQ(camera->GetFar(), 50.0f);
    EXPECT_EQ(camera->GetClearFlags(), 2u);
    // Quantised to bytes and opaque.
    EXPECT_EQ(camera->GetBackgroundColor(), ColorRGBAf(128 / 255.0f, 64 / 255.0f, 1.0f, 1.0f));
    EXPECT_EQ(camera->GetCullingMask(), 0u);
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1.0f);
    EXPECT_FALSE(camera->GetOcclusionCulling());
    EXPECT_FALSE(camera->GetOrthographic());
    EXPECT_EQ(camera->GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));

    // Only the depth is discarded for a partial capture, colour and depth for a whole one.
    const auto discardsBeforeRender = [&]
    {
        // Counts the discards logged before the first render target is set; later ones belong to
        // the rendering itself and are left out.
        int count = 0;
        for (const std::string& entry : device.GetCallLog())
        {
            // Finding the text at position 0 makes this a prefix test, so arguments logged after
            // the name do not matter.
            if (entry.rfind("SetRenderTargets", 0) == 0)
            {
                break;
            }
            count += entry == "DiscardContents" ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(discardsBeforeRender(), 1);
    device.ClearCallLog();
    CaptureCubeFaces(*probe, texture, 63, true);
    EXPECT_EQ(discardsBeforeRender(), 2);
    // The last argument of the capture reaches the camera's occlusion culling: it was false for
    // the first capture and is true for this one.
    EXPECT_TRUE(camera->GetOcclusionCulling());
    DestroyGameObject(sunObject);
    // The slot is emptied before the settings are deleted, so nothing can reach them afterwards.
    SetManagerBySlot(kRenderSettingsSlot, nullptr);
    DeleteObjectNow(settings);
}

// The count and the shadow distance have to come back even when an exception leaves the capture;
// otherwise later renders would still look like part of a probe capture.
TEST_F(ProbeCaptureTest, ARenderCutShortStillLowersTheCountAndRestoresTheShadowDistance)
{
    RenderTexture* texture = MakeCube(16);
    s_Throw = true;
    EXPECT_THROW(CaptureCubeFaces(*probe, texture, 63, false), std::runtime_error);
    // The first face throws, so the other five are never reached.
    ASSERT_EQ(s_Seen.size(), 1u);
    EXPECT_EQ(s_Seen[0].captures, 1);
    EXPECT_EQ(GetProbeCaptureCount(), 0);
    EXPECT_FLOAT_EQ(GetShadowDistance(), 40.0f);
    // The exception may have left the cube as the active target, and the fixture is about to
    // delete it.
    RenderTexture::SetActive(nullptr);
}

TEST_F(ProbeCaptureTest, CardCaptureLooksBackAlongTheCardFromItsNearPlane)
{
    // The height of 0.005 is below what the camera takes: size and aspect come out as for 0.01,
    // since 2 / 0.01 = 200, where 0.005 would have given 400.
    GetTransformOf(*probeObject)->SetLocalScale(Vector3f(2.0f, 0.005f, 1.0f));
    probe->SetType(ReflectionProbe::kTypeCard);
    RenderTexture* texture = MakeTexture(16, 2, true);
    ProbeRenderJob job;
    job.faceTexture = texture;
    device.ClearCallLog();
    CaptureProbeFaces(*probe, job, 63, true);

    Camera* camera = GetReflectionProbesManager()->GetExistingProbeCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->GetOrthographic());
    EXPECT_FLOAT_EQ(camera->GetOrthographicSize(), 0.01f);
    EXPECT_FLOAT_EQ(camera->GetAspect(), 200.0f);
    EXPECT_EQ(camera->GetNormalizedViewportRect().x, 0.0f);
    EXPECT_EQ(camera->GetNormalizedViewportRect().width, 1.0f);
    EXPECT_EQ(camera->GetNormalizedViewportRect().height, 1.0f);
    EXPECT_EQ(camera->GetTargetTexture(), texture);
    const Vector3f position = camera->GetPosition();
    EXPECT_NEAR(position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(position.y, 2.0f, 1e-5f);
    // The probe is at z 3 and its near clip is 0.5, so the camera sits at 3.5 and looks back
    // towards the card.
    EXPECT_NEAR(position.z, 3.5f, 1e-5f);
    const Matrix4x4f view = GetTransformOf(*camera->GetGameObjectPtr())->GetLocalToWorldMatrixNoScale();
    // The z and y axes are both reversed and x is kept, which is half a turn about x and not a
    // mirroring.
    EXPECT_NEAR(view.GetAxis(2).z, -1.0f, 1e-5f);
    EXPECT_NEAR(view.GetAxis(1).y, -1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(GetShadowDistance(), 40.0f);
    EXPECT_EQ(GetProbeCaptureCount(), 0);
    // One render into the card's texture.
    EXPECT_GE(device.CountCalls("SetRenderTargets"), 1);

    // Another type draws nothing.
    probe->SetType(7);
    device.ClearCallLog();
    CaptureProbeFaces(*probe, job, 63, true);
    // The whole log has to be empty, so an unknown type must not even discard the texture's
    // contents.
    EXPECT_TRUE(device.GetCallLog().empty());
}

// Goes through the whole path from a scripted request over the manager's update to the probe's own
// texture. Losing the blur costs the probe its rough levels' filtering but not its picture.
TEST_F(ProbeCaptureTest, WithoutTheBlurShaderTheFinishStillCopiesTheCaptureIntoTheProbe)
{
    KeepOnlyShaders({kCopyShader, kBlendShader});
    quality->GetCurrentForEditing().realtimeReflectionProbes = true;
    probe->SetMode(ReflectionProbe::kModeRealtime);
    probe->SetRefreshMode(ReflectionProbe::kRefreshViaScripting);
    probe->SetResolution(16);
    // Installs the capture that really draws, so that the manager's update reaches the replaced
    // blit. The fixture's destructor takes it out again.
    SetReflectionProbeCapture(&GetDrawingReflectionProbeCapture());
    probe->RenderProbe(ReflectionProbe::kTimeSliceNone, 0, true);
    // The probe asked for no time slicing, so a single update has to take it from the first face
    // to the finished texture.
    std::string reports = CaptureReports([&] { GetReflectionProbesManager()->Update(); });

    // One capture of six faces, no convolution, then every level of the probe's own cube.
    EXPECT_EQ(s_Seen.size(), 6u);
    // Has to be fatal, because the texture is dereferenced below.
    ASSERT_TRUE(probe->IsRealtimeTextureValid());
    RenderTexture* shown = probe->GetRealtimeTexture();
    // At resolution 16 there are five levels of six faces. Any convolution draw would raise the
    // total above 30, and the source of 0 checked below marks these as blend draws rather than
    // copies.
    ASSERT_EQ(device.draws.size(), 30u) << reports;
    ExpectFaceRun(
        device.draws, 0, 30, shown->GetColorSurface(), 0, [](size_t run) { return int32_t(run); },
        [](size_t run) { return float(run); });
}
} // namespace

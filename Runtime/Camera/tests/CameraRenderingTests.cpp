/*
 * Checks camera culling and rendering on a recording device, mostly by comparing a log of strings
 * with an expected order. The fixture replaces the camera's render services with fakes that write
 * to that log, creates one camera, a quality settings object and a job queue, and undoes these
 * global changes in its destructor. A typical test culls into a CullResults and hands it to
 * Render, which draws nothing from results that were not culled. CullingDriverTest adds four
 * renderers to the shared scene and looks into the culling results themselves.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullScene.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/Scene/RendererScene.h"
#include "Runtime/Camera/Scene/tests/RendererSceneTestSupport.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Managers/tests/ManagersTestSupport.h"
#include "Runtime/Modules/ITerrainManager.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The fakes and callbacks capture nothing, so they reach the running test through these globals.
// They are set back to null afterwards, which turns late calls into no-ops.
std::vector<std::string>* g_RenderingLog = nullptr;
Camera* g_RenderingCamera = nullptr;
CullResults* g_NestedResults = nullptr;

void LogRendering(const std::string& entry)
{
    if (g_RenderingLog != nullptr)
    {
        g_RenderingLog->push_back(entry);
    }
}

// Indexed by the CameraScriptEvent value, so the order of the names must follow that enum.
const char* const kScriptEventNames[] = {"FireOnPreCull", "FireOnPreRender", "FireOnPostRender"};

void LogCullingDone(const void*, const void* results)
{
    // Missing results get a text of their own, which makes an exact comparison of the log fail.
    LogRendering(results != nullptr ? "event 17" : "event 17 without results");
}

void LogCameraRender(Camera&)
{
    LogRendering("event 15");
}

// Registered as a culling-done callback, so it runs while the outer Cull of the same camera is
// still under way.
void CullAgainInsideCulling(const void*, const void*)
{
    if (g_RenderingCamera != nullptr && g_NestedResults != nullptr)
    {
        g_RenderingCamera->Cull(*g_NestedResults, 0);
    }
}

// The recording fakes of the later systems.
CameraRenderServices RecordingServices()
{
    // Hooks that are not assigned below keep the values a new CameraRenderServices starts with.
    CameraRenderServices services;
    services.fireScriptEvent = [](Camera&, CameraScriptEvent event)
    {
        LogRendering(kScriptEventNames[event]);
    };
    services.doRenderLoop = [](RenderLoop&, int32_t path, CullResults&, ShadowMapCache&, int32_t)
    {
        LogRendering("render loop " + std::to_string(path));
    };
    services.hasImageEffects = [](Camera&)
    {
        return true;
    };
    services.prepareImageEffects = [](Camera&, bool intermediate, bool, int32_t)
    {
        LogRendering(intermediate ? "set-up with intermediate" : "set-up");
    };
    services.renderImageEffects = [](Camera&, RenderLoop&, RenderTexture*, int32_t stage)
    {
        LogRendering("image effects stage " + std::to_string(stage));
    };
    services.renderVisibleShadowCasters = [](Camera&, CullResults&)
    {
        LogRendering("depth texture");
    };
    services.executeCommandBuffers = [](Camera&, int32_t event)
    {
        LogRendering("event " + std::to_string(event));
    };
    services.endCommandBuffers = [](Camera&)
    {
        LogRendering("EndRender");
    };
    return services;
}

// A camera on an active game object on the recording device, with the recording fakes installed.
// The script messages go out next to the managed events, which the fakes record.
class CameraRenderingTest : public testing::Test
{
protected:
    CameraRenderingTest()
    {
        // The device is given full support first; single tests then switch off the capability they
        // are about.
        GfxDeviceCaps& profile = caps.Get();
        profile.hasRenderToTexture = 1;
        profile.hasRenderToCubemap = 1;
        profile.maxRenderBufferSize = 4096;
        profile.npotRenderTextureLevel = 2;
        for (uint8_t& supported : profile.supportsRenderTextureFormat)
        {
            supported = 1;
        }
        // Saved before the fakes replace them, so that the destructor can put the real services
        // back.
        savedServices = GetCameraRenderServices();
        SetCameraRenderServices(RecordingServices());
        g_RenderingLog = &log;
        object = &CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        camera = dynamic_cast<Camera*>(object->FindComponentOfExactClass(Camera::kClassID));
        g_RenderingCamera = camera;
        SetManagerBySlot(kQualitySettingsSlot, quality.get());
        // This queue has no worker threads; DestroyingCullResultsWaitsForItsJobs swaps in one with
        // two.
        CreateJobQueue(0);
    }

    ~CameraRenderingTest() override
    {
        DestroyJobQueue();
        // The pooled depth textures go with the recording device.
        DestroyRenderBufferManager();
        // The slot holds a plain pointer to an object owned by the fixture, so it is emptied
        // before that member is destroyed.
        SetManagerBySlot(kQualitySettingsSlot, nullptr);
        DestroyGameObject(*object);
        g_RenderingLog = nullptr;
        g_RenderingCamera = nullptr;
        SetCameraRenderServices(savedServices);
        ClearActiveColorSpaceSettings();
    }

    // The index starts at 0, so that an unknown name, which fails the check without stopping the
    // test, still reads an existing vector.
    Vector4f BuiltinVector(const char* name)
    {
        int index = 0;
        EXPECT_TRUE(GetBuiltinVectorIndex(name, &index)) << name;
        return device->GetBuiltinValues().vectors[index];
    }

    // Members are destroyed in reverse order after the destructor body has run: the device
    // outlives the render buffer pool that the body destroys, and the capabilities outlive the
    // device.
    ScopedGfxDeviceCaps caps;
    ScopedCurrentTestDevice device;
    CameraRenderServices savedServices;
    ObjectPtr<QualitySettings> quality = MakeObject<QualitySettings>();
    std::vector<std::string> log;
    Vorla::GameObject* object = nullptr;
    Camera* camera = nullptr;
};

TEST_F(CameraRenderingTest, AnEnabledForwardCameraCullsAndRendersInOrder)
{
    GetGlobalCallbacks().cullingDone.Register(&LogCullingDone);
    GetGlobalCallbacks().cameraRender.Register(&LogCameraRender);
    quality->GetCurrentForEditing().antiAliasing = 0;
    camera->SetRenderingPath(1);
    // Asks for a depth texture, which the expected log shows between event 0 and event 1.
    camera->SetDepthTextureMode(1);
    {
        CullResults results;
        camera->Cull(results, kCullFlagNeedsLighting);
        EXPECT_TRUE(results.isValid);
        camera->Render(results, GetGlobalKeywordState(), kRenderManagerRenderFlags);
    }
    // The callback lists are global; left registered, these two would add entries to the logs of
    // later tests.
    GetGlobalCallbacks().cullingDone.Unregister(&LogCullingDone);
    GetGlobalCallbacks().cameraRender.Unregister(&LogCameraRender);
    const std::vector<std::string> expected = {
        "FireOnPreCull",
        "event 17",
        "event 15",
        "FireOnPreRender",
        "event 0",
        "depth texture",
        "event 1",
        "set-up with intermediate",
        "render loop 1",
        "FireOnPostRender",
        "image effects stage 0",
        "event 20",
        "EndRender",
    };
    // The depth texture's own set-up does not prepare the image effects, so only one set-up shows.
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(camera->IsRendering());
    EXPECT_EQ(camera->GetDepthTexture(), nullptr) << "the depth texture goes back to the pool at the end";
}

TEST_F(CameraRenderingTest, ADisabledCameraGetsOnlyPreCullUnlessTheRequestAsks)
{
    camera->SetEnabled(false);
    CullResults skipped;
    // The enabled state is checked after the script message has gone out: FireOnPreCull is logged,
    // then culling stops and the results stay invalid.
    camera->Cull(skipped, kCullFlagNeedsLighting);
    EXPECT_EQ(log, (std::vector<std::string>{"FireOnPreCull"}));
    EXPECT_FALSE(skipped.isValid);

    log.clear();
    CullResults culled;
    // The extra flag lets a disabled camera be culled all the same. The casts combine the two
    // enumerators as plain integers.
    camera->Cull(culled, int32_t(kCullFlagNeedsLighting) | int32_t(CameraCullingParameters::kCullDisabledCamera));
    EXPECT_TRUE(culled.isValid);
}

TEST_F(CameraRenderingTest, RecursiveCullAndRenderAreRefusedAndInvalidResultsDrawNothing)
{
    CullResults nested;
    // The inner Cull gets results of its own, so the test can tell the refused call from the outer
    // one: nested stays invalid while results becomes valid.
    g_NestedResults = &nested;
    GetGlobalCallbacks().cullingDone.Register(&CullAgainInsideCulling);
    CullResults results;
    const std::string cullReports = CaptureReports([&] { camera->Cull(results, kCullFlagNeedsLighting); });
    GetGlobalCallbacks().cullingDone.Unregister(&CullAgainInsideCulling);
    g_NestedResults = nullptr;
    EXPECT_EQ(CountOccurrences(cullReports, "Recursive culling with the same camera is not possible."), 1u);
    EXPECT_FALSE(nested.isValid);
    EXPECT_TRUE(results.isValid);

    // A render loop that renders the same camera again.
    static CullResults* s_Results = nullptr;
    // A lambda without captures may use a static local, which is how the hook reaches the results.
    // The pointer is set on each run, since the object it leads to is a local.
    s_Results = &results;
    CameraRenderServices services = RecordingServices();
    services.doRenderLoop = [](RenderLoop&, int32_t, CullResults&, ShadowMapCache&, int32_t)
    {
        LogRendering("render loop");
        // Called from inside the camera's own render loop; without the refusal it would call
        // itself without end.
        g_RenderingCamera->Render(*s_Results, GetGlobalKeywordState(), 0);
    };
    SetCameraRenderServices(services);
    log.clear();
    const std::string renderReports =
        CaptureReports([&] { camera->Render(results, GetGlobalKeywordState(), kRenderManagerRenderFlags); });
    EXPECT_EQ(CountOccurrences(renderReports, "Attempting to render from a camera that is currently rendering. Create "
                                              "a copy of the camera (Camera.CopyFrom) if you wish to do this."),
              1u);
    size_t loops = 0;
    for (const std::string& entry : log)
    {
        loops += entry == "render loop" ? 1 : 0;
    }
    // A single entry shows that the inner Render returned before it reached a render loop of its
    // own.
    EXPECT_EQ(loops, 1u);

    log.clear();
    CullResults invalid;
    // These results never went through Cull, so Render returns before it sends even a script
    // message.
    camera->Render(invalid, GetGlobalKeywordState(), kRenderManagerRenderFlags);
    EXPECT_TRUE(log.empty());
}

TEST_F(CameraRenderingTest, PathAndHDRFollowTheDeviceProjectionAndQuality)
{
    struct Case
    {
        int32_t path;
        bool deferredShading;
        bool orthographic;
        bool oblique;
        int32_t antiAliasing;
        bool hdr;
        int32_t expectedPath;
        bool expectedHDR;
    };

    // Path 3 falls back to 1 without deferred shading and with an orthographic or oblique
    // projection. HDR in path 1 holds with antialiasing 0 and is lost with 4. In the fourth row
    // path 3 stays, yet HDR is off, because mixed bit-depth targets are switched off for the whole
    // table.
    const Case cases[] = {
        {3, false, false, false, 0, true, 1, true},  {3, true, true, false, 0, false, 1, false},
        {3, true, false, true, 0, false, 1, false},  {3, true, false, false, 4, true, 3, false},
        {1, true, false, false, 4, true, 1, false},  {1, false, false, false, 0, true, 1, true},
        {0, true, false, false, 0, false, 0, false},
    };
    for (const Case& c : cases)
    {
        caps.Get().hasDeferredShading = c.deferredShading ? 1 : 0;
        caps.Get().hasMixedBitDepthRenderTargets = 0;
        camera->SetRenderingPath(c.path);
        camera->SetOrthographic(c.orthographic);
        // Drops the custom matrix that an oblique row has set; otherwise the rows after it would
        // be oblique too.
        camera->ResetProjectionMatrix();
        if (c.oblique)
        {
            Matrix4x4f projection = camera->GetProjectionMatrix();
            // This element is 0 in a plain perspective projection; a value other than 0 tilts the
            // clipping planes and makes the projection oblique.
            projection.Get(2, 0) = 0.25f;
            camera->SetProjectionMatrix(projection);
        }
        quality->GetCurrentForEditing().antiAliasing = c.antiAliasing;
        camera->SetHDR(c.hdr);
        EXPECT_EQ(camera->GetRenderingPath(), c.expectedPath) << c.path << " " << c.orthographic << " " << c.oblique;
        EXPECT_EQ(camera->GetUsesHDR(), c.expectedHDR) << c.path << " " << c.antiAliasing;
    }
    // Deferred shading with HDR also needs mixed bit-depth targets.
    camera->ResetProjectionMatrix();
    camera->SetOrthographic(false);
    caps.Get().hasDeferredShading = 1;
    quality->GetCurrentForEditing().antiAliasing = 0;
    camera->SetRenderingPath(3);
    camera->SetHDR(true);
    // Between this check and the last one only the mixed bit-depth capability changes, so it alone
    // decides the answer.
    EXPECT_FALSE(camera->GetUsesHDR());
    caps.Get().hasMixedBitDepthRenderTargets = 1;
    EXPECT_TRUE(camera->GetUsesHDR());
}

TEST_F(CameraRenderingTest, TheThreeHDRWarningsAreVerbatim)
{
    camera->SetHDR(true);
    camera->SetRenderingPath(1);
    quality->GetCurrentForEditing().antiAliasing = 2;
    // Antialiasing and the missing format are both in force, and one call has to report both: the
    // check does not stop at the first reason.
    caps.Get().supportsRenderTextureFormat[device->GetDefaultHDRRTFormat()] = 0;
    const std::string forward = CaptureReports([&] { camera->CheckHDRSupport(); });
    EXPECT_EQ(CountOccurrences(forward, "HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. "
                                        "This camera will render without HDR buffers. Disable Antialiasing in the "
                                        "Quality settings if you want to use HDR."),
              1u);
    EXPECT_EQ(CountOccurrences(forward, "HDR RenderTexture format is not supported on this platform. This camera will "
                                        "render without HDR buffers."),
              1u);
    caps.Get().hasDeferredShading = 1;
    caps.Get().hasMixedBitDepthRenderTargets = 0;
    camera->SetRenderingPath(3);
    // The format is still unsupported here, so the test counts the one text it is after and does
    // not compare the whole report.
    const std::string deferred = CaptureReports([&] { camera->CheckHDRSupport(); });
    EXPECT_EQ(CountOccurrences(deferred, "HDR in combination with Deferred Shading Rendering Path requires mixed bit "
                                         "depth MRTs, which are not available on this platform. This camera will "
                                         "render without HDR buffers."),
              1u);
    camera->SetHDR(false);
    // The conditions behind the warnings still hold, but with HDR off there is nothing to warn
    // about.
    EXPECT_TRUE(CaptureReports([&] { camera->CheckHDRSupport(); }).empty());
}

TEST_F(CameraRenderingTest, ClearModesAndTheLinearBackground)
{
    struct Case
    {
        uint32_t mode;
        uint32_t flags;
        uint32_t colorOnlyFlags;
    };

    // The last column is the middle one with just bit 1 kept: 7 gives 1, while 6 and 0 give 0.
    // Mode 9 lies outside the modes 1 to 4 and clears like mode 1.
    const Case cases[] = {{1, 7, 1}, {2, 7, 1}, {3, 6, 0}, {4, 0, 0}, {9, 7, 1}};
    for (const Case& c : cases)
    {
        camera->SetClearFlags(c.mode);
        EXPECT_EQ(camera->GetClearFlagsForDevice(false), c.flags) << c.mode;
        EXPECT_EQ(camera->GetClearFlagsForDevice(true), c.colorOnlyFlags) << c.mode;
    }
    camera->SetBackgroundColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    SetActiveColorSpaceSettings(kLinearColorSpace, true);
    const ColorRGBAf linear = camera->GetClearColor();
    // The sRGB curve takes 0.5 to ((0.5 + 0.055) / 1.055)^2.4, about 0.214. Alpha is not a colour
    // value and stays 0.5.
    EXPECT_NEAR(linear.r, 0.214f, 0.001f);
    EXPECT_NEAR(linear.b, 0.214f, 0.001f);
    EXPECT_FLOAT_EQ(linear.a, 0.5f);
    SetActiveColorSpaceSettings(kGammaColorSpace, true);
    EXPECT_FLOAT_EQ(camera->GetClearColor().r, 0.5f);
}

TEST_F(CameraRenderingTest, BuiltinCameraValues)
{
    camera->SetNear(0.3f);
    camera->SetFar(1000.0f);
    // The window size has to be set before SetCameraShaderProps, which turns it into the screen
    // values checked below.
    SetRenderManagerWindowRect(0, 0, 64, 32);
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera->SetCameraShaderProps();
    const Vector4f z = BuiltinVector("_ZBufferParams");
    // With near 0.3 and far 1000, far / near is 3333.333. The four values are 1 - far / near, far
    // / near, and the same two divided by far.
    const float expectedZ[4] = {-3332.333f, 3333.333f, -3.332333f, 3.333333f};
    const float actualZ[4] = {z.x, z.y, z.z, z.w};
    for (int i = 0; i < 4; ++i)
    {
        // The tolerance is a thousandth of the expected value, because the four differ in size by
        // a factor of 1000.
        EXPECT_NEAR(actualZ[i], expectedZ[i], std::abs(expectedZ[i]) * 1e-3f) << i;
    }
    const Vector4f projection = BuiltinVector("_ProjectionParams");
    EXPECT_FLOAT_EQ(projection.x, 1.0f);
    EXPECT_FLOAT_EQ(projection.y, 0.3f);
    EXPECT_FLOAT_EQ(projection.z, 1000.0f);
    // One divided by the far distance of 1000.
    EXPECT_FLOAT_EQ(projection.w, 0.001f);
    const Vector4f screen = BuiltinVector("_ScreenParams");
    EXPECT_FLOAT_EQ(screen.x, 64.0f);
    EXPECT_FLOAT_EQ(screen.y, 32.0f);
    // The last two components are 1 + 1 / width and 1 + 1 / height: 1 + 1/64 = 1.015625 and 1 +
    // 1/32 = 1.03125.
    EXPECT_FLOAT_EQ(screen.z, 1.015625f);
    EXPECT_FLOAT_EQ(screen.w, 1.03125f);
    EXPECT_FLOAT_EQ(BuiltinVector("vorla_OrthoParams").w, 0.0f) << "a perspective projection";
    // Near 0 counts 1 / near as 1.
    camera->SetProjectionMatrix(camera->GetProjectionMatrix());
    // The window rect is global state; 128 by 128 is put back for the tests that follow.
    SetRenderManagerWindowRect(0, 0, 128, 128);
}

TEST_F(CameraRenderingTest, CubemapRefusalsAndAnEmptyFaceMask)
{
    struct Case
    {
        const char* text;
        std::function<Texture*()> make;
    };

    ObjectPtr<Cubemap> unreadable = MakeObject<Cubemap>();
    unreadable->SetIsReadable(false);
    // Given a size but no cube dimension, so the refusal must come from its shape.
    ObjectPtr<RenderTexture> flat = MakeObject<RenderTexture>();
    flat->SetWidth(16);
    flat->SetHeight(16);
    const Case cases[] = {
        {"A valid Cubemap texture or render texture must be provided",
         []
         {
             return static_cast<Texture*>(nullptr);
         }},
        {"Unable to render to cubemap, make sure it's marked as'Readable'",
         [&]
         {
             return unreadable.get();
         }},
        {"Render texture must be a cubemap",
         [&]
         {
             return flat.get();
         }},
    };
    for (const Case& c : cases)
    {
        // Starts as true, so that the false checked below has to come from the call.
        bool result = true;
        // Mask 63 has the six face bits set, so an empty mask cannot be the reason for the
        // refusal.
        const std::string reports = CaptureReports([&] { result = camera->RenderToCubemap(c.make(), 63); });
        EXPECT_FALSE(result) << c.text;
        EXPECT_EQ(CountOccurrences(reports, c.text), 1u) << reports;
    }
    EXPECT_TRUE(log.empty()) << "nothing is culled or drawn";
}

// What the cube render's copy hook was handed: the face argument, the destination, and the face
// the device had bound when the copy began.
struct FaceCopy
{
    int32_t face;
    RenderTexture* destination;
    int32_t boundFace;
};

// Filled by the blit hook, which captures nothing, and therefore emptied before and after use.
std::vector<FaceCopy> g_FaceCopies;

TEST_F(CameraRenderingTest, CubeRenderTextureCopiesEachMaskedFaceIntoThatFace)
{
    // Starts from the fixture's fakes, so just the copy hook differs.
    CameraRenderServices services = GetCameraRenderServices();
    services.blit = [](RenderTexture* source, RenderTexture* destination, int32_t face)
    {
        // A face is drawn into another texture first and then copied into the cube.
        EXPECT_NE(source, destination);
        // The bound face is read at the moment of the copy, as later faces bind the device anew.
        g_FaceCopies.push_back(
            {face, destination, static_cast<TestGfxDevice&>(GetGfxDevice()).GetRenderTargets().cubeFace});
    };
    SetCameraRenderServices(services);
    g_FaceCopies.clear();
    ObjectPtr<RenderTexture> cube = MakeObject<RenderTexture>();
    cube->SetWidth(16);
    cube->SetHeight(16);
    cube->SetDimension(4);
    ASSERT_TRUE(cube->Create());

    // Bits 0, 2 and 5 are set, so three copies are expected, in rising order of the face.
    EXPECT_TRUE(camera->RenderToCubemap(cube.get(), 0b100101));
    ASSERT_EQ(g_FaceCopies.size(), 3u);
    const int32_t faces[] = {0, 2, 5};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(g_FaceCopies[i].face, faces[i]);
        // The hook's argument and the device's bound face are checked separately: a right argument
        // with the wrong face bound would still copy into the wrong place.
        EXPECT_EQ(g_FaceCopies[i].boundFace, faces[i]);
        EXPECT_EQ(g_FaceCopies[i].destination, cube.get());
    }
    g_FaceCopies.clear();
}

TEST_F(CameraRenderingTest, StandaloneRenderLeavesTheDeviceStateAsItWas)
{
    // Values this camera would not set by itself, so that a missing restore shows up.
    const int32_t viewport[4] = {3, 4, 50, 60};
    device->SetViewport(viewport);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    device->SetViewMatrix(view);
    Matrix4x4f projection;
    projection.SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    device->SetProjectionMatrix(projection);
    GetRenderManager().SetCurrentCameraID(0);
    // Culls and renders in one call, without results from the test. The state set above is what it
    // must leave behind.
    camera->StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    int32_t after[4] = {};
    device->GetViewport(after);
    EXPECT_EQ(std::vector<int32_t>(after, after + 4), std::vector<int32_t>(viewport, viewport + 4));
    EXPECT_EQ(device->GetViewMatrix().GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(device->GetProjectionMatrix().Get(0, 0), 2.0f);
    EXPECT_EQ(GetRenderManager().GetCurrentCameraID(), 0);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    // Guards against a false success: a call that rendered nothing would also leave the state
    // alone.
    EXPECT_NE(std::find(log.begin(), log.end(), "render loop 1"), log.end()) << "the camera rendered";
}

// The culling driver over the renderer scene.
class CullingDriverTest : public CameraRenderingTest
{
protected:
    CullingDriverTest()
    {
        for (int i = 0; i < 4; ++i)
        {
            // The second argument becomes the renderer's x position, which the visible nodes
            // report back as 0 to 3.
            renderers.emplace_back(new SceneTestRenderer(0, float(i)));
            renderers.back()->scene = &GetRendererScene();
            // The handle is kept because the scene settings in later tests, such as the LOD group,
            // are made through it.
            renderers.back()->handle = GetRendererScene().AddRenderer(*renderers.back());
        }
        // Puts the renderers in front of the camera. The far-plane and level-of-detail numbers
        // below rest on this distance of 10.
        GetTransformOf(*object)->SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
    }

    ~CullingDriverTest() override
    {
        // Last first, so that no node moves and every stored handle stays right.
        for (auto it = renderers.rbegin(); it != renderers.rend(); ++it)
        {
            (*it)->LeaveScene();
        }
        // Removals stay pending until this call, so it has to run here, before the renderers
        // themselves are destroyed with the vector.
        GetRendererScene().ApplyPendingRemovals();
    }

    std::vector<std::unique_ptr<SceneTestRenderer>> renderers;
};

TEST_F(CullingDriverTest, WithoutOcclusionEveryRendererIsDynamicAndVisibleNodesCarryTheirBlocks)
{
    CullResults results;
    camera->Cull(results, kCullFlagNeedsLighting);
    ASSERT_TRUE(results.isValid);
    const SceneCullingParameters& parameters = results.sceneCullParameters;
    EXPECT_EQ(parameters.renderers[kStaticRenderers].count, 0u);
    EXPECT_EQ(parameters.renderers[kDynamicRenderers].count, renderers.size());
    EXPECT_EQ(results.sceneCullingOutput.visible[kStaticRenderers].size, 0);
    ASSERT_EQ(results.nodes.size(), renderers.size());
    // The nodes come out in the order in which the renderers were added, so both lists can share
    // one index.
    for (size_t i = 0; i < results.nodes.size(); ++i)
    {
        EXPECT_EQ(results.nodes[i].renderer, renderers[i].get());
        EXPECT_FLOAT_EQ(results.nodes[i].worldMatrix.GetPosition().x, float(i));
    }
    EXPECT_TRUE(results.rendererCullCallbacks.empty());
    EXPECT_TRUE(parameters.cullShadowCasters);
    // Checks that the two fields agree, whichever path the camera has picked.
    EXPECT_EQ(parameters.forwardPath, parameters.renderingPath == 1);
}

TEST_F(CullingDriverTest, LayerDistancesFollowTheFarPlaneAndShadowWorkNeedsBitTwo)
{
    static int s_ShadowSetups = 0;
    static int s_LightQueries = 0;
    // Static variables keep their values when the test is repeated in one process, so the counters
    // are set back here.
    s_ShadowSetups = 0;
    s_LightQueries = 0;
    CameraRenderServices services = RecordingServices();
    services.setupShadowCulling = [](Camera&, const Vector3f&, CullResults&) -> ShadowCullData*
    {
        ++s_ShadowSetups;
        return nullptr;
    };
    services.lightCount = []
    {
        ++s_LightQueries;
        return 0;
    };
    SetCameraRenderServices(services);
    camera->SetLayerCullSpherical(false);
    CullResults plain;
    // Flags of 0 ask for no lighting, so neither the shadow set-up nor the light count may be
    // called.
    camera->Cull(plain, 0);
    // The far plane is the camera's far distance in front of it along its view direction.
    const float farTerm = plain.sceneCullParameters.cullingPlanes[5].distance;
    // The camera stands at z = -10 and its far distance is 1000, so the plane lies at z = 990. The
    // plane's distance is counted from the world origin, hence 990 and not 1000.
    EXPECT_FLOAT_EQ(farTerm, 990.0f);
    for (float distance : plain.sceneCullParameters.layerFarCullDistances)
    {
        // No layer has a distance of its own here, so each falls back to the far plane's term.
        EXPECT_FLOAT_EQ(distance, farTerm);
    }
    EXPECT_EQ(plain.sceneCullParameters.layerCull, kLayerCullPlanar);
    EXPECT_EQ(s_ShadowSetups, 0);
    EXPECT_EQ(s_LightQueries, 0);

    CullResults shadowed;
    // Both flags start as true, so that the checks below prove that a cull with no lights resets
    // them.
    shadowed.hasMainLight = true;
    shadowed.lightsCastShadows = true;
    camera->Cull(shadowed, kCullFlagNeedsLighting);
    EXPECT_EQ(s_ShadowSetups, 1);
    EXPECT_EQ(s_LightQueries, 1);
    EXPECT_TRUE(shadowed.activeLights.lights.empty());
    EXPECT_FALSE(shadowed.hasMainLight);
    EXPECT_FALSE(shadowed.lightsCastShadows);
}

TEST_F(CullingDriverTest, DestroyingCullResultsWaitsForItsJobs)
{
    // The job runs on a worker and holds on until another thread has seen it running, so the results
    // are destroyed while it may still run.
    enum JobState : int
    {
        // The state moves through these values in order: the job sets kRunning, the releaser
        // thread kReleased, and the job kFinished at its end.
        kScheduled,
        kRunning,
        kReleased,
        kFinished,
    };

    static std::atomic<int> s_State{kScheduled};
    // The variable is static so that both lambdas can use it without captures; a repeated run has
    // to start from kScheduled again.
    s_State = kScheduled;
    // The fixture's queue has no workers, so it is replaced by one with two that can run the job
    // beside the test thread.
    DestroyJobQueue();
    CreateJobQueue(2);
    std::thread releaser(
        []
        {
            // Blocks while the value is still kScheduled, so the release cannot come before the
            // job has started.
            s_State.wait(kScheduled);
            s_State = kReleased;
            s_State.notify_all();
        });
    {
        CullResults results;
        // The fence belongs to the results, and that ties the job to them: their destructor, at
        // the end of this block, has to wait for it.
        ScheduleJob(
            results.lightListsFence,
            [](void*)
            {
                s_State = kRunning;
                s_State.notify_all();
                // Holds the job open until the releaser has moved the state on, which leaves time
                // for the destructor to begin first.
                s_State.wait(kRunning);
                s_State = kFinished;
            },
            nullptr);
    }
    // A destructor that did not wait could leave an earlier state here. The check must not return
    // early, since a std::thread destroyed before its join ends the program.
    EXPECT_EQ(s_State.load(), kFinished);
    releaser.join();
    DestroyJobQueue();
    // The fixture's destructor destroys a job queue, so one without workers is put back for it.
    CreateJobQueue(0);
}

TEST_F(CullingDriverTest, WillRenderObjectRenderersAreCollectedInOrder)
{
    // Renderer 2 is marked before renderer 0, so the order 0, 2 checked below is that of the scene
    // and not that of the marking.
    GetRendererScene().SetRendererNeedsWillRenderObject(renderers[2]->handle, true);
    GetRendererScene().SetRendererNeedsWillRenderObject(renderers[0]->handle, true);
    CullResults results;
    camera->Cull(results, kCullFlagNeedsLighting);
    ASSERT_EQ(results.rendererCullCallbacks.size(), 2u);
    EXPECT_EQ(results.rendererCullCallbacks[0], renderers[0].get());
    EXPECT_EQ(results.rendererCullCallbacks[1], renderers[2].get());
    // Culling must have given up its lock on the scene by the time it returns.
    EXPECT_TRUE(GetRendererScene().IsLocked() == false);
}

// A three-level group at the origin seen from 10 units away (projection factor 2 tan 30 degrees):
// distances 5, 12.5 and 50 put the camera in LOD 1. Renderers 0 to 2 belong to LODs 0 to 2, renderer
// 3 to no group.
TEST_F(CullingDriverTest, LevelsOfDetailCullTheOtherLevelsAndFadeInTheBand)
{
    Vorla::GameObject& holder = CreateGameObjectWithComponents("Group", "Transform", "LODGroup", nullptr);
    auto* group = dynamic_cast<LODGroup*>(holder.FindComponentOfExactClass(LODGroup::kClassID));
    ASSERT_NE(group, nullptr);
    ASSERT_NE(GetLODGroupManager(), nullptr);
    // Earlier tests may have applied a quality level with its own bias.
    GetLODGroupManager()->SetLODBias(1.0f);
    GetLODGroupManager()->SetMaximumLODLevel(0);

    struct Case
    {
        int32_t fadeMode;
        std::vector<size_t> drawn;
        bool crossFade;
    };

    // Without fading just LOD 1 is drawn, next to renderer 3, which has no group. With
    // cross-fading the camera is inside the transition towards LOD 2, so renderer 2 is drawn as
    // well.
    const Case cases[] = {
        {kLODFadeNone, {1, 3}, false},
        {kLODFadeCrossFade, {1, 2, 3}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fadeMode);
        // The group leaves the manager before its levels change and joins again afterwards, so
        // that the manager takes over the new values.
        group->UnregisterFromManager();
        group->GetLODs().resize(3);
        // The switching distances are 1 / height: 1 / 0.2 = 5, 1 / 0.08 = 12.5 and 1 / 0.02 = 50.
        // The camera's 10 units times the factor 1.155 make 11.55, which is past 5 and short of
        // 12.5, hence LOD 1.
        const float heights[3] = {0.2f, 0.08f, 0.02f};
        for (int i = 0; i < 3; ++i)
        {
            group->GetLODs()[size_t(i)].screenRelativeHeight = heights[i];
            group->GetLODs()[size_t(i)].fadeMode = c.fadeMode;
            group->GetLODs()[size_t(i)].fadeTransitionWidth = 0.5f;
        }
        group->RegisterWithManager();
        // Read again after each registration, because joining the manager anew may give the group
        // another index.
        const int32_t index = group->GetLODGroupIndex();
        ASSERT_GT(index, 0);
        for (int i = 0; i < 3; ++i)
        {
            // The level is passed as a bit mask: renderers 0, 1 and 2 get 1, 2 and 4. Renderer 3
            // is left out and so is drawn in both cases.
            GetRendererScene().SetRendererLODGroup(renderers[size_t(i)]->handle, 0, uint16_t(index), 1u << i);
        }
        CullResults results;
        camera->Cull(results, kCullFlagNeedsLighting);
        ASSERT_TRUE(results.isValid);
        std::vector<size_t> drawn;
        for (const VisibleNode& source : results.nodes)
        {
            // Turns the node's renderer into its index in the fixture's list; a stranger would
            // give 4 and fail the comparison below.
            const size_t which = size_t(std::find_if(renderers.begin(), renderers.end(),
                                                     [&](const auto& r) { return r.get() == source.renderer; }) -
                                        renderers.begin());
            drawn.push_back(which);
            if (which == 3 || !c.crossFade)
            {
                // Exactly 0 means no fade, which holds for renderer 3 even while the group is
                // fading.
                EXPECT_EQ(source.lodFade, 0.0f) << which;
            }
            else
            {
                // Positive: the cross-fade keyword; the detailed level fades out as the other fades in.
                EXPECT_GT(source.lodFade, 0.0f) << which;
                EXPECT_LT(source.lodFade, 1.0f) << which;
            }
        }
        // Sorted because the test is about which renderers are drawn, not in what order.
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, c.drawn);
    }
    group->UnregisterFromManager();
    DestroyGameObject(holder);
}

// A terrain module whose trees are two culling nodes, one in view and one far beyond the far
// plane, with a LOD manager of its own.
class TreeNodeTerrains final : public ITerrainManager
{
public:
    void CullAllTerrains(uint32_t cullingMask) override { passMasks.push_back(cullingMask); }

    void CollectTreeCullingNodes(SceneNodeArray& nodes, dynamic_array<AABB>& bounds) override
    {
        for (float x : {0.0f, 5000.0f})
        {
            SceneNode node;
            node.renderer = &renderer;
            // Nodes and bounds are parallel arrays: both must grow by one together, so that an
            // index means the same tree in each.
            nodes.push_back(node);
            bounds.push_back(AABB(Vector3f(x, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)));
        }
    }

    void CollectTreeLODGroupManagers(LODGroupManager** table, size_t count) override
    {
        ++managerCollections;
        // The table is indexed by manager ID; the check keeps an ID beyond its end from writing
        // past it.
        if (size_t(lods.GetManagerID()) < count)
        {
            table[lods.GetManagerID()] = &lods;
        }
    }

    std::vector<uint32_t> passMasks;
    int managerCollections = 0;
    SceneTestRenderer renderer{0, 0.0f};
    LODGroupManager lods{kMemRenderer};
};

TEST_F(CullingDriverTest, TerrainTreeNodesAndLODManagersJoinTheCameraCulling)
{
    // Declared before the results, which point to its renderer and LOD manager, so it is destroyed
    // after them.
    TreeNodeTerrains terrains;
    ASSERT_NE(GetLODGroupManager(), nullptr);
    const size_t id = size_t(terrains.lods.GetManagerID());
    SetITerrainManager(&terrains);
    CullResults results;
    camera->SetCullingMask(0x5u);
    camera->Cull(results, kCullFlagNeedsLighting);
    EXPECT_EQ(terrains.passMasks, std::vector<uint32_t>{0x5u});
    ASSERT_EQ(results.terrainCount, 2u);
    const CullingList& list = results.sceneCullParameters.renderers[kTerrainRenderers];
    EXPECT_EQ(list.count, 2u);
    // The list refers to the storage inside the results and holds no copy, so terrainNodes must
    // not be resized while the list is in use.
    EXPECT_EQ(list.nodes, results.terrainNodes.data());
    const IndexList& visible = results.sceneCullingOutput.visible[kTerrainRenderers];
    // Both trees are candidates, but just index 0, the one at x = 0, survives the culling.
    ASSERT_EQ(visible.size, 1);
    EXPECT_EQ(visible.indices[0], 0);
    // An ASSERT, because the next lines index the vector with this ID.
    ASSERT_GT(results.lodDataSets.size(), id);
    EXPECT_EQ(results.lodDataSets[id].count, terrains.lods.GetEntryCount());
    EXPECT_EQ(results.lodDataSets[id].activeLODMasks, results.lodMasks[id].data());

    // Skipping terrain leaves the terrain manager's record empty and does not ask for it.
    camera->PrepareLODCulling(results, true);
    EXPECT_EQ(terrains.managerCollections, 1);
    EXPECT_EQ(results.lodDataSets[id].count, 0u);

    // Mask 0 runs no terrain pass; without the module the group starts empty again.
    camera->SetCullingMask(0u);
    CullResults masked;
    camera->Cull(masked, kCullFlagNeedsLighting);
    // The one entry is from the first cull; mask 0 has added none.
    EXPECT_EQ(terrains.passMasks.size(), 1u);
    // Also needed for cleanup: the global pointer must not outlive the local terrains object.
    SetITerrainManager(nullptr);
    camera->SetCullingMask(~0u);
    // Uses the results of the first cull again, which still hold two terrain nodes, to show that
    // Cull resets the count.
    camera->Cull(results, kCullFlagNeedsLighting);
    EXPECT_EQ(results.terrainCount, 0u);
    EXPECT_EQ(results.sceneCullParameters.renderers[kTerrainRenderers].count, 0u);
}
} // namespace

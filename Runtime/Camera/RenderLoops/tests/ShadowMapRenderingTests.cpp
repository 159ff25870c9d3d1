/*
 * Checks shadow map rendering against a recording test device, so the results are call logs,
 * counters, matrices and keywords instead of pixels. The plain tests call the size, format,
 * budget, keyword and fade functions directly with chosen numbers. The fixture tests hand-build
 * caster lists, run them through RenderShadowMapWithCasters, RenderShadowCasters or
 * CollectScreenSpaceShadows, and read what the device and the renderers logged. Capabilities, the
 * temporary texture pool, the resource manager and the camera source are global state, so whatever
 * a test installs has to be taken back. The last tests cover gathering casters, the culling hooks
 * and the camera's shadow services.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/Culling/ShadowCulling.h"
#include "Runtime/Camera/RenderLoops/ScreenSpaceShadows.h"
#include "Runtime/Camera/RenderLoops/ShadowMapRendering.h"
#include "Runtime/Camera/RenderLoops/tests/BatchTestRenderer.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Set by the fixture's constructor before the resolver is installed. It is a global because the
// resolver is a plain function that carries no data of its own.
InstanceID g_ShadowErrorShaderID = 0;

// Ignores the resource name and answers only for local ID 17, the one the fixture registers. Any
// other ID gives 0, no resource.
InstanceID ShadowResolveResource(const char*, int64_t localID)
{
    return localID == 17 ? g_ShadowErrorShaderID : 0;
}

// The caster pass is the second one, so code that just takes pass 0 instead of searching by the
// LightMode tag picks the wrong pass.
const char* const kCasterShader = "Shader \"Test/ShadowCaster\" {\n"
                                  "SubShader { Tags { \"RenderType\"=\"Opaque\" }\n"
                                  "  Pass { }\n"
                                  "  Pass { Tags { \"LightMode\"=\"ShadowCaster\" } }\n"
                                  "}\n"
                                  "}";

// The directional rows follow from the 1024-pixel width: 1024 * 3.8 is about 3891, rounded up to
// 4096. High quality shifts that by one to 2048, low by three to 512. Two cascades halve the
// height, as 1024 x 512 shows. The tiny lights end at a floor of 16.
TEST(ShadowMapSize, FollowsScreenResolutionMemoryAndLimits)
{
    GfxDeviceCaps caps;
    caps.maxRenderBufferSize = 4096;
    caps.maxCubeMapSize = 4096;
    // A screen size that is not a number must end at the smallest map and not at an arbitrary
    // size.
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // `screenFraction` is used for both screen axes. `resolution` is the quality level from 0 to
    // 3, not a size in pixels.
    struct Case
    {
        const char* what;
        int32_t type;
        int32_t cascades;
        float screenFraction;
        int32_t resolution;
        float memoryMB;
        int32_t width;
        int32_t height;
    };

    const Case cases[] = {
        {"directional, high", kLightDirectional, 1, 1.0f, 2, 512.0f, 2048, 2048},
        {"directional, low", kLightDirectional, 1, 1.0f, 0, 512.0f, 512, 512},
        {"directional, very high on 256 MB", kLightDirectional, 1, 1.0f, 3, 256.0f, 2048, 2048},
        {"directional, two cascades", kLightDirectional, 2, 1.0f, 1, 512.0f, 1024, 512},
        {"spot, tiny on screen", kLightSpot, 1, 0.001f, 3, 512.0f, 16, 16},
        {"spot, whole screen", kLightSpot, 1, 1.0f, 3, 512.0f, 2048, 2048},
        {"spot, whole screen on 256 MB", kLightSpot, 1, 1.0f, 3, 256.0f, 1024, 1024},
        {"point, tiny on screen", kLightPoint, 1, 0.001f, 3, 512.0f, 16, 16},
        {"point, whole screen", kLightPoint, 1, 1.0f, 3, 512.0f, 1024, 1024},
        {"point, screen size not a number", kLightPoint, 1, nan, 3, 512.0f, 16, 16},
        {"area", kLightArea, 1, 1.0f, 3, 512.0f, 128, 128},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        caps.videoMemoryMB = c.memoryMB;
        ShadowMapSizeRequest request;
        request.lightType = c.type;
        request.cascadeCount = c.cascades;
        request.pixelWidth = 1024.0f;
        request.pixelHeight = 768.0f;
        request.screenSizeX = c.screenFraction;
        request.screenSizeY = c.screenFraction;
        // Level 3 gives shift 0 and level 0 gives shift 3, so each level down halves the map.
        request.resolutionShift = 3 - c.resolution;
        int32_t width = 0;
        int32_t height = 0;
        CalculateShadowMapSize(request, caps, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    // The device's own limit caps the map.
    caps.videoMemoryMB = 512.0f;
    caps.maxRenderBufferSize = 1024;
    // A fresh request, so the light type, cascades and shift are the defaults and nothing carries
    // over from the table.
    ShadowMapSizeRequest request;
    request.pixelWidth = 1024.0f;
    request.pixelHeight = 768.0f;
    int32_t width = 0;
    int32_t height = 0;
    CalculateShadowMapSize(request, caps, width, height);
    EXPECT_EQ(width, 1024);
}

// Capabilities are switched on and off step by step, and each expectation depends on those set
// before it. A result of -1 means the light gets no shadow map.
TEST(ShadowMapFormat, PointLightsNeedAFloatFormatOrCastNoShadow)
{
    GfxDeviceCaps caps;
    caps.hasRenderToCubemap = 1;
    caps.hasNativeShadowMaps = 1;
    // Rendering to a cube map and native shadow maps are both available here, yet a point light
    // still needs one of the float formats.
    EXPECT_EQ(ChooseShadowMapFormat(kLightPoint, caps), -1);
    caps.supportsRenderTextureFormat[15] = 1;
    EXPECT_EQ(ChooseShadowMapFormat(kLightPoint, caps), 15);
    // Format 15 is still supported, so this shows that 14 is preferred when both are there.
    caps.supportsRenderTextureFormat[14] = 1;
    EXPECT_EQ(ChooseShadowMapFormat(kLightPoint, caps), 14);
    // Both float formats stay enabled, so the refusal comes from the missing cube map rendering
    // alone. The directional light below does not depend on it.
    caps.hasRenderToCubemap = 0;
    EXPECT_EQ(ChooseShadowMapFormat(kLightPoint, caps), -1);
    EXPECT_EQ(ChooseShadowMapFormat(kLightDirectional, caps), RenderTexture::kFormatShadowmap);
    caps.hasNativeShadowMaps = 0;
    EXPECT_EQ(ChooseShadowMapFormat(kLightSpot, caps), RenderTexture::kFormatDepth);
}

// Width and height go in as the wanted size and come out as the fitted one, so a call starts from
// what the previous one left unless they are reset in between. At 16 MB the budget is 4.8 MB: 8 MB
// is too much, while 1024 x 1024 at 2 MB fits.
TEST(ShadowMapBudget, HalvesUntilTheMapFitsAndRefusesTinyMaps)
{
    int32_t width = 2048;
    int32_t height = 2048;
    // 2048 x 2048 at 16 bits is 8 MB; 30% of 16 MB is under that, 30% of 64 MB is not.
    EXPECT_TRUE(FitShadowMapToMemoryBudget(width, height, RenderTexture::kFormatShadowmap, false, 16.0f, 0));
    EXPECT_EQ(width, 1024);
    width = height = 2048;
    EXPECT_TRUE(FitShadowMapToMemoryBudget(width, height, RenderTexture::kFormatShadowmap, false, 64.0f, 0));
    // Also the starting size for the next call, which does not reset it.
    EXPECT_EQ(width, 2048);
    // Memory already taken counts against the budget.
    EXPECT_TRUE(
        FitShadowMapToMemoryBudget(width, height, RenderTexture::kFormatShadowmap, false, 64.0f, int64_t(40) << 20));
    EXPECT_LT(width, 2048);
    width = height = 512;
    // 30% of 0.0001 MB is about 31 bytes, so halving a 512 KB map does not lead to a usable size
    // and the call reports failure.
    EXPECT_FALSE(FitShadowMapToMemoryBudget(width, height, RenderTexture::kFormatShadowmap, false, 0.0001f, 0));
}

// Common settings for the fixture tests: a shadow distance of 20 and resolution level 1.
// Projection 1 is the mode for which the keyword test expects split spheres with directional
// lights.
QualitySetting ShadowQuality(int32_t projection = 1)
{
    QualitySetting quality;
    quality.shadows = 2;
    quality.shadowDistance = 20.0f;
    quality.shadowProjection = projection;
    quality.shadowResolution = 1;
    return quality;
}

// The camera sits at the origin with identity matrices and looks along -z, so casters in front of
// it have negative z. With no view transform, worldToClip is the projection alone.
void PrepareTestSetup(ShadowCullingSetup& setup, const QualitySetting& quality)
{
    ShadowCameraView view;
    view.fieldOfView = 60.0f;
    view.nearClip = view.projectionNear = 0.3f;
    view.farClip = view.projectionFar = 100.0f;
    view.worldToClip.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    view.worldToCamera.SetIdentity();
    view.cameraToWorld.SetIdentity();
    // The 256 pixels determine the map sizes expected later: 256 * 3.8 is about 973, rounded up to
    // 1024 before the quality shift.
    view.pixelWidth = 256.0f;
    view.pixelHeight = 256.0f;
    PrepareShadowCullingSetup(view, quality, nullptr, nullptr, -1, setup);
}

// A directional light whose local z axis points to world -y. Its caster lists are left unset,
// which the gathering test uses as its light that was not culled.
ActiveLight SunShiningDown()
{
    ActiveLight sun;
    sun.type = kLightDirectional;
    sun.shadowType = 1;
    Matrix4x4f rotation;
    rotation.SetBasis(Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, -1, 0));
    InvertMatrix4x4Full(rotation, sun.worldToLocal);
    return sun;
}

// A recording device, caster shaders and renderers, and the temporary pool's count.
class ShadowMapTest : public testing::Test
{
protected:
    // Order matters here. The shader globals come before the first shader, and the error shader's
    // ID is stored before the resolver that returns it is installed. The capabilities start out
    // permissive, and a test that needs a refusal takes single ones away.
    ShadowMapTest()
    {
        Prismark::InitializeGlobals();
        errorShader = MakeShader("Shader \"Hidden/ShadowError\" { SubShader { Pass { } } }");
        g_ShadowErrorShaderID = errorShader->GetInstanceID();
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        resources.Clear();
        resources.SetResolver(&ShadowResolveResource);
        // Has to use the same ID, 17, that ShadowResolveResource answers for.
        resources.RegisterResource(17, "Internal-ErrorShader.shader", "Shader");
        resources.SortEntries();
        resources.MarkInitialized(true);
        caster = MakeShader(kCasterShader);
        GfxDeviceCaps& c = caps.Get();
        c.hasRenderToTexture = 1;
        c.hasRenderToCubemap = 1;
        c.hasShadowCompare = 1;
        c.hasNativeShadowMaps = 1;
        c.npotRenderTextureLevel = 2;
        c.videoMemoryMB = 512.0f;
        c.maxRenderBufferSize = 4096;
        c.maxCubeMapSize = 2048;
        // Off by default. The cascade and collection tests switch it on themselves.
        c.useScreenSpaceShadows = 0;
        for (int format = 0; format < GfxDeviceCaps::kRenderTextureFormatCount; ++format)
        {
            c.supportsRenderTextureFormat[format] = 1;
        }
    }

    // Runs while `device` and `caps` are still alive, since members are destroyed after this body.
    // Materials go before the shaders they refer to.
    ~ShadowMapTest() override
    {
        // The pooled maps' surfaces belong to this test's device.
        GetRenderBufferManager().Cleanup();
        for (Material* material : materials)
        {
            DeleteObjectNow(material);
        }
        for (Shader* shader : shaders)
        {
            DeleteObjectNow(shader);
        }
        Shader::CleanupPrismark();
        // Also drops the resolver, so the global manager does not keep handing out the ID of a
        // shader that was just deleted.
        GetBuiltinResourceManager().Clear();
        GetBuiltinResourceManager().SetResolver(nullptr);
    }

    // The fixture owns the result and deletes it in its destructor, so a test must not delete it
    // as well.
    Shader* MakeShader(const char* text)
    {
        auto* made = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        made->SetScript(EngineString(text));
        shaders.push_back(made);
        return made;
    }

    // Always uses the fixture's caster shader. Two calls give two separate materials, which the
    // sorting test relies on.
    Material* MakeMaterial()
    {
        Material* material = Material::CreateWithShader(caster, 0);
        materials.push_back(material);
        return material;
    }

    // One caster record of one part, its box centred at `center`.
    BatchTestRenderer& AddCaster(ShadowCasterList& list, Material* material, const Vector3f& center, const char* name,
                                 uint8_t castShadows = 1)
    {
        // Held by unique_ptr so that the raw pointers in the records, and the references handed
        // out, stay valid when the vector grows. The order of adding is kept, so index 4 is the
        // fifth caster.
        renderers.push_back(std::make_unique<BatchTestRenderer>(kRendererMesh, true, name, log));
        BatchTestRenderer& renderer = *renderers.back();
        renderer.materials.push_back(material->GetInstanceID());
        renderer.SetCastShadows(castShadows);
        ShadowCasterPart& part = list.parts.push_back_uninitialized();
        // The slot arrives uninitialized and needs default values before its fields are filled in.
        part = ShadowCasterPart();
        int32_t passIndex = 0;
        // Finds the pass by its tag, which is index 1 in kCasterShader.
        caster->GetShadowCasterPass(0, passIndex);
        part.passIndex = passIndex;
        part.shader = caster;
        part.material = material;
        ShadowCasterRecord& record = list.records.push_back_uninitialized();
        record = ShadowCasterRecord();
        record.node.renderer = &renderer;
        // Half-size 0.5 makes a box of one unit around the centre.
        record.node.worldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
        record.node.worldMatrix.SetTranslate(center);
        // The range is half-open and refers to the part just pushed: for the third caster it is 2
        // to 3.
        record.firstPart = list.parts.size() - 1;
        record.endPart = list.parts.size();
        return renderer;
    }

    // Grows an empty box around the records. An empty list returns that empty box, which the
    // renderer is expected to refuse.
    static MinMaxAABB Bounds(const ShadowCasterList& list)
    {
        MinMaxAABB bounds;
        for (const ShadowCasterRecord& record : list.records)
        {
            bounds.Encapsulate(MinMaxAABB(record.node.worldAABB));
        }
        return bounds;
    }

    // Hands over the lines logged so far and empties the log, so a later call sees only newer
    // draws.
    std::vector<std::string> CasterLog()
    {
        std::vector<std::string> out;
        for (const std::string& line : log)
        {
            out.push_back(line);
        }
        log.clear();
        return out;
    }

    // Declared before `device`, so the capabilities are in place first and are destroyed after it.
    ScopedGfxDeviceCaps caps;
    ScopedCurrentTestDevice device;
    std::vector<Shader*> shaders;
    std::vector<Material*> materials;
    // Also listed in `shaders`, which is what deletes it.
    Shader* errorShader = nullptr;
    Shader* caster = nullptr;
    // The renderers are created with this log, so it is declared before them and outlives them.
    std::vector<std::string> log;
    std::vector<std::unique_ptr<BatchTestRenderer>> renderers;
};
} // namespace

// Whatever the reason for a refusal, the result must be null, the cascade count 0 and the pool's
// count of taken textures unchanged. A map taken and then forgotten on an early exit would show up
// in that count.
TEST_F(ShadowMapTest, RefusalsTakeNoTexture)
{
    const QualitySetting quality = ShadowQuality();
    Material* material = MakeMaterial();

    struct Case
    {
        const char* what;
        int32_t type;
        float range;
        bool casters;
        bool emptyBounds;
        bool noFloatFormats;
        float memoryMB;
    };

    const Case cases[] = {
        {"empty caster bounds", kLightDirectional, 10.0f, true, true, false, 512.0f},
        {"no caster parts", kLightDirectional, 10.0f, false, false, false, 512.0f},
        {"point light without float formats", kLightPoint, 10.0f, true, false, true, 512.0f},
        {"too little memory", kLightSpot, 10.0f, true, false, false, 0.0001f},
        {"point light of range 0", kLightPoint, 0.0f, true, false, false, 512.0f},
        {"spot light of range not a number", kLightSpot, std::nanf(""), true, false, false, 512.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The capabilities persist from case to case, so the memory size and the three float
        // formats are set again in each round.
        caps.Get().videoMemoryMB = c.memoryMB;
        for (int format : {12, 14, 15})
        {
            caps.Get().supportsRenderTextureFormat[format] = c.noFloatFormats ? 0 : 1;
        }
        ShadowCasterList list;
        if (c.casters)
        {
            AddCaster(list, material, Vector3f(0.0f, 0.0f, -5.0f), "c");
        }
        // The box encloses the caster at z = -5. A default MinMaxAABB is the empty one.
        const MinMaxAABB bounds = c.emptyBounds ? MinMaxAABB() : MinMaxAABB(Vector3f(-1, -1, -6), Vector3f(1, 1, -4));
        ActiveLight light = SunShiningDown();
        light.type = c.type;
        light.range = c.range;
        ShadowCullingSetup setup;
        PrepareTestSetup(setup, quality);
        ShaderKeywordState state;
        Matrix4x4f matrices[kMaxShadowCascades];
        // Starts at -1 so that the expected 0 proves the function wrote it even when refusing.
        int32_t cascadeCount = -1;
        const size_t taken = GetRenderBufferManager().GetTakenCount();
        EXPECT_EQ(RenderShadowMapWithCasters(setup, light, bounds, list, state, quality, matrices, cascadeCount),
                  nullptr);
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken);
        EXPECT_EQ(cascadeCount, 0);
    }
}

// Renders one cube in one cascade and checks the texture, the device calls, the draw and the
// matrices together.
TEST_F(ShadowMapTest, DirectionalMapKeepsAOneTexelBorderAndFillsTheMatrices)
{
    const QualitySetting quality = ShadowQuality();
    ShadowCasterList list;
    AddCaster(list, MakeMaterial(), Vector3f(0.0f, 1.0f, -5.0f), "cube");
    ActiveLight sun = SunShiningDown();
    ShadowCullingSetup setup;
    PrepareTestSetup(setup, quality);
    ShaderKeywordState state;
    Matrix4x4f matrices[kMaxShadowCascades];
    int32_t cascadeCount = 0;
    // Clears out the calls made during setup, so the counts below belong to this render alone.
    device->ClearCallLog();
    RenderTexture* map =
        RenderShadowMapWithCasters(setup, sun, Bounds(list), list, state, quality, matrices, cascadeCount);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetName(), std::string("Shadowmap"));
    EXPECT_EQ(map->GetColorFormat(), RenderTexture::kFormatShadowmap);
    // 256 pixels * 3.8 -> 1024, shifted by two for resolution 1.
    EXPECT_EQ(map->GetWidth(), 256);
    EXPECT_EQ(cascadeCount, 1);
    // One texel is left out on each side: it starts at 1 and spans 256 - 2 = 254.
    EXPECT_EQ(device->CountCalls("SetViewport 1 1 254 254"), 1);
    EXPECT_EQ(device->CountCalls("Clear 7 1 1 1 1 1 0"), 1);
    // A single caster has nothing to batch with, so it goes through the plain render path.
    EXPECT_EQ(log, (std::vector<std::string>{"cube render 0"}));
    // The unused entries repeat the rendered cascade's matrix, which maps the caster into the map.
    for (int k = 1; k < kMaxShadowCascades; ++k)
    {
        EXPECT_TRUE(MatricesNearlyEqual(matrices[k], matrices[0], 0.0f)) << k;
    }
    // The caster's centre must land inside the map, with x and y strictly between 0 and 1.
    const Vector3f inMap = matrices[0].MultiplyPoint3(Vector3f(0.0f, 1.0f, -5.0f));
    EXPECT_GT(inMap.x, 0.0f);
    EXPECT_LT(inMap.x, 1.0f);
    EXPECT_GT(inMap.y, 0.0f);
    EXPECT_LT(inMap.y, 1.0f);
    // The first split ends at the shadow distance of 20. The unused one after it lies one percent
    // further out, 20 * 1.01 = 20.2.
    EXPECT_FLOAT_EQ(setup.splitDistances[1], 20.0f);
    EXPECT_FLOAT_EQ(setup.splitDistances[2], 20.2f);
    GetRenderBufferManager().ReleaseTempBuffer(map);
}

// Resolution level 3 does not shift the 1024, so the atlas is 1024 wide and half as high, holding
// two square cells of 512.
TEST_F(ShadowMapTest, TwoCascadesShareAnAtlasOfTwoCells)
{
    // Two cascades are rendered here with screen-space shadows switched on, while the
    // single-cascade test above leaves them off.
    caps.Get().useScreenSpaceShadows = 1;
    QualitySetting quality = ShadowQuality();
    quality.shadowCascades = 2;
    quality.shadowResolution = 3;
    ShadowCasterList list;
    // The casters are 3 and 15 units in front of the camera, well apart within the shadow distance
    // of 20.
    AddCaster(list, MakeMaterial(), Vector3f(0.0f, 0.0f, -3.0f), "near");
    AddCaster(list, MakeMaterial(), Vector3f(0.0f, 0.0f, -15.0f), "far");
    ActiveLight sun = SunShiningDown();
    ShadowCullingSetup setup;
    PrepareTestSetup(setup, quality);
    ShaderKeywordState state;
    Matrix4x4f matrices[kMaxShadowCascades];
    int32_t cascadeCount = 0;
    device->ClearCallLog();
    RenderTexture* map =
        RenderShadowMapWithCasters(setup, sun, Bounds(list), list, state, quality, matrices, cascadeCount);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(cascadeCount, 2);
    EXPECT_EQ(map->GetWidth(), 1024);
    EXPECT_EQ(map->GetHeight(), 512);
    // The two cells lie side by side and are used in full, without the one-texel border of the
    // single-cascade map.
    EXPECT_EQ(device->CountCalls("SetViewport 0 0 512 512"), 1);
    EXPECT_EQ(device->CountCalls("SetViewport 512 0 512 512"), 1);
    // Cascade 1 lies in the right half of the atlas; the unused entries copy cascade 0.
    const Vector3f second = matrices[1].MultiplyPoint3(Vector3f(0.0f, 0.0f, -15.0f));
    EXPECT_GT(second.x, 0.5f);
    // Unrendered cascades get a usable matrix too, so a lookup that picks one does not read
    // uninitialized values.
    EXPECT_TRUE(MatricesNearlyEqual(matrices[2], matrices[0], 0.0f));
    EXPECT_TRUE(MatricesNearlyEqual(matrices[3], matrices[0], 0.0f));
    GetRenderBufferManager().ReleaseTempBuffer(map);
}

// The casters are added out of order on purpose, so the expected sequence can come only from
// sorting. The two-sided one is as near as "b" but must still be split from its material's batch.
TEST_F(ShadowMapTest, CastersSortByMaterialThenTwoSidednessThenDepth)
{
    Material* first = MakeMaterial();
    Material* second = MakeMaterial();
    ShadowCasterList list;
    AddCaster(list, second, Vector3f(0, 0, -5), "b");
    AddCaster(list, first, Vector3f(0, 0, -50), "far");
    AddCaster(list, first, Vector3f(0, 0, -5), "twoSided", 2);
    // The test camera's far plane is at 100, so 500 is out of its depth range.
    AddCaster(list, first, Vector3f(0, 0, -500), "beyondFar");
    AddCaster(list, first, Vector3f(0, 0, -2), "near");
    ShadowCullingSetup setup;
    PrepareTestSetup(setup, ShadowQuality());
    ShaderKeywordState state;
    // Zeroed first, since the counter belongs to the device and not to this call.
    device->GetFrameStats().m_ShadowCasters = 0;
    RenderShadowCasters(0, list, setup, state);
    // Every caster part counts once in the device's statistics, batched or not.
    EXPECT_EQ(device->GetFrameStats().m_ShadowCasters, 5);
    device->GetFrameStats().ResetStats();
    EXPECT_EQ(device->GetFrameStats().m_ShadowCasters, 0);
    // The one-sided casters of the first material batch together nearest first (the one beyond the
    // far plane saturates and goes last), then its two-sided caster; the other material's caster
    // comes before or after both, as the materials' keys order them.
    std::vector<std::string> drawn = CasterLog();
    ASSERT_EQ(drawn.size(), 3u);
    // Which material sorts first depends on keys the test does not control. If "b" came first it
    // is moved to the end, so one expected list covers both orders.
    if (drawn.front() == "b render 0")
    {
        drawn.push_back(drawn.front());
        drawn.erase(drawn.begin());
    }
    const std::vector<std::string> expected = {"near batch 3 dynamic 1", "twoSided render 0", "b render 0"};
    EXPECT_EQ(drawn, expected);
    // Index 4 is "near", the last caster added. The batch is recorded on its first member, which
    // is the nearest.
    ASSERT_EQ(renderers[4]->batches.size(), 1u);
    // Only the two-sided caster overrides culling, so this happens once.
    EXPECT_EQ(device->CountCalls("SetForcedCullMode 0"), 1);
}

// The expected lists are exact: a keyword missing from the list must be off, not merely unchecked.
TEST(ShadowKeywords, SelectOneModeAndItsVariants)
{
    ScopedGfxDeviceCaps caps;
    caps.Get().hasNativeShadowMaps = 1;
    caps.Get().useScreenSpaceShadows = 0;
    const QualitySetting quality = ShadowQuality(1);

    struct Case
    {
        const char* what;
        int32_t type;
        // 1 asks for hard shadows and 2 for soft ones. Soft is used only if `soft` allows it too,
        // as the spot light row shows.
        int32_t shadowType;
        bool screenSpace;
        bool soft;
        std::vector<int> expected;
    };

    const Case cases[] = {
        {"hard directional",
         kLightDirectional,
         1,
         false,
         true,
         {kKeywordShadowsDepth, kKeywordShadowsSplitSpheres, kKeywordShadowsNative}},
        {"soft directional",
         kLightDirectional,
         2,
         false,
         true,
         {kKeywordShadowsDepth, kKeywordShadowsSoft, kKeywordShadowsSplitSpheres, kKeywordShadowsNative}},
        {"soft not allowed", kLightSpot, 2, false, false, {kKeywordShadowsDepth, kKeywordShadowsNative}},
        {"point", kLightPoint, 1, false, true, {kKeywordShadowsCube}},
        {"screen space",
         kLightDirectional,
         1,
         true,
         true,
         {kKeywordShadowsScreen, kKeywordShadowsSplitSpheres, kKeywordShadowsNative}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ShaderKeywordState state;
        // Two stale modes are switched on beforehand, so the test also shows that selecting a mode
        // clears the earlier ones.
        state.mask.Enable(kKeywordShadowsOff);
        state.mask.Enable(kKeywordShadowsCube);
        SetShadowKeywords(state, c.type, c.shadowType, c.screenSpace, c.soft, quality);
        // Walks the whole range of shadow keywords, relying on their values being consecutive.
        for (int keyword = kKeywordShadowsOff; keyword <= kKeywordShadowsSingleCascade; ++keyword)
        {
            const bool wanted = std::find(c.expected.begin(), c.expected.end(), keyword) != c.expected.end();
            EXPECT_EQ(state.mask.IsEnabled(keyword), wanted) << keyword;
        }
    }
    // A device that collects screen-space shadows samples the collected texture, not the map.
    caps.Get().useScreenSpaceShadows = 1;
    ShaderKeywordState state;
    SetShadowKeywords(state, kLightDirectional, 1, true, true, quality);
    EXPECT_FALSE(state.mask.IsEnabled(kKeywordShadowsNative));
    // Runs on the state left by the screen-space selection, so it has to clear those keywords as
    // well as set its own.
    SetShadowsOffKeyword(state);
    for (int keyword = kKeywordShadowsOff; keyword <= kKeywordShadowsSingleCascade; ++keyword)
    {
        EXPECT_EQ(state.mask.IsEnabled(keyword), keyword == kKeywordShadowsOff) << keyword;
    }
}

// A cascade's scale is the first matrix's scale divided by its own: 0.4 / 0.1 = 4 for cascade 1,
// and 1 for the copies of cascade 0.
TEST(ShadowReceivers, CascadeScalesCompareTexelSizesWithTheFirstCascade)
{
    ScopedCurrentTestDevice device;
    Matrix4x4f matrices[kMaxShadowCascades];
    matrices[0].SetScale(Vector3f(0.4f, 0.4f, 0.4f));
    matrices[1].SetScale(Vector3f(0.1f, 0.1f, 0.1f));
    // Cascades 2 and 3 were not rendered: copies of cascade 0.
    matrices[2] = matrices[0];
    matrices[3] = matrices[0];
    ShadowCullingSetup setup;
    setup.cascadeCount = 2;
    // The near distance, two real splits ending at 5.2 and 15, then two unused ones, each one
    // percent beyond the last.
    const float distances[5] = {0.3f, 5.2f, 15.0f, 15.15f, 15.3015f};
    std::copy(distances, distances + 5, setup.splitDistances);
    ShaderKeywordState state;
    // Enabled in advance so that the call with two cascades has to switch it off, and the call
    // with one has to switch it on again.
    state.mask.Enable(kKeywordShadowsSingleCascade);
    SetCascadeReceiverParameters(matrices, setup, state);
    int index = -1;
    ASSERT_TRUE(GetBuiltinVectorIndex("vorla_ShadowCascadeScales", &index));
    const Vector4f scales = device->GetBuiltinValues().vectors[index];
    EXPECT_FLOAT_EQ(scales.x, 1.0f);
    EXPECT_NEAR(scales.y, 4.0f, 1e-4f);
    EXPECT_FLOAT_EQ(scales.z, 1.0f);
    EXPECT_FLOAT_EQ(scales.w, 1.0f);
    ASSERT_TRUE(GetBuiltinVectorIndex("_LightSplitsFar", &index));
    // The first component is the far end of cascade 0, distances[1].
    EXPECT_FLOAT_EQ(device->GetBuiltinValues().vectors[index].x, 5.2f);
    EXPECT_FALSE(state.mask.IsEnabled(kKeywordShadowsSingleCascade));
    setup.cascadeCount = 1;
    SetCascadeReceiverParameters(matrices, setup, state);
    EXPECT_TRUE(state.mask.IsEnabled(kKeywordShadowsSingleCascade));
}

// The x component is one minus the second argument: 1 - 0.75 = 0.25. With a last argument of 0, z
// = 0 and w = 1, so z * distance + w is 1 at any distance.
TEST(ShadowReceivers, FadeParametersRiseOverTheLastFifthOfTheRadius)
{
    const Vector4f none = ComputeShadowFadeParams(100.0f, 0.75f, 20.0f, 0.0f);
    EXPECT_FLOAT_EQ(none.x, 0.25f);
    EXPECT_TRUE(std::isinf(none.y));
    EXPECT_EQ(none.z, 0.0f);
    EXPECT_EQ(none.w, 1.0f);

    const Vector4f fade = ComputeShadowFadeParams(100.0f, 1.0f, 20.0f, 16.0f);
    EXPECT_EQ(fade.x, 0.0f);
    EXPECT_FLOAT_EQ(fade.y, 5.0f);
    // The fade is linear: a slope of 0.25 and an offset of -3 give 0 at distance 12 and 1 at 16.
    // The 4 units between are a fifth of 20.
    EXPECT_NEAR(12.0f * fade.z + fade.w, 0.0f, 1e-5f);
    EXPECT_NEAR(16.0f * fade.z + fade.w, 1.0f, 1e-5f);
}

namespace
{
// A camera of 64 x 48 pixels for the temporaries of the camera's size.
class SmallCameraSource final : public RenderTargetCameraSource
{
public:
    // Always reports a camera. Its height of 48 differs from the 64 of the shadow map, so a
    // collected texture sized from the wrong source is noticed.
    bool GetCurrentCamera(int32_t& width, int32_t& height, int32_t pixelRect[4]) const override
    {
        width = 64;
        height = 48;
        pixelRect[0] = 0;
        pixelRect[1] = 0;
        pixelRect[2] = 64;
        pixelRect[3] = 48;
        return true;
    }
};
} // namespace

// Follows who holds the pooled textures: the caller hands in the map, the collection returns it to
// the pool, and the caller has to release the collected result.
TEST_F(ShadowMapTest, ScreenSpaceCollectionClearsAReleasesAndSelectsScreenShadows)
{
    caps.Get().useScreenSpaceShadows = 1;
    SmallCameraSource cameraSource;
    // The source is a local object behind a global pointer, so the pointer is reset before the
    // test ends.
    SetRenderTargetCameraSource(&cameraSource);
    RenderTexture* map = GetRenderBufferManager().GetTempBuffer(64, 64, 1, RenderTexture::kFormatShadowmap, 0, 1, 1);
    ASSERT_NE(map, nullptr);
    // Counted with the map already taken. After the collection the map is back and one other
    // texture is out, so the number must be the same.
    const size_t taken = GetRenderBufferManager().GetTakenCount();
    ScreenSpaceShadowCamera camera;
    camera.projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    camera.projectionFar = 100.0f;
    ShaderKeywordState state;
    device->ClearCallLog();
    RenderTexture* collected = CollectScreenSpaceShadows(camera, map, 1, state, ShadowQuality());
    EXPECT_EQ(device->CountCalls("Clear 1 1 0 1 0 1 0"), 1);
    EXPECT_TRUE(state.mask.IsEnabled(kKeywordShadowsScreen));
    EXPECT_FALSE(state.mask.IsEnabled(kKeywordShadowsDepth));
    ASSERT_NE(collected, nullptr);
    EXPECT_EQ(collected->GetName(), std::string("Screenspace ShadowMap"));
    EXPECT_EQ(collected->GetWidth(), 64);
    EXPECT_EQ(collected->GetHeight(), 48);
    EXPECT_EQ(collected->GetColorFormat(), 0);
    // The map went back and the collected texture was taken.
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), taken);
    GetRenderBufferManager().ReleaseTempBuffer(collected);

    // Without a camera to size it, the pass draws into the back buffer; the map still goes back.
    SetRenderTargetCameraSource(nullptr);
    map = GetRenderBufferManager().GetTempBuffer(64, 64, 1, RenderTexture::kFormatShadowmap, 0, 1, 1);
    // Here no collected texture replaces the map, so the count has to drop by one.
    const size_t before = GetRenderBufferManager().GetTakenCount();
    EXPECT_EQ(CollectScreenSpaceShadows(camera, map, 1, state, ShadowQuality()), nullptr);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), before - 1);
}

// What the culling hooks heard while a light's casters were gathered.
struct HeardCasters
{
    // Kept only to compare identity with the parameters the test passed in. It is never
    // dereferenced.
    const void* parameters;
    // A copy, so the indices can still be checked after the hook has returned and its list is
    // gone.
    std::vector<int32_t> dynamicIndices;
};

// Global because the hook is a plain function. The test clears it before and after use.
std::vector<HeardCasters> g_HeardCasters;

// Reads the list of dynamic renderers from the results and stores its indices. `results` must
// point to a CullResults, since the cast is unchecked.
void HearCasters(const void* parameters, const void* results)
{
    const IndexList& list = static_cast<const CullResults*>(results)->sceneCullingOutput.visible[kDynamicRenderers];
    g_HeardCasters.push_back({parameters, std::vector<int32_t>(list.indices, list.indices + list.size)});
}

// Two renderers are in the scene but the light's culled list names only index 1. Both the gathered
// record and the hook must therefore see the second one alone.
TEST_F(ShadowMapTest, GatheringRunsTheCullingHooksWithTheLightsCasters)
{
    Material* material = MakeMaterial();
    // Only the renderers made by AddCaster are needed. The records it fills here are not gathered
    // from.
    ShadowCasterList unused;
    BatchTestRenderer& first = AddCaster(unused, material, Vector3f(0.0f, 0.0f, -3.0f), "first");
    BatchTestRenderer& second = AddCaster(unused, material, Vector3f(0.0f, 0.0f, -6.0f), "second");
    std::vector<AABB> boxes = {AABB(Vector3f(0.0f, 0.0f, -3.0f), Vector3f(0.5f, 0.5f, 0.5f)),
                               AABB(Vector3f(0.0f, 0.0f, -6.0f), Vector3f(0.5f, 0.5f, 0.5f))};
    // Runs parallel to `boxes`: index i in a culling list means both boxes[i] and nodes[i].
    std::vector<SceneNode> nodes(2);
    nodes[0].renderer = &first;
    nodes[1].renderer = &second;
    SceneCullingParameters parameters;
    parameters.renderers[kDynamicRenderers] = CullingList{boxes.data(), nodes.data(), 2};
    ShadowCullingSetup setup;
    PrepareTestSetup(setup, ShadowQuality());
    setup.sceneCullParameters = &parameters;
    int32_t survivors[] = {1};
    IndexList lists[kCullingListCount];
    lists[kDynamicRenderers] = IndexList{survivors, 1, 1};
    ActiveLight sun = SunShiningDown();
    // Points at local arrays, so `lists` and `survivors` must outlive the gathering.
    sun.casterLists = lists;

    g_HeardCasters.clear();
    GetGlobalCallbacks().cullingDone.Register(&HearCasters);
    ShadowCasterList gathered;
    GatherShadowCasters(setup, sun, gathered);
    // A light not culled for casters has nothing to tell the hooks.
    ActiveLight unculled = SunShiningDown();
    ShadowCasterList none;
    GatherShadowCasters(setup, unculled, none);
    // The callback list is global, so the hook is removed before the checks, where a failed ASSERT
    // would leave the test early.
    GetGlobalCallbacks().cullingDone.Unregister(&HearCasters);

    // One entry after two gatherings: the light without caster lists did not call the hook.
    ASSERT_EQ(g_HeardCasters.size(), 1u);
    EXPECT_EQ(g_HeardCasters[0].parameters, &parameters);
    EXPECT_EQ(g_HeardCasters[0].dynamicIndices, std::vector<int32_t>{1});
    ASSERT_EQ(gathered.records.size(), 1u);
    EXPECT_EQ(gathered.records[0].node.renderer, &second);
    EXPECT_TRUE(none.records.empty());
    g_HeardCasters.clear();
}

// The collection quad's vertices from whichever immediate-mode path the device took.
std::vector<ImmediateVertex> DrawnImmediateVertices(const TestGfxDevice& device)
{
    // Vertices from drawn buffers come first, then those from dynamic chunks, whatever order they
    // were drawn in. The caller expects exactly one new draw, so it can take the last four.
    std::vector<ImmediateVertex> vertices;
    auto append = [&](const std::vector<uint8_t>& bytes, size_t count)
    {
        // The old size is where the new vertices start. data() is read only after the resize,
        // which may move the storage.
        const size_t first = vertices.size();
        vertices.resize(first + count);
        std::memcpy(vertices.data() + first, bytes.data(), count * sizeof(ImmediateVertex));
    };
    for (const TestDrawnBuffers& drawn : device.GetDrawnBuffers())
    {
        // The recorded data is raw bytes, so the count is the byte size divided by the vertex
        // size.
        append(drawn.vertices, drawn.vertices.size() / sizeof(ImmediateVertex));
    }
    for (const TestDynamicChunk& chunk : device.GetDrawnChunks())
    {
        append(chunk.vertices, chunk.vertexCount);
    }
    return vertices;
}

// Installs a script mapper that knows the collection shader by name, so the material can be found.
// It then compares the recorded quad with corners and rays computed here.
TEST_F(ShadowMapTest, CollectionQuadRunsCounterClockwiseWithFarPlaneRays)
{
    caps.Get().useScreenSpaceShadows = 1;
    // The mapper slot is global, so its old occupant is kept and put back at the end.
    GameManager* previousMapper = GetManagerBySlot(kScriptMapperSlot);
    auto* mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kScriptMapperSlot, mapper);
    Shader* collect = MakeShader("Shader \"Hidden/Internal-PrePassCollectShadows\" { SubShader { Pass { } } }");
    mapper->AddShader(collect->GetInstanceID(), EngineString("Hidden/Internal-PrePassCollectShadows"));
    SmallCameraSource cameraSource;
    SetRenderTargetCameraSource(&cameraSource);
    ScreenSpaceShadowCamera camera;
    camera.projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    camera.projectionFar = 100.0f;
    ShaderKeywordState state;

    // Twice, destroying the kept material in between: the second collection makes a new one.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        Material* material = GetCollectShadowsMaterial();
        ASSERT_NE(material, nullptr);
        // Asking twice gives the same material, so it is kept between calls.
        EXPECT_EQ(GetCollectShadowsMaterial(), material);
        RenderTexture* map =
            GetRenderBufferManager().GetTempBuffer(64, 64, 1, RenderTexture::kFormatShadowmap, 0, 1, 1);
        device->ClearDrawnChunks();
        // The chunks are cleared each round but drawn buffers pile up, so those are counted
        // beforehand. Either path must add exactly one draw.
        const size_t drawnBefore = device->GetDrawnBuffers().size();
        RenderTexture* collected = CollectScreenSpaceShadows(camera, map, 1, state, ShadowQuality());
        ASSERT_EQ(device->GetDrawnBuffers().size() + device->GetDrawnChunks().size(), drawnBefore + 1);
        std::vector<ImmediateVertex> vertices = DrawnImmediateVertices(device.Get());
        // Drops what earlier draws left in the buffers and keeps the four vertices of this round's
        // quad.
        vertices.erase(vertices.begin(), vertices.end() - 4);
        const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        // Half the field of view is 30 degrees, so at distance 100 the frustum reaches 100 *
        // tan(30), about 57.7, to each side. The aspect is 1, so x and y share the value.
        const float side = 100.0f * std::tan(30.0f * 3.14159265f / 180.0f);
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(vertices[i].position, Vector3f(corners[i][0], corners[i][1], 0.1f));
            EXPECT_EQ(vertices[i].texCoords[0], Vector3f(corners[i][0], corners[i][1], 0.0f));
            // Maps a corner from 0..1 to -1..1: the left edge gives about -57.7 and the right edge
            // 57.7.
            EXPECT_NEAR(vertices[i].normal.x, (corners[i][0] * 2.0f - 1.0f) * side, 0.01f);
            EXPECT_NEAR(vertices[i].normal.y, (corners[i][1] * 2.0f - 1.0f) * side, 0.01f);
            EXPECT_NEAR(vertices[i].normal.z, 100.0f, 0.001f) << "z points forward, out to the far distance";
        }
        // The collected texture is unbound as the render target before it goes back to the pool.
        RenderTexture::SetActive(nullptr, 0, -1);
        GetRenderBufferManager().ReleaseTempBuffer(collected);
        // The fixture does not own this material. Deleting it here makes the next round ask for it
        // again after it is gone.
        DeleteObjectNow(material);
    }
    SetRenderTargetCameraSource(nullptr);
    // The old mapper is back in its slot before this one is deleted, so the slot never refers to a
    // deleted object.
    SetManagerBySlot(kScriptMapperSlot, previousMapper);
    DeleteObjectNow(mapper);
}

// Goes through the camera's service entries instead of calling the culling directly: set up the
// shadow culling, cull the light's casters, wait, then read the list.
TEST_F(ShadowMapTest, CameraShadowEntriesCullTheShadowedLightsCasters)
{
    Vorla::GameObject& object = CreateGameObjectWithComponents("ShadowCamera", "Transform", "Camera", nullptr);
    auto* camera = dynamic_cast<Camera*>(object.FindComponentOfExactClass(Camera::kClassID));
    ASSERT_NE(camera, nullptr);
    // The entries are function pointers, so they are checked for null before use.
    const CameraRenderServices& services = GetCameraRenderServices();
    ASSERT_NE(services.setupShadowCulling, nullptr);
    ASSERT_NE(services.setupShadowedLights, nullptr);
    {
        // The camera looks along +z: one caster in view, one far behind it.
        Material* material = MakeMaterial();
        ShadowCasterList unused;
        BatchTestRenderer& inView = AddCaster(unused, material, Vector3f(0.0f, 0.0f, 5.0f), "inView");
        BatchTestRenderer& behind = AddCaster(unused, material, Vector3f(0.0f, 0.0f, -500.0f), "behind");
        std::vector<AABB> boxes = {AABB(Vector3f(0.0f, 0.0f, 5.0f), Vector3f(0.5f, 0.5f, 0.5f)),
                                   AABB(Vector3f(0.0f, 0.0f, -500.0f), Vector3f(0.5f, 0.5f, 0.5f))};
        // Index 0 is the caster in view and index 1 the one 500 units behind the camera, matching
        // `boxes`.
        std::vector<SceneNode> nodes(2);
        nodes[0].renderer = &inView;
        nodes[1].renderer = &behind;

        CullResults results;
        results.sceneCullParameters.cullShadowCasters = true;
        results.sceneCullParameters.renderers[kDynamicRenderers] = CullingList{boxes.data(), nodes.data(), 2};
        ActiveLight sun = SunShiningDown();
        sun.lightID = 7;
        results.activeLights.lights.push_back(sun);
        ShadowedLight shadowed;
        // An index into activeLights.lights, where the sun is the only entry.
        shadowed.lightIndex = 0;
        results.shadowedLights.push_back(shadowed);
        // The shadow culling data has to be stored in the results first, as the call that sets up
        // the shadowed lights receives nothing else to work from.
        results.shadowCullData = services.setupShadowCulling(*camera, camera->GetPosition(), results);
        ASSERT_NE(results.shadowCullData, nullptr);
        services.setupShadowedLights(results, 0, true);
        // The caster lists may be read only once the culling jobs have finished.
        results.WaitForJobs();
        const ActiveLight& culled = results.activeLights.lights[0];
        ASSERT_NE(culled.casterLists, nullptr);
        const IndexList& list = culled.casterLists[kDynamicRenderers];
        // The caster far behind the camera is dropped, and the survivor is named by its index in
        // the renderer list.
        ASSERT_EQ(list.size, 1);
        EXPECT_EQ(list.indices[0], 0);
    }
    // Comes after the inner block, so the cull results are gone before the camera they were made
    // for.
    DestroyGameObject(object);
}

#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullScene.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Lighting/GI/EnlightenRuntimeManager.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/tests/LightTestSupport.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The GI tests make their own scene manager, kit allocator and runtimes, so the runtime start-up
// made is taken down again.
struct WithoutGIRuntime
{
    WithoutGIRuntime() { DestroyEnlightenRuntime(); }
};
} // namespace

// The executable's lighting tests share one set-up: the classes and the manager table besides the
// start-up callbacks that make the light manager.
VORLA_TEST_SETUP(TestSetup::StartupCallbacks, WithoutGIRuntime, TestSetup::EngineClasses, TestSetup::ManagerTable);

namespace
{
// A light of `type` at `position`, otherwise as the light record starts.
struct TestLight : ListedLight
{
    explicit TestLight(int32_t type, Vector3f position = Vector3f(0, 0, 0), float brightness = 1.0f)
    {
        light.type = type;
        light.position = position;
        light.brightness = brightness;
    }
};

// Makes `light` a spot light of 30 degrees shining along `direction` (+z or -z).
void AimSpot(TestLight& light, const Vector3f& direction, float range)
{
    const Vector3f position = light.light.position;
    light.light.type = kLightSpot;
    light.light.range = range;
    light.light.spotCotangent = 3.7320507f;
    light.light.localToWorldNoScale.SetIdentity();
    light.light.localToWorldNoScale.Get(2, 2) = direction.z;
    light.light.localToWorldNoScale.Get(0, 0) = direction.z;
    light.light.localToWorldNoScale.Get(0, 3) = position.x;
    light.light.localToWorldNoScale.Get(1, 3) = position.y;
    light.light.localToWorldNoScale.Get(2, 3) = position.z;
}

std::vector<float> Depths(const CullResults& results)
{
    std::vector<float> zs;
    for (const ActiveLight& light : results.activeLights.lights)
    {
        zs.push_back(light.position.z);
    }
    return zs;
}

// A box-shaped view: x and y within 10 of the axis, z from 1 to 100; near plane fifth, far sixth.
SceneCullingParameters BoxView()
{
    const Plane planes[6] = {
        Plane(1, 0, 0, 10),  Plane(-1, 0, 0, 10), Plane(0, 1, 0, 10),
        Plane(0, -1, 0, 10), Plane(0, 0, 1, -1),  Plane(0, 0, -1, 100),
    };
    SceneCullingParameters parameters;
    SetCullingPlanes(parameters, planes, 6);
    return parameters;
}
} // namespace

TEST(LightManager, ListsLightsInTheOrderTheyWereEnabled)
{
    LightManager manager;
    TestLight a(kLightPoint);
    TestLight b(kLightSpot);
    TestLight c(kLightPoint);
    a.light.cullingMask = 1u << 3;
    b.light.cullingMask = 1u << 3;
    c.light.cullingMask = 0;
    manager.AddLight(a);
    manager.AddLight(b);
    manager.AddLight(c);
    // Adding a listed light again moves it to the end.
    manager.AddLight(a);
    EXPECT_EQ(manager.GetLightCount(), 3);
    EXPECT_EQ(manager.GetLights(kLightPoint, 3), std::vector<ListedLight*>({&a}));
    EXPECT_EQ(manager.GetLights(kLightSpot, 3), std::vector<ListedLight*>({&b}));
    // A light whose culling mask is 0 is on no layer; a layer outside 0 to 31 has no lights.
    EXPECT_TRUE(manager.GetLights(kLightPoint, 0).empty());
    EXPECT_TRUE(manager.GetLights(kLightPoint, 32).empty());
    c.light.cullingMask = 1;
    EXPECT_EQ(manager.GetLights(kLightPoint, 0), std::vector<ListedLight*>({&c}));

    manager.RemoveLight(b);
    manager.RemoveLight(b);
    EXPECT_FALSE(b.IsLinked());
    EXPECT_EQ(manager.GetLightCount(), 2);
    EXPECT_TRUE(manager.GetLights(kLightSpot, 3).empty());
}

TEST(LightManager, NeitherALightNorTheManagerLeavesLinksToWhatWent)
{
    TestLight light(kLightDirectional);
    {
        LightManager manager;
        manager.AddLight(light);
        {
            TestLight passing(kLightPoint);
            manager.AddLight(passing);
            EXPECT_EQ(manager.GetLightCount(), 2);
        }
        EXPECT_EQ(manager.GetLightCount(), 1);
        EXPECT_EQ(manager.GetLights(kLightDirectional, 0), std::vector<ListedLight*>({&light}));
    }
    EXPECT_FALSE(light.IsLinked());
    EXPECT_EQ(light.previous, nullptr);
}

TEST(LightManager, MainLightHasTheHighestScore)
{
    struct Case
    {
        const char* what;
        std::vector<ActiveLight> lights;
        int32_t expected;
    };

    ActiveLight plain;
    plain.brightness = 1.0f;
    ActiveLight shadowedQuarter = plain;
    shadowedQuarter.brightness = 0.25f;
    shadowedQuarter.shadowType = 1;
    ActiveLight notImportant = plain;
    notImportant.renderMode = kLightRenderModeNotImportant;
    notImportant.brightness = 5.0f;
    ActiveLight dark = plain;
    dark.brightness = 0.0f;
    const Case cases[] = {
        {"equal scores: the first wins", {plain, plain}, 0},
        {"shadows count sixteen times", {plain, shadowedQuarter}, 1},
        {"a light marked not important is never chosen", {notImportant}, -1},
        {"not important skipped for a dimmer one", {notImportant, plain}, 1},
        {"a light of brightness 0 still beats none", {dark}, 0},
        {"no lights", {}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<const ActiveLight*> pointers;
        for (const ActiveLight& light : c.lights)
        {
            pointers.push_back(&light);
        }
        EXPECT_EQ(FindMainLightIndex(pointers.data(), int32_t(pointers.size())), c.expected);
    }

    LightManager manager;
    TestLight spot(kLightSpot, Vector3f(0, 0, 0), 9.0f);
    TestLight dim(kLightDirectional, Vector3f(0, 0, 0), 1.0f);
    TestLight bright(kLightDirectional, Vector3f(0, 0, 0), 2.0f);
    bright.light.cullingMask = 1;
    manager.AddLight(spot);
    manager.AddLight(dim);
    manager.AddLight(bright);
    EXPECT_EQ(manager.FindMainLight(false), &bright);
    bright.light.lightmappingMode = 2;
    EXPECT_EQ(manager.FindMainLight(true), &dim);
    EXPECT_EQ(manager.FindMainLight(false), &bright);
}

// The active lights over a job queue of the parameter's worker count.
class LightCullingTest : public testing::TestWithParam<uint32_t>
{
protected:
    void SetUp() override { CreateJobQueue(GetParam()); }

    void TearDown() override { DestroyJobQueue(); }
};

INSTANTIATE_TEST_SUITE_P(Workers, LightCullingTest, testing::Values(0u, 3u));

TEST_P(LightCullingTest, AShadowCullingSphereInUseKeepsShadowsOnlyForLightsReachingIt)
{
    LightManager manager;
    // Three shadowed point lights of radius 2 in view and within the shadow distance of 60.
    TestLight inside(kLightPoint, Vector3f(0, 0, 20));
    TestLight touching(kLightPoint, Vector3f(0, 0, 26.5f));
    TestLight apart(kLightPoint, Vector3f(0, 0, 40));
    for (TestLight* light : {&inside, &touching, &apart})
    {
        light->light.range = 2.0f;
        light->light.shadowType = 1;
        manager.AddLight(*light);
    }

    struct Case
    {
        const char* what;
        bool useSphere;
        std::vector<bool> shadows;
    };

    // A sphere of radius 4.5 at z 20: the second light's sphere reaches it at exactly 6.5.
    const Case cases[] = {
        {"the shadow distance alone", false, {true, true, true}},
        {"the sphere in use", true, {true, true, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SceneCullingParameters parameters = CameraView();
        parameters.useShadowCullingSphere = c.useSphere;
        parameters.shadowCullingSphere = Sphere(Vector3f(0, 0, 20), 4.5f);
        CullResults results;
        manager.FindActiveLights(results, parameters);
        ASSERT_EQ(Depths(results), std::vector<float>({20, 26.5f, 40}));
        std::vector<bool> shadows;
        for (const ActiveLight& light : results.activeLights.lights)
        {
            shadows.push_back(light.shadowsInRange);
        }
        EXPECT_EQ(shadows, c.shadows);
    }
}

TEST_P(LightCullingTest, ActiveLightsFollowTheViewInRangeOrder)
{
    LightManager manager;
    // Directional lights: the second is brighter and becomes the main light.
    TestLight sun(kLightDirectional, Vector3f(0, 0, -1), 1.0f);
    TestLight moon(kLightDirectional, Vector3f(0, 0, -2), 3.0f);
    // Point lights of radius 2: one in view, one 1.5 radii beyond the far plane, one 2 radii beyond.
    TestLight near(kLightPoint, Vector3f(5, 0, 50));
    near.light.range = 2.0f;
    near.light.shadowType = 1;
    TestLight beyond(kLightPoint, Vector3f(0, 0, 103));
    beyond.light.range = 2.0f;
    TestLight far(kLightPoint, Vector3f(0, 0, 104));
    far.light.range = 2.0f;
    // A spot light of angle 90 and range 10 culls with radius 14.14: 12 outside the far plane it
    // still reaches in, but its pyramid lies wholly beyond the far plane, so it draws no screen pass.
    TestLight spot(kLightSpot, Vector3f(0, 0, 112));
    AimSpot(spot, Vector3f(0, 0, 1), 10.0f);
    spot.light.spotCotangent = 1.0f;
    spot.light.shadowType = 1;
    // Just behind the near plane and shining away: its sphere reaches in, its volume does not.
    TestLight behind(kLightSpot, Vector3f(0, 0, 0.9f));
    AimSpot(behind, Vector3f(0, 0, -1), 5.0f);
    // Left out: an area light, a fully baked light and a light on a layer the camera does not see.
    TestLight area(kLightArea, Vector3f(7, 0, 50));
    TestLight baked(kLightPoint, Vector3f(8, 0, 50));
    baked.light.lightmappingMode = 2;
    TestLight hidden(kLightPoint, Vector3f(9, 0, 50));
    hidden.light.cullingMask = 1u << 5;
    for (ListedLight* light : {&sun, &near, &beyond, &area, &moon, &far, &spot, &baked, &hidden, &behind})
    {
        manager.AddLight(*light);
    }

    SceneCullingParameters parameters = CameraView();
    parameters.cullingMask = ~(1u << 5);
    CullResults results;
    manager.FindActiveLights(results, parameters);
    EXPECT_EQ(Depths(results), std::vector<float>({-2, -1, 112, 50, 0.9f, 103}));
    const uint32_t expectedCounts[kActiveLightRangeCount] = {2, 1, 1, 1, 1};
    for (int i = 0; i < kActiveLightRangeCount; ++i)
    {
        EXPECT_EQ(results.activeLights.rangeCounts[i], expectedCounts[i]) << "range " << i;
    }
    // Local lights are numbered in the order they were gathered.
    EXPECT_EQ(std::vector<int32_t>(results.lightIndices.begin(), results.lightIndices.end()),
              std::vector<int32_t>({-1, -1, 3, 0, 4, 1}));
    EXPECT_TRUE(results.hasMainLight);
    EXPECT_FALSE(results.activeLights.hasDirectionalShadows);
    EXPECT_TRUE(results.lightsCastShadows);
    EXPECT_EQ(results.visibleLightCount, 4);
    EXPECT_EQ(results.offscreenShadowLightCount, 1);
    EXPECT_EQ(results.offscreenVertexLightCount, 1);

    const ActiveLight& sunEntry = results.activeLights.lights[1];
    EXPECT_TRUE(std::isinf(sunEntry.boundingBox.m_Extent.x));
    EXPECT_EQ(sunEntry.screenRect.width, 1.0f);
    const ActiveLight& spotEntry = results.activeLights.lights[2];
    EXPECT_NEAR(spotEntry.boundingSphere.radius, 10.0f * 1.4142135f, 1e-4f);
    EXPECT_FALSE(spotEntry.offScreen);
    EXPECT_FALSE(spotEntry.visible);
    EXPECT_EQ(spotEntry.screenRect.width, 0.0f);
    EXPECT_FALSE(spotEntry.shadowsInRange);
    const ActiveLight& nearEntry = results.activeLights.lights[3];
    EXPECT_TRUE(nearEntry.visible);
    EXPECT_FALSE(nearEntry.offScreen);
    EXPECT_EQ(nearEntry.visibilityFade, 1.0f);
    EXPECT_GT(nearEntry.screenRect.width, 0.0f);
    EXPECT_LT(nearEntry.screenRect.width, 0.2f);
    EXPECT_TRUE(nearEntry.shadowsInRange);
    const ActiveLight& behindEntry = results.activeLights.lights[4];
    EXPECT_TRUE(behindEntry.offScreen);
    EXPECT_FALSE(behindEntry.visible);
    EXPECT_EQ(behindEntry.visibilityFade, 1.0f);
    EXPECT_EQ(behindEntry.screenRect.width, 0.0f);
    const ActiveLight& beyondEntry = results.activeLights.lights[5];
    EXPECT_TRUE(beyondEntry.offScreen);
    EXPECT_NEAR(beyondEntry.visibilityFade, 0.5f, 1e-4f);
    EXPECT_TRUE(beyondEntry.intersectsFarPlane);
    EXPECT_FALSE(beyondEntry.intersectsNearPlane);

    // Only the light marked not important is left: no main light, but it is still an entry.
    manager.RemoveLight(sun);
    moon.light.renderMode = kLightRenderModeNotImportant;
    for (ListedLight* light : {&near, &beyond, &far, &spot, &behind})
    {
        manager.RemoveLight(*light);
    }
    manager.FindActiveLights(results, parameters);
    EXPECT_EQ(Depths(results), std::vector<float>({-2}));
    EXPECT_FALSE(results.hasMainLight);
    EXPECT_FALSE(results.lightsCastShadows);
}

TEST(LightCulling, ManyLightsCullAlikeOnAnyWorkerCount)
{
    // Lights scattered in and around the view, enough for several job ranges.
    LightManager manager;
    std::vector<std::unique_ptr<TestLight>> lights;
    uint32_t seed = 12345;
    const auto next = [&seed](float low, float high)
    {
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 200; ++i)
    {
        const Vector3f position(next(-120, 120), next(-120, 120), next(-20, 130));
        auto light = std::make_unique<TestLight>(kLightPoint, position);
        light->light.range = next(0.5f, 20.0f);
        if (i % 3 == 0)
        {
            AimSpot(*light, Vector3f(0, 0, i % 2 == 0 ? 1.0f : -1.0f), light->light.range);
        }
        light->light.shadowType = i % 5 == 0 ? 1 : 0;
        manager.AddLight(*light);
        lights.push_back(std::move(light));
    }
    const SceneCullingParameters parameters = CameraView();

    std::vector<std::vector<ActiveLight>> runs;
    for (const uint32_t workers : {0u, 3u})
    {
        CreateJobQueue(workers);
        CullResults results;
        manager.FindActiveLights(results, parameters);
        runs.emplace_back(results.activeLights.lights.begin(), results.activeLights.lights.end());
        DestroyJobQueue();
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i)
    {
        SCOPED_TRACE(i);
        const ActiveLight& a = runs[0][i];
        const ActiveLight& b = runs[1][i];
        EXPECT_EQ(a.lightIndex, b.lightIndex);
        EXPECT_EQ(a.visibilityFade, b.visibilityFade);
        EXPECT_EQ(a.offScreen, b.offScreen);
        EXPECT_EQ(a.visible, b.visible);
        EXPECT_EQ(a.shadowsInRange, b.shadowsInRange);
        EXPECT_EQ(a.screenRect.x, b.screenRect.x);
        EXPECT_EQ(a.screenRect.width, b.screenRect.width);
    }

    // Against a plain loop on this thread: a sphere reaching into the view is on screen, off
    // screen at fade 1 when its rectangle is empty, or dropped when the rectangle is too thin; one
    // within its radius outside is off screen with its fade; the rest are dropped.
    std::vector<const ActiveLight*> byIndex(lights.size(), nullptr);
    for (const ActiveLight& light : runs[1])
    {
        ASSERT_GE(light.lightIndex, 0);
        byIndex[size_t(light.lightIndex)] = &light;
    }
    int32_t onScreen = 0;
    int32_t fading = 0;
    for (size_t i = 0; i < lights.size(); ++i)
    {
        SCOPED_TRACE(i);
        const ActiveLight& light = lights[i]->light;
        const float radius = light.type == kLightSpot ? light.range * 1.0352762f : light.range;
        const float outside = PointDistanceOutsidePlanes(light.position, parameters.cullingPlanes, 6);
        const ActiveLight* entry = byIndex[i];
        if (radius > outside)
        {
            Rectf rect;
            if (!CalculateLightScreenRect(parameters, light, light.localToWorldNoScale, rect))
            {
                ASSERT_NE(entry, nullptr);
                EXPECT_TRUE(entry->offScreen);
                EXPECT_EQ(entry->visibilityFade, 1.0f);
            }
            else if (rect.width > 0.00001f && rect.height > 0.00001f)
            {
                ASSERT_NE(entry, nullptr);
                EXPECT_FALSE(entry->offScreen);
                // A spot light wholly beyond the far plane keeps no screen pass.
                EXPECT_EQ(entry->screenRect.x, entry->visible ? rect.x : 0.0f);
                ++onScreen;
            }
            else
            {
                EXPECT_EQ(entry, nullptr);
            }
        }
        else if (outside < 2.0f * radius)
        {
            ASSERT_NE(entry, nullptr);
            EXPECT_TRUE(entry->offScreen);
            EXPECT_NEAR(entry->visibilityFade, 1.0f - (outside - radius) / radius, 1e-5f);
            ++fading;
        }
        else
        {
            EXPECT_EQ(entry, nullptr);
        }
    }
    EXPECT_GT(onScreen, 16);
    EXPECT_GT(fading, 16);
}

TEST(LightManager, StartUpInstallsTheCameraLightQueries)
{
    // The start-up callbacks of this executable made the manager and installed its queries.
    ASSERT_NE(GetLightManager(), nullptr);
    const CameraRenderServices& services = GetCameraRenderServices();
    ASSERT_NE(services.lightCount, nullptr);
    ASSERT_NE(services.findActiveLights, nullptr);
    EXPECT_EQ(services.lightCount(), 0);

    TestLight sun(kLightDirectional);
    sun.light.shadowType = 2;
    GetLightManager()->AddLight(sun);
    EXPECT_EQ(services.lightCount(), 1);
    SceneCullingParameters parameters = BoxView();
    CullResults results;
    CullScene::PrepareShadowCasterCulling(parameters, results);
    ASSERT_EQ(results.activeLights.lights.size(), 1u);
    EXPECT_TRUE(results.hasMainLight);
    // Without the shadow system installed the shadowed light still gets its record.
    ASSERT_EQ(results.shadowedLights.size(), 1u);
    EXPECT_EQ(results.shadowedLights[0].lightIndex, 0);
    GetLightManager()->RemoveLight(sun);

    CleanupLightManager();
    EXPECT_EQ(GetLightManager(), nullptr);
    EXPECT_EQ(GetCameraRenderServices().lightCount, nullptr);
    InitializeLightManager();
}

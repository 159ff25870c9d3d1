#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullScene.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The executable's lighting tests share one set-up: the classes and the manager table besides the
// start-up callbacks that make the light manager.
VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses, TestSetup::ManagerTable);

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

std::vector<float> Positions(const CullResults& results)
{
    std::vector<float> xs;
    for (const ActiveLight& light : results.activeLights.lights)
    {
        xs.push_back(light.position.x);
    }
    return xs;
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

TEST(LightManager, ActiveLightsFollowTheViewInRangeOrder)
{
    LightManager manager;
    // Directional lights: the second is brighter and becomes the main light.
    TestLight sun(kLightDirectional, Vector3f(-1, 0, 0), 1.0f);
    TestLight moon(kLightDirectional, Vector3f(-2, 0, 0), 3.0f);
    // A point light in view, one 1.5 radii outside the side plane, one 2 radii outside.
    TestLight near(kLightPoint, Vector3f(5, 0, 50));
    TestLight beside(kLightPoint, Vector3f(25, 0, 50));
    TestLight far(kLightPoint, Vector3f(30, 0, 50));
    // A spot light of angle 90 and range 10 culls with radius 14.14: 12 outside it still reaches in.
    TestLight spot(kLightSpot, Vector3f(22, 0, 50));
    spot.light.spotCotangent = 1.0f;
    spot.light.shadowType = 1;
    // Left out: an area light, a fully baked light and a light on a layer the camera does not see.
    TestLight area(kLightArea, Vector3f(7, 0, 50));
    TestLight baked(kLightPoint, Vector3f(8, 0, 50));
    baked.light.lightmappingMode = 2;
    TestLight hidden(kLightPoint, Vector3f(9, 0, 50));
    hidden.light.cullingMask = 1u << 5;
    for (ListedLight* light : {&sun, &near, &beside, &area, &moon, &far, &spot, &baked, &hidden})
    {
        manager.AddLight(*light);
    }

    SceneCullingParameters parameters = BoxView();
    parameters.cullingMask = ~(1u << 5);
    CullResults results;
    manager.FindActiveLights(results, parameters);
    EXPECT_EQ(Positions(results), std::vector<float>({-2, -1, 22, 5, 25}));
    const uint32_t expectedCounts[kActiveLightRangeCount] = {2, 1, 1, 0, 1};
    for (int i = 0; i < kActiveLightRangeCount; ++i)
    {
        EXPECT_EQ(results.activeLights.rangeCounts[i], expectedCounts[i]) << "range " << i;
    }
    EXPECT_EQ(std::vector<int32_t>(results.lightIndices.begin(), results.lightIndices.end()),
              std::vector<int32_t>({4, 0, 6, 1, 2}));
    EXPECT_TRUE(results.hasMainLight);
    EXPECT_TRUE(results.activeLights.hasMainLight);
    EXPECT_TRUE(results.lightsCastShadows);
    EXPECT_EQ(results.visibleLightCount, 4);
    EXPECT_EQ(results.offscreenShadowLightCount, 0);
    EXPECT_EQ(results.offscreenVertexLightCount, 1);
    const ActiveLight& spotEntry = results.activeLights.lights[2];
    EXPECT_NEAR(spotEntry.boundingSphere.radius, 10.0f * std::sqrt(2.0f), 1e-4f);
    EXPECT_TRUE(spotEntry.visible);
    const ActiveLight& besideEntry = results.activeLights.lights[4];
    EXPECT_FALSE(besideEntry.visible);
    EXPECT_EQ(besideEntry.screenRect.width, 0.0f);
    EXPECT_FALSE(besideEntry.intersectsNearPlane);
    EXPECT_TRUE(std::isinf(results.activeLights.lights[0].boundingBox.m_Extent.x));

    // Only the light marked not important is left: no main light, but it is still an entry.
    manager.RemoveLight(sun);
    moon.light.renderMode = kLightRenderModeNotImportant;
    for (ListedLight* light : {&near, &beside, &far, &spot})
    {
        manager.RemoveLight(*light);
    }
    manager.FindActiveLights(results, parameters);
    EXPECT_EQ(Positions(results), std::vector<float>({-2}));
    EXPECT_FALSE(results.hasMainLight);
    EXPECT_FALSE(results.lightsCastShadows);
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

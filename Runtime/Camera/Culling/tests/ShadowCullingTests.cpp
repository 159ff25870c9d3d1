/*
 * Checks shadow culling from the camera setup down to the finished caster lists. The first tests
 * compare split distances, frustum planes, fade sphere and filter answers with values that can be
 * worked out by hand. The caster planes come next: the frustum planes that face the light are
 * kept, and planes through the edges between facing and other planes are added. The last tests run
 * the scheduled jobs over a random scene and compare them with a plain loop.
 * PrepareShadowCullingSetup comes before any of these uses, since the planes and filters read its
 * result.
 */
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/Culling/ShadowCasterCulling.h"
#include "Runtime/Camera/Culling/ShadowCulling.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/SceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
class CasterTestRenderer final : public BaseRenderer
{
public:
    CasterTestRenderer(uint8_t castShadows, bool lightmapped)
        : BaseRenderer(kRendererMesh)
    {
        SetCastShadows(castShadows);
        // 0xFFFF stands for no lightmap; another index, here 3, makes the renderer lightmapped.
        m_LightmapIndex[0] = lightmapped ? 3 : 0xFFFF;
    }

    void Render(int32_t, const ShaderChannelBindings&) override {}

    int32_t GetLayer() const override { return 0; }

    int32_t GetMaterialCount() const override { return 0; }

    int32_t GetMaterial(int32_t) const override { return 0; }

    void UpdateTransformInfo() override {}
};

// A camera at the origin looking down -z with a 60 degree square view.
ShadowCameraView MakeView(float nearClip = 0.3f, float farClip = 100.0f)
{
    ShadowCameraView view;
    view.fieldOfView = 60.0f;
    view.aspect = 1.0f;
    view.nearClip = nearClip;
    view.farClip = farClip;
    view.projectionNear = nearClip;
    view.projectionFar = farClip;
    view.worldToClip.SetPerspective(60.0f, 1.0f, nearClip, farClip);
    view.worldToCamera.SetIdentity();
    view.cameraToWorld.SetIdentity();
    view.pixelWidth = 1024.0f;
    view.pixelHeight = 768.0f;
    return view;
}

QualitySetting MakeQuality(float distance = 40.0f)
{
    QualitySetting quality;
    // The value 2 asks for soft filtering; with 1 UseSoftShadowFiltering returns false.
    quality.shadows = 2;
    quality.shadowDistance = distance;
    // The value 1 selects the stable fit, which has a fade sphere; 0 selects the close fit, which
    // has none.
    quality.shadowProjection = 1;
    return quality;
}

// For the point lights tested below, vector is the light's position. No plane is skipped, and the
// planes passed in end at the shadow distance, not at the camera's far plane.
int PlanesFor(const ShadowCullingSetup& setup, int32_t type, const Vector3f& vector, Plane out[kMaxShadowCasterPlanes])
{
    const bool noSkip[6] = {};
    return CalculateCasterCullingPlanes(false, setup.planesToShadowDistance, setup.clipToWorld, setup.cameraPosition,
                                        type, vector, out, noSkip, 1.0f, setup.shadowDistanceFraction);
}

// Looks for the plane at any place in the array, so a test need not know the output order. The
// normal's limit is squared: 1e-10 allows a difference of 1e-5.
bool ContainsPlane(const Plane* planes, int count, const Plane& plane)
{
    for (int i = 0; i < count; ++i)
    {
        if (SqrMagnitude(planes[i].normal - plane.normal) < 1e-10f &&
            std::fabs(planes[i].distance - plane.distance) < 1e-5f)
        {
            return true;
        }
    }
    return false;
}
} // namespace

TEST(ShadowCascadeSplits, SplitsFollowTheQualityRatiosAndPadTheUnusedEntries)
{
    QualitySetting quality;
    quality.shadowCascade2Split = 1.0f / 3.0f;
    quality.shadowCascade4Split = Vector3f(0.1f, 0.2f, 0.5f);
    float distances[5] = {};
    float fractions[5] = {};
    // The ratio applies to the span between near and far, not to the far distance: 0.3 + 14.7 / 3
    // = 5.2.
    CalculateCascadeSplits(quality, 2, distances, fractions, 0.3f, 15.0f);
    // Each unused entry is 1.01 times the one before it, so the distances keep rising past the
    // last real cascade: 15, 15.15, 15.3015.
    FillUnusedCascadeSplits(2, distances, fractions);
    EXPECT_FLOAT_EQ(distances[0], 0.3f);
    EXPECT_FLOAT_EQ(distances[1], 5.2f);
    EXPECT_FLOAT_EQ(distances[2], 15.0f);
    EXPECT_FLOAT_EQ(distances[3], 15.0f * 1.01f);
    EXPECT_FLOAT_EQ(distances[4], 15.0f * 1.01f * 1.01f);
    EXPECT_FLOAT_EQ(fractions[3], 1.01f);

    // The span is 10, so the ratios 0.1, 0.2 and 0.5 give 1 + 1, 1 + 2 and 1 + 5. Four cascades
    // use all five entries and leave nothing to pad.
    CalculateCascadeSplits(quality, 4, distances, fractions, 1.0f, 11.0f);
    EXPECT_FLOAT_EQ(distances[1], 2.0f);
    EXPECT_FLOAT_EQ(distances[2], 3.0f);
    EXPECT_FLOAT_EQ(distances[3], 6.0f);
    EXPECT_FLOAT_EQ(distances[4], 11.0f);

    // The arrays still hold the four-cascade values, so the padding has to overwrite old entries
    // too: distances[2] goes from 3 to 15.15.
    CalculateCascadeSplits(quality, 1, distances, fractions, 0.3f, 15.0f);
    FillUnusedCascadeSplits(1, distances, fractions);
    EXPECT_FLOAT_EQ(distances[1], 15.0f);
    EXPECT_FLOAT_EQ(distances[2], 15.15f);
    EXPECT_FLOAT_EQ(fractions[1], 1.0f);
}

TEST(ShadowCullingSetup, PreparesShadowDistancePlanesAndFadeSphere)
{
    const ShadowCameraView view = MakeView();
    ShadowCullingSetup setup;
    PrepareShadowCullingSetup(view, MakeQuality(40.0f), nullptr, nullptr, -1, setup);
    EXPECT_FLOAT_EQ(setup.shadowDistance, 40.0f);
    // The shadow distance as a share of the camera's far distance, 40 / 100.
    EXPECT_FLOAT_EQ(setup.shadowDistanceFraction, 0.4f);
    EXPECT_EQ(setup.viewDirection, Vector3f(0.0f, 0.0f, -1.0f));
    // The far planes stop at the shadow distance and at the camera's far plane.
    EXPECT_FLOAT_EQ(setup.planesToShadowDistance[kPlaneFrustumFar].GetDistanceToPoint(Vector3f(0, 0, -40)), 0.0f);
    EXPECT_FLOAT_EQ(setup.planesToCameraFar[kPlaneFrustumFar].GetDistanceToPoint(Vector3f(0, 0, -100)), 0.0f);
    // The near plane stays at the camera's 0.3; shortening to the shadow distance moves only the
    // far end.
    EXPECT_FLOAT_EQ(setup.planesToShadowDistance[kPlaneFrustumNear].GetDistanceToPoint(Vector3f(0, 0, -0.3f)), 0.0f);
    // Stable fit: a sphere offset by 0.4 * (1 - 60/180) of the distance.
    const float f = 0.4f * (1.0f - 60.0f / 180.0f);
    // Here f is 0.2667, so the centre lies 10.67 in front of the camera and the radius is 29.33.
    // Together they reach exactly the shadow distance of 40.
    EXPECT_TRUE(setup.hasShadowFadeSphere);
    EXPECT_NEAR(setup.shadowFadeCenter.z, -f * 40.0f, 1e-4f);
    EXPECT_NEAR(setup.shadowFadeRadius, (1.0f - f) * 40.0f, 1e-4f);

    // The camera's far plane limits the distance; close fit has no sphere.
    QualitySetting closeFit = MakeQuality(400.0f);
    closeFit.shadowProjection = 0;
    // Reuses the setup of the stable fit, so the sphere flag has to be cleared and not merely left
    // alone.
    PrepareShadowCullingSetup(view, closeFit, nullptr, nullptr, -1, setup);
    // The quality asks for 400, but nothing is visible past the far plane at 100.
    EXPECT_FLOAT_EQ(setup.shadowDistance, 100.0f);
    EXPECT_FALSE(setup.hasShadowFadeSphere);
    float centerAndFlag[4];
    float distance = 0.0f;
    float radius = 0.0f;
    // Without a sphere the flag in the fourth component is 0, and both distance and radius fall
    // back to the shadow distance.
    GetShadowFadeSphere(setup, false, 60.0f, closeFit, centerAndFlag, distance, radius);
    EXPECT_EQ(centerAndFlag[3], 0.0f);
    EXPECT_EQ(distance, 100.0f);
    EXPECT_EQ(radius, 100.0f);
}

TEST(ShadowCullingSetup, ObliqueProjectionCullsWithThePlainPerspective)
{
    ShadowCameraView view = MakeView();
    Matrix4x4f plain;
    plain.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    ShadowCullingSetup setup;
    PrepareShadowCullingSetup(view, MakeQuality(), nullptr, nullptr, -1, setup);
    // An ordinary perspective already equals the plain one, so this is the baseline for the two
    // changed matrices below.
    EXPECT_TRUE(MatricesNearlyEqual(setup.cullingViewProjection, plain, 1e-6f));

    // A tilted near plane: the frustum's corners no longer lie on rays from the camera position.
    view.worldToClip.Get(2, 0) = 0.5f;
    PrepareShadowCullingSetup(view, MakeQuality(), nullptr, nullptr, -1, setup);
    // Culling falls back to the perspective rebuilt from the field of view, the aspect and the
    // clip distances.
    EXPECT_TRUE(MatricesNearlyEqual(setup.cullingViewProjection, plain, 1e-6f));
    // The camera's own matrix is kept bit for bit, hence the tolerance of 0; just the matrix used
    // for culling is replaced.
    EXPECT_TRUE(MatricesNearlyEqual(setup.cameraViewProjection, view.worldToClip, 0.0f));

    // An off-centre frustum still meets at the camera, so its own planes are exact and stay.
    view.worldToClip.SetFrustum(0.0f, 0.4f, 0.1f, -0.1f, 0.3f, 100.0f);
    PrepareShadowCullingSetup(view, MakeQuality(), nullptr, nullptr, -1, setup);
    // Zero tolerance again: the matrix must be taken over as it is, not rebuilt from the field of
    // view.
    EXPECT_TRUE(MatricesNearlyEqual(setup.cullingViewProjection, view.worldToClip, 0.0f));
}

TEST(ShadowCasterPlanes, DirectionalLightParallelToAPlaneDoesNotFaceIt)
{
    ShadowCameraView view = MakeView();
    view.orthographic = true;
    // An orthographic box has exactly axis-aligned sides, so four of its planes are parallel to a
    // light shining straight down.
    view.worldToClip.SetOrtho(-5.0f, 5.0f, -5.0f, 5.0f, 0.3f, 100.0f);
    ShadowCullingSetup setup;
    PrepareShadowCullingSetup(view, MakeQuality(), nullptr, nullptr, -1, setup);
    Plane planes[kMaxShadowCasterPlanes];
    const bool noSkip[6] = {};
    // Shining straight down: parallel to the left, right, near and far planes.
    const int count =
        CalculateCasterCullingPlanes(true, setup.planesToShadowDistance, setup.clipToWorld, setup.cameraPosition,
                                     kLightDirectional, Vector3f(0, -1, 0), planes, noSkip, 1.0f, 1.0f);
    // Only the bottom plane faces the light; the four edges around it follow. Counting the
    // parallel planes as facing would keep them too.
    ASSERT_EQ(count, 5);
    // Checks the first plane alone, because kept frustum planes are written before edge planes. A
    // caster below the bottom cannot throw a shadow up into the view, while one above the top can
    // throw it down, so the bottom plane stays and the top plane goes.
    EXPECT_TRUE(ContainsPlane(planes, 1, setup.planesToShadowDistance[kPlaneFrustumBottom]));
    for (int i = 1; i < count; ++i)
    {
        // An edge plane contains the light's direction, so its normal is perpendicular to it.
        EXPECT_NEAR(Dot(planes[i].normal, Vector3f(0, -1, 0)), 0.0f, 1e-5f);
    }
}

TEST(ShadowCasterPlanes, PointLightsKeepFacingPlanesAndUseOnlyClearOnesForEdges)
{
    ShadowCullingSetup setup;
    PrepareShadowCullingSetup(MakeView(), MakeQuality(), nullptr, nullptr, -1, setup);
    Plane planes[kMaxShadowCasterPlanes];

    // Inside the frustum every plane faces the light: six planes, no edge.
    EXPECT_EQ(PlanesFor(setup, kLightPoint, Vector3f(0, 0, -10), planes), 6);

    // Above the frustum: five facing planes and the four edges along the top plane.
    const Vector3f above(0.0f, 50.0f, -10.0f);
    // At depth 10 the view reaches only about 5.8 up, so a light at height 50 is outside the top
    // plane alone. That plane is dropped, and its borders with left, right, near and far each give
    // an edge plane.
    EXPECT_EQ(PlanesFor(setup, kLightPoint, above, planes), 9);

    // Moved to 0.005 inside the left plane: that plane is kept but no longer gives the top-left edge.
    const Plane& left = setup.planesToShadowDistance[kPlaneFrustumLeft];
    // Moving along a unit normal by the wanted distance minus the present one puts the point
    // exactly that far from the plane.
    const Vector3f nearLeft = above + left.normal * (0.005f - left.GetDistanceToPoint(above));
    const int count = PlanesFor(setup, kLightPoint, nearLeft, planes);
    // Five facing planes and three edges: near the plane its distance is too small to build a
    // dependable edge plane from.
    EXPECT_EQ(count, 8);
    EXPECT_TRUE(ContainsPlane(planes, count, left));

    // Just outside it, the plane is pushed out to pass through the light.
    const Vector3f outside = above + left.normal * (-0.005f - left.GetDistanceToPoint(above));
    const int pushed = PlanesFor(setup, kLightPoint, outside, planes);
    // Still eight, because the left plane is kept in its pushed position. Dropping it would leave
    // seven.
    EXPECT_EQ(pushed, 8);
    // The left plane is first in frustum order and therefore first in the output. Pushed out, it
    // has the light on its surface.
    EXPECT_NEAR(planes[0].GetDistanceToPoint(outside), 0.0f, 1e-4f);
}

TEST(ShadowCasterPlanes, AtMostTenPlanesAreWritten)
{
    // Facing alternates around the sides (left and right face the light, bottom and top do not)
    // while near and far both face it: four kept planes and eight edges are candidates.
    const Vector3f d = Normalize(Vector3f(1.0f, 2.0f, 3.0f));
    const Plane frustum[6] = {Plane(-d, 1.0f), Plane(-d, 2.0f), Plane(d, 1.0f),
                              Plane(d, 5.0f),  Plane(-d, 3.0f), Plane(-d, 4.0f)};
    Matrix4x4f identity;
    identity.SetIdentity();
    // Two elements more than the limit, filled with a recognisable value, so a write past the
    // tenth plane is noticed.
    Plane planes[kMaxShadowCasterPlanes + 2];
    for (Plane& plane : planes)
    {
        plane = Plane(9.0f, 9.0f, 9.0f, 9.0f);
    }
    const bool noSkip[6] = {};
    const int count = CalculateCasterCullingPlanes(true, frustum, identity, Vector3f(0, 0, 0), kLightDirectional, d,
                                                   planes, noSkip, 1.0f, 1.0f);
    // Four kept planes and eight edges make twelve candidates, of which ten fit. The edges are the
    // ones cut, since the facing planes are written first.
    EXPECT_EQ(count, kMaxShadowCasterPlanes);
    // The kept planes come first, in frustum order; nothing is written past the tenth.
    EXPECT_EQ(planes[0].distance, 1.0f);
    // The two planes with normal d, at distances 1 and 5, do not face the light. The kept
    // distances therefore run 1, 2, 3, 4 from frustum planes 0, 1, 4 and 5.
    EXPECT_EQ(planes[1].distance, 2.0f);
    EXPECT_EQ(planes[2].distance, 3.0f);
    EXPECT_EQ(planes[3].distance, 4.0f);
    EXPECT_EQ(planes[kMaxShadowCasterPlanes].distance, 9.0f);
}

TEST(ShadowCasterFilter, RefusesWhatCannotCastIntoTheView)
{
    ShadowCullingSetup setup;
    ShadowCameraView view = MakeView();
    float distances[kCullingLayerCount] = {};
    // Only layer 4 has a limit; 0 leaves the other layers unlimited.
    distances[4] = 10.0f;
    // Set before the preparation, because the filter sees the view's settings only through the
    // setup made from it.
    view.layerCullDistances = distances;
    PrepareShadowCullingSetup(view, MakeQuality(), nullptr, nullptr, -1, setup);

    CasterTestRenderer casting(1, false);
    CasterTestRenderer notCasting(0, false);
    CasterTestRenderer lightmapped(1, true);

    struct Case
    {
        const char* what;
        BaseRenderer* renderer;
        int32_t layer;
        float z;
        bool baked;
        bool spherical;
        bool expected;
    };

    // The first box lies at 50, past the shadow distance of 40, and still passes: this filter
    // leaves the caster planes to a separate test. On layer 4 the box at 9 is within the limit of
    // 10, and the one at 11 begins at 10.5.
    const Case cases[] = {
        {"casting", &casting, 0, -50.0f, false, false, true},
        {"casts no shadows", &notCasting, 0, -5.0f, false, false, false},
        {"lightmapped, light baked", &lightmapped, 0, -5.0f, true, false, false},
        {"lightmapped, light real-time", &lightmapped, 0, -5.0f, false, false, true},
        {"layer outside the mask", &casting, 3, -5.0f, false, false, false},
        {"within the layer distance", &casting, 4, -9.0f, false, false, true},
        {"beyond the layer distance", &casting, 4, -11.0f, false, false, false},
        {"beyond the layer distance, spherical", &casting, 4, -11.0f, false, true, false},
        {"no renderer", nullptr, 0, -5.0f, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ShadowCasterCullingParameters parameters;
        parameters.setup = &setup;
        // Layer 3 alone is masked out, which decides the case on that layer although its renderer
        // casts shadows.
        parameters.cullingMask = ~(1u << 3);
        parameters.excludeLightmapped = c.baked;
        // The parameters hold a pointer to the setup, so this change reaches the filter although
        // the pointer was stored first.
        setup.layerCullSpherical = c.spherical ? 1 : 0;
        SceneNode node;
        node.renderer = c.renderer;
        node.layer = c.layer;
        const AABB box(Vector3f(0.0f, 0.0f, c.z), Vector3f(0.5f, 0.5f, 0.5f));
        EXPECT_EQ(ShadowCasterFilter(parameters, node, box), c.expected);
    }
}

TEST(ShadowSwitches, OffsetFractionAndSoftFiltering)
{
    // With true the field of view is ignored. By the formula used for false, 170 degrees would
    // give about 0.022.
    EXPECT_FLOAT_EQ(ShadowSphereOffsetFraction(true, 170.0f), 0.4f);
    // 0.4 * (1 - 90 / 180) = 0.2. The factor is held between 0 and 1, so 200 degrees gives 0 and
    // -10 degrees gives 0.4, not more.
    EXPECT_FLOAT_EQ(ShadowSphereOffsetFraction(false, 90.0f), 0.2f);
    EXPECT_FLOAT_EQ(ShadowSphereOffsetFraction(false, 200.0f), 0.0f);
    EXPECT_FLOAT_EQ(ShadowSphereOffsetFraction(false, -10.0f), 0.4f);

    QualitySetting quality = MakeQuality();
    EXPECT_TRUE(UseSoftShadowFiltering(quality));
    quality.shadows = 1;
    EXPECT_FALSE(UseSoftShadowFiltering(quality));
    quality.shadows = 2;
    // Soft mode is set again first, so the distance of 0 is the reason both answers are false.
    quality.shadowDistance = 0.0f;
    EXPECT_FALSE(UseSoftShadowFiltering(quality));
    EXPECT_FALSE(ShadowsEnabled(quality, true));
}

namespace
{
// A grid of casters around the view, some refused by the filters.
struct CasterScene
{
    explicit CasterScene(size_t count)
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coordinate(-60.0f, 60.0f);
        renderers.push_back(std::make_unique<CasterTestRenderer>(1, false));
        renderers.push_back(std::make_unique<CasterTestRenderer>(0, false));
        for (size_t i = 0; i < count; ++i)
        {
            // The z range is shifted by -40 to run from -100 to 20, so most casters lie in front
            // of the camera and some behind it.
            boxes.emplace_back(Vector3f(coordinate(random), coordinate(random), coordinate(random) - 40.0f),
                               Vector3f(0.5f, 0.5f, 0.5f));
            SceneNode node;
            // Renderer 1 casts no shadows, so every seventh node, starting with node 0, must be
            // refused.
            node.renderer = renderers[i % 7 == 0 ? 1 : 0].get();
            // Layers run from 0 to 4, and the callers mask out layer 2, a fifth of the nodes.
            node.layer = int32_t(i % 5);
            nodes.push_back(node);
        }
    }

    // Two renderers shared by all nodes. The nodes keep raw pointers to them, so the scene must
    // outlive the culling jobs.
    std::vector<std::unique_ptr<CasterTestRenderer>> renderers;
    std::vector<AABB> boxes;
    std::vector<SceneNode> nodes;
};

// Runs the jobs for one light and returns the surviving indices of the dynamic list. The added
// flag chooses the entry point for added lights, which also tests casters against a point light's
// range.
std::vector<int32_t> CullCasters(const CasterScene& scene, ActiveLight& light, const ShadowCullingSetup& setup,
                                 bool added)
{
    SceneCullingParameters parameters;
    // The switch for the whole step; when it stays off, scheduling leaves the light untouched, as
    // the last test checks.
    parameters.cullShadowCasters = true;
    parameters.cullingMask = ~(1u << 2);
    parameters.renderers[kDynamicRenderers] = CullingList{scene.boxes.data(), scene.nodes.data(), scene.nodes.size()};
    LightShadowCasterCulling record;
    ActiveLight* lights[] = {&light};
    LightShadowCasterCulling* records[] = {&record};
    if (added)
    {
        ScheduleShadowCasterCullingForAddedLights(lights, records, 1, parameters, setup, false);
    }
    else
    {
        ScheduleShadowCasterCulling(lights, records, 1, parameters, setup, false);
    }
    // The sizes and indices in the record are final only after this wait.
    AwaitJobBatch(record.job);
    EXPECT_EQ(light.casterLists, record.lists);
    const IndexList& list = record.lists[kDynamicRenderers];
    // The record is local, so the indices are copied out before it goes away.
    return std::vector<int32_t>(list.indices, list.indices + list.size);
}

// What the jobs must give: the same tests in one plain loop.
std::vector<int32_t> PlainCasterLoop(const CasterScene& scene, const ActiveLight& light,
                                     const ShadowCullingSetup& setup, bool added)
{
    Plane planes[kMaxShadowCasterPlanes];
    const int count = CalculateLightCasterCullingPlanes(setup, false, light.type, GetLightLocalToWorld(light), planes);
    ShadowCasterCullingParameters parameters;
    parameters.setup = &setup;
    parameters.cullingMask = ~(1u << 2);
    std::vector<int32_t> out;
    for (size_t i = 0; i < scene.nodes.size(); ++i)
    {
        const AABB& box = scene.boxes[i];
        if (!IntersectAABBPlanes(box, planes, count) || !ShadowCasterFilter(parameters, scene.nodes[i], box))
        {
            continue;
        }
        // The caster planes alone do not limit how far a caster may be from the light. For an
        // added point light a box outside its range is dropped here as well.
        if (added && light.type == kLightPoint &&
            !IntersectAABBSphere(box, Sphere(GetLightLocalToWorld(light).GetPosition(), light.range)))
        {
            continue;
        }
        out.push_back(int32_t(i));
    }
    return out;
}

// The parameter is the number of workers. A fresh queue per test keeps jobs of one test from
// reaching the next.
class ShadowCasterCullingTest : public testing::TestWithParam<uint32_t>
{
protected:
    void SetUp() override { CreateJobQueue(GetParam()); }

    void TearDown() override { DestroyJobQueue(); }
};
} // namespace

TEST_P(ShadowCasterCullingTest, JobsKeepWhatThePlainLoopKeepsInOrder)
{
    const CasterScene scene(30000);
    ShadowCullingSetup setup;
    PrepareShadowCullingSetup(MakeView(), MakeQuality(), nullptr, nullptr, -1, setup);

    ActiveLight sun;
    sun.type = kLightDirectional;
    // Shining down and away from the camera.
    Matrix4x4f rotation;
    // The third axis is the light's direction, (0, -0.8, -0.6): down, and along the camera's view
    // towards -z.
    rotation.SetBasis(Vector3f(1, 0, 0), Normalize(Vector3f(0, 0.6f, -0.8f)), Normalize(Vector3f(0, -0.8f, -0.6f)));
    // The light stores world to local, so the rotation just built has to be inverted.
    InvertMatrix4x4Full(rotation, sun.worldToLocal);
    const std::vector<int32_t> expected = PlainCasterLoop(scene, sun, setup, false);
    // The bounds keep the comparison meaningful: many casters must survive, and more than half
    // must be culled.
    EXPECT_GT(expected.size(), 1000u);
    EXPECT_LT(expected.size(), scene.nodes.size() / 2);
    EXPECT_EQ(CullCasters(scene, sun, setup, false), expected);

    ActiveLight lamp;
    lamp.type = kLightPoint;
    lamp.range = 20.0f;
    // The inverse of a pure translation is the negated position, so the lamp stands at (5, 30,
    // 20), above and behind the camera.
    lamp.worldToLocal.SetTranslate(Vector3f(5.0f, 30.0f, 20.0f) * -1.0f);
    const std::vector<int32_t> lampExpected = PlainCasterLoop(scene, lamp, setup, true);
    // The range of 20 leaves few candidates, so a small lower bound is enough to show that the
    // list is not empty.
    EXPECT_GT(lampExpected.size(), 3u);
    EXPECT_EQ(CullCasters(scene, lamp, setup, true), lampExpected);
}

TEST_P(ShadowCasterCullingTest, NothingIsScheduledWithoutCasterCulling)
{
    const CasterScene scene(10);
    ShadowCullingSetup setup;
    PrepareShadowCullingSetup(MakeView(), MakeQuality(), nullptr, nullptr, -1, setup);
    // The shadow caster switch is left at its default, and the dynamic list is filled, so an empty
    // scene cannot be the reason that nothing is scheduled.
    SceneCullingParameters parameters;
    parameters.renderers[kDynamicRenderers] = CullingList{scene.boxes.data(), scene.nodes.data(), scene.nodes.size()};
    ActiveLight light;
    LightShadowCasterCulling record;
    ActiveLight* lights[] = {&light};
    LightShadowCasterCulling* records[] = {&record};
    ScheduleShadowCasterCulling(lights, records, 1, parameters, setup, false);
    // No wait is needed, since no job may exist. The light must not be given lists either, or a
    // reader would take them for a culling result.
    EXPECT_TRUE(light.casterCullingJob.IsEmpty());
    EXPECT_EQ(light.casterLists, nullptr);
}

// Runs the suite without workers and with three; the caster lists must not depend on the number.
INSTANTIATE_TEST_SUITE_P(Workers, ShadowCasterCullingTest, testing::Values(0u, 3u));

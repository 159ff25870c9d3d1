/*
 * Checks how lights are scored and listed for visible renderers, with hand-worked scenes and with
 * a random scene compared against a direct loop. Small factories build nodes and lights,
 * RunLightLists schedules the work and waits, and LightListRun turns the offset table back into
 * one light list per renderer. Lights lie grouped by range kind, and rangeCounts holds the size of
 * each group, so a test that adds a light must also count it. Renderers, material answers and
 * lightmap settings are passed as raw pointers and must outlive the jobs.
 */
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/LightingSettings.h"
#include "Runtime/Renderers/RendererMaterialAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
// A renderer with a chosen layer, lightmap indices, probe usage and material ids.
class LightListTestRenderer final : public BaseRenderer
{
public:
    explicit LightListTestRenderer(int32_t layer = 0)
        : BaseRenderer(kRendererMesh)
        , m_Layer(layer)
    {
        m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    }

    void Render(int32_t, const ShaderChannelBindings&) override {}

    int32_t GetLayer() const override { return m_Layer; }

    int32_t GetMaterialCount() const override { return int32_t(materials.size()); }

    // The index is not checked, so callers must stay below GetMaterialCount().
    int32_t GetMaterial(int32_t index) const override { return materials[size_t(index)]; }

    void UpdateTransformInfo() override {}

    // One index other than 0xFFFF is enough to make the renderer count as lightmapped; the test
    // below passes 3 and 0xFFFF.
    void SetLightmapIndices(uint16_t staticIndex, uint16_t dynamicIndex)
    {
        m_LightmapIndex[0] = staticIndex;
        m_LightmapIndex[1] = dynamicIndex;
    }

    // Empty unless a test fills it, which makes the material count 0.
    std::vector<int32_t> materials;

private:
    int32_t m_Layer;
};

// Material id 3000 is transparent; ids from 100 have a deferred pass, others do not.
class LightListTestMaterials final : public IRendererMaterials
{
public:
    Material* GetInstance(int32_t, Renderer&, int32_t& instanceID) override
    {
        instanceID = 0;
        return nullptr;
    }

    bool ReadValue(int32_t, int32_t, bool, int, float&) override { return false; }

    // One material answering true is enough to list the whole renderer: {100, 7} gets lights
    // because of 7, while {100, 101} gets none.
    bool NeedsObjectLightList(int32_t material, int32_t renderingPath) override
    {
        seenPath = renderingPath;
        return material == 3000 || material < 100;
    }

    // No test passes -1 as a path, so a changed value proves that the query ran and shows which
    // path it was given.
    int32_t seenPath = -1;
};

class LightListTestSettings final : public ILightmapSettings
{
public:
    int32_t GetLightmapsModeForRendering() const override { return modeForRendering; }

    // With 1 here, a light whose lightmappingMode is 1 also reaches lightmapped renderers.
    int32_t modeForRendering = 0;
};

// The three weights add up to 1, so white gives the intensity itself. Intensity 2 with colour (1,
// 0.5, 0) gives 2 * (0.3 + 0.295) = 1.19.
float Brightness(float intensity, float r, float g, float b)
{
    return intensity * (0.3f * r + 0.59f * g + 0.11f * b);
}

ActiveLight MakeLight(int32_t type, float brightness, int32_t renderMode = kLightRenderModeAuto)
{
    ActiveLight light;
    light.type = type;
    light.brightness = brightness;
    light.renderMode = renderMode;
    // Identity places the light at the origin without rotation; the spot factory replaces it,
    // since a cone is tested in the light's own space.
    light.worldToLocal.SetIdentity();
    return light;
}

// A point light reaching everything within `range` of `position`.
ActiveLight MakePointLight(const Vector3f& position, float range, float brightness)
{
    ActiveLight light = MakeLight(kLightPoint, brightness);
    light.position = position;
    light.range = range;
    light.boundingSphere = Sphere(position, range);
    // The second argument of AABB is a half size, so this cube encloses the sphere exactly.
    light.boundingBox = AABB(position, Vector3f(range, range, range));
    return light;
}

// A spot light at `position` looking down +z with a 90 degree cone.
ActiveLight MakeSpotLight(const Vector3f& position, float range, float brightness)
{
    ActiveLight light = MakeLight(kLightSpot, brightness);
    light.position = position;
    light.range = range;
    // This is the cotangent of the 45 degree half angle, so the cone is as wide to each side as it
    // is deep: 3 units to each side at depth 3.
    light.spotCotangent = 1.0f;
    light.worldToLocal.SetTranslate(-position);
    // Centred half way along the range: for range 10 at the origin the box spans z 0 to 10 and x
    // and y -10 to 10, the cone's width at its far end.
    light.boundingBox = AABB(position + Vector3f(0, 0, range * 0.5f), Vector3f(range, range, range * 0.5f));
    return light;
}

// The matrix, the local box and the world box must describe the same placement, so a new position
// has to go into both the matrix and the world box. The node only points to the renderer, which
// the caller keeps alive.
VisibleNode MakeNode(BaseRenderer& renderer, const Vector3f& position)
{
    VisibleNode node;
    node.worldMatrix.SetTranslate(position);
    node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    node.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
    node.renderer = &renderer;
    node.litByDOrE = 7; // overwritten for every renderer
    return node;
}

// The result of one run. Renderer r owns the entries from offsets[r] up to, but not including,
// offsets[r + 1], so n renderers need n + 1 offsets. Lists of 0, 2, 0 and 2 lights give the
// offsets 0, 0, 2, 2, 4.
struct LightListRun
{
    dynamic_array<ObjectLightEntry> entries;
    dynamic_array<int32_t> offsets;
    bool scheduled = false;

    // Reads offsets[renderer + 1], so the offsets must have been filled for that renderer. The
    // indices come back in stored order, which is by falling score.
    std::vector<int32_t> LightsOf(size_t renderer) const
    {
        std::vector<int32_t> lights;
        for (int32_t e = offsets[renderer]; e < offsets[renderer + 1]; ++e)
        {
            lights.push_back(entries[size_t(e)].lightIndex);
        }
        return lights;
    }
};

LightListRun RunLightLists(int32_t path, dynamic_array<VisibleNode>& visible, const ActiveLights& lights)
{
    LightListRun run;
    JobBatchHandle fence;
    ScheduleObjectLightLists(fence, path, visible, lights, run.entries, run.offsets);
    // Either sign is enough, a pending fence or a filled offset table. Empty input must therefore
    // leave both untouched to be reported as not scheduled.
    run.scheduled = !fence.IsEmpty() || !run.offsets.empty();
    // The jobs write into the arrays of this local result, so the wait has to come before it is
    // returned.
    AwaitJobBatch(fence);
    return run;
}

// The parameter is the number of workers, so each test body runs once per worker count given at
// the end of the file.
class ObjectLightListsTest : public testing::TestWithParam<uint32_t>
{
protected:
    void SetUp() override { CreateJobQueue(GetParam()); }

    void TearDown() override
    {
        DestroyJobQueue();
        // The settings installed by a test are a local object of its body, so the global must not
        // keep pointing to them for the next test.
        SetLightmapSettings(nullptr);
        SetRendererMaterials(m_PreviousMaterials);
    }

    // Read when the fixture is constructed, before the test body can install its own object, so
    // TearDown has the earlier value to put back.
    IRendererMaterials* m_PreviousMaterials = GetRendererMaterials();
};

// Calls the score function directly and needs no job queue, hence a plain TEST.
TEST(ObjectLightScores, ModesTypesAndRanges)
{
    const Vector3f center(0, 0, 0);
    const float white = Brightness(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(white, 1.0f);
    const float reddish = Brightness(2.0f, 1.0f, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(reddish, 2.0f * (0.3f + 0.295f));

    ActiveLight shadowed = MakeLight(kLightDirectional, reddish);
    // With shadows the same brightness counts 16 times: 1.19 becomes 19.04.
    shadowed.shadowType = 1;
    // The score is taken at the object's centre, here 2 units from the light, where brightness 3
    // falls to 1.5.
    ActiveLight point = MakePointLight(Vector3f(2, 0, 0), 10.0f, 3.0f);
    // A range of zero or NaN must not let a NaN or infinite score into the sort. The brightness of
    // 3 drops out and the importance bias of 1000 or -1000 remains.
    ActiveLight zeroRange = MakePointLight(Vector3f(1, 0, 0), 0.0f, 3.0f);
    zeroRange.renderMode = kLightRenderModeImportant;
    ActiveLight nanRange = MakePointLight(Vector3f(0, 0, 0), std::numeric_limits<float>::quiet_NaN(), 3.0f);
    nanRange.renderMode = kLightRenderModeNotImportant;

    struct Case
    {
        const char* name;
        ActiveLight light;
        float score;
    };

    const Case cases[] = {
        {"unshadowed directional: its brightness", MakeLight(kLightDirectional, reddish), reddish},
        {"shadowed directional: 16 times", shadowed, 16.0f * reddish},
        {"important directional", MakeLight(kLightDirectional, 0.5f, kLightRenderModeImportant), 1000.5f},
        {"not important directional", MakeLight(kLightDirectional, 0.5f, kLightRenderModeNotImportant), -999.5f},
        {"point of range 10 at distance 2: half", point, 1.5f},
        {"range 0: the bias alone", zeroRange, 1000.0f},
        {"NaN range: the bias alone", nanRange, -1000.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(ScoreLightForObject(c.light, center), c.score) << c.name;
    }
    // Importance beats brightness below 1000.
    EXPECT_GT(ScoreLightForObject(MakeLight(kLightDirectional, 0.0f, kLightRenderModeImportant), center),
              ScoreLightForObject(MakeLight(kLightDirectional, 999.0f), center));
    // An auto light without any brightness scores 0, still above 999 - 1000 = -1.
    EXPECT_GT(ScoreLightForObject(MakeLight(kLightDirectional, 0.0f), center),
              ScoreLightForObject(MakeLight(kLightDirectional, 999.0f, kLightRenderModeNotImportant), center));
}

TEST_P(ObjectLightListsTest, MasksLightmapsAndSortOrder)
{
    LightListTestRenderer plain(0);
    LightListTestRenderer layer5(5);
    LightListTestRenderer lightmapped(0);
    // The static index alone is set; 0xFFFF leaves the dynamic one without a lightmap.
    lightmapped.SetLightmapIndices(3, 0xFFFF);
    dynamic_array<VisibleNode> visible;
    visible.push_back(MakeNode(plain, Vector3f(0, 0, 0)));
    visible.push_back(MakeNode(layer5, Vector3f(0, 0, 0)));
    visible.push_back(MakeNode(lightmapped, Vector3f(0, 0, 0)));

    ActiveLights lights;
    lights.lights.push_back(MakeLight(kLightDirectional, 0.5f));                                 // 0
    lights.lights.push_back(MakeLight(kLightDirectional, 0.2f, kLightRenderModeImportant));      // 1
    lights.lights.push_back(MakeLight(kLightDirectional, 900.0f, kLightRenderModeNotImportant)); // 2
    lights.lights.push_back(MakeLight(kLightDirectional, 2.0f));                                 // 3
    // Clears bit 5 alone, so the light still reaches the two renderers on layer 0.
    lights.lights[3].cullingMask = ~(1u << 5);
    lights.lights[3].lightmappingMode = 1;
    // All four lights are directional and have no bounds to test, so layers and lightmap modes
    // alone decide which are listed.
    lights.rangeCounts[kLightRangeUnbounded] = 4;

    LightListRun run = RunLightLists(1, visible, lights);
    ASSERT_EQ(run.offsets.size(), 4u);
    // The scores are 0.5, 1000.2, -100 and 2 for lights 0 to 3. Light 2 comes last despite its
    // brightness of 900, because of the bias of -1000.
    EXPECT_EQ(run.LightsOf(0), (std::vector<int32_t>{1, 3, 0, 2}));
    EXPECT_EQ(run.LightsOf(1), (std::vector<int32_t>{1, 0, 2})); // light 3 skips layer 5
    EXPECT_EQ(run.LightsOf(2), (std::vector<int32_t>{1, 0, 2})); // lightmapped: no mode-1 light
    // The extra last offset closes the last list and so equals the total, 4 + 3 + 3 = 10 entries.
    EXPECT_EQ(run.offsets[3], int32_t(run.entries.size()));
    for (const VisibleNode& node : visible)
    {
        // No light lies in a range that raises the flag, so the 7 from MakeNode must have been
        // replaced by 0.
        EXPECT_EQ(node.litByDOrE, 0);
    }

    LightListTestSettings settings;
    settings.modeForRendering = 1;
    SetLightmapSettings(&settings);
    // Swapping the renderer while keeping the box leaves the lightmap as the one difference from
    // the first run.
    visible[0].renderer = &lightmapped;
    run = RunLightLists(1, visible, lights);
    EXPECT_EQ(run.LightsOf(0), (std::vector<int32_t>{1, 3, 0, 2})); // the mode-1 flag lets it through
}

TEST_P(ObjectLightListsTest, SpotAndPointRangesTestBounds)
{
    LightListTestRenderer near(0);
    LightListTestRenderer far(0);
    LightListTestRenderer behind(0);
    dynamic_array<VisibleNode> visible;
    // At depth 3 the cone reaches 3 units to each side, so this box is inside the spot light. Its
    // nearest face is 6.5 units from the point light at z = -4, which reaches 2.
    visible.push_back(MakeNode(near, Vector3f(0, 0, 3)));
    // The nearest face, at z = 2.5, is within the 5 units of the light at (30, 0, 0), while x = 30
    // is far outside the cone.
    visible.push_back(MakeNode(far, Vector3f(30, 0, 3)));
    // This box ends at z = -2.5, behind the spot light, and begins 0.5 from the light at z = -4.
    visible.push_back(MakeNode(behind, Vector3f(0, 0, -3)));

    ActiveLights lights;
    lights.lights.push_back(MakeSpotLight(Vector3f(0, 0, 0), 10.0f, 1.0f));  // B
    lights.lights.push_back(MakePointLight(Vector3f(30, 0, 0), 5.0f, 1.0f)); // C
    lights.lights.push_back(MakePointLight(Vector3f(0, 0, -4), 2.0f, 1.0f)); // E
    // The lights were added in the order of these groups: the counts tell the scheduler that index
    // 0 is the spot light and index 2 the second-range point light.
    lights.rangeCounts[kLightRangeSpot] = 1;
    lights.rangeCounts[kLightRangePoint] = 1;
    lights.rangeCounts[kLightRangeSecondPoint] = 1;

    const LightListRun run = RunLightLists(0, visible, lights);
    EXPECT_EQ(run.LightsOf(0), (std::vector<int32_t>{0}));
    EXPECT_EQ(run.LightsOf(1), (std::vector<int32_t>{1}));
    EXPECT_EQ(run.LightsOf(2), (std::vector<int32_t>{2}));
    EXPECT_EQ(visible[0].litByDOrE, 0);
    EXPECT_EQ(visible[1].litByDOrE, 0);
    // Only the light from the second point range sets the flag; the spot light and the first-range
    // point light leave it at 0.
    EXPECT_EQ(visible[2].litByDOrE, 1);
}

TEST_P(ObjectLightListsTest, DeferredPathsListOnlyWhatNeedsForwardLighting)
{
    LightListTestMaterials materials;
    SetRendererMaterials(&materials);
    LightListTestRenderer opaqueDeferred(0);
    opaqueDeferred.materials = {100, 101};
    LightListTestRenderer transparent(0);
    transparent.materials = {100, 3000};
    LightListTestRenderer noDeferredPass(0);
    noDeferredPass.materials = {100, 7};
    dynamic_array<VisibleNode> visible;
    visible.push_back(MakeNode(opaqueDeferred, Vector3f(0, 0, 0)));
    visible.push_back(MakeNode(transparent, Vector3f(0, 0, 0)));
    // The same renderer appears again so that an empty list also falls between two filled ones,
    // not just at the start.
    visible.push_back(MakeNode(opaqueDeferred, Vector3f(0, 0, 0)));
    visible.push_back(MakeNode(noDeferredPass, Vector3f(0, 0, 0)));

    ActiveLights lights;
    lights.lights.push_back(MakeLight(kLightDirectional, 1.0f));
    lights.lights.push_back(MakeLight(kLightDirectional, 2.0f));
    lights.rangeCounts[kLightRangeUnbounded] = 2;

    const LightListRun deferred = RunLightLists(3, visible, lights);
    // The path must reach the material query unchanged, since the answer may depend on it.
    EXPECT_EQ(materials.seenPath, 3);
    EXPECT_EQ(deferred.offsets[0], 0);
    EXPECT_EQ(deferred.LightsOf(0), std::vector<int32_t>{});
    // Both lights are listed, the one with brightness 2 before the one with brightness 1.
    EXPECT_EQ(deferred.LightsOf(1), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(deferred.LightsOf(2), std::vector<int32_t>{});
    EXPECT_EQ(deferred.LightsOf(3), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(deferred.offsets[2], deferred.offsets[3]); // empty lists keep consecutive offsets
    EXPECT_EQ(deferred.offsets[4], 4);

    const LightListRun forward = RunLightLists(1, visible, lights);
    // Path 1 lists lights for every renderer whatever its materials: 4 renderers with 2 lights
    // each.
    EXPECT_EQ(forward.entries.size(), 8u);

    dynamic_array<VisibleNode> none;
    // Without renderers or without lights there is nothing to list, so neither a job nor an offset
    // table may appear.
    EXPECT_FALSE(RunLightLists(1, none, lights).scheduled);
    EXPECT_FALSE(RunLightLists(1, visible, ActiveLights()).scheduled);
}

TEST_P(ObjectLightListsTest, ManyRenderersMatchOneByOne)
{
    // The seed is fixed, and the expected lists are computed from the same scene, so the checks do
    // not depend on the exact numbers drawn.
    std::mt19937 random(42);
    std::uniform_real_distribution<float> position(-20.0f, 20.0f);
    // Each renderer is allocated on its own because the nodes keep its address; renderers stored
    // by value would move when the vector grows.
    std::vector<std::unique_ptr<LightListTestRenderer>> renderers;
    dynamic_array<VisibleNode> visible;
    for (int i = 0; i < 700; ++i)
    {
        renderers.push_back(std::make_unique<LightListTestRenderer>(int32_t(random() % 4)));
        visible.push_back(MakeNode(*renderers.back(), Vector3f(position(random), position(random), position(random))));
    }
    ActiveLights lights;
    for (int i = 0; i < 6; ++i)
    {
        ActiveLight light =
            MakePointLight(Vector3f(position(random), position(random), position(random)), 12.0f, 1.0f + float(i));
        // Each light leaves out one of the four layers: lights 0 and 4 skip layer 0, lights 1 and
        // 5 skip layer 1, light 2 skips layer 2 and light 3 skips layer 3.
        light.cullingMask = 0xFFFFFFFFu & ~(1u << (i % 4));
        lights.lights.push_back(light);
    }
    // Lights 0 to 2 form the first point range and 3 to 5 the second, which is why the loop below
    // treats an index of 3 or more as raising the flag.
    lights.rangeCounts[kLightRangePoint] = 3;
    lights.rangeCounts[kLightRangeSecondPoint] = 3;

    const LightListRun run = RunLightLists(1, visible, lights);
    // Fatal on failure, because the loop reads offsets[r + 1] for each renderer.
    ASSERT_EQ(run.offsets.size(), visible.size() + 1);
    for (size_t r = 0; r < visible.size(); ++r)
    {
        std::vector<int32_t> expected;
        std::vector<float> scores;
        bool lit = false;
        for (size_t l = 0; l < lights.lights.size(); ++l)
        {
            const ActiveLight& light = lights.lights[l];
            if ((light.cullingMask & (1u << renderers[r]->GetLayer())) != 0 &&
                IntersectAABBSphere(visible[r].worldAABB, light.boundingSphere))
            {
                expected.push_back(int32_t(l));
                lit = lit || l >= 3;
            }
        }
        std::vector<int32_t> listed = run.LightsOf(r);
        for (size_t e = 1; e < listed.size(); ++e)
        {
            // Equal scores are allowed in either order; a rising score within one list is an
            // error.
            EXPECT_GE(run.entries[size_t(run.offsets[r]) + e - 1].score, run.entries[size_t(run.offsets[r]) + e].score);
        }
        // The expected indices were collected in ascending order, so the listed ones are sorted to
        // compare membership apart from the score order checked above.
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, expected) << r;
        EXPECT_EQ(visible[r].litByDOrE, lit ? 1 : 0) << r;
    }
}

// Runs the suite without workers and with four; the lists must be the same in both cases.
INSTANTIATE_TEST_SUITE_P(Workers, ObjectLightListsTest, testing::Values(0u, 4u));
} // namespace

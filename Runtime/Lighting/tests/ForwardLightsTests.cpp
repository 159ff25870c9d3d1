// The forward light selection: which of a camera's active lights become an object's main, additive
// and vertex lights and which fold into its spherical harmonics, the fades at the two budget
// boundaries, and how a local light is weighed into the harmonics from the object's bounds.
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// One light of a case, written as an aggregate in the order type, render mode, importance, bake
// state, cookie; the tables below depend on that order. Trailing fields may be left out, so
// {kLightPoint, kAuto, 5.0f} is a light with bake state 0 and no cookie.
struct LightSpec
{
    int32_t type = kLightPoint;
    int32_t renderMode = 0;
    // Goes into the object's list entry, not into the ActiveLight. Each table here gives its
    // lights from highest to lowest importance, so a light's index is also its rank.
    float importance = 1.0f;
    int32_t bakeState = 0;
    int32_t cookie = 0;
};

// The active lights of `specs` in order, the first being the camera's main light when
// `hasMainLight`; the object's list takes them in the same order.
struct SelectionScene
{
    SelectionScene(const std::vector<LightSpec>& specs, bool hasMainLight)
    {
        for (size_t i = 0; i < specs.size(); ++i)
        {
            ActiveLight light;
            light.type = specs[i].type;
            light.renderMode = specs[i].renderMode;
            light.lightmappingMode = specs[i].bakeState;
            light.cookie = specs[i].cookie;
            // x is the index plus one, so a position read back from a shader value tells which
            // light it belongs to: 4 means index 3.
            light.position = Vector3f(float(i) + 1.0f, 2.0f, 0.0f);
            light.range = 10.0f;
            light.localToWorldNoScale.SetIdentity();
            // The three colour channels differ, so a swapped channel cannot pass for the right
            // one.
            light.finalColor = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
            active.lights.push_back(light);
            entries.push_back(ObjectLightEntry{int32_t(i), specs[i].importance});
        }
        active.hasMainLight = hasMainLight;
    }

    // Finds the index by pointer subtraction, with -1 for null. That holds only for pointers into
    // active.lights, so the selection must hand back these very elements and not copies.
    int32_t IndexOf(const ActiveLight* light) const
    {
        return light == nullptr ? -1 : int32_t(light - active.lights.data());
    }

    // Built blocks and light lists point into this vector: the scene must outlive them, and no
    // light may be added after they are built.
    ActiveLights active;
    std::vector<ObjectLightEntry> entries;
};

bool AnyNonZero(const float* values, int count)
{
    return std::any_of(values, values + count, [](float v) { return v != 0.0f; });
}
} // namespace

TEST(ForwardLights, SelectionSortsLightsIntoMainAdditiveVertexAndHarmonics)
{
    constexpr int32_t kAuto = 0;
    constexpr int32_t kImportant = 1;

    struct Case
    {
        const char* what;
        std::vector<LightSpec> lights;
        bool hasMainLight;
        uint8_t flags;
        int32_t pixelLightCount;
        int32_t main;
        // Indices into `lights`, in the order expected in the output. A light fading across the
        // pixel budget stands in both this list and the vertex list.
        std::vector<int32_t> additive;
        std::vector<int32_t> vertex;
        float fade;
        float secondFade;
        bool lightsInHarmonics;
    };

    // The fade shrinks as the last light inside the budget nears the first one outside it. Here
    // those weigh 4 and 3.5 and the light before them 5, giving 0.5 / 1.501, about 0.333. The
    // 0.001 keeps the divisor above zero when the weights are equal. The harmonics case expects
    // the same form at the vertex boundary with 3, 2 and 1: 1 / 2.001, just under 0.5.
    const float boundaryFade = (4.0f - 3.5f) / (5.0f - 3.5f + 0.001f);
    const Case cases[] = {
        {"two pixel lights of four: the second fades and also leads the vertex lights",
         {{kLightPoint, kAuto, 5.0f},
          {kLightPoint, kAuto, 4.0f},
          {kLightPoint, kAuto, 3.5f},
          {kLightPoint, kAuto, 1.0f}},
         false,
         0,
         2,
         -1,
         {0, 1},
         {1, 2, 3},
         boundaryFade,
         1.0f,
         false},
        {"an important light past a full budget is still per-pixel",
         {{kLightPoint, kImportant, 1001.0f}, {kLightPoint, kAuto, 2.0f}},
         false,
         0,
         0,
         -1,
         {0},
         {1},
         1.0f,
         1.0f,
         false},
        {"without an additive pass no light is per-pixel",
         {{kLightPoint, kImportant, 1001.0f}, {kLightPoint, kAuto, 2.0f}},
         false,
         kForwardLightNoAdditivePass,
         4,
         -1,
         {},
         {0, 1},
         1.0f,
         1.0f,
         false},
        {"lightmapped: a baked camera main light is not drawn again",
         {{kLightDirectional, kAuto, 16.0f, 1}, {kLightPoint, kAuto, 2.0f}},
         true,
         kForwardLightLightmapped,
         2,
         0,
         {1},
         {},
         1.0f,
         1.0f,
         false},
        {"lightmapped: a real-time camera main light is also a pixel light",
         {{kLightDirectional, kAuto, 16.0f, 0}, {kLightPoint, kAuto, 2.0f}},
         true,
         kForwardLightLightmapped,
         2,
         0,
         {0, 1},
         {},
         1.0f,
         1.0f,
         false},
        {"a directional light with a cookie is never the main light",
         {{kLightDirectional, kAuto, 16.0f, 0, 77}, {kLightDirectional, kAuto, 8.0f}},
         false,
         0,
         1,
         1,
         {0},
         {},
         1.0f,
         1.0f,
         false},
        {"a fifth local light past the vertex lights goes to the harmonics",
         {{kLightPoint, kAuto, 5.0f},
          {kLightSpot, kAuto, 4.0f},
          {kLightPoint, kAuto, 3.0f},
          {kLightPoint, kAuto, 2.0f},
          {kLightPoint, kAuto, 1.0f}},
         false,
         0,
         0,
         -1,
         {},
         {0, 1, 2, 3},
         1.0f,
         (2.0f - 1.0f) / (3.0f - 1.0f + 0.001f),
         true},
        {"a directional light that is not per-pixel goes to the harmonics",
         {{kLightDirectional, 2, -990.0f}},
         false,
         0,
         1,
         -1,
         {},
         {},
         1.0f,
         1.0f,
         true},
        {"vertex-lit shaders take the list as vertex lights",
         {{kLightDirectional, kAuto, 16.0f}, {kLightPoint, kAuto, 4.0f}},
         true,
         kForwardLightUsesVertexLights,
         2,
         -1,
         {},
         {0, 1},
         1.0f,
         1.0f,
         false},
    };
    // With a zero ambient probe, a non-zero coefficient in the block can only come from a light,
    // which is what lightsInHarmonics checks.
    float ambient[kForwardSHCoefficientCount] = {};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SelectionScene scene(c.lights, c.hasMainLight);
        // The query stores the address of these bounds, so they are a named local that lives until
        // the block is built.
        const AABB bounds(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        ForwardLightQuery query;
        query.worldBounds = &bounds;
        query.lightList = scene.entries.data();
        query.lightListCount = int32_t(scene.entries.size());
        query.activeLights = &scene.active;
        query.flags = c.flags;
        query.pixelLightCount = c.pixelLightCount;
        query.ambientProbe = ambient;
        ForwardLightBlock block;
        dynamic_array<const ActiveLight*> lights;
        BuildForwardLightsBlock(query, block, lights);

        // The main light has its own pointer in the block. It is also in the list only when it is
        // drawn as a pixel light too, as in the real-time lightmapped case.
        EXPECT_EQ(scene.IndexOf(block.mainLight), c.main);
        // One list holds the additive lights first and the vertex lights after them. The first
        // case expects five entries from four lights, because the fading one is in both parts. The
        // counts are asserted since the loops below index the list by them.
        ASSERT_EQ(lights.size(), c.additive.size() + c.vertex.size());
        ASSERT_EQ(block.additiveLightCount, int32_t(c.additive.size()));
        ASSERT_EQ(block.vertexLightCount, int32_t(c.vertex.size()));
        for (size_t k = 0; k < c.additive.size(); ++k)
        {
            EXPECT_EQ(scene.IndexOf(lights[k]), c.additive[k]) << "additive " << k;
        }
        for (size_t k = 0; k < c.vertex.size(); ++k)
        {
            EXPECT_EQ(scene.IndexOf(lights[c.additive.size() + k]), c.vertex[k]) << "vertex " << k;
        }
        EXPECT_NEAR(block.lastAdditiveLightFade, c.fade, 1e-6f);
        EXPECT_NEAR(block.secondFade, c.secondFade, 1e-6f);
        EXPECT_EQ(AnyNonZero(block.coefficients, kForwardSHCoefficientCount), c.lightsInHarmonics);
    }
}

// The same three lights are selected with and without the vertex-lit flag, so the flag alone
// decides whether the off-screen middle light is taken.
TEST(ForwardLights, OffScreenLightsReachOnlyVertexLitBlocks)
{
    SelectionScene scene({{kLightPoint, 0, 5.0f}, {kLightPoint, 0, 4.0f}, {kLightPoint, 0, 3.0f}}, false);
    scene.active.lights[1].offScreen = true;
    ForwardLightQuery query;
    query.lightList = scene.entries.data();
    query.lightListCount = 3;
    query.activeLights = &scene.active;
    // A budget above the number of lights, so a light missing from the result was not cut by the
    // budget.
    query.pixelLightCount = 4;
    for (uint8_t flags : {uint8_t(0), uint8_t(kForwardLightUsesVertexLights)})
    {
        SCOPED_TRACE(int(flags));
        query.flags = flags;
        ForwardLightBlock block;
        dynamic_array<const ActiveLight*> lights;
        BuildForwardLightsBlock(query, block, lights);
        const bool vertexLit = flags != 0;
        ASSERT_EQ(lights.size(), vertexLit ? 3u : 2u);
        // Entry 1 shows which light went: without the flag the list is 0, 2, with it 0, 1, 2.
        EXPECT_EQ(scene.IndexOf(lights[1]), vertexLit ? 1 : 2);
    }
    // The query still carries the vertex-lit flag from the last pass of the loop.
    dynamic_array<const ActiveLight*> listed;
    BuildVertexLitLightList(query, listed);
    EXPECT_EQ(listed.size(), 3u);
}

// Compares the harmonics of a local light with those of a directional light whose direction and
// strength are worked out by hand.
TEST(ForwardLights, LocalLightsAreWeighedFromTheObjectBounds)
{
    ActiveLight light;
    light.type = kLightPoint;
    light.range = 2.0f;
    light.finalColor = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);

    struct Case
    {
        const char* what;
        Vector3f position;
        Vector3f extents;
        Vector3f direction;
        // The form is 1 / (25 / range² * d² + 1), where d² is the squared distance to the centre
        // but not less than the squared extents. In the second case the distance is 1 and the
        // extents give 12, so 12 is used, and range² / extents², 4 / 12, dims it further. In the
        // third the extents give 0.03, so the weight stays below 1 even at the centre.
        float attenuation;
    };

    // Range 2: 25 / 4 per squared unit.
    const Case cases[] = {
        {"beside the bounds", Vector3f(0, 3, 0), Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, 1, 0),
         1.0f / (6.25f * 9.0f + 1.0f)},
        {"bounds larger than the range", Vector3f(0, 1, 0), Vector3f(2, 2, 2), Vector3f(0, 1, 0),
         1.0f / (6.25f * 12.0f + 1.0f) * (4.0f / 12.0f)},
        {"at the bounds centre", Vector3f(0, 0, 0), Vector3f(0.1f, 0.1f, 0.1f), Vector3f(0, 0, 0),
         1.0f / (6.25f * 0.03f + 1.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        light.position = c.position;
        SphericalHarmonicsL2 sh;
        sh.Clear();
        // The last argument scales the light; the expected colour below is multiplied by the same
        // 0.5.
        ForwardLights::AddLightToSH(AABB(Vector3f(0, 0, 0), c.extents), light, sh, 0.5f);
        SphericalHarmonicsL2 expected;
        expected.Clear();
        expected.AddDirectionalLight(c.direction, light.finalColor * (c.attenuation * 0.5f));
        // Nine coefficients for each of three colour channels.
        for (int i = 0; i < 27; ++i)
        {
            EXPECT_NEAR(sh.sh[i], expected.sh[i], 1e-6f) << i;
        }
    }

    // 25 / range² is 1 at range 5. The next line takes 3 as the squared distance at that range: 1
    // / (1 * 3 + 1) is 0.25.
    EXPECT_FLOAT_EQ(GetVertexLightAttenuation(5.0f), 1.0f);
    EXPECT_FLOAT_EQ(AttenuateApprox(5.0f, 3.0f), 0.25f);
    // These offsets explain the importances in the selection table: 1001 is 1 plus 1000 for an
    // important light, and -990 is 10 minus 1000 for render mode 2.
    EXPECT_EQ(GetLightImportanceBias(0), 0.0f);
    EXPECT_EQ(GetLightImportanceBias(1), 1000.0f);
    EXPECT_EQ(GetLightImportanceBias(2), -1000.0f);
}

TEST(ForwardLights, ScissorRectIsTheLightsScreenRectInPixels)
{
    ScopedCurrentTestDevice device;
    const int32_t viewport[4] = {10, 20, 200, 100};
    const Rectf screen(0.25f, 0.5f, 0.5f, 0.25f);

    struct Case
    {
        bool noViewportOffset;
        int32_t expected[4];
    };

    // x is 0.25 * 200 = 50 and y is 0.5 * 100 = 50; the viewport's offset of 10 and 20 makes them
    // 60 and 70 unless it is left out. The size is 100 by 25 either way.
    const Case cases[] = {{false, {60, 70, 100, 25}}, {true, {50, 50, 100, 25}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.noViewportOffset);
        int32_t rect[4] = {};
        CalculateLightScissorRect(screen, viewport, c.noViewportOffset, device.Get(), rect);
        // In the device's own orientation, as the viewport is given to it.
        int32_t expected[4] = {c.expected[0], c.expected[1], c.expected[2], c.expected[3]};
        // Flips in place, which is why the expected values were copied out of the const case
        // first.
        FlipViewportRectY(device.Get(), expected);
        EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), std::vector<int32_t>(expected, expected + 4));
    }
}

// Calls the set-up functions directly with a hand-made block and reads back the shader values and
// keywords they leave in global state, so the order of calls matters.
TEST(ForwardLights, BasePassWeighsTheFadedPixelLightAndTheLastVertexLight)
{
    ScopedCurrentTestDevice device;
    SelectionScene scene({{kLightPoint, 0, 3.0f}, {kLightSpot, 0, 2.0f}, {kLightPoint, 0, 1.0f}, {kLightPoint}}, false);
    // SelectionScene sets no keyword index, so the additive light gets its own here. It stays out
    // of vertexLights.
    scene.active.lights[3].keywordIndex = kKeywordSpot;
    scene.active.lights[3].type = kLightSpot;
    const ActiveLight* vertexLights[3] = {&scene.active.lights[0], &scene.active.lights[1], &scene.active.lights[2]};
    // Returns a copy of the current value. An unknown name fails the test but leaves the index at
    // 0, so the read stays in range.
    const auto vector = [](const char* name)
    {
        int index = 0;
        EXPECT_TRUE(GetBuiltinVectorIndex(name, &index)) << name;
        return GetCurrentBuiltinShaderValues().vectors[index];
    };
    const auto keywords = []
    {
        return Prismark::GetGlobalShaderState()->keywords->mask;
    };

    ForwardLightBlock block;
    block.vertexLightCount = 3;
    // The first vertex light is the one fading out of the additive pass, so its vertex share is
    // the rest: 1 - 0.25 = 0.75. secondFade applies to the last vertex light, and the middle one
    // keeps its full colour.
    block.lastAdditiveLightFade = 0.25f;
    block.secondFade = 0.5f;
    SetupForwardBaseLights(block, vertexLights);
    const ColorRGBAf color = scene.active.lights[0].finalColor;
    EXPECT_FLOAT_EQ(vector("vorla_LightColor0").x, color.r * 0.75f);
    EXPECT_FLOAT_EQ(vector("vorla_LightColor1").x, color.r);
    EXPECT_FLOAT_EQ(vector("vorla_LightColor2").x, color.r * 0.5f);
    // With three lights the fourth slot is filled too, with black and an attenuation factor of 1,
    // so nothing from an earlier draw stays in it.
    EXPECT_FLOAT_EQ(vector("vorla_LightColor3").x, 0.0f);
    // This vector holds the x of four lights, one in each component, so y is the x of the second
    // light.
    EXPECT_FLOAT_EQ(vector("vorla_4LightPosX0").y, 2.0f);
    // 25 / range² with range 10.
    EXPECT_FLOAT_EQ(vector("vorla_4LightAtten0").x, 0.25f);
    EXPECT_FLOAT_EQ(vector("vorla_4LightAtten0").w, 1.0f);
    EXPECT_TRUE(keywords().IsEnabled(kKeywordVertexLightOn));
    EXPECT_EQ(vector("_LightColor0").x, 0.0f) << "no main light";

    // An additive light: its position, colour times the fade and only its kind keyword.
    SetupForwardAddLight(scene.active.lights[3], 0.5f);
    EXPECT_EQ(vector("_WorldSpaceLightPos0").x, 4.0f);
    EXPECT_EQ(vector("_WorldSpaceLightPos0").w, 1.0f);
    EXPECT_FLOAT_EQ(vector("_LightColor0").y, color.g * 0.5f);
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ(keywords().IsEnabled(k), k == kKeywordSpot) << k;
    }

    // Keywords outlive the call, so a set-up without vertex lights has to turn off what the
    // earlier one turned on.
    block.vertexLightCount = 0;
    SetupForwardBaseLights(block, vertexLights);
    EXPECT_FALSE(keywords().IsEnabled(kKeywordVertexLightOn));
}

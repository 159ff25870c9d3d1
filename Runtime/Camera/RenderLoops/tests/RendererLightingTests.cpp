/*
 * Checks the lighting set up for each drawn object: lightmap keywords and textures, decode values,
 * light and reflection probes, the choice of replacement subshader, the soft vegetation gate and
 * the world matrix. Fake renderers, lightmap settings and reflection probes return values that
 * reveal their source, so a result shows which branch was taken. Much of the tested state is
 * global, such as keywords, colour space and installed providers. Tests that install a local
 * object there take it out again before it goes out of scope.
 */
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/RenderLoops/RendererLighting.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Managers/tests/ManagersTestSupport.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/LightingSettings.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/RuntimeShader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Draws nothing and has no materials; it exists to put chosen lightmap and probe values into the
// base class fields that the lighting code reads.
class LightingTestRenderer final : public BaseRenderer
{
public:
    LightingTestRenderer()
        : BaseRenderer(kRendererMesh)
    {
    }

    void Render(int32_t, const ShaderChannelBindings&) override {}

    int32_t GetLayer() const override { return 0; }

    int32_t GetMaterialCount() const override { return 0; }

    int32_t GetMaterial(int32_t) const override { return 0; }

    void UpdateTransformInfo() override {}

    // Writes the fields directly. The default `lightingIndex` of -1 stands for no stored probe,
    // which the fake settings below refuse.
    void Set(uint16_t staticIndex, uint16_t dynamicIndex, int32_t probeUsage, int32_t lightingIndex = -1)
    {
        m_LightmapIndex[0] = staticIndex;
        m_LightmapIndex[1] = dynamicIndex;
        m_LightProbeUsage = probeUsage;
        m_LightingIndex = lightingIndex;
    }

    // Exposes the tetrahedron kept on the renderer after an interpolation, so a test can see that
    // the look-up wrote it back.
    int32_t GetLastTetrahedron() const { return m_LastLightProbeTetIndex; }
};

// Four lightmaps, two real-time sets and probes whose coefficients name where they came from.
class LightingTestSettings final : public ILightmapSettings
{
public:
    int32_t GetLightmapsMode() const override { return lightmapsMode; }

    // Kept apart from `lightmapsMode`, so a case can have lightmaps in one mode and draw them in
    // another.
    int32_t GetLightmapsModeForRendering() const override { return modeForRendering; }

    int32_t GetDirectionalMode() const override { return directionalMode; }

    // Matches the size of `colors` and `directionals`. An index of 4 or more must not reach
    // GetLightmap, which does no range check.
    int32_t GetLightmapCount() const override { return 4; }

    // The method is const but the pair holds non-const pointers, hence the casts. Tests compare
    // the addresses, so each index must lead to its own array element.
    LightmapPair GetLightmap(int32_t index) const override
    {
        return {const_cast<TestShaderTextureSource*>(&colors[index]),
                const_cast<TestShaderTextureSource*>(&directionals[index])};
    }

    // The missing directional texture is deliberate: it shows that a directional map bound earlier
    // is replaced by null.
    LightmapPair GetDefaultLightmap() const override
    {
        return {const_cast<TestShaderTextureSource*>(&defaultColor), nullptr};
    }

    int32_t GetDynamicLightmapCount() const override { return 2; }

    DynamicLightmapSet GetDynamicLightmap(int32_t index) const override
    {
        auto* self = const_cast<LightingTestSettings*>(this);
        return {&self->dynamics[index], &self->dynamicDirections[index], &self->dynamicNormals[index]};
    }

    // Coefficient i is the x position plus i, so a result reveals both the sampled point and the
    // index: at x = 4, coefficient 26 is 30.
    bool InterpolateLightProbes(const Vector3f& position, int32_t& tetrahedron, float* coefficients) const override
    {
        tetrahedron = 11;
        for (int i = 0; i < kLightProbeCoefficientCount; ++i)
        {
            coefficients[i] = position.x + float(i);
        }
        return true;
    }

    // Each coefficient is the negated index, which the interpolated values above cannot produce at
    // a positive x. The buffer is written even for a negative index; the return value alone
    // reports the failure.
    bool GetProbeCoefficients(int32_t index, float* coefficients) const override
    {
        for (int i = 0; i < kLightProbeCoefficientCount; ++i)
        {
            coefficients[i] = -float(index);
        }
        return index >= 0;
    }

    // Two distinct answers, so the tests can see which colour space was asked for.
    Vector4f GetFirstLightmapDecodeValues(ColorSpace colorSpace) const override
    {
        return colorSpace == kLinearColorSpace ? Vector4f(2, 2, 0, 0) : Vector4f(3, 3, 0, 0);
    }

    int32_t lightmapsMode = 1;
    int32_t modeForRendering = 1;
    int32_t directionalMode = 0;
    TestShaderTextureSource colors[4];
    TestShaderTextureSource directionals[4];
    TestShaderTextureSource defaultColor;
    TestShaderTextureSource dynamics[2];
    TestShaderTextureSource dynamicDirections[2];
    TestShaderTextureSource dynamicNormals[2];
};

// Returns the lightmap keywords enabled in the global mask, in the order of their ids.
std::vector<std::string> LightmapKeywords()
{
    std::vector<std::string> names;
    const ShaderKeywordMask& mask = GetGlobalKeywordState().mask;
    // Relies on the lightmap keyword ids lying next to each other between these two; one moved out
    // of that range would go unseen.
    for (int k = kKeywordLightmapOff; k <= kKeywordDynamicLightmapOn; ++k)
    {
        if (mask.IsEnabled(k))
        {
            names.push_back(ShaderKeyword::GetName(k));
        }
    }
    return names;
}

// Null is also a valid result for a slot with nothing bound, so an unknown name is reported
// through the expectation. That expectation does not stop the test, hence the check before
// indexing.
ShaderTextureSource* BoundTexture(TestGfxDevice& device, const char* name)
{
    int slot = -1;
    EXPECT_TRUE(GetBuiltinTextureIndex(name, &slot)) << name;
    return slot >= 0 ? device.GetBuiltinValues().textures[slot].m_Texture : nullptr;
}

Vector4f BuiltinVector(TestGfxDevice& device, const char* name)
{
    int index = -1;
    EXPECT_TRUE(GetBuiltinVectorIndex(name, &index)) << name;
    // The fallback of -1 in each component equals none of the vectors expected below, so a failed
    // look-up cannot pass by chance.
    return index >= 0 ? device.GetBuiltinValues().vectors[index] : Vector4f(-1, -1, -1, -1);
}

TEST(RendererLighting, LightmapKeywordsAndTextures)
{
    LightingTestSettings settings;
    ScopedCurrentTestDevice device;
    // The keyword mask is global, so it is put back at the end for the tests that follow.
    const ShaderKeywordMask saved = GetGlobalKeywordState().mask;

    struct Case
    {
        const char* name;
        int32_t lightmapsMode;
        int32_t modeForRendering;
        int32_t directionalMode;
        uint16_t staticIndex;
        uint16_t dynamicIndex;
        std::vector<std::string> keywords;
    };

    // With lightmaps mode 1 the directional mode picks the keyword: 1 gives COMBINED, 2 gives
    // SEPARATE. With mode 2 the rendering mode decides instead: drawn as 2 it is COMBINED even
    // though the directional mode is 0, drawn as 1 it is OFF even though that mode is 2. The first
    // case has directional mode 2 but no lightmap, so it stays OFF; the last shows that a
    // real-time map alone is enough to turn it on.
    const Case cases[] = {
        {"no lightmaps", 1, 1, 2, 0xFFFE, 0xFFFF, {"LIGHTMAP_OFF", "DIRLIGHTMAP_OFF", "DYNAMICLIGHTMAP_OFF"}},
        {"static, separate directional",
         1,
         1,
         2,
         3,
         0xFFFF,
         {"LIGHTMAP_ON", "DIRLIGHTMAP_SEPARATE", "DYNAMICLIGHTMAP_OFF"}},
        {"static, combined directional",
         1,
         1,
         1,
         3,
         0xFFFF,
         {"LIGHTMAP_ON", "DIRLIGHTMAP_COMBINED", "DYNAMICLIGHTMAP_OFF"}},
        {"mode 2 drawn as 2", 2, 2, 0, 0, 0xFFFF, {"LIGHTMAP_ON", "DIRLIGHTMAP_COMBINED", "DYNAMICLIGHTMAP_OFF"}},
        {"mode 2 drawn as 1", 2, 1, 2, 0, 0xFFFF, {"LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DYNAMICLIGHTMAP_OFF"}},
        {"real-time only", 1, 1, 2, 0xFFFF, 1, {"LIGHTMAP_OFF", "DIRLIGHTMAP_SEPARATE", "DYNAMICLIGHTMAP_ON"}},
    };
    for (const Case& c : cases)
    {
        settings.lightmapsMode = c.lightmapsMode;
        settings.modeForRendering = c.modeForRendering;
        settings.directionalMode = c.directionalMode;
        // Stale keywords from the previous object must not survive.
        GetGlobalKeywordState().mask.Enable(kKeywordLightmapOn);
        GetGlobalKeywordState().mask.Enable(kKeywordDirLightmapCombined);
        GetGlobalKeywordState().mask.Enable(kKeywordDynamicLightmapOn);
        SetupObjectLightmaps(settings, c.staticIndex, c.dynamicIndex);
        std::vector<std::string> expected = c.keywords;
        std::vector<std::string> actual = LightmapKeywords();
        // The mask yields names by keyword id and the table lists them by kind, so both are sorted
        // to compare contents alone.
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        EXPECT_EQ(actual, expected) << c.name;
    }

    // Static index 3 and real-time index 1 are used together, so a mix-up of the two would bind a
    // different element.
    settings.directionalMode = 2;
    SetupObjectLightmaps(settings, 3, 1);
    EXPECT_EQ(BoundTexture(device.Get(), "vorla_Lightmap"), &settings.colors[3]);
    EXPECT_EQ(BoundTexture(device.Get(), "vorla_LightmapInd"), &settings.directionals[3]);
    EXPECT_EQ(BoundTexture(device.Get(), "vorla_DynamicLightmap"), &settings.dynamics[1]);
    EXPECT_EQ(BoundTexture(device.Get(), "vorla_DynamicDirectionality"), &settings.dynamicDirections[1]);
    EXPECT_EQ(BoundTexture(device.Get(), "vorla_DynamicNormal"), &settings.dynamicNormals[1]);
    // An index beyond the list binds the default pair.
    SetupObjectLightmaps(settings, 9, 0xFFFF);
    // Index 9 is past the four lightmaps. The directional slot held `directionals[3]` from the
    // call before, so null shows it was really overwritten.
    EXPECT_EQ(BoundTexture(device.Get(), "vorla_Lightmap"), &settings.defaultColor);
    EXPECT_EQ(BoundTexture(device.Get(), "vorla_LightmapInd"), nullptr);
    // Puts back the mask saved at the start, dropping the keywords set by the last case.
    GetGlobalKeywordState().mask = saved;
}

TEST(RendererLighting, DecodeValuesFollowTheColourSpace)
{
    LightingTestSettings settings;
    ScopedCurrentTestDevice device;
    SetActiveColorSpaceSettings(kGammaColorSpace, true);
    SetLightmapDecodeValues(settings);
    // The first component, 5, is the same in both colour spaces; the second is 1 / 2.2, about
    // 0.4545, in gamma space and 1 in linear space. The static lightmap's vector comes from the
    // settings object instead.
    EXPECT_EQ(BuiltinVector(device.Get(), "vorla_DynamicLightmap_HDR"), Vector4f(5.0f, 1.0f / 2.2f, 0.0f, 0.0f));
    EXPECT_EQ(BuiltinVector(device.Get(), "vorla_Lightmap_HDR"), Vector4f(3, 3, 0, 0));
    SetActiveColorSpaceSettings(kLinearColorSpace, true);
    SetLightmapDecodeValues(settings);
    EXPECT_EQ(BuiltinVector(device.Get(), "vorla_DynamicLightmap_HDR"), Vector4f(5.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(BuiltinVector(device.Get(), "vorla_Lightmap_HDR"), Vector4f(2, 2, 0, 0));
    // The colour space is global state, so the override is lifted once both spaces have been
    // checked.
    ClearActiveColorSpaceSettings();
    // Without lightmaps the first lightmap's decode values are zero.
    SetLightmapDecodeValues(ILightmapSettings());
    // The vector still held (2, 2, 0, 0) from the linear case, so zeros mean that it was written
    // and not skipped.
    EXPECT_EQ(BuiltinVector(device.Get(), "vorla_Lightmap_HDR"), Vector4f(0, 0, 0, 0));
}

TEST(RendererLighting, ProbeUseAndCoefficients)
{
    // `probes` and `second` are the two arguments of ShouldUseLightProbes in that order, and
    // `uses` is the expected answer.
    struct UseCase
    {
        uint16_t staticIndex;
        uint16_t dynamicIndex;
        int32_t usage;
        bool probes;
        bool second;
        bool uses;
    };

    // Usage 1 follows the first flag and usage 2 the second, as the first four rows show by
    // setting them to opposite values. A real lightmap index, static 3 or dynamic 2, rules probes
    // out even with both flags set, while 0xFFFE and 0xFFFF do not count as lightmaps. Usage 0
    // never takes probes.
    const UseCase useCases[] = {
        {0xFFFE, 0xFFFF, 1, true, false, true}, {0xFFFE, 0xFFFF, 1, false, true, false},
        {0xFFFE, 0xFFFF, 2, false, true, true}, {0xFFFE, 0xFFFF, 2, true, false, false},
        {3, 0xFFFF, 1, true, true, false},      {0xFFFF, 2, 1, true, true, false},
        {0xFFFE, 0xFFFE, 1, true, true, true},  {0xFFFE, 0xFFFF, 0, true, true, false},
    };
    LightingTestRenderer renderer;
    for (const UseCase& c : useCases)
    {
        renderer.Set(c.staticIndex, c.dynamicIndex, c.usage);
        EXPECT_EQ(renderer.ShouldUseLightProbes(c.probes, c.second), c.uses)
            << c.staticIndex << " " << c.dynamicIndex << " " << c.usage;
    }

    LightingTestSettings settings;
    // Installs a local object globally, so it has to be uninstalled before this test returns.
    SetLightmapSettings(&settings);
    // A flat 0.25 is a value neither probe source returns in this test, so it marks the ambient
    // fallback.
    float ambient[kLightProbeCoefficientCount];
    for (float& a : ambient)
    {
        a = 0.25f;
    }
    VisibleNode node;
    node.renderer = &renderer;
    node.worldAABB = AABB(Vector3f(4, 0, 0), Vector3f(1, 1, 1));
    float out[kLightProbeCoefficientCount] = {};

    renderer.Set(0xFFFE, 0xFFFF, 1);
    GetObjectLightProbe(node, ambient, true, out);
    EXPECT_EQ(out[0], 4.0f); // interpolated at the box centre
    // 4 + 26 = 30, so the whole array was filled and not just its start.
    EXPECT_EQ(out[26], 30.0f);
    EXPECT_EQ(renderer.GetLastTetrahedron(), 11);
    // With the third argument false the same renderer gets ambient values. `out` still held the
    // interpolated ones, so they must have been overwritten.
    GetObjectLightProbe(node, ambient, false, out);
    EXPECT_EQ(out[26], 0.25f);

    // Usage 2 with lighting index 6 reads the stored probe instead of interpolating, which gives
    // -6 in each coefficient.
    renderer.Set(0xFFFE, 0xFFFF, 2, 6);
    GetObjectLightProbe(node, ambient, true, out);
    EXPECT_EQ(out[3], -6.0f); // the stored probe's coefficients
    // Usage 0 goes back to ambient although the settings are still installed and probes are asked
    // for.
    renderer.Set(0xFFFE, 0xFFFF, 0);
    GetObjectLightProbe(node, ambient, true, out);
    EXPECT_EQ(out[3], 0.25f);
    // The renderer is set to usage 1 again afterwards, so the ambient result below stems from the
    // missing settings and not from its usage.
    SetLightmapSettings(nullptr);
    renderer.Set(0xFFFE, 0xFFFF, 1);
    GetObjectLightProbe(node, ambient, true, out); // no probes installed: ambient
    EXPECT_EQ(out[3], 0.25f);
}

class LightingTestReflectionProbes final : public IReflectionProbes
{
public:
    // Encodes its inputs in the output: the blend is a quarter of the usage, and the first probe's
    // centre is that of the box passed in. Usage 3 would give 0.75, the same as the defaults in
    // the test below, so that value could not tell the two apart.
    void GetRendererProbes(const BaseRenderer&, const AABB& bounds, int32_t, int32_t usage,
                           ReflectionProbeBlendInfo& out) const override
    {
        out.blend = float(usage) * 0.25f;
        out.probes[0].boxCenter = bounds.m_Center;
    }
};

TEST(RendererLighting, ReflectionProbesComeFromTheManagerOnlyWhenUsed)
{
    LightingTestRenderer renderer;
    VisibleNode node;
    node.renderer = &renderer;
    ReflectionProbeBlendInfo defaults;
    defaults.blend = 0.75f;
    ReflectionProbeBlendInfo out;
    LightingTestReflectionProbes probes;
    // Installed before the first call, so getting the defaults there is due to the renderer's
    // usage and not to a missing manager.
    SetReflectionProbes(&probes);
    GetObjectReflectionProbes(renderer, node, defaults, out);
    EXPECT_EQ(out.blend, 0.75f);
    renderer.SetReflectionProbeUsage(2);
    node.worldAABB = AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    GetObjectReflectionProbes(renderer, node, defaults, out);
    // Usage 2 times 0.25 gives 0.5, which differs from the default of 0.75.
    EXPECT_EQ(out.blend, 0.5f);
    EXPECT_EQ(out.probes[0].boxCenter, Vector3f(1, 2, 3)) << "the manager selects with the node's world box";
    // Usage is still 2 here, so the return to the defaults shows that a missing manager is handled
    // too.
    SetReflectionProbes(nullptr);
    GetObjectReflectionProbes(renderer, node, defaults, out);
    EXPECT_EQ(out.blend, 0.75f);
}

// Subshader tags: subshader i of `shader` has tag 5 = values[i] (none for -1).
std::unique_ptr<Prismark::RuntimeShader> MakeTaggedShader(const std::vector<int32_t>& values, int32_t used)
{
    auto shader = std::make_unique<Prismark::RuntimeShader>();
    for (int32_t value : values)
    {
        auto subShader = std::make_unique<Prismark::SubShader>();
        // A value of -1 leaves the tag out altogether instead of storing -1, so the look-up has to
        // cope with an absent tag.
        if (value >= 0)
        {
            subShader->tags[5] = value;
        }
        shader->AddSubShader(std::move(subShader));
    }
    // The replacement look-up compares the tag of this subshader, not that of the first one.
    shader->usedSubShader = used;
    return shader;
}

TEST(RendererLighting, ReplacementSubShaderChoice)
{
    const auto shader = MakeTaggedShader({-1, 7}, 1);
    const auto replacement = MakeTaggedShader({3, 9, 7}, 0);
    const auto untagged = MakeTaggedShader({-1}, 0);
    // Without a replacement shader the answer is the shader's own used subshader, 1. With one but
    // no tag, -1, it is subshader 0. With tag 5, the used subshader's value 7 is searched in {3,
    // 9, 7} and found at index 2. The result is -1 when the shader lacks the tag or the
    // replacement has no subshader with that value.
    EXPECT_EQ(GetReplacementSubShaderIndex(shader.get(), nullptr, 5), 1);
    EXPECT_EQ(GetReplacementSubShaderIndex(shader.get(), replacement.get(), -1), 0);
    EXPECT_EQ(GetReplacementSubShaderIndex(shader.get(), replacement.get(), 5), 2);
    EXPECT_EQ(GetReplacementSubShaderIndex(untagged.get(), replacement.get(), 5), -1);
    EXPECT_EQ(GetReplacementSubShaderIndex(shader.get(), untagged.get(), 5), -1);
}

TEST(RendererLighting, SoftVegetationGatesOnlyPassesThatAskForIt)
{
    auto shader = MakeTaggedShader({-1}, 0);
    Prismark::Pass* plain = new Prismark::Pass(Prismark::kPassNormal);
    Prismark::Pass* soft = new Prismark::Pass(Prismark::kPassNormal);
    // Set before the pass is added; the other pass keeps the default and must stay allowed
    // whatever the setting is.
    soft->requiresSoftVegetation = true;
    shader->GetSubShader(0).AddPass(plain);
    shader->GetSubShader(0).AddPass(soft);

    EXPECT_FALSE(GetSoftVegetationEnabled()); // no quality settings
    // Indices follow the order of the AddPass calls: 0 is the plain pass, 1 the one that needs
    // soft vegetation.
    EXPECT_TRUE(IsPassAllowedBySoftVegetation(0, shader.get()));
    EXPECT_FALSE(IsPassAllowedBySoftVegetation(1, shader.get()));

    ObjectPtr<QualitySettings> quality = MakeObject<QualitySettings>();
    SetManagerBySlot(kQualitySettingsSlot, quality.get());
    quality->GetCurrentForEditing().softVegetation = true;
    // The setting is read at the time of the call: changing the flag takes effect without
    // registering the manager again.
    EXPECT_TRUE(GetSoftVegetationEnabled());
    EXPECT_TRUE(IsPassAllowedBySoftVegetation(1, shader.get()));
    quality->GetCurrentForEditing().softVegetation = false;
    EXPECT_FALSE(IsPassAllowedBySoftVegetation(1, shader.get()));
    // The slot is emptied while `quality` still holds the object, so it does not keep a pointer to
    // something released.
    SetManagerBySlot(kQualitySettingsSlot, nullptr);
}

TEST(RendererLighting, WorldMatrixGoesToTheCurrentDevice)
{
    ScopedCurrentTestDevice device;
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(1, 2, 3));
    ApplyWorldMatrixAndType(matrix, TransformType(1));
    // Read back from the device to show that the call sets its world matrix, with a small
    // tolerance for rounding.
    EXPECT_TRUE(MatricesNearlyEqual(device->GetWorldMatrix(), matrix, 1e-6f));
}
} // namespace

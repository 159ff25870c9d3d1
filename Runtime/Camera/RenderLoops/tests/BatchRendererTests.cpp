/*
 * Tests how draws are gathered into batches and how per-object shader values reach the device,
 * using a test device and renderers that log each draw as text. Objects go in through Add and come
 * out at Flush, or earlier when a tracker has to change a value that pending instances still
 * depend on. The trackers and the fade function are checked through the device's built-in values
 * and the keyword mask. The last test needs no device, since it only compares the keys that decide
 * whether neighbouring nodes share state.
 */
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/tests/BatchTestRenderer.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
// The index starts at -1, so an unknown name fails the expectation and yields a default vector
// instead of reading outside the table.
Vector4f BatchTestBuiltinVector(const char* name)
{
    int index = -1;
    EXPECT_TRUE(GetBuiltinVectorIndex(name, &index)) << name;
    return index >= 0 ? GetGfxDevice().GetBuiltinValues().vectors[index] : Vector4f();
}

// Compares exactly, without a tolerance, so expected values must be representable or computed the
// same way as the tested code does. Infinities compare equal here too.
void ExpectBatchVector(const char* name, const Vector4f& expected)
{
    const Vector4f actual = BatchTestBuiltinVector(name);
    EXPECT_EQ(actual.x, expected.x) << name;
    EXPECT_EQ(actual.y, expected.y) << name;
    EXPECT_EQ(actual.z, expected.z) << name;
    EXPECT_EQ(actual.w, expected.w) << name;
}
} // namespace

TEST(BatchRenderer, CollectsRunsOfOnePassAndKind)
{
    ScopedCurrentTestDevice device;
    // These two passes have the same default contents and differ only as objects, so the "pass
    // changes" case shows that a run is split by the identity of the pass, not by its settings.
    ShaderChannelBindings batchingPass;
    ShaderChannelBindings otherPass;
    ShaderChannelBindings plainPass;
    // Clears the batching bit that a default pass carries; without this line the pass would batch
    // like the other two.
    plainPass.passFlags = 0;

    struct Step
    {
        int renderer; // 0, 1 mesh renderers; 2 a sprite renderer; 3 a mesh renderer that cannot batch;
                      // 4, 5 one-frame renderers; 6, 7 one-frame renderers of a kind that batches
        const ShaderChannelBindings* pass;
    };

    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        // A batch is logged once, under the name of the renderer of its first instance, and a
        // single draw under its own. In the last case 6 is followed by the plain 4 and so is drawn
        // alone, then 7 and 6 form a run that is logged as "i" because 7 came first.
        std::vector<std::string> expected;
    };

    const std::vector<Case> cases = {
        {"two batchable objects", {{0, &batchingPass}, {1, &batchingPass}}, {"a batch 2 dynamic 1"}},
        {"pass without the batching bit", {{0, &plainPass}, {1, &plainPass}}, {"a render 0", "b render 1"}},
        {"renderer kind changes", {{0, &batchingPass}, {2, &batchingPass}}, {"a render 0", "s render 2"}},
        {"one instance", {{0, &batchingPass}}, {"a render 0"}},
        {"pass changes", {{0, &batchingPass}, {1, &otherPass}}, {"a render 0", "b render 1"}},
        {"unbatchable renderer between",
         {{0, &batchingPass}, {3, &batchingPass}, {1, &batchingPass}},
         {"a render 0", "n render 3", "b render 1"}},
        {"one-frame renderers are drawn singly",
         {{4, &batchingPass}, {5, &batchingPass}},
         {"f render 4", "g render 5"}},
        {"one-frame renderers of a batching kind", {{6, &batchingPass}, {7, &batchingPass}}, {"h batch 2 dynamic 1"}},
        {"a plain one-frame renderer between them keeps its place",
         {{6, &batchingPass}, {4, &batchingPass}, {7, &batchingPass}, {6, &batchingPass}},
         {"h render 6", "f render 4", "i batch 2 dynamic 1"}},
    };

    for (const Case& c : cases)
    {
        // A fresh log for each case, declared ahead of the renderers that are given it, so that it
        // outlives them.
        std::vector<std::string> log;
        BatchTestRenderer renderers[8] = {
            BatchTestRenderer(kRendererMesh, true, "a", log),
            BatchTestRenderer(kRendererMesh, true, "b", log),
            BatchTestRenderer(kRendererSprite, true, "s", log),
            BatchTestRenderer(kRendererMesh, false, "n", log),
            BatchTestRenderer(kRendererIntermediate, true, "f", log),
            BatchTestRenderer(kRendererIntermediate, true, "g", log),
            BatchTestRenderer(kRendererBillboardTree, true, "h", log),
            BatchTestRenderer(kRendererBillboardTree, true, "i", log),
        };
        VisibleNode visible[8];
        for (int i = 0; i < 8; ++i)
        {
            visible[i].renderer = &renderers[i];
            visible[i].worldMatrix.SetTranslate(Vector3f(float(i), 0.0f, 0.0f));
        }
        ShaderKeywordState context;
        BatchRenderer batch;
        batch.Init(context);
        for (const Step& step : c.steps)
        {
            // The renderer's number is passed as the submesh index as well, which is why the
            // number in an expected line such as "b render 1" tells which object was drawn.
            batch.Add(renderers[step.renderer], visible[step.renderer], step.renderer, *step.pass);
        }
        // The last run stays pending until this call; the "one instance" case would log nothing
        // without it.
        batch.Flush();
        EXPECT_EQ(log, c.expected) << c.name;
        EXPECT_EQ(batch.GetPendingCount(), 0) << c.name;
    }
}

// A lone instance takes the single-draw path and leaves its matrix on the device, while a batch
// hands the matrices over in its instance entries.
TEST(BatchRenderer, SingleDrawsSetTheirWorldMatrixAndBatchesCarryTheirInstances)
{
    ScopedCurrentTestDevice device;
    std::vector<std::string> log;
    BatchTestRenderer first(kRendererMesh, true, "a", log);
    BatchTestRenderer second(kRendererMesh, true, "b", log);
    VisibleNode visible[2];
    visible[0].renderer = &first;
    visible[0].worldMatrix.SetTranslate(Vector3f(3.0f, 0.0f, 0.0f));
    visible[1].renderer = &second;
    visible[1].worldMatrix.SetTranslate(Vector3f(5.0f, 0.0f, 0.0f));
    // The matrix is a plain translation, so the odd negative scale expected at the end of the test
    // can only come from this transform type.
    visible[1].transformType = 4;
    ShaderChannelBindings pass;
    ShaderKeywordState context;
    BatchRenderer batch;
    batch.Init(context);

    batch.Add(first, visible[0], 7, pass);
    batch.Flush();
    EXPECT_EQ(device->GetWorldMatrix().GetPosition().x, 3.0f);

    batch.Add(first, visible[0], 1, pass);
    batch.Add(second, visible[1], 2, pass);
    batch.Flush();
    // The whole batch goes to the renderer of the first instance, so both entries are looked for
    // in `first`. The assertions stop the test before an empty list could be indexed.
    ASSERT_EQ(first.batches.size(), 1u);
    ASSERT_EQ(first.batches[0].size(), 2u);
    EXPECT_EQ(first.batches[0][1].submeshIndex, 2);
    EXPECT_EQ(first.batches[0][1].transformType, 4);
    EXPECT_EQ(first.batches[0][1].worldMatrix.GetPosition().x, 5.0f);
    // A renderer that is no component is named by its entry's source alone.
    EXPECT_EQ(first.batches[0][0].source, &first);
    EXPECT_EQ(first.batches[0][1].source, &second);
    EXPECT_EQ(first.batches[0][1].renderer, nullptr);

    // Pending per-object values reach the device before the next object.
    batch.GetPropertyBlock().AddPropertyFloat(FastPropertyName("_BatchTestValue"), 1.0f);
    // Drops the calls of the earlier draws, so that the count below covers RenderSingle alone.
    device->ClearCallLog();
    batch.RenderSingle(second, visible[1], 0, pass);
    EXPECT_EQ(device->CountCalls("ApplyShaderProperties"), 1);
    EXPECT_TRUE(batch.GetPropertyBlock().IsEmpty());
    EXPECT_TRUE(device->GetOddNegativeScale());
}

TEST(BatchRenderer, TrackersWriteBuiltinValuesAndFlushFirst)
{
    ScopedCurrentTestDevice device;
    ShaderKeywordState context;
    BatchRenderer batch;
    batch.Init(context);

    // Constructing the tracker already writes defaults, so objects drawn before any Set have
    // defined values: all zero except the w of "vorla_SHC", which is 1.
    SphericalHarmonicsTracker sh(batch);
    ExpectBatchVector("vorla_SHC", Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
    ExpectBatchVector("vorla_SHAr", Vector4f(0.0f, 0.0f, 0.0f, 0.0f));

    float c[kSphericalHarmonicsCoefficientCount];
    for (int i = 0; i < kSphericalHarmonicsCoefficientCount; ++i)
    {
        // Every coefficient gets a different value, so a swapped index shows up. The colour
        // channels lie 9 apart: "vorla_SHAr" becomes (4, 2, 3, 1 - 7 = -6), and the z of
        // "vorla_SHBb" is 3 * 25 = 75.
        c[i] = float(i + 1);
    }
    // A pending instance is drawn before the values change.
    std::vector<std::string> log;
    BatchTestRenderer renderer(kRendererMesh, true, "a", log);
    VisibleNode visible;
    visible.renderer = &renderer;
    ShaderChannelBindings pass;
    batch.Add(renderer, visible, 0, pass);
    sh.Set(c);
    EXPECT_EQ(log, std::vector<std::string>{"a render 0"});
    ExpectBatchVector("vorla_SHAr", Vector4f(c[3], c[1], c[2], c[0] - c[6]));
    ExpectBatchVector("vorla_SHAg", Vector4f(c[12], c[10], c[11], c[9] - c[15]));
    ExpectBatchVector("vorla_SHBb", Vector4f(c[22], c[23], 3.0f * c[24], c[25]));
    ExpectBatchVector("vorla_SHC", Vector4f(c[8], c[17], c[26], 1.0f));
    // The new values are also queued in the property block, which the next draw applies.
    EXPECT_FALSE(batch.GetPropertyBlock().IsEmpty());

    // The same set again writes nothing and flushes nothing.
    batch.Add(renderer, visible, 1, pass);
    // Setting equal coefficients must leave the pending instance alone, or neighbouring objects
    // with the same lighting could not share a batch.
    sh.Set(c);
    EXPECT_EQ(batch.GetPendingCount(), 1);
    batch.Flush();

    BatchTestRenderer lightmapped(kRendererMesh, true, "l", log);
    lightmapped.SetLightmap(0, Vector4f(2.0f, 3.0f, 0.5f, 0.25f));
    LightmapTracker lightmaps(batch);
    ExpectBatchVector("vorla_LightmapST", Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    // With 0 as second argument the renderer's own scale and offset are used; the non-zero 41
    // further down marks static batching and brings back the identity (1, 1, 0, 0).
    lightmaps.Set(lightmapped, 0);
    ExpectBatchVector("vorla_LightmapST", Vector4f(2.0f, 3.0f, 0.5f, 0.25f));
    // A statically batched renderer always gets the defaults.
    lightmaps.Set(lightmapped, 41);
    ExpectBatchVector("vorla_LightmapST", Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    ExpectBatchVector("vorla_DynamicLightmapST", Vector4f(1.0f, 1.0f, 0.0f, 0.0f));

    // The same choice, made by a flag and read straight from the device: false gives the
    // renderer's scale of 2, true the default of 1.
    SetVertexLitLightmapST(lightmapped, device.Get(), false);
    EXPECT_EQ(device->GetBuiltinValues().vectors[kBuiltinVectorLightmapST].x, 2.0f);
    SetVertexLitLightmapST(lightmapped, device.Get(), true);
    EXPECT_EQ(device->GetBuiltinValues().vectors[kBuiltinVectorLightmapST].x, 1.0f);
}

// The box is published as corners, centre minus and plus extents: in the first slot x runs from 1
// - 0.5 = 0.5 to 1.5 and z from 3 - 2 = 1 to 5. The blend factor travels in the w of the first
// slot's minimum corner, and the box projection switch in the w of the probe position.
TEST(BatchRenderer, TheProbeTrackerWritesEachSlotsBoxAndPosition)
{
    ScopedCurrentTestDevice device;
    ShaderKeywordState context;
    BatchRenderer batch;
    batch.Init(context);
    ReflectionProbeTracker tracker(batch);

    // A box-projected probe in the first slot; the second keeps the default's unbounded box.
    ReflectionProbeBlendInfo probes;
    probes.probes[0].boxCenter = Vector3f(1, 2, 3);
    probes.probes[0].boxExtents = Vector3f(0.5f, 1, 2);
    probes.probes[0].probePosition = Vector3f(4, 5, 6);
    probes.probes[0].boxProjection = 1.0f;
    probes.probes[0].hdrDecodeValues = Vector4f(2, 1, 0, 0);
    probes.blend = 0.25f;
    tracker.Set(probes);
    const float inf = std::numeric_limits<float>::infinity();
    ExpectBatchVector("vorla_SpecCube0_BoxMin", Vector4f(0.5f, 1, 1, 0.25f));
    ExpectBatchVector("vorla_SpecCube0_BoxMax", Vector4f(1.5f, 3, 5, 1));
    ExpectBatchVector("vorla_SpecCube0_ProbePosition", Vector4f(4, 5, 6, 1));
    ExpectBatchVector("vorla_SpecCube0_HDR", Vector4f(2, 1, 0, 0));
    ExpectBatchVector("vorla_SpecCube1_BoxMin", Vector4f(-inf, -inf, -inf, 1));
    ExpectBatchVector("vorla_SpecCube1_BoxMax", Vector4f(inf, inf, inf, 1));
    ExpectBatchVector("vorla_SpecCube1_ProbePosition", Vector4f(0, 0, 0, 0));

    // A change in the box alone is written too.
    probes.probes[1].boxCenter = Vector3f(0, 0, 0);
    probes.probes[1].boxExtents = Vector3f(1, 1, 1);
    tracker.Set(probes);
    ExpectBatchVector("vorla_SpecCube1_BoxMax", Vector4f(1, 1, 1, 1));
}

// The sign of the fade picks the keyword: negative for percentage, positive for crossfade, zero
// for neither. The device receives the magnitude, so -0.25 arrives as 0.25.
TEST(BatchRenderer, LODFadeSetsKeywordsAndTheDeviceValue)
{
    ScopedCurrentTestDevice device;
    ShaderKeywordState context;
    const int percentage = ShaderKeyword::Create("LOD_FADE_PERCENTAGE");
    const int crossfade = ShaderKeyword::Create("LOD_FADE_CROSSFADE");

    // Starts with the opposite keyword on, to show that setting one fade mode also switches the
    // other off; the two are never left enabled together.
    context.mask.Enable(crossfade);
    SetLODFade(device.Get(), context, -0.25f);
    EXPECT_TRUE(context.mask.IsEnabled(percentage));
    EXPECT_FALSE(context.mask.IsEnabled(crossfade));
    EXPECT_EQ(device->GetBuiltinValues().vectors[kBuiltinVectorLODFade].x, 0.25f);

    SetLODFade(device.Get(), context, 0.5f);
    EXPECT_TRUE(context.mask.IsEnabled(crossfade));
    EXPECT_FALSE(context.mask.IsEnabled(percentage));

    SetLODFade(device.Get(), context, 0.0f);
    EXPECT_FALSE(context.mask.IsEnabled(crossfade));
    EXPECT_FALSE(context.mask.IsEnabled(percentage));
}

TEST(RenderNodeBatchKey, DiffersByStateFadeAndLightmaps)
{
    // Made-up addresses that point to no material. They work only because the key compares the
    // pointers without following them.
    Material* const materialA = reinterpret_cast<Material*>(uintptr_t(0x1000));
    Material* const materialB = reinterpret_cast<Material*>(uintptr_t(0x2000));
    std::vector<std::string> log;
    BatchTestRenderer renderer(kRendererMesh, true, "a", log);

    struct Case
    {
        const char* name;
        Material* secondMaterial;
        // Also carries the flipped-winding flag, which shares this value with the subshader index
        // and must split a batch in the same way.
        uint16_t secondSubShader;
        float firstFade;
        float secondFade;
        // All bits set equals what the first node holds by default, as the "same state" case
        // shows, so only the last case differs in its lightmaps.
        uint32_t secondLightmaps;
        bool differs;
    };

    // Positive fades are compared in steps of a sixteenth: 0.30 * 16 = 4.8 and 0.31 * 16 = 4.96
    // both fall in step 4, while 0.32 * 16 = 5.12 falls in step 5. Negative fades are compared far
    // more finely: a gap of 0.0000002 still counts as equal, one of 0.0001 does not.
    const Case cases[] = {
        {"same state", materialA, 0, 0.0f, 0.0f, 0xFFFFFFFFu, false},
        {"other material", materialB, 0, 0.0f, 0.0f, 0xFFFFFFFFu, true},
        {"other subshader", materialA, 1, 0.0f, 0.0f, 0xFFFFFFFFu, true},
        {"flipped winding", materialA, kRenderNodeFlippedWinding, 0.0f, 0.0f, 0xFFFFFFFFu, true},
        {"cross-fades in one sixteenth", materialA, 0, 0.30f, 0.31f, 0xFFFFFFFFu, false},
        {"cross-fades in two sixteenths", materialA, 0, 0.30f, 0.32f, 0xFFFFFFFFu, true},
        {"fade signs differ", materialA, 0, 0.25f, -0.25f, 0xFFFFFFFFu, true},
        {"percentage fades differ", materialA, 0, -0.25f, -0.2500002f, 0xFFFFFFFFu, false},
        {"percentage fades differ more", materialA, 0, -0.25f, -0.2501f, 0xFFFFFFFFu, true},
        {"other lightmap", materialA, 0, 0.0f, 0.0f, 0xFFFF0003u, true},
    };
    for (const Case& c : cases)
    {
        VisibleNode visible[2];
        visible[0].renderer = &renderer;
        visible[0].lodFade = c.firstFade;
        visible[1].renderer = &renderer;
        visible[1].lodFade = c.secondFade;
        RenderNode first;
        first.material = materialA;
        first.subShaderIndex = 0;
        first.visibleNode = &visible[0];
        // Copying the first node leaves only the fields listed in the case to differ. The visible
        // node has to be replaced as well, since the fade is read through it and the second fade
        // would otherwise go unused.
        RenderNode second = first;
        second.material = c.secondMaterial;
        second.subShaderIndex = c.secondSubShader;
        second.visibleNode = &visible[1];
        second.lightmapIndices = c.secondLightmaps;
        EXPECT_EQ(RenderNodeBatchKey::Differs(MakeRenderNodeBatchKey(first), MakeRenderNodeBatchKey(second)), c.differs)
            << c.name;
    }

    // A node without a subshader or visible node can still be turned into a key, and its missing
    // subshader reads as -1.
    RenderNode unset;
    unset.material = materialA;
    EXPECT_EQ(MakeRenderNodeBatchKey(unset).subShaderIndex, -1);
    // A default key differs from that of a node with a material, so a loop that starts from a
    // default key sees a state change at its first such node.
    EXPECT_TRUE(RenderNodeBatchKey::Differs(RenderNodeBatchKey(), MakeRenderNodeBatchKey(unset)));
}

/*
 * Checks the building blocks of the forward and vertex-lit loops on hand-made data: choosing a
 * subshader, turning its passes into packed entries, sorting those entries, running callbacks
 * between queues, filling shadow values and comparing light blocks. The pass tests build a
 * subshader from short specs, append entries and compare them as text. The sort tests keep the
 * node keys in an array that the entries refer to by node index. Most cases sit in tables, where a
 * row differs from its neighbours in few inputs so that a failure points to one rule. The graphics
 * caps are process-wide state, so the test that edits them puts them back.
 */
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/RenderLoops/RenderLoopLightBlocks.h"
#include "Runtime/Camera/RenderLoops/RenderLoopPasses.h"
#include "Runtime/Camera/RenderLoops/RenderQueueCallbacks.h"
#include "Runtime/Camera/RenderLoops/ShadowReceiverValues.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/SubShader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Describes one pass of a test subshader. Its position in the vector becomes the pass index that
// the expected texts name.
struct PassSpec
{
    int32_t lightMode;
    bool softVegetation;
};

std::unique_ptr<Prismark::SubShader> MakeRenderLoopSubShader(const std::vector<PassSpec>& passes)
{
    auto subShader = std::make_unique<Prismark::SubShader>();
    for (const PassSpec& spec : passes)
    {
        // The pass is handed over to the subshader as a raw pointer, and nothing in these tests
        // deletes it. Passes are added in the order of the specs, which keeps indices and specs in
        // step.
        Prismark::Pass* pass = new Prismark::Pass(Prismark::kPassNormal);
        pass->lightMode = spec.lightMode;
        pass->requiresSoftVegetation = spec.softVegetation;
        subShader->AddPass(pass);
    }
    return subShader;
}

// Pass index and flags of each appended entry, as "index:first,multiple" texts.
std::string DescribeForwardEntries(const dynamic_array<ForwardPassEntry>& entries)
{
    std::string text;
    for (const ForwardPassEntry& entry : entries)
    {
        // The separator goes before each entry but the first, so an empty list gives an empty
        // text. Two kept passes read "0:fm 1:m", while a single one at index 2 reads "2:f".
        text += (text.empty() ? "" : " ") + std::to_string(entry.GetPassIndex()) + ":" +
                (entry.IsFirstPass() ? "f" : "") + (entry.HasMultiplePasses() ? "m" : "");
    }
    return text;
}

// Uses the same text format as the forward version, so the expected columns of both pass tables
// read alike.
std::string DescribeVertexLitEntries(const dynamic_array<VertexLitPassEntry>& entries)
{
    std::string text;
    for (const VertexLitPassEntry& entry : entries)
    {
        text += (text.empty() ? "" : " ") + std::to_string(entry.GetPassIndex()) + ":" +
                (entry.IsFirstPass() ? "f" : "") + (entry.HasMultiplePasses() ? "m" : "");
    }
    return text;
}
} // namespace

TEST(RenderLoopPasses, EntriesPackTheirFieldsAndReadThemBack)
{
    // 70000 does not fit in 16 bits, so a node index cut to that width would show up here.
    const ForwardPassEntry entry = ForwardPassEntry::Make(70000, 3, 5, true, true);
    // The node index fills bits 0 to 31, the pass index starts at bit 32 and the pass type at bit
    // 40. Bit 56 marks the first pass and bit 57 a node with multiple passes.
    EXPECT_EQ(entry.bits,
              uint64_t(70000) | (uint64_t(3) << 32) | (uint64_t(5) << 40) | (uint64_t(1) << 56) | (uint64_t(1) << 57));
    EXPECT_EQ(entry.GetNodeIndex(), 70000u);
    EXPECT_EQ(entry.GetPassIndex(), 3);
    EXPECT_EQ(entry.GetPassType(), 5);
    EXPECT_TRUE(entry.IsFirstPass());
    EXPECT_TRUE(entry.HasMultiplePasses());
    // Node and pass index with all their bits set must not spill into neighbouring fields: both
    // flags still have to read false.
    const ForwardPassEntry plain = ForwardPassEntry::Make(0xFFFFFFFFu, 255, 4, false, false);
    EXPECT_EQ(plain.GetNodeIndex(), 0xFFFFFFFFu);
    EXPECT_EQ(plain.GetPassIndex(), 255);
    EXPECT_FALSE(plain.IsFirstPass());
    EXPECT_FALSE(plain.HasMultiplePasses());

    const VertexLitPassEntry vertexLit = VertexLitPassEntry::Make(70000, 3, true, false);
    EXPECT_EQ(vertexLit.nodeIndex, 70000u);
    // The pass index sits in the low bits, with the first-pass flag at bit 16 and the
    // multiple-passes flag at bit 17, so pass 3 as a first pass gives 65536 + 3 = 65539.
    EXPECT_EQ(vertexLit.flags, 3u | (1u << 16));
    EXPECT_EQ(VertexLitPassEntry::Make(1, 2, false, true).flags, 2u | (1u << 17));
}

// Each case: two nodes differing in some keys, the pass flags of their entries, and whether the
// first sorts before the second in the four orders (forward opaque, forward transparent,
// vertex-lit opaque, vertex-lit transparent).
TEST(RenderLoopPasses, SortOrdersDecideByTheirKeysInTurn)
{
    // `a` belongs to node 0 and `b` to node 1. The four results at the end say whether a sorts
    // before b, and the loop expects the opposite answer for the swapped pair.
    struct Case
    {
        const char* name;
        RenderNodeSortKey a;
        RenderNodeSortKey b;
        bool firstA, firstB;
        int32_t passA, passB;
        bool forwardOpaque, forwardTransparent, vertexOpaque, vertexTransparent;
    };

    RenderNodeSortKey base;
    base.queue = 2000;
    base.sortDistance = -4.0f;
    // Copies the base key and applies one edit, so two keys of a case agree in whatever neither
    // edit touches and the named difference decides.
    auto with = [&base](auto edit)
    {
        RenderNodeSortKey key = base;
        edit(key);
        return key;
    };
    const Case cases[] = {
        {"layering key before queue and distance",
         with(
             [](RenderNodeSortKey& k)
             {
                 // Queue 1000 against 0 would put b first, yet the four orders put a first because
                 // layering key 1 is below 2.
                 k.layeringKey = 1;
                 k.queue = 1000;
                 k.sortDistance = -100.0f;
             }),
         with(
             [](RenderNodeSortKey& k)
             {
                 k.layeringKey = 2;
                 k.queue = 0;
             }),
         true, true, 0, 0, true, true, true, true},
        {"queue before distance", with([](RenderNodeSortKey& k) { k.queue = 1999; }),
         with([](RenderNodeSortKey& k) { k.sortDistance = -100.0f; }), true, true, 0, 0, true, true, true, true},
        // Same queue and layer: transparent draws farther (smaller sort distance) first; opaque
        // nearer first when the material state is equal (same distance bucket here).
        {"distance", with([](RenderNodeSortKey& k) { k.sortDistance = -5.0f; }),
         with([](RenderNodeSortKey& k) { k.sortDistance = -4.5f; }), true, true, 0, 0, false, true, false, true},
        {"first-pass entries first in opaque lists; distance first in transparent ones",
         with([](RenderNodeSortKey& k) { k.sortDistance = -5.0f; }), base, false, true, 0, 0, false, true, false, true},
        {"the distance bucket before material state",
         with(
             [](RenderNodeSortKey& k)
             {
                 // The opaque orders take the near node at -1 first although its material ID 9 is
                 // above 1, because the bucket is compared earlier. The transparent orders take
                 // the node at -100 first.
                 k.sortDistance = -1.0f;
                 k.materialID = 9;
             }),
         with(
             [](RenderNodeSortKey& k)
             {
                 k.sortDistance = -100.0f;
                 k.materialID = 1;
             }),
         true, true, 0, 0, true, false, true, false},
        {"lightmap indices ascending", with([](RenderNodeSortKey& k) { k.lightmapIndices = 0xFFFF0001u; }),
         with([](RenderNodeSortKey& k) { k.lightmapIndices = 0xFFFF0002u; }), true, true, 0, 0, true, true, true, true},
        // The real-time index only takes part in the forward orders.
        {"the real-time lightmap index", with([](RenderNodeSortKey& k) { k.lightmapIndices = 0x00020001u; }),
         with(
             [](RenderNodeSortKey& k)
             {
                 // The low halves of the indices are equal and the high halves are 2 and 1, which
                 // puts b first in the forward orders. The material ID of -1 puts b first as well
                 // where the high half is left out.
                 k.lightmapIndices = 0x00010001u;
                 k.materialID = -1;
             }),
         true, true, 0, 0, false, false, false, false},
        {"static-batch key: descending forward, ascending vertex-lit",
         with([](RenderNodeSortKey& k) { k.staticBatchKey = 5; }),
         with([](RenderNodeSortKey& k) { k.staticBatchKey = 7; }), true, true, 0, 0, false, false, true, true},
        {"shader before material in forward lists",
         with(
             [](RenderNodeSortKey& k)
             {
                 // Forward orders follow shader 1 before 2. Vertex-lit orders follow the material
                 // instead, 1 before 9, so there b comes first.
                 k.shaderID = 1;
                 k.materialID = 9;
             }),
         with(
             [](RenderNodeSortKey& k)
             {
                 k.shaderID = 2;
                 k.materialID = 1;
             }),
         true, true, 0, 0, true, true, false, false},
        {"pass index before distance in opaque lists", with([](RenderNodeSortKey& k) { k.sortDistance = -5.0f; }), base,
         true, true, 0, 1, true, true, true, true},
        {"distance sorting order", with([](RenderNodeSortKey& k) { k.distanceSortingOrder = 1; }), base, true, true, 0,
         0, true, false, true, false},
        {"material slot in transparent lists",
         with(
             [](RenderNodeSortKey& k)
             {
                 // Slot and material ID pull in opposite directions: the opaque orders go by
                 // material, 1 before 2, and the transparent ones by slot, 0 before 1.
                 k.materialIndex = 1;
                 k.materialID = 1;
             }),
         with(
             [](RenderNodeSortKey& k)
             {
                 k.materialIndex = 0;
                 k.materialID = 2;
             }),
         true, true, 0, 0, true, false, true, false},
        {"ties end in the node index", base, base, true, true, 0, 0, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The comparators look up keys by the node index stored in an entry, so the order here
        // must match the indices 0 and 1 passed to Make below.
        const RenderNodeSortKey keys[2] = {c.a, c.b};
        // An entry that is not a first pass implies a node with several passes, so the
        // multiple-passes flag is set to the opposite of the first-pass flag. The pass type is the
        // same on both sides and cannot decide.
        const ForwardPassEntry fa = ForwardPassEntry::Make(0, c.passA, 4, c.firstA, !c.firstA);
        const ForwardPassEntry fb = ForwardPassEntry::Make(1, c.passB, 4, c.firstB, !c.firstB);
        const VertexLitPassEntry va = VertexLitPassEntry::Make(0, c.passA, c.firstA, !c.firstA);
        const VertexLitPassEntry vb = VertexLitPassEntry::Make(1, c.passB, c.firstB, !c.firstB);
        EXPECT_EQ(ForwardOpaqueLess(fa, fb, keys), c.forwardOpaque);
        // Exactly one direction may hold. A comparator that answered true both ways would break
        // the strict ordering a sort relies on, and one that answered false both ways would leave
        // the order of equal nodes open. Identical keys are settled by node 0 before node 1.
        EXPECT_EQ(ForwardOpaqueLess(fb, fa, keys), !c.forwardOpaque);
        EXPECT_EQ(ForwardTransparentLess(fa, fb, keys), c.forwardTransparent);
        EXPECT_EQ(ForwardTransparentLess(fb, fa, keys), !c.forwardTransparent);
        EXPECT_EQ(VertexLitOpaqueLess(va, vb, keys), c.vertexOpaque);
        EXPECT_EQ(VertexLitOpaqueLess(vb, va, keys), !c.vertexOpaque);
        EXPECT_EQ(VertexLitTransparentLess(va, vb, keys), c.vertexTransparent);
        EXPECT_EQ(VertexLitTransparentLess(vb, va, keys), !c.vertexTransparent);
    }
}

TEST(RenderLoopPasses, SortsPutTransparentNodesFarthestFirstAndOpaqueNearestFirst)
{
    // Only the distances are set, so the other key fields keep equal defaults and cannot influence
    // the result.
    RenderNodeSortKey keys[3];
    keys[0].sortDistance = -9.0f;
    keys[1].sortDistance = -1.0f;
    keys[2].sortDistance = -4.0f;
    dynamic_array<ForwardPassEntry> entries;
    for (uint32_t i = 0; i < 3; ++i)
    {
        entries.push_back(ForwardPassEntry::Make(i, 0, 0, true, false));
    }
    // The last argument picks the opaque order when true. Here it is false, so distances run -9,
    // -4, -1, which is nodes 0, 2, 1.
    SortForwardPassEntries(entries, keys, false);
    EXPECT_EQ(entries[0].GetNodeIndex(), 0u);
    EXPECT_EQ(entries[1].GetNodeIndex(), 2u);
    EXPECT_EQ(entries[2].GetNodeIndex(), 1u);
    // -9 and -4 share a distance bucket, -1 does not: the bucket orders first.
    dynamic_array<VertexLitPassEntry> vertexLit;
    for (uint32_t i = 0; i < 3; ++i)
    {
        vertexLit.push_back(VertexLitPassEntry::Make(i, 0, true, false));
    }
    // Within the shared bucket the remaining keys are equal until distance, where nearer goes
    // first, so -4 (node 2) precedes -9 (node 0).
    SortVertexLitPassEntries(vertexLit, keys, true);
    EXPECT_EQ(vertexLit[0].nodeIndex, 1u);
    EXPECT_EQ(vertexLit[1].nodeIndex, 2u);
    EXPECT_EQ(vertexLit[2].nodeIndex, 0u);
}

// The filter decides which passes of a subshader become entries. The first one kept gets the
// first-pass flag whatever its index, and the multiple-passes flag appears on the kept entries
// when there is more than one.
TEST(RenderLoopPasses, ForwardPassFilterKeepsTheDrawnTypes)
{
    using namespace Prismark;

    struct Case
    {
        const char* name;
        std::vector<PassSpec> passes;
        ForwardPassFilter filter;
        const char* expected;
    };

    // Two additive lights still give one entry for the additive pass, "0:fm 1:m"; the count only
    // decides whether that pass is kept, not how many entries it gets.
    ForwardPassFilter twoLights;
    twoLights.additiveLightCount = 2;
    twoLights.softVegetation = true;
    ForwardPassFilter noLights;
    noLights.softVegetation = true;
    ForwardPassFilter vertexLitLightmapped;
    vertexLitLightmapped.usesVertexLights = true;
    vertexLitLightmapped.lightmapped = true;
    // Copied from the lightmapped filter and changed in one flag, so the move from pass 1 to pass
    // 2 in the table comes from RGBM alone.
    ForwardPassFilter vertexLitRGBM = vertexLitLightmapped;
    vertexLitRGBM.rgbmLightmaps = true;
    ForwardPassFilter vertexLitPlain;
    vertexLitPlain.usesVertexLights = true;
    const Case cases[] = {
        {"base and additive with two lights",
         {{kLightModeForwardBase, false}, {kLightModeForwardAdd, false}},
         twoLights,
         "0:fm 1:m"},
        {"no additive entry without additive lights",
         {{kLightModeForwardBase, false}, {kLightModeForwardAdd, false}},
         noLights,
         "0:f"},
        {"vertex-lit and other passes are not forward passes",
         {{kLightModeVertex, false},
          {kLightModeShadowCaster, false},
          {kLightModeAlways, false},
          {kLightModePrepassBase, false}},
         twoLights,
         "2:f"},
        {"soft vegetation off skips a pass that requires it",
         {{kLightModeForwardBase, true}, {kLightModeAlways, false}},
         ForwardPassFilter{},
         "1:f"},
        {"lightmapped vertex lights draw VERTEXLM, never VERTEX",
         {{kLightModeVertex, false}, {kLightModeVertexLM, false}, {kLightModeVertexLMRGBM, false}},
         vertexLitLightmapped,
         "1:f"},
        {"RGBM lightmaps draw VERTEXLMRGBM",
         {{kLightModeVertex, false}, {kLightModeVertexLM, false}, {kLightModeVertexLMRGBM, false}},
         vertexLitRGBM,
         "2:f"},
        {"more than two suitable passes all get bit 57",
         {{kLightModeAlways, false}, {kLightModeVertex, false}, {kLightModeAlways, false}},
         vertexLitPlain,
         "0:fm 1:m 2:m"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<SubShader> subShader = MakeRenderLoopSubShader(c.passes);
        dynamic_array<ForwardPassEntry> entries;
        // Node index 7 is an arbitrary nonzero value, so an entry that failed to carry it would be
        // noticed below.
        AppendForwardPassEntries(*subShader, 7, c.filter, entries);
        EXPECT_EQ(DescribeForwardEntries(entries), c.expected);
        for (const ForwardPassEntry& entry : entries)
        {
            EXPECT_EQ(entry.GetNodeIndex(), 7u);
            // The pass index refers to the position in the subshader, not among the kept passes,
            // so it can index the specs directly. The stored type must be that pass's light mode.
            EXPECT_EQ(entry.GetPassType(), c.passes[size_t(entry.GetPassIndex())].lightMode);
        }
    }
}

TEST(RenderLoopPasses, VertexLitPassChoiceFollowsLightmapsRGBMAndSoftVegetation)
{
    using namespace Prismark;

    struct Case
    {
        const char* name;
        std::vector<PassSpec> passes;
        bool lightmapped, rgbm, softVegetation;
        const char* expected;
    };

    // Has the three vertex-lit variants at indices 0, 1 and 2, so the index in the expected text
    // tells which variant was chosen. Exactly one is drawn for each combination of lightmap flags
    // tried.
    const std::vector<PassSpec> full = {
        {kLightModeVertex, false}, {kLightModeVertexLM, false}, {kLightModeVertexLMRGBM, false}};
    const Case cases[] = {
        {"lightmapped: VERTEXLM", full, true, false, false, "1:f"},
        {"lightmapped with RGBM: VERTEXLMRGBM", full, true, true, false, "2:f"},
        {"not lightmapped: VERTEX", full, false, false, false, "0:f"},
        {"no lightmaps on a VERTEXLM-only subshader: only ALWAYS",
         {{kLightModeVertexLM, false}, {kLightModeAlways, false}},
         false,
         false,
         false,
         "1:f"},
        {"soft vegetation off skips its pass",
         {{kLightModeVertex, true}, {kLightModeAlways, false}},
         false,
         false,
         false,
         "1:f"},
        {"soft vegetation on keeps it",
         {{kLightModeVertex, true}, {kLightModeAlways, false}},
         false,
         false,
         true,
         "0:fm 1:m"},
        {"forward passes are never drawn", {{kLightModeForwardBase, false}}, false, false, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<SubShader> subShader = MakeRenderLoopSubShader(c.passes);
        dynamic_array<VertexLitPassEntry> entries;
        // The flags are passed one by one here instead of in a filter struct, in the order
        // lightmapped, RGBM, soft vegetation.
        AppendVertexLitPassEntries(*subShader, 3, c.lightmapped, c.rgbm, c.softVegetation, entries);
        EXPECT_EQ(DescribeVertexLitEntries(entries), c.expected);
    }
}

TEST(RenderLoopPasses, RGBMLightmapsNeedTheFlagAndThreeTextureUnits)
{
    GfxDeviceCaps& caps = GetGraphicsCaps();
    // The caps are shared by the whole process and changed through the reference, so a full copy
    // is kept. The expectations below do not end the test on failure, so the restoring line is
    // still reached.
    const GfxDeviceCaps saved = caps;
    caps.hasRGBMLightmaps = 0;
    // Plenty of units with the flag off must fail, which shows that the units alone are not
    // enough. The later value of 2 shows the same for the flag.
    caps.maxTexUnits = 4;
    EXPECT_FALSE(RGBMLightmapsInUse());
    caps.hasRGBMLightmaps = 1;
    EXPECT_TRUE(RGBMLightmapsInUse());
    caps.maxTexUnits = 2;
    EXPECT_FALSE(RGBMLightmapsInUse());
    caps = saved;
}

TEST(RenderLoopPasses, SubShaderChoiceFallsBackToVertexLit)
{
    Prismark::RuntimeShader shader;
    // Starts as true so that the first choice, which finds a forward subshader, can be seen
    // clearing it.
    bool vertexLights = true;
    // Each light mode group holds the index of its subshader, or -1 for none. Three different
    // indices make the chosen group visible in the result.
    shader.renderPathSubShaders[Prismark::kLightModeGroupForward] = 2;
    shader.renderPathSubShaders[Prismark::kLightModeGroupVertex] = 0;
    shader.renderPathSubShaders[Prismark::kLightModeGroupVertexLightmapped] = 1;
    EXPECT_EQ(ChooseForwardSubShader(shader, true, vertexLights), 2);
    EXPECT_FALSE(vertexLights);
    // Without a forward subshader the choice falls back to the vertex groups and reports this
    // through the flag: lightmapped objects get 1, others 0.
    shader.renderPathSubShaders[Prismark::kLightModeGroupForward] = -1;
    EXPECT_EQ(ChooseForwardSubShader(shader, true, vertexLights), 1);
    EXPECT_TRUE(vertexLights);
    EXPECT_EQ(ChooseForwardSubShader(shader, false, vertexLights), 0);
    EXPECT_TRUE(vertexLights);
    // An object without lightmaps does not borrow the lightmapped subshader, which is still at
    // index 1. The result is -1, and the flag goes back to false because nothing was found.
    shader.renderPathSubShaders[Prismark::kLightModeGroupVertex] = -1;
    EXPECT_EQ(ChooseForwardSubShader(shader, false, vertexLights), -1);
    EXPECT_FALSE(vertexLights);
    // The vertex-lit choice follows the same two groups but has no forward step, and so no flag to
    // report.
    EXPECT_EQ(ChooseVertexLitSubShader(shader, true), 1);
    EXPECT_EQ(ChooseVertexLitSubShader(shader, false), -1);
}

TEST(RenderLoopPasses, DisableBatchingTagValues)
{
    Prismark::RuntimeShader shader;
    // A shader without the tag keeps batching even in the middle of a fade.
    EXPECT_FALSE(ShaderDisablesBatching(shader, 0.5f));
    shader.disableBatching = Prismark::kDisableBatchingAlways;
    EXPECT_TRUE(ShaderDisablesBatching(shader, 0.0f));
    shader.disableBatching = Prismark::kDisableBatchingWhenLODFading;
    EXPECT_FALSE(ShaderDisablesBatching(shader, 0.0f));
    // A fade counts as active when it is not zero, so a negative value disables batching too.
    EXPECT_TRUE(ShaderDisablesBatching(shader, -0.25f));
}

TEST(RenderLoopPasses, ShadowReceiverValuesOfAMapAndAPointLight)
{
    BuiltinShaderValues values;
    ShadowReceiverSetup setup;
    // Width and height differ so that swapped axes would show in the offsets.
    setup.mapWidth = 512;
    setup.mapHeight = 256;
    setup.pointLight = true;
    setup.lightPosition = Vector3f(1.0f, 2.0f, 3.0f);
    setup.lightRange = 4.0f;
    setup.shadowData = ComputeLightShadowData(0.75f, 100.0f, 50.0f, 10.0f);
    setup.worldToShadow.SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    SetShadowReceiverValues(values, setup);

    // Looks values up by shader property name, so a name absent from the built-in table fails
    // along with a wrong value.
    auto vector = [&values](const char* name)
    {
        int index = -1;
        EXPECT_TRUE(GetBuiltinVectorIndex(name, &index)) << name;
        return values.vectors[index];
    };
    // Half a texel in each direction: 0.5 / 512 = 0.0009765625 and 0.5 / 256 = 0.001953125. The
    // four offsets are the sign combinations of this pair, with x changing fastest.
    const float e = 0.5f / 512.0f;
    const float g = 0.5f / 256.0f;
    EXPECT_EQ(vector("_ShadowOffsets0"), Vector4f(-e, -g, 0.0f, 0.0f));
    EXPECT_EQ(vector("_ShadowOffsets1"), Vector4f(e, -g, 0.0f, 0.0f));
    EXPECT_EQ(vector("_ShadowOffsets2"), Vector4f(-e, g, 0.0f, 0.0f));
    EXPECT_EQ(vector("_ShadowOffsets3"), Vector4f(e, g, 0.0f, 0.0f));
    // The fourth component is the reciprocal of the range, 1 / 4 = 0.25, not the range itself.
    EXPECT_EQ(vector("_LightPositionRange"), Vector4f(1.0f, 2.0f, 3.0f, 0.25f));
    // The first component is 1 - 0.75 = 0.25 and the third 1 / 10 = 0.1. The same vector is
    // expected under two names.
    const Vector4f data(0.25f, 2.0f, 0.1f, 0.0f);
    EXPECT_EQ(vector("_LightShadowData"), data);
    EXPECT_EQ(vector("vorla_LightmapFade"), data);
    int matrix = -1;
    // A fatal check, because the index is used to read the array on the next line.
    ASSERT_TRUE(GetBuiltinMatrixIndex("_World2Shadow", &matrix));
    EXPECT_EQ(values.matrices[matrix].Get(0, 0), 2.0f);

    // A last argument of 0 means no fade: the second component becomes infinite, the third stays 0
    // instead of being a division by zero, and the fourth changes from 0 to 1.
    const Vector4f noFade = ComputeLightShadowData(0.5f, 100.0f, 50.0f, 0.0f);
    EXPECT_EQ(noFade.x, 0.5f);
    EXPECT_TRUE(std::isinf(noFade.y));
    EXPECT_EQ(noFade.z, 0.0f);
    EXPECT_EQ(noFade.w, 1.0f);
}

namespace
{
// Writes its name to the log instead of drawing, so callbacks and nodes appear in one sequence. It
// keeps a reference to the log, which therefore has to outlive it.
class RenderLoopTestRenderable final : public Renderable
{
public:
    RenderLoopTestRenderable(std::vector<std::string>& log, std::string name)
        : m_Log(log)
        , m_Name(std::move(name))
    {
    }

    void Render(const CullResults&, const ShaderKeywordState&) override { m_Log.push_back(m_Name); }

private:
    std::vector<std::string>& m_Log;
    std::string m_Name;
};

// Walks the queues of an opaque run and a transparent run as the loops do, logging the nodes and
// the callbacks in the order they run.
std::vector<std::string> RunRenderLoopQueues(const RenderManager::RenderableMap& map,
                                             const std::vector<int32_t>& opaque,
                                             const std::vector<int32_t>& transparent, std::vector<std::string>& log)
{
    const CullResults results;
    const ShaderKeywordState keywords;

    // The two runs meet at 2501: the first covers the opaque queues below it and the second starts
    // there.
    const struct
    {
        const std::vector<int32_t>& queues;
        int32_t start, end;
    } runs[] = {{opaque, 0, 2501}, {transparent, 2501, 5000}};

    for (const auto& run : runs)
    {
        // Each run gets its own callbacks object over the same map, so what the opaque run has
        // passed does not carry over by way of this object.
        RenderQueueCallbacks callbacks(map, results, keywords, false);
        int32_t current = run.start;
        for (const int32_t queue : run.queues)
        {
            // Callbacks are run only when the queue rises, so nodes sharing a queue do not trigger
            // them again. The queues of a run must be in ascending order for this to work.
            if (queue > current)
            {
                // Comes before the node is logged, so a callback registered at 3000 runs ahead of
                // the first node of queue 3000.
                callbacks.RunUpTo(queue);
                current = queue;
            }
            log.push_back("node " + std::to_string(queue));
        }
        // Runs the callbacks of this range that no node's queue reached. Without it, a callback at
        // 3000 would be lost when the last node is at 2600.
        callbacks.Finish(run.start, run.end);
    }
    return log;
}
} // namespace

TEST(RenderLoopPasses, QueueCallbacksRunAsTheirQueueIsReached)
{
    std::vector<std::string> log;
    RenderLoopTestRenderable at3000(log, "cb 3000");
    RenderLoopTestRenderable at5000(log, "cb 5000");
    RenderManager::RenderableMap map;
    map.emplace(3000, &at3000);
    map.emplace(5000, &at5000);

    // The highest node is at 3100, so the callback at 5000 is left to Finish, which does not run
    // it: the end of the range is exclusive.
    RunRenderLoopQueues(map, {2000, 2450}, {2600, 3000, 3100}, log);
    EXPECT_EQ(log,
              (std::vector<std::string>{"node 2000", "node 2450", "node 2600", "cb 3000", "node 3000", "node 3100"}));

    log.clear();
    RunRenderLoopQueues(map, {2000}, {2600}, log);
    EXPECT_EQ(log, (std::vector<std::string>{"node 2000", "node 2600", "cb 3000"}));

    log.clear();
    // Here a node at 5000 reaches that queue, so RunUpTo runs the callback even though Finish
    // would leave it out.
    RunRenderLoopQueues(map, {2000}, {3000, 5000}, log);
    EXPECT_EQ(log, (std::vector<std::string>{"node 2000", "cb 3000", "node 3000", "cb 5000", "node 5000"}));

    // Skipping runs nothing.
    log.clear();
    const CullResults results;
    const ShaderKeywordState keywords;
    RenderQueueCallbacks skipped(map, results, keywords, true);
    // 6000 is beyond both registered keys, so either call would log callbacks if skipping were
    // off.
    skipped.RunUpTo(6000);
    skipped.Finish(0, 6000);
    EXPECT_TRUE(log.empty());
}

TEST(RenderLoopPasses, LightBlocksMatchOnTheirLightsAndFades)
{
    // The lights are never filled in; the matching tests tell them apart by address.
    ActiveLight lights[3];
    ForwardLightBlocks blocks;
    blocks.Reserve(2, 2);
    // A block remembers where its lights start in the shared list, taken from the list's size when
    // it is added. Its lights must therefore be pushed before the next AddBlock; the second block
    // starts at 2 because the first pushed two.
    const uint32_t first = blocks.AddBlock();
    blocks.GetLightList().push_back(&lights[0]);
    blocks.GetLightList().push_back(&lights[1]);
    // One additive and one vertex light account for the two pointers just pushed. The main light
    // is kept in the block itself, outside the list.
    blocks.GetBlock(first).additiveLightCount = 1;
    blocks.GetBlock(first).vertexLightCount = 1;
    blocks.GetBlock(first).mainLight = &lights[2];
    const uint32_t second = blocks.AddBlock();
    EXPECT_EQ(blocks.GetBlock(second).firstLight, 2u);
    blocks.GetLightList().push_back(&lights[0]);
    blocks.GetLightList().push_back(&lights[1]);
    // This reference is taken after the last AddBlock, because adding a block could move the
    // storage. The first block is reached by index for the same reason.
    ForwardLightBlock& b = blocks.GetBlock(second);
    b.additiveLightCount = 1;
    b.vertexLightCount = 1;
    b.mainLight = &lights[2];
    // Off by about 5e-7 from the value the first block has kept since it was added, which must
    // still count as equal; 0.5 below must not.
    b.lastAdditiveLightFade = 1.0f + 5e-7f;
    auto match = [&blocks, first, second]
    {
        return ForwardLightBlocksMatch(blocks.GetBlock(first), blocks.GetLights(blocks.GetBlock(first)),
                                       blocks.GetBlock(second), blocks.GetLights(blocks.GetBlock(second)));
    };
    EXPECT_TRUE(match());
    b.lastAdditiveLightFade = 0.5f;
    EXPECT_FALSE(match());
    b.lastAdditiveLightFade = 1.0f;
    // Element 3 is the second block's second light, as its lights start at 2. Each change is
    // undone before the next one, so only one difference is in play at a time.
    blocks.GetLightList()[3] = &lights[2];
    EXPECT_FALSE(match());
    blocks.GetLightList()[3] = &lights[1];
    b.mainLight = nullptr;
    EXPECT_FALSE(match());

    VertexLightBlocks vertex;
    vertex.Reserve(2);
    const size_t reserved = vertex.GetCapacity();
    // Repeated pointers are fine here, since the blocks store them as given. The length of five
    // helps to push the storage past what was reserved.
    const ActiveLight* five[5] = {&lights[0], &lights[1], &lights[2], &lights[0], &lights[1]};
    const uint32_t v0 = vertex.AddBlock(five, 2);
    const uint32_t v1 = vertex.AddBlock(five, 5);
    const uint32_t v2 = vertex.AddBlock(five, 2);
    EXPECT_GT(vertex.GetCapacity(), reserved);
    EXPECT_EQ(vertex.GetCount(v1), 5);
    // Read after a further block was added and the storage had grown, so the block's contents must
    // have survived the move.
    EXPECT_EQ(vertex.GetLights(v1)[4], &lights[1]);
    EXPECT_TRUE(VertexLightBlocksMatch(vertex, v0, v2));
    // Block v1 begins with the same two lights as v0, so the differing counts alone have to make
    // them unequal.
    EXPECT_FALSE(VertexLightBlocksMatch(vertex, v0, v1));
    // Holds the same two lights in the other order, which must not match: the comparison goes
    // position by position, not by set.
    const ActiveLight* swapped[2] = {&lights[1], &lights[0]};
    EXPECT_FALSE(VertexLightBlocksMatch(vertex, v0, vertex.AddBlock(swapped, 2)));
}

/*
 * Turns render nodes into sorted (node, pass) entries for the forward and vertex-lit loops. A
 * subshader is chosen first, then the Append functions walk its passes and push one entry for each
 * that the filter accepts, and the Sort functions order the finished list. Entries carry only
 * indices and flags; the comparisons fetch the rest from a key array indexed by node, so that
 * array must cover every node index in the list before sorting starts. The two loops share the
 * ordering templates and differ only in the material-state comparison handed to them.
 */
#include "Runtime/Camera/RenderLoops/RenderLoopPasses.h"

#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/SubShader.h"

#include <algorithm>
#include <cstring>

namespace
{
// The sign and the top exponent bits of a distance: a coarse bucket compared before material state.
uint32_t RenderLoopDistanceBucket(float distance)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &distance, sizeof(bits));
    // Eight bits remain, so one bucket spans a factor of four in distance: 2.0 (0x40000000) and
    // 7.9 both give 0x40, while 8.0 gives 0x41. For negative distances the nearer value gets the
    // smaller bucket, -1.0 giving 0xBF and -2.0 giving 0xC0, so ascending buckets then run near to
    // far.
    return bits >> 24;
}

// -1, 0 or 1 for the comparisons below; each order is a chain of these, first difference decides.
template <typename T>
int RenderLoopCompare(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int RenderLoopCompareLayerAndQueue(const RenderNodeSortKey& a, const RenderNodeSortKey& b)
{
    if (const int c = RenderLoopCompare(a.layeringKey, b.layeringKey))
    {
        return c;
    }
    return RenderLoopCompare(a.queue, b.queue);
}

// First-pass entries come before the others.
int RenderLoopCompareFirstPass(bool a, bool b)
{
    // The flags are negated because false orders before true: a first pass against a later one
    // compares false with true and gives -1.
    return RenderLoopCompare(!a, !b);
}

// Groups entries that share state, so that equal neighbours end up next to each other. The coarse
// distance bucket outranks the state, so grouping happens only inside one bucket.
int ForwardCompareMaterialState(const RenderNodeSortKey& a, const RenderNodeSortKey& b, int32_t passA, int32_t passB)
{
    if (const int c =
            RenderLoopCompare(RenderLoopDistanceBucket(a.sortDistance), RenderLoopDistanceBucket(b.sortDistance)))
    {
        return c;
    }
    // The whole word is compared, so the real-time index in the high half outweighs the static
    // index in the low half.
    if (const int c = RenderLoopCompare(a.lightmapIndices, b.lightmapIndices))
    {
        return c;
    }
    // The arguments are swapped, which puts larger batch keys first. The vertex-lit version below
    // sorts the same key ascending.
    if (const int c = RenderLoopCompare(b.staticBatchKey, a.staticBatchKey))
    {
        return c;
    }
    if (const int c = RenderLoopCompare(a.shaderID, b.shaderID))
    {
        return c;
    }
    if (const int c = RenderLoopCompare(a.materialID, b.materialID))
    {
        return c;
    }
    // Two entries of one node share a single key and tie on everything above, so the pass index is
    // what keeps a node's later passes in pass order.
    return RenderLoopCompare(passA, passB);
}

// Follows the forward version with three differences: only the static lightmap index counts, batch
// keys ascend, and the shader is not compared separately from the material.
int VertexLitCompareMaterialState(const RenderNodeSortKey& a, const RenderNodeSortKey& b, int32_t passA, int32_t passB)
{
    if (const int c =
            RenderLoopCompare(RenderLoopDistanceBucket(a.sortDistance), RenderLoopDistanceBucket(b.sortDistance)))
    {
        return c;
    }
    // The mask drops the real-time index: 0x0001FFFE and 0x0002FFFE tie here but differ in the
    // forward order.
    if (const int c = RenderLoopCompare(a.lightmapIndices & 0xFFFFu, b.lightmapIndices & 0xFFFFu))
    {
        return c;
    }
    if (const int c = RenderLoopCompare(a.staticBatchKey, b.staticBatchKey))
    {
        return c;
    }
    if (const int c = RenderLoopCompare(a.materialID, b.materialID))
    {
        return c;
    }
    return RenderLoopCompare(passA, passB);
}

// Opaque: layer, queue, first pass, material state, then nearer first (a larger sort distance is
// nearer: distances are view-space z or minus the squared distance), then the node index.
template <typename CompareState>
bool RenderLoopOpaqueLess(const RenderNodeSortKey& a, const RenderNodeSortKey& b, uint32_t nodeA, uint32_t nodeB,
                          bool firstA, bool firstB, int32_t passA, int32_t passB, CompareState compareState)
{
    if (const int c = RenderLoopCompareLayerAndQueue(a, b))
    {
        return c < 0;
    }
    // Because this precedes state and distance, all first passes of a layer and queue are drawn
    // before any further pass of the same layer and queue.
    if (const int c = RenderLoopCompareFirstPass(firstA, firstB))
    {
        return c < 0;
    }
    if (const int c = compareState(a, b, passA, passB))
    {
        return c < 0;
    }
    // Swapped arguments put the larger distance first: with -4 and -5 in the same bucket and equal
    // state, -4 is drawn first.
    if (const int c = RenderLoopCompare(b.sortDistance, a.sortDistance))
    {
        return c < 0;
    }
    if (const int c = RenderLoopCompare(b.distanceSortingOrder, a.distanceSortingOrder))
    {
        return c < 0;
    }
    // std::sort does not keep the input order of ties, so the node index makes the result
    // repeatable. An entry compared with itself gives false, as a strict ordering requires.
    return nodeA < nodeB;
}

// Transparent: layer, queue, farther first, distance order, material slot, first pass, material
// state, then the node index.
template <typename CompareState>
bool RenderLoopTransparentLess(const RenderNodeSortKey& a, const RenderNodeSortKey& b, uint32_t nodeA, uint32_t nodeB,
                               bool firstA, bool firstB, int32_t passA, int32_t passB, CompareState compareState)
{
    if (const int c = RenderLoopCompareLayerAndQueue(a, b))
    {
        return c < 0;
    }
    // The exact distance comes before any state, since blending depends on draw order; state can
    // only group entries whose distance, sorting order and material slot already tie.
    if (const int c = RenderLoopCompare(a.sortDistance, b.sortDistance))
    {
        return c < 0;
    }
    if (const int c = RenderLoopCompare(a.distanceSortingOrder, b.distanceSortingOrder))
    {
        return c < 0;
    }
    // The slot stands ahead of the first-pass test, so among entries tied so far every pass of
    // slot 0 is drawn before the first pass of slot 1.
    if (const int c = RenderLoopCompare(a.materialIndex, b.materialIndex))
    {
        return c < 0;
    }
    if (const int c = RenderLoopCompareFirstPass(firstA, firstB))
    {
        return c < 0;
    }
    if (const int c = compareState(a, b, passA, passB))
    {
        return c < 0;
    }
    return nodeA < nodeB;
}

// A pass the soft-vegetation setting rules out.
bool RenderLoopPassAllowed(const Prismark::Pass& pass, bool softVegetation)
{
    return !pass.requiresSoftVegetation || softVegetation;
}

// A lightmapped node accepts exactly one of the two lightmap modes, depending on the encoding, and
// a node without lightmaps accepts only the plain vertex mode. Passes marked Always are accepted
// in each case.
bool VertexLitPassSuitable(int32_t type, bool lightmapped, bool rgbmLightmaps)
{
    switch (type)
    {
        case Prismark::kLightModeAlways:
            return true;
        case Prismark::kLightModeVertex:
            return !lightmapped;
        case Prismark::kLightModeVertexLM:
            return lightmapped && !rgbmLightmaps;
        case Prismark::kLightModeVertexLMRGBM:
            return lightmapped && rgbmLightmaps;
        default:
            return false;
    }
}

bool ForwardPassSuitable(const Prismark::Pass& pass, const ForwardPassFilter& filter)
{
    if (!RenderLoopPassAllowed(pass, filter.softVegetation))
    {
        return false;
    }
    // A node drawn with a vertex-lit subshader follows the vertex-lit rules even inside the
    // forward loop, and its additive light count is not consulted.
    if (filter.usesVertexLights)
    {
        return VertexLitPassSuitable(pass.lightMode, filter.lightmapped, filter.rgbmLightmaps);
    }
    switch (pass.lightMode)
    {
        case Prismark::kLightModeAlways:
        case Prismark::kLightModeForwardBase:
            return true;
        case Prismark::kLightModeForwardAdd:
            // Only zero or non-zero matters: one additive light and four both yield a single entry
            // for this pass.
            return filter.additiveLightCount > 0;
        default:
            return false;
    }
}

// The passes that count: a kept unsupported shadow pass at the end is not one of them.
int32_t RenderLoopCountedPasses(const Prismark::SubShader& subShader)
{
    // Taking the smaller count also keeps every index the callers use within the subshader's
    // passes.
    return std::min(subShader.validPassCount, subShader.GetPassCount());
}
} // namespace

bool ForwardOpaqueLess(const ForwardPassEntry& a, const ForwardPassEntry& b, const RenderNodeSortKey* keys)
{
    return RenderLoopOpaqueLess(keys[a.GetNodeIndex()], keys[b.GetNodeIndex()], a.GetNodeIndex(), b.GetNodeIndex(),
                                a.IsFirstPass(), b.IsFirstPass(), a.GetPassIndex(), b.GetPassIndex(),
                                ForwardCompareMaterialState);
}

bool ForwardTransparentLess(const ForwardPassEntry& a, const ForwardPassEntry& b, const RenderNodeSortKey* keys)
{
    return RenderLoopTransparentLess(keys[a.GetNodeIndex()], keys[b.GetNodeIndex()], a.GetNodeIndex(), b.GetNodeIndex(),
                                     a.IsFirstPass(), b.IsFirstPass(), a.GetPassIndex(), b.GetPassIndex(),
                                     ForwardCompareMaterialState);
}

bool VertexLitOpaqueLess(const VertexLitPassEntry& a, const VertexLitPassEntry& b, const RenderNodeSortKey* keys)
{
    return RenderLoopOpaqueLess(keys[a.nodeIndex], keys[b.nodeIndex], a.nodeIndex, b.nodeIndex, a.IsFirstPass(),
                                b.IsFirstPass(), a.GetPassIndex(), b.GetPassIndex(), VertexLitCompareMaterialState);
}

bool VertexLitTransparentLess(const VertexLitPassEntry& a, const VertexLitPassEntry& b, const RenderNodeSortKey* keys)
{
    return RenderLoopTransparentLess(keys[a.nodeIndex], keys[b.nodeIndex], a.nodeIndex, b.nodeIndex, a.IsFirstPass(),
                                     b.IsFirstPass(), a.GetPassIndex(), b.GetPassIndex(),
                                     VertexLitCompareMaterialState);
}

namespace
{
// The order is a template argument so each sort calls its comparison directly.
template <auto Less, typename Entry>
void RenderLoopSortBy(dynamic_array<Entry>& entries, const RenderNodeSortKey* keys)
{
    // The lambda holds only the key pointer, so the array must stay in place and unchanged until
    // the sort returns.
    std::sort(entries.begin(), entries.end(), [keys](const Entry& a, const Entry& b) { return Less(a, b, keys); });
}
} // namespace

void SortForwardPassEntries(dynamic_array<ForwardPassEntry>& entries, const RenderNodeSortKey* keys, bool opaque)
{
    if (opaque)
    {
        RenderLoopSortBy<ForwardOpaqueLess>(entries, keys);
    }
    else
    {
        RenderLoopSortBy<ForwardTransparentLess>(entries, keys);
    }
}

void SortVertexLitPassEntries(dynamic_array<VertexLitPassEntry>& entries, const RenderNodeSortKey* keys, bool opaque)
{
    if (opaque)
    {
        RenderLoopSortBy<VertexLitOpaqueLess>(entries, keys);
    }
    else
    {
        RenderLoopSortBy<VertexLitTransparentLess>(entries, keys);
    }
}

// The output flag is written on every path, so the caller need not initialise it. The lightmapped
// argument matters only when there is no forward subshader.
int32_t ChooseForwardSubShader(const Prismark::RuntimeShader& shader, bool lightmapped, bool& usesVertexLights)
{
    usesVertexLights = false;
    const int32_t forward = shader.renderPathSubShaders[Prismark::kLightModeGroupForward];
    if (forward >= 0)
    {
        return forward;
    }
    const int32_t vertexLit = ChooseVertexLitSubShader(shader, lightmapped);
    usesVertexLights = vertexLit >= 0;
    return vertexLit;
}

int32_t ChooseVertexLitSubShader(const Prismark::RuntimeShader& shader, bool lightmapped)
{
    // There is no fallback between the two cases: a lightmapped node whose shader has only the
    // plain vertex group gets -1.
    return shader.renderPathSubShaders[lightmapped ? Prismark::kLightModeGroupVertexLightmapped
                                                   : Prismark::kLightModeGroupVertex];
}

bool RGBMLightmapsInUse()
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    return caps.maxTexUnits >= 3 && caps.hasRGBMLightmaps != 0;
}

// Walks the passes twice because each entry must already say whether the node has several passes,
// which is unknown when the first one is pushed. With passes ForwardBase, ForwardAdd and one
// additive light, the first walk finds 2, and the entries for passes 0 and 1 both carry the
// multiple flag, pass 0 also the first flag. With no additive light the count is 1 and a single
// entry without the multiple flag results.
int32_t AppendForwardPassEntries(const Prismark::SubShader& subShader, uint32_t nodeIndex,
                                 const ForwardPassFilter& filter, dynamic_array<ForwardPassEntry>& entries)
{
    const int32_t passCount = RenderLoopCountedPasses(subShader);
    int32_t suitable = 0;
    for (int32_t i = 0; i < passCount && suitable < 2; ++i)
    {
        suitable += ForwardPassSuitable(*subShader.passes[size_t(i)], filter) ? 1 : 0;
    }
    const bool multiple = suitable == 2;
    int32_t appended = 0;
    // This walk does not stop at two, so a third or fourth suitable pass still gets its entry. A
    // count of zero skips it altogether.
    for (int32_t i = 0; i < passCount && suitable > 0; ++i)
    {
        const Prismark::Pass& pass = *subShader.passes[size_t(i)];
        if (ForwardPassSuitable(pass, filter))
        {
            // The entry stores the pass index and type in eight bits each, so both must lie within
            // 0 to 255 to be read back unchanged.
            entries.push_back(ForwardPassEntry::Make(nodeIndex, i, pass.lightMode, appended == 0, multiple));
            ++appended;
        }
    }
    return appended;
}

int32_t AppendVertexLitPassEntries(const Prismark::SubShader& subShader, uint32_t nodeIndex, bool lightmapped,
                                   bool rgbmLightmaps, bool softVegetation, dynamic_array<VertexLitPassEntry>& entries)
{
    // Setting usesVertexLights sends ForwardPassSuitable down its vertex-lit branch, so both loops
    // apply the same rules. The additive light count stays 0 and is never read on that route.
    ForwardPassFilter filter;
    filter.usesVertexLights = true;
    filter.lightmapped = lightmapped;
    filter.rgbmLightmaps = rgbmLightmaps;
    filter.softVegetation = softVegetation;
    const int32_t passCount = RenderLoopCountedPasses(subShader);
    int32_t suitable = 0;
    for (int32_t i = 0; i < passCount && suitable < 2; ++i)
    {
        suitable += ForwardPassSuitable(*subShader.passes[size_t(i)], filter) ? 1 : 0;
    }
    const bool multiple = suitable == 2;
    int32_t appended = 0;
    for (int32_t i = 0; i < passCount && suitable > 0; ++i)
    {
        if (ForwardPassSuitable(*subShader.passes[size_t(i)], filter))
        {
            entries.push_back(VertexLitPassEntry::Make(nodeIndex, i, appended == 0, multiple));
            ++appended;
        }
    }
    return appended;
}

bool ShaderDisablesBatching(const Prismark::RuntimeShader& shader, float lodFade)
{
    // With the LOD-fading tag a fade of 0.25 stops batching and a fade of exactly 0 allows it;
    // with the Always tag the fade is ignored.
    return shader.disableBatching == Prismark::kDisableBatchingAlways ||
           (shader.disableBatching == Prismark::kDisableBatchingWhenLODFading && lodFade != 0.0f);
}

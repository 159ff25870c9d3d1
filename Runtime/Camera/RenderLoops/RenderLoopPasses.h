#pragma once

// The pieces the forward and vertex-lit loops share before they draw: the pass entries they sort,
// the per-node sort keys, the pass filters and the subshader choice.

#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstdint>

namespace Prismark
{
class RuntimeShader;
class SubShader;
} // namespace Prismark

// Static and real-time lightmap indices of these values mean "no lightmap".
constexpr uint16_t kFirstNonLightmapIndex = 0xFFFE;

// One (node, pass) of the forward loop in one word: bits 0-31 the node index, 32-39 the pass
// index, 40-47 the pass type, 56 the node's first suitable pass, 57 the node has more than one.
struct ForwardPassEntry
{
    uint64_t bits = 0;

    static ForwardPassEntry Make(uint32_t nodeIndex, int32_t passIndex, int32_t passType, bool firstPass,
                                 bool multiplePasses)
    {
        return {uint64_t(nodeIndex) | (uint64_t(uint8_t(passIndex)) << 32) | (uint64_t(uint8_t(passType)) << 40) |
                (uint64_t(firstPass) << 56) | (uint64_t(multiplePasses) << 57)};
    }

    uint32_t GetNodeIndex() const { return uint32_t(bits); }

    int32_t GetPassIndex() const { return int32_t((bits >> 32) & 0xFF); }

    int32_t GetPassType() const { return int32_t((bits >> 40) & 0xFF); }

    bool IsFirstPass() const { return ((bits >> 56) & 1) != 0; }

    bool HasMultiplePasses() const { return ((bits >> 57) & 1) != 0; }
};

static_assert(sizeof(ForwardPassEntry) == 8);

// One (node, pass) of the vertex-lit loop: the node index, then bits 0-7 the pass index, 16 the
// node's first suitable pass, 17 the node has more than one.
struct VertexLitPassEntry
{
    uint32_t nodeIndex = 0;
    uint32_t flags = 0;

    static VertexLitPassEntry Make(uint32_t nodeIndex, int32_t passIndex, bool firstPass, bool multiplePasses)
    {
        return {nodeIndex,
                uint32_t(uint8_t(passIndex)) | (uint32_t(firstPass) << 16) | (uint32_t(multiplePasses) << 17)};
    }

    int32_t GetPassIndex() const { return int32_t(flags & 0xFF); }

    bool IsFirstPass() const { return (flags & (1u << 16)) != 0; }

    bool HasMultiplePasses() const { return (flags & (1u << 17)) != 0; }
};

static_assert(sizeof(VertexLitPassEntry) == 8);

// What the sorts read of one render node, copied once per node so that comparisons touch one
// small record and never the material or shader objects.
struct RenderNodeSortKey
{
    uint32_t layeringKey = 0;
    int32_t queue = 0;
    float sortDistance = 0.0f;
    int32_t distanceSortingOrder = 0;
    uint32_t materialIndex = 0;
    // Static index in the low 16 bits, real-time index in the high 16 bits.
    uint32_t lightmapIndices = 0xFFFFFFFFu;
    int32_t staticBatchKey = 0;
    int32_t shaderID = 0;
    int32_t materialID = 0;
};

// Opaque orders draw front to back within equal material state, transparent orders back to front;
// both put the layering key and then the queue first and end in the node index, so that the order
// is total.
bool ForwardOpaqueLess(const ForwardPassEntry& a, const ForwardPassEntry& b, const RenderNodeSortKey* keys);
bool ForwardTransparentLess(const ForwardPassEntry& a, const ForwardPassEntry& b, const RenderNodeSortKey* keys);
bool VertexLitOpaqueLess(const VertexLitPassEntry& a, const VertexLitPassEntry& b, const RenderNodeSortKey* keys);
bool VertexLitTransparentLess(const VertexLitPassEntry& a, const VertexLitPassEntry& b, const RenderNodeSortKey* keys);

void SortForwardPassEntries(dynamic_array<ForwardPassEntry>& entries, const RenderNodeSortKey* keys, bool opaque);
void SortVertexLitPassEntries(dynamic_array<VertexLitPassEntry>& entries, const RenderNodeSortKey* keys, bool opaque);

// The subshader the forward loop draws a node with: the shader's forward subshader, else its
// vertex-lit one for the node's lightmapping case (`usesVertexLights` set); -1 when neither exists.
int32_t ChooseForwardSubShader(const Prismark::RuntimeShader& shader, bool lightmapped, bool& usesVertexLights);
// The vertex-lit subshader for the node's lightmapping case, or -1.
int32_t ChooseVertexLitSubShader(const Prismark::RuntimeShader& shader, bool lightmapped);

// RGBM-encoded lightmaps are in use: the device has at least 3 texture units and the RGBM flag.
bool RGBMLightmapsInUse();

struct ForwardPassFilter
{
    bool usesVertexLights = false;
    bool lightmapped = false;
    bool rgbmLightmaps = false;
    bool softVegetation = false;
    int32_t additiveLightCount = 0;
};

// Appends one entry per suitable pass of `subShader` in pass order and answers how many were
// appended. Suitability counts stop at two, which is all bit 57 needs.
int32_t AppendForwardPassEntries(const Prismark::SubShader& subShader, uint32_t nodeIndex,
                                 const ForwardPassFilter& filter, dynamic_array<ForwardPassEntry>& entries);
int32_t AppendVertexLitPassEntries(const Prismark::SubShader& subShader, uint32_t nodeIndex, bool lightmapped,
                                   bool rgbmLightmaps, bool softVegetation, dynamic_array<VertexLitPassEntry>& entries);

// Whether the shader's batching tag stops consecutive equal objects from sharing a batch.
bool ShaderDisablesBatching(const Prismark::RuntimeShader& shader, float lodFade);

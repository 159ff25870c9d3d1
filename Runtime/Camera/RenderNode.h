#pragma once

// One material slot of one visible renderer, as the render loops sort and draw it. Everything the
// sorts read is copied in, so sorting never calls back into the renderers.

#include <cstdint>

class Material;
class Shader;
struct VisibleNode;

// A node of queue up to this is opaque, above it transparent.
constexpr int32_t kQueueOpaqueLast = 2500;
// Where the transparent range ends.
constexpr int32_t kQueueTransparentEnd = 5000;

// Bits 0-14 of the subshader field hold the index; this value means not chosen yet.
constexpr uint16_t kRenderNodeSubShaderUnset = 0x7FFF;
constexpr uint16_t kRenderNodeSubShaderMask = 0x7FFF;
// Bit 15: the visible node's transform has an odd negative scale.
constexpr uint16_t kRenderNodeFlippedWinding = 0x8000;

struct RenderNode
{
    Material* material = nullptr;
    int16_t queue = 0;
    int16_t subsetIndex = 0;
    uint16_t subShaderIndex = kRenderNodeSubShaderUnset;
    uint16_t materialIndex = 0;
    // Static lightmap index in the low half, real-time one in the high half; 0xFFFE and 0xFFFF none.
    uint32_t lightmapIndices = 0xFFFFFFFFu;
    int32_t staticBatchIndex = 0;
    // Already reduced by the renderer's sorting fudge.
    float sortDistance = 0.0f;
    // Positive in front of the camera.
    float viewDepth = 0.0f;
    const VisibleNode* visibleNode = nullptr;
    Shader* shader = nullptr;
    int16_t distanceSortingOrder = 0;
    uint32_t layeringKey = 0;
};

// The subshader index of a node's subshader field, -1 while not chosen.
inline int32_t GetRenderNodeSubShader(uint16_t field)
{
    const int32_t index = field & kRenderNodeSubShaderMask;
    return index == kRenderNodeSubShaderUnset ? -1 : index;
}

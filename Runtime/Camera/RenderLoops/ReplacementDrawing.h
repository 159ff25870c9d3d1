#pragma once

// Scene drawing that ignores lighting: every object with a replacement shader chosen by a tag, or
// with its shadow-caster pass. Each form takes the cull results' visible list or a render-loop node
// list, builds draw items, sorts them by one packed key and draws.

#include "Runtime/Camera/RenderLoops/RenderLoopDispatch.h"

#include <cstdint>

class Material;

// One object to draw in a depth or replacement pass.
struct DepthPassItem
{
    // Bits 27-31 subshader, 19-26 the static-batch key's low byte, 9-18 the depth float's bits
    // 22-31, 4-8 bits 1-5 of the material's instance id.
    uint32_t sortKey = 0;
    int32_t subShaderIndex = 0;
    Material* material = nullptr;
    const VisibleNode* visibleNode = nullptr;
    Shader* shader = nullptr;
    int32_t materialIndex = 0;
    uint32_t layeringKey = 0;
    uint16_t distanceSortingOrder = 0;
    // The item's position in the build order: the last key of every sort.
    uint32_t index = 0;
};

uint32_t PackDepthPassSortKey(int32_t subShaderIndex, int32_t staticBatchIndex, float depth,
                              int32_t materialInstanceID);

// An empty tag name draws every object with subshader 0 of the replacement shader.
void RenderVisibleWithReplacementTag(const dynamic_array<VisibleNode>& visible, Shader& shader, const char* tagName,
                                     ShaderKeywordState& passContext);
void RenderNodesWithReplacementTag(const RenderNodeList& nodes, Shader& shader, const char* tagName,
                                   ShaderKeywordState& passContext);
// `forceBreak` draws statically batched and other objects of one state in separate batches.
void RenderVisibleShadowCasters(const dynamic_array<VisibleNode>& visible, const ShaderReplaceData& replace,
                                bool forceBreak, ShaderKeywordState& passContext);
void RenderNodesShadowCasters(const RenderNodeList& nodes, const ShaderReplaceData& replace, bool forceBreak,
                              ShaderKeywordState& passContext);

// The item lists before drawing, in draw order; what the drawing forms use, open for tests.
void BuildReplacementTagItems(const dynamic_array<VisibleNode>& visible, Shader& shader, int32_t tagID,
                              dynamic_array<DepthPassItem>& items);
void BuildReplacementTagItems(const RenderNodeList& nodes, Shader& shader, int32_t tagID,
                              dynamic_array<DepthPassItem>& items);
void BuildShadowCasterItems(const dynamic_array<VisibleNode>& visible, const ShaderReplaceData& replace,
                            dynamic_array<DepthPassItem>& items);
void BuildShadowCasterItems(const RenderNodeList& nodes, const ShaderReplaceData& replace,
                            dynamic_array<DepthPassItem>& items);
void SortReplacementTagItems(dynamic_array<DepthPassItem>& items);
void SortShadowCasterItems(dynamic_array<DepthPassItem>& items);

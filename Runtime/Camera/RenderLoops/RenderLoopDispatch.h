#pragma once

// One camera's render: the render nodes of the visible renderers split into an opaque and a
// transparent list, the opaque list through the rendering path, the skybox, the opaque image
// effects, the transparent list and the final depth textures. The per-path loops are entries that
// the systems which build them install; a path whose entry is missing draws nothing.

#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstdint>
#include <map>

class Camera;
class RenderTexture;
class ShadowMapCache;
class Shader;
struct CullResults;
struct RenderLoop;
struct ShaderKeywordState;

using RenderNodeList = dynamic_array<RenderNode>;

// The cull results' replacement shader and tag id; no shader: each object's own.
struct ShaderReplaceData
{
    Shader* shader = nullptr;
    int32_t tagID = -1;
};

// The rendering paths the dispatch runs: the forward and vertex-lit loops and the two deferred loops
// (light pre-pass and deferred shading) install theirs at start-up.
struct RenderLoopPathEntries
{
    void (*forward)(RenderLoop& loop, RenderNodeList& nodes, bool opaque, bool leftover, const ActiveLights& lights,
                    bool linear, bool mainPass) = nullptr;
    void (*vertexLit)(RenderLoop& loop, RenderNodeList& nodes, bool opaque, const ActiveLights& lights, bool linear,
                      bool mainPass) = nullptr;
    // The deferred paths fill the leftover list with what they cannot draw and hand back their depth
    // and depth-normals textures and whether the depth texture stands on its own.
    using DeferredLoop = void (*)(RenderLoop& loop, RenderNodeList& opaque, RenderNodeList& leftovers,
                                  RenderTexture*& depth, RenderTexture*& depthNormals, const ActiveLights& lights,
                                  bool linear, bool& depthTextureAlone);
    DeferredLoop lightPrePass = nullptr;
    DeferredLoop deferredShading = nullptr;
};

void SetRenderLoopPathEntries(const RenderLoopPathEntries& entries);
const RenderLoopPathEntries& GetRenderLoopPathEntries();

// Appends a node per material slot of every visible renderer to the loop's opaque or transparent
// list; renderers that only cast shadows and slots without a replacement subshader give none.
void BuildRenderNodes(RenderLoop& loop, const dynamic_array<VisibleNode>& visible, const ShaderReplaceData& replace);

void DoRenderLoop(RenderLoop& loop, int32_t renderingPath, CullResults& results, ShadowMapCache& shadowMapCache,
                  int32_t skipQueueCallbacks);

// After a deferred path: its leftovers through the forward loop and into the depth textures, with
// fog off around both on deferred shading (path 3).
void RenderForwardLeftovers(int32_t renderingPath, RenderLoop& loop, CullResults& results, bool linear,
                            bool depthTextureAlone, RenderTexture* depth, RenderTexture* depthNormals,
                            RenderNodeList& leftovers);

void RenderFinalDepthTextures(Camera& camera, RenderTexture* depth, RenderTexture* depthNormals, RenderNodeList& nodes,
                              const ShaderReplaceData& replace, bool depthTextureAlone, bool skipDepth, bool leftover,
                              ShaderKeywordState& passContext);

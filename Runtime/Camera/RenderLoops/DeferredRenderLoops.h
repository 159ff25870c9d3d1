#pragma once

// The two deferred rendering paths. The light pre-pass draws normals and specular power of every
// opaque node, lights the screen one light at a time into a light buffer and draws the nodes again
// over it; deferred shading draws the nodes once into four targets, lights the fourth and copies
// it into the camera's target. Nodes whose shader has no pass for the path are handed back for
// the forward loop.

#include "Runtime/Camera/RenderLoops/RenderLoopDispatch.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class BaseRenderer;
class Material;
class RenderTexture;
struct LayerStencilTable;
struct RenderNode;
struct RenderLoop;

// Built-in target slots of the deferred paths.
enum DeferredTargetSlot : int32_t
{
    kTargetDepthNormals = 4,
    kTargetCopiedDepth = 5,
    kTargetBasePassDepth = 6,
    kTargetNormalsSpec = 7,
    kTargetLightBuffer = 8,
    kTargetGBuffer0 = 10,
};

constexpr int32_t kGBufferTargetCount = 4;

// Camera events around the deferred steps.
enum DeferredCameraEvent : int32_t
{
    kCameraEventBeforeGBuffer = 4,
    kCameraEventAfterGBuffer = 5,
    kCameraEventBeforeLighting = 6,
    kCameraEventAfterLighting = 7,
    kCameraEventBeforeFinalPass = 8,
    kCameraEventAfterFinalPass = 9,
};

// Whether the renderer counts as lightmapped for a pass that takes real-time or baked global
// illumination. No renderer has a global-illumination mode yet, so this answers no.
bool IsRendererLightmappedForPass(const BaseRenderer& renderer, bool realtime, bool baked);

// The node orders of the two paths; both end in a total order.
bool PrePassNodeLess(const RenderNode& a, const RenderNode& b);
bool DeferredNodeLess(const RenderNode& a, const RenderNode& b);

void DoPrePassRenderLoop(RenderLoop& loop, RenderNodeList& opaque, RenderNodeList& leftovers, RenderTexture*& depth,
                         RenderTexture*& depthNormals, const ActiveLights& lights, bool linear,
                         bool& depthTextureAlone);
void DoDeferredRenderLoop(RenderLoop& loop, RenderNodeList& opaque, RenderNodeList& leftovers, RenderTexture*& depth,
                          RenderTexture*& depthNormals, const ActiveLights& lights, bool linear,
                          bool& depthTextureAlone);

RenderTexture* RenderPrePassBase(RenderLoop& loop, RenderNodeList& opaque, RenderTexture* target,
                                 const LayerStencilTable& table, RenderNodeList& leftovers, bool& keepShadowMaps,
                                 MinMaxAABB& receiverBounds);
RenderTexture* RenderPrePassBaseDepth(RenderLoop& loop, RenderNodeList& opaque);
void RenderPrePassLighting(RenderLoop& loop, const ActiveLights& lights, RenderTexture* target, int32_t depthTextureID,
                           RenderTexture* normals, RenderTexture*& lightBuffer, const Vector4f& lightmapFade,
                           const LayerStencilTable& table, const MinMaxAABB& receiverBounds, bool keepShadowMaps);
void RenderPrePassFinal(RenderLoop& loop, RenderNodeList& opaque, RenderTexture* target, RenderTexture* lightBuffer,
                        bool hdr, bool linear);

// OpenGL ES 3.0 only: the current target's depth copied into "Deferred Depth", which becomes the
// depth texture.
void CopyDeferredDepth(RenderLoop& loop, int32_t depthFormat, RenderTexture*& depth, int32_t& depthTextureID,
                       bool& depthTextureAlone);
// The leftovers' shadow-caster passes into the depth buffer: all of them with the request bit,
// else those that receive shadows and can cast them.
void RenderForwardNodesDepth(RenderLoop& loop, RenderNodeList& leftovers, RenderSurfaceRef color,
                             RenderSurfaceRef depth, bool requestBit);
// "Camera DepthNormals" from the depth and normals textures; none without the combine shader.
RenderTexture* CombineDepthNormals(RenderLoop& loop);

int32_t RenderDeferredGBuffer(RenderLoop& loop, RenderNodeList& opaque, RenderTexture* target,
                              const LayerStencilTable& table, RenderNodeList& leftovers, bool& keepShadowMaps,
                              MinMaxAABB& receiverBounds, RenderTexture* targets[kGBufferTargetCount], bool hdr,
                              bool linear);
void RenderDeferredLighting(RenderLoop& loop, const ActiveLights& lights, RenderTexture* target, int32_t depthTextureID,
                            RenderTexture* targets[kGBufferTargetCount], int32_t targetCount,
                            const Vector4f& lightmapFade, const LayerStencilTable& table,
                            const MinMaxAABB& receiverBounds, bool keepShadowMaps);
void RenderDeferredFinal(RenderLoop& loop, RenderTexture* target, RenderTexture* lightingBuffer, bool linear);

// The lighting materials of the two paths, made from the graphics settings' shaders on first use.
Material* GetPrePassLightingMaterial();
Material* GetDeferredShadingMaterial();
// Destroys the materials the two paths made (at shutdown, and between tests).
void DestroyDeferredRenderLoopMaterials();

#pragma once

// The drawing of one light by the two deferred paths: its geometry (a screen quad, a sphere or a
// pyramid), its cookie, its shadow map, the stencil marking of its volume and its one or two
// lighting passes into the light buffer.

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

class Material;
class RenderLoopCamera;
class RenderTexture;
struct ActiveLight;
struct InternedStencilState;
struct LayerStencilTable;
struct RenderLoop;
struct ShaderKeywordState;

// Which loop draws: the light pre-pass makes its light buffer with the first light; deferred
// shading draws into its lighting buffer and blends by the material's "_SrcBlend" and "_DstBlend".
enum DeferredLightPath : int32_t
{
    kDeferredLightPrePass = 0,
    kDeferredLightShading = 1,
};

// What every light of one render is drawn with.
struct DeferredLightSetup
{
    DeferredLightPath path = kDeferredLightPrePass;
    // The camera, its view matrix.
    RenderLoop* loop = nullptr;
    // The camera's shadow-map cache; none keeps no map.
    RenderLoopCamera* shadowMapCache = nullptr;
    ShaderKeywordState* keywords = nullptr;
    Material* lightingMaterial = nullptr;
    // 0 none, 1 hard only, 2 all.
    int32_t qualityShadows = 0;
    int32_t lightmapsMode = 0;
    bool hdr = false;
    // The pre-pass light buffer (made by the first light, then kept) or deferred shading's lighting
    // buffer. Not owned: the loop publishes it.
    RenderTexture** lightTarget = nullptr;
    // The texture whose depth surface the light passes test against.
    RenderTexture* depthOwner = nullptr;
    const InternedStencilState* disabledStencil = nullptr;
    MinMaxAABB receiverBounds;
    // The caller's view and projection, put back after a shadow map is rendered.
    Matrix4x4f savedView;
    Matrix4x4f savedProjection;
    Vector4f lightmapFade;
    const LayerStencilTable* layerTable = nullptr;
    // Some node drawn by the forward loop receives shadows within the shadow distance, so fresh
    // non-directional maps stay in the cache for it.
    bool keepShadowMaps = false;
};

// Draws `light` with the pass that the caller has prepared. `position` and `localToWorld` are the
// light's, the matrix without scale.
void DrawLightGeometry(const RenderLoop& loop, const ActiveLight& light, const Vector3f& position,
                       const Matrix4x4f& localToWorld, bool asQuad);

// The light's cookie into the material's "_LightTexture0"; a spot light without one takes the
// scene's spot cookie, any other light leaves the slot as it was.
void SetLightCookie(const ActiveLight& light, Material& material);

// Draws one light: its light-kind keyword and values, its shadow map, the marking of its volume
// and its lighting passes.
void DrawDeferredLight(const DeferredLightSetup& setup, const ActiveLight& light);

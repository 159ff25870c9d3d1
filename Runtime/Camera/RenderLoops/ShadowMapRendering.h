#pragma once

// One light's shadow map: its size, format and memory budget, the caster draw list gathered from
// the light's culled casters, the light's projections (cascades in an atlas for directional
// lights, six cube faces for point lights, one frustum for spot lights) and the drawing of the
// casters with their shadow-caster passes.

#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/Culling/ShadowCulling.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"

#include <cstdint>

class Material;
class RenderTexture;
class Shader;
struct GfxDeviceCaps;
struct QualitySetting;
struct ShaderKeywordState;

// One material slot of a caster that has a shadow-caster pass.
struct ShadowCasterPart
{
    int32_t subsetIndex = 0;
    int32_t subShaderIndex = 0;
    int32_t passIndex = 0;
    Shader* shader = nullptr;
    Material* material = nullptr;
};

// One renderer that contributed parts: its node as the batch renderer draws it, its range in the
// part list and the cascades it may throw a shadow into (bit i: cascade i).
struct ShadowCasterRecord
{
    VisibleNode node;
    size_t firstPart = 0;
    size_t endPart = 0;
    uint32_t cascadeMask = 1;
};

struct ShadowCasterList
{
    dynamic_array<ShadowCasterPart> parts;
    dynamic_array<ShadowCasterRecord> records;
    // Casters inside the view's far plane (directional lights), else empty.
    MinMaxAABB receiverBounds;
};

// What the map size depends on.
struct ShadowMapSizeRequest
{
    int32_t lightType = kLightDirectional;
    int32_t cascadeCount = 1;
    float pixelWidth = 0.0f;
    float pixelHeight = 0.0f;
    // The light's extent on screen as viewport fractions (spot and point lights).
    float screenSizeX = 1.0f;
    float screenSizeY = 1.0f;
    // 3 minus the shadow resolution.
    int32_t resolutionShift = 0;
};

// The map's width and height before the memory budget; a directional light with two cascades gets
// a map half as high.
void CalculateShadowMapSize(const ShadowMapSizeRequest& request, const GfxDeviceCaps& caps, int32_t& width,
                            int32_t& height);
// The render-texture format of the light's map, or -1 when the device has none that works.
int32_t ChooseShadowMapFormat(int32_t lightType, const GfxDeviceCaps& caps);
// Halves the map while it needs 30% or more of the video memory left; false when it ends smaller
// than 5 texels on a side.
bool FitShadowMapToMemoryBudget(int32_t& width, int32_t& height, int32_t format, bool cube, float videoMemoryMB,
                                int64_t usedTextureBytes);

// Interns "_ShadowMapTexture" and "_ShadowProjectionParams" ahead of the first shadow map; the
// shadow code interns them again after the shader globals were rebuilt.
void InitShadowPropertyNames();

// The light's casters with their parts, from its culled caster lists over the setup's culling
// lists. Waits for the light's caster culling first.
void GatherShadowCasters(const ShadowCullingSetup& setup, const ActiveLight& light, ShadowCasterList& out);

// Draws the casters whose mask has the bit of `cascade`, sorted so that casters of one material and
// two-sidedness follow each other and batch.
void RenderShadowCasters(int32_t cascade, ShadowCasterList& casters, const ShadowCullingSetup& setup,
                         ShaderKeywordState& shaderState);

// The light's shadow map, or null when the light casts none (no casters, a light of no range, no
// usable format, too little memory). The caller releases the map to the temporary pool; `matrices`
// receives world-to-shadow matrices (cascade matrices for directional lights) and `cascadeCount`
// how many cascades the map holds. `setup`'s cascade part is written.
RenderTexture* RenderShadowMap(ShadowCullingSetup& setup, const ActiveLight& light, const MinMaxAABB& casterBounds,
                               ShaderKeywordState& shaderState, const QualitySetting& quality,
                               Matrix4x4f matrices[kMaxShadowCascades], int32_t& cascadeCount);

// Like RenderShadowMap, with casters already gathered.
RenderTexture* RenderShadowMapWithCasters(ShadowCullingSetup& setup, const ActiveLight& light,
                                          const MinMaxAABB& casterBounds, ShadowCasterList& casters,
                                          ShaderKeywordState& shaderState, const QualitySetting& quality,
                                          Matrix4x4f matrices[kMaxShadowCascades], int32_t& cascadeCount);

#pragma once

// What one run of the forward or vertex-lit loop needs beyond its nodes: the camera it draws for
// and the shadow system. Both are interfaces so that a run can be driven without a whole camera;
// the shadow system's default renders no shadow maps, so no light receives shadows until the
// shadow module installs its own.

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

class Camera;
struct QualitySetting;
class RenderTexture;
class ShadowMapCache;
struct ActiveLight;
struct CullResults;
struct ShaderKeywordState;

// Camera events around the forward and vertex-lit runs.
enum RenderLoopCameraEvent : int32_t
{
    kCameraEventBeforeForwardOpaque = 10,
    kCameraEventAfterForwardOpaque = 11,
    kCameraEventBeforeForwardAlpha = 16,
    kCameraEventAfterForwardAlpha = 17,
};

// A light's shadow map with the matrices from world space into it.
struct ShadowMapResult
{
    RenderTexture* map = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    Matrix4x4f matrices[4];
    int32_t matrixCount = 0;
};

// A camera's cached map of the light into `out`; false when it has none.
bool FindCachedShadowMap(const ShadowMapCache& cache, const ActiveLight& light, ShadowMapResult& out);
// Keeps the light's first map; a map the cache refuses goes back to the temporary pool.
void StoreCachedShadowMap(ShadowMapCache& cache, const ActiveLight& light, const ShadowMapResult& map);

class RenderLoopCamera
{
public:
    virtual ~RenderLoopCamera() = default;

    // The camera's clear, for the run that draws first.
    virtual void Clear() = 0;
    // Restores the camera's render target (`mode` as `Camera::SetupRender` takes it).
    virtual void SetupRender(ShaderKeywordState& passContext, uint32_t mode) = 0;
    virtual void ExecuteCommandBuffers(int32_t event) = 0;
    // The current target is the back buffer or an sRGB render texture.
    virtual bool TargetTakesSRGBWrites() const = 0;
    virtual Matrix4x4f GetProjectionMatrix() const = 0;
    // The camera's shadow-map cache for this render.
    virtual bool FindShadowMap(const ActiveLight& light, ShadowMapResult& out) const = 0;
    virtual void StoreShadowMap(const ActiveLight& light, const ShadowMapResult& map) = 0;
};

// The shader a shadow system collects a directional light's screen-space shadows with.
constexpr const char* kCollectShadowsShaderName = "Hidden/Internal-PrePassCollectShadows";

class IRenderLoopShadows
{
public:
    virtual ~IRenderLoopShadows() = default;

    // The cull results of the run that follows (none for a run without them); the calls below
    // concern that run's camera.
    virtual void BeginRun(const CullResults* results) const;

    // The device supports shadows, the quality level's shadows are on and its distance above 0.
    virtual bool ShadowsEnabled() const;
    // The quality level allows soft shadows and its distance is above 0.
    virtual bool SoftShadows() const;
    virtual bool IsInsideShadowRange(const CullResults& results, const AABB& bounds) const;
    virtual void ClearShadowKeywords(ShaderKeywordState& passContext) const;
    virtual void SetShadowKeywords(ShaderKeywordState& passContext, const ActiveLight& light, bool screenSpace,
                                   bool soft) const;
    virtual Vector4f GetShadowFadeCenterAndType() const;
    // From the light's shadow strength and the camera's shadow distance and fade.
    virtual Vector4f GetLightShadowData(const ActiveLight& light) const;
    // Renders the light's map for shadows received inside `receivers`; false when none results.
    virtual bool RenderShadowMap(const ActiveLight& light, const AABB& receivers, ShadowMapResult& out) const;
    // The screen-space shadows of a directional light collected from its map (drawn with
    // kCollectShadowsShaderName), or none.
    virtual RenderTexture* CollectScreenSpaceShadows(const ActiveLight& light, const ShadowMapResult& map) const;
    // Binds "_ShadowMapTexture" for the passes that follow.
    virtual void SetShadowMapTexture(ShaderKeywordState& passContext, RenderTexture* map) const;
};

// The current quality level, or a default-made one while no quality settings exist.
const QualitySetting& GetRenderLoopQuality();

const IRenderLoopShadows& GetRenderLoopShadows();
// Null restores the default. Not owned.
void SetRenderLoopShadows(const IRenderLoopShadows* shadows);

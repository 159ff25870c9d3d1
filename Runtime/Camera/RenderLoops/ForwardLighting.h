#pragma once

// What the forward and vertex-lit loops ask of the light manager: the lights of one object sorted
// into a main light, per-pixel additive lights, vertex lights and spherical harmonics; setting
// them up on the device; the scene's ambient lighting. The lighting module installs its manager;
// until then the default lists no lights (every block holds the ambient coefficients and no main
// light) and sets nothing up.

#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstdint>

class BaseRenderer;
struct AABB;
struct ActiveLight;
struct ActiveLights;
struct ObjectLightEntry;

constexpr int32_t kForwardSHCoefficientCount = 27;
// At most this many per-vertex lights in a forward block (the vertex-lit loops take up to 8).
constexpr int32_t kMaxForwardVertexLights = 4;
constexpr int32_t kMaxFixedFunctionLights = 8;

// Flag bits of a classification request.
enum ForwardLightFlags : uint8_t
{
    kForwardLightLightmapped = 1 << 0,
    // The scene's lightmaps mode is 1.
    kForwardLightLightmapsMode1 = 1 << 1,
    kForwardLightUsesVertexLights = 1 << 2,
    // The subshader has no additive pass, so only the main light may be per-pixel.
    kForwardLightNoAdditivePass = 1 << 3,
};

// One object's lights for one forward run. The lights themselves live in the run's light list,
// from `firstLight` on: the additive lights first, then the vertex lights.
struct ForwardLightBlock
{
    float coefficients[kForwardSHCoefficientCount] = {};
    const ActiveLight* mainLight = nullptr;
    uint32_t firstLight = 0;
    int32_t additiveLightCount = 0;
    int32_t vertexLightCount = 0;
    // Intensity factor of the last additive light; 1 when it does not fade.
    float lastAdditiveLightFade = 1.0f;
    float secondFade = 1.0f;
};

// What one classification is given.
struct ForwardLightQuery
{
    const BaseRenderer* renderer = nullptr;
    // The object's world bounds, which local lights are weighed from; none treats it as a point at
    // the origin.
    const AABB* worldBounds = nullptr;
    // The renderer's lights from the cull results, most important first.
    const ObjectLightEntry* lightList = nullptr;
    int32_t lightListCount = 0;
    const ActiveLights* activeLights = nullptr;
    uint8_t flags = 0;
    int32_t pixelLightCount = 0;
    const float* ambientProbe = nullptr; // 27 coefficients
};

class IForwardLightManager
{
public:
    virtual ~IForwardLightManager() = default;

    // Fills `block` and appends its lights to `lights` (additive ones, then vertex ones); the
    // caller has set `block.firstLight` to the list's size.
    virtual void ClassifyForwardLights(const ForwardLightQuery& query, ForwardLightBlock& block,
                                       dynamic_array<const ActiveLight*>& lights) const;
    // Appends the renderer's fixed-function lights, most important first; the loop keeps as many
    // as the device offers (at most 8).
    virtual void ListVertexLights(const ForwardLightQuery& query, dynamic_array<const ActiveLight*>& lights) const;

    // One light of an additive pass, its intensity scaled by `intensityFactor`.
    virtual void SetupForwardAddLight(const ActiveLight& light, float intensityFactor) const;
    // The base pass's main light (none allowed) and its vertex lights, weighted by the block's fades.
    virtual void SetupForwardBaseLights(const ForwardLightBlock& block, const ActiveLight* const* vertexLights) const;
    // Fixed-function lights 0 to count - 1; the rest are switched off.
    virtual void SetupVertexLights(const ActiveLight* const* lights, int32_t count) const;
    // The light's screen rect in pixels for scissoring an additive pass; false draws unscissored.
    virtual bool GetLightScissorRect(const ActiveLight& light, int32_t rect[4]) const;

    // The scene's ambient probe (27 coefficients; zero by default).
    virtual void GetAmbientProbe(float* coefficients) const;
    // Uploads the scene's ambient lighting to the device.
    virtual void SetupAmbient() const;
};

// The installed manager, or the default.
const IForwardLightManager& GetForwardLightManager();
// Null restores the default. Not owned.
void SetForwardLightManager(const IForwardLightManager* manager);

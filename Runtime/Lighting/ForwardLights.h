#pragma once

// Which of a camera's active lights light one object in the forward and vertex-lit loops, and how:
// one main directional light for the base pass, up to the quality level's pixel-light count as
// additive lights, up to four vertex lights, the rest folded into the object's spherical
// harmonics, with cross-fades at the two budget boundaries so that lights do not pop. The light
// manager installs the forward manager with itself.

#include "Runtime/Camera/RenderLoops/ForwardLighting.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"

#include <cstdint>

class GfxDevice;

// 0 for an automatic light, 1000 for an important one, -1000 for a not-important one.
float GetLightImportanceBias(int32_t renderMode);
// The quadratic attenuation a fixed-function light of `range` is given: 25 / range^2.
float GetVertexLightAttenuation(float range);
// 1 / (25 / range^2 * sqrDistance + 1).
float AttenuateApprox(float range, float sqrDistance);

namespace ForwardLights
{
// Adds `light` to `sh` as a directional light seen from the bounds `objectBounds`, scaled by
// `weight`; a local light is attenuated by distance, and further when the bounds exceed its range.
void AddLightToSH(const AABB& objectBounds, const ActiveLight& light, SphericalHarmonicsL2& sh, float weight);
} // namespace ForwardLights

// The forward loops' light manager in their slot, and out of it again (only when it is still there).
void InstallForwardLights();
void RemoveForwardLights();

// The object's block and its lights appended to `lights` (additive ones, then vertex ones).
void BuildForwardLightsBlock(const ForwardLightQuery& query, ForwardLightBlock& block,
                             dynamic_array<const ActiveLight*>& lights);
// The first min(device lights, 8, list length) lights of the object's list.
void BuildVertexLitLightList(const ForwardLightQuery& query, dynamic_array<const ActiveLight*>& lights);

// The light's screen rectangle (viewport units) in pixels of `viewport` (x, y, width, height), the
// viewport's origin added unless `noViewportOffset`, in the render target's orientation.
void CalculateLightScissorRect(const Rectf& screenRect, const int32_t viewport[4], bool noViewportOffset,
                               GfxDevice& device, int32_t rect[4]);
// CalculateLightScissorRect, then the device's scissor set to it.
void SetLightScissorRect(const Rectf& screenRect, const int32_t viewport[4], bool noViewportOffset, GfxDevice& device);
void SetOrDisableScissor(bool enable, const int32_t rect[4], GfxDevice& device);

// Fixed-function lights 0 .. min(device lights, count) - 1 from the lights' components, each scaled by
// its visibility fade; the device's lights from there on are switched off.
void SetupVertexLights(int32_t count, const ActiveLight* const* lights);

// "_LightColor0" := the light's final colour x `fade`, and its light texture as the global
// "_LightTexture0" when it resolves.
void SetLightColorAndTexture(const ActiveLight& light, float fade);
// The light's kind keyword on, the other four off.
void SetLightKeyword(const ActiveLight& light);
// The base pass: the four vertex lights (the first weighted 1 - the block's fade when the last
// pixel light fades, the last by the vertex fade) under "VERTEXLIGHT_ON", then the main light.
void SetupForwardBaseLights(const ForwardLightBlock& block, const ActiveLight* const* vertexLights);
// One additive pass's light, its colour scaled by `fade`.
void SetupForwardAddLight(const ActiveLight& light, float fade);

class ForwardLightManager final : public IForwardLightManager
{
public:
    void ClassifyForwardLights(const ForwardLightQuery& query, ForwardLightBlock& block,
                               dynamic_array<const ActiveLight*>& lights) const override;
    void ListVertexLights(const ForwardLightQuery& query, dynamic_array<const ActiveLight*>& lights) const override;
    void SetupVertexLights(const ActiveLight* const* lights, int32_t count) const override;
    void SetupForwardBaseLights(const ForwardLightBlock& block, const ActiveLight* const* vertexLights) const override;
    void SetupForwardAddLight(const ActiveLight& light, float fade) const override;
    // The scene's render settings' final ambient probe; zero without settings.
    void GetAmbientProbe(float* coefficients) const override;
    void SetupAmbient() const override;
    // The light's screen rectangle in the current viewport's pixels.
    bool GetLightScissorRect(const ActiveLight& light, int32_t rect[4]) const override;
};

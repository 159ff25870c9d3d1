#pragma once

// Which of a camera's active lights light one object in the forward and vertex-lit loops, and how:
// one main directional light for the base pass, up to the quality level's pixel-light count as
// additive lights, up to four vertex lights, the rest folded into the object's spherical
// harmonics, with cross-fades at the two budget boundaries so that lights do not pop. The lighting
// module installs the manager at start-up.

#include "Runtime/Camera/RenderLoops/ForwardLighting.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"

#include <cstdint>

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

// The object's block and its lights appended to `lights` (additive ones, then vertex ones).
void BuildForwardLightsBlock(const ForwardLightQuery& query, ForwardLightBlock& block,
                             dynamic_array<const ActiveLight*>& lights);
// The first min(device lights, 8, list length) lights of the object's list.
void BuildVertexLitLightList(const ForwardLightQuery& query, dynamic_array<const ActiveLight*>& lights);

class ForwardLightManager final : public IForwardLightManager
{
public:
    void ClassifyForwardLights(const ForwardLightQuery& query, ForwardLightBlock& block,
                               dynamic_array<const ActiveLight*>& lights) const override;
    void ListVertexLights(const ForwardLightQuery& query, dynamic_array<const ActiveLight*>& lights) const override;
};

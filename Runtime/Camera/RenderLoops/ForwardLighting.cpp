/*
 * Holds the light manager the forward loops ask for, with a default that stands in while none is
 * installed. The default reports no lights and passes on ambient coefficients; callers go through
 * GetForwardLightManager, so they need no null check.
 */
#include "Runtime/Camera/RenderLoops/ForwardLighting.h"

#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>

namespace
{
const IForwardLightManager gForwardLightManagerDefault;
const IForwardLightManager* gForwardLightManager = nullptr;
} // namespace

// Each field is written except firstLight, which the caller has already set. The light list stays
// untouched, which matches the zero counts.
void IForwardLightManager::ClassifyForwardLights(const ForwardLightQuery& query, ForwardLightBlock& block,
                                                 dynamic_array<const ActiveLight*>&) const
{
    if (query.ambientProbe != nullptr)
    {
        std::copy(query.ambientProbe, query.ambientProbe + kForwardSHCoefficientCount, block.coefficients);
    }
    else
    {
        std::fill(block.coefficients, block.coefficients + kForwardSHCoefficientCount, 0.0f);
    }
    block.mainLight = nullptr;
    block.additiveLightCount = 0;
    block.vertexLightCount = 0;
    block.lastAdditiveLightFade = 1.0f;
    block.secondFade = 1.0f;
}

void IForwardLightManager::ListVertexLights(const ForwardLightQuery&, dynamic_array<const ActiveLight*>&) const {}

void IForwardLightManager::SetupForwardAddLight(const ActiveLight&, float) const {}

void IForwardLightManager::SetupForwardBaseLights(const ForwardLightBlock&, const ActiveLight* const*) const {}

void IForwardLightManager::SetupVertexLights(const ActiveLight* const*, int32_t count) const
{
    // The lights passed in are ignored here; only their count reaches the device.
    GetGfxDevice().DisableLights(count);
}

bool IForwardLightManager::GetLightScissorRect(const ActiveLight&, int32_t*) const
{
    // The rect is left unwritten, so callers must not read it after false.
    return false;
}

void IForwardLightManager::GetAmbientProbe(float* coefficients) const
{
    std::fill(coefficients, coefficients + kForwardSHCoefficientCount, 0.0f);
}

void IForwardLightManager::SetupAmbient() const {}

const IForwardLightManager& GetForwardLightManager()
{
    return gForwardLightManager != nullptr ? *gForwardLightManager : gForwardLightManagerDefault;
}

void SetForwardLightManager(const IForwardLightManager* manager)
{
    // Only the pointer is kept, so the manager must outlive its installation.
    gForwardLightManager = manager;
}

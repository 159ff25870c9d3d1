/*
 * Provides the shadow service the render loops use until another is installed, and the lookup of
 * the current quality level. Callers go through GetRenderLoopShadows, which picks the installed
 * object or the built-in default on each call, so a change takes effect at the next lookup.
 */
#include "Runtime/Camera/RenderLoops/RenderLoopServices.h"

#include "Runtime/Camera/Screen/QualitySettings.h"

namespace
{
const IRenderLoopShadows gRenderLoopShadowsDefault;
const IRenderLoopShadows* gRenderLoopShadows = nullptr;
} // namespace

void IRenderLoopShadows::BeginRun(const CullResults*) const {}

bool IRenderLoopShadows::ShadowsEnabled() const
{
    // No shadow maps exist without the shadow module, so nothing can receive them.
    return false;
}

// Answers from the quality level alone, so it can be true while ShadowsEnabled is false.
bool IRenderLoopShadows::SoftShadows() const
{
    const QualitySetting& quality = GetRenderLoopQuality();
    return quality.shadows > 1 && quality.shadowDistance > 0.0f;
}

bool IRenderLoopShadows::IsInsideShadowRange(const CullResults&, const AABB&) const
{
    return false;
}

void IRenderLoopShadows::ClearShadowKeywords(ShaderKeywordState&) const {}

void IRenderLoopShadows::SetShadowKeywords(ShaderKeywordState&, const ActiveLight&, bool, bool) const {}

Vector4f IRenderLoopShadows::GetShadowFadeCenterAndType() const
{
    return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

Vector4f IRenderLoopShadows::GetLightShadowData(const ActiveLight&) const
{
    return Vector4f(1.0f, 0.0f, 0.0f, 1.0f);
}

bool IRenderLoopShadows::RenderShadowMap(const ActiveLight&, const AABB&, ShadowMapResult&) const
{
    // The result argument is left untouched, so callers must not read it after false.
    return false;
}

RenderTexture* IRenderLoopShadows::CollectScreenSpaceShadows(const ActiveLight&, const ShadowMapResult&) const
{
    return nullptr;
}

void IRenderLoopShadows::SetShadowMapTexture(ShaderKeywordState&, RenderTexture*) const {}

const QualitySetting& GetRenderLoopQuality()
{
    // Built once on first use and kept for the program's lifetime, so the returned reference stays
    // valid.
    static const QualitySetting kDefault;
    const QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? settings->GetCurrent() : kDefault;
}

const IRenderLoopShadows& GetRenderLoopShadows()
{
    return gRenderLoopShadows != nullptr ? *gRenderLoopShadows : gRenderLoopShadowsDefault;
}

void SetRenderLoopShadows(const IRenderLoopShadows* shadows)
{
    // Only the address is kept, so the object must outlive its installation.
    gRenderLoopShadows = shadows;
}

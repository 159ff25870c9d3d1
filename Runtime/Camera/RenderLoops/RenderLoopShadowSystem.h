#pragma once

// The render loops' shadow system: the camera's shadow entries of the culling (the shadow culling
// record and the casters of the shadowed lights) and the shadow interface of the render loops over
// the shadow-map pass and the receiver parameters. Installed at start-up.

#include "Runtime/Camera/RenderLoops/RenderLoopServices.h"
#include "Runtime/Camera/RenderLoops/ShadowMapRendering.h"

#include <map>

struct ShadowCullData;

class RenderLoopShadowSystem final : public IRenderLoopShadows
{
public:
    void BeginRun(const CullResults* results) const override;
    bool ShadowsEnabled() const override;
    bool SoftShadows() const override;
    bool IsInsideShadowRange(const CullResults& results, const AABB& bounds) const override;
    void ClearShadowKeywords(ShaderKeywordState& passContext) const override;
    void SetShadowKeywords(ShaderKeywordState& passContext, const ActiveLight& light, bool screenSpace,
                           bool soft) const override;
    Vector4f GetShadowFadeCenterAndType() const override;
    Vector4f GetLightShadowData(const ActiveLight& light) const override;
    bool RenderShadowMap(const ActiveLight& light, const AABB& receivers, ShadowMapResult& out) const override;
    RenderTexture* CollectScreenSpaceShadows(const ActiveLight& light, const ShadowMapResult& map) const override;
    void SetShadowMapTexture(ShaderKeywordState& passContext, RenderTexture* map) const override;

private:
    // The cascade part of the setup when a light's map was rendered, for its receivers.
    struct LightCascades
    {
        Matrix4x4f matrices[kMaxShadowCascades];
        ShadowCullingSetup setup;
    };

    ShadowCullData* CurrentData() const;

    mutable const CullResults* m_Results = nullptr;
    mutable std::map<int32_t, LightCascades> m_Cascades;
};

// The installed system.
const RenderLoopShadowSystem& GetRenderLoopShadowSystem();

#pragma once

#include "Game/Scene/Effects/PostEffectsBase.h"
#include "ScriptAPI/Engine/Color.h"

#include <cstdint>

namespace VorlaEngine
{
class Transform;
}

namespace Game::Scene
{
// Light shafts from a sun: the light sources (sky pixels bright enough and near the sun) are masked
// at a reduced size, blurred radially towards the sun and laid over the image. The sky is told by the
// far plane of the depth texture, or, without depth, against the camera's skybox.
class SunShafts : public PostEffectsBase
{
public:
    // The mask is the source divided by 4, 2 or 1 for Low, Normal and High (4 for any other value).
    enum SunShaftsResolution : int32_t
    {
        Low = 0,
        Normal = 1,
        High = 2,
    };

    enum ShaftsScreenBlendMode : int32_t
    {
        Screen = 0,
        Add = 1,
    };

    int32_t resolution;
    int32_t screenBlendMode;
    // The sun; with none it sits at the image's centre.
    VorlaEngine::Transform* sunTransform;
    // Blur rounds of two passes each, kept within 1 to 4.
    int32_t radialBlurIterations;
    VorlaEngine::Color sunColor;
    float sunShaftBlurRadius;
    float sunShaftIntensity;
    // How much of the image counts as sky: the brightness threshold of the light sources is one minus it.
    float useSkyBoxAlpha;
    // Viewport distance from the sun at which the light sources fade out.
    float maxRadius;
    bool useDepthTexture;
    VorlaEngine::Shader* sunShaftsShader;
    VorlaEngine::Shader* simpleClearShader;
    VorlaEngine::Material* sunShaftsMaterial;
    VorlaEngine::Material* simpleClearMaterial;

    static void Construct(SunShafts* self);
    bool CheckResources() override;
    virtual void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);

    // The size divider of the mask for the current resolution.
    int32_t Divider() const;
};
} // namespace Game::Scene

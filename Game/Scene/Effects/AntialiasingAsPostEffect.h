#pragma once

#include "Game/Scene/Effects/PostEffectsBase.h"

#include <cstdint>

namespace Game::Scene
{
// Runs one of seven screen-space antialiasing shaders over the camera image. Only the supersampling
// shader decides support: a mode whose material could not be made copies the image unchanged.
class AntialiasingAsPostEffect : public PostEffectsBase
{
public:
    enum AAMode : int32_t
    {
        FXAA2 = 0,
        FXAA3Console = 1,
        FXAA1PresetA = 2,
        FXAA1PresetB = 3,
        NFAA = 4,
        SSAA = 5,
        DLAA = 6,
    };

    int32_t mode;
    bool showGeneratedNormals;
    float offsetScale;
    float blurRadius;
    float edgeThresholdMin;
    float edgeThreshold;
    float edgeSharpness;
    bool dlaaSharp;
    VorlaEngine::Shader* ssaaShader;
    VorlaEngine::Material* ssaa;
    VorlaEngine::Shader* dlaaShader;
    VorlaEngine::Material* dlaa;
    VorlaEngine::Shader* nfaaShader;
    VorlaEngine::Material* nfaa;
    VorlaEngine::Shader* shaderFXAAPreset2;
    VorlaEngine::Material* materialFXAAPreset2;
    VorlaEngine::Shader* shaderFXAAPreset3;
    VorlaEngine::Material* materialFXAAPreset3;
    VorlaEngine::Shader* shaderFXAAII;
    VorlaEngine::Material* materialFXAAII;
    VorlaEngine::Shader* shaderFXAAIII;
    VorlaEngine::Material* materialFXAAIII;

    static void Construct(AntialiasingAsPostEffect* self);
    virtual VorlaEngine::Material* CurrentAAMaterial();
    bool CheckResources() override;
    virtual void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};
} // namespace Game::Scene

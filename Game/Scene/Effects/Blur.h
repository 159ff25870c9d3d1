#pragma once

#include "Game/Scene/Effects/PostEffectsBase.h"

#include <cstdint>

namespace Game::Scene
{
// A separable blur at a reduced size: a downsample, then vertical and horizontal passes that widen by
// one texel per iteration, then a copy back.
class Blur : public PostEffectsBase
{
public:
    enum BlurType : int32_t
    {
        StandardGauss = 0,
        SgxGauss = 1,
    };

    // The working size is the source size shifted right by this many bits.
    int32_t downsample;
    // In working-size texels.
    float blurSize;
    int32_t blurIterations;
    int32_t blurType;
    VorlaEngine::Shader* blurShader;
    VorlaEngine::Material* blurMaterial;

    static void Construct(Blur* self);
    bool CheckResources() override;
    virtual void OnDisable();
    virtual void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};
} // namespace Game::Scene

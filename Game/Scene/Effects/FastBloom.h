#pragma once

#include "Game/Scene/Effects/PostEffectsBase.h"

#include <cstdint>

namespace Game::Scene
{
// A cheap glow: what lies above a threshold, downsampled and blurred, added over the image.
class FastBloom : public PostEffectsBase
{
public:
    enum Resolution : int32_t
    {
        Low = 0,
        High = 1,
    };

    enum BlurType : int32_t
    {
        Standard = 0,
        Sgx = 1,
    };

    float threshhold;
    float intensity;
    float blurSize;
    int32_t resolution;
    int32_t blurIterations;
    int32_t blurType;
    VorlaEngine::Shader* fastBloomShader;
    VorlaEngine::Material* fastBloomMaterial;

    static void Construct(FastBloom* self);
    bool CheckResources() override;
    virtual void OnDisable();
    virtual void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};

// Bends the image outwards in one pass.
class Fisheye : public PostEffectsBase
{
public:
    float strengthX;
    float strengthY;
    VorlaEngine::Shader* fishEyeShader;
    VorlaEngine::Material* fisheyeMaterial;

    static void Construct(Fisheye* self);
    bool CheckResources() override;
    virtual void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};
} // namespace Game::Scene

#pragma once

#include "Game/Scene/Effects/PostEffectsBase.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace VorlaEngine
{
class Texture2D;
}

namespace Game::Scene
{
// Darkens and optionally blurs the image towards its corners, and adds chromatic aberration.
class Vignetting : public PostEffectsBase
{
public:
    enum AberrationMode : int32_t
    {
        Simple = 0,
        Advanced = 1,
    };

    int32_t mode;
    float intensity;
    float chromaticAberration;
    float axialAberration;
    float blur;
    float blurSpread;
    float luminanceDependency;
    float blurDistance;
    VorlaEngine::Shader* vignetteShader;
    VorlaEngine::Material* vignetteMaterial;
    VorlaEngine::Shader* separableBlurShader;
    VorlaEngine::Material* separableBlurMaterial;
    VorlaEngine::Shader* chromAberrationShader;
    VorlaEngine::Material* chromAberrationMaterial;

    static void Construct(Vignetting* self);
    bool CheckResources() override;
    virtual void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};

// Film grain: a tiled noise texture drawn as a grid of randomly offset quads over the image, in full
// or (soft) at reduced size and composited, with a variant for compute-level devices.
class NoiseAndGrain : public PostEffectsBase
{
public:
    // Source pixels per quad of the grid.
    static float TILE_AMOUNT;

    float intensityMultiplier;
    float generalIntensity;
    float blackIntensity;
    float whiteIntensity;
    float midGrey;
    bool dx11Grain;
    float softness;
    bool monochrome;
    VorlaEngine::Vector3 intensities;
    VorlaEngine::Vector3 tiling;
    float monochromeTiling;
    int32_t filterMode;
    VorlaEngine::Texture2D* noiseTexture;
    VorlaEngine::Shader* noiseShader;
    VorlaEngine::Material* noiseMaterial;
    VorlaEngine::Shader* dx11NoiseShader;
    VorlaEngine::Material* dx11NoiseMaterial;

    static void Construct(NoiseAndGrain* self);
    bool CheckResources() override;
    virtual void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
    // Draws into `dest` one quad per TILE_AMOUNT source pixels, each sampling the noise at a random
    // whole texel, with `fxMaterial`'s pass `passNr` and `source` as its main texture.
    static void DrawNoiseQuadGrid(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* dest,
                                  VorlaEngine::Material* fxMaterial, VorlaEngine::Texture2D* noise, int32_t passNr);
};
} // namespace Game::Scene

#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Color.h"

#include <cstdint>

namespace VorlaEngine
{
class Material;
class RenderTexture;
class Shader;
} // namespace VorlaEngine

namespace Game::Scene
{
// A glow: the bright parts of the image downsampled to a quarter, tinted, blurred by widening cone
// passes and laid over the image. Intensities above 1 also brighten every blur pass.
class GlowEffect : public VorlaEngine::MonoBehaviour
{
public:
    float glowIntensity;
    int32_t blurIterations;
    float blurSpread;
    VorlaEngine::Color glowTint;
    VorlaEngine::Shader* compositeShader;
    VorlaEngine::Material* m_CompositeMaterial;
    VorlaEngine::Shader* blurShader;
    VorlaEngine::Material* m_BlurMaterial;
    VorlaEngine::Shader* downsampleShader;
    VorlaEngine::Material* m_DownsampleMaterial;

    static void Construct(GlowEffect* self);
    VorlaEngine::Material* get_compositeMaterial();
    VorlaEngine::Material* get_blurMaterial();
    VorlaEngine::Material* get_downsampleMaterial();
    void OnDisable();
    void Start();
    void FourTapCone(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* dest, int32_t iteration);
    void DownSample4x(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* dest);
    void BlitGlow(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* dest);
    void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};
} // namespace Game::Scene

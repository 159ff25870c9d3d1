#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class Material;
class RenderTexture;
class Shader;
class Texture;
} // namespace VorlaEngine

namespace Game::Scene
{
// Film grain and scratches over the image. The grain moves every frame; the scratches jump on average
// scratchFPS times a second and jitter in between. Colour grain needs the YUV shader; without it the
// monochrome RGB shader serves every setting.
class NoiseEffect : public VorlaEngine::MonoBehaviour
{
public:
    bool monochrome;
    bool rgbFallback;
    float grainIntensityMin;
    float grainIntensityMax;
    float grainSize;
    float scratchIntensityMin;
    float scratchIntensityMax;
    float scratchFPS;
    float scratchJitter;
    VorlaEngine::Texture* grainTexture;
    VorlaEngine::Texture* scratchTexture;
    VorlaEngine::Shader* shaderRGB;
    VorlaEngine::Shader* shaderYUV;
    VorlaEngine::Material* m_MaterialRGB;
    VorlaEngine::Material* m_MaterialYUV;
    float scratchTimeLeft;
    float scratchX;
    float scratchY;

    static void Construct(NoiseEffect* self);
    void Start();
    VorlaEngine::Material* get_material();
    void OnDisable();
    // Clamps the settings into their ranges and stores them back.
    void SanitizeParameters();
    void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};
} // namespace Game::Scene

#pragma once

#include "Game/Scene/Effects/ImageEffectBase.h"

// The one-material effects over ImageEffectBase that work pixel by pixel: colour correction through a
// ramp, grayscale through a ramp, sepia, and the twirl and vortex distortions.
namespace Game::Scene
{
class ColorCorrectionEffect : public ImageEffectBase
{
public:
    VorlaEngine::Texture* textureRamp;

    void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};

class GrayscaleEffect : public ImageEffectBase
{
public:
    VorlaEngine::Texture* textureRamp;
    float rampOffset;

    void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};

class SepiaToneEffect : public ImageEffectBase
{
public:
    void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};

// Twirl and vortex differ in their shaders and default radius only.
class TwirlEffect : public ImageEffectBase
{
public:
    VorlaEngine::Vector2 radius;
    float angle;
    VorlaEngine::Vector2 center;

    static void Construct(TwirlEffect* self);
    void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};

class VortexEffect : public ImageEffectBase
{
public:
    VorlaEngine::Vector2 radius;
    float angle;
    VorlaEngine::Vector2 center;

    static void Construct(VortexEffect* self);
    void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};
} // namespace Game::Scene

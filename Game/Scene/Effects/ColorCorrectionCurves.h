#pragma once

#include "Game/Scene/Effects/PostEffectsBase.h"
#include "ScriptAPI/Engine/Color.h"

#include <cstdint>

namespace VorlaEngine
{
class AnimationCurve;
class Texture2D;
} // namespace VorlaEngine

namespace Game::Scene
{
// Remaps the image's channels through three curves baked into lookup textures, optionally blended with
// a second set by a curve over the depth, optionally followed by replacing one key colour.
class ColorCorrectionCurves : public PostEffectsBase
{
public:
    enum ColorCorrectionMode : int32_t
    {
        Simple = 0,
        // Asks the camera for a depth texture even without the depth variant.
        Advanced = 1,
    };

    VorlaEngine::AnimationCurve* redChannel;
    VorlaEngine::AnimationCurve* greenChannel;
    VorlaEngine::AnimationCurve* blueChannel;
    bool useDepthCorrection;
    VorlaEngine::AnimationCurve* zCurve;
    VorlaEngine::AnimationCurve* depthRedChannel;
    VorlaEngine::AnimationCurve* depthGreenChannel;
    VorlaEngine::AnimationCurve* depthBlueChannel;
    VorlaEngine::Material* ccMaterial;
    VorlaEngine::Material* ccDepthMaterial;
    VorlaEngine::Material* selectiveCcMaterial;
    // 256 x 4: rows 0, 1 and 2 the red, green and blue lookups; row 3 is never written.
    VorlaEngine::Texture2D* rgbChannelTex;
    VorlaEngine::Texture2D* rgbDepthChannelTex;
    // 256 x 1.
    VorlaEngine::Texture2D* zCurveTex;
    float saturation;
    bool selectiveCc;
    VorlaEngine::Color selectiveFromColor;
    VorlaEngine::Color selectiveToColor;
    int32_t mode;
    bool updateTextures;
    VorlaEngine::Shader* colorCorrectionCurvesShader;
    VorlaEngine::Shader* simpleColorCorrectionCurvesShader;
    VorlaEngine::Shader* colorCorrectionSelectiveShader;
    bool updateTexturesOnStartup;

    static void Construct(ColorCorrectionCurves* self);
    void Start() override;
    bool CheckResources() override;

    virtual void Awake() {}

    // Bakes the curves into the lookup textures; without all three colour curves nothing changes.
    virtual void UpdateParameters();
    virtual void UpdateTextures();
    virtual void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};
} // namespace Game::Scene

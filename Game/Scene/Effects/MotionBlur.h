#pragma once

#include "Game/Scene/Effects/ImageEffectBase.h"

namespace Game::Scene
{
// Blends each frame into an accumulation texture that keeps the history, and shows the result.
class MotionBlur : public ImageEffectBase
{
public:
    // The history's weight, kept at or below 0.92 so each frame shows at least 8 %.
    float blurAmount;
    // Blurs the history once more each frame (down to a quarter and up again).
    bool extraBlur;
    VorlaEngine::RenderTexture* accumTexture;

    static void Construct(MotionBlur* self);
    void Start() override;
    void OnDisable() override;
    void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};
} // namespace Game::Scene

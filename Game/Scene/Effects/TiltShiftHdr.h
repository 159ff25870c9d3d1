#pragma once

#include "Game/Scene/Effects/PostEffectsBase.h"

#include <cstdint>

namespace Game::Scene
{
// A screen-space blur by position, in a band across the image or around an iris, optionally blurred
// at a reduced size first.
class TiltShiftHdr : public PostEffectsBase
{
public:
    enum class TiltShiftMode : int32_t
    {
        TiltShiftMode = 0,
        IrisMode = 1,
    };

    enum class TiltShiftQuality : int32_t
    {
        Preview = 0,
        Normal = 1,
        High = 2,
    };

    int32_t mode;
    int32_t quality;
    float blurArea;
    float maxBlurSize;
    // A right shift of the work size; 0 blurs straight into the destination.
    int32_t downsample;
    VorlaEngine::Shader* tiltShiftShader;
    VorlaEngine::Material* tiltShiftMaterial;

    static void Construct(TiltShiftHdr* self);
    bool CheckResources() override;
    virtual void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};
} // namespace Game::Scene

#pragma once

#include "Game/Scene/Effects/PostEffectsBase.h"

#include <cstdint>

namespace VorlaEngine
{
class RenderTexture;
}

namespace Game::Scene
{
// The settings of the play-time blur image effect; it declares no operations of its own.
class BlurCS : public PostEffectsBase
{
public:
    enum BlurType : int32_t
    {
        StandardGauss = 0,
        SgxGauss = 1,
    };

    bool WimpOut;
    int32_t downsample;
    float blurSize;
    int32_t blurIterations;
    int32_t blurType;
    VorlaEngine::Shader* blurShader;
    VorlaEngine::Material* blurMaterial;
    VorlaEngine::RenderTexture* BufferContents;

    static void Construct(BlurCS* self);
};
} // namespace Game::Scene

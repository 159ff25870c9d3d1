#pragma once

#include "Game/Scene/Effects/PostEffectsBase.h"
#include "ScriptAPI/Engine/Color.h"

#include <cstdint>

namespace Game::Scene
{
// Distance and height fog: each pixel's world position is rebuilt from the depth texture along the
// four far-plane frustum rays.
class GlobalFog : public PostEffectsBase
{
public:
    enum FogMode : int32_t
    {
        AbsoluteYAndDistance = 0,
        AbsoluteY = 1,
        Distance = 2,
        RelativeYAndDistance = 3,
    };

    int32_t fogMode;
    // The camera's, rewritten every frame.
    float CAMERA_NEAR;
    float CAMERA_FAR;
    float CAMERA_FOV;
    float CAMERA_ASPECT_RATIO;
    float startDistance;
    float globalDensity;
    float heightScale;
    float height;
    VorlaEngine::Color globalFogColor;
    VorlaEngine::Shader* fogShader;
    VorlaEngine::Material* fogMaterial;

    static void Construct(GlobalFog* self);
    bool CheckResources() override;
    virtual void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);

    // One quad over `dest` whose corners carry their frustum row in z: bottom-left 3, bottom-right 2,
    // top-right 1, top-left 0.
    static void CustomGraphicsBlit(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* dest,
                                   VorlaEngine::Material* fxMaterial, int32_t passNr);
};
} // namespace Game::Scene

#pragma once

#include "Game/Scene/Effects/PostEffectsBase.h"

#include <cstdint>

namespace VorlaEngine
{
class Texture2D;
}

namespace Game::Scene
{
// Darkens the image where the camera's depth shows nearby geometry around a point: the obscurance term
// from the depth texture, blurred one axis at a time, then multiplied into the image.
class AmbientObscurance : public PostEffectsBase
{
public:
    float intensity;
    // In view units; the shader gets it plain and squared.
    float radius;
    int32_t blurIterations;
    float blurFilterDistance;
    // The obscurance term is computed at the source size shifted right by this many bits.
    int32_t downsample;
    VorlaEngine::Texture2D* rand;
    VorlaEngine::Shader* aoShader;
    VorlaEngine::Material* aoMaterial;

    static void Construct(AmbientObscurance* self);
    bool CheckResources() override;
    virtual void OnDisable();
    virtual void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};
} // namespace Game::Scene

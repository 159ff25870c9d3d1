#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector2.h"

namespace VorlaEngine
{
class Material;
class RenderTexture;
class Shader;
class Texture;
} // namespace VorlaEngine

namespace Game::Scene
{
// The base of the one-material camera image effects: off at Start when the device has no image
// effects or the shader is missing or unsupported; the material is made from the shader on first use
// and destroyed when the effect is disabled.
class ImageEffectBase : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::Shader* shader;
    VorlaEngine::Material* m_Material;

    virtual void Start();
    virtual void OnDisable();

    // Made again after a disable destroyed it.
    VorlaEngine::Material* get_material();
};

// Blits the effects share.
struct ImageEffects
{
    static void Blit(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* dest);
    static void BlitWithMaterial(VorlaEngine::Material* material, VorlaEngine::RenderTexture* source,
                                 VorlaEngine::RenderTexture* dest);
    // Turns the image around `center` by `angle` degrees within `radius` (all in texture coordinates),
    // mirroring the centre and the turn for a source stored upside down.
    static void RenderDistortion(VorlaEngine::Material* material, VorlaEngine::RenderTexture* source,
                                 VorlaEngine::RenderTexture* destination, float angle, VorlaEngine::Vector2 center,
                                 VorlaEngine::Vector2 radius);
};
} // namespace Game::Scene

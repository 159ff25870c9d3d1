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

// The glow behind selected objects and HUD messages: a blur at a quarter of the source's size in
// each axis, run by its callers (it never runs as an image effect itself).
namespace Game
{
struct SelectionGlow : VorlaEngine::MonoBehaviour
{
    // The usable instance; none where image effects or the blur shader are unsupported.
    static SelectionGlow* Instance;

    VorlaEngine::Color GlowColor;
    VorlaEngine::Material* GlowMaterial;
    VorlaEngine::RenderTexture* texFinalGlow;
    VorlaEngine::RenderTexture* texTemporary;
    int32_t iterations;
    float blurSpread;
    float Multiplier;
    VorlaEngine::Shader* blurShader;
    // The blur material every instance shares.
    static VorlaEngine::Material* m_Material;
    VorlaEngine::RenderTexture* rtTemp;
    Managed::String* strAddTex;
    Managed::String* strMainTex;
    Managed::String* strMult;
    Managed::String* strColor;

    static void Construct(SelectionGlow* self);
    // Made on the blur shader on first use, never saved.
    VorlaEngine::Material* get_material();
    void Start();

    // The tap offset of one blur pass, in texels.
    float ConeOffset(int32_t iteration) const { return float(iteration) * blurSpread + 0.5f; }

    void DownSample4x(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* dest);
    void FourTapCone(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* dest, int32_t iteration);
    // Blurs the source into the destination, making a screen-sized one when there is none; every
    // temporary texture is released before it returns.
    void RenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture*& destination);

    static void ResetStatics();
};
} // namespace Game

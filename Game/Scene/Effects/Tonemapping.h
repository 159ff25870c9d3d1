#pragma once

#include "Game/Scene/Effects/PostEffectsBase.h"
#include "ScriptAPI/Engine/SystemInfo.h"

#include <cstdint>

namespace VorlaEngine
{
class AnimationCurve;
class Texture2D;
} // namespace VorlaEngine

namespace Game::Scene
{
// Maps a high-dynamic-range image into the displayable range: five fixed curves in one pass, or two
// adaptive operators that reduce the image to its luminance and adapt a kept 1 x 1 texture towards it.
class Tonemapping : public PostEffectsBase
{
public:
    enum TonemapperType : int32_t
    {
        SimpleReinhard = 0,
        UserCurve = 1,
        Hable = 2,
        Photographic = 3,
        OptimizedHejiDawson = 4,
        AdaptiveReinhard = 5,
        AdaptiveReinhardAutoWhite = 6,
    };

    // The value is the edge in pixels.
    enum AdaptiveTexSize : int32_t
    {
        Square16 = 16,
        Square32 = 32,
        Square64 = 64,
        Square128 = 128,
        Square256 = 256,
        Square512 = 512,
        Square1024 = 1024,
    };

    int32_t type;
    int32_t adaptiveTextureSize;
    VorlaEngine::AnimationCurve* remapCurve;
    VorlaEngine::Texture2D* curveTex;
    float exposureAdjustment;
    float middleGrey;
    float white;
    float adaptionSpeed;
    VorlaEngine::Shader* tonemapper;
    bool validRenderTextureFormat;
    VorlaEngine::Material* tonemapMaterial;
    VorlaEngine::RenderTexture* rt;
    VorlaEngine::RenderTextureFormat rtFormat;

    static void Construct(Tonemapping* self);
    bool CheckResources() override;
    // Fills curveTex from remapCurve; gives 1 / the curve's time range.
    virtual float UpdateCurve();
    virtual void OnDisable();
    // False when rt already exists.
    virtual bool CreateInternalRenderTexture();
    virtual void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);

private:
    void Adapt(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
    // The edge of the first luminance texture; a size outside the enumeration counts as 256.
    int32_t AdaptiveEdge();
};
} // namespace Game::Scene

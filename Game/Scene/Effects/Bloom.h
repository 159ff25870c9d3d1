#pragma once

#include "Game/Scene/Effects/PostEffectsBase.h"
#include "ScriptAPI/Engine/Color.h"

#include <cstdint>

namespace VorlaEngine
{
class Texture2D;
}

namespace Game::Scene
{
// Bright parts of the image glow: thresholded and blurred at quarter size, optionally with lens
// flares (streaks along a turnable axis, ghosts, or both), blended back by screen or additive blending.
class Bloom : public PostEffectsBase
{
public:
    enum TweakMode : int32_t
    {
        Basic = 0,
        Complex = 1,
    };

    enum HDRBloomMode : int32_t
    {
        Auto = 0,
        On = 1,
        Off = 2,
    };

    enum BloomScreenBlendMode : int32_t
    {
        Screen = 0,
        Add = 1,
    };

    enum BloomQuality : int32_t
    {
        Cheap = 0,
        High = 1,
    };

    enum LensFlareStyle : int32_t
    {
        Ghosting = 0,
        Anamorphic = 1,
        Combined = 2,
    };

    int32_t tweakMode;
    int32_t screenBlendMode;
    int32_t hdr;
    bool doHdr;
    float sepBlurSpread;
    int32_t quality;
    float bloomIntensity;
    float bloomThreshhold;
    VorlaEngine::Color bloomThreshholdColor;
    int32_t bloomBlurIterations;
    int32_t hollywoodFlareBlurIterations;
    float flareRotation;
    int32_t lensflareMode;
    float hollyStretchWidth;
    float lensflareIntensity;
    float lensflareThreshhold;
    float lensFlareSaturation;
    VorlaEngine::Color flareColorA;
    VorlaEngine::Color flareColorB;
    VorlaEngine::Color flareColorC;
    VorlaEngine::Color flareColorD;
    float blurWidth;
    VorlaEngine::Texture2D* lensFlareVignetteMask;
    VorlaEngine::Shader* lensFlareShader;
    VorlaEngine::Material* lensFlareMaterial;
    VorlaEngine::Shader* screenBlendShader;
    VorlaEngine::Material* screenBlend;
    VorlaEngine::Shader* blurAndFlaresShader;
    VorlaEngine::Material* blurAndFlaresMaterial;
    VorlaEngine::Shader* brightPassFilterShader;
    VorlaEngine::Material* brightPassFilterMaterial;

    static void Construct(Bloom* self);
    bool CheckResources() override;
    virtual void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);

private:
    void BrightFilter(const VorlaEngine::Color& threshColor, VorlaEngine::RenderTexture* from,
                      VorlaEngine::RenderTexture* to);
    void BrightFilter(float thresh, VorlaEngine::RenderTexture* from, VorlaEngine::RenderTexture* to);
    void Vignette(float amount, VorlaEngine::RenderTexture* from, VorlaEngine::RenderTexture* to);
    void BlendFlares(VorlaEngine::RenderTexture* from, VorlaEngine::RenderTexture* to);
    void AddTo(float intensity, VorlaEngine::RenderTexture* from, VorlaEngine::RenderTexture* to);
    void Flares(VorlaEngine::RenderTexture* quarterRez, VorlaEngine::RenderTexture* secondQuarterRez,
                VorlaEngine::RenderTexture* flares, float aspect);
};

// The older bloom: a bright pass at quarter size, a widening separable blur blended over the image,
// and lens flares switched on by a flag; no upper bound on the blur iterations.
class BloomAndLensFlares : public PostEffectsBase
{
public:
    enum TweakMode34 : int32_t
    {
        Basic = 0,
        Complex = 1,
    };

    enum LensflareStyle34 : int32_t
    {
        Ghosting = 0,
        Anamorphic = 1,
        Combined = 2,
    };

    int32_t tweakMode;
    int32_t screenBlendMode;
    int32_t hdr;
    bool doHdr;
    float sepBlurSpread;
    float useSrcAlphaAsMask;
    float bloomIntensity;
    float bloomThreshhold;
    int32_t bloomBlurIterations;
    bool lensflares;
    int32_t hollywoodFlareBlurIterations;
    int32_t lensflareMode;
    float hollyStretchWidth;
    float lensflareIntensity;
    float lensflareThreshhold;
    VorlaEngine::Color flareColorA;
    VorlaEngine::Color flareColorB;
    VorlaEngine::Color flareColorC;
    VorlaEngine::Color flareColorD;
    float blurWidth;
    VorlaEngine::Texture2D* lensFlareVignetteMask;
    VorlaEngine::Shader* lensFlareShader;
    VorlaEngine::Material* lensFlareMaterial;
    VorlaEngine::Shader* vignetteShader;
    VorlaEngine::Material* vignetteMaterial;
    VorlaEngine::Shader* separableBlurShader;
    VorlaEngine::Material* separableBlurMaterial;
    VorlaEngine::Shader* addBrightStuffOneOneShader;
    VorlaEngine::Material* addBrightStuffBlendOneOneMaterial;
    VorlaEngine::Shader* screenBlendShader;
    VorlaEngine::Material* screenBlend;
    VorlaEngine::Shader* hollywoodFlaresShader;
    VorlaEngine::Material* hollywoodFlaresMaterial;
    VorlaEngine::Shader* brightPassFilterShader;
    VorlaEngine::Material* brightPassFilterMaterial;

    static void Construct(BloomAndLensFlares* self);
    bool CheckResources() override;
    virtual void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);

private:
    void BrightFilter(float thresh, float useAlphaAsMask, VorlaEngine::RenderTexture* from,
                      VorlaEngine::RenderTexture* to);
    void Vignette(float amount, VorlaEngine::RenderTexture* from, VorlaEngine::RenderTexture* to);
    void BlendFlares(VorlaEngine::RenderTexture* from, VorlaEngine::RenderTexture* to);
    void AddTo(float intensity, VorlaEngine::RenderTexture* from, VorlaEngine::RenderTexture* to);
};

// Decides whether a bloom works in half-float this frame: with `hdr` Auto when the source is half-float
// and the camera of `effect`'s object renders HDR, else when `hdr` is On; never without half-float targets.
bool BloomDoesHdr(PostEffectsBase& effect, int32_t hdr, VorlaEngine::RenderTexture* source);
} // namespace Game::Scene

/*
 * Adds a glow around the bright parts of the camera image, with optional lens flares.
 * OnRenderImage shrinks the source to a quarter of its size, keeps what passes a threshold, blurs
 * that in widening rounds and blends the result over the source. When lensflareIntensity is above
 * zero, Flares adds to the same quarter-size image before the blend. The steps share four
 * materials whose properties keep their values between draws, so each property must be set before
 * the draw that needs it and again after a helper has changed it. CheckResources prepares the
 * materials, and without them the image is copied.
 */
#include "Game/Scene/Effects/Bloom.h"

#include "Game/Scene/Effects/EffectDraws.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectSupport.h"
#include "Game/Scene/Effects/EffectTextures.h"
#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <algorithm>
#include <cmath>

namespace Game::Scene
{
using EffectProperties::SetFloat;
using EffectProperties::SetTexture;
using EffectProperties::SetVector;
using VorlaEngine::Color;
using VorlaEngine::Material;
using VorlaEngine::Object;
using VorlaEngine::RenderTexture;
using VorlaEngine::RenderTextureFormat;
using VorlaEngine::Vector4;

namespace
{
constexpr auto kHalfFormat = RenderTextureFormat(2);
constexpr auto kDefaultFormat = RenderTextureFormat(7);
// Blur offsets are multiples of this fixed step and not of a target's pixel size, so the values
// passed to the shader depend on the aspect ratio but not on the resolution.
constexpr float kBase = 1.0f / 512.0f;

// Alpha is scaled along with the colour channels.
Vector4 Scaled(const Color& c, float k)
{
    return Vector4(c.r * k, c.g * k, c.b * k, c.a * k);
}

// Quarter and half sizes of a tiny image would be empty targets; one pixel is the least.
int32_t Part(int32_t size, int32_t divisor)
{
    // Integer division rounds down: 1366 / 4 gives 341, while 3 / 4 gives 0 and is raised to 1.
    return std::max(1, size / divisor);
}
} // namespace

// Auto asks for three things at once: a source in the half format, a camera on the object, and HDR
// switched on in that camera. On skips those tests, and any other value means no. Whatever the
// setting, the answer is no where supportHDRTextures is false.
bool BloomDoesHdr(PostEffectsBase& effect, int32_t hdr, RenderTexture* source)
{
    bool wanted = false;
    if (hdr == Bloom::Auto)
    {
        VorlaEngine::Camera* camera = effect.GetComponent<VorlaEngine::Camera>();
        wanted = source->get_format() == kHalfFormat && Object::op_Implicit(camera) && camera->get_hdr();
    }
    else
    {
        wanted = hdr == Bloom::On;
    }
    return wanted && effect.supportHDRTextures;
}

void Bloom::Construct(Bloom* self)
{
    PostEffectsBase::Construct(self);
    self->screenBlendMode = Add;
    self->sepBlurSpread = 2.5f;
    self->quality = High;
    self->bloomIntensity = 0.5f;
    self->bloomThreshhold = 0.5f;
    self->bloomThreshholdColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    self->bloomBlurIterations = 2;
    self->hollywoodFlareBlurIterations = 2;
    // Anamorphic keeps Flares to its streak branch; Combined adds the coloured flares to the
    // streaks, and any other value draws the coloured flares alone.
    self->lensflareMode = Anamorphic;
    self->hollyStretchWidth = 2.5f;
    self->lensflareThreshhold = 0.3f;
    self->lensFlareSaturation = 0.75f;
    self->flareColorA = Color(0.4f, 0.4f, 0.8f, 0.75f);
    self->flareColorB = Color(0.4f, 0.8f, 0.8f, 0.75f);
    self->flareColorC = Color(0.8f, 0.4f, 0.8f, 0.75f);
    self->flareColorD = Color(0.8f, 0.4f, 0.0f, 0.75f);
    self->blurWidth = 1.0f;
}

bool Bloom::CheckResources()
{
    CheckSupport(false);
    screenBlend = CheckShaderAndCreateMaterial(screenBlendShader, screenBlend);
    lensFlareMaterial = CheckShaderAndCreateMaterial(lensFlareShader, lensFlareMaterial);
    blurAndFlaresMaterial = CheckShaderAndCreateMaterial(blurAndFlaresShader, blurAndFlaresMaterial);
    brightPassFilterMaterial = CheckShaderAndCreateMaterial(brightPassFilterShader, brightPassFilterMaterial);
    if (isSupported)
    {
        // Screen blend draws up to pass 10, the blur-and-flares material up to 4, the bright pass 1.
        CheckPasses(screenBlend, 10) && CheckPasses(blurAndFlaresMaterial, 4) &&
            CheckPasses(brightPassFilterMaterial, 1) && CheckPasses(lensFlareMaterial, 0);
    }
    if (!isSupported)
    {
        ReportAutoDisable();
    }
    return isSupported;
}

void Bloom::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    // A missing shader switches the effect off but leaves it supported, with no material to draw with.
    if (!CheckResources() || !Object::op_Implicit(screenBlend) || !Object::op_Implicit(lensFlareMaterial) ||
        !Object::op_Implicit(blurAndFlaresMaterial) || !Object::op_Implicit(brightPassFilterMaterial))
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    doHdr = BloomDoesHdr(*this, hdr, source);
    // screenBlendMode serves directly as a pass number of the screen blend shader, so its values
    // must follow the order of the passes there. With HDR the setting is passed over and pass 1 is
    // used.
    const int32_t blendPass = doHdr ? 1 : screenBlendMode;
    const RenderTextureFormat fmt = doHdr ? kHalfFormat : kDefaultFormat;

    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    const int32_t hw = Part(w, 2);
    const int32_t hh = Part(h, 2);
    const int32_t qw = Part(w, 4);
    const int32_t qh = Part(h, 4);
    // Horizontal offsets are divided by this, so a blur reaches equally far in pixels on both
    // axes. On a 1920 by 1080 image, 2.5 steps of kBase are 0.00488 of the height and 0.00275 of
    // the width, about 5.3 pixels each.
    const float aspect = float(w) / float(h);

    RenderTexture* quarterRez = EffectDraws::TakeTemporary(qw, qh, 0, fmt);
    RenderTexture* halfRezColorDown = EffectDraws::TakeTemporary(hw, hh, 0, fmt);
    // High quality filters on both halvings, with pass 2, before pass 6 writes quarterRez.
    // Otherwise a plain copy does the first halving and pass 6 does the second.
    if (quality == High)
    {
        EffectDraws::Blit(source, halfRezColorDown, screenBlend, 2);
        RenderTexture* down4 = EffectDraws::TakeTemporary(qw, qh, 0, fmt);
        EffectDraws::Blit(halfRezColorDown, down4, screenBlend, 2);
        EffectDraws::Blit(down4, quarterRez, screenBlend, 6);
        EffectDraws::ReleaseTemporary(down4);
    }
    else
    {
        EffectDraws::Copy(source, halfRezColorDown);
        EffectDraws::Blit(halfRezColorDown, quarterRez, screenBlend, 6);
    }
    EffectDraws::ReleaseTemporary(halfRezColorDown);

    RenderTexture* secondQuarterRez = EffectDraws::TakeTemporary(qw, qh, 0, fmt);
    // The tint sets a separate threshold for each channel: with the defaults, white times 0.5,
    // each one is 0.5.
    const Color threshold(bloomThreshholdColor.r * bloomThreshhold, bloomThreshholdColor.g * bloomThreshhold,
                          bloomThreshholdColor.b * bloomThreshhold, bloomThreshholdColor.a * bloomThreshhold);
    BrightFilter(threshold, quarterRez, secondQuarterRez);

    // The limited value is written back to the field, so the setting itself changes. The lower
    // bound of 1 matters for high quality, where the first round is the one that replaces the
    // contents of quarterRez.
    bloomBlurIterations = std::clamp(bloomBlurIterations, 1, 10);
    for (int32_t i = 0; i < bloomBlurIterations; ++i)
    {
        // Each round reaches a quarter of the base spread further: with sepBlurSpread at 2.5 the
        // first uses 2.5 and the second 3.125.
        const float spread = (1.0f + float(i) * 0.25f) * sepBlurSpread;
        RenderTexture* blur4 = EffectDraws::TakeTemporary(qw, qh, 0, fmt);
        SetVector(blurAndFlaresMaterial, EffectNames::kParameter, Vector4(0.0f, spread * kBase, 0.0f, 0.0f));
        EffectDraws::Blit(secondQuarterRez, blur4, blurAndFlaresMaterial, 4);
        // The source of the vertical pass is given back before a new target is taken for the
        // horizontal one. From here on secondQuarterRez names that new target, which holds the
        // blurred image at the end of the round.
        EffectDraws::ReleaseTemporary(secondQuarterRez);
        secondQuarterRez = EffectDraws::TakeTemporary(qw, qh, 0, fmt);
        SetVector(blurAndFlaresMaterial, EffectNames::kParameter, Vector4(spread / aspect * kBase, 0.0f, 0.0f, 0.0f));
        EffectDraws::Blit(blur4, secondQuarterRez, blurAndFlaresMaterial, 4);
        EffectDraws::ReleaseTemporary(blur4);
        if (quality == High)
        {
            // quarterRez gathers the rounds. The first replaces the shrunken image, no longer
            // needed after the bright pass; later ones are drawn over the earlier sum with pass
            // 10, so the existing contents have to survive.
            if (i == 0)
            {
                EffectDraws::ClearToBlack(quarterRez);
                EffectDraws::Copy(secondQuarterRez, quarterRez);
            }
            else
            {
                quarterRez->MarkRestoreExpected();
                EffectDraws::Blit(secondQuarterRez, quarterRez, screenBlend, 10);
            }
        }
    }
    if (quality == High)
    {
        // The gathered rounds go back into secondQuarterRez, so from here on it holds the bloom
        // for either quality and quarterRez is free as working space for Flares.
        EffectDraws::ClearToBlack(secondQuarterRez);
        EffectDraws::Blit(quarterRez, secondQuarterRez, screenBlend, 6);
    }

    if (lensflareIntensity > VorlaEngine::Mathf::Epsilon)
    {
        RenderTexture* flares = EffectDraws::TakeTemporary(qw, qh, 0, fmt);
        Flares(quarterRez, secondQuarterRez, flares, aspect);
        EffectDraws::ReleaseTemporary(flares);
    }

    // These two are set after Flares because its helpers change the same properties of
    // screenBlend: AddTo writes the intensity and Vignette binds the mask as the colour buffer.
    // Set earlier, the final blend could use those values instead.
    SetFloat(screenBlend, EffectNames::kIntensity, bloomIntensity);
    SetTexture(screenBlend, EffectNames::kColorBuffer, source);
    if (quality == High)
    {
        // High quality enlarges in two steps, first to half size and then to the destination, for
        // a smoother result than one jump from a quarter.
        RenderTexture* up = EffectDraws::TakeTemporary(hw, hh, 0, fmt);
        EffectDraws::Copy(secondQuarterRez, up);
        EffectDraws::Blit(up, destination, screenBlend, blendPass);
        EffectDraws::ReleaseTemporary(up);
    }
    else
    {
        EffectDraws::Blit(secondQuarterRez, destination, screenBlend, blendPass);
    }
    EffectDraws::ReleaseTemporary(quarterRez);
    EffectDraws::ReleaseTemporary(secondQuarterRez);
}

// Adds its result to secondQuarterRez and uses quarterRez and flares as a pair of working targets,
// so the former contents of both are lost in the streak branch. The caller owns all three.
void Bloom::Flares(RenderTexture* quarterRez, RenderTexture* secondQuarterRez, RenderTexture* flares, float aspect)
{
    Material* m = blurAndFlaresMaterial;
    if (lensflareMode == Anamorphic || lensflareMode == Combined)
    {
        // The angle is in radians. An angle of 0 gives (1, 0), a horizontal streak.
        const float c = std::cos(flareRotation);
        const float s = std::sin(flareRotation);
        SetVector(m, EffectNames::kParameter, Vector4(c, s, 0.0f, 0.0f));
        SetVector(m, EffectNames::kThreshhold, Vector4(lensflareThreshhold, 1.0f, 0.0f, 0.0f));
        // The colour's alpha acts as a strength here: the default flareColorA at intensity 1
        // becomes (0.3, 0.3, 0.6, 0.5625).
        SetVector(m, EffectNames::kTintColor, Scaled(flareColorA, flareColorA.a * lensflareIntensity));
        SetFloat(m, EffectNames::kSaturation, lensFlareSaturation);
        EffectDraws::Discard(quarterRez);
        EffectDraws::Blit(flares, quarterRez, m, 2);
        EffectDraws::Discard(flares);
        EffectDraws::Blit(quarterRez, flares, m, 3);
        const float stretch = hollyStretchWidth / aspect * kBase;
        SetVector(m, EffectNames::kParameter, Vector4(c * stretch, s * stretch, 0.0f, 0.0f));
        // Three draws widen the streak, each from the result of the one before, with widths of
        // 2.5, 5 and 10 at the default setting. The direction stays the same, and the roles of the
        // two targets swap each time.
        SetFloat(m, EffectNames::kStretchWidth, hollyStretchWidth);
        EffectDraws::Discard(quarterRez);
        EffectDraws::Blit(flares, quarterRez, m, 1);
        SetFloat(m, EffectNames::kStretchWidth, hollyStretchWidth * 2.0f);
        EffectDraws::Discard(flares);
        EffectDraws::Blit(quarterRez, flares, m, 1);
        SetFloat(m, EffectNames::kStretchWidth, hollyStretchWidth * 4.0f);
        EffectDraws::Discard(quarterRez);
        EffectDraws::Blit(flares, quarterRez, m, 1);
        const float stretch2 = hollyStretchWidth * 2.0f / aspect * kBase;
        // Each round makes two draws, there and back, so the streak ends in quarterRez for any
        // number of rounds, including none. Both lines below rely on that.
        for (int32_t iter = 0; iter < hollywoodFlareBlurIterations; ++iter)
        {
            SetVector(m, EffectNames::kParameter, Vector4(c * stretch2, s * stretch2, 0.0f, 0.0f));
            EffectDraws::Discard(flares);
            EffectDraws::Blit(quarterRez, flares, m, 4);
            SetVector(m, EffectNames::kParameter, Vector4(c * stretch2, s * stretch2, 0.0f, 0.0f));
            EffectDraws::Discard(quarterRez);
            EffectDraws::Blit(flares, quarterRez, m, 4);
        }
        if (lensflareMode == Combined)
        {
            // The streak passes through the mask into flares and is then drawn back over
            // quarterRez as coloured flares, so the plain streak stays beneath them.
            Vignette(1.0f, quarterRez, flares);
            BlendFlares(flares, quarterRez);
        }
        AddTo(1.0f, quarterRez, secondQuarterRez);
        return;
    }
    // Here the flares start from the finished bloom, cut by a threshold of their own.
    BrightFilter(lensflareThreshhold, secondQuarterRez, flares);
    if (quality == High)
    {
        // An extra blur of 1.5 pixels, down and then across. Unlike the bloom rounds it is
        // measured in pixels of the target: at a height of 270 the offset is 1.5 / 270. After two
        // draws the result is back in flares, where the next step expects it.
        SetVector(m, EffectNames::kParameter, Vector4(0.0f, 1.5f / float(quarterRez->get_height()), 0.0f, 0.0f));
        EffectDraws::ClearToBlack(quarterRez);
        EffectDraws::Blit(flares, quarterRez, m, 4);
        SetVector(m, EffectNames::kParameter, Vector4(1.5f / float(quarterRez->get_width()), 0.0f, 0.0f, 0.0f));
        EffectDraws::ClearToBlack(flares);
        EffectDraws::Blit(quarterRez, flares, m, 4);
    }
    Vignette(0.975f, flares, flares);
    BlendFlares(flares, secondQuarterRez);
}

// Uses pass 1 with one threshold per channel; the overload below uses pass 0 with the same number
// in all four components.
void Bloom::BrightFilter(const Color& threshColor, RenderTexture* from, RenderTexture* to)
{
    SetVector(brightPassFilterMaterial, EffectNames::kThreshhold,
              Vector4(threshColor.r, threshColor.g, threshColor.b, threshColor.a));
    EffectDraws::Blit(from, to, brightPassFilterMaterial, 1);
}

void Bloom::BrightFilter(float thresh, RenderTexture* from, RenderTexture* to)
{
    SetVector(brightPassFilterMaterial, EffectNames::kThreshhold, Vector4(thresh, thresh, thresh, thresh));
    EffectDraws::Blit(from, to, brightPassFilterMaterial, 0);
}

// Applies the mask if there is one. Without it the image is copied on, or left alone when from and
// to are the same target, so the caller finds its result in to either way.
void Bloom::Vignette(float /*amount*/, RenderTexture* from, RenderTexture* to)
{
    if (Object::op_Implicit(lensFlareVignetteMask))
    {
        SetTexture(screenBlend, EffectNames::kColorBuffer, lensFlareVignetteMask);
        to->MarkRestoreExpected();
        if (from == to)
        {
            // Source and target are the same here, and a texture cannot be read while it is drawn
            // to. So no source is passed, and pass 7 works on the contents already in the target,
            // which must therefore be kept.
            EffectDraws::Blit(nullptr, to, screenBlend, 7);
        }
        else
        {
            EffectDraws::Blit(from, to, screenBlend, 3);
        }
    }
    else if (from != to)
    {
        EffectDraws::ClearToBlack(to);
        EffectDraws::Copy(from, to);
    }
}

// The flares are drawn over what to already holds. All four colours, alpha included, are scaled by
// lensflareIntensity, so the strength is applied once, in the material.
void Bloom::BlendFlares(RenderTexture* from, RenderTexture* to)
{
    SetVector(lensFlareMaterial, EffectNames::kFlareColorA, Scaled(flareColorA, lensflareIntensity));
    SetVector(lensFlareMaterial, EffectNames::kFlareColorB, Scaled(flareColorB, lensflareIntensity));
    SetVector(lensFlareMaterial, EffectNames::kFlareColorC, Scaled(flareColorC, lensflareIntensity));
    SetVector(lensFlareMaterial, EffectNames::kFlareColorD, Scaled(flareColorD, lensflareIntensity));
    to->MarkRestoreExpected();
    EffectDraws::Blit(from, to, lensFlareMaterial);
}

// Leaves its intensity set on screenBlend, so a later draw that needs another value has to set it
// again.
void Bloom::AddTo(float intensity, RenderTexture* from, RenderTexture* to)
{
    SetFloat(screenBlend, EffectNames::kIntensity, intensity);
    to->MarkRestoreExpected();
    EffectDraws::Blit(from, to, screenBlend, 9);
}

namespace
{
using B = Bloom;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

// doHdr and the four materials, which the drawing code fills in itself, are registered as private;
// the settings, shaders and mask are not.
Managed::Class* const s_Bloom = Managed::ClassBuilder<B>(kGameImage, "Game.Scene", "Bloom")
                                    .Parent<PostEffectsBase>()
                                    .Field<&B::tweakMode>("tweakMode")
                                    .Field<&B::screenBlendMode>("screenBlendMode")
                                    .Field<&B::hdr>("hdr")
                                    .Field<&B::doHdr>("doHdr", kPrivate)
                                    .Field<&B::sepBlurSpread>("sepBlurSpread")
                                    .Field<&B::quality>("quality")
                                    .Field<&B::bloomIntensity>("bloomIntensity")
                                    .Field<&B::bloomThreshhold>("bloomThreshhold")
                                    .Field<&B::bloomThreshholdColor>("bloomThreshholdColor")
                                    .Field<&B::bloomBlurIterations>("bloomBlurIterations")
                                    .Field<&B::hollywoodFlareBlurIterations>("hollywoodFlareBlurIterations")
                                    .Field<&B::flareRotation>("flareRotation")
                                    .Field<&B::lensflareMode>("lensflareMode")
                                    .Field<&B::hollyStretchWidth>("hollyStretchWidth")
                                    .Field<&B::lensflareIntensity>("lensflareIntensity")
                                    .Field<&B::lensflareThreshhold>("lensflareThreshhold")
                                    .Field<&B::lensFlareSaturation>("lensFlareSaturation")
                                    .Field<&B::flareColorA>("flareColorA")
                                    .Field<&B::flareColorB>("flareColorB")
                                    .Field<&B::flareColorC>("flareColorC")
                                    .Field<&B::flareColorD>("flareColorD")
                                    .Field<&B::blurWidth>("blurWidth")
                                    .Field<&B::lensFlareVignetteMask>("lensFlareVignetteMask")
                                    .Field<&B::lensFlareShader>("lensFlareShader")
                                    .Field<&B::lensFlareMaterial>("lensFlareMaterial", kPrivate)
                                    .Field<&B::screenBlendShader>("screenBlendShader")
                                    .Field<&B::screenBlend>("screenBlend", kPrivate)
                                    .Field<&B::blurAndFlaresShader>("blurAndFlaresShader")
                                    .Field<&B::blurAndFlaresMaterial>("blurAndFlaresMaterial", kPrivate)
                                    .Field<&B::brightPassFilterShader>("brightPassFilterShader")
                                    .Field<&B::brightPassFilterMaterial>("brightPassFilterMaterial", kPrivate)
                                    .Method<&B::OnRenderImage>("OnRenderImage", kVirtual)
                                    .Constructor<&B::Construct>()
                                    .Register();

// Registered under its class name for the player's `--scene-effects`, its shaders and flare mask assigned.
VorlaEngine::MonoBehaviour* AddBloom(VorlaEngine::GameObject& camera)
{
    auto* bloom = camera.AddComponent<Bloom>();
    if (bloom != nullptr)
    {
        // All four shaders are needed, since OnRenderImage copies the image if even one material
        // is absent. The mask is optional: Vignette has a path without it.
        bloom->screenBlendShader = MakeSceneShader(EffectNames::kBloomScreenBlendShader);
        bloom->lensFlareShader = MakeSceneShader(EffectNames::kLensFlareCreateShader);
        bloom->blurAndFlaresShader = MakeSceneShader(EffectNames::kBlurAndFlaresShader);
        bloom->brightPassFilterShader = MakeSceneShader(EffectNames::kBrightPassFilter2Shader);
        bloom->lensFlareVignetteMask = MakeFlareVignetteMask();
    }
    return bloom;
}

const SceneEffectRegistration s_BloomEntry("Bloom", &AddBloom);
} // namespace
} // namespace Game::Scene

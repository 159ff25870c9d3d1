/*
 * Shrinks the camera image to a quarter of its size, keeps the bright parts, blurs them and blends
 * the result over the untouched source. OnRenderImage drives each frame: it runs CheckResources,
 * settles doHdr, then passes three quarter-size targets between the small draw helpers. One target
 * carries the bloom from the blur to the final blend, and the other two are scratch. Order
 * matters, because BrightFilter reads doHdr and Vignette can rebind a texture that the final blend
 * needs. Static objects at the end register the class and a function that adds it to a camera.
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
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <algorithm>

namespace Game::Scene
{
using EffectProperties::SetFloat;
using EffectProperties::SetVector;
using VorlaEngine::Color;
using VorlaEngine::Material;
using VorlaEngine::Object;
using VorlaEngine::RenderTexture;
using VorlaEngine::RenderTextureFormat;
using VorlaEngine::Vector4;

namespace
{
// OnRenderImage picks one of these two formats from doHdr and uses it for all four working targets
// of the frame.
constexpr auto kHalfFormat = RenderTextureFormat(2);
constexpr auto kDefaultFormat = RenderTextureFormat(7);
// Unit of the blur offsets: a fixed fraction instead of one texel, so the offsets do not depend on
// the size of the target.
constexpr float kBase = 1.0f / 512.0f;

// Alpha is scaled together with the colour, so a caller that puts the colour's own alpha into `k`
// gets that alpha squared in the last component.
Vector4 Scaled(const Color& c, float k)
{
    return Vector4(c.r * k, c.g * k, c.b * k, c.a * k);
}
} // namespace

// Runs the base constructor first, then sets the defaults. Fields not assigned here, such as
// `hdr`, `lensflares` and the shaders, keep the value the object was allocated with.
void BloomAndLensFlares::Construct(BloomAndLensFlares* self)
{
    PostEffectsBase::Construct(self);
    // Taken from Bloom's enum because this class declares no blend modes. The value doubles as a
    // pass index of screenBlend, see blendPass in OnRenderImage.
    self->screenBlendMode = Bloom::Add;
    self->sepBlurSpread = 1.5f;
    self->useSrcAlphaAsMask = 0.5f;
    self->bloomIntensity = 1.0f;
    self->bloomThreshhold = 0.5f;
    self->bloomBlurIterations = 2;
    self->hollywoodFlareBlurIterations = 2;
    self->lensflareMode = Anamorphic;
    self->hollyStretchWidth = 3.5f;
    self->lensflareIntensity = 1.0f;
    self->lensflareThreshhold = 0.3f;
    self->flareColorA = Color(0.4f, 0.4f, 0.8f, 0.75f);
    self->flareColorB = Color(0.4f, 0.8f, 0.8f, 0.75f);
    self->flareColorC = Color(0.8f, 0.4f, 0.8f, 0.75f);
    self->flareColorD = Color(0.8f, 0.4f, 0.0f, 0.75f);
    self->blurWidth = 1.0f;
}

// Runs at the start of each OnRenderImage. Each material field is passed in and then overwritten
// with the returned one, so a pointer to a material copied before this call may be out of date
// afterwards.
bool BloomAndLensFlares::CheckResources()
{
    CheckSupport(false);
    screenBlend = CheckShaderAndCreateMaterial(screenBlendShader, screenBlend);
    lensFlareMaterial = CheckShaderAndCreateMaterial(lensFlareShader, lensFlareMaterial);
    vignetteMaterial = CheckShaderAndCreateMaterial(vignetteShader, vignetteMaterial);
    separableBlurMaterial = CheckShaderAndCreateMaterial(separableBlurShader, separableBlurMaterial);
    addBrightStuffBlendOneOneMaterial =
        CheckShaderAndCreateMaterial(addBrightStuffOneOneShader, addBrightStuffBlendOneOneMaterial);
    hollywoodFlaresMaterial = CheckShaderAndCreateMaterial(hollywoodFlaresShader, hollywoodFlaresMaterial);
    brightPassFilterMaterial = CheckShaderAndCreateMaterial(brightPassFilterShader, brightPassFilterMaterial);
    if (isSupported)
    {
        // 3 is the highest pass index that OnRenderImage and Vignette draw with on either
        // material. The combined result is dropped; what counts is isSupported, which is read
        // again below.
        CheckPasses(screenBlend, 3) && CheckPasses(hollywoodFlaresMaterial, 3);
    }
    if (!isSupported)
    {
        ReportAutoDisable();
    }
    return isSupported;
}

void BloomAndLensFlares::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    const bool supported = CheckResources();
    // Collected after CheckResources, since that call assigns these fields. The copy-and-return
    // path below comes before the first temporary is taken, so it has nothing to release.
    Material* const materials[] = {screenBlend,
                                   lensFlareMaterial,
                                   vignetteMaterial,
                                   separableBlurMaterial,
                                   addBrightStuffBlendOneOneMaterial,
                                   hollywoodFlaresMaterial,
                                   brightPassFilterMaterial};
    const bool allMade =
        std::all_of(std::begin(materials), std::end(materials), [](Material* m) { return Object::op_Implicit(m); });
    // A missing shader switches the effect off but leaves it supported, with no material to draw with.
    if (!supported || !allMade)
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    // Has to be settled before the first BrightFilter call, which reads it to choose its threshold
    // scale.
    doHdr = BloomDoesHdr(*this, hdr, source);
    // In half-float the blend is forced to pass 1, the same number as Bloom::Add, and
    // screenBlendMode is ignored. Otherwise the mode itself is the pass index, so it must be a
    // valid pass of screenBlend.
    const int32_t blendPass = doHdr ? 1 : screenBlendMode;
    const RenderTextureFormat fmt = doHdr ? kHalfFormat : kDefaultFormat;

    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    // The lower bound of 1 keeps tiny sources drawable: a source 3 pixels wide would otherwise
    // give a width of 0.
    const int32_t qw = std::max(1, w / 4);
    const int32_t qh = std::max(1, h / 4);
    const float aspect = float(w) / float(h);

    RenderTexture* halfRezColor = EffectDraws::TakeTemporary(std::max(1, w / 2), std::max(1, h / 2), 0, fmt);
    RenderTexture* quarterRezColor = EffectDraws::TakeTemporary(qw, qh, 0, fmt);
    RenderTexture* secondQuarterRezColor = EffectDraws::TakeTemporary(qw, qh, 0, fmt);
    RenderTexture* thirdQuarterRezColor = EffectDraws::TakeTemporary(qw, qh, 0, fmt);

    // Shrinks in two steps, for example 1920x1080 to 960x540 to 480x270. The half-size target is
    // needed for nothing else and goes back at once.
    EffectDraws::Blit(source, halfRezColor, screenBlend, 2);
    EffectDraws::Blit(halfRezColor, quarterRezColor, screenBlend, 2);
    EffectDraws::ReleaseTemporary(halfRezColor);

    BrightFilter(bloomThreshhold, useSrcAlphaAsMask, quarterRezColor, secondQuarterRezColor);
    EffectDraws::Discard(quarterRezColor);

    // At least one round has to run, because the loop is what moves the bright pass from the
    // second target into quarterRezColor, which the final blend reads. The raised value is written
    // back to the field and so stays for later frames.
    bloomBlurIterations = std::max(bloomBlurIterations, 1);
    for (int32_t iter = 0; iter < bloomBlurIterations; ++iter)
    {
        // Widens by half of sepBlurSpread per round: with the default 1.5, round 0 uses 1.5 and
        // round 1 uses 2.25.
        const float spreadForPass = (1.0f + float(iter) * 0.5f) * sepBlurSpread;
        SetVector(separableBlurMaterial, EffectNames::kTapOffsets, Vector4(0.0f, spreadForPass * kBase, 0.0f, 0.0f));
        // The first round starts from the bright pass; later rounds blur the previous result
        // again.
        RenderTexture* src = iter == 0 ? secondQuarterRezColor : quarterRezColor;
        EffectDraws::Blit(src, thirdQuarterRezColor, separableBlurMaterial);
        EffectDraws::Discard(src);
        // Dividing by the aspect makes the horizontal step as long on screen as the vertical one.
        // At 480x270 a spread of 1.5 is about 0.79 pixels down (1.5 / 512 * 270) and, with aspect
        // 1.78, about 0.79 pixels across.
        SetVector(separableBlurMaterial, EffectNames::kTapOffsets,
                  Vector4(spreadForPass / aspect * kBase, 0.0f, 0.0f, 0.0f));
        EffectDraws::Blit(thirdQuarterRezColor, quarterRezColor, separableBlurMaterial);
        EffectDraws::Discard(thirdQuarterRezColor);
    }

    if (lensflares)
    {
        RenderTexture* second = secondQuarterRezColor;
        RenderTexture* third = thirdQuarterRezColor;
        if (lensflareMode == Anamorphic || lensflareMode == Combined)
        {
            Material* m = hollywoodFlaresMaterial;
            // The threshold must stay below 1 for the scale to be finite and positive; the default
            // 0.3 gives about 1.43. Unlike BrightFilter, this does not depend on doHdr.
            SetVector(m, EffectNames::kThreshhold,
                      Vector4(lensflareThreshhold, 1.0f / (1.0f - lensflareThreshhold), 0.0f, 0.0f));
            // The tint is weighted by its own alpha: by default (0.4, 0.4, 0.8, 0.75) times 0.75
            // becomes (0.3, 0.3, 0.6, 0.5625).
            SetVector(m, EffectNames::kTintColor, Scaled(flareColorA, flareColorA.a * lensflareIntensity));
            EffectDraws::Blit(third, second, m, 2);
            EffectDraws::Discard(third);
            EffectDraws::Blit(second, third, m, 3);
            EffectDraws::Discard(second);
            SetVector(m, EffectNames::kTapOffsets, Vector4(sepBlurSpread * 1.0f / aspect * kBase, 0.0f, 0.0f, 0.0f));
            // Three stretch draws follow, each twice as wide as the one before: 3.5, 7 and 14 by
            // default. They alternate between the two scratch targets and end in `second`.
            SetFloat(m, EffectNames::kStretchWidth, hollyStretchWidth);
            EffectDraws::Blit(third, second, m, 1);
            EffectDraws::Discard(third);
            SetFloat(m, EffectNames::kStretchWidth, hollyStretchWidth * 2.0f);
            EffectDraws::Blit(second, third, m, 1);
            EffectDraws::Discard(second);
            SetFloat(m, EffectNames::kStretchWidth, hollyStretchWidth * 4.0f);
            EffectDraws::Blit(third, second, m, 1);
            EffectDraws::Discard(third);
            // Each round blurs horizontally twice, there and back, so the streaks are in `second`
            // after any number of rounds, including none.
            for (int32_t iter = 0; iter < hollywoodFlareBlurIterations; ++iter)
            {
                const Vector4 stretch(hollyStretchWidth * 2.0f / aspect * kBase, 0.0f, 0.0f, 0.0f);
                SetVector(separableBlurMaterial, EffectNames::kTapOffsets, stretch);
                EffectDraws::Blit(second, third, separableBlurMaterial);
                EffectDraws::Discard(second);
                SetVector(separableBlurMaterial, EffectNames::kTapOffsets, stretch);
                EffectDraws::Blit(third, second, separableBlurMaterial);
                EffectDraws::Discard(third);
            }
            // Adds ghosts made from the streaks. Two draws again bring the result back to
            // `second`, so the AddTo below serves both modes.
            if (lensflareMode == Combined)
            {
                Vignette(1.0f, second, third);
                EffectDraws::Discard(second);
                BlendFlares(third, second);
                EffectDraws::Discard(third);
            }
            // quarterRezColor is not discarded beforehand, because it still holds the blurred
            // bloom that the flares are drawn onto.
            AddTo(1.0f, second, quarterRezColor);
            EffectDraws::Discard(second);
        }
        else
        {
            // Reached for Ghosting and for any unknown mode value. The flares are taken from the
            // already blurred bloom, with the alpha mask weight at 0 instead of useSrcAlphaAsMask.
            BrightFilter(lensflareThreshhold, 0.0f, quarterRezColor, third);
            EffectDraws::Discard(quarterRezColor);
            Vignette(0.975f, third, second);
            EffectDraws::Discard(third);
            BlendFlares(second, quarterRezColor);
            EffectDraws::Discard(second);
        }
    }

    SetFloat(screenBlend, EffectNames::kIntensity, bloomIntensity);
    // Must come after the flares: Vignette may have bound the flare mask to this same texture
    // slot, and the blend would then use the mask in place of the source image.
    screenBlend->SetTexture(Managed::NewString(EffectNames::kColorBuffer), source);
    EffectDraws::Blit(quarterRezColor, destination, screenBlend, blendPass);
    EffectDraws::ReleaseTemporary(quarterRezColor);
    EffectDraws::ReleaseTemporary(secondQuarterRezColor);
    EffectDraws::ReleaseTemporary(thirdQuarterRezColor);
}

void BloomAndLensFlares::BrightFilter(float thresh, float useAlphaAsMask, RenderTexture* from, RenderTexture* to)
{
    // Outside half-float the scale is the one that maps the range from `thresh` to 1 onto 0 to 1,
    // so 0.5 gives 2; `thresh` must be below 1 there. In half-float values may exceed 1, and the
    // scale stays 1.
    const float second = doHdr ? 1.0f : 1.0f / (1.0f - thresh);
    SetVector(brightPassFilterMaterial, EffectNames::kThreshhold, Vector4(thresh, second, 0.0f, 0.0f));
    SetFloat(brightPassFilterMaterial, EffectNames::kUseSrcAlphaAsMask, useAlphaAsMask);
    EffectDraws::Blit(from, to, brightPassFilterMaterial);
}

// With a mask assigned, `amount` has no effect and the mask is drawn through pass 3 of
// screenBlend. That leaves the mask bound as the colour buffer until OnRenderImage sets it again.
void BloomAndLensFlares::Vignette(float amount, RenderTexture* from, RenderTexture* to)
{
    if (Object::op_Implicit(lensFlareVignetteMask))
    {
        screenBlend->SetTexture(Managed::NewString(EffectNames::kColorBuffer), lensFlareVignetteMask);
        EffectDraws::Blit(from, to, screenBlend, 3);
    }
    else
    {
        SetFloat(vignetteMaterial, EffectNames::kIntensity, amount);
        EffectDraws::Blit(from, to, vignetteMaterial);
    }
}

// Here the four colours are scaled by lensflareIntensity alone, without the extra alpha weight
// that the streak tint gets.
void BloomAndLensFlares::BlendFlares(RenderTexture* from, RenderTexture* to)
{
    SetVector(lensFlareMaterial, EffectNames::kFlareColorA, Scaled(flareColorA, lensflareIntensity));
    SetVector(lensFlareMaterial, EffectNames::kFlareColorB, Scaled(flareColorB, lensflareIntensity));
    SetVector(lensFlareMaterial, EffectNames::kFlareColorC, Scaled(flareColorC, lensflareIntensity));
    SetVector(lensFlareMaterial, EffectNames::kFlareColorD, Scaled(flareColorD, lensflareIntensity));
    EffectDraws::Blit(from, to, lensFlareMaterial);
}

// Its caller passes 1 as the intensity, since lensflareIntensity has already gone into the streaks
// through their tint.
void BloomAndLensFlares::AddTo(float intensity, RenderTexture* from, RenderTexture* to)
{
    SetFloat(addBrightStuffBlendOneOneMaterial, EffectNames::kIntensity, intensity);
    EffectDraws::Blit(from, to, addBrightStuffBlendOneOneMaterial);
}

namespace
{
using L = BloomAndLensFlares;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

// Registration happens during static initialisation. The fields marked private are the ones the
// effect fills in itself: doHdr and the materials made by CheckResources.
Managed::Class* const s_BloomAndLensFlares =
    Managed::ClassBuilder<L>(kGameImage, "Game.Scene", "BloomAndLensFlares")
        .Parent<PostEffectsBase>()
        .Field<&L::tweakMode>("tweakMode")
        .Field<&L::screenBlendMode>("screenBlendMode")
        .Field<&L::hdr>("hdr")
        .Field<&L::doHdr>("doHdr", kPrivate)
        .Field<&L::sepBlurSpread>("sepBlurSpread")
        .Field<&L::useSrcAlphaAsMask>("useSrcAlphaAsMask")
        .Field<&L::bloomIntensity>("bloomIntensity")
        .Field<&L::bloomThreshhold>("bloomThreshhold")
        .Field<&L::bloomBlurIterations>("bloomBlurIterations")
        .Field<&L::lensflares>("lensflares")
        .Field<&L::hollywoodFlareBlurIterations>("hollywoodFlareBlurIterations")
        .Field<&L::lensflareMode>("lensflareMode")
        .Field<&L::hollyStretchWidth>("hollyStretchWidth")
        .Field<&L::lensflareIntensity>("lensflareIntensity")
        .Field<&L::lensflareThreshhold>("lensflareThreshhold")
        .Field<&L::flareColorA>("flareColorA")
        .Field<&L::flareColorB>("flareColorB")
        .Field<&L::flareColorC>("flareColorC")
        .Field<&L::flareColorD>("flareColorD")
        .Field<&L::blurWidth>("blurWidth")
        .Field<&L::lensFlareVignetteMask>("lensFlareVignetteMask")
        .Field<&L::lensFlareShader>("lensFlareShader")
        .Field<&L::lensFlareMaterial>("lensFlareMaterial", kPrivate)
        .Field<&L::vignetteShader>("vignetteShader")
        .Field<&L::vignetteMaterial>("vignetteMaterial", kPrivate)
        .Field<&L::separableBlurShader>("separableBlurShader")
        .Field<&L::separableBlurMaterial>("separableBlurMaterial", kPrivate)
        .Field<&L::addBrightStuffOneOneShader>("addBrightStuffOneOneShader")
        .Field<&L::addBrightStuffBlendOneOneMaterial>("addBrightStuffBlendOneOneMaterial", kPrivate)
        .Field<&L::screenBlendShader>("screenBlendShader")
        .Field<&L::screenBlend>("screenBlend", kPrivate)
        .Field<&L::hollywoodFlaresShader>("hollywoodFlaresShader")
        .Field<&L::hollywoodFlaresMaterial>("hollywoodFlaresMaterial", kPrivate)
        .Field<&L::brightPassFilterShader>("brightPassFilterShader")
        .Field<&L::brightPassFilterMaterial>("brightPassFilterMaterial", kPrivate)
        .Method<&L::OnRenderImage>("OnRenderImage", kVirtual)
        .Constructor<&L::Construct>()
        .Register();

// Registered under its class name for the player's `--scene-effects`, its shaders and flare mask assigned.
VorlaEngine::MonoBehaviour* AddBloomAndLensFlares(VorlaEngine::GameObject& camera)
{
    // The shaders can be assigned only once the component exists, so its constructor runs without
    // them. If no component is created, null is returned to the caller.
    auto* bloom = camera.AddComponent<BloomAndLensFlares>();
    if (bloom != nullptr)
    {
        bloom->screenBlendShader = MakeSceneShader(EffectNames::kBloomScreenBlendShader);
        bloom->lensFlareShader = MakeSceneShader(EffectNames::kLensFlareCreateShader);
        bloom->vignetteShader = MakeSceneShader(EffectNames::kLensFlareVignetteShader);
        bloom->separableBlurShader = MakeSceneShader(EffectNames::kSeparableBlurOffsetsShader);
        bloom->addBrightStuffOneOneShader = MakeSceneShader(EffectNames::kBlendOneOneShader);
        bloom->hollywoodFlaresShader = MakeSceneShader(EffectNames::kHollywoodFlaresShader);
        bloom->brightPassFilterShader = MakeSceneShader(EffectNames::kBrightPassFilterShader);
        bloom->lensFlareVignetteMask = MakeFlareVignetteMask();
    }
    return bloom;
}

const SceneEffectRegistration s_BloomAndLensFlaresEntry("BloomAndLensFlares", &AddBloomAndLensFlares);
} // namespace
} // namespace Game::Scene

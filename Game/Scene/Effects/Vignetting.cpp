/*
 * Draws the camera image through up to three materials: an optional prepass darkens and blurs the
 * corners into a temporary texture, then a last pass adds the colour fringes and writes the
 * destination. OnRenderImage begins with CheckResources, which obtains the materials and decides
 * support; if anything is lacking, the image is copied through instead. Blur or intensity turns
 * the prepass on, and blur alone decides whether a half-size blurred copy is made for it. The end
 * registers the class and a factory that attaches the effect, with its shaders, to a camera.
 */
#include "Game/Scene/Effects/Vignetting.h"

#include "Game/Scene/Effects/EffectDraws.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectSupport.h"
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
#include <cmath>
#include <limits>

namespace Game::Scene
{
using EffectProperties::SetFloat;
using EffectProperties::SetVector;
using VorlaEngine::Material;
using VorlaEngine::Object;
using VorlaEngine::RenderTexture;
using VorlaEngine::Vector4;

namespace
{
// A value that is not a number counts as 0.
bool IsSet(float value)
{
    // NaN compares unequal to 0, so without the first test it would count as set.
    return !std::isnan(value) && value != 0.0f;
}
} // namespace

void Vignetting::Construct(Vignetting* self)
{
    // The base runs first, so the defaults below are laid over whatever it sets.
    PostEffectsBase::Construct(self);
    self->intensity = 0.375f;
    self->chromaticAberration = 0.2f;
    self->axialAberration = 0.5f;
    self->blurSpread = 0.75f;
    self->luminanceDependency = 0.25f;
    self->blurDistance = 2.5f;
}

// The answer is isSupported as it stands after the support check, the three material requests and
// the pass check, so it is read last.
bool Vignetting::CheckResources()
{
    CheckSupport(false);
    vignetteMaterial = CheckShaderAndCreateMaterial(vignetteShader, vignetteMaterial);
    separableBlurMaterial = CheckShaderAndCreateMaterial(separableBlurShader, separableBlurMaterial);
    chromAberrationMaterial = CheckShaderAndCreateMaterial(chromAberrationShader, chromAberrationMaterial);
    // OnRenderImage draws with passes 0, 1 and 2 of this material, so 2 is the highest index it
    // needs.
    if (isSupported && Object::op_Implicit(chromAberrationMaterial))
    {
        CheckPasses(chromAberrationMaterial, 2);
    }
    if (!isSupported)
    {
        ReportAutoDisable();
    }
    return isSupported;
}

void Vignetting::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    // All three materials are required, even when blur and intensity are 0 and just the last one
    // would be drawn with.
    if (!CheckResources() || !Object::op_Implicit(vignetteMaterial) || !Object::op_Implicit(separableBlurMaterial) ||
        !Object::op_Implicit(chromAberrationMaterial))
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    // Converted before dividing: 1920 x 1080 gives about 1.78, where integer division would give
    // 1.
    const float aspect = float(w) / float(h);
    constexpr float oneOverBaseSize = 1.0f / 512.0f;
    const VorlaEngine::RenderTextureFormat format = source->get_format();
    const bool doPrepass = IsSet(blur) || IsSet(intensity);

    RenderTexture* color = nullptr;
    RenderTexture* halfRezColor = nullptr;
    if (doPrepass)
    {
        color = EffectDraws::TakeTemporary(w, h, 0, format);
        if (IsSet(blur))
        {
            // A source one pixel wide or high would halve to 0, so the edge is kept at 1 or more.
            const int32_t hw = std::max(1, w / 2);
            const int32_t hh = std::max(1, h / 2);
            halfRezColor = EffectDraws::TakeTemporary(hw, hh, 0, format);
            EffectDraws::Blit(source, halfRezColor, chromAberrationMaterial, 0);
            // Each round blurs vertically into tmp, then horizontally into a new halfRezColor. A
            // texture is released once it has been read, so two at most are held at a time and one
            // is left after the loop.
            for (int32_t i = 0; i < 2; ++i)
            {
                SetVector(separableBlurMaterial, EffectNames::kParameter,
                          Vector4(0.0f, blurSpread * oneOverBaseSize, 0.0f, 0.0f));
                RenderTexture* tmp = EffectDraws::TakeTemporary(hw, hh, 0, format);
                EffectDraws::Blit(halfRezColor, tmp, separableBlurMaterial);
                EffectDraws::ReleaseTemporary(halfRezColor);
                // Dividing by the aspect keeps the blur equally wide both ways. At 1920 x 1080
                // with blurSpread 0.75, the vertical offset is 0.75 / 512 of the height and the
                // horizontal one that over 1.78 of the width, each about 1.58 source pixels.
                SetVector(separableBlurMaterial, EffectNames::kParameter,
                          Vector4(blurSpread * oneOverBaseSize / aspect, 0.0f, 0.0f, 0.0f));
                halfRezColor = EffectDraws::TakeTemporary(hw, hh, 0, format);
                EffectDraws::Blit(tmp, halfRezColor, separableBlurMaterial);
                EffectDraws::ReleaseTemporary(tmp);
            }
        }
        SetFloat(vignetteMaterial, EffectNames::kIntensity, intensity);
        SetFloat(vignetteMaterial, EffectNames::kBlur, blur);
        // With blur at 0, halfRezColor is null here, which replaces the texture set on an earlier
        // frame and since released.
        vignetteMaterial->SetTexture(Managed::NewString(EffectNames::kVignetteTex), halfRezColor);
        EffectDraws::Blit(source, color, vignetteMaterial, 0);
    }

    SetFloat(chromAberrationMaterial, EffectNames::kChromaticAberration, chromaticAberration);
    SetFloat(chromAberrationMaterial, EffectNames::kAxialAberration, axialAberration);
    SetVector(chromAberrationMaterial, EffectNames::kBlurDistance, Vector4(-blurDistance, blurDistance, 0.0f, 0.0f));
    // The smallest normal float, not a denormal: its reciprocal stays finite. NaN compares false, so it
    // too gives the floor.
    const float dependency = std::max(std::numeric_limits<float>::min(), luminanceDependency);
    // The default dependency of 0.25 gives 4; a dependency of 0 gives a huge but finite number.
    SetFloat(chromAberrationMaterial, EffectNames::kLuminance, 1.0f / dependency);

    RenderTexture* input = doPrepass ? color : source;
    // Clamping makes samples that fall past an edge repeat the edge pixel instead of wrapping to
    // the opposite side. Without a prepass this changes the source texture itself, and the setting
    // is not put back.
    input->set_wrapMode(VorlaEngine::TextureWrapMode::Clamp);
    // Any mode other than Advanced, including a value outside the enumeration, draws with pass 1.
    EffectDraws::Blit(input, destination, chromAberrationMaterial, mode == Advanced ? 2 : 1);
    // The temporaries go back after the last draw, since that draw still reads color.
    if (color != nullptr)
    {
        EffectDraws::ReleaseTemporary(color);
    }
    if (halfRezColor != nullptr)
    {
        EffectDraws::ReleaseTemporary(halfRezColor);
    }
}

namespace
{
using V = Vignetting;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

// The three materials are registered as private, although they are public members in C++; the
// shaders and settings keep the default flags.
Managed::Class* const s_Vignetting = Managed::ClassBuilder<V>(kGameImage, "Game.Scene", "Vignetting")
                                         .Parent<PostEffectsBase>()
                                         .Field<&V::mode>("mode")
                                         .Field<&V::intensity>("intensity")
                                         .Field<&V::chromaticAberration>("chromaticAberration")
                                         .Field<&V::axialAberration>("axialAberration")
                                         .Field<&V::blur>("blur")
                                         .Field<&V::blurSpread>("blurSpread")
                                         .Field<&V::luminanceDependency>("luminanceDependency")
                                         .Field<&V::blurDistance>("blurDistance")
                                         .Field<&V::vignetteShader>("vignetteShader")
                                         .Field<&V::vignetteMaterial>("vignetteMaterial", kPrivate)
                                         .Field<&V::separableBlurShader>("separableBlurShader")
                                         .Field<&V::separableBlurMaterial>("separableBlurMaterial", kPrivate)
                                         .Field<&V::chromAberrationShader>("chromAberrationShader")
                                         .Field<&V::chromAberrationMaterial>("chromAberrationMaterial", kPrivate)
                                         .Method<&V::OnRenderImage>("OnRenderImage", kVirtual)
                                         .Constructor<&V::Construct>()
                                         .Register();

// Registered under its class name for the player's `--scene-effects`, its shaders assigned.
VorlaEngine::MonoBehaviour* AddVignetting(VorlaEngine::GameObject& camera)
{
    auto* vignetting = camera.AddComponent<Vignetting>();
    if (vignetting != nullptr)
    {
        vignetting->vignetteShader = MakeSceneShader(EffectNames::kVignettingShader);
        vignetting->separableBlurShader = MakeSceneShader(EffectNames::kSeparableBlurParameterShader);
        vignetting->chromAberrationShader = MakeSceneShader(EffectNames::kChromaticAberrationShader);
    }
    return vignetting;
}

// Being an object at namespace scope, this registers the factory during static initialisation,
// without a call from elsewhere.
const SceneEffectRegistration s_VignettingEntry("Vignetting", &AddVignetting);
} // namespace
} // namespace Game::Scene

/*
 * Blurs an image by screen position, either straight into the destination or first into a smaller
 * temporary that a second pass combines with the sharp source. OnRenderImage has CheckResources
 * prepare the material, picks the blur pass from quality and mode, and falls back to a plain copy
 * when there is nothing to draw with. The rest registers the class and lets it be added to a
 * camera by name with its shader assigned.
 */
#include "Game/Scene/Effects/TiltShiftHdr.h"

#include "Game/Scene/Effects/EffectDraws.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Texture.h"

#include <algorithm>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::RenderTexture;

namespace
{
// Blurs the full image against the downsampled blur.
constexpr int32_t kCompositePass = 6;
} // namespace

// The settings are plain integers, as the registered fields are, so the scoped enum values need a
// cast.
void TiltShiftHdr::Construct(TiltShiftHdr* self)
{
    PostEffectsBase::Construct(self);
    self->mode = int32_t(TiltShiftMode::TiltShiftMode);
    self->quality = int32_t(TiltShiftQuality::Normal);
    self->blurArea = 1.0f;
    self->maxBlurSize = 5.0f;
}

// Unlike the sun shafts, depth support is asked for whatever the settings are. The result says
// nothing about the material, which the caller checks itself.
bool TiltShiftHdr::CheckResources()
{
    CheckSupport(true);
    tiltShiftMaterial = CheckShaderAndCreateMaterial(tiltShiftShader, tiltShiftMaterial);
    if (!isSupported)
    {
        ReportAutoDisable();
    }
    return isSupported;
}

void TiltShiftHdr::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    if (!CheckResources() || !Object::op_Implicit(tiltShiftMaterial))
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    // A negative size is sent to the shader as 0, while the field keeps its stored value.
    tiltShiftMaterial->SetFloat(Managed::NewString(EffectNames::kBlurSize), maxBlurSize < 0.0f ? 0.0f : maxBlurSize);
    tiltShiftMaterial->SetFloat(Managed::NewString(EffectNames::kBlurArea), blurArea);
    source->set_filterMode(VorlaEngine::FilterMode::Bilinear);
    // Stands for the caller's destination until a temporary replaces it; the release at the end
    // depends on that difference.
    RenderTexture* target = destination;
    if (downsample != 0)
    {
        // A shift outside 0..16 would be undefined or give an empty texture: the size stays 1 or more.
        const int32_t shift = std::clamp(downsample, 0, 16);
        // A 1920x1080 source with downsample 2 works at 480x270. A negative value such as -1
        // clamps to shift 0: the size stays full, but the temporary and the composite pass are
        // still used. Taking the source's format keeps the range of its colours.
        target = EffectDraws::TakeBilinearTemporary(std::max(source->get_width() >> shift, 1),
                                                    std::max(source->get_height() >> shift, 1), source->get_format());
    }
    // The blur passes come in pairs, one pair per quality: Normal is pass 2 in band mode and 3 in
    // iris mode, High is 4 and 5. Any mode other than 0 counts as iris. New qualities would run
    // into the composite pass at 6.
    EffectDraws::Blit(source, target, tiltShiftMaterial, quality * 2 + (mode != 0 ? 1 : 0));
    if (downsample != 0)
    {
        // The composite reads the sharp image as its source and the small blur through this
        // property, so target must stay taken until the draw is done.
        tiltShiftMaterial->SetTexture(Managed::NewString(EffectNames::kBlurredTex), target);
        EffectDraws::Blit(source, destination, tiltShiftMaterial, kCompositePass);
    }
    // Only a texture taken here may be given back; the destination belongs to the caller.
    if (target != destination)
    {
        EffectDraws::ReleaseTemporary(target);
    }
}

namespace
{
using T = TiltShiftHdr;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

Managed::Class* const s_TiltShiftHdr = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "TiltShiftHdr")
                                           .Parent<PostEffectsBase>()
                                           .Field<&T::mode>("mode")
                                           .Field<&T::quality>("quality")
                                           .Field<&T::blurArea>("blurArea")
                                           .Field<&T::maxBlurSize>("maxBlurSize")
                                           .Field<&T::downsample>("downsample")
                                           .Field<&T::tiltShiftShader>("tiltShiftShader")
                                           .Field<&T::tiltShiftMaterial>("tiltShiftMaterial", Managed::kFieldPrivate)
                                           .Method<&T::OnRenderImage>("OnRenderImage", kVirtual)
                                           .Constructor<&T::Construct>()
                                           .Register();

// CheckResources builds the material from this shader on the first rendered image.
VorlaEngine::MonoBehaviour* AddTiltShiftHdr(VorlaEngine::GameObject& camera)
{
    auto* tilt = camera.AddComponent<TiltShiftHdr>();
    if (tilt != nullptr)
    {
        tilt->tiltShiftShader = MakeSceneShader(EffectNames::kTiltShiftShader);
    }
    return tilt;
}

const SceneEffectRegistration s_TiltShiftHdrEntry("TiltShiftHdr", &AddTiltShiftHdr);
} // namespace
} // namespace Game::Scene

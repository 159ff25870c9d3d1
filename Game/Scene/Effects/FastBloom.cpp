/*
 * Draws two camera effects, a bloom and a fisheye, and registers both as managed classes and as
 * named scene effects. Every OnRenderImage first runs CheckResources, which settles support and
 * the material, and falls back to a plain copy when either is missing, so the destination is still
 * written. The bloom then shrinks the source, blurs it back and forth between two temporaries and
 * combines the result with the source. The fisheye needs a single draw. The Add functions at the
 * end attach a component and hand it its shader.
 */
#include "Game/Scene/Effects/FastBloom.h"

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

namespace Game::Scene
{
using VorlaEngine::RenderTexture;
using VorlaEngine::Vector4;

void FastBloom::Construct(FastBloom* self)
{
    PostEffectsBase::Construct(self);
    self->threshhold = 0.25f;
    self->intensity = 0.75f;
    self->blurSize = 1.0f;
    self->blurIterations = 1;
}

bool FastBloom::CheckResources()
{
    CheckSupport(false);
    fastBloomMaterial = CheckShaderAndCreateMaterial(fastBloomShader, fastBloomMaterial);
    if (isSupported && fastBloomMaterial != nullptr)
    {
        // The index is the highest pass OnRenderImage draws with for this blur type: 3 for
        // Standard, 5 for the other.
        CheckPasses(fastBloomMaterial, blurType == Standard ? 3 : 5);
    }
    // Read again after the checks, so support lost during any of them is reported as well.
    if (!isSupported)
    {
        ReportAutoDisable();
    }
    return isSupported;
}

void FastBloom::OnDisable()
{
    // The field still points to the destroyed material. OnRenderImage goes through CheckResources
    // first, which hands the field to CheckShaderAndCreateMaterial before anything draws with it.
    DestroyEffectObject(fastBloomMaterial);
}

void FastBloom::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    // A missing shader switches the effect off but leaves it supported, with no material to draw with.
    if (!CheckResources() || fastBloomMaterial == nullptr)
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    // A 1920 x 1080 source is worked on at 480 x 270 for Low and at 960 x 540 otherwise. Low also
    // halves the blur width.
    const int32_t divider = resolution == Low ? 4 : 2;
    const float widthMod = resolution == Low ? 0.5f : 1.0f;
    Managed::String* parameter = Managed::NewString(EffectNames::kParameter);
    // Set before the first draw, since the shrinking pass uses the same material. x is the blur
    // width, z the threshold and w the intensity; y stays 0.
    fastBloomMaterial->SetVector(parameter, Vector4(blurSize * widthMod, 0.0f, threshhold, intensity));
    source->set_filterMode(VorlaEngine::FilterMode::Bilinear);
    // Integer division gives 0 for a source smaller than the divider, so each side is held at 1 or
    // more.
    const int32_t w = std::max(1, source->get_width() / divider);
    const int32_t h = std::max(1, source->get_height() / divider);
    const VorlaEngine::RenderTextureFormat format = source->get_format();
    RenderTexture* rt = EffectDraws::TakeBilinearTemporary(w, h, format);
    // Pass 1 fills the small copy that the loop goes on to blur.
    EffectDraws::Blit(source, rt, fastBloomMaterial, 1);
    // Standard blurs with passes 2 and 3, the other type with 4 and 5.
    const int32_t passOffs = blurType == Standard ? 0 : 2;
    for (int32_t i = 0; i < blurIterations; ++i)
    {
        // The width grows by 1 each round: blurSize 1 at Low gives 0.5, 1.5, 2.5. The vector is
        // replaced as a whole, so threshold and intensity have to be given again.
        fastBloomMaterial->SetVector(parameter, Vector4(blurSize * widthMod + float(i), 0.0f, threshhold, intensity));
        RenderTexture* r2 = EffectDraws::TakeBilinearTemporary(w, h, format);
        EffectDraws::Blit(rt, r2, fastBloomMaterial, 2 + passOffs);
        // Each texture goes back to the pool as soon as its content has been drawn on, so the loop
        // never holds more than two. rt has the newest image after every round; with no iterations
        // it is still the unblurred small copy.
        EffectDraws::ReleaseTemporary(rt);
        rt = EffectDraws::TakeBilinearTemporary(w, h, format);
        EffectDraws::Blit(r2, rt, fastBloomMaterial, 3 + passOffs);
        EffectDraws::ReleaseTemporary(r2);
    }
    // rt is read by the draw below through this property, so it may be released only after that
    // draw.
    fastBloomMaterial->SetTexture(Managed::NewString(EffectNames::kBloom), rt);
    EffectDraws::Blit(source, destination, fastBloomMaterial, 0);
    EffectDraws::ReleaseTemporary(rt);
}

void Fisheye::Construct(Fisheye* self)
{
    PostEffectsBase::Construct(self);
    self->strengthX = 0.05f;
    self->strengthY = 0.05f;
}

bool Fisheye::CheckResources()
{
    CheckSupport(false);
    // Unlike the bloom there is no pass check, as the effect draws without naming a pass.
    fisheyeMaterial = CheckShaderAndCreateMaterial(fishEyeShader, fisheyeMaterial);
    if (!isSupported)
    {
        ReportAutoDisable();
    }
    return isSupported;
}

void Fisheye::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    if (!CheckResources() || fisheyeMaterial == nullptr)
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    // Converted to float before dividing; integer division would turn 1920 / 1080 into 1.
    const float aspect = float(source->get_width()) / float(source->get_height());
    const float k = 80.0f / 512.0f;
    // k is 0.15625, so at 1920 x 1080 the default strengths of 0.05 become about 0.0139 across and
    // 0.0078 down. The pair is repeated in z and w.
    fisheyeMaterial->SetVector(Managed::NewString(EffectNames::kStrength),
                               Vector4(strengthX * aspect * k, strengthY * k, strengthX * aspect * k, strengthY * k));
    EffectDraws::Blit(source, destination, fisheyeMaterial);
}

namespace
{
using F = FastBloom;
using E = Fisheye;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

Managed::Class* const s_FastBloom = Managed::ClassBuilder<F>(kGameImage, "Game.Scene", "FastBloom")
                                        .Parent<PostEffectsBase>()
                                        .Field<&F::threshhold>("threshhold")
                                        .Field<&F::intensity>("intensity")
                                        .Field<&F::blurSize>("blurSize")
                                        .Field<&F::resolution>("resolution")
                                        .Field<&F::blurIterations>("blurIterations")
                                        .Field<&F::blurType>("blurType")
                                        .Field<&F::fastBloomShader>("fastBloomShader")
                                        .Field<&F::fastBloomMaterial>("fastBloomMaterial", Managed::kFieldPrivate)
                                        .Method<&F::OnDisable>("OnDisable", kVirtual)
                                        .Method<&F::OnRenderImage>("OnRenderImage", kVirtual)
                                        .Constructor<&F::Construct>()
                                        .Register();

Managed::Class* const s_Fisheye = Managed::ClassBuilder<E>(kGameImage, "Game.Scene", "Fisheye")
                                      .Parent<PostEffectsBase>()
                                      .Field<&E::strengthX>("strengthX")
                                      .Field<&E::strengthY>("strengthY")
                                      .Field<&E::fishEyeShader>("fishEyeShader")
                                      .Field<&E::fisheyeMaterial>("fisheyeMaterial", Managed::kFieldPrivate)
                                      .Method<&E::OnRenderImage>("OnRenderImage", kVirtual)
                                      .Constructor<&E::Construct>()
                                      .Register();

// Registered under their class names for the player's `--scene-effects`, their shaders assigned.
VorlaEngine::MonoBehaviour* AddFastBloom(VorlaEngine::GameObject& camera)
{
    // The shader can be assigned only once the component exists, so code that runs inside
    // AddComponent does not see it yet.
    auto* bloom = camera.AddComponent<FastBloom>();
    if (bloom != nullptr)
    {
        bloom->fastBloomShader = MakeSceneShader(EffectNames::kFastBloomShader);
    }
    return bloom;
}

// Statics of one source file are initialised from top to bottom, so the class above is registered
// before this entry.
const SceneEffectRegistration s_FastBloomEntry("FastBloom", &AddFastBloom);

VorlaEngine::MonoBehaviour* AddFisheye(VorlaEngine::GameObject& camera)
{
    auto* fisheye = camera.AddComponent<Fisheye>();
    if (fisheye != nullptr)
    {
        fisheye->fishEyeShader = MakeSceneShader(EffectNames::kFisheyeShader);
    }
    return fisheye;
}

const SceneEffectRegistration s_FisheyeEntry("Fisheye", &AddFisheye);
} // namespace
} // namespace Game::Scene

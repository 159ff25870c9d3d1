/*
 * Measures the image's luminance range on the graphics card and stretches the contrast by a range
 * that follows it gradually. For each image, OnRenderImage reduces a luminance copy to one pixel,
 * CalculateAdaptation moves the kept range towards it, and a last blit applies that range to the
 * source. The kept range lives in the two textures of adaptRenderTex, with curAdaptIndex naming
 * the one written last. OnEnable must have made those textures before an image is drawn, and
 * OnDisable destroys them along with the four materials.
 */
#include "Game/Scene/Effects/ContrastStretchEffect.h"

#include "Game/Scene/Effects/EffectDraws.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectSupport.h"
#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <algorithm>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::RenderTexture;

void ContrastStretchEffect::Construct(ContrastStretchEffect* self)
{
    self->adaptationSpeed = 0.02f;
    self->limitMinimum = 0.2f;
    self->limitMaximum = 0.6f;
}

// Callers go through the getter at each use instead of reading m_materialLum, because the field
// may not be filled yet and OnDisable destroys what it holds. The three getters below work the
// same way.
VorlaEngine::Material* ContrastStretchEffect::get_materialLum()
{
    return EnsureEffectMaterial(m_materialLum, shaderLum);
}

VorlaEngine::Material* ContrastStretchEffect::get_materialReduce()
{
    return EnsureEffectMaterial(m_materialReduce, shaderReduce);
}

VorlaEngine::Material* ContrastStretchEffect::get_materialAdapt()
{
    return EnsureEffectMaterial(m_materialAdapt, shaderAdapt);
}

VorlaEngine::Material* ContrastStretchEffect::get_materialApply()
{
    return EnsureEffectMaterial(m_materialApply, shaderApply);
}

// All four shaders are checked together because every image passes through all four; one that
// fails switches the whole component off.
void ContrastStretchEffect::Start()
{
    if (!EffectSupported({shaderAdapt, shaderApply, shaderLum, shaderReduce}))
    {
        set_enabled(false);
    }
}

void ContrastStretchEffect::OnEnable()
{
    // The array itself outlives a disable, which empties only its two entries, so it is made once
    // and refilled here.
    if (adaptRenderTex == nullptr)
    {
        adaptRenderTex = reinterpret_cast<Managed::ArrayOf<RenderTexture*>*>(
            Managed::NewArray(Managed::ClassOf<RenderTexture>(), 2));
    }
    for (int32_t i = 0; i < 2; ++i)
    {
        // An entry that still holds a texture is kept, along with the range stored in it.
        if (!Object::op_Implicit((*adaptRenderTex)[i]))
        {
            auto* texture = reinterpret_cast<RenderTexture*>(Managed::NewObject(Managed::ClassOf<RenderTexture>()));
            RenderTexture::Construct(texture, 1, 1, 0);
            texture->set_hideFlags(VorlaEngine::HideFlags(kEffectHideFlags));
            (*adaptRenderTex)[i] = texture;
        }
    }
}

void ContrastStretchEffect::OnDisable()
{
    // The null test covers a disable with no array made yet. Each entry is cleared after its
    // texture is destroyed so that OnEnable sees it as empty and makes a new one.
    for (int32_t i = 0; adaptRenderTex != nullptr && i < 2; ++i)
    {
        DestroyEffectObject((*adaptRenderTex)[i]);
        (*adaptRenderTex)[i] = nullptr;
    }
    DestroyEffectObject(m_materialLum);
    DestroyEffectObject(m_materialReduce);
    DestroyEffectObject(m_materialAdapt);
    DestroyEffectObject(m_materialApply);
}

// Each 1/30 s leaves 1 - adaptationSpeed of the way, so the remainder is raised to the number of
// such steps in deltaTime. With a speed of 0.02, a frame of 1/30 s moves 0.02 and one of 1/60 s
// about 0.01005, two of which again make 0.02. A frame of 1/120 s would move about 0.005 and is
// raised to 0.01, so at such rates the floor sets the pace.
float ContrastStretchEffect::AdaptLerp(float adaptationSpeed, float deltaTime)
{
    return VorlaEngine::Mathf::Clamp(1.0f - VorlaEngine::Mathf::Pow(1.0f - adaptationSpeed, 30.0f * deltaTime), 0.01f,
                                     1.0f);
}

void ContrastStretchEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    RenderTexture* rt = EffectDraws::TakeTemporary(source->get_width(), source->get_height());
    EffectDraws::Blit(source, rt, get_materialLum());
    // Each side is halved, rounding down, until both are 1. The max holds a side that is already
    // there while the other goes on: 8 x 2 becomes 4 x 1, 2 x 1, 1 x 1. Without it the short side
    // would reach 0.
    while (rt->get_width() > 1 || rt->get_height() > 1)
    {
        RenderTexture* next =
            EffectDraws::TakeTemporary(std::max(1, rt->get_width() / 2), std::max(1, rt->get_height() / 2));
        EffectDraws::Blit(rt, next, get_materialReduce());
        // Released as soon as it has been read, so the chain holds no more than two temporaries at
        // a time.
        EffectDraws::ReleaseTemporary(rt);
        rt = next;
    }
    // Has to come before the apply step: it switches curAdaptIndex to the texture it writes, and
    // that is the one read below.
    CalculateAdaptation(rt);
    VorlaEngine::Material* apply = get_materialApply();
    apply->SetTexture(Managed::NewString(EffectNames::kAdaptTex), (*adaptRenderTex)[curAdaptIndex]);
    EffectDraws::Blit(source, destination, apply);
    EffectDraws::ReleaseTemporary(rt);
}

void ContrastStretchEffect::CalculateAdaptation(RenderTexture* curTexture)
{
    // The old range is read from one texture and the new one written to the other, since a draw
    // cannot reliably sample the texture it renders into. The index goes 0, 1, 0 and so on.
    const int32_t oldIndex = curAdaptIndex;
    curAdaptIndex = (curAdaptIndex + 1) % 2;
    const float adaptLerp = AdaptLerp(adaptationSpeed, VorlaEngine::Time::get_deltaTime());
    VorlaEngine::Material* adapt = get_materialAdapt();
    adapt->SetTexture(Managed::NewString(EffectNames::kCurTex), curTexture);
    // Packs the step in x and the two limits in y and z; w is unused and stays 0.
    adapt->SetVector(Managed::NewString(EffectNames::kAdaptParams),
                     VorlaEngine::Vector4(adaptLerp, limitMinimum, limitMaximum, 0.0f));
    // The clear acts on the current render target, so the new texture is selected first. Only
    // colour is cleared, not depth.
    VorlaEngine::Graphics::SetRenderTarget((*adaptRenderTex)[curAdaptIndex]);
    VorlaEngine::GL::Clear(false, true, VorlaEngine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    EffectDraws::Blit((*adaptRenderTex)[oldIndex], (*adaptRenderTex)[curAdaptIndex], adapt);
}

namespace
{
using C = ContrastStretchEffect;
// Marks the state and cached materials that scripts see as private, while the C++ members are
// public.
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

Managed::Class* const s_ContrastStretch =
    Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "ContrastStretchEffect")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&C::adaptationSpeed>("adaptationSpeed")
        .Field<&C::limitMinimum>("limitMinimum")
        .Field<&C::limitMaximum>("limitMaximum")
        .Field<&C::adaptRenderTex>("adaptRenderTex", kPrivate)
        .Field<&C::curAdaptIndex>("curAdaptIndex", kPrivate)
        .Field<&C::shaderLum>("shaderLum")
        .Field<&C::m_materialLum>("m_materialLum", kPrivate)
        .Field<&C::shaderReduce>("shaderReduce")
        .Field<&C::m_materialReduce>("m_materialReduce", kPrivate)
        .Field<&C::shaderAdapt>("shaderAdapt")
        .Field<&C::m_materialAdapt>("m_materialAdapt", kPrivate)
        .Field<&C::shaderApply>("shaderApply")
        .Field<&C::m_materialApply>("m_materialApply", kPrivate)
        .Method<&C::get_materialLum>("get_materialLum", Managed::kMethodFamily)
        .Method<&C::get_materialReduce>("get_materialReduce", Managed::kMethodFamily)
        .Method<&C::get_materialAdapt>("get_materialAdapt", Managed::kMethodFamily)
        .Method<&C::get_materialApply>("get_materialApply", Managed::kMethodFamily)
        .Method<&C::Start>("Start")
        .Method<&C::OnEnable>("OnEnable")
        .Method<&C::OnDisable>("OnDisable")
        .Method<&C::OnRenderImage>("OnRenderImage")
        .Method<&C::CalculateAdaptation>("CalculateAdaptation", Managed::kMethodPrivate)
        .Register();

// Registered under its class name for the player's `--scene-effects`, its shaders assigned.
VorlaEngine::MonoBehaviour* AddContrastStretchEffect(VorlaEngine::GameObject& camera)
{
    auto* contrast = camera.AddComponent<ContrastStretchEffect>();
    if (contrast != nullptr)
    {
        // Start turns the component off unless all four shaders are supported, so a new stage
        // needs its shader assigned here and added to that check.
        contrast->shaderLum = MakeSceneShader(EffectNames::kContrastLuminanceShader);
        contrast->shaderReduce = MakeSceneShader(EffectNames::kContrastReduceShader);
        contrast->shaderAdapt = MakeSceneShader(EffectNames::kContrastAdaptShader);
        contrast->shaderApply = MakeSceneShader(EffectNames::kContrastApplyShader);
    }
    return contrast;
}

const SceneEffectRegistration s_ContrastStretchEffectEntry("ContrastStretchEffect", &AddContrastStretchEffect);
} // namespace
} // namespace Game::Scene

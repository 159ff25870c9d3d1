/*
 * Adds a glow in three stages: the source is shrunk into a quarter-size buffer, the buffer is
 * blurred through a chain of temporaries, and the result is drawn over a copy of the source. Start
 * decides whether the device and shaders can do this and disables the component otherwise;
 * OnRenderImage relies on that and uses the materials without checking them. The materials are
 * made through the getters on demand and destroyed in OnDisable. Each frame's temporaries are
 * released within that frame.
 */
#include "Game/Scene/Effects/GlowEffect.h"

#include "Game/Scene/Effects/EffectDraws.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectSupport.h"
#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Texture.h"

#include <algorithm>

namespace Game::Scene
{
using VorlaEngine::Mathf;
using VorlaEngine::RenderTexture;
using VorlaEngine::Vector2;

namespace
{
constexpr const char* kMissingDownsampleMessage = "Glow effect: no downsample shader is assigned; the effect is off";
} // namespace

void GlowEffect::Construct(GlowEffect* self)
{
    self->glowIntensity = 1.5f;
    self->blurIterations = 3;
    self->blurSpread = 0.7f;
    self->glowTint = VorlaEngine::Color(1.0f, 1.0f, 1.0f, 0.0f);
}

// Null when the shader is missing, which Start turns into disabling the effect. The other two
// getters work the same way on their own shader and field.
VorlaEngine::Material* GlowEffect::get_compositeMaterial()
{
    return EnsureEffectMaterial(m_CompositeMaterial, compositeShader);
}

VorlaEngine::Material* GlowEffect::get_blurMaterial()
{
    return EnsureEffectMaterial(m_BlurMaterial, blurShader);
}

VorlaEngine::Material* GlowEffect::get_downsampleMaterial()
{
    return EnsureEffectMaterial(m_DownsampleMaterial, downsampleShader);
}

// Frees the three materials the getters made; the next getter call after a re-enable builds them
// again from the shaders, which are left assigned.
void GlowEffect::OnDisable()
{
    DestroyEffectObject(m_CompositeMaterial);
    DestroyEffectObject(m_BlurMaterial);
    DestroyEffectObject(m_DownsampleMaterial);
}

// The checks run from the device to the shaders, so no material is created on a device without
// image effects.
void GlowEffect::Start()
{
    if (!VorlaEngine::SystemInfo::get_supportsImageEffects())
    {
        set_enabled(false);
        return;
    }
    if (!VorlaEngine::Object::op_Implicit(downsampleShader))
    {
        VorlaEngine::Debug::Log(reinterpret_cast<Managed::Object*>(Managed::NewString(kMissingDownsampleMessage)));
        set_enabled(false);
        return;
    }
    // A missing blur or composite shader makes no material, which counts as unsupported.
    VorlaEngine::Material* blur = get_blurMaterial();
    VorlaEngine::Material* composite = get_compositeMaterial();
    VorlaEngine::Material* downsample = get_downsampleMaterial();
    // Only blur and composite are tested for null, because a missing downsample shader has already
    // returned above. The null tests come first so that get_shader is not called on a missing
    // material.
    if (blur == nullptr || composite == nullptr || !ShaderRuns(blur->get_shader()) ||
        !ShaderRuns(composite->get_shader()) || !ShaderRuns(downsample->get_shader()))
    {
        set_enabled(false);
    }
}

// Samples four diagonal points, moving outward with each iteration: at a spread of 0.7 the offsets
// are 0.5, 1.2 and 1.9 for iterations 0, 1 and 2. Source and destination must be different
// textures, since one is read while the other is written.
void GlowEffect::FourTapCone(RenderTexture* source, RenderTexture* dest, int32_t iteration)
{
    const float off = 0.5f + float(iteration) * blurSpread;
    EffectDraws::MultiTap(source, dest, get_blurMaterial(),
                          {Vector2(off, off), Vector2(-off, off), Vector2(off, -off), Vector2(-off, -off)});
}

// The tint is written before every blit, so a change to glowTint shows on the next frame. Its
// alpha is quartered: 0.8 is sent as 0.2.
void GlowEffect::DownSample4x(RenderTexture* source, RenderTexture* dest)
{
    VorlaEngine::Material* downsample = get_downsampleMaterial();
    downsample->set_color(VorlaEngine::Color(glowTint.r, glowTint.g, glowTint.b, glowTint.a * 0.25f));
    EffectDraws::Blit(source, dest, downsample);
}

// Intensity acts as the overlay's alpha only up to 1: 0.6 is sent as 0.6, but 1.5 as 1.
// OnRenderImage spends the surplus on the blur passes.
void GlowEffect::BlitGlow(RenderTexture* source, RenderTexture* dest)
{
    VorlaEngine::Material* composite = get_compositeMaterial();
    composite->set_color(VorlaEngine::Color(1.0f, 1.0f, 1.0f, Mathf::Clamp01(glowIntensity)));
    EffectDraws::Blit(source, dest, composite);
}

void GlowEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    // The clamped values are stored back in the fields, so an out-of-range setting stays
    // corrected. Zero iterations is allowed and lays the downsampled image on unblurred.
    glowIntensity = Mathf::Clamp(glowIntensity, 0.0f, 10.0f);
    blurIterations = Mathf::Clamp(blurIterations, 0, 30);
    blurSpread = Mathf::Clamp(blurSpread, 0.5f, 1.0f);

    // A source under four pixels still gets a one-pixel buffer: the pool has no empty textures.
    const int32_t w = std::max(1, source->get_width() / 4);
    const int32_t h = std::max(1, source->get_height() / 4);
    RenderTexture* buffer = EffectDraws::TakeTemporary(w, h);
    DownSample4x(source, buffer);

    // Intensity from 1 to 5 maps to a boost of 0 to 1: 1.5 gives 0.125, so the blur alpha becomes
    // 0.375, and from 5 upward it stays at 1.25. The color is set once because all iterations
    // share the material.
    const float extraBlurBoost = Mathf::Clamp01((glowIntensity - 1.0f) / 4.0f);
    get_blurMaterial()->set_color(VorlaEngine::Color(1.0f, 1.0f, 1.0f, 0.25f + extraBlurBoost));
    for (int32_t i = 0; i < blurIterations; ++i)
    {
        // Each pass blurs into a fresh temporary and releases the old one only after it has been
        // read. At most two are held at once, and buffer owns the latest result when the loop
        // ends.
        RenderTexture* buffer2 = EffectDraws::TakeTemporary(w, h);
        FourTapCone(buffer, buffer2, i);
        EffectDraws::ReleaseTemporary(buffer);
        buffer = buffer2;
    }
    // The plain image must go down first, as copying it after the glow would overwrite the glow.
    // The buffer is released last because BlitGlow still reads it.
    EffectDraws::Copy(source, destination);
    BlitGlow(buffer, destination);
    EffectDraws::ReleaseTemporary(buffer);
}

namespace
{
using G = GlowEffect;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

// The flags describe the managed view, not the C++ one: Start and the getters are public in C++
// but registered with family access.
Managed::Class* const s_GlowEffect =
    Managed::ClassBuilder<G>(kGameImage, "Game.Scene", "GlowEffect")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&G::glowIntensity>("glowIntensity")
        .Field<&G::blurIterations>("blurIterations")
        .Field<&G::blurSpread>("blurSpread")
        .Field<&G::glowTint>("glowTint")
        .Field<&G::compositeShader>("compositeShader")
        .Field<&G::m_CompositeMaterial>("m_CompositeMaterial", kPrivate)
        .Field<&G::blurShader>("blurShader")
        .Field<&G::m_BlurMaterial>("m_BlurMaterial", kPrivate)
        .Field<&G::downsampleShader>("downsampleShader")
        .Field<&G::m_DownsampleMaterial>("m_DownsampleMaterial", kPrivate)
        .Method<&G::get_compositeMaterial>("get_compositeMaterial", Managed::kMethodFamily)
        .Method<&G::get_blurMaterial>("get_blurMaterial", Managed::kMethodFamily)
        .Method<&G::get_downsampleMaterial>("get_downsampleMaterial", Managed::kMethodFamily)
        .Method<&G::OnDisable>("OnDisable", Managed::kMethodFamily)
        .Method<&G::Start>("Start", Managed::kMethodFamily)
        .Method<&G::FourTapCone>("FourTapCone")
        .Method<&G::DownSample4x>("DownSample4x", Managed::kMethodPrivate)
        .Method<&G::BlitGlow>("BlitGlow")
        .Method<&G::OnRenderImage>("OnRenderImage")
        .Constructor<&G::Construct>()
        .Register();

// Registered under its class name for the player's `--scene-effects`, its shaders assigned.
VorlaEngine::MonoBehaviour* AddGlowEffect(VorlaEngine::GameObject& camera)
{
    // Start disables the effect if a shader is missing, so all three must be assigned before it
    // runs.
    auto* glow = camera.AddComponent<GlowEffect>();
    if (glow != nullptr)
    {
        glow->compositeShader = MakeSceneShader(EffectNames::kGlowCompositeShader);
        glow->blurShader = MakeSceneShader(EffectNames::kFourTapBlurShader);
        glow->downsampleShader = MakeSceneShader(EffectNames::kGlowDownsampleShader);
    }
    return glow;
}

const SceneEffectRegistration s_GlowEffectEntry("GlowEffect", &AddGlowEffect);
} // namespace
} // namespace Game::Scene

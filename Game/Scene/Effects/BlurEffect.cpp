/*
 * Blurs the camera image by shrinking it to a quarter on each side, running a number of four-tap
 * passes over the small copy and copying the result out. OnRenderImage drives the work, and both
 * kinds of pass draw with the static material that get_material supplies on demand from this
 * instance's shader. Start switches the component off when the effect cannot run.
 */
#include "Game/Scene/Effects/BlurEffect.h"

#include "Game/Scene/Effects/EffectDraws.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectSupport.h"
#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Texture.h"

#include <algorithm>

namespace Game::Scene
{
using VorlaEngine::RenderTexture;
using VorlaEngine::Vector2;

VorlaEngine::Material* BlurEffect::m_Material = nullptr;

void BlurEffect::Construct(BlurEffect* self)
{
    self->iterations = 3;
    self->blurSpread = 0.6f;
}

// Fetch the material anew for each draw, as the passes do: a pointer kept across any instance's
// OnDisable would refer to a destroyed object.
VorlaEngine::Material* BlurEffect::get_material()
{
    return EnsureEffectMaterial(m_Material, blurShader, kSharedEffectHideFlags);
}

void BlurEffect::OnDisable()
{
    DestroyEffectObject(m_Material);
}

void BlurEffect::Start()
{
    // The order matters: get_material is reached only once blurShader is known to exist, so no
    // material is requested from a missing shader.
    if (!VorlaEngine::SystemInfo::get_supportsImageEffects() || !VorlaEngine::Object::op_Implicit(blurShader) ||
        !ShaderRuns(get_material()->get_shader()))
    {
        set_enabled(false);
    }
}

void BlurEffect::FourTapCone(RenderTexture* source, RenderTexture* dest, int32_t iteration)
{
    // With the default spread of 0.6 the three passes tap at 0.5, 1.1 and 1.7 texels along each
    // diagonal.
    const float off = ConeOffset(iteration);
    EffectDraws::MultiTap(source, dest, get_material(),
                          {Vector2(-off, -off), Vector2(-off, off), Vector2(off, off), Vector2(off, -off)});
}

void BlurEffect::DownSample4x(RenderTexture* source, RenderTexture* dest)
{
    EffectDraws::MultiTap(source, dest, get_material(),
                          {Vector2(-1.0f, -1.0f), Vector2(-1.0f, 1.0f), Vector2(1.0f, 1.0f), Vector2(1.0f, -1.0f)});
}

void BlurEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    // A source under four pixels still gets a one-pixel buffer: the pool has no empty textures.
    const int32_t w = std::max(1, source->get_width() / 4);
    const int32_t h = std::max(1, source->get_height() / 4);
    // A 1920 x 1080 source gives 480 x 270 buffers. Every pass uses this one size, so only the
    // first draw shrinks the image.
    RenderTexture* buffer = EffectDraws::TakeTemporary(w, h);
    DownSample4x(source, buffer);
    // Each pass reads the previous result and writes a fresh buffer, so the old one is released
    // only after it has been drawn from, and at most two are held at once. With iterations at zero
    // or below, the shrunken image is copied out without further blur.
    for (int32_t i = 0; i < iterations; ++i)
    {
        RenderTexture* buffer2 = EffectDraws::TakeTemporary(w, h);
        FourTapCone(buffer, buffer2, i);
        EffectDraws::ReleaseTemporary(buffer);
        buffer = buffer2;
    }
    EffectDraws::Copy(buffer, destination);
    EffectDraws::ReleaseTemporary(buffer);
}

namespace
{
using B = BlurEffect;

Managed::Class* const s_BlurEffect =
    Managed::ClassBuilder<B>(kGameImage, "Game.Scene", "BlurEffect")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&B::iterations>("iterations")
        .Field<&B::blurSpread>("blurSpread")
        .Field<&B::blurShader>("blurShader")
        .StaticField<VorlaEngine::Material*>("m_Material", &B::m_Material, Managed::kFieldPrivate)
        .Method<&B::get_material>("get_material", Managed::kMethodFamily)
        .Method<&B::OnDisable>("OnDisable", Managed::kMethodFamily)
        .Method<&B::Start>("Start", Managed::kMethodFamily)
        .Method<&B::FourTapCone>("FourTapCone")
        .Method<&B::DownSample4x>("DownSample4x", Managed::kMethodPrivate)
        .Method<&B::OnRenderImage>("OnRenderImage")
        .Constructor<&B::Construct>()
        .Register();

// Registered under its class name for the player's `--scene-effects`, its shaders assigned.
VorlaEngine::MonoBehaviour* AddBlurEffect(VorlaEngine::GameObject& camera)
{
    auto* blur = camera.AddComponent<BlurEffect>();
    if (blur != nullptr)
    {
        // Start tests blurShader and disables the component without it, so the shader has to be in
        // place before Start runs.
        blur->blurShader = MakeSceneShader(EffectNames::kFourTapBlurShader);
    }
    return blur;
}

const SceneEffectRegistration s_BlurEffectEntry("BlurEffect", &AddBlurEffect);
} // namespace
} // namespace Game::Scene

/*
 * Runs full-screen passes on a camera: the shared base finds its components, switches itself off
 * outside a played level and draws the image through its first material. The fog and heat passes
 * add their own Update conditions and forward OnRenderImage to RenderPass. UseScenePassShader
 * supplies the material, and without one the pass still copies the image through. The managed
 * registrations close the code, base class first.
 */
#include "Game/Scene/Effects/FullscreenFX.h"

#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Camera/CameraNames.h"
#include "Game/Scene/Camera/CameraPassState.h"
#include "Game/Scene/Camera/PostProcessDraw.h"
#include "Game/Scene/Camera/PostProcessGrab.h"
#include "Game/Scene/Effects/EffectSupport.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Texture.h"

namespace Game::Scene
{
using VorlaEngine::Object;

// Serves as the constructor of the fog and heat classes too, so a default added here reaches all
// three.
void FullscreenFX::Construct(FullscreenFX* self)
{
    self->Scale = 1.0f;
    self->OnlyIngame = true;
}

void FullscreenFX::Awake()
{
    Camera = GetComponent<VorlaEngine::Camera>();
    // IgnorePPGrab has to be set before Awake runs; setting it later does not clear the two
    // references.
    if (!IgnorePPGrab)
    {
        PPGrab = GetComponent<PostProcessGrab>();
        PPDraw = GetComponent<PostProcessDraw>();
    }
}

void FullscreenFX::LateUpdate()
{
    // This only ever switches the pass off. A pass with OnlyIngame cleared is left alone here,
    // whatever the level state.
    if (OnlyIngame && get_enabled() && !CameraPassState::IsLevelPlayed())
    {
        set_enabled(false);
    }
}

void FullscreenFX::OnDestroy()
{
    // Nothing raised while giving the textures back may escape the destruction.
    try
    {
        // One try block covers both releases, so if this one raises, the camera's target below is
        // not handled at all.
        if (Object::op_Implicit(tempRT))
        {
            VorlaEngine::RenderTexture::ReleaseTemporary(tempRT);
        }
        // The play camera draws into the draw pass's capture, which that pass releases: only a texture
        // the pool gave out goes back to it.
        VorlaEngine::RenderTexture* target = Object::op_Implicit(Camera) ? Camera->get_targetTexture() : nullptr;
        // The existence test comes first because the name can be read only from a live texture.
        // The capture is recognised by its name alone, so renaming it without changing
        // kCaptureTextureName would send it to the pool.
        if (Object::op_Implicit(target) && Managed::ToUtf8(target->get_name()) != CameraNames::kCaptureTextureName)
        {
            VorlaEngine::RenderTexture::ReleaseTemporary(target);
        }
    }
    catch (...)
    {
    }
}

void FullscreenFX::RenderPass(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination)
{
    // Only the first material is used. A null array, an empty one and a destroyed first entry all
    // end in the plain copy below, so the destination is written in every case.
    VorlaEngine::Material* material = Materials != nullptr && Materials->Length() > 0 ? (*Materials)[0] : nullptr;
    if (Object::op_Implicit(material))
    {
        VorlaEngine::Graphics::Blit(source, destination, material);
    }
    else
    {
        VorlaEngine::Graphics::Blit(source, destination);
    }
}

void UseScenePassShader(FullscreenFX& pass, const char* shaderName)
{
    // A missing shader yields no material, and the array then gets length 0 instead of one null
    // entry. RenderPass reads that as a plain copy.
    VorlaEngine::Material* material = CreateEffectMaterial(MakeSceneShader(shaderName));
    auto* materials = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Material*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Material>(), material != nullptr ? 1 : 0));
    if (material != nullptr)
    {
        (*materials)[0] = material;
    }
    pass.Materials = materials;
}

void FSFX_FogScreen::Update()
{
    // Does not look at OnlyIngame, so the fog stops outside a played level even where the base's
    // LateUpdate would let it run.
    if (!CameraPassState::IsLevelPlayed())
    {
        set_enabled(false);
    }
}

void FSFX_FogScreen::OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination)
{
    // The draw itself is shared, so a change to RenderPass affects the fog and the heat alike.
    RenderPass(source, destination);
}

void FSFX_HeatDistortion::Update()
{
    // Like the fog, this ignores OnlyIngame, but it asks for the enabled state first and so
    // switches off only once.
    if (get_enabled() && !CameraPassState::IsLevelPlayed())
    {
        set_enabled(false);
    }
    // The enabled state is read again, so a pass just switched off above skips this test. While
    // the level still counts as played, quitting it is enough to stop the distortion.
    if (get_enabled() && CamTransition::get_IsQuittingLevel())
    {
        set_enabled(false);
    }
}

void FSFX_HeatDistortion::OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination)
{
    RenderPass(source, destination);
}

namespace
{
using F = FullscreenFX;
using Fog = FSFX_FogScreen;
using Heat = FSFX_HeatDistortion;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

// The registrations run from top to bottom during static initialisation, so the base is registered
// before the two classes that name it as their parent.
Managed::Class* const s_FullscreenFX = Managed::ClassBuilder<F>(kGameImage, "Game.Scene", "FullscreenFX")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Field<&F::Depth>("Depth")
                                           .Field<&F::Scale>("Scale")
                                           .Field<&F::Materials>("Materials")
                                           .Field<&F::OnlyIngame>("OnlyIngame")
                                           .Field<&F::IgnorePPGrab>("IgnorePPGrab")
                                           .Field<&F::PPGrab>("PPGrab")
                                           .Field<&F::PPDraw>("PPDraw")
                                           .Field<&F::rtInterim>("rtInterim")
                                           .Field<&F::Camera>("Camera", kPrivate)
                                           .Field<&F::isFirstPP>("isFirstPP")
                                           .Field<&F::isLastPP>("isLastPP")
                                           .Field<&F::tempRT>("tempRT", kPrivate)
                                           .Method<&F::Awake>("Awake")
                                           .Method<&F::LateUpdate>("LateUpdate")
                                           .Method<&F::OnDestroy>("OnDestroy")
                                           .Method<&F::Reset>("Reset")
                                           .Constructor<&F::Construct>()
                                           .Register();

Managed::Class* const s_FogScreen = Managed::ClassBuilder<Fog>(kGameImage, "Game.Scene", "FSFX_FogScreen")
                                        .Parent<FullscreenFX>()
                                        .Method<&Fog::Update>("Update")
                                        .Method<&Fog::OnRenderImage>("OnRenderImage")
                                        .Constructor<&F::Construct>()
                                        .Register();

// Built with the base's Construct, so a new instance starts with Scale 1 and OnlyIngame set. The
// base's LateUpdate check therefore applies on top of its own Update.
Managed::Class* const s_HeatDistortion = Managed::ClassBuilder<Heat>(kGameImage, "Game.Scene", "FSFX_HeatDistortion")
                                             .Parent<FullscreenFX>()
                                             .Method<&Heat::Update>("Update")
                                             .Method<&Heat::OnRenderImage>("OnRenderImage")
                                             .Constructor<&F::Construct>()
                                             .Register();
} // namespace
} // namespace Game::Scene

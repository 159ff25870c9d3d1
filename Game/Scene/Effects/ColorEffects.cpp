/*
 * Draws five one-material effects: each OnRenderImage gets the material from ImageEffectBase,
 * hands it the effect's own values and draws source into destination with it. Colour correction,
 * grayscale and sepia blit directly, while twirl and vortex go through
 * ImageEffects::RenderDistortion. Below the drawing code, static initialisers register each class
 * with the managed side under its name, fields and methods. Sepia, twirl and vortex also have a
 * function that adds them to a camera, entered in the scene effect registry.
 */
#include "Game/Scene/Effects/ColorEffects.h"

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

namespace Game::Scene
{
using VorlaEngine::RenderTexture;

// The ramp is handed over on every call, so a textureRamp changed between two images shows in the
// next one.
void ColorCorrectionEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    VorlaEngine::Material* mat = get_material();
    mat->SetTexture(Managed::NewString(EffectNames::kRampTex), textureRamp);
    EffectDraws::Blit(source, destination, mat);
}

// Both values are set before the blit because the draw uses whatever the material holds at that
// moment.
void GrayscaleEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    VorlaEngine::Material* mat = get_material();
    mat->SetTexture(Managed::NewString(EffectNames::kRampTex), textureRamp);
    mat->SetFloat(Managed::NewString(EffectNames::kRampOffset), rampOffset);
    EffectDraws::Blit(source, destination, mat);
}

// Sepia has no values of its own, so the material goes into the blit just as get_material returns
// it.
void SepiaToneEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    EffectDraws::Blit(source, destination, get_material());
}

// Static with an explicit self because the class registration below takes it as the managed
// constructor. The radius starts at 0.3 on both axes, against 0.4 for the vortex; angle and center
// start the same in both.
void TwirlEffect::Construct(TwirlEffect* self)
{
    self->radius = VorlaEngine::Vector2(0.3f, 0.3f);
    self->angle = 50.0f;
    self->center = VorlaEngine::Vector2(0.5f, 0.5f);
}

void TwirlEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    // The vortex makes the same call with the same arguments. The two images differ through the
    // shader behind get_material, so a change to the shared routine reaches both effects.
    ImageEffects::RenderDistortion(get_material(), source, destination, angle, center, radius);
}

void VortexEffect::Construct(VortexEffect* self)
{
    self->radius = VorlaEngine::Vector2(0.4f, 0.4f);
    self->angle = 50.0f;
    self->center = VorlaEngine::Vector2(0.5f, 0.5f);
}

void VortexEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    ImageEffects::RenderDistortion(get_material(), source, destination, angle, center, radius);
}

namespace
{
using CC = ColorCorrectionEffect;
using G = GrayscaleEffect;
using S = SepiaToneEffect;
using T = TwirlEffect;
using V = VortexEffect;

// The strings are the names the managed side knows the members by. They do not follow a rename of
// the C++ member, so the two have to be kept in step by hand. There is no Constructor entry
// because this class declares no Construct of its own.
Managed::Class* const s_ColorCorrection = Managed::ClassBuilder<CC>(kGameImage, "Game.Scene", "ColorCorrectionEffect")
                                              .Parent<ImageEffectBase>()
                                              .Field<&CC::textureRamp>("textureRamp")
                                              .Method<&CC::OnRenderImage>("OnRenderImage")
                                              .Register();

Managed::Class* const s_Grayscale = Managed::ClassBuilder<G>(kGameImage, "Game.Scene", "GrayscaleEffect")
                                        .Parent<ImageEffectBase>()
                                        .Field<&G::textureRamp>("textureRamp")
                                        .Field<&G::rampOffset>("rampOffset")
                                        .Method<&G::OnRenderImage>("OnRenderImage")
                                        .Register();

Managed::Class* const s_SepiaTone = Managed::ClassBuilder<S>(kGameImage, "Game.Scene", "SepiaToneEffect")
                                        .Parent<ImageEffectBase>()
                                        .Method<&S::OnRenderImage>("OnRenderImage")
                                        .Register();

// Unlike the ramp effects, this one registers a constructor, which gives radius, angle and center
// their defaults.
Managed::Class* const s_Twirl = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "TwirlEffect")
                                    .Parent<ImageEffectBase>()
                                    .Field<&T::radius>("radius")
                                    .Field<&T::angle>("angle")
                                    .Field<&T::center>("center")
                                    .Method<&T::OnRenderImage>("OnRenderImage")
                                    .Constructor<&T::Construct>()
                                    .Register();

Managed::Class* const s_Vortex = Managed::ClassBuilder<V>(kGameImage, "Game.Scene", "VortexEffect")
                                     .Parent<ImageEffectBase>()
                                     .Field<&V::radius>("radius")
                                     .Field<&V::angle>("angle")
                                     .Field<&V::center>("center")
                                     .Method<&V::OnRenderImage>("OnRenderImage")
                                     .Constructor<&V::Construct>()
                                     .Register();

// Registered under their class names for the player's `--scene-effects`, their shaders assigned.
VorlaEngine::MonoBehaviour* AddSepiaToneEffect(VorlaEngine::GameObject& camera)
{
    // A null component skips the shader and is returned as it is, so the caller can tell that
    // nothing was added.
    auto* sepia = camera.AddComponent<SepiaToneEffect>();
    if (sepia != nullptr)
    {
        sepia->shader = MakeSceneShader(EffectNames::kSepiaToneShader);
    }
    return sepia;
}

// Constructing this object during static initialisation makes the entry, so no other call is
// needed. Colour correction and grayscale, which draw with a ramp texture, have no such entry
// here.
const SceneEffectRegistration s_SepiaToneEffectEntry("SepiaToneEffect", &AddSepiaToneEffect);

VorlaEngine::MonoBehaviour* AddTwirlEffect(VorlaEngine::GameObject& camera)
{
    auto* twirl = camera.AddComponent<TwirlEffect>();
    if (twirl != nullptr)
    {
        twirl->shader = MakeSceneShader(EffectNames::kTwirlShader);
    }
    return twirl;
}

const SceneEffectRegistration s_TwirlEffectEntry("TwirlEffect", &AddTwirlEffect);

VorlaEngine::MonoBehaviour* AddVortexEffect(VorlaEngine::GameObject& camera)
{
    auto* vortex = camera.AddComponent<VortexEffect>();
    if (vortex != nullptr)
    {
        vortex->shader = MakeSceneShader(EffectNames::kVortexShader);
    }
    return vortex;
}

const SceneEffectRegistration s_VortexEffectEntry("VortexEffect", &AddVortexEffect);
} // namespace
} // namespace Game::Scene

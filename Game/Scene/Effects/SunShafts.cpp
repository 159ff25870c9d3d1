/*
 * Draws light shafts in three stages each frame: a reduced mask of the light sources, a few rounds
 * of radial blur, and a final pass that lays the result over the source. CheckResources turns the
 * two shaders into materials, and OnRenderImage calls it first, then hands one working texture
 * from stage to stage. The stages share one material, so each must set its vectors before its own
 * draw. The end of the code registers the class with its fields and adds it to a camera by name.
 */
#include "Game/Scene/Effects/SunShafts.h"

#include "Game/Scene/Effects/EffectDraws.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <algorithm>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::RenderTexture;
using VorlaEngine::Vector3;
using VorlaEngine::Vector4;

namespace
{
// Pass indices into the sun-shafts shader; they must follow the order of the passes in its text.
constexpr int32_t kScreenPass = 0;
constexpr int32_t kRadialBlurPass = 1;
constexpr int32_t kDepthMaskPass = 2;
constexpr int32_t kSkyboxMaskPass = 3;
constexpr int32_t kAddPass = 4;
// A bit to be merged into the camera's depth texture mode, not a pass index like the constants
// before it.
constexpr int32_t kDepthFlag = 1;
// Blur radii are given in pixels of a 768-pixel-high image.
constexpr float kReferenceHeight = 768.0f;

Managed::String* Name(const char* text)
{
    return Managed::NewString(text);
}
} // namespace

// The base part is set up first, then the defaults. The shaders are not set here; AddSunShafts
// assigns them after the component exists.
void SunShafts::Construct(SunShafts* self)
{
    PostEffectsBase::Construct(self);
    self->resolution = Normal;
    self->screenBlendMode = Screen;
    self->radialBlurIterations = 2;
    self->sunColor = VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    self->sunShaftBlurRadius = 2.5f;
    self->sunShaftIntensity = 1.15f;
    self->useSkyBoxAlpha = 0.75f;
    self->maxRadius = 0.75f;
    self->useDepthTexture = true;
}

// Runs on every rendered image, so the current materials are passed back in along with their
// shaders. The result reflects isSupported alone: true does not promise that both materials exist,
// which is why OnRenderImage tests them as well.
bool SunShafts::CheckResources()
{
    CheckSupport(useDepthTexture);
    sunShaftsMaterial = CheckShaderAndCreateMaterial(sunShaftsShader, sunShaftsMaterial);
    simpleClearMaterial = CheckShaderAndCreateMaterial(simpleClearShader, simpleClearMaterial);
    if (!isSupported)
    {
        ReportAutoDisable();
    }
    return isSupported;
}

int32_t SunShafts::Divider() const
{
    switch (resolution)
    {
        case Normal:
            return 2;
        case High:
            return 1;
        default:
            return 4;
    }
}

void SunShafts::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    // A missing shader switches the effect off but leaves it supported, with no material to draw with.
    if (!CheckResources() || !Object::op_Implicit(sunShaftsMaterial) || !Object::op_Implicit(simpleClearMaterial))
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    VorlaEngine::Camera* camera = GetComponent<VorlaEngine::Camera>();
    if (useDepthTexture && Object::op_Implicit(camera))
    {
        // The flag is merged with the current mode, so modes that other effects asked for on this
        // camera stay on.
        camera->set_depthTextureMode(
            VorlaEngine::DepthTextureMode(int32_t(camera->get_depthTextureMode()) | kDepthFlag));
    }
    // Viewport coordinates, with the distance in front of the camera in z. The default is the
    // image centre with z at 0, which the later test for a sun behind the camera still accepts.
    Vector3 sun(0.5f, 0.5f, 0.0f);
    if (Object::op_Implicit(sunTransform) && Object::op_Implicit(camera))
    {
        sun = camera->WorldToViewportPoint(sunTransform->get_position());
    }
    // A 1920x1080 source at Normal gives a 960x540 mask. The lower bound matters for tiny sources:
    // 1 / 2 is 0 in integers, and a texture needs at least one pixel each way.
    const int32_t w = std::max(source->get_width() / Divider(), 1);
    const int32_t h = std::max(source->get_height() / Divider(), 1);
    VorlaEngine::Material* material = sunShaftsMaterial;
    // Both names are used again further down, the blur radius twice in each round, so the strings
    // are made once and kept.
    Managed::String* blurRadius = Name(EffectNames::kBlurRadius4);
    Managed::String* sunPosition = Name(EffectNames::kSunPosition);
    material->SetVector(blurRadius, Vector4(1.0f, 1.0f, 0.0f, 0.0f) * sunShaftBlurRadius);
    material->SetVector(sunPosition, Vector4(sun.x, sun.y, sun.z, maxRadius));
    // With the default of 0.75 the threshold handed to the shader is 0.25; raising useSkyBoxAlpha
    // lowers it and lets more pixels act as light sources.
    material->SetFloat(Name(EffectNames::kNoSkyBoxMask), 1.0f - useSkyBoxAlpha);

    RenderTexture* shafts = EffectDraws::TakeTemporary(w, h, 0);
    if (useDepthTexture)
    {
        EffectDraws::Blit(source, shafts, material, kDepthMaskPass);
    }
    else
    {
        // The sky is drawn at the full source size, not the mask size. It has to stay taken until
        // the mask pass has read it through the material, and goes back right after.
        RenderTexture* sky = EffectDraws::TakeTemporary(source->get_width(), source->get_height(), 0);
        EffectDraws::ClearWithSkybox(sky, camera);
        material->SetTexture(Name(EffectNames::kSkybox), sky);
        EffectDraws::Blit(source, shafts, material, kSkyboxMaskPass);
        EffectDraws::ReleaseTemporary(sky);
    }
    // Drawn into the finished mask and before the first blur, so that the blur already reads the
    // mask with its border.
    DrawBorder(shafts, simpleClearMaterial);

    // The clamped value is written back to the field: a stored 0 becomes 1 and a 9 becomes 4.
    radialBlurIterations = std::clamp(radialBlurIterations, 1, 4);
    // The mask pass used the radius unscaled; from here on it is a fraction of the image. The
    // default 2.5 gives 2.5 / 768, about 0.0033, for the first blur pass.
    const float first = sunShaftBlurRadius / kReferenceHeight;
    material->SetVector(blurRadius, Vector4(first, first, 0.0f, 0.0f));
    material->SetVector(sunPosition, Vector4(sun.x, sun.y, sun.z, maxRadius));
    // Each round blurs shafts into other and back, so exactly one mask-sized texture is held on
    // entering and leaving it. A texture is released only once the pass that reads it is done.
    for (int32_t it = 0; it < radialBlurIterations; ++it)
    {
        RenderTexture* other = EffectDraws::TakeTemporary(w, h, 0);
        EffectDraws::Blit(shafts, other, material, kRadialBlurPass);
        EffectDraws::ReleaseTemporary(shafts);
        // The radius grows from pass to pass. With 2.5, round 0 sets 2.5 * 1 * 6 / 768, about
        // 0.0195, for its second pass.
        const float r1 = sunShaftBlurRadius * float(2 * it + 1) * 6.0f / kReferenceHeight;
        material->SetVector(blurRadius, Vector4(r1, r1, 0.0f, 0.0f));
        shafts = EffectDraws::TakeTemporary(w, h, 0);
        EffectDraws::Blit(other, shafts, material, kRadialBlurPass);
        EffectDraws::ReleaseTemporary(other);
        // Meant for the first pass of the following round: about 0.039 after round 0, and then
        // 0.0586 for that round's second pass.
        const float r2 = sunShaftBlurRadius * float(2 * it + 2) * 6.0f / kReferenceHeight;
        material->SetVector(blurRadius, Vector4(r2, r2, 0.0f, 0.0f));
    }

    // A sun behind the camera adds nothing.
    const Vector4 colour = sun.z >= 0.0f ? Vector4(sunColor.r, sunColor.g, sunColor.b, sunColor.a) * sunShaftIntensity
                                         : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    // Intensity scales all four components, so white at 1.15 gives 1.15 in each. For a sun behind
    // the camera the final pass still runs, since the destination must receive the image.
    material->SetVector(Name(EffectNames::kSunColor), colour);
    material->SetTexture(Name(EffectNames::kBloom), shafts);
    // Any blend mode other than Screen is drawn as Add.
    EffectDraws::Blit(source, destination, material, screenBlendMode == Screen ? kScreenPass : kAddPass);
    // The final pass reads this texture through the material, so it can only be returned now.
    EffectDraws::ReleaseTemporary(shafts);
}

namespace
{
using S = SunShafts;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

// Outside the game's namespaces: the sprite-batch sun-shafts switch finds it by its bare type name.
Managed::Class* const s_SunShafts = Managed::ClassBuilder<S>(kGameImage, "", "SunShafts")
                                        .Parent<PostEffectsBase>()
                                        .Field<&S::resolution>("resolution")
                                        .Field<&S::screenBlendMode>("screenBlendMode")
                                        .Field<&S::sunTransform>("sunTransform")
                                        .Field<&S::radialBlurIterations>("radialBlurIterations")
                                        .Field<&S::sunColor>("sunColor")
                                        .Field<&S::sunShaftBlurRadius>("sunShaftBlurRadius")
                                        .Field<&S::sunShaftIntensity>("sunShaftIntensity")
                                        .Field<&S::useSkyBoxAlpha>("useSkyBoxAlpha")
                                        .Field<&S::maxRadius>("maxRadius")
                                        .Field<&S::useDepthTexture>("useDepthTexture")
                                        .Field<&S::sunShaftsShader>("sunShaftsShader")
                                        .Field<&S::simpleClearShader>("simpleClearShader")
                                        .Field<&S::sunShaftsMaterial>("sunShaftsMaterial", Managed::kFieldPrivate)
                                        .Field<&S::simpleClearMaterial>("simpleClearMaterial", Managed::kFieldPrivate)
                                        .Method<&S::OnRenderImage>("OnRenderImage", kVirtual)
                                        .Constructor<&S::Construct>()
                                        .Register();

// A shader that could not be made stays null here; the component is still returned, and
// OnRenderImage then just copies the image.
VorlaEngine::MonoBehaviour* AddSunShafts(VorlaEngine::GameObject& camera)
{
    auto* shafts = camera.AddComponent<SunShafts>();
    if (shafts != nullptr)
    {
        shafts->sunShaftsShader = MakeSceneShader(EffectNames::kSunShaftsShader);
        shafts->simpleClearShader = MakeSceneShader(EffectNames::kSimpleClearShader);
    }
    return shafts;
}

// A namespace-scope object, so the entry is made during static initialisation without any explicit
// call.
const SceneEffectRegistration s_SunShaftsEntry("SunShafts", &AddSunShafts);
} // namespace
} // namespace Game::Scene

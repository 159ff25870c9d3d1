/*
 * Smooths edges in the camera image with the one shader that mode selects. For each image
 * OnRenderImage calls CheckResources, which prepares the materials of all modes, then takes the
 * branch where both the mode and its material match, and otherwise copies the image. Shader fields
 * are inputs assigned from outside, while the material fields belong to CheckResources, which may
 * set one back to null. Static objects at the end register the class and the function that adds it
 * to a camera with its shaders.
 */
#include "Game/Scene/Effects/AntialiasingAsPostEffect.h"

#include "Game/Scene/Effects/EffectDraws.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Texture.h"

namespace Game::Scene
{
using VorlaEngine::Material;
using VorlaEngine::Object;
using VorlaEngine::RenderTexture;

void AntialiasingAsPostEffect::Construct(AntialiasingAsPostEffect* self)
{
    PostEffectsBase::Construct(self);
    self->mode = FXAA3Console;
    // offsetScale and blurRadius reach only the NFAA material, and the three edge values only the
    // FXAA3Console one, so changing them has no effect in the other modes.
    self->offsetScale = 0.2f;
    self->blurRadius = 18.0f;
    self->edgeThresholdMin = 0.05f;
    self->edgeThreshold = 0.2f;
    self->edgeSharpness = 4.0f;
}

// Gives null for a value outside the enum, and also for a known mode whose material is missing.
// OnRenderImage chooses through its own chain of tests, so a new mode needs an entry in both
// places.
Material* AntialiasingAsPostEffect::CurrentAAMaterial()
{
    switch (mode)
    {
        case FXAA2:
            return materialFXAAII;
        case FXAA3Console:
            return materialFXAAIII;
        case FXAA1PresetA:
            return materialFXAAPreset2;
        case FXAA1PresetB:
            return materialFXAAPreset3;
        case NFAA:
            return nfaa;
        case SSAA:
            return ssaa;
        case DLAA:
            return dlaa;
        default:
            return nullptr;
    }
}

bool AntialiasingAsPostEffect::CheckResources()
{
    CheckSupport(false);
    // All seven are prepared whatever mode is set, so mode can change between two images without
    // further setup. Each call is handed the field's present material along with the shader.
    materialFXAAPreset2 = CreateMaterial(shaderFXAAPreset2, materialFXAAPreset2);
    materialFXAAPreset3 = CreateMaterial(shaderFXAAPreset3, materialFXAAPreset3);
    materialFXAAII = CreateMaterial(shaderFXAAII, materialFXAAII);
    materialFXAAIII = CreateMaterial(shaderFXAAIII, materialFXAAIII);
    nfaa = CreateMaterial(nfaaShader, nfaa);
    ssaa = CreateMaterial(ssaaShader, ssaa);
    dlaa = CreateMaterial(dlaaShader, dlaa);
    // The test is made on the shader and not on the ssaa material, and it applies in every mode:
    // without this shader even an FXAA mode is reported as unsupported.
    if (!Object::op_Implicit(ssaaShader) || !ssaaShader->get_isSupported())
    {
        NotSupported();
        ReportAutoDisable();
    }
    // A material without the passes its mode draws is dropped, so that mode copies the image.
    const auto keep = [](Material*& material, int32_t highestPass)
    {
        // Passes count from 0, so drawing pass 2 takes at least three: a count of 2 satisfies 2 <=
        // 2 and the material is dropped. The parameter is a reference to the pointer, so the
        // member itself becomes null.
        if (Object::op_Implicit(material) && material->get_passCount() <= highestPass)
        {
            material = nullptr;
        }
    };
    // These are the two materials drawn with explicit pass numbers: dlaa up to 2 for the sharp
    // variant, nfaa up to 1 for showing the normals.
    keep(dlaa, 2);
    keep(nfaa, 1);
    return isSupported;
}

void AntialiasingAsPostEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    if (!CheckResources())
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    // Each branch tests mode and material together, so a mode with a missing material falls
    // through to the copy at the end and the destination is still written.
    if (mode == FXAA3Console && Object::op_Implicit(materialFXAAIII))
    {
        // The values are sent for every image, so an edit to the fields shows in the next one.
        materialFXAAIII->SetFloat(Managed::NewString(EffectNames::kEdgeThresholdMin), edgeThresholdMin);
        materialFXAAIII->SetFloat(Managed::NewString(EffectNames::kEdgeThreshold), edgeThreshold);
        materialFXAAIII->SetFloat(Managed::NewString(EffectNames::kEdgeSharpness), edgeSharpness);
        EffectDraws::Blit(source, destination, materialFXAAIII);
    }
    else if (mode == FXAA1PresetB && Object::op_Implicit(materialFXAAPreset3))
    {
        EffectDraws::Blit(source, destination, materialFXAAPreset3);
    }
    else if (mode == FXAA1PresetA && Object::op_Implicit(materialFXAAPreset2))
    {
        // The raised level is meant for this one draw, which samples source; it is set to 0
        // straight afterwards.
        source->set_anisoLevel(4);
        EffectDraws::Blit(source, destination, materialFXAAPreset2);
        source->set_anisoLevel(0);
    }
    else if (mode == FXAA2 && Object::op_Implicit(materialFXAAII))
    {
        EffectDraws::Blit(source, destination, materialFXAAII);
    }
    else if (mode == SSAA && Object::op_Implicit(ssaa))
    {
        EffectDraws::Blit(source, destination, ssaa);
    }
    else if (mode == DLAA && Object::op_Implicit(dlaa))
    {
        source->set_anisoLevel(0);
        // The second pass reads what the first wrote, so the first needs a target of its own, at
        // the size of the source. Pass 0 fills it, then pass 1 or, with dlaaSharp, pass 2 writes
        // the destination.
        RenderTexture* interim = EffectDraws::TakeTemporary(source->get_width(), source->get_height());
        EffectDraws::Blit(source, interim, dlaa, 0);
        EffectDraws::Blit(interim, destination, dlaa, dlaaSharp ? 2 : 1);
        EffectDraws::ReleaseTemporary(interim);
    }
    else if (mode == NFAA && Object::op_Implicit(nfaa))
    {
        source->set_anisoLevel(0);
        nfaa->SetFloat(Managed::NewString(EffectNames::kOffsetScale), offsetScale);
        nfaa->SetFloat(Managed::NewString(EffectNames::kBlurRadius), blurRadius);
        // Pass 1 puts the generated normals on screen in place of the smoothed image, as a view
        // for tuning offsetScale and blurRadius.
        EffectDraws::Blit(source, destination, nfaa, showGeneratedNormals ? 1 : 0);
    }
    else
    {
        EffectDraws::Copy(source, destination);
    }
}

namespace
{
using A = AntialiasingAsPostEffect;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

// The texts are the names under which the members are registered, separate from the C++ names, so
// renaming a member in C++ leaves its registered name unchanged. The seven materials are marked
// private; the shaders they are made from are not.
Managed::Class* const s_Antialiasing = Managed::ClassBuilder<A>(kGameImage, "Game.Scene", "AntialiasingAsPostEffect")
                                           .Parent<PostEffectsBase>()
                                           .Field<&A::mode>("mode")
                                           .Field<&A::showGeneratedNormals>("showGeneratedNormals")
                                           .Field<&A::offsetScale>("offsetScale")
                                           .Field<&A::blurRadius>("blurRadius")
                                           .Field<&A::edgeThresholdMin>("edgeThresholdMin")
                                           .Field<&A::edgeThreshold>("edgeThreshold")
                                           .Field<&A::edgeSharpness>("edgeSharpness")
                                           .Field<&A::dlaaSharp>("dlaaSharp")
                                           .Field<&A::ssaaShader>("ssaaShader")
                                           .Field<&A::ssaa>("ssaa", kPrivate)
                                           .Field<&A::dlaaShader>("dlaaShader")
                                           .Field<&A::dlaa>("dlaa", kPrivate)
                                           .Field<&A::nfaaShader>("nfaaShader")
                                           .Field<&A::nfaa>("nfaa", kPrivate)
                                           .Field<&A::shaderFXAAPreset2>("shaderFXAAPreset2")
                                           .Field<&A::materialFXAAPreset2>("materialFXAAPreset2", kPrivate)
                                           .Field<&A::shaderFXAAPreset3>("shaderFXAAPreset3")
                                           .Field<&A::materialFXAAPreset3>("materialFXAAPreset3", kPrivate)
                                           .Field<&A::shaderFXAAII>("shaderFXAAII")
                                           .Field<&A::materialFXAAII>("materialFXAAII", kPrivate)
                                           .Field<&A::shaderFXAAIII>("shaderFXAAIII")
                                           .Field<&A::materialFXAAIII>("materialFXAAIII", kPrivate)
                                           .Method<&A::CurrentAAMaterial>("CurrentAAMaterial", kVirtual)
                                           .Method<&A::OnRenderImage>("OnRenderImage", kVirtual)
                                           .Constructor<&A::Construct>()
                                           .Register();

// Registered under its class name for the player's `--scene-effects`, its shaders assigned.
VorlaEngine::MonoBehaviour* AddAntialiasingAsPostEffect(VorlaEngine::GameObject& camera)
{
    auto* aa = camera.AddComponent<AntialiasingAsPostEffect>();
    if (aa != nullptr)
    {
        // All seven shaders are assigned because CheckResources prepares every mode, and
        // ssaaShader above all, since support depends on it.
        aa->ssaaShader = MakeSceneShader(EffectNames::kSSAAShader);
        aa->dlaaShader = MakeSceneShader(EffectNames::kDLAAShader);
        aa->nfaaShader = MakeSceneShader(EffectNames::kNFAAShader);
        aa->shaderFXAAPreset2 = MakeSceneShader(EffectNames::kFXAAPresetAShader);
        aa->shaderFXAAPreset3 = MakeSceneShader(EffectNames::kFXAAPresetBShader);
        aa->shaderFXAAII = MakeSceneShader(EffectNames::kFXAAIIShader);
        aa->shaderFXAAIII = MakeSceneShader(EffectNames::kFXAAIIIConsoleShader);
    }
    return aa;
}

// Constructing this static object is what ties the name to the function, so no other line here has
// to call AddAntialiasingAsPostEffect.
const SceneEffectRegistration s_AntialiasingAsPostEffectEntry("AntialiasingAsPostEffect", &AddAntialiasingAsPostEffect);
} // namespace
} // namespace Game::Scene

/*
 * Darkens a camera image by an obscurance term in three stages: pass 0 draws the term into a
 * temporary target, pass 1 blurs it along each axis in turn, and pass 2 draws the source to the
 * destination with the term bound as a texture. OnRenderImage first runs CheckResources, which
 * prepares aoMaterial, and copies the image unchanged if that fails. Temporary targets are handed
 * from stage to stage, each released once the next has been drawn from it. Static objects at the
 * end register the class and the function that adds it to a camera.
 */
#include "Game/Scene/Effects/AmbientObscurance.h"

#include "Game/Scene/Effects/EffectDraws.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectSupport.h"
#include "Game/Scene/Effects/EffectTextures.h"
#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Matrix4x4.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <algorithm>

namespace Game::Scene
{
using VorlaEngine::RenderTexture;
using VorlaEngine::Vector4;

namespace
{
Managed::String* Name(const char* text)
{
    return Managed::NewString(text);
}
} // namespace

void AmbientObscurance::Construct(AmbientObscurance* self)
{
    PostEffectsBase::Construct(self);
    self->intensity = 0.5f;
    self->radius = 0.2f;
    self->blurIterations = 1;
    self->blurFilterDistance = 1.25f;
}

bool AmbientObscurance::CheckResources()
{
    CheckSupport(true);
    aoMaterial = CheckShaderAndCreateMaterial(aoShader, aoMaterial);
    if (isSupported && aoMaterial != nullptr)
    {
        // Pass 4, which enlarges a reduced term, is drawn only when downsample is above 0.
        // Otherwise pass 2 is the highest in use, so a shader with three passes is enough at full
        // size.
        CheckPasses(aoMaterial, downsample > 0 ? 4 : 2);
    }
    if (!isSupported)
    {
        ReportAutoDisable();
    }
    return isSupported;
}

void AmbientObscurance::OnDisable()
{
    // The field is cleared along with the object, so the next CheckResources starts from null and
    // not from a destroyed material.
    DestroyEffectObject(aoMaterial);
    aoMaterial = nullptr;
}

void AmbientObscurance::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    // Without a camera on the object there is no projection to work from: the frame goes through.
    VorlaEngine::Camera* camera = GetComponent<VorlaEngine::Camera>();
    if (!CheckResources() || aoMaterial == nullptr || !VorlaEngine::Object::op_Implicit(camera))
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    const VorlaEngine::Matrix4x4 p = camera->get_projectionMatrix();
    const VorlaEngine::Matrix4x4 inverse = VorlaEngine::Matrix4x4::Inverse(p);
    const float screenWidth = float(VorlaEngine::Screen::get_width());
    const float screenHeight = float(VorlaEngine::Screen::get_height());
    // A scale and an offset for each axis, x with z and y with w. For a width of 1000, p[0] = 1
    // and p[2] = 0 they are -0.002 and 1, so pixel * -0.002 + 1 runs from 1 at pixel 0 to -1 at
    // pixel 1000.
    const Vector4 projInfo(-2.0f / (screenWidth * p[0]), -2.0f / (screenHeight * p[5]), (1.0f - p[2]) / p[0],
                           (1.0f + p[6]) / p[5]);
    aoMaterial->SetVector(Name(EffectNames::kProjInfo), projInfo);
    aoMaterial->SetMatrix(Name(EffectNames::kProjectionInv), inverse);
    aoMaterial->SetTexture(Name(EffectNames::kRandomTexture), rand);
    aoMaterial->SetFloat(Name(EffectNames::kRadius), radius);
    aoMaterial->SetFloat(Name(EffectNames::kRadius2), radius * radius);
    aoMaterial->SetFloat(Name(EffectNames::kIntensity), intensity);
    aoMaterial->SetFloat(Name(EffectNames::kBlurFilterDistance), blurFilterDistance);

    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    // A shift past the size would ask for an empty target.
    const int32_t shift = std::clamp(downsample, 0, 30);
    RenderTexture* tmp = EffectDraws::TakeTemporary(std::max(1, w >> shift), std::max(1, h >> shift));
    EffectDraws::Blit(source, tmp, aoMaterial, 0);
    if (downsample > 0)
    {
        RenderTexture* full = EffectDraws::TakeTemporary(w, h);
        // The term is brought back to source size before the blur, so the loop below can take w by
        // h targets whatever downsample is.
        EffectDraws::Blit(tmp, full, aoMaterial, 4);
        EffectDraws::ReleaseTemporary(tmp);
        tmp = full;
    }
    Managed::String* axis = Name(EffectNames::kAxis);
    // Each round blurs across into one target and down into another, as a target cannot be read
    // while it is being drawn. tmp holds the newest result after every round; with blurIterations
    // at 0 or below it is still the unblurred term.
    for (int32_t i = 0; i < blurIterations; ++i)
    {
        aoMaterial->SetVector(axis, Vector4(1.0f, 0.0f, 0.0f, 0.0f));
        RenderTexture* across = EffectDraws::TakeTemporary(w, h);
        EffectDraws::Blit(tmp, across, aoMaterial, 1);
        EffectDraws::ReleaseTemporary(tmp);
        aoMaterial->SetVector(axis, Vector4(0.0f, 1.0f, 0.0f, 0.0f));
        tmp = EffectDraws::TakeTemporary(w, h);
        EffectDraws::Blit(across, tmp, aoMaterial, 1);
        EffectDraws::ReleaseTemporary(across);
    }
    // The last draw reads tmp through the material and not as its source, so tmp is released only
    // after that draw.
    aoMaterial->SetTexture(Name(EffectNames::kAOTex), tmp);
    EffectDraws::Blit(source, destination, aoMaterial, 2);
    EffectDraws::ReleaseTemporary(tmp);
}

namespace
{
using A = AmbientObscurance;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

Managed::Class* const s_AmbientObscurance = Managed::ClassBuilder<A>(kGameImage, "Game.Scene", "AmbientObscurance")
                                                .Parent<PostEffectsBase>()
                                                .Field<&A::intensity>("intensity")
                                                .Field<&A::radius>("radius")
                                                .Field<&A::blurIterations>("blurIterations")
                                                .Field<&A::blurFilterDistance>("blurFilterDistance")
                                                .Field<&A::downsample>("downsample")
                                                .Field<&A::rand>("rand")
                                                .Field<&A::aoShader>("aoShader")
                                                .Field<&A::aoMaterial>("aoMaterial", Managed::kFieldPrivate)
                                                .Method<&A::OnDisable>("OnDisable", kVirtual)
                                                .Method<&A::OnRenderImage>("OnRenderImage", kVirtual)
                                                .Constructor<&A::Construct>()
                                                .Register();

// Registered under its class name for the player's `--scene-effects`, its shader and random texture
// assigned.
VorlaEngine::MonoBehaviour* AddAmbientObscurance(VorlaEngine::GameObject& camera)
{
    auto* ao = camera.AddComponent<AmbientObscurance>();
    if (ao != nullptr)
    {
        // The component gets its shader here, after it is added; CheckResources makes the material
        // from it when an image is drawn.
        ao->aoShader = MakeSceneShader(EffectNames::kAmbientObscuranceShader);
        ao->rand = MakeOcclusionNoiseTexture();
    }
    return ao;
}

const SceneEffectRegistration s_AmbientObscuranceEntry("AmbientObscurance", &AddAmbientObscurance);
} // namespace
} // namespace Game::Scene

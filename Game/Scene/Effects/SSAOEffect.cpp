/*
 * Computes an occlusion image for the camera's view and lays it over the source. Start decides
 * whether the effect can run, OnEnable asks the camera for the texture the shader needs, and
 * OnRenderImage clamps the settings, draws the occlusion, blurs it if asked and composites the
 * result. CreateMaterials makes the material on demand, so it comes back after OnDisable has
 * destroyed it. Each temporary texture taken in OnRenderImage is released before that method
 * returns.
 */
#include "Game/Scene/Effects/SSAOEffect.h"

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
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/SystemInfo.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <algorithm>
#include <cmath>

namespace Game::Scene
{
using VorlaEngine::Mathf;
using VorlaEngine::Object;
using VorlaEngine::RenderTexture;
using VorlaEngine::Vector4;

namespace
{
// The render-texture format code of depth textures.
constexpr auto kDepthFormat = VorlaEngine::RenderTextureFormat(1);
// The camera's depth-texture flag for the depth-and-normals texture.
constexpr int32_t kDepthNormals = 2;
// The occlusion's own textures take one channel where the device renders it: every pass reads only
// their red channel, so a quarter of the bytes hold the same image.
constexpr auto kOcclusionFormat = VorlaEngine::RenderTextureFormat(16);

// Serves both the occlusion and the blur textures, so they share one choice of format and any of
// them can take the role of `rtAO` in the composite.
RenderTexture* TakeOcclusionTexture(int32_t width, int32_t height)
{
    if (VorlaEngine::SystemInfo::SupportsRenderTextureFormat(kOcclusionFormat))
    {
        return EffectDraws::TakeTemporary(width, height, 0, kOcclusionFormat);
    }
    return EffectDraws::TakeTemporary(width, height);
}

Managed::String* Name(const char* text)
{
    return Managed::NewString(text);
}
} // namespace

void SSAOEffect::Construct(SSAOEffect* self)
{
    // These are the values a new component starts with, all inside the ranges OnRenderImage clamps
    // to. The shader and the noise texture are assigned separately.
    self->m_Radius = 0.4f;
    self->m_SampleCount = Medium;
    self->m_OcclusionIntensity = 1.5f;
    self->m_Blur = 2;
    self->m_Downsampling = 2;
    self->m_OcclusionAttenuation = 1.0f;
    self->m_MinZ = 0.01f;
}

VorlaEngine::Material* SSAOEffect::CreateMaterial(VorlaEngine::Shader* shader)
{
    return CreateEffectMaterial(shader);
}

void SSAOEffect::DestroyMaterial(VorlaEngine::Material* mat)
{
    DestroyEffectObject(mat);
}

void SSAOEffect::CreateMaterials()
{
    // Does nothing while the material is alive, so it can be called on each frame. The noise
    // texture is bound at creation only: assigning another one later has no effect here until the
    // material is made anew.
    if (!Object::op_Implicit(m_SSAOMaterial) && ShaderRuns(m_SSAOShader))
    {
        m_SSAOMaterial = CreateMaterial(m_SSAOShader);
        m_SSAOMaterial->SetTexture(Name(EffectNames::kRandomTexture), m_RandomTexture);
    }
}

void SSAOEffect::Start()
{
    if (!EffectSupported({}, {kDepthFormat}))
    {
        m_Supported = false;
        set_enabled(false);
        return;
    }
    CreateMaterials();
    // The passes are chosen by fixed numbers from 0 to 4, so a shader with any other pass count is
    // refused here rather than drawn with the wrong pass.
    if (!Object::op_Implicit(m_SSAOMaterial) || m_SSAOMaterial->get_passCount() != kPassCount)
    {
        m_Supported = false;
        set_enabled(false);
        return;
    }
    m_Supported = true;
}

void SSAOEffect::OnEnable()
{
    VorlaEngine::Camera* camera = GetComponent<VorlaEngine::Camera>();
    if (Object::op_Implicit(camera))
    {
        // Adds the flag to those already set, so a mode another effect asked for survives: 1 | 2
        // gives 3.
        camera->set_depthTextureMode(
            VorlaEngine::DepthTextureMode(int32_t(camera->get_depthTextureMode()) | kDepthNormals));
    }
}

void SSAOEffect::OnDisable()
{
    // The field keeps its pointer; CreateMaterials tests it with op_Implicit and not against null,
    // and so can tell that the material is gone.
    DestroyMaterial(m_SSAOMaterial);
}

void SSAOEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    // m_Supported becomes true at the end of a successful Start, so nothing is drawn before that.
    if (!m_Supported || !ShaderRuns(m_SSAOShader))
    {
        set_enabled(false);
        return;
    }
    CreateMaterials();
    // The clamped values are written back to the fields. The lower bounds matter for the divisions
    // below: downsampling is at least 1, and an attenuation of at least 0.2 keeps its reciprocal
    // at 5 or less.
    m_Downsampling = Mathf::Clamp(m_Downsampling, 1, 6);
    m_Radius = Mathf::Clamp(m_Radius, 0.05f, 1.0f);
    m_MinZ = Mathf::Clamp(m_MinZ, 0.00001f, 0.5f);
    m_OcclusionIntensity = Mathf::Clamp(m_OcclusionIntensity, 0.5f, 4.0f);
    m_OcclusionAttenuation = Mathf::Clamp(m_OcclusionAttenuation, 0.2f, 2.0f);
    m_Blur = Mathf::Clamp(m_Blur, 0, 4);

    const int32_t sourceWidth = source->get_width();
    const int32_t sourceHeight = source->get_height();
    // A source smaller than the downsampling still gets a one-pixel texture.
    RenderTexture* rtAO =
        TakeOcclusionTexture(std::max(1, sourceWidth / m_Downsampling), std::max(1, sourceHeight / m_Downsampling));

    VorlaEngine::Camera* camera = GetComponent<VorlaEngine::Camera>();
    // The occlusion texture has already been taken at this point, so this early return has to
    // release it too.
    if (!Object::op_Implicit(camera))
    {
        // Only a camera renders through its effects; anything else gets the image unchanged.
        EffectDraws::ReleaseTemporary(rtAO);
        EffectDraws::Copy(source, destination);
        return;
    }
    const float fovY = camera->get_fieldOfView();
    const float farPlane = camera->get_farClipPlane();
    // Half the height of the far plane; the factor 0.017453292 turns degrees into radians. With a
    // 60 degree field of view and a far plane at 1000, y is about 577, and an aspect of 16:9 makes
    // x about 1026. Together with the distance they give the far plane's corner in view space.
    const float y = std::tan(fovY * 0.017453292f * 0.5f) * farPlane;
    const float x = y * camera->get_aspect();
    VorlaEngine::Material* material = m_SSAOMaterial;
    material->SetVector(Name(EffectNames::kFarCorner), Vector4(x, y, farPlane, 0.0f));

    // A size of 1 stands in when there is no noise texture, so the division below stays defined.
    float noiseWidth = 1.0f;
    float noiseHeight = 1.0f;
    if (Object::op_Implicit(m_RandomTexture))
    {
        noiseWidth = float(m_RandomTexture->get_width());
        noiseHeight = float(m_RandomTexture->get_height());
    }
    // How often the noise repeats across the occlusion texture: 960 pixels over a 64 pixel noise
    // texture give 15. The size is read from rtAO, so it follows the downsampling.
    material->SetVector(Name(EffectNames::kNoiseScale),
                        Vector4(float(rtAO->get_width()) / noiseWidth, float(rtAO->get_height()) / noiseHeight, 0, 0));
    // The attenuation goes in as its reciprocal; the order of the four values is fixed by the
    // shader.
    material->SetVector(Name(EffectNames::kParams),
                        Vector4(m_Radius, m_MinZ, 1.0f / m_OcclusionAttenuation, m_OcclusionIntensity));

    const bool doBlur = m_Blur > 0;
    // A stored sample count outside the enumeration picks the nearest occlusion pass.
    EffectDraws::Blit(doBlur ? nullptr : source, rtAO, material,
                      Mathf::Clamp(m_SampleCount, int32_t(Low), int32_t(High)));
    if (doBlur)
    {
        RenderTexture* rtBlurX = TakeOcclusionTexture(sourceWidth, sourceHeight);
        // The step is in texture coordinates, so it is divided by the full size and not by that of
        // rtAO: a blur of 2 on a 1920 pixel wide source gives about 0.00104. Only x is set here
        // and only y in the second pass, which makes the blur separable.
        material->SetVector(Name(EffectNames::kTexelOffsetScale), Vector4(float(m_Blur) / float(sourceWidth), 0, 0, 0));
        material->SetTexture(Name(EffectNames::kSSAO), rtAO);
        EffectDraws::Blit(nullptr, rtBlurX, material, kBlurPass);
        // Its content is now in rtBlurX, so it can go back before the next texture is taken.
        EffectDraws::ReleaseTemporary(rtAO);

        RenderTexture* rtBlurY = TakeOcclusionTexture(sourceWidth, sourceHeight);
        material->SetVector(Name(EffectNames::kTexelOffsetScale),
                            Vector4(0, float(m_Blur) / float(sourceHeight), 0, 0));
        material->SetTexture(Name(EffectNames::kSSAO), rtBlurX);
        EffectDraws::Blit(source, rtBlurY, material, kBlurPass);
        EffectDraws::ReleaseTemporary(rtBlurX);
        // From here on rtAO names the blurred texture, so the composite and the final release
        // serve both the blurred and the unblurred path.
        rtAO = rtBlurY;
    }
    // Needed after a blur as well, because the property still refers to rtBlurX, which has been
    // released.
    material->SetTexture(Name(EffectNames::kSSAO), rtAO);
    EffectDraws::Blit(source, destination, material, kCompositePass);
    EffectDraws::ReleaseTemporary(rtAO);
}

namespace
{
using S = SSAOEffect;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

Managed::Class* const s_SSAOEffect = Managed::ClassBuilder<S>(kGameImage, "Game.Scene", "SSAOEffect")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .Field<&S::m_Radius>("m_Radius")
                                         .Field<&S::m_SampleCount>("m_SampleCount")
                                         .Field<&S::m_OcclusionIntensity>("m_OcclusionIntensity")
                                         .Field<&S::m_Blur>("m_Blur")
                                         .Field<&S::m_Downsampling>("m_Downsampling")
                                         .Field<&S::m_OcclusionAttenuation>("m_OcclusionAttenuation")
                                         .Field<&S::m_MinZ>("m_MinZ")
                                         .Field<&S::m_SSAOShader>("m_SSAOShader")
                                         .Field<&S::m_SSAOMaterial>("m_SSAOMaterial", kPrivate)
                                         .Field<&S::m_RandomTexture>("m_RandomTexture")
                                         .Field<&S::m_Supported>("m_Supported", kPrivate)
                                         .Method<&S::CreateMaterial>("CreateMaterial", Managed::kMethodPrivate)
                                         .Method<&S::DestroyMaterial>("DestroyMaterial", Managed::kMethodPrivate)
                                         .Method<&S::Start>("Start")
                                         .Method<&S::OnEnable>("OnEnable")
                                         .Method<&S::OnDisable>("OnDisable")
                                         .Method<&S::OnRenderImage>("OnRenderImage")
                                         .Constructor<&S::Construct>()
                                         .Register();

// Registered under its class name for the player's `--scene-effects`, its shaders assigned.
VorlaEngine::MonoBehaviour* AddSSAOEffect(VorlaEngine::GameObject& camera)
{
    auto* ssao = camera.AddComponent<SSAOEffect>();
    if (ssao != nullptr)
    {
        // Start needs the shader and CreateMaterials binds the noise texture, so both have to be
        // assigned before Start runs.
        ssao->m_SSAOShader = MakeSceneShader(EffectNames::kSSAOShader);
        ssao->m_RandomTexture = MakeOcclusionNoiseTexture();
    }
    return ssao;
}

// The string is the key FindSceneEffect compares exactly, so changing it changes the name users
// have to type.
const SceneEffectRegistration s_SSAOEffectEntry("SSAOEffect", &AddSSAOEffect);
} // namespace
} // namespace Game::Scene

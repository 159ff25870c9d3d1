/*
 * Lays flickering grain and jumping scratches over an image with a single material draw. Start
 * decides once whether the effect can run and whether colour grain must fall back to the RGB
 * shader. Each OnRenderImage then clamps the settings, advances the scratch timer, takes a
 * material from get_material, fills in fresh random offsets and strengths, and blits. The scratch
 * position and its remaining time are kept between frames, while the grain offset is drawn anew
 * for each image. OnDisable destroys the materials that get_material prepares.
 */
#include "Game/Scene/Effects/NoiseEffect.h"

#include "Game/Scene/Effects/EffectDraws.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectSupport.h"
#include "Game/Scene/Effects/EffectTextures.h"
#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Vector4.h"

namespace Game::Scene
{
using VorlaEngine::Mathf;
using VorlaEngine::Object;
using VorlaEngine::Random;

namespace
{
constexpr const char* kMissingShaderMessage = "Noise effect: a grain shader is not assigned; the effect is off";

// A missing texture still goes to the material; its tiling is worked out as for one texel so that
// the frame is drawn rather than the script failing.
float WidthOf(VorlaEngine::Texture* texture)
{
    return Object::op_Implicit(texture) ? float(texture->get_width()) : 1.0f;
}

float HeightOf(VorlaEngine::Texture* texture)
{
    return Object::op_Implicit(texture) ? float(texture->get_height()) : 1.0f;
}
} // namespace

// These defaults all lie inside the ranges that SanitizeParameters enforces. rgbFallback and the
// scratch state are not assigned here.
void NoiseEffect::Construct(NoiseEffect* self)
{
    self->monochrome = true;
    self->grainIntensityMin = 0.1f;
    self->grainIntensityMax = 0.2f;
    self->grainSize = 2.0f;
    self->scratchIntensityMin = 0.05f;
    self->scratchIntensityMax = 0.25f;
    self->scratchFPS = 10.0f;
    self->scratchJitter = 0.01f;
}

// The checks go from fatal to tolerable: no image effects, an unassigned shader or an unsupported
// RGB shader switches the effect off, while an unsupported YUV shader only costs the colour grain.
void NoiseEffect::Start()
{
    if (!VorlaEngine::SystemInfo::get_supportsImageEffects())
    {
        set_enabled(false);
        return;
    }
    // Both shaders have to be assigned, even when monochrome is set and only the RGB one would be
    // used.
    if (!Object::op_Implicit(shaderRGB) || !Object::op_Implicit(shaderYUV))
    {
        VorlaEngine::Debug::Log(reinterpret_cast<Managed::Object*>(Managed::NewString(kMissingShaderMessage)));
        set_enabled(false);
        return;
    }
    if (!shaderRGB->get_isSupported())
    {
        set_enabled(false);
    }
    else if (!shaderYUV->get_isSupported())
    {
        // From here on get_material neither prepares nor returns the YUV material, whatever
        // monochrome says.
        rgbFallback = true;
    }
}

// Prepares the YUV material even while monochrome is set, so that setting can be changed between
// frames and takes effect with the next draw. The YUV material is returned only when both
// rgbFallback and monochrome are false.
VorlaEngine::Material* NoiseEffect::get_material()
{
    EnsureEffectMaterial(m_MaterialRGB, shaderRGB);
    if (!rgbFallback)
    {
        EnsureEffectMaterial(m_MaterialYUV, shaderYUV);
    }
    return rgbFallback || monochrome ? m_MaterialRGB : m_MaterialYUV;
}

// get_material goes through its Ensure calls on every draw, which is where the materials are
// prepared again once the effect is back on.
void NoiseEffect::OnDisable()
{
    DestroyEffectObject(m_MaterialRGB);
    DestroyEffectObject(m_MaterialYUV);
}

// Has to run before the settings are used: OnRenderImage divides by scratchFPS and grainSize, and
// the lower limits of 1 and 0.1 keep both divisors above zero. A grainSize of 0 becomes 0.1. Each
// minimum and maximum is clamped on its own, and the two are not put in order.
void NoiseEffect::SanitizeParameters()
{
    grainIntensityMin = Mathf::Clamp(grainIntensityMin, 0.0f, 5.0f);
    grainIntensityMax = Mathf::Clamp(grainIntensityMax, 0.0f, 5.0f);
    scratchIntensityMin = Mathf::Clamp(scratchIntensityMin, 0.0f, 5.0f);
    scratchIntensityMax = Mathf::Clamp(scratchIntensityMax, 0.0f, 5.0f);
    scratchFPS = Mathf::Clamp(scratchFPS, 1.0f, 30.0f);
    scratchJitter = Mathf::Clamp(scratchJitter, 0.0f, 1.0f);
    grainSize = Mathf::Clamp(grainSize, 0.1f, 50.0f);
}

void NoiseEffect::OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination)
{
    SanitizeParameters();
    // At most one jump happens per call, so frames longer than the wait lower the jump rate.
    if (scratchTimeLeft <= 0.0f)
    {
        // A random value from 0 to 1 times 2 / scratchFPS has a mean of 1 / scratchFPS. At 10 the
        // wait runs from 0 to 0.2 seconds, 0.1 on average, which makes about ten jumps a second at
        // irregular times.
        scratchTimeLeft = Random::get_value() * 2.0f / scratchFPS;
        scratchX = Random::get_value();
        scratchY = Random::get_value();
    }
    // Subtracted after the test, so a newly chosen position is used for at least this image even
    // when its wait is shorter than the frame.
    scratchTimeLeft -= VorlaEngine::Time::get_deltaTime();

    VorlaEngine::Material* mat = get_material();
    mat->SetTexture(Managed::NewString(EffectNames::kGrainTex), grainTexture);
    mat->SetTexture(Managed::NewString(EffectNames::kScratchTex), scratchTexture);
    const float screenWidth = float(VorlaEngine::Screen::get_width());
    const float screenHeight = float(VorlaEngine::Screen::get_height());
    const float grainScale = 1.0f / grainSize;
    // The draws stay in the order of the vector's components.
    const float grainX = Random::get_value();
    const float grainY = Random::get_value();
    // The random values are taken into locals first because C++ does not fix the order in which
    // call arguments are evaluated. The scale uses the screen size, not the source size: 1920
    // pixels, a 256-texel texture and grainSize 2 give 1920 / 256 * 0.5 = 3.75 texture widths, or
    // two pixels per texel.
    mat->SetVector(Managed::NewString(EffectNames::kGrainOffsetScale),
                   VorlaEngine::Vector4(grainX, grainY, screenWidth / WidthOf(grainTexture) * grainScale,
                                        screenHeight / HeightOf(grainTexture) * grainScale));
    // The jitter is new for each image and is added to scratchX and scratchY without being stored,
    // so it never accumulates. With the default 0.01 the scratches stay within a hundredth of
    // their held position until the next jump.
    const float jitterX = Random::get_value() * scratchJitter;
    const float jitterY = Random::get_value() * scratchJitter;
    // grainSize does not enter here: the scratch texture is laid out at one texel per screen
    // pixel.
    mat->SetVector(Managed::NewString(EffectNames::kScratchOffsetScale),
                   VorlaEngine::Vector4(scratchX + jitterX, scratchY + jitterY, screenWidth / WidthOf(scratchTexture),
                                        screenHeight / HeightOf(scratchTexture)));
    // Fresh strengths for every image make both layers flicker; by default the grain varies
    // between 0.1 and 0.2 and the scratches between 0.05 and 0.25.
    const float grainIntensity = Random::Range(grainIntensityMin, grainIntensityMax);
    const float scratchIntensity = Random::Range(scratchIntensityMin, scratchIntensityMax);
    mat->SetVector(Managed::NewString(EffectNames::kIntensity),
                   VorlaEngine::Vector4(grainIntensity, scratchIntensity, 0.0f, 0.0f));
    EffectDraws::Blit(source, destination, mat);
}

namespace
{
using N = NoiseEffect;

// The fields marked private hold running state: the fallback decision, the two materials and the
// scratch timer with its position. The others are the settings and assets.
Managed::Class* const s_NoiseEffect = Managed::ClassBuilder<N>(kGameImage, "Game.Scene", "NoiseEffect")
                                          .Parent<VorlaEngine::MonoBehaviour>()
                                          .Field<&N::monochrome>("monochrome")
                                          .Field<&N::rgbFallback>("rgbFallback", Managed::kFieldPrivate)
                                          .Field<&N::grainIntensityMin>("grainIntensityMin")
                                          .Field<&N::grainIntensityMax>("grainIntensityMax")
                                          .Field<&N::grainSize>("grainSize")
                                          .Field<&N::scratchIntensityMin>("scratchIntensityMin")
                                          .Field<&N::scratchIntensityMax>("scratchIntensityMax")
                                          .Field<&N::scratchFPS>("scratchFPS")
                                          .Field<&N::scratchJitter>("scratchJitter")
                                          .Field<&N::grainTexture>("grainTexture")
                                          .Field<&N::scratchTexture>("scratchTexture")
                                          .Field<&N::shaderRGB>("shaderRGB")
                                          .Field<&N::shaderYUV>("shaderYUV")
                                          .Field<&N::m_MaterialRGB>("m_MaterialRGB", Managed::kFieldPrivate)
                                          .Field<&N::m_MaterialYUV>("m_MaterialYUV", Managed::kFieldPrivate)
                                          .Field<&N::scratchTimeLeft>("scratchTimeLeft", Managed::kFieldPrivate)
                                          .Field<&N::scratchX>("scratchX", Managed::kFieldPrivate)
                                          .Field<&N::scratchY>("scratchY", Managed::kFieldPrivate)
                                          .Method<&N::Start>("Start")
                                          .Method<&N::get_material>("get_material", Managed::kMethodFamily)
                                          .Method<&N::OnDisable>("OnDisable")
                                          .Method<&N::SanitizeParameters>("SanitizeParameters", Managed::kMethodPrivate)
                                          .Method<&N::OnRenderImage>("OnRenderImage")
                                          .Constructor<&N::Construct>()
                                          .Register();

// Registered under its class name for the player's `--scene-effects`, its shaders assigned.
VorlaEngine::MonoBehaviour* AddNoiseEffect(VorlaEngine::GameObject& camera)
{
    // Both shaders have to be assigned before Start runs, which otherwise logs the missing-shader
    // message and disables the component. The textures are less strict, as WidthOf and HeightOf
    // allow for a missing one.
    auto* noise = camera.AddComponent<NoiseEffect>();
    if (noise != nullptr)
    {
        noise->shaderRGB = MakeSceneShader(EffectNames::kNoiseRGBShader);
        noise->shaderYUV = MakeSceneShader(EffectNames::kNoiseYUVShader);
        noise->grainTexture = MakeGrainTexture();
        noise->scratchTexture = MakeScratchTexture();
    }
    return noise;
}

const SceneEffectRegistration s_NoiseEffectEntry("NoiseEffect", &AddNoiseEffect);
} // namespace
} // namespace Game::Scene

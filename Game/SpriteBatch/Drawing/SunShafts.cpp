/*
 * Adds light shafts to the camera's image after it is rendered. OnRenderImage extracts the bright
 * source areas into a smaller temporary image, blurs that image repeatedly around the sun's
 * position on screen, and blends the result over the source. CheckResources must succeed first,
 * since it creates the material that every pass uses. Settings travel to the shader as material
 * properties, so each one has to be written before the blit that reads it.
 */
#include "Game/SpriteBatch/Drawing/SunShafts.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Drawing/DrawingNames.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/SystemInfo.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <algorithm>

namespace Game
{
using VorlaEngine::RenderTexture;
using VorlaEngine::Vector3;
using VorlaEngine::Vector4;

namespace
{
// The shader's passes.
constexpr int32_t kScreenBlendPass = 0;
constexpr int32_t kRadialBlurPass = 1;
constexpr int32_t kLightSourcePass = 2;
constexpr int32_t kAddPass = 3;
// Blur radii are given in pixels of a 768-pixel-high image.
constexpr float kReferenceHeight = 768.0f;
constexpr int32_t kDontSave = 52;

Managed::String* Name(const char* text)
{
    return Managed::NewString(text);
}
} // namespace

void SunShafts::Construct(SunShafts* self)
{
    self->resolution = Normal;
    self->screenBlendMode = Screen;
    self->radialBlurIterations = 2;
    self->sunColor = VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    self->sunShaftBlurRadius = 2.5f;
    self->sunShaftIntensity = 1.15f;
    self->useSkyBoxAlpha = 0.75f;
    self->maxRadius = 0.75f;
}

bool SunShafts::CheckResources()
{
    // Without image effects or a supported shader the material is left alone, and the caller falls
    // back to a plain copy.
    if (!VorlaEngine::SystemInfo::get_supportsImageEffects() || sunShaftsShader == nullptr ||
        !sunShaftsShader->get_isSupported())
    {
        return false;
    }
    // The material is reused from frame to frame and rebuilt only when it is missing or the shader
    // has been swapped.
    if (sunShaftsMaterial == nullptr || sunShaftsMaterial->get_shader() != sunShaftsShader)
    {
        sunShaftsMaterial =
            reinterpret_cast<VorlaEngine::Material*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Material>()));
        VorlaEngine::Material::Construct(sunShaftsMaterial, sunShaftsShader);
        sunShaftsMaterial->set_hideFlags(VorlaEngine::HideFlags(kDontSave));
    }
    return true;
}

int32_t SunShafts::Divider() const
{
    switch (resolution)
    {
        case Normal:
            return 2;
        case High:
            return 1;
        // Any value other than Normal or High gives quarter size.
        default:
            return 4;
    }
}

void SunShafts::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    if (source == nullptr)
    {
        return;
    }
    if (!CheckResources())
    {
        // The destination still has to be filled, so the image is passed on unchanged.
        VorlaEngine::Graphics::Blit(source, destination);
        return;
    }
    // Without a sun transform or a camera, the shafts spread from the middle of the view. Its z of
    // 0 counts as in front in the test further down, so they stay visible.
    Vector3 sun(0.5f, 0.5f, 0.0f);
    VorlaEngine::Camera* camera = GetComponent<VorlaEngine::Camera>();
    if (sunTransform != nullptr && camera != nullptr)
    {
        sun = camera->WorldToViewportPoint(sunTransform->get_position());
    }
    // The shafts are worked out at reduced size: a 1920 x 1080 source at Normal gives 960 x 540.
    // The lower bound of 1 keeps a tiny source from asking for an empty texture and from dividing
    // by zero in the texel size.
    const int32_t w = std::max(source->get_width() / Divider(), 1);
    const int32_t h = std::max(source->get_height() / Divider(), 1);
    VorlaEngine::Material* material = sunShaftsMaterial;
    Managed::String* blurRadius = Name(DrawingNames::kPropBlurRadius4);
    // The fourth component carries the maximum radius along with the position.
    const Vector4 sunPosition(sun.x, sun.y, sun.z, maxRadius);
    material->SetVector(blurRadius, Vector4(sunShaftBlurRadius, sunShaftBlurRadius, 0.0f, 0.0f));
    material->SetVector(Name(DrawingNames::kPropSunPosition), sunPosition);
    // The setting is inverted: the default 0.75 gives a threshold of 0.25.
    material->SetFloat(Name(DrawingNames::kPropSkyThreshold), 1.0f - useSkyBoxAlpha);
    material->SetVector(Name(DrawingNames::kPropTexelSize), Vector4(1.0f / float(w), 1.0f / float(h), 0.0f, 0.0f));

    RenderTexture* shafts = RenderTexture::GetTemporary(w, h, 0);
    VorlaEngine::Graphics::Blit(source, shafts, material, kLightSourcePass);

    // The limit is written back to the field, so a setting of 0 becomes 1 and 9 becomes 4 for
    // later frames too.
    radialBlurIterations = std::clamp(radialBlurIterations, 1, 4);
    // From here the radius is a fraction of the reference height: the default 2.5 gives 2.5 / 768,
    // about 0.0033.
    const float first = sunShaftBlurRadius / kReferenceHeight;
    material->SetVector(blurRadius, Vector4(first, first, 0.0f, 0.0f));
    // Each round blurs twice, from shafts to other and back, so the result always ends up in
    // shafts. A texture is released as soon as it has been read, which keeps at most two held at a
    // time.
    for (int32_t it = 0; it < radialBlurIterations; ++it)
    {
        RenderTexture* other = RenderTexture::GetTemporary(w, h, 0);
        VorlaEngine::Graphics::Blit(shafts, other, material, kRadialBlurPass);
        RenderTexture::ReleaseTemporary(shafts);
        // The radius grows with each blur. With the default 2.5, round 0 sets 2.5 * 1 * 6 / 768,
        // about 0.020, for its second blur.
        const float r1 = sunShaftBlurRadius * float(2 * it + 1) * 6.0f / kReferenceHeight;
        material->SetVector(blurRadius, Vector4(r1, r1, 0.0f, 0.0f));
        shafts = RenderTexture::GetTemporary(w, h, 0);
        VorlaEngine::Graphics::Blit(other, shafts, material, kRadialBlurPass);
        RenderTexture::ReleaseTemporary(other);
        // Meant for the first blur of the next round: after round 0 it is 2.5 * 2 * 6 / 768, about
        // 0.039, and round 1 then goes on to about 0.059.
        const float r2 = sunShaftBlurRadius * float(2 * it + 2) * 6.0f / kReferenceHeight;
        material->SetVector(blurRadius, Vector4(r2, r2, 0.0f, 0.0f));
    }

    // A sun behind the camera adds nothing.
    const Vector4 colour = sun.z >= 0.0f ? Vector4(sunColor.r, sunColor.g, sunColor.b, sunColor.a) * sunShaftIntensity
                                         : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    // Intensity scales all four components, alpha included, so the default white reaches the
    // shader as 1.15 each.
    material->SetVector(Name(DrawingNames::kPropSunColor), colour);
    material->SetTexture(Name(DrawingNames::kPropColorBuffer), shafts);
    VorlaEngine::Graphics::Blit(source, destination, material, screenBlendMode == Screen ? kScreenBlendPass : kAddPass);
    // Released only now because the final blit still reads the shafts through the colour buffer
    // property.
    RenderTexture::ReleaseTemporary(shafts);
}

namespace
{
using S = SunShafts;
// Outside the game's namespace: the sun-shafts switch finds it by its bare type name.
Managed::Class* const s_SunShafts = Managed::ClassBuilder<S>(kGameImage, "", DrawingNames::kSunShaftsType)
                                        .Parent<VorlaEngine::MonoBehaviour>()
                                        .Field<&S::resolution>("resolution")
                                        .Field<&S::screenBlendMode>("screenBlendMode")
                                        .Field<&S::sunTransform>("sunTransform")
                                        .Field<&S::radialBlurIterations>("radialBlurIterations")
                                        .Field<&S::sunColor>("sunColor")
                                        .Field<&S::sunShaftBlurRadius>("sunShaftBlurRadius")
                                        .Field<&S::sunShaftIntensity>("sunShaftIntensity")
                                        .Field<&S::useSkyBoxAlpha>("useSkyBoxAlpha")
                                        .Field<&S::maxRadius>("maxRadius")
                                        .Field<&S::sunShaftsShader>("sunShaftsShader")
                                        .Field<&S::sunShaftsMaterial>("sunShaftsMaterial")
                                        .Method<&S::OnRenderImage>("OnRenderImage")
                                        .Constructor<&S::Construct>()
                                        .Register();
} // namespace
} // namespace Game

/*
 * Maps an image's brightness range for display with one of several operators. The fixed operators
 * and the user curve need a single draw, the curve being baked into a small texture first. The
 * adaptive operators measure the average luminance through a chain of shrinking textures and blend
 * it into a 1x1 texture that lives on between frames, so the exposure follows the scene gradually.
 * That texture, the curve texture and the material belong to the component: they are made on
 * demand while rendering and destroyed in OnDisable.
 */
#include "Game/Scene/Effects/Tonemapping.h"

#include "Game/Scene/Effects/EffectDraws.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectSupport.h"
#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AnimationCurve.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Game::Scene
{
using EffectProperties::SetFloat;
using VorlaEngine::Material;
using VorlaEngine::Object;
using VorlaEngine::RenderTexture;
using VorlaEngine::RenderTextureFormat;
using VorlaEngine::Vector4;

namespace
{
// Used for the luminance textures when the preferred format is not supported, and as the initial
// value of rtFormat.
constexpr auto kHalfFormat = RenderTextureFormat(2);
// Code 13, which this engine stores as red and green halves; the luminance chain needs no more.
constexpr auto kFloatFormat = RenderTextureFormat(13);
constexpr const char* kUnknownTypeMessage =
    "Tone mapping: the operator is not one this effect knows; the image is copied";

// The log call takes an object, hence the cast of the string.
void Warn(const std::string& text)
{
    VorlaEngine::Debug::LogWarning(reinterpret_cast<Managed::Object*>(Managed::NewString(text.c_str())));
}

// The accepted sizes are all powers of two, so repeated halving in Adapt ends at exactly one
// pixel.
bool IsAdaptiveSize(int32_t size)
{
    for (int32_t known : {16, 32, 64, 128, 256, 512, 1024})
    {
        if (size == known)
        {
            return true;
        }
    }
    return false;
}

// The sizes already warned about, so one stored value warns once.
std::vector<int32_t>& WarnedSizes()
{
    // One list for all instances, so a second component with the same bad size stays quiet.
    static std::vector<int32_t> sizes;
    return sizes;
}
} // namespace

// The curve is left unset here; UpdateCurve supplies a default one when it finds none.
void Tonemapping::Construct(Tonemapping* self)
{
    PostEffectsBase::Construct(self);
    self->type = Photographic;
    self->adaptiveTextureSize = Square256;
    self->exposureAdjustment = 1.5f;
    self->middleGrey = 0.4f;
    self->white = 2.0f;
    self->adaptionSpeed = 1.5f;
    self->validRenderTextureFormat = true;
    self->rtFormat = kHalfFormat;
}

bool Tonemapping::CheckResources()
{
    CheckSupport(false, true);
    tonemapMaterial = CheckShaderAndCreateMaterial(tonemapper, tonemapMaterial);
    // Made only when the user curve is selected, and only once; it then stays until OnDisable,
    // even if the type changes.
    if (!Object::op_Implicit(curveTex) && type == UserCurve)
    {
        curveTex =
            reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
        VorlaEngine::Texture2D::Construct(curveTex, 256, 1, VorlaEngine::TextureFormat::ARGB32, false, true);
        curveTex->set_filterMode(VorlaEngine::FilterMode::Bilinear);
        // Clamping makes brightness beyond the curve's range read the last texel instead of
        // wrapping round to the dark end.
        curveTex->set_wrapMode(VorlaEngine::TextureWrapMode::Clamp);
        curveTex->set_hideFlags(VorlaEngine::HideFlags(kSharedEffectHideFlags));
    }
    if (isSupported && Object::op_Implicit(tonemapMaterial))
    {
        CheckPasses(tonemapMaterial, 10);
    }
    if (!isSupported)
    {
        ReportAutoDisable();
    }
    return isSupported;
}

// Bakes the curve into curveTex and returns the factor that maps a brightness to a texture
// coordinate. The texture must already exist, which CheckResources sees to for the user curve. It
// runs for every image, so changes to the curve show at once.
float Tonemapping::UpdateCurve()
{
    float range = 1.0f;
    if (remapCurve == nullptr || remapCurve->get_length() < 1)
    {
        auto* keys = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Keyframe>*>(
            Managed::NewArray(Managed::ClassOf<VorlaEngine::Keyframe>(), 2));
        // The default curve rises from 0 at time 0 to 1 at time 2. Its range is therefore 2 and
        // the returned scale 0.5, so a brightness of 2 reaches the end of the texture.
        VorlaEngine::Keyframe::Construct(&(*keys)[0], 0.0f, 0.0f);
        VorlaEngine::Keyframe::Construct(&(*keys)[1], 2.0f, 1.0f);
        remapCurve = reinterpret_cast<VorlaEngine::AnimationCurve*>(
            Managed::NewObject(Managed::ClassOf<VorlaEngine::AnimationCurve>()));
        VorlaEngine::AnimationCurve::Construct(remapCurve, keys);
    }
    const int32_t length = remapCurve->get_length();
    if (length > 0)
    {
        // The keys are taken to be in time order, so the last one gives the range.
        range = remapCurve->get_Item(length - 1).m_Time;
    }
    // i runs along the texture from 0 to 1 and is stretched to the curve's time. With a range of
    // 2, i = 0.2 samples the curve at time 0.4 and lands in or next to texel 51.
    for (float i = 0.0f; i <= 1.0f; i += 1.0f / 255.0f)
    {
        const float c = remapCurve->Evaluate(i * range);
        curveTex->SetPixel(int32_t(VorlaEngine::Mathf::Floor(i * 255.0f)), 0, VorlaEngine::Color(c, c, c, 1.0f));
    }
    // SetPixel changes only the copy in main memory; without this the shader would not see the new
    // curve.
    curveTex->Apply();
    return 1.0f / range;
}

// Clearing each pointer lets the next rendered image build the object again. Losing rt also drops
// the adapted luminance, so adaptation starts afresh after the component is enabled again.
void Tonemapping::OnDisable()
{
    if (Object::op_Implicit(rt))
    {
        Object::DestroyImmediate(rt);
        rt = nullptr;
    }
    if (Object::op_Implicit(tonemapMaterial))
    {
        Object::DestroyImmediate(tonemapMaterial);
        tonemapMaterial = nullptr;
    }
    if (Object::op_Implicit(curveTex))
    {
        Object::DestroyImmediate(curveTex);
        curveTex = nullptr;
    }
}

// Returns true only when the texture was made by this call. Adapt relies on that to know that rt
// holds no earlier luminance yet.
bool Tonemapping::CreateInternalRenderTexture()
{
    if (Object::op_Implicit(rt))
    {
        return false;
    }
    rtFormat = VorlaEngine::SystemInfo::SupportsRenderTextureFormat(kFloatFormat) ? kFloatFormat : kHalfFormat;
    rt = reinterpret_cast<RenderTexture*>(Managed::NewObject(Managed::ClassOf<RenderTexture>()));
    // One pixel is enough, as it stores a single adapted luminance for the whole image.
    RenderTexture::Construct(rt, 1, 1, 0, rtFormat);
    rt->set_hideFlags(VorlaEngine::HideFlags(kSharedEffectHideFlags));
    return true;
}

// The field itself is not corrected: a stored 300 warns once and yields 256 on each call.
int32_t Tonemapping::AdaptiveEdge()
{
    if (IsAdaptiveSize(adaptiveTextureSize))
    {
        return adaptiveTextureSize;
    }
    std::vector<int32_t>& warned = WarnedSizes();
    if (std::find(warned.begin(), warned.end(), adaptiveTextureSize) == warned.end())
    {
        warned.push_back(adaptiveTextureSize);
        Warn("Tone mapping: the adaptive texture size " + std::to_string(adaptiveTextureSize) +
             " is not one of 16, 32, 64, 128, 256, 512 or 1024; 256 is used");
    }
    return Square256;
}

void Tonemapping::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    if (!CheckResources() || !Object::op_Implicit(tonemapMaterial))
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    // The limit is written back to the field; it keeps the exposure above zero.
    exposureAdjustment = std::max(exposureAdjustment, 0.001f);
    switch (type)
    {
        case SimpleReinhard:
        case Hable:
        case Photographic:
        case OptimizedHejiDawson:
        {
            // Indexed by the operator's value, so the order must follow the numbering of the
            // types. A new operator needs both a case above and an entry here.
            static constexpr int32_t kPasses[] = {6, 4, 5, 8, 7};
            // This operator works at half the exposure: the default 1.5 is sent as 0.75.
            const float exposure = type == OptimizedHejiDawson ? exposureAdjustment * 0.5f : exposureAdjustment;
            SetFloat(tonemapMaterial, EffectNames::kExposureAdjustment, exposure);
            EffectDraws::Blit(source, destination, tonemapMaterial, kPasses[type]);
            return;
        }
        case UserCurve:
        {
            // Must come before the draw, as it fills the texture and yields the scale that the
            // pass reads.
            const float rangeScale = UpdateCurve();
            SetFloat(tonemapMaterial, EffectNames::kRangeScale, rangeScale);
            tonemapMaterial->SetTexture(Managed::NewString(EffectNames::kCurve), curveTex);
            EffectDraws::Blit(source, destination, tonemapMaterial, 4);
            return;
        }
        // Both adaptive operators come here, and so does any unknown value, which Adapt reports.
        default:
            Adapt(source, destination);
            return;
    }
}

// Measures the luminance, adapts the stored value towards it, then draws with that value. The
// caller must have checked the material. The chain's textures are temporary and go back at the end
// on every path, while rt is kept for the next frame.
void Tonemapping::Adapt(RenderTexture* source, RenderTexture* destination)
{
    // The answer is needed further down to choose the adaptation pass. The call also settles
    // rtFormat, which the temporaries below use, so it has to come first.
    const bool freshlyBrewedInternalRt = CreateInternalRenderTexture();
    const int32_t edge = AdaptiveEdge();
    // Bilinear, so that the plain halvings of the chain average.
    RenderTexture* rtSquared = EffectDraws::TakeBilinearTemporary(edge, edge, rtFormat);
    // Squeezes the image into a square whatever its shape, so the chain can halve both sides
    // alike.
    EffectDraws::Copy(source, rtSquared);

    // The number of halvings down to one pixel. An edge of 256 gives 8, and the loop takes
    // textures of 128, 64, 32, 16, 8, 4, 2 and 1.
    const int32_t downsample = int32_t(VorlaEngine::Mathf::Log(float(rtSquared->get_width()), 2.0f));
    std::vector<RenderTexture*> rts;
    int32_t div = 2;
    for (int32_t i = 0; i < downsample; ++i)
    {
        const int32_t size = std::max(1, rtSquared->get_width() / div);
        rts.push_back(EffectDraws::TakeBilinearTemporary(size, size, rtFormat));
        div *= 2;
    }
    RenderTexture* lumRt = rtSquared;
    if (!rts.empty())
    {
        // The first step has a pass of its own; the later steps only reduce what it wrote.
        EffectDraws::Blit(rtSquared, rts[0], tonemapMaterial, 1);
        // The auto-white operator reduces with a dedicated pass. The other one uses plain copies,
        // where bilinear sampling at half size averages each block of four texels.
        if (type == AdaptiveReinhardAutoWhite)
        {
            for (size_t i = 0; i + 1 < rts.size(); ++i)
            {
                EffectDraws::Blit(rts[i], rts[i + 1], tonemapMaterial, 9);
            }
        }
        else if (type == AdaptiveReinhard)
        {
            for (size_t i = 0; i + 1 < rts.size(); ++i)
            {
                EffectDraws::Copy(rts[i], rts[i + 1]);
            }
        }
        // The smallest level, which holds the result for the whole image.
        lumRt = rts.back();
    }

    adaptionSpeed = std::max(adaptionSpeed, 0.001f);
    SetFloat(tonemapMaterial, EffectNames::kAdaptionSpeed, adaptionSpeed);
    // rt is drawn over without being cleared, because the adaptation pass builds on the luminance
    // left by the previous frame; this marks that as intended.
    rt->MarkRestoreExpected();
    // A new texture has nothing to adapt from, so its first draw uses pass 3 in place of the
    // gradual pass 2.
    EffectDraws::Blit(lumRt, rt, tonemapMaterial, freshlyBrewedInternalRt ? 3 : 2);

    middleGrey = std::max(middleGrey, 0.001f);
    // The last component carries the white point squared: the default 2 is sent as 4.
    tonemapMaterial->SetVector(Managed::NewString(EffectNames::kHdrParams),
                               Vector4(middleGrey, middleGrey, middleGrey, white * white));
    tonemapMaterial->SetTexture(Managed::NewString(EffectNames::kSmallTex), rt);
    if (type == AdaptiveReinhardAutoWhite)
    {
        EffectDraws::Blit(source, destination, tonemapMaterial, 10);
    }
    else if (type == AdaptiveReinhard)
    {
        EffectDraws::Blit(source, destination, tonemapMaterial, 0);
    }
    else
    {
        // An unknown operator is logged on every image, and the picture passes through unchanged.
        // The flow goes on to the releases below rather than returning early.
        VorlaEngine::Debug::LogError(reinterpret_cast<Managed::Object*>(Managed::NewString(kUnknownTypeMessage)));
        EffectDraws::Copy(source, destination);
    }
    for (RenderTexture* texture : rts)
    {
        EffectDraws::ReleaseTemporary(texture);
    }
    EffectDraws::ReleaseTemporary(rtSquared);
}

namespace
{
using T = Tonemapping;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

// Only the methods listed here can be found by name; CheckResources, AdaptiveEdge and Adapt are
// reached from native code alone.
Managed::Class* const s_Tonemapping =
    Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "Tonemapping")
        .Parent<PostEffectsBase>()
        .Field<&T::type>("type")
        .Field<&T::adaptiveTextureSize>("adaptiveTextureSize")
        .Field<&T::remapCurve>("remapCurve")
        .Field<&T::curveTex>("curveTex", kPrivate)
        .Field<&T::exposureAdjustment>("exposureAdjustment")
        .Field<&T::middleGrey>("middleGrey")
        .Field<&T::white>("white")
        .Field<&T::adaptionSpeed>("adaptionSpeed")
        .Field<&T::tonemapper>("tonemapper")
        .Field<&T::validRenderTextureFormat>("validRenderTextureFormat")
        .Field<&T::tonemapMaterial>("tonemapMaterial", kPrivate)
        .Field<&T::rt>("rt", kPrivate)
        .Field<&T::rtFormat>("rtFormat", kPrivate)
        .Method<&T::UpdateCurve>("UpdateCurve", kVirtual)
        .Method<&T::OnDisable>("OnDisable", kVirtual)
        .Method<&T::CreateInternalRenderTexture>("CreateInternalRenderTexture", kVirtual)
        .Method<&T::OnRenderImage>("OnRenderImage", kVirtual)
        .Constructor<&T::Construct>()
        .Register();

// Registered under its class name for the player's `--scene-effects`, its shader assigned.
VorlaEngine::MonoBehaviour* AddTonemapping(VorlaEngine::GameObject& camera)
{
    // The shader is assigned after creation because Construct leaves it out; if it is null, images
    // are copied through.
    auto* tonemapping = camera.AddComponent<Tonemapping>();
    if (tonemapping != nullptr)
    {
        tonemapping->tonemapper = MakeSceneShader(EffectNames::kTonemapperShader);
    }
    return tonemapping;
}

const SceneEffectRegistration s_TonemappingEntry("Tonemapping", &AddTonemapping);
} // namespace
} // namespace Game::Scene

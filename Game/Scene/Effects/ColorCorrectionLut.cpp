/*
 * Holds three camera image effects: colour grading through a 3D lookup texture, contrast
 * enhancement against a blurred copy of the image, and a picture blended over the frame. They
 * share one pattern: OnRenderImage calls CheckResources on each frame, copies the image unchanged
 * if something it needs is missing, and otherwise sets the material's parameters and draws. The
 * grading effect also keeps converted3DLut between frames; Convert or SetIdentityLut builds it and
 * OnRenderImage only reads it. The functions at the end create each effect on a camera with its
 * shaders assigned.
 */
#include "Game/Scene/Effects/ColorCorrectionLut.h"

#include "Game/Scene/Effects/ColorLookupStrip.h"
#include "Game/Scene/Effects/EffectDraws.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectSupport.h"
#include "Game/Scene/Effects/EffectTextures.h"
#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <string>
#include <vector>

namespace Game::Scene
{
using VorlaEngine::Color;
using VorlaEngine::Material;
using VorlaEngine::Object;
using VorlaEngine::RenderTexture;
using VorlaEngine::Texture2D;
using VorlaEngine::Texture3D;

namespace
{
constexpr const char* kNoStripMessage = "Colour lookup: no strip texture was given to convert";
constexpr int32_t kLinearColorSpace = 1;

using ColorArray = Managed::ArrayOf<Color>;

ColorArray* NewColors(int32_t count)
{
    return reinterpret_cast<ColorArray*>(Managed::NewArray(Managed::ClassOf<Color>(), count));
}

// Builds a cube of dim texels a side. The array must hold dim x dim x dim colours with red
// changing fastest, then green, then blue, so the colour for (r, g, b) sits at r + g * dim + b *
// dim * dim.
Texture3D* NewLookup(int32_t dim, ColorArray* colors)
{
    auto* lut = reinterpret_cast<Texture3D*>(Managed::NewObject(Managed::ClassOf<Texture3D>()));
    Texture3D::Construct(lut, dim, dim, dim, VorlaEngine::TextureFormat::ARGB32, false);
    lut->SetPixels(colors);
    lut->Apply();
    return lut;
}

std::string NameOf(Object* object)
{
    // The name is asked for only when the object is alive, and a null name is never passed to
    // ToUtf8, so the warning text can be put together in either case.
    Managed::String* name = Object::op_Implicit(object) ? object->get_name() : nullptr;
    return name != nullptr ? Managed::ToUtf8(name) : std::string();
}
} // namespace

void ColorCorrectionLut::Construct(ColorCorrectionLut* self)
{
    PostEffectsBase::Construct(self);
    self->basedOnTempTex = Managed::NewString("");
}

bool ColorCorrectionLut::CheckResources()
{
    CheckSupport(false);
    material = CheckShaderAndCreateMaterial(shader, material);
    // The second argument matches the highest pass index OnRenderImage draws with: pass 1 for
    // linear colour, pass 0 otherwise. Without a live material there are no passes to check.
    if (isSupported && Object::op_Implicit(material))
    {
        CheckPasses(material, 1);
    }
    // Missing 3D texture support is reported here but does not change the returned value, so a
    // caller must test for it separately, as OnRenderImage does.
    if (!isSupported || !VorlaEngine::SystemInfo::get_supports3DTextures())
    {
        ReportAutoDisable();
    }
    return isSupported;
}

// Only the material goes; the converted lookup stays until OnDestroy. Disabling and enabling the
// component therefore keeps the current grading, and CheckResources makes the material again.
void ColorCorrectionLut::OnDisable()
{
    if (Object::op_Implicit(material))
    {
        Object::DestroyImmediate(material);
        material = nullptr;
    }
}

void ColorCorrectionLut::OnDestroy()
{
    if (Object::op_Implicit(converted3DLut))
    {
        Object::DestroyImmediate(converted3DLut);
    }
    // Cleared outside the test, so a reference to a texture that is already gone is dropped as
    // well.
    converted3DLut = nullptr;
}

// Builds the lookup that maps every colour to itself, at 16 steps per channel.
void ColorCorrectionLut::SetIdentityLut()
{
    constexpr int32_t dim = 16;
    ColorArray* colors = NewColors(dim * dim * dim);
    // Dividing by 15 rather than 16 lets the last step reach full brightness; with 16 it would
    // stop at 0.9375 and darken white.
    const float oneOverDim = 1.0f / (float(dim) - 1.0f);
    // The index is split into base-16 digits, red lowest. Index 291 is 3 + 2 * 16 + 1 * 256, which
    // gives red 3/15, green 2/15 and blue 1/15.
    for (int32_t i = 0; i < dim * dim * dim; ++i)
    {
        (*colors)[i] = Color(float(i % dim) * oneOverDim, float((i / dim) % dim) * oneOverDim,
                             float((i / (dim * dim)) % dim) * oneOverDim, 1.0f);
    }
    // The old texture is destroyed before the field is overwritten, because afterwards this class
    // would have no reference left to destroy it by.
    if (Object::op_Implicit(converted3DLut))
    {
        Object::DestroyImmediate(converted3DLut);
    }
    converted3DLut = NewLookup(dim, colors);
    basedOnTempTex = Managed::NewString("");
}

// A missing texture counts as invalid rather than as an error. A 256 x 16 strip fits, being 16
// slices of 16 x 16 side by side.
bool ColorCorrectionLut::ValidDimensions(Texture2D* tex2d)
{
    if (!Object::op_Implicit(tex2d))
    {
        return false;
    }
    return ValidLookupStrip(tex2d->get_width(), tex2d->get_height());
}

// Turns a flat strip of slices into the 3D lookup. Each early return comes before the old lookup
// is destroyed, so a rejected strip leaves the current grading in use.
void ColorCorrectionLut::Convert(Texture2D* temp2DTex, Managed::String* path)
{
    if (!Object::op_Implicit(temp2DTex))
    {
        VorlaEngine::Debug::LogError(reinterpret_cast<Managed::Object*>(Managed::NewString(kNoStripMessage)));
        return;
    }
    // The strip's height is also the edge length of the cube. It is read before validation but
    // used only after it.
    const int32_t dim = temp2DTex->get_height();
    if (!ValidDimensions(temp2DTex))
    {
        const std::string text = "Colour lookup: the strip " + NameOf(temp2DTex) +
                                 " is not a row of square slices (height at least 2, width the height squared)";
        VorlaEngine::Debug::LogWarning(reinterpret_cast<Managed::Object*>(Managed::NewString(text)));
        basedOnTempTex = Managed::NewString("");
        return;
    }
    ColorArray* c = temp2DTex->GetPixels();
    // The list names, for each lookup texel in storage order, the strip pixel it comes from. A 256
    // x 16 strip has 4096 pixels, exactly the 16 x 16 x 16 texels needed; the length check below
    // keeps the copy loop within both arrays.
    const std::vector<int32_t> sources = LookupStripSourceIndices(temp2DTex->get_width(), dim);
    if (c == nullptr || size_t(c->Length()) != sources.size())
    {
        return; // an unreadable texture has reported
    }
    ColorArray* n = NewColors(int32_t(sources.size()));
    // The copy reorders as it goes, because a strip row runs across all the slices while the 3D
    // texture stores one whole slice after another.
    for (size_t i = 0; i < sources.size(); ++i)
    {
        (*n)[int32_t(i)] = (*c)[sources[i]];
    }
    if (Object::op_Implicit(converted3DLut))
    {
        Object::DestroyImmediate(converted3DLut);
    }
    converted3DLut = NewLookup(dim, n);
    basedOnTempTex = path != nullptr ? path : Managed::NewString("");
}

void ColorCorrectionLut::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    if (!CheckResources() || !VorlaEngine::SystemInfo::get_supports3DTextures() || !Object::op_Implicit(material))
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    // Covers a component that was never given a strip: the identity lookup lets the image through
    // with its colours kept.
    if (!Object::op_Implicit(converted3DLut))
    {
        SetIdentityLut();
    }
    // The size is read from the texture because a converted strip need not have the 16 steps of
    // the identity lookup.
    const int32_t lutSize = converted3DLut->get_width();
    converted3DLut->set_wrapMode(VorlaEngine::TextureWrapMode::Clamp);
    // Scale and offset together move the range 0 to 1 onto texel centres. For 16 steps they are
    // 0.9375 and 0.03125, so 0 lands at 0.03125, the centre of the first texel, and 1 at 0.96875,
    // the centre of the last. Without them the ends of the range would fall on the texture's outer
    // edges and the steps between would be shifted.
    material->SetFloat(Managed::NewString(EffectNames::kScale), (float(lutSize) - 1.0f) / float(lutSize));
    material->SetFloat(Managed::NewString(EffectNames::kOffset), 1.0f / (2.0f * float(lutSize)));
    material->SetTexture(Managed::NewString(EffectNames::kClutTex), converted3DLut);
    const bool linear = VorlaEngine::QualitySettings::get_activeColorSpace() == kLinearColorSpace;
    EffectDraws::Blit(source, destination, material, linear ? 1 : 0);
}

void ContrastEnhance::Construct(ContrastEnhance* self)
{
    PostEffectsBase::Construct(self);
    self->intensity = 0.5f;
    self->blurSpread = 1.0f;
}

bool ContrastEnhance::CheckResources()
{
    CheckSupport(false);
    contrastCompositeMaterial = CheckShaderAndCreateMaterial(contrastCompositeShader, contrastCompositeMaterial);
    separableBlurMaterial = CheckShaderAndCreateMaterial(separableBlurShader, separableBlurMaterial);
    // Only the support flag decides the result. The materials are not part of it, which is why
    // OnRenderImage tests both of them itself.
    if (!isSupported)
    {
        ReportAutoDisable();
    }
    return isSupported;
}

// Blurs a quarter-size copy first vertically and then horizontally, then draws the untouched
// source with that copy bound as a second texture. For a 1920 x 1080 source the steps are 960 x
// 540 and then 480 x 270.
void ContrastEnhance::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    if (!CheckResources() || !Object::op_Implicit(contrastCompositeMaterial) ||
        !Object::op_Implicit(separableBlurMaterial))
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    // A source under 4 pixels on a side still gets 1 x 1 quarters.
    const int32_t qw = std::max(1, w / 4);
    const int32_t qh = std::max(1, h / 4);
    // The image is halved twice instead of being quartered at once. With bilinear filtering a
    // halving takes in every source texel, while a single jump to a quarter would skip some and
    // shimmer.
    RenderTexture* color2 = EffectDraws::TakeTemporary(std::max(1, w / 2), std::max(1, h / 2), 0);
    EffectDraws::Copy(source, color2);
    RenderTexture* color4a = EffectDraws::TakeTemporary(qw, qh, 0);
    EffectDraws::Copy(color2, color4a);
    EffectDraws::ReleaseTemporary(color2);

    Managed::String* offsets = Managed::NewString(EffectNames::kParameter);
    // The offset is in texture coordinates, so dividing by the height turns blurSpread into
    // texels: a spread of 1 at 270 rows is 1/270, one row. Only the second component is set, so
    // this pass blurs vertically.
    separableBlurMaterial->SetVector(offsets,
                                     VorlaEngine::Vector4(0.0f, blurSpread / float(color4a->get_height()), 0.0f, 0.0f));
    RenderTexture* color4b = EffectDraws::TakeTemporary(qw, qh, 0);
    EffectDraws::Blit(color4a, color4b, separableBlurMaterial);
    // The width is read before the release, since a temporary must not be touched once it is back
    // in the pool.
    const int32_t releasedWidth = color4a->get_width();
    EffectDraws::ReleaseTemporary(color4a);

    // Both passes use the same material and property, so the horizontal offset may replace the
    // vertical one only after the first blur has been drawn.
    separableBlurMaterial->SetVector(offsets,
                                     VorlaEngine::Vector4(blurSpread / float(releasedWidth), 0.0f, 0.0f, 0.0f));
    // The variable now stands for a newly taken buffer, which may or may not be the one just
    // released. It receives the finished blur.
    color4a = EffectDraws::TakeTemporary(qw, qh, 0);
    EffectDraws::Blit(color4b, color4a, separableBlurMaterial);
    EffectDraws::ReleaseTemporary(color4b);

    contrastCompositeMaterial->SetTexture(Managed::NewString(EffectNames::kMainTexBlurred), color4a);
    contrastCompositeMaterial->SetFloat(Managed::NewString(EffectNames::kStrength), intensity);
    contrastCompositeMaterial->SetFloat(Managed::NewString(EffectNames::kThreshhold), threshhold);
    EffectDraws::Blit(source, destination, contrastCompositeMaterial);
    // Released last, because the composite draw above still reads it through the material.
    EffectDraws::ReleaseTemporary(color4a);
}

void ScreenOverlay::Construct(ScreenOverlay* self)
{
    PostEffectsBase::Construct(self);
    self->blendMode = Overlay;
    self->intensity = 1.0f;
}

bool ScreenOverlay::CheckResources()
{
    CheckSupport(false);
    overlayMaterial = CheckShaderAndCreateMaterial(overlayShader, overlayMaterial);
    // The blend mode doubles as the pass index, so AlphaBlend, the highest mode OnRenderImage
    // accepts, is the last pass the shader has to offer.
    if (isSupported && Object::op_Implicit(overlayMaterial))
    {
        CheckPasses(overlayMaterial, AlphaBlend);
    }
    if (!isSupported)
    {
        ReportAutoDisable();
    }
    return isSupported;
}

void ScreenOverlay::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    // A stored mode outside the five has no pass: the image is copied rather than lost.
    if (!CheckResources() || !Object::op_Implicit(overlayMaterial) || blendMode < Additive || blendMode > AlphaBlend)
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    // The four numbers are the rows of a 2 x 2 identity matrix, (1, 0) and (0, 1), which leaves
    // the picture's coordinates neither flipped nor rotated.
    overlayMaterial->SetVector(Managed::NewString(EffectNames::kUVTransform),
                               VorlaEngine::Vector4(1.0f, 0.0f, 0.0f, 1.0f));
    overlayMaterial->SetFloat(Managed::NewString(EffectNames::kIntensity), intensity);
    overlayMaterial->SetTexture(Managed::NewString(EffectNames::kOverlay), texture);
    // The range check at the top is what makes it valid to pass the stored mode directly as a pass
    // number.
    EffectDraws::Blit(source, destination, overlayMaterial, blendMode);
}

namespace
{
using C = ColorCorrectionLut;
using K = ContrastEnhance;
using S = ScreenOverlay;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

Managed::Class* const s_ColorCorrectionLut = Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "ColorCorrectionLut")
                                                 .Parent<PostEffectsBase>()
                                                 .Field<&C::shader>("shader")
                                                 .Field<&C::material>("material", kPrivate)
                                                 .Field<&C::converted3DLut>("converted3DLut")
                                                 .Field<&C::basedOnTempTex>("basedOnTempTex")
                                                 .Method<&C::OnDisable>("OnDisable", kVirtual)
                                                 .Method<&C::OnDestroy>("OnDestroy", kVirtual)
                                                 .Method<&C::SetIdentityLut>("SetIdentityLut", kVirtual)
                                                 .Method<&C::ValidDimensions>("ValidDimensions", kVirtual)
                                                 .Method<&C::Convert>("Convert", kVirtual)
                                                 .Method<&C::OnRenderImage>("OnRenderImage", kVirtual)
                                                 .Constructor<&C::Construct>()
                                                 .Register();

Managed::Class* const s_ContrastEnhance =
    Managed::ClassBuilder<K>(kGameImage, "Game.Scene", "ContrastEnhance")
        .Parent<PostEffectsBase>()
        .Field<&K::intensity>("intensity")
        .Field<&K::threshhold>("threshhold")
        .Field<&K::separableBlurMaterial>("separableBlurMaterial", kPrivate)
        .Field<&K::contrastCompositeMaterial>("contrastCompositeMaterial", kPrivate)
        .Field<&K::blurSpread>("blurSpread")
        .Field<&K::separableBlurShader>("separableBlurShader")
        .Field<&K::contrastCompositeShader>("contrastCompositeShader")
        .Method<&K::OnRenderImage>("OnRenderImage", kVirtual)
        .Constructor<&K::Construct>()
        .Register();

Managed::Class* const s_ScreenOverlay = Managed::ClassBuilder<S>(kGameImage, "Game.Scene", "ScreenOverlay")
                                            .Parent<PostEffectsBase>()
                                            .Field<&S::blendMode>("blendMode")
                                            .Field<&S::intensity>("intensity")
                                            .Field<&S::texture>("texture")
                                            .Field<&S::overlayShader>("overlayShader")
                                            .Field<&S::overlayMaterial>("overlayMaterial", kPrivate)
                                            .Method<&S::OnRenderImage>("OnRenderImage", kVirtual)
                                            .Constructor<&S::Construct>()
                                            .Register();

// Registered under their class names for the player's `--scene-effects`, their shaders and generated
// textures assigned; the lookup starts from the converted identity strip.
VorlaEngine::MonoBehaviour* AddColorCorrectionLut(VorlaEngine::GameObject& camera)
{
    auto* lut = camera.AddComponent<ColorCorrectionLut>();
    if (lut != nullptr)
    {
        lut->shader = MakeSceneShader(EffectNames::kColorCorrection3DLutShader);
        // Convert uses neither the shader nor the material, so it can run here, before the first
        // CheckResources. The strip takes the same route as any other, and the label ends up in
        // basedOnTempTex.
        lut->Convert(MakeIdentityLookupStrip(), Managed::NewString("Identity Lookup"));
    }
    return lut;
}

// Constructing this constant during start-up is what registers the effect. It is given only the
// function's address, so no component is created until that function is called.
const SceneEffectRegistration s_ColorCorrectionLutEntry("ColorCorrectionLut", &AddColorCorrectionLut);

VorlaEngine::MonoBehaviour* AddContrastEnhance(VorlaEngine::GameObject& camera)
{
    auto* contrast = camera.AddComponent<ContrastEnhance>();
    if (contrast != nullptr)
    {
        // Both shaders are needed: with either material missing, OnRenderImage just copies the
        // image.
        contrast->separableBlurShader = MakeSceneShader(EffectNames::kSeparableBlurParameterShader);
        contrast->contrastCompositeShader = MakeSceneShader(EffectNames::kContrastCompositeShader);
    }
    return contrast;
}

const SceneEffectRegistration s_ContrastEnhanceEntry("ContrastEnhance", &AddContrastEnhance);

VorlaEngine::MonoBehaviour* AddScreenOverlay(VorlaEngine::GameObject& camera)
{
    auto* overlay = camera.AddComponent<ScreenOverlay>();
    if (overlay != nullptr)
    {
        // The mode and intensity come from Construct, so the picture is drawn in Overlay mode at
        // full strength until they are changed.
        overlay->overlayShader = MakeSceneShader(EffectNames::kBlendModesOverlayShader);
        overlay->texture = MakeOverlayPicture();
    }
    return overlay;
}

const SceneEffectRegistration s_ScreenOverlayEntry("ScreenOverlay", &AddScreenOverlay);
} // namespace
} // namespace Game::Scene

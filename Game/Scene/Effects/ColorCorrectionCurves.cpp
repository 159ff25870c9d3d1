/*
 * Recolours the camera image through animation curves that are first baked into small lookup
 * textures. On each frame OnRenderImage has CheckResources provide the materials and textures,
 * bakes the curves if updateTexturesOnStartup is set, and then draws once, or twice when a key
 * colour is also replaced. Baking is not repeated per frame, so a curve edited later shows only
 * after UpdateParameters or UpdateTextures is called. Saturation and the selective colours are
 * passed to the materials at each draw and need no baking.
 */
#include "Game/Scene/Effects/ColorCorrectionCurves.h"

#include "Game/Scene/Effects/EffectDraws.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectSupport.h"
#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AnimationCurve.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Texture.h"

#include <algorithm>
#include <cmath>

namespace Game::Scene
{
using VorlaEngine::Color;
using VorlaEngine::Object;
using VorlaEngine::RenderTexture;
using VorlaEngine::Texture2D;

namespace
{
constexpr int32_t kDepthFlag = 1;

Managed::String* Name(const char* text)
{
    return Managed::NewString(text);
}

// Goes through the engine's own object test instead of comparing the pointer with null.
bool Alive(Object* object)
{
    return Object::op_Implicit(object);
}

// Format 5 (ARGB32), no mip maps, linear colour; hide flags 52 and clamped like every lookup.
Texture2D* NewLookup(int32_t width, int32_t height)
{
    // Allocation and construction are separate steps here. The hide flags and wrap mode are set
    // later, by CheckResources.
    auto* texture = reinterpret_cast<Texture2D*>(Managed::NewObject(Managed::ClassOf<Texture2D>()));
    Texture2D::Construct(texture, width, height, VorlaEngine::TextureFormat::ARGB32, false, true);
    return texture;
}

float Sample(VorlaEngine::AnimationCurve* curve, float t)
{
    // A curve can overshoot between its keys; a value of 1.2 is stored as 1. The curve must not be
    // null, which callers check beforehand.
    return std::clamp(curve->Evaluate(t), 0.0f, 1.0f);
}

Color Grey(float v)
{
    // The value goes into all three colour channels, so reading any one of them gives it back.
    return Color(v, v, v, 1.0f);
}
} // namespace

void ColorCorrectionCurves::Construct(ColorCorrectionCurves* self)
{
    PostEffectsBase::Construct(self);
    self->saturation = 1.0f;
    self->selectiveFromColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    self->selectiveToColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    self->updateTextures = true;
    self->updateTexturesOnStartup = true;
}

void ColorCorrectionCurves::Start()
{
    // Setting the flag after the base start makes the next rendered frame bake again, even if an
    // earlier frame had already cleared it.
    PostEffectsBase::Start();
    updateTexturesOnStartup = true;
}

// Runs on every frame and before every bake. A lookup is created only when none is alive, so
// repeated calls keep the baked texels; a newly created one holds no curve data until
// UpdateParameters fills it.
bool ColorCorrectionCurves::CheckResources()
{
    CheckSupport(mode == Advanced);
    ccMaterial = CheckShaderAndCreateMaterial(simpleColorCorrectionCurvesShader, ccMaterial);
    ccDepthMaterial = CheckShaderAndCreateMaterial(colorCorrectionCurvesShader, ccDepthMaterial);
    selectiveCcMaterial = CheckShaderAndCreateMaterial(colorCorrectionSelectiveShader, selectiveCcMaterial);
    if (!Alive(rgbChannelTex))
    {
        rgbChannelTex = NewLookup(256, 4);
    }
    if (!Alive(rgbDepthChannelTex))
    {
        rgbDepthChannelTex = NewLookup(256, 4);
    }
    if (!Alive(zCurveTex))
    {
        zCurveTex = NewLookup(256, 1);
    }
    // All three textures exist by now, which this loop relies on. Clamping stops a filtered read
    // at the right edge from blending column 255 with column 0, which would mix the brightest
    // entry with the darkest.
    for (Texture2D* texture : {rgbChannelTex, rgbDepthChannelTex, zCurveTex})
    {
        texture->set_hideFlags(VorlaEngine::HideFlags(kSharedEffectHideFlags));
        texture->set_wrapMode(VorlaEngine::TextureWrapMode::Clamp);
    }
    if (!isSupported)
    {
        ReportAutoDisable();
    }
    return isSupported;
}

void ColorCorrectionCurves::UpdateParameters()
{
    // Called so that the lookups exist before they are written. The result is ignored, so baking
    // goes ahead even when the effect is reported as unsupported.
    CheckResources();
    if (redChannel == nullptr || greenChannel == nullptr || blueChannel == nullptr)
    {
        return;
    }
    // Stepping in single precision as the curves were authored visits x = 0 ... 255 once each.
    for (float t = 0.0f; t <= 1.0f; t += 1.0f / 255.0f)
    {
        const int32_t x = int32_t(std::floor(t * 255.0f));
        rgbChannelTex->SetPixel(x, 0, Grey(Sample(redChannel, t)));
        rgbChannelTex->SetPixel(x, 1, Grey(Sample(greenChannel, t)));
        rgbChannelTex->SetPixel(x, 2, Grey(Sample(blueChannel, t)));
        // The depth curves may be left unset when the depth variant is not used.
        if (zCurve != nullptr)
        {
            zCurveTex->SetPixel(x, 0, Grey(Sample(zCurve, t)));
        }
        // The depth rows are written all together or not at all: with one curve missing, none of
        // the three rows changes.
        if (depthRedChannel != nullptr && depthGreenChannel != nullptr && depthBlueChannel != nullptr)
        {
            rgbDepthChannelTex->SetPixel(x, 0, Grey(Sample(depthRedChannel, t)));
            rgbDepthChannelTex->SetPixel(x, 1, Grey(Sample(depthGreenChannel, t)));
            rgbDepthChannelTex->SetPixel(x, 2, Grey(Sample(depthBlueChannel, t)));
        }
    }
    // SetPixel changes only the texture's copy in main memory; Apply uploads it for drawing. One
    // upload after the loop serves all 256 columns.
    rgbChannelTex->Apply();
    rgbDepthChannelTex->Apply();
    zCurveTex->Apply();
}

void ColorCorrectionCurves::UpdateTextures()
{
    // Both entry points share one virtual bake, so an override of UpdateParameters also takes
    // effect through UpdateTextures.
    UpdateParameters();
}

void ColorCorrectionCurves::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    if (!CheckResources())
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    // The flag is cleared even when UpdateParameters returned early for lack of a colour curve.
    // Curves assigned after that need an explicit call to be baked.
    if (updateTexturesOnStartup)
    {
        UpdateParameters();
        updateTexturesOnStartup = false;
    }
    if (useDepthCorrection)
    {
        VorlaEngine::Camera* camera = GetComponent<VorlaEngine::Camera>();
        if (Alive(camera))
        {
            // The bit is added to the camera's current mode, so requests made by others survive: a
            // mode of 2 becomes 3. It is asked for again on each frame, and skipped when the
            // object has no camera.
            camera->set_depthTextureMode(
                VorlaEngine::DepthTextureMode(int32_t(camera->get_depthTextureMode()) | kDepthFlag));
        }
    }
    // The depth and simple variants have separate materials, and only the chosen one has to exist.
    // The check below comes before any temporary is taken, so its early return has nothing to
    // release.
    VorlaEngine::Material* material = useDepthCorrection ? ccDepthMaterial : ccMaterial;
    // A missing shader leaves the effect supported but with nothing to draw with: the frame goes through.
    if (material == nullptr || (selectiveCc && selectiveCcMaterial == nullptr))
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    // Without the selective step the first draw goes straight to the destination. With it, the
    // corrected image needs a full-size buffer of its own, because the second draw reads that
    // result while writing the destination.
    RenderTexture* target = destination;
    if (selectiveCc)
    {
        target = EffectDraws::TakeTemporary(source->get_width(), source->get_height());
    }
    // The lookups are bound on each frame, so a texture or material that CheckResources has just
    // replaced is picked up without further bookkeeping.
    material->SetTexture(Name(EffectNames::kRgbTex), rgbChannelTex);
    if (useDepthCorrection)
    {
        material->SetTexture(Name(EffectNames::kZCurve), zCurveTex);
        material->SetTexture(Name(EffectNames::kRgbDepthTex), rgbDepthChannelTex);
    }
    material->SetFloat(Name(EffectNames::kSaturation), saturation);
    EffectDraws::Blit(source, target, material);
    // This repeats the condition under which the temporary was taken, so it is released exactly
    // when there is one, and only after the second draw has read it.
    if (selectiveCc)
    {
        selectiveCcMaterial->SetColor(Name(EffectNames::kKeyColor), selectiveFromColor);
        selectiveCcMaterial->SetColor(Name(EffectNames::kTargetColor), selectiveToColor);
        EffectDraws::Blit(target, destination, selectiveCcMaterial);
        EffectDraws::ReleaseTemporary(target);
    }
}

namespace
{
using C = ColorCorrectionCurves;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

Managed::Class* const s_ColorCorrectionCurves =
    Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "ColorCorrectionCurves")
        .Parent<PostEffectsBase>()
        .Field<&C::redChannel>("redChannel")
        .Field<&C::greenChannel>("greenChannel")
        .Field<&C::blueChannel>("blueChannel")
        .Field<&C::useDepthCorrection>("useDepthCorrection")
        .Field<&C::zCurve>("zCurve")
        .Field<&C::depthRedChannel>("depthRedChannel")
        .Field<&C::depthGreenChannel>("depthGreenChannel")
        .Field<&C::depthBlueChannel>("depthBlueChannel")
        .Field<&C::ccMaterial>("ccMaterial", Managed::kFieldPrivate)
        .Field<&C::ccDepthMaterial>("ccDepthMaterial", Managed::kFieldPrivate)
        .Field<&C::selectiveCcMaterial>("selectiveCcMaterial", Managed::kFieldPrivate)
        .Field<&C::rgbChannelTex>("rgbChannelTex", Managed::kFieldPrivate)
        .Field<&C::rgbDepthChannelTex>("rgbDepthChannelTex", Managed::kFieldPrivate)
        .Field<&C::zCurveTex>("zCurveTex", Managed::kFieldPrivate)
        .Field<&C::saturation>("saturation")
        .Field<&C::selectiveCc>("selectiveCc")
        .Field<&C::selectiveFromColor>("selectiveFromColor")
        .Field<&C::selectiveToColor>("selectiveToColor")
        .Field<&C::mode>("mode")
        .Field<&C::updateTextures>("updateTextures")
        .Field<&C::colorCorrectionCurvesShader>("colorCorrectionCurvesShader")
        .Field<&C::simpleColorCorrectionCurvesShader>("simpleColorCorrectionCurvesShader")
        .Field<&C::colorCorrectionSelectiveShader>("colorCorrectionSelectiveShader")
        .Field<&C::updateTexturesOnStartup>("updateTexturesOnStartup", Managed::kFieldPrivate)
        .Method<&C::Awake>("Awake", kVirtual)
        .Method<&C::UpdateParameters>("UpdateParameters", kVirtual)
        .Method<&C::UpdateTextures>("UpdateTextures", kVirtual)
        .Method<&C::OnRenderImage>("OnRenderImage", kVirtual)
        .Constructor<&C::Construct>()
        .Register();

// The straight line from (0, 0) to (1, 1): the channel as it is.
VorlaEngine::AnimationCurve* IdentityCurve()
{
    using VorlaEngine::Keyframe;
    auto* keys = reinterpret_cast<Managed::ArrayOf<Keyframe>*>(Managed::NewArray(Managed::ClassOf<Keyframe>(), 2));
    // The inner tangents set below equal the slope between the keys, (1 - 0) / (1 - 0) = 1, which
    // makes the segment straight. With flat tangents a cubic would ease in and out, giving about
    // 0.156 at 0.25 and shifting the midtones.
    Keyframe::Construct(&(*keys)[0], 0.0f, 0.0f);
    Keyframe::Construct(&(*keys)[1], 1.0f, 1.0f);
    (*keys)[0].m_OutTangent = 1.0f;
    (*keys)[1].m_InTangent = 1.0f;
    auto* curve = reinterpret_cast<VorlaEngine::AnimationCurve*>(
        Managed::NewObject(Managed::ClassOf<VorlaEngine::AnimationCurve>()));
    VorlaEngine::AnimationCurve::Construct(curve, keys);
    return curve;
}

// Registered under its class name for the player's `--scene-effects`, its shaders assigned and every
// curve the identity, so the image keeps its colours until the curves are changed.
VorlaEngine::MonoBehaviour* AddColorCorrectionCurves(VorlaEngine::GameObject& camera)
{
    auto* curves = camera.AddComponent<ColorCorrectionCurves>();
    if (curves != nullptr)
    {
        // All three shaders are assigned although the defaults use only the simple one, so depth
        // correction or the selective step can be switched on later.
        curves->colorCorrectionCurvesShader = MakeSceneShader(EffectNames::kColorCorrectionCurvesShader);
        curves->simpleColorCorrectionCurvesShader = MakeSceneShader(EffectNames::kColorCorrectionCurvesSimpleShader);
        curves->colorCorrectionSelectiveShader = MakeSceneShader(EffectNames::kColorCorrectionSelectiveShader);
        // Each field gets a curve object of its own, so editing one channel leaves the others
        // alone. They are filled in here so that the first rendered frame's bake finds them.
        for (VorlaEngine::AnimationCurve** curve :
             {&curves->redChannel, &curves->greenChannel, &curves->blueChannel, &curves->zCurve,
              &curves->depthRedChannel, &curves->depthGreenChannel, &curves->depthBlueChannel})
        {
            *curve = IdentityCurve();
        }
    }
    return curves;
}

const SceneEffectRegistration s_ColorCorrectionCurvesEntry("ColorCorrectionCurves", &AddColorCorrectionCurves);
} // namespace
} // namespace Game::Scene

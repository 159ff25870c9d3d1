/*
 * Blurs what lies out of focus by writing a blur amount into the source's alpha, blurring smaller
 * copies of the image and combining them with the sharp one. OnRenderImage drives it all: it
 * checks resources, turns the focus settings into depth fractions, takes the work textures, runs
 * the background stage and, if wanted, a foreground stage, then releases the textures. The stages
 * share those textures and the material parameters, which stay set from one draw to the next, so
 * the order of calls matters. AddBokeh draws highlight shapes onto a stage's result.
 */
#include "Game/Scene/Effects/DepthOfField34.h"

#include "Game/Scene/Effects/EffectDraws.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectSupport.h"
#include "Game/Scene/Effects/EffectTextures.h"
#include "Game/Scene/Effects/Quads.h"
#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Mesh.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <cmath>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::RenderTexture;
using VorlaEngine::Vector3;
using VorlaEngine::Vector4;

namespace
{
// Added to the camera's depthTextureMode in OnEnable.
constexpr int32_t kDepthFlag = 1;
constexpr auto kHalfFormat = VorlaEngine::RenderTextureFormat(2);

Managed::String* Name(const char* text)
{
    return Managed::NewString(text);
}

RenderTexture* Take(int32_t width, int32_t height)
{
    return EffectDraws::TakeTemporary(width, height, 0);
}

void Bilinear(RenderTexture* texture)
{
    texture->set_filterMode(VorlaEngine::FilterMode::Bilinear);
}

// Takes the pointer by reference so that the member itself becomes null. A texture that was not
// taken for this image, or was already released, is passed over.
void ReleaseIfAny(RenderTexture*& texture)
{
    if (Object::op_Implicit(texture))
    {
        EffectDraws::ReleaseTemporary(texture);
    }
    texture = nullptr;
}
} // namespace

// Turns a world distance into a fraction of the clip range by projecting a point straight ahead of
// the camera. With near 1, far 101 and worldDist 51, the point lies 50 ahead and the result is 50
// / 100 = 0.5.
float FocalDistanceOf(VorlaEngine::Camera* camera, float worldDist)
{
    VorlaEngine::Transform* transform = camera->get_transform();
    const float near = camera->get_nearClipPlane();
    const Vector3 point = transform->get_position() + transform->get_forward() * (worldDist - near);
    return camera->WorldToViewportPoint(point).z / (camera->get_farClipPlane() - near);
}

// The pass of dofMaterial that Downsample draws with. Both values need static storage because the
// registration below passes their addresses as managed static fields.
int32_t DepthOfField34::SMOOTH_DOWNSAMPLE_PASS = 6;
float DepthOfField34::BOKEH_EXTRA_BLUR = 2.0f;

void DepthOfField34::Construct(DepthOfField34* self)
{
    // The base runs first, so the defaults below win over anything it sets. OnRenderImage
    // recomputes widthOverHeight, oneOverBaseSize and the private focal values for each image it
    // processes, so their defaults only fill the time before that.
    PostEffectsBase::Construct(self);
    self->quality = int32_t(Dof34QualitySetting::OnlyBackground);
    self->resolution = int32_t(DofResolution::Low);
    self->simpleTweakMode = true;
    self->focalPoint = 1.0f;
    self->smoothness = 0.5f;
    self->focalZStartCurve = 1.0f;
    self->focalZEndCurve = 1.0f;
    self->focalStartCurve = 2.0f;
    self->focalEndCurve = 2.0f;
    self->focalDistance01 = 0.1f;
    self->bluriness = int32_t(DofBlurriness::High);
    self->maxBlurSpread = 1.75f;
    self->foregroundBlurExtrude = 1.15f;
    self->bokehDestination = int32_t(BokehDestination::Background);
    self->widthOverHeight = 1.25f;
    self->oneOverBaseSize = 1.0f / 512.0f;
    self->bokehSupport = true;
    self->bokehScale = 2.4f;
    self->bokehIntensity = 0.15f;
    self->bokehThreshholdContrast = 0.1f;
    self->bokehThreshholdLuminance = 0.55f;
    self->bokehDownsample = 1;
}

void DepthOfField34::CreateMaterials()
{
    dofBlurMaterial = CheckShaderAndCreateMaterial(dofBlurShader, dofBlurMaterial);
    dofMaterial = CheckShaderAndCreateMaterial(dofShader, dofMaterial);
    // Worked out again on each call, so it follows a bokehShader that is assigned or removed
    // later.
    bokehSupport = Object::op_Implicit(bokehShader) && bokehShader->get_isSupported();
    // The bokeh material is made only while bokeh is on. If bokeh is switched on later, the
    // CheckResources call of the next image makes it.
    if (bokeh && bokehSupport && Object::op_Implicit(bokehShader))
    {
        bokehMaterial = CheckShaderAndCreateMaterial(bokehShader, bokehMaterial);
    }
}

bool DepthOfField34::CheckResources()
{
    // isSupported is read only after both calls, so the result reflects the support check and the
    // material creation alike.
    CheckSupport(true);
    CreateMaterials();
    if (!isSupported)
    {
        ReportAutoDisable();
    }
    return isSupported;
}

void DepthOfField34::OnEnable()
{
    VorlaEngine::Camera* camera = GetComponent<VorlaEngine::Camera>();
    if (Object::op_Implicit(camera))
    {
        // The flag is or-ed in so that depth modes already requested on this camera stay set.
        camera->set_depthTextureMode(
            VorlaEngine::DepthTextureMode(int32_t(camera->get_depthTextureMode()) | kDepthFlag));
    }
}

void DepthOfField34::OnDisable()
{
    Quads::Cleanup();
}

float DepthOfField34::FocalDistance01(float worldDist)
{
    return FocalDistanceOf(GetComponent<VorlaEngine::Camera>(), worldDist);
}

int32_t DepthOfField34::GetDividerBasedOnQuality()
{
    return resolution == int32_t(DofResolution::Medium) || resolution == int32_t(DofResolution::Low) ? 2 : 1;
}

// Gives the divider of the low-resolution texture from that of the medium one. High goes from 1 to
// 2, Medium stays at 2 and Low goes from 2 to 4. An image 1920 wide thus gets medium and low
// textures of 1920 and 960, 960 and 960, or 960 and 480.
int32_t DepthOfField34::GetLowResolutionDividerBasedOnQuality(int32_t baseDivider)
{
    int32_t divider = baseDivider;
    if (resolution == int32_t(DofResolution::High))
    {
        divider *= 2;
    }
    if (resolution == int32_t(DofResolution::Low))
    {
        divider *= 2;
    }
    return divider;
}

void DepthOfField34::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    // A missing shader switches the effect off but leaves it supported, with no material to draw with.
    if (!CheckResources() || !Object::op_Implicit(dofMaterial) || !Object::op_Implicit(dofBlurMaterial))
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    // In simple mode the curve is smoothness times the focal distance and is inverted below, so a
    // smoothness of 0 would divide by zero. Written as a negated comparison, the test also
    // replaces a NaN.
    if (!(smoothness >= 0.1f))
    {
        smoothness = 0.1f;
    }
    // Clears the field itself when the shader is not supported. AllocateTextures reads the same
    // field, so it then takes no bokeh textures.
    if (bokeh)
    {
        bokeh = bokehSupport;
    }
    const float bokehBlurAmplifier = bokeh ? BOKEH_EXTRA_BLUR : 1.0f;
    const bool blurForeground = quality > int32_t(Dof34QualitySetting::OnlyBackground);
    // bokehDestination is a set of bits, so background and foreground can be chosen together.
    const bool withBackgroundBokeh = bokeh && (bokehDestination & int32_t(BokehDestination::Background)) != 0;
    const bool withForegroundBokeh = bokeh && (bokehDestination & int32_t(BokehDestination::Foreground)) != 0;

    VorlaEngine::Camera* camera = GetComponent<VorlaEngine::Camera>();
    // A flat camera's depth holds no distances to focus by (its sprites write none): everything would
    // count as background and blur.
    if (ProjectsFlat(camera))
    {
        EffectDraws::Copy(source, destination);
        return;
    }
    const float near = camera->get_nearClipPlane();
    const float far = camera->get_farClipPlane();
    // Brings the size to the same 0 to 1 scale over the clip range as the focal distance.
    const float focalSize01 = focalSize / (far - near);
    if (Object::op_Implicit(objectFocus))
    {
        // The far plane alone, unlike FocalDistance01.
        focalDistance01 = camera->WorldToViewportPoint(objectFocus->get_position()).z / far;
    }
    else
    {
        focalDistance01 = FocalDistance01(simpleTweakMode ? focalPoint : focalZDistance);
    }
    if (simpleTweakMode)
    {
        // Simple mode derives one curve from the focal distance and uses it on both sides of the
        // focus; the other mode takes the two curves as they were set.
        focalStartCurve = focalDistance01 * smoothness;
        focalEndCurve = focalStartCurve;
    }
    else
    {
        focalStartCurve = focalZStartCurve;
        focalEndCurve = focalZEndCurve;
    }
    const bool foreground = blurForeground && focalPoint > near + VorlaEngine::Mathf::Epsilon;

    // Blur and AddBokeh read these two members, so they are set before the first of those calls.
    // The casts keep the ratio from being an integer division: 1920 x 1080 gives about 1.78, not
    // 1.
    widthOverHeight = float(source->get_width()) / float(source->get_height());
    oneOverBaseSize = 1.0f / 512.0f;

    dofMaterial->SetFloat(Name(EffectNames::kForegroundBlurExtrude), foregroundBlurExtrude);
    // In simple mode the shader gets the reciprocal of the curve: a focal distance of 0.1 and
    // smoothness of 0.5 make 0.05, passed as 20. Otherwise the curve goes through unchanged.
    const float curveX = simpleTweakMode ? 1.0f / focalStartCurve : focalStartCurve;
    const float curveY = simpleTweakMode ? 1.0f / focalEndCurve : focalEndCurve;
    dofMaterial->SetVector(Name(EffectNames::kCurveParams),
                           Vector4(curveX, curveY, focalSize01 * 0.5f, focalDistance01));
    // Holds for the in-place pass below only. Each Downsample overwrites it with the size of its
    // own target, and later dofMaterial passes see that value.
    dofMaterial->SetVector(Name(EffectNames::kInvRenderTargetSize),
                           Vector4(1.0f / float(source->get_width()), 1.0f / float(source->get_height()), 0.0f, 0.0f));

    const int32_t divider = GetDividerBasedOnQuality();
    const int32_t lowTexDivider = GetLowResolutionDividerBasedOnQuality(divider);
    // The early returns all lie above this point. A new one further down would have to call
    // ReleaseTextures first.
    AllocateTextures(foreground, source, divider, lowTexDivider);

    // The blur amount goes into the source's alpha.
    EffectDraws::BlitInPlace(source, dofMaterial, 3);
    // Reads the source only once its alpha holds the blur amount; any earlier and the smaller copy
    // would be made from the unprepared alpha.
    Downsample(source, mediumRezWorkTexture);
    // Source and target may be the same texture because Blur goes through a temporary of its own.
    Blur(mediumRezWorkTexture, mediumRezWorkTexture, int32_t(DofBlurriness::Low), 4, maxBlurSpread);

    if (withBackgroundBokeh)
    {
        dofMaterial->SetVector(Name(EffectNames::kThreshhold),
                               Vector4(bokehThreshholdContrast, bokehThreshholdLuminance, 0.95f, 0.0f));
        // Picks the highlights out into bokehSource2, where they wait until AddBokeh draws them
        // over the finished blur.
        EffectDraws::Blit(mediumRezWorkTexture, bokehSource2, dofMaterial, 11);
        EffectDraws::Copy(mediumRezWorkTexture, lowRezWorkTexture);
        // The spread is doubled while bokeh is on: the default 1.75 times BOKEH_EXTRA_BLUR gives
        // 3.5.
        Blur(lowRezWorkTexture, lowRezWorkTexture, bluriness, 0, maxBlurSpread * bokehBlurAmplifier);
    }
    else
    {
        Downsample(mediumRezWorkTexture, lowRezWorkTexture);
        Blur(lowRezWorkTexture, lowRezWorkTexture, bluriness, 0, maxBlurSpread);
    }

    dofBlurMaterial->SetTexture(Name(EffectNames::kTapLow), lowRezWorkTexture);
    dofBlurMaterial->SetTexture(Name(EffectNames::kTapMedium), mediumRezWorkTexture);
    // There is no source texture because the pass works from the two blurred textures set just
    // above.
    EffectDraws::Blit(nullptr, finalDefocus, dofBlurMaterial, 3);
    if (withBackgroundBokeh)
    {
        // Goes into finalDefocus before the combine below, so the highlights are part of the
        // blurred layer and not laid over the finished image.
        AddBokeh(bokehSource2, bokehSource, finalDefocus);
    }

    dofMaterial->SetTexture(Name(EffectNames::kTapLowBackground), finalDefocus);
    dofMaterial->SetTexture(Name(EffectNames::kTapMedium), mediumRezWorkTexture);
    // Without a foreground stage this draw is the final image. With one, the result is kept in
    // foregroundTexture, the next stage's input, and destination is written further down.
    // visualize swaps in another pass of the same material.
    EffectDraws::Blit(source, foreground ? foregroundTexture : destination, dofMaterial, visualize ? 2 : 0);

    if (foreground)
    {
        // Overwrites source with the background result, so from here on it no longer holds the
        // incoming image.
        EffectDraws::Blit(foregroundTexture, source, dofMaterial, 5);
        Downsample(source, mediumRezWorkTexture);
        BlurFg(mediumRezWorkTexture, mediumRezWorkTexture, int32_t(DofBlurriness::Low), 2, maxBlurSpread);
        if (withForegroundBokeh)
        {
            // The foreground uses half the contrast threshold, 0.05 for the default 0.1.
            // bokehSource2 is reused below, which is possible because the background highlights
            // have been drawn by now.
            dofMaterial->SetVector(Name(EffectNames::kThreshhold),
                                   Vector4(bokehThreshholdContrast * 0.5f, bokehThreshholdLuminance, 0.0f, 0.0f));
            EffectDraws::Blit(mediumRezWorkTexture, bokehSource2, dofMaterial, 11);
            EffectDraws::Copy(mediumRezWorkTexture, lowRezWorkTexture);
            BlurFg(lowRezWorkTexture, lowRezWorkTexture, bluriness, 1, maxBlurSpread * bokehBlurAmplifier);
        }
        else
        {
            // Without highlights the reduction and the blur are one step: Blur's temporary has the
            // size of its target, so its first blit already shrinks the image.
            BlurFg(mediumRezWorkTexture, lowRezWorkTexture, bluriness, 1, maxBlurSpread);
        }
        // finalDefocus is free again, since the background stage has finished reading it.
        EffectDraws::Copy(lowRezWorkTexture, finalDefocus);
        dofMaterial->SetTexture(Name(EffectNames::kTapLowForeground), finalDefocus);
        EffectDraws::Blit(source, destination, dofMaterial, visualize ? 1 : 4);
        if (withForegroundBokeh)
        {
            // Has to follow the blit above, which would otherwise draw over the highlights.
            AddBokeh(bokehSource2, bokehSource, destination);
        }
    }
    // Comes after the last draw, since any of the draws above may still read these textures.
    ReleaseTextures();
}

// Iterations choose the filter: up to 1 gives a vertical and a horizontal blit, 2 gives the four
// of BlurHex, and more than 2 adds the vertical and horizontal pair after those, six in all.
// Higher counts change nothing further.
void DepthOfField34::Blur(RenderTexture* from, RenderTexture* to, int32_t iterations, int32_t blurPass, float spread)
{
    RenderTexture* tmp = Take(to->get_width(), to->get_height());
    Managed::String* offsets = Name(EffectNames::kParameter);
    if (iterations <= 1)
    {
        dofBlurMaterial->SetVector(offsets, Vector4(0.0f, spread * oneOverBaseSize, 0.0f, 0.0f));
        EffectDraws::Blit(from, tmp, dofBlurMaterial, blurPass);
        // Dividing by the aspect ratio makes the horizontal reach match the vertical one on
        // screen. At 1920 x 1080 with a spread of 1.75, the vertical offset is 1.75 / 512 of the
        // height, about 3.7 pixels, and the horizontal one comes to the same 3.7 pixels of the
        // width.
        dofBlurMaterial->SetVector(offsets, Vector4(spread / widthOverHeight * oneOverBaseSize, 0.0f, 0.0f, 0.0f));
        EffectDraws::Blit(tmp, to, dofBlurMaterial, blurPass);
    }
    else
    {
        BlurHex(from, to, blurPass, spread, tmp);
        if (iterations > 2)
        {
            dofBlurMaterial->SetVector(offsets, Vector4(0.0f, spread * oneOverBaseSize, 0.0f, 0.0f));
            EffectDraws::Blit(to, tmp, dofBlurMaterial, blurPass);
            dofBlurMaterial->SetVector(offsets, Vector4(spread / widthOverHeight * oneOverBaseSize, 0.0f, 0.0f, 0.0f));
            EffectDraws::Blit(tmp, to, dofBlurMaterial, blurPass);
        }
    }
    EffectDraws::ReleaseTemporary(tmp);
}

// The foreground passes also read their input through a second texture property, which has to be
// set before the shared Blur starts drawing.
void DepthOfField34::BlurFg(RenderTexture* from, RenderTexture* to, int32_t iterations, int32_t blurPass, float spread)
{
    dofBlurMaterial->SetTexture(Name(EffectNames::kTapForeground), from);
    Blur(from, to, iterations, blurPass, spread);
}

// Blurs along four directions in turn: vertical, horizontal and the two diagonals. The blits
// alternate between tmp and to, and their even number leaves the result in to. The caller owns
// tmp, which must be neither from nor to.
void DepthOfField34::BlurHex(RenderTexture* from, RenderTexture* to, int32_t blurPass, float spread, RenderTexture* tmp)
{
    Managed::String* offsets = Name(EffectNames::kParameter);
    const float u = spread * oneOverBaseSize;
    const float h = spread / widthOverHeight * oneOverBaseSize;
    dofBlurMaterial->SetVector(offsets, Vector4(0.0f, u, 0.0f, 0.0f));
    EffectDraws::Blit(from, tmp, dofBlurMaterial, blurPass);
    dofBlurMaterial->SetVector(offsets, Vector4(h, 0.0f, 0.0f, 0.0f));
    EffectDraws::Blit(tmp, to, dofBlurMaterial, blurPass);
    dofBlurMaterial->SetVector(offsets, Vector4(h, u, 0.0f, 0.0f));
    EffectDraws::Blit(to, tmp, dofBlurMaterial, blurPass);
    dofBlurMaterial->SetVector(offsets, Vector4(h, -u, 0.0f, 0.0f));
    EffectDraws::Blit(tmp, to, dofBlurMaterial, blurPass);
}

// The texel size is that of the target, not of the texture being read.
void DepthOfField34::Downsample(RenderTexture* from, RenderTexture* to)
{
    dofMaterial->SetVector(Name(EffectNames::kInvRenderTargetSize),
                           Vector4(1.0f / float(to->get_width()), 1.0f / float(to->get_height()), 0.0f, 0.0f));
    EffectDraws::Blit(from, to, dofMaterial, SMOOTH_DOWNSAMPLE_PASS);
}

void DepthOfField34::AddBokeh(RenderTexture* bokehInfo, RenderTexture* tempTex, RenderTexture* finalTarget)
{
    // The material is missing when bokeh is off or its shader could not be used; the image then
    // simply goes without highlights.
    if (!Object::op_Implicit(bokehMaterial))
    {
        return;
    }
    Managed::ArrayOf<VorlaEngine::Mesh*>* meshes = Quads::GetMeshes(tempTex->get_width(), tempTex->get_height());
    // Clear works on the active target, so tempTex is made active first. It starts transparent,
    // leaving only the shapes drawn below to reach finalTarget.
    RenderTexture::set_active(tempTex);
    VorlaEngine::GL::Clear(false, true, VorlaEngine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    VorlaEngine::GL::PushMatrix();
    // The identity keeps any earlier transform from moving the quads. The push and pop around the
    // drawing give the previous matrix back and have to stay paired.
    VorlaEngine::GL::LoadIdentity();
    // Point filtering makes a lookup return one highlight pixel instead of a mix of neighbours.
    // Bilinear is put back at the end because the blit that refills this texture is not the only
    // user of its settings.
    bokehInfo->set_filterMode(VorlaEngine::FilterMode::Point);
    // One pixel of bokehInfo in the -1 to 1 range, plus the configured size. For 480 x 270 and the
    // defaults that is 2 / 480 + 2.4 * 1.75 * 2 / 512, about 0.0206. The vertical scale is
    // multiplied by the aspect ratio, giving about 0.0366, so the shape covers about 4.9 pixels
    // either way.
    const float scale =
        2.0f / float(bokehInfo->get_width()) + bokehScale * maxBlurSpread * BOKEH_EXTRA_BLUR * oneOverBaseSize;
    const float aspect = float(bokehInfo->get_width()) / float(bokehInfo->get_height());
    bokehMaterial->SetTexture(Name(EffectNames::kSource), bokehInfo);
    bokehMaterial->SetTexture(Name(EffectNames::kMainTex), bokehTexture);
    bokehMaterial->SetVector(Name(EffectNames::kArScale), Vector4(scale, scale * aspect, 0.5f, 0.5f * aspect));
    bokehMaterial->SetFloat(Name(EffectNames::kIntensity), bokehIntensity);
    // Selecting the pass comes after the properties are set, so that the draws use the values
    // above.
    bokehMaterial->SetPass(0);
    // The mesh array may be null, and so may single entries in it, so both are tested.
    for (int32_t i = 0; meshes != nullptr && i < meshes->Length(); ++i)
    {
        if (Object::op_Implicit((*meshes)[i]))
        {
            EffectDraws::DrawMesh((*meshes)[i], bokehMaterial, 0);
        }
    }
    VorlaEngine::GL::PopMatrix();
    // finalTarget already holds a finished image, so the shapes are composed onto it and not
    // written in its place.
    EffectDraws::Blit(tempTex, finalTarget, dofMaterial, 8);
    bokehInfo->set_filterMode(VorlaEngine::FilterMode::Bilinear);
}

void DepthOfField34::ReleaseTextures()
{
    ReleaseIfAny(foregroundTexture);
    ReleaseIfAny(finalDefocus);
    ReleaseIfAny(mediumRezWorkTexture);
    ReleaseIfAny(lowRezWorkTexture);
    ReleaseIfAny(bokehSource);
    ReleaseIfAny(bokehSource2);
}

void DepthOfField34::AllocateTextures(bool blurForeground, RenderTexture* source, int32_t divider,
                                      int32_t lowTexDivider)
{
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    // Null when there is no foreground stage, which ReleaseTextures and the filter setting below
    // both allow for.
    foregroundTexture = blurForeground ? Take(w, h) : nullptr;
    mediumRezWorkTexture = Take(w / divider, h / divider);
    finalDefocus = Take(w / divider, h / divider);
    lowRezWorkTexture = Take(w / lowTexDivider, h / lowTexDivider);
    bokehSource = nullptr;
    bokehSource2 = nullptr;
    if (bokeh)
    {
        // The highlight textures are reduced from the low-resolution size: at Low, 1920 / (2 * 2 *
        // 1) gives a width of 480.
        const int32_t bokehDivider = lowTexDivider * bokehDownsample;
        bokehSource = EffectDraws::TakeBilinearTemporary(w / bokehDivider, h / bokehDivider, kHalfFormat);
        bokehSource2 = EffectDraws::TakeBilinearTemporary(w / bokehDivider, h / bokehDivider, kHalfFormat);
        // A temporary texture can come with old contents, so it is cleared before use.
        RenderTexture::set_active(bokehSource2);
        VorlaEngine::GL::Clear(false, true, VorlaEngine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    }
    // The source is included because the smaller copies are made by sampling it between pixels.
    Bilinear(source);
    Bilinear(finalDefocus);
    Bilinear(mediumRezWorkTexture);
    Bilinear(lowRezWorkTexture);
    if (Object::op_Implicit(foregroundTexture))
    {
        Bilinear(foregroundTexture);
    }
}

namespace
{
using D = DepthOfField34;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

// focalStartCurve, focalEndCurve and focalDistance01 are private to scripts because OnRenderImage
// overwrites them; focalZStartCurve, focalZEndCurve and focalZDistance are the settings behind
// them when simpleTweakMode is off.
Managed::Class* const s_DepthOfField34 =
    Managed::ClassBuilder<D>(kGameImage, "Game.Scene", "DepthOfField34")
        .Parent<PostEffectsBase>()
        .StaticField<int32_t>("SMOOTH_DOWNSAMPLE_PASS", &D::SMOOTH_DOWNSAMPLE_PASS)
        .StaticField<float>("BOKEH_EXTRA_BLUR", &D::BOKEH_EXTRA_BLUR)
        .Field<&D::quality>("quality")
        .Field<&D::resolution>("resolution")
        .Field<&D::simpleTweakMode>("simpleTweakMode")
        .Field<&D::focalPoint>("focalPoint")
        .Field<&D::smoothness>("smoothness")
        .Field<&D::focalZDistance>("focalZDistance")
        .Field<&D::focalZStartCurve>("focalZStartCurve")
        .Field<&D::focalZEndCurve>("focalZEndCurve")
        .Field<&D::focalStartCurve>("focalStartCurve", Managed::kFieldPrivate)
        .Field<&D::focalEndCurve>("focalEndCurve", Managed::kFieldPrivate)
        .Field<&D::focalDistance01>("focalDistance01", Managed::kFieldPrivate)
        .Field<&D::objectFocus>("objectFocus")
        .Field<&D::focalSize>("focalSize")
        .Field<&D::bluriness>("bluriness")
        .Field<&D::maxBlurSpread>("maxBlurSpread")
        .Field<&D::foregroundBlurExtrude>("foregroundBlurExtrude")
        .Field<&D::dofBlurShader>("dofBlurShader")
        .Field<&D::dofShader>("dofShader")
        .Field<&D::bokehShader>("bokehShader")
        .Field<&D::dofBlurMaterial>("dofBlurMaterial", Managed::kFieldPrivate)
        .Field<&D::dofMaterial>("dofMaterial", Managed::kFieldPrivate)
        .Field<&D::bokehMaterial>("bokehMaterial", Managed::kFieldPrivate)
        .Field<&D::visualize>("visualize")
        .Field<&D::bokehDestination>("bokehDestination")
        .Field<&D::widthOverHeight>("widthOverHeight", Managed::kFieldPrivate)
        .Field<&D::oneOverBaseSize>("oneOverBaseSize", Managed::kFieldPrivate)
        .Field<&D::bokeh>("bokeh")
        .Field<&D::bokehSupport>("bokehSupport")
        .Field<&D::bokehTexture>("bokehTexture")
        .Field<&D::bokehScale>("bokehScale")
        .Field<&D::bokehIntensity>("bokehIntensity")
        .Field<&D::bokehThreshholdContrast>("bokehThreshholdContrast")
        .Field<&D::bokehThreshholdLuminance>("bokehThreshholdLuminance")
        .Field<&D::bokehDownsample>("bokehDownsample")
        .Field<&D::foregroundTexture>("foregroundTexture", Managed::kFieldPrivate)
        .Field<&D::mediumRezWorkTexture>("mediumRezWorkTexture", Managed::kFieldPrivate)
        .Field<&D::finalDefocus>("finalDefocus", Managed::kFieldPrivate)
        .Field<&D::lowRezWorkTexture>("lowRezWorkTexture", Managed::kFieldPrivate)
        .Field<&D::bokehSource>("bokehSource", Managed::kFieldPrivate)
        .Field<&D::bokehSource2>("bokehSource2", Managed::kFieldPrivate)
        .Method<&D::CreateMaterials>("CreateMaterials", kVirtual)
        .Method<&D::OnDisable>("OnDisable", kVirtual)
        .Method<&D::FocalDistance01>("FocalDistance01", kVirtual)
        .Method<&D::GetDividerBasedOnQuality>("GetDividerBasedOnQuality", kVirtual)
        .Method<&D::GetLowResolutionDividerBasedOnQuality>("GetLowResolutionDividerBasedOnQuality", kVirtual)
        .Method<&D::OnRenderImage>("OnRenderImage", kVirtual)
        .Method<&D::Blur>("Blur", kVirtual)
        .Method<&D::BlurFg>("BlurFg", kVirtual)
        .Method<&D::BlurHex>("BlurHex", kVirtual)
        .Method<&D::Downsample>("Downsample", kVirtual)
        .Method<&D::AddBokeh>("AddBokeh", kVirtual)
        .Method<&D::ReleaseTextures>("ReleaseTextures", kVirtual)
        .Method<&D::AllocateTextures>("AllocateTextures", kVirtual)
        .Constructor<&D::Construct>()
        .Register();

// Registered under its class name for the player's `--scene-effects`, its shaders and shape assigned.
VorlaEngine::MonoBehaviour* AddDepthOfField34(VorlaEngine::GameObject& camera)
{
    auto* dof = camera.AddComponent<DepthOfField34>();
    if (dof != nullptr)
    {
        // OnRenderImage only copies the image while either of the first two shaders yields no
        // material. The bokeh shader and texture are for highlights alone.
        dof->dofShader = MakeSceneShader(EffectNames::kDepthOfFieldShader);
        dof->dofBlurShader = MakeSceneShader(EffectNames::kDepthOfFieldBlurShader);
        dof->bokehShader = MakeSceneShader(EffectNames::kBokehShader);
        dof->bokehTexture = MakeBokehShapeTexture();
    }
    return dof;
}

const SceneEffectRegistration s_DepthOfField34Entry("DepthOfField34", &AddDepthOfField34);
} // namespace
} // namespace Game::Scene

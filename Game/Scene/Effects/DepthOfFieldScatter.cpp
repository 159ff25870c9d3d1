/*
 * Blurs the camera image by distance from a focal plane, either with a disc filter or by drawing
 * extra splats from points collected in a GPU buffer. For each frame OnRenderImage checks
 * resources, clamps the settings, uploads the focus parameters and hands over to one of the blur
 * paths, and each path starts from a WriteCoc pass drawn into the source itself. The paths
 * communicate through shared material properties and internalBlurWidth, so a vector or texture has
 * to be set just before the blit that reads it. Materials and compute buffers are made on demand
 * by CheckResources and dropped in OnDisable. The end of the file registers the class and a
 * factory that supplies its shaders.
 */
#include "Game/Scene/Effects/DepthOfFieldScatter.h"

#include "Game/Scene/Effects/DepthOfField34.h"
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
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/ComputeBuffer.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/Vector4.h"

#include <algorithm>

namespace Game::Scene
{
using VorlaEngine::ComputeBuffer;
using VorlaEngine::Object;
using VorlaEngine::RenderTexture;
using VorlaEngine::Vector4;

namespace
{
constexpr int32_t kDepthFlag = 1;
// Slot 0 is taken by the colour target of the blit, and random write targets share slot numbering
// with render targets, so the point buffer goes to slot 1.
constexpr int32_t kRandomWriteIndex = 1;
constexpr int32_t kPointTopology = int32_t(VorlaEngine::MeshTopology::Points);

Managed::String* Name(const char* text)
{
    return Managed::NewString(text);
}

// Borrows a temporary target with the format of another texture, but not its size. The clamp
// matters because callers halve sizes with integer division: a source 1 pixel wide gives 1 / 2 =
// 0, which is raised to 1. The caller has to give the target back with ReleaseTemporary.
RenderTexture* Take(int32_t width, int32_t height, RenderTexture* like)
{
    return EffectDraws::TakeBilinearTemporary(std::max(width, 1), std::max(height, 1), like->get_format());
}

// Allocation and construction are separate steps for managed objects, so the constructor is called
// explicitly before the buffer is handed out. The stride is in bytes. The GPU memory stays with
// the caller until Release.
ComputeBuffer* NewBuffer(int32_t count, int32_t stride, VorlaEngine::ComputeBufferType type)
{
    auto* buffer = reinterpret_cast<ComputeBuffer*>(Managed::NewObject(Managed::ClassOf<ComputeBuffer>()));
    ComputeBuffer::Construct(buffer, count, stride, type);
    return buffer;
}
} // namespace

void DepthOfFieldScatter::Construct(DepthOfFieldScatter* self)
{
    PostEffectsBase::Construct(self);
    self->focalLength = 10.0f;
    self->focalSize = 0.05f;
    self->aperture = 11.5f;
    self->maxBlurSize = 2.0f;
    // With this default CheckResources skips the splat material and the compute buffers; they are
    // created once the type is switched to DX11.
    self->blurType = DiscBlur;
    self->blurSampleCount = High;
    self->foregroundOverlap = 1.0f;
    self->dx11BokehThreshhold = 0.5f;
    self->dx11SpawnHeuristic = 0.0875f;
    self->dx11BokehScale = 1.2f;
    self->dx11BokehIntensity = 2.5f;
    // This and internalBlurWidth are working values that OnRenderImage overwrites before any pass
    // uses them.
    self->focalDistance01 = 10.0f;
    self->internalBlurWidth = 1.0f;
}

// Called for every rendered frame, so each step must tolerate being repeated. The splat material
// is requested only when DX11 is both supported and selected; while it is missing, OnRenderImage
// falls back to BlurOnDisc.
bool DepthOfFieldScatter::CheckResources()
{
    CheckSupport(true);
    dofHdrMaterial = CheckShaderAndCreateMaterial(dofHdrShader, dofHdrMaterial);
    if (supportDX11 && blurType == DX11)
    {
        dx11bokehMaterial = CheckShaderAndCreateMaterial(dx11BokehShader, dx11bokehMaterial);
        CreateComputeResources();
    }
    if (!isSupported)
    {
        ReportAutoDisable();
    }
    return isSupported;
}

void DepthOfFieldScatter::OnEnable()
{
    VorlaEngine::Camera* camera = GetComponent<VorlaEngine::Camera>();
    if (Object::op_Implicit(camera))
    {
        // The flag is ORed in so that modes requested by other effects survive: a mode of 2
        // becomes 3, not 1.
        camera->set_depthTextureMode(
            VorlaEngine::DepthTextureMode(int32_t(camera->get_depthTextureMode()) | kDepthFlag));
    }
}

// Clears every handle after destroying it, so that a later CheckResources starts from null and
// builds new resources instead of reusing dead ones.
void DepthOfFieldScatter::OnDisable()
{
    ReleaseComputeResources();
    DestroyEffectObject(dofHdrMaterial);
    dofHdrMaterial = nullptr;
    DestroyEffectObject(dx11bokehMaterial);
    dx11bokehMaterial = nullptr;
}

// Can be called repeatedly, or before anything was created. Setting the fields to null is what
// lets CreateComputeResources allocate again.
void DepthOfFieldScatter::ReleaseComputeResources()
{
    if (cbDrawArgs != nullptr)
    {
        cbDrawArgs->Release();
    }
    cbDrawArgs = nullptr;
    if (cbPoints != nullptr)
    {
        cbPoints->Release();
    }
    cbPoints = nullptr;
}

void DepthOfFieldScatter::CreateComputeResources()
{
    if (cbDrawArgs == nullptr)
    {
        // One element of 16 bytes holds the four 32-bit arguments of an indirect draw: vertex
        // count, instance count, first vertex and first instance. The vertex count starts at 0 and
        // DrawSplats fills it in; the instance count stays 1.
        cbDrawArgs = NewBuffer(1, 16, VorlaEngine::ComputeBufferType::DrawIndirect);
        auto* args = reinterpret_cast<Managed::ArrayOf<int32_t>*>(Managed::NewArray(Managed::ClassOf<int32_t>(), 4));
        (*args)[0] = 0;
        (*args)[1] = 1;
        (*args)[2] = 0;
        (*args)[3] = 0;
        cbDrawArgs->SetData(reinterpret_cast<Managed::Array*>(args));
    }
    if (cbPoints == nullptr)
    {
        // An append buffer lets the shader add a varying number of points, up to kPointCount,
        // while the GPU keeps the count.
        cbPoints = NewBuffer(kPointCount, kPointStride, VorlaEngine::ComputeBufferType::Append);
    }
}

float DepthOfFieldScatter::FocalDistance01(float worldDist)
{
    return FocalDistanceOf(GetComponent<VorlaEngine::Camera>(), worldDist);
}

// Draws over fromTo in place. If both nearBlur and fgDilate are set, it first builds a half-size
// foreground texture, blurs it vertically and then horizontally, and feeds it to the in-place
// pass. The scatter paths pass false because they prepare their own foreground texture.
void DepthOfFieldScatter::WriteCoc(RenderTexture* fromTo, bool fgDilate)
{
    // Unbinds the overlap texture of an earlier call, so the passes below do not read a target
    // that was already released.
    dofHdrMaterial->SetTexture(Name(EffectNames::kFgOverlap), nullptr);
    if (!nearBlur || !fgDilate)
    {
        EffectDraws::BlitInPlace(fromTo, dofHdrMaterial, 0);
        return;
    }
    const int32_t w = fromTo->get_width() / 2;
    const int32_t h = fromTo->get_height() / 2;
    Managed::String* offsets = Name(EffectNames::kParameter);
    RenderTexture* t1 = Take(w, h, fromTo);
    EffectDraws::Blit(fromTo, t1, dofHdrMaterial, 4);
    // internalBlurWidth must be final by now. With a width of 2.0 and an overlap of 1.0 the blur
    // offset is 2.0; BlurOnDisc doubles the width first in high resolution, which makes it 4.0
    // here.
    const float f = internalBlurWidth * foregroundOverlap;
    dofHdrMaterial->SetVector(offsets, Vector4(0.0f, f, 0.0f, f));
    RenderTexture* t2 = Take(w, h, fromTo);
    EffectDraws::Blit(t1, t2, dofHdrMaterial, 2);
    EffectDraws::ReleaseTemporary(t1);
    dofHdrMaterial->SetVector(offsets, Vector4(f, 0.0f, 0.0f, f));
    RenderTexture* t3 = Take(w, h, fromTo);
    EffectDraws::Blit(t2, t3, dofHdrMaterial, 2);
    EffectDraws::ReleaseTemporary(t2);
    dofHdrMaterial->SetTexture(Name(EffectNames::kFgOverlap), t3);
    // Tells the engine that drawing onto the existing contents is intended, since pass 13 goes
    // over the image already in fromTo.
    fromTo->MarkRestoreExpected();
    EffectDraws::BlitInPlace(fromTo, dofHdrMaterial, 13);
    EffectDraws::ReleaseTemporary(t3);
}

void DepthOfFieldScatter::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    if (!CheckResources() || !Object::op_Implicit(dofHdrMaterial))
    {
        // The image still has to reach the destination when the effect cannot run, so it is copied
        // through unchanged.
        EffectDraws::Copy(source, destination);
        return;
    }
    // The clamped values are written back to the fields, so an out-of-range setting stays
    // corrected after this frame.
    if (aperture < 0.0f)
    {
        aperture = 0.0f;
    }
    if (maxBlurSize < 0.1f)
    {
        maxBlurSize = 0.1f;
    }
    focalSize = std::clamp(focalSize, 0.0f, 2.0f);
    // Restarting from maxBlurSize each frame is essential: BlurOnDisc doubles this field in high
    // resolution, and without the reset the blur would grow with every frame.
    internalBlurWidth = std::max(maxBlurSize, 0.0f);

    VorlaEngine::Camera* camera = GetComponent<VorlaEngine::Camera>();
    // A focus object takes precedence over focalLength. Its viewport z is a distance in world
    // units, so dividing by the far plane brings it to the depth scale: 25 units with a far plane
    // of 100 gives 0.25.
    focalDistance01 = Object::op_Implicit(focalTransform)
                          ? camera->WorldToViewportPoint(focalTransform->get_position()).z / camera->get_farClipPlane()
                          : FocalDistance01(focalLength);
    dofHdrMaterial->SetVector(Name(EffectNames::kCurveParams),
                              Vector4(1.0f, focalSize, aperture / 10.0f, focalDistance01));

    if (visualizeFocus)
    {
        WriteCoc(source, true);
        EffectDraws::Blit(source, destination, dofHdrMaterial, 16);
    }
    else if (blurType == DX11 && Object::op_Implicit(dx11bokehMaterial))
    {
        if (highResolution)
        {
            ScatterHighResolution(source, destination);
        }
        else
        {
            ScatterLowResolution(source, destination);
        }
    }
    else
    {
        BlurOnDisc(source, destination);
    }
}

// In high resolution one pass goes straight from source to destination. Otherwise the image is
// halved into a, blurred into b, and b is then combined with the full-size source.
void DepthOfFieldScatter::BlurOnDisc(RenderTexture* source, RenderTexture* destination)
{
    source->set_filterMode(VorlaEngine::FilterMode::Bilinear);
    if (highResolution)
    {
        internalBlurWidth *= 2.0f;
    }
    WriteCoc(source, true);
    Managed::String* offsets = Name(EffectNames::kParameter);
    // High and Medium share the pass 17 blur, and other settings use 11. Medium differs from High
    // only in the low-resolution composite below, which takes 18 for High and 12 for the rest.
    const int32_t blurPass = blurSampleCount == High || blurSampleCount == Medium ? 17 : 11;
    if (highResolution)
    {
        dofHdrMaterial->SetVector(offsets, Vector4(0.0f, internalBlurWidth, 0.025f, internalBlurWidth));
        EffectDraws::Blit(source, destination, dofHdrMaterial, blurPass);
        return;
    }
    RenderTexture* a = Take(source->get_width() / 2, source->get_height() / 2, source);
    RenderTexture* b = Take(source->get_width() / 2, source->get_height() / 2, source);
    dofHdrMaterial->SetVector(offsets, Vector4(0.0f, internalBlurWidth, 0.1f, internalBlurWidth));
    EffectDraws::Blit(source, a, dofHdrMaterial, 6);
    EffectDraws::Blit(a, b, dofHdrMaterial, blurPass);
    dofHdrMaterial->SetTexture(Name(EffectNames::kLowRez), b);
    // WriteCoc may have left its released foreground texture bound, so it is cleared before the
    // composite.
    dofHdrMaterial->SetTexture(Name(EffectNames::kFgOverlap), nullptr);
    // Converts the blur width from b's pixels to source pixels, using the measured sizes because
    // halving rounds down. For a source 1920 wide, b is 960, so a width of 2.0 becomes 4.0.
    const float scale = float(source->get_width()) / float(b->get_width()) * internalBlurWidth;
    dofHdrMaterial->SetVector(offsets, Vector4(scale, scale, scale, scale));
    EffectDraws::Blit(source, destination, dofHdrMaterial, blurSampleCount == High ? 18 : 12);
    EffectDraws::ReleaseTemporary(a);
    EffectDraws::ReleaseTemporary(b);
}

// Must run before the blit that collects points. The threshold is clamped only in the uploaded
// vector, leaving the field as set. A null foreground is passed on purpose when nearBlur is off,
// to replace the mask of an earlier frame.
void DepthOfFieldScatter::SetBokehSplats(RenderTexture* bokehSource, RenderTexture* foreground)
{
    dx11bokehMaterial->SetTexture(Name(EffectNames::kSource), bokehSource);
    dx11bokehMaterial->SetFloat(Name(EffectNames::kSpawnHeuristic), dx11SpawnHeuristic);
    dx11bokehMaterial->SetVector(
        Name(EffectNames::kBokehParams),
        Vector4(dx11BokehScale, dx11BokehIntensity, std::clamp(dx11BokehThreshhold, 0.005f, 4.0f), internalBlurWidth));
    dx11bokehMaterial->SetTexture(Name(EffectNames::kFgCocMask), foreground);
}

// Draws the collected points over what target already holds. Call it after
// ClearRandomWriteTargets, since the buffer is read here and cannot stay bound for writing.
void DepthOfFieldScatter::DrawSplats(RenderTexture* target, int32_t pass)
{
    VorlaEngine::Graphics::SetRenderTarget(target);
    // Copies the GPU's point count into the first draw argument, at byte offset 0, so the draw
    // covers exactly the points appended without reading the number back to the CPU.
    EffectDraws::CopyCount(cbPoints, cbDrawArgs, 0);
    dx11bokehMaterial->SetBuffer(Name(EffectNames::kPointBuffer), cbPoints);
    dx11bokehMaterial->SetTexture(Name(EffectNames::kMainTex), dx11BokehTexture);
    dx11bokehMaterial->SetVector(
        Name(EffectNames::kScreen),
        Vector4(1.0f / float(target->get_width()), 1.0f / float(target->get_height()), internalBlurWidth, 0.0f));
    dx11bokehMaterial->SetPass(pass);
    EffectDraws::DrawIndirect(kPointTopology, cbDrawArgs, dx11bokehMaterial, pass);
}

// Works at full size, with half-size helpers lo and lo2 that change roles along the way. It also
// uses source as scratch space, so the input picture is gone once the blur starts.
void DepthOfFieldScatter::ScatterHighResolution(RenderTexture* source, RenderTexture* destination)
{
    internalBlurWidth = std::max(internalBlurWidth, 0.1f);
    const float f = internalBlurWidth * foregroundOverlap;
    const int32_t w = source->get_width();
    const int32_t h = source->get_height();
    Managed::String* offsets = Name(EffectNames::kParameter);
    RenderTexture* d = Take(w, h, source);
    RenderTexture* s2 = Take(w, h, source);
    RenderTexture* lo = Take(w / 2, h / 2, source);
    RenderTexture* lo2 = Take(w / 2, h / 2, source);

    WriteCoc(source, false);
    EffectDraws::Blit(source, lo, dofHdrMaterial, 15);
    dofHdrMaterial->SetVector(offsets, Vector4(0.0f, 1.5f, 0.0f, 1.5f));
    EffectDraws::Blit(lo, lo2, dofHdrMaterial, 19);
    dofHdrMaterial->SetVector(offsets, Vector4(1.5f, 0.0f, 0.0f, 1.5f));
    EffectDraws::Blit(lo2, lo, dofHdrMaterial, 19);
    if (nearBlur)
    {
        // lo2 was only the intermediate of the blur above, so it can now take the foreground. From
        // here until the point-collecting blit, lo and lo2 must both stay untouched because that
        // material samples them.
        EffectDraws::Blit(source, lo2, dofHdrMaterial, 4);
    }
    SetBokehSplats(lo, nearBlur ? lo2 : nullptr);
    EffectDraws::SetRandomWriteTarget(kRandomWriteIndex, cbPoints);
    // Does two jobs: it writes the image to d and, through the random write target, appends the
    // points that DrawSplats draws later.
    EffectDraws::Blit(source, d, dx11bokehMaterial, 0);
    EffectDraws::ClearRandomWriteTargets();
    if (nearBlur)
    {
        dofHdrMaterial->SetVector(offsets, Vector4(0.0f, f, 0.0f, f));
        // lo has been consumed by the blit above and now serves as the intermediate of the
        // foreground blur, whose result is laid into d before the main blur.
        EffectDraws::Blit(lo2, lo, dofHdrMaterial, 2);
        dofHdrMaterial->SetVector(offsets, Vector4(f, 0.0f, 0.0f, f));
        EffectDraws::Blit(lo, lo2, dofHdrMaterial, 2);
        EffectDraws::Blit(lo2, d, dofHdrMaterial, 3);
    }
    EffectDraws::Blit(d, s2, dofHdrMaterial, 20);
    dofHdrMaterial->SetVector(offsets, Vector4(internalBlurWidth, 0.0f, 0.0f, internalBlurWidth));
    // Overwrites source with the horizontally blurred image. The full-resolution result of pass 20
    // must already be in s2, and later steps must not expect the original picture here.
    EffectDraws::Blit(d, source, dofHdrMaterial, 5);
    dofHdrMaterial->SetVector(offsets, Vector4(0.0f, internalBlurWidth, 0.0f, internalBlurWidth));
    EffectDraws::Blit(source, s2, dofHdrMaterial, 21);
    DrawSplats(s2, 2);
    EffectDraws::Copy(s2, destination);
    EffectDraws::ReleaseTemporary(s2);
    EffectDraws::ReleaseTemporary(lo);
    EffectDraws::ReleaseTemporary(lo2);
    EffectDraws::ReleaseTemporary(d);
}

// Blurs at half size and composites onto the full-size source, which is therefore kept intact
// after WriteCoc. A source of 1920 by 1080 gives d, s2 and r 960 by 540, and lo and lo2 480 by
// 270.
void DepthOfFieldScatter::ScatterLowResolution(RenderTexture* source, RenderTexture* destination)
{
    const float f = internalBlurWidth * foregroundOverlap;
    const int32_t w = source->get_width() / 2;
    const int32_t h = source->get_height() / 2;
    Managed::String* offsets = Name(EffectNames::kParameter);
    RenderTexture* d = Take(w, h, source);
    RenderTexture* s2 = Take(w, h, source);
    RenderTexture* lo = Take(w / 2, h / 2, source);
    RenderTexture* lo2 = Take(w / 2, h / 2, source);
    // Stays null when nearBlur is off; the bindings and the release below rely on that.
    RenderTexture* r = nullptr;

    WriteCoc(source, false);
    source->set_filterMode(VorlaEngine::FilterMode::Bilinear);
    EffectDraws::Blit(source, d, dofHdrMaterial, 6);
    EffectDraws::Blit(d, lo, dofHdrMaterial, 15);
    dofHdrMaterial->SetVector(offsets, Vector4(0.0f, 1.5f, 0.0f, 1.5f));
    EffectDraws::Blit(lo, lo2, dofHdrMaterial, 19);
    dofHdrMaterial->SetVector(offsets, Vector4(1.5f, 0.0f, 0.0f, 1.5f));
    EffectDraws::Blit(lo2, lo, dofHdrMaterial, 19);
    if (nearBlur)
    {
        r = Take(w, h, source);
        EffectDraws::Blit(source, r, dofHdrMaterial, 4);
    }
    SetBokehSplats(lo, r);
    EffectDraws::SetRandomWriteTarget(kRandomWriteIndex, cbPoints);
    EffectDraws::Blit(d, s2, dx11bokehMaterial, 0);
    EffectDraws::ClearRandomWriteTargets();
    // The quarter-size targets are finished once the points are collected, so they go back early;
    // r has to live until the final composite.
    EffectDraws::ReleaseTemporary(lo);
    EffectDraws::ReleaseTemporary(lo2);
    if (nearBlur)
    {
        dofHdrMaterial->SetVector(offsets, Vector4(0.0f, f, 0.0f, f));
        // d was already read by the point-collecting blit, so it is free to act as the
        // intermediate here.
        EffectDraws::Blit(r, d, dofHdrMaterial, 2);
        dofHdrMaterial->SetVector(offsets, Vector4(f, 0.0f, 0.0f, f));
        EffectDraws::Blit(d, r, dofHdrMaterial, 2);
        EffectDraws::Blit(r, s2, dofHdrMaterial, 3);
    }
    dofHdrMaterial->SetVector(offsets, Vector4(internalBlurWidth, 0.0f, 0.0f, internalBlurWidth));
    EffectDraws::Blit(s2, d, dofHdrMaterial, 5);
    dofHdrMaterial->SetVector(offsets, Vector4(0.0f, internalBlurWidth, 0.0f, internalBlurWidth));
    EffectDraws::Blit(d, s2, dofHdrMaterial, 5);
    DrawSplats(s2, 1);
    dofHdrMaterial->SetTexture(Name(EffectNames::kLowRez), s2);
    // Binding r even when it is null removes any foreground texture left from an earlier frame.
    dofHdrMaterial->SetTexture(Name(EffectNames::kFgOverlap), r);
    // Rescales the width from s2's pixels to source pixels, as in BlurOnDisc: 1920 / 960 * 2.0 =
    // 4.0.
    const float scale = float(source->get_width()) / float(s2->get_width()) * internalBlurWidth;
    dofHdrMaterial->SetVector(offsets, Vector4(scale, scale, scale, scale));
    EffectDraws::Blit(source, destination, dofHdrMaterial, 9);
    if (r != nullptr)
    {
        EffectDraws::ReleaseTemporary(r);
    }
    EffectDraws::ReleaseTemporary(d);
    EffectDraws::ReleaseTemporary(s2);
}

namespace
{
using S = DepthOfFieldScatter;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

// Runs during static initialisation and ties native members to managed names. The names are
// separate strings, so renaming a C++ member does not rename its managed counterpart.
Managed::Class* const s_DepthOfFieldScatter =
    Managed::ClassBuilder<S>(kGameImage, "Game.Scene", "DepthOfFieldScatter")
        .Parent<PostEffectsBase>()
        .Field<&S::visualizeFocus>("visualizeFocus")
        .Field<&S::focalLength>("focalLength")
        .Field<&S::focalSize>("focalSize")
        .Field<&S::aperture>("aperture")
        .Field<&S::focalTransform>("focalTransform")
        .Field<&S::maxBlurSize>("maxBlurSize")
        .Field<&S::highResolution>("highResolution")
        .Field<&S::blurType>("blurType")
        .Field<&S::blurSampleCount>("blurSampleCount")
        .Field<&S::nearBlur>("nearBlur")
        .Field<&S::foregroundOverlap>("foregroundOverlap")
        .Field<&S::dofHdrShader>("dofHdrShader")
        .Field<&S::dx11BokehShader>("dx11BokehShader")
        .Field<&S::dofHdrMaterial>("dofHdrMaterial", Managed::kFieldPrivate)
        .Field<&S::dx11bokehMaterial>("dx11bokehMaterial", Managed::kFieldPrivate)
        .Field<&S::dx11BokehThreshhold>("dx11BokehThreshhold")
        .Field<&S::dx11SpawnHeuristic>("dx11SpawnHeuristic")
        .Field<&S::dx11BokehTexture>("dx11BokehTexture")
        .Field<&S::dx11BokehScale>("dx11BokehScale")
        .Field<&S::dx11BokehIntensity>("dx11BokehIntensity")
        .Field<&S::focalDistance01>("focalDistance01", Managed::kFieldPrivate)
        .Field<&S::cbDrawArgs>("cbDrawArgs", Managed::kFieldPrivate)
        .Field<&S::cbPoints>("cbPoints", Managed::kFieldPrivate)
        .Field<&S::internalBlurWidth>("internalBlurWidth", Managed::kFieldPrivate)
        .Method<&S::OnDisable>("OnDisable", kVirtual)
        .Method<&S::ReleaseComputeResources>("ReleaseComputeResources", kVirtual)
        .Method<&S::CreateComputeResources>("CreateComputeResources", kVirtual)
        .Method<&S::FocalDistance01>("FocalDistance01", kVirtual)
        .Method<&S::OnRenderImage>("OnRenderImage", kVirtual)
        .Constructor<&S::Construct>()
        .Register();

// Returns null if the component could not be added. Assigning the shaders after AddComponent works
// because OnEnable does not touch them; CheckResources turns them into materials when a frame is
// rendered.
VorlaEngine::MonoBehaviour* AddDepthOfFieldScatter(VorlaEngine::GameObject& camera)
{
    auto* dof = camera.AddComponent<DepthOfFieldScatter>();
    if (dof != nullptr)
    {
        dof->dofHdrShader = MakeSceneShader(EffectNames::kDepthOfFieldScatterShader);
        dof->dx11BokehShader = MakeSceneShader(EffectNames::kBokehSplatShader);
        dof->dx11BokehTexture = MakeBokehShapeTexture();
    }
    return dof;
}

// Constructing this static object makes the factory available under its name, without a direct
// call from elsewhere.
const SceneEffectRegistration s_DepthOfFieldScatterEntry("DepthOfFieldScatter", &AddDepthOfFieldScatter);
} // namespace
} // namespace Game::Scene

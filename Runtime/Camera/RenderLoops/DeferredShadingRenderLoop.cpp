/*
 * Draws the opaque nodes once into four targets, lights the fourth, and copies it into the
 * camera's target when HDR is off. DoDeferredRenderLoop drives the steps in a fixed order:
 * geometry, depth of the leftover nodes, depth copy, lighting, final copy. The geometry step hands
 * its target array, shadow-map flag and receiver bounds on to lighting, and both steps share one
 * layer stencil table. With HDR the fourth target is the camera's own target, so the final copy
 * drops out and just its camera events run.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DeferredLightDrawing.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredLoopSteps.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoops.h"
#include "Runtime/Camera/RenderLoops/ForwardLighting.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RenderLoopServices.h"
#include "Runtime/Camera/RenderLoops/RendererLighting.h"
#include "Runtime/Camera/RenderLoops/ReplacementDrawing.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Renderers/LightingSettings.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace DeferredLoopSteps;

int32_t RenderDeferredGBuffer(RenderLoop& loop, RenderNodeList& opaque, RenderTexture* target,
                              const LayerStencilTable& table, RenderNodeList& leftovers, bool& keepShadowMaps,
                              MinMaxAABB& receiverBounds, RenderTexture* targets[kGBufferTargetCount], bool hdr,
                              bool linear)
{
    GfxDevice& device = GetGfxDevice();
    device.SetOddNegativeScale(false);
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    // Used for the third target and, without HDR, the fourth; devices without the 10-bit format
    // fall back to ARGB32.
    const int32_t normalFormat =
        caps.supportsRenderTextureFormat[kColorFormat10Bit] != 0 ? kColorFormat10Bit : kColorFormatARGB32;
    // No device here keeps a linear G-buffer, so the first two targets convert to sRGB.
    const int32_t colorReadWrite = 0;
    for (int32_t i = 0; i < kGBufferTargetCount; ++i)
    {
        if (hdr && i == 3)
        {
            // With HDR, light accumulates straight in the camera's target. This slot only borrows
            // it: nothing is taken for it and no built-in target is registered.
            targets[i] = target;
            continue;
        }
        targets[i] = TakeTarget(-1, -1, 0, i < 2 ? kColorFormatARGB32 : normalFormat, 0, i < 2 ? colorReadWrite : 1,
                                "Deferred GBuffer");
        loop.SetBuiltinTarget(kTargetGBuffer0 + i, targets[i]);
    }
    // A camera that clears nothing may rely on depth already in the target, so depth is then
    // neither marked as don't-care nor cleared below.
    const bool keepDepth = loop.camera != nullptr && loop.camera->GetClearFlags() == kClearFlagsNothing;
    const uint32_t hdrFlag = hdr ? RenderTexture::kFlagNoViewport : 0u;
    if (hdr)
    {
        // The camera's own clear has to happen here for HDR, because the zero clear further down
        // leaves the fourth target out.
        RenderTexture::SetActive(target, 0, -1, RenderTexture::kFlagNoViewport);
        if (loop.camera != nullptr)
        {
            loop.camera->Clear(true);
        }
    }
    RenderSurfaceRef colors[kGBufferTargetCount] = {};
    for (int32_t i = 0; i < kGBufferTargetCount; ++i)
    {
        colors[i] = targets[i] != nullptr ? targets[i]->GetColorSurface() : nullptr;
    }
    // Without a target texture the geometry shares whatever depth surface is active on the device.
    RenderSurfaceRef depth = target != nullptr ? target->GetDepthSurface() : device.GetActiveRenderDepthSurface();
    const uint32_t flags =
        RenderTexture::kFlagDontCareColor | (keepDepth ? 0u : uint32_t(RenderTexture::kFlagDontCareDepth)) | hdrFlag;
    // HDR binds three surfaces for the clear, so zeros reach the G-buffer but not the camera's
    // target in slot 3. All four are bound once the clear is done.
    SetRenderTargets(hdr ? 3 : 4, colors, depth, targets[0], 0, -1, flags);
    ClearTarget(keepDepth ? kClearColor : kClearAll, 0.0f, 0.0f, 0.0f, 0.0f);
    if (hdr)
    {
        SetRenderTargets(4, colors, depth, targets[0], 0, -1, flags);
    }
    device.SetSRGBWrite(linear);
    device.SetViewMatrix(loop.viewMatrix);
    ExecuteCameraEvent(loop, kCameraEventBeforeGBuffer);
    // The pass carries the caller's leftovers list, shadow-map flag and receiver bounds, which the
    // later steps need, so it must run before any of them.
    GeometryPass pass{loop, table, leftovers, keepShadowMaps, receiverBounds, false};
    DrawGeometryPass(pass, opaque, Prismark::kLightModeDeferred);
    ExecuteCameraEvent(loop, kCameraEventAfterGBuffer);
    device.SetSRGBWrite(false);
    // The count is four with HDR too, where the last entry is the camera's target and may be null.
    return kGBufferTargetCount;
}

void RenderDeferredLighting(RenderLoop& loop, const ActiveLights& lights, RenderTexture* target, int32_t depthTextureID,
                            RenderTexture* targets[kGBufferTargetCount], int32_t targetCount,
                            const Vector4f& lightmapFade, const LayerStencilTable& table,
                            const MinMaxAABB& receiverBounds, bool keepShadowMaps)
{
    GfxDevice& device = GetGfxDevice();
    LoadLightVolumeMeshes();
    SetDepthTextureGlobal(target, depthTextureID);
    // Bounded by both the passed count and the array size, so a larger count cannot read past the
    // array.
    for (int32_t i = 0; i < targetCount && i < kGBufferTargetCount; ++i)
    {
        if (targets[i] != nullptr)
        {
            targets[i]->SetGlobalShaderProperty(Names().gBuffer[i]);
        }
    }
    // The third target is published a second time under the camera normals name, for shaders that
    // don't use the G-buffer names.
    if (targetCount > 2 && targets[2] != nullptr)
    {
        targets[2]->SetGlobalShaderProperty(Names().cameraNormalsTexture);
    }
    const bool wireframe = device.GetWireframe();
    // Light shapes must be filled to cover their pixels, so wireframe is off while lighting and
    // the caller's setting comes back at the end.
    device.SetWireframe(false);
    device.SetOddNegativeScale(false);
    DeferredLightSetup setup;
    PrepareLightSetup(setup, loop, target, lightmapFade, table, receiverBounds, keepShadowMaps);
    setup.path = kDeferredLightShading;
    setup.lightingMaterial = GetDeferredShadingMaterial();
    RenderTexture* lightingBuffer = targets[3];
    // The setup keeps a pointer to this local variable, so it must not be used after the function
    // returns.
    setup.lightTarget = &lightingBuffer;
    {
        DeviceMatrixScope scope(device);
        device.SetWorldMatrix(Matrix4x4f().SetIdentity());
        // Saved before the camera event runs, so matrices set by the event's commands don't end up
        // in the saved pair.
        setup.savedView = device.GetViewMatrix();
        setup.savedProjection = device.GetProjectionMatrix();
        ExecuteCameraEvent(loop, kCameraEventBeforeLighting);
        if (setup.lightingMaterial != nullptr)
        {
            DrawLights(setup, lights);
        }
        // Shadow keywords and stencil state left by the last light would otherwise carry over into
        // the after-lighting event and later draws.
        GetRenderLoopShadows().ClearShadowKeywords(GetGlobalKeywordState());
        device.SetStencilState(setup.disabledStencil, 0);
        ExecuteCameraEvent(loop, kCameraEventAfterLighting);
    }
    device.SetWireframe(wireframe);
}

void RenderDeferredFinal(RenderLoop& loop, RenderTexture* target, RenderTexture* lightingBuffer, bool linear)
{
    GfxDevice& device = GetGfxDevice();
    device.SetOddNegativeScale(false);
    RenderTexture::SetActive(target, 0, -1);
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    if (Prismark::PropertySheet* globals = Prismark::GetGlobalPropertySheet())
    {
        globals->SetFloat(GetDeferredLightProperties().stencilNonBackground, 128.0f);
    }
    // A null target counts as sRGB: with linear true, null turns conversion on, while a texture
    // that is not sRGB leaves it off.
    device.SetSRGBWrite(linear && (target == nullptr || target->GetSRGB()));
    if (loop.camera != nullptr)
    {
        loop.camera->Clear(true);
    }
    // A missing lighting buffer is replaced by white, so the material still has a texture to
    // sample.
    SetGlobalTextureOrDefault(GetDeferredLightProperties().lightBuffer, lightingBuffer, GetBuiltinWhiteTexture());
    ExecuteCameraEvent(loop, kCameraEventBeforeFinalPass);
    if (Material* material = GetDeferredShadingMaterial())
    {
        // No source texture is passed; the lighting buffer reaches the material through the global
        // property set above.
        ImageFilters::BlitWithMaterial(nullptr, target, *material, 1, true);
    }
    ExecuteCameraEvent(loop, kCameraEventAfterFinalPass);
    device.SetSRGBWrite(false);
    device.SetWireframe(wireframe);
}

void DoDeferredRenderLoop(RenderLoop& loop, RenderNodeList& opaque, RenderNodeList& leftovers, RenderTexture*& depth,
                          RenderTexture*& depthNormals, const ActiveLights& lights, bool linear,
                          bool& depthTextureAlone)
{
    // The outputs are reset before the first return, so a caller sees null textures and false when
    // the path does not run.
    depth = nullptr;
    depthNormals = nullptr;
    depthTextureAlone = false;
    // Without the lighting material nothing is drawn, and both node lists stay as they were passed
    // in.
    if (GetDeferredShadingMaterial() == nullptr)
    {
        return;
    }
    // Sorts the caller's list in place. The comparison is a total order, so the result does not
    // depend on std::sort being unstable.
    std::sort(opaque.begin(), opaque.end(), &DeferredNodeLess);
    GfxDevice& device = GetGfxDevice();
    const Vector4f fade = SetShadowFades(loop);
    SetDeferredAmbient();
    RenderTexture* target = loop.camera != nullptr ? loop.camera->GetCurrentTargetTexture() : nullptr;
    if (target != nullptr)
    {
        // The target's surfaces are fetched from here on, so it has to exist first.
        target->Create();
    }
    LayerStencilTable table;
    BuildLayerStencilTable(table, GetLayersExcludedByLights());
    const bool hdr = loop.camera != nullptr && loop.camera->GetUsesHDRThisRender();
    SetLightmapFadeForMode(fade, 0);
    MinMaxAABB receivers;
    bool keepShadowMaps = false;

    RenderTexture* targets[kGBufferTargetCount] = {};
    const int32_t count =
        RenderDeferredGBuffer(loop, opaque, target, table, leftovers, keepShadowMaps, receivers, targets, hdr, linear);
    // A starting value; CopyDeferredDepth takes it by reference and can replace it.
    depth = targets[0];
    int32_t depthTextureID = target != nullptr ? target->GetTextureID() : 0;
    const int32_t depthFormat = target != nullptr ? target->GetDepthFormat() : kDepthWithStencil;

    const int32_t depthMode = loop.camera != nullptr ? loop.camera->GetDepthTextureMode() : 0;
    // Bit 1 of the mode asks for depth, bit 2 for depth and normals. Mode 0 with a shadowed
    // directional main light still enters, but with a false request bit, so just leftovers that
    // receive and can cast shadows are drawn. Mode 2 without such a light skips this block and
    // still combines normals at the end.
    if (GetGraphicsCaps().hasDepthTexture != 0 && (MainLightIsShadowedDirectional(lights) || (depthMode & 1) != 0))
    {
        RenderSurfaceRef color = targets[0] != nullptr ? targets[0]->GetColorSurface() : nullptr;
        RenderSurfaceRef depthSurface = target != nullptr ? target->GetDepthSurface() : nullptr;
        RenderForwardNodesDepth(loop, leftovers, color, depthSurface, (depthMode & 1) != 0);
        if (hdr && target != nullptr)
        {
            RenderSurfaceRef targetColor = target->GetColorSurface();
            // The depth pass was given the first G-buffer target as its color, so HDR makes the
            // camera's target current again before the depth copy.
            SetRenderTargets(1, &targetColor, depthSurface, target, 0, -1, 0);
        }
    }
    // Runs after the leftovers' depth so the copy includes them, and before lighting, which reads
    // the depth texture chosen here.
    CopyDeferredDepth(loop, depthFormat, depth, depthTextureID, depthTextureAlone);
    GetGfxDevice().GetBuiltinValues().vectors[Names().lightmapFade] = fade;
    RenderDeferredLighting(loop, lights, target, depthTextureID, targets, count, fade, table, receivers,
                           keepShadowMaps);
    if (hdr)
    {
        // Lighting already went into the camera's target, so there is nothing to copy; the events
        // still run for commands attached to them.
        ExecuteCameraEvent(loop, kCameraEventBeforeFinalPass);
        ExecuteCameraEvent(loop, kCameraEventAfterFinalPass);
    }
    else
    {
        RenderDeferredFinal(loop, target, targets[3], linear);
    }
    if ((depthMode & 2) != 0)
    {
        // Follows lighting, which is where the depth and normals textures are published.
        depthNormals = CombineDepthNormals(loop);
    }
    // Later drawing finds the camera's target and view matrix in place, whatever the steps or
    // camera events left set.
    RenderTexture::SetActive(target, 0, -1);
    device.SetViewMatrix(loop.viewMatrix);
    device.SetOddNegativeScale(false);
}

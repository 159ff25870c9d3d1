/*
 * Draws a camera's opaque nodes by light pre-pass. One geometry pass writes normals and depth, the
 * lights are drawn into a light buffer from those, and a last geometry pass shades the objects
 * with that buffer. DoPrePassRenderLoop runs the steps in this order and carries the textures, the
 * layer stencil table, the shadow receiver bounds and the list of nodes left for forward rendering
 * between them. The last pass depends on the depths the first one wrote, so both have to draw the
 * same geometry. Keyword and device state is shared by the steps, which is why several of them
 * reset it when they end.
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

// Binds the normals target together with the depth surface of the camera's own target, so the
// depths written here are still there for the final pass to test against. The leftover list, the
// shadow flag and the receiver bounds go into the geometry pass, and the caller uses them in later
// steps. The result is null when no normals target could be taken.
RenderTexture* RenderPrePassBase(RenderLoop& loop, RenderNodeList& opaque, RenderTexture* target,
                                 const LayerStencilTable& table, RenderNodeList& leftovers, bool& keepShadowMaps,
                                 MinMaxAABB& receiverBounds)
{
    GfxDevice& device = GetGfxDevice();
    device.SetOddNegativeScale(false);
    RenderTexture* normals = TakeTarget(-1, -1, 0, kColorFormatARGB32, 0, 1, "Deferred NormalsSpec");
    // A camera that clears nothing keeps the depth already in its target. The load flags and the
    // clear below must agree on this: with keepDepth set, depth is neither marked as don't-care
    // nor cleared.
    const bool keepDepth = loop.camera != nullptr && loop.camera->GetClearFlags() == kClearFlagsNothing;
    if (normals != nullptr)
    {
        RenderSurfaceRef color = normals->GetColorSurface();
        RenderSurfaceRef depth = target != nullptr ? target->GetDepthSurface() : device.GetActiveRenderDepthSurface();
        const uint32_t flags =
            RenderTexture::kFlagDontCareColor | (keepDepth ? 0u : uint32_t(RenderTexture::kFlagDontCareDepth));
        SetRenderTargets(1, &color, depth, normals, 0, -1, flags);
        loop.SetBuiltinTarget(kTargetNormalsSpec, normals);
    }
    ClearTarget(keepDepth ? kClearColor : kClearAll, 0.0f, 0.0f, 0.0f, 0.0f);
    device.SetViewMatrix(loop.viewMatrix);
    ExecuteCameraEvent(loop, kCameraEventBeforeGBuffer);
    GeometryPass pass{loop, table, leftovers, keepShadowMaps, receiverBounds, true};
    DrawGeometryPass(pass, opaque, Prismark::kLightModePrepassBase);
    ExecuteCameraEvent(loop, kCameraEventAfterGBuffer);
    return normals;
}

// Draws the base pass again into a depth-format target of its own, node by node and without
// batches. Only passes with the pre-pass base light mode are drawn, so a node without one adds no
// depth here. Returns null when no target could be taken, and the caller then goes on with the
// depth it had.
RenderTexture* RenderPrePassBaseDepth(RenderLoop& loop, RenderNodeList& opaque)
{
    GfxDevice& device = GetGfxDevice();
    ShaderKeywordState& context = GetGlobalKeywordState();
    RenderTexture* depth =
        TakeTarget(-1, -1, kDepthWithStencil, RenderTexture::kFormatDepth, 0, 1, "Deferred BasePassDepth");
    if (depth == nullptr)
    {
        return nullptr;
    }
    RenderTexture::SetActive(depth, 0, -1);
    loop.SetBuiltinTarget(kTargetBasePassDepth, depth);
    ClearTarget(kClearAll, 0.0f, 0.0f, 0.0f, 0.0f);
    device.SetViewMatrix(loop.viewMatrix);
    for (RenderNode& node : opaque)
    {
        if (node.shader == nullptr || node.material == nullptr)
        {
            continue;
        }
        const int32_t subShader = PathSubShader(node.shader, true);
        // A negative index means the shader has no subshader to use on this path.
        if (subShader < 0)
        {
            continue;
        }
        SetLODFade(device, context, node.visibleNode->lodFade);
        const int32_t passCount = SubShaderPassCount(*node.shader, subShader);
        for (int32_t j = 0; j < passCount; ++j)
        {
            if (!PassHasLightMode(*node.shader, subShader, j, Prismark::kLightModePrepassBase))
            {
                continue;
            }
            if (const ShaderChannelBindings* pass =
                    node.material->SetPassWithShader(j, node.shader, context, subShader))
            {
                device.SetWorldMatrixAndType(node.visibleNode->worldMatrix, node.visibleNode->transformType);
                node.visibleNode->renderer->Render(node.subsetIndex, *pass);
            }
        }
    }
    return depth;
}

// Draws the lights into lightBuffer, which DrawLights reaches through the pointer in the setup.
// Without the lighting material the method returns before it changes the device, and lightBuffer
// stays as the caller passed it; the final pass has a fallback texture for null.
void RenderPrePassLighting(RenderLoop& loop, const ActiveLights& lights, RenderTexture* target, int32_t depthTextureID,
                           RenderTexture* normals, RenderTexture*& lightBuffer, const Vector4f& lightmapFade,
                           const LayerStencilTable& table, const MinMaxAABB& receiverBounds, bool keepShadowMaps)
{
    Material* material = GetPrePassLightingMaterial();
    if (material == nullptr)
    {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    LoadLightVolumeMeshes();
    SetDepthTextureGlobal(target, depthTextureID);
    SetGlobalTextureOrDefault(Names().cameraNormalsTexture, normals, nullptr);

    // Wireframe would reduce the light volumes to their edges and leave most pixels unlit, so it
    // is off until the lights are done.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetOddNegativeScale(false);
    DeferredLightSetup setup;
    PrepareLightSetup(setup, loop, target, lightmapFade, table, receiverBounds, keepShadowMaps);
    setup.path = kDeferredLightPrePass;
    setup.lightingMaterial = material;
    setup.lightTarget = &lightBuffer;
    {
        DeviceMatrixScope scope(device);
        device.SetWorldMatrix(Matrix4x4f().SetIdentity());
        setup.savedView = device.GetViewMatrix();
        setup.savedProjection = device.GetProjectionMatrix();
        ExecuteCameraEvent(loop, kCameraEventBeforeLighting);
        DrawLights(setup, lights);

        // Keywords and stencil state outlive the light drawing, so what the last light left set
        // would otherwise carry over into the passes that follow.
        GetRenderLoopShadows().ClearShadowKeywords(GetGlobalKeywordState());
        SetLightmapFadeForMode(lightmapFade, setup.lightmapsMode);
        device.SetStencilState(setup.disabledStencil, 0);
        // When DrawLights leaves no buffer, a 16x16 texture of one value takes its place, so the
        // after-lighting event finds a built-in light buffer. The value means no light: 0 in HDR
        // and 1 otherwise, the same as the black and white defaults in RenderPrePassFinal.
        if (lightBuffer == nullptr)
        {
            lightBuffer = TakeTarget(16, 16, 0, kColorFormatARGB32, 0, 1, "Fake Light Buffer");
            if (lightBuffer != nullptr)
            {
                RenderTexture::SetActive(lightBuffer, 0, -1);
                const float v = setup.hdr ? 0.0f : 1.0f;
                ClearTarget(kClearColor, v, v, v, v);
            }
        }
        loop.SetBuiltinTarget(kTargetLightBuffer, lightBuffer);
        ExecuteCameraEvent(loop, kCameraEventAfterLighting);
    }
    device.SetWireframe(wireframe);
}

// Shades the opaque nodes into the camera's target with the light buffer bound as a global
// texture. Nodes gather in one batch while their key and pass index stay the same. A change in
// either flushes first, because the nodes already added must be drawn with the state they were
// added under.
void RenderPrePassFinal(RenderLoop& loop, RenderNodeList& opaque, RenderTexture* target, RenderTexture* lightBuffer,
                        bool hdr, bool linear)
{
    GfxDevice& device = GetGfxDevice();
    ShaderKeywordState& context = GetGlobalKeywordState();
    device.SetOddNegativeScale(false);
    RenderTexture::SetActive(target, 0, -1);
    // Conversion on write is for linear rendering straight to the screen or to an sRGB target.
    // With hdr set it stays off whatever the colour space.
    device.SetSRGBWrite(!hdr && linear && (target == nullptr || target->GetSRGB()));
    if (loop.camera != nullptr)
    {
        loop.camera->Clear(true);
    }
    SetGlobalTextureOrDefault(GetDeferredLightProperties().lightBuffer, lightBuffer,
                              hdr ? GetBuiltinBlackTexture() : GetBuiltinWhiteTexture());
    ExecuteCameraEvent(loop, kCameraEventBeforeFinalPass);

    BatchRenderer batch;
    batch.Init(context);
    // The depth test against the base pass passes only on the very depths it wrote: no CPU batches.
    batch.SetAllowDynamicBatching(false);
    SphericalHarmonicsTracker harmonics(batch);
    LightmapTracker lightmaps(batch);
    RenderNodeBatchKey previous;
    int32_t lastPass = -1;
    const ShaderChannelBindings* prepared = nullptr;
    for (RenderNode& node : opaque)
    {
        const int32_t subShader = NodeSubShader(node, true);
        if (subShader < 0 || node.shader == nullptr || node.material == nullptr)
        {
            continue;
        }
        BaseRenderer& renderer = *node.visibleNode->renderer;
        const RenderNodeBatchKey key = MakeRenderNodeBatchKey(node);
        // Forces a set-up for the first node even if its key equals the default-built one, and
        // tries again after a pass that could not be applied.
        bool mustPrepare = prepared == nullptr;
        if (RenderNodeBatchKey::Differs(previous, key))
        {
            previous = key;
            batch.Flush();
            SetLODFade(device, context, key.lodFade);
            mustPrepare = true;
        }
        lightmaps.Set(renderer, node.staticBatchIndex);
        SetObjectLighting(node, harmonics, nullptr);
        const int32_t passCount = SubShaderPassCount(*node.shader, subShader);
        for (int32_t i = 0; i < passCount; ++i)
        {
            if (!PassHasLightMode(*node.shader, subShader, i, Prismark::kLightModePrepassFinal))
            {
                continue;
            }
            // The last pass index is kept across nodes. With a single final pass at index 2, a run
            // of nodes with equal keys applies it once. With final passes at 2 and 4, each node
            // goes from 2 to 4 and the next one back to 2, so every step flushes and applies the
            // pass again.
            if (i != lastPass)
            {
                batch.Flush();
                lastPass = i;
                mustPrepare = true;
            }
            if (mustPrepare)
            {
                BindNodeLightmaps(node);
                prepared = node.material->SetPassWithShader(i, node.shader, context, subShader);
                mustPrepare = false;
            }
            if (prepared != nullptr)
            {
                batch.Add(renderer, *node.visibleNode, node.subsetIndex, *prepared);
            }
        }
    }
    // Pending nodes must be drawn before the event runs and before sRGB writing is switched off.
    batch.Flush();
    ExecuteCameraEvent(loop, kCameraEventAfterFinalPass);
    device.SetSRGBWrite(false);
}

void DoPrePassRenderLoop(RenderLoop& loop, RenderNodeList& opaque, RenderNodeList& leftovers, RenderTexture*& depth,
                         RenderTexture*& depthNormals, const ActiveLights& lights, bool linear, bool& depthTextureAlone)
{
    depth = nullptr;
    depthNormals = nullptr;
    depthTextureAlone = false;
    // Batches in the final pass form only between neighbours with equal keys, so this order
    // decides how many draws can be joined.
    std::sort(opaque.begin(), opaque.end(), &PrePassNodeLess);
    GfxDevice& device = GetGfxDevice();
    const Vector4f fade = SetShadowFades(loop);
    SetDeferredAmbient();

    RenderTexture* target = loop.camera != nullptr ? loop.camera->GetCurrentTargetTexture() : nullptr;
    // Created before its depth surface, texture id and depth format are read below.
    if (target != nullptr)
    {
        target->Create();
    }
    LayerStencilTable table;
    BuildLayerStencilTable(table, GetLayersExcludedByLights());
    MinMaxAABB receivers;
    bool keepShadowMaps = false;

    RenderTexture* normals = RenderPrePassBase(loop, opaque, target, table, leftovers, keepShadowMaps, receivers);
    // The normals texture is the depth result until one of the steps below provides a real depth
    // texture.
    depth = normals;
    RenderSurfaceRef color = normals != nullptr ? normals->GetColorSurface() : nullptr;
    RenderSurfaceRef depthSurface = target != nullptr ? target->GetDepthSurface() : nullptr;
    int32_t depthTextureID = target != nullptr ? target->GetTextureID() : 0;
    const int32_t depthFormat = target != nullptr ? target->GetDepthFormat() : kDepthWithStencil;

    // On OpenGL ES 2.0 depth comes from a second geometry pass and not from the copy further down.
    // If its target cannot be taken, the values set above stay in use.
    if (device.GetRenderer() == kRendererGLES20)
    {
        if (RenderTexture* baseDepth = RenderPrePassBaseDepth(loop, opaque))
        {
            depth = baseDepth;
            depthTextureID = baseDepth->GetTextureID();
            color = baseDepth->GetColorSurface();
            depthSurface = baseDepth->GetDepthSurface();
            depthTextureAlone = true;
        }
    }
    const int32_t depthMode = loop.camera != nullptr ? loop.camera->GetDepthTextureMode() : 0;
    // Leftover nodes were not drawn by the base pass, so their depth is added here when a shadowed
    // main directional light or the camera's depth texture (bit 1) needs it. This comes before the
    // depth copy and the lighting, which read the result.
    if (GetGraphicsCaps().hasDepthTexture != 0 && (MainLightIsShadowedDirectional(lights) || (depthMode & 1) != 0))
    {
        RenderForwardNodesDepth(loop, leftovers, color, depthSurface, (depthMode & 1) != 0);
    }
    if (device.GetRenderer() != kRendererGLES20)
    {
        CopyDeferredDepth(loop, depthFormat, depth, depthTextureID, depthTextureAlone);
    }
    RenderTexture* lightBuffer = nullptr;
    RenderPrePassLighting(loop, lights, target, depthTextureID, normals, lightBuffer, fade, table, receivers,
                          keepShadowMaps);
    const bool hdr = loop.camera != nullptr && loop.camera->GetUsesHDRThisRender();
    RenderPrePassFinal(loop, opaque, target, lightBuffer, hdr, linear);
    // Bit 2 of the depth mode asks for depth and normals in one texture. Building it changes the
    // render target, so the camera's target is made active again.
    if ((depthMode & 2) != 0)
    {
        depthNormals = CombineDepthNormals(loop);
        RenderTexture::SetActive(target, 0, -1);
    }
    device.SetViewMatrix(loop.viewMatrix);
    device.SetOddNegativeScale(false);
}

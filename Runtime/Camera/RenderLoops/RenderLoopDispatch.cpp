/*
 * Runs one camera's render from its cull results. BuildRenderNodes turns visible renderers into
 * nodes in an opaque and a transparent list, and DoRenderLoop sends the lists through whichever
 * path functions are installed, with the skybox and the opaque image effects in between. After a
 * deferred path, RenderForwardLeftovers draws what that path could not, and
 * RenderFinalDepthTextures adds late nodes to the depth textures. The path entries are one global
 * table that has to be set before rendering, while camera code reaches the loop through service
 * pointers registered at load.
 */
#include "Runtime/Camera/RenderLoops/RenderLoopDispatch.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ImageEffectStages.h"
#include "Runtime/Camera/RenderLoops/RendererLighting.h"
#include "Runtime/Camera/RenderLoops/ReplacementDrawing.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Entries start out null, so each use in DoRenderLoop checks its pointer before the call.
RenderLoopPathEntries g_RenderLoopPathEntries;

// Puts the device's wireframe mode back however the render ends.
class WireframeRestore
{
public:
    explicit WireframeRestore(GfxDevice& device)
        : m_Device(device)
        , m_Wireframe(device.GetWireframe())
    {
    }

    ~WireframeRestore() { m_Device.SetWireframe(m_Wireframe); }

    // A copy would put the mode back a second time, at the end of its own life.
    WireframeRestore(const WireframeRestore&) = delete;
    WireframeRestore& operator=(const WireframeRestore&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Wireframe;
};

// Material look-ups by instance id, remembering the last answer: neighbouring renderers mostly
// share their materials.
class NodeMaterialCache
{
public:
    // Never looks up the same id twice in a row unless the last answer was null. Id 0, an unknown
    // id and an object that is not a material all give the default material, and that answer is
    // remembered under the id as well. The result is null only if there is no default material.
    Material* Get(int32_t instanceID)
    {
        if (instanceID != m_LastID || m_Last == nullptr)
        {
            m_LastID = instanceID;
            m_Last = instanceID != 0 ? dynamic_cast<Material*>(DereferenceInstanceID(instanceID)) : nullptr;
            if (m_Last == nullptr)
            {
                m_Last = Material::GetDefaultMaterial();
            }
        }
        return m_Last;
    }

private:
    int32_t m_LastID = 0;
    Material* m_Last = nullptr;
};

// Applies just the third row of the view matrix, as only the depth is needed. Points in front of
// the camera come out negative, which is why BuildRenderNodes negates the value for viewDepth.
float ViewSpaceZ(const Matrix4x4f& view, const Vector3f& point)
{
    return view.Get(2, 0) * point.x + view.Get(2, 1) * point.y + view.Get(2, 2) * point.z + view.Get(2, 3);
}

// Saturates so that a large queue cannot wrap round to a negative one: 40000 becomes 32767, where
// a plain cast would give -25536.
int16_t ClampQueue(int32_t queue)
{
    return int16_t(queue < -32768 ? -32768 : (queue > 32767 ? 32767 : queue));
}

// The services camera rendering reaches the render loop through.
void CameraRenderVisibleShadowCasters(Camera&, CullResults& results)
{
    // A local copy, so keyword changes made while drawing do not reach the global state.
    ShaderKeywordState context = GetGlobalKeywordState();
    const ShaderReplaceData replace{results.replacementShader, results.replacementTagID};
    RenderVisibleShadowCasters(results.nodes, replace, false, context);
}

void CameraRenderVisibleWithReplacementTag(Camera&, CullResults& results, Shader& shader, const char* tag)
{
    ShaderKeywordState context = GetGlobalKeywordState();
    RenderVisibleWithReplacementTag(results.nodes, shader, tag, context);
}

void CameraRenderImageEffects(Camera&, RenderLoop& loop, RenderTexture* target, int32_t stage)
{
    RenderImageEffects(loop, target, stage);
}

void CameraReleaseBuiltinTargets(RenderLoop& loop)
{
    loop.ReleaseBuiltinTargets();
}

void InstallRenderLoopServices()
{
    // Starts from the current table and writes it back whole, so services set by others are kept.
    // RemoveRenderLoopServices clears the same five entries; one added here needs its counterpart
    // there.
    CameraRenderServices services = GetCameraRenderServices();
    services.doRenderLoop = &DoRenderLoop;
    services.releaseBuiltinTargets = &CameraReleaseBuiltinTargets;
    services.renderImageEffects = &CameraRenderImageEffects;
    services.renderVisibleShadowCasters = &CameraRenderVisibleShadowCasters;
    services.renderVisibleWithReplacementTag = &CameraRenderVisibleWithReplacementTag;
    SetCameraRenderServices(services);
}

void RemoveRenderLoopServices()
{
    CameraRenderServices services = GetCameraRenderServices();
    services.doRenderLoop = nullptr;
    services.releaseBuiltinTargets = nullptr;
    services.renderImageEffects = nullptr;
    services.renderVisibleShadowCasters = nullptr;
    services.renderVisibleWithReplacementTag = nullptr;
    SetCameraRenderServices(services);
}

// Being a namespace-scope object, it registers both callbacks while the program loads, before any
// camera renders.
const RegisterInitCallbacksOnLoad g_RenderLoopServices(&InstallRenderLoopServices, &RemoveRenderLoopServices, 1);
} // namespace

void SetRenderLoopPathEntries(const RenderLoopPathEntries& entries)
{
    g_RenderLoopPathEntries = entries;
}

const RenderLoopPathEntries& GetRenderLoopPathEntries()
{
    return g_RenderLoopPathEntries;
}

// Appends to the loop's lists without clearing them. Each node points into the visible array, so
// that array must neither move nor be freed while the nodes are in use.
void BuildRenderNodes(RenderLoop& loop, const dynamic_array<VisibleNode>& visible, const ShaderReplaceData& replace)
{
    const Prismark::RuntimeShader* replacement =
        replace.shader != nullptr ? replace.shader->GetRuntimeShader() : nullptr;
    // Tests the shader and not its runtime data, so a replacement without runtime data still
    // counts as replacing.
    const bool replacing = replace.shader != nullptr;
    NodeMaterialCache materials;
    for (const VisibleNode& node : visible)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || renderer->GetCastShadows() == 3)
        {
            continue;
        }
        const Vector3f center = node.worldAABB.m_Center;
        const float z = ViewSpaceZ(loop.viewMatrix, center);
        const Vector3f offset = center - loop.cameraPosition;
        // Both measures grow towards zero as the object comes nearer. An object 3 units away gets
        // -9 by squared distance, one at 5 units gets -25.
        const float distance = loop.sortByViewDepth != 0 ? z : -Dot(offset, offset);
        const float fudge = renderer->GetSortingFudge();
        const int32_t count = renderer->GetMaterialCount();
        const int32_t staticBatchIndex = renderer->GetStaticBatchMeshID();
        // Packs the two 16-bit indices into one word, the first in the low half: 2 and 1 give
        // 0x00010002.
        const uint32_t lightmapIndices =
            uint32_t(renderer->GetLightmapIndexRaw(0)) | (uint32_t(renderer->GetLightmapIndexRaw(1)) << 16);
        const uint16_t winding = (node.transformType & 4) != 0 ? kRenderNodeFlippedWinding : 0;
        for (int32_t slot = 0; slot < count; ++slot)
        {
            Material* material = materials.Get(renderer->GetMaterial(slot));
            if (material == nullptr)
            {
                continue;
            }
            Shader* shader = material->GetShader();
            int32_t subShader = kRenderNodeSubShaderUnset;
            int32_t queue = material->GetCustomRenderQueue();
            if (replacing)
            {
                subShader = GetReplacementSubShaderIndex(shader != nullptr ? shader->GetRuntimeShader() : nullptr,
                                                         replacement, replace.tagID);
                // A slot with no matching replacement subshader is left out of the render.
                if (subShader < 0)
                {
                    continue;
                }
                // A negative queue means the material sets none of its own. A custom queue
                // therefore wins over the one of the replacement subshader.
                if (queue < 0)
                {
                    queue = replacement != nullptr ? replacement->GetSubShaderRenderQueue(subShader)
                                                   : Prismark::kDefaultRenderQueue;
                }
            }
            else if (queue < 0)
            {
                queue = material->GetEffectiveRenderQueue();
            }
            // The list is chosen by the full queue value, before ClampQueue narrows it for the
            // node.
            RenderNodeList& list = queue > kQueueOpaqueLast ? loop.transparentNodes : loop.opaqueNodes;
            // The new element is uninitialized, so every field has to be written below; a field
            // added to the node needs a line here too.
            RenderNode& out = list.push_back_uninitialized();
            out.material = material;
            out.queue = ClampQueue(queue);
            out.subsetIndex = int16_t(renderer->GetSubsetIndex(slot));
            // The subshader index and the winding flag share one 16-bit field, so the index is
            // masked to keep it off the flag.
            out.subShaderIndex = uint16_t((subShader & kRenderNodeSubShaderMask) | winding);
            out.materialIndex = uint16_t(slot);
            out.lightmapIndices = lightmapIndices;
            out.staticBatchIndex = staticBatchIndex;
            // A positive fudge makes the node sort as if it were farther away: -9 with a fudge of
            // 2 becomes -11.
            out.sortDistance = distance - fudge;
            out.viewDepth = -z;
            out.visibleNode = &node;
            // May be null when the material has no shader, so the loops that draw the nodes must
            // check it.
            out.shader = replacing ? replace.shader : shader;
            out.distanceSortingOrder = renderer->GetDistanceSortingOrder();
            out.layeringKey = renderer->GetLayeringKey();
        }
    }
}

// Draws the opaque list, the skybox, the opaque image effects and the transparent list, in that
// order, so that transparent objects blend over a finished background. The loop holds pointers to
// the caller's results and shadow cache only during the call. loop.camera must be set, as it is
// dereferenced without a check.
void DoRenderLoop(RenderLoop& loop, int32_t renderingPath, CullResults& results, ShadowMapCache& shadowMapCache,
                  int32_t skipQueueCallbacks)
{
    GfxDevice& device = GetGfxDevice();
    // The loop reads this render's cull results and shadow data until it ends.
    loop.cullResults = &results;
    loop.shadowCullData = results.shadowCullData;
    loop.shadowMapCache = &shadowMapCache;
    {
        const WireframeRestore wireframe(device);
        Camera& camera = *loop.camera;
        // The camera's view and the replacement shader.
        const ShaderReplaceData replace{results.replacementShader, results.replacementTagID};
        loop.PrepareForCamera(skipQueueCallbacks != 0, replace.shader != nullptr);
        BuildRenderNodes(loop, results.nodes, replace);
        const bool linear = GetActiveColorSpace() == kLinearColorSpace;
        const RenderLoopPathEntries& entries = g_RenderLoopPathEntries;
        const ActiveLights& lights = results.activeLights;
        // The opaque queues through the camera's rendering path.
        loop.queueRange[0] = 0;
        // The upper bound is one past the last opaque queue, and the transparent range below
        // starts at that same value, so no queue falls in both ranges or between them.
        loop.queueRange[1] = kQueueOpaqueLast + 1;
        RenderTexture* depth = nullptr;
        RenderTexture* depthNormals = nullptr;
        bool depthTextureAlone = false;
        if (renderingPath == 3 || renderingPath == 2)
        {
            const RenderLoopPathEntries::DeferredLoop run =
                renderingPath == 3 ? entries.deferredShading : entries.lightPrePass;
            RenderNodeList leftovers;
            // Without an entry the leftover list stays empty and RenderForwardLeftovers returns at
            // once.
            if (run != nullptr)
            {
                run(loop, loop.opaqueNodes, leftovers, depth, depthNormals, lights, linear, depthTextureAlone);
            }
            RenderForwardLeftovers(renderingPath, loop, results, linear, depthTextureAlone, depth, depthNormals,
                                   leftovers);
        }
        else if (renderingPath == 1)
        {
            if (entries.forward != nullptr)
            {
                entries.forward(loop, loop.opaqueNodes, true, false, lights, linear, true);
            }
        }
        else if (entries.vertexLit != nullptr)
        {
            entries.vertexLit(loop, loop.opaqueNodes, true, lights, linear, true);
        }
        // The skybox alone is drawn under this setting; it is switched off again before the image
        // effects.
        device.SetSRGBWrite(linear);
        camera.RenderSkybox();
        device.SetSRGBWrite(false);
        // The image effects that run after the opaque geometry.
        RenderImageEffects(loop, camera.GetTargetTexture(), 1);
        // The transparent queues, forward or vertex-lit (an unknown path draws vertex-lit).
        loop.queueRange[0] = kQueueOpaqueLast + 1;
        loop.queueRange[1] = kQueueTransparentEnd;
        if (renderingPath != 0 && renderingPath != 1 && renderingPath != 2 && renderingPath != 3)
        {
            renderingPath = 0;
        }
        // Transparent nodes of both deferred paths go through the forward loop, as those paths
        // take only the opaque list.
        if (renderingPath == 0)
        {
            if (entries.vertexLit != nullptr)
            {
                entries.vertexLit(loop, loop.transparentNodes, false, lights, linear, false);
            }
        }
        else if (entries.forward != nullptr)
        {
            entries.forward(loop, loop.transparentNodes, false, false, lights, linear, false);
        }
        ShaderKeywordState context = GetGlobalKeywordState();
        // Forward and vertex-lit rendering leave depth null, so this call only has work to do
        // after a deferred path.
        RenderFinalDepthTextures(camera, depth, depthNormals, loop.transparentNodes, replace, depthTextureAlone, false,
                                 false, context);
    }
    // The wireframe mode came back with the scope; the loop lets go of this render's data.
    loop.cullResults = nullptr;
    loop.shadowCullData = nullptr;
    loop.shadowMapCache = nullptr;
}

void RenderForwardLeftovers(int32_t renderingPath, RenderLoop& loop, CullResults& results, bool linear,
                            bool depthTextureAlone, RenderTexture* depth, RenderTexture* depthNormals,
                            RenderNodeList& leftovers)
{
    if (leftovers.empty())
    {
        return;
    }
    // The scene's fog belongs to the lighting settings, which this engine does not have yet: fog is
    // left as it is on both deferred paths.
    (void)renderingPath;
    // Draws the leftovers as opaque nodes with the leftover flag set, under the same lights as the
    // deferred path.
    if (g_RenderLoopPathEntries.forward != nullptr)
    {
        g_RenderLoopPathEntries.forward(loop, leftovers, true, true, results.activeLights, linear, false);
    }
    ShaderKeywordState context = GetGlobalKeywordState();
    const ShaderReplaceData replace{results.replacementShader, results.replacementTagID};
    // skipDepth is true here, so the leftovers are added to the depth-normals texture alone.
    RenderFinalDepthTextures(*loop.camera, depth, depthNormals, leftovers, replace, depthTextureAlone, true, true,
                             context);
}

// Adds nodes drawn after the deferred geometry to the textures the camera asked for: bit 1 of its
// depth mode is the depth texture, bit 2 the depth-normals one. Does nothing without a depth
// texture or without nodes. Each draw changes the render target, so the camera is set up again
// after it.
void RenderFinalDepthTextures(Camera& camera, RenderTexture* depth, RenderTexture* depthNormals, RenderNodeList& nodes,
                              const ShaderReplaceData& replace, bool depthTextureAlone, bool skipDepth, bool leftover,
                              ShaderKeywordState& passContext)
{
    if (depth == nullptr || nodes.empty())
    {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const uint32_t setupMode = leftover ? 2 : 18;
    if (GetGraphicsCaps().hasDepthTexture != 0 && !skipDepth && (camera.GetDepthTextureMode() & 1) != 0)
    {
        // A depth texture that stands alone is bound with its own surfaces. Otherwise only its
        // colour surface is bound, along with the depth surface now active, so the nodes are
        // tested against the scene's depth.
        if (depthTextureAlone)
        {
            RenderTexture::SetActive(depth, 0, -1, 0);
        }
        else
        {
            const RenderSurfaceRef color = depth->GetColorSurface();
            SetRenderTargets(1, &color, device.GetActiveRenderDepthSurface(), depth, 0, -1, 0);
        }
        RenderNodesShadowCasters(nodes, replace, false, passContext);
        camera.SetupRender(passContext, setupMode);
    }
    if (depthNormals != nullptr && (camera.GetDepthTextureMode() & 2) != 0)
    {
        if (Shader* shader = GetDepthNormalsShader())
        {
            const RenderSurfaceRef color = depthNormals->GetColorSurface();
            SetRenderTargets(1, &color, device.GetActiveRenderDepthSurface(), depthNormals, 0, -1, 0);
            RenderNodesWithReplacementTag(nodes, *shader, "RenderType", passContext);
            camera.SetupRender(passContext, setupMode);
        }
    }
}

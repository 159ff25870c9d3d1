/*
 * Supplies the steps that the light pre-pass and deferred shading loops are built from, and
 * installs both loops as render path entries at start-up. DrawGeometryPass draws the opaque nodes
 * that have a subshader for the path, marks each with a stencil reference, and hands the others
 * back as leftovers along with the bounds of the shadow receivers. PrepareLightSetup carries such
 * bounds into the light setup, and DrawLights then runs the lights through DrawDeferredLight, the
 * main light last. Further helpers order the nodes, copy or redraw depth and combine depth with
 * normals. The materials are made on demand and kept in pointers shared across the file.
 */
#include "Runtime/Camera/RenderLoops/DeferredRenderLoops.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DeferredLightDrawing.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredLoopSteps.h"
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

namespace
{
Material* g_PrePassLightingMaterial = nullptr;
Material* g_DeferredShadingMaterial = nullptr;
Material* g_CombineDepthNormalsMaterial = nullptr;

// Drops the pointers without deleting what they point to; DestroyDeferredRenderLoopMaterials does
// the deleting.
void ForgetDeferredLoopMaterials()
{
    g_PrePassLightingMaterial = nullptr;
    g_DeferredShadingMaterial = nullptr;
    g_CombineDepthNormalsMaterial = nullptr;
}

void InstallDeferredRenderLoops()
{
    // The current entries are read first and only the two deferred ones changed, so entries
    // installed for other paths survive the write back.
    RenderLoopPathEntries entries = GetRenderLoopPathEntries();
    entries.lightPrePass = &DoPrePassRenderLoop;
    entries.deferredShading = &DoDeferredRenderLoop;
    SetRenderLoopPathEntries(entries);
}

void UninstallDeferredRenderLoops()
{
    RenderLoopPathEntries entries = GetRenderLoopPathEntries();
    entries.lightPrePass = nullptr;
    entries.deferredShading = nullptr;
    SetRenderLoopPathEntries(entries);
    ForgetDeferredLoopMaterials();
}

const RegisterInitCallbacksOnLoad g_DeferredRenderLoopRegistration(InstallDeferredRenderLoops,
                                                                   UninstallDeferredRenderLoops, 1);
} // namespace

namespace DeferredLoopSteps
{
DeferredLoopNames::DeferredLoopNames()
{
    cameraDepthTexture.Init("_CameraDepthTexture");
    cameraNormalsTexture.Init("_CameraNormalsTexture");
    cameraDepthNormalsTexture.Init("_CameraDepthNormalsTexture");
    gBuffer[0].Init("_CameraGBufferTexture0");
    gBuffer[1].Init("_CameraGBufferTexture1");
    gBuffer[2].Init("_CameraGBufferTexture2");
    gBuffer[3].Init("_CameraGBufferTexture3");
    GetBuiltinVectorIndex("vorla_Ambient", &ambient);
    GetBuiltinVectorIndex("vorla_LightmapFade", &lightmapFade);
    GetBuiltinVectorIndex("vorla_ShadowFadeCenterAndType", &shadowFadeCenterAndType);
}

const DeferredLoopNames& Names()
{
    // The shader system's globals may have been cleaned up and made again since the names were
    // interned, and a name interned again may get another id: they are interned anew then.
    static DeferredLoopNames names;
    static uint32_t internedIn = FastPropertyName::TableGeneration();
    // One comparison per call decides for all the names together; the generation is stored only
    // after they have been interned again.
    if (const uint32_t now = FastPropertyName::TableGeneration(); now != internedIn)
    {
        names = DeferredLoopNames();
        internedIn = now;
    }
    return names;
}

void ExecuteCameraEvent(RenderLoop& loop, int32_t event)
{
    // Command buffers are run for a camera, so without one the event is dropped, as it is when no
    // service is installed to run them.
    if (loop.camera == nullptr)
    {
        return;
    }
    if (const auto execute = GetCameraRenderServices().executeCommandBuffers)
    {
        execute(*loop.camera, event);
    }
}

void SetDeferredAmbient()
{
    ColorRGBAf ambient = GetDeferredLightManager().GetAmbientColor();
    if (GetActiveColorSpace() == kLinearColorSpace)
    {
        // Alpha is passed on unconverted, because the transfer curve applies to the colour
        // channels only.
        ambient = ColorRGBAf(GammaToLinearSpace(ambient.r), GammaToLinearSpace(ambient.g),
                             GammaToLinearSpace(ambient.b), ambient.a);
    }
    GetGfxDevice().GetBuiltinValues().vectors[Names().ambient] = Vector4f(ambient.r, ambient.g, ambient.b, ambient.a);
}

// The shadow fade centre and type into the device; the lightmap fade vector back.
Vector4f SetShadowFades(const RenderLoop& loop)
{
    const IRenderLoopShadows& shadows = GetRenderLoopShadows();
    // The system would otherwise answer from the last forward run's results, which may be gone.
    shadows.BeginRun(loop.cullResults);
    BuiltinShaderValues& values = GetGfxDevice().GetBuiltinValues();
    values.vectors[Names().shadowFadeCenterAndType] = shadows.GetShadowFadeCenterAndType();
    // The fade of a full-strength light: the shadow system's far-plane and distance terms, with no
    // light of its own.
    ActiveLight fullStrength;
    fullStrength.shadowStrength = 1.0f;
    const Vector4f fade = shadows.GetLightShadowData(fullStrength);
    // The unmodified fade goes to the device and is also returned, since SetLightmapFadeForMode
    // later overwrites this same slot and needs the original z and w to restore them.
    values.vectors[Names().lightmapFade] = fade;
    return fade;
}

void SetLightmapFadeForMode(const Vector4f& fade, int32_t lightmapsMode)
{
    GetGfxDevice().GetBuiltinValues().vectors[Names().lightmapFade] =
        lightmapsMode == 1 ? fade : Vector4f(fade.x, fade.y, 1.0f, 1.0f);
}

RenderTexture* TakeTarget(int32_t width, int32_t height, int32_t depthFormat, int32_t colorFormat, uint32_t flags,
                          int32_t readWrite, const char* name)
{
    RenderTexture* texture =
        GetRenderBufferManager().GetTempBuffer(width, height, depthFormat, colorFormat, flags, readWrite, 1);
    // Null is returned before the name, creation or filter is touched, so each caller has to check
    // the result.
    if (texture == nullptr)
    {
        return nullptr;
    }
    texture->SetName(name);
    texture->Create();
    texture->SetFilterMode(kPointFilter);
    return texture;
}

void ClearTarget(uint32_t flags, float r, float g, float b, float a)
{
    const float color[4] = {r, g, b, a};
    GetGfxDevice().Clear(flags, color, 1.0f, 0);
}

// The shader's subshader for the light pre-pass or deferred shading, -1 for none.
int32_t PathSubShader(const Shader* shader, bool prePass)
{
    const Prismark::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
    {
        // -1 also covers a null shader and one without runtime data, so callers need a single test
        // for a negative index.
        return -1;
    }
    return runtime
        ->renderPathSubShaders[prePass ? Prismark::kLightModeGroupPrepass : Prismark::kLightModeGroupDeferred];
}

bool PassHasLightMode(const Shader& shader, int32_t subShader, int32_t pass, int32_t lightMode)
{
    // Nothing is checked here: the shader must have runtime data and both indices must be in
    // range. DrawGeometryPass meets this by looping only up to SubShaderPassCount. An empty pass
    // slot counts as no match.
    const Prismark::SubShader& sub = shader.GetRuntimeShader()->GetSubShader(subShader);
    return sub.passes[size_t(pass)] != nullptr && sub.passes[size_t(pass)]->lightMode == lightMode;
}

int32_t SubShaderPassCount(const Shader& shader, int32_t subShader)
{
    const Prismark::RuntimeShader* runtime = shader.GetRuntimeShader();
    // A shader without runtime data or a bad index reports zero passes, so a loop over the count
    // does nothing.
    if (runtime == nullptr || subShader < 0 || subShader >= runtime->GetSubShaderCount())
    {
        return 0;
    }
    return runtime->GetSubShader(subShader).GetPassCount();
}

// The subshader a node draws with on a deferred path: its chosen one, else the shader's.
int32_t NodeSubShader(const RenderNode& node, bool prePass)
{
    const int32_t chosen = GetRenderNodeSubShader(node.subShaderIndex);
    if (chosen >= 0)
    {
        return chosen;
    }
    return PathSubShader(node.shader, prePass);
}

// The node's world bounds reach within the shadow distance along the view's depth.
bool WithinShadowDistance(const RenderLoop& loop, const RenderNode& node, float shadowDistance)
{
    // Projects the box's half extents onto the view's depth axis. The absolute values of the
    // matrix row make every axis add to the reach, whatever the rotation. With a shadow distance
    // of 50 and a reach of 3, a node at view depth 52 counts as within, because its near side is
    // at 49, while one at 54 does not.
    const Vector3f e = node.visibleNode->worldAABB.m_Extent;
    const Matrix4x4f& v = loop.viewMatrix;
    const float reach = std::fabs(v.Get(2, 0)) * e.x + std::fabs(v.Get(2, 1)) * e.y + std::fabs(v.Get(2, 2)) * e.z;
    return node.viewDepth - reach <= shadowDistance;
}

int32_t LayerStencilBit(const RenderNode& node, const LayerStencilTable& table)
{
    const int32_t layer = node.visibleNode->renderer->GetLayer();
    if (layer < 0 || layer >= LayerStencilTable::kLayerCount)
    {
        return 0;
    }
    const int32_t bit = table.bitOfLayer[layer];
    // Turns the bit number into its value, so bit 2 adds 4 to the stencil reference. A layer
    // without a bit adds nothing and is lit like any other.
    return bit >= 0 ? 1 << bit : 0;
}

const InternedStencilState* GeometryStencilState(GfxDevice& device)
{
    // The test always passes and the reference replaces the stored value, so the last object drawn
    // at a pixel decides its marking. The write mask 0xEF leaves out the bit worth 16, which keeps
    // whatever value the target already had.
    StencilStateDesc desc;
    desc.stencilEnable = 1;
    desc.readMask = 255;
    desc.writeMask = kGeometryStencilWriteMask;
    desc.stencilFuncFront = desc.stencilFuncBack = kFuncAlways;
    desc.stencilPassOpFront = desc.stencilPassOpBack = kStencilOpReplace;
    return device.CreateStencilState(desc);
}

const InternedStencilState* DisabledStencilState(GfxDevice& device)
{
    StencilStateDesc desc;
    desc.stencilEnable = 0;
    return device.CreateStencilState(desc);
}

void SetDepthTextureGlobal(RenderTexture* target, int32_t depthTextureID)
{
    Prismark::PropertySheet* globals = Prismark::GetGlobalPropertySheet();
    // On an early return the global keeps its previous value.
    if (globals == nullptr || GetGraphicsCaps().hasDepthTexture == 0 || target == nullptr)
    {
        return;
    }
    // The id is an argument of its own because the depth may live in another texture, such as the
    // copy from CopyDeferredDepth; the size and texel size still come from the target.
    globals->SetTextureWithSize(Names().cameraDepthTexture, depthTextureID, target->GetWidth(), target->GetHeight(),
                                target->GetTexelSizeX(), target->GetTexelSizeY(), 1.0f, 1.0f);
}

// The light order of both paths: every visible light but the main one, then the main light.
template <class Draw>
void ForEachLightMainLast(const ActiveLights& lights, Draw&& draw)
{
    const size_t count = lights.lights.size();
    // The main light, when there is one, sits at index 0. With four visible lights the order is
    // then 1, 2, 3, 0; without a main light it is 0, 1, 2, 3.
    const size_t first = lights.hasMainLight && count > 0 ? 1 : 0;
    for (size_t i = first; i < count; ++i)
    {
        if (lights.lights[i].visible)
        {
            draw(lights.lights[i]);
        }
    }
    if (first == 1)
    {
        draw(lights.lights[0]);
    }
}

bool MainLightIsShadowedDirectional(const ActiveLights& lights)
{
    // The empty check comes before the first element is read, since index 0 is where the main
    // light is expected.
    return lights.hasMainLight && !lights.lights.empty() && lights.lights[0].type == kLightDirectional &&
           lights.lights[0].shadowType != 0;
}

void SetGlobalTextureOrDefault(FastPropertyName name, RenderTexture* texture, Texture2D* fallback)
{
    if (texture != nullptr)
    {
        texture->SetGlobalShaderProperty(name);
    }
    else if (Prismark::PropertySheet* globals = Prismark::GetGlobalPropertySheet())
    {
        // Binding the fallback replaces any texture left under this name by an earlier render,
        // which shaders would otherwise go on sampling.
        globals->SetTextureWithScaleOffset(name, fallback, 1.0f, 1.0f, 0.0f, 0.0f);
    }
}

// The renderer's probe lighting (from light probes when it uses them, else the scene's ambient
// probe) and, on deferred shading, its reflection probes, each only sent when changed.
void SetObjectLighting(const RenderNode& node, SphericalHarmonicsTracker& harmonics, ReflectionProbeTracker* probes)
{
    float ambient[kSphericalHarmonicsCoefficientCount] = {};
    GetForwardLightManager().GetAmbientProbe(ambient);
    float coefficients[kSphericalHarmonicsCoefficientCount] = {};
    const BaseRenderer& renderer = *node.visibleNode->renderer;
    GetObjectLightProbe(*node.visibleNode, ambient, renderer.GetLightProbeUsage() > 0, coefficients);
    harmonics.Set(coefficients);
    // A caller that passes no tracker gets the probe lighting alone.
    if (probes != nullptr)
    {
        ReflectionProbeBlendInfo record;
        GetObjectReflectionProbes(renderer, *node.visibleNode, ReflectionProbeBlendInfo(), record);
        probes->Set(record);
    }
}

void BindNodeLightmaps(const RenderNode& node)
{
    // Two 16-bit indices share one value, the low half being the one DrawGeometryPass tests as the
    // static lightmap. For example, 0xFFFE0003 splits into 3 and 0xFFFE.
    SetupObjectLightmaps(GetLightmapSettings(), uint16_t(node.lightmapIndices & 0xFFFFu),
                         uint16_t(node.lightmapIndices >> 16));
}

// Walks the nodes in the order given and batches neighbours that share their batch key, pass and
// stencil reference. Whenever one of these changes, the batch is flushed before the device state
// is, because objects already collected must be drawn with the state they were added under. The
// list should therefore arrive sorted, so that nodes with equal state are adjacent.
void DrawGeometryPass(GeometryPass& pass, RenderNodeList& opaque, int32_t lightMode)
{
    GfxDevice& device = GetGfxDevice();
    ShaderKeywordState& context = GetGlobalKeywordState();
    const InternedStencilState* stencil = GeometryStencilState(device);
    BatchRenderer batch;
    batch.Init(context);
    // The light pre-pass draws its objects again in the final pass, testing against the depth written
    // here: both passes draw every object through its own matrix, since a batch transformed on the
    // CPU lands on slightly different depths and the two passes do not break their batches alike.
    batch.SetAllowDynamicBatching(!pass.prePass);
    SphericalHarmonicsTracker harmonics(batch);
    ReflectionProbeTracker probes(batch);
    LightmapTracker lightmaps(batch);
    RenderNodeBatchKey previous;
    int32_t lastPass = -1;
    int32_t lastReference = 0;
    const ShaderChannelBindings* prepared = nullptr;
    const float shadowDistance = GetRenderLoopQuality().shadowDistance;

    for (RenderNode& node : opaque)
    {
        BaseRenderer& renderer = *node.visibleNode->renderer;
        const bool within = WithinShadowDistance(pass.loop, node, shadowDistance);
        const bool receiver = within && renderer.GetReceiveShadows();
        const RenderNodeBatchKey key = MakeRenderNodeBatchKey(node);
        const int32_t subShader = NodeSubShader(node, pass.prePass);
        if (subShader < 0)
        {
            // A leftover is not drawn here but can still receive shadows later, so its box has to
            // count in the receiver bounds and the shadow maps have to be kept for it.
            if (receiver)
            {
                pass.receiverBounds.Encapsulate(MinMaxAABB(node.visibleNode->worldAABB));
                pass.keepShadowMaps = true;
            }
            pass.leftovers.push_back(node);
            continue;
        }
        // When SetPassWithShader gives null, nothing is added to the batch and the next node
        // prepares again, even if its state is the same.
        bool mustPrepare = prepared == nullptr;
        if (RenderNodeBatchKey::Differs(previous, key))
        {
            // Flushed before the LOD fade changes, so the nodes already collected are drawn with
            // their own fade.
            batch.Flush();
            previous = key;
            SetLODFade(device, context, key.lodFade);
            mustPrepare = true;
        }
        if (pass.prePass)
        {
            // The base pass only needs the reflection probes.
            ReflectionProbeBlendInfo record;
            GetObjectReflectionProbes(renderer, *node.visibleNode, ReflectionProbeBlendInfo(), record);
            probes.Set(record);
        }
        else
        {
            lightmaps.Set(renderer, node.staticBatchIndex);
            SetObjectLighting(node, harmonics, &probes);
        }
        const bool lightmapped = IsRendererLightmappedForPass(renderer, true, true);
        // Both 0xFFFE and 0xFFFF in the low half count as having no static lightmap.
        const bool staticLightmap = (node.lightmapIndices & 0xFFFFu) < uint32_t(kNoLightmap);
        // The parts of the reference occupy separate bits, so adding them never carries: 128 or
        // 192 for the lightmap state, 32 beyond the shadow distance, and at most 8 for the layer.
        // A lightmapped node beyond the distance on a layer with bit 3 gets 128 + 32 + 8 = 168.
        // The bit worth 16 is never set, in keeping with the write mask.
        int32_t reference =
            pass.prePass ? (staticLightmap || lightmapped ? 128 : 192) : (lightmapped || staticLightmap ? 128 : 192);
        if (!within)
        {
            reference += 32;
        }
        reference += LayerStencilBit(node, pass.table);

        Shader* shader = node.shader;
        if (shader == nullptr || node.material == nullptr)
        {
            continue;
        }
        const int32_t passCount = SubShaderPassCount(*shader, subShader);
        for (int32_t j = 0; j < passCount; ++j)
        {
            if (!PassHasLightMode(*shader, subShader, j, lightMode))
            {
                continue;
            }
            // Either value can change between nodes with equal keys, for instance when one lies
            // within the shadow distance and the next beyond it, so the key comparison above is
            // not enough.
            if (j != lastPass || reference != lastReference)
            {
                batch.Flush();
                mustPrepare = true;
            }
            if (mustPrepare)
            {
                if (!pass.prePass)
                {
                    BindNodeLightmaps(node);
                }
                prepared = node.material->SetPassWithShader(j, shader, context, subShader);
                // Bits the device wants in the reference are merged in only here. lastReference
                // keeps the node's bare value, so the comparison above is not disturbed by them.
                device.SetStencilState(stencil, reference | device.GetStencilRefBits());
                lastPass = j;
                lastReference = reference;
                mustPrepare = false;
            }
            // Sits inside the pass loop, so a receiver whose subshader has no pass of this light
            // mode does not widen the bounds.
            if (receiver)
            {
                pass.receiverBounds.Encapsulate(MinMaxAABB(node.visibleNode->worldAABB));
            }
            if (prepared != nullptr)
            {
                batch.Add(renderer, *node.visibleNode, node.subsetIndex, *prepared);
            }
        }
    }
    // The last batch has no later state change to flush it.
    batch.Flush();
}

void GrowBounds(MinMaxAABB& bounds)
{
    // The margin gives a perfectly flat receiver, such as a ground plane, a thickness of 0.02. An
    // empty box is left as it is, so it still reads as empty afterwards.
    if (!bounds.IsEmpty())
    {
        bounds.m_Min -= Vector3f(0.01f, 0.01f, 0.01f);
        bounds.m_Max += Vector3f(0.01f, 0.01f, 0.01f);
    }
}

// Draws every light of the list with one path's setup.
void DrawLights(DeferredLightSetup& setup, const ActiveLights& lights)
{
    ForEachLightMainLast(lights, [&](const ActiveLight& light) { DrawDeferredLight(setup, light); });
}

// Fills in what both paths have in common. The path, the shadow-map cache, the lighting material,
// the light target and the saved view and projection are not touched and remain the caller's to
// set. The loop and the layer table are kept by pointer, so both must outlive the setup.
void PrepareLightSetup(DeferredLightSetup& setup, RenderLoop& loop, RenderTexture* target, const Vector4f& fade,
                       const LayerStencilTable& table, const MinMaxAABB& receiverBounds, bool keepShadowMaps)
{
    GfxDevice& device = GetGfxDevice();
    setup.loop = &loop;
    setup.keywords = &GetGlobalKeywordState();
    setup.qualityShadows = GetRenderLoopQuality().shadows;
    setup.lightmapsMode = 0;
    setup.hdr = loop.camera != nullptr && loop.camera->GetUsesHDRThisRender();
    setup.depthOwner = target;
    setup.disabledStencil = DisabledStencilState(device);
    setup.receiverBounds = receiverBounds;
    // Only the setup's own copy grows; the caller's bounds keep their exact size.
    GrowBounds(setup.receiverBounds);
    setup.lightmapFade = fade;
    setup.layerTable = &table;
    setup.keepShadowMaps = keepShadowMaps;
}
} // namespace DeferredLoopSteps

using namespace DeferredLoopSteps;

// The parameters are unnamed because the answer does not depend on them. DrawGeometryPass
// therefore picks between 128 and 192 by the node's static lightmap index alone.
bool IsRendererLightmappedForPass(const BaseRenderer&, bool, bool)
{
    // The answer needs the renderer's global-illumination mode, which no renderer has yet.
    return false;
}

namespace
{
// The shared order; `withSortingOrder` adds the distance sorting order as a tie-break.
bool DeferredOrderLess(const RenderNode& a, const RenderNode& b, bool withSortingOrder)
{
    // Each key decides only when all earlier ones are equal. Layering and queue come first because
    // they fix the drawing order; the keys after them trade depth order against state changes.
    if (a.layeringKey != b.layeringKey)
    {
        return a.layeringKey < b.layeringKey;
    }
    if (a.queue != b.queue)
    {
        return a.queue < b.queue;
    }
    uint32_t da = 0;
    uint32_t db = 0;
    std::memcpy(&da, &a.sortDistance, sizeof(da));
    std::memcpy(&db, &b.sortDistance, sizeof(db));
    // The top byte of a float holds its sign and the upper seven exponent bits, which sorts
    // distances into coarse buckets. -3 and -5 share 0xC0 and go on to the state keys, while -20
    // has 0xC1 and comes after both. For negative values this agrees with the exact comparison
    // below, which puts the larger one first.
    if ((da >> 24) != (db >> 24))
    {
        return (da >> 24) < (db >> 24);
    }
    // Inside a bucket, nodes with the same lightmaps, static batch and material are brought
    // together, which spares the geometry pass flushes and pass changes.
    if (a.lightmapIndices != b.lightmapIndices)
    {
        return a.lightmapIndices < b.lightmapIndices;
    }
    if (a.staticBatchIndex != b.staticBatchIndex)
    {
        return a.staticBatchIndex > b.staticBatchIndex;
    }
    if (a.material != b.material)
    {
        // Instance ids are compared rather than pointers, so the order does not depend on where
        // the materials lie in memory. A null material counts as id 0.
        const int32_t ia = a.material != nullptr ? a.material->GetInstanceID() : 0;
        const int32_t ib = b.material != nullptr ? b.material->GetInstanceID() : 0;
        return ia < ib;
    }
    if (a.sortDistance != b.sortDistance)
    {
        return a.sortDistance > b.sortDistance;
    }
    if (withSortingOrder)
    {
        // Compared as unsigned 16-bit values, the higher first: an order of -1 becomes 65535 and
        // sorts ahead of 1.
        return uint16_t(a.distanceSortingOrder) > uint16_t(b.distanceSortingOrder);
    }
    // Nodes tied on every key are less in neither direction, as a sort's comparison requires.
    return false;
}
} // namespace

bool PrePassNodeLess(const RenderNode& a, const RenderNode& b)
{
    return DeferredOrderLess(a, b, true);
}

// Nodes that tie down to the exact distance stay unordered here, whereas PrePassNodeLess goes on
// to the sorting order.
bool DeferredNodeLess(const RenderNode& a, const RenderNode& b)
{
    return DeferredOrderLess(a, b, false);
}

// Works on the addresses of the pointers so that each one is null afterwards. A second call then
// does nothing, and the next use of a material makes it again.
void DestroyDeferredRenderLoopMaterials()
{
    for (Material** slot : {&g_PrePassLightingMaterial, &g_DeferredShadingMaterial, &g_CombineDepthNormalsMaterial})
    {
        if (*slot != nullptr)
        {
            DeleteObjectNow(*slot);
        }
        *slot = nullptr;
    }
}

Material* GetPrePassLightingMaterial()
{
    // The call receives the stored pointer itself and can fill or replace it. Without graphics
    // settings the pointer comes back as it was, which may be null, so callers have to allow for
    // that.
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
    {
        PrepareCustomRenderPathMaterial(settings->GetLegacyDeferredShaderSettings(), g_PrePassLightingMaterial, 2);
    }
    return g_PrePassLightingMaterial;
}

Material* GetDeferredShadingMaterial()
{
    // Works as for the pre-pass material, but with the deferred shader settings and a pointer of
    // its own, so the two materials never replace each other.
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
    {
        PrepareCustomRenderPathMaterial(settings->GetDeferredShaderSettings(), g_DeferredShadingMaterial, 2);
    }
    return g_DeferredShadingMaterial;
}

// The last three parameters are changed only on success, and then together. On any renderer but
// GLES 3.0, or when no temporary can be had, the caller's depth texture and id stay in force.
void CopyDeferredDepth(RenderLoop& loop, int32_t depthFormat, RenderTexture*& depth, int32_t& depthTextureID,
                       bool& depthTextureAlone)
{
    GfxDevice& device = GetGfxDevice();
    if (device.GetRenderer() != kRendererGLES30)
    {
        return;
    }
    RenderTexture* copy = TakeTarget(-1, -1, depthFormat, RenderTexture::kFormatDepth,
                                     RenderBufferManager::kDepthSurfaceHint, 1, "Deferred Depth");
    if (copy == nullptr)
    {
        return;
    }
    loop.SetBuiltinTarget(kTargetCopiedDepth, copy);
    device.ResolveDepthIntoTexture(copy->GetColorSurface(), copy->GetDepthSurface());
    depth = copy;
    depthTextureID = copy->GetTextureID();
    depthTextureAlone = true;
}

void RenderForwardNodesDepth(RenderLoop& loop, RenderNodeList& leftovers, RenderSurfaceRef color,
                             RenderSurfaceRef depth, bool requestBit)
{
    (void)loop;
    if (leftovers.empty())
    {
        return;
    }
    RenderNodeList casters;
    const RenderNodeList* drawn = &leftovers;
    // With requestBit set, every leftover is drawn and the list is used without a copy. Otherwise
    // only nodes that receive shadows and have a shadow caster pass are kept, as that pass is what
    // writes their depth.
    if (!requestBit)
    {
        for (const RenderNode& node : leftovers)
        {
            // Only whether a caster pass exists matters here; the index it reports is not used.
            int32_t casterPass = 0;
            if (node.visibleNode->renderer->GetReceiveShadows() && node.shader != nullptr &&
                node.shader->GetShadowCasterPass(node.shader->GetUsedSubShaderIndex(), casterPass) != nullptr)
            {
                casters.push_back(node);
            }
        }
        // Returning before the targets are bound leaves the device's current targets alone when
        // there is nothing to draw.
        if (casters.empty())
        {
            return;
        }
        drawn = &casters;
    }
    GfxDevice& device = GetGfxDevice();
    SetRenderTargets(1, &color, depth, RenderTexture::GetActive(), 0, -1, 0);
    // No device here asks for a depth bias when depth is drawn again, so the bias stays off.
    RenderNodesShadowCasters(*drawn, ShaderReplaceData(), false, GetGlobalKeywordState());
    // Leaves the bias at zero for whatever is drawn next.
    device.SetGlobalDepthBias(0.0f, 0.0f);
}

RenderTexture* CombineDepthNormals(RenderLoop& loop)
{
    // Made on the first call and then reused. If the shader is not found, the pointer stays null
    // and the next call looks again.
    if (g_CombineDepthNormalsMaterial == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShaderByName("Hidden/Internal-CombineDepthNormals") : nullptr;
        if (shader == nullptr)
        {
            return nullptr;
        }
        g_CombineDepthNormalsMaterial = Material::CreateWithShader(shader, 61);
    }
    RenderTexture* combined = TakeTarget(-1, -1, 0, kColorFormatARGB32, 0, 1, "Camera DepthNormals");
    // Up to here nothing has been bound or published, so a null result leaves the active target
    // and the global texture unchanged.
    if (combined == nullptr)
    {
        return nullptr;
    }
    // The clear takes no target of its own and acts on the active one, so the new texture has to
    // be made active first.
    RenderTexture::SetActive(combined, 0, -1);
    ClearTarget(kClearColor, 0.5f, 0.5f, 1.0f, 1.0f);
    // No source texture is passed, so whatever the material samples must already be bound when
    // this runs.
    ImageFilters::BlitWithMaterial(nullptr, combined, *g_CombineDepthNormalsMaterial, 0, true);
    // Registered with the loop and published to shaders only once it has been filled.
    loop.SetBuiltinTarget(kTargetDepthNormals, combined);
    combined->SetGlobalShaderProperty(Names().cameraDepthNormalsTexture);
    return combined;
}

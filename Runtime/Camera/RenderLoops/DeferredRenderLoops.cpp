#include "Runtime/Camera/RenderLoops/DeferredRenderLoops.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DeferredLightDrawing.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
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
constexpr int32_t kPointFilter = 0;
constexpr int32_t kColorFormatARGB32 = 0;
constexpr int32_t kColorFormat10Bit = 8;
constexpr int32_t kDepthWithStencil = 2;
constexpr uint32_t kClearFlagsNothing = 4;
constexpr uint32_t kGeometryStencilWriteMask = 0xEF;
constexpr int32_t kRendererGLES20 = 8;
constexpr int32_t kRendererGLES30 = 11;
constexpr int32_t kNoLightmap = 0xFFFE;

Material* g_PrePassLightingMaterial = nullptr;
Material* g_DeferredShadingMaterial = nullptr;
Material* g_CombineDepthNormalsMaterial = nullptr;

// Names interned once the shader system's names exist.
struct DeferredLoopNames
{
    FastPropertyName cameraDepthTexture;
    FastPropertyName cameraNormalsTexture;
    FastPropertyName cameraDepthNormalsTexture;
    FastPropertyName gBuffer[kGBufferTargetCount];
    int ambient = 0;
    int lightmapFade = 0;
    int shadowFadeCenterAndType = 0;

    DeferredLoopNames()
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
};

const DeferredLoopNames& Names()
{
    static const DeferredLoopNames names;
    return names;
}

void ForgetDeferredLoopMaterials()
{
    g_PrePassLightingMaterial = nullptr;
    g_DeferredShadingMaterial = nullptr;
    g_CombineDepthNormalsMaterial = nullptr;
}

void InstallDeferredRenderLoops()
{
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

void ExecuteCameraEvent(RenderLoop& loop, int32_t event)
{
    if (loop.camera == nullptr)
    {
        return;
    }
    if (const auto execute = GetCameraRenderServices().executeCommandBuffers)
    {
        execute(*loop.camera, event);
    }
}

float SRGBToLinear(float v)
{
    if (v <= 0.04045f)
    {
        return v / 12.92f;
    }
    if (v < 1.0f)
    {
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    }
    return std::pow(v, 2.2f);
}

void SetDeferredAmbient()
{
    ColorRGBAf ambient = GetDeferredLightManager().GetAmbientColor();
    if (GetActiveColorSpace() == kLinearColorSpace)
    {
        ambient = ColorRGBAf(SRGBToLinear(ambient.r), SRGBToLinear(ambient.g), SRGBToLinear(ambient.b), ambient.a);
    }
    GetGfxDevice().GetBuiltinValues().vectors[Names().ambient] = Vector4f(ambient.r, ambient.g, ambient.b, ambient.a);
}

// The shadow fade centre and type into the device; the lightmap fade vector back.
Vector4f SetShadowFades()
{
    const IRenderLoopShadows& shadows = GetRenderLoopShadows();
    BuiltinShaderValues& values = GetGfxDevice().GetBuiltinValues();
    values.vectors[Names().shadowFadeCenterAndType] = shadows.GetShadowFadeCenterAndType();
    // The fade of a full-strength light: the shadow system's far-plane and distance terms, with no
    // light of its own.
    ActiveLight fullStrength;
    fullStrength.shadowStrength = 1.0f;
    const Vector4f fade = shadows.GetLightShadowData(fullStrength);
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
        return -1;
    }
    return runtime
        ->renderPathSubShaders[prePass ? Prismark::kLightModeGroupPrepass : Prismark::kLightModeGroupDeferred];
}

bool PassHasLightMode(const Shader& shader, int32_t subShader, int32_t pass, int32_t lightMode)
{
    const Prismark::SubShader& sub = shader.GetRuntimeShader()->GetSubShader(subShader);
    return sub.passes[size_t(pass)] != nullptr && sub.passes[size_t(pass)]->lightMode == lightMode;
}

int32_t SubShaderPassCount(const Shader& shader, int32_t subShader)
{
    const Prismark::RuntimeShader* runtime = shader.GetRuntimeShader();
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
    return bit >= 0 ? 1 << bit : 0;
}

const InternedStencilState* GeometryStencilState(GfxDevice& device)
{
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
    if (globals == nullptr || GetGraphicsCaps().hasDepthTexture == 0 || target == nullptr)
    {
        return;
    }
    globals->SetTextureWithSize(Names().cameraDepthTexture, depthTextureID, target->GetWidth(), target->GetHeight(),
                                target->GetTexelSizeX(), target->GetTexelSizeY(), 1.0f, 1.0f);
}

// The light order of both paths: every visible light but the main one, then the main light.
template <class Draw>
void ForEachLightMainLast(const ActiveLights& lights, Draw&& draw)
{
    const size_t count = lights.lights.size();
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
    if (probes != nullptr)
    {
        ReflectionProbeBlendInfo record;
        GetObjectReflectionProbes(renderer, *node.visibleNode, ReflectionProbeBlendInfo(), record);
        probes->Set(record);
    }
}

void BindNodeLightmaps(const RenderNode& node)
{
    SetupObjectLightmaps(GetLightmapSettings(), uint16_t(node.lightmapIndices & 0xFFFFu),
                         uint16_t(node.lightmapIndices >> 16));
}

// What the base pass and the G-buffer pass share: the nodes' subshaders, the leftovers and the
// receiver bounds, the stencil reference per node and the batching.
struct GeometryPass
{
    RenderLoop& loop;
    const LayerStencilTable& table;
    RenderNodeList& leftovers;
    bool& keepShadowMaps;
    MinMaxAABB& receiverBounds;
    bool prePass;
};

void DrawGeometryPass(GeometryPass& pass, RenderNodeList& opaque, int32_t lightMode)
{
    GfxDevice& device = GetGfxDevice();
    ShaderKeywordState& context = GetGlobalKeywordState();
    const InternedStencilState* stencil = GeometryStencilState(device);
    BatchRenderer batch;
    batch.Init(context);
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
            if (receiver)
            {
                pass.receiverBounds.Encapsulate(MinMaxAABB(node.visibleNode->worldAABB));
                pass.keepShadowMaps = true;
            }
            pass.leftovers.push_back(node);
            continue;
        }
        bool mustPrepare = prepared == nullptr;
        if (RenderNodeBatchKey::Differs(previous, key))
        {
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
        const bool staticLightmap = (node.lightmapIndices & 0xFFFFu) < uint32_t(kNoLightmap);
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
                device.SetStencilState(stencil, reference | device.GetStencilRefBits());
                lastPass = j;
                lastReference = reference;
                mustPrepare = false;
            }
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
    batch.Flush();
}

void GrowBounds(MinMaxAABB& bounds)
{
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
    GrowBounds(setup.receiverBounds);
    setup.lightmapFade = fade;
    setup.layerTable = &table;
    setup.keepShadowMaps = keepShadowMaps;
}
} // namespace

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
    if ((da >> 24) != (db >> 24))
    {
        return (da >> 24) < (db >> 24);
    }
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
        return uint16_t(a.distanceSortingOrder) > uint16_t(b.distanceSortingOrder);
    }
    return false;
}
} // namespace

bool PrePassNodeLess(const RenderNode& a, const RenderNode& b)
{
    return DeferredOrderLess(a, b, true);
}

bool DeferredNodeLess(const RenderNode& a, const RenderNode& b)
{
    return DeferredOrderLess(a, b, false);
}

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
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
    {
        PrepareCustomRenderPathMaterial(settings->GetLegacyDeferredShaderSettings(), g_PrePassLightingMaterial, 2);
    }
    return g_PrePassLightingMaterial;
}

Material* GetDeferredShadingMaterial()
{
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
    {
        PrepareCustomRenderPathMaterial(settings->GetDeferredShaderSettings(), g_DeferredShadingMaterial, 2);
    }
    return g_DeferredShadingMaterial;
}

RenderTexture* RenderPrePassBase(RenderLoop& loop, RenderNodeList& opaque, RenderTexture* target,
                                 const LayerStencilTable& table, RenderNodeList& leftovers, bool& keepShadowMaps,
                                 MinMaxAABB& receiverBounds)
{
    GfxDevice& device = GetGfxDevice();
    device.SetOddNegativeScale(false);
    RenderTexture* normals = TakeTarget(-1, -1, 0, kColorFormatARGB32, 0, 1, "Deferred NormalsSpec");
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
    if (!requestBit)
    {
        for (const RenderNode& node : leftovers)
        {
            int32_t casterPass = 0;
            if (node.visibleNode->renderer->GetReceiveShadows() && node.shader != nullptr &&
                node.shader->GetShadowCasterPass(node.shader->GetUsedSubShaderIndex(), casterPass) != nullptr)
            {
                casters.push_back(node);
            }
        }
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
    device.SetGlobalDepthBias(0.0f, 0.0f);
}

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

        GetRenderLoopShadows().ClearShadowKeywords(GetGlobalKeywordState());
        SetLightmapFadeForMode(lightmapFade, setup.lightmapsMode);
        device.SetStencilState(setup.disabledStencil, 0);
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

void RenderPrePassFinal(RenderLoop& loop, RenderNodeList& opaque, RenderTexture* target, RenderTexture* lightBuffer,
                        bool hdr, bool linear)
{
    GfxDevice& device = GetGfxDevice();
    ShaderKeywordState& context = GetGlobalKeywordState();
    device.SetOddNegativeScale(false);
    RenderTexture::SetActive(target, 0, -1);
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
    batch.Flush();
    ExecuteCameraEvent(loop, kCameraEventAfterFinalPass);
    device.SetSRGBWrite(false);
}

RenderTexture* CombineDepthNormals(RenderLoop& loop)
{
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
    if (combined == nullptr)
    {
        return nullptr;
    }
    RenderTexture::SetActive(combined, 0, -1);
    ClearTarget(kClearColor, 0.5f, 0.5f, 1.0f, 1.0f);
    ImageFilters::BlitWithMaterial(nullptr, combined, *g_CombineDepthNormalsMaterial, 0, true);
    loop.SetBuiltinTarget(kTargetDepthNormals, combined);
    combined->SetGlobalShaderProperty(Names().cameraDepthNormalsTexture);
    return combined;
}

void DoPrePassRenderLoop(RenderLoop& loop, RenderNodeList& opaque, RenderNodeList& leftovers, RenderTexture*& depth,
                         RenderTexture*& depthNormals, const ActiveLights& lights, bool linear, bool& depthTextureAlone)
{
    depth = nullptr;
    depthNormals = nullptr;
    depthTextureAlone = false;
    std::sort(opaque.begin(), opaque.end(), &PrePassNodeLess);
    GfxDevice& device = GetGfxDevice();
    const Vector4f fade = SetShadowFades();
    SetDeferredAmbient();

    RenderTexture* target = loop.camera != nullptr ? loop.camera->GetCurrentTargetTexture() : nullptr;
    if (target != nullptr)
    {
        target->Create();
    }
    LayerStencilTable table;
    BuildLayerStencilTable(table, GetLayersExcludedByLights());
    MinMaxAABB receivers;
    bool keepShadowMaps = false;

    RenderTexture* normals = RenderPrePassBase(loop, opaque, target, table, leftovers, keepShadowMaps, receivers);
    depth = normals;
    RenderSurfaceRef color = normals != nullptr ? normals->GetColorSurface() : nullptr;
    RenderSurfaceRef depthSurface = target != nullptr ? target->GetDepthSurface() : nullptr;
    int32_t depthTextureID = target != nullptr ? target->GetTextureID() : 0;
    const int32_t depthFormat = target != nullptr ? target->GetDepthFormat() : kDepthWithStencil;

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
    if ((depthMode & 2) != 0)
    {
        depthNormals = CombineDepthNormals(loop);
        RenderTexture::SetActive(target, 0, -1);
    }
    device.SetViewMatrix(loop.viewMatrix);
    device.SetOddNegativeScale(false);
}

int32_t RenderDeferredGBuffer(RenderLoop& loop, RenderNodeList& opaque, RenderTexture* target,
                              const LayerStencilTable& table, RenderNodeList& leftovers, bool& keepShadowMaps,
                              MinMaxAABB& receiverBounds, RenderTexture* targets[kGBufferTargetCount], bool hdr,
                              bool linear)
{
    GfxDevice& device = GetGfxDevice();
    device.SetOddNegativeScale(false);
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    const int32_t normalFormat =
        caps.supportsRenderTextureFormat[kColorFormat10Bit] != 0 ? kColorFormat10Bit : kColorFormatARGB32;
    // No device here keeps a linear G-buffer, so the first two targets convert to sRGB.
    const int32_t colorReadWrite = 0;
    for (int32_t i = 0; i < kGBufferTargetCount; ++i)
    {
        if (hdr && i == 3)
        {
            targets[i] = target;
            continue;
        }
        targets[i] = TakeTarget(-1, -1, 0, i < 2 ? kColorFormatARGB32 : normalFormat, 0, i < 2 ? colorReadWrite : 1,
                                "Deferred GBuffer");
        loop.SetBuiltinTarget(kTargetGBuffer0 + i, targets[i]);
    }
    const bool keepDepth = loop.camera != nullptr && loop.camera->GetClearFlags() == kClearFlagsNothing;
    const uint32_t hdrFlag = hdr ? RenderTexture::kFlagNoViewport : 0u;
    if (hdr)
    {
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
    RenderSurfaceRef depth = target != nullptr ? target->GetDepthSurface() : device.GetActiveRenderDepthSurface();
    const uint32_t flags =
        RenderTexture::kFlagDontCareColor | (keepDepth ? 0u : uint32_t(RenderTexture::kFlagDontCareDepth)) | hdrFlag;
    SetRenderTargets(hdr ? 3 : 4, colors, depth, targets[0], 0, -1, flags);
    ClearTarget(keepDepth ? kClearColor : kClearAll, 0.0f, 0.0f, 0.0f, 0.0f);
    if (hdr)
    {
        SetRenderTargets(4, colors, depth, targets[0], 0, -1, flags);
    }
    device.SetSRGBWrite(linear);
    device.SetViewMatrix(loop.viewMatrix);
    ExecuteCameraEvent(loop, kCameraEventBeforeGBuffer);
    GeometryPass pass{loop, table, leftovers, keepShadowMaps, receiverBounds, false};
    DrawGeometryPass(pass, opaque, Prismark::kLightModeDeferred);
    ExecuteCameraEvent(loop, kCameraEventAfterGBuffer);
    device.SetSRGBWrite(false);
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
    for (int32_t i = 0; i < targetCount && i < kGBufferTargetCount; ++i)
    {
        if (targets[i] != nullptr)
        {
            targets[i]->SetGlobalShaderProperty(Names().gBuffer[i]);
        }
    }
    if (targetCount > 2 && targets[2] != nullptr)
    {
        targets[2]->SetGlobalShaderProperty(Names().cameraNormalsTexture);
    }
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetOddNegativeScale(false);
    DeferredLightSetup setup;
    PrepareLightSetup(setup, loop, target, lightmapFade, table, receiverBounds, keepShadowMaps);
    setup.path = kDeferredLightShading;
    setup.lightingMaterial = GetDeferredShadingMaterial();
    RenderTexture* lightingBuffer = targets[3];
    setup.lightTarget = &lightingBuffer;
    {
        DeviceMatrixScope scope(device);
        device.SetWorldMatrix(Matrix4x4f().SetIdentity());
        setup.savedView = device.GetViewMatrix();
        setup.savedProjection = device.GetProjectionMatrix();
        ExecuteCameraEvent(loop, kCameraEventBeforeLighting);
        if (setup.lightingMaterial != nullptr)
        {
            DrawLights(setup, lights);
        }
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
    device.SetSRGBWrite(linear && (target == nullptr || target->GetSRGB()));
    if (loop.camera != nullptr)
    {
        loop.camera->Clear(true);
    }
    SetGlobalTextureOrDefault(GetDeferredLightProperties().lightBuffer, lightingBuffer, GetBuiltinWhiteTexture());
    ExecuteCameraEvent(loop, kCameraEventBeforeFinalPass);
    if (Material* material = GetDeferredShadingMaterial())
    {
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
    depth = nullptr;
    depthNormals = nullptr;
    depthTextureAlone = false;
    if (GetDeferredShadingMaterial() == nullptr)
    {
        return;
    }
    std::sort(opaque.begin(), opaque.end(), &DeferredNodeLess);
    GfxDevice& device = GetGfxDevice();
    const Vector4f fade = SetShadowFades();
    SetDeferredAmbient();
    RenderTexture* target = loop.camera != nullptr ? loop.camera->GetCurrentTargetTexture() : nullptr;
    if (target != nullptr)
    {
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
    depth = targets[0];
    int32_t depthTextureID = target != nullptr ? target->GetTextureID() : 0;
    const int32_t depthFormat = target != nullptr ? target->GetDepthFormat() : kDepthWithStencil;

    const int32_t depthMode = loop.camera != nullptr ? loop.camera->GetDepthTextureMode() : 0;
    if (GetGraphicsCaps().hasDepthTexture != 0 && (MainLightIsShadowedDirectional(lights) || (depthMode & 1) != 0))
    {
        RenderSurfaceRef color = targets[0] != nullptr ? targets[0]->GetColorSurface() : nullptr;
        RenderSurfaceRef depthSurface = target != nullptr ? target->GetDepthSurface() : nullptr;
        RenderForwardNodesDepth(loop, leftovers, color, depthSurface, (depthMode & 1) != 0);
        if (hdr && target != nullptr)
        {
            RenderSurfaceRef targetColor = target->GetColorSurface();
            SetRenderTargets(1, &targetColor, depthSurface, target, 0, -1, 0);
        }
    }
    CopyDeferredDepth(loop, depthFormat, depth, depthTextureID, depthTextureAlone);
    GetGfxDevice().GetBuiltinValues().vectors[Names().lightmapFade] = fade;
    RenderDeferredLighting(loop, lights, target, depthTextureID, targets, count, fade, table, receivers,
                           keepShadowMaps);
    if (hdr)
    {
        ExecuteCameraEvent(loop, kCameraEventBeforeFinalPass);
        ExecuteCameraEvent(loop, kCameraEventAfterFinalPass);
    }
    else
    {
        RenderDeferredFinal(loop, target, targets[3], linear);
    }
    if ((depthMode & 2) != 0)
    {
        depthNormals = CombineDepthNormals(loop);
    }
    RenderTexture::SetActive(target, 0, -1);
    device.SetViewMatrix(loop.viewMatrix);
    device.SetOddNegativeScale(false);
}

/*
 * Gathers consecutive objects that share a prepared pass and a renderer kind into one draw, and
 * writes the built-in shader values that vary per object. Init has to come first, because two of
 * the trackers write through the batch while they are constructed. Before an object is added, the
 * trackers take its lighting; one that has to write flushes the queue, then puts the vectors into
 * the device's values and into a property block, which the next Add or RenderSingle sends to the
 * device. Queued objects are drawn only by Flush, so the last Add must be followed by one.
 * RenderNodeBatchKey decides which neighbouring nodes can share a pass.
 */
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"

#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/RenderLoops/RendererLighting.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Renderers/LightingSettings.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Properties/TexEnv.h"

#include <cmath>
#include <cstring>

namespace
{
// Both ids start as built-in constants and are replaced when RegisterLODFadeKeywords runs, so
// SetLODFade reads them at each call.
int g_LODFadePercentageKeyword = kKeywordLODFadePercentage;
int g_LODFadeCrossfadeKeyword = kKeywordLODFadeCrossfade;

void RegisterLODFadeKeywords()
{
    g_LODFadePercentageKeyword = ShaderKeyword::Create("LOD_FADE_PERCENTAGE");
    g_LODFadeCrossfadeKeyword = ShaderKeyword::Create("LOD_FADE_CROSSFADE");
}

void CleanupLODFadeKeywords() {}

const RegisterInitCallbacksOnLoad g_LODFadeKeywordRegistration(RegisterLODFadeKeywords, CleanupLODFadeKeywords, 1);

// A built-in vector as both the device's value index and the property name of a block entry.
struct BatchBuiltinVector
{
    int32_t index = -1;
    FastPropertyName name;
};

// A name the device does not know as a built-in keeps index -1 but still gets its property name.
// SetBuiltinVector then skips the device's array and only adds the block entry.
BatchBuiltinVector LookUpBatchBuiltinVector(const char* name)
{
    BatchBuiltinVector vector;
    int index = -1;
    if (GetBuiltinVectorIndex(name, &index))
    {
        vector.index = index;
    }
    vector.name.Init(name);
    return vector;
}

// These values index the table in GetBatchVector, so both lists must keep the same order. A new
// name goes before kBatchVectorNameCount, which sizes the table.
enum BatchVectorName
{
    kBatchSHAr,
    kBatchSHAg,
    kBatchSHAb,
    kBatchSHBr,
    kBatchSHBg,
    kBatchSHBb,
    kBatchSHC,
    kBatchLightmapST,
    kBatchDynamicLightmapST,
    kBatchSpecCube0HDR,
    kBatchSpecCube0BoxMin,
    kBatchSpecCube0BoxMax,
    kBatchSpecCube0ProbePosition,
    kBatchSpecCube1HDR,
    kBatchSpecCube1BoxMin,
    kBatchSpecCube1BoxMax,
    kBatchSpecCube1ProbePosition,
    kBatchVectorNameCount,
};

const BatchBuiltinVector& GetBatchVector(BatchVectorName which)
{
    // Built on the first call and not during static initialisation, so the name lookups do not
    // depend on the order in which translation units start up.
    static const BatchBuiltinVector table[kBatchVectorNameCount] = {
        LookUpBatchBuiltinVector("vorla_SHAr"),
        LookUpBatchBuiltinVector("vorla_SHAg"),
        LookUpBatchBuiltinVector("vorla_SHAb"),
        LookUpBatchBuiltinVector("vorla_SHBr"),
        LookUpBatchBuiltinVector("vorla_SHBg"),
        LookUpBatchBuiltinVector("vorla_SHBb"),
        LookUpBatchBuiltinVector("vorla_SHC"),
        LookUpBatchBuiltinVector("vorla_LightmapST"),
        LookUpBatchBuiltinVector("vorla_DynamicLightmapST"),
        LookUpBatchBuiltinVector("vorla_SpecCube0_HDR"),
        LookUpBatchBuiltinVector("vorla_SpecCube0_BoxMin"),
        LookUpBatchBuiltinVector("vorla_SpecCube0_BoxMax"),
        LookUpBatchBuiltinVector("vorla_SpecCube0_ProbePosition"),
        LookUpBatchBuiltinVector("vorla_SpecCube1_HDR"),
        LookUpBatchBuiltinVector("vorla_SpecCube1_BoxMin"),
        LookUpBatchBuiltinVector("vorla_SpecCube1_BoxMax"),
        LookUpBatchBuiltinVector("vorla_SpecCube1_ProbePosition"),
    };
    return table[which];
}

void WriteBatchVector(BatchRenderer& batch, BatchVectorName which, const Vector4f& value)
{
    const BatchBuiltinVector& vector = GetBatchVector(which);
    batch.SetBuiltinVector(vector.index, vector.name, value);
}

// Index 0 is the static lightmap and 1 the dynamic one; either is enough. Raw values of 0xFFFE and
// above count as no lightmap: 3 passes the test, 0xFFFF does not.
bool BatchHasLightmap(const BaseRenderer& renderer)
{
    return renderer.GetLightmapIndexRaw(0) < 0xFFFE || renderer.GetLightmapIndexRaw(1) < 0xFFFE;
}

// Missing build settings count as permission to batch.
bool BatchDynamicBatchingEnabled()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings == nullptr || settings->GetEnableDynamicBatching();
}

int BatchFadeSign(float fade)
{
    return fade > 0.0f ? 1 : (fade < 0.0f ? -1 : 0);
}
} // namespace

BatchRenderer::BatchRenderer()
{
    m_Instances.reserve(kInitialInstanceCapacity);
}

// The device, its values and the pass context are null until this has run. It also turns dynamic
// batching back on, so SetAllowDynamicBatching has a lasting effect only when called afterwards.
void BatchRenderer::Init(ShaderKeywordState& passContext)
{
    m_Device = &GetGfxDevice();
    m_BuiltinValues = &m_Device->GetBuiltinValues();
    m_PassContext = &passContext;
    m_AllowDynamicBatching = true;
}

void BatchRenderer::ApplyPendingProperties()
{
    if (m_PropertyBlock.IsEmpty())
    {
        return;
    }
    // The record points into the block's own storage, so the block may be cleared only after the
    // device has taken the values. Clearing it keeps these entries from being applied again for
    // the next object.
    ShaderPropertyValues values;
    values.records = m_PropertyBlock.GetPropertiesBegin();
    values.recordCount = int32_t(m_PropertyBlock.GetPropertyCount());
    values.values = m_PropertyBlock.GetValuesBegin();
    values.valueCount = int32_t(m_PropertyBlock.GetValueCount());
    m_Device->ApplyShaderProperties(values);
    m_PropertyBlock.Clear();
}

// Does not flush. Objects still queued would be drawn with the new value, so the trackers' Set
// methods call Flush before they write.
void BatchRenderer::SetBuiltinVector(int32_t builtinIndex, FastPropertyName name, const Vector4f& value)
{
    if (builtinIndex >= 0 && builtinIndex < BuiltinShaderValues::kVectorCount)
    {
        m_BuiltinValues->vectors[builtinIndex] = value;
    }
    m_PropertyBlock.AddPropertyVector(name, value);
}

void BatchRenderer::Add(BaseRenderer& renderer, const VisibleNode& visible, int32_t subsetIndex,
                        const ShaderChannelBindings& pass)
{
    // The block is sent before the queue is examined, so code that fills it through
    // GetPropertyBlock has to flush first, or the entries would also reach objects still waiting.
    ApplyPendingProperties();
    // The plain one-frame kind is drawn on its own: its batched draw reads the mesh of a renderer
    // component, which its entry does not name. One-frame kinds of their own batch by `source`.
    const bool batchable = (pass.passFlags & kShaderPassCanBatch) != 0 && renderer.CanBatch() &&
                           renderer.GetRendererKind() != kRendererIntermediate;
    // Passes are compared by address, so equal bindings at two addresses still split the batch. An
    // object that cannot batch flushes as well, which keeps the draws in the order of the Add
    // calls.
    if (m_CurrentPass != &pass || m_CurrentRendererKind != renderer.GetRendererKind() || !batchable)
    {
        Flush();
        // Flush reads this pointer later, so the bindings must stay alive until the queue has been
        // drawn.
        m_CurrentPass = &pass;
        m_CurrentRendererKind = renderer.GetRendererKind();
    }
    if (!batchable)
    {
        ApplyWorldMatrixAndType(visible.worldMatrix, visible.transformType);
        renderer.Render(subsetIndex, pass);
        return;
    }
    if (m_Instances.empty())
    {
        // Flush draws the whole queue through this renderer. The kind test above ensures that the
        // entries after it come from renderers of the same kind.
        m_FirstRenderer = &renderer;
    }
    BatchRenderObject& instance = m_Instances.emplace_back();
    instance.worldMatrix = visible.worldMatrix;
    // `renderer` names renderer components only; `source` names every renderer.
    instance.renderer = renderer.IsRendererComponent() ? static_cast<Renderer*>(&renderer) : nullptr;
    // The queue keeps the renderer's address, so a queued renderer must outlive the next Flush.
    instance.source = &renderer;
    instance.submeshIndex = subsetIndex;
    instance.transformType = visible.transformType;
}

void BatchRenderer::Flush()
{
    if (m_Instances.empty())
    {
        return;
    }
    // A lone object takes the ordinary Render path, which needs its world matrix set beforehand.
    // RenderBatch gets the matrices through the instances instead.
    if (m_Instances.size() == 1)
    {
        const BatchRenderObject& instance = m_Instances[0];
        ApplyWorldMatrixAndType(instance.worldMatrix, instance.transformType);
        m_FirstRenderer->Render(instance.submeshIndex, *m_CurrentPass);
    }
    else
    {
        // Dynamic batching needs both the loop's permission and the build setting.
        const bool allowDynamic = m_AllowDynamicBatching && BatchDynamicBatchingEnabled();
        m_FirstRenderer->RenderBatch(m_Instances.data(), int32_t(m_Instances.size()), allowDynamic, *m_CurrentPass);
    }
    // Keeps the storage for the next batch. The current pass and renderer kind stay set too, so a
    // later Add with the same pass simply starts a new queue.
    m_Instances.clear_dont_free();
    m_FirstRenderer = nullptr;
}

// Leaves the queue alone: objects added earlier and not yet flushed are drawn after this one. Call
// Flush first where the order matters.
void BatchRenderer::RenderSingle(BaseRenderer& renderer, const VisibleNode& visible, int32_t subsetIndex,
                                 const ShaderChannelBindings& pass)
{
    ApplyPendingProperties();
    ApplyWorldMatrixAndType(visible.worldMatrix, visible.transformType);
    renderer.Render(subsetIndex, pass);
}

bool RenderNodeBatchKey::Differs(const RenderNodeBatchKey& a, const RenderNodeBatchKey& b)
{
    if (a.material != b.material || a.shader != b.shader || a.subShaderIndex != b.subShaderIndex ||
        a.propertyBlockHash != b.propertyBlockHash || a.winding != b.winding)
    {
        return true;
    }
    // The sign separates the two kinds of fade, which need different keywords in SetLODFade. So
    // 0.5 and -0.5 differ, although the device would get 0.5 for both.
    const int sign = BatchFadeSign(a.lodFade);
    if (sign != BatchFadeSign(b.lodFade))
    {
        return true;
    }
    // Negative fades must match within 1e-6. The others are compared by sixteenths: 0.50 and 0.55
    // both floor to 8 and can share a pass, while 0.57 gives 9.12, floors to 9 and needs a new
    // one.
    if (sign < 0)
    {
        if (std::fabs(a.lodFade - b.lodFade) > 1e-6f)
        {
            return true;
        }
    }
    else if (std::floor(16.0f * a.lodFade) != std::floor(16.0f * b.lodFade))
    {
        return true;
    }
    return a.lightmapIndices != b.lightmapIndices;
}

// The node's subShaderIndex carries two facts, the index and a flag bit for flipped winding, which
// are split here. Without a visible node the fade and the hash stay 0, and without a property
// block the hash does, so such nodes can still match one another.
RenderNodeBatchKey MakeRenderNodeBatchKey(const RenderNode& node)
{
    RenderNodeBatchKey key;
    key.material = node.material;
    key.shader = node.shader;
    key.subShaderIndex = GetRenderNodeSubShader(node.subShaderIndex);
    key.winding = (node.subShaderIndex & kRenderNodeFlippedWinding) != 0 ? 1 : 0;
    key.lightmapIndices = node.lightmapIndices;
    if (node.visibleNode != nullptr)
    {
        key.lodFade = node.visibleNode->lodFade;
        if (const BaseRenderer* renderer = node.visibleNode->renderer)
        {
            if (const MaterialPropertyBlock* block = renderer->GetPropertyBlock())
            {
                key.propertyBlockHash = int32_t(block->GetHash());
            }
        }
    }
    return key;
}

// Queued objects are not flushed here, so that is up to the caller. Each branch settles both
// keywords, because the mask still holds what the previous object left.
void SetLODFade(GfxDevice& device, ShaderKeywordState& passContext, float fade)
{
    device.SetLODFade(std::fabs(fade));
    ShaderKeywordMask& mask = passContext.mask;
    if (fade > 0.0f)
    {
        mask.Enable(g_LODFadeCrossfadeKeyword);
        mask.Disable(g_LODFadePercentageKeyword);
    }
    else if (fade < 0.0f)
    {
        mask.Enable(g_LODFadePercentageKeyword);
        mask.Disable(g_LODFadeCrossfadeKeyword);
    }
    else
    {
        mask.Disable(g_LODFadeCrossfadeKeyword);
        mask.Disable(g_LODFadePercentageKeyword);
    }
}

// Goes straight to the device and not through the property block, so it does not wait for the next
// Add.
void SetVertexLitLightmapST(const BaseRenderer& renderer, GfxDevice& device, bool forceDefaults)
{
    if (forceDefaults || !BatchHasLightmap(renderer))
    {
        const float defaults[4] = {1.0f, 1.0f, 0.0f, 0.0f};
        device.SetLightmapScaleOffset(defaults);
        return;
    }
    const Vector4f& st = renderer.GetLightmapST(0);
    const float scaleOffset[4] = {st.x, st.y, st.z, st.w};
    device.SetLightmapScaleOffset(scaleOffset);
}

// Calls Write and not Set: m_Current is already all zero, so Set would see no change and the
// device would keep whatever the vectors held before.
SphericalHarmonicsTracker::SphericalHarmonicsTracker(BatchRenderer& batch)
    : m_Batch(batch)
{
    const float zero[kSphericalHarmonicsCoefficientCount] = {};
    Write(zero);
}

void SphericalHarmonicsTracker::Set(const float* coefficients)
{
    // A bytewise comparison, so 0.0 and -0.0 count as different; that costs only an extra flush
    // and write.
    if (std::memcmp(coefficients, m_Current, sizeof(m_Current)) == 0)
    {
        return;
    }
    Write(coefficients);
}

// Rewrites each channel's nine coefficients as terms of a polynomial in a direction (x, y, z).
// Coefficients 3, 1 and 2 belong to x, y and z, hence the reordering. Coefficient 6 belongs to
// 3*z*z - 1, so its -1 part moves into the constant and the rest into the B vector. With c[0] = 1
// and c[6] = 0.2 the constant is 0.8 and the z*z factor 0.6; at z = 1 they add up to 1.4, the same
// as 1 + 0.2 * 2.
void SphericalHarmonicsTracker::Write(const float* c)
{
    m_Batch.Flush();
    std::memcpy(m_Current, c, sizeof(m_Current));
    WriteBatchVector(m_Batch, kBatchSHAr, Vector4f(c[3], c[1], c[2], c[0] - c[6]));
    WriteBatchVector(m_Batch, kBatchSHAg, Vector4f(c[12], c[10], c[11], c[9] - c[15]));
    WriteBatchVector(m_Batch, kBatchSHAb, Vector4f(c[21], c[19], c[20], c[18] - c[24]));
    WriteBatchVector(m_Batch, kBatchSHBr, Vector4f(c[4], c[5], 3.0f * c[6], c[7]));
    WriteBatchVector(m_Batch, kBatchSHBg, Vector4f(c[13], c[14], 3.0f * c[15], c[16]));
    WriteBatchVector(m_Batch, kBatchSHBb, Vector4f(c[22], c[23], 3.0f * c[24], c[25]));
    // The last coefficient of the three channels shares one vector.
    WriteBatchVector(m_Batch, kBatchSHC, Vector4f(c[8], c[17], c[26], 1.0f));
}

// Writes nothing, unlike the other two trackers; m_HasCurrent makes the first Set write whatever
// it is given.
ReflectionProbeTracker::ReflectionProbeTracker(BatchRenderer& batch)
    : m_Batch(batch)
{
}

namespace
{
bool SameProbe(const ReflectionProbeData& a, const ReflectionProbeData& b)
{
    return a.source == b.source && a.texture == b.texture && a.hdrDecodeValues == b.hdrDecodeValues &&
           a.boxCenter == b.boxCenter && a.boxExtents == b.boxExtents && a.probePosition == b.probePosition &&
           a.boxProjection == b.boxProjection;
}
} // namespace

void ReflectionProbeTracker::Set(const ReflectionProbeBlendInfo& probes)
{
    if (m_HasCurrent && SameProbe(m_Current.probes[0], probes.probes[0]) &&
        SameProbe(m_Current.probes[1], probes.probes[1]) && m_Current.blend == probes.blend)
    {
        return;
    }
    // The flush has to come before the texture assignments too, since those change the device's
    // values in place.
    m_Batch.Flush();
    m_HasCurrent = true;
    m_Current = probes;

    BuiltinShaderValues& values = m_Batch.GetBuiltinValues();
    const char* const textureNames[2] = {"vorla_SpecCube0", "vorla_SpecCube1"};
    for (int i = 0; i < 2; ++i)
    {
        int slot = -1;
        // A name without a built-in slot is skipped here, while its vectors are still written
        // below.
        if (GetBuiltinTextureIndex(textureNames[i], &slot))
        {
            Prismark::TexEnv::SetBuiltinTexture(values.textures[slot], probes.probes[i].source, nullptr, -1, nullptr,
                                                -1);
        }
    }
    // The first probe's minimum carries the blend weight and each maximum a 1; each position carries
    // the box-projection flag. An unbounded default slot gives infinite corners.
    const BatchVectorName hdr[2] = {kBatchSpecCube0HDR, kBatchSpecCube1HDR};
    const BatchVectorName boxMin[2] = {kBatchSpecCube0BoxMin, kBatchSpecCube1BoxMin};
    const BatchVectorName boxMax[2] = {kBatchSpecCube0BoxMax, kBatchSpecCube1BoxMax};
    const BatchVectorName position[2] = {kBatchSpecCube0ProbePosition, kBatchSpecCube1ProbePosition};
    for (int i = 0; i < 2; ++i)
    {
        const ReflectionProbeData& probe = probes.probes[i];
        // A box centred at (0, 1, 0) with extents (5, 3, 5) gives the corners (-5, -2, -5) and (5,
        // 4, 5). With a blend of 0.75 the first probe's minimum has w = 0.75 and the second's has
        // w = 1.
        const Vector3f min = probe.boxCenter - probe.boxExtents;
        const Vector3f max = probe.boxCenter + probe.boxExtents;
        WriteBatchVector(m_Batch, hdr[i], probe.hdrDecodeValues);
        WriteBatchVector(m_Batch, boxMin[i], Vector4f(min.x, min.y, min.z, i == 0 ? probes.blend : 1.0f));
        WriteBatchVector(m_Batch, boxMax[i], Vector4f(max.x, max.y, max.z, 1.0f));
        WriteBatchVector(
            m_Batch, position[i],
            Vector4f(probe.probePosition.x, probe.probePosition.y, probe.probePosition.z, probe.boxProjection));
    }
}

LightmapTracker::LightmapTracker(BatchRenderer& batch)
    : m_Batch(batch)
{
    WriteDefaults();
}

// Leaves flushing to the caller. A scale of 1 and an offset of 0 leave lightmap coordinates
// unchanged.
void LightmapTracker::WriteDefaults()
{
    const Vector4f defaults(1.0f, 1.0f, 0.0f, 0.0f);
    WriteBatchVector(m_Batch, kBatchLightmapST, defaults);
    WriteBatchVector(m_Batch, kBatchDynamicLightmapST, defaults);
    m_DefaultsActive = true;
}

void LightmapTracker::Set(const BaseRenderer& renderer, int32_t staticBatchIndex)
{
    if (!BatchHasLightmap(renderer) || staticBatchIndex != 0)
    {
        // Lets a run of objects without lightmaps stay in one batch: only the first one after a
        // lightmapped object flushes.
        if (!m_DefaultsActive)
        {
            m_Batch.Flush();
            WriteDefaults();
        }
        return;
    }
    // The previous scale-offsets are not compared, so each lightmapped object that is not
    // statically batched flushes the queue and starts a new batch.
    m_Batch.Flush();
    WriteBatchVector(m_Batch, kBatchLightmapST, renderer.GetLightmapST(0));
    WriteBatchVector(m_Batch, kBatchDynamicLightmapST, renderer.GetLightmapST(1));
    m_DefaultsActive = false;
}

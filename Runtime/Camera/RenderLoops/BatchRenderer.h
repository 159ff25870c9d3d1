#pragma once

// The collector every render loop hands its objects to: consecutive objects drawn with one prepared
// pass by renderers of one kind go to the first renderer as one batch; others are drawn at once.
// Beside it, the per-object trackers that write built-in shader values only when they change, each
// flushing the pending batch first so a batch never spans a change of per-object state.

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Renderers/LightingSettings.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"

#include <cstdint>

class BaseRenderer;
class GfxDevice;
class Material;
class Shader;
struct BuiltinShaderValues;
struct RenderNode;
struct ShaderChannelBindings;
struct ShaderKeywordState;
class ShaderTextureSource;
struct VisibleNode;

class BatchRenderer
{
public:
    static constexpr int32_t kInitialInstanceCapacity = 128;

    BatchRenderer();
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;

    // Binds the collector to the current device and the loop's pass context.
    void Init(ShaderKeywordState& passContext);

    // Queues the object when the pass allows batching and the renderer can batch; draws it at once
    // otherwise. A change of pass or renderer kind flushes what is pending first.
    void Add(BaseRenderer& renderer, const VisibleNode& visible, int32_t subsetIndex,
             const ShaderChannelBindings& pass);
    void Flush();
    // Draws the object at once, bypassing the batch (passes drawn once per light).
    void RenderSingle(BaseRenderer& renderer, const VisibleNode& visible, int32_t subsetIndex,
                      const ShaderChannelBindings& pass);

    // Per-object values applied to the device before the next object is added.
    MaterialPropertyBlock& GetPropertyBlock() { return m_PropertyBlock; }

    BuiltinShaderValues& GetBuiltinValues() { return *m_BuiltinValues; }

    GfxDevice& GetDevice() { return *m_Device; }

    ShaderKeywordState& GetPassContext() { return *m_PassContext; }

    void SetAllowDynamicBatching(bool allow) { m_AllowDynamicBatching = allow; }

    int32_t GetPendingCount() const { return int32_t(m_Instances.size()); }

    // Writes a built-in vector into the device's values and as an entry of the pending block.
    void SetBuiltinVector(int32_t builtinIndex, FastPropertyName name, const Vector4f& value);

private:
    void ApplyPendingProperties();

    MaterialPropertyBlock m_PropertyBlock;
    BuiltinShaderValues* m_BuiltinValues = nullptr;
    GfxDevice* m_Device = nullptr;
    dynamic_array<BatchRenderObject> m_Instances;
    BaseRenderer* m_FirstRenderer = nullptr;
    const ShaderChannelBindings* m_CurrentPass = nullptr;
    int32_t m_CurrentRendererKind = -1;
    ShaderKeywordState* m_PassContext = nullptr;
    bool m_AllowDynamicBatching = true;
};

// What decides whether two consecutive nodes may share a prepared pass.
struct RenderNodeBatchKey
{
    const Material* material = nullptr;
    const Shader* shader = nullptr;
    int32_t propertyBlockHash = 0;
    int32_t subShaderIndex = -1;
    int32_t winding = 0;
    float lodFade = 0.0f;
    uint32_t lightmapIndices = 0;

    // True when the nodes need a new pass: material, shader, subshader, property block or winding
    // differ, the LOD fades differ in sign or value (a cross-fade by its sixteenth), or else the
    // lightmap indices differ. An empty key (no material) differs from every node's.
    static bool Differs(const RenderNodeBatchKey& a, const RenderNodeBatchKey& b);
};

RenderNodeBatchKey MakeRenderNodeBatchKey(const RenderNode& node);

// The LOD fade of the next objects: the device gets |fade|; a positive fade enables
// "LOD_FADE_CROSSFADE", a negative one "LOD_FADE_PERCENTAGE", 0 neither.
void SetLODFade(GfxDevice& device, ShaderKeywordState& passContext, float fade);

// The fixed-function lightmap transform: (1, 1, 0, 0) when forced or the renderer has no lightmap,
// else its static lightmap scale-offset.
void SetVertexLitLightmapST(const BaseRenderer& renderer, GfxDevice& device, bool forceDefaults);

constexpr int kSphericalHarmonicsCoefficientCount = 27;

// Probe lighting, coefficients channel-major (red 0-8, green 9-17, blue 18-26).
class SphericalHarmonicsTracker
{
public:
    // Starts with the all-zero set written.
    explicit SphericalHarmonicsTracker(BatchRenderer& batch);

    // Writes the seven "vorla_SH" vectors when the set differs from the current one.
    void Set(const float* coefficients);

private:
    void Write(const float* coefficients);

    BatchRenderer& m_Batch;
    float m_Current[kSphericalHarmonicsCoefficientCount] = {};
};

class ReflectionProbeTracker
{
public:
    explicit ReflectionProbeTracker(BatchRenderer& batch);

    // Writes the two probes' textures and vectors when the record differs from the current one.
    void Set(const ReflectionProbeBlendInfo& probes);

private:
    BatchRenderer& m_Batch;
    ReflectionProbeBlendInfo m_Current;
    bool m_HasCurrent = false;
};

class LightmapTracker
{
public:
    // Starts with the default scale-offsets written.
    explicit LightmapTracker(BatchRenderer& batch);

    // The renderer's lightmap scale-offsets; the defaults (1, 1, 0, 0) when it has no lightmap or
    // is statically batched.
    void Set(const BaseRenderer& renderer, int32_t staticBatchIndex);

private:
    void WriteDefaults();

    BatchRenderer& m_Batch;
    bool m_DefaultsActive = false;
};

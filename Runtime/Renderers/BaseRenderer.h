#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <bit>
#include <cstdint>
#include <cstring>

class MaterialPropertyBlock;
class Mesh;
class Transform;
struct BatchRenderObject;
struct ShaderPropertyValues;

// Renderer kind codes, one byte constant for each object's life; the batching pass merges only
// renderers of one kind. Not the device kind of the graphics device, a separate numbering.
enum RendererKind : uint8_t
{
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererSprite = 4,
    kRendererParticle = 5,
    kRendererTrail = 6,
    kRendererLine = 7,
    kRendererParticleSystem = 8,
    kRendererBillboard = 9,
    kRendererIntermediate = 10,
    // One-frame renderers that batch among their own kind; the batch entries name them by `source`.
    kRendererBillboardTree = 11,
};

// The render-node side of every renderer: what the culling and render loops read while drawing
// and the operations they call. Components derive through Renderer; one-frame renderers directly.
class BaseRenderer
{
public:
    explicit BaseRenderer(uint8_t kind);
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;
    virtual ~BaseRenderer();

    // Draws material slot `subset` with the pass's channel bindings.
    virtual void Render(int32_t subset, const ShaderChannelBindings& channels) = 0;

    virtual bool CanBatch() const { return false; }

    // Draws objects of this kind together; none by default. `allowDynamicBatching` passes on the
    // build's dynamic-batching setting (false for a run the caller does not let merge).
    virtual void RenderBatch(const BatchRenderObject* objects, int32_t count, bool allowDynamicBatching,
                             const ShaderChannelBindings& channels);

    virtual void BecameVisible() { m_IsVisible = true; }

    virtual void BecameInvisible() { m_IsVisible = false; }

    virtual int32_t GetLayer() const = 0;

    virtual float GetSortingFudge() const { return 0.0f; }

    virtual int32_t GetMaterialCount() const = 0;
    // The material's instance id.
    virtual int32_t GetMaterial(int32_t index) const = 0;

    virtual int32_t GetSubsetIndex(int32_t index) const { return index; }

    // The instance id of the combined mesh of a statically batched renderer; 0 for none.
    virtual int32_t GetStaticBatchMeshID() const { return 0; }

    // The unique id of the mesh drawn; 0 for none.
    virtual uint32_t GetMeshID() const { return 0; }

    virtual int16_t GetDistanceSortingOrder() const { return 0; }

    virtual void UpdateTransformInfo() = 0;

    uint8_t GetRendererKind() const { return m_RendererKind; }

    // True for the renderer components (class Renderer and its kinds), false for one-frame renderers;
    // lets the scene reach the component side without a dynamic cast.
    bool IsRendererComponent() const { return m_IsRendererComponent; }

    const AABB& GetLocalAABB() const { return m_LocalAABB; }

    const Matrix4x4f& GetWorldMatrix() const { return m_WorldMatrix; }

    TransformType GetTransformType() const { return m_TransformType; }

    bool IsVisible() const { return m_IsVisible; }

    bool IsTransformDirty() const { return m_TransformDirty; }

    bool IsBoundsDirty() const { return m_BoundsDirty; }

    uint8_t GetCastShadows() const { return m_CastShadows; }

    bool GetReceiveShadows() const { return m_ReceiveShadows; }

    void SetCastShadows(uint8_t castShadows) { m_CastShadows = castShadows; }

    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive; }

    // Slot 0 the static lightmap, slot 1 the real-time one; 0xFFFF for none.
    uint16_t GetLightmapIndexRaw(int slot) const { return m_LightmapIndex[slot]; }

    const Vector4f& GetLightmapST(int slot) const { return m_LightmapTilingOffset[slot]; }

    // Whether the lightmap UVs drawn already carry the real-time tiling of slot 1 (none does yet).
    virtual bool LightmapUVsCarryDynamicTiling() const { return false; }

    int32_t GetReflectionProbeUsage() const { return m_ReflectionProbeUsage; }

    void SetReflectionProbeUsage(int32_t usage) { m_ReflectionProbeUsage = usage; }

    int32_t GetLightProbeUsage() const { return m_LightProbeUsage; }

    void SetLightProbeUsage(int32_t usage) { m_LightProbeUsage = usage; }

    int32_t GetLightingIndex() const { return m_LightingIndex; }

    int32_t GetProbeAnchor() const { return m_ProbeAnchor; }

    // Usage 1 with probes present, or usage 2 with the second probe data present, and in both cases
    // neither a static nor a real-time lightmap.
    bool ShouldUseLightProbes(bool probesPresent, bool secondDataPresent) const;
    // The renderer's probe lighting (kLightProbeCoefficientCount floats): with usage 2 the stored
    // coefficients of its lighting index, with usage 1 the probes interpolated at its probe anchor or
    // else at the centre of `worldBox`. False for other usages or when the settings have nothing.
    bool GetLightProbeInterpolation(const AABB& worldBox, float* coefficients);

    // Sorting layer position in the high half, sorting order in the low half, each + 0x8000.
    uint32_t GetLayeringKey() const { return m_LayeringKey; }

    // Null until the renderer makes one.
    MaterialPropertyBlock* GetPropertyBlock() const { return m_PropertyBlock; }

    // Overrides the renderer applies before it draws; not owned, null for none.
    void SetCustomProperties(const ShaderPropertyValues* properties) { m_CustomProperties = properties; }

    const ShaderPropertyValues* GetCustomProperties() const { return m_CustomProperties; }

    // The world bounds, brought up to date first when the transform or the bounds changed. Inline:
    // the scene reads them at every registration, and they are usually clean.
    static void GetWorldAABB(BaseRenderer& renderer, AABB& out) { out = renderer.GetWorldAABB(); }

    const AABB& GetWorldAABB()
    {
        if (m_TransformDirty || m_BoundsDirty)
        {
            RecomputeWorldAABB();
        }
        return m_WorldAABB;
    }

private:
    void RecomputeWorldAABB();

protected:
    // The kind byte and the visible, transform-dirty and bounds-dirty bytes after it as one word,
    // the kind in the low byte, so that the common scene paths test them in one compare.
    static constexpr uint32_t kKindByteMask = 0xFFu;
    static constexpr uint32_t kVisibleByteMask = 0xFF00u;
    static constexpr uint32_t kDirtyBytesMask = 0xFFFF0000u;

    uint32_t LoadKindAndSceneState() const
    {
        uint32_t word;
        std::memcpy(&word, &m_RendererKind, sizeof word);
        return word;
    }

    // What scene registration, removal and the bounds read touch comes first, next to the table
    // pointer, so those paths read one or two cache lines of the object instead of six. The kind
    // and the three bytes after it stay together in this order: LoadKindAndSceneState reads them
    // as one word.
    uint8_t m_RendererKind;
    bool m_IsVisible = false;
    bool m_TransformDirty = true;
    bool m_BoundsDirty = true;
    bool m_IsRendererComponent = false;
    // Set by kinds whose UpdateTransformInfo computes the world bounds itself (the line and trail
    // renderers, whose points are in world space), so they are not rebuilt from the local ones.
    bool m_KindSetsWorldAABB = false;
    uint8_t m_CastShadows = 1;
    bool m_ReceiveShadows = true;
    // The renderer component's scene registration, kept here beside the kind and dirty bytes so that
    // enabling, disabling and the pending flush read one or two cache lines of the object rather than
    // four; one-frame renderers leave it unused. The index of the node in the renderer scene, -1
    // while not in it:
    int32_t m_SceneHandle = -1;

    // Enabled and active side by side, so that the membership test reads both in one compare.
    struct SceneSwitches
    {
        bool enabled = true;
        bool active = true;
    };

    static_assert(sizeof(SceneSwitches) == sizeof(uint16_t));
    SceneSwitches m_Switches;
    // The slot in the list of renderers waiting for scene registration; -1 while not linked.
    int32_t m_PendingIndex = -1;
    AABB m_WorldAABB;
    AABB m_LocalAABB;
    uint16_t m_LightmapIndex[2] = {0xFFFF, 0xFFFF};
    int32_t m_ReflectionProbeUsage = 0;
    Vector4f m_LightmapTilingOffset[2];
    Matrix4x4f m_WorldMatrix;
    TransformType m_TransformType = 0;
    MaterialPropertyBlock* m_PropertyBlock = nullptr;
    uint32_t m_LayeringKey = 0x80008000u;
    int32_t m_LightProbeUsage = 0;
    int32_t m_LightingIndex = -1;
    int32_t m_ProbeAnchor = 0; // instance id of the probe anchor transform; 0 for none
    // Where the last probe interpolation ended, the next one's start.
    int32_t m_LastLightProbeTetIndex = -1;
    // Overrides the one-frame renderers apply before drawing; not owned.
    const ShaderPropertyValues* m_CustomProperties = nullptr;
};

static_assert(sizeof(bool) == 1 && std::endian::native == std::endian::little);

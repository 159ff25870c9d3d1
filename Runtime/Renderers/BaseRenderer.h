#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class MaterialPropertyBlock;
class Mesh;
class Transform;
struct BatchRenderObject;
struct ShaderPropertyValues;

// Renderer kind codes; the batching pass merges only renderers of one kind.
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

    // Draws objects of this kind together; none by default.
    virtual void RenderBatch(const BatchRenderObject* objects, int32_t count, const ShaderChannelBindings& channels);

    virtual void BecameVisible() { m_IsVisible = true; }

    virtual void BecameInvisible() { m_IsVisible = false; }

    virtual int32_t GetLayer() const = 0;

    virtual float GetSortingFudge() const { return 0.0f; }

    virtual int32_t GetMaterialCount() const = 0;
    // The material's instance id.
    virtual int32_t GetMaterial(int32_t index) const = 0;

    virtual int32_t GetSubsetIndex(int32_t index) const { return index; }

    // The id batching groups meshes by; 0 for none.
    virtual int32_t GetBatchingMeshID() const { return 0; }

    virtual Mesh* GetMeshValue() const { return nullptr; }

    virtual int16_t GetDistanceSortingOrder() const { return 0; }

    virtual void UpdateTransformInfo() = 0;

    uint8_t GetRendererKind() const { return m_RendererKind; }

    const AABB& GetLocalAABB() const { return m_LocalAABB; }

    const Matrix4x4f& GetWorldMatrix() const { return m_WorldMatrix; }

    TransformType GetTransformType() const { return m_TransformType; }

    bool IsVisible() const { return m_IsVisible; }

    bool IsTransformDirty() const { return m_TransformDirty; }

    bool IsBoundsDirty() const { return m_BoundsDirty; }

    uint8_t GetCastShadows() const { return m_CastShadows; }

    bool GetReceiveShadows() const { return m_ReceiveShadows; }

    // Overrides the renderer applies before it draws; not owned, null for none.
    void SetCustomProperties(const ShaderPropertyValues* properties) { m_CustomProperties = properties; }

    const ShaderPropertyValues* GetCustomProperties() const { return m_CustomProperties; }

    // The world bounds, brought up to date first when the transform changed.
    static void GetWorldAABB(BaseRenderer& renderer, AABB& out);

protected:
    Vector4f m_LightmapTilingOffset[2];
    uint16_t m_LightmapIndex[2] = {0xFFFF, 0xFFFF};
    uint8_t m_RendererKind;
    uint8_t m_CastShadows = 1;
    bool m_ReceiveShadows = true;
    bool m_IsVisible = false;
    int32_t m_ReflectionProbeUsage = 0;
    bool m_TransformDirty = true;
    bool m_BoundsDirty = true;
    Matrix4x4f m_WorldMatrix;
    AABB m_WorldAABB;
    AABB m_LocalAABB;
    TransformType m_TransformType = 0;
    MaterialPropertyBlock* m_PropertyBlock = nullptr;
    uint32_t m_LayeringKey = 0x80008000u;
    int32_t m_LightProbeUsage = 0;
    int32_t m_LightingIndex = -1;
    int32_t m_ProbeAnchor = 0; // instance id of the probe anchor transform; 0 for none
    const ShaderPropertyValues* m_CustomProperties = nullptr;
};

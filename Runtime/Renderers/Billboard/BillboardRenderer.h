#pragma once

#include "Runtime/Renderers/Billboard/BillboardAsset.h"
#include "Runtime/Renderers/Renderer.h"

#include <cstdint>

class Material;
class Mesh;

VORLA_PPTR_TYPE_STRING(BillboardAsset, "BillboardAsset")

// Places one billboard asset at its game object's position and scale, turned about the vertical
// axis by the transform's rotation. It draws with the material and mesh its asset's batch gives it,
// none until a batch hands them over.
class BillboardRenderer final : public Renderer
{
public:
    static constexpr int32_t kClassID = 227;

    explicit BillboardRenderer(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // The box the asset spans: centre (0, bottom + height / 2, 0), extent (width / 2, height / 2,
    // height / 2); empty without an asset.
    void UpdateLocalAABB() override;
    // The world matrix is the world position with scale (x, y, x) of the world scale and no rotation;
    // the rotation about the vertical axis becomes the angle the shader turns the billboard by.
    void UpdateTransformInfo() override;

    int32_t GetMaterialCount() const override { return 1; }

    // The batch material's instance id, 0 while there is none.
    int32_t GetMaterial(int32_t index) const override;

    bool CanBatch() const override { return m_BatchMaterial != nullptr; }

    // Entering the renderer scene takes a reference on the asset's batch entry and joins the asset's
    // registry record, which hands the renderer its batch material and mesh; leaving gives both up.
    void AddToScene() override;
    void RemoveFromScene() override;
    void UpdateSceneRegistration() override;

    // Draws nothing without a batch material and a mesh, which only the batch manager hands out.
    void Render(int32_t subset, const ShaderChannelBindings& channels) override;
    // Draws the instances in chunks that stay within 16-bit indices; a chunk of several becomes one
    // dynamic batch of the batch manager.
    void RenderBatch(const BatchRenderObject* objects, int32_t count, bool allowDynamicBatching,
                     const ShaderChannelBindings& channels) override;

    // What the registry hands to every renderer of an asset.
    void SetBatchMaterialAndMesh(Material* material, Mesh* mesh)
    {
        m_BatchMaterial = material;
        m_Mesh = mesh;
    }

    Material* GetBatchMaterial() const { return m_BatchMaterial; }

    Mesh* GetBatchMesh() const { return m_Mesh; }

    bool IsRegistered() const { return m_Registered; }

    PPtr<BillboardAsset> GetBillboard() const { return m_Billboard; }

    void SetBillboard(PPtr<BillboardAsset> billboard)
    {
        m_Billboard = billboard;
        BoundsChanged();
    }

    float GetScaleX() const { return m_ScaleX; }

    float GetScaleY() const { return m_ScaleY; }

    // Radians, 0 to 2 pi.
    float GetAngle() const { return m_Angle; }

    // The tree wind's billboard value, handed to the shader beside the angle.
    float GetBillboardWind() const { return m_BillboardWind; }

    void SetBillboardWind(float value) { m_BillboardWind = value; }

protected:
    ~BillboardRenderer() override;

private:
    // Applies the camera values, the renderer's own block and this instance's values, then draws.
    void DrawInstance(const ShaderChannelBindings& channels, bool applySharedBlocks) const;
    void Unregister();

    PPtr<BillboardAsset> m_Billboard;
    // The asset the renderer holds a batch reference on, kept apart from m_Billboard, which may
    // change while registered.
    int32_t m_RegisteredAsset = 0;
    bool m_Registered = false;
    Material* m_BatchMaterial = nullptr;
    Mesh* m_Mesh = nullptr;
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    float m_Angle = 0.0f;
    float m_BillboardWind = 0.0f;
};

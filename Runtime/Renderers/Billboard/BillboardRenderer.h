#pragma once

#include "Runtime/Renderers/Billboard/BillboardAsset.h"
#include "Runtime/Renderers/Renderer.h"

#include <cstdint>

class Material;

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

    // Draws nothing without a batch material and a mesh, which only the batch manager hands out.
    void Render(int32_t subset, const ShaderChannelBindings& channels) override;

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

protected:
    ~BillboardRenderer() override = default;

private:
    PPtr<BillboardAsset> m_Billboard;
    Material* m_BatchMaterial = nullptr;
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    float m_Angle = 0.0f;
};

#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

class Material;

// A flat cut-out that turns towards the camera: its size, an outline polygon over which it is drawn,
// one atlas rectangle per image taken from a direction around the vertical axis, and the material
// whose shader and properties the batch material copies.
class BillboardAsset final : public NamedObject
{
public:
    static constexpr int32_t kClassID = 226;

    explicit BillboardAsset(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // Checks the loaded arrays against each other; an asset that fails is reported and never batched.
    void AfterLoad(int32_t mode) override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    float GetWidth() const { return m_Width; }

    float GetBottom() const { return m_Bottom; }

    float GetHeight() const { return m_Height; }

    void SetSize(float width, float bottom, float height)
    {
        m_Width = width;
        m_Bottom = bottom;
        m_Height = height;
    }

    int32_t GetImageCount() const { return int32_t(m_ImageTexCoords.size()); }

    const dynamic_array<Vector4f>& GetImageTexCoords() const { return m_ImageTexCoords; }

    const dynamic_array<uint8_t>& GetRotated() const { return m_Rotated; }

    const dynamic_array<Vector2f>& GetVertices() const { return m_Vertices; }

    const dynamic_array<uint16_t>& GetIndices() const { return m_Indices; }

    // The images' atlas rectangles and their rotated flags (one per image for a consistent asset);
    // the outline and its triangles.
    void SetImageTexCoords(const Vector4f* texCoords, int32_t count);
    void SetRotated(const uint8_t* rotated, int32_t count);
    void SetOutline(const Vector2f* vertices, int32_t vertexCount, const uint16_t* indices, int32_t indexCount);

    PPtr<Material> GetMaterial() const { return m_Material; }

    void SetMaterial(PPtr<Material> material) { m_Material = material; }

    // One rotated flag per image and every outline index below the vertex count.
    bool IsConsistent() const;

protected:
    ~BillboardAsset() override = default;

private:
    float m_Width = 0.0f;
    float m_Bottom = 0.0f;
    float m_Height = 0.0f;
    dynamic_array<Vector4f> m_ImageTexCoords;
    dynamic_array<uint8_t> m_Rotated;
    dynamic_array<Vector2f> m_Vertices;
    dynamic_array<uint16_t> m_Indices;
    PPtr<Material> m_Material;
};

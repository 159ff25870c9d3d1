#pragma once

#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/BitField.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

class Material;
struct Plane;

// Casts a material onto the renderers inside its frustum, like a slide projector (blob shadows,
// decals). While enabled it is a renderable of the render manager, drawn at its material's render
// queue (the geometry queue becomes the one right after the opaque queues); each visible renderer of
// the camera inside the frustum is drawn once more with the projector's material, which gets three
// matrices from world space into the projector's texture space, distance and clip range.
class Projector final : public Behaviour, public Renderable
{
public:
    static constexpr int32_t kClassID = 119;
    // Where a projector without a material, or with a material of the geometry queue, draws.
    static constexpr int32_t kAfterOpaqueQueue = 2501;

    struct Fields
    {
        float nearClipPlane = 0.1f;
        float farClipPlane = 100.0f;
        float fieldOfView = 60.0f;
        float aspectRatio = 1.0f;
        bool orthographic = false;
        float orthographicSize = 10.0f;
        PPtr<Material> material;
        BitField ignoreLayers;
    };

    // The three base matrices and the frustum's culling matrix, from the fields and a transform's
    // world-to-local matrix.
    struct Matrices
    {
        Matrix4x4f projector;
        Matrix4x4f distance;
        Matrix4x4f clip;
        Matrix4x4f culling;
    };

    explicit Projector(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void Reset() override;
    // Keeps the clip range at least 0.01 deep (and the perspective near plane at least 0.01) and the
    // field of view, aspect and size away from zero.
    void CheckConsistency() override;

    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    void Render(const CullResults& results, const ShaderKeywordState& keywords) override;

    const Fields& GetFields() const { return m_Fields; }

    void SetFields(const Fields& fields) { m_Fields = fields; }

    // The render queue the projector joins the render manager under.
    int32_t GetRenderQueueKey() const;

    static Matrices ComputeMatrices(const Fields& fields, const Matrix4x4f& worldToLocal);

protected:
    ~Projector() override;

private:
    Fields m_Fields;
};

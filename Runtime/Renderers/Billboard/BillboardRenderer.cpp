#include "Runtime/Renderers/Billboard/BillboardRenderer.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

namespace
{
const bool g_BillboardRendererRegistered = []
{
    RegisterClassImplementation(BillboardRenderer::kClassID,
                                ClassImplementation{&ProduceObject<BillboardRenderer>,
                                                    int32_t(sizeof(BillboardRenderer)), nullptr, nullptr, nullptr});
    return true;
}();

constexpr float kTwoPi = 6.28318530717958647692f;
} // namespace

BillboardRenderer::BillboardRenderer(MemLabelIdentifier label)
    : Renderer(label, kRendererBillboard)
{
    // Billboards neither cast nor receive shadows and use no probes.
    m_CastShadows = 0;
    m_ReceiveShadows = false;
    m_LightProbeUsage = 0;
    m_ReflectionProbeUsage = 0;
}

template <class TransferT>
void BillboardRenderer::Transfer(TransferT& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Billboard, "m_Billboard");
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(BillboardRenderer)

// Tests generate the record's tree and read it through the checked read directly.
template void BillboardRenderer::Transfer(BinaryWriteTransfer&);
template void BillboardRenderer::Transfer(BinaryReadTransfer&);
template void BillboardRenderer::Transfer(SwappedReadTransfer&);
template void BillboardRenderer::Transfer(SafeReadTransfer&);
template void BillboardRenderer::Transfer(TypeTreeTransfer&);
template void BillboardRenderer::Transfer(RemapTransfer&);

void BillboardRenderer::UpdateLocalAABB()
{
    const auto* asset = dynamic_cast<const BillboardAsset*>(DereferenceInstanceID(m_Billboard.GetInstanceID()));
    if (asset == nullptr)
    {
        m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    const float halfHeight = asset->GetHeight() * 0.5f;
    m_LocalAABB = AABB(Vector3f(0.0f, asset->GetBottom() + halfHeight, 0.0f),
                       Vector3f(asset->GetWidth() * 0.5f, halfHeight, halfHeight));
}

void BillboardRenderer::UpdateTransformInfo()
{
    const bool transformDirty = m_TransformDirty;
    Renderer::UpdateTransformInfo();
    if (!transformDirty)
    {
        return;
    }
    const Transform* transform = GetTransform();
    if (transform == nullptr)
    {
        return;
    }
    const Vector3f scale = transform->GetLossyScale();
    m_ScaleX = scale.x;
    m_ScaleY = scale.y;
    const float y = QuaternionToEuler(transform->GetRotation()).y;
    m_Angle = y - std::floor(y / kTwoPi) * kTwoPi;
    m_WorldMatrix.SetScale(Vector3f(m_ScaleX, m_ScaleY, m_ScaleX));
    const Vector3f position = transform->GetPosition();
    m_WorldMatrix.Get(0, 3) = position.x;
    m_WorldMatrix.Get(1, 3) = position.y;
    m_WorldMatrix.Get(2, 3) = position.z;
}

int32_t BillboardRenderer::GetMaterial(int32_t) const
{
    return m_BatchMaterial != nullptr ? m_BatchMaterial->GetInstanceID() : 0;
}

void BillboardRenderer::Render(int32_t, const ShaderChannelBindings&)
{
    // Only a batch hands out the material and the mesh a billboard draws with; until one has,
    // there is nothing to draw.
}

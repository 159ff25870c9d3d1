#include "Runtime/Terrain/Physics/TerrainCollider.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Serialize/RemapTransfer.h"
#include "Runtime/Serialize/RenamedFieldTable.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Transform/Transform.h"

#include <type_traits>

namespace
{
// Heightmap samples are 16-bit values where this is the full height.
constexpr float kFullHeightSample = 32766.0f;
} // namespace

TerrainCollider::TerrainCollider(MemLabelIdentifier label)
    : Collider(label)
    , m_HeightmapNode(this)
{
}

TerrainCollider::~TerrainCollider()
{
    m_HeightmapNode.Unlink();
}

void TerrainCollider::InitializeClass()
{
    RegisterRenamedField("TerrainCollider", "m_CreateTreeColliders", "m_EnableTreeColliders");
    RegisterMessageHandler(kClassID, kTerrainChanged,
                           [](Object* receiver, int32_t, MessageData& data)
                           { static_cast<TerrainCollider*>(receiver)->OnTerrainChanged(data.GetInt()); });
}

template <class TransferT>
void TerrainCollider::Transfer(TransferT& transfer)
{
    Collider::Transfer(transfer);
    if constexpr (std::is_same_v<TransferT, RemapTransfer>)
    {
        transfer.Transfer(m_TerrainData, "m_TerrainData");
    }
    else
    {
        // The collider part ends aligned, and so does the record before its own fields.
        transfer.Align();
        transfer.Align();
        transfer.Transfer(m_TerrainData, "m_TerrainData");
        transfer.Transfer(m_EnableTreeColliders, "m_EnableTreeColliders");
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(TerrainCollider)

template void TerrainCollider::Transfer(BinaryWriteTransfer&);
template void TerrainCollider::Transfer(BinaryReadTransfer&);
template void TerrainCollider::Transfer(SwappedReadTransfer&);
template void TerrainCollider::Transfer(SafeReadTransfer&);
template void TerrainCollider::Transfer(TypeTreeTransfer&);
template void TerrainCollider::Transfer(RemapTransfer&);

void TerrainCollider::CleanupBeforeDelete()
{
    m_HeightmapNode.Unlink();
    Collider::CleanupBeforeDelete();
}

void TerrainCollider::SetIsTrigger(bool)
{
    WarningStringObject("TerrainColliders can no longer act as triggers since Vorla 5.0", GetInstanceID());
}

void TerrainCollider::Create(const Rigidbody* ignore)
{
    Cleanup();
    TerrainData* data = dynamic_cast<TerrainData*>(DereferenceInstanceID(m_TerrainData.GetInstanceID()));
    if (data == nullptr)
    {
        return;
    }
    Heightmap& heightmap = data->GetHeightmap();
    VorlaPhys::HeightField* field = heightmap.GetPhysicsHeightField();
    if (field == nullptr)
    {
        return;
    }
    const Vector3f scale = heightmap.m_Scale;
    CreateActorWithShape(VorlaPhys::HeightFieldGeometry(field, scale.y / kFullHeightSample, scale.x, scale.z), ignore);
    if (m_Shape != nullptr)
    {
        m_HeightmapNode.Unlink();
        m_HeightmapNode.LinkAfter(heightmap.GetColliders());
    }
}

void TerrainCollider::Cleanup()
{
    Collider::Cleanup();
    m_HeightmapNode.Unlink();
}

void TerrainCollider::TransformChanged(int32_t flags)
{
    Collider::TransformChanged(flags);
    if (m_Shape != nullptr)
    {
        UpdateStaticActorPose();
    }
}

void TerrainCollider::UpdateStaticActorPose()
{
    const Transform* transform = GetTransform();
    if (m_Shape == nullptr || transform == nullptr || m_Shape->getActor() == nullptr)
    {
        return;
    }
    m_Shape->getActor()->setGlobalPose(VorlaPhys::Transform(transform->GetPosition(), Quaternionf::identity()), true);
}

void TerrainCollider::SetTerrainData(PPtr<TerrainData> data)
{
    if (data == m_TerrainData)
    {
        return;
    }
    m_TerrainData = data;
    Create(nullptr);
}

void TerrainCollider::OnTerrainChanged(int32_t flags)
{
    if (flags == TerrainChangedFlags::DataBeingDeleted)
    {
        Cleanup();
    }
}

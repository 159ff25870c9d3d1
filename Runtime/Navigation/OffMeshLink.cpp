/*
 * Keeps one connection in the navigation mesh in step with two Transforms, and serialises the
 * component that describes it. Listing the link only marks it for rebuilding; the connection is
 * made by the next UpdateConnection, or directly by AfterLoad. A rebuild removes the old
 * connection before creating the new one, and m_Connection is 0 while there is none. The
 * registered end positions and snap radius, stored at creation, are what later movement is
 * measured against.
 */
#include "Runtime/Navigation/OffMeshLink.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Serialize/RenamedFieldTable.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <type_traits>

namespace
{
// Looked up afresh on each call, so no Transform pointer is kept between updates. The result is
// null if the id does not resolve or names an object of another type.
Transform* ResolveTransform(PPtr<Transform> reference)
{
    return dynamic_cast<Transform*>(DereferenceInstanceID(reference.GetInstanceID()));
}
} // namespace

OffMeshLink::OffMeshLink(MemLabelIdentifier label)
    : Behaviour(label)
{
}

void OffMeshLink::InitializeClass()
{
    RegisterRenamedField("OffMeshLink", "m_NavMeshLayer", "m_AreaIndex");
}

template <class TransferT>
void OffMeshLink::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
    // Remapping concerns object references alone, so the plain values are left out.
    if constexpr (std::is_same_v<TransferT, RemapTransfer>)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_End, "m_End");
    }
    else
    {
        // From here the call order, Align included, is the record's layout for reading and writing
        // alike; reordering calls changes what existing data means.
        transfer.DeclareVersion(kLayoutVersion);
        transfer.Transfer(m_AreaIndex, "m_AreaIndex");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_End, "m_End");
        transfer.Transfer(m_CostOverride, "m_CostOverride");
        transfer.Align();
        transfer.Transfer(m_BiDirectional, "m_BiDirectional");
        transfer.Transfer(m_Activated, "m_Activated");
        transfer.Transfer(m_AutoUpdatePositions, "m_AutoUpdatePositions");
    }
}

template void OffMeshLink::Transfer(TypeTreeTransfer&);

void OffMeshLink::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void OffMeshLink::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void OffMeshLink::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void OffMeshLink::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "OffMeshLink", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void OffMeshLink::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// A record found corrupt part-way leaves the link as it was.
void OffMeshLink::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // The snapshot covers the base class's game object and enabled byte too, because
    // Behaviour::Transfer runs as part of the same read. A newly serialised field needs a place
    // both here and in the restore below.
    Vorla::GameObject* const gameObject = GetGameObjectPtr();
    const uint8_t enabled = EnabledByteForTransfer();
    const uint32_t area = m_AreaIndex;
    const PPtr<Transform> start = m_Start;
    const PPtr<Transform> end = m_End;
    const float cost = m_CostOverride;
    const bool flags[3] = {m_BiDirectional, m_Activated, m_AutoUpdatePositions};
    transfer.TransferRoot(*this, "OffMeshLink");
    if (transfer.IsCorrupt())
    {
        SetGameObjectInternal(gameObject);
        EnabledByteForTransfer() = enabled;
        m_AreaIndex = area;
        m_Start = start;
        m_End = end;
        m_CostOverride = cost;
        m_BiDirectional = flags[0];
        m_Activated = flags[1];
        m_AutoUpdatePositions = flags[2];
    }
}

void OffMeshLink::AfterLoad(int32_t mode)
{
    Behaviour::AfterLoad(mode);
    RebuildConnection();
}

void OffMeshLink::AddToUpdateLists()
{
    // An index other than -1 means already listed, which keeps a repeated call from listing the
    // link twice.
    if (m_ManagerIndex != -1)
    {
        return;
    }
    if (NavigationManager* manager = GetNavigationManager())
    {
        manager->RegisterOffMeshLink(*this, m_ManagerIndex);
        m_NeedsRebuild = 1;
    }
}

void OffMeshLink::RemoveFromUpdateLists()
{
    // Stands outside the index check because AfterLoad can create a connection for a link that is
    // not listed.
    RemoveConnection();
    if (NavigationManager* manager = GetNavigationManager(); manager != nullptr && m_ManagerIndex != -1)
    {
        manager->UnregisterOffMeshLink(m_ManagerIndex);
    }
}

void OffMeshLink::RemoveConnection()
{
    if (m_Connection == 0)
    {
        return;
    }
    if (NavigationManager* manager = GetNavigationManager())
    {
        manager->RemoveOffMeshConnection(m_Connection);
    }
    // Cleared even without a manager, so a stale reference is not used again.
    m_Connection = 0;
}

void OffMeshLink::RebuildConnection()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    // Returning here leaves m_NeedsRebuild set, so a link that is inactive now is still rebuilt by
    // a later update.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !GetEnabled())
    {
        return;
    }
    // Must precede creation, which overwrites m_Connection; the old entry would otherwise stay in
    // the mesh with nothing left to remove it by.
    RemoveConnection();
    CreateConnection();
    // Cleared even if no connection came about, so a link that cannot be placed is not retried on
    // every update.
    m_NeedsRebuild = 0;
}

void OffMeshLink::CreateConnection()
{
    const Transform* start = ResolveTransform(m_Start);
    const Transform* end = ResolveTransform(m_End);
    if (start == nullptr || end == nullptr || m_AreaIndex == kNotWalkableArea)
    {
        return;
    }
    const Vector3f startPosition = start->GetPosition();
    const Vector3f endPosition = end->GetPosition();
    NavigationManager* manager = GetNavigationManager();
    const uint64_t connection = manager != nullptr
                                    ? manager->AddOffMeshConnection(startPosition, endPosition, GetInstanceID(),
                                                                    m_BiDirectional ? 1 : 0, uint8_t(m_AreaIndex))
                                    : 0;
    m_Connection = connection;
    if (connection == 0)
    {
        // With no connection to read back, the Transforms' own positions become the reference, so
        // an automatically updated link tries again once an end has moved far enough. m_SnapRadius
        // keeps its previous value.
        m_RegisteredStart = startPosition;
        m_RegisteredEnd = endPosition;
        return;
    }
    // Any negative cost, and a cost that is not a number, means the area's own.
    manager->SetOffMeshConnectionCost(connection, m_CostOverride >= 0.0f ? m_CostOverride : -1.0f);
    manager->SetOffMeshConnectionActive(connection, m_Activated ? 1 : 0);
    // The ends are taken back from the mesh together with the radius, so movement is measured from
    // what the connection holds.
    manager->GetOffMeshConnectionEnds(connection, m_RegisteredStart, m_RegisteredEnd, m_SnapRadius);
}

void OffMeshLink::UpdateConnection()
{
    // The flag forces a rebuild even when automatic position updates are off.
    if (m_NeedsRebuild != 0 || (m_AutoUpdatePositions && EndPointsMoved()))
    {
        RebuildConnection();
    }
}

bool OffMeshLink::EndPointsMoved() const
{
    const Transform* start = ResolveTransform(m_Start);
    const Transform* end = ResolveTransform(m_End);
    // Without both Transforms there is nothing to compare, so an existing connection stays until a
    // rebuild is triggered in another way.
    if (start == nullptr || end == nullptr)
    {
        return false;
    }
    // Squared lengths are compared to avoid a root. With a radius of 0.5 the limit is 0.25: an end
    // moved by 0.4 gives 0.16 and counts as still, one moved by 0.6 gives 0.36 and triggers the
    // rebuild. One end is enough.
    const float limit = m_SnapRadius * m_SnapRadius;
    return SqrMagnitude(start->GetPosition() - m_RegisteredStart) > limit ||
           SqrMagnitude(end->GetPosition() - m_RegisteredEnd) > limit;
}

/*
 * Ties an object's renderers to the levels that list them and keeps the group's entry in the
 * level-of-detail manager in step. Registration first obtains an entry index, then links the
 * renderers and writes that index and a mask of their levels into their scene nodes; unregistering
 * undoes this in reverse. Transform messages refresh the entry in between. The steps go by
 * m_LODGroupIndex: -1 is unregistered, 0 is registered on the shared reserved entry, and 1 or more
 * is an entry of the group's own. The manager can renumber a group through SetLODGroupIndex when
 * it closes a gap.
 */
#include "Runtime/Renderers/LOD/LODGroup.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererBounds.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

namespace
{
// The cast relies on the handler being registered for LODGroup's class ID. The message's integer
// is the transform's change mask.
void HandleLODGroupTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<LODGroup*>(receiver)->OnTransformChanged(data.GetInt());
}

// Registration happens as a side effect of initialising this constant; nothing here reads its
// value.
const bool g_LODGroupRegistered = []
{
    RegisterClassImplementation(LODGroup::kClassID,
                                ClassImplementation{&ProduceObject<LODGroup>, int32_t(sizeof(LODGroup)),
                                                    &LODGroup::InitializeClass, nullptr, nullptr});
    return true;
}();

// Null when the ID yields no object or one that is not a Renderer, so callers have to skip such
// entries.
Renderer* DereferenceRenderer(const LODRenderer& entry)
{
    return dynamic_cast<Renderer*>(DereferenceInstanceID(entry.renderer.GetInstanceID()));
}

// Null for a component without a game object. Callers then fall back to scale 1, the untransformed
// point or empty bounds.
Transform* TransformOf(const Vorla::Component& component)
{
    Vorla::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransform()) : nullptr;
}
} // namespace

LODGroup::LODGroup(MemLabelIdentifier label)
    : Vorla::Component(label)
    , m_RegisteredRenderers(label)
{
}

// After CleanupBeforeDelete the list is already empty and the loop does nothing.
LODGroup::~LODGroup()
{
    // No manager call; but no renderer may keep pointing at a group that is gone.
    for (Renderer* renderer : m_RegisteredRenderers)
    {
        renderer->SetLODGroup(nullptr);
    }
}

void LODGroup::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleLODGroupTransformChanged);
}

// Runs before the base class cleans up, while the group can still reach its renderers and the
// manager.
void LODGroup::CleanupBeforeDelete()
{
    UnregisterFromManager();
    Vorla::Component::CleanupBeforeDelete();
}

void LODGroup::AfterLoad(int32_t mode)
{
    Vorla::Component::AfterLoad(mode);
    // Loading may have replaced the levels of a registered group. ClearRenderers works from
    // m_RegisteredRenderers and not from m_LODs, so renderers that the new levels no longer list
    // are released too.
    UnregisterFromManager();
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
    {
        RegisterWithManager();
    }
}

void LODGroup::CheckConsistency()
{
    Vorla::Component::CheckConsistency();
    // The manager's entry has room for kMaximumLODLevels levels, so the least detailed ones beyond
    // that are dropped.
    if (m_LODs.size() > size_t(kMaximumLODLevels))
    {
        m_LODs.resize(size_t(kMaximumLODLevels));
    }
}

void LODGroup::Reset()
{
    Vorla::Component::Reset();
    m_LocalReferencePoint = Vector3f::zero;
    m_Size = 1.0f;
    m_LODs.clear();
}

// Appends three default levels, so the list must be empty beforehand for the group to end up with
// exactly three. At world size 1 they reach to distances 1/0.6 = 1.67, 1/0.3 = 3.33 and 1/0.1 =
// 10.
void LODGroup::ResetWithContext()
{
    Vorla::Component::ResetWithContext();
    for (float height : {0.6f, 0.3f, 0.1f})
    {
        LOD& lod = m_LODs.emplace_back();
        lod.screenRelativeHeight = height;
    }
}

// The kind of deactivation makes no difference. A later CleanupBeforeDelete finds index -1 and
// returns at once.
void LODGroup::HandleDeactivation(int32_t)
{
    UnregisterFromManager();
}

// The entry index and the registered renderers are left out: they are run-time state that
// registration rebuilds.
template <class TransferT>
void LODGroup::Transfer(TransferT& transfer)
{
    Vorla::Component::Transfer(transfer);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint", kMathRecordMetaFlag);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    transfer.Align();
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(LODGroup)

float LODGroup::GetWorldSpaceScale() const
{
    const Transform* transform = TransformOf(*this);
    if (transform == nullptr)
    {
        return 1.0f;
    }
    const Vector3f scale = transform->GetLossyScale();
    // A mirrored or uneven scale counts by its largest size: (-3, 2, 1) gives 3, so a group of
    // size 2 is 6 units large in the world.
    return std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
}

Vector3f LODGroup::GetWorldReferencePoint() const
{
    const Transform* transform = TransformOf(*this);
    return transform != nullptr ? transform->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
}

// Expects an unregistered group. A disabled group still links its renderers, but under index 0,
// for which the manager selects no levels. Entry 0 is reserved, so AddLODGroup returns 1 or more
// and the two cases stay apart.
void LODGroup::RegisterWithManager()
{
    LODGroupManager* manager = GetLODGroupManager();
    if (m_Enabled && manager != nullptr)
    {
        m_LODGroupIndex = manager->AddLODGroup(*this, GetWorldReferencePoint(), GetWorldSpaceSize());
    }
    else
    {
        m_LODGroupIndex = 0;
    }
    // Must follow the choice of index, which is written into each linked renderer's node.
    RegisterRenderers();
}

void LODGroup::UnregisterFromManager()
{
    if (m_LODGroupIndex == -1)
    {
        return;
    }
    // The nodes are reset before the entry goes, because RemoveLODGroup may give this index to
    // another group at once by moving the last entry into the gap.
    ClearRenderers();
    if (m_LODGroupIndex != 0)
    {
        if (LODGroupManager* manager = GetLODGroupManager())
        {
            manager->RemoveLODGroup(m_LODGroupIndex);
        }
    }
    m_LODGroupIndex = -1;
}

void LODGroup::SetEnabled(bool enabled)
{
    if (m_Enabled == enabled)
    {
        return;
    }
    // Stored before the sync, since RegisterWithManager reads it. A group that is not registered
    // just keeps the flag for its next registration.
    m_Enabled = enabled;
    SyncWithManager();
}

void LODGroup::SyncWithManager()
{
    if (m_LODGroupIndex != -1)
    {
        UnregisterFromManager();
        RegisterWithManager();
    }
}

void LODGroup::RegisterRenderers()
{
    // The node masks are gathered beside the list and written once the walk is over: a renderer in
    // several levels then has its node written once.
    const size_t firstNew = m_RegisteredRenderers.size();
    // masks[i] belongs to m_RegisteredRenderers[firstNew + i]; both grow together. A renderer in
    // levels 0 and 2 ends with 1 | 4 = 5.
    dynamic_array<uint32_t> masks(kMemTempAlloc);
    const int32_t count = std::min(GetLODCount(), kMaximumLODLevels);
    for (int32_t level = 0; level < count; ++level)
    {
        const uint32_t bit = 1u << level;
        for (const LODRenderer& entry : m_LODs[size_t(level)].renderers)
        {
            Renderer* renderer = DereferenceRenderer(entry);
            if (renderer == nullptr)
            {
                continue;
            }
            // The first group to register a renderer keeps it. A second group only warns and
            // leaves the renderer's link and node as they are.
            LODGroup* holder = renderer->GetLODGroup();
            if (holder == nullptr)
            {
                renderer->SetLODGroup(this);
                m_RegisteredRenderers.push_back(renderer);
                masks.push_back(bit);
            }
            else if (holder == this)
            {
                for (size_t i = firstNew; i < m_RegisteredRenderers.size(); ++i)
                {
                    if (m_RegisteredRenderers[i] == renderer)
                    {
                        masks[i - firstNew] |= bit;
                        break;
                    }
                }
            }
            else
            {
                const EngineString message =
                    FormatString("Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                                 renderer->GetName(), GetName(), holder->GetName());
                WarningStringObject(message.c_str(), renderer->GetInstanceID());
            }
        }
    }
    for (size_t i = firstNew; i < m_RegisteredRenderers.size(); ++i)
    {
        m_RegisteredRenderers[i]->WriteSceneNodeLOD(uint16_t(m_LODGroupIndex), masks[i - firstNew]);
    }
}

// Nodes go back to index 0 and mask 0, which CalculateLODFade treats as no fade.
void LODGroup::ClearRenderers()
{
    for (Renderer* renderer : m_RegisteredRenderers)
    {
        renderer->SetLODGroup(nullptr);
        renderer->WriteSceneNodeLOD(0, 0);
    }
    m_RegisteredRenderers.clear();
}

// Changes the list alone; the renderer's own group pointer and scene node are left to the caller.
// Swapping in the last element is allowed because the order of the list carries no meaning between
// calls.
void LODGroup::RemoveRenderer(Renderer& renderer)
{
    auto found = std::find(m_RegisteredRenderers.begin(), m_RegisteredRenderers.end(), &renderer);
    if (found != m_RegisteredRenderers.end())
    {
        *found = m_RegisteredRenderers.back();
        m_RegisteredRenderers.pop_back();
    }
}

// Compares stored IDs without resolving them and does not ask whether the renderer is linked to
// this group. One match settles a level: a renderer listed in levels 1 and 2 gets 2 | 4 = 6, an
// unlisted one gets 0.
void LODGroup::GetLODGroupIndexAndMask(const Renderer& renderer, int32_t& index, int32_t& mask) const
{
    const int32_t id = renderer.GetInstanceID();
    uint32_t bits = 0;
    const int32_t count = std::min(GetLODCount(), kMaximumLODLevels);
    for (int32_t level = 0; level < count; ++level)
    {
        for (const LODRenderer& entry : m_LODs[size_t(level)].renderers)
        {
            if (entry.renderer.GetInstanceID() == id)
            {
                bits |= 1u << level;
                break;
            }
        }
    }
    index = m_LODGroupIndex;
    mask = int32_t(bits);
}

// The manager calls this on the owner of its last entry when RemoveLODGroup moves that entry into
// a gap. Registration does not keep the masks, so they are worked out again from the levels.
void LODGroup::SetLODGroupIndex(int32_t index)
{
    m_LODGroupIndex = index;
    for (Renderer* renderer : m_RegisteredRenderers)
    {
        // The mask the renderer's node holds is the one its levels give.
        int32_t unused;
        int32_t mask;
        GetLODGroupIndexAndMask(*renderer, unused, mask);
        renderer->WriteSceneNodeLOD(uint16_t(index), uint32_t(mask));
    }
}

void LODGroup::OnTransformChanged(int32_t changeMask)
{
    if (m_LODGroupIndex == -1)
    {
        return;
    }
    LODGroupManager* manager = GetLODGroupManager();
    // A group registered while disabled shares the reserved entry, which is never refilled.
    if (manager == nullptr || m_LODGroupIndex == 0)
    {
        return;
    }
    const Vector3f point = GetWorldReferencePoint();
    // Switch distances are world size divided by screen height, so a scale change needs the whole
    // entry refilled: size 2 at height 0.5 switches at 4, and at twice the scale at 8. A move or
    // turn changes only the reference point.
    if ((changeMask & kScaleChangedBit) != 0)
    {
        manager->UpdateLODGroupParameters(m_LODGroupIndex, *this, point, GetWorldSpaceSize());
    }
    else
    {
        manager->UpdateLODGroupPosition(m_LODGroupIndex, point);
    }
}

// Works from the stored levels, so the group need not be registered. A renderer listed in several
// levels is added repeatedly without changing the result.
MinMaxAABB LODGroup::CalculateLocalBounds() const
{
    MinMaxAABB bounds;
    const Transform* groupTransform = TransformOf(*this);
    if (groupTransform == nullptr)
    {
        return bounds;
    }
    const Matrix4x4f worldToLocal = groupTransform->GetWorldToLocalMatrix();
    for (const LOD& lod : m_LODs)
    {
        for (const LODRenderer& entry : lod.renderers)
        {
            Renderer* renderer = DereferenceRenderer(entry);
            Vorla::GameObject* gameObject = renderer != nullptr ? renderer->GetGameObjectPtr() : nullptr;
            if (gameObject == nullptr)
            {
                continue;
            }
            // The box in the renderer's game object's space, carried through the world into the group's.
            AABB box;
            const Transform* rendererTransform = TransformOf(*renderer);
            if (!GetRendererLocalAABB(*gameObject, box) || rendererTransform == nullptr)
            {
                continue;
            }
            // The product maps renderer space to world and then to group space. With neither
            // object rotated or scaled, a renderer at x = 12 under a group at x = 10 has its box
            // shifted by 2.
            Matrix4x4f matrix = worldToLocal;
            matrix *= rendererTransform->GetLocalToWorldMatrix();
            bounds.Encapsulate(MinMaxAABB(TransformAABBCorners(box, matrix)));
        }
    }
    return bounds;
}

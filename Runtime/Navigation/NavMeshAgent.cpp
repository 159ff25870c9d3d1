/*
 * Keeps a component's stored settings and its Transform in step with one slot of the crowd.
 * Settings are clamped, sizes are scaled by the Transform, and the result goes into the slot; the
 * slot's position and velocity come back as the Transform's position and yaw. A handle of -1 means
 * there is no slot, and methods that need one then do nothing or give a neutral answer. Infinity
 * as the yaw asks for the heading to be read from the Transform again. The header's setters for
 * size, speed and similar values only store them, so UpdateCrowdParams must follow before a live
 * slot sees the change.
 */
#include "Runtime/Navigation/NavMeshAgent.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Navigation/NavComponentValues.h"
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Renderers/RendererBounds.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace VorlaNav;

namespace
{
constexpr float kMinimumSize = 1e-5f;
constexpr float kMaximumSpeed = 1e15f;
// Squared so that StepYaw can test it without a square root: 0.001 is a speed of about 0.032.
constexpr float kStationarySpeedSquared = 0.001f;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kPi = std::numbers::pi_v<float>;

// Null when there is no manager, so callers test the result before using it.
CrowdManager* CrowdOfManager()
{
    NavigationManager* manager = GetNavigationManager();
    return manager != nullptr ? manager->GetCrowdManager() : nullptr;
}

// Turns about the y axis only, from an angle in radians: pi gives roughly (0, 1, 0, 0). Pitch and
// roll are zero in the result, so writing it to a Transform drops any tilt.
Quaternionf YawRotation(float yaw)
{
    return Quaternionf(0.0f, std::sin(yaw * 0.5f), 0.0f, std::cos(yaw * 0.5f));
}
} // namespace

NavMeshAgent::NavMeshAgent(MemLabelIdentifier label)
    : Behaviour(label)
{
}

void NavMeshAgent::InitializeClass()
{
    RegisterMessageHandler(
        kClassID, kTransformChanged,
        [](Object* receiver, int32_t, MessageData& data)
        { static_cast<NavMeshAgent*>(receiver)->OnTransformChanged(data.GetInt()); },
        kMessageParamInt);
}

template <class TransferT>
void NavMeshAgent::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
    // None of the fields below refers to another object, so a remap is finished after the base
    // class.
    if constexpr (std::is_same_v<TransferT, RemapTransfer>)
    {
        return;
    }
    else
    {
        // The order of these calls is the order of the stored data and must stay the same for
        // reading and writing. The crowd handle, manager index, yaw and update flags are runtime
        // state and are not stored.
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_Acceleration, "m_Acceleration");
        transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
        transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
        transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
        transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
        transfer.Transfer(m_AutoBraking, "m_AutoBraking");
        transfer.Transfer(m_AutoRepath, "m_AutoRepath");
        // The padding after the three bools is part of the stored layout.
        transfer.Align();
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_BaseOffset, "m_BaseOffset");
        transfer.Transfer(m_WalkableMask, "m_WalkableMask");
        transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
    }
}

template void NavMeshAgent::Transfer(TypeTreeTransfer&);

void NavMeshAgent::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void NavMeshAgent::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void NavMeshAgent::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void NavMeshAgent::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "NavMeshAgent", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void NavMeshAgent::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// A record found corrupt part-way leaves the agent as it was.
void NavMeshAgent::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // TransferRoot writes straight into the members, so the old values are copied first. A field
    // added to Transfer also needs a copy here and a restore below.
    Vorla::GameObject* const gameObject = GetGameObjectPtr();
    const uint8_t enabled = EnabledByteForTransfer();
    const float floats[7] = {m_Radius,       m_Height,       m_BaseOffset,      m_Speed,
                             m_AngularSpeed, m_Acceleration, m_StoppingDistance};
    const int32_t avoidanceType = m_ObstacleAvoidanceType;
    const uint32_t walkableMask = m_WalkableMask;
    const int32_t priority = m_AvoidancePriority;
    const bool bools[3] = {m_AutoTraverseOffMeshLink, m_AutoBraking, m_AutoRepath};
    transfer.TransferRoot(*this, "NavMeshAgent");
    if (transfer.IsCorrupt())
    {
        // The indexes follow the order in which the arrays above were filled, which differs from
        // the order in Transfer.
        SetGameObjectInternal(gameObject);
        EnabledByteForTransfer() = enabled;
        m_Radius = floats[0];
        m_Height = floats[1];
        m_BaseOffset = floats[2];
        m_Speed = floats[3];
        m_AngularSpeed = floats[4];
        m_Acceleration = floats[5];
        m_StoppingDistance = floats[6];
        m_ObstacleAvoidanceType = avoidanceType;
        m_WalkableMask = walkableMask;
        m_AvoidancePriority = priority;
        m_AutoTraverseOffMeshLink = bools[0];
        m_AutoBraking = bools[1];
        m_AutoRepath = bools[2];
    }
}

void NavMeshAgent::AfterLoad(int32_t mode)
{
    Behaviour::AfterLoad(mode);
    // Also runs the clamps, so loaded values are repaired even when the agent has no slot.
    UpdateCrowdParams();
}

void NavMeshAgent::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // Keeps 99 minus the priority, as MakeCrowdParams computes it, within 0 to 99.
    m_AvoidancePriority = std::clamp(m_AvoidancePriority, 0, 99);
    // The crowd indexes its five avoidance settings with the type.
    m_ObstacleAvoidanceType = std::clamp(m_ObstacleAvoidanceType, 0, kMaxAvoidanceType);
    // A negative or NaN speed becomes 0, and one above the maximum is cut to it.
    m_Speed = ClampOrLower(m_Speed, 0.0f, kMaximumSpeed);
    m_StoppingDistance = AtLeast(m_StoppingDistance, 0.0f);
    m_Acceleration = AtLeast(m_Acceleration, 0.0f);
    m_AngularSpeed = AtLeast(m_AngularSpeed, 0.0f);
    // Height and radius stay above zero: a stored 0 becomes 0.00001.
    m_Height = AtLeast(m_Height, kMinimumSize);
    m_Radius = AtLeast(m_Radius, kMinimumSize);
    // Not clamped by range but never left unusable: the offset places the Transform.
    if (!std::isfinite(m_BaseOffset))
    {
        m_BaseOffset = 0.0f;
    }
}

// Restores the settings only. The crowd handle and manager index stay, so an agent already in the
// crowd keeps its slot, and the slot gets the new values at the next UpdateCrowdParams.
void NavMeshAgent::Reset()
{
    Behaviour::Reset();
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_Speed = 3.5f;
    m_AngularSpeed = 120.0f;
    m_Yaw = std::numeric_limits<float>::infinity();
    m_Acceleration = 8.0f;
    m_StoppingDistance = 0.0f;
    m_ObstacleAvoidanceType = kMaxAvoidanceType;
    m_WalkableMask = 0xFFFFFFFFu;
    m_AvoidancePriority = 50;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    m_UpdateFlags = kUpdatePosition | kUpdateRotation;
}

// Sizes are measured from the local origin to the box's upper faces. A box centred on the origin
// with extents (0.5, 1, 0.5) gives radius 0.5, height 2 and base offset 1. Without a renderer box,
// the default sizes are used.
void NavMeshAgent::ResetWithContext()
{
    AABB box;
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && GetRendererLocalAABB(*gameObject, box))
    {
        const Vector3f& c = box.m_Center;
        const Vector3f& e = box.m_Extent;
        m_Radius = std::max(c.x + e.x, c.z + e.z);
        UpdateCrowdParams();
        m_Height = 2.0f * (c.y + e.y);
        UpdateCrowdParams();
        // The offset is not among the crowd parameters. It acts by moving the Transform, so it has
        // its own call instead of UpdateCrowdParams.
        SetBaseOffset(c.y + e.y);
    }
    else
    {
        m_Radius = 0.5f;
        UpdateCrowdParams();
        m_Height = 2.0f;
        UpdateCrowdParams();
        SetBaseOffset(0.0f);
    }
}

void NavMeshAgent::AddToUpdateLists()
{
    // The index test keeps an agent from being registered twice.
    if (NavigationManager* manager = GetNavigationManager(); manager != nullptr && m_ManagerIndex == -1)
    {
        manager->RegisterAgent(*this, m_ManagerIndex);
    }
    // Makes its own checks. An agent that cannot join the crowd now stays registered with the
    // manager.
    CreateCrowdAgent();
}

void NavMeshAgent::RemoveFromUpdateLists()
{
    // Undoes AddToUpdateLists in reverse order: the slot goes first, then the registration.
    RemoveCrowdAgent();
    if (NavigationManager* manager = GetNavigationManager(); manager != nullptr && m_ManagerIndex != -1)
    {
        manager->UnregisterAgent(m_ManagerIndex);
    }
}

Transform* NavMeshAgent::GetTransform() const
{
    const Vorla::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr;
}

// The offset is in local units, so scale and rotation apply to it. With offset 1, an unrotated,
// unscaled Transform at height 5 has its agent standing at height 4.
Vector3f NavMeshAgent::GetGroundPosition(const Transform& transform) const
{
    return transform.TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f));
}

CrowdAgentParams NavMeshAgent::MakeCrowdParams() const
{
    Vector3f scale(1.0f, 1.0f, 1.0f);
    if (const Transform* transform = GetTransform())
    {
        scale = transform->GetLossyScale();
    }
    // A mirrored Transform has negative scale, which must not make a size negative.
    const float sx = std::fabs(scale.x);
    const float sy = std::fabs(scale.y);
    const float sz = std::fabs(scale.z);
    CrowdAgentParams params;
    // The larger horizontal scale wins, so the circle covers the stretched shape: radius 0.5 with
    // scale (2, 1, -3) gives 1.5. The lower bound is applied again because a tiny scale can shrink
    // a valid field below it.
    params.radius = AtLeast(m_Radius * std::max(sx, sz), kMinimumSize);
    params.height = AtLeast(m_Height * sy, kMinimumSize);
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    params.stoppingDistance = m_StoppingDistance;
    params.areaMask = m_WalkableMask;
    // The crowd's scale runs the other way: the component's 0, its most important value, becomes
    // 99, and 50 becomes 49.
    params.priority = uint8_t(99 - std::clamp(m_AvoidancePriority, 0, 99));
    // Avoidance type 0 switches avoidance off through the flag; the other types keep it on and
    // choose the quality below.
    params.flags = uint8_t((m_ObstacleAvoidanceType != 0 ? kAgentAvoidance : 0) |
                           (m_AutoTraverseOffMeshLink ? kAgentAutoTraverse : 0) |
                           (m_AutoBraking ? kAgentAutoBraking : 0) | (m_AutoRepath ? kAgentAutoRepath : 0));
    params.avoidanceQuality = uint8_t(std::clamp(m_ObstacleAvoidanceType, 0, kMaxAvoidanceType));
    return params;
}

// Returns quietly when not playing, disabled or without a Transform, since those are normal
// states. A missing mesh or a start point the crowd refuses gives a warning.
void NavMeshAgent::CreateCrowdAgent()
{
    if (!IsNavigationPlaying() || !GetEnabled())
    {
        return;
    }
    NavigationManager* manager = GetNavigationManager();
    CrowdManager* crowd = manager != nullptr ? manager->GetCrowdManager() : nullptr;
    if (manager == nullptr || manager->GetNavMesh() == nullptr || crowd == nullptr)
    {
        WarningString(kNoValidNavMeshWarning);
        return;
    }
    const Transform* transform = GetTransform();
    if (transform == nullptr)
    {
        return;
    }
    const Vector3f start = GetGroundPosition(*transform);
    if (!crowd->AddAgent(&m_CrowdHandle, start, MakeCrowdParams()))
    {
        // Other methods take any value but -1 as a live slot, so a failed join must leave exactly
        // that.
        m_CrowdHandle = -1;
        WarningStringObject(kAgentNotOnNavMeshWarning, GetInstanceID());
        return;
    }
    // A heading kept from an earlier stay in the crowd may be stale, so the first turn starts from
    // the Transform's rotation.
    m_Yaw = std::numeric_limits<float>::infinity();
    // Area costs go to the slot when the agent joins. UpdateCrowdParams does not send them again,
    // so a later change to the table does not arrive that way.
    float costs[kAreaCount];
    const NavMeshAreas* areas = GetNavMeshAreas();
    for (int i = 0; i < kAreaCount; ++i)
    {
        // Without an area table, each area costs the same.
        costs[i] = areas != nullptr ? areas->GetAreaCost(uint32_t(i)) : 1.0f;
    }
    crowd->SetAgentAreaCosts(&m_CrowdHandle, costs, kAreaCount);
}

// For callers that may already hold a slot: CreateCrowdAgent does not look at the handle before it
// adds an agent.
void NavMeshAgent::EnsureCrowdAgent()
{
    if (m_CrowdHandle == -1)
    {
        CreateCrowdAgent();
    }
}

void NavMeshAgent::RemoveCrowdAgent()
{
    if (m_CrowdHandle == -1)
    {
        return;
    }
    if (CrowdManager* crowd = CrowdOfManager())
    {
        crowd->RemoveAgent(&m_CrowdHandle);
    }
    // Cleared even when the crowd is already gone, so the old number cannot be used against a
    // later crowd.
    m_CrowdHandle = -1;
}

void NavMeshAgent::UpdateCrowdParams()
{
    // Comes before the handle test, so the fields are repaired outside the crowd as well.
    CheckConsistency();
    if (m_CrowdHandle == -1)
    {
        return;
    }
    if (CrowdManager* crowd = CrowdOfManager())
    {
        crowd->SetAgentParams(&m_CrowdHandle, MakeCrowdParams());
    }
}

void NavMeshAgent::SetBaseOffset(float offset)
{
    m_BaseOffset = offset;
    // The new offset is kept in either case. Without a slot there is no crowd position to align
    // to, and with position updates off the Transform's place is not the crowd's to set.
    if (m_CrowdHandle == -1 || (m_UpdateFlags & kUpdatePosition) == 0)
    {
        return;
    }
    CrowdManager* crowd = CrowdOfManager();
    const CrowdAgent* agent = crowd != nullptr ? crowd->GetAgent(m_CrowdHandle) : nullptr;
    if (Transform* transform = GetTransform(); transform != nullptr && agent != nullptr)
    {
        transform->SetPositionForLocalPoint(agent->position, Vector3f(0.0f, -m_BaseOffset, 0.0f));
    }
}

uint64_t NavMeshAgent::GetCurrentOffMeshLink() const
{
    CrowdManager* crowd = m_CrowdHandle != -1 ? CrowdOfManager() : nullptr;
    const CrowdAgentLinkState* link = crowd != nullptr ? crowd->GetAgentLinkState(m_CrowdHandle) : nullptr;
    // 0 stands for no link, and is also the answer without a slot.
    return link != nullptr ? link->linkRef : 0;
}

void NavMeshAgent::SetCurrentOffMeshLink(uint64_t link)
{
    if (CrowdManager* crowd = m_CrowdHandle != -1 ? CrowdOfManager() : nullptr)
    {
        crowd->SetAgentLinkRef(m_CrowdHandle, link);
    }
}

// Turns the yaw towards the direction of travel along the shorter way, by a limited amount per
// call. It changes m_Yaw only; the caller writes the rotation.
void NavMeshAgent::StepYaw(const Transform& transform, const Vector3f& velocity, float deltaTime)
{
    if (m_Yaw == std::numeric_limits<float>::infinity())
    {
        m_Yaw = QuaternionToEuler(transform.GetRotation()).y;
    }
    const float vx = velocity.x;
    const float vz = velocity.z;
    const float speedSquared = vx * vx + vz * vz;
    // At near standstill the direction of travel means little, so the heading is held. Written as
    // a negation so that a NaN speed also stops here.
    if (!(speedSquared > kStationarySpeedSquared))
    {
        return;
    }
    // With x as the first argument, yaw 0 faces +z and a velocity along +x gives pi/2.
    const float target = std::atan2(vx, vz);
    float d = target - m_Yaw;
    // Wraps the difference into 0 to 2 pi, and the next test moves it to between -pi and pi. From
    // yaw 3 to target -3 the raw difference is -6, which becomes about 0.28: a short turn forward
    // instead of nearly a full one back.
    d = d - std::floor(d / kTwoPi) * kTwoPi;
    if (d > kPi)
    {
        d -= kTwoPi;
    }
    const float magnitude = std::fabs(d);
    // The turn rate grows with the angle left and with speed, up to the angular speed. With 1
    // radian left at speed 3.5 the rate would be 4.5, but 120 degrees per second caps it at about
    // 2.09, so a 0.02 second frame turns about 0.042 radians.
    const float limit =
        std::min(magnitude * (std::sqrt(speedSquared) + 1.0f), m_AngularSpeed / 360.0f * kTwoPi) * deltaTime;
    // A long frame must not carry the heading past the target.
    const float step = std::min(magnitude, limit);
    m_Yaw += d > 0.0f ? step : (d < 0.0f ? -step : 0.0f);
}

uint32_t NavMeshAgent::UpdateTransformFromCrowd(Transform** outTransform, float deltaTime)
{
    *outTransform = nullptr;
    if (m_CrowdHandle == -1)
    {
        return 0;
    }
    CrowdManager* crowd = CrowdOfManager();
    const CrowdAgent* agent = crowd != nullptr ? crowd->GetAgent(m_CrowdHandle) : nullptr;
    Transform* transform = GetTransform();
    if (agent == nullptr || transform == nullptr)
    {
        return 0;
    }
    uint32_t mask = 0;
    if ((m_UpdateFlags & kUpdatePosition) != 0)
    {
        // Solves for the position that puts the local point (0, -offset, 0) on the crowd position,
        // the reverse of GetGroundPosition.
        transform->SetPositionSilently(
            transform->CalculatePositionForLocalPoint(agent->position, Vector3f(0.0f, -m_BaseOffset, 0.0f)));
        mask |= kWrotePosition;
    }
    if ((m_UpdateFlags & kUpdateRotation) != 0)
    {
        StepYaw(*transform, agent->velocity, deltaTime);
        transform->SetRotationSilently(YawRotation(m_Yaw));
        mask |= kWroteRotation;
    }
    *outTransform = transform;
    // With both update flags off this is 0 although the Transform is handed out. When the slot or
    // Transform is missing, the pointer is null as well.
    return mask;
}

void NavMeshAgent::OnTransformChanged(int32_t mask)
{
    if (m_CrowdHandle == -1)
    {
        return;
    }
    // With position updates off, the Transform and the slot may drift apart on purpose, so a move
    // does not warp the slot.
    if ((mask & kPositionChanged) != 0 && (m_UpdateFlags & kUpdatePosition) != 0)
    {
        CrowdManager* crowd = CrowdOfManager();
        const Transform* transform = GetTransform();
        if (crowd != nullptr && transform != nullptr)
        {
            crowd->WarpAgent(&m_CrowdHandle, GetGroundPosition(*transform));
        }
    }
    if ((mask & kRotationChanged) != 0 && (m_UpdateFlags & kUpdateRotation) != 0)
    {
        // The next StepYaw then turns on from the rotation just set instead of snapping back to
        // the old heading.
        m_Yaw = std::numeric_limits<float>::infinity();
    }
    if ((mask & kScaleChanged) != 0)
    {
        // The slot's radius and height are multiplied by the Transform's scale, so they must be
        // computed again.
        UpdateCrowdParams();
    }
}

bool NavMeshAgent::SetDestination(const Vector3f& target)
{
    CrowdManager* crowd = m_CrowdHandle != -1 ? CrowdOfManager() : nullptr;
    return crowd != nullptr && crowd->RequestMoveTarget(m_CrowdHandle, target);
}

void NavMeshAgent::Stop()
{
    CrowdManager* crowd = m_CrowdHandle != -1 ? CrowdOfManager() : nullptr;
    if (CrowdAgent* agent = crowd != nullptr ? crowd->GetAgent(m_CrowdHandle) : nullptr)
    {
        // The flag is set directly in the crowd's own record, so it is lost with the slot and does
        // nothing for an agent outside the crowd.
        agent->flags |= kAgentStopped;
    }
}

void NavMeshAgent::Resume()
{
    CrowdManager* crowd = m_CrowdHandle != -1 ? CrowdOfManager() : nullptr;
    if (CrowdAgent* agent = crowd != nullptr ? crowd->GetAgent(m_CrowdHandle) : nullptr)
    {
        agent->flags &= uint8_t(~kAgentStopped);
    }
}

float NavMeshAgent::GetRemainingDistance() const
{
    CrowdManager* crowd = m_CrowdHandle != -1 ? CrowdOfManager() : nullptr;
    const CrowdAgent* agent = crowd != nullptr ? crowd->GetAgent(m_CrowdHandle) : nullptr;
    // A negative length is the slot's mark for unknown. Infinity keeps a test such as "distance
    // below 1" from passing by mistake.
    if (agent == nullptr || agent->remainingDistance < 0.0f)
    {
        return std::numeric_limits<float>::infinity();
    }
    return agent->remainingDistance;
}

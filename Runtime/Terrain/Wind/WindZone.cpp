/*
 * Turns the enabled wind zones into a force at a world box and into records for the particle
 * systems. Each zone embeds a list node that it links into the manager's circular list on
 * activation; the manager walks that list, casts each node's owner back to its zone and sums or
 * copies what the zone reports. A zone builds its force from a pulse, a reach and a direction, and
 * directional zones skip the reach. The init callbacks create the manager and free it, and while
 * it is absent zones join no list and record requests add nothing.
 */
#include "Runtime/Terrain/Wind/WindZone.h"

#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <new>

namespace
{
WindZoneManager* g_WindZoneManager = nullptr;

void FillWindZoneRecords(std::vector<WindZoneRecord>& records)
{
    if (const WindZoneManager* manager = WindZoneManager::Get())
    {
        manager->FillRecords(records);
    }
}

const RegisterInitCallbacksOnLoad g_WindZoneManagerCallbacks(&WindZoneManager::Create, &WindZoneManager::Destroy, 0);
} // namespace

WindZone::WindZone(MemLabelIdentifier label)
    : Behaviour(label)
{
    // The manager's walks cast this pointer back to WindZone, so it has to be set before the node
    // can join a list.
    m_Node.owner = this;
}

template <class TransferT>
void WindZone::Transfer(TransferT& transfer)
{
    // The write, read, remap and type tree passes below all run this one template, so they agree
    // on field names and order. A new field also needs saving and restoring in Transfer_SafeRead.
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_WindMain, "m_WindMain");
    transfer.Transfer(m_WindTurbulence, "m_WindTurbulence");
    transfer.Transfer(m_WindPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_WindPulseFrequency, "m_WindPulseFrequency");
}

// For the type trees generated from a live object (GenerateTypeTree).
template void WindZone::Transfer(TypeTreeTransfer&);

void WindZone::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void WindZone::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void WindZone::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void WindZone::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), GetClassName(), this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void WindZone::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// A record found corrupt part-way leaves the zone as it was.
void WindZone::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // The read writes straight into the live members, so everything it may overwrite is copied
    // first: the game object link, the enabled byte and the zone's own six fields.
    Vorla::GameObject* const gameObject = GetGameObjectPtr();
    const uint8_t enabled = EnabledByteForTransfer();
    const int32_t mode = m_Mode;
    const float values[5] = {m_Radius, m_WindMain, m_WindTurbulence, m_WindPulseMagnitude, m_WindPulseFrequency};
    transfer.TransferRoot(*this, GetClassName());
    if (transfer.IsCorrupt())
    {
        SetGameObjectInternal(gameObject);
        EnabledByteForTransfer() = enabled;
        m_Mode = mode;
        m_Radius = values[0];
        m_WindMain = values[1];
        m_WindTurbulence = values[2];
        m_WindPulseMagnitude = values[3];
        m_WindPulseFrequency = values[4];
    }
}

void WindZone::Reset()
{
    // These values repeat the member initialisers in the header, and the two sets must be changed
    // together. The list node is left alone, so a listed zone stays listed.
    Behaviour::Reset();
    m_Mode = kWindZoneDirectional;
    m_Radius = 20.0f;
    m_WindMain = 1.0f;
    m_WindTurbulence = 1.0f;
    m_WindPulseMagnitude = 0.5f;
    m_WindPulseFrequency = 0.01f;
}

void WindZone::AddToUpdateLists()
{
    // Unlinking first keeps the node from being linked twice. Without a manager the zone ends up
    // in no list.
    m_Node.Unlink();
    if (WindZoneManager* manager = WindZoneManager::Get())
    {
        manager->Append(m_Node);
    }
}

void WindZone::RemoveFromUpdateLists()
{
    m_Node.Unlink();
}

Vector3f WindZone::GetPosition() const
{
    const Vorla::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f WindZone::GetForward() const
{
    const Vorla::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr;
    if (transform == nullptr)
    {
        return Vector3f(0.0f, 0.0f, 1.0f);
    }
    const Vector3f forward = transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    return forward / Magnitude(forward);
}

WindZoneRecord WindZone::MakeRecord() const
{
    WindZoneRecord record;
    const Vorla::GameObject* gameObject = GetGameObjectPtr();
    // Without a transform, position and direction keep the values the record was constructed with.
    if (const Transform* transform = gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr)
    {
        const Matrix4x4f matrix = transform->GetLocalToWorldMatrix();
        record.position = transform->GetPosition();
        // Taken from the matrix as it stands, without the division by length that GetForward does,
        // so this vector need not be a unit vector.
        record.direction = Vector3f(matrix.Get(0, 2), matrix.Get(1, 2), matrix.Get(2, 2));
    }
    record.mode = m_Mode;
    record.radius = m_Radius;
    record.windMain = m_WindMain;
    record.windPulseMagnitude = m_WindPulseMagnitude;
    record.windPulseFrequency = m_WindPulseFrequency;
    return record;
}

float WindZone::Pulse(const AABB& bounds, float time) const
{
    // The first cosine repeats every 2 / frequency seconds: at 0.01 that is 200 s. At 100 s, for a
    // box centred on x = z = 0, the phase is pi and the cosines are -1, 0.383 and 0.988. With
    // magnitude 0.5 the factor is 1 + 0.5 * 0.370 * 0.333, about 1.06.
    const float phase = time * 3.1415927f * m_WindPulseFrequency + 0.1f * bounds.m_Center.x + 0.1f * bounds.m_Center.z;
    // 0.333, not a third: a full pulse peaks at 0.999 times the magnitude.
    return 1.0f +
           m_WindPulseMagnitude * ((std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase)) * 0.333f);
}

bool WindZone::Reach(const AABB& bounds, const Vector3f& position, float& a) const
{
    // The distance is to the box, not to its centre, so a large box is reached as soon as its near
    // side is. With radius 20, a box 10 away gives 1 - 100 / 400 = 0.75.
    const float d2 = SqrDistancePointAABB(position, bounds);
    a = 1.0f - d2 / (m_Radius * m_Radius);
    // Also false for a radius of 0, where a is not a number or minus infinity.
    return a > 0.0f;
}

bool WindZone::SphericalDirection(const AABB& bounds, const Vector3f& position, Vector3f& direction)
{
    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    // The bracket is the full height of the box. For a centre at y = 2 and an extent of 2 the
    // point lies at 2 + 4 * 0.25 = 3.
    const Vector3f reference(c.x, c.y + ((c.y + e.y) - (c.y - e.y)) * 0.25f, c.z);
    const Vector3f towards = reference - position;
    const float length = Magnitude(towards);
    // Written as a negation so that a length that is not a number is rejected too. The output
    // stays untouched, and ComputeWindForce relies on this to keep its zero direction.
    if (!(length > 0.0f))
    {
        return false;
    }
    direction = towards / length;
    return true;
}

Vector4f WindZone::ComputeWindForce(const AABB& bounds, float time) const
{
    const float pulse = Pulse(bounds, time);
    float k = pulse;
    Vector3f direction(0.0f, 0.0f, 0.0f);
    if (m_Mode == kWindZoneDirectional)
    {
        direction = GetForward();
    }
    else
    {
        const Vector3f position = GetPosition();
        float a = 0.0f;
        if (!Reach(bounds, position, a))
        {
            return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        }
        k = pulse * a;
        // A box whose reference point is the zone's position gets no push, only the turbulence.
        SphericalDirection(bounds, position, direction);
    }
    // One factor scales both push and turbulence, so they pulse and fall off together. A pulse of
    // 1.2 at reach 0.75 gives k = 0.9; with main 2 and turbulence 1 the push is 1.8 long and w is
    // 0.9.
    const float main = k * m_WindMain;
    return Vector4f(main * direction.x, main * direction.y, main * direction.z, k * m_WindTurbulence);
}

bool WindZone::GetDirectionAndStrength(const AABB& bounds, Vector4f& out) const
{
    Vector3f direction;
    if (m_Mode == kWindZoneDirectional)
    {
        direction = GetForward();
    }
    else
    {
        const Vector3f position = GetPosition();
        // Only the yes or no of the reach counts here; the value is dropped, so the strength stays
        // at its full main value up to the radius.
        float a = 0.0f;
        if (!Reach(bounds, position, a) || !SphericalDirection(bounds, position, direction))
        {
            return false;
        }
    }
    out = Vector4f(direction.x, direction.y, direction.z, m_WindMain);
    return true;
}

// WindZoneManager

WindZoneManager::WindZoneManager()
{
    // An empty list is the head linked to itself; the walks below end on reaching the head again
    // and need this from the start.
    m_Head.MakeSentinel();
}

WindZoneManager::~WindZoneManager()
{
    // Unlinking the first node moves the head's next pointer on, which is what brings the loop to
    // its end.
    while (!m_Head.IsEmptySentinel())
    {
        m_Head.next->Unlink();
    }
}

WindZoneManager* WindZoneManager::Get()
{
    return g_WindZoneManager;
}

void WindZoneManager::Append(ListNode& node)
{
    // In a circular list the place before the head is the tail, so zones stay in joining order.
    node.InsertBefore(m_Head);
}

Vector4f WindZoneManager::ComputeWindForce(const AABB& bounds) const
{
    const TimeManager* time = GetTimeManager();
    // Added in double precision, then rounded.
    const float seconds = time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    return ComputeWindForce(bounds, seconds);
}

Vector4f WindZoneManager::ComputeWindForce(const AABB& bounds, float time) const
{
    // Opposite pushes cancel in x, y and z, while turbulence adds up in w. An empty list gives all
    // zeros.
    Vector4f sum(0.0f, 0.0f, 0.0f, 0.0f);
    for (const ListNode* node = m_Head.next; node != &m_Head; node = node->next)
    {
        sum = sum + static_cast<const WindZone*>(node->owner)->ComputeWindForce(bounds, time);
    }
    return sum;
}

void WindZoneManager::FillRecords(std::vector<WindZoneRecord>& records) const
{
    // Appends without clearing, so entries already in the vector stay in front.
    for (const ListNode* node = m_Head.next; node != &m_Head; node = node->next)
    {
        records.push_back(static_cast<const WindZone*>(node->owner)->MakeRecord());
    }
}

void WindZoneManager::Create()
{
    if (g_WindZoneManager != nullptr)
    {
        return;
    }
    // Labelled memory plus placement new means that Destroy has to run the destructor by hand and
    // free under the same label.
    void* memory = MemAllocLabelled(sizeof(WindZoneManager), kMemPhysics, alignof(WindZoneManager), __FILE__, __LINE__);
    g_WindZoneManager = new (memory) WindZoneManager();
    SetWindZoneSource(&FillWindZoneRecords);
}

void WindZoneManager::Destroy()
{
    if (g_WindZoneManager == nullptr)
    {
        return;
    }
    // The record source is withdrawn before the list goes, so that no request for records can
    // reach a manager being torn down.
    SetWindZoneSource(nullptr);
    g_WindZoneManager->~WindZoneManager();
    MemFreeLabelled(g_WindZoneManager, kMemPhysics);
    g_WindZoneManager = nullptr;
}

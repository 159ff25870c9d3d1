#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Modules/WindZones.h"

#include <cstdint>

// A source of wind on its game object: along the object's forward axis everywhere (directional) or
// outward from its position within a radius (spherical). While enabled in an active game object it
// sits in the one list of zones, the WindZoneManager's.
class WindZone final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 182;

    explicit WindZone(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void Reset() override;
    // Joining again moves the zone to the end of the list.
    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    // x, y, z: the wind force at a world box at `time` seconds; w: the turbulence. The main wind
    // pulses; a spherical zone falls off linearly in squared distance and reaches nothing at its
    // radius. Modes other than directional act as spherical.
    Vector4f ComputeWindForce(const AABB& bounds, float time) const;
    // The plain unit direction (x, y, z) and main strength (w) at the box, without pulse or falloff;
    // false, leaving `out` alone, when the zone does not reach the box or has no direction there.
    bool GetDirectionAndStrength(const AABB& bounds, Vector4f& out) const;

    // The world position and unit forward axis of the zone's transform (the origin and +z without one).
    Vector3f GetPosition() const;
    Vector3f GetForward() const;
    // The record the particle systems read.
    WindZoneRecord MakeRecord() const;

    int32_t GetMode() const { return m_Mode; }

    void SetMode(int32_t mode) { m_Mode = mode; }

    float GetRadius() const { return m_Radius; }

    void SetRadius(float radius) { m_Radius = radius; }

    float GetWindMain() const { return m_WindMain; }

    void SetWindMain(float value) { m_WindMain = value; }

    float GetWindTurbulence() const { return m_WindTurbulence; }

    void SetWindTurbulence(float value) { m_WindTurbulence = value; }

    float GetWindPulseMagnitude() const { return m_WindPulseMagnitude; }

    void SetWindPulseMagnitude(float value) { m_WindPulseMagnitude = value; }

    float GetWindPulseFrequency() const { return m_WindPulseFrequency; }

    void SetWindPulseFrequency(float value) { m_WindPulseFrequency = value; }

    const ListNode& GetListNode() const { return m_Node; }

protected:
    // Leaves the list alone: deactivation has taken the zone out before.
    ~WindZone() override = default;

private:
    // The pulse factor at a box: 1 plus the magnitude times three cosines of a phase that advances
    // with time and 0.1 per world unit of the box centre's x and z.
    float Pulse(const AABB& bounds, float time) const;
    // Spherical reach a = 1 - d^2 / r^2; false when a is not above 0.
    bool Reach(const AABB& bounds, const Vector3f& position, float& a) const;
    // Towards a quarter of the box height above its centre; false when that point is the position.
    static bool SphericalDirection(const AABB& bounds, const Vector3f& position, Vector3f& direction);

    int32_t m_Mode = kWindZoneDirectional;
    float m_Radius = 20.0f;
    float m_WindMain = 1.0f;
    float m_WindTurbulence = 1.0f;
    float m_WindPulseMagnitude = 0.5f;
    float m_WindPulseFrequency = 0.01f;
    ListNode m_Node;
};

// The one list of enabled zones in active game objects, in the order they joined: a circular list
// whose sentinel head lives from engine start-up to shut-down.
class WindZoneManager
{
public:
    WindZoneManager();
    // Unlinks every zone still listed, so zones destroyed later find themselves out of the list.
    ~WindZoneManager();
    WindZoneManager(const WindZoneManager&) = delete;
    WindZoneManager& operator=(const WindZoneManager&) = delete;

    // Null before start-up and after shut-down.
    static WindZoneManager* Get();

    // Walk from the head's next node back to the head; each node's owner is a WindZone.
    ListNode& GetZones() { return m_Head; }

    const ListNode& GetZones() const { return m_Head; }

    void Append(ListNode& node);

    // The sum of every zone's force at the box, at the time since the current level was loaded.
    Vector4f ComputeWindForce(const AABB& bounds) const;
    Vector4f ComputeWindForce(const AABB& bounds, float time) const;

    // Fills the particle systems' records from the list, in list order.
    void FillRecords(std::vector<WindZoneRecord>& records) const;

    // The start-up and shut-down pair that makes and frees the list.
    static void Create();
    static void Destroy();

private:
    ListNode m_Head;
};

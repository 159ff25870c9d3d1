#pragma once

// A game object that walks the navigation mesh as one member of the crowd. While enabled, active and
// playing it owns one crowd slot; each frame the crowd moves the slot and the navigation manager
// writes the slot's position and heading back into the Transform. Other code moving the Transform
// warps the slot with it.
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"

#include <cstdint>
#include <limits>

class Transform;

inline constexpr const char* kNoValidNavMeshWarning = "Failed to create agent because there is no valid NavMesh";
inline constexpr const char* kAgentNotOnNavMeshWarning =
    "Failed to create agent because it is not close enough to the NavMesh";

class NavMeshAgent final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 195;

    // Update flags: which parts of the crowd state the write-back puts into the Transform.
    static constexpr uint8_t kUpdatePosition = 1;
    static constexpr uint8_t kUpdateRotation = 2;

    // The write-back's change mask.
    static constexpr uint32_t kWrotePosition = 1;
    static constexpr uint32_t kWroteRotation = 2;

    static constexpr int32_t kMaxAvoidanceType = 4;

    explicit NavMeshAgent(MemLabelIdentifier label);

    // Registers the "OnTransformChanged" handler.
    static void InitializeClass();

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void AfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Sizes the agent to its renderer's local box.
    void ResetWithContext() override;
    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    // Joins the crowd when playing and enabled; warns when there is no mesh or no polygon nearby.
    void CreateCrowdAgent();
    // CreateCrowdAgent unless already in the crowd.
    void EnsureCrowdAgent();
    void RemoveCrowdAgent();
    // Clamps the fields, then hands the parameters to the crowd slot when there is one.
    void UpdateCrowdParams();
    VorlaNav::CrowdAgentParams MakeCrowdParams() const;

    // Moves the Transform so that the new offset puts it on the crowd position.
    void SetBaseOffset(float offset);

    uint64_t GetCurrentOffMeshLink() const;
    void SetCurrentOffMeshLink(uint64_t link);

    // Writes the crowd position and heading into the Transform without notifications and answers
    // what was written (kWrotePosition, kWroteRotation); the caller notifies. Touches only this agent,
    // its own Transform and its crowd slot (read only), so slices of agents run on workers.
    uint32_t UpdateTransformFromCrowd(Transform** outTransform, float deltaTime);

    // Sends the agent towards a point; false when not in the crowd or the point is off the mesh.
    bool SetDestination(const Vector3f& target);
    // Halts steering and keeps the target; Resume walks on.
    void Stop();
    void Resume();
    // Remaining path length to the target; +infinity when not in the crowd or the length is unknown.
    float GetRemainingDistance() const;

    void OnTransformChanged(int32_t mask);

    bool IsInCrowd() const { return m_CrowdHandle != -1; }

    int32_t GetCrowdHandle() const { return m_CrowdHandle; }

    int32_t& ManagerIndex() { return m_ManagerIndex; }

    int32_t GetManagerIndex() const { return m_ManagerIndex; }

    float GetYaw() const { return m_Yaw; }

    void SetYaw(float yaw) { m_Yaw = yaw; }

    uint8_t GetUpdateFlags() const { return m_UpdateFlags; }

    void SetUpdateFlags(uint8_t flags) { m_UpdateFlags = flags; }

    float GetRadius() const { return m_Radius; }

    void SetRadius(float radius) { m_Radius = radius; }

    float GetHeight() const { return m_Height; }

    void SetHeight(float height) { m_Height = height; }

    float GetBaseOffset() const { return m_BaseOffset; }

    float GetSpeed() const { return m_Speed; }

    void SetSpeed(float speed) { m_Speed = speed; }

    float GetAngularSpeed() const { return m_AngularSpeed; }

    void SetAngularSpeed(float degreesPerSecond) { m_AngularSpeed = degreesPerSecond; }

    float GetAcceleration() const { return m_Acceleration; }

    void SetAcceleration(float acceleration) { m_Acceleration = acceleration; }

    float GetStoppingDistance() const { return m_StoppingDistance; }

    void SetStoppingDistance(float distance) { m_StoppingDistance = distance; }

    int32_t GetObstacleAvoidanceType() const { return m_ObstacleAvoidanceType; }

    void SetObstacleAvoidanceType(int32_t type) { m_ObstacleAvoidanceType = type; }

    uint32_t GetWalkableMask() const { return m_WalkableMask; }

    void SetWalkableMask(uint32_t mask) { m_WalkableMask = mask; }

    int32_t GetAvoidancePriority() const { return m_AvoidancePriority; }

    void SetAvoidancePriority(int32_t priority) { m_AvoidancePriority = priority; }

    bool GetAutoTraverseOffMeshLink() const { return m_AutoTraverseOffMeshLink; }

    void SetAutoTraverseOffMeshLink(bool on) { m_AutoTraverseOffMeshLink = on; }

    bool GetAutoBraking() const { return m_AutoBraking; }

    void SetAutoBraking(bool on) { m_AutoBraking = on; }

    bool GetAutoRepath() const { return m_AutoRepath; }

    void SetAutoRepath(bool on) { m_AutoRepath = on; }

protected:
    ~NavMeshAgent() override = default;

private:
    Transform* GetTransform() const;
    // The world point of the Transform's local (0, -baseOffset, 0): where the agent stands.
    Vector3f GetGroundPosition(const Transform& transform) const;
    void StepYaw(const Transform& transform, const Vector3f& velocity, float deltaTime);

    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    float m_BaseOffset = 0.0f;
    float m_Speed = 3.5f;
    float m_AngularSpeed = 120.0f;
    float m_Yaw = std::numeric_limits<float>::infinity(); // +infinity: read it from the Transform next
    float m_Acceleration = 8.0f;
    float m_StoppingDistance = 0.0f;
    int32_t m_CrowdHandle = -1;
    int32_t m_ManagerIndex = -1;
    int32_t m_ObstacleAvoidanceType = kMaxAvoidanceType;
    uint32_t m_WalkableMask = 0xFFFFFFFFu;
    int32_t m_AvoidancePriority = 50; // 0 is the most important
    bool m_AutoTraverseOffMeshLink = true;
    bool m_AutoBraking = true;
    bool m_AutoRepath = true;
    uint8_t m_UpdateFlags = kUpdatePosition | kUpdateRotation;
};

#pragma once

// A connection between two points of the navigation mesh that the mesh itself does not join (a
// jump, a ladder, a gap), named by two Transforms. While enabled and active it keeps one off-mesh
// entry between their world positions, whose user id is the link's instance id, so agents crossing
// it can be found again when the entry is rebuilt.
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <limits>

class Transform;

class OffMeshLink final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 191;
    static constexpr int32_t kLayoutVersion = 3;
    // The area nothing may walk: a link in it gets no entry.
    static constexpr uint32_t kNotWalkableArea = 1;

    explicit OffMeshLink(MemLabelIdentifier label);

    // Accepts the area under its old name.
    static void InitializeClass();

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void AfterLoad(int32_t mode) override;
    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    // Erases the entry, if any.
    void RemoveConnection();
    // When active and enabled: the entry is made again from the current Transforms.
    void RebuildConnection();
    // Once a frame while playing: rebuilds a newly listed link, or one whose ends moved beyond the
    // snap radius when it follows them.
    void UpdateConnection();

    // The mesh goes away.
    void ReleaseConnection() { RemoveConnection(); }

    // Either end farther than the snap radius from where the entry was made; false when either
    // Transform cannot be resolved.
    bool EndPointsMoved() const;

    uint64_t GetConnection() const { return m_Connection; }

    int32_t& ManagerIndex() { return m_ManagerIndex; }

    int32_t GetManagerIndex() const { return m_ManagerIndex; }

    bool NeedsRebuild() const { return m_NeedsRebuild != 0; }

    const Vector3f& GetRegisteredStart() const { return m_RegisteredStart; }

    const Vector3f& GetRegisteredEnd() const { return m_RegisteredEnd; }

    float GetSnapRadius() const { return m_SnapRadius; }

    PPtr<Transform> GetStart() const { return m_Start; }

    void SetStart(PPtr<Transform> start) { m_Start = start; }

    PPtr<Transform> GetEnd() const { return m_End; }

    void SetEnd(PPtr<Transform> end) { m_End = end; }

    float GetCostOverride() const { return m_CostOverride; }

    void SetCostOverride(float cost) { m_CostOverride = cost; }

    uint32_t GetAreaIndex() const { return m_AreaIndex; }

    void SetAreaIndex(uint32_t area) { m_AreaIndex = area; }

    bool GetAutoUpdatePositions() const { return m_AutoUpdatePositions; }

    void SetAutoUpdatePositions(bool on) { m_AutoUpdatePositions = on; }

    bool GetBiDirectional() const { return m_BiDirectional; }

    void SetBiDirectional(bool on) { m_BiDirectional = on; }

    bool GetActivated() const { return m_Activated; }

    void SetActivated(bool on) { m_Activated = on; }

protected:
    ~OffMeshLink() override = default;

private:
    void CreateConnection();

    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    uint64_t m_Connection = 0;
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    Vector3f m_RegisteredEnd{kInfinity, kInfinity, kInfinity};
    Vector3f m_RegisteredStart{kInfinity, kInfinity, kInfinity};
    float m_SnapRadius = 0.5f;
    float m_CostOverride = -1.0f; // negative: the area's cost
    uint32_t m_AreaIndex = 0;
    int32_t m_ManagerIndex = -1;
    bool m_AutoUpdatePositions = false;
    uint8_t m_NeedsRebuild = 0;
    bool m_BiDirectional = true;
    bool m_Activated = true;
};

#pragma once

// A box or capsule on a game object that agents must not walk through. The navigation manager
// carves it out of the mesh while it carves and stands still, and hands it to the crowd as an
// obstacle otherwise. The component tracks how far its Transform moved since its shape was last
// taken and decides when it counts as moving or stationary.
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Navigation/Carving/ICarveShapeSource.h"

#include <cstdint>

class Transform;

inline constexpr const char* kUnknownObstacleShapeError = "Unknown NavMeshObstacle shape";

class NavMeshObstacle final : public Behaviour, public VorlaNav::ICarveShapeSource
{
public:
    static constexpr int32_t kClassID = 208;

    enum Shape : int32_t
    {
        kShapeCapsule = 0,
        kShapeBox = 1,
    };

    // Change flags.
    static constexpr uint32_t kMovedFlag = 1;
    static constexpr uint32_t kTurnedFlag = 2;
    static constexpr uint32_t kScaledFlag = 4;
    static constexpr uint32_t kForceRefresh = 8;

    static constexpr int32_t kLayoutVersion = 3;

    explicit NavMeshObstacle(MemLabelIdentifier label);

    // Registers the "OnTransformChanged" and "OnDidVelocityChange" handlers.
    static void InitializeClass();

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void AfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Fits the shape to the renderer's local box, rounded to 0.001.
    void ResetWithContext() override;

    // A rigid body on the game object reports its velocity after each physics step.
    uint32_t GetChangeInterestMask() const override { return 32; }

    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    void OnTransformChanged(int32_t mask);

    void OnVelocityChanged(const Vector3f& velocity) { m_Velocity = velocity; }

    // Whether the Transform moved, turned or scaled by more than `threshold` world units since the
    // snapshot; a forced refresh always counts.
    bool HasChanged(float threshold) const;
    void TakeSnapshot();
    // Once a frame: bumps the shape version and switches between moving and stationary.
    void UpdateChangeTracking(float deltaTime);

    Vector3f GetScaledExtents() const;
    void GetWorldShape(Vector3f& centre, Vector3f& xAxis, Vector3f& yAxis, Vector3f& zAxis) const;

    int32_t GetCarveShapeVersion() const override { return m_ShapeVersion; }

    void GetCarveShape(VorlaNav::CarveShape& shape) const override;

    int32_t& ManagerIndex() { return m_ManagerIndex; }

    int32_t GetManagerIndex() const { return m_ManagerIndex; }

    bool IsMoving() const { return m_Moving != 0; }

    uint32_t GetChangeFlags() const { return m_ChangeFlags; }

    float GetStationaryTimer() const { return m_StationaryTimer; }

    const Vector3f& GetVelocity() const { return m_Velocity; }

    int32_t GetShape() const { return m_Shape; }

    void SetShape(int32_t shape) { m_Shape = shape; }

    const Vector3f& GetCenter() const { return m_Center; }

    void SetCenter(const Vector3f& center) { m_Center = center; }

    const Vector3f& GetExtents() const { return m_Extents; }

    void SetExtents(const Vector3f& extents) { m_Extents = extents; }

    bool GetCarve() const { return m_Carve; }

    void SetCarve(bool carve) { m_Carve = carve; }

    bool GetCarveOnlyStationary() const { return m_CarveOnlyStationary; }

    void SetCarveOnlyStationary(bool on) { m_CarveOnlyStationary = on; }

    float GetMoveThreshold() const { return m_MoveThreshold; }

    void SetMoveThreshold(float threshold) { m_MoveThreshold = threshold; }

    float GetTimeToStationary() const { return m_TimeToStationary; }

    void SetTimeToStationary(float seconds) { m_TimeToStationary = seconds; }

protected:
    ~NavMeshObstacle() override = default;

private:
    Transform* GetTransform() const;

    int32_t m_ManagerIndex = -1;
    int32_t m_Shape = kShapeBox;
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    Vector3f m_Extents{0.5f, 1.0f, 0.5f}; // capsule: x the radius, y the half height
    bool m_Carve = false;
    bool m_CarveOnlyStationary = true;
    float m_MoveThreshold = 0.1f;
    float m_TimeToStationary = 0.5f;
    Vector3f m_Velocity{0.0f, 0.0f, 0.0f};
    Vector3f m_SnapshotPosition{0.0f, 0.0f, 0.0f};
    Quaternionf m_SnapshotRotation;
    Vector3f m_SnapshotScale{1.0f, 1.0f, 1.0f};
    float m_SnapshotSize = 0.0f; // squared length of the scaled extents
    uint32_t m_ChangeFlags = kForceRefresh;
    int32_t m_Moving = 0;
    float m_StationaryTimer = 0.0f;
    int32_t m_ShapeVersion = 0;
};

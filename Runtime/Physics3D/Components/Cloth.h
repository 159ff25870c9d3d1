#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Physics3D/Components/CapsuleCollider.h"
#include "Runtime/Physics3D/Components/SphereCollider.h"
#include "Runtime/Physics3D/Kit/VorlaPhysCloth.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/StoredPair.h"

#include <cfloat>
#include <cstdint>

class RandomGenerator;
class SkinnedMeshRenderer;
class Transform;

// How far one particle may leave its skinned position, and how deep it may sink behind it along the
// negative normal; the largest float leaves it free.
struct ClothConstrainCoefficients
{
    float maxDistance = FLT_MAX;
    float collisionSphereDistance = FLT_MAX;

    static const char* GetTypeString() { return "ClothConstrainCoefficients"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(maxDistance, "maxDistance");
        transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
    }
};

namespace Vorla
{
// The mesh of the SkinnedMeshRenderer on its object as a simulated cloth in the cloth scene: each
// frame the skinned vertices pull the particles, and the simulated particles are written back into
// the renderer's vertices in place of the skinned ones.
class Cloth final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 183;

    using SpherePair = StoredPair<PPtr<SphereCollider>, PPtr<SphereCollider>>;

    explicit Cloth(MemLabelIdentifier label);

    void AfterLoad(int32_t mode) override;
    void CleanupBeforeDelete() override;
    void Reset() override;
    void HandleDeactivation(int32_t operation) override;
    void LateUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // Every stored setting through its setter, in the kit's order.
    void ApplySettings();
    void SetStretchingStiffness(float value);
    void SetBendingStiffness(float value);
    void SetUseTethers(bool use);
    void SetUseGravity(bool use);
    void SetDamping(float value);
    void SetWorldAccelerationScale(float value);
    void SetFriction(float value);
    void SetCollisionMassScale(float value);
    void SetUseContinuousCollision(bool use);
    void SetUseVirtualParticles(bool use);
    void SetSolverFrequency(uint32_t frequency);
    void SetSleepThreshold(float value);

    float GetStretchingStiffness() const { return m_StretchingStiffness; }

    float GetBendingStiffness() const { return m_BendingStiffness; }

    float GetDamping() const { return m_Damping; }

    float GetFriction() const { return m_Friction; }

    float GetCollisionMassScale() const { return m_CollisionMassScale; }

    uint32_t GetSolverFrequency() const { return m_SolverFrequency; }

    float GetSleepThreshold() const { return m_SleepThreshold; }

    float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }

    void SetExternalAcceleration(const Vector3f& value) { m_ExternalAcceleration = value; }

    void SetRandomAcceleration(const Vector3f& value) { m_RandomAcceleration = value; }

    void SetWorldVelocityScale(float value) { m_WorldVelocityScale = value; }

    dynamic_array<ClothConstrainCoefficients>& GetCoefficients() { return m_Coefficients; }

    dynamic_array<PPtr<CapsuleCollider>>& GetCapsuleColliders() { return m_CapsuleColliders; }

    dynamic_array<SpherePair>& GetSphereColliders() { return m_SphereColliders; }

    // Builds the kit cloth from the renderer's mesh; reports and stays without one when it cannot.
    void SetUpCloth();
    void Cleanup();
    // Area-weighted particle normals from the triangles.
    void ComputeNormals();
    void SetUpCollision();
    // The collision spheres in the root's unscaled space: the sphere colliders, then two a capsule.
    void UpdateCollisionSpheres();
    void ChangePauseCount(bool pause);

    // The skinned vertices in the particles' space: the target pose, the constraints and, on the
    // first input or outside play, the particles themselves. A `vertexCount` below the mesh's limits
    // what is read and later written; a negative one means the mesh's own count.
    void SetSkinnedVertices(const void* positions, const void* normals, int32_t stride, int32_t vertexCount = -1);
    // The simulated particles into the remembered vertices (blended while fading in).
    void WriteBackVertices();

    VorlaPhys::Cloth* GetKitCloth() const { return m_Cloth; }

    // The cloth's world bounds from its last set-up or write-back; false without a kit cloth.
    bool GetWorldBounds(AABB& bounds) const;

    uint32_t GetParticleCount() const { return m_ParticleCount; }

    const dynamic_array<Vector3f>& GetParticlePositions() const { return m_Positions; }

    const dynamic_array<Vector3f>& GetParticleNormals() const { return m_Normals; }

    const dynamic_array<uint16_t>& GetTriangles() const { return m_Triangles; }

    const dynamic_array<VorlaPhys::ClothCollisionSphere>& GetCollisionSpheres() const { return m_Spheres; }

    const dynamic_array<int32_t>& GetSphereIDs() const { return m_SphereIDs; }

    bool HasFixedParticles() const { return m_HasFixedParticles; }

    void SetBlend(float value, float target, float time)
    {
        m_BlendValue = value;
        m_BlendTarget = target;
        m_BlendTime = time;
    }

    float GetBlendValue() const { return m_BlendValue; }

    int32_t GetPauseCount() const { return m_PauseCount; }

protected:
    ~Cloth() override;

private:
    SkinnedMeshRenderer* FindRenderer() const;
    void ReleaseKitCloth();
    Transform* RootOf(const SkinnedMeshRenderer& renderer) const;
    // The coefficient of particle `p` with NaN read as its sound meaning.
    float MaxDistanceOf(uint32_t p) const;
    float SphereDistanceOf(uint32_t p) const;
    void StoreBounds();
    void ApplyStretch(VorlaPhys::ClothFabricPhaseType::Enum type, float stiffness);

    float m_StretchingStiffness = 1.0f;
    float m_BendingStiffness = 0.0f;
    bool m_UseTethers = true;
    bool m_UseGravity = true;
    float m_Damping = 0.0f;
    Vector3f m_ExternalAcceleration;
    Vector3f m_RandomAcceleration;
    float m_WorldVelocityScale = 0.5f;
    float m_WorldAccelerationScale = 1.0f;
    float m_Friction = 0.5f;
    float m_CollisionMassScale = 0.0f;
    bool m_UseContinuousCollision = true;
    bool m_UseVirtualParticles = true;
    uint32_t m_SolverFrequency = 120;
    float m_SleepThreshold = 0.1f;
    dynamic_array<ClothConstrainCoefficients> m_Coefficients;
    dynamic_array<PPtr<CapsuleCollider>> m_CapsuleColliders;
    dynamic_array<SpherePair> m_SphereColliders;

    VorlaPhys::Cloth* m_Cloth = nullptr;
    int32_t m_SetUpMeshID = 0;
    uint32_t m_ParticleCount = 0;
    uint32_t m_VertexCount = 0;
    dynamic_array<Vector3f> m_Positions;
    dynamic_array<Vector3f> m_Normals;
    dynamic_array<uint16_t> m_Triangles;
    dynamic_array<uint16_t> m_VertexToParticle;
    dynamic_array<int32_t> m_SphereIDs;
    dynamic_array<VorlaPhys::ClothCollisionSphere> m_Spheres;
    AABB m_WorldBounds;
    const uint8_t* m_SkinnedPositions = nullptr;
    const uint8_t* m_SkinnedNormals = nullptr;
    int32_t m_SkinnedStride = 0;
    size_t m_SkinnedCount = 0;
    float m_BlendValue = 0.0f;
    float m_BlendTarget = 1.0f;
    float m_BlendTime = 0.1f;
    int32_t m_PauseCount = 0;
    bool m_PausedByCloth = false;
    bool m_WakeUpRequested = false;
    bool m_FirstUpdate = true;
    bool m_HasFixedParticles = false;
    Vector3f m_LastRootPosition;
    ListNode m_LateUpdateNode;
};

// The one generator of every cloth's random acceleration, seeded with 1 and never reseeded.
RandomGenerator& GetClothRandom();
} // namespace Vorla

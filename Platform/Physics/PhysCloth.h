/*
 * Splits cloth into cooked data and a simulated actor. The fabric holds flat arrays of phases,
 * sets, particle indices, rest values and tethers, which callers read by copying into their own
 * buffers. A cloth keeps a reference to one fabric and adds its own particles, constraints,
 * collision shapes and tuning. Control runs from cooking a fabric, through creating a cloth on it,
 * to Step, which takes a time and gravity.
 */
#pragma once

// The cloth fabric cooker and the cloth actor with our own position-based particle solver:
// Bullet's soft bodies have no motion or separation constraints and no phases.
#include "Platform/Physics/PhysCommon.h"
#include "Runtime/Physics3D/Kit/VorlaPhysCloth.h"

#include <algorithm>

namespace VorlaPhys
{
namespace Detail
{
class SceneImpl;

// The object and its vectors come from the host's allocator, through KitObject and KitVector. They
// have to be gone before RemoveHost clears that allocator, because KitFree calls through the
// stored pointer.
class ClothFabricImpl final : public ClothFabric, public KitObject
{
public:
    void release() override;

    uint32_t getNbParticles() const override { return m_NbParticles; }

    uint32_t getNbPhases() const override { return uint32_t(m_Phases.size()); }

    uint32_t getPhases(ClothFabricPhase* buffer, uint32_t bufferSize) const override
    {
        return Copy(m_Phases, buffer, bufferSize);
    }

    uint32_t getNbSets() const override { return uint32_t(m_Sets.size()); }

    uint32_t getSets(uint32_t* buffer, uint32_t bufferSize) const override { return Copy(m_Sets, buffer, bufferSize); }

    uint32_t getNbParticleIndices() const override { return uint32_t(m_Indices.size()); }

    uint32_t getParticleIndices(uint32_t* buffer, uint32_t bufferSize) const override
    {
        return Copy(m_Indices, buffer, bufferSize);
    }

    uint32_t getNbRestvalues() const override { return uint32_t(m_RestValues.size()); }

    uint32_t getRestvalues(float* buffer, uint32_t bufferSize) const override
    {
        return Copy(m_RestValues, buffer, bufferSize);
    }

    // The lengths have no count of their own, so m_TetherAnchors and m_TetherLengths must keep the
    // same size.
    uint32_t getNbTethers() const override { return uint32_t(m_TetherAnchors.size()); }

    uint32_t getTetherAnchors(uint32_t* buffer, uint32_t bufferSize) const override
    {
        return Copy(m_TetherAnchors, buffer, bufferSize);
    }

    uint32_t getTetherLengths(float* buffer, uint32_t bufferSize) const override
    {
        return Copy(m_TetherLengths, buffer, bufferSize);
    }

    // Writes at most bufferSize elements from the front and returns how many it wrote. With ten
    // elements and room for four, the first four are copied and the result is 4, without an error;
    // comparing with the matching count getter shows the cut. An empty array or a zero size leaves
    // buffer untouched.
    template <class T>
    static uint32_t Copy(const KitVector<T>& from, T* buffer, uint32_t bufferSize)
    {
        const uint32_t count = std::min<uint32_t>(bufferSize, uint32_t(from.size()));
        std::copy(from.begin(), from.begin() + count, buffer);
        return count;
    }

    uint32_t m_NbParticles = 0;
    KitVector<ClothFabricPhase> m_Phases;
    KitVector<uint32_t> m_Sets;
    KitVector<uint32_t> m_Indices;
    KitVector<float> m_RestValues;
    // One a particle, empty without fixed particles.
    KitVector<uint32_t> m_TetherAnchors;
    KitVector<float> m_TetherLengths;
    uint32_t m_Users = 0;
    bool m_Released = false;
};

class ClothImpl final : public Cloth, public KitObject
{
public:
    ClothImpl(const Transform& pose, ClothFabricImpl& fabric, const ClothParticle* particles, ClothFlags flags);
    ~ClothImpl();

    void release() override;

    ActorType::Enum getType() const override { return ActorType::eCLOTH; }

    // Defined out of line because SceneImpl is only forward declared here, and turning a SceneImpl
    // pointer into a Scene pointer needs the full class.
    Scene* getScene() const override;
    Bounds3 getWorldBounds(float inflation) const override;

    ClothFabric* getFabric() const override { return &m_Fabric; }

    uint32_t getNbParticles() const override { return uint32_t(m_Particles.size()); }

    // Each cloth embeds a single LockedData and a single m_Locked flag, so there is room for one
    // lock at a time and not for nested ones.
    ClothParticleData* lockParticleData(DataAccessFlags flags) override;
    void setParticles(const ClothParticle* currentParticles, const ClothParticle* previousParticles) override;
    void setMotionConstraints(const ClothParticleMotionConstraint* motionConstraints) override;
    bool getMotionConstraints(ClothParticleMotionConstraint* buffer) const override;

    uint32_t getNbMotionConstraints() const override { return uint32_t(m_Motion.size()); }

    void setSeparationConstraints(const ClothParticleSeparationConstraint* separationConstraints) override;
    bool getSeparationConstraints(ClothParticleSeparationConstraint* buffer) const override;

    uint32_t getNbSeparationConstraints() const override { return uint32_t(m_Separation.size()); }

    void setCollisionSpheres(const ClothCollisionSphere* spheres, uint32_t count) override;

    uint32_t getNbCollisionSpheres() const override { return uint32_t(m_Spheres.size()); }

    void addCollisionCapsule(uint32_t first, uint32_t second) override;

    // Capsules lie flat in m_Capsules as two entries each, so six entries mean three capsules.
    // Entries have to be added in pairs, or this division drops the odd one.
    uint32_t getNbCollisionCapsules() const override { return uint32_t(m_Capsules.size() / 2); }

    void setVirtualParticles(uint32_t numVirtualParticles, const uint32_t* indices, uint32_t numWeights,
                             const Vector3f* weights) override;

    // Four entries make one virtual particle, so 12 entries in m_VirtualIndices give 3. The
    // weights are counted separately and need not match.
    uint32_t getNbVirtualParticles() const override { return uint32_t(m_VirtualIndices.size() / 4); }

    uint32_t getNbVirtualParticleWeights() const override { return uint32_t(m_VirtualWeights.size()); }

    void setSolverFrequency(float frequency) override;

    float getSolverFrequency() const override { return m_SolverFrequency; }

    void setStretchConfig(ClothFabricPhaseType::Enum type, const ClothStretchConfig& config) override;
    ClothStretchConfig getStretchConfig(ClothFabricPhaseType::Enum type) const override;
    void setTetherConfig(const ClothTetherConfig& config) override;

    ClothTetherConfig getTetherConfig() const override { return m_Tether; }

    void setDampingCoefficient(const Vector3f& dampingCoefficient) override;

    Vector3f getDampingCoefficient() const override { return m_Damping; }

    void setLinearInertiaScale(const Vector3f& scale) override;

    Vector3f getLinearInertiaScale() const override { return m_LinearInertia; }

    void setAngularInertiaScale(const Vector3f& scale) override;

    Vector3f getAngularInertiaScale() const override { return m_AngularInertia; }

    void setFrictionCoefficient(float coefficient) override;

    float getFrictionCoefficient() const override { return m_Friction; }

    void setCollisionMassScale(float scale) override;

    float getCollisionMassScale() const override { return m_CollisionMassScale; }

    void setExternalAcceleration(const Vector3f& acceleration) override;

    Vector3f getExternalAcceleration() const override { return m_ExternalAcceleration; }

    void setGlobalPose(const Transform& pose) override;

    Transform getGlobalPose() const override { return m_Pose; }

    void setTargetPose(const Transform& pose) override;
    void setClothFlag(ClothFlag::Enum flag, bool value) override;

    ClothFlags getClothFlags() const override { return m_Flags; }

    void setSleepLinearVelocity(float threshold) override;

    float getSleepLinearVelocity() const override { return m_SleepVelocity; }

    void putToSleep() override;
    void wakeUp() override;

    bool isSleeping() const override { return m_Sleeping; }

    // One step of the scene: the solver's iterations for `dt`, under the scene's gravity.
    void Step(float dt, const Vector3f& gravity);

    SceneImpl* m_Scene = nullptr;

private:
    // Being nested, it may reach the cloth's private state from unlock(). It lives inside the
    // cloth, so a pointer to it dies with the cloth and must not be deleted by the caller.
    class LockedData final : public ClothParticleData
    {
    public:
        // Only binds the reference, because it runs while the cloth is still being built:
        // m_Locked, declared after m_Lock, is not yet initialised then.
        explicit LockedData(ClothImpl& cloth)
            : m_Cloth(cloth)
        {
        }

        void unlock() override;

        ClothImpl& m_Cloth;
        bool m_Writable = false;
    };

    bool CheckWritable(const char* call) const;
    bool CheckVector(const Vector3f& v, float lowest, float highest, const char* call) const;
    void Iterate(float h, const btVector3& gravity, const btVector3& frameShift, float dampingScale);
    void ApplyDistance(uint32_t set, float stiffness, float compressionLimit, float stretchLimit);
    void Collide();

    // Bound once for the cloth's whole life and not owned through this reference, so the fabric
    // has to outlive every cloth made from it.
    ClothFabricImpl& m_Fabric;
    Transform m_Pose;
    bool m_HasTarget = false;
    Transform m_Target;
    KitVector<ClothParticle> m_Particles;
    // Pairs by index with m_Particles, so both arrays must keep the same length.
    KitVector<ClothParticle> m_Previous;
    KitVector<ClothParticleMotionConstraint> m_Motion;
    KitVector<ClothParticleSeparationConstraint> m_Separation;
    KitVector<ClothCollisionSphere> m_Spheres;
    KitVector<uint32_t> m_Capsules;
    KitVector<uint32_t> m_VirtualIndices;
    KitVector<Vector3f> m_VirtualWeights;
    float m_SolverFrequency = 60.0f;
    // Indexed directly by phase type, so a type must lie below eCOUNT before it is used here.
    ClothStretchConfig m_Stretch[ClothFabricPhaseType::eCOUNT];
    ClothTetherConfig m_Tether;
    Vector3f m_Damping = Vector3f::zero;
    Vector3f m_LinearInertia = Vector3f::one;
    Vector3f m_AngularInertia = Vector3f::one;
    float m_Friction = 0.0f;
    float m_CollisionMassScale = 0.0f;
    Vector3f m_ExternalAcceleration = Vector3f::zero;
    ClothFlags m_Flags;
    float m_SleepVelocity = 0.0f;
    bool m_Sleeping = false;
    // Steps in a row below the sleep velocity.
    uint32_t m_SlowSteps = 0;
    LockedData m_Lock;
    bool m_Locked = false;
};

ClothFabric* CookClothFabric(Physics& physics, const ClothMeshDesc& desc, const Vector3f& gravityDir,
                             bool useGeodesicTether);
// ClothImpl needs a ClothFabricImpl, so the interface reference has to be cast down. The fabric
// must therefore be an object of this kit's own class, such as one from CookClothFabric.
Cloth* CreateCloth(Physics& physics, const Transform& globalPose, ClothFabric& fabric, const ClothParticle* particles,
                   uint16_t flags);
} // namespace Detail
} // namespace VorlaPhys

#pragma once

// Cloth: a fabric cooked from a triangle mesh (distance constraints in phases, and tethers to the
// fixed particles), and cloth actors whose particles a position-based solver moves in a scene's
// step. Particles live in the cloth's frame (its global pose); a particle of inverse weight 0 is
// fixed.
#include "Runtime/Physics3D/Kit/VorlaPhys.h"

namespace VorlaPhys
{
// 16 bytes: position and inverse weight.
struct ClothParticle
{
    Vector3f pos;
    float invWeight = 0.0f;
};

struct ClothParticleMotionConstraint
{
    Vector3f pos;
    float radius = 0.0f;
};

struct ClothParticleSeparationConstraint
{
    Vector3f pos;
    float radius = 0.0f;
};

struct ClothCollisionSphere
{
    Vector3f pos;
    float radius = 0.0f;
};

struct ClothFabricPhaseType
{
    enum Enum : uint32_t
    {
        eINVALID = 0,
        eVERTICAL = 1,
        eHORIZONTAL = 2,
        eBENDING = 3,
        eSHEARING = 4,
        eCOUNT = 5,
    };
};

struct ClothFabricPhase
{
    ClothFabricPhaseType::Enum phaseType = ClothFabricPhaseType::eINVALID;
    uint32_t setIndex = 0;
};

struct BoundedData
{
    const void* data = nullptr;
    uint32_t stride = 0;
    uint32_t count = 0;
};

// Points are ClothParticle records (stride 16 or more); triangles three indices each, 16-bit with
// e16_BIT_INDICES. Quads are not taken.
struct ClothMeshDesc
{
    bool isValid() const
    {
        return points.data != nullptr && points.count > 0 && points.stride >= sizeof(ClothParticle) &&
               triangles.data != nullptr && triangles.count > 0 && quads.count == 0 &&
               triangles.stride >= ((flags & MeshFlag::e16_BIT_INDICES) != 0 ? 6u : 12u);
    }

    BoundedData points;
    BoundedData triangles;
    BoundedData quads;
    MeshFlags flags = 0;
};

class ClothFabric
{
public:
    virtual void release() = 0;
    virtual uint32_t getNbParticles() const = 0;
    virtual uint32_t getNbPhases() const = 0;
    virtual uint32_t getPhases(ClothFabricPhase* buffer, uint32_t bufferSize) const = 0;
    virtual uint32_t getNbSets() const = 0;
    // For each set, the end of its constraints in the index and rest-value arrays.
    virtual uint32_t getSets(uint32_t* buffer, uint32_t bufferSize) const = 0;
    // Two particle indices a constraint.
    virtual uint32_t getNbParticleIndices() const = 0;
    virtual uint32_t getParticleIndices(uint32_t* buffer, uint32_t bufferSize) const = 0;
    virtual uint32_t getNbRestvalues() const = 0;
    virtual uint32_t getRestvalues(float* buffer, uint32_t bufferSize) const = 0;
    // One tether a particle and fixed particle: its anchor and its length.
    virtual uint32_t getNbTethers() const = 0;
    virtual uint32_t getTetherAnchors(uint32_t* buffer, uint32_t bufferSize) const = 0;
    virtual uint32_t getTetherLengths(float* buffer, uint32_t bufferSize) const = 0;

protected:
    ~ClothFabric() = default;
};

struct ClothStretchConfig
{
    explicit ClothStretchConfig(float s = 1.0f)
        : stiffness(s)
    {
    }

    float stiffness;
    float stiffnessMultiplier = 1.0f;
    float compressionLimit = 1.0f;
    float stretchLimit = 1.0f;
};

struct ClothTetherConfig
{
    explicit ClothTetherConfig(float s = 1.0f, float limit = 1.0f)
        : stiffness(s)
        , stretchLimit(limit)
    {
    }

    float stiffness;
    float stretchLimit;
};

using ClothFlags = uint16_t;

struct ClothFlag
{
    enum Enum : uint16_t
    {
        eGPU = 1,
        eSWEPT_CONTACT = 2,
        eSCENE_COLLISION = 4,
    };
};

using DataAccessFlags = uint8_t;

struct DataAccessFlag
{
    enum Enum : uint8_t
    {
        eREADABLE = 1,
        eWRITABLE = 2,
    };
};

// The particles while locked: writes through a writable lock take effect at unlock.
class ClothParticleData
{
public:
    virtual void unlock() = 0;

    ClothParticle* particles = nullptr;
    ClothParticle* previousParticles = nullptr;

protected:
    ~ClothParticleData() = default;
};

class Cloth : public Actor
{
public:
    virtual ClothFabric* getFabric() const = 0;
    virtual uint32_t getNbParticles() const = 0;
    // Null while the scene steps or another lock is held.
    virtual ClothParticleData* lockParticleData(DataAccessFlags flags) = 0;
    virtual void setParticles(const ClothParticle* currentParticles, const ClothParticle* previousParticles) = 0;

    // One a particle, or none (null).
    virtual void setMotionConstraints(const ClothParticleMotionConstraint* motionConstraints) = 0;
    virtual bool getMotionConstraints(ClothParticleMotionConstraint* motionConstraintsBuffer) const = 0;
    virtual uint32_t getNbMotionConstraints() const = 0;
    virtual void setSeparationConstraints(const ClothParticleSeparationConstraint* separationConstraints) = 0;
    virtual bool getSeparationConstraints(ClothParticleSeparationConstraint* separationConstraintsBuffer) const = 0;
    virtual uint32_t getNbSeparationConstraints() const = 0;

    // Spheres in the cloth's frame; capsules join two of them.
    virtual void setCollisionSpheres(const ClothCollisionSphere* spheres, uint32_t count) = 0;
    virtual uint32_t getNbCollisionSpheres() const = 0;
    virtual void addCollisionCapsule(uint32_t first, uint32_t second) = 0;
    virtual uint32_t getNbCollisionCapsules() const = 0;
    // Four words a virtual particle: three particle indices and a weight set index.
    virtual void setVirtualParticles(uint32_t numVirtualParticles, const uint32_t* indices, uint32_t numWeights,
                                     const Vector3f* weights) = 0;
    virtual uint32_t getNbVirtualParticles() const = 0;
    virtual uint32_t getNbVirtualParticleWeights() const = 0;

    // Solver iterations a second.
    virtual void setSolverFrequency(float frequency) = 0;
    virtual float getSolverFrequency() const = 0;
    virtual void setStretchConfig(ClothFabricPhaseType::Enum type, const ClothStretchConfig& config) = 0;
    virtual ClothStretchConfig getStretchConfig(ClothFabricPhaseType::Enum type) const = 0;
    virtual void setTetherConfig(const ClothTetherConfig& config) = 0;
    virtual ClothTetherConfig getTetherConfig() const = 0;
    // Each in [0, 1].
    virtual void setDampingCoefficient(const Vector3f& dampingCoefficient) = 0;
    virtual Vector3f getDampingCoefficient() const = 0;
    virtual void setLinearInertiaScale(const Vector3f& scale) = 0;
    virtual Vector3f getLinearInertiaScale() const = 0;
    virtual void setAngularInertiaScale(const Vector3f& scale) = 0;
    virtual Vector3f getAngularInertiaScale() const = 0;
    virtual void setFrictionCoefficient(float coefficient) = 0;
    virtual float getFrictionCoefficient() const = 0;
    virtual void setCollisionMassScale(float scale) = 0;
    virtual float getCollisionMassScale() const = 0;
    // Added to the scene's gravity for this cloth, in the world.
    virtual void setExternalAcceleration(const Vector3f& acceleration) = 0;
    virtual Vector3f getExternalAcceleration() const = 0;

    // Moves the frame and the particles with it.
    virtual void setGlobalPose(const Transform& pose) = 0;
    virtual Transform getGlobalPose() const = 0;
    // The frame reached at the end of the next step; the particles feel the move as inertia.
    virtual void setTargetPose(const Transform& pose) = 0;
    virtual void setClothFlag(ClothFlag::Enum flag, bool value) = 0;
    virtual ClothFlags getClothFlags() const = 0;

    virtual void setSleepLinearVelocity(float threshold) = 0;
    virtual float getSleepLinearVelocity() const = 0;
    virtual void putToSleep() = 0;
    virtual void wakeUp() = 0;
    virtual bool isSleeping() const = 0;

protected:
    ~Cloth() = default;
};
} // namespace VorlaPhys

/*
 * Joins the public actor interfaces to one shared core. The template inherits the interface it is
 * given together with ActorCore, so static and dynamic actors answer their common calls with the
 * same code, and Face leads from the core back to the public object. The dynamic class adds mass,
 * velocities, forces, sleep and kinematic motion, keeping some state in members and the rest in
 * the Bullet body.
 */
#pragma once

// The static and the dynamic rigid actor: the actor calls forward to the shared core.
#include "Platform/Physics/PhysObjects.h"

namespace VorlaPhys
{
namespace Detail
{
// FaceType has to derive from RigidActor, since Face returns this object as one.
template <class FaceType>
class RigidActorBase : public FaceType, public ActorCore, public KitObject
{
public:
    RigidActorBase(PhysicsImpl& physics, const Transform& pose, bool dynamic)
        : ActorCore(physics, pose, dynamic)
    {
    }

    // The method is const but hands out a changeable actor, so holding a const core does not
    // protect the actor from changes.
    RigidActor& Face() const override { return const_cast<RigidActorBase&>(*this); }

    void release() override { ReleaseActor(); }

    ActorType::Enum getType() const override
    {
        // The flag given to the constructor decides the type, so each derived class has to pass
        // the value that fits its interface.
        return m_Dynamic ? ActorType::eRIGID_DYNAMIC : ActorType::eRIGID_STATIC;
    }

    Scene* getScene() const override;

    Bounds3 getWorldBounds(float inflation) const override { return GetWorldBounds(inflation); }

    Transform getGlobalPose() const override { return GetGlobalPose(); }

    void setGlobalPose(const Transform& pose, bool autowake) override { SetGlobalPose(pose, autowake); }

    // Declaring this override hides the interface's other createShape overloads; the using
    // declaration after it brings them back.
    Shape* createShape(const Geometry& geometry, Material* const* materials, uint16_t materialCount,
                       const Transform& localPose) override
    {
        return CreateShape(geometry, materials, materialCount, localPose);
    }

    using RigidActor::createShape;

    uint32_t getNbShapes() const override { return static_cast<uint32_t>(m_Shapes.size()); }

    uint32_t getShapes(Shape** buffer, uint32_t bufferSize, uint32_t startIndex) const override
    {
        uint32_t written = 0;
        // Stops at the end of the list or of the buffer, whichever comes first. With five shapes,
        // a start of 4 and room for 2, one shape is written; a start of 5 writes none and returns
        // 0.
        for (size_t i = startIndex; i < m_Shapes.size() && written < bufferSize; ++i)
        {
            buffer[written++] = m_Shapes[i];
        }
        return written;
    }
};

class RigidStaticImpl final : public RigidActorBase<RigidStatic>
{
public:
    RigidStaticImpl(PhysicsImpl& physics, const Transform& pose)
        : RigidActorBase(physics, pose, false)
    {
    }
};

class RigidDynamicImpl final : public RigidActorBase<RigidDynamic>
{
public:
    RigidDynamicImpl(PhysicsImpl& physics, const Transform& pose)
        : RigidActorBase(physics, pose, true)
    {
    }

    void setRigidBodyFlag(RigidBodyFlag::Enum flag, bool value) override;

    RigidBodyFlags getRigidBodyFlags() const override
    {
        // Built from the two booleans at each call, so there is no separate flag word to keep in
        // step.
        return RigidBodyFlags((m_Kinematic ? RigidBodyFlag::eKINEMATIC : 0) | (m_CCD ? RigidBodyFlag::eENABLE_CCD : 0));
    }

    void setActorFlag(ActorFlag::Enum flag, bool value) override;

    ActorFlags getActorFlags() const override { return m_DisableGravity ? ActorFlag::eDISABLE_GRAVITY : 0; }

    void setKinematicTarget(const Transform& destination) override;
    bool getKinematicTarget(Transform& target) const override;
    void setLinearVelocity(const Vector3f& velocity, bool autowake) override;
    Vector3f getLinearVelocity() const override;
    void setAngularVelocity(const Vector3f& velocity, bool autowake) override;
    Vector3f getAngularVelocity() const override;
    void addForce(const Vector3f& force, ForceMode::Enum mode, bool autowake) override;
    void addTorque(const Vector3f& torque, ForceMode::Enum mode, bool autowake) override;
    void setMass(float mass) override;

    // The value as set; Bullet itself works with the inverse mass.
    float getMass() const override { return m_Mass; }

    void setCMassLocalPose(const Transform& pose) override;

    Transform getCMassLocalPose() const override { return m_CMassLocalPose; }

    void setMassSpaceInertiaTensor(const Vector3f& inertia) override;

    Vector3f getMassSpaceInertiaTensor() const override { return m_Inertia; }

    void setLinearDamping(float damping) override;
    float getLinearDamping() const override;
    void setAngularDamping(float damping) override;
    float getAngularDamping() const override;
    void setSleepThreshold(float threshold) override;

    // Returns the energy per unit mass that was set, not the speed handed to Bullet.
    float getSleepThreshold() const override { return m_SleepThreshold; }

    bool isSleeping() const override;
    void prefetchState() const override;
    void wakeUp() override;
    void putToSleep() override;
    void setSolverIterationCounts(uint32_t positionIterations, uint32_t velocityIterations) override;
    void getSolverIterationCounts(uint32_t& positionIterations, uint32_t& velocityIterations) const override;

private:
    // Has to run after each change to m_Mass or m_Inertia, or the body goes on with the old
    // values.
    void ApplyMassProperties();

    bool m_CCD = false;
    // Mirrors the body's BT_DISABLE_WORLD_GRAVITY flag and lets setActorFlag skip a value already
    // set.
    bool m_DisableGravity = false;
};
} // namespace Detail
} // namespace VorlaPhys

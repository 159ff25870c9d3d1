/*
 * Carries a dynamic actor's settings and commands into its Bullet body. Setters that take numbers
 * or poses first ask CheckWritable, then report and refuse a bad value before anything changes.
 * Mass, inertia, centre-of-mass pose, sleep threshold, kinematic target and iteration counts are
 * kept in members, while velocities and damping are read back from the body. While the actor is in
 * a scene, changes to its kinematic target and position iterations are also passed to the scene's
 * counts, so member and count have to change together.
 */
#include "Platform/Physics/PhysActors.h"

#include "Platform/Physics/PhysScene.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

namespace VorlaPhys
{
namespace Detail
{
namespace
{
bool IsFiniteNonNegative(float value)
{
    // The finite test is needed beside the comparison, since positive infinity is also at least
    // zero. Zero itself passes.
    return IsFinite(value) && value >= 0.0f;
}
} // namespace

// Bullet takes mass and inertia in one call, so a change to either sends both again.
void RigidDynamicImpl::ApplyMassProperties()
{
    m_Body->setMassProps(m_Mass, ToBullet(m_Inertia));
    // A zero mass is an infinite one here, not Bullet's static body.
    m_Body->setCollisionFlags(m_Body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    // setMassProps sets the inverse inertia in the body's own axes only; the world-space tensor
    // that torques go through has to be derived again from it and the body's rotation.
    m_Body->updateInertiaTensor();
}

void RigidDynamicImpl::setActorFlag(ActorFlag::Enum flag, bool value)
{
    // Other flags and unchanged values return silently, before the write check is even asked.
    if (flag != ActorFlag::eDISABLE_GRAVITY || value == m_DisableGravity ||
        !CheckWritable("RigidDynamic::setActorFlag"))
    {
        return;
    }
    m_DisableGravity = value;
    // The world leaves bodies with this flag alone when its gravity is set or they are added.
    if (value)
    {
        m_Body->setFlags(m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        // The body keeps its own gravity, so setting the flag alone would leave the last value
        // pulling on it.
        m_Body->setGravity(btVector3(0, 0, 0));
    }
    else
    {
        m_Body->setFlags(m_Body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        // Outside a scene there is no gravity to copy, so the body holds zero for now.
        m_Body->setGravity(m_Scene != nullptr ? ToBullet(m_Scene->getGravity()) : btVector3(0, 0, 0));
    }
}

// Switches between simulated and kinematic motion. The checks come first, then the scene's
// records, then the member and the body's flags, and the collision rebuild last.
void RigidDynamicImpl::setRigidBodyFlag(RigidBodyFlag::Enum flag, bool value)
{
    if (flag == RigidBodyFlag::eENABLE_CCD)
    {
        // Only remembered for getRigidBodyFlags; the Bullet body is not told here.
        m_CCD = value;
        return;
    }
    if (flag != RigidBodyFlag::eKINEMATIC || value == m_Kinematic || !CheckWritable("RigidDynamic::setRigidBodyFlag"))
    {
        return;
    }
    if (!value)
    {
        // Looked through before anything changes, so a refusal leaves the actor fully kinematic.
        // Only simulation shapes count: a mesh without that role does not hold the actor back.
        for (const ShapeImpl* shape : m_Shapes)
        {
            if (shape->IsSimulation() && (shape->getGeometryType() == GeometryType::eTRIANGLEMESH ||
                                          shape->getGeometryType() == GeometryType::eHEIGHTFIELD))
            {
                VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                                 "RigidDynamic::setRigidBodyFlag: an actor with a triangle mesh stays kinematic.");
                return;
            }
        }
    }
    if (m_Scene != nullptr)
    {
        for (ShapeImpl* shape : m_Shapes)
        {
            m_Scene->ForgetShape(*shape, false);
        }
    }
    m_Kinematic = value;
    // A pending target does not survive a switch in either direction. The scene's count has to
    // drop while the member still says there was one, or it would keep counting a target that is
    // gone.
    if (m_HasKinematicTarget && m_Scene != nullptr)
    {
        m_Scene->CountKinematicTarget(false);
    }
    m_HasKinematicTarget = false;
    int flags = m_Body->getCollisionFlags();
    if (value)
    {
        m_Body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Clears motion left from simulation, so the body does not carry an old velocity as a
        // kinematic one.
        m_Body->setLinearVelocity(btVector3(0, 0, 0));
        m_Body->setAngularVelocity(btVector3(0, 0, 0));
        // Keeps Bullet from putting the body to sleep while it is kinematic.
        m_Body->forceActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        m_Body->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Has to be the forced form: setActivationState ignores a body in DISABLE_DEACTIVATION, so
        // the body would stay in that state. The activate call then also resets its idle time.
        m_Body->forceActivationState(ACTIVE_TAG);
        m_Body->activate(true);
    }
    // Comes last, when m_Kinematic and the body's collision flags agree again.
    RebuildCollision();
}

// Records where the actor should go; the body is not moved here. Needs a kinematic actor that is
// already in a scene.
void RigidDynamicImpl::setKinematicTarget(const Transform& destination)
{
    if (!CheckWritable("RigidDynamic::setKinematicTarget"))
    {
        return;
    }
    if (!m_Kinematic || m_Scene == nullptr)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_OPERATION,
                         "RigidDynamic::setKinematicTarget: the actor is not kinematic or not in a scene.");
        return;
    }
    if (!IsValidPose(destination))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "RigidDynamic::setKinematicTarget: the pose is not valid.");
        return;
    }
    m_KinematicTarget = destination;
    // Counted only when no target was pending. Two calls in a row replace the pose but raise the
    // scene's count by one, matching the single decrease when the target is dropped.
    if (!m_HasKinematicTarget)
    {
        m_Scene->CountKinematicTarget(true);
    }
    m_HasKinematicTarget = true;
}

bool RigidDynamicImpl::getKinematicTarget(Transform& target) const
{
    // On false the caller's transform is left as it was.
    if (!m_Kinematic || !m_HasKinematicTarget)
    {
        return false;
    }
    target = m_KinematicTarget;
    return true;
}

void RigidDynamicImpl::setLinearVelocity(const Vector3f& velocity, bool autowake)
{
    if (!CheckWritable("RigidDynamic::setLinearVelocity"))
    {
        return;
    }
    if (!IsFinite(velocity))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "RigidDynamic::setLinearVelocity: the velocity is not finite.");
        return;
    }
    m_Body->setLinearVelocity(ToBullet(velocity));
    // Setting a velocity does not wake a Bullet body, so without autowake a sleeping one stays
    // asleep.
    if (autowake)
    {
        m_Body->activate(true);
    }
}

Vector3f RigidDynamicImpl::getLinearVelocity() const
{
    return FromBullet(m_Body->getLinearVelocity());
}

void RigidDynamicImpl::setAngularVelocity(const Vector3f& velocity, bool autowake)
{
    if (!CheckWritable("RigidDynamic::setAngularVelocity"))
    {
        return;
    }
    if (!IsFinite(velocity))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "RigidDynamic::setAngularVelocity: the velocity is not finite.");
        return;
    }
    m_Body->setAngularVelocity(ToBullet(velocity));
    if (autowake)
    {
        m_Body->activate(true);
    }
}

Vector3f RigidDynamicImpl::getAngularVelocity() const
{
    return FromBullet(m_Body->getAngularVelocity());
}

void RigidDynamicImpl::addForce(const Vector3f& force, ForceMode::Enum mode, bool autowake)
{
    if (!CheckWritable("RigidDynamic::addForce"))
    {
        return;
    }
    if (!IsFinite(force))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "RigidDynamic::addForce: the force is not finite.");
        return;
    }
    // Comes after the finite test, so a bad force is reported even for a kinematic actor, while a
    // good one is dropped silently.
    if (m_Kinematic)
    {
        return;
    }
    const btVector3 f = ToBullet(force);
    switch (mode)
    {
        case ForceMode::eIMPULSE:
            // Changes the velocity at once by impulse over mass: 10 on a mass of 2 adds 5.
            m_Body->applyCentralImpulse(f);
            break;
        case ForceMode::eVELOCITY_CHANGE:
            // The mass plays no part: the vector is added to the velocity as it is.
            m_Body->setLinearVelocity(m_Body->getLinearVelocity() + f);
            break;
        case ForceMode::eACCELERATION:
            // Multiplying by the mass cancels Bullet's later division: an acceleration of 3 on a
            // mass of 2 becomes a force of 6, which gives 3 again. With a mass of zero nothing
            // moves.
            m_Body->applyCentralForce(f * m_Mass);
            break;
        default:
            // A plain force is gathered on the body and takes effect over the next step, unlike
            // the two immediate modes.
            m_Body->applyCentralForce(f);
            break;
    }
    if (autowake)
    {
        m_Body->activate(true);
    }
}

void RigidDynamicImpl::addTorque(const Vector3f& torque, ForceMode::Enum mode, bool autowake)
{
    if (!CheckWritable("RigidDynamic::addTorque"))
    {
        return;
    }
    if (!IsFinite(torque))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "RigidDynamic::addTorque: the torque is not finite.");
        return;
    }
    if (m_Kinematic)
    {
        return;
    }
    const btVector3 t = ToBullet(torque);
    // Bullet keeps the world tensor only as its inverse, so it is inverted back to turn an angular
    // acceleration into a torque.
    const btMatrix3x3 inertiaWorld = m_Body->getInvInertiaTensorWorld().inverse();
    switch (mode)
    {
        case ForceMode::eIMPULSE:
            m_Body->applyTorqueImpulse(t);
            break;
        case ForceMode::eVELOCITY_CHANGE:
            m_Body->setAngularVelocity(m_Body->getAngularVelocity() + t);
            break;
        case ForceMode::eACCELERATION:
            // With an inertia of 4 about an axis, an angular acceleration of 3 becomes a torque of
            // 12, which the body divides back to 3.
            m_Body->applyTorque(inertiaWorld * t);
            break;
        default:
            m_Body->applyTorque(t);
            break;
    }
    if (autowake)
    {
        m_Body->activate(true);
    }
}

void RigidDynamicImpl::setMass(float mass)
{
    if (!CheckWritable("RigidDynamic::setMass"))
    {
        return;
    }
    if (!IsFiniteNonNegative(mass))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "RigidDynamic::setMass: the mass must be finite and not negative.");
        return;
    }
    // The inertia is not scaled with the new mass; a caller who wants them to match sets both.
    m_Mass = mass;
    ApplyMassProperties();
}

void RigidDynamicImpl::setCMassLocalPose(const Transform& pose)
{
    if (!CheckWritable("RigidDynamic::setCMassLocalPose"))
    {
        return;
    }
    if (!IsValidPose(pose))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "RigidDynamic::setCMassLocalPose: the pose is not valid.");
        return;
    }
    // Taken while the body and the old offset still belong together. The body sits at actor pose
    // times offset, so the actor stays put and the body moves: without rotation, an actor at x =
    // 10 with an offset of 2 has its body at 12.
    const Transform actorPose = GetGlobalPose();
    m_CMassLocalPose = pose;
    const btTransform bodyPose = ToBullet(actorPose) * ToBullet(pose);
    m_Body->setWorldTransform(bodyPose);
    // Moved along with the world transform, or Bullet's interpolated poses would start from the
    // old place.
    m_Body->setInterpolationWorldTransform(bodyPose);
    // The body's origin has moved within the actor, so collision placed around the old origin no
    // longer fits.
    RebuildCollision();
}

void RigidDynamicImpl::setMassSpaceInertiaTensor(const Vector3f& inertia)
{
    if (!CheckWritable("RigidDynamic::setMassSpaceInertiaTensor"))
    {
        return;
    }
    if (!IsFiniteNonNegative(inertia.x) || !IsFiniteNonNegative(inertia.y) || !IsFiniteNonNegative(inertia.z))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "RigidDynamic::setMassSpaceInertiaTensor: the tensor must be finite and not negative.");
        return;
    }
    // The three values are the moments about the body's own axes. Bullet turns a zero into a zero
    // inverse, so torques do not turn the body about that axis.
    m_Inertia = inertia;
    ApplyMassProperties();
}

void RigidDynamicImpl::setLinearDamping(float damping)
{
    if (!CheckWritable("RigidDynamic::setLinearDamping"))
    {
        return;
    }
    if (!IsFiniteNonNegative(damping))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "RigidDynamic::setLinearDamping: the damping must be finite and not negative.");
        return;
    }
    // Bullet sets both dampings in one call, so the angular one is read and handed back unchanged.
    m_Body->setDamping(damping, m_Body->getAngularDamping());
}

float RigidDynamicImpl::getLinearDamping() const
{
    // Bullet clamps damping to the range 0 to 1, so a value of 3 reads back as 1.
    return m_Body->getLinearDamping();
}

void RigidDynamicImpl::setAngularDamping(float damping)
{
    if (!CheckWritable("RigidDynamic::setAngularDamping"))
    {
        return;
    }
    if (!IsFiniteNonNegative(damping))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "RigidDynamic::setAngularDamping: the damping must be finite and not negative.");
        return;
    }
    m_Body->setDamping(m_Body->getLinearDamping(), damping);
}

float RigidDynamicImpl::getAngularDamping() const
{
    return m_Body->getAngularDamping();
}

void RigidDynamicImpl::setSleepThreshold(float threshold)
{
    if (!CheckWritable("RigidDynamic::setSleepThreshold"))
    {
        return;
    }
    if (!IsFiniteNonNegative(threshold))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "RigidDynamic::setSleepThreshold: the threshold must be finite and not negative.");
        return;
    }
    // Kept as given for getSleepThreshold, since the body holds only the speeds derived from it.
    m_SleepThreshold = threshold;
    // Energy per unit mass t = v^2 / 2, so the speed below which Bullet lets the body rest is sqrt(2t).
    const float speed = std::sqrt(2.0f * threshold);
    // A threshold of 0.5 gives a speed of 1, used both as the linear and as the angular limit.
    m_Body->setSleepingThresholds(speed, speed);
}

namespace
{
// The sleep state is Bullet's own field; a member pointer formed through a derived class reaches it.
struct ActivationStateAccess : btRigidBody
{
    // The pointer's type names btCollisionObject, so it applies to an ordinary body without
    // casting it to this struct.
    static constexpr int btCollisionObject::*kField = &ActivationStateAccess::m_activationState1;
};
} // namespace

// Only hints to the processor's cache: results do not change if it is skipped.
void RigidDynamicImpl::prefetchState() const
{
    const btRigidBody& body = *m_Body;
    const auto* pose = reinterpret_cast<const char*>(&body.getWorldTransform());
    __builtin_prefetch(pose);
    // A transform can straddle two cache lines, so its last byte is asked for as well as its
    // first.
    __builtin_prefetch(pose + sizeof(btTransform) - 1);
    __builtin_prefetch(&(body.*ActivationStateAccess::kField));
    __builtin_prefetch(&body.getLinearVelocity());
    // The angular velocity follows the linear one in the body, so the start of one and the end of
    // the other cover both.
    __builtin_prefetch(reinterpret_cast<const char*>(&body.getAngularVelocity()) + sizeof(btVector3) - 1);
}

bool RigidDynamicImpl::isSleeping() const
{
    // A kinematic body is held in DISABLE_DEACTIVATION and so reads as awake.
    return m_Body->getActivationState() == ISLAND_SLEEPING;
}

void RigidDynamicImpl::wakeUp()
{
    if (CheckWritable("RigidDynamic::wakeUp"))
    {
        m_Body->activate(true);
    }
}

void RigidDynamicImpl::putToSleep()
{
    // Kinematic actors are left alone: their activation state would ignore the sleep request
    // below.
    if (!CheckWritable("RigidDynamic::putToSleep") || m_Kinematic)
    {
        return;
    }
    // Velocities and gathered forces go first, so a later wake-up starts from rest.
    m_Body->setLinearVelocity(btVector3(0, 0, 0));
    m_Body->setAngularVelocity(btVector3(0, 0, 0));
    m_Body->clearForces();
    m_Body->setActivationState(ISLAND_SLEEPING);
}

void RigidDynamicImpl::setSolverIterationCounts(uint32_t positionIterations, uint32_t velocityIterations)
{
    if (!CheckWritable("RigidDynamic::setSolverIterationCounts"))
    {
        return;
    }
    if (positionIterations < 1 || positionIterations > 255 || velocityIterations < 1 || velocityIterations > 255)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "RigidDynamic::setSolverIterationCounts: counts must lie in [1, 255].");
        return;
    }
    if (m_Scene != nullptr)
    {
        // The scene counts this actor under its position iterations, so the old number is taken
        // out while the member still holds it and the new one is put in. Velocity iterations are
        // only stored.
        m_Scene->CountDynamicActor(m_PositionIterations, false);
        m_Scene->CountDynamicActor(positionIterations, true);
    }
    m_PositionIterations = positionIterations;
    m_VelocityIterations = velocityIterations;
}

void RigidDynamicImpl::getSolverIterationCounts(uint32_t& positionIterations, uint32_t& velocityIterations) const
{
    positionIterations = m_PositionIterations;
    velocityIterations = m_VelocityIterations;
}
} // namespace Detail
} // namespace VorlaPhys

/*
 * Binds a game object's rigid body settings to a Box2D body and keeps the two in step. The stored
 * settings are the lasting state: they can change without a body, CreateBody reads them, and the
 * setters pass changes on to a live body. MovePosition and MoveAngle borrow the body's velocity
 * and damping for a step, and while one is pending the getters and setters work on the saved
 * values until the matching End method hands them back. TransformChanged carries hierarchy edits
 * to the body, and HandleDeactivation detaches colliders and joints before the body is destroyed.
 */
#include "Runtime/Physics2D/Rigidbody2D.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/RootMotionData.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DUnits.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/ComponentQueries.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace
{
// Box2D treats a body mass of zero or less as 1, so a mass of 0 is raised to this small positive
// value to stay light.
constexpr float kSmallestMass = 0.0001f;
constexpr float kLargestValue = 1000000.0f;

// std::clamp would return NaN unchanged, so NaN is replaced by the fallback first; infinities end
// at the nearer bound.
float ClampBodyValue(float value, float fallback, float low, float high)
{
    return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

// Computes q * v * conjugate(q), which is a pure rotation only for a unit quaternion. Passing
// Conjugate(q) instead applies the reverse turn, as ApplyRootMotion does to enter and leave the
// local frame.
Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    const Quaternionf turned = q * Quaternionf(v.x, v.y, v.z, 0.0f) * Conjugate(q);
    return Vector3f(turned.x, turned.y, turned.z);
}

void OnTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Rigidbody2D*>(receiver)->TransformChanged(data.GetInt());
}

void OnAnimatorMove(Object* receiver, int32_t, MessageData& data)
{
    if (auto* motion = data.GetPointer<RootMotionData>())
    {
        static_cast<Rigidbody2D*>(receiver)->ApplyRootMotion(*motion);
    }
}

// The enabled colliders of the game object and its active descendants; with `onlyMisplaced`, only
// those whose fixtures are not on the body the hierarchy now gives them.
void RebuildCollidersBelow(Vorla::GameObject& gameObject, bool onlyMisplaced)
{
    ComponentList colliders(kMemTempAlloc);
    CollectComponentsInChildren(gameObject, false, Collider2D::kClassID, colliders);
    for (Vorla::Component* component : colliders)
    {
        auto* collider = static_cast<Collider2D*>(component);
        if (!collider->GetEnabled())
        {
            continue;
        }
        // Compares the body the collider sits on with the nearest one up the hierarchy. Skipping
        // those that match avoids destroying and remaking fixtures that are already in the right
        // place.
        if (onlyMisplaced && collider->GetAttachedRigidbody() == FindRigidbody2D(collider->GetGameObjectPtr(), nullptr))
        {
            continue;
        }
        collider->RebuildFixtures(false, nullptr);
    }
}

// The checked read fills a local record through the class's own field list; the component's
// reference is read into the object as its own transfer does.
struct Rigidbody2DReader
{
    // This mirrors Rigidbody2D::Transfer: component, settings, alignment. A change to the sequence
    // in one must be made in the other, or the checked read and the plain reads would disagree
    // about the layout.
    Rigidbody2D& owner;
    Rigidbody2D::Settings& settings;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        owner.Vorla::Component::Transfer(transfer);
        settings.Transfer(transfer);
        transfer.Align();
    }
};
} // namespace

// Order and names define the stored record. Values pass through unbounded in both directions;
// ClampSettings is what brings loaded ones into range.
template <class TransferT>
void Rigidbody2D::Settings::Transfer(TransferT& transfer)
{
    transfer.Transfer(mass, "m_Mass");
    transfer.Transfer(linearDrag, "m_LinearDrag");
    transfer.Transfer(angularDrag, "m_AngularDrag");
    transfer.Transfer(gravityScale, "m_GravityScale");
    transfer.Transfer(fixedAngle, "m_FixedAngle");
    transfer.Transfer(isKinematic, "m_IsKinematic");
    transfer.Transfer(interpolate, "m_Interpolate");
    transfer.Transfer(sleepingMode, "m_SleepingMode");
    transfer.Transfer(collisionDetection, "m_CollisionDetection");
}

Rigidbody2D::Rigidbody2D(MemLabelIdentifier label)
    : Component(label)
    , m_DepthNode(this)
    , m_Interpolation(this)
{
}

// Passes the destroy operation so that joints are released as for a dying object. If the body is
// already gone, HandleDeactivation returns at once.
Rigidbody2D::~Rigidbody2D()
{
    HandleDeactivation(Vorla::kComponentAboutToBeDestroyed);
}

void Rigidbody2D::InitializeClass()
{
    // The declared parameter kinds must match what the handlers take out of the message: an int
    // change mask here, a RootMotionData pointer below.
    RegisterMessageHandler(kClassID, kTransformChanged, &OnTransformChanged, kMessageParamInt);
    RegisterMessageHandler(kClassID, kAnimatorMoveBuiltin, &OnAnimatorMove, kMessageParamRootMotion);
}

void Rigidbody2D::CleanupClass() {}

template <class TransferT>
void Rigidbody2D::Transfer(TransferT& transfer)
{
    Component::Transfer(transfer);
    m_Settings.Transfer(transfer);
    transfer.Align();
}

void Rigidbody2D::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Rigidbody2D::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Rigidbody2D::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void Rigidbody2D::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), GetClassName(), this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void Rigidbody2D::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// A record the checked read finds corrupt part-way leaves the body settings and the game object
// reference as they were.
void Rigidbody2D::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // The reader writes the component's game object reference directly into this object, so it is
    // saved for the corrupt case. The settings need no such step because they are read into a
    // local copy.
    Vorla::GameObject* const gameObject = GetGameObjectPtr();
    Settings read = m_Settings;
    Rigidbody2DReader reader{*this, read};
    transfer.TransferRoot(reader, GetClassName());
    if (transfer.IsCorrupt())
    {
        SetGameObjectInternal(gameObject);
        return;
    }
    m_Settings = read;
}

// Numbers are pulled to the nearest bound and NaN becomes the default, while an unknown mode falls
// back to a fixed choice instead of the nearest one. A mass of 0 becomes 0.0001, and a collision
// detection value of 7 becomes 0.
void Rigidbody2D::ClampSettings()
{
    const Settings defaults;
    m_Settings.mass = ClampBodyValue(m_Settings.mass, defaults.mass, kSmallestMass, kLargestValue);
    m_Settings.linearDrag = ClampBodyValue(m_Settings.linearDrag, defaults.linearDrag, 0.0f, kLargestValue);
    m_Settings.angularDrag = ClampBodyValue(m_Settings.angularDrag, defaults.angularDrag, 0.0f, kLargestValue);
    m_Settings.gravityScale =
        ClampBodyValue(m_Settings.gravityScale, defaults.gravityScale, -kLargestValue, kLargestValue);
    if (m_Settings.interpolate > kRigidbody2DExtrapolate)
    {
        m_Settings.interpolate = kRigidbody2DNoInterpolation;
    }
    if (m_Settings.sleepingMode > kRigidbody2DStartAsleep)
    {
        m_Settings.sleepingMode = kRigidbody2DStartAwake;
    }
    if (m_Settings.collisionDetection > 1)
    {
        m_Settings.collisionDetection = 0;
    }
}

void Rigidbody2D::CheckConsistency()
{
    Component::CheckConsistency();
    ClampSettings();
}

void Rigidbody2D::Reset()
{
    Component::Reset();
    m_Settings = Settings();
}

Transform* Rigidbody2D::GetTransform() const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransform()) : nullptr;
}

bool Rigidbody2D::IsBodyActive() const
{
    return m_Body != nullptr && m_Body->IsEnabled();
}

bool Rigidbody2D::IsBodyAsleep() const
{
    return m_Body != nullptr && !m_Body->IsAwake();
}

// Does nothing when a body exists or there is no world, so repeated calls are harmless. The body
// starts without fixtures; colliders are attached separately, in AfterLoad or by their own
// rebuild.
void Rigidbody2D::CreateBody()
{
    b2World* world = GetPhysics2DWorld();
    if (m_Body != nullptr || world == nullptr)
    {
        return;
    }
    b2BodyDef definition;
    definition.type = m_Settings.isKinematic ? b2_kinematicBody : b2_dynamicBody;
    definition.linearDamping = m_Settings.linearDrag;
    definition.angularDamping = m_Settings.angularDrag;
    definition.gravityScale = m_Settings.gravityScale;
    definition.fixedRotation = m_Settings.fixedAngle;
    definition.bullet = m_Settings.collisionDetection == 1;
    definition.allowSleep = m_Settings.sleepingMode != kRigidbody2DNeverSleep;
    definition.awake = m_Settings.sleepingMode != kRigidbody2DStartAsleep;
    definition.enabled = true;
    // ApplyRigidbody2DMassRule casts this pointer back to Rigidbody2D, so a body in this world may
    // carry either such a component or null here.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = GetTransform();
    // Without an active game object and a Transform, the definition keeps its default pose at the
    // origin with angle 0.
    if (gameObject != nullptr && transform != nullptr && gameObject->IsActiveInHierarchy())
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        const Vector2f placed = ToLibrary(Vector2f(position.x, position.y));
        definition.position.Set(placed.x, placed.y);
        definition.angle = TwistAboutZ(rotation);
        // Seeds the pose that TransformChanged compares against when it decides whether an
        // interpolated body has really moved.
        m_Interpolation.lastWritten = Rigidbody2DPose{position, rotation};
    }
    m_Body = world->CreateBody(&definition);
    m_Body->ResetMassData();
    // Comes after ResetMassData because that derives the mass from fixture densities, and the rule
    // has to replace it with the configured mass.
    ApplyRigidbody2DMassRule(*m_Body);
    m_Interpolation.hasPreviousPose = false;
    m_Interpolation.sleepTimer = 0.0f;
    if (Physics2DManager* manager = GetPhysics2DManager())
    {
        manager->AddRigidbody(*this);
    }
}

// Body first, then settings, then colliders: the rebuild needs m_Body in place. With mode bit 1 or
// 4 set the settings are not reapplied, and bit 4 rebuilds every enabled collider below instead of
// only the misplaced ones.
void Rigidbody2D::AfterLoad(int32_t mode)
{
    Component::AfterLoad(mode);
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    const bool created = m_Body == nullptr && gameObject != nullptr && gameObject->IsActiveInHierarchy();
    if (created)
    {
        CreateBody();
    }
    if ((mode & (1 | 4)) == 0 && m_Body != nullptr)
    {
        ApplySettingsToBody();
    }
    if (gameObject == nullptr || m_Body == nullptr)
    {
        return;
    }
    // Colliders that sat on the ground body or an ancestor's body move to this one. A fresh body
    // also takes the colliders that an activation built before it, whatever the component order; so
    // does a body that a joint of a plain load built before this step, after some colliders were made.
    if ((mode & 4) != 0)
    {
        RebuildCollidersBelow(*gameObject, false);
    }
    else if (created || mode == 0)
    {
        RebuildCollidersBelow(*gameObject, true);
    }
}

// Needs a live body, since m_Body is used without a test. It goes through the public setters where
// they carry extra work, such as the velocity reset on becoming kinematic.
void Rigidbody2D::ApplySettingsToBody()
{
    ClampSettings();
    m_Body->ResetMassData();
    ApplyRigidbody2DMassRule(*m_Body);
    // A pending move keeps the body's damping at 0. The stored drag is left in the settings, from
    // where the End methods install it.
    if (!m_Interpolation.pendingLinearDrag)
    {
        m_Body->SetLinearDamping(m_Settings.linearDrag);
    }
    if (!m_Interpolation.pendingAngular)
    {
        m_Body->SetAngularDamping(m_Settings.angularDrag);
    }
    SetGravityScale(m_Settings.gravityScale);
    SetIsKinematic(m_Settings.isKinematic);
    SetFixedAngle(m_Settings.fixedAngle);
    // Drops the earlier pose so that interpolation starts afresh with the new settings.
    m_Interpolation.hasPreviousPose = false;
    m_Body->SetBullet(m_Settings.collisionDetection == 1);
    SetSleepingMode(m_Settings.sleepingMode);
}

// The order matters: colliders leave while the body still exists, joints are released next, then
// the body is destroyed and the listener and manager forget this component. A second call finds
// m_Body null and returns.
void Rigidbody2D::HandleDeactivation(int32_t operation)
{
    if (m_Body == nullptr)
    {
        return;
    }
    // The colliders on the body move to the next body up or to the ground body while the game object
    // stays active; otherwise they lose their fixtures.
    if (m_Body->GetFixtureList() != nullptr)
    {
        dynamic_array<Object*> colliders(kMemTempAlloc);
        // The owners are gathered into a list first because moving or destroying a collider's
        // fixtures changes the very list that would be walked.
        GetAttachedColliders(colliders);
        Vorla::GameObject* gameObject = GetGameObjectPtr();
        const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
        for (Object* object : colliders)
        {
            auto* collider = static_cast<Collider2D*>(object);
            if (active)
            {
                // Passing this as the excluded body is needed because the component is still on
                // its game object, and the upward search would otherwise choose it again.
                collider->RebuildFixtures(false, this);
            }
            else
            {
                collider->DestroyFixtures(false);
            }
        }
    }
    // The joint components let go of their joints first; the library would free them with the body.
    DestroyJointsOfBody(*m_Body, operation == Vorla::kComponentAboutToBeDestroyed ||
                                     operation == Vorla::kGameObjectBeingDestroyed);
    // Destroying the body destroys its remaining fixtures with it.
    if (b2World* world = GetPhysics2DWorld())
    {
        world->DestroyBody(m_Body);
    }
    // Cleared right after the destruction so that the getters and setters, which test for null,
    // stop touching freed memory.
    m_Body = nullptr;
    GetPhysics2DCollisionListener().ForgetRigidbody(this);
    if (Physics2DManager* manager = GetPhysics2DManager())
    {
        manager->RemoveRigidbody(*this);
    }
    else
    {
        // With no manager to remove the entries, the nodes unlink themselves, so no list keeps
        // pointing at this object.
        m_DepthNode.Unlink();
        m_Interpolation.link.Unlink();
    }
}

void Rigidbody2D::WakeBody()
{
    if (m_Body != nullptr)
    {
        m_Body->SetAwake(true);
    }
}

// Works without a body too, since CreateBody applies the mass later. On a live dynamic body the
// full rule runs because the inertia scales with the mass: doubling the mass doubles both.
void Rigidbody2D::SetMass(float mass)
{
    m_Settings.mass = ClampBodyValue(mass, Settings().mass, kSmallestMass, kLargestValue);
    if (m_Body != nullptr)
    {
        m_Body->ResetMassData();
        ApplyRigidbody2DMassRule(*m_Body);
    }
}

void Rigidbody2D::SetLinearDrag(float drag)
{
    m_Settings.linearDrag = ClampBodyValue(drag, Settings().linearDrag, 0.0f, kLargestValue);
    // During a pending MovePosition the body must stay undamped to reach its target, so only the
    // field changes and EndPendingMovePosition applies it.
    if (m_Body != nullptr && !m_Interpolation.pendingLinearDrag)
    {
        m_Body->SetLinearDamping(m_Settings.linearDrag);
    }
}

void Rigidbody2D::SetAngularDrag(float drag)
{
    m_Settings.angularDrag = ClampBodyValue(drag, Settings().angularDrag, 0.0f, kLargestValue);
    // The same wait as for linear drag, here tied to a pending MoveAngle.
    if (m_Body != nullptr && !m_Interpolation.pendingAngular)
    {
        m_Body->SetAngularDamping(m_Settings.angularDrag);
    }
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_Settings.gravityScale = ClampBodyValue(scale, Settings().gravityScale, -kLargestValue, kLargestValue);
    // While a MovePosition is pending the value waits in the field.
    if (m_Body == nullptr || m_Interpolation.pendingLinearDrag)
    {
        return;
    }
    m_Body->SetGravityScale(m_Settings.gravityScale);
    // A scale of 0 does not wake the body, since a sleeping body is not being moved by gravity
    // anyway.
    if (m_Settings.gravityScale != 0.0f)
    {
        m_Body->SetAwake(true);
    }
}

void Rigidbody2D::SetIsKinematic(bool kinematic)
{
    m_Settings.isKinematic = kinematic;
    if (m_Body == nullptr)
    {
        return;
    }
    // Read before SetType, which overwrites the old type. Only a real change to kinematic stops
    // the body; repeating the call keeps its velocity.
    const bool becameKinematic = kinematic && m_Body->GetType() != b2_kinematicBody;
    m_Body->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    // SetType makes Box2D recompute the mass from densities, so a body turned dynamic again needs
    // the configured mass put back.
    ApplyRigidbody2DMassRule(*m_Body);
    m_Body->SetAwake(true);
    if (!becameKinematic)
    {
        return;
    }
    // A pending move keeps its own velocity for its step, but the value to return to is zeroed;
    // otherwise the End method would give the now kinematic body its old speed back.
    if (m_Interpolation.pendingLinearDrag || m_Interpolation.pendingAngular)
    {
        m_Interpolation.savedLinearVelocity = Vector2f(0.0f, 0.0f);
        m_Interpolation.pendingAngularVelocity = 0.0f;
    }
    if (!m_Interpolation.pendingLinearDrag)
    {
        m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    }
    if (!m_Interpolation.pendingAngular)
    {
        m_Body->SetAngularVelocity(0.0f);
    }
}

void Rigidbody2D::SetFixedAngle(bool fixed)
{
    m_Settings.fixedAngle = fixed;
    if (m_Body != nullptr)
    {
        m_Body->SetFixedRotation(fixed);
        // SetFixedRotation recomputes the mass from densities when the flag changes, which would
        // lose the configured mass and the scaled inertia.
        ApplyRigidbody2DMassRule(*m_Body);
    }
}

void Rigidbody2D::SetInterpolation(uint8_t mode)
{
    m_Settings.interpolate = mode > kRigidbody2DExtrapolate ? uint8_t(kRigidbody2DNoInterpolation) : mode;
    if (Physics2DManager* manager = GetPhysics2DManager())
    {
        // The stored mode is not a body property in Box2D, so it is the manager that has to be
        // told about the change.
        manager->MarkListsChanged();
    }
}

// Only the never-sleep distinction reaches an existing body. Starting awake or asleep is decided
// in CreateBody, so switching between those two has no immediate effect here.
void Rigidbody2D::SetSleepingMode(uint8_t mode)
{
    m_Settings.sleepingMode = mode > kRigidbody2DStartAsleep ? uint8_t(kRigidbody2DStartAwake) : mode;
    if (m_Body != nullptr)
    {
        // Forbidding sleep wakes the body.
        m_Body->SetSleepingAllowed(m_Settings.sleepingMode != kRigidbody2DNeverSleep);
    }
}

void Rigidbody2D::SetCollisionDetection(uint8_t mode)
{
    m_Settings.collisionDetection = mode > 1 ? 0 : mode;
    if (m_Body != nullptr)
    {
        m_Body->SetBullet(m_Settings.collisionDetection == 1);
    }
}

Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr)
    {
        return Vector2f(0.0f, 0.0f);
    }
    // While MovePosition is pending the body carries the artificial velocity of the move, so
    // callers are given the one it will return to.
    if (m_Interpolation.pendingLinearDrag)
    {
        return m_Interpolation.savedLinearVelocity;
    }
    return FromLibrary(m_Body->GetLinearVelocity());
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    if (m_Body == nullptr)
    {
        return;
    }
    if (m_Interpolation.pendingLinearDrag)
    {
        // Replaces the velocity to return to and leaves the move undisturbed. The saved value is
        // in engine units, so no conversion happens here.
        m_Interpolation.savedLinearVelocity = velocity;
        return;
    }
    // The library wakes the body for a velocity that is not zero and leaves a static body alone.
    const Vector2f library = ToLibrary(velocity);
    m_Body->SetLinearVelocity(b2Vec2(library.x, library.y));
}

float Rigidbody2D::GetAngularVelocity() const
{
    if (m_Body == nullptr)
    {
        return 0.0f;
    }
    // Both sources are in radians per second; callers see degrees, so a rate of pi is reported as
    // about 180.
    const float radians =
        m_Interpolation.pendingAngular ? m_Interpolation.pendingAngularVelocity : m_Body->GetAngularVelocity();
    return radians * kPhysics2DRadiansToDegrees;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond)
{
    if (m_Body == nullptr)
    {
        return;
    }
    const float radians = degreesPerSecond * kPhysics2DDegreesToRadians;
    if (m_Interpolation.pendingAngular)
    {
        m_Interpolation.pendingAngularVelocity = radians;
        return;
    }
    m_Body->SetAngularVelocity(radians);
}

// Only a dynamic body responds. Every mode other than impulse is treated as a continuous force,
// and both act through the centre of mass, so neither adds spin. Either one wakes the body.
void Rigidbody2D::AddForce(const Vector2f& force, int32_t mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody)
    {
        return;
    }
    const Vector2f library = ToLibrary(force);
    if (mode == kForceMode2DImpulse)
    {
        m_Body->ApplyLinearImpulseToCenter(b2Vec2(library.x, library.y), true);
    }
    else
    {
        m_Body->ApplyForceToCenter(b2Vec2(library.x, library.y), true);
    }
}

void Rigidbody2D::AddRelativeForce(const Vector2f& force, int32_t mode)
{
    if (m_Body == nullptr)
    {
        return;
    }
    // Only the direction changes here: at a body angle of 90 degrees (1, 0) becomes (0, 1). The
    // result stays in engine units because AddForce does the scaling, and converting here as well
    // would apply it twice.
    const b2Vec2 world = b2Mul(m_Body->GetTransform().q, b2Vec2(force.x, force.y));
    AddForce(Vector2f(world.x, world.y), mode);
}

void Rigidbody2D::AddTorque(float torque, int32_t mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody)
    {
        return;
    }
    if (mode == kForceMode2DImpulse)
    {
        // Torque scales with the square of the world scale: at a scale of 2, a torque of 8 reaches
        // the library as 2.
        m_Body->ApplyAngularImpulse(ToLibraryTorque(torque), true);
    }
    else
    {
        m_Body->ApplyTorque(ToLibraryTorque(torque), true);
    }
}

// Sets the velocity that covers the distance in one fixed step: with a step of 0.02, a target 1
// library unit away needs a speed of 50. The body is simulated on its way rather than placed
// there, so contacts can still stop it.
void Rigidbody2D::MovePosition(const Vector2f& target)
{
    if (m_Body == nullptr)
    {
        return;
    }
    // Only the first move before a step saves the velocity. A second call would otherwise store
    // the speed of the first move as the body's own.
    if (!m_Interpolation.pendingLinearDrag)
    {
        const b2Vec2& velocity = m_Body->GetLinearVelocity();
        m_Interpolation.savedLinearVelocity = FromLibrary(velocity);
    }
    const float dt = GetPhysics2DFixedDeltaTime();
    const Vector2f goal = ToLibrary(target);
    const b2Vec2 position = m_Body->GetPosition();
    const b2Vec2 move((goal.x - position.x) / dt, (goal.y - position.y) / dt);
    m_Body->SetLinearVelocity(move);
    // Kept in library units, unlike savedLinearVelocity, which is in engine units.
    // EndPendingMovePosition relies on this when it converts only the saved one.
    m_Interpolation.moveVelocity = Vector2f(move.x, move.y);
    // Damping would slow the body during the step and leave it short of the target.
    m_Body->SetLinearDamping(0.0f);
    m_Interpolation.pendingLinearDrag = true;
}

void Rigidbody2D::MoveAngle(float targetRadians)
{
    if (m_Body == nullptr)
    {
        return;
    }
    const float difference = targetRadians - m_Body->GetAngle();
    // Wraps the difference to the shorter way round, between -pi and pi. Going from 350 to 10
    // degrees is a raw difference of -340 degrees and becomes a turn of +20.
    const float turn = std::atan2(std::sin(difference), std::cos(difference));
    if (!m_Interpolation.pendingAngular)
    {
        // Holds the angular velocity to return to, in radians per second, not the speed of the
        // move. As with positions, only the first pending call may store it.
        m_Interpolation.pendingAngularVelocity = m_Body->GetAngularVelocity();
    }
    m_Body->SetAngularVelocity(turn / GetPhysics2DFixedDeltaTime());
    m_Body->SetAngularDamping(0.0f);
    m_Interpolation.pendingAngular = true;
}

void Rigidbody2D::EndPendingMovePosition()
{
    if (!m_Interpolation.pendingLinearDrag)
    {
        return;
    }
    m_Interpolation.pendingLinearDrag = false;
    // The move's velocity belongs to its one step: the body goes on with the velocity it had (or was
    // given meanwhile), plus whatever else acted on it during the step (gravity, forces, impulses).
    if (m_Body->GetType() != b2_staticBody)
    {
        const Vector2f saved = ToLibrary(m_Interpolation.savedLinearVelocity);
        const b2Vec2 now = m_Body->GetLinearVelocity();
        // Taking away the move's velocity leaves what else changed during the step. With a saved x
        // of 2, a move x of 50 and a current x of 50.5, the body goes on at 2.5.
        const b2Vec2 velocity(saved.x + now.x - m_Interpolation.moveVelocity.x,
                              saved.y + now.y - m_Interpolation.moveVelocity.y);
        if (velocity.x != 0.0f || velocity.y != 0.0f)
        {
            m_Body->SetAwake(true);
        }
        m_Body->SetLinearVelocity(velocity);
    }
    // Taken from the settings rather than from a saved copy, so a drag set while the move was
    // pending takes effect now.
    m_Body->SetLinearDamping(m_Settings.linearDrag);
}

void Rigidbody2D::EndPendingMoveAngle()
{
    if (!m_Interpolation.pendingAngular)
    {
        return;
    }
    m_Interpolation.pendingAngular = false;
    if (m_Body->GetType() != b2_staticBody)
    {
        if (m_Interpolation.pendingAngularVelocity != 0.0f)
        {
            m_Body->SetAwake(true);
        }
        // The stored rate is already in the library's radians per second, so it goes back without
        // conversion.
        m_Body->SetAngularVelocity(m_Interpolation.pendingAngularVelocity);
    }
    m_Body->SetAngularDamping(m_Settings.angularDrag);
}

// Handles the mask in stages: a new parent relists the body, a new scale rebuilds joints, and a
// new position or rotation places the body. With collider messages off, the method stops before it
// touches the interpolation state or pending moves, so the manager's own pose writes do not cancel
// them.
void Rigidbody2D::TransformChanged(int32_t mask)
{
    if (m_Body == nullptr)
    {
        return;
    }
    Physics2DManager* manager = GetPhysics2DManager();
    // A new parent moves the body to the list of its new depth, also while the poses are written.
    if ((mask & kParentChanged) != 0 && manager != nullptr)
    {
        manager->AddRigidbody(*this);
    }
    const bool messagesOn = manager == nullptr || manager->GetColliderTransformMessages();
    // While the manager writes poses, the change is this body's own write-back, or a parent's that
    // an awake dynamic body does not follow.
    if (!messagesOn && (m_Interpolation.writingTransform || (m_Body->GetType() == b2_dynamicBody && m_Body->IsAwake())))
    {
        return;
    }
    Transform* transform = GetTransform();
    if (messagesOn && (mask & kScaleChanged) != 0)
    {
        // The joints' anchors are scaled when they are built.
        RecreateJointsOfBody(*m_Body, !IsApplicationPlaying());
    }
    if (transform == nullptr || (mask & (kPositionChanged | kRotationChanged)) == 0)
    {
        return;
    }
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    bool moved = (mask & kPositionChanged) != 0;
    // An interpolated body's own interpolation writes move its Transform a little; only a real move counts.
    if (moved && m_Settings.interpolate == kRigidbody2DInterpolate && m_Interpolation.hasPreviousPose)
    {
        // The comparison must come before lastWritten is replaced below. A shift of 0.00005 on
        // both axes is ignored, and 0.001 on either axis counts as a move.
        moved = std::fabs(position.x - m_Interpolation.lastWritten.position.x) > 0.0001f ||
                std::fabs(position.y - m_Interpolation.lastWritten.position.y) > 0.0001f;
    }
    m_Interpolation.lastWritten = Rigidbody2DPose{position, rotation};
    const Vector2f placed = ToLibrary(Vector2f(position.x, position.y));
    // Only the changed part is taken from the Transform and the rest from the body. An
    // interpolated Transform can lag behind the simulation, so a mere rotation must not pull the
    // body back to the displayed position.
    const b2Vec2 target = (mask & kPositionChanged) != 0 ? b2Vec2(placed.x, placed.y) : m_Body->GetPosition();
    const float angle = (mask & kRotationChanged) != 0 ? TwistAboutZ(rotation) : m_Body->GetAngle();
    if ((mask & kRotationChanged) != 0 || moved)
    {
        // Places the body directly, without sweeping through what lies between. The wake-up lets a
        // sleeping body react to its new surroundings.
        m_Body->SetTransform(target, angle);
        m_Body->SetAwake(true);
        m_Interpolation.current = Rigidbody2DPose{position, rotation};
        RecreateJointsOfBody(*m_Body, !IsApplicationPlaying());
    }
    if (!messagesOn)
    {
        return;
    }
    if (moved)
    {
        // Without this, interpolation would blend from the old place to the new one and show the
        // body sliding across the gap.
        m_Interpolation.hasPreviousPose = false;
    }
    if ((mask & kPositionChanged) != 0)
    {
        // An explicit position overrides a pending MovePosition, so the move ends here and the
        // body gets back its own velocity and drag.
        EndPendingMovePosition();
    }
    if ((mask & kRotationChanged) != 0)
    {
        EndPendingMoveAngle();
    }
}

// Consumes the animation's motion for one frame and marks it handled, so a later receiver leaves
// it alone. A kinematic body is placed directly, while other bodies get a velocity and a MoveAngle
// so that the simulation carries them.
void Rigidbody2D::ApplyRootMotion(RootMotionData& motion)
{
    if (m_Body == nullptr || motion.handled)
    {
        return;
    }
    const float targetAngle = TwistAboutZ(motion.targetRotation);
    if (m_Body->GetType() == b2_kinematicBody)
    {
        const b2Vec2 position = m_Body->GetPosition();
        const Vector2f delta = ToLibrary(Vector2f(motion.deltaPosition.x, motion.deltaPosition.y));
        m_Body->SetTransform(b2Vec2(position.x + delta.x, position.y + delta.y), targetAngle);
    }
    else
    {
        const TimeManager* time = GetTimeManager();
        // Turns the frame's displacement into a velocity. With no time manager the factor is 0, so
        // the animated part contributes no speed.
        const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
        const Vector2f current = GetVelocity();
        const Vector3f animated = motion.deltaPosition * inverseDelta;
        const float weight = motion.gravityWeight;
        if (m_Settings.gravityScale > 0.0f)
        {
            const Physics2DSettings* settings = GetPhysics2DSettings();
            const Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f(0.0f, -9.81f);
            // The force cancels the share of gravity that the animation takes over. A gravity
            // weight of 1 gives a factor of 0 and full gravity remains; a weight of 0 cancels all
            // of it, and 0.25 cancels three quarters.
            const float scale = m_Settings.gravityScale * m_Settings.mass * -(1.0f - weight);
            AddForce(gravity * scale, kForceMode2DForce);
        }
        if (m_Body->GetType() != b2_staticBody)
        {
            Transform* transform = GetTransform();
            const Quaternionf frame = transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
            const Vector3f localCurrent = Rotate(Conjugate(frame), Vector3f(current.x, current.y, 0.0f));
            const Vector3f localAnimated = Rotate(Conjugate(frame), animated);
            // Blended in the object's own frame so that "vertical" follows its rotation. With
            // weight 0.25, a current local y of -4 and an animated y of 2, the result is -1 + 1.5
            // = 0.5; local x comes wholly from the animation.
            const Vector3f blended(localAnimated.x, weight * localCurrent.y + (1.0f - weight) * localAnimated.y,
                                   localAnimated.z);
            const Vector3f velocity = Rotate(frame, blended);
            const Vector2f library = ToLibrary(Vector2f(velocity.x, velocity.y));
            m_Body->SetLinearVelocity(b2Vec2(library.x, library.y));
        }
        MoveAngle(targetAngle);
    }
    m_Body->SetAwake(true);
    motion.handled = true;
}

// Appends to the list and returns how many were added; entries already in it are left alone and
// are not searched. A collider whose polygon made three fixtures is listed once.
size_t Rigidbody2D::GetAttachedColliders(dynamic_array<Object*>& out) const
{
    if (m_Body == nullptr)
    {
        return 0;
    }
    const size_t start = out.size();
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        auto* owner = reinterpret_cast<Object*>(fixture->GetUserData().pointer);
        if (owner != nullptr && std::find(out.begin() + start, out.end(), owner) == out.end())
        {
            out.push_back(owner);
        }
    }
    return out.size() - start;
}

// Does not test the pose itself; the caller decides when it is needed. Velocities are zeroed too,
// since a non-finite one would spoil the fresh pose in the next step, and joints are rebuilt
// against the new placement.
void Rigidbody2D::ResetNonFinitePose()
{
    if (m_Body == nullptr)
    {
        return;
    }
    m_Body->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    if (m_Body->GetType() != b2_staticBody)
    {
        m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        m_Body->SetAngularVelocity(0.0f);
    }
    RecreateJointsOfBody(*m_Body, !IsApplicationPlaying());
}

// Walks from the object itself towards the root and returns the nearest component on an active
// object. The component found may not have created its library body yet, so callers must not
// assume one.
Rigidbody2D* FindRigidbody2D(Vorla::GameObject* gameObject, const Rigidbody2D* excluded)
{
    while (gameObject != nullptr)
    {
        auto* body = static_cast<Rigidbody2D*>(gameObject->FindComponentOfExactClass(Rigidbody2D::kClassID));
        if (body != nullptr && body != excluded && gameObject->IsActiveInHierarchy())
        {
            return body;
        }
        const auto* transform = static_cast<const Transform*>(gameObject->GetTransform());
        const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        gameObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

// Bodies without an owner in their user data keep the mass the library gave them.
void ApplyRigidbody2DMassRule(b2Body& body)
{
    if (auto* owner = reinterpret_cast<Rigidbody2D*>(body.GetUserData().pointer))
    {
        ApplyPhysics2DMassRule(body, owner->GetMass());
    }
}

// The configured mass is the total; the fixtures only decide how it is spread. Areas of 1 centred
// at x = 0 and 3 centred at x = 4 put the centre at 12 / 4 = 3, and a mass of 8 doubles their
// summed inertia, since 8 / 4 = 2. Must run again whenever the library has recomputed the mass.
void ApplyPhysics2DMassRule(b2Body& body, float mass)
{
    if (body.GetType() != b2_dynamicBody)
    {
        return;
    }
    float areaMass = 0.0f;
    float originInertia = 0.0f;
    b2Vec2 centre(0.0f, 0.0f);
    for (b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        // Trigger fixtures are sensors and do not weigh; a collider's fixtures weigh as density 1.
        const float density = fixture->GetUserData().pointer != 0 ? 1.0f : fixture->GetDensity();
        if (fixture->IsSensor() || density == 0.0f)
        {
            continue;
        }
        b2MassData part;
        fixture->GetShape()->ComputeMass(&part, density);
        areaMass += part.mass;
        centre += part.mass * part.center;
        // ComputeMass gives each part's inertia about the body origin, so the parts can be summed
        // directly.
        originInertia += part.I;
    }
    b2MassData data;
    data.mass = mass;
    if (areaMass > 0.0f)
    {
        // Turns the weighted sum into the mean position. This has to come before the inertia
        // lines, which use it as the centre of mass.
        centre *= 1.0f / areaMass;
        // Parallel axis theorem: subtracting the centre's share moves the inertia from the body
        // origin to the centre of mass. Rounding can make the result negative, which the next line
        // turns into 0.
        const float centreInertia = originInertia - areaMass * b2Dot(centre, centre);
        const float scaled = centreInertia > 0.0f ? centreInertia * data.mass / areaMass : 0.0f;
        const float centreShare = data.mass * b2Dot(centre, centre);
        data.center = centre;
        // The library takes the inertia about the body origin and subtracts the centre's share again;
        // an inertia lost in that subtraction would stop it, so such a body does not turn.
        data.I = scaled > 1e-6f * centreShare ? scaled + centreShare : 0.0f;
    }
    else
    {
        // With nothing that weighs, such as a body with only triggers, the mass sits at the origin
        // and the inertia of 1 still lets torque turn the body.
        data.center.SetZero();
        data.I = 1.0f;
    }
    body.SetMassData(&data);
}

// For the record tests and fuzz targets, which generate the stored tree from the class's fields.
template void Rigidbody2D::Transfer(BinaryWriteTransfer&);
// Transfer is defined in this source file, so these lines decide which transfer types other code
// can link against.
template void Rigidbody2D::Transfer(BinaryReadTransfer&);
template void Rigidbody2D::Transfer(SwappedReadTransfer&);
template void Rigidbody2D::Transfer(SafeReadTransfer&);
template void Rigidbody2D::Transfer(TypeTreeTransfer&);
template void Rigidbody2D::Transfer(RemapTransfer&);

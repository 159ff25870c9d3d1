// The area, point, platform and surface effectors: their records, repairs and what they do to the
// bodies and contacts of their records.
#include "Runtime/Physics2D/Effectors2D.h"

#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DUnits.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
// Bound for forces, variations, speeds and drags in both directions, which also turns an infinity
// into a finite number.
constexpr float kLargestEffectorValue = 1000000.0f;
// Serves twice: as the length below which a direction counts as zero, and as the slack that lets a
// side variance of 0 still match a cosine of exactly 0 under strict comparisons.
constexpr float kEffectorEpsilon = 1.1920929e-7f;

// A NaN takes the field's default: it would reach the library otherwise.
float RepairedEffectorValue(float value, float fallback, float low, float high)
{
    // The NaN test has to come first, because comparisons with NaN are false and clamp would hand
    // it straight back. Infinities need no test: positive infinity becomes high, negative infinity
    // becomes low.
    return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

// Null when the component has no object or the object no Transform, so callers need a fallback for
// both.
Transform* EffectorTransform(const Vorla::Component& component)
{
    Vorla::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransform()) : nullptr;
}

// The centre of the bounding box of the fixture's child shape under its body's pose.
b2Vec2 ChildBoxCentre(const b2Fixture& fixture, int32_t childIndex)
{
    // Computed afresh from the body's current pose, not taken from the broad phase's enlarged box.
    // A box from (0, 0) to (4, 2) gives (2, 1), which need not be the shape's centroid.
    b2AABB box;
    fixture.GetShape()->ComputeAABB(&box, fixture.GetBody()->GetTransform(), childIndex);
    return box.GetCenter();
}

// Damps by dividing the velocity by 1 + drag * step, which can slow a body but never reverse it,
// however large the drag. With drag 5 and a step of 0.02 the divisor is 1.1, so a speed of 10
// becomes about 9.09. It runs once per record, so a body with two contacts is divided twice and
// ends near 8.26.
void ApplyEffectorDrag(b2Body& body, float drag, float angularDrag, float fixedDelta)
{
    // Static bodies have no velocity to damp. Kinematic ones pass this test and are slowed too,
    // although the effectors push dynamic bodies only.
    if (body.GetType() == b2_staticBody)
    {
        return;
    }
    if (drag > 0.0f)
    {
        body.SetLinearVelocity((1.0f / (drag * fixedDelta + 1.0f)) * body.GetLinearVelocity());
    }
    if (angularDrag > 0.0f)
    {
        body.SetAngularVelocity(body.GetAngularVelocity() * (1.0f / (angularDrag * fixedDelta + 1.0f)));
    }
}

// The record's contact in world space; a manifold without points leaves the normal and points zero.
b2WorldManifold WorldManifoldOf(const EffectorContact& record)
{
    // The library fills nothing in when the manifold has no points, so without the zeroing below
    // callers would read uninitialised memory.
    b2WorldManifold manifold;
    manifold.normal.SetZero();
    for (b2Vec2& point : manifold.points)
    {
        point.SetZero();
    }
    record.contact->GetWorldManifold(&manifold);
    return manifold;
}

// The contact normal pointing from the effector side to the other body.
b2Vec2 NormalFromEffector(const EffectorContact& record, const b2WorldManifold& manifold)
{
    // The library's world normal points from fixture A to fixture B, so it already leaves the
    // effector when the effector owns A and has to be flipped when it owns B.
    return record.ownIsA ? manifold.normal : -manifold.normal;
}

// Linear velocity plus the part due to spin about the centre of mass. With w = 2 and a point 3
// units to the right of the centre, the spin adds (0, 6).
b2Vec2 VelocityAt(const b2Body& body, const b2Vec2& point)
{
    const b2Vec2& v = body.GetLinearVelocity();
    const float w = body.GetAngularVelocity();
    const b2Vec2& c = body.GetWorldCenter();
    return b2Vec2(v.x - w * (point.y - c.y), v.y + w * (point.x - c.x));
}

// The six transfers of a kind; the checked read puts everything back when the record is corrupt.
#define VORLA_IMPLEMENT_EFFECTOR2D_TRANSFERS(Class)                                                                    \
    void Class::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)                                                    \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::Transfer_BinaryRead(BinaryReadTransfer& transfer)                                                      \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::Transfer_Remap(RemapTransfer& transfer)                                                                \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::Transfer_TypeTree(TypeTreeTransfer& transfer)                                                          \
    {                                                                                                                  \
        transfer.BeginField(CommonName::Base(), GetClassName(), this, 0);                                              \
        Transfer(transfer);                                                                                            \
        transfer.EndField();                                                                                           \
    }                                                                                                                  \
    void Class::Transfer_SwappedRead(SwappedReadTransfer& transfer)                                                    \
    {                                                                                                                  \
        Transfer(transfer);                                                                                            \
    }                                                                                                                  \
    void Class::Transfer_SafeRead(SafeReadTransfer& transfer)                                                          \
    {                                                                                                                  \
        const Snapshot before = TakeSnapshot();                                                                        \
        const Settings settings = m_Settings;                                                                          \
        transfer.TransferRoot(*this, GetClassName());                                                                  \
        if (transfer.IsCorrupt())                                                                                      \
        {                                                                                                              \
            RestoreSnapshot(before);                                                                                   \
            m_Settings = settings;                                                                                     \
        }                                                                                                              \
    }
} // namespace

// Keeps the low 23 bits, which a float holds exactly, and scales them by about 1 / 2^23: a masked
// value of 4194304 gives about 0.5. Each call advances the generator, so the number and order of
// calls decide what later draws return.
float DrawEffectorUnitRandom(RandomGenerator& random)
{
    return float(random.Get() & 0x7FFFFFu) * 1.192093e-7f;
}

// AreaEffector2D

template <class TransferT>
void AreaEffector2D::Settings::Transfer(TransferT& transfer)
{
    // The order of these calls is the order of the stored fields. The lone bool is padded so that
    // the floats after it start aligned, and the trailing byte is padded for whatever follows the
    // record.
    transfer.Transfer(useGlobalAngle, "m_UseGlobalAngle");
    transfer.Align();
    transfer.Transfer(forceAngle, "m_ForceAngle");
    transfer.Transfer(forceMagnitude, "m_ForceMagnitude");
    transfer.Transfer(forceVariation, "m_ForceVariation");
    transfer.Transfer(drag, "m_Drag");
    transfer.Transfer(angularDrag, "m_AngularDrag");
    transfer.Transfer(forceTarget, "m_ForceTarget");
    transfer.Align();
}

AreaEffector2D::AreaEffector2D(MemLabelIdentifier label)
    : Effector2D(label)
{
}

template <class TransferT>
void AreaEffector2D::Transfer(TransferT& transfer)
{
    // Tied to the version check below: a change to the meaning of stored fields needs a higher
    // number here and its own upgrade step there.
    transfer.DeclareVersion(2);
    Effector2D::Transfer(transfer);
    m_Settings.Transfer(transfer);
    // Version 1 knew only global angles.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // The check sits inside if constexpr so that the other transfer types, for which this
        // branch is discarded, need no FileVersionAtMost.
        if (transfer.FileVersionAtMost(1))
        {
            // Has to follow the settings' transfer, which would otherwise overwrite it with the
            // default or the stored value.
            m_Settings.useGlobalAngle = true;
        }
    }
}

VORLA_IMPLEMENT_EFFECTOR2D_TRANSFERS(AreaEffector2D)

void AreaEffector2D::Reset()
{
    // Only the settings return to their defaults; m_Random keeps its place in its sequence.
    Effector2D::Reset();
    m_Settings = Settings();
}

// Repairs each field on its own, so one bad value does not cost the others. The defaults come from
// a fresh Settings, which keeps the header's initialisers the single source for them.
void AreaEffector2D::CheckConsistency()
{
    Effector2D::CheckConsistency();
    const Settings defaults;
    // Angles are clamped, not wrapped: 720 becomes 359.9999, not 0. Negative angles are kept.
    m_Settings.forceAngle = RepairedEffectorValue(m_Settings.forceAngle, defaults.forceAngle, -359.9999f, 359.9999f);
    m_Settings.forceMagnitude = RepairedEffectorValue(m_Settings.forceMagnitude, defaults.forceMagnitude,
                                                      -kLargestEffectorValue, kLargestEffectorValue);
    m_Settings.forceVariation = RepairedEffectorValue(m_Settings.forceVariation, defaults.forceVariation,
                                                      -kLargestEffectorValue, kLargestEffectorValue);
    // The floor of 0 keeps the divisor in ApplyEffectorDrag at 1 or more, so drag can never speed
    // a body up.
    m_Settings.drag = RepairedEffectorValue(m_Settings.drag, defaults.drag, 0.0f, kLargestEffectorValue);
    m_Settings.angularDrag =
        RepairedEffectorValue(m_Settings.angularDrag, defaults.angularDrag, 0.0f, kLargestEffectorValue);
    // The field is a raw byte, so a load can bring in values outside the enum; those fall back to
    // the rigidbody target.
    if (m_Settings.forceTarget > kEffectorForceCollider)
    {
        m_Settings.forceTarget = kEffectorForceRigidbody;
    }
}

// Works out one force per step and applies it to every record, so all touching bodies feel the
// same random variation in that step.
void AreaEffector2D::UpdateEffector(float fixedDelta)
{
    // The variation is added on top and not spread around the magnitude: with magnitude 10,
    // variation 4 and a draw of 0.5 the result is 12. The draw is made even when the variation is
    // 0 or there are no contacts.
    const float magnitude = m_Settings.forceMagnitude + m_Settings.forceVariation * DrawEffectorUnitRandom(m_Random);
    float angle = m_Settings.forceAngle * kPhysics2DDegreesToRadians;
    const Transform* transform = EffectorTransform(*this);
    // A local angle turns with the object: a force angle of 90 on an object turned by 30 pushes at
    // 120. Without a Transform the angle is used as a global one.
    if (!m_Settings.useGlobalAngle && transform != nullptr)
    {
        angle += TwistAboutZ(transform->GetRotation());
    }
    // An angle of 90 degrees and a magnitude of 10 give a force of (0, 10), give or take rounding.
    const b2Vec2 force(magnitude * std::cos(angle), magnitude * std::sin(angle));
    // A body touching through several contacts is pushed once per record.
    for (const EffectorContact& record : m_Contacts)
    {
        b2Body& other = *record.otherBody;
        if (other.GetType() == b2_dynamicBody)
        {
            if (m_Settings.forceTarget == kEffectorForceCollider)
            {
                // A force applied away from the centre of mass also turns the body, whereas the
                // rigidbody target below only moves it. The last argument wakes a sleeping body,
                // which would otherwise ignore the force.
                other.ApplyForce(force, ChildBoxCentre(*record.otherFixture, record.otherChildIndex), true);
            }
            else
            {
                other.ApplyForceToCenter(force, true);
            }
        }
        // Outside the dynamic test on purpose of reach: kinematic bodies receive the drag as well.
        ApplyEffectorDrag(other, m_Settings.drag, m_Settings.angularDrag, fixedDelta);
    }
}

// PointEffector2D

template <class TransferT>
void PointEffector2D::Settings::Transfer(TransferT& transfer)
{
    // The three bytes at the end sit side by side and share one padding; an Align between them
    // would change the stored layout.
    transfer.Transfer(forceMagnitude, "m_ForceMagnitude");
    transfer.Transfer(forceVariation, "m_ForceVariation");
    transfer.Transfer(distanceScale, "m_DistanceScale");
    transfer.Transfer(drag, "m_Drag");
    transfer.Transfer(angularDrag, "m_AngularDrag");
    transfer.Transfer(forceSource, "m_ForceSource");
    transfer.Transfer(forceTarget, "m_ForceTarget");
    transfer.Transfer(forceMode, "m_ForceMode");
    transfer.Align();
}

PointEffector2D::PointEffector2D(MemLabelIdentifier label)
    : Effector2D(label)
{
}

template <class TransferT>
void PointEffector2D::Transfer(TransferT& transfer)
{
    Effector2D::Transfer(transfer);
    m_Settings.Transfer(transfer);
}

VORLA_IMPLEMENT_EFFECTOR2D_TRANSFERS(PointEffector2D)

void PointEffector2D::Reset()
{
    Effector2D::Reset();
    m_Settings = Settings();
}

// Same repair as for the area effector, with two differences: the distance scale may not reach
// zero, and an unknown force mode goes to the last mode.
void PointEffector2D::CheckConsistency()
{
    Effector2D::CheckConsistency();
    const Settings defaults;
    m_Settings.forceMagnitude = RepairedEffectorValue(m_Settings.forceMagnitude, defaults.forceMagnitude,
                                                      -kLargestEffectorValue, kLargestEffectorValue);
    m_Settings.forceVariation = RepairedEffectorValue(m_Settings.forceVariation, defaults.forceVariation,
                                                      -kLargestEffectorValue, kLargestEffectorValue);
    // The floor of 0.0001 keeps the scale positive, so distance always has some effect in the
    // fall-off modes. A stored 0 or negative value becomes 0.0001; only a NaN takes the default of
    // 1.
    m_Settings.distanceScale =
        RepairedEffectorValue(m_Settings.distanceScale, defaults.distanceScale, 0.0001f, kLargestEffectorValue);
    m_Settings.drag = RepairedEffectorValue(m_Settings.drag, defaults.drag, 0.0f, kLargestEffectorValue);
    m_Settings.angularDrag =
        RepairedEffectorValue(m_Settings.angularDrag, defaults.angularDrag, 0.0f, kLargestEffectorValue);
    if (m_Settings.forceSource > kEffectorForceCollider)
    {
        m_Settings.forceSource = kEffectorForceRigidbody;
    }
    if (m_Settings.forceTarget > kEffectorForceCollider)
    {
        m_Settings.forceTarget = kEffectorForceRigidbody;
    }
    // Past the last mode means the strongest fall-off, not the first mode.
    if (m_Settings.forceMode > kEffectorForceInverseSquared)
    {
        m_Settings.forceMode = kEffectorForceInverseSquared;
    }
}

// Draws one magnitude for the step, then works out source, direction and fall-off separately for
// each record, because own fixtures and bodies may differ between records.
void PointEffector2D::UpdateEffector(float fixedDelta)
{
    const float magnitude = m_Settings.forceMagnitude + m_Settings.forceVariation * DrawEffectorUnitRandom(m_Random);
    const Transform* transform = EffectorTransform(*this);
    for (const EffectorContact& record : m_Contacts)
    {
        b2Body& own = *record.ownBody;
        b2Body& other = *record.otherBody;
        b2Vec2 source;
        // Three sources are possible: the centre of the touching fixture's box, the body's origin,
        // or the object's Transform. The middle one is the origin, not the centre of mass that the
        // target side uses.
        if (m_Settings.forceSource == kEffectorForceCollider)
        {
            source = ChildBoxCentre(*record.ownFixture, record.ownChildIndex);
        }
        else if (own.GetType() != b2_staticBody || transform == nullptr)
        {
            source = own.GetPosition();
        }
        else
        {
            // Reached only for a static own body with a Transform: the point then follows the
            // object's own position instead of the body's. The z coordinate is dropped.
            const Vector3f position = transform->GetPosition();
            source.Set(position.x, position.y);
        }
        const b2Vec2 target = m_Settings.forceTarget == kEffectorForceCollider
                                  ? ChildBoxCentre(*record.otherFixture, record.otherChildIndex)
                                  : other.GetWorldCenter();
        // Points away from the source, so a positive magnitude repels and a negative one, like the
        // default of -10, attracts.
        b2Vec2 direction = target - source;
        float length = direction.Length();
        // When source and target coincide there is no direction to normalise. The vector stays at
        // its tiny length, which makes the force practically zero and avoids a division by zero.
        if (length < kEffectorEpsilon)
        {
            length = 0.0f;
        }
        else
        {
            direction *= 1.0f / length;
        }
        // The floor of 1 gives full strength up to a scaled distance of 1 and stops the force from
        // growing without limit near the source. At distance 4 and scale 0.5 the value is 2, so a
        // magnitude of -10 becomes -5 in the linear mode and -2.5 in the squared one.
        const float scaled = std::max(1.0f, length * m_Settings.distanceScale);
        float strength = magnitude;
        if (m_Settings.forceMode == kEffectorForceInverseLinear)
        {
            strength /= scaled;
        }
        else if (m_Settings.forceMode == kEffectorForceInverseSquared)
        {
            strength /= scaled * scaled;
        }
        if (other.GetType() == b2_dynamicBody)
        {
            // Applied at the target point, so a collider target off the centre of mass also spins
            // the body, while the centre of mass target gives no torque.
            other.ApplyForce(strength * direction, target, true);
        }
        ApplyEffectorDrag(other, m_Settings.drag, m_Settings.angularDrag, fixedDelta);
    }
}

// PlatformEffector2D

template <class TransferT>
void PlatformEffector2D::Settings::Transfer(TransferT& transfer)
{
    // Three bools in a row, padded once so that the float after them starts aligned.
    transfer.Transfer(useOneWay, "m_UseOneWay");
    transfer.Transfer(useSideFriction, "m_UseSideFriction");
    transfer.Transfer(useSideBounce, "m_UseSideBounce");
    transfer.Align();
    transfer.Transfer(sideAngleVariance, "m_SideAngleVariance");
}

PlatformEffector2D::PlatformEffector2D(MemLabelIdentifier label)
    : Effector2D(label)
{
}

template <class TransferT>
void PlatformEffector2D::Transfer(TransferT& transfer)
{
    Effector2D::Transfer(transfer);
    m_Settings.Transfer(transfer);
}

VORLA_IMPLEMENT_EFFECTOR2D_TRANSFERS(PlatformEffector2D)

void PlatformEffector2D::Reset()
{
    Effector2D::Reset();
    m_Settings = Settings();
}

void PlatformEffector2D::CheckConsistency()
{
    Effector2D::CheckConsistency();
    // A NaN becomes 0, which leaves only normals practically perpendicular to up as sides. The
    // upper limit stays just short of 90 degrees.
    m_Settings.sideAngleVariance = RepairedEffectorValue(m_Settings.sideAngleVariance, 0.0f, 0.0f, 89.9999f);
}

// Decides in two stages: first whether the body passes through, which ends the matter, then
// whether the contact is at the platform's side and loses friction or bounce. This class keeps no
// records and has no per-step update, so the outcome must be stored on the contact or with the
// listener.
void PlatformEffector2D::OnContactBegin(EffectorContact& record)
{
    // Nothing could change with these settings, so the manifold is not even computed.
    if (!m_Settings.useOneWay && m_Settings.useSideFriction && m_Settings.useSideBounce)
    {
        return;
    }
    b2Contact& contact = *record.contact;
    const b2WorldManifold manifold = WorldManifoldOf(record);
    const int32 pointCount = contact.GetManifold()->pointCount;
    const b2Body& own = *record.ownBody;
    const b2Body& other = *record.otherBody;
    b2Vec2 up;
    const Transform* transform = EffectorTransform(*this);
    // The platform's up is its own y axis. A moving platform takes it from the body's rotation, a
    // static one from the Transform, or from the body if there is no Transform.
    if (own.GetType() != b2_staticBody || transform == nullptr)
    {
        const b2Rot& rotation = own.GetTransform().q;
        // This is (0, 1) turned by the body's rotation: at 90 degrees s is 1 and c is 0, so up
        // becomes (-1, 0).
        up.Set(-rotation.s, rotation.c);
    }
    else
    {
        const float angle = QuaternionToEuler(transform->GetRotation()).z;
        up.Set(-std::sin(angle), std::cos(angle));
    }
    if (m_Settings.useOneWay)
    {
        // A body moving up through the platform at every contact point passes for the whole contact.
        bool passing = true;
        for (int32 i = 0; i < pointCount && passing; ++i)
        {
            // Relative velocity is taken at the contact point, so the platform's own motion and
            // both spins count. A body rising at 2 on a platform rising at 3 gives -1 and is held.
            const b2Vec2 relative = VelocityAt(other, manifold.points[i]) - VelocityAt(own, manifold.points[i]);
            // The comparison is strict, so a body at rest on the platform is held. One point that
            // fails ends the loop and keeps the contact solid; with no points the loop never runs
            // and the contact counts as passing.
            passing = b2Dot(relative, up) > 0.0f;
        }
        if (passing)
        {
            // The library enables a contact again each time it updates it, so disabling it once
            // here would not last; the listener is told instead. Friction and bounce no longer
            // matter for a disabled contact, hence the return.
            GetPhysics2DCollisionListener().KeepContactDisabled(contact);
            return;
        }
    }
    // With both allowed, sides behave like the rest of the platform and the contact keeps the
    // values it has.
    if (m_Settings.useSideFriction && m_Settings.useSideBounce)
    {
        return;
    }
    // The cosine between the normal and up is compared with the variance in radians; stored
    // platforms are tuned to this.
    const float cosine = b2Dot(NormalFromEffector(record, manifold), up);
    // A variance of 30 degrees is 0.5236, which takes in normals up to about 31.6 degrees off the
    // platform's sideways axis. From about 57.3 degrees the bound exceeds 1 and every contact
    // counts as a side.
    const float variance = m_Settings.sideAngleVariance * kPhysics2DDegreesToRadians + kEffectorEpsilon;
    const b2Fixture& a = *contact.GetFixtureA();
    const b2Fixture& b = *contact.GetFixtureB();
    if (-variance < cosine && cosine < variance)
    {
        if (!m_Settings.useSideFriction)
        {
            contact.SetFriction(0.0f);
        }
        if (!m_Settings.useSideBounce)
        {
            contact.SetRestitution(0.0f);
        }
    }
    else
    {
        // The library's default mixing rules: frictions 0.4 and 0.9 give 0.6, bounces 0.2 and 0.5
        // give 0.5. Values set on a contact persist, and the same contact can touch again at
        // another angle, so zeros from an earlier side touch have to be undone here.
        contact.SetFriction(std::sqrt(a.GetFriction() * b.GetFriction()));
        contact.SetRestitution(std::max(a.GetRestitution(), b.GetRestitution()));
    }
}

// SurfaceEffector2D

template <class TransferT>
void SurfaceEffector2D::Settings::Transfer(TransferT& transfer)
{
    // The floats come first and the three bools last, so a single padding at the end is enough.
    transfer.Transfer(speed, "m_Speed");
    transfer.Transfer(speedVariation, "m_SpeedVariation");
    transfer.Transfer(forceScale, "m_ForceScale");
    transfer.Transfer(useContactForce, "m_UseContactForce");
    transfer.Transfer(useFriction, "m_UseFriction");
    transfer.Transfer(useBounce, "m_UseBounce");
    transfer.Align();
}

SurfaceEffector2D::SurfaceEffector2D(MemLabelIdentifier label)
    : Effector2D(label)
{
}

template <class TransferT>
void SurfaceEffector2D::Transfer(TransferT& transfer)
{
    Effector2D::Transfer(transfer);
    m_Settings.Transfer(transfer);
}

VORLA_IMPLEMENT_EFFECTOR2D_TRANSFERS(SurfaceEffector2D)

void SurfaceEffector2D::Reset()
{
    Effector2D::Reset();
    m_Settings = Settings();
}

void SurfaceEffector2D::CheckConsistency()
{
    Effector2D::CheckConsistency();
    const Settings defaults;
    m_Settings.speed =
        RepairedEffectorValue(m_Settings.speed, defaults.speed, -kLargestEffectorValue, kLargestEffectorValue);
    m_Settings.speedVariation = RepairedEffectorValue(m_Settings.speedVariation, defaults.speedVariation,
                                                      -kLargestEffectorValue, kLargestEffectorValue);
    // Limited to 0 to 1 because it is the share of the speed gap closed in each step; above 1 the
    // impulse would overshoot the target speed.
    m_Settings.forceScale = RepairedEffectorValue(m_Settings.forceScale, defaults.forceScale, 0.0f, 1.0f);
}

// Set once at the start of the touch, since the library keeps overridden values on the contact.
// When a flag is true the contact's value is left alone.
void SurfaceEffector2D::OnContactBegin(EffectorContact& record)
{
    if (!m_Settings.useFriction)
    {
        record.contact->SetFriction(0.0f);
    }
    if (!m_Settings.useBounce)
    {
        record.contact->SetRestitution(0.0f);
    }
}

// The step length is ignored: the impulse closes a fixed share of the speed gap per call, so more
// steps per second bring bodies up to speed sooner.
void SurfaceEffector2D::UpdateEffector(float)
{
    for (const EffectorContact& record : m_Contacts)
    {
        const b2WorldManifold manifold = WorldManifoldOf(record);
        // Drawn per record, unlike in the area and point effectors, so bodies touching in the same
        // step can get different speeds. The draw comes before the body type test, so a skipped
        // body still advances the generator.
        const float speed = m_Settings.speed + m_Settings.speedVariation * DrawEffectorUnitRandom(m_Random);
        const b2Vec2 normal = NormalFromEffector(record, manifold);
        // The normal turned a quarter clockwise: on a floor, (0, 1) gives (1, 0), so a positive
        // speed carries bodies to the right on top and to the left underneath.
        const b2Vec2 tangent(normal.y, -normal.x);
        b2Body& other = *record.otherBody;
        // A contact without points (a trigger's) has no first point; the centre of mass stands in.
        const bool atContact = m_Settings.useContactForce && record.contact->GetManifold()->pointCount > 0;
        const b2Vec2 point = atContact ? manifold.points[0] : other.GetWorldCenter();
        if (other.GetType() != b2_dynamicBody)
        {
            continue;
        }
        // Each velocity component is taken on its own, not projected on the tangent.
        const b2Vec2& velocity = other.GetLinearVelocity();
        // Multiplying by the mass cancels it out of the velocity change, so light and heavy bodies
        // gain speed alike. With scale 0.1, mass 2, speed 5, a flat floor and a body moving at 1,
        // the impulse is 0.8 and the new speed 1.4.
        const float scale = m_Settings.forceScale * other.GetMass();
        const b2Vec2 impulse(scale * tangent.x * (speed - velocity.x), scale * tangent.y * (speed - velocity.y));
        // At the contact point the impulse also spins the body; at the centre of mass it only
        // moves it.
        other.ApplyLinearImpulse(impulse, point, true);
    }
}

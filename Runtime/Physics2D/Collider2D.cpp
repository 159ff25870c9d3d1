/*
 * Turns a collider's shapes into Box2D fixtures and keeps them in step with the scene.
 * RebuildFixtures destroys the old fixtures and calls the subclass's BuildShapes, which gets a
 * body and a matrix from FindBodyAndPose, maps its points and hands the shapes to AddFixtures.
 * AddFixtures remembers the matrix and the body's scale, and TransformChanged compares a fresh
 * pose with them to decide on another rebuild. Old fixtures must be gone before new ones are
 * added, since the entries of m_Fixtures are taken to sit on one body. IsValidConvexPiece screens
 * polygon points before Box2D sees them.
 */
#include "Runtime/Physics2D/Collider2D.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DUnits.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// The handlers cast the receiver without a check, so they may be registered for Collider2D and its
// subclasses only.
void OnColliderTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->TransformChanged(data.GetInt());
}

void OnColliderLayersChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Collider2D*>(receiver)->LayersChanged();
}

void OnColliderComponentAdded(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->ComponentAdded(data.GetPointer<Vorla::Component>());
}

void OnColliderComponentRemoved(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->ComponentRemoved(data.GetPointer<Vorla::Component>());
}

float SquaredDistance(const Vector2f& a, const Vector2f& b)
{
    const Vector2f d = a - b;
    return d.x * d.x + d.y * d.y;
}

float SquaredDistance(const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

Transform* TransformOf(const Vorla::GameObject* gameObject)
{
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransform()) : nullptr;
}

// The usable Rigidbody2D for the collider's fixtures: exactly class 50, not excluded, active, with
// a body; on the game object or the nearest ancestor.
Rigidbody2D* FindUsableRigidbody(Vorla::GameObject* gameObject, const Rigidbody2D* excluded)
{
    // A body that fails the test does not end the search: the walk goes on to the parent, so a
    // collider can attach to a grandparent past an excluded or bodiless Rigidbody2D.
    while (gameObject != nullptr)
    {
        auto* body = static_cast<Rigidbody2D*>(gameObject->FindComponentOfExactClass(Rigidbody2D::kClassID));
        if (body != nullptr && body != excluded && body->GetBody() != nullptr && gameObject->IsActiveInHierarchy())
        {
            return body;
        }
        const Transform* transform = TransformOf(gameObject);
        const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        gameObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

// The local scale of the Transform carrying the body's Rigidbody2D; (1, 1, 1) for the ground body.
Vector3f BodyScale(const b2Body* body)
{
    // The body's user data holds its Rigidbody2D; a null pointer there falls through to the unit
    // scale.
    const auto* rigidbody =
        body != nullptr ? reinterpret_cast<Rigidbody2D*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
    const Transform* transform = rigidbody != nullptr ? rigidbody->GetTransform() : nullptr;
    return transform != nullptr ? transform->GetLocalScale() : Vector3f(1.0f, 1.0f, 1.0f);
}

// Positive when b lies counter-clockwise of a: (1, 0) and (0, 1) give 1, the swapped pair gives
// -1.
float Cross(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}
} // namespace

// The order here is the stored layout, so moving a line changes how binary records are read. The
// alignment after the two flags pads the stream before the offset.
template <class TransferT>
void Collider2D::Fields::Transfer(TransferT& transfer)
{
    transfer.Transfer(material, "m_Material");
    transfer.Transfer(isTrigger, "m_IsTrigger");
    transfer.Transfer(usedByEffector, "m_UsedByEffector");
    transfer.Align();
    transfer.Transfer(offset, "m_Offset");
}

Collider2D::Collider2D(MemLabelIdentifier label)
    : Behaviour(label)
    , m_Fixtures(kMemPhysics2D)
{
    m_ColliderToBody.SetIdentity();
}

// The fixtures carry a raw pointer to this collider in their user data, so they must not outlive
// it.
Collider2D::~Collider2D()
{
    DestroyFixtures(false);
}

// The parameter kind given with each message has to match what its handler takes out of
// MessageData: an int for the transform mask, a component pointer for the add and remove messages.
void Collider2D::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &OnColliderTransformChanged, kMessageParamInt);
    RegisterMessageHandler(kClassID, kLayersChanged, &OnColliderLayersChanged);
    RegisterMessageHandler(kClassID, kDidAddComponent, &OnColliderComponentAdded, Vorla::Component::kClassID);
    RegisterMessageHandler(kClassID, kDidRemoveComponent, &OnColliderComponentRemoved, Vorla::Component::kClassID);
}

void Collider2D::CleanupClass() {}

// The box, circle and edge colliders do not come through here; their records call
// Behaviour::Transfer and Fields::Transfer themselves, so a shared field belongs in Fields to
// reach them.
template <class TransferT>
void Collider2D::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
    m_Collider.Transfer(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(Collider2D)

void Collider2D::Reset()
{
    Behaviour::Reset();
    m_Collider = Fields();
}

// Tells only about the game object; the collider's own enabled flag is a separate test, made in
// RebuildFixtures and AddFixtures.
bool Collider2D::IsGameObjectActive() const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// Builds for mode 0 or when bit 4 or 16 is set, and bit 16 also marks the build as a rebuild: mode
// 4 rebuilds with false, mode 16 with true, mode 1 leaves the fixtures alone. The effector is
// looked up again in every mode.
void Collider2D::AfterLoad(int32_t mode)
{
    Behaviour::AfterLoad(mode);
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && (mode == 0 || (mode & (4 | 16)) != 0))
    {
        RebuildFixtures((mode & 16) != 0, nullptr);
    }
    m_Effector = gameObject != nullptr ? gameObject->FindComponentDerivedFrom(kEffector2DClassID) : nullptr;
}

void Collider2D::AddToUpdateLists()
{
    // AfterLoad may have built the fixtures already; building again would add a second set on top
    // of the first.
    if (m_Fixtures.empty())
    {
        BuildShapes(nullptr);
    }
}

void Collider2D::RemoveFromUpdateLists()
{
    DestroyFixtures(false);
}

// DestroyFixtures still passes this collider to the collision listener, so the listener is told to
// forget it only afterwards. The manager may be absent, in which case there are no ignored pairs
// to drop.
void Collider2D::HandleDeactivation(int32_t operation)
{
    Behaviour::HandleDeactivation(operation);
    DestroyFixtures(false);
    GetPhysics2DCollisionListener().ForgetCollider(this);
    if (Physics2DManager* manager = GetPhysics2DManager())
    {
        manager->ForgetIgnoredPairs(this);
    }
}

// Passing true for `rebuilt` lets touching pairs continue across the swap. The new shapes may
// still be refused by BuildShapes, which leaves the collider without fixtures.
void Collider2D::RebuildFixtures(bool rebuilt, const Rigidbody2D* excluded)
{
    if (!IsGameObjectActive())
    {
        DestroyFixtures(false);
        return;
    }
    // A disabled collider gets no new fixtures, so its pairs have nothing to continue with and are
    // forgotten even when the caller asked for a rebuild.
    DestroyFixtures(rebuilt && GetEnabled());
    if (GetEnabled())
    {
        BuildShapes(excluded);
    }
}

// Calling this without fixtures is harmless: only the remembered matrix is reset.
void Collider2D::DestroyFixtures(bool rebuilt)
{
    if (!m_Fixtures.empty())
    {
        // A rebuilt collider's touching pairs go on as Stay; otherwise they end without an Exit.
        GetPhysics2DCollisionListener().MarkColliderContacts(this, rebuilt ? Collision2DReport::kRebuilding
                                                                           : Collision2DReport::kForgotten);
        // The body and its Rigidbody2D are read while the fixtures still exist; after the loop the
        // list holds dead pointers until it is cleared. One body serves for the whole list because
        // AddFixtures puts a build's fixtures on a single body.
        b2Body* body = m_Fixtures[0]->GetBody();
        auto* rigidbody = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer);
        for (b2Fixture* fixture : m_Fixtures)
        {
            body->DestroyFixture(fixture);
        }
        m_Fixtures.clear();
        // The body lost part of its shape, so its mass is worked out again. The ground body has no
        // Rigidbody2D and is skipped.
        if (rigidbody != nullptr)
        {
            ApplyRigidbody2DMassRule(*body);
        }
    }
    // After a build that yields no fixtures the identity stays, and TransformChanged then measures
    // the next pose against it.
    m_ColliderToBody.SetIdentity();
}

// Chooses the body and expresses the collider's local space in that body's space. Without a
// Transform the result is the ground body and the identity; without a usable Rigidbody2D it is the
// ground body and the full world matrix.
b2Body* Collider2D::FindBodyAndPose(const Rigidbody2D* excluded, Matrix4x4f& colliderToBody) const
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = TransformOf(gameObject);
    if (transform == nullptr)
    {
        colliderToBody.SetIdentity();
        return GetPhysics2DGroundBody();
    }
    const Matrix4x4f localToWorld = transform->GetLocalToWorldMatrix();
    Rigidbody2D* rigidbody = FindUsableRigidbody(gameObject, excluded);
    const Transform* carrier = rigidbody != nullptr ? rigidbody->GetTransform() : nullptr;
    if (carrier == nullptr)
    {
        colliderToBody = localToWorld;
        return GetPhysics2DGroundBody();
    }
    // Example for a child object: a carrier at (10, 0) turned 90 degrees and an unturned child at
    // (10, 3) give a difference of (0, 3), which turned back by 90 degrees places the child at (3,
    // 0) on the body.
    Vector3f position;
    Quaternionf rotation;
    carrier->GetPositionAndRotation(position, rotation);
    const float twist = TwistAboutZ(rotation);
    // Only the carrier's position and twist about z are taken out; its scale stays in the matrix.
    if (carrier == transform)
    {
        // On the body's own game object: the translation cleared and the twist turned back, which
        // keeps an unturned collider's matrix exact.
        Matrix4x4f untranslated = localToWorld;
        // Elements 12 to 14 are the translation; the body sits at this same position, so nothing
        // of it is left in body space.
        untranslated[12] = 0.0f;
        untranslated[13] = 0.0f;
        untranslated[14] = 0.0f;
        // Skipping the multiplication for a zero twist avoids rounding in the matrix elements.
        if (twist == 0.0f)
        {
            colliderToBody = untranslated;
            return rigidbody->GetBody();
        }
        // A rotation about z by -twist, written as a quaternion with half the angle.
        Matrix4x4f unturn;
        unturn.SetTR(Vector3f(0.0f, 0.0f, 0.0f),
                     Quaternionf(0.0f, 0.0f, std::sin(-twist * 0.5f), std::cos(-twist * 0.5f)));
        MultiplyMatrices3x4(unturn, untranslated, colliderToBody);
        return rigidbody->GetBody();
    }
    Matrix4x4f bodyFromWorld;
    bodyFromWorld.SetTRInverse(position, Quaternionf(0.0f, 0.0f, std::sin(twist * 0.5f), std::cos(twist * 0.5f)));
    MultiplyMatrices3x4(bodyFromWorld, localToWorld, colliderToBody);
    return rigidbody->GetBody();
}

// The point starts on the local z = 0 plane and the mapped z is dropped, so a tilt flattens the
// shape: with a 60 degree turn about x, (0, 2) lands at y = 1.
Vector2f Collider2D::MapPoint(const Matrix4x4f& colliderToBody, const Vector2f& point)
{
    const Vector3f mapped = colliderToBody.MultiplyPoint3(Vector3f(point.x, point.y, 0.0f));
    return Vector2f(mapped.x, mapped.y);
}

// AddFixtures later overwrites friction, restitution, density and the sensor flag; the filter
// values are the ones that last. With category 1 and a full mask, two such fixtures pass each
// other's filter bits.
void Collider2D::InitFixtureTemplate(b2FixtureDef& fixture)
{
    fixture.friction = 0.2f;
    fixture.restitution = 0.0f;
    fixture.density = 0.0f;
    fixture.isSensor = false;
    fixture.filter.categoryBits = 1;
    fixture.filter.maskBits = 0xFFFF;
    fixture.filter.groupIndex = 0;
}

// The single place where fixtures are created. Box2D clones the shape it is given, so callers may
// pass shapes that live on their stack.
void Collider2D::AddFixtures(const Matrix4x4f& colliderToBody, b2FixtureDef& fixture, b2Body& body,
                             std::span<const b2Shape* const> shapes)
{
    // BuildShapes tests the game object but not the enabled flag, so a disabled collider reaching
    // it through AddToUpdateLists is stopped here.
    if (!IsGameObjectActive() || !GetEnabled())
    {
        return;
    }
    // The collider's own material wins, then the default material of the settings, then fixed
    // values. A reference that resolves to another type counts as missing because of the
    // dynamic_cast.
    const auto* material = dynamic_cast<PhysicsMaterial2D*>(DereferenceInstanceID(m_Collider.material.GetInstanceID()));
    if (material == nullptr)
    {
        const Physics2DSettings* settings = GetPhysics2DSettings();
        material = settings != nullptr ? dynamic_cast<PhysicsMaterial2D*>(DereferenceInstanceID(
                                             settings->GetSettings().defaultMaterial.GetInstanceID()))
                                       : nullptr;
    }
    fixture.friction = material != nullptr ? material->GetFriction() : PhysicsMaterial2D::kDefaultFriction;
    fixture.restitution = material != nullptr ? material->GetBounciness() : 0.0f;
    fixture.restitutionThreshold = ToLibraryLength(GetPhysics2DTuning().velocityThreshold);
    // Collider fixtures weigh as density 1 in the module's mass rule; the library is given 0, so that
    // it never computes a mass of its own (its check of the inertia stops the program on shapes far
    // from the body's origin, where the subtraction of the centre's share cancels).
    fixture.density = 0.0f;
    // Leads from a fixture back to its collider.
    fixture.userData.pointer = reinterpret_cast<uintptr_t>(this);
    fixture.isSensor = m_Collider.isTrigger;
    // Without a list the caller must have set fixture.shape already, as the box and the circle do.
    if (shapes.empty())
    {
        m_Fixtures.push_back(body.CreateFixture(&fixture));
    }
    else
    {
        for (const b2Shape* shape : shapes)
        {
            fixture.shape = shape;
            m_Fixtures.push_back(body.CreateFixture(&fixture));
        }
    }
    // Creating a fixture made the library weigh the body again.
    ApplyRigidbody2DMassRule(body);
    // Both are kept as the reference for TransformChanged, so they have to describe the pose these
    // fixtures were built with.
    m_ColliderToBody = colliderToBody;
    m_BodyScale = BodyScale(&body);
}

void Collider2D::SetIsTrigger(bool trigger)
{
    if (trigger != m_Collider.isTrigger)
    {
        m_Collider.isTrigger = trigger;
        RebuildFixtures(true, nullptr);
    }
}

// No fixture property is derived from this flag, so storing it is enough.
void Collider2D::SetUsedByEffector(bool used)
{
    m_Collider.usedByEffector = used;
}

// A change at or below the threshold is dropped entirely, not stored. A NaN offset also fails the
// comparison and leaves the old value.
void Collider2D::SetOffset(const Vector2f& offset)
{
    if (SquaredDistance(offset, m_Collider.offset) > kPhysics2DSmallSquaredChange)
    {
        m_Collider.offset = offset;
        RebuildFixtures(true, nullptr);
    }
}

b2Body* Collider2D::GetBody() const
{
    return m_Fixtures.empty() ? nullptr : m_Fixtures[0]->GetBody();
}

// A static body counts as no attachment, even when a Rigidbody2D owns it.
Rigidbody2D* Collider2D::GetAttachedRigidbody() const
{
    b2Body* body = GetBody();
    if (body == nullptr || body->GetType() == b2_staticBody)
    {
        return nullptr;
    }
    return reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer);
}

// Unites the boxes of all fixture children in library units and converts the result to world
// units. Without fixtures it is an empty box at the Transform's position.
AABB Collider2D::GetBounds() const
{
    const Transform* transform = TransformOf(GetGameObjectPtr());
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    if (m_Fixtures.empty())
    {
        return AABB(position, Vector3f(0.0f, 0.0f, 0.0f));
    }
    // Starts inside out, so the first child's box replaces both corners.
    b2Vec2 lower(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    b2Vec2 upper(-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max());
    for (const b2Fixture* fixture : m_Fixtures)
    {
        const b2Shape* shape = fixture->GetShape();
        const b2Transform& pose = fixture->GetBody()->GetTransform();
        // Polygons and edges carry the skin radius around their true outline.
        const bool skinned = shape->GetType() == b2Shape::e_edge || shape->GetType() == b2Shape::e_polygon;
        // A circle's m_radius is its real size and must not be taken off.
        const float skin = skinned ? shape->m_radius : 0.0f;
        for (int32 child = 0; child < shape->GetChildCount(); ++child)
        {
            b2AABB box;
            shape->ComputeAABB(&box, pose, child);
            // ComputeAABB has grown the box by the skin; moving both corners inward undoes that.
            lower = b2Min(lower, box.lowerBound + b2Vec2(skin, skin));
            upper = b2Max(upper, box.upperBound - b2Vec2(skin, skin));
        }
    }
    // The box is given as centre and half size: corners (1, 2) and (3, 6) with a world scale of 2
    // give the centre (4, 8) and the extents (2, 4). The depth is zero at the Transform's z.
    const float s = GetPhysics2DWorldScale();
    return AABB(Vector3f((lower.x + upper.x) * 0.5f * s, (lower.y + upper.y) * 0.5f * s, position.z),
                Vector3f((upper.x - lower.x) * 0.5f * s, (upper.y - lower.y) * 0.5f * s, 0.0f));
}

// Asks each fixture in turn. Box2D's edge shapes contain no point, so an edge collider answers
// false.
bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    if (!IsGameObjectActive())
    {
        return false;
    }
    for (const b2Fixture* fixture : m_Fixtures)
    {
        const Vector2f at = ToLibrary(point);
        if (fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), b2Vec2(at.x, at.y)))
        {
            return true;
        }
    }
    return false;
}

// Rebuilds only when the pose relative to the body has changed. A child that moves along with its
// Rigidbody2D keeps the same matrix and its fixtures; on the ground body the matrix is the world
// matrix, so moving the object does rebuild.
void Collider2D::TransformChanged(int32_t mask)
{
    const Physics2DManager* manager = GetPhysics2DManager();
    if (!IsAddedToManager() || (manager != nullptr && !manager->GetColliderTransformMessages()))
    {
        return;
    }
    // A new parent can mean another body, which no comparison of matrices would reveal, so this is
    // tested first.
    if ((mask & kParentChanged) != 0 && GetAttachedRigidbody() != FindRigidbody2D(GetGameObjectPtr(), nullptr))
    {
        RebuildFixtures(true, nullptr);
        return;
    }
    Matrix4x4f colliderToBody;
    const b2Body* body = FindBodyAndPose(nullptr, colliderToBody);
    const Vector3f scale = BodyScale(body);
    bool same = SquaredDistance(scale, m_BodyScale) <= kPhysics2DSmallSquaredChange;
    for (int i = 0; i < 16 && same; ++i)
    {
        // Element by element, a shift of 0.001 counts as a change and one of 0.000005 does not. A
        // NaN fails the comparison and counts as changed.
        same = std::fabs(colliderToBody[i] - m_ColliderToBody[i]) <= 1e-5f;
    }
    if (!same && (mask & (kPositionChanged | kRotationChanged | kScaleChanged)) != 0)
    {
        RebuildFixtures(true, nullptr);
    }
}

void Collider2D::LayersChanged()
{
    // Refilter makes Box2D test the existing contacts against the filter again, so a layer change
    // needs no new fixtures.
    for (b2Fixture* fixture : m_Fixtures)
    {
        fixture->Refilter();
    }
}

// With several effectors the one added last is kept.
void Collider2D::ComponentAdded(Vorla::Component* component)
{
    if (component != nullptr && component->IsDerivedFrom(kEffector2DClassID))
    {
        m_Effector = component;
    }
}

// The pointer is not owned, so it is let go when an effector leaves the game object.
void Collider2D::ComponentRemoved(Vorla::Component* component)
{
    if (m_Effector != nullptr && component != nullptr && component->IsDerivedFrom(kEffector2DClassID))
    {
        m_Effector = nullptr;
    }
}

// Welds close points, wraps the rest into a counter-clockwise hull and measures it. The outputs
// are written only on success and only when both pointers are given.
bool IsValidConvexPiece(const Vector2f* points, int count, Vector2f* hullOut, int* hullCountOut)
{
    constexpr int kMaxPoints = 8;
    if (count < 3 || count > kMaxPoints)
    {
        return false;
    }
    Vector2f welded[kMaxPoints];
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        bool unique = true;
        for (int j = 0; j < kept && unique; ++j)
        {
            // 0.0025 is 0.05 squared. Each point is compared with the kept ones, so the first of a
            // cluster stands for it.
            unique = SquaredDistance(points[i], welded[j]) >= 0.0025f;
        }
        if (unique)
        {
            welded[kept++] = points[i];
        }
    }
    if (kept < 3)
    {
        return false;
    }
    // Gift wrapping from the point with the greatest x (the smaller y on a tie).
    int start = 0;
    // An extreme point is certain to be a hull corner, so the wrap can begin and end there.
    for (int i = 1; i < kept; ++i)
    {
        if (welded[i].x > welded[start].x || (welded[i].x == welded[start].x && welded[i].y < welded[start].y))
        {
            start = i;
        }
    }
    Vector2f hull[kMaxPoints];
    int hullCount = 0;
    int current = start;
    for (;;)
    {
        // A wrap that rounding keeps from returning to its start would run past the array; it is
        // given up as invalid.
        if (hullCount == kMaxPoints)
        {
            return false;
        }
        hull[hullCount++] = welded[current];
        int next = 0;
        for (int j = 1; j < kept; ++j)
        {
            // A corner cannot follow itself, so the first other point becomes the provisional next
            // one.
            if (next == current)
            {
                next = j;
                continue;
            }
            const Vector2f r = welded[next] - welded[current];
            const Vector2f v = welded[j] - welded[current];
            const float c = Cross(r, v);
            // A negative cross product puts j to the right of the current candidate, so the last
            // one standing has the other points on its left. Among collinear points the farther
            // wins, which drops points in the middle of a side. For a unit square listed from its
            // lower left corner, the wrap starts at index 1 and yields 1, 2, 3, 0.
            if (c < 0.0f || (c == 0.0f && SquaredDistance(welded[j], welded[current]) >
                                              SquaredDistance(welded[next], welded[current])))
            {
                next = j;
            }
        }
        current = next;
        if (next == start)
        {
            break;
        }
    }
    if (hullCount < 3)
    {
        return false;
    }
    // The area as the library sums it, in triangles from the first corner: summed about the origin,
    // a sliver far from it can round to a usable area that the library finds to be none.
    float area = 0.0f;
    for (int i = 0; i < hullCount; ++i)
    {
        const Vector2f& a = hull[i];
        const Vector2f& b = hull[(i + 1) % hullCount];
        // The limit is the square of the float epsilon used for the area below.
        if (SquaredDistance(a, b) < 1.4210855e-14f)
        {
            return false;
        }
        // The first and last terms are zero, because one of their corners is hull[0]. A unit
        // square adds 0 + 0.5 + 0.5 + 0 = 1.
        area += 0.5f * Cross(a - hull[0], b - hull[0]);
    }
    // Written so that a NaN or infinite area is refused as well.
    if (!(std::isfinite(area) && area > 1.1920929e-7f))
    {
        return false;
    }
    if (hullOut != nullptr && hullCountOut != nullptr)
    {
        std::copy(hull, hull + hullCount, hullOut);
        *hullCountOut = hullCount;
    }
    return true;
}

// The template bodies live in this source, so other sources can link only against the transfer
// types listed here; a new type needs its own line in both groups.
template void Collider2D::Transfer(BinaryWriteTransfer&);
template void Collider2D::Transfer(BinaryReadTransfer&);
template void Collider2D::Transfer(SwappedReadTransfer&);
template void Collider2D::Transfer(SafeReadTransfer&);
template void Collider2D::Transfer(TypeTreeTransfer&);
template void Collider2D::Transfer(RemapTransfer&);
template void Collider2D::Fields::Transfer(BinaryWriteTransfer&);
template void Collider2D::Fields::Transfer(BinaryReadTransfer&);
template void Collider2D::Fields::Transfer(SwappedReadTransfer&);
template void Collider2D::Fields::Transfer(SafeReadTransfer&);
template void Collider2D::Fields::Transfer(TypeTreeTransfer&);
template void Collider2D::Fields::Transfer(RemapTransfer&);

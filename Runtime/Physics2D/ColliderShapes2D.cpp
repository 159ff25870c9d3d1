// The box, circle and edge colliders: their records, clamps, setters and shapes.
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Collider2DTransfer.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DUnits.h"
#include "Runtime/Renderers/RendererBounds.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

namespace
{
// Lower limit for box sides and circle radii; it keeps zero, negative and NaN values out of the
// stored sizes that pass through AtLeastSmallest.
constexpr float kSmallestSize = 0.0001f;
constexpr float kLargestRadius = 1000000.0f;
// Mapped edge points closer than this (squared) to the last kept one are dropped.
constexpr float kEdgeWeldSquared = 5.0249997e-5f;

// Kept when above the smallest size, else the smallest (a NaN too).
float AtLeastSmallest(float value)
{
    return value > kSmallestSize ? value : kSmallestSize;
}

bool IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Old records name the offset "m_Center"; a non-finite one becomes (0, 0).
template <class TransferT>
void TransferOldCenter(TransferT& transfer, Collider2D::Fields& shared)
{
    // Only the checked read can ask for a record's version, so for the other transfer types this
    // compiles to nothing.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // This runs after the shared fields were read, so the old centre replaces whatever the
        // offset held by then.
        if (transfer.FileVersionAtMost(1))
        {
            transfer.Transfer(shared.offset, "m_Center");
            if (!IsFinite(shared.offset))
            {
                shared.offset = Vector2f(0.0f, 0.0f);
            }
        }
    }
}

// Wraps the collider's fields in a root node named after its class, so the tree has one top entry
// with the fields below it.
template <class Collider>
void TypeTreeOf(Collider& collider, TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), collider.GetClassName(), &collider, 0);
    collider.Transfer(transfer);
    transfer.EndField();
}
} // namespace

namespace
{
// The renderer bounds in the game object's local space, when the collider has a game object and
// its renderer has bounds.
bool LocalRendererBounds(const Collider2D& collider, AABB& bounds)
{
    // When this returns false the bounds must not be used.
    Vorla::GameObject* gameObject = collider.GetGameObjectPtr();
    return gameObject != nullptr && GetRendererLocalAABB(*gameObject, bounds);
}
} // namespace

// BoxCollider2D

template <class TransferT>
void BoxCollider2D::Shape::TransferRecord(TransferT& transfer, Behaviour& behaviour, Fields& shared)
{
    // The version comes before the fields because TransferOldCenter depends on it. Behaviour,
    // shared fields and own fields then follow in stored order, and that order has to stay.
    transfer.DeclareVersion(2);
    behaviour.Transfer(transfer);
    shared.Transfer(transfer);
    TransferOldCenter(transfer, shared);
    transfer.Transfer(size, "m_Size");
}

BoxCollider2D::BoxCollider2D(MemLabelIdentifier label)
    : Collider2D(label)
{
}

// Sets fields only; the fixtures are not rebuilt from here.
void BoxCollider2D::Reset()
{
    Collider2D::Reset();
    m_Shape.size = Vector2f(1.0f, 1.0f);
}

void BoxCollider2D::ResetWithContext()
{
    AABB bounds;
    if (LocalRendererBounds(*this, bounds))
    {
        // Extents are half sizes: (2, 0.5) gives a box of 4 by 1. The centre becomes the offset,
        // so the box covers the renderer even when its bounds are not centred on the object.
        m_Shape.size = Vector2f(bounds.m_Extent.x * 2.0f, bounds.m_Extent.y * 2.0f);
        m_Collider.offset = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
    }
}

void BoxCollider2D::CheckConsistency()
{
    Collider2D::CheckConsistency();
    // This test has to come first, since an infinite side would pass the clamp below. One bad
    // component resets both: (NaN, 3) becomes (1, 1), while (-2, 3) becomes (0.0001, 3).
    if (!IsFinite(m_Shape.size))
    {
        m_Shape.size = Vector2f(1.0f, 1.0f);
        return;
    }
    m_Shape.size = Vector2f(AtLeastSmallest(m_Shape.size.x), AtLeastSmallest(m_Shape.size.y));
}

// Hands the base and the shared fields to the shape's record function, which is also what
// SafeReadCollider calls with copies in place of the members.
template <class TransferT>
void BoxCollider2D::Transfer(TransferT& transfer)
{
    m_Shape.TransferRecord(transfer, *this, m_Collider);
}

void BoxCollider2D::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void BoxCollider2D::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void BoxCollider2D::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void BoxCollider2D::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    TypeTreeOf(*this, transfer);
}

void BoxCollider2D::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// Reads into copies and takes them over only when the record is not corrupt, unlike the plain
// reads, which write straight into the members.
void BoxCollider2D::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    SafeReadCollider(transfer, m_Shape);
}

// Compares the requested size before clamping; a change within the threshold is ignored. A request
// for (0, 2) is stored as (0.0001, 2).
void BoxCollider2D::SetSize(const Vector2f& size)
{
    const Vector2f d = size - m_Shape.size;
    // A NaN difference fails the test below, so a NaN is stored through the clamp instead.
    if (!(d.x * d.x + d.y * d.y <= kPhysics2DSmallSquaredChange))
    {
        m_Shape.size = Vector2f(AtLeastSmallest(size.x), AtLeastSmallest(size.y));
        RebuildFixtures(true, nullptr);
    }
}

// Maps the four corners rather than a size and an angle, so scale, skew and tilt in the matrix
// shape the polygon directly.
void BoxCollider2D::BuildShapes(const Rigidbody2D* excluded)
{
    if (!IsGameObjectActive())
    {
        return;
    }
    Matrix4x4f colliderToBody;
    b2Body* body = FindBodyAndPose(excluded, colliderToBody);
    if (body == nullptr)
    {
        return;
    }
    // With size (2, 4) and offset (1, 0), h is (1, 2) and the local corners are (0, -2), (2, -2),
    // (2, 2) and (0, 2). They run counter-clockwise, but a mirroring scale reverses them; the hull
    // below restores the order.
    const Vector2f h = m_Shape.size * 0.5f;
    const Vector2f o = m_Collider.offset;
    const Vector2f corners[4] = {
        ToLibrary(MapPoint(colliderToBody, Vector2f(o.x - h.x, o.y - h.y))),
        ToLibrary(MapPoint(colliderToBody, Vector2f(o.x + h.x, o.y - h.y))),
        ToLibrary(MapPoint(colliderToBody, Vector2f(o.x + h.x, o.y + h.y))),
        ToLibrary(MapPoint(colliderToBody, Vector2f(o.x - h.x, o.y + h.y))),
    };
    // The library would replace a collapsed set by a box of its own; a failing box has no fixture.
    for (const Vector2f& corner : corners)
    {
        if (!IsUsableShapePoint(corner.x, corner.y))
        {
            return;
        }
    }
    Vector2f hull[8];
    int hullCount = 0;
    // Corners less than 0.05 library units apart are welded, so a box thinner than that is left
    // with two points and gets no fixture, although its size is stored.
    if (!IsValidConvexPiece(corners, 4, hull, &hullCount))
    {
        return;
    }
    b2Vec2 vertices[8];
    for (int i = 0; i < hullCount; ++i)
    {
        vertices[i].Set(hull[i].x, hull[i].y);
    }
    b2PolygonShape polygon;
    polygon.Set(vertices, hullCount);
    // Replaces the skin radius that the polygon's constructor sets with the tuned one, converted
    // to library units.
    polygon.m_radius = ToLibraryLength(GetPhysics2DTuning().polygonRadius);
    b2FixtureDef fixture;
    InitFixtureTemplate(fixture);
    fixture.shape = &polygon;
    AddFixtures(colliderToBody, fixture, *body);
}

// CircleCollider2D

template <class TransferT>
void CircleCollider2D::Shape::TransferRecord(TransferT& transfer, Behaviour& behaviour, Fields& shared)
{
    transfer.DeclareVersion(2);
    behaviour.Transfer(transfer);
    shared.Transfer(transfer);
    TransferOldCenter(transfer, shared);
    transfer.Transfer(radius, "m_Radius");
}

CircleCollider2D::CircleCollider2D(MemLabelIdentifier label)
    : Collider2D(label)
{
}

void CircleCollider2D::Reset()
{
    Collider2D::Reset();
    m_Shape.radius = 0.5f;
}

void CircleCollider2D::ResetWithContext()
{
    AABB bounds;
    if (LocalRendererBounds(*this, bounds))
    {
        // The larger extent makes the circle reach the longer side: extents (2, 0.5) give a radius
        // of 2.
        m_Shape.radius = std::min(AtLeastSmallest(std::max(bounds.m_Extent.x, bounds.m_Extent.y)), kLargestRadius);
        m_Collider.offset = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
    }
}

// A NaN or negative radius becomes 0.0001 and an infinite one 1000000, so no separate test for
// finite values is needed.
void CircleCollider2D::CheckConsistency()
{
    Collider2D::CheckConsistency();
    m_Shape.radius = std::min(AtLeastSmallest(m_Shape.radius), kLargestRadius);
}

template <class TransferT>
void CircleCollider2D::Transfer(TransferT& transfer)
{
    m_Shape.TransferRecord(transfer, *this, m_Collider);
}

void CircleCollider2D::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void CircleCollider2D::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void CircleCollider2D::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void CircleCollider2D::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    TypeTreeOf(*this, transfer);
}

void CircleCollider2D::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void CircleCollider2D::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    SafeReadCollider(transfer, m_Shape);
}

void CircleCollider2D::SetRadius(float radius)
{
    // The negated comparison lets a NaN through to the clamp, which stores 0.0001. Changes of a
    // millionth or less are ignored.
    if (!(std::fabs(radius - m_Shape.radius) <= 0.000001f))
    {
        m_Shape.radius = std::min(AtLeastSmallest(radius), kLargestRadius);
        if (!GetFixtures().empty())
        {
            RebuildFixtures(true, nullptr);
        }
    }
}

// The matrix places only the centre; the radius is scaled separately, because a Box2D circle
// cannot be stretched into an ellipse.
void CircleCollider2D::BuildShapes(const Rigidbody2D* excluded)
{
    if (!IsGameObjectActive())
    {
        return;
    }
    Matrix4x4f colliderToBody;
    b2Body* body = FindBodyAndPose(excluded, colliderToBody);
    const Vector2f centre = ToLibrary(MapPoint(colliderToBody, m_Collider.offset));
    // A non-finite centre would put a NaN box into the library's broad phase.
    if (body == nullptr || !IsUsableShapePoint(centre.x, centre.y))
    {
        return;
    }
    // The game object is known to exist here, since the activity test at the top fails without
    // one.
    const auto* transform = static_cast<const Transform*>(GetGameObjectPtr()->GetTransform());
    const Vector3f scale = transform != nullptr ? transform->GetLossyScale() : Vector3f(1.0f, 1.0f, 1.0f);
    // Absolute values keep a mirrored object's circle intact: scale (-3, 2) gives the factor 3, so
    // a radius of 0.5 becomes 1.5 before the conversion to library units.
    const float factor = std::max(std::fabs(scale.x), std::fabs(scale.y));
    b2CircleShape circle;
    circle.m_p.Set(centre.x, centre.y);
    // The stored radius is already clamped, but the scale can push it out of range again; a zero
    // scale would otherwise give a circle without size.
    circle.m_radius = std::min(AtLeastSmallest(ToLibraryLength(m_Shape.radius * factor)), kLargestRadius);
    b2FixtureDef fixture;
    InitFixtureTemplate(fixture);
    fixture.shape = &circle;
    AddFixtures(colliderToBody, fixture, *body);
}

// EdgeCollider2D

template <class TransferT>
void EdgeCollider2D::Shape::TransferRecord(TransferT& transfer, Behaviour& behaviour, Fields& shared)
{
    // This record declares no version and has no old name for the offset, unlike the box and the
    // circle.
    behaviour.Transfer(transfer);
    shared.Transfer(transfer);
    transfer.Transfer(points, "m_Points");
}

EdgeCollider2D::EdgeCollider2D(MemLabelIdentifier label)
    : Collider2D(label)
{
}

// The default is one level segment of length 1, centred on the offset.
void EdgeCollider2D::Reset()
{
    Collider2D::Reset();
    m_Shape.points.clear();
    m_Shape.points.push_back(Vector2f(-0.5f, 0.0f));
    m_Shape.points.push_back(Vector2f(0.5f, 0.0f));
}

void EdgeCollider2D::ResetWithContext()
{
    AABB bounds;
    if (!LocalRendererBounds(*this, bounds))
    {
        return;
    }
    if (bounds.m_Extent.x >= kEdgeWeldSquared)
    {
        // A level line through the middle of the bounds: centre (1, 2) with an x extent of 3 gives
        // (-2, 2) to (4, 2). The centre goes into the points themselves and the offset is left
        // alone.
        const Vector2f ends[] = {Vector2f(bounds.m_Center.x - bounds.m_Extent.x, bounds.m_Center.y),
                                 Vector2f(bounds.m_Center.x + bounds.m_Extent.x, bounds.m_Center.y)};
        SetPoints(ends, 2);
    }
    else
    {
        m_Shape.points.clear();
        m_Shape.points.push_back(Vector2f(-0.5f, 0.0f));
        m_Shape.points.push_back(Vector2f(0.5f, 0.0f));
    }
}

template <class TransferT>
void EdgeCollider2D::Transfer(TransferT& transfer)
{
    m_Shape.TransferRecord(transfer, *this, m_Collider);
}

void EdgeCollider2D::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void EdgeCollider2D::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void EdgeCollider2D::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void EdgeCollider2D::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    TypeTreeOf(*this, transfer);
}

void EdgeCollider2D::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void EdgeCollider2D::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    SafeReadCollider(transfer, m_Shape);
}

// False means that the input was refused and the old points remain. True means that the points
// were stored; BuildShapes may still find too few usable ones to make a fixture.
bool EdgeCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    if (points == nullptr || count < 2)
    {
        return false;
    }
    m_Shape.points.assign(points, points + count);
    RebuildFixtures(true, nullptr);
    return true;
}

// Maps and thins the points, then makes one edge shape for each neighbouring pair that is left.
void EdgeCollider2D::BuildShapes(const Rigidbody2D* excluded)
{
    if (!IsGameObjectActive() || m_Shape.points.size() < 2)
    {
        return;
    }
    Matrix4x4f colliderToBody;
    b2Body* body = FindBodyAndPose(excluded, colliderToBody);
    if (body == nullptr)
    {
        return;
    }
    std::vector<b2Vec2> kept;
    kept.reserve(m_Shape.points.size());
    for (const Vector2f& point : m_Shape.points)
    {
        // The offset is added in local space, so it is scaled and turned together with the points.
        const Vector2f mapped = ToLibrary(MapPoint(colliderToBody, point + m_Collider.offset));
        // Non-finite and far-off points never reach the library.
        if (!IsUsableShapePoint(mapped.x, mapped.y))
        {
            // The points on either side of a dropped one are joined directly.
            continue;
        }
        const b2Vec2 candidate(mapped.x, mapped.y);
        // Measured from the last kept point, so many tiny steps still add up. With mapped x values
        // 0, 0.005 and 0.01, the second is dropped (0.000025 squared) and the third kept (0.0001
        // squared). It also keeps zero-length edges away from Box2D.
        if (kept.empty() || b2DistanceSquared(candidate, kept.back()) > kEdgeWeldSquared)
        {
            kept.push_back(candidate);
        }
    }
    // Two points are needed for an edge; the test also keeps the subtraction below from wrapping
    // around on an empty list.
    if (kept.size() < 2)
    {
        return;
    }
    const float skin = ToLibraryLength(GetPhysics2DTuning().polygonRadius);
    // Four kept points give three edges. Both lists get their full size at once, because `shapes`
    // holds addresses of elements in `edges` and these would dangle if that vector grew.
    std::vector<b2EdgeShape> edges(kept.size() - 1);
    std::vector<const b2Shape*> shapes(edges.size());
    for (size_t i = 0; i < edges.size(); ++i)
    {
        // Two-sided edges collide from either side and know nothing of their neighbours in the
        // chain.
        edges[i].SetTwoSided(kept[i], kept[i + 1]);
        edges[i].m_radius = skin;
        shapes[i] = &edges[i];
    }
    b2FixtureDef fixture;
    InitFixtureTemplate(fixture);
    // The template has no shape of its own here; AddFixtures fills it in from the list, so the
    // fixtures keep the order of the points.
    AddFixtures(colliderToBody, fixture, *body, shapes);
}

// For the record tests and fuzz targets, which generate the stored tree from the class's fields.
template void BoxCollider2D::Transfer(BinaryWriteTransfer&);
template void BoxCollider2D::Transfer(BinaryReadTransfer&);
template void BoxCollider2D::Transfer(SwappedReadTransfer&);
template void BoxCollider2D::Transfer(SafeReadTransfer&);
template void BoxCollider2D::Transfer(TypeTreeTransfer&);
template void BoxCollider2D::Transfer(RemapTransfer&);
// As with the box, each transfer type has to be listed for code outside this source to link
// against it.
template void CircleCollider2D::Transfer(BinaryWriteTransfer&);
template void CircleCollider2D::Transfer(BinaryReadTransfer&);
template void CircleCollider2D::Transfer(SwappedReadTransfer&);
template void CircleCollider2D::Transfer(SafeReadTransfer&);
template void CircleCollider2D::Transfer(TypeTreeTransfer&);
template void CircleCollider2D::Transfer(RemapTransfer&);
template void EdgeCollider2D::Transfer(BinaryWriteTransfer&);
template void EdgeCollider2D::Transfer(BinaryReadTransfer&);
template void EdgeCollider2D::Transfer(SwappedReadTransfer&);
template void EdgeCollider2D::Transfer(SafeReadTransfer&);
template void EdgeCollider2D::Transfer(TypeTreeTransfer&);
template void EdgeCollider2D::Transfer(RemapTransfer&);

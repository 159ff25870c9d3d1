/*
 * Turns plain geometry descriptions into Bullet collision shapes and answers ray and bounds
 * queries on one geometry at a time. Mesh creation checks the caller's data, copies it and
 * prepares what Bullet needs, so a mesh can back several shapes. A query first validates the
 * geometry, then builds a temporary Bullet shape, asks Bullet and deletes the shape again.
 * Triangle mesh and height field shapes point into the data of their mesh object, so a reference
 * on that object must be held for as long as such a shape lives. GeometryHolder keeps such a
 * reference with its copy of a geometry.
 */
#include "Platform/Physics/PhysGeometry.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cstring>

namespace VorlaPhys
{
namespace Detail
{
namespace
{
// The rounding Bullet puts around boxes and hulls, at most a fifth of the smallest half size.
constexpr float kMaxShapeMargin = 0.04f;

// Half extents of (0.1, 1, 1) give 0.02, while (1, 1, 1) is capped at 0.04. Without the cap by
// size, the rounding could take up most of a thin box.
float BoxMargin(const Vector3f& h)
{
    return std::min(kMaxShapeMargin, 0.2f * std::min({h.x, h.y, h.z}));
}

// Grows an empty box point by point, each point passed as a box of no size. With no points the
// result stays EmptyBounds().
Bounds3 BoundsOf(const KitVector<Vector3f>& points)
{
    Bounds3 bounds = EmptyBounds();
    for (const Vector3f& p : points)
    {
        UniteBounds(bounds, Bounds3{p, p});
    }
    return bounds;
}

// Zero, negative values, infinities and NaN all fail.
bool IsPositiveFinite(float value)
{
    return IsFinite(value) && value > 0.0f;
}

// Each axis must pass by itself, so a mirroring scale such as (1, -1, 1) is refused.
bool IsPositiveFinite(const Vector3f& v)
{
    return IsPositiveFinite(v.x) && IsPositiveFinite(v.y) && IsPositiveFinite(v.z);
}

// Receives the hits Bullet finds on one shape and keeps the nearest in the caller's ShapeRayHit.
// That struct is held by reference, so it must outlive the callback.
struct SingleShapeRayCallback : btCollisionWorld::RayResultCallback
{
    SingleShapeRayCallback(const btTransform& pose, ShapeRayHit& out)
        : m_Pose(pose)
        , m_Out(out)
    {
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        // The fraction already stored is the limit to beat. It starts at 1, the end of the
        // segment, and hits may arrive in any order: after one at 0.4, another at 0.7 changes
        // nothing.
        if (result.m_hitFraction < m_Out.fraction)
        {
            m_Out.fraction = result.m_hitFraction;
            // A normal is a direction, so a local one is turned by the pose's rotation alone,
            // without its translation.
            m_Out.normal = normalInWorldSpace ? result.m_hitNormalLocal : m_Pose.getBasis() * result.m_hitNormalLocal;
            // Convex shapes report no shape info, hence the null test before the index is read.
            m_Out.triangleIndex = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
            // Bullet reads this fraction back to skip parts of the shape that lie farther along
            // the ray, so it has to follow m_Out.fraction.
            m_closestHitFraction = result.m_hitFraction;
            m_collisionObject = result.m_collisionObject;
        }
        return m_closestHitFraction;
    }

    btTransform m_Pose;
    ShapeRayHit& m_Out;
};
} // namespace

// The bounds are taken from m_Vertices because the parameter has been moved from by then. This
// relies on m_Vertices being declared before m_Bounds in the class.
ConvexMeshImpl::ConvexMeshImpl(KitVector<Vector3f> vertices)
    : m_Vertices(std::move(vertices))
    , m_Bounds(BoundsOf(m_Vertices))
{
}

// Takes indices that are already checked and three per triangle. Bounds are computed from the
// moved-in member, as for the convex mesh, so the declaration order matters here too.
TriangleMeshImpl::TriangleMeshImpl(KitVector<Vector3f> vertices, KitVector<uint32_t> triangles,
                                   KitVector<uint32_t> remap)
    : m_Vertices(std::move(vertices))
    , m_Triangles(std::move(triangles))
    , m_Remap(std::move(remap))
    , m_Bounds(BoundsOf(m_Vertices))
{
    // Bullet keeps these raw pointers and copies neither vertices nor indices. The vectors must
    // therefore not be resized or replaced once the tree is built.
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(m_Triangles.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m_Triangles.data());
    // The stride covers a whole triangle, three 32-bit indices or 12 bytes, not a single index.
    part.m_triangleIndexStride = 3 * sizeof(uint32_t);
    part.m_numVertices = static_cast<int>(m_Vertices.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(m_Vertices.data());
    part.m_vertexStride = sizeof(Vector3f);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    m_Array = new btTriangleIndexVertexArray();
    m_Array->addIndexedMesh(part, PHY_INTEGER);
    // The tree is built here, once per mesh; scaled shapes made later share it. The flag asks for
    // quantized, more compact tree nodes.
    m_Bvh = new btBvhTriangleMeshShape(m_Array, true);
}

// Bullet owns neither object. The shape refers to the array, so it goes first, and the vectors
// that both read are destroyed only after this body has run.
TriangleMeshImpl::~TriangleMeshImpl()
{
    delete m_Bvh;
    delete m_Array;
}

namespace
{
// Bullet's terrain is centred on its box; the compound puts sample (0, 0) at the shape's origin.
// Bullet splits every cell one way, so the first sample's tessellation bit chooses it for the whole
// field: set, from (row, column) to (row + 1, column + 1); clear, across the other diagonal.
class HeightFieldShape final : public btCompoundShape
{
public:
    // The base is made without a tree over its children, which a single child does not need. The
    // geometry must have a height field, and that field must outlive this shape.
    explicit HeightFieldShape(const HeightFieldGeometry& geometry)
        : btCompoundShape(false, 1)
    {
        const HeightFieldImpl& field = *static_cast<const HeightFieldImpl*>(geometry.heightField);
        const btScalar low = field.MinHeight();
        // A flat field with every sample at 5 gets the range 5 to 6, which gives its box some
        // height.
        const btScalar high = std::max(field.MaxHeight(), int16_t(field.MinHeight() + 1));
        // Rows are passed as Bullet's width, along x, and columns as its length, along z, with y
        // up. Bullet reads the heights in place through the pointer, which is why their layout has
        // to match this order.
        m_Terrain = new btHeightfieldTerrainShape(int(field.getNbRows()), int(field.getNbColumns()), field.Heights(),
                                                  1.0f, low, high, 1, PHY_SHORT, field.getSample(0, 0).tessFlag());
        // Scaling comes before addChildShape, which works out the compound's bounds from the child
        // as it is at that moment.
        m_Terrain->setLocalScaling(btVector3(geometry.rowScale, geometry.heightScale, geometry.columnScale));
        // Bullet shifts the terrain so that the middle of its box is at the origin; this offset
        // undoes that. With 3 rows at scale 2 and 5 columns at scale 1, x and z both move by 2.
        // Vertically it must use the same low and high that Bullet was given: in the flat field at
        // 5, Bullet places the surface at 5 - 5.5, and adding 5.5 brings it back to 5.
        const btVector3 centre(0.5f * btScalar(field.getNbRows() - 1) * geometry.rowScale,
                               0.5f * (low + high) * geometry.heightScale,
                               0.5f * btScalar(field.getNbColumns() - 1) * geometry.columnScale);
        addChildShape(btTransform(btQuaternion::getIdentity(), centre), m_Terrain);
    }

    // A compound does not delete its children. Doing it here lets callers delete the result of
    // CreateBulletShape the same way for each type.
    ~HeightFieldShape() override { delete m_Terrain; }

private:
    btHeightfieldTerrainShape* m_Terrain;
};
} // namespace

// Needs at least one sample, and exactly rows times columns of them, stored row by row.
HeightFieldImpl::HeightFieldImpl(const HeightFieldDesc& desc, KitVector<HeightFieldSample> samples)
    : m_Rows(desc.nbRows)
    , m_Columns(desc.nbColumns)
    , m_Thickness(desc.thickness)
    , m_ConvexEdgeThreshold(desc.convexEdgeThreshold)
    , m_Samples(std::move(samples))
{
    // Bullet reads x fastest: rows here.
    m_Heights.resize(m_Samples.size());
    // The range starts from a real sample, not from zero; otherwise a field lying wholly above
    // zero would get a minimum of 0.
    m_MinHeight = m_Samples[0].height;
    m_MaxHeight = m_Samples[0].height;
    for (uint32_t row = 0; row < m_Rows; ++row)
    {
        for (uint32_t column = 0; column < m_Columns; ++column)
        {
            const int16_t height = m_Samples[size_t(row) * m_Columns + column].height;
            // Transposes the samples. With 2 rows and 3 columns, the sample at row 1, column 0 is
            // read from index 3 and written to index 1.
            m_Heights[size_t(column) * m_Rows + row] = height;
            m_MinHeight = std::min(m_MinHeight, height);
            m_MaxHeight = std::max(m_MaxHeight, height);
        }
    }
}

// Coordinates outside the field give a default sample instead of an error. The column needs its
// own test, since one too large would otherwise land in the next row.
HeightFieldSample HeightFieldImpl::getSample(uint32_t row, uint32_t column) const
{
    if (row >= m_Rows || column >= m_Columns)
    {
        return HeightFieldSample();
    }
    return m_Samples[size_t(row) * m_Columns + column];
}

HeightField* CreateHeightField(const HeightFieldDesc& desc)
{
    // The cap is 67108864 samples, so 8192 x 8192 just passes. Widening to size_t before
    // multiplying keeps two large 32-bit counts from wrapping to a small product on 64-bit
    // targets.
    if (!desc.isValid() || size_t(desc.nbRows) * desc.nbColumns > (size_t(1) << 26))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "Physics::createHeightField: needs at least 2 x 2 samples of 16-bit heights.");
        return nullptr;
    }
    KitVector<HeightFieldSample> samples(size_t(desc.nbRows) * desc.nbColumns);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        // The stride is in bytes, so samples may sit inside larger records: with a stride of 8,
        // sample 3 starts at byte 24. Copying bytes also avoids any demand on the alignment of the
        // source.
        std::memcpy(&samples[i], static_cast<const uint8_t*>(desc.samples.data) + i * desc.samples.stride,
                    sizeof(HeightFieldSample));
    }
    return new HeightFieldImpl(desc, std::move(samples));
}

// The mesh keeps just the corners of the hull. Points inside it are dropped, so vertex counts and
// indices need not match those of the description.
ConvexMesh* CreateConvexMesh(const ConvexMeshDesc& desc)
{
    if (desc.points == nullptr || desc.pointCount < 4)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Physics::createConvexMesh: a hull needs at least 4 points.");
        return nullptr;
    }
    // This has to come before the hull is computed, because Bullet scales the points by their
    // extent and one infinite coordinate would spoil that for the whole set.
    for (uint32_t i = 0; i < desc.pointCount; ++i)
    {
        if (!IsFinite(desc.points[i]))
        {
            VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Physics::createConvexMesh: point %u is not finite.", i);
            return nullptr;
        }
    }
    btConvexHullComputer hull;
    // The two zeros ask for no shrinking. The mesh keeps its true size, and the margin is worked
    // out later in CreateBulletShape, when the scale is known.
    const btScalar made = hull.compute(&desc.points[0].x, sizeof(Vector3f), static_cast<int>(desc.pointCount), 0, 0);
    // A negative result means failure. The counts also catch flat or collinear input, since the
    // simplest solid, a tetrahedron, has 4 corners and 4 faces.
    if (made < 0 || hull.vertices.size() < 4 || hull.faces.size() < 4)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Physics::createConvexMesh: the points span no volume.");
        return nullptr;
    }
    KitVector<Vector3f> vertices;
    vertices.reserve(static_cast<size_t>(hull.vertices.size()));
    for (int i = 0; i < hull.vertices.size(); ++i)
    {
        vertices.push_back(FromBullet(hull.vertices[i]));
    }
    // The new mesh starts with one reference, which belongs to the caller and is given up through
    // release().
    return new ConvexMeshImpl(std::move(vertices));
}

// Bad input fails as a whole, while degenerate triangles are left out one by one and the rest are
// kept.
TriangleMesh* CreateTriangleMesh(const TriangleMeshDesc& desc)
{
    if (desc.points == nullptr || desc.triangles == nullptr || desc.pointCount < 3 || desc.triangleCount == 0)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "Physics::createTriangleMesh: needs at least 3 points and one triangle.");
        return nullptr;
    }
    // Points are copied even if no triangle uses them, so the caller's indices stay valid without
    // renumbering. Unused points therefore count in the mesh's bounds.
    KitVector<Vector3f> vertices(desc.points, desc.points + desc.pointCount);
    for (uint32_t i = 0; i < desc.pointCount; ++i)
    {
        if (!IsFinite(vertices[i]))
        {
            VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Physics::createTriangleMesh: point %u is not finite.", i);
            return nullptr;
        }
    }
    KitVector<uint32_t> triangles;
    KitVector<uint32_t> remap;
    triangles.reserve(size_t(desc.triangleCount) * 3);
    for (uint32_t t = 0; t < desc.triangleCount; ++t)
    {
        const uint32_t* index = desc.triangles + size_t(t) * 3;
        // Checked before the indices are used to read vertices. An index equal to pointCount is
        // already out of range.
        if (index[0] >= desc.pointCount || index[1] >= desc.pointCount || index[2] >= desc.pointCount)
        {
            VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                             "Physics::createTriangleMesh: triangle %u names a point past the %u given.", t,
                             desc.pointCount);
            return nullptr;
        }
        const btVector3 a = ToBullet(vertices[index[0]]);
        const btVector3 b = ToBullet(vertices[index[1]]);
        const btVector3 c = ToBullet(vertices[index[2]]);
        // The cross product is twice the triangle's area, so the test drops areas up to about
        // 5e-7, measured before any scale. A right triangle with legs of 0.0005 gives 6.25e-14 and
        // goes; one with legs of 0.01 gives 1e-8 and stays. A repeated index gives zero.
        if ((b - a).cross(c - a).length2() <= 1e-12f)
        {
            continue; // degenerate: no face to collide with
        }
        triangles.insert(triangles.end(), index, index + 3);
        // Maps each kept triangle back to the caller's numbering. If triangle 1 of 3 is dropped,
        // remap is {0, 2}, and a hit on internal triangle 1 is reported as face 2.
        remap.push_back(t);
    }
    if (remap.empty())
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Physics::createTriangleMesh: every triangle is degenerate.");
        return nullptr;
    }
    return new TriangleMeshImpl(std::move(vertices), std::move(triangles), std::move(remap));
}

GeometryHolder::~GeometryHolder()
{
    DropMesh();
}

// m_Type tells which member's mesh, if any, this holder has a reference on. The mesh pointer
// itself stays in its member, but is no longer counted.
void GeometryHolder::DropMesh()
{
    if (m_Type == GeometryType::eCONVEXMESH)
    {
        static_cast<ConvexMeshImpl*>(convex.convexMesh)->Unref();
    }
    else if (m_Type == GeometryType::eTRIANGLEMESH)
    {
        static_cast<TriangleMeshImpl*>(mesh.triangleMesh)->Unref();
    }
    else if (m_Type == GeometryType::eHEIGHTFIELD)
    {
        static_cast<HeightFieldImpl*>(heightField.heightField)->Unref();
    }
    // Marks the reference as given up, so a second call does not release it again.
    m_Type = GeometryType::eINVALID;
}

// The geometry must already have its mesh where the type calls for one, as ValidateGeometry
// checks, because the reference is taken straight through that pointer. Passing the holder's own
// Get() works: DropMesh leaves the geometry members untouched.
void GeometryHolder::Store(const Geometry& geometry)
{
    // The new mesh gains its reference before the old one loses it: they may be the same mesh.
    switch (geometry.getType())
    {
        case GeometryType::eCONVEXMESH:
            static_cast<ConvexMeshImpl*>(static_cast<const ConvexMeshGeometry&>(geometry).convexMesh)->AddRef();
            break;
        case GeometryType::eTRIANGLEMESH:
            static_cast<TriangleMeshImpl*>(static_cast<const TriangleMeshGeometry&>(geometry).triangleMesh)->AddRef();
            break;
        case GeometryType::eHEIGHTFIELD:
            static_cast<HeightFieldImpl*>(static_cast<const HeightFieldGeometry&>(geometry).heightField)->AddRef();
            break;
        default:
            break;
    }
    DropMesh();
    m_Type = geometry.getType();
    // Only the member for the new type is written. The others keep older values, so read a member
    // only when GetType() names it.
    switch (m_Type)
    {
        case GeometryType::eBOX:
            box = static_cast<const BoxGeometry&>(geometry);
            break;
        case GeometryType::eSPHERE:
            sphere = static_cast<const SphereGeometry&>(geometry);
            break;
        case GeometryType::eCAPSULE:
            capsule = static_cast<const CapsuleGeometry&>(geometry);
            break;
        case GeometryType::eCONVEXMESH:
            convex = static_cast<const ConvexMeshGeometry&>(geometry);
            break;
        case GeometryType::eTRIANGLEMESH:
            mesh = static_cast<const TriangleMeshGeometry&>(geometry);
            break;
        case GeometryType::eHEIGHTFIELD:
            heightField = static_cast<const HeightFieldGeometry&>(geometry);
            break;
        default:
            break;
    }
}

// An empty holder also ends up at box, so check GetType() first where that difference matters.
const Geometry& GeometryHolder::Get() const
{
    switch (m_Type)
    {
        case GeometryType::eSPHERE:
            return sphere;
        case GeometryType::eCAPSULE:
            return capsule;
        case GeometryType::eCONVEXMESH:
            return convex;
        case GeometryType::eTRIANGLEMESH:
            return mesh;
        case GeometryType::eHEIGHTFIELD:
            return heightField;
        default:
            return box;
    }
}

// Each case sets a message on failure, and the one report at the end adds the caller's name. The
// types accepted here are the ones CreateBulletShape can build, which is why the queries use its
// result without a null check.
bool ValidateGeometry(const Geometry& geometry, const char* call)
{
    const char* fault = nullptr;
    switch (geometry.getType())
    {
        case GeometryType::eBOX:
            if (!IsPositiveFinite(static_cast<const BoxGeometry&>(geometry).halfExtents))
            {
                fault = "the box's half extents must be finite and above zero";
            }
            break;
        case GeometryType::eSPHERE:
            if (!IsPositiveFinite(static_cast<const SphereGeometry&>(geometry).radius))
            {
                fault = "the sphere's radius must be finite and above zero";
            }
            break;
        case GeometryType::eCAPSULE:
        {
            const CapsuleGeometry& capsule = static_cast<const CapsuleGeometry&>(geometry);
            // A half height of zero is allowed: the capsule is then a sphere.
            if (!IsPositiveFinite(capsule.radius) || !IsFinite(capsule.halfHeight) || capsule.halfHeight < 0.0f)
            {
                fault = "the capsule's radius must be finite and above zero, its half height finite and not negative";
            }
            break;
        }
        case GeometryType::eCONVEXMESH:
        {
            const ConvexMeshGeometry& convex = static_cast<const ConvexMeshGeometry&>(geometry);
            // The mesh pointer is tested here so that later code can dereference it freely.
            if (convex.convexMesh == nullptr || !IsPositiveFinite(convex.scale))
            {
                fault = "the convex mesh geometry needs a mesh and a finite scale above zero";
            }
            break;
        }
        case GeometryType::eTRIANGLEMESH:
        {
            const TriangleMeshGeometry& mesh = static_cast<const TriangleMeshGeometry&>(geometry);
            if (mesh.triangleMesh == nullptr || !IsPositiveFinite(mesh.scale))
            {
                fault = "the triangle mesh geometry needs a mesh and a finite scale above zero";
            }
            break;
        }
        case GeometryType::eHEIGHTFIELD:
        {
            const HeightFieldGeometry& field = static_cast<const HeightFieldGeometry&>(geometry);
            if (field.heightField == nullptr || !IsPositiveFinite(field.heightScale) ||
                !IsPositiveFinite(field.rowScale) || !IsPositiveFinite(field.columnScale))
            {
                fault = "the height field geometry needs a height field and finite scales above zero";
            }
            break;
        }
        default:
            fault = "the geometry type is unknown";
            break;
    }
    if (fault != nullptr)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "%s: %s.", call, fault);
        return false;
    }
    return true;
}

btCollisionShape* CreateBulletBoxIn(const BoxGeometry& geometry, void* storage)
{
    // Stops the build if Bullet's box ever outgrows the storage that callers set aside.
    static_assert(sizeof(btBoxShape) <= kInlineBoxBytes && alignof(btBoxShape) <= 16);
    btBoxShape* box = new (storage) btBoxShape(ToBullet(geometry.halfExtents));
    // The same margin as in CreateBulletShape, so a box behaves alike whichever way it was made.
    // Bullet takes the margin out of the inner box, leaving the outer size unchanged.
    box->setMargin(BoxMargin(geometry.halfExtents));
    return box;
}

// Expects a geometry that passed ValidateGeometry. Boxes, spheres, capsules and hulls are
// self-contained, whereas the other two borrow data from their mesh object.
btCollisionShape* CreateBulletShape(const Geometry& geometry)
{
    switch (geometry.getType())
    {
        case GeometryType::eBOX:
        {
            const Vector3f& h = static_cast<const BoxGeometry&>(geometry).halfExtents;
            btBoxShape* box = new btBoxShape(ToBullet(h));
            box->setMargin(BoxMargin(h));
            return box;
        }
        case GeometryType::eSPHERE:
            return new btSphereShape(static_cast<const SphereGeometry&>(geometry).radius);
        case GeometryType::eCAPSULE:
        {
            const CapsuleGeometry& capsule = static_cast<const CapsuleGeometry&>(geometry);
            // The capsule lies along x. Bullet's height is the distance between the centres of the
            // caps: radius 0.5 and half height 1 give a height of 2 and a total length of 3.
            return new btCapsuleShapeX(capsule.radius, 2.0f * capsule.halfHeight);
        }
        case GeometryType::eCONVEXMESH:
        {
            const ConvexMeshGeometry& convex = static_cast<const ConvexMeshGeometry&>(geometry);
            const ConvexMesh& mesh = *convex.convexMesh;
            KitVector<btVector3> scaled;
            for (uint32_t i = 0; i < mesh.getNbVertices(); ++i)
            {
                // The scale goes into the points before the hull is shrunk, so the margin keeps
                // one thickness on all axes even under an uneven scale.
                scaled.push_back(ToBullet(mesh.getVertices()[i]) * ToBullet(convex.scale));
            }
            const Bounds3 bounds = mesh.getLocalBounds();
            const Vector3f size = bounds.maximum - bounds.minimum;
            // This is a full width, not a half, so the factor 0.1 below matches the 0.2 used for
            // boxes. A hull 0.2 wide asks for 0.02; one 1 wide asks for 0.04.
            const float smallest =
                std::min({size.x * convex.scale.x, size.y * convex.scale.y, size.z * convex.scale.z});
            // Bullet rounds a hull by its margin: the faces move in by as much, so the surface stays
            // where the hull's points put it.
            btConvexHullComputer shrunk;
            // The last argument limits the shrink to a quarter of the distance from the hull's
            // centre to its nearest face. If that distance is 0.08, a request for 0.04 becomes
            // 0.02. The return value is the amount really used, so that, not the request, has to
            // become the margin.
            const btScalar shrink = shrunk.compute(&scaled[0].x(), sizeof(btVector3), static_cast<int>(scaled.size()),
                                                   std::min(kMaxShapeMargin, 0.1f * smallest), 0.25f);
            btConvexHullShape* hull = new btConvexHullShape();
            // If shrinking fails or leaves too few corners, the full-size points are used with no
            // margin, which keeps the surface in the same place.
            if (shrink > 0 && shrunk.vertices.size() >= 4)
            {
                for (int i = 0; i < shrunk.vertices.size(); ++i)
                {
                    // False puts off updating the bounds, which would otherwise be redone for each
                    // point.
                    hull->addPoint(shrunk.vertices[i], false);
                }
                hull->setMargin(shrink);
            }
            else
            {
                for (const btVector3& point : scaled)
                {
                    hull->addPoint(point, false);
                }
                hull->setMargin(0.0f);
            }
            // Needed after the deferred updates above, and placed after setMargin because the
            // cached bounds include the margin.
            hull->recalcLocalAabb();
            return hull;
        }
        case GeometryType::eTRIANGLEMESH:
        {
            const TriangleMeshGeometry& mesh = static_cast<const TriangleMeshGeometry&>(geometry);
            // Only a thin wrapper with its own scale is created; deleting it leaves the mesh's
            // shared tree alone.
            return new btScaledBvhTriangleMeshShape(static_cast<TriangleMeshImpl*>(mesh.triangleMesh)->GetBvh(),
                                                    ToBullet(mesh.scale));
        }
        case GeometryType::eHEIGHTFIELD:
            return new HeightFieldShape(static_cast<const HeightFieldGeometry&>(geometry));
        default:
            return nullptr;
    }
}

bool RayTestShape(const btVector3& from, const btVector3& to, btCollisionObject* object, const btCollisionShape* shape,
                  const btTransform& shapePose, ShapeRayHit& hit)
{
    // Must happen before the trace, since the callback compares each hit with the fraction stored
    // here. It also clears a result left from an earlier call.
    hit = ShapeRayHit();
    SingleShapeRayCallback callback(shapePose, hit);
    // Bullet takes the ends of the ray as transforms, though just their origins matter.
    btTransform fromPose(btQuaternion::getIdentity(), from);
    btTransform toPose(btQuaternion::getIdentity(), to);
    btCollisionWorld::rayTestSingle(fromPose, toPose, object, shape, shapePose, callback);
    return hit.fraction < 1.0f || callback.m_collisionObject != nullptr;
}

// Expects the point in world space and the triangle index as Bullet numbers it, before remapping.
void DescribeMeshHit(const Geometry& geometry, const btTransform& pose, int triangleIndex, const btVector3& point,
                     RaycastHit& hit)
{
    hit.faceIndex = 0;
    hit.u = 0.0f;
    hit.v = 0.0f;
    // The type is tested as well as the index because Bullet numbers terrain triangles too. Hits
    // on other geometry keep the zeros set above.
    if (geometry.getType() != GeometryType::eTRIANGLEMESH || triangleIndex < 0)
    {
        return;
    }
    const TriangleMeshGeometry& meshGeometry = static_cast<const TriangleMeshGeometry&>(geometry);
    const TriangleMesh& mesh = *meshGeometry.triangleMesh;
    if (static_cast<uint32_t>(triangleIndex) >= mesh.getNbTriangles())
    {
        return;
    }
    hit.faceIndex = mesh.getTrianglesRemap()[triangleIndex];
    const uint32_t* index = mesh.getTriangles() + size_t(triangleIndex) * 3;
    const btVector3 scale = ToBullet(meshGeometry.scale);
    // Scale first, then pose, as the Bullet shape does, so the corners are in the same world space
    // as the point.
    const btVector3 a = pose * (ToBullet(mesh.getVertices()[index[0]]) * scale);
    const btVector3 b = pose * (ToBullet(mesh.getVertices()[index[1]]) * scale);
    const btVector3 c = pose * (ToBullet(mesh.getVertices()[index[2]]) * scale);
    // Point = (1 - u - v) a + u b + v c, solved in the triangle's plane.
    const btVector3 e1 = b - a;
    const btVector3 e2 = c - a;
    // Only dot products with the two edges are used below, so a small offset of the point from the
    // plane drops out.
    const btVector3 d = point - a;
    const float d11 = e1.dot(e1);
    const float d12 = e1.dot(e2);
    const float d22 = e2.dot(e2);
    const float dp1 = d.dot(e1);
    const float dp2 = d.dot(e2);
    // This equals the squared length of e1 x e2 and is zero for a collapsed triangle, where u and
    // v stay 0. With a = (0,0,0), b = (2,0,0), c = (0,4,0) and the point (1,1,0), it is 4 * 16 - 0
    // = 64, u = 16 * 2 / 64 = 0.5 and v = 4 * 4 / 64 = 0.25.
    const float denominator = d11 * d22 - d12 * d12;
    if (denominator > 0.0f)
    {
        hit.u = (d22 * dp1 - d12 * dp2) / denominator;
        hit.v = (d11 * dp2 - d12 * dp1) / denominator;
    }
}

// Reports the nearest hit alone, so it returns 0 or 1 however large maxHits is. The direction must
// have length 1, because the distance is derived from maxDist.
uint32_t RaycastGeometry(const Vector3f& origin, const Vector3f& unitDir, const Geometry& geometry,
                         const Transform& pose, float maxDist, HitFlags hitFlags, uint32_t maxHits, RaycastHit* rayHits)
{
    if (maxHits == 0 || rayHits == nullptr || !IsFinite(origin) || !IsFinite(unitDir) || !IsFinite(maxDist) ||
        maxDist < 0.0f || !IsValidPose(pose))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "GeometryQuery::raycast: the ray, pose or hit buffer is not valid.");
        return 0;
    }
    if (!ValidateGeometry(geometry, "GeometryQuery::raycast"))
    {
        return 0;
    }
    // Created after the early returns, so the single delete at the end is enough.
    btCollisionShape* shape = CreateBulletShape(geometry);
    btCollisionObject object;
    object.setCollisionShape(shape);
    const btTransform shapePose = ToBullet(pose);
    object.setWorldTransform(shapePose);
    const btVector3 from = ToBullet(origin);
    const btVector3 to = from + ToBullet(unitDir) * maxDist;
    ShapeRayHit shapeHit;
    uint32_t count = 0;
    if (RayTestShape(from, to, &object, shape, shapePose, shapeHit))
    {
        RaycastHit& hit = rayHits[0];
        hit = RaycastHit();
        const btVector3 point = from.lerp(to, shapeHit.fraction);
        hit.position = FromBullet(point);
        // Normalizing a vector of almost no length would divide by nearly zero, so such a normal
        // is reported as zero.
        hit.normal = FromBullet(shapeHit.normal.fuzzyZero() ? btVector3(0, 0, 0) : shapeHit.normal.normalized());
        // The fraction runs along the whole segment: 0.2 with a maxDist of 50 is a distance of 10.
        hit.distance = shapeHit.fraction * maxDist;
        // Position, normal and distance are filled in regardless; the flags keep those of the four
        // listed that the caller asked for.
        hit.flags = hitFlags & (HitFlag::ePOSITION | HitFlag::eDISTANCE | HitFlag::eNORMAL | HitFlag::eUV);
        DescribeMeshHit(geometry, shapePose, shapeHit.triangleIndex, point, hit);
        count = 1;
    }
    delete shape;
    return count;
}

// Bad input gives EmptyBounds() after a report, not a box at the origin.
Bounds3 GetGeometryWorldBounds(const Geometry& geometry, const Transform& pose, float inflation)
{
    if (!IsValidPose(pose) || !IsFinite(inflation) || inflation < 0.0f)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "GeometryQuery::getWorldBounds: the pose or the inflation is not valid.");
        return EmptyBounds();
    }
    if (!ValidateGeometry(geometry, "GeometryQuery::getWorldBounds"))
    {
        return EmptyBounds();
    }
    btCollisionShape* shape = CreateBulletShape(geometry);
    btVector3 minimum;
    btVector3 maximum;
    // Bullet writes the box into the two local vectors, so the shape can be deleted before they
    // are inflated.
    shape->getAabb(ToBullet(pose), minimum, maximum);
    delete shape;
    return InflateBounds(minimum, maximum, inflation);
}
} // namespace Detail
} // namespace VorlaPhys

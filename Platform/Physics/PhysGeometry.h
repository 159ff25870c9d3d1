#pragma once

// Kit geometry over Bullet: the mesh objects, a holder for any geometry, the checks of sizes and
// the Bullet shape made for each geometry.
#include "Platform/Physics/PhysCommon.h"

class btBvhTriangleMeshShape;
class btCollisionShape;
class btTriangleIndexVertexArray;

namespace VorlaPhys
{
namespace Detail
{
// Meshes are shared by the shapes made from them and freed with the last user.
class RefCounted
{
public:
    void AddRef() { ++m_RefCount; }

    void Unref()
    {
        if (--m_RefCount == 0)
        {
            Destroy();
        }
    }

protected:
    virtual ~RefCounted() = default;
    virtual void Destroy() = 0;

private:
    int m_RefCount = 1;
};

class ConvexMeshImpl final : public ConvexMesh, public RefCounted, public KitObject
{
public:
    explicit ConvexMeshImpl(KitVector<Vector3f> vertices);

    void release() override { Unref(); }

    uint32_t getNbVertices() const override { return static_cast<uint32_t>(m_Vertices.size()); }

    const Vector3f* getVertices() const override { return m_Vertices.data(); }

    Bounds3 getLocalBounds() const override { return m_Bounds; }

protected:
    void Destroy() override { delete this; }

private:
    KitVector<Vector3f> m_Vertices;
    Bounds3 m_Bounds;
};

class TriangleMeshImpl final : public TriangleMesh, public RefCounted, public KitObject
{
public:
    TriangleMeshImpl(KitVector<Vector3f> vertices, KitVector<uint32_t> triangles, KitVector<uint32_t> remap);
    ~TriangleMeshImpl() override;

    void release() override { Unref(); }

    uint32_t getNbVertices() const override { return static_cast<uint32_t>(m_Vertices.size()); }

    const Vector3f* getVertices() const override { return m_Vertices.data(); }

    uint32_t getNbTriangles() const override { return static_cast<uint32_t>(m_Triangles.size() / 3); }

    const uint32_t* getTriangles() const override { return m_Triangles.data(); }

    const uint32_t* getTrianglesRemap() const override { return m_Remap.data(); }

    Bounds3 getLocalBounds() const override { return m_Bounds; }

    btBvhTriangleMeshShape* GetBvh() const { return m_Bvh; }

protected:
    void Destroy() override { delete this; }

private:
    KitVector<Vector3f> m_Vertices;
    KitVector<uint32_t> m_Triangles;
    KitVector<uint32_t> m_Remap;
    Bounds3 m_Bounds;
    btTriangleIndexVertexArray* m_Array = nullptr;
    btBvhTriangleMeshShape* m_Bvh = nullptr;
};

// The samples and, for Bullet, the heights column by column.
class HeightFieldImpl final : public HeightField, public RefCounted, public KitObject
{
public:
    HeightFieldImpl(const HeightFieldDesc& desc, KitVector<HeightFieldSample> samples);

    void release() override { Unref(); }

    uint32_t getNbRows() const override { return m_Rows; }

    uint32_t getNbColumns() const override { return m_Columns; }

    HeightFieldSample getSample(uint32_t row, uint32_t column) const override;

    float getThickness() const override { return m_Thickness; }

    float getConvexEdgeThreshold() const override { return m_ConvexEdgeThreshold; }

    const int16_t* Heights() const { return m_Heights.data(); }

    int16_t MinHeight() const { return m_MinHeight; }

    int16_t MaxHeight() const { return m_MaxHeight; }

protected:
    void Destroy() override { delete this; }

private:
    uint32_t m_Rows;
    uint32_t m_Columns;
    float m_Thickness;
    float m_ConvexEdgeThreshold;
    KitVector<HeightFieldSample> m_Samples;
    KitVector<int16_t> m_Heights;
    int16_t m_MinHeight = 0;
    int16_t m_MaxHeight = 0;
};

HeightField* CreateHeightField(const HeightFieldDesc& desc);

// Null (after a report naming `call`) when the points make no hull or no triangle survives.
ConvexMesh* CreateConvexMesh(const ConvexMeshDesc& desc);
TriangleMesh* CreateTriangleMesh(const TriangleMeshDesc& desc);

// A copy of any geometry; it holds a reference on its mesh.
class GeometryHolder
{
public:
    GeometryHolder() = default;
    ~GeometryHolder();
    GeometryHolder(const GeometryHolder&) = delete;
    GeometryHolder& operator=(const GeometryHolder&) = delete;

    void Store(const Geometry& geometry);

    GeometryType::Enum GetType() const { return m_Type; }

    const Geometry& Get() const;

    BoxGeometry box;
    SphereGeometry sphere;
    CapsuleGeometry capsule;
    ConvexMeshGeometry convex;
    TriangleMeshGeometry mesh;
    HeightFieldGeometry heightField;

private:
    void DropMesh();

    GeometryType::Enum m_Type = GeometryType::eINVALID;
};

// False (after a code-4 report naming `call`) for unknown types, missing meshes and sizes that are
// not finite or not positive.
bool ValidateGeometry(const Geometry& geometry, const char* call);
// A new Bullet shape for a valid geometry; the caller deletes it.
btCollisionShape* CreateBulletShape(const Geometry& geometry);
// The Bullet box of `geometry` built in `storage` (kInlineBoxBytes, 16-byte aligned); the caller
// runs its destructor.
btCollisionShape* CreateBulletBoxIn(const BoxGeometry& geometry, void* storage);
constexpr size_t kInlineBoxBytes = 128;
// The triangle index a ray hit on `geometry` reports, and the hit's barycentric coordinates.
void DescribeMeshHit(const Geometry& geometry, const btTransform& pose, int triangleIndex, const btVector3& point,
                     RaycastHit& hit);

uint32_t RaycastGeometry(const Vector3f& origin, const Vector3f& unitDir, const Geometry& geometry,
                         const Transform& pose, float maxDist, HitFlags hitFlags, uint32_t maxHits,
                         RaycastHit* rayHits);
Bounds3 GetGeometryWorldBounds(const Geometry& geometry, const Transform& pose, float inflation);
} // namespace Detail
} // namespace VorlaPhys

class btCollisionObject;

namespace VorlaPhys
{
namespace Detail
{
struct ShapeRayHit
{
    float fraction = 1.0f;
    btVector3 normal{0, 0, 0};
    // The mesh's internal triangle, -1 for other shapes.
    int triangleIndex = -1;
};

// The first hit of the segment from `from` to `to` on one Bullet shape at `shapePose`.
bool RayTestShape(const btVector3& from, const btVector3& to, btCollisionObject* object, const btCollisionShape* shape,
                  const btTransform& shapePose, ShapeRayHit& hit);
} // namespace Detail
} // namespace VorlaPhys

// The mesh collider over the installed kit: shared and private kit meshes by scale, the trigger and
// body rules with their messages, mesh changes and deletion, and ray hits naming mesh triangles.
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Physics3D/Components/MeshCollider.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/PhysicsModule.h"
#include "Runtime/Physics3D/tests/PhysicsTestSupport.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/SubMesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Checks how a mesh collider turns a mesh into a kit shape and when it gives that shape up. The
// fixture makes one small mesh named "Ramp"; the tests hang colliders on it through
// AddMeshCollider and then look at the kit shape and the logged messages. The mesh is shared state
// with a fixed order of tear-down: the objects go first, then the mesh, then the physics module. A
// test that deletes the mesh itself must set the pointer to null.
class MeshColliderTest : public PhysicsSceneTest
{
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        CreatePhysicsModule();
        m_Mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
        m_Mesh->SetName("Ramp");
        // Two triangles of a unit square in the xy plane; a fifth vertex behind it gives the convex
        // hull its depth.
        const Vector3f corners[] = {
            {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, 0.5f}};
        m_Mesh->SetVertices(corners, 5);
        const uint16_t triangles[] = {0, 2, 1, 1, 2, 3};
        // The two triangles share the edge from vertex 1 to vertex 2, the diagonal x + y = 0.
        // Triangle 0 covers the side with x + y below zero and triangle 1 the other side, which
        // the ray test relies on. The fifth vertex belongs to neither triangle.
        m_Mesh->SetIndices(triangles, 6, 0, kMeshTopologyTriangles, kSetIndices16Bit);
    }

    void TearDown() override
    {
        DestroyObjects();
        if (m_Mesh != nullptr)
        {
            DeleteObjectNow(m_Mesh);
        }
        DestroyPhysicsModule();
        PhysicsSceneTest::TearDown();
    }

    MeshCollider& AddMeshCollider(Vorla::GameObject& object, bool convex = false)
    {
        auto& collider = Add<MeshCollider>(object, "MeshCollider");
        // The convex choice comes before the mesh, so the collider already knows which kind of
        // shape to make when the mesh arrives.
        collider.SetConvex(convex);
        collider.SetMesh(PPtr<Mesh>(m_Mesh->GetInstanceID()));
        return collider;
    }

    static VorlaPhys::TriangleMeshGeometry TriangleGeometry(const MeshCollider& collider)
    {
        VorlaPhys::TriangleMeshGeometry geometry;
        // A failed check here is recorded but does not stop the test; the caller then gets a
        // default geometry. The null test comes first, so a collider without a shape is not
        // dereferenced.
        EXPECT_TRUE(collider.GetShape() != nullptr && collider.GetShape()->getTriangleMeshGeometry(geometry));
        return geometry;
    }

    Mesh* m_Mesh = nullptr;
};
} // namespace

TEST_F(MeshColliderTest, APlainScaleSharesTheMeshsKitMeshAndOthersCookTheirOwn)
{
    struct Case
    {
        const char* name;
        Vector3f scale;
        Quaternionf parentRotation;
        Vector3f parentScale;
        bool shared;
        Vector3f geometryScale;
    };

    // Half a radian about z, so the parent's stretch runs along axes that are not the world's.
    const Quaternionf tilted = EulerToQuaternion(Vector3f(0, 0, 0.5f));
    const Case cases[] = {
        {"uniform", {2, 2, 2}, Quaternionf::identity(), {1, 1, 1}, true, {2, 2, 2}},
        {"axis-aligned", {1, 3, 2}, Quaternionf::identity(), {1, 1, 1}, true, {1, 3, 2}},
        {"mirrored", {-1, 1, 1}, Quaternionf::identity(), {1, 1, 1}, false, {1, 1, 1}},
        {"sheared", {1, 1, 1}, tilted, {3, 1, 1}, false, {1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vorla::GameObject& parent = MakeObject(Vector3f(0, 0, 0));
        TransformOf(*parent.GetTransform()).SetLocalScale(c.parentScale);
        TransformOf(*parent.GetTransform()).SetLocalRotation(c.parentRotation);
        Vorla::GameObject& object = MakeObject(Vector3f(0, 0, 0), &TransformOf(*parent.GetTransform()));
        // The child undoes its parent's turn, so in the sheared case its world rotation is the
        // identity while the parent's (3, 1, 1) still acts along tilted axes. No scale per axis
        // can express that, so the collider needs a mesh of its own.
        TransformOf(*object.GetTransform()).SetLocalRotation(Conjugate(c.parentRotation));
        TransformOf(*object.GetTransform()).SetLocalScale(c.scale);
        MeshCollider& collider = AddMeshCollider(object);
        const VorlaPhys::TriangleMeshGeometry geometry = TriangleGeometry(collider);
        EXPECT_EQ(collider.UsesSharedKitMesh(), c.shared);
        EXPECT_EQ(geometry.triangleMesh == m_Mesh->GetCollisionTriangleMesh(), c.shared);
        // A shared mesh carries the scale in the geometry, such as (1, 3, 2). In the private cases
        // the geometry scale is expected to be (1, 1, 1), so the scale must already be in the
        // cooked vertices.
        ExpectNear(geometry.scale, c.geometryScale, 1e-4f);
    }
}

TEST_F(MeshColliderTest, TriggersStayConvexAndConcaveShapesNeedAStaticOrKinematicBody)
{
    ReportRecorder reports;
    Vorla::GameObject& zone = MakeObject(Vector3f(0, 0, 0));
    MeshCollider& convex = AddMeshCollider(zone, true);
    convex.SetIsTrigger(true);
    EXPECT_TRUE(convex.GetIsTrigger());
    ASSERT_NE(convex.GetShape(), nullptr);
    EXPECT_EQ(convex.GetShape()->getGeometryType(), VorlaPhys::GeometryType::eCONVEXMESH);
    convex.SetConvex(false);
    EXPECT_TRUE(convex.GetConvex()) << "a trigger stays convex";
    Vorla::GameObject& wall = MakeObject(Vector3f(5, 0, 0));
    MeshCollider& concave = AddMeshCollider(wall);
    concave.SetIsTrigger(true);
    EXPECT_FALSE(concave.GetIsTrigger());
    // One report comes from each refusal above: making the convex trigger concave, and making the
    // concave collider a trigger. Neither changes the collider.
    EXPECT_EQ(reports.Count("Triggers on concave MeshColliders are not supported", kReportError), 2u);

    Vorla::GameObject& moving = MakeObject(Vector3f(0, 5, 0));
    Rigidbody& body = Add<Rigidbody>(moving, "Rigidbody");
    MeshCollider& onBody = AddMeshCollider(moving);
    EXPECT_EQ(onBody.GetShape(), nullptr);
    const std::string message =
        "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported in Vorla 5.\nIf you want to use a "
        "non-convex mesh either make the Rigidbody kinematic or remove the Rigidbody component. Scene hierarchy path "
        "\"body\", Mesh asset path \"\" Mesh name \"Ramp\"";
    // Two steps are run so that a message repeated at each step would be counted twice and fail
    // the check below.
    m_Manager->FixedStep(0.02f);
    m_Manager->FixedStep(0.02f);
    EXPECT_EQ(reports.Count(message, kReportError), 1u);
    // Switching the body between kinematic and dynamic must bring the shape and take it away by
    // itself; the collider is not touched in between.
    body.SetIsKinematic(true);
    ASSERT_NE(onBody.GetShape(), nullptr);
    EXPECT_EQ(onBody.GetShape()->getActor(), body.GetActor());
    body.SetIsKinematic(false);
    EXPECT_EQ(onBody.GetShape(), nullptr);
    onBody.SetConvex(true);
    EXPECT_NE(onBody.GetShape(), nullptr) << "a convex shape may move";
}

TEST_F(MeshColliderTest, TheSameMeshKeepsTheShapeAndADeletedMeshTakesItAway)
{
    Vorla::GameObject& object = MakeObject(Vector3f(0, 0, 0));
    MeshCollider& collider = AddMeshCollider(object);
    const VorlaPhys::Shape* shape = collider.GetShape();
    ASSERT_NE(shape, nullptr);
    const VorlaPhys::RigidActor* actor = shape->getActor();
    collider.SetMesh(PPtr<Mesh>(m_Mesh->GetInstanceID()));
    EXPECT_EQ(collider.GetShape(), shape);
    EXPECT_EQ(collider.GetShape()->getActor(), actor);

    EXPECT_EQ(GetIPhysics()->GetMeshColliderMesh(&collider), m_Mesh->GetInstanceID());
    DeleteObjectNow(m_Mesh);
    // TearDown deletes a mesh that is not null, so the pointer must be cleared after this
    // deletion.
    m_Mesh = nullptr;
    EXPECT_EQ(collider.GetShape(), nullptr);
    collider.SetMesh(PPtr<Mesh>());
    EXPECT_EQ(collider.GetShape(), nullptr) << "no mesh, no shape and no message";
}

TEST_F(MeshColliderTest, AZeroScaleAxisWarnsAndKeepsTheShape)
{
    Vorla::GameObject& object = MakeObject(Vector3f(0, 0, 0));
    MeshCollider& collider = AddMeshCollider(object);
    ASSERT_NE(collider.GetShape(), nullptr);
    ReportRecorder reports;
    TransformOf(*object.GetTransform()).SetLocalScale(Vector3f(1, 0, 1));
    EXPECT_EQ(reports.Count("Setting scale failed, ignoring request. Please check all scaling axes are non-zero.",
                            kReportWarning),
              1u);
    ASSERT_NE(collider.GetShape(), nullptr);
    // The Transform now holds the zero, but the kit geometry keeps the last usable scale.
    ExpectNear(TriangleGeometry(collider).scale, Vector3f(1, 1, 1));
    // A mirrored scale moves the collider to a private mesh, and the positive scale that follows
    // must bring it back to the shared one with (1, 2, 1) in the geometry.
    TransformOf(*object.GetTransform()).SetLocalScale(Vector3f(-1, 2, 1));
    EXPECT_FALSE(collider.UsesSharedKitMesh());
    TransformOf(*object.GetTransform()).SetLocalScale(Vector3f(1, 2, 1));
    EXPECT_TRUE(collider.UsesSharedKitMesh()) << "the private mesh is replaced and released";
    ExpectNear(TriangleGeometry(collider).scale, Vector3f(1, 2, 1));
}

TEST_F(MeshColliderTest, ARayOnTheMeshNamesTheSourceTriangle)
{
    Vorla::GameObject& object = MakeObject(Vector3f(0, 0, 5));
    MeshCollider& collider = AddMeshCollider(object);
    for (const auto& [x, triangle] : {std::pair{-0.3f, 0}, std::pair{0.3f, 1}})
    {
        RaycastHit hit;
        // For x = -0.3 the ray starts at y = -0.3, where x + y = -0.6 lies in triangle 0; for x =
        // 0.3 it starts at y = 0.3, in triangle 1. Both run along z from 0 to the mesh at 5.
        ASSERT_TRUE(m_Manager->Raycast(Vector3f(x, -0.3f * (x < 0 ? 1.0f : -1.0f), 0), Vector3f(0, 0, 1), hit,
                                       0xFFFFFFFFu, 100.0f));
        EXPECT_EQ(hit.collider, &collider);
        EXPECT_EQ(hit.faceID, triangle);
        EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
    }
}

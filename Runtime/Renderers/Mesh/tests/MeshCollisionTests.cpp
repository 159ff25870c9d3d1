/*
 * Drives mesh collision data against a fake physics module and compares the exact calls that reach
 * it. The fake logs calls as text and numbers its handles, so a test can tell which result was
 * kept, reused or released. Collision meshes arrive here by three routes: AfterRead acting on the
 * usage flags, a getter on first demand, and baked arrays met while a record is read. The module
 * is installed through a global, so tests declare it before their meshes, which then die while it
 * can still log their releases.
 */
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Modules/IPhysics.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Mesh/tests/MeshDeviceTestSupport.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace
{
// Records every call and hands out distinct opaque handles; answers null while `refuse` is set.
class CollisionTestPhysics : public IPhysics
{
public:
    void* CreateCollisionMesh(Mesh& mesh, int32_t kind, const Matrix4x4f& transform, uint32_t flags) override
    {
        // The tests expect kind 0 for the triangle mesh and kind 1 for the convex one, so an
        // untransformed convex request without flags logs "Create 1 identity 0".
        calls.push_back("Create " + std::to_string(kind) + (transform.IsIdentity() ? " identity " : " moved ") +
                        std::to_string(flags));
        // Compared by address only; the fake neither owns the mesh nor reads through it.
        lastMesh = &mesh;
        // A refusal skips Handle(), so it is logged but uses up no number: after a refused first
        // call the next handle is still named 1.
        return refuse ? nullptr : Handle();
    }

    void* CreateCollisionMeshFromBakedData(bool convex, const void*, size_t byteCount) override
    {
        calls.push_back("Baked " + std::to_string(convex) + " " + std::to_string(byteCount));
        return Handle();
    }

    void ReleaseTriangleMesh(void* mesh) override { calls.push_back("ReleaseTriangle " + Name(mesh)); }

    void ReleaseConvexMesh(void* mesh) override { calls.push_back("ReleaseConvex " + Name(mesh)); }

    std::string Name(void* handle) const
    {
        // The distance from base plus one, so the first handle reads as 1. The subtraction is
        // defined only within one array, so the handle must come from this object.
        return std::to_string(static_cast<const char*>(handle) - static_cast<const char*>(base) + 1);
    }

    std::vector<std::string> calls;
    const Mesh* lastMesh = nullptr;
    bool refuse = false;

private:
    // Created and baked meshes share this counter, so the numbers follow creation order whatever
    // the kind. One char per handle leaves room for 16 of them in storage.
    void* Handle() { return static_cast<char*>(base) + (next++); }

    char storage[16] = {};
    // Points into the object itself, so a copy would go on handing out the source's addresses.
    void* base = storage;
    int next = 0;
};

// Installs the test physics module for the scope.
class ScopedCollisionTestPhysics
{
public:
    ScopedCollisionTestPhysics() { SetIPhysics(&physics); }

    // Puts back null, not whatever was installed before, so these scopes must not be nested.
    ~ScopedCollisionTestPhysics() { SetIPhysics(nullptr); }

    CollisionTestPhysics physics;
};
} // namespace

using MeshCollision = MeshDeviceTest;

TEST_F(MeshCollision, AfterReadBuildsWhatTheUsageFlagsAskFor)
{
    ScopedCollisionTestPhysics module;

    struct Case
    {
        int32_t flags;
        std::vector<std::string> calls;
    };

    // Bit 4 asks for the triangle mesh and bit 2 for the convex one; 6 is both, with the triangle
    // mesh built first.
    const Case cases[] = {
        {0, {}},
        {4, {"Create 0 identity 0"}},
        {2, {"Create 1 identity 0"}},
        {6, {"Create 0 identity 0", "Create 1 identity 0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        // The previous pass destroyed its mesh at the end of the loop body, and the releases
        // logged then would otherwise precede this case's calls.
        module.physics.calls.clear();
        MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(3);
        mesh->SetMeshUsageFlags(c.flags);
        mesh->AfterRead();
        EXPECT_EQ(module.physics.calls, c.calls);
        EXPECT_EQ(mesh->GetCollisionData().GetExistingTriangleMesh() != nullptr, (c.flags & 4) != 0);
        EXPECT_EQ(mesh->GetCollisionData().GetExistingConvexMesh() != nullptr, (c.flags & 2) != 0);
        // Built already: asked again it is not built twice.
        module.physics.calls.clear();
        mesh->AfterRead();
        EXPECT_TRUE(module.physics.calls.empty());
    }
}

TEST_F(MeshCollision, BuildsOnDemandAndAsksAgainAfterANullAnswer)
{
    ScopedCollisionTestPhysics module;
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(3);
    module.physics.refuse = true;
    // The null answer must not be remembered as a result; the next request has to reach the module
    // again.
    EXPECT_EQ(mesh->GetCollisionConvexMesh(), nullptr);
    module.physics.refuse = false;
    void* convex = mesh->GetCollisionConvexMesh();
    EXPECT_NE(convex, nullptr);
    EXPECT_EQ(mesh->GetCollisionConvexMesh(), convex);
    void* triangles = mesh->GetCollisionTriangleMesh();
    EXPECT_NE(triangles, nullptr);
    // Four convex and triangle requests give three calls: the refused one, the one that succeeded,
    // and the triangle mesh. The repeated convex request was served from the stored handle.
    EXPECT_EQ(module.physics.calls,
              (std::vector<std::string>{"Create 1 identity 0", "Create 1 identity 0", "Create 0 identity 0"}));
    EXPECT_EQ(module.physics.lastMesh, mesh.get());

    // Destroying the mesh releases the triangle mesh, then the convex one.
    module.physics.calls.clear();
    mesh.reset();
    EXPECT_EQ(module.physics.calls, (std::vector<std::string>{"ReleaseTriangle 2", "ReleaseConvex 1"}));
}

TEST_F(MeshCollision, ChangesMarkOnlyAnExistingCollisionMesh)
{
    ScopedCollisionTestPhysics module;
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(3);
    std::vector<Vector3f> positions(3, Vector3f(1, 2, 3));
    mesh->SetVertices(positions.data(), 3);
    EXPECT_FALSE(mesh->GetCollisionData().HasChanged()) << "nothing built yet";

    // The change flag needs something built to apply to, so the triangle mesh is made before the
    // indices are replaced.
    mesh->GetCollisionTriangleMesh();
    const uint16_t triangle[] = {2, 1, 0};
    mesh->SetTriangles(triangle, 3, 0, kMeshTopologyTriangles);
    EXPECT_TRUE(mesh->GetCollisionData().HasChanged());

    MeshCollisionData& data = mesh->GetCollisionData();
    data.Clear();
    EXPECT_EQ(data.GetExistingTriangleMesh(), nullptr);
    EXPECT_EQ(data.GetExistingConvexMesh(), nullptr);
    // Being the last call logged, this also shows that no convex release follows when no convex
    // mesh was built.
    EXPECT_EQ(module.physics.calls.back(), "ReleaseTriangle 1");
}

TEST_F(MeshCollision, WithoutAPhysicsModuleNothingIsBuilt)
{
    ASSERT_EQ(GetIPhysics(), nullptr);
    MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(3);
    mesh->SetMeshUsageFlags(6);
    mesh->AfterRead();
    EXPECT_EQ(mesh->GetCollisionTriangleMesh(), nullptr);
    EXPECT_EQ(mesh->GetCollisionConvexMesh(), nullptr);
    // With no collision mesh present there is nothing to go stale, so even an explicit mark is
    // ignored.
    mesh->GetCollisionData().MarkChanged();
    EXPECT_FALSE(mesh->GetCollisionData().HasChanged());
}

TEST_F(MeshCollision, BakedArraysReadBecomeTheCollisionMeshes)
{
    MeshObjectPtr<Mesh> source = MakeTriangleMesh(3);
    const std::vector<uint8_t> written = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source->Transfer(t); });
    // Written empty: the record ends with the two arrays' zero counts.
    ASSERT_GE(written.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(written.end() - 8, written.end()), std::vector<uint8_t>(8, 0));
    std::vector<uint8_t> baked(written.begin(), written.end() - 8);
    // Two byte arrays, each a four-byte little-endian count, its bytes, and zeros up to a multiple
    // of four: 3 bytes plus 1 of padding, then 5 plus 3. The convex data comes first, hence "Baked
    // 1 3" before "Baked 0 5".
    const uint8_t arrays[] = {3, 0, 0, 0, 1, 2, 3, 0, 5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0};
    baked.insert(baked.end(), std::begin(arrays), std::end(arrays));
    TypeTree tree;
    GenerateTypeTree(*source, "Mesh", tree, 0);

    // Both readers get the same bytes; the checked one also needs the type tree describing them.
    for (bool checked : {false, true})
    {
        SCOPED_TRACE(checked ? "checked read" : "binary read");
        ScopedCollisionTestPhysics module;
        MeshObjectPtr<Mesh> mesh = MakeTriangleMesh(3);
        mesh->SetMeshUsageFlags(6);
        if (checked)
        {
            TransferTest::SafeRead(tree, baked, 0, [&](SafeReadTransfer& t) { t.TransferRoot(*mesh, "Mesh"); });
        }
        else
        {
            TransferTest::Read<BinaryReadTransfer>(baked, 0, [&](auto& t) { mesh->Transfer(t); });
        }
        EXPECT_EQ(module.physics.calls, (std::vector<std::string>{"Baked 1 3", "Baked 0 5"}));
        EXPECT_NE(mesh->GetCollisionData().GetExistingConvexMesh(), nullptr);
        EXPECT_NE(mesh->GetCollisionData().GetExistingTriangleMesh(), nullptr);
        // The usage flags ask for both, and both came baked: nothing is cooked.
        module.physics.calls.clear();
        mesh->AfterRead();
        EXPECT_TRUE(module.physics.calls.empty());
        mesh.reset();
    }

    // Without a physics module the arrays are read and dropped.
    MeshObjectPtr<Mesh> plain = MakeTriangleMesh(3);
    // The loop's module has gone out of scope by now, which leaves no physics installed.
    TransferTest::Read<BinaryReadTransfer>(baked, 0, [&](auto& t) { plain->Transfer(t); });
    EXPECT_EQ(plain->GetCollisionData().GetExistingConvexMesh(), nullptr);
    EXPECT_EQ(plain->GetVertexCount(), 3u);
}

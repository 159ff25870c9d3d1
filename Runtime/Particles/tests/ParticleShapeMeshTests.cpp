/*
 * Emits particles from a mesh shape and checks where they start and how they move. One helper
 * builds a small mesh of one or two triangles, the other binds it to a system and loads it, which
 * fills the shape's triangle list. The tests then emit a fixed number with EmitCount and look at
 * the particle arrays. Each test deletes its mesh itself, and one of them uses the deletion to see
 * the system let go of it.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/tests/ParticleTestSupport.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/SubMesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Triangles over the unit corner: (0,0,0), (1,0,0), (0,1,0) of area 0.5, and with `second` a far
// one of area 1.5 at x from 10.
Mesh& MakeShapeMesh(bool second, int32_t topology = kMeshTopologyTriangles)
{
    auto& mesh = *static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    const Vector3f positions[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {10, 0, 0}, {13, 0, 0}, {10, 1, 0}};
    mesh.SetVertices(positions, second ? 6 : 3);
    const uint16_t indices[6] = {0, 1, 2, 3, 4, 5};
    mesh.SetTriangles(indices, second ? 6 : 3, 0, topology);
    return mesh;
}

ParticleSystem& MeshShapeSystem(ParticleTestObjects& objects, Mesh& mesh, int32_t placement)
{
    ParticleSystem& system = objects.Make(false);
    // With a rate of zero, particles come only from the tests' own EmitCount calls.
    system.GetEmissionModule().rate.SetScalar(0.0f);
    ShapeModule& shape = system.GetShapeModule();
    shape.type = kShapeMesh;
    shape.placementMode = placement;
    shape.mesh = PPtr<Mesh>(mesh.GetInstanceID());
    // Loading reads the mesh into the triangle list, so it has to come after the type, placement
    // and mesh are set.
    system.AfterLoad(kAfterLoadPlain);
    return system;
}
} // namespace

TEST(ParticleMeshShape, TrianglesAreChosenByAreaLargestFirst)
{
    ParticleTestObjects objects;
    Mesh& mesh = MakeShapeMesh(true);
    ParticleSystem& system = MeshShapeSystem(objects, mesh, kPlaceOnTriangles);
    const ShapeModule& shape = system.GetShapeModule();
    ASSERT_EQ(shape.GetMeshTriangles().size(), 2u);
    // The far triangle is second in the mesh but first here, because the list is ordered by
    // falling area: 3 x 1 / 2 = 1.5 against 0.5.
    EXPECT_FLOAT_EQ(shape.GetMeshTriangles()[0].area, 1.5f);
    system.EmitCount(system.GetParticles(), 0, 1000, 0.0f, 0.02f, 0);
    const ParticleArrays& particles = system.GetParticles();
    int onLarger = 0;
    for (size_t i = 0; i < particles.GetCount(); ++i)
    {
        onLarger += particles.position[i].x >= 10.0f ? 1 : 0;
        // No normals: the direction is zero, and so the velocity.
        EXPECT_EQ(SqrMagnitude(particles.velocity[i]), 0.0f);
    }
    ASSERT_EQ(particles.GetCount(), 1000u);
    // The far triangle has 1.5 of the total area of 2, so about 750 of the 1000 particles should
    // start on it. The margin of 0.05 allows for the random choice.
    EXPECT_NEAR(onLarger / 1000.0f, 0.75f, 0.05f);
    DeleteObjectNow(&mesh);
}

TEST(ParticleMeshShape, EdgesAndVerticesStayOnTheMesh)
{
    ParticleTestObjects objects;
    Mesh& mesh = MakeShapeMesh(false);
    ParticleSystem& edges = MeshShapeSystem(objects, mesh, kPlaceOnEdges);
    edges.EmitCount(edges.GetParticles(), 0, 500, 0.0f, 0.02f, 0);
    int onFirstToSecond = 0;
    for (size_t i = 0; i < 500; ++i)
    {
        const Vector3f p = edges.GetParticles().position[i];
        // The position is (v, w): on the first-to-third edge x is 0, on the second-to-third x + y is 1.
        const bool firstToThird = std::fabs(p.x) < 1e-5f;
        const bool secondToThird = std::fabs(p.x + p.y - 1.0f) < 1e-5f;
        EXPECT_TRUE(firstToThird || secondToThird) << p.x << " " << p.y;
        // Counts only points strictly inside the first-to-second edge, because its two corners
        // belong to the other edges as well.
        onFirstToSecond += p.y < 1e-6f && p.x > 1e-6f && p.x < 1.0f - 1e-6f ? 1 : 0;
    }
    EXPECT_EQ(onFirstToSecond, 0);

    ParticleSystem& vertices = MeshShapeSystem(objects, mesh, kPlaceOnVertices);
    vertices.EmitCount(vertices.GetParticles(), 0, 100, 0.0f, 0.02f, 0);
    for (size_t i = 0; i < 100; ++i)
    {
        const Vector3f p = vertices.GetParticles().position[i];
        // The three corners are the only positions allowed; the sum of at most 1 rules out (1, 1),
        // which the mesh does not have.
        EXPECT_TRUE(p.z == 0.0f && (p.x == 0.0f || p.x == 1.0f) && (p.y == 0.0f || p.y == 1.0f) && p.x + p.y <= 1.0f);
        // White vertices leave the start colour.
        EXPECT_EQ(vertices.GetParticles().color[i], 0xFFFFFFFFu);
    }

    // The mesh's deletion reaches the system: no mesh emission afterwards.
    DeleteObjectNow(&mesh);
    EXPECT_TRUE(vertices.GetShapeModule().GetMeshTriangles().empty());
    // The old particles are removed so that index 0 below is one emitted after the deletion.
    vertices.Clear(false);
    vertices.EmitCount(vertices.GetParticles(), 0, 5, 0.0f, 0.02f, 0);
    // Without a mesh the particle leaves along +z at speed 1, where the mesh without normals gave
    // it no velocity.
    EXPECT_EQ(vertices.GetParticles().velocity[0].z, 1.0f);
}

TEST(ParticleMeshShape, AMeshOfOtherTopologyEmitsNothingFromTheMesh)
{
    ParticleTestObjects objects;
    Mesh& lines = MakeShapeMesh(true, kMeshTopologyLines);
    ParticleSystem& system = MeshShapeSystem(objects, lines, kPlaceOnTriangles);
    EXPECT_TRUE(system.GetShapeModule().GetMeshTriangles().empty());
    system.EmitCount(system.GetParticles(), 0, 3, 0.0f, 0.02f, 0);
    // A line mesh leaves the triangle list empty, and emission still happens, from x 0 and along
    // +z, as it does after a mesh is deleted.
    EXPECT_EQ(system.GetParticles().position[0].x, 0.0f);
    EXPECT_EQ(system.GetParticles().velocity[0].z, 1.0f);
    DeleteObjectNow(&lines);

    // A strip is read as its triangles.
    Mesh& strip = MakeShapeMesh(false, kMeshTopologyTriangleStrip);
    ParticleSystem& stripped = MeshShapeSystem(objects, strip, kPlaceOnTriangles);
    // A strip of three indices holds exactly one triangle.
    EXPECT_EQ(stripped.GetShapeModule().GetMeshTriangles().size(), 1u);
    DeleteObjectNow(&strip);
}

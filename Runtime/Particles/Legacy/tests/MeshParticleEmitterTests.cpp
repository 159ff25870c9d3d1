/*
 * Checks where a mesh emitter places new particles and how many random draws that takes. The tests
 * build small meshes, call EmitParticles directly instead of running frames, and compare the
 * particles with values worked out by hand or with a second generator started from the same seed.
 * The mesh emitters share one static generator, so a test that counts draws needs it freshly
 * seeded. Meshes passed through Keep belong to the fixture, which deletes them before the base
 * class clears away the game objects.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Particles/Legacy/tests/LegacyParticleTestSupport.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/SubMesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
class MeshEmitterTest : public LegacyEmitterTest
{
protected:
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
        {
            DeleteObjectNow(mesh);
        }
        LegacyEmitterTest::TearDown();
    }

    // A local-space emitter on `mesh` (none for null) whose particles take no random velocity, so a
    // new particle sits exactly on its surface point.
    MeshParticleEmitter& EmitterOn(Mesh* mesh)
    {
        auto& emitter = Make<MeshParticleEmitter>(true);
        // The mesh is referred to by instance ID, and 0 stands for no mesh.
        emitter.m_Mesh = PPtr<Mesh>(mesh != nullptr ? mesh->GetInstanceID() : 0);
        emitter.GetSettings().m_SimulateInWorldspace = false;
        return emitter;
    }

    // Hands the mesh to the fixture for deletion in TearDown, so a test must not delete it as
    // well. Returning the reference lets the call wrap the making of the mesh.
    Mesh& Keep(Mesh& mesh)
    {
        m_Meshes.push_back(&mesh);
        return mesh;
    }

    // Four vertices along x at 0, 1, 2, 3 with upward normals, one triangle list.
    Mesh& Line4()
    {
        return Keep(MakeEmitterMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
                                    {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}}, {0, 1, 2, 1, 2, 3},
                                    kMeshTopologyTriangles));
    }

    std::vector<Mesh*> m_Meshes;
};

// EmitParticles takes the inverse of the frame time: 1 / 0.016 is 62.5 frames a second.
constexpr float kInvDt = 1.0f / 0.016f;

// Points inside the triangle (0,0,0), (1,0,0), (0,1,0).
bool InsideUnitCorner(const Vector3f& p)
{
    // The corners used all have z = 0, so z must match exactly, while x, y and their sum get a
    // slack of 1e-6 for the rounding of the barycentric weights.
    return p.z == 0.0f && p.x >= -1e-6f && p.y >= -1e-6f && p.x + p.y <= 1.0f + 1e-6f;
}

// True for a particle that was added to the array but never filled in. The whole struct is
// compared byte by byte with a default-constructed one, so a single field written by the emitter
// makes this false.
bool IsUnset(const LegacyParticle& particle)
{
    const LegacyParticle zero;
    return std::memcmp(&particle, &zero, sizeof(LegacyParticle)) == 0;
}
} // namespace

TEST_F(MeshEmitterTest, VertexModesWalkOrDrawTheVertices)
{
    // Systematic: in order, wrapping, and on across batches.
    auto& walker = EmitterOn(&Line4());
    walker.m_Systematic = true;
    walker.m_InterpolateTriangles = true; // the walk wins
    // Six particles take vertices 0, 1, 2, 3, 0, 1 and leave the cursor at 2. The separate seventh
    // takes vertex 2 and moves it to 3, which shows that the cursor outlives the call.
    walker.EmitParticles(6, kInvDt);
    walker.EmitParticles(1, kInvDt);
    const float expectedX[] = {0, 1, 2, 3, 0, 1, 2};
    ASSERT_EQ(walker.GetParticles().size(), 7u);
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(walker.GetParticles()[i].position.x, expectedX[i]) << i;
        EXPECT_GT(walker.GetParticles()[i].energy, 0.0f);
    }
    EXPECT_EQ(walker.GetVertexCursor(), 3);

    // Random: one raw draw picks the vertex before the particle's other nine draws.
    ReseedGenerators();
    // The reseeding above is needed because the walker has already drawn from the shared
    // generator; the picker must start where a new generator of seed 4 starts.
    auto& picker = EmitterOn(&Line4());
    picker.GetSettings().minEnergy = 1;
    picker.GetSettings().maxEnergy = 2;
    picker.EmitParticles(5, kInvDt);
    XorshiftRand expected(4);
    for (const LegacyParticle& particle : picker.GetParticles())
    {
        const uint32_t vertex = expected.Get() % 4;
        const float energy = expected.Range(1, 2);
        // These seven draws are not checked, but they must be consumed to keep in step: one for
        // the energy, seven here and one for the size make the nine. The size uses up its draw
        // even though its range is 0.1 to 0.1.
        for (int i = 0; i < 7; ++i)
        {
            expected.Get();
        }
        EXPECT_EQ(particle.startEnergy, energy);
        EXPECT_EQ(particle.position.x, float(vertex));
        EXPECT_EQ(particle.size, expected.Range(0.1f, 0.1f));
    }
}

TEST_F(MeshEmitterTest, AScaledGameObjectScalesPositionsAndTurnsNormalsByTheInverseTranspose)
{
    // Makes (r, r, 0) a unit normal, since 0.5 + 0.5 = 1.
    const float r = std::sqrt(0.5f);
    Mesh& mesh = Keep(MakeEmitterMesh({{1, 1, 0}, {0, 2, 0}, {1, 0, 1}}, {{r, r, 0}, {0, 0, 5}, {0, 0, 0}}, {0, 1, 2},
                                      kMeshTopologyTriangles));
    auto& emitter = EmitterOn(&mesh);
    emitter.m_Systematic = true;
    // With both ends of the range at 1, a particle's velocity equals its transformed normal.
    emitter.m_MinNormalVelocity = 1;
    emitter.m_MaxNormalVelocity = 1;
    TransformOf(emitter).SetLocalScale(Vector3f(2, 1, 1));
    emitter.EmitParticles(3, kInvDt);
    const LegacyParticleArray& particles = emitter.GetParticles();
    ASSERT_EQ(particles.size(), 3u);
    const Vector3f positions[] = {{2, 1, 0}, {0, 2, 0}, {2, 0, 1}};
    // (r, r, 0) through diag(1/2, 1, 1), normalised; an unnormalised normal comes out of unit length;
    // a zero normal stays zero.
    const Vector3f turned = Normalize(Vector3f(0.5f, 1, 0));
    const Vector3f velocities[] = {turned, {0, 0, 1}, {0, 0, 0}};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(Magnitude(particles[i].position - positions[i]), 0.0f, 1e-6f);
        EXPECT_NEAR(Magnitude(particles[i].velocity - velocities[i]), 0.0f, 1e-6f);
    }
}

TEST_F(MeshEmitterTest, TrianglesAndStripsPlaceParticlesInsideProperTriangles)
{
    // No index names the fourth vertex. A particle placed with it would be pulled towards (5, 5,
    // 5) and fail the z = 0 check.
    const std::vector<Vector3f> corner = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}};

    struct Case
    {
        const char* what;
        std::vector<uint16_t> indices;
        int32_t topology;
    };

    // A strip forms a triangle from each run of three indices. The last case gives (0,0,1),
    // (0,1,2) and (1,2,2), of which the middle one alone has an area.
    const Case cases[] = {
        {"a list", {0, 1, 2}, kMeshTopologyTriangles},
        // The strip's first triangle repeats a corner; draws that land on it walk on to the next.
        {"a strip with a degenerate start", {0, 0, 1, 2}, kMeshTopologyTriangleStrip},
        {"a strip with degenerate ends", {0, 0, 1, 2, 2}, kMeshTopologyTriangleStrip},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto& emitter = EmitterOn(&Keep(MakeEmitterMesh(corner, {}, c.indices, c.topology)));
        emitter.m_InterpolateTriangles = true;
        emitter.EmitParticles(200, kInvDt);
        ASSERT_EQ(emitter.GetParticles().size(), 200u);
        for (const LegacyParticle& particle : emitter.GetParticles())
        {
            EXPECT_TRUE(InsideUnitCorner(particle.position))
                << particle.position.x << " " << particle.position.y << " " << particle.position.z;
            EXPECT_GT(particle.energy, 0.0f);
        }
        Destroy(emitter);
    }
}

TEST_F(MeshEmitterTest, MeshesThatCannotBeUsedLeaveParticlesAtTheEmitterOrUnset)
{
    // Without a mesh: at the emitter, with the base velocity.
    auto& bare = EmitterOn(nullptr);
    bare.GetSettings().m_SimulateInWorldspace = true;
    bare.GetSettings().worldVelocity = Vector3f(0, 0, 3);
    TransformOf(bare).SetPosition(Vector3f(5, 0, 0));
    // Activated after the move, so that emission starts from x = 5. The check on x below is exact
    // and leaves no room for a spread between the origin and the new position.
    bare.AfterLoad(kAfterLoadActivated);
    bare.EmitParticles(4, kInvDt);
    for (const LegacyParticle& particle : bare.GetParticles())
    {
        EXPECT_EQ(particle.position.x, 5.0f);
        EXPECT_EQ(particle.position.y, 0.0f);
        EXPECT_GE(particle.position.z, 0.0f);
        // A new particle may already have moved for part of the frame, at most 3 * 0.016 = 0.048
        // along z.
        EXPECT_LE(particle.position.z, 3.0f * 0.016f + 1e-6f);
        EXPECT_EQ(particle.velocity.z, 3.0f);
        EXPECT_GT(particle.energy, 0.0f);
    }

    // Interpolation over lines, and over a list without a whole triangle: dead at once.
    struct Case
    {
        const char* what;
        std::vector<uint16_t> indices;
        int32_t topology;
    };

    const Case unset[] = {
        {"lines", {0, 1, 1, 2}, kMeshTopologyLines},
        {"points", {0, 1, 2}, kMeshTopologyPoints},
        {"two indices of a strip", {0, 1}, kMeshTopologyTriangleStrip},
    };
    for (const Case& c : unset)
    {
        SCOPED_TRACE(c.what);
        auto& emitter = EmitterOn(&Keep(MakeEmitterMesh({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {}, c.indices, c.topology)));
        emitter.m_InterpolateTriangles = true;
        emitter.EmitParticles(3, kInvDt);
        // The requested particles are still added to the array; they just stay unset, with no
        // energy.
        ASSERT_EQ(emitter.GetParticles().size(), 3u);
        for (const LegacyParticle& particle : emitter.GetParticles())
        {
            EXPECT_TRUE(IsUnset(particle));
        }
        Destroy(emitter);
    }
}

TEST_F(MeshEmitterTest, ABadIndexReadsNothingPastTheVertices)
{
    Mesh& mesh = Line4();
    // The index 70000 does not fit in 16 bits, so the indices are rewritten here as 32-bit values
    // after the mesh was made. The first triangle names the missing vertex; the second, 0 1 2, is
    // whole and spans x from 0 to 2.
    const uint32_t wide[] = {0, 1, 70000, 0, 1, 2};
    mesh.WriteSubMeshIndices(0, wide, 6, kMeshTopologyTriangles, 0);
    auto& emitter = EmitterOn(&mesh);
    emitter.m_InterpolateTriangles = true;
    emitter.EmitParticles(100, kInvDt);
    size_t unset = 0;
    for (const LegacyParticle& particle : emitter.GetParticles())
    {
        if (IsUnset(particle))
        {
            ++unset;
        }
        else
        {
            EXPECT_TRUE(particle.position.x >= 0.0f && particle.position.x <= 2.0f);
        }
    }
    // About half land on the triangle that names no vertex.
    EXPECT_GT(unset, 20u);
    // The limits are wide around the expected 50, so the test does not hang on the exact sequence
    // of draws.
    EXPECT_LT(unset, 80u);
}

TEST_F(MeshEmitterTest, AStripOfOnlyDegenerateTrianglesEndsAfterItsDrawLimit)
{
    // The four triangles are (0,0,1), (0,1,1), (1,1,2) and (1,2,2). Each repeats a corner, so no
    // redraw can find a proper one and the limit alone ends the search.
    auto& emitter = EmitterOn(
        &Keep(MakeEmitterMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {0, 0, 1, 1, 2, 2}, kMeshTopologyTriangleStrip)));
    emitter.m_InterpolateTriangles = true;
    emitter.EmitParticles(1, kInvDt);
    // Energy, the strip's draws, two barycentric draws and the eight that follow.
    XorshiftRand expected(4);
    for (int i = 0; i < 1 + MeshParticleEmitter::kStripDrawLimit + 2 + 8; ++i)
    {
        expected.Get();
    }
    const XorshiftRand& used = MeshParticleEmitter::GetRandom();
    // The states agree if the emitter drew exactly as often as the loop above; one draw more or
    // less would leave them apart.
    EXPECT_EQ(used.w, expected.w);
    EXPECT_EQ(used.x, expected.x);
    // The last triangle drawn is used as it is: a point on one of the strip's edges.
    ASSERT_EQ(emitter.GetParticles().size(), 1u);
    EXPECT_GT(emitter.GetParticles()[0].energy, 0.0f);
    EXPECT_TRUE(InsideUnitCorner(emitter.GetParticles()[0].position));
}

TEST_F(MeshEmitterTest, AMeshFilterHandsItsMeshToTheEmitter)
{
    auto& emitter = EmitterOn(nullptr);
    Mesh& mesh = Line4();
    // The filter goes on the emitter's own game object. The test never touches m_Mesh after this,
    // so the ID found there must come from SetSharedMesh.
    auto* filter = static_cast<MeshFilter*>(AddComponentByName(*emitter.GetGameObjectPtr(), "MeshFilter", nullptr));
    ASSERT_NE(filter, nullptr);
    filter->SetSharedMesh(PPtr<Mesh>(mesh.GetInstanceID()));
    EXPECT_EQ(emitter.m_Mesh.GetInstanceID(), mesh.GetInstanceID());
}

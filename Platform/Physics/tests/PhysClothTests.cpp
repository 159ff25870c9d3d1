/*
 * Cooks a square sheet into a fabric, hangs a cloth from one fixed row and checks its constraints,
 * collision, motion limits, sleep and the meshes that cooking refuses. The same Sheet supplies the
 * mesh and the starting particles, so an index means the same point in the test, the fabric and
 * the cloth. Each test changes the cloth, advances the scene with Step and reads the result
 * through Particles. Particle and collision sphere positions are local to the cloth, whose origin
 * is at y = 5 in the world.
 */
#include "Platform/Physics/tests/PhysTestSupport.h"
#include "Runtime/Physics3D/Kit/VorlaPhysCloth.h"

#include <algorithm>
#include <cmath>

using namespace VorlaPhys;
using PhysTest::KitTest;

namespace
{
// Points along each side, which gives 9 cells and a sheet 0.9 long.
constexpr uint32_t kSide = 10;
constexpr float kSpacing = 0.1f;

// A flat sheet in the x-z plane at y = 0; the row at z = 0 is fixed.
struct Sheet
{
    Sheet()
    {
        for (uint32_t z = 0; z < kSide; ++z)
        {
            for (uint32_t x = 0; x < kSide; ++x)
            {
                ClothParticle p;
                p.pos = Vector3f(x * kSpacing, 0.0f, z * kSpacing);
                // An inverse weight of 0 means infinite mass, so the solver cannot move the
                // particle. With rows stored one after another, the fixed ones are indices 0 to 9.
                p.invWeight = z == 0 ? 0.0f : 1.0f;
                particles.push_back(p);
            }
        }
        for (uint32_t z = 0; z + 1 < kSide; ++z)
        {
            for (uint32_t x = 0; x + 1 < kSide; ++x)
            {
                // The cell's corners: the first cell has a = 0, b = 1, c = 10 and d = 11, giving
                // triangles 0, 10, 1 and 1, 10, 11 that share the diagonal from b to c.
                const uint16_t a = uint16_t(z * kSide + x);
                const uint16_t b = uint16_t(a + 1);
                const uint16_t c = uint16_t(a + kSide);
                const uint16_t d = uint16_t(c + 1);
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        }
    }

    // The description points into this sheet's vectors, so the sheet must outlive it and neither
    // vector may grow while it is in use.
    ClothMeshDesc Desc() const
    {
        ClothMeshDesc desc;
        desc.points.data = particles.data();
        // The stride covers the whole particle, because each position is followed by its inverse
        // weight.
        desc.points.stride = sizeof(ClothParticle);
        desc.points.count = uint32_t(particles.size());
        desc.triangles.data = triangles.data();
        desc.triangles.stride = 3 * sizeof(uint16_t);
        desc.triangles.count = uint32_t(triangles.size() / 3);
        desc.flags = MeshFlag::e16_BIT_INDICES;
        return desc;
    }

    std::vector<ClothParticle> particles;
    std::vector<uint16_t> triangles;
};

class ClothTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // Cloth support is registered before the first fabric or cloth is asked for.
        kit().RegisterCloth(*physics);
        // Hanging down from the fixed row, the sheet's z edges are the vertical ones.
        fabric = kit().CookClothFabric(*physics, sheet.Desc(), Vector3f(0.0f, 0.0f, 1.0f), true);
        ASSERT_NE(fabric, nullptr);
        cloth = kit().CreateCloth(*physics, Transform(Vector3f(0.0f, 5.0f, 0.0f)), *fabric, sheet.particles.data(), 0);
        ASSERT_NE(cloth, nullptr);
        // At steps of 1/60 second this gives 240 / 60 = 4 solver passes a step.
        cloth->setSolverFrequency(240.0f);
        scene->addActor(*cloth);
    }

    void TearDown() override
    {
        // The cloth goes first, because a fabric still used by a cloth refuses to be released.
        cloth->release();
        fabric->release();
        KitTest::TearDown();
    }

    std::vector<ClothParticle> Particles()
    {
        ClothParticleData* data = cloth->lockParticleData(DataAccessFlag::eREADABLE);
        // Copies the particles while the lock is held; the locked pointer must not be used after
        // unlock.
        std::vector<ClothParticle> out(data->particles, data->particles + cloth->getNbParticles());
        data->unlock();
        return out;
    }

    Sheet sheet;
    ClothFabric* fabric = nullptr;
    Cloth* cloth = nullptr;
};

TEST_F(ClothTest, FabricHasStretchAndBendingPhasesAndTethersToTheFixedRow)
{
    std::vector<ClothFabricPhase> phases(fabric->getNbPhases());
    fabric->getPhases(phases.data(), uint32_t(phases.size()));
    std::vector<ClothFabricPhaseType::Enum> types;
    for (const ClothFabricPhase& phase : phases)
    {
        types.push_back(phase.phaseType);
    }
    EXPECT_EQ(types,
              (std::vector<ClothFabricPhaseType::Enum>{
                  ClothFabricPhaseType::eVERTICAL, ClothFabricPhaseType::eHORIZONTAL, ClothFabricPhaseType::eBENDING}));
    std::vector<uint32_t> sets(fabric->getNbSets());
    fabric->getSets(sets.data(), uint32_t(sets.size()));
    // Vertical: the 90 edges along z and the 81 diagonals (45 degrees off); horizontal: the 90
    // along x; a bend over each of the 225 edges inside the sheet.
    ASSERT_EQ(sets.size(), 3u);
    // Each entry is the running total at the end of its set: 171, then 171 + 90 = 261, then 261 +
    // 225 = 486. The mesh has 261 edges, of which 36 lie on the border, leaving 225 to bend over.
    EXPECT_EQ(sets[0], 171u);
    EXPECT_EQ(sets[1], 261u);
    EXPECT_EQ(sets[2], 261u + 225u);
    // Each constraint has one rest length and joins two particles, so the last total fixes the
    // size of both arrays.
    EXPECT_EQ(fabric->getNbRestvalues(), sets[2]);
    EXPECT_EQ(fabric->getNbParticleIndices(), 2 * sets[2]);

    ASSERT_EQ(fabric->getNbTethers(), kSide * kSide);
    std::vector<uint32_t> anchors(fabric->getNbTethers());
    std::vector<float> lengths(fabric->getNbTethers());
    fabric->getTetherAnchors(anchors.data(), uint32_t(anchors.size()));
    fabric->getTetherLengths(lengths.data(), uint32_t(lengths.size()));
    // Along the mesh, straight up the column is the shortest way to the fixed row.
    const uint32_t corner = (kSide - 1) * kSide + 3;
    // Particle 93 is column 3 of the last row. Its anchor is particle 3, nine edges of 0.1 away,
    // so the tether is 0.9 long.
    EXPECT_EQ(anchors[corner], 3u);
    EXPECT_NEAR(lengths[corner], float(kSide - 1) * kSpacing, 1e-4f);
}

TEST_F(ClothTest, HangsFromItsFixedRowAndKeepsOutOfSpheres)
{
    // In the sheet's own space, the ball sits under the middle of its width, where the falling
    // sheet must swing past it.
    const ClothCollisionSphere ball{Vector3f(0.45f, -0.5f, 0.3f), 0.25f};
    cloth->setCollisionSpheres(&ball, 1);
    for (int i = 0; i < 240; ++i)
    {
        Step(1, 1.0f / 60.0f);
        for (const ClothParticle& p : Particles())
        {
            // Checked after each step, since a particle could pass through the ball and be outside
            // again by the end.
            ASSERT_GE(Magnitude(p.pos - ball.pos), ball.radius - 1e-4f) << "step " << i;
        }
    }
    const std::vector<ClothParticle> now = Particles();
    float lowest = 0.0f;
    for (uint32_t i = 0; i < now.size(); ++i)
    {
        if (i < kSide)
        {
            // Exact equality is intended: a fixed particle must not drift even by rounding.
            EXPECT_EQ(now[i].pos, sheet.particles[i].pos) << "fixed particle " << i;
        }
        lowest = std::min(lowest, now[i].pos.y);
    }
    // Hanging, about as long as the sheet, and not stretched much past it.
    EXPECT_LT(lowest, -0.6f);
    // Allows a tenth of stretch: 0.9 * 1.1 = 0.99 below the fixed row.
    EXPECT_GT(lowest, -float(kSide - 1) * kSpacing * 1.1f);
    const Bounds3 bounds = cloth->getWorldBounds(1.0f);
    // World height is the local height plus 5, so the top of the box is the fixed row. The scale
    // of 1 adds no margin.
    EXPECT_NEAR(bounds.maximum.y, 5.0f, 1e-4f);
    EXPECT_NEAR(bounds.minimum.y, 5.0f + lowest, 1e-4f);
}

TEST_F(ClothTest, MotionConstraintOfRadiusZeroHoldsItsParticle)
{
    // One entry for each particle is needed, as the cloth is handed a bare pointer without a
    // count.
    std::vector<ClothParticleMotionConstraint> constraints(cloth->getNbParticles());
    for (uint32_t i = 0; i < constraints.size(); ++i)
    {
        constraints[i].pos = sheet.particles[i].pos;
        // A radius this large leaves the particle free in practice.
        constraints[i].radius = 1e6f;
    }
    // Index 99, the corner farthest from the fixed row, which would otherwise fall the most.
    const uint32_t held = kSide * kSide - 1;
    constraints[held].radius = 0.0f;
    cloth->setMotionConstraints(constraints.data());
    EXPECT_EQ(cloth->getNbMotionConstraints(), kSide * kSide);
    Step(120, 1.0f / 60.0f);
    const std::vector<ClothParticle> now = Particles();
    EXPECT_EQ(now[held].pos, sheet.particles[held].pos);
    // Index 49 is in the same column, about halfway between the fixed row and the held corner.
    EXPECT_LT(now[held - kSide * 5].pos.y, -0.01f) << "the rest still sags";
}

TEST_F(ClothTest, SleepsBelowItsSleepVelocityAndWakes)
{
    // Damping drains the swing, so that the speeds can drop below the sleep threshold set next.
    cloth->setDampingCoefficient(Vector3f(0.3f, 0.3f, 0.3f));
    cloth->setSleepLinearVelocity(0.05f);
    int stepsToSleep = 0;
    // The cap of 2000 steps, about 33 seconds, turns a cloth that stays awake into a failure
    // instead of an endless loop.
    while (!cloth->isSleeping() && stepsToSleep < 2000)
    {
        Step(1, 1.0f / 60.0f);
        ++stepsToSleep;
    }
    ASSERT_TRUE(cloth->isSleeping());
    // The cloth starts at rest, so this catches one that falls asleep before gravity has got it
    // moving.
    EXPECT_GT(stepsToSleep, 5) << "it had to come to rest first";
    const std::vector<ClothParticle> resting = Particles();
    Step(10, 1.0f / 60.0f);
    // A sleeping cloth must not be solved at all, so the free corner stays exactly where it was.
    EXPECT_EQ(Particles()[kSide * kSide - 1].pos, resting[kSide * kSide - 1].pos);
    cloth->wakeUp();
    EXPECT_FALSE(cloth->isSleeping());
    // Across the hanging sheet: it swings out about its fixed row.
    cloth->setExternalAcceleration(Vector3f(0.0f, 0.0f, 5.0f));
    Step(30, 1.0f / 60.0f);
    EXPECT_FALSE(cloth->isSleeping());
    auto meanZ = [](const std::vector<ClothParticle>& particles)
    {
        float sum = 0.0f;
        for (const ClothParticle& p : particles)
        {
            sum += p.pos.z;
        }
        return sum / float(particles.size());
    };
    EXPECT_GT(meanZ(Particles()), meanZ(resting) + 0.01f);
}

TEST_F(ClothTest, BadMeshesCookNothing)
{
    struct Case
    {
        const char* name;
        void (*spoil)(ClothMeshDesc&, std::vector<uint16_t>&);
    };

    const Case cases[] = {
        {"index past the points",
         [](ClothMeshDesc&, std::vector<uint16_t>& t)
         {
             // Index 100 is one past the last particle, 99.
             t[4] = uint16_t(kSide * kSide);
         }},
        {"quads",
         [](ClothMeshDesc& d, std::vector<uint16_t>&)
         {
             d.quads.count = 1;
         }},
        {"short point stride",
         [](ClothMeshDesc& d, std::vector<uint16_t>&)
         {
             // Twelve bytes hold a position but leave no room for the inverse weight.
             d.points.stride = 12;
         }},
        {"no triangles",
         [](ClothMeshDesc& d, std::vector<uint16_t>&)
         {
             d.triangles.count = 0;
         }},
    };
    TakeCodes();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sheet bad;
        ClothMeshDesc desc = bad.Desc();
        c.spoil(desc, bad.triangles);
        // Set again after the case has run, because a change that resized the vector would leave
        // the old pointer dangling.
        desc.triangles.data = bad.triangles.data();
        EXPECT_EQ(kit().CookClothFabric(*physics, desc, Vector3f(0.0f, -1.0f, 0.0f), false), nullptr);
        EXPECT_EQ(TakeCodes(), std::vector<ErrorCode::Enum>{ErrorCode::eINVALID_PARAMETER});
    }
    // A fabric in use stays.
    fabric->release();
    // The refusal leaves the fabric alive, so TearDown can still release it once the cloth is
    // gone.
    EXPECT_EQ(TakeCodes(), std::vector<ErrorCode::Enum>{ErrorCode::eINVALID_OPERATION});
}
} // namespace

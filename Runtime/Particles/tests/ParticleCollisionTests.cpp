#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Modules/IRaycast.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticlesModule.h"
#include "Runtime/Particles/VoxelCollisionCache.h"
#include "Runtime/Particles/tests/ParticleTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Read by a lambda without captures that serves as the budget source, which is why it lives at
// namespace scope. A new value counts from the next distribution on.
int32_t g_Budget = 0;

// The ground plane y = 0 as seen by batched rays: a ray crossing it downwards hits it. Colliders
// are told apart by the side of x: 21 (owner 20) for x < 0, 11 (owner 10) otherwise.
class GroundRaycast final : public IRaycast
{
public:
    Object* RaycastFirstHitObject(const Ray&, float, uint32_t) override { return nullptr; }

    // Hits are packed at the front of the output, so a hit's place says nothing about its ray;
    // rayIndex links the two. If only ray 2 of 3 hits, hits[0] has rayIndex 2 and the result is 1.
    // The caller has to provide room for `count` hits.
    int BatchIntersect(const CollisionRay* rays, int count, CollisionHit* hits, uint32_t, bool staticOnly) override
    {
        rayCount += count;
        lastStaticOnly = staticOnly;
        int written = 0;
        for (int i = 0; i < count; ++i)
        {
            const CollisionRay& ray = rays[i];
            // The start must be strictly above the plane, so a ray that begins on it or runs
            // upwards misses. The test also keeps the division below from dividing by zero, as
            // start.y is then larger than end.y.
            if (!(ray.start.y > 0.0f && ray.end.y <= 0.0f))
            {
                continue;
            }
            // The fraction of the ray at which y reaches 0: from 0.05 down to -0.05 it is 0.05 /
            // 0.1 = 0.5.
            const float t = ray.start.y / (ray.start.y - ray.end.y);
            CollisionHit& hit = hits[written++];
            hit.rayIndex = i;
            hit.point = ray.start + (ray.end - ray.start) * t;
            hit.normal = Vector3f(0, 1, 0);
            // A hit at exactly x = 0 belongs to the side of collider 11.
            hit.colliderInstanceID = hit.point.x < 0.0f ? 21 : 11;
            hit.ownerInstanceID = hit.point.x < 0.0f ? ownerBelowZero : ownerAboveZero;
        }
        return written;
    }

    // Adds up over all batches of a test, so a total that stays the same after a further step
    // proves that no ray was cast.
    int rayCount = 0;
    bool lastStaticOnly = false;
    // Changeable, so that a test can name the ids of real objects as owners or an id that no
    // object has.
    int32_t ownerBelowZero = 20;
    int32_t ownerAboveZero = 10;
};

class ParticleCollisionTest : public testing::Test
{
protected:
    // The body runs after the members are built, so the registered address already points to a
    // complete raycast object.
    ParticleCollisionTest() { SetIPhysXRaycast(&raycast); }

    // Unregisters before the members are destroyed, so the global pointer does not outlive the
    // raycast object.
    ~ParticleCollisionTest() override { SetIPhysXRaycast(nullptr); }

    // World space, no emission; its collision module enabled in the given mode.
    ParticleSystem& Colliding(int type)
    {
        // With emission off, the only particles are those a test drops itself. Type 0 collides
        // with the module's planes and type 1 with the world through the raycast module. AfterLoad
        // comes last, so it works on the finished settings.
        ParticleSystem& system = objects.Make(true);
        system.GetEmissionModule().SetEnabled(false);
        system.GetShapeModule().SetEnabled(false);
        system.GetSettings().moveWithTransform = false;
        system.GetCollisionModule().SetEnabled(true);
        system.GetCollisionModule().type = type;
        system.AfterLoad(kAfterLoadPlain);
        return system;
    }

    // A falling particle at (x, 0.05, 0), one step of 0.1 s through the ground.
    static void Fall(ParticleSystem& system, float x)
    {
        ParticleRecord particle = TestParticle(1.0f, 1.0f);
        particle.m_Position = Vector3f(x, 0.05f, 0.0f);
        particle.m_Velocity = Vector3f(0.0f, -1.0f, 0.0f);
        system.EmitParticle(particle);
    }

    static void Step(ParticleSystem& system)
    {
        // The phases have to run in this order: prepare, move, finish. The step starts at particle
        // 0, so particles from earlier drops move on along with the new ones.
        system.GetPlayback().threadedUpdate = false;
        system.PrepareUpdate(0.1f);
        system.StepParticles(system.GetParticles(), 0, 0.1f);
        system.FinishUpdate();
    }

    GroundRaycast raycast;
    // Declared after the raycast and therefore destroyed before it.
    ParticleTestObjects objects;
};
} // namespace

TEST(VoxelCollisionCache, KeysHashTheCellAndXorTheDirection)
{
    // Traced: 1.2 / 0.5 = 2.4 gives 2, 3.9 / 2 = 1.95 gives 1, and -0.2 / 0.5 = -0.4 gives -1.
    // Cells round down and not towards zero, otherwise the cells on both sides of 0 would merge.
    const float voxel = 0.5f;
    // (1.2, 3.9, -0.2) lies in cell (2, 1, -1): cells are four times taller than wide.
    const int32_t cell[3] = {2, 1, -1};
    const uint64_t hash = MurmurHash64A(cell, sizeof(cell), 0xDEADBEEF186726FEULL);
    const Vector3f p(1.2f, 3.9f, -0.2f);

    // The index is twice the number of the strongest axis, plus 1 if that component is not
    // positive. (0, -2, 1) is strongest in y and negative, so it gives 2 * 1 + 1 = 3. In the two
    // ties listed x wins, and the zero vector ends up at 1.
    struct Case
    {
        Vector3f direction;
        uint64_t index;
    };

    const Case cases[] = {
        {Vector3f(1, 0, 0), 0},  {Vector3f(-1, 0, 0), 1}, {Vector3f(0, 2, 1), 2},
        {Vector3f(0, -2, 1), 3}, {Vector3f(0, 0, 3), 4},  {Vector3f(0, 1, -3), 5},
        {Vector3f(1, 1, 0), 0},  {Vector3f(-1, 1, 1), 1}, {Vector3f(0, 0, 0), 1},
    };
    for (const Case& c : cases)
    {
        // The index is below 8 and changes only the lowest three bits, so the six directions of
        // one cell get six different keys.
        EXPECT_EQ(VoxelCollisionCache::Key(p, c.direction, voxel), hash ^ c.index);
    }

    VoxelCollisionCache cache;
    VoxelCollisionEntry right;
    right.colliderInstanceID = 5;
    cache.Store(p, Vector3f(1, 0, 0), right, voxel);
    EXPECT_EQ(cache.Lookup(p, Vector3f(-1, 0, 0), voxel), nullptr);
    // Another point of the same cell: 2.8, 1.55 and -0.8 round down to 2, 1 and -1. The
    // direction's length does not matter either, so the key is the same.
    ASSERT_NE(cache.Lookup(Vector3f(1.4f, 3.1f, -0.4f), Vector3f(2, 0, 0), voxel), nullptr);
    EXPECT_EQ(cache.Lookup(p, Vector3f(1, 0, 0), voxel)->colliderInstanceID, 5);
    right.colliderInstanceID = 6;
    // Storing under a key that is already present replaces the entry, so the count stays at 1.
    cache.Store(p, Vector3f(1, 0, 0), right, voxel);
    EXPECT_EQ(cache.GetEntryCount(), 1u);
    EXPECT_EQ(cache.Lookup(p, Vector3f(1, 0, 0), voxel)->colliderInstanceID, 6);

    // The slots double once an entry would fill more than half of them; nothing is lost.
    for (int i = 1; i < 17; ++i)
    {
        // With voxel size 1 these fall into the cells (1, 0, 0) to (16, 0, 0). The voxel size is
        // not part of the key, but the first entry's cell has y 1, so none of the sixteen replaces
        // it.
        cache.Store(Vector3f(float(i), 0, 0), Vector3f(1, 0, 0), right, 1.0f);
    }
    EXPECT_EQ(cache.GetEntryCount(), 17u);
    // 17 entries are more than half of 32, so 64 is the first power of two that holds them.
    EXPECT_EQ(cache.GetSlotCount(), 64u);
    for (int i = 1; i < 17; ++i)
    {
        EXPECT_NE(cache.Lookup(Vector3f(float(i) + 0.5f, 0, 0), Vector3f(1, 0, 0), 1.0f), nullptr) << i;
    }
    EXPECT_NE(cache.Lookup(p, Vector3f(1, 0, 0), voxel), nullptr);
}

TEST_F(ParticleCollisionTest, ThePlaneResponseBouncesDampensAndKills)
{
    struct Case
    {
        const char* name;
        float bounce;
        float dampen;
        float energyLoss;
        // Compared with the speed after the bounce: a speed of 1 with bounce 0.2 leaves 0.2, which
        // is below 0.5, so the particle dies.
        float minKillSpeed;
        bool survives;
        float speedY;
        // The step ends 0.06 below the contact at 0.01, and that rest is turned around and scaled
        // by the bounce: 0.01 + 0.06 = 0.07, and with bounce 2 it is 0.01 + 0.12 = 0.13. Speed and
        // height are compared only for survivors.
        float positionY;
    };

    // After the step the particle is at y -0.05, its contact 0.01 above the plane.
    const Case cases[] = {
        {"plain reflection", 1.0f, 0.0f, 0.0f, 0.0f, true, 1.0f, 0.07f},
        {"bounce 2 doubles the normal speed", 2.0f, 0.0f, 0.0f, 0.0f, true, 2.0f, 0.13f},
        {"dampen 1 stops at the contact", 1.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 0.01f},
        {"full energy loss kills", 1.0f, 0.0f, 1.0f, 0.0f, false, 0.0f, 0.0f},
        {"too slow after the bounce", 0.2f, 0.0f, 0.0f, 0.5f, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& system = Colliding(0);
        ParticleSystem& missing = objects.Make(true);
        CollisionModule& collision = system.GetCollisionModule();
        collision.bounce = c.bounce;
        collision.dampen = c.dampen;
        collision.energyLossOnCollision = c.energyLoss;
        collision.minKillSpeed = c.minKillSpeed;
        // Messages are on so that the empty event buffers checked below really come from the
        // planes and not from a switched-off setting.
        collision.collisionMessages = true;
        // A reference to a destroyed object is skipped; the ground is the second slot.
        collision.planes[0] = PPtr<Transform>(missing.GetGameObjectPtr()->GetTransform()->GetInstanceID());
        // The id was stored while the transform still existed. From here on slot 0 names an object
        // that can't be found, and the slots after it must still be used.
        objects.Destroy(missing);
        auto* ground = objects.Make(true).GetGameObjectPtr()->GetTransform();
        collision.planes[1] = PPtr<Transform>(ground->GetInstanceID());
        Fall(system, 0.0f);
        Step(system);
        // An assertion, because the checks below read particle 0 and need it to exist.
        ASSERT_EQ(system.GetParticleCount(), c.survives ? 1 : 0);
        if (c.survives)
        {
            EXPECT_NEAR(system.GetParticles().velocity[0].y, c.speedY, 1e-5f);
            EXPECT_NEAR(system.GetParticles().position[0].y, c.positionY, 1e-5f);
        }
        // Planes have no colliders: no events.
        EXPECT_TRUE(system.GetParticles().collisionEvents[0].empty());
        EXPECT_TRUE(system.GetParticles().collisionEvents[1].empty());
        // The planes gathered for a step must not stay behind after it, or they would refer to
        // transforms that may be gone by the next one.
        EXPECT_TRUE(system.GetPlayback().collisionPlanes.empty());
    }
}

TEST_F(ParticleCollisionTest, WorldHitsRecordEventsSortedByOwner)
{
    ParticleSystem& system = Colliding(1);
    system.GetCollisionModule().collisionMessages = true;
    Fall(system, 1.0f);
    Fall(system, -1.0f);
    Fall(system, 2.0f);
    // One ray for each of the three particles, so none goes without a cast.
    system.GetPlayback().rayBudget = 3;
    Step(system);
    EXPECT_EQ(raycast.rayCount, 3);
    EXPECT_FALSE(raycast.lastStaticOnly);
    // No flip has happened yet, so the new events are still on the side being written.
    const auto& events = system.GetParticles().collisionEvents[system.GetParticles().collisionWriteIndex];
    ASSERT_EQ(events.size(), 3u);
    // The particles hit the owners in the order 10, 20, 10. Sorting puts the two events of 10 next
    // to each other, so the event of the second particle, at x -1, comes last.
    EXPECT_EQ(events[0].ownerInstanceID, 10);
    EXPECT_EQ(events[1].ownerInstanceID, 10);
    EXPECT_EQ(events[2].ownerInstanceID, 20);
    EXPECT_NEAR(events[2].intersection.x, -1.0f, 1e-5f);
    EXPECT_NEAR(events[2].intersection.y, 0.0f, 1e-4f);
    // The event keeps the velocity before the bounce, while the particles themselves already move
    // upwards.
    EXPECT_NEAR(events[2].velocity.y, -1.0f, 1e-5f);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_GT(system.GetParticles().velocity[i].y, 0.0f);
    }
}

TEST_F(ParticleCollisionTest, ABudgetedSystemWithoutRaysCollidesFromTheCache)
{
    ParticleSystem& system = Colliding(1);
    // Below full quality the rays go to static colliders only, and their hits are kept in the
    // module's cache.
    system.GetCollisionModule().quality = 1;
    // The first step casts for the one particle of the budget and caches the hit.
    Fall(system, 0.1f);
    system.GetPlayback().rayBudget = 1;
    Step(system);
    EXPECT_EQ(raycast.rayCount, 1);
    EXPECT_TRUE(raycast.lastStaticOnly);
    EXPECT_EQ(system.GetCollisionModule().GetCache().GetEntryCount(), 1u);
    EXPECT_GT(system.GetParticles().velocity[0].y, 0.0f);
    // With no budget a second particle in the same cell and direction bounces off the cached plane.
    Fall(system, 0.2f);
    // The particle at 0.2 can bounce only from the cached plane, since there is no ray left. The
    // unchanged ray count proves that this is what happened.
    system.GetPlayback().rayBudget = 0;
    Step(system);
    EXPECT_EQ(raycast.rayCount, 1);
    ASSERT_EQ(system.GetParticleCount(), 2);
    EXPECT_GT(system.GetParticles().velocity[1].y, 0.0f);
    // Without a raycast module world collision does nothing.
    SetIPhysXRaycast(nullptr);
    Fall(system, 0.1f);
    Step(system);
    // The third particle falls in the cell that already has a cached hit and still goes through,
    // so the cache is not used without a module.
    EXPECT_LT(system.GetParticles().velocity[2].y, 0.0f);
}

TEST_F(ParticleCollisionTest, TheFrameBudgetIsSharedByQuality)
{
    g_Budget = 7;
    SetParticleRaycastBudgetSource([] { return g_Budget; });
    ParticleSystem& full = Colliding(1);
    ParticleSystem& first = Colliding(1);
    ParticleSystem& second = Colliding(1);
    ParticleSystem& planes = Colliding(0);
    first.GetCollisionModule().quality = 1;
    second.GetCollisionModule().quality = 1;
    // Five particles in each system, so that the counts ask for more rays than the budget of 7
    // has.
    for (ParticleSystem* system : {&full, &first, &second, &planes})
    {
        for (int i = 0; i < 5; ++i)
        {
            Fall(*system, 0.0f);
        }
    }
    dynamic_array<ParticleSystem*> list;
    list.push_back(&full);
    list.push_back(&first);
    list.push_back(&second);
    list.push_back(&planes);
    DistributeRaycastBudget(list);
    // The full-quality system gets one ray per particle, and these are not taken off the budget.
    // The two quality-1 systems share all 7: the first gets 4 and the second 3. The system that
    // uses planes needs no rays and gets 0.
    EXPECT_EQ(full.GetPlayback().rayBudget, 5);
    EXPECT_EQ(first.GetPlayback().rayBudget, 4);
    EXPECT_EQ(second.GetPlayback().rayBudget, 3);
    EXPECT_EQ(planes.GetPlayback().rayBudget, 0);

    // A lone quality-2 system casts in frames 5, 10 and 15.
    dynamic_array<ParticleSystem*> lone;
    lone.push_back(&second);
    second.GetCollisionModule().quality = 2;
    std::vector<int> casting;
    // One call stands for one frame. Each call writes rayBudget anew, so a positive value means
    // that this very frame casts.
    for (int frame = 1; frame <= 15; ++frame)
    {
        DistributeRaycastBudget(lone);
        if (second.GetPlayback().rayBudget > 0)
        {
            casting.push_back(frame);
        }
    }
    EXPECT_EQ(casting, (std::vector<int>{5, 10, 15}));
    // A budget of 0 casts nothing.
    g_Budget = 0;
    first.GetCollisionModule().quality = 1;
    dynamic_array<ParticleSystem*> one;
    one.push_back(&first);
    DistributeRaycastBudget(one);
    // The system still had 4 rays from the first distribution, so this also shows that an old
    // budget does not survive.
    EXPECT_EQ(first.GetPlayback().rayBudget, 0);
    // The source is global and would otherwise still feed g_Budget to later tests.
    SetParticleRaycastBudgetSource(nullptr);
}

TEST_F(ParticleCollisionTest, ScriptsReadTheLastFlippedFramesEventsByOwner)
{
    ParticleSystem& system = Colliding(1);
    system.GetCollisionModule().collisionMessages = true;
    // Two owners on one game object (two colliders without a rigid body), and one that is gone.
    ParticleSystem& target = objects.Make(true);
    // Both owner ids, the particle system's and the transform's, belong to components of this one
    // game object. Asking for it must therefore collect the events of both.
    Vorla::GameObject* targetObject = target.GetGameObjectPtr();
    raycast.ownerAboveZero = target.GetInstanceID();
    raycast.ownerBelowZero = targetObject->GetTransform()->GetInstanceID();
    Fall(system, 1.0f);
    Fall(system, -1.0f);
    Fall(system, 2.0f);
    Step(system);
    // Not flipped yet: scripts still see the previous (empty) frame.
    EXPECT_EQ(GetSafeCollisionEventSize(system), 0);
    FlipCollisionEvents(system);
    EXPECT_EQ(GetSafeCollisionEventSize(system), 3);
    CollisionEventEntry out[3];
    // The last argument is the room in the output: three events match, and with room for two only
    // two are written.
    EXPECT_EQ(GetCollisionEvents(system, targetObject, out, 3), 3);
    EXPECT_EQ(GetCollisionEvents(system, targetObject, out, 2), 2);
    // The system's own game object takes part in the collisions but owns none of the colliders
    // that were hit.
    EXPECT_EQ(GetCollisionEvents(system, system.GetGameObjectPtr(), out, 3), 0);
    EXPECT_EQ(GetCollisionEvents(system, nullptr, out, 3), 0);
    // The next flip empties the readable side when nothing new was written.
    FlipCollisionEvents(system);
    EXPECT_EQ(GetSafeCollisionEventSize(system), 0);
    // Events of an owner that no longer exists match no game object.
    raycast.ownerAboveZero = 999999;
    Fall(system, 3.0f);
    Step(system);
    FlipCollisionEvents(system);
    // A lower bound is enough, as the three earlier particles are still alive and are stepped
    // along with the new one.
    EXPECT_GE(GetSafeCollisionEventSize(system), 1);
    // The output array still holds older entries, so only the returned count says that nothing
    // matched.
    EXPECT_EQ(GetCollisionEvents(system, targetObject, out, 3), 0);
}

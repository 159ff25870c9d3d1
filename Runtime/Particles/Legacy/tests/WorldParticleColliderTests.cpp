/*
 * Drives WorldParticleCollider::UpdateParticleCollider against a fake physics module with a single
 * floor plane at y = 0, and checks positions, velocities, removals and collision messages. The
 * fixture installs the fake through the global SetIPhysXRaycast before a test and clears it
 * afterwards, so a test may swap in another module or none. Particles are given the position they
 * have after a 0.1 s step, and the collider works back along the velocity from there. A hit finds
 * its collider by instance ID, which leads to the wall's transform and from there to the game
 * object named in the messages.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Modules/IRaycast.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"
#include "Runtime/Particles/Legacy/tests/LegacyParticleTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// Planes hit from their front side, each on one layer and standing for one collider.
class PlaneRaycast final : public IRaycast
{
public:
    struct Plane
    {
        Vector3f normal;
        float offset; // points x with Dot(normal, x) == offset
        // A bit index into the layer mask, not a mask itself, so it has to stay below 32.
        uint32_t layer;
        int32_t colliderInstanceID;
    };

    // Null for every ray, so a hit in these tests can only come from Raycast.
    Object* RaycastFirstHitObject(const Ray&, float, uint32_t) override { return nullptr; }

    bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit) override
    {
        // Counts every call, hit or miss, so a test can prove that no ray was cast at all.
        ++rays;
        bool found = false;
        for (const Plane& plane : planes)
        {
            // Negative only when the ray runs against the normal. Skipping zero and above drops
            // rays leaving or parallel to the plane, and also keeps the division below from
            // dividing by zero.
            const float towards = Dot(plane.normal, ray.direction);
            if ((layerMask & (1u << plane.layer)) == 0 || towards >= 0.0f)
            {
                continue;
            }
            // From (0.7, 0.5, 0) along (0.6, -0.8, 0) to the floor, towards is -0.8 and t = (0 -
            // 0.5) / -0.8 = 0.625, which puts the hit at x = 1.075.
            const float t = (plane.offset - Dot(plane.normal, ray.origin)) / towards;
            // The nearest plane wins whatever the order in the list; hit.distance is read only
            // once an earlier plane has filled it.
            if (t >= 0.0f && t <= maxDistance && (!found || t < hit.distance))
            {
                hit.point = ray.GetPoint(t);
                hit.normal = plane.normal;
                hit.distance = t;
                hit.collider = FindLoadedObject(plane.colliderInstanceID);
                found = true;
            }
        }
        return found;
    }

    std::vector<Plane> planes;
    int rays = 0;
};

// Every "OnParticleCollision" a transform receives: its game object, then the argument's.
std::vector<std::pair<Object*, Object*>> g_Messages;

// A plain function with no context of its own, hence the file-level list. The receiver cast is
// valid because the handler is registered for transforms, which are components.
void RecordCollision(Object* receiver, int32_t, MessageData& data)
{
    g_Messages.emplace_back(static_cast<Vorla::Component*>(receiver)->GetGameObjectPtr(),
                            data.GetPointer<Vorla::GameObject>());
}

class WorldParticleColliderTest : public LegacyEmitterTest
{
protected:
    void SetUp() override
    {
        LegacyEmitterTest::SetUp();
        // The module is held by pointer, so the fixture's raycast has to stay alive until TearDown
        // clears it.
        SetIPhysXRaycast(&raycast);
        m_Wall = &NewGameObjectWithComponents("Wall", true, HideFlags(0), "Transform", nullptr);
        // The floor y = 0 on layer 3, its collider the wall object's transform.
        raycast.planes.push_back({Vector3f(0, 1, 0), 0.0f, 3, m_Wall->GetTransform()->GetInstanceID()});
    }

    void TearDown() override
    {
        // Cleared before anything is destroyed, whichever module the test left installed, so that
        // no pointer to a fixture member or a test's local outlives the test.
        SetIPhysXRaycast(nullptr);
        DestroyGameObject(*m_Wall);
        LegacyEmitterTest::TearDown();
    }

    // No test sets a bounce factor, so the halved speeds expected below rest on the values the
    // collider holds after Reset.
    WorldParticleCollider& MakeCollider(bool worldSpace)
    {
        auto& emitter = Make<EllipsoidParticleEmitter>(true);
        emitter.GetSettings().m_SimulateInWorldspace = worldSpace;
        auto& collider = AddTo<WorldParticleCollider>(emitter);
        collider.Reset();
        return collider;
    }

    // Size 0.5 fixes the resting height of 0.255 above the floor, and energy 1 is what the energy
    // loss of 2 in the kill case exceeds.
    static LegacyParticle Particle(const Vector3f& position, const Vector3f& velocity)
    {
        LegacyParticle particle;
        particle.position = position;
        particle.velocity = velocity;
        particle.size = 0.5f;
        particle.energy = 1.0f;
        particle.startEnergy = 1.0f;
        return particle;
    }

    PlaneRaycast raycast;
    Vorla::GameObject* m_Wall = nullptr;
};
} // namespace

TEST_F(WorldParticleColliderTest, BouncesOffTheFloorAsTheSettingsSay)
{
    struct Case
    {
        const char* what;
        Vector3f position; // where the animator has put it, after 0.1 s
        Vector3f velocity;
        float minKill;
        float energyLoss;
        uint32_t layers;
        bool alive;
        Vector3f newPosition;
        Vector3f newVelocity;
    };

    // A bounced particle is put at the hit point plus 0.51 times its size of 0.5 along the normal:
    // 0.255, just over its radius of 0.25.
    const float above = 0.51f * 0.5f;
    // The tangential case traced: (1, 0.1) minus 0.1 s of (3, -4) gives a start of (0.7, 0.5). The
    // floor is 0.625 away while the step covers only 0.5, so the ray has to reach past the end of
    // the step. The hit is at x = 1.075, and the reflected velocity (3, 4) is halved to (1.5, 2).
    // In the kill cases 1.8 becomes 0.9, below the limit of 1, and 2 becomes exactly 1.
    const Case cases[] = {
        {"straight down", {0, 0.2f, 0}, {0, -4, 0}, 0, 0, ~0u, true, {0, above, 0}, {0, 2, 0}},
        {"the factor damps the tangential part as well",
         {1, 0.1f, 0},
         {3, -4, 0},
         0,
         0,
         ~0u,
         true,
         {1.075f, above, 0},
         {1.5f, 2, 0}},
        {"a bounced speed below the kill speed dies", {0, 0.1f, 0}, {0, -1.8f, 0}, 1, 0, ~0u, false, {}, {}},
        {"a bounced speed of exactly the kill speed lives",
         {0, 0.1f, 0},
         {0, -2, 0},
         1,
         0,
         ~0u,
         true,
         {0, above, 0},
         {0, 1, 0}},
        {"an energy loss above the energy left kills", {0, 0.2f, 0}, {0, -4, 0}, 0, 2, ~0u, false, {}, {}},
        {"no layers hit nothing", {0, 0.2f, 0}, {0, -4, 0}, 0, 0, 0u, true, {0, 0.2f, 0}, {0, -4, 0}},
        {"another layer is not hit", {0, 0.2f, 0}, {0, -4, 0}, 0, 0, ~(1u << 3), true, {0, 0.2f, 0}, {0, -4, 0}},
        {"a path that ends short of the floor", {0, 0.6f, 0}, {0, -4, 0}, 0, 0, ~0u, true, {0, 0.6f, 0}, {0, -4, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WorldParticleCollider& collider = MakeCollider(true);
        collider.m_MinKillVelocity = c.minKill;
        collider.m_CollisionEnergyLoss = c.energyLoss;
        collider.m_CollidesWith.m_Bits = c.layers;
        LegacyParticleArray particles(kMemParticles);
        particles.push_back(Particle(c.position, c.velocity));
        ParticleEmitterState state;
        state.worldSpace = true;
        collider.UpdateParticleCollider(particles, state, 0.1f);
        // A killed particle leaves the array instead of being marked. The assert also guards the
        // reads of particles[0] below.
        ASSERT_EQ(particles.size(), c.alive ? 1u : 0u);
        if (c.alive)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                EXPECT_NEAR(particles[0].position[axis], c.newPosition[axis], 1e-5f) << axis;
                EXPECT_NEAR(particles[0].velocity[axis], c.newVelocity[axis], 1e-5f) << axis;
            }
        }
    }
}

TEST_F(WorldParticleColliderTest, ALocalSpaceEmitterBouncesAsAWorldSpaceOne)
{
    // Turned 90 degrees about z: local x is world y, local -x world -y.
    WorldParticleCollider& collider = MakeCollider(false);
    // The angle is in radians. Local (-0.8, 0, 0) turns into (0, -0.8, 0), and the offset of 1 in
    // y lifts it to 0.2.
    auto* transform = static_cast<Transform*>(collider.GetGameObjectPtr()->GetTransform());
    transform->SetLocalRotation(EulerToQuaternion(Vector3f(0, 0, 1.5707964f)));
    transform->SetLocalPosition(Vector3f(0, 1, 0));
    LegacyParticleArray particles(kMemParticles);
    // At world (0, 0.2, 0), falling at 4 per second.
    particles.push_back(Particle(Vector3f(-0.8f, 0, 0), Vector3f(-4, 0, 0)));
    ParticleEmitterState state;
    // The expected maximum of -0.745 lies below zero, so the box has to start out empty and not as
    // a point at the origin.
    state.bounds = MinMaxAABB();
    collider.UpdateParticleCollider(particles, state, 0.1f);
    ASSERT_EQ(particles.size(), 1u);
    // Back in local space: world (0, 0.255, 0) and (0, 2, 0).
    EXPECT_NEAR(particles[0].position.x, 0.255f - 1.0f, 1e-5f);
    EXPECT_NEAR(particles[0].position.y, 0.0f, 1e-5f);
    EXPECT_NEAR(particles[0].velocity.x, 2.0f, 1e-5f);
    EXPECT_NEAR(particles[0].velocity.y, 0.0f, 1e-5f);
    // The bounds grow by the new position.
    EXPECT_NEAR(state.bounds.m_Max.x, 0.255f - 1.0f, 1e-5f);
}

TEST_F(WorldParticleColliderTest, OnlyMovingParticlesAreTestedAndOnlyWithAPhysicsModule)
{
    WorldParticleCollider& collider = MakeCollider(true);
    LegacyParticleArray particles(kMemParticles);
    // Resting inside the floor: never tested.
    particles.push_back(Particle(Vector3f(0, -1, 0), Vector3f(0, 0, 0)));
    ParticleEmitterState state;
    state.worldSpace = true;
    collider.UpdateParticleCollider(particles, state, 0.1f);
    EXPECT_EQ(raycast.rays, 0);
    EXPECT_EQ(particles[0].position, Vector3f(0, -1, 0));

    // Without a physics module nothing collides.
    SetIPhysXRaycast(nullptr);
    // This particle would bounce if the floor were still there, so an unchanged velocity shows
    // that the collision was skipped. It stays unchanged and serves the next check too.
    particles[0] = Particle(Vector3f(0, 0.2f, 0), Vector3f(0, -4, 0));
    collider.UpdateParticleCollider(particles, state, 0.1f);
    EXPECT_EQ(particles[0].velocity, Vector3f(0, -4, 0));

    // And the default answer of a module without single rays is no hit.
    struct BatchOnly final : IRaycast
    {
        Object* RaycastFirstHitObject(const Ray&, float, uint32_t) override { return nullptr; }
    } batchOnly;

    SetIPhysXRaycast(&batchOnly);
    collider.UpdateParticleCollider(particles, state, 0.1f);
    EXPECT_EQ(particles[0].velocity, Vector3f(0, -4, 0));
}

TEST_F(WorldParticleColliderTest, EveryCollidingParticleSendsAPairOfMessages)
{
    // Transforms are chosen because both the emitter's object and the wall have one, so one
    // handler sees both directions. Registration comes before BuildMessageDispatch, which builds
    // the table from what is registered.
    RegisterMessageHandler(Transform::kClassID, kParticleCollision, &RecordCollision, Vorla::GameObject::kClassID);
    BuildMessageDispatch();
    g_Messages.clear();
    WorldParticleCollider& collider = MakeCollider(true);
    collider.m_SendCollisionMessage = true;
    LegacyParticleArray particles(kMemParticles);
    for (int i = 0; i < 10; ++i)
    {
        particles.push_back(Particle(Vector3f(float(i), 0.2f, 0), Vector3f(0, -4, 0)));
    }
    // One more that misses sends nothing.
    particles.push_back(Particle(Vector3f(0, 5, 0), Vector3f(0, -4, 0)));
    ParticleEmitterState state;
    state.worldSpace = true;
    collider.UpdateParticleCollider(particles, state, 0.1f);
    Object* self = collider.GetGameObjectPtr();
    // Ten hits give two messages each; the eleventh particle moves from y = 5.4 to 5 and adds
    // none.
    ASSERT_EQ(g_Messages.size(), 20u);
    for (size_t i = 0; i < g_Messages.size(); i += 2)
    {
        // The emitter's object is told of the wall first, then the wall of the emitter's object.
        EXPECT_EQ(g_Messages[i], std::make_pair(self, static_cast<Object*>(m_Wall)));
        EXPECT_EQ(g_Messages[i + 1], std::make_pair(static_cast<Object*>(m_Wall), self));
    }

    // Off, nothing is sent.
    g_Messages.clear();
    collider.m_SendCollisionMessage = false;
    // After its bounce the particle moves upwards and would miss the floor; it is reset so that a
    // collision does happen and only the flag can keep the list empty.
    particles[0] = Particle(Vector3f(0, 0.2f, 0), Vector3f(0, -4, 0));
    collider.UpdateParticleCollider(particles, state, 0.1f);
    EXPECT_TRUE(g_Messages.empty());
}

/*
 * Runs the physics kit through start-up, forced failures, materials, actor state, stepping, sleep
 * and touch reports, and checks both results and refusals. The plain tests build their own
 * foundation and physics and must end by releasing physics, then foundation. The fixture tests
 * work on the physics, scene, material and event recorder that KitTest holds, and advance time
 * with Step. A refused call is judged by the error codes drained with TakeCodes and by reading the
 * object back to see that nothing moved.
 */
#include "Platform/Physics/PhysObjects.h"
#include "Platform/Physics/PhysSeam.h"
#include "Platform/Physics/tests/PhysTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace VorlaPhys;
using PhysTest::KitTest;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Compares bytes, not values: 0.0 and -0.0 count as different, and a NaN equals a NaN with the
// same bits. That is stricter than a tolerance and shows that a refused write did not even
// re-normalise the pose.
bool SameBits(const Transform& a, const Transform& b)
{
    return std::memcmp(&a, &b, sizeof(Transform)) == 0;
}

// Ignores both objects' attributes and filter data, so whichever pair it is asked about gets
// default contact handling plus a touch-found report. The crowd test counts those reports.
FilterFlags TouchFoundShader(FilterObjectAttributes, FilterData, FilterObjectAttributes, FilterData,
                             PairFlags& pairFlags, const void*, uint32_t)
{
    pairFlags = PairFlag::eCONTACT_DEFAULT | PairFlag::eNOTIFY_TOUCH_FOUND;
    return FilterFlag::eDEFAULT;
}

class TouchReportingKitTest : public KitTest
{
protected:
    // Both members are set before the base SetUp runs, so that whatever it builds from them
    // already has the reporting shader. Set afterwards, they would come too late for it.
    void SetUp() override
    {
        shader = TouchFoundShader;
        events.pointBufferSize = 1;
        KitTest::SetUp();
    }
};
} // namespace

// Covers a whole lifetime against a counting allocator. Each creation that takes a version is
// tried with a wrong one first, so a refusal is also shown to leave the next, correct call
// working.
TEST(PhysStartup, CreationRefusesAnotherVersionAndShutdownFreesEverything)
{
    const KitEntries& kit = *GetKit();
    PhysTest::CountingAllocator allocator;
    PhysTest::RecordingErrors errors;
    // Packs to 0x03020000. The test needs a value that differs from kPhysicsVersion, because the
    // refusals below depend on the mismatch.
    const uint32_t older = (3u << 24) | (2u << 16);

    EXPECT_EQ(kit.CreateFoundation(older, allocator, errors), nullptr);
    // ASSERT rather than EXPECT, since the next line indexes the first entry and must not run on
    // an empty list.
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0].code, ErrorCode::eINVALID_PARAMETER);

    Foundation* foundation = kit.CreateFoundation(kPhysicsVersion, allocator, errors);
    ASSERT_NE(foundation, nullptr);
    EXPECT_EQ(kit.CreateFoundation(kPhysicsVersion, allocator, errors), nullptr) << "only one foundation lives";
    EXPECT_EQ(kit.CreatePhysics(older, *foundation, TolerancesScale()), nullptr);
    Physics* physics = kit.CreatePhysics(kPhysicsVersion, *foundation, TolerancesScale());
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->getTolerancesScale().length, 1.0f);
    EXPECT_EQ(physics->getTolerancesScale().mass, 1000.0f);
    EXPECT_EQ(physics->getTolerancesScale().speed, 10.0f);
    kit.RegisterHeightFields(*physics);
    kit.RegisterCloth(*physics);
    EXPECT_TRUE(kit.InitExtensions(*physics));
    EXPECT_EQ(kit.CreateCooking(older, *foundation, CookingParams(physics->getTolerancesScale())), nullptr);
    Cooking* cooking = kit.CreateCooking(kPhysicsVersion, *foundation, CookingParams(physics->getTolerancesScale()));
    ASSERT_NE(cooking, nullptr);
    EXPECT_TRUE(kit.InitVehicleSDK(*physics));
    // Drops what the deliberate refusals above reported, so the check for an empty list at the end
    // speaks for the scene work and the releases alone.
    errors.errors.clear();

    // A scene with an actor, a mesh and a material, left for the releases to clean up.
    PhysTest::InlineDispatcher dispatcher;
    SceneDesc desc(physics->getTolerancesScale());
    desc.filterShader = kit.DefaultSimulationFilterShader;
    desc.cpuDispatcher = &dispatcher;
    Scene* scene = physics->createScene(desc);
    ASSERT_NE(scene, nullptr);
    Material* material = physics->createMaterial(0.4f, 0.3f, 0.1f);
    RigidDynamic* body = physics->createRigidDynamic(Transform(Vector3f(0, 1, 0)));
    body->createShape(SphereGeometry(0.5f), *material);
    scene->addActor(*body);
    // One full step, simulate and then a blocking fetch, makes the memory that stepping takes part
    // of the final count too.
    scene->simulate(0.02f);
    scene->fetchResults(true);
    // Without this the zero at the end would prove nothing: a kit that bypassed the allocator
    // would also show no live blocks.
    EXPECT_GT(allocator.total.load(), 0);

    // What was built on physics goes first, then physics, then the foundation that everything
    // stands on. The body is never released by hand, so its memory has to go with the scene or
    // physics.
    kit.CloseVehicleSDK();
    cooking->release();
    kit.CloseExtensions();
    scene->release();
    material->release();
    physics->release();
    foundation->release();
    // Read after the foundation's release, because until then the foundation itself may still hold
    // blocks.
    EXPECT_EQ(allocator.live.load(), 0);
    EXPECT_TRUE(errors.errors.empty());
}

// Uses the seam to make named calls fail on request. The pattern is to force a failure, see the
// null or false, then repeat the same call and see it work, which shows that the failure left
// nothing broken behind.
TEST(PhysStartup, ForcedFailuresAnswerLikeFailedCalls)
{
    const KitEntries& kit = *GetKit();
    PhysTest::CountingAllocator allocator;
    PhysTest::RecordingErrors errors;
    PhysTest::InlineDispatcher dispatcher;
    Seam::Enable(true);

    // The second argument decides how long the failure lasts: false fails the next call only,
    // while true, used for CreatePhysics below, keeps failing until the seam is reset.
    Seam::ForceFailure("VorlaPhys::CreateFoundation", false);
    EXPECT_EQ(kit.CreateFoundation(kPhysicsVersion, allocator, errors), nullptr);
    Foundation* foundation = kit.CreateFoundation(kPhysicsVersion, allocator, errors);
    ASSERT_NE(foundation, nullptr) << "a failure forced once passes the next call";

    Seam::ForceFailure("VorlaPhys::CreatePhysics", true);
    EXPECT_EQ(kit.CreatePhysics(kPhysicsVersion, *foundation, TolerancesScale()), nullptr);
    EXPECT_EQ(kit.CreatePhysics(kPhysicsVersion, *foundation, TolerancesScale()), nullptr);
    // The seam is already on here. Enabling it again clears the lasting failure, which is why the
    // CreatePhysics that follows succeeds.
    Seam::Enable(true);
    Physics* physics = kit.CreatePhysics(kPhysicsVersion, *foundation, TolerancesScale());
    ASSERT_NE(physics, nullptr);

    SceneDesc desc(physics->getTolerancesScale());
    desc.filterShader = kit.DefaultSimulationFilterShader;
    desc.cpuDispatcher = &dispatcher;
    for (const char* name : {"VorlaPhys::InitExtensions", "Physics::createScene", "Physics::createRigidStatic",
                             "Physics::createRigidDynamic", "Physics::createMaterial"})
    {
        SCOPED_TRACE(name);
        Seam::ForceFailure(name, false);
        // Copied into a string so that == compares the text; on two const char pointers it would
        // compare addresses.
        const std::string call = name;
        if (call == "VorlaPhys::InitExtensions")
        {
            EXPECT_FALSE(kit.InitExtensions(*physics));
            // The successful retry is the one that CloseExtensions balances at the end of the
            // test.
            EXPECT_TRUE(kit.InitExtensions(*physics));
        }
        else if (call == "Physics::createScene")
        {
            EXPECT_EQ(physics->createScene(desc), nullptr);
            Scene* scene = physics->createScene(desc);
            ASSERT_NE(scene, nullptr);
            scene->release();
        }
        else if (call == "Physics::createRigidStatic")
        {
            EXPECT_EQ(physics->createRigidStatic(Transform()), nullptr);
            // The result is used without a null check: if the one-time failure were not used up by
            // the call before, this line would crash instead of failing an expectation.
            physics->createRigidStatic(Transform())->release();
        }
        else if (call == "Physics::createRigidDynamic")
        {
            EXPECT_EQ(physics->createRigidDynamic(Transform()), nullptr);
            physics->createRigidDynamic(Transform())->release();
        }
        else
        {
            EXPECT_EQ(physics->createMaterial(0.5f, 0.5f, 0.0f), nullptr);
            physics->createMaterial(0.5f, 0.5f, 0.0f)->release();
        }
    }
    // Turned off before the releases, so that no forced failure carries over into later tests in
    // the same process.
    Seam::Enable(false);
    EXPECT_TRUE(errors.errors.empty()) << "forced failures report nothing";
    kit.CloseExtensions();
    physics->release();
    foundation->release();
    EXPECT_EQ(allocator.live.load(), 0);
}

TEST_F(KitTest, MaterialsStopAtTheLimitAndTheDefaultComesFirst)
{
    Material* first = nullptr;
    // Asks for one entry starting at index 0. The fixture's own material was made first, so it
    // must be the one that comes back.
    ASSERT_EQ(physics->getMaterials(&first, 1, 0), 1u);
    EXPECT_EQ(first, material);
    std::vector<Material*> made;
    // The null that ends the loop is the limit itself. The loop makes 65,534 materials, which with
    // the fixture's one gives 65,535, or 2^16 - 1.
    while (Material* m = physics->createMaterial(0.5f, 0.5f, 0.0f))
    {
        made.push_back(m);
    }
    EXPECT_EQ(made.size(), 65534u);
    EXPECT_EQ(physics->getNbMaterials(), 65535u);
    EXPECT_TRUE(TakeCodes().empty()) << "reaching the limit reports nothing";
    made.back()->release();
    // The released pointer leaves the list at once, since the loop at the end releases every entry
    // and would otherwise release this one twice.
    made.pop_back();
    Material* again = physics->createMaterial(0.5f, 0.5f, 0.0f);
    // Shows that a release frees a place under the limit: the count was full, dropped by one, and
    // one more creation now fits.
    ASSERT_NE(again, nullptr);
    made.push_back(again);
    for (Material* m : made)
    {
        m->release();
    }
    EXPECT_EQ(physics->getNbMaterials(), 1u);
}

// The rows fix the ranking: average gives way to min and to multiply, and min gives way to
// multiply and to max. With 0.2 and 0.6, average gives (0.2 + 0.6) / 2 = 0.4, multiply 0.2 * 0.6 =
// 0.12, min 0.2 and max 0.6, so each result tells which mode was used.
TEST(PhysMaterial, CombineModesTheLargerModeWins)
{
    struct Case
    {
        CombineMode::Enum modeA;
        CombineMode::Enum modeB;
        // One number serves friction and restitution alike, because both materials use the same
        // value and the same mode for the two.
        float expected;
    };

    // Dynamic frictions 0.2 and 0.6; the restitutions follow the same rule.
    const Case cases[] = {
        {CombineMode::eAVERAGE, CombineMode::eAVERAGE, 0.4f},   {CombineMode::eMIN, CombineMode::eAVERAGE, 0.2f},
        {CombineMode::eAVERAGE, CombineMode::eMULTIPLY, 0.12f}, {CombineMode::eMIN, CombineMode::eMAX, 0.6f},
        {CombineMode::eMULTIPLY, CombineMode::eMIN, 0.12f},
    };
    PhysTest::CountingAllocator allocator;
    PhysTest::RecordingErrors errors;
    Foundation* foundation = GetKit()->CreateFoundation(kPhysicsVersion, allocator, errors);
    Physics* physics = GetKit()->CreatePhysics(kPhysicsVersion, *foundation, TolerancesScale());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.modeA) << " with " << int(c.modeB));
        // The cast gives access to Combine on the implementation type. It is unchecked, so it
        // relies on createMaterial returning a MaterialImpl. Static friction is 0.9 on both sides,
        // a value that no row expects, so a mix-up of static and dynamic friction would show.
        auto* a = static_cast<Detail::MaterialImpl*>(physics->createMaterial(0.9f, 0.2f, 0.2f));
        auto* b = static_cast<Detail::MaterialImpl*>(physics->createMaterial(0.9f, 0.6f, 0.6f));
        a->setFrictionCombineMode(c.modeA);
        a->setRestitutionCombineMode(c.modeA);
        b->setFrictionCombineMode(c.modeB);
        b->setRestitutionCombineMode(c.modeB);
        float friction = 0.0f;
        float restitution = 0.0f;
        Detail::MaterialImpl::Combine(*a, *b, friction, restitution);
        EXPECT_NEAR(friction, c.expected, 1e-6f);
        EXPECT_NEAR(restitution, c.expected, 1e-6f);
        EXPECT_EQ(a->getStaticFriction(), 0.9f) << "static friction is stored and answered";
        a->release();
        b->release();
    }
    physics->release();
    foundation->release();
}

// Each bad call must report exactly one code and change nothing. All the state is read again after
// each call, so damage to a neighbouring shape or to the body shows up under the name of the call
// that caused it.
TEST_F(KitTest, BadNumbersAreRefusedAndLeaveTheObjectAsItWas)
{
    RigidDynamic* body = AddDynamicBox(Vector3f(0, 2, 0), Vector3f(0.5f, 0.5f, 0.5f));
    body->setLinearVelocity(Vector3f(1, 0, 0));
    Shape* box = nullptr;
    // Fetches the shape that AddDynamicBox made, before the ball and the capsule are added, so
    // index 0 is the box.
    body->getShapes(&box, 1, 0);
    Shape* ball = body->createShape(SphereGeometry(0.25f), *material, Transform(Vector3f(0, 1, 0)));
    Shape* capsule = body->createShape(CapsuleGeometry(0.2f, 0.5f), *material, Transform(Vector3f(0, -1, 0)));
    // The result is dropped on purpose: this empties the recorder so that the first case sees only
    // its own code.
    TakeCodes();

    struct Case
    {
        const char* what;
        std::function<void()> call;
    };

    // The lambdas capture by reference, so they act on the shapes above and must run while this
    // scope is alive, as the loop below does.
    const Case cases[] = {
        {"NaN pose",
         [&]
         {
             body->setGlobalPose(Transform(Vector3f(kNaN, 0, 0)));
         }},
        {"infinite radius",
         [&]
         {
             ball->setGeometry(SphereGeometry(kInf));
         }},
        {"zero half extent",
         [&]
         {
             box->setGeometry(BoxGeometry(Vector3f(0.5f, 0.0f, 0.5f)));
         }},
        {"negative capsule height",
         [&]
         {
             capsule->setGeometry(CapsuleGeometry(0.2f, -1.0f));
         }},
        {"NaN velocity",
         [&]
         {
             body->setLinearVelocity(Vector3f(0, kNaN, 0));
         }},
        {"NaN local pose",
         [&]
         {
             ball->setLocalPose(Transform(Vector3f(0, kNaN, 0)));
         }},
        {"new shape of zero radius",
         [&]
         {
             EXPECT_EQ(body->createShape(SphereGeometry(0.0f), *material), nullptr);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.call();
        EXPECT_EQ(TakeCodes(), std::vector<ErrorCode::Enum>{ErrorCode::eINVALID_PARAMETER});
        // The pose is compared bit for bit with the one the body was created at, so a NaN that
        // reached even one component fails here.
        EXPECT_TRUE(SameBits(body->getGlobalPose(), Transform(Vector3f(0, 2, 0))));
        EXPECT_EQ(body->getLinearVelocity(), Vector3f(1, 0, 0));
        // Box, ball and capsule. The refused createShape must not leave a half-made fourth shape
        // attached.
        EXPECT_EQ(body->getNbShapes(), 3u);
        BoxGeometry boxGeometry;
        // The getter answers whether the shape is of that kind. The assertion stops the test
        // before an unfilled geometry is compared.
        ASSERT_TRUE(box->getBoxGeometry(boxGeometry));
        EXPECT_EQ(boxGeometry.halfExtents, Vector3f(0.5f, 0.5f, 0.5f));
        SphereGeometry sphere;
        ASSERT_TRUE(ball->getSphereGeometry(sphere));
        EXPECT_EQ(sphere.radius, 0.25f);
        CapsuleGeometry capsuleGeometry;
        ASSERT_TRUE(capsule->getCapsuleGeometry(capsuleGeometry));
        EXPECT_EQ(capsuleGeometry.halfHeight, 0.5f);
        EXPECT_EQ(ball->getLocalPose().p, Vector3f(0, 1, 0));
    }
}

// Makes ten writes while a step is open and expects each to be refused outright, not queued: after
// the fetch the values must still be the old ones.
TEST_F(KitTest, WritesBetweenSimulateAndFetchAreRefused)
{
    RigidDynamic* body = AddDynamicBox(Vector3f(0, 2, 0), Vector3f(0.5f, 0.5f, 0.5f));
    Shape* shape = nullptr;
    body->getShapes(&shape, 1, 0);
    // Created before simulate, so that inside the open step adding it to the scene is the only
    // thing that can be refused about it.
    RigidStatic* outside = physics->createRigidStatic(Transform());
    TakeCodes();
    scene->simulate(0.02f);
    // Reading is allowed during the step. The pose seen here has to be the one seen after the
    // fetch, which also rules out a refused setGlobalPose being applied late.
    const Transform stepped = body->getGlobalPose();

    body->setGlobalPose(Transform(Vector3f(5, 5, 5)));
    body->setLinearVelocity(Vector3f(3, 0, 0));
    body->setMass(7.0f);
    shape->setLocalPose(Transform(Vector3f(1, 0, 0)));
    shape->setFlag(ShapeFlag::eSIMULATION_SHAPE, false);
    shape->setSimulationFilterData(FilterData{1, 2, 3, 4});
    EXPECT_EQ(body->createShape(SphereGeometry(1.0f), *material), nullptr);
    scene->setGravity(Vector3f(0, 0, 0));
    scene->addActor(*outside);
    scene->removeActor(*body);
    const std::vector<ErrorCode::Enum> codes = TakeCodes();
    // One code for each refused call: three on the body, three on the shape, then createShape,
    // setGravity, addActor and removeActor.
    EXPECT_EQ(codes.size(), 10u);
    for (ErrorCode::Enum code : codes)
    {
        EXPECT_EQ(code, ErrorCode::eINVALID_PARAMETER);
    }
    ASSERT_TRUE(scene->fetchResults(true));

    EXPECT_TRUE(SameBits(body->getGlobalPose(), stepped));
    // The body only falls, so a sideways speed of 3 could come from nothing but the refused write.
    EXPECT_NE(body->getLinearVelocity().x, 3.0f);
    EXPECT_EQ(body->getMass(), 1.0f);
    EXPECT_EQ(shape->getLocalPose().p, Vector3f::zero);
    EXPECT_EQ(shape->getFlags() & ShapeFlag::eSIMULATION_SHAPE, ShapeFlag::eSIMULATION_SHAPE);
    EXPECT_EQ(shape->getSimulationFilterData(), FilterData());
    EXPECT_EQ(body->getNbShapes(), 1u);
    EXPECT_EQ(scene->getGravity(), Vector3f(0, -9.81f, 0));
    // If only the add had gone through this would be 2, and if only the removal had, 0.
    EXPECT_EQ(scene->getNbActors(ActorTypeFlag::eRIGID_STATIC | ActorTypeFlag::eRIGID_DYNAMIC), 1u);
    // Never entered the scene, so the test still has to let go of it itself.
    outside->release();
}

TEST_F(KitTest, DroppedBoxComesToRestOnAStaticBox)
{
    // The centre at -0.5 and half height 0.5 put the top face at y = 0. The box, half height 0.5,
    // must therefore settle with its centre near 0.5 after falling one metre.
    AddStaticBox(Vector3f(0, -0.5f, 0), Vector3f(5, 0.5f, 5));
    RigidDynamic* box = AddDynamicBox(Vector3f(0, 1.5f, 0), Vector3f(0.5f, 0.5f, 0.5f));
    Step(100);
    EXPECT_NEAR(box->getGlobalPose().p.y, 0.5f, 0.02f);
    EXPECT_LT(Magnitude(box->getLinearVelocity()), 0.05f);
}

TEST_F(KitTest, ActorsAreCountedAndListedByType)
{
    RigidStatic* ground = AddStaticBox(Vector3f(0, -1, 0), Vector3f(5, 1, 5));
    RigidDynamic* a = AddDynamicBox(Vector3f(0, 1, 0), Vector3f(0.5f, 0.5f, 0.5f));
    RigidDynamic* b = AddDynamicBox(Vector3f(3, 1, 0), Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(scene->getNbActors(ActorTypeFlag::eRIGID_STATIC), 1u);
    EXPECT_EQ(scene->getNbActors(ActorTypeFlag::eRIGID_DYNAMIC), 2u);
    Actor* listed[4] = {};
    // Results come in the order in which the actors were added, which the two comparisons below
    // rely on.
    ASSERT_EQ(scene->getActors(ActorTypeFlag::eRIGID_DYNAMIC, listed, 4), 2u);
    EXPECT_EQ(listed[0], a);
    EXPECT_EQ(listed[1], b);
    // The last argument skips the first match. Three actors match both types, the ground first, so
    // starting at 1 leaves a and b.
    ASSERT_EQ(scene->getActors(ActorTypeFlag::eRIGID_STATIC | ActorTypeFlag::eRIGID_DYNAMIC, listed, 4, 1), 2u);
    EXPECT_EQ(listed[0], a);
    EXPECT_EQ(listed[1], b);
    EXPECT_EQ(ground->getScene(), scene);
    scene->removeActor(*a);
    EXPECT_EQ(a->getScene(), nullptr);
    EXPECT_EQ(scene->getNbActors(ActorTypeFlag::eRIGID_DYNAMIC), 1u);
    // Removal only took the actor out of the scene; it still exists and needs its own release.
    a->release();
    const Bounds3 bounds = scene->getWorldBounds();
    // The ground spans x from -5 to 5 with its top at 0. The highest point is the top of b, 1 +
    // 0.5 = 1.5.
    EXPECT_NEAR(bounds.minimum.x, -5.0f, 1e-4f);
    EXPECT_NEAR(bounds.maximum.x, 5.0f, 1e-4f);
    EXPECT_NEAR(bounds.maximum.y, 1.5f, 1e-4f);
}

TEST_F(KitTest, KinematicTargetsSleepAndWake)
{
    RigidDynamic* mover = AddDynamicBox(Vector3f(0, 5, 0), Vector3f(0.5f, 0.5f, 0.5f));
    mover->setRigidBodyFlag(RigidBodyFlag::eKINEMATIC, true);
    mover->setKinematicTarget(Transform(Vector3f(1, 5, 0)));
    Transform target;
    // Answers true while a target is waiting. The same call after the step must answer false,
    // since the step used the target up.
    ASSERT_TRUE(mover->getKinematicTarget(target));
    Step();
    EXPECT_NEAR(mover->getGlobalPose().p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(mover->getGlobalPose().p.y, 5.0f, 1e-5f) << "no gravity on a kinematic actor";
    EXPECT_FALSE(mover->getKinematicTarget(target)) << "a target lasts one step";

    // Placed at x = 5, four metres from where the mover ends, so no contact between them can wake
    // it.
    RigidDynamic* body = AddDynamicBox(Vector3f(5, 5, 0), Vector3f(0.5f, 0.5f, 0.5f));
    body->putToSleep();
    EXPECT_TRUE(body->isSleeping());
    Step(5);
    // Exact equality is right here: a body that is skipped by the step keeps its stored position,
    // while one that fell even slightly would differ.
    EXPECT_EQ(body->getGlobalPose().p.y, 5.0f) << "a sleeping body does not fall";
    body->wakeUp();
    EXPECT_FALSE(body->isSleeping());
    Step(5);
    EXPECT_LT(body->getGlobalPose().p.y, 5.0f);

    body->setSleepThreshold(0.02f);
    EXPECT_EQ(body->getSleepThreshold(), 0.02f);
    body->setSolverIterationCounts(8, 2);
    uint32_t positions = 0;
    uint32_t velocities = 0;
    body->getSolverIterationCounts(positions, velocities);
    EXPECT_EQ(positions, 8u);
    EXPECT_EQ(velocities, 2u);
}

// A step solves with the largest position count among the actors awake when it starts. Each run
// settles the same stack in a new scene.
TEST_F(KitTest, StepsSolveWithTheLargestCountOfTheAwakeActors)
{
    enum class Extra
    {
        kNone,
        kAwakeStackBox,
        kSleepingBox,
    };
    const auto settle = [this](Extra extra)
    {
        // The new scene replaces the fixture's in the same member, so AddStaticBox, AddDynamicBox
        // and Step work on it. A fresh scene per run keeps contacts and solver state of the last
        // run out of the comparison.
        scene->release();
        SceneDesc desc(physics->getTolerancesScale());
        desc.gravity = Vector3f(0.0f, -9.81f, 0.0f);
        desc.filterShader = kit().DefaultSimulationFilterShader;
        desc.cpuDispatcher = &dispatcher;
        desc.simulationEventCallback = &events;
        scene = physics->createScene(desc);
        AddStaticBox(Vector3f(0, -0.5f, 0), Vector3f(5, 0.5f, 5));
        RigidDynamic* stack[3];
        for (int i = 0; i < 3; ++i)
        {
            // Centres go to x = 0, 0.05, 0.1 and y = 0.55, 1.6, 2.65, which leaves gaps of 0.05
            // under each box. The small drops and the sideways offset give the solver uneven
            // contacts to work on, so the iteration count can show in the result.
            stack[i] =
                AddDynamicBox(Vector3f(0.05f * float(i), 0.55f + 1.05f * float(i), 0), Vector3f(0.5f, 0.5f, 0.5f));
        }
        if (extra == Extra::kAwakeStackBox)
        {
            stack[1]->setSolverIterationCounts(30, 1);
        }
        if (extra == Extra::kSleepingBox)
        {
            // Far from the stack, so it cannot touch it. Its larger count is the only way it could
            // change the outcome.
            RigidDynamic* idle = AddDynamicBox(Vector3f(50, 50, 0), Vector3f(0.5f, 0.5f, 0.5f));
            idle->setSolverIterationCounts(30, 1);
            idle->putToSleep();
        }
        Step(30);
        // The top box rests on the other two, so differences in solving them add up in its
        // position.
        return stack[2]->getGlobalPose().p;
    };
    const Vector3f plain = settle(Extra::kNone);
    // Both checks are exact, with no tolerance. They rest on equal scenes stepping to identical
    // results, so anything that makes stepping vary from run to run breaks the second one.
    EXPECT_NE(settle(Extra::kAwakeStackBox), plain) << "an awake actor's larger count is used";
    EXPECT_EQ(settle(Extra::kSleepingBox), plain) << "a sleeping actor's count is not";
}

TEST_F(KitTest, CentreOfMassPoseKeepsTheActorPose)
{
    RigidDynamic* body = AddDynamicBox(Vector3f(1, 2, 3), Vector3f(0.5f, 0.5f, 0.5f));
    // Moves the mass centre 0.25 up inside the body. Bullet places a rigid body by its mass
    // centre, so the offset has to be taken out again wherever the actor's pose or its shapes are
    // read.
    body->setCMassLocalPose(Transform(Vector3f(0, 0.25f, 0)));
    const Transform pose = body->getGlobalPose();
    EXPECT_NEAR(pose.p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(pose.p.y, 2.0f, 1e-6f);
    const Bounds3 bounds = body->getWorldBounds(1.0f);
    // The box spans 2 - 0.5 to 2 + 0.5. An offset left in the shapes would shift both bounds by
    // 0.25. The argument 1.0 means no inflation.
    EXPECT_NEAR(bounds.minimum.y, 1.5f, 1e-4f) << "the shapes stay where the actor has them";
    EXPECT_NEAR(bounds.maximum.y, 2.5f, 1e-4f);
}

TEST_F(KitTest, BounceThresholdDecidesWhetherAContactBounces)
{
    struct Case
    {
        float threshold;
        bool bounces;
    };

    // The ball meets the ground at about 3.1 m/s.
    const Case cases[] = {{0.5f, true}, {5.0f, false}};
    Material* bouncy = physics->createMaterial(0.5f, 0.5f, 1.0f);
    // Max outranks the other modes, so the pair uses the ball's restitution of 1.0 whatever the
    // ground's material holds.
    bouncy->setRestitutionCombineMode(CombineMode::eMAX);
    RigidStatic* ground = AddStaticBox(Vector3f(0, -0.5f, 0), Vector3f(5, 0.5f, 5));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold);
        scene->setBounceThresholdVelocity(c.threshold);
        EXPECT_EQ(scene->getBounceThresholdVelocity(), c.threshold);
        RigidDynamic* ball = physics->createRigidDynamic(Transform(Vector3f(0, 1.0f, 0)));
        ball->createShape(SphereGeometry(0.5f), *bouncy);
        scene->addActor(*ball);
        float highest = 0.0f;
        bool landed = false;
        for (int i = 0; i < 60; ++i)
        {
            Step();
            const float y = ball->getGlobalPose().p.y;
            // The ball rests at y = 0.5, so 0.52 means that it has reached the ground. Heights
            // count only from then on; otherwise the starting height of 1.0 would pass for a
            // bounce.
            landed = landed || y < 0.52f;
            if (landed)
            {
                highest = std::max(highest, y);
            }
        }
        // 0.7 lies 0.2 above rest, well clear of contact jitter and well below the height that a
        // full bounce returns to.
        EXPECT_EQ(highest > 0.7f, c.bounces);
        // Released in each pass, so that the next ball falls on bare ground.
        ball->release();
    }
    (void)ground;
    bouncy->release();
}

TEST_F(KitTest, RemovingAnActorWakesWhatTouchedItWhenAsked)
{
    for (const bool wake : {true, false})
    {
        SCOPED_TRACE(wake ? "wake on lost touch" : "no wake");
        RigidStatic* ground = AddStaticBox(Vector3f(0, -0.5f, 0), Vector3f(5, 0.5f, 5));
        RigidDynamic* below = AddDynamicBox(Vector3f(0, 0.5f, 0), Vector3f(0.5f, 0.5f, 0.5f));
        RigidDynamic* above = AddDynamicBox(Vector3f(0, 1.5f, 0), Vector3f(0.5f, 0.5f, 0.5f));
        // The boxes start exactly face to face. A few steps let the contacts form, since waking by
        // lost touch needs a touch to lose.
        Step(10);
        // Both are put to sleep by hand, so if the upper box is awake afterwards it is the removal
        // that woke it.
        below->putToSleep();
        above->putToSleep();
        scene->removeActor(*below, wake);
        EXPECT_EQ(above->isSleeping(), !wake);
        below->release();
        above->release();
        ground->release();
    }
}

TEST_F(KitTest, DefaultMaterialChangesReachBodiesThatUseIt)
{
    // Bodies of the default material alone meet without the contact callback, on values taken when
    // they were built; a later change of the material must reach them.
    struct Case
    {
        float restitution;
        bool bounces;
    };

    const Case cases[] = {{1.0f, true}, {0.0f, false}};
    // Low enough for the landing at about 3.1 m/s to count as a bounce, so the outcome depends on
    // restitution alone.
    scene->setBounceThresholdVelocity(0.5f);
    AddStaticBox(Vector3f(0, -0.5f, 0), Vector3f(5, 0.5f, 5));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "restitution " << c.restitution);
        RigidDynamic* ball = physics->createRigidDynamic(Transform(Vector3f(0, 1.0f, 0)));
        ball->createShape(SphereGeometry(0.5f), *material);
        scene->addActor(*ball);
        // Set after the ball was built and added, and long after the ground was. The second case
        // also lowers it from 1 to 0, so both directions have to reach the ground that lives
        // through both cases.
        material->setRestitution(c.restitution);
        float highest = 0.0f;
        bool landed = false;
        for (int i = 0; i < 60; ++i)
        {
            Step();
            const float y = ball->getGlobalPose().p.y;
            landed = landed || y < 0.52f;
            // As in the bounce test, the peak is taken only after the ball has come down once.
            highest = landed ? std::max(highest, y) : highest;
        }
        EXPECT_EQ(highest > 0.7f, c.bounces);
        ball->release();
    }
}

// A crowd of spheres all overlapping one another has more touching pairs (4,950) than Bullet's
// fixed pools hold: each pair still reports its touch, and the crowd can leave and come back
// with nothing lost or left behind.
TEST_F(TouchReportingKitTest, EveryPairOfACrowdPastThePoolsTouchesAndTheCrowdCanLeaveAndReturn)
{
    constexpr int kBodies = 100;
    // The second round must give the same count as the first. Pairs left over from the released
    // crowd, or pool space not given back, would show there.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        std::vector<RigidDynamic*> crowd;
        for (int i = 0; i < kBodies; ++i)
        {
            // A 10 by 10 grid with 0.01 spacing. The farthest two centres are about 0.13 apart,
            // far less than the 1.0 of two radii, so every sphere overlaps every other.
            RigidDynamic* body =
                physics->createRigidDynamic(Transform(Vector3f(0.01f * float(i % 10), 0.01f * float(i / 10), 0)));
            body->createShape(SphereGeometry(0.5f), *material);
            scene->addActor(*body);
            crowd.push_back(body);
        }
        events.contacts.clear();
        Step();
        // Each unordered pair counts once: 100 * 99 / 2 = 4,950. A pair reported twice fails this
        // as surely as one that is missing.
        EXPECT_EQ(events.contacts.size(), size_t(kBodies * (kBodies - 1) / 2));
        for (RigidDynamic* body : crowd)
        {
            body->release();
        }
    }
}

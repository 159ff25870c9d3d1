/*
 * Checks which contact and trigger events a scene reports for the pair flags a filter shader
 * answers. Each test writes those flags into file-scope variables, places shapes, steps the scene
 * and reads what the fixture's events recorder gathered. The shader reads the variables when a new
 * pair turns up, so they have to be set before the step that brings the shapes together. The
 * recorder keeps adding to its lists, so tests with several phases clear them in between. Step
 * counts and height bounds rest on steps of 0.02 s.
 */
#include "Platform/Physics/tests/PhysTestSupport.h"

#include <algorithm>

using namespace VorlaPhys;
using PhysTest::KitTest;

namespace
{
// The pair flags the next shader calls answer, and whether they suppress.
PairFlags g_ShaderFlags = 0;
bool g_ShaderSuppresses = false;
int g_ShaderCalls = 0;

// Ignores both objects, so each pair gets the same scripted answer. The pair flags are filled in
// even when the pair is suppressed, which lets a test show that suppression wins over requested
// notifications. The script sits in globals because a plain function carries no state of its own.
FilterFlags ScriptedShader(FilterObjectAttributes, FilterData, FilterObjectAttributes, FilterData, PairFlags& pairFlags,
                           const void*, uint32_t)
{
    ++g_ShaderCalls;
    pairFlags = g_ShaderFlags;
    return g_ShaderSuppresses ? FilterFlag::eSUPPRESS : FilterFlag::eDEFAULT;
}

class EventTest : public KitTest
{
protected:
    // The globals outlive a test, so they are reset here or one test's script would leak into the
    // next. The shader is put in place before the base set-up runs, since that is where the scene
    // comes from.
    void SetUp() override
    {
        g_ShaderFlags = PairFlag::eCONTACT_DEFAULT;
        g_ShaderSuppresses = false;
        g_ShaderCalls = 0;
        shader = ScriptedShader;
        KitTest::SetUp();
    }

    RigidStatic* AddTrigger(const Vector3f& position, const Vector3f& halfExtents)
    {
        RigidStatic* actor = physics->createRigidStatic(Transform(position));
        Shape* shape = actor->createShape(BoxGeometry(halfExtents), *material);
        // The simulation flag goes off before the trigger flag comes on, so the shape does not
        // hold both roles at once, and both are settled before the actor enters the scene.
        shape->setFlag(ShapeFlag::eSIMULATION_SHAPE, false);
        shape->setFlag(ShapeFlag::eTRIGGER_SHAPE, true);
        scene->addActor(*actor);
        return actor;
    }

    static Shape* FirstShape(RigidActor* actor)
    {
        Shape* shape = nullptr;
        actor->getShapes(&shape, 1, 0);
        return shape;
    }
};
} // namespace

TEST_F(EventTest, ContactPairCarriesExactlyTheShaderFlags)
{
    const PairFlags cases[] = {
        PairFlag::eSOLVE_CONTACT | PairFlag::eDETECT_DISCRETE_CONTACT | PairFlag::eNOTIFY_TOUCH_FOUND,
        PairFlag::eSOLVE_CONTACT | PairFlag::eDETECT_DISCRETE_CONTACT | PairFlag::eNOTIFY_TOUCH_PERSISTS,
        PairFlag::eSOLVE_CONTACT | PairFlag::eDETECT_DISCRETE_CONTACT | PairFlag::eNOTIFY_TOUCH_FOUND |
            PairFlag::eNOTIFY_TOUCH_LOST | PairFlag::eNOTIFY_CONTACT_POINTS,
        PairFlag::eDETECT_DISCRETE_CONTACT | PairFlag::eNOTIFY_TOUCH_FOUND | PairFlag::eNOTIFY_TOUCH_PERSISTS,
        PairFlag::eSOLVE_CONTACT | PairFlag::eDETECT_CCD_CONTACT | PairFlag::eNOTIFY_TOUCH_FOUND |
            PairFlag::eNOTIFY_CONTACT_POINTS,
    };
    for (PairFlags flags : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << flags);
        g_ShaderFlags = flags;
        g_ShaderCalls = 0;
        events.contacts.clear();
        RigidStatic* ground = AddStaticBox(Vector3f(0, -0.5f, 0), Vector3f(5, 0.5f, 5));
        // The box starts 0.02 above the ground, whose top is at 0, so it lands within a few of the
        // ten steps and both found and persisting touches have time to appear.
        RigidDynamic* box = AddDynamicBox(Vector3f(0, 0.52f, 0), Vector3f(0.5f, 0.5f, 0.5f));
        Step(10);
        EXPECT_EQ(g_ShaderCalls, 1) << "one call for the one new pair";
        ASSERT_FALSE(events.contacts.empty());
        for (const PhysTest::RecordedContact& contact : events.contacts)
        {
            EXPECT_EQ(contact.pair.requestedFlags, flags);
            EXPECT_EQ(contact.pair.events & ~flags, 0) << "only requested notifications";
            EXPECT_EQ(!contact.points.empty(), (flags & PairFlag::eNOTIFY_CONTACT_POINTS) != 0);
        }
        const bool solved = (flags & PairFlag::eSOLVE_CONTACT) != 0;
        // In ten steps of 0.02 s a free box drops about 0.2, from 0.52 to roughly 0.3, while a
        // held one stays near 0.5, so 0.4 tells the two apart.
        EXPECT_EQ(box->getGlobalPose().p.y > 0.4f, solved) << "an unsolved pair lets the box sink";
        box->release();
        ground->release();
        // This step lets the scene work off the removed pair; a lost touch reported here is wiped
        // by the clear at the top of the next case.
        Step();
    }
}

TEST_F(EventTest, SuppressedPairNeverTouches)
{
    // The notification is requested along with the suppression, so an empty record shows the
    // suppression at work and not a missing request. In 50 steps the box falls about 5, from 1 to
    // near -4, well under the slab's underside at -1.
    g_ShaderFlags = PairFlag::eCONTACT_DEFAULT | PairFlag::eNOTIFY_TOUCH_FOUND;
    g_ShaderSuppresses = true;
    AddStaticBox(Vector3f(0, -0.5f, 0), Vector3f(5, 0.5f, 5));
    RigidDynamic* box = AddDynamicBox(Vector3f(0, 1.0f, 0), Vector3f(0.5f, 0.5f, 0.5f));
    Step(50);
    EXPECT_LT(box->getGlobalPose().p.y, -1.0f) << "the box falls through";
    EXPECT_TRUE(events.contacts.empty());
    EXPECT_EQ(g_ShaderCalls, 1) << "the shader is asked once while the pair lasts";
}

TEST_F(EventTest, TouchFoundPersistsAndLostInOrder)
{
    g_ShaderFlags = PairFlag::eCONTACT_DEFAULT | PairFlag::eNOTIFY_TOUCH_FOUND | PairFlag::eNOTIFY_TOUCH_PERSISTS |
                    PairFlag::eNOTIFY_TOUCH_LOST | PairFlag::eNOTIFY_CONTACT_POINTS;
    AddStaticBox(Vector3f(0, -0.5f, 0), Vector3f(5, 0.5f, 5));
    RigidDynamic* box = AddDynamicBox(Vector3f(0, 0.6f, 0), Vector3f(0.5f, 0.5f, 0.5f));
    Step(20);
    ASSERT_GE(events.contacts.size(), 2u);
    EXPECT_EQ(events.contacts[0].pair.events, PairFlag::eNOTIFY_TOUCH_FOUND);
    EXPECT_EQ(events.contacts.back().pair.events, PairFlag::eNOTIFY_TOUCH_PERSISTS);
    // A reference into the recorded list: it dies at the clear() below, so everything needed from
    // it is read before that.
    const PhysTest::RecordedContact& resting = events.contacts.back();
    EXPECT_EQ(resting.header.actors[1], box) << "actors follow the shapes' order";
    float impulse = 0.0f;
    for (const ContactPairPoint& point : resting.points)
    {
        EXPECT_LT(point.normal.y, -0.9f) << "from the second shape (the box) towards the first (the ground)";
        // The normal points down, so the impulse has a negative y and is subtracted to give a
        // positive sum. For a mass of 1 that sum should be 9.81 * 0.02, about 0.196.
        impulse -= point.impulse.y;
    }
    EXPECT_NEAR(impulse, 9.81f * 0.02f, 0.05f) << "the impulses carry the box's weight for one step";

    events.contacts.clear();
    // Moving the box far up in one go ends the touch within a single step, so just one lost event
    // may follow, and it has no points as nothing touches any more.
    box->setGlobalPose(Transform(Vector3f(0, 10, 0)));
    Step();
    ASSERT_EQ(events.contacts.size(), 1u);
    EXPECT_EQ(events.contacts[0].pair.events, PairFlag::eNOTIFY_TOUCH_LOST);
    EXPECT_TRUE(events.contacts[0].points.empty());
    EXPECT_EQ(events.callsOutsideFetch, 0);
}

TEST_F(EventTest, TriggersReportOnlyFoundAndLost)
{
    // Even a shader asking for persisting touches gets found and lost only.
    g_ShaderFlags = PairFlag::eTRIGGER_DEFAULT | PairFlag::eNOTIFY_TOUCH_PERSISTS;
    // The zone spans -1 to 1 on each axis. The kinematic box and the moving trigger both lie
    // inside it but miss each other: the box ends at x 0.25 and the trigger begins at 0.3. The
    // falling box at x 3 stays outside.
    RigidStatic* zone = AddTrigger(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    RigidDynamic* body = AddDynamicBox(Vector3f(0, 0.5f, 0), Vector3f(0.25f, 0.25f, 0.25f));
    body->setRigidBodyFlag(RigidBodyFlag::eKINEMATIC, true);
    RigidDynamic* moving = physics->createRigidDynamic(Transform(Vector3f(0.5f, 0, 0)));
    Shape* movingTrigger = moving->createShape(BoxGeometry(Vector3f(0.2f, 0.2f, 0.2f)), *material);
    movingTrigger->setFlag(ShapeFlag::eSIMULATION_SHAPE, false);
    movingTrigger->setFlag(ShapeFlag::eTRIGGER_SHAPE, true);
    moving->setRigidBodyFlag(RigidBodyFlag::eKINEMATIC, true);
    RigidDynamic* falling = AddDynamicBox(Vector3f(3, 0.5f, 0), Vector3f(0.25f, 0.25f, 0.25f));
    scene->addActor(*moving);
    Step(5);
    std::vector<std::pair<Shape*, Shape*>> found;
    for (const TriggerPair& pair : events.triggers)
    {
        EXPECT_EQ(pair.status, PairFlag::eNOTIFY_TOUCH_FOUND);
        found.emplace_back(pair.triggerShape, pair.otherShape);
    }
    EXPECT_EQ(found.size(), 2u) << "the zone with the kinematic box and the zone with the moving trigger";
    EXPECT_NE(std::find(found.begin(), found.end(), std::make_pair(FirstShape(zone), FirstShape(body))), found.end());
    (void)falling;

    events.triggers.clear();
    // Only the box leaves; the moving trigger stays in the zone and has nothing new to report, so
    // one lost event is expected. Its flags are 0 because no shape was removed.
    body->setKinematicTarget(Transform(Vector3f(0, 5, 0)));
    Step(3);
    ASSERT_EQ(events.triggers.size(), 1u);
    EXPECT_EQ(events.triggers[0].status, PairFlag::eNOTIFY_TOUCH_LOST);
    EXPECT_EQ(events.triggers[0].otherShape, FirstShape(body));
    EXPECT_EQ(events.triggers[0].flags, 0);
}

// A trigger shape follows its moving actor after each step, however the actor came to have one:
// given one in the scene, added with it, or taken out and put back; another actor leaving with
// its own leaves it following.
TEST_F(EventTest, MovingTriggersFollowTheirActors)
{
    g_ShaderFlags = PairFlag::eTRIGGER_DEFAULT;
    RigidStatic* zone = AddTrigger(Vector3f(0, 5, 0), Vector3f(1, 1, 1));
    const auto kinematicAt = [this](const Vector3f& place)
    {
        RigidDynamic* actor = physics->createRigidDynamic(Transform(place));
        actor->setRigidBodyFlag(RigidBodyFlag::eKINEMATIC, true);
        return actor;
    };
    const auto addTrigger = [this](RigidDynamic& actor)
    {
        Shape* shape = actor.createShape(BoxGeometry(Vector3f(0.2f, 0.2f, 0.2f)), *material);
        shape->setFlag(ShapeFlag::eSIMULATION_SHAPE, false);
        shape->setFlag(ShapeFlag::eTRIGGER_SHAPE, true);
        return shape;
    };
    const auto foundWithZone = [&](const Shape* shape)
    {
        const Shape* zoneShape = FirstShape(zone);
        return std::any_of(events.triggers.begin(), events.triggers.end(),
                           [&](const TriggerPair& pair)
                           {
                               // Both shapes are triggers here, so either may stand as the trigger
                               // of the pair; both orders are accepted.
                               const bool withZone = pair.triggerShape == zoneShape || pair.otherShape == zoneShape;
                               const bool withShape = pair.triggerShape == shape || pair.otherShape == shape;
                               return withZone && withShape && pair.status == PairFlag::eNOTIFY_TOUCH_FOUND;
                           });
    };

    RigidDynamic* given = kinematicAt(Vector3f(-4, 0, 0));
    scene->addActor(*given);
    Step();
    Shape* givenTrigger = addTrigger(*given);
    Step();
    events.triggers.clear();
    // The target puts the trigger at x -0.7 to -0.3 around y 5, inside the zone. A trigger shape
    // left behind at x -4 would not reach it, so a found event proves that it moved along.
    given->setKinematicTarget(Transform(Vector3f(-0.5f, 5, 0)));
    Step(2);
    EXPECT_TRUE(foundWithZone(givenTrigger)) << "a trigger given to an actor in the scene";

    RigidDynamic* born = kinematicAt(Vector3f(4, 0, 0));
    Shape* bornTrigger = addTrigger(*born);
    scene->addActor(*born);
    RigidDynamic* leaving = kinematicAt(Vector3f(8, 0, 0));
    addTrigger(*leaving);
    scene->addActor(*leaving);
    Step();
    // Out and back in with no step between, then another actor leaves with its trigger. The order
    // matters: the second removal comes after the return, so the check below fails if it also
    // stops born's trigger from following.
    scene->removeActor(*born);
    scene->addActor(*born);
    scene->removeActor(*leaving);
    Step();
    events.triggers.clear();
    born->setKinematicTarget(Transform(Vector3f(0.5f, 5, 0)));
    Step(2);
    EXPECT_TRUE(foundWithZone(bornTrigger)) << "a trigger of an actor taken out and put back";
    leaving->release();
}

TEST_F(EventTest, RemovedTouchingShapesReportOnceMarkedRemoved)
{
    g_ShaderFlags = PairFlag::eCONTACT_DEFAULT | PairFlag::eNOTIFY_TOUCH_FOUND | PairFlag::eNOTIFY_TOUCH_LOST;
    RigidStatic* zone = AddTrigger(Vector3f(0, 5, 0), Vector3f(1, 1, 1));
    RigidDynamic* inside = AddDynamicBox(Vector3f(0, 5, 0), Vector3f(0.25f, 0.25f, 0.25f));
    inside->setRigidBodyFlag(RigidBodyFlag::eKINEMATIC, true);
    AddStaticBox(Vector3f(0, -0.5f, 0), Vector3f(5, 0.5f, 5));
    RigidDynamic* resting = AddDynamicBox(Vector3f(2, 0.5f, 0), Vector3f(0.5f, 0.5f, 0.5f));
    Step(5);
    ASSERT_EQ(events.triggers.size(), 1u);
    ASSERT_EQ(events.contacts.size(), 1u);
    events.triggers.clear();
    events.contacts.clear();

    Shape* triggerShape = FirstShape(zone);
    // Two kinds of removal are tried together: the trigger shape is released, the box merely
    // leaves the scene. From here triggerShape is just an address to compare with and must not be
    // dereferenced.
    triggerShape->release();
    scene->removeActor(*resting);
    Step();
    ASSERT_EQ(events.triggers.size(), 1u);
    EXPECT_EQ(events.triggers[0].status, PairFlag::eNOTIFY_TOUCH_LOST);
    EXPECT_EQ(events.triggers[0].triggerShape, triggerShape);
    EXPECT_EQ(events.triggers[0].flags, TriggerPairFlag::eREMOVED_SHAPE_TRIGGER);
    ASSERT_EQ(events.contacts.size(), 1u);
    EXPECT_EQ(events.contacts[0].pair.events, PairFlag::eNOTIFY_TOUCH_LOST);
    // The test does not fix which side the box is on, so the expected flags are picked by its
    // place: actor 0 goes with shape 0, actor 1 with shape 1.
    const bool restingFirst = events.contacts[0].header.actors[0] == resting;
    EXPECT_EQ(events.contacts[0].header.flags,
              restingFirst ? ContactPairHeaderFlag::eREMOVED_ACTOR_0 : ContactPairHeaderFlag::eREMOVED_ACTOR_1);
    EXPECT_EQ(events.contacts[0].pair.flags,
              restingFirst ? ContactPairFlag::eREMOVED_SHAPE_0 : ContactPairFlag::eREMOVED_SHAPE_1);

    events.triggers.clear();
    events.contacts.clear();
    Step(3);
    EXPECT_TRUE(events.triggers.empty());
    EXPECT_TRUE(events.contacts.empty());
    resting->release();
}

TEST_F(EventTest, BoxOnAFineMeshFillsTheWholeBuffer)
{
    g_ShaderFlags = PairFlag::eCONTACT_DEFAULT | PairFlag::eNOTIFY_TOUCH_FOUND | PairFlag::eNOTIFY_TOUCH_PERSISTS |
                    PairFlag::eNOTIFY_CONTACT_POINTS;
    // A 4 m square in 0.25 m cells: 32 triangles under a 1 m box.
    const int cells = 16;
    std::vector<Vector3f> points;
    std::vector<uint32_t> triangles;
    for (int z = 0; z <= cells; ++z)
    {
        for (int x = 0; x <= cells; ++x)
        {
            points.emplace_back(-2.0f + 0.25f * x, 0.0f, -2.0f + 0.25f * z);
        }
    }
    for (int z = 0; z < cells; ++z)
    {
        for (int x = 0; x < cells; ++x)
        {
            // Rows have 17 points, one more than cells, so cell (0, 0) gives triangles 0, 17, 1
            // and 1, 17, 18. This winding turns both normals up, towards the box.
            const uint32_t i = uint32_t(z * (cells + 1) + x);
            triangles.insert(triangles.end(), {i, i + cells + 1, i + 1, i + 1, i + cells + 1, i + cells + 2});
        }
    }
    TriangleMeshDesc desc;
    desc.points = points.data();
    desc.pointCount = uint32_t(points.size());
    desc.triangles = triangles.data();
    desc.triangleCount = uint32_t(triangles.size() / 3);
    TriangleMesh* mesh = physics->createTriangleMesh(desc);
    ASSERT_NE(mesh, nullptr);
    RigidStatic* ground = physics->createRigidStatic(Transform());
    ASSERT_NE(ground->createShape(TriangleMeshGeometry(mesh), *material), nullptr);
    mesh->release();
    scene->addActor(*ground);
    AddDynamicBox(Vector3f(0.1f, 0.5f, 0.1f), Vector3f(0.5f, 0.5f, 0.5f));
    // Room for 16 points, fewer than the pair has: contactCount still tells the full number while
    // the copy stops at the buffer's size.
    events.pointBufferSize = 16;
    Step(10);
    ASSERT_FALSE(events.contacts.empty());
    const PhysTest::RecordedContact& last = events.contacts.back();
    EXPECT_GT(last.pair.contactCount, 16u);
    EXPECT_EQ(last.points.size(), 16u);
}

TEST_F(EventTest, CallbacksRunInsideFetchAndUserDataStays)
{
    g_ShaderFlags = PairFlag::eCONTACT_DEFAULT | PairFlag::eNOTIFY_TOUCH_FOUND | PairFlag::eNOTIFY_TOUCH_PERSISTS;
    int owners[4] = {};
    RigidStatic* ground = AddStaticBox(Vector3f(0, -0.5f, 0), Vector3f(5, 0.5f, 5));
    RigidDynamic* box = AddDynamicBox(Vector3f(0, 1, 0), Vector3f(0.5f, 0.5f, 0.5f));
    Material* own = physics->createMaterial(0.5f, 0.5f, 0.0f);
    ground->userData = &owners[0];
    box->userData = &owners[1];
    FirstShape(box)->userData = &owners[2];
    own->userData = &owners[3];
    FirstShape(box)->setMaterials(&own, 1);
    Step(100);
    EXPECT_FALSE(events.contacts.empty());
    EXPECT_EQ(events.callsOutsideFetch, 0);
    EXPECT_EQ(ground->userData, &owners[0]);
    EXPECT_EQ(box->userData, &owners[1]);
    EXPECT_EQ(FirstShape(box)->userData, &owners[2]);
    EXPECT_EQ(own->userData, &owners[3]);
    own->release();
}

TEST_F(EventTest, ContinuousCollisionOnlyForPairsThatAskForIt)
{
    struct Case
    {
        PairFlags flags;
        bool stops;
    };

    const Case cases[] = {
        {PairFlag::eCONTACT_DEFAULT, false},
        {PairFlag::eCONTACT_DEFAULT | PairFlag::eDETECT_CCD_CONTACT, true},
    };
    // CCD is set in the description a scene is created from, so the set-up's scene is given up and
    // one is made per case. The scene flag is the same in both, which leaves the pair flags to
    // decide.
    scene->release();
    sceneFlags = SceneFlag::eENABLE_CCD;
    SceneDesc desc(physics->getTolerancesScale());
    desc.filterShader = ScriptedShader;
    desc.cpuDispatcher = &dispatcher;
    desc.flags = sceneFlags;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        scene = physics->createScene(desc);
        EXPECT_EQ(scene->getFlags(), SceneFlag::eENABLE_CCD);
        g_ShaderFlags = c.flags;
        // A thin wall and a small ball at 200 m/s: one step carries it 4 m, far past the wall. The
        // ball's first pair, with the box it rests on, is the one that asks for the sweep.
        AddStaticBox(Vector3f(0, 0, 0), Vector3f(0.05f, 2, 2));
        AddStaticBox(Vector3f(-1.0f, -0.6f, 0), Vector3f(0.3f, 0.5f, 0.3f));
        RigidDynamic* ball = physics->createRigidDynamic(Transform(Vector3f(-1.0f, 0, 0)));
        ball->createShape(SphereGeometry(0.1f), *material);
        scene->addActor(*ball);
        Step(3);
        ball->setLinearVelocity(Vector3f(200, 0, 0));
        Step(2);
        EXPECT_EQ(ball->getGlobalPose().p.x < 0.0f, c.stops);
        scene->release();
    }
    // The last scene was released in the loop; the fixture must not be left holding it at
    // tear-down.
    scene = nullptr;
}

TEST_F(EventTest, CompoundActorsReportEachShapeOfTheirPairs)
{
    g_ShaderFlags = PairFlag::eCONTACT_DEFAULT | PairFlag::eNOTIFY_TOUCH_FOUND;
    AddStaticBox(Vector3f(0, -0.5f, 0), Vector3f(5, 0.5f, 5));
    // Both shapes reach 0.25 below the body's origin, so at 0.3 the dumbbell has 0.05 to fall and
    // comes to rest level at 0.25.
    RigidDynamic* dumbbell = physics->createRigidDynamic(Transform(Vector3f(0, 0.3f, 0)));
    Shape* left =
        dumbbell->createShape(BoxGeometry(Vector3f(0.25f, 0.25f, 0.25f)), *material, Transform(Vector3f(-1, 0, 0)));
    Shape* right = dumbbell->createShape(SphereGeometry(0.25f), *material, Transform(Vector3f(1, 0, 0)));
    scene->addActor(*dumbbell);
    Step(20);
    std::vector<Shape*> touched;
    for (const PhysTest::RecordedContact& contact : events.contacts)
    {
        EXPECT_EQ(contact.header.actors[1], dumbbell);
        touched.push_back(contact.pair.shapes[1]);
    }
    // The order of the reports is not part of the check, so both lists are sorted. Comparing whole
    // lists also catches a shape reported twice.
    std::sort(touched.begin(), touched.end());
    std::vector<Shape*> expected = {left, right};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(touched, expected);
    EXPECT_EQ(g_ShaderCalls, 2) << "once for each pair of shapes";
    EXPECT_NEAR(dumbbell->getGlobalPose().p.y, 0.25f, 0.02f);
}

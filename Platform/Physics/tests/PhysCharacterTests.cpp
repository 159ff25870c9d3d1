/*
 * Moves capsule controllers over a static ground box and checks where they stop, what they report
 * and which descriptions are refused. The fixture adds a controller manager to KitTest's scene and
 * gives the capsules it makes one shared HitLog, so a test that counts hits clears the log first.
 * These tests take no simulation step: a capsule changes place through move, called directly or by
 * Walk, or through setPosition. Filters go in with each move and are not kept for the next one.
 */
#include "Platform/Physics/tests/PhysTestSupport.h"
#include "Runtime/Physics3D/Kit/VorlaPhysCharacter.h"

#include <cmath>

using namespace VorlaPhys;
using PhysTest::KitTest;

namespace
{
class HitLog final : public UserControllerHitReport
{
public:
    void onShapeHit(const ControllerShapeHit& hit) override
    {
        shapes.push_back(hit);
        // Counts a report if it arrives while the test has marked a move as running, which shows
        // whether reports come from inside move or later.
        insideMove += moving ? 1 : 0;
    }

    void onControllerHit(const ControllersHit& hit) override
    {
        controllers.push_back(hit);
        insideMove += moving ? 1 : 0;
    }

    std::vector<ControllerShapeHit> shapes;
    std::vector<ControllersHit> controllers;
    bool moving = false;
    int insideMove = 0;
};

// Skips shapes whose query word 0 is 7.
class SkipWordSeven final : public QueryFilterCallback
{
public:
    QueryHitType::Enum preFilter(const FilterData&, const Shape* shape, const RigidActor*, HitFlags&) override
    {
        // The word is read from the shape itself, so a shape given a 7 after its creation is
        // skipped too.
        return shape->getQueryFilterData().word0 == 7 ? QueryHitType::eNONE : QueryHitType::eBLOCK;
    }

    // Lets each hit stand, so the word alone decides what is skipped.
    QueryHitType::Enum postFilter(const FilterData&, const RaycastHit&) override { return QueryHitType::eBLOCK; }
};

// Gives one fixed answer for every pair of controllers: with true the other capsule blocks the
// move, with false the mover passes through it.
class Answer final : public ControllerFilterCallback
{
public:
    explicit Answer(bool value)
        : m_Value(value)
    {
    }

    bool filter(const Controller&, const Controller&) override { return m_Value; }

private:
    bool m_Value;
};

Quaternionf AboutZ(float angle)
{
    // A quaternion takes half the rotation angle: for 60 degrees, z is sin 30 = 0.5 and w is cos
    // 30 = 0.866.
    return Quaternionf(0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2));
}

class ControllerTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        manager = kit().CreateControllerManager(*scene);
        ASSERT_NE(manager, nullptr);
        // The ground's top is at y = 0.
        ground = AddStaticBox(Vector3f(0.0f, -0.5f, 0.0f), Vector3f(50.0f, 0.5f, 50.0f));
    }

    void TearDown() override
    {
        // Released before the base class tears down, because the manager was made on the scene
        // that the base set up.
        manager->release();
        KitTest::TearDown();
    }

    // Radius 0.5, height 1, contact offset 0.1: standing, its centre is at y = 1.1.
    CapsuleController* MakeController(const Vector3f& at)
    {
        // The centre height adds up as half the height, the radius and the contact offset: 0.5 +
        // 0.5 + 0.1. The offset, step and slope limits stay at the description's defaults.
        CapsuleControllerDesc desc;
        desc.radius = 0.5f;
        desc.height = 1.0f;
        desc.position = ExtendedVec3(at.x, at.y, at.z);
        // The capsule reports to the fixture's own log, which outlives it because the manager goes
        // in TearDown, before the fixture's members do.
        desc.reportCallback = &log;
        return static_cast<CapsuleController*>(manager->createController(desc));
    }

    // `count` moves of `step` along x, with a little fall each time.
    ControllerCollisionFlags Walk(Controller& controller, int count, float step = 0.1f,
                                  const ControllerFilters& filters = ControllerFilters())
    {
        // Holds the flags of the latest move; earlier ones are overwritten, and a count of 0 gives
        // 0.
        ControllerCollisionFlags flags = 0;
        for (int i = 0; i < count; ++i)
        {
            log.moving = true;
            // Forty moves of the default step ask for 4 forward and 2 down. The downward part
            // keeps the capsule pressed on the ground, so that it stays in contact between steps.
            flags = controller.move(Vector3f(step, -0.05f, 0.0f), 0.0001f, 0.02f, filters);
            log.moving = false;
        }
        return flags;
    }

    ControllerManager* manager = nullptr;
    RigidStatic* ground = nullptr;
    HitLog log;
};

TEST_F(ControllerTest, LandsAndWalksIntoAWallWithOneHitPerShape)
{
    CapsuleController* controller = MakeController(Vector3f(0.0f, 3.0f, 0.0f));
    ASSERT_NE(controller, nullptr);
    ControllerCollisionFlags flags = 0;
    // From y = 3 the capsule has 1.9 to fall at 0.2 a move, so the tenth move touches down. The
    // cap of 60 ends the loop if the ground is missed.
    for (int i = 0; i < 60 && (flags & ControllerCollisionFlag::eCOLLISION_DOWN) == 0; ++i)
    {
        flags = controller->move(Vector3f(0.0f, -0.2f, 0.0f), 0.0001f, 0.02f, ControllerFilters());
    }
    // Compares the whole value, so a side or top contact during the landing would fail too.
    EXPECT_EQ(flags, ControllerCollisionFlag::eCOLLISION_DOWN);
    EXPECT_NEAR(controller->getPosition().y, 1.1, 0.01);

    RigidStatic* wall = AddStaticBox(Vector3f(3.0f, 2.0f, 0.0f), Vector3f(0.5f, 2.0f, 5.0f));
    // The landing was logged as well; without this the count of two below would not hold.
    log.shapes.clear();
    log.moving = true;
    flags = controller->move(Vector3f(5.0f, -0.05f, 0.0f), 0.0001f, 0.02f, ControllerFilters());
    log.moving = false;
    EXPECT_EQ(flags, ControllerCollisionFlag::eCOLLISION_SIDES | ControllerCollisionFlag::eCOLLISION_DOWN);
    // The wall's face is at x = 2.5: the capsule stops its radius and contact offset before it.
    EXPECT_NEAR(controller->getPosition().x, 1.9, 0.01);
    ASSERT_EQ(log.shapes.size(), 2u) << "the wall and the ground, once each";
    // The falling moves left `moving` false, so this total comes from the single move into the
    // wall.
    EXPECT_EQ(log.insideMove, 2);
    // Accepts the two hits in either order. If neither is the wall, the actor check on the next
    // line fails.
    const ControllerShapeHit* wallHit = log.shapes[0].actor == wall ? &log.shapes[0] : &log.shapes[1];
    EXPECT_EQ(wallHit->actor, wall);
    EXPECT_EQ(wallHit->controller, controller);
    EXPECT_NEAR(wallHit->worldNormal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(wallHit->worldPos.x, 2.5, 0.01);
    // The length is that of the move asked for, about 5.0002, and not the 1.9 that was travelled.
    EXPECT_NEAR(wallHit->length, Magnitude(Vector3f(5.0f, -0.05f, 0.0f)), 1e-4f);
    EXPECT_NEAR(wallHit->dir.x, 1.0f, 1e-3f);
}

TEST_F(ControllerTest, StepsAndSlopesClimbOnlyWithinTheirLimits)
{
    struct Case
    {
        const char* name;
        // A box step of this height, or a ramp of this slope in degrees.
        float stepHeight;
        float slopeDegrees;
        bool climbs;
    };

    // Each pair lies on both sides of a default limit, one value that must be climbed and one that
    // must not. A step height above 0 selects the box, otherwise the slope is used.
    const Case cases[] = {
        {"low step", 0.3f, 0.0f, true},
        {"high step", 0.9f, 0.0f, false},
        {"gentle slope", 0.0f, 25.0f, true},
        {"steep slope", 0.0f, 60.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RigidStatic* obstacle = nullptr;
        if (c.stepHeight > 0.0f)
        {
            // The box stands on the ground with its near face at x = 2 and its top at the step
            // height. For 0.3 the capsule should end at y = 1.4.
            obstacle = AddStaticBox(Vector3f(4.0f, c.stepHeight / 2, 0.0f), Vector3f(2.0f, c.stepHeight / 2, 5.0f));
        }
        else
        {
            const float angle = c.slopeDegrees / 180.0f * 3.1415927f;
            // Rising from the ground at x = 2.
            const Vector3f centre(2.0f + 4.0f * std::cos(angle), 4.0f * std::sin(angle), 0.0f);
            // The centre lies half the ramp's length up the slope from its foot, so the low end
            // stays at x = 2 for either angle. At 25 degrees the centre is about (5.63, 1.69).
            obstacle = physics->createRigidStatic(Transform(centre, AboutZ(angle)));
            obstacle->createShape(BoxGeometry(Vector3f(4.0f, 0.01f, 5.0f)), *material);
            scene->addActor(*obstacle);
        }
        CapsuleController* controller = MakeController(Vector3f(0.0f, 1.1f, 0.0f));
        ASSERT_NE(controller, nullptr);
        Walk(*controller, 40);
        const double height = controller->getPosition().y;
        if (c.climbs)
        {
            EXPECT_GT(height, 1.1 + 0.25) << "x " << controller->getPosition().x;
        }
        else
        {
            EXPECT_NEAR(height, 1.1, 0.05) << "x " << controller->getPosition().x;
            // The obstacle begins at x = 2, so a capsule that was held must still have its centre
            // before that point.
            EXPECT_LT(controller->getPosition().x, 2.0);
        }
        // Both go before the next case, which starts from the same place in the same scene.
        controller->release();
        obstacle->release();
    }
}

TEST_F(ControllerTest, FiltersLetItPassThroughShapesAndControllers)
{
    RigidStatic* wall = AddStaticBox(Vector3f(3.0f, 2.0f, 0.0f), Vector3f(0.5f, 2.0f, 5.0f));
    Shape* wallShape = nullptr;
    wall->getShapes(&wallShape, 1, 0);
    wallShape->setQueryFilterData(FilterData{7, 0, 0, 0});
    CapsuleController* walker = MakeController(Vector3f(0.0f, 1.1f, 0.0f));
    ASSERT_NE(walker, nullptr);
    SkipWordSeven skip;
    // Fifty steps of 0.1 end at x = 5, where the capsule is clear of the wall's far face at 3.5.
    Walk(*walker, 50, 0.1f, ControllerFilters(nullptr, &skip));
    EXPECT_NEAR(walker->getPosition().x, 5.0, 0.01) << "through the skipped wall";
    // One long move back asks for x = 0. The wall's far face stops it at 3.5 plus radius 0.5 and
    // contact offset 0.1.
    Walk(*walker, 1, -5.0f);
    EXPECT_NEAR(walker->getPosition().x, 3.5 + 0.6, 0.01) << "without the filter, the wall holds";
    // Clears the track, so that the other capsule is the one thing in the way below.
    wall->release();

    CapsuleController* other = MakeController(Vector3f(4.0f, 1.1f, 0.0f));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(manager->getNbControllers(), 2u);
    // The walker still stands at about x = 4.1, overlapping the new capsule, and has to be taken
    // back before it can walk into it.
    walker->setPosition(ExtendedVec3(0.0, 1.1, 0.0));
    Answer yes(true);
    Answer no(false);
    log.controllers.clear();
    Walk(*walker, 1, 5.0f, ControllerFilters(nullptr, nullptr, &yes));
    // The gap between centres is two radii and one contact offset: 4 - 1.0 - 0.1 = 2.9.
    EXPECT_NEAR(walker->getPosition().x, 4.0 - 1.0 - 0.1, 0.02);
    ASSERT_EQ(log.controllers.size(), 1u);
    EXPECT_EQ(log.controllers[0].other, other);
    Walk(*walker, 1, 5.0f, ControllerFilters(nullptr, nullptr, &no));
    // From 2.9 the full 5 leads to about 7.9, past the other capsule. Being let through also adds
    // no hit, so the count stays at 1.
    EXPECT_GT(walker->getPosition().x, 7.0);
    EXPECT_EQ(log.controllers.size(), 1u);
}

TEST_F(ControllerTest, InvalidDescriptionsCreateNothing)
{
    struct Case
    {
        const char* name;
        void (*spoil)(CapsuleControllerDesc&);
    };

    // Each entry spoils a single field of a valid description, so a refusal can be put down to
    // that field.
    const Case cases[] = {
        {"zero radius",
         [](CapsuleControllerDesc& d)
         {
             d.radius = 0.0f;
         }},
        {"nan height",
         [](CapsuleControllerDesc& d)
         {
             // NaN makes every ordered comparison false, so a check written as `height <= 0` would
             // let it pass.
             d.height = NAN;
         }},
        {"zero contact offset",
         [](CapsuleControllerDesc& d)
         {
             d.contactOffset = 0.0f;
         }},
        {"step above the capsule",
         [](CapsuleControllerDesc& d)
         {
             // Just over the capsule's full height, 1 + 2 * 0.5 = 2.
             d.stepOffset = 2.01f;
         }},
        {"slope limit above 1",
         [](CapsuleControllerDesc& d)
         {
             d.slopeLimit = 1.5f;
         }},
        {"negative slope limit",
         [](CapsuleControllerDesc& d)
         {
             d.slopeLimit = -0.1f;
         }},
    };
    // Empties the list of reported codes, so that each case below sees its own error alone.
    TakeCodes();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CapsuleControllerDesc desc;
        desc.radius = 0.5f;
        desc.height = 1.0f;
        ASSERT_TRUE(desc.isValid());
        c.spoil(desc);
        EXPECT_FALSE(desc.isValid());
        EXPECT_EQ(manager->createController(desc), nullptr);
        EXPECT_EQ(TakeCodes(), std::vector<ErrorCode::Enum>{ErrorCode::eINVALID_PARAMETER});
    }
    EXPECT_EQ(manager->getNbControllers(), 0u);
    EXPECT_EQ(scene->getNbActors(ActorTypeFlag::eRIGID_DYNAMIC), 0u);
    // SetUp has already made this scene's manager, so a second request must fail and leave the
    // first in place.
    EXPECT_EQ(kit().CreateControllerManager(*scene), nullptr) << "one a scene";
    EXPECT_EQ(TakeCodes(), std::vector<ErrorCode::Enum>{ErrorCode::eINVALID_OPERATION});
}
} // namespace

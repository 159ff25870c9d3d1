// The traps on the play fixture's scene: the top trigger's from-above rule and hand-out, the aim
// prediction's obstacle data, spikes, springs and stop signs.
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/LevelSolidObject2.h"
#include "Game/Scene/Play/RulesSP.h"
#include "Game/Scene/Play/Spikes2.h"
#include "Game/Scene/Play/Spring2.h"
#include "Game/Scene/Play/StopSign2.h"
#include "Game/Scene/Play/TopCollide.h"
#include "Game/Scene/Play/UtilityBox2.h"
#include "Game/Scene/tests/PhysObjectFixture.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/Time.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace Game::Scene;
using SceneTesting::PhysObjectScene;
using VorlaEngine::BoxCollider2D;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// Gives each test a fresh current level with its own rules object. The tests either let physics
// bring bodies to a trigger, or call the trigger's methods by hand where exact numbers matter.
class Traps : public PhysObjectScene
{
protected:
    void SetUp() override
    {
        PhysObjectScene::SetUp();
        // LevelCurrent is static and outlives the test, so the old value is kept for TearDown.
        m_Previous = LevelLoader::LevelCurrent;
        LevelLoader::LevelCurrent = Game::Level::New();
        LevelLoader::LevelCurrent->Rules = NewObject("Rules")->AddComponent<RulesSP>()->AsObject();
    }

    void TearDown() override
    {
        LevelLoader::LevelCurrent = m_Previous;
        PhysObjectScene::TearDown();
    }

    // A trigger box of `w` x `h` centred at (x, y) with a top trigger, on `parent` when given.
    static TopCollide* Trigger(float x, float y, float w, float h, bool aboveOnly, GameObject* parent = nullptr)
    {
        GameObject* object = NewObject("Top");
        if (parent != nullptr)
        {
            object->get_transform()->SetParent(parent->get_transform());
        }
        // Set as a world position after the parenting, so x and y mean the same with or without a
        // parent.
        object->get_transform()->set_position(Vector3(x, y, 0.0f));
        auto* box = object->AddComponent<BoxCollider2D>();
        box->set_size(Vector2(w, h));
        box->set_isTrigger(true);
        auto* top = object->AddComponent<TopCollide>();
        top->AboveOnly = aboveOnly;
        return top;
    }

    // A 40 x 60 critter at (x, y) moving at `velocity`, without gravity when `float` is set.
    Critter2* Moving(float x, float y, Vector2 velocity, bool floating)
    {
        Critter2* critter = Crate<Critter2>(x, y, 40.0f, 60.0f);
        // Without rotation the box keeps its height, so the critter's bottom is 30 below its
        // centre in all the sums below.
        critter->Rigidbody->set_fixedAngle(true);
        if (floating)
        {
            critter->Rigidbody->set_gravityScale(0.0f);
        }
        critter->Rigidbody->set_velocity(velocity);
        return critter;
    }

    static VorlaEngine::PhysicsMaterial2D* Material(float bounciness)
    {
        auto* material =
            static_cast<::PhysicsMaterial2D*>(CreateObjectByClassID(::PhysicsMaterial2D::kClassID, 0, kMemBaseObject));
        // Reset comes before the bounciness is set, as it would put the default back over it.
        material->Reset();
        material->SetBounciness(bounciness);
        return SpriteBatchTesting::ScriptOf<VorlaEngine::PhysicsMaterial2D>(material);
    }

    Game::Level* m_Previous = nullptr;
};

TEST_F(Traps, AnAboveOnlyTriggerRecordsOnlyWhatComesDownOntoIt)
{
    // The trigger's top is at 205 and the critter's bottom starts at 300 - 30 = 270, so it falls
    // 65 units before they touch.
    TopCollide* top = Trigger(300.0f, 200.0f, 200.0f, 10.0f, true);
    Critter2* dropped = Moving(300.0f, 300.0f, Vector2(0.0f, 0.0f), false);
    StepFor(0.6f);
    EXPECT_TRUE(top->FoundCollidingObject);
    EXPECT_LT(top->LastColliderVelocity.y, 0.0f);
    // GrabObject hands the object over and clears the record, so a second call returns null and
    // the found flag is down.
    EXPECT_EQ(top->GrabObject(), dropped);
    EXPECT_EQ(top->GrabObject(), nullptr) << "each object is handed out once";
    EXPECT_FALSE(top->FoundCollidingObject);
    Object::Destroy(dropped->get_gameObject());

    TopCollide* side = Trigger(900.0f, 200.0f, 200.0f, 10.0f, true);
    // Its right edge at 720 has 80 units to go to the trigger's left edge at 800, about 0.27
    // seconds at this speed. It does get there within the 0.6 seconds, so the refusal below is the
    // rule at work and not a miss.
    Moving(700.0f, 200.0f, Vector2(300.0f, 0.0f), true);
    TopCollide* below = Trigger(300.0f, 600.0f, 200.0f, 10.0f, true);
    // The critter's top at 530 reaches the trigger's underside at 595 after about 0.16 seconds and
    // then passes up through it.
    Moving(300.0f, 500.0f, Vector2(0.0f, 400.0f), true);
    StepFor(0.6f);
    EXPECT_FALSE(side->FoundCollidingObject) << "walked in from the side";
    EXPECT_FALSE(below->FoundCollidingObject) << "rose from below";
}

TEST_F(Traps, OnlyAPhysicsObjectWithABodyIsRecorded)
{
    // AboveOnly is off, so the direction of approach cannot be the reason for a refusal here.
    TopCollide* top = Trigger(300.0f, 200.0f, 200.0f, 10.0f, false);
    GameObject* bodyOnly = NewObject("Body");
    bodyOnly->get_transform()->set_position(Vector3(300.0f, 260.0f, 0.0f));
    bodyOnly->AddComponent<BoxCollider2D>()->set_size(Vector2(40.0f, 40.0f));
    bodyOnly->AddComponent<VorlaEngine::Rigidbody2D>();
    StepFor(0.5f);
    EXPECT_FALSE(top->FoundCollidingObject) << "a body without a physics object";

    // Called by hand, so the floor can stand 600 units away from the trigger. It only has to
    // supply a collider without a rigidbody.
    top->OnTriggerEnter2D(Floor(900.0f, 200.0f, 40.0f, 40.0f)->GetComponent<BoxCollider2D>());
    EXPECT_FALSE(top->FoundCollidingObject) << "a collider without a body";

    // Dropped from the same spot as the bare body, so the physics object is what makes the
    // difference.
    PhysObject2* crate = Crate(300.0f, 260.0f);
    StepFor(0.5f);
    EXPECT_TRUE(top->FoundCollidingObject) << "with AboveOnly off any physics object counts";
    EXPECT_EQ(top->GrabObject(), crate);
}

TEST_F(Traps, OnAMovingOwnerBothHeightsAreTakenTwoFramesBack)
{
    // The owner's centre is the reference, at y = 200, and the trigger's half height 5 is added to it.
    PhysObject2* owner = Crate(300.0f, 200.0f, 100.0f, 40.0f);
    owner->Rigidbody->set_gravityScale(0.0f);
    // The trigger sits on the owner's top at 200 + 20 = 220, but the mark used for the comparison
    // is 200 + 5 = 205.
    TopCollide* top = Trigger(300.0f, 220.0f, 100.0f, 10.0f, true, owner->get_gameObject());
    // Two critters whose bottoms are at y = 200, out of the trigger's reach so the physics records neither.
    Critter2* critter = Moving(600.0f, 230.0f, Vector2(0.0f, 0.0f), true);
    Critter2* faster = Moving(800.0f, 230.0f, Vector2(0.0f, 0.0f), true);
    // One frame lets the trigger find its owner. No frame runs after this, so positions stay put
    // and only the velocities set below change the outcome.
    RunFrames(1);
    ASSERT_EQ(top->Parent, owner);
    // Falling at this speed moves 20 units in two frames.
    const float fall = 10.0f / VorlaEngine::Time::get_deltaTime();
    // Two frames back the critter's bottom was at 200 + 20 = 220, above the still owner's mark at
    // 205.
    critter->Rigidbody->set_velocity(Vector2(0.0f, -fall));
    top->OnTriggerEnter2D(critter->Collider);
    EXPECT_TRUE(top->FoundCollidingObject) << "above a still owner's mark two frames ago";
    // Clears the record so that the next check starts from nothing found.
    top->GrabObject();

    // Now the mark moves back as well, to 205 + 20 = 225, and the critter's 220 is below it.
    owner->Rigidbody->set_velocity(Vector2(0.0f, -fall));
    top->OnTriggerEnter2D(critter->Collider);
    EXPECT_FALSE(top->FoundCollidingObject) << "falling with the owner, it was no higher two frames ago";
    // At twice the speed the bottom was at 200 + 40 = 240 two frames back, above the mark at 225.
    faster->Rigidbody->set_velocity(Vector2(0.0f, -2.0f * fall));
    top->OnTriggerEnter2D(faster->Collider);
    EXPECT_EQ(top->CollidedObject, faster) << "falling faster, it was above the owner's mark then";
}

TEST_F(Traps, SimulateJudgesABoxAndAnOwnerlessTriggerNeverTouches)
{
    TopCollide* top = Trigger(300.0f, 200.0f, 200.0f, 10.0f, true);
    RunFrames(1);
    // The box is 40 high, so its bottom is at 210, just above the trigger's top at 205. With
    // frames of 1/60 second, falling at 60 puts it at 212 two frames back, and rising at 600 puts
    // it at 190.
    const VorlaEngine::Bounds above(Vector3(300.0f, 230.0f, 0.0f), Vector3(40.0f, 40.0f, 0.0f));
    EXPECT_TRUE(top->Simulate(above, Vector3(0.0f, -60.0f, 0.0f)));
    EXPECT_FALSE(top->Simulate(above, Vector3(0.0f, 600.0f, 0.0f))) << "two frames back it was below";
    top->AboveOnly = false;
    // This box spans 180 to 220 and overlaps the trigger's 195 to 205, yet without an owner the
    // answer is still false.
    const VorlaEngine::Bounds inside(Vector3(300.0f, 200.0f, 0.0f), Vector3(40.0f, 40.0f, 0.0f));
    EXPECT_FALSE(top->Simulate(inside, Vector3(0.0f, 600.0f, 0.0f))) << "no owner to touch";
}

TEST_F(Traps, AnObstacleTakesItsMaterialsBouncinessUnlessManuallyGivenOne)
{
    // A manual value of zero or more wins, and 0 counts as given: the first row ends at 0 despite
    // a material of 0.8. A negative one asks for the material's bounciness, and with no material
    // either the result is 1.
    const struct
    {
        float material;
        float manual;
        float bounce;
    } cases[] = {{0.8f, 0.0f, 0.0f}, {0.8f, -1.0f, 0.8f}, {-1.0f, -1.0f, 1.0f}, {-1.0f, 0.25f, 0.25f}};

    for (const auto& c : cases)
    {
        GameObject* object = Floor(300.0f, 200.0f, 40.0f, 40.0f);
        // Kept inactive while it is put together, so that the obstacle wakes only at
        // SetActive(true), with its manual bounce, type and material already in place. Bounce is
        // read straight after that, without running a frame.
        object->SetActive(false);
        // A negative value in the table stands for a collider without a material.
        if (c.material >= 0.0f)
        {
            object->GetComponent<BoxCollider2D>()->set_sharedMaterial(Material(c.material));
        }
        auto* body = object->AddComponent<VorlaEngine::Rigidbody2D>();
        auto* obstacle = object->AddComponent<PredictionObstacle>();
        obstacle->ManualBounce = c.manual;
        obstacle->Type = PredictionType::Dynamic;
        object->SetActive(true);
        EXPECT_FLOAT_EQ(obstacle->Bounce, c.bounce) << c.material << " " << c.manual;
        EXPECT_EQ(obstacle->Collider, object->GetComponent<VorlaEngine::Collider2D>());
        EXPECT_EQ(obstacle->Rigidbody, body);
        EXPECT_EQ(obstacle->CircleCollider, nullptr);
        // The next case builds its floor on the same spot, so this one has to go now and not at
        // the end of the frame.
        Object::DestroyImmediate(object);
    }
}

TEST_F(Traps, SpikesImpaleACritterThatFallsOntoThemAndIgnoreTheRest)
{
    // The trap shares its object with an above-only trigger whose top is at 210, and it is this
    // trigger that decides which arrivals the spikes get to see.
    auto spikes = [&](float x)
    {
        TopCollide* top = Trigger(x, 200.0f, 64.0f, 20.0f, true);
        auto* trap = top->get_gameObject()->AddComponent<Spikes2>();
        return trap;
    };
    Spikes2* first = spikes(300.0f);
    Critter2* falling = Moving(300.0f, 320.0f, Vector2(0.0f, 0.0f), false);
    spikes(600.0f);
    // Its top at 130 reaches the trigger's underside at 190 in about 0.12 seconds, so it does pass
    // through the spikes, only from the wrong side.
    Critter2* rising = Moving(600.0f, 100.0f, Vector2(0.0f, 500.0f), true);
    Spikes2* third = spikes(900.0f);
    // A crate falls on them like the first critter does. The spikes take it from their trigger,
    // which clears the flag, but leave it alive because it is no critter.
    PhysObject2* crate = Crate(900.0f, 320.0f);
    StepFor(0.8f);
    EXPECT_TRUE(falling->Dead);
    EXPECT_FALSE(rising->Dead);
    EXPECT_TRUE(Object::op_Implicit(crate));
    EXPECT_FALSE(third->TopCollider->FoundCollidingObject) << "the crate was taken and dropped";
    EXPECT_NE(first->TopCollider, nullptr);
    EXPECT_EQ(first->GenerateType()->Kind, Game::LevelObjectKind::Spikes);
}

TEST_F(Traps, ASpringThrowsBackWhatFallsOnItAndAnUpwardSpringRecoils)
{
    // A still spring returns 1.05 times the fall: 3 becomes 3.15 and -20 becomes 21. With the
    // spring rising at 30 the critter leaves at 21 + 15 = 36, the 15 being half the spring's
    // speed, and the spring is left going down at 15. At 8 the spring is too slow to add anything
    // and keeps its speed.
    const struct
    {
        float spring;
        Vector2 falling;
        Vector2 leaves;
        Vector2 springAfter;
    } cases[] = {{0.0f, {3.0f, -20.0f}, {3.15f, 21.0f}, {0.0f, 0.0f}},
                 {30.0f, {0.0f, -20.0f}, {0.0f, 36.0f}, {0.0f, -15.0f}},
                 {8.0f, {0.0f, -20.0f}, {0.0f, 21.0f}, {0.0f, 8.0f}}};

    float x = 200.0f;
    for (const auto& c : cases)
    {
        Spring2* spring = Crate<Spring2>(x, 200.0f, 64.0f, 64.0f);
        spring->Rigidbody->set_gravityScale(0.0f);
        // A child of the spring, lying from 232 to 240, right on top of the spring's box, which
        // ends at 200 + 32 = 232.
        Trigger(x, 236.0f, 56.0f, 8.0f, true, spring->get_gameObject());
        // Placed far above the spring so that physics records nothing; the test writes the record
        // itself.
        Critter2* critter = Moving(x, 600.0f, Vector2(0.0f, 0.0f), true);
        // One frame lets the spring find its trigger. The velocities are set only afterwards, so
        // that no physics step alters them before they are read.
        RunFrames(1);
        ASSERT_NE(spring->TopCollider, nullptr);
        spring->Rigidbody->set_velocity(Vector2(0.0f, c.spring));
        critter->Rigidbody->set_velocity(c.falling);
        // These three fields are what the trigger would have recorded for a critter landing.
        // Update is then called by hand, which keeps the results exact enough for a tolerance of
        // 1e-4.
        spring->TopCollider->CollidedObject = critter;
        spring->TopCollider->FoundCollidingObject = true;
        spring->TopCollider->LastColliderVelocity = c.falling;
        spring->Update();
        const Vector2 v = critter->Rigidbody->get_velocity();
        EXPECT_NEAR(v.x, c.leaves.x, 1e-4f) << c.spring;
        EXPECT_NEAR(v.y, c.leaves.y, 1e-4f) << c.spring;
        EXPECT_NEAR(spring->Rigidbody->get_velocity().y, c.springAfter.y, 1e-4f) << c.spring;
        EXPECT_EQ(spring->poCheckCollider, critter);

        // Still inside on its way up and recorded again: it has turned, so it is left alone.
        spring->TopCollider->CollidedObject = critter;
        spring->TopCollider->FoundCollidingObject = true;
        spring->Update();
        EXPECT_NEAR(critter->Rigidbody->get_velocity().y, c.leaves.y, 1e-4f) << "bounced twice";
        EXPECT_TRUE(spring->IsGrabbable);
        // Each case gets its own stretch of the scene, since the earlier springs and critters are
        // still there.
        x += 300.0f;
    }
}

// The spring as the levels build it: its body is the spring at rest, not the room its picture keeps
// for the release, and a critter falling onto it is thrown back higher than it fell.
TEST_F(Traps, ACritterDroppedOntoTheSpringPrefabIsThrownBackHigherThanItFell)
{
    LevelPrefabs* prefabs = LevelPrefabs::Instance;
    ASSERT_NE(prefabs, nullptr);
    Floor(500.0f, 100.0f, 600.0f, 20.0f);
    auto* object = static_cast<GameObject*>(Object::Instantiate(prefabs->Spring));
    // The picture hangs from its top-left corner: its foot on the floor's top.
    object->get_transform()->set_position(Vector3(468.0f, 110.0f + 128.0f, 0.0f));
    auto* spring = object->GetComponent<Spring2>();
    // The spring settles on the floor first, because every height below is measured from the plate
    // read on the next line.
    StepFor(0.5f);
    const float plate = spring->Collider->get_bounds().max().y;
    EXPECT_NEAR(plate, 110.0f + 42.0f, 3.0f) << "the body stands as tall as the spring at rest";

    // The 30 is half the critter's height, so its bottom, not its centre, starts 300 above the
    // plate.
    Critter2* critter = Moving(500.0f, plate + 300.0f + 30.0f, Vector2(0.0f, 0.0f), false);
    // Start values far outside the scene, so that the first sample replaces them.
    float lowest = 1e9f;
    float highestAfter = -1e9f;
    bool bounced = false;
    for (int32_t frame = 0; frame < 150; ++frame)
    {
        RunFrames(1);
        const float bottom = critter->Collider->get_bounds().min().y;
        lowest = std::min(lowest, bottom);
        // Stays true once set, so the rise after the throw is followed even when the critter has
        // slowed below 500.
        bounced = bounced || critter->Rigidbody->get_velocity().y > 500.0f;
        if (bounced)
        {
            // Heights count only from the throw on; otherwise the drop itself, starting at 300
            // above the plate, would take part in the maximum.
            highestAfter = std::max(highestAfter, bottom);
        }
    }
    EXPECT_TRUE(bounced) << "thrown back up";
    // The position is sampled once per frame while the critter moves fast, hence the wide
    // tolerance.
    EXPECT_NEAR(lowest, plate, 8.0f) << "it came down onto the plate";
    EXPECT_GT(highestAfter, plate + 300.0f) << "higher than it fell";
}

TEST_F(Traps, AStopSignGuardsOnlyTheSidesWhereTheFloorFallsAwayAndTurnsWalkersThere)
{
    // A sign of 64 x 128 whose candidate boxes lie beside its lower half, on floors whose top is y = 100.
    auto sign = [&](float x)
    {
        GameObject* object = NewObject("StopSign");
        // 164 is half the sign's height above the floor's top: 100 + 64.
        object->get_transform()->set_position(Vector3(x, 164.0f, 0.0f));
        object->AddComponent<BoxCollider2D>()->set_size(Vector2(64.0f, 128.0f));
        GameObject* areas = NewObject("Areas");
        areas->get_transform()->SetParent(object->get_transform());
        areas->get_transform()->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
        // Each box spans 32 to 96 units from the sign's middle, starting at the sign's edge, and
        // 100 to 164 in height, so it stands on the floor's level.
        for (float side : {-64.0f, 64.0f})
        {
            auto* box = areas->AddComponent<BoxCollider2D>();
            box->set_size(Vector2(64.0f, 64.0f));
            box->set_offset(Vector2(side, -32.0f));
            box->set_isTrigger(true);
        }
        // Added last, so that the sign's own box and both candidate boxes exist by the time it
        // wakes.
        return object->AddComponent<StopSign2>();
    };
    // The first floor runs from 200 to 800 and carries both sides of the middle sign. The second
    // ends at 1296, exactly the right edge of the sign at 1264, so only its right box hangs over
    // nothing. The third is as wide as its sign, so both sides fall away.
    Floor(500.0f, 90.0f, 600.0f, 20.0f);
    Floor(1200.0f, 90.0f, 192.0f, 20.0f);
    Floor(1700.0f, 90.0f, 64.0f, 20.0f);
    RunFrames(1);
    StopSign2* middle = sign(500.0f);
    StopSign2* ledge = sign(1264.0f);
    StopSign2* pillar = sign(1700.0f);
    // Time for the signs to test their sides and for the discarded candidate objects to be
    // destroyed.
    RunFrames(2);
    EXPECT_EQ(middle->colliderLeft, nullptr);
    EXPECT_EQ(middle->colliderRight, nullptr);
    EXPECT_EQ(ledge->colliderLeft, nullptr);
    ASSERT_NE(ledge->colliderRight, nullptr);
    EXPECT_TRUE(ledge->colliderRight->get_isTrigger());
    EXPECT_NE(pillar->colliderLeft, nullptr);
    EXPECT_NE(pillar->colliderRight, nullptr);
    EXPECT_EQ(ledge->get_transform()->get_childCount(), 0) << "the candidate boxes are gone";
    EXPECT_FALSE(ledge->GetComponent<BoxCollider2D>()->get_enabled());

    // A grounded critter inside the right box, left of its middle.
    Critter2* walker = Moving(1300.0f, 130.0f, Vector2(0.0f, 0.0f), true);
    RunFrames(1);
    // Set after the frame, so that nothing runs between these values and the call that judges
    // them.
    walker->IsGrounded = true;
    walker->vecWalk = Vector3(1.0f, 0.0f, 0.0f);
    walker->Rigidbody->set_velocity(Vector2(walker->Speed, 0.0f));
    ledge->OnTriggerStay2D(walker->Collider);
    EXPECT_LT(walker->vecWalk.x, 0.0f) << "walking outwards it turns";

    // The first call turned the walk round, so it is pointed outwards again before the second.
    walker->vecWalk = Vector3(1.0f, 0.0f, 0.0f);
    // Just 2 above the walking speed is enough to count as sliding, and such a critter is let
    // past.
    walker->Rigidbody->set_velocity(Vector2(walker->Speed + 2.0f, 0.0f));
    ledge->OnTriggerEnter2D(walker->Collider);
    EXPECT_GT(walker->vecWalk.x, 0.0f) << "sliding faster than a walk it passes";
}

TEST_F(Traps, EachTrapGivesARecordOfItsKind)
{
    // A component added to an inactive object does not wake, so GenerateType has to work without
    // anything the trap sets up at its start.
    auto inactive = [](const char* name)
    {
        GameObject* object = NewObject(name);
        object->SetActive(false);
        return object;
    };
    EXPECT_EQ(inactive("Sign")->AddComponent<StopSign2>()->GenerateType()->Kind, Game::LevelObjectKind::StopSign);
    EXPECT_EQ(inactive("Spring")->AddComponent<Spring2>()->GenerateType()->Kind, Game::LevelObjectKind::Spring);
    auto* box = inactive("Box")->AddComponent<UtilityBox2>();
    EXPECT_EQ(box->GenerateType()->Kind, Game::LevelObjectKind::UtilityBox);
    EXPECT_TRUE(box->IsGrabbable);
}

TEST_F(Traps, ThePrefabsCarryTheTrapsWithTheirTriggersAndAreas)
{
    LevelPrefabs* prefabs = LevelPrefabs::Instance;
    ASSERT_NE(prefabs, nullptr);
    // The prefabs are read as they are, without instantiating them. An ASSERT guards each
    // component that the lines after it rely on.
    ASSERT_NE(prefabs->Spikes->GetComponent<Spikes2>(), nullptr);
    EXPECT_TRUE(prefabs->Spikes->GetComponent<TopCollide>()->AboveOnly);
    EXPECT_TRUE(prefabs->Spikes->GetComponent<BoxCollider2D>()->get_isTrigger());

    ASSERT_NE(prefabs->Spring->GetComponent<Spring2>(), nullptr);
    EXPECT_NE(prefabs->Spring->GetComponent<VorlaEngine::Animator>(), nullptr);
    // The trigger is looked up by position, so it has to remain the spring's first child.
    GameObject* top = prefabs->Spring->get_transform()->GetChild(0)->get_gameObject();
    ASSERT_NE(top->GetComponent<TopCollide>(), nullptr);
    EXPECT_TRUE(top->GetComponent<TopCollide>()->AboveOnly);
    EXPECT_TRUE(top->GetComponent<BoxCollider2D>()->get_isTrigger());

    ASSERT_NE(prefabs->StopSign->GetComponent<StopSign2>(), nullptr);
    GameObject* areas = prefabs->StopSign->get_transform()->GetChild(0)->get_gameObject();
    // One candidate box for each side of the sign.
    EXPECT_EQ(areas->GetComponents<BoxCollider2D>()->Length(), 2);

    EXPECT_NE(prefabs->UtilityBox->GetComponent<UtilityBox2>(), nullptr);
    // Indices 0 to 3 must carry the component and index 4 must not, so the order of this array
    // matters.
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_NE((*prefabs->SolidObjects)[i]->GetComponent<LevelSolidObject2>(), nullptr) << i;
    }
    EXPECT_EQ((*prefabs->SolidObjects)[4]->GetComponent<LevelSolidObject2>(), nullptr)
        << "a breakable block's collider is never merged";
}
} // namespace

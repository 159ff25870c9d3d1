// Physics objects on the play fixture's scene: the ground strip's contact rule and confirmation
// delay, the flick and its power from the finger's distance, and the aiming target's double tap.
#include "Game/Scene/Front/Input2.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/PhysGround.h"
#include "Game/Scene/Play/PhysObject2.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/Scene/Play/TrackPos.h"
#include "Game/Scene/Services/Options2.h"
#include "Game/Scene/tests/PhysObjectFixture.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DUnits.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace Game::Scene;
using SceneTesting::PhysObjectScene;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

using GroundContact = PhysObjectScene;

TEST_F(GroundContact, TheStripSitsUnderTheColliderAndGroundsAfterItsConfirmationTime)
{
    PhysObject2* crate = Crate(300.0f, 200.0f);
    // No frame has run since the crate was made, so the strip has to be built when the physics
    // object wakes. The assertion is fatal because the next lines dereference it.
    ASSERT_NE(crate->GroundDetector, nullptr);
    GameObject* strip = crate->GroundDetector->get_gameObject();
    EXPECT_EQ(strip->get_layer(), PhysObject2::kGroundStripLayer);
    EXPECT_TRUE(Managed::StringEquals(strip->get_name(), Managed::NewString(SceneNames::kGroundStripName)));
    const VorlaEngine::Bounds bounds = crate->GroundDetector->Collider->get_bounds();
    // The strip is narrower than the 40-wide crate by 2 on each side, which keeps it from reaching
    // a wall the crate's side rests against.
    EXPECT_NEAR(bounds.size().x, 36.0f, 1e-3f);
    EXPECT_NEAR(bounds.size().y, 4.0f, 1e-3f);
    EXPECT_NEAR(bounds.max().y, 180.0f, 1e-3f) << "its top edge lies on the object's bottom";
    EXPECT_NE(crate->PosTracker, nullptr);

    // The floor's top is 170 + 10 = 180, exactly the crate's bottom, so contact begins at once and
    // the timing below is not blurred by a fall.
    Floor(300.0f, 170.0f, 400.0f, 20.0f);
    StepFor(0.1f);
    EXPECT_FALSE(crate->IsGrounded) << "0.1 s is short of the confirmation";
    // Six more frames bring the contact to 0.2 s, so the two checks bracket the confirmation time
    // between 0.1 and 0.2 s.
    StepFor(0.1f);
    EXPECT_TRUE(crate->IsGrounded);
    EXPECT_GT(crate->GroundTime, 0.0f);
}

TEST_F(GroundContact, ShortTouchesAddUpAndTheFirstStepWithoutContactMakesItAirborne)
{
    PhysObject2* crate = Crate(300.0f, 200.0f);
    // Without gravity the crate stays where it is put, so the length of each touch is set by the
    // test alone.
    crate->Rigidbody->set_gravityScale(0.0f);
    Floor(300.0f, 170.0f, 400.0f, 20.0f);
    StepFor(0.1f);
    // The crate's bottom is now at 240, 60 above the floor, so the strip has left it.
    crate->get_transform()->set_position(Vector3(300.0f, 260.0f, 0.0f));
    StepFor(0.1f);
    EXPECT_FALSE(crate->IsGrounded);
    crate->get_transform()->set_position(Vector3(300.0f, 200.0f, 0.0f));
    // The control: it gets the same last 0.1 s of contact but has no earlier touch. The first
    // crate reaches 0.1 + 0.1 = 0.2 s, and this one does not.
    PhysObject2* fresh = Crate(600.0f, 200.0f);
    fresh->Rigidbody->set_gravityScale(0.0f);
    Floor(600.0f, 170.0f, 100.0f, 20.0f);
    StepFor(0.1f);
    EXPECT_TRUE(crate->IsGrounded) << "the earlier touch's time counts";
    EXPECT_FALSE(fresh->IsGrounded) << "0.1 s alone is short of the confirmation";
}

TEST_F(GroundContact, ABlockSwitchedOffDeactivatedOrDestroyedUnderARestingObjectLeavesItAirborne)
{
    for (const char* how : {"collider off", "inactive", "destroyed"})
    {
        SCOPED_TRACE(how);
        PhysObject2* crate = Crate(300.0f, 200.0f);
        // The crate must not fall when its support goes; otherwise the loss of contact could come
        // from its own movement and not from the block.
        crate->Rigidbody->set_gravityScale(0.0f);
        GameObject* floor = Floor(300.0f, 170.0f, 400.0f, 20.0f);
        StepFor(0.3f);
        ASSERT_TRUE(crate->IsGrounded);
        // The first letter of the label selects the way the block is removed; a label with any
        // other first letter falls to the destroy branch, so a new case needs its own test here.
        if (how[0] == 'c')
        {
            floor->GetComponent<VorlaEngine::Collider2D>()->set_enabled(false);
        }
        else if (how[0] == 'i')
        {
            floor->SetActive(false);
        }
        else
        {
            Object::Destroy(floor);
        }
        // Three frames are enough: becoming airborne has no confirmation delay, unlike becoming
        // grounded.
        StepFor(0.05f);
        EXPECT_FALSE(crate->IsGrounded);
        // The next round builds its crate in the same place, so this one has to be gone first.
        Object::Destroy(crate->get_gameObject());
        StepFor(0.05f);
    }
}

TEST_F(GroundContact, TheStripIgnoresDropTopsAndWhatItRisesThroughAndFollowsItsObjectIntoTheElevator)
{
    PhysObject2* crate = Crate(300.0f, 200.0f);
    GameObject* dropTop = Floor(300.0f, 170.0f, 400.0f, 20.0f);
    // The block is like any other floor here except for its name, so the name is what makes the
    // strip ignore it.
    dropTop->set_name(Managed::NewString(SceneNames::kDropTopName));
    StepFor(0.3f);
    EXPECT_FALSE(crate->IsGrounded) << "a drop top is no ground";
    Object::Destroy(dropTop);

    PhysObject2* rising = Crate(600.0f, 100.0f);
    rising->Rigidbody->set_gravityScale(0.0f);
    GameObject* platform = Floor(600.0f, 150.0f, 200.0f, 8.0f);
    // As a trigger the platform does not stop the crate, which can then carry its strip up into
    // it.
    platform->GetComponent<VorlaEngine::Collider2D>()->set_isTrigger(true);
    // 70 is just above the limit of 64 units per second, beyond which the strip counts no contact.
    rising->Rigidbody->set_velocity(Vector2(0.0f, 70.0f));
    for (int32_t i = 0; i < 60; ++i)
    {
        // 0.02 s rounds to a single frame, so the loop lasts one second and lifts the crate about
        // 70 units. The strip's top goes from 80 to about 150 and passes the platform's underside
        // at 146 only in the last few rounds; fewer rounds would test nothing.
        StepFor(0.02f);
        // Written again each round so that nothing met on the way can slow the crate below the
        // limit.
        rising->Rigidbody->set_velocity(Vector2(0.0f, 70.0f));
        EXPECT_EQ(rising->GroundDetector->CollidingWith->Count(), 0) << "rising faster than 64 units per second";
    }

    crate->get_gameObject()->set_layer(PhysObject2::kElevatorLayer);
    StepFor(0.05f);
    EXPECT_EQ(crate->GroundDetector->get_gameObject()->get_layer(), PhysObject2::kElevatorLayer);
}

TEST_F(GroundContact, TrackPosHoldsTheColliderCentreOfOneStepAgo)
{
    PhysObject2* crate = Crate(300.0f, 200.0f);
    crate->Rigidbody->set_gravityScale(0.0f);
    StepFor(0.1f);
    // The crate is at rest, so its centre one step ago is also (300, 200).
    EXPECT_NEAR(crate->PosTracker->LastPosition.x, 300.0f, 1e-3f);
    EXPECT_NEAR(crate->PosTracker->LastPosition.y, 200.0f, 1e-3f);
}

TEST(PhysObjectLists, RangeAndAverage)
{
    struct Case
    {
        std::vector<float> values;
        float range;
        float average;
    };

    // Range is the largest value minus the smallest: 5 - 1 = 4 for the second list, whose average
    // is 14 / 5 = 2.8. A single value has range 0, and the third list checks that negative values
    // are not taken by size: 0.5 - (-7) = 7.5.
    for (const Case& c : {Case{{5.0f}, 0.0f, 5.0f}, Case{{3.0f, 1.0f, 4.0f, 1.0f, 5.0f}, 4.0f, 2.8f},
                          Case{{-2.0f, -7.0f, 0.5f}, 7.5f, -8.5f / 3.0f}})
    {
        auto* list = Managed::NewList<float>();
        for (float v : c.values)
        {
            list->Add(v);
        }
        EXPECT_FLOAT_EQ(PhysObject2::Range(list), c.range);
        EXPECT_FLOAT_EQ(PhysObject2::Average(list), c.average);
    }
}

using Flicking = PhysObjectScene;

TEST_F(Flicking, PowerFollowsTheFingersDistanceTheOptionsAndTheStrip)
{
    Target2* target = Target();
    PhysObject2* crate = Crate(300.0f, 200.0f);
    Floor(300.0f, 170.0f, 400.0f, 20.0f);
    StepFor(0.3f);
    // The fixture switches touch input off, so the state a finger would produce is written by
    // hand.
    target->DragObject = crate;
    target->IsFlicking = true;
    target->Radius = 100.0f;
    target->Spectrum = Strip();

    struct Case
    {
        const char* what;
        float sensitivity;
        float distance;
        bool inverted;
        // With Radius 100 and minimum 22 the power is (d - 22) / 78, where d is the distance
        // scaled by Sensitivity / 1.5. So 41.5 gives 19.5 / 78 = 0.25, and 30.5 at sensitivity 3
        // counts as 61 and gives 0.5. A distance of 29 gives about 0.09, under a tenth, and
        // becomes 0.
        float power;
        bool arrow;
        // The strip is read backwards: full power takes its first column, half the one with red
        // 0.5, a quarter the one with red 0.8. Where no arrow is shown, -1 fills the place and is
        // not compared.
        float red;
    };

    // The strip's red runs 0, 0.1, ... 0.9 across its ten columns. Past the minimum (22) the power
    // starts from nothing, and under a tenth of full power nothing is thrown and no arrow is shown.
    const Case cases[] = {
        {"short of the minimum", 1.5f, 20.0f, true, 0.0f, false, -1.0f},
        {"at the minimum", 1.5f, 22.0f, true, 0.0f, false, -1.0f},
        {"short of the weakest throw", 1.5f, 29.0f, true, 0.0f, false, -1.0f},
        {"a quarter", 1.5f, 41.5f, true, 0.25f, true, 0.8f},
        {"full", 1.5f, 100.0f, true, 1.0f, true, 0.0f},
        {"half with double sensitivity", 3.0f, 30.5f, true, 0.5f, true, 0.5f},
        {"half", 1.5f, 61.0f, false, 0.5f, true, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Options()->Sensitivity = c.sensitivity;
        Options()->Inverted = c.inverted;
        // Taken again for each case, because the finger's distance is measured from where the
        // collider is now.
        const Vector3 centre = crate->Collider->get_bounds().center();
        // Touch input sets the finger every frame; the target's own pass is run by hand after it.
        Input2::MouseWorldPosition = centre + Vector3(c.distance, 0.0f, 0.0f);
        target->Update();
        EXPECT_NEAR(target->FlickPower, c.power, 1e-3f);
        EXPECT_EQ(target->ArrowRenderer->get_enabled(), c.arrow);
        if (c.arrow)
        {
            EXPECT_NEAR(target->ArrowRenderer->get_color().r, c.red, 1e-2f);
            // Inverted points away from the finger; off points towards it.
            EXPECT_NEAR(target->FlickVector.x, c.inverted ? -1.0f : 1.0f, 1e-4f);
        }
    }
}

// The game scene's target has no arrow yet, and a level object's transform hangs from its picture's
// corner, away from its collider: the flick is still measured from the collider's centre, so a finger
// pulled straight back throws straight ahead whatever the object's origin.
TEST_F(Flicking, WithoutAnArrowTheFlickIsMeasuredFromTheHeldObjectsColliderCentre)
{
    // Built by hand because the fixture's Target() would give it an arrow prefab.
    VorlaEngine::GameObject* object = NewObject("Target");
    object->AddComponent<VorlaEngine::SpriteRenderer>();
    auto* target = object->AddComponent<Target2>();
    RunFrames(1);
    ASSERT_FALSE(VorlaEngine::Object::op_Implicit(target->ArrowTransform));
    PhysObject2* crate = Crate(300.0f, 200.0f);
    // Moves the collider's centre to (325, 170) and its bottom to 150, which is why the floor
    // below lies at 140 with a height of 20.
    crate->BoxCollider->set_offset(Vector2(25.0f, -30.0f));
    Floor(325.0f, 140.0f, 400.0f, 20.0f);
    StepFor(0.3f);
    target->DragObject = crate;
    target->IsFlicking = true;
    target->Radius = 100.0f;
    Options()->Sensitivity = 1.5f;
    // The game's default: the flick goes away from the finger.
    Options()->Inverted = true;
    const Vector3 centre = crate->Collider->get_bounds().center();
    // Guards the test itself: the two points are about 39 apart. Were they close, measuring from
    // the wrong one would still pass.
    ASSERT_GT(Vector3::Distance(centre, crate->get_transform()->get_position()), 30.0f);
    // The finger is at (264, 170), 61 straight left of the collider's centre, which gives (61 -
    // 22) / 78 = 0.5. From the object's origin it would be about 47 away and at a slant, so both
    // power and direction would differ.
    Input2::MouseWorldPosition = centre - Vector3(61.0f, 0.0f, 0.0f);
    target->Update();
    EXPECT_NEAR(target->FlickPower, 0.5f, 1e-3f);
    EXPECT_NEAR(target->FlickVector.x, 1.0f, 1e-4f);
    EXPECT_NEAR(target->FlickVector.y, 0.0f, 1e-4f);
}

TEST_F(Flicking, TheImpulseIsTheVectorTimes1100TimesThePowerAndTheStripRestsFor015Seconds)
{
    Target2* target = Target();
    PhysObject2* crate = Crate(300.0f, 200.0f);
    // With mass 1 the impulse equals the change in velocity, so it can be read straight from the
    // body.
    crate->Rigidbody->set_mass(1.0f);
    Floor(300.0f, 170.0f, 400.0f, 20.0f);
    StepFor(0.3f);
    ASSERT_TRUE(crate->IsGrounded);
    target->DragObject = crate;
    // Below the tenth at which the target's own pass drops the power to nothing, yet Flick applies
    // it: that cutoff is not repeated there. The small value keeps the throw gentle: 0.6 * 1100 *
    // 0.05 = 33 in x.
    target->FlickPower = 0.05f;
    target->FlickVector = Vector3(0.6f, 0.8f, 0.0f);
    crate->Flick();
    // Checked before any frame runs: Flick itself has to switch the strip off and empty its
    // contacts, or the old floor contact would keep the crate grounded.
    EXPECT_FALSE(crate->GroundDetector->Collider->get_enabled());
    EXPECT_EQ(crate->GroundDetector->CollidingWith->Count(), 0);
    StepFor(0.05f);
    const Vector2 v = crate->Rigidbody->get_velocity();
    // Only x is compared, since gravity has already changed y during these three frames.
    EXPECT_NEAR(v.x, 0.6f * 1100.0f * 0.05f, 1.0f);
    EXPECT_FALSE(crate->IsGrounded) << "airborne on the first step without contacts";
    // Four more frames make seven, about 0.117 s, still inside the 0.15 s rest. The three after
    // that make ten, about 0.167 s, just past it.
    StepFor(0.07f);
    EXPECT_FALSE(crate->GroundDetector->Collider->get_enabled());
    StepFor(0.05f);
    EXPECT_TRUE(crate->GroundDetector->Collider->get_enabled());
}

TEST_F(Flicking, NoPowerOrAVectorThatIsNotFiniteOnlyRetractsTheTarget)
{
    Target2* target = Target();
    PhysObject2* crate = Crate(300.0f, 200.0f);
    Floor(300.0f, 170.0f, 400.0f, 20.0f);
    StepFor(0.3f);
    for (const Vector3 vector :
         {Vector3(1.0f, 0.0f, 0.0f), Vector3(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f),
          Vector3(std::numeric_limits<float>::infinity(), 1.0f, 0.0f)})
    {
        target->DragObject = crate;
        // Each round has one reason to refuse: the finite vector comes with no power, the other
        // two with full power.
        target->FlickPower = std::isfinite(vector.x) ? 0.0f : 1.0f;
        target->FlickVector = vector;
        const Vector3 before = crate->get_transform()->get_position();
        crate->Flick();
        StepFor(0.1f);
        const Vector3 after = crate->get_transform()->get_position();
        // A NaN or infinity handed to the body would spread into its position, so this is checked
        // before the distance.
        EXPECT_TRUE(std::isfinite(after.x) && std::isfinite(after.y));
        EXPECT_NEAR(after.x, before.x, 0.5f);
        // A real flick would keep the strip off for 0.15 s, and only 0.1 s has passed, so an
        // enabled strip proves that none took place.
        EXPECT_TRUE(crate->GroundDetector->Collider->get_enabled()) << "no flick happened";
    }
}

using DoubleTap = PhysObjectScene;

TEST_F(DoubleTap, ASecondTouchOnTheSameObjectWithinHalfASecondIsADoubleTap)
{
    struct Case
    {
        const char* what;
        float gap;
        bool other;
        bool dragged;
        bool expected;
    };

    // Each failing case changes one thing from the passing first one: the gap, the object or a
    // drag in between.
    const Case cases[] = {
        {"within 0.5 s", 0.2f, false, false, true},
        {"after 0.5 s", 0.6f, false, false, false},
        {"on another object", 0.2f, true, false, false},
        {"after a drag", 0.2f, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Target2* target = Target();
        PhysObject2* a = Crate(300.0f, 400.0f);
        PhysObject2* b = Crate(500.0f, 400.0f);
        target->DoubleTapNoise = target->get_gameObject()->AddComponent<VorlaEngine::AudioSource>();
        auto* fx = NewObject("DoubleTapFX")->AddComponent<VorlaEngine::ParticleSystem>();
        // Stopped so that it emits nothing by itself, and the particle counts below show the
        // double tap's effect alone.
        fx->Stop();
        target->DoubleTapFX = fx;
        target->DragObject = a;
        // The target has to see the first touch in its own pass before the release, or there would
        // be no first tap to pair with.
        RunFrames(2);
        if (c.dragged)
        {
            target->HandleDragForDoubleTap();
        }
        target->DragObject = nullptr;
        // 0.2 s is 12 frames and 0.6 s is 36, on either side of the half-second limit of 30.
        RunFrames(int32_t(c.gap * 60.0f));
        target->DragObject = c.other ? b : a;
        RunFrames(1);
        EXPECT_EQ(target->DoubleTapAiming, c.expected);
        EXPECT_EQ(fx->get_particleCount(), c.expected ? 1 : 0);
        // The object is still held during these frames, so an effect repeated for as long as the
        // touch lasts would show up as a higher count.
        RunFrames(2);
        EXPECT_EQ(fx->get_particleCount(), c.expected ? 1 : 0) << "one particle, once";
        target->DragObject = nullptr;
        Object::Destroy(a->get_gameObject());
        Object::Destroy(b->get_gameObject());
        Object::Destroy(fx->get_gameObject());
        // 40 frames are about 0.67 s, longer than the double-tap window, so a tap of this round
        // cannot pair with the first touch of the next.
        RunFrames(40);
    }
}

TEST_F(DoubleTap, HoldingAnObjectThatIsNotGrabbableEndsItsSelection)
{
    Target2* target = Target();
    PhysObject2* crate = Crate(300.0f, 400.0f);
    crate->IsGrabbable = false;
    target->DragObject = crate;
    // The selection is ended by the target's own pass, so one frame has to run after DragObject is
    // written.
    RunFrames(1);
    EXPECT_EQ(target->DragObject, nullptr);
}
} // namespace

namespace
{
TEST_F(Flicking, AtTheSceneScaleAFullFlickAndAFallStayUnderTheLibrarysStepLimit)
{
    EXPECT_EQ(GetPhysics2DWorldScale(), 64.0f) << "the game scene sets it";
    Target2* target = Target();
    PhysObject2* crate = Crate(300.0f, 200.0f);
    Floor(300.0f, 170.0f, 400.0f, 20.0f);
    // At x = 800 it is clear of the floor, which ends at 500, so it keeps gaining speed through
    // the whole test.
    PhysObject2* faller = Crate(800.0f, 900.0f);
    StepFor(0.3f);
    // The counter is compared with this value and not with 0, so limits hit before the flick do
    // not matter.
    const uint32_t before = GetPhysics2DManager()->GetSpeedLimitCount();
    target->DragObject = crate;
    target->FlickPower = 1.0f;
    target->FlickVector = Vector3(0.6f, 0.8f, 0.0f);
    crate->Flick();
    StepFor(0.05f);
    // Full power gives 0.6 * 1100 = 660 in x, so the bound of 300 leaves room for losses while
    // still ruling out a throw cut short.
    EXPECT_GT(crate->Rigidbody->get_velocity().x, 300.0f) << "1100 units per second of impulse on a body of mass 1";
    StepFor(0.9f);
    // About 1.25 s of free fall at 900 units per second squared is roughly 700 units. Asking for
    // more than 300 confirms that the body really fell fast, without which the unchanged counter
    // below would prove little.
    EXPECT_LT(faller->get_transform()->get_position().y, 900.0f - 300.0f);
    EXPECT_EQ(GetPhysics2DManager()->GetSpeedLimitCount(), before);
}
} // namespace

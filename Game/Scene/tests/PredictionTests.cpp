// The aim prediction: its simulated path, its contacts with the level's obstacles, the obstacle
// index against a plain list, the path markers and the doomed-critter check.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Front/Input2.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/Prediction.h"
#include "Game/Scene/Play/Quadtree2.h"
#include "Game/Scene/Play/TopCollide.h"
#include "Game/Scene/Services/VoiceManager.h"
#include "Game/Scene/tests/PhysObjectFixture.h"
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Platform/Managed/Collections.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace SceneTesting
{
namespace
{
using Game::Scene::CamMobile;
using Game::Scene::Critter2;
using Game::Scene::Input2;
using Game::Scene::LevelLoader;
using Game::Scene::PhysObject2;
using Game::Scene::Prediction;
using Game::Scene::PredictionObstacle;
using Game::Scene::PredictionType;
using Game::Scene::Quad2;
using Game::Scene::Quadtree2;
using Game::Scene::TopCollide;
using VorlaEngine::Bounds;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using VorlaEngine::Vector4;
using Points = Managed::ArrayOf<Vector4>;

// Sets up a small level of obstacles, simulates a throw through it and checks the points and the
// doomed flag that come back. `Obstacle` puts colliders under a fresh level container, `Started`
// then adds a prediction that indexes them, and the static `Predict` walks the path. The order
// matters: a fixed obstacle made after the index is built is not in it. The fixture changes shared
// static state, the camera size and the level container, and puts it back afterwards. Other tests
// drive `Update` to check the markers, the weakest throw and the warning for a doomed critter.
class AimPrediction : public PhysObjectScene
{
protected:
    void SetUp() override
    {
        PhysObjectScene::SetUp();
        // The old values are saved before they are overwritten, as they are statics shared with
        // other tests.
        m_Width = CamMobile::Width;
        m_Height = CamMobile::Height;
        // The level's area comes from these, and 1280 x 720 halves evenly twice, which gives the
        // index test its cells of 320 x 180.
        CamMobile::Width = 1280.0f;
        CamMobile::Height = 720.0f;
        m_Container = LevelLoader::Instance->LevelContainer;
        // An empty container keeps obstacles from elsewhere out of the index, as the container's
        // children are what gets indexed.
        LevelLoader::Instance->LevelContainer = NewObject("Level Container")->get_transform();
        // Without gravity a path is a straight line that can be worked out by hand. Tests that
        // need a fall set their own.
        VorlaEngine::Physics2D::set_gravity(Vector2(0.0f, 0.0f));
    }

    void TearDown() override
    {
        CamMobile::Width = m_Width;
        CamMobile::Height = m_Height;
        LevelLoader::Instance->LevelContainer = m_Container;
        PhysObjectScene::TearDown();
    }

    // An obstacle of `w` x `h` centred at (x, y) under the level container.
    static PredictionObstacle* Obstacle(PredictionType type, float x, float y, float w, float h, bool instakill = false,
                                        float manualBounce = -1.0f)
    {
        GameObject* object = NewObject("Obstacle");
        object->get_transform()->set_position(Vector3(x, y, 0.0f));
        object->get_transform()->set_parent(LevelLoader::Instance->LevelContainer);
        auto* box = object->AddComponent<VorlaEngine::BoxCollider2D>();
        box->set_size(Vector2(w, h));
        box->set_isTrigger(type == PredictionType::StaticTrigger);
        if (type == PredictionType::Dynamic)
        {
            object->AddComponent<VorlaEngine::Rigidbody2D>()->set_isKinematic(true);
        }
        auto* obstacle = object->AddComponent<PredictionObstacle>();
        obstacle->Type = type;
        obstacle->Instakill = instakill;
        obstacle->ManualBounce = manualBounce;
        // `Awake` picks up what is on the object, so it runs once the collider, the body and the
        // fields are in place. Tests that add a collider later call it again.
        obstacle->Awake();
        return obstacle;
    }

    // Gravity, a dead solid floor along y 170 and a new aiming target with a prediction that steps as
    // the game's prefab does: the scene a weak pull is thrown in. The target is the prediction's.
    Prediction* GamePredictionOverADeadFloor()
    {
        Prediction* prefab = Game::Scene::LevelPrefabs::Instance->Target->GetComponent<Prediction>();
        // A helper that returns a value can't use an `ASSERT`, so it records the failure, returns
        // null and leaves it to the caller to stop.
        EXPECT_NE(prefab, nullptr);
        if (prefab == nullptr)
        {
            return nullptr;
        }
        VorlaEngine::Physics2D::set_gravity(Vector2(0.0f, -900.0f));
        // The floor's top is at 170 + 10 = 180. The solid layer lets the real physics rest a
        // critter on it as well, so the predicted and the thrown path meet the same floor.
        Obstacle(PredictionType::Static, 640.0f, 170.0f, 1200.0f, 20.0f, false, 0.0f)
            ->get_gameObject()
            ->set_layer(kSolidLayer);
        // No frame has run when this returns, so the prediction starts during the caller's first
        // steps, after the caller has made its critter.
        auto* prediction = Target()->get_gameObject()->AddComponent<Prediction>();
        prediction->PhysicsStepMultiplier = prefab->PhysicsStepMultiplier;
        prediction->PredictionTime = prefab->PredictionTime;
        prediction->PredictionTicks = prefab->PredictionTicks;
        return prediction;
    }

    // A started prediction indexing the obstacles made so far.
    Prediction* Started()
    {
        Game::Scene::Target2* target = Target();
        auto* prediction = target->get_gameObject()->AddComponent<Prediction>();
        // The frame lets the component start, and that is when it becomes the instance and builds
        // its index. Obstacles must exist by now.
        RunFrames(1);
        EXPECT_EQ(Prediction::Instance, prediction);
        return prediction;
    }

    static VorlaEngine::PhysicsMaterial2D* Material(float bounciness)
    {
        auto* material =
            static_cast<::PhysicsMaterial2D*>(CreateObjectByClassID(::PhysicsMaterial2D::kClassID, 0, kMemBaseObject));
        // The native object is made by hand, so it is reset to its defaults before the bounciness
        // is set.
        material->Reset();
        material->SetBounciness(bounciness);
        return reinterpret_cast<VorlaEngine::PhysicsMaterial2D*>(GetOrCreateScriptingWrapper(material));
    }

    // The array must hold at least one point.
    static Vector4 Last(Points* points) { return (*points)[points->Length() - 1]; }

    float m_Width = 0.0f;
    float m_Height = 0.0f;
    VorlaEngine::Transform* m_Container = nullptr;
};

// Two seconds at 0.08 s a step, four fixed steps of 0.02 s, make 25 steps, and eight points lie
// 0.25 s apart. Index 0 stays zero, as the path fills indices 1 to 7.
TEST_F(AimPrediction, TheDefaultsRunTwentyFiveStepsFillingPointsOneToSevenIntoAFreshArray)
{
    ASSERT_FLOAT_EQ(VorlaEngine::Time::get_fixedDeltaTime(), 0.02f);
    Started();
    PhysObject2* box = Crate(100.0f, 300.0f);
    Points* points = nullptr;
    EXPECT_FALSE(Prediction::Predict(box, Vector2(100.0f, 50.0f), 2.0f, 8, points));
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->Length(), 8);
    EXPECT_EQ((*points)[0].x, 0.0f);
    EXPECT_EQ((*points)[0].y, 0.0f);
    // Without gravity the box moves 0.08 s of its velocity a step; point k is where it is after the
    // first step whose elapsed time (before the step's own) reaches k / 8 of the two seconds.
    for (int32_t k = 1; k < 8; ++k)
    {
        SCOPED_TRACE(k);
        // One eighth of two seconds is 0.25 s, and 0.25 / 0.08 = 1 / 0.32. Point 1 gives
        // ceil(3.125) = 4, so it is taken after 5 steps at x = 100 + 8 x 5 = 140; point 7 gives
        // 22, so 23 steps and x = 284.
        const int32_t step = int32_t(std::ceil(float(k) / 0.32f));
        EXPECT_NEAR((*points)[k].x, 100.0f + 100.0f * 0.08f * float(step + 1), 0.01f);
        EXPECT_NEAR((*points)[k].y, 300.0f + 50.0f * 0.08f * float(step + 1), 0.01f);
    }
    // The variable goes in holding the earlier array, which shows that a call replaces it and does
    // not write into it. A caller may keep an old path.
    Points* again = points;
    Prediction::Predict(box, Vector2(100.0f, 50.0f), 2.0f, 8, again);
    EXPECT_NE(again, points);

    Points* tooShort = points;
    // 0.01 s is shorter than one step, so no step runs. The caller still gets an array of the full
    // length, all zeros.
    EXPECT_FALSE(Prediction::Predict(box, Vector2(100.0f, 50.0f), 0.01f, 8, tooShort));
    ASSERT_NE(tooShort, points);
    for (int32_t k = 0; k < 8; ++k)
    {
        EXPECT_EQ((*tooShort)[k].x, 0.0f);
        EXPECT_EQ((*tooShort)[k].y, 0.0f);
    }
}

// The game's aiming target sets its own path: with its prediction's settings a throw at 600 units a
// second shows its first marker within 40 units of the critter and the rest 24 units apart, the same
// step between every two, so a short throw shows several dots in an even row.
TEST_F(AimPrediction, TheGamesTargetMarksThePathEverySecondStepFromJustOffTheCritter)
{
    Prediction* prefab = Game::Scene::LevelPrefabs::Instance->Target->GetComponent<Prediction>();
    ASSERT_NE(prefab, nullptr);
    Prediction* prediction = Started();
    // The step length comes from the prediction instance, while the time and the number of points
    // are arguments, so this one setting must be copied onto it.
    prediction->PhysicsStepMultiplier = prefab->PhysicsStepMultiplier;
    PhysObject2* box = Crate(100.0f, 300.0f);
    Points* points = nullptr;
    Prediction::Predict(box, Vector2(600.0f, 0.0f), prefab->PredictionTime, prefab->PredictionTicks, points);
    ASSERT_NE(points, nullptr);
    ASSERT_GE(points->Length(), 20);
    EXPECT_LE((*points)[1].x - 100.0f, 40.0f);
    // Starts at 2 because the gap before it would use index 0, which is not a point of the path.
    // At 600 units a second, 24 units are 0.04 s of flight.
    for (int32_t k = 2; k < points->Length(); ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_NEAR((*points)[k].x - (*points)[k - 1].x, 24.0f, 0.01f);
    }
}

// A weak pull on a critter resting on a dead floor: the dots follow the short hop the flick then
// throws it along and end where it lands, not gliding on along the floor ahead of it.
TEST_F(AimPrediction, AWeakPullsDotsFollowTheThrownCrittersPath)
{
    Prediction* prediction = GamePredictionOverADeadFloor();
    ASSERT_NE(prediction, nullptr);
    Game::Scene::Target2* target = prediction->get_gameObject()->GetComponent<Game::Scene::Target2>();
    // The critter's bottom is at 210 - 30 = 180, exactly the floor's top, so it starts at rest and
    // does not drop in.
    Critter2* critter = Crate<Critter2>(300.0f, 210.0f, 40.0f, 60.0f);
    critter->get_gameObject()->AddComponent<VorlaEngine::Animator>();
    // Without turning, its bounds keep their size and their centre can be compared with the dots.
    critter->Rigidbody->set_fixedAngle(true);
    StepFor(0.5f);
    ASSERT_TRUE(critter->IsGrounded);
    // The steps above have let the prediction start and find the target on its own object.
    ASSERT_EQ(prediction->Target, target);

    // Held, it stands.
    target->DragObject = critter;
    StepFor(0.1f);
    target->ArrowRenderer->set_enabled(true);
    // The direction has length 1 (0.36 + 0.64), so the strength of the throw lies in `FlickPower`
    // alone.
    target->FlickVector = Vector3(0.6f, 0.8f, 0.0f);
    target->FlickPower = 0.25f;
    const float rest = critter->Collider->get_bounds().center().y;
    // Called directly to place the dots for exactly this pull. The positions are copied below
    // before later frames can move or hide them.
    prediction->Update();
    std::vector<Vector3> dots;
    // Marker 0 belongs to the unused first point and is never a dot.
    for (int32_t i = 1; i < prediction->spriteRends->Length(); ++i)
    {
        if ((*prediction->spriteRends)[i]->get_enabled())
        {
            dots.push_back((*prediction->spriteTrans)[i]->get_position());
        }
    }
    // Guards the loop further down, which would pass without checking anything if no dot were
    // shown.
    ASSERT_GE(dots.size(), 10u);

    // As the touch input does: the thrown critter is no longer held. It lands and walks on.
    critter->Flick();
    target->DragObject = nullptr;
    std::vector<Vector3> flight;
    for (int32_t frame = 0; frame < 100; ++frame)
    {
        RunFrames(1);
        flight.push_back(critter->Collider->get_bounds().center());
    }
    float peak = rest;
    for (const Vector3& at : flight)
    {
        peak = std::max(peak, at.y);
    }
    // Makes sure there is a real hop; on a flat path the dots would lie near the floor whatever
    // the prediction did.
    ASSERT_GT(peak - rest, 20.0f) << "the throw hops";

    float highestDot = rest;
    for (const Vector3& dot : dots)
    {
        highestDot = std::max(highestDot, dot.y);
        // Dots and frames are not taken at the same times, so each dot is compared with the
        // nearest recorded position, not with the one of the same index.
        float nearest = 1e9f;
        for (const Vector3& at : flight)
        {
            nearest = std::min(nearest, Vector2::Distance(Vector2(dot.x, dot.y), Vector2(at.x, at.y)));
        }
        EXPECT_LT(nearest, 6.0f) << "dot at " << dot.x << ", " << dot.y;
    }
    // Nearness alone would also pass if all the dots sat at the start, so the highest one must
    // reach the top of the hop.
    EXPECT_NEAR(highestDot, peak, 6.0f);
}

// A pull a hair short of the weakest throw shows neither arrow nor dots and its release leaves the
// critter standing where it stood; a hair past it shows both, and the release lifts the critter off the
// floor and carries it forward, ending near the dots. A pull just past the arrow's own minimum, whose
// power of nearly nothing only twitched the critter, is among the short ones.
TEST_F(AimPrediction, APullJustShortOfTheWeakestThrowShowsNothingAndThrowsNothingAndJustPastItDoesBoth)
{
    Prediction* prediction = GamePredictionOverADeadFloor();
    ASSERT_NE(prediction, nullptr);
    Game::Scene::Target2* target = prediction->get_gameObject()->GetComponent<Game::Scene::Target2>();
    // With these the arrow's minimum lies 22 units from the centre and the weakest throw 29.8 units.
    target->Radius = 100.0f;
    Options()->Sensitivity = 1.5f;
    Options()->Inverted = true;

    struct Case
    {
        const char* what;
        float distance;
        bool shown;
    };

    // With the arrow's minimum at 22 and the weakest throw at 29.8, 23.5 and 29 fall between the
    // two and must show nothing, while 31 lies past both.
    for (const Case& c :
         {Case{"just past the minimum", 23.5f, false}, Case{"just short of the weakest throw", 29.0f, false},
          Case{"just past the weakest throw", 31.0f, true}})
    {
        SCOPED_TRACE(c.what);
        // Each case gets a new critter at the same spot, since a throw leaves the last one
        // somewhere else.
        Critter2* critter = Crate<Critter2>(300.0f, 210.0f, 40.0f, 60.0f);
        critter->get_gameObject()->AddComponent<VorlaEngine::Animator>();
        critter->Rigidbody->set_fixedAngle(true);
        StepFor(0.5f);
        ASSERT_TRUE(critter->IsGrounded);
        target->DragObject = critter;
        StepFor(0.1f);
        // Measured after the settling, because the pull and all the later distances are taken from
        // where the critter really stands.
        const Vector3 rest = critter->Collider->get_bounds().center();
        // Pulled down and back: the flick goes up and forward.
        Input2::MouseWorldPosition = rest + Vector3(-0.6f, -0.8f, 0.0f) * c.distance;
        target->IsFlicking = true;
        // The frames let the target turn the mouse position into an arrow and a power, and the
        // prediction turn those into dots, in the way they run in the game.
        RunFrames(2);
        EXPECT_EQ(target->ArrowRenderer->get_enabled(), c.shown);
        EXPECT_EQ(target->FlickPower > 0.0f, c.shown) << target->FlickPower;
        int32_t dots = 0;
        // Starts at the resting place so that it has a defined value when no dot is shown.
        Vector3 lastDot = rest;
        for (int32_t i = 1; i < prediction->spriteRends->Length(); ++i)
        {
            if ((*prediction->spriteRends)[i]->get_enabled())
            {
                ++dots;
                lastDot = (*prediction->spriteTrans)[i]->get_position();
            }
        }
        EXPECT_EQ(dots > 0, c.shown) << dots;

        // The flick comes first, while the target still has its power and its critter; clearing
        // them earlier would leave nothing to throw.
        critter->Flick();
        target->IsFlicking = false;
        target->DragObject = nullptr;
        float peak = rest.y;
        float farthest = rest.x;
        for (int32_t frame = 0; frame < 30; ++frame)
        {
            RunFrames(1);
            peak = std::max(peak, critter->Collider->get_bounds().center().y);
            farthest = std::max(farthest, critter->Collider->get_bounds().center().x);
        }
        if (c.shown)
        {
            EXPECT_GT(peak - rest.y, 2.0f) << "the throw leaves the floor";
            EXPECT_GT(farthest - rest.x, 10.0f) << "and goes forward";
            EXPECT_NEAR(lastDot.y, rest.y, 12.0f) << "the dots promise no more than a short hop";
        }
        else
        {
            EXPECT_NEAR(peak, rest.y, 0.5f) << "no throw";
            EXPECT_NEAR(critter->Collider->get_bounds().center().x, rest.x, 0.5f) << "still standing";
        }
        Object::Destroy(critter->get_gameObject());
        // `Destroy` does not take effect at once, so some steps run before the next critter is
        // made in the same place.
        StepFor(0.1f);
    }
}

// The push undoes the overlap on one axis and adds 0.05, so the boxes end up apart and not
// touching. The velocity decides which axis counts, as the last two rows show with the same boxes
// and opposite motion.
TEST_F(AimPrediction, UncollidePushesAlongTheAxisTheMotionRunsInto)
{
    struct Case
    {
        const char* what;
        Bounds test;
        Bounds other;
        Vector3 velocity;
        Vector3 push;
    };

    // The falling box spans 8..28 and the floor's top is 10, so it overlaps by 2 and goes up 2.05.
    // The wall case is the same on x. Moving away from that wall rules x out, and y needs 10 + 100
    // = 110, so the push is -110.05. With no velocity the boxes of 10 x 40 part along the shorter
    // overlap, 10.
    const Case cases[] = {
        {"centred overlap, narrow boxes", Bounds(Vector3(0, 0, 0), Vector3(10, 40, 0)),
         Bounds(Vector3(0, 0, 0), Vector3(10, 40, 0)), Vector3(0, 0, 0), Vector3(-10.05f, 0, 0)},
        {"falling onto a floor", Bounds(Vector3(0, 18, 0), Vector3(20, 20, 0)),
         Bounds(Vector3(0, 0, 0), Vector3(200, 20, 0)), Vector3(0, -5, 0), Vector3(0, 2.05f, 0)},
        {"running into a wall from the left", Bounds(Vector3(-18, 0, 0), Vector3(20, 20, 0)),
         Bounds(Vector3(0, 0, 0), Vector3(20, 200, 0)), Vector3(5, 0, 0), Vector3(-2.05f, 0, 0)},
        {"sliding away from the wall takes the other axis", Bounds(Vector3(-18, 0, 0), Vector3(20, 20, 0)),
         Bounds(Vector3(0, 0, 0), Vector3(20, 200, 0)), Vector3(-5, 0, 0), Vector3(0, -110.05f, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Vector3 push = Prediction::Uncollide(c.test, c.other, c.velocity);
        EXPECT_NEAR(push.x, c.push.x, 1e-4f);
        EXPECT_NEAR(push.y, c.push.y, 1e-4f);
        EXPECT_EQ(push.z, 0.0f);
    }
    const Bounds a(Vector3(0, 0, 0), Vector3(20, 20, 0));
    const Bounds b(Vector3(15, 5, 0), Vector3(20, 20, 0));
    // On x the boxes span -10..10 and 5..25, an overlap of 5; on y -10..10 and -5..15, an overlap
    // of 15. The area multiplies the two, 75, and the depth adds them, 20.
    EXPECT_FLOAT_EQ(Prediction::OverlapArea(a, b), 5.0f * 15.0f);
    EXPECT_FLOAT_EQ(Prediction::CollisionDepth(a, b, Vector3(0, 0, 0)), 5.0f + 15.0f);
    // A shared edge counts as a hit, which is what lets the instakill test doom a box that just
    // touches.
    EXPECT_TRUE(Prediction::DoesIntersect(a, Bounds(Vector3(20, 0, 0), Vector3(20, 20, 0)))) << "touching";
    EXPECT_FALSE(Prediction::DoesIntersect(a, Bounds(Vector3(20.01f, 0, 0), Vector3(20, 20, 0))));
}

// Neither velocity nor gravity acts here, so the box stays put and the outcome depends on the
// shapes alone. A circle on the trigger replaces its box for the test: in the last two rows the
// boxes overlap by 10, yet the smaller circle spares the path.
TEST_F(AimPrediction, AnInstakillTriggerDoomsThePathOnTouchAndItsCircleOnlyWhenTheBoxReachesIt)
{
    // The resting box spans 80..120 on x; the trigger's left edge is at `left`.
    struct Case
    {
        const char* what;
        float left;
        float circleRadius;
        bool doomed;
    };

    const Case cases[] = {
        {"touching edge", 120.0f, 0.0f, true},
        {"a hair away", 120.5f, 0.0f, false},
        {"circle reaching the box", 110.0f, 20.0f, true},
        {"circle short of the box", 110.0f, 16.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PredictionObstacle* trigger =
            Obstacle(PredictionType::StaticTrigger, c.left + 20.0f, 100.0f, 40.0f, 40.0f, true);
        if (c.circleRadius > 0.0f)
        {
            // Twice as tall: the circle's radius doubles, its centre 8 right of the trigger's middle
            // and 18 from the box.
            auto* circle = trigger->get_gameObject()->AddComponent<VorlaEngine::CircleCollider2D>();
            // The trigger's middle is at 110 + 20 = 130 and the circle's centre at 138, which is
            // 18 from the box's edge at 120. A radius of 20 reaches it and 16 does not.
            circle->set_isTrigger(true);
            // Halved because the scale of 2 on y doubles the radius again; the offset on x is
            // scaled by 1 and stays 8.
            circle->set_radius(c.circleRadius / 2.0f);
            circle->set_offset(Vector2(8.0f, 0.0f));
            trigger->get_transform()->set_localScale(Vector3(1.0f, 2.0f, 1.0f));
            // Run a second time so that the obstacle takes in the circle and the new scale.
            trigger->Awake();
        }
        Started();
        PhysObject2* box = Crate(100.0f, 100.0f);
        Points* points = nullptr;
        EXPECT_EQ(Prediction::Predict(box, Vector2(0.0f, 0.0f), 2.0f, 8, points), c.doomed);
        // Removed at once, or this trigger would be indexed and met in the next case.
        Object::DestroyImmediate(trigger->get_gameObject());
        Object::DestroyImmediate(box->get_gameObject());
    }
}

// The bounciness of the box's material and the floor's own bounce are added, so either one alone
// is enough for a rebound and two zeros leave the box lying. Having no material counts as 0.
TEST_F(AimPrediction, AFloorReflectsTheFallBySummedBouncinessAndAColliderWithoutMaterialAddsNothing)
{
    VorlaEngine::Physics2D::set_gravity(Vector2(0.0f, -900.0f));

    struct Case
    {
        const char* what;
        float material; // < 0: none
        float manualBounce;
        bool bounces;
    };

    const Case cases[] = {
        {"no material, dead floor", -1.0f, 0.0f, false},
        {"dead material, dead floor", 0.0f, 0.0f, false},
        {"no material, springy floor", -1.0f, 1.0f, true},
        {"bouncy material, dead floor", 0.9f, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PredictionObstacle* floor =
            Obstacle(PredictionType::Static, 400.0f, 90.0f, 800.0f, 20.0f, false, c.manualBounce);
        Started();
        PhysObject2* box = Crate(100.0f, 200.0f);
        if (c.material >= 0.0f)
        {
            box->Collider->set_sharedMaterial(Material(c.material));
        }
        Points* points = nullptr;
        EXPECT_FALSE(Prediction::Predict(box, Vector2(0.0f, 0.0f), 2.0f, 8, points));
        // At rest the box's bottom stays within a step's sag of the floor's top (100).
        const float rest = 100.0f + 20.0f;
        if (c.bounces)
        {
            float highest = 0.0f;
            // The box falls 80 units to the floor in about 0.42 s and point 4 lies at 1 s, so the
            // points from there on come after the landing.
            for (int32_t k = 4; k < 8; ++k)
            {
                highest = std::max(highest, (*points)[k].y);
            }
            EXPECT_GT(highest, rest + 30.0f);
        }
        else
        {
            for (int32_t k = 4; k < 8; ++k)
            {
                EXPECT_NEAR((*points)[k].y, rest, 6.0f) << k;
            }
        }
        Object::DestroyImmediate(floor->get_gameObject());
        Object::DestroyImmediate(box->get_gameObject());
    }
}

// An overlap that the box is already leaving is cleared by a push alone and the velocity keeps its
// direction. That push also ends the step's contacts, so the trigger touched in the same step does
// not count.
TEST_F(AimPrediction, ABoxMovingAwayFromAnOverlappedObstacleIsPushedNotReflectedAndTheStepsOtherObstaclesAreSkipped)
{
    // After the first step the box spans 80..120 x 79.8..119.8. The block below-left holds it from
    // underneath; the trigger, further along the motion, touches its lower right corner.
    for (const bool withBlock : {true, false})
    {
        SCOPED_TRACE(withBlock ? "with the block" : "trigger alone");
        // The block spans 50..90 by 55..95. After the first step the box's bottom is at 79.8, so
        // it is lifted 95 - 79.8 + 0.05 = 15.25, to 95.05. That is above the trigger's top at 87,
        // so later steps miss the trigger too.
        PredictionObstacle* block = withBlock ? Obstacle(PredictionType::Static, 70.0f, 75.0f, 40.0f, 40.0f) : nullptr;
        PredictionObstacle* trigger = Obstacle(PredictionType::StaticTrigger, 125.0f, 82.0f, 10.0f, 10.0f, true);
        Started();
        PhysObject2* box = Crate(99.2f, 99.0f);
        Points* points = nullptr;
        // In the run without the block the path is doomed and still reaches its later points, so a
        // doom sets the result without ending the simulation.
        EXPECT_EQ(Prediction::Predict(box, Vector2(10.0f, 10.0f), 2.0f, 8, points), !withBlock);
        // Point 7 is taken after 23 steps of 0.8 each way; the push lifted the box by 15.25.
        EXPECT_NEAR((*points)[7].x, 99.2f + 0.8f * 23.0f, 0.01f);
        EXPECT_NEAR((*points)[7].y, 99.0f + 0.8f * 23.0f + (withBlock ? 15.25f : 0.0f), 0.01f);
        if (block != nullptr)
        {
            Object::DestroyImmediate(block->get_gameObject());
        }
        Object::DestroyImmediate(trigger->get_gameObject());
        Object::DestroyImmediate(box->get_gameObject());
    }
}

// A moving obstacle with a top collider acts from above only. A hit on its top turns the fall
// round, while a box coming in from the side passes through.
TEST_F(AimPrediction, ABoxLandingOnAMovingObstaclesTopBouncesAndOnePassingItsSideDoesNot)
{
    // The platform's top is at 200; the falling box's bottom lands on it after three steps of 8.
    PredictionObstacle* platform = Obstacle(PredictionType::Dynamic, 400.0f, 180.0f, 200.0f, 40.0f);
    auto* top = platform->get_gameObject()->AddComponent<TopCollide>();
    top->AboveOnly = true;
    // The top collider was added after the obstacle first woke, so it wakes again to find it.
    platform->Awake();
    ASSERT_EQ(platform->TopCollider, top);
    Started();

    // The bottom starts at 244 - 20 = 224 and drops 100 x 0.08 = 8 a step, so it reaches 200 after
    // three steps.
    PhysObject2* falling = Crate(400.0f, 244.0f);
    Points* points = nullptr;
    Prediction::Predict(falling, Vector2(0.0f, -100.0f), 2.0f, 8, points);
    EXPECT_GT(Last(points).y, 244.0f) << "bounced up off the top";

    PhysObject2* passing = Crate(200.0f, 180.0f);
    // The box moves 8 units a step from x 200 and is well inside the platform's 300..500 by its
    // last point, at the same height as the platform's middle.
    Prediction::Predict(passing, Vector2(100.0f, 0.0f), 2.0f, 8, points);
    EXPECT_NEAR(Last(points).y, 180.0f, 1e-3f) << "went straight through from the side";
    EXPECT_GT(Last(points).x, 300.0f);
}

// Fixed obstacles are listed in the bottom cells, and one that spans several cells appears in each
// of them. Moving ones are kept apart at the root, since a cell would be wrong as soon as they
// moved.
TEST_F(AimPrediction, TheIndexListsEachObstacleInEveryBottomCellItSpans)
{
    PredictionObstacle* wide = Obstacle(PredictionType::Static, 640.0f, 100.0f, 400.0f, 20.0f);
    PredictionObstacle* corner = Obstacle(PredictionType::StaticTrigger, 100.0f, 600.0f, 20.0f, 20.0f);
    PredictionObstacle* moving = Obstacle(PredictionType::Dynamic, 900.0f, 400.0f, 20.0f, 20.0f);
    Prediction* prediction = Started();
    EXPECT_EQ(Quadtree2::MaxLevels, 2);
    Quad2* root = prediction->Quadtree->QuadRoot;
    ASSERT_EQ(root->DynamicObstacles->Length(), 1);
    EXPECT_EQ((*root->DynamicObstacles)[0], moving);
    // Just the bottom cells have a list; a cell that is split has children in its place.
    EXPECT_EQ(root->ListOfObstacles, nullptr);

    int32_t bottoms = 0;
    int32_t withWide = 0;
    int32_t withCorner = 0;
    // Walks the tree with a stack of cells still to visit, each one either counted as a bottom
    // cell or replaced by its four children.
    std::vector<Quad2*> open{root};
    while (!open.empty())
    {
        Quad2* quad = open.back();
        open.pop_back();
        if (quad->IsBottomQuad)
        {
            ++bottoms;
            EXPECT_EQ(quad->QuadLevel, 2);
            EXPECT_FLOAT_EQ(quad->Bounds.size().x, 320.0f);
            EXPECT_FLOAT_EQ(quad->Bounds.size().y, 180.0f);
            for (int32_t i = 0; i < quad->ListOfObstacles->Length(); ++i)
            {
                EXPECT_NE((*quad->ListOfObstacles)[i], moving);
                // The comparison adds 1 or 0, so the total is the number of cells that list the
                // obstacle.
                withWide += (*quad->ListOfObstacles)[i] == wide;
                withCorner += (*quad->ListOfObstacles)[i] == corner;
            }
            continue;
        }
        ASSERT_EQ(quad->QuadChildren->Length(), 4);
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ((*quad->QuadChildren)[i]->QuadParent, quad);
            open.push_back((*quad->QuadChildren)[i]);
        }
    }
    // Two splits into four give 4 x 4 = 16 cells, each 1280 / 4 by 720 / 4.
    EXPECT_EQ(bottoms, 16);
    EXPECT_EQ(withWide, 2) << "440..840 crosses the middle line at 640";
    EXPECT_EQ(withCorner, 1);
}

// The index is built once and used again after the level has changed. A destroyed obstacle must be
// passed over though the index was built with it, and a moving one must be read at its present
// place.
TEST_F(AimPrediction, RemovedObstaclesAreSkippedAndMovingOnesAreMetWhereTheyAreNow)
{
    PredictionObstacle* wall = Obstacle(PredictionType::StaticTrigger, 300.0f, 100.0f, 20.0f, 200.0f, true);
    PredictionObstacle* moving = Obstacle(PredictionType::Dynamic, 900.0f, 600.0f, 40.0f, 40.0f);
    auto* top = moving->get_gameObject()->AddComponent<TopCollide>();
    top->AboveOnly = true;
    moving->Awake();
    Started();
    PhysObject2* box = Crate(100.0f, 100.0f);
    Points* points = nullptr;
    // The box's right edge starts at 120 and moves 16 a step, so it meets the wall's left edge at
    // 290 in the eleventh of the 25 steps.
    EXPECT_TRUE(Prediction::Predict(box, Vector2(200.0f, 0.0f), 2.0f, 8, points));
    Object::DestroyImmediate(wall->get_gameObject());
    EXPECT_FALSE(Prediction::Predict(box, Vector2(200.0f, 0.0f), 2.0f, 8, points));

    // Moved under the box's fall after the index was built: it bounces the box.
    PhysObject2* falling = Crate(600.0f, 244.0f);
    // A first run with the platform far away shows the plain fall, 8 units a step down past y 200.
    // Without it the bounce below would prove little.
    Prediction::Predict(falling, Vector2(0.0f, -100.0f), 2.0f, 8, points);
    EXPECT_LT(Last(points).y, 200.0f);
    moving->get_transform()->set_position(Vector3(600.0f, 180.0f, 0.0f));
    // The platform now has its top at 200 under the falling box. The index is not rebuilt, so the
    // bounce can come only from its current bounds.
    moving->get_gameObject()->GetComponent<VorlaEngine::BoxCollider2D>()->set_size(Vector2(200.0f, 40.0f));
    Prediction::Predict(falling, Vector2(0.0f, -100.0f), 2.0f, 8, points);
    EXPECT_GT(Last(points).y, 244.0f);
}

// `PredictOverList` looks at every obstacle in a list with no index, so it serves as the
// reference: any difference means that the index missed an obstacle or changed the order in which
// contacts are handled.
TEST_F(AimPrediction, APathThroughTheIndexEqualsThePathOverAPlainListOnRandomLevels)
{
    VorlaEngine::Physics2D::set_gravity(Vector2(0.0f, -900.0f));
    // The fixed seed makes the levels repeat from run to run, so a failing level number can be
    // looked at again.
    std::mt19937 random(205);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    constexpr int32_t kObstacles = 24;
    std::vector<PredictionObstacle*> made;
    for (int32_t i = 0; i < kObstacles; ++i)
    {
        // Every sixth obstacle, at 5, 11, 17 and 23, is an instakill trigger; the other twenty are
        // solid.
        const auto type = i % 6 == 5 ? PredictionType::StaticTrigger : PredictionType::Static;
        made.push_back(Obstacle(type, 0.0f, 0.0f, 10.0f, 10.0f, type == PredictionType::StaticTrigger));
    }
    Prediction* prediction = Started();
    PhysObject2* box = Crate(0.0f, 0.0f);
    auto* all = Managed::NewList<PredictionObstacle*>();
    int32_t doomedLevels = 0;
    for (int32_t level = 0; level < 200; ++level)
    {
        SCOPED_TRACE(level);
        // Whole obstacles inside the level: the index covers the level's area only.
        for (PredictionObstacle* obstacle : made)
        {
            const float w = 20.0f + 200.0f * unit(random);
            const float h = 20.0f + 120.0f * unit(random);
            // Half the size is kept free on each side: a width of 220 puts the centre between 110
            // and 1170, so the edges stay within 0..1280.
            obstacle->get_transform()->set_position(
                Vector3(w / 2.0f + (1280.0f - w) * unit(random), h / 2.0f + (720.0f - h) * unit(random), 0.0f));
            obstacle->get_gameObject()->GetComponent<VorlaEngine::BoxCollider2D>()->set_size(Vector2(w, h));
            obstacle->Bounce = unit(random);
        }
        // The obstacles have moved and fixed ones are filed by place, so each level needs a new
        // index.
        prediction->Quadtree = Quadtree2::New(2);
        all->Clear();
        // The list takes the obstacles in the container's own order, not in that of `made`, so
        // that both runs start from the same order.
        Managed::ArrayOf<PredictionObstacle*>* inOrder =
            LevelLoader::Instance->LevelContainer->GetComponentsInChildren<PredictionObstacle>();
        for (int32_t i = 0; i < inOrder->Length(); ++i)
        {
            all->Add((*inOrder)[i]);
        }
        box->get_transform()->set_position(
            Vector3(200.0f + 880.0f * unit(random), 100.0f + 500.0f * unit(random), 0.0f));
        const float angle = 6.2831853f * unit(random);
        const float power = 1100.0f * unit(random);
        const Vector2 velocity(std::cos(angle) * power, std::sin(angle) * power);

        Points* indexed = nullptr;
        Points* plain = nullptr;
        const bool a = Prediction::Predict(box, velocity, 2.0f, 8, indexed);
        const bool b = Prediction::PredictOverList(box, velocity, 2.0f, 8, plain, all);
        EXPECT_EQ(a, b);
        doomedLevels += a;
        for (int32_t k = 0; k < 8; ++k)
        {
            // Compared without a tolerance: both runs should do the same arithmetic on the same
            // contacts, so even a last-digit difference shows that they met different ones.
            EXPECT_EQ((*indexed)[k].x, (*plain)[k].x) << k;
            EXPECT_EQ((*indexed)[k].y, (*plain)[k].y) << k;
        }
    }
    // If no level were doomed, the flags would be equal without the triggers ever having been
    // tested.
    EXPECT_GT(doomedLevels, 0) << "the triggers are met now and then";
}

// Each marker takes the position of the simulated point with its index and the colour of the
// aiming arrow. The last one also changes to the arrow sprite and is turned along the final
// stretch of the path.
TEST_F(AimPrediction, OnlyMarkersOneToSevenShowInTheArrowsColourTheLastAlongThePath)
{
    Prediction* prediction = Started();
    Game::Scene::Target2* target = prediction->Target;
    ASSERT_NE(target, nullptr);
    ASSERT_NE(target->ArrowRenderer, nullptr);
    // A real texture and sprite are built so that the last marker's sprite can be told from the
    // others by its address.
    auto* texture =
        reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
    VorlaEngine::Texture2D::Construct(texture, 8, 8);
    VorlaEngine::Sprite* arrow = VorlaEngine::Sprite::Create(
        texture, VorlaEngine::Rect(0, 0, 8, 8), Vector2(0.5f, 0.5f), 1.0f, 1, VorlaEngine::SpriteMeshType::FullRect);
    prediction->SpriteArrow = arrow;
    PhysObject2* held = Crate(200.0f, 200.0f);
    Managed::ArrayOf<VorlaEngine::SpriteRenderer*>* markers = prediction->spriteRends;
    ASSERT_EQ(markers->Length(), 8);
    EXPECT_EQ(Managed::ToUtf8((*markers)[3]->get_gameObject()->get_name()), "PredictionMarker");
    EXPECT_EQ((*markers)[3]->get_gameObject()->get_layer(), 23);
    EXPECT_EQ((*markers)[3]->get_sortingOrder(), 100);

    // Sets everything `Update` looks at before calling it, so no state is left over from an
    // earlier aim.
    auto aim = [&](bool on, bool arrowShown)
    {
        prediction->IsOn = on;
        target->DragObject = held;
        target->ArrowRenderer->set_enabled(arrowShown);
        target->ArrowRenderer->set_color(VorlaEngine::Color(0.2f, 0.4f, 0.6f, 1.0f));
        target->FlickVector = Vector3(0.6f, 0.8f, 0.0f);
        target->FlickPower = 0.5f;
        prediction->Update();
    };
    aim(true, true);
    // Point 0 is never filled, so a marker there would show at the origin.
    EXPECT_FALSE((*markers)[0]->get_enabled());
    Managed::ArrayOf<VorlaEngine::Transform*>* places = prediction->spriteTrans;
    for (int32_t i = 1; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE((*markers)[i]->get_enabled());
        EXPECT_FLOAT_EQ((*markers)[i]->get_color().b, 0.6f);
        EXPECT_NEAR((*places)[i]->get_position().x, (*prediction->simPoints)[i].x, 1e-3f);
        EXPECT_NEAR((*places)[i]->get_position().y, (*prediction->simPoints)[i].y, 1e-3f);
    }
    EXPECT_EQ((*markers)[7]->get_sprite(), arrow);
    EXPECT_NE((*markers)[6]->get_sprite(), arrow);
    // The sprite points along its own x axis, so the marker's right vector must match the
    // direction from point 6 to point 7.
    const Vector3 along = Vector3::Normalize((*places)[7]->get_position() - (*places)[6]->get_position());
    const Vector3 right = (*places)[7]->get_right();
    EXPECT_NEAR(right.x, along.x, 1e-3f);
    EXPECT_NEAR(right.y, along.y, 1e-3f);
    const Vector3 forward = (*places)[7]->get_forward();
    EXPECT_NEAR(forward.z, -1.0f, 1e-3f);

    // Turning the prediction off and hiding the arrow must each be enough to hide markers that an
    // earlier aim had shown.
    for (const auto& [on, shown] : {std::pair{false, true}, std::pair{true, false}})
    {
        aim(on, shown);
        for (int32_t i = 0; i < 8; ++i)
        {
            EXPECT_FALSE((*markers)[i]->get_enabled()) << i;
        }
    }
    prediction->ToggleAimPrediction();
    EXPECT_FALSE(prediction->IsOn);
}

// A throw that comes to rest against a wall repeats its last point; the closing arrow still points
// the way the path came, not along a zero step.
TEST_F(AimPrediction, ThePathsArrowKeepsTheWayItCameWhenThePathComesToRest)
{
    // The wall's left edge is at 1000 and its bounce is 0, so the box stops against it and stays
    // there.
    Obstacle(PredictionType::Static, 1200.0f, 200.0f, 400.0f, 400.0f, false, 0.0f);
    Prediction* prediction = Started();
    Game::Scene::Target2* target = prediction->Target;
    ASSERT_NE(target->ArrowRenderer, nullptr);
    target->DragObject = Crate(200.0f, 200.0f);
    target->ArrowRenderer->set_enabled(true);
    target->FlickVector = Vector3(1.0f, 0.0f, 0.0f);
    target->FlickPower = 1.0f;
    prediction->Update();
    Points* points = prediction->simPoints;
    // The test means something only if the last two points are the same; then the step between
    // them is zero and gives no direction.
    ASSERT_EQ(Last(points).x, (*points)[6].x) << "the box rests against the wall";
    ASSERT_EQ(Last(points).y, (*points)[6].y);
    const Vector3 right = (*prediction->spriteTrans)[7]->get_right();
    EXPECT_NEAR(right.x, 1.0f, 1e-3f);
    EXPECT_NEAR(right.y, 0.0f, 1e-3f);
}

// The check looks ahead from a flying critter's own velocity and has its own timer, so it works
// with the markers switched off. On a hit it plays one cry and lets the critter go, which keeps
// the cry from repeating.
TEST_F(AimPrediction, TheDoomedCritterCheckRunsWithThePathOffAtMostOnceASecond)
{
    Obstacle(PredictionType::StaticTrigger, 400.0f, 100.0f, 40.0f, 40.0f, true);
    Prediction* prediction = Started();
    prediction->IsOn = false;
    auto* voices = NewObject("Voices")->AddComponent<Game::Scene::VoiceManager>();
    Critter2* critter = Crate<Critter2>(100.0f, 100.0f);
    // The critter has to be in the air, as a grounded one is dropped without a look ahead.
    critter->IsGrounded = false;
    prediction->DoomedCritter = critter;
    // First flying away: the check runs and finds nothing.
    critter->Rigidbody->set_velocity(Vector2(-200.0f, 0.0f));
    prediction->Update();
    EXPECT_EQ(voices->CryCount, 0);
    // A check that finds nothing keeps the critter, so that it can be checked again later.
    EXPECT_EQ(prediction->DoomedCritter, critter);
    // Towards the hazard, but within the second nothing is checked.
    critter->Rigidbody->set_velocity(Vector2(200.0f, 0.0f));
    const float dt = VorlaEngine::Time::get_deltaTime();
    ASSERT_GT(dt, 0.0f);
    // `Update` is called directly and no frames run, so the time between checks is counted in
    // calls. With a step of 0.02 s this is 45 calls, or 0.9 s.
    const int32_t withinTheSecond = int32_t(0.9f / dt);
    for (int32_t i = 0; i < withinTheSecond; ++i)
    {
        prediction->Update();
    }
    EXPECT_EQ(voices->CryCount, 0);
    // Adds a little over 0.2 s, taking the total past one second: at 0.02 s a step, 45 + 11 calls
    // are 1.12 s. The calls left after the check also show that the cry comes once.
    for (int32_t i = 0; i < int32_t(0.2f / dt) + 1; ++i)
    {
        prediction->Update();
    }
    EXPECT_EQ(voices->CryCount, 1);
    EXPECT_EQ(voices->LastCry, Game::VocalsType::AboutToDie);
    EXPECT_EQ(prediction->DoomedCritter, nullptr);

    // A grounded critter is dropped without a prediction.
    prediction->fDoomCheckTimer = 0.0f;
    critter->IsGrounded = true;
    prediction->DoomedCritter = critter;
    prediction->Update();
    EXPECT_EQ(prediction->DoomedCritter, nullptr);
    // The count is unchanged, so the grounded critter was dropped without a cry.
    EXPECT_EQ(voices->CryCount, 1);
}
} // namespace
} // namespace SceneTesting

// The boss robot in a loaded level of the play fixture, made from its prefab: its entry and patrol,
// the hits, stun and death, the shutdown without a critter, and each attack module.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/PoolMarker.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Bomb2.h"
#include "Game/Scene/Play/BombStationary2.h"
#include "Game/Scene/Play/BreakableObject2.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/Elevator2.h"
#include "Game/Scene/Play/Explosion2.h"
#include "Game/Scene/Play/Fan2.h"
#include "Game/Scene/Play/FlamethrowerFlames.h"
#include "Game/Scene/Play/HB_Buzzsaw.h"
#include "Game/Scene/Play/HB_Drill.h"
#include "Game/Scene/Play/HB_Flamethrower.h"
#include "Game/Scene/Play/HB_Rampaging.h"
#include "Game/Scene/Play/HB_Timebomb.h"
#include "Game/Scene/Play/HB_Zapper.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/Scene/Play/OilDrum2.h"
#include "Game/Scene/Play/ParticleWorld.h"
#include "Game/Scene/Play/ParticleWorldCreator.h"
#include "Game/Scene/Play/PhysObjSelect.h"
#include "Game/Scene/Play/Rules2.h"
#include "Game/Scene/Play/TopCollide.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/Scene/tests/PhysObjectFixture.h"
#include "Game/Scene/tests/SceneClips.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace Game::Scene;
using Game::BossBotType;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// A level with no objects, loaded so that the loader, its container and the prefabs are in place
// while everything the robot can meet is put there by the test itself.
const char* const kEmptyLevel = "<Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                                "<Name>Boss</Name><ListAllObjects /></Level>";

constexpr float kDegreesPerRadian = 57.2957795f;

// Degrees about the view axis, 0 to 360.
float Turn(VorlaEngine::Transform* transform)
{
    // Takes the angle of the object's right-hand axis. atan2 gives -180 to 180, and negative
    // results move up a full turn: a quarter turn clockwise, -90, reads as 270.
    const Vector3 right = transform->get_right();
    const float degrees = std::atan2(right.y, right.x) * kDegreesPerRadian;
    return degrees < 0.0f ? degrees + 360.0f : degrees;
}

// The helpers below put a robot, its target and the scenery into an empty level; frames are then
// run and the fields of the robot and its attack are read. Blasts and bombs are pooled, so their
// use is mostly seen as a change in the number of idle instances.
class Boss : public SceneTesting::PhysObjectScene
{
protected:
    void SetUp() override
    {
        PhysObjectScene::SetUp();
        // The test processes play no sound, so a tick with a clip never reports playing and each new
        // fuse would take it for no fuse burning and count from 0 again: the bombs' counts are
        // checked without the game folder's clips, and a test that needs the tick gives its own.
        ASSERT_NE(SoundManager::Instance, nullptr);
        SoundManager::Instance->AllSounds = nullptr;
        // The load has to succeed before anything is placed, because Place hangs its objects on
        // the loader's container. A fatal failure here makes the test framework skip the test
        // body.
        ASSERT_TRUE(LoadRecord(ReadLevel(kEmptyLevel)));
        ASSERT_NE(LevelPrefabs::Instance, nullptr);
    }

    SceneTesting::SceneClips m_Clips;

    // The copy is put under the level's container and then switched on, so a prefab that is stored
    // inactive wakes with its parent already set.
    static GameObject* Place(GameObject* prefab, Vector3 at)
    {
        auto* object = static_cast<GameObject*>(Object::Instantiate(prefab, at, VorlaEngine::Quaternion::identity()));
        object->get_transform()->set_parent(LevelLoader::Instance->LevelContainer);
        object->SetActive(true);
        return object;
    }

    // A robot of `type` placed at (x, y), the height it patrols at; it starts on the next frame.
    static HateBot2* Robot(BossBotType type, float x, float y)
    {
        auto* robot = Place(LevelPrefabs::Instance->HateBot, Vector3(x, y, 1.0f))->GetComponent<HateBot2>();
        // Set between the placing and the first frame, because the robot chooses its attack when
        // it starts. A type written later would come after that choice.
        robot->Type = type;
        return robot;
    }

    // A living critter that stays where it is put, walking nowhere: the attacks' target.
    static Critter2* Hanging(float x, float y)
    {
        Critter2* critter = Crate<Critter2>(x, y, 40.0f, 60.0f);
        // No gravity, a kinematic body and a disabled script keep the critter exactly where it was
        // put, yet the robot still counts it as living. Without such a target the robot shuts down
        // on its first frame.
        critter->Rigidbody->set_gravityScale(0.0f);
        critter->Rigidbody->set_isKinematic(true);
        critter->set_enabled(false);
        return critter;
    }

    // A critter of the level's prefab on a floor of its own.
    static Critter2* Standing(float x, float y)
    {
        // The critter needs ground because, unlike a hanging one, it keeps its own physics and
        // script. Tests that check its death use this one.
        Floor(x, y - 40.0f, 400.0f, 20.0f);
        return Place((*LevelPrefabs::Instance->Critters)[0], Vector3(x, y, 0.0f))->GetComponent<Critter2>();
    }

    static Elevator2* ClosedElevator()
    {
        return Place(LevelPrefabs::Instance->Elevator, Vector3(1000.0f, 300.0f, 1.0f))->GetComponent<Elevator2>();
    }

    // Runs frames until the robot has reached its patrol height.
    void Arrive(HateBot2* robot)
    {
        // Stops at the patrol height, when the robot is gone, or after 900 frames, which is 15
        // seconds. The assertion after the loop ends this helper but not the test that called it.
        for (int32_t i = 0; i < 900 && Object::op_Implicit(robot) && robot->IsDescending; ++i)
        {
            RunFrames(1);
        }
        ASSERT_FALSE(robot->IsDescending);
    }

    static float Speed(HateBot2* robot) { return robot->Rigidbody->get_velocity().magnitude(); }

    static int32_t Idle(GameObject* prefab)
    {
        // Counts the instances waiting in the prefab's pool, so one in use shows as one fewer. A
        // prefab without a pool gives -1, which cannot be mistaken for an empty pool.
        PoolMarker** marker = LevelPrefabs::PoolDictionary->Find(prefab);
        return marker != nullptr ? (*marker)->Instances->Count() : -1;
    }

    static std::vector<Bomb2*> LiveBombs()
    {
        std::vector<Bomb2*> bombs;
        Managed::ArrayOf<Bomb2*>* all = Object::FindObjectsOfType<Bomb2>();
        for (int32_t i = 0; all != nullptr && i < all->Length(); ++i)
        {
            // Bombs back in the pool still exist but are inactive, so the hierarchy's state
            // decides which ones are in play. A null search result gives an empty list.
            if ((*all)[i]->get_gameObject()->get_activeInHierarchy())
            {
                bombs.push_back((*all)[i]);
            }
        }
        return bombs;
    }
};

TEST_F(Boss, ItEntersFromAboveTheScreenPatrolsAtItsHeightAndCannotBeGrabbed)
{
    Hanging(200.0f, 100.0f);
    HateBot2* robot = Robot(BossBotType::Timebombs, 640.0f, 400.0f);
    RunFrames(1);
    const float halfHeight = robot->Collider->get_bounds().extents().y;
    // On its first frame the robot moves itself from the given height to just above the screen:
    // the screen's height plus half its own. The tolerance leaves room for the descent made in
    // that same frame.
    EXPECT_NEAR(robot->get_transform()->get_position().y, CamMobile::Height + halfHeight, 3.0f);
    EXPECT_FLOAT_EQ(robot->get_transform()->get_position().x, 640.0f);
    EXPECT_NEAR(robot->Rigidbody->get_velocity().y, -robot->SpeedDescend, 1e-3f);
    EXPECT_FALSE(robot->IsGrabbable);
    EXPECT_EQ(robot->GetComponentInChildren<PhysObjSelect>(), nullptr) << "nothing to pick it up by";
    EXPECT_EQ(robot->Rigidbody->get_gravityScale(), 0.0f);
    EXPECT_TRUE(robot->Attack->get_enabled());
    EXPECT_EQ(robot->Attack->Parent, robot);

    Arrive(robot);
    // Compared as equal and not as near: the robot is set exactly on its height on arrival, with
    // no overshoot left from the last step of the descent.
    EXPECT_FLOAT_EQ(robot->get_transform()->get_position().y, 400.0f);
    RunFrames(2);
    EXPECT_NEAR(robot->get_transform()->get_position().y, 400.0f, 0.5f);
    EXPECT_NEAR(robot->Rigidbody->get_velocity().x, 128.0f, 1e-3f);
}

TEST_F(Boss, EachHitStunsItAndMakesItFasterAndABlastDuringTheStunIsIgnored)
{
    Hanging(200.0f, 100.0f);
    HateBot2* robot = Robot(BossBotType::Timebombs, 640.0f, 400.0f);
    Arrive(robot);
    // Indexed by hits taken. Each hit adds 32.64 to the patrol speed of 128, which gives 160.64
    // and then 193.28.
    const float expected[] = {128.0f, 160.64f, 193.28f};
    for (int32_t hits = 1; hits <= 2; ++hits)
    {
        SCOPED_TRACE(hits);
        robot->HandleExplosion();
        EXPECT_EQ(robot->HitsTaken, hits);
        EXPECT_EQ(Speed(robot), 0.0f) << "a hit stops it";
        EXPECT_FLOAT_EQ(robot->stunnedTimer, robot->StunnedTime);
        StepFor(1.0f);
        // A blast in the middle of the stun must neither count nor start the stun again. The stun
        // ends 2 seconds after the first blast; had this one restarted it, the timer would still
        // be running at 2.1 seconds.
        robot->HandleExplosion();
        EXPECT_EQ(robot->HitsTaken, hits) << "invulnerable while stunned";
        StepFor(1.1f);
        EXPECT_LE(robot->stunnedTimer, 0.0f);
        EXPECT_NEAR(Speed(robot), expected[hits], 0.05f);
    }
    EXPECT_TRUE((*robot->Emitters)[1]->get_isPlaying()) << "heavy smoke after the second hit";
    EXPECT_FALSE((*robot->Emitters)[0]->get_isPlaying());
}

// What bumps a hit robot during its stun (the bomb that made the blast, the blast's debris) neither
// moves it nor sets the way it goes on: a push upwards carried it off the top of the screen.
TEST_F(Boss, AStunnedRobotHoldsStillAndThenGoesOnAlongItsRow)
{
    Hanging(200.0f, 100.0f);
    HateBot2* robot = Robot(BossBotType::Timebombs, 640.0f, 400.0f);
    Arrive(robot);
    // The robot is sent left before the hit, so the direction it should take up again differs from
    // the rightward push it gets during the stun.
    robot->Rigidbody->set_velocity(Vector2(-128.0f, 0.0f));
    RunFrames(1);
    robot->HandleExplosion();
    StepFor(0.5f);
    const float height = robot->get_transform()->get_position().y;
    robot->Rigidbody->set_velocity(Vector2(40.0f, 300.0f));
    RunFrames(1);
    EXPECT_EQ(Speed(robot), 0.0f) << "held still";
    // One frame of the push at 300 units a second is 5 units, and the tolerance of 6 allows that
    // much before the robot stops itself.
    EXPECT_NEAR(robot->get_transform()->get_position().y, height, 6.0f);
    // Half a second, one frame and 1.6 seconds make just over 2.1, enough to outlast the 2 second
    // stun.
    StepFor(1.6f);
    ASSERT_LE(robot->stunnedTimer, 0.0f);
    const Vector2 velocity = robot->Rigidbody->get_velocity();
    EXPECT_NEAR(velocity.x, -160.64f, 0.05f) << "the way it was going, at its new speed";
    EXPECT_EQ(velocity.y, 0.0f);
}

// A bump with a climb in it (a flicked bomb from below) leaves the robots whose attacks leave their
// height alone on their row; the drill, the buzzsaw and the rampage keep the bounce as it came.
TEST_F(Boss, ABumpFromBelowLeavesARobotOnItsRowUnlessItsAttackSteersItsHeight)
{
    struct Case
    {
        BossBotType type;
        bool keepsRow;
    };

    const Case cases[] = {{BossBotType::Timebombs, true},    {BossBotType::Zapper, true},
                          {BossBotType::Flamethrower, true}, {BossBotType::Drill, false},
                          {BossBotType::Buzzsaw, false},     {BossBotType::Rampaging, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.type));
        HateBot2* robot = Robot(c.type, 640.0f, 400.0f);
        // No frame is run for these robots, so they have not started. Their health and the turn
        // setting are given by hand before the collision handler is called directly.
        robot->HP = 1.0f;
        robot->Reverse90DegreeRotation = false;
        robot->Rigidbody->set_velocity(Vector2(60.0f, 80.0f));
        // The handler gets no collision to read, so its result can come only from the robot's own
        // velocity.
        robot->OnCollisionEnter2D(nullptr);
        const Vector2 velocity = robot->Rigidbody->get_velocity();
        EXPECT_NEAR(velocity.magnitude(), robot->PatrolSpeed(), 0.05f);
        if (c.keepsRow)
        {
            EXPECT_GT(velocity.x, 0.0f);
            EXPECT_EQ(velocity.y, 0.0f);
        }
        else
        {
            // The velocity (60, 80) has a length of 100 and is scaled to the patrol speed. Robots
            // that keep the bounce keep the ratio 80 / 60; the others turn all of the speed into
            // their row.
            EXPECT_NEAR(velocity.y / velocity.x, 80.0f / 60.0f, 1e-3f);
        }
        Object::DestroyImmediate(robot->get_gameObject());
    }
}

TEST_F(Boss, TheFirstCollisionAlreadyRestoresItsSpeed)
{
    Hanging(200.0f, 100.0f);
    HateBot2* robot = Robot(BossBotType::Timebombs, 900.0f, 400.0f);
    Floor(1200.0f, 400.0f, 40.0f, 400.0f);
    Arrive(robot);
    // The hit is written in without a blast, so there is no stun, and the velocity is put back to
    // 128. The robot then moves at its old speed until a collision brings it up to 160.64.
    robot->HitsTaken = 1;
    RunFrames(1);
    robot->Rigidbody->set_velocity(Vector2(128.0f, 0.0f));
    // The counter begins below zero and the first collision makes it 0, which is why a negative
    // count means that nothing has been hit yet.
    for (int32_t i = 0; i < 300 && robot->bounces < 0; ++i)
    {
        RunFrames(1);
    }
    ASSERT_EQ(robot->bounces, 0);
    EXPECT_LT(robot->Rigidbody->get_velocity().x, 0.0f) << "bounced back";
    EXPECT_NEAR(Speed(robot), robot->PatrolSpeed(), 0.05f);
    EXPECT_NEAR(Speed(robot), 160.64f, 0.05f);
}

// With no critter placed there is no target, so both the robot and its attack component are
// disabled. It is also why nearly every other test here puts a critter into the level first.
TEST_F(Boss, WithoutALivingCritterItShutsDownOnItsFirstFrame)
{
    HateBot2* robot = Robot(BossBotType::Buzzsaw, 640.0f, 400.0f);
    RunFrames(2);
    EXPECT_FALSE(robot->get_enabled());
    EXPECT_FALSE(robot->Attack->get_enabled());
}

TEST_F(Boss, TheThirdHitDropsItAndItsNextCollisionBlowsItUpAndOpensTheElevator)
{
    Hanging(200.0f, 100.0f);
    Elevator2* elevator = ClosedElevator();
    ASSERT_FALSE(elevator->Enabled);
    Floor(640.0f, 200.0f, 1200.0f, 20.0f);
    HateBot2* robot = Robot(BossBotType::Timebombs, 400.0f, 400.0f);
    Arrive(robot);
    // Two hits are written in directly, so the third can follow at once without waiting out two
    // stuns.
    robot->HitsTaken = 2;
    RunFrames(1);
    robot->HandleExplosion();
    EXPECT_LE(robot->HP, 0.0f);
    EXPECT_FLOAT_EQ(robot->Rigidbody->get_gravityScale(), HateBot2::kDeathGravityScale);
    EXPECT_FALSE(robot->Attack->get_enabled());
    // At x 400 the robot is left of the middle, so it falls with a drift to the right, between 90
    // and 95 units a second.
    EXPECT_GT(robot->Rigidbody->get_velocity().x, 90.0f) << "left of the middle it drifts right";
    EXPECT_LT(robot->Rigidbody->get_velocity().x, 95.0f);
    RunFrames(1);
    EXPECT_TRUE(Object::op_Implicit(robot)) << "not at once";
    EXPECT_FALSE(elevator->Enabled);
    // Read after the hit and before the landing, so the later difference of one is the blast made
    // when the robot meets the floor.
    const int32_t idle = Idle(LevelPrefabs::Instance->ExplosionNonLethal);
    for (int32_t i = 0; i < 180 && Object::op_Implicit(robot); ++i)
    {
        RunFrames(1);
    }
    // The pointer is kept after the object is destroyed; the engine's conversion to bool tells
    // whether it still lives, and it must be asked before any member is read.
    EXPECT_FALSE(Object::op_Implicit(robot)) << "gone at the floor";
    EXPECT_TRUE(elevator->Enabled);
    EXPECT_EQ(Idle(LevelPrefabs::Instance->ExplosionNonLethal), idle - 1) << "in a harmless blast";
}

TEST_F(Boss, WithNoHarmlessBlastFreeOrNoElevatorItStillGoes)
{
    Hanging(200.0f, 100.0f);
    Elevator2* elevator = ClosedElevator();
    HateBot2* robot = Robot(BossBotType::Timebombs, 400.0f, 400.0f);
    Arrive(robot);
    while (Idle(LevelPrefabs::Instance->ExplosionNonLethal) > 0)
    {
        // Takes blasts until the pool is empty. The assertion also ends the loop if a blast cannot
        // be made, since the idle count would then stop falling.
        ASSERT_NE(Explosion2::Create(Vector3(0.0f, 0.0f, 0.0f), true, 1.0f), nullptr);
    }
    robot->HitsTaken = 2;
    RunFrames(1);
    robot->HandleExplosion();
    // Laid under the place where the robot is now, because it has been patrolling since it arrived
    // and is no longer certain to be at its starting x.
    Floor(robot->get_transform()->get_position().x, 250.0f, 600.0f, 20.0f);
    StepFor(2.0f);
    EXPECT_FALSE(Object::op_Implicit(robot));
    EXPECT_TRUE(elevator->Enabled);

    // The second robot dies in a level with no elevator to open. The floor laid for the first one
    // is still there to be hit.
    Object::DestroyImmediate(elevator->get_gameObject());
    HateBot2* second = Robot(BossBotType::Timebombs, 400.0f, 400.0f);
    Arrive(second);
    second->HitsTaken = 2;
    RunFrames(1);
    second->HandleExplosion();
    StepFor(2.0f);
    EXPECT_FALSE(Object::op_Implicit(second)) << "a level without an elevator loses its robot too";
}

TEST_F(Boss, ATypeOutsideTheSixPlaysTheTimeBombsWithOneWarning)
{
    Hanging(200.0f, 100.0f);
    HateBot2* robot = Robot(static_cast<BossBotType>(9), 640.0f, 400.0f);
    const std::string log = CaptureReports([&] { RunFrames(1); });
    EXPECT_NE(log.find(std::string(SceneNames::kBossTypeLog) + "9"), std::string::npos) << log;
    // The first and the last place where the text is found are the same, so the message appears
    // exactly once in that frame.
    EXPECT_EQ(log.find(SceneNames::kBossTypeLog), log.rfind(SceneNames::kBossTypeLog)) << "once";
    ASSERT_NE(robot->Attack, nullptr);
    EXPECT_EQ(robot->Attack, robot->GetComponent<HB_Timebomb>());
    EXPECT_EQ(static_cast<int32_t>(robot->Type), 9) << "the stored value stays";
    // The record written back from the robot keeps the unknown number as well, so saving a level
    // does not turn it into a time bomb robot. The fallback applies to the attack alone.
    auto* record = static_cast<Game::BossBot*>(robot->GenerateType());
    EXPECT_EQ(static_cast<int32_t>(record->BossType), 9);
    const std::string later = CaptureReports([&] { RunFrames(3); });
    EXPECT_EQ(later.find(SceneNames::kBossTypeLog), std::string::npos);
}

TEST_F(Boss, ARampagingRobotKeepsItsSpeedWhenHitAndSpinsOutToTheMiddle)
{
    Hanging(200.0f, 100.0f);
    HateBot2* robot = Robot(BossBotType::Rampaging, 300.0f, 300.0f);
    Arrive(robot);
    RunFrames(1);
    const float speed = Speed(robot);
    EXPECT_NEAR(speed, 256.0f * CamMobile::get_SizeMultiplier(), 0.05f);
    robot->HandleExplosion();
    EXPECT_NEAR(Speed(robot), speed, 0.05f) << "not stopped";
    EXPECT_FLOAT_EQ(robot->stunnedTimer, 1.0f);
    // This type is stunned for 1 second and not 2, so 1.1 seconds between blasts is enough for
    // each one to count.
    StepFor(1.1f);
    robot->HandleExplosion();
    StepFor(1.1f);
    robot->HandleExplosion();
    ASSERT_EQ(robot->HitsTaken, 3);
    // From here the robot moves itself to the middle: a kinematic body is not pushed and a
    // disabled collider meets nothing on the way.
    EXPECT_TRUE(robot->Rigidbody->get_isKinematic());
    EXPECT_FALSE(robot->Collider->get_enabled());
    EXPECT_EQ(robot->HateLogoRenderer->get_transform()->get_parent(), robot->get_transform());
    StepFor(1.0f);
    EXPECT_TRUE(robot->get_enabled()) << "its own behaviour runs the spin-out";
    EXPECT_FALSE(robot->Attack->get_enabled());
    // One second into the spin-out the robot has grown to 1.5 times its size. It is gone by 2.1
    // seconds, and its blast is at the middle of the screen, (640, 360), at scale 2.5.
    EXPECT_NEAR(robot->get_transform()->get_localScale().x, 1.5f, 0.05f);
    StepFor(1.1f);
    EXPECT_FALSE(Object::op_Implicit(robot));
    Managed::ArrayOf<Explosion2*>* blasts = Object::FindObjectsOfType<Explosion2>();
    bool found = false;
    for (int32_t i = 0; blasts != nullptr && i < blasts->Length(); ++i)
    {
        Explosion2* blast = (*blasts)[i];
        // The search can return other blasts, so the one meant is picked out as harmless and
        // active. The flag then shows that at least one was found, as the checks inside the loop
        // would not run otherwise.
        if (blast->NonLethal && blast->get_gameObject()->get_activeInHierarchy())
        {
            found = true;
            EXPECT_FLOAT_EQ(blast->get_transform()->get_localScale().x, 2.5f);
            EXPECT_NEAR(blast->get_transform()->get_position().x, 640.0f, 1.0f);
            EXPECT_NEAR(blast->get_transform()->get_position().y, 360.0f, 1.0f);
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(Boss, TheRampageRouteIgnoresWhatItHits)
{
    Hanging(200.0f, 100.0f);
    HateBot2* robot = Robot(BossBotType::Rampaging, 600.0f, 300.0f);
    Floor(1000.0f, 300.0f, 40.0f, 600.0f);
    Arrive(robot);
    RunFrames(1);
    EXPECT_GT(robot->Rigidbody->get_velocity().x, 0.0f);
    // The first leg is the run it landed on: the wall it hits first sends it on into the wall, and the
    // next contact sends it up, whatever the wall's face says.
    std::vector<Vector2> legs;
    // The counter goes from below zero to 0 and then to 1, so the loop sees two changes and stores
    // two legs.
    for (int32_t i = 0; i < 300 && robot->bounces < 1; ++i)
    {
        const int32_t before = robot->bounces;
        RunFrames(1);
        if (robot->bounces != before)
        {
            // The new direction is read one frame after the collision was counted, when the
            // robot's own step has had its turn as well as the physics.
            RunFrames(1);
            legs.push_back(robot->Rigidbody->get_velocity());
        }
    }
    ASSERT_EQ(legs.size(), 2u);
    EXPECT_NEAR(legs[0].x, robot->SpeedLateral, 1e-3f);
    EXPECT_NEAR(legs[1].x, 0.0f, 1e-3f);
    EXPECT_NEAR(legs[1].y, robot->SpeedLateral, 1e-3f) << "up off a wall";
}

TEST_F(Boss, TheShieldTakesADrumAsAHitAndZapsACritter)
{
    Critter2* critter = Standing(200.0f, 100.0f);
    HateBot2* robot = Robot(BossBotType::Rampaging, 640.0f, 400.0f);
    Arrive(robot);
    RunFrames(1);
    auto* shield = robot->GetComponentInChildren<HB_Shield>();
    ASSERT_NE(shield, nullptr);
    // Placed far from the robot, because the shield's trigger handler is called by hand with the
    // drum's collider; no real contact should come first.
    GameObject* drumObject = Place(LevelPrefabs::Instance->OilDrum, Vector3(100.0f, 600.0f, 1.0f));
    auto* drum = drumObject->GetComponent<OilDrum2>();
    ASSERT_NE(drum, nullptr);
    RunFrames(1);
    const int32_t idle = Idle(LevelPrefabs::Instance->Explosion);
    shield->OnTriggerEnter2D(drum->Collider);
    EXPECT_EQ(robot->HitsTaken, 1);
    EXPECT_EQ(Idle(LevelPrefabs::Instance->Explosion), idle - 1) << "the drum went off";
    // The blast is taken from the pool at once, but the drum itself is removed by the end of the
    // frame, so one more frame is run before it is looked for.
    RunFrames(1);
    EXPECT_FALSE(Object::op_Implicit(drumObject));
    shield->OnTriggerEnter2D(critter->Collider);
    EXPECT_TRUE(critter->Dead);
}

TEST_F(Boss, TheArmTurnsFasterWithEachHitAndGoesWithTheRobotsHealth)
{
    Hanging(200.0f, 100.0f);
    HateBot2* robot = Robot(BossBotType::Buzzsaw, 640.0f, 400.0f);
    Arrive(robot);
    auto* saw = robot->GetComponent<HB_Buzzsaw>();
    ASSERT_NE(saw->Rotator, nullptr);
    EXPECT_TRUE(saw->Rotator->get_activeInHierarchy());
    // The attack keeps the robot's own layer in iOldLayer while it flies in, and the robot must
    // have that layer back once it has arrived.
    EXPECT_EQ(robot->get_gameObject()->get_layer(), saw->iOldLayer) << "back on its layer once in";
    EXPECT_EQ(robot->BoxCollider->get_size(), Vector2(160.0f, 180.0f));
    const float expected[] = {270.0f, 360.0f, 450.0f};
    for (int32_t hits = 0; hits < 3; ++hits)
    {
        SCOPED_TRACE(hits);
        robot->HitsTaken = hits;
        // The first frame lets the arm take up the speed for the new hit count; the second one is
        // measured.
        RunFrames(1);
        const float before = Turn(saw->transRotator);
        RunFrames(1);
        float turned = Turn(saw->transRotator) - before;
        turned = turned < 0.0f ? turned + 360.0f : turned;
        // The speed is 270 degrees a second plus 90 for each hit, so one frame at 60 a second
        // turns the arm by 4.5, 6 and 7.5 degrees. A turn past 360 comes out negative and is
        // wrapped just above.
        EXPECT_NEAR(turned, expected[hits] / 60.0f, 0.05f);
    }
    robot->HitsTaken = 3;
    RunFrames(2);
    EXPECT_FALSE(Object::op_Implicit(saw->Rotator));
}

TEST_F(Boss, OneAltitudeCorrectionAtATimeAndABlockedOneEndsAfterThreeSeconds)
{
    Hanging(200.0f, 100.0f);
    HateBot2* robot = Robot(BossBotType::Buzzsaw, 640.0f, 400.0f);
    Arrive(robot);
    auto* saw = robot->GetComponent<HB_Buzzsaw>();
    RunFrames(1);
    robot->get_transform()->set_position(Vector3(640.0f, 460.0f, 1.0f));
    // Held where it is, as if something stood in its way.
    int32_t frames = 0;
    for (; frames < 600; ++frames)
    {
        robot->Rigidbody->set_velocity(Vector2(0.0f, 0.0f));
        // The correction moves the robot by its velocity, so both velocity and place are put back
        // before every frame. It therefore never arrives and has to end by its time limit.
        robot->get_transform()->set_position(Vector3(640.0f, 460.0f, 1.0f));
        RunFrames(1);
        // The first frame cannot end the loop, because the correction begins within it. After that
        // the flag going down marks the timeout, and the frame count divided by 60 is its length
        // in seconds.
        if (frames > 0 && !saw->bControllingAltitude)
        {
            break;
        }
        EXPECT_TRUE(saw->bControllingAltitude);
    }
    EXPECT_NEAR(float(frames) / 60.0f, HB_Buzzsaw::kAltitudeTimeout, 0.05f);
    EXPECT_FLOAT_EQ(robot->get_transform()->get_position().y, 400.0f) << "set at its height";
    EXPECT_EQ(robot->Rigidbody->get_velocity().y, 0.0f);

    // Unblocked, a correction arrives at 128 units a second; the calls meanwhile start no second one.
    robot->get_transform()->set_position(Vector3(640.0f, 464.0f, 1.0f));
    // From 464 to 400 is 64 units, half a second at 128 units a second. Two frames and a further
    // 0.6 seconds are enough for it to finish.
    RunFrames(2);
    EXPECT_NEAR(robot->Rigidbody->get_velocity().y, -HB_Buzzsaw::kAltitudeSpeed, 1e-3f);
    StepFor(0.6f);
    EXPECT_FALSE(saw->bControllingAltitude);
    EXPECT_FLOAT_EQ(robot->get_transform()->get_position().y, 400.0f);
}

TEST_F(Boss, ARobotLoftedByAnEnabledFanIsNotPulledBack)
{
    Hanging(200.0f, 100.0f);
    GameObject* fanObject = NewObject("Fan");
    fanObject->get_transform()->set_position(Vector3(100.0f, 100.0f, 0.0f));
    // The fan is built from bare parts with a trigger box for its wind. It must stand in the level
    // before the robot starts, since the attack's list of fans is expected to hold it, and it
    // waits at x 100, away from the robot's path.
    fanObject->AddComponent<VorlaEngine::BoxCollider2D>()->set_isTrigger(true);
    fanObject->get_transform()->set_parent(LevelLoader::Instance->LevelContainer);
    auto* fan = fanObject->AddComponent<Fan2>();
    fan->Enabled = true;
    HateBot2* robot = Robot(BossBotType::Buzzsaw, 640.0f, 400.0f);
    Arrive(robot);
    auto* saw = robot->GetComponent<HB_Buzzsaw>();
    ASSERT_NE(saw->Fans, nullptr);
    ASSERT_EQ(saw->Fans->Length(), 1);
    // The fan goes under the robot and blows it up.
    fanObject->get_transform()->set_position(Vector3(robot->get_transform()->get_position().x, 100.0f, 0.0f));
    StepFor(0.3f);
    EXPECT_GT(robot->get_transform()->get_position().y, 401.0f) << "lifted";
    EXPECT_FALSE(saw->bControllingAltitude) << "and left there";
    // Moved far to the left, the fan no longer reaches the robot. The robot is still above its
    // row, so a correction must begin within two frames.
    fanObject->get_transform()->set_position(Vector3(-2000.0f, 100.0f, 0.0f));
    RunFrames(2);
    EXPECT_TRUE(saw->bControllingAltitude) << "pulled back once out of the wind";
}

TEST_F(Boss, TheDrillDivesOnlyInLevelFlightAndItsTipBreaksBlastsAndChops)
{
    // The critter hangs straight below the robot all through its entry, so the drill would dive at
    // once if being above a target were enough.
    Hanging(640.0f, 100.0f);
    HateBot2* robot = Robot(BossBotType::Drill, 640.0f, 400.0f);
    RunFrames(2);
    auto* drill = robot->GetComponent<HB_Drill>();
    ASSERT_TRUE(drill->Drill->get_activeInHierarchy());
    for (int32_t i = 0; i < 900 && robot->IsDescending; ++i)
    {
        EXPECT_FALSE(drill->isAttacking) << "not while entering";
        RunFrames(1);
    }
    RunFrames(2);
    EXPECT_TRUE(drill->isAttacking) << "right above the critter in level flight";
    EXPECT_NEAR(robot->Rigidbody->get_velocity().y, -drill->AttackSpeed, 1e-3f);

    auto* tip = robot->GetComponentInChildren<HB_DrillBit>();
    ASSERT_NE(tip, nullptr);
    GameObject* wallObject = Place((*LevelPrefabs::Instance->SolidObjects)[4], Vector3(100.0f, 600.0f, 1.0f));
    ASSERT_NE(wallObject->GetComponent<BreakableObject2>(), nullptr);
    GameObject* bombObject = Place(LevelPrefabs::Instance->BombStationary, Vector3(300.0f, 600.0f, 1.0f));
    // A placed bomb without health goes off on its first frame, so it is given some before any
    // frame is run. Otherwise the blast counted below would not be the drill's doing.
    bombObject->GetComponent<BombStationary2>()->HP = 1.0f;
    Critter2* critter = Standing(900.0f, 100.0f);
    RunFrames(1);
    const int32_t idle = Idle(LevelPrefabs::Instance->Explosion);
    // The tip's handler is called by hand with a wall, a bomb and a critter placed far away. One
    // idle blast fewer shows that the bomb alone exploded; the wall just breaks.
    tip->OnTriggerEnter2D(wallObject->GetComponent<VorlaEngine::Collider2D>());
    tip->OnTriggerEnter2D(bombObject->GetComponent<VorlaEngine::Collider2D>());
    tip->OnTriggerEnter2D(critter->Collider);
    EXPECT_EQ(Idle(LevelPrefabs::Instance->Explosion), idle - 1) << "the bomb went off";
    EXPECT_TRUE(critter->Dead);
    RunFrames(1);
    EXPECT_FALSE(Object::op_Implicit(wallObject));
    EXPECT_FALSE(Object::op_Implicit(bombObject));
}

// Every state a robot is sent to is one its controller holds (the animator reports any other): entering
// and moving for each type, and the drill's own rise back to its row after a dive, a hit and the way on
// after the stun.
TEST_F(Boss, EveryStateARobotPlaysIsOneItsControllerHolds)
{
    // Recording starts before the first robot is made, so messages from its entry are included.
    // Stopping it later leaves the lines there to be counted.
    SceneTesting::RecordConsoleLines();
    const BossBotType types[] = {BossBotType::Timebombs, BossBotType::Buzzsaw, BossBotType::Zapper,
                                 BossBotType::Flamethrower, BossBotType::Rampaging};
    Hanging(200.0f, 100.0f);
    for (BossBotType type : types)
    {
        SCOPED_TRACE(int32_t(type));
        HateBot2* robot = Robot(type, 640.0f, 600.0f);
        Arrive(robot);
        RunFrames(1);
        // A plain Destroy takes effect at the end of the frame, so another frame is run before the
        // next type is placed.
        Object::Destroy(robot->get_gameObject());
        RunFrames(1);
    }

    // Right above the hanging critter, with a floor between them to bounce off: a robot whose
    // critter is dead shuts down at its next collision.
    Floor(200.0f, 250.0f, 400.0f, 20.0f);
    HateBot2* robot = Robot(BossBotType::Drill, 200.0f, 450.0f);
    auto* drill = robot->GetComponent<HB_Drill>();
    Arrive(robot);
    bool dived = false;
    // The first flag stays true once a dive has been seen, so the loop ends when the drill has
    // attacked and then stopped. Without it the loop would end at once, before any dive.
    for (int32_t i = 0; i < 600 && !(dived && !drill->isAttacking); ++i)
    {
        dived = dived || drill->isAttacking;
        RunFrames(1);
    }
    ASSERT_TRUE(dived);
    ASSERT_FALSE(drill->isAttacking) << "back on its row";
    robot->HandleExplosion();
    // Half a second longer than the stun, so the state the drill plays on moving off again is
    // recorded too.
    StepFor(2.5f);
    SceneTesting::StopRecordingConsoleLines();
    EXPECT_EQ(SceneTesting::LinesWith("Animator.GotoState"), 0u);
}

TEST_F(Boss, TheFlamethrowerSparksTwiceThenBurnsAndAStunnedRobotFinishesWithoutTurning)
{
    Critter2* critter = Hanging(200.0f, 100.0f);
    HateBot2* robot = Robot(BossBotType::Flamethrower, 640.0f, 400.0f);
    RunFrames(1);
    auto* thrower = robot->GetComponent<HB_Flamethrower>();
    RunFrames(1);
    ASSERT_NE(thrower->Flames, nullptr);
    auto* flames = thrower->Flames->GetComponent<VorlaEngine::Collider2D>();
    EXPECT_FALSE(flames->get_enabled());
    // Frame by frame: the frame of each spark and of the ignition, counted from the attack's start.
    std::vector<int32_t> sparks;
    int32_t ignition = -1;
    int32_t out = -1;
    int32_t lastSparks = 0;
    float angleAtIgnition = 0.0f;
    for (int32_t frame = 1; frame <= 60 * 8 && out < 0; ++frame)
    {
        // Frame 330 is 5.5 seconds: after the sparks at about 5.0 and 5.33 and before the flames
        // at 5.66. The critter jumps to the other side at the same time, so a thrower that still
        // turned would show it.
        if (frame == 5 * 60 + 30)
        {
            robot->HandleExplosion();
            critter->get_transform()->set_position(Vector3(1100.0f, 100.0f, 0.0f));
        }
        RunFrames(1);
        if (thrower->iSparks > lastSparks)
        {
            sparks.push_back(frame);
        }
        // Follows the counter in both directions, so if it is set back for a new attack, the next
        // spark is still seen as an increase.
        lastSparks = thrower->iSparks;
        if (ignition < 0 && flames->get_enabled())
        {
            ignition = frame;
            angleAtIgnition = Turn(thrower->TransFlamethrower);
        }
        if (ignition > 0 && out < 0 && !flames->get_enabled())
        {
            out = frame;
        }
    }
    ASSERT_EQ(sparks.size(), 2u);
    EXPECT_NEAR(sparks[0] / 60.0f, 5.0f, 0.05f);
    EXPECT_NEAR((sparks[1] - sparks[0]) / 60.0f, 0.33f, 0.03f);
    EXPECT_NEAR((ignition - sparks[0]) / 60.0f, 0.66f, 0.05f);
    EXPECT_NEAR((out - ignition) / 60.0f, 1.5f, 0.05f);
    // The stun from 5.5 seconds lasts to about 7.5 and the flames go out near 7.16, so the robot
    // is stunned for the whole burn and the angle can be compared from start to end.
    EXPECT_GT(robot->stunnedTimer, 0.0f) << "stunned through the flames";
    EXPECT_FLOAT_EQ(Turn(thrower->TransFlamethrower), angleAtIgnition) << "no turning while stunned";
}

TEST_F(Boss, TheLauncherFansOneTwoAndFourBombsAfterZeroOneAndTwoHits)
{
    Critter2* critter = Hanging(200.0f, 100.0f);
    // Two walls keep the patrolling robot between them for the three volleys, which together take
    // about 19 seconds.
    Floor(60.0f, 400.0f, 40.0f, 600.0f);
    Floor(1220.0f, 400.0f, 40.0f, 600.0f);
    // The launcher's shared tick is a looped source, made only for a clip the manager has.
    SoundManager::Instance->AllSounds = m_Clips.Array({SceneNames::kBombTickSound});
    HateBot2* robot = Robot(BossBotType::Timebombs, 640.0f, 400.0f);
    RunFrames(1);
    auto* launcher = robot->GetComponent<HB_Timebomb>();
    ASSERT_EQ(Idle(LevelPrefabs::Instance->Bomb), HB_Timebomb::kPoolSize);
    ASSERT_NE(Bomb2::sfx, nullptr);

    struct Volley
    {
        int32_t hits;
        std::vector<float> degrees;
    };

    // Bombs are 15 degrees apart and spread evenly about the line to the critter: two lie at 7.5
    // to either side, four at 7.5 and 22.5.
    const Volley volleys[] = {{0, {0.0f}}, {1, {-7.5f, 7.5f}}, {2, {-22.5f, -7.5f, 7.5f, 22.5f}}};
    float waited = 0.0f;
    for (const Volley& v : volleys)
    {
        SCOPED_TRACE(v.hits);
        if (v.hits > 0)
        {
            robot->HitsTaken = v.hits - 1;
            // A blast is ignored while a stun is running, so the timer is cleared to make sure
            // that this one counts.
            robot->stunnedTimer = 0.0f;
            robot->HandleExplosion();
        }
        ASSERT_TRUE(Object::op_Implicit(robot));
        ASSERT_EQ(robot->HitsTaken, v.hits);
        // Bombs of the last volley that fall off the level come back to the pool meanwhile.
        int32_t idle = Idle(LevelPrefabs::Instance->Bomb);
        int32_t frames = 0;
        while (frames < 60 * 12)
        {
            RunFrames(1);
            ++frames;
            const int32_t now = Idle(LevelPrefabs::Instance->Bomb);
            if (now < idle)
            {
                // Leaves the loop before idle is updated, so idle still holds the count from
                // before the volley and the difference from the present count is the number of
                // bombs thrown.
                break;
            }
            idle = now;
        }
        waited = float(frames) / 60.0f;
        // The first wait is one frame short of 5 seconds because a frame was already run above.
        // The later ones begin with a hit, so 2 seconds of stun come before the 5.
        const float expectedWait = v.hits == 0 ? 5.0f - 1.0f / 60.0f : 2.0f + 5.0f;
        EXPECT_NEAR(waited, expectedWait, 0.05f) << "5 s after the start or after the stun";
        ASSERT_EQ(idle - Idle(LevelPrefabs::Instance->Bomb), int32_t(v.degrees.size()));
        const Vector3 from = robot->get_transform()->get_position();
        const Vector3 to = critter->get_transform()->get_position();
        const float aim = std::atan2(to.y - from.y, to.x - from.x) * kDegreesPerRadian;
        std::vector<float> angles;
        for (Bomb2* bomb : LiveBombs())
        {
            const Vector2 velocity = bomb->Rigidbody->get_velocity();
            // Bombs from earlier volleys may still be in play. A fresh one has lost at most a
            // frame of its fuse, about 0.017 seconds, so 0.02 separates the two.
            if (std::fabs(bomb->timer - bomb->FuseTime) < 0.02f)
            {
                EXPECT_NEAR(velocity.magnitude(), launcher->BombLaunchSpeed * 2.0f, 2.0f);
                float off = std::atan2(velocity.y, velocity.x) * kDegreesPerRadian - aim;
                // Brings the difference between two angles back to within half a turn: a velocity
                // at 170 and an aim at -170 differ by 340, which becomes -20.
                off = off > 180.0f ? off - 360.0f : (off <= -180.0f ? off + 360.0f : off);
                angles.push_back(off);
            }
        }
        // The search gives the bombs in no promised order, so the angles are sorted to match the
        // table, which runs from lowest to highest.
        std::sort(angles.begin(), angles.end());
        ASSERT_EQ(angles.size(), v.degrees.size());
        for (size_t i = 0; i < angles.size(); ++i)
        {
            EXPECT_NEAR(angles[i], v.degrees[i], 0.5f);
        }
    }
}

// The bombs collide with the robot: launched from its middle they were pushed out of its box
// sideways and flew away from the critter. They start outside the box and keep flying at it.
TEST_F(Boss, TheLaunchedBombsLeaveTheRobotTowardsTheCritter)
{
    struct Case
    {
        const char* where;
        float x;
        float y;
    };

    const Case cases[] = {{"low left", 200.0f, 100.0f}, {"low right", 1080.0f, 100.0f}, {"below", 660.0f, 60.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        Critter2* critter = Hanging(c.x, c.y);
        HateBot2* robot = Robot(BossBotType::Timebombs, 640.0f, 400.0f);
        Arrive(robot);
        std::vector<Bomb2*> bombs;
        // Stops on the first frame with a bomb in play, so the start position below is the launch
        // position with at most that frame's travel.
        for (int32_t frame = 0; frame < 60 * 6 && bombs.empty(); ++frame)
        {
            RunFrames(1);
            bombs = LiveBombs();
        }
        ASSERT_EQ(bombs.size(), 1u);
        Bomb2* bomb = bombs[0];
        const Vector3 from = robot->get_transform()->get_position();
        const Vector3 start = bomb->get_transform()->get_position() - from;
        const Vector3 half = robot->Collider->get_bounds().extents();
        const float radius = bomb->GetComponent<VorlaEngine::CircleCollider2D>()->get_radius();
        // A circle is outside the box if it clears it along either axis, so the larger of the two
        // gaps is compared with the radius.
        EXPECT_GE(std::max(std::fabs(start.x) - half.x, std::fabs(start.y) - half.y), radius) << "clear of the box";
        const Vector3 aim = (critter->get_transform()->get_position() - from).normalized();
        RunFrames(10);
        const Vector3 flown = bomb->get_transform()->get_position() - from;
        // A dot product of two unit vectors above 0.95 keeps the flight within about 18 degrees of
        // the line to the critter, which leaves room for gravity and the start outside the box.
        EXPECT_GT(Vector3::Dot(flown.normalized(), aim), 0.95f) << "on its way to the critter";
        // All three are removed at once, as the next row expects exactly one bomb in play and a
        // single critter to aim at.
        Object::DestroyImmediate(robot->get_gameObject());
        Object::DestroyImmediate(critter->get_gameObject());
        Object::DestroyImmediate(bomb->get_gameObject());
    }
}

// A bomb of the prefab rolling to rest on the floor stays on its ground strip, so a player can pick
// it up and throw it back: its body turned as it rolled and carried the strip off the ground.
TEST_F(Boss, ARollingBombStaysGroundedSoItCanBeThrownBack)
{
    Floor(640.0f, 40.0f, 1200.0f, 80.0f);
    auto* bomb = Place(LevelPrefabs::Instance->Bomb, Vector3(300.0f, 120.0f, 0.0f))->GetComponent<Bomb2>();
    ASSERT_NE(bomb, nullptr);
    bomb->Rigidbody->set_velocity(Vector2(160.0f, 0.0f));
    // Gives the bomb time to land before the grounded flag is watched for two seconds. The misses
    // are counted, so a failure shows how many frames were off the ground.
    StepFor(0.5f);
    int32_t ungrounded = 0;
    for (int32_t frame = 0; frame < 120; ++frame)
    {
        RunFrames(1);
        ungrounded += bomb->IsGrounded ? 0 : 1;
    }
    EXPECT_EQ(ungrounded, 0);
}

TEST_F(Boss, AShortPoolGivesAShortVolley)
{
    Hanging(200.0f, 100.0f);
    HateBot2* robot = Robot(BossBotType::Timebombs, 640.0f, 400.0f);
    RunFrames(1);
    auto* launcher = robot->GetComponent<HB_Timebomb>();
    // Bombs still ticking are not in the pool.
    while (Idle(LevelPrefabs::Instance->Bomb) > 1)
    {
        // Each bomb is taken out and lit, so it leaves the pool and joins the shared count. The
        // loop leaves one idle, and the count is then one below the pool's size.
        Bomb2* ticking = LevelPrefabs::PoolDequeue<Bomb2>(LevelPrefabs::Instance->Bomb, Vector3(100.0f, 600.0f, 1.0f),
                                                          VorlaEngine::Quaternion::identity());
        ticking->StartUp();
    }
    EXPECT_EQ(Bomb2::Active, HB_Timebomb::kPoolSize - 1);
    robot->HitsTaken = 2;
    // With the timer at its threshold the launcher fires on the next frame. Two hits ask for four
    // bombs while the pool can give one.
    launcher->timer = launcher->AttackThreshold;
    RunFrames(1);
    EXPECT_EQ(Idle(LevelPrefabs::Instance->Bomb), 0) << "the one it had";
    EXPECT_EQ(Bomb2::Active, HB_Timebomb::kPoolSize);
    int32_t thrown = 0;
    for (Bomb2* bomb : LiveBombs())
    {
        // The bombs lit above are merely falling, while a launched one leaves at twice
        // BombLaunchSpeed, so a speed over that value marks the thrown bomb.
        thrown += bomb->Rigidbody->get_velocity().magnitude() > launcher->BombLaunchSpeed ? 1 : 0;
    }
    EXPECT_EQ(thrown, 1) << "one of the four";
}

TEST_F(Boss, TheZapperAttachmentComesOnWithTheRobotAndZapsTheCritterBelow)
{
    // The critter's box is centred half its cell right of its place: under the robot's middle.
    Critter2* critter = Standing(608.0f, 100.0f);
    HateBot2* robot = Robot(BossBotType::Zapper, 640.0f, 400.0f);
    RunFrames(2);
    auto* zapper = robot->GetComponent<HB_Zapper>();
    EXPECT_TRUE(zapper->Zapper->get_activeInHierarchy());
    EXPECT_FALSE(robot->GetComponent<HB_Buzzsaw>()->get_enabled());
    EXPECT_FALSE(robot->GetComponent<HB_Drill>()->Drill->get_activeInHierarchy()) << "the others stay packed away";
    // Still entering, straight above the critter.
    RunFrames(3);
    // Unlike the drill, which waits for level flight, the zapper is already deadly on the way in:
    // the critter dies while the robot is still descending.
    EXPECT_TRUE(robot->IsDescending);
    EXPECT_TRUE(critter->Dead) << "the beam runs down from under the robot";
}
} // namespace

namespace
{
// The explosive objects the boss meets: its pooled time bombs, the oil drum and the placed bomb.
class ExplosiveObjects : public Boss
{
protected:
    void SetUp() override
    {
        Boss::SetUp();
        // A launcher makes the bombs' pool and their tick, and throws nothing more.
        Hanging(200.0f, 100.0f);
        HateBot2* robot = Robot(BossBotType::Timebombs, 640.0f, 600.0f);
        // Two frames let the robot start and its launcher fill the bomb pool. Disabling the attack
        // any earlier would leave the tests below without bombs to take.
        RunFrames(2);
        robot->Attack->set_enabled(false);
        Floor(640.0f, 140.0f, 1200.0f, 40.0f);
    }
};

TEST_F(ExplosiveObjects, TwoBombsLitASecondApartShareTheTickUntilTheLastGoesOff)
{
    GameObject* prefab = LevelPrefabs::Instance->Bomb;
    const int32_t idle = Idle(prefab);
    auto* first =
        LevelPrefabs::PoolDequeue<Bomb2>(prefab, Vector3(300.0f, 200.0f, 1.0f), VorlaEngine::Quaternion::identity());
    first->StartUp();
    EXPECT_EQ(Bomb2::Active, 1);
    StepFor(1.0f);
    auto* second =
        LevelPrefabs::PoolDequeue<Bomb2>(prefab, Vector3(900.0f, 200.0f, 1.0f), VorlaEngine::Quaternion::identity());
    second->StartUp();
    EXPECT_EQ(Bomb2::Active, 2);
    // Read after both bombs are lit. At 5.1 seconds the first has passed its 5 second fuse while
    // the second stands at 4.1, so exactly one blast may be missing from the pool.
    const int32_t blasts = Idle(LevelPrefabs::Instance->Explosion);
    StepFor(4.1f);
    EXPECT_EQ(Bomb2::Active, 1) << "the first went off";
    EXPECT_EQ(Idle(LevelPrefabs::Instance->Explosion), blasts - 1);
    EXPECT_FALSE(first->get_gameObject()->get_activeInHierarchy()) << "back in its pool";
    EXPECT_TRUE(second->get_gameObject()->get_activeInHierarchy());
    StepFor(1.0f);
    EXPECT_EQ(Bomb2::Active, 0);
    // The same number as before the first bomb was taken: a bomb that goes off returns to its pool
    // and is not destroyed.
    EXPECT_EQ(Idle(prefab), idle);
}

// The bomb's picture is its child: it turns as the bomb rolls, the body stays upright, and the
// blast comes from the bomb's middle.
TEST_F(ExplosiveObjects, ARollingBombTurnsItsPictureAndGoesOffWhereItLies)
{
    auto* bomb = LevelPrefabs::PoolDequeue<Bomb2>(LevelPrefabs::Instance->Bomb, Vector3(400.0f, 300.0f, 1.0f),
                                                  VorlaEngine::Quaternion::identity());
    ASSERT_NE(bomb->transBomb, nullptr);
    ASSERT_NE(bomb->Renderer, nullptr);
    EXPECT_EQ(bomb->Renderer->get_gameObject(), bomb->Bomb);
    EXPECT_EQ(bomb->transBomb->get_parent(), bomb->get_transform());
    const Vector3 middle = bomb->GetComponent<VorlaEngine::CircleCollider2D>()->get_bounds().center();
    EXPECT_NEAR(middle.x, 400.0f, 0.5f) << "the bomb's place is its middle";
    EXPECT_NEAR(middle.y, 300.0f, 0.5f);
    bomb->StartUp();
    // Without gravity the bomb does not touch the floor, so it keeps its 100 units a second and
    // the angle can be worked out from the distance alone.
    bomb->Rigidbody->set_gravityScale(0.0f);
    bomb->Rigidbody->set_velocity(Vector2(100.0f, 0.0f));
    StepFor(0.5f);
    // 100 units a second for half a second: about 73 degrees, clockwise as it rolls right.
    EXPECT_NEAR(Turn(bomb->transBomb), 360.0f - 100.0f * 0.5f * Bomb2::kRollDegreesPerUnit, 3.0f);
    EXPECT_NEAR(Turn(bomb->get_transform()), 0.0f, 1e-3f);
    bomb->Rigidbody->set_velocity(Vector2(0.0f, 0.0f));
    // The bomb is stopped before its place is noted, so the blast can be compared with a position
    // that no longer changes.
    const Vector3 at = bomb->get_transform()->get_position();
    for (int32_t i = 0; i < 60 * 6 && bomb->get_gameObject()->get_activeInHierarchy(); ++i)
    {
        RunFrames(1);
    }
    ASSERT_FALSE(bomb->get_gameObject()->get_activeInHierarchy()) << "it went off";
    Managed::ArrayOf<Explosion2*>* blasts = Object::FindObjectsOfType<Explosion2>();
    ASSERT_TRUE(blasts != nullptr && blasts->Length() == 1);
    Explosion2* blast = (*blasts)[0];
    const Vector3 centre = blast->get_transform()->get_position();
    EXPECT_NEAR(centre.x, at.x, 2.0f);
    EXPECT_NEAR(centre.y, at.y, 2.0f);
}

// A lit bomb knocked off the level goes back to its pool without a blast, leaves the fuse count
// and lets the tick pause: destroyed, it left the pool one short and the tick running for ever.
TEST_F(ExplosiveObjects, ABombFallingOffTheLevelReturnsToItsPoolAndStopsTheTick)
{
    GameObject* prefab = LevelPrefabs::Instance->Bomb;
    const int32_t idle = Idle(prefab);
    auto* bomb =
        LevelPrefabs::PoolDequeue<Bomb2>(prefab, Vector3(-100.0f, 300.0f, 1.0f), VorlaEngine::Quaternion::identity());
    // A fuse of 60 seconds, set before the bomb is lit, cannot run out in the 4 seconds watched
    // here. The bomb can then leave play only by its fall.
    bomb->FuseTime = 60.0f;
    bomb->StartUp();
    ASSERT_EQ(Bomb2::Active, 1);
    const int32_t blasts = Idle(LevelPrefabs::Instance->Explosion);
    for (int32_t i = 0; i < 60 * 4 && bomb->get_gameObject()->get_activeInHierarchy(); ++i)
    {
        RunFrames(1);
    }
    EXPECT_FALSE(bomb->get_gameObject()->get_activeInHierarchy()) << "it reached the bottom strip";
    EXPECT_TRUE(Object::op_Implicit(bomb)) << "kept for the pool";
    EXPECT_EQ(Idle(prefab), idle);
    EXPECT_EQ(Bomb2::Active, 0);
    // Without a tick clip (the fixture's sound manager has none unless a test gives it one) there is
    // no shared loop at all.
    EXPECT_TRUE(Bomb2::sfx == nullptr || !Bomb2::sfx->get_isPlaying());
    EXPECT_EQ(Idle(LevelPrefabs::Instance->Explosion), blasts) << "no blast";
}

TEST_F(ExplosiveObjects, ADrumOrPlacedBombWithoutHealthGoesOffOnItsFirstFrame)
{
    for (GameObject* prefab : {LevelPrefabs::Instance->OilDrum, LevelPrefabs::Instance->BombStationary})
    {
        SCOPED_TRACE(Managed::ToUtf8(prefab->get_name()));
        GameObject* object = Place(prefab, Vector3(640.0f, 400.0f, 1.0f));
        // Health is taken away before the first frame through the base class that drum and bomb
        // share, so one loop serves both prefabs.
        object->GetComponent<LevelObject2>()->HP = 0.0f;
        const int32_t blasts = Idle(LevelPrefabs::Instance->Explosion);
        RunFrames(2);
        EXPECT_FALSE(Object::op_Implicit(object));
        EXPECT_EQ(Idle(LevelPrefabs::Instance->Explosion), blasts - 1);
    }
}

TEST_F(ExplosiveObjects, ACritterLandingOnADrumBouncesOffOiledAndABurningOneSetsItOff)
{
    struct Case
    {
        const char* what;
        Vector2 velocity;
        bool facingLeft;
        Vector2 expected;
    };

    // The drum turns the fall of -30 into a rise of 30. A sideways speed of 0 becomes 64 in the
    // direction the critter faces, while 100 is left as it is, even when it faces the other way.
    const Case cases[] = {
        {"straight down, facing right", {0.0f, -30.0f}, false, {64.0f, 30.0f}},
        {"straight down, facing left", {0.0f, -30.0f}, true, {-64.0f, 30.0f}},
        {"fast sideways keeps its pace", {100.0f, -30.0f}, true, {100.0f, 30.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* drum = Place(LevelPrefabs::Instance->OilDrum, Vector3(640.0f, 300.0f, 1.0f))->GetComponent<OilDrum2>();
        RunFrames(1);
        ASSERT_NE(drum->TopCollider, nullptr);
        ASSERT_NE(drum->SplashEmitter, nullptr);
        Critter2* critter = Hanging(640.0f, 400.0f);
        // The hanging critter is given a sprite renderer of its own here, because the oil shows as
        // black on that sprite and the colour is checked below.
        critter->Renderer = critter->get_gameObject()->AddComponent<VorlaEngine::SpriteRenderer>();
        critter->HP = 1.0f;
        if (c.facingLeft)
        {
            critter->get_transform()->set_rotation(VorlaEngine::Quaternion::Euler(0.0f, 180.0f, 0.0f));
        }
        critter->Rigidbody->set_velocity(c.velocity);
        drum->TopCollider->FoundCollidingObject = true;
        drum->TopCollider->CollidedObject = critter;
        // The contact is written into the drum's top collider and Update is called by hand. No
        // physics step runs in between, so the velocity read next is the drum's work alone.
        drum->Update();
        const Vector2 v = critter->Rigidbody->get_velocity();
        EXPECT_NEAR(v.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-3f);
        EXPECT_TRUE(critter->IsOiled);
        EXPECT_FLOAT_EQ(critter->HP, OilDrum2::kOiledHealth);
        EXPECT_EQ(critter->Renderer->get_color(), VorlaEngine::Color(0.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_FALSE(drum->TopCollider->FoundCollidingObject) << "taken once";
        Object::DestroyImmediate(drum->get_gameObject());
        Object::DestroyImmediate(critter->get_gameObject());
    }

    auto* drum = Place(LevelPrefabs::Instance->OilDrum, Vector3(640.0f, 300.0f, 1.0f))->GetComponent<OilDrum2>();
    RunFrames(1);
    Critter2* burning = Hanging(640.0f, 400.0f);
    burning->IsOnFire = true;
    const int32_t blasts = Idle(LevelPrefabs::Instance->Explosion);
    drum->TopCollider->FoundCollidingObject = true;
    drum->TopCollider->CollidedObject = burning;
    // The object is noted before the update, so its removal can be checked afterwards without
    // going through the drum component.
    GameObject* drumObject = drum->get_gameObject();
    drum->Update();
    EXPECT_EQ(Idle(LevelPrefabs::Instance->Explosion), blasts - 1);
    RunFrames(1);
    EXPECT_FALSE(Object::op_Implicit(burning));
    EXPECT_FALSE(Object::op_Implicit(drumObject));
}
} // namespace

namespace
{
TEST_F(ExplosiveObjects, ABreakableWallTakesTheDebrisOfTheLevelsStyleAndItsDebrisOutlivesIt)
{
    using Game::LevelStyle;

    struct Case
    {
        LevelStyle style;
        bool tropical;
        int32_t colour;
    };

    // A tint of -1 means that none is checked, as the tropical debris has its own emitter. Debug
    // and Forest share tint 0 with Desert.
    const Case cases[] = {
        {LevelStyle::Swamp, false, 1},  {LevelStyle::Desert, false, 0}, {LevelStyle::Tropics, true, -1},
        {LevelStyle::Autumn, false, 2}, {LevelStyle::Snowy, false, 3},  {LevelStyle::Storm, false, 4},
        {LevelStyle::Debug, false, 0},  {LevelStyle::Forest, false, 0},
    };
    // The current level's style is changed for each row and then put back, because it belongs to
    // the loaded level and not to the walls.
    const LevelStyle before = LevelLoader::LevelCurrent->LevelStyle;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int32_t(c.style));
        LevelLoader::LevelCurrent->LevelStyle = c.style;
        GameObject* object = NewObject("Wall");
        object->get_transform()->set_parent(LevelLoader::Instance->LevelContainer);
        auto* wall = object->AddComponent<BreakableObject2>();
        auto* colours = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Color>*>(
            Managed::NewArray(Managed::ClassOf<VorlaEngine::Color>(), 5));
        for (int32_t i = 0; i < 5; ++i)
        {
            (*colours)[i] = VorlaEngine::Color(float(i) / 10.0f, 0.0f, 0.0f, 1.0f);
        }
        wall->Colors = colours;
        ParticleWorldCreator* debris[2] = {};
        // Loops over references to the array's pointers, so the assignment fills the array. The
        // creators are disabled so that the wall has to enable the one it picks.
        for (ParticleWorldCreator*& creator : debris)
        {
            GameObject* child = NewObject("Debris");
            child->get_transform()->set_parent(object->get_transform());
            creator = child->AddComponent<ParticleWorldCreator>();
            creator->set_enabled(false);
        }
        wall->TropicalDebris = debris[0];
        wall->NonTropicalDebris = debris[1];
        // In this frame the wall starts: it picks an emitter by style, tints it, enables it and
        // takes it out from under itself. Debris still attached would be destroyed with the wall.
        RunFrames(1);
        ASSERT_EQ(wall->Emitter, c.tropical ? debris[0] : debris[1]);
        if (c.colour >= 0)
        {
            EXPECT_EQ(wall->Emitter->Color, (*colours)[c.colour]);
        }
        EXPECT_TRUE(wall->Emitter->get_enabled());
        EXPECT_NE(wall->Emitter->get_transform()->get_parent(), object->get_transform()) << "detached";
        wall->HandleExplosion();
        RunFrames(1);
        EXPECT_FALSE(Object::op_Implicit(object));
        EXPECT_TRUE(Object::op_Implicit(wall->Emitter)) << "the debris stays";
    }
    LevelLoader::LevelCurrent->LevelStyle = before;
}

// A blast meets the walls of the level, which are static colliders: a trigger on a kinematic body
// never touched one, so a placed bomb's blast left every wall standing.
TEST_F(ExplosiveObjects, ABlastBreaksAStaticWallItReaches)
{
    GameObject* prefab = (*LevelPrefabs::Instance->SolidObjects)[4];
    auto* wall = Place(prefab, Vector3(640.0f, 400.0f, 1.0f))->GetComponent<BreakableObject2>();
    // The second wall stands 540 units from the blast and the first one 80, so the pair shows both
    // that the blast reaches a wall and that its reach ends.
    auto* far = Place(prefab, Vector3(1100.0f, 400.0f, 1.0f))->GetComponent<BreakableObject2>();
    RunFrames(2);
    ASSERT_EQ(wall->get_gameObject()->GetComponent<VorlaEngine::Rigidbody2D>(), nullptr) << "a static wall";
    ASSERT_NE(Explosion2::Create(Vector3(560.0f, 400.0f, 1.0f), false, 1.0f), nullptr);
    StepFor(0.5f);
    EXPECT_FALSE(Object::op_Implicit(wall));
    EXPECT_TRUE(Object::op_Implicit(far)) << "out of the blast's reach";
}

// The level's own wall: its emitter is started once, however it is started, and a blast sends all
// of its pieces flying from the wall's middle, tinted by the style.
TEST_F(ExplosiveObjects, ThePrefabsWallBurstsIntoOneSetOfDebrisInTheStylesTint)
{
    // Searches anew at each call, so the pieces before the blast and those after it can be
    // compared.
    const auto pieces = []
    {
        Managed::ArrayOf<ParticleWorld*>* found = Object::FindObjectsOfType<ParticleWorld>();
        std::vector<ParticleWorld*> all;
        for (int32_t i = 0; found != nullptr && i < found->Length(); ++i)
        {
            all.push_back((*found)[i]);
        }
        return all;
    };
    const Game::LevelStyle style = LevelLoader::LevelCurrent->LevelStyle;
    LevelLoader::LevelCurrent->LevelStyle = Game::LevelStyle::Desert;
    GameObject* prefab = (*LevelPrefabs::Instance->SolidObjects)[4];
    auto* wall = Place(prefab, Vector3(640.0f, 400.0f, 1.0f))->GetComponent<BreakableObject2>();
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(wall->Colors, nullptr);
    EXPECT_GE(wall->Colors->Length(), 5);
    RunFrames(2);
    ParticleWorldCreator* debris = wall->Emitter;
    ASSERT_NE(debris, nullptr);
    // The style can be put back here because the wall took its tint when it started; the check
    // that follows still finds the first colour.
    LevelLoader::LevelCurrent->LevelStyle = style;
    EXPECT_EQ(debris->Color, (*wall->Colors)[0]);
    const int32_t before = int32_t(pieces().size());
    wall->HandleExplosion();
    RunFrames(3);
    EXPECT_FALSE(Object::op_Implicit(wall));
    std::vector<ParticleWorld*> flying;
    for (ParticleWorld* piece : pieces())
    {
        // A piece is enabled when it is sent flying, so pieces that are merely prepared are left
        // out. Their number must match the creator's both before and after the blast.
        if (piece->get_enabled())
        {
            flying.push_back(piece);
        }
    }
    EXPECT_EQ(int32_t(flying.size()), debris->NumberOfParticles);
    EXPECT_EQ(before, debris->NumberOfParticles) << "no second, unfired set";
    for (ParticleWorld* piece : flying)
    {
        const Vector3 at = piece->get_transform()->get_position();
        // Adds the horizontal and vertical distances, so three frames after the blast each piece
        // must still be close to the wall's middle.
        EXPECT_LT(std::fabs(at.x - 640.0f) + std::fabs(at.y - 400.0f), 64.0f);
        EXPECT_EQ(piece->Renderer->get_color(), (*wall->Colors)[0]);
    }
}
} // namespace

namespace
{
// Robot Rumble from its phone file, left untouched for two minutes of play: the robot's own bombs
// come to rest out of its blast reach, so it is never brought down and its elevator stays shut, and
// the penned critter cannot leave its pen on its own, so the level is not won.
class RobotRumble : public SceneTesting::ScenePlayFixture
{
};

TEST_F(RobotRumble, UntouchedForTwoMinutesTheRobotIsNotHitAndTheLevelNotWon)
{
    const char* const file = "Campaign/Mobile/RobotRumble.xml";
    ASSERT_TRUE(LoadText(file, AuthoredLevelText(file)));
    HateBot2* robot = Object::FindObjectOfType<HateBot2>();
    Elevator2* elevator = Object::FindObjectOfType<Elevator2>();
    ASSERT_NE(robot, nullptr);
    ASSERT_NE(elevator, nullptr);
    ASSERT_NE(Object::FindObjectOfType<Critter2>(), nullptr);
    for (int32_t second = 0; second < 120; ++second)
    {
        RunFrames(60);
        // Checked once a second, before any member is read, so a failure names the second and a
        // destroyed robot is not asked for its hits.
        ASSERT_TRUE(Object::op_Implicit(robot)) << "destroyed after " << second << " s";
        ASSERT_EQ(robot->HitsTaken, 0) << "hit by its own bomb after " << second << " s";
    }
    EXPECT_FALSE(elevator->Enabled);
    // Both flags must be set to count as a win, so a level that ended in a loss would still meet
    // this check.
    EXPECT_FALSE(Rules2::LevelDone && Rules2::LevelWon);
}
} // namespace
